// The game's pilot brains: the player brain's respawn countdown, and the human pilot's life on
// its own machine (spawned and announced, the HUD and the ship selection, the per-frame tick in
// its order, the camera, the death sequence and the respawn), the call thunks of the pilot's
// remote functions, and the proxy's stubs. The controls are in PilotControls.cpp.
//
// The tick runs in the universe's per-frame statistics slot and the camera in its tick slot,
// so both run every frame in that order. The HUD and hints are in velmora/ships/PilotHUD.cpp and
// PilotHints.cpp, the messages, pop-ups and statistics in PilotMessages.cpp, the wormhole camera
// in PilotWormholeCamera.cpp.
#include "velmora/pilots/SkirmishHumanBrain.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioDriver.h"
#include "engine/core/TestInput.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetworkObject.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Entities.h"
#include "engine/world/Teams.h"
#include "engine/world/Sectors.h"
#include "foundation/object/ObjectIterators.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/maps/HUDOverlay.h"
#include "velmora/pilots/PilotOptions.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/ships/PilotClips.h"
#include "velmora/ships/PilotHUD.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

// Runs one local player's cycle of flying, dying and choosing a ship again. Remote calls arrive
// through the thunks, which check their arguments and hand them to the brain's interface
// functions. HandleBrainSpawnedLocally sets the pilot up once. After that UpdateAvatarNetStats
// reads input, steers, refreshes the HUD and moves the respawn countdown on, and Tick places the
// camera and then the ears from the look stored in mLookLocation and mLookRotation. Death and
// respawn are tied together by mTimeOfDeath, mTimeTillRespawn and mTimeToShowShipSelectScreen,
// where a zero in the last means that no selection is scheduled.
ZREFL_DEFINE_RECORD(SkirmishKeymapping, SKIRMISHKEYMAPPING_MEMBERS)
ZREFL_DEFINE_RECORD(PerShipStats, PERSHIPSTATS_MEMBERS)
ZREFL_DEFINE_RECORD(PerProfileStats, PERPROFILESTATS_MEMBERS)
ZREFL_DEFINE_RECORD(ZCMessageRecord, ZCMESSAGERECORD_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSoundMessageRecord, ZCSOUNDMESSAGERECORD_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishPlayerBrain, SKIRMISHPLAYERBRAIN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishLocalHumanBrain, SKIRMISHLOCALHUMANBRAIN_MEMBERS)

// ---- Proxy stubs ----

