/*
 * Builds and parses length-prefixed binary messages, runs an in-memory lobby and relay service on
 * them, and serves that service over loopback TCP. Bytes arrive through Receive, which feeds the
 * peer's framer and passes each whole message to Handle; answers gather in the peers' outgoing
 * buffers until TakeOutgoing fetches them. AddPeer must come before Receive, and a peer must say
 * hello before any other message is taken. Statistics and leaderboards can also be kept in a text
 * store that is rewritten whole after a change. The socket loop at the end owns the connections
 * and drops clients that send malformed data or do not read.
 */
#include "compat/CompatOnlineService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

// ---- Message building and reading ----

COSWriter::COSWriter(uint8_t inKind)
{
  // Four bytes are held free for the body length, which Finish fills in once it is known. The kind
  // follows at index 4, so the body starts at index 5.
  mBytes.assign(4, 0);
  mBytes.push_back(inKind);
}

COSWriter& COSWriter::U8(uint8_t inValue)
{
  mBytes.push_back(inValue);
  return *this;
}

COSWriter& COSWriter::U16(uint16_t inValue)
{
  // Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12. The wider writers
  // do the same.
  for (int i = 0; i < 2; ++i)
    mBytes.push_back(uint8_t(inValue >> (8 * i)));
  return *this;
}

COSWriter& COSWriter::U32(uint32_t inValue)
{
  for (int i = 0; i < 4; ++i)
    mBytes.push_back(uint8_t(inValue >> (8 * i)));
  return *this;
}

COSWriter& COSWriter::U64(uint64_t inValue)
{
  for (int i = 0; i < 8; ++i)
    mBytes.push_back(uint8_t(inValue >> (8 * i)));
  return *this;
}

COSWriter& COSWriter::Text(const std::string& inText)
{
  // The length travels in one byte, so a longer text is cut to its first 255 bytes rather than
  // given a length that does not match it.
  const uint32_t size = uint32_t(std::min<size_t>(inText.size(), 255));
  U8(uint8_t(size));
  return Raw(inText.data(), size);
}

COSWriter& COSWriter::Bytes(const void* inData, uint32_t inSize)
{
  // The same cut for a two-byte length: at most 65535 bytes are written, and the length always
  // agrees with them.
  const uint32_t size = std::min<uint32_t>(inSize, 65535);
  U16(uint16_t(size));
  return Raw(inData, size);
}

COSWriter& COSWriter::Raw(const void* inData, uint32_t inSize)
{
  const uint8_t* bytes = static_cast<const uint8_t*>(inData);
  if (inSize)
    mBytes.insert(mBytes.end(), bytes, bytes + inSize);
  return *this;
}

// Writes the body length over the four bytes held free at the front; the header itself does not
// count. A message with one U64 is 13 bytes long and carries the length 8. The answered reference
// points into the writer, so it must be used or copied while the writer lives.
const std::vector<uint8_t>& COSWriter::Finish()
{
  const uint32_t body = uint32_t(mBytes.size() - 5);
  for (int i = 0; i < 4; ++i)
    mBytes[i] = uint8_t(body >> (8 * i));
  return mBytes;
}

bool COSReader::Raw(void* outData, uint32_t inSize)
{
  // Compared with what is left instead of adding to the position, so a huge size cannot wrap
  // around. A refused read moves nothing.
  if (inSize > mSize - mPosition)
    return false;
  if (inSize)
    std::memcpy(outData, mData + mPosition, inSize);
  mPosition += inSize;
  return true;
}

bool COSReader::U8(uint8_t& outValue)
{
  return Raw(&outValue, 1);
}

bool COSReader::U16(uint16_t& outValue)
{
  uint8_t b[2];
  if (!Raw(b, 2))
    return false;
  outValue = uint16_t(b[0] | (b[1] << 8));
  return true;
}

bool COSReader::U32(uint32_t& outValue)
{
  uint8_t b[4];
  if (!Raw(b, 4))
    return false;
  // Built from the last byte down, because the lowest byte came first: 78 56 34 12 gives
  // 0x12345678.
  outValue = 0;
  for (int i = 3; i >= 0; --i)
    outValue = (outValue << 8) | b[i];
  return true;
}

bool COSReader::U64(uint64_t& outValue)
{
  uint8_t b[8];
  if (!Raw(b, 8))
    return false;
  outValue = 0;
  for (int i = 7; i >= 0; --i)
    outValue = (outValue << 8) | b[i];
  return true;
}

bool COSReader::Text(std::string& outText)
{
  uint8_t size = 0;
  if (!U8(size))
    return false;
  // The text is resized before its bytes are known to be there, so after a failed read it holds no
  // usable value.
  outText.resize(size);
  return Raw(outText.data(), size);
}

bool COSReader::Bytes(std::vector<uint8_t>& outData)
{
  uint16_t size = 0;
  if (!U16(size))
    return false;
  outData.resize(size);
  return Raw(outData.data(), size);
}

void COSFramer::Feed(const void* inData, uint32_t inSize)
{
  const uint8_t* bytes = static_cast<const uint8_t*>(inData);
  if (inSize)
    mPending.insert(mPending.end(), bytes, bytes + inSize);
}

// Takes one message off the front of the pending bytes. Answers 1 with a message, 0 when more
// bytes are needed and -1 when the announced length is over the limit. After -1 the bytes stay in
// place, so the stream cannot go on and Receive removes the peer.
int COSFramer::Next(uint8_t& outKind, std::vector<uint8_t>& outBody)
{
  if (mPending.size() < 5)
    return 0;
  // Each byte is widened before it is shifted; as a plain int, a top byte of 0x80 or more would
  // reach the sign bit.
  const uint32_t length = uint32_t(mPending[0]) | uint32_t(mPending[1]) << 8 | uint32_t(mPending[2]) << 16 |
                          uint32_t(mPending[3]) << 24;
  // Checked as soon as the header is there, so the framer does not go on gathering bytes for a
  // body it would refuse anyway.
  if (length > COS_MAX_MESSAGE)
    return -1;
  if (mPending.size() < 5 + size_t(length))
    return 0;
  outKind = mPending[4];
  outBody.assign(mPending.begin() + 5, mPending.begin() + 5 + length);
  mPending.erase(mPending.begin(), mPending.begin() + 5 + length);
  return 1;
}

// ---- The service ----

namespace
{
// The low 56 bits of an id hold its serial or hash; the top byte holds its kind.
const uint64_t kIdMask = (uint64_t(1) << 56) - 1;

// Kind 2 with serial 5 gives 0x0200000000000005. Keeping the kind in the id lets ReadStoreText
// refuse an id that is not a user's.
uint64_t MakeId(uint8_t inKind, uint64_t inSerial)
{
  return uint64_t(inKind) << 56 | (inSerial & kIdMask);
}

bool IsLoopback(uint32_t inIPv4)
{
  return (inIPv4 >> 24) == 127;
}

// The length is given explicitly because a ticket is random binary data; a zero byte inside it
// must not end the key.
std::string TicketKey(const uint8_t* inTicket)
{
  return std::string(reinterpret_cast<const char*>(inTicket), 16);
}
}  // namespace

