// The fighter gun: spread shots, sounds and the log line per bullet, the designers' data checks,
// its missiles, the strength clamp, the energy and the replication gate.
#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/AudioDriver.h"
#include "engine/world/LocalBrain.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/weapons/GunWorldFixture.h"

namespace
{
// Fires SkirmishFighterGun from ships whose muzzles, bullets and style are built to measure, then
// counts what came out: bullets in the world, shots and energy on the ship, sounds, log lines, and
// the fatal messages and boxes the fixture records. Arm builds the matching ship and gun, and the
// tests bend single fields of style 0 before they call Use, FireForced, Tick or a missile volley.
// Because a loop shares one world and its recorders, a test either clears them or counts from a
// mark taken before the shot.
class FighterGunTest : public ZTGunSoundTest
{
protected:
  // A ship with inMuzzles muzzles along +y and a fighter gun whose one style fires inGuns bullets.
  SkirmishFighterGun* Arm(SkirmishShip* inShip, int32 inMuzzles, int32 inGuns)
  {
    // Muzzle i sits at (1, i, 0), so the Y of a spawn location tells which muzzle was used.
    for (int32 i = 0; i < inMuzzles; ++i)
      AddMuzzle(inShip, ZCVector3(1.0f, static_cast<float>(i), 0.0f));
    SkirmishFighterGun* gun = MakeFighterGun(MakeBulletTemplate());
    FighterGunStyle& style = gun->mStyleLevels[0];
    // The style from MakeFighterGun already holds entries; they go first so that the lists end up
    // exactly inGuns long.
    style.mBulletsToUse.Clear();
    style.mMuzzlesToUse.Clear();
    for (int32 i = 0; i < inGuns; ++i)
    {
      // Every gun gets a template of its own, which lets a test give each bullet a different
      // sound. Gun i uses muzzle i, so asking for more guns than muzzles yields an index the ship
      // does not have, as the designer checks need.
      style.mBulletsToUse.Append(MakeBulletTemplate());
      style.mMuzzlesToUse.Append(i);
    }
    // Has to equal the length of mBulletsToUse, or Use stops with the designers' message.
    style.mNumberOfGunsToFire = inGuns;
    return GiveGun(inShip, gun);
  }
};

TEST_F(FighterGunTest, SpreadOffsets)
{
  // Index 0 goes straight, odd indices to the positive side and even ones to the negative, a step
  // wider with each pair: index 3 gives +2 * 1000, index 4 gives -2 * 1000.
  const int32 expected[] = {0, 1000, -1000, 2000, -2000};
  for (int32 i = 0; i < 5; ++i)
    EXPECT_EQ(SkirmishFighterGun::GetSpreadOffset(i, 1000), expected[i]) << i;
}

TEST_F(FighterGunTest, AVolleyFiresEachGunFromItsMuzzle)
{
  for (bool spread : {false, true})
  {
    SkirmishShip* ship = MakeShip();
    SkirmishFighterGun* gun = Arm(ship, 5, 5);
    // Set in both passes, so the straight volley shows that the yaw is ignored unless
    // mUseSpreadShot is on.
    gun->mSpreadYaw = 1000;
    gun->mStyleLevels[0].mUseSpreadShot = spread;
    // Bullets of the first pass may still be in the world, so the new ones are looked up from this
    // index on.
    const size_t before = Bullets().size();
    gun->Use(ship);
    std::vector<SkirmishBullet*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), before + 5) << spread;
    const int32 offsets[] = {0, 1000, -1000, 2000, -2000};
    for (int32 i = 0; i < 5; ++i)
    {
      SkirmishBullet* bullet = bullets[before + i];
      EXPECT_EQ(bullet->mRotation.mYaw, spread ? offsets[i] : 0) << spread << " " << i;
      EXPECT_NEAR(bullet->mLocation.mX, 1.0f, 1e-4f);
    }
    // Counts bullets, not volleys: one Use with five guns adds five.
    EXPECT_EQ(ship->mShotsFired, 5);
    EXPECT_TRUE(ship->mForceReplicateShotFromPrimaryWeapon);
  }
}

