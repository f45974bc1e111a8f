// Text and 2D fills on the GL device: a filled rectangle covers exactly its pixels, glyphs of the
// engine's generated "Mid" font sit at their pen positions, and a right-aligned rich-text line
// ends at its rectangle's right edge.
#include "tests/d3d/gl/FixedShaderGLFixture.h"

#include <cstring>
#include <filesystem>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "d3d/D3DTextures.h"
#include "engine/core/Zarnith.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/Fonts.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/RichText.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Textures.h"
#include "foundation/io/TextExpander.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"

namespace
{
class TextPixelTest : public ZTFixedShaderGLTest
{
protected:
  void SetUp() override
  {
    ZTFixedShaderGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    gZarnith->mWhiteTexture = MakePicture(4, 4, 0xFFFFFFFFu);
    mSavedWhiteHook = gGetWhiteTextureHook;
    gGetWhiteTextureHook = [] { return gZarnith ? gZarnith->mWhiteTexture : nullptr; };
    mDevice->SetDepthStencilSurface(nullptr);
  }
  void TearDown() override
  {
    if (mDevice)
    {
      gGetWhiteTextureHook = mSavedWhiteHook;
      if (gZarnith)
        gZarnith->mWhiteTexture = nullptr;
    }
    ZTFixedShaderGLTest::TearDown();
  }
  // The engine's generated "Mid" font, loaded from the build's container.
  ZOFont* LoadMidFont()
  {
    const std::string file = std::string(ZT_ENGINE_FOLDER) + "/ObjectFiles/EngineFonts.zo";
    mManager->SetContainerFileName(ZUID(u"EngineFonts", 1), ZUString(ZTEnginePath(file).c_str()));
    ZOFont* font = DynamicCast<ZOFont>(ZFFindOrLoadObject(u"EngineFonts.Mid"));
    if (font && font->mLocalContainer)
    {
      font->mLocalContainer->SetIsRoot(true);
      mRooted.push_back(font->mLocalContainer);
    }
    return font;
  }

  // Draws with a fresh drawer (pixel origin -0.5) into the 640 x 480 target, on black.
  template <class F>
  std::vector<uint32_t> DrawFrame(F inDraw)
  {
    ZRBeginScene();
    ZRClear(1, ZCByteColor(0, 0, 0, 255), 1.0f, 0);
    ZRSetViewport(ZCRect(0.0f, 0.0f, 640.0f, 480.0f));
    ZRSetCullMode(0);
    ZU2DDrawer drawer;
    drawer.SetPixelOrigin(ZCVector2(-0.5f, -0.5f));
    drawer.SetColor(ZCByteColor(255, 255, 255, 255));
    inDraw(drawer);
    drawer.Flush();
    ZREndScene();
    return Read(mTarget);
  }

  // Columns (left to right) holding a pixel brighter than half between rows inTop and inBottom.
  static std::vector<int32> LitColumns(const std::vector<uint32_t>& inPixels, int32 inTop, int32 inBottom)
  {
    std::vector<int32> columns;
    for (int32 x = 0; x < 640; ++x)
      for (int32 y = inTop; y < inBottom; ++y)
        if (Channel(inPixels[size_t(y * 640 + x)], 16) > 128)
        {
          columns.push_back(x);
          break;
        }
    return columns;
  }

  ZOTexture* (*mSavedWhiteHook)() = nullptr;
};

TEST_F(TextPixelTest, AFilledRectCoversExactlyItsPixels)
{
  const std::vector<uint32_t> pixels = DrawFrame([](ZU2DDrawer& ioDrawer) {
    ioDrawer.SetColor(ZCByteColor(255, 128, 0, 255));
    ioDrawer.FillRect(ZCRect(10.0f, 20.0f, 30.0f, 25.0f), EBM_Translucent);
  });
  int32 stray = 0;
  int32 inside = 0;
  for (int32 y = 0; y < 64; ++y)
    for (int32 x = 0; x < 64; ++x)
    {
      const bool orange = (pixels[size_t(y * 640 + x)] & 0xFFFFFFu) == 0xFF8000u;
      const bool within = x >= 10 && x < 30 && y >= 20 && y < 25;
      inside += within && orange ? 1 : 0;
      stray += within != orange ? 1 : 0;
    }
  EXPECT_EQ(inside, 20 * 5);
  EXPECT_EQ(stray, 0);
}

TEST_F(TextPixelTest, GlyphsOfTheMidFontSitAtTheirPenPositions)
{
  ZOFont* font = LoadMidFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->mFontSize, 16);
  EXPECT_EQ(font->mFontName, ZUString(u"DejaVu Sans"));
  const ZCFontChar* h = font->GetGlyph(u'H');
  ASSERT_NE(h, nullptr);
  const ZCFontChar* i = font->GetGlyph(u'i');
  ASSERT_NE(i, nullptr);
  const float x = 40.0f;
  const float baseline = 60.0f;
  auto draw = [&](const ZChar* inText, float inX) {
    return DrawFrame([&](ZU2DDrawer& ioDrawer) {
      ioDrawer.SetFont(font);
      ioDrawer.DrawText(inX, baseline, ZUString(inText));
    });
  };
  const std::vector<int32> both = LitColumns(draw(u"Hi", x), 0, 100);
  const std::vector<int32> hAlone = LitColumns(draw(u"H", x), 0, 100);
  const std::vector<int32> iAlone = LitColumns(draw(u"i", x + float(h->mWidth)), 0, 100);
  ASSERT_FALSE(hAlone.empty());
  ASSERT_FALSE(iAlone.empty());
  // 'H' lights up from x on (its bearing is a pixel or two) and never before its cell.
  EXPECT_GE(hAlone.front(), int32(x));
  EXPECT_LE(hAlone.front(), int32(x) + 3);
  EXPECT_LT(hAlone.back(), int32(x) + h->mWidth);
  // "Hi" is 'H' followed by 'i' one advance on.
  std::vector<int32> expected = hAlone;
  expected.insert(expected.end(), iAlone.begin(), iAlone.end());
  EXPECT_EQ(both, expected);
}

TEST_F(TextPixelTest, ARightAlignedLineEndsAtItsRightEdge)
{
  ZOFont* font = LoadMidFont();
  ASSERT_NE(font, nullptr);
  const float right = 300.0f;
  ZUTextExpanderNode node;
  ZUString(u"Hello W").ParseIntoTextExpanderNode(node, 0);
  const std::vector<uint32_t> pixels = DrawFrame([&](ZU2DDrawer& ioDrawer) {
    ZRDrawRichText(ZCRect(100.0f, 10.0f, right, 100.0f), &node, nullptr, font, ERTA_Right, &ioDrawer);
  });
  const std::vector<int32> lit = LitColumns(pixels, 0, 120);
  ASSERT_FALSE(lit.empty());
  // The last glyph's cell ends at the edge: its ink stops within its cell, just before it.
  EXPECT_LT(lit.back(), int32(right));
  EXPECT_GE(lit.back(), int32(right) - 3);
  EXPECT_GE(lit.front(), int32(right) - 200);
}
}  // namespace
