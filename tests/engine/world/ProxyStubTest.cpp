// The proxies' stubs: a call on a proxy travels as one reliable kind-11 message to the machine
// that holds the real object and runs nothing here.
#include <gtest/gtest.h>

#include "engine/net/NetMessageKinds.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/AvatarLogicProxy.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/LocalBrainProxy.h"
#include "foundation/object/Reflection.h"
#include "tests/common/DeathTestText.h"
#include "tests/engine/session/SessionFixture.h"

namespace
{
// A received call: the function index and the parameter block read back from the bytes.
template <class Block>
bool ReadCall(const ZTBytes& inMessage, uint32& outIndex, Block& outBlock)
{
  // The shortest call is 5 bytes: one for the kind and four for the function index.
  if (inMessage.size() < 5 || inMessage[0] != PKT_TYPE_OBJECT_CALL)
    return false;
  // Starts past the kind byte, which is already checked, so the index is the first thing read.
  ZUBasePacketInputStream stream(inMessage.data() + 1, uint32(inMessage.size() - 1), nullptr, 1);
  stream.Serialize32Bits(outIndex);
  // Read as the receiving object reads it.
  ZUPacketInputStream blockStream(stream, nullptr);
  ZFSerializeRecord(Block::sRecord, &blockStream, &outBlock, nullptr);
  // Fails on a block that is too short and also on one with bytes left over, so the sender's
  // layout must match the record exactly.
  return !blockStream.IsCorrupt() && blockStream.GetBytesLeft() == 0;
}

// Takes the number from the class's own map instead of a constant, so the tests still hold when
// functions are added or reordered.
int32 IndexOfFunction(ZOClass* inClass, const ZChar* inName)
{
  int32 index = -1;
  inClass->mReceiveFunctionMap.Get(ZUID(inName, 1), index);
  return index;
}
}  // namespace

class ProxyStubTest : public ZTSessionTest
{
protected:
  // The channel number is only stored on the proxy here; a test that expects a message opens that
  // channel on both ends itself.
  template <class Proxy>
  Proxy* MakeProxy(const ZChar* inName, int32 inChannel)
  {
    Proxy* proxy = ZFCreateObjectOfClass<Proxy>(ZUID(inName, 1), mSpawnSector->GetAbsoluteContainer());
    proxy->mNetChannelIndex = inChannel;
    return proxy;
  }
};

TEST_F(ProxyStubTest, ClientAvatarLogicProxySendsSetPlayerNameToTheHostOnly)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* toHost = EngineConnectionTo(host);
  ASSERT_NE(toHost, nullptr);
  constexpr int32 kChannel = 21;
  // The engine's end and the peer's end are opened separately, and both must exist before the
  // proxy sends.
  ASSERT_NE(toHost->CreateChannel(kChannel), nullptr);
  NetChannel* hostEnd = OpenPeerChannel(host, kChannel);
  ASSERT_NE(hostEnd, nullptr);

  ZOAvatar* avatar = MakeAvatar();
  avatar->mPlayerName = ZUString(u"Old Name");
  // With no connection on the avatar, the message that reaches the host cannot have been routed
  // through it.
  avatar->mConnection = nullptr;
  ZOAvatarLogicProxy* proxy = MakeProxy<ZOAvatarLogicProxy>(u"ClientLogicProxy", kChannel);
  proxy->mProxyOwner = avatar;
  avatar->mAvatarLogic = proxy;

  // Noted before the call, as only the difference counts: one reliable message more, and no
  // unreliable one.
  const uint32 reliableBefore = hostEnd->mNextReliableRecvSeq;
  const uint32 unreliableBefore = hostEnd->mNextUnreliableRecvSeq;
  // The 0 comes back at once, before the host can have answered; the frames stepped next let the
  // message travel.
  EXPECT_EQ(avatar->mAvatarLogic->SetPlayerName(ZUString(u"New Name")), 0);
  StepFrames(3);

  const std::vector<ZTBytes>& calls = Received(host, kChannel);
  ASSERT_EQ(calls.size(), 1u);
  uint32 index = 0;
  ZCPBSetPlayerName block;
  ASSERT_TRUE(ReadCall(calls[0], index, block));
  // Only the number travels, so the proxy class and the real class must give the function the same
  // index, or the receiver would run a different one.
  EXPECT_EQ(int32(index), IndexOfFunction(ZOAvatarLogicProxy::sClass, u"SetPlayerName"));
  EXPECT_EQ(int32(index), IndexOfFunction(ZOAvatarLogic::sClass, u"SetPlayerName"));
  EXPECT_TRUE(block.inPlayerName == u"New Name");
  EXPECT_EQ(hostEnd->mNextReliableRecvSeq, reliableBefore + 1);
  EXPECT_EQ(hostEnd->mNextUnreliableRecvSeq, unreliableBefore);
  // Only the host's replication changes the name.
  EXPECT_TRUE(avatar->mPlayerName == u"Old Name");
  EXPECT_TRUE(Received(host, 0).empty());
}

