// An entity's kind-13 message body (after the kind byte) from a peer, read into an entity the
// way its channel hands it over, over a connection of a net manager that counts refusals: the
// movement message of a plain entity, or the health message of a destructible read on a client.
// Input: u8 flags (bit 0: the peer writes the other byte order; bit 1: a destructible's health
// message; bit 2: it comes from a peer that is not the host), then the body.
// Checked: the read stays inside the body; a refused body is counted once and changes nothing;
// an accepted movement sets a finite x and y, keeps z, pitch and roll, leaves the yaws in the
// signed 16-bit range and both velocities finite and no faster horizontally than the field can
// carry; an accepted health came from the host, whole, and is finite.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "engine/core/Zarnith.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/Entities.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/engine/net/ReplicaTestTypes.h"
#include "tests/fuzz/FuzzNetObjects.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

struct MovementSetup
{
  ZUNetManager* mManager;
  ZUNetConnection* mConnection;
  ZUNetConnection* mOtherPeer;
  ZEEntity* mEntity;
  ZEDestructibleRigidMeshEntity* mDestructible;
  ZOZarnith* mEngine;
};

MovementSetup* sMovementSetup = nullptr;

MovementSetup& GetMovementSetup()
{
  if (sMovementSetup)
    return *sMovementSetup;
  ZTStartNetObjectFuzzing();
  sMovementSetup = new MovementSetup;
  MovementSetup& s = *sMovementSetup;
  s.mManager = new ZUNetManager;
  s.mConnection = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", 4300));
  s.mOtherPeer = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.2", 4300));
  // Made without their classes' templates: the readers touch only the members set in
  // ResetMovement and the destructible's health, flash and (empty) stages and materials.
  s.mEntity = new ZEEntity;
  s.mDestructible = new ZEDestructibleRigidMeshEntity;
  s.mDestructible->mMainDonk = nullptr;
  s.mEngine = new ZOZarnith;
  return s;
}

void ResetMovement(MovementSetup& s)
{
  s.mEntity->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  s.mEntity->mVelocity = ZCVector3(4.0f, 5.0f, 6.0f);
  s.mEntity->mDesiredVelocity = ZCVector3(-4.0f, -5.0f, -6.0f);
  s.mEntity->mRotation = ZCEulerRot(7, 8, 9);
  s.mEntity->mDesiredRotation = ZCEulerRot(10, 11, 12);
}

bool SameBits(const ZCVector3& inA, const ZCVector3& inB)
{
  return std::memcmp(&inA, &inB, sizeof(ZCVector3)) == 0;
}

bool IsSane(const ZCVector3& inVelocity, float inOldZ)
{
  // Speeds are at most 65535 / 255; z is the old z times the same factor.
  const float top = 65535.0f / 255.0f + 0.01f;
  return std::isfinite(inVelocity.mX) && std::isfinite(inVelocity.mY) && std::isfinite(inVelocity.mZ) &&
         std::hypot(inVelocity.mX, inVelocity.mY) <= top &&
         std::fabs(inVelocity.mZ) <= std::fabs(inOldZ) * top;
}

// The health message, read on a client as its channel would hand it over.
int FuzzHealthMessage(MovementSetup& s, const uint8_t* inData, size_t inSize)
{
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  const bool fromOtherPeer = (inData[0] & 4) != 0;
  const uint32 size = uint32(inSize - 1);
  ZEDestructibleRigidMeshEntity* e = s.mDestructible;
  e->mHealth = 77.0f;
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUBasePacketInputStream stream(inData + 1, size, fromOtherPeer ? s.mOtherPeer : s.mConnection, sameOrder);
  gZarnith = s.mEngine;
  s.mEngine->SetNetPlayType(ENPT_Client);
  e->ReadPeriodicReplicationData(stream);
  s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  gZarnith = nullptr;

  ZT_FUZZ_CHECK(stream.GetHeadPos() <= size);
  if (s.mManager->mBadPacketCount != bad)
  {
    ZT_FUZZ_CHECK(s.mManager->mBadPacketCount == bad + 1);
    ZT_FUZZ_CHECK(e->mHealth == 77.0f);
    return 0;
  }
  ZT_FUZZ_CHECK(!fromOtherPeer && size >= 4 && !stream.IsCorrupt());
  ZT_FUZZ_CHECK(std::isfinite(e->mHealth));
  return 0;
}

