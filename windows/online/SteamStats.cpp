// The achievements and the statistics-backed settings of the online profile. Values go to the
// service client's copy of the user's statistics at once; they reach the service only through
// StoreStats, which waits until the statistics have arrived so that an early store cannot
// overwrite what the user stored in an earlier run.
#include "windows/online/SteamStats.h"

#include "engine/core/Zarnith.h"
#include "foundation/core/Clock.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "windows/online/SteamProfileManager.h"

// Keeps the user's settings as named statistics in the service client and tracks the achievements
// next to them. LoadSettings pumps the client until OnUserStatsReceived sets mStatsReceived, then
// copies the statistics into the settings map; SaveSettings walks the same map the other way. That
// flag is shared by both classes: it ends the wait in LoadSettings and lets SaveSettings and
// UnlockAchievement call StoreStats. InitAchievements has to run before achievements are unlocked
// or refreshed, because an empty list makes those steps do nothing.
ZUSteamProfileSettingsManager::ZFStatsClock ZUSteamProfileSettingsManager::sClock = &ZFGetTimeFloat;
// Clock and wait are replaceable pointers used by the same loop, so replace them as a pair: if the
// clock stands still, only arriving statistics can end the loop.
ZUSteamProfileSettingsManager::ZFStatsWait ZUSteamProfileSettingsManager::sWait = &ZFSleep;

// ---------------------------------------------------------------------------------------------
// Settings kept as statistics

bool ZUSteamProfileSettingsManager::LoadSettings(int32 inController)
{
  const float deadline = sClock() + 2.0f;
  while (!mStatsReceived && sClock() < deadline)
  {
    // The service's events are delivered inside the pump, so without this call the flag could not
    // change while the loop runs.
    if (mClient)
      mClient->Pump();
    sWait(100);
  }
  // Tests the flag, not the deadline, so statistics that arrive in the last pump still count.
  if (mStatsReceived)
  {
    ReadSettingsFromStats(inController);
    return true;
  }
  // The text is the localisation's: it is shown, never used as a format.
  const ZUString text = gIniCache.GetLocalizedString(u"ProblemGettingSteamStats");
  ZFShowMessage(u"%ls", text.GetCString());
  return false;
}

void ZUSteamProfileSettingsManager::ReadSettingsFromStats(int32 inController)
{
  // Has to come before the walk, since only settings already in the map are read.
  RegisterSettingsFromKeySources();
  ZUSettingMap& map = GetMap(inController);
  for (const ZUSettingMap::Entry& entry : map.GetSettings())
  {
    const int32 key = entry.mID;
    ZFAssert(key != ZUSettingMap::sInvalidSettingKey);
    // The name is cut to 255 bytes, so two settings whose names differ only after that would share
    // one statistic. The local copy keeps the buffer alive for the calls below.
    const ZUSteamProfileManager::NarrowText name = ZUSteamProfileManager::Narrow(entry.mName.GetCString());
    if (entry.mType == EST_Int)
    {
      int32_t value = 0;
      // When the client has no such statistic, the map keeps the value it had.
      if (mClient && mClient->GetStat(name.mText, &value))
        map.SetInt(key, value);
    }
    else if (entry.mType == EST_Float)
    {
      float value = 0.0f;
      if (mClient && mClient->GetStat(name.mText, &value))
        map.SetFloat(key, value);
    }
    else
    {
      ZFAssertFailed("0", __FILE__, __LINE__);
    }
  }
}

