// The effects that follow the flight state: thrust amount and trails, the engine's boost share,
// the engine sounds and light, the shield flash and invulnerability shield and sound, the cloak
// fade and the healing glow.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/audio/AmbientSound.h"
#include "engine/mesh/Lights.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/velmora/ships/ShipFlightFixture.h"

namespace
{
class ShipEffectsTest : public ZTShipFlightTest
{
protected:
  // Looks for a part of the recorded text, so a test can name the failed condition without knowing
  // the rest of the message.
  bool FatalMentions(const char16_t* inText)
  {
    for (const std::u16string& text : Fatals())
      if (text.find(inText) != std::u16string::npos)
        return true;
    return false;
  }

  // A donk showing a mesh of one section per material (one section without materials); without
  // a mesh the materials are the donk's overrides.
  ZORigidMeshDonk* MakeMeshDonk(SkirmishShip* inShip, std::vector<ZODerivedMaterial*> inMaterials,
                                bool inWithMesh = true)
  {
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), inShip);
    // Null entries are dropped first, so the single-material form below, given null, ends up with
    // an empty list and thus a mesh of one section without materials.
    inMaterials.erase(std::remove(inMaterials.begin(), inMaterials.end(), nullptr), inMaterials.end());
    if (inWithMesh)
      donk->SetRigidMesh(ZTMakeRigidMesh(inShip, inMaterials, 1));
    else
      for (ZODerivedMaterial* material : inMaterials)
        donk->mMaterials.Append(material);
    inShip->AddVisibleDonk(donk);
    return donk;
  }
  ZORigidMeshDonk* MakeMeshDonk(SkirmishShip* inShip, ZOMaterial* inMaterial, bool inWithMesh = true)
  {
    return MakeMeshDonk(inShip, std::vector<ZODerivedMaterial*>{inMaterial}, inWithMesh);
  }
};

TEST_F(ShipEffectsTest, ThrustAmountFollowsSpeedAndReachesTheTrail)
{
  struct Case
  {
    const char* name;
    float speed;
    float airSpeed;
    float acceleration;
    bool boosting;
    bool fake;
    float expected;
  };
  // Frames of 0.1 s from an amount of 0: x += acceleration x (t - x) x 0.1.
  const Case cases[] = {
      {"half speed", 20.0f, 40.0f, 10.0f, false, false, 0.5f},
      {"boost wants full thrust", 0.0f, 40.0f, 5.0f, true, false, 0.5f},
      {"clamped to 1", 40.0f, 40.0f, 30.0f, false, false, 1.0f},
      {"fake thrust is full", 0.0f, 40.0f, 10.0f, false, true, 1.0f},
      {"no air speed: no thrust, no NaN", 20.0f, 0.0f, 10.0f, false, false, 0.0f},
  };
  // The target t is speed / air speed, or 1 when boosting or faking. Half speed gives 10 x 0.5 x
  // 0.1 = 0.5 and the boost 5 x 1 x 0.1 = 0.5. An acceleration of 30 would give 3 in one frame,
  // which is why the amount has to be clamped to 1.
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mTrail = MakeTrail(ship);
    ship->mVelocity = ZCVector3(c.speed, 0.0f, 0.0f);
    ship->mAirSpeed = c.airSpeed;
    ship->mEffectsThrustAcceleration = c.acceleration;
    ship->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    ship->mFakeThrust = c.fake ? 1 : 0;
    ship->UpdateThrustEffects();
    EXPECT_NEAR(ship->mEffectsThrustAmount, c.expected, 1e-5f) << c.name;
    const ZCVector4 param = ParticleParam(ship->mTrail, u"thrustAmount");
    // The trail gets the amount in both the first and the last component, compared exactly because
    // it is passed on without further arithmetic.
    EXPECT_EQ(param.mX, ship->mEffectsThrustAmount) << c.name;
    EXPECT_EQ(param.mW, ship->mEffectsThrustAmount) << c.name;
  }
}

