// A ship's kind-13 movement message body (after the kind byte) from a peer, read by the ship the
// way its channel hands it over, over a connection of a net manager that counts refusals.
// Input: u8 flags (bit 0: the peer writes the other byte order; bit 1: the ship is a bomber, whose
// body has no aim byte; bit 2: read on the host, from the ship's player, else on a client from
// the host; bit 3: the receiver is a stand-alone turret instead of the ship; bit 4: the ship is a
// flagship, whose body ends in its aim tail; bit 5: the ship is a missile frigate; bit 6: the ship
// is a support ship, whose body from the host ends in its beam target list; bit 7: the receiver is
// a planned pickup depot instead of the ship), then the body. The connection's channel 5 is
// listened to by the plain ship, channel 6 by no one.
// Checked: the read stays inside the body; a refused body is counted once and changes nothing;
// an accepted one leaves the reported place inside the field's square (+-500 units), the health in [0, maximum]
// (untouched on the host), a known interpolation length and finite interpolation ends. A turret
// takes a body only on a client from the host, and only with its flags byte. A flagship's aim
// lies within the tail's reach of the reported place; the host never takes a frigate's claim of
// a full charge. A support ship's list holds only the listening ship, never more than it named.
// A depot takes a body only on a client from the host, whole (12 bytes) and with a finite place;
// it keeps its height, and its speed stays within the field's reach.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <cstring>
#include <new>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishGun.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// The farthest a position field reaches: -32768 steps.
constexpr float kFieldReach = 32768.0f / 65.534f + 0.001f;

struct ShipMovementSetup
{
  ZUNetManager* mManager;
  ZUNetConnection* mConnection;
  SkirmishShip* mShip;
  SkirmishFlagShip* mFlagship;
  SkirmishMissileFrigate* mFrigate;
  SkirmishSupportShip* mSupport;
  SkirmishTurret* mTurret;
  SkirmishPlannedInventoryObjectDepot* mDepot;
  ZOAvatar* mAvatar;
  ZOZarnith* mEngine;
};

ShipMovementSetup* sShipMovementSetup = nullptr;

void* Zeroed(size_t inSize)
{
  void* memory = ::operator new(inSize);
  std::memset(memory, 0, inSize);
  return memory;
}

ShipMovementSetup& GetShipMovementSetup()
{
  if (sShipMovementSetup)
    return *sShipMovementSetup;
  ZTStartNetObjectFuzzing();
  // Placing the ship builds its transform from the angle tables.
  if (!gCosTable)
    ZFInitTrigTables();
  sShipMovementSetup = new ShipMovementSetup;
  ShipMovementSetup& s = *sShipMovementSetup;
  s.mManager = new ZUNetManager;
  s.mConnection = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", 4311));
  // Made without their class's template, on zeroed memory: every value the reader and the flags
  // it applies touch starts at 0 or null (never freed).
  s.mShip = new (Zeroed(sizeof(SkirmishShip))) SkirmishShip;
  s.mFlagship = new (Zeroed(sizeof(SkirmishFlagShip))) SkirmishFlagShip;
  s.mFrigate = new (Zeroed(sizeof(SkirmishMissileFrigate))) SkirmishMissileFrigate;
  s.mSupport = new (Zeroed(sizeof(SkirmishSupportShip))) SkirmishSupportShip;
  s.mSupport->mBeamGun = new SkirmishSupportBeamGun;
  s.mConnection->CreateChannel(5)->mListener = static_cast<ZIChannelListener*>(s.mShip);
  s.mConnection->CreateChannel(6);
  // Without a gun: what is checked is what the reader accepts, not the shot it then fires.
  s.mTurret = new (Zeroed(sizeof(SkirmishTurret))) SkirmishTurret;
  s.mDepot = new (Zeroed(sizeof(SkirmishPlannedInventoryObjectDepot))) SkirmishPlannedInventoryObjectDepot;
  s.mAvatar = new (Zeroed(sizeof(ZOAvatar))) ZOAvatar;
  s.mAvatar->mConnection = s.mConnection;
  s.mEngine = new ZOZarnith;
  return s;
}

