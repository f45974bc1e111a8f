// A point light's and a spot light's visibility test against a perspective view (the screen
// rectangle of their volumes; goal: at most 1 microsecond each).
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Lights.h"
#include "engine/render/CameraView.h"

namespace
{
void AimView(ZUCameraView& ioView)
{
  ioView.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 1280.0f, 720.0f), 1.2f, 1.0f, 2000.0f);
  ioView.SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
}

void BM_PointLightIsVisibleInView(benchmark::State& ioState)
{
  ZBEngineTypes();
  // The tables are shared by the whole program, so whichever benchmark comes first fills them and
  // later ones skip this. It stands before AimView, which hands the view a rotation.
  if (!gCosTable)
    ZFInitTrigTables();
  ZUCameraView view;
  AimView(view);
  auto* light = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), nullptr);
  light->SetIsRoot(true);
  light->mRadius = 20.0f;
  // The square of mRadius (20 x 20), written by hand because the fields are set directly; change
  // both together.
  light->mRadiusSquared = 400.0f;
  // About 100.6 from the eye at the origin, far more than the radius of 20, so the eye is outside
  // the light's sphere.
  light->SetLocation(ZCVector3(100.0f, 10.0f, 5.0f));
  int64_t done = 0;
  for (auto _ : ioState)
  {
    const auto result = light->IsVisibleInView(&view);
    benchmark::DoNotOptimize(result);
    done += result ? 1 : 0;
  }
  ioState.counters["visible"] = double(done);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PointLightIsVisibleInView);

void BM_SpotLightIsVisibleInView(benchmark::State& ioState)
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  ZUCameraView view;
  AimView(view);
  auto* light = ZFCreateObjectOfClass<ZOSpotLightDonk>(ZUID(), nullptr);
  light->SetIsRoot(true);
  light->mRadius = 50.0f;
  light->mMaxFalloffDegrees = 60.0f;
  // About 11.2 from the eye, within the radius of 50, unlike the point light above, whose sphere
  // does not reach the eye.
  light->SetLocation(ZCVector3(0.5f, 10.0f, 5.0f));
  int64_t done = 0;
  for (auto _ : ioState)
  {
    const auto result = light->IsVisibleInView(&view);
    benchmark::DoNotOptimize(result);
    // Counts the passes that answered visible, so the counter equals the iterations when the light
    // is seen every time.
    done += result ? 1 : 0;
  }
  ioState.counters["visible"] = double(done);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SpotLightIsVisibleInView);
}  // namespace
