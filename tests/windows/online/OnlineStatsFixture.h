// An online profile manager signed in to an in-process service that defines achievements "0" to
// "14" (named "Name<i>", described "Desc<i>") and the statistics of the settings the tests use.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "compat/CompatOnline.h"
#include "compat/CompatOnlineService.h"
#include "engine/core/Zarnith.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/online/SteamProfileManager.h"
#include "windows/online/WindowsProfileManager.h"

class ZTOnlineStatsTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    std::string definitions = "int\tKeyUp\nint\tKeyMap\nfloat\tSFXVolume\n";
    for (int i = 0; i < 15; ++i)
      definitions += "achievement\t" + std::to_string(i) + "\tName" + std::to_string(i) + "\tDesc" +
                     std::to_string(i) + "\n";
    std::string error;
    ASSERT_TRUE(mService.LoadDefinitions(definitions, error)) << error;
    ASSERT_TRUE(mClient.AttachInProcess(&mService, "Ace"));
    mManager = new ZUSteamProfileManager(&mClient);
    mSettings = mManager->GetSteamSettings();
  }

  void TearDown() override
  {
    ZFDeleteProfileManager();
    mManager = nullptr;
    mClient.Disconnect();
    ZTEngineTypesTest::TearDown();
  }

  // What another run of the same user stored before this one signed in.
  void StoreEarlier(const char* inAchievement, const char* inStat, int32_t inValue)
  {
    COOnlineClient earlier;
    mClient.Disconnect();
    ASSERT_TRUE(earlier.AttachInProcess(&mService, "Ace"));
    earlier.RequestStats(mManager->mGameID);
    earlier.Pump();
    if (inAchievement)
    {
      ASSERT_TRUE(earlier.SetAchievement(inAchievement));
    }
    if (inStat)
    {
      ASSERT_TRUE(earlier.SetStat(inStat, inValue));
    }
    ASSERT_TRUE(earlier.StoreStats(mManager->mGameID));
    earlier.Pump();
    earlier.Disconnect();
    ASSERT_TRUE(mClient.AttachInProcess(&mService, "Ace"));
  }

  // The answer to the request the manager's creation makes.
  void ReceiveStats()
  {
    mClient.RequestStats(mManager->mGameID);
    mClient.Pump();
  }

  COOnlineService mService;
  COOnlineClient mClient;
  ZUSteamProfileManager* mManager = nullptr;
  ZUSteamProfileSettingsManager* mSettings = nullptr;
};
