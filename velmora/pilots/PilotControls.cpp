// The human pilot's controls: how the keyboard, mouse and pad become the ship's desired
// velocity, heading, aim, triggers and boost. Keys go through the pilot's key mapping first, so
// one set of rules serves keyboard and pad; the sticks are kept in the input vectors, which the
// tick turns into steering and thrust. The key mapping lives in the profile statistics and is
// saved as nine integer settings of the controller.
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetRole.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/render/DebugDraw.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Entities.h"
#include "engine/world/Inventory.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/PilotOptions.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

// The three tables run in parallel: entry i gives one action's saved setting, its default key and
// the code HandleInput receives for it. A change of order in one must be made in all three. With
// the defaults, key 32 stands at index 7 and becomes code 1000.
const int32 kKeymapSettings[9] = {98, 99, 94, 95, 96, 97, 100, 101, 102};
const int32 kDefaultKeymap[9] = {2001, 2002, 87, 65, 68, 83, 16, 32, 69};
const int32 kKeymapPadCodes[9] = {1021, 1004, 87, 65, 68, 83, 1020, 1000, 1003};

namespace
{
// 65536 units per turn; truncated toward zero.
int32 RadiansToUnits(float inRadians)
{
  // Truncation can turn a quarter turn into 16383 instead of 16384, which UpdateSteering corrects
  // before it masks the yaw.
  return static_cast<int32>(inRadians * (65536.0f / 6.28318530718f));
}

SkirmishAvatar* SkirmishAvatarOf(ZOAvatar* inAvatar)
{
  return ZFIsOfClass(inAvatar, SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(inAvatar) : nullptr;
}

SkirmishAvatarLogicInterface* AvatarLogicOf(ZOAvatar* inAvatar)
{
  SkirmishAvatar* avatar = SkirmishAvatarOf(inAvatar);
  return avatar ? avatar->mSkirmishAvatarLogic : nullptr;
}

// Ships whose fire button also works for a pad pilot. On the others a pad pilot shoots by pushing
// the aim stick, which ProcessPilotInput handles.
bool IsTriggerShip(SkirmishShip* inShip)
{
  return inShip->mIsBomber || ZFIsOfClass(inShip, SkirmishFlagShip::sClass) || ZFIsOfClass(inShip, SkirmishSupportShip::sClass) ||
         ZFIsOfClass(inShip, SkirmishMissileFrigate::sClass);
}

// The held special powerups whose use counts as a shot.
bool IsShotPowerup(ZOObject* inItem)
{
  // Matched by name at run time, so renaming one of these classes takes it off the list without a
  // compile error.
  static const ZChar* const kNames[] = {u"AstralStormPowerup", u"FlarionTorpedoPowerup", u"DecoyPowerup",
                                        u"ProximityMinePowerup", u"DisguisedProximityMinePowerup"};
  for (const ZChar* name : kNames)
    if (ZFIsOfClass(inItem, ZFFindGameClass(name)))
      return true;
  return false;
}

// A tutorial game tells the pilot's ship's scripts what the pilot did.
void FirePilotTutorialTrigger(SkirmishShip* inShip, ZOClass* inTriggerClass)
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  // Checked here, so callers report each action without asking whether a tutorial is running.
  if (inShip && logic && logic->mTutorialMode)
    ZFFireGameTriggers(inShip->mStrudelTriggers, inTriggerClass, inShip, inShip);
}
// The flying keys and the fire button each local pilot holds down, by the events seen, so that a
// key held while the pilot waits for a ship (or its warp-in) acts on the ship once it comes. A
// brain is only compared, never followed.
enum : uint32
{
  kHeldThrust = 1u << 0,
  kHeldLeft = 1u << 1,
  kHeldRight = 1u << 2,
  kHeldBack = 1u << 3,
  kHeldFire = 1u << 4,
};
struct HeldPilotInput
{
  // Null marks a free slot.
  const SkirmishLocalHumanBrain* mBrain = nullptr;
  uint32 mHeld = 0;
};
HeldPilotInput sHeldInput[4];

// Finds the brain's slot and, with inCreate, claims one when it has none. Without inCreate a miss
// returns null and leaves the table as it was.
HeldPilotInput* HeldInputOf(const SkirmishLocalHumanBrain* inBrain, bool inCreate)
{
  HeldPilotInput* freeSlot = nullptr;
  for (HeldPilotInput& entry : sHeldInput)
  {
    // The whole table is searched for the brain before a free slot is taken, since a free one may
    // come first and the brain would then own two.
    if (entry.mBrain == inBrain)
      return &entry;
    if (!entry.mBrain && !freeSlot)
      freeSlot = &entry;
  }
  if (!inCreate)
    return nullptr;
  // More local pilots than slots: the oldest entry gives way.
  HeldPilotInput* slot = freeSlot ? freeSlot : &sHeldInput[0];
  slot->mBrain = inBrain;
  // Keys noted for the slot's former brain must not pass to the new one.
  slot->mHeld = 0;
  return slot;
}

// Expects a code already translated by MapKeyToPadCode; a code without a held bit gives 0, which
// NoteHeldInput ignores.
uint32 HeldBitOf(int32 inPadCode)
{
  switch (inPadCode)
  {
    case 87: return kHeldThrust;
    case 65: return kHeldLeft;
    case 68: return kHeldRight;
    case 83: return kHeldBack;
    case ESPC_RightTrigger: return kHeldFire;
    default: return 0;
  }
}
}  // namespace

