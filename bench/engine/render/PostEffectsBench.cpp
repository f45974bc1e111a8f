// The post effects on the GL device (Mesa's software rasterizer) at 1280 x 720 with the shipped
// effect shaders, each alone and the whole chain: the plain copy, bloom (bright pass, both blurs
// and the composite), depth of field and motion blur. Every iteration ends with the back buffer
// read back so the time is the device's work, not its queueing; BM_ReadBackAlone is that part. Run with LP_NUM_THREADS set to
// the cores to use. Goals (8 threads): the whole frame with post-processing and bloom within
// 12 ms, of which the chain is a part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/common/ObjectModelBench.h"
#include "bench/engine/render/BackBufferProbe.h"
#include "bench/engine/render/GLBenchDevice.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "d3d/standin/GLDevice.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Textures.h"

namespace post_effects_bench
{
constexpr int32 kWidth = 1280;
constexpr int32 kHeight = 720;
constexpr uint32_t kReadBackColour = 0xFF2A5C93u;
IDirect3DSurface9* sProbeCopy = nullptr;
bool sStarted = false;

ZCShaderEngineSwitches PostProcessingOn()
{
  ZCShaderEngineSwitches switches;
  switches.mUsePostProcessing = 1;
  return switches;
}

ZOTexture* MakeSceneTexture(const ZChar* inName)
{
  ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(inName), nullptr);
  texture->SetIsRoot(true);
  texture->mWidth = kWidth;
  texture->mHeight = kHeight;
  texture->mMipCount = 1;
  texture->mPixelFormat = EPF_A8R8G8B8;
  texture->mIsRenderTarget = 1;
  texture->CreatePlatformResources();
  return texture;
}

// Waits for the device: the back buffer read back whole (BM_ReadBackAlone times this alone, to
// be taken off the others).
void Finish()
{
  gD3DDevice->GetRenderTargetData(gBackBuffer, sProbeCopy);
}

uint32_t CentrePixel()
{
  Finish();
  D3DLOCKED_RECT locked = {};
  if (sProbeCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
    return 0;
  uint32_t pixel = 0;
  std::memcpy(&pixel, static_cast<const uint8_t*>(locked.pBits) + (kHeight / 2) * locked.Pitch + (kWidth / 2) * 4, 4);
  sProbeCopy->UnlockRect();
  return pixel;
}

// Pixels of a system-memory A8R8G8B8 surface whose colour (alpha aside) is not inColour's:
// with black, the pixels with any colour.
int64_t CountLitPixels(IDirect3DSurface9* inCopy, uint32_t inColour = 0)
{
  D3DSURFACE_DESC desc = {};
  D3DLOCKED_RECT locked = {};
  if (inCopy->GetDesc(&desc) != D3D_OK || inCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
    return 0;
  int64_t lit = 0;
  for (UINT y = 0; y < desc.Height; ++y)
  {
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
    for (UINT x = 0; x < desc.Width; ++x)
    {
      uint32_t pixel = 0;
      std::memcpy(&pixel, row + x * 4, 4);
      lit += (pixel & 0x00FFFFFFu) != (inColour & 0x00FFFFFFu) ? 1 : 0;
    }
  }
  inCopy->UnlockRect();
  return lit;
}

// The back buffer in one colour, so that the pixels a timed run leaves there are its own.
void ClearBackBuffer(uint32_t inColour)
{
  ZRSetRenderTarget(0, nullptr, 0);
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, inColour, 1.0f, 0);
}

// The lit pixels of the back buffer as the last Finish read it.
double BackBufferLitPixels()
{
  return double(CountLitPixels(sProbeCopy));
}

double BackBufferPixelsNotOf(uint32_t inColour)
{
  return double(CountLitPixels(sProbeCopy, inColour));
}

bool Start()
{
  if (sStarted)
    return gD3DDevice != nullptr;
  sStarted = true;
  std::string reason;
  if (!D3DGLDeviceAvailable(&reason))
    return false;
  setenv("MESA_SHADER_CACHE_DIR", ZARNITH_GL_SHADER_CACHE, 0);
  ZFInitCRCTable();
  ZFInitIDTable();
  ZFInitObjectTables();
  std::string bin = std::string(ZB_ENGINE_FOLDER).append("/../bin");
  std::replace(bin.begin(), bin.end(), '/', '\\');
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(ZBWide(bin).c_str());
  manager->Init(u"Velmora");
  ZBUseCompiledScripts({"Engine", "Editor"});
  ZFLoadEngineDataTypes();

  D3DSetBackEnd(ED3DBE_GL);
  gFullscreen = 0;
  if (ZRCreateDevice(nullptr, kWidth, kHeight) != 1)
    return false;
  gScreenWidth = kWidth;
  gScreenHeight = kHeight;
  gD3DDevice->SetDepthStencilSurface(nullptr);
  gZarnith = static_cast<ZOZarnith*>(
      ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->SetIsRoot(true);
  ZOContainer* container = ZFCreateContainerAtPath(u"PostEffectsBenchTable", nullptr, nullptr);
  container->SetIsRoot(true);
  gZarnith->mShaderTable = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), container);
  ZRInitStartupScreenShaders();
  ZRCreateFixedVertexDeclarations();
  ZRInitFixedShaders();
  gZarnith->mEngineTextures.mSceneTexture = MakeSceneTexture(u"RenderSceneTexture");
  gZarnith->mEngineTextures.mPostProcessSceneTexture = MakeSceneTexture(u"PostProcessSceneTexture");
  ZRCreatePostProcessTextures(kWidth, kHeight);
  ZRSetShaderEngineSwitchesReader(&PostProcessingOn);
  sProbeCopy = ZBMakeBackBufferProbe();
  if (!sProbeCopy)
    return false;
  // The scene in one colour; the plain copy must bring it to the back buffer (this also makes
  // the driver build its programs before anything is timed).
  ZRSetRenderTarget(0, gZarnith->mEngineTextures.mSceneTexture, 0);
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF4080BFu, 1.0f, 0);
  ZRSetRenderTarget(0, nullptr, 0);
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ZRApplyPostEffects(1);
  const uint32_t centre = CentrePixel();
  return centre == 0xFF4080BFu;
}

