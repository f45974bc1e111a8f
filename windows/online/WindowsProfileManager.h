// The offline profile: used when the online platform does not start. The player is always
// signed in locally; the name and the profile settings live in the configuration file "Profile";
// six leaderboards and the friends list are text files under the configuration folder.
#pragma once

#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"

class ZUWindowsLeaderboard;

// The settings of every controller as keys of "Profile" / "Settings" (all controllers share them).
class ZUWindowsProfileSettingsManager : public ZUPlatformProfileSettingsManager
{
public:
  // Reads every registered setting, its current value the default. Always true.
  bool LoadSettings(int32 inController) override;
  // Shows the save indicator for 1.5 s, writes every saved setting and the changed
  // configuration files; the answer is whether they were written.
  int32 SaveSettings(int32 inController, int32 inFlag) override;
};

class ZUWindowsProfileManager : public ZUPlatformProfileManager
{
public:
  // At most this many friends are read.
  static constexpr int32 kMaxFriends = 10000;

  // Outside the editor: the six leaderboards (each loads its file) and the friends list.
  ZUWindowsProfileManager();
  // Destroys the leaderboards without saving them.
  ~ZUWindowsProfileManager() override;

  bool IsAllowedOnline(int32 inController) override
  {
    (void)inController;
    return true;
  }
  void Update() override;
  void PostLeaderboardScore(ZOAvatar* inAvatar, int32 inLeaderboardID, int32 inColumn, int64 inScore) override;
  void SaveLeaderboards() override;
  void CreateVoiceConnectionForAvatar(ZOAvatar* inAvatar) override;
  void OnGameEnded() override { SaveLeaderboards(); }
  uint64 GetOnlineID(int32 inController) override
  {
    (void)inController;
    return 0;
  }
  void GetPlayerName(ZUString& outName, int32 inController) override;
  void SetPlayerName(int32 inController, const ZChar* inName) override;
  void FindMatches(int32 inJoinImmediately, int32 inQueryIndex) override
  {
    (void)inJoinImmediately;
    (void)inQueryIndex;
  }
  void ReservedHook7(int32 inValue) override { (void)inValue; }
  void ReservedHook8(int32 inValue) override { (void)inValue; }
  ZUPlatformLeaderboard* GetLeaderboardByID(int32 inID) override;
  ZUPlatformLeaderboard* GetFirstLeaderboard() override;
  ZUPlatformLeaderboard* GetPreviousLeaderboard(ZUPlatformLeaderboard* inLeaderboard) override;
  ZUPlatformLeaderboard* GetNextLeaderboard(ZUPlatformLeaderboard* inLeaderboard) override;
  int32 GetLeaderboardCount() override { return mLeaderboards.GetLength(); }

  const ZUArray<ZUString>& GetFriends() const { return mFriends; }
  ZUWindowsLeaderboard* GetLeaderboard(int32 inIndex) { return mLeaderboards[inIndex]; }

private:
  int32 IndexOf(ZUPlatformLeaderboard* inLeaderboard) const;

  ZUArray<ZUString> mFriends;
  ZUArray<ZUWindowsLeaderboard*> mLeaderboards;
};
