// Capture costs. BM_CaptureVolumeTick: one volume's tick with 0, 4 or 16 ships of one faction
// inside (every ship is walked and counted); counter ShipsChecked. BM_CaptureModeFrame: a
// capture-point frame of 16 piloted ships (8 per faction, two of each side in four of the eight
// volumes) among 200 entities: the logic's tick and every entity's; counters: mean microseconds
// per frame and the share spent in the volumes' ticks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/Sectors.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"

namespace
{
ZECaptureVolume* BenchVolume(const ZCVector3& inLocation)
{
  ZECaptureVolume* volume = static_cast<ZECaptureVolume*>(
      gUniverse->SpawnEntity(ZECaptureVolume::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  volume->mTimeToCapture = 10.0f;
  volume->mMultiplierPerExtraShip = 0.5f;
  volume->mBaseFlashDuration = 1.0f;
  volume->mNeverDecay = 1;
  volume->mFactionCaptureColors.Append(ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f));
  volume->mFactionCaptureColors.Append(ZCFloatColor(0.0f, 0.0f, 1.0f, 1.0f));
  volume->mFactionCaptureColors.Append(ZCFloatColor(0.0f, 1.0f, 0.0f, 1.0f));
  return volume;
}

void PutInside(ZECaptureVolume* inVolume, SkirmishShip* inShip)
{
  inVolume->mCollidingEntities.Append(inShip);
  inShip->mCollidingEntities.Append(inVolume);
}

void BM_CaptureVolumeTick(benchmark::State& ioState)
{
  ZBShipWorld();
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  ZECaptureVolume* volume = BenchVolume(ZCVector3(0.0f, 0.0f, 0.0f));
  const int32 ships = static_cast<int32>(ioState.range(0));
  for (int32 i = 0; i < ships; ++i)
    PutInside(volume, ZBSpawnPilotedShip(1, ZCVector3(float(i), 0.0f, 0.0f)));
  int64 checked = 0;
  for (auto _ : ioState)
  {
    // Always filling: every tick walks the ships and adds progress.
    volume->mPercentCaptured = 0.5f;
    volume->mUnderFactionControl = 0;
    volume->Tick();
    checked += ships;
    benchmark::DoNotOptimize(volume->mPercentCaptured);
  }
  ioState.counters["ShipsChecked"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
  // The volume ticks are the work; with no ship inside, ShipsChecked is rightly 0.
  ioState.SetItemsProcessed(ioState.iterations());
  for (ZEEntity* entity : volume->mCollidingEntities)
    entity->Destroy();
  volume->Destroy();
}
BENCHMARK(BM_CaptureVolumeTick)->Arg(0)->Arg(4)->Arg(16);

void BM_CaptureModeFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  SkirmishCapturePointGameLogic* logic = static_cast<SkirmishCapturePointGameLogic*>(
      ZFCreateObject(SkirmishCapturePointGameLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZOObject* savedLogic = gZarnith->mGameLogic;
  gZarnith->mGameLogic = logic;
  logic->mGameStage = 1;
  std::vector<ZEEntity*> entities;
  std::vector<ZECaptureVolume*> volumes;
  for (int32 v = 0; v < 8; ++v)
  {
    volumes.push_back(BenchVolume(ZCVector3(float(v) * 50.0f - 175.0f, 60.0f, 0.0f)));
    entities.push_back(volumes.back());
  }
  for (int32 i = 0; i < 16; ++i)
  {
    SkirmishShip* ship = ZBSpawnPilotedShip(i % 2 + 1, ZCVector3(float(i) * 10.0f - 80.0f, -60.0f, 0.0f));
    // Two of each side in volumes 0..3: contested, so every frame does the same work.
    PutInside(volumes[i / 4], ship);
    entities.push_back(ship);
  }
  ZBFillWithPlainEntities(entities, 200);
  const float dt = 1.0f / 60.0f;
  gFrameDeltaTime = dt;
  double totalSeconds = 0.0;
  double volumeSeconds = 0.0;
  int64 frames = 0;
  for (auto _ : ioState)
  {
    gGameTime += dt;
    const auto start = std::chrono::steady_clock::now();
    logic->Tick();
    for (ZEEntity* entity : entities)
      if (!entity->IsOfClass(ZECaptureVolume::sClass))
        entity->Tick();
    const auto volumesStart = std::chrono::steady_clock::now();
    for (ZECaptureVolume* volume : volumes)
      volume->Tick();
    const auto end = std::chrono::steady_clock::now();
    totalSeconds += std::chrono::duration<double>(end - start).count();
    volumeSeconds += std::chrono::duration<double>(end - volumesStart).count();
    ++frames;
  }
  ioState.counters["FrameMicroseconds"] = frames ? totalSeconds * 1.0e6 / double(frames) : 0.0;
  ioState.counters["VolumeShare"] = totalSeconds > 0.0 ? volumeSeconds / totalSeconds : 0.0;
  ioState.counters["Frames"] = static_cast<double>(frames);
  for (ZEEntity* entity : entities)
    entity->Destroy();
  gZarnith->mGameLogic = savedLogic;
}
BENCHMARK(BM_CaptureModeFrame);
}  // namespace
