// The entity movement message: its exact bytes, its reading, where it is sent, and who may send
// it to the authority.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/net/NetMessageKinds.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "tests/engine/session/SessionFixture.h"

namespace
{
// Compares the movement messages that entities send with expected bytes, and feeds messages to
// entities to see what changes. Entities belong to players on test peers' connections: a send uses
// the moving entity's channel on the receiving player's connection, and frames must be stepped
// before a peer shows what it received. Reads go straight into an entity, past the kind byte, or
// travel from a peer to the host, where the sender is checked as well. Each refused message must
// raise the bad packet count by exactly one and leave its location unused.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const uint16 kShipChannel = 0x0120;

class MovementMessageTest : public ZTSessionTest
{
protected:
  // The base teardown takes the connections away, so the avatars let go of theirs first; in the
  // other order they would still point at them while it runs.
  void TearDown() override
  {
    DropAvatarConnections();
    ZTSessionTest::TearDown();
  }

  // Before the connections go.
  void DropAvatarConnections()
  {
    for (ZOAvatar* avatar : mAvatarsWithConnections)
      avatar->mConnection = nullptr;
  }

  // A loaded player on inPeer's connection, owning entity inIndex on its own channel.
  ZOAvatar* PlayerOwning(ZTSessionPeer* inPeer, int32 inIndex, uint16 inChannel)
  {
    ZOAvatar* avatar = MakeAvatar(true);
    avatar->mHasLoadedSector = 1;
    avatar->mConnection = inPeer ? EngineConnectionTo(inPeer) : nullptr;
    mAvatarsWithConnections.push_back(avatar);
    ZEEntity* entity = mEntities[inIndex];
    entity->mAvatar = avatar;
    // A movement message travels on the moving entity's channel, not the receiver's: entity 0
    // sending to the owner of entity 2 arrives on kShipChannel, though entity 2 has kShipChannel +
    // 1.
    entity->mNetChannelIndex = inChannel;
    return avatar;
  }

  // The body after the kind byte into inEntity's reader, as from inConnection.
  static void Read(ZEEntity* inEntity, const ZTBytes& inMessage, ZUNetConnection* inConnection = nullptr,
                   int32 inSameByteOrder = 1)
  {
    // The stream starts after the kind byte, so a message must hold at least that byte: for an
    // empty one size() - 1 would wrap to a huge length.
    ZUBasePacketInputStream stream(inMessage.data() + 1, uint32(inMessage.size() - 1), inConnection,
                                   inSameByteOrder);
    inEntity->ReadPeriodicReplicationData(stream);
  }

  std::vector<ZOAvatar*> mAvatarsWithConnections;
};

// Builds the 21 byte message: the kind byte, two 4 byte floats, then six 2 byte fields, so yaw
// starts at byte 9, heading at 11 and speed at 13. A full turn is 65536 and speeds count in 1/255,
// so 200 is written as 51000, or 0xC738.
ZTBytes Movement(float inX, float inY, uint16 inYaw, uint16 inHeading, uint16 inSpeed,
                 uint16 inDesiredHeading, uint16 inDesiredSpeed, uint16 inDesiredYaw)
{
  ZTByteWriter writer;
  writer.U8(PKT_TYPE_ENTITY_MOVEMENT).F32(inX).F32(inY).U16(inYaw).U16(inHeading).U16(inSpeed);
  writer.U16(inDesiredHeading).U16(inDesiredSpeed).U16(inDesiredYaw);
  return writer;
}

std::vector<int32> Angles(const ZCEulerRot& inRotation)
{
  return {inRotation.mPitch, inRotation.mYaw, inRotation.mRoll};
}

// Every field in the other byte order.
ZTBytes Swapped(const ZTBytes& inMessage)
{
  ZTBytes out(inMessage);
  std::reverse(out.begin() + 1, out.begin() + 5);
  std::reverse(out.begin() + 5, out.begin() + 9);
  for (size_t at = 9; at + 1 < out.size(); at += 2)
    std::swap(out[at], out[at + 1]);
  return out;
}
}  // namespace

