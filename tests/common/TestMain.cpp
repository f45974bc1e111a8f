#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/CompatText.h"
#include "foundation/core/TextWriter.h"

namespace
{
// Lets every log line of a test run reach standard output, so no failure is silent.
class StdOutTextWriter : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override
  {
    char utf8[4096 * 3 + 1];
    CFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)));
    std::printf("%s\n", utf8);
    std::fflush(stdout);
  }
};
}  // namespace

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  // A death test's child is a fork of the test process: re-executing the sanitized program for
  // each of them ("threadsafe") costs a second of start-up and type loading apiece. A test that
  // needs a fresh process, or runs threads at the death statement, sets "threadsafe" itself.
  GTEST_FLAG_SET(death_test_style, "fast");

  // Crash reports of death tests go to a temporary folder; re-executed children inherit it.
  std::string logFolder;
  if (!std::getenv("ZARNITH_LOG_FOLDER"))
  {
    char pattern[] = "/tmp/zarnith_tests_XXXXXX";
    if (mkdtemp(pattern))
    {
      logFolder = pattern;
      setenv("ZARNITH_LOG_FOLDER", pattern, 1);
    }
  }

  gTextWriter = new ZUMultiTextWriter;
  gTextWriter->AddWriter(new StdOutTextWriter);
  const int result = RUN_ALL_TESTS();
  delete gTextWriter;
  gTextWriter = nullptr;

  if (!logFolder.empty())
  {
    std::error_code ignored;
    std::filesystem::remove_all(logFolder, ignored);
  }
  return result;
}
