// The flagship's aimed gun: the muzzle nearest the aim point, the missile-command projectile
// sent to it, the shot pointed away from the ship, the gun on the wrong ship, and the aim point
// where the reticle's ray meets the flagship's plane.
#include <gtest/gtest.h>

#include "engine/render/CameraView.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/ships/ShipVariants.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// Fires SkirmishFlagShipGun from a flagship with three muzzles and follows the shot from the
// stored aim point through the choice of muzzle to its final velocity. MakeFlagship builds the
// ship, its aim and its gun, and leaves the gun in mGun, which each further call replaces; a test
// must therefore use mGun with the flagship made last. AimBullet and GetAimPoint are also called
// on their own, the latter against a hand-made camera frustum.
class FlagshipGunTest : public ZTGunWorldTest
{
protected:
  // A flagship of faction 1 at inLocation with muzzles 10 units ahead, behind and to the left,
  // aiming at inAim, and a gun of one template of inClass (speed 100, cost 5).
  SkirmishFlagShip* MakeFlagship(const ZCVector3& inLocation, const ZCVector3& inAim, ZOClass* inClass)
  {
    SkirmishFlagShip* flagship = static_cast<SkirmishFlagShip*>(MakePilotedShip(1, inLocation, SkirmishFlagShip::sClass));
    AddMuzzle(flagship, ZCVector3(10.0f, 0.0f, 0.0f));
    AddMuzzle(flagship, ZCVector3(-10.0f, 0.0f, 0.0f));
    AddMuzzle(flagship, ZCVector3(0.0f, 10.0f, 0.0f));
    flagship->mAimedAtLocation = inAim;
    mGun = ZFCreateObjectOfClass<SkirmishFlagShipGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    // Two kinds of shot are offered: the missile-command projectile for its own class, and a plain
    // bullet for whatever else is passed.
    SkirmishBullet* shot = inClass == SkirmishMissleCommandProjectile::sClass
                               ? MakeBulletTemplate<SkirmishMissleCommandProjectile>()
                               : MakeBulletTemplate();
    shot->mEnergyCost = 5.0f;
    mGun->mBullets.Append(shot);
    GiveGun(flagship, mGun);
    return flagship;
  }

  SkirmishFlagShipGun* mGun = nullptr;
};

TEST_F(FlagshipGunTest, TheShotLeavesTheMuzzleNearestTheAimPoint)
{
  struct Case
  {
    const char* name;
    ZCVector3 aim;
    ZOClass* shotClass;
    ZCVector3 expectedStart;  // relative to the flagship at (50, 50, 0)
    ZCVector3 expectedDirection;
  };
  // With the aim at (100, 0, 0), the offset (10, 0, 0) is 90 away, (-10, 0, 0) is 110 and (0, 10,
  // 0) about 100.5, so the front muzzle wins. The other rows work the same way, with 90 for the
  // expected muzzle.
  const Case cases[] = {
      // Muzzle offsets are compared with the aim point as stored.
      {"ahead", ZCVector3(100.0f, 0.0f, 0.0f), SkirmishMissleCommandProjectile::sClass, ZCVector3(10, 0, 0),
       ZCVector3(1, 0, 0)},
      {"behind", ZCVector3(-100.0f, 0.0f, 0.0f), SkirmishMissleCommandProjectile::sClass, ZCVector3(-10, 0, 0),
       ZCVector3(-1, 0, 0)},
      {"left", ZCVector3(0.0f, 100.0f, 0.0f), SkirmishMissleCommandProjectile::sClass, ZCVector3(0, 10, 0),
       ZCVector3(0, 1, 0)},
      {"a plain projectile", ZCVector3(0.0f, 100.0f, 0.0f), SkirmishBullet::sClass, ZCVector3(0, 10, 0),
       ZCVector3(0, 1, 0)},
  };
  for (const Case& c : cases)
  {
    const ZCVector3 at(50.0f, 50.0f, 0.0f);
    SkirmishFlagShip* flagship = MakeFlagship(at, c.aim, c.shotClass);
    flagship->mEnergy = 20.0f;
    mGun->Use(flagship);
    const std::vector<SkirmishBullet*> bullets = Bullets();
    ASSERT_FALSE(bullets.empty()) << c.name;
    SkirmishBullet* bullet = bullets.back();
    EXPECT_EQ(bullet->mClass, c.shotClass) << c.name;
    // Takes the ship's position off again, since the table gives muzzles relative to it.
    const ZCVector3 start = bullet->mLocation - at;
    EXPECT_NEAR(start.mX, c.expectedStart.mX, 1e-3f) << c.name;
    EXPECT_NEAR(start.mY, c.expectedStart.mY, 1e-3f) << c.name;
    // The speed is kept, pointed straight away from the flagship's centre.
    EXPECT_NEAR(bullet->mVelocity.mX, c.expectedDirection.mX * 100.0f, 1e-2f) << c.name;
    EXPECT_NEAR(bullet->mVelocity.mY, c.expectedDirection.mY * 100.0f, 1e-2f) << c.name;
    // A plain bullet has no mLocationToDie, so the cast is valid for this class alone.
    if (c.shotClass == SkirmishMissleCommandProjectile::sClass)
    {
      const ZCVector3 target = static_cast<SkirmishMissleCommandProjectile*>(bullet)->mLocationToDie;
      EXPECT_FLOAT_EQ(target.mX, c.aim.mX) << c.name;
      EXPECT_FLOAT_EQ(target.mY, c.aim.mY) << c.name;
    }
    // 20 less the cost of 5.
    EXPECT_FLOAT_EQ(flagship->mEnergy, 15.0f) << c.name;
    bullet->Destroy();
  }
}

