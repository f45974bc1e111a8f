// Every mode and every prototype started the way a person starts it: a plain run shows the start
// sector's main menu, and keys alone choose "Play" (Right from "Deathmatch", Enter) or
// "Prototypes" (Right, Down, Enter), walk down the list to the row's entry and start it with
// Enter, which fills in the next game and loads the arena as a local game. Nobody flies: a mode
// row shortens its match through the console and lets the bots play it to its end, then reads the
// end's reason and winner; a prototype row presses the prototype's own controls and reads what
// they moved. Each row is one run of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

// The menu's keys: Right from "Deathmatch" at frame 60 hilights "Play"; a Down each 6 frames from
// frame 100; Enter at frame 90 opens the list and Enter at frame 160 starts its hilighted entry.
std::string MenuKeys(int inDownsOnMain, int inDownsInList)
{
  std::string keys = "60:39:0:1;61:39:1:1;";
  for (int i = 0; i < inDownsOnMain; ++i)
    keys += std::to_string(70 + i * 6) + ":40:0:1;" + std::to_string(71 + i * 6) + ":40:1:1;";
  keys += "90:13:0:1;91:13:1:1;";
  for (int i = 0; i < inDownsInList; ++i)
    keys += std::to_string(100 + i * 6) + ":40:0:1;" + std::to_string(101 + i * 6) + ":40:1:1;";
  return keys + "160:13:0:1;161:13:1:1;";
}

class MenuRunTest : public ZTTwoProgramTest
{
protected:
  // Runs the program for inFrames frames from the main menu with inInput and inCommands; the run
  // must end with status 0. Answers the values the console reads logged after the arena loaded
  // (one line each), in order.
  std::vector<std::string> Run(const std::string& inName, const std::string& inSector, int inFrames,
                               const std::string& inInput, const std::string& inCommands,
                               const std::string& inConfig = "")
  {
    const fs::path tree = MakeProgramTree(mTree.Path(), inName.c_str(),
                                          inConfig + "[Log]\r\nUsePCLogging = 1\r\n[Audio]\r\nUseAudio = 0\r\n");
    std::vector<std::string> environment = Environment(tree, "");
    environment.push_back("ZARNITH_STARTUP_SECONDS=0");
    environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.0166667");
    environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + std::to_string(inFrames));
    environment.push_back("ZARNITH_TEST_INPUT=" + inInput);
    environment.push_back("ZARNITH_TEST_COMMANDS=" + inCommands);
    std::vector<std::string> values;
    EXPECT_TRUE(mHost.Start(tree, {}, environment));
    int status = -1;
    EXPECT_TRUE(mHost.WaitForEnd(inFrames, status)) << Tail(mHost.Output(), 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(mHost.Output(), 2000);
    const std::string log = mHost.Log();
    const size_t loaded = log.find("Done loading sector " + inSector);
    EXPECT_NE(loaded, std::string::npos) << Tail(log, 3000);
    if (loaded == std::string::npos)
      return values;
    static const std::regex value("\r?\n([-0-9.,() ]+|TRUE|FALSE|Easy|Normal|Hard)\r?\n");
    for (std::sregex_iterator it(log.begin() + loaded, log.end(), value), last; it != last; ++it)
      values.push_back((*it)[1]);
    return values;
  }
};

// The match settings of the mode list reach the game the way the arena's logic reads them: each
// click on a setting's "+" steps the universe's game option (an index), the start sector's logic
// shows the value from its table, and the arena's logic takes the index into its own table when it
// loads. On a 320 x 240 window (the 800 x 600 graphic at 0.4) the clicks go on "+" of the length
// (twice: 2 minutes), of the kill goal (5) and of the bots' skill (1), then on "Deathmatch".
class MatchSettingsFromMenuProcessTest : public MenuRunTest
{
};

TEST_F(MatchSettingsFromMenuProcessTest, ReachTheArenasLogicThroughTheGameOptions)
{
  std::string clicks;
  int at = 120;
  for (const char* point : {"287:72", "287:72", "287:116", "287:160", "76:52"})
  {
    clicks += std::to_string(at) + ":2000:" + point + ";" + std::to_string(at + 5) + ":2001:0:1;" +
              std::to_string(at + 6) + ":2001:1:1;";
    at += 20;
  }
  const std::vector<std::string> values =
      Run("Settings", "SkirmishArena", 400, "60:39:0:1;61:39:1:1;90:13:0:1;91:13:1:1;" + clicks,
          "350:GET Game mGameDuration;351:GET Game mMaxTeamScore;352:GET Game mBotDifficulty;"
          "353:GET Universe mGameOptions.0.mIndex",
          "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n");
  EXPECT_NE(mHost.Log().find("Trigger Commander: MODEDEATHMATCH"), std::string::npos) << Tail(mHost.Log(), 3000);
  EXPECT_EQ(values, (std::vector<std::string>{"120.000000", "5", "Normal", "2"})) << Tail(mHost.Log(), 3000);
}

