// The engine's door to the player's platform account. This base carries the default bodies of
// the operations; the offline and online profiles derive from it and override what their
// platform offers. The defaults are safe answers (0, null, empty text, signed in locally).
//
// The base is abstract: an implementation answers IsAllowedOnline, CreateVoiceConnectionForAvatar
// and GetOnlineID, and creates mSettingsManager in its constructor.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

class ZOAvatar;
class ZOGameLogic;
class ZOObject;
class ZUBasePacketInputStream;
class ZUNetConnection;
class ZUPlatformLeaderboard;
class ZUPlatformProfileSettingsManager;
class ZUStream;

class ZUPlatformProfileManager
{
public:
  // Becomes gProfileManager.
  ZUPlatformProfileManager();
  // Deletes mSettingsManager.
  virtual ~ZUPlatformProfileManager();

  // The operations in the order of their table; what a platform does not offer keeps these
  // defaults.
  virtual void ReservedHook1(int32 inValue) { (void)inValue; }
  // 0 no voice (a bot, or no headset), 1 silent, 2 talking. Defined with the world
  // (engine/world/ProfileManagerWorld.cpp): it reads the avatar and its brain.
  virtual int32 GetVoiceChatState(ZOAvatar* inAvatar);
  // Once, after the start-up screen shaders and before the first start-up screen.
  virtual void LateInit() {}
  virtual bool IsAllowedOnline(int32 inController) = 0;
  // The voice hello (kind 7): the channel of each local player's avatar, sent reliably.
  // Defined with the world (engine/world/ProfileManagerWorld.cpp).
  virtual void SendVoipHello(ZUNetConnection* inConnection);
  // The game-server block of the host's LOAD_SECTOR: u32 present, 0 without a game server.
  virtual void WriteServerInfo(ZUStream& ioStream);
  // The rest of that block on the client, once its present flag read 1; nothing to read here.
  virtual void ReadServerInfo(ZUStream& ioStream) { (void)ioStream; }
  // True exactly outside a networked game (engine/world/ProfileManagerWorld.cpp).
  virtual bool CanInvite(int32 inController);
  virtual bool IsInParty(int32 inController)
  {
    (void)inController;
    return false;
  }
  virtual void ShowPartySessions(int32 inController) { (void)inController; }
  // This machine became the host (hosting or host migration).
  virtual void OnBecameHost() {}
  // The platform session data a migrate-session packet (kind 12) carried; nothing here uses it.
  virtual void HandleMigrateSession(const ZUArray<uint8>& inData) { (void)inData; }
  // The online platform's session ends with the network session.
  virtual void EndOnlineSession() {}
  virtual void OpenAvatarProfile(int32 inController, ZOAvatar* inAvatar, int32 inPage)
  {
    (void)inController;
    (void)inAvatar;
    (void)inPage;
  }
  virtual void OpenPlayerProfileByID(int32 inController, uint64 inOnlineID, int32 inPage)
  {
    (void)inController;
    (void)inOnlineID;
    (void)inPage;
  }
  // The local brain, when its avatar has spawned.
  virtual void OnLocalPlayerSpawned() {}
  // Every frame, in the main loop's network and platform step.
  virtual void Update() {}
  virtual int32 ReservedQuery1() { return 0; }
  virtual int32 ReservedQuery2() { return ReservedQuery1(); }
  virtual void ReservedHook2(int32 inValue) { (void)inValue; }
  // An avatar whose mOnlineID was just set or arrived by replication.
  virtual void OnAvatarOnlineIDChanged(ZOAvatar* inAvatar) { (void)inAvatar; }
  // The reset between games has unloaded every sector.
  virtual void OnAllSectorsUnloaded() {}
  // A human player leaving the game.
  virtual void RemovePlayerFromServer(ZOAvatar* inAvatar) { (void)inAvatar; }
  virtual void ReservedHook3(int32 inValue) { (void)inValue; }
  // A peer connection without an avatar leaves the online session.
  virtual void RemoveConnectionFromSession(ZUNetConnection* inConnection) { (void)inConnection; }
  virtual bool IsSearchingForMatches() { return false; }
  virtual bool HasJoinedFoundMatch() { return false; }
  virtual void ReservedHook4(int32 inA, int32 inB)
  {
    (void)inA;
    (void)inB;
  }
  virtual void StartOnlineMatch() {}
  // One score column of a local avatar at game end.
  virtual void PostLeaderboardScore(ZOAvatar* inAvatar, int32 inLeaderboardID, int32 inColumn, int64 inScore)
  {
    (void)inAvatar;
    (void)inLeaderboardID;
    (void)inColumn;
    (void)inScore;
  }
  virtual void ReservedHook5() {}
  virtual void SaveLeaderboards() {}
  virtual void LeaveOnlineSession() {}
  virtual void ReservedHook6() {}
  virtual void StopSearchingForMatches() {}
  // inA in the low word of mMatchOptions, inB in the high word; inC is not kept.
  virtual void SetMatchOptions(int32 inA, int32 inB, int32 inC);
  virtual int32 ReservedQuery3() { return 0; }
  // Once the avatar's online identity and listen port are known.
  virtual void CreateVoiceConnectionForAvatar(ZOAvatar* inAvatar) = 0;
  // A join by the online key data of a found game; true when the platform takes the join over.
  // None here.
  virtual bool JoinSessionByKey(const ZUArray<uint8>& inKeyData, const ZUString& inAddress,
                                int32 inIsSystemLink)
  {
    (void)inKeyData;
    (void)inAddress;
    (void)inIsSystemLink;
    return false;
  }
  // The platform's key data of an advertised game; none here (emptied).
  virtual void FillKeyData(ZUArray<uint8>& outKeyData) { outKeyData.Clear(); }
  // The game logic after the sector is loaded on the authority or its first replication.
  virtual void HandleGameLogicCreated(ZOGameLogic* inGameLogic) { (void)inGameLogic; }
  virtual void OnGameStarted() {}
  virtual void OnGameEnded() {}
  // A session packet of the platform's own (kind 26), the stream after the kind byte. No
  // platform here sends one, so nothing is read.
  virtual void HandlePlatformPacket(ZUBasePacketInputStream& inStream) { (void)inStream; }
  // The platform's authentication: a client's ticket (kind 19) on the host, from a user-id
  // connection; the host's verdict (kind 20) on a client, from its host. Default: ignored.
  virtual void HandleAuthRequestPacket(ZUBasePacketInputStream& ioStream) { (void)ioStream; }
  virtual void HandleAuthResultPacket(ZUBasePacketInputStream& ioStream) { (void)ioStream; }
  // The online identity of the controller's player.
  virtual uint64 GetOnlineID(int32 inController) = 0;
  virtual ZUString ReservedTextQuery(const ZUString& inText)
  {
    (void)inText;
    return ZUString();
  }
  virtual bool JoinInvitedLobby(const ZUString& inLobbyID)
  {
    (void)inLobbyID;
    return false;
  }
  virtual bool IsVoiceChatAllowed(int32 inController)
  {
    (void)inController;
    return true;
  }
  virtual int32 GetActiveController() { return mActiveController; }
  // Empty without an account.
  virtual void GetPlayerName(ZUString& outName, int32 inController)
  {
    (void)inController;
    outName = ZUString();
  }
  virtual void SetPlayerName(int32 inController, const ZChar* inName)
  {
    (void)inController;
    (void)inName;
  }
  // Looks for games to join; the command-line word "xbljoin" asks with (1, 0).
  virtual void FindMatches(int32 inJoinImmediately, int32 inQueryIndex)
  {
    (void)inJoinImmediately;
    (void)inQueryIndex;
  }
  virtual void ReservedHook7(int32 inValue) { (void)inValue; }
  virtual void ReservedHook8(int32 inValue) { (void)inValue; }
  virtual int32 ReservedQuery4() { return 0; }
  virtual void ShowInvitesUI(int32 inController) { (void)inController; }
  virtual void InviteParty(int32 inController) { (void)inController; }
  // Signed in locally.
  virtual int32 GetSignInState(int32 inController)
  {
    (void)inController;
    return 1;
  }
  // 0, the out value untouched.
  virtual int32 CheckSignedIn(int32 inController, int32& outIsSignedIn)
  {
    (void)inController;
    (void)outIsSignedIn;
    return 0;
  }
  virtual void ShowSignInUI(int32 inPlayerCount, int32 inOnlineOnly)
  {
    (void)inPlayerCount;
    (void)inOnlineOnly;
  }
  // Whether the controller's user is signed in: CheckSignedIn (0 and the flag untouched here).
  int32 IsSignedIn(int32 inController, int32& outIsSignedIn) { return CheckSignedIn(inController, outIsSignedIn); }
  // The sign-in prompt for one player, any account.
  void ShowSignInPrompt() { ShowSignInUI(1, 0); }
  virtual void ReservedHook9() {}
  virtual void ReservedHook10(int32 inA, int32 inB, int32 inC)
  {
    (void)inA;
    (void)inB;
    (void)inC;
  }
  virtual bool IsSystemUIOpen() { return false; }
  virtual ZUPlatformLeaderboard* GetLeaderboardByID(int32 inID)
  {
    (void)inID;
    return nullptr;
  }
  virtual ZUPlatformLeaderboard* GetFirstLeaderboard() { return nullptr; }
  virtual ZUPlatformLeaderboard* GetPreviousLeaderboard(ZUPlatformLeaderboard* inLeaderboard)
  {
    (void)inLeaderboard;
    return nullptr;
  }
  virtual ZUPlatformLeaderboard* GetNextLeaderboard(ZUPlatformLeaderboard* inLeaderboard)
  {
    (void)inLeaderboard;
    return nullptr;
  }
  virtual int32 GetLeaderboardCount() { return 0; }
  virtual void SendUserToAchievements(int32 inController) { (void)inController; }
  virtual void SetPresence(int32 inController, int32 inPresenceMode, int32 inValue1, int32 inValue2)
  {
    (void)inController;
    (void)inPresenceMode;
    (void)inValue1;
    (void)inValue2;
  }
  // Logs "On a console, player %i would have unlocked achievement %i".
  virtual void UnlockAchievement(int32 inController, int32 inAchievement);
  virtual bool IsAchievementUnlocked(int32 inController, int32 inAchievement)
  {
    (void)inController;
    (void)inAchievement;
    return false;
  }
  // A sector load begins and ends (either thread).
  virtual void OnLoadBegin() {}
  virtual void OnLoadEnd() {}
  // Pops the main window's top screen when a not-online menu handler whose dismissed flag is
  // clear runs it. Defined with that handler (engine/ui/NotOnlineMenuHandler.cpp).
  virtual void DismissNotOnlineScreen();
  virtual void OnPlayersSignedIn() {}
  virtual int32 ReservedQuery5(int32 inA, int32 inB)
  {
    (void)inA;
    (void)inB;
    return 0;
  }
  virtual int32 ReservedQuery6(int32 inValue)
  {
    (void)inValue;
    return 1;
  }