// Frees the slot. Slots are matched by address alone, so an entry left behind could be taken for
// that of a later brain created at the same address.
void ZFForgetHeldPilotInput(const SkirmishLocalHumanBrain* inBrain)
{
  if (HeldPilotInput* entry = HeldInputOf(inBrain, false))
    *entry = HeldPilotInput();
}

void SkirmishLocalHumanBrain::NoteHeldInput(int32 inCode, int32 inEventType)
{
  int32 code = inCode;
  // Only codes bound in the key mapping are noted. HandleInput still sees the others under their
  // raw code.
  if (!MapKeyToPadCode(code))
    return;
  const uint32 bit = HeldBitOf(code);
  // Event types other than press and release must not disturb the bits.
  if (!bit || (inEventType != EIET_Press && inEventType != EIET_Release))
    return;
  HeldPilotInput* entry = HeldInputOf(this, true);
  if (inEventType == EIET_Press)
    entry->mHeld |= bit;
  else
    entry->mHeld &= ~bit;
}

// Brings the noted keys to a ship the pilot has just received, writing the same values that
// HandleInput would have set on the presses. With nothing held the input direction stays as it is.
void SkirmishLocalHumanBrain::ApplyHeldInput(SkirmishShip* inShip)
{
  const HeldPilotInput* entry = HeldInputOf(this, false);
  const uint32 held = entry ? entry->mHeld : 0;
  if (!inShip || !held)
    return;
  // When both keys of a pair are down, right wins over left and thrust over back. Thrust with
  // right gives (1, 1), which ProcessPilotInput later shortens to length 1. With only the fire
  // button held both axes become 0.
  mInputDirection.mX = (held & kHeldRight) ? 1.0f : ((held & kHeldLeft) ? -1.0f : 0.0f);
  mInputDirection.mY = (held & kHeldThrust) ? 1.0f : ((held & kHeldBack) ? -1.0f : 0.0f);
  // The frigate charges on a press of its own; the other ships fire while the button is held.
  if ((held & kHeldFire) && (mIsMouseBeingUsedForInput || IsTriggerShip(inShip)) &&
      !ZFIsOfClass(inShip, SkirmishMissileFrigate::sClass))
  {
    // Marks the pilot as having shot, just as a fresh press in HandleInput does.
    if (mAvatar)
      mAvatar->mShotOrDied = 1;
    inShip->mIsShooting = 1;
  }
}

// A release clears the axis only while it still points the released key's way. Press left (-1),
// then right (1), then let go of left: the axis is positive and the released value negative, so
// the ship keeps going right.
void ApplyDigitalAxis(int32 inEventType, float& ioAxis, float inValue)
{
  if (inEventType == EIET_Press)
    ioAxis = inValue;
  else if (inEventType == EIET_Release && ((ioAxis > 0.0f && inValue > 0.0f) || (ioAxis < 0.0f && inValue < 0.0f)))
    ioAxis = 0.0f;
}

float StickAxis(float inValue)
{
  // NaN fails every comparison, so clamp would hand it on; a reading that is not finite counts as
  // a centred stick instead. 16384 gives 0.5.
  return std::isfinite(inValue) ? std::clamp(inValue / 32768.0f, -1.0f, 1.0f) : 0.0f;
}

// ---- Key mapping ----

bool SkirmishLocalHumanBrain::MapKeyToPadCode(int32& ioCode)
{
  // The first match wins if a key is bound to two actions. On a miss ioCode keeps its raw value,
  // which is how pad buttons reach HandleInput without a mapping.
  for (int32 i = 0; i < 9; ++i)
  {
    if (mPermaStats.mKeymap.At(i) == ioCode)
    {
      ioCode = kKeymapPadCodes[i];
      return true;
    }
  }
  return false;
}

void SkirmishLocalHumanBrain::RebindKey(int32 inCode, const ZUString& inActionName)
{
  ZFRebindKey(mPermaStats.mKeymap, inCode, inActionName);
  // Stored at once, so the new binding does not depend on a later save.
  SaveKeyMapping();
}

