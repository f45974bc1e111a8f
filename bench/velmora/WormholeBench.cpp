// Wormholes, each beside an anchor measured in the same run.
// BM_CacheCurvePoints: a tube's frames along a 2000-unit three-key Hermite curve every 5 units
// (frames cached counted); anchor BM_CurveSampleLoop, the same curve's position and tangent read
// at as many evenly spaced parameters with nothing else (samples counted).
// BM_TubeGameMesh: one rebuild of a 64-ring, 16-vertex tube's game mesh around a local pilot
// travelling it, into the recording device's vertex buffer (vertices written counted); anchor
// BM_RingVertexLoop, as many 72-byte vertices written by a plain loop from precomputed ring
// normals and one rotation a ring (vertices counted).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/common/RecordingDeviceBench.h"
#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/mesh/ShatterableRenderUnit.h"
#include "engine/net/NetRole.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/Interpolator.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/WormholeTrigger.h"

namespace
{
constexpr int32 kBenchRings = 64;
constexpr int32 kBenchVerts = 16;

// Three Hermite keys over 2000 units along +X, bending 200 units aside in the middle.
void SetBenchCurve(ZCZCVector3Interpolator& outCurve)
{
  outCurve.mCurveData.Clear();
  outCurve.AddPoint(0.0f, ZCVector3(0, 0, 0), ZCVector3(1000, 0, 0), EIT_HermiteCurve);
  outCurve.AddPoint(1.0f, ZCVector3(1000, 200, 0), ZCVector3(1000, 0, 0), EIT_HermiteCurve);
  outCurve.AddPoint(2.0f, ZCVector3(2000, 0, 0), ZCVector3(1000, 0, 0), EIT_HermiteCurve);
}

SkirmholeDonk* BenchTube()
{
  SkirmholeDonk* tube = ZFCreateObjectOfClass<SkirmholeDonk>(ZUID(), nullptr);
  tube->SetIsRoot(true);
  SetBenchCurve(tube->mCurve);
  tube->mDistBetweenCachedPoints = 5.0f;
  tube->mCrossSectionCount = kBenchRings;
  tube->mVertsPerCrossSection = kBenchVerts;
  tube->mUVTiling = ZCVector2(1.0f, 4.0f);
  tube->mRadius = 40.0f;
  tube->mMaxSkinDistance = 1200.0f;
  tube->mVisibleButNotEnteredSkinDist = 300.0f;
  tube->mSkinDistanceIncreaseSpeed = 600.0f;
  tube->mJumpToFullSkinDistanceAtDistance = 900.0f;
  return tube;
}

void BM_CacheCurvePoints(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmholeDonk* tube = BenchTube();
  int64_t frames = 0;
  for (auto _ : ioState)
  {
    tube->CacheCurvePoints();
    frames += tube->mCachedPoints.GetLength();
  }
  ioState.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CacheCurvePoints)->Unit(benchmark::kMicrosecond);

void BM_CurveSampleLoop(benchmark::State& ioState)
{
  ZBShipWorld();
  ZCZCVector3Interpolator curve;
  SetBenchCurve(curve);
  constexpr int32 kSamples = 400;
  int64_t samples = 0;
  float sink = 0.0f;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i <= kSamples; ++i)
    {
      const float t = 2.0f * float(i) / float(kSamples);
      ZCVector3 p(0.0f, 0.0f, 0.0f);
      ZCVector3 tangent(0.0f, 0.0f, 0.0f);
      curve.Evaluate(t, p);
      curve.GetTangent(t, tangent);
      sink += p.mX + tangent.GetNormalized().mY;
      ++samples;
    }
    benchmark::DoNotOptimize(sink);
  }
  ioState.counters["samples"] = benchmark::Counter(double(samples), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CurveSampleLoop)->Unit(benchmark::kMicrosecond);

