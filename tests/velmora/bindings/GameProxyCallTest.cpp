// The game proxies' stubs on the network: a call on a client's avatar logic proxy or on the
// host's human brain proxy travels as one reliable kind-11 message (u8 11, u32 function index,
// the block as its record writes it) on the proxy's channel; nothing runs here and the stub
// answers the block's zero result. A name its class lacks stops the program naming the proxy;
// a call message that reaches a proxy is dropped and counted.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/net/NetMessageKinds.h"
#include "engine/world/Avatar.h"
#include "foundation/object/Reflection.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/rules/VelmoraSessionFixture.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

namespace
{
// Drives the call proxies over a test session and compares the bytes that reach a peer. The
// sending tests open a channel at both ends, give a proxy that channel's number, call a stub
// through the interface, step frames so the message travels, and then read what the peer received.
// The helper here turns a function's name into the index the message should carry, taken from the
// proxy class's own map. The last two tests push call messages straight into a proxy, and take a
// name out of the class's map to see the stub stop the program.
int32 ProxyFunctionIndex(ZOClass* inClass, const ZChar* inName)
{
  // Starts at -1, which is no position in a function list, so an unset result cannot pass for
  // entry 0.
  int32 index = -1;
  inClass->mReceiveFunctionMap.Get(ZUID(inName, 1), index);
  return index;
}

class GameProxyCallTest : public ZTVelmoraSessionTest
{
protected:
  template <class Proxy>
  Proxy* MakeProxy(const ZChar* inName, int32 inChannel)
  {
    Proxy* proxy = ZFCreateObjectOfClass<Proxy>(ZUID(inName, 1), mSpawnSector->GetAbsoluteContainer());
    // The number is written straight into the proxy, since no real object replicates it here. A
    // test that expects a message has to open a channel of the same number at both ends.
    proxy->mNetChannelIndex = inChannel;
    return proxy;
  }