// One mode of the "Play" list: its place in the list, its arena, the console lines that cut its
// match short, and the end it must reach.
struct ModeRow
{
  const char* mName;
  int mDowns;
  const char* mSector;
  const char* mShorten;
  int mReason;
  // The winner's faction, or -1 when the scores decide it (a time-out: the higher team's faction,
  // 0 for a tie).
  int mWinner;
};

class ModesFromMenuProcessTest : public MenuRunTest, public ::testing::WithParamInterface<ModeRow>
{
};

TEST_P(ModesFromMenuProcessTest, StartsFromThePlayListAndEnds)
{
  const ModeRow& row = GetParam();
  constexpr int kFrames = 900;
  // Read after the end: the reason, the winner's faction, then both teams' scores.
  const std::string commands = std::string(row.mShorten) +
                               ";800:GET Game mGameEndReason;801:GET Game mWinnerFaction;"
                               "802:GET Game mTeams.0.mScore;803:GET Game mTeams.1.mScore";
  const std::vector<std::string> values = Run(row.mName, row.mSector, kFrames, MenuKeys(0, row.mDowns), commands);
  const std::string log = mHost.Log();
  const std::string output = mHost.Output();
  EXPECT_NE(log.find("Trigger Commander: PLAY"), std::string::npos) << Tail(log, 3000);
  EXPECT_NE(log.find("LoadNextGame LocalOnlyMode LoadSector"), std::string::npos) << Tail(log, 3000);
  EXPECT_NE(log.find("ZOGameLogic::HandleGameEnd"), std::string::npos) << Tail(log, 3000);
  EXPECT_NE(output.find("velmora: match over, "), std::string::npos) << Tail(output, 2000);
  ASSERT_GE(values.size(), 4u) << Tail(log, 3000);
  const size_t last = values.size() - 4;
  EXPECT_EQ(values[last], std::to_string(row.mReason));
  int winner = row.mWinner;
  if (winner < 0)
  {
    const int score0 = std::stoi(values[last + 2]);
    const int score1 = std::stoi(values[last + 3]);
    winner = score0 == score1 ? 0 : (score0 > score1 ? 1 : 2);
  }
  EXPECT_EQ(values[last + 1], std::to_string(winner)) << "scores " << values[last + 2] << " to " << values[last + 3];
}

// Each match is cut to a few seconds of game time once its arena has loaded (frame 300, long after
// the Enter at 160), so the end comes by the clock unless the mode's own rule comes first.
INSTANTIATE_TEST_SUITE_P(
    Menu, ModesFromMenuProcessTest,
    ::testing::Values(ModeRow{"Deathmatch", 0, "SkirmishArena", "300:SET Game mGameDuration 4", 0, -1},
                      ModeRow{"Conquest", 1, "ConquestArena", "300:SET Game mGameDuration 4", 0, -1},
                      ModeRow{"Tickets", 2, "TicketArena", "300:SET Game mGameDuration 4", 0, -1},
                      ModeRow{"Assault", 3, "AssaultArena", "300:SET Game mGameDuration 4", 0, -1},
                      ModeRow{"Survival", 4, "SurvivalArena", "300:SET Game mGameDuration 4", 0, -1},
                      ModeRow{"Coop", 5, "CoopArena", "300:SET Game mGameDuration 4", 0, -1},
                      ModeRow{"Duel", 6, "DuelArena", "300:SET Game mGameDuration 4", 0, -1},
                      ModeRow{"Fleet", 7, "FleetArena", "300:SET Game mGameDuration 4", 0, -1}),
    [](const ::testing::TestParamInfo<ModeRow>& inInfo) { return std::string(inInfo.param.mName); });

// One prototype of the "Prototypes" list: its place in the list, its arena, its Config, the keys
// of its own controls (after the arena has loaded) and two reads, before and after them.
enum class Answer
{
  Moved,   // the two reads are points (or velocities) at least mAtLeast apart
  Raised,  // the second read is above the first (a number, or TRUE over FALSE)
};

