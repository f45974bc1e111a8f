// A match's menus as a person works them, in the armoury arena cut to a 12-second match: Escape
// pauses, Down and Enter open "Options", where every option row is worked once (Enter on the
// hilighted music button, clicks on the others, a key button then the new key) and read back
// through the pilot's option texts; Escape (Back) saves the profile settings and closes the menu
// and Escape again resumes. Tab shows the scoreboard and Tab takes it off. When the time runs out
// the results come up and Enter (on "Main menu") returns to the start sector's main menu. A second
// run on the same tree starts on the front end, whose pilot has no ship: its main menu's "Options"
// shows every changed option (the profile and the engine's settings kept them, not memory), and a
// volume and a key changed there read back at once. A third run starts with the options both
// earlier runs changed, then plays a 2-second match whose results return to the main menu by
// themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// Runs the program (in inSector, or on the front end when empty) on inTree until inQuit
// (ZARNITH_QUIT_AFTER_FRAMES: an event and the frames after it), the armoury arena's fighter chosen
// for a pilot, and answers its log. inFrames, about the frames the run lasts, sizes the wall-clock
// allowance only.
std::string RunProgram(const fs::path& inTree, const char* inSector, const std::string& inQuit, int inFrames,
                       const std::string& inInput, const std::string& inCommands)
{
  ZTProgramRun run;
  std::vector<std::string> environment =
      ZTPilotEnvironment(ZTRunEnvironment(inTree), inQuit, "ArmouryArena.Fighter", inInput, inCommands);
  environment.push_back("ZARNITH_STARTUP_SECONDS=0");
  environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.0166667");
  std::vector<std::string> arguments;
  if (*inSector)
    arguments.push_back(inSector);
  EXPECT_TRUE(run.Start(inTree, arguments, environment));
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(Clock::now() + 2 * kLineAllowance + inFrames * kFrameAllowance, status))
      << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  return run.Log();
}

// The options menu's graphic is 800 x 600, shown whole in the run's 320 x 240 window (a small one:
// the reads do not depend on its size, and drawing a big one costs most of a frame).
std::string Click(int inFrame, int inX, int inY)
{
  const std::string at = std::to_string(inFrame);
  return at + ":2000:" + std::to_string(inX * 2 / 5) + ":" + std::to_string(inY * 2 / 5) + ";" +
         std::to_string(inFrame + 2) + ":2001:0:1;" + std::to_string(inFrame + 3) + ":2001:1:1;";
}

std::string Key(int inFrame, int inCode)
{
  return std::to_string(inFrame) + ":" + std::to_string(inCode) + ":0:1;" + std::to_string(inFrame + 1) + ":" +
         std::to_string(inCode) + ":1:1;";
}

// Finds inLines in inLog in order; false (with the missing line) when one is not there.
::testing::AssertionResult InOrder(const std::string& inLog, const std::vector<std::string>& inLines)
{
  size_t at = 0;
  for (const std::string& line : inLines)
  {
    at = inLog.find(line, at);
    if (at == std::string::npos)
      return ::testing::AssertionFailure() << "missing " << line << "\n" << Tail(inLog);
    at += line.size();
  }
  return ::testing::AssertionSuccess();
}

// One option row of the menu: the input that changes it in the match (at the frame given), the
// pilot's text that reads it, that text before the change, after it, after a restart, the input
// that changes it on the front end (none for rows not worked there) and the text after that (and
// in the last run).
struct OptionRow
{
  const char* mName;
  std::string (*mInput)(int inFrame);
  const char* mText;
  const char* mBefore;
  const char* mAfter;
  const char* mRestart;
  std::string (*mFrontEndInput)(int inFrame);
  const char* mFrontEnd;
};

std::string ThrustKey(int inFrame, int inCode)
{
  return Click(inFrame, 650, 148) + Key(inFrame + 10, inCode);
}

const OptionRow kRows[] = {
    // The music's quieter button is hilighted when the menu opens.
    {"music", [](int inFrame) { return Key(inFrame, 13); }, "mSPMusicVolumePercent", "100", "90", "90",
     [](int inFrame) { return Key(inFrame, 13); }, "80"},
    {"effects", [](int inFrame) { return Click(inFrame, 340, 184); }, "mSFXVolumePercent", "100", "90", "90", nullptr,
     "90"},
    {"anti-aliasing", [](int inFrame) { return Click(inFrame, 450, 296); }, "mPCAntiAlias", "None", "2x", "2x",
     nullptr, "2x"},
    {"post-processing", [](int inFrame) { return Click(inFrame, 450, 352); }, "mPostProcess", "Off", "On", "On",
     nullptr, "On"},
    // The physics engine changes at the next start, as a message box says (answered by itself in
    // a run without a person).
    {"physics", [](int inFrame) { return Click(inFrame, 450, 408); }, "mPCPhysX", "Off", "Off", "On", nullptr, "On"},
    // The thrust key's button, then the new key (I in the match, K on the front end).
    {"thrust key", [](int inFrame) { return ThrustKey(inFrame, 73); }, "mUp", "W", "I", "I",
     [](int inFrame) { return ThrustKey(inFrame, 75); }, "K"},
    // Full screen and the resolution are the window manager's: a headless run has one window size
    // and no full screen, so their buttons are not worked here.
};

