// Hosting and joining: becoming the host, joining one by address, the HELLO handshake and the
// client's check and binding of the host's sector.
//
// Packets read here (channel 0, after the kind byte; multi-byte values in the sender's order):
//   HELLO (0)        u32 mark PKT_ZARNITH_BOM, u8 invited (read and ignored), u32 join cookie
//                    (0 until the host sent one; 4 bytes echoed as they came). A HELLO that
//                    ends after the invited byte carries cookie 0.
//   JOIN_COOKIE (8)  u32 cookie, never 0; host to joiner, unreliable
//   LOAD_SECTOR (2)  u32 mark, u32 parity (0 or 1), string sector name, server-info block
//                    (u32 present; when 1 the profile manager reads the rest)
//   END_LEVEL_REQUIREMENTS (17)  u32 0, read and discarded
// A mark read byte-reversed flags the connection's peer as of the other byte order (and, for a
// LOAD_SECTOR, switches the rest of that packet to swapped reading); any other mark rejects the
// peer. Names from the host only ever reach files through the file manager's container table.
//
// The join cookie proves that a joiner receives at the address its HELLO came from, which a
// sender can forge. A HELLO from a connection without a player and without a valid cookie gets a
// JOIN_COOKIE and nothing else, and its connection goes at once: a half-open join holds no player
// slot and no state. The cookie is a keyed hash of the source (address and port, or user id) and
// the current time slice, under a key of this run, so the host checks a carried-back cookie
// without a table: one of the current or the previous slice is valid. Only a HELLO that carries a
// valid cookie is given a player and welcomed. A joiner answers a JOIN_COOKIE with a HELLO at
// once and carries the cookie in every later one. Hosts and joiners of this version only work
// with each other: an older joiner's HELLOs are answered with cookies it does not know.
#include <cstring>
#include <random>

#include "engine/core/Zarnith.h"
#include "engine/session/EngineNetworking.h"
#include "engine/session/HostMigration.h"
#include "engine/session/HostingJoining.h"
#include "engine/world/RunNews.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/PacketStream.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
const int32 kLargePacketCapacity = 8192;
const int32 kMaxHelloAttempts = 10;
const uint32 kSwappedZarnithBom = 0x5A525448;
// A join cookie stays valid for the slice it was made in and the next one.
const float kJoinCookieSliceSeconds = 4.0f;

// Containers of the engine's own modules: the same on every machine, never checked.
const ZChar* const kUncheckedContainerWords[] = {u"ShaderTable", u"Engine",     u"Editor",   u"Velmora",
                                                 u"D3D",         u"Foundation", u"TestSuite"};

// Whether anyone can reach this run depends on these lines: they go to whoever started it as
// well as to the log.
void TellTerminal(const ZUString& inLine)
{
  ZFPrintf(gTextWriter, u"%ls", inLine.GetCString());
  ZFWriteErrorLine(inLine.GetCString());
}

// A join address on this machine: none (127.0.0.1 is used then), a loopback or unspecified
// address, or the address of this machine's network interface. A text without a dot is a
// platform user id, never an address.
bool IsThisMachine(const ZUString& inAddress, const ZUNetManager& inManager)
{
  const int32 length = inAddress.GetStringLength();
  if (length == 0)
    return true;
  bool dotted = false;
  for (int32 i = 0; i < length; ++i)
    dotted = dotted || inAddress.GetCString()[i] == u'.';
  if (!dotted)
    return false;
  const NetAddress address = ZFNetAddressFromString(inAddress.GetCString(), 0);
  if (address.mType != ENA_IPv4)
    return false;
  const uint32 hostOrder = ZFGetHostOrderAddress(address.mSockAddr);
  if (hostOrder == 0xFFFFFFFFu)
    return false;
  return (hostOrder >> 24) == 127 || hostOrder == 0 ||
         std::memcmp(address.mSockAddr.mAddress, inManager.mLocalAddress.mAddress, 4) == 0;
}

void EmptyJoinStream(ZUPacketOutputStream& ioStream)
{
  ioStream.SetHeadPos(0);
  ioStream.mSize = 0;
}

void SendStream(ZUNetConnection* inConnection, const ZUPacketOutputStream& inStream, bool inReliable)
{
  inConnection->Send(inStream.GetData(), int32(inStream.GetSize()), inReliable);
}

// The four bytes of a mark as they arrived: the sender's byte order decides the value.
bool ReadMark(ZUBasePacketInputStream& ioStream, uint8 outBytes[4], uint32& outValue)
{
  if (!ioStream.CheckRead(4, u"mark"))
    return false;
  ioStream.SerializeBytes(outBytes, 4);
  outValue = uint32(outBytes[0]) | (uint32(outBytes[1]) << 8) | (uint32(outBytes[2]) << 16) |
             (uint32(outBytes[3]) << 24);
  return true;
}

