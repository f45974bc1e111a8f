// The window manager's input devices: the four pads, the exclusive relative mouse and the
// force-feedback joystick with its two effects. Events go to the main window.
//
// Force values are checked before they reach the device: a magnitude is clamped to [-1, 1]
// (NaN counts as 0) and a negative or non-finite duration plays nothing.
#include <cmath>

#include "compat/CompatInput.h"
#include "compat/CompatWindow.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"
#include "windows/window/WindowsWindowManager.h"

namespace
{
// Inclusive on both sides. A stick is zeroed only when both of its axes lie within it: 5000 and
// 3000 become 0 and 0, while 5000 and 9000 are both kept as read.
constexpr int16 kRestZone = 7863;
// Inclusive too: 24575 still counts as inside, 24576 is a press of the direction.
constexpr int16 kDirectionThreshold = 24575;
// The hat's value for no direction. It must be tested before the angle is worked out, or it would
// be taken for a very large number of degrees.
constexpr uint32 kHatCentred = 0xFFFFFFFFu;
constexpr int32 kMaxMouseBuffer = 32768;
// The device's full scale and SDL's.
constexpr float kSDLFullScale = 32767.0f;

// Ties one bit of the pad's button word to the code the window receives. Timers 4 to 7 serve the
// four directions here; 0 to 3 belong to the stick axes in PollControllers.
struct ZCPadButtonRow
{
  uint32 mMask;
  int32 mCode;
  int32 mTimer;  // index of the record's repeat timer, -1: none
};
// In the order the buttons are sent.
const ZCPadButtonRow kPadButtons[] = {
    {ECPB_A, 1000, -1},         {ECPB_B, 1001, -1},          {ECPB_X, 1002, -1},
    {ECPB_Y, 1003, -1},         {ECPB_LeftShoulder, 1004, -1}, {ECPB_RightShoulder, 1005, -1},
    {ECPB_Back, 1006, -1},      {ECPB_Start, 1007, -1},      {ECPB_DPadUp, 1008, 5},
    {ECPB_DPadLeft, 1009, 4},   {ECPB_DPadDown, 1010, 7},    {ECPB_DPadRight, 1011, 6},
    {ECPB_LeftThumb, 1012, -1}, {ECPB_RightThumb, 1013, -1},
};

// Drops the fraction toward zero. The value must fit 16 bits after that; HatToStick passes at most
// 32767 either way.
int16 Truncated16(double inValue)
{
  return static_cast<int16>(static_cast<int32>(inValue));
}

// Cuts the value to 16 bits, then flips it as -(v + 1), so both ends of the range fit: -32768
// becomes 32767 and 32767 becomes -32768. A plain negation of -32768 would not fit. The cost is
// that a centred 0 becomes -1.
int16 InvertedAxis(int32 inValue)
{
  return static_cast<int16>(-(static_cast<int16>(inValue) + 1));
}

// Turns a hat angle in hundredths of a degree, clockwise from up, into a full-length stick
// position. 9000 gives horizontal 32767 and vertical 0; 4500 gives 23169 on both.
void HatToStick(uint32 inHat, int16* outHorizontal, int16* outVertical)
{
  if (inHat == kHatCentred)
  {
    *outHorizontal = 0;
    *outVertical = 0;
    return;
  }
  const double radians = static_cast<double>(inHat) / 100.0 * 3.14159265358979323846 / 180.0;
  *outHorizontal = Truncated16(std::sin(radians) * 32767.0);
  *outVertical = Truncated16(std::cos(radians) * 32767.0);
}

float SafeMagnitude(float inMagnitude)
{
  // NaN needs its own test because both comparisons below are false for it and would hand it back
  // unchanged. Infinities need none: they clamp to -1 or 1.
  if (std::isnan(inMagnitude))
    return 0.0f;
  return inMagnitude < -1.0f ? -1.0f : (inMagnitude > 1.0f ? 1.0f : inMagnitude);
}

// Stops at 65535, so 70 seconds gives 65535 and does not wrap. The input must not be negative or
// NaN; PlayPeriodicForce rejects such durations before calling.
uint16 Milliseconds(double inSeconds)
{
  const double ms = inSeconds * 1000.0;
  return static_cast<uint16>(ms > 65535.0 ? 65535.0 : ms);
}

// The shape the effect is created with, at level 0. SetConstantForce starts from it again on each
// call and replaces the level and the length.
CompatEffect ConstantEffect(int32 inAxes)
{
  CompatEffect effect = {};
  effect.mKind = ECEF_Constant;
  effect.mLength = 0xFFFFFFFFu;
  effect.mAxes = static_cast<uint16>(inAxes);
  return effect;
}

// Holds the values for a two-second effect: the period is 15% of the length, attack and fade 25%
// each. PlayPeriodicForce recomputes them with the same ratios for the duration it is given.
CompatEffect PeriodicEffect(int32 inAxes)
{
  CompatEffect effect = {};
  effect.mKind = ECEF_SawtoothUp;
  effect.mLength = 2000;
  effect.mLevel = 32767;
  effect.mPeriod = 300;
  effect.mAttackLevel = 32767;
  effect.mAttackLength = 500;
  effect.mFadeLevel = 0;
  effect.mFadeLength = 500;
  effect.mAxes = static_cast<uint16>(inAxes);
  return effect;
}
}  // namespace

