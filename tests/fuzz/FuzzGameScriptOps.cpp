// The game's script operations on the game and on one player or object, fired in any order over
// a small skirmish game: two teams of skirmish avatars (a local human pilot among them), their
// ships, a master brain, a capture volume and plain objects; the survival operations and the two
// spawners too, over a survival game that really makes bots (a wave of groups and spawn points,
// the spawners' members and pins from the input, then 600 frames of their runs; the bots they
// made are taken away after each case). Every pin the operations read or
// write by name is linked to a variable of a type and value from the input (an object, an int, a
// float or a text), members (factions, rates, flags) come from the input, the role is single
// player, host or client, and the input index fired is from the input too. A designer error or
// an assertion stops the program in a real run: here it ends the case through the fatal hook.
#include "tests/fuzz/FuzzTarget.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/Octree.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/Avatar.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameOperations.h"
#include "velmora/rules/PlayerOperations.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/rules/SpawnOperations.h"
#include "velmora/rules/SurvivalOperations.h"
#include "velmora/ships/SkirmishShip.h"

namespace game_script_ops_fuzz
{
bool sStopped = false;

template <class T>
T* Rooted(ZOClass* inClass = T::sClass)
{
  T* object = static_cast<T*>(ZFCreateObject(inClass, ZUID(u"FuzzGameOps", 2), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  return object;
}

struct World
{
  std::vector<ZOObject*> mObjects;
  std::vector<SkirmishGameLogic*> mLogics;
  ZEEntity* mShipTemplate = nullptr;
  int32 mAvatarCount = 0;
  int32 mEntityCount = 0;
};

World& WorldOnce()
{
  static World* sWorld = nullptr;
  if (sWorld)
    return *sWorld;
  ZTStartNetObjectFuzzing();
  ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return 0; });
  ZFSetFatalErrorHook([](const ZChar*) { sStopped = true; });
  ZTFuzzUseCompiledScripts({"Engine", "Editor", "Velmora"});
  if (!ZEEntity::sClass)
    ZFLoadEngineDataTypes();
  ZFLoadGameScriptClasses();
  if (!gCosTable)
    ZFInitTrigTables();
  ZFInitOctree();
  if (!gUniverse)
    ZFCreateUniverse();
  gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->SetIsRoot(true);
  gIsEditor = 0;
  gFrameDeltaTime = 1.0f / 60.0f;

  sWorld = new World;
  World& w = *sWorld;
  SkirmishAIMasterBrain* master = Rooted<SkirmishAIMasterBrain>();
  for (ZOClass* mode : {SkirmishDeathMatchGameLogic::sClass, SkirmishAssaultGameLogic::sClass,
                        SkirmishSurvivalGameLogic::sClass})
  {
    SkirmishGameLogic* logic = Rooted<SkirmishGameLogic>(mode);
    logic->mTeamClass = ZOTeam::sClass;
    logic->mDefaultTeamCount = 2;
    logic->mMasterBrain = master;
    logic->mPublicSlots = 6;
    logic->mValidGameDurations.Append(300.0f);
    logic->mGoalKills.Append(10);
    w.mLogics.push_back(logic);
    w.mObjects.push_back(logic);
  }
  gZarnith->mGameLogic = w.mLogics[0];
  w.mLogics[0]->CreateTeams();
  // The survival game makes its bots for real (avatar, logic, a plain brain), at most 12 on its
  // bot side; the world's own avatars stay in the deathmatch's teams.
  SkirmishSurvivalGameLogic* survival = static_cast<SkirmishSurvivalGameLogic*>(w.mLogics[2]);
  survival->CreateTeams();
  survival->mAvatarTemplate = SkirmishAvatar::sClass;
  survival->mAvatarLogicTemplate = SkirmishAvatarLogic::sClass;
  survival->mAIBrainTemplate = ZOLocalBrain::sClass;
  survival->mInSurvivalMode = 1;
  survival->mAIFaction = 2;
  survival->mPlayerFaction = 1;
  survival->mMaxNumberOfBots = 12;
  w.mShipTemplate = Rooted<SkirmishShip>();
  w.mShipTemplate->SetFlags(EOF_IsTemplate);
  w.mObjects.push_back(w.mShipTemplate);
  for (int32 i = 0; i < 2; ++i)
  {
    ZEEntity* generator =
        gUniverse->SpawnEntity(ZEPlayerGenerator::sClass, ZCVector3(0.0f, 50.0f * float(i), 0.0f),
                               ZCEulerRot(0, 16384 * i, 0), nullptr, nullptr);
    generator->SetIsRoot(true);
    w.mObjects.push_back(generator);
  }
  for (int32 i = 0; i < 6; ++i)
    gUniverse->mGameOptions.Append(ZUGameOptionSetting());
  for (int32 i = 0; i < 4; ++i)
  {
    SkirmishShip* ship = static_cast<SkirmishShip*>(gUniverse->SpawnEntity(
        SkirmishShip::sClass, ZCVector3(20.0f * float(i), 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    ship->SetIsRoot(true);
    ship->mHealth = ship->mMaxHealth = 100.0f;
    // The world lasts for every case: its ships take damage but never die.
    ship->mIsDamageable = 0;
    SkirmishAvatar* avatar = Rooted<SkirmishAvatar>();
    avatar->mIsHumanControlled = i == 0 ? 1 : 0;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    gUniverse->mAvatars.Append(avatar);
    w.mLogics[0]->mTeams[i % 2]->AddMember(avatar);
    // The world's bots stay off the master brain's roster: removing a registered bot takes its
    // avatar and ship out of the game, and the world lasts for every case.
    ZOLocalBrain* brain =
        i == 0 ? static_cast<ZOLocalBrain*>(Rooted<SkirmishLocalHumanBrain>()) : Rooted<ZOLocalBrain>();
    brain->mAvatar = avatar;
    avatar->mBrain = brain;
    for (ZOObject* object : {static_cast<ZOObject*>(ship), static_cast<ZOObject*>(avatar),
                             static_cast<ZOObject*>(brain)})
      w.mObjects.push_back(object);
  }
  if (gUniverse->mLocalPlayerAvatars.IsEmpty())
    gUniverse->mLocalPlayerAvatars.Append(nullptr);
  gUniverse->mLocalPlayerAvatars[0] = gUniverse->mAvatars[0];
  ZECaptureVolume* volume = Rooted<ZECaptureVolume>();
  w.mObjects.push_back(volume);
  w.mObjects.push_back(w.mLogics[0]->mTeams[0]);
  w.mAvatarCount = gUniverse->mAvatars.GetLength();
  w.mEntityCount = gUniverse->mSpawnSector ? gUniverse->mSpawnSector->mEntities.GetLength() : 0;
  return w;
}

// The bots a case made go again: their ships, avatars, team places and master-brain entries.
void TakeAwayBots(World& ioWorld)
{
  ZUArray<ZOAvatar*>& avatars = gUniverse->mAvatars;
  while (avatars.GetLength() > ioWorld.mAvatarCount)
    avatars.RemoveAt(avatars.GetLastIndex());
  // A bot's plain brain takes the local player's slot as it spawns: the pilot gets it back.
  gUniverse->mLocalPlayerAvatars[0] = avatars[0];
  auto isWorldAvatar = [&](ZOAvatar* inAvatar)
  {
    for (int32 i = 0; i < ioWorld.mAvatarCount; ++i)
      if (avatars[i] == inAvatar)
        return true;
    return false;
  };
  for (SkirmishGameLogic* logic : ioWorld.mLogics)
  {
    for (ZOTeam* team : logic->mTeams)
      for (int32 i = team->mMembers.GetLastIndex(); i >= 0; --i)
        if (!isWorldAvatar(team->mMembers[i]))
          team->mMembers.RemoveAt(i);
    SkirmishAIMasterBrain* master = logic->mMasterBrain;
    for (int32 i = master->mAIBrains.GetLastIndex(); i >= 0; --i)
      if (!master->mAIBrains[i] || !isWorldAvatar(master->mAIBrains[i]->mAvatar))
        master->mAIBrains.RemoveAt(i);
  }
  ZOSector* sector = gUniverse->mSpawnSector;
  while (sector && sector->mEntities.GetLength() > ioWorld.mEntityCount)
  {
    ZEEntity* entity = sector->mEntities[sector->mEntities.GetLastIndex()];
    if (entity && !entity->IsAnyFlags(EOF_IsDestroyed))
      entity->Destroy();
    sector->mEntities.RemoveAt(sector->mEntities.GetLastIndex());
  }
}

// A wave of one to three groups from the input: each group one to four ships (the ship template,
// a non-ship object or none), styles for some of them, a spacing; counts and pauses from the input.
ZOSpawnWave* MakeWave(ZTFuzzInput& ioInput, World& inWorld, std::vector<ZOObject*>& ioMade)
{
  ZOSpawnWave* wave = Rooted<ZOSpawnWave>();
  ioMade.push_back(wave);
  const uint8_t shape = ioInput.Byte();
  wave->mUseRandomGroups = shape & 1;
  wave->mTotalNumberToSpawn = int32((shape >> 1) & 7) - 1;
  wave->mMinTimeToSpawn = float(int32(ioInput.Byte()) - 16) * 0.05f;
  wave->mMaxTimeToSpawn = float(int32(ioInput.Byte()) - 16) * 0.05f;
  const int32 groups = (shape >> 4) & 3;
  for (int32 g = 0; g < groups; ++g)
  {
    const uint8_t bits = ioInput.Byte();
    if (bits == 0xFF)
    {
      wave->mSpawnGroups.Append(nullptr);
      continue;
    }
    ZOSpawnGroup* group = Rooted<ZOSpawnGroup>();
    ioMade.push_back(group);
    for (int32 i = 0; i < 1 + (bits & 3); ++i)
    {
      const uint8_t pick = ioInput.Byte();
      group->mShipsInGroup.Append(pick < 0xC0   ? inWorld.mShipTemplate
                                  : pick < 0xF0 ? inWorld.mObjects[pick % inWorld.mObjects.size()]->AsEntity()
                                                : nullptr);
      if (!(bits & 4) || i == 0)
        group->mAIStylePerShip.Append(int32(pick & 3));
    }
    group->mSpawnSeperationDistance = float(int32(ioInput.Byte()) - 128);
    wave->mSpawnGroups.Append(group);
  }
  return wave;
}

// Every operation class of both families, and every pin name they use.
std::vector<ZOClass*> Classes()
{
  return {ZOSOResetGameSettings::sClass,
          ZOSOSkirmishSpawnBotPlayer::sClass,
          ZOSOSkirmishKillAllBots::sClass,
          ZOSOAddBot::sClass,
          ZOSORemoveBot::sClass,
          ZOSOUpdateAutoSwitchSidesValue::sClass,
          ZOSOSkirmishAIPriorities::sClass,
          ZOSOSkirmishAIAttack::sClass,
          ZOSOSkirmishAIDefend::sClass,
          ZOSOSetMaxNumberOfSurvivalAI::sClass,
          ZOSOGetAverageNumberOfTeamPickups::sClass,
          ZOSOGetAttackingFaction::sClass,
          ZOSOGetDefendingFaction::sClass,
          ZOSOSwitchTeam::sClass,
          ZOSOGetUISelectedAvatar::sClass,
          ZOSOOpenSelectedLeaderboardProfile::sClass,
          ZOSOIncrementBotDifficultyModifiers::sClass,
          ZOSOSetFactionMessage::sClass,
          ZOSOSetPlayerMessage::sClass,
          ZOSOSetEntityVisibility::sClass,
          ZOSOFormationControl::sClass,
          ZOSOFiringControl::sClass,
          ZOSOBoostControl::sClass,
          ZOSOFlyingControl::sClass,
          ZOSOSpecialPickupControl::sClass,
          ZOSOEjectControl::sClass,
          ZOSOSetShipTemplate::sClass,
          ZOSOLoadSkirmishShip::sClass,
          ZOSOSignalUIClosed::sClass,
          ZOSOLockCaptureVolume::sClass,
          ZOSOUnLockCaptureVolume::sClass,
          ZOSOToggleFlagInventoryObjectDepot::sClass,
          ZOSOSetHackShipSelectScreenOffset::sClass,
          ZOSOSetHealthRechargeRate::sClass,
          ZOSOSetEnergyRechargeRate::sClass,
          ZOSOGiveSpecialPowerUp::sClass,
          ZOSOMorvath::sClass,
          ZOSODisableRespawnTrigger::sClass,
          ZOSOEnableRespawnTrigger::sClass,
          ZOSODisableSpawnPoint::sClass,
          ZOSOEnableSpawnPoint::sClass,
          ZOSOStartScoreTally::sClass,
          ZOSOFlashScores::sClass,
          ZOSOSwitchScores::sClass,
          ZOSOGetPlayerShipIndex::sClass,
          ZOSOGetPlayerRankIndex::sClass,
          ZOSOMakeShipDiveIn::sClass,
          ZOSOMakeShipDiveOut::sClass,
          ZOSOKillPickups::sClass,
          ZOSOSpawnController::sClass,
          ZOSOTimedEnemySpawner::sClass};
}

const char16_t* const kPins[] = {u"SpawnLocation",
                                 u"SpawnedBot",
                                 u"Value",
                                 u"mMaxAI",
                                 u"mFaction",
                                 u"mAveragePickupsNumber",
                                 u"Avatar",
                                 u"Targets",
                                 u"HealthMultiplier",
                                 u"SpeedMultiplier",
                                 u"DamageMultiplier",
                                 u"RateOfFireMultiplier",
                                 u"IncreaseInWeaponPowerupCount",
                                 u"Message",
                                 u"Sound",
                                 u"TargetShip",
                                 u"Target",
                                 u"Template",
                                 u"InTemplate",
                                 u"OutObject",
                                 u"VolumeToLock",
                                 u"VolumeToUnlock",
                                 u"FlagDepotToToggle",
                                 u"inPlayerBrain",
                                 u"Index",
                                 u"Ship",
                                 u"WaveNumber",
                                 u"NumberToSpawn"};

// A variable of a type and value chosen by the input, linked to the pin.
void Link(ZOEditNetworkNode* inNode, const char16_t* inPin, ZTFuzzInput& ioInput, World& inWorld,
          std::vector<ZOObject*>& ioMade)
{
  const uint8_t type = ioInput.Byte();
  const uint8_t value = ioInput.Byte();
  ZOStrudelInOutVariable* variable = nullptr;
  switch (type % 5)
  {
    case 0:
      return;  // unlinked
    case 1:
    {
      ZOSVObject* object = Rooted<ZOSVObject>();
      object->mVarID = ZUID(u"FuzzVar", 2);
      object->mDefaultObject = value == 0xFF ? nullptr : inWorld.mObjects[value % inWorld.mObjects.size()];
      variable = object;
      break;
    }
    case 2:
    {
      ZOSVInt* number = Rooted<ZOSVInt>();
      number->mVarID = ZUID(u"FuzzVar", 2);
      number->mDefaultInt = (value & 0x80) ? int32(0x7FFFFF00) + (value & 0x7F) : int32(value) - 64;
      variable = number;
      break;
    }
    case 3:
    {
      ZOSVFloat* number = Rooted<ZOSVFloat>();
      number->mVarID = ZUID(u"FuzzVar", 2);
      const float specials[] = {0.0f, -1.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()};
      number->mDefaultFloat = value < 6 ? specials[value] : float(int32(value) - 128) * 0.5f;
      variable = number;
      break;
    }
    default:
    {
      ZOSVString* text = Rooted<ZOSVString>();
      text->mVarID = ZUID(u"FuzzVar", 2);
      const char16_t* texts[] = {u"", u"Fight", u"..\\x.y", u"a/b.c", u"C:x", u"NoSuch.Thing", u"2", u"-7"};
      text->mDefaultString = ZUString(texts[value % 8]);
      variable = text;
      break;
    }
  }
  ioMade.push_back(variable);
  ZCEditNetworkVariableIO pin;
  pin.mID = ZUID(inPin, 1);
  pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
  pin.mConnections.Append(ZCEditNetworkNodeIOConnection{variable, 0});
  inNode->mVariables.Append(pin);
}

int FuzzGameScriptOps(const uint8_t* inData, size_t inSize)
{
  World& w = WorldOnce();
  static const std::vector<ZOClass*> classes = Classes();
  ZTFuzzInput input(inData, inSize);
  std::vector<ZOObject*> made;
  ZCStrudelEnvironment environment;
  sStopped = false;
  gGameTime = 0.0f;
  for (int32 step = 0; step < 16 && !input.AtEnd() && !sStopped; ++step)
  {
    const uint8_t kind = input.Byte();
    const uint8_t role = input.Byte();
    const uint8_t members = input.Byte();
    gZarnith->mNetPlayType = role % 3;
    SkirmishGameLogic* logic = w.mLogics[((role >> 2) & 3) % w.mLogics.size()];
    gZarnith->mGameLogic = logic;
    logic->mInCoopMode = (role >> 4) & 1;
    ZOStrudelOperation* op = Rooted<ZOStrudelOperation>(classes[kind % classes.size()]);
    made.push_back(op);
    // The members every class may have, from the input.
    const int32 faction = int32(members % 5) - 1;
    for (const char16_t* name : {u"mFaction"})
      if (ZCMemberVar* member = op->mClass->GetMemberVar(ZUID(name, 1)))
        *static_cast<int32*>(member->GetAddress(op, -1)) = faction;
    if (ZCMemberVar* member = op->mClass->GetMemberVar(ZUID(u"mLocalOnly", 1)))
      *static_cast<int32*>(member->GetAddress(op, -1)) = (members >> 3) & 1;
    if (ZCMemberVar* member = op->mClass->GetMemberVar(ZUID(u"mToggleWithOriginalRate", 1)))
      *static_cast<int32*>(member->GetAddress(op, -1)) = (members >> 4) & 1;
    for (const char16_t* pin : kPins)
      Link(op, pin, input, w, made);
    if (op->IsOfClass(ZOSOSpawnController::sClass))
    {
      ZOSOSpawnController* controller = static_cast<ZOSOSpawnController*>(op);
      controller->mIsEnabled = members & 1;
      controller->mTimeBetweenWaves = float(int32(input.Byte()) - 16) * 0.1f;
      ZOSVObject* wave = Rooted<ZOSVObject>();
      wave->mVarID = ZUID(u"FuzzVar", 2);
      wave->mDefaultObject =
          (members & 2) ? static_cast<ZOObject*>(MakeWave(input, w, made)) : w.mShipTemplate;
      ZOSVObjectArray* points = Rooted<ZOSVObjectArray>();
      points->mVarID = ZUID(u"FuzzVar", 2);
      for (int32 i = 0, count = input.Byte() % 4; i < count; ++i)
      {
        const uint8_t pick = input.Byte();
        points->mDefaultObjects.Append(pick == 0xFF ? nullptr : w.mObjects[pick % w.mObjects.size()]);
      }
      for (ZOStrudelInOutVariable* variable :
           {static_cast<ZOStrudelInOutVariable*>(wave), static_cast<ZOStrudelInOutVariable*>(points)})
      {
        made.push_back(variable);
        ZCEditNetworkVariableIO pin;
        pin.mID = ZUID(variable == wave ? u"WaveToSpawn" : u"SpawnPoints", 1);
        pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
        pin.mConnections.Append(ZCEditNetworkNodeIOConnection{variable, 0});
        op->mVariables.Append(pin);
      }
    }
    else if (op->IsOfClass(ZOSOTimedEnemySpawner::sClass))
    {
      ZOSOTimedEnemySpawner* spawner = static_cast<ZOSOTimedEnemySpawner*>(op);
      const uint8_t time = input.Byte();
      spawner->mTimeToSpawnEnemies = time < 4 ? float(int32(time) - 2) : float(time) * 0.05f;
      spawner->mNumberOfEnemiesToSpawn = int32(input.Byte() % 16) - 1;
      spawner->mSpawnOffset = int32(input.Byte() % 8) - 2;
      for (int32 i = 0, count = members & 3; i < count; ++i)
      {
        const uint8_t pick = input.Byte();
        spawner->mListOfEnemiesToSpawn.Append(pick < 0xC0   ? w.mShipTemplate
                                              : pick < 0xF0 ? w.mObjects[pick % w.mObjects.size()]->AsEntity()
                                                            : nullptr);
      }
      const uint8_t point = input.Byte();
      spawner->mSpawnPoint = point == 0xFF ? nullptr : w.mObjects[point % w.mObjects.size()]->AsEntity();
    }
    // Sustained operations start their runs in the environment; the frames below tick them.
    op->FireInput(&environment, (members >> 5) & 3);
  }
  for (int32 frame = 0;
       frame < 600 && !sStopped && !environment.mSustainedStrudelOperationInstances.IsEmpty(); ++frame)
  {
    gGameTime += 1.0f / 60.0f;
    environment.TickSustainedOperations();
  }
  environment.Reset();
  TakeAwayBots(w);
  gZarnith->mNetPlayType = ENPT_SinglePlayer;
  gZarnith->mGameLogic = w.mLogics[0];
  for (ZOObject* piece : made)
    piece->SetIsRoot(false);
  ZFCollectGarbage();
  return 0;
}
}  // namespace game_script_ops_fuzz

ZT_FUZZ_TARGET(game_script_ops, game_script_ops_fuzz::FuzzGameScriptOps)
