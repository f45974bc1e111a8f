// A ship's damage rules (fake thrust, friendly fire, a bot attacker's modifier, a healing support
// ship's absorption, a held powerup that softens a lethal blow), the hit, impact and destruction
// rumble of a local human pilot, and what a bot's ship tells its brain or does when it is hit or
// blocked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ai/NavMeshInteractor.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/world/JointEntities.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/bots/BotFixture.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/weapons/SkirmishGun.h"

namespace
{
class ZTRumbleRecorder : public ZUPlatformForceFeedbackManager
{
public:
  ZTRumbleRecorder() : mSaved(gForceFeedbackManager) { gForceFeedbackManager = this; }
  ~ZTRumbleRecorder() override { gForceFeedbackManager = mSaved; }
  void Vibrate(int32 inController, float inLeft, float inRight, float inDuration) override
  {
    (void)inController;
    mCalls.push_back({inLeft, inRight, inDuration});
  }
  struct Call
  {
    float left;
    float right;
    float duration;
  };
  std::vector<Call> mCalls;
  ZUPlatformForceFeedbackManager* mSaved;
};

class ShipDamageTest : public ZTPilotTest
{
public:
  // A support ship of faction 1 whose beam gun costs inCostPerSecond energy per damage point.
  SkirmishSupportShip* MakeHealer(float inCostPerSecond, float inEnergy)
  {
    SkirmishSupportShip* support = static_cast<SkirmishSupportShip*>(MakeShip(SkirmishSupportShip::sClass));
    SkirmishSupportBeamGun* gun = static_cast<SkirmishSupportBeamGun*>(
        ZFCreateObject(SkirmishSupportBeamGun::sClass, ZUID(u"Beam", 2), mSpawnSector->GetAbsoluteContainer(),
                       nullptr, nullptr, 0));
    gun->mBeams.Append(BeamGunLevel());
    gun->mBeams[0].mCostToFirePerSecond = inCostPerSecond;
    gun->mStrength = 0;
    support->mBeamGun = gun;
    support->mEnergy = inEnergy;
    support->mIsShooting = 1;
    return support;
  }
};

TEST_F(ShipDamageTest, DamageRules)
{
  struct Case
  {
    const char* name;
    bool fakeThrust;
    bool friendly;
    bool botAttacker;
    float healerCost;  // < 0: no healer
    float healerEnergy;
    float amount;
    float health;
    float expectedHealth;
    float expectedHealerEnergy;
    int drainedLines;
  };
  const Case cases[] = {
      {"fake thrust ignores 999", true, false, false, -1, 0, 999, 5000, 5000, 0, 0},
      {"fake thrust takes 1000", true, false, false, -1, 0, 1000, 5000, 4000, 0, 0},
      {"friendly fire ignored", false, true, false, -1, 0, 50, 100, 100, 0, 0},
      {"a bot's modifier doubles", false, false, true, -1, 0, 20, 100, 60, 0, 0},
      {"healer with energy keeps 1 health", false, false, false, 10, 50, 200, 100, 1, 30, 0},
      {"healer not reached by a small hit", false, false, false, 10, 50, 40, 100, 60, 50, 0},
      {"drained healer lets it die", false, false, false, 10, 5, 200, 100, 0, 0, 2},
      {"healer with no cost absorbs nothing", false, false, false, 0, 50, 200, 100, 0, 50, 0},
  };
  SetRole(ENPT_SinglePlayer);
  for (const Case& c : cases)
  {
    ZTestLogCapture log;
    SkirmishShip* ship = MakePilotedShip(2, ZCVector3(0.0f, 0.0f, 0.0f));
    ship->mMaxHealth = c.health;
    ship->mHealth = c.health;
    ship->mFakeThrust = c.fakeThrust ? 1 : 0;
    SkirmishShip* attacker = MakePilotedShip(c.friendly ? 2 : 1, ZCVector3(10.0f, 0.0f, 0.0f));
    attacker->mAvatar->mIsHumanControlled = c.botAttacker ? 0 : 1;
    attacker->mDamageModifier = 2.0f;
    SkirmishSupportShip* healer = c.healerCost >= 0.0f ? MakeHealer(c.healerCost, c.healerEnergy) : nullptr;
    ship->mSupportShipHealingUs = healer;

    ship->TakeDamage(c.amount, attacker->mAvatar);
    EXPECT_FLOAT_EQ(ship->mHealth, c.expectedHealth) << c.name;
    if (healer)
    {
      EXPECT_FLOAT_EQ(healer->mEnergy, c.expectedHealerEnergy) << c.name;
      EXPECT_EQ(healer->mIsShooting != 0, c.drainedLines == 0) << c.name;
    }
    int drained = 0;
    for (const std::u16string& line : log.Lines())
      drained += line == u"Ship is now drained of all energy" ? 1 : 0;
    EXPECT_EQ(drained, c.drainedLines) << c.name;
    EXPECT_EQ(ship->mIsInDeathSequence != 0, c.expectedHealth <= 0.0f) << c.name;
  }
}

// A held special powerup set to use itself on a blow above the ship's health takes that blow
// down to its fraction, once, and only from the special powerup slot.
TEST_F(ShipDamageTest, AnAutoUsePowerupInTheSpecialSlotSoftensALethalBlow)
{
  struct Case
  {
    const char* name;
    int32 condition;
    float fraction;
    bool inSpecialSlot;
    float amount;
    float expectedHealth;
    bool expectUsed;
  };
  // Health 100.
  const Case cases[] = {
      {"lethal blow quartered", 1, 0.25f, true, 200, 50, true},
      {"fraction 0 takes nothing", 1, 0.0f, true, 400, 100, true},
      {"a blow the ship survives leaves it held", 1, 0.25f, true, 60, 40, false},
      {"another condition never auto-uses", 0, 0.25f, true, 200, 0, false},
      {"held outside the special slot", 1, 0.25f, false, 200, 0, false},
  };
  SetRole(ENPT_SinglePlayer);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = MakePilotedShip(2, ZCVector3(0.0f, 0.0f, 0.0f));
    SkirmishGambitPowerup* shield = ItemTemplate<SkirmishGambitPowerup>(u"Aegis");
    shield->mAutoUseCondition = c.condition;
    shield->mAutoUseDamageTakenFraction = c.fraction;
    shield->mActiveTime = 5.0f;
    ASSERT_NE(ship->mInventory.AddItem(shield, 1), nullptr);
    int32 index = -1;
    auto* held = static_cast<SkirmishGambitPowerup*>(
        ship->mInventory.FindItemOfClass(SkirmishGambitPowerup::sClass, &index));
    ASSERT_NE(held, nullptr);
    // A special powerup taken takes the special slot; the case outside it empties the slot.
    ship->mInventory.SetActiveItemIndex(c.inSpecialSlot ? index : -1, 3);

    ship->TakeDamage(c.amount, nullptr);
    EXPECT_FLOAT_EQ(ship->mHealth, c.expectedHealth);
    EXPECT_EQ(held->mTimeUsed == gGameTime, c.expectUsed);
  }
}

