/*
 * Ties a player on this machine to an avatar, a camera view, a HUD, sound volumes and on-screen
 * messages. OnSpawned needs the avatar set beforehand; it picks the controller id that the
 * settings and achievement code then use, and claims the main window's first camera view.
 * ReleaseLocalState lets go of the view and the HUD when the brain is deleted or no longer exists
 * on the host. The free functions need no brain passed in: the volume ones work on the active
 * controller's profile, the message ones on the universe's only local brain.
 */
#include "engine/world/LocalBrain.h"

#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/render/RenderView.h"
#include "engine/script/Strudel.h"
#include "engine/world/Entities.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/NamedObjectRegistry.h"

ZREFL_DEFINE_CLASS(ZOLocalBrain, ZOLOCALBRAIN_MEMBERS)

ZOLocalBrain::ZOLocalBrain()
    : mAvatar(nullptr), mHUDScreenTemplate(nullptr), mHUDScreen(nullptr), mCameraView(nullptr), mEars(nullptr)
{
}

ZOLocalBrain::~ZOLocalBrain() = default;

ZPInt ZOLocalBrain::AddVelocity(const ZCVector3& inVelocity)
{
  ZFAssert(mAvatar);
  if (mAvatar && mAvatar->mMainEntity)
  {
    // A reference, so the sums below change the entity's own velocity. The push adds to the
    // present motion rather than replacing it.
    ZCVector3& velocity = mAvatar->mMainEntity->mVelocity;
    velocity.mX += inVelocity.mX;
    velocity.mY += inVelocity.mY;
    velocity.mZ += inVelocity.mZ;
  }
  return 0;
}

ZPInt ZOLocalBrain::ResendHelloAsClient()
{
  return 0;
}

ZPInt ZOLocalBrain::UnlockAchievement(ZPInt inAchievementId)
{
  // mControllerId is -1 when OnSpawned found no profile manager, so the range test also drops
  // unlocks for a player without a controller.
  if (mControllerId >= 0 && IsLocalPlayer() && gProfileManager)
    gProfileManager->UnlockAchievement(mControllerId, inAchievementId);
  return 0;
}

ZPInt ZOLocalBrain::HandleFailedToSwapTeams()
{
  OnFailedToSwapTeams();
  return 0;
}

void ZOLocalBrain::Delete()
{
  // The HUD and the camera view are let go while this object is still whole; the view would
  // otherwise keep mBrain pointing at a deleted brain.
  ReleaseLocalState();
  ZOProxyableNetworkObject::Delete();
}

void ZOLocalBrain::PostCreate()
{
  CreateEars();
  ZOProxyableNetworkObject::PostCreate();
}

bool ZOLocalBrain::ShouldReplicateToAvatar(ZOAvatar*)
{
  // The game logic sends brain proxies itself.
  return false;
}

void ZOLocalBrain::HandleNoLongerExistsOnHost()
{
  ZOProxyableNetworkObject::HandleNoLongerExistsOnHost();
  ReleaseLocalState();
}

void ZOLocalBrain::HandleClientReceivedReplication()
{
  ZFPrintf(gTextWriter, u"ZOLocalBrain::HandleClientReceivedReplication");
}

void ZOLocalBrain::BindKeyToAction(int32, const ZUString&)
{
}

void ZOLocalBrain::ShowMessage(const ZUString& inText)
{
  // An empty mBrainMessage means that nothing is showing. With A, B and C sent in a row, A shows
  // at once while B and C wait, and ZFPopBrainMessage brings them up in that order.
  if (mBrainMessage.GetStringLength() == 0)
    mBrainMessage = inText;
  else
    mPendingBrainMessages.Append(inText);
}

