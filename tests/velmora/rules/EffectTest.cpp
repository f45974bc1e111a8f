// The timed powerup effects: energy flux's exact values and their replication from a host, the
// cloak (refused while shooting, ended early by another powerup or by the ship's Decloak), and
// the EMP debuff's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/weapons/SkirmishGun.h"

namespace
{
// Runs timed effects through the same path as play: a giver used by a ship leaves the effect in
// its inventory, ticking runs it out, and the ship's fields are compared along the way. Give
// covers the first half and Expire the second, so most checks sit between the two calls or after
// them. Effects are built as templates, while the one to follow is looked up again in the ship's
// inventory and is null once it has gone. Tests about replication switch the engine to host and
// clear the record just before the step they watch. Slow motion changes a global time scale, so
// its tests use a derived fixture that saves it.
class EffectTest : public ZTShipWorldTest
{
protected:
  void TearDown() override
  {
    // The role belongs to the engine, not to one test. It goes back before the base teardown, so
    // neither that nor a later test runs as host.
    mEngine->SetNetPlayType(ENPT_SinglePlayer);
    ZTShipWorldTest::TearDown();
  }

  // The timer is set only for types derived from ZOTimedInventoryObject. The check is made at
  // compile time, so T may also be an item without an mTimer member, such as a giver.
  template <class T>
  T* Template(const char16_t* inName, float inTimer = 10.0f)
  {
    T* item = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    item->mName = inName;
    item->SetFlags(EOF_IsTemplate);
    if constexpr (std::is_base_of_v<ZOTimedInventoryObject, T>)
      item->mTimer = inTimer;
    return item;
  }

  // The effect held after a giver of inEffect (named inGiverName) was used by inShip. The cloak's
  // giver must be named "Cloak": any other powerup used ends a cloak.
  ZOTimedInventoryObject* Give(SkirmishShip* inShip, ZOTimedInventoryObject* inEffect,
                               const char16_t* inGiverName = u"Giver")
  {
    SkirmishGambitPowerupEffectGiver* giver = Template<SkirmishGambitPowerupEffectGiver>(inGiverName);
    giver->mEffectToGive = inEffect;
    giver->Use(inShip);
    // Searching by name yields the object the ship really holds, or null if the effect removed
    // itself while being used. The name must therefore differ from those of the ship's other
    // items.
    return static_cast<ZOTimedInventoryObject*>(inShip->mInventory.FindItemByName(inEffect->mName));
  }

