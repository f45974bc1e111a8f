// Rich text and colour-tagged text over the fixture font (6 px glyphs, 'W' 10, space 4, line
// height 12 from '|'): layout and wrapping, alignment, tag widths, font and colour scopes, the
// escapes of outside text, and colour values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/RichText.h"
#include "foundation/io/TextExpander.h"
#include "tests/engine/render/FontFixture.h"

namespace
{
class RichTextTest : public ZTFontTest
{
protected:
  void SetUp() override
  {
    ZTFontTest::SetUp();
    mFont = MakeFont();
  }

  // The size the layout measures for the text in the rectangle.
  ZCVector2 Measure(const ZChar* inText, const ZCRect& inRect)
  {
    ZUTextExpanderNode node;
    ZUString(inText).ParseIntoTextExpanderNode(node, 0);
    ZCVector2 size(-1.0f, -1.0f);
    ZRDrawRichText(inRect, &node, &size, mFont, ERTA_Left, nullptr);
    return size;
  }

  // Draws the text and returns the glyph quads as (character, left, baseline, colour).
  struct Quad
  {
    ZChar mChar;
    float mLeft;
    float mBottom;
    uint32 mColor;
  };
  std::vector<Quad> Draw(const ZChar* inText, const ZCRect& inRect, int32 inAlignment = ERTA_Left,
                         ZCByteColor inColor = ZCByteColor(10, 20, 30, 200), float inTextScale = 1.0f)
  {
    ZUTextExpanderNode node;
    ZUString(inText).ParseIntoTextExpanderNode(node, 0);
    ZU2DDrawer drawer;
    drawer.mTextScale = inTextScale;
    // A change of page flushes: keep what was drawn to look at it.
    drawer.mKeepAfterFlush = 1;
    drawer.SetColor(inColor);
    ZRDrawRichText(inRect, &node, nullptr, mFont, inAlignment, &drawer);
    EXPECT_EQ(drawer.mColor.mA, inColor.mA);
    return Quads(drawer);
  }

  static std::vector<Quad> Quads(const ZU2DDrawer& inDrawer)
  {
    std::vector<Quad> quads;
    for (int32 i = 0; i + 3 < inDrawer.mVertices.GetLength(); i += 4)
    {
      const ZCPrimitiveVertex& topLeft = inDrawer.mVertices[i];
      // The fixture's glyphs sit at u = code / 128; a picture is drawn from u = 0.
      const ZChar c = static_cast<ZChar>(std::lround(topLeft.mU * 128.0f));
      quads.push_back({c, topLeft.mX, inDrawer.mVertices[i + 2].mY, topLeft.mColor});
    }
    return quads;
  }

  static std::u16string Text(const std::vector<Quad>& inQuads)
  {
    std::u16string text;
    for (const Quad& quad : inQuads)
      text += quad.mChar;
    return text;
  }

