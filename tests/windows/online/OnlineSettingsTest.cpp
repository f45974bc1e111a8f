// The settings kept as statistics: a load that pumps the service every 100 ms for at most 2 s
// and tells the player when nothing came, a load that takes what arrives meanwhile, saves that
// reach the service only once the statistics arrived, refused statistics logged, and a setting
// of another type stopping at its assertion.
#include "tests/windows/online/OnlineStatsFixture.h"

#include <algorithm>
#include <vector>

#include <cstring>

#include "foundation/core/Clock.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"

namespace
{
// A clock that moves only when LoadSettings waits.
int32 sSettingsNowMs = 0;
int32 sSettingsWaits = 0;
float SettingsClock()
{
  return float(sSettingsNowMs) / 1000.0f;
}
void SettingsWait(int32 inMilliseconds)
{
  ++sSettingsWaits;
  sSettingsNowMs += inMilliseconds;
}

std::vector<std::u16string> sSettingsBoxes;
int RecordSettingsBox(const ZChar* inText, const ZChar*, uint32)
{
  sSettingsBoxes.push_back(inText);
  return 0;
}

std::vector<std::u16string> sSettingsFatal;
void RecordSettingsFatal(const ZChar* inText)
{
  sSettingsFatal.push_back(inText);
}

class OnlineSettingsTest : public ZTOnlineStatsTest
{
protected:
  void SetUp() override
  {
    ZTOnlineStatsTest::SetUp();
    sSettingsNowMs = 5000;
    sSettingsWaits = 0;
    sSettingsBoxes.clear();
    sSettingsFatal.clear();
    ZUSteamProfileSettingsManager::sClock = SettingsClock;
    ZUSteamProfileSettingsManager::sWait = SettingsWait;
    ZFSetMessageBoxResponder(RecordSettingsBox);
    // Registered here, the key sources of the engine data are not added.
    mSettings->RegisterInt(1, u"KeyUp", 3, 0);
    mSettings->RegisterFloat(2, u"SFXVolume", 0.5f, 0);
    mSettings->RegisterInt(3, u"NotAStatistic", 4, 0);
  }
  void TearDown() override
  {
    ZUSteamProfileSettingsManager::sClock = &ZFGetTimeFloat;
    ZUSteamProfileSettingsManager::sWait = &ZFSleep;
    ZFSetMessageBoxResponder(nullptr);
    ZFSetFatalErrorHook(nullptr);
    ZTOnlineStatsTest::TearDown();
  }
};

TEST_F(OnlineSettingsTest, ALoadWithoutStatisticsWaitsTwoSecondsThenTellsThePlayer)
{
  EXPECT_FALSE(mSettings->LoadSettings(0));
  EXPECT_EQ(sSettingsWaits, 20) << "every 100 ms for 2.0 s";
  ASSERT_EQ(sSettingsBoxes.size(), 1u);
  EXPECT_NE(sSettingsBoxes[0].find(u"ProblemGettingSteamStats"), std::u16string::npos)
      << "the localised text (its key while no language file is loaded)";
  int32 key = 0;
  EXPECT_TRUE(mSettings->GetMap(0).GetInt(1, key));
  EXPECT_EQ(key, 3) << "the default stays";
}

TEST_F(OnlineSettingsTest, ALoadTakesTheStatisticsThatArriveWhileItWaits)
{
  StoreEarlier(nullptr, "KeyUp", 41);
  // Asked for, not yet pumped: the load's first pump brings them.
  mClient.RequestStats(mManager->mGameID);
  EXPECT_TRUE(mSettings->LoadSettings(2));
  EXPECT_EQ(sSettingsWaits, 1);
  EXPECT_TRUE(sSettingsBoxes.empty());
  int32 key = 0;
  float volume = 1.0f;
  EXPECT_TRUE(mSettings->GetMap(2).GetInt(1, key));
  EXPECT_TRUE(mSettings->GetMap(2).GetFloat(2, volume));
  EXPECT_EQ(key, 41);
  EXPECT_EQ(volume, 0.0f) << "a statistic never stored is the service's zero";
  // Once received, a load waits no more.
  sSettingsWaits = 0;
  EXPECT_TRUE(mSettings->LoadSettings(1));
  EXPECT_EQ(sSettingsWaits, 0);
}

TEST_F(OnlineSettingsTest, SavesReachTheServiceOnlyOnceTheStatisticsArrived)
{
  StartEngineObject();
  struct Case
  {
    bool mReceived;
    uint32_t mStores;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 1}})
  {
    if (c.mReceived)
      ReceiveStats();
    mSettings->GetMap(0).SetInt(1, 77);
    mSettings->GetMap(0).SetFloat(2, 0.75f);
    gTotalTime = 10.0f;
    ZTestLogCapture log;
    EXPECT_NE(mSettings->SaveSettings(0, 0), 0);
    EXPECT_FLOAT_EQ(gZarnith->mTimeToDisplaySaveUntil, 11.5f);
    EXPECT_EQ(mClient.GetStoreRequests(), c.mStores);
    // Before the statistics every setting is refused; after, only the one the service lacks.
    const long failures = std::count(log.Lines().begin(), log.Lines().end(), u"Failure  storing stat?");
    EXPECT_EQ(failures, c.mReceived ? 1 : 3);
  }
  mClient.Pump();
  const COSUserStats* stored = mService.FindUserStats(mClient.GetUserID());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(int32_t(stored->mStats.at("KeyUp").second), 77);
  float volume = 0.0f;
  const uint32_t bits = stored->mStats.at("SFXVolume").second;
  std::memcpy(&volume, &bits, sizeof(volume));
  EXPECT_EQ(volume, 0.75f);
  gZarnith->SetIsRoot(false);
  gZarnith = nullptr;
}

TEST_F(OnlineSettingsTest, ASettingOfAnotherTypeStopsAtItsAssertion)
{
  ZFSetFatalErrorHook(RecordSettingsFatal);
  mSettings->RegisterBool(4, u"Inverted", 0, 0);
  ReceiveStats();
  mSettings->SaveSettings(0, 0);
  mSettings->ReadSettingsFromStats(0);
  ASSERT_EQ(sSettingsFatal.size(), 2u);
  for (const std::u16string& text : sSettingsFatal)
    EXPECT_EQ(text.rfind(u"Failure: 0 ", 0), 0u) << std::string(text.begin(), text.end());
}
}  // namespace
