// How a received movement message moves a ship: the interpolation's length and end, the speed
// bound's snaps, the host's refusal of a ship moved farther than it flies, the placement along
// the way, the replicated velocity that stands in for mVelocity and the net debug shapes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/net/NetMessageKinds.h"
#include "foundation/core/RenderHooks.h"
#include "tests/velmora/ships/ShipWorldFixture.h"

namespace
{
class ShipInterpolationTest : public ZTShipWorldTest
{
public:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    mSavedTotalTime = gTotalTime;
    gTotalTime = 50.0f;
  }
  void TearDown() override
  {
    gTotalTime = mSavedTotalTime;
    ZTShipWorldTest::TearDown();
  }

  // A ship of a remote player flying at up to inTopSpeed (scaler 1).
  SkirmishShip* RemoteShip(ZUNetConnection* inConnection, float inTopSpeed)
  {
    SkirmishShip* ship = MakeShip();
    ship->mCachedTopSpeed = 1.0f;
    ship->mAirSpeed = inTopSpeed;
    ship->mMaxInterpolationVelocityScaler = 1.0f;
    ZOAvatar* player = MakeAvatar(true);
    player->mConnection = inConnection;
    ship->mAvatar = player;
    return ship;
  }

  // A movement message to (inX, 0) flying +x at inSpeed.
  static ZTBytes Message(int16 inX, uint16 inSpeed)
  {
    const uint16 x = static_cast<uint16>(inX);
    return ZTBytes{PKT_TYPE_ENTITY_MOVEMENT,
                   static_cast<uint8>(x & 0xFF),
                   static_cast<uint8>(x >> 8),
                   0,
                   0,
                   0,
                   0,
                   static_cast<uint8>(inSpeed & 0xFF),
                   static_cast<uint8>(inSpeed >> 8),
                   0x07,
                   0,
                   0,
                   0,
                   0,
                   0};
  }

  float mSavedTotalTime = 0.0f;
};

TEST_F(ShipInterpolationTest, DurationDependsOnTheMachineAndThePause)
{
  struct Case
  {
    const char* name;
    int32 role;
    float pause;
    float expected;
  };
  const Case cases[] = {{"host", ENPT_Host, 0.5f, 0.1f},
                        {"client, quick second packet", ENPT_Client, 0.5f, 0.2f},
                        {"client, after a long pause", ENPT_Client, 0.8f, 2.0f}};
  // One peer: to a client it is the host.
  ZTSessionPeer* peer = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(peer);
  ASSERT_NE(connection, nullptr);
  connection->mLatency = 0.0f;
  for (const Case& c : cases)
  {
    SetRole(c.role);
    SkirmishShip* ship = RemoteShip(connection, 1000.0f);
    gTotalTime = 50.0f;
    ASSERT_TRUE(DeliverDirect(ship, connection, Message(0, 0)));
    gTotalTime = 50.0f + c.pause;
    // 65.534 steps a unit: 655 steps is 9.995 units; 2550 is 10 units a second.
    ASSERT_TRUE(DeliverDirect(ship, connection, Message(655, 2550)));
    const SkirmishShipInterpolationState& state = ship->mInterpolationState;
    EXPECT_FLOAT_EQ(state.mInterpolationDuration, c.expected) << c.name;
    EXPECT_TRUE(state.mIsInterpolating) << c.name;
    EXPECT_NEAR(state.mInterpolationEnd.mX, 655.0f / 65.534f + 10.0f * c.expected, 1e-3f) << c.name;
    EXPECT_FLOAT_EQ(state.mLastReplicationTime, gTotalTime) << c.name;
  }
  SetRole(ENPT_SinglePlayer);
}

