/*
 * Carries out each stock operation when its DoTheStrudel is called, taking its inputs from
 * reflected members or named pins and passing the effect to the game logic, main window, audio
 * driver, local brain or engine hooks. Most operations finish within that one call. The rotator
 * instead keeps instance data: input events add up cursor movement in it and Tick later turns that
 * sum into rotation. Volumes must be cached before they are restored, since the audio driver's
 * fields carry them between the two operations.
 */
#include "engine/script/StrudelGameOperations.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Sounds.h"
#include "engine/net/NetRole.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/render/Materials.h"
#include "engine/script/StrudelPins.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Entities.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"

#include <cstdint>

// Each class the header declares as reflected needs its definition here, with the member list of
// the same name.
ZREFL_DEFINE_CLASS(ZOSOTogglePause, ZOSOTOGGLEPAUSE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOToggleScoreBoard, ZOSOTOGGLESCOREBOARD_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOShouldRenderCameras, ZOSOSHOULDRENDERCAMERAS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOPlaySound, ZOSOPLAYSOUND_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOPlayBackgroundMusic, ZOSOPLAYBACKGROUNDMUSIC_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCacheSFXAndMusicVolumes, ZOSOCACHESFXANDMUSICVOLUMES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOResetoreSFxAndMusicVolumes, ZOSORESETORESFXANDMUSICVOLUMES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetMaterialParam, ZOSOSETMATERIALPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetGameDurationFromOptions, ZOSOGETGAMEDURATIONFROMOPTIONS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetGameDuration, ZOSOSETGAMEDURATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIncreaseGameDuration, ZOSOINCREASEGAMEDURATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetGameDurationIncreaseIntervalTime, ZOSOGETGAMEDURATIONINCREASEINTERVALTIME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetSuddenDeathIncreaseIntervalTime, ZOSOGETSUDDENDEATHINCREASEINTERVALTIME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOMouseTrackingRotator, ZOSOMOUSETRACKINGROTATOR_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOChangePlayerBrain, ZOSOCHANGEPLAYERBRAIN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetMessage, ZOSOSETMESSAGE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOToggleEffect, ZOSOTOGGLEEFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOChangeID, ZOSOCHANGEID_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTLevelTimeReachesValue, ZOSTLEVELTIMEREACHESVALUE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTRemotePlayerJoined, ZOSTREMOTEPLAYERJOINED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTSignInOccurred, ZOSTSIGNINOCCURRED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTContentCacheCompleted, ZOSTCONTENTCACHECOMPLETED_MEMBERS)

namespace
{
// The class check makes the cast valid: a game logic of another class is treated like none at all,
// and callers only test for null.
ZOGameLogic* GameOpsGameLogic()
{
  ZOObject* logic = ZFGetGameLogic();
  return logic && logic->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(logic) : nullptr;
}

// Pause and scoreboard go through this and are ignored unless the stage is 1. The duration
// operations use GameOpsGameLogic directly and so work at any stage.
ZOGameLogic* RunningGameOpsLogic()
{
  ZOGameLogic* logic = GameOpsGameLogic();
  return logic && logic->mGameStage == 1 ? logic : nullptr;
}

// The main window's cursor on the screen: its client corner plus the cursor in it.
void CursorOnScreen(float& outX, float& outY)
{
  // Set first because callers may pass uninitialised floats; without a main window they get (0,
  // 0).
  outX = outY = 0.0f;
  ZUPlatformWindow* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!window)
    return;
  ZCVector2 origin;
  window->GetPosition(origin, true);
  const ZCVector2 cursor = window->GetMousePosition();
  // A client corner at (100, 50) and a cursor at (20, 30) give (120, 80). If the window moves 10
  // right under a still cursor, one term grows by 10 and the other shrinks by 10, so no movement
  // is seen.
  outX = origin.mX + cursor.mX;
  outY = origin.mY + cursor.mY;
}

// An address for the log's "0x%X": its low 32 bits (the text is as it always was).
uint32 LowAddress(const void* inAddress)
{
  // The step through uintptr_t is needed because a 64-bit pointer cannot be cast straight to a
  // 32-bit integer. 0x123456789 becomes 0x23456789, so two objects can print alike.
  return static_cast<uint32>(reinterpret_cast<std::uintptr_t>(inAddress));
}