struct Effects
{
  int32 mBloom;
  int32 mDepthOfField;
  int32 mMotionBlur;
};

void RunChain(benchmark::State& ioState, const Effects& inEffects)
{
  if (!Start())
  {
    ioState.SkipWithError("no EGL device, or the plain copy did not reach the back buffer");
    return;
  }
  gBloomEnabled = inEffects.mBloom;
  gDepthOfFieldEnabled = inEffects.mDepthOfField;
  gMotionBlurEnabled = inEffects.mMotionBlur;
  // Once untimed: the first draw of each effect's program builds it in the driver.
  ZRApplyPostEffects(1);
  Finish();
  ClearBackBuffer();
  for (auto _ : ioState)
  {
    ZRApplyPostEffects(1);
    Finish();
  }
  ioState.counters["pixels_drawn"] = BackBufferLitPixels();
  gBloomEnabled = 0;
  gDepthOfFieldEnabled = 0;
  gMotionBlurEnabled = 0;
}

void BM_PostEffectsPlainCopy(benchmark::State& ioState)
{
  RunChain(ioState, {0, 0, 0});
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PostEffectsPlainCopy)->Unit(benchmark::kMillisecond);

void BM_PostEffectsBloom(benchmark::State& ioState)
{
  RunChain(ioState, {1, 0, 0});
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PostEffectsBloom)->Unit(benchmark::kMillisecond);

void BM_PostEffectsDepthOfField(benchmark::State& ioState)
{
  RunChain(ioState, {0, 1, 0});
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PostEffectsDepthOfField)->Unit(benchmark::kMillisecond);

void BM_PostEffectsMotionBlur(benchmark::State& ioState)
{
  RunChain(ioState, {0, 0, 1});
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PostEffectsMotionBlur)->Unit(benchmark::kMillisecond);

// The bright pass with both blurs alone: the composite goes into the small first bloom target
// (a few thousand pixels), so the chain's bloom time less this one is the full-size composite.
void BM_BloomBrightPassAndBlurs(benchmark::State& ioState)
{
  if (!Start())
  {
    ioState.SkipWithError("no EGL device, or the plain copy did not reach the back buffer");
    return;
  }
  ZOTexture* scene = gZarnith->mEngineTextures.mSceneTexture;
  ZRApplyBloom(scene, gBloomTextures[0]);
  Finish();
  // The target black, then what the timed runs composite into it, read back.
  ZRSetRenderTarget(0, gBloomTextures[0], 0);
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ZRSetRenderTarget(0, nullptr, 0);
  for (auto _ : ioState)
  {
    ZRApplyBloom(scene, gBloomTextures[0]);
    Finish();
  }
  double lit = 0.0;
  IDirect3DSurface9* target = nullptr;
  IDirect3DTexture9* copy = nullptr;
  IDirect3DSurface9* copyLevel = nullptr;
  D3DSURFACE_DESC desc = {};
  if (gBloomTextures[0] && gBloomTextures[0]->mPlatformTextureData &&
      static_cast<IDirect3DTexture9*>(gBloomTextures[0]->mPlatformTextureData->GetDeviceTexture())
              ->GetSurfaceLevel(0, &target) == D3D_OK &&
      target->GetDesc(&desc) == D3D_OK &&
      gD3DDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
          D3D_OK &&
      copy->GetSurfaceLevel(0, &copyLevel) == D3D_OK && gD3DDevice->GetRenderTargetData(target, copyLevel) == D3D_OK)
    lit = double(CountLitPixels(copyLevel));
  if (copyLevel)
    copyLevel->Release();
  if (copy)
    copy->Release();
  if (target)
    target->Release();
  ioState.counters["pixels_drawn"] = lit;
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_BloomBrightPassAndBlurs)->Unit(benchmark::kMillisecond);

void BM_PlainCopyAlone(benchmark::State& ioState)
{
  if (!Start())
  {
    ioState.SkipWithError("no EGL device, or the plain copy did not reach the back buffer");
    return;
  }
  ZOTexture* scene = gZarnith->mEngineTextures.mSceneTexture;
  ClearBackBuffer();
  for (auto _ : ioState)
  {
    ZRCopyToTarget(scene, nullptr, 0);
    Finish();
  }
  ioState.counters["pixels_drawn"] = BackBufferLitPixels();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PlainCopyAlone)->Unit(benchmark::kMillisecond);

void BM_ReadBackAlone(benchmark::State& ioState)
{
  if (!Start())
  {
    ioState.SkipWithError("no EGL device, or the plain copy did not reach the back buffer");
    return;
  }
  // A colour of its own in the back buffer: the read-back pixels that hold it.
  ZRSetRenderTarget(0, nullptr, 0);
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kReadBackColour, 1.0f, 0);
  for (auto _ : ioState)
    Finish();
  D3DLOCKED_RECT locked = {};
  int64_t read = 0;
  if (sProbeCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
  {
    for (int32 y = 0; y < kHeight; ++y)
      for (int32 x = 0; x < kWidth; ++x)
      {
        uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        read += pixel == kReadBackColour ? 1 : 0;
      }
    sProbeCopy->UnlockRect();
  }
  ioState.counters["pixels_read"] = double(read);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ReadBackAlone)->Unit(benchmark::kMillisecond);
}  // namespace post_effects_bench
