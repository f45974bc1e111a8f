// Every mode and every prototype started the way a person starts it: a plain run shows the start
// sector's main menu, where keys choose "Play" (Right from "Deathmatch", Enter) or "Prototypes"
// (Right, Down, Enter); the list's entry is then chosen by a click, which fills in the next game
// and loads the arena as a local game. Nobody flies. A mode row sets the shortest match length and
// the smallest kill goal on the list (the defaults make matches of minutes), shortens what the
// mode's own data makes long by the console, lets the bots play it to its end and reads the end's
// reason and winner; a prototype
// row presses the prototype's own controls and reads what they moved. Each row is one run of the
// program; a table's runs go side by side, since a run spends most of its time waiting for its
// frames, not computing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// The menu's keys, frames counted from its showing: Right from "Deathmatch" at frame 60 hilights
// "Play", inDownsOnMain Downs move on from there, and Enter at frame 90 opens the list.
std::string OpenList(int inDownsOnMain)
{
  std::string keys = "menu/60:39:0:1;menu/61:39:1:1;";
  for (int i = 0; i < inDownsOnMain; ++i)
    keys += "menu/" + std::to_string(70 + i * 6) + ":40:0:1;menu/" + std::to_string(71 + i * 6) + ":40:1:1;";
  return keys + "menu/90:13:0:1;menu/91:13:1:1;";
}

// A click at the point of the 320 x 240 window (the 800 x 600 graphics at 0.4) at frame inFrame
// after the menu shows.
std::string MenuClick(int inFrame, int inX, int inY)
{
  const std::string key = "menu/";
  return key + std::to_string(inFrame) + ":2000:" + std::to_string(inX) + ":" + std::to_string(inY) + ";" +
         key + std::to_string(inFrame + 5) + ":2001:0:1;" + key + std::to_string(inFrame + 6) + ":2001:1:1;";
}

// The arena is the run's second load (the start sector's is the first).
const char* const kArena = "loaded.2";

// A match on this machine alone goes back to the start sector ten seconds after its end (the
// results return by themselves, 50 frames at the rows' 0.2 s step): the end is read in rounds
// after it, each opening with the logic's avatar template (its arena's, which no other read
// names), then the length, the reason, the winner's faction, both teams' scores (for a mode of
// rounds, the points each round took, which decide it) and the number of bots. A mode of rounds
// ends each round (the game's end, the arena loaded again): its last round's end is read. The run
// ends before the return.
constexpr int kModeFirstRound = 2;
constexpr int kModeRoundEvery = 15;
constexpr int kModeRounds = 2;

// The game's last end: the end of its last round.
std::string ModeEnd(int inRounds)
{
  return inRounds > 1 ? "gameend." + std::to_string(inRounds) : std::string("gameend");
}

std::string ModeEndRounds(int inRounds)
{
  const char* const reads[] = {"mAvatarTemplate",
                               "mGameDuration",
                               "mGameEndReason",
                               "mWinnerFaction",
                               inRounds > 1 ? "mFirstRoundPointsTaken" : "mTeams.0.mScore",
                               inRounds > 1 ? "mSecondRoundPointsTaken" : "mTeams.1.mScore",
                               "mMasterBrain.mAIBrains.Length"};
  std::string commands;
  for (int round = 0; round < kModeRounds; ++round)
  {
    int frame = kModeFirstRound + round * kModeRoundEvery;
    for (const char* read : reads)
      commands += ModeEnd(inRounds) + "/" + std::to_string(frame++) + ":GET Game " + read + ";";
  }
  return commands;
}

// The length, reason, winner, both scores and the bots of the last whole round read in inSector
// after its game's end; empty when there is none.
std::vector<std::string> LastModeEndRound(const std::string& inLog, const std::string& inSector)
{
  const size_t ended = inLog.find("ZOGameLogic::HandleGameEnd");
  if (ended == std::string::npos)
    return {};
  static const std::regex value("\r?\n([-0-9.]+)(?=\r?\n)");
  const std::string mark = "\n" + inSector + ".Avatar";
  std::vector<std::string> last;
  for (size_t at = inLog.find(mark, ended); at != std::string::npos; at = inLog.find(mark, at + 1))
  {
    const size_t next = inLog.find(mark, at + 1);
    const std::string round = inLog.substr(at + mark.size(), next == std::string::npos ? std::string::npos
                                                                                         : next - at - mark.size());
    // A round the return to the start sector cut would take the start sector's reads for its own.
    if (round.find("Starting to load sector") != std::string::npos)
      continue;
    std::vector<std::string> read;
    for (std::sregex_iterator it(round.begin(), round.end(), value), stop; it != stop && read.size() < 6; ++it)
      read.push_back((*it)[1]);
    if (read.size() == 6)
      last = read;
  }
  return last;
}