uint64_t COOnlineService::UserIdForName(const std::string& inName)
{
  // FNV-1a: the same name gives the same id in every run, with or without a store.
  uint64_t hash = 14695981039346656037ull;
  // Read as unsigned, so that bytes above 127 do not get sign-extended and change the hash on some
  // machines.
  for (unsigned char c : inName)
  {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  hash &= kIdMask;
  // A hash whose low 56 bits are all zero becomes 1, so the part below the kind is not empty for
  // any name.
  return MakeId(ECOSId_User, hash ? hash : 1);
}

// Answers 0 for an address outside loopback, and the caller must then close the connection. The
// number is the key for all later calls about this peer.
uint32_t COOnlineService::AddPeer(uint32_t inIPv4)
{
  if (!IsLoopback(inIPv4))
    return 0;
  const uint32_t id = mNextPeer++;
  // Indexing alone creates the entry; it has no user until a hello is accepted.
  mPeers[id];
  return id;
}

uint64_t COOnlineService::UserOf(uint32_t inPeer) const
{
  auto found = mPeers.find(inPeer);
  return found == mPeers.end() ? 0 : found->second.mUser;
}

uint32_t COOnlineService::PeerOfUser(uint64_t inUser) const
{
  // Peers that have not said hello carry user 0, so without this test a search for user 0 would
  // find one of them.
  if (!inUser)
    return 0;
  for (const auto& [id, peer] : mPeers)
    if (peer.mUser == inUser)
      return id;
  return 0;
}

std::string COOnlineService::PersonaOf(uint64_t inUser) const
{
  // A user who is not connected has peer 0, which is not found here, and so gets an empty name.
  auto found = mPeers.find(PeerOfUser(inUser));
  return found == mPeers.end() ? std::string() : found->second.mPersona;
}

const COSLobby* COOnlineService::FindLobby(uint64_t inLobby) const
{
  auto found = mLobbies.find(inLobby);
  return found == mLobbies.end() ? nullptr : &found->second;
}

const COSGameServer* COOnlineService::FindServer(uint64_t inServer) const
{
  auto found = mServers.find(inServer);
  return found == mServers.end() ? nullptr : &found->second;
}

// Appends to the peer's outgoing buffer; nothing reaches a socket here. Messages to an unknown
// peer or to one already marked as overflowed are dropped silently.
void COOnlineService::Send(uint32_t inPeer, const std::vector<uint8_t>& inMessage)
{
  auto found = mPeers.find(inPeer);
  if (found == mPeers.end() || found->second.mOverflowed)
    return;
  Peer& peer = found->second;
  // A reply the client does not read is not kept past the hard cap: the client is marked and
  // dropped once the message at hand is handled (a handler never removes a peer).
  if (peer.mOutgoing.size() + inMessage.size() > COS_MAX_OUTGOING_BYTES)
  {
    peer.mOverflowed = true;
    // Swapping with an empty vector gives the memory back at once; clear would keep the capacity.
    std::vector<uint8_t>().swap(peer.mOutgoing);
    return;
  }
  peer.mOutgoing.insert(peer.mOutgoing.end(), inMessage.begin(), inMessage.end());
}

size_t COOnlineService::WaitingBytes(uint32_t inPeer) const
{
  auto found = mPeers.find(inPeer);
  return found == mPeers.end() ? 0 : found->second.mOutgoing.size();
}

bool COOnlineService::IsOverflowed(uint32_t inPeer) const
{
  auto found = mPeers.find(inPeer);
  return found != mPeers.end() && found->second.mOverflowed;
}

void COOnlineService::SendToUser(uint64_t inUser, const std::vector<uint8_t>& inMessage)
{
  if (const uint32_t peer = PeerOfUser(inUser))
    Send(peer, inMessage);
}

// Hands over the buffer by swapping, without a copy, and leaves an empty one. The datagram count
// goes back to zero with it, because the datagrams it counted have left the queue. An unknown peer
// gives an empty result.
std::vector<uint8_t> COOnlineService::TakeOutgoing(uint32_t inPeer)
{
  std::vector<uint8_t> out;
  auto found = mPeers.find(inPeer);
  if (found != mPeers.end())
  {
    out.swap(found->second.mOutgoing);
    found->second.mWaitingDatagrams = 0;
  }
  return out;
}

// Writes one lobby record: the fixed fields, then a counted list of members with their names, then
// a counted list of key and value pairs. Both counts are one byte, so the caps on members and on
// entries must stay at or below 255. The same record is used alone and inside lobby lists, and any
// change to it must be matched by its reader.
void COOnlineService::WriteLobby(COSWriter& ioWriter, const COSLobby& inLobby) const
{
  ioWriter.U64(inLobby.mId)
      .U64(inLobby.mOwner)
      .U32(inLobby.mServerIP)
      .U16(inLobby.mServerPort)
      .U64(inLobby.mServer);
  ioWriter.U8(uint8_t(inLobby.mMembers.size()));
  for (uint64_t member : inLobby.mMembers)
    ioWriter.U64(member).Text(PersonaOf(member));
  ioWriter.U8(uint8_t(inLobby.mData.size()));
  for (const auto& [key, value] : inLobby.mData)
    ioWriter.Text(key).Text(value);
}

// Sends the full lobby record to every member, and the change notice to every member except the
// one it is about. The record goes first, so a member's copy is already up to date when the notice
// arrives. Change bits of 0 mean that only data changed, and no notice is sent.
void COOnlineService::BroadcastLobby(const COSLobby& inLobby, uint8_t inChangeBits, uint64_t inChanged,
                                     uint64_t inMaker)
{
  COSWriter state(ECOS_LobbyState);
  WriteLobby(state, inLobby);
  // This refers to bytes inside the writer, which lives to the end of the method, so the message
  // is built once for all members.
  const std::vector<uint8_t>& stateMessage = state.Finish();
  COSWriter chat(ECOS_ChatUpdate);
  chat.U64(inLobby.mId).U64(inChanged).U64(inMaker).U8(inChangeBits);
  const std::vector<uint8_t>& chatMessage = chat.Finish();
  for (uint64_t member : inLobby.mMembers)
  {
    SendToUser(member, stateMessage);
    if (inChangeBits && member != inChanged)
      SendToUser(member, chatMessage);
  }
}

// Takes a user out of a lobby and tells those who stay. An unknown lobby or a user who is not in
// it is passed over. The user is removed before the broadcast and so hears nothing of it.
void COOnlineService::Leave(uint64_t inLobby, uint64_t inUser, uint8_t inBits)
{
  auto found = mLobbies.find(inLobby);
  if (found == mLobbies.end())
    return;
  COSLobby& lobby = found->second;
  auto member = std::find(lobby.mMembers.begin(), lobby.mMembers.end(), inUser);
  if (member == lobby.mMembers.end())
    return;
  lobby.mMembers.erase(member);
  if (lobby.mMembers.empty())
  {
    // The last member takes the lobby along. The lobby reference is dead after this, hence the
    // return before the owner check and the broadcast.
    mLobbies.erase(found);
    return;
  }
  // The longest-standing member takes over a lobby whose owner went.
  if (lobby.mOwner == inUser)
    lobby.mOwner = lobby.mMembers.front();
  BroadcastLobby(lobby, inBits, inUser, inUser);
}

// Forgets a connection and what belonged to it: lobby memberships, game servers and unspent
// tickets. Stored statistics and scores stay. Calling it for a peer already gone does nothing, so
// the socket loop need not track who removed it.
void COOnlineService::RemovePeer(uint32_t inPeer)
{
  auto found = mPeers.find(inPeer);
  if (found == mPeers.end())
    return;
  const uint64_t user = found->second.mUser;
  // Erased before the lobbies are left, so nothing more is queued for this peer while the others
  // are told. The user was copied out above because the entry is gone now.
  mPeers.erase(found);
  if (!user)
    return;
  // The lobby ids are gathered first because Leave may erase a lobby, which must not happen while
  // this loop walks the map.
  std::vector<uint64_t> lobbies;
  for (const auto& [id, lobby] : mLobbies)
    if (std::find(lobby.mMembers.begin(), lobby.mMembers.end(), user) != lobby.mMembers.end())
      lobbies.push_back(id);
  for (uint64_t lobby : lobbies)
    Leave(lobby, user, 0x04);
  // erase answers the next entry, so the loop advances correctly whether or not this one is
  // removed.
  for (auto server = mServers.begin(); server != mServers.end();)
    server = server->second.mOwnerPeer == inPeer ? mServers.erase(server) : std::next(server);
  for (auto ticket = mTickets.begin(); ticket != mTickets.end();)
    ticket = ticket->second.mUser == user ? mTickets.erase(ticket) : std::next(ticket);
}

// Takes any slice of the byte stream: part of a message is kept for the next call, and several
// messages are handled in a row. On false the peer is unknown or has just been removed, and its
// number must not be used for sending again.
bool COOnlineService::Receive(uint32_t inPeer, const void* inData, uint32_t inSize)
{
  auto found = mPeers.find(inPeer);
  if (found == mPeers.end())
    return false;
  found->second.mFramer.Feed(inData, inSize);
  for (;;)
  {
    uint8_t kind = 0;
    std::vector<uint8_t> body;
    // A handler may add peers' output but never removes a peer, so the reference holds.
    Peer& peer = mPeers.find(inPeer)->second;
    const int next = peer.mFramer.Next(kind, body);
    if (next == 0)
      return true;
    // A body that Handle rejects ends the connection just like a bad length does, and messages
    // still waiting behind it are not handled.
    if (next < 0 || !Handle(inPeer, peer, kind, body))
    {
      RemovePeer(inPeer);
      return false;
    }
  }
}

// Carries out one message. False means it was malformed or not allowed at this point, and costs
// the sender its connection; a well-formed request that is merely refused answers true, with or
// without a reply. Each case reads its whole body and checks that nothing is left over before it
// changes any state, and a new case should do the same.
bool COOnlineService::Handle(uint32_t inPeer, Peer& ioPeer, uint8_t inKind,
                             const std::vector<uint8_t>& inBody)
{
  COSReader in(inBody.data(), uint32_t(inBody.size()));
  if (inKind == ECOS_Hello)
  {
    std::string name;
    // A second hello on a signed-in connection counts as malformed.
    if (!in.Text(name) || !in.AtEnd() || ioPeer.mUser || name.empty() || name.size() > COS_MAX_NAME)
      return false;
    const uint64_t user = UserIdForName(name);
    // One connection per user: a second one with the name is refused, not merged.
    if (PeerOfUser(user))
    {
      // User 0 in the welcome means refused. The connection stays open without a user, so the
      // client may try another name.
      Send(inPeer, COSWriter(ECOS_Welcome).U64(0).Finish());
      return true;
    }
    ioPeer.mUser = user;
    ioPeer.mPersona = name;
    Send(inPeer, COSWriter(ECOS_Welcome).U64(user).Finish());
    return true;
  }
  // Everything else needs a signed-in user.
  if (!ioPeer.mUser)
    return false;
  const uint64_t me = ioPeer.mUser;
  switch (inKind)
  {
    case ECOS_CreateLobby:
    {
      uint8_t maxMembers = 0;
      if (!in.U8(maxMembers) || !in.AtEnd())
        return false;
      // Works once: the flag is cleared by the creation that it makes fail.
      if (mFailNextLobbyCreation)
      {
        mFailNextLobbyCreation = false;
        Send(inPeer, COSWriter(ECOS_LobbyCreated).U8(2).U64(0).Finish());
        return true;
      }
      // Counts lobbies owned, not joined. One inherited from an owner who left counts as well.
      const size_t owned = size_t(std::count_if(mLobbies.begin(), mLobbies.end(),
                                                [&](const auto& entry) { return entry.second.mOwner == me; }));
      if (owned >= COS_MAX_LOBBIES_PER_USER)
      {
        Send(inPeer, COSWriter(ECOS_LobbyCreated).U8(2).U64(0).Finish());
        return true;
      }
      COSLobby lobby;
      lobby.mId = MakeId(ECOSId_Lobby, mNextLobby++);
      lobby.mOwner = me;
      // A request for 0 members becomes 1, since the creator is always inside; a request above the
      // cap is lowered to it.
      lobby.mMaxMembers = std::clamp<uint32_t>(maxMembers, 1, COS_MAX_LOBBY_MEMBERS);
      lobby.mMembers.push_back(me);
      const uint64_t id = lobby.mId;
      mLobbies[id] = lobby;
      // The lobby's record first, so that its creator knows the owner when told of the
      // creation; then the creator enters its lobby, as it would on any platform.
      COSWriter state(ECOS_LobbyState);
      WriteLobby(state, mLobbies[id]);
      Send(inPeer, state.Finish());
      Send(inPeer, COSWriter(ECOS_LobbyCreated).U8(1).U64(id).Finish());
      Send(inPeer, COSWriter(ECOS_LobbyEnter).U64(id).U8(1).Finish());
      return true;
    }
    case ECOS_JoinLobby:
    {
      uint64_t id = 0;
      if (!in.U64(id) || !in.AtEnd())
        return false;
      auto found = mLobbies.find(id);
      if (found == mLobbies.end())
      {
        // The answer codes of this case are 1 for entered, 2 for no such lobby and 4 for full.
        Send(inPeer, COSWriter(ECOS_LobbyEnter).U64(id).U8(2).Finish());
        return true;
      }
      COSLobby& lobby = found->second;
      if (std::find(lobby.mMembers.begin(), lobby.mMembers.end(), me) == lobby.mMembers.end())
      {
        if (lobby.mMembers.size() >= lobby.mMaxMembers)
        {
          Send(inPeer, COSWriter(ECOS_LobbyEnter).U64(id).U8(4).Finish());
          return true;
        }
        lobby.mMembers.push_back(me);
        // Sent before the enter answer below, so the newcomer holds the lobby's record by the time
        // it is told that it is in.
        BroadcastLobby(lobby, 0x01, me, me);
      }
      else
      {
        // Joining again as a member changes nothing: only the asker gets a fresh record, and the
        // others are not told.
        COSWriter state(ECOS_LobbyState);
        WriteLobby(state, lobby);
        Send(inPeer, state.Finish());
      }
      Send(inPeer, COSWriter(ECOS_LobbyEnter).U64(id).U8(1).Finish());
      return true;
    }
    case ECOS_LeaveLobby:
    {
      uint64_t id = 0;
      if (!in.U64(id) || !in.AtEnd())
        return false;
      // The bits tell the others how the user went: 0x02 for leaving by request, 0x04 when
      // RemovePeer does it for a closed connection.
      Leave(id, me, 0x02);
      return true;
    }
    case ECOS_SetLobbyData:
    {
      uint64_t id = 0;
      std::string key, value;
      if (!in.U64(id) || !in.Text(key) || !in.Text(value) || !in.AtEnd())
        return false;
      auto found = mLobbies.find(id);
      // Only the owner writes its lobby; anyone else's attempt is ignored.
      if (found == mLobbies.end() || found->second.mOwner != me || key.empty() || key.size() > COS_MAX_NAME)
        return true;
      COSLobby& lobby = found->second;
      auto entry = std::find_if(lobby.mData.begin(), lobby.mData.end(),
                                [&](const std::pair<std::string, std::string>& e) { return e.first == key; });
      // A known key can be overwritten even when all 64 entries are taken; only a new key is
      // turned away then. The broadcast follows in both cases, so the owner sees what the lobby
      // really holds.
      if (entry != lobby.mData.end())
        entry->second = value;
      else if (lobby.mData.size() < 64)
        lobby.mData.emplace_back(key, value);
      BroadcastLobby(lobby, 0, 0, 0);
      return true;
    }
    case ECOS_SetLobbyServer:
    {
      uint64_t id = 0, server = 0;
      uint32_t ip = 0;
      uint16_t port = 0;
      if (!in.U64(id) || !in.U32(ip) || !in.U16(port) || !in.U64(server) || !in.AtEnd())
        return false;
      auto found = mLobbies.find(id);
      if (found == mLobbies.end() || found->second.mOwner != me)
        return true;
      found->second.mServerIP = ip;
      found->second.mServerPort = port;
      found->second.mServer = server;
      BroadcastLobby(found->second, 0, 0, 0);
      return true;
    }
    case ECOS_RequestLobbies:
    {
      uint8_t count = 0;
      if (!in.U8(count))
        return false;
      std::vector<std::pair<std::string, std::string>> filters(count);
      for (auto& [key, value] : filters)
        if (!in.Text(key) || !in.Text(value))
          return false;
      if (!in.AtEnd())
        return false;
      std::vector<const COSLobby*> matches;
      for (const auto& [id, lobby] : mLobbies)
      {
        // Every filter must match, so a request without filters lists all lobbies. A lobby that
        // lacks a key fails that filter even when the wanted value is empty.
        bool all = true;
        for (const auto& filter : filters)
        {
          auto entry = std::find_if(lobby.mData.begin(), lobby.mData.end(),
                                    [&](const std::pair<std::string, std::string>& e)
                                    { return e.first == filter.first; });
          if (entry == lobby.mData.end() || entry->second != filter.second)
          {
            all = false;
            break;
          }
        }
        if (all)
          matches.push_back(&lobby);
      }
      // A list must fit one message: the oldest lobbies that fit are answered.
      COSWriter list(ECOS_LobbyList);
      // Starts at 2 for the count that precedes the records in the body.
      uint32_t total = 2;
      std::vector<uint8_t> body;
      uint16_t listed = 0;
      for (const COSLobby* lobby : matches)
      {
        // The writer serves only as a scratch buffer here: its five header bytes are cut off and
        // the bare record is kept. A lobby without data whose one member is called Ann takes 44
        // bytes, so the total goes from 2 to 46.
        COSWriter record(0);
        WriteLobby(record, *lobby);
        const std::vector<uint8_t>& bytes = record.Finish();
        if (total + bytes.size() - 5 > COS_MAX_MESSAGE)
          break;
        total += uint32_t(bytes.size() - 5);
        body.insert(body.end(), bytes.begin() + 5, bytes.end());
        ++listed;
      }
      // The count can be written only now, once it is known how many records fitted.
      list.U16(listed).Raw(body.data(), uint32_t(body.size()));
      Send(inPeer, list.Finish());
      return true;
    }
    case ECOS_SendP2P:
    {
      uint64_t to = 0;
      uint8_t sendType = 0;
      std::vector<uint8_t> data;
      if (!in.U64(to) || !in.U8(sendType) || !in.Bytes(data) || !in.AtEnd())
        return false;
      auto target = mPeers.find(PeerOfUser(to));
      // A datagram may be lost: one past either cap of its receiver's queue is dropped.
      if (target == mPeers.end() || target->second.mWaitingDatagrams >= COS_MAX_WAITING_DATAGRAMS ||
          target->second.mOutgoing.size() + 15 + data.size() > COS_MAX_WAITING_BYTES)
      {
        // The 15 in the size test is the message around the data: 5 header bytes, 8 for the sender
        // and 2 for the length. A user who is not connected counts as a drop too, and the sender
        // is not told.
        ++mDroppedDatagrams;
        return true;
      }
      ++target->second.mWaitingDatagrams;
      // The sender's id comes from the connection's own sign-in, not from the message, so a client
      // cannot name someone else as the sender.
      Send(target->first, COSWriter(ECOS_P2P).U64(me).Bytes(data.data(), uint32_t(data.size())).Finish());
      return true;
    }
    case ECOS_CreateServer:
    {
      COSGameServer server;
      if (!in.U32(server.mIP) || !in.U16(server.mGamePort) || !in.U16(server.mQueryPort) ||
          !in.U16(server.mFlags) || !in.Text(server.mVersion) || !in.AtEnd())
        return false;
      // Parameters are only recorded: the service binds no port for a game server.
      const size_t kept = size_t(std::count_if(mServers.begin(), mServers.end(),
                                               [&](const auto& entry) { return entry.second.mOwnerPeer == inPeer; }));
      if (kept >= COS_MAX_SERVERS_PER_USER)
      {
        // Server 0 in the answer means that none was created.
        Send(inPeer, COSWriter(ECOS_ServerCreated).U64(0).Finish());
        return true;
      }
      server.mId = MakeId(ECOSId_GameServer, mNextServer++);
      server.mOwnerPeer = inPeer;
      mServers[server.mId] = server;
      Send(inPeer, COSWriter(ECOS_ServerCreated).U64(server.mId).Finish());
      return true;
    }
    case ECOS_RemoveServer:
    {
      uint64_t id = 0;
      if (!in.U64(id) || !in.AtEnd())
        return false;
      auto found = mServers.find(id);
      // A request for an unknown server or for another connection's server is passed over without
      // an answer.
      if (found != mServers.end() && found->second.mOwnerPeer == inPeer)
        mServers.erase(found);
      return true;
    }
    case ECOS_GetTicket:
    {
      uint64_t server = 0;
      if (!in.U64(server) || !in.AtEnd())
        return false;
      static std::random_device sRandom;
      uint8_t ticket[16];
      for (int i = 0; i < 16; i += 4)
      {
        // Four random words of 32 bits fill the 16 bytes.
        const uint32_t word = sRandom();
        std::memcpy(ticket + i, &word, 4);
      }
      // The ticket is bound to both its user and its server; the check must name the same pair to
      // succeed.
      mTickets[TicketKey(ticket)] = Ticket{me, server};
      Send(inPeer, COSWriter(ECOS_Ticket).U64(server).Raw(ticket, 16).Finish());
      return true;
    }
    case ECOS_CheckTicket:
    {
      uint64_t server = 0, user = 0;
      uint8_t ticket[16];
      if (!in.U64(server) || !in.U64(user) || !in.Raw(ticket, 16) || !in.AtEnd())
        return false;
      // Only the server's own process may spend tickets made for it.
      auto owned = mServers.find(server);
      // Stays false for a foreign server, an unknown ticket or a pair that does not match. The
      // asker gets the same answer in each case and is not told which it was.
      bool approved = false;
      if (owned != mServers.end() && owned->second.mOwnerPeer == inPeer)
      {
        auto found = mTickets.find(TicketKey(ticket));
        if (found != mTickets.end() && found->second.mUser == user && found->second.mServer == server)
        {
          approved = true;
          mTickets.erase(found);  // single use
        }
      }
      Send(inPeer, COSWriter(ECOS_TicketResult).U64(server).U64(user).U8(approved ? 1 : 0).Finish());
      return true;
    }
    case ECOS_SetPersona:
    {
      std::string name;
      if (!in.Text(name) || !in.AtEnd() || name.empty() || name.size() > COS_MAX_NAME)
        return false;
      ioPeer.mPersona = name;
      // Copied into a vector of its own because the temporary writer, which Finish refers into, is
      // gone after this statement.
      const std::vector<uint8_t> change = COSWriter(ECOS_PersonaChange).U64(me).U8(1).Text(name).Finish();
      // Remembers who has been told, so a member who shares two lobbies with this user gets the
      // change once. The user is in the list from the start because the next line already tells
      // them.
      std::vector<uint64_t> told{me};
      Send(inPeer, change);
      for (const auto& [id, lobby] : mLobbies)
      {
        if (std::find(lobby.mMembers.begin(), lobby.mMembers.end(), me) == lobby.mMembers.end())
          continue;
        for (uint64_t member : lobby.mMembers)
        {
          if (std::find(told.begin(), told.end(), member) != told.end())
            continue;
          told.push_back(member);
          SendToUser(member, change);
        }
      }
      return true;
    }
    case ECOS_RequestStats:
    {
      uint64_t game = 0;
      if (!in.U64(game) || !in.AtEnd())
        return false;
      SendUserStats(inPeer, me, game);
      return true;
    }
    case ECOS_StoreStats:
    {
      uint64_t game = 0;
      uint8_t count = 0;
      if (!in.U64(game) || !in.U8(count))
        return false;
      // Values are collected here first; if a later part of the message turns out malformed,
      // nothing of it has been stored.
      COSUserStats update;
      bool refused = false;
      for (uint8_t i = 0; i < count; ++i)
      {
        std::string name;
        uint8_t type = 0;
        uint32_t value = 0;
        if (!in.Text(name) || !in.U8(type) || !in.U32(value))
          return false;
        auto known = std::find_if(mStatDefinitions.begin(), mStatDefinitions.end(),
                                  [&](const COSStatDefinition& d) { return d.mName == name; });
        // An unknown name or a different type does not reject the whole message: that value is
        // left out, the rest is stored and the answer becomes 8.
        if (known == mStatDefinitions.end() || known->mType != type)
          refused = true;
        else
          update.mStats[name] = {type, value};
      }
      uint8_t achievements = 0;
      if (!in.U8(achievements))
        return false;
      for (uint8_t i = 0; i < achievements; ++i)
      {
        std::string name;
        uint8_t achieved = 0;
        if (!in.Text(name) || !in.U8(achieved))
          return false;
        auto known = std::find_if(mAchievementDefinitions.begin(), mAchievementDefinitions.end(),
                                  [&](const COSAchievementDefinition& d) { return d.mApiName == name; });
        if (known == mAchievementDefinitions.end() || achieved > 1)
          refused = true;
        else
          update.mAchieved[name] = achieved;
      }
      if (!in.AtEnd())
        return false;
      uint8_t result = refused ? 8 : 1;
      // A full store takes no new user; one already in it may always store.
      if (!mUserStats.count(me) && mUserStats.size() >= COS_MAX_STORED_USERS)
        result = 2;
      else
      {
        // Only the values named in the message are replaced, and the others keep what they had.
        // Indexing creates the user's record on the first store, even if every value was refused.
        COSUserStats& stats = mUserStats[me];
        for (const auto& [name, value] : update.mStats)
          stats.mStats[name] = value;
        for (const auto& [name, achieved] : update.mAchieved)
          stats.mAchieved[name] = achieved;
        // A failed write to disk takes precedence over the refused result. Without a store path,
        // saving counts as done.
        if (!SaveStore())
          result = 2;
      }
      Send(inPeer, COSWriter(ECOS_StatsStored).U64(game).U8(result).Finish());
      return true;
    }
    case ECOS_FindLeaderboard:
    {
      uint32_t call = 0;
      std::string name;
      uint8_t sort = 0, display = 0;
      if (!in.U32(call) || !in.Text(name) || !in.U8(sort) || !in.U8(display) || !in.AtEnd())
        return false;
      // A board's number is its position plus one, which leaves 0 for not found. Boards must
      // therefore only be added at the end: removing or reordering them would change the numbers
      // clients hold.
      uint64_t board = 0;
      for (size_t i = 0; i < mLeaderboards.size() && !board; ++i)
        if (mLeaderboards[i].mName == name)
          board = i + 1;
      // Reached only when no board has the name. An existing board is answered with its own sort
      // and display, whatever this request asks for. Bad settings or a full list leave the number
      // 0, and the client is told that nothing was found.
      if (!board && !name.empty() && name.size() <= COS_MAX_NAME && sort >= 1 && sort <= 2 && display >= 1 &&
          display <= 3 && mLeaderboards.size() < COS_MAX_LEADERBOARDS)
      {
        COSLeaderboard created;
        created.mName = name;
        created.mSort = sort;
        created.mDisplay = display;
        mLeaderboards.push_back(created);
        board = mLeaderboards.size();
        SaveStore();
      }
      Send(inPeer, COSWriter(ECOS_LeaderboardFound).U32(call).U64(board).U8(board ? 1 : 0).Finish());
      return true;
    }
    case ECOS_UploadScore:
    {
      uint64_t board = 0;
      uint8_t method = 0;
      uint32_t score = 0;
      if (!in.U64(board) || !in.U8(method) || !in.U32(score) || !in.AtEnd())
        return false;
      // An upload has no answer, so one with a bad board or method is simply passed over.
      if (board == 0 || board > mLeaderboards.size() || method < 1 || method > 2)
        return true;
      COSLeaderboard& target = mLeaderboards[board - 1];
      auto entry = target.mScores.find(me);
      if (entry == target.mScores.end())
      {
        if (target.mScores.size() >= COS_MAX_STORED_USERS)
          return true;
        // Scores travel as unsigned 32-bit words and are turned back into signed ones here:
        // 0xFFFFFFFB becomes -5.
        target.mScores[me] = COSScore{int32_t(score), ioPeer.mPersona};
      }
      else
      {
        const int32_t value = int32_t(score);
        // With sort 1 the lower score is better, otherwise the higher. If 90 is stored under sort
        // 1, an upload of 80 by method 1 replaces it and one of 95 does not; method 2 replaces it
        // either way. An equal score is not better.
        const bool better = target.mSort == 1 ? value < entry->second.mScore : value > entry->second.mScore;
        if (method == 2 || better)
          entry->second.mScore = value;
        // The name is refreshed even when the old score stands.
        entry->second.mPersona = ioPeer.mPersona;
      }
      SaveStore();
      return true;
    }
    case ECOS_DownloadScores:
    {
      uint32_t call = 0, first = 0, last = 0;
      uint64_t board = 0;
      uint8_t type = 0;
      if (!in.U32(call) || !in.U64(board) || !in.U8(type) || !in.U32(first) || !in.U32(last) || !in.AtEnd())
        return false;
      // Sorting happens on a copy, so the board itself keeps its order. An unknown board leaves
      // this empty and is answered with zero rows.
      std::vector<std::pair<uint64_t, COSScore>> ranked;
      if (board != 0 && board <= mLeaderboards.size())
      {
        const COSLeaderboard& source = mLeaderboards[board - 1];
        ranked.assign(source.mScores.begin(), source.mScores.end());
        const bool ascending = source.mSort == 1;
        // A stable sort keeps equal scores in the order the board holds them. They still get
        // separate ranks: 50, 50 and 40 in descending order rank 1, 2 and 3.
        std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& inA, const auto& inB)
                         { return ascending ? inA.second.mScore < inB.second.mScore : inA.second.mScore > inB.second.mScore; });
      }
      COSWriter answer(ECOS_ScoresDownloaded);
      std::vector<uint8_t> rows;
      uint16_t count = 0;
      for (size_t i = 0; i < ranked.size() && count < COS_MAX_DOWNLOAD_ROWS; ++i)
      {
        // The rank is the place in the whole board, counted before any row is left out, so a
        // friends list may show ranks such as 4 and 17.
        const uint32_t rank = uint32_t(i + 1);
        bool wanted = false;
        // Type 0 asks for the ranks first to last, both included and counted from 1. Type 2
        // ignores the range and takes the user and their friends. Any other type gets no rows.
        if (type == 0)
          wanted = rank >= first && rank <= last;
        else if (type == 2)
          wanted = ranked[i].first == me || AreFriends(me, ranked[i].first);
        if (!wanted)
          continue;
        COSWriter row(0);
        row.U64(ranked[i].first).Text(ranked[i].second.mPersona).U32(rank).U32(uint32_t(ranked[i].second.mScore));
        const std::vector<uint8_t>& bytes = row.Finish();
        rows.insert(rows.end(), bytes.begin() + 5, bytes.end());
        ++count;
      }
      answer.U32(call).U64(board).U16(count).Raw(rows.data(), uint32_t(rows.size()));
      Send(inPeer, answer.Finish());
      return true;
    }
    default:
      // An unknown kind is treated as malformed and ends the connection.
      return false;
  }
}

