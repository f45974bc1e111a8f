// A game world on the network, for the session and network-object tests: the world of
// ZTGameWorldTest (engine object as gZarnith, universe, spawn sector, game logic), the engine's
// own net manager (ZUNetManager::sInstance) bound on the in-memory link, and peer programs, each
// a net manager of its own, talking to it byte for byte. Loopback only.
//
//   SetRole(ENPT_Host / ENPT_Client / ENPT_SinglePlayer)  the engine's network role.
//   ConnectPeer()        a peer with a connection each way; the engine's end has the engine
//                        object as its channel-0 listener (and goes through the installed
//                        connection monitor, if any). On a client the first peer is the host
//                        (the engine's connection 0).
//   SendFromPeer(...)    byte-exact message data (kind byte first) from a peer on a channel.
//   ResetPeers()         every peer and the engine's connections to them go.
//   StepFrames(n)        n frames: clock step, every manager receives, every connection flushes.
//   Received(peer, ch)   every message a peer was handed on a channel, in order (a host peer
//                        only keeps those of channels it opened: OpenPeerChannel).
//   DeliverDirect(...)   message bytes straight into a listener as if received on a connection
//                        (no transport), for tables of received cases.
//   mLines               the log lines written since SetUp (ZTKeptLines).
//   BadPackets()         the engine manager's mBadPacketCount.
//
// While a peer's manager runs, gZarnith plays the peer's role (the other end of the engine's),
// since the connection code asks the engine object whether it hosts.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "engine/session/EngineNetworking.h"
#include "foundation/object/Reflection.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/net/TransportHarness.h"
#include "tests/engine/world/GameWorldFixture.h"

typedef std::vector<uint8> ZTBytes;

// One peer program: its manager, its one connection to the engine, and a recorder on every
// channel of that connection.
class ZTSessionPeer
{
public:
  // Keeps every message of one channel.
  class ChannelRecorder final : public ZIChannelListener
  {
  public:
    bool ReceivePacket(ZUBasePacketInputStream& inStream) override
    {
      const uint8* data = inStream.GetHeadData();
      mMessages.emplace_back(data, data + inStream.GetBytesLeft());
      inStream.Skip(inStream.GetBytesLeft());
      return true;
    }
    bool IsAcceptingPackets() override { return true; }
    std::vector<ZTBytes> mMessages;
  };

  ZTSessionPeer() = default;
  ~ZTSessionPeer()
  {
    // The channels lose their listeners before the recorders go.
    for (ZUNetConnection* connection : mManager.mConnections)
    {
      connection->SetDefaultListener(nullptr);
      for (NetChannel* channel : connection->mChannels)
        if (channel)
          channel->SetListener(nullptr);
    }
  }
  ZTSessionPeer(const ZTSessionPeer&) = delete;
  ZTSessionPeer& operator=(const ZTSessionPeer&) = delete;

  ZUNetConnection* Connection() const
  {
    return mManager.mConnections.IsEmpty() ? nullptr : mManager.mConnections[0];
  }

  // Every channel of the connection gets its recorder (reliable messages wait for a listener).
  void ListenOnAllChannels()
  {
    ZUNetConnection* connection = Connection();
    if (!connection)
      return;
    for (NetChannel* channel : connection->mChannels)
    {
      if (!channel || channel->mListener)
        continue;
      channel->SetListener(&Recorder(channel->mChannelID));
    }
  }
  ChannelRecorder& Recorder(uint16 inChannel)
  {
    std::unique_ptr<ChannelRecorder>& slot = mRecorders[inChannel];
    if (!slot)
      slot = std::make_unique<ChannelRecorder>();
    return *slot;
  }

  ZTTestNetManager mManager;
  uint16 mPort = 0;
  // The role this program plays (the other side of the engine's).
  int32 mRole = ENPT_SinglePlayer;
  std::map<uint16, std::unique_ptr<ChannelRecorder>> mRecorders;
};

template <class Base>
class ZTSessionTestOn : public ZTNetTestOn<Base>
{
protected:
  void SetUp() override
  {
    ZTNetTestOn<Base>::SetUp();
    if (this->HasFatalFailure())
      return;
    ZTSetTransportKeys();
    this->StartSockets(ECSB_Memory);
    if (this->HasFatalFailure())
      return;
    mClock = std::make_unique<ZTSteppedClock>(100.0);
    ASSERT_EQ(ZUNetManager::sInstance, nullptr);
    ZUNetManager::sInstance = new ZUNetManager;
    uint16 port = 0;
    ASSERT_TRUE(ZUNetManager::sInstance->Bind(port, false));
    mEnginePort = port;
  }

