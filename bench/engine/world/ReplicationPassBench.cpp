// One frame of the avatar logics' movement replication on a host: 12 remote players spread
// over a 500 x 400 field of 2000 replicating entities (each with one movement-colliding main
// donk) in the stand-in octree, every entity of a class due every pass. Args: the pass (0
// relevance, 1 forced) and the players' awareness radius (100: about a sixth of the field each;
// 1000: all of it). Each send writes the real movement message; the channel send is left out.
// Counters: "sent" movement messages and "bytes" of them per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/net/PacketStream.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/Reflection.h"

namespace
{
int64 sBytesWritten = 0;
int64 sMessagesWritten = 0;
}  // namespace

// Writes the movement message as the send does and counts its bytes.
#define ZBREPLICATEDENTITY_MEMBERS(X)

class ZBReplicatedEntity : public ZEEntity
{
public:
  void SendPeriodicReplicationData(ZOAvatar* inAvatar) override
  {
    (void)inAvatar;
    ZUPacketOutputStream packet(1024);
    WritePeriodicReplicationData(packet);
    sBytesWritten += packet.GetSize();
    ++sMessagesWritten;
  }
  ZREFL_REFLECTED_CLASS(ZBReplicatedEntity)
};
ZREFL_DEFINE_CLASS(ZBReplicatedEntity, ZBREPLICATEDENTITY_MEMBERS)

namespace
{
constexpr int32 kPassPlayers = 12;
constexpr int32 kEntities = 2000;

ZOClass* ReplicatedEntityClass()
{
  static ZOClass* sClass = nullptr;
  static ZOClass* sBoundFor = nullptr;
  if (sBoundFor != ZOObject::sClass)
  {
    sBoundFor = ZOObject::sClass;
    sClass = ZFRegisterCodeClass<ZBReplicatedEntity>(u"ZBReplicatedEntity", ZEEntity::sClass);
  }
  return sClass;
}

void BM_UpdateReplication(benchmark::State& ioState)
{
  const bool forced = ioState.range(0) != 0;
  const float radius = static_cast<float>(ioState.range(1));
  ZOUniverse* universe = ZBEngineWorld();
  ZOClass* entityClass = ReplicatedEntityClass();
  ZOSector* sector =
      static_cast<ZOSector*>(ZFCreateObject(ZOSector::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  universe->mSectors.Append(sector);

  // A 50 x 40 grid, 10 apart, moving in different directions.
  std::vector<ZEEntity*> entities;
  for (int32 i = 0; i < kEntities; ++i)
  {
    ZEEntity* entity =
        static_cast<ZEEntity*>(ZFCreateObject(entityClass, ZUID(), nullptr, nullptr, nullptr, 0));
    entity->mLocation =
        ZCVector3(10.0f * static_cast<float>(i % 50), 10.0f * static_cast<float>(i / 50), 0.0f);
    entity->mRotation = ZCEulerRot(0, i * 37, 0);
    entity->mVelocity = ZCVector3(static_cast<float>(i % 17) - 8.0f, static_cast<float>(i % 13) - 6.0f, 0.0f);
    entity->mDesiredVelocity = entity->mVelocity;
    entity->mShouldSendPeriodicReplicationData = 1;
    entity->UpdateTransforms();
    ZOVisibleDonk* donk = static_cast<ZOVisibleDonk*>(
        ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
    donk->mIsMovementColliding = 1;
    entity->mVisibleDonks.Append(donk);
    entity->mMainDonk = donk;
    entity->AddDonksToWorld();
    donk->UpdateSkipFlags();
    sector->mEntities.Append(entity);
    entities.push_back(entity);
  }

  std::vector<ZOAvatarLogic*> logics;
  for (int32 i = 0; i < kPassPlayers; ++i)
  {
    ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    avatar->mIsHumanControlled = 1;
    avatar->mHasLoadedSector = 1;
    avatar->mReplicationAwarenessRadius = radius;
    // A 4 x 3 spread over the field.
    avatar->mLastKnownLocation = ZCVector3(62.5f + 125.0f * static_cast<float>(i % 4),
                                           66.0f + 133.0f * static_cast<float>(i / 4), 0.0f);
    ZOAvatarLogic* logic = ZFCreateObjectOfClass<ZOAvatarLogic>(ZUID(), nullptr);
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    logic->mTimeBetweenReplications = forced ? 1000.0f : 0.0f;
    logic->mTimeBetweenForcedReplications = 0.0f;
    ZCPerClassReplication entry;
    entry.mClass = entityClass;
    logic->mPerClassReplicationData.Append(entry);
    logics.push_back(logic);
  }

  gFrameDeltaTime = 1.0f / 60.0f;
  sBytesWritten = 0;
  sMessagesWritten = 0;
  for (auto _ : ioState)
  {
    gTotalTime += gFrameDeltaTime;
    for (ZOAvatarLogic* logic : logics)
      logic->UpdateReplication();
  }
  const double frames = static_cast<double>(ioState.iterations());
  ioState.counters["sent"] = benchmark::Counter(static_cast<double>(sMessagesWritten) / frames);
  ioState.counters["bytes"] = benchmark::Counter(static_cast<double>(sBytesWritten) / frames);

  for (ZOAvatarLogic* logic : logics)
  {
    static_cast<ZOAvatar*>(logic->mAvatar)->SetFlags(EOF_IsGarbage);
    logic->SetFlags(EOF_IsGarbage);
  }
  universe->mSectors.Remove(sector);
  for (ZEEntity* entity : entities)
  {
    entity->Destroy();
    entity->SetFlags(EOF_IsGarbage);
  }
  sector->SetFlags(EOF_IsGarbage);
}
BENCHMARK(BM_UpdateReplication)
    ->Args({0, 100})
    ->Args({0, 1000})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);
}  // namespace