const char* const kSmallWindow = "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n";

// One program run from the main menu: its tree's name, the arena it must load, about the frames it
// lasts (for its wall-clock allowance), its input and console lines, its Config, its frame step,
// the ship chosen and its end (ZARNITH_QUIT_AFTER_FRAMES: frames after an event).
struct MenuRun
{
  std::string mName;
  std::string mSector;
  int mFrames = 0;
  std::string mInput;
  std::string mCommands;
  std::string mConfig;
  std::string mFrameSeconds = "0.0166667";
  // The ship the pilot chooses on the arena's selection screen (none: no choice made).
  std::string mTestShip;
  std::string mQuit;
};

// What a run left: whether it ended by itself with status 0, its log and terminal output, and the
// values its console reads logged after the arena loaded (one line each, in order).
struct MenuRunResult
{
  bool mEndedWell = false;
  bool mLoaded = false;
  std::string mLog;
  std::string mOutput;
  std::vector<std::string> mValues;
  // Where each value stands in mLog.
  std::vector<size_t> mValueAt;
};

class MenuRunTest : public ZTTwoProgramTest
{
protected:
  // Runs every run at once and waits for all of them.
  std::vector<MenuRunResult> RunAll(const std::vector<MenuRun>& inRuns)
  {
    std::vector<std::unique_ptr<ZTProgramRun>> programs;
    for (const MenuRun& run : inRuns)
    {
      const fs::path tree =
          MakeProgramTree(mTree.Path(), run.mName.c_str(),
                          run.mConfig + ZTBotNamesConfig() + "[Log]\r\nUsePCLogging = 1\r\n[Audio]\r\nUseAudio = 0\r\n");
      std::vector<std::string> environment = Environment(tree, "");
      environment.push_back("ZARNITH_STARTUP_SECONDS=0");
      environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=" + run.mFrameSeconds);
      environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + run.mQuit);
      environment.push_back("ZARNITH_TEST_INPUT=" + run.mInput);
      environment.push_back("ZARNITH_TEST_COMMANDS=" + run.mCommands);
      if (!run.mTestShip.empty())
        environment.push_back("ZARNITH_TEST_SHIP=" + run.mTestShip);
      programs.push_back(std::make_unique<ZTProgramRun>());
      EXPECT_TRUE(programs.back()->Start(tree, {}, environment)) << run.mName;
    }
    std::vector<MenuRunResult> results(inRuns.size());
    static const std::regex value("\r?\n([-0-9.,() ]+|TRUE|FALSE|Easy|Normal|Hard)\r?\n");
    for (size_t i = 0; i < inRuns.size(); ++i)
    {
      MenuRunResult& result = results[i];
      int status = -1;
      result.mEndedWell =
          programs[i]->WaitForEnd(inRuns[i].mFrames, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      result.mLog = programs[i]->Log();
      result.mOutput = programs[i]->Output();
      const size_t loaded = result.mLog.find("Done loading sector " + inRuns[i].mSector);
      result.mLoaded = loaded != std::string::npos;
      if (!result.mLoaded)
        continue;
      for (std::sregex_iterator it(result.mLog.begin() + loaded, result.mLog.end(), value), last; it != last;
           ++it)
      {
        result.mValues.push_back((*it)[1]);
        result.mValueAt.push_back(loaded + static_cast<size_t>(it->position(1)));
      }
    }
    return results;
  }

  static std::string Why(const MenuRunResult& inResult)
  {
    return "\n--- log:\n" + Tail(inResult.mLog, 3000) + "\n--- output:\n" + Tail(inResult.mOutput, 1500);
  }
};

