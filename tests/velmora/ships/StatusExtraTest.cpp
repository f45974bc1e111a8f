// The support ship's beam target list at the end of its status and movement messages: the bytes,
// what fits, and the client's reading of it from the host alone.
#include <gtest/gtest.h>

#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "tests/velmora/ships/SupportWorldFixture.h"

namespace
{
// Checks both ends of the beam target list: a count byte, two bytes per channel index with the low
// byte first, and one mask byte whose bits mark the healed targets. StatusTail captures what a
// support ship writes, while Read and DeliverDirect feed bytes to a client's ship. The reader
// turns each index into a ship through the listener on that channel of the host's connection, so
// Listen has to run before a list can name anyone. Writer and reader share one world here, so
// state left by the writing side must be reset before reading.
class StatusExtraTest : public ZTSupportWorldTest
{
protected:
  static ZTBytes StatusTail(SkirmishSupportShip* inShip)
  {
    // The kind byte is written first so that the list has the same room as in a real message. The
    // three bytes skipped on return are kind, health and energy.
    ZUPacketOutputStream packet(kStatusPacketCapacity);
    uint8 kind = PKT_TYPE_ENTITY_MESSAGE_15;
    packet.SerializeByte(kind);
    inShip->WriteStatusPacket(packet);
    return ZTBytes(packet.GetData() + 3, packet.GetData() + packet.GetSize());
  }

  // Three targets on channels 0x0105, 0x0206 and 0x0307; only the second is healed by inShip.
  std::vector<SkirmishShip*> ThreeTargets(SkirmishSupportShip* inShip)
  {
    std::vector<SkirmishShip*> ships;
    for (int32 i = 0; i < 3; ++i)
    {
      SkirmishShip* target = MakeFlownShip(1, ZCVector3(5.0f + i, 0.0f, 0.0f));
      // High and low bytes differ in each index (0x0105, 0x0206, 0x0307), so a swapped byte order
      // would show in the golden bytes.
      target->mNetChannelIndex = 0x0105 + 0x0101 * i;
      target->mHealingReceivedEffectDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), target);
      target->mHealingReceivedEffectDonk->SetInvisible(1);
      BeamGun(inShip)->mTargetedEntities.Append(target);
      ships.push_back(target);
    }
    ships[1]->SetSupportShipHealingUs(inShip);
    return ships;
  }

  // As a client: each target listens on its channel of the host's connection.
  void Listen(ZUNetConnection* inFromHost, const std::vector<SkirmishShip*>& inShips)
  {
    for (SkirmishShip* ship : inShips)
    {
      // A fatal assertion in a helper leaves only the helper, which is why callers wrap these
      // calls in ASSERT_NO_FATAL_FAILURE.
      NetChannel* channel = inFromHost->CreateChannel(ship->mNetChannelIndex);
      ASSERT_NE(channel, nullptr);
      channel->mListener = static_cast<ZIChannelListener*>(ship);
    }
  }

  // As a client connected to the host and to another peer: a friendly ship listens on the
  // host's channel 40.
  void ConnectWithListener(ZUNetConnection*& outFromHost, ZUNetConnection*& outFromStranger,
                           SkirmishShip*& outTarget)
  {
    ASSERT_NO_FATAL_FAILURE(ConnectHostAndStranger(outFromHost, outFromStranger));
    outTarget = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
    outTarget->mNetChannelIndex = 40;
    ASSERT_NO_FATAL_FAILURE(Listen(outFromHost, {outTarget}));
  }

  static void Read(SkirmishSupportShip* inShip, ZUNetConnection* inConnection, const ZTBytes& inTail)
  {
    // Hands the bare tail to the list reader, without kind, health or energy. The stream is used
    // up within this call, while inTail is still alive.
    ZUBasePacketInputStream stream(inTail.data(), uint32(inTail.size()), inConnection, 1);
    inShip->ReadStatusExtra(stream);
  }
};