  // mIsJoiningFromInvite.
  int32 GetIsProcessingInvite() const { return mIsJoiningFromInvite; }
  // Loads the controller's settings once (creating them by a save when there are none);
  // nothing while mSettingsLoaded is set. Answers the result of the last call.
  int32 EnsureSettingsLoaded(int32 inController);

  // mSettingsManager; stops the program with "mSettingsManager" while there is none.
  ZUPlatformProfileSettingsManager* GetSettingsManager();

  ZOObject* mLeaderboardMenuHandler = nullptr;
  int32 mSettingsLoaded = 0;
  ZUPlatformProfileSettingsManager* mSettingsManager = nullptr;
  int32 mActiveController = 0;
  uint64 mMatchOptions = 0;
  int32 mHasPendingInvite = 0;
  int32 mHasJoinedLobby = 0;
  int32 mIsJoiningFromInvite = 0;
  int32 mIsAcceptingInvite = 0;
  int32 mInviteGate = 0;
};

extern ZUPlatformProfileManager* gProfileManager;

// Creates the profile manager of this platform (start-up); defined by the platform layer
// (windows/online), which builds the offline profile when the online platform does not start.
void ZFCreateProfileManager();
// Deletes gProfileManager (the manager clears the global); nothing when there is none.
void ZFDeleteProfileManager();
