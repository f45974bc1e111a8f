// The bomber's mine layer: where a mine lies and how, what it costs, what it sounds like, and
// an empty mine table.
#include <gtest/gtest.h>

#include "engine/net/NetRole.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/weapons/GunWorldFixture.h"

namespace
{
// Fires a mine gun through Use() and FireForced() and checks the mine, the energy, the sound and
// the log that result. MakeMineGun() builds the gun and GiveGun() places it as the ship's primary
// weapon. Mines are found through the fixture's Bullets(), which leaves out templates but lists
// the whole sector, so tests that loop compare with a count taken before the shot.
class MineGunTest : public ZTGunWorldTest
{
protected:
  // Passing null leaves mMines empty, for the empty table test. The gun has no owner until the
  // caller hands it to GiveGun().
  SkirmishMineGun* MakeMineGun(SkirmishMine* inMine)
  {
    SkirmishMineGun* gun =
        ZFCreateObjectOfClass<SkirmishMineGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    gun->mTimeBetweenShots = 0.5f;
    if (inMine)
      gun->mMines.Append(inMine);
    return gun;
  }
};

// The mine's place is the ship's location plus the muzzle offset turned by yaw: (10, 20) + (-4, 0)
// = (6, 20). A yaw of 16384 turns the offset into (0, 4), giving (10, 24). A pitch of 3000 and a
// roll of 5000 leave the place as it was.
TEST_F(MineGunTest, AMineLiesStillAtTheMuzzleTurnedByTheYawAlone)
{
  struct Case
  {
    const char* name;
    ZCEulerRot shipRotation;
    ZCVector3 expectedAt;
  };
  // Muzzle 0 at (-4, 0, 0): behind the ship.
  const Case cases[] = {
      {"unturned", ZCEulerRot(0, 0, 0), ZCVector3(6, 20, 0)},
      {"a quarter turn of yaw", ZCEulerRot(0, 16384, 0), ZCVector3(10, 24, 0)},
      {"pitch and roll do not turn it", ZCEulerRot(3000, 0, 5000), ZCVector3(6, 20, 0)},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip(nullptr, ZCVector3(10, 20, 0));
    ship->mRotation = c.shipRotation;
    // The aim, the ship's velocity and the template's speed of 100 are all nonzero, so a mine that
    // took over one of them would fail the checks for zero yaw and zero velocity.
    ship->mDesiredAimRotation = ZCEulerRot(0, 8000, 0);
    ship->mVelocity = ZCVector3(30, 0, 0);
    AddMuzzle(ship, ZCVector3(-4, 0, 0));
    SkirmishMine* mineTemplate = MakeBulletTemplate<SkirmishMine>(100.0f);
    SkirmishMineGun* gun = GiveGun(ship, MakeMineGun(mineTemplate));
    const size_t before = Bullets().size();
    gun->Use(ship);
    const std::vector<SkirmishBullet*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), before + 1) << c.name;
    SkirmishBullet* mine = bullets.back();
    EXPECT_TRUE(mine->IsOfClass(SkirmishMine::sClass)) << c.name;
    // The yaw's turn is the shared trig tables', so allow their rounding.
    EXPECT_NEAR(mine->mLocation.mX, c.expectedAt.mX, 1e-3f) << c.name;
    EXPECT_NEAR(mine->mLocation.mY, c.expectedAt.mY, 1e-3f) << c.name;
    EXPECT_TRUE(mine->mVelocity.IsZero()) << c.name;
    // The mine's rotation is fixed: the same pitch is expected for all three ship rotations, and
    // the yaw stays 0 even when the ship has turned.
    EXPECT_EQ(mine->mRotation.mPitch, 16384) << c.name;
    EXPECT_EQ(mine->mRotation.mYaw, 0) << c.name;
    EXPECT_TRUE(ship->mForceReplicateShotFromPrimaryWeapon) << c.name;
    mine->Destroy();
  }
}

