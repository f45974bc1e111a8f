// Moving a perspective camera view: the view matrices and the frustum corners and planes, as the
// local brain does once per frame (goal: at most 1 microsecond).
#include <benchmark/benchmark.h>

#include "engine/render/CameraView.h"
#include "foundation/math/TrigTables.h"

namespace
{
void BM_CameraSetLocationAndRotation(benchmark::State& ioState)
{
  if (!gCosTable)
    ZFInitTrigTables();
  ZUCameraView view(nullptr);
  const ZCRect rect(0.0f, 0.0f, 1280.0f, 720.0f);
  view.SetViewKind(ECVK_Perspective, &rect);
  int32 step = 0;
  for (auto _ : ioState)
  {
    ++step;
    view.SetLocationAndRotation(ZCVector3(static_cast<float>(step & 255), 2.0f, 3.0f),
                                ZCEulerRot(step * 7, step * 13, 0));
    benchmark::DoNotOptimize(view.mFrustumPlanes.mData);
  }
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CameraSetLocationAndRotation);
}  // namespace
