// The missile-command projectile: its straight flight to its point, the warning marker, its
// inner and outer blasts, what it may touch and which players are sent it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/net/NetRole.h"
#include "tests/velmora/weapons/MineWorldFixture.h"

namespace
{
// Flies a projectile to a fixed point and checks how it ends, what its two blasts do and who may
// see or touch it. The fixture sets the end point on the spawned instance, and tests that need a
// warning marker assign it themselves before ticking. Tick moves the projectile and keeps the
// marker up to date, and reaching the point destroys both. The blasts run from Destroy, so the
// blast tests call it directly with the projectile already at its point.
class MissileCommandTest : public ZTMineWorldTest
{
protected:
  // Flying at 100 from inAt to inTarget; inner blast 20 within 5, outer 10 within 15.
  SkirmishMissleCommandProjectile* MakeProjectile(const ZCVector3& inAt, const ZCVector3& inTarget,
                                                  ZOAvatar* inAvatar = nullptr)
  {
    // The mine template also brings a damage of 30 and a radius of 12. The expected healths below
    // are made of the 20 and 10 alone.
    SkirmishMissleCommandProjectile* projectileTemplate = MakeMineTemplate<SkirmishMissleCommandProjectile>();
    projectileTemplate->mSpeed = 100.0f;
    projectileTemplate->mSmallerExplosionRadius = 5.0f;
    projectileTemplate->mBiggerExplosionRadius = 15.0f;
    projectileTemplate->mSmallerExplosionDamage = 20.0f;
    projectileTemplate->mBiggerExplosionDamage = 10.0f;
    SkirmishMissleCommandProjectile* projectile = SpawnFrom(projectileTemplate, inAt, inAvatar);
    projectile->mLocationToDie = inTarget;
    // A fixed faction that is independent of the shooter's player. Several tests use the
    // difference to show which of the two counts.
    projectile->mFaction = 2;
    return projectile;
  }