TEST_F(FlagshipGunTest, EnergyAndForcedShots)
{
  struct Case
  {
    const char* name;
    float energy;
    bool forced;
    int32 expectedShots;
    float expectedEnergy;
  };
  // Energy equal to the cost is enough, and a refused shot costs nothing. FireForced skips the
  // payment, so it works at 0.
  const Case cases[] = {
      {"enough", 5.0f, false, 1, 0.0f},
      {"too little", 4.0f, false, 0, 4.0f},
      {"forced: free", 0.0f, true, 1, 0.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishFlagShip* flagship =
        MakeFlagship(ZCVector3(0, 0, 0), ZCVector3(100, 0, 0), SkirmishMissleCommandProjectile::sClass);
    flagship->mEnergy = c.energy;
    if (c.forced)
      mGun->FireForced(flagship);
    else
      mGun->Use(flagship);
    EXPECT_EQ(flagship->mShotsFired, c.expectedShots) << c.name;
    EXPECT_FLOAT_EQ(flagship->mEnergy, c.expectedEnergy) << c.name;
  }
}

TEST_F(FlagshipGunTest, OnAnyOtherShipItOnlyTellsTheDesignersEachTime)
{
  SkirmishShip* fighter = MakePilotedShip(1, ZCVector3(0, 0, 0));
  // With a muzzle and a bullet in place, the type of ship is what remains to stop the shot.
  AddMuzzle(fighter, ZCVector3(1.0f, 0.0f, 0.0f));
  SkirmishFlagShipGun* gun = ZFCreateObjectOfClass<SkirmishFlagShipGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  gun->mBullets.Append(MakeBulletTemplate<SkirmishMissleCommandProjectile>());
  GiveGun(fighter, gun);
  gun->Use(fighter);
  gun->Use(fighter);
  EXPECT_EQ(fighter->mShotsFired, 0);
  EXPECT_TRUE(Bullets().empty());
  // Two calls, two boxes: the message is repeated and not held back after the first time.
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0], u"FlagShipGun being used by a non-flagship, this won't work, at all");
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(FlagshipGunTest, AShotFromTheCentreKeepsItsOwnDirection)
{
  SkirmishFlagShip* flagship =
      MakeFlagship(ZCVector3(0, 0, 0), ZCVector3(100, 0, 0), SkirmishMissleCommandProjectile::sClass);
  // Building the flagship must not fire anything by itself.
  SkirmishBullet* bullet = Bullets().empty() ? nullptr : Bullets().back();
  EXPECT_EQ(bullet, nullptr);
  bullet = MakeBulletTemplate();
  // At the centre, the line from ship to bullet has no length and so gives no direction; AimBullet
  // must then leave the velocity alone.
  bullet->mLocation = flagship->mLocation;
  bullet->mVelocity = ZCVector3(0.0f, 30.0f, 0.0f);
  mGun->AimBullet(bullet, flagship);
  EXPECT_FLOAT_EQ(bullet->mVelocity.mX, 0.0f);
  EXPECT_FLOAT_EQ(bullet->mVelocity.mY, 30.0f);
  // The offset (3, 4) has length 5 and direction (0.6, 0.8). The speed of 30 carried over from the
  // previous step turns into (18, 24).
  bullet->mLocation = ZCVector3(3.0f, 4.0f, 0.0f);
  mGun->AimBullet(bullet, flagship);
  EXPECT_NEAR(bullet->mVelocity.mX, 18.0f, 1e-4f);
  EXPECT_NEAR(bullet->mVelocity.mY, 24.0f, 1e-4f);
}

