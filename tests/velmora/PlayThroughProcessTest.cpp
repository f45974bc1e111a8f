// A match played through as a person plays it, from the main menu, by keys and the mouse alone:
// each mode of the "Play" list (Right from "Deathmatch", Enter, a click on the mode) and the main
// menu's "Duel" (Down, Enter). The pilot picks a ship on the selection screen (Enter takes the
// hilighted one), is shot down (the console's SUICIDE stands in for a slow bot), picks again, and
// the new ship must answer: W held moves it, the fire button held fires it, the HUD shows its
// bars, and Escape opens the pause menu. Two more runs end the match while the pilot is on the selection
// and while the pilot is dead: the end's screen must come, and the run must be back on the main
// menu by itself. Every wait is keyed to an event of the run (the menu, a ship selection, a
// spawn, a death, the game's end), never to a frame number; the runs go side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

// A named namespace: the unity build joins this file with others whose helpers share these names.
namespace play_through
{
using namespace zt_program_run;

constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyThrust = 87;
constexpr int kPointerMove = 2000;
constexpr int kPointerButton = 2001;

// One item of the test input at inKey (an event key "E.K/F"): a press (kind 0) or release (1).
std::string Key(const std::string& inKey, int inOffset, int inCode, int inKind)
{
  return inKey + "/" + std::to_string(inOffset) + ":" + std::to_string(inCode) + ":" + std::to_string(inKind) +
         ":1;";
}

std::string Tap(const std::string& inKey, int inOffset, int inCode)
{
  return Key(inKey, inOffset, inCode, 0) + Key(inKey, inOffset + 1, inCode, 1);
}

// The pointer moved to (inX, inY) of the 320 x 240 window, then a click there.
std::string Click(const std::string& inKey, int inOffset, int inX, int inY)
{
  return inKey + "/" + std::to_string(inOffset) + ":" + std::to_string(kPointerMove) + ":" + std::to_string(inX) +
         ":" + std::to_string(inY) + ";" + Key(inKey, inOffset + 5, kPointerButton, 0) +
         Key(inKey, inOffset + 6, kPointerButton, 1);
}

// From the main menu to a match: a row of the "Play" list (the list's rows are 52 apart in the
// 800 x 600 graphic, shown at 0.4), or the main menu's Duel (a negative row).
std::string StartMatch(int inPlayRow)
{
  if (inPlayRow < 0)
    return Tap("menu.1", 30, kKeyDown) + Tap("menu.1", 60, kKeyEnter);
  const int y = static_cast<int>(std::lround(0.4 * (130 + 52 * inPlayRow)));
  return Tap("menu.1", 30, kKeyRight) + Tap("menu.1", 60, kKeyEnter) + Click("menu.1", 120, 76, y);
}

// No bots: the pilot dies when the check says so. The frames step a tenth of a second of game time.
const char* const kConfig = "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
                            "[Audio]\r\nUseAudio = 0\r\n[GameLogic]\r\nNoBots = 1\r\n";

struct PlayRun
{
  std::string mName;
  std::string mInput;
  std::string mCommands;
  std::string mQuitAfter;
};

struct PlayRunResult
{
  bool mEndedWell = false;
  std::string mLog;
  std::string mOutput;
};

class PlayThroughProcessTest : public ZTTwoProgramTest
{
protected:
  std::vector<PlayRunResult> RunAll(const std::vector<PlayRun>& inRuns)
  {
    // The wait's budget in frames, generous: the runs end on their own events, all at once on a
    // machine that may be busy with others.
    constexpr int kFrameBudget = 6000;
    std::vector<std::unique_ptr<ZTProgramRun>> programs;
    for (const PlayRun& run : inRuns)
    {
      const fs::path tree = MakeProgramTree(mTree.Path(), run.mName.c_str(), kConfig + ZTBotNamesConfig());
      std::vector<std::string> environment = Environment(tree, "");
      environment.push_back("ZARNITH_STARTUP_SECONDS=0");
      environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.1");
      environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + run.mQuitAfter);
      environment.push_back("ZARNITH_TEST_INPUT=" + run.mInput);
      environment.push_back("ZARNITH_TEST_COMMANDS=" + run.mCommands);
      programs.push_back(std::make_unique<ZTProgramRun>());
      EXPECT_TRUE(programs.back()->Start(tree, {}, environment)) << run.mName;
    }
    std::vector<PlayRunResult> results(inRuns.size());
    for (size_t i = 0; i < inRuns.size(); ++i)
    {
      int status = -1;
      results[i].mEndedWell =
          programs[i]->WaitForEnd(kFrameBudget, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      results[i].mLog = programs[i]->Log();
      results[i].mOutput = programs[i]->Output();
    }
    return results;
  }

