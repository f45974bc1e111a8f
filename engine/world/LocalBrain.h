// The local brain: the brain of a player on the machine that controls it (the player's own
// machine for a human, the authority for a bot); every other machine holds a ZOLocalBrainProxy
// in its place, which stands for the brain there. It binds the player to this machine: the
// controller, the HUD screen, the main window's camera view, the volume settings, achievements,
// the brain messages shown on the HUD and the per-frame network statistics of its avatar. The
// game module's human and AI brains derive from it. The proxy is in engine/world/LocalBrainProxy.h.
//
// mEars becomes the audio listener record with the audio layer.
#pragma once

#include "engine/world/LocalBrainProxy.h"
#include "engine/net/NetworkObject.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZUCameraView;
class ZURenderView;
class ZUEars;
class ZOVisibleDonk;

// Look angles are 65536 units per turn; pitch stays between these (about -81 and +27 degrees).
constexpr int32 kLookPitchMin = -14742;
constexpr int32 kLookPitchMax = 4914;
// Profile settings of the three volume scalers.
constexpr int32 kSettingSFXVolume = 67;
constexpr int32 kSettingSPMusicVolume = 68;
constexpr int32 kSettingMPMusicVolume = 69;

#define ZOLOCALBRAIN_MEMBERS(X)                                                \
  X(Interface, ZOLocalBrainInterface, 0x1)                                     \
  X(Member, ZUArray<ZUString>, mPendingBrainMessages, ZREFL_PRIM(String), 0x0)    \
  X(Member, ZUString, mBrainMessage, ZREFL_PRIM(String), 0x0)                     \
  X(Member, ZPBool, mIsControllerConnected, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZPInt, mControllerId, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, ZOAvatar*, mAvatar, ZREFL_CLASS(ZOAvatar), 0x0)                       \
  X(Member, ZOUIScreen*, mHUDScreenTemplate, ZREFL_CLASS(ZOUIScreen), 0x0)        \
  X(Member, ZPInt, mOwnerID, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZCVector3, mLookLocation, ZREFL_RECORD(ZCVector3), 0x0)               \
  X(Member, ZCEulerRot, mLookRotation, ZREFL_RECORD(ZCEulerRot), 0x0)             \
  X(Member, ZOUIScreen*, mHUDScreen, ZREFL_CLASS(ZOUIScreen), 0x0)                \
  X(Member, ZUCameraView*, mCameraView, ZREFL_PRIM(PtrMirror), 0x1)               \
  X(Member, ZPFloat, mSFXVolumeScaler, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZPFloat, mSPMusicVolumeScaler, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZPFloat, mMPMusicVolumeScaler, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZPFloat, mTimeWhenCanTransmitAndReceiveVoice, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZUEars*, mEars, ZREFL_PRIM(PtrMirror), 0x1)