  ZEEntity* MakeWarning(const ZCVector3& inAt)
  {
    return mUniverse->SpawnEntity(SkirmishMissleCommandWarning::sClass, inAt, ZCEulerRot(0, 0, 0), nullptr,
                                  nullptr);
  }
};

TEST_F(MissileCommandTest, FlightToItsPoint)
{
  struct Case
  {
    const char* name;
    float distance;  // to the point, along +Y
    float dt;
    float slowMo;
    bool expectExploded;
  };
  // The step is 100 x dt x slow motion against a distance of 10: 5 flies on, 11 and 2 x 6 = 12
  // explode, and exactly 10 does not yet. Starting on the point is the exception that needs no
  // step at all.
  const Case cases[] = {
      {"a step short of the point flies on", 10.0f, 0.05f, 1.0f, false},
      {"a step past the point explodes this frame", 10.0f, 0.11f, 1.0f, true},
      {"slow motion doubles the step", 10.0f, 0.06f, 2.0f, true},
      {"a step exactly to the point flies on", 10.0f, 0.1f, 1.0f, false},
      {"at its point without frame time it explodes", 0.0f, 0.0f, 1.0f, true},
      {"without frame time short of its point it waits", 10.0f, 0.0f, 1.0f, false},
  };
  for (const Case& c : cases)
  {
    SkirmishMissleCommandProjectile* projectile =
        MakeProjectile(ZCVector3(0, 0, 0), ZCVector3(0, c.distance, 0));
    projectile->mSlowMoMultiplier = c.slowMo;
    ZEEntity* warning = MakeWarning(ZCVector3(0, c.distance, 0));
    projectile->mWarning = warning;
    gFrameDeltaTime = c.dt;
    projectile->Tick();
    EXPECT_EQ(projectile->IsAnyFlags(EOF_IsDestroyed) != 0, c.expectExploded) << c.name;
    // The marker has to go in the same frame as the projectile, and stay as long as it flies.
    EXPECT_EQ(warning->IsAnyFlags(EOF_IsDestroyed) != 0, c.expectExploded) << c.name;
    // With no distance left there is no direction to normalize, so a careless division would show
    // up here as NaN.
    EXPECT_TRUE(std::isfinite(projectile->mVelocity.mX) && std::isfinite(projectile->mVelocity.mY)) << c.name;
    if (!c.expectExploded)
    {
      EXPECT_NEAR(projectile->mVelocity.mY, 100.0f * c.slowMo, 1e-3f) << c.name;
      EXPECT_NEAR(projectile->mVelocity.mX, 0.0f, 1e-3f) << c.name;
      // +X turned onto +Y.
      EXPECT_NEAR(projectile->mRotation.mYaw & 0xFFFF, 49152, 2) << c.name;
    }
  }
}

TEST_F(MissileCommandTest, TheWarningIsHiddenFromTheShootersSideOnly)
{
  struct Case
  {
    const char* name;
    int32 shooterFaction;  // 0: no player
    bool expectHidden;
  };
  const Case cases[] = {
      {"the shooter's side", 1, true},
      {"the other side", 2, false},
      {"a projectile without player", 0, false},
  };
  ZOAvatar* local = AddLocalPlayer(0);
  // The viewer is on side 1. The projectile's own faction is 2 in each row, so the marker hidden
  // in the first row shows that the shooter's player is compared.
  local->mFaction = 1;
  for (const Case& c : cases)
  {
    ZOAvatar* shooter = nullptr;
    if (c.shooterFaction)
      shooter = MakePilotedShip(c.shooterFaction, ZCVector3(0, -500, 0))->mAvatar;
    SkirmishMissleCommandProjectile* projectile =
        MakeProjectile(ZCVector3(0, 0, 0), ZCVector3(0, 100, 0), shooter);
    ZEEntity* warning = MakeWarning(ZCVector3(0, 100, 0));
    projectile->mWarning = warning;
    // A step of 1 out of 100 keeps the projectile in flight, so the marker still exists when it is
    // read.
    gFrameDeltaTime = 0.01f;
    projectile->Tick();
    EXPECT_EQ(warning->mInvisible != 0, c.expectHidden) << c.name;
  }
}

TEST_F(MissileCommandTest, BlastsTable)
{
  struct Case
  {
    const char* name;
    float distance;  // of the target's centre along +X; its body reaches 2 nearer (a padded box)
    int32 targetFaction;
    float innerRadius;
    float outerRadius;
    int32 role;
    float expectedHealth;
    bool expectHitShown;
    bool expectSubstance;
  };
  // Distances count to the near side of the body: at 4 it is 2 away and takes 20 + 10, at 10 it is
  // 8 away and takes the outer 10. Swapping the radii leaves the inner 20 alone and no effects, so
  // hit effects and substance belong to the outer blast.
  const Case cases[] = {
      {"inside both: inner and outer damage", 4.0f, 1, 5.0f, 15.0f, ENPT_SinglePlayer, 70.0f, true, true},
      {"outer only", 10.0f, 1, 5.0f, 15.0f, ENPT_SinglePlayer, 90.0f, true, true},
      {"outside both", 20.0f, 1, 5.0f, 15.0f, ENPT_SinglePlayer, 100.0f, false, false},
      {"inner only (odd data): damage without hit effects", 10.0f, 1, 15.0f, 5.0f, ENPT_SinglePlayer, 80.0f,
       false, false},
      {"own scenery: spared, but the outer blast's substance plays", 4.0f, 2, 5.0f, 15.0f, ENPT_SinglePlayer,
       100.0f, false, true},
      {"on a client: effects without damage", 4.0f, 1, 5.0f, 15.0f, ENPT_Client, 100.0f, true, true},
  };
  for (const Case& c : cases)
  {
    ZEEntity* target =
        MakeTarget(ZEDestructibleRigidMeshEntity::sClass, c.targetFaction, ZCVector3(c.distance, 0, 0));
    target->mShouldPlaySubstanceImpactEffects = 1;
    // Start and end coincide and no Tick is run; ExpectBlastOutcome sets off the blasts by
    // destroying the projectile.
    SkirmishMissleCommandProjectile* projectile = MakeProjectile(ZCVector3(0, 0, 0), ZCVector3(0, 0, 0));
    projectile->mSmallerExplosionRadius = c.innerRadius;
    projectile->mBiggerExplosionRadius = c.outerRadius;
    ExpectBlastOutcome(projectile, c.role, target, c.expectedHealth, c.expectHitShown, c.expectSubstance,
                       c.name);
    // Left standing, the target would play its substance again in the next row's blast and spoil
    // the count.
    target->Destroy();
  }
}

TEST_F(MissileCommandTest, DestroyStageFourSkipsTheBlasts)
{
  // At this distance both blasts would reach the target and leave 70, so 100 shows that neither
  // ran.
  ZEEntity* target = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 1, ZCVector3(4, 0, 0));
  SkirmishMissleCommandProjectile* projectile = MakeProjectile(ZCVector3(0, 0, 0), ZCVector3(0, 0, 0));
  projectile->mReplicationDestroyStage = 4;
  projectile->Destroy();
  EXPECT_FLOAT_EQ(target->mHealth, 100.0f);
}

