// Whom a machine believes: a voice hello binds only the players the host placed at the sender's
// address, a connection a voice hello opened never speaks for the host, and NEW_HOST comes only
// from the next host's own address. The engine is a client (or the host) and its peers, and a
// stranger that only knows the engine's port, talk to it over the in-memory link.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/session/EngineNetworking.h"
#include "engine/session/HostMigration.h"
#include "engine/world/Avatar.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/session/SessionFixture.h"

namespace
{
const uint32 kTrustNoNextHost = 0xFFFFFFFFu;

ZTBytes TrustVoiceHello(const std::vector<uint32>& inChannels)
{
  ZTByteWriter writer;
  writer.U8(PKT_TYPE_VOIP_HELLO).U32(uint32(inChannels.size()));
  for (uint32 channel : inChannels)
    writer.U32(channel);
  return writer.mBytes;
}

ZTBytes TrustNewHost(uint32 inNextHost, uint16 inFirst, uint16 inExtra)
{
  return ZTByteWriter().U8(PKT_TYPE_NEW_HOST).U32(inNextHost).U32(1).U16(inFirst).U16(inExtra);
}

class PeerTrustTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    gIniCache.SetInt(u"Config", u"Net", u"UseHostMigration", 1);
    if (!mEngine->mNextGame)
      mEngine->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(u"NextGame", 2), nullptr);
    mEngine->mNextGame->mWantsToReturnToStartSector = 0;
    mEngine->mNextGame->mIsSystemLink = 1;
    EngineManager()->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
  }

  void TearDown() override
  {
    gIniCache.SetInt(u"Config", u"Net", u"UseHostMigration", 0);
    if (mEngine)
      mEngine->mGiveUpHostMigrationTime = 0.0f;
    if (mUniverse)
      for (ZOAvatar* avatar : mUniverse->mAvatars)
        if (avatar)
          avatar->mConnection = nullptr;
    ZTSessionTest::TearDown();
  }

  // A program that knows the engine's port; the engine has no connection to it until it sends.
  ZTSessionPeer* Stranger()
  {
    auto peer = std::make_unique<ZTSessionPeer>();
    uint16 port = 0;
    EXPECT_TRUE(peer->mManager.Bind(port, false));
    peer->mPort = port;
    peer->mRole = ENPT_Client;
    ZUNetConnection* end = peer->mManager.AddConnection(ZFNetAddressFromString(u"127.0.0.1", mEnginePort));
    end->GetChannel(0)->SetListener(&peer->Recorder(0));
    mPeers.push_back(std::move(peer));
    return mPeers.back().get();
  }

  // A remote human player whose address the host recorded as inPort on 127.0.0.1, as it
  // records a joiner's (the 8 bytes of its address value).
  ZOAvatar* RemoteAt(int32 inChannel, uint16 inPort, bool inIsHuman = true)
  {
    ZOAvatar* avatar = MakeAvatar(inIsHuman);
    avatar->mNetChannelIndex = inChannel;
    const uint64 value = ZFNetAddressFromString(u"127.0.0.1", inPort).GetUserID();
    uint8 bytes[8];
    std::memcpy(bytes, &value, 8);
    for (uint8 byte : bytes)
      avatar->mIPAddress.Append(byte);
    return avatar;
  }

  bool SessionEnded() const { return mEngine->mNextGame->mWantsToReturnToStartSector == 10; }
};

// Fault 1 over the link: a stranger names the next host's avatar in a voice hello, then sends
// the host's kinds and NEW_HOST. The client keeps its host, its objects and its next host.
TEST_F(PeerTrustTest, AStrangerCannotTakeOverAClientsSession)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* toHost = EngineConnectionTo(host);
  ZOAvatar* hostAvatar = MakeAvatar();
  hostAvatar->mNetChannelIndex = 2;
  hostAvatar->mConnection = toHost;
  // The next host plays on another machine the client has no connection to yet.
  ZOAvatar* next = RemoteAt(1, 40001);
  next->mIsNextHost = 1;
  ZOTestClass* object =
      ZFCreateObjectOfClass<ZOTestClass>(ZUID(u"Replica", 2), mSpawnSector->GetAbsoluteContainer());
  object->mNetChannelIndex = 7;

  ZTSessionPeer* stranger = Stranger();
  for (int32 parity : {0, 1})
  {
    stranger->mManager.mParity = parity;
    // One hello per player, so a refusal of one cannot hide the other.
    SendFromPeer(stranger, 0, TrustVoiceHello({2}));
    SendFromPeer(stranger, 0, TrustVoiceHello({1}));
    SendFromPeer(stranger, 0, ZTByteWriter().U8(PKT_TYPE_GAME_FULL));
    SendFromPeer(stranger, 0, TrustNewHost(kTrustNoNextHost, 1, 1));
    StepFrames(3);
  }

  ASSERT_FALSE(EngineManager()->mConnections.IsEmpty());
  EXPECT_EQ(EngineManager()->mConnections[0], toHost);
  // Its hello of the other parity is not even read; the connection it made stays a peer's.
  if (ZUNetConnection* strangerEnd = EngineConnectionTo(stranger))
  {
    EXPECT_FALSE(ZFIsFromHostSide(strangerEnd));
  }
  EXPECT_EQ(next->mConnection, nullptr);
  EXPECT_EQ(hostAvatar->mConnection, toHost);
  EXPECT_FALSE(object->IsGarbage());
  EXPECT_EQ(object->mNetChannelIndex, 7);
  EXPECT_EQ(mEngine->mGameIsFullErrorUp, 0);
  EXPECT_FALSE(SessionEnded());
  EXPECT_GE(BadPackets(), 1u);
}

