// The stock operations that drive the game's state and what the player sees and hears: pause
// and scoreboard, camera rendering, sounds, background music and volumes, material parameters,
// the game's duration, a mouse-driven rotator for menus and viewers, operations kept only for
// old data, and the triggers the game fires (or scripts place) that carry no behaviour of their
// own. Operations that need the local brain, the audio driver, the main window or the game
// logic do nothing without it.
#pragma once

#include "engine/script/Strudel.h"
#include "engine/script/StrudelSustained.h"

class ZEEntity;
class ZODerivedMaterial;
class ZODerivedSound;
class ZOSound;

// What these operations ask of the engine object (engine/core defines the defaults; tests swap
// them). Without an engine object the defaults do nothing.
struct ZCGameOperationHooks
{
  // The engine object's mEnableCameraRenderingWhenFinishedLoading.
  void (*mSetCameraRenderingWhenFinishedLoading)(int32 inEnable);
  // ZOZarnith::PlayBackgroundMusic.
  void (*mPlayBackgroundMusic)(ZODerivedSound* inSound);
};
extern ZCGameOperationHooks gGameOperationHooks;
extern const ZCGameOperationHooks kDefaultGameOperationHooks;

#define ZOSOTOGGLEPAUSE_MEMBERS(X)
class ZOSOTogglePause : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOTogglePause)
};

#define ZOSOTOGGLESCOREBOARD_MEMBERS(X)
class ZOSOToggleScoreBoard : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOToggleScoreBoard)
};

#define ZOSOSHOULDRENDERCAMERAS_MEMBERS(X) X(Member, ZPBool, mShouldRender, ZREFL_PRIM(Bool), 0x0)
class ZOSOShouldRenderCameras : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSHOULDRENDERCAMERAS_MEMBERS)
  ZOSOShouldRenderCameras() : mShouldRender(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOShouldRenderCameras)
};

#define ZOSOPLAYSOUND_MEMBERS(X)                                      \
  X(Member, ZOSound*, mSound, ZREFL_CLASS(ZOSound), 0x0)              \
  X(Member, ZEEntity*, mOptionalTargetEntity, ZREFL_CLASS(ZEEntity), 0x0)
class ZOSOPlaySound : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOPLAYSOUND_MEMBERS)
  ZOSOPlaySound() : mSound(nullptr), mOptionalTargetEntity(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOPlaySound)
};

#define ZOSOPLAYBACKGROUNDMUSIC_MEMBERS(X) X(Member, ZOSound*, mSound, ZREFL_CLASS(ZOSound), 0x0)
class ZOSOPlayBackgroundMusic : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOPLAYBACKGROUNDMUSIC_MEMBERS)
  ZOSOPlayBackgroundMusic() : mSound(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOPlayBackgroundMusic)
};

#define ZOSOCACHESFXANDMUSICVOLUMES_MEMBERS(X)
class ZOSOCacheSFXAndMusicVolumes : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCacheSFXAndMusicVolumes)
};

#define ZOSORESETORESFXANDMUSICVOLUMES_MEMBERS(X)
class ZOSOResetoreSFxAndMusicVolumes : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOResetoreSFxAndMusicVolumes)
};

// Sets the vector parameter mParamToAlter of each material to ("VectorToSetWith", 0).
#define ZOSOSETMATERIALPARAM_MEMBERS(X)                          \
  X(Member, ZUString, mParamToAlter, ZREFL_PRIM(String), 0x0) \
  X(Member, ZUArray<ZODerivedMaterial*>, mMaterialsToEdit, ZREFL_CLASS(ZODerivedMaterial), 0x0)
class ZOSOSetMaterialParam : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETMATERIALPARAM_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetMaterialParam)
};

// ---- The game's duration (on the engine object's game logic) ----

// An option index outside the duration table writes nothing and logs the index.
#define ZOSOGETGAMEDURATIONFROMOPTIONS_MEMBERS(X)
class ZOSOGetGameDurationFromOptions : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetGameDurationFromOptions)
};

#define ZOSOSETGAMEDURATION_MEMBERS(X)
class ZOSOSetGameDuration : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetGameDuration)
};

#define ZOSOINCREASEGAMEDURATION_MEMBERS(X)
class ZOSOIncreaseGameDuration : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIncreaseGameDuration)
};

#define ZOSOGETGAMEDURATIONINCREASEINTERVALTIME_MEMBERS(X)
class ZOSOGetGameDurationIncreaseIntervalTime : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetGameDurationIncreaseIntervalTime)
};

