// A match's menus as a person works them, in the armoury arena cut to a 12-second match: Escape
// pauses, Down and Enter open "Options", Enter on the hilighted "Music quieter" takes a tenth off
// the music volume, Escape (Back) saves the profile settings and closes the menu and Escape again
// resumes. Tab shows the scoreboard and Tab takes it off. When the time runs out the results come
// up and Enter (on "Main menu") returns to the start sector's main menu. A second run on the same
// tree starts with the quieter music: the change went through the profile settings, not memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// Runs the armoury arena's fighter for inFrames on inTree and answers its log.
std::string RunArmoury(const fs::path& inTree, int inFrames, const std::string& inInput,
                       const std::string& inCommands)
{
  ZTProgramRun run;
  std::vector<std::string> environment =
      ZTPilotEnvironment(ZTRunEnvironment(inTree), inFrames, "ArmouryArena.Fighter", inInput, inCommands);
  environment.push_back("ZARNITH_STARTUP_SECONDS=0");
  environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.0166667");
  EXPECT_TRUE(run.Start(inTree, {"ArmouryArena"}, environment));
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(Clock::now() + kLineAllowance + inFrames * kFrameAllowance, status))
      << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  return run.Log();
}

TEST(OptionsProcessTest, PauseOptionsScoreboardAndResultsLeadBackToTheMenuAndTheVolumeSurvives)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "options", "[Log]\r\nUsePCLogging = 1\r\n");
  const std::string first = RunArmoury(
      tree, 1150,
      "200:27:0:1;201:27:1:1;210:40:0:1;211:40:1:1;220:13:0:1;221:13:1:1;240:13:0:1;241:13:1:1;260:27:0:1;"
      "261:27:1:1;"
      "270:27:0:1;271:27:1:1;300:9:0:1;301:9:1:1;320:9:0:1;321:9:1:1;960+60:13:0:1;961+60:13:1:1",
      "150:SET SkirmishDeathMatchGameLogic_1 mGameDuration 12;160:GET Player mBrain.mSPMusicVolumeScaler;"
      "280:GET Player mBrain.mSPMusicVolumeScaler;310:GET Game mIsScoreBoardShowing;330:GET Game "
      "mIsScoreBoardShowing");
  size_t at = 0;
  for (const char* line :
       {"Ship selection: ArmouryArena.Fighter", "\n1.000000", "Pushing screen based on PauseMenu",
        "Trigger Commander: OPTIONS", "Pushing screen based on Options", "Trigger Commander: CLOSEOPTIONS",
        "\n0.900000", "Pushing screen based on MatchOver", "\nTRUE", "\nFALSE", "ZOGameLogic::HandleGameEnd",
        "Pushing screen based on MatchOver", "Trigger Commander: QUITMATCH",
        "Starting to load sector SkirmishStart", "Pushing screen based on MainMenu"})
  {
    at = first.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << Tail(first);
  }

  const std::string second = RunArmoury(tree, 160, "", "150:GET Player mBrain.mSPMusicVolumeScaler");
  EXPECT_NE(second.find("\n0.900000"), std::string::npos) << Tail(second);
}
}  // namespace
