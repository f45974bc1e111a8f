// The movement message: writing one (into the 1024-byte packet the send opens, angles wrapped)
// and reading one into an entity, over a spread of velocities so neither path is constant.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Entities.h"

namespace
{
// Benchmarks one entity's periodic replication in both directions. MakeMover supplies the entity
// and VelocityAt the 64 velocities that both benchmarks cycle through. The encode run changes the
// entity and writes it inside the timed loop, while the decode run encodes all 64 messages
// beforehand and only reads them back, into the same entity, while timed.
const int32 kVelocities = 64;

ZEEntity* MakeMover()
{
  ZBEngineTypes();
  ZEEntity* entity =
      static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  entity->mLocation = ZCVector3(100.0f, -50.0f, 3.0f);
  return entity;
}

// For indices 0 to 63, x climbs from -90 to 99, y falls from 120 to -37.5 and z climbs from 0 to
// 63, so x and y change sign within a cycle.
ZCVector3 VelocityAt(int32 inIndex)
{
  const float t = static_cast<float>(inIndex);
  return ZCVector3(t * 3.0f - 90.0f, 120.0f - t * 2.5f, t);
}

void BM_Kind13Encode(benchmark::State& state)
{
  ZEEntity* entity = MakeMover();
  int32 i = 0;
  int64_t bytes = 0;
  for (auto _ : state)
  {
    entity->mVelocity = VelocityAt(i);
    // The mirrored index keeps the two velocities different, since i and 63 - i are never equal.
    entity->mDesiredVelocity = VelocityAt(kVelocities - 1 - i);
    entity->mRotation.mYaw = -i;
    i = (i + 1) % kVelocities;
    ZUPacketOutputStream packet(1024);
    entity->WritePeriodicReplicationData(packet);
    benchmark::DoNotOptimize(packet.GetData());
    bytes += int64_t(packet.GetSize());
  }
  state.counters["packet_bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations());
  entity->SetFlags(EOF_IsGarbage);
}
BENCHMARK(BM_Kind13Encode);

void BM_Kind13Decode(benchmark::State& state)
{
  ZEEntity* entity = MakeMover();
  std::vector<std::vector<uint8>> messages;
  for (int32 i = 0; i < kVelocities; ++i)
  {
    entity->mVelocity = VelocityAt(i);
    entity->mDesiredVelocity = VelocityAt(kVelocities - 1 - i);
    entity->mRotation.mYaw = -i;
    ZUPacketOutputStream packet(1024);
    entity->WritePeriodicReplicationData(packet);
    messages.emplace_back(packet.GetData(), packet.GetData() + packet.GetSize());
  }
  int32 i = 0;
  int64_t bytes = 0;
  for (auto _ : state)
  {
    const std::vector<uint8>& message = messages[static_cast<size_t>(i)];
    i = (i + 1) % kVelocities;
    // The read starts one byte into the message, and the size drops by the same 1 so that the
    // stream still ends where the message does.
    ZUBasePacketInputStream stream(message.data() + 1, static_cast<uint32>(message.size() - 1), nullptr);
    entity->ReadPeriodicReplicationData(stream);
    benchmark::DoNotOptimize(entity->mVelocity);
    bytes += int64_t(message.size() - 1) - int64_t(stream.GetBytesLeft());
  }
  state.counters["bytes_read"] = double(bytes);
  state.SetItemsProcessed(state.iterations());
  entity->SetFlags(EOF_IsGarbage);
}
BENCHMARK(BM_Kind13Decode);
}  // namespace
