// Rich text from outside: the mark-up parsed, laid out, measured and drawn in a rectangle the
// input chooses, then flushed to the recording device. Tags may name any path or colour; the
// batch must stay addressable and the drawer's colour and font must come back to the line's.
// Input: alignment byte, rectangle width and height (16 bits each), then UTF-16 text.
#include "engine/render/RichText.h"
#include "foundation/io/TextExpander.h"
#include "tests/fuzz/FuzzFontSupport.h"

namespace
{
int FuzzRichText(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  ZTFontFuzzDevice device;
  ZTFuzzInput input(inData, inSize);
  const int32 alignment = input.Byte() % 4;
  const float width = float(input.Take<uint16_t>() % 2048);
  const float height = float(input.Take<uint16_t>() % 2048);
  const ZUString text = ZTFuzzText(input);
  ZOFont* font = ZTMakeFuzzFont();
  ZUTextExpanderNode node;
  text.ParseIntoTextExpanderNode(node, 0);
  const ZCRect rect(3.0f, 5.0f, 3.0f + width, 5.0f + height);
  ZCVector2 size(0.0f, 0.0f);
  ZRDrawRichText(rect, &node, &size, font, alignment, nullptr);
  ZT_FUZZ_CHECK(size.mY >= 1.0f);
  ZU2DDrawer drawer;
  drawer.SetColor(ZCByteColor(1, 2, 3, 4));
  ZRDrawRichText(rect, &node, nullptr, font, alignment, &drawer);
  ZTCheckBatch(drawer);
  ZT_FUZZ_CHECK(drawer.mFont == font);
  ZT_FUZZ_CHECK(drawer.mColor.mR == 1 && drawer.mColor.mA == 4);
  drawer.Flush();
  ZTFreeFuzzFont(font);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(rich_text, FuzzRichText)