void SkirmishLocalHumanBrain::UnbindKey(int32 inCode)
{
  // No save follows here, unlike in RebindKey; a caller who wants the change kept has to call
  // SaveKeyMapping.
  ZFUnbindKey(mPermaStats.mKeymap, inCode);
}

void SkirmishLocalHumanBrain::SaveKeyMapping()
{
  ZFSaveKeymap(mControllerId, mPermaStats.mKeymap);
}

bool SkirmishLocalHumanBrain::GetKeyMappingText(const ZUString& inTextName, ZUString& outText)
{
  return ZFGetKeyMappingText(mPermaStats.mKeymap, inTextName, outText);
}

// ---- Control schemes and resets ----

void SkirmishLocalHumanBrain::SetControlScheme(int32 inScheme)
{
  SkirmishShip* ship = GetShip();
  // The scheme also indexes the three messages below, so a value outside 0 to 2 has to stop here.
  if (!ship || inScheme < 0 || inScheme > 2)
    return;
  static const ZChar* const kMessages[3] = {u"SingleStick Controls Enabled", u"Rudder Controls Enabled",
                                            u"Absolute Controls Enabled"};
  // Scheme 0 leaves mInRudderControl as it was.
  if (inScheme == 1)
    mInRudderControl = 1;
  else if (inScheme == 2)
    mInRudderControl = 0;
  // These flags choose the branches in UpdateSteering and UpdateThrust. Schemes 1 and 2 turn by
  // the aim vector and use the other stick as throttle, and scheme 1 also reads the aim axis
  // directly as a yaw. Scheme 0 clears them, so the ship flies the way the stick points. The
  // one-stick and subspace switches are separate and are tested before some of these.
  ship->mUseRudderControlForTurning = inScheme == 1 ? 1 : 0;
  ship->mUseRelativeWormholeControl = inScheme == 2 ? 1 : 0;
  ship->mShouldUseLeftStickAsThrottle = inScheme == 0 ? 0 : 1;
  ship->mShouldUseRightStickToTurn = inScheme == 0 ? 0 : 1;
  ship->mSwapLeftAndRightSticks = inScheme == 0 ? 0 : 1;
  ship->mUseSpeedPercentageForThrust = inScheme == 0 ? 1 : 0;
  ZFPrintf(gTextWriter, u"%ls", kMessages[inScheme]);
  mControlMessageFirstDisplayed = gGameTime;
  if (SkirmishAvatarLogicInterface* logic = AvatarLogicOf(mAvatar))
    logic->EnableRudderControl(inScheme == 1 ? 1 : 0);
}

// Lets go of everything the pilot was doing. A null ship is allowed and still clears the vectors.
// The held-key table is not touched, so ApplyHeldInput can bring back keys that are still down.
void SkirmishLocalHumanBrain::ResetPilotInput(SkirmishShip* inShip)
{
  if (inShip)
  {
    if (inShip->mEnableBoostMode)
      inShip->SetCurrentlyEnergyBoosting(0);
    inShip->mIsShooting = 0;
    inShip->mIsShootingSecondary = 0;
  }
  const ZCVector3 zero(0.0f, 0.0f, 0.0f);
  mInputDirection = zero;
  mAimInputDirection = zero;
  mAdjustedInputDirection = zero;
  mAdjustedAimInputDirection = zero;
}

void SkirmishLocalHumanBrain::HandleControllerDisconnected()
{
  // Acts once per disconnection; a repeated call must not wipe the input again.
  if (!mIsControllerConnected)
    return;
  ResetPilotInput(GetShip());
  mIsControllerConnected = 0;
}

// ---- Input events ----

