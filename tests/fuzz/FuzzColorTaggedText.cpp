// Colour-tagged text from outside, measured and drawn (plain tokens, colour tags with any
// component list) in a rectangle the input chooses. The drawer's colour comes back at the end.
// Input: rectangle width and height (16 bits each), then UTF-16 text.
#include "engine/render/RichText.h"
#include "tests/fuzz/FuzzFontSupport.h"

namespace
{
int FuzzColorTaggedText(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  ZTFontFuzzDevice device;
  ZTFuzzInput input(inData, inSize);
  const float width = float(input.Take<uint16_t>() % 2048);
  const float height = float(input.Take<uint16_t>() % 2048);
  const ZUString text = ZTFuzzText(input);
  ZOFont* font = ZTMakeFuzzFont();
  const ZCRect rect(0.0f, 0.0f, width, height);
  float measured = 0.0f;
  ZRDrawColorTaggedText(rect, text, &measured, font, nullptr);
  ZU2DDrawer drawer;
  drawer.SetColor(ZCByteColor(9, 8, 7, 6));
  ZRDrawColorTaggedText(rect, text, nullptr, font, &drawer);
  ZTCheckBatch(drawer);
  ZT_FUZZ_CHECK(drawer.mColor.mR == 9 && drawer.mColor.mA == 6);
  drawer.Flush();
  ZTFreeFuzzFont(font);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(color_tagged_text, FuzzColorTaggedText)
