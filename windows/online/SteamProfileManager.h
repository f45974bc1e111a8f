// The online profile manager over the local online service (compat/CompatOnline.h): sign-in
// and identity, the per-frame pump, lobbies, the lobby search and invitations. It exists when
// the service client starts (ZARNITH_ONLINE); otherwise the offline manager runs.
#pragma once

#include "compat/CompatOnline.h"
#include "engine/platform/PlatformProfileManager.h"
#include "foundation/core/ZUString.h"
#include "windows/online/SteamLeaderboard.h"
#include "windows/online/SteamStats.h"

class ZUSteamProfileManager : public ZUPlatformProfileManager, public COOnlineEvents
{
public:
  // inClient: the signed-in service client; the manager does not own it.
  explicit ZUSteamProfileManager(COOnlineClient* inClient);
  ~ZUSteamProfileManager() override;

  void Update() override;
  int32 GetSignInState(int32 inController) override;
  uint64 GetOnlineID(int32 inController) override;
  void GetPlayerName(ZUString& outName, int32 inController) override;
  void SetPlayerName(int32 inController, const ZChar* inName) override;
  bool IsAllowedOnline(int32 inController) override;
  void LeaveOnlineSession() override;
  void EndOnlineSession() override { LeaveOnlineSession(); }
  // The connection voice travels on: the host's for its own avatar, else by the avatar's
  // address (a local-network game) or its online id, made (with a voice hello) when missing.
  void CreateVoiceConnectionForAvatar(ZOAvatar* inAvatar) override;
  void OnAvatarOnlineIDChanged(ZOAvatar* inAvatar) override { (void)inAvatar; }

  // Lobbies and matchmaking.
  void FindMatches(int32 inJoinImmediately, int32 inQueryIndex) override;
  void StopSearchingForMatches() override { mIsSearchingForMatches = 0; }
  bool IsSearchingForMatches() override { return mIsSearchingForMatches != 0; }
  bool HasJoinedFoundMatch() override { return mHasJoinedFoundMatch != 0; }
  void HandleGameLogicCreated(ZOGameLogic* inGameLogic) override;
  void OnGameEnded() override;
  bool JoinInvitedLobby(const ZUString& inLobbyID) override;
  void SetInvitedLobbyID(uint64 inLobby);
  void AcceptInvite(uint64 inLobby);
  void UpdateLobbyData();

  // The service's events (inside the pump only).
  void OnLobbyCreated(bool inOk, uint64_t inLobby) override;
  void OnLobbyEnter(uint64_t inLobby, uint8_t inResponse) override;
  void OnLobbyChatUpdate(uint64_t inLobby, uint64_t inChanged, uint64_t inMaker, uint8_t inBits) override;
  void OnLobbyMatchList(uint32_t inCount) override;
  void OnPersonaChange(uint64_t inUser, uint8_t inBits) override;
  void OnServerCreated(uint64_t inServer) override { mGameServerID = inServer; }
  void OnTicket(uint64_t inServer, const uint8_t* inTicket16) override;
  void OnTicketResult(uint64_t inServer, uint64_t inUser, bool inApproved) override;

  // Leaderboards (SteamLeaderboard.cpp holds the boards themselves).
  void PostLeaderboardScore(ZOAvatar* inAvatar, int32 inLeaderboardID, int32 inColumn, int64 inScore) override;
  ZUPlatformLeaderboard* GetLeaderboardByID(int32 inID) override;
  ZUPlatformLeaderboard* GetFirstLeaderboard() override;
  ZUPlatformLeaderboard* GetPreviousLeaderboard(ZUPlatformLeaderboard* inLeaderboard) override;
  ZUPlatformLeaderboard* GetNextLeaderboard(ZUPlatformLeaderboard* inLeaderboard) override;
  int32 GetLeaderboardCount() override { return mLeaderboards.GetLength(); }
  void OnLeaderboardFound(uint32_t inCall, uint64_t inBoard, bool inFound) override;
  void OnScoresDownloaded(uint32_t inCall, uint64_t inBoard, uint32_t inCount) override;
  void CreateLeaderboards();

  // Statistics and achievements (SteamStats.cpp).
  static constexpr int32 kAchievementCount = 15;
  void UnlockAchievement(int32 inController, int32 inAchievement) override;
  bool IsAchievementUnlocked(int32 inController, int32 inAchievement) override;
  void OnUserStatsReceived(uint64_t inGame, int inResult) override;
  void OnUserStatsStored(uint64_t inGame, int inResult) override;
  void OnAchievementStored(uint64_t inGame, const char* inName, uint32_t inProgress, uint32_t inMaxProgress) override;
  ZUSteamProfileSettingsManager* GetSteamSettings() const;
  void InitAchievements();

  // Game server and player authentication.
  void WriteServerInfo(ZUStream& ioStream) override;
  void ReadServerInfo(ZUStream& ioStream) override;
  void HandleAuthRequestPacket(ZUBasePacketInputStream& ioStream) override;
  void HandleAuthResultPacket(ZUBasePacketInputStream& ioStream) override;
  void CompleteClientAuth(uint64 inUser, int32 inApproved);

  // Platform text: the low byte of each unit out (cut to 255 bytes), byte by byte back in.
  struct NarrowText
  {
    char mText[256];
  };
  static NarrowText Narrow(const ZChar* inText);
  static ZUString Widen(const char* inText);

  COOnlineClient* mClient;
  float mLobbyOwnerTimer = 0.0f;
  uint64 mLobbyOwnerID = 0;
  int32 mIsSearchingForMatches = 0;
  int32 mHasJoinedFoundMatch = 0;
  int32 mClientAuthState = 0;
  uint64 mGameServerSteamID = 0;  // the host's game server this client plays on
  uint64 mLobbyID = 0;
  uint64 mInvitedLobbyID = 0;
  uint64 mGameServerID = 0;  // this machine's own game server
  bool mGameServerRequested = false;
  int32 mServerIsSecure = 0;
  uint64 mGameID = 0;
  int32 mHighestAchievementID = 0;
  ZUArray<ZCSteamAchievement> mAchievements;
  ZUArray<ZUSteamLeaderboard*> mLeaderboards;

private:
  void StartGameServer();
};