  // Runs the held effect out.
  void Expire(SkirmishShip* inShip, ZOTimedInventoryObject* inEffect)
  {
    // With a tenth of a second left on an effect marked as used, a single Tick reaches its end.
    // The full duration need not be simulated.
    inEffect->mUsed = 1;
    inEffect->mTimer = 0.1f;
    inEffect->Tick(inShip);
  }
};

TEST_F(EffectTest, EnergyFluxIsExactlyTenThousandAndBackToOneReplicatedInOrder)
{
  mEngine->SetNetPlayType(ENPT_Host);
  SkirmishShip* ship = MakeShip();
  // The warp bit is set by hand with no warp effect running. If the flux's end wrote zero to the
  // flags instead of clearing its own bit, this bit would be lost.
  ship->mPPFlag = kPowerupEffectWarpSpeed;
  // Clearing after the ship is made and its flag preset leaves only what the flux itself
  // replicates.
  mReplications.Clear();
  ZOTimedInventoryObject* flux = Give(ship, Template<EnergyFluxPowerupEffect>(u"Flux"));
  ASSERT_NE(flux, nullptr);
  EXPECT_EQ(ship->mCachedEnergyRegenMod, 10000.0f);
  EXPECT_EQ(ship->mPPFlag, kPowerupEffectWarpSpeed | kPowerupEffectEnergyFlux);
  Expire(ship, flux);
  EXPECT_EQ(ship->mCachedEnergyRegenMod, 1.0f);
  EXPECT_EQ(ship->mPPFlag, kPowerupEffectWarpSpeed) << "only its own bit is cleared";
  EXPECT_EQ(ship->mInventory.FindItemByName(ZUString(u"Flux")), nullptr);
  // Two entries come from the start and two from the end, each time the modifier before the flags.
  // Repeats are kept, so a missing or swapped replication changes the list.
  EXPECT_EQ(mReplications.MembersOf(ship), (std::vector<std::u16string>{u"mCachedEnergyRegenMod", u"mPPFlag",
                                                                        u"mCachedEnergyRegenMod", u"mPPFlag"}));
}

TEST_F(EffectTest, ACloakCloaksForItsTimeButNotAShootingShip)
{
  for (const bool shooting : {false, true})
  {
    SCOPED_TRACE(shooting);
    SkirmishShip* ship = MakeShip();
    // This has to be set before Give, because the cloak is accepted or refused while the giver is
    // being used.
    ship->mIsShooting = shooting ? 1 : 0;
    ZOTimedInventoryObject* cloak = Give(ship, Template<CloakPowerupEffect>(u"CloakEffect", 8.0f), u"Cloak");
    EXPECT_EQ(ship->mIsCloaked, shooting ? 0 : 1);
    EXPECT_EQ(cloak == nullptr, shooting) << "a refused cloak removes itself";
    // A refused cloak leaves its duration and start time at 0 as well, so no trace of a cloak
    // remains on the ship. An accepted one takes its duration from the template's timer of 8.
    EXPECT_EQ(ship->mCloakDuration, shooting ? 0.0f : 8.0f);
    EXPECT_EQ(ship->mCloakInitTime, shooting ? 0.0f : 100.0f);
  }
}

TEST_F(EffectTest, AnotherPowerupEndsTheCloakButTheCloakItselfDoesNot)
{
  struct Case
  {
    const char16_t* mPowerupName;
    bool mExpectCloaked;
  };
  // Both powerups are of the same class and differ only in name, so the name alone decides:
  // "Storm" ends the cloak and "Cloak" leaves it.
  const Case cases[] = {{u"Storm", false}, {u"Cloak", true}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ASSERT_NE(Give(ship, Template<CloakPowerupEffect>(u"CloakEffect"), u"Cloak"), nullptr);
    ASSERT_EQ(ship->mIsCloaked, 1);
    Template<SkirmishGambitPowerup>(c.mPowerupName)->Use(ship);
    EXPECT_EQ(ship->mIsCloaked, c.mExpectCloaked ? 1 : 0);
    EXPECT_EQ(ship->mInventory.FindItemByName(ZUString(u"CloakEffect")) != nullptr, c.mExpectCloaked);
  }
}

TEST_F(EffectTest, TheEMPsEndClearsTheFlagOnly)
{
  mEngine->SetNetPlayType(ENPT_Host);
  SkirmishShip* ship = MakeShip();
  ship->mIsEMPd = 1;
  EMPDebuff* emp = Template<EMPDebuff>(u"EMP");
  EMPDebuff* other = Template<EMPDebuff>(u"EMP");
  // The held debuff is a second object with the same name as the one that ends. Removal by name
  // would take it out and drop the count below from 1 to 0.
  ship->mInventory.mItems.Append(ZCInventorySlot(other, 1));
  mReplications.Clear();
  emp->OnExpired(ship);
  EXPECT_EQ(ship->mIsEMPd, 0);
  EXPECT_EQ(ship->mInventory.CountItemsByName(ZUString(u"EMP")), 1) << "it does not remove itself";
  EXPECT_EQ(mReplications.MembersOf(ship), std::vector<std::u16string>{u"mIsEMPd"});
}
}  // namespace