bool COOnlineService::AreFriends(uint64_t inA, uint64_t inB) const
{
  // One lookup is enough because LoadFriends stores each pair in both directions.
  return mFriends.count({inA, inB}) != 0;
}

// Answers with every defined statistic and achievement, not only the stored ones, because this is
// how a client learns their names and types. A user with nothing stored gets result 2 and zeros
// throughout.
void COOnlineService::SendUserStats(uint32_t inPeer, uint64_t inUser, uint64_t inGame)
{
  auto found = mUserStats.find(inUser);
  const COSUserStats* stats = found == mUserStats.end() ? nullptr : &found->second;
  COSWriter answer(ECOS_UserStats);
  answer.U64(inGame).U8(stats ? 1 : 2).U8(uint8_t(mStatDefinitions.size()));
  for (const COSStatDefinition& definition : mStatDefinitions)
  {
    uint32_t value = 0;
    if (stats)
    {
      auto stored = stats->mStats.find(definition.mName);
      // A value stored under another type is sent as 0. That can happen when the definitions
      // changed after it was stored, and reading its bits as the new type would give nonsense.
      if (stored != stats->mStats.end() && stored->second.first == definition.mType)
        value = stored->second.second;
    }
    answer.Text(definition.mName).U8(definition.mType).U32(value);
  }
  answer.U8(uint8_t(mAchievementDefinitions.size()));
  for (const COSAchievementDefinition& definition : mAchievementDefinitions)
  {
    uint8_t achieved = 0;
    if (stats)
    {
      auto stored = stats->mAchieved.find(definition.mApiName);
      achieved = stored != stats->mAchieved.end() ? stored->second : 0;
    }
    answer.Text(definition.mApiName).Text(definition.mName).Text(definition.mDescription).U8(achieved);
  }
  Send(inPeer, answer.Finish());
}