void ZOLocalBrain::UpdateAvatarNetStats()
{
  ZUNetManager* netManager = ZUNetManager::sInstance;
  if (!mAvatar || !netManager)
    return;
  if (mAvatar->IsHumanControlled())
  {
    const ZPBool hasHeadset = gVoiceLayerHooks.mHasVoiceInput(mControllerId) ? 1 : 0;
    // The avatar logic is told only when the headset state changes, not on every update.
    if (hasHeadset != mAvatar->mHasHeadset)
    {
      mAvatar->mHasHeadset = hasHeadset;
      if (mAvatar->mAvatarLogic)
        mAvatar->mAvatarLogic->SetHasHeadset(hasHeadset);
    }
  }
  const ZUArray<ZUNetConnection*>& connections = netManager->mConnections;
  ZUNetConnection* first = connections.IsEmpty() ? nullptr : connections[0];
  // The old figures are taken before they are overwritten below; the host compares against them to
  // decide what to send.
  const float shownLatency = std::round(mAvatar->mLatency);
  const float shownIncoming = mAvatar->mIncomingPacketLoss;
  const float shownOutgoing = mAvatar->mOutgoingPacketLoss;
  // Only the first connection gives the latency, on the host too; with no connection it is 0.
  mAvatar->mLatency = first ? first->mLatency * 1000.0f : 0.0f;
  float incoming = 0.0f;
  float outgoing = 0.0f;
  if (ZFIsHost())
  {
    // The host shows the worst link of all.
    for (int32 i = 0; i < connections.GetLength(); ++i)
    {
      // The first link sets the starting value and later ones replace it only when worse: losses
      // of 2, 5 and 3 give 5. Incoming and outgoing are judged apart, so the two may come from
      // different links.
      if (i == 0 || connections[i]->mPacketLossPercent > incoming)
        incoming = connections[i]->mPacketLossPercent;
      if (i == 0 || connections[i]->mRemotePacketLossPercent > outgoing)
        outgoing = connections[i]->mRemotePacketLossPercent;
    }
  }
  else if (first)
  {
    incoming = first->mPacketLossPercent;
    outgoing = first->mRemotePacketLossPercent;
  }
  mAvatar->mIncomingPacketLoss = incoming;
  mAvatar->mOutgoingPacketLoss = outgoing;
  // The avatar is the host's object: only the host sends its figures to the other machines, and
  // only when what a scoreboard shows of them changed (the latency moves a little with every pong).
  if (ZFIsHost())
  {
    static const ZUID sLatency(u"mLatency");
    static const ZUID sIncoming(u"mIncomingPacketLoss");
    static const ZUID sOutgoing(u"mOutgoingPacketLoss");
    // Compared as whole numbers: going from 42.4 to 42.3 sends nothing, while 42.4 to 42.6 rounds
    // to 43 and is sent. The packet losses below are compared unrounded.
    if (std::round(mAvatar->mLatency) != shownLatency)
      mAvatar->ReplicateMemberVar(sLatency, true);
    if (incoming != shownIncoming)
      mAvatar->ReplicateMemberVar(sIncoming, true);
    if (outgoing != shownOutgoing)
      mAvatar->ReplicateMemberVar(sOutgoing, true);
  }
}

void ZOLocalBrain::OnSpawned()
{
  if (!mAvatar || !IsLocalPlayer())
    return;
  // Set before anything below, since the avatar slot and the headset query both use it.
  mControllerId = gProfileManager ? gProfileManager->GetActiveController() : -1;
  // Without a controller there is no slot to take.
  if (mControllerId >= 0 && gUniverse)
  {
    ZUArray<ZOAvatar*>& slots = gUniverse->mLocalPlayerAvatars;
    // The slot index is the controller id, so the list is padded with nulls up to it: controller 2
    // on an empty list makes three entries, the first two null.
    while (slots.GetLength() <= mControllerId)
      slots.Append(nullptr);
    slots[mControllerId] = mAvatar;
  }
  if (gProfileManager)
    gProfileManager->OnLocalPlayerSpawned();

  ZURenderView* view = MainRenderView();
  // This points at an element inside the view's own array, so it is good only as long as that
  // array stays in place.
  mCameraView = view && !view->mCameraViews.IsEmpty() ? &view->mCameraViews[0] : nullptr;
  if (mCameraView)
    mCameraView->mBrain = this;

  // The last sector in the list supplies both the starting camera and the spawn triggers below.
  ZOSector* lastSector = gUniverse && !gUniverse->mSectors.IsEmpty()
                             ? gUniverse->mSectors[gUniverse->mSectors.GetLastIndex()]
                             : nullptr;
  if (mCameraView && lastSector && lastSector->mGameStartCam)
    if (ZEEntity* camera = lastSector->mGameStartCam->AsEntity())
      mCameraView->SetLocationAndRotation(camera->mLocation, camera->mRotation);

  const ZPBool hasHeadset = gVoiceLayerHooks.mHasVoiceInput(mControllerId) ? 1 : 0;
  mAvatar->mHasHeadset = hasHeadset;
  if (mAvatar->mAvatarLogic)
    mAvatar->mAvatarLogic->SetHasHeadset(hasHeadset);

  if (lastSector && gUniverse)
  {
    // Fired once the avatar slot, camera and headset state are set, so the scripts started here
    // find them in place.
    ZCStrudelEnvironment::FireTriggersOfClass(&gUniverse->mDefaultStrudelEnvironment, lastSector->mStrudelPieces,
                                              ZOSTLocalBrainSpawned::sClass, this, this, nullptr);
  }

  gNamedObjectRegistry.Register(u"Player", mAvatar);

  if (gForceFeedbackManager)
  {
    gForceFeedbackManager->UpdateActiveControllers();
    gForceFeedbackManager->StopVibration(-1);
  }
}

