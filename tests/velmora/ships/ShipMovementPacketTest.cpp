// The ship's movement message (kind 13): its bytes, the field encodings and their limits, the
// skipped packet after a forced shot, and what a client and the host take from one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "tests/velmora/weapons/GunWorldFixture.h"

namespace
{
// Checks a ship's movement message from both ends: the bytes WriteMovementBody produces, and the
// state a ship holds after such bytes are delivered to it. GoldenShip and Body feed the writing
// tests, while Word reads single 16-bit fields back out of the bytes. The receiving tests hand a
// message to a ship through DeliverDirect and compare health, rotation, bullets and the count of
// bad packets. Later tests call OnMemberVarReplicated directly to see how a ship reacts to members
// that arrive on their own. Tests that switch the role set it back to single player at the end.
class ShipMovementPacketTest : public ZTGunWorldTest
{
public:
  // The state behind the golden bytes: at the corner (500, -500), flying +y at 200, turned
  // -90 degrees, wanting +90, aiming just under half a turn, firing and boosting at full health,
  // homing on the entity of channel 300.
  SkirmishShip* GoldenShip(bool inBomber)
  {
    SkirmishShip* ship = MakeShip(nullptr, ZCVector3(500.0f, -500.0f, 3.0f));
    ship->mIsBomber = inBomber ? 1 : 0;
    ship->mVelocity = ZCVector3(0.0f, 200.0f, 0.0f);
    ship->mRotation.mYaw = -16384;
    // Only the high byte of this yaw is sent, 0x40, and its low three bits give way to the health:
    // with 7 for full health the byte is 0x47.
    ship->mDesiredRotation.mYaw = 16384;
    ship->mDesiredAimRotation.mYaw = 32767;
    ship->mIsShooting = 1;
    ship->mCurrentlyEnergyBoosting = 1;
    SkirmishShip* target = MakeShip();
    // Without both of these the target would be written as channel 0, as the homing test below
    // shows.
    target->mShouldReplicate = 1;
    target->mNetChannelIndex = 300;
    ship->mCurrentHomingTarget = target;
    return ship;
  }

  static ZTBytes Body(SkirmishShip* inShip, uint8 inFlags)
  {
    ZUPacketOutputStream packet(1024);
    // The kind byte goes in front so that the offsets used by the tests match those of a delivered
    // message.
    uint8 kind = PKT_TYPE_ENTITY_MOVEMENT;
    packet.SerializeByte(kind);
    inShip->WriteMovementBody(packet, inFlags);
    return ZTBytes(packet.GetData(), packet.GetData() + packet.GetSize());
  }

