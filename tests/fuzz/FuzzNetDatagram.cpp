// One received game datagram into a connection's RecvPacket, then a frame of its upkeep.
// Input:
//   u8 flags: bit 0 the peer writes the other byte order; bit 1 waiting for the sector; bit 2
//             parity 1; bit 3 reliable messages in transit on channels 0 and 3 (so
//             acknowledgements and negative acknowledgements find something); bits 4-5 how the
//             listener reads (0 all, 1 one byte short, 2 past the end, 3 nothing and refuses);
//             bit 6 channel 3 exists with the listener
//   u8 frame step in 1/60 s for the upkeep that follows
//   the datagram: the rest of the input (up to 9000 bytes, so over-long ones are tried too)
// Checked: a datagram shorter than its length field, longer than 8192 bytes or whose L runs
// past its end is counted bad and nothing of it is used; otherwise the voice receiver gets
// exactly the tail after L, once; no listener sees more than the message part; nothing reads
// outside the datagram (sanitizers); no assertion fires on anything a peer can send.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/AvatarPending.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PacketBuffer.h"
#include "tests/fuzz/FuzzNetSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

const size_t kMaxInputDatagram = 9000;

class DatagramListener : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    ++mCalls;
    ZT_FUZZ_CHECK(inStream.GetSize() <= ZUNetConnection::kMaxReceivedPacketSize);
    uint32 left = inStream.GetBytesLeft();
    switch (mMode)
    {
      case 0:
        break;
      case 1:
        left = left > 0 ? left - 1 : 0;
        break;
      case 2:
        left += 4;
        break;
      default:
        return false;
    }
    Bytes data(left);
    if (left > 0)
      inStream.SerializeBytes(data.data(), left);
    return true;
  }
  bool IsAcceptingPackets() override { return true; }
  int mMode = 0;
  int mCalls = 0;
};

struct DatagramSetup
{
  ZUNetManager* mManager = nullptr;
  SOCKET mPeer = INVALID_SOCKET;
  uint16 mPeerPort = 0;
  DatagramListener mListener;
};

struct VoiceSeen
{
  int mCalls = 0;
  const uint8* mData = nullptr;
  int32 mLength = 0;
} sVoice;

DatagramSetup& GetDatagramSetup()
{
  static DatagramSetup* sSetup = nullptr;
  if (sSetup)
    return *sSetup;
  sSetup = new DatagramSetup;
  ZTStartMemoryLinkSockets(256);
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);
  sSetup->mManager = new ZUNetManager;
  uint16 port = 0;
  ZT_FUZZ_CHECK(sSetup->mManager->Bind(port, true));
  sSetup->mPeer = ZFCreateBoundSocket(sSetup->mPeerPort, false);
  gAvatarPendingHooks.mPlayReceivedVoice = [](const uint8* inData, int32 inLength, ZUNetConnection*)
  {
    ++sVoice.mCalls;
    sVoice.mData = inData;
    sVoice.mLength = inLength;
  };
  return *sSetup;
}

void DrainPeer(SOCKET inPeer)
{
  uint8 buffer[8192];
  while (!ZFIsSocketError(ZFPlatformReceiveFrom(inPeer, buffer, sizeof(buffer), nullptr)))
  {
  }
}