TEST_F(ShipEffectsTest, EngineBoostShareMovesBySwitchPeriod)
{
  struct Case
  {
    const char* name;
    float period;
    float start;
    bool boosting;
    float expected;
  };
  // The share moves by frame time / period. With a period of 1 it goes from 0 to 0.1, and from
  // 0.05 it would reach -0.05 but stops at 0. With 0.5 the step is 0.2, so 0.95 would become 1.15
  // and is capped. A period of 0 allows no division and jumps straight to the end value.
  const Case cases[] = {
      {"rises", 1.0f, 0.0f, true, 0.1f},
      {"falls", 1.0f, 0.05f, false, 0.0f},
      {"capped at 1", 0.5f, 0.95f, true, 1.0f},
      {"no period switches at once (on)", 0.0f, 0.0f, true, 1.0f},
      {"no period switches at once (off)", 0.0f, 1.0f, false, 0.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mEngineSoundSwitchPeriod = c.period;
    ship->mEngineBoostVolume = c.start;
    ship->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    ship->UpdateThrustEffects();
    EXPECT_NEAR(ship->mEngineBoostVolume, c.expected, 1e-6f) << c.name;
  }
}

TEST_F(ShipEffectsTest, AnEngineSoundNeedsAnAirSpeed)
{
  SkirmishShip* ship = MakeFlyingShip();
  ship->mEngineSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), ship);
  // The fixture's air speed of 40 must raise no complaint. Checking this first means that the
  // message found below can come only from the second update, with air speed 0.
  ship->UpdateThrustEffects();
  EXPECT_TRUE(Fatals().empty());
  ship->mAirSpeed = 0.0f;
  ship->UpdateThrustEffects();
  EXPECT_TRUE(FatalMentions(u"mAirSpeed > 0.f"));
}

TEST_F(ShipEffectsTest, EngineSoundsShareTheThrustLoudness)
{
  struct Case
  {
    const char* name;
    float speed;
    float thrust;
    bool boosting;
    float boostShareBefore;
    float expectedPitch;
    bool engineOn;
    float engineLoudness;
    bool boostOn;
    float boostLoudness;
  };
  // Air speed 40, pitch 0.5..1.5, top loudness 0.8, switch period 1 s, frames of 0.1 s; the
  // thrust amount is held where the case puts it.
  const Case cases[] = {
      {"cruising at half thrust", 20.0f, 0.5f, false, 0.0f, 1.0f, true, 0.4f, false, 0.0f},
      {"standing still: engine on but silent", 0.0f, 0.0f, false, 0.0f, 0.5f, true, 0.0f, false, 0.0f},
      {"switching to the boost sound", 40.0f, 1.0f, true, 0.4f, 1.5f, true, 0.4f, true, 0.4f},
      {"fully boosted: engine sound off", 60.0f, 1.0f, true, 1.0f, 2.0f, false, 0.0f, true, 0.8f},
      {"boost sound fading out", 40.0f, 1.0f, false, 0.05f, 1.5f, true, 0.8f, false, 0.0f},
  };
  // Pitch is 0.5 + speed / 40, so speed 60 gives 2.0: it is not held at the top pitch. Both sounds
  // split thrust x 0.8 by the boost share after this frame's step. A share of 0.4 rises to 0.5,
  // giving 0.4 each; 0.05 falls to 0, leaving the engine all 0.8 and switching the boost sound
  // off. The engine goes off only at share 1, not at loudness 0, as the case standing still shows.
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mEngineSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), ship);
    ship->mEngineBoostSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), ship);
    ZTRecordingSource engineSource;
    ZTRecordingSource boostSource;
    ship->mEngineSoundDonk->mCorrespondingAudioSource = &engineSource;
    ship->mEngineBoostSoundDonk->mCorrespondingAudioSource = &boostSource;
    // Both start the other way round, so every switch shows.
    ship->mEngineSoundDonk->mIsActive = c.engineOn ? 0 : 1;
    ship->mEngineBoostSoundDonk->mIsActive = c.boostOn ? 0 : 1;
    ship->mVelocity = ZCVector3(c.speed, 0.0f, 0.0f);
    ship->mEffectsThrustAmount = c.thrust;
    // With no acceleration the amount cannot move towards its target, so the loudness depends only
    // on the thrust set above.
    ship->mEffectsThrustAcceleration = 0.0f;
    ship->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    ship->mEngineBoostVolume = c.boostShareBefore;
    ship->mMinEnginePitch = 0.5f;
    ship->mMaxEnginePitch = 1.5f;
    ship->mMaxEngineVolume = 0.8f;

    ship->UpdateThrustEffects();
    EXPECT_NEAR(engineSource.mPitch, c.expectedPitch, 1e-5f) << c.name;
    EXPECT_EQ(ship->mEngineSoundDonk->IsActive() != 0, c.engineOn) << c.name;
    EXPECT_NEAR(ship->mEngineSoundDonk->mLoudness, c.engineLoudness, 1e-5f) << c.name;
    // The loudness has to reach the playing source too, not just the donk's own field.
    EXPECT_NEAR(engineSource.mVolume, c.engineLoudness, 1e-5f) << c.name;
    EXPECT_EQ(ship->mEngineBoostSoundDonk->IsActive() != 0, c.boostOn) << c.name;
    EXPECT_NEAR(ship->mEngineBoostSoundDonk->mLoudness, c.boostLoudness, 1e-5f) << c.name;
    // The boost sound keeps its own pitch.
    EXPECT_EQ(boostSource.mPitch, 1.0f) << c.name;
    // The recording sources live on this iteration's stack while the donks live on, so the
    // pointers must be cleared before the sources go out of scope.
    ship->mEngineSoundDonk->mCorrespondingAudioSource = nullptr;
    ship->mEngineBoostSoundDonk->mCorrespondingAudioSource = nullptr;
  }
}

