// Wave and drip spawning of bots. A bot is made as the game logic makes any bot (an avatar with
// its own brain, on the team the mode chooses), given its ship template, placed, and handed to the
// master brain; the spawn controller then keeps its brain until the ship is gone.
#include "velmora/rules/SpawnOperations.h"

#include <limits>

#include "engine/net/NetRole.h"
#include "engine/script/StrudelPins.h"
#include "engine/world/Avatar.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/ZarnithMatrix.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/GameOperations.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"

ZREFL_DEFINE_CLASS(ZOSpawnGroup, ZOSPAWNGROUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSpawnWave, ZOSPAWNWAVE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSpawnController, ZOSOSPAWNCONTROLLER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOTimedEnemySpawner, ZOSOTIMEDENEMYSPAWNER_MEMBERS)

namespace
{
// A new bot flying inTemplate at the given place in AI state inState (any other than 6, 7 and 8
// keeps the state its brain was made with), registered with the master brain; its brain (null
// when the logic made none). False when the game logic gave no skirmish avatar.
bool SpawnBot(ZEEntity* inTemplate, const ZCVector3& inLocation, const ZCEulerRot& inRotation, int32 inState,
              ZOLocalBrain*& outBrain)
{
  outBrain = nullptr;
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  ZOAvatar* avatar = logic ? logic->SpawnAvatar(true, true, nullptr) : nullptr;
  if (!avatar || !SkirmishAvatar::sClass || !avatar->IsOfClass(SkirmishAvatar::sClass))
  {
    ZFPrintf(gTextWriter, u"Failed to spawn AI avatar");
    return false;
  }
  ZOObject* avatarLogic = avatar->mAvatarLogic ? avatar->mAvatarLogic->GetInterfaceOwner() : nullptr;
  if (avatarLogic && SkirmishAvatarLogic::sClass && avatarLogic->IsOfClass(SkirmishAvatarLogic::sClass))
    static_cast<SkirmishAvatarLogic*>(avatarLogic)->mShipToSpawn = inTemplate;
  // The state first: the ship's set-up and the bot's name both read it.
  SkirmishLocalAIBrain* bot = ZFGetSkirmishLocalAIBrain(avatar);
  if (bot && inState >= 6 && inState <= 8)
    bot->mCurrentState = inState;
  logic->SpawnMainEntity(avatar, &inLocation, &inRotation);
  outBrain = avatar->GetLocalBrain();
  SkirmishGameLogic* skirmish = ZFGetSkirmishGameLogic();
  if (bot && skirmish && skirmish->mMasterBrain)
    skirmish->mMasterBrain->RegisterBot(bot);
  return true;
}

// A brain whose bot still flies: an avatar with a main entity that is not destroyed.
bool IsFlying(const ZOLocalBrain* inBrain)
{
  const ZOAvatar* avatar = inBrain ? inBrain->mAvatar : nullptr;
  return avatar && avatar->mMainEntity && !avatar->mMainEntity->IsAnyFlags(EOF_IsDestroyed);
}
}  // namespace

void ZOSOSpawnController::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>*)
{
  if (inInput == 1 && ioEnvironment)
    ioEnvironment->RemoveSustainedInstance(this);
}

ZUOperationInstanceData* ZOSOSpawnController::CreateInstanceData(ZCStrudelEnvironment* ioEnvironment)
{
  ZUSpawnControllerOperationInstanceData* data = new ZUSpawnControllerOperationInstanceData();
  data->mWaveNumber = ZStrudelPins::ReadInt(this, ioEnvironment, u"WaveNumber");
  ZOObject* wave = ZStrudelPins::ReadObject(this, ioEnvironment, u"WaveToSpawn");
  data->mWave = wave && ZOSpawnWave::sClass && wave->IsOfClass(ZOSpawnWave::sClass)
                    ? static_cast<ZOSpawnWave*>(wave)
                    : nullptr;
  ZStrudelPins::ReadObjects(this, ioEnvironment, u"SpawnPoints", data->mSpawnPoints);
  return data;
}

