// The post effects' pixels on the GL device with the shipped effect shaders: the plain copy is
// the scene, bloom above a threshold the image holds nowhere leaves it alone and spreads a
// bright spot, depth of field smears an edge out of focus, motion blur without motion keeps the
// image, "SHOWDEPTH" shows the velocity texture, and a texture region fills its target.
#include "tests/d3d/gl/FixedShaderGLFixture.h"

#include <algorithm>
#include <filesystem>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "d3d/D3DTextures.h"
#include "engine/core/Zarnith.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Textures.h"
#include "foundation/object/GarbageCollecting.h"

namespace
{
constexpr int32 kWidth = 320;
constexpr int32 kHeight = 180;
constexpr uint32_t kSceneColor = 0xFF4080BFu;  // (64, 128, 191)

ZCShaderEngineSwitches PostProcessingOn()
{
  ZCShaderEngineSwitches switches;
  switches.mUsePostProcessing = 1;
  return switches;
}

class PostEffectPixelTest : public ZTFixedShaderGLTest
{
protected:
  PostEffectPixelTest() : ZTFixedShaderGLTest(kWidth, kHeight) {}
  void SetUp() override
  {
    ZTFixedShaderGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The depth buffer is smaller than the targets: none, as the post effects draw without.
    mDevice->SetDepthStencilSurface(nullptr);
    ASSERT_NE(gFinalPassPixelShader, nullptr);

    gZarnith->mEngineTextures.mSceneTexture = MakeRenderTexture(EPF_A8R8G8B8, ZUID(u"RenderSceneTexture"));
    gZarnith->mEngineTextures.mPostProcessSceneTexture = MakeRenderTexture(EPF_A8R8G8B8, ZUID(u"PostProcessSceneTexture"));
    ZRCreatePostProcessTextures(kWidth, kHeight);
    ASSERT_NE(gBloomTextures[1], nullptr);
    ZRSetShaderEngineSwitchesReader(&PostProcessingOn);
  }
  void TearDown() override
  {
    if (mDevice)
    {
      ZRSetShaderEngineSwitchesReader(nullptr);
      gBloomEnabled = 0;
      gBloomThreshold = 1.0f;
      gDepthOfFieldEnabled = 0;
      gDepthOfFieldParams = {4.0f, 5.0f, 0.01f};
      gMotionBlurEnabled = 0;
      gShowDepth = 0;
      gHistoryPixelVelocityTexture = 0;
      gAccumulationPixelVelocityTexture = 2;
      for (ZOTexture** texture : {&gBrightPassFilterTexture, &gBloomTextures[0], &gBloomTextures[1],
                                  &gPixelVelocityTextures[0], &gPixelVelocityTextures[1], &gPixelVelocityTextures[2]})
      {
        if (*texture)
          (*texture)->SetIsRoot(false);
        *texture = nullptr;
      }
      if (gZarnith)
        gZarnith->mEngineTextures = ZCEngineTextures();
    }
    ZTFixedShaderGLTest::TearDown();
  }

  ZOTexture* Scene() const { return gZarnith->mEngineTextures.mSceneTexture; }

  std::vector<uint32_t> RunChain()
  {
    ZRSetRenderTarget(0, nullptr, 0);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0);
    ZRApplyPostEffects(1);
    return Read(mTarget);
  }
  static int32 MaxChannelDifference(uint32_t inA, uint32_t inB)
  {
    int32 most = 0;
    for (int shift : {0, 8, 16})
      most = std::max(most, std::abs(Channel(inA, shift) - Channel(inB, shift)));
    return most;
  }
  static uint32_t At(const std::vector<uint32_t>& inPixels, int32 inX, int32 inY)
  {
    return inPixels[size_t(inY * kWidth + inX)];
  }

};

