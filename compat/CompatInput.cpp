// SDL2 pads, joystick and haptic effects (see the header).
#include "compat/CompatInput.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// A slot is free while mController is null. mInstance ties the slot to a device even when SDL's
// device indexes shift, and mLast is what CompatPadRead compares against to advance the packet
// number.
struct PadSlot
{
  SDL_GameController* mController = nullptr;
  SDL_JoystickID mInstance = -1;
  CompatPadState mLast = {};
};
PadSlot sPads[kCompatPadCount];
bool sStarted = false;
// An empty device list has signature 0, so -1 makes the first update walk the list.
int64_t sDeviceSignature = -1;
bool sHaptic = false;

SDL_Joystick* sJoystick = nullptr;
SDL_Haptic* sHapticDevice = nullptr;

std::mutex sFakeLock;
bool sFake = false;
int32_t sFakeAxes = 0;
bool sFakeFailUpdates = false;
int32_t sFakeNextId = 0;
std::vector<CompatEffectCall> sFakeCalls;

// The hat value for centred. ToSDL also compares effect lengths with it, since an infinite length
// has the same value.
constexpr uint32_t kCentred = 0xFFFFFFFFu;

// Flips a y axis as -(v + 1), so the full range stays within 16 bits: -32768 becomes 32767 and
// 32767 becomes -32768, where plain negation of -32768 would not fit. A centred 0 becomes -1.
int16_t Inverted(int16_t inValue)
{
  return static_cast<int16_t>(-(static_cast<int32_t>(inValue) + 1));
}

// Scales 0..32767 to 0..255: 16384 >> 7 is 128 and 32767 >> 7 is 255. Negative readings count as
// released.
uint8_t Trigger(int16_t inValue)
{
  return static_cast<uint8_t>(inValue < 0 ? 0 : inValue >> 7);
}

bool IsOpenInSlot(SDL_JoystickID inInstance)
{
  for (const PadSlot& slot : sPads)
  {
    if (slot.mController && slot.mInstance == inInstance)
      return true;
  }
  return false;
}

// Fills the member of SDL's effect union that matches the type; a kind other than ECEF_Constant
// becomes a rising sawtooth. The clearing first leaves fields not set here, such as the delay, at
// 0.
SDL_HapticEffect ToSDL(const CompatEffect& inEffect)
{
  SDL_HapticEffect effect;
  std::memset(&effect, 0, sizeof(effect));
  if (inEffect.mKind == ECEF_Constant)
  {
    effect.type = SDL_HAPTIC_CONSTANT;
    effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    effect.constant.length = inEffect.mLength == kCentred ? SDL_HAPTIC_INFINITY : inEffect.mLength;
    effect.constant.level = inEffect.mLevel;
    effect.constant.attack_length = inEffect.mAttackLength;
    effect.constant.attack_level = inEffect.mAttackLevel;
    effect.constant.fade_length = inEffect.mFadeLength;
    effect.constant.fade_level = inEffect.mFadeLevel;
  }
  else
  {
    effect.type = SDL_HAPTIC_SAWTOOTHUP;
    effect.periodic.direction.type = SDL_HAPTIC_CARTESIAN;
    effect.periodic.length = inEffect.mLength == kCentred ? SDL_HAPTIC_INFINITY : inEffect.mLength;
    effect.periodic.magnitude = inEffect.mLevel;
    effect.periodic.period = inEffect.mPeriod;
    effect.periodic.attack_length = inEffect.mAttackLength;
    effect.periodic.attack_level = inEffect.mAttackLevel;
    effect.periodic.fade_length = inEffect.mFadeLength;
    effect.periodic.fade_level = inEffect.mFadeLevel;
  }
  return effect;
}
}  // namespace

bool CompatInputStart(std::string* outReason)
{
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Pads are read while the main window has the focus only; SDL's background events do no harm.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
  {
    if (outReason)
      *outReason = SDL_GetError();
    return false;
  }
  // Haptics are optional: without them pads and joystick still work, and CompatJoystickOpen leaves
  // the haptic device closed.
  sHaptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  sStarted = true;
  return true;
}

// Devices are closed before their subsystems quit. Resetting the signature makes a later start
// walk the device list afresh, and sStarted makes a second stop do nothing.
void CompatInputStop()
{
  if (!sStarted)
    return;
  CompatJoystickClose();
  for (PadSlot& slot : sPads)
  {
    if (slot.mController)
      SDL_GameControllerClose(slot.mController);
    slot = PadSlot();
  }
  if (sHaptic)
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  sStarted = false;
  sHaptic = false;
  sDeviceSignature = -1;
}

