// The online service: users, lobbies, the peer-to-peer relay, game servers and authentication
// tickets, for clients on this machine only. It runs in-process (tests pump it by hand) or in
// the zonline tool, which carries each client's bytes over a loopback TCP connection.
//
// Wire format: every message, both ways, is
//   u32 body length (little-endian, at most COS_MAX_MESSAGE), u8 kind, body.
// Integers are little-endian; a text is u8 length then that many bytes (8-bit, not UTF-8);
// bytes are u16 length then the bytes.
//
// Client to service:
//   0x01 Hello           text persona name                   -> 0x81 Welcome
//   0x02 CreateLobby     u8 max members                       -> 0x84, 0x82 LobbyCreated, 0x83 LobbyEnter
//   0x03 JoinLobby       u64 lobby                            -> 0x83 LobbyEnter (+ 0x84 to members)
//   0x04 LeaveLobby      u64 lobby
//   0x05 SetLobbyData    u64 lobby, text key, text value      (owner only)
//   0x06 SetLobbyServer  u64 lobby, u32 ip, u16 port, u64 server (owner only)
//   0x07 RequestLobbies  u8 n, n x (text key, text value)      -> 0x85 LobbyList
//   0x08 SendP2P         u64 to, u8 send type, bytes data      -> 0x86 at the receiver
//   0x09 CreateServer    u32 ip, u16 game port, u16 query port, u16 flags, text version
//                                                             -> 0x87 ServerCreated
//   0x0A GetTicket       u64 server                           -> 0x88 Ticket
//   0x0B CheckTicket     u64 server, u64 user, 16 bytes ticket -> 0x89 TicketResult
//   0x0C SetPersona      text name                            -> 0x8A PersonaChange (self, members)
//   0x0D RemoveServer    u64 server
//   0x0E RequestStats    u64 game                             -> 0x8C UserStats
//   0x0F StoreStats      u64 game, u8 n, n x (text name, u8 type, u32 value),
//                        u8 m, m x (text achievement, u8 achieved) -> 0x8D StatsStored
//   0x10 FindLeaderboard u32 call, text name, u8 sort, u8 display -> 0x8E LeaderboardFound
//   0x11 UploadScore     u64 board, u8 method (1 keep best, 2 replace), u32 score (signed)
//   0x12 DownloadScores  u32 call, u64 board, u8 type (0 global, 2 friends), u32 first,
//                        u32 last (ranks from 1, both included; friends ignore them)
//                                                             -> 0x8F ScoresDownloaded
// Service to client:
//   0x81 Welcome         u64 user
//   0x82 LobbyCreated    u8 result (1 ok; 2 refused, for one also when the user already owns
//                        COS_MAX_LOBBIES_PER_USER lobbies), u64 lobby
//   0x83 LobbyEnter      u64 lobby, u8 response (1 ok, 2 no such lobby, 4 full)
//   0x84 LobbyState      lobby record
//   0x85 LobbyList       u16 n, n x lobby record (creation order)
//   0x86 P2P             u64 from, bytes data
//   0x87 ServerCreated   u64 server (0: refused, the client keeps COS_MAX_SERVERS_PER_USER)
//   0x88 Ticket          u64 server, 16 bytes ticket
//   0x89 TicketResult    u64 server, u64 user, u8 approved
//   0x8A PersonaChange   u64 user, u8 change bits, text name
//   0x8B ChatUpdate      u64 lobby, u64 changed, u64 making change, u8 bits (0x01 entered,
//                        0x02 left, 0x04 disconnected)
//   0x8C UserStats       u64 game, u8 result (1 ok, 2 none stored yet), u8 n, n x (text name,
//                        u8 type, u32 value), u8 m, m x (text achievement, text name,
//                        text description, u8 achieved)
//   0x8D StatsStored     u64 game, u8 result (1 ok, 8 some refused: unknown names or types)
//   0x8E LeaderboardFound u32 call, u64 board (0: none), u8 found
//   0x8F ScoresDownloaded u32 call, u64 board, u16 n, n x (u64 user, text persona, u32 rank,
//                        u32 score), best first; at most COS_MAX_DOWNLOAD_ROWS rows
// Lobby record: u64 lobby, u64 owner, u32 ip, u16 port, u64 server, u8 members,
//   members x (u64 user, text persona), u8 data count, count x (text key, text value).
//
// Statistics: type 0 is a signed 32-bit integer, 1 a float (its IEEE bits). The statistics and
// achievements a user has are those of the definitions (LoadDefinitions); a user who never
// stored anything gets the definitions' zeros with result 2. What users store lives in the
// store file when one is set (SetStorePath): each change rewrites it through a temporary file
// and a rename, so a killed service leaves the old or the new file, never half of one.
//
// Leaderboards are found by name or created on the first search (at most COS_MAX_LEADERBOARDS);
// a board's handle is its number from 1. Each user has one score per board, with the persona
// name it had when it uploaded; the store keeps them too. The friends of a user are those the
// friends file pairs with it (LoadFriends); a friends download holds them and the user.
//
// Identities: top byte 1 user, 2 game server, 3 lobby; 0 is invalid. A persona name always
// gets the same user id. Peer text (persona names, lobby keys and values) is capped: names and
// keys 64 bytes, values 255; it is only stored and handed on. The service authenticates nobody:
// a client is who it says it is.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