// The heading of (0, -1) is -16384: atan2 is rounded to float and the product is a float
// (-16383.9998 rounds to -16384 before the truncation).
TEST_F(MovementMessageTest, GoldenBytesAndTheirReading)
{
  struct Case
  {
    const char* name;
    ZCVector3 velocity;
    ZCVector3 desiredVelocity;
    int32 yaw;
    int32 desiredYaw;
    ZTBytes bytes;
    // The sender's own yaw after the send, which wraps it to 16 bits in place: -1 becomes 65535.
    // The reader takes the same two bytes as signed and gets -1.
    int32 wrappedYaw;
    int16 readYaw;
    float readSpeed;
    float readDesiredSpeed;
  };
  const Case cases[] = {
      {"at rest",
       ZCVector3(0, 0, 0),
       ZCVector3(0, 0, 0),
       0,
       0,
       {13, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       0,
       0.0f,
       0.0f},
      {"down the y axis",
       ZCVector3(0, -1, 4),
       ZCVector3(0, 0, 0),
       0,
       0,
       {13, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0xC0, 0xFF, 0, 0, 0, 0, 0, 0, 0},
       0,
       0,
       1.0f,
       0.0f},
      {"speed 200",
       ZCVector3(200, 0, 0),
       ZCVector3(0, 200, 0),
       0x4000,
       0,
       {13, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0x40, 0, 0, 0x38, 0xC7, 0, 0x40, 0x38, 0xC7, 0, 0},
       0x4000,
       0x4000,
       200.0f,
       200.0f},
      {"yaw -1",
       ZCVector3(0, 0, 0),
       ZCVector3(0, 0, 0),
       -1,
       0x1FFFF,
       {13, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
       65535,
       -1,
       0.0f,
       0.0f},
  };
  SetRole(ENPT_Host);
  ZTSessionPeer* peer = ConnectPeer();
  PlayerOwning(peer, 0, kShipChannel);
  ZOAvatar* receiver = PlayerOwning(peer, 2, kShipChannel + 1);
  OpenPeerChannel(peer, kShipChannel);
  ZEEntity* sender = mEntities[0];
  ZEEntity* reader = mEntities[1];
  size_t sentSoFar = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    sender->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
    sender->mVelocity = c.velocity;
    sender->mDesiredVelocity = c.desiredVelocity;
    // Pitch and roll are not in the message, yet the send wraps them too: -2 becomes 0xFFFE and
    // 0x10005 becomes 5.
    sender->mRotation = ZCEulerRot(-2, c.yaw, 0x10005);
    sender->mDesiredRotation = ZCEulerRot(0, c.desiredYaw, -3);
    sender->SendPeriodicReplicationData(receiver);
    StepFrames(2);
    // Received keeps the messages of earlier cases, so the count must grow by one per case;
    // stopping here keeps back() from returning an old message or reading an empty list.
    ASSERT_EQ(Received(peer, kShipChannel).size(), ++sentSoFar);
    const ZTBytes sent = Received(peer, kShipChannel).back();
    EXPECT_EQ(sent, c.bytes);
    EXPECT_EQ(sender->mRotation.mYaw, c.wrappedYaw);
    EXPECT_EQ(sender->mRotation.mPitch, 0xFFFE);
    EXPECT_EQ(sender->mRotation.mRoll, 5);
    EXPECT_EQ(sender->mDesiredRotation.mYaw, c.desiredYaw & 0xFFFF);
    EXPECT_EQ(sender->mDesiredRotation.mRoll, 0xFFFD);

    // Read in either byte order: only x, y, the velocities and the yaws change.
    for (int32 sameOrder : {1, 0})
    {
      reader->mLocation = ZCVector3(9.0f, 9.0f, 7.0f);
      reader->mVelocity = ZCVector3(5.0f, 5.0f, 2.0f);
      reader->mDesiredVelocity = ZCVector3(5.0f, 5.0f, 2.0f);
      reader->mRotation = ZCEulerRot(11, 12, 13);
      reader->mDesiredRotation = ZCEulerRot(11, 12, 13);
      Read(reader, sameOrder ? sent : Swapped(sent), nullptr, sameOrder);
      EXPECT_EQ(reader->mLocation, ZCVector3(1.0f, 2.0f, 7.0f));
      EXPECT_EQ(Angles(reader->mRotation), Angles(ZCEulerRot(11, c.readYaw, 13)));
      EXPECT_EQ(reader->mDesiredRotation.mYaw, int16(c.desiredYaw));
      // Bytes 11 and 12 hold the heading, low byte first, read as signed; the factor is 2 pi /
      // 65536. Bytes 0x00 0xC0 give -16384, or -pi/2, so speed 1 becomes a velocity of about (0,
      // -1).
      const float angle = float(int16(sent[11] | sent[12] << 8)) * 9.58738019107841e-05f;
      EXPECT_FLOAT_EQ(reader->mVelocity.mX, std::cos(angle) * c.readSpeed);
      EXPECT_FLOAT_EQ(reader->mVelocity.mY, std::sin(angle) * c.readSpeed);
      // The message carries no vertical speed: the reader's old z is multiplied by the received
      // speed, so 2 becomes 400 at speed 200 and 0 at rest.
      EXPECT_FLOAT_EQ(reader->mVelocity.mZ, 2.0f * c.readSpeed);
      EXPECT_NEAR(std::hypot(reader->mDesiredVelocity.mX, reader->mDesiredVelocity.mY), c.readDesiredSpeed,
                  1e-3);
      EXPECT_FLOAT_EQ(reader->mDesiredVelocity.mZ, 2.0f * c.readDesiredSpeed);
    }
  }
  EXPECT_EQ(BadPackets(), 0u);
}

// Speeds past the field send the top speed (logged once per entity); non-finite velocities
// send a stop; a received location that is not finite, or a short body, changes nothing.
TEST_F(MovementMessageTest, OutOfRangeValuesAreMended)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* peer = ConnectPeer();
  PlayerOwning(peer, 0, kShipChannel);
  ZOAvatar* receiver = PlayerOwning(peer, 2, kShipChannel + 1);
  OpenPeerChannel(peer, kShipChannel);
  ZEEntity* sender = mEntities[0];
  sender->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  // 256 x 255 is 65280 and would still fit in 16 bits, but 256 is already where the top value,
  // 65535, is sent instead.
  sender->mVelocity = ZCVector3(256.0f, 0.0f, 0.0f);
  sender->mDesiredVelocity = ZCVector3(kNaN, 1.0f, 0.0f);
  sender->SendPeriodicReplicationData(receiver);
  // A finite speed whose square overflows a float must still count as too fast, not as non-finite:
  // it keeps its heading, 0x4000, and sends 65535.
  sender->mVelocity = ZCVector3(0.0f, 1e30f, 0.0f);
  sender->mDesiredVelocity = ZCVector3(0.0f, kInf, 0.0f);
  sender->SendPeriodicReplicationData(receiver);
  StepFrames(2);
  ASSERT_EQ(Received(peer, kShipChannel).size(), 2u);
  EXPECT_EQ(Received(peer, kShipChannel)[0], Movement(1.0f, 2.0f, 0, 0, 65535, 0, 0, 0));
  EXPECT_EQ(Received(peer, kShipChannel)[1], Movement(1.0f, 2.0f, 0, 0x4000, 65535, 0, 0, 0));
  int32 logged = 0;
  for (const std::string& line : mLines->mLines)
    logged += line.find("moves at 256 or faster") != std::string::npos ? 1 : 0;
  EXPECT_EQ(logged, 1);

  ZEEntity* reader = mEntities[1];
  ZTBytes shortBody = Movement(1.0f, 2.0f, 1, 1, 1, 1, 1, 1);
  // Only the last byte of the desired yaw is cut, so all fields before it could be read; an
  // unchanged entity shows that nothing is applied until the whole body is there.
  shortBody.pop_back();
  const ZTBytes refused[] = {Movement(kNaN, 2.0f, 1, 1, 1, 1, 1, 1), Movement(1.0f, -kInf, 1, 1, 1, 1, 1, 1),
                             shortBody};
  uint32 bad = BadPackets();
  for (const ZTBytes& message : refused)
  {
    reader->mLocation = ZCVector3(9.0f, 9.0f, 9.0f);
    reader->mVelocity = ZCVector3(5.0f, 5.0f, 5.0f);
    reader->mRotation = ZCEulerRot(11, 12, 13);
    Read(reader, message, EngineConnectionTo(peer));
    EXPECT_EQ(BadPackets(), ++bad);
    EXPECT_EQ(reader->mLocation, ZCVector3(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(reader->mVelocity, ZCVector3(5.0f, 5.0f, 5.0f));
    EXPECT_EQ(Angles(reader->mRotation), Angles(ZCEulerRot(11, 12, 13)));
  }
}

// A receiver that cannot take it gets nothing, silently; with no receiver a client sends to its
// host on connection 0.
TEST_F(MovementMessageTest, WhereTheMessageGoes)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* peer = ConnectPeer();
  OpenPeerChannel(peer, kShipChannel);
  ZOAvatar* notLoaded = PlayerOwning(peer, 1, kShipChannel + 1);
  // The two receivers fail for different reasons: this one has a connection but no loaded sector,
  // the next a loaded sector but no connection.
  notLoaded->mHasLoadedSector = 0;
  ZOAvatar* local = PlayerOwning(nullptr, 2, kShipChannel + 2);
  PlayerOwning(peer, 0, kShipChannel);
  const size_t linesBefore = mLines->mLines.size();
  mEntities[0]->SendPeriodicReplicationData(notLoaded);
  mEntities[0]->SendPeriodicReplicationData(local);
  StepFrames(2);
  EXPECT_TRUE(Received(peer, kShipChannel).empty());
  EXPECT_EQ(mLines->mLines.size(), linesBefore);

  DropAvatarConnections();
  ResetPeers();
  SetRole(ENPT_Client);
  // The first peer connected is connection 0, the host; with a second one present, sending to
  // connection 0 is a real choice.
  ZTSessionPeer* host = ConnectPeer();
  ConnectPeer();
  OpenPeerChannel(host, kShipChannel);
  NetChannel* toHost = mEntities[0]->GetChannelForConnection(EngineManager()->mConnections[0]);
  ASSERT_NE(toHost, nullptr);
  // Taken before the send, so the test can tell that it used one unreliable sequence number and no
  // reliable one.
  const uint32 reliableBefore = toHost->mNextReliableSendSeq;
  const uint32 unreliableBefore = toHost->mNextUnreliableSendSeq;
  mEntities[0]->mLocation = ZCVector3(4.0f, 5.0f, 6.0f);
  mEntities[0]->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mEntities[0]->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mEntities[0]->mRotation = ZCEulerRot(0, 0, 0);
  mEntities[0]->mDesiredRotation = ZCEulerRot(0, 0, 0);
  mEntities[0]->SendPeriodicReplicationData(nullptr);
  StepFrames(2);
  EXPECT_EQ(toHost->mNextReliableSendSeq, reliableBefore);
  EXPECT_EQ(toHost->mNextUnreliableSendSeq, unreliableBefore + 1);
  ASSERT_EQ(Received(host, kShipChannel).size(), 1u);
  EXPECT_EQ(Received(host, kShipChannel)[0], Movement(4.0f, 5.0f, 0, 0, 0, 0, 0, 0));
}

// On the host, a client moves its own ship; the same message for another player's ship, from
// another connection, or for an entity without a player is dropped and counted. Kinds 14 and
// 15 are held to the same sender.
TEST_F(MovementMessageTest, TheAuthorityTakesMovementOnlyFromTheShipsPlayer)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* first = ConnectPeer();
  ZTSessionPeer* second = ConnectPeer();
  PlayerOwning(first, 0, kShipChannel);
  PlayerOwning(second, 1, kShipChannel + 1);
  // Entity 2 gets a channel but no avatar, so neither peer can be its player.
  mEntities[2]->mNetChannelIndex = kShipChannel + 2;
  // Both peers get a channel for every ship, so a refusal below follows from who sent the message
  // and not from an absent channel.
  for (ZEEntity* entity : {mEntities[0], mEntities[1], mEntities[2]})
    for (ZTSessionPeer* peer : {first, second})
      entity->GetChannelForConnection(EngineConnectionTo(peer));
  for (ZEEntity* entity : {mEntities[0], mEntities[1], mEntities[2]})
    entity->mLocation = ZCVector3(0.0f, 0.0f, 3.0f);

  // Speed 510 is 510 / 255 = 2 along heading 0, hence the velocity x of 2; the z of 3 set above
  // stays.
  SendFromPeer(first, kShipChannel, Movement(8.0f, -8.0f, 0x4000, 0, 510, 0, 0, 0), false);
  StepFrames(3);
  EXPECT_EQ(mEntities[0]->mLocation, ZCVector3(8.0f, -8.0f, 3.0f));
  EXPECT_EQ(mEntities[0]->mRotation.mYaw, 0x4000);
  EXPECT_FLOAT_EQ(mEntities[0]->mVelocity.mX, 2.0f);
  EXPECT_EQ(BadPackets(), 0u);

  struct Refused
  {
    const char* name;
    ZTSessionPeer* from;
    uint16 channel;
    uint8 kind;
  };
  const Refused refused[] = {
      {"another player's ship", first, kShipChannel + 1, 13},
      {"another connection", second, kShipChannel, 13},
      {"no player", first, kShipChannel + 2, 13},
      {"kind 14 from another connection", second, kShipChannel, 14},
      {"kind 15 from another connection", second, kShipChannel, 15},
  };
  uint32 bad = 0;
  for (const Refused& r : refused)
  {
    SCOPED_TRACE(r.name);
    ZTBytes message = Movement(50.0f, 50.0f, 1, 1, 1, 1, 1, 1);
    message[0] = r.kind;
    SendFromPeer(r.from, r.channel, message, false);
    StepFrames(3);
    EXPECT_EQ(BadPackets(), ++bad);
  }
  // Only the refused messages carry x = 50, so no ship may have it.
  for (ZEEntity* entity : {mEntities[0], mEntities[1], mEntities[2]})
    EXPECT_NE(entity->mLocation.mX, 50.0f);
}