#define ZOSOGETSUDDENDEATHINCREASEINTERVALTIME_MEMBERS(X)
class ZOSOGetSuddenDeathIncreaseIntervalTime : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetSuddenDeathIncreaseIntervalTime)
};

// ---- The mouse-driven rotator ----

// One running rotator: the entity it turns, the last cursor position and the cursor movement
// gathered since the last tick.
class ZURotatorInstanceData : public ZUOperationInstanceData
{
public:
  ~ZURotatorInstanceData() override;
  void ForgetTarget(ZOObject* inObject) override;

  ZEEntity* mEntity = nullptr;
  float mLastX = 0.0f;
  float mLastY = 0.0f;
  float mMovementX = 0.0f;
  float mMovementY = 0.0f;
};

// Input 0 starts it, input 1 stops it; mouse movement (input code 2000) turns the entity of
// "EntityToRotate": axis codes 1 yaw, 2 pitch, 3 roll, the movement times the scaler truncated
// toward zero. It never finishes by itself.
#define ZOSOMOUSETRACKINGROTATOR_MEMBERS(X)                  \
  X(Member, int32, mMouseX, ZREFL_PRIM(Int), 0x0)            \
  X(Member, int32, mMouseY, ZREFL_PRIM(Int), 0x0)            \
  X(Member, float, mMouseSpeedScalerX, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mMouseSpeedScalerY, ZREFL_PRIM(Float), 0x0)
class ZOSOMouseTrackingRotator : public ZOStrudelSustainedOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOMOUSETRACKINGROTATOR_MEMBERS)
  ZOSOMouseTrackingRotator() : mMouseX(0), mMouseY(0), mMouseSpeedScalerX(0.0f), mMouseSpeedScalerY(0.0f) {}
  bool ShouldInstance(int32 inInput) override;
  ZUOperationInstanceData* CreateInstanceData(ZCStrudelEnvironment* ioEnvironment) override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  bool HandleInputEventEnd(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
                           int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
            ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOMouseTrackingRotator)
};

// ---- Kept for old data ----

#define ZOSOCHANGEPLAYERBRAIN_MEMBERS(X) X(Member, ZOClass*, mPlayerBrainClass, ZREFL_CLASS(ZOClass), 0x0)
class ZOSOChangePlayerBrain : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOCHANGEPLAYERBRAIN_MEMBERS)
  ZOSOChangePlayerBrain() : mPlayerBrainClass(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOChangePlayerBrain)
};

#define ZOSOSETMESSAGE_MEMBERS(X) X(Member, ZOObject*, mTargetToReceiveMessage, ZREFL_CLASS(ZOObject), 0x0)
class ZOSOSetMessage : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETMESSAGE_MEMBERS)
  ZOSOSetMessage() : mTargetToReceiveMessage(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetMessage)
};

// Deprecated: loading or firing it tells the designer to replace it with ToggleEntity.
#define ZOSOTOGGLEEFFECT_MEMBERS(X)
class ZOSOToggleEffect : public ZOStrudelOperation
{
public:
  void PostLoad() override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOToggleEffect)
};

// No behaviour: the default body, not sent to targets.
#define ZOSOCHANGEID_MEMBERS(X)                                   \
  X(Member, ZPBool, mAllowContainerChange, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPBool, mAllowOverwrite, ZREFL_PRIM(Bool), 0x0)
class ZOSOChangeID : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOCHANGEID_MEMBERS)
  ZOSOChangeID() : mAllowContainerChange(0), mAllowOverwrite(0) {}
  bool ShouldSendToTargets() const override { return false; }
  ZREFL_REFLECTED_CLASS(ZOSOChangeID)
};

// ---- Triggers the game fires or scripts place ----

// Fired by the game logic once the game's remaining time drops below mTimeToTrigger seconds.
#define ZOSTLEVELTIMEREACHESVALUE_MEMBERS(X) X(Member, int32, mTimeToTrigger, ZREFL_PRIM(Int), 0x0)
class ZOSTLevelTimeReachesValue : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTLEVELTIMEREACHESVALUE_MEMBERS)
  ZOSTLevelTimeReachesValue() : mTimeToTrigger(0) {}
  ZREFL_REFLECTED_CLASS(ZOSTLevelTimeReachesValue)
};

#define ZOSTREMOTEPLAYERJOINED_MEMBERS(X)
class ZOSTRemotePlayerJoined : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTRemotePlayerJoined)
};

#define ZOSTSIGNINOCCURRED_MEMBERS(X)
class ZOSTSignInOccurred : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTSignInOccurred)
};

#define ZOSTCONTENTCACHECOMPLETED_MEMBERS(X)
class ZOSTContentCacheCompleted : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTContentCacheCompleted)
};