#define ZREFL_DEFINE_HUMANBRAIN_STUB(name, params, fill) \
  ZPInt SkirmishLocalHumanBrainProxy::name params        \
  {                                                      \
    ZCPB##name block;                                    \
    fill;                                                \
    ZFSendProxyCall(this, u"" #name, &block);            \
    return block.mReturnValue;                           \
  }

SKIRMISHLOCALHUMANBRAININTERFACE_OPERATIONS(ZREFL_DEFINE_HUMANBRAIN_STUB)

// ---- Call thunks ----

namespace
{
// Gives null for a null object and while the interface's class is not registered, and the thunks
// turn that null into a call that does nothing and returns 0.
SkirmishLocalHumanBrainInterface* HumanInterfaceOf(ZOObject* inObject)
{
  return inObject && SkirmishLocalHumanBrainInterface::sClass
             ? static_cast<SkirmishLocalHumanBrainInterface*>(
                   ZFGetInterfacePointer(inObject, SkirmishLocalHumanBrainInterface::sClass))
             : nullptr;
}

bool IsShipType(ZPInt inType)
{
  return inType >= 0 && inType <= 6;
}

// One NaN or infinite component is enough to fail the vector, because a camera location built from
// it would be unusable in all later arithmetic.
bool IsFiniteVector(const ZCVector3& inVector)
{
  return std::isfinite(inVector.mX) && std::isfinite(inVector.mY) && std::isfinite(inVector.mZ);
}

// A call whose values could index a table or poison the camera is dropped before any use and
// counted against the host's connection (or logged, for a call made on this machine).
bool Admit(bool inAllowed, const ZChar* inReason)
{
  if (inAllowed)
    return true;
  // The first entry of the connection list is taken as the host. Without a manager or with an
  // empty list there is nobody to count the refusal against, so only the log gets it. Both ways
  // end in false, and the thunk then skips the call.
  ZUNetManager* manager = ZUNetManager::sInstance;
  ZUNetConnection* host = manager && !manager->mConnections.IsEmpty() ? manager->mConnections[0] : nullptr;
  if (host)
    ZFRefuseMessage(host, inReason);
  else
    ZFPrintf(gTextWriter, u"%ls", inReason);
  return false;
}
}  // namespace

// The thunk macro pastes the function's name onto this prefix, so each function in the interface
// list needs a CHECK macro here and an ARGS macro below, or the file does not compile. A plain
// true means that the arguments go through unchecked; a function that takes a ship type or a
// location needs a real test.
#define ZREFL_HUMANBRAIN_CHECK_ToggleShipControls(b)         true
#define ZREFL_HUMANBRAIN_CHECK_EnteredWormhole(b)            true
#define ZREFL_HUMANBRAIN_CHECK_HandlePowerupReceived(b)      true
#define ZREFL_HUMANBRAIN_CHECK_HandleRandomPickupReceived(b) true
#define ZREFL_HUMANBRAIN_CHECK_HandleUmbriteDroppedOff(b)    true
#define ZREFL_HUMANBRAIN_CHECK_ResetDamageFlash(b)           true
#define ZREFL_HUMANBRAIN_CHECK_ClearPlayerMessage(b)         true
#define ZREFL_HUMANBRAIN_CHECK_SetWarpView(b)                IsFiniteVector(b->inLookLocation)
#define ZREFL_HUMANBRAIN_CHECK_WasKilledByCaptureVolume(b)   true
#define ZREFL_HUMANBRAIN_CHECK_SetPlayerMessage(b)           true
#define ZREFL_HUMANBRAIN_CHECK_SetPlayerMessageWithString(b) true
#define ZREFL_HUMANBRAIN_CHECK_SetFactionMessage(b)          true
#define ZREFL_HUMANBRAIN_CHECK_HandleKilledAnEntity(b) \
  (IsShipType(b->inKilledShipType) && IsShipType(b->inKillerShipType))
#define ZREFL_HUMANBRAIN_CHECK_HandleAssistKillAnEntity(b) true
#define ZREFL_HUMANBRAIN_CHECK_HandleKilledBy(b)           (IsShipType(b->inKillerShipType) && IsShipType(b->inMyOldShipType))

// The parentheses belong to the macro's value, because the thunk writes it straight after the
// function's name to form the call. A function without parameters therefore expands to an empty
// pair.
#define ZREFL_HUMANBRAIN_ARGS_ToggleShipControls(b)         (b->inDesiredControlState)
#define ZREFL_HUMANBRAIN_ARGS_EnteredWormhole(b)            (b->iEntered)
#define ZREFL_HUMANBRAIN_ARGS_HandlePowerupReceived(b)      (b->inGambitPowerup)
#define ZREFL_HUMANBRAIN_ARGS_HandleRandomPickupReceived(b) (b->inPermaPowerup, b->inNewPickupCount)
#define ZREFL_HUMANBRAIN_ARGS_HandleUmbriteDroppedOff(b)    (b->inDropDepot)
#define ZREFL_HUMANBRAIN_ARGS_ResetDamageFlash(b)           ()
#define ZREFL_HUMANBRAIN_ARGS_ClearPlayerMessage(b)         ()
#define ZREFL_HUMANBRAIN_ARGS_SetWarpView(b)                (b->inLookLocation)
#define ZREFL_HUMANBRAIN_ARGS_WasKilledByCaptureVolume(b)   ()
#define ZREFL_HUMANBRAIN_ARGS_SetPlayerMessage(b)           (b->inCode)
#define ZREFL_HUMANBRAIN_ARGS_SetPlayerMessageWithString(b) (b->inString)
#define ZREFL_HUMANBRAIN_ARGS_SetFactionMessage(b)          (b->inString, b->inSound, b->inPriority)
#define ZREFL_HUMANBRAIN_ARGS_HandleKilledAnEntity(b) \
  (b->inEntityKilled, b->inKilledAvatar, b->inKilledShipType, b->inKillerShipType)
#define ZREFL_HUMANBRAIN_ARGS_HandleAssistKillAnEntity(b) (b->inAssistedAvatar)
#define ZREFL_HUMANBRAIN_ARGS_HandleKilledBy(b)           (b->inKillerAvatar, b->inKillerShipType, b->inMyOldShipType)

// The return value is zeroed before anything can fail, so a dropped call still hands back a
// defined result. The target is tested first and the || stops there, so a call to an object
// without the interface is ignored quietly, while bad arguments for a real pilot are reported by
// Admit.
#define ZREFL_DEFINE_HUMANBRAIN_THUNK(name)                                                           \
  int32 Invoke##name(ZOObject* inObject, void* inParamBlock)                                          \
  {                                                                                                   \
    ZCPB##name* block = static_cast<ZCPB##name*>(inParamBlock);                                       \
    block->mReturnValue = 0;                                                                          \
    SkirmishLocalHumanBrainInterface* target = HumanInterfaceOf(inObject);                            \
    if (!target || !Admit(ZREFL_HUMANBRAIN_CHECK_##name(block), u"pilot call " #name " refused"))   \
      return block->mReturnValue;                                                                     \
    block->mReturnValue = target->name ZREFL_HUMANBRAIN_ARGS_##name(block);                           \
    return block->mReturnValue;                                                                       \
  }

SKIRMISHLOCALHUMANBRAININTERFACE_FUNCTIONS(ZREFL_DEFINE_HUMANBRAIN_THUNK)

// ---- The player brain ----

void SkirmishPlayerBrain::UpdateRespawnTime()
{
  // The countdown is worked out afresh from the time of death on each call instead of being
  // decremented, so a skipped frame costs nothing. Without game logic, or in stage 2, it keeps its
  // last value.
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!logic || logic->mGameStage == 2)
    return;
  const float elapsed = gGameTime - mTimeOfDeath;
  // A pilot whose escape pod lived for a while gets that time taken off the wait. With a pod
  // respawn time of 12, 4 seconds since death and a pod that lived 3, 5 seconds are left; without
  // a pod, a standard time of 10 leaves 6. The clamp below keeps a late call from going negative.
  if (mDurationThatLastEscapePodLived > 0.0f)
    mTimeTillRespawn = logic->mEscapePodKilledRespawnTime - elapsed - mDurationThatLastEscapePodLived;
  else
    mTimeTillRespawn = logic->mStandardRespawnTime - elapsed;
  if (mTimeTillRespawn < 0.0f)
    mTimeTillRespawn = 0.0f;
}

// ---- The human pilot's interface functions ----

ZPInt SkirmishLocalHumanBrain::ToggleShipControls(ZPInt inDesiredControlState)
{
  // One value drives both switches, so shooting and steering are locked and released together.
  mCanShoot = inDesiredControlState;
  mCanSteer = inDesiredControlState;
  return 0;
}

ZPInt SkirmishLocalHumanBrain::EnteredWormhole(ZPBool iEntered)
{
  SkirmishShip* ship = GetShip();
  if (!ship)
    return 0;
  // The overlay follows the ship only while it is inside; passing null on the way out detaches it.
  ZFSetSkirmholeOverlayShip(this, iEntered ? ship : nullptr);
  if (iEntered)
  {
    StartWormholeSound();
    // The wormhole's own light goes dark while its pilot is inside.
    if (ship->mSkirmhole)
      ship->mSkirmhole->SetLightActive(false);
    const int32 type = ship->GetShipType();
    // The per-ship table is indexed by type, so only types 0 to 5 are counted. This is one
    // narrower than IsShipType, which also lets 6 through.
    if (type >= 0 && type < 6)
      ++mPermaStats.mPerShipStats[type].mWormholesEntered;
  }
  else
  {
    StopWormholeSound();
    if (gAudioDriver && mWormholeExitSound)
      gAudioDriver->PlaySound(mWormholeExitSound, 1.0f, 1.0f, 1);
  }
  return 0;
}

ZPInt SkirmishLocalHumanBrain::ResetDamageFlash()
{
  mDamageFlashStartTime = gGameTime;
  return 0;
}

ZPInt SkirmishLocalHumanBrain::SetWarpView(const ZCVector3& inLookLocation)
{
  // The look is stored as well as applied, so it survives when there is no camera view yet. Pitch
  // -16384 is a quarter of the 65536 units in a full turn, which points the camera straight down.
  mLookLocation = inLookLocation;
  mLookRotation = ZCEulerRot(-16384, 0, 0);
  if (mCameraView)
    mCameraView->SetLocationAndRotation(mLookLocation, mLookRotation);
  return 0;
}

// ---- The human pilot's life ----

SkirmishLocalHumanBrain* ZFGetSkirmishLocalHumanBrain(ZOAvatar* inAvatar)
{
  // The result is null for a null avatar, for one without a local brain and for a brain of another
  // class, so callers can test this one pointer.
  ZOLocalBrain* brain = inAvatar ? inAvatar->GetLocalBrain() : nullptr;
  return brain && SkirmishLocalHumanBrain::sClass && brain->IsOfClass(SkirmishLocalHumanBrain::sClass)
             ? static_cast<SkirmishLocalHumanBrain*>(brain)
             : nullptr;
}

// Null means that the main entity is missing or is not a SkirmishShip, which is not the same as
// having no main entity; the tick tests the two separately. An escape pod also counts as a ship
// here, so code that must leave pods out has to check for EscapePod itself.
SkirmishShip* SkirmishLocalHumanBrain::GetShip()
{
  ZEEntity* entity = mAvatar ? mAvatar->mMainEntity : nullptr;
  return entity && SkirmishShip::sClass && entity->IsOfClass(SkirmishShip::sClass) ? static_cast<SkirmishShip*>(entity)
                                                                                  : nullptr;
}

bool SkirmishLocalHumanBrain::IsHUDOnTop()
{
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  return view && mHUDScreen && view->GetTopScreen() == mHUDScreen;
}

void SkirmishLocalHumanBrain::Delete()
{
  // What refers to this brain, and what it owns, is let go before the base class's Delete runs.
  // The ears were allocated in CreateEars and belong to the brain, so they are deleted here and
  // the pointer is cleared.
  ZFForgetHeldPilotInput(this);
  StopWormholeSound();
  ZFForgetPilotHints(this);
  mMiniMap.Shutdown();
  delete mEars;
  mEars = nullptr;
  ZOLocalBrain::Delete();
}

void SkirmishLocalHumanBrain::OnFailedToSwapTeams()
{
  // While this flag is set PushGameHUD returns at once, so a swap that failed has to clear it or
  // the pilot would be left without a HUD.
  if (mAvatar && SkirmishAvatar::sClass && mAvatar->IsOfClass(SkirmishAvatar::sClass))
    static_cast<SkirmishAvatar*>(mAvatar)->mJustSwappedTeams = 0;
}

void SkirmishLocalHumanBrain::CreateEars()
{
  // The base class goes first and may already have made the ears; a new object is allocated only
  // if it did not, so an existing one is not leaked.
  ZOLocalBrain::CreateEars();
  if (!mEars)
    mEars = new ZUEars;
  ApplyEars();
  mUniverseMap.mOwner = this;
}

void SkirmishLocalHumanBrain::ApplyEars()
{
  // Called when the ears are made and again at the end of each UpdateListener, so the audio driver
  // gets the new position after every move.
  if (!mEars || !gAudioDriver)
    return;
  gAudioDriver->SetEars(0, *mEars);
  gAudioDriver->SetActiveListener(0);
}

int32 SkirmishLocalHumanBrain::IsShipSelectScreenUp()
{
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!view)
    return 0;
  // The list holds the templates of the selection screens, one of which ShowShipSelect picks by
  // faction. Any of them on the stack counts, and empty entries are skipped.
  for (ZOUIScreen* screen : mShipSelectScreens)
    if (screen && view->IsOnUIStack(screen))
      return 1;
  return 0;
}

void SkirmishLocalHumanBrain::OnMainEntityChanged()
{
  // Input meant for the previous entity is cleared at the start, and ApplyHeldInput runs near the
  // end. In the opposite order the reset would wipe out the keys that the player is still holding.
  mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  if (gWindowManager)
    gWindowManager->ResetControllerStates();
  mAimInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  mPlayerMessage = ZUString();
  if (!mCurrentGBPickup)
    HandlePowerupReceived(nullptr);
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  // Survival has no eject screen. With this at 0 GetShownEjectClip returns null, so the eject
  // animations are skipped without each caller asking for the mode.
  mShouldShowEjectScreen = logic && logic->mInSurvivalMode ? 0 : 1;
  // Presses made on the last ship must not count towards ejecting from this one, since
  // UpdateDeathSequence compares the running total with the number needed.
  mEscapeButtonPresses = 0;
  mAlreadyPlayedReturnToRespawnZoneForThisPod = 0;
  mTimeTillRespawn = 0.0f;
  // A new ship (not a pod) in a level loaded beside another sector tells the level's scripts.
  ZEEntity* ship = mAvatar ? mAvatar->mMainEntity : nullptr;
  if (ship && !ZFIsOfClass(ship, EscapePod::sClass))
  {
    ZFClipShowFrame(ZFFindHUDClip(mHUDScreen, ZUID(u"iEject", 1)), 0);
    ZFClipShowFrame(ZFFindHUDClip(mHUDScreen, ZUID(u"iDamageFlash", 1)), 0);
    if (gUniverse && gUniverse->mSectors.GetLength() > 1 && gUniverse->mSectors[1])
      ZFFireGameTriggers(gUniverse->mSectors[1]->mStrudelPieces, ZOSTShipSpawned::sClass, ship, ship, true);
    ZFNoteTestEvent(u"spawned");
  }
  ShowShipHint(ZFIsOfClass(ship, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(ship) : nullptr);
  // A key or button held while the pilot waited acts on the new ship, as it would have on the old.
  if (ship && !ZFIsOfClass(ship, EscapePod::sClass))
    ApplyHeldInput(GetShip());
  // The new entity brings its own camera, so a glide still under way from the last death is ended.
  mSurvivalDeadCamShouldBeInterping = 0;
  ConfineMouseToReticle();
}

// The base class resets the flags first, then the cloaked ships are hidden again for this viewer
// only. A ship is hidden once its cloak effect has reached its minimum and its pilot is an enemy
// of this one, so a player keeps seeing their own ship and those of allies.
void SkirmishLocalHumanBrain::ClearPerBrainInvisibility(const ZUArray<ZOVisibleDonk*>& inDonks)
{
  ZOLocalBrain::ClearPerBrainInvisibility(inDonks);
  for (ZOVisibleDonk* donk : inDonks)
  {
    ZEEntity* owner = donk ? donk->mOwner : nullptr;
    if (!owner || !SkirmishShip::sClass || !owner->IsOfClass(SkirmishShip::sClass))
      continue;
    SkirmishShip* ship = static_cast<SkirmishShip*>(owner);
    ZOAvatar* other = ZFAsAvatar(ship->mAvatar);
    if (ship->mIsCloakEffectAtMinimum && other && mAvatar && other->IsEnemy(mAvatar))
      donk->mInvisiblePerBrain = 1;
  }
}

void SkirmishLocalHumanBrain::OnSpawned()
{
  // The base class's OnSpawned is called from inside the handler, with its class named, so it must
  // not be called here as well.
  HandleBrainSpawnedLocally();
}

// Order matters in here. The player's identity is handed to the avatar logic first, then the voice
// links are made, then the profile is loaded, and mIsAssault is worked out just before the test
// that decides on the HUD. Without an avatar or game logic nothing past the base spawn is done.
void SkirmishLocalHumanBrain::HandleBrainSpawnedLocally()
{
  ZFPrintf(gTextWriter, u"SkirmishLocalHumanBrain::HandleBrainSpawnedLocally()");
  SkirmishPlayerBrain::OnSpawned();
  ZFAssert(mAvatar);
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  ZFAssert(gZarnith && gZarnith->mGameLogic);
  if (!mAvatar || !logic)
    return;

  if (gProfileManager && mAvatar->mAvatarLogic)
  {
    ZUString name;
    gProfileManager->GetPlayerName(name, mControllerId);
    mAvatar->mAvatarLogic->SetPlayerName(name);
  }
  // An id of 0 stands for no online id. It is then neither announced nor marks the avatar as
  // invited, and the log line shows an empty text.
  const uint64 onlineId = gProfileManager ? gProfileManager->GetOnlineID(mControllerId) : 0;
  ZUString idText;
  if (onlineId != 0)
    idText = ZUString(std::to_string(onlineId).c_str());
  ZFPrintf(gTextWriter, u"Got my brain, my onlineID = %ls, letting the server know...", idText.GetCString());
  if (onlineId != 0)
  {
    mAvatar->mWasInvited = 1;
    ZCOnlineId id;
    // The id is split into bytes with the lowest first, whatever the machine's own byte order:
    // 0x0102 gives mData[0] = 0x02 and mData[1] = 0x01, with zeros after them.
    for (int32 i = 0; i < 8; ++i)
      id.mData[i] = static_cast<uint8>(onlineId >> (8 * i));
    if (mAvatar->mAvatarLogic)
      mAvatar->mAvatarLogic->SetOnlineIDAndInvited(id, 1);
  }
  if (ZUNetManager::sInstance && mAvatar->mAvatarLogic)
    mAvatar->mAvatarLogic->SetListenPort(ZUNetManager::sInstance->mBoundPort);

  ZFPrintf(gTextWriter, u"Hooking up voip connections for avatars I know about...");
  if (gUniverse)
  {
    // Each other human falls into one of three cases: already connected, reachable now and
    // connected at once, or not yet reachable. The last kind is only flagged, so that the
    // connection can be made when the id and port are known. Computer pilots and empty entries are
    // passed over.
    for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
    {
      ZOAvatar* other = gUniverse->mAvatars[i];
      if (!other || !other->IsHumanControlled())
        continue;
      if (other == mAvatar)
        ZFPrintf(gTextWriter, u"Avatar[ %d ] is myself... no voip connection needed", i);
      else if (other->mConnection)
        ZFPrintf(gTextWriter, u"Avatar[ %d ] already has a connection!", i);
      else if (ZFIsAvatarPeerReachable(other))
      {
        ZFPrintf(gTextWriter, u"Avatar[ %d ] has OnlineId and ListenPort... Calling CreateVoiceConnectionForAvatar()", i);
        if (gProfileManager)
          gProfileManager->CreateVoiceConnectionForAvatar(other);
      }
      else
      {
        ZFPrintf(gTextWriter,
                 u"Avatar[ %d ] needs OnlineId or ListenPort... Setting mNeedsVoiceConnectionCreated = true", i);
        other->mNeedsVoiceConnectionCreated = 1;
      }
    }
  }

  if (gProfileManager)
    gProfileManager->GetSettingsManager()->LoadSettings(mControllerId);
  LoadProfileSettings();

  ZOClass* assault = ZFFindGameClass(u"SkirmishAssaultGameLogic");
  mIsAssault = assault && logic->IsOfClass(assault) ? 1 : 0;
  // The HUD opens here only if the match is already in stage 1. In assault a machine without
  // authority does not open it at this point.
  if (logic->mGameStage == 1 && (!mIsAssault || ZFIsAuthority()))
  {
    ZFPrintf(gTextWriter, u"Calling PushGameHUD() from HandleBrainSpawnedLocally");
    PushGameHUD();
  }

  gNamedObjectRegistry.Register(u"Player", mAvatar);
  if (mAvatar->mTeam)
    gNamedObjectRegistry.Register(u"Team", mAvatar->mTeam);
  // Factions count from 1 and the team list from 0, so faction 1 finds its opponent in entry 1 and
  // faction 2 finds it in entry 0. A list too short for the index registers no opponent.
  const int32 otherIndex = mAvatar->mFaction == 1 ? 1 : 0;
  if (otherIndex < logic->mTeams.GetLength() && logic->mTeams[otherIndex])
    gNamedObjectRegistry.Register(u"OtherTeam", logic->mTeams[otherIndex]);

  if (logic->mInSurvivalMode)
    mNameDrawMode = 2;
}

int SkirmishLocalHumanBrain::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  // The first source that knows the name answers: the base brain, the option texts, the ship being
  // flown, the ship chosen for the next spawn, and last the key mappings. A name that two of them
  // share is therefore taken from the earlier one, and a living ship hides the values of the
  // chosen template.
  if (SkirmishPlayerBrain::GetMemberVarAsString(inPath, outValue))
    return 1;
  if (!inPath)
    return 0;
  const ZUString name(inPath);
  if (ZFGetOptionText(name, {mSFXVolumeScaler, mSPMusicVolumeScaler, mMPMusicVolumeScaler}, outValue))
    return 1;
  if (ZEEntity* ship = mAvatar ? mAvatar->mMainEntity : nullptr)
    if (ship->GetMemberVarAsString(inPath, outValue))
      return 1;
  if (mDesiredShipTemplate && mDesiredShipTemplate->GetMemberVarAsString(inPath, outValue))
    return 1;
  return GetKeyMappingText(name, outValue) ? 1 : 0;
}

void SkirmishLocalHumanBrain::LoadProfileSettings()
{
  mPermaStats.LoadStats(mControllerId);
  if (gProfileManager)
    LoadVolumeSettings();
  // This has to follow LoadStats, because the key map it fills in is part of the statistics just
  // loaded.
  ZFDefaultEmptyKeymap(mPermaStats.mKeymap);
}

void SkirmishLocalHumanBrain::CreateHUDScreen()
{
  // PushGameHUD builds the screen through ZOLocalBrain::CreateHUDScreen with the class named. An
  // unqualified call there would come back to this override and never end.
  PushGameHUD();
}

void SkirmishLocalHumanBrain::PushGameHUD()
{
  // This may be called again while a HUD exists: the screen is then kept, and the rest of the
  // setup is repeated on it.
  SkirmishAvatar* avatar =
      mAvatar && SkirmishAvatar::sClass && mAvatar->IsOfClass(SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(mAvatar)
                                                                                      : nullptr;
  if (avatar && avatar->mJustSwappedTeams)
  {
    ZFPrintf(gTextWriter, u"Ignoring PushGameHUD() call because mJustSwappedTeams is true");
    return;
  }
  // A run without windows (a tool, a test of the rules) has nowhere to show a HUD.
  if (!mHUDScreen && gWindowManager && gWindowManager->mMainWindow)
    ZOLocalBrain::CreateHUDScreen();
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  // Modes that keep their own scores and clocks hide the HUD's.
  if (logic && (ZFIsOfClass(logic, SkirmishCapturePointGameLogic::sClass) || logic->mInSurvivalMode))
  {
    ZUVGSpriteInstanceData* scores = ZFFindHUDClip(mHUDScreen, u"iTeamScores");
    ZFShowHUDClipFrame(scores, ZFGetHUDClipLabelFrame(scores, u"lOff"));
    if (logic->mInSurvivalMode)
    {
      ZUVGSpriteInstanceData* timer = ZFFindHUDClip(mHUDScreen, u"iTimer");
      ZFShowHUDClipFrame(timer, ZFGetHUDClipLabelFrame(timer, u"lOff"));
    }
  }
  // Survival does not open a selection from here. In the other modes a pilot who already has a
  // main entity is left in it, since the selection would cover the HUD of a ship in flight.
  if (logic && !logic->mInSurvivalMode)
  {
    if (mAvatar && mAvatar->mMainEntity)
      ZFPrintf(gTextWriter, u"Not calling ShowShipSelect() from PushGameHUD, because we already have a main entity!");
    else
    {
      ZFPrintf(gTextWriter, u"Calling ShowShipSelect() from PushGameHUD");
      ShowShipSelect();
    }
  }
  if (ZOUISkirmishHUDOverlay* overlay = ZFFindSkirmishHUDOverlay(mHUDScreen, u"ZOUISkirmishHUDOverlay_1"))
    overlay->mOwnerBrain = this;
  mMiniMap.Init(this);
  if (mAvatar && mAvatar->mMainEntity)
    ConfineMouseToReticle();
}

void SkirmishLocalHumanBrain::ShowShipSelect()
{
  // The first selection is asked for on a threaded load's thread (the pilot spawns in the
  // sector's PostSectorLoad) while the main thread goes on ticking and drawing the screens: the
  // screen could run its first frame before its graphic is handed the ships (no slot filled, no
  // button hilighted, so Enter did nothing), and the graphic's globals would change under the
  // scripts the main thread runs. It opens on the pilot's first tick on the main thread instead.
  if (gThreadManager && !ZFIsMainThread())
  {
    // UpdateAvatarNetStats picks this flag up and checks the match stage and the main entity again
    // before it opens the screen.
    mShouldShipSelect = 1;
    return;
  }
  mShouldShipSelect = 0;
  // A value above zero makes the countdown use the pod rule, so it is cleared here to keep this
  // life's pod from shortening the wait after the next death.
  mDurationThatLastEscapePodLived = 0.0f;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  const int32 offset = logic ? logic->mHackShipSelectScreenOffset : 0;
  // Faction 1 with no offset gives screen 0 and faction 2 gives screen 1. Faction 0 gives -1,
  // which the check below turns away.
  const int32 index = (mAvatar ? mAvatar->mFaction : 0) + offset - 1;
  // Faction 0 or a short list would read outside the screens: nothing is shown.
  if (index < 0 || index >= mShipSelectScreens.GetLength() || !mShipSelectScreens[index])
  {
    ZFPrintf(gTextWriter, u"No ship selection screen %d for this pilot: nothing is shown", index);
    return;
  }
  ZOUIScreen* screen = mShipSelectScreens[index];
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  const bool scoreBoard = logic && logic->mIsScoreBoardShowing;
  const bool paused = logic && logic->mPauseMenu && view && view->IsOnUIStack(logic->mPauseMenu);
  if (scoreBoard || paused)
  {
    ZFClipShowFrame(ZFFindHUDClip(mHUDScreen, ZUID(u"iEject", 1)), 0);
    ZFClipShowFrame(ZFFindHUDClip(mHUDScreen, ZUID(u"iDamageFlash", 1)), 0);
  }
  if (scoreBoard)
    logic->mIsScoreBoardShowing = 0;
  // The toggle is called only when the pause menu is up and the game really is paused; called on a
  // running game it would pause it under the selection screen.
  if (paused && gZarnith && gZarnith->mIsPaused)
    gZarnith->TogglePause();
  if (view)
  {
    // An existing screen is recreated if possible and a new one is pushed only when that fails,
    // which keeps a second copy off the stack.
    if (!view->RecreateScreen(screen))
      view->PushScreenFromTemplate(screen);
  }
  // This is set even without a window. UpdateRespawnTime looks at it, and would otherwise schedule
  // another selection as soon as the countdown reached zero.
  mCurrentlyShipSelecting = 1;
  ZFOnShipSelectShown(this);
  ZFNoteTestEvent(u"shipselect");
}

void SkirmishLocalHumanBrain::CloseShipSelect()
{
  // All the ways a selection can be pending are cancelled before the window is looked for: the
  // scheduled time, the open state and the request left by a loading thread. Otherwise a closed
  // selection could come back on a later tick.
  mTimeToShowShipSelectScreen = 0.0f;
  mCurrentlyShipSelecting = 0;
  mShouldShipSelect = 0;
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!view)
    return;
  for (ZOUIScreen* screenTemplate : mShipSelectScreens)
  {
    // The stack is walked from the top down because RemoveScreen takes entries out while the loop
    // runs; going upwards would skip the entry that slides into the gap. The screens of both
    // factions' templates, and repeated copies, are all removed.
    for (int32 i = view->mUIStack.GetLength() - 1; screenTemplate && i >= 0; --i)
    {
      ZOUIScreen* screen = view->mUIStack[i];
      if (ZURenderView::IsFromTemplate(screen, screenTemplate))
        view->RemoveScreen(screen, 1);
    }
  }
}

void SkirmishLocalHumanBrain::SendVoicePackets()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager || !gProfileManager || !gProfileManager->IsVoiceChatAllowed(mControllerId))
    return;
  const uint8* frame = nullptr;
  int32 length = 0;
  // No voice data, a null frame or a length of zero or less ends the call, so connections never
  // receive an empty packet.
  if (gVoiceLayerHooks.mGetLocalVoiceData(mControllerId, &frame, &length) <= 0 || !frame || length <= 0)
    return;
  const bool teamOnly = gZarnith && gZarnith->mTeamSpeakOnly;
  for (ZUNetConnection* connection : manager->mConnections)
  {
    if (!connection)
      continue;
    // With team speech on, a connection whose avatar cannot be found is skipped too, because there
    // is no way to tell that it is friendly.
    if (teamOnly)
    {
      ZOAvatar* other = ZFGetAvatarForConnection(connection);
      if (!other || !other->IsFriendly(mAvatar))
        continue;
    }
    connection->AppendVoiceData(frame, length);
  }
}

