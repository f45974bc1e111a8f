// The engine's door to the player's platform account. This base carries the default bodies of
// the operations; the offline and online profiles derive from it and override what their
// platform offers. The defaults are safe answers (0, null, empty text, signed in locally).
//
// Declared so far: the operations start-up, the main loop and shutdown call, and those the
// game logic, the avatars and the local brain call. mSettingsManager is created by an
// implementation (none does yet), so GetSettingsManager stops the program while it is null.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

class ZOAvatar;
class ZOGameLogic;
class ZOObject;
class ZUBasePacketInputStream;
class ZUNetConnection;
class ZUPlatformProfileSettingsManager;
class ZUStream;

class ZUPlatformProfileManager
{
public:
  // Becomes gProfileManager.
  ZUPlatformProfileManager();
  virtual ~ZUPlatformProfileManager();

  // Once, after the start-up screen shaders and before the first start-up screen.
  virtual void LateInit() {}
  // The local brain, when its avatar has spawned.
  virtual void OnLocalPlayerSpawned() {}
  // Every frame, in the main loop's network and platform step.
  virtual void Update() {}
  // An avatar whose mOnlineID was just set or arrived by replication.
  virtual void OnAvatarOnlineIDChanged(ZOAvatar* inAvatar) { (void)inAvatar; }
  // The reset between games has unloaded every sector.
  virtual void OnAllSectorsUnloaded() {}
  // A human player leaving the game.
  virtual void RemovePlayerFromServer(ZOAvatar* inAvatar) { (void)inAvatar; }
  // One score column of a local avatar at game end.
  virtual void PostLeaderboardScore(ZOAvatar* inAvatar, int32 inLeaderboardID, int32 inColumn, int64 inScore)
  {
    (void)inAvatar;
    (void)inLeaderboardID;
    (void)inColumn;
    (void)inScore;
  }
  // inA in the low word of mMatchOptions, inB in the high word; inC is not kept.
  virtual void SetMatchOptions(int32 inA, int32 inB, int32 inC);
  // Once the avatar's online identity and listen port are known.
  virtual void CreateVoiceConnectionForAvatar(ZOAvatar* inAvatar) { (void)inAvatar; }
  // The game logic after the sector is loaded on the authority or its first replication.
  virtual void HandleGameLogicCreated(ZOGameLogic* inGameLogic) { (void)inGameLogic; }
  virtual void OnGameStarted() {}
  virtual void OnGameEnded() {}
  // The online identity of the controller's player; 0 without an online platform.
  virtual uint64 GetOnlineID(int32 inController)
  {
    (void)inController;
    return 0;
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
  // Looks for games to join; the command-line word "xbljoin" asks with (1, 0).
  virtual void FindMatches(int32 inJoinImmediately, int32 inQueryIndex)
  {
    (void)inJoinImmediately;
    (void)inQueryIndex;
  }
  // The console's "XBL START" and "SETPLAYERNAME"; nothing in this program's profile managers.
  virtual void StartOnlineMatch() {}
  virtual void SetPlayerName(int32 inController, const ZUString& inName)
  {
    (void)inController;
    (void)inName;
  }
  // Signed in locally.
  virtual int32 GetSignInState(int32 inController)
  {
    (void)inController;
    return 1;
  }
  virtual void SetPresence(int32 inController, int32 inPresenceMode, int32 inValue1, int32 inValue2)
  {
    (void)inController;
    (void)inPresenceMode;
    (void)inValue1;
    (void)inValue2;
  }
  // Logs "On a console, player %i would have unlocked achievement %i".
  virtual void UnlockAchievement(int32 inController, int32 inAchievement);
  // A sector load begins and ends (either thread).
  virtual void OnLoadBegin() {}
  virtual void OnLoadEnd() {}
  // The game-server block of the host's LOAD_SECTOR: u32 present, 0 without a game server.
  virtual void WriteServerInfo(ZUStream& ioStream);
  // The rest of that block on the client, once its present flag read 1; nothing to read here.
  virtual void ReadServerInfo(ZUStream& ioStream) { (void)ioStream; }
  // A session packet of the platform's own (kind 26), the stream after the kind byte. No
  // platform here sends one, so nothing is read.
  virtual void HandlePlatformPacket(ZUBasePacketInputStream& inStream) { (void)inStream; }
  // The platform session data a migrate-session packet (kind 12) carried; nothing here uses it.
  virtual void HandleMigrateSession(const ZUArray<uint8>& inData) { (void)inData; }
  // This machine became the host (hosting or host migration).
  virtual void OnBecameHost() {}
  // The platform's key data of an advertised game; none here (emptied).
  virtual void FillKeyData(ZUArray<uint8>& outKeyData) { outKeyData.Clear(); }
  // The online platform's session ends with the network session.
  virtual void EndOnlineSession() {}
  // A peer connection without an avatar leaves the online session.
  virtual void RemoveConnectionFromSession(ZUNetConnection* inConnection) { (void)inConnection; }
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

// Creates the profile manager of this platform (start-up). With neither the online platform
// nor the offline profile built yet, that is the base with its defaults.
void ZFCreateProfileManager();
// Deletes gProfileManager (the manager clears the global); nothing when there is none.
void ZFDeleteProfileManager();