// A name the host gives for a container or sector: one identifier without path separators,
// short enough for the identifier table.
bool IsPlainContainerName(const ZUString& inName)
{
  const int32 length = inName.GetStringLength();
  if (length == 0 || length > ZUID_MAX_NAME_LENGTH)
    return false;
  const ZChar* text = inName.GetCString();
  for (int32 i = 0; i < length; ++i)
  {
    const ZChar c = text[i];
    if (c < 0x20 || c == u'.' || c == u'\\' || c == u'/' || c == u':')
      return false;
  }
  return true;
}

bool IsUncheckedContainerName(const ZUString& inName)
{
  for (const ZChar* word : kUncheckedContainerWords)
  {
    if (inName.FindText(word) != nullptr)
      return true;
  }
  return false;
}

// "a.b.c.d" with every part 0..255 in decimal.
bool IsDottedIPv4(const ZUString& inText)
{
  const ZChar* text = inText.GetCString();
  const int32 length = inText.GetStringLength();
  int32 parts = 0;
  int32 i = 0;
  while (i <= length)
  {
    int32 digits = 0;
    int32 value = 0;
    while (i < length && text[i] >= u'0' && text[i] <= u'9')
    {
      value = value * 10 + (text[i] - u'0');
      ++digits;
      ++i;
      if (digits > 3)
        return false;
    }
    if (digits == 0 || value > 255)
      return false;
    ++parts;
    if (i == length)
      break;
    if (text[i] != u'.' || parts == 4)
      return false;
    ++i;
  }
  return parts == 4;
}

// A platform user id as signed decimal text (the form online identities travel as text).
bool ParseUserID(const ZUString& inText, uint64& outID)
{
  const ZChar* text = inText.GetCString();
  const int32 length = inText.GetStringLength();
  int32 i = 0;
  const bool negative = length > 0 && text[0] == u'-';
  if (negative)
    ++i;
  if (i == length)
    return false;
  uint64 value = 0;
  for (; i < length; ++i)
  {
    if (text[i] < u'0' || text[i] > u'9')
      return false;
    const uint64 digit = uint64(text[i] - u'0');
    if (value > (UINT64_MAX - digit) / 10)
      return false;
    value = value * 10 + digit;
  }
  const uint64 limit = negative ? (uint64(INT64_MAX) + 1) : uint64(INT64_MAX);
  if (value > limit)
    return false;
  outID = negative ? uint64(0) - value : value;
  return true;
}

// The host's address from the text the join was given: a dotted IPv4 text is always an IPv4
// address, a decimal number a platform user id; false for anything else.
bool BuildHostAddress(const ZUString& inText, uint16 inPort, NetAddress& outAddress)
{
  if (IsDottedIPv4(inText))
  {
    outAddress = ZFNetAddressFromString(inText.GetCString(), inPort);
    return outAddress.mType == ENA_IPv4;
  }
  uint64 userID = 0;
  if (!ParseUserID(inText, userID))
    return false;
  outAddress.Set(&userID, ENA_UserID);
  return true;
}

uint64 RotateLeft(uint64 inValue, int32 inBits)
{
  return (inValue << inBits) | (inValue >> (64 - inBits));
}

// SipHash-2-4 of two 64-bit words under a 128-bit key: a keyed hash that the cookies a sender
// sees for its own addresses do not give away.
uint64 KeyedHash(const uint64 inKey[2], uint64 inFirst, uint64 inSecond)
{
  uint64 v0 = inKey[0] ^ 0x736f6d6570736575ull;
  uint64 v1 = inKey[1] ^ 0x646f72616e646f6dull;
  uint64 v2 = inKey[0] ^ 0x6c7967656e657261ull;
  uint64 v3 = inKey[1] ^ 0x7465646279746573ull;
  auto round = [&]()
  {
    v0 += v1;
    v1 = RotateLeft(v1, 13) ^ v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16) ^ v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21) ^ v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17) ^ v2;
    v2 = RotateLeft(v2, 32);
  };
  // The message's words, then the closing word of its length (16 bytes).
  for (uint64 word : {inFirst, inSecond, uint64(16) << 56})
  {
    v3 ^= word;
    round();
    round();
    v0 ^= word;
  }
  v2 ^= 0xFF;
  for (int32 i = 0; i < 4; ++i)
    round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// The cookie of inSource for time slice inSlice; never 0.
uint32 JoinCookieFor(const NetAddress& inSource, uint32 inSlice)
{
  static const uint64* sKey = []()
  {
    static uint64 key[2];
    std::random_device device;
    for (uint64& word : key)
      word = (uint64(device()) << 32) | device();
    return key;
  }();
  const uint64 hash = KeyedHash(sKey, inSource.GetUserID(), (uint64(inSource.mType) << 32) | inSlice);
  const uint32 cookie = uint32(hash) ^ uint32(hash >> 32);
  return cookie ? cookie : 1;
}

uint32 CurrentJoinCookieSlice()
{
  return gTotalTime > 0 ? uint32(gTotalTime / kJoinCookieSliceSeconds) : 0;
}