void SkirmishLocalHumanBrain::UpdateAvatarNetStats()
{
  ZOLocalBrain::UpdateAvatarNetStats();
  if (!mAvatar)
    return;
  SendVoicePackets();
  // The flag is cleared before the conditions are tested, so a request that has become pointless
  // is dropped instead of waiting for a later match stage.
  if (mShouldShipSelect)
  {
    // A selection asked for during the load; the match may have ended or a ship come since.
    mShouldShipSelect = 0;
    ZOGameLogic* current = ZFGetCurrentGameLogic();
    if (!mAvatar->mMainEntity && current && current->mGameStage == 1)
      ShowShipSelect();
  }
  ZFTickShipSelectStandIn(this);
  SkirmishShip* ship = GetShip();
  // The wait runs only with no main entity at all. A main entity that is not a SkirmishShip gets
  // neither the countdown nor the pilot's input.
  if (!mAvatar->mMainEntity)
    UpdateRespawnTime();
  else if (ship)
  {
    ProcessPilotInput(ship);
    ShowSupportHealedHint(ship);
  }
  UpdateHints();
  // Input was processed above, so steering and thrust act on this frame's values. A diving ship
  // gets neither.
  if (ship && !ship->mDivingInfo.mIsDiving)
  {
    UpdateSteering();
    UpdateThrust();
  }
  if (mHUDScreen)
  {
    UpdateFactionMessages();
    UpdateHUD();
  }
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (ship)
  {
    if (ship->mIsInDeathSequence)
      UpdateDeathSequence();
    else if (EscapePod::sClass && ship->IsOfClass(EscapePod::sClass) && logic && logic->mGameStage != 2)
    {
      // In a pod the countdown runs from the pod's own spawn. Spawned at 100 with a respawn time
      // of 15, it shows 7 at time 108 and stays at 0 from 115 on.
      const float left = ship->mSpawnTime + logic->mEscapePodRespawnTime - gGameTime;
      mTimeTillRespawn = left > 0.0f ? left : 0.0f;
    }
  }
  else if (!mAvatar->mMainEntity && mTimeToShowShipSelectScreen != 0.0f && mTimeToShowShipSelectScreen < gGameTime)
  {
    // Zeroing the time before the selection opens makes it fire once, and also lets
    // UpdateRespawnTime schedule again later.
    mTimeToShowShipSelectScreen = 0.0f;
    // A selection that falls due after the match ended would cover its end screen for good.
    if (logic && logic->mGameStage == 1)
      ShowShipSelect();
  }
  mMiniMap.Tick();
}

