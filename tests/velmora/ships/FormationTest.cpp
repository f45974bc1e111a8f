// Formations on the authority: pairs formed and free formations reused, leaders and wingmen
// leaving, the lead handed to a free ship, merges, the lists rebuilt from the ships, and the
// wingmen placed in the nearest free slots tier by tier.
#include <gtest/gtest.h>

#include "tests/velmora/ships/FormationFixture.h"

namespace
{
using FormationMembershipTest = ZTFormationTest;
using Ships = std::vector<SkirmishShip*>;

TEST_F(FormationMembershipTest, TwoFreeShipsPairUpInAFreeFormationWhichIsThenTaken)
{
  std::vector<Pilot> p = MakePilots(4);
  SkirmishFormation* spare = AddFreeFormation();

  // p1 asks to fly with p0: p0 leads, p1 is its wingman at index 0, in the free formation.
  p[1].mLogic->JoinFormation(p[0].mShip);
  ASSERT_EQ(mSkirmish->mFormations.GetLength(), 1);
  EXPECT_EQ(p[0].mShip->mOurCurrentFormation, spare);
  EXPECT_EQ(p[1].mShip->mOurCurrentFormation, spare);
  EXPECT_TRUE(p[0].mShip->mIsFormationLeader);
  EXPECT_FALSE(p[1].mShip->mIsFormationLeader);
  EXPECT_EQ(p[0].mShip->mLocationInWing, -1);
  EXPECT_EQ(p[1].mShip->mLocationInWing, 0);
  EXPECT_EQ(spare->mLeader, p[0].mShip);
  EXPECT_EQ(Wingmen(spare), Ships({p[1].mShip}));
  EXPECT_TRUE(spare->mIsInUse);

  // A second pair gets a formation of its own, not the one just handed out.
  p[3].mLogic->JoinFormation(p[2].mShip);
  ASSERT_EQ(mSkirmish->mFormations.GetLength(), 2);
  SkirmishFormation* second = mSkirmish->mFormations[1];
  EXPECT_NE(second, spare);
  EXPECT_TRUE(second->mIsInUse);
  EXPECT_EQ(second->mLeader, p[2].mShip);
  EXPECT_EQ(Wingmen(second), Ships({p[3].mShip}));
  EXPECT_EQ(spare->mLeader, p[0].mShip);
  EXPECT_EQ(Wingmen(spare), Ships({p[1].mShip}));
}

TEST_F(FormationMembershipTest, JoiningALedFormationAddsAWingmanAtTheEnd)
{
  std::vector<Pilot> p = MakePilots(3);
  Form(p[0], {p[1]});
  // Joining with a wingman joins that wingman's formation.
  p[2].mLogic->JoinFormation(p[1].mShip);
  SkirmishFormation* formation = p[0].mShip->mOurCurrentFormation;
  ASSERT_NE(formation, nullptr);
  EXPECT_EQ(mSkirmish->mFormations.GetLength(), 1);
  EXPECT_EQ(p[2].mShip->mOurCurrentFormation, formation);
  EXPECT_EQ(p[2].mShip->mLocationInWing, 2);  // the wingmen before it, plus one
  EXPECT_EQ(formation->mLeader, p[0].mShip);
  EXPECT_EQ(Wingmen(formation), Ships({p[1].mShip, p[2].mShip}));
}

TEST_F(FormationMembershipTest, ALeaderWithThreeWingmenLeaves)
{
  std::vector<Pilot> p = MakePilots(4);
  Form(p[0], {p[1], p[2], p[3]});
  SkirmishFormation* formation = p[0].mShip->mOurCurrentFormation;
  ASSERT_EQ(Wingmen(formation), Ships({p[1].mShip, p[2].mShip, p[3].mShip}));
  const int32 before[2] = {p[2].mShip->mLocationInWing, p[3].mShip->mLocationInWing};

  p[0].mLogic->LeaveFormation();
  EXPECT_TRUE(IsFree(p[0].mShip));
  EXPECT_EQ(formation->mLeader, p[1].mShip);
  EXPECT_TRUE(p[1].mShip->mIsFormationLeader);
  EXPECT_EQ(p[1].mShip->mLocationInWing, -1);
  EXPECT_EQ(p[2].mShip->mLocationInWing, before[0] - 1);
  EXPECT_EQ(p[3].mShip->mLocationInWing, before[1] - 1);
  EXPECT_EQ(Wingmen(formation), Ships({p[2].mShip, p[3].mShip}));
  EXPECT_TRUE(formation->mIsInUse);
  // A new, empty formation stands in the list.
  ASSERT_EQ(mSkirmish->mFormations.GetLength(), 2);
  SkirmishFormation* created = mSkirmish->mFormations[1];
  EXPECT_EQ(created->mLeader, nullptr);
  EXPECT_TRUE(created->mWingmen.IsEmpty());
  EXPECT_FALSE(created->mIsInUse);

  // The lead passed on again and again: the free formation is taken each time, no new one.
  for (int32 round = 0; round < 3; ++round)
  {
    const Pilot* leading = nullptr;
    for (const Pilot& pilot : p)
      if (pilot.mShip == formation->mLeader)
        leading = &pilot;
    ASSERT_NE(leading, nullptr);
    const Pilot& leaving = *leading;
    leaving.mLogic->LeaveFormation();
    leaving.mLogic->JoinFormation(formation->mWingmen[0]);
    EXPECT_EQ(leaving.mShip->mOurCurrentFormation, formation) << round;
  }
  EXPECT_EQ(mSkirmish->mFormations.GetLength(), 2);
}

TEST_F(FormationMembershipTest, ThePairsLastWingmanOrLeaderLeavingFreesTheFormationForTheNextJoin)
{
  for (const bool leaderLeaves : {false, true})
  {
    SCOPED_TRACE(leaderLeaves ? "the leader leaves" : "the wingman leaves");
    mSkirmish->mFormations.Reset();
    std::vector<Pilot> p = MakePilots(4);
    Form(p[0], {p[1]});
    SkirmishFormation* formation = p[0].mShip->mOurCurrentFormation;
    (leaderLeaves ? p[0] : p[1]).mLogic->LeaveFormation();
    EXPECT_EQ(p[0].mShip->mOurCurrentFormation, nullptr);
    EXPECT_FALSE(p[0].mShip->mIsFormationLeader);
    EXPECT_EQ(p[1].mShip->mOurCurrentFormation, nullptr);
    EXPECT_FALSE(formation->mIsInUse);
    EXPECT_EQ(formation->mLeader, nullptr);
    EXPECT_TRUE(formation->mWingmen.IsEmpty());

    p[3].mLogic->JoinFormation(p[2].mShip);
    EXPECT_EQ(mSkirmish->mFormations.GetLength(), 1);
    EXPECT_EQ(p[2].mShip->mOurCurrentFormation, formation);
    EXPECT_TRUE(formation->mIsInUse);
  }
}

TEST_F(FormationMembershipTest, AWingmanLeavingClosesTheGapBehindIt)
{
  std::vector<Pilot> p = MakePilots(4);
  Form(p[0], {p[1], p[2], p[3]});
  SkirmishFormation* formation = p[0].mShip->mOurCurrentFormation;
  const int32 first = p[1].mShip->mLocationInWing;
  const int32 last = p[3].mShip->mLocationInWing;
  p[2].mLogic->LeaveFormation();
  EXPECT_EQ(p[2].mShip->mOurCurrentFormation, nullptr);
  EXPECT_EQ(p[1].mShip->mLocationInWing, first);
  EXPECT_EQ(p[3].mShip->mLocationInWing, last - 1);
  EXPECT_EQ(formation->mLeader, p[0].mShip);
  EXPECT_EQ(Wingmen(formation), Ships({p[1].mShip, p[3].mShip}));
  EXPECT_TRUE(formation->mIsInUse);
}

TEST_F(FormationMembershipTest, AWingmanTheListLostLeavesWithoutStoppingTheProgram)
{
  std::vector<Pilot> p = MakePilots(3);
  Form(p[0], {p[1], p[2]});
  SkirmishFormation* formation = p[0].mShip->mOurCurrentFormation;
  // The re-slotting with no slot for it took p2 out of the list until the next rebuild.
  formation->mWingmen.Remove(p[2].mShip);
  p[2].mLogic->LeaveFormation();
  EXPECT_TRUE(IsFree(p[2].mShip));
  EXPECT_EQ(p[2].mShip->mLocationInWing, -1);
  EXPECT_EQ(formation->mLeader, p[0].mShip);
  EXPECT_EQ(Wingmen(formation), Ships({p[1].mShip}));
  EXPECT_TRUE(formation->mIsInUse);
}

TEST_F(FormationMembershipTest, AFreeShipJoinedByALeaderTakesTheLead)
{
  std::vector<Pilot> p = MakePilots(3);
  Form(p[0], {p[1]});
  SkirmishFormation* formation = p[0].mShip->mOurCurrentFormation;
  const int32 wingIndex = p[1].mShip->mLocationInWing;
  p[0].mLogic->JoinFormation(p[2].mShip);
  EXPECT_EQ(formation->mLeader, p[2].mShip);
  EXPECT_TRUE(p[2].mShip->mIsFormationLeader);
  EXPECT_EQ(p[2].mShip->mOurCurrentFormation, formation);
  EXPECT_FALSE(p[0].mShip->mIsFormationLeader);
  EXPECT_EQ(p[0].mShip->mLocationInWing, 0);
  EXPECT_EQ(p[1].mShip->mLocationInWing, wingIndex + 1);
  EXPECT_EQ(Wingmen(formation), Ships({p[0].mShip, p[1].mShip}));
  EXPECT_EQ(mSkirmish->mFormations.GetLength(), 1);
}

TEST_F(FormationMembershipTest, AMergeMovesTheWholeFormationLeaderFirst)
{
  std::vector<Pilot> p = MakePilots(5);
  Form(p[0], {p[1]});
  Form(p[2], {p[3], p[4]});
  SkirmishFormation* joined = p[0].mShip->mOurCurrentFormation;
  SkirmishFormation* left = p[2].mShip->mOurCurrentFormation;
  ASSERT_NE(joined, left);

  // A wingman of the second formation asks to fly with the first's leader.
  p[4].mLogic->JoinFormation(p[0].mShip);
  for (int32 i = 0; i < 5; ++i)
    EXPECT_EQ(p[i].mShip->mOurCurrentFormation, joined) << i;
  EXPECT_FALSE(p[2].mShip->mIsFormationLeader);
  EXPECT_EQ(joined->mLeader, p[0].mShip);
  // Every ship of the old formation arrives, its leader first, each at an index of its own.
  EXPECT_EQ(Wingmen(joined), Ships({p[1].mShip, p[2].mShip, p[3].mShip, p[4].mShip}));
  EXPECT_FALSE(left->mIsInUse);
  EXPECT_EQ(left->mLeader, nullptr);
  EXPECT_TRUE(left->mWingmen.IsEmpty());
}

TEST_F(FormationMembershipTest, AWingmanJoiningAFreeShipLeavesItsOldFormationsList)
{
  std::vector<Pilot> p = MakePilots(4);
  Form(p[0], {p[1], p[2]});
  SkirmishFormation* old = p[0].mShip->mOurCurrentFormation;
  p[2].mLogic->JoinFormation(p[3].mShip);
  SkirmishFormation* fresh = p[3].mShip->mOurCurrentFormation;
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(Wingmen(fresh), Ships({p[2].mShip}));
  EXPECT_EQ(Wingmen(old), Ships({p[1].mShip}));
}

TEST_F(FormationMembershipTest, NothingHappensWithoutAShipOrAFormation)
{
  std::vector<Pilot> p = MakePilots(2);
  p[0].mLogic->LeaveFormation();
  EXPECT_TRUE(IsFree(p[0].mShip));
  // Itself, nothing and an entity that is no ship: no formation.
  p[0].mLogic->JoinFormation(p[0].mShip);
  p[0].mLogic->JoinFormation(nullptr);
  p[0].mLogic->JoinFormation(MakeSkirmhole());
  EXPECT_TRUE(IsFree(p[0].mShip));
  EXPECT_TRUE(mSkirmish->mFormations.IsEmpty());
  // A pilot without a ship neither joins nor leaves.
  p[1].mAvatar->mMainEntity = nullptr;
  EXPECT_EQ(p[1].mLogic->JoinFormation(p[0].mShip), 0);
  EXPECT_EQ(p[1].mLogic->LeaveFormation(), 0);
  EXPECT_TRUE(IsFree(p[0].mShip));
}

TEST_F(FormationMembershipTest, RebuildTakesTheShipsInSlotOrderAndSkipsImpossibleIndices)
{
  std::vector<Pilot> p = MakePilots(6);
  SkirmishFormation* formation = AddFreeFormation();
  SkirmishFormation* other = AddFreeFormation();
  struct Member
  {
    int32 pilot;
    SkirmishFormation* formation;
    bool leader;
    int32 index;
  };
  const Member members[] = {
      {0, formation, false, 4},                            // beyond the list: it grows
      {1, formation, true, 3},                             // the leader, whose index becomes -1
      {2, formation, false, 1}, {3, formation, false, 4},  // the same index later on: it replaces pilot 0
      {4, other, false, 0},                                // another formation's
      {5, formation, false, 0},                            // set below: an index no avatar nor slot can have
  };
  for (const Member& m : members)
  {
    p[m.pilot].mShip->mOurCurrentFormation = m.formation;
    p[m.pilot].mShip->mIsFormationLeader = m.leader ? 1 : 0;
    p[m.pilot].mShip->mLocationInWing = m.index;
  }
  const int32 avatars = mUniverse->mAvatars.GetLength();
  p[5].mShip->mLocationInWing = avatars;
  formation->RebuildMembers();
  EXPECT_EQ(formation->mLeader, p[1].mShip);
  EXPECT_EQ(p[1].mShip->mLocationInWing, -1);
  EXPECT_EQ(Wingmen(formation), Ships({p[2].mShip, p[3].mShip}));

  // A negative index other than -1 is skipped too; a slot list longer than the avatars' makes
  // its indices possible.
  p[5].mShip->mLocationInWing = -7;
  p[3].mShip->mLocationInWing = avatars;
  formation->mFormationOffsets.InsertZeroed(0, avatars + 1);
  formation->RebuildMembers();
  EXPECT_EQ(Wingmen(formation), Ships({p[2].mShip, p[0].mShip, p[3].mShip}));
}

class FormationSlotTest : public ZTFormationTest
{
protected:
  // A formation led by a ship at the origin facing +X, with these slots.
  SkirmishFormation* Led(std::initializer_list<FormationOffset> inSlots)
  {
    mLeader = MakePilot(ZCVector3(0.0f, 0.0f, 0.0f));
    SkirmishFormation* formation = AddFreeFormation();
    formation->mIsInUse = 1;
    for (const FormationOffset& slot : inSlots)
      formation->mFormationOffsets.Append(slot);
    mLeader.mShip->mOurCurrentFormation = formation;
    mLeader.mShip->mIsFormationLeader = 1;
    formation->mLeader = mLeader.mShip;
    return formation;
  }

