// The client of the online service (compat/CompatOnlineService.h): sign-in, lobbies, the lobby
// search, the peer-to-peer relay, game servers and tickets, as calls in the engine's style.
// Answers and notices arrive as events, delivered only inside Pump, on the calling thread.
//
// COInitFromEnvironment connects the process-wide client when ZARNITH_ONLINE is
// "127.0.0.1:<port>" and ZARNITH_ONLINE_USER names the user; unset, not loopback or not
// reachable, it fails and the caller stays offline. Tests attach a client to an in-process
// service instead.
//
// Without a connected client, COSendP2PPacket fails and the reads see only what a test queued.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "compat/CompatOnlineService.h"

// What the service tells a client; every call happens inside COOnlineClient::Pump.
class COOnlineEvents
{
public:
  virtual ~COOnlineEvents() = default;
  virtual void OnLobbyCreated(bool /*inOk*/, uint64_t /*inLobby*/) {}
  virtual void OnLobbyEnter(uint64_t /*inLobby*/, uint8_t /*inResponse*/) {}
  virtual void OnLobbyChatUpdate(uint64_t /*inLobby*/, uint64_t /*inChanged*/, uint64_t /*inMaker*/,
                                 uint8_t /*inBits*/)
  {
  }
  virtual void OnLobbyMatchList(uint32_t /*inCount*/) {}
  virtual void OnPersonaChange(uint64_t /*inUser*/, uint8_t /*inBits*/) {}
  virtual void OnServerCreated(uint64_t /*inServer*/) {}
  virtual void OnTicket(uint64_t /*inServer*/, const uint8_t* /*inTicket16*/) {}
  virtual void OnTicketResult(uint64_t /*inServer*/, uint64_t /*inUser*/, bool /*inApproved*/) {}
  // Statistics: result 1 OK, 2 none stored yet (received); 1 OK, 8 some refused, other
  // failures (stored). An achievement that a store took is told once, with no progress.
  virtual void OnUserStatsReceived(uint64_t /*inGame*/, int /*inResult*/) {}
  virtual void OnUserStatsStored(uint64_t /*inGame*/, int /*inResult*/) {}
  virtual void OnAchievementStored(uint64_t /*inGame*/, const char* /*inName*/, uint32_t /*inProgress*/,
                                   uint32_t /*inMaxProgress*/)
  {
  }
  // Leaderboards: the answer to a call of FindOrCreateLeaderboard or DownloadLeaderboardEntries,
  // named by the call's number. The entries stay readable until the next Pump.
  virtual void OnLeaderboardFound(uint32_t /*inCall*/, uint64_t /*inBoard*/, bool /*inFound*/) {}
  virtual void OnScoresDownloaded(uint32_t /*inCall*/, uint64_t /*inBoard*/, uint32_t /*inCount*/) {}
};

// One downloaded leaderboard entry.
struct COLeaderboardEntry
{
  uint64_t mUser = 0;
  int32_t mGlobalRank = 0;
  int32_t mScore = 0;
  int32_t mDetails = 0;
};

class COOnlineClient
{
public:
  // This game's application id on the service (24 bits).
  static constexpr uint32_t kAppID = 0x5A4E01;

  COOnlineClient();
  ~COOnlineClient();
  COOnlineClient(const COOnlineClient&) = delete;
  COOnlineClient& operator=(const COOnlineClient&) = delete;

  // In-process: the client talks to inService directly (tests, benchmarks).
  bool AttachInProcess(COOnlineService* inService, const std::string& inUser);
  // Over TCP to zonline on this machine; false for any address outside 127.0.0.0/8.
  bool ConnectLoopback(const std::string& inHostPort, const std::string& inUser);
  void Disconnect();
  bool IsLoggedOn() const { return mUser != 0; }

  // Reads what the service sent and delivers it; false once the connection is gone or the
  // service sent something malformed (the client then disconnects).
  bool Pump();
  void SetEvents(COOnlineEvents* inEvents) { mEvents = inEvents; }

  uint64_t GetUserID() const { return mUser; }
  const char* GetPersonaName() const { return mPersona.c_str(); }
  // A lobby member's or this user's name; empty when unknown. Texts answered here stay valid
  // until the next Pump.
  const char* GetFriendPersonaName(uint64_t inUser) const;
  void SetPersonaName(const char* inName);

  void CreateLobby(uint32_t inMaxMembers);
  void JoinLobby(uint64_t inLobby);
  void LeaveLobby(uint64_t inLobby);
  void SetLobbyData(uint64_t inLobby, const char* inKey, const char* inValue);
  // Empty when the lobby or the key is unknown to this client.
  const char* GetLobbyData(uint64_t inLobby, const char* inKey) const;
  uint64_t GetLobbyOwner(uint64_t inLobby) const;
  void SetLobbyGameServer(uint64_t inLobby, uint32_t inIP, uint16_t inPort, uint64_t inServer);
  // False when the lobby is unknown or has no game server.
  bool GetLobbyGameServer(uint64_t inLobby, uint32_t* outIP, uint16_t* outPort, uint64_t* outServer) const;
  void AddRequestLobbyListFilter(const char* inKey, const char* inValue);
  void RequestLobbyList();
  uint64_t GetLobbyByIndex(uint32_t inIndex) const;

