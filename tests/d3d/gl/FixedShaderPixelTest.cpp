// The fixed shaders' pixels on the GL device: a start-up picture fitted into 640 x 480 keeps its
// 16:9 shape between black bars, a user-interface quad in pixel positions covers exactly its
// rectangle, and resolving a multisampled diagonal edge leaves blended pixels in the scene
// texture.
#include "tests/d3d/gl/FixedShaderGLFixture.h"

#include "engine/render/FrameSeams.h"

namespace
{
class FixedShaderPixelTest : public ZTFixedShaderGLTest
{
protected:
  // The first and last rows (top down) of column inX that hold inColor; -1 when none does.
  static std::pair<int32, int32> RowsOf(const std::vector<uint32_t>& inPixels, int32 inWidth, int32 inHeight,
                                        int32 inX, uint32_t inColor)
  {
    int32 first = -1;
    int32 last = -1;
    for (int32 y = 0; y < inHeight; ++y)
      if ((inPixels[size_t(y * inWidth + inX)] & 0xFFFFFFu) == (inColor & 0xFFFFFFu))
      {
        first = first < 0 ? y : first;
        last = y;
      }
    return {first, last};
  }
};

TEST_F(FixedShaderPixelTest, StartupPictureKeepsItsShapeBetweenBlackBars)
{
  ZO2DTexture* picture = MakePicture(16, 16, 0xFF20C040u);
  ZOObject* pictures[1] = {picture};
  ZRSetCullMode(1);  // as a new device starts: clockwise faces culled
  ZRShowStartupScreens(pictures, 0, 1, 0.0f);
  const std::vector<uint32_t> pixels = Read(mTarget);
  // 640 wide at 16:9 is 360 high: 60 black rows above and below.
  for (int32 x : {0, 320, 639})
  {
    EXPECT_EQ(RowsOf(pixels, 640, 480, x, 0xFF20C040u), std::make_pair(60, 419)) << x;
    EXPECT_EQ(pixels[size_t(59 * 640 + x)] & 0xFFFFFFu, 0u) << x;
    EXPECT_EQ(pixels[size_t(420 * 640 + x)] & 0xFFFFFFu, 0u) << x;
  }
}

TEST_F(FixedShaderPixelTest, UserInterfaceQuadCoversExactlyItsRectangle)
{
  ZO2DTexture* picture = MakePicture(4, 4, 0xFFFF8000u);
  // The device's own depth buffer is smaller than the target.
  mDevice->SetDepthStencilSurface(nullptr);
  ZRBeginScene();
  ZRClear(1, ZCByteColor(0, 0, 255, 255), 1.0f, 0);
  ZRSetViewport(ZCRect(0.0f, 0.0f, 640.0f, 480.0f));
  ZRBindUIShader(2);
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  ZRSetVertexShaderConstants(46, white, 1);
  ZRSetTexture(0, picture);
  ZRSetCullMode(0);
  struct UIVertex
  {
    float mX, mY, mZ, mW;
    uint32_t mColor;
    float mU, mV;
  };
  // Pixels 100..299 across, 50..149 down.
  const UIVertex quad[4] = {{100, 50, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                            {300, 50, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                            {100, 150, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                            {300, 150, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
  ZRDrawPrimitiveUP(4, 2, quad, int32(sizeof(UIVertex)));
  ZREndScene();
  const std::vector<uint32_t> pixels = Read(mTarget);
  int32 inside = 0;
  int32 stray = 0;
  for (int32 y = 0; y < 480; ++y)
    for (int32 x = 0; x < 640; ++x)
    {
      const bool orange = (pixels[size_t(y * 640 + x)] & 0xFFFFFFu) == 0xFF8000u;
      const bool within = x >= 100 && x < 300 && y >= 50 && y < 150;
      inside += within && orange ? 1 : 0;
      stray += within != orange ? 1 : 0;
    }
  EXPECT_EQ(pixels[size_t(100 * 640 + 200)], 0xFFFF8000u);
  EXPECT_EQ(inside, 200 * 100);
  EXPECT_EQ(stray, 0);
  ZRSetTexture(0, nullptr);
}

TEST_F(FixedShaderPixelTest, ResolvingAMultisampledEdgeLeavesBlendedPixels)
{
  ZO2DTexture* scene = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(u"RenderSceneTexture"), nullptr);
  scene->SetIsRoot(true);
  mRooted.push_back(scene);
  scene->mWidth = 64;
  scene->mHeight = 64;
  scene->mMipCount = 1;
  scene->mPixelFormat = EPF_A8R8G8B8;
  scene->mIsRenderTarget = 1;
  scene->mSamplesCount = 2;  // level 2: four samples
  scene->CreatePlatformResources();
  ASSERT_NE(scene->mPlatformTextureData, nullptr);
  ASSERT_NE(gMSAARenderTarget, nullptr);
  gZarnith->mEngineTextures.mSceneTexture = scene;

  mDevice->SetDepthStencilSurface(nullptr);
  ASSERT_EQ(mDevice->SetRenderTarget(0, gMSAARenderTarget), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  Use(mVertexShader, mColorPS);
  mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // A white triangle whose long edge runs corner to corner.
  const GLTestVertex triangle[3] = {{-1, 1, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                    {1, 1, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                    {1, -1, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
  ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(GLTestVertex)), D3D_OK);
  ZRResolveMSAA();

  IDirect3DSurface9* sceneSurface = nullptr;
  auto* sceneTexture = static_cast<IDirect3DTexture9*>(scene->mPlatformTextureData->GetDeviceTexture());
  ASSERT_EQ(sceneTexture->GetSurfaceLevel(0, &sceneSurface), D3D_OK);
  const std::vector<uint32_t> pixels = Read(sceneSurface);
  sceneSurface->Release();
  int32 blended = 0;
  for (uint32_t pixel : pixels)
  {
    const int red = Channel(pixel, 16);
    blended += red > 16 && red < 239 ? 1 : 0;
  }
  EXPECT_GT(blended, 32);  // about one per row along the diagonal
  EXPECT_EQ(Channel(pixels[size_t(2 * 64 + 61)], 16), 255);  // inside
  EXPECT_EQ(Channel(pixels[size_t(61 * 64 + 2)], 16), 0);    // outside
  gZarnith->mEngineTextures.mSceneTexture = nullptr;
}
}  // namespace