const COSUserStats* COOnlineService::FindUserStats(uint64_t inUser) const
{
  auto found = mUserStats.find(inUser);
  return found == mUserStats.end() ? nullptr : &found->second;
}

// ---- Definitions and the store ----

namespace
{
// Answers at least one field, even for an empty line, so callers may look at the first without a
// check. Empty fields are kept: a name, two tabs and a second name give three fields, the middle
// one empty.
std::vector<std::string> SplitTabs(const std::string& inLine)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;)
  {
    const size_t tab = inLine.find('\t', start);
    fields.push_back(inLine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos)
      return fields;
    start = tab + 1;
  }
}

// Store lines are split at blanks, so names are written as hex digits to survive spaces and line
// breaks: Ann becomes 416e6e. An empty text becomes a dash, since an empty word would vanish from
// the line.
std::string Hex(const std::string& inText)
{
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : inText)
  {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out.empty() ? "-" : out;
}

// The reverse of Hex, and as strict: an odd length, upper-case digits or an empty word fail. On
// failure the output may hold the part decoded so far.
bool Unhex(const std::string& inHex, std::string& outText)
{
  outText.clear();
  if (inHex == "-")
    return true;
  if (inHex.empty() || inHex.size() % 2)
    return false;
  for (size_t i = 0; i < inHex.size(); i += 2)
  {
    int value = 0;
    for (size_t j = i; j < i + 2; ++j)
    {
      const char c = inHex[j];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0)
        return false;
      // The digits 4 and 1 give 4 * 16 + 1 = 65, the letter A.
      value = value * 16 + digit;
    }
    outText.push_back(char(value));
  }
  return true;
}