std::string Gets(int inFrame)
{
  std::string commands;
  for (const OptionRow& row : kRows)
    commands += std::to_string(inFrame++) + ":GET Player mBrain." + row.mText + ";";
  return commands;
}

std::vector<std::string> Values(const char* OptionRow::*inWhich)
{
  std::vector<std::string> values;
  for (const OptionRow& row : kRows)
    values.push_back(std::string("\n") + row.*inWhich + "\r\n");
  return values;
}

TEST(OptionsProcessTest, EveryOptionChangesInAMatchAndOnTheFrontEndAndSurvivesARestart)
{
  TempFolder root;
  // The bots' names: the Enters that take the results back to the main menu go on and start its
  // hilighted "Deathmatch", whose arena fills its teams with bots.
  const fs::path tree = MakeProgramTree(root.Path(), "options",
                                        "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n"
                                        "[Log]\r\nUsePCLogging = 1\r\n" +
                                            ZTBotNamesConfig());

  // Once the ship is there: pause (Escape), Down to "Options" and Enter; then a row every 25
  // frames; then Back and Resume. Enter on the results' "Main menu" once they have shown a while,
  // and the run ends soon after the main menu shows.
  std::string input = Key(200, 27) + Key(210, 40) + Key(220, 13);
  int frame = 240;
  for (const OptionRow& row : kRows)
  {
    input += row.mInput(frame);
    frame += 25;
  }
  const int back = frame + 20;
  input =
      ZTKeyed("spawned", input + Key(back, 27) + Key(back + 10, 27) + Key(back + 40, 9) + Key(back + 60, 9)) +
      ";gameend/300+60:13:0:1;gameend/301+60:13:1:1";
  const std::string commands =
      ZTKeyed("spawned", "150:SET Game mGameDuration 12;" + Gets(160) + Gets(back - 12) +
                             std::to_string(back + 50) + ":GET Game mIsScoreBoardShowing;" +
                             std::to_string(back + 70) + ":GET Game mIsScoreBoardShowing");
  const std::string first = RunProgram(tree, "ArmouryArena", "menu/20", back + 960, input, commands);

  std::vector<std::string> lines = {"Ship selection: ArmouryArena.Fighter"};
  for (const std::string& value : Values(&OptionRow::mBefore))
    lines.push_back(value);
  lines.insert(lines.end(), {"Pushing screen based on PauseMenu", "Trigger Commander: OPTIONS",
                             "Pushing screen based on Options"});
  for (const std::string& value : Values(&OptionRow::mAfter))
    lines.push_back(value);
  lines.insert(lines.end(), {"Trigger Commander: CLOSEOPTIONS", "Pushing screen based on MatchOver", "\nTRUE",
                             "\nFALSE", "ZOGameLogic::HandleGameEnd", "Pushing screen based on MatchOver",
                             "Trigger Commander: QUITMATCH", "Starting to load sector SkirmishStart",
                             "Pushing screen based on MainMenu"});
  EXPECT_TRUE(InOrder(first, lines));

  // The front end, its pilot without a ship: Down four times from "Deathmatch" to "Options" and
  // Enter; the rows read, the front end's rows worked and read again; Back saves.
  input = Key(60, 40) + Key(66, 40) + Key(72, 40) + Key(78, 40) + Key(90, 13);
  frame = 115;
  for (const OptionRow& row : kRows)
  {
    if (row.mFrontEndInput)
    {
      input += row.mFrontEndInput(frame);
      frame += 25;
    }
  }
  input += Key(frame + 20, 27);
  const std::string frontEnd =
      RunProgram(tree, "", "menu/" + std::to_string(frame + 50), frame + 50, ZTKeyed("menu", input),
                 ZTKeyed("menu", Gets(100) + Gets(frame + 5)));
  lines = {"Pushing screen based on MainMenu", "Trigger Commander: OPTIONS", "Pushing screen based on Options"};
  for (const std::string& value : Values(&OptionRow::mRestart))
    lines.push_back(value);
  for (const std::string& value : Values(&OptionRow::mFrontEnd))
    lines.push_back(value);
  lines.push_back("Trigger Commander: CLOSEOPTIONS");
  EXPECT_TRUE(InOrder(frontEnd, lines));

  // The restart: the options of both runs, then a match of two seconds whose results, left
  // alone, return to the main menu ten seconds after they show.
  const std::string last = RunProgram(tree, "ArmouryArena", "menu/20", 1100, "",
                                      ZTKeyed("spawned", Gets(150) + "170:SET Game mGameDuration 2"));
  lines = Values(&OptionRow::mFrontEnd);
  lines.insert(lines.end(), {"ZOGameLogic::HandleGameEnd", "Pushing screen based on MatchOver",
                             "Trigger Commander: QUITMATCH", "Starting to load sector SkirmishStart",
                             "Pushing screen based on MainMenu"});
  EXPECT_TRUE(InOrder(last, lines));
}
}  // namespace
