// Wormholes, each beside an anchor measured in the same run.
// BM_CacheCurvePoints: a tube's frames along a 2000-unit three-key Hermite curve every 5 units
// (frames cached counted); anchor BM_CurveSampleLoop, the same curve's position and tangent read
// at as many evenly spaced parameters with nothing else (samples counted).
// BM_TubeGameMesh: one rebuild of a 64-ring, 16-vertex tube's game mesh around a local pilot
// travelling it, into the recording device's vertex buffer (vertices written counted); anchor
// BM_RingVertexLoop, as many 72-byte vertices written by a plain loop from precomputed ring
// normals and one rotation a ring (vertices counted).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/mesh/ShatterableRenderUnit.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/Interpolator.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"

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

// A recording device unless one runs; true when it was made here.
bool WormholeBenchDevice()
{
  if (!gD3DDevice)
  {
    D3DSetBackEnd(ED3DBE_Recording);
    gD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 360;
    parameters.BackBufferCount = 1;
    parameters.Windowed = 1;
    gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                       &gD3DDevice);
    return true;
  }
  return false;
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
  const bool ownDevice = WormholeBenchDevice();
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
  if (ownDevice)
  {
    gD3DDevice->Release();
    gD3DDevice = nullptr;
    gD3D->Release();
    gD3D = nullptr;
  }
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
