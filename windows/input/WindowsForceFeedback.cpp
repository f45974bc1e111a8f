/*
 * Drives the pad motors and keeps one record per pad, indexed by pad number, of what is running
 * and for how long. UpdateActiveControllers decides which pads may vibrate, Vibrate starts the
 * motors and stores the time, and Update counts it down until StopMotors ends it.
 * UpdateActiveControllers must therefore run before Vibrate can reach a pad, and Update once per
 * frame after that.
 */
#include "windows/input/WindowsForceFeedback.h"

#include "compat/CompatRumble.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"

#include <algorithm>

namespace
{
constexpr int32 kPadCount = 4;
// A vibration never outlasts this, whatever the caller asks.
constexpr float kMaxVibrationTime = 5.0f;

// The pads a controller argument selects: -1 all four, else that one.
template <class Body>
void ForEachSelectedPad(int32 inController, Body inBody)
{
  if (inController == -1)
  {
    for (int32 pad = 0; pad < kPadCount; ++pad)
      inBody(pad);
  }
  else if (inController >= 0 && inController < kPadCount)
  {
    // Other numbers, such as 4 or -2, reach no pad, so the bodies can index mControllers
    // unchecked.
    inBody(inController);
  }
}

uint16 ToMotorSpeed(float inStrength)
{
  // Also keeps a NaN strength out of the conversion.
  if (!(inStrength > 0.0f))
    return 0;
  // The fraction is dropped: 0.5 gives 32767, and 1.0 or more gives 65535.
  return static_cast<uint16>(std::clamp(inStrength, 0.0f, 1.0f) * 65535.0f);
}
}  // namespace

ZUWindowsForceFeedbackManager::ZUWindowsForceFeedbackManager()
{
  mControllers.SetCapacity(kPadCount);
  // Records start inactive, so Vibrate skips the pads until a local player's pad is marked.
  for (int32 pad = 0; pad < kPadCount; ++pad)
    mControllers.Append(ZCVibrationRecord{0.0f, 0, 0, 0, 0});
  mIsEnabled = gIniCache.GetInt(u"Config", u"Input", u"EnableControllerVibration", 0) != 0;
}

// Only sets marks and never clears them, so the caller resets them first. Players without an
// avatar or brain are passed over.
void ZUWindowsForceFeedbackManager::MarkLocalPlayerControllers()
{
  if (!gUniverse)
    return;
  for (int32 i = 0; i < gUniverse->mLocalPlayerAvatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = gUniverse->mLocalPlayerAvatars[i];
    ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr;
    if (brain && brain->mControllerId >= 0 && brain->mControllerId < kPadCount)
      mControllers[brain->mControllerId].mIsActive = 1;
  }
}

void ZUWindowsForceFeedbackManager::UpdateActiveControllers()
{
  for (ZCVibrationRecord& record : mControllers)
    record.mIsActive = 0;
  MarkLocalPlayerControllers();
  for (int32 pad = 0; pad < kPadCount; ++pad)
  {
    if (mControllers[pad].mIsActive)
      continue;
    StopVibration(pad);
    ZCVibrationRecord& record = mControllers[pad];
    // Repeated here because StopMotors leaves the record as it was when the motor call fails.
    record.mIsVibrating = 0;
    record.mLeftMotorSpeed = 0;
    record.mRightMotorSpeed = 0;
    record.mRemainingTime = 0.0f;
  }
}

void ZUWindowsForceFeedbackManager::StopVibration(int32 inController)
{
  StopMotors(inController);
}

void ZUWindowsForceFeedbackManager::StopVibrationEffect(int32 inController, int32 inUnused)
{
  (void)inUnused;
  StopVibration(inController);
}

void ZUWindowsForceFeedbackManager::SetEnabled(bool inEnabled)
{
  // Stops while switching off, since Update no longer counts down once disabled and the motors
  // would run on.
  if (mIsEnabled && !inEnabled)
    StopVibration(-1);
  mIsEnabled = inEnabled;
}

void ZUWindowsForceFeedbackManager::Vibrate(int32 inController, float inLeft, float inRight, float inDuration)
{
  if (!mIsEnabled)
    return;
  const uint16 leftSpeed = ToMotorSpeed(inLeft);
  const uint16 rightSpeed = ToMotorSpeed(inRight);
  // A zero or negative duration passes through and ends at the next Update; 8 seconds becomes 5.
  const float time = std::min(kMaxVibrationTime, inDuration);
  ForEachSelectedPad(inController,
                     [&](int32 inPad)
                     {
                       ZCVibrationRecord& record = mControllers[inPad];
                       // The active test comes first, so an unused pad's motors are not touched. A
                       // failed call keeps the earlier record.
                       if (!record.mIsActive || !CompatRumbleSetMotors(inPad, leftSpeed, rightSpeed))
                         return;
                       // A new vibration replaces the running one; strengths and times are not
                       // added up.
                       record.mIsVibrating = 1;
                       record.mLeftMotorSpeed = leftSpeed;
                       record.mRightMotorSpeed = rightSpeed;
                       record.mRemainingTime = time;
                     });
  // The joystick mirrors the first pad only, with the strength and time as asked.
  if (inController == 0 && gWindowManager)
    gWindowManager->SetConstantForce(std::max(inLeft, inRight), inDuration);
}

void ZUWindowsForceFeedbackManager::StopMotors(int32 inController)
{
  ForEachSelectedPad(inController,
                     [&](int32 inPad)
                     {
                       // On failure the record stays vibrating, so Update tries the stop again
                       // next frame.
                       if (!CompatRumbleSetMotors(inPad, 0, 0))
                         return;
                       ZCVibrationRecord& record = mControllers[inPad];
                       record.mIsVibrating = 0;
                       record.mLeftMotorSpeed = 0;
                       record.mRightMotorSpeed = 0;
                       record.mRemainingTime = 0.0f;
                     });
}

void ZUWindowsForceFeedbackManager::Update()
{
  if (!mIsEnabled)
    return;
  for (int32 pad = 0; pad < kPadCount; ++pad)
  {
    ZCVibrationRecord& record = mControllers[pad];
    if (!record.mIsActive || !record.mIsVibrating)
      continue;
    // With 0.02 s left and frames of 0.016 s, the first leaves 0.004 and the second goes below
    // zero and stops the pad.
    record.mRemainingTime -= gFrameDeltaTime;
    if (record.mRemainingTime <= 0.0f)
      StopMotors(pad);
  }
}

// Works without a manager and ignores the active marks; the manager's records are not changed.
void ZFStopAllVibration()
{
  for (int32 pad = 0; pad < kPadCount; ++pad)
    CompatRumbleSetMotors(pad, 0, 0);
}

void ZFCreateForceFeedbackManager()
{
  new ZUWindowsForceFeedbackManager;
}