const uint32_t COS_MAX_MESSAGE = 16384;
const uint32_t COS_MAX_P2P_DATA = 4080;
const uint32_t COS_MAX_STATS = 128;
const uint32_t COS_MAX_ACHIEVEMENTS = 64;
const uint32_t COS_MAX_DESCRIPTION = 160;
const uint32_t COS_MAX_STORED_USERS = 4096;
const uint32_t COS_MAX_LEADERBOARDS = 64;
const uint32_t COS_MAX_DOWNLOAD_ROWS = 100;
const uint32_t COS_MAX_FRIEND_PAIRS = 4096;
const uint32_t COS_MAX_LOBBY_MEMBERS = 12;
const uint32_t COS_MAX_WAITING_DATAGRAMS = 256;
// What may wait for one client that does not read: relayed datagrams past it are dropped; a
// client over it for COS_MAX_OVER_CAP_SECONDS, or over COS_MAX_OUTGOING_BYTES at all, is
// disconnected (the service's own answers cannot be dropped from a stream).
const uint32_t COS_MAX_WAITING_BYTES = 512u << 10;
const uint32_t COS_MAX_OUTGOING_BYTES = 4u << 20;
const int COS_MAX_OVER_CAP_SECONDS = 10;
// Lobbies and game servers one client may create and keep.
const uint32_t COS_MAX_LOBBIES_PER_USER = 8;
const uint32_t COS_MAX_SERVERS_PER_USER = 8;
const uint32_t COS_MAX_NAME = 64;
const uint32_t COS_MAX_VALUE = 255;

enum ECOSMessage : uint8_t
{
  ECOS_Hello = 0x01,
  ECOS_CreateLobby = 0x02,
  ECOS_JoinLobby = 0x03,
  ECOS_LeaveLobby = 0x04,
  ECOS_SetLobbyData = 0x05,
  ECOS_SetLobbyServer = 0x06,
  ECOS_RequestLobbies = 0x07,
  ECOS_SendP2P = 0x08,
  ECOS_CreateServer = 0x09,
  ECOS_GetTicket = 0x0A,
  ECOS_CheckTicket = 0x0B,
  ECOS_SetPersona = 0x0C,
  ECOS_RemoveServer = 0x0D,
  ECOS_RequestStats = 0x0E,
  ECOS_StoreStats = 0x0F,
  ECOS_FindLeaderboard = 0x10,
  ECOS_UploadScore = 0x11,
  ECOS_DownloadScores = 0x12,

  ECOS_Welcome = 0x81,
  ECOS_LobbyCreated = 0x82,
  ECOS_LobbyEnter = 0x83,
  ECOS_LobbyState = 0x84,
  ECOS_LobbyList = 0x85,
  ECOS_P2P = 0x86,
  ECOS_ServerCreated = 0x87,
  ECOS_Ticket = 0x88,
  ECOS_TicketResult = 0x89,
  ECOS_PersonaChange = 0x8A,
  ECOS_ChatUpdate = 0x8B,
  ECOS_UserStats = 0x8C,
  ECOS_StatsStored = 0x8D,
  ECOS_LeaderboardFound = 0x8E,
  ECOS_ScoresDownloaded = 0x8F,
};

enum ECOSIdKind : uint8_t
{
  ECOSId_Invalid = 0,
  ECOSId_User = 1,
  ECOSId_GameServer = 2,
  ECOSId_Lobby = 3,
};

inline uint8_t COSIdKind(uint64_t inId)
{
  return uint8_t(inId >> 56);
}

