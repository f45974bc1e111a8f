// The flagship's movement message: the aim point's tail in place of the aim byte, its bytes and
// limits, what a receiver makes of it, and a tail cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
// Writes a flagship's movement message to bytes and plays such bytes back into a receiving
// flagship. The message is 17 bytes long: the kind at 0, and the aim tail at 14 to 16, made of a
// signed 16-bit angle, low byte first, and a distance byte in quarter units. The first two tests
// look at the encoding alone; the other two deliver whole messages and watch the aim point, the
// interpolation state and the bad packet count. The role matters to the order of calls: bytes are
// written as single player and delivered as a client.
class FlagshipPacketTest : public ZTGunWorldTest
{
public:
  SkirmishFlagShip* MakeFlagship(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    SkirmishFlagShip* flagship = static_cast<SkirmishFlagShip*>(MakeShip(SkirmishFlagShip::sClass, inLocation));
    flagship->mCachedTopSpeed = 1.0f;
    flagship->mAirSpeed = 1000.0f;
    flagship->mMaxInterpolationVelocityScaler = 1.0f;
    return flagship;
  }

  // The kind byte goes in ahead of the body, so the result is a whole message as DeliverDirect
  // takes it, and indices into it count the kind as byte 0.
  static ZTBytes Body(SkirmishShip* inShip)
  {
    ZUPacketOutputStream packet(1024);
    uint8 kind = PKT_TYPE_ENTITY_MOVEMENT;
    packet.SerializeByte(kind);
    inShip->WriteMovementBody(packet, 0);
    return ZTBytes(packet.GetData(), packet.GetData() + packet.GetSize());
  }
};

TEST_F(FlagshipPacketTest, TheTailTakesThePlaceOfTheAimByte)
{
  SetRole(ENPT_SinglePlayer);
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(10.0f, 20.0f, 5.0f));
  // Only y differs from the ship's place, so the tail encodes the offset (0, 100, 0), not the
  // world position.
  flagship->mAimedAtLocation = ZCVector3(10.0f, 120.0f, 5.0f);
  const ZTBytes bytes = Body(flagship);
  ASSERT_EQ(bytes.size(), 17u);
  // 100 units along +y: a quarter turn, and the distance capped at 60 in quarter units.
  EXPECT_EQ(bytes[14], 0x00);
  // 0x4000 is 16384, a quarter of the 65536 steps in a turn; 0xF0 is 240, or 60 units times 4.
  EXPECT_EQ(bytes[15], 0x40);
  EXPECT_EQ(bytes[16], 0xF0);
}

TEST_F(FlagshipPacketTest, TailEncodingAndItsLimits)
{
  struct Case
  {
    const char* name;
    ZCVector3 delta;
    int16 expectedAngle;
    uint8 expectedDistance;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"ahead, 10 units", ZCVector3(10.0f, 0.0f, 0.0f), 0, 40},
      {"left, 100 units: capped", ZCVector3(0.0f, 100.0f, 0.0f), 16384, 240},
      {"right", ZCVector3(0.0f, -30.0f, 0.0f), -16384, 120},
      // A half turn wraps to -32768, the same direction.
      {"behind", ZCVector3(-20.0f, 0.0f, 0.0f), -32768, 80},
      {"quarter units truncated", ZCVector3(0.3f, 0.0f, 0.0f), 0, 1},
      {"the height is not sent", ZCVector3(0.0f, 0.0f, 50.0f), 0, 0},
      {"not a number: the ship's place", ZCVector3(nan, 1.0f, 0.0f), 0, 0},
  };
  for (const Case& c : cases)
  {
    // Both start at 1, so an expected 0 proves that the encoder wrote it.
    int16 angle = 1;
    uint8 distance = 1;
    SkirmishFlagShip::EncodeAimTail(c.delta, angle, distance);
    EXPECT_EQ(angle, c.expectedAngle) << c.name;
    EXPECT_EQ(distance, c.expectedDistance) << c.name;
  }
  const ZCVector3 wrapped = SkirmishFlagShip::DecodeAimTail(-32768, 80);
  EXPECT_NEAR(wrapped.mX, -20.0f, 1e-4f);
  EXPECT_NEAR(wrapped.mY, 0.0f, 1e-4f);
}

TEST_F(FlagshipPacketTest, TheReceiverAimsFromTheLastReplicatedLocationAtTheShipsHeight)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(host);
  ASSERT_NE(connection, nullptr);
  SkirmishFlagShip* sender = MakeFlagship(ZCVector3(10.0f, 20.0f, 0.0f));
  sender->mAimedAtLocation = ZCVector3(10.0f, 120.0f, 0.0f);
  // Only the writing is done as single player; the role returns to client before the receiver is
  // made.
  SetRole(ENPT_SinglePlayer);
  const ZTBytes message = Body(sender);
  SetRole(ENPT_Client);
  SkirmishFlagShip* receiver = MakeFlagship(ZCVector3(0.0f, 0.0f, 7.0f));
  const uint32 bad = BadPackets();
  EXPECT_TRUE(DeliverDirect(receiver, connection, message));
  EXPECT_EQ(BadPackets(), bad);
  // The tail holds an offset, so the expected point is built on the location the receiver took
  // from the message, 60 units along y after the cap. The sender stands at height 0 and the
  // receiver at 7, which shows whose height is used.
  const ZCVector3 from = receiver->mInterpolationState.mLastReplicatedLocation;
  EXPECT_NEAR(receiver->mAimedAtLocation.mX, from.mX, 1e-3f);
  EXPECT_NEAR(receiver->mAimedAtLocation.mY, from.mY + 60.0f, 1e-3f);
  EXPECT_FLOAT_EQ(receiver->mAimedAtLocation.mZ, 7.0f);
  SetRole(ENPT_SinglePlayer);
}

TEST_F(FlagshipPacketTest, AShortTailIsRefusedWhole)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(host);
  ASSERT_NE(connection, nullptr);
  for (size_t length : {14u, 15u, 16u, 17u})
  {
    // Each length gets a new ship, so an accepted message cannot leave interpolation running for
    // another case.
    SkirmishFlagShip* flagship = MakeFlagship();
    const ZCVector3 aim(1.0f, 2.0f, 3.0f);
    flagship->mAimedAtLocation = aim;
    ZTBytes message(length, 0);
    message[0] = PKT_TYPE_ENTITY_MOVEMENT;
    message[1] = 0x10;
    const uint32 bad = BadPackets();
    DeliverDirect(flagship, connection, message);
    // Lengths 14 to 16 lack one or more tail bytes. Refusal must cover the whole message: one bad
    // packet, no interpolation started and the old aim kept.
    const bool refused = length < 17u;
    EXPECT_EQ(BadPackets() - bad, refused ? 1u : 0u) << length;
    EXPECT_EQ(flagship->mInterpolationState.mIsInterpolating != 0, !refused) << length;
    if (refused)
    {
      EXPECT_EQ(flagship->mAimedAtLocation, aim) << length;
    }
  }
  SetRole(ENPT_SinglePlayer);
}
}  // namespace