// The match settings of the mode list reach the game the way the arena's logic reads them: each
// click on a setting's "+" steps the universe's game option (an index), the start sector's logic
// shows the value from its table, and the arena's logic takes the index into its own table when it
// loads. The clicks go on the length's second button (twice: 2 minutes), on the kill goal's (three
// times: the list's last choice, 3) and on the bots' skill's (Normal), then on "Deathmatch".
class MatchSettingsFromMenuProcessTest : public MenuRunTest
{
};

TEST_F(MatchSettingsFromMenuProcessTest, ReachTheArenasLogicThroughTheGameOptions)
{
  const std::string clicks = MenuClick(120, 287, 72) + MenuClick(140, 287, 72) + MenuClick(160, 287, 116) +
                             MenuClick(180, 287, 116) + MenuClick(200, 287, 116) + MenuClick(220, 287, 160) +
                             MenuClick(240, 76, 52);
  const MenuRunResult result =
      RunAll({{"Settings", "BotArena", 400, OpenList(0) + clicks,
               "loaded.2/20:GET Game mGameDuration;loaded.2/21:GET Game mMaxTeamScore;"
               "loaded.2/22:GET Game mBotDifficulty;loaded.2/23:GET Universe mGameOptions.0.mIndex",
               kSmallWindow, "0.0166667", "", "loaded.2/40"}})[0];
  EXPECT_TRUE(result.mEndedWell) << Why(result);
  EXPECT_NE(result.mLog.find("Trigger Commander: MODEDEATHMATCH"), std::string::npos) << Why(result);
  EXPECT_EQ(result.mValues, (std::vector<std::string>{"120.000000", "3", "Normal", "2"})) << Why(result);
}

// One mode of the "Play" list: its row in the list, its arena, console lines of its own, the
// match length its logic took, and the end it must reach: the reason and the winner's faction, or
// -1 when the scores decide it (a time-out: the higher team's faction, 0 for a tie). A row whose
// bots score at their own pace may name a second reason it accepts, and the winner's score at a
// score-goal end (reason 2); a row may name the number of bots its arena holds at the end, and
// the number of its rounds, each a load of its arena (the end read is the last round's).
struct ModeRow
{
  const char* mName;
  int mRow;
  const char* mSector;
  const char* mCommands;
  const char* mLength;
  int mReason;
  int mWinner;
  int mOrReason = -1;
  const char* mGoalScore = nullptr;
  int mBots = -1;
  int mRounds = 1;
};

class ModesFromMenuProcessTest : public MenuRunTest
{
};