int32 SkirmishLocalHumanBrain::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inValue;
  // Seen with or without a ship: what is held when the next ship comes acts on it.
  NoteHeldInput(inCode, inEventType);
  SkirmishShip* ship = GetShip();
  // Events that come while the ship is missing, disabled, warping or diving change only the
  // held-key record above.
  if (!ship || ship->mIsEMPd || ship->mIsWarping || ship->mDivingInfo.mIsDiving)
    return 0;
  // The switches below work on the translated code, while mapped remembers whether a binding
  // produced it; the direction keys need to know.
  int32 code = inCode;
  const bool mapped = MapKeyToPadCode(code);
  const bool press = inEventType == EIET_Press;
  const bool release = inEventType == EIET_Release;
  const bool hudOnTop = IsHUDOnTop();
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  SkirmishAvatarLogicInterface* avatarLogic = AvatarLogicOf(mAvatar);

  // Debug actions see the translated code and come before the normal controls, so a code that
  // returns here never reaches the switch below.
  if (gZarnith && gZarnith->mHandleDebugInputActions && press)
  {
    switch (code)
    {
      case 1008:
        if (avatarLogic)
          avatarLogic->FlashShields();
        return 1;
      case 1009:
        return 0;
      case 1010:
        if (avatarLogic)
          avatarLogic->KillMe();
        return 1;
      case 1011:
        ship->mFakeThrust = ship->mFakeThrust ? 0 : 1;
        if (avatarLogic)
          avatarLogic->SetFakeThrust(ship->mFakeThrust);
        return 1;
      case 1012:
      {
        // What a bot-tuning session wants on screen: the homing distance and the master brain's
        // attack, defend and roam shares of each faction.
        const ZCByteColor white(255, 255, 255, 255);
        ZEEntity* target = ship->mCurrentHomingTarget;
        const float distance = target ? (target->mLocation - ship->mLocation).GetLength() : 0.0f;
        ZRAddDebugText(ZUString::Format(u"DistanceToClosestTarget: %.2f", static_cast<double>(distance)), 5.0f,
                       white);
        SkirmishGameLogic* skirmish = ZFGetSkirmishGameLogic();
        if (SkirmishAIMasterBrain* master = skirmish ? skirmish->mMasterBrain : nullptr)
        {
          static const ZChar* const kFormats[2] = {u"(Arv AI Priorities) Attack: %.2f, Defend: %.2f, Roam: %.2f",
                                                   u"(Ket AI Priorities) Attack: %.2f, Defend: %.2f, Roam: %.2f"};
          // Factions count from 1 but the formats from 0, so faction 1 uses kFormats[0]; the
          // master brain's arrays are indexed by the faction itself.
          for (int32 faction = 1; faction <= 2; ++faction)
            ZRAddDebugText(ZUString::Format(kFormats[faction - 1],
                                            static_cast<double>(master->mAttackingPercents[faction]),
                                            static_cast<double>(master->mDefendingPercents[faction]),
                                            static_cast<double>(master->mRoamPercents[faction])),
                           5.0f, white);
        }
        return 1;
      }
      case 1013:
        gZarnith->mShouldDrawVectorGraphics = gZarnith->mShouldDrawVectorGraphics ? 0 : 1;
        return 1;
      case 106:
        if (ZFIsAuthority())
        {
          SkirmishGameLogic* skirmish = ZFGetSkirmishGameLogic();
          if (skirmish && skirmish->CanAddBot() && skirmish->mMasterBrain)
            skirmish->mMasterBrain->AddBot();
          else
            ZFPrintf(gTextWriter, u"Failed to spawn AI avatar: maximum bot count reached");
        }
        return 0;
      case 111:
        if (ZFIsAuthority())
        {
          SkirmishGameLogic* skirmish = ZFGetSkirmishGameLogic();
          SkirmishAIMasterBrain* master = skirmish ? skirmish->mMasterBrain : nullptr;
          // The first brain in the list goes, one for each press.
          if (master && !master->mAIBrains.IsEmpty() && master->mAIBrains[0])
            master->RemoveBot(master->mAIBrains[0]);
        }
        return 1;
      default:
        break;
    }
  }

  switch (code)
  {
    case ESPC_A:
      if (!press)
        return 0;
      // A press has one meaning, taken in this order: counting escape presses while the ship dies,
      // entering a wormhole, joining a formation, leaving one. A ship touching a wormhole
      // therefore enters it even when it could join a formation. An escape pod skips the first
      // case.
      if (ship->mIsInDeathSequence && !ZFIsOfClass(ship, EscapePod::sClass))
        ++mEscapeButtonPresses;
      else if (ship->mCurrentCollidingWormhole)
      {
        if (avatarLogic)
          avatarLogic->TryToEnterWormhole();
        mUniverseMap.Close();
      }
      else if (mIsEligibleToJoinFormation)
      {
        if (avatarLogic)
          avatarLogic->JoinFormation(mShipToJoinBehind);
        FirePilotTutorialTrigger(ship, ZOSTPlayerJoinedFormation::sClass);
      }
      else if (ship->mOurCurrentFormation)
      {
        if (avatarLogic)
          avatarLogic->LeaveFormation();
        FirePilotTutorialTrigger(ship, ZOSTPlayerLeftFormation::sClass);
      }
      return 1;
    case ESPC_B:
      if (logic && logic->mInSurvivalMode)
        return 0;
      if (!press)
        return 0;
      // Cycles 0, 1, 2 and back to 0.
      mNameDrawMode = mNameDrawMode >= 2 ? 0 : mNameDrawMode + 1;
      return 1;
    case ESPC_X:
      // Answered even without the HUD on top, on press and release alike.
      if ((press || release) && hudOnTop && !ship->mIsInDeathSequence)
      {
        // Without the menu the game would sit paused with nothing on screen to resume it, so a
        // missing or mistyped menu is reported and the game goes on untouched.
        ZOUIScreen* menu = ZFFindOrLoadObjectOfClass<ZOUIScreen>(u"FlashMenus.ControlsMenu");
        if (!menu || !gWindowManager || !gWindowManager->mMainWindow)
        {
          ZFPrintf(gTextWriter, u"Unable to open the controls menu: no screen '%ls'", u"FlashMenus.ControlsMenu");
          return 1;
        }
        if (gZarnith)
          gZarnith->TogglePause();
        gWindowManager->mMainWindow->PushScreenFromTemplate(menu);
        // While the menu covers the HUD, releases of the fire and direction keys are ignored by
        // the cases below. Without this reset the ship would go on flying or shooting after the
        // menu closes.
        ResetPilotInput(ship);
      }
      return 1;
    case ESPC_Y:
    {
      if (!hudOnTop || !press || ship->mSkirmhole || ship->mIsInDeathSequence)
        return 0;
      // A refused toggle ends here, so no sound plays, no tutorial trigger fires and the ship
      // keeps shooting.
      if (!mUniverseMap.Toggle(false))
        return 0;
      if (SkirmishGameLogic* skirmish = ZFGetSkirmishGameLogic())
      {
        // A map flying back is on its way closed: the close sound, not the open one.
        const bool nowOpen = mUniverseMap.IsEnabled() && !mUniverseMap.mShouldBeExiting;
        ZOObject* sound = nowOpen ? skirmish->mUniverseMapOpenSound : skirmish->mUniverseMapCloseSound;
        if (sound && gAudioDriver)
          gAudioDriver->PlaySound(sound, 1.0f, 1.0f, 1);
      }
      FirePilotTutorialTrigger(ship, ZOSTPlayerOpenedSectorMap::sClass);
      // With the map up and mCanShoot off, the trigger case ignores the release as well, so a shot
      // in progress has to be ended here.
      ship->mIsShooting = 0;
      return 1;
    }
    case ESPC_LeftShoulder:
    case ESPC_RightShoulder:
      if (!hudOnTop || mUniverseMap.IsEnabled())
        return 0;
      if (press)
      {
        // Raised for any press, with or without an item; the check below only decides whether the
        // press counts as a shot.
        ship->mIsShootingSecondary = 1;
        ZOInventoryObject* held = ship->mInventory.GetActiveItem(3);
        if (IsShotPowerup(held) && mAvatar)
          mAvatar->mShotOrDied = 1;
      }
      else if (release)
        ship->mIsShootingSecondary = 0;
      return 1;
    case ESPC_Back:
    case ESPC_Start:
      // The input is cleared but 0 is still returned, unlike the other buttons that act on a
      // press.
      if (press)
        ResetPilotInput(ship);
      return 0;
    case ESPC_LeftTrigger:
      if (hudOnTop && !ship->mIsInDeathSequence && !ship->mDivingInfo.mIsDiving && ship->mEnableBoostMode)
      {
        // The boost starts only above the threshold: with a maximum of 100 and a minimum share of
        // 0.25, an energy of exactly 25 is not enough. The release needs no energy, so a drained
        // ship can still stop boosting.
        if (press && ship->mEnergy > ship->mMaxEnergy * ship->mBoostMinimumPercentEnergyNeeded)
        {
          ship->SetCurrentlyEnergyBoosting(1);
          FirePilotTutorialTrigger(ship, ZOSTPlayerBoosted::sClass);
        }
        else if (release)
          ship->SetCurrentlyEnergyBoosting(0);
      }
      return 0;
    case ESPC_RightTrigger:
    {
      // An open map blocks the trigger unless mCanShoot allows shooting through it.
      if (!hudOnTop || (mUniverseMap.IsEnabled() && !mCanShoot) || ship->mIsInDeathSequence)
        return 0;
      SkirmishMissileFrigate* frigate = ZFIsOfClass(ship, SkirmishMissileFrigate::sClass)
                                            ? static_cast<SkirmishMissileFrigate*>(ship)
                                            : nullptr;
      // The frigate's trigger charges while held and fires the charge when let go, with the
      // mouse or a pad alike (a pad pilot otherwise could never fire it).
      if (mIsMouseBeingUsedForInput || IsTriggerShip(ship))
      {
        if (press)
        {
          if (mAvatar)
            mAvatar->mShotOrDied = 1;
          if (frigate)
            frigate->StartCharging();
          else
            ship->mIsShooting = 1;
        }
        else if (release)
        {
          if (!frigate)
            ship->mIsShooting = 0;
          else
          {
            frigate->StopCharging();
            ship->mIsShooting = 1;
          }
        }
      }
      // Also reached by a pad pilot of another ship, for whom the trigger does nothing here
      // because the aim stick fires.
      return 1;
    }
    case 65:
    case 68:
    case 87:
    case 83:
      // A key's raw code can equal an action's code. If key 65 is bound to nothing it still
      // arrives as 65, and only mapped keeps it from steering left.
      if (!mapped)
        return 0;
      // The axes stay as they are while another screen covers the HUD, yet 1 is returned all the
      // same.
      if (hudOnTop)
      {
        if (code == 65)
          ApplyDigitalAxis(inEventType, mInputDirection.mX, -1.0f);
        else if (code == 68)
          ApplyDigitalAxis(inEventType, mInputDirection.mX, 1.0f);
        else if (code == 87)
          ApplyDigitalAxis(inEventType, mInputDirection.mY, 1.0f);
        else
          ApplyDigitalAxis(inEventType, mInputDirection.mY, -1.0f);
      }
      return 1;
    case 120:
      if (!press)
        return 0;
      // Switches UpdateSteering and UpdateThrust to their subspace branches and keeps
      // ProcessPilotInput from shortening the input vector.
      mUseSubSpaceControls = mUseSubSpaceControls ? 0 : 1;
      return 1;
    default:
      return 0;
  }
}