TEST_F(ProxyStubTest, HostBrainProxySendsUnlockAchievementToItsOwnersConnectionOnly)
{
  SetRole(ENPT_Host);
  constexpr int32 kChannel = 33;
  const ZTOwnerAndBystander peers = ConnectOwnerAndBystander(kChannel);
  ASSERT_TRUE(peers.mToOwner && peers.mToOther);
  ZTSessionPeer* owner = peers.mOwner;
  ZTSessionPeer* other = peers.mOther;
  ZUNetConnection* toOwner = peers.mToOwner;
  ZUNetConnection* toOther = peers.mToOther;

  ZOAvatar* player = MakeAvatar();
  // Each avatar gets its own connection, so the proxy's owner is what tells the two peers apart.
  player->mConnection = toOwner;
  ZOAvatar* bystander = MakeAvatar();
  bystander->mConnection = toOther;
  ZOLocalBrainProxy* proxy = MakeProxy<ZOLocalBrainProxy>(u"RemoteBrainProxy", kChannel);
  proxy->mProxyOwner = player;
  player->mBrain = proxy;

  EXPECT_EQ(player->mBrain->UnlockAchievement(7), 0);
  StepFrames(3);

  const std::vector<ZTBytes>& calls = Received(owner, kChannel);
  ASSERT_EQ(calls.size(), 1u);
  uint32 index = 0;
  ZCPBUnlockAchievement block;
  ASSERT_TRUE(ReadCall(calls[0], index, block));
  EXPECT_EQ(int32(index), IndexOfFunction(ZOLocalBrain::sClass, u"UnlockAchievement"));
  EXPECT_EQ(block.inAchievementId, 7);
  EXPECT_TRUE(Received(other, kChannel).empty());
  // Nothing ran on the host.
  EXPECT_EQ(mProfile->CountOf("UnlockAchievement"), 0);
}

