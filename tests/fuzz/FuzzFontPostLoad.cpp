// A font as stored data may hold it: any index table, glyph records naming any page, any default
// character and index. After the post-load repair every lookup lands on a glyph or on nothing,
// and drawing and measuring every code never reads outside the arrays.
// Input: table length (16 bits), glyph count and page count (bytes), stored default index
// (16 bits), default character (16 bits), template flag byte, then table entries (16 bits each)
// and glyph records (page byte, width and height bytes).
#include "tests/fuzz/FuzzFontSupport.h"

namespace
{
int FuzzFontPostLoad(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  ZTFontFuzzDevice device;
  ZTFuzzInput input(inData, inSize);
  const int32 tableLength = input.Take<uint16_t>() % 1024;
  const int32 glyphCount = input.Byte();
  const int32 pageCount = input.Byte() % 4;
  const int16 storedDefault = int16(input.Take<uint16_t>());
  const ZChar defaultChar = input.Take<uint16_t>();
  const bool isTemplate = input.Byte() & 1;
  ZOFont* font = ZFCreateObjectOfClass<ZOFont>(ZUID(), nullptr);
  for (int32 i = 0; i < tableLength; ++i)
    font->mCharIndices.Append(int16(input.Take<uint16_t>()));
  for (int32 i = 0; i < glyphCount; ++i)
  {
    ZCFontChar glyph = {};
    glyph.mTextureIndex = int32(int8_t(input.Byte()));
    glyph.mWidth = input.Byte();
    glyph.mHeight = input.Byte();
    glyph.mUL = 0.5f;
    glyph.mVL = 0.5f;
    font->mChars.Append(glyph);
  }
  for (int32 i = 0; i < pageCount; ++i)
    font->mTextures.Append(ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), font));
  if (defaultChar != 0)
    font->mDefaultChar = ZUString(&defaultChar, 1);
  font->mDefaultCharIndex = storedDefault;
  if (isTemplate)
    font->SetFlags(EOF_IsTemplate);
  font->PostLoad();
  font->ClearFlags(EOF_IsTemplate);
  if (!isTemplate)
  {
    for (int16 index : font->mCharIndices)
      ZT_FUZZ_CHECK(index >= -1 && index < font->mChars.GetLength());
    ZT_FUZZ_CHECK(font->mDefaultCharIndex >= 0);
    ZT_FUZZ_CHECK(font->mChars.IsEmpty() || font->mDefaultCharIndex < font->mChars.GetLength());
  }
  // Every code once (a template keeps its stored indices, so the lookup must hold on its own).
  ZUArray<ZChar> codes;
  for (int32 code = 1; code < 1100; ++code)
    codes.Append(ZChar(code));
  const ZUString all(codes.GetBasePtr(), codes.GetLength());
  float width = 0.0f;
  float height = 0.0f;
  float leading = 0.0f;
  ZRMeasureText(all, width, height, &leading, font);
  ZT_FUZZ_CHECK(leading <= width);
  ZU2DDrawer drawer;
  drawer.SetFont(font);
  drawer.DrawText(0.0f, 100.0f, all);
  drawer.DrawTextClipped(0.0f, 100.0f, 500.0f, all);
  ZTCheckBatch(drawer);
  drawer.Flush();
  ZTFreeFuzzFont(font);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(font_postload, FuzzFontPostLoad)