int32 ZUSteamProfileSettingsManager::SaveSettings(int32 inController, int32 inFlag)
{
  (void)inFlag;
  // Set before any work is done, so it applies whether or not the save succeeds: at a gTotalTime
  // of 10.0 it runs until 11.5.
  if (gZarnith)
    gZarnith->mTimeToDisplaySaveUntil = gTotalTime + 1.5f;
  RegisterSettingsFromKeySources();
  const ZUSettingMap& map = GetMap(inController);
  for (const ZUSettingMap::Entry& entry : map.GetSettings())
  {
    const int32 key = entry.mID;
    ZFAssert(key != ZUSettingMap::sInvalidSettingKey);
    const ZUSteamProfileManager::NarrowText name = ZUSteamProfileManager::Narrow(entry.mName.GetCString());
    bool stored = false;
    if (entry.mType == EST_Int)
    {
      int32 value = 0;
      map.GetInt(key, value);
      stored = mClient && mClient->SetStat(name.mText, int32_t(value));
    }
    else if (entry.mType == EST_Float)
    {
      float value = 0.0f;
      map.GetFloat(key, value);
      stored = mClient && mClient->SetStat(name.mText, value);
    }
    else
    {
      ZFAssertFailed("0", __FILE__, __LINE__);
      // Skips the failure message below, which is meant for values the client refused.
      continue;
    }
    if (!stored)
      ZFPrintf(gTextWriter, u"Failure  storing stat?");
  }
  // Reported as success: the values are already in the client's copy, and a later store can send
  // them.
  if (!mStatsReceived)
    return 1;
  // The cast gives null when another kind of manager is running; the application id then stands in
  // for the game id.
  ZUSteamProfileManager* manager = dynamic_cast<ZUSteamProfileManager*>(gProfileManager);
  const uint64 game = manager ? manager->mGameID : uint64(COOnlineClient::kAppID);
  return mClient && mClient->StoreStats(game) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Achievements and the statistics callbacks

void ZUSteamProfileManager::InitAchievements()
{
  // The highest id is inclusive: 15 achievements give 14, and the loop makes records 0 to 14. Each
  // record's index equals its id, which the lookups by achievement number rely on.
  mHighestAchievementID = kAchievementCount - 1;
  mAchievements.Clear();
  for (int32 id = 0; id <= mHighestAchievementID; ++id)
  {
    ZCSteamAchievement record;
    record.mID = id;
    // The service is asked by the id in decimal text, so record 7 is "7".
    record.mPlatformName = ZUString::Format(u"%i", id);
    mAchievements.Append(record);
  }
}

ZUSteamProfileSettingsManager* ZUSteamProfileManager::GetSteamSettings() const
{
  // Unchecked cast: mSettingsManager must be a ZUSteamProfileSettingsManager, and callers use the
  // result without a null test.
  return static_cast<ZUSteamProfileSettingsManager*>(mSettingsManager);
}

void ZUSteamProfileManager::UnlockAchievement(int32 inController, int32 inAchievement)
{
  (void)inController;
  if (inAchievement < 0 || inAchievement >= mAchievements.GetLength())
    return;
  ZCSteamAchievement& record = mAchievements[inAchievement];
  // Marked locally at once, so IsAchievementUnlocked answers true before the service has confirmed
  // anything.
  record.mUnlocked = 1;
  mClient->SetAchievement(Narrow(record.mPlatformName.GetCString()).mText);
  if (GetSteamSettings()->mStatsReceived)
    mClient->StoreStats(mGameID);
}

bool ZUSteamProfileManager::IsAchievementUnlocked(int32 inController, int32 inAchievement)
{
  (void)inController;
  if (inAchievement < 0 || inAchievement >= mAchievements.GetLength())
    return false;
  return mAchievements[inAchievement].mUnlocked != 0;
}

void ZUSteamProfileManager::OnUserStatsReceived(uint64_t inGame, int inResult)
{
  ZFPrintf(gTextWriter, u"OnUserStatsReceived callback!!!\n");
  ZFAssert(mClient);
  if (inGame != mGameID)
    return;
  if (inResult == 1)
  {
    ZFPrintf(gTextWriter, u"Received stats and achievements from Steam\n");
    // From here on, saves and unlocks reach the service.
    GetSteamSettings()->mStatsReceived = 1;
    // Record 0 is never refreshed.
    for (int32 i = 1; i < mAchievements.GetLength(); ++i)
    {
      ZCSteamAchievement& record = mAchievements[i];
      const NarrowText name = Narrow(record.mPlatformName.GetCString());
      // Starts as false, so a failed query leaves the record locked.
      bool achieved = false;
      mClient->GetAchievement(name.mText, &achieved);
      record.mUnlocked = achieved ? 1 : 0;
      record.mDisplayName = Widen(mClient->GetAchievementDisplayAttribute(name.mText, "name"));
      record.mDescription = Widen(mClient->GetAchievementDisplayAttribute(name.mText, "desc"));
      ZFPrintf(gTextWriter, u"Achievement: %ls.  Do you have it: %ls ",
               record.mDisplayName.GetCString() ? record.mDisplayName.GetCString() : u"",
               record.mUnlocked ? u"TRUE" : u"FALSE");
    }
    GetSteamSettings()->ReadSettingsFromStats(0);
  }
  else if (inResult == 2)
  {
    ZFPrintf(gTextWriter, u"Received info from steam that you have no stats, FOO!\n");
    // No statistics exist to be overwritten, so storing may begin and LoadSettings stops waiting.
    // Records and settings stay as they are.
    GetSteamSettings()->mStatsReceived = 1;
  }
  else
  {
    // The flag is left alone, so a waiting LoadSettings goes on until its deadline.
    ZFPrintf(gTextWriter, u"RequestStats - failed unknown, %d\n", inResult);
  }
}

void ZUSteamProfileManager::OnUserStatsStored(uint64_t inGame, int inResult)
{
  if (inGame != mGameID)
    return;
  if (inResult == 1)
  {
    ZFPrintf(gTextWriter, u"StoreStats - success\n");
  }
  else if (inResult == 8)
  {
    ZFPrintf(gTextWriter, u"StoreStats - some failed to validate\n");
    // Handled like a fresh arrival, so records and settings are read again from the client's copy
    // and do not keep values it no longer holds.
    OnUserStatsReceived(mGameID, 1);
  }
  else
  {
    ZFPrintf(gTextWriter, u"StoreStats - failed, %d\n", inResult);
  }
}

void ZUSteamProfileManager::OnAchievementStored(uint64_t inGame, const char* inName, uint32_t inProgress,
                                                uint32_t inMaxProgress)
{
  if (inGame != mGameID)
    return;
  const ZUString name = Widen(inName);
  // A maximum of zero means a plain unlock; 3 of 10 prints (3,10). Only the log is written here,
  // and mUnlocked does not change.
  if (inMaxProgress != 0)
    ZFPrintf(gTextWriter, u"Achievement '%ls' progress callback, (%d,%d)\n", name.GetCString() ? name.GetCString() : u"", int(inProgress),
             int(inMaxProgress));
  else
    ZFPrintf(gTextWriter, u"Achievement '%ls' unlocked!", name.GetCString() ? name.GetCString() : u"");
}