// Little-endian message building and reading, shared by the service and its client.
class COSWriter
{
public:
  explicit COSWriter(uint8_t inKind);
  COSWriter& U8(uint8_t inValue);
  COSWriter& U16(uint16_t inValue);
  COSWriter& U32(uint32_t inValue);
  COSWriter& U64(uint64_t inValue);
  COSWriter& Text(const std::string& inText);  // cut to 255 bytes
  COSWriter& Bytes(const void* inData, uint32_t inSize);  // cut to 65535 bytes
  COSWriter& Raw(const void* inData, uint32_t inSize);
  // The whole message, its length prefix filled in.
  const std::vector<uint8_t>& Finish();

private:
  std::vector<uint8_t> mBytes;
};

class COSReader
{
public:
  COSReader(const uint8_t* inData, uint32_t inSize) : mData(inData), mSize(inSize) {}
  bool U8(uint8_t& outValue);
  bool U16(uint16_t& outValue);
  bool U32(uint32_t& outValue);
  bool U64(uint64_t& outValue);
  bool Text(std::string& outText);
  bool Bytes(std::vector<uint8_t>& outData);
  bool Raw(void* outData, uint32_t inSize);
  bool AtEnd() const { return mPosition == mSize; }

private:
  const uint8_t* mData;
  uint32_t mSize;
  uint32_t mPosition = 0;
};

// Splits a byte stream into whole messages. Feed appends; Next answers 1 with a message (kind
// and body), 0 when more bytes are needed, -1 when the stream is malformed (length too large).
class COSFramer
{
public:
  void Feed(const void* inData, uint32_t inSize);
  int Next(uint8_t& outKind, std::vector<uint8_t>& outBody);

private:
  std::vector<uint8_t> mPending;
};

struct COSLobby
{
  uint64_t mId = 0;
  uint64_t mOwner = 0;
  uint32_t mMaxMembers = COS_MAX_LOBBY_MEMBERS;
  uint32_t mServerIP = 0;
  uint16_t mServerPort = 0;
  uint64_t mServer = 0;
  std::vector<uint64_t> mMembers;  // in order of entry: the first is the longest-standing
  std::vector<std::pair<std::string, std::string>> mData;  // in order of first setting
};

struct COSStatDefinition
{
  std::string mName;
  uint8_t mType = 0;  // 0 integer, 1 float
};

struct COSAchievementDefinition
{
  std::string mApiName;
  std::string mName;
  std::string mDescription;
};

// One user's stored values: statistics by name (type and raw 32 bits), achievements held.
struct COSUserStats
{
  std::map<std::string, std::pair<uint8_t, uint32_t>> mStats;
  std::map<std::string, uint8_t> mAchieved;
};

struct COSScore
{
  int32_t mScore = 0;
  std::string mPersona;
};

struct COSLeaderboard
{
  std::string mName;
  uint8_t mSort = 2;
  uint8_t mDisplay = 1;
  std::map<uint64_t, COSScore> mScores;
};

struct COSGameServer
{
  uint64_t mId = 0;
  uint32_t mOwnerPeer = 0;
  uint32_t mIP = 0;
  uint16_t mGamePort = 0;
  uint16_t mQueryPort = 0;
  uint16_t mFlags = 0;
  std::string mVersion;
};

class COOnlineService
{
public:
  // A connected client; 0 when the address is not a loopback address (host byte order).
  uint32_t AddPeer(uint32_t inIPv4);
  // A client's bytes; false when they were malformed and the client was dropped.
  bool Receive(uint32_t inPeer, const void* inData, uint32_t inSize);
  // The client went away: it leaves its lobbies, its game servers are removed.
  void RemovePeer(uint32_t inPeer);
  // Everything waiting for the client, emptied.
  std::vector<uint8_t> TakeOutgoing(uint32_t inPeer);
  // Bytes waiting for the client; whether it was given more than COS_MAX_OUTGOING_BYTES.
  size_t WaitingBytes(uint32_t inPeer) const;
  bool IsOverflowed(uint32_t inPeer) const;
  bool IsConnected(uint32_t inPeer) const { return mPeers.count(inPeer) != 0; }

  // The stable user id of a persona name.
  static uint64_t UserIdForName(const std::string& inName);

  // Inspection (tests, benchmarks, zonline's log).
  const COSLobby* FindLobby(uint64_t inLobby) const;
  const COSGameServer* FindServer(uint64_t inServer) const;
  uint64_t UserOf(uint32_t inPeer) const;
  uint64_t DroppedDatagrams() const { return mDroppedDatagrams; }
  // Tests: the next lobby creation fails.
  void FailNextLobbyCreation() { mFailNextLobbyCreation = true; }

