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
  // The default planes: a world another benchmark left behind must not lend the view its
  // sector's planes.
  bool (*sectorPlanes)(float&, float&) = gCameraViewSectorPlanes;
  gCameraViewSectorPlanes = nullptr;
  view.SetViewKind(ECVK_Perspective, &rect);
  gCameraViewSectorPlanes = sectorPlanes;
  int32 step = 0;
  for (auto _ : ioState)
  {
    ++step;
    view.SetLocationAndRotation(ZCVector3(static_cast<float>(step & 255), 2.0f, 3.0f),
                                ZCEulerRot(step * 7, step * 13, 0));
    benchmark::DoNotOptimize(view.mFrustumPlanes.mData);
  }
  // The last move's frustum: its planes (normals set) that hold the centre of its corners.
  ZCVector3 centre(0.0f, 0.0f, 0.0f);
  for (int32 i = 0; i < view.mFrustumCorners.GetLength(); ++i)
    centre = centre + view.mFrustumCorners[i];
  if (view.mFrustumCorners.GetLength() > 0)
    centre = centre * (1.0f / static_cast<float>(view.mFrustumCorners.GetLength()));
  int32 holding = 0;
  for (int32 i = 0; i < view.mFrustumPlanes.GetLength(); ++i)
  {
    const ZCFrustumPlane& plane = view.mFrustumPlanes[i];
    if (plane.mNormal.Dot(plane.mNormal) > 0.5f && !plane.IsBoxOutside(centre, centre))
      ++holding;
  }
  ioState.counters["planes_holding_centre"] = double(holding);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CameraSetLocationAndRotation);
}  // namespace