// The duration table's entry, or nothing (logged) for an index outside it.
bool DurationAt(const ZUArray<ZPFloat>& inTable, int32 inIndex, float& outValue)
{
  // A table of 4 accepts 0 to 3. On failure outValue keeps what the caller put there.
  if (inIndex < 0 || inIndex >= inTable.GetLength())
  {
    ZFPrintf(gTextWriter, u"GetGameDurationFromOptions: no duration at index %d", inIndex);
    return false;
  }
  outValue = inTable[inIndex];
  return true;
}

void ReplicateDuration(ZOGameLogic* inLogic)
{
  // Only the host replicates; elsewhere the new duration stays a local change.
  if (ZFIsHost())
    inLogic->ReplicateMemberVar(ZUID(u"mGameDuration", 1), true);
}
}  // namespace

void ZOSOTogglePause::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (RunningGameOpsLogic())
    ZFTogglePause();
}

void ZOSOToggleScoreBoard::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOGameLogic* logic = RunningGameOpsLogic())
    logic->ToggleScoreBoard();
}

void ZOSOShouldRenderCameras::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZUPlatformWindow* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  // Leaving here skips the hook as well, so the window's flag and the engine's setting change
  // together or not at all.
  if (!window)
    return;
  window->mShouldRenderCameraViews = mShouldRender ? 1 : 0;
  gGameOperationHooks.mSetCameraRenderingWhenFinishedLoading(mShouldRender);
}

void ZOSOPlaySound::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (!mSound || !mSound->IsOfClass(ZOSound::sClass))
    return;
  ZUAudioSource* source = mSound->CreateSource(1, nullptr);
  if (!source)
    return;
  // Placed before Play so that the sound starts at the entity. The location is handed over once,
  // and later movement of the entity is not passed on here.
  if (mOptionalTargetEntity && mOptionalTargetEntity->IsOfClass(ZEEntity::sClass))
    source->SetPosition(mOptionalTargetEntity->mLocation);
  source->Play();
}

void ZOSOPlayBackgroundMusic::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // A null mSound is passed on as it is; the hook decides what that means.
  gGameOperationHooks.mPlayBackgroundMusic(mSound);
}

void ZOSOCacheSFXAndMusicVolumes::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOLocalBrain* brain = gUniverse ? gUniverse->GetOnlyLocalBrain() : nullptr;
  if (!brain || !gAudioDriver)
    return;
  // There is one set of cached values, so caching twice without a restore in between loses the
  // first set.
  gAudioDriver->mCachedSFXVolume = brain->mSFXVolumeScaler;
  gAudioDriver->mCachedSPMusicVolume = brain->mSPMusicVolumeScaler;
  gAudioDriver->mCachedMPMusicVolume = brain->mMPMusicVolumeScaler;
}

void ZOSOResetoreSFxAndMusicVolumes::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOLocalBrain* brain = gUniverse ? gUniverse->GetOnlyLocalBrain() : nullptr;
  if (!brain || !gAudioDriver)
    return;
  // Copies back whatever the driver holds, so the caching operation must have run earlier.
  brain->mSFXVolumeScaler = gAudioDriver->mCachedSFXVolume;
  brain->mSPMusicVolumeScaler = gAudioDriver->mCachedSPMusicVolume;
  brain->mMPMusicVolumeScaler = gAudioDriver->mCachedMPMusicVolume;
  // Comes last so that it works from the three restored scalers.
  brain->ApplyVolumeSettings();
}

void ZOSOSetMaterialParam::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  const ZUID param(mParamToAlter.GetCString(), 1);
  for (ZODerivedMaterial* material : mMaterialsToEdit)
  {
    if (!material)
      continue;
    // The pin is read once per non-null material, so an empty list never reads it.
    const ZCVector3 value = ZStrudelPins::ReadVector3(this, ioEnvironment, u"VectorToSetWith");
    material->SetVectorParam(param, ZCVector4(value.mX, value.mY, value.mZ, 0.0f));
  }
}