TEST_F(MissileCommandTest, ABlockingContactEndsTheFlight)
{
  for (bool blocks : {true, false})
  {
    SkirmishMissleCommandProjectile* projectile = MakeProjectile(ZCVector3(0, 0, 0), ZCVector3(0, 100, 0));
    ZEEntity* other = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 1, ZCVector3(0, 30, 0));
    // The entity's own blocking flag is the whole difference between the two passes.
    other->mCanBlock = blocks;
    projectile->HandleImpact(other, nullptr);
    EXPECT_EQ(projectile->IsAnyFlags(EOF_IsDestroyed) != 0, blocks) << blocks;
  }
}

TEST_F(MissileCommandTest, NeverTouchesItsShootersFriends)
{
  SkirmishShip* shooter = MakeTargetShip(1, ZCVector3(0, -50, 0));
  SkirmishMissleCommandProjectile* projectile =
      MakeProjectile(ZCVector3(0, 0, 0), ZCVector3(0, 100, 0), shooter->mAvatar);
  EXPECT_FALSE(projectile->CanCollideWith(shooter->mMainDonk));
  EXPECT_FALSE(projectile->CanCollideWith(MakeTargetShip(1, ZCVector3(50, 0, 0))->mMainDonk));
  // This pilot's faction equals the projectile's mFaction of 2, yet the contact counts, because
  // friends are judged by the shooter's player.
  EXPECT_TRUE(projectile->CanCollideWith(MakeTargetShip(2, ZCVector3(-50, 0, 0))->mMainDonk));
  // The rock has the shooter's faction but no player, so it is not treated as a friend.
  EXPECT_TRUE(projectile->CanCollideWith(
      MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 1, ZCVector3(0, 50, 0))->mMainDonk));
  // Without a shooter there are no friends left to spare, and even the ship that was refused above
  // can be touched.
  projectile->mAvatar = nullptr;
  EXPECT_TRUE(projectile->CanCollideWith(shooter->mMainDonk));
}

TEST_F(MissileCommandTest, ReplicationReachesPlayersWhoCanReachItsPath)
{
  struct Case
  {
    const char* name;
    ZCVector3 velocity;
    ZCVector3 playerAt;
    bool expected;
  };
  // From the origin to (100, 0, 0); awareness radius 50, the ship flies 10 x 2 x the flight time.
  const Case cases[] = {
      {"near the start", ZCVector3(100, 0, 0), ZCVector3(0, 40, 0), true},
      {"near the end point", ZCVector3(100, 0, 0), ZCVector3(100, 60, 0), true},
      {"far from both", ZCVector3(100, 0, 0), ZCVector3(50, 200, 0), false},
      {"a slow one gives the ship time to come", ZCVector3(10, 0, 0), ZCVector3(50, 200, 0), true},
      {"without speed it counts as relevant", ZCVector3(0, 0, 0), ZCVector3(50, 2000, 0), true},
  };
  // At speed 100 the flight takes 1 s and the reach is 50 + 20 = 70, which covers 60 from the end
  // but not the 206 to (50, 200). At speed 10 it takes 10 s, so the reach grows to 250 and covers
  // it.
  for (const Case& c : cases)
  {
    SkirmishMissleCommandProjectile* projectile = MakeProjectile(ZCVector3(0, 0, 0), ZCVector3(100, 0, 0));
    projectile->mVelocity = c.velocity;
    // With no lifetime to go by, the flight time has to come from the distance and the speed.
    projectile->mOriginalTimeToLive = 0.0f;
    ZOAvatar* avatar = MakeAvatar(true);
    avatar->mReplicationAwarenessRadius = 50.0f;
    SkirmishShip* ship = MakeShip(nullptr, c.playerAt);
    ship->mAirSpeed = 10.0f;
    ship->mBoostAmount = 2.0f;
    avatar->mMainEntity = ship;
    EXPECT_EQ(projectile->ShouldReplicateToAvatar(avatar), c.expected) << c.name;
  }
}
}  // namespace
