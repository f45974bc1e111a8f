// The gun's trigger timing: primary and secondary weapon, slow motion, the death sequence, the
// local pilot's universe map, the strength clamp and the base Use.
#include <gtest/gtest.h>

#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

namespace
{
// Checks when a gun fires and which level it uses. The timing tests put a fighter gun in a ship's
// inventory, set the triggers and call Tick() at chosen values of the global gGameTime, then count
// mShotsFired. The rest set strengths directly and check how they are limited by the tables of
// projectiles, turrets, vexbeams and torpedoes. Tests that move gGameTime must put it back, which
// TickThreeSeconds() does by itself.
class GunTimingTest : public ZTGunWorldTest
{
};

// The wait must be exceeded, not just met, so with 0.125 s steps a 0.5 s gun fires every 0.625 s:
// at 0.625, 1.25, 1.875 and 2.5, which makes 4 shots in 3 s. At half speed the wait doubles to 1 s
// and shots fall at 1.125 and 2.25, which makes 2.
TEST_F(GunTimingTest, ShotsFollowTheirTriggerAndTheTimeBetweenShots)
{
  struct Case
  {
    const char* name;
    // Value 2 leaves out both SetActiveItemIndex() branches below, and 3 puts the same item in
    // both active slots.
    int32 slot;          // active item of the gun: 0, 1, 2 (neither) or 3 (both)
    bool primaryHeld;    // mIsShooting
    bool secondaryHeld;  // mIsShootingSecondary
    float slowMo;
    bool dying;
    int32 expectedShots;  // over 3 seconds in steps of 0.125 s, time between shots 0.5 s
  };
  const Case cases[] = {
      {"primary", 0, true, false, 1.0f, false, 4},
      {"primary, half speed: once a second", 0, true, false, 0.5f, false, 2},
      {"primary, slow motion 0 counts as none", 0, true, false, 0.0f, false, 4},
      {"primary, negative slow motion counts as none", 0, true, false, -2.0f, false, 4},
      {"primary ignores the secondary trigger", 0, false, true, 1.0f, false, 0},
      {"secondary", 1, false, true, 1.0f, false, 4},
      {"secondary ignores slow motion", 1, false, true, 0.5f, false, 4},
      {"secondary ignores the primary trigger", 1, true, false, 1.0f, false, 0},
      {"neither active item", 2, true, true, 1.0f, false, 0},
      {"both active items: only the primary trigger", 3, false, true, 1.0f, false, 0},
      {"both active items, primary held", 3, true, false, 1.0f, false, 4},
      {"death sequence", 0, true, true, 1.0f, true, 0},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    AddMuzzle(ship, ZCVector3(1.0f, 0.0f, 0.0f));
    SkirmishFighterGun* gun = MakeFighterGun(MakeBulletTemplate());
    // Starts the wait at the beginning of the case; otherwise the first shot could come on the
    // first step and change the counts.
    gun->mTimeOfLastShot = gGameTime;
    ship->mInventory.SetOwner(ship);
    ship->mInventory.AddItem(gun, 1);
    if (c.slot < 2)
      ship->mInventory.SetActiveItemIndex(0, c.slot);
    // One gun in both slots answers to the primary trigger alone, so it does not fire twice as
    // often when held in both.
    if (c.slot == 3)
    {
      ship->mInventory.SetActiveItemIndex(0, 0);
      ship->mInventory.SetActiveItemIndex(0, 1);
    }
    ship->mIsShooting = c.primaryHeld;
    ship->mIsShootingSecondary = c.secondaryHeld;
    ship->mSlowMoPowerUpMultiplier = c.slowMo;
    ship->mIsInDeathSequence = c.dying;
    TickThreeSeconds(gun, ship);
    EXPECT_EQ(ship->mShotsFired, c.expectedShots) << c.name;
  }
}

// While this machine's pilot has the full-screen universe map up, that pilot's guns hold fire
// and keep their time of last shot; other ships on the same machine shoot as ever.
TEST_F(GunTimingTest, TheLocalPilotsOpenMapHoldsOnlyItsOwnGuns)
{
  // EPilot reuses the local player's avatar, whose brain owns the map. The other two get a new
  // avatar from MakeAvatar(), human or not, so the open map must not affect them.
  enum EOwner
  {
    EPilot,
    ERemoteHuman,
    EBot,
  };
  struct Case
  {
    const char* name;
    EOwner owner;
    bool mapUp;
    int32 slot;  // active item of the gun: 0 primary, 1 secondary
    int32 expectedShots;
  };
  const Case cases[] = {
      {"pilot, map up: no primary shot", EPilot, true, 0, 0},
      {"pilot, map up: no secondary shot", EPilot, true, 1, 0},
      {"pilot, map closed: primary", EPilot, false, 0, 4},
      {"pilot, map closed: secondary", EPilot, false, 1, 4},
      {"a human's ship on the host", ERemoteHuman, true, 0, 4},
      {"a bot", EBot, true, 0, 4},
      {"a bot's secondary", EBot, true, 1, 4},
  };
  // One local player serves all cases; its avatar is linked to the new ship when the case is the
  // pilot's own.
  ZOAvatar* pilot = AddLocalPlayer(0, SkirmishLocalHumanBrain::sClass);
  SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(pilot);
  ASSERT_NE(brain, nullptr);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = MakeShip();
    AddMuzzle(ship, ZCVector3(1.0f, 0.0f, 0.0f));
    ZOAvatar* avatar = c.owner == EPilot ? pilot : MakeAvatar(c.owner == ERemoteHuman);
    // The link is set in both directions, avatar to ship and ship to avatar, so the pilot can be
    // found from either end.
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    // The map flag is written on the local brain even in the bot and remote cases. That is what
    // shows the hold depends on who flies the ship and not on the map being open somewhere.
    brain->mUniverseMap.mIsEnabled = c.mapUp ? 1 : 0;
    SkirmishFighterGun* gun = MakeFighterGun(MakeBulletTemplate());
    const float lastShot = gGameTime;
    gun->mTimeOfLastShot = lastShot;
    ship->mInventory.SetOwner(ship);
    ship->mInventory.AddItem(gun, 1);
    ship->mInventory.SetActiveItemIndex(0, c.slot);
    ship->mIsShooting = c.slot == 0 ? 1 : 0;
    ship->mIsShootingSecondary = c.slot == 1 ? 1 : 0;
    TickThreeSeconds(gun, ship);
    EXPECT_EQ(ship->mShotsFired, c.expectedShots);
    if (c.expectedShots == 0)
    {
      // Compared exactly, since a held gun must leave the value untouched rather than write a new
      // one.
      EXPECT_EQ(gun->mTimeOfLastShot, lastShot);
    }
  }
  brain->mUniverseMap.mIsEnabled = 0;
}