namespace
{
// gTimeScale is shared by the whole process. Starting each test at 1 makes the expected scale
// equal to the multiplier, and the saved value returns even if an assertion ends the test early.
class SlowMoTest : public EffectTest
{
protected:
  void SetUp() override
  {
    EffectTest::SetUp();
    mSavedTimeScale = gTimeScale;
    gTimeScale = 1.0f;
  }
  void TearDown() override
  {
    // The scale is restored in the reverse order of SetUp, before the base fixture takes its world
    // down.
    gTimeScale = mSavedTimeScale;
    EffectTest::TearDown();
  }
  SlowMoPowerupEffect* SlowMo(float inMultiplier)
  {
    SlowMoPowerupEffect* effect = Template<SlowMoPowerupEffect>(u"SlowMo");
    effect->mSpeedMultiplier = inMultiplier;
    return effect;
  }
  float mSavedTimeScale = 1.0f;
};

TEST_F(SlowMoTest, HalfSpeedSlowsTheGameAndKeepsTheShipsPaceThenUndoesItOnce)
{
  SkirmishShip* ship = MakeShip();
  ship->mVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
  ZOTimedInventoryObject* slowMo = Give(ship, SlowMo(0.5f));
  ASSERT_NE(slowMo, nullptr);
  EXPECT_EQ(gTimeScale, 0.5f);
  // The ship gets the inverse of the time scale, 1 / 0.5 = 2, so its velocity goes from 10 to 20.
  // At half time that still covers 20 * 0.5 = 10 units per real second.
  EXPECT_EQ(ship->mSlowMoPowerUpMultiplier, 2.0f);
  EXPECT_EQ(ship->mVelocity.mX, 20.0f);
  slowMo->Tick(ship);  // applied once: a second Use changes nothing
  EXPECT_EQ(ship->mVelocity.mX, 20.0f);
  Expire(ship, slowMo);
  EXPECT_EQ(gTimeScale, 1.0f);
  EXPECT_EQ(ship->mSlowMoPowerUpMultiplier, 1.0f);
  EXPECT_EQ(ship->mVelocity.mX, 10.0f);
  slowMo->OnExpired(ship);  // a second end restores nothing more
  EXPECT_EQ(ship->mVelocity.mX, 10.0f);
}

TEST_F(SlowMoTest, WhatNeverRanOrCannotBeInvertedTouchesNothing)
{
  struct Case
  {
    const char* mName;
    float mMultiplier;
    bool mOnTemplate;  // the template's own end, never applied
  };
  // Zero has no inverse and a negative factor would turn time and the ship around, so both effects
  // are dropped during Give. The template case uses a valid 0.5 but was never applied: undoing it
  // anyway would cut the velocity from 10 to 5.
  const Case cases[] = {{"zero multiplier", 0.0f, false}, {"negative multiplier", -2.0f, false},
                        {"template's end", 0.5f, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Each case starts from 1 again, so a scale left behind by one case cannot fail the next.
    gTimeScale = 1.0f;
    SkirmishShip* ship = MakeShip();
    ship->mVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
    SlowMoPowerupEffect* effect = SlowMo(c.mMultiplier);
    if (c.mOnTemplate)
      effect->OnExpired(ship);
    else
      EXPECT_EQ(Give(ship, effect), nullptr) << "the effect goes at once";
    EXPECT_EQ(gTimeScale, 1.0f);
    EXPECT_EQ(ship->mVelocity.mX, 10.0f);
    EXPECT_EQ(ship->mSlowMoPowerUpMultiplier, 1.0f);
  }
}

TEST_F(SlowMoTest, AShipDestroyedWhileSlowedRestoresTheTimeScale)
{
  SkirmishShip* ship = MakeShip();
  ASSERT_NE(Give(ship, SlowMo(0.25f)), nullptr);
  EXPECT_EQ(gTimeScale, 0.25f);
  // Nothing expires the effect here; destroying the ship alone has to undo it. Otherwise the whole
  // game would stay at quarter speed after the ship is gone.
  ship->Destroy();
  EXPECT_EQ(gTimeScale, 1.0f);
}

TEST_F(EffectTest, WarpSpeedSetsBothMultipliersAndBack)
{
  SkirmishShip* ship = MakeShip();
  // With both values at 1, the expected 3 is the multiplier itself.
  ship->mCachedTopSpeed = ship->mCachedAcceleration = 1.0f;
  WarpSpeedPowerupEffect* warp = Template<WarpSpeedPowerupEffect>(u"Warp");
  warp->mSpeedMultiplier = 3.0f;
  ZOTimedInventoryObject* held = Give(ship, warp);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ship->mCachedTopSpeed, 3.0f);
  EXPECT_EQ(ship->mCachedAcceleration, 3.0f);
  EXPECT_EQ(ship->mPPFlag & kPowerupEffectWarpSpeed, kPowerupEffectWarpSpeed);
  Expire(ship, held);
  EXPECT_EQ(ship->mCachedTopSpeed, 1.0f);
  EXPECT_EQ(ship->mCachedAcceleration, 1.0f);
  EXPECT_EQ(ship->mPPFlag & kPowerupEffectWarpSpeed, 0);
}
TEST_F(EffectTest, InvulnerabilityStopsDamageUntilItEnds)
{
  SkirmishShip* ship = MakeShip();
  ZOTimedInventoryObject* held = Give(ship, Template<InvulnerabilityPowerupEffect>(u"Invulnerable"));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ship->mShouldUseInvulnerableMaterial, 1);
  ship->TakeDamage(50.0f, nullptr);
  EXPECT_EQ(ship->mHealth, 100.0f);
  Expire(ship, held);
  EXPECT_EQ(ship->mShouldUseInvulnerableMaterial, 0);
  // The same hit is repeated after the end and now takes 100 down to 50, which shows that the
  // effect, and not some other rule, stopped the first one.
  ship->TakeDamage(50.0f, nullptr);
  EXPECT_EQ(ship->mHealth, 50.0f);
}
TEST_F(EffectTest, OverdriveScalesDamageOnceAndBack)
{
  SkirmishShip* ship = MakeShip();
  ship->mDamageScaler = 1.0f;
  WeaponOverdrivePowerupEffect* overdrive = Template<WeaponOverdrivePowerupEffect>(u"Overdrive");
  overdrive->mOverdriveDamageMultiplier = 2.5f;
  ZOTimedInventoryObject* held = Give(ship, overdrive);
  ASSERT_NE(held, nullptr);
  // Starting from 1, one application gives 2.5; a second one during Give would show as 6.25.
  EXPECT_EQ(ship->mDamageScaler, 2.5f);
  EXPECT_EQ(ship->mPPFlag & kPowerupEffectOverdrive, kPowerupEffectOverdrive);
  Expire(ship, held);
  EXPECT_EQ(ship->mDamageScaler, 1.0f);
  EXPECT_EQ(ship->mPPFlag & kPowerupEffectOverdrive, 0);
}

