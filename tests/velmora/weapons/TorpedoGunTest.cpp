// The torpedo gun: its own trigger timing, payment without dry fire, spawning on the authority
// only, the explosion point in the owner's frame, and an empty projectile table.
#include <gtest/gtest.h>

#include "engine/net/NetRole.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/weapons/GunWorldFixture.h"

namespace
{
// Runs the torpedo gun in two ways: Use fires at once and shows payment, sound, spawning and the
// explosion point, while TickThreeSeconds lets the gun decide from the held triggers when to fire.
// A gun is built from a torpedo template, given to a ship that has a muzzle, and then judged by
// the projectiles in the world, the ship's energy and its shot count. The engine's net play type
// decides whether a use may spawn anything.
class TorpedoGunTest : public ZTGunWorldTest
{
protected:
  // A null torpedo leaves the projectile table empty, which the empty-table test relies on.
  SkirmishTorpedoGun* MakeTorpedoGun(SkirmishBullet* inTorpedo)
  {
    SkirmishTorpedoGun* gun =
        ZFCreateObjectOfClass<SkirmishTorpedoGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    gun->mTimeBetweenShots = 0.5f;
    gun->mExplodeLocationOffset = ZCVector3(50, 0, 0);
    if (inTorpedo)
      gun->mBullets.Append(inTorpedo);
    return gun;
  }

  SkirmishMissleCommandProjectile* MakeTorpedoTemplate(float inCost = 10.0f)
  {
    SkirmishMissleCommandProjectile* torpedo = MakeBulletTemplate<SkirmishMissleCommandProjectile>();
    torpedo->mEnergyCost = inCost;
    return torpedo;
  }
};

TEST_F(TorpedoGunTest, UseByRoleAndEnergy)
{
  ZTPlayedSounds sounds;
  struct Case
  {
    const char* name;
    int32 role;
    float energy;
    bool expectTorpedo;
    float expectedEnergy;
    bool expectSound;
  };
  // Each torpedo costs 10, so 30 leaves 20. Energy equal to the cost is enough and leaves 0, while
  // 9 is refused and stays untouched.
  const Case cases[] = {
      {"single player", ENPT_SinglePlayer, 30.0f, true, 20.0f, true},
      {"host", ENPT_Host, 30.0f, true, 20.0f, true},
      {"client: pays and sounds, the host spawns", ENPT_Client, 30.0f, false, 20.0f, true},
      {"exactly enough", ENPT_SinglePlayer, 10.0f, true, 0.0f, true},
      {"too little: nothing at all, no dry fire", ENPT_SinglePlayer, 9.0f, false, 9.0f, false},
  };
  for (const Case& c : cases)
  {
    sounds.Clear();
    SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0, 0, 0));
    ship->mAvatar = AddLocalPlayer(0);
    ship->mAvatar->mMainEntity = ship;
    // The ship gets a dry-fire sound so that playing it would show: the refused shot expects no
    // sound at all, and a paid one expects only the torpedo's.
    ship->mDryFireSound = sounds.MakeSound();
    AddMuzzle(ship, ZCVector3(3, 0, 0));
    SkirmishMissleCommandProjectile* torpedo = MakeTorpedoTemplate();
    torpedo->mShootSound = sounds.MakeSound();
    SkirmishTorpedoGun* gun = GiveGun(ship, MakeTorpedoGun(torpedo));
    ship->mEnergy = c.energy;
    // Projectiles from earlier rows may still be in the world, so the check is on the increase,
    // not the total.
    const size_t before = Bullets().size();
    // The role is changed only around Use, so that the next row's setup again runs as single
    // player.
    mEngine->mNetPlayType = c.role;
    gun->Use(ship);
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    EXPECT_EQ(Bullets().size(), before + (c.expectTorpedo ? 1 : 0)) << c.name;
    EXPECT_FLOAT_EQ(ship->mEnergy, c.expectedEnergy) << c.name;
    const std::vector<ZTPlayedSounds::Played> played = sounds.Sounds();
    ASSERT_EQ(played.size(), c.expectSound ? 1u : 0u) << c.name;
    if (c.expectSound)
    {
      EXPECT_EQ(played[0].mSound, torpedo->mShootSound) << c.name;
    }
    mUniverse->mLocalPlayerAvatars[0] = nullptr;
  }
}

