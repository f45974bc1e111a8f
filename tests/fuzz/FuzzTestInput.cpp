// The scripted-input test aid reads a text from the environment: its item list is parsed and
// every parsed item is checked against the rules the feed relies on.
//
// Input: the list's text (each byte one character).
#include "tests/fuzz/FuzzTarget.h"

#include <string>

#include "engine/core/TestInput.h"
#include "foundation/core/ZUString.h"

namespace
{
int Run(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  std::u16string text;
  for (size_t i = 0; i < inSize && i < 1 << 16; ++i)
    text.push_back(inData[i] ? static_cast<char16_t>(inData[i]) : u' ');
  ZUArray<ZCTestInput> inputs;
  ZFParseTestInput(text.c_str(), inputs);
  ZT_FUZZ_CHECK(inputs.GetLength() <= kMaxTestInputs);
  for (const ZCTestInput& input : inputs)
  {
    ZT_FUZZ_CHECK(input.mValue == input.mValue);
    ZT_FUZZ_CHECK(ZFIsAnalogTestInputCode(input.mCode) || (input.mKind >= 0 && input.mKind <= 4));
    ZT_FUZZ_CHECK(ZFIsTestInputDue(input, input.mFrame));
  }
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(test_input, Run)
