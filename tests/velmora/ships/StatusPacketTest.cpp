// The status message (kind 15): its bytes, the clamped shares, the energy only where the ship
// reads it, and the host-only, length-checked reader.
#include <gtest/gtest.h>

#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "tests/velmora/ships/ShipWorldFixture.h"

namespace
{
// Follows the status message from the share calculation through the ship's writer and the host's
// sending to the client's reader. Health and energy travel as one byte each, a fraction of the
// maximum scaled to 255, and the reader multiplies by its own ship's maximum. Sending needs a
// player who has loaded the sector; reading needs the host's connection and a complete message.
class StatusPacketTest : public ZTShipWorldTest
{
};

TEST_F(StatusPacketTest, StatusBytesAreClampedShares)
{
  struct Case
  {
    float value;
    float max;
    int expected;
  };
  // Fractions are cut, not rounded: half of 255 is 127.5 and gives 127. A maximum of 0 gives 0
  // instead of a division by zero.
  const Case cases[] = {{100.0f, 100.0f, 255}, {50.0f, 100.0f, 127},  {0.0f, 100.0f, 0},
                        {-20.0f, 100.0f, 0},   {150.0f, 100.0f, 255}, {10.0f, 0.0f, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ZFStatusByte(c.value, c.max), c.expected) << c.value << " of " << c.max;
}

TEST_F(StatusPacketTest, WrittenBytes)
{
  SkirmishShip* ship = MakeShip();
  ship->mHealth = 50.0f;
  ship->mEnergy = 100.0f;
  ZUPacketOutputStream packet(kStatusPacketCapacity);
  ship->WriteStatusPacket(packet);
  // WriteStatusPacket leaves out the kind byte, so there are two bytes here and three on the
  // channel.
  ASSERT_EQ(packet.GetSize(), 2u);
  EXPECT_EQ(packet.GetData()[0], 127);
  EXPECT_EQ(packet.GetData()[1], 255);
}

TEST_F(StatusPacketTest, TheHostSendsItOnTheShipsChannelToThePlayersConnection)
{
  constexpr uint16 kChannel = 31;
  HostedShip hosted;
  ASSERT_NO_FATAL_FAILURE(MakeHostedShip(kChannel, hosted));
  auto [client, player, ship] = hosted;
  ship->mHealth = 50.0f;
  ship->mEnergy = 25.0f;
  ship->SendEntityMessage15(player);
  StepFrames(2);
  const std::vector<ZTBytes>& received = Received(client, kChannel);
  ASSERT_EQ(received.size(), 1u);
  // Energy 25 of 100 is 63.75, cut to 63.
  EXPECT_EQ(received[0], (ZTBytes{PKT_TYPE_ENTITY_MESSAGE_15, 127, 63}));
  // A player that has not loaded the sector gets nothing.
  player->mHasLoadedSector = 0;
  ship->SendEntityMessage15(player);
  StepFrames(2);
  // The received list accumulates, so a size still at 1 means that nothing new arrived.
  EXPECT_EQ(Received(client, kChannel).size(), 1u);
}

TEST_F(StatusPacketTest, AClientTakesItFromTheHostAndEnergyOnlyWhileHealed)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(host);
  ASSERT_NE(connection, nullptr);
  struct Case
  {
    const char* name;
    bool healed;
    float expectedEnergy;
  };
  const Case cases[] = {{"not healed: energy ignored", false, 10.0f}, {"healed: energy read", true, 40.0f}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ship->mEnergy = 10.0f;
    // Unlike the maximum health of 100, so a mix-up of the two would show. Byte 127 gives 127 /
    // 255 * 80, about 39.8, hence the tolerance below.
    ship->mMaxEnergy = 80.0f;
    ship->mSupportShipHealingUs = c.healed ? MakeShip() : nullptr;
    const uint32 bad = BadPackets();
    EXPECT_TRUE(DeliverDirect(ship, connection, {PKT_TYPE_ENTITY_MESSAGE_15, 51, 127}));
    EXPECT_FLOAT_EQ(ship->mHealth, 20.0f) << c.name;
    EXPECT_NEAR(ship->mEnergy, c.expectedEnergy, 0.2f) << c.name;
    // Ignoring the energy byte does not make the message a bad one.
    EXPECT_EQ(BadPackets(), bad) << c.name;
  }
}

TEST_F(StatusPacketTest, ShortOrStrangersMessagesAreDroppedAndCounted)
{
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectHostAndStranger(fromHost, fromStranger));
  struct Case
  {
    const char* name;
    ZUNetConnection* connection;
    ZTBytes message;
  };
  const Case cases[] = {
      {"kind only", fromHost, {PKT_TYPE_ENTITY_MESSAGE_15}},
      {"health only", fromHost, {PKT_TYPE_ENTITY_MESSAGE_15, 10}},
      {"whole, from another peer", fromStranger, {PKT_TYPE_ENTITY_MESSAGE_15, 10, 10}},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    const uint32 bad = BadPackets();
    DeliverDirect(ship, c.connection, c.message);
    // The health-only message leaves health alone too: nothing is applied until both bytes are
    // known to be there.
    EXPECT_FLOAT_EQ(ship->mHealth, 100.0f) << c.name;
    EXPECT_FLOAT_EQ(ship->mEnergy, 100.0f) << c.name;
    EXPECT_EQ(BadPackets(), bad + 1) << c.name;
  }
}
}  // namespace
