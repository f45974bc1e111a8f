// The options menu over a match, as a person works it: Escape pauses, Down and Enter open
// "Options", Enter on the hilighted "Music quieter" takes a tenth off the music volume and Escape
// (Back) saves the profile settings and closes the menu. A second run on the same tree starts
// with the quieter music: the change went through the profile settings, not the run's memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// Runs the armoury arena's fighter for inFrames on inTree and answers its log.
std::string RunArmoury(const fs::path& inTree, int inFrames, const std::string& inInput, const std::string& inCommands)
{
  ZTProgramRun run;
  std::vector<std::string> environment =
      ZTPilotEnvironment(ZTRunEnvironment(inTree), inFrames, "ArmouryArena.Fighter", inInput, inCommands);
  environment.push_back("ZARNITH_STARTUP_SECONDS=0");
  environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.0166667");
  EXPECT_TRUE(run.Start(inTree, {"ArmouryArena"}, environment));
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(Clock::now() + kLineAllowance + inFrames * kFrameAllowance, status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  return run.Log();
}

TEST(OptionsProcessTest, TheMusicVolumeChangedInTheOptionsMenuSurvivesARestart)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "options", "[Log]\r\nUsePCLogging = 1\r\n");
  const std::string first = RunArmoury(
      tree, 300, "200:27:0:1;201:27:1:1;210:40:0:1;211:40:1:1;220:13:0:1;221:13:1:1;240:13:0:1;241:13:1:1;260:27:0:1;261:27:1:1",
      "150:GET Player mBrain.mSPMusicVolumeScaler;280:GET Player mBrain.mSPMusicVolumeScaler");
  const size_t options = first.find("Pushing screen based on Options");
  ASSERT_NE(options, std::string::npos) << Tail(first);
  const size_t closed = first.find("Trigger Commander: CLOSEOPTIONS", options);
  ASSERT_NE(closed, std::string::npos) << Tail(first);
  EXPECT_NE(first.find("\n1.000000"), std::string::npos) << Tail(first);
  EXPECT_NE(first.find("\n0.900000", closed), std::string::npos) << Tail(first);

  const std::string second = RunArmoury(tree, 160, "", "150:GET Player mBrain.mSPMusicVolumeScaler");
  EXPECT_NE(second.find("\n0.900000"), std::string::npos) << Tail(second);
}
}  // namespace
