// Formations over the network: the host replicates each ship's membership members in the order
// of every join and leave (and nothing else, nor anywhere else); a formation it creates has a
// channel so that the ships' references to it reach the clients; a client drops a slot index
// the host could not have handed out; a client may only fly with a live friendly ship other
// than its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/net/NetManager.h"
#include "tests/velmora/ships/FormationFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
using Sent = std::vector<std::pair<int32, std::u16string>>;

// Runs joins, leaves and re-slotting on formations of pilots and compares the replications
// recorded in mReplications with the expected ones, in order. Replicated turns that record into
// pairs of pilot number and member name, so a test clears the record after its set-up and reads it
// after the step it measures. Further tests follow a new formation's members to a connected peer,
// feed a client slot indices at the edges of the valid range, and send the host join requests it
// must refuse or accept.
class FormationReplicationTest : public ZTFormationTest
{
protected:
  // The membership members replicated since the last clear, as (pilot, member), in order; any
  // other replicated object counts as pilot -1.
  Sent Replicated(const std::vector<Pilot>& inPilots) const
  {
    Sent sent;
    for (const ZTReplication& replication : mReplications.All())
    {
      // An object that is no pilot's ship stays at -1, which no expected list contains, so a stray
      // replication fails the comparison instead of being passed over.
      int32 who = -1;
      for (size_t i = 0; i < inPilots.size(); ++i)
        if (replication.mObject == inPilots[i].mShip)
          who = int32(i);
      sent.emplace_back(who, replication.mMember);
    }
    return sent;
  }
};

// These must match the recorded member names exactly, since the lists are compared as strings.
const std::u16string kLeader = u"mIsFormationLeader";
const std::u16string kSlot = u"mLocationInWing";
const std::u16string kFormation = u"mOurCurrentFormation";

TEST_F(FormationReplicationTest, TheHostReplicatesEachStepsMembersInOrder)
{
  struct Case
  {
    const char* why;
    // Builds the starting formations; what it replicates is cleared before the step runs.
    std::function<void(std::vector<Pilot>&)> before;
    std::function<void(std::vector<Pilot>&)> step;
    Sent sent;
  };
  const Case cases[] = {
      {"a pair forms: the leader, then the wingman",
       [](std::vector<Pilot>&) {},
       [](std::vector<Pilot>& p) { p[1].mLogic->JoinFormation(p[0].mShip); },
       {{0, kLeader}, {0, kFormation}, {1, kSlot}, {1, kFormation}}},
      {"a ship joins a led formation",
       [](std::vector<Pilot>& p) { Form(p[0], {p[1]}); },
       [](std::vector<Pilot>& p) { p[2].mLogic->JoinFormation(p[0].mShip); },
       {{2, kLeader}, {2, kSlot}, {2, kFormation}}},
      {"a free ship takes the lead",
       [](std::vector<Pilot>& p) { Form(p[0], {p[1]}); },
       [](std::vector<Pilot>& p) { p[0].mLogic->JoinFormation(p[2].mShip); },
       {{1, kSlot}, {0, kSlot}, {0, kLeader}, {2, kLeader}, {2, kFormation}}},
      {"a merge, leader first",
       [](std::vector<Pilot>& p)
       {
         // Two pairs, led by p0 and p2. The step is asked for by p3, a wingman, yet its leader p2
         // moves first and p3 follows.
         Form(p[0], {p[1]});
         Form(p[2], {p[3]});
       },
       [](std::vector<Pilot>& p) { p[3].mLogic->JoinFormation(p[0].mShip); },
       {{2, kLeader}, {2, kSlot}, {2, kFormation}, {3, kLeader}, {3, kSlot}, {3, kFormation}}},
      {"the leader of three leaves",
       [](std::vector<Pilot>& p) {
         // When p0 leaves, p2 and p3 each move down one index (p2 from 2 to 1) before p1 takes the
         // lead. No slot is expected for p1, though its index becomes -1: RebuildMembers gives a
         // leader that index by itself.
         Form(p[0], {p[1], p[2], p[3]});
       },
       [](std::vector<Pilot>& p) { p[0].mLogic->LeaveFormation(); },
       {{0, kLeader}, {0, kFormation}, {2, kSlot}, {3, kSlot}, {1, kLeader}, {1, kFormation}}},
      {"the leader of one leaves",
       [](std::vector<Pilot>& p) { Form(p[0], {p[1]}); },
       [](std::vector<Pilot>& p) { p[0].mLogic->LeaveFormation(); },
       {{0, kLeader}, {0, kFormation}, {1, kFormation}}},
      {"a middle wingman leaves",
       [](std::vector<Pilot>& p) {
         // Only p3 stands behind the gap, so its slot alone changes. It is recorded before p2's
         // cleared formation.
         Form(p[0], {p[1], p[2], p[3]});
       },
       [](std::vector<Pilot>& p) { p[2].mLogic->LeaveFormation(); },
       {{3, kSlot}, {2, kFormation}}},
      {"the last wingman leaves",
       [](std::vector<Pilot>& p) { Form(p[0], {p[1]}); },
       [](std::vector<Pilot>& p) { p[1].mLogic->LeaveFormation(); },
       {{1, kFormation}, {0, kLeader}, {0, kFormation}}},
  };
  SetRole(ENPT_Host);
  for (const Case& c : cases)
  {
    // With the list emptied, no case can reuse a formation that an earlier one freed.
    mSkirmish->mFormations.Reset();
    std::vector<Pilot> p = MakePilots(4);
    c.before(p);
    mReplications.Clear();
    c.step(p);
    // Nothing else, not the game logic's list of formations either.
    EXPECT_EQ(Replicated(p), c.sent) << c.why;
    // The avatars stay in the universe's list while the next case adds its own; without a main
    // entity they count as pilots without a ship.
    for (Pilot& pilot : p)
      pilot.mAvatar->mMainEntity = nullptr;
  }
  SetRole(ENPT_SinglePlayer);
}