void SkirmishLocalHumanBrain::UpdateDeathSequence()
{
  SkirmishShip* ship = GetShip();
  // Only a ship that may eject and has not done so yet goes on from here; a pod cannot eject
  // another pod.
  if (!ship || ship->mHasEjectedEscapePod || !ship->mCanEject || (EscapePod::sClass && ship->IsOfClass(EscapePod::sClass)))
    return;
  // The pilot has to reach the required presses inside the ejection window. With health gone at 50
  // and 3 seconds to eject, enough presses work up to time 53, and after that they are ignored.
  if (gGameTime > ship->mTimeHitZeroHealth + ship->mTimeToEject || mEscapeButtonPresses < mEscapeButtonPressesNeeded ||
      !ship->CanEjectEscapePod())
    return;
  mEscapeButtonPresses = 0;
  SkirmishAvatar* avatar = static_cast<SkirmishAvatar*>(mAvatar);
  if (avatar->mSkirmishAvatarLogic)
    avatar->mSkirmishAvatarLogic->EjectEscapePod();
  ZFClipPlayFromLabel(GetShownEjectClip(), ZUID(u"lEjectTimer", 1));
  mPlayerMessage = ZUString();
  if (SkirmishGameLogic* logic = ZFGetSkirmishGameLogic())
    mTimeTillRespawn = logic->mEscapePodRespawnTime;
  // The mark is set on this machine straight away. The early return above then stops the following
  // ticks from sending the ejection again while the ship is still in its death sequence.
  ship->mHasEjectedEscapePod = 1;
}