void ZOSOGetGameDurationFromOptions::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = GameOpsGameLogic();
  if (!logic || !gUniverse)
    return;
  ZOGameConfiguration* next = ZFGetNextGame();
  // This one flag picks both the option entry and the table its index refers to, and the two must
  // stay paired. With no next game, entry 0 and mValidGameDurations are used.
  const bool assault = next && next->mMultiplayerMode == 2;
  const int32 entry = assault ? 18 : 0;
  // The entry is 0 or 18, so only the upper end needs checking; entry 18 needs at least 19
  // options.
  if (entry >= gUniverse->mGameOptions.GetLength())
  {
    ZFPrintf(gTextWriter, u"GetGameDurationFromOptions: no game option %d", entry);
    return;
  }
  const int32 index = gUniverse->mGameOptions[entry].mIndex;
  float duration = 0.0f;
  // If entry 0 holds index 2 and the valid durations are 300, 600 and 900, the pin receives 900.
  // On a bad index the pin is not written.
  if (DurationAt(assault ? logic->mAssaultStartTimes : logic->mValidGameDurations, index, duration))
    ZStrudelPins::WriteFloat(this, ioEnvironment, u"GameDuration", duration);
}

void ZOSOSetGameDuration::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = GameOpsGameLogic();
  if (!logic)
    return;
  // Assigned before replicating, so that the member already holds the new value when the host
  // sends it.
  logic->mGameDuration = ZStrudelPins::ReadFloat(this, ioEnvironment, u"GameDuration");
  ReplicateDuration(logic);
}

void ZOSOIncreaseGameDuration::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = GameOpsGameLogic();
  if (!logic)
    return;
  // Adds to the current duration, so repeated firing accumulates: 600 with 120 gives 720, then
  // 840. A negative input shortens it.
  logic->mGameDuration = logic->mGameDuration + ZStrudelPins::ReadFloat(this, ioEnvironment, u"TimeToIncrease");
  ReplicateDuration(logic);
}

void ZOSOGetGameDurationIncreaseIntervalTime::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                           ZUArray<int32>*)
{
  // The pin has the name that ZOSOIncreaseGameDuration reads its amount from. Without a game logic
  // it is not written.
  if (ZOGameLogic* logic = GameOpsGameLogic())
    ZStrudelPins::WriteFloat(this, ioEnvironment, u"TimeToIncrease", logic->mGameDurationIncreaseValue);
}

void ZOSOGetSuddenDeathIncreaseIntervalTime::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                          ZUArray<int32>*)
{
  // Same pin name as the operation above, but filled from the sudden death value.
  if (ZOGameLogic* logic = GameOpsGameLogic())
    ZStrudelPins::WriteFloat(this, ioEnvironment, u"TimeToIncrease", logic->mSuddenDeathIncreaseValue);
}

// ---- The rotator ----

ZURotatorInstanceData::~ZURotatorInstanceData()
{
  // Clears the entity's pointer only if it refers to this data, since another instance may be the
  // one registered. Left in place, it would point at freed memory.
  if (mEntity && mEntity->mSustainedOperationInstanceData == this)
    mEntity->mSustainedOperationInstanceData = nullptr;
}

void ZURotatorInstanceData::ForgetTarget(ZOObject* inObject)
{
  // Tick tests for this null and stops turning; the destructor then leaves the entity alone too.
  if (inObject == mEntity)
    mEntity = nullptr;
}

bool ZOSOMouseTrackingRotator::ShouldInstance(int32 inInput)
{
  // Input 1 is the stop request, so it must not create an instance of its own.
  return inInput == 0;
}

ZUOperationInstanceData* ZOSOMouseTrackingRotator::CreateInstanceData(ZCStrudelEnvironment* ioEnvironment)
{
  ZURotatorInstanceData* data = new ZURotatorInstanceData();
  // With no entity the data is still created, but Tick finds nothing to turn.
  data->mEntity = ZStrudelPins::ReadEntity(this, ioEnvironment, u"EntityToRotate");
  // The entity tells the data before it goes away, unless another instance already drives it.
  if (data->mEntity && !data->mEntity->mSustainedOperationInstanceData)
    data->mEntity->mSustainedOperationInstanceData = data;
  // Gives the first event a starting point: a cursor going from 500 to 510 counts as 10 rather
  // than 510.
  CursorOnScreen(data->mLastX, data->mLastY);
  ZFPrintf(gTextWriter, u"toRet: 0x%X", LowAddress(data));
  return data;
}

void ZOSOMouseTrackingRotator::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput,
                                            ZUArray<int32>* ioOutputs)
{
  ZFPrintf(gTextWriter, u"DoTheStrudel InputIndex: %d, Address: 0x%X", inInput, LowAddress(this));
  if (inInput == 1)
    ioEnvironment->RemoveSustainedInstance(this);
  // Output 0 is appended for both inputs, during this same call, not when the rotation ends.
  // ioOutputs must not be null.
  ioOutputs->Append(0);
}

