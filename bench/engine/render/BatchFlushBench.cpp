// The 2D batch on the GL device at 1280 x 720: a flush of 10,000 textured, translucent quads of
// 16 x 16 pixels spread over the screen. One batch holds at most 49,996 triangle indices (8,332
// quads), so the quads go out as two kept batches of 5,000. Every iteration ends with the back
// buffer read back, so the time is the device's work; BM_ReadBackAlone (PostEffectsBench) is
// that part. Run with LP_NUM_THREADS set to the cores to use.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/engine/render/GLBenchDevice.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/Textures.h"

namespace
{
constexpr int32 kQuads = 10000;
constexpr int32 kQuadsPerBatch = 5000;
constexpr float kQuadSize = 16.0f;

// A 64 x 64 picture, half-transparent white.
ZO2DTexture* MakePicture()
{
  constexpr uint32 kSide = 64;
  ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  texture->SetIsRoot(true);
  texture->mMips.InsertZeroed(0, 1);
  ZCMipData& mip = texture->mMips[0];
  mip.mFormat = EPF_A8R8G8B8;
  mip.mWidth = kSide;
  mip.mHeight = kSide;
  mip.mPitch = int32(kSide * 4);
  mip.mTexData.Clear(int32(kSide * kSide * 4));
  mip.mTexData.SetLength(int32(kSide * kSide * 4));
  const uint32_t colour = 0x80FFFFFFu;
  for (uint32 i = 0; i < kSide * kSide; ++i)
    std::memcpy(mip.mTexData.GetBasePtr() + i * 4, &colour, 4);
  texture->mWidth = kSide;
  texture->mHeight = kSide;
  texture->mMipCount = 1;
  texture->mPixelFormat = EPF_A8R8G8B8;
  texture->CreatePlatformResources();
  return texture;
}

// Quads inFirst .. inFirst + kQuadsPerBatch - 1 of a 100 x 100 grid stretched over the screen.
void FillBatch(ZUPrimitiveBatch& ioBatch, ZOTexture* inTexture, int32 inFirst)
{
  ioBatch.SetTextureState(inTexture, EBM_Translucent, nullptr, ZCRect(0.0f, 0.0f, 0.0f, 0.0f));
  for (int32 quad = inFirst; quad < inFirst + kQuadsPerBatch; ++quad)
  {
    const float x = float(quad % 100) * (1280.0f - kQuadSize) / 99.0f;
    const float y = float(quad / 100) * (720.0f - kQuadSize) / 99.0f;
    const ZCByteColor colour(uint8(quad * 7), uint8(quad * 13), uint8(quad * 29), 255);
    const int32 topLeft = ioBatch.AddVertex(x, y, 0.0f, 0.0f, 0.0f, colour);
    const int32 topRight = ioBatch.AddVertex(x + kQuadSize, y, 0.0f, 1.0f, 0.0f, colour);
    const int32 bottomRight = ioBatch.AddVertex(x + kQuadSize, y + kQuadSize, 0.0f, 1.0f, 1.0f, colour);
    const int32 bottomLeft = ioBatch.AddVertex(x, y + kQuadSize, 0.0f, 0.0f, 1.0f, colour);
    ioBatch.AddTriangle(topRight, topLeft, bottomLeft);
    ioBatch.AddTriangle(bottomRight, topRight, bottomLeft);
  }
}

void BM_FlushTenThousandQuads1280x720(benchmark::State& ioState)
{
  if (!post_effects_bench::Start())
  {
    ioState.SkipWithError("no EGL device, or the plain copy did not reach the back buffer");
    return;
  }
  ZOTexture* texture = MakePicture();
  // Kept after each flush, so every iteration draws the same quads without building them again.
  ZUPrimitiveBatch first(1, 1);
  ZUPrimitiveBatch second(1, 1);
  FillBatch(first, texture, 0);
  FillBatch(second, texture, kQuadsPerBatch);
  ZRSetRenderTarget(0, nullptr, 0);
  ZRSetDepthStencilEnabled(0);
  ZRSetViewport(ZCRect(0.0f, 0.0f, 1280.0f, 720.0f));
  ZRSetCullMode(0);
  auto draw = [&] {
    ZRBeginScene();
    first.Flush(1);
    second.Flush(1);
    ZREndScene();
    post_effects_bench::Finish();
  };
  // Once untimed, on black: the first draw builds the program in the driver and uploads the
  // texture, and shows that the quads reach the back buffer (they cover the centre).
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  draw();
  if ((post_effects_bench::CentrePixel() & 0xFFFFFFu) == 0)
  {
    ioState.SkipWithError("the quads did not reach the back buffer");
    texture->SetIsRoot(false);
    return;
  }
  // The timed draws start on black: the lit pixels at the end are theirs.
  post_effects_bench::ClearBackBuffer();
  for (auto _ : ioState)
    draw();
  ioState.counters["pixels_drawn"] = post_effects_bench::BackBufferLitPixels();
  ioState.SetItemsProcessed(ioState.iterations() * kQuads);
  ZRSetDepthStencilEnabled(1);
  texture->SetIsRoot(false);
}
// The device works on the rasterizer's own threads: wall time is the measure.
BENCHMARK(BM_FlushTenThousandQuads1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