  static int16 Word(const ZTBytes& inBytes, size_t inAt)
  {
    // Low byte first. The result is signed, so 0x01 0x80 reads as 0x8001 = -32767; heading and
    // speed are cast back to unsigned by the caller.
    return static_cast<int16>(inBytes[inAt] | (inBytes[inAt + 1] << 8));
  }
};

TEST_F(ShipMovementPacketTest, GoldenBytesOfFighterAndBomber)
{
  SetRole(ENPT_SinglePlayer);
  // After the kind: x 0x7FFF and y 0x8001, heading 0x4000 for a quarter turn, speed 0xC738 =
  // 51000, wanted yaw with health, own yaw 0xC0, flags 0x09 for firing (0x01) and boosting (0x08),
  // homing channel 0x012C = 300, and the high byte of the aim yaw, 0x7F.
  const ZTBytes fighter{13, 0xFF, 0x7F, 0x01, 0x80, 0x00, 0x40, 0x38, 0xC7, 0x47, 0xC0, 0x09, 0x2C, 0x01, 0x7F};
  SkirmishShip* ship = GoldenShip(false);
  EXPECT_EQ(Body(ship, ship->GetReplicationFlags()), fighter);
  // A bomber's message is the same except that the closing aim byte is left off, which makes it 14
  // bytes long.
  ZTBytes bomber(fighter.begin(), fighter.end() - 1);
  ship = GoldenShip(true);
  EXPECT_EQ(Body(ship, ship->GetReplicationFlags()), bomber);
}

TEST_F(ShipMovementPacketTest, FieldLimits)
{
  SetRole(ENPT_SinglePlayer);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    const char* name;
    float x;
    float vx;
    float vy;
    float health;
    int16 expectedX;
    uint16 expectedHeading;
    uint16 expectedSpeed;
    int expectedHealthBits;
  };
  // Coordinates scale by 32767 / 500 = 65.534 and drop the fraction: 0.5 gives 32.767, sent as 32.
  // Speed scales by 255, so 200 is 51000, while 300 would be 76500, too big for 16 bits, and is
  // held at 256 * 255 = 65280. Half health is 3.5 sevenths, sent as 3. A velocity with one
  // component that is not a number goes as no heading and no speed.
  const Case cases[] = {
      {"inside", 0.5f, 200.0f, 0.0f, 100.0f, 32, 0, 51000, 7},
      {"edge", -500.0f, 0.0f, -300.0f, 0.0f, -32767, 0xC000, 65280, 0},
      {"beyond the square saturates", 600.0f, 0.0f, 0.0f, 50.0f, 32767, 0, 0, 3},
      {"far beyond saturates", -1.0e9f, 0.0f, 0.0f, 50.0f, -32767, 0, 0, 3},
      {"not a number", nan, nan, 1.0f, 100.0f, 0, 0, 0, 7},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ship->mLocation.mX = c.x;
    ship->mVelocity = ZCVector3(c.vx, c.vy, 0.0f);
    ship->mHealth = c.health;
    const ZTBytes bytes = Body(ship, 0);
    // Must stop here on a short body, since the reads below index the bytes unchecked.
    ASSERT_EQ(bytes.size(), 15u) << c.name;
    EXPECT_EQ(Word(bytes, 1), c.expectedX) << c.name;
    EXPECT_EQ(static_cast<uint16>(Word(bytes, 5)), c.expectedHeading) << c.name;
    EXPECT_EQ(static_cast<uint16>(Word(bytes, 7)), c.expectedSpeed) << c.name;
    // The upper five bits belong to the wanted yaw, so they are masked off.
    EXPECT_EQ(bytes[9] & 7, c.expectedHealthBits) << c.name;
  }
}

TEST_F(ShipMovementPacketTest, HomingTargetWithoutAChannelGoesAsNone)
{
  SetRole(ENPT_SinglePlayer);
  SkirmishShip* ship = MakeShip();
  SkirmishShip* target = MakeShip();
  ship->mCurrentHomingTarget = target;
  struct Case
  {
    bool replicates;
    int32 channel;
    int16 expected;
  };
  // The channel is written only for a target that replicates and has one; with -1, or with
  // replication off, the field is 0.
  const Case cases[] = {{true, 12, 12}, {true, -1, 0}, {false, 12, 0}};
  for (const Case& c : cases)
  {
    target->mShouldReplicate = c.replicates ? 1 : 0;
    target->mNetChannelIndex = c.channel;
    EXPECT_EQ(Word(Body(ship, 0), 12), c.expected) << c.channel;
  }
}

