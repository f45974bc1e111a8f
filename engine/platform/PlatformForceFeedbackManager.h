// Pad vibration. This base defines the operations and does nothing (a platform without pads
// uses it as it is); the Windows manager derives from it and drives the motors.
//
// Controller arguments are pad indexes 0..3, or -1 for all four.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUPlatformForceFeedbackManager
{
public:
  // Becomes gForceFeedbackManager.
  ZUPlatformForceFeedbackManager();
  // Switches every pad's motors off. Virtual so that deleting the global through this base
  // also runs a derived manager's own clean-up.
  virtual ~ZUPlatformForceFeedbackManager();

  // Marks the pads that local players use.
  virtual void UpdateActiveControllers() {}
  virtual void StopVibration(int32 inController) { (void)inController; }
  virtual void StopVibrationEffect(int32 inController, int32 inUnused)
  {
    (void)inController;
    (void)inUnused;
  }
  // Reserved slots that no platform overrides and nothing calls.
  virtual void ReservedEffect1(int32, int32) {}
  virtual void ReservedEffect2(int32, int32) {}
  virtual void ReservedEffect3(int32, int32) {}
  virtual void ReservedEffect4(int32, int32) {}
  virtual void ReservedEffect5(int32) {}
  virtual int32 ReservedQuery() { return 0; }
  virtual void SetEnabled(bool inEnabled) { (void)inEnabled; }
  // Strengths 0..1 per motor, for inDuration seconds (at most 5).
  virtual void Vibrate(int32 inController, float inLeft, float inRight, float inDuration)
  {
    (void)inController;
    (void)inLeft;
    (void)inRight;
    (void)inDuration;
  }
  virtual void StopMotors(int32 inController) { (void)inController; }
  // Once a frame: counts running vibrations down.
  virtual void Update() {}
};

extern ZUPlatformForceFeedbackManager* gForceFeedbackManager;

// Creates the platform's manager (start-up); the platform layer defines it.
void ZFCreateForceFeedbackManager();
// Deletes gForceFeedbackManager; nothing when there is none.
void ZFDeleteForceFeedbackManager();
// Switches both motors of pads 0..3 off, ignoring failures; the platform layer defines it.
void ZFStopAllVibration();