// Frees the slots of unplugged pads first, then hands free slots to pads not yet open, so a
// replacement can take the slot in the same call.
void CompatInputUpdate()
{
  if (!sStarted)
    return;
  SDL_GameControllerUpdate();
  for (PadSlot& slot : sPads)
  {
    if (slot.mController && !SDL_GameControllerGetAttached(slot.mController))
    {
      SDL_GameControllerClose(slot.mController);
      slot = PadSlot();
    }
  }
  // The device list is walked again only when it changed: instance ids only ever grow, so a
  // pad swapped for another changes their sum even when the count stays.
  const int count = SDL_NumJoysticks();
  // Mixes the count with the ids in order. Two devices with ids 0 and 1 give (2 * 31 + 0) * 31 + 1
  // = 1923; swapping the second for id 2 gives 1924, so the list is walked again.
  int64_t signature = count;
  for (int i = 0; i < count; ++i)
    signature = signature * 31 + SDL_JoystickGetDeviceInstanceID(i);
  if (signature == sDeviceSignature)
    return;
  sDeviceSignature = signature;
  for (int i = 0; i < count; ++i)
  {
    if (!SDL_IsGameController(i))
      continue;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
    // Device indexes shift as devices come and go, so pads already open are recognised by their
    // instance id.
    if (instance < 0 || IsOpenInSlot(instance))
      continue;
    for (PadSlot& slot : sPads)
    {
      if (slot.mController)
        continue;
      slot.mController = SDL_GameControllerOpen(i);
      if (slot.mController)
        slot.mInstance = instance;
      // One slot per pad: the search ends at the first free slot, whether or not the open worked.
      // With four slots taken, a further pad waits until the device list changes.
      break;
    }
  }
}

bool CompatPadRead(int32_t inSlot, CompatPadState* outState)
{
  if (inSlot < 0 || inSlot >= kCompatPadCount || !sPads[inSlot].mController)
    return false;
  PadSlot& slot = sPads[inSlot];
  SDL_GameController* pad = slot.mController;
  auto button = [pad](SDL_GameControllerButton inButton, uint16_t inBit) -> uint16_t
  { return SDL_GameControllerGetButton(pad, inButton) ? inBit : 0; };
  CompatPadState state = {};
  state.mButtons = static_cast<uint16_t>(
      button(SDL_CONTROLLER_BUTTON_DPAD_UP, ECPB_DPadUp) | button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, ECPB_DPadDown) |
      button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, ECPB_DPadLeft) |
      button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, ECPB_DPadRight) | button(SDL_CONTROLLER_BUTTON_START, ECPB_Start) |
      button(SDL_CONTROLLER_BUTTON_BACK, ECPB_Back) | button(SDL_CONTROLLER_BUTTON_LEFTSTICK, ECPB_LeftThumb) |
      button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, ECPB_RightThumb) |
      button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ECPB_LeftShoulder) |
      button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, ECPB_RightShoulder) | button(SDL_CONTROLLER_BUTTON_A, ECPB_A) |
      button(SDL_CONTROLLER_BUTTON_B, ECPB_B) | button(SDL_CONTROLLER_BUTTON_X, ECPB_X) |
      button(SDL_CONTROLLER_BUTTON_Y, ECPB_Y));
  state.mLeftTrigger = Trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  state.mRightTrigger = Trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  state.mThumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  state.mThumbLY = Inverted(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
  state.mThumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
  state.mThumbRY = Inverted(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
  state.mPacketNumber = slot.mLast.mPacketNumber;
  // Compares from mButtons to the end, leaving out the packet number itself. On a slot's first
  // read mLast is all zero while a centred y axis reads -1, so an idle pad gets packet number 1.
  if (std::memcmp(&state.mButtons, &slot.mLast.mButtons,
                  sizeof(CompatPadState) - offsetof(CompatPadState, mButtons)) != 0)
    ++state.mPacketNumber;
  slot.mLast = state;
  *outState = state;
  return true;
}

bool CompatPadRumble(int32_t inSlot, uint16_t inLow, uint16_t inHigh)
{
  if (inSlot < 0 || inSlot >= kCompatPadCount || !sPads[inSlot].mController)
    return false;
  // Held until the next write, as a pad's motors are.
  return SDL_GameControllerRumble(sPads[inSlot].mController, inLow, inHigh, 0xFFFFFFFFu) == 0;
}

// ---- joystick ----

bool CompatJoystickOpen()
{
  if (!sStarted)
    return false;
  if (sJoystick)
    return true;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count && !sJoystick; ++i)
  {
    if (!SDL_IsGameController(i))
      sJoystick = SDL_JoystickOpen(i);
  }
  // Force feedback is an extra: the joystick counts as open without it. A strength of 0 turns the
  // device's autocentring off.
  if (sJoystick && sHaptic && SDL_JoystickIsHaptic(sJoystick) == 1)
  {
    sHapticDevice = SDL_HapticOpenFromJoystick(sJoystick);
    if (sHapticDevice)
      SDL_HapticSetAutocenter(sHapticDevice, 0);
  }
  return sJoystick != nullptr;
}

// The haptic device was opened from the joystick, so it is closed first. Nulling both pointers
// makes a second close do nothing.
void CompatJoystickClose()
{
  if (sHapticDevice)
    SDL_HapticClose(sHapticDevice);
  sHapticDevice = nullptr;
  if (sJoystick)
    SDL_JoystickClose(sJoystick);
  sJoystick = nullptr;
}

bool CompatJoystickIsOpen()
{
  return sJoystick != nullptr;
}

