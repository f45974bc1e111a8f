/*
 * Finds fonts by name, size and style, and maps characters to glyphs and their texture pages.
 * ZRLoadFontList fills gFontList from the config; ZRFindFont loads the containers listed there
 * before it searches the existing fonts. PostLoad repairs the stored indices of non-template
 * fonts, so that GetGlyph can fall back on the default glyph.
 */
#include "engine/render/Fonts.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_RECORD(ZCFontChar, ZCFONTCHAR_MEMBERS)
ZREFL_DEFINE_CLASS(ZOFont, ZOFONT_MEMBERS)

ZUArray<ZUString> gFontList;

namespace
{
// Characters shown with the default glyph whenever the table covers them (stored tables of a
// code page whose glyphs there do not match).
constexpr int32 kBlankedCodes[] = {132, 145, 146, 147, 148, 166, 167, 199, 209, 210, 217};
}  // namespace

ZOFont::~ZOFont() = default;

void ZOFont::PostLoad()
{
  if (!IsAnyFlags(EOF_IsTemplate))
  {
    const int32 glyphCount = mChars.GetLength();
    for (int16& index : mCharIndices)
    {
      // With 100 glyphs, index 99 stays and 100 becomes -1, which GetGlyph turns into the default
      // glyph.
      if (index >= glyphCount || index < -1)
        index = -1;
    }
    if (mDefaultChar.GetStringLength() > 0)
    {
      // Only the first character counts; a code outside the table, or one mapped to -1 or 0, gives
      // glyph 0.
      const int32 code = mDefaultChar[0];
      mDefaultCharIndex = (code < mCharIndices.GetLength() && mCharIndices[code] > 0) ? mCharIndices[code] : 0;
    }
    // A stored default index outside the glyphs would be read past them: glyph 0 (or, for a
    // font without glyphs, nothing, see GetGlyph).
    if (mDefaultCharIndex < 0 || mDefaultCharIndex >= glyphCount)
      mDefaultCharIndex = 0;
  }
  // Runs after the default index is resolved, so a blanked code can still supply the default
  // glyph. The length check keeps the highest code, 217, inside the table.
  if (mCharIndices.GetLength() >= 255)
  {
    for (int32 code : kBlankedCodes)
      mCharIndices[code] = -1;
  }
  ZOObject::PostLoad();
}

const ZCFontChar* ZOFont::GetGlyph(ZChar inChar) const
{
  int32 index = -1;
  if (inChar < mCharIndices.GetLength())
    index = mCharIndices[inChar];
  if (index < 0)
    index = mDefaultCharIndex;
  // Without glyphs even default index 0 is invalid, so callers must expect null.
  return mChars.IsValidIndex(index) ? &mChars[index] : nullptr;
}

ZO2DTexture* ZOFont::GetGlyphPage(const ZCFontChar& inGlyph) const
{
  return mTextures.IsValidIndex(inGlyph.mTextureIndex) ? mTextures[inGlyph.mTextureIndex] : nullptr;
}

ZO2DTexture* ZOFont::CreateTexturePage(int32 inWidth, int32 inHeight)
{
  // The page count before the append numbers the name: the first page ends in Txt0, the next in
  // Txt1.
  const ZUString name = ZUString::Format(u"%lsTxt%d", mID.ToString().GetCString(), mTextures.GetLength());
  ZO2DTexture* page = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(name.GetCString()), this);
  if (!page)
    return nullptr;
  page->SetFlags(EOF_IsRoot);
  page->mWidth = static_cast<uint32>(inWidth);
  page->mHeight = static_cast<uint32>(inHeight);
  page->mMipCount = 1;
  page->mIsRenderTarget = 1;
  page->mPixelFormat = EPF_A8R8G8B8;
  page->CreatePlatformResources();
  mTextures.Append(page);
  return page;
}

void ZRLoadFontList()
{
  ZUIniSection* section = gIniCache.FindSection(u"Config", u"Fonts");
  if (!section)
    return;
  for (int32 i = 0; i < section->mValues.GetLength(); ++i)
    gFontList.Append(section->mValues[i].mValue);
}

ZOFont* ZRFindFont(const ZUString& inName, int32 inSize, int32 inStyleFlags, int32 inAssertIfMissing)
{
  // An existing container is preferred and one is created only when none is found; Load is called
  // on it at every search.
  for (const ZUString& path : gFontList)
  {
    ZUID id;
    ZOObject* place = nullptr;
    ZOObject* container = nullptr;
    if (ZFResolveObjectPath(id, place, path.GetCString(), 0, 0))
      container = GetObject(id, place);
    if (!container)
    {
      place = nullptr;
      if (ZFResolveObjectPath(id, place, path.GetCString(), 1, 0))
        container = ZFCreateObject(ZOContainer::sClass, id, place, nullptr, nullptr, 0);
    }
    if (container && container->IsOfClass(ZOContainer::sClass))
      static_cast<ZOContainer*>(container)->Load();
  }
  if (ZOFont::sClass)
  {
    for (ZUObjectIterator<ZOFont> it(ZOFont::sClass, EOF_IsGarbage | EOF_IsTemplate); it.IsValid(); it.Next())
    {
      ZOFont* font = it.GetCurrent();
      if (font->mFontName == inName && font->mFontSize == inSize && font->mStyleFlags == inStyleFlags)
        return font;
    }
  }
  if (inAssertIfMissing)
    ZFAssert(0);
  return nullptr;
}