int32 SkirmishLocalHumanBrain::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  SkirmishShip* ship = GetShip();
  if (!ship || ship->mIsEMPd)
    return 0;
  // The test of mHUDScreen also protects the mouse case below, which reads the screen's bounds.
  if (!mHUDScreen || ship->mDisableShipMovement || !IsHUDOnTop())
    return ZOLocalBrain::HandleAnalogInput(inController, inCode, inEventType, inValue);
  // A raw reading of 16384 becomes 0.5.
  const float v = inValue / 32768.0f;
  const bool swap = ship->mSwapLeftAndRightSticks != 0;
  SkirmishFlagShip* flagship = ZFIsOfClass(ship, SkirmishFlagShip::sClass) ? static_cast<SkirmishFlagShip*>(ship) : nullptr;
  // The aim stick's two axes, as the flagship's reticle follows them too.
  auto aimY = [&](float inV) {
    mAimInputDirection.mY = -inV;
    if (flagship)
      flagship->mReticleInputDirection.mX = inV;
  };
  auto aimX = [&](float inV) {
    mAimInputDirection.mX = inV;
    if (flagship)
      flagship->mReticleInputDirection.mY = -inV;
  };
  switch (inCode)
  {
    case ESPC_LeftStickX:
      // With the sticks swapped the left one aims and the right one moves the ship; the right
      // stick cases mirror this.
      if (swap)
        aimY(v);
      else
        mInputDirection.mX = v;
      return 1;
    case ESPC_LeftStickY:
      if (swap)
        aimX(v);
      else
        mInputDirection.mY = v;
      return 1;
    case ESPC_RightStickX:
      if (swap)
        mInputDirection.mX = v;
      else
        aimY(v);
      // Touching the right stick, even when it moves the ship, marks the pilot as a pad user, so
      // that ProcessPilotInput may fire from the aim. The left stick leaves the mark alone.
      mIsMouseBeingUsedForInput = 0;
      return 1;
    case ESPC_RightStickY:
      if (swap)
        mInputDirection.mY = v;
      else
        aimX(v);
      mIsMouseBeingUsedForInput = 0;
      return 1;
    case ESPC_MouseMove:
    {
      ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
      if (!view)
        return 1;
      const ZCRect& bounds = mHUDScreen->mBounds;
      const float cx = (bounds.mTopLeft.mX + bounds.mBottomRight.mX) * 0.5f;
      const float cy = (bounds.mTopLeft.mY + bounds.mBottomRight.mY) * 0.5f;
      // Measured from the mouse to the centre, which gives the signs the stick produces. With the
      // mouse x 100 above the centre's and the same y, dx is -100, becomes -1 and is stored as aim
      // y, just like a stick pushed fully sideways.
      float dx = cx - view->mMouseX;
      float dy = cy - view->mMouseY;
      const float length = std::sqrt(dx * dx + dy * dy);
      // A mouse exactly on the centre has no direction; the aim then becomes zero instead of a
      // division by zero.
      if (length > 0.0f)
      {
        dx /= length;
        dy /= length;
      }
      // The result has length 1 whatever the distance, so it passes the aim thresholds of
      // UpdateSteering as soon as the mouse leaves the centre.
      mAimInputDirection.mX = dy;
      mAimInputDirection.mY = dx;
      mIsMouseBeingUsedForInput = 1;
      return 1;
    }
    default:
      return ZOLocalBrain::HandleAnalogInput(inController, inCode, inEventType, inValue);
  }
}