// Every stub names its own function: each sends one call with that function's index.
TEST_F(ProxyStubTest, EachStubSendsItsOwnFunction)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* toHost = EngineConnectionTo(host);
  ASSERT_NE(toHost, nullptr);
  constexpr int32 kLogicChannel = 40;
  constexpr int32 kBrainChannel = 41;
  // The two proxies get a channel each, so their calls can be checked as two separate lists.
  for (int32 channel : {kLogicChannel, kBrainChannel})
  {
    ASSERT_NE(toHost->CreateChannel(channel), nullptr);
    ASSERT_NE(OpenPeerChannel(host, uint16(channel)), nullptr);
  }
  // Neither proxy is given an owner: on a client the channel is enough to find the way to the
  // host. Holding them by interface sends each call through the proxy's override.
  ZOAvatarLogicInterface* logic = MakeProxy<ZOAvatarLogicProxy>(u"EveryLogicProxy", kLogicChannel);
  ZOLocalBrainInterface* brain = MakeProxy<ZOLocalBrainProxy>(u"EveryBrainProxy", kBrainChannel);

  // The calls on each channel must keep the order of the names in the expected table, because they
  // are compared by position.
  EXPECT_EQ(logic->SetListenPort(4000), 0);
  EXPECT_EQ(logic->SetPlayerName(ZUString(u"x")), 0);
  EXPECT_EQ(logic->SetOnlineIDAndInvited(ZCOnlineId(), 1), 0);
  EXPECT_EQ(logic->SwitchTeams(1), 0);
  EXPECT_EQ(logic->ForceDamage(2.5f), 0);
  EXPECT_EQ(logic->SetHasHeadset(1), 0);
  EXPECT_EQ(brain->AddVelocity(ZCVector3(1.0f, 2.0f, 3.0f)), 0);
  EXPECT_EQ(brain->ResendHelloAsClient(), 0);
  EXPECT_EQ(brain->UnlockAchievement(3), 0);
  EXPECT_EQ(brain->HandleFailedToSwapTeams(), 0);
  StepFrames(3);

  const struct
  {
    int32 mChannel;
    std::vector<const ZChar*> mFunctions;
  } expected[] = {
      {kLogicChannel,
       {u"SetListenPort", u"SetPlayerName", u"SetOnlineIDAndInvited", u"SwitchTeams", u"ForceDamage",
        u"SetHasHeadset"}},
      {kBrainChannel,
       {u"AddVelocity", u"ResendHelloAsClient", u"UnlockAchievement", u"HandleFailedToSwapTeams"}},
  };
  for (const auto& e : expected)
  {
    const std::vector<ZTBytes>& calls = Received(host, uint16(e.mChannel));
    // An assert and not an expect, since the loop below uses the position of each call as an index
    // into mFunctions.
    ASSERT_EQ(calls.size(), e.mFunctions.size()) << e.mChannel;
    // Looks the names up in the real class, the one whose numbering the receiver goes by.
    ZOClass* realClass = e.mChannel == kLogicChannel ? ZOAvatarLogic::sClass : ZOLocalBrain::sClass;
    for (size_t i = 0; i < calls.size(); ++i)
    {
      ASSERT_GE(calls[i].size(), 5u);
      EXPECT_EQ(calls[i][0], PKT_TYPE_OBJECT_CALL);
      uint32 index = 0;
      // Reads the index alone, as every function has a different block behind it. It is copied out
      // because offset 1 is not aligned for a uint32. A stub that named another function would
      // show up here at its own position.
      std::memcpy(&index, calls[i].data() + 1, 4);
      EXPECT_EQ(int32(index), IndexOfFunction(realClass, e.mFunctions[i])) << e.mChannel << " " << i;
    }
  }
}

using ProxyStubDeathTest = ZTGameWorldTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has an alias of its own.
TEST_F(ProxyStubDeathTest, AMissingFunctionStopsTheProgramNamingTheProxy)
{
  // The proxy gets a distinct name because the message prints the object's name where it says
  // "class".
  ZOAvatarLogicProxy* proxy = ZFCreateObjectOfClass<ZOAvatarLogicProxy>(ZUID(u"DamagedLogicProxy", 1),
                                                                        mSpawnSector->GetAbsoluteContainer());
  // The statement runs in a child process, so the entry removed from the shared function map is
  // still there for other tests. It is removed just before the call, so the stub's lookup of
  // ForceDamage is what fails.
  EXPECT_DEATH(
      {
        ZUIDToIndexMap& functions = ZOAvatarLogicProxy::sClass->mReceiveFunctionMap;
        functions.RemoveAt(functions.FindIndex(ZUID(u"ForceDamage", 1)));
        proxy->ForceDamage(1.0f);
      },
      ZTEscapeRegex("Couldn't find function 'ForceDamage' in class 'DamagedLogicProxy'"));
}
