// A peer of a session that sends whatever it likes, datagram after datagram, through sockets of
// the in-memory link into the engine's own net manager and session dispatch.
//   Host: a peer joins as a joiner of this version does (HELLO, the host's cookie carried back,
//         a player made), then the datagrams come from that peer or from a stranger socket.
//   Client: the engine has joined a host (connection 0) and knows the next host's player at an
//         address of its own; the datagrams come from a stranger socket.
// Input: u8 mode (bit 0: client), then datagrams until the input ends, each
//   u8 route (host: bit 0 from the stranger instead of the joined peer), u8 frame step in 1/60 s,
//   u16 length (at most 8192), then that many bytes (fewer when the input ends).
// Checked after every datagram: no player refers to a connection the manager no longer holds;
// the stranger never has a player, never speaks for the host and never becomes connection 0; a
// host holds at most its joined player and keeps its half-open joins within their bounds; a
// client keeps its host, its next host's player unbound and no game-full error; the bad-packet
// count never goes down; nothing reads outside a datagram (sanitizers) or asserts.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/session/EngineNetworking.h"
#include "engine/session/HostMigration.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/fuzz/FuzzNetObjects.h"

// The joined peer's player comes from here: one avatar, made again for every join.
#define ZTPEERFUZZLOGIC_MEMBERS(X)

class ZTPeerFuzzLogic : public ZOGameLogic
{
public:
  int32 GetMaxPlayers() override { return 4; }
  ZOAvatar* SpawnAvatar(bool inIsAI, bool, ZOTeam*) override
  {
    if (!sAvatar || (gUniverse && gUniverse->mAvatars.Contains(sAvatar)))
      return nullptr;
    sAvatar->mIsHumanControlled = inIsAI ? 0 : 1;
    gUniverse->mAvatars.Append(sAvatar);
    return sAvatar;
  }
  static ZOAvatar* sAvatar;

  ZREFL_REFLECTED_CLASS(ZTPeerFuzzLogic)
};

ZREFL_DEFINE_CLASS(ZTPeerFuzzLogic, ZTPEERFUZZLOGIC_MEMBERS)
ZOAvatar* ZTPeerFuzzLogic::sAvatar = nullptr;

// An avatar whose class knows the members the host replicates when a player leaves.
#define ZTPEERFUZZAVATAR_MEMBERS(X)                                           \
  X(Member, ZPBool, mRemoveMeFromAvatarList, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPBool, mIsNextHost, ZREFL_PRIM(Bool), 0x0)

class ZTPeerFuzzAvatar : public ZOAvatar
{
public:
  ZREFL_REFLECTED_CLASS(ZTPeerFuzzAvatar)
};

ZREFL_DEFINE_CLASS(ZTPeerFuzzAvatar, ZTPEERFUZZAVATAR_MEMBERS)

namespace
{
typedef std::vector<uint8_t> Bytes;

const int32 kNextHostChannel = 3;
const int32 kHostAvatarChannel = 2;
const size_t kMaxDatagram = 8192;

struct PeerSetup
{
  ZUNetManager* mManager = nullptr;
  uint16 mEnginePort = 0;
  ZOZarnith* mEngine = nullptr;
  ZOUniverse* mUniverse = nullptr;
  ZTPeerFuzzLogic* mLogic = nullptr;
  ZOAvatar* mHostAvatar = nullptr;
  ZOAvatar* mNextHost = nullptr;
  // The joined peer (on a client: the host), the stranger, and the next host's address.
  SOCKET mJoined = INVALID_SOCKET;
  SOCKET mStranger = INVALID_SOCKET;
  uint16 mJoinedPort = 0;
  uint16 mStrangerPort = 0;
  uint16 mNextHostPort = 0;
};

ZOAvatar* MakeAvatar()
{
  ZOAvatar* avatar = new ZTPeerFuzzAvatar;
  avatar->mClass = ZTPeerFuzzAvatar::sClass;
  avatar->mTeam = nullptr;
  return avatar;
}

PeerSetup& GetPeerSetup()
{
  static PeerSetup* sSetup = nullptr;
  if (sSetup)
    return *sSetup;
  ZTStartNetObjectFuzzing();
  sSetup = new PeerSetup;
  PeerSetup& s = *sSetup;
  // The engine's classes are not bound here (their data types come from the compiled scripts):
  // the logic's class stands in for the game logic class the session asks about, and the
  // avatars' class knows only the members the session replicates of them.
  ZFRegisterCodeClass<ZTPeerFuzzLogic>(u"ZTPeerFuzzLogic", ZONetworkObject::sClass);
  ZFRegisterCodeClass<ZTPeerFuzzAvatar>(u"ZTPeerFuzzAvatar", ZONetworkObject::sClass);
  if (!ZOGameLogic::sClass)
    ZOGameLogic::sClass = ZTPeerFuzzLogic::sClass;
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);

