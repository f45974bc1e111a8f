// Damage effects switched on below their health thresholds and off above them.
#include <gtest/gtest.h>

#include "tests/velmora/ships/ShipFlightFixture.h"

namespace
{
// Checks how UpdateDamagedEffects turns a ship's health into particle donks. Each effect in the
// ship's list has a threshold in percent and an mEffectDonk pointer, which is null while the
// effect is off; the tests set health, call the update and look at that pointer and at the ship's
// mVisibleDonks. The two can differ for a while: healing clears the pointer at once, but the donk
// stays on the ship until its own tick finds it empty. RemoveDamagedEffects clears both together.
class DamagedEffectsTest : public ZTShipFlightTest
{
protected:
  // Effects at the given thresholds (percent), each with a particle system of its own.
  SkirmishShip* MakeSmokingShip(std::initializer_list<float> inThresholds, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakeFlyingShip(ZCVector3(0.0f, 0.0f, 0.0f), inClass);
    for (float threshold : inThresholds)
    {
      SkirmishShipDamagedEffect effect;
      effect.mEffectParticleSystem = MakeParticleSystem();
      effect.mHealthThreshold = threshold;
      effect.mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
      effect.mRotation = ZCEulerRot(0, 100, 0);
      ship->mDamagedEffects.mDamagedEffects.Append(effect);
    }
    return ship;
  }