TEST_F(ShipDamageTest, HitsRumbleByLostHealthAndFlashTheShield)
{
  struct Case
  {
    float health;
    float strength;
  };
  const Case cases[] = {{100.0f, 0.4f}, {70.0f, 0.4f}, {40.0f, 0.6f}, {0.0f, 1.0f}};
  for (const Case& c : cases)
  {
    ZTRumbleRecorder rumble;
    mShip->mHealth = c.health;
    mShip->mShieldFlashStartTime = 0.0f;
    mBrain->mDamageFlashStartTime = 0.0f;
    mShip->HandleHit(nullptr, 1, nullptr);
    ASSERT_EQ(rumble.mCalls.size(), 1u) << c.health;
    EXPECT_FLOAT_EQ(rumble.mCalls[0].left, c.strength) << c.health;
    EXPECT_FLOAT_EQ(rumble.mCalls[0].right, c.strength) << c.health;
    EXPECT_FLOAT_EQ(rumble.mCalls[0].duration, 0.1f);
    EXPECT_FLOAT_EQ(mBrain->mDamageFlashStartTime, gGameTime);
    EXPECT_FLOAT_EQ(mShip->mShieldFlashStartTime, gGameTime);
  }
  // An undamageable ship shows nothing; another player's ship does not rumble this controller.
  ZTRumbleRecorder rumble;
  mShip->mIsDamageable = 0;
  mShip->HandleHit(nullptr, 1, nullptr);
  mShip->mIsDamageable = 1;
  SkirmishShip* other = MakePilotedShip(2, ZCVector3(20.0f, 0.0f, 0.0f));
  other->mShieldFlashStartTime = 0.0f;
  other->HandleHit(nullptr, 1, nullptr);
  EXPECT_TRUE(rumble.mCalls.empty());
  EXPECT_FLOAT_EQ(other->mShieldFlashStartTime, gGameTime);
}