// Both ends count as inside. With a threshold of 0 just an exact 0 is inside, which is how the
// triggers and the hat press on any deflection.
bool ZUWindowsWindowManager::IsInsideThreshold(int16 inValue, int16 inThreshold)
{
  return -inThreshold <= inValue && inValue <= inThreshold;
}

// Compares one button between two polls: a change sends a press or a release, and an unchanged
// held button with a timer may send a repeat. Without a timer a button never repeats.
void ZUWindowsWindowManager::SendButtonEvent(int32 inController, uint32 inMask, int32 inCode, uint32 inPrevious,
                                             uint32 inCurrent, ZCRepeatTimer* inTimer)
{
  if (!mMainWindow)
    return;
  const uint32 previous = inPrevious & inMask;
  const uint32 current = inCurrent & inMask;
  if (previous != current)
  {
    int32 type = EIET_Release;
    if (current)
    {
      type = EIET_Press;
      if (inTimer)
        inTimer->mPressTime = gTotalTime;
    }
    mMainWindow->HandleInput(inController, inCode, type, 1.0f);
  }
  else if (current && inTimer)
  {
    // Both waits must be over: the delay since the press and the interval since the last repeat.
    // With a delay of 0.5 and an interval of 0.1, a press at 10.0 first repeats after 10.5. At
    // most one repeat goes out per call, so a long frame is not made up for.
    if (gTotalTime > inTimer->mPressTime + mKeyRepeatDelay &&
        gTotalTime > inTimer->mLastRepeatTime + mKeyRepeatInterval)
    {
      mMainWindow->HandleInput(inController, inCode, EIET_Repeat, 1.0f);
      inTimer->mLastRepeatTime = gTotalTime;
    }
  }
}

// Sends the raw value on any change, then treats leaving the threshold as a press and coming back
// inside as a release. The press takes its code from the sign of the new value, the release from
// the old one, since the new value may already be 0.
void ZUWindowsWindowManager::SendAxisEvent(int32 inController, int32 inAxisCode, int32 inPositiveCode,
                                           int32 inNegativeCode, int16 inPrevious, int16 inCurrent,
                                           ZCRepeatTimer* inTimer, int16 inThreshold)
{
  if (!mMainWindow)
    return;
  const float value = static_cast<float>(inCurrent);
  if (inPrevious != inCurrent)
  {
    mMainWindow->HandleAnalogInput(inController, inAxisCode, 0, value);
    const bool wasInside = IsInsideThreshold(inPrevious, inThreshold);
    const bool isInside = IsInsideThreshold(inCurrent, inThreshold);
    if (!isInside && wasInside)
    {
      mMainWindow->HandleInput(inController, inCurrent > 0 ? inPositiveCode : inNegativeCode, EIET_Press, value);
      if (inTimer)
        inTimer->mPressTime = gTotalTime;
    }
    else if (isInside && !wasInside)
      mMainWindow->HandleInput(inController, inPrevious > 0 ? inPositiveCode : inNegativeCode, EIET_Release, value);
  }
  // Outside the change test on purpose: a stick held perfectly still has equal values in both
  // polls and must still repeat.
  if (inTimer)
  {
    // A repeat needs both polls beyond the threshold on the same side, so the poll that sends the
    // press cannot also send a repeat.
    const bool bothBelow = inPrevious < -inThreshold && inCurrent < -inThreshold;
    const bool bothAbove = inPrevious > inThreshold && inCurrent > inThreshold;
    if ((bothBelow || bothAbove) && gTotalTime > inTimer->mPressTime + mKeyRepeatDelay &&
        gTotalTime > inTimer->mLastRepeatTime + mKeyRepeatInterval)
    {
      mMainWindow->HandleInput(inController, inCurrent > 0 ? inPositiveCode : inNegativeCode, EIET_Repeat, value);
      inTimer->mLastRepeatTime = gTotalTime;
    }
  }
}