// Each row clicks the length's second button three times (one minute, the shortest) and the kill
// goal's three times (3, the smallest), then its mode; the frames step 0.2 s of game time (the
// longest step the clock takes), so the minute passes in 300 frames. The mode's own rule may end it
// first: conquest's first capture (the pilot spawns in the point, whose capture the console makes
// a two-second one), the ticket arena's drained tickets (drained five a second by the console).
// Assault takes its round length from its own table (the length option is not its): the console
// cuts both rounds to thirty seconds (the second round's from the universe's cache); between them
// the round-over screen counts ten seconds down and the arena loads again. Survival has
// no clock: the console leaves its pilot one life, two suicides end it, and the waves' faction (2)
// wins. The console lines that
// shorten a mode come twice after the arena's load. The deathmatch arena's ten bots
// usually reach the goal inside the minute; a slow match times out instead. The duel and the fleet
// each hold one bot, on the pilot's empty other side, and it shoots the idle pilot down three
// times: its faction (2) reaches the goal.
TEST_F(ModesFromMenuProcessTest, EveryModeStartsFromThePlayListAndIsPlayedToItsEnd)
{
  const ModeRow rows[] = {
      {"Deathmatch", 0, "BotArena", "", "60.000000", 2, -1, 0, "3.000000"},
      {"Conquest", 1, "ConquestArena",
       "loaded.2/10:SET ConquestArena.ConquestArenaSector.PointA mTimeToCapture 2;loaded.2/30:SET "
       "ConquestArena.ConquestArenaSector.PointA mTimeToCapture 2;",
       "60.000000", 1, 1},
      {"Tickets", 2, "TicketArena",
       "loaded.2/10:SET TicketArena.TicketArenaSector.PointT mTicketsPerSecond 5;loaded.2/30:SET "
       "TicketArena.TicketArenaSector.PointT mTicketsPerSecond 5;",
       "60.000000", 2, 1},
      {"Assault", 3, "AssaultArena",
       "loaded.2/10:SET Game mGameDuration 30;loaded.2/11:SET Universe mGameDurationCache 30;loaded.2/30:SET "
       "Game "
       "mGameDuration 30;loaded.2/31:SET Universe mGameDurationCache 30;",
       "30.000000", 0, -1, -1, nullptr, -1, 2},
      // The second suicide once the pilot's second ship is there.
      {"Survival", 4, "SurvivalArena",
       "loaded.2/10:SET Game mLivesLeft 1;loaded.2/30:SET Game mLivesLeft 1;loaded.2/31:SET Game "
       "mSpawnInvulnerableDuration 1;spawned/60:SUICIDE;spawned.2/30:SUICIDE;",
       "600.000000", 4, 2},
      // Co-op names no winner at its time-out, whatever the teams scored.
      {"Coop", 5, "CoopArena", "", "60.000000", 0, 0},
      {"Duel", 6, "DuelArena", "", "60.000000", 2, 2, -1, "3.000000", 1},
      {"Fleet", 7, "FleetArena", "", "60.000000", 2, 2, -1, "3.000000", 1},
  };
  std::vector<MenuRun> runs;
  for (const ModeRow& row : rows)
  {
    const int y = static_cast<int>(std::lround(0.4 * (130 + 52 * row.mRow)));
    MenuRun run;
    run.mName = row.mName;
    run.mSector = row.mSector;
    run.mFrames = 700;
    run.mInput = OpenList(0) + MenuClick(120, 287, 72) + MenuClick(140, 287, 72) + MenuClick(160, 287, 72) +
                 MenuClick(180, 287, 116) + MenuClick(200, 287, 116) + MenuClick(220, 287, 116) +
                 MenuClick(240, 76, y);
    // The row's own lines come before the end's: the console takes its lines in the order given.
    run.mCommands = std::string(row.mCommands) + ModeEndRounds(row.mRounds);
    run.mQuit = ModeEnd(row.mRounds) + "/40";
    run.mConfig = kSmallWindow;
    run.mFrameSeconds = "0.2";
    // The arena's selection screen waits for the pilot's choice: the first ship, as its button would.
    run.mTestShip = std::string(row.mSector) + ".Fighter";
    runs.push_back(run);
  }
  const std::vector<MenuRunResult> results = RunAll(runs);
  for (size_t i = 0; i < runs.size(); ++i)
  {
    const ModeRow& row = rows[i];
    const MenuRunResult& result = results[i];
    SCOPED_TRACE(row.mName);
    EXPECT_TRUE(result.mEndedWell) << Why(result);
    EXPECT_NE(result.mLog.find("Trigger Commander: PLAY"), std::string::npos) << Why(result);
    EXPECT_NE(result.mLog.find("LoadNextGame LocalOnlyMode LoadSector"), std::string::npos) << Why(result);
    EXPECT_NE(result.mLog.find("ZOGameLogic::HandleGameEnd"), std::string::npos) << Why(result);
    EXPECT_NE(result.mOutput.find("velmora: match over, "), std::string::npos) << Why(result);
    size_t loads = 0;
    for (size_t at = result.mLog.find("Done loading sector " + std::string(row.mSector)); at != std::string::npos;
         at = result.mLog.find("Done loading sector " + std::string(row.mSector), at + 1))
      ++loads;
    EXPECT_EQ(loads, static_cast<size_t>(row.mRounds)) << "loads of the arena" << Why(result);
    if (row.mRounds > 1)
    {
      EXPECT_NE(result.mLog.find("Pushing screen based on RoundOver"), std::string::npos) << Why(result);
    }
    const std::vector<std::string> end = LastModeEndRound(result.mLog, row.mSector);
    ASSERT_EQ(end.size(), 6u) << "no read of the ended game while it showed" << Why(result);
    EXPECT_EQ(end[0], row.mLength) << Why(result);
    if (end[1] != std::to_string(row.mOrReason))
    {
      EXPECT_EQ(end[1], std::to_string(row.mReason)) << Why(result);
    }
    int winner = row.mWinner;
    const float score0 = std::stof(end[3]);
    const float score1 = std::stof(end[4]);
    if (winner < 0)
      winner = score0 == score1 ? 0 : (score0 > score1 ? 1 : 2);
    // Rounds that took the same points, some, are decided by their last point's time.
    if (row.mRounds > 1 && score0 == score1 && score0 > 0)
      winner = std::stoi(end[2]);
    if (row.mGoalScore && end[1] == "2")
    {
      EXPECT_EQ(std::max(std::stof(end[3]), std::stof(end[4])), std::stof(row.mGoalScore))
          << "scores " << end[3] << " to " << end[4] << Why(result);
    }
    EXPECT_EQ(end[2], std::to_string(winner)) << "scores " << end[3] << " to " << end[4] << Why(result);
    if (row.mBots >= 0)
    {
      EXPECT_EQ(end[5], std::to_string(row.mBots)) << Why(result);
    }
  }
}

