// Pad vibration on the pads' motors (compat's rumble layer stands in for them). Only pads that
// a local player uses are driven; a vibration lasts at most 5 seconds and is counted down by
// the per-frame Update. Controller 0's vibrations are mirrored on the force-feedback joystick
// (the window manager's SetConstantForce).
#pragma once

#include "engine/platform/PlatformForceFeedbackManager.h"
#include "foundation/core/Array.h"

// The vibration state of one pad.
struct ZCVibrationRecord
{
  float mRemainingTime;
  int32 mIsActive;  // a local player uses this pad
  int32 mIsVibrating;
  uint16 mLeftMotorSpeed;
  uint16 mRightMotorSpeed;
};

class ZUWindowsForceFeedbackManager : public ZUPlatformForceFeedbackManager
{
public:
  // One zero record per pad; enabled by "EnableControllerVibration" of [Input] in Config.
  ZUWindowsForceFeedbackManager();

  void UpdateActiveControllers() override;
  void StopVibration(int32 inController) override;
  void StopVibrationEffect(int32 inController, int32 inUnused) override;
  void SetEnabled(bool inEnabled) override;
  void Vibrate(int32 inController, float inLeft, float inRight, float inDuration) override;
  void StopMotors(int32 inController) override;
  void Update() override;

  ZUArray<ZCVibrationRecord> mControllers;
  int32 mIsEnabled = 0;

private:
  // Marks the records of the pads that the local players' brains use.
  void MarkLocalPlayerControllers();
};