TEST_F(FormationReplicationTest, ASlotThatChangesInTheReslottingIsReplicated)
{
  SetRole(ENPT_Host);
  std::vector<Pilot> p = MakePilots(3);
  Form(p[0], {p[1], p[2]});
  SkirmishFormation* formation = p[0].mShip->mOurCurrentFormation;
  FormationOffset slot;
  slot.mTier = 0;
  for (const float y : {5.0f, -5.0f})
  {
    // Slot 0 lies at (-10, 5) and slot 1 at (-10, -5) in the frame of the leader, who stands at
    // the origin.
    slot.mWingOffset = ZCVector3(-10.0f, y, 0.0f);
    formation->mFormationOffsets.Append(slot);
  }
  // p2 (index 2) stands on slot 0 and is placed first; p1 (index 0) takes slot 1.
  p[1].mShip->mLocation = ZCVector3(-10.0f, -5.0f, 0.0f);
  p[2].mShip->mLocation = ZCVector3(-10.0f, 5.0f, 0.0f);
  mReplications.Clear();
  formation->AssignWingSlots();
  // The order is that of placing, not of the pilots: p2 goes from index 2 to 0, then p1 from 0 to
  // 1.
  EXPECT_EQ(Replicated(p), Sent({{2, kSlot}, {1, kSlot}}));
  EXPECT_EQ(p[1].mShip->mLocationInWing, 1);
  EXPECT_EQ(p[2].mShip->mLocationInWing, 0);
  // Again: nobody moves, nothing is sent.
  mReplications.Clear();
  formation->AssignWingSlots();
  EXPECT_TRUE(Replicated(p).empty());
  SetRole(ENPT_SinglePlayer);
}

TEST_F(FormationReplicationTest, OnlyTheHostReplicates)
{
  std::vector<Pilot> p = MakePilots(3);
  mReplications.Clear();
  Form(p[0], {p[1], p[2]});
  p[0].mLogic->LeaveFormation();
  EXPECT_TRUE(Replicated(p).empty());
  // The new leader shows that the joins and the leave took place, so the empty record is not due
  // to steps that did nothing.
  EXPECT_EQ(p[1].mShip->mOurCurrentFormation->mLeader, p[1].mShip);
}

TEST_F(FormationReplicationTest, AFormationTheHostCreatesReachesAClientWithItsShips)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* client = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(client);
  ASSERT_NE(connection, nullptr);
  // Set by hand, as are the ships' channel numbers below, which are opened on the peer's side too
  // so that it can receive on them.
  connection->mIsReadyForReplication = 1;
  std::vector<Pilot> p = MakePilots(2);
  const uint16 channels[2] = {41, 42};
  for (int32 i = 0; i < 2; ++i)
  {
    p[i].mShip->mNetChannelIndex = channels[i];
    ASSERT_NE(OpenPeerChannel(client, channels[i]), nullptr);
  }
  // The list holds no free formation here, so this join has to create one; the checks below are
  // about that new object's own channel.
  p[1].mLogic->JoinFormation(p[0].mShip);
  SkirmishFormation* formation = p[0].mShip->mOurCurrentFormation;
  ASSERT_NE(formation, nullptr);
  EXPECT_TRUE(formation->mShouldReplicate);
  EXPECT_TRUE(formation->mShouldCreateNetChannel);
  EXPECT_GT(formation->mNetChannelIndex, 0);
  StepFrames(3);
  // Each ship's two members went out on its own channel.
  EXPECT_EQ(Received(client, channels[0]).size(), 2u);
  EXPECT_EQ(Received(client, channels[1]).size(), 2u);
  SetRole(ENPT_SinglePlayer);
}