// Warp speed and overdrive show their particle system on the ship while they run (one donk, made
// once) and take it off the ship when they end; a ship without the system shows nothing.
TEST_F(EffectTest, WarpAndOverdriveWearTheirParticlesWhileTheyRun)
{
  struct Case
  {
    const char* mName;
    bool mWarp;
    bool mHasSystem;
  };
  const Case cases[] = {{"warp", true, true}, {"warp without a system", true, false},
                        {"overdrive", false, true}, {"overdrive without a system", false, false}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ZOParticleSystem* system =
        c.mHasSystem ? ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mSkirmish) : nullptr;
    (c.mWarp ? ship->mHyper9ParticleSystem : ship->mExtraDamageParticleSystem) = system;
    // The slot is a reference to the ship's own pointer, so the checks below see what Give and
    // Expire store there. A copied pointer would stay null.
    ZOParticleSystemDonk*& slot = c.mWarp ? ship->mWarp : ship->mExtraDamage;
    // The ship may already have visible donks, so the checks count relative to this number.
    const int32 donksBefore = ship->mVisibleDonks.GetLength();
    // The two templates have unrelated pointer types, so one is cast to the common base to give
    // the conditional expression a type.
    ZOTimedInventoryObject* effect = c.mWarp ? static_cast<ZOTimedInventoryObject*>(Template<WarpSpeedPowerupEffect>(u"Warp"))
                                             : Template<WeaponOverdrivePowerupEffect>(u"Overdrive");
    ZOTimedInventoryObject* held = Give(ship, effect);
    ASSERT_NE(held, nullptr) << c.mName;
    if (c.mHasSystem)
    {
      ASSERT_NE(slot, nullptr) << c.mName;
      EXPECT_EQ(slot->mParticleSystem, system) << c.mName;
      EXPECT_EQ(slot->mOwner, ship) << c.mName;
      EXPECT_TRUE(ship->mVisibleDonks.Contains(slot)) << c.mName;
      EXPECT_EQ(ship->mVisibleDonks.GetLength(), donksBefore + 1) << c.mName;
    }
    else
    {
      EXPECT_EQ(slot, nullptr) << c.mName;
      EXPECT_EQ(ship->mVisibleDonks.GetLength(), donksBefore) << c.mName;
    }
    Expire(ship, held);
    EXPECT_EQ(slot, nullptr) << c.mName;
    EXPECT_EQ(ship->mVisibleDonks.GetLength(), donksBefore) << c.mName;
  }
}