// The Play list's settings outlive a match: the universe keeps the options' indices for the
// program's run, and the start sector's logic, made afresh when the match returns to the menu,
// shows them again. The clicks choose 2 minutes (the length's second button twice), 30 kills (the
// goal's once) and Normal bots, then "Duel"; in the arena the console reads what the match took
// and cuts it to a second, so it ends and returns to the main menu by itself (ten seconds later,
// at 0.05 s a frame); Right and Enter open the list again, whose values are read as it shows them.
TEST_F(MatchSettingsFromMenuProcessTest, AreKeptAcrossAMatch)
{
  const std::string clicks = MenuClick(120, 287, 72) + MenuClick(140, 287, 72) + MenuClick(160, 287, 116) +
                             MenuClick(180, 287, 160) + MenuClick(200, 76, 177);
  // Back on the menu (its second showing): Right and Enter, the reads once the list is up.
  const std::string again = "menu.2/30:39:0:1;menu.2/31:39:1:1;menu.2/60:13:0:1;menu.2/61:13:1:1;";
  const std::string reads =
      "loaded.2/20:GET Game mGameDuration;loaded.2/21:GET Game mMaxTeamScore;loaded.2/22:GET Game "
      "mBotDifficulty;"
      "loaded.2/23:SET Game mGameDuration 1;menu.2/130:GET Game MatchLength;menu.2/131:GET Game "
      "mMaxTeamScore;"
      "menu.2/132:GET Game mBotDifficulty";
  const MenuRunResult result = RunAll({{"Kept", "DuelArena", 1000, OpenList(0) + clicks + again, reads,
                                        kSmallWindow, "0.05", "DuelArena.Fighter", "menu.2/180"}})[0];
  EXPECT_TRUE(result.mEndedWell) << Why(result);
  EXPECT_NE(result.mLog.find("Trigger Commander: MODEDUEL"), std::string::npos) << Why(result);
  EXPECT_NE(result.mLog.find("ZOGameLogic::HandleGameEnd"), std::string::npos) << Why(result);
  const size_t back = result.mLog.find("Done loading sector SkirmishStart", result.mLog.find("ZOGameLogic::HandleGameEnd"));
  ASSERT_NE(back, std::string::npos) << "the match did not return to the menu" << Why(result);
  // What the match took, then what the list shows once back.
  EXPECT_EQ(std::vector<std::string>(result.mValues.begin(), result.mValues.begin() + std::min<size_t>(3, result.mValues.size())),
            (std::vector<std::string>{"120.000000", "30", "Normal"}))
      << Why(result);
  size_t at = result.mLog.find("\n2 min", back);
  for (const char* shown : {"\n30", "\nNormal"})
    at = at == std::string::npos ? at : result.mLog.find(shown, at);
  EXPECT_NE(at, std::string::npos) << "the list does not show 2 min, 30 and Normal again" << Why(result);
}