// ---- Per-frame steering and thrust ----

void SkirmishLocalHumanBrain::ProcessPilotInput(SkirmishShip* inShip)
{
  // Must run before UpdateSteering and UpdateThrust, which read the vectors and the squared length
  // set here. Thrust becomes x and right becomes -y: the right key alone gives (0, -1), and
  // atan2(-y, x) makes that a quarter turn. inShip must not be null.
  mAdjustedInputDirection = ZCVector3(mInputDirection.mY, -mInputDirection.mX, 0.0f);
  mAdjustedAimInputDirection = ZCVector3(mAimInputDirection.mX, mAimInputDirection.mY, 0.0f);
  mInputDirectionMagSq = mAdjustedInputDirection.Dot(mAdjustedInputDirection);
  // For these pad pilots shooting is decided anew on each call from the aim stick. Mouse pilots,
  // bombers, flagships and support ships keep what their fire button set.
  if (!mIsMouseBeingUsedForInput && !inShip->mDivingInfo.mIsDiving && !inShip->mIsBomber &&
      !ZFIsOfClass(inShip, SkirmishFlagShip::sClass) && !ZFIsOfClass(inShip, SkirmishSupportShip::sClass))
  {
    inShip->mIsShooting = 0;
    const float aimSq = mAimInputDirection.mX * mAimInputDirection.mX + mAimInputDirection.mY * mAimInputDirection.mY +
                        mAimInputDirection.mZ * mAimInputDirection.mZ;
    // The limit is on the squared length, so the stick has to be pushed to about 0.71 before it
    // fires.
    if (aimSq > 0.5f && mAvatar && mAvatar->IsHumanControlled() && !mUniverseMap.IsEnabled())
    {
      mAvatar->mShotOrDied = 1;
      inShip->mIsShooting = 1;
    }
  }
  // Two keys held together give (1, 1), a squared length of 2, and are scaled by about 0.71 so a
  // diagonal is no faster than a straight line. mInputDirectionMagSq keeps the 2. Subspace
  // controls use the axes separately and need them at full size.
  if (mInputDirectionMagSq > 1.0f && !mUseSubSpaceControls)
    mAdjustedInputDirection *= 1.0f / std::sqrt(mInputDirectionMagSq);
}

