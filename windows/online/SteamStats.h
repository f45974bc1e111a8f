// Statistics and achievements of the online profile: the achievement records the manager keeps,
// and the settings manager that keeps the integer and float profile settings as the user's
// statistics of the same names on the online service.
#pragma once

#include "compat/CompatOnline.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "foundation/core/ZUString.h"

// One achievement: the service knows it by its decimal id ("0" to "14").
struct ZCSteamAchievement
{
  int32 mID = 0;
  ZUString mPlatformName;
  ZUString mDisplayName;  // the service's "name", empty until the statistics arrive
  ZUString mDescription;  // its "desc", the same
  int32 mUnlocked = 0;
};

class ZUSteamProfileSettingsManager : public ZUPlatformProfileSettingsManager
{
public:
  // The service's answers come through inClient's pump; the manager does not own it.
  explicit ZUSteamProfileSettingsManager(COOnlineClient* inClient) : mClient(inClient) {}

  // Waits up to 2 s for the statistics (pumping the service every 100 ms), then reads the
  // settings from them; without them the player is told and the defaults stay.
  bool LoadSettings(int32 inController) override;
  // Hands every integer and float setting to the service; stored only once the statistics
  // arrived (until then the answer is non-zero and nothing is lost on the service's side).
  int32 SaveSettings(int32 inController, int32 inFlag) override;
  // The controller's integer and float settings from the statistics.
  void ReadSettingsFromStats(int32 inController);

  // The clock and the wait of LoadSettings; tests run them on a clock of their own.
  typedef float (*ZFStatsClock)();
  typedef void (*ZFStatsWait)(int32 inMilliseconds);
  static ZFStatsClock sClock;
  static ZFStatsWait sWait;

  COOnlineClient* mClient;
  int32 mStatsReceived = 0;
};
