// Vector-graphics texts (what zvggen reads): the input is a text file's bytes. Its scripts are split
// off and assembled, the rest is read as an object text; each step reads the text whole or refuses
// it naming a line, and splitting keeps the file's line count.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzFontSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/zsectorgen/SectorWriter.h"
#include "tools/zvggen/VGAssembler.h"

namespace
{
int FuzzVGText(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  const std::string data(reinterpret_cast<const char*>(inData), inSize);
  std::string objectText;
  std::vector<ZCVGTextScript> scripts;
  std::string error;
  if (!ZFSplitVGText(data, objectText, scripts, error))
  {
    ZT_FUZZ_CHECK(error.rfind("line ", 0) == 0);
    return 0;
  }
  // Every line of the file is one line of the object text (a last line without its end gains one).
  const size_t lines = static_cast<size_t>(std::count(data.begin(), data.end(), '\n')) +
                       (!data.empty() && data.back() != '\n' ? 1 : 0);
  ZT_FUZZ_CHECK(static_cast<size_t>(std::count(objectText.begin(), objectText.end(), '\n')) == lines);
  int32 previous = 0;
  for (const ZCVGTextScript& script : scripts)
  {
    ZT_FUZZ_CHECK(script.mLine > previous && script.mFrame >= 0 && !script.mSprite.empty());
    previous = script.mLine;
    ZCVGActionsConstantsFunctions acf{};
    std::string why;
    if (!ZFVGAssemble(script.mText, acf, &why))
      ZT_FUZZ_CHECK(!why.empty());
  }
  ZCSectorText text;
  if (!ZFParseSectorText(objectText.data(), objectText.size(), text, error))
    ZT_FUZZ_CHECK(error.rfind("line ", 0) == 0);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(vg_text, FuzzVGText)
