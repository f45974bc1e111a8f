// Profile managers for tests that need one without the offline profile's files: the abstract
// operations answered as the offline profile does, and settings kept in memory with every save
// recorded.
#pragma once

#include <vector>

#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"

// Loads nothing (there are no stored settings); a save records its controller and succeeds.
class ZTMemorySettingsManager : public ZUPlatformProfileSettingsManager
{
public:
  bool LoadSettings(int32 inController) override
  {
    RegisterSettingsFromKeySources();
    mLoads.push_back(inController);
    return mLoadResult;
  }
  int32 SaveSettings(int32 inController, int32 inFlag) override
  {
    RegisterSettingsFromKeySources();
    mSaves.push_back({inController, inFlag});
    return 1;
  }

  bool mLoadResult = false;
  std::vector<int32> mLoads;
  std::vector<std::pair<int32, int32>> mSaves;
};

class ZTBaseProfileManager : public ZUPlatformProfileManager
{
public:
  ZTBaseProfileManager() { mSettingsManager = mMemorySettings = new ZTMemorySettingsManager; }

  bool IsAllowedOnline(int32) override { return true; }
  void CreateVoiceConnectionForAvatar(ZOAvatar*) override {}
  uint64 GetOnlineID(int32) override { return 0; }

  // Owned by the base (mSettingsManager).
  ZTMemorySettingsManager* mMemorySettings = nullptr;
};