void BM_TubeGameMesh(benchmark::State& ioState)
{
  ZBShipWorld();
  const bool ownDevice = ZBMakeRecordingDevice(640, 360);
  Skirmhole* wormhole = static_cast<Skirmhole*>(
      gUniverse->SpawnEntity(Skirmhole::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  SkirmholeDonk* tube = BenchTube();
  tube->mOwner = wormhole;
  wormhole->mMainDonk = tube;
  tube->CacheCurvePoints();
  tube->CreateRenderUnit();
  // A local pilot a third of the way in, its stretch grown to the longest.
  SkirmishShip* ship = ZBSpawnShip(ZCVector3(0, 0, 0));
  ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
  avatar->SetIsRoot(true);
  ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), nullptr);
  brain->SetIsRoot(true);
  brain->mAvatar = avatar;
  avatar->mBrain = brain;
  avatar->mMainEntity = ship;
  ship->mAvatar = avatar;
  if (gUniverse->mLocalPlayerAvatars.GetLength() == 0)
    gUniverse->mLocalPlayerAvatars.Append(avatar);
  ZOAvatar* saved = gUniverse->mLocalPlayerAvatars[0];
  gUniverse->mLocalPlayerAvatars[0] = avatar;
  ship->mSkirmhole = wormhole;
  ship->mSkirmholeTraversalDistance = tube->GetTubeLength() / 3.0f;
  tube->mPrevSkinDistance = tube->mMaxSkinDistance;
  int64_t vertices = 0;
  for (auto _ : ioState)
  {
    tube->RebuildGameMesh();
    vertices += tube->mRenderUnit ? tube->mTotalVertCount : 0;
  }
  ioState.counters["vertices"] = benchmark::Counter(double(vertices), benchmark::Counter::kAvgIterations);
  ship->mSkirmhole = nullptr;
  gUniverse->mLocalPlayerAvatars[0] = saved;
  // Later benchmarks of the program find neither this one's ship and wormhole in the sector nor
  // its device; the buffers go before the device.
  ship->Destroy();
  wormhole->mMainDonk = nullptr;
  wormhole->Destroy();
  ZFFreeShatterableRenderUnit(tube->mRenderUnit);
  ZBReleaseRecordingDevice(ownDevice);
}
BENCHMARK(BM_TubeGameMesh)->Unit(benchmark::kMicrosecond);