// Whether inCookie is the one the host gave inSource in this slice or the one before.
bool IsValidJoinCookie(const NetAddress& inSource, uint32 inCookie)
{
  const uint32 slice = CurrentJoinCookieSlice();
  return inCookie != 0 &&
         (inCookie == JoinCookieFor(inSource, slice) || (slice > 0 && inCookie == JoinCookieFor(inSource, slice - 1)));
}

// The host keeps no connection for a joiner between its HELLOs, so the one a HELLO came on may
// be newer than the joiner's: channel 0's unreliable messages go on from the HELLO's number. The
// joiner has seen at most one answer to each earlier HELLO, each numbered so, and drops numbers
// below the last it saw.
void ContinueJoinerSequence(ZUNetConnection* inConnection)
{
  NetChannel* channel = inConnection->GetChannel(0);
  if (channel && channel->mNextUnreliableSendSeq < channel->mNextUnreliableRecvSeq)
    channel->mNextUnreliableSendSeq = channel->mNextUnreliableRecvSeq;
}

// The joiner's proof that it receives at its address: a cookie of its own, echoed back.
void SendJoinCookie(ZUNetConnection* inConnection)
{
  uint8 message[5] = {PKT_TYPE_JOIN_COOKIE, 0, 0, 0, 0};
  std::memcpy(message + 1, &inConnection->mJoinCookie, 4);
  inConnection->Send(message, int32(sizeof(message)), false);
}

// The join failed: back to single play and the start sector, with the error shown and its
// reason on the terminal.
void GiveUpJoining(ZOZarnith* inEngine, const ZUString& inReason)
{
  ZFPrintf(gTextWriter, u"Unable to connect to desired host. Give up!");
  ZFTellRunNews(ZFJoinFailedLine(inEngine->mServerIP, inReason));
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (manager)
    manager->mDiscardIncoming = 1;
  inEngine->mNetPlayType = ENPT_SinglePlayer;
  if (manager)
    manager->SetTimeoutsSuspended(0);
  if (inEngine->mNextGame)
    inEngine->mNextGame->mWantsToReturnToStartSector = 10;
  const int32 wasJoiningFromInvite = gProfileManager ? gProfileManager->mIsJoiningFromInvite : 0;
  if (gProfileManager)
    gProfileManager->mIsJoiningFromInvite = 0;
  if (wasJoiningFromInvite)
  {
    gProfileManager->mIsAcceptingInvite = 0;
    ZFShowMessageBox(gIniCache.GetLocalizedString(u"FailedJoinInvite").GetCString(), nullptr, 0);
  }
  else
  {
    inEngine->SetErrorMessage(u"NoConnectionToHost", u"NoConnectionToHost");
  }
}

// The ini reader takes a key and its value as words around a separate '=': a line written
// without blanks ("PCGamePort=31515") reads as one key named by the whole word. Finds such a key
// of Config.ini's inSection, so a "missing" setting can say how its line was read.
ZUString KeyWrittenWithoutBlanks(const ZChar* inSection, const ZChar* inKey)
{
  const ZUIniSection* section = gIniCache.FindSection(u"Config", inSection);
  if (!section)
    return ZUString();
  const ZUString prefix = ZUString::Format(u"%ls=", inKey);
  for (const ZUMapPair<ZUString, ZUString>& value : section->mValues)
  {
    if (value.mKey.GetStringLength() >= prefix.GetStringLength() &&
        ZUString(value.mKey.GetCString(), prefix.GetStringLength()) == prefix)
      return value.mKey;
  }
  return ZUString();
}

}  // namespace

bool ZFIsPlainContainerName(const ZUString& inName)
{
  return IsPlainContainerName(inName);
}

ZUConnectionMonitor ZUConnectionMonitor::sInstance;

void ZUConnectionMonitor::OnConnectionCreated(ZUNetConnection* inConnection)
{
  if (inConnection && gZarnith)
    inConnection->SetDefaultListener(gZarnith);
}