void ZUWindowsWindowManager::PollControllers()
{
  CompatInputUpdate();
  for (int32 i = 0; i < kCompatPadCount; ++i)
  {
    ZCPadRecord& pad = mPads[i];
    // A copy, because the read below overwrites the record. A pad that was not connected is
    // compared with zeros, so buttons already held when it appears are sent as presses.
    const CompatPadState previous = pad.mConnected ? pad.mState : CompatPadState{};
    if (!CompatPadRead(i, &pad.mState))
    {
      pad.mConnected = false;
      continue;
    }
    pad.mConnected = true;
    CompatPadState& state = pad.mState;
    // The stored state itself is changed, so the next poll compares filtered values with filtered
    // values and drift near the centre sends nothing.
    if (IsInsideThreshold(state.mThumbLX, kRestZone) && IsInsideThreshold(state.mThumbLY, kRestZone))
      state.mThumbLX = state.mThumbLY = 0;
    if (IsInsideThreshold(state.mThumbRX, kRestZone) && IsInsideThreshold(state.mThumbRY, kRestZone))
      state.mThumbRX = state.mThumbRY = 0;
    for (const ZCPadButtonRow& row : kPadButtons)
      SendButtonEvent(i, row.mMask, row.mCode, previous.mButtons, state.mButtons,
                      row.mTimer >= 0 ? &pad.mTimers[row.mTimer] : nullptr);
    // A trigger has one direction, so both codes are the same, and threshold 0 makes the first
    // non-zero value a press.
    SendAxisEvent(i, 1014, 1020, 1020, previous.mLeftTrigger, state.mLeftTrigger, nullptr, 0);
    SendAxisEvent(i, 1015, 1021, 1021, previous.mRightTrigger, state.mRightTrigger, nullptr, 0);
    // Horizontal axes pass the higher code for positive, vertical axes the lower one: right is
    // 1023 and left 1022, up is 1024 and down 1025.
    SendAxisEvent(i, 1016, 1023, 1022, previous.mThumbLX, state.mThumbLX, &pad.mTimers[0], kDirectionThreshold);
    SendAxisEvent(i, 1017, 1024, 1025, previous.mThumbLY, state.mThumbLY, &pad.mTimers[1], kDirectionThreshold);
    SendAxisEvent(i, 1018, 1027, 1026, previous.mThumbRX, state.mThumbRX, &pad.mTimers[2], kDirectionThreshold);
    SendAxisEvent(i, 1019, 1028, 1029, previous.mThumbRY, state.mThumbRY, &pad.mTimers[3], kDirectionThreshold);
  }

  if (!mHasJoystick)
    return;
  CompatJoystickState state;
  if (!CompatJoystickRead(&state))
  {
    // Lost: open it again, stop the force; the stored state stays.
    CompatJoystickClose();
    mHasJoystick = CompatJoystickOpen() ? 1 : 0;
    // Comes after mHasJoystick is refreshed, since SetConstantForce returns at once when there is
    // no joystick.
    SetConstantForce(0.0f, 0.0f);
    ZFPrintf(gTextWriter, u"Failed to get the force feedback device state!");
    return;
  }
  const CompatJoystickState& previous = mJoystickState;
  // The joystick speaks as controller 0 with the pad's own stick codes, so the window handles both
  // alike. No timers are passed, so its directions do not repeat.
  if (mForceFeedbackAxes >= 2)
  {
    SendAxisEvent(0, 1016, 1023, 1022, static_cast<int16>(previous.mX), static_cast<int16>(state.mX), nullptr,
                  kDirectionThreshold);
    // Vertical axes run the other way from a pad's. The old and the new value are both inverted,
    // so an unmoved axis still compares equal.
    SendAxisEvent(0, 1017, 1024, 1025, InvertedAxis(previous.mY), InvertedAxis(state.mY), nullptr,
                  kDirectionThreshold);
    SendAxisEvent(0, 1018, 1027, 1026, static_cast<int16>(previous.mRz), static_cast<int16>(state.mRz), nullptr,
                  kDirectionThreshold);
    SendAxisEvent(0, 1019, 1028, 1029, InvertedAxis(previous.mZ), InvertedAxis(state.mZ), nullptr,
                  kDirectionThreshold);
  }
  // The hat stands in for the main stick when there are fewer than two force axes, or while X and
  // Y are both exactly 0. It sends the same codes, 1016 and 1017.
  if (mForceFeedbackAxes < 2 || (state.mX == 0 && state.mY == 0))
  {
    int16 previousHorizontal = 0, previousVertical = 0, horizontal = 0, vertical = 0;
    HatToStick(previous.mHats[0], &previousHorizontal, &previousVertical);
    HatToStick(state.mHats[0], &horizontal, &vertical);
    SendAxisEvent(0, 1016, 1023, 1022, previousHorizontal, horizontal, nullptr, 0);
    SendAxisEvent(0, 1017, 1024, 1025, previousVertical, vertical, nullptr, 0);
  }
  // A joystick button is down when bit 0x80 of its byte is set. The 32 buttons send codes 3004 to
  // 3035.
  for (int32 n = 0; n < 32; ++n)
    SendButtonEvent(0, 0x80, 3004 + n, previous.mButtons[n], state.mButtons[n], nullptr);
  // Last, because previous refers to this member: storing it earlier would make every comparison
  // above find no change.
  mJoystickState = state;
}

