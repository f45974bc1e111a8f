// Fonts: pre-rendered glyphs (a code-to-glyph table, glyph records, glyph page textures) stored
// as objects inside containers, and the configured font list with the lookup by name, size and
// style. The 2D drawer only reads them; the glyph pages are made at build time.
#pragma once

#include "engine/render/Textures.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

enum EFontStyleFlags : int32
{
  EFSF_Bold = 0x1,
  EFSF_Italic = 0x2,
};

#define ZCFONTCHAR_MEMBERS(X)                         \
  X(Member, int32, mTextureIndex, ZREFL_PRIM(Int), 0x0) \
  X(Member, float, mU, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mV, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mUL, ZREFL_PRIM(Float), 0x0)         \
  X(Member, float, mVL, ZREFL_PRIM(Float), 0x0)         \
  X(Member, int32, mWidth, ZREFL_PRIM(Int), 0x0)        \
  X(Member, int32, mHeight, ZREFL_PRIM(Int), 0x0)       \
  X(Member, uint16, mChar, ZREFL_PRIM(Word), 0x0)       \
  X(Member, uint16, mPaddingChar, ZREFL_PRIM(Word), 0x0)

// One glyph: its rectangle on its page (0 to 1) and its cell in pixels (mWidth is the advance).
struct ZCFontChar
{
  ZREFL_DECLARE_MEMBERS(ZCFONTCHAR_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCFontChar)
};

#define ZOFONT_MEMBERS(X)                                                    \
  X(Member, ZUArray<int16>, mCharIndices, ZREFL_PRIM(Short), 0x0)              \
  X(Member, ZUArray<ZCFontChar>, mChars, ZREFL_RECORD(ZCFontChar), 0x0)        \
  X(Member, ZUArray<ZO2DTexture*>, mTextures, ZREFL_CLASS(ZO2DTexture), 0x0)   \
  X(Member, ZUString, mDefaultChar, ZREFL_PRIM(String), 0x0)                   \
  X(Member, ZUString, mFontTexturePrefix, ZREFL_PRIM(String), 0x0)             \
  X(Member, ZUString, mFontName, ZREFL_PRIM(String), 0x0)                      \
  X(Member, int32, mFontSize, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, int32, mStyleFlags, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int16, mDefaultCharIndex, ZREFL_PRIM(Short), 0x0)                  \
  X(Member, int16, mPadding, ZREFL_PRIM(Short), 0x0)

class ZOFont : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOFONT_MEMBERS)
  ~ZOFont() override;

  // Repairs stored indices that point outside the glyphs and picks the default glyph.
  void PostLoad() override;
  // Creates the font's next glyph page, named "<font>Txt<page number>".
  ZO2DTexture* CreateTexturePage(int32 inWidth, int32 inHeight);

  // The glyph a character draws with (its own, else the default); null when the font has none.
  const ZCFontChar* GetGlyph(ZChar inChar) const;
  // The glyph's page; null when the glyph names no page.
  ZO2DTexture* GetGlyphPage(const ZCFontChar& inGlyph) const;

  ZREFL_REFLECTED_CLASS(ZOFont)
};

// The containers the [Fonts] section of Config lists, in its order.
extern ZUArray<ZUString> gFontList;

// Appends every value of [Fonts] in Config to gFontList (called once at start-up).
void ZRLoadFontList();
// Loads the listed containers and returns the first live font of that face name, size and style;
// null (or the assertion, when asked) when there is none.
ZOFont* ZRFindFont(const ZUString& inName, int32 inSize, int32 inStyleFlags, int32 inAssertIfMissing);