void ZOLocalBrain::OnGameEnded()
{
  if (IsLocalPlayer() && ShouldSaveSettings() && gProfileManager)
    gProfileManager->GetSettingsManager()->SaveSettings(mControllerId, 0);
  if (mHUDScreen)
  {
    if (ZURenderView* view = MainRenderView())
      view->RemoveScreen(mHUDScreen, 1);
    // Cleared even when there is no view to remove the screen from, because CreateHUDScreen
    // asserts that no HUD is held.
    mHUDScreen = nullptr;
  }
}

void ZOLocalBrain::ClearPerBrainInvisibility(const ZUArray<ZOVisibleDonk*>& inDonks)
{
  for (int32 i = 0; i < inDonks.GetLength(); ++i)
    if (inDonks[i])
      inDonks[i]->mInvisiblePerBrain = 0;
}

int32 ZOLocalBrain::HandleInput(int32, int32, int32, float)
{
  return 0;
}

int32 ZOLocalBrain::HandleAnalogInput(int32, int32, int32, float)
{
  return 0;
}

// Makes the HUD from mHUDScreenTemplate; without a template there is no HUD and mHUDScreen stays
// null. The main window must exist by now.
void ZOLocalBrain::CreateHUDScreen()
{
  ZFAssert(!mHUDScreen);
  if (!mHUDScreenTemplate)
    return;
  ZFAssert(gWindowManager && gWindowManager->mMainWindow);
  // Tried first; only when it gives no screen is a new one instanced and pushed, and the template
  // must not be on the UI stack then.
  ZOUIScreen* screen = gWindowManager->mMainWindow->RecreateScreen(mHUDScreenTemplate);
  if (!screen)
  {
    // clang-format off: the assertion's text keeps its spaces.
    ZFAssert(!gWindowManager->mMainWindow->IsOnUIStack( mHUDScreenTemplate ));
    // clang-format on
    screen = gWindowManager->mMainWindow->InstanceAndPushScreen(mHUDScreenTemplate);
  }
  mHUDScreen = screen;
  ZFAssert(mHUDScreen);
  // The screen may not pop itself, as mHUDScreen would then outlast its place on the stack;
  // OnGameEnded and ReleaseLocalState take it down through RemoveScreen.
  mHUDScreen->mCanPopSelfOffStack = 0;
}

void ZOLocalBrain::ReleaseLocalState()
{
  ZURenderView* view = MainRenderView();
  if (view && mHUDScreen)
  {
    view->RemoveScreen(mHUDScreen, 1);
    mHUDScreen = nullptr;
  }
  // The view is released only if it still names this brain; another brain may have claimed it in
  // its own OnSpawned since.
  if (mCameraView && mCameraView->mBrain == this)
    mCameraView->mBrain = nullptr;
  // The view belongs to its window, which may go first (shutdown): never touched again.
  mCameraView = nullptr;
}

void ZOLocalBrain::ApplyLookInput(int16 inYawDelta, int16 inPitchDelta)
{
  // A positive input lowers the pitch: from 1000, a delta of 5 gives 500. The result is clamped,
  // so looking up or down stops at the limits while yaw goes round.
  const int32 pitch = mLookRotation.mPitch - static_cast<int32>(inPitchDelta) * 100;
  mLookRotation.mPitch =
      pitch < kLookPitchMin ? kLookPitchMin : (pitch > kLookPitchMax ? kLookPitchMax : pitch);
  // Added in 64 bits, kept modulo 2^32: a whole number of turns, so the direction is exact and
  // the sum never overflows.
  const int64 yaw = static_cast<int64>(mLookRotation.mYaw) + static_cast<int64>(inYawDelta) * 100;
  // For example, 2147483600 plus a delta of 1 makes 2147483700, which is kept as -2147483596, the
  // same direction.
  mLookRotation.mYaw = static_cast<int32>(static_cast<uint32>(static_cast<uint64>(yaw)));
}