  void TearDown() override
  {
    // Peers first: their connections point at channel recorders they own.
    mPeers.clear();
    if (ZUNetManager::sInstance)
    {
      for (ZUNetConnection* connection : ZUNetManager::sInstance->mConnections)
        connection->SetDefaultListener(nullptr);
      ZUNetManager::sInstance->SetConnectionMonitor(nullptr);
    }
    ZUNetManager::Destroy();
    mClock.reset();
    if (gZarnith)
      gZarnith->SetNetPlayType(ENPT_SinglePlayer);
    ZTNetTestOn<Base>::TearDown();
  }

  ZUNetManager* EngineManager() const { return ZUNetManager::sInstance; }
  ZOZarnith* Engine() const { return gZarnith; }

  void SetRole(int32 inRole) { gZarnith->SetNetPlayType(inRole); }

  // A new peer connected both ways. On a client the first peer plays the host.
  ZTSessionPeer* ConnectPeer()
  {
    auto peer = std::make_unique<ZTSessionPeer>();
    uint16 port = 0;
    EXPECT_TRUE(peer->mManager.Bind(port, false));
    peer->mPort = port;
    peer->mRole =
        gZarnith->IsHost() ? ENPT_Client : (gZarnith->IsClient() && mPeers.empty() ? ENPT_Host : ENPT_Client);
    ZUNetConnection* engineEnd = EngineManager()->AddConnection(ZFNetAddressFromString(u"127.0.0.1", port));
    // The engine object listens on channel 0 whether or not a monitor set it so.
    if (engineEnd && !engineEnd->mDefaultListener)
      engineEnd->SetDefaultListener(gZarnith);
    ZUNetConnection* peerEnd =
        peer->mManager.AddConnection(ZFNetAddressFromString(u"127.0.0.1", mEnginePort));
    peer->Recorder(0);
    peerEnd->GetChannel(0)->SetListener(&peer->Recorder(0));
    mPeers.push_back(std::move(peer));
    return mPeers.back().get();
  }

  // Every peer goes, and with it the engine's connection to it.
  void ResetPeers()
  {
    for (auto& peer : mPeers)
      if (ZUNetConnection* connection = EngineConnectionTo(peer.get()))
      {
        connection->SetDefaultListener(nullptr);
        EngineManager()->RemoveConnection(connection);
      }
    mPeers.clear();
  }

  // The engine's connection to inPeer (null once removed).
  ZUNetConnection* EngineConnectionTo(const ZTSessionPeer* inPeer) const
  {
    return EngineManager()->FindConnection(ZFNetAddressFromString(u"127.0.0.1", inPeer->mPort));
  }

  // Message data (kind byte first) from the peer on inChannel; goes out with the peer's next flush.
  void SendFromPeer(ZTSessionPeer* inPeer, uint16 inChannel, const ZTBytes& inData, bool inReliable = true)
  {
    ZUNetConnection* connection = inPeer->Connection();
    ASSERT_NE(connection, nullptr);
    NetChannel* channel = connection->CreateChannel(inChannel);
    ASSERT_NE(channel, nullptr);
    if (!channel->mListener)
      channel->SetListener(&inPeer->Recorder(inChannel));
    channel->SendPacket(inData.data(), uint16(inData.size()), inReliable);
  }

  // A replicated network object with a channel of its own, as the host would have made it.
  template <class T>
  static T* Replicated(T* inObject, int32 inChannel)
  {
    inObject->mShouldReplicate = 1;
    inObject->mShouldCreateNetChannel = 1;
    inObject->mNetChannelIndex = inChannel;
    return inObject;
  }

  // A test's own code class, registered once per class table (every fixture builds a new one).
  template <class T>
  static void RegisterTestClass(const ZChar* inName, ZOClass* inParent)
  {
    static ZOClass* sBoundFor = nullptr;
    if (sBoundFor == ZOObject::sClass)
      return;
    sBoundFor = ZOObject::sClass;
    ZFRegisterCodeClass<T>(inName, inParent);
  }

  // One frame of the transport: the clock moves, the engine's manager and every peer's receive
  // and do their upkeep, then every connection flushes.
  void StepFrame(double inSeconds = 0.05)
  {
    mClock->Step(inSeconds);
    EngineManager()->Update();
    PeersTurnAndFlush();
  }
  // The peers' half of a frame: each receives (playing its own role) and does its upkeep, then
  // every connection flushes.
  void PeersTurnAndFlush()
  {
    const int32 engineRole = gZarnith->mNetPlayType;
    for (auto& peer : mPeers)
    {
      gZarnith->mNetPlayType = peer->mRole;
      peer->mManager.Update();
      peer->ListenOnAllChannels();
      gZarnith->mNetPlayType = engineRole;
    }
    for (ZUNetConnection* connection : EngineManager()->mConnections)
      connection->Flush();
    for (auto& peer : mPeers)
      if (ZUNetConnection* connection = peer->Connection())
        connection->Flush();
  }
  void StepFrames(int32 inCount, double inSeconds = 0.05)
  {
    for (int32 i = 0; i < inCount; ++i)
      StepFrame(inSeconds);
  }