// At 10.5 exactly 0.5 s have passed, which is not enough; at 10.5625 it is 0.5625 s and the gun
// fires. These times are exact in binary floating point, so rounding cannot decide the result.
TEST_F(GunTimingTest, TheComparisonIsStrict)
{
  SkirmishShip* ship = MakeShip();
  AddMuzzle(ship, ZCVector3(1.0f, 0.0f, 0.0f));
  SkirmishFighterGun* gun = MakeFighterGun(MakeBulletTemplate());
  gun->mTimeOfLastShot = 10.0f;
  ship->mInventory.SetOwner(ship);
  ship->mInventory.AddItem(gun, 1);
  ship->mInventory.SetActiveItemIndex(0, 0);
  ship->mIsShooting = 1;
  // The clock is global and moved by hand here, so it is restored at the end. The checks in
  // between are EXPECT, which do not leave the test early.
  const float saved = gGameTime;
  gGameTime = 10.5f;
  gun->Tick(ship);
  EXPECT_EQ(ship->mShotsFired, 0);
  gGameTime = 10.5625f;
  gun->Tick(ship);
  EXPECT_EQ(ship->mShotsFired, 1);
  EXPECT_EQ(gun->mTimeOfLastShot, 10.5625f);
  gGameTime = saved;
}

// The valid range is 0 to the number of templates minus 1: with 3 templates, 7 becomes 2 and -1
// becomes 0. An empty table gives 0 rather than -1.
TEST_F(GunTimingTest, SetStrengthClampsToTheProjectileTable)
{
  struct Case
  {
    int32 templates;
    int32 level;
    int32 expected;
  };
  const Case cases[] = {{3, 7, 2}, {3, -1, 0}, {3, 1, 1}, {0, 4, 0}, {0, -3, 0}};
  for (const Case& c : cases)
  {
    SkirmishGun* gun = ZFCreateObjectOfClass<SkirmishGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    for (int32 i = 0; i < c.templates; ++i)
      gun->mBullets.Append(MakeBulletTemplate());
    // SetStrength() writes the clamped level back into its argument, so it needs a variable of its
    // own, and both results are checked.
    int32 level = c.level;
    gun->SetStrength(level);
    EXPECT_EQ(gun->mStrength, c.expected) << c.templates << " " << c.level;
    EXPECT_EQ(level, c.expected) << c.templates << " " << c.level;
  }
}