bool ZUConnectionMonitor::AnswerStranger(const NetAddress& inFrom, const uint8* inData, int32 inLength)
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!gZarnith || !gZarnith->IsHost() || !manager || !manager->mIsBound || !manager->mAcceptingHellos.load() ||
      !gUniverse || !inData || inLength < 2)
    return false;
  // One unreliable channel-0 message in this machine's byte order, and nothing after it; anything
  // else takes the connection's way, which reads it whole. A HELLO is taken in either parity (a
  // joiner has not learnt the session's yet), and the answer goes in the host's.
  uint16 length = 0;
  std::memcpy(&length, inData, 2);
  if (int32(length) + 2 != inLength || length < kNetMessageHeaderSize)
    return false;
  const uint8* message = inData + 2;
  uint16 channel = 0;
  uint32 word = 0;
  uint16 size = 0;
  std::memcpy(&channel, message, 2);
  std::memcpy(&word, message + 2, 4);
  std::memcpy(&size, message + 6, 2);
  const uint32 parity = manager->mParity.load() == 1 ? kNetParityBit : 0;
  if (channel != 0 || (word & (kNetReliableBit | kNetAckBit | kNetNackBit)) ||
      int32(size) + kNetMessageHeaderSize != int32(length))
    return false;
  // HELLO: kind, mark, invited byte, then the cookie or nothing.
  const uint8* hello = message + kNetMessageHeaderSize;
  uint32 mark = 0;
  if ((size != 6 && size != 10) || hello[0] != PKT_TYPE_HELLO)
    return false;
  std::memcpy(&mark, hello + 1, 4);
  uint32 cookie = 0;
  if (size == 10)
    std::memcpy(&cookie, hello + 6, 4);
  if (mark != PKT_ZARNITH_BOM || IsValidJoinCookie(inFrom, cookie))
    return false;
  ZOObject* logic = gZarnith->mGameLogic;
  if (!logic || !logic->IsOfClass(ZOGameLogic::sClass) || gUniverse->IsGameFull(true))
    return false;
  // The JOIN_COOKIE numbered as the connection's way numbers it: after the HELLO's number.
  const uint32 replySeq = (word & ~kNetParityBit) + 1;
  const uint32 joinCookie = JoinCookieFor(inFrom, CurrentJoinCookieSlice());
  uint8 reply[2 + kNetMessageHeaderSize + 5];
  const uint16 replyLength = kNetMessageHeaderSize + 5;
  const uint16 replyChannel = 0;
  const uint32 replyWord = replySeq | parity;
  const uint16 replySize = 5;
  std::memcpy(reply, &replyLength, 2);
  std::memcpy(reply + 2, &replyChannel, 2);
  std::memcpy(reply + 4, &replyWord, 4);
  std::memcpy(reply + 8, &replySize, 2);
  reply[10] = PKT_TYPE_JOIN_COOKIE;
  std::memcpy(reply + 11, &joinCookie, 4);
  inFrom.Send(manager->mSocket, reply, uint32(sizeof(reply)), manager);
  return true;
}

bool ZOZarnith::BecomeNetHost()
{
  mNetPlayType = ENPT_Host;
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager)
    return false;
  manager->SetTimeoutsSuspended(0);
  manager->mDiscardIncoming = 0;
  uint16 port = GetGamePort();
  // Port 0 would be any port the system picks: a host nobody knows how to reach.
  bool bound = false;
  if (port == 0)
    manager->Unbind();
  else
    bound = manager->Bind(port, false);
  if (bound)
  {
    TellTerminal(ZUString::Format(u"Game port %d bound: hosting on it", int32(port)));
  }
  else
  {
    ZFPrintf(gTextWriter, u"Unable to bind the game port %d", int32(GetGamePort()));
    const ZUString setting = gIniCache.GetString(u"Config", u"Net", u"PCGamePort", u"");
    const ZUString unspacedLine = KeyWrittenWithoutBlanks(u"Net", u"PCGamePort");
    if (GetGamePort() != 0)
      TellTerminal(
          ZUString::Format(u"Cannot host: the game port %d ([Net] PCGamePort in Config.ini) is in use "
                           u"by another program",
                           int32(GetGamePort())));
    else if (setting.GetStringLength() == 0 && unspacedLine.GetStringLength() > 0)
      TellTerminal(ZUString::Format(
          u"Cannot host: [Net] PCGamePort in Config.ini is missing: the line '%ls' reads as one key of that "
          u"whole name; write it with a blank each side of '=', as 'PCGamePort = <port>'",
          unspacedLine.GetCString()));
    else if (setting.GetStringLength() == 0)
      TellTerminal(
          ZUString(u"Cannot host: [Net] PCGamePort in Config.ini is missing; it must be a port "
                   u"number from 1 to 65535"));
    else
      TellTerminal(
          ZUString::Format(u"Cannot host: [Net] PCGamePort in Config.ini is '%ls', not a port "
                           u"number from 1 to 65535",
                           setting.GetCString()));
  }
  if (!manager->mConnectionMonitor)
    manager->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
  return bound;
}