TEST_F(FlagshipGunTest, TheAimPointIsWhereTheReticleRayMeetsTheShipsPlane)
{
  ASSERT_EQ(gWindowManager, nullptr);
  // The result is not kept because the constructor registers the object as gWindowManager, which
  // the next line reads. ZFDeleteWindowManager removes it at the end.
  new ZUHeadlessWindowManager;
  ZURenderView* window = gWindowManager->mMainWindow;
  ASSERT_FALSE(window->mCameraViews.IsEmpty());
  struct Case
  {
    const char* name;
    ZCVector3 direction;
    float shipHeight;
    ZCVector3 expected;
  };
  const ZCVector3 last(7.0f, 8.0f, 9.0f);
  // The ray starts at height 100. In the second row it drops 100 per full direction and has to
  // reach 20, so it is cut at 0.8 of the way: 0.8 * 50 = 40 along X.
  const Case cases[] = {
      {"down and ahead", ZCVector3(0.0f, 100.0f, -100.0f), 0.0f, ZCVector3(0.0f, 100.0f, 0.0f)},
      {"a ship above the plane", ZCVector3(50.0f, 0.0f, -100.0f), 20.0f, ZCVector3(40.0f, 0.0f, 20.0f)},
      // A horizontal ray never meets the plane: the last aim point stays.
      {"horizontal", ZCVector3(100.0f, 0.0f, 0.0f), 0.0f, last},
  };
  for (const Case& c : cases)
  {
    // Every corner of the near face at (0, 0, 100), of the far face one direction further.
    ZUCameraView& view = window->mCameraViews[0];
    // Old corners must go first, or the new ones would land behind them at index 8 and up.
    view.mFrustumCorners.Clear();
    // Corners 0 to 3 form the near face and 4 to 7 the far one. With each face shrunk to a point,
    // every place on the screen gives the same ray, so the reticle position chosen below does not
    // affect the result.
    for (int32 i = 0; i < 8; ++i)
      view.mFrustumCorners.Append(ZCVector3(0.0f, 0.0f, 100.0f) + (i < 4 ? ZCVector3(0, 0, 0) : c.direction));
    // Starts with the aim at last, so the first two rows show a freshly computed point and the
    // horizontal one shows the stored point coming back.
    SkirmishFlagShip* flagship =
        MakeFlagship(ZCVector3(0.0f, 0.0f, c.shipHeight), last, SkirmishMissleCommandProjectile::sClass);
    flagship->mReticleLocation = ZCVector2(10.0f, 10.0f);
    const ZCVector3 aim = SkirmishFlagShipGun::GetAimPoint(flagship);
    EXPECT_NEAR(aim.mX, c.expected.mX, 1e-3f) << c.name;
    EXPECT_NEAR(aim.mY, c.expected.mY, 1e-3f) << c.name;
    EXPECT_NEAR(aim.mZ, c.expected.mZ, 1e-3f) << c.name;
  }
  ZFDeleteWindowManager();
}
}  // namespace
