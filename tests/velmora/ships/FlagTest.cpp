// Capture the flag: who may take a flag from a stand, the capture at a depository (score, triggers,
// the source stand back), the flag a dying carrier leaves behind and the source that stand
// wakes when it runs out; the health nub's tick and collision.
#include <gtest/gtest.h>

#include "engine/mesh/RigidMesh.h"
#include "engine/world/Teams.h"
#include "tests/velmora/ships/PickupWorldFixture.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/ships/SkirmishCaptureTheFlag.h"

namespace
{
// Plays capture the flag without physics: Touch hands a ship straight to a stand or depository,
// and the tests then read the inventory, the stand's active flag and the team score. A flag
// remembers the permanent stand it came from in mSourceDepot. That stand sleeps while the flag is
// carried or lies dropped, and wakes on a capture or when the dropped stand ends with the flag
// still in it.
class FlagTest : public ZTPickupWorldTest
{
protected:
  void SetUp() override
  {
    ZTPickupWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mFlag = ItemTemplate<SkirmishFlagInventory>(u"Flag");
    mFlag->mMeshForDepot = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mSkirmish);
    mFlag->mTimeBeforeAutoRespawn = 20.0f;
    mDropTemplate = static_cast<SkirmishFlagInventoryObjectDepot*>(ZFCreateObject(
        SkirmishFlagInventoryObjectDepot::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    mDropTemplate->SetFlags(EOF_IsTemplate);
    mDropTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    // The flag belongs to faction 2, so in these tests ships of faction 1 are the ones who steal
    // it.
    mDropTemplate->mFaction = 2;
    // Deliberately set to respawn: a dropped stand has to turn this off itself, which a later test
    // checks.
    mDropTemplate->mEverRespawns = 1;
    mDropTemplate->mQuantity = 1;
    // This link is what a dying carrier's drop is built from.
    mFlag->mDepotTemplate = mDropTemplate;
    // Teams score only while the match runs.
    mSkirmish->mGameStage = 1;
  }

  // A stand of inFaction handing out the flag.
  SkirmishFlagInventoryObjectDepot* Stand(int32 inFaction, bool inPermanent = true)
  {
    SkirmishFlagInventoryObjectDepot* stand = static_cast<SkirmishFlagInventoryObjectDepot*>(mUniverse->SpawnEntity(
        SkirmishFlagInventoryObjectDepot::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    stand->mFaction = inFaction;
    stand->mDispensedObject = mFlag;
    stand->mQuantity = 1;
    // Being permanent is what makes a stand count as the flag's source when the flag is taken.
    stand->mEverRespawns = inPermanent ? 1 : 0;
    // Called last, once the stand knows its faction and what it hands out.
    stand->Activate();
    return stand;
  }

  SkirmishFlagDepository* Depository(int32 inFaction, float inScore)
  {
    SkirmishFlagDepository* depository = static_cast<SkirmishFlagDepository*>(mUniverse->SpawnEntity(
        SkirmishFlagDepository::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    depository->mFaction = inFaction;
    depository->mScoreIncrement = inScore;
    return depository;
  }

  // A player of inFaction on a team of that faction.
  SkirmishShip* Carrier(int32 inFaction, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = Player(inFaction, false, inClass);
    // Every carrier gets a new team, so its score starts fresh and no other ship adds to it.
    ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    ship->mAvatar->mTeam = team;
    return ship;
  }

  static void Touch(ZEEntity* inStand, ZEEntity* inShip)
  {
    ZCHitRecord hit{};
    // The hit record is all zeros; only who touched whom matters to these tests.
    inStand->HandleImpact(inShip, &hit);
  }

  static SkirmishFlagInventory* HeldFlag(SkirmishShip* inShip)
  {
    // The lookup goes by the template's name, "Flag". Callers that use the result check it for
    // null first.
    return static_cast<SkirmishFlagInventory*>(inShip->mInventory.FindItemByName(ZUString(u"Flag")));
  }

  SkirmishFlagInventory* mFlag = nullptr;
  SkirmishFlagInventoryObjectDepot* mDropTemplate = nullptr;
};

TEST_F(FlagTest, OnlyALivingFlaglessEnemyShipTakesTheFlag)
{
  struct Case
  {
    const char* name;
    int32 faction;
    bool pod;
    bool carrying;
    float health;
    bool takes;
  };
  // Each refusal changes one thing from the first case, so a failure points to the rule that
  // broke.
  const Case cases[] = {
      {"enemy", 1, false, false, 100.0f, true},
      {"own faction", 2, false, false, 100.0f, false},
      {"enemy escape pod", 1, true, false, 100.0f, false},
      {"already carrying", 1, false, true, 100.0f, false},
      {"dead", 1, false, false, 0.0f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishFlagInventoryObjectDepot* stand = Stand(2);
    SkirmishShip* ship = Carrier(c.faction, c.pod ? EscapePod::sClass : nullptr);
    if (c.carrying)
      ship->mInventory.AddItem(mFlag, 1);
    ship->mHealth = c.health;
    const int32 before = Held(ship, u"Flag");
    Touch(stand, ship);
    // Compared as a difference because the carrying ship already holds a flag; a plain count would
    // read 1 although nothing was taken.
    EXPECT_EQ(Held(ship, u"Flag") - before, c.takes ? 1 : 0);
    EXPECT_EQ(stand->mIsActive, c.takes ? 0 : 1);
    if (c.takes)
    {
      EXPECT_EQ(HeldFlag(ship)->mSourceDepot, stand) << "a permanent stand is the source";
      EXPECT_NE(ship->mOwnedFlagTemplate, nullptr);
    }
  }
}

TEST_F(FlagTest, ACaptureScoresOnceAndWakesTheSource)
{
  SkirmishFlagInventoryObjectDepot* stand = Stand(2);
  SkirmishShip* ship = Carrier(1);
  ZOSTFlagCaptured* trigger = ZFCreateObjectOfClass<ZOSTFlagCaptured>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  // The trigger must be allowed to fire, or its count of 0 after the wrong depository would prove
  // nothing.
  trigger->mIsTriggerable = 1;
  ship->mStrudelTriggers.Append(trigger);
  Touch(stand, ship);
  ASSERT_EQ(stand->mIsActive, 0);

  // Another faction's depository gives nothing.
  Touch(Depository(2, 5.0f), ship);
  EXPECT_EQ(Held(ship, u"Flag"), 1);
  EXPECT_FLOAT_EQ(ship->mAvatar->mTeam->mScore, 0.0f);
  EXPECT_EQ(trigger->mPrevTriggers, 0);

  // Same faction as the ship. One touch has to remove the flag, clear mOwnedFlagTemplate, add the
  // score, wake the stand and fire the trigger.
  SkirmishFlagDepository* home = Depository(1, 5.0f);
  Touch(home, ship);
  EXPECT_EQ(Held(ship, u"Flag"), 0);
  EXPECT_EQ(ship->mOwnedFlagTemplate, nullptr);
  EXPECT_FLOAT_EQ(ship->mAvatar->mTeam->mScore, 5.0f);
  EXPECT_EQ(stand->mIsActive, 1);
  EXPECT_EQ(trigger->mPrevTriggers, 1);
  EXPECT_FLOAT_EQ(trigger->mLastTimeTriggered, 100.0f);
  // The clock moves on so that a second firing would show as 105 in mLastTimeTriggered instead of
  // 100.
  gGameTime = 105.0f;
  Touch(home, ship);
  EXPECT_FLOAT_EQ(ship->mAvatar->mTeam->mScore, 5.0f) << "no flag, no second score";
  EXPECT_FLOAT_EQ(trigger->mLastTimeTriggered, 100.0f) << "nor a second trigger";
}

TEST_F(FlagTest, ADroppedFlagIsAStandThatWakesTheSourceOnlyWhenItRunsOut)
{
  SkirmishFlagInventoryObjectDepot* source = Stand(2);
  SkirmishShip* carrier = Carrier(1);
  Touch(source, carrier);
  SkirmishFlagInventory* flag = HeldFlag(carrier);
  ASSERT_NE(flag, nullptr);

  const SkirmishShip::SpewedFlag spewed = carrier->SpewFlag();
  EXPECT_EQ(spewed.mFlag, flag);
  ASSERT_NE(spewed.mStand, nullptr);
  SkirmishFlagInventoryObjectDepot* dropped = static_cast<SkirmishFlagInventoryObjectDepot*>(spewed.mStand);
  EXPECT_EQ(Held(carrier, u"Flag"), 0);
  // The 20 s come from the flag's mTimeBeforeAutoRespawn, not from the stand's template.
  EXPECT_FLOAT_EQ(dropped->mTimeToLive, 20.0f);
  EXPECT_EQ(dropped->mEverRespawns, 0);
  EXPECT_TRUE(dropped->mVelocity.IsZero());
  // The very flag that was carried goes into the stand, and with it the memory of its source.
  EXPECT_EQ(dropped->mDispensedObject, static_cast<ZOInventoryObject*>(flag));

  // Taken again: the flag keeps its first source, and the dropped stand's end wakes nothing.
  SkirmishShip* second = Carrier(1);
  Touch(dropped, second);
  ASSERT_EQ(HeldFlag(second), flag);
  // The dropped stand is not permanent, so taking the flag from it must not make it the new
  // source; otherwise the original stand could never be woken.
  EXPECT_EQ(flag->mSourceDepot, source);
  // Destroying the stand stands in for its time running out. It is empty now, and waking the
  // source would put a second flag into play.
  dropped->Destroy();
  EXPECT_EQ(source->mIsActive, 0) << "the flag is still carried";

  // Dropped again and left to run out: the source comes back.
  const SkirmishShip::SpewedFlag again = second->SpewFlag();
  ASSERT_NE(again.mStand, nullptr);
  // This time the flag is still inside, so the end of the stand has to bring the source back.
  again.mStand->Destroy();
  EXPECT_EQ(source->mIsActive, 1);
}

TEST_F(FlagTest, TheNubNeitherTicksNorTouchesWhatItHangsFrom)
{
  SkirmishHealthNub* nub = static_cast<SkirmishHealthNub*>(mUniverse->SpawnEntity(
      SkirmishHealthNub::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  // An ordinary moving entity would lose lifetime and drift along x in a tick; both values must
  // stay as set.
  nub->mTimeToLive = 0.25f;
  nub->mVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
  nub->Tick();
  EXPECT_FLOAT_EQ(nub->mTimeToLive, 0.25f);
  EXPECT_TRUE(nub->mLocation.IsZero());
  SkirmishShip* holder = Player(1);
  SkirmishShip* stranger = Player(2);
  // The nub ignores the donk of the ship it is attached to, but still meets those of other ships.
  nub->mAttachmentParent = holder;
  EXPECT_FALSE(nub->ShouldCollideWith(holder->mUmbriteDonk, 0));
  EXPECT_TRUE(nub->ShouldCollideWith(stranger->mUmbriteDonk, 0));
}

TEST_F(FlagTest, ACaptureOrDropWithoutAFlagStops)
{
  SkirmishShip* ship = Carrier(1);
  // The ship carries nothing, so this raises the first fatal error. The fixture records it and the
  // test goes on.
  ship->SpewFlag();
  // Set without a flag in the inventory, so the ship looks like a carrier to the depository until
  // the flag itself is looked up.
  ship->mOwnedFlagTemplate = mFlag;
  Touch(Depository(1, 1.0f), ship);
  ASSERT_EQ(Fatals().size(), 2u);
  // rfind with position 0 matches only at the very start, so this tests the beginning of the
  // message.
  EXPECT_EQ(Fatals()[0].rfind(u"Failure: toSpew", 0), 0u);
  EXPECT_EQ(Fatals()[1].rfind(u"Failure: flag", 0), 0u);
  // The depository would have given 1 point; the capture has to stop before scoring.
  EXPECT_FLOAT_EQ(ship->mAvatar->mTeam->mScore, 0.0f);
}
}  // namespace