bool ZOSOSpawnController::Tick(ZCStrudelEnvironment* ioEnvironment,
                               ZCStrudelSustainedOperationInstance* ioInstance, ZUArray<int32>* ioOutputs)
{
  if (!mIsEnabled || !ZFIsAuthority() || !ioInstance)
    return false;
  ZUSpawnControllerOperationInstanceData* data =
      static_cast<ZUSpawnControllerOperationInstanceData*>(ioInstance->mOperationInstanceData);
  if (!data)
    return false;
  // While the bot side is full nothing advances, not even the end of the pause. A survival game
  // without a team of its bot faction has no cap.
  if (SkirmishSurvivalGameLogic* survival = ZFGetSurvivalGameLogic(); survival && survival->mInSurvivalMode)
    if (ZOTeam* bots = survival->FindTeamByFaction(survival->mAIFaction))
      if (bots->mMembers.GetLength() >= survival->mMaxNumberOfBots)
        return false;
  const float clock = gGameTime;
  if (clock < data->mNextWaveTime)
    return false;
  if (data->mNextWaveTime > 0.0f)
  {
    ioOutputs->Append(1);
    return true;
  }
  for (int32 i = mAIBrainsSpawned.GetLastIndex(); i >= 0; --i)
    if (!IsFlying(mAIBrainsSpawned[i]))
      mAIBrainsSpawned.RemoveAt(i);
  if (clock < data->mNextGroupTime)
    return false;
  ZOSpawnWave* wave = data->mWave;
  // An unlinked "NumberToSpawn" keeps the wave's own count.
  if (wave && ZStrudelPins::LinkedPin(this, u"NumberToSpawn"))
    wave->mTotalNumberToSpawn = ZStrudelPins::ReadInt(this, ioEnvironment, u"NumberToSpawn");
  // No wave, or a wave without groups, spawns nothing and is cleared as soon as its bots are gone.
  const int32 groupCount = wave ? wave->mSpawnGroups.GetLength() : 0;
  if (groupCount > 0 && data->mGroupsSpawned < wave->mTotalNumberToSpawn)
  {
    int32 index = 0;
    if (wave->mUseRandomGroups)
    {
      index = ZFRandomInt(groupCount);
    }
    else
    {
      if (data->mNextGroupIndex >= groupCount || data->mNextGroupIndex < 0)
        data->mNextGroupIndex = 0;
      index = data->mNextGroupIndex;
    }
    SpawnGroup(data->mSpawnPoints, wave->mSpawnGroups[index]);
    data->mGroupsSpawned += 1;
    data->mNextGroupIndex += 1;
    data->mNextGroupTime = clock + ZFRandomFloat(wave->mMinTimeToSpawn, wave->mMaxTimeToSpawn);
    return false;
  }
  if (!mAIBrainsSpawned.IsEmpty())
    return false;
  data->mNextWaveTime = clock + mTimeBetweenWaves;
  // The numbers come from the scripts: the last integer stays the last.
  const int32 most = std::numeric_limits<int32>::max();
  ZStrudelPins::WriteInt(this, ioEnvironment, u"WaveNumber", data->mWaveNumber < most ? data->mWaveNumber + 1 : most);
  if (SkirmishSurvivalGameLogic* survival = ZFGetSurvivalGameLogic(); survival && survival->mInSurvivalMode)
    if (survival->mCurrentWave < most)
      survival->mCurrentWave += 1;
  ioOutputs->Append(0);
  return false;
}

