// The rammer: which ships a ram counts for and damages, and the explosion's splash: who is
// spared, who is credited, and the rammed ship's single hit effect.
#include <gtest/gtest.h>

#include "engine/world/LocalBrain.h"
#include "tests/velmora/weapons/MineWorldFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
// The tests build a rammer and a target nearby, then either report an impact or let the rammer
// explode. The impact deals the collision damage and records the rammed ship; the explosion deals
// the splash. With distinct amounts of 25 and 40, the target's remaining health tells which of the
// two reached it.
class RammerTest : public ZTMineWorldTest
{
protected:
  // A rammer of faction 1 at the origin: ram damage 25, splash 40 in a radius of 10.
  SkirmishRammer* MakeRammer(bool inExplodeOnOwn = false, bool inDamageOwn = false)
  {
    SkirmishRammer* rammer = static_cast<SkirmishRammer*>(MakePilotedShip(1, ZCVector3(0, 0, 0), SkirmishRammer::sClass));
    rammer->mAvatar->mIsHumanControlled = 0;
    // Keeps the damage numbers unscaled, so 100 health ends at 75 after a ram and at 60 after a
    // splash.
    rammer->mDamageModifier = 1.0f;
    GiveBody(rammer);
    rammer->mCollisionDamage = 25.0f;
    rammer->mSplashDamage = 40.0f;
    rammer->mSplashDamageRadius = 10.0f;
    rammer->mShouldExplodeWhenCollidingWithOwnFaction = inExplodeOnOwn;
    rammer->mShouldDamageOwnFaction = inDamageOwn;
    // Starting from 0 makes the short time that a counted ram sets visible.
    rammer->mTimeToLive = 0.0f;
    return rammer;
  }
};

TEST_F(RammerTest, WhatARamCountsForAndDamages)
{
  struct Case
  {
    const char* name;
    int32 otherFaction;
    bool explodeOnOwn;
    bool damageOwn;
    bool expectedRam;
    float expectedHealth;
  };
  // Two flags act in turn for the own faction: the first decides whether the ram counts at all,
  // the second whether it also hurts. An enemy needs neither.
  const Case cases[] = {
      {"an enemy ship", 2, false, false, true, 75.0f},
      {"own faction bounces off", 1, false, false, false, 100.0f},
      {"own faction counts, unhurt", 1, true, false, true, 100.0f},
      {"own faction counts and is hurt", 1, true, true, true, 75.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishRammer* rammer = MakeRammer(c.explodeOnOwn, c.damageOwn);
    SkirmishShip* other = MakeTargetShip(c.otherFaction, ZCVector3(3.0f, 0.0f, 0.0f));
    // The target itself allows friendly damage, so an own ship left at 100 was spared by the
    // rammer's flag and not by its own.
    other->mCanBeDamagedByFriendlies = 1;
    ZCHitRecord hit = {};
    hit.mHitDonk = other->mMainDonk;
    hit.mLocation = ZCVector3(2.0f, 0.0f, 0.0f);
    rammer->HandleImpact(other, &hit);
    EXPECT_EQ(rammer->mDidWeCollideWithAShip != 0, c.expectedRam) << c.name;
    EXPECT_EQ(rammer->mShipWeRammedInto, c.expectedRam ? other : nullptr) << c.name;
    // A counted ram does not explode within the impact but leaves a very short time to live. That
    // is why the health below shows the 25 of the collision without the 40 of the splash.
    EXPECT_FLOAT_EQ(rammer->mTimeToLive, c.expectedRam ? 0.001f : 0.0f) << c.name;
    EXPECT_FLOAT_EQ(other->mHealth, c.expectedHealth) << c.name;
  }

  // Only ships are rammed.
  SkirmishRammer* rammer = MakeRammer();
  ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(3.0f, 0.0f, 0.0f));
  ZCHitRecord hit = {};
  hit.mHitDonk = rock->mMainDonk;
  rammer->HandleImpact(rock, &hit);
  // The rock belongs to faction 2 like the enemy ship above, so it is the class that rules it out
  // and not the faction.
  EXPECT_EQ(rammer->mDidWeCollideWithAShip, 0);
  EXPECT_FLOAT_EQ(rock->mHealth, 100.0f);
}

