// Whole runs of the program on a tree of its own whose Config.ini a person wrote: a UTF-8 mark,
// notes, a line without '=' and a hand-set game port all survive a run that saves settings, and
// two runs on the one tree ending together leave a file that still reads; a run with the physics
// runtime switched on steps it every frame and keeps the switch, or switches it off for good
// when the build has no runtime.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

// Every run saves [Physics] UseExternalPhysicsEngine, which this file does not hold yet.
const std::string kHandWritten =
    "\xEF\xBB\xBF; my settings\r\n[Display]\r\nWidth = 1024\r\nHeight = 768\r\nFullscreen = 0\r\n"
    "[Log]\r\nUsePCLogging = 1\r\n[Game]\r\nUseCookedFolder = 0\r\n"
    "[Net]\r\nReleaseTimeoutDelay = 10 ; seconds\r\nPCGamePort = 29415\r\nJustAWord\r\n";

class SettingsProcessTest : public ZTTwoProgramTest
{
protected:
  static constexpr int kRunFrames = 3;

  std::vector<std::string> RunEnvironment(const fs::path& inTree) const
  {
    std::vector<std::string> environment = Environment(inTree, "");
    environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + std::to_string(kRunFrames));
    return environment;
  }

  // Waits for a run of inFrames frames to end by itself; its exit status, or -1 when it did not
  // end in time or ended by a signal.
  static int ExitStatus(ZTProgramRun& inRun, int inFrames)
  {
    int status = 0;
    if (!inRun.WaitForEnd(inFrames, status))
      return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static size_t Count(const std::string& inText, const std::string& inPart)
  {
    size_t count = 0;
    for (size_t at = inText.find(inPart); at != std::string::npos; at = inText.find(inPart, at + 1))
      ++count;
    return count;
  }
};

TEST_F(SettingsProcessTest, AHandWrittenConfigSurvivesARun)
{
  const fs::path tree = MakeProgramTree(mTree.Path(), "settings", kHandWritten);
  const fs::path config = tree / "VelmoraGame" / "Config" / "PC" / "Config.ini";
  ASSERT_TRUE(mHost.Start(tree, {}, RunEnvironment(tree)));
  ASSERT_EQ(ExitStatus(mHost, kRunFrames), 0) << Tail(mHost.Output(), 2000);

  const std::string after = ReadFile(config);
  EXPECT_EQ(after, kHandWritten + "[Physics]\r\nUseExternalPhysicsEngine = 0");
  // The port the run used is the hand-set one.
  EXPECT_EQ(Count(after, "PCGamePort = 29415\r\n"), 1u);
}

TEST_F(SettingsProcessTest, TwoRunsEndingTogetherLeaveAConfigThatReads)
{
  const fs::path tree = MakeProgramTree(mTree.Path(), "settings", kHandWritten);
  const fs::path config = tree / "VelmoraGame" / "Config" / "PC" / "Config.ini";
  ASSERT_TRUE(mHost.Start(tree, {}, RunEnvironment(tree)));
  ASSERT_TRUE(mClient.Start(tree, {}, RunEnvironment(tree)));
  // Both write their output to the one file of the tree.
  const int first = ExitStatus(mHost, kRunFrames);
  const int second = ExitStatus(mClient, kRunFrames);
  EXPECT_EQ(first, 0) << Tail(mHost.Output(), 2000);
  EXPECT_EQ(second, 0) << Tail(mHost.Output(), 2000);

  // Whichever rename came last, the file is the hand-written one with the one section added.
  const std::string after = ReadFile(config);
  EXPECT_EQ(after, kHandWritten + "[Physics]\r\nUseExternalPhysicsEngine = 0");
  // The two runs share the log folder too; no log of either holds a failed write.
  for (const auto& entry : fs::directory_iterator(tree / "Log"))
    EXPECT_EQ(ReadFile(entry.path()).find("Error writing file"), std::string::npos) << entry.path();
  for (const auto& entry : fs::directory_iterator(config.parent_path()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}
TEST_F(SettingsProcessTest, PhysicsRuntimeSwitchedOnRunsOrIsSwitchedOffForGood)
{
  const std::string config = "[Physics]\r\nUseExternalPhysicsEngine = 1\r\n";
  const fs::path tree = MakeProgramTree(mTree.Path(), "physics", config);
  const fs::path file = tree / "VelmoraGame" / "Config" / "PC" / "Config.ini";
  std::vector<std::string> environment = Environment(tree, "");
  constexpr int kFrames = 30;
  environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + std::to_string(kFrames));
  ASSERT_TRUE(mHost.Start(tree, {"FixtureArena"}, environment));
  ASSERT_EQ(ExitStatus(mHost, kFrames), 0) << Tail(mHost.Output(), 2000);
  const std::string log = mHost.Log();
#if ZT_WITH_PHYSICS_RUNTIME
  EXPECT_NE(log.find("Initted Ageia PhysX 2.8.1"), std::string::npos);
  EXPECT_EQ(log.find("NoPhysXDrivers"), std::string::npos);
  EXPECT_NE(ReadFile(file).find("UseExternalPhysicsEngine = 1"), std::string::npos);
#else
  EXPECT_NE(log.find("NoPhysXDrivers"), std::string::npos);
  EXPECT_NE(ReadFile(file).find("UseExternalPhysicsEngine = 0"), std::string::npos);
  // The next run starts without the runtime and shows nothing.
  ASSERT_TRUE(mClient.Start(tree, {"FixtureArena"}, environment));
  ASSERT_EQ(ExitStatus(mClient, kFrames), 0) << Tail(mClient.Output(), 2000);
  EXPECT_EQ(mClient.Log().find("NoPhysXDrivers"), std::string::npos);
#endif
  EXPECT_NE(log.find("done with shutdown engine at "), std::string::npos);
}
}  // namespace