void ZOZarnith::JoinNetGame(const ZUString& inAddress, uint16 inPort, uint16 inSneakyPort)
{
  if (!mProbablyPreloadedSector && gUniverse)
    gUniverse->UnloadAllSectors();
  mWelcomeReceived = 0;
  mTimeSinceLastHello = 1.5f;
  mHelloAttemptsSent = 0;
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (manager)
    manager->SetTimeoutsSuspended(1);

  if (IsClient() && manager && !manager->mConnections.IsEmpty() && inAddress.GetStringLength() == 0)
  {
    // The HELLOs go to the existing connection 0.
    mServerIP = inAddress;
    return;
  }

  if (manager)
    manager->RemoveAllConnections(0);
  mNetPlayType = ENPT_Client;
  if (inPort == 0)
  {
    mServerHostPort = GetGamePort();
  }
  else
  {
    mServerHostPort = inPort;
    mServerHostSneakyPort = inSneakyPort;
  }
  if (manager)
  {
    const uint16 gamePort = GetGamePort();
    // A host on this machine needs the game port whichever of the two starts first, so a client
    // joining it takes any free port the system gives.
    const bool local = IsThisMachine(inAddress, *manager);
    uint16 port = local ? 0 : gamePort;
    if (!manager->Bind(port, true))
      TellTerminal(ZUString::Format(u"Unable to bind a game port from %d on", int32(GetGamePort())));
    else if (local)
      TellTerminal(
          ZUString::Format(u"Game port %d bound: joining a host on this machine, which keeps port %d",
                           int32(port), int32(mServerHostPort)));
    else if (port != gamePort)
      TellTerminal(ZUString::Format(u"Game port %d bound: port %d is taken on this machine", int32(port),
                                    int32(gamePort)));
    else
      TellTerminal(ZUString::Format(u"Game port %d bound", int32(port)));
    if (!manager->mConnectionMonitor)
      manager->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
  }
  mServerIP = inAddress;
  if (mServerIP.GetStringLength() == 0)
    mServerIP = ZUString(u"127.0.0.1");
}

uint16 ZOZarnith::GetGamePort()
{
  // Digits, then at most spaces or a ';' comment; anything else is no port.
  const ZUString setting = gIniCache.GetString(u"Config", u"Net", u"PCGamePort", u"");
  if (setting.GetStringLength() == 0)
    return 0;
  const ZChar* c = setting.GetCString();
  while (*c == u' ' || *c == u'\t')
    ++c;
  int32 port = 0;
  const ZChar* digits = c;
  for (; *c >= u'0' && *c <= u'9'; ++c)
  {
    port = port * 10 + (*c - u'0');
    if (port > 65535)
      return 0;
  }
  if (c == digits)
    return 0;
  while (*c == u' ' || *c == u'\t')
    ++c;
  return *c == 0 || *c == u';' ? uint16(port) : 0;
}

void ZOZarnith::UpdateHello()
{
  mTimeSinceLastHello += gFrameDeltaTime;
  if (!IsClient() || mWelcomeReceived || mTimeSinceLastHello <= 1.0f)
    return;
  if (mHelloAttemptsSent >= kMaxHelloAttempts)
  {
    GiveUpJoining(this, ZUString::Format(u"no answer from port %d there after %d tries (is a host running, and its "
                                         u"port open?)",
                                         mServerHostPort, mHelloAttemptsSent));
    return;
  }
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager)
    return;
  manager->mDiscardIncoming = 0;

  ZUPacketOutputStream hello(16);
  hello.WriteByte(PKT_TYPE_HELLO).Write32Bits(PKT_ZARNITH_BOM);
  hello.WriteByte(uint8(gProfileManager && gProfileManager->mIsAcceptingInvite ? 1 : 0));
  // The cookie the host sent on this connection, byte for byte (0 before it sent one).
  auto writeCookie = [&](ZUNetConnection* inToHost)
  {
    const uint32 cookie = inToHost ? inToHost->mJoinCookie : 0;
    const uint8* bytes = reinterpret_cast<const uint8*>(&cookie);
    for (int32 i = 0; i < 4; ++i)
      hello.WriteByte(bytes[i]);
  };

  if (manager->mConnections.IsEmpty() || mServerIP.GetStringLength() > 0)
  {
    NetAddress address;
    if (!BuildHostAddress(mServerIP, uint16(mServerHostPort), address))
    {
      // Neither a dotted IPv4 text nor a user id: no HELLO can reach it.
      ZFPrintf(gTextWriter, u"The host address \"%ls\" is neither a dotted IPv4 address nor a user id",
               mServerIP.GetCString());
      GiveUpJoining(this, ZUString(u"the host address is neither a dotted IPv4 address (as 192.168.1.20) nor a user "
                                   u"id"));
      return;
    }
    writeCookie(manager->FindConnection(address));
    manager->SendTo(address, hello.GetData(), int32(hello.GetSize()), false);
    ZFPrintf(gTextWriter, u"Hello #%d (new connection) to ip: %ls, port: %d, sneakyPort: %d",
             mHelloAttemptsSent + 1, mServerIP.GetCString(), mServerHostPort, mServerHostSneakyPort);
  }
  else
  {
    ZUNetConnection* first = manager->mConnections[0];
    ZFPrintf(gTextWriter, u"Hello #%d (connection 0)... mServerIP was \"%ls\"", mHelloAttemptsSent + 1,
             mServerIP.GetCString());
    ZFPrintf(gTextWriter, u"Connection address: %ls", first->mAddress.ToString().GetCString());
    writeCookie(first);
    first->Send(hello.GetData(), int32(hello.GetSize()), false);
  }

  if (manager->mConnections.IsEmpty())
  {
    const ZChar* text = u"No connections to send hello on... this is wierd";
    ZFShowMessageBox(text, nullptr, 0);
    ZFFatalError(u"%ls", text);
    return;
  }
  manager->mConnections[0]->mWaitingForLoadSectorPacket = 1;
  mTimeSinceLastHello = 0.0f;
  ++mHelloAttemptsSent;
}