struct PrototypeRow
{
  const char* mName;
  int mDowns;
  const char* mSector;
  const char* mConfig;
  bool mNeedsPhysics;
  const char* mControls;
  const char* mRead;
  Answer mAnswer;
  float mAtLeast;
};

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

class PrototypesFromMenuProcessTest : public MenuRunTest, public ::testing::WithParamInterface<PrototypeRow>
{
};

TEST_P(PrototypesFromMenuProcessTest, StartsFromThePrototypeListAndAnswersItsControls)
{
  const PrototypeRow& row = GetParam();
  if (row.mNeedsPhysics && !ZT_WITH_PHYSICS_RUNTIME)
    GTEST_SKIP() << row.mName << " needs the physics runtime";
  constexpr int kFrames = 700;
  const std::string commands =
      std::string("390:GET ") + row.mRead + ";650:GET " + row.mRead;
  const std::vector<std::string> values = Run(row.mName, row.mSector, kFrames, MenuKeys(1, row.mDowns) + row.mControls,
                                              commands, row.mConfig);
  const std::string log = mHost.Log();
  EXPECT_NE(log.find("Trigger Commander: PROTOTYPES"), std::string::npos) << Tail(log, 3000);
  EXPECT_NE(log.find("LoadNextGame LocalOnlyMode LoadSector"), std::string::npos) << Tail(log, 3000);
  ASSERT_EQ(values.size(), 2u) << Tail(log, 3000);
  const std::string road = values[0] + " -> " + values[1];
  if (row.mAnswer == Answer::Moved)
  {
    float before[3] = {};
    float after[3] = {};
    ASSERT_TRUE(ReadPoint(values[0], before)) << road;
    ASSERT_TRUE(ReadPoint(values[1], after)) << road;
    const float dx = after[0] - before[0];
    const float dy = after[1] - before[1];
    const float dz = after[2] - before[2];
    EXPECT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), row.mAtLeast) << road;
  }
  else
  {
    EXPECT_GT(Rank(values[1]), Rank(values[0])) << road;
  }
}

// Each prototype's controls from frame 400 (the arena loads after the Enter at 160), held where
// the control is a held one; the reads come at 390 and 650.
const char* const kPhysics = "[Physics]\r\nUseExternalPhysicsEngine = 1\r\n";
INSTANTIATE_TEST_SUITE_P(
    Menu, PrototypesFromMenuProcessTest,
    ::testing::Values(
        // '1' twice: the first lifts column 0's top piece (a bomb) onto pad 0, the second sends it.
        PrototypeRow{"Transporter", 0, "TransporterArena", "", false, "400:49:0:0;420:49:0:0;", "Player mScore",
                     Answer::Raised, 0.0f},
        // W rolls the ball along the look.
        PrototypeRow{"Klonk", 1, "KlonkArena", kPhysics, false, "400:87:0:0;560:87:1:0;",
                     "Player mMainEntity.mLocation", Answer::Moved, 3.0f},
        // W flies the view forward: the brain's wanted camera velocity.
        PrototypeRow{"Vorp", 2, "VorpArena", "", false, "400:87:0:0;", "Player mBrain.mDesiredCamVelocity",
                     Answer::Moved, 1.0f},
        // W walks the test character.
        PrototypeRow{"Interp", 3, "InterpArena", "", false, "400:87:0:0;560:87:1:0;",
                     "Player mMainEntity.mLocation", Answer::Moved, 2.0f},
        // D walks the commando.
        PrototypeRow{"Commando", 4, "CommandoArena", "", false, "400:68:0:0;560:68:1:0;",
                     "Player mMainEntity.mLocation", Answer::Moved, 1.0f},
        // N sends the walker off to the car's door.
        PrototypeRow{"Jeep", 5, "JeepArena", kPhysics, true, "400:78:0:0;401:78:1:0;", "Player mBrain.mIsRunningTo",
                     Answer::Raised, 0.0f},
        // D walks the jumper along its plane.
        PrototypeRow{"PackageAttack", 6, "PackageAttackArena", "", false, "400:68:0:0;560:68:1:0;",
                     "Player mMainEntity.mLocation", Answer::Moved, 1.0f}),
    [](const ::testing::TestParamInfo<PrototypeRow>& inInfo) { return std::string(inInfo.param.mName); });
}  // namespace