int FuzzNetDatagram(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  DatagramSetup& setup = GetDatagramSetup();
  ZTFuzzInput input(inData, inSize);
  const uint8_t flags = input.Byte();
  const uint8_t step = input.Byte();
  const size_t size = input.Left() < kMaxInputDatagram ? input.Left() : kMaxInputDatagram;
  const Bytes datagram(input.Here(), input.Here() + size);

  ZUNetManager* manager = setup.mManager;
  gTotalTime = 100.0f;
  gFrameDeltaTime = 0.0f;
  manager->mParity = (flags & 4) ? 1 : 0;
  ZUNetConnection* connection = manager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", setup.mPeerPort));
  connection->SetDefaultListener(&setup.mListener);
  connection->mPeerByteOrderSwapped = flags & 1;
  connection->mWaitingForLoadSectorPacket = (flags >> 1) & 1;
  setup.mListener.mMode = (flags >> 4) & 3;
  if (flags & 64)
    connection->CreateChannel(3)->SetListener(&setup.mListener);
  if (flags & 8)
  {
    const uint8 message[3] = {40, 1, 2};
    for (int i = 0; i < 3; ++i)
      connection->Send(message, sizeof(message), true);
    connection->CreateChannel(3)->SendPacket(message, sizeof(message), true);
    connection->Flush();
  }

  ZUPacketBuffer packet(int32(size) + 1);
  if (size > 0)
    packet.Write(datagram.data(), int32(size));
  packet.mPosition = 0;
  const uint32 badBefore = manager->mBadPacketCount;
  sVoice = VoiceSeen();
  setup.mListener.mCalls = 0;
  connection->RecvPacket(&packet);

  uint16 length = 0;
  if (size >= 2)
    std::memcpy(&length, datagram.data(), 2);
  if (flags & 1)
    length = uint16((length >> 8) | (length << 8));
  const bool refused =
      size < 2 || size > size_t(ZUNetConnection::kMaxReceivedPacketSize) || length > size - 2;
  if (refused)
  {
    ZT_FUZZ_CHECK(manager->mBadPacketCount == badBefore + 1);
    ZT_FUZZ_CHECK(sVoice.mCalls == 0);
    ZT_FUZZ_CHECK(setup.mListener.mCalls == 0);
  }
  else
  {
    const size_t tail = size - 2 - length;
    ZT_FUZZ_CHECK(sVoice.mCalls == (tail > 0 ? 1 : 0));
    if (tail > 0)
    {
      ZT_FUZZ_CHECK(sVoice.mData == packet.mBuffer + 2 + length);
      ZT_FUZZ_CHECK(size_t(sVoice.mLength) == tail);
    }
    ZT_FUZZ_CHECK(manager->mBadPacketCount - badBefore <= 1);
  }

  // A frame of upkeep over whatever the datagram left behind.
  gFrameDeltaTime = float(step) / 60.0f;
  gTotalTime += gFrameDeltaTime;
  connection->Update();
  connection->SendAcks();
  connection->Flush();
  manager->RemoveConnection(connection);
  DrainPeer(setup.mPeer);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(net_datagram, FuzzNetDatagram)

// Seeds: datagrams as a connection writes them (data, acknowledgements, a ping, voice),
// captured off the link, and a few refused ones.
void ZTNetDatagramSeeds(const std::filesystem::path& inFolder)
{
  std::filesystem::create_directories(inFolder);
  auto save = [&](const std::string& inName, uint8_t inFlags, const Bytes& inDatagram)
  {
    Bytes file = {inFlags, 6};
    file.insert(file.end(), inDatagram.begin(), inDatagram.end());
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  };

  ZTStartMemoryLinkSockets(256);
  {
    ZUNetManager manager;
    uint16 port = 0;
    manager.Bind(port, true);
    uint16 peerPort = 0;
    const SOCKET peer = ZFCreateBoundSocket(peerPort, false);
    ZUNetConnection* connection = manager.AddConnection(ZFNetAddressFromString(u"127.0.0.1", peerPort));
    DatagramListener listener;
    connection->SetDefaultListener(&listener);
    auto capture = [&]()
    {
      uint8 buffer[8192];
      const int32 n = ZFPlatformReceiveFrom(peer, buffer, sizeof(buffer), nullptr);
      return ZFIsSocketError(n) ? Bytes() : Bytes(buffer, buffer + n);
    };

    const uint8 hello[4] = {0, 1, 2, 3};
    const uint8 loadSector[3] = {2, 9, 9};
    const uint8 always[2] = {26, 1};
    connection->Send(hello, sizeof(hello), false);
    connection->Send(loadSector, sizeof(loadSector), true);
    connection->Send(always, sizeof(always), true);
    connection->CreateChannel(3)->SendPacket(hello, sizeof(hello), true);
    const uint8 voice[25] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9};
    connection->AppendVoiceData(voice, sizeof(voice));
    connection->Flush();
    const Bytes data = capture();
    save("data-and-voice", 0, data);
    save("data-while-waiting", 2 | 8 | 64, data);
    save("data-short-reads", 16 | 64, data);
    save("data-long-reads", 32 | 64, data);

    // Acknowledgements need channels that have delivered reliable data: feed them the datagram.
    connection->CreateChannel(3)->SetListener(&listener);
    ZUPacketBuffer packet(int32(data.size()));
    packet.Write(data.data(), int32(data.size()));
    packet.mPosition = 0;
    connection->RecvPacket(&packet);
    connection->SendAcks();
    save("acks", 8 | 64, capture());

    connection->SendPing();
    connection->SendPong(3.5f);
    connection->Flush();
    save("ping-and-pong", 0, capture());

    Bytes swapped = data;
    std::swap(swapped[0], swapped[1]);
    save("swapped-peer", 1, swapped);
    save("length-past-end", 0, Bytes{40, 0, 1, 2, 3});
    save("length-only", 0, Bytes{0, 0});

    // A flood: a thousand acknowledgements on a channel nobody opened, each of which would have
    // its own log line; with parity 1 each is also of the wrong parity.
    Bytes flood(2, 0);
    for (int i = 0; i < 1000; ++i)
    {
      const uint16 channel = 9;
      const uint32 word = 0xC0000000u;
      flood.insert(flood.end(), reinterpret_cast<const uint8*>(&channel), reinterpret_cast<const uint8*>(&channel) + 2);
      flood.insert(flood.end(), reinterpret_cast<const uint8*>(&word), reinterpret_cast<const uint8*>(&word) + 4);
    }
    const uint16 floodLength = uint16(flood.size() - 2);
    std::memcpy(flood.data(), &floodLength, 2);
    save("flood-unknown-channel", 0, flood);
    save("flood-wrong-parity", 4, flood);
    ZFCloseSocket(peer);
  }
  CSResetMemoryLink();
  ZFStopSockets();
}
