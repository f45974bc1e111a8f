// Identifiers from arbitrary UTF-16: long names, units whose low byte is 0x00 or 0x5F, units
// above 255, huge and negative numbers. Every identifier's text must read back as itself.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"

static int FuzzZUID(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZFInitIDTable();  // a fresh table per input keeps runs independent
  ZTFuzzInput input(inData, inSize);
  const int32 mode = input.Byte() % 3;
  // The rest is a list of texts of UTF-16 units, each ended by the unit 0 (or the input's end).
  std::vector<std::vector<ZChar>> texts(1);
  while (input.Left() >= 2)
  {
    const ZChar unit = input.Take<ZChar>();
    texts.back().push_back(unit);
    if (unit == 0)
      texts.emplace_back();
  }
  for (std::vector<ZChar>& text : texts)
  {
    if (text.empty() || text.back() != 0)
      text.push_back(0);
    const ZUID id(text.data(), mode);
    if (id.mNameIndex < 0)
      continue;
    // The text form finds the same name and number (no number reads back as 0).
    const ZUString asText = id.ToString();
    const ZUID again(asText.GetCString(), 0);
    ZT_FUZZ_CHECK(again.mNameIndex == id.mNameIndex);
    ZT_FUZZ_CHECK(again.mNumber == (id.mNumber > 0 ? id.mNumber : 0));
    // A fresh instance is distinct from the one it came from, or refused.
    const ZUID fresh(id, 0);
    ZT_FUZZ_CHECK(fresh.mNameIndex == -1 ||
                  (fresh.mNameIndex == id.mNameIndex && fresh.mNumber > 0 && fresh.mNumber > id.mNumber));
    (void)ZUID::Compare(id, again);
    (void)id.GetHash();
  }
  return 0;
}

ZT_FUZZ_TARGET(zuid, FuzzZUID)