  s.mEngine = new ZOZarnith;
  s.mEngine->mNextGame = nullptr;
  s.mEngine->mGameIsFullErrorUp = 0;
  s.mUniverse = new ZOUniverse;
  s.mLogic = new ZTPeerFuzzLogic;
  s.mLogic->mClass = ZTPeerFuzzLogic::sClass;
  s.mEngine->mGameLogic = s.mLogic;
  ZTPeerFuzzLogic::sAvatar = MakeAvatar();
  s.mHostAvatar = MakeAvatar();
  s.mNextHost = MakeAvatar();

  s.mManager = new ZUNetManager;
  ZT_FUZZ_CHECK(s.mManager->Bind(s.mEnginePort, true));
  s.mManager->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
  s.mJoined = ZFCreateBoundSocket(s.mJoinedPort, true);
  s.mStranger = ZFCreateBoundSocket(s.mStrangerPort, true);
  s.mNextHostPort = uint16(s.mStrangerPort + 1000);
  return s;
}

// One channel-0 message of the given data in a datagram, unreliable, sequence inSeq.
Bytes Datagram(uint32 inSeq, const Bytes& inData)
{
  Bytes datagram;
  auto put = [&](const void* inValue, size_t inSize)
  {
    const uint8_t* p = static_cast<const uint8_t*>(inValue);
    datagram.insert(datagram.end(), p, p + inSize);
  };
  const uint16 messages = uint16(8 + inData.size());
  const uint16 channel = 0;
  const uint16 length = uint16(inData.size());
  put(&messages, 2);
  put(&channel, 2);
  put(&inSeq, 4);
  put(&length, 2);
  put(inData.data(), inData.size());
  return datagram;
}

void SendFrom(PeerSetup& s, SOCKET inFrom, const Bytes& inDatagram)
{
  ZSockAddrIn to = ZFNetAddressFromString(u"127.0.0.1", s.mEnginePort).mSockAddr;
  ZFPlatformSendTo(inFrom, inDatagram.data(), int32(inDatagram.size()), to);
}

// The data of the first channel-0 message of inKind in the datagrams waiting at inSocket.
Bytes ReceiveMessageOfKind(SOCKET inSocket, uint8 inKind)
{
  Bytes found;
  uint8 buffer[kMaxDatagram];
  for (;;)
  {
    const int32 size = ZFPlatformReceiveFrom(inSocket, buffer, sizeof(buffer), nullptr);
    if (ZFIsSocketError(size))
      return found;
    if (size < 2 || !found.empty())
      continue;
    uint16 messages = 0;
    std::memcpy(&messages, buffer, 2);
    int32 at = 2;
    const int32 end = 2 + messages <= size ? 2 + messages : size;
    while (at + 6 <= end)
    {
      uint16 channel = 0;
      uint32 word = 0;
      std::memcpy(&channel, buffer + at, 2);
      std::memcpy(&word, buffer + at + 2, 4);
      at += 6;
      // Acknowledgements carry no length.
      if ((word & 0x80000000u) && (word & 0x60000000u))
        continue;
      if (at + 2 > end)
        break;
      uint16 length = 0;
      std::memcpy(&length, buffer + at, 2);
      at += 2;
      if (at + length > end)
        break;
      if (channel == 0 && length > 0 && buffer[at] == inKind && found.empty())
        found.assign(buffer + at, buffer + at + length);
      at += length;
    }
  }
}

void Frame(PeerSetup& s, float inStep)
{
  gFrameDeltaTime = inStep;
  gTotalTime += inStep;
  s.mManager->Update();
  for (ZUNetConnection* connection : s.mManager->mConnections)
    connection->Flush();
}

void ResetAvatar(ZOAvatar* ioAvatar)
{
  ioAvatar->ClearFlags(EOF_IsGarbage);
  ioAvatar->mConnection = nullptr;
  ioAvatar->mIsNextHost = 0;
  ioAvatar->mIsHumanControlled = 1;
  ioAvatar->mHasBeenWelcomed = 0;
  ioAvatar->mRemoveMeFromAvatarList = 0;
  ioAvatar->mTeam = nullptr;
  ioAvatar->mIPAddress.Clear();
  ioAvatar->mListenPort = 0;
}

// The recorded address of a player at 127.0.0.1:inPort, as a host records a joiner's.
void PlaceAt(ZOAvatar* ioAvatar, uint16 inPort)
{
  const uint64 value = ZFNetAddressFromString(u"127.0.0.1", inPort).GetUserID();
  uint8 bytes[8];
  std::memcpy(bytes, &value, 8);
  for (uint8 byte : bytes)
    ioAvatar->mIPAddress.Append(byte);
}