class ZOLocalBrain : public ZOProxyableNetworkObject, public ZOLocalBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZOLOCALBRAIN_MEMBERS)

  ZOLocalBrain();
  ~ZOLocalBrain() override;

  ZOObject* GetInterfaceOwner() override { return this; }
  // Adds inVelocity to the avatar's main entity's velocity (the brain must have an avatar).
  ZPInt AddVelocity(const ZCVector3& inVelocity) override;
  ZPInt ResendHelloAsClient() override;
  // The profile manager's UnlockAchievement for a local player with a controller.
  ZPInt UnlockAchievement(ZPInt inAchievementId) override;
  ZPInt HandleFailedToSwapTeams() override;

  // Virtual operations, in slot order: the network object's that the brain overrides, then its
  // own.
  void Delete() override;
  void PostCreate() override;
  // A brain is never created on clients by the pending-object replication.
  bool ShouldReplicateToAvatar(ZOAvatar* inAvatar) override;
  void HandleNoLongerExistsOnHost() override;
  void HandleClientReceivedReplication() override;
  // The game's hooks of a player profile and its controls (nothing here).
  virtual void ResetProfileStatistics() {}
  virtual void OnFailedToSwapTeams() {}
  // The game's human brain stores the binding; nothing here.
  virtual void BindKeyToAction(int32 inKeyCode, const ZUString& inActionName);
  virtual void SaveKeyMapping() {}
  virtual void HandleControllerDisconnected() {}
  virtual void LoadProfileSettings() {}
  // Shows inText at once when no message is shown, else queues it.
  virtual void ShowMessage(const ZUString& inText);
  virtual bool ShouldSaveSettings() { return true; }
  virtual bool IsLocalPlayer() { return true; }
  virtual void OnMainEntityChanged() {}
  virtual void CreateEars() {}
  virtual int32 IsShipSelectScreenUp() { return 0; }
  // The avatar's headset, latency and loss figures (every universe tick).
  virtual void UpdateAvatarNetStats();
  virtual void Tick() {}
  virtual int32 ReservedQuery2() { return 0; }
  // Binds the spawned avatar to this machine: controller slot, camera, headset, triggers,
  // the "Player" root object, force feedback.
  virtual void OnSpawned();
  // Saves the settings and removes the HUD.
  virtual void OnGameEnded();
  virtual void ClearPerBrainInvisibility(const ZUArray<ZOVisibleDonk*>& inDonks);
  virtual ZOUIScreen* GetHUDScreen() { return mHUDScreen; }
  // Input routed by the input handler; 0: not handled.
  virtual int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  virtual int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  // Pushes the HUD of mHUDScreenTemplate on the main window's render view.
  virtual void CreateHUDScreen();

  // Removes the HUD and gives up the camera view.
  void ReleaseLocalState();
  // Turns the look direction: pitch down by inPitchDelta x 100 (clamped), yaw by
  // inYawDelta x 100 (wrapping in 32 bits).
  void ApplyLookInput(int16 inYawDelta, int16 inPitchDelta);
  // The three volume scalers from (Load) or to (Apply) the profile settings, then applied to the
  // audio driver.
  void LoadVolumeSettings();
  void ApplyVolumeSettings();

private:
  // The music scaler of the next game's kind and the effects scaler, to the audio driver.
  void ApplyVolumesToAudio();
  static ZURenderView* MainRenderView();

public:
  ZREFL_REFLECTED_CLASS(ZOLocalBrain)
};

// A volume scaler moved by inDelta, kept within 0 and 1 and on tenths (the options' steps).
float ZFStepVolumeScaler(float inScaler, float inDelta);
// The music scaler of the next game's kind and the effects scaler, to the audio driver.
void ZFApplyVolumesToAudio(float inSFXScaler, float inSPMusicScaler, float inMPMusicScaler);
// While no pilot plays (the front end) the options change the active controller's profile: its
// settings are loaded first, so that a save never writes the defaults over the stored ones. -1
// without a profile manager.
int32 ZFGetOptionsController();
// A volume setting (kSettingSFXVolume or a music one) of the controller's profile; 1 when the
// profile has none.
float ZFGetProfileVolume(int32 inController, int32 inSettingId);
// Steps that setting of the options controller's profile and applies the volumes to the audio
// driver; the new scaler, 0 without a profile.
float ZFStepProfileVolume(int32 inSettingId, float inDelta);
// The options controller's profile volumes, to the audio driver; nothing without a profile.
void ZFApplyProfileVolumesToAudio();

// The HUD script's two functions on the universe's only local brain: whether messages are
// queued, and showing the next one (true when a message is now shown).
bool ZFHasMoreBrainMessages();
bool ZFPopBrainMessage();

// The call thunks of the interface's functions (on any object that implements it through
// ZOLocalBrain); a derived class's overrides run.
int32 InvokeAddVelocity(ZOObject* inObject, void* inParamBlock);
int32 InvokeResendHelloAsClient(ZOObject* inObject, void* inParamBlock);
int32 InvokeUnlockAchievement(ZOObject* inObject, void* inParamBlock);
int32 InvokeHandleFailedToSwapTeams(ZOObject* inObject, void* inParamBlock);
