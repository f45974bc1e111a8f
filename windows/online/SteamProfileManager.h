// The online profile manager over the local online service (compat/CompatOnline.h): sign-in
// and identity, the per-frame pump, lobbies, the lobby search and invitations. It exists when
// the service client starts (ZARNITH_ONLINE); otherwise the offline manager runs.
#pragma once

#include "compat/CompatOnline.h"
#include "engine/platform/PlatformProfileManager.h"
#include "foundation/core/ZUString.h"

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
  void CreateVoiceConnectionForAvatar(ZOAvatar* inAvatar) override { (void)inAvatar; }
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

private:
  void StartGameServer();
};
