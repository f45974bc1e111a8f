// Gathering one camera view over 10,000 lit mesh donks spread through a 1000-unit cube, with 8
// point lights of radius 100, through the octree (items: donks of the world, so the rate reads as
// time per donk). The lights' lit donks stay valid from frame to frame, as in a still scene.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Lights.h"
#include "engine/render/CameraView.h"

namespace
{
constexpr int32 kDonkCount = 10000;
constexpr int32 kLightCount = 8;
constexpr float kWorldSize = 1000.0f;

void BuildWorld()
{
  static bool sBuilt = false;
  if (sBuilt)
    return;
  sBuilt = true;
  ZBEngineWorld();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-kWorldSize / 2.0f, kWorldSize / 2.0f);
  for (int32 i = 0; i < kDonkCount; ++i)
  {
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), ZBDonkHolder());
    donk->SetIsRoot(true);
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
    donk->mLocation = ZCVector3(place(random), place(random), place(random));
    donk->AddToWorld();
    // As a lit material would set them (entering the world resolves the materials).
    donk->mUsedMaterialFlags = 0x401;
  }
  for (int32 i = 0; i < kLightCount; ++i)
  {
    auto* light = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), ZBDonkHolder());
    light->SetIsRoot(true);
    light->mRadius = 100.0f;
    light->mRadiusSquared = 10000.0f;
    light->mLocation = ZCVector3(place(random), place(random), place(random));
    light->AddToWorld();
  }
}

void BM_GatherVisibleDonks(benchmark::State& ioState)
{
  BuildWorld();
  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 1280.0f, 720.0f), 1.2f, 1.0f, 2000.0f);
  view.SetLocationAndRotation(ZCVector3(-600.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  const ZUArray<ZOLightDonk*>& lights = gUniverse->mLights;
  view.GatherVisibleDonks(lights);
  for (auto _ : ioState)
  {
    view.GatherVisibleDonks(lights);
    benchmark::DoNotOptimize(view.mLayers[1].mOpaque.mData);
  }
  ioState.SetItemsProcessed(ioState.iterations() * kDonkCount);
  ioState.counters["gathered"] = static_cast<double>(view.mLayers[1].mOpaque.GetLength());
}
BENCHMARK(BM_GatherVisibleDonks)->Unit(benchmark::kMicrosecond);

void BM_PointLightUpdateLitDonks(benchmark::State& ioState)
{
  BuildWorld();
  ZOLightDonk* light = gUniverse->mLights[0];
  for (auto _ : ioState)
  {
    light->UpdateLitDonks();
    benchmark::DoNotOptimize(light->mLitDonks.mOpaque.mData);
  }
  ioState.SetItemsProcessed(ioState.iterations() * kDonkCount);
  ioState.counters["lit"] = static_cast<double>(light->mLitDonks.mOpaque.GetLength());
}
BENCHMARK(BM_PointLightUpdateLitDonks)->Unit(benchmark::kMicrosecond);
}  // namespace