void SkirmishLocalHumanBrain::HandleShipDestroyed()
{
  ZFNoteTestEvent(u"died");
  // Both the respawn countdown and, further down, the dead camera's delay are measured from this
  // moment.
  mTimeOfDeath = gGameTime;
  // UpdateRespawnTime opens the selection only while no ship is chosen, so the old choice has to
  // go or the pilot would not be asked again.
  mDesiredShipTemplate = nullptr;
  // Clearing the main entity puts the pilot into the waiting branch of the tick, where the
  // countdown runs.
  if (mAvatar)
    mAvatar->mMainEntity = nullptr;
  HandlePowerupReceived(nullptr);
  mPlayerMessage = ZUString();
  mSurvivalDeadCamInterpStartLocation = mLookLocation;
  mSurvivalDeadCamInterpStartTime = gGameTime;
  mSurvivalDeadCamShouldBeInterping = 1;
  // The dead camera glides to where the next ship will appear.
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  ZOObject* owner = mAvatar && mAvatar->mAvatarLogic ? mAvatar->mAvatarLogic->GetInterfaceOwner() : nullptr;
  if (logic && logic->mInSurvivalMode && owner && SkirmishAvatarLogic::sClass &&
      owner->IsOfClass(SkirmishAvatarLogic::sClass))
    static_cast<SkirmishAvatarLogic*>(owner)->mChosenSpawnSpot = logic->GetSpawnPoint(mAvatar->mFaction);
}