TEST_F(RammerTest, TheSplashSparesItsOwnAndCreditsWhoShotItDown)
{
  struct Case
  {
    const char* name;
    int32 role;
    bool ownShip;
    bool damageOwn;
    bool shotDown;
    bool localPilot;  // the target is flown by a human at this machine (the host's own pilot)
    bool splashThePlayer;
    float expectedHealth;
    bool expectedHitShown;
  };
  // The target is 4 away in a radius of 10 and takes the full 40, so 100 becomes 60. Damage and
  // the shown hit are separate: a client shows the hit without dealing damage, and an own ship
  // that may be hurt takes damage without showing it.
  const Case cases[] = {
      {"an enemy ship", ENPT_SinglePlayer, false, false, false, false, false, 60.0f, true},
      {"an enemy ship, the rammer shot down", ENPT_Host, false, false, true, false, false, 60.0f, true},
      {"own ship spared", ENPT_SinglePlayer, true, false, false, false, false, 100.0f, false},
      {"own ship hurt when allowed", ENPT_SinglePlayer, true, true, false, false, false, 60.0f, false},
      {"a client shows the hit, no damage", ENPT_Client, false, false, false, false, false, 100.0f, true},
      {"the host's own pilot spared", ENPT_Host, false, false, false, true, false, 100.0f, false},
      {"the host's own pilot splashed when allowed", ENPT_Host, false, false, false, true, true, 60.0f, true},
  };
  for (const Case& c : cases)
  {
    SkirmishRammer* rammer = MakeRammer(false, c.damageOwn);
    SkirmishShip* other = MakeTargetShip(c.ownShip ? 1 : 2, ZCVector3(4.0f, 0.0f, 0.0f));
    other->mCanBeDamagedByFriendlies = 1;
    ZOAvatar* shooter = MakeAvatar(true);
    rammer->mShouldSplashDamageThePlayer = c.splashThePlayer;
    if (c.localPilot)
    {
      // A local brain on the target's avatar is what makes it the host's own pilot; the other rows
      // leave the avatar as it was built.
      ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), mSpawnSector->GetAbsoluteContainer());
      brain->mAvatar = other->mAvatar;
      other->mAvatar->mBrain = brain;
    }
    if (c.shotDown)
      rammer->mLastAttacker = shooter;
    // A ship's hull plays no substance effect here.
    ExpectBlastOutcome(rammer, c.role, other, c.expectedHealth, c.expectedHitShown, false, c.name);
    if (c.expectedHealth < 100.0f)
    {
      // The credit goes to whoever shot the rammer down, or to the rammer's own avatar if nobody
      // did. It is checked only where damage was dealt, since a spared ship has no attacker to
      // record.
      EXPECT_EQ(other->mLastAttacker, c.shotDown ? shooter : rammer->mAvatar) << c.name;
    }
    other->mAvatar->mBrain = nullptr;
  }
}

TEST_F(RammerTest, OwnSceneryIsSparedAndTheRammedShipShowsOneHit)
{
  SkirmishRammer* rammer = MakeRammer();
  ZEEntity* ownRock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 1, ZCVector3(0.0f, 4.0f, 0.0f));
  ZEEntity* enemyRock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(0.0f, -4.0f, 0.0f));
  SkirmishShip* rammed = MakeTargetShip(2, ZCVector3(4.0f, 0.0f, 0.0f));
  // The ram is recorded by hand instead of through HandleImpact, so no collision damage mixes in
  // and the 60 health below is the splash alone.
  rammer->mDidWeCollideWithAShip = 1;
  rammer->mShipWeRammedInto = rammed;
  rammer->Destroy();
  EXPECT_FLOAT_EQ(ownRock->mHealth, 100.0f);
  EXPECT_FLOAT_EQ(enemyRock->mHealth, 60.0f);
  // The rammed ship takes the splash but no second hit effect.
  EXPECT_FLOAT_EQ(rammed->mHealth, 60.0f);
  // An enemy ship that was not rammed does show the hit in the previous test, so it is the
  // recorded ram that holds it back here.
  EXPECT_FALSE(WasShownHit(rammed));
}
}  // namespace
