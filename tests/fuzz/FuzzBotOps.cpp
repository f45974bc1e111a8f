// The bots' script operations fired on a bot of a small scene: a bot (avatar, brain, a controller
// holding a state machine, a ship spotter and a navigation interactor) flying a fighter, an
// escape pod, a support ship, a flagship, a frigate, a rammer or nothing, with health and energy from the input (zero, negative,
// NaN, huge); other ships (enemy, friendly, destroyed, a pod), an object that is no entity.
// Bytes choose the operation from one table of classes, its own members (numbers from the input,
// negative, NaN and huge among them), what every pin the operations read or write holds (unlinked,
// null, one of the scene's objects, or a variable of another type) and the spotter's lists (nulls
// and destroyed entries among them), then fire it. Only the designer texts the operations are
// meant to stop with may end a case (through the fatal hook); any other fatal text is a fault.
#include "tests/fuzz/FuzzTarget.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/ai/AIComponents.h"
#include "engine/ai/StateMachine.h"
#include "engine/core/Zarnith.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelStateMachine.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/bots/BotAimOps.h"
#include "velmora/bots/BotMoveOps.h"
#include "velmora/bots/BotNavOps.h"
#include "velmora/bots/BotPodOps.h"
#include "velmora/bots/BotPowerupOps.h"
#include "velmora/bots/BotStateOps.h"
#include "velmora/bots/BotSurvivalOps.h"
#include "velmora/bots/BotTargetOps.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/bots/SkirmishShipAI.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace bot_ops_fuzz
{
bool sStopped = false;

// The texts an operation may stop the program with (a designer's data error); anything else
// reaching the fatal hook is a fault of the operations.
const char16_t* const kDesignerTexts[] = {
    u"AI Strudel Error: Defend Target Entity has mWanderSpeed set outside the acceptable bounds of 0.0 to 1.0",
    u"needs a radius set in the SkirmishAssaultTargetEntity",
    // The support-ship operation on a bot flying another class of ship.
    u"IsOfClass( SkirmishSupportShip::sClass )",
    u"The mAimModifier for a bomber is not set between 0 to 1 correctly",
    u"The mAimModifier for a flagship is not set between 0 to 1 correctly",
    // The aim operations on a bot flying the wrong class of ship (or a flagship without a gun).
    u"Failure: fighter \n",
    u"Failure: flagShip && fg \n",
};

void OnFatal(const ZChar* inText)
{
  const std::u16string text(inText ? inText : u"");
  bool designer = false;
  for (const char16_t* allowed : kDesignerTexts)
    designer = designer || text.find(allowed) != std::u16string::npos;
  ZT_FUZZ_CHECK(designer);
  sStopped = true;
}

// The table of operation classes a case picks from; more families join by adding their classes.
std::vector<ZOClass*> Classes()
{
  return {ZOSOSkirmishGetAllBots::sClass,
          ZOSOSkirmishShipShouldPickupPowerup::sClass,
          ZOSAIBomberFlee::sClass,
          ZOSAISkirmishShipDefendCapturePoint::sClass,
          ZOSAISkirmishShipDefendTargetEntity::sClass,
          ZOSAISkirmishSupportShipDefendTarget::sClass,
          ZOSOAreShipsClosing::sClass,
          ZOSOMoveToShipProjectedPostion::sClass,
          ZOSOToggleShooting::sClass,
          ZOSOSkirmishGetSpottedEnemy::sClass,
          ZOSOSkirmishShipGetCurrentDefenseTarget::sClass,
          ZOSOSkirmishShipGetBestCapturePoint::sClass,
          ZOSOSkirmishShipGetBestPriorityTarget::sClass,
          ZOSOSkirmishShipGetBestStation::sClass,
          ZOSOSkirmishShipGetBestTurret::sClass,
          ZOSOSkirmishShipGetBestPickup::sClass,
          ZOSOSkirmishSupportShipGetBestTarget::sClass,
          ZOSOSkirmishIsEntityAttackable::sClass,
          ZOSOSkirmishIsEntityHealable::sClass,
          ZOSOGetNearestEntityOfClass::sClass,
          ZOSOSkirmishShipNavMeshSetPathToEntity::sClass,
          ZOSOSkirmishShipNavMeshSetPathToLocation::sClass,
          ZOSOSkirmishShipNavMeshFollowSetPath::sClass,
          ZOSOSkirmishShipNavMeshHasPath::sClass,
          ZOSOSkirmishShipNavMeshClearPath::sClass,
          ZOSOSkirmishShipNavMeshGetBestTargetAnywhere::sClass,
          ZOSOGetNearestRespawnObject::sClass,
          ZOSOCanRespawn::sClass,
          ZOSORespawnSkirmishShip::sClass,
          ZOSOGrabAIState::sClass,
          ZOSOGrabGameType::sClass,
          ZOSOShipTryToEnterWormhole::sClass,
          ZOSOShipIsAtWormholeEnterance::sClass,
          ZOSOShipWormholeRoll::sClass,
          ZOSOBomberDoesTargetBlockProjectedTarget::sClass,
          ZOSOBomberFollowTarget::sClass,
          ZOSOBomberReturnProjectedTarget::sClass,
          ZOSOShouldBomberFire::sClass,
          ZOSOSkirmishFighterUpdateDesiredAimedAtLocation::sClass,
          ZOSOSkirmishFlagShipUpdateAimedAtLocation::sClass,
          ZOSOSkirmishFrigateUpdateAimedAtLocation::sClass,
          ZOSOSkirmishSupportShipShouldFire::sClass,
          ZOSOEscapePodNearestEnemy::sClass,
          ZOSOEscapePodFindFaceToFlee::sClass,
          ZOSOIsEscapePodDieing::sClass,
          ZOSOSkirmishShipGetSpottedPowerup::sClass,
          ZOSOSkirmishShipHasPowerup::sClass,
          ZOSOSkirmishShipUsePowerupIfAble::sClass,
          ZOSOUseCurrentPowerup::sClass,
          ZOSOSkirmishSurvivalFighterFindAndPursueTarget::sClass,
          ZOSOSkirmishSurvivalBomberFindAndPursueTarget::sClass,
          ZOSOSkirmishSurvivalFrigateFindAndPursueTarget::sClass,
          ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget::sClass,
          ZOSOSkirmishSurvivalRammerFindAndPursueTarget::sClass,
          ZOSOSkirmishSurvivalSupportFindAndPursueTarget::sClass};
}

// Every pin name the operations read or write; "Location" is a vector pin.
const char16_t* const kPins[] = {
    u"AssignedDefenseTarget", u"AttackTarget",    u"BestTarget",          u"DefendTarget",     u"Entity",
    u"NearestObject",         u"RespawnObject",   u"SpottedCapturePoint", u"SpottedEnemy",     u"Target",
    u"TargetEntity",          u"Location",        u"ProjectedLocation",   u"NewProjectedLocation",
    u"Nearest",               u"SpottedPowerUpObj", u"PowerUpToCheckStr", u"PowerupName"};

// The outputs the operations name, so that their choices are looked up (and fired into nothing).
const char16_t* const kOutputs[] = {u"Success", u"Failure", u"True", u"False", u"Attackable", u"Away"};

// What a string pin may hold: the powerup names the rules match, one in the wrong case, nothing.
const char16_t* const kPowerupNames[] = {u"Cloak",       u"EnergyFlux",     u"Invincibility", u"WarpSpeed",
                                         u"WeaponOverdrive", u"DisguisedProximityMine", u"cloak", u"", u"none"};

const float kSpecials[] = {0.0f, -1.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 0.5f, 2.0f};

float FloatOf(uint8_t inValue)
{
  return inValue < 8 ? kSpecials[inValue] : float(int32(inValue) - 128) * 0.25f;
}

int32 IntOf(uint8_t inValue)
{
  return (inValue & 0x80) ? (inValue & 0x40 ? int32(0x7FFFFFF0) : int32(0x80000000u)) + (inValue & 0x0F)
                          : int32(inValue) - 16;
}

template <class T>
T* Rooted(ZOClass* inClass = T::sClass)
{
  T* object = static_cast<T*>(ZFCreateObject(inClass, ZUID(u"FuzzBotOps", 2), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  return object;
}

struct World
{
  SkirmishDeathMatchGameLogic* mLogic = nullptr;
  SkirmishAvatar* mBotAvatar = nullptr;
  SkirmishLocalAIBrain* mBot = nullptr;
  ZOAICStateMachine* mMachine = nullptr;
  ZOAICSkirmishShipSpotter* mSpotter = nullptr;
  ZOAICSkirmishShipNavMeshInteractor* mInteractor = nullptr;
  // The bot's own ship kinds: fighter, escape pod, support ship, flagship, frigate, rammer.
  SkirmishShip* mOwnShips[6] = {};
  // What pins and lists may hold: index 0 is null.
  std::vector<ZOObject*> mPicks;
  int32 mEntityCount = 0;
};

SkirmishShip* SpawnShip(ZOClass* inClass, const ZCVector3& inLocation, int32 inFaction, bool inDestroyed)
{
  SkirmishShip* ship =
      static_cast<SkirmishShip*>(gUniverse->SpawnEntity(inClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ship->SetIsRoot(true);
  ship->mHealth = ship->mMaxHealth = 100.0f;
  ship->mEnergy = ship->mMaxEnergy = 100.0f;
  ship->mIsDamageable = 0;
  if (inFaction > 0)
  {
    SkirmishAvatar* avatar = Rooted<SkirmishAvatar>();
    avatar->mFaction = inFaction;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    gUniverse->mAvatars.Append(avatar);
  }
  if (inDestroyed)
    ship->SetFlags(EOF_IsDestroyed);
  return ship;
}

World& WorldOnce()
{
  static World* sWorld = nullptr;
  if (sWorld)
    return *sWorld;
  ZTStartGameObjectFuzzing();
  gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->SetIsRoot(true);
  gIsEditor = 0;
  gFrameDeltaTime = 1.0f / 60.0f;

  sWorld = new World;
  World& w = *sWorld;
  w.mLogic = Rooted<SkirmishDeathMatchGameLogic>();
  w.mLogic->mTeamClass = ZOTeam::sClass;
  w.mLogic->mDefaultTeamCount = 2;
  w.mLogic->mMasterBrain = Rooted<SkirmishAIMasterBrain>();

  // The bot: avatar, brain and controller with its three components.
  w.mBotAvatar = Rooted<SkirmishAvatar>();
  w.mBotAvatar->mFaction = 1;
  w.mBot = Rooted<SkirmishLocalAIBrain>();
  w.mBot->mAvatar = w.mBotAvatar;
  w.mBotAvatar->mBrain = w.mBot;
  gUniverse->mAvatars.Append(w.mBotAvatar);
  ZCAIComponentController& controller = w.mBot->mAIController;
  controller.SetAvatar(w.mBotAvatar);
  w.mMachine = Rooted<ZOAICStateMachine>();
  w.mSpotter = Rooted<ZOAICSkirmishShipSpotter>();
  w.mInteractor = Rooted<ZOAICSkirmishShipNavMeshInteractor>();
  for (ZOAIComponent* component : {static_cast<ZOAIComponent*>(w.mMachine), static_cast<ZOAIComponent*>(w.mSpotter),
                                   static_cast<ZOAIComponent*>(w.mInteractor)})
  {
    component->SetOwnerController(&controller);
    controller.mComponents.Append(component);
  }
  controller.mNavMeshInteractor = w.mInteractor;
  ZOStateMachine* asset = Rooted<ZOStateMachine>();
  asset->mEntryState = ZUString(u"Idle");
  ZOStrudelStateMachineState* state = Rooted<ZOStrudelStateMachineState>();
  state->mName = ZUString(u"Idle");
  asset->mStrudelStates.Append(state);
  w.mMachine->SetStateMachine(asset);

  // Where a respawned ship comes in, one for each side.
  for (int32 faction = 1; faction <= 2; ++faction)
  {
    ZEPlayerGenerator* generator = static_cast<ZEPlayerGenerator*>(gUniverse->SpawnEntity(
        ZEPlayerGenerator::sClass, ZCVector3(-90.0f + 180.0f * float(faction - 1), 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
        nullptr, nullptr));
    generator->SetIsRoot(true);
    generator->mFaction = faction;
    generator->mIsEnabled = 1;
    w.mLogic->mSpawnLocationsInLevel.Append(generator);
  }
  w.mOwnShips[0] = SpawnShip(SkirmishShip::sClass, ZCVector3(0.0f, 0.0f, 0.0f), 0, false);
  w.mOwnShips[1] = SpawnShip(EscapePod::sClass, ZCVector3(0.0f, 0.0f, 0.0f), 0, false);
  w.mOwnShips[2] = SpawnShip(SkirmishSupportShip::sClass, ZCVector3(0.0f, 0.0f, 0.0f), 0, false);
  w.mOwnShips[3] = SpawnShip(SkirmishFlagShip::sClass, ZCVector3(0.0f, 0.0f, 0.0f), 0, false);
  w.mOwnShips[4] = SpawnShip(SkirmishMissileFrigate::sClass, ZCVector3(0.0f, 0.0f, 0.0f), 0, false);
  w.mOwnShips[5] = SpawnShip(SkirmishRammer::sClass, ZCVector3(0.0f, 0.0f, 0.0f), 0, false);
  for (SkirmishShip* own : w.mOwnShips)
    own->mAvatar = w.mBotAvatar;

  w.mPicks.push_back(nullptr);
  w.mPicks.push_back(SpawnShip(SkirmishShip::sClass, ZCVector3(40.0f, 10.0f, 0.0f), 2, false));
  w.mPicks.push_back(SpawnShip(SkirmishShip::sClass, ZCVector3(-30.0f, 5.0f, 0.0f), 1, false));
  w.mPicks.push_back(SpawnShip(SkirmishShip::sClass, ZCVector3(20.0f, -20.0f, 0.0f), 2, true));
  w.mPicks.push_back(SpawnShip(EscapePod::sClass, ZCVector3(60.0f, 0.0f, 0.0f), 2, false));
  w.mPicks.push_back(SpawnShip(SkirmishSupportShip::sClass, ZCVector3(0.0f, 30.0f, 0.0f), 1, false));
  // No entity at all, and a ship without avatar.
  w.mPicks.push_back(w.mLogic->mMasterBrain);
  w.mPicks.push_back(SpawnShip(SkirmishShip::sClass, ZCVector3(5.0f, 5.0f, 0.0f), 0, false));
  w.mEntityCount = gUniverse->mSpawnSector ? gUniverse->mSpawnSector->mEntities.GetLength() : 0;
  return w;
}

// Entities a case spawned (a respawned ship) go again; the bot's own ships come back to it.
void Restore(World& ioWorld)
{
  ZOSector* sector = gUniverse->mSpawnSector;
  while (sector && sector->mEntities.GetLength() > ioWorld.mEntityCount)
  {
    ZEEntity* entity = sector->mEntities[sector->mEntities.GetLastIndex()];
    if (entity && !entity->IsAnyFlags(EOF_IsDestroyed))
      entity->Destroy();
    sector->mEntities.RemoveAt(sector->mEntities.GetLastIndex());
  }
  for (SkirmishShip* own : ioWorld.mOwnShips)
  {
    own->mTimeToLive = 0.0f;
    own->mSkirmhole = nullptr;
    own->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    own->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  }
  ioWorld.mInteractor->ClearPath();
  ioWorld.mSpotter->mSpottedEnemies.Reset();
  ioWorld.mSpotter->mSpottedEOI.Reset();
}

ZOObject* Pick(World& inWorld, uint8_t inValue)
{
  return inWorld.mPicks[inValue % inWorld.mPicks.size()];
}

// A pin linked to a variable chosen by the input: unlinked, an object (null, the bot's own ship or
// a pick), an int, a float, a vector (NaN and huge among its values), a string (a powerup name) or
// the name of the powerup the bot holds.
void Link(ZOStrudelOperation* inOp, const char16_t* inPin, ZTFuzzInput& ioInput, World& inWorld, ZEEntity* inOwn,
          std::vector<ZOObject*>& ioMade)
{
  const uint8_t type = ioInput.Byte();
  const uint8_t value = ioInput.Byte();
  ZOStrudelOutVariable* variable = nullptr;
  switch (type % 8)
  {
    case 0:
      return;
    case 1:
    case 2:
    {
      ZOSVObject* object = Rooted<ZOSVObject>();
      object->mDefaultObject = (value & 0xF0) == 0xF0 ? inOwn : Pick(inWorld, value);
      variable = object;
      break;
    }
    case 3:
    {
      ZOSVInt* number = Rooted<ZOSVInt>();
      number->mDefaultInt = IntOf(value);
      variable = number;
      break;
    }
    case 4:
    {
      ZOSVFloat* number = Rooted<ZOSVFloat>();
      number->mDefaultFloat = FloatOf(value);
      variable = number;
      break;
    }
    case 6:
    {
      ZOSVString* text = Rooted<ZOSVString>();
      text->mDefaultString = ZUString(kPowerupNames[value % (sizeof(kPowerupNames) / sizeof(kPowerupNames[0]))]);
      variable = text;
      break;
    }
    case 7:
      variable = Rooted<ZOSVGetCurrentPowerupName>();
      break;
    default:
    {
      ZOSVVector3* vector = Rooted<ZOSVVector3>();
      vector->mDefaultVector = ZCVector3(FloatOf(value), FloatOf(uint8_t(value * 7)), FloatOf(uint8_t(value >> 3)));
      variable = vector;
      break;
    }
  }
  ioMade.push_back(variable);
  ZCEditNetworkVariableIO pin;
  pin.mID = ZUID(inPin, 1);
  pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
  // The variables of a case share one name per pin: what one operation writes, the next reads.
  variable->SetVariableID(ZUID(inPin, 1));
  pin.mConnections.Append(ZCEditNetworkNodeIOConnection{variable, 0});
  inOp->mVariables.Append(pin);
}

// The operation's own members (not the base node's): numbers and flags from the input.
void SetMembers(ZOStrudelOperation* inOp, ZTFuzzInput& ioInput)
{
  for (ZORecord* record = inOp->mClass; record && record != ZOStrudelOperation::sClass; record = record->mParent)
    for (ZCMemberVar& member : record->mMemberVars)
    {
      if (!member.mDataType || member.mArrayCount != 1)
        continue;
      void* address = member.GetAddress(inOp, -1);
      switch (member.mDataType->mPrimitiveDataType)
      {
        case ZODataType::EPDT_Float: *static_cast<float*>(address) = FloatOf(ioInput.Byte()); break;
        case ZODataType::EPDT_Int: *static_cast<int32*>(address) = IntOf(ioInput.Byte()); break;
        case ZODataType::EPDT_Bool: *static_cast<int32*>(address) = ioInput.Byte() & 1; break;
        default: break;
      }
    }
}

int FuzzBotOps(const uint8_t* inData, size_t inSize)
{
  World& w = WorldOnce();
  static const std::vector<ZOClass*> classes = Classes();
  ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return 0; });
  ZFSetFatalErrorHook(OnFatal);
  gZarnith->mGameLogic = w.mLogic;
  ZTFuzzInput input(inData, inSize);
  std::vector<ZOObject*> made;
  ZCStrudelEnvironment* environment = &w.mMachine->mStateMachineInstance.mStrudelEnvironment;
  environment->Reset();
  sStopped = false;
  gGameTime = 1.0f;
  ZFSRand(1);
  for (int32 step = 0; step < 8 && !input.AtEnd() && !sStopped; ++step)
  {
    const uint8_t kind = input.Byte();
    const uint8_t ship = input.Byte();
    const uint8_t health = input.Byte();
    const uint8_t energy = input.Byte();
    // The bot's ship: none or one of its six, its health and energy from the input.
    const int32 ownIndex = (ship & 3) + ((ship >> 4) & 1) * 3;
    SkirmishShip* own = (ship & 3) == 0 ? nullptr : w.mOwnShips[ownIndex - 1];
    w.mBotAvatar->mMainEntity = own;
    w.mBotAvatar->mPowerupCount = IntOf(ship);
    if (own)
    {
      own->mHealth = FloatOf(health);
      own->mMaxHealth = FloatOf(uint8_t(health >> 4));
      own->mEnergy = FloatOf(energy);
      own->mMaxEnergy = FloatOf(uint8_t(energy >> 4));
      own->mCurrentlyEnergyBoosting = (ship >> 2) & 1;
      own->mIsCloaked = (ship >> 3) & 1;
    }
    // The spotter's lists: up to seven entries each, nulls and destroyed ones among them.
    const uint8_t lists = input.Byte();
    w.mSpotter->mSpottedEnemies.Reset();
    w.mSpotter->mSpottedEOI.Reset();
    for (int32 i = 0; i < (lists & 7); ++i)
      w.mSpotter->mSpottedEnemies.Append(DynamicCast<ZEEntity>(Pick(w, input.Byte())));
    for (int32 i = 0; i < ((lists >> 4) & 7); ++i)
      w.mSpotter->mSpottedEOI.Append(DynamicCast<ZEEntity>(Pick(w, input.Byte())));

    ZOStrudelOperation* op = Rooted<ZOStrudelOperation>(classes[kind % classes.size()]);
    made.push_back(op);
    SetMembers(op, input);
    for (const char16_t* pin : kPins)
      Link(op, pin, input, w, own, made);
    const uint8_t outputs = input.Byte();
    for (int32 i = 0; i < int32(sizeof(kOutputs) / sizeof(kOutputs[0])); ++i)
      if (outputs & (1 << i))
      {
        ZCEditNetworkNodeIO output{};
        output.mID = ZUID(kOutputs[i], 1);
        op->mOutputs.Append(output);
      }
    environment->mOperationCount = 0;
    op->FireInput(environment, (outputs >> 6) & 1);
    // Time passes between firings: the timed parts of the operations see it.
    gGameTime += float(input.Byte()) * 0.05f;
  }
  Restore(w);
  w.mBotAvatar->mMainEntity = nullptr;
  environment->Reset();
  // The case's operations and variables go, so that a long run does not grow.
  for (ZOObject* object : made)
    object->SetIsRoot(false);
  ZFCollectGarbage();
  return 0;
}
}  // namespace bot_ops_fuzz

ZT_FUZZ_TARGET(bot_ops, bot_ops_fuzz::FuzzBotOps)