TEST_F(ShipDamageTest, BlockingImpactsRumbleBySpeedAndDestructionAtFull)
{
  struct Case
  {
    float speed;
    bool blocks;
    size_t calls;
    float strength;
  };
  const Case cases[] = {{10.0f, true, 1, 10.0f * 10.0f / 900.0f},
                        {30.0f, true, 1, 0.3f},
                        {0.0f, true, 0, 0.0f},
                        {10.0f, false, 0, 0.0f}};
  for (const Case& c : cases)
  {
    ZTRumbleRecorder rumble;
    SkirmishShip* wall = MakeShip(nullptr, ZCVector3(5.0f, 0.0f, 0.0f));
    wall->mCanBlock = c.blocks ? 1 : 0;
    mShip->mVelocity = ZCVector3(c.speed, 0.0f, 0.0f);
    ZCHitRecord hit;
    mShip->HandleImpact(wall, &hit);
    ASSERT_EQ(rumble.mCalls.size(), c.calls) << c.speed;
    if (c.calls)
    {
      EXPECT_FLOAT_EQ(rumble.mCalls[0].left, c.strength) << c.speed;
      EXPECT_FLOAT_EQ(rumble.mCalls[0].duration, 0.05f) << c.speed;
    }
  }
  ZTRumbleRecorder rumble;
  mShip->Destroy();
  ASSERT_EQ(rumble.mCalls.size(), 1u);
  EXPECT_FLOAT_EQ(rumble.mCalls[0].left, 1.0f);
  EXPECT_FLOAT_EQ(rumble.mCalls[0].duration, 1.0f);
  EXPECT_EQ(mAvatar->mMainEntity, nullptr) << "the pilot's brain was told the ship is gone";
  mShip = nullptr;
}
}  // namespace

namespace
{
class BotShipDamageTest : public ZTBotTest
{
public:
  // A flying bot of faction 2 with one recording component, at full health.
  SkirmishShip* FlyingBot(SkirmishLocalAIBrain*& outBot)
  {
    outBot = SpawnBot(1);
    SkirmishShip* ship = outBot ? Fly(outBot) : nullptr;
    if (!ship)
      return nullptr;
    ZUArray<ZOAIComponent*> templates;
    templates.Append(ComponentTemplate(ZTRecordingComponent::sClass));
    outBot->mAIController.SetComponents(&templates);
    ship->mIsDamageable = 1;
    ship->mMaxHealth = 100.0f;
    ship->mHealth = 100.0f;
    ship->mDamageModifier = 1.0f;
    return ship;
  }