TEST_F(ShipMovementPacketTest, ForcedShotSkipsTheNextPeriodicPacketOnce)
{
  constexpr uint16 kChannel = 31;
  HostedShip hosted;
  ASSERT_NO_FATAL_FAILURE(MakeHostedShip(kChannel, hosted));
  auto [client, player, ship] = hosted;

  // Of the three sends, the first carries flag 0x10, the second is dropped because a forced shot
  // went before it, and the third goes out with flags 0. Two messages therefore arrive.
  ship->mForceReplicateShotFromPrimaryWeapon = 1;
  ship->SendPeriodicReplicationData(player);
  EXPECT_TRUE(ship->mForceReplicateShotFromPrimaryWeapon) << "the host's entity tick clears it";
  // Cleared by hand here, in the place of that tick.
  ship->mForceReplicateShotFromPrimaryWeapon = 0;
  ship->SendPeriodicReplicationData(player);
  ship->SendPeriodicReplicationData(player);
  StepFrames(2);
  const std::vector<ZTBytes>& received = Received(client, kChannel);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].size(), 15u);
  EXPECT_EQ(received[0][11], 0x10);
  EXPECT_EQ(received[1][11], 0x00);

  // A client uses its own forced primary shot once.
  SetRole(ENPT_Client);
  ship->mForceReplicateShotFromPrimaryWeapon = 1;
  // On a client the getter itself clears the forced shot, so a second call for the same packet
  // would lose it.
  EXPECT_EQ(ship->GetReplicationFlags(), 0x10);
  EXPECT_FALSE(ship->mForceReplicateShotFromPrimaryWeapon);
  SetRole(ENPT_SinglePlayer);
}

TEST_F(ShipMovementPacketTest, WhatAClientAndTheHostTakeFromAPacket)
{
  struct Case
  {
    const char* name;
    int32 role;
    uint8 healthBits;
    float expectedHealth;
    size_t forcedShots;
  };
  // Health arrives in sevenths of the maximum: 2 gives 100 * 2 / 7, about 28.57. The host row
  // sends 0, which would show as no health if it replaced the 40 the ship has.
  const Case cases[] = {{"client restores full health", ENPT_Client, 7, 100.0f, 1},
                        {"client reads a low share", ENPT_Client, 2, 100.0f * 2.0f / 7.0f, 1},
                        {"host ignores health and forced shots", ENPT_Host, 0, 40.0f, 0}};
  // One peer: to a client it is the host.
  ZTSessionPeer* peer = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(peer);
  ASSERT_NE(connection, nullptr);
  for (const Case& c : cases)
  {
    SetRole(c.role);
    SkirmishShip* ship = MakeShip();
    // Differs from both values a client should read, so a health left untouched is noticed.
    ship->mHealth = 40.0f;
    ship->mCachedTopSpeed = 1.0f;
    ship->mAirSpeed = 1000.0f;
    ship->mMaxInterpolationVelocityScaler = 1.0f;
    // The gun and the muzzle let a forced shot show up as a bullet in the count below.
    GiveGun(ship, MakeFighterGun(MakeBulletTemplate<SkirmishBullet>()));
    AddMuzzle(ship, ZCVector3(1.0f, 0.0f, 0.0f));
    ZOAvatar* player = MakeAvatar(true);
    // The message is delivered over the connection of the ship's own pilot.
    player->mConnection = connection;
    ship->mAvatar = player;
    // Bullets of earlier rows may still exist, so only the difference is compared.
    const size_t before = Bullets().size();
    // (10, -20), heading +x at 200, wanting +90 degrees, turned half a turn, forced primary.
    const ZTBytes message{PKT_TYPE_ENTITY_MOVEMENT,
                          0x8F,
                          0x02,
                          0xE1,
                          0xFA,
                          0x00,
                          0x00,
                          0x38,
                          0xC7,
                          static_cast<uint8>(0x40 | c.healthBits),
                          0x80,
                          0x11,
                          0x00,
                          0x00,
                          0x20};
    const uint32 bad = BadPackets();
    EXPECT_TRUE(DeliverDirect(ship, connection, message)) << c.name;
    EXPECT_EQ(BadPackets(), bad) << c.name;
    const SkirmishShipInterpolationState& state = ship->mInterpolationState;
    // 0x028F is 655 and 0xFAE1 is -1311; dividing by 65.534 gives about 9.995 and -20.005, within
    // one step of the position meant.
    EXPECT_NEAR(state.mLastReplicatedLocation.mX, 655.0f / 65.534f, 1e-4f) << c.name;
    EXPECT_NEAR(state.mLastReplicatedLocation.mY, -1311.0f / 65.534f, 1e-4f) << c.name;
    EXPECT_NEAR(state.mLastReplicatedVelocity.mX, 200.0f, 1e-3f) << c.name;
    EXPECT_EQ(state.mLastReplicatedYaw, 0x8000) << c.name;
    // The health bits must not leak into the yaw: 0x47 has to be read as 0x4000, not 0x4700.
    EXPECT_EQ(ship->mDesiredRotation.mYaw, 16384) << c.name;
    EXPECT_EQ(ship->mDesiredAimRotation.mYaw, 0x2000) << c.name;
    EXPECT_NEAR(ship->mHealth, c.expectedHealth, 1e-3f) << c.name;
    EXPECT_TRUE(ship->mIsShooting) << c.name;
    EXPECT_EQ(Bullets().size() - before, c.forcedShots) << c.name;
  }
  SetRole(ENPT_SinglePlayer);
}