void ResetMovingShip(SkirmishShip* inShip, bool inBomber)
{
  inShip->mIsBomber = inBomber ? 1 : 0;
  inShip->mMaxHealth = 90.0f;
  inShip->mHealth = 77.0f;
  inShip->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  inShip->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  inShip->mCachedTopSpeed = 1.0f;
  inShip->mAirSpeed = 40.0f;
  inShip->mMaxInterpolationVelocityScaler = 2.0f;
  inShip->mSlowMoPowerUpMultiplier = 1.0f;
  inShip->mCurrentlyEnergyBoosting = 0;
  inShip->mInterpolationState = SkirmishShipInterpolationState();
  inShip->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  inShip->mRotation = ZCEulerRot(0, 0, 0);
  inShip->mRotationVelocity = ZCEulerRot(0, 0, 0);
  inShip->mIsShooting = 0;
  inShip->mIsShootingSecondary = 0;
  inShip->mForceReplicateShotFromPrimaryWeapon = 0;
  inShip->mHasForcedShotSinceLastPeriodicReplication = 0;
  inShip->mCurrentHomingTarget = nullptr;
}

// inReader reads the body on the host or on a client from the host; the read stays inside the
// body and a refusal is counted once. Answers whether it was refused.
bool ReadStandAloneBody(ShipMovementSetup& s, ZEEntity* inReader, const uint8_t* inBody, uint32 inSize,
                        int32 inSameOrder, bool inOnHost)
{
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUBasePacketInputStream stream(inBody, inSize, s.mConnection, inSameOrder);
  gZarnith = s.mEngine;
  s.mEngine->SetNetPlayType(inOnHost ? ENPT_Host : ENPT_Client);
  inReader->ReadPeriodicReplicationData(stream);
  s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  gZarnith = nullptr;
  ZT_FUZZ_CHECK(stream.GetHeadPos() <= inSize);
  const bool refused = s.mManager->mBadPacketCount != bad;
  if (refused)
    ZT_FUZZ_CHECK(s.mManager->mBadPacketCount == bad + 1);
  return refused;
}

int FuzzTurretShots(ShipMovementSetup& s, const uint8_t* inBody, uint32 inSize, int32 inSameOrder, bool inOnHost)
{
  const bool refused = ReadStandAloneBody(s, s.mTurret, inBody, inSize, inSameOrder, inOnHost);
  ZT_FUZZ_CHECK(refused == (inOnHost || inSize < 1));
  return 0;
}

int FuzzDepotMovement(ShipMovementSetup& s, const uint8_t* inBody, uint32 inSize, int32 inSameOrder, bool inOnHost)
{
  SkirmishPlannedInventoryObjectDepot* depot = s.mDepot;
  depot->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  depot->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  if (ReadStandAloneBody(s, depot, inBody, inSize, inSameOrder, inOnHost))
  {
    ZT_FUZZ_CHECK(depot->mLocation == ZCVector3(1.0f, 2.0f, 3.0f));
    ZT_FUZZ_CHECK(depot->mVelocity == ZCVector3(0.0f, 0.0f, 0.0f));
    return 0;
  }
  ZT_FUZZ_CHECK(!inOnHost && inSize >= kPlannedDepotMovementBodySize);
  ZT_FUZZ_CHECK(std::isfinite(depot->mLocation.mX) && std::isfinite(depot->mLocation.mY));
  ZT_FUZZ_CHECK(depot->mLocation.mZ == 3.0f);
  const ZCVector3& v = depot->mVelocity;
  ZT_FUZZ_CHECK(std::isfinite(v.mX) && std::isfinite(v.mY) && v.mZ == 0.0f);
  // The fastest a speed field says is 65535 / 255 = 257; cosine and sine may round past it a little.
  ZT_FUZZ_CHECK(v.mX * v.mX + v.mY * v.mY <= 257.01f * 257.01f);
  return 0;
}