// The width must match exactly, which catches shortened numbers and also bounds the value: with at
// most 16 digits, as the callers ask, 64 bits cannot overflow.
bool ParseHexNumber(const std::string& inText, size_t inDigits, uint64_t& outValue)
{
  if (inText.size() != inDigits)
    return false;
  outValue = 0;
  for (char c : inText)
  {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0)
      return false;
    outValue = outValue * 16 + uint64_t(digit);
  }
  return true;
}
}  // namespace

namespace
{
// The next line of a definitions or friends file that holds data: carriage returns dropped, blank
// and '#' lines passed over; ioNumber counts every line read, for the error text.
bool NextDataLine(std::istringstream& ioLines, std::string& outLine, int& ioNumber)
{
  while (std::getline(ioLines, outLine))
  {
    ++ioNumber;
    if (!outLine.empty() && outLine.back() == '\r')
      outLine.pop_back();
    if (!outLine.empty() && outLine[0] != '#')
      return true;
  }
  return false;
}
}  // namespace

// Reads lines of tab-separated fields: int or float with a name, or achievement with its API name,
// display name and description. It is all or nothing: the first bad line fails the load, and the
// definitions in use stay as they were.
bool COOnlineService::LoadDefinitions(const std::string& inText, std::string& outError)
{
  std::vector<COSStatDefinition> stats;
  std::vector<COSAchievementDefinition> achievements;
  std::istringstream lines(inText);
  std::string line;
  int number = 0;
  while (NextDataLine(lines, line, number))
  {
    const std::vector<std::string> fields = SplitTabs(line);
    bool good = false;
    if (fields[0] == "achievement" && fields.size() == 4)
    {
      good = !fields[1].empty() && fields[1].size() <= COS_MAX_NAME && fields[2].size() <= COS_MAX_NAME &&
             fields[3].size() <= COS_MAX_DESCRIPTION && achievements.size() < COS_MAX_ACHIEVEMENTS;
      // Refuses an API name that an earlier line has already defined. Statistics get the same
      // check among themselves below.
      for (const COSAchievementDefinition& a : achievements)
        good = good && a.mApiName != fields[1];
      if (good)
        achievements.push_back({fields[1], fields[2], fields[3]});
    }
    else if ((fields[0] == "int" || fields[0] == "float") && fields.size() == 2)
    {
      good = !fields[1].empty() && fields[1].size() <= COS_MAX_NAME && stats.size() < COS_MAX_STATS;
      for (const COSStatDefinition& d : stats)
        good = good && d.mName != fields[1];
      if (good)
        stats.push_back({fields[1], uint8_t(fields[0] == "float" ? 1 : 0)});
    }
    if (!good)
    {
      // The number counts comment and blank lines too, so it matches what an editor shows. The
      // quoted text is cut to 80 bytes.
      outError = "line " + std::to_string(number) + ": " + line.substr(0, 80);
      return false;
    }
  }
  mStatDefinitions = std::move(stats);
  mAchievementDefinitions = std::move(achievements);
  return true;
}