TEST_F(ShipEffectsTest, TrailLightFollowsTheThrust)
{
  struct Case
  {
    const char* name;
    float thrust;
    bool boosting;
    float expectedRadius;
    float expectedBrightness;
  };
  // Radius 2..10, brightness 0.5..1.5, three times as bright while boosting (the reach is not).
  const Case cases[] = {
      {"no thrust", 0.0f, false, 2.0f, 0.5f},
      {"half thrust", 0.5f, false, 6.0f, 1.0f},
      {"full thrust", 1.0f, false, 10.0f, 1.5f},
      {"boosting", 1.0f, true, 10.0f, 4.5f},
  };
  // Both values run straight from minimum to maximum with the thrust: at 0.5 the radius is 2 + 0.5
  // x 8 = 6 and the brightness 0.5 + 0.5 x 1 = 1. Boosting at full thrust gives 1.5 x 3 = 4.5 and
  // leaves the radius at 10.
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mTrailLight = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), ship);
    // Cleared here so that the check at the end of the case can see the update set it again.
    ship->mTrailLight->mAreLitDonksInvalid = 0;
    ship->mTrailLightMinRadius = 2.0f;
    ship->mTrailLightMaxRadius = 10.0f;
    ship->mTrailLightMinBrightness = 0.5f;
    ship->mTrailLightMaxBrightness = 1.5f;
    ship->mTrailLightBoostMultiplier = 3.0f;
    ship->mEffectsThrustAmount = c.thrust;
    ship->mEffectsThrustAcceleration = 0.0f;
    ship->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    ship->UpdateThrustEffects();
    EXPECT_FLOAT_EQ(ship->mTrailLight->mRadius, c.expectedRadius) << c.name;
    // The squared radius is stored separately and must change along with the radius, or the two
    // would describe different reaches.
    EXPECT_FLOAT_EQ(ship->mTrailLight->mRadiusSquared, c.expectedRadius * c.expectedRadius) << c.name;
    EXPECT_FLOAT_EQ(ship->mTrailLight->mBrightness, c.expectedBrightness) << c.name;
    // A changed reach lights other donks.
    EXPECT_EQ(ship->mTrailLight->mAreLitDonksInvalid, 1) << c.name;
  }
}

