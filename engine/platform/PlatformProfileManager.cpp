#include "engine/platform/PlatformProfileManager.h"

ZUPlatformProfileManager* gProfileManager = nullptr;

ZUPlatformProfileManager::ZUPlatformProfileManager()
{
  gProfileManager = this;
}

ZUPlatformProfileManager::~ZUPlatformProfileManager()
{
  if (gProfileManager == this)
    gProfileManager = nullptr;
}

void ZFCreateProfileManager()
{
  new ZUPlatformProfileManager;
}

void ZFDeleteProfileManager()
{
  delete gProfileManager;
}
