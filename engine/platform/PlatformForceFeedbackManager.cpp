/*
 * Keeps the global pointer to the vibration manager in step with that manager's lifetime.
 */
#include "engine/platform/PlatformForceFeedbackManager.h"

ZUPlatformForceFeedbackManager* gForceFeedbackManager = nullptr;

ZUPlatformForceFeedbackManager::ZUPlatformForceFeedbackManager()
{
  gForceFeedbackManager = this;
}

ZUPlatformForceFeedbackManager::~ZUPlatformForceFeedbackManager()
{
  ZFStopAllVibration();
  // A manager constructed later keeps its place in the global.
  if (gForceFeedbackManager == this)
    gForceFeedbackManager = nullptr;
}

void ZFDeleteForceFeedbackManager()
{
  delete gForceFeedbackManager;
}