TEST_F(ShipInterpolationTest, SpeedBoundSnapsThenStops)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(host);
  ASSERT_NE(connection, nullptr);
  struct Case
  {
    const char* name;
    float latency;
    float speed;  // units a second, along +x
    float expectedX;
    bool interpolating;
  };
  // Top speed 100, duration 2.0 (first packet): the ship starts at the origin, the packet says
  // x = 400.
  const Case cases[] = {{"slow enough to interpolate", 0.0f, 0.0f, 0.0f, true},
                        {"snaps to the reported place", 0.0f, 50.0f, 400.0f, true},
                        {"snaps ahead by the latency", 1.0f, 80.0f, 480.0f, true},
                        {"too fast even then: stops", 0.0f, 250.0f, 400.0f, false}};
  for (const Case& c : cases)
  {
    connection->mLatency = c.latency;
    SkirmishShip* ship = RemoteShip(connection, c.speed == 0.0f ? 1000.0f : 100.0f);
    ASSERT_TRUE(DeliverDirect(ship, connection, Message(26214, static_cast<uint16>(c.speed * 255.0f))));
    EXPECT_NEAR(ship->mLocation.mX, c.expectedX, 0.05f) << c.name;
    EXPECT_EQ(ship->mInterpolationState.mIsInterpolating != 0, c.interpolating) << c.name;
  }
  connection->mLatency = 0.0f;
  SetRole(ENPT_SinglePlayer);
}

TEST_F(ShipInterpolationTest, TheHostRefusesAShipMovedFartherThanItFlies)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* client = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(client);
  ASSERT_NE(connection, nullptr);
  connection->mLatency = 0.0f;
  SkirmishShip* ship = RemoteShip(connection, 40.0f);
  ASSERT_TRUE(DeliverDirect(ship, connection, Message(0, 0)));
  struct Case
  {
    const char* name;
    float after;
    int16 x;
    bool refused;
  };
  // 40 units a second: within 0.5 s (plus the 0.1 s interpolation) up to 24 units.
  const Case cases[] = {{"within reach", 0.5f, static_cast<int16>(20 * 65.534f), false},
                        {"beyond reach", 0.5f, static_cast<int16>(200 * 65.534f), true},
                        {"a jump across the arena", 0.1f, 32767, true}};
  for (const Case& c : cases)
  {
    const ZCVector3 before = ship->mInterpolationState.mLastReplicatedLocation;
    gTotalTime = ship->mInterpolationState.mLastReplicationTime + c.after;
    const uint32 bad = BadPackets();
    DeliverDirect(ship, connection, Message(c.x, 0));
    EXPECT_EQ(BadPackets() - bad, c.refused ? 1u : 0u) << c.name;
    if (c.refused)
    {
      EXPECT_EQ(ship->mInterpolationState.mLastReplicatedLocation, before) << c.name;
    }
  }
  SetRole(ENPT_SinglePlayer);
}

TEST_F(ShipInterpolationTest, PlacedAlongTheWayThenFliesOnAtTheReplicatedVelocity)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(host);
  ASSERT_NE(connection, nullptr);
  connection->mLatency = 0.0f;
  SkirmishShip* ship = RemoteShip(connection, 1000.0f);
  ship->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  gTotalTime = 50.0f;
  ASSERT_TRUE(DeliverDirect(ship, connection, Message(655, 2550)));
  const SkirmishShipInterpolationState& state = ship->mInterpolationState;
  const float end = state.mInterpolationEnd.mX;
  gTotalTime = 50.0f + state.mInterpolationDuration / 2.0f;
  ship->UpdateMovement();
  EXPECT_NEAR(ship->mLocation.mX, end / 2.0f, 1e-3f);
  EXPECT_TRUE(state.mIsInterpolating);
  EXPECT_NEAR(ship->GetVelocity().mX, 10.0f, 1e-3f) << "another player's ship shows the replicated velocity";
  EXPECT_EQ(ship->mVelocity.mX, 0.0f);
  gTotalTime = 50.0f + state.mInterpolationDuration + 0.01f;
  ship->UpdateMovement();
  EXPECT_NEAR(ship->mLocation.mX, end, 1e-3f);
  EXPECT_FALSE(state.mIsInterpolating);
  EXPECT_NEAR(ship->mVelocity.mX, 10.0f, 1e-3f);
  // A ship without a player shows its own velocity.
  ship->mAvatar = nullptr;
  ship->mVelocity = ZCVector3(3.0f, 0.0f, 0.0f);
  EXPECT_EQ(ship->GetVelocity().mX, 3.0f);
  SetRole(ENPT_SinglePlayer);
}

