#include "tests/engine/session/SessionFixture.h"

namespace
{

using SessionFixtureTest = ZTSessionTest;

// The fixture's own promise: bytes written by a peer arrive byte-exact at the engine's end, and
// what the engine sends on an object channel reaches the peer's recorder, reliable or not.
TEST_F(SessionFixtureTest, MessagesCrossBothWays)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* engineEnd = EngineConnectionTo(host);
  ASSERT_NE(engineEnd, nullptr);
  EXPECT_TRUE(engineEnd->IsFirstConnection());
  EXPECT_TRUE(ZFIsFromHostSide(engineEnd));

  ZTSessionPeer::ChannelRecorder engineSide;
  engineEnd->CreateChannel(9)->SetListener(&engineSide);
  SendFromPeer(host, 9, ZTByteWriter().U8(14).U32(0xA1B2C3D4), true);
  SendFromPeer(host, 9, ZTByteWriter().U8(15).U8(7), false);
  StepFrames(3);
  ASSERT_EQ(engineSide.mMessages.size(), 2u);
  EXPECT_EQ(engineSide.mMessages[0], (ZTBytes{14, 0xD4, 0xC3, 0xB2, 0xA1}));
  EXPECT_EQ(engineSide.mMessages[1], (ZTBytes{15, 7}));

  OpenPeerChannel(host, 12);
  const uint8 reply[] = {13, 1, 2};
  engineEnd->CreateChannel(12)->SendPacket(reply, sizeof(reply), true);
  StepFrames(3);
  ASSERT_EQ(Received(host, 12).size(), 1u);
  EXPECT_EQ(Received(host, 12)[0], (ZTBytes{13, 1, 2}));
  engineEnd->GetChannel(9)->SetListener(nullptr);
}

// A host engine's peers are clients; channels the engine opens reach them too.
TEST_F(SessionFixtureTest, HostReachesEveryPeer)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* first = ConnectPeer();
  ZTSessionPeer* second = ConnectPeer();
  EXPECT_FALSE(ZFIsFromHostSide(EngineConnectionTo(first)));
  for (ZTSessionPeer* peer : {first, second})
  {
    const uint8 data[] = {10, 42};
    EngineConnectionTo(peer)->CreateChannel(3)->SendPacket(data, sizeof(data), true);
  }
  StepFrames(3);
  for (ZTSessionPeer* peer : {first, second})
  {
    ASSERT_EQ(Received(peer, 3).size(), 1u);
    EXPECT_EQ(Received(peer, 3)[0], (ZTBytes{10, 42}));
  }
}

}  // namespace