void ZOZarnith::HandleHelloPacket(ZUBasePacketInputStream& inStream)
{
  ZFAssert(gZarnith->IsHost());
  ZUNetConnection* connection = inStream.GetConnection();
  ZUNetManager* manager = connection ? connection->mManager : nullptr;
  if (!connection || !manager)
    return;

  uint8 bytes[4] = {0, 0, 0, 0};
  uint32 mark = 0;
  if (!ReadMark(inStream, bytes, mark))
  {
    ZFRefuseMessage(connection, u"HELLO without its mark");
    return;
  }
  if (mark == kSwappedZarnithBom)
  {
    connection->mPeerByteOrderSwapped = 1;
  }
  else if (mark != PKT_ZARNITH_BOM)
  {
    ZFPeerLog(connection, u"rejecting client who sent bom of %c%c%c%c", bytes[0], bytes[1], bytes[2], bytes[3]);
    manager->RemoveConnection(connection);
    return;
  }
  uint8 invited = 0;
  inStream.SerializeByte(invited);
  // The cookie's bytes as they came: its value is the host's own.
  uint32 cookie = 0;
  if (inStream.GetBytesLeft() >= 4)
    inStream.SerializeBytes(&cookie, 4);

  if (!gUniverse)
    return;
  ZOGameLogic* logic = mGameLogic && mGameLogic->IsOfClass(ZOGameLogic::sClass)
                           ? static_cast<ZOGameLogic*>(mGameLogic)
                           : nullptr;
  ZOAvatar* avatar = GetAvatarForConnection(connection);
  if (!avatar)
  {
    if (!logic)
    {
      // A sector without a game logic takes no players.
      ZFPeerLog(connection, u"No game logic to take a player");
      return;
    }
    if (gUniverse->IsGameFull(true))
    {
      ZFPeerLog(connection, u"Game full, sending GameFull Packet...");
      inStream.Skip(inStream.GetBytesLeft());
      const uint8 full = PKT_TYPE_GAME_FULL;
      connection->Send(&full, 1, false);
      connection->Flush();
      connection->mShouldSeverMe = 1;
      return;
    }
    ContinueJoinerSequence(connection);
    if (!IsValidJoinCookie(connection->mAddress, cookie))
    {
      // Not yet shown to receive here: the cookie, and nothing kept. A connection that voice
      // made stays for its voice.
      connection->mJoinCookie = JoinCookieFor(connection->mAddress, CurrentJoinCookieSlice());
      SendJoinCookie(connection);
      connection->Flush();
      if (!connection->mMadeByVoiceHello)
        connection->mShouldRemoveNow = 1;
      return;
    }
    avatar = logic->SpawnAvatar(false, false, nullptr);
    if (!avatar)
      return;
    connection->mJoinCookie = 0;
    avatar->mConnection = connection;
    avatar->mWasInvited = 1;
    bool hasNextHost = false;
    for (ZOAvatar* other : gUniverse->mAvatars)
      hasNextHost = hasNextHost || (other && other != avatar && other->mIsNextHost);
    if (!hasNextHost)
      avatar->mIsNextHost = 1;
    const uint64 addressValue = connection->mAddress.GetUserID();
    uint8 addressBytes[sizeof(addressValue)];
    std::memcpy(addressBytes, &addressValue, sizeof(addressValue));
    avatar->mIPAddress.Clear();
    for (uint8 byte : addressBytes)
      avatar->mIPAddress.Append(byte);
  }
  if (avatar->mHasBeenWelcomed)
    return;
  if (gUniverse->mSectors.GetLength() < 2 || !gUniverse->mSectors[1])
  {
    // Only reachable when HELLOs are accepted without a loaded sector: nothing to welcome to.
    ZFPrintf(gTextWriter, u"No sector loaded to welcome a client to");
    return;
  }

  ZOSector* sector = gUniverse->mSectors[1];
  ZOContainer* outermost = sector->GetAbsoluteContainer();
  ZUString sectorName = outermost ? outermost->GetName() : sector->GetName();
  ZUPacketOutputStream stream(kLargePacketCapacity);

  EmptyJoinStream(stream);
  uint32 parity = uint32(manager->mParity.load());
  stream.WriteByte(PKT_TYPE_LOAD_SECTOR).Write32Bits(PKT_ZARNITH_BOM).Write32Bits(parity);
  ZFSerializeString(&stream, sectorName);
  if (gProfileManager)
    gProfileManager->WriteServerInfo(stream);
  else
    stream.Write32Bits(0);
  SendStream(connection, stream, true);

  for (const ZCEntityNetChannelPair& pair : sector->mEntityNetChannelPairs)
  {
    EmptyJoinStream(stream);
    stream.WriteByte(PKT_TYPE_ENTITY_NETCHANNEL)
        .Write32Bits(uint32(pair.mEntityIndex))
        .Write32Bits(uint32(pair.mNetChannelIndex));
    SendStream(connection, stream, true);
  }

  SendLevelRequirements(connection, stream);

  EmptyJoinStream(stream);
  stream.WriteByte(PKT_TYPE_END_LEVEL_REQUIREMENTS).Write32Bits(0);
  SendStream(connection, stream, true);
  avatar->mHasBeenWelcomed = 1;
}

