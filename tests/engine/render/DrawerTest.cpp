// The 2D drawer and its batch over the recording device: quads, glyphs, lines and the state
// changes that flush, the index limits, the 16-bit vertex limit and what a flush hands over.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/RenderStateCache.h"
#include "foundation/math/TrigTables.h"
#include "tests/engine/render/FontFixture.h"

namespace
{
class DrawerTest : public ZTFontTest
{
protected:
  void SetUp() override
  {
    ZTFontTest::SetUp();
    ZRResetBlendCache();
    ClearCalls();
  }

  static void ExpectVertex(const ZCPrimitiveVertex& inVertex, float inX, float inY, float inU, float inV)
  {
    EXPECT_FLOAT_EQ(inVertex.mX, inX);
    EXPECT_FLOAT_EQ(inVertex.mY, inY);
    EXPECT_FLOAT_EQ(inVertex.mZ, 0.0f);
    EXPECT_FLOAT_EQ(inVertex.mW, 1.0f);
    EXPECT_FLOAT_EQ(inVertex.mU, inU);
    EXPECT_FLOAT_EQ(inVertex.mV, inV);
  }

  // The left and right edges of every glyph quad in the batch.
  static std::vector<std::pair<float, float>> QuadEdges(const ZU2DDrawer& inDrawer)
  {
    std::vector<std::pair<float, float>> edges;
    for (int32 i = 0; i + 3 < inDrawer.mVertices.GetLength(); i += 4)
      edges.emplace_back(inDrawer.mVertices[i].mX, inDrawer.mVertices[i + 1].mX);
    return edges;
  }

  size_t Draws() const { return CallsNamed("DrawIndexedPrimitiveUP").size(); }