TEST_F(EffectTest, SurvivalOverdriveScalesWhatItCanAndRestoresExactlyThat)
{
  struct Case
  {
    const char* mName;
    bool mFighterGun;
    float mEnergyMod;
    float mRefireMod;
    float mExpectEnergy;   // while it runs (regeneration starts at 4)
    float mExpectRefire;   // the gun's time between shots (starts at 0.5)
    float mExpectMissile;  // the fighter gun's missile time (starts at 2)
  };
  // Each factor is judged on its own. In the first case energy goes 4 * 2 = 8, shots 0.5 * 0.5 =
  // 0.25 and missiles 2 * 0.5 = 1. In the last, 0 and -1 are ignored while the valid missile
  // factor still applies.
  const Case cases[] = {
      {"fighter gun", true, 2.0f, 0.5f, 8.0f, 0.25f, 1.0f},
      {"no gun", false, 2.0f, 0.5f, 8.0f, 0.5f, 2.0f},
      {"zero and negative factors", true, 0.0f, -1.0f, 4.0f, 0.5f, 1.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = MakeShip();
    ship->mEnergyRegeneration = 4.0f;
    ship->mHealthRegen = 3.0f;
    // The gun exists in every case but is held only in some, so the "no gun" case can show that a
    // gun the ship does not hold keeps its times.
    SkirmishFighterGun* gun = ZFCreateObjectOfClass<SkirmishFighterGun>(ZUID(), ship);
    gun->mTimeBetweenShots = 0.5f;
    gun->mTimeBetweenMissileFires = 2.0f;
    if (c.mFighterGun)
    {
      ship->mInventory.mItems.Append(ZCInventorySlot(gun, 1));
      // The gun was just appended, so it is the last item whatever else the ship carries.
      ship->mInventory.SetActiveItemIndex(ship->mInventory.mItems.GetLength() - 1, 0);
    }
    SurvivalModeWeaponOverdrivePowerupEffect* overdrive =
        Template<SurvivalModeWeaponOverdrivePowerupEffect>(u"SurvivalOverdrive");
    overdrive->mEnergyRegenerationMod = c.mEnergyMod;
    overdrive->mHealthRegenMod = 1.0f;
    overdrive->mStandardBulletRefireMod = c.mRefireMod;
    overdrive->mMissileForFighterRefireMod = 0.5f;
    ZOTimedInventoryObject* held = Give(ship, overdrive);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(ship->mEnergyRegeneration, c.mExpectEnergy);
    EXPECT_EQ(gun->mTimeBetweenShots, c.mExpectRefire);
    EXPECT_EQ(gun->mTimeBetweenMissileFires, c.mExpectMissile);
    Expire(ship, held);
    // In the last case the energy factor is 0, so an end that divided by every factor would not
    // bring back 4. Only what was really scaled may be undone.
    EXPECT_EQ(ship->mEnergyRegeneration, 4.0f);
    EXPECT_EQ(ship->mHealthRegen, 3.0f);
    EXPECT_EQ(gun->mTimeBetweenShots, 0.5f);
    EXPECT_EQ(gun->mTimeBetweenMissileFires, 2.0f);
  }
}
}  // namespace