TEST_F(ShipEffectsTest, TheInvulnerabilitySoundPlaysOnlyWhileInvulnerable)
{
  struct Case
  {
    const char* name;
    bool invulnerable;
    bool flashing;
    bool wasOn;
    bool expectedOn;
  };
  // Sound already on and sound still off are both tried, so the update must start it, keep it
  // going and stop it. The flash case matters because a shield is active there too, yet only
  // invulnerability may keep the sound on.
  const Case cases[] = {
      {"becoming invulnerable", true, false, false, true},
      {"staying invulnerable", true, false, true, true},
      {"a flash ends it", false, true, true, false},
      {"no shield at all ends it", false, false, true, false},
      {"stays off", false, false, false, false},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mInvulnerabilitySoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), ship);
    ship->mInvulnerabilitySoundDonk->mIsActive = c.wasOn ? 1 : 0;
    ship->mShouldUseInvulnerableMaterial = c.invulnerable ? 1 : 0;
    // The flash starts now, so a duration of 5 s is still running during the tick, while a
    // duration of 0 means no flash at all.
    ship->mShieldFlashStartTime = gGameTime;
    ship->mShieldFlashDuration = c.flashing ? 5.0f : 0.0f;
    ship->Tick();
    EXPECT_EQ(ship->mInvulnerabilitySoundDonk->IsActive() != 0, c.expectedOn) << c.name;
  }
}

TEST_F(ShipEffectsTest, Shields)
{
  struct Case
  {
    const char* name;
    bool invulnerable;
    float sinceFlash;
    float flashDuration;
    float maxHealth;
    bool shieldShown;
    bool invincibleShown;
    float expectedFade;
    float expectedHealth;
  };
  // Health 50; the flash's first value falls by a seventh a second whatever its duration.
  const Case cases[] = {
      {"invulnerable", true, 0.0f, 10.0f, 100.0f, false, true, -1.0f, -1.0f},
      {"flashing", false, 3.5f, 10.0f, 100.0f, true, false, 0.5f, 0.5f},
      {"a short flash falls as fast", false, 0.7f, 1.0f, 100.0f, true, false, 0.9f, 0.5f},
      {"no maximum health: share 0", false, 0.7f, 1.0f, 0.0f, true, false, 0.9f, 0.0f},
      {"flash over", false, 3.5f, 2.0f, 100.0f, false, false, -1.0f, -1.0f},
  };
  // The first value is 1 - time since the flash / 7: 3.5 s gives 0.5 and 0.7 s gives 0.9, even for
  // a flash of only 1 s. The second is health / maximum, 50 / 100 = 0.5, with a maximum of 0
  // giving 0 instead of a division. In the invulnerable case a flash is running as well, and the
  // invincible shield takes its place.
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ZOMaterial* material = MakeMaterial({u"ShipHealth"});
    ZORigidMeshDonk* shield = MakeMeshDonk(ship, material);
    ship->mShieldDonk = shield;
    ship->mShieldDerivedMaterial = ZODerivedMaterial::Create(material, nullptr);
    ship->mInvincibleShieldDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), ship);
    ship->AddVisibleDonk(ship->mInvincibleShieldDonk);
    ship->mInvincibleShieldDonk->SetInvisible(1);
    // Starts hidden where the case expects it shown and the other way round, so the tick has to
    // switch it every time.
    shield->SetInvisible(c.shieldShown ? 1 : 0);
    ship->mHealth = 50.0f;
    ship->mMaxHealth = c.maxHealth;
    ship->mShouldUseInvulnerableMaterial = c.invulnerable ? 1 : 0;
    ship->mShieldFlashStartTime = gGameTime - c.sinceFlash;
    ship->mShieldFlashDuration = c.flashDuration;
    ship->Tick();
    EXPECT_EQ(shield->mInvisible == 0, c.shieldShown) << c.name;
    EXPECT_EQ(ship->mInvincibleShieldDonk->mInvisible == 0, c.invincibleShown) << c.name;
    // A negative expected value marks the cases in which no flash is drawn, where the material's
    // parameter is not checked.
    if (c.expectedFade >= 0.0f)
    {
      const ZCVector4 value = MaterialParam(ship->mShieldDerivedMaterial, u"ShipHealth");
      EXPECT_NEAR(value.mX, c.expectedFade, 1e-5f) << c.name;
      EXPECT_NEAR(value.mY, c.expectedHealth, 1e-5f) << c.name;
      EXPECT_EQ(value.mZ, 0.0f) << c.name;
    }
  }
}

