#include "compat/CompatOnlineService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

// ---- Message building and reading ----

COSWriter::COSWriter(uint8_t inKind)
{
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
  const uint32_t size = uint32_t(std::min<size_t>(inText.size(), 255));
  U8(uint8_t(size));
  return Raw(inText.data(), size);
}

COSWriter& COSWriter::Bytes(const void* inData, uint32_t inSize)
{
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

const std::vector<uint8_t>& COSWriter::Finish()
{
  const uint32_t body = uint32_t(mBytes.size() - 5);
  for (int i = 0; i < 4; ++i)
    mBytes[i] = uint8_t(body >> (8 * i));
  return mBytes;
}

bool COSReader::Raw(void* outData, uint32_t inSize)
{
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

int COSFramer::Next(uint8_t& outKind, std::vector<uint8_t>& outBody)
{
  if (mPending.size() < 5)
    return 0;
  const uint32_t length = uint32_t(mPending[0]) | uint32_t(mPending[1]) << 8 | uint32_t(mPending[2]) << 16 |
                          uint32_t(mPending[3]) << 24;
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
const uint64_t kIdMask = (uint64_t(1) << 56) - 1;

uint64_t MakeId(uint8_t inKind, uint64_t inSerial)
{
  return uint64_t(inKind) << 56 | (inSerial & kIdMask);
}

bool IsLoopback(uint32_t inIPv4)
{
  return (inIPv4 >> 24) == 127;
}

std::string TicketKey(const uint8_t* inTicket)
{
  return std::string(reinterpret_cast<const char*>(inTicket), 16);
}
}  // namespace

uint64_t COOnlineService::UserIdForName(const std::string& inName)
{
  // FNV-1a: the same name gives the same id in every run, with or without a store.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : inName)
  {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  hash &= kIdMask;
  return MakeId(ECOSId_User, hash ? hash : 1);
}

uint32_t COOnlineService::AddPeer(uint32_t inIPv4)
{
  if (!IsLoopback(inIPv4))
    return 0;
  const uint32_t id = mNextPeer++;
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
  if (!inUser)
    return 0;
  for (const auto& [id, peer] : mPeers)
    if (peer.mUser == inUser)
      return id;
  return 0;
}

std::string COOnlineService::PersonaOf(uint64_t inUser) const
{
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

void COOnlineService::Send(uint32_t inPeer, const std::vector<uint8_t>& inMessage)
{
  auto found = mPeers.find(inPeer);
  if (found != mPeers.end())
    found->second.mOutgoing.insert(found->second.mOutgoing.end(), inMessage.begin(), inMessage.end());
}

void COOnlineService::SendToUser(uint64_t inUser, const std::vector<uint8_t>& inMessage)
{
  if (const uint32_t peer = PeerOfUser(inUser))
    Send(peer, inMessage);
}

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

void COOnlineService::BroadcastLobby(const COSLobby& inLobby, uint8_t inChangeBits, uint64_t inChanged,
                                     uint64_t inMaker)
{
  COSWriter state(ECOS_LobbyState);
  WriteLobby(state, inLobby);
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
    mLobbies.erase(found);
    return;
  }
  // The longest-standing member takes over a lobby whose owner went.
  if (lobby.mOwner == inUser)
    lobby.mOwner = lobby.mMembers.front();
  BroadcastLobby(lobby, inBits, inUser, inUser);
}

void COOnlineService::RemovePeer(uint32_t inPeer)
{
  auto found = mPeers.find(inPeer);
  if (found == mPeers.end())
    return;
  const uint64_t user = found->second.mUser;
  mPeers.erase(found);
  if (!user)
    return;
  std::vector<uint64_t> lobbies;
  for (const auto& [id, lobby] : mLobbies)
    if (std::find(lobby.mMembers.begin(), lobby.mMembers.end(), user) != lobby.mMembers.end())
      lobbies.push_back(id);
  for (uint64_t lobby : lobbies)
    Leave(lobby, user, 0x04);
  for (auto server = mServers.begin(); server != mServers.end();)
    server = server->second.mOwnerPeer == inPeer ? mServers.erase(server) : std::next(server);
  for (auto ticket = mTickets.begin(); ticket != mTickets.end();)
    ticket = ticket->second.mUser == user ? mTickets.erase(ticket) : std::next(ticket);
}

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
    if (next < 0 || !Handle(inPeer, peer, kind, body))
    {
      RemovePeer(inPeer);
      return false;
    }
  }
}

bool COOnlineService::Handle(uint32_t inPeer, Peer& ioPeer, uint8_t inKind,
                             const std::vector<uint8_t>& inBody)
{
  COSReader in(inBody.data(), uint32_t(inBody.size()));
  if (inKind == ECOS_Hello)
  {
    std::string name;
    if (!in.Text(name) || !in.AtEnd() || ioPeer.mUser || name.empty() || name.size() > COS_MAX_NAME)
      return false;
    const uint64_t user = UserIdForName(name);
    // One connection per user: a second one with the name is refused, not merged.
    if (PeerOfUser(user))
    {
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
      if (mFailNextLobbyCreation)
      {
        mFailNextLobbyCreation = false;
        Send(inPeer, COSWriter(ECOS_LobbyCreated).U8(2).U64(0).Finish());
        return true;
      }
      COSLobby lobby;
      lobby.mId = MakeId(ECOSId_Lobby, mNextLobby++);
      lobby.mOwner = me;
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
        BroadcastLobby(lobby, 0x01, me, me);
      }
      else
      {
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
      uint32_t total = 2;
      std::vector<uint8_t> body;
      uint16_t listed = 0;
      for (const COSLobby* lobby : matches)
      {
        COSWriter record(0);
        WriteLobby(record, *lobby);
        const std::vector<uint8_t>& bytes = record.Finish();
        if (total + bytes.size() - 5 > COS_MAX_MESSAGE)
          break;
        total += uint32_t(bytes.size() - 5);
        body.insert(body.end(), bytes.begin() + 5, bytes.end());
        ++listed;
      }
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
      if (target == mPeers.end() || target->second.mWaitingDatagrams >= COS_MAX_WAITING_DATAGRAMS)
      {
        ++mDroppedDatagrams;
        return true;
      }
      ++target->second.mWaitingDatagrams;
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
        const uint32_t word = sRandom();
        std::memcpy(ticket + i, &word, 4);
      }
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
      const std::vector<uint8_t> change = COSWriter(ECOS_PersonaChange).U64(me).U8(1).Text(name).Finish();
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
    default:
      return false;
  }
}

// ---- The loopback server (zonline) ----

int COSServeLoopback(uint16_t inPort, int inIdleExitSeconds)
{
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0)
    return 1;
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(inPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
  {
    close(listener);
    return 1;
  }
  std::printf("zonline listening on 127.0.0.1:%u\n", unsigned(ntohs(address.sin_port)));
  std::fflush(stdout);

  struct Connection
  {
    int mSocket;
    uint32_t mPeer;
    std::vector<uint8_t> mUnsent;
  };
  COOnlineService service;
  std::vector<Connection> connections;
  auto lastBusy = std::chrono::steady_clock::now();
  for (;;)
  {
    std::vector<pollfd> polls{{listener, POLLIN, 0}};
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
        const uint32_t id = service.AddPeer(ntohl(peer.sin_addr.s_addr));
        if (id)
          connections.push_back({accepted, id, {}});
        else
          close(accepted);
      }
    }
    // Connections accepted above were not polled yet: only the first polls.size() - 1 are read.
    for (size_t i = 0; i + 1 < polls.size(); ++i)
    {
      Connection& c = connections[i];
      if (!(polls[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      uint8_t buffer[8192];
      const ssize_t n = recv(c.mSocket, buffer, sizeof(buffer), MSG_DONTWAIT);
      if (n > 0)
      {
        if (!service.Receive(c.mPeer, buffer, uint32_t(n)))
          std::printf("zonline: dropped a client for a malformed message\n");
      }
      else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
      {
        service.RemovePeer(c.mPeer);
      }
    }
    // Write what waits; close connections the service no longer knows.
    for (size_t i = 0; i < connections.size();)
    {
      Connection& c = connections[i];
      if (!service.IsConnected(c.mPeer))
      {
        close(c.mSocket);
        connections.erase(connections.begin() + long(i));
        continue;
      }
      const std::vector<uint8_t> out = service.TakeOutgoing(c.mPeer);
      c.mUnsent.insert(c.mUnsent.end(), out.begin(), out.end());
      while (!c.mUnsent.empty())
      {
        const ssize_t n = send(c.mSocket, c.mUnsent.data(), c.mUnsent.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0)
          break;
        c.mUnsent.erase(c.mUnsent.begin(), c.mUnsent.begin() + n);
      }
      ++i;
    }
    const auto now = std::chrono::steady_clock::now();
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