// Clears the sticks, triggers and buttons but keeps the packet number, the connection flag and the
// timers. A button still held on a connected pad is therefore sent as a new press at the next
// poll.
void ZUWindowsWindowManager::ResetControllerStates()
{
  for (ZCPadRecord& pad : mPads)
  {
    const uint32 packet = pad.mState.mPacketNumber;
    pad.mState = CompatPadState{};
    pad.mState.mPacketNumber = packet;
  }
}

void ZUWindowsWindow::SetMouseExclusive(bool inExclusive)
{
  ZUWindowsWindowManager* manager = mManager;
  // Whichever window holds the mouse gives it up first, even when this one is about to take it, so
  // there is at most one owner.
  if (manager->mExclusiveMouseWindow)
  {
    CompatWindowWarpMouseGlobal(manager->mSavedCursorX, manager->mSavedCursorY);
    ConfineMouse(nullptr);
    CompatWindowSetRelativeMouse(false);
    manager->mExclusiveMouseWindow = nullptr;
  }
  if (!inExclusive)
    return;
  // Saved before relative mode starts, so the release above can put the cursor back where it was.
  CompatWindowGetGlobalMouse(&manager->mSavedCursorX, &manager->mSavedCursorY);
  if (CompatWindowSetRelativeMouse(true) != 0)
  {
    ZFFatalError(u"Couldn't set coop level on mouse: %d", -1);
    return;
  }
  manager->mExclusiveMouseWindow = this;
}

void ZUWindowsWindowManager::ReadExclusiveMouse()
{
  int32 count = 0;
  if (CompatWindowTakeMotion(mMouseBuffer.data(), static_cast<int32>(mMouseBuffer.size()), &count) != 0)
  {
    // Overflow: a bigger buffer, nothing sent this frame.
    if (static_cast<int32>(mMouseBuffer.size()) < kMaxMouseBuffer)
      mMouseBuffer.resize(mMouseBuffer.size() * 2);
    return;
  }
  // Summed in 64 bits, so a full buffer of large moves cannot overflow.
  int64 x = 0;
  int64 y = 0;
  for (int32 i = 0; i < count; ++i)
  {
    x += mMouseBuffer[static_cast<size_t>(i)].mDX;
    y += mMouseBuffer[static_cast<size_t>(i)].mDY;
  }
  // One event carries both axes: y as the whole number, x as the float. Moves that cancel out,
  // such as 5 and -5, send nothing.
  if ((x != 0 || y != 0) && mExclusiveMouseWindow)
    mExclusiveMouseWindow->HandleAnalogInput(0, 2000, static_cast<int32>(y), static_cast<float>(x));
}

