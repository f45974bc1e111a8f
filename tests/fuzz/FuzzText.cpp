// The text readers of configuration and markup on arbitrary UTF-16: the ini parser (CR LF and
// LF-only lines), the key-value getters of the rich-text markup, ZFParseUnsigned and the
// tokenizer. Every call must end, and the tokenizer must move on with every token.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/TextFile.h"
#include "foundation/math/ZarnithMath.h"

namespace
{
// The next text of the input: units up to a 0 unit (or the end), terminated. With inNarrow
// each byte is one unit (an 8-bit file read as text).
std::vector<ZChar> TextOf(ZTFuzzInput& ioInput, bool inNarrow)
{
  std::vector<ZChar> text;
  while (!ioInput.AtEnd())
  {
    const ZChar unit = inNarrow ? ZChar(ioInput.Byte()) : ioInput.Take<ZChar>();
    if (unit == 0)
      break;
    text.push_back(unit);
  }
  text.push_back(0);
  return text;
}
}  // namespace

static int FuzzText(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const uint8_t flags = input.Byte();
  const bool narrow = flags & 1;
  const std::vector<ZChar> key = TextOf(input, narrow);
  const std::vector<ZChar> section = TextOf(input, narrow);
  const std::vector<ZChar> body = TextOf(input, narrow);
  const ZUString text(body.data());

  // Key-value getters of the markup.
  (void)text.GetFloatForKey(key.data(), 1.5f);
  static const int32 kBases[] = {10, 16, 8, 2};
  (void)text.GetIntForKey(key.data(), 7, kBases[(flags >> 1) & 3]);
  ZUString value;
  text.GetValueForKey(value, key.data(), (flags >> 3) & 1);
  ZCByteColor color;
  text.GetColorForKey(color, key.data());
  ZUString scratch;
  text.GetTagName(scratch);
  text.StripTags(scratch);
  text.GetExtension(scratch);
  text.RemoveExtension(scratch);
  (void)ZFParseUnsigned(body.data(), kBases[(flags >> 1) & 3]);

  // The tokenizer ends: every non-empty token moves the cursor on.
  const ZChar* cursor = body.data();
  const ZChar* const end = body.data() + body.size() - 1;
  for (;;)
  {
    const ZChar* before = cursor;
    const ZUString token = ZFReadToken(cursor);
    ZT_FUZZ_CHECK(cursor >= before && cursor <= end);
    if (token.GetStringLength() == 0)
      break;
    ZT_FUZZ_CHECK(cursor > before);
  }

  // The ini parser, then lookups of the input's own key and section.
  ZUIniCache cache;
  cache.LoadText(ZUString(u"Fuzz"), text);
  (void)cache.GetString(u"Fuzz", section.data(), key.data(), u"none");
  (void)cache.GetInt(u"Fuzz", section.data(), key.data(), 3);
  (void)cache.GetFloat(u"Fuzz", section.data(), key.data(), 0.25f);
  (void)cache.FindSection(u"Fuzz", section.data());
  cache.SetString(u"Fuzz", section.data(), key.data(), body.data());
  ZT_FUZZ_CHECK(
      ZFStrCmp(cache.GetString(u"Fuzz", section.data(), key.data(), u"none").GetCString(), body.data()) == 0);
  (void)cache.AddToRecentList(u"Fuzz", section.data(), key.data(), 1 + (flags >> 4));
  return 0;
}

ZT_FUZZ_TARGET(text, FuzzText)