// Who a voice hello may bind, by the sender's address and the avatar's state; a hello that
// binds nobody goes with its connection and is counted.
TEST_F(PeerTrustTest, AVoiceHelloBindsOnlyPlayersAtTheSendersAddress)
{
  enum EAvatar
  {
    AtSender,
    AtSenderWithListenPort,
    OtherPort,
    ListenPortElsewhere,
    NoAddress,
    Bot,
    LocalPlayer,
    Connected
  };
  struct Case
  {
    const char* mName;
    int32 mRole;
    EAvatar mAvatar;
    bool mBinds;
  };
  const Case cases[] = {
      {"client, the player at the sender's address", ENPT_Client, AtSender, true},
      {"client, the sender's listen port", ENPT_Client, AtSenderWithListenPort, true},
      {"client, another port of the sender's machine", ENPT_Client, OtherPort, false},
      {"client, a listen port that is not the sender's", ENPT_Client, ListenPortElsewhere, false},
      {"client, a player with no address", ENPT_Client, NoAddress, false},
      {"client, a bot at the sender's address", ENPT_Client, Bot, false},
      {"client, this machine's player", ENPT_Client, LocalPlayer, false},
      {"client, a player another connection speaks for", ENPT_Client, Connected, false},
      {"host, a bot", ENPT_Host, Bot, false},
      {"host, the player at the sender's address", ENPT_Host, AtSender, true},
  };
  for (const Case& c : cases)
  {
    ResetPeers();
    mUniverse->mAvatars.Clear();
    mUniverse->mLocalPlayerAvatars.Clear();
    SetRole(c.mRole);
    ZTSessionPeer* first = ConnectPeer();
    ZTSessionPeer* sender = ConnectPeer();
    ZUNetConnection* from = EngineConnectionTo(sender);
    ZOAvatar* avatar = nullptr;
    switch (c.mAvatar)
    {
      case AtSender:
        avatar = RemoteAt(5, sender->mPort);
        break;
      case AtSenderWithListenPort:
        avatar = RemoteAt(5, 9);
        avatar->mListenPort = sender->mPort;
        break;
      case OtherPort:
        avatar = RemoteAt(5, uint16(sender->mPort + 1));
        break;
      case ListenPortElsewhere:
        avatar = RemoteAt(5, sender->mPort);
        avatar->mListenPort = sender->mPort + 1;
        break;
      case NoAddress:
        avatar = MakeAvatar();
        avatar->mNetChannelIndex = 5;
        break;
      case Bot:
        avatar = RemoteAt(5, sender->mPort, false);
        break;
      case LocalPlayer:
        avatar = AddLocalPlayer(0);
        avatar->mNetChannelIndex = 5;
        break;
      case Connected:
        avatar = RemoteAt(5, sender->mPort);
        avatar->mConnection = EngineConnectionTo(first);
        break;
    }
    ZUNetConnection* const before = avatar->mConnection;
    avatar->mNeedsVoiceConnectionCreated = 1;
    const uint32 bad = BadPackets();
    uint32 left = 99;
    EXPECT_TRUE(DeliverDirect(mEngine, from, TrustVoiceHello({5, 77}), &left)) << c.mName;
    EXPECT_EQ(left, 0u) << c.mName;
    if (c.mBinds)
    {
      EXPECT_EQ(avatar->mConnection, from) << c.mName;
      EXPECT_EQ(avatar->mNeedsVoiceConnectionCreated, 0) << c.mName;
      EXPECT_EQ(from->mShouldRemoveNow, 0) << c.mName;
      EXPECT_EQ(BadPackets(), bad) << c.mName;
    }
    else
    {
      EXPECT_EQ(avatar->mConnection, before) << c.mName;
      EXPECT_EQ(avatar->mNeedsVoiceConnectionCreated, 1) << c.mName;
      EXPECT_EQ(from->mShouldRemoveNow, 1) << c.mName;
      EXPECT_EQ(BadPackets(), bad + 1) << c.mName;
    }
  }
}