TEST_F(ShipMovementPacketTest, ShortMessagesAreRefusedWhole)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(host);
  ASSERT_NE(connection, nullptr);
  struct Case
  {
    bool bomber;
    size_t length;
    bool refused;
  };
  // The full length is 15 bytes, or 14 for a bomber; one byte less is refused in both cases.
  const Case cases[] = {{false, 14, true}, {false, 15, false}, {true, 13, true}, {true, 14, false}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ship->mIsBomber = c.bomber ? 1 : 0;
    ship->mCachedTopSpeed = 1.0f;
    ship->mAirSpeed = 1000.0f;
    ship->mMaxInterpolationVelocityScaler = 1.0f;
    ZTBytes message(c.length, 0);
    message[0] = PKT_TYPE_ENTITY_MOVEMENT;
    // Low byte of x: 16 / 65.534, about 0.24, with the remaining fields zero.
    message[1] = 0x10;
    const uint32 bad = BadPackets();
    DeliverDirect(ship, connection, message);
    EXPECT_EQ(BadPackets() - bad, c.refused ? 1u : 0u) << c.length;
    // A refused message must not start the interpolation, so a body that breaks off early moves
    // nothing.
    EXPECT_EQ(ship->mInterpolationState.mIsInterpolating != 0, !c.refused) << c.length;
  }
  SetRole(ENPT_SinglePlayer);
}
TEST_F(ShipMovementPacketTest, ReactionsToReplicatedMembers)
{
  SetRole(ENPT_Client);
  gGameTime = 123.0f;
  struct Case
  {
    const char* member;
    std::function<void(SkirmishShip*)> arrive;
    std::function<bool(SkirmishShip*)> reacted;
  };
  // Each row sets the member as if it had just arrived, in several cases with a related field put
  // in the wrong state so that the reaction has something to correct. The death row, for example,
  // clears mIsDamageable and expects it set again. The rows for mBoostStatus and mPPFlag check
  // that the arrived value survives.
  const Case cases[] = {
      {"mIsInDeathSequence", [](SkirmishShip* s) { s->mIsInDeathSequence = 1; s->mIsDamageable = 0; },
       [](SkirmishShip* s) { return s->mTimeHitZeroHealth == 123.0f && s->mIsDamageable; }},
      {"mGunStrength", [](SkirmishShip* s) { s->mGunStrength = 0; s->GetPrimaryGun()->mStrength = 7; },
       [](SkirmishShip* s) { return s->GetPrimaryGun()->mStrength == 0; }},
      {"mShouldUseInvulnerableMaterial", [](SkirmishShip* s) { s->mShouldUseInvulnerableMaterial = 1; },
       [](SkirmishShip* s) { return !s->mIsDamageable; }},
      {"mShouldUseCloakMaterial", [](SkirmishShip* s) { s->mShouldUseCloakMaterial = 1; },
       [](SkirmishShip* s) { return s->mIsDamageable != 0; }},
      {"mIsCloaked", [](SkirmishShip* s) { s->mIsCloaked = 1; s->mIsCloakEffectAtMinimum = 1; },
       [](SkirmishShip* s) { return s->mCloakInitTime == 123.0f && !s->mIsCloakEffectAtMinimum; }},
      {"mIsEMPd", [](SkirmishShip* s) { s->mIsEMPd = 0; s->mDesiredRotation.mPitch = 500; },
       [](SkirmishShip* s) { return s->mDesiredRotation.mPitch == 0; }},
      {"mBoostStatus", [](SkirmishShip* s) { s->mBoostStatus.mBoostStage = 1; },
       [](SkirmishShip* s) { return s->mBoostStatus.mBoostStage == 1; }},
      {"mHasUmbrite", [](SkirmishShip* s) { s->mHasUmbrite = 0; s->mUmbriteDonk->mInvisible = 0; },
       [](SkirmishShip* s) { return s->mUmbriteDonk->mInvisible != 0; }},
      {"mOwnedFlagTemplate", [](SkirmishShip* s) { s->mOwnedFlagTemplate = nullptr; s->mUmbriteDonk->mInvisible = 0; },
       [](SkirmishShip* s) { return s->mUmbriteDonk->mInvisible != 0; }},
      {"mOurCurrentFormation",
       [](SkirmishShip* s) {
         // Losing the formation has to clear the leader flag and set the place in the wing to -1.
         s->mOurCurrentFormation = nullptr;
         s->mIsFormationLeader = 1;
         s->mLocationInWing = 3;
       },
       [](SkirmishShip* s) { return !s->mIsFormationLeader && s->mLocationInWing == -1; }},
      {"mPPFlag", [](SkirmishShip* s) { s->mPPFlag = 0; }, [](SkirmishShip* s) { return s->mPPFlag == 0; }},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    GiveGun(ship, MakeFighterGun(MakeBulletTemplate<SkirmishBullet>()));
    // The rows that write to mUmbriteDonk need it to exist before arrive runs.
    ship->mUmbriteDonk = static_cast<ZOVisibleDonk*>(
        ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), ship, nullptr, nullptr, 0));
    // The value comes first and the notice after it, since the reaction works on the member
    // already in place.
    c.arrive(ship);
    ship->OnMemberVarReplicated(ZUID(ZUString(c.member).GetCString(), 1));
    EXPECT_TRUE(c.reacted(ship)) << c.member;
  }
  SetRole(ENPT_SinglePlayer);
}

