// The game clock pings carry: a host's pings hold its game logic's game time, and a client takes
// the one that arrives from its host (its first connection) and no other.
#include "engine/net/AvatarPending.h"
#include "engine/world/GameLogic.h"
#include "tests/engine/session/SessionFixture.h"

namespace
{

using GameClockTest = ZTSessionTest;

std::vector<float>* sTimesTaken = nullptr;

// A ping as a peer sends it on channel 0: sender time, loss, latency, game time.
ZTBytes PingCarrying(float inGameTime)
{
  return ZTByteWriter().U8(5).F32(100.0f).U8(0).F32(0.05f).F32(inGameTime);
}

TEST_F(GameClockTest, HostPingCarriesItsGameTime)
{
  SetRole(ENPT_Host);
  mGameLogic->mGameTime = 123.25f;
  ZTSessionPeer* client = ConnectPeer();
  StepFrames(2);
  // The client peer's ping handling reports the game time it read (the engine's clock is not
  // the one under test on this side).
  std::vector<float> taken;
  sTimesTaken = &taken;
  gAvatarPendingHooks.mSetGameTime = [](float inGameTime) { sTimesTaken->push_back(inGameTime); };
  EngineConnectionTo(client)->SendPing();
  StepFrames(2);
  gAvatarPendingHooks = kDefaultAvatarPendingHooks;
  sTimesTaken = nullptr;
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0], 123.25f);
}

TEST_F(GameClockTest, ClientTakesGameTimeOnlyFromItsHost)
{
  struct Case
  {
    int32 mPeer;  // 0: the host (the engine's connection 0); 1: another client
    float mExpected;
  };
  const Case cases[] = {{0, 55.5f}, {1, 10.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mPeer);
    ResetPeers();
    SetRole(ENPT_Client);
    ZTSessionPeer* peers[] = {ConnectPeer(), ConnectPeer()};
    ASSERT_TRUE(EngineConnectionTo(peers[0])->IsFirstConnection());
    StepFrames(2);
    mGameLogic->mGameTime = 10.0f;
    SendFromPeer(peers[c.mPeer], 0, PingCarrying(55.5f), false);
    StepFrames(2);
    EXPECT_EQ(mGameLogic->mGameTime, c.mExpected);
  }
}

}  // namespace