void SkirmishLocalHumanBrain::UpdateRespawnTime()
{
  // The base class refreshes the countdown first, so the test below sees this frame's value.
  SkirmishPlayerBrain::UpdateRespawnTime();
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!logic || logic->mGameStage != 1 || mCurrentlyShipSelecting)
    return;
  SkirmishAvatar* avatar =
      mAvatar && SkirmishAvatar::sClass && mAvatar->IsOfClass(SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(mAvatar)
                                                                                      : nullptr;
  // A selection already scheduled must stop the code here. Without that test each frame would move
  // the time another half second ahead and restart the clip, and the screen would not open.
  if (!avatar || !avatar->mIsSafeToShowShipSelect || mDesiredShipTemplate || mTimeTillRespawn > 0.0f ||
      mTimeToShowShipSelectScreen != 0.0f)
    return;
  ZFClipPlay(GetShownEjectClip());
  // The half second gives the eject clip time to play: scheduled at 80.0, the selection opens on
  // the first tick after 80.5.
  mTimeToShowShipSelectScreen = gGameTime + 0.5f;
}

void SkirmishLocalHumanBrain::HandleEscapePodWarpedOut()
{
  // A pod that warped out leads to the selection by the same half-second schedule, but without
  // waiting for the countdown. In stage 2 it is ignored.
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (logic && logic->mGameStage == 2)
    return;
  ZFClipPlayFromLabel(GetShownEjectClip(), ZUID(u"lEjectWarpOut", 1));
  mTimeToShowShipSelectScreen = gGameTime + 0.5f;
}

ZUVGSpriteInstanceData* SkirmishLocalHumanBrain::GetShownEjectClip()
{
  static const ZUID ejectName(u"iEject", 1);
  return mShouldShowEjectScreen ? ZFFindHUDClip(mHUDScreen, ejectName) : nullptr;
}

// ---- Camera ----

void SkirmishLocalHumanBrain::Tick()
{
  UpdateCameraAndListener();
}

void SkirmishLocalHumanBrain::UpdateCameraAndListener()
{
  // The value is a quarter of pi, or 45 degrees. The projection is rebuilt only when the view has
  // another angle, and keeps its kind, viewport and clipping planes.
  const float quarterTurn = 0.7853982f;
  if (mCameraView && mCameraView->mFieldOfView != quarterTurn)
    mCameraView->SetProjection(mCameraView->mProjectionKind, mCameraView->mViewportRect, quarterTurn,
                               mCameraView->mNearPlane, mCameraView->mFarPlane);
  SkirmishShip* ship = GetShip();
  if (ship && mCameraView)
  {
    // While the ship is still entering the wormhole its ordinary camera stays in charge; the
    // wormhole camera takes over once the entering mode ends.
    if (!ship->mSkirmhole || ship->mEnteringSkirmholeMode)
      UpdateCamera(ship);
    else
      UpdateWormholeCamera(ship);
    // The map's flight moves the look from where the ship's camera put it.
    mUniverseMap.TickTransition();
    // During the warp the view stays over the spawn location instead of chasing the moving ship.
    // The offset is subtracted, so a value of -1000 puts the camera 1000 units higher.
    if (ship->mIsWarping)
      mCameraView->SetLocationAndRotation(ship->mSpawnLocation - ZCVector3(0.0f, 0.0f, 1.0f) * ship->mCameraZOffset,
                                          mLookRotation);
    else
      mCameraView->SetLocationAndRotation(mLookLocation, mLookRotation);
  }
  else if (!ship)
  {
    // Survival's dead camera glides to the next spawn spot while the pilot waits.
    SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
    if (logic && logic->mInSurvivalMode)
    {
      UpdateSurvivalDeadCamera();
      if (mCameraView)
        mCameraView->SetLocationAndRotation(mLookLocation, mLookRotation);
    }
  }
  // The listener comes last because it reads the look that the camera code has just set.
  UpdateListener(ship);
}

