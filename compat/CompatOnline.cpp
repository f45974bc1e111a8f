/*
 * Speaks a framed message protocol to an online service, either one in this process or one reached
 * over a loopback socket. Requests are packed and sent by Post; their answers wait until Pump
 * feeds the bytes to the framer and HandleMessage updates the cached lobbies, stats, scores and
 * datagrams, then raises events. The getters read these caches, so they show what the last Pump
 * brought plus local changes. A malformed message or lost connection drops the caches through
 * Disconnect. The free functions at the end use one process-wide client, and the packet readers
 * fall back to a test queue without it.
 */
#include "compat/CompatOnline.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// Owned here: set by COInitFromEnvironment, deleted by COShutdown, and null while there is no
// process-wide client.
COOnlineClient* gCOOnline = nullptr;

namespace
{
struct Incoming
{
  uint64_t mUserID;
  std::vector<uint8_t> mData;
};
std::deque<Incoming>& TestQueue()
{
  static std::deque<Incoming> sQueue;
  return sQueue;
}

// "127.x.y.z:port" only; anything else is not ours to reach.
bool ParseLoopback(const std::string& inText, sockaddr_in& outAddress)
{
  const size_t colon = inText.rfind(':');
  if (colon == std::string::npos || colon + 1 >= inText.size())
    return false;
  const std::string host = inText.substr(0, colon);
  char* end = nullptr;
  const unsigned long port = std::strtoul(inText.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || port == 0 || port > 65535)
    return false;
  std::memset(&outAddress, 0, sizeof(outAddress));
  outAddress.sin_family = AF_INET;
  outAddress.sin_port = htons(uint16_t(port));
  // inet_pton takes dotted numbers only, so a name such as localhost fails here and no lookup is
  // made.
  if (inet_pton(AF_INET, host.c_str(), &outAddress.sin_addr) != 1)
    return false;
  return (ntohl(outAddress.sin_addr.s_addr) >> 24) == 127;
}
}  // namespace

COOnlineClient::COOnlineClient() = default;

COOnlineClient::~COOnlineClient()
{
  Disconnect();
}

bool COOnlineClient::AttachInProcess(COOnlineService* inService, const std::string& inUser)
{
  Disconnect();
  mService = inService;
  mPeer = inService ? inService->AddPeer(0x7F000001) : 0;
  if (!mPeer)
  {
    mService = nullptr;
    return false;
  }
  mRequestedName = inUser;
  Post(COSWriter(ECOS_Hello).Text(inUser).Finish());
  Pump();
  return IsLoggedOn();
}

