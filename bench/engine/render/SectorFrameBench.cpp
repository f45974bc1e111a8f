// The whole frame of FixtureRender at 1280 x 720 on the GL device (Mesa's software rasterizer):
// the program started in-process on a copy of the built game data with no start sector (a start
// sector's threaded load would keep the camera views from drawing), the sector loaded, then
// ZURenderView::Render through ZRPresent (no screenshot), each frame ended by reading the back
// buffer back so the time is the device's work. Run with LP_NUM_THREADS set to the cores to use,
// alone (--benchmark_filter=SectorFrame): the other render benchmarks make an engine of their
// own in this process. Goals with 8 threads: 8 ms per frame without post-processing, 12 ms with
// post-processing and bloom.
#include <benchmark/benchmark.h>

#include "bench/engine/render/BackBufferProbe.h"
#include "bench/engine/render/InProcessProgramBench.h"
#include "d3d/D3D.h"
#include "engine/core/Zarnith.h"
#include "engine/render/CameraView.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Universe.h"

namespace sector_frame_bench
{
ZURenderView* sView = nullptr;
IDirect3DSurface9* sProbeCopy = nullptr;
bool sStarted = false;

bool Start()
{
  if (sStarted)
    return sView != nullptr;
  sStarted = true;
  if (!ZBStartProgramAndLoad("zarnith_sector_frame_bench",
                             "[Display]\r\nWidth = 1280\r\nHeight = 720\r\nFullscreen = 0\r\n"
                             "ClearColorRed = 16\r\nClearColorGreen = 32\r\nClearColorBlue = 48\r\n"
                             "[Game]\r\nStartSector = NoStartSector\r\n",
                             u"FixtureRender"))
    return false;
  if (gUniverse->mSectors.GetLength() != 2)
    return false;
  sProbeCopy = ZBMakeBackBufferProbe();
  if (!sProbeCopy)
    return false;
  sView = gWindowManager->mMainWindow;
  // A main view that draws no camera views (a start sector still loading) would time only a
  // clear and the post effects.
  if (sView && !sView->mShouldRenderCameraViews)
    sView = nullptr;
  return sView != nullptr;
}

void RunFrames(benchmark::State& ioState, int32 inPostProcessing)
{
  if (!Start())
  {
    ioState.SkipWithError(
        "no EGL device, another engine in this process, or FixtureRender did not load or draw");
    return;
  }
  gZarnith->mUsePostProcessing = inPostProcessing;
  gBloomEnabled = inPostProcessing;
  gBloomThreshold = 1.0f;
  // Once untimed: the first frame builds the material and effect programs.
  sView->Render();
  gD3DDevice->GetRenderTargetData(gBackBuffer, sProbeCopy);
  for (auto _ : ioState)
  {
    sView->Render();
    gD3DDevice->GetRenderTargetData(gBackBuffer, sProbeCopy);
  }
  // The donks the last frame's camera views gathered to draw.
  int64_t donks = 0;
  for (int32 i = 0; i < sView->mCameraViews.GetLength(); ++i)
    for (const ZUDrawLayer& layer : sView->mCameraViews[i].mLayers)
      donks += layer.mOpaque.GetLength() + layer.mTranslucent.GetLength() + layer.mDistortion.GetLength();
  ioState.counters["donks_drawn"] = double(donks);
  gZarnith->mUsePostProcessing = 0;
  gBloomEnabled = 0;
}

void BM_SectorFramePlain(benchmark::State& ioState)
{
  RunFrames(ioState, 0);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SectorFramePlain)->Unit(benchmark::kMillisecond);

void BM_SectorFramePostProcessingAndBloom(benchmark::State& ioState)
{
  RunFrames(ioState, 1);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SectorFramePostProcessingAndBloom)->Unit(benchmark::kMillisecond);
}  // namespace sector_frame_bench