TEST_F(ShipEffectsTest, ADyingShipHidesItsShield)
{
  SkirmishShip* ship = MakeFlyingShip();
  ZORigidMeshDonk* shield = MakeMeshDonk(ship, MakeMaterial({u"ShipHealth"}));
  ship->mShieldDonk = shield;
  // Invulnerability is requested as well, so the test shows that dying takes precedence over it.
  ship->mIsInDeathSequence = 1;
  ship->mShouldUseInvulnerableMaterial = 1;
  ship->Tick();
  EXPECT_NE(shield->mInvisible, 0);
}

TEST_F(ShipEffectsTest, CloakFade)
{
  struct Case
  {
    const char* name;
    float sinceCloak;
    float fadeIn;
    float fadeOut;
    float expected;
    bool atMinimum;
  };
  // Lower bound 0.2, cloak of 10 s.
  const Case cases[] = {
      {"fading in", 0.5f, 2.0f, 2.0f, 0.75f, false},
      {"fade in held at the lower bound", 1.9f, 2.0f, 2.0f, 0.2f, false},
      {"in between: the lower bound once", 5.0f, 2.0f, 2.0f, 0.2f, true},
      {"fading out", 9.5f, 2.0f, 2.0f, 0.75f, false},
      {"a fade in of no length is over at once", 0.0f, 0.0f, 2.0f, 0.2f, false},
      {"a fade out of no length is over at once", 10.0f, 2.0f, 0.0f, 1.0f, false},
  };
  // Fading in, the value is 1 - time / fade time: 1 - 0.5 / 2 = 0.75, while 1.9 s would give 0.05
  // and is held at 0.2. Fading out uses the time left: at 9.5 s of 10 it is 0.5 s, so again 1 -
  // 0.5 / 2 = 0.75. Fade times of 0 must not be divided by; they give the end value, 0.2 or 1.
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mCloakDerivedMaterial = ZODerivedMaterial::Create(MakeMaterial({u"CloakEffect"}), nullptr);
    ship->mIsCloaked = 1;
    ship->mCloakEffectLowerBound = 0.2f;
    ship->mCloakDuration = 10.0f;
    ship->mCloakFadeInTime = c.fadeIn;
    ship->mCloakFadeOutTime = c.fadeOut;
    // The cloak's start is moved back instead of the clock forward, so one call lands at the
    // wanted moment.
    ship->mCloakInitTime = gGameTime - c.sinceCloak;
    ship->UpdateCloakFade();
    const ZCVector4 value = MaterialParam(ship->mCloakDerivedMaterial, u"CloakEffect");
    EXPECT_NEAR(value.mX, c.expected, 1e-5f) << c.name;
    EXPECT_NEAR(value.mW, c.expected, 1e-5f) << c.name;
    // The flag belongs to the stretch between the fades. It stays clear when a fade in merely
    // reaches the lower bound, although the value is 0.2 there too.
    EXPECT_EQ(ship->mIsCloakEffectAtMinimum != 0, c.atMinimum) << c.name;
    EXPECT_EQ(ship->mShouldUseCloakMaterial, 1) << c.name;
  }
}

TEST_F(ShipEffectsTest, TheCloakMaterialFollowsTheCloak)
{
  SkirmishShip* ship = MakeFlyingShip();
  ZORigidMeshDonk* body = MakeMeshDonk(ship, MakeMaterial({}));
  ship->mMainDonk = body;
  ship->mCloakMaterial = MakeMaterial({u"CloakEffect"});
  ship->mCloakDerivedMaterial = ZODerivedMaterial::Create(ship->mCloakMaterial, nullptr);
  ship->mIsCloaked = 1;
  ship->mCloakDuration = 10.0f;
  ship->mCloakInitTime = gGameTime;
  ship->UpdateCloakFade();
  EXPECT_EQ(body->GetMaterial(0), ship->mCloakDerivedMaterial);
  ship->mIsCloaked = 0;
  // The update has to do its work once more after the cloak has ended, since this call is what
  // takes the cloak material off and lets the donk's own material show again.
  ship->UpdateCloakFade();
  EXPECT_EQ(ship->mShouldUseCloakMaterial, 0);
  EXPECT_EQ(body->GetMaterial(0), body->GetOwnMaterial(0));
}

