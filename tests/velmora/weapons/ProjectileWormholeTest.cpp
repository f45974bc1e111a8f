// Projectiles in wormholes: a shot fired inside a tube joins it beside its ship, rides the tube
// wall forward and ends at the tube's end; a client's copy joins its ship's tube on arrival.
#include <cmath>

#include "engine/core/Zarnith.h"
#include "foundation/core/FrameClock.h"
#include "gtest/gtest.h"
#include "tests/velmora/ships/WormholeTravelFixture.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

namespace
{
class ProjectileWormholeTest : public ZTWormholeTravelTest
{
protected:
  void SetUp() override
  {
    ZTWormholeTravelTest::SetUp();
    if (HasFatalFailure())
      return;
    mWormhole->mBulletLifeModifier = 0.5f;
    mGun = ZFCreateObjectOfClass<SkirmishGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  }

  // The pilot's ship travelling mWormhole 30 units in at inRoll, at speed 20.
  void TravelAt(float inRoll)
  {
    Enter(20.0f);
    mShip->mSkirmholeTraversalDistance = 30.0f;
    mShip->mWormholeRoll = inRoll;
    ZCVector3 centre;
    ZCVector3 place;
    const ZCMatrix frame = SkirmishShip::GetWormholeWallPlace(mWormhole, 30.0f, inRoll, centre, place);
    mShip->SetLocationAndRotation(place, frame.GetEulerRot(), 0);
  }

  // A moving shot of speed 100 and life 2 at inLocation.
  SkirmishBullet* MakeBullet(const ZCVector3& inLocation)
  {
    SkirmishBullet* bullet = static_cast<SkirmishBullet*>(
        mUniverse->SpawnEntity(SkirmishBullet::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    bullet->mEverMoves = 1;
    bullet->mSpeed = 100.0f;
    bullet->mTimeToLive = 2.0f;
    bullet->mVelocity = ZCVector3(100.0f, 0.0f, 0.0f);
    return bullet;
  }

  static float DistanceFromAxis(const ZCVector3& inPoint)
  {
    return std::sqrt(inPoint.mY * inPoint.mY + inPoint.mZ * inPoint.mZ);
  }

  SkirmishGun* mGun = nullptr;
};
}  // namespace

TEST_F(ProjectileWormholeTest, AShotFiredInsideJoinsTheTubeBesideItsShip)
{
  // The shot's place to the ship's left, as an arc on the wall, adds to the ship's roll.
  const float wall = kTubeRadius * 0.9f;
  struct Case
  {
    float mShipRoll;
    float mLeft;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{1000.0f, 3.0f}, Case{20000.0f, -4.5f}})
  {
    SCOPED_TRACE(c.mLeft);
    TravelAt(c.mShipRoll);
    const ZCVector3 left = mShip->mObjectToWorld.TransformDirection(ZCVector3(0.0f, 1.0f, 0.0f));
    SkirmishBullet* bullet = MakeBullet(mShip->mLocation + left * c.mLeft);
    const ZCVector3 before = bullet->mLocation;

    mGun->AimBullet(bullet, mShip);

    EXPECT_EQ(bullet->mSkirmhole, mWormhole);
    EXPECT_EQ(bullet->mMovementType, 4);
    EXPECT_FLOAT_EQ(bullet->mSkirmholeTraversalDistance, 30.0f);
    const double expected = double(c.mLeft) * 10429.357 / (double(kTubeRadius) * double(0.9f)) + c.mShipRoll;
    EXPECT_NEAR(bullet->mWormholeRoll, expected, 0.5);
    EXPECT_FLOAT_EQ(bullet->mSpeed, 120.0f);
    EXPECT_FLOAT_EQ(bullet->mTimeToLive, 1.0f);
    // No lag step and no ship velocity: the tube carries the shot from here.
    EXPECT_LT((bullet->mLocation - before).GetLength(), 1e-4f);
    EXPECT_NEAR(DistanceFromAxis(bullet->mLocation), std::sqrt(wall * wall + c.mLeft * c.mLeft), 0.05f);
    mShip->SetSkirmhole(nullptr);
  }
}

TEST_F(ProjectileWormholeTest, AShotRidesTheWallForwardAndEndsAtTheTubesEnd)
{
  TravelAt(16384.0f);
  SkirmishBullet* bullet = MakeBullet(mShip->mLocation);
  mGun->AimBullet(bullet, mShip);
  bullet->mSpeed = 80.0f;
  bullet->mWormholeRollSpeed = 1000.0f;
  bullet->mTimeToLive = 10.0f;

  bullet->Tick();
  EXPECT_FLOAT_EQ(bullet->mSkirmholeTraversalDistance, 70.0f);
  EXPECT_NEAR(bullet->mLocation.mX, 70.0f, 0.01f);
  EXPECT_NEAR(DistanceFromAxis(bullet->mLocation), kTubeRadius * 0.9f, 0.01f);
  EXPECT_FLOAT_EQ(bullet->mWormholeRoll, 16884.0f);
  EXPECT_NEAR(bullet->mVelocity.mX, 80.0f, 0.05f);

  // Past the end the shot stops at the end and ends at the next frame.
  bullet->Tick();
  EXPECT_FLOAT_EQ(bullet->mSkirmholeTraversalDistance, kTubeLength);
  EXPECT_NEAR(bullet->mLocation.mX, kTubeLength, 0.01f);
  EXPECT_FALSE(bullet->IsAnyFlags(EOF_IsDestroyed));
  bullet->Tick();
  EXPECT_TRUE(bullet->IsAnyFlags(EOF_IsDestroyed));
}

TEST_F(ProjectileWormholeTest, AShotWhoseWormholeWentEndsWhereItIs)
{
  TravelAt(0.0f);
  SkirmishBullet* bullet = MakeBullet(mShip->mLocation);
  mGun->AimBullet(bullet, mShip);
  const ZCVector3 place = bullet->mLocation;
  mShip->SetSkirmhole(nullptr);
  mWormhole->Destroy();

  bullet->Tick();
  EXPECT_EQ(bullet->mSkirmhole, nullptr);
  EXPECT_LT((bullet->mLocation - place).GetLength(), 1e-4f);
  bullet->Tick();
  EXPECT_TRUE(bullet->IsAnyFlags(EOF_IsDestroyed));
}

TEST_F(ProjectileWormholeTest, AClientsCopyJoinsItsShipsTubeWhereTheShipIs)
{
  TravelAt(0.0f);
  SkirmishBullet* bullet = MakeBullet(mShip->mLocation);
  bullet->mAvatar = mAvatar;
  const int32 shots = mShip->mShotsFired;

  bullet->HandleClientReceivedReplication();

  EXPECT_EQ(bullet->mSkirmhole, mWormhole);
  EXPECT_EQ(bullet->mMovementType, 4);
  EXPECT_FLOAT_EQ(bullet->mSkirmholeTraversalDistance, 30.0f);
  EXPECT_FLOAT_EQ(bullet->mSpeed, 120.0f);
  EXPECT_EQ(mShip->mShotsFired, shots + 1);
}
