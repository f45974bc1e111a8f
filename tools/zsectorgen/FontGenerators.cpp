/*
 * Packs rasterized glyphs onto square pages and fills in a font's character records, code lookup
 * and names. Glyphs run left to right in rows as tall as their tallest glyph, and a new row or
 * page begins when the next glyph does not fit. Pixels gather in byte vectors while packing goes
 * on, and reach the textures after the last glyph. Arguments and rasterizing are checked before
 * the font changes.
 */
#include "tools/zsectorgen/FontGenerators.h"

#include <cstdlib>

#include "d3d/standin/GlyphRasterizer.h"
#include "engine/render/Fonts.h"

namespace
{
// Width and height in pixels; fit tests, texture coordinates and pitch all derive from it.
constexpr int32 kPageSize = 256;
// Room left between glyphs so filtering never reads a neighbour.
constexpr int32 kGap = 1;

// A page being filled: four bytes per pixel, alpha last, held here until FinishPage copies them
// into the texture.
struct ZCPage
{
  ZO2DTexture* mTexture;
  std::vector<uint8_t> mPixels;
};

ZCPage NewPage(ZOFont* ioFont)
{
  ZCPage page{ioFont->CreateTexturePage(kPageSize, kPageSize), std::vector<uint8_t>(size_t(kPageSize * kPageSize * 4), 0)};
  // White everywhere: the glyphs' coverage goes into alpha only.
  for (size_t i = 0; i < page.mPixels.size(); i += 4)
    page.mPixels[i] = page.mPixels[i + 1] = page.mPixels[i + 2] = 255;
  return page;
}

void FinishPage(ZCPage& ioPage)
{
  ZO2DTexture* texture = ioPage.mTexture;
  texture->mIsRenderTarget = 0;
  // The level has to exist before its fields are set, so one zeroed entry goes in first.
  texture->mMips.InsertZeroed(0, 1);
  ZCMipData& mip = texture->mMips[0];
  mip.mFormat = EPF_A8R8G8B8;
  mip.mWidth = kPageSize;
  mip.mHeight = kPageSize;
  mip.mPitch = kPageSize * 4;
  mip.mTexData.Assign(int32(ioPage.mPixels.size()), ioPage.mPixels.data());
}
}  // namespace

ZOClass* ZFFontGeneratorClass()
{
  return ZOFont::sClass;
}

bool ZFGenerateFont(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  if (inArguments.size() < 4)
  {
    outError = "Font needs a TTF file, a pixel height, style flags and a face name";
    return false;
  }
  ZOFont* font = static_cast<ZOFont*>(ioObject);
  const int32 pixels = std::atoi(inArguments[1].c_str());
  const int32 style = std::atoi(inArguments[2].c_str());
  std::string face = inArguments[3];
  // Words were split at blanks, so a face name of several words is joined again with single
  // spaces.
  for (size_t i = 4; i < inArguments.size(); ++i)
    face += " " + inArguments[i];
  std::vector<uint16_t> codes;
  for (uint16_t code = 32; code <= 126; ++code)
    codes.push_back(code);
  for (uint16_t code = 160; code <= 255; ++code)
    codes.push_back(code);
  std::vector<ZCRasterGlyph> glyphs;
  if (!ZRRasterizeGlyphs(inArguments[0], pixels, codes, glyphs, outError))
    return false;
  // One entry per code lets a code index directly; codes without a glyph, such as 127 to 159, keep
  // -1.
  font->mCharIndices.Clear(0);
  for (int32 code = 0; code < 256; ++code)
    font->mCharIndices.Append(-1);
  font->mChars.Clear(0);
  std::vector<ZCPage> pages;
  int32 x = kPageSize;
  int32 y = 0;
  int32 rowHeight = 0;
  for (const ZCRasterGlyph& glyph : glyphs)
  {
    // A glyph 255 wide still fits with its gap (256); a wider one would overrun even an empty
    // page.
    if (glyph.mWidth + kGap > kPageSize || glyph.mHeight + kGap > kPageSize)
    {
      outError = "a glyph does not fit on a page";
      return false;
    }
    // At x = 250 a glyph 10 wide needs 261, so it wraps. This precedes the page test because
    // wrapping moves y.
    if (x + glyph.mWidth + kGap > kPageSize)
    {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    if (pages.empty() || y + glyph.mHeight + kGap > kPageSize)
    {
      pages.push_back(NewPage(font));
      if (!pages.back().mTexture)
      {
        outError = "cannot make a glyph page";
        return false;
      }
      x = 0;
      y = 0;
      rowHeight = 0;
    }
    // Hides the outer pixels, the height, until the loop ends.
    std::vector<uint8_t>& pixels = pages.back().mPixels;
    for (int32 row = 0; row < glyph.mHeight; ++row)
      for (int32 column = 0; column < glyph.mWidth; ++column)
        pixels[size_t(((y + row) * kPageSize + x + column) * 4 + 3)] =
            glyph.mCoverage[size_t(row * glyph.mWidth + column)];
    ZCFontChar record = {};
    record.mTextureIndex = int32(pages.size()) - 1;
    record.mU = float(x) / float(kPageSize);
    record.mV = float(y) / float(kPageSize);
    record.mUL = float(glyph.mWidth) / float(kPageSize);
    record.mVL = float(glyph.mHeight) / float(kPageSize);
    record.mWidth = glyph.mWidth;
    record.mHeight = glyph.mHeight;
    record.mChar = glyph.mCode;
    // Read before the append, so the length is the new record's position.
    font->mCharIndices[glyph.mCode] = int16(font->mChars.GetLength());
    font->mChars.Append(record);
    x += glyph.mWidth + kGap;
    if (glyph.mHeight + kGap > rowHeight)
      rowHeight = glyph.mHeight + kGap;
  }
  for (ZCPage& page : pages)
    FinishPage(page);
  const ZUString faceName(face.c_str());
  font->mFontName = faceName;
  font->mFontSize = pixels;
  font->mStyleFlags = style;
  font->mDefaultChar = ZUString(u"?");
  font->mDefaultCharIndex = font->mCharIndices[u'?'] > 0 ? font->mCharIndices[u'?'] : 0;
  font->mFontTexturePrefix = ZUString::Format(u"%lss%ds%d", faceName.GetCString(), pixels, style);
  return true;
}