TEST_F(PostEffectPixelTest, PlainCopyAndBloomAboveEveryPixelKeepTheScene)
{
  // Left half the scene colour, right half dark red: the copy keeps both exactly where they are.
  const RECT right = {kWidth / 2, 0, kWidth, kHeight};
  struct Case
  {
    const char* mName;
    int32 mBloom;
    int32 mTolerance;
  };
  const Case cases[] = {{"all effects off", 0, 1}, {"bloom, threshold 1.0", 1, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Fill(Scene(), kSceneColor, &right, 0xFF400000u);
    gBloomEnabled = c.mBloom;
    // The cull mode the device starts with (and the last draw may leave): the quads are drawn
    // whatever it is.
    ZRSetCullMode(1);
    const std::vector<uint32_t> pixels = RunChain();
    int32 worst = 0;
    for (int32 y = 0; y < kHeight; ++y)
      for (int32 x = 0; x < kWidth; ++x)
        worst = std::max(worst, MaxChannelDifference(At(pixels, x, y), x < kWidth / 2 ? kSceneColor : 0xFF400000u));
    EXPECT_LE(worst, c.mTolerance);
  }
}

TEST_F(PostEffectPixelTest, BloomSpreadsABrightSpotBeyondItsEdge)
{
  const RECT spot = {kWidth / 2 - 8, kHeight / 2 - 8, kWidth / 2 + 8, kHeight / 2 + 8};
  Fill(Scene(), 0xFF000000u, &spot, 0xFFFFFFFFu);
  gBloomEnabled = 1;
  gBloomThreshold = 0.5f;
  const std::vector<uint32_t> pixels = RunChain();
  // Pixels outside the spot glow, less the farther they are; a corner stays black.
  const int32 near = Channel(At(pixels, kWidth / 2 + 12, kHeight / 2), 16);
  const int32 far = Channel(At(pixels, kWidth / 2 + 40, kHeight / 2), 16);
  EXPECT_GT(near, 0);
  EXPECT_GE(near, far);
  EXPECT_EQ(At(pixels, 2, 2) & 0xFFFFFFu, 0u);
  EXPECT_EQ(At(pixels, kWidth / 2, kHeight / 2) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(PostEffectPixelTest, DepthOfFieldSmearsAnEdgeOutOfFocusAndOnlyThen)
{
  // The velocity texture holds depth 0; the focus decides how far from it the image blurs.
  struct Case
  {
    const char* mName;
    float mFocus;
    bool mBlurred;
  };
  const Case cases[] = {{"in focus", 0.0f, false}, {"out of focus", 100.0f, true}};
  const RECT right = {kWidth / 2, 0, kWidth, kHeight};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Fill(Scene(), 0xFF000000u, &right, 0xFFFFFFFFu);
    gDepthOfFieldEnabled = 1;
    gDepthOfFieldParams = {8.0f, c.mFocus, 1.0f};
    const std::vector<uint32_t> pixels = RunChain();
    const int32 nearEdge = Channel(At(pixels, kWidth / 2 - 3, kHeight / 2), 16);
    EXPECT_EQ(nearEdge > 16, c.mBlurred) << nearEdge;
    // Farther from the edge than the widest tap (16 pixels here), each side keeps its colour.
    EXPECT_EQ(Channel(At(pixels, kWidth / 4, kHeight / 2), 16), 0);
    EXPECT_EQ(Channel(At(pixels, 3 * kWidth / 4, kHeight / 2), 16), 255);
  }
}

TEST_F(PostEffectPixelTest, MotionBlurWithoutMotionKeepsTheImageAndShowDepthShowsVelocity)
{
  Fill(Scene(), kSceneColor);
  gMotionBlurEnabled = 1;
  std::vector<uint32_t> pixels = RunChain();
  EXPECT_LE(MaxChannelDifference(At(pixels, kWidth / 2, kHeight / 2), kSceneColor), 1);
  // The blurred image is the scene texture now.
  gMotionBlurEnabled = 0;
  gShowDepth = 1;
  pixels = RunChain();
  // No velocity and depth 0 drawn: black over the whole image.
  EXPECT_EQ(At(pixels, kWidth / 2, kHeight / 2) & 0xFFFFFFu, 0u);
  EXPECT_EQ(At(pixels, 1, 1) & 0xFFFFFFu, 0u);
}

TEST_F(PostEffectPixelTest, TextureRegionFillsTheTargetWithTheSubRectangle)
{
  // Four quadrants; the lower right one copied over the whole back buffer.
  const RECT lowerRight = {kWidth / 2, kHeight / 2, kWidth, kHeight};
  Fill(Scene(), 0xFF102030u, &lowerRight, 0xFF80C040u);
  ZRDrawTextureRegion(Scene(), nullptr, 0.5f, 0.5f, 1.0f, 1.0f);
  const std::vector<uint32_t> pixels = Read(mTarget);
  int32 other = 0;
  for (uint32_t pixel : pixels)
    other += (pixel & 0xFFFFFFu) != 0x80C040u ? 1 : 0;
  EXPECT_EQ(other, 0) << std::hex << pixels[0];
}
}  // namespace

namespace
{
TEST_F(PostEffectPixelTest, ClearingTheFrameHistoryZeroesEveryVelocityTexture)
{
  for (ZOTexture* velocity : gPixelVelocityTextures)
  {
    ZRSetRenderTarget(0, velocity, 0);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0), D3D_OK);
  }
  ZRClearFrameHistoryTextures();
  for (ZOTexture* velocity : gPixelVelocityTextures)
  {
    IDirect3DSurface9* surface = nullptr;
    auto* texture = static_cast<IDirect3DTexture9*>(velocity->mPlatformTextureData->GetDeviceTexture());
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    const std::vector<uint8_t> bytes = ReadBytes(surface, 8);
    surface->Release();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t(0)), std::ptrdiff_t(bytes.size()));
  }
}
}  // namespace