// With the defaults every road's match lasts: each row is started the way a person starts it (the
// main menu's Deathmatch and Duel, each row of the Play list, nothing set), the pilot takes the
// first ship at once and sits in it, and the bots play. The frames step 0.2 s of game time, counted
// from the arena's load. A timed mode must still run (stage 1) at a read whose game clock shows two
// minutes or more; the reads come every 50 frames from frame 550 (110 s). Survival stops its clock
// and is the pilot's to make long: a pilot who only sits in the ship is shot down, and the last of
// its lives ends the game. Its calm before the first wave, its lives and the waves' pace must keep
// such a pilot in the game two minutes: the game still runs 600 frames (120 s of game time) after
// the pilot's first ship came.
// Every arena a road reaches holds the universe map: the pilot presses the map key (E) on its
// first ship and the view flies to a camera of the arena's quadrant (read while the map is up),
// with no designer's box about a missing quadrant; a second E closes it again before the match
// goes on.
struct DefaultRow
{
  const char* mName;
  const char* mSector;
  std::string mInput;
  bool mTimed;
};

class DefaultMatchLengthsProcessTest : public MenuRunTest
{
};

TEST_F(DefaultMatchLengthsProcessTest, EveryRoadsBotMatchLastsTwoMinutes)
{
  constexpr int kFrames = 920;
  const auto row = [](int inRow) { return OpenList(0) + MenuClick(120, 76, static_cast<int>(std::lround(0.4 * (130 + 52 * inRow)))); };
  const DefaultRow rows[] = {
      {"MainDeathmatch", "BotArena", "menu/90:13:0:1;menu/91:13:1:1;", true},
      {"MainDuel", "DuelArena", "menu/65:40:0:1;menu/66:40:1:1;menu/90:13:0:1;menu/91:13:1:1;", true},
      {"Deathmatch", "BotArena", row(0), true},
      {"Conquest", "ConquestArena", row(1), true},
      {"Tickets", "TicketArena", row(2), true},
      {"Assault", "AssaultArena", row(3), true},
      {"Survival", "SurvivalArena", row(4), false},
      {"Coop", "CoopArena", row(5), true},
      {"Duel", "DuelArena", row(6), true},
      {"Fleet", "FleetArena", row(7), true},
  };
  // The camera the map flies to (an object's name, no value), then whether the map is up: read
  // before the rest, so the console's list in order never holds them back behind the later reads.
  // The map is read while it flies, a frame after the key: the arena's bots may shoot the idle
  // pilot down within seconds, and a ship's death closes the map.
  const std::string mapKey = "spawned.1/2:69:0:1;spawned.1/3:69:1:1;spawned.1/8:69:0:1;spawned.1/9:69:1:1;";
  const std::string mapReads = "spawned.1/4:GET Player mBrain.mUniverseMap.mDestinationCamera;"
                               "spawned.1/5:GET Player mBrain.mUniverseMap.mIsEnabled;";
  std::string reads = mapReads + "loaded.2/200:GET Game mGameStage;";
  for (int frame = 550; frame <= 800; frame += 50)
    reads += "loaded.2/" + std::to_string(frame) + ":GET Game mGameStage;loaded.2/" +
             std::to_string(frame + 1) + ":GET Game mGameTime;";
  const std::string untimedReads = mapReads + "spawned.1/600:GET Game mGameStage;spawned.1/601:GET Game mLivesLeft";
  std::vector<MenuRun> runs;
  for (const DefaultRow& r : rows)
    runs.push_back({std::string("Default") + r.mName, r.mSector, kFrames, r.mInput + mapKey,
                    r.mTimed ? reads : untimedReads, kSmallWindow, "0.2", std::string(r.mSector) + ".Fighter",
                    r.mTimed ? "loaded.2/820" : "spawned.1/610"});
  const std::vector<MenuRunResult> results = RunAll(runs);
  for (size_t i = 0; i < runs.size(); ++i)
  {
    const DefaultRow& r = rows[i];
    const MenuRunResult& result = results[i];
    SCOPED_TRACE(r.mName);
    EXPECT_TRUE(result.mEndedWell) << Why(result);
    ASSERT_TRUE(result.mLoaded) << Why(result);
    EXPECT_EQ((result.mLog + result.mOutput).find("You are not in a quadrant"), std::string::npos) << Why(result);
    // The map's camera, then its state: the value right after the camera's name, taken out of the
    // match's reads.
    static const std::regex camera("\n([A-Za-z]+\\.[^\r\n]*MapCam)\r?\n");
    std::smatch found;
    const size_t loaded = result.mLog.find("Done loading sector " + std::string(r.mSector));
    const std::string afterLoad = result.mLog.substr(loaded);
    ASSERT_TRUE(std::regex_search(afterLoad, found, camera)) << "the map found no camera" << Why(result);
    EXPECT_EQ(found[1].str().rfind(r.mSector, 0), 0u) << found[1].str();
    const size_t cameraAt = loaded + static_cast<size_t>(found.position(1));
    std::vector<std::string> values;
    std::string mapState;
    for (size_t at = 0; at < result.mValues.size(); ++at)
    {
      if (mapState.empty() && result.mValueAt[at] > cameraAt)
        mapState = result.mValues[at];
      else
        values.push_back(result.mValues[at]);
    }
    EXPECT_EQ(mapState, "TRUE") << "the map did not open" << Why(result);
    if (!r.mTimed)
    {
      // The stage and the lives left, 120 s after the first ship.
      ASSERT_EQ(values.size(), 2u) << "no read 600 frames after the first ship" << Why(result);
      EXPECT_EQ(values[0], "1") << "the game ended within 120 s (lives left " << values[1] << ")" << Why(result);
      continue;
    }
    bool lasted = false;
    std::string seen;
    for (size_t at = values.size() % 2; at + 1 < values.size(); at += 2)
    {
      seen += " " + values[at] + "@" + values[at + 1];
      if (values[at] == "1" && std::stof(values[at + 1]) >= 120.0f)
        lasted = true;
    }
    EXPECT_TRUE(lasted) << "stage@clock:" << seen << Why(result);
  }
}

