// Textures on the GL device (Mesa's software rasterizer): ZRCreateTextureFromMips of a 1024 x
// 1024 DXT1 chain, ReadBackMips of it, ConvertRawDataToPNG of a 1024 x 1024 PNG, and
// ZRSetTexture of a texture whose sampler word the stage already holds (the cached path). Run
// one family at a time (--benchmark_filter): each starts an object model of its own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/common/ObjectModelBench.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/GLDevice.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/Textures.h"

namespace
{
bool Start(benchmark::State& ioState)
{
  static bool sStarted = false;
  static std::string sReason;
  if (!sStarted)
  {
    sStarted = true;
    if (D3DGLDeviceAvailable(&sReason))
    {
      ZBStartObjectModel();
      ZBUseCompiledScripts({"Engine", "Editor"});
      ZFLoadEngineDataTypes();
      D3DSetBackEnd(ED3DBE_GL);
      gD3D = Direct3DCreate9(D3D_SDK_VERSION);
      D3DPRESENT_PARAMETERS parameters = {};
      parameters.BackBufferWidth = 64;
      parameters.BackBufferHeight = 64;
      parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
      parameters.BackBufferCount = 1;
      parameters.Windowed = 1;
      gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MULTITHREADED, &parameters,
                         &gD3DDevice);
      gIsRendererReady = true;
    }
  }
  if (!gD3DDevice)
    ioState.SkipWithError(("no EGL device: " + sReason).c_str());
  return gD3DDevice != nullptr;
}

// A 1024 x 1024 DXT1 chain down to 1 x 1 (11 levels), its bytes a pattern.
ZO2DTexture* MakeChain()
{
  ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  texture->SetIsRoot(true);
  for (uint32 edge = 1024;; edge /= 2)
  {
    uint64 rowBytes = 0;
    uint32 rows = 0;
    ZRGetMipLayout(EPF_DXT1, edge, edge, rowBytes, rows);
    texture->mMips.InsertZeroed(texture->mMips.GetLength(), 1);
    ZCMipData& mip = texture->mMips.GetLast();
    mip.mFormat = EPF_DXT1;
    mip.mWidth = edge;
    mip.mHeight = edge;
    mip.mTexData.Clear(int32(rowBytes * rows));
    mip.mTexData.SetLength(int32(rowBytes * rows));
    for (int32 i = 0; i < mip.mTexData.GetLength(); ++i)
      mip.mTexData[i] = uint8(i * 37);
    if (edge == 1)
      break;
  }
  texture->mPixelFormat = EPF_DXT1;
  return texture;
}

void BM_CreateTextureFromMips1024DXT1(benchmark::State& ioState)
{
  if (!Start(ioState))
    return;
  ZO2DTexture* texture = MakeChain();
  int64_t levels = 0;
  for (auto _ : ioState)
  {
    ZUPlatform2DTextureData* data = ZRCreateTextureFromMips(texture->mMips, texture);
    // Bound for drawing once, as a loaded texture is: the upload happens at first use.
    gD3DDevice->SetTexture(0, data->GetDeviceTexture());
    gD3DDevice->SetTexture(0, nullptr);
    levels += data->GetDeviceTexture() ? data->GetDeviceTexture()->GetLevelCount() : 0;
    delete data;
  }
  texture->SetIsRoot(false);
  ioState.counters["levels/texture"] = double(levels) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CreateTextureFromMips1024DXT1)->Unit(benchmark::kMillisecond);

void BM_ReadBackMips1024DXT1(benchmark::State& ioState)
{
  if (!Start(ioState))
    return;
  ZO2DTexture* texture = MakeChain();
  ZUPlatform2DTextureData* data = ZRCreateTextureFromMips(texture->mMips, texture);
  ZUArray<ZCMipData> back;
  for (auto _ : ioState)
    data->ReadBackMips(back);
  // The last read: the bytes of every level it brought back.
  int64_t bytes = 0;
  for (int32 i = 0; i < back.GetLength(); ++i)
    bytes += back[i].mTexData.GetLength();
  ioState.counters["bytes_read"] = double(bytes);
  delete data;
  texture->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ReadBackMips1024DXT1)->Unit(benchmark::kMillisecond);

void BM_ConvertRawDataToPNG1024(benchmark::State& ioState)
{
  if (!Start(ioState))
    return;
  IDirect3DTexture9* picture = nullptr;
  gD3DDevice->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture, nullptr);
  ID3DXBuffer* buffer = nullptr;
  D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_PNG, picture, nullptr);
  const uint8* bytes = static_cast<const uint8*>(buffer->GetBufferPointer());
  ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  texture->SetIsRoot(true);
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    texture->mRawTextureData.Assign(int32(buffer->GetBufferSize()), bytes);
    texture->mMips.Clear(0);
    texture->mWidth = 1024;
    texture->mHeight = 1024;
    texture->mMipCount = 1;
    ioState.ResumeTiming();
    texture->ConvertRawDataToPNG();
  }
  // The last conversion's device texture: the texels of its level 0.
  double texels = 0.0;
  IDirect3DSurface9* level = nullptr;
  if (texture->mPlatformTextureData && texture->mPlatformTextureData->GetDeviceTexture() &&
      SUCCEEDED(static_cast<IDirect3DTexture9*>(texture->mPlatformTextureData->GetDeviceTexture())
                    ->GetSurfaceLevel(0, &level)) &&
      level)
  {
    D3DSURFACE_DESC desc = {};
    if (SUCCEEDED(level->GetDesc(&desc)))
      texels = double(desc.Width) * double(desc.Height);
    level->Release();
  }
  ioState.counters["texels_on_device"] = texels;
  texture->DeletePlatformTextureData();
  texture->SetIsRoot(false);
  buffer->Release();
  picture->Release();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ConvertRawDataToPNG1024)->Unit(benchmark::kMillisecond);

void BM_SetTextureWithTheStagesWord(benchmark::State& ioState)
{
  if (!Start(ioState))
    return;
  ZO2DTexture* texture = MakeChain();
  texture->mFilterType = ETFT_Linear;
  texture->UpdateSamplerStateCache();
  texture->CreatePlatformResources();
  ZRSetTexture(0, texture);
  for (auto _ : ioState)
    ZRSetTexture(0, texture);
  // The stage keeps the texture's sampler word: the cached path set no sampler state.
  const bool bound = texture->mPlatformTextureData && texture->mPlatformTextureData->GetDeviceTexture();
  ioState.counters["stage_holds_word"] = bound && gSamplerStateCache[0] == texture->mSamplerStateCache ? 1.0 : 0.0;
  texture->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SetTextureWithTheStagesWord);
}  // namespace
