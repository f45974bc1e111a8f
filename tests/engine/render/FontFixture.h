// A small font over the recording device: glyphs for the printable ASCII codes on one page, each
// 6 x 10 pixels except 'W' (10 wide), space (4 wide) and '|' (2 x 12), and '?' as the default.
// The drawer's white texture hook points at a texture of the fixture.
#pragma once

#include "engine/render/2DDrawer.h"
#include "engine/render/Fonts.h"
#include "tests/engine/render/TextureFixture.h"

inline int32 ZTGlyphWidth(ZChar inChar)
{
  return inChar == u'W' ? 10 : inChar == u' ' ? 4 : inChar == u'|' ? 2 : 6;
}

// A rooted font (the caller unroots it and its page) with a table of inTableLength codes.
inline ZOFont* ZTMakeGlyphFont(const ZChar* inName = nullptr, int32 inTableLength = 128)
{
  ZOFont* font = ZFCreateObjectOfClass<ZOFont>(inName ? ZUID(inName, 1) : ZUID(), nullptr);
  font->SetIsRoot(true);
  for (int32 code = 0; code < inTableLength; ++code)
    font->mCharIndices.Append(-1);
  for (ZChar c = 32; c < 127; ++c)
  {
    ZCFontChar glyph = {};
    glyph.mU = static_cast<float>(c) / 128.0f;
    glyph.mV = 0.25f;
    glyph.mUL = 1.0f / 128.0f;
    glyph.mVL = 0.5f;
    glyph.mWidth = ZTGlyphWidth(c);
    glyph.mHeight = c == u'|' ? 12 : 10;
    glyph.mChar = c;
    if (c < inTableLength)
      font->mCharIndices[c] = static_cast<int16>(font->mChars.GetLength());
    font->mChars.Append(glyph);
  }
  font->mDefaultCharIndex = static_cast<int16>(u'?' - 32);
  ZO2DTexture* page = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), font);
  page->SetIsRoot(true);
  font->mTextures.Append(page);
  return font;
}

class ZTFontTest : public ZTTextureTest
{
protected:
  static ZOTexture*& White()
  {
    static ZOTexture* sWhite = nullptr;
    return sWhite;
  }

  void SetUp() override
  {
    ZTTextureTest::SetUp();
    ASSERT_TRUE(ZOFont::sClass);
    mSavedScale = gUIWidthScale;
    gUIWidthScale = 1.0f;
    mSavedWhiteHook = gGetWhiteTextureHook;
    White() = Make(u"FixtureWhite");
    gGetWhiteTextureHook = [] { return White(); };
  }

  void TearDown() override
  {
    gGetWhiteTextureHook = mSavedWhiteHook;
    gUIWidthScale = mSavedScale;
    White() = nullptr;
    ZTTextureTest::TearDown();
  }

  // The fixture font (see ZTMakeGlyphFont), kept rooted until the test ends.
  ZOFont* MakeFont(const ZChar* inName = nullptr, int32 inTableLength = 128)
  {
    ZOFont* font = ZTMakeGlyphFont(inName, inTableLength);
    mRooted.push_back(font);
    mRooted.push_back(font->mTextures[0]);
    return font;
  }

  ZOTexture* (*mSavedWhiteHook)() = nullptr;
  float mSavedScale = 1.0f;
};
