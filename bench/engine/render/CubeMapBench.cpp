// The cube-map renderer's six faces on the GL device (Mesa's software rasterizer): FixtureReflect
// loaded in-process on a copy of the built game data, its Env cube made 256 x 256, and
// ZECubeMapRenderer::RenderFaces timed against the baseline of the main view's render of the
// same frame at 1280 x 720 (the faces queue emptied, so it draws only the main view). Each
// iteration ends by reading pixels back, so the time is the device's work: one face for the
// faces, the back buffer for the main view. Run alone (--benchmark_filter=CubeMap) with
// LP_NUM_THREADS set to the cores to use: the other render benchmarks make an engine of their
// own in this process. Goal: the six faces in at most 6.5 times the main view's frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/engine/render/InProcessProgramBench.h"
#include "d3d/D3D.h"
#include "d3d/D3DTextures.h"
#include "engine/core/Zarnith.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderView.h"
#include "engine/render/Textures.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/CubeMapRenderer.h"
#include "engine/world/Universe.h"
#include "foundation/object/ObjectIterators.h"

namespace cube_map_bench
{
constexpr int32 kFaceSize = 256;

ZURenderView* sView = nullptr;
ZECubeMapRenderer* sRenderer = nullptr;
IDirect3DSurface9* sBackBufferCopy = nullptr;
IDirect3DSurface9* sFace = nullptr;
IDirect3DSurface9* sFaceCopy = nullptr;
bool sStarted = false;

// A system-memory surface of the given size to read a render target back into.
IDirect3DSurface9* MakeCopy(uint32 inWidth, uint32 inHeight, D3DFORMAT inFormat)
{
  IDirect3DTexture9* copy = nullptr;
  gD3DDevice->CreateTexture(inWidth, inHeight, 1, 0, inFormat, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  IDirect3DSurface9* level = nullptr;
  if (copy)
    copy->GetSurfaceLevel(0, &level);
  return level;
}

uint32_t CentreTexel(IDirect3DSurface9* inSurface, int32 inSize)
{
  uint32_t texel = 0;
  D3DLOCKED_RECT locked = {};
  if (inSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
    return 0;
  std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + (inSize / 2) * locked.Pitch + (inSize / 2) * 4, 4);
  inSurface->UnlockRect();
  return texel;
}

bool Start()
{
  if (sStarted)
    return sRenderer != nullptr;
  sStarted = true;
  // No start sector, so the loaded fixture's camera views draw.
  if (!ZBStartProgramAndLoad("zarnith_cube_map_bench",
                             "[Display]\r\nWidth = 1280\r\nHeight = 720\r\nFullscreen = 0\r\n"
                             "[Game]\r\nStartSector = NoStartSector\r\n",
                             u"FixtureReflect"))
    return false;
  sView = gWindowManager->mMainWindow;
  for (ZUObjectIterator<ZECubeMapRenderer> it(ZECubeMapRenderer::sClass, EOF_IsGarbage | EOF_IsTemplate);
       it.IsValid(); it.Next())
    sRenderer = it.GetCurrent();
  if (!sView || !sRenderer || !sRenderer->mRenderTarget)
  {
    sRenderer = nullptr;
    return false;
  }
  // The fixture's cube is 64 x 64; the benchmark draws faces of a size a game would use.
  ZOCubeTexture* cube = sRenderer->mRenderTarget;
  cube->mWidth = kFaceSize;
  cube->mHeight = kFaceSize;
  cube->RecreatePlatformResources();
  sRenderer->PostLoad();
  D3DSURFACE_DESC desc = {};
  gBackBuffer->GetDesc(&desc);
  sBackBufferCopy = MakeCopy(desc.Width, desc.Height, desc.Format);
  sFaceCopy = MakeCopy(kFaceSize, kFaceSize, D3DFMT_A8R8G8B8);
  if (IDirect3DCubeTexture9* device =
          cube->mPlatformTextureData
              ? static_cast<IDirect3DCubeTexture9*>(cube->mPlatformTextureData->GetDeviceTexture())
              : nullptr)
    device->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &sFace);
  // A main view that draws no camera views (the sector still loading) would time only a clear.
  if (!sBackBufferCopy || !sFaceCopy || !sFace || sRenderer->mFaceViews.GetLength() != 6 ||
      !sView->mShouldRenderCameraViews)
  {
    sRenderer = nullptr;
    return false;
  }
  return true;
}

void BM_CubeMapRenderFaces(benchmark::State& ioState)
{
  if (!Start())
  {
    ioState.SkipWithError(
        "no EGL device, another engine in this process, or FixtureReflect's renderer is missing");
    return;
  }
  // Once untimed: the first draw builds the material programs. The -z face must then show the
  // cyan block in its centre, or the benchmark would time faces that draw nothing.
  sRenderer->RenderFaces(sView);
  gD3DDevice->GetRenderTargetData(sFace, sFaceCopy);
  if ((CentreTexel(sFaceCopy, kFaceSize) & 0xFFFFFFu) != 0x00FFFFu)
  {
    ioState.SkipWithError("the -z face does not show the cyan block");
    return;
  }
  for (auto _ : ioState)
  {
    sRenderer->RenderFaces(sView);
    gD3DDevice->GetRenderTargetData(sFace, sFaceCopy);
  }
  ioState.counters["face"] = kFaceSize;
  // The donks the last pass's six face views gathered to draw.
  int64_t donks = 0;
  for (const ZUCameraView* view : sRenderer->mFaceViews)
    for (const ZUDrawLayer& layer : view->mLayers)
      donks += layer.mOpaque.GetLength() + layer.mTranslucent.GetLength() + layer.mDistortion.GetLength();
  ioState.counters["donks_drawn"] = double(donks);
}
BENCHMARK(BM_CubeMapRenderFaces)->Unit(benchmark::kMillisecond);

void BM_CubeMapMainViewFrame(benchmark::State& ioState)
{
  if (!Start())
  {
    ioState.SkipWithError(
        "no EGL device, another engine in this process, or FixtureReflect's renderer is missing");
    return;
  }
  gZarnith->mCubeMapRenderersNeedingUpdate.Clear();
  sView->Render();
  gD3DDevice->GetRenderTargetData(gBackBuffer, sBackBufferCopy);
  for (auto _ : ioState)
  {
    // Nothing ticks here, so the queue stays empty: the frame draws the main view alone.
    sView->Render();
    gD3DDevice->GetRenderTargetData(gBackBuffer, sBackBufferCopy);
  }
  // The donks the last frame's camera views gathered to draw.
  int64_t donks = 0;
  for (int32 i = 0; i < sView->mCameraViews.GetLength(); ++i)
    for (const ZUDrawLayer& layer : sView->mCameraViews[i].mLayers)
      donks += layer.mOpaque.GetLength() + layer.mTranslucent.GetLength() + layer.mDistortion.GetLength();
  ioState.counters["donks_drawn"] = double(donks);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CubeMapMainViewFrame)->Unit(benchmark::kMillisecond);
}  // namespace cube_map_bench
