// The usage-caching tool in the program: "cacheshaderusage" on a tree of its own force-loads the
// sector containers, records which vertex layouts their materials are drawn with into the
// configuration folder's "MaterialUsageTable.txt" (sorted 8-bit lines), logs its steps and quits
// with status 0.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

TEST(MaterialUsageRunTest, CacheShaderUsageWritesTheSortedTableOfTheSectorsMaterials)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "usage", "[Display]\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n");
  ZTProgramRun run;
  const std::vector<std::string> environment = ZTRunEnvironment(tree, {"ZARNITH_STARTUP_SECONDS=0"});
  ASSERT_TRUE(run.Start(tree, {"cacheshaderusage"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::seconds(240), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());

  const std::string log = run.Log();
  size_t at = 0;
  for (const char* line : {"caching vda usage for materials!!", "Force loading container 'FixtureRender'",
                           "MATERIAL VDA UPDATING SUCCESSFUL!", "Done!"})
  {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << Tail(log);
    at = found;
  }

  const std::string table = ReadFile(tree / "VelmoraGame" / "Config" / "PC" / "MaterialUsageTable.txt");
  ASSERT_FALSE(table.empty());
  ASSERT_NE(static_cast<unsigned char>(table[0]), 0xFF) << "8-bit lines expected";
  std::vector<std::string> paths;
  std::istringstream lines(table);
  std::string line;
  bool glow = false;
  while (std::getline(lines, line))
  {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    const size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    paths.push_back(line.substr(0, blank));
    glow = glow || line == "FixtureRender.Glow 1";
  }
  EXPECT_TRUE(glow) << table;
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end())) << table;
}
}  // namespace