  ZOFont* mFont = nullptr;
};

TEST_F(RichTextTest, LayoutMeasuresLinesByTheFitRule)
{
  struct Case
  {
    const char* mName;
    const ZChar* mText;
    float mWidth;
    ZCVector2 mSize;
  };
  const Case cases[] = {
      {"width 0 keeps one line", u"AB CD EF", 0.0f, ZCVector2(44.0f, 13.0f)},
      {"a leading width that fits stays", u"AB CD EF", 28.0f, ZCVector2(28.0f, 25.0f)},
      {"one pixel less wraps", u"AB CD EF", 27.0f, ZCVector2(27.0f, 37.0f)},
      {"a piece beginning with LF wraps", u"AB<x>\nCD", 200.0f, ZCVector2(200.0f, 25.0f)},
      {"a newline after a word does not", u"AB\nCD", 200.0f, ZCVector2(200.0f, 13.0f)},
      {"a long word sits alone", u"WWWWW AB", 20.0f, ZCVector2(20.0f, 25.0f)},
      {"empty text", u"", 0.0f, ZCVector2(0.0f, 13.0f)},
  };
  for (const Case& c : cases)
  {
    const ZCVector2 size = Measure(c.mText, ZCRect(5.0f, 7.0f, 5.0f + c.mWidth, 8.0f));
    EXPECT_FLOAT_EQ(size.mX, c.mSize.mX) << c.mName;
    EXPECT_FLOAT_EQ(size.mY, c.mSize.mY) << c.mName;
  }
}

TEST_F(RichTextTest, LinesAreDrawnOnceInPlaceUntilTheBottom)
{
  // The long word is drawn once on its own line; the next piece starts the line below.
  std::vector<Quad> quads = Draw(u"WWWWW AB", ZCRect(0.0f, 0.0f, 20.0f, 100.0f));
  EXPECT_EQ(Text(quads), u"WWWWW AB");
  EXPECT_FLOAT_EQ(quads[0].mBottom, 12.0f);
  EXPECT_FLOAT_EQ(quads[6].mLeft, 0.0f);
  EXPECT_FLOAT_EQ(quads[6].mBottom, 24.0f);
  // The third line would start at the bottom: it and everything after it are dropped.
  quads = Draw(u"AB CD EF GH", ZCRect(0.0f, 0.0f, 20.0f, 30.0f));
  EXPECT_EQ(Text(quads), u"AB CD ");
}

TEST_F(RichTextTest, AlignmentPlacesTheLine)
{
  struct Case
  {
    int32 mAlignment;
    float mFirstLeft;
  };
  // "AB " + "CD ": 32 wide, 28 without the last blank.
  const Case cases[] = {{ERTA_Left, 1.0f}, {ERTA_Right, 73.0f}, {ERTA_Center, 35.0f}, {7, 1.0f}};
  for (const Case& c : cases)
  {
    const std::vector<Quad> quads = Draw(u"AB CD ", ZCRect(1.0f, 0.0f, 101.0f, 50.0f), c.mAlignment);
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_FLOAT_EQ(quads[0].mLeft, c.mFirstLeft) << c.mAlignment;
  }
  // Right-aligned, the last glyph ends at the right edge.
  const std::vector<Quad> quads = Draw(u"AB CD ", ZCRect(1.0f, 0.0f, 101.0f, 50.0f), ERTA_Right);
  EXPECT_FLOAT_EQ(quads[4].mLeft + 6.0f, 101.0f);
}

// A scaled text (a vector-graphics text placed at a scale) is laid out at its scale: words
// advance by their scaled widths, lines by the scaled line height, and wrap by the scaled widths,
// so its scaled glyphs never run into each other.
TEST_F(RichTextTest, AScaledTextIsLaidOutAtItsScale)
{
  const ZCByteColor colour(10, 20, 30, 200);
  // "AB " is 16 wide, "CD" 12: at twice the size 32 and 24, 56 in all.
  std::vector<Quad> quads = Draw(u"AB CD", ZCRect(0.0f, 0.0f, 200.0f, 100.0f), ERTA_Left, colour, 2.0f);
  ASSERT_EQ(Text(quads), u"AB CD");
  EXPECT_FLOAT_EQ(quads[1].mLeft, 12.0f);
  EXPECT_FLOAT_EQ(quads[3].mLeft, 32.0f);
  EXPECT_FLOAT_EQ(quads[0].mBottom, 24.0f);
  // 40 wide holds "AB " (32) but not "AB CD" (56): CD wraps onto the second line, 24 lower.
  quads = Draw(u"AB CD", ZCRect(0.0f, 0.0f, 40.0f, 100.0f), ERTA_Left, colour, 2.0f);
  ASSERT_EQ(Text(quads), u"AB CD");
  EXPECT_FLOAT_EQ(quads[3].mLeft, 0.0f);
  EXPECT_FLOAT_EQ(quads[3].mBottom, 48.0f);
  // Centred in 100: the line is centred by its scaled width, 56.
  quads = Draw(u"AB CD", ZCRect(0.0f, 0.0f, 100.0f, 100.0f), ERTA_Center, colour, 2.0f);
  EXPECT_FLOAT_EQ(quads[0].mLeft, 22.0f);
}

TEST_F(RichTextTest, TagsTakeTheirWidths)
{
  struct Case
  {
    const ZChar* mText;
    float mLeftOfA;
  };
  const Case cases[] = {
      {u"<pic=NoSuchPicture>A", 12.0f},      {u"<color=red>A", 12.0f},
      {u"<color=red></color>A", 24.0f},      {u"<widthMultiplier=0>A", 0.0f},
      {u"<widthMultiplier=2.5>A", 30.0f},    {u"<WidthMultiplier=0>A", 12.0f},  // the name as written
      {u"<widthMultiplier>A", 12.0f},        {u"<unknown tag>A", 12.0f},
  };
  for (const Case& c : cases)
  {
    const std::vector<Quad> quads = Draw(c.mText, ZCRect(0.0f, 0.0f, 200.0f, 50.0f));
    ASSERT_EQ(quads.size(), 1u) << ZTTextureTest::Utf8(c.mText);
    EXPECT_FLOAT_EQ(quads[0].mLeft, c.mLeftOfA) << ZTTextureTest::Utf8(c.mText);
  }
}

TEST_F(RichTextTest, ColourScopesTakeTheLinesAlphaAndEndWithTheLine)
{
  struct Case
  {
    const ZChar* mText;
    uint32 mColorOfA;
    uint32 mColorOfB;
  };
  const uint32 start = 0xC80A141Eu;  // (10, 20, 30, 200)
  const Case cases[] = {
      {u"<color=#80FF0000>A</color>B", 0xC8FF0000u, start},
      {u"<color=ReD>A</color>B", 0xC8FF0000u, start},
      {u"<color=orange>A</color>B", 0xC8000000u, start},
      {u"<color=green>A<color=blue>B", 0xC800FF00u, 0xC80000FFu},
      {u"<color=green>A<color=blue></font>B", 0xC800FF00u, 0xC800FF00u},  // closes whatever opened
      {u"</color>A<color=red>B", start, 0xC8FF0000u},  // an empty stack: the line's start
      {u"<font color=red>A</font>B", 0xC8FF0000u, start},
  };
  for (const Case& c : cases)
  {
    const std::vector<Quad> quads = Draw(c.mText, ZCRect(0.0f, 0.0f, 200.0f, 50.0f));
    ASSERT_EQ(quads.size(), 2u) << ZTTextureTest::Utf8(c.mText);
    EXPECT_EQ(quads[0].mColor, c.mColorOfA) << ZTTextureTest::Utf8(c.mText);
    EXPECT_EQ(quads[1].mColor, c.mColorOfB) << ZTTextureTest::Utf8(c.mText);
  }
  // A scope opened on one line does not colour the next.
  const std::vector<Quad> quads = Draw(u"<color=red>AB CD", ZCRect(0.0f, 0.0f, 30.0f, 50.0f));
  ASSERT_EQ(Text(quads), u"AB CD");
  EXPECT_EQ(quads[0].mColor, 0xC8FF0000u);
  EXPECT_EQ(quads[3].mColor, start);
}

TEST_F(RichTextTest, AFontScopeDrawsAndAdvancesInItsFont)
{
  ZOFont* big = MakeFont(u"RichBigFont");
  for (ZCFontChar& glyph : big->mChars)
    glyph.mWidth *= 2;
  const std::vector<Quad> quads = Draw(u"<font=RichBigFont>AB</font>CD", ZCRect(0.0f, 0.0f, 300.0f, 50.0f));
  ASSERT_EQ(Text(quads), u"ABCD");
  EXPECT_FLOAT_EQ(quads[0].mLeft, 12.0f);
  EXPECT_FLOAT_EQ(quads[1].mLeft, 24.0f);
  EXPECT_FLOAT_EQ(quads[2].mLeft, 48.0f);  // 12 + 24 (measured in the big font) + 12
  EXPECT_FLOAT_EQ(quads[3].mLeft, 54.0f);
}

TEST_F(RichTextTest, APictureTagReadsItsKeysAtTheirFirstOccurrence)
{
  ZO2DTexture* picture = Make(u"RichPicture");
  ZU2DDrawer drawer;
  ZUTextExpanderNode node;
  // The first 'u' of "ubar" is not followed by '=', so u keeps its default 0.
  ZUString(u"<pic=RichPicture v=0.5 vl=0.25 ubar u=0.75>").ParseIntoTextExpanderNode(node, 0);
  drawer.SetColor(ZCByteColor(1, 2, 3, 4));
  ZRDrawRichText(ZCRect(0.0f, 0.0f, 100.0f, 50.0f), &node, nullptr, mFont, ERTA_Left, &drawer);
  ASSERT_EQ(drawer.mVertices.GetLength(), 4);
  EXPECT_EQ(drawer.mTexture, picture);
  EXPECT_FLOAT_EQ(drawer.mVertices[0].mU, 0.0f);
  EXPECT_FLOAT_EQ(drawer.mVertices[0].mV, 0.5f);
  EXPECT_FLOAT_EQ(drawer.mVertices[3].mU, 1.0f);
  EXPECT_FLOAT_EQ(drawer.mVertices[3].mV, 0.75f);
  EXPECT_EQ(drawer.mVertices[0].mColor, 0xFFFFFFFFu);  // white for the picture only
  EXPECT_FLOAT_EQ(drawer.mVertices[3].mX, 12.0f);
  EXPECT_EQ(drawer.mColor.mR, 1);
}

TEST_F(RichTextTest, AnEscapedNameDrawsLiterallyAndOpensNothing)
{
  // What a player might call themselves, escaped as outside text reaches the mark-up.
  ZUString name(u"<color=red>{Zarnith.mSecret}[Vacant]");
  name.ReplaceChar(u'<', u'\u2264');
  name.ReplaceChar(u'{', u'\u2193');
  const std::vector<Quad> quads = Draw(name.GetCString(), ZCRect(0.0f, 0.0f, 1000.0f, 50.0f));
  // '[' still groups a key for the expander (left as written when unknown); nothing turned red.
  const std::u16string drawn = Text(quads);
  EXPECT_EQ(drawn.substr(0, 28), u"<color=red>{Zarnith.mSecret}");
  for (const Quad& quad : quads)
    EXPECT_EQ(quad.mColor, 0xC80A141Eu);
}

TEST_F(RichTextTest, ColourValues)
{
  struct Case
  {
    const ZChar* mText;
    int32 mForceOpaque;
    ZCByteColor mColor;
  };
  const Case cases[] = {
      {u"red", 0, ZCByteColor(255, 0, 0, 255)},        {u"YELLOW", 0, ZCByteColor(255, 255, 0, 255)},
      {u"Grey", 0, ZCByteColor(128, 128, 128, 255)},   {u"gray", 0, ZCByteColor(128, 128, 128, 255)},
      {u"#80FF0000", 0, ZCByteColor(255, 0, 0, 128)},  {u"0x80FF0000", 0, ZCByteColor(255, 0, 0, 128)},
      {u"0X80ff0000", 0, ZCByteColor(255, 0, 0, 128)}, {u"  #0000FF00", 0, ZCByteColor(0, 255, 0, 0)},
      {u"123456789ABC", 0, ZCByteColor(255, 255, 255, 255)},  // overflow: the largest value
      {u"", 0, ZCByteColor(0, 0, 0, 0)},               {u"orange", 0, ZCByteColor(0, 0, 0, 0)},
      {u"#11223344", 1, ZCByteColor(0x22, 0x33, 0x44, 255)}, {u"", 1, ZCByteColor(0, 0, 0, 255)},
      {u"red ", 0, ZCByteColor(0, 0, 0, 0)},            // compared whole
  };
  for (const Case& c : cases)
  {
    const ZCByteColor color = ZRParseColor(ZUString(c.mText), c.mForceOpaque);
    EXPECT_EQ(color.mR, c.mColor.mR) << ZTTextureTest::Utf8(c.mText);
    EXPECT_EQ(color.mG, c.mColor.mG) << ZTTextureTest::Utf8(c.mText);
    EXPECT_EQ(color.mB, c.mColor.mB) << ZTTextureTest::Utf8(c.mText);
    EXPECT_EQ(color.mA, c.mColor.mA) << ZTTextureTest::Utf8(c.mText);
  }
}

TEST_F(RichTextTest, ColourTaggedTextWrapsColoursAndClipsTheLastLine)
{
  float height = -1.0f;
  ZRDrawColorTaggedText(ZCRect(0.0f, 0.0f, 40.0f, 100.0f), ZUString(u"AB CD EF"), &height, mFont, nullptr);
  EXPECT_FLOAT_EQ(height, 25.0f);
  height = -1.0f;
  ZRDrawColorTaggedText(ZCRect(0.0f, 0.0f, 40.0f, 100.0f), ZUString(u""), &height, mFont, nullptr);
  EXPECT_FLOAT_EQ(height, -1.0f);

  ZU2DDrawer drawer;
  drawer.SetColor(ZCByteColor(10, 20, 30, 200));
  ZRDrawColorTaggedText(ZCRect(0.0f, 0.0f, 200.0f, 100.0f), ZUString(u"<color=255,0,0>AB</color>C<color=0,0,255,9>D"),
                        nullptr, mFont, &drawer);
  std::vector<Quad> quads = Quads(drawer);
  ASSERT_EQ(Text(quads), u"ABCD");
  EXPECT_EQ(quads[0].mColor, 0xFFFF0000u);
  EXPECT_FLOAT_EQ(quads[2].mLeft, 12.0f);  // colour tags take no room
  EXPECT_EQ(quads[2].mColor, 0xC80A141Eu);
  EXPECT_EQ(quads[3].mColor, 0x090000FFu);
  EXPECT_EQ(drawer.mColor.mA, 200);  // set back at the end

  // The block is full after one line: the last token continues it, cut at the right edge.
  ZU2DDrawer full;
  ZRDrawColorTaggedText(ZCRect(0.0f, 0.0f, 50.0f, 20.0f), ZUString(u"AB CD WWW AB"), nullptr, mFont, &full);
  quads = Quads(full);
  EXPECT_EQ(Text(quads), u"AB CD W");
  EXPECT_FLOAT_EQ(quads.back().mLeft, 32.0f);
  EXPECT_FLOAT_EQ(quads.back().mBottom, 12.0f);
}
}  // namespace
