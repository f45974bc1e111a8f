#include "engine/platform/PlatformForceFeedbackManager.h"

ZUPlatformForceFeedbackManager* gForceFeedbackManager = nullptr;

ZUPlatformForceFeedbackManager::ZUPlatformForceFeedbackManager()
{
  gForceFeedbackManager = this;
}

ZUPlatformForceFeedbackManager::~ZUPlatformForceFeedbackManager()
{
  if (gForceFeedbackManager == this)
    gForceFeedbackManager = nullptr;
}

void ZFCreateForceFeedbackManager()
{
  new ZUPlatformForceFeedbackManager;
}

void ZFDeleteForceFeedbackManager()
{
  delete gForceFeedbackManager;
}