  // A client connected to its host, with inChannel open at both ends; the host peer.
  ZTSessionPeer* ClientWithChannel(int32 inChannel)
  {
    SetRole(ENPT_Client);
    ZTSessionPeer* host = ConnectPeer();
    ZUNetConnection* toHost = EngineConnectionTo(host);
    EXPECT_NE(toHost, nullptr);
    // EXPECT_NE only records the failure and goes on, and the ASSERT macros cannot be used in a
    // function that returns a value. The explicit return keeps the next line from using a null
    // connection.
    if (!toHost)
      return nullptr;
    EXPECT_NE(toHost->CreateChannel(inChannel), nullptr);
    EXPECT_NE(OpenPeerChannel(host, uint16(inChannel)), nullptr);
    return host;
  }
};

TEST_F(GameProxyCallTest, AClientsFireMissileSendsOneCallWithTheLocation)
{
  constexpr int32 kChannel = 24;
  ZTSessionPeer* host = ClientWithChannel(kChannel);
  ASSERT_NE(host, nullptr);
  SkirmishAvatarLogicInterface* logic = MakeProxy<SkirmishAvatarLogicProxy>(u"ClientLogicProxy", kChannel);

  EXPECT_EQ(logic->FireMissile(ZCVector3(1.0f, 2.0f, 3.0f)), 0);
  // The received bytes are read after some frames have run, not straight after the call, so that
  // the message has time to cross.
  StepFrames(3);

  const std::vector<ZTBytes>& calls = Received(host, kChannel);
  ASSERT_EQ(calls.size(), 1u);
  // The block as records travel: i32 member count, then per member u32 index, u32 size (with
  // these four bytes) and the body.
  ZTByteWriter expected;
  // 17 is the class's first own index, 6, plus the 11 names bound before FireMissile. The 2 counts
  // the block's members, the location and the result.
  expected.U8(0x0B).U32(17).I32(2);
  // 16 is the size field itself plus three floats, 4 + 12. With its index the member takes 20
  // bytes, the result takes 12 and the header 9, so the whole message is 41 bytes.
  expected.U32(0).U32(16).F32(1.0f).F32(2.0f).F32(3.0f);  // inDieLocation
  expected.U32(1).U32(8).I32(0);                          // mReturnValue
  EXPECT_EQ(calls[0], static_cast<const ZTBytes&>(expected));
  // The expected bytes spell the kind as a literal, so this ties the constant to the value on the
  // wire. The later tests build their messages from the constant.
  EXPECT_EQ(PKT_TYPE_OBJECT_CALL, 0x0B);
}

TEST_F(GameProxyCallTest, TheHostsSetFactionMessageCarriesItsInputsInOrderToTheOwnerOnly)
{
  SetRole(ENPT_Host);
  constexpr int32 kChannel = 35;
  // Differs from the proxy's own channel, so the number written for the sound cannot be mistaken
  // for the channel the call travels on.
  constexpr int32 kSoundChannel = 57;
  const ZTOwnerAndBystander peers = ConnectOwnerAndBystander(kChannel);
  ASSERT_TRUE(peers.mToOwner && peers.mToOther);
  ZTSessionPeer* owner = peers.mOwner;
  ZTSessionPeer* other = peers.mOther;
  ZUNetConnection* toOwner = peers.mToOwner;
  ZUNetConnection* toOther = peers.mToOther;

  ZOAvatar* pilot = MakeAvatar();
  pilot->mConnection = toOwner;
  ZOAvatar* bystander = MakeAvatar();
  bystander->mConnection = toOther;
  SkirmishLocalHumanBrainProxy* proxy = MakeProxy<SkirmishLocalHumanBrainProxy>(u"PilotBrainProxy", kChannel);
  // The owner links the proxy to an avatar, and that avatar's connection is the one to the owning
  // peer. The bystander's avatar is given the other connection, so a message sent to both peers
  // would show up in the last check.
  proxy->mProxyOwner = pilot;
  // A replicated object stands in for the sound: it travels by its channel.
  ZONetworkObject* sound = MakeProxy<ZOLocalBrainProxy>(u"SoundStandIn", kSoundChannel);

  SkirmishLocalHumanBrainInterface* brain = proxy;
  EXPECT_EQ(brain->SetFactionMessage(ZUString(u"Hold the gate"), sound, 7), 0);
  StepFrames(3);

  const std::vector<ZTBytes>& calls = Received(owner, kChannel);
  ASSERT_EQ(calls.size(), 1u);
  ZTByteWriter expected;
  // SetFactionMessage is the twelfth name of the brain's list, which starts at index 4, so its
  // index is 4 + 11 = 15.
  expected.U8(PKT_TYPE_OBJECT_CALL).U32(15).I32(4);
  expected.U32(0).U32(8 + 13).Text("Hold the gate");  // inString
  // The size 9 is the size field, one byte holding 1, and the four-byte channel number: 4 + 1 + 4.
  expected.U32(1).U32(9).U8(1).U32(kSoundChannel);    // inSound, by its channel
  expected.U32(2).U32(8).I32(7);                      // inPriority
  expected.U32(3).U32(8).I32(0);                      // mReturnValue
  EXPECT_EQ(calls[0], static_cast<const ZTBytes&>(expected));
  EXPECT_TRUE(Received(other, kChannel).empty());
}

// Every stub sends its own function's index, reliably, and answers 0.
TEST_F(GameProxyCallTest, EachStubSendsItsOwnFunctionAndAnswersZero)
{
  constexpr int32 kLogicChannel = 42;
  constexpr int32 kBrainChannel = 43;
  ZTSessionPeer* host = ClientWithChannel(kLogicChannel);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(EngineConnectionTo(host)->CreateChannel(kBrainChannel), nullptr);
  ASSERT_NE(OpenPeerChannel(host, kBrainChannel), nullptr);
  SkirmishAvatarLogicInterface* logic =
      MakeProxy<SkirmishAvatarLogicProxy>(u"EveryLogicProxy", kLogicChannel);
  SkirmishLocalHumanBrainInterface* brain =
      MakeProxy<SkirmishLocalHumanBrainProxy>(u"EveryBrainProxy", kBrainChannel);
  const ZCVector3 at(4.0f, 5.0f, 6.0f);
  const ZUString text(u"x");

  struct Call
  {
    // The name has to match the stub called beside it, because the check after sending looks the
    // expected index up by this name.
    const ZChar* name;
    std::function<ZPInt()> call;
  };
  // Messages are matched to this list by position, so it must stay in the order of the calls. The
  // lambdas capture by reference and run while the proxies and arguments are still in scope.
  const std::vector<Call> logicCalls = {
      {u"TryToEnterWormhole", [&] { return logic->TryToEnterWormhole(); }},
      {u"SetXPAndLoadOut", [&] { return logic->SetXPAndLoadOut(1200); }},
      {u"EnableRudderControl", [&] { return logic->EnableRudderControl(1); }},
      {u"UpdateVexbeamMode", [&] { return logic->UpdateVexbeamMode(1); }},
      {u"EjectEscapePod", [&] { return logic->EjectEscapePod(); }},
      {u"TestSpewPowerup", [&] { return logic->TestSpewPowerup(); }},
      {u"LevelUpShip", [&] { return logic->LevelUpShip(); }},
      {u"IncGunStrength", [&] { return logic->IncGunStrength(); }},
      {u"DecGunStrength", [&] { return logic->DecGunStrength(); }},
      {u"JoinFormation", [&] { return logic->JoinFormation(nullptr); }},
      {u"LeaveFormation", [&] { return logic->LeaveFormation(); }},
      {u"FireMissile", [&] { return logic->FireMissile(at); }},
      {u"StartFiringMissiles", [&] { return logic->StartFiringMissiles(at); }},
      {u"SetAimInput", [&] { return logic->SetAimInput(at); }},
      {u"SetShipToSpawn", [&] { return logic->SetShipToSpawn(nullptr); }},
      {u"LeftWormhole", [&] { return logic->LeftWormhole(); }},
      {u"SetHealthRegenRate", [&] { return logic->SetHealthRegenRate(2.5f); }},
      {u"SetEnergyRegenRate", [&] { return logic->SetEnergyRegenRate(3.5f); }},
      {u"GiftGambitPowerup", [&] { return logic->GiftGambitPowerup(nullptr); }},
      {u"SetFakeThrust", [&] { return logic->SetFakeThrust(1); }},
      {u"FlashShields", [&] { return logic->FlashShields(); }},
      {u"SetFakeSmoke", [&] { return logic->SetFakeSmoke(1); }},
      {u"KillMe", [&] { return logic->KillMe(); }},
  };
  const std::vector<Call> brainCalls = {
      {u"ToggleShipControls", [&] { return brain->ToggleShipControls(1); }},
      {u"EnteredWormhole", [&] { return brain->EnteredWormhole(1); }},
      {u"HandlePowerupReceived", [&] { return brain->HandlePowerupReceived(nullptr); }},
      {u"HandleRandomPickupReceived", [&] { return brain->HandleRandomPickupReceived(nullptr, 3); }},
      {u"HandleUmbriteDroppedOff", [&] { return brain->HandleUmbriteDroppedOff(nullptr); }},
      {u"ResetDamageFlash", [&] { return brain->ResetDamageFlash(); }},
      {u"ClearPlayerMessage", [&] { return brain->ClearPlayerMessage(); }},
      {u"SetWarpView", [&] { return brain->SetWarpView(at); }},
      {u"WasKilledByCaptureVolume", [&] { return brain->WasKilledByCaptureVolume(); }},
      {u"SetPlayerMessage", [&] { return brain->SetPlayerMessage(9); }},
      {u"SetPlayerMessageWithString", [&] { return brain->SetPlayerMessageWithString(text); }},
      {u"SetFactionMessage", [&] { return brain->SetFactionMessage(text, nullptr, 2); }},
      {u"HandleKilledAnEntity", [&] { return brain->HandleKilledAnEntity(nullptr, nullptr, 1, 2); }},
      {u"HandleAssistKillAnEntity", [&] { return brain->HandleAssistKillAnEntity(nullptr); }},
      {u"HandleKilledBy", [&] { return brain->HandleKilledBy(nullptr, 4, 5); }},
  };
  for (const auto& set :
       {std::make_pair(kLogicChannel, &logicCalls), std::make_pair(kBrainChannel, &brainCalls)})
  {
    for (const Call& c : *set.second)
      EXPECT_EQ(c.call(), 0) << ZTestNarrow(c.name);
  }
  StepFrames(3);

  for (const auto& set :
       {std::make_pair(kLogicChannel, &logicCalls), std::make_pair(kBrainChannel, &brainCalls)})
  {
    ZOClass* proxyClass =
        set.first == kLogicChannel ? SkirmishAvatarLogicProxy::sClass : SkirmishLocalHumanBrainProxy::sClass;
    const std::vector<ZTBytes>& calls = Received(host, uint16(set.first));
    // Stops before the loop indexes the list by message number. The logic channel should hold 23
    // messages and the brain channel 15.
    ASSERT_EQ(calls.size(), set.second->size()) << set.first;
    for (size_t i = 0; i < calls.size(); ++i)
    {
      const ZChar* name = (*set.second)[i].name;
      // Nine bytes are the kind, the index and the member count, 1 + 4 + 4. The copy from offset 1
      // and the look at the last four bytes need at least that much.
      ASSERT_GE(calls[i].size(), 9u) << ZTestNarrow(name);
      EXPECT_EQ(calls[i][0], PKT_TYPE_OBJECT_CALL);
      uint32 index = 0;
      std::memcpy(&index, calls[i].data() + 1, 4);
      EXPECT_EQ(int32(index), ProxyFunctionIndex(proxyClass, name)) << ZTestNarrow(name);
      // The block ends with its zero result.
      EXPECT_EQ(ZTBytes(calls[i].end() - 4, calls[i].end()), ZTBytes(4, 0)) << ZTestNarrow(name);
    }
  }
}

// A call message is for the real object: one that reaches a proxy runs nothing there, whatever
// its index, and is counted as a bad message.
TEST_F(GameProxyCallTest, ACallReachingAProxyIsDroppedAndCounted)
{
  constexpr int32 kChannel = 26;
  ZTSessionPeer* host = ClientWithChannel(kChannel);
  ASSERT_NE(host, nullptr);
  SkirmishAvatarLogicProxy* proxy = MakeProxy<SkirmishAvatarLogicProxy>(u"TargetLogicProxy", kChannel);
  ZUNetConnection* fromHost = EngineConnectionTo(host);
  struct Case
  {
    const char* name;
    uint32 index;
  };
  // The avatar logic's list has 6 inherited entries and 23 of its own, so 28 is the last valid
  // index, KillMe, and 29 the first invalid one.
  const Case cases[] = {
      {"a function of the list", 28},
      {"one past the list", 29},
      {"far outside the list", 0xFFFFFFFFu},
  };
  for (const Case& c : cases)
  {
    ZTByteWriter message;
    message.U8(PKT_TYPE_OBJECT_CALL).U32(c.index).I32(0);
    const uint32 badBefore = BadPackets();
    // Starts at 1 so that the 0 expected below must have been written by the delivery, which shows
    // the whole message was consumed even though nothing ran.
    uint32 left = 1;
    EXPECT_TRUE(DeliverDirect(proxy, fromHost, message, &left)) << c.name;
    EXPECT_EQ(left, 0u) << c.name;
    EXPECT_EQ(BadPackets(), badBefore + 1) << c.name;
  }
  StepFrames(2);
  // Nothing went back.
  EXPECT_TRUE(Received(host, kChannel).empty());
}

using GameProxyCallDeathTest = GameProxyCallTest;

TEST_F(GameProxyCallDeathTest, ANameTheClassLacksStopsTheProgramNamingTheProxy)
{
  SkirmishAvatarLogicProxy* proxy = MakeProxy<SkirmishAvatarLogicProxy>(u"DamagedLogicProxy", 44);
  // The statement runs in a child process, so the name removed from the shared class map is still
  // there for the tests that follow in the parent. The expected text quotes the name the object
  // was created with, not the name of its class.
  EXPECT_DEATH(
      {
        ZUIDToIndexMap& functions = SkirmishAvatarLogicProxy::sClass->mReceiveFunctionMap;
        functions.RemoveAt(functions.FindIndex(ZUID(u"KillMe", 1)));
        proxy->KillMe();
      },
      ZTEscapeRegex("Couldn't find function 'KillMe' in class 'DamagedLogicProxy'"));
}
}  // namespace
