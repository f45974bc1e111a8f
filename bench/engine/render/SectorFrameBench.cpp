// The whole frame of FixtureRender at 1280 x 720 on the GL device (Mesa's software rasterizer):
// the program started in-process on a copy of the built game data, the sector loaded, then
// ZURenderView::Render through ZRPresent (no screenshot), each frame ended by reading the back
// buffer back so the time is the device's work. Run with LP_NUM_THREADS set to the cores to use,
// alone (--benchmark_filter=SectorFrame): the other render benchmarks make an engine of their
// own in this process. Goals with 8 threads: 8 ms per frame without post-processing, 12 ms with
// post-processing and bloom.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "d3d/D3D.h"
#include "d3d/standin/GLDevice.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/Zarnith.h"
#include "engine/render/PostEffects.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Universe.h"

namespace sector_frame_bench
{
namespace fs = std::filesystem;

ZURenderView* sView = nullptr;
IDirect3DSurface9* sProbeCopy = nullptr;
bool sStarted = false;

// <temp>/bin, VelmoraGame with the built data and a Config.ini of the frame's size, Zarnith.
fs::path MakeTree()
{
  const fs::path root = fs::temp_directory_path() / "zarnith_sector_frame_bench";
  const fs::path game(ZB_GAME_FOLDER);
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "Log");
  fs::create_directories(root / "VelmoraGame" / "Config" / "PC");
  for (const char* folder : {"ObjectFiles", "CookedForPC"})
    fs::copy(game / folder, root / "VelmoraGame" / folder, fs::copy_options::recursive);
  fs::copy(fs::path(ZB_ENGINE_FOLDER), root / "Zarnith", fs::copy_options::recursive);
  fs::copy_file(game / "Config" / "PC" / "EnglishLocalization.ini",
                root / "VelmoraGame" / "Config" / "PC" / "EnglishLocalization.ini");
  std::ofstream(root / "VelmoraGame" / "Config" / "PC" / "Config.ini", std::ios::binary)
      << "[Display]\r\nWidth = 1280\r\nHeight = 720\r\nFullscreen = 0\r\n"
         "ClearColorRed = 16\r\nClearColorGreen = 32\r\nClearColorBlue = 48\r\n";
  return root;
}

bool Start()
{
  if (sStarted)
    return sView != nullptr;
  sStarted = true;
  std::string reason;
  if (gZarnith || !D3DGLDeviceAvailable(&reason))
    return false;
  setenv("MESA_SHADER_CACHE_DIR", ZARNITH_GL_SHADER_CACHE, 0);
  const fs::path root = MakeTree();
  setenv("ZARNITH_ROOT_FOLDER", root.c_str(), 1);
  setenv("ZARNITH_LOG_FOLDER", (root / "Log").c_str(), 1);
  setenv("ZARNITH_STARTUP_SECONDS", "0", 1);
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  // An empty command line loads no sector; the benchmark loads its own on this thread.
  if (ZFStartProgram(u"") != 0 || !gD3DDevice || !gUniverse || !gWindowManager)
    return false;
  gUniverse->FinishLoadingSector(ZUString(u"FixtureRender"));
  if (gUniverse->mSectors.GetLength() != 2)
    return false;
  D3DSURFACE_DESC desc = {};
  gBackBuffer->GetDesc(&desc);
  IDirect3DTexture9* copy = nullptr;
  gD3DDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (copy)
    copy->GetSurfaceLevel(0, &sProbeCopy);
  if (!sProbeCopy)
    return false;
  sView = gWindowManager->mMainWindow;
  return sView != nullptr;
}

void RunFrames(benchmark::State& ioState, int32 inPostProcessing)
{
  if (!Start())
  {
    ioState.SkipWithError("no EGL device, another engine in this process, or FixtureRender did not load");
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
  gZarnith->mUsePostProcessing = 0;
  gBloomEnabled = 0;
}

void BM_SectorFramePlain(benchmark::State& ioState)
{
  RunFrames(ioState, 0);
}
BENCHMARK(BM_SectorFramePlain)->Unit(benchmark::kMillisecond);

void BM_SectorFramePostProcessingAndBloom(benchmark::State& ioState)
{
  RunFrames(ioState, 1);
}
BENCHMARK(BM_SectorFramePostProcessingAndBloom)->Unit(benchmark::kMillisecond);
}  // namespace sector_frame_bench
