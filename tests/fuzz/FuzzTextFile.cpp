// Whole text files with every byte-order mark case: the input is a file's bytes. The text read
// must match the documented decoding, and a text written by SaveToFile must read back as
// itself.
#include "tests/fuzz/FuzzTarget.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/core/ZUString.h"
#include "foundation/io/TextFile.h"
#include "tests/fuzz/FuzzFileFolder.h"

namespace
{
// The documented decoding: UTF-16 after a mark of either order with an even rest, else one
// character per byte.
std::u16string Decode(const std::vector<uint8_t>& inBytes)
{
  std::u16string text;
  const size_t size = inBytes.size();
  const bool marked = size >= 2 && (size - 2) % 2 == 0;
  if (marked && inBytes[0] == 0xFF && inBytes[1] == 0xFE)
    for (size_t i = 2; i < size; i += 2)
      text += char16_t(inBytes[i] | (inBytes[i + 1] << 8));
  else if (marked && inBytes[0] == 0xFE && inBytes[1] == 0xFF)
    for (size_t i = 2; i < size; i += 2)
      text += char16_t((inBytes[i] << 8) | inBytes[i + 1]);
  else
    for (uint8_t byte : inBytes)
      text += char16_t(byte);
  return text;
}

std::u16string Units(const ZUString& inText)
{
  return std::u16string(inText.GetCString(), size_t(inText.GetStringLength()));
}
}  // namespace

static int FuzzTextFile(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  const std::string& folder = ZTFuzzFileFolder();
  if (inSize < 1)
    return 0;
  const bool forceUnicode = inData[0] & 1;
  const std::vector<uint8_t> bytes(inData + 1, inData + inSize);
  const std::string inPath = folder + "/in.txt";
  std::ofstream(inPath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  ZUString text(u"before");
  text.LoadFromFile(ZTFuzzEnginePath(inPath).c_str());
  // An empty file leaves the string as it was.
  const std::u16string expected = bytes.empty() ? u"before" : Decode(bytes);
  ZT_FUZZ_CHECK(Units(text) == expected);

  // What the writer makes reads back as the same text.
  const std::u16string outPath = ZTFuzzEnginePath(folder + "/out.txt");
  ZT_FUZZ_CHECK(text.SaveToFile(outPath.c_str(), forceUnicode));
  ZUString again(u"before");
  again.LoadFromFile(outPath.c_str());
  // An empty text written without a mark is an empty file, which leaves the string alone.
  ZT_FUZZ_CHECK(Units(again) == (expected.empty() && !forceUnicode ? u"before" : expected));
  return 0;
}

ZT_FUZZ_TARGET(textfile, FuzzTextFile)