TEST_F(StatusExtraTest, GoldenTailOfThreeTargetsTheSecondHealed)
{
  SkirmishSupportShip* ship = MakeSupport(1);
  ThreeTargets(ship);
  // Count 3, then 0x0105, 0x0206 and 0x0307 with the low byte first, then mask 0x02: bit 1 for the
  // second target.
  const ZTBytes expected{0x03, 0x05, 0x01, 0x06, 0x02, 0x07, 0x03, 0x02};
  EXPECT_EQ(StatusTail(ship), expected);
  // No targets, or no beam gun: an empty list.
  BeamGun(ship)->mTargetedEntities.Clear();
  // The mask is written even when the count is 0, so an empty list takes two bytes.
  EXPECT_EQ(StatusTail(ship), (ZTBytes{0x00, 0x00}));
  ship->mBeamGun = nullptr;
  EXPECT_EQ(StatusTail(ship), (ZTBytes{0x00, 0x00}));
}

TEST_F(StatusExtraTest, AListLongerThanTheMessageHoldsIsCutToWhatFits)
{
  // The status stream of 128 bytes holds the kind, health and energy, n, the mask and 61
  // indices. Only the first eight targets can be marked as healed.
  struct Case
  {
    int32 targets;
    int expectedCount;
  };
  // Of 128 bytes, 3 go to kind, health and energy and 2 to count and mask; the remaining 123 hold
  // 61 indices with one byte left over. 61 and 62 straddle that limit, 8 and 9 the width of the
  // mask, and 300 would not fit the count byte either.
  const Case cases[] = {{8, 8}, {9, 9}, {61, 61}, {62, 61}, {300, 61}};
  for (const Case& c : cases)
  {
    SkirmishSupportShip* ship = MakeSupport(1);
    SkirmishShip* target = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
    target->mNetChannelIndex = 9;
    target->SetSupportShipHealingUs(ship);
    // The same ship is appended again and again: the writer keeps duplicates, and as every entry
    // is healed, all eight mask bits are set.
    for (int32 i = 0; i < c.targets; ++i)
      BeamGun(ship)->mTargetedEntities.Append(target);
    const ZTBytes tail = StatusTail(ship);
    ASSERT_EQ(tail.size(), size_t(2 + 2 * c.expectedCount)) << c.targets;
    EXPECT_EQ(tail[0], c.expectedCount) << c.targets;
    // The mask stays the last byte even for a cut list, so its room has to be reserved before the
    // indices are written.
    EXPECT_EQ(tail.back(), 0xFF) << c.targets;
  }
}

TEST_F(StatusExtraTest, AClientShowsTheHealingGlowOfTheMarkedTargetOnly)
{
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectHostAndStranger(fromHost, fromStranger));
  ASSERT_EQ(ZUNetManager::sInstance->mConnections[0], fromHost);
  SkirmishSupportShip* hostShip = MakeSupport(1);
  std::vector<SkirmishShip*> targets = ThreeTargets(hostShip);
  const ZTBytes tail = StatusTail(hostShip);
  // The targets are the very objects the writing ship used. Without this reset the checks below
  // could pass on what ThreeTargets set, with the reader doing nothing.
  for (SkirmishShip* target : targets)
  {
    target->mSupportShipHealingUs = nullptr;
    target->mHealingReceivedEffectDonk->SetInvisible(1);
  }
  ASSERT_NO_FATAL_FAILURE(Listen(fromHost, targets));

  SkirmishSupportShip* ship = MakeSupport(1, ZCVector3(100.0f, 0.0f, 0.0f));
  const uint32 bad = BadPackets();
  // Full health and energy, then the captured tail, so the list goes through the whole status
  // message handler and not just ReadStatusExtra.
  ZTBytes message{PKT_TYPE_ENTITY_MESSAGE_15, 255, 255};
  message.insert(message.end(), tail.begin(), tail.end());
  DeliverDirect(ship, fromHost, message);
  EXPECT_EQ(BadPackets(), bad);
  SkirmishSupportBeamGun* gun = BeamGun(ship);
  ASSERT_EQ(gun->mTargetedEntities.GetLength(), 3);
  for (int32 i = 0; i < 3; ++i)
  {
    EXPECT_EQ(gun->mTargetedEntities[i], targets[i]);
    EXPECT_EQ(targets[i]->mSupportShipHealingUs, i == 1 ? ship : nullptr) << i;
    EXPECT_EQ(targets[i]->mHealingReceivedEffectDonk->mInvisible == 0, i == 1) << i;
  }

  // The next list replaces it: the glow of the ship no longer healed goes out.
  Read(ship, fromHost, {0x01, 0x05, 0x01, 0x01});
  // The bytes were one index, 0x0105, with bit 0 set: the first target is now the healed one, and
  // the other two have left the list.
  ASSERT_EQ(gun->mTargetedEntities.GetLength(), 1);
  EXPECT_EQ(targets[0]->mSupportShipHealingUs, ship);
  EXPECT_EQ(targets[1]->mSupportShipHealingUs, nullptr);
  EXPECT_NE(targets[1]->mHealingReceivedEffectDonk->mInvisible, 0);
}

