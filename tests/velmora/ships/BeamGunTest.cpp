// The support beam gun: which entities it locks while the trigger is up, how many it keeps, the
// power ramp, what each locked target gets while firing, and when firing costs energy.
#include <gtest/gtest.h>

#include "tests/velmora/ships/SupportWorldFixture.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// Runs as the host, the role that picks targets and changes health; the client test sets its own
// role afterwards.
class BeamGunTest : public ZTSupportWorldTest
{
protected:
  void SetUp() override
  {
    ZTSupportWorldTest::SetUp();
    mEngine->mNetPlayType = ENPT_Host;
  }

  // One frame of the gun at game time inTime.
  static void TickAt(SkirmishSupportBeamGun* inGun, SkirmishSupportShip* inOwner, float inTime)
  {
    // The clock drives the power ramp and the recorded start times. What a frame heals or harms
    // depends on the fixed half-second frame instead, so two ticks a second apart still apply half
    // a second's worth each.
    gGameTime = inTime;
    inGun->Tick(inOwner);
  }

  static bool Holds(SkirmishSupportBeamGun* inGun, ZEEntity* inEntity)
  {
    for (ZEEntity* target : inGun->mTargetedEntities)
      if (target == inEntity)
        return true;
    return false;
  }
};

TEST_F(BeamGunTest, OnlyFriendsAndHostileThingsBecomeTargets)
{
  SkirmishSupportShip* owner = MakeSupport(1);
  SkirmishSupportBeamGun* gun = BeamGun(owner);
  // Zero lifts the limit on targets. With the usual limit, trimming would drop some of the six
  // that qualify here and the test would mix up choosing with trimming.
  gun->mBeams[0].mMaxTargets = 0;
  struct Case
  {
    const char* name;
    ZEEntity* entity;
    bool expected;
  };
  SkirmishShip* healedElsewhere = MakeFlownShip(1, ZCVector3(0.0f, 5.0f, 0.0f));
  // The healer is another support ship of the same side, far out of range. The link alone keeps
  // this friend from being locked, so two ships don't heal one target together.
  healedElsewhere->mSupportShipHealingUs = MakeSupport(1, ZCVector3(300.0f, 0.0f, 0.0f));
  SkirmishShip* cloaked = MakeFlownShip(1, ZCVector3(0.0f, 7.0f, 0.0f));
  cloaked->mIsCloaked = 1;
  SkirmishShip* dying = MakeFlownShip(1, ZCVector3(0.0f, 9.0f, 0.0f));
  dying->mIsInDeathSequence = 1;
  ZEEntity* hiddenRock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(0.0f, -5.0f, 0.0f));
  hiddenRock->mInvisible = 1;
  // 29 units away in the plane, 50 above it, with a body reaching down into the sphere.
  SkirmishShip* above = MakeFlownShip(1, ZCVector3(-29.0f, 0.0f, 50.0f));
  // The box spans 60 up and down, so at height 50 the body reaches from 110 down to -10. The
  // centre is about 58 units away in space but 29 in the plane, and it is the plane distance that
  // the lock radius is held against.
  above->mMainDonk->mLocalBoundingBox = ZCBox3(-1, -1, -60, 1, 1, 60);
  // Brings the ship's placed bounds up to date with the new box before the gun looks for it.
  above->UpdateTransforms();
  const Case cases[] = {
      {"friendly ship", MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f)), true},
      {"enemy pilot's ship", MakeFlownShip(2, ZCVector3(7.0f, 0.0f, 0.0f)), false},
      {"enemy escape pod", MakeFlownShip(2, ZCVector3(9.0f, 0.0f, 0.0f), EscapePod::sClass), true},
      {"own escape pod", MakeFlownShip(1, ZCVector3(11.0f, 0.0f, 0.0f), EscapePod::sClass), true},
      {"hostile rock", MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(13.0f, 0.0f, 0.0f)), true},
      {"own rock", MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 1, ZCVector3(15.0f, 0.0f, 0.0f)), false},
      {"hostile turret", MakeTarget(SkirmishTurret::sClass, 2, ZCVector3(17.0f, 0.0f, 0.0f)), true},
      {"friend healed by another", healedElsewhere, false},
      {"cloaked friend", cloaked, false},
      {"dying friend", dying, false},
      {"invisible rock", hiddenRock, false},
      {"friend above the plane, within the lock radius in it", above, true},
      {"friend beyond the lock radius", MakeFlownShip(1, ZCVector3(-31.0f, 0.0f, 0.0f)), false},
  };
  // One tick with the trigger up judges all the entities together. Locking needs no firing, so the
  // targets are ready when the trigger is pressed.
  TickAt(gun, owner, 100.0f);
  for (const Case& c : cases)
    EXPECT_EQ(Holds(gun, c.entity), c.expected) << c.name;
  // The owner is a friendly ship at distance zero and has to be left out explicitly.
  EXPECT_FALSE(Holds(gun, owner));
}