  // An entity at inLocation whose main donk blocks movement when inBlocks.
  ZEEntity* Obstacle(bool inBlocks, ZOClass* inClass = nullptr)
  {
    ZEEntity* entity = mUniverse->SpawnEntity(inClass ? inClass : ZEEntity::sClass, ZCVector3(5.0f, 0.0f, 0.0f),
                                              ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), entity);
    donk->mOwner = entity;
    donk->mIsMovementBlocking = inBlocks ? 1 : 0;
    entity->mMainDonk = donk;
    entity->mCanBlock = 1;
    return entity;
  }
};

// A hit on a bot's ship tells the bot's components who dealt it; a hit that is ignored first
// (a friend's, or one of no damage) tells nothing.
TEST_F(BotShipDamageTest, ABotsShipTellsItsBrainWhoHitIt)
{
  struct Case
  {
    const char* name;
    int32 attackerFaction;
    float amount;
    bool told;
  };
  const Case cases[] = {{"an enemy's hit", 1, 10.0f, true},
                        {"a friend's hit", 2, 10.0f, false},
                        {"a hit of no damage", 1, 0.0f, false}};
  for (const Case& c : cases)
  {
    SkirmishLocalAIBrain* bot = nullptr;
    SkirmishShip* ship = FlyingBot(bot);
    ASSERT_NE(ship, nullptr) << c.name;
    SkirmishShip* attacker = MakePilotedShip(c.attackerFaction, ZCVector3(10.0f, 0.0f, 0.0f));
    ship->TakeDamage(c.amount, attacker->mAvatar);
    const ZTRecordingComponent* recorder = static_cast<ZTRecordingComponent*>(bot->mAIController.mComponents[0]);
    EXPECT_EQ(recorder->LastAttacker(), c.told ? attacker->mAvatar : nullptr) << c.name;
  }
}