void SkirmishLocalHumanBrain::UpdateListener(SkirmishShip* inShip)
{
  if (!mEars)
    return;
  if (inShip)
  {
    // Inside a wormhole the player hears from the camera. Otherwise the ears sit above the ship,
    // and their height blends with the opening map: with 500 as standard and 3000 for the map, a
    // transition at 0.5 gives 1750.
    if (inShip->mSkirmhole)
      mEars->mPosition = mLookLocation;
    else
    {
      float height = gZarnith ? gZarnith->mStandardEarsHeight : 0.0f;
      const float t = mUniverseMap.mTransitionInterp;
      if (t > 0.0f && gZarnith)
        height += (gZarnith->mUniverseMapEarsHeight - gZarnith->mStandardEarsHeight) * t;
      mEars->mPosition = inShip->mLocation + ZCVector3(0.0f, 0.0f, height);
    }
    mEars->mVelocity = inShip->GetVelocity();
    const ZCMatrix look(mLookRotation);
    mEars->mFront = look.TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f));
    mEars->mTop = look.TransformDirection(ZCVector3(0.0f, 0.0f, 1.0f));
  }
  else
  {
    const ZCVector3 zero(0.0f, 0.0f, 0.0f);
    ZCVector3 position = mAvatar ? mAvatar->mLastKnownLocation : zero;
    // A last known location of exactly zero is taken as not known, and the camera's position is
    // used instead.
    if (position == zero && mCameraView)
      position = mCameraView->mLocation;
    mEars->mPosition = position;
    mEars->mVelocity = zero;
    const ZCMatrix look(mCameraView ? mCameraView->mRotation : ZCEulerRot(0, 0, 0));
    mEars->mFront = look.TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f));
    mEars->mTop = look.TransformDirection(ZCVector3(0.0f, 0.0f, 1.0f));
  }
  ApplyEars();
}

namespace
{
// inV turned by inAngle radians about the unit axis inAxis.
ZCVector3 TurnAbout(const ZCVector3& inV, const ZCVector3& inAxis, float inAngle)
{
  // This is Rodrigues' rotation formula, and it holds only for an axis of length 1; another length
  // would stretch the result. Turning x by a quarter turn about z gives c = 0 and s = 1, so only
  // the cross product is left, which is y.
  const float c = std::cos(inAngle);
  const float s = std::sin(inAngle);
  const ZCVector3 cross(inAxis.mY * inV.mZ - inAxis.mZ * inV.mY, inAxis.mZ * inV.mX - inAxis.mX * inV.mZ,
                        inAxis.mX * inV.mY - inAxis.mY * inV.mX);
  const float along = inAxis.mX * inV.mX + inAxis.mY * inV.mY + inAxis.mZ * inV.mZ;
  return inV * c + cross * s + inAxis * (along * (1.0f - c));
}
}  // namespace

ZCEulerRot ZFTiltedLookRotation(const ZCVector3& inVelocity, float inAirSpeed, float inTiltScale)
{
  const ZCEulerRot down(-16384, 0, 0);
  // Only movement in the plane counts. A ship that merely climbs or sinks has no speed here and
  // keeps the straight-down view.
  const float speed = ZCVector3(inVelocity.mX, inVelocity.mY, 0.0f).GetLength();
  if (speed <= 0.0f || inAirSpeed <= 0.0f || inTiltScale <= 0.0f || !std::isfinite(speed))
    return down;
  float fraction = speed / inAirSpeed;
  if (fraction > 1.0f)
    fraction = 1.0f;
  // In units of 65536 per turn 8192 is 45 degrees, the lean at full air speed with a tilt scale of
  // 1. Half the air speed gives 22.5 degrees, and flying faster than the air speed leans no
  // further because the fraction stops at 1.
  const float angle = fraction * inTiltScale * 8192.0f * (6.28318530718f / 65536.0f);
  // The axes are the matrix's columns (the images of x, y and z).
  ZCMatrix look(down);
  const ZCVector3 front = look.TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f));
  const ZCVector3 toward(inVelocity.mX / speed, inVelocity.mY / speed, 0.0f);
  // The axis that turns the straight-down view toward the travel.
  ZCVector3 axis(front.mY * toward.mZ - front.mZ * toward.mY, front.mZ * toward.mX - front.mX * toward.mZ,
                 front.mX * toward.mY - front.mY * toward.mX);
  const float axisLength = axis.GetLength();
  if (axisLength <= 0.0f)
    return down;
  axis = axis * (1.0f / axisLength);
  for (int32 column = 0; column < 3; ++column)
  {
    // All three axes are turned by the same angle, so the view tips as a rigid whole and the
    // picture's up direction follows. An axis is a column, which is why its parts lie four
    // elements apart.
    const ZCVector3 v(look.mElements[column], look.mElements[4 + column], look.mElements[8 + column]);
    const ZCVector3 turned = TurnAbout(v, axis, angle);
    look.mElements[column] = turned.mX;
    look.mElements[4 + column] = turned.mY;
    look.mElements[8 + column] = turned.mZ;
  }
  return look.GetEulerRot();
}