TEST_F(BeamGunTest, TrimmingKeepsTheHighestPriorities)
{
  // Two of four friends stay: the most damaged (all human pilots, weight 3). An enemy turret
  // (5) outranks any friend.
  SkirmishSupportShip* owner = MakeSupport(1);
  SkirmishSupportBeamGun* gun = BeamGun(owner);
  // The two lowest values stand second and fourth, so neither the order of creation nor the
  // distance would give the right pair by chance.
  const float healths[] = {90.0f, 20.0f, 60.0f, 30.0f};
  SkirmishShip* friends[4];
  for (int32 i = 0; i < 4; ++i)
  {
    friends[i] = MakeFlownShip(1, ZCVector3(4.0f + 2.0f * i, 0.0f, 0.0f));
    friends[i]->mHealth = healths[i];
  }
  TickAt(gun, owner, 100.0f);
  ASSERT_EQ(gun->mTargetedEntities.GetLength(), 2);
  EXPECT_TRUE(Holds(gun, friends[1]));
  EXPECT_TRUE(Holds(gun, friends[3]));

  ZEEntity* turret = MakeTarget(SkirmishTurret::sClass, 2, ZCVector3(-5.0f, 0.0f, 0.0f));
  // The limit is applied afresh on this tick, so a newcomer can push out a target already held.
  // The turret takes one place, the friend at 20 health keeps the other and the one at 30 is
  // dropped.
  TickAt(gun, owner, 100.5f);
  ASSERT_EQ(gun->mTargetedEntities.GetLength(), 2);
  EXPECT_TRUE(Holds(gun, turret));
  EXPECT_TRUE(Holds(gun, friends[1]));

  // Equal priorities still trim to the limit.
  for (SkirmishShip* ship : friends)
    ship->mHealth = 50.0f;
  // Moved far out of range, the turret is let go and four equal friends compete for two places.
  // Which two stay is left open; just the count is a rule.
  turret->SetLocationAndRotation(ZCVector3(900.0f, 0.0f, 0.0f), turret->mRotation, 1);
  TickAt(gun, owner, 101.0f);
  ASSERT_EQ(gun->mTargetedEntities.GetLength(), 2);
}

TEST_F(BeamGunTest, PowerRampsOverTheTimeToMaxAndRestartsOnRelease)
{
  struct Case
  {
    float timeToMax;
    float firing;
    float expected;
  };
  // Power is the firing time divided by the time to maximum, capped at 1: 1 / 2 gives 0.5, and 5 /
  // 2 gives 1. A time of zero or less means full power from the first frame, which also avoids the
  // division.
  const Case cases[] = {{2.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.5f}, {2.0f, 2.0f, 1.0f}, {2.0f, 5.0f, 1.0f},
                        {0.0f, 0.0f, 1.0f}, {-1.0f, 0.5f, 1.0f}};
  for (const Case& c : cases)
  {
    SkirmishSupportShip* owner = MakeSupport(1);
    SkirmishSupportBeamGun* gun = BeamGun(owner);
    gun->mBeams[0].mTimeToReachMaxPower = c.timeToMax;
    owner->mIsShooting = 1;
    // The first tick with the trigger down stores its own time as the start of the ramp; later
    // firing ticks leave it alone.
    TickAt(gun, owner, 200.0f);
    EXPECT_FLOAT_EQ(gun->mStartOfLock, 200.0f);
    TickAt(gun, owner, 200.0f + c.firing);
    EXPECT_FLOAT_EQ(gun->GetPower(gGameTime), c.expected) << c.timeToMax << " after " << c.firing;
    owner->mIsShooting = 0;
    TickAt(gun, owner, 210.0f);
    // Zero stands for not firing, which is how the next press knows to store a new start.
    EXPECT_EQ(gun->mStartOfLock, 0.0f);
    owner->mIsShooting = 1;
    TickAt(gun, owner, 220.0f);
    EXPECT_FLOAT_EQ(gun->mStartOfLock, 220.0f) << "the ramp starts again";
  }
}