// Each line names two different users, separated by a tab. The names are turned into ids directly,
// so the users need not have signed in before. As with the definitions, a bad line leaves the old
// set in place.
bool COOnlineService::LoadFriends(const std::string& inText, std::string& outError)
{
  std::set<std::pair<uint64_t, uint64_t>> friends;
  std::istringstream lines(inText);
  std::string line;
  int number = 0;
  while (NextDataLine(lines, line, number))
  {
    const std::vector<std::string> fields = SplitTabs(line);
    // The limit is doubled because every pair takes two entries in the set.
    if (fields.size() != 2 || fields[0].empty() || fields[1].empty() || fields[0].size() > COS_MAX_NAME ||
        fields[1].size() > COS_MAX_NAME || fields[0] == fields[1] || friends.size() >= 2 * COS_MAX_FRIEND_PAIRS)
    {
      outError = "line " + std::to_string(number) + ": " + line.substr(0, 80);
      return false;
    }
    const uint64_t a = UserIdForName(fields[0]);
    const uint64_t b = UserIdForName(fields[1]);
    friends.insert({a, b});
    friends.insert({b, a});
  }
  mFriends = std::move(friends);
  return true;
}

// Writes the whole store as text: a header line, each user followed by their statistics and
// achievements, then each board followed by its scores. The dependent lines carry no owner and
// belong to the user or board line above them, so their order matters. Boards keep their order as
// well, which keeps their numbers the same after a restart.
std::string COOnlineService::StoreText() const
{
  std::string out = "zonline store 1\n";
  // Room for the longest piece, the score prefix: 16 digits, a blank, 8 digits, a blank and the
  // closing zero make 27 bytes.
  char number[32];
  for (const auto& [user, stats] : mUserStats)
  {
    std::snprintf(number, sizeof(number), "%016llx", static_cast<unsigned long long>(user));
    out += std::string("user ") + number + "\n";
    for (const auto& [name, value] : stats.mStats)
    {
      std::snprintf(number, sizeof(number), " %u %08x", unsigned(value.first), unsigned(value.second));
      out += "stat " + Hex(name) + number + "\n";
    }
    for (const auto& [name, achieved] : stats.mAchieved)
      out += "ach " + Hex(name) + (achieved ? " 1\n" : " 0\n");
  }
  for (const COSLeaderboard& board : mLeaderboards)
  {
    out += "board " + Hex(board.mName) + " " + std::to_string(board.mSort) + " " + std::to_string(board.mDisplay) + "\n";
    for (const auto& [user, score] : board.mScores)
    {
      std::snprintf(number, sizeof(number), "%016llx %08x ", static_cast<unsigned long long>(user),
                    unsigned(uint32_t(score.mScore)));
      out += std::string("score ") + number + Hex(score.mPersona) + "\n";
    }
  }
  return out;
}