TEST_F(FormationReplicationTest, AClientDropsAndCountsASlotTheHostCouldNotHaveHandedOut)
{
  std::vector<Pilot> p = MakePilots(3);
  SkirmishFormation* formation = AddFreeFormation();
  formation->mIsInUse = 1;
  p[0].mShip->mOurCurrentFormation = formation;
  p[0].mShip->mIsFormationLeader = 1;
  // The formation has no slot offsets, so the number of avatars alone sets the limit: -1 up to
  // this count minus one is accepted. A longer slot list would raise it.
  const int32 avatars = mUniverse->mAvatars.GetLength();
  struct Case
  {
    int32 index;
    bool dropped;
  };
  const Case cases[] = {{-1, false}, {0, false},         {avatars - 1, false},     {avatars, true},
                        {-2, true},  {0x7FFFFFFF, true}, {int32(0x80000000), true}};
  SetRole(ENPT_Client);
  for (const Case& c : cases)
  {
    SkirmishShip* ship = p[1].mShip;
    // Earlier rounds may have changed these members, so each round sets them again before the
    // notification is called directly, as if the values had just arrived.
    ship->mOurCurrentFormation = formation;
    ship->mIsFormationLeader = 0;
    ship->mLocationInWing = c.index;
    const uint32 before = BadPackets();
    ship->OnMemberVarReplicated(ZUID(u"mOurCurrentFormation", 1));
    EXPECT_EQ(BadPackets() - before, c.dropped ? 1u : 0u) << c.index;
    // A dropped index becomes -1, the value for no slot, so the ship keeps its formation but is
    // not listed as a wingman. A received -1 ends the same way without being counted as bad.
    EXPECT_EQ(ship->mLocationInWing, c.dropped ? -1 : c.index) << c.index;
    EXPECT_EQ(formation->mLeader, p[0].mShip) << c.index;
    EXPECT_EQ(Wingmen(formation),
              c.dropped || c.index == -1 ? std::vector<SkirmishShip*>{} : std::vector<SkirmishShip*>{ship})
        << c.index;
  }
  // An index that arrived alone (without its formation) is skipped by the next rebuild.
  p[2].mShip->mOurCurrentFormation = formation;
  // The rebuild grows its list to fit an index, so taking this one would ask for over a billion
  // entries. The last case left p1 at -1, hence the empty list.
  p[2].mShip->mLocationInWing = 1 << 30;
  formation->RebuildMembers();
  EXPECT_EQ(Wingmen(formation), std::vector<SkirmishShip*>{});
  SetRole(ENPT_SinglePlayer);
}

TEST_F(FormationReplicationTest, AClientMayFlyOnlyWithALiveFriendlyShipOfAnother)
{
  std::vector<Pilot> p = MakePilots(2);
  SkirmishShip* dead = MakePilot().mShip;
  // No health and the destroyed flag are set on separate ships, so each condition has to cause a
  // refusal by itself.
  dead->mHealth = 0.0f;
  SkirmishShip* destroyed = MakePilot().mShip;
  destroyed->mFlags |= EOF_IsDestroyed;
  SkirmishShip* pod = MakeShip(EscapePod::sClass);
  Pilot podPilot = MakePilot();
  podPilot.mAvatar->mMainEntity = pod;
  pod->mAvatar = podPilot.mAvatar;
  SkirmishShip* enemy = MakePilot(ZCVector3(0.0f, 0.0f, 0.0f), 2).mShip;

  SetRole(ENPT_Host);
  ZTSessionPeer* peer = ConnectPeer();
  // The connection makes p1 the pilot of a remote client, whose requests the host has to check.
  p[1].mAvatar->mConnection = EngineConnectionTo(peer);
  ASSERT_NE(p[1].mAvatar->mConnection, nullptr);
  struct Case
  {
    const char* why;
    ZEEntity* other;
    bool refused;
  };
  // The accepted ship must stay last: once p1 has joined it, the check that a refused request
  // leaves p1 without a formation would fail.
  const Case cases[] = {
      {"its own ship", p[1].mShip, true},
      {"a ship with no health", dead, true},
      {"a destroyed ship", destroyed, true},
      {"an escape pod", pod, true},
      {"an enemy ship", enemy, true},
      {"no ship at all", nullptr, true},
      {"a live friendly ship", p[0].mShip, false},
  };
  for (const Case& c : cases)
  {
    ZCPBJoinFormation block;
    block.inShipToJoinFormationWith = c.other;
    const uint32 before = BadPackets();
    // The request goes in through its parameter block, not by a plain JoinFormation call, and a
    // refusal must add exactly one bad packet.
    InvokeJoinFormation(p[1].mLogic, &block);
    EXPECT_EQ(BadPackets() - before, c.refused ? 1u : 0u) << c.why;
    EXPECT_EQ(p[1].mShip->mOurCurrentFormation != nullptr, !c.refused) << c.why;
  }
  EXPECT_EQ(p[0].mShip->mOurCurrentFormation->mLeader, p[0].mShip);
  SetRole(ENPT_SinglePlayer);
}
}  // namespace