// Copies the stored volumes into this brain's scalers and then to the audio driver. The profile
// manager and its settings manager must exist, and mControllerId must already be chosen.
void ZOLocalBrain::LoadVolumeSettings()
{
  const ZUSettingMap& map = gProfileManager->GetSettingsManager()->GetMap(mControllerId);
  // A setting the data does not define leaves its scaler as it is.
  map.GetFloat(kSettingSFXVolume, mSFXVolumeScaler);
  map.GetFloat(kSettingSPMusicVolume, mSPMusicVolumeScaler);
  map.GetFloat(kSettingMPMusicVolume, mMPMusicVolumeScaler);
  ApplyVolumesToAudio();
}

// The reverse of LoadVolumeSettings: the scalers go into the controller's setting map. This does
// not save the map; OnGameEnded asks for that.
void ZOLocalBrain::ApplyVolumeSettings()
{
  ZUSettingMap& map = gProfileManager->GetSettingsManager()->GetMap(mControllerId);
  map.SetFloat(kSettingSFXVolume, mSFXVolumeScaler);
  map.SetFloat(kSettingSPMusicVolume, mSPMusicVolumeScaler);
  map.SetFloat(kSettingMPMusicVolume, mMPMusicVolumeScaler);
  ApplyVolumesToAudio();
}

void ZOLocalBrain::ApplyVolumesToAudio()
{
  ZFApplyVolumesToAudio(mSFXVolumeScaler, mSPMusicVolumeScaler, mMPMusicVolumeScaler);
}

float ZFStepVolumeScaler(float inScaler, float inDelta)
{
  // The sum is clamped to 0..1 and then rounded to the nearest tenth: 0.33 + 0.1 becomes 0.4, and
  // 0.95 + 0.1 becomes 1. From an exact tenth, a step smaller than 0.05 is rounded away and
  // changes nothing.
  float value = inScaler + inDelta;
  if (value > 1.0f)
    value = 1.0f;
  if (value < 0.0f)
    value = 0.0f;
  return std::floor(value * 10.0f + 0.5f) / 10.0f;
}

void ZFApplyVolumesToAudio(float inSFXScaler, float inSPMusicScaler, float inMPMusicScaler)
{
  if (!gAudioDriver)
    return;
  // Multiplayer types 0 (none) and 3 (the start sector) are single player.
  const ZOGameConfiguration* nextGame = ZFGetNextGame();
  // The driver takes a single music volume, so the type of the next game picks which of the two
  // music scalers is heard. No next game counts as single player.
  const int32 type = nextGame ? nextGame->mMultiplayerType : 0;
  gAudioDriver->SetMusicVolume(type != 0 && type != 3 ? inMPMusicScaler : inSPMusicScaler);
  gAudioDriver->SetEffectsVolume(inSFXScaler);
}

// Gives a controller index that is valid for GetMap, with its settings loaded, or -1 when there is
// none; callers must test for -1 before using it.
int32 ZFGetOptionsController()
{
  if (!gProfileManager || !gProfileManager->GetSettingsManager())
    return -1;
  const int32 controller = gProfileManager->GetActiveController();
  if (controller < 0 || controller >= ZUPlatformProfileSettingsManager::kControllerCount)
    return -1;
  gProfileManager->EnsureSettingsLoaded(controller);
  return controller;
}

float ZFGetProfileVolume(int32 inController, int32 inSettingId)
{
  // Full volume stands for a setting that is missing or a controller out of range.
  float value = 1.0f;
  if (gProfileManager && gProfileManager->GetSettingsManager() && inController >= 0 &&
      inController < ZUPlatformProfileSettingsManager::kControllerCount)
    gProfileManager->GetSettingsManager()->GetMap(inController).GetFloat(inSettingId, value);
  // A non-finite value from the store would stay one through every step.
  return std::isfinite(value) ? value : 1.0f;
}

