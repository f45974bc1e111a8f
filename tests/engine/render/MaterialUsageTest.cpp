// The material usage table: its order of paths, lookups and insertions that keep it sorted, the
// file it reads (two words at a time, flags by the text-to-integer rules, an unsorted file made
// sorted and merged) and the file it writes (sorted lines, 8-bit or UTF-16 with its mark, read
// back to the same table).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "compat/CompatText.h"
#include "engine/render/MaterialUsage.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"

namespace
{
using UsagePairs = std::vector<std::pair<std::u16string, int32>>;

UsagePairs UsageContents(const ZCMaterialUsageTable& inTable)
{
  UsagePairs pairs;
  for (const ZCMaterialUsagePair& pair : inTable.mUsageTable)
    pairs.emplace_back(pair.mIDString.GetCString(), pair.mVDAUsageFlags);
  return pairs;
}

std::string UsageNarrow(const std::u16string& inText)
{
  return std::string(inText.begin(), inText.end());
}

class MaterialUsageTest : public ZTFileManagerTest
{
protected:
  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    std::filesystem::create_directories(FilePath().parent_path());
  }
  // The table file as the host sees it.
  std::filesystem::path FilePath() const
  {
    std::string path;
    const ZUString engineName = ZFGetMaterialUsageTableFileName();
    for (const ZChar* c = engineName.GetCString(); *c; ++c)
      path += char(*c == u'\\' ? '/' : *c);
    return path;
  }
  void WriteFile(const std::string& inBytes) const
  {
    std::filesystem::create_directories(FilePath().parent_path());
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << inBytes;
  }
  std::string ReadFile() const
  {
    std::ifstream in(FilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};
}  // namespace

TEST_F(MaterialUsageTest, PathsOrderByUnsignedUnitsWithAPrefixFirst)
{
  struct Case
  {
    std::u16string mA;
    std::u16string mB;
    int mSign;
  } const cases[] = {
      {u"Mats.Hull", u"Mats.Hull", 0},
      {u"Mats.Hull", u"Mats.HullPlate", -1},
      {u"", u"A", -1},
      {u"Mats.Z", u"Mats.a", -1},  // an upper-case letter before every lower-case one
      {u"Mats.a", u"Mats.A", 1},
      {u"Mats.\u00E9", u"Mats.z", 1},
      {u"Mats.\uFFFF", u"Mats.\u0100", 1},  // above 0x7FFF still counts as large
  };
  for (const Case& c : cases)
  {
    const int order = ZFCompareMaterialUsagePaths(ZUString(c.mA.c_str()), ZUString(c.mB.c_str()));
    EXPECT_EQ((order > 0) - (order < 0), c.mSign) << UsageNarrow(c.mA) << " / " << UsageNarrow(c.mB);
  }
  // A string without any text counts as empty.
  EXPECT_EQ(ZFCompareMaterialUsagePaths(ZUString(), ZUString(u"")), 0);
}

TEST_F(MaterialUsageTest, AddUsageKeepsOnePairPerPathInOrder)
{
  ZCMaterialUsageTable table;
  const std::pair<const char16_t*, int32> adds[] = {
      {u"M.Rock", 2}, {u"M.Rock", 1}, {u"M.Glow", 8},  {u"M.Zinc", 0x40}, {u"M.Ash", 1},
      {u"M.Glow", 0x80}, {u"M.Moss", 2}, {u"M.Ash", 1}, {u"M.Rocks", 1},  {u"M", 2},
  };
  for (const auto& [path, flags] : adds)
    table.AddUsage(ZUString(path), flags);
  const UsagePairs expected = {{u"M", 2},       {u"M.Ash", 1},     {u"M.Glow", 0x88}, {u"M.Moss", 2},
                          {u"M.Rock", 3},  {u"M.Rocks", 1},   {u"M.Zinc", 0x40}};
  EXPECT_EQ(UsageContents(table), expected);
  for (const auto& [path, flags] : expected)
    EXPECT_EQ(table.GetUsage(ZUString(path.c_str())), flags) << UsageNarrow(path);
  EXPECT_EQ(table.GetUsage(ZUString(u"M.Nothing")), 0);
  EXPECT_EQ(ZCMaterialUsageTable().GetUsage(ZUString(u"M.Rock")), 0);
}

TEST_F(MaterialUsageTest, LoadReadsWordPairsUntilAWordIsMissing)
{
  struct Case
  {
    const char* mName;
    std::string mFile;
    UsagePairs mExpected;
  } const cases[] = {
      {"written lines", "A.Hull 1\r\nA.Wing 9\r\n", {{u"A.Hull", 1}, {u"A.Wing", 9}}},
      {"flags by text-to-integer", "A.a 12abc A.b x A.c -3 A.d +4", {{u"A.a", 12}, {u"A.b", 0}, {u"A.c", -3}, {u"A.d", 4}}},
      {"missing flags word ends it", "A.a 1\r\nA.b", {{u"A.a", 1}}},
      {"blanks only", " \t\r\n ", {}},
      {"empty file", "", {}},
      {"unsorted, repeated paths", "B.x 1\nA.y 2\nB.x 4\nA.a 8\n", {{u"A.a", 8}, {u"A.y", 2}, {u"B.x", 5}}},
      {"a zero byte ends the text", std::string("A.a 1 B.b", 9) + std::string(1, '\0') + " 2 C.c 3", {{u"A.a", 1}}},
      {"UTF-16 with its mark", std::string("\xFF\xFE" "A\0.\0\xE9\0 \0" "3\0", 12), {{u"A.\u00E9", 3}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    WriteFile(c.mFile);
    ZCMaterialUsageTable table;
    table.Load();
    EXPECT_EQ(UsageContents(table), c.mExpected);
    // Sorted whatever the file's order: every pair is found, and a new one is not doubled.
    for (const auto& [path, flags] : c.mExpected)
      EXPECT_EQ(table.GetUsage(ZUString(path.c_str())), flags) << UsageNarrow(path);
    for (const auto& [path, flags] : c.mExpected)
      table.AddUsage(ZUString(path.c_str()), 0x100);
    EXPECT_EQ(table.mUsageTable.GetLength(), static_cast<int32>(c.mExpected.size()));
  }
}

TEST_F(MaterialUsageTest, AMissingFileIsAnEmptyTable)
{
  std::filesystem::remove(FilePath());
  ZCMaterialUsageTable table;
  table.Load();
  EXPECT_TRUE(table.mUsageTable.IsEmpty());
}

TEST_F(MaterialUsageTest, SaveWritesSortedLinesThatLoadBackToTheSameTable)
{
  struct Case
  {
    const char* mName;
    UsagePairs mPairs;
    std::string mFile;
  } const cases[] = {
      {"empty table, empty file", {}, ""},
      {"sorted 8-bit lines", {{u"M.b", 3}, {u"M.a", -1}, {u"M.B", 0x80}}, "M.B 128\r\nM.a -1\r\nM.b 3\r\n"},
      {"a path above 255 makes the file UTF-16",
       {{u"M.\u0416", 2}},
       std::string("\xFF\xFE" "M\0.\0\x16\x04 \0" "2\0\r\0\n\0", 16)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZCMaterialUsageTable table;
    // Appended out of order, as a table read from an old file could hold them.
    for (const auto& [path, flags] : c.mPairs)
      table.mUsageTable.Append(ZCMaterialUsagePair(ZUString(path.c_str()), flags));
    ASSERT_TRUE(table.Save());
    EXPECT_TRUE(std::filesystem::exists(FilePath()));
    EXPECT_EQ(ReadFile(), c.mFile);
    ZCMaterialUsageTable again;
    again.Load();
    EXPECT_EQ(UsageContents(again), UsageContents(table));
  }
}

// A blank inside a path would split it into other pairs when read back; such a pair is left out
// (and said so), the rest of the file stays readable.
TEST_F(MaterialUsageTest, SaveLeavesOutAPathThatWouldNotReadBack)
{
  ZCMaterialUsageTable table;
  table.AddUsage(ZUString(u"M.Good"), 1);
  table.AddUsage(ZUString(u"M.Has Blank"), 2);
  table.AddUsage(ZUString(u""), 8);
  table.AddUsage(ZUString(u"M.Last"), 2);
  ZTestLogCapture log;
  ASSERT_TRUE(table.Save());
  EXPECT_EQ(ReadFile(), "M.Good 1\r\nM.Last 2\r\n");
  EXPECT_EQ(log.Lines().size(), 2u);
}