  // The gate every arriving datagram passes (its sender); one it refuses is dropped and counted.
  // Without a gate every datagram is kept.
  typedef bool (*P2PGate)(void* inContext, uint64_t inSender);
  void SetP2PGate(P2PGate inGate, void* inContext);
  uint64_t GetDroppedP2P() const { return mDroppedP2P; }
  bool IsLobbyMember(uint64_t inLobby, uint64_t inUser) const;

  bool SendP2P(uint64_t inTo, const void* inData, uint32_t inSize, int inSendType);
  bool IsP2PAvailable(uint32_t* outSize) const;
  bool ReadP2P(void* outData, uint32_t inSize, uint32_t* outSizeRead, uint64_t* outFrom);

  void CreateGameServer(uint32_t inIP, uint16_t inGamePort, uint16_t inQueryPort, uint16_t inFlags,
                        const char* inVersion);
  void RemoveGameServer(uint64_t inServer);
  void RequestTicket(uint64_t inServer);
  void CheckTicket(uint64_t inServer, uint64_t inUser, const uint8_t* inTicket16);

  // Statistics and achievements, kept here between the service's answers: the getters and
  // setters work on this copy, StoreStats sends it. A statistic is known only once the
  // answer to RequestStats arrived, with its type: an unknown name or another type fails.
  // Achievements set before the answer are kept and applied to it.
  void RequestStats(uint64_t inGame);
  bool StoreStats(uint64_t inGame);
  bool HasStats() const { return mHasStats; }
  bool GetStat(const char* inName, int32_t* outValue) const;
  bool GetStat(const char* inName, float* outValue) const;
  bool SetStat(const char* inName, int32_t inValue);
  bool SetStat(const char* inName, float inValue);
  bool GetAchievement(const char* inName, bool* outAchieved) const;
  bool SetAchievement(const char* inName);
  // "name" or "desc"; empty when unknown.
  const char* GetAchievementDisplayAttribute(const char* inName, const char* inKey) const;
  uint32_t GetStoreRequests() const { return mStoreRequests; }

  // Leaderboards; the two asking calls answer the number their answer will carry.
  uint32_t FindOrCreateLeaderboard(const char* inName, int inSort, int inDisplay);
  void UploadLeaderboardScore(uint64_t inBoard, int inMethod, int32_t inScore);
  uint32_t DownloadLeaderboardEntries(uint64_t inBoard, int inType, int32_t inFirst, int32_t inLast);
  // An entry of the download being told (OnScoresDownloaded); false past its end.
  bool GetDownloadedLeaderboardEntry(uint32_t inIndex, COLeaderboardEntry* outEntry) const;

  // The reader of the service's messages (the fuzz target feeds it).
  bool HandleMessage(uint8_t inKind, const std::vector<uint8_t>& inBody);

private:
  struct Lobby
  {
    COSLobby mState;
    std::map<uint64_t, std::string> mPersonas;
  };
  struct Datagram
  {
    uint64_t mFrom;
    std::vector<uint8_t> mData;
  };

  struct Stat
  {
    std::string mName;
    uint8_t mType;
    uint32_t mValue;
  };
  struct Achievement
  {
    std::string mApiName;
    std::string mName;
    std::string mDescription;
    uint8_t mAchieved;
  };
  Stat* FindStat(const char* inName, uint8_t inType);
  const Stat* FindStat(const char* inName, uint8_t inType) const;
  Achievement* FindAchievement(const char* inName);

  void Post(const std::vector<uint8_t>& inMessage);
  bool ReadLobby(COSReader& ioIn, Lobby& outLobby);

  COOnlineService* mService = nullptr;
  uint32_t mPeer = 0;
  int mSocket = -1;
  COSFramer mFramer;
  COOnlineEvents* mEvents = nullptr;
  uint64_t mUser = 0;
  std::string mPersona;
  std::string mRequestedName;
  std::map<uint64_t, Lobby> mLobbies;
  std::vector<uint64_t> mLobbyList;
  std::vector<std::pair<std::string, std::string>> mFilters;
  std::deque<Datagram> mIncoming;
  P2PGate mGate = nullptr;
  void* mGateContext = nullptr;
  uint64_t mDroppedP2P = 0;
  bool mHasStats = false;
  std::vector<Stat> mStats;
  std::vector<Achievement> mAchievements;
  std::vector<std::string> mPendingAchievements;  // set before the statistics arrived
  std::vector<std::string> mUnlockedSinceStore;
  uint32_t mStoreRequests = 0;
  uint32_t mNextCall = 1;
  std::vector<COLeaderboardEntry> mDownloaded;
  std::map<uint64_t, std::string> mKnownPersonas;  // from downloads, at most COS_MAX_STORED_USERS
};

// The process-wide client (null while offline).
extern COOnlineClient* gCOOnline;
// ZARNITH_ONLINE and ZARNITH_ONLINE_USER as described above; true when signed in.
bool COInitFromEnvironment();
void COShutdown();

bool COSendP2PPacket(uint64_t inUserID, const void* inData, uint32_t inSize, int inSendType);
bool COIsP2PPacketAvailable(uint32_t* outSize);
bool COReadP2PPacket(void* outData, uint32_t inSize, uint32_t* outSizeRead, uint64_t* outUserID);

// Tests: a datagram from inUserID for the next reads while no client is connected; and
// emptying what is queued.
void COQueueIncomingP2PPacketForTest(uint64_t inUserID, const void* inData, uint32_t inSize);
void COClearIncomingP2PPacketsForTest();
