// The frame's end: queued objects are created on the clients ready for them (proxies only on
// their owner's), each is told once that it was replicated, and every connection flushes.
#include <gtest/gtest.h>

#include "engine/net/NetMessageKinds.h"
#include "engine/world/LocalBrainProxy.h"
#include "engine/world/Avatar.h"
#include "tests/engine/session/SessionFixture.h"

// Counts OnCreateReplicated; never sent to anyone.
#define ZTCREATECOUNTER_MEMBERS(X) X(Member, int32, mToldCount, ZREFL_PRIM(Int), 0x1)

// Checks the end of a frame from both sides: what the peers were handed, and what the queued
// objects were told. Each test fills mObjectsToReplicate by hand, calls ReplicatePendingObjects
// and then lets PeersReceive bring the messages to the peers' recorders. CreatedChannels reduces
// those messages to channel IDs, so an expectation names the objects that arrived. The counter
// class refuses each avatar, so its told count shows that an object is told even when it is sent
// to nobody.
class ZTCreateCounter : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTCREATECOUNTER_MEMBERS)

  ZTCreateCounter() : mToldCount(0) {}
  bool ShouldReplicateToAvatar(ZOAvatar*) override { return false; }
  void OnCreateReplicated() override { ++mToldCount; }

  ZREFL_REFLECTED_CLASS(ZTCreateCounter)
};

namespace
{
// The channel IDs of the creates among inMessages, in order.
std::vector<uint16> CreatedChannels(const std::vector<ZTBytes>& inMessages)
{
  std::vector<uint16> channels;
  // A create is read as its kind byte, then the channel ID with the low byte first: 0x2C, 0x01
  // gives 44 + 256 = 300. The size test comes first so that a shorter message, such as the
  // one-byte {201} below, is skipped and not read past its end.
  for (const ZTBytes& message : inMessages)
    if (message.size() >= 3 && message[0] == PKT_TYPE_OBJECT_CREATE)
      channels.push_back(uint16(message[1] | (message[2] << 8)));
  return channels;
}
}  // namespace

ZREFL_DEFINE_CLASS(ZTCreateCounter, ZTCREATECOUNTER_MEMBERS)

class ReplicationFrameTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the engine is used.
    if (HasFatalFailure())
      return;
    // ZOObject::sClass stands for the current class table. When a fixture has built a new table
    // the pointer differs, and the class must be registered again before MakeCounter can use its
    // sClass.
    static ZOClass* sRegisteredFor = nullptr;
    if (sRegisteredFor != ZOObject::sClass || !ZTCreateCounter::sClass)
    {
      sRegisteredFor = ZOObject::sClass;
      ZFRegisterCodeClass<ZTCreateCounter>(u"ZTCreateCounter", ZONetworkObject::sClass);
    }
    // Whatever was queued while the world was set up must not go out with the test's first frame.
    Engine()->mObjectsToReplicate.Reset();
  }

  void TearDown() override
  {
    // The engine can be missing when SetUp stopped early. Otherwise the flag and the queue are put
    // back before the base class takes the world down, even if a test ended halfway.
    if (Engine())
    {
      Engine()->mIsLoadingThreaded = 0;
      Engine()->mObjectsToReplicate.Reset();
    }
    ZTSessionTest::TearDown();
  }

  ZTCreateCounter* MakeCounter()
  {
    return static_cast<ZTCreateCounter*>(
        ZFCreateObject(ZTCreateCounter::sClass, ZUID(u"Counter", 2), nullptr, nullptr, nullptr, 0));
  }

  // The peers read what reached them; the engine's connections do not flush here.
  void PeersReceive()
  {
    // Because no engine connection flushes in here, a message that turns up afterwards must have
    // been flushed by the call under test. StepFrames would hide a missing flush.
    mClock->Step(0.05);
    const int32 engineRole = Engine()->mNetPlayType;
    for (auto& peer : mPeers)
    {
      // The role is written straight to the field and put back after each peer, so the engine has
      // its own role again when the test goes on.
      Engine()->mNetPlayType = peer->mRole;
      peer->mManager.Update();
      peer->ListenOnAllChannels();
      Engine()->mNetPlayType = engineRole;
    }
  }
};

TEST_F(ReplicationFrameTest, QueuedObjectsAreCreatedOnlyWhereReadyAndToldOnce)
{
  const struct
  {
    const char* mName;
    int32 mRole;
    bool mReady;
    bool mExpectCreate;
  } cases[] = {
      {"host, client not ready", ENPT_Host, false, false},
      {"host, client ready", ENPT_Host, true, true},
      {"client", ENPT_Client, true, false},
  };
  // Each case gets a new channel (101, 102, 103), so a create left over from another case could
  // not pass for the expected one.
  int32 channel = 100;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mPeers.clear();
    // The loop only marks the connections, which leaves the list unchanged while it is walked; the
    // Update after it carries out the removal.
    for (ZUNetConnection* connection : EngineManager()->mConnections)
      connection->mShouldRemoveNow = 1;
    EngineManager()->Update();
    SetRole(c.mRole);
    ZTSessionPeer* peer = ConnectPeer();
    ZUNetConnection* connection = EngineConnectionTo(peer);
    ASSERT_NE(connection, nullptr);
    connection->mIsReadyForReplication = c.mReady ? 1 : 0;

    ZOAvatar* avatar = Replicated(MakeAvatar(), ++channel);
    ZTCreateCounter* counter = MakeCounter();
    Engine()->mObjectsToReplicate.Reset();
    // The queue may hold null entries. One is put first, so the objects behind it must still be
    // handled.
    Engine()->mObjectsToReplicate.Append(nullptr);
    Engine()->mObjectsToReplicate.Append(avatar);
    Engine()->mObjectsToReplicate.Append(counter);

    Engine()->ReplicatePendingObjects();
    // The second call finds the queue already emptied: it must neither send the avatar again nor
    // raise the told count to 2.
    Engine()->ReplicatePendingObjects();
    PeersReceive();

    EXPECT_TRUE(Engine()->mObjectsToReplicate.IsEmpty());
    // This holds in all three cases, so being told depends neither on the role nor on a client
    // being ready.
    EXPECT_EQ(counter->mToldCount, 1);
    const std::vector<uint16> expected =
        c.mExpectCreate ? std::vector<uint16>{uint16(channel)} : std::vector<uint16>{};
    EXPECT_EQ(CreatedChannels(Received(peer, 0)), expected);
  }
}

