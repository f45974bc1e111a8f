// "MaterialUsageTable.txt" is outside data (written by the editor, edited by hand): its bytes are
// loaded, every pair is looked up, a new pair is added, and the table is saved and loaded again.
// The table must stay sorted without repeated paths, and a saved file must load back to it.
//
// Input: the file's bytes.
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/MaterialUsage.h"
#include "tests/fuzz/FuzzFileFolder.h"

namespace
{
std::filesystem::path UsageTableFile()
{
  std::string path;
  const ZUString engineName = ZFGetMaterialUsageTableFileName();
  for (const ZChar* c = engineName.GetCString(); *c; ++c)
    path += char(*c == u'\\' ? '/' : *c);
  return path;
}

void CheckUsageTableSortedAndFound(const ZCMaterialUsageTable& inTable)
{
  for (int32 i = 0; i < inTable.mUsageTable.GetLength(); ++i)
  {
    const ZCMaterialUsagePair& pair = inTable.mUsageTable[i];
    ZT_FUZZ_CHECK(pair.mIDString.GetStringLength() > 0);
    if (i > 0)
      ZT_FUZZ_CHECK(ZFCompareMaterialUsagePaths(inTable.mUsageTable[i - 1].mIDString, pair.mIDString) < 0);
    ZT_FUZZ_CHECK(inTable.GetUsage(pair.mIDString) == pair.mVDAUsageFlags);
  }
}
}  // namespace

static int FuzzUsageTable(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzFileFolder();
  const std::filesystem::path file = UsageTableFile();
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(inData), inSize);

  ZCMaterialUsageTable table;
  table.Load();
  CheckUsageTableSortedAndFound(table);

  // A path that sorts among the others: the first one's with a unit added, or a fixed one.
  const ZUString added = table.mUsageTable.IsEmpty() ? ZUString(u"Fuzz.Added")
                                                      : table.mUsageTable[0].mIDString + ZUString(u"~");
  bool present = false;
  for (const ZCMaterialUsagePair& pair : table.mUsageTable)
    present = present || pair.mIDString == added;
  const int32 before = table.GetUsage(added);
  const int32 count = table.mUsageTable.GetLength();
  table.AddUsage(added, 0x40);
  ZT_FUZZ_CHECK(table.GetUsage(added) == (before | 0x40));
  ZT_FUZZ_CHECK(table.mUsageTable.GetLength() == count + (present ? 0 : 1));
  CheckUsageTableSortedAndFound(table);

  ZT_FUZZ_CHECK(table.Save());
  ZCMaterialUsageTable again;
  again.Load();
  ZT_FUZZ_CHECK(again.mUsageTable.GetLength() == table.mUsageTable.GetLength());
  for (int32 i = 0; i < again.mUsageTable.GetLength(); ++i)
  {
    ZT_FUZZ_CHECK(again.mUsageTable[i].mIDString == table.mUsageTable[i].mIDString);
    ZT_FUZZ_CHECK(again.mUsageTable[i].mVDAUsageFlags == table.mUsageTable[i].mVDAUsageFlags);
  }
  return 0;
}

ZT_FUZZ_TARGET(usage_table, FuzzUsageTable)
