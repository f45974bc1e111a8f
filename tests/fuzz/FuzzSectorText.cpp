// Object texts (fixture sectors, editor objects): the input is a text file's bytes. A text is
// read whole or refused with the line named; what is read holds only checked statements.
#include "tests/fuzz/FuzzTarget.h"

#include <string>

#include "tools/zsectorgen/SectorWriter.h"

namespace
{
// Printable 7-bit text; a tab is a blank and may stand inside a value.
bool IsStatementText(const std::u16string& inText)
{
  for (char16_t c : inText)
    if ((c < 0x20 && c != u'\t') || c > 0x7e)
      return false;
  return inText.size() <= kMaxSectorTextLine;
}

int FuzzSectorText(const uint8_t* inData, size_t inSize)
{
  ZCSectorText text;
  std::string error;
  if (!ZFParseSectorText(reinterpret_cast<const char*>(inData), inSize, text, error))
  {
    ZT_FUZZ_CHECK(error.rfind("line ", 0) == 0);
    return 0;
  }
  ZT_FUZZ_CHECK(error.empty());
  for (const ZCSectorTextObject& object : text.mObjects)
  {
    ZT_FUZZ_CHECK(!object.mClass.empty() && !object.mName.empty());
    ZT_FUZZ_CHECK(IsStatementText(object.mClass) && IsStatementText(object.mName));
    for (const ZCSectorTextMember& member : object.mMembers)
    {
      ZT_FUZZ_CHECK(!member.mPath.empty() && IsStatementText(member.mPath) && IsStatementText(member.mValue));
      ZT_FUZZ_CHECK(member.mLine > object.mLine);
    }
    for (const ZCSectorTextGenerate& generate : object.mGenerates)
    {
      ZT_FUZZ_CHECK(!generate.mGenerator.empty() && generate.mLine > object.mLine);
      for (const std::string& word : generate.mArguments)
        ZT_FUZZ_CHECK(!word.empty() && word.find_first_of(" \t") == std::string::npos);
    }
  }
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(sector_text, FuzzSectorText)