TEST_F(StatusExtraTest, IndicesWithoutAnEntityAreSkippedAndShortListsRefused)
{
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  SkirmishShip* target = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectWithListener(fromHost, fromStranger, target));
  // Channel 41 listens with an avatar: no entity.
  NetChannel* avatarChannel = fromHost->CreateChannel(41);
  ASSERT_NE(avatarChannel, nullptr);
  // The cast across to the listener interface is checked at run time and gives null if the avatar
  // does not implement it, hence the assertion.
  ZIChannelListener* avatarListener = dynamic_cast<ZIChannelListener*>(static_cast<ZOObject*>(MakeAvatar(true)));
  ASSERT_NE(avatarListener, nullptr);
  avatarChannel->mListener = avatarListener;
  ASSERT_NE(fromHost->CreateChannel(42), nullptr);
  struct Case
  {
    const char* name;
    ZTBytes tail;
    // Refused cases carry -1 here; the loop continues before it would compare it.
    int expectedTargets;
    bool expectedRefused;
  };
  // Bit k marks the k-th index of the list, skipped ones included.
  const Case cases[] = {
      {"index 0 skipped, bit 1 marks the target", {0x02, 0x00, 0x00, 0x28, 0x00, 0x02}, 1, false},
      {"unknown channel", {0x02, 0x39, 0x05, 0x28, 0x00, 0x02}, 1, false},
      {"channel of an avatar", {0x02, 0x29, 0x00, 0x28, 0x00, 0x02}, 1, false},
      {"channel without a listener", {0x02, 0x2A, 0x00, 0x28, 0x00, 0x02}, 1, false},
      {"empty list", {0x00, 0x00}, 0, false},
      {"nothing", {}, -1, true},
      {"no mask", {0x01, 0x28, 0x00}, -1, true},
      {"one index of two", {0x02, 0x28, 0x00, 0x00}, -1, true},
      {"255 announced, one sent", {0xFF, 0x28, 0x00, 0x00}, -1, true},
  };
  for (const Case& c : cases)
  {
    // A new ship for each case, but the target is shared, so its healer is cleared below to keep
    // one case from satisfying the next.
    SkirmishSupportShip* ship = MakeSupport(1, ZCVector3(100.0f, 0.0f, 0.0f));
    SkirmishSupportBeamGun* gun = BeamGun(ship);
    ZEEntity* previous = MakeFlownShip(1, ZCVector3(200.0f, 0.0f, 0.0f));
    // An old entry tells the outcomes apart: an accepted list replaces it, even an empty one,
    // while a refused list leaves it in place.
    gun->mTargetedEntities.Append(previous);
    target->mSupportShipHealingUs = nullptr;
    const uint32 bad = BadPackets();
    // The accepted two-index cases end in channel 40 (0x28) with mask 0x02. A reader that numbered
    // only the entities it found would look at bit 0 and leave the target unmarked. In the refused
    // ones the count promises more than follows: a count of 2 needs five more bytes, and "one
    // index of two" has three.
    Read(ship, fromHost, c.tail);
    EXPECT_EQ(BadPackets(), bad + (c.expectedRefused ? 1u : 0u)) << c.name;
    if (c.expectedRefused)
    {
      ASSERT_EQ(gun->mTargetedEntities.GetLength(), 1) << c.name;
      EXPECT_EQ(gun->mTargetedEntities[0], previous) << c.name;
      continue;
    }
    ASSERT_EQ(gun->mTargetedEntities.GetLength(), c.expectedTargets) << c.name;
    if (c.expectedTargets == 1)
    {
      EXPECT_EQ(gun->mTargetedEntities[0], target) << c.name;
      EXPECT_EQ(target->mSupportShipHealingUs, ship) << c.name;
    }
  }
}