bool COOnlineClient::ConnectLoopback(const std::string& inHostPort, const std::string& inUser)
{
  Disconnect();
  sockaddr_in address;
  if (!ParseLoopback(inHostPort, address))
    return false;
  mSocket = socket(AF_INET, SOCK_STREAM, 0);
  if (mSocket < 0)
    return false;
  if (connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
  {
    Disconnect();
    return false;
  }
  // Made non-blocking after connect, so connect itself waits for its result, while Pump can read
  // until nothing is left and return.
  fcntl(mSocket, F_SETFL, fcntl(mSocket, F_GETFL, 0) | O_NONBLOCK);
  mRequestedName = inUser;
  Post(COSWriter(ECOS_Hello).Text(inUser).Finish());
  // The welcome comes at once from a service on this machine; two seconds is plenty.
  for (int waited = 0; mSocket >= 0 && !mUser && waited < 2000; waited += 10)
  {
    // Each round waits at most 10 ms, so 200 rounds bound the wait to about two seconds. A welcome
    // with user 0 leaves mUser at 0, and the wait goes on until the bound or a closed connection.
    pollfd poller{mSocket, POLLIN, 0};
    poll(&poller, 1, 10);
    if (!Pump())
      break;
  }
  if (!mUser)
    Disconnect();
  return mUser != 0;
}

// Returns the client to its unconnected state from any point, even halfway through connecting.
// Clearing mSocket ends the loop in Post, clearing mUser logs out, and a new framer drops
// half-received bytes that would garble the next connection. The event receiver, gate and lobby
// filters are kept.
void COOnlineClient::Disconnect()
{
  if (mService && mPeer)
    mService->RemovePeer(mPeer);
  mService = nullptr;
  mPeer = 0;
  if (mSocket >= 0)
    close(mSocket);
  mSocket = -1;
  mFramer = COSFramer();
  mUser = 0;
  mLobbies.clear();
  mLobbyList.clear();
  mIncoming.clear();
  mHasStats = false;
  mStats.clear();
  mAchievements.clear();
  mPendingAchievements.clear();
  mUnlockedSinceStore.clear();
  mDownloaded.clear();
  mKnownPersonas.clear();
}

// Hands over the whole message or drops the connection. In process the service takes it in one
// call; on a socket a short send continues from sent, a full buffer waits up to 100 ms for room
// and tries again, and other failures disconnect. Callers that must know the outcome test mUser
// afterwards.
void COOnlineClient::Post(const std::vector<uint8_t>& inMessage)
{
  if (mService)
  {
    mService->Receive(mPeer, inMessage.data(), uint32_t(inMessage.size()));
    return;
  }
  size_t sent = 0;
  while (mSocket >= 0 && sent < inMessage.size())
  {
    // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE, which by default ends
    // the process.
    const ssize_t n = send(mSocket, inMessage.data() + sent, inMessage.size() - sent, MSG_NOSIGNAL);
    if (n > 0)
    {
      sent += size_t(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    {
      pollfd poller{mSocket, POLLOUT, 0};
      poll(&poller, 1, 100);
      continue;
    }
    Disconnect();
  }
}

// Takes in the waiting bytes, then handles each complete message. False means no connection is
// left: none was there, it was closed or failed, or a message was malformed. Events are raised
// from inside this call.
bool COOnlineClient::Pump()
{
  if (mService)
  {
    const std::vector<uint8_t> bytes = mService->TakeOutgoing(mPeer);
    mFramer.Feed(bytes.data(), uint32_t(bytes.size()));
  }
  else if (mSocket >= 0)
  {
    uint8_t buffer[8192];
    for (;;)
    {
      const ssize_t n = recv(mSocket, buffer, sizeof(buffer), 0);
      if (n > 0)
      {
        mFramer.Feed(buffer, uint32_t(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        break;
      Disconnect();
      return false;
    }
  }
  else
  {
    return false;
  }
  uint8_t kind = 0;
  std::vector<uint8_t> body;
  int next = 0;
  // 1 is a whole message and a negative value a broken stream; 0 ends the loop without an error,
  // and the framer is kept for the next Pump.
  while ((next = mFramer.Next(kind, body)) == 1)
  {
    if (!HandleMessage(kind, body))
    {
      Disconnect();
      return false;
    }
  }
  if (next < 0)
  {
    Disconnect();
    return false;
  }
  return true;
}

// Reads the fields in the order they are sent: ids and server, then a one-byte count of members
// with their names, then a one-byte count of key and value pairs. False can leave outLobby half
// filled, so callers pass a local and store it only on success.
bool COOnlineClient::ReadLobby(COSReader& ioIn, Lobby& outLobby)
{
  COSLobby& state = outLobby.mState;
  uint8_t members = 0, data = 0;
  if (!ioIn.U64(state.mId) || !ioIn.U64(state.mOwner) || !ioIn.U32(state.mServerIP) || !ioIn.U16(state.mServerPort) ||
      !ioIn.U64(state.mServer) || !ioIn.U8(members))
    return false;
  for (uint8_t i = 0; i < members; ++i)
  {
    uint64_t user = 0;
    std::string persona;
    if (!ioIn.U64(user) || !ioIn.Text(persona))
      return false;
    state.mMembers.push_back(user);
    outLobby.mPersonas[user] = persona;
  }
  if (!ioIn.U8(data))
    return false;
  for (uint8_t i = 0; i < data; ++i)
  {
    std::string key, value;
    if (!ioIn.Text(key) || !ioIn.Text(value))
      return false;
    state.mData.emplace_back(key, value);
  }
  return COSIdKind(state.mId) == ECOSId_Lobby;
}

// Checks a message to its last byte, so trailing bytes count as malformed; false makes Pump
// disconnect. Caches are updated before the event is raised, so a handler can call the getters and
// see the new state.
bool COOnlineClient::HandleMessage(uint8_t inKind, const std::vector<uint8_t>& inBody)
{
  COSReader in(inBody.data(), uint32_t(inBody.size()));
  switch (inKind)
  {
    case ECOS_Welcome:
    {
      uint64_t user = 0;
      // User 0 is a valid answer that leaves the client logged out; a nonzero value must be a user
      // id.
      if (!in.U64(user) || !in.AtEnd() || (user && COSIdKind(user) != ECOSId_User))
        return false;
      mUser = user;
      if (user)
        mPersona = mRequestedName;
      return true;
    }
    case ECOS_LobbyCreated:
    {
      uint8_t result = 0;
      uint64_t lobby = 0;
      if (!in.U8(result) || !in.U64(lobby) || !in.AtEnd())
        return false;
      if (mEvents)
        mEvents->OnLobbyCreated(result == 1, lobby);
      return true;
    }
    case ECOS_LobbyEnter:
    {
      uint64_t lobby = 0;
      uint8_t response = 0;
      if (!in.U64(lobby) || !in.U8(response) || !in.AtEnd())
        return false;
      if (mEvents)
        mEvents->OnLobbyEnter(lobby, response);
      return true;
    }
    case ECOS_LobbyState:
    {
      Lobby lobby;
      if (!ReadLobby(in, lobby) || !in.AtEnd())
        return false;
      const uint64_t id = lobby.mState.mId;
      // The new state replaces the old one whole, so members or data missing from it are gone from
      // the cache.
      mLobbies[id] = std::move(lobby);
      return true;
    }
    case ECOS_LobbyList:
    {
      uint16_t count = 0;
      if (!in.U16(count))
        return false;
      std::vector<uint64_t> list;
      for (uint16_t i = 0; i < count; ++i)
      {
        Lobby lobby;
        if (!ReadLobby(in, lobby))
          return false;
        list.push_back(lobby.mState.mId);
        mLobbies[lobby.mState.mId] = std::move(lobby);
      }
      if (!in.AtEnd())
        return false;
      // Lobbies went into mLobbies as they were read, but the list behind GetLobbyByIndex changes
      // only once the whole message has parsed.
      mLobbyList = std::move(list);
      if (mEvents)
        mEvents->OnLobbyMatchList(uint32_t(mLobbyList.size()));
      return true;
    }
    case ECOS_P2P:
    {
      Datagram datagram;
      if (!in.U64(datagram.mFrom) || !in.Bytes(datagram.mData) || !in.AtEnd())
        return false;
      // The service already bounds what waits per peer; this bound keeps an unread client safe.
      if ((mGate && !mGate(mGateContext, datagram.mFrom)) || mIncoming.size() >= COS_MAX_WAITING_DATAGRAMS * 4)
      {
        // A refused datagram is dropped and counted, yet true is returned: it is no protocol error
        // and must not cost the connection.
        ++mDroppedP2P;
        return true;
      }
      mIncoming.push_back(std::move(datagram));
      return true;
    }
    case ECOS_ServerCreated:
    {
      uint64_t server = 0;
      if (!in.U64(server) || !in.AtEnd())
        return false;
      if (mEvents)
        mEvents->OnServerCreated(server);
      return true;
    }
    case ECOS_Ticket:
    {
      uint64_t server = 0;
      // The event gets a pointer to this local array, so a receiver that wants the ticket later
      // has to copy its 16 bytes.
      uint8_t ticket[16];
      if (!in.U64(server) || !in.Raw(ticket, 16) || !in.AtEnd())
        return false;
      if (mEvents)
        mEvents->OnTicket(server, ticket);
      return true;
    }
    case ECOS_TicketResult:
    {
      uint64_t server = 0, user = 0;
      uint8_t approved = 0;
      if (!in.U64(server) || !in.U64(user) || !in.U8(approved) || !in.AtEnd())
        return false;
      if (mEvents)
        mEvents->OnTicketResult(server, user, approved == 1);
      return true;
    }
    case ECOS_PersonaChange:
    {
      uint64_t user = 0;
      uint8_t bits = 0;
      std::string name;
      if (!in.U64(user) || !in.U8(bits) || !in.Text(name) || !in.AtEnd())
        return false;
      if (user == mUser)
        mPersona = name;
      for (auto& [id, lobby] : mLobbies)
        if (lobby.mPersonas.count(user))
          lobby.mPersonas[user] = name;
      if (mEvents)
        mEvents->OnPersonaChange(user, bits);
      return true;
    }
    case ECOS_ChatUpdate:
    {
      uint64_t lobby = 0, changed = 0, maker = 0;
      uint8_t bits = 0;
      if (!in.U64(lobby) || !in.U64(changed) || !in.U64(maker) || !in.U8(bits) || !in.AtEnd())
        return false;
      if (mEvents)
        mEvents->OnLobbyChatUpdate(lobby, changed, maker, bits);
      return true;
    }
    case ECOS_UserStats:
    {
      uint64_t game = 0;
      uint8_t result = 0, count = 0;
      if (!in.U64(game) || !in.U8(result) || !in.U8(count))
        return false;
      // mType is 0 for an integer and 1 for a float; both travel as 32 raw bits.
      std::vector<Stat> stats(count);
      for (Stat& stat : stats)
        if (!in.Text(stat.mName) || !in.U8(stat.mType) || !in.U32(stat.mValue) || stat.mType > 1)
          return false;
      if (!in.U8(count))
        return false;
      std::vector<Achievement> achievements(count);
      for (Achievement& a : achievements)
        if (!in.Text(a.mApiName) || !in.Text(a.mName) || !in.Text(a.mDescription) || !in.U8(a.mAchieved) ||
            a.mAchieved > 1)
          return false;
      if (!in.AtEnd())
        return false;
      if (result == 1 || result == 2)
      {
        mStats = std::move(stats);
        mAchievements = std::move(achievements);
        // Set before the loop: with mHasStats still false, SetAchievement would leave the names
        // pending instead of unlocking them. Pending names that are not in the received list are
        // dropped by the clear.
        mHasStats = true;
        for (const std::string& name : mPendingAchievements)
          SetAchievement(name.c_str());
        mPendingAchievements.clear();
      }
      if (mEvents)
        mEvents->OnUserStatsReceived(game, result);
      return true;
    }
    case ECOS_StatsStored:
    {
      uint64_t game = 0;
      uint8_t result = 0;
      if (!in.U64(game) || !in.U8(result) || !in.AtEnd())
        return false;
      std::vector<std::string> unlocked;
      // Moved to a local list before the events, so a handler that unlocks more does not change
      // the list being walked. On another result the names wait for the next successful store.
      if (result == 1)
        unlocked.swap(mUnlockedSinceStore);
      if (mEvents)
      {
        mEvents->OnUserStatsStored(game, result);
        for (const std::string& name : unlocked)
          mEvents->OnAchievementStored(game, name.c_str(), 0, 0);
      }
      return true;
    }
    case ECOS_LeaderboardFound:
    {
      uint32_t call = 0;
      uint64_t board = 0;
      uint8_t found = 0;
      if (!in.U32(call) || !in.U64(board) || !in.U8(found) || !in.AtEnd())
        return false;
      if (mEvents)
        mEvents->OnLeaderboardFound(call, board, found == 1 && board != 0);
      return true;
    }
    case ECOS_ScoresDownloaded:
    {
      uint32_t call = 0;
      uint64_t board = 0;
      uint16_t count = 0;
      if (!in.U32(call) || !in.U64(board) || !in.U16(count) || count > COS_MAX_DOWNLOAD_ROWS)
        return false;
      std::vector<COLeaderboardEntry> entries(count);
      std::vector<std::string> personas(count);
      for (uint16_t i = 0; i < count; ++i)
      {
        uint32_t rank = 0, score = 0;
        if (!in.U64(entries[i].mUser) || !in.Text(personas[i]) || !in.U32(rank) || !in.U32(score) ||
            COSIdKind(entries[i].mUser) != ECOSId_User)
          return false;
        entries[i].mGlobalRank = int32_t(rank);
        entries[i].mScore = int32_t(score);
      }
      if (!in.AtEnd())
        return false;
      // A known user's name is refreshed, but a new user is added only below the limit, which
      // keeps the map bounded.
      for (uint16_t i = 0; i < count; ++i)
        if (mKnownPersonas.count(entries[i].mUser) || mKnownPersonas.size() < COS_MAX_STORED_USERS)
          mKnownPersonas[entries[i].mUser] = personas[i];
      mDownloaded = std::move(entries);
      if (mEvents)
        mEvents->OnScoresDownloaded(call, board, count);
      return true;
    }
    default:
      return false;
  }
}

// ---- Leaderboards ----

uint32_t COOnlineClient::FindOrCreateLeaderboard(const char* inName, int inSort, int inDisplay)
{
  // The number comes back with the answer, letting the caller match OnLeaderboardFound to this
  // request. The event is raised by a later Pump, after the number has been returned.
  const uint32_t call = mNextCall++;
  Post(COSWriter(ECOS_FindLeaderboard)
           .U32(call)
           .Text(inName ? inName : "")
           .U8(uint8_t(inSort))
           .U8(uint8_t(inDisplay))
           .Finish());
  return call;
}

void COOnlineClient::UploadLeaderboardScore(uint64_t inBoard, int inMethod, int32_t inScore)
{
  Post(COSWriter(ECOS_UploadScore).U64(inBoard).U8(uint8_t(inMethod)).U32(uint32_t(inScore)).Finish());
}

uint32_t COOnlineClient::DownloadLeaderboardEntries(uint64_t inBoard, int inType, int32_t inFirst, int32_t inLast)
{
  // Shares its counter with FindOrCreateLeaderboard, so the two kinds of request do not reuse each
  // other's numbers. Negative bounds keep their bits: -4 travels as 0xFFFFFFFC.
  const uint32_t call = mNextCall++;
  Post(COSWriter(ECOS_DownloadScores)
           .U32(call)
           .U64(inBoard)
           .U8(uint8_t(inType))
           .U32(uint32_t(inFirst))
           .U32(uint32_t(inLast))
           .Finish());
  return call;
}

bool COOnlineClient::GetDownloadedLeaderboardEntry(uint32_t inIndex, COLeaderboardEntry* outEntry) const
{
  if (inIndex >= mDownloaded.size() || !outEntry)
    return false;
  *outEntry = mDownloaded[inIndex];
  return true;
}

// ---- Statistics and achievements ----

void COOnlineClient::RequestStats(uint64_t inGame)
{
  Post(COSWriter(ECOS_RequestStats).U64(inGame).Finish());
}

// Needs a logged-on user and stats received before, since the cached values are sent whole, not as
// changes. Unlocked names stay in mUnlockedSinceStore until the answer arrives. The final mUser
// test catches a connection lost inside Post.
bool COOnlineClient::StoreStats(uint64_t inGame)
{
  if (!mUser || !mHasStats)
    return false;
  ++mStoreRequests;
  COSWriter store(ECOS_StoreStats);
  // Counts are one byte, so both the count and its loop stop at 255; if they differed, the reader
  // would take the next fields for entries.
  store.U64(inGame).U8(uint8_t(std::min<size_t>(mStats.size(), 255)));
  for (size_t i = 0; i < mStats.size() && i < 255; ++i)
    store.Text(mStats[i].mName).U8(mStats[i].mType).U32(mStats[i].mValue);
  store.U8(uint8_t(std::min<size_t>(mAchievements.size(), 255)));
  for (size_t i = 0; i < mAchievements.size() && i < 255; ++i)
    store.Text(mAchievements[i].mApiName).U8(mAchievements[i].mAchieved);
  Post(store.Finish());
  return mUser != 0;
}

// The type is part of the match: asking for a float with an integer's name gives null rather than
// misread bits. The pointer is good until the next stats answer or Disconnect replaces the list.
COOnlineClient::Stat* COOnlineClient::FindStat(const char* inName, uint8_t inType)
{
  for (Stat& stat : mStats)
    if (inName && stat.mName == inName)
      return stat.mType == inType ? &stat : nullptr;
  return nullptr;
}

const COOnlineClient::Stat* COOnlineClient::FindStat(const char* inName, uint8_t inType) const
{
  return const_cast<COOnlineClient*>(this)->FindStat(inName, inType);
}

COOnlineClient::Achievement* COOnlineClient::FindAchievement(const char* inName)
{
  for (Achievement& a : mAchievements)
    if (inName && a.mApiName == inName)
      return &a;
  return nullptr;
}

bool COOnlineClient::GetStat(const char* inName, int32_t* outValue) const
{
  const Stat* stat = FindStat(inName, 0);
  if (!stat || !outValue)
    return false;
  *outValue = int32_t(stat->mValue);
  return true;
}

bool COOnlineClient::GetStat(const char* inName, float* outValue) const
{
  const Stat* stat = FindStat(inName, 1);
  if (!stat || !outValue)
    return false;
  // The bits are copied, not converted: 1.0f is held as 0x3F800000, and a cast from the integer
  // would give 1065353216.0 instead.
  std::memcpy(outValue, &stat->mValue, sizeof(float));
  return true;
}

bool COOnlineClient::SetStat(const char* inName, int32_t inValue)
{
  Stat* stat = FindStat(inName, 0);
  if (!stat)
    return false;
  stat->mValue = uint32_t(inValue);
  return true;
}

bool COOnlineClient::SetStat(const char* inName, float inValue)
{
  Stat* stat = FindStat(inName, 1);
  if (!stat)
    return false;
  std::memcpy(&stat->mValue, &inValue, sizeof(float));
  return true;
}

bool COOnlineClient::GetAchievement(const char* inName, bool* outAchieved) const
{
  const Achievement* a = const_cast<COOnlineClient*>(this)->FindAchievement(inName);
  if (!a || !outAchieved)
    return false;
  *outAchieved = a->mAchieved != 0;
  return true;
}

// Before the stats arrive the result is true, though it is not yet known whether the achievement
// exists. Afterwards the unlock is cached for StoreStats, and a name goes into mUnlockedSinceStore
// only when it was still locked, so unlocking twice reports it once.
bool COOnlineClient::SetAchievement(const char* inName)
{
  if (!inName || !*inName)
    return false;
  if (!mHasStats)
  {
    // Kept for the answer; a name is remembered once, and only as many as there can be.
    if (std::find(mPendingAchievements.begin(), mPendingAchievements.end(), inName) == mPendingAchievements.end() &&
        mPendingAchievements.size() < COS_MAX_ACHIEVEMENTS)
      mPendingAchievements.emplace_back(inName);
    return true;
  }
  Achievement* a = FindAchievement(inName);
  if (!a)
    return false;
  if (!a->mAchieved &&
      std::find(mUnlockedSinceStore.begin(), mUnlockedSinceStore.end(), a->mApiName) == mUnlockedSinceStore.end())
    mUnlockedSinceStore.push_back(a->mApiName);
  a->mAchieved = 1;
  return true;
}

// Gives pointers into mAchievements or an empty string, never null; they last until the next stats
// answer or Disconnect.
const char* COOnlineClient::GetAchievementDisplayAttribute(const char* inName, const char* inKey) const
{
  const Achievement* a = const_cast<COOnlineClient*>(this)->FindAchievement(inName);
  if (!a || !inKey)
    return "";
  if (std::strcmp(inKey, "name") == 0)
    return a->mName.c_str();
  if (std::strcmp(inKey, "desc") == 0)
    return a->mDescription.c_str();
  return "";
}

// Tries the client's own name, then lobby members, then users seen in downloaded scores. An
// unknown user gives an empty string. Copy the result if it is needed past the next Pump.
const char* COOnlineClient::GetFriendPersonaName(uint64_t inUser) const
{
  if (inUser && inUser == mUser)
    return mPersona.c_str();
  for (const auto& [id, lobby] : mLobbies)
  {
    auto found = lobby.mPersonas.find(inUser);
    if (found != lobby.mPersonas.end())
      return found->second.c_str();
  }
  auto known = mKnownPersonas.find(inUser);
  return known == mKnownPersonas.end() ? "" : known->second.c_str();
}

void COOnlineClient::SetPersonaName(const char* inName)
{
  Post(COSWriter(ECOS_SetPersona).Text(inName ? inName : "").Finish());
}

void COOnlineClient::CreateLobby(uint32_t inMaxMembers)
{
  // Clamped, not cut: 300 becomes 255, where a bare cast to a byte would give 44.
  Post(COSWriter(ECOS_CreateLobby).U8(uint8_t(inMaxMembers > 255 ? 255 : inMaxMembers)).Finish());
}

void COOnlineClient::JoinLobby(uint64_t inLobby)
{
  Post(COSWriter(ECOS_JoinLobby).U64(inLobby).Finish());
}

void COOnlineClient::LeaveLobby(uint64_t inLobby)
{
  Post(COSWriter(ECOS_LeaveLobby).U64(inLobby).Finish());
  mLobbies.erase(inLobby);
}

// The cache is not touched; GetLobbyData shows a new value once a lobby state or list from the
// service carries it.
void COOnlineClient::SetLobbyData(uint64_t inLobby, const char* inKey, const char* inValue)
{
  Post(COSWriter(ECOS_SetLobbyData).U64(inLobby).Text(inKey ? inKey : "").Text(inValue ? inValue : "").Finish());
}

const char* COOnlineClient::GetLobbyData(uint64_t inLobby, const char* inKey) const
{
  auto found = mLobbies.find(inLobby);
  if (found == mLobbies.end() || !inKey)
    return "";
  for (const auto& [key, value] : found->second.mState.mData)
    if (key == inKey)
      return value.c_str();
  return "";
}

uint64_t COOnlineClient::GetLobbyOwner(uint64_t inLobby) const
{
  auto found = mLobbies.find(inLobby);
  return found == mLobbies.end() ? 0 : found->second.mState.mOwner;
}

void COOnlineClient::SetLobbyGameServer(uint64_t inLobby, uint32_t inIP, uint16_t inPort, uint64_t inServer)
{
  Post(COSWriter(ECOS_SetLobbyServer).U64(inLobby).U32(inIP).U16(inPort).U64(inServer).Finish());
}

// A server id of 0 means none is set; then, as for an unknown lobby, the outputs stay untouched.
// Each output may be null.
bool COOnlineClient::GetLobbyGameServer(uint64_t inLobby, uint32_t* outIP, uint16_t* outPort, uint64_t* outServer) const
{
  auto found = mLobbies.find(inLobby);
  if (found == mLobbies.end() || found->second.mState.mServer == 0)
    return false;
  if (outIP)
    *outIP = found->second.mState.mServerIP;
  if (outPort)
    *outPort = found->second.mState.mServerPort;
  if (outServer)
    *outServer = found->second.mState.mServer;
  return true;
}

void COOnlineClient::AddRequestLobbyListFilter(const char* inKey, const char* inValue)
{
  mFilters.emplace_back(inKey ? inKey : "", inValue ? inValue : "");
}

// Uses up the collected filters: they apply to this request, and the next starts with none. At
// most 255 go out, as the count is one byte.
void COOnlineClient::RequestLobbyList()
{
  COSWriter request(ECOS_RequestLobbies);
  const size_t count = mFilters.size() > 255 ? 255 : mFilters.size();
  request.U8(uint8_t(count));
  for (size_t i = 0; i < count; ++i)
    request.Text(mFilters[i].first).Text(mFilters[i].second);
  mFilters.clear();
  Post(request.Finish());
}

uint64_t COOnlineClient::GetLobbyByIndex(uint32_t inIndex) const
{
  return inIndex < mLobbyList.size() ? mLobbyList[inIndex] : 0;
}

// HandleMessage asks the gate about each arriving datagram; those already waiting are not checked
// again. inContext is passed back as given, so what it points to has to last while the gate is
// set.
void COOnlineClient::SetP2PGate(P2PGate inGate, void* inContext)
{
  mGate = inGate;
  mGateContext = inContext;
}

bool COOnlineClient::IsLobbyMember(uint64_t inLobby, uint64_t inUser) const
{
  auto found = mLobbies.find(inLobby);
  if (found == mLobbies.end() || !inUser)
    return false;
  const std::vector<uint64_t>& members = found->second.mState.mMembers;
  return std::find(members.begin(), members.end(), inUser) != members.end();
}

// True means handed over, not delivered: the size was within COS_MAX_P2P_DATA and the connection
// outlived Post.
bool COOnlineClient::SendP2P(uint64_t inTo, const void* inData, uint32_t inSize, int inSendType)
{
  if (!mUser || inSize > COS_MAX_P2P_DATA)
    return false;
  Post(COSWriter(ECOS_SendP2P).U64(inTo).U8(uint8_t(inSendType)).Bytes(inData, inSize).Finish());
  return mUser != 0;
}

bool COOnlineClient::IsP2PAvailable(uint32_t* outSize) const
{
  const bool waiting = !mIncoming.empty();
  if (outSize)
    *outSize = waiting ? uint32_t(mIncoming.front().mData.size()) : 0;
  return waiting;
}

// Takes the oldest datagram. One larger than inSize is cut and its rest is lost: 1200 bytes read
// with inSize 1000 give 1000. With a null outData the datagram stays queued, and both outputs are
// 0.
bool COOnlineClient::ReadP2P(void* outData, uint32_t inSize, uint32_t* outSizeRead, uint64_t* outFrom)
{
  if (outSizeRead)
    *outSizeRead = 0;
  if (outFrom)
    *outFrom = 0;
  if (mIncoming.empty() || !outData)
    return false;
  const Datagram& next = mIncoming.front();
  const uint32_t size = uint32_t(next.mData.size()) < inSize ? uint32_t(next.mData.size()) : inSize;
  if (size)
    std::memcpy(outData, next.mData.data(), size);
  if (outSizeRead)
    *outSizeRead = size;
  if (outFrom)
    *outFrom = next.mFrom;
  mIncoming.pop_front();
  return true;
}

void COOnlineClient::CreateGameServer(uint32_t inIP, uint16_t inGamePort, uint16_t inQueryPort, uint16_t inFlags,
                                      const char* inVersion)
{
  Post(COSWriter(ECOS_CreateServer)
           .U32(inIP)
           .U16(inGamePort)
           .U16(inQueryPort)
           .U16(inFlags)
           .Text(inVersion ? inVersion : "")
           .Finish());
}

void COOnlineClient::RemoveGameServer(uint64_t inServer)
{
  Post(COSWriter(ECOS_RemoveServer).U64(inServer).Finish());
}

void COOnlineClient::RequestTicket(uint64_t inServer)
{
  Post(COSWriter(ECOS_GetTicket).U64(inServer).Finish());
}

// Reads exactly 16 bytes from inTicket16; the verdict arrives later through OnTicketResult.
void COOnlineClient::CheckTicket(uint64_t inServer, uint64_t inUser, const uint8_t* inTicket16)
{
  Post(COSWriter(ECOS_CheckTicket).U64(inServer).U64(inUser).Raw(inTicket16, 16).Finish());
}

// ---- The process-wide client ----

bool COInitFromEnvironment()
{
  const char* address = std::getenv("ZARNITH_ONLINE");
  const char* user = std::getenv("ZARNITH_ONLINE_USER");
  // Without both variables nothing changes, and an existing client is kept. Past this test the old
  // client is closed first, so a failed connect leaves gCOOnline null.
  if (!address || !user || !*user)
    return false;
  COShutdown();
  COOnlineClient* client = new COOnlineClient();
  if (!client->ConnectLoopback(address, user))
  {
    delete client;
    return false;
  }
  gCOOnline = client;
  return true;
}

void COShutdown()
{
  delete gCOOnline;
  gCOOnline = nullptr;
}

bool COSendP2PPacket(uint64_t inUserID, const void* inData, uint32_t inSize, int inSendType)
{
  return gCOOnline && gCOOnline->SendP2P(inUserID, inData, inSize, inSendType);
}

bool COIsP2PPacketAvailable(uint32_t* outSize)
{
  if (gCOOnline)
    return gCOOnline->IsP2PAvailable(outSize);
  const bool waiting = !TestQueue().empty();
  if (outSize)
    *outSize = waiting ? uint32_t(TestQueue().front().mData.size()) : 0;
  return waiting;
}

bool COReadP2PPacket(void* outData, uint32_t inSize, uint32_t* outSizeRead, uint64_t* outUserID)
{
  if (gCOOnline)
    return gCOOnline->ReadP2P(outData, inSize, outSizeRead, outUserID);
  if (outSizeRead)
    *outSizeRead = 0;
  if (outUserID)
    *outUserID = 0;
  if (TestQueue().empty() || outData == nullptr)
    return false;
  const Incoming& next = TestQueue().front();
  const uint32_t size = uint32_t(next.mData.size()) < inSize ? uint32_t(next.mData.size()) : inSize;
  if (size > 0)
    std::memcpy(outData, next.mData.data(), size);
  if (outSizeRead)
    *outSizeRead = size;
  if (outUserID)
    *outUserID = next.mUserID;
  TestQueue().pop_front();
  return true;
}

// The bytes are copied, so the caller may reuse its buffer. COReadP2PPacket looks at this queue
// only while gCOOnline is null.
void COQueueIncomingP2PPacketForTest(uint64_t inUserID, const void* inData, uint32_t inSize)
{
  const uint8_t* bytes = static_cast<const uint8_t*>(inData);
  TestQueue().push_back(Incoming{inUserID, std::vector<uint8_t>(bytes, bytes + inSize)});
}

void COClearIncomingP2PPacketsForTest()
{
  TestQueue().clear();
}
