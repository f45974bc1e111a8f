// Fonts: the repair of stored glyph indices on load, the default glyph, the blanked code-page
// characters, page naming, the configured font list and the lookup by name, size and style.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "foundation/io/IniCache.h"
#include "tests/engine/render/FontFixture.h"

namespace
{
class FontTest : public ZTFontTest
{
};

TEST_F(FontTest, PostLoadRepairsIndicesOutsideTheGlyphs)
{
  ZOFont* font = MakeFont();
  const int32 glyphs = font->mChars.GetLength();
  struct Case
  {
    int32 mStored;
    int32 mLoaded;
  };
  // The fixture font has 95 glyphs, for codes 32 to 126, so 0 to 94 are valid indices. 95, 195, -2
  // and -32768 must become -1, while -1, 0 and 94 stay as they are.
  const Case cases[] = {{glyphs, -1}, {glyphs + 100, -1}, {-2, -1}, {-32768, -1}, {-1, -1}, {0, 0}, {glyphs - 1, glyphs - 1}};
  // The cases go into codes 0 to 6, control characters that the fixture has left at -1, so no
  // printable character loses its glyph.
  for (int32 i = 0; i < static_cast<int32>(std::size(cases)); ++i)
    font->mCharIndices[i] = static_cast<int16>(cases[i].mStored);
  font->mDefaultChar = ZUString(u"");
  font->PostLoad();
  for (int32 i = 0; i < static_cast<int32>(std::size(cases)); ++i)
    EXPECT_EQ(font->mCharIndices[i], cases[i].mLoaded) << "stored " << cases[i].mStored;
}

TEST_F(FontTest, TheDefaultCharacterPicksTheDefaultIndex)
{
  struct Case
  {
    const char* mName;
    const ZChar* mDefaultChar;
    int32 mStoredIndex;
    int32 mExpected;
  };
  // '?' is code 63, and the glyphs start at 32, so its index is 31. Code 7 is in the table but
  // maps to -1, and 0xE9 (233) lies past the 128 entries; both give 0. The stored 3 matches none
  // of these results, so it cannot pass for a lookup.
  const Case cases[] = {
      {"empty keeps the stored index", u"", 5, 5},
      {"a character with a glyph", u"?", 3, u'?' - 32},
      {"a character without a glyph", u"\u0007", 3, 0},
      {"a character beyond the table", u"\u00E9", 3, 0},
      // Stored data naming a glyph that does not exist is read as glyph 0.
      {"empty with a stored index past the glyphs", u"", 5000, 0},
      {"empty with a negative stored index", u"", -7, 0},
  };
  for (const Case& c : cases)
  {
    // PostLoad changes the font, so each case gets a new one.
    ZOFont* font = MakeFont();
    font->mDefaultChar = ZUString(c.mDefaultChar);
    font->mDefaultCharIndex = static_cast<int16>(c.mStoredIndex);
    font->PostLoad();
    EXPECT_EQ(font->mDefaultCharIndex, c.mExpected) << c.mName;
  }
}

TEST_F(FontTest, ElevenCodesAreBlankedOnlyInLongTables)
{
  // The highest of these codes is 217, so they all exist even in the 254-entry table. What decides
  // is the length of the table, not whether the code is present.
  const int32 blanked[] = {132, 145, 146, 147, 148, 166, 167, 199, 209, 210, 217};
  for (int32 length : {254, 255, 256})
  {
    // A template font is blanked in the same way as an ordinary one; the expected value below does
    // not depend on the flag.
    for (bool isTemplate : {false, true})
    {
      ZOFont* font = MakeFont(nullptr, length);
      // The fixture leaves codes above 126 at -1, where blanking could not be seen. Index 1 is a
      // valid glyph, so the index repair leaves it alone.
      for (int32 code = 128; code < length; ++code)
        font->mCharIndices[code] = 1;
      if (isTemplate)
        font->SetFlags(EOF_IsTemplate);
      font->PostLoad();
      for (int32 code = 128; code < length; ++code)
      {
        const bool isBlanked = length >= 255 && std::find(std::begin(blanked), std::end(blanked), code) != std::end(blanked);
        EXPECT_EQ(font->mCharIndices[code], isBlanked ? -1 : 1) << "length " << length << " code " << code;
      }
      font->ClearFlags(EOF_IsTemplate);
    }
  }
}

TEST_F(FontTest, GlyphLookupFallsBackToTheDefaultAndAFontWithoutGlyphsHasNone)
{
  ZOFont* font = MakeFont();
  ASSERT_TRUE(font->GetGlyph(u'A'));
  EXPECT_EQ(font->GetGlyph(u'A')->mChar, u'A');
  EXPECT_EQ(font->GetGlyph(u'\u00E9')->mChar, u'?');  // beyond the table
  EXPECT_EQ(font->GetGlyph(u'\u0007')->mChar, u'?');  // mapped to -1
  ZOFont* empty = Make<ZOFont>(u"NoGlyphs");
  empty->mDefaultChar = ZUString(u"?");
  empty->mDefaultCharIndex = 3;
  empty->PostLoad();
  // The index falls back to 0 although there is no glyph 0, so GetGlyph has to check for an empty
  // glyph list and return null.
  EXPECT_EQ(empty->mDefaultCharIndex, 0);
  EXPECT_EQ(empty->GetGlyph(u'A'), nullptr);
  // A glyph naming a page the font does not have has no page.
  ZCFontChar stray = font->mChars[0];
  // The fixture font has one page, index 0, so 3 is out of range. The change is made to a copy and
  // leaves the font's own glyph alone.
  stray.mTextureIndex = 3;
  EXPECT_EQ(font->GetGlyphPage(stray), nullptr);
  EXPECT_EQ(font->GetGlyphPage(font->mChars[0]), font->mTextures[0]);
}

TEST_F(FontTest, PagesAreNamedAfterTheFontInCreationOrder)
{
  ZOFont* font = Make<ZOFont>(u"Mid");
  ZO2DTexture* pages[3] = {};
  for (ZO2DTexture*& page : pages)
    page = font->CreateTexturePage(256, 128);
  ASSERT_TRUE(pages[2]);
  // The name is the font's name, then Txt, then the number of pages made before it: the third page
  // gets 2.
  EXPECT_EQ(pages[2]->mID.ToString(), ZUString(u"MidTxt2"));
  EXPECT_EQ(pages[0]->mID.ToString(), ZUString(u"MidTxt0"));
  EXPECT_EQ(pages[2]->mLocalContainer, font);
  EXPECT_TRUE(pages[2]->IsAnyFlags(EOF_IsRoot));
  EXPECT_EQ(pages[2]->mWidth, 256u);
  EXPECT_EQ(pages[2]->mHeight, 128u);
  EXPECT_EQ(pages[2]->mMipCount, 1);
  EXPECT_EQ(pages[2]->mIsRenderTarget, 1);
  EXPECT_EQ(pages[2]->mPixelFormat, EPF_A8R8G8B8);
  EXPECT_EQ(font->mTextures.GetLength(), 3);
  // The pages come back rooted, as checked above, so the test takes the flag off itself or they
  // would outlive it.
  for (ZO2DTexture* page : pages)
    page->SetIsRoot(false);
}

TEST_F(FontTest, TheFontListComesFromTheConfigurationInItsOrder)
{
  const ZUArray<ZUString> saved = gFontList;
  gFontList.Clear();
  // A first load counts the fonts already configured; the two added keys are expected right after
  // them.
  ZRLoadFontList();
  const int32 before = gFontList.GetLength();
  // Second is added before First, so a list sorted by key would come out the other way round and
  // fail.
  gIniCache.SetString(u"Config", u"Fonts", u"Second", u"Zarnith.Second");
  gIniCache.SetString(u"Config", u"Fonts", u"First", u"Zarnith.First");
  gFontList.Clear();
  ZRLoadFontList();
  ASSERT_EQ(gFontList.GetLength(), before + 2);
  EXPECT_EQ(gFontList[before], ZUString(u"Zarnith.Second"));
  EXPECT_EQ(gFontList[before + 1], ZUString(u"Zarnith.First"));
  // The configuration is the process's: the two keys go again.
  ZUIniSection* section = gIniCache.FindSection(u"Config", u"Fonts");
  ASSERT_TRUE(section);
  // The two keys were appended, so they are the section's last values: with five values, the ones
  // at 3 and 4 are removed.
  section->mValues.RemoveAt(section->mValues.GetLength() - 2, 2);
  gFontList = saved;
}

TEST_F(FontTest, FindFontMatchesNameSizeAndStyleOfLiveFonts)
{
  const ZUArray<ZUString> saved = gFontList;
  gFontList.Clear();
  ZOFont* regular = MakeFont(u"FindRegular");
  regular->mFontName = ZUString(u"Fixture Sans");
  regular->mFontSize = 12;
  ZOFont* bold = MakeFont(u"FindBold");
  bold->mFontName = ZUString(u"Fixture Sans");
  bold->mFontSize = 12;
  bold->mStyleFlags = EFSF_Bold;
  ZOFont* hidden = MakeFont(u"FindTemplate");
  hidden->mFontName = ZUString(u"Fixture Sans");
  hidden->mFontSize = 16;
  // This is the one font of size 16, so the null result for that size shows that templates are
  // skipped.
  hidden->SetFlags(EOF_IsTemplate);
  EXPECT_EQ(ZRFindFont(ZUString(u"Fixture Sans"), 12, 0, 0), regular);
  EXPECT_EQ(ZRFindFont(ZUString(u"Fixture Sans"), 12, EFSF_Bold, 0), bold);
  EXPECT_EQ(ZRFindFont(ZUString(u"Fixture Sans"), 16, 0, 0), nullptr);
  // The name has to match in case as well.
  EXPECT_EQ(ZRFindFont(ZUString(u"fixture sans"), 12, 0, 0), nullptr);
  EXPECT_TRUE(Fatals().empty());
  // The last argument decides how a miss is reported: with 0 the earlier misses left no fatal
  // error, with 1 there is exactly one. The result is null either way.
  EXPECT_EQ(ZRFindFont(ZUString(u"Nothing"), 12, 0, 1), nullptr);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0].rfind("Failure: 0 \n", 0), 0u) << Fatals()[0];
  EXPECT_NE(Fatals()[0].find("Fonts.cpp"), std::string::npos) << Fatals()[0];
  hidden->ClearFlags(EOF_IsTemplate);
  gFontList = saved;
}
}  // namespace