TEST_F(ShipEffectsTest, HealingGlow)
{
  SkirmishShip* ship = MakeFlyingShip();
  SkirmishShip* healer = MakeFlyingShip(ZCVector3(5.0f, 0.0f, 0.0f));
  // Two sections with a material each, so the ship needs one derived material per section;
  // checking index 1 below shows that the second section is not left out.
  ZORigidMeshDonk* glow =
      MakeMeshDonk(ship, std::vector<ZODerivedMaterial*>{MakeMaterial({u"HealingEffect"}), MakeMaterial({u"HealingEffect"})});
  glow->SetInvisible(1);
  ship->mHealingReceivedEffectDonk = glow;
  ship->mHealingReceivedEffectFadeTime = 0.25f;

  ship->SetSupportShipHealingUs(healer);
  // The glow appears as soon as the healer is set, before any tick has raised its strength.
  EXPECT_EQ(glow->mInvisible, 0);
  ship->Tick();
  // One frame adds 0.1 / 0.25 = 0.4.
  EXPECT_FLOAT_EQ(ship->mHealingReceivedEffectStrength, 0.4f);
  ASSERT_EQ(ship->mHealingReceivedEffectDerivedMaterials.GetLength(), 2);
  EXPECT_EQ(glow->GetMaterial(1), ship->mHealingReceivedEffectDerivedMaterials[1]);
  // Three more frames go to 0.8, then to 1.2, which is held at 1, where it stays.
  for (int32 i = 0; i < 3; ++i)
    ship->Tick();
  EXPECT_FLOAT_EQ(ship->mHealingReceivedEffectStrength, 1.0f);
  EXPECT_EQ(MaterialParam(ship->mHealingReceivedEffectDerivedMaterials[0], u"HealingEffect").mX, 1.0f);
  // The materials are made once.
  EXPECT_EQ(ship->mHealingReceivedEffectDerivedMaterials.GetLength(), 2);

  ship->SetSupportShipHealingUs(nullptr);
  ship->Tick();
  // Without a healer the strength falls at the same rate, 1 - 0.4 = 0.6, and the glow must stay
  // visible until it has faded out.
  EXPECT_FLOAT_EQ(ship->mHealingReceivedEffectStrength, 0.6f);
  EXPECT_EQ(glow->mInvisible, 0);
  // Death does not wait for the fade: another ordinary step would leave 0.2, but the strength
  // drops to 0 and the glow is hidden in the same tick.
  ship->mIsInDeathSequence = 1;
  ship->Tick();
  EXPECT_EQ(ship->mHealingReceivedEffectStrength, 0.0f);
  EXPECT_NE(glow->mInvisible, 0);
}

TEST_F(ShipEffectsTest, AHealingGlowWithoutFadeTimeSwitchesAtOnce)
{
  SkirmishShip* ship = MakeFlyingShip();
  SkirmishShip* healer = MakeFlyingShip(ZCVector3(5.0f, 0.0f, 0.0f));
  ship->mHealingReceivedEffectFadeTime = 0.0f;
  // The field is set directly instead of through SetSupportShipHealingUs, and the test gives the
  // ship no glow donk, so only the strength is checked. A fade time of 0 cannot be divided by, so
  // the strength jumps to 1 and back to 0 in one update each.
  ship->mSupportShipHealingUs = healer;
  ship->UpdateHealingGlow();
  EXPECT_EQ(ship->mHealingReceivedEffectStrength, 1.0f);
  ship->mSupportShipHealingUs = nullptr;
  ship->UpdateHealingGlow();
  EXPECT_EQ(ship->mHealingReceivedEffectStrength, 0.0f);
}

TEST_F(ShipEffectsTest, ClearPitchUnlessStunned)
{
  SkirmishShip* ship = MakeFlyingShip();
  ship->mDesiredRotation.mPitch = 300;
  // While the ship is stunned the call must leave the wanted pitch as it is; once the flag is
  // cleared, the same call sets it to 0.
  ship->mIsEMPd = 1;
  ship->ClearPitchUnlessStunned();
  EXPECT_EQ(ship->mDesiredRotation.mPitch, 300);
  ship->mIsEMPd = 0;
  ship->ClearPitchUnlessStunned();
  EXPECT_EQ(ship->mDesiredRotation.mPitch, 0);
}
}  // namespace