TEST_F(TorpedoGunTest, TheTorpedoDiesAtTheOffsetInTheOwnersFrame)
{
  struct Case
  {
    const char* name;
    int32 yaw;
    ZCVector3 expected;
  };
  // The point is the ship's place plus the turned offset, and the muzzle's 3 units play no part:
  // (10, 5) + (50, 0) = (60, 5). A quarter turn makes the offset (0, -50), giving (10, -45).
  const Case cases[] = {
      {"unturned", 0, ZCVector3(60, 5, 0)},
      {"a quarter turn", 16384, ZCVector3(10, -45, 0)},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip(nullptr, ZCVector3(10, 5, 0));
    ship->mRotation = ZCEulerRot(0, c.yaw, 0);
    ship->mDesiredAimRotation = ship->mRotation;
    // Writing mRotation by hand does not refresh the transforms derived from it, so this must run
    // before the gun is used.
    ship->UpdateTransforms();
    AddMuzzle(ship, ZCVector3(3, 0, 0));
    SkirmishTorpedoGun* gun = GiveGun(ship, MakeTorpedoGun(MakeTorpedoTemplate()));
    gun->Use(ship);
    ASSERT_FALSE(Bullets().empty()) << c.name;
    auto* torpedo = static_cast<SkirmishMissleCommandProjectile*>(Bullets().back());
    EXPECT_NEAR(torpedo->mLocationToDie.mX, c.expected.mX, 1e-3f) << c.name;
    EXPECT_NEAR(torpedo->mLocationToDie.mY, c.expected.mY, 1e-3f) << c.name;
    EXPECT_NEAR(torpedo->mLocationToDie.mZ, c.expected.mZ, 1e-3f) << c.name;
    torpedo->Destroy();
  }
}

TEST_F(TorpedoGunTest, TriggerTiming)
{
  struct Case
  {
    const char* name;
    int32 slot;  // active item of the gun
    bool primaryHeld;
    bool secondaryHeld;
    bool dying;
    float slowMo;
    int32 expectedShots;  // over 3 seconds in steps of 0.125 s, time between shots 0.5 s
  };
  // Four shots fit a wait that must be longer than 0.5 s: in steps of 0.125 s they fall at 0.625,
  // 1.25, 1.875 and 2.5, and the next would come at 3.125. If slow motion of 0.5 stretched the
  // wait to 1 s, only two would fit.
  const Case cases[] = {
      {"primary", 0, true, false, false, 1.0f, 4},
      {"primary ignores slow motion", 0, true, false, false, 0.5f, 4},
      {"primary fires in the death sequence", 0, true, false, true, 1.0f, 4},
      {"secondary", 1, false, true, false, 1.0f, 4},
      {"the primary gun ignores the secondary trigger", 0, false, true, false, 1.0f, 0},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    AddMuzzle(ship, ZCVector3(3, 0, 0));
    ship->mEnergy = 1000.0f;
    SkirmishTorpedoGun* gun = GiveGun(ship, MakeTorpedoGun(MakeTorpedoTemplate(0.0f)), c.slot);
    // Counting from now makes the first shot wait its full interval too, instead of firing on the
    // first tick.
    gun->mTimeOfLastShot = gGameTime;
    ship->mIsShooting = c.primaryHeld;
    ship->mIsShootingSecondary = c.secondaryHeld;
    ship->mIsInDeathSequence = c.dying;
    ship->mSlowMoPowerUpMultiplier = c.slowMo;
    TickThreeSeconds(gun, ship);
    EXPECT_EQ(ship->mShotsFired, c.expectedShots) << c.name;
  }
}

TEST_F(TorpedoGunTest, AnEmptyTableFiresNothingAndSaysSoOnce)
{
  ZTestLogCapture log;
  SkirmishShip* ship = MakeShip();
  AddMuzzle(ship, ZCVector3(3, 0, 0));
  SkirmishTorpedoGun* gun = GiveGun(ship, MakeTorpedoGun(nullptr));
  // A distinctive name lets the loop below pick this gun's lines out of the rest of the log.
  gun->mName = u"EmptyTorpedoes";
  gun->Use(ship);
  gun->Use(ship);
  EXPECT_TRUE(Bullets().empty());
  // Unlike a missing template in SpawnBullet, an empty table does not stop the program.
  EXPECT_TRUE(Fatals().empty());
  int32 said = 0;
  for (const std::u16string& line : log.Lines())
    if (line.find(u"EmptyTorpedoes") != std::u16string::npos)
      ++said;
  // Two uses leave one line, so the gun does not repeat its message on the second.
  EXPECT_EQ(said, 1);
}
}  // namespace