TEST_F(ReplicationFrameTest, ABrainProxyGoesOnlyToItsOwnersConnection)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* ownerPeer = ConnectPeer();
  ZTSessionPeer* otherPeer = ConnectPeer();
  ZTSessionPeer* unownedPeer = ConnectPeer();
  ZOAvatar* owner = MakeAvatar();
  // An avatar's mConnection is what links a proxy's owner to the peer that may receive the proxy.
  owner->mConnection = EngineConnectionTo(ownerPeer);
  ZOAvatar* other = MakeAvatar();
  other->mConnection = EngineConnectionTo(otherPeer);
  // A connection without an avatar gets no proxy either.
  for (ZTSessionPeer* peer : {ownerPeer, otherPeer, unownedPeer})
    EngineConnectionTo(peer)->mIsReadyForReplication = 1;

  ZOLocalBrainProxy* proxy = Replicated(
      ZFCreateObjectOfClass<ZOLocalBrainProxy>(ZUID(u"BrainProxy", 2), mSpawnSector->GetAbsoluteContainer()),
      300);
  proxy->mProxyOwner = owner;
  ZOLocalBrainProxy* ownerless = Replicated(
      ZFCreateObjectOfClass<ZOLocalBrainProxy>(ZUID(u"BrainProxy", 2), mSpawnSector->GetAbsoluteContainer()),
      301);
  Engine()->mObjectsToReplicate.Reset();
  Engine()->mObjectsToReplicate.Append(proxy);
  Engine()->mObjectsToReplicate.Append(ownerless);

  Engine()->ReplicatePendingObjects();
  PeersReceive();

  // The list is compared whole, so it also shows that the ownerless proxy on channel 301 did not
  // reach this peer.
  EXPECT_EQ(CreatedChannels(Received(ownerPeer, 0)), std::vector<uint16>{300});
  EXPECT_TRUE(CreatedChannels(Received(otherPeer, 0)).empty());
  // Here a connection without an avatar meets a proxy without an owner. Two nulls must not count
  // as a match.
  EXPECT_TRUE(CreatedChannels(Received(unownedPeer, 0)).empty());
}

TEST_F(ReplicationFrameTest, EveryConnectionIsFlushedEvenWithNothingQueued)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* first = ConnectPeer();
  ZTSessionPeer* second = ConnectPeer();
  const uint8 message[] = {200, 7};
  // Send only queues the message. The empty check after the first PeersReceive proves that, so the
  // later arrival is due to ReplicatePendingObjects.
  for (ZTSessionPeer* peer : {first, second})
    EngineConnectionTo(peer)->Send(message, int32(sizeof(message)), false);
  PeersReceive();
  ASSERT_TRUE(Received(first, 0).empty());

  Engine()->ReplicatePendingObjects();
  PeersReceive();
  const std::vector<ZTBytes> expected = {ZTBytes(message, message + sizeof(message))};
  EXPECT_EQ(Received(first, 0), expected);
  EXPECT_EQ(Received(second, 0), expected);
}

// While a sector loads on its own thread the queue is the load's: the frame only flushes, and
// the objects go out once the load is over.
TEST_F(ReplicationFrameTest, WhileLoadingThreadedOnlyTheFlushRuns)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* peer = ConnectPeer();
  EngineConnectionTo(peer)->mIsReadyForReplication = 1;
  ZOAvatar* avatar = Replicated(MakeAvatar(), 400);
  ZTCreateCounter* counter = MakeCounter();
  Engine()->mObjectsToReplicate.Reset();
  Engine()->mObjectsToReplicate.Append(avatar);
  Engine()->mObjectsToReplicate.Append(counter);
  const uint8 message[] = {201};
  EngineConnectionTo(peer)->Send(message, 1, false);

  Engine()->mIsLoadingThreaded = 1;
  Engine()->ReplicatePendingObjects();
  PeersReceive();
  EXPECT_EQ(Received(peer, 0), std::vector<ZTBytes>{ZTBytes{201}});
  // Both entries are still queued and the counter is untold, so the call left the queue alone and
  // did not merely hold back the sending.
  EXPECT_EQ(Engine()->mObjectsToReplicate.GetLength(), 2);
  EXPECT_EQ(counter->mToldCount, 0);

  Engine()->mIsLoadingThreaded = 0;
  Engine()->ReplicatePendingObjects();
  PeersReceive();
  // The recorder still holds {201} from the first half; CreatedChannels leaves it out because it
  // is too short for a create.
  EXPECT_EQ(CreatedChannels(Received(peer, 0)), std::vector<uint16>{400});
  EXPECT_EQ(counter->mToldCount, 1);
  EXPECT_TRUE(Engine()->mObjectsToReplicate.IsEmpty());
}