int FuzzShipMovement(const uint8_t* inData, size_t inSize)
{
  if (inSize < 1)
    return 0;
  ShipMovementSetup& s = GetShipMovementSetup();
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  const bool bomber = (inData[0] & 2) != 0;
  const bool onHost = (inData[0] & 4) != 0;
  const uint32 size = uint32(inSize - 1);
  if (inData[0] & 8)
    return FuzzTurretShots(s, inData + 1, size, sameOrder, onHost);
  if (inData[0] & 0x80)
    return FuzzDepotMovement(s, inData + 1, size, sameOrder, onHost);
  const bool flagship = (inData[0] & 0x10) != 0;
  const bool frigate = !flagship && (inData[0] & 0x20) != 0;
  const bool support = !flagship && !frigate && (inData[0] & 0x40) != 0;
  SkirmishShip* ship = flagship ? s.mFlagship : (frigate ? static_cast<SkirmishShip*>(s.mFrigate) : s.mShip);
  if (support)
    ship = s.mSupport;
  SkirmishSupportBeamGun* gun = static_cast<SkirmishSupportBeamGun*>(s.mSupport->mBeamGun);
  gun->mTargetedEntities.Clear();
  s.mShip->mSupportShipHealingUs = nullptr;
  ResetMovingShip(ship, bomber);
  s.mFlagship->mAimedAtLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  s.mFrigate->mIsCharging = 0;
  s.mFrigate->mIsFullyCharged = 0;
  ship->mAvatar = onHost ? s.mAvatar : nullptr;
  const float savedTotal = gTotalTime;
  gTotalTime = 10.0f;
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUBasePacketInputStream stream(inData + 1, size, s.mConnection, sameOrder);
  gZarnith = s.mEngine;
  // A beam target list names channels of the manager's first connection.
  ZUNetManager* savedManager = ZUNetManager::sInstance;
  ZUNetManager::sInstance = s.mManager;
  s.mEngine->SetNetPlayType(onHost ? ENPT_Host : ENPT_Client);
  ship->ReadPeriodicReplicationData(stream);
  s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  ZUNetManager::sInstance = savedManager;
  gZarnith = nullptr;
  gTotalTime = savedTotal;
  ship->mAvatar = nullptr;

  const SkirmishShipInterpolationState& state = ship->mInterpolationState;
  ZT_FUZZ_CHECK(stream.GetHeadPos() <= size);
  if (s.mManager->mBadPacketCount != bad)
  {
    ZT_FUZZ_CHECK(s.mManager->mBadPacketCount == bad + 1);
    ZT_FUZZ_CHECK(ship->mHealth == 77.0f && !state.mIsInterpolating);
    ZT_FUZZ_CHECK(ship->mLocation == ZCVector3(1.0f, 2.0f, 3.0f));
    return 0;
  }
  ZT_FUZZ_CHECK(size >= (flagship ? 16u : (bomber ? 13u : 14u)));
  if (flagship)
  {
    const ZCVector3 aim = s.mFlagship->mAimedAtLocation - state.mLastReplicatedLocation;
    ZT_FUZZ_CHECK(std::isfinite(aim.mX) && std::isfinite(aim.mY) && aim.mZ == 0.0f);
    ZT_FUZZ_CHECK(aim.mX * aim.mX + aim.mY * aim.mY <= 60.01f * 60.01f);
  }
  if (frigate && onHost)
    ZT_FUZZ_CHECK(!s.mFrigate->mIsFullyCharged);
  if (support)
  {
    // The list (count, channels, mark byte) follows the common part and, but for a bomber, the
    // aim byte.
    const uint32 listAt = bomber ? 13u : 14u;
    ZT_FUZZ_CHECK(onHost ? gun->mTargetedEntities.IsEmpty()
                         : (size >= listAt + 2u && gun->mTargetedEntities.GetLength() <= inData[1 + listAt]));
    for (ZEEntity* target : gun->mTargetedEntities)
      ZT_FUZZ_CHECK(target == s.mShip);
  }
  ZT_FUZZ_CHECK(std::fabs(state.mLastReplicatedLocation.mX) <= kFieldReach);
  ZT_FUZZ_CHECK(std::fabs(state.mLastReplicatedLocation.mY) <= kFieldReach);
  ZT_FUZZ_CHECK(ship->mHealth >= 0.0f && ship->mHealth <= ship->mMaxHealth);
  if (onHost)
    ZT_FUZZ_CHECK(ship->mHealth == 77.0f);
  const float duration = state.mInterpolationDuration;
  ZT_FUZZ_CHECK(duration == 0.1f || duration == 0.2f || duration == 2.0f);
  ZT_FUZZ_CHECK(std::isfinite(state.mInterpolationEnd.mX) && std::isfinite(state.mInterpolationEnd.mY));
  ZT_FUZZ_CHECK(std::isfinite(ship->mLocation.mX) && std::isfinite(ship->mLocation.mY));
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(ship_movement, FuzzShipMovement)

// Seeds: what the ship's own writer sends, the kind byte taken off, and short and odd forms.
void ZTShipMovementSeeds(const std::filesystem::path& inFolder)
{
  ShipMovementSetup& s = GetShipMovementSetup();
  std::filesystem::create_directories(inFolder);
  const struct
  {
    const char* name;
    uint8 flags;
    ZCVector3 location;
    ZCVector3 velocity;
    uint8 replicationFlags;
  } seeds[] = {{"client_still", 0, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0},
               {"client_flying", 0, ZCVector3(100.0f, -50.0f, 0.0f), ZCVector3(30.0f, 10.0f, 0.0f), 0x09},
               {"client_bomber_corner", 2, ZCVector3(500.0f, -500.0f, 0.0f), ZCVector3(0.0f, 300.0f, 0.0f), 0x13},
               {"host_near", 4, ZCVector3(2.0f, 2.0f, 0.0f), ZCVector3(5.0f, 0.0f, 0.0f), 0x31},
               {"host_jump", 4, ZCVector3(400.0f, 400.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0x01},
               {"flagship_client", 0x10, ZCVector3(10.0f, 20.0f, 0.0f), ZCVector3(3.0f, 0.0f, 0.0f), 0x01},
               {"flagship_host", 0x14, ZCVector3(-300.0f, 20.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0x00},
               {"frigate_client_none", 0x20, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0x00},
               {"frigate_client_charging", 0x20, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0x04},
               {"frigate_client_full_shot", 0x20, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0x14},
               {"frigate_client_shot", 0x20, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0x10},
               {"frigate_host_charging", 0x24, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0x05},
               {"frigate_host_full_claim", 0x24, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0x14}};
  for (const auto& seed : seeds)
  {
    SkirmishShip* ship = (seed.flags & 0x10) ? s.mFlagship
                                             : ((seed.flags & 0x20) ? static_cast<SkirmishShip*>(s.mFrigate) : s.mShip);
    ResetMovingShip(ship, (seed.flags & 2) != 0);
    ship->mLocation = seed.location;
    ship->mVelocity = seed.velocity;
    // The flagship aims 100 units along +y: the tail's distance is capped.
    s.mFlagship->mAimedAtLocation = seed.location + ZCVector3(0.0f, 100.0f, 0.0f);
    ZUPacketOutputStream packet(1024);
    ship->WriteMovementBody(packet, seed.replicationFlags);
    Bytes bytes(1, seed.flags);
    bytes.insert(bytes.end(), packet.GetData(), packet.GetData() + packet.GetSize());
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const struct
  {
    const char* name;
    Bytes bytes;
  } raw[] = {{"empty", {0}},
             {"short", {0, 1, 2, 3, 4, 5}},
             {"bomber_short", {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
             {"other_order", {1, 0x7F, 0xFF, 0x80, 0x01, 0x40, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
             // The turret's: an empty body, each flag byte, trailing bytes, and one sent to the host.
             {"turret_empty", {8}},
             {"turret_none", {8, 0x00}},
             {"turret_primary", {8, 0x10}},
             {"turret_secondary", {8, 0x20}},
             {"turret_both", {8, 0x30}},
             {"turret_unknown_bits", {8, 0xCF}},
             {"turret_trailing", {8, 0x10, 1, 2, 3, 4}},
             {"turret_to_host", {12, 0x10}},
             // A flagship's tail cut short: one and two of its three bytes.
             {"flagship_short_tail", {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0x40}},
             {"flagship_shorter_tail", {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
             // Distance bytes past the cap (240, 60 units) from the host and from the player.
             {"flagship_tail_past_cap", {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}},
             {"flagship_tail_past_cap_to_host", {0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 241}},
             // The support ship's lists from the host: n 0, 1, 8, 9, index 0, unknown channels,
             // a channel without a listener, short lists; one sent to the host has none.
             {"support_none", {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}},
             {"support_one", {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 1, 5, 0, 1}},
             {"support_eight", {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 8, 5, 0, 0, 0, 6, 0, 7, 0, 5, 0,
                                9, 9, 0, 1, 5, 0, 0xA5}},
             {"support_nine", {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 9, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0,
                               5, 0, 5, 0, 5, 0, 5, 0, 0xFF}},
             {"support_255_short", {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 255, 5, 0}},
             {"support_no_list", {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
             {"support_to_host", {0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
             // A bomber's: no aim byte, so its list starts a byte sooner.
             {"support_bomber_none", {0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
             {"support_bomber_one", {0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 1}},
             // The planned depot's: whole at (2, 1) heading +y at 200, one byte short, and one sent
             // to the host.
             {"depot_whole", {0x80, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3F, 0, 0x40, 0x38, 0xC7}},
             {"depot_short", {0x80, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3F, 0, 0x40, 0x38}},
             {"depot_to_host", {0x84, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3F, 0, 0x40, 0x38, 0xC7}}};
  for (const auto& seed : raw)
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
  // The longest list a byte can name: 255 times channel 5, the first eight marked.
  Bytes longest{0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 255};
  for (int32 i = 0; i < 255; ++i)
    longest.insert(longest.end(), {5, 0});
  longest.push_back(0xFF);
  std::ofstream(inFolder / "support_255", std::ios::binary)
      .write(reinterpret_cast<const char*>(longest.data()), std::streamsize(longest.size()));
}
