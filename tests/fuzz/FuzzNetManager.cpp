// The net manager's readers of received datagrams: LAN discovery packets (at a searcher and at
// a host) and the HELLO filter of first datagrams from unknown senders, reached the way a peer
// reaches them, through sockets of the in-memory link and Update.
// Input: datagrams until the input ends, each
//   u8 route: bits 0-1 the receiver (0 the searcher's discovery socket, 1 the host's discovery
//             socket, 2 and 3 the searcher's game socket); bit 2 overwrites bytes 5-12 with the
//             searcher's ID (so answers can match); bit 3 sends from a second peer address;
//   u16 length (at most 8192), then that many bytes (fewer when the input ends).
// Checked: a discovery packet is counted bad exactly when it is short, badly marked or has a
// state above 2; the listener's stream holds exactly the datagram's host data; a connection
// opens exactly when the filter's rule accepts; nothing reads past a datagram (sanitizers).
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/fuzz/FuzzNetSupport.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

class StreamReader : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream&) override { return false; }
  bool IsAcceptingPackets() override { return true; }
  void ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream) override
  {
    ++mCalls;
    mSize = inStream.GetSize();
    // Typed reads past the end give zeros and mark the stream; they never leave the datagram.
    uint32 word = 0;
    for (uint32 i = 0; i <= mSize / 4 + 1; ++i)
      inStream.Serialize32Bits(word);
    std::vector<uint8_t> rest(inStream.GetBytesLeft() + 1);
    inStream.SerializeBytes(rest.data(), uint32(rest.size()));
  }
  int mCalls = 0;
  uint32 mSize = 0;
};

struct Setup
{
  ZUNetManager* mSearcher = nullptr;
  ZUNetManager* mHost = nullptr;
  StreamReader mListener;
  uint16 mHostDiscoveryPort = 0, mClientDiscoveryPort = 0, mGamePort = 0;
  SOCKET mPeers[2] = {INVALID_SOCKET, INVALID_SOCKET};
};

Setup& GetSetup()
{
  static Setup* sSetup = nullptr;
  if (sSetup)
    return *sSetup;
  sSetup = new Setup;
  ZTStartMemoryLinkSockets(64);
  // Three distinct ports of the link, held together while they are chosen.
  uint16 ports[3] = {0, 0, 0};
  SOCKET held[3];
  for (int i = 0; i < 3; ++i)
    held[i] = ZFCreateBoundSocket(ports[i], false);
  for (SOCKET s : held)
    ZFCloseSocket(s);
  sSetup->mHostDiscoveryPort = ports[0];
  sSetup->mClientDiscoveryPort = ports[1];
  sSetup->mGamePort = ports[2];
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastHostPort", sSetup->mHostDiscoveryPort);
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastClientPort", sSetup->mClientDiscoveryPort);
  gIniCache.SetFloat(u"Config", u"Net", u"TimeBetweenBroadcasts", 1.0e9f);
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);
  sSetup->mSearcher = new ZUNetManager;
  sSetup->mHost = new ZUNetManager;
  ZT_FUZZ_CHECK(sSetup->mSearcher->Bind(sSetup->mGamePort, false));
  ZT_FUZZ_CHECK(sSetup->mHost->StartBroadcasting(true));
  ZT_FUZZ_CHECK(sSetup->mSearcher->StartBroadcasting(false));
  sSetup->mSearcher->mDiscoveryListener = &sSetup->mListener;
  const uint8_t hostData[] = {'h', 'o', 's', 't'};
  sSetup->mHost->SetBroadcastData(hostData, sizeof(hostData));
  for (SOCKET& peer : sSetup->mPeers)
  {
    uint16 port = 0;
    peer = ZFCreateBoundSocket(port, false);
    ZFSetSocketBroadcast(peer);
  }
  // The first search goes out now; later ones wait for the (long) interval.
  gTotalTime = 10.0f;
  sSetup->mSearcher->Update();
  return *sSetup;
}