// On the authority a bot's ship that runs into something blocking (not a ship) changes course:
// it reverses an orbit it flies, or takes a survival detour, or turns away along the hit's normal,
// snapped to one of 32 headings, at full speed. It leaves its course alone while it follows a
// route (outside survival), and so does a human's ship or a client's copy.
TEST_F(BotShipDamageTest, ABlockedBotShipChangesCourse)
{
  enum EKind
  {
    EK_Plain,
    EK_OrbitZero,
    EK_OrbitUp,
    EK_OrbitDown,
    EK_Survival,
    EK_OnARoute,
    EK_OnARouteInSurvival,
    EK_AShip,
    EK_NotBlocking,
    EK_APushField,
    EK_Human,
    EK_Client,
  };
  struct Case
  {
    const char* name;
    EKind kind;
    bool turned;           // desired heading and velocity from the normal
    float orbitZ;          // expected orbit direction's z (NaN: untouched)
    bool detour;           // a survival detour goal was set
  };
  const float untouched = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"turns along the normal", EK_Plain, true, untouched, false},
      {"a zero orbit goes down", EK_OrbitZero, false, -1.0f, false},
      {"an upward orbit stays up", EK_OrbitUp, false, 1.0f, false},
      {"a downward orbit goes up", EK_OrbitDown, false, 1.0f, false},
      {"survival takes a detour", EK_Survival, false, untouched, true},
      {"a route leads round", EK_OnARoute, false, untouched, false},
      {"survival ignores the route", EK_OnARouteInSurvival, false, untouched, true},
      {"another ship", EK_AShip, false, untouched, false},
      {"nothing blocking", EK_NotBlocking, false, untouched, false},
      {"a push field", EK_APushField, true, untouched, false},
      {"a human's ship", EK_Human, false, untouched, false},
      {"a client's copy", EK_Client, false, untouched, false},
  };
  for (const Case& c : cases)
  {
    SkirmishLocalAIBrain* bot = nullptr;
    SkirmishShip* ship = FlyingBot(bot);
    ASSERT_NE(ship, nullptr) << c.name;
    ship->mAirSpeed = 40.0f;
    ship->mLocation = ZCVector3(1.0f, 2.0f, 0.0f);
    ship->mDesiredVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
    ship->mDesiredRotation.mYaw = 123;
    bot->mHasOrbitBeenInited = 0;
    bot->mOrbitDirection = ZCVector3(0.0f, 0.0f, 0.0f);
    bot->mGoalLocationForSurvivalFlee = ZCVector3(0.0f, 0.0f, 0.0f);
    if (c.kind == EK_OrbitZero || c.kind == EK_OrbitUp || c.kind == EK_OrbitDown)
    {
      bot->mHasOrbitBeenInited = 1;
      bot->mOrbitDirection = ZCVector3(0.0f, 0.0f, c.kind == EK_OrbitUp ? 1.0f : c.kind == EK_OrbitDown ? -1.0f : 0.0f);
    }
    mSkirmish->mInSurvivalMode = c.kind == EK_Survival || c.kind == EK_OnARouteInSurvival ? 1 : 0;
    if (c.kind == EK_OnARoute || c.kind == EK_OnARouteInSurvival)
    {
      ZOAICNavMeshInteractor* interactor = ZFCreateObjectOfClass<ZOAICNavMeshInteractor>(ZUID(), ship);
      interactor->mPath.Append(ZCVector3(50.0f, 0.0f, 0.0f));
      bot->mAIController.mNavMeshInteractor = interactor;
    }
    if (c.kind == EK_Human)
      bot->mAvatar->mIsHumanControlled = 1;
    ZEEntity* other = c.kind == EK_AShip       ? MakeShip(nullptr, ZCVector3(5.0f, 0.0f, 0.0f))
                      : c.kind == EK_APushField ? Obstacle(false, ZEPushField::sClass)
                                                : Obstacle(c.kind != EK_NotBlocking);
    if (c.kind == EK_AShip && other->mMainDonk)
      other->mMainDonk->mIsMovementBlocking = 1;
    ZCHitRecord hit;
    hit.mNormal = ZCVector3(0.0f, 1.0f, 0.5f);
    mEngine->mNetPlayType = c.kind == EK_Client ? ENPT_Client : ENPT_SinglePlayer;
    ship->HandleImpact(other, &hit);
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    mSkirmish->mInSurvivalMode = 0;

    if (c.turned)
    {
      // (0, 1) is a quarter turn clockwise: -16384, as 16 bits 49152, already on a snap heading.
      EXPECT_EQ(ship->mDesiredRotation.mYaw & 0xFFFF, 49152) << c.name;
      EXPECT_FLOAT_EQ(ship->mDesiredVelocity.mX, 0.0f) << c.name;
      EXPECT_FLOAT_EQ(ship->mDesiredVelocity.mY, 40.0f) << c.name;
      EXPECT_FLOAT_EQ(ship->mDesiredVelocity.mZ, 0.0f) << c.name;
    }
    else
    {
      EXPECT_EQ(ship->mDesiredRotation.mYaw, 123) << c.name;
      EXPECT_FLOAT_EQ(ship->mDesiredVelocity.mX, 10.0f) << c.name;
    }
    if (std::isnan(c.orbitZ))
      EXPECT_FLOAT_EQ(bot->mOrbitDirection.mZ, c.kind == EK_OrbitUp ? 1.0f : 0.0f) << c.name;
    else
      EXPECT_FLOAT_EQ(bot->mOrbitDirection.mZ, c.orbitZ) << c.name;
    const ZCVector3 goal = bot->mGoalLocationForSurvivalFlee;
    if (c.detour)
    {
      // Up x (10, 0, 0) is (0, 10, 0), down x it (0, -10, 0); half as far again from the ship.
      EXPECT_FLOAT_EQ(goal.mX, 1.0f) << c.name;
      EXPECT_TRUE(goal.mY == 2.0f + 15.0f || goal.mY == 2.0f - 15.0f) << c.name << " " << goal.mY;
    }
    else
    {
      EXPECT_FLOAT_EQ(goal.mX, 0.0f) << c.name;
      EXPECT_FLOAT_EQ(goal.mY, 0.0f) << c.name;
    }
  }
}
}  // namespace
