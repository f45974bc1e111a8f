/*
 * Publishes the most recently constructed profile manager as gProfileManager and holds the base
 * bodies that need other modules. Settings go through the settings manager, which has to exist
 * before the first request for it. Deleting the profile manager frees both and clears the global.
 */
#include "engine/platform/PlatformProfileManager.h"

#include "engine/platform/PlatformProfileSettings.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/ZarnithStream.h"

ZUPlatformProfileManager* gProfileManager = nullptr;

ZUPlatformProfileManager::ZUPlatformProfileManager()
{
  gProfileManager = this;
}

ZUPlatformProfileManager::~ZUPlatformProfileManager()
{
  delete mSettingsManager;
  mSettingsManager = nullptr;
  // If another manager has taken over the global, it stays registered.
  if (gProfileManager == this)
    gProfileManager = nullptr;
}

void ZUPlatformProfileManager::WriteServerInfo(ZUStream& ioStream)
{
  ioStream.Write32Bits(0);
}

void ZUPlatformProfileManager::SetMatchOptions(int32 inA, int32 inB, int32 inC)
{
  (void)inC;
  // The uint32 casts stop a negative inA from sign-extending over inB's half: (-1, 2) gives
  // 0x00000002FFFFFFFF.
  mMatchOptions =
      static_cast<uint64>(static_cast<uint32>(inA)) | (static_cast<uint64>(static_cast<uint32>(inB)) << 32);
}

void ZUPlatformProfileManager::UnlockAchievement(int32 inController, int32 inAchievement)
{
  ZFPrintf(gTextWriter, u"On a console, player %i would have unlocked achievement %i", inController,
           inAchievement);
}

ZUPlatformProfileSettingsManager* ZUPlatformProfileManager::GetSettingsManager()
{
  ZFAssert(mSettingsManager);
  return mSettingsManager;
}

// The loaded flag belongs to the whole manager, not to one controller.
int32 ZUPlatformProfileManager::EnsureSettingsLoaded(int32 inController)
{
  if (mSettingsLoaded)
    return 1;
  ZUPlatformProfileSettingsManager* manager = GetSettingsManager();
  int32 result = manager->LoadSettings(inController) ? 1 : 0;
  // No settings yet: create them by saving the defaults.
  if (result == 0)
    result = manager->SaveSettings(inController, 1);
  mSettingsLoaded = 1;
  return result;
}

void ZFDeleteProfileManager()
{
  delete gProfileManager;
}