// Reads back what StoreText writes and accepts nothing else but blank lines. Everything goes into
// local containers first, so a malformed text leaves the data in memory untouched.
bool COOnlineService::ReadStoreText(const std::string& inText)
{
  std::map<uint64_t, COSUserStats> users;
  std::vector<COSLeaderboard> boards;
  std::istringstream lines(inText);
  std::string line;
  if (!std::getline(lines, line) || line != "zonline store 1")
    return false;
  // The user whose lines are being read. The pointer stays valid while users are added, because a
  // map does not move its elements.
  COSUserStats* current = nullptr;
  while (std::getline(lines, line))
  {
    std::istringstream words(line);
    std::string kind, first, second, third, extra;
    // No line has more than four words, so a fifth one marks it as malformed. Words that are not
    // there stay empty, which the tests below rely on.
    words >> kind >> first >> second >> third >> extra;
    if (!extra.empty())
      return false;
    uint64_t value = 0;
    std::string name;
    if (kind == "user" && second.empty())
    {
      if (!ParseHexNumber(first, 16, value) || COSIdKind(value) != ECOSId_User || users.count(value) ||
          users.size() >= COS_MAX_STORED_USERS)
        return false;
      current = &users[value];
    }
    else if (kind == "stat" && current && (second == "0" || second == "1"))
    {
      if (!Unhex(first, name) || name.empty() || name.size() > COS_MAX_NAME || !ParseHexNumber(third, 8, value) ||
          current->mStats.size() >= COS_MAX_STATS)
        return false;
      current->mStats[name] = {uint8_t(second[0] - '0'), uint32_t(value)};
    }
    else if (kind == "ach" && current && (second == "0" || second == "1") && third.empty())
    {
      if (!Unhex(first, name) || name.empty() || name.size() > COS_MAX_NAME ||
          current->mAchieved.size() >= COS_MAX_ACHIEVEMENTS)
        return false;
      current->mAchieved[name] = uint8_t(second[0] - '0');
    }
    else if (kind == "board" && (second == "1" || second == "2") && (third == "1" || third == "2" || third == "3"))
    {
      if (!Unhex(first, name) || name.empty() || name.size() > COS_MAX_NAME || boards.size() >= COS_MAX_LEADERBOARDS)
        return false;
      for (const COSLeaderboard& board : boards)
        if (board.mName == name)
          return false;
      COSLeaderboard board;
      board.mName = name;
      board.mSort = uint8_t(second[0] - '0');
      board.mDisplay = uint8_t(third[0] - '0');
      boards.push_back(board);
    }
    else if (kind == "score" && !boards.empty())
    {
      uint64_t score = 0;
      // Looked up anew for each score, since adding a board may move the whole vector.
      COSLeaderboard& board = boards.back();
      // Unlike the other names, the persona may be empty, but it must then be written as a dash: a
      // missing word fails in Unhex. A user may appear only once on a board.
      if (!ParseHexNumber(first, 16, value) || COSIdKind(value) != ECOSId_User || board.mScores.count(value) ||
          !ParseHexNumber(second, 8, score) || !Unhex(third, name) || name.size() > COS_MAX_NAME ||
          board.mScores.size() >= COS_MAX_STORED_USERS)
        return false;
      board.mScores[value] = COSScore{int32_t(uint32_t(score)), name};
    }
    else if (!kind.empty())
      return false;
  }
  // Reached only when every line was good.
  mUserStats = std::move(users);
  mLeaderboards = std::move(boards);
  return true;
}

// Loads the store if the file opens, and from then on saves to it. An empty path turns saving off,
// and a path that does not open yet keeps the data in memory as it is.
bool COOnlineService::SetStorePath(const std::string& inPath, std::string& outError)
{
  // Cleared first and set again only at the end, so after a malformed store nothing is saved and
  // the file is not overwritten.
  mStorePath.clear();
  if (inPath.empty())
    return true;
  std::ifstream file(inPath, std::ios::binary);
  if (file)
  {
    std::ostringstream text;
    text << file.rdbuf();
    if (!ReadStoreText(text.str()))
    {
      outError = "malformed store " + inPath;
      return false;
    }
  }
  mStorePath = inPath;
  return true;
}