// The net debug view draws an interpolating ship's way: a line from the start to the end and
// flat markers at the start, the end, their midpoint and the reported place, on the frame that
// ends the interpolation too; nothing with the switch off, for a cloaked ship or at rest.
struct DrawnLine
{
  ZCVector3 mA;
  ZCVector3 mB;
};
std::vector<DrawnLine> sLines;
std::vector<ZCBox3> sBoxes;
std::vector<ZCByteColor> sBoxColors;

void RecordLine(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor)
{
  (void)inColor;
  sLines.push_back({inA, inB});
}

void RecordBox(const ZCVector3& inMin, const ZCVector3& inMax, const ZCByteColor& inColor)
{
  sBoxes.push_back(ZCBox3(inMin.mX, inMin.mY, inMin.mZ, inMax.mX, inMax.mY, inMax.mZ));
  sBoxColors.push_back(inColor);
}

bool SameColor(const ZCByteColor& inA, const ZCByteColor& inB)
{
  return inA.mR == inB.mR && inA.mG == inB.mG && inA.mB == inB.mB && inA.mA == inB.mA;
}

TEST_F(ShipInterpolationTest, NetDebugShapesShowTheWayOfAnInterpolatingShip)
{
  struct Case
  {
    const char* name;
    bool debugOn;
    bool cloaked;
    bool interpolating;
    float elapsed;  // since the message, of a duration of 0.2 s
    bool expectShapes;
  };
  const Case cases[] = {
      {"interpolating", true, false, true, 0.1f, true},
      {"the frame that stops it", true, false, true, 0.3f, true},
      {"switch off", false, false, true, 0.1f, false},
      {"cloaked", true, true, true, 0.1f, false},
      {"at rest", true, false, false, 0.1f, false},
  };
  const int32 savedSwitch = gZarnith->mShouldShowNetDebugText;
  ZRSetDebugDrawHandlers(RecordLine, RecordBox);
  const ZCVector3 start(2.0f, 4.0f, 1.0f);
  const ZCVector3 end(10.0f, 8.0f, 1.0f);
  const ZCVector3 reported(7.0f, 6.0f, 1.0f);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    sLines.clear();
    sBoxes.clear();
    sBoxColors.clear();
    gZarnith->mShouldShowNetDebugText = c.debugOn ? 1 : 0;
    SkirmishShip* ship = MakeShip();
    ship->mAvatar = MakeAvatar(true);
    ship->mIsCloaked = c.cloaked ? 1 : 0;
    SkirmishShipInterpolationState& state = ship->mInterpolationState;
    state.mInterpolationStart = start;
    state.mInterpolationEnd = end;
    state.mLastReplicatedLocation = reported;
    state.mInterpolationDuration = 0.2f;
    state.mLastReplicationTime = gTotalTime - c.elapsed;
    state.mIsInterpolating = c.interpolating ? 1 : 0;
    ship->UpdateMovement();
    if (!c.expectShapes)
    {
      EXPECT_TRUE(sLines.empty());
      EXPECT_TRUE(sBoxes.empty());
      continue;
    }
    ASSERT_EQ(sLines.size(), 1u);
    EXPECT_EQ(sLines[0].mA, start);
    EXPECT_EQ(sLines[0].mB, end);
    const ZCVector3 centres[] = {start, end, ZCVector3(6.0f, 6.0f, 1.0f), reported};
    ASSERT_EQ(sBoxes.size(), 4u);
    for (size_t i = 0; i < sBoxes.size(); ++i)
    {
      EXPECT_EQ(sBoxes[i].mMin, centres[i] - ZCVector3(0.5f, 0.5f, 0.0f)) << i;
      EXPECT_EQ(sBoxes[i].mMax, centres[i] + ZCVector3(0.5f, 0.5f, 0.0f)) << i;
      for (size_t j = 0; j < i; ++j)
        EXPECT_FALSE(SameColor(sBoxColors[i], sBoxColors[j])) << "one colour a marker: " << i << ", " << j;
    }
  }
  ZRSetDebugDrawHandlers(nullptr, nullptr);
  gZarnith->mShouldShowNetDebugText = savedSwitch;
}
}  // namespace