// One prototype of the "Prototypes" list: its row, its arena, its Config, the keys of its own
// controls (after the arena has loaded) and what to read before and after them.
enum class Answer
{
  Moved,   // the two reads are points (or velocities) at least mAtLeast apart
  Raised,  // the second read is above the first (a number, or TRUE over FALSE)
};

struct PrototypeRow
{
  const char* mName;
  int mRow;
  const char* mSector;
  bool mNeedsPhysics;
  const char* mControls;
  const char* mRead;
  Answer mAnswer;
  float mAtLeast;
  // A second point that must move as far as the first: a part the runtime's joints carry along.
  const char* mJoinedRead = nullptr;
};

// The [Physics] section of the Config the game ships (its template in the game data), with the
// line ends the program's own Config uses.
std::string ShippedPhysicsSection()
{
  const std::string shipped = ReadFile(fs::path(ZT_DATA_FOLDER) / "Config" / "PC" / "Config.ini.in");
  const size_t at = shipped.find("[Physics]");
  if (at == std::string::npos)
    return "";
  const size_t next = shipped.find("\n[", at);
  std::string section = shipped.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
  std::string lines;
  for (char c : section)
  {
    if (c == '\n')
      lines += "\r\n";
    else if (c != '\r')
      lines += c;
  }
  return lines;
}

bool ReadPoint(const std::string& inText, float outPoint[3])
{
  return std::sscanf(inText.c_str(), "(%f, %f, %f)", &outPoint[0], &outPoint[1], &outPoint[2]) == 3;
}

float Rank(const std::string& inText)
{
  if (inText == "TRUE")
    return 1.0f;
  if (inText == "FALSE")
    return 0.0f;
  return std::stof(inText);
}

class PrototypesFromMenuProcessTest : public MenuRunTest
{
};