void SkirmishLocalHumanBrain::UpdateSteering()
{
  SkirmishShip* ship = GetShip();
  if (!ship)
    return;
  const float k = static_cast<float>(ship->mMaxYawSpeed) * ship->mCachedYawSpeed * ship->mSlowMoPowerUpMultiplier;
  // Starts from the last wanted heading, so a branch that sets nothing lets the ship finish its
  // turn.
  int32 desiredYaw = ship->mDesiredRotation.mYaw;
  const float aimLength = std::sqrt(mAimInputDirection.mX * mAimInputDirection.mX +
                                    mAimInputDirection.mY * mAimInputDirection.mY +
                                    mAimInputDirection.mZ * mAimInputDirection.mZ);
  if (ship->mUseOneStickSubspaceControls)
  {
    // The ship turns only while the thrust axis is inside its dead zone; under thrust it keeps the
    // last wanted heading.
    if (std::fabs(mAdjustedInputDirection.mX) < ship->mOneStickAccelerationDeadZone)
      desiredYaw = ship->mRotation.mYaw - static_cast<int32>(mAimInputDirection.mY * k * 0.3f);
  }
  else if (ship->mShouldUseRightStickToTurn)
  {
    // The stick's position is the heading itself, with no dead zone: centred means yaw 0, and an
    // aim y of -1 gives 32767, which is rounded to a half turn below.
    if (ship->mUseRudderControlForTurning)
      desiredYaw = static_cast<int32>(-mAimInputDirection.mY * 32767.0f);
    else if (aimLength > 0.7f)
      desiredYaw = RadiansToUnits(std::atan2(-mAimInputDirection.mY, mAimInputDirection.mX));
  }
  else
  {
    const int32 aimYaw =
        aimLength > 0.5f ? RadiansToUnits(std::atan2(-mAimInputDirection.mY, mAimInputDirection.mX)) : ship->mRotation.mYaw;
    // Without a clear aim the guns point along the ship. The mask leaves 256 directions and wraps
    // a negative yaw: -16384 becomes 49152.
    ship->mDesiredAimRotation.mYaw = aimYaw & 0xFF00;
    // The wanted yaw is set a little ahead of the current one, so the ship turns for as long as
    // the key is held. With k at 10000, yaw 0 and right held, it is 3000, which the mask below
    // lowers to 2048.
    if (mUseSubSpaceControls)
      desiredYaw = ship->mRotation.mYaw - static_cast<int32>(mAdjustedInputDirection.mY * k * 0.3f);
    else if (mInputDirectionMagSq > 0.0f)
      desiredYaw = RadiansToUnits(std::atan2(-mAdjustedInputDirection.mY, mAdjustedInputDirection.mX));
    else if (ZFIsOfClass(ship, SkirmishFlagShip::sClass))
      desiredYaw = ship->mRotation.mYaw;
  }
  // Truncation can leave a quarter or half turn one unit short. Masked as it is, 0x3FFF would
  // become 0x3800, a whole step of 11.25 degrees away from 0x4000.
  if (desiredYaw == 0x3FFF)
    desiredYaw = 0x4000;
  else if (desiredYaw == 0x7FFF)
    desiredYaw = 0x8000;
  // Leaves 32 headings, 2048 units apart, and brings a negative yaw into the range of one turn.
  ship->mDesiredRotation.mYaw = desiredYaw & 0xF800;
}

