// Two whole runs on one tree of their own that starts without a shader table: the first builds
// the default material's permutations and saves the table at shutdown, the second loads it and
// compiles nothing.
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

class ShaderTableProcessTest : public ZTTwoProgramTest
{
protected:
  static constexpr int kRunFrames = 60;

  static int ExitStatus(ZTProgramRun& inRun)
  {
    int status = 0;
    if (!inRun.WaitForEnd(kRunFrames, status))
      return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ShaderTableProcessTest, TheFirstRunBuildsAndSavesTheTableTheSecondLoadsIt)
{
  const fs::path tree = MakeProgramTree(mTree.Path(), "shadertable", "[Log]\r\nUsePCLogging = 1\r\n");
  const fs::path table = tree / "VelmoraGame" / "ObjectFiles" / "PCD3DShaderTable.zo";
  fs::remove(table);
  fs::remove(tree / "VelmoraGame" / "CookedForPC" / "PCD3DShaderTable.zo");
  std::vector<std::string> environment = Environment(tree, "");
  environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=loaded/" + std::to_string(kRunFrames));
  environment.push_back("ZARNITH_TEST_COMMANDS=loaded/30:SGT");

  ASSERT_TRUE(mHost.Start(tree, {"FixtureArena"}, environment));
  ASSERT_EQ(ExitStatus(mHost), 0) << Tail(mHost.Output(), 2000);
  const std::string first = mHost.Log();
  EXPECT_NE(first.find("Building mat ZarnithObjects.DefaultMaterial with vda usage 1"), std::string::npos);
  EXPECT_NE(first.find("time spent generating 5 shaders: "), std::string::npos) << Tail(first, 2000);
  ASSERT_TRUE(fs::exists(table));
  const auto written = fs::file_size(table);

  for (const auto& entry : fs::directory_iterator(tree / "Log"))
    fs::remove(entry.path());
  ASSERT_TRUE(mClient.Start(tree, {"FixtureArena"}, environment));
  ASSERT_EQ(ExitStatus(mClient), 0) << Tail(mClient.Output(), 2000);
  const std::string second = mClient.Log();
  EXPECT_NE(second.find("time spent generating 0 shaders: "), std::string::npos) << Tail(second, 2000);
  EXPECT_EQ(second.find("Building mat "), std::string::npos);
  // Nothing changed, so the second run leaves the file as it was.
  EXPECT_EQ(fs::file_size(table), written);
}
}  // namespace