bool ZOSOSpawnController::SpawnGroup(const ZUArray<ZOObject*>& inSpawnPoints, ZOSpawnGroup* inGroup)
{
  if (!inGroup || inSpawnPoints.IsEmpty())
    return false;
  ZOObject* point = inSpawnPoints[ZFRandomInt(inSpawnPoints.GetLength())];
  if (!point || !ZEPlayerGenerator::sClass || !point->IsOfClass(ZEPlayerGenerator::sClass))
  {
    const ZUString text = ZUString::Format(
        u"A spawn point plugged into strudel op %ls is not a ZEPlayerGenerator", mID.ToString().GetCString());
    ZFScriptDesignerError(text.GetCString());
    return false;
  }
  const ZEPlayerGenerator* generator = static_cast<ZEPlayerGenerator*>(point);
  ZCQuat rotation;
  rotation.SetFromMatrix(ZCMatrix(generator->mRotation));
  ZCVector3 facing(1.0f, 0.0f, 0.0f);
  facing.RotateByQuat(rotation);
  const ZCVector3 side = facing ^ ZCVector3(0.0f, 0.0f, 1.0f);
  const float separation = inGroup->mSpawnSeperationDistance;
  const int32 count = inGroup->mShipsInGroup.GetLength();
  const ZCVector3 step = side * separation;
  const ZCVector3 halfWidth = side * (static_cast<float>(count - 1) * separation * 0.5f);
  for (int32 s = 0; s < count; ++s)
  {
    ZEEntity* shipTemplate = inGroup->mShipsInGroup[s];
    // Checked before a bot is made for it: after the error (under a debugger) no shipless bot is
    // left behind.
    if (!shipTemplate)
    {
      ZFScriptDesignerError(u"SpawnGroup has a null ship to spawn reference");
      return false;
    }
    const ZCVector3 location = generator->mLocation + step * static_cast<float>(s) - halfWidth;
    // Styles 0, 1 and 2 are hub (8), platform (7) and player attack (6).
    const int32 style = s < inGroup->mAIStylePerShip.GetLength() ? inGroup->mAIStylePerShip[s] : -1;
    const int32 state = style >= 0 && style <= 2 ? 8 - style : -1;
    ZOLocalBrain* brain = nullptr;
    if (!SpawnBot(shipTemplate, location, generator->mRotation, state, brain))
      return false;
    if (brain)
      mAIBrainsSpawned.Append(brain);
  }
  return true;
}

void ZOSOTimedEnemySpawner::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (mListOfEnemiesToSpawn.IsEmpty())
    ZFAssertFailed("A timed Enemy spawner has an empty list of enemies. It doesn't know what to spawn!!!!",
                   __FILE__, __LINE__);
  if (!mSpawnPoint)
    ZFAssertFailed(
        "A timed Enemy spawner has no spawn point assigned. Where is it supposed to spawn enemies???",
        __FILE__, __LINE__);
  if (!ZFIsAuthority())
    return;
  // The count over the time; no time at all spawns one every frame rather than never.
  mSpawnInterval =
      mTimeToSpawnEnemies > 0.0f ? static_cast<float>(mNumberOfEnemiesToSpawn) / mTimeToSpawnEnemies : 0.0f;
  mTimeToSpawn = gGameTime + mSpawnInterval;
}

bool ZOSOTimedEnemySpawner::ShouldInstance(int32)
{
  return !mListOfEnemiesToSpawn.IsEmpty() && mSpawnPoint;
}

bool ZOSOTimedEnemySpawner::Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*,
                                 ZUArray<int32>* ioOutputs)
{
  if (!ZFIsAuthority())
    return false;
  const float clock = gGameTime;
  if (!(mTimeToSpawn < clock))
    return false;
  if (mEnemiesSpawned >= mNumberOfEnemiesToSpawn)
  {
    ioOutputs->Append(0);
    return true;
  }
  const int32 count = mListOfEnemiesToSpawn.GetLength();
  // An offset from the data outside the list starts it again, as a list run through does.
  if (mEnemiesSpawned >= count || mSpawnOffset < 0 || mSpawnOffset >= count)
    mSpawnOffset = 0;
  if (count == 0 || !mSpawnPoint)
    return false;
  ZOLocalBrain* brain = nullptr;
  if (!SpawnBot(mListOfEnemiesToSpawn[mSpawnOffset], mSpawnPoint->mLocation, mSpawnPoint->mRotation, 6, brain))
    return false;
  mTimeToSpawn = clock + mSpawnInterval;
  mEnemiesSpawned += 1;
  mSpawnOffset += 1;
  return false;
}