// The boost pad's rates from the host: one that is not a number becomes 0 (the pad's end) and the
// message is counted as bad; a number stays as sent.
TEST_F(ShipMovementPacketTest, BoostRatesThatAreNotNumbersBecomeZeroAndAreCounted)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  SetRole(ENPT_Client);
  for (const bool acceleration : {false, true})
  {
    for (const float sent : {nan, -inf, 12.5f})
    {
      SCOPED_TRACE(acceleration ? "acceleration" : "total");
      SkirmishShip* ship = MakeShip();
      // A reference, so that the value is written to and checked in the same member; the notice
      // names the whole mBoostStatus, which covers both rates.
      float& value = acceleration ? ship->mBoostStatus.mBoostAcceleration : ship->mBoostStatus.mTotalBoost;
      value = sent;
      const uint32 bad = BadPackets();
      ship->OnMemberVarReplicated(ZUID(u"mBoostStatus", 1));
      // isfinite is false for infinities as well, so -inf is also replaced by 0 and counted.
      const bool number = std::isfinite(sent);
      EXPECT_EQ(value, number ? sent : 0.0f);
      EXPECT_EQ(BadPackets() - bad, number ? 0u : 1u);
    }
  }
  SetRole(ENPT_SinglePlayer);
}
}  // namespace