TEST_F(BeamGunTest, LockedTargetsAreHealedOrHarmedWhileFiring)
{
  // Power 0 at the first frame: the modifier is 0.5. Half a second a frame, slow motion 1.
  SkirmishSupportShip* owner = MakeSupport(1);
  // The scaler doubles the health a friend gains and nothing else here: the friend's energy, the
  // pod and the rock get their plain amounts.
  owner->mDamageScaler = 2.0f;
  SkirmishSupportBeamGun* gun = BeamGun(owner);
  gun->mBeams[0].mMaxTargets = 0;
  SkirmishShip* friendShip = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
  friendShip->mHealth = 50.0f;
  friendShip->mEnergy = 50.0f;
  SkirmishShip* pod = MakeFlownShip(2, ZCVector3(7.0f, 0.0f, 0.0f), EscapePod::sClass);
  ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(9.0f, 0.0f, 0.0f));
  // A tick before firing locks the three targets, more than the usual limit of two allows. The
  // ramp starts at the tick at 101, so the power is still 0 there.
  TickAt(gun, owner, 100.0f);
  ASSERT_EQ(gun->mTargetedEntities.GetLength(), 3);
  EXPECT_EQ(friendShip->mSupportShipHealingUs, nullptr) << "healing begins with the trigger";

  owner->mIsShooting = 1;
  TickAt(gun, owner, 101.0f);
  // The friend: 0.1 x 0.5 x 0.5 x 100 = 2.5, doubled by the ship's damage scaler; energy 2.5.
  EXPECT_EQ(friendShip->mSupportShipHealingUs, owner);
  EXPECT_FLOAT_EQ(friendShip->mHealth, 55.0f);
  EXPECT_FLOAT_EQ(friendShip->mEnergy, 52.5f);
  EXPECT_EQ(owner->mIsHealing, 1);
  EXPECT_FLOAT_EQ(owner->mHealStartTime, 101.0f);
  // The enemy pod: its full rate from the first frame, 0.1 x 0.5 x 100 = 5.
  EXPECT_FLOAT_EQ(pod->mHealth, 95.0f);
  EXPECT_FLOAT_EQ(pod->mEnergy, 95.0f);
  // The rock: 20 x 0.5 x 0.5 = 5.
  EXPECT_FLOAT_EQ(rock->mHealth, 95.0f);

  // A second later the power is 0.5 (modifier 0.75); the heal start time stays.
  TickAt(gun, owner, 102.0f);
  // 0.1 x 0.5 x 0.75 x 100 = 3.75, doubled to 7.5. The pod loses 5 again because its rate ignores
  // the ramp, and the rock loses 20 x 0.5 x 0.75 = 7.5.
  EXPECT_FLOAT_EQ(friendShip->mHealth, 55.0f + 7.5f);
  EXPECT_FLOAT_EQ(pod->mHealth, 90.0f);
  EXPECT_FLOAT_EQ(rock->mHealth, 95.0f - 7.5f);
  EXPECT_FLOAT_EQ(owner->mHealStartTime, 101.0f);

  // Letting go ends the healing and every heal link of this ship.
  owner->mIsShooting = 0;
  TickAt(gun, owner, 103.0f);
  EXPECT_EQ(friendShip->mSupportShipHealingUs, nullptr);
  EXPECT_EQ(owner->mIsHealing, 0);
}