// Down from "Play" to "Prototypes" and Enter open the list; a click 160 frames after the menu shows
// starts the row's prototype. Each prototype's controls come from frame 100 after the arena's load,
// held where the control is a held one; the reads come at 90 and 350. Every run takes the physics
// settings the game ships with, as a person's first run does: Klonk's body must roll joined (its
// head carried along by the joints on the ball) and the Jeep's walker must find a car to drive.
TEST_F(PrototypesFromMenuProcessTest, EveryPrototypeStartsFromItsListAndAnswersItsControls)
{
  const std::string shipped = ShippedPhysicsSection();
  ASSERT_NE(shipped.find("UseExternalPhysicsEngine"), std::string::npos) << "the shipped Config sets no physics";
  const PrototypeRow rows[] = {
      // '1' twice: the first lifts column 0's top piece (a bomb) onto pad 0, the second sends it.
      {"Transporter", 0, "TransporterArena", false, "100:49:0:0;120:49:0:0;", "Player mScore",
       Answer::Raised, 0.0f},
      // W rolls the ball along the look; the head rides on the joints.
      {"Klonk", 1, "KlonkArena", true, "100:87:0:0;260:87:1:0;", "Player mMainEntity.mLocation",
       Answer::Moved, 3.0f, "Player mBrain.mHead.mLocation"},
      // W flies the view forward: the brain's wanted camera velocity.
      {"Vorp", 2, "VorpArena", false, "100:87:0:0;", "Player mBrain.mDesiredCamVelocity", Answer::Moved,
       1.0f},
      // W walks the test character.
      {"Interp", 3, "InterpArena", false, "100:87:0:0;260:87:1:0;", "Player mMainEntity.mLocation",
       Answer::Moved, 2.0f},
      // D walks the commando.
      {"Commando", 4, "CommandoArena", false, "100:68:0:0;260:68:1:0;", "Player mMainEntity.mLocation",
       Answer::Moved, 1.0f},
      // N walks the walker to the car's door, and it gets in: the pilot drives.
      {"Jeep", 5, "JeepArena", true, "100:78:0:0;101:78:1:0;", "Player mBrain.mIsDriving",
       Answer::Raised, 0.0f},
      // D walks the jumper along its plane.
      {"PackageAttack", 6, "PackageAttackArena", false, "100:68:0:0;260:68:1:0;",
       "Player mMainEntity.mLocation", Answer::Moved, 1.0f},
  };
  std::vector<MenuRun> runs;
  std::vector<const PrototypeRow*> ran;
  for (const PrototypeRow& row : rows)
  {
    if (row.mNeedsPhysics && !ZT_WITH_PHYSICS_RUNTIME)
      continue;
    MenuRun run;
    run.mName = row.mName;
    run.mSector = row.mSector;
    run.mFrames = 700;
    run.mInput = OpenList(1) +
                 MenuClick(160, 76, static_cast<int>(std::lround(0.4 * (130 + 56 * row.mRow)))) +
                 ZTKeyed(kArena, row.mControls);
    const std::string at = kArena;
    run.mCommands = at + "/90:GET " + row.mRead + ";" + at + "/350:GET " + row.mRead;
    if (row.mJoinedRead)
      run.mCommands = at + "/90:GET " + row.mRead + ";" + at + "/91:GET " + row.mJoinedRead + ";" + at + "/350:GET " +
                      row.mRead + ";" + at + "/351:GET " + row.mJoinedRead;
    run.mQuit = at + "/400";
    run.mConfig = std::string(kSmallWindow) + shipped;
    runs.push_back(run);
    ran.push_back(&row);
  }
  const std::vector<MenuRunResult> results = RunAll(runs);
  for (size_t i = 0; i < runs.size(); ++i)
  {
    const PrototypeRow& row = *ran[i];
    const MenuRunResult& result = results[i];
    SCOPED_TRACE(row.mName);
    EXPECT_TRUE(result.mEndedWell) << Why(result);
    EXPECT_NE(result.mLog.find("Trigger Commander: PROTOTYPES"), std::string::npos) << Why(result);
    EXPECT_NE(result.mLog.find("LoadNextGame LocalOnlyMode LoadSector"), std::string::npos) << Why(result);
    ASSERT_EQ(result.mValues.size(), row.mJoinedRead ? 4u : 2u) << Why(result);
    const size_t second = row.mJoinedRead ? 2 : 1;
    const std::string road = result.mValues[0] + " -> " + result.mValues[second];
    if (row.mAnswer == Answer::Moved)
    {
      const auto moved = [&](size_t inBefore, size_t inAfter) {
        float before[3] = {};
        float after[3] = {};
        if (!ReadPoint(result.mValues[inBefore], before) || !ReadPoint(result.mValues[inAfter], after))
          return -1.0f;
        return std::hypot(after[0] - before[0], after[1] - before[1], after[2] - before[2]);
      };
      EXPECT_GE(moved(0, second), row.mAtLeast) << road;
      if (row.mJoinedRead)
      {
        EXPECT_GE(moved(1, 3), row.mAtLeast) << "not carried by the joints: " << result.mValues[1] << " -> "
                                             << result.mValues[3];
      }
    }
    else
    {
      EXPECT_GT(Rank(result.mValues[second]), Rank(result.mValues[0])) << road;
    }
  }
}
}  // namespace