void ZFHandleJoinCookiePacket(ZOZarnith* inEngine, ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  uint32 cookie = 0;
  if (inStream.GetBytesLeft() >= 4)
    inStream.SerializeBytes(&cookie, 4);
  if (cookie == 0)
  {
    inStream.SetCorrupt(u"join cookie");
    return;
  }
  // Only a joiner still waiting for its welcome answers; it does so at its next frame.
  if (!connection || !inEngine->IsClient() || inEngine->mWelcomeReceived)
    return;
  connection->mJoinCookie = cookie;
  inEngine->mTimeSinceLastHello = 1.5f;
}

void ZOZarnith::HandleLoadSectorPacket(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  ZUNetManager* manager = connection && connection->mManager ? connection->mManager : ZUNetManager::sInstance;
  const bool firstWelcome = !mWelcomeReceived;
  mWelcomeReceived = 1;
  ZFPrintf(gTextWriter, u"HandleLoadSectorPacket() mWaitingForLoadSectorPacket = false");
  if (connection)
    connection->mWaitingForLoadSectorPacket = 0;
  if (manager)
    manager->SetTimeoutsSuspended(0);

  uint8 bytes[4] = {0, 0, 0, 0};
  uint32 mark = 0;
  if (!ReadMark(inStream, bytes, mark))
  {
    ZFRefuseMessage(connection, u"LOAD_SECTOR without its mark");
    return;
  }
  if (mark == kSwappedZarnithBom)
  {
    if (connection)
      connection->mPeerByteOrderSwapped = 1;
    inStream.SetSameByteOrder(0);
  }
  else if (mark != PKT_ZARNITH_BOM)
  {
    ZFPrintf(gTextWriter, u"rejecting server who sent bom of %c%c%c%c", bytes[0], bytes[1], bytes[2],
             bytes[3]);
    if (connection && manager)
      manager->RemoveConnection(connection);
    return;
  }

  uint32 parity = 0;
  if (inStream.CheckRead(4, u"parity"))
    inStream.Serialize32Bits(parity);
  ZUString sectorName;
  ZFSerializeString(&inStream, sectorName);
  uint32 hasServerInfo = 0;
  if (inStream.CheckRead(4, u"server info"))
    inStream.Serialize32Bits(hasServerInfo);
  if (hasServerInfo == 1 && gProfileManager)
    gProfileManager->ReadServerInfo(inStream);
  // The name becomes a sector load: it must name a container, never a path (an empty name
  // would ask the user for a file).
  if (inStream.IsCorrupt() || parity > 1 || !IsPlainContainerName(sectorName))
  {
    ZFRefuseMessage(connection, u"malformed LOAD_SECTOR");
    return;
  }
  if (manager)
    manager->mParity = int32(parity);
  // Once a join: a host may send its sector again, and this line is not the host's to repeat.
  if (firstWelcome)
    ZFTellRunNews(ZFJoinedHostLine(mServerIP, mServerHostPort, sectorName));

  if (mNextGame)
    mNextGame->AdoptSector(sectorName);
  mProbablyPreloadedSector = (mProbablyPreloadedSector && mPendingSectorName == sectorName) ? 1 : 0;
  if (!mProbablyPreloadedSector && gUniverse)
  {
    // A sector preloaded in vain is still in the world, which the reset does not allow.
    gUniverse->UnloadAllSectors();
    gUniverse->ResetForNewGame();
  }
  mPendingSectorName = sectorName;
  if (gUniverse)
    gUniverse->mEntityNetChannelPairsForNextLoadedSector.Clear();
  mLevelContainerRequirements.Clear();
}