  // inIndex follows the order of the thresholds given to MakeSmokingShip. Null means the effect is
  // not showing.
  static ZOParticleSystemDonk* Donk(SkirmishShip* inShip, int32 inIndex)
  {
    return static_cast<ZOParticleSystemDonk*>(inShip->mDamagedEffects.mDamagedEffects[inIndex].mEffectDonk);
  }
};

TEST_F(DamagedEffectsTest, EffectsShowAtOrBelowTheirThresholds)
{
  struct Case
  {
    const char* name;
    float health;
    float maxHealth;
    bool fakeSmoke;
    bool expected50;
    bool expected25;
  };
  // 40 of 100 is 40 %, at or below 50 but above 25, so only the first effect shows. Fake smoke
  // gives the same pair at full health: it reaches the 50 effect and not the 25 one.
  const Case cases[] = {
      {"40 %: the first only", 40.0f, 100.0f, false, true, false},
      {"exactly 50 %", 50.0f, 100.0f, false, true, false},
      {"20 %: both", 20.0f, 100.0f, false, true, true},
      {"healthy", 90.0f, 100.0f, false, false, false},
      {"fake smoke: 50 whatever the health", 100.0f, 100.0f, true, true, false},
      {"no maximum health counts as 0 %", 100.0f, 0.0f, false, true, true},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeSmokingShip({50.0f, 25.0f});
    ship->mHealth = c.health;
    ship->mMaxHealth = c.maxHealth;
    ship->mFakeSmoke = c.fakeSmoke ? 1 : 0;
    ship->UpdateDamagedEffects();
    EXPECT_EQ(Donk(ship, 0) != nullptr, c.expected50) << c.name;
    EXPECT_EQ(Donk(ship, 1) != nullptr, c.expected25) << c.name;
    // The healthy row has no donk to look into.
    if (ZOParticleSystemDonk* donk = Donk(ship, 0))
    {
      // Asked to spawn; the donk applies it at its first tick.
      EXPECT_EQ(donk->mPendingIsSpawning, 1) << c.name;
      EXPECT_TRUE(ship->mVisibleDonks.Contains(donk)) << c.name;
      EXPECT_EQ(donk->mOwner, ship) << c.name;
    }
  }
}

TEST_F(DamagedEffectsTest, ANewDonkIsPlacedAndNeitherBlocksNorCastsShadows)
{
  SkirmishShip* ship = MakeSmokingShip({50.0f});
  ship->mHealth = 10.0f;
  ship->UpdateDamagedEffects();
  ZOParticleSystemDonk* donk = Donk(ship, 0);
  ASSERT_NE(donk, nullptr);
  EXPECT_EQ(donk->mParticleSystem, ship->mDamagedEffects.mDamagedEffects[0].mEffectParticleSystem);
  // This flag is what lets the donk leave the ship by itself once a healed effect has run out of
  // particles.
  EXPECT_EQ(donk->mSelfDestructWhenEmpty, 1);
  EXPECT_EQ(donk->mIsMovementBlocking, 0);
  EXPECT_EQ(donk->mIsMovementColliding, 0);
  // The skip flags follow at once, with the ship as owner.
  EXPECT_NE(donk->mSkipFlags & EDSF_NotMovementColliding, 0u);
  EXPECT_EQ(donk->mOwner, ship);
  EXPECT_EQ(donk->mIsShadowCaster, 0);
  EXPECT_FLOAT_EQ(donk->mLocation.mZ, 3.0f);
  EXPECT_EQ(donk->mRotation.mYaw, 100);

  // At the last hit, +X along the hit's normal.
  SkirmishShip* hit = MakeSmokingShip({50.0f});
  // With this flag the last hit replaces the effect's own placement: x becomes 4 instead of the
  // configured 1.
  hit->mDamagedEffects.mDamagedEffects[0].mShouldOrientToHitLocation = 1;
  hit->mLastAttackLocation = ZCVector3(4.0f, 0.0f, 0.0f);
  hit->mLastAttackLocationNormal = ZCVector3(0.0f, 1.0f, 0.0f);
  hit->mHealth = 10.0f;
  hit->UpdateDamagedEffects();
  ASSERT_NE(Donk(hit, 0), nullptr);
  EXPECT_FLOAT_EQ(Donk(hit, 0)->mLocation.mX, 4.0f);
  // Turns the donk's +X by its rotation and compares the direction, which must come out as the
  // hit's normal (0, 1, 0), whatever angles were used to get there.
  const ZCVector3 along = ZCMatrix(Donk(hit, 0)->mRotation).TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(along.mX, 0.0f, 1e-3f);
  EXPECT_NEAR(along.mY, 1.0f, 1e-3f);

  // A flagship's effect sits at z 0.1.
  SkirmishShip* flagship = MakeSmokingShip({50.0f}, SkirmishFlagShip::sClass);
  flagship->mHealth = 10.0f;
  flagship->UpdateDamagedEffects();
  ASSERT_NE(Donk(flagship, 0), nullptr);
  // The 0.1 replaces the configured height of 3.
  EXPECT_FLOAT_EQ(Donk(flagship, 0)->mLocation.mZ, 0.1f);
}

TEST_F(DamagedEffectsTest, HealingStopsTheEffectAndHurtingAgainReusesALiveDonk)
{
  SkirmishShip* ship = MakeSmokingShip({50.0f});
  ship->mHealth = 40.0f;
  ship->UpdateDamagedEffects();
  ZOParticleSystemDonk* first = Donk(ship, 0);
  ASSERT_NE(first, nullptr);
  // Still below: the same donk keeps spawning, no second one.
  ship->UpdateDamagedEffects();
  EXPECT_EQ(Donk(ship, 0), first);
  // Counted with the effect's donk on the ship, so one less means it has left and the same number
  // means exactly one is back.
  const int32 donks = ship->mVisibleDonks.GetLength();

  // 60 % is above the threshold of 50: the effect lets go of its donk and stops the spawning, but
  // does not take the donk off the ship.
  ship->mHealth = 60.0f;
  ship->UpdateDamagedEffects();
  EXPECT_EQ(Donk(ship, 0), nullptr);
  EXPECT_FALSE(first->IsSpawning());
  // Its system has no units: the donk's next tick finds it empty and, self-destructing, it
  // leaves the ship.
  first->Tick();
  EXPECT_EQ(ship->mVisibleDonks.GetLength(), donks - 1);

  // The old donk is gone by now, so this update has to make a new one.
  ship->mHealth = 30.0f;
  ship->UpdateDamagedEffects();
  ASSERT_NE(Donk(ship, 0), nullptr);
  EXPECT_EQ(ship->mVisibleDonks.GetLength(), donks);

  // An effect whose donk still exists spawns it again instead of making another.
  SkirmishShipDamagedEffect& effect = ship->mDamagedEffects.mDamagedEffects[0];
  ZOParticleSystemDonk* live = Donk(ship, 0);
  // Stops the donk while the effect still points to it, which healing would not do, as that clears
  // the pointer too.
  live->SetIsSpawning(0);
  ship->UpdateDamagedEffects();
  EXPECT_EQ(effect.mEffectDonk, live);
  EXPECT_EQ(live->mPendingIsSpawning, 1);
}

TEST_F(DamagedEffectsTest, RemovingTakesEveryDonkOffTheShip)
{
  SkirmishShip* ship = MakeSmokingShip({50.0f, 25.0f, 10.0f});
  // Counted before any effect is on. At 20 % the thresholds 50 and 25 are met and 10 is not, hence
  // two more donks after the update.
  const int32 donks = ship->mVisibleDonks.GetLength();
  ship->mHealth = 20.0f;
  ship->UpdateDamagedEffects();
  // Kept here because the effect forgets its donk on removal, and the checks on the donk itself
  // come after that.
  ZOParticleSystemDonk* removed = Donk(ship, 0);
  EXPECT_EQ(ship->mVisibleDonks.GetLength(), donks + 2);
  // Unlike healing, this takes the donks off at once, without waiting for them to tick.
  ship->RemoveDamagedEffects();
  EXPECT_EQ(ship->mVisibleDonks.GetLength(), donks);
  EXPECT_EQ(Donk(ship, 0), nullptr);
  EXPECT_EQ(Donk(ship, 1), nullptr);
  EXPECT_FALSE(removed->IsInWorld());
  EXPECT_EQ(removed->mOwner, nullptr);
}

TEST_F(DamagedEffectsTest, TheTickUpdatesTheEffects)
{
  SkirmishShip* ship = MakeSmokingShip({50.0f});
  ship->mHealth = 10.0f;
  // No direct call to UpdateDamagedEffects here: the donk can only come from the ship's own tick.
  ship->Tick();
  EXPECT_NE(Donk(ship, 0), nullptr);
}
}  // namespace