  // A channel of the peer's end with its recorder. A host peer ignores messages on channels it
  // does not have, as a host does.
  NetChannel* OpenPeerChannel(ZTSessionPeer* inPeer, uint16 inChannel)
  {
    NetChannel* channel = inPeer->Connection() ? inPeer->Connection()->CreateChannel(inChannel) : nullptr;
    if (channel && !channel->mListener)
      channel->SetListener(&inPeer->Recorder(inChannel));
    return channel;
  }

  // Two peers ready for replication on inChannel at both ends: the owner of what a test sends
  // and a bystander that must not receive it. Null connections when any step failed.
  struct ZTOwnerAndBystander
  {
    ZTSessionPeer* mOwner = nullptr;
    ZTSessionPeer* mOther = nullptr;
    ZUNetConnection* mToOwner = nullptr;
    ZUNetConnection* mToOther = nullptr;
  };
  ZTOwnerAndBystander ConnectOwnerAndBystander(uint16 inChannel)
  {
    ZTOwnerAndBystander pair;
    pair.mOwner = ConnectPeer();
    pair.mOther = ConnectPeer();
    ZUNetConnection* toOwner = EngineConnectionTo(pair.mOwner);
    ZUNetConnection* toOther = EngineConnectionTo(pair.mOther);
    if (!toOwner || !toOther)
      return pair;
    for (ZUNetConnection* connection : {toOwner, toOther})
    {
      connection->mIsReadyForReplication = 1;
      if (!connection->CreateChannel(inChannel))
        return pair;
    }
    for (ZTSessionPeer* peer : {pair.mOwner, pair.mOther})
    {
      if (!OpenPeerChannel(peer, inChannel))
        return pair;
    }
    pair.mToOwner = toOwner;
    pair.mToOther = toOther;
    return pair;
  }

  // Every message inPeer was handed on inChannel, in order.
  const std::vector<ZTBytes>& Received(ZTSessionPeer* inPeer, uint16 inChannel)
  {
    return inPeer->Recorder(inChannel).mMessages;
  }

  // Message bytes into inListener as the channel would hand them over from inConnection.
  static bool DeliverDirect(ZIChannelListener* inListener, ZUNetConnection* inConnection,
                            const ZTBytes& inData, uint32* outBytesLeft = nullptr)
  {
    ZUBasePacketInputStream stream(inData.data(), uint32(inData.size()), inConnection, 1);
    const bool consumed = inListener->ReceivePacket(stream);
    if (outBytesLeft)
      *outBytesLeft = stream.GetBytesLeft();
    return consumed;
  }

  uint32 BadPackets() const { return EngineManager()->mBadPacketCount; }

  std::unique_ptr<ZTSteppedClock> mClock;
  std::vector<std::unique_ptr<ZTSessionPeer>> mPeers;
  uint16 mEnginePort = 0;
};

using ZTSessionTest = ZTSessionTestOn<ZTGameWorldTest>;

// Little-endian byte writers for message data.
struct ZTByteWriter
{
  ZTBytes mBytes;
  ZTByteWriter& U8(uint8 inValue)
  {
    mBytes.push_back(inValue);
    return *this;
  }
  ZTByteWriter& U16(uint16 inValue) { return U8(uint8(inValue)).U8(uint8(inValue >> 8)); }
  ZTByteWriter& U32(uint32 inValue) { return U16(uint16(inValue)).U16(uint16(inValue >> 16)); }
  ZTByteWriter& I32(int32 inValue) { return U32(uint32(inValue)); }
  ZTByteWriter& F32(float inValue)
  {
    uint32 bits;
    std::memcpy(&bits, &inValue, 4);
    return U32(bits);
  }
  // Narrow text in the network form: i32 n, n bytes.
  ZTByteWriter& Text(const char* inText)
  {
    const int32 n = int32(std::strlen(inText));
    I32(n);
    for (int32 i = 0; i < n; ++i)
      U8(uint8(inText[i]));
    return *this;
  }
  ZTByteWriter& Raw(const ZTBytes& inBytes)
  {
    mBytes.insert(mBytes.end(), inBytes.begin(), inBytes.end());
    return *this;
  }
  operator const ZTBytes&() const { return mBytes; }
};