float ZFStepProfileVolume(int32 inSettingId, float inDelta)
{
  const int32 controller = ZFGetOptionsController();
  if (controller < 0)
    return 0.0f;
  // The step starts from the stored value, so a setting never stored counts as 1 and a delta of
  // -0.1 gives 0.9.
  const float value = ZFStepVolumeScaler(ZFGetProfileVolume(controller, inSettingId), inDelta);
  ZUPlatformProfileSettingsManager* settings = gProfileManager->GetSettingsManager();
  settings->RegisterSettingsFromKeySources();
  settings->GetMap(controller).SetFloat(inSettingId, value);
  // Reads the map again, so it must follow SetFloat for the new step to be heard.
  ZFApplyProfileVolumesToAudio();
  return value;
}

void ZFApplyProfileVolumesToAudio()
{
  const int32 controller = ZFGetOptionsController();
  if (controller < 0)
    return;
  ZFApplyVolumesToAudio(ZFGetProfileVolume(controller, kSettingSFXVolume),
                        ZFGetProfileVolume(controller, kSettingSPMusicVolume),
                        ZFGetProfileVolume(controller, kSettingMPMusicVolume));
}

ZURenderView* ZOLocalBrain::MainRenderView()
{
  return gWindowManager ? gWindowManager->mMainWindow : nullptr;
}

bool ZFHasMoreBrainMessages()
{
  ZOLocalBrain* brain = gUniverse ? gUniverse->GetOnlyLocalBrain() : nullptr;
  // Only waiting messages count, not the one now showing.
  return brain && !brain->mPendingBrainMessages.IsEmpty();
}

bool ZFPopBrainMessage()
{
  ZOLocalBrain* brain = gUniverse ? gUniverse->GetOnlyLocalBrain() : nullptr;
  if (!brain)
    return false;
  // Popping drops the message now showing. The oldest waiting one takes its place, or an empty
  // string does, which lets the next ShowMessage show at once.
  if (brain->mPendingBrainMessages.IsEmpty())
  {
    brain->mBrainMessage = ZUString();
  }
  else
  {
    brain->mBrainMessage = brain->mPendingBrainMessages[0];
    brain->mPendingBrainMessages.RemoveAt(0);
  }
  return brain->mBrainMessage.GetStringLength() != 0;
}

// Through the interface base, so a derived class's override runs.
static ZOLocalBrainInterface* ZFLocalBrainInterfaceOf(ZOObject* inObject)
{
  // The cast is unchecked, so inObject must be a ZOLocalBrain. Going through that type lets the
  // compiler adjust the pointer to the interface base on return.
  return static_cast<ZOLocalBrain*>(inObject);
}

// The block must be a ZCPBAddVelocity. The result is both stored in it and returned, as in the
// other Invoke functions below.
int32 InvokeAddVelocity(ZOObject* inObject, void* inParamBlock)
{
  ZCPBAddVelocity* block = static_cast<ZCPBAddVelocity*>(inParamBlock);
  block->mReturnValue = ZFLocalBrainInterfaceOf(inObject)->AddVelocity(block->inVelocity);
  return block->mReturnValue;
}

int32 InvokeResendHelloAsClient(ZOObject* inObject, void* inParamBlock)
{
  ZCPBResendHelloAsClient* block = static_cast<ZCPBResendHelloAsClient*>(inParamBlock);
  block->mReturnValue = ZFLocalBrainInterfaceOf(inObject)->ResendHelloAsClient();
  return block->mReturnValue;
}

int32 InvokeUnlockAchievement(ZOObject* inObject, void* inParamBlock)
{
  ZCPBUnlockAchievement* block = static_cast<ZCPBUnlockAchievement*>(inParamBlock);
  block->mReturnValue = ZFLocalBrainInterfaceOf(inObject)->UnlockAchievement(block->inAchievementId);
  return block->mReturnValue;
}

int32 InvokeHandleFailedToSwapTeams(ZOObject* inObject, void* inParamBlock)
{
  ZCPBHandleFailedToSwapTeams* block = static_cast<ZCPBHandleFailedToSwapTeams*>(inParamBlock);
  block->mReturnValue = ZFLocalBrainInterfaceOf(inObject)->HandleFailedToSwapTeams();
  return block->mReturnValue;
}