  static FormationOffset Slot(int32 inTier, float inX, float inY)
  {
    FormationOffset slot;
    slot.mTier = inTier;
    slot.mWingOffset = ZCVector3(inX, inY, 0.0f);
    return slot;
  }

  // A wingman at inLocation with slot index inIndex, in the formation's list.
  SkirmishShip* Wingman(SkirmishFormation* inFormation, const ZCVector3& inLocation, int32 inIndex)
  {
    Pilot pilot = MakePilot(inLocation);
    pilot.mShip->mOurCurrentFormation = inFormation;
    pilot.mShip->mLocationInWing = inIndex;
    inFormation->mWingmen.Append(pilot.mShip);
    return pilot.mShip;
  }

  Pilot mLeader;
};

TEST_F(FormationSlotTest, WingmenTakeTheNearestSlotsTierByTierTheLastIncluded)
{
  // Tiers out of list order: tier 0 is filled first, then 1, then 2 (the list's last).
  SkirmishFormation* formation = Led({Slot(1, -20.0f, 10.0f), Slot(0, -10.0f, 5.0f), Slot(2, -30.0f, 0.0f),
                                      Slot(0, -10.0f, -5.0f), Slot(1, -20.0f, -10.0f)});
  SkirmishShip* behind = Wingman(formation, ZCVector3(-30.0f, 0.0f, 0.0f), 0);
  SkirmishShip* right = Wingman(formation, ZCVector3(-9.0f, -6.0f, 0.0f), 1);
  SkirmishShip* left = Wingman(formation, ZCVector3(-11.0f, 4.0f, 0.0f), 2);
  SkirmishShip* farLeft = Wingman(formation, ZCVector3(-50.0f, 40.0f, 0.0f), 3);
  SkirmishShip* farRight = Wingman(formation, ZCVector3(-50.0f, -40.0f, 0.0f), 4);

  formation->AssignWingSlots();
  // Tier 0 takes the two nearest to its slots (equal distances: the first slot's pair first);
  // tier 1 the nearest of the rest, though one stands right on the tier-2 slot; tier 2 the last.
  EXPECT_EQ(left->mLocationInWing, 1);
  EXPECT_EQ(right->mLocationInWing, 3);
  EXPECT_EQ(behind->mLocationInWing, 0);
  EXPECT_EQ(farRight->mLocationInWing, 4);
  EXPECT_EQ(farLeft->mLocationInWing, 2);
  EXPECT_EQ(Wingmen(formation), Ships({left, right, behind, farRight, farLeft}));
}

TEST_F(FormationSlotTest, SlotsFollowTheLeadersFrame)
{
  SkirmishFormation* formation = Led({Slot(0, -10.0f, 10.0f), Slot(0, -10.0f, -10.0f)});
  // Turned to face +Y, the leader's left wing lies toward -X.
  mLeader.mShip->SetLocationAndRotation(ZCVector3(100.0f, 0.0f, 0.0f), ZCEulerRot(0, -16384, 0), 0);
  const ZCVector3 leftWing = mLeader.mShip->mObjectToWorld.TransformPoint(ZCVector3(-10.0f, 10.0f, 0.0f));
  SkirmishShip* wingman = Wingman(formation, leftWing, 1);
  formation->AssignWingSlots();
  EXPECT_EQ(wingman->mLocationInWing, 0);
}

TEST_F(FormationSlotTest, WingmenBeyondTheSlotsOrWithoutALeaderStayAsTheyAre)
{
  SkirmishFormation* formation = Led({Slot(0, -10.0f, 0.0f)});
  SkirmishShip* placed = Wingman(formation, ZCVector3(-10.0f, 1.0f, 0.0f), 3);
  SkirmishShip* over = Wingman(formation, ZCVector3(-10.0f, 2.0f, 0.0f), 1);
  formation->AssignWingSlots();
  EXPECT_EQ(placed->mLocationInWing, 0);
  EXPECT_EQ(over->mLocationInWing, 1);
  EXPECT_EQ(Wingmen(formation), Ships({placed}));
  // The next rebuild brings it back.
  formation->RebuildMembers();
  EXPECT_EQ(Wingmen(formation), Ships({placed, over}));

  // Without a leader there is no frame to place in: nothing moves and the list stays.
  formation->mLeader = nullptr;
  placed->mLocation = ZCVector3(500.0f, 0.0f, 0.0f);
  formation->AssignWingSlots();
  EXPECT_EQ(placed->mLocationInWing, 0);
  EXPECT_EQ(over->mLocationInWing, 1);
  EXPECT_EQ(Wingmen(formation), Ships({placed, over}));
}

TEST_F(FormationSlotTest, TheGameLogicReslotsEveryFormationLeaderlessOnesIncluded)
{
  SkirmishFormation* formation = Led({Slot(0, -10.0f, 0.0f), Slot(0, 10.0f, 0.0f)});
  SkirmishShip* wingman = Wingman(formation, ZCVector3(9.0f, 0.0f, 0.0f), 0);
  SkirmishFormation* leaderless = AddFreeFormation();
  leaderless->mFormationOffsets.Append(Slot(0, 0.0f, 0.0f));
  SkirmishShip* stray = Wingman(leaderless, ZCVector3(1.0f, 0.0f, 0.0f), 0);
  mSkirmish->mBalanceInterval = 1.0f;
  mSkirmish->mLastBalance = 0.0f;
  mSkirmish->mGameTime = 5.0f;
  mSkirmish->Tick();
  EXPECT_EQ(wingman->mLocationInWing, 1);
  EXPECT_EQ(stray->mLocationInWing, 0);
  EXPECT_EQ(Wingmen(leaderless), Ships({stray}));
}
}  // namespace