bool AcceptedByRule(const Bytes& inBytes)
{
  if (inBytes.size() < 11)
    return false;
  uint16 channel;
  uint32 header;
  std::memcpy(&channel, inBytes.data() + 2, 2);
  std::memcpy(&header, inBytes.data() + 4, 4);
  const uint32 sequence = header & 0xEFFFFFFFu;
  const bool early = sequence <= 20 || (sequence >= 0x80000000u && sequence - 0x80000000u <= 20);
  const bool acknowledges = (header & 0x60000000u) != 0;
  return channel == 0 && early && !acknowledges && (inBytes[10] == 0 || inBytes[10] == 7);
}

bool BadDiscovery(const Bytes& inBytes)
{
  if (inBytes.size() < 13)
    return true;
  uint32 mark;
  std::memcpy(&mark, inBytes.data(), 4);
  const uint32 reversed = (PKT_ZARNITH_BOM >> 24) | ((PKT_ZARNITH_BOM >> 8) & 0xFF00) |
                          ((PKT_ZARNITH_BOM << 8) & 0xFF0000) | (PKT_ZARNITH_BOM << 24);
  return (mark != PKT_ZARNITH_BOM && mark != reversed) || inBytes[4] > 2;
}

int FuzzNetManager(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  Setup& setup = GetSetup();
  ZTFuzzInput input(inData, inSize);
  for (int datagrams = 0; datagrams < 16 && !input.AtEnd(); ++datagrams)
  {
    const uint8_t route = input.Byte();
    const size_t wanted = input.Take<uint16>() % 8193;
    const size_t take = wanted < input.Left() ? wanted : input.Left();
    Bytes bytes(input.Here(), input.Here() + take);
    input.Skip(take);
    if ((route & 4) && bytes.size() >= 13)
      std::memcpy(bytes.data() + 5, setup.mSearcher->mBroadcastID, 8);

    const int receiver = route & 3;
    const uint16 port = receiver == 0   ? setup.mClientDiscoveryPort
                        : receiver == 1 ? setup.mHostDiscoveryPort
                                        : setup.mGamePort;
    const SOCKET from = setup.mPeers[(route >> 3) & 1];
    if (ZFPlatformSendTo(from, bytes.data(), int32(bytes.size()), ZFMakeSockAddr(0x7F000001, port)) !=
        int32(bytes.size()))
      continue;

    ZUNetManager* manager = receiver == 1 ? setup.mHost : setup.mSearcher;
    const uint32 badBefore = manager->mBadPacketCount;
    const int callsBefore = setup.mListener.mCalls;
    setup.mSearcher->Update();
    setup.mHost->Update();
    if (receiver <= 1)
    {
      ZT_FUZZ_CHECK(manager->mBadPacketCount - badBefore == (BadDiscovery(bytes) ? 1u : 0u));
      const bool answer = receiver == 0 && !BadDiscovery(bytes) && bytes[4] == 1 &&
                          std::memcmp(bytes.data() + 5, setup.mSearcher->mBroadcastID, 8) == 0;
      ZT_FUZZ_CHECK(setup.mListener.mCalls - callsBefore == (answer ? 1 : 0));
      if (answer)
        ZT_FUZZ_CHECK(setup.mListener.mSize == bytes.size() - 13);
    }
    else
    {
      ZT_FUZZ_CHECK(setup.mSearcher->mConnections.GetLength() == (AcceptedByRule(bytes) ? 1 : 0));
      setup.mSearcher->RemoveAllConnections(0);
    }
    // A host's answers reach the searcher's socket and are read in the next frame.
    setup.mSearcher->Update();
  }
  setup.mSearcher->RemoveAllConnections(0);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(netmanager, FuzzNetManager)

// Seeds: a search and a host's answer as the managers write them, captured off the link, and
// first datagrams on either side of the HELLO filter.
void ZTNetManagerSeeds(const std::filesystem::path& inFolder)
{
  std::filesystem::create_directories(inFolder);
  auto save = [&](const std::string& inName, const std::vector<Bytes>& inDatagrams,
                  const std::vector<uint8_t>& inRoutes)
  {
    Bytes file;
    for (size_t i = 0; i < inDatagrams.size(); ++i)
    {
      file.push_back(inRoutes[i]);
      const uint16 length = uint16(inDatagrams[i].size());
      file.insert(file.end(), {uint8_t(length), uint8_t(length >> 8)});
      file.insert(file.end(), inDatagrams[i].begin(), inDatagrams[i].end());
    }
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  };

  // Capture what the managers write: a searcher's search at the host port, then a host's answer.
  Setup& setup = GetSetup();
  uint16 listenPort = 0;
  const SOCKET listen = ZFCreateBoundSocket(listenPort, false);
  uint8_t buffer[8192];
  auto capture = [&](ZUNetManager& ioSender, int32 inState)
  {
    ioSender.mBroadcastAddress = ZFNetAddressFromString(u"127.0.0.1", listenPort);
    ioSender.mBroadcastState = inState;
    gTotalTime += 1.0f;
    ioSender.mNextBroadcastTime = 0;
    ioSender.Update();
    const int32 n = ZFPlatformReceiveFrom(listen, buffer, sizeof(buffer), nullptr);
    return n > 0 ? Bytes(buffer, buffer + n) : Bytes();
  };
  ZUNetManager searcher;
  uint16 searcherPort = 0;
  searcher.mBroadcastSocket = ZFCreateBoundSocket(searcherPort, false);
  std::memcpy(searcher.mBroadcastID, setup.mSearcher->mBroadcastID, 8);
  const Bytes search = capture(searcher, EBS_Searching);
  searcher.StopBroadcasting();
  // The host answers the search it reads.
  ZUNetManager host;
  uint16 hostPort = 0;
  host.mBroadcastSocket = ZFCreateBoundSocket(hostPort, false);
  host.mBroadcastAddress = ZFNetAddressFromString(u"127.0.0.1", listenPort);
  host.mBroadcastState = EBS_Hosting;
  const uint8_t data[] = {'S', 'e', 'c', 't', 'o', 'r', 'A', 0, 1, 2, 3};
  host.SetBroadcastData(data, sizeof(data));
  ZFPlatformSendTo(listen, search.data(), int32(search.size()), ZFMakeSockAddr(0x7F000001, hostPort));
  host.Update();
  const int32 n = ZFPlatformReceiveFrom(listen, buffer, sizeof(buffer), nullptr);
  const Bytes answer = n > 0 ? Bytes(buffer, buffer + n) : Bytes();
  host.StopBroadcasting();
  ZFCloseSocket(listen);

  Bytes reversedAnswer = answer;
  if (reversedAnswer.size() >= 4)
    std::swap(reversedAnswer[0], reversedAnswer[3]), std::swap(reversedAnswer[1], reversedAnswer[2]);
  save("search-at-host", {search}, {1});
  save("answer-at-searcher", {answer, reversedAnswer}, {4, 4});
  Bytes shortAnswer = answer;
  shortAnswer.resize(12);
  save("short-and-bad", {shortAnswer, Bytes(4, 0x5A)}, {0, 1});

  // First datagrams: length prefix, channel, header word, data length, kind.
  auto first = [](uint16 inChannel, uint32 inHeader, uint8_t inKind)
  {
    Bytes bytes(2);
    auto put = [&bytes](const void* p, size_t n)
    { bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    const uint16 one = 1;
    put(&inChannel, 2);
    put(&inHeader, 4);
    put(&one, 2);
    bytes.push_back(inKind);
    const uint16 length = uint16(bytes.size() - 2);
    std::memcpy(bytes.data(), &length, 2);
    return bytes;
  };
  save("hello", {first(0, 0, PKT_TYPE_HELLO), first(0, 0x80000014, PKT_TYPE_VOIP_HELLO)}, {2, 10});
  save("not-hello",
       {first(0, 21, PKT_TYPE_HELLO), first(1, 0, PKT_TYPE_HELLO), first(0, 0xC0000001, PKT_TYPE_HELLO),
        first(0, 3, 1)},
       {2, 3, 2, 3});
}