bool ZOSOMouseTrackingRotator::HandleInputEventEnd(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance* ioInstance,
                                                   int32, int32 inCode, int32, float)
{
  // Other codes are reported as not consumed. Code 2000 is consumed even if the cursor has not
  // moved.
  if (inCode != 2000 || !ioInstance->mOperationInstanceData)
    return false;
  ZURotatorInstanceData* data = static_cast<ZURotatorInstanceData*>(ioInstance->mOperationInstanceData);
  float x, y;
  CursorOnScreen(x, y);
  // Movement comes from cursor positions, not from the event's value. Several events may arrive
  // between ticks: 500 to 503 to 510 adds 3 and then 7, and Tick sees 10.
  data->mMovementX += x - data->mLastX;
  data->mMovementY += y - data->mLastY;
  data->mLastX = x;
  data->mLastY = y;
  return true;
}

namespace
{
// Both mouse directions may name the same axis, in which case their amounts add up. Code 0, the
// default of mMouseX and mMouseY, changes nothing.
void AddToAxis(ZCEulerRot& ioChange, int32 inAxis, int32 inAmount)
{
  switch (inAxis)
  {
    case 1:
      ioChange.mYaw += inAmount;
      break;
    case 2:
      ioChange.mPitch += inAmount;
      break;
    case 3:
      ioChange.mRoll += inAmount;
      break;
    default:
      break;
  }
}
}  // namespace

bool ZOSOMouseTrackingRotator::Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance* ioInstance,
                                    ZUArray<int32>*)
{
  ZURotatorInstanceData* data = static_cast<ZURotatorInstanceData*>(ioInstance->mOperationInstanceData);
  // Without movement the entity is left untouched and OnTransformChanged is not called. The result
  // is false on every path because the rotator runs until it is stopped.
  if (!data || !data->mEntity || (data->mMovementX == 0.0f && data->mMovementY == 0.0f))
    return false;
  ZCEulerRot change(0, 0, 0);
  // A movement of 10 with a scaler of 30.5 adds 305; -10 with 0.25 is -2.5 and adds -2.
  AddToAxis(change, mMouseX, ZFFloatToInt(data->mMovementX * mMouseSpeedScalerX));
  AddToAxis(change, mMouseY, ZFFloatToInt(data->mMovementY * mMouseSpeedScalerY));
  ZEEntity* entity = data->mEntity;
  // Angles wrap: only their low 16 bits count.
  entity->mRotation.mPitch = static_cast<int32>(static_cast<uint32>(entity->mRotation.mPitch) + change.mPitch);
  // Added as unsigned because signed overflow is undefined. Negative changes still work: 5 and -10
  // wrap and cast back to -5. A sum of 65540 is the same angle as 4.
  entity->mRotation.mYaw = static_cast<int32>(static_cast<uint32>(entity->mRotation.mYaw) + change.mYaw);
  entity->mRotation.mRoll = static_cast<int32>(static_cast<uint32>(entity->mRotation.mRoll) + change.mRoll);
  // Edits are broadcast by the editor only; a menu's viewer turns its own copy.
  entity->OnTransformChanged(gIsEditor != 0);
  // Cleared once applied; otherwise the same movement would turn the entity again on every tick.
  data->mMovementX = data->mMovementY = 0.0f;
  return false;
}

// ---- Kept for old data ----

void ZOSOChangePlayerBrain::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
}

// Reads both pins and drops the results; nothing is sent.
void ZOSOSetMessage::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  (void)ZStrudelPins::ReadObject(this, ioEnvironment, u"Target");
  (void)ZStrudelPins::ReadString(this, ioEnvironment, u"Message");
}

void ZOSOToggleEffect::PostLoad()
{
  // Templates stay silent, and so does any load while shader usage is being cached.
  if (!IsTemplate() && !gIsCachingShaderUsage)
    ZFShowMessageBox(u"This map contains a ToggleEffect strudel op.  That's deprecated, so please get rid of it and "
                     u"replace with ToggleEntity.",
                     nullptr, 0);
  // The base class's load step runs whether or not the message was shown.
  ZOStrudelOperation::PostLoad();
}

void ZOSOToggleEffect::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Has no condition, unlike the message on load, so every firing shows it.
  ZFShowMessageBox(u"ToggleEffect has been deprecated, so triggering it no longer does anythting.  Please get rid "
                   u"of it and replace with ToggleEntity.",
                   nullptr, 0);
}