// An empty table gives null, so callers must allow for it. Strength 5 is written past
// SetStrength(), which shows that GetTurretLevel() limits the index itself: two levels give entry
// 1.
TEST_F(GunTimingTest, TurretLevelFollowsTheStrength)
{
  SkirmishGun* gun = ZFCreateObjectOfClass<SkirmishGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  EXPECT_EQ(gun->GetTurretLevel(), nullptr);
  gun->mTurretLevels.Append(TurretLevel());
  gun->mTurretLevels.Append(TurretLevel());
  gun->mStrength = 5;
  EXPECT_EQ(gun->GetTurretLevel(), &gun->mTurretLevels[1]);
}

// The ship keeps the requested 4 while its primary gun clamps to its own table of two templates,
// so the two values may differ.
TEST_F(GunTimingTest, ShipGunStrengthReachesThePrimaryGun)
{
  SkirmishShip* ship = MakeShip();
  SkirmishGun* gun = GiveGun(ship, ZFCreateObjectOfClass<SkirmishGun>(ZUID(), ship));
  gun->mBullets.Append(MakeBulletTemplate());
  gun->mBullets.Append(MakeBulletTemplate());
  ship->SetGunStrength(4);
  EXPECT_EQ(ship->mGunStrength, 4);
  EXPECT_EQ(gun->mStrength, 1);
}

// The fixture records the fatal error instead of stopping, so the test can go on and read it. The
// count is an ASSERT because the next line indexes the first entry.
TEST_F(GunTimingTest, TheBaseUseFailsItsAssertion)
{
  SkirmishShip* ship = MakeShip();
  SkirmishGun* gun = ZFCreateObjectOfClass<SkirmishGun>(ZUID(), ship);
  gun->Use(ship);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_NE(Fatals()[0].find(u"0"), std::u16string::npos);
}

// One strength is limited separately for each table. Level 3 fits the 4 bullets and stays 3,
// becomes 1 for the 2 vexbeam levels, and selects entry 0 of the single torpedo level.
TEST_F(GunTimingTest, FlagShipGunLevels)
{
  SkirmishFlagShipGun* gun =
      ZFCreateObjectOfClass<SkirmishFlagShipGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  for (int32 i = 0; i < 4; ++i)
    gun->mBullets.Append(MakeBulletTemplate());
  gun->mVexbeamLevels.Append(VexbeamLevel());
  gun->mVexbeamLevels.Append(VexbeamLevel());
  gun->mTorpedoLevels.Append(TorpedoLevel());
  int32 level = 3;
  gun->SetStrength(level);
  EXPECT_EQ(gun->mStrength, 3);
  EXPECT_EQ(gun->mVexbeamStrength, 1);
  EXPECT_EQ(gun->GetVexbeamLevel(), &gun->mVexbeamLevels[1]);
  EXPECT_EQ(gun->GetTorpedoLevel(), &gun->mTorpedoLevels[0]);
}
}  // namespace