TEST_F(BeamGunTest, TargetsThatLeaveAreDroppedAndLetGo)
{
  struct Case
  {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*leave)(SkirmishShip*);
  };
  const Case cases[] = {
      {"flies beyond the lose radius",
       [](SkirmishShip* inShip) { inShip->SetLocationAndRotation(ZCVector3(41.0f, 0, 0), inShip->mRotation, 1); }},
      {"warps", [](SkirmishShip* inShip) { inShip->mIsWarping = 1; }},
      {"cloaks", [](SkirmishShip* inShip) { inShip->mIsCloaked = 1; }},
      {"starts dying", [](SkirmishShip* inShip) { inShip->mIsInDeathSequence = 1; }},
      {"turns invisible", [](SkirmishShip* inShip) { inShip->mInvisible = 1; }},
  };
  for (const Case& c : cases)
  {
    SkirmishSupportShip* owner = MakeSupport(1);
    SkirmishSupportBeamGun* gun = BeamGun(owner);
    SkirmishShip* friendShip = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
    TickAt(gun, owner, 100.0f);
    owner->mIsShooting = 1;
    // Firing creates the heal link, which has to exist before the test can show that dropping a
    // target removes it.
    TickAt(gun, owner, 100.5f);
    ASSERT_EQ(friendShip->mSupportShipHealingUs, owner) << c.name;
    // Still held between the lock radius and the lose radius.
    friendShip->SetLocationAndRotation(ZCVector3(35.0f, 0.0f, 0.0f), friendShip->mRotation, 1);
    TickAt(gun, owner, 101.0f);
    ASSERT_TRUE(Holds(gun, friendShip)) << c.name;
    c.leave(friendShip);
    // The trigger is still down here, so the link must be cleared by the loss of the target and
    // not by the release. A link left behind would keep other support ships from healing this
    // friend.
    TickAt(gun, owner, 101.5f);
    EXPECT_FALSE(Holds(gun, friendShip)) << c.name;
    EXPECT_EQ(friendShip->mSupportShipHealingUs, nullptr) << c.name;
    // The old owner is itself a friendly ship and would stand within reach of the next case's gun,
    // where it could take up one of the target places.
    owner->SetLocationAndRotation(ZCVector3(-900.0f, -900.0f, 0.0f), owner->mRotation, 1);
  }
}

TEST_F(BeamGunTest, FiringCostsOnlyWhenSomeTargetNeedsTheBeam)
{
  struct Case
  {
    const char* name;
    float friendHealth;
    bool hostileRock;
    float expectedEnergy;
  };
  // 5 energy a second, half a second a frame: 2.5 a frame.
  const Case cases[] = {
      {"friends at full health", 100.0f, false, 100.0f},
      {"a hurt friend", 50.0f, false, 97.5f},
      {"a hostile rock", 100.0f, true, 97.5f},
  };
  for (const Case& c : cases)
  {
    SkirmishSupportShip* owner = MakeSupport(1);
    SkirmishSupportBeamGun* gun = BeamGun(owner);
    SkirmishShip* friendShip = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
    friendShip->mHealth = c.friendHealth;
    if (c.hostileRock)
      MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(7.0f, 0.0f, 0.0f));
    // Use() judges the targets already locked, so a tick must fill the list first.
    TickAt(gun, owner, 100.0f);
    // A friend at full health is held but doesn't count as needing the beam, so the energy stays
    // at 100. Otherwise one use takes 5 x 0.5 = 2.5 and leaves 97.5.
    gun->Use(owner);
    EXPECT_FLOAT_EQ(owner->mEnergy, c.expectedEnergy) << c.name;
    owner->SetLocationAndRotation(ZCVector3(-900.0f, -900.0f, 0.0f), owner->mRotation, 1);
  }
}

// The two ships are placed against the host's rules: the hurt friend at 5 units would be locked by
// a host, and the listed one at 100 units would be dropped. A client does neither and leaves the
// list as it received it.
TEST_F(BeamGunTest, ClientsKeepTheHostsListAndChangeNoHealth)
{
  mEngine->mNetPlayType = ENPT_Client;
  SkirmishSupportShip* owner = MakeSupport(1);
  SkirmishSupportBeamGun* gun = BeamGun(owner);
  SkirmishShip* friendShip = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
  SkirmishShip* listed = MakeFlownShip(1, ZCVector3(100.0f, 0.0f, 0.0f));
  friendShip->mHealth = 50.0f;
  // Stands for the list that arrives from the host.
  gun->mTargetedEntities.Append(listed);
  TickAt(gun, owner, 100.0f);
  ASSERT_EQ(gun->mTargetedEntities.GetLength(), 1);
  EXPECT_EQ(gun->mTargetedEntities[0], listed);
  owner->mIsShooting = 1;
  TickAt(gun, owner, 100.5f);
  EXPECT_FLOAT_EQ(friendShip->mHealth, 50.0f);
  // The heal link is part of what the host decides, so a client firing at a listed friend doesn't
  // set it.
  EXPECT_EQ(listed->mSupportShipHealingUs, nullptr);
  EXPECT_TRUE(Holds(gun, listed));
}
}  // namespace