void ZUWindowsWindowManager::InitJoystick()
{
  if (!CompatJoystickOpen())
  {
    ZFPrintf(gTextWriter, u"No force feedback equipment was found.");
    return;
  }
  mHasJoystick = 1;
  // Gives the first poll a real state to compare with, so controls already held at start-up are
  // not sent as changes.
  CompatJoystickRead(&mJoystickState);
  const int32 axes = CompatJoystickForceAxes();
  if (axes < 0)
  {
    // No haptic device: input only.
    ZFPrintf(gTextWriter, u"Failed to set cooperative level of the force feedback device!");
    return;
  }
  // Two axes at most. Fewer than two also makes PollControllers read directions from the hat.
  mForceFeedbackAxes = axes > 2 ? 2 : axes;
  // A negative id marks a failed effect, and its play method then returns early. The two effects
  // fail independently of each other.
  mConstantForceEffect = CompatEffectCreate(ConstantEffect(mForceFeedbackAxes));
  if (mConstantForceEffect < 0)
    ZFPrintf(gTextWriter, u"Failed to create constant force effect for the force feedback device!");
  mPeriodicForceEffect = CompatEffectCreate(PeriodicEffect(mForceFeedbackAxes));
  if (mPeriodicForceEffect < 0)
    ZFPrintf(gTextWriter, u"Failed to create periodic force effect for the force feedback device!");
  if (mConstantForceEffect >= 0)
    ZFPrintf(gTextWriter, u"The Force Feedback device fully initialized!");
  else
    ZFPrintf(gTextWriter, u"Failed to create effect of the force feedback device!");
}

int32 ZUWindowsWindowManager::SetConstantForce(float inMagnitude, float inDuration)
{
  if (!mHasJoystick || mConstantForceEffect < 0)
    return 1;
  if (std::isnan(inDuration) || std::isinf(inDuration) || inDuration < 0.0f)
  {
    ZFPrintf(gTextWriter, u"Failed to set parameters for the constant force effect.");
    return 1;
  }
  CompatEffect effect = ConstantEffect(mForceFeedbackAxes);
  // Truncated toward zero: 0.5 gives 16383 and -1 gives -32767.
  effect.mLevel = static_cast<int16>(SafeMagnitude(inMagnitude) * kSDLFullScale);
  if (inDuration != 0.0f)
  {
    const double ms = static_cast<double>(inDuration) * 1000.0;
    // Stops one below the all-ones length of ConstantEffect, so a very long duration never turns
    // into that value. 2.5 seconds gives 2500.
    effect.mLength = ms >= 4294967294.0 ? 0xFFFFFFFEu : static_cast<uint32>(ms);
  }
  else
    effect.mLength = 0;
  int32 result = CompatEffectUpdate(mConstantForceEffect, effect);
  if (result == 0)
    result = CompatEffectRun(mConstantForceEffect, 1);
  if (result != 0)
    ZFPrintf(gTextWriter, u"Failed to set parameters for the constant force effect.");
  return result;
}

int32 ZUWindowsWindowManager::PlayPeriodicForce(float inDuration, int32 inMagnitude)
{
  // Without a device or an effect this reports 0, as after a successful play, whereas
  // SetConstantForce reports 1.
  if (!mHasJoystick || mPeriodicForceEffect < 0)
    return 0;
  if (std::isnan(inDuration) || std::isinf(inDuration) || inDuration < 0.0f)
    return 1;
  // The device's full scale 10000 is SDL's 32767.
  const int32 magnitude = inMagnitude < 10000 ? inMagnitude : 10000;
  const int32 clamped = magnitude < -10000 ? -10000 : magnitude;
  CompatEffect effect = PeriodicEffect(mForceFeedbackAxes);
  // Truncated toward zero: 5000 gives 16383.
  effect.mLevel = static_cast<int16>(static_cast<int64>(clamped) * 32767 / 10000);
  // Two seconds give a period of 300 and an attack and fade of 500. The 16-bit limit is reached at
  // about 437 seconds for the period and 262 for the attack and fade.
  effect.mPeriod = Milliseconds(inDuration * 0.3 / 2.0);
  effect.mAttackLevel = 32767;
  effect.mAttackLength = Milliseconds(inDuration * 0.5 / 2.0);
  effect.mFadeLevel = 0;
  effect.mFadeLength = Milliseconds(inDuration * 0.5 / 2.0);
  const double ms = static_cast<double>(inDuration) * 1000.0;
  effect.mLength = ms >= 4294967294.0 ? 0xFFFFFFFEu : static_cast<uint32>(ms);
  if (CompatEffectUpdate(mPeriodicForceEffect, effect) != 0)
  {
    ZFPrintf(gTextWriter, u"Failed to set parameters of periodic force effect for the force feedback device!");
    return 1;
  }
  return CompatEffectRun(mPeriodicForceEffect, 1) != 0 ? 1 : 0;
}