// The cost of 20 may use up the last of the energy: 25 leaves 5 and 20 leaves 0, but 19 lays
// nothing and takes nothing. A forced shot skips both the check and the payment, so 5 stays 5.
TEST_F(MineGunTest, EnergyAndForcedShots)
{
  struct Case
  {
    const char* name;
    float energy;
    bool forced;
    bool expectMine;
    float expectedEnergy;
  };
  const Case cases[] = {
      {"enough energy", 25.0f, false, true, 5.0f},
      {"exactly enough", 20.0f, false, true, 0.0f},
      {"too little: nothing", 19.0f, false, false, 19.0f},
      {"forced: free", 5.0f, true, true, 5.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    AddMuzzle(ship, ZCVector3(-4, 0, 0));
    SkirmishMine* mineTemplate = MakeBulletTemplate<SkirmishMine>();
    mineTemplate->mEnergyCost = 20.0f;
    SkirmishMineGun* gun = GiveGun(ship, MakeMineGun(mineTemplate));
    ship->mEnergy = c.energy;
    const size_t before = Bullets().size();
    if (c.forced)
      gun->FireForced(ship);
    else
      gun->Use(ship);
    // Mines of earlier cases are not destroyed here, so the count is relative to this case's
    // start.
    EXPECT_EQ(Bullets().size(), before + (c.expectMine ? 1 : 0)) << c.name;
    EXPECT_FLOAT_EQ(ship->mEnergy, c.expectedEnergy) << c.name;
  }
}

TEST_F(MineGunTest, OnlyTheMinesShootSoundNoFlash)
{
  // This fixture has no recorder of its own, so the test keeps one alive for its whole length.
  ZTPlayedSounds sounds;
  SkirmishShip* ship = MakeShip(nullptr, ZCVector3(7, 0, 0));
  AddMuzzle(ship, ZCVector3(-4, 0, 0));
  // A flash length above 0 makes the last check meaningful: a mine that lit the muzzle would leave
  // time on the flash.
  ship->mMuzzles[0].mFlashEmissiveEffectDuration = 1.0f;
  SkirmishMine* mineTemplate = MakeBulletTemplate<SkirmishMine>();
  mineTemplate->mShootSound = sounds.MakeSound();
  SkirmishMineGun* gun = GiveGun(ship, MakeMineGun(mineTemplate));
  gun->Use(ship);
  const std::vector<ZTPlayedSounds::Played> played = sounds.Sounds();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].mSound, mineTemplate->mShootSound);
  // The sound plays at the ship's location, x = 7, and not at the muzzle, which would be x = 3.
  EXPECT_FLOAT_EQ(played[0].mLocation.mX, 7.0f);
  EXPECT_FLOAT_EQ(ship->mMuzzles[0].mFlashEmissiveEffectTimeToLive, 0.0f);
}

// The limit comes from mMines, which has two entries, and not from mBullets with three. Level 5
// therefore becomes 1, where the base table would allow 2.
TEST_F(MineGunTest, StrengthIsClampedToTheMineTable)
{
  SkirmishMineGun* gun = MakeMineGun(MakeBulletTemplate<SkirmishMine>());
  gun->mMines.Append(MakeBulletTemplate<SkirmishMine>());
  // The base table has one entry more, which must not count.
  for (int32 i = 0; i < 3; ++i)
    gun->mBullets.Append(MakeBulletTemplate());
  struct Case
  {
    int32 level;
    int32 expected;
  };
  for (const Case& c : {Case{-1, 0}, Case{1, 1}, Case{5, 1}})
  {
    int32 level = c.level;
    gun->SetStrength(level);
    EXPECT_EQ(gun->mStrength, c.expected) << c.level;
    EXPECT_EQ(level, c.expected) << c.level;
  }
}

// With no mines, strength 3 falls to 0 and both ways of firing return without a mine, a fatal
// error or an energy cost. The message is logged once per gun here, although two shots are tried.
TEST_F(MineGunTest, AnEmptyMineTableLaysNothingAndSaysSoOnce)
{
  ZTestLogCapture log;
  SkirmishShip* ship = MakeShip();
  AddMuzzle(ship, ZCVector3(-4, 0, 0));
  SkirmishMineGun* gun = GiveGun(ship, MakeMineGun(nullptr));
  // Set after GiveGun(), which names the gun itself and would overwrite it. The unusual name lets
  // the log search below pick out this gun's lines.
  gun->mName = u"EmptyLayer";
  int32 level = 3;
  gun->SetStrength(level);
  EXPECT_EQ(level, 0);
  gun->Use(ship);
  gun->FireForced(ship);
  EXPECT_TRUE(Bullets().empty());
  EXPECT_TRUE(Fatals().empty());
  int32 said = 0;
  // A line counts when it names both the gun and the table, so other log output does not disturb
  // the total.
  for (const std::u16string& line : log.Lines())
    if (line.find(u"EmptyLayer") != std::u16string::npos && line.find(u"mMines") != std::u16string::npos)
      ++said;
  EXPECT_EQ(said, 1);
  EXPECT_FLOAT_EQ(ship->mEnergy, 100.0f);
}
}  // namespace
