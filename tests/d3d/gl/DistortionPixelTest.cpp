// The distortion composite's pixels on the GL device with the shipped shader: the scene copy is
// read through the offsets texture, so a block moves by exactly the offsets' one texel, along
// the axis of the channel that holds it, and stays where it was without offsets.
#include "tests/d3d/gl/FixedShaderGLFixture.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/PostEffects.h"
#include "engine/render/Textures.h"

namespace
{
// A side of 255 texels makes the smallest clear value (1/255) exactly one texel.
constexpr int32 kSide = 255;
constexpr RECT kBlock = {100, 120, 104, 124};

class DistortionPixelTest : public ZTFixedShaderGLTest
{
protected:
  DistortionPixelTest() : ZTFixedShaderGLTest(kSide, kSide) {}
  void SetUp() override
  {
    ZTFixedShaderGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The fixture's depth buffer has another size than the targets; the composite draws without.
    mDevice->SetDepthStencilSurface(nullptr);
    ASSERT_NE(gDistortionPixelShader, nullptr);
  }
};

TEST_F(DistortionPixelTest, TheCompositeMovesTheSceneByTheOffsetsOneTexel)
{
  struct Case
  {
    const char* mName;
    uint32_t mOffsets;  // red: across, green: down, each 1/255 of the texture a step
    int32 mDX;
    int32 mDY;
  };
  // The shader reads the scene at the pixel plus the offset, so the image moves against it.
  const Case cases[] = {{"no offsets", 0x00000000u, 0, 0},
                        {"one texel across", 0x00010000u, -1, 0},
                        {"one texel down", 0x00000100u, 0, -1}};
  ZOTexture* scene = MakeRenderTexture(EPF_A8R8G8B8);
  ZOTexture* offsets = MakeRenderTexture(EPF_G16R16F);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Fill(scene, 0xFF000000u, &kBlock, 0xFFFFFFFFu);
    Fill(offsets, c.mOffsets);
    ZRSetRenderTarget(0, nullptr, 0);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1.0f, 0), D3D_OK);
    // The pass's tail: offsets on stage 1, the composite's shaders, the scene copy on stage 0.
    ZRSetTexture(1, offsets);
    ZRSetDistortionCompositeShaders();
    ZRSetAlphaBlendEnable(0);
    ZRSetTexture(0, scene);
    ZRDrawFullScreenQuad();
    const std::vector<uint32_t> pixels = Read(mTarget);
    ASSERT_EQ(pixels.size(), size_t(kSide * kSide));
    int32 wrong = 0;
    for (int32 y = 0; y < kSide; ++y)
      for (int32 x = 0; x < kSide; ++x)
      {
        const bool inBlock = x >= kBlock.left + c.mDX && x < kBlock.right + c.mDX && y >= kBlock.top + c.mDY &&
                             y < kBlock.bottom + c.mDY;
        const uint32_t expected = inBlock ? 0xFFFFFFu : 0u;
        if ((pixels[size_t(y * kSide + x)] & 0xFFFFFFu) != expected && ++wrong <= 4)
        {
          ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << pixels[size_t(y * kSide + x)];
        }
      }
    EXPECT_EQ(wrong, 0);
  }
}
}  // namespace
