// Colour values from outside (mark-up tags, skins): any text parses to a colour, and with the
// opaque flag its alpha is 255. Input: the flag byte, then UTF-16 text.
#include "engine/render/RichText.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzFontSupport.h"

namespace
{
int FuzzParseColor(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const int32 opaque = input.Byte() & 1;
  const ZUString text = ZTFuzzText(input);
  const ZCByteColor color = ZRParseColor(text, opaque);
  ZT_FUZZ_CHECK(!opaque || color.mA == 255);
  // Case never matters.
  const ZCByteColor upper = ZRParseColor(text.ToUpper(), opaque);
  ZT_FUZZ_CHECK(upper.mR == color.mR && upper.mG == color.mG && upper.mB == color.mB && upper.mA == color.mA);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(parse_color, FuzzParseColor)