TEST_F(FighterGunTest, StyleSoundOncePerVolleyElseEachBulletsSoundAndTheLogLine)
{
  for (bool styleSound : {true, false})
  {
    SkirmishShip* ship = MakeShip();
    SkirmishFighterGun* gun = Arm(ship, 3, 3);
    ZOObject* volley = MakeSound();
    if (styleSound)
      gun->mStyleLevels[0].mShootSound = volley;
    // The bullets have sounds of their own in both passes; with a style sound set, these must stay
    // silent and the log line must not appear.
    for (int32 i = 0; i < 3; ++i)
      static_cast<SkirmishBullet*>(gun->mStyleLevels[0].mBulletsToUse[i])->mShootSound = MakeSound();
    mSounds->Clear();
    ZTestLogCapture log;
    gun->Use(ship);
    size_t shouts = 0;
    // Counts exact matches, so other lines logged during the volley do no harm.
    for (const std::u16string& line : log.Lines())
      if (line == u"WAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH")
        ++shouts;
    if (styleSound)
    {
      ASSERT_EQ(mSounds->Sounds().size(), 1u);
      EXPECT_EQ(mSounds->Sounds()[0].mSound, volley);
      EXPECT_EQ(shouts, 0u);
    }
    else
    {
      ASSERT_EQ(mSounds->Sounds().size(), 3u);
      // The sounds must come in the order of mBulletsToUse, one per gun.
      for (int32 i = 0; i < 3; ++i)
        EXPECT_EQ(mSounds->Sounds()[i].mSound,
                  static_cast<SkirmishBullet*>(gun->mStyleLevels[0].mBulletsToUse[i])->mShootSound);
      EXPECT_EQ(shouts, 3u);
    }
  }
}

TEST_F(FighterGunTest, DesignerDataErrorsStopTheProgram)
{
  struct Case
  {
    const char* name;
    int32 muzzles;
    int32 guns;
    int32 bulletsToUse;  // -1: as many as guns
    int32 which;         // 0 volley, 1 dummy missiles, 2 homing missiles
    const char16_t* expectedStart;
  };
  // Each row breaks one rule and keeps the other: the first has three muzzles for two guns but a
  // single bullet, the second has both bullets but one muzzle. The second message begins with the
  // ship's name, so the table compares just the opening quote and the full text follows after the
  // loop.
  const Case cases[] = {
      {"bullets and guns differ", 3, 2, 1, 0,
       u"Designer: mStyleLevels[ 0 ] needs to have the same number of mBulletsToUse as mNumberOfGunsToFire set and "
       u"currently does not"},
      {"too few muzzles", 1, 2, -1, 0, u"'"},
      {"dummy missiles need three muzzles", 2, 1, -1, 1,
       u"SkirmishFighterGun has DummyMissiles to fire but the SkirmishEntity "},
      {"homing missiles need three muzzles", 2, 1, -1, 2,
       u"SkirmishFighterGun has HomingMissiles to fire but the SkirmishEntity "},
  };
  for (const Case& c : cases)
  {
    Fatals().clear();
    Boxes().clear();
    SkirmishShip* ship = MakeShip();
    SkirmishFighterGun* gun = Arm(ship, c.muzzles, c.guns);
    // Shortens the bullet list while mNumberOfGunsToFire stays at c.guns, here 1 against 2.
    if (c.bulletsToUse >= 0)
      gun->mStyleLevels[0].mBulletsToUse.SetLength(c.bulletsToUse);
    if (c.which == 0)
      gun->Use(ship);
    else if (c.which == 1)
      gun->FireDummyMissiles(ship, false);
    else
      gun->FireHomingMissiles(ship, false);
    ASSERT_EQ(Fatals().size(), 1u) << c.name;
    // Searching backwards from position 0 can match nowhere but at the start, so this is a test
    // for the prefix.
    EXPECT_EQ(Fatals()[0].rfind(c.expectedStart, 0), 0u) << c.name;
    ASSERT_EQ(Boxes().size(), 1u) << c.name;
    EXPECT_EQ(Boxes()[0], Fatals()[0]) << c.name;
    EXPECT_TRUE(Bullets().empty() || ship->mShotsFired == 0) << c.name;
  }
  // The muzzle message in full.
  Fatals().clear();
  SkirmishShip* ship = MakeShip();
  SkirmishFighterGun* gun = Arm(ship, 1, 2);
  gun->Use(ship);
  const std::u16string name = ship->GetName().GetCString();
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0], u"'" + name + u"' does not have enough muzzles to support mStyleLevels[ 0 ]. '" + name +
                             u"' needs atleast 2 muzzles, but only has has 1.");
}