// Connections a HELLO left without a player (not voice's): the host keeps none.
int32 HalfOpenJoins(PeerSetup& s)
{
  int32 count = 0;
  for (ZUNetConnection* connection : s.mManager->mConnections)
    if (connection->mJoinCookie != 0 && !ZFGetAvatarForConnection(connection) && !connection->mMadeByVoiceHello)
      ++count;
  return count;
}

int FuzzNetPeer(const uint8_t* inData, size_t inSize)
{
  PeerSetup& s = GetPeerSetup();
  ZTFuzzInput input(inData, inSize);
  const bool isClient = (input.Byte() & 1) != 0;

  gZarnith = s.mEngine;
  gUniverse = s.mUniverse;
  ZUNetManager::sInstance = s.mManager;
  gTotalTime = 100.0f;
  gFrameDeltaTime = 0.0f;
  s.mEngine->mGameIsFullErrorUp = 0;
  s.mEngine->mGiveUpHostMigrationTime = 0.0f;
  s.mManager->mParity = 0;
  // The world stays as set: no peer's silence ends the session here.
  s.mManager->SetTimeoutsSuspended(1);
  for (ZOAvatar* avatar : {ZTPeerFuzzLogic::sAvatar, s.mHostAvatar, s.mNextHost})
    ResetAvatar(avatar);
  s.mUniverse->mAvatars.Clear();

  const NetAddress stranger = ZFNetAddressFromString(u"127.0.0.1", s.mStrangerPort);
  ZUNetConnection* toHost = nullptr;
  if (isClient)
  {
    s.mEngine->SetNetPlayType(ENPT_Client);
    s.mManager->mAcceptingHellos = 0;
    toHost = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", s.mJoinedPort));
    s.mHostAvatar->mNetChannelIndex = kHostAvatarChannel;
    s.mHostAvatar->mConnection = toHost;
    s.mNextHost->mNetChannelIndex = kNextHostChannel;
    s.mNextHost->mIsNextHost = 1;
    PlaceAt(s.mNextHost, s.mNextHostPort);
    s.mUniverse->mAvatars.Append(s.mHostAvatar);
    s.mUniverse->mAvatars.Append(s.mNextHost);
  }
  else
  {
    // The join: a HELLO, the host's cookie, the HELLO that carries it back.
    s.mEngine->SetNetPlayType(ENPT_Host);
    s.mManager->mAcceptingHellos = 1;
    const Bytes hello = {PKT_TYPE_HELLO, 0x5A, 0x52, 0x54, 0x48, 0};
    SendFrom(s, s.mJoined, Datagram(0, hello));
    Frame(s, 0.05f);
    const Bytes cookie = ReceiveMessageOfKind(s.mJoined, PKT_TYPE_JOIN_COOKIE);
    ZT_FUZZ_CHECK(cookie.size() == 5);
    Bytes answer = hello;
    answer.insert(answer.end(), cookie.begin() + 1, cookie.end());
    SendFrom(s, s.mJoined, Datagram(1, answer));
    Frame(s, 0.05f);
    ZT_FUZZ_CHECK(s.mUniverse->mAvatars.Contains(ZTPeerFuzzLogic::sAvatar));
  }

  uint32 bad = s.mManager->mBadPacketCount;
  while (!input.AtEnd())
  {
    const uint8_t route = input.Byte();
    const uint8_t step = input.Byte();
    size_t length = input.Take<uint16>();
    if (length > kMaxDatagram)
      length = kMaxDatagram;
    if (length > input.Left())
      length = input.Left();
    const Bytes datagram(input.Here(), input.Here() + length);
    input.Skip(length);
    const bool fromStranger = isClient || (route & 1);
    SendFrom(s, fromStranger ? s.mStranger : s.mJoined, datagram);
    Frame(s, float(step) / 60.0f);
    ReceiveMessageOfKind(s.mJoined, 0xFF);
    ReceiveMessageOfKind(s.mStranger, 0xFF);

    ZT_FUZZ_CHECK(s.mManager->mBadPacketCount >= bad);
    bad = s.mManager->mBadPacketCount;
    for (ZOAvatar* avatar : s.mUniverse->mAvatars)
      ZT_FUZZ_CHECK(!avatar->mConnection || s.mManager->mConnections.Contains(avatar->mConnection));
    ZUNetConnection* strangerEnd = s.mManager->FindConnection(stranger);
    if (strangerEnd)
    {
      ZT_FUZZ_CHECK(!ZFGetAvatarForConnection(strangerEnd));
      ZT_FUZZ_CHECK(!ZFIsFromHostSide(strangerEnd));
    }
    if (isClient)
    {
      ZT_FUZZ_CHECK(!s.mManager->mConnections.IsEmpty() && s.mManager->mConnections[0] == toHost);
      ZT_FUZZ_CHECK(s.mNextHost->mConnection == nullptr);
      ZT_FUZZ_CHECK(s.mEngine->mGameIsFullErrorUp == 0);
      ZT_FUZZ_CHECK(s.mEngine->IsClient());
    }
    else
    {
      ZT_FUZZ_CHECK(s.mUniverse->mAvatars.GetLength() <= 1);
      ZT_FUZZ_CHECK(HalfOpenJoins(s) == 0);
    }
  }

  s.mManager->RemoveAllConnections(0);
  s.mUniverse->mAvatars.Clear();
  s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  ReceiveMessageOfKind(s.mJoined, 0xFF);
  ReceiveMessageOfKind(s.mStranger, 0xFF);
  gZarnith = nullptr;
  gUniverse = nullptr;
  ZUNetManager::sInstance = nullptr;
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(net_peer, FuzzNetPeer)

// Seeds: the hostile peers of the session's faults, as datagrams our own writers would frame.
void ZTNetPeerSeeds(const std::filesystem::path& inFolder)
{
  std::filesystem::create_directories(inFolder);
  struct Sent
  {
    uint8 mRoute;
    Bytes mDatagram;
  };
  auto save = [&](const std::string& inName, uint8 inMode, const std::vector<Sent>& inSent)
  {
    Bytes file = {inMode};
    for (const Sent& sent : inSent)
    {
      const uint16 length = uint16(sent.mDatagram.size());
      file.push_back(sent.mRoute);
      file.push_back(3);
      file.push_back(uint8(length));
      file.push_back(uint8(length >> 8));
      file.insert(file.end(), sent.mDatagram.begin(), sent.mDatagram.end());
    }
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  };
  auto u32 = [](Bytes& ioBytes, uint32 inValue)
  {
    for (int32 i = 0; i < 4; ++i)
      ioBytes.push_back(uint8(inValue >> (8 * i)));
  };
  auto voiceHello = [&](std::vector<uint32> inChannels)
  {
    Bytes data = {PKT_TYPE_VOIP_HELLO};
    u32(data, uint32(inChannels.size()));
    for (uint32 channel : inChannels)
      u32(data, channel);
    return data;
  };
  Bytes newHost = {PKT_TYPE_NEW_HOST};
  u32(newHost, 0xFFFFFFFFu);
  u32(newHost, 1);
  newHost.insert(newHost.end(), {1, 0, 7, 0});
  const uint32 kParity = 0x10000000u;
  const Bytes hello = {PKT_TYPE_HELLO, 0x5A, 0x52, 0x54, 0x48, 0};
  const Bytes wrongMark = {PKT_TYPE_HELLO, 'A', 'B', 'C', 'D', 0};

  // A stranger's voice hello for the next host's player, the host's kinds and NEW_HOST, in
  // both parities.
  std::vector<Sent> takeover;
  for (uint32 parity : {0u, kParity})
  {
    takeover.push_back({0, Datagram(parity | 0, voiceHello({kNextHostChannel, kHostAvatarChannel}))});
    takeover.push_back({0, Datagram(parity | 1, {PKT_TYPE_GAME_FULL})});
    takeover.push_back({0, Datagram(parity | 2, newHost)});
  }
  save("client_stranger_takeover", 1, takeover);
  // The joined peer names players it is not, then says HELLO with a wrong mark.
  save("host_joined_voice_hello_then_wrong_mark", 0,
       {{0, Datagram(2, voiceHello({1, 2, 3}))}, {0, Datagram(3, wrongMark)}});
  save("host_joined_please_dc_me", 0, {{0, Datagram(2, {PKT_TYPE_PLEASE_DC_ME})}});
  // A stranger's HELLO and a wrong-mark HELLO, and HELLOs that guess a cookie.
  std::vector<Sent> forged;
  for (uint32 seq = 0; seq < 12; ++seq)
  {
    Bytes guess = hello;
    u32(guess, 0x01020304u + seq);
    forged.push_back({1, Datagram(seq, seq % 3 == 2 ? wrongMark : seq % 3 == 1 ? guess : hello)});
  }
  save("host_stranger_forged_hellos", 0, forged);
  // Floods of lines: unknown channels and the other parity.
  std::vector<Sent> flood;
  for (uint32 seq = 0; seq < 20; ++seq)
  {
    Bytes datagram = Datagram(seq, {40, 1, 2, 3});
    datagram[2] = uint8(100 + seq);
    flood.push_back({uint8(seq & 1), datagram});
    flood.push_back({0, Datagram(kParity | (seq + 2), {40, 1})});
  }
  save("host_flood_unknown_channel_and_parity", 0, flood);
}