void BM_RingVertexLoop(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<ZCVector3> normals(kBenchVerts);
  for (int32 i = 0; i < kBenchVerts; ++i)
  {
    const float a = 6.2831853f * float(i) / float(kBenchVerts);
    normals[i] = ZCVector3(0.0f, -ZFCos(a), -ZFSin(a));
  }
  std::vector<SkirmholeVertex> out(size_t(kBenchRings) * kBenchVerts);
  ZCQuat rotation(0.0f, 0.0f, 0.0f, 1.0f);
  rotation.SetFromAxisAngle(ZCVector3(0, 0, 1), 0.3f);
  int64_t vertices = 0;
  for (auto _ : ioState)
  {
    for (int32 ring = 0; ring < kBenchRings; ++ring)
    {
      const ZCVector3 center(float(ring) * 10.0f, 0.0f, 0.0f);
      for (int32 j = 0; j < kBenchVerts; ++j)
      {
        ZCVector3 n = normals[j];
        n.RotateByQuat(rotation);
        SkirmholeVertex& v = out[size_t(ring) * kBenchVerts + j];
        v.mPosition = center + n * 40.0f;
        v.mNormal = n * -1.0f;
        v.mTangent = ZCVector3(1, 0, 0);
        v.mBinormal = n ^ ZCVector3(1, 0, 0);
        v.mZero = ZCVector3(0, 0, 0);
        v.mUV = ZCVector2(float(j) / float(kBenchVerts), float(ring) / float(kBenchRings));
        ++vertices;
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  ioState.counters["vertices"] = benchmark::Counter(double(vertices), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RingVertexLoop)->Unit(benchmark::kMicrosecond);
}  // namespace

// BM_WormholeFrame: a frame of a wormhole game: 4 wormhole triggers, each with its own wormhole
// (the bench tube above), cycling open and closed without end (opening 0.5 s, open
// until 1 s, closed at 1.5 s; a closed trigger opens again, as a script would); 16 piloted ships,
// four touching each trigger, one of them the local player's; 200 entities in all. One iteration
// is 1/60 s of game time: every entity's tick. Counters: FrameMicroseconds (mean), Frames and
// StateChanges (trigger states entered, the work that varies). Its anchor is BM_CaptureModeFrame
// in the same program: a capture-point frame of 16 ships among 200 entities.
namespace
{
// A wormhole at inLocation whose tube is the bench tube (cached, with its render unit).
Skirmhole* Wormhole(const ZCVector3& inLocation)
{
  Skirmhole* wormhole = static_cast<Skirmhole*>(
      gUniverse->SpawnEntity(Skirmhole::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  SkirmholeDonk* tube = BenchTube();
  tube->mOwner = wormhole;
  wormhole->mMainDonk = tube;
  tube->CacheCurvePoints();
  tube->CreateRenderUnit();
  return wormhole;
}

void BM_WormholeFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  ZBMakeRecordingDevice(640, 360);
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  std::vector<ZEEntity*> entities;
  std::vector<WormholeTrigger*> triggers;
  for (int32 t = 0; t < 4; ++t)
  {
    const ZCVector3 at(float(t) * 100.0f - 150.0f, 60.0f, 0.0f);
    WormholeTrigger* trigger = static_cast<WormholeTrigger*>(
        gUniverse->SpawnEntity(WormholeTrigger::sClass, at, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    Skirmhole* wormhole = Wormhole(at);
    trigger->mSkirmhole.Append(wormhole);
    trigger->mOpeningDuration = 0.5f;
    trigger->mOpenDuration = 1.0f;
    trigger->mClosingDuration = 1.5f;
    triggers.push_back(trigger);
    entities.push_back(trigger);
    entities.push_back(wormhole);
  }
  ZUArray<ZOAvatar*> savedLocals = gUniverse->mLocalPlayerAvatars;
  for (int32 i = 0; i < 16; ++i)
  {
    SkirmishShip* ship = ZBSpawnPilotedShip(i % 2 + 1, ZCVector3(float(i) * 10.0f - 80.0f, -60.0f, 0.0f));
    WormholeTrigger* trigger = triggers[size_t(i / 4)];
    trigger->mCollidingEntities.Append(ship);
    ship->mCollidingEntities.Append(trigger);
    ship->mCurrentCollidingWormhole = trigger;
    if (i == 0)
    {
      gUniverse->mLocalPlayerAvatars.Clear();
      gUniverse->mLocalPlayerAvatars.Append(ship->mAvatar);
    }
    entities.push_back(ship);
  }
  ZBFillWithPlainEntities(entities, 200);
  const float dt = 1.0f / 60.0f;
  gFrameDeltaTime = dt;
  double totalSeconds = 0.0;
  int64 frames = 0;
  int64 changes = 0;
  for (auto _ : ioState)
  {
    gGameTime += dt;
    const auto start = std::chrono::steady_clock::now();
    for (WormholeTrigger* trigger : triggers)
    {
      const int32 before = trigger->mTriggerState;
      if (before == EWTS_Closed)
        trigger->Open();
      changes += trigger->mTriggerState != before;
    }
    for (ZEEntity* entity : entities)
    {
      const bool isTrigger = entity->IsOfClass(WormholeTrigger::sClass);
      const int32 before = isTrigger ? static_cast<WormholeTrigger*>(entity)->mTriggerState : 0;
      entity->Tick();
      if (isTrigger)
        changes += static_cast<WormholeTrigger*>(entity)->mTriggerState != before;
    }
    totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  ioState.counters["FrameMicroseconds"] = frames ? totalSeconds * 1.0e6 / double(frames) : 0.0;
  ioState.counters["Frames"] = static_cast<double>(frames);
  ioState.counters["StateChanges"] = static_cast<double>(changes);
  gUniverse->mLocalPlayerAvatars = savedLocals;
  for (ZEEntity* entity : entities)
    entity->Destroy();
}
BENCHMARK(BM_WormholeFrame);
}  // namespace