  static std::string Why(const PlayRunResult& inResult)
  {
    return "\n--- log:\n" + Tail(inResult.mLog, 4000) + "\n--- output:\n" + Tail(inResult.mOutput, 1500);
  }
};

// A mode of the list (or the Duel): its row, its arena, console lines that keep its own rule from
// ending the check's match early (keyed to the first selection), and the read that shows its HUD.
struct ModeRow
{
  const char* mName;
  int mPlayRow;
  const char* mKeepPlaying;
  const char* mHUDRead;
};

// The pilot's HUD: the label the HUD shows beside its bars while the pilot has a ship.
const char* const kBarsRead = "GET Player mBrain.mHUDScreen.mUIElements.12.mIsVisible";

bool ReadPoint(const std::string& inText, float outPoint[3])
{
  return std::sscanf(inText.c_str(), "(%f, %f, %f)", &outPoint[0], &outPoint[1], &outPoint[2]) == 3;
}

// The values of inLog's lines after inFrom that match inPattern (the whole line), in order.
std::vector<std::string> LinesAfter(const std::string& inLog, size_t inFrom, const std::regex& inPattern)
{
  std::vector<std::string> lines;
  if (inFrom == std::string::npos)
    return lines;
  static const std::regex line("([^\r\n]*)\r?\n");
  const std::string rest = inLog.substr(inFrom);
  for (std::sregex_iterator it(rest.begin(), rest.end(), line), end; it != end; ++it)
  {
    const std::string text = (*it)[1];
    if (std::regex_match(text, inPattern))
      lines.push_back(text);
  }
  return lines;
}

// The pilot moves the mouse off the first ship (the mouse aims from then on), and once shot down
// holds W and the fire button, as a person waiting to fly on does, through the selection and the
// pick until 34 frames into the second ship: held keys must act on the ship that comes. The reads
// come 4 and 30 frames after its spawn (the place and the shots), the HUD's 2 frames later;
// Escape follows.
TEST_F(PlayThroughProcessTest, ThePilotFliesAgainAfterDyingInEveryMode)
{
  const ModeRow rows[] = {
      {"Deathmatch", 0, "", kBarsRead},
      // The pilot's spawn stands in the point: one capture would win the match at once.
      {"Conquest", 1, "shipselect.1/1:SET Game mMaxPlayerScore 0;", kBarsRead},
      // The held point drains the other side's tickets.
      {"Tickets", 2, "shipselect.1/1:SET Game mTeams.0.mScore 100000;shipselect.1/2:SET Game mTeams.1.mScore 100000;",
       kBarsRead},
      {"Assault", 3, "", kBarsRead},
      // Survival's HUD is its own graphic (score and lives), without the pilot's bars; its pilot
      // has two lives and the next ship comes without a selection.
      {"Survival", 4, "", "GET Player mBrain.mHUDScreen.mIsVisible"},
      {"Coop", 5, "", kBarsRead},
      {"Duel", 6, "", kBarsRead},
      {"Fleet", 7, "", kBarsRead},
      {"MainMenuDuel", -1, "", kBarsRead},
  };
  std::vector<PlayRun> runs;
  for (const ModeRow& row : rows)
  {
    PlayRun run;
    run.mName = row.mName;
    run.mInput = StartMatch(row.mPlayRow) + Tap("shipselect.1", 10, kKeyEnter) + "spawned.1/3:2000:250:40;" +
                 Key("died.1", 5, kKeyThrust, 0) + Key("died.1", 5, kPointerButton, 0) +
                 Tap("shipselect.2", 10, kKeyEnter) + Key("spawned.2", 34, kKeyThrust, 1) +
                 Key("spawned.2", 34, kPointerButton, 1) + Tap("spawned.2", 40, kKeyEscape);
    run.mCommands = std::string("shipselect.1/1:SET Game mGameDuration 100000;") + row.mKeepPlaying +
                    "spawned.1/10:SUICIDE;spawned.2/4:GET Player mMainEntity.mLocation;"
                    "spawned.2/4:GET Player mMainEntity.mShotsFired;spawned.2/30:GET Player mMainEntity.mLocation;"
                    "spawned.2/30:GET Player mMainEntity.mShotsFired;spawned.2/32:" +
                    row.mHUDRead;
    run.mQuitAfter = "spawned.2/60";
    runs.push_back(run);
  }
  const std::vector<PlayRunResult> results = RunAll(runs);
  static const std::regex point("\\([-0-9.]+, [-0-9.]+, [-0-9.]+\\)");
  static const std::regex count("[0-9]+");
  static const std::regex flag("TRUE|FALSE");
  for (size_t i = 0; i < runs.size(); ++i)
  {
    const PlayRunResult& result = results[i];
    SCOPED_TRACE(rows[i].mName);
    EXPECT_TRUE(result.mEndedWell) << Why(result);
    const size_t second = result.mLog.find("Test event spawned.2 ");
    ASSERT_NE(second, std::string::npos) << "no second ship" << Why(result);
    EXPECT_NE(result.mLog.find("Test event died.1 "), std::string::npos) << Why(result);
    const std::vector<std::string> places = LinesAfter(result.mLog, second, point);
    const std::vector<std::string> shots = LinesAfter(result.mLog, second, count);
    const std::vector<std::string> hud = LinesAfter(result.mLog, second, flag);
    ASSERT_EQ(places.size(), 2u) << Why(result);
    ASSERT_EQ(shots.size(), 2u) << Why(result);
    float before[3] = {};
    float after[3] = {};
    ASSERT_TRUE(ReadPoint(places[0], before) && ReadPoint(places[1], after));
    const float moved = std::hypot(after[0] - before[0], after[1] - before[1], after[2] - before[2]);
    EXPECT_GT(moved, 1.0f) << places[0] << " -> " << places[1];
    EXPECT_GT(std::stoi(shots[1]), std::stoi(shots[0])) << "shots " << shots[0] << " -> " << shots[1];
    EXPECT_EQ(hud, std::vector<std::string>{"TRUE"}) << Why(result);
    EXPECT_NE(result.mLog.find("Pushing screen based on PauseMenu", second), std::string::npos)
        << "Escape opened no pause menu" << Why(result);
  }
}

// The capture-point match ends (its clock set to one second) while the pilot is on the selection,
// and, in a second run, while the pilot is dead: 1.4 s after the death, when the arena's 1 s
// respawn time has passed and the selection is due half a second later. The end's screen comes,
// no selection covers it, and ten seconds later the run is on the main menu again by itself.
// Assault's first round ends the same way on the selection: its round-over screen counts ten
// seconds down, the arena loads again for the second round with the sides exchanged (the first
// faction attacked, now the second does), and that round's end is the match's.
struct EndRow
{
  PlayRun mRun;
  int mRounds;
};

// The frame of inLog's line "Test event <inEvent> at frame F"; -1 when there is none.
long EventFrame(const std::string& inLog, const std::string& inEvent)
{
  const std::string mark = "Test event " + inEvent + " at frame ";
  const size_t at = inLog.find(mark);
  return at == std::string::npos ? -1 : std::strtol(inLog.c_str() + at + mark.size(), nullptr, 10);
}

TEST_F(PlayThroughProcessTest, AMatchThatEndsWhileThePilotWaitsShowsItsEndAndReturns)
{
  const std::string start = StartMatch(1);
  const std::string keep = "shipselect.1/1:SET Game mMaxPlayerScore 0;";
  const std::vector<EndRow> rows = {
      {{"EndOnSelection", start, keep + "shipselect.1/20:SET Game mGameDuration 1", "menu.2/5"}, 1},
      {{"EndWhileDead", start + Tap("shipselect.1", 10, kKeyEnter),
        keep + "spawned.1/10:SUICIDE;died.1/14:SET Game mGameDuration 1", "menu.2/5"},
       1},
      {{"AssaultRounds", StartMatch(3),
        "shipselect.1/20:GET Game mAttackingFaction;shipselect.1/21:SET Game mGameDuration 1;"
        "shipselect.2/20:GET Game mAttackingFaction;shipselect.2/21:GET Game mCurrentRoundNumber;"
        "shipselect.2/22:SET Game mGameDuration 1",
        "menu.2/5"},
       2},
  };
  std::vector<PlayRun> runs;
  for (const EndRow& row : rows)
    runs.push_back(row.mRun);
  const std::vector<PlayRunResult> results = RunAll(runs);
  static const std::regex number("[0-9]+");
  for (size_t i = 0; i < runs.size(); ++i)
  {
    const PlayRunResult& result = results[i];
    SCOPED_TRACE(runs[i].mName);
    EXPECT_TRUE(result.mEndedWell) << Why(result);
    const std::string last = "gameend." + std::to_string(rows[i].mRounds) + " ";
    if (rows[i].mRounds == 2)
    {
      // Round 1 ends on its round-over screen; the arena loads again only after the countdown's
      // ten seconds (100 frames of 0.1 s), and round 2 has the other attacker.
      const size_t first = result.mLog.find("Test event gameend.1 ");
      ASSERT_NE(first, std::string::npos) << Why(result);
      const size_t roundOver = result.mLog.find("Pushing screen based on RoundOver", first);
      EXPECT_NE(roundOver, std::string::npos) << "no round-over screen" << Why(result);
      const size_t reload = result.mLog.find("Done loading sector AssaultArena", first);
      ASSERT_NE(reload, std::string::npos) << "the second round did not load" << Why(result);
      EXPECT_LT(roundOver, reload) << Why(result);
      const long ended = EventFrame(result.mLog, "gameend.1");
      const long loaded = EventFrame(result.mLog, "loaded.3");
      EXPECT_GE(loaded - ended, 100) << "round 1 ended at frame " << ended << ", round 2 loaded at " << loaded;
      EXPECT_EQ(LinesAfter(result.mLog, result.mLog.find("Done loading sector AssaultArena"), number),
                (std::vector<std::string>{"1", "2", "1"}))
          << "attacker in round 1, attacker and round number in round 2" << Why(result);
    }
    const size_t ended = result.mLog.find("Test event " + last);
    ASSERT_NE(ended, std::string::npos) << Why(result);
    EXPECT_NE(result.mOutput.find("velmora: match over, time ran out: no winner"), std::string::npos) << Why(result);
    const size_t shown = result.mLog.find("Pushing screen based on MatchOver", ended);
    EXPECT_NE(shown, std::string::npos) << "no end screen" << Why(result);
    EXPECT_EQ(result.mLog.find("Pushing screen based on ShipSelect", ended), std::string::npos)
        << "a ship selection opened after the end" << Why(result);
    EXPECT_NE(result.mOutput.find("velmora: back to the start sector"), std::string::npos) << Why(result);
    EXPECT_NE(result.mLog.find("Test event menu.2 ", ended), std::string::npos) << Why(result);
  }
}
}  // namespace play_through