bool CompatJoystickRead(CompatJoystickState* outState)
{
  if (!sJoystick || !SDL_JoystickGetAttached(sJoystick))
    return false;
  SDL_JoystickUpdate();
  CompatJoystickState state;
  std::memset(&state, 0, sizeof(state));
  const int axes = SDL_JoystickNumAxes(sJoystick);
  // Axes are mapped by number: axis 0 fills mX, axis 1 mY, and so on up to axis 7 in the second
  // slider. Further axes are ignored and missing ones stay 0.
  int32_t* slots[8] = {&state.mX, &state.mY, &state.mZ, &state.mRx, &state.mRy, &state.mRz, &state.mSliders[0],
                       &state.mSliders[1]};
  for (int i = 0; i < axes && i < 8; ++i)
    *slots[i] = SDL_JoystickGetAxis(sJoystick, i);
  const int hats = SDL_JoystickNumHats(sJoystick);
  for (int i = 0; i < 4; ++i)
  {
    state.mHats[i] = kCentred;
    if (i >= hats)
      continue;
    switch (SDL_JoystickGetHat(sJoystick, i))
    {
      case SDL_HAT_UP: state.mHats[i] = 0; break;
      case SDL_HAT_RIGHTUP: state.mHats[i] = 4500; break;
      case SDL_HAT_RIGHT: state.mHats[i] = 9000; break;
      case SDL_HAT_RIGHTDOWN: state.mHats[i] = 13500; break;
      case SDL_HAT_DOWN: state.mHats[i] = 18000; break;
      case SDL_HAT_LEFTDOWN: state.mHats[i] = 22500; break;
      case SDL_HAT_LEFT: state.mHats[i] = 27000; break;
      case SDL_HAT_LEFTUP: state.mHats[i] = 31500; break;
      default: break;
    }
  }
  const int buttons = SDL_JoystickNumButtons(sJoystick);
  // A pressed button is 0x80; buttons past the 32nd have no place in the state and are ignored.
  for (int i = 0; i < buttons && i < 32; ++i)
    state.mButtons[i] = SDL_JoystickGetButton(sJoystick, i) ? 0x80 : 0;
  *outState = state;
  return true;
}

// The fake answers first. With a real device, SDL's negative error result becomes 0, so that -1
// keeps meaning there is no device; 3 axes are reported as 2.
int32_t CompatJoystickForceAxes()
{
  {
    std::lock_guard<std::mutex> guard(sFakeLock);
    if (sFake)
      return sFakeAxes;
  }
  if (!sHapticDevice)
    return -1;
  const int axes = SDL_HapticNumAxes(sHapticDevice);
  return axes < 0 ? 0 : (axes > 2 ? 2 : axes);
}

// ---- effects ----

int32_t CompatEffectCreate(const CompatEffect& inEffect)
{
  {
    std::lock_guard<std::mutex> guard(sFakeLock);
    if (sFake)
    {
      // Ids count up from 0 after each install, so a test can predict them.
      const int32_t id = sFakeNextId++;
      sFakeCalls.push_back({"create", id, inEffect, 0});
      return id;
    }
  }
  if (!sHapticDevice)
    return -1;
  SDL_HapticEffect effect = ToSDL(inEffect);
  return SDL_HapticNewEffect(sHapticDevice, &effect);
}

int32_t CompatEffectUpdate(int32_t inId, const CompatEffect& inEffect)
{
  {
    std::lock_guard<std::mutex> guard(sFakeLock);
    if (sFake)
    {
      // Recorded before the result is chosen, so a failing update shows in the log too.
      sFakeCalls.push_back({"update", inId, inEffect, 0});
      return sFakeFailUpdates ? -1 : 0;
    }
  }
  if (!sHapticDevice)
    return -1;
  SDL_HapticEffect effect = ToSDL(inEffect);
  return SDL_HapticUpdateEffect(sHapticDevice, inId, &effect) == 0 ? 0 : -1;
}

int32_t CompatEffectRun(int32_t inId, uint32_t inIterations)
{
  {
    std::lock_guard<std::mutex> guard(sFakeLock);
    if (sFake)
    {
      sFakeCalls.push_back({"run", inId, CompatEffect{}, inIterations});
      return 0;
    }
  }
  if (!sHapticDevice)
    return -1;
  return SDL_HapticRunEffect(sHapticDevice, inId, inIterations) == 0 ? 0 : -1;
}

void CompatEffectInstallFake(int32_t inAxes, bool inFailUpdates)
{
  std::lock_guard<std::mutex> guard(sFakeLock);
  sFake = true;
  sFakeAxes = inAxes;
  sFakeFailUpdates = inFailUpdates;
  sFakeNextId = 0;
  sFakeCalls.clear();
}

// Drops the recorded calls, so a test has to take them before removing the fake.
void CompatEffectRemoveFake()
{
  std::lock_guard<std::mutex> guard(sFakeLock);
  sFake = false;
  sFakeCalls.clear();
}

// Swapping empties the log, so each call returns what was recorded since the last one.
std::vector<CompatEffectCall> CompatEffectTakeCalls()
{
  std::lock_guard<std::mutex> guard(sFakeLock);
  std::vector<CompatEffectCall> calls;
  calls.swap(sFakeCalls);
  return calls;
}