void SkirmishLocalHumanBrain::UpdateSurvivalDeadCamera()
{
  if (!mSurvivalDeadCamShouldBeInterping || !mAvatar || !mAvatar->mAvatarLogic)
    return;
  ZOObject* owner = mAvatar->mAvatarLogic->GetInterfaceOwner();
  if (!owner || !SkirmishAvatarLogic::sClass || !owner->IsOfClass(SkirmishAvatarLogic::sClass))
    return;
  const SkirmishAvatarLogic* logic = static_cast<SkirmishAvatarLogic*>(owner);
  // The glide waits until both the spawn spot and the ship to spawn are known. Until then the
  // camera stays where it was at the death.
  if (!logic->mChosenSpawnSpot || !logic->mShipToSpawn)
    return;
  const float elapsed = gGameTime - mSurvivalDeadCamInterpStartTime;
  if (elapsed < mSurvivalDeadCamStartDelay)
    return;
  const ZCVector3 up(0.0f, 0.0f, 1.0f);
  const ZEEntity* shipTemplate = logic->mShipToSpawn;
  // The next ship's own offset is used, so the glide ends at the height that ship's camera would
  // take. An entity that is not a SkirmishShip gets no offset.
  const float zOffset = SkirmishShip::sClass && shipTemplate->IsOfClass(SkirmishShip::sClass)
                            ? static_cast<const SkirmishShip*>(shipTemplate)->mCameraZOffset
                            : 0.0f;
  mLookRotation = ZCEulerRot(-16384, 0, 0);
  const ZCVector3 target = logic->mChosenSpawnSpot->mLocation - up * zOffset;
  if (mSurvivalDeadCamShouldUseSpeedValue)
  {
    // Speed mode covers a fixed distance per second. At 2000 units and a frame of 0.02 seconds the
    // step is 40: from 65 units away the camera moves 40, and the next frame finds 25 left, which
    // is within one step, so it lands on the target below.
    const float step = mSurvivalDeadCamSpeedValue * gFrameDeltaTime;
    const ZCVector3 toTarget = target - mLookLocation;
    const float distance = toTarget.GetLength();
    if (distance > step)
    {
      mLookLocation += toTarget * (step / distance);
      return;
    }
  }
  else if (mSurvivalDeadCamInterpTime > 0.0f)
  {
    // No glide time at all puts the camera there at once rather than dividing by zero.
    const float t = (elapsed - mSurvivalDeadCamStartDelay) / mSurvivalDeadCamInterpTime;
    // Time mode blends from the stored start. With a delay of 1, a glide time of 2 and 2 seconds
    // elapsed, t is 0.5 and the camera is halfway. At 1 or more it falls through to the arrival.
    if (t < 1.0f)
    {
      mLookLocation =
          mSurvivalDeadCamInterpStartLocation + (target - mSurvivalDeadCamInterpStartLocation) * t;
      return;
    }
  }
  // Both modes arrive here, set the exact target and end the glide, so the function returns early
  // from then on.
  mLookLocation = target;
  mSurvivalDeadCamShouldBeInterping = 0;
}

void SkirmishLocalHumanBrain::UpdateCamera(SkirmishShip* inShip)
{
  // A tilting camera leans from straight down toward the travel, more the faster the ship goes.
  const bool tilted = inShip->mTiltScale > 0.0f;
  if (tilted)
    mLookRotation = ZFTiltedLookRotation(inShip->GetVelocity(), inShip->mAirSpeed, inShip->mTiltScale);
  const float speed = inShip->GetVelocity().GetLength();
  ZCVector3 base = inShip->mLocation;
  const float slowMo = inShip->mSlowMoPowerUpMultiplier;
  if (inShip->mUseZoomCamera && slowMo != 0.0f)
  {
    // Dividing by the slow motion multiplier gives the speed that the zoom limits are meant for;
    // the test above keeps a multiplier of zero out. With a speed of 1000, an air speed of 1000, a
    // threshold of 0.8 and a factor of 2, the target is (1000 - 800) * 2 = 400.
    const float s = speed / slowMo;
    float target = s - inShip->mAirSpeed * inShip->mMaxSpeedPercentBeforeZoom;
    target = (target > 0.0f ? target : 0.0f) * inShip->mZoomCameraFactor;
    // The level moves towards its target by a limited step in both directions, so a sudden change
    // of speed does not make the view jump. At a zoom speed of 300 and a frame of 0.02 seconds
    // that is 6 units at most.
    const float maxStep = inShip->mZoomCameraSpeed * gFrameDeltaTime;
    float delta = target - inShip->mCurrentZoomCameraLevel;
    if (delta > maxStep)
      delta = maxStep;
    if (delta < -maxStep)
      delta = -maxStep;
    inShip->mCurrentZoomCameraLevel += delta;
  }
  else
    inShip->mCurrentZoomCameraLevel = 0.0f;
  if (inShip->mUseVelocityCamera)
  {
    // This has to come before mLookLocation is set below: the function measures depth against the
    // camera position left over from the previous frame.
    UpdateVelocityCamera(inShip);
    base += inShip->mCurrentCameraOffset;
  }
  base += ZCVector3(0.0f, 0.0f, inShip->mCurrentZoomCameraLevel);
  mLookLocation = base - ZCVector3(0.0f, 0.0f, 1.0f) * inShip->mCameraZOffset;
  if (!tilted)
    mLookRotation = ZCEulerRot(-16384, 0, 0);
  UpdateWormholeGlide(inShip);
  mPreviousSpeed = speed;
}

void SkirmishLocalHumanBrain::UpdateVelocityCamera(SkirmishShip* inShip)
{
  // Corners 0, 3, 4 and 7 are read below, so a view whose frustum has fewer than 8 leaves the
  // offset as it is.
  if (!mCameraView || mCameraView->mFrustumCorners.GetLength() < 8)
    return;
  const ZUArray<ZCVector3>& corners = mCameraView->mFrustumCorners;
  const float d = inShip->mLocation.mZ - mLookLocation.mZ;
  const float depth = corners[4].mZ - mLookLocation.mZ;
  // A ship level with the camera, or a flat frustum, gives no depth to lead at: the offset stays.
  if (d == 0.0f || depth == 0.0f)
    return;
  // The frustum is cut at the ship's height. With the camera at 1000, the ship at 0 and the far
  // corner at -1000, d is -1000 and depth is -2000, so the cut lies halfway along the edges from
  // corner 0 to 4 and from 3 to 7.
  const float t = d / depth;
  const ZCVector3 a = corners[0] + (corners[4] - corners[0]) * t;
  const ZCVector3 b = corners[3] + (corners[7] - corners[3]) * t;
  const ZCVector3 half = (b - a) * 0.5f;
  const ZCVector3 centre = a + half;
  const float slowMo = inShip->mSlowMoPowerUpMultiplier;
  const bool isLeader = inShip->mOurCurrentFormation && inShip->mOurCurrentFormation->mLeader == inShip;
  // The leader of a formation uses its own top speed modifier; other ships, whether in a formation
  // or not, use the cached value.
  const float top = (isLeader ? inShip->mTopSpeedMod : inShip->mCachedTopSpeed) * slowMo;
  const float scale = slowMo * inShip->mAirSpeed * top;
  if (scale == 0.0f)
    return;
  const ZCVector3 v = inShip->GetVelocity() * (1.0f / scale);
  const ZCVector2& ratio = inShip->mMaxVelocityCameraShiftRatio;
  // The ratio sets how far from the centre of the cut the target may lie: with 0.3, a scaled
  // velocity of 1 along x puts it at 30 percent of the half width.
  const ZCVector3 target(centre.mX + half.mX * v.mX * ratio.mX, centre.mY + half.mY * v.mY * ratio.mY, 0.0f);
  ZCVector3 step((target.mX - inShip->mLocation.mX) * (corners[0].mZ / d),
                 (target.mY - inShip->mLocation.mY) * (corners[0].mZ / d), 0.0f);
  const float maxLength = inShip->mMaxCameraSpeed * gFrameDeltaTime;
  const float length = step.GetLength();
  // The step is shortened without changing its direction, so the view drifts at no more than
  // mMaxCameraSpeed per second.
  if (length > maxLength && length > 0.0f)
    step *= maxLength / length;
  // The offset on the ship is a running sum, so a single NaN or infinite step added to it would
  // stay there for good.
  if (!std::isfinite(step.mX) || !std::isfinite(step.mY))
    return;
  inShip->mCurrentCameraOffset.mX += step.mX;
  inShip->mCurrentCameraOffset.mY += step.mY;
}