  const ZCRect kNoMask = ZCRect(0.0f, 0.0f, 0.0f, 0.0f);
};

TEST_F(DrawerTest, AFilledRectIsFourCornersAndTwoTrianglesInRed)
{
  ZU2DDrawer drawer;
  drawer.SetPixelOrigin(ZCVector2(-0.5f, -0.5f));
  drawer.FillRect(ZCRect(10.0f, 20.0f, 30.0f, 25.0f), EBM_Translucent);
  ASSERT_EQ(drawer.mVertices.GetLength(), 4);
  ExpectVertex(drawer.mVertices[0], 9.5f, 19.5f, 0.0f, 0.0f);   // top-left
  ExpectVertex(drawer.mVertices[1], 29.5f, 19.5f, 1.0f, 0.0f);  // top-right
  ExpectVertex(drawer.mVertices[2], 9.5f, 24.5f, 0.0f, 1.0f);   // bottom-left
  ExpectVertex(drawer.mVertices[3], 29.5f, 24.5f, 1.0f, 1.0f);  // bottom-right
  EXPECT_EQ(drawer.mVertices[0].mColor, 0xFFFF0000u);
  const uint16 expected[] = {1, 0, 2, 3, 1, 2};
  ASSERT_EQ(drawer.mTriangleIndices.mIndices.GetLength(), 6);
  for (int32 i = 0; i < 6; ++i)
    EXPECT_EQ(drawer.mTriangleIndices.mIndices[i], expected[i]);
  EXPECT_EQ(drawer.mTriangleIndices.mMinIndex, 0);
  EXPECT_EQ(drawer.mTriangleIndices.mMaxIndex, 3);
  EXPECT_EQ(drawer.mTexture, White());
}

TEST_F(DrawerTest, QuadsTurnAboutTheOriginByTheLowSixteenBitsOfTheRotation)
{
  ZU2DDrawer drawer;
  drawer.SetPixelOrigin(ZCVector2(100.0f, 50.0f));
  drawer.mScale = 2.0f;
  drawer.mRotation = 0x10000 + 16384;  // a quarter turn once the high bits go
  drawer.FillRect(ZCRect(10.0f, 0.0f, 20.0f, 5.0f), EBM_Translucent);
  const float c = gCosTable[16384];
  const float s = gSinTable[16384];
  // Top-left (20, 0) from the origin after scaling.
  EXPECT_FLOAT_EQ(drawer.mVertices[0].mX, 100.0f + c * 20.0f - s * 0.0f);
  EXPECT_FLOAT_EQ(drawer.mVertices[0].mY, 50.0f + s * 20.0f + c * 0.0f);
  // Bottom-right (40, 10).
  EXPECT_FLOAT_EQ(drawer.mVertices[3].mX, 100.0f + c * 40.0f - s * 10.0f);
  EXPECT_FLOAT_EQ(drawer.mVertices[3].mY, 50.0f + s * 40.0f + c * 10.0f);
  // Lines ignore the rotation. (The fill's mask rectangle was offset by the origin, the line's
  // is the zero one: a state change, so the fill went out first.)
  drawer.DrawLine(ZCVector2(1.0f, 2.0f), ZCVector2(3.0f, 4.0f), EBM_Translucent);
  ASSERT_EQ(drawer.mVertices.GetLength(), 2);
  EXPECT_FLOAT_EQ(drawer.mVertices[1].mX, 106.0f);
  EXPECT_FLOAT_EQ(drawer.mVertices[1].mY, 58.0f);
}

TEST_F(DrawerTest, GlyphQuadsAreTruncatedScaledCells)
{
  ZOFont* font = MakeFont();
  struct Case
  {
    float mTextScale;
    float mUIScale;
    const ZChar* mText;
    std::vector<std::pair<float, float>> mEdges;
    float mTop;  // of the first glyph, from the baseline 40
  };
  const Case cases[] = {
      {1.0f, 1.0f, u"AW", {{5, 11}, {11, 21}}, 30},
      {1.5f, 1.0f, u"AW", {{5, 14}, {14, 29}}, 25},           // trunc(9), trunc(15)
      {1.0f, 0.75f, u"A\r\nW", {{5, 9}, {9, 16}}, 33},       // 4.5 -> 4, 7.5 -> 7; CR, LF skipped
      {1.0f, 1.0f, u"\u00E9", {{5, 11}}, 30},                 // the default glyph
  };
  for (const Case& c : cases)
  {
    gUIWidthScale = c.mUIScale;
    ZU2DDrawer drawer;
    drawer.SetFont(font);
    drawer.mTextScale = c.mTextScale;
    drawer.DrawText(5.0f, 40.0f, ZUString(c.mText));
    EXPECT_EQ(QuadEdges(drawer), c.mEdges) << c.mTextScale << " " << c.mUIScale;
    ASSERT_FALSE(drawer.mVertices.IsEmpty());
    EXPECT_FLOAT_EQ(drawer.mVertices[0].mY, c.mTop);
    EXPECT_FLOAT_EQ(drawer.mVertices[2].mY, 40.0f);
    EXPECT_EQ(drawer.mTexture, font->mTextures[0]);
  }
}

TEST_F(DrawerTest, AGlyphNamingNoPageKeepsItsPlaceAndAFontWithoutGlyphsDrawsNothing)
{
  ZOFont* font = MakeFont();
  font->mChars[u'B' - 32].mTextureIndex = 7;
  ZU2DDrawer drawer;
  drawer.SetFont(font);
  drawer.DrawText(0.0f, 20.0f, ZUString(u"ABC"));
  const std::vector<std::pair<float, float>> expected = {{0, 6}, {12, 18}};
  EXPECT_EQ(QuadEdges(drawer), expected);
  ZOFont* empty = Make<ZOFont>(u"DrawsNothing");
  empty->mDefaultCharIndex = 4;
  empty->PostLoad();
  drawer.Reset();
  drawer.SetFont(empty);
  drawer.DrawText(0.0f, 20.0f, ZUString(u"ABC"));
  drawer.DrawTextClipped(0.0f, 20.0f, 100.0f, ZUString(u"ABC"));
  EXPECT_TRUE(drawer.mVertices.IsEmpty());
  EXPECT_FLOAT_EQ(drawer.mLineHeight, 0.0f);
}

TEST_F(DrawerTest, ClippedTextIsUnscaledKeepsLineBreaksAndStopsAtTheEdge)
{
  ZOFont* font = MakeFont();
  gUIWidthScale = 2.0f;
  ZU2DDrawer drawer;
  drawer.SetFont(font);
  drawer.mTextScale = 3.0f;
  // CR has no glyph: it draws the default glyph, 6 wide; 'W' would end at 28 > 25.
  drawer.DrawTextClipped(0.0f, 20.0f, 25.0f, ZUString(u"A\rBW"));
  const std::vector<std::pair<float, float>> expected = {{0, 6}, {6, 12}, {12, 18}};
  EXPECT_EQ(QuadEdges(drawer), expected);
  EXPECT_FLOAT_EQ(drawer.mVertices[0].mY, 10.0f);
}

TEST_F(DrawerTest, MeasuringIsUntruncatedWithoutTheTextScale)
{
  ZOFont* font = MakeFont();
  struct Case
  {
    const ZChar* mText;
    float mUIScale;
    float mWidth;
    float mHeight;
    float mLeading;
  };
  const Case cases[] = {
      {u"AB", 0.75f, 9.0f, 7.5f, 9.0f},
      {u"AB CD", 1.0f, 28.0f, 10.0f, 12.0f},
      {u"  AB", 1.0f, 20.0f, 10.0f, 20.0f},  // no blank after a word: the whole width
      {u"AB\tC", 1.0f, 24.0f, 10.0f, 12.0f},  // no glyph for tab: the default's width
      {u"AB\nC", 1.0f, 18.0f, 10.0f, 12.0f},  // LF takes no room
      {u"AB\rC", 1.0f, 18.0f, 10.0f, 12.0f},
      {u"AB\u3000C", 1.0f, 24.0f, 10.0f, 12.0f},  // no glyph: the default's width
      {u"A|", 1.0f, 8.0f, 12.0f, 8.0f},
      {u"", 1.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    gUIWidthScale = c.mUIScale;
    float width = -1.0f;
    float height = -1.0f;
    float leading = -1.0f;
    ZRMeasureText(ZUString(c.mText), width, height, &leading, font);
    EXPECT_FLOAT_EQ(width, c.mWidth) << ZTTextureTest::Utf8(c.mText);
    EXPECT_FLOAT_EQ(height, c.mHeight) << ZTTextureTest::Utf8(c.mText);
    EXPECT_FLOAT_EQ(leading, c.mLeading) << ZTTextureTest::Utf8(c.mText);
  }
}

TEST_F(DrawerTest, IndexListsStopAtTheirLimitsAndVerticesStay)
{
  ZUPrimitiveBatch batch(1, 0);
  for (int32 i = 0; i < 3; ++i)
    batch.AddVertexNoUV(0.0f, 0.0f, 0.0f, ZCByteColor(1, 2, 3, 4));
  while (batch.mTriangleIndices.mIndices.GetLength() <= kMaxTriangleIndexCount)
    batch.AddTriangle(0, 1, 2);
  EXPECT_EQ(batch.mTriangleIndices.mIndices.GetLength(), 49998);
  batch.AddTriangle(0, 1, 2);
  EXPECT_EQ(batch.mTriangleIndices.mIndices.GetLength(), 49998);
  while (batch.mLineIndices.mIndices.GetLength() <= kMaxLineIndexCount)
    batch.AddLine(0, 1);
  EXPECT_EQ(batch.mLineIndices.mIndices.GetLength(), 49998);
  batch.AddLine(1, 2);
  EXPECT_EQ(batch.mLineIndices.mIndices.GetLength(), 49998);
  EXPECT_EQ(batch.mLineIndices.mMaxIndex, 1);
  const int32 index = batch.AddVertexNoUV(0.0f, 0.0f, 0.0f, ZCByteColor(1, 2, 3, 4));
  EXPECT_EQ(index, 3);
}

TEST_F(DrawerTest, AVertexPastSixteenBitsFlushesFirstAndKeepsTheState)
{
  ZU2DDrawer drawer;
  // 16384 quads fill the 65536 addressable vertices exactly.
  for (int32 i = 0; i < 16384; ++i)
    drawer.FillRect(ZCRect(0.0f, 0.0f, 1.0f, 1.0f), EBM_Additive);
  EXPECT_EQ(drawer.mVertices.GetLength(), 65536);
  EXPECT_EQ(Draws(), 0u);
  drawer.FillRect(ZCRect(2.0f, 3.0f, 4.0f, 5.0f), EBM_Additive);
  ASSERT_EQ(Draws(), 1u);
  // The next quad starts a batch of its own with the same texture and blend mode.
  ASSERT_EQ(drawer.mVertices.GetLength(), 4);
  EXPECT_FLOAT_EQ(drawer.mVertices[0].mX, 2.0f);
  EXPECT_EQ(drawer.mTriangleIndices.mMaxIndex, 3);
  EXPECT_EQ(drawer.mTexture, White());
  EXPECT_EQ(drawer.mBlendMode, EBM_Additive);
}

TEST_F(DrawerTest, OnlyRealStateChangesFlush)
{
  ZOTexture* other = Make(u"OtherTexture");
  ZOTexture* mask = Make(u"MaskTexture");
  struct Case
  {
    const char* mName;
    std::function<void(ZU2DDrawer&)> mChange;
    size_t mDraws;
  };
  const ZCRect rect(0.0f, 0.0f, 8.0f, 8.0f);
  const std::vector<Case> cases = {
      {"same texture, other blend mode", [&](ZU2DDrawer& d) { d.FillRect(rect, EBM_Additive); }, 0},
      {"other texture", [&](ZU2DDrawer& d) { d.DrawTexturedRect(rect, 0, 0, 1, 1, other, 2, nullptr, kNoMask); }, 1},
      {"a mask", [&](ZU2DDrawer& d) { d.DrawTexturedRect(rect, 0, 0, 1, 1, White(), 2, mask, rect); }, 1},
      {"same colour multiplier", [&](ZU2DDrawer& d) { d.SetOpacity(1.0f); }, 0},
      {"other colour multiplier", [&](ZU2DDrawer& d) { d.SetOpacity(0.5f); }, 1},
      {"a material", [&](ZU2DDrawer& d) { d.DrawMaterialRect(rect, 0, 0, 1, 1, nullptr); }, 1},
      {"clip switched off while off", [&](ZU2DDrawer& d) { d.SetClipRect(rect, 0); }, 0},
      {"clip switched on", [&](ZU2DDrawer& d) { d.SetClipRect(rect, 1); }, 1},
  };
  for (const Case& c : cases)
  {
    ZU2DDrawer drawer;
    drawer.FillRect(rect, EBM_Translucent);
    ClearCalls();
    c.mChange(drawer);
    EXPECT_EQ(Draws(), c.mDraws) << c.mName;
  }
  // The later blend mode applies to what is batched.
  ZU2DDrawer drawer;
  drawer.FillRect(rect, EBM_Translucent);
  drawer.FillRect(rect, EBM_Additive);
  EXPECT_EQ(drawer.mVertices.GetLength(), 8);
  EXPECT_EQ(drawer.mBlendMode, EBM_Additive);
  // A material after a texture is a change; a texture after a set material is one too.
  drawer.DrawMaterialRect(rect, 0, 0, 1, 1, nullptr);
  EXPECT_EQ(drawer.mVertices.GetLength(), 4);
  drawer.FillRect(rect, EBM_Translucent);
  EXPECT_EQ(drawer.mVertices.GetLength(), 4);
  // The scissor: the same rectangle while on does nothing; off flushes and switches it off.
  drawer.SetClipRect(rect, 1);
  ClearCalls();
  drawer.FillRect(rect, EBM_Translucent);
  drawer.SetClipRect(rect, 1);
  EXPECT_EQ(Draws(), 0u);
  EXPECT_TRUE(CallsNamed("SetScissorRect").empty());
  drawer.SetClipRect(rect, 0);
  EXPECT_EQ(Draws(), 1u);
  EXPECT_EQ(drawer.mIsClipping, 0);
}

TEST_F(DrawerTest, AFlushDrawsEachListOverItsRangeAndResets)
{
  ZOTexture* mask = Make(u"FlushMask");
  ZU2DDrawer drawer;
  drawer.SetOpacity(0.25f);
  drawer.DrawTexturedRect(ZCRect(0, 0, 4, 4), 0, 0, 1, 1, White(), EBM_Additive, mask, ZCRect(1, 2, 11, 22));
  drawer.DrawTexturedRect(ZCRect(4, 0, 8, 4), 0, 0, 1, 1, White(), EBM_Additive, mask, ZCRect(1, 2, 11, 22));
  drawer.mLineIndices.mIndices.Append(5);
  drawer.mLineIndices.mIndices.Append(6);
  drawer.mLineIndices.mMinIndex = 5;
  drawer.mLineIndices.mMaxIndex = 6;
  ClearCalls();
  drawer.Flush();
  const std::vector<std::string> draws = CallsNamed("DrawIndexedPrimitiveUP");
  ASSERT_EQ(draws.size(), 2u);
  // Triangle list over vertices 0-7, 4 triangles; line list from 5, one line; 28-byte stride.
  EXPECT_EQ(draws[0], "DrawIndexedPrimitiveUP(4, 0, 8, 4, 101, 28)");
  EXPECT_EQ(draws[1], "DrawIndexedPrimitiveUP(2, 5, 7, 1, 101, 28)");
  EXPECT_EQ(CallsNamed("SetTexture").size(), 2u);  // the texture and the mask
  const float* constants = mRecording->GetVertexConstants();
  EXPECT_FLOAT_EQ(constants[46 * 4], 0.25f);
  EXPECT_FLOAT_EQ(constants[46 * 4 + 3], 0.25f);
  EXPECT_FLOAT_EQ(constants[99 * 4 + 0], 1.0f);
  EXPECT_FLOAT_EQ(constants[99 * 4 + 1], 2.0f);
  EXPECT_FLOAT_EQ(constants[99 * 4 + 2], 10.0f);
  EXPECT_FLOAT_EQ(constants[99 * 4 + 3], 20.0f);
  EXPECT_TRUE(drawer.mVertices.IsEmpty());
  EXPECT_EQ(drawer.mTexture, nullptr);
  EXPECT_EQ(drawer.mBlendMode, EBM_Translucent);
  EXPECT_FLOAT_EQ(drawer.mColorMultiplier, 0.25f);

  // Nothing batched: constants but no draw.
  ClearCalls();
  drawer.Flush();
  EXPECT_EQ(Draws(), 0u);
  EXPECT_EQ(CallsNamed("SetVertexShaderConstantF").size(), 1u);

  // A batch that keeps its contents draws them again.
  ZUPrimitiveBatch kept(0, 1);
  kept.AddLine(kept.AddVertexNoUV(0, 0, 0, ZCByteColor(1, 1, 1, 1)), kept.AddVertexNoUV(1, 1, 1, ZCByteColor(1, 1, 1, 1)));
  kept.Flush(1);
  kept.Flush(1);
  EXPECT_EQ(kept.mVertices.GetLength(), 2);
  EXPECT_EQ(Draws(), 2u);
}

TEST_F(DrawerTest, LinesTrianglesAndPathsTakeTheDrawerState)
{
  ZU2DDrawer drawer;
  drawer.SetPixelOrigin(ZCVector2(10.0f, 20.0f));
  drawer.mScale = 2.0f;
  drawer.DrawRectLines(ZCRect(0.0f, 0.0f, 3.0f, 4.0f));
  EXPECT_EQ(drawer.mBlendMode, EBM_Opaque);
  ASSERT_EQ(drawer.mLineIndices.mIndices.GetLength(), 8);
  // Left edge first: (0, 0) to (0, 4), scaled and moved.
  ExpectVertex(drawer.mVertices[0], 10.0f, 20.0f, 0.0f, 0.0f);
  ExpectVertex(drawer.mVertices[1], 10.0f, 28.0f, 1.0f, 0.0f);
  // LineTo is not scaled and starts at the last vertex.
  drawer.LineTo(ZCVector2(5.0f, 5.0f));
  EXPECT_FLOAT_EQ(drawer.mVertices.GetLast().mX, 15.0f);
  EXPECT_EQ(drawer.mLineIndices.mIndices[8], 7);
  EXPECT_EQ(drawer.mLineIndices.mIndices[9], 8);
  drawer.DrawTriangle(ZCVector2(0, 0), ZCVector2(1, 0), ZCVector2(0, 1), nullptr);
  EXPECT_EQ(drawer.mBlendMode, EBM_Translucent);
  EXPECT_EQ(drawer.mTriangleIndices.mIndices.GetLength(), 3);
  // A path starting in an empty batch has no line to draw yet.
  ZU2DDrawer fresh;
  fresh.LineTo(ZCVector2(1.0f, 1.0f));
  EXPECT_EQ(fresh.mVertices.GetLength(), 1);
  EXPECT_TRUE(fresh.mLineIndices.mIndices.IsEmpty());
}

TEST_F(DrawerTest, ARotatedRectWithoutATextureStops)
{
  ZU2DDrawer drawer;
  drawer.DrawRotatedTexturedRect(ZCRect(0, 0, 1, 1), 0, 0, 1, 1, nullptr, 2, 100, nullptr, kNoMask);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0].rfind("Failure: inTexture \n", 0), 0u) << Fatals()[0];
  EXPECT_NE(Fatals()[0].find("2DDrawer.cpp"), std::string::npos);
  // With one, the quad turns about its own centre.
  Fatals().clear();
  ZU2DDrawer turned;
  turned.DrawRotatedTexturedRect(ZCRect(0, 0, 2, 2), 0, 0, 1, 1, White(), 2, 32768, nullptr, kNoMask);
  EXPECT_TRUE(Fatals().empty());
  EXPECT_NEAR(turned.mVertices[0].mX, 2.0f, 1e-5f);
  EXPECT_NEAR(turned.mVertices[0].mY, 2.0f, 1e-5f);
}
}  // namespace
