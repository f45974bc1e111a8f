// The in-engine file test: the ten files it leaves in the temporary folder, with the sizes and
// contents its steps make (seeks that overwrite, string dumps with and without the mark, the
// array dump of exactly its count), and a second run that overwrites them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/common/FileManagerFixture.h"
#include "testsuite/TestSuite.h"

namespace
{
using TestFilesTest = ZTFileManagerTest;

uint32_t Slot(const std::string& inBytes, size_t inIndex)
{
  uint32_t value = 0;
  std::memcpy(&value, inBytes.data() + 4 * inIndex, 4);
  return value;
}
}  // namespace

TEST_F(TestFilesTest, LeavesTheTenFiles)
{
  std::filesystem::create_directories(mTree / "bin/Temp");
  for (int run = 0; run < 2; ++run)
  {
    TestFiles();
    struct Case
    {
      const char* name;
      size_t size;
    };
    const Case cases[] = {
        {"Yabadabadoo.txt", 35},
        {"Yabadabadoo2.txt", 35},
        {"buffering", 7996},
        {"TestStringDump.txt", 116},
        {"UnicodeTestStringDump.txt", 234},
        {"TestArrayDump.txt", 8},
        {"SecondTestStringDump.txt", 116},
        {"SecondUnicodeTestStringDump.txt", 234},
        {"NonUnicodeSecondUnicodeTestStringDump.txt", 116},
        {"BinSerTest", 10},
    };
    for (const Case& c : cases)
      EXPECT_EQ(mTree.Read(std::string("bin/Temp/") + c.name).size(), c.size) << c.name << " run " << run;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mTree / "bin/Temp"), {}), 10) << run;
  }
  const std::string buffering = mTree.Read("bin/Temp/buffering");
  for (size_t i = 0; i < 1999; ++i)
    ASSERT_EQ(Slot(buffering, i), i < 1000 ? 0u : uint32_t(i - 999)) << i;
  const std::string plain = mTree.Read("bin/Temp/TestStringDump.txt");
  EXPECT_EQ(mTree.Read("bin/Temp/Yabadabadoo2.txt"), mTree.Read("bin/Temp/Yabadabadoo.txt"));
  EXPECT_EQ(mTree.Read("bin/Temp/SecondTestStringDump.txt"), plain);
  EXPECT_EQ(mTree.Read("bin/Temp/NonUnicodeSecondUnicodeTestStringDump.txt"), plain);
  EXPECT_EQ(mTree.Read("bin/Temp/SecondUnicodeTestStringDump.txt"), mTree.Read("bin/Temp/UnicodeTestStringDump.txt"));
  EXPECT_EQ(mTree.Read("bin/Temp/UnicodeTestStringDump.txt").substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(mTree.Read("bin/Temp/BinSerTest"), std::string("a\0b\0c\0\x7B\0\0\0", 10));
}