bool COOnlineService::SaveStore()
{
  // Without a path the data lives in memory only, and that counts as success, so callers need no
  // case of their own.
  if (mStorePath.empty())
    return true;
  // The new text goes to a temporary file first: a rename replaces the store whole.
  const std::string temporary = mStorePath + ".tmp";
  const std::string text = StoreText();
  // Readable and writable by the owner only. Truncating discards what an interrupted save may have
  // left behind.
  const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0)
    return false;
  size_t written = 0;
  while (written < text.size())
  {
    // write may take fewer bytes than offered, so it is repeated from where it stopped.
    const ssize_t n = write(file, text.data() + written, text.size() - written);
    if (n <= 0)
      break;
    written += size_t(n);
  }
  // The data must be on disk before the rename; otherwise a crash could leave the store's name on
  // an incomplete file.
  const bool good = written == text.size() && fsync(file) == 0;
  close(file);
  if (!good || std::rename(temporary.c_str(), mStorePath.c_str()) != 0)
  {
    // The previous store is still in place here, since only a successful rename replaces it.
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// ---- The loopback server (zonline) ----

int COSServeLoopback(uint16_t inPort, int inIdleExitSeconds)
{
  COOnlineService service;
  return COSServeLoopback(service, inPort, inIdleExitSeconds);
}

// Serves the given service on loopback from a single thread: each round polls, accepts at most one
// client, reads once from each ready one and then writes. Answers 1 when the listening socket
// cannot be set up, and 0 after a stop request or the idle time. With a control block it also
// reports the port and counters to the caller.
int COSServeLoopback(COOnlineService& service, uint16_t inPort, int inIdleExitSeconds, COSLoopbackControl* ioControl)
{
  const int overCapSeconds = ioControl ? ioControl->mOverCapSeconds : COS_MAX_OVER_CAP_SECONDS;
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0)
    return 1;
  const int on = 1;
  // Allows a restart on the same port while connections of an earlier run are still winding down.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(inPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // With port 0 the system picks a free one; getsockname reads back which it was, for the line
  // printed below and for the control block.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
  {
    close(listener);
    return 1;
  }
  std::printf("zonline listening on 127.0.0.1:%u\n", unsigned(ntohs(address.sin_port)));
  // Output to a pipe is buffered, so without the flush a program waiting for this line could wait
  // for long.
  std::fflush(stdout);
  if (ioControl)
    ioControl->mPort = ntohs(address.sin_port);

  struct Connection
  {
    int mSocket;
    uint32_t mPeer;
    // Bytes taken from the service and not yet sent, from mSent on: more are taken only once
    // these are all sent, so a client that does not read leaves its bytes under the service's
    // caps, and a partial send costs no copy.
    std::vector<uint8_t> mUnsent;
    size_t mSent = 0;
    // The default value means that the connection is not over the cap at present.
    std::chrono::steady_clock::time_point mOverCapSince{};
  };
  std::vector<Connection> connections;
  auto lastBusy = std::chrono::steady_clock::now();
  // The stop flag is looked at once a round, and poll waits at most 100 ms, so a stop takes effect
  // soon even without traffic.
  while (!ioControl || !ioControl->mStop)
  {
    // The listener takes the first slot, so connection i is found at slot i + 1. Connections must
    // not be removed before the read pass is over, or the two would no longer match.
    std::vector<pollfd> polls{{listener, POLLIN, 0}};
    // Writability is asked for only while bytes wait. An idle socket is nearly always writable,
    // and poll would then return at once in every round.
    for (const Connection& c : connections)
      polls.push_back({c.mSocket, short(POLLIN | (c.mUnsent.empty() ? 0 : POLLOUT)), 0});
    poll(polls.data(), polls.size(), 100);
    if (polls[0].revents & POLLIN)
    {
      sockaddr_in peer{};
      socklen_t peerLength = sizeof(peer);
      const int accepted = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
      if (accepted >= 0)
      {
        // The address arrives in network order, while AddPeer expects host order.
        const uint32_t id = service.AddPeer(ntohl(peer.sin_addr.s_addr));
        if (id)
          connections.push_back({accepted, id, {}, 0, {}});
        else
          close(accepted);
      }
    }
    // Connections accepted above were not polled yet: only the first polls.size() - 1 are read.
    for (size_t i = 0; i + 1 < polls.size(); ++i)
    {
      Connection& c = connections[i];
      // Hang-ups and errors are read as well, because recv is what tells that the connection has
      // ended.
      if (!(polls[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      uint8_t buffer[8192];
      // One read of at most 8192 bytes per round keeps a busy client from holding up the others;
      // the rest makes poll report the socket again.
      const ssize_t n = recv(c.mSocket, buffer, sizeof(buffer), MSG_DONTWAIT);
      if (n > 0)
      {
        // On false the service has already removed the peer. Its socket is closed in the write
        // pass below.
        if (!service.Receive(c.mPeer, buffer, uint32_t(n)))
          std::printf("zonline: dropped a client for a malformed message\n");
      }
      else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
      {
        // Zero bytes mean that the client closed its side. When there is merely nothing to read,
        // the connection is kept.
        service.RemovePeer(c.mPeer);
      }
    }
    // Write what waits; close connections the service no longer knows, and those that do not
    // read what they are owed.
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < connections.size();)
    {
      Connection& c = connections[i];
      if (service.IsConnected(c.mPeer))
      {
        // Counts both the bytes taken but not sent and those still in the service: 1000 taken, 400
        // of them sent and 200 waiting make 800.
        const size_t owed = c.mUnsent.size() - c.mSent + service.WaitingBytes(c.mPeer);
        if (ioControl && owed > ioControl->mMostOwedBytes)
          ioControl->mMostOwedBytes = owed;
        // The clock starts in the first round over the cap and is reset as soon as the client is
        // back at or under it, so only an unbroken stretch counts.
        if (owed <= COS_MAX_WAITING_BYTES)
          c.mOverCapSince = {};
        else if (c.mOverCapSince == std::chrono::steady_clock::time_point{})
          c.mOverCapSince = now;
        // Two ways to be dropped: at once when the service's hard cap was passed, or after staying
        // over the lower cap for too long.
        if (service.IsOverflowed(c.mPeer) ||
            (c.mOverCapSince != std::chrono::steady_clock::time_point{} &&
             now - c.mOverCapSince > std::chrono::seconds(overCapSeconds)))
        {
          std::printf("zonline: dropped a client that does not read what it is sent\n");
          if (ioControl)
            ++ioControl->mDroppedForNotReading;
          service.RemovePeer(c.mPeer);
        }
      }
      // Every removal ends here, whether for a malformed message, a closed connection or a client
      // that does not read. The index is not advanced, since the next connection moves into this
      // place.
      if (!service.IsConnected(c.mPeer))
      {
        close(c.mSocket);
        connections.erase(connections.begin() + long(i));
        continue;
      }
      if (c.mSent == c.mUnsent.size())
      {
        c.mUnsent = service.TakeOutgoing(c.mPeer);
        c.mSent = 0;
      }
      while (c.mSent < c.mUnsent.size())
      {
        // MSG_NOSIGNAL matters: without it, writing to a connection the client has closed would
        // raise SIGPIPE and by default end the process.
        const ssize_t n = send(c.mSocket, c.mUnsent.data() + c.mSent, c.mUnsent.size() - c.mSent,
                               MSG_DONTWAIT | MSG_NOSIGNAL);
        // Usually the socket's buffer is full; the rest stays in place and goes out from mSent in
        // a later round.
        if (n <= 0)
          break;
        c.mSent += size_t(n);
      }
      if (c.mSent == c.mUnsent.size())
      {
        c.mUnsent.clear();
        c.mSent = 0;
      }
      ++i;
    }
    // Idle time runs only while nobody is connected, counted from the last round with a client or
    // from the start. A limit of 0 or less means no idle exit.
    if (!connections.empty())
      lastBusy = now;
    else if (inIdleExitSeconds > 0 && now - lastBusy > std::chrono::seconds(inIdleExitSeconds))
      break;
  }
  for (const Connection& c : connections)
    close(c.mSocket);
  close(listener);
  return 0;
}