  // The definitions file: one entry a line, fields separated by tabs, '#' starts a comment:
  //   achievement <api name> <display name> <description>
  //   int <statistic name>      float <statistic name>
  // False (with the line in outError) on a malformed line; nothing is taken then.
  bool LoadDefinitions(const std::string& inText, std::string& outError);
  // The store file: read when it exists (false when it is malformed), then rewritten after
  // every change. An empty path keeps the values in memory only.
  bool SetStorePath(const std::string& inPath, std::string& outError);
  // The store's text and its reader (the fuzz target feeds the reader).
  std::string StoreText() const;
  bool ReadStoreText(const std::string& inText);
  const COSUserStats* FindUserStats(uint64_t inUser) const;
  // The friends file: one pair of persona names a line, separated by a tab; friendship goes
  // both ways. False (with the line in outError) on a malformed line; nothing is taken then.
  bool LoadFriends(const std::string& inText, std::string& outError);
  bool AreFriends(uint64_t inA, uint64_t inB) const;
  const std::vector<COSLeaderboard>& Leaderboards() const { return mLeaderboards; }
  const std::vector<COSStatDefinition>& StatDefinitions() const { return mStatDefinitions; }
  const std::vector<COSAchievementDefinition>& AchievementDefinitions() const { return mAchievementDefinitions; }

private:
  struct Peer
  {
    uint64_t mUser = 0;
    std::string mPersona;
    COSFramer mFramer;
    std::vector<uint8_t> mOutgoing;
    uint32_t mWaitingDatagrams = 0;
    bool mOverflowed = false;
  };
  struct Ticket
  {
    uint64_t mUser;
    uint64_t mServer;
  };

  bool Handle(uint32_t inPeer, Peer& ioPeer, uint8_t inKind, const std::vector<uint8_t>& inBody);
  void Send(uint32_t inPeer, const std::vector<uint8_t>& inMessage);
  void SendToUser(uint64_t inUser, const std::vector<uint8_t>& inMessage);
  void WriteLobby(COSWriter& ioWriter, const COSLobby& inLobby) const;
  void BroadcastLobby(const COSLobby& inLobby, uint8_t inChangeBits, uint64_t inChanged, uint64_t inMaker);
  void Leave(uint64_t inLobby, uint64_t inUser, uint8_t inBits);
  uint32_t PeerOfUser(uint64_t inUser) const;
  std::string PersonaOf(uint64_t inUser) const;
  void SendUserStats(uint32_t inPeer, uint64_t inUser, uint64_t inGame);
  bool SaveStore();

  std::map<uint32_t, Peer> mPeers;
  std::map<uint64_t, COSLobby> mLobbies;  // ids rise, so this is creation order
  std::map<uint64_t, COSGameServer> mServers;
  std::map<std::string, Ticket> mTickets;
  uint32_t mNextPeer = 1;
  uint64_t mNextLobby = 1;
  uint64_t mNextServer = 1;
  uint64_t mDroppedDatagrams = 0;
  bool mFailNextLobbyCreation = false;
  std::vector<COSStatDefinition> mStatDefinitions;
  std::vector<COSAchievementDefinition> mAchievementDefinitions;
  std::map<uint64_t, COSUserStats> mUserStats;
  std::vector<COSLeaderboard> mLeaderboards;
  std::set<std::pair<uint64_t, uint64_t>> mFriends;  // both orders
  std::string mStorePath;
};

// Serves the service on 127.0.0.1:inPort (0: any free port) over TCP, one connection per client,
// until no client has been connected for inIdleExitSeconds (0: never). A client's bytes are
// taken from the service only once the socket took the previous ones, so what a client that
// does not read is owed stays under the service's caps. The port is written to
// standard output as "zonline listening on 127.0.0.1:<port>" once listening. Returns 0 on a
// clean exit, 1 when the port cannot be taken.
int COSServeLoopback(uint16_t inPort, int inIdleExitSeconds);

// A loop run on a thread of its own (tests): the port it took, a request to stop, the time a
// client may stay over COS_MAX_WAITING_BYTES, the most one client was owed at once, and the
// clients dropped for not reading.
struct COSLoopbackControl
{
  std::atomic<uint16_t> mPort{0};
  std::atomic<bool> mStop{false};
  int mOverCapSeconds = COS_MAX_OVER_CAP_SECONDS;
  std::atomic<size_t> mMostOwedBytes{0};
  std::atomic<int> mDroppedForNotReading{0};
};

// The same with a service already set up (definitions, store).
int COSServeLoopback(COOnlineService& ioService, uint16_t inPort, int inIdleExitSeconds,
                     COSLoopbackControl* ioControl = nullptr);