namespace
{
// Binds the preloaded sector's replicating entities to the channels the host named for them.
void BindPreloadedSectorChannels(ZUNetConnection* inConnection)
{
  ZOSector* sector = gUniverse->mSectors[1];
  const int32 entityCount = sector->mEntities.GetLength();
  // The first pair naming an entity gives its channel; pairs the sector cannot take are skipped.
  ZUArray<int32> channels;
  for (int32 i = 0; i < entityCount; ++i)
    channels.Append(-1);
  for (const ZCEntityNetChannelPair& pair : gUniverse->mEntityNetChannelPairsForNextLoadedSector)
  {
    const bool usable = pair.mEntityIndex >= 0 && pair.mEntityIndex < entityCount &&
                        pair.mNetChannelIndex > 0 && pair.mNetChannelIndex <= 65535;
    if (!usable)
    {
      ZFRefuseMessage(inConnection, u"entity channel pair outside the sector");
      continue;
    }
    if (channels[pair.mEntityIndex] < 0)
      channels[pair.mEntityIndex] = pair.mNetChannelIndex;
  }
  for (int32 i = 0; i < entityCount; ++i)
  {
    ZEEntity* entity = sector->mEntities[i];
    if (!entity || !entity->mShouldReplicate || channels[i] < 0)
      continue;
    entity->mNetChannelIndex = channels[i];
    entity->GetChannelForConnection(inConnection);
  }
}

}  // namespace

void ZOZarnith::HandleEndLevelRequirementsPacket(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  if (!CheckLevelContainerRequirements())
  {
    inStream.Skip(inStream.GetBytesLeft());
    if (connection)
      connection->mShouldSeverMe = 1;
  }
  else
  {
    uint32 trailing = 0;
    if (mProbablyPreloadedSector && gUniverse && gUniverse->mSectors.GetLength() >= 2 &&
        gUniverse->mSectors[1])
    {
      mProbablyPreloadedSector = 0;
      ZUNetManager* manager =
          connection && connection->mManager ? connection->mManager : ZUNetManager::sInstance;
      ZUNetConnection* first =
          manager && !manager->mConnections.IsEmpty() ? manager->mConnections[0] : nullptr;
      if (first)
      {
        BindPreloadedSectorChannels(first);
        const uint8 loaded = PKT_TYPE_SECTOR_WAS_LOADED;
        first->Send(&loaded, 1, true);
      }
    }
    else if (mPendingSectorName.GetStringLength() == 0)
    {
      // No LOAD_SECTOR came first: an empty name would ask the user for a sector file.
      ZFRefuseMessage(connection, u"END_LEVEL_REQUIREMENTS without a sector to load");
    }
    else if (gUniverse)
    {
      gUniverse->LoadSector(mPendingSectorName);
    }
    if (inStream.CheckRead(4, u"end of requirements"))
      inStream.Serialize32Bits(trailing);
  }
  mPendingSectorName = ZUString();
  mProbablyPreloadedSector = 0;
}

bool ZOZarnith::CheckLevelContainerRequirements()
{
  if (gProfileManager)
    gProfileManager->OnLoadBegin();
  bool passed = true;
  for (int32 i = 0; i < mLevelContainerRequirements.GetLength() && passed; ++i)
  {
    ZCLevelContainerRequirement& requirement = mLevelContainerRequirements[i];
    const ZUString& name = requirement.mContainerIDString;
    // Looked up by its identifier only: a name the host made up cannot walk a path.
    const bool isPlain = IsPlainContainerName(name);
    ZOContainer* container = nullptr;
    if (isPlain)
    {
      ZOObject* object = GetObject(ZUID(name.GetCString(), 1), nullptr);
      if (object && object->IsContainer())
        container = static_cast<ZOContainer*>(object);
    }
    requirement.mContainer = container;
    if (IsUncheckedContainerName(name))
    {
      if (container)
        container->mIndexInLevelContainerRequirementTable = int16(i);
      continue;
    }
    if (!container)
    {
      const ZUString fileName = isPlain && gFileManager
                                    ? gFileManager->GetContainerFileName(ZUID(name.GetCString(), 1))
                                    : ZUString();
      if (fileName.GetStringLength() == 0)
      {
        ZFShowMessage(u"Unable to find file required by Server: '%ls'", name.GetCString());
        passed = false;
        break;
      }
      container = ZFCreateObjectOfClass<ZOContainer>(ZUID(name.GetCString(), 1), nullptr);
      requirement.mContainer = container;
      container->OpenFile(fileName.GetCString());
    }
    if (requirement.mCRC != container->mCRC)
    {
      ZFShowMessage(u"CRC doesn't match server's for container: '%ls'", name.GetCString());
      passed = false;
      break;
    }
    container->mIndexInLevelContainerRequirementTable = int16(i);
  }
  // Ended on every outcome, so a failed check leaves the profile manager out of its load.
  if (gProfileManager)
    gProfileManager->OnLoadEnd();
  return passed;
}

void ZOZarnith::BuildLevelContainerRequirements()
{
  mLevelContainerRequirements.Clear();
  for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZOContainer* container = it.GetCurrent();
    ZCLevelContainerRequirement requirement;
    requirement.mContainerIDString = container->GetName();
    requirement.mCRC = container->mCRC;
    requirement.mContainer = container;
    container->mIndexInLevelContainerRequirementTable = int16(mLevelContainerRequirements.GetLength());
    mLevelContainerRequirements.Append(requirement);
  }
}