// A hello naming nobody the engine knows binds nobody: refused, and its connection goes at once.
TEST_F(PeerTrustTest, AVoiceHelloThatBindsNobodyTakesItsConnection)
{
  SetRole(ENPT_Client);
  ConnectPeer();
  ZTSessionPeer* stranger = Stranger();
  SendFromPeer(stranger, 0, TrustVoiceHello({42}));
  StepFrames(2);
  EXPECT_EQ(EngineConnectionTo(stranger), nullptr);
  EXPECT_EQ(EngineManager()->mConnections.GetLength(), 1);
  EXPECT_EQ(BadPackets(), 1u);
}

// The next host's peer opens the connection with its voice hello: that connection speaks for the
// host only once its NEW_HOST, from the next host's own address, makes it connection 0.
TEST_F(PeerTrustTest, AConnectionAVoiceHelloOpenedSpeaksForTheHostOnlyAsConnectionZero)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* toHost = EngineConnectionTo(host);
  ZOAvatar* hostAvatar = MakeAvatar();
  hostAvatar->mNetChannelIndex = 2;
  hostAvatar->mConnection = toHost;
  ZTSessionPeer* nextPeer = Stranger();
  ZOAvatar* next = RemoteAt(1, nextPeer->mPort);
  next->mIsNextHost = 1;

  SendFromPeer(nextPeer, 0, TrustVoiceHello({1}));
  StepFrames(2);
  ZUNetConnection* toNext = EngineConnectionTo(nextPeer);
  ASSERT_NE(toNext, nullptr);
  EXPECT_EQ(toNext->mMadeByVoiceHello, 1);
  EXPECT_EQ(next->mConnection, toNext);
  EXPECT_FALSE(ZFIsFromHostSide(toNext));
  EXPECT_EQ(BadPackets(), 0u);

  // A host-only kind from it is refused while the host is there.
  SendFromPeer(nextPeer, 0, ZTByteWriter().U8(PKT_TYPE_GAME_FULL));
  StepFrames(2);
  EXPECT_EQ(mEngine->mGameIsFullErrorUp, 0);
  EXPECT_EQ(BadPackets(), 1u);

  SendFromPeer(nextPeer, 0, TrustNewHost(kTrustNoNextHost, 1, 1));
  StepFrames(3);
  ASSERT_FALSE(EngineManager()->mConnections.IsEmpty());
  EXPECT_EQ(EngineManager()->mConnections[0], toNext);
  EXPECT_TRUE(ZFIsFromHostSide(toNext));
  EXPECT_FALSE(SessionEnded());
}

// NEW_HOST over the next host's connection is taken only when that connection's address is the
// one recorded for the next host.
TEST_F(PeerTrustTest, NewHostComesOnlyFromTheNextHostsOwnAddress)
{
  struct Case
  {
    const char* mName;
    int32 mPortShift;
    bool mIsNextHost;
    bool mTaken;
  };
  const Case cases[] = {
      {"the next host at its address", 0, true, true},
      {"the next host's player bound to another address", 1, true, false},
      {"a player at its address that is not the next host", 0, false, false},
  };
  for (const Case& c : cases)
  {
    ResetPeers();
    mUniverse->mAvatars.Clear();
    mEngine->mNextGame->mWantsToReturnToStartSector = 0;
    SetRole(ENPT_Client);
    ZTSessionPeer* host = ConnectPeer();
    ZTSessionPeer* peer = ConnectPeer();
    ZUNetConnection* toHost = EngineConnectionTo(host);
    ZUNetConnection* toPeer = EngineConnectionTo(peer);
    ZOAvatar* avatar = RemoteAt(1, uint16(peer->mPort + c.mPortShift));
    avatar->mIsNextHost = c.mIsNextHost ? 1 : 0;
    avatar->mConnection = toPeer;
    const uint32 bad = BadPackets();
    uint32 left = 99;
    EXPECT_TRUE(DeliverDirect(mEngine, toPeer, TrustNewHost(kTrustNoNextHost, 1, 0), &left)) << c.mName;
    EXPECT_EQ(left, 0u) << c.mName;
    ASSERT_FALSE(EngineManager()->mConnections.IsEmpty()) << c.mName;
    EXPECT_EQ(EngineManager()->mConnections[0], c.mTaken ? toPeer : toHost) << c.mName;
    EXPECT_EQ(BadPackets(), bad + (c.mTaken ? 0 : 1)) << c.mName;
    EXPECT_FALSE(SessionEnded()) << c.mName;
  }
}
}  // namespace