void SkirmishLocalHumanBrain::UpdateThrust()
{
  SkirmishShip* ship = GetShip();
  if (!ship)
    return;
  const ZCVector3 forward = ship->mObjectToWorld.GetAxis(0);
  const ZCVector3 zero(0.0f, 0.0f, 0.0f);
  ZCVector3 dir = zero;
  // Inside the dead zone there is no thrust; outside it the thrust follows the full axis value,
  // not just the part beyond the zone.
  if (mUseSubSpaceControls)
    dir = std::fabs(mAdjustedInputDirection.mX) > ship->mOneStickTurningDeadZone ? forward * mAdjustedInputDirection.mX
                                                                                 : zero;
  else if (ship->mShouldUseLeftStickAsThrottle && ship->mUseRelativeThrottle)
  {
    // Measures how far the stick points along the ship's nose: 1 straight ahead, 0 sideways, -1
    // backwards. Clamping keeps only the sign, so -0.3 already means full reverse.
    const float d = forward.Dot(mAdjustedInputDirection);
    if (ship->mUseRelativeThrottleClamping)
      dir = d < 0.0f ? forward * -1.0f : forward;
    else
      dir = forward * d;
  }
  else if (ship->mShouldUseLeftStickAsThrottle)
  {
    // Pulling back first brakes: at -0.4 the ship still wants 0.6 forward, at -1 it wants to stand
    // still. Once each velocity component is within 0.9, mCurrentlyReversing is set and the next
    // call drives backwards through the other branch.
    if (ship->mThrottleBrakesBeforeReverse && mAdjustedInputDirection.mX < 0.0f && !ship->mCurrentlyReversing)
    {
      dir = forward * (1.0f - std::fabs(mAdjustedInputDirection.mX));
      const ZCVector3 velocity = ship->GetVelocity();
      if (std::fabs(velocity.mX) <= 0.9f && std::fabs(velocity.mY) <= 0.9f && std::fabs(velocity.mZ) <= 0.9f)
        ship->mCurrentlyReversing = 1;
    }
    else
    {
      // Only a push forward ends reversing. Letting the stick go keeps the mark, so pulling back
      // again reverses without braking first.
      if (mAdjustedInputDirection.mX > 0.0f)
        ship->mCurrentlyReversing = 0;
      dir = forward * mAdjustedInputDirection.mX;
    }
  }
  else
  {
    dir = mAdjustedInputDirection;
    // The squared length is squared again, so the zone is compared with the fourth power of the
    // stick's push: a setting of 0.0625 ends at half deflection.
    if (ship->mUseBasicControlsWithDeadZone && mInputDirectionMagSq * mInputDirectionMagSq < ship->mBasicControlsDeadZone)
      dir = zero;
  }
  const float slowMo = ship->mSlowMoPowerUpMultiplier;
  float speed = ship->mCachedTopSpeed * slowMo;
  // A formation's leader flies by mTopSpeedMod instead of the cached top speed.
  if (ship->mOurCurrentFormation && ship->mOurCurrentFormation->mLeader == ship)
    speed = ship->mTopSpeedMod * slowMo;
  // A template without a scale would divide by zero: the ship is left as it was.
  if (ship->mScale.mX == 0.0f)
    return;
  // A ship of scale 2 gets half the desired velocity.
  const float inverseScale = 1.0f / ship->mScale.mX;
  if (ship->mCurrentlyEnergyBoosting)
    ship->mDesiredVelocity = forward * inverseScale * ship->mAirSpeed * ship->mBoostAmount * speed;
  else
    ship->mDesiredVelocity = dir * inverseScale * ship->mAirSpeed * speed;
}