TEST_F(StatusExtraTest, AStatusMessageWithAShortListChangesNothing)
{
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectHostAndStranger(fromHost, fromStranger));
  SkirmishSupportShip* ship = MakeSupport(1);
  const uint32 bad = BadPackets();
  // Two indices are announced, but only one follows and there is no mask. Health byte 10 would
  // give about 3.9, so the unchanged 100 shows that the list is checked before health is applied.
  DeliverDirect(ship, fromHost, {PKT_TYPE_ENTITY_MESSAGE_15, 10, 10, 0x02, 0x28, 0x00});
  EXPECT_EQ(BadPackets(), bad + 1);
  EXPECT_FLOAT_EQ(ship->mHealth, 100.0f);
  // The same kind of message with a complete, empty list is accepted: 51 / 255 of 100 is 20.
  DeliverDirect(ship, fromHost, {PKT_TYPE_ENTITY_MESSAGE_15, 51, 51, 0x00, 0x00});
  EXPECT_EQ(BadPackets(), bad + 1);
  EXPECT_FLOAT_EQ(ship->mHealth, 20.0f);
}

TEST_F(StatusExtraTest, TheMovementMessageCarriesTheListToPlayersFromTheHostOnly)
{
  SkirmishSupportShip* ship = MakeSupport(1);
  ThreeTargets(ship);
  // To a player: the aim byte, then the list; to the host (no avatar): the aim byte alone.
  ZUPacketOutputStream toPlayer(1024);
  ship->WriteMovementBody(toPlayer, 0);
  const uint32 body = toPlayer.GetSize();
  ship->WriteMovementTail(toPlayer, ship->mAvatar);
  // The 8 bytes are the list alone: count, three indices of two bytes, mask. The aim byte is
  // already part of the body.
  EXPECT_EQ(toPlayer.GetSize(), body + 8);
  ZUPacketOutputStream toHost(1024);
  ship->WriteMovementBody(toHost, 0);
  ship->WriteMovementTail(toHost, nullptr);
  EXPECT_EQ(toHost.GetSize(), body);

  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  SkirmishShip* target = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectWithListener(fromHost, fromStranger, target));
  // Aim byte 0x40, then a list of one: channel 40, marked by bit 0.
  const ZTBytes extra{0x40, 0x01, 0x28, 0x00, 0x01};
  // The stranger goes first: after the host's list the target would already have a healer, and the
  // null check would fail.
  for (ZUNetConnection* connection : {fromStranger, fromHost})
  {
    SkirmishSupportShip* reader = MakeSupport(1, ZCVector3(100.0f, 0.0f, 0.0f));
    ZUBasePacketInputStream stream(extra.data(), uint32(extra.size()), connection, 1);
    reader->ReadPeriodicExtra(stream);
    // The aim is taken from either connection, as the high byte of the yaw: 0x40 becomes 0x4000, a
    // quarter turn. Only the list depends on the sender.
    EXPECT_EQ(reader->mDesiredAimRotation.mYaw, 0x40 * 256);
    EXPECT_EQ(BeamGun(reader)->mTargetedEntities.GetLength(), connection == fromHost ? 1 : 0);
    EXPECT_EQ(target->mSupportShipHealingUs, connection == fromHost ? reader : nullptr);
  }
}
}  // namespace