TEST_F(FighterGunTest, AnEmptyStyleTableIsTheMissingTemplateStop)
{
  SkirmishShip* ship = MakeShip();
  // Created directly rather than through MakeFighterGun, so no style is filled in. Use has to end
  // in the message about the missing template and not reach for a style 0 that is not there.
  SkirmishFighterGun* gun = GiveGun(
      ship, ZFCreateObjectOfClass<SkirmishFighterGun>(ZUID(), mSpawnSector->GetAbsoluteContainer()));
  gun->Use(ship);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0].rfind(u"DESIGNER: You just tried to spawn a bullet with no template from gun ", 0), 0u);
  EXPECT_TRUE(Bullets().empty());
}

TEST_F(FighterGunTest, SetStrengthClampsToTheStylesAndWarnsOfAStyleWithoutBullets)
{
  struct Case
  {
    int32 level;
    int32 expected;
    size_t boxes;
  };
  // Styles 0 and 1 have bullets, style 2 has none.
  const Case cases[] = {{1, 1, 0}, {-4, 0, 0}, {2, 2, 1}, {9, 2, 1}};
  for (const Case& c : cases)
  {
    Boxes().clear();
    SkirmishFighterGun* gun = MakeFighterGun(MakeBulletTemplate());
    gun->mStyleLevels.Append(gun->mStyleLevels[0]);
    gun->mStyleLevels.Append(FighterGunStyle());
    // SetStrength writes the clamped level back into its argument, so it needs a variable that can
    // change.
    int32 level = c.level;
    gun->SetStrength(level);
    EXPECT_EQ(gun->mStrength, c.expected) << c.level;
    EXPECT_EQ(level, c.expected) << c.level;
    ASSERT_EQ(Boxes().size(), c.boxes) << c.level;
    if (c.boxes)
    {
      EXPECT_EQ(Boxes()[0],
                u"YO DESIGNERS! This strength level HAS NO BULLETS! This will be an issue so add bullets at: \n "
                u"STRENGTH: 2");
    }
    // A style without bullets earns the designers a box but does not stop the program, unlike the
    // data errors on firing.
    EXPECT_TRUE(Fatals().empty());
  }
}

TEST_F(FighterGunTest, EnergyAndTheReplicationGate)
{
  struct Case
  {
    const char* name;
    int32 role;
    float energy;
    bool forced;
    bool human;
    bool localBrain;
    int32 expectedShots;
    float expectedEnergy;
    size_t expectedDryFires;
  };
  // A shot costs 5, and having exactly 5 is enough. The dry-fire sound needs both a human pilot
  // and a local brain. On a client, an unforced shot for somebody else's pilot spawns nothing yet
  // still takes the energy from 10 to 5, whereas a forced one fires and leaves it at 10.
  const Case cases[] = {
      {"authority pays", ENPT_SinglePlayer, 10.0f, false, true, true, 1, 5.0f, 0},
      {"exactly enough", ENPT_Host, 5.0f, false, false, false, 1, 0.0f, 0},
      {"too little: local human dry fires", ENPT_SinglePlayer, 4.0f, false, true, true, 0, 4.0f, 1},
      {"too little: bot is silent", ENPT_SinglePlayer, 4.0f, false, false, true, 0, 4.0f, 0},
      {"too little: remote human is silent", ENPT_Host, 4.0f, false, true, false, 0, 4.0f, 0},
      {"forced shot is free", ENPT_Host, 0.0f, true, false, false, 1, 0.0f, 0},
      {"client predicts its own pilot", ENPT_Client, 10.0f, false, true, true, 1, 5.0f, 0},
      {"client never fires another's shot", ENPT_Client, 10.0f, false, true, false, 0, 5.0f, 0},
      {"client fires a forced shot", ENPT_Client, 10.0f, true, true, false, 1, 10.0f, 0},
  };
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = c.role;
    SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0, 0, 0));
    ship->mAvatar->mIsHumanControlled = c.human;
    // The brain and the avatar must point at each other; this link is what makes the pilot count
    // as this machine's own.
    if (c.localBrain)
    {
      ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), mSpawnSector->GetAbsoluteContainer());
      brain->mAvatar = ship->mAvatar;
      ship->mAvatar->mBrain = brain;
    }
    ship->mDryFireSound = MakeSound();
    ship->mEnergy = c.energy;
    SkirmishFighterGun* gun = Arm(ship, 1, 1);
    gun->mStyleLevels[0].mEnergyPerShot = 5.0f;
    mSounds->Clear();
    if (c.forced)
      gun->FireForced(ship);
    else
      gun->Use(ship);
    EXPECT_EQ(ship->mShotsFired, c.expectedShots) << c.name;
    EXPECT_FLOAT_EQ(ship->mEnergy, c.expectedEnergy) << c.name;
    size_t dry = 0;
    // The shot may make sounds too, so dry fires are picked out by their sound object.
    for (const ZTPlayedSounds::Played& sound : mSounds->Sounds())
      dry += sound.mSound == ship->mDryFireSound ? 1 : 0;
    EXPECT_EQ(dry, c.expectedDryFires) << c.name;
    // A client does not raise the flag even when it fires, and elsewhere a refused shot leaves it
    // down.
    EXPECT_EQ(ship->mForceReplicateShotFromPrimaryWeapon != 0, c.role != ENPT_Client && c.expectedShots > 0)
        << c.name;
    ship->mAvatar->mBrain = nullptr;
  }
}