int FuzzNetMovement(const uint8_t* inData, size_t inSize)
{
  if (inSize < 1)
    return 0;
  MovementSetup& s = GetMovementSetup();
  if (inData[0] & 2)
    return FuzzHealthMessage(s, inData, inSize);
  ResetMovement(s);
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  const uint32 size = uint32(inSize - 1);
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUBasePacketInputStream stream(inData + 1, size, s.mConnection, sameOrder);
  s.mEntity->ReadPeriodicReplicationData(stream);
  ZEEntity* e = s.mEntity;

  ZT_FUZZ_CHECK(stream.GetHeadPos() <= size);
  if (s.mManager->mBadPacketCount != bad)
  {
    ZT_FUZZ_CHECK(s.mManager->mBadPacketCount == bad + 1);
    ZT_FUZZ_CHECK(SameBits(e->mLocation, ZCVector3(1.0f, 2.0f, 3.0f)));
    ZT_FUZZ_CHECK(SameBits(e->mVelocity, ZCVector3(4.0f, 5.0f, 6.0f)));
    ZT_FUZZ_CHECK(SameBits(e->mDesiredVelocity, ZCVector3(-4.0f, -5.0f, -6.0f)));
    ZT_FUZZ_CHECK(e->mRotation.mYaw == 8 && e->mDesiredRotation.mYaw == 11);
    return 0;
  }
  ZT_FUZZ_CHECK(size >= 20 && !stream.IsCorrupt());
  ZT_FUZZ_CHECK(std::isfinite(e->mLocation.mX) && std::isfinite(e->mLocation.mY) && e->mLocation.mZ == 3.0f);
  ZT_FUZZ_CHECK(IsSane(e->mVelocity, 6.0f) && IsSane(e->mDesiredVelocity, -6.0f));
  for (const ZCEulerRot* rotation : {&e->mRotation, &e->mDesiredRotation})
    ZT_FUZZ_CHECK(rotation->mYaw >= -32768 && rotation->mYaw <= 32767);
  ZT_FUZZ_CHECK(e->mRotation.mPitch == 7 && e->mRotation.mRoll == 9);
  ZT_FUZZ_CHECK(e->mDesiredRotation.mPitch == 10 && e->mDesiredRotation.mRoll == 12);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(net_movement, FuzzNetMovement)

// Seeds: what the entity's own writer sends, the kind byte taken off.
void ZTNetMovementSeeds(const std::filesystem::path& inFolder)
{
  MovementSetup& s = GetMovementSetup();
  std::filesystem::create_directories(inFolder);
  struct Seed
  {
    const char* name;
    ZCVector3 velocity;
    ZCVector3 desiredVelocity;
    int32 yaw;
  };
  const Seed seeds[] = {
      {"at_rest", ZCVector3(0, 0, 0), ZCVector3(0, 0, 0), 0},
      {"turning", ZCVector3(0, -1, 2), ZCVector3(3, 4, 0), -1},
      {"top_speed", ZCVector3(300, 0, 0), ZCVector3(0, 200, 0), 0x12345},
  };
  for (const Seed& seed : seeds)
  {
    ResetMovement(s);
    s.mEntity->mVelocity = seed.velocity;
    s.mEntity->mDesiredVelocity = seed.desiredVelocity;
    s.mEntity->mRotation.mYaw = seed.yaw;
    ZUPacketOutputStream packet(1024);
    s.mEntity->WritePeriodicReplicationData(packet);
    Bytes bytes(1, 0);
    bytes.insert(bytes.end(), packet.GetData() + 1, packet.GetData() + packet.GetSize());
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Health messages as a destructible writes them (its health after the kind byte).
  const struct
  {
    const char* name;
    float health;
  } healthSeeds[] = {{"health_full", 100.0f}, {"health_dead", 0.0f}};
  for (const auto& seed : healthSeeds)
  {
    Bytes bytes(1, 2);
    const uint8* raw = reinterpret_cast<const uint8*>(&seed.health);
    bytes.insert(bytes.end(), raw, raw + 4);
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
}