TEST_F(FighterGunTest, MissileVolleysFromMuzzlesOneAndTwo)
{
  SkirmishShip* ship = MakePilotedShip(2, ZCVector3(0, 0, 0));
  SkirmishFighterGun* gun = Arm(ship, 3, 1);
  SkirmishFighterMissile* dummy = MakeBulletTemplate<SkirmishFighterMissile>(50.0f);
  dummy->mAmplitude = 3.0f;
  SeekingBullet* homing = MakeBulletTemplate<SeekingBullet>(50.0f);
  // Lies between the two distances to the target at (9, 1, 0): muzzle 1 at (1, 1, 0) is 8.0 away,
  // muzzle 2 at (1, 2, 0) is sqrt(65), about 8.06.
  homing->mMaxSeekRadius = 8.03f;
  FighterGunStyle& style = gun->mStyleLevels[0];
  style.mDummyMissileTemplate = dummy;
  style.mHomingMissileTemplate = homing;
  style.mFireDummyMissiles = 1;
  style.mFireHomingMissiles = 1;
  SkirmishShip* near = MakeShip(nullptr, ZCVector3(9.0f, 1.0f, 0.0f));
  ship->mCurrentHomingTarget = near;
  ship->mIsShooting = 1;
  gun->mTimeBetweenMissileFires = 1.0f;
  // Two seconds since the last volley against an interval of one: the missiles are due.
  gun->mTimeOfLastMissileFire = gGameTime - 2.0f;
  gun->mTimeOfLastShot = gGameTime;  // the volley of bullets waits; the missiles do not
  gun->mTimeBetweenShots = 10.0f;
  gun->Tick(ship);
  std::vector<SkirmishBullet*> bullets = Bullets();
  // Two dummy missiles and then two homing ones, without any plain bullet. The casts below depend
  // on this order.
  ASSERT_EQ(bullets.size(), 4u);
  SkirmishFighterMissile* first = static_cast<SkirmishFighterMissile*>(bullets[0]);
  SkirmishFighterMissile* second = static_cast<SkirmishFighterMissile*>(bullets[1]);
  EXPECT_FLOAT_EQ(first->mAmplitude, 3.0f);
  // The second missile takes the template's amplitude with the sign turned, so the pair swings in
  // opposite directions.
  EXPECT_FLOAT_EQ(second->mAmplitude, -3.0f);
  EXPECT_FLOAT_EQ(first->mShotSpeed, 50.0f);
  EXPECT_FLOAT_EQ(first->mSpawnLocation.mY, 1.0f);
  EXPECT_FLOAT_EQ(second->mSpawnLocation.mY, 2.0f);
  // Muzzle 1 is within the seek radius of the target, muzzle 2 just outside it.
  SeekingBullet* homer1 = static_cast<SeekingBullet*>(bullets[2]);
  SeekingBullet* homer2 = static_cast<SeekingBullet*>(bullets[3]);
  EXPECT_EQ(homer1->mTarget, near);
  EXPECT_EQ(homer2->mTarget, nullptr);
  EXPECT_EQ(homer1->mFaction, 2);
  EXPECT_TRUE(ship->mForceReplicateShotFromSecondaryWeapon);
  EXPECT_EQ(gun->mTimeOfLastMissileFire, gGameTime);
  // Not again before the time between volleys.
  gun->Tick(ship);
  EXPECT_EQ(Bullets().size(), 4u);
}
}  // namespace
