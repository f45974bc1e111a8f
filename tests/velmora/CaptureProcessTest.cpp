// Conquest to its end as two runs of the program on loopback: a host of ConquestArena and a client
// joining it. The host's pilot spawns inside PointA, which the host's console keeps locked (frozen)
// until well after the join; unlocked and made quick to take, the pilot captures it alone and the capture's point ends the
// game (reason 1, faction 1). Both runs end by their frame counts with status 0, both logs hold the
// game's end with that reason and winner, and the client reads PointA's faction as 1. The second
// pair of runs starts on the main menu and lets the host's bots play: a joiner takes a bot's
// place, a leaver's place goes back to a bot, and both see the same end.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"
#include "tests/velmora/MenuRunSupport.h"

namespace
{
using namespace zt_program_run;

// The runs' frames after the game's end: the client outlasts the host, reading on after the host
// has ended the game and dropped it.
constexpr int kCaptureHostFramesAfterEnd = 300;
constexpr int kCaptureClientFramesAfterEnd = 600;
// The host unlocks PointA this many frames after its load: at 60 frames a second 20 s, time for
// the client to start and join; a slower machine only gives the join more time.
constexpr int kUnlockFrame = 1200;
// For the runs' wall-clock allowances: the frames up to the game's end and after it.
constexpr int kCaptureHostFrames = kUnlockFrame + 600 + kCaptureHostFramesAfterEnd;
constexpr int kCaptureClientFrames = kUnlockFrame + 600 + kCaptureClientFramesAfterEnd;
const char* const kPointA = "ConquestArena.ConquestArenaSector.PointA";

class CaptureProcessTest : public ZTTwoProgramTest
{
protected:
  // The game's settings and names for the arena's bots, eight a faction.
  static std::string Config(int inGamePort)
  {
    return ZTGameRunConfig(inGamePort, "NoStartSectorAfterTheConquest") + ZTBotNamesConfig();
  }

  // A pilot's run until inQuit (ZARNITH_QUIT_AFTER_FRAMES).
  std::vector<std::string> PilotEnvironment(const fs::path& inTree, const std::string& inQuit,
                                            const std::string& inCommands) const
  {
    return ZTPilotEnvironment(Environment(inTree, ""), inQuit, "ConquestArena.Fighter", "", inCommands);
  }

  // Reason and winner (and, with inFaction, PointA's faction) every 30 frames from inFirst to
  // inLast frames after the game's end (a run takes at most 256 console lines).
  static std::string Reads(int inFirst, int inLast, bool inFaction)
  {
    std::string commands;
    for (int frame = inFirst; frame + 2 < inLast; frame += 30)
    {
      commands += "gameend/" + std::to_string(frame) + ":GET Game mGameEndReason;gameend/" +
                  std::to_string(frame + 1) + ":GET Game mWinnerFaction;";
      if (inFaction)
        commands += "gameend/" + std::to_string(frame + 2) + ":GET " + kPointA + " mFaction;";
    }
    return commands;
  }

  static std::vector<std::string> ValuesAfterEnd(const std::string& inLog) { return ZTValuesAfterEnd(inLog, false); }

  // The host of ConquestArena with inCommands on a free game port, once it takes joiners.
  void StartHost(const std::string& inCommands, const std::string& inQuit)
  {
    constexpr int kPortTries = 3;
    for (int attempt = 1;; ++attempt)
    {
      mGamePort = TakeFreeUdpPort();
      ASSERT_NE(mGamePort, 0);
      const fs::path host = MakeProgramTree(mTree.Path(), "host", Config(mGamePort));
      ASSERT_TRUE(mHost.Start(host, {"host", "ConquestArena"}, PilotEnvironment(host, inQuit, inCommands)));
      std::vector<Clock::time_point> seen;
      std::string why;
      if (WaitForLines(mHost, {"Okay, now accepting them again"}, seen, why))
        break;
      ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << "host: " << why << Logs();
      ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time" << Logs();
      mHost.End();
    }
  }
};
}  // namespace

TEST_F(CaptureProcessTest, TheCaptureEndsTheConquestOnBothMachines)
{
  // PointA exists once the arena has loaded: it is locked then. The bots stay where they spawn
  // (faction 1's inside PointA), so the capture is the pilot's side's. The arena's own capture
  // takes minutes; this one is the two seconds of a pilot alone.
  std::string hostCommands = "1:BRAINDEAD;loaded/0:SET " + std::string(kPointA) + " mIsLocked TRUE;";
  hostCommands += "loaded/" + std::to_string(kUnlockFrame - 1) + ":SET " + kPointA + " mTimeToCapture 2;";
  hostCommands += "loaded/" + std::to_string(kUnlockFrame) + ":SET " + kPointA + " mIsLocked FALSE;";
  hostCommands += Reads(30, kCaptureHostFramesAfterEnd, false);

  ASSERT_NO_FATAL_FAILURE(StartHost(hostCommands, "gameend/" + std::to_string(kCaptureHostFramesAfterEnd)));
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            PilotEnvironment(client, "gameend/" + std::to_string(kCaptureClientFramesAfterEnd),
                                             Reads(30, kCaptureClientFramesAfterEnd, true))));

  ASSERT_NO_FATAL_FAILURE(ExpectBothEndByTheirFrames(kCaptureHostFrames, kCaptureClientFrames));

  const std::string hostLog = mHost.Log();
  EXPECT_NE(hostLog.find("CaptureLog says: PointA captured"), std::string::npos) << Logs();
  const std::vector<std::string> host = ValuesAfterEnd(hostLog);
  ASSERT_GE(host.size(), 2u) << Logs();
  EXPECT_EQ(host[0], "1") << Logs();
  EXPECT_EQ(host[1], "1") << Logs();

  // After its end line the client reads reason, winner and PointA's faction in turn: all three 1.
  const std::string clientLog = mClient.Log();
  const size_t clientEnd = clientLog.find("ZOGameLogic::HandleGameEnd");
  ASSERT_NE(clientEnd, std::string::npos) << Logs();
  static const std::regex ones("\r?\n1\r?\n[\r\n]*1\r?\n[\r\n]*1\r?\n");
  EXPECT_TRUE(std::regex_search(clientLog.begin() + clientEnd, clientLog.end(), ones)) << Logs();
}

namespace
{
// The host's readings, seven console lines in one frame: the arena's name (so that a number the
// engine logs just before a round is not taken for its first), its avatars, its bots, the members
// of both teams, the game's end reason and winner; at where in the log they are.
struct HostReading
{
  size_t mAt = 0;
  int mAvatars = 0;
  int mBots = 0;
  int mTeam0 = 0;
  int mTeam1 = 0;
  int mReason = 0;
  int mWinner = 0;
};

// Each reading in the log: the arena's name on a line of its own, then six whole numbers on lines of
// their own. Other lines may come between them (a join or a leave logs on the same frames); a
// reading cut short by the next one is none.
std::vector<HostReading> HostReadings(const std::string& inLog)
{
  static const std::regex number(R"(\s*(-?[0-9]+)\s*)");
  std::vector<HostReading> readings;
  HostReading reading;
  std::vector<int> values;
  bool open = false;
  for (size_t at = 0; at < inLog.size();)
  {
    size_t end = inLog.find('\n', at);
    if (end == std::string::npos)
      end = inLog.size();
    std::string line = inLog.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::smatch found;
    if (line == "ConquestArena")
    {
      open = true;
      values.clear();
      reading.mAt = at > 0 ? at - 1 : 0;
    }
    else if (open && std::regex_match(line, found, number))
    {
      values.push_back(std::stoi(found[1]));
      if (values.size() == 6)
      {
        reading.mAvatars = values[0];
        reading.mBots = values[1];
        reading.mTeam0 = values[2];
        reading.mTeam1 = values[3];
        reading.mReason = values[4];
        reading.mWinner = values[5];
        readings.push_back(reading);
        open = false;
      }
    }
    at = end + 1;
  }
  return readings;
}

// The last reading before inEnd (and after inBegin); none when there is none.
const HostReading* LastReadingBetween(const std::vector<HostReading>& inReadings, size_t inBegin, size_t inEnd)
{
  const HostReading* found = nullptr;
  for (const HostReading& reading : inReadings)
    if (reading.mAt > inBegin && reading.mAt < inEnd)
      found = &reading;
  return found;
}

class CaptureFromTheMenuProcessTest : public ZTMenuTwoProgramTest
{
};
}  // namespace

// Both runs start on the main menu. The host chooses "Host a LAN game" and, one Down on its mode
// list, capture point (ConquestArena), whose bots play from the start; PointA stays locked past
// the joins, then a short game time ends the game by the clock at the latest. The client joins
// from "Join a LAN game" and takes a bot's place; it leaves by its pause menu's "Quit match", a bot
// takes its place again, and back on the main menu it joins once more, to see the game's end.
// Each step is keyed to the event it follows: the host reads its arena as it loads, after each
// join, after the leave and after the end.
TEST_F(CaptureFromTheMenuProcessTest, AJoinerTakesABotsPlaceALeaverIsReplacedAndBothSeeTheSameEnd)
{
  ASSERT_NO_FATAL_FAILURE(TakeDiscoveryPorts());
  // About the frames each run lasts, for their wall-clock allowances.
  constexpr int kHostFrames = 3500;
  constexpr int kClientFrames = 3400;
  // One Down on the mode list, then Enter: capture point.
  const std::string conquest = ZTKeyTap(100, kKeyDown) + ZTKeyTap(110, kKeyEnter);
  // A reading, seven console lines from inKey's frame on.
  const auto reading = [](const std::string& inKey, int inFrame)
  {
    std::string commands;
    for (const char* path : {"Zarnith mNextGame.mNextSectorName", "Universe mAvatars.Length",
                             "Game mMasterBrain.mAIBrains.Length", "Game mTeams.0.mMembers.Length",
                             "Game mTeams.1.mMembers.Length", "Game mGameEndReason", "Game mWinnerFaction"})
      commands += inKey + "/" + std::to_string(inFrame++) + ":GET " + path + ";";
    return commands;
  };
  // PointA locked as the arena (the second load) is up; a reading once its bots are in, one after
  // each join and one after the leave. Opened after the second join, PointA may be taken, and a
  // short game time ends the game by the clock at the latest, ten seconds later; readings after the
  // end. The console takes its lines in the order given: a line held back by a later event holds
  // the ones after it back too, so the end's readings come after the clock's line.
  std::string hostCommands = std::string("loaded.2/0:SET ") + kPointA + " mIsLocked TRUE;" +
                             reading("loaded.2", 60) + reading("joined", 10) + reading("left", 10) +
                             reading("joined.2", 10) + "joined.2/60:SET " + kPointA +
                             " mIsLocked FALSE;joined.2/600:SET Game mGameDuration 1;" +
                             reading("gameend", 30) + reading("gameend", 90);
  ASSERT_NO_FATAL_FAILURE(StartMenuHost(
      "gameend/900", conquest,
      {"Trigger Commander: HOSTLAN", "Pushing screen based on Modes", "Trigger Commander: MODECONQUEST",
       "Done loading sector ConquestArena", "Okay, now accepting them again", "\nConquestArena"},
      hostCommands, {"ZARNITH_FIXED_FRAME_SECONDS=0.0166667"}));

  // Enter on the heard game every second joins it once heard; Enter on the ship selection flies its
  // hilighted fighter. Escape opens the pause menu and a click takes its "Quit match" (the 320 x
  // 240 window's point 160, 141): only one, as a click beside the main menu's items would take its
  // hilight away from the first. Back on the menu, the same join again.
  std::string clientInput;
  for (int occurrence : {1, 2})
  {
    const std::string menu = occurrence == 1 ? "menu" : "menu.2";
    clientInput += ZTMenuChoiceOnMenu(60, kJoinLanDowns, occurrence);
    for (int frame = 200; frame < 620; frame += 60)
      clientInput += ZTKeyed(menu, ZTKeyTap(frame, kKeyEnter));
    clientInput += ZTKeyed(occurrence == 1 ? "shipselect" : "shipselect.2", ZTKeyTap(30, kKeyEnter));
  }
  // The pause menu after the last of the first Enters (the ship comes 200 frames after the menu at the
  // earliest), which would otherwise take the menu's hilighted "Resume".
  clientInput +=
      ZTKeyed("spawned", ZTKeyTap(400, kKeyEscape) + "460:2000:160:141;465:2001:0:1;466:2001:1:1;");
  std::string clientCommands;
  for (int frame = 30; frame + 1 < 300; frame += 30)
    clientCommands += "gameend/" + std::to_string(frame) + ":GET Game mGameEndReason;gameend/" +
                      std::to_string(frame + 1) + ":GET Game mWinnerFaction;";
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config());
  ASSERT_TRUE(
      mClient.Start(client, {}, MenuRunEnvironment(client, "gameend/300", clientInput, clientCommands)));

  std::string why;
  std::vector<Clock::time_point> seen;
  ASSERT_TRUE(WaitForLines(mClient,
                           {"Trigger Commander: JOINLAN", "Trigger Commander: JOINFOUNDGAME",
                            "Done loading sector ConquestArena", "Pushing screen based on PauseMenu",
                            "Trigger Commander: QUITMATCH", "Pushing screen based on MainMenu",
                            "Trigger Commander: JOINLAN", "Trigger Commander: JOINFOUNDGAME",
                            "Done loading sector ConquestArena", "ZOGameLogic::HandleGameEnd"},
                           seen, why))
      << "client: " << why << Logs();
  ASSERT_NO_FATAL_FAILURE(ExpectBothEndByTheirFrames(kHostFrames, kClientFrames));

  // On the host, in order: a join (its HELLO, which takes a bot's place, then the player's name),
  // the leave, the second join and the end.
  const std::string hostLog = mHost.Log();
  const auto next = [&hostLog](const char* inLine, size_t inFrom)
  { return inFrom == std::string::npos ? std::string::npos : hostLog.find(inLine, inFrom); };
  const size_t hello = next("PKT_TYPE_HELLO", 0);
  const size_t joined = next("joined the match", hello);
  const size_t left = next("left the match", joined);
  const size_t helloAgain = next("PKT_TYPE_HELLO", left);
  const size_t rejoined = next("joined the match", helloAgain);
  const size_t ended = next("ZOGameLogic::HandleGameEnd", rejoined);
  ASSERT_NE(ended, std::string::npos) << "the host's log lacks the join, leave, join and end in order" << Logs();

  // Four a side throughout: the host's pilot and seven bots; a joiner in a bot's place; the bot
  // back when it leaves; a bot's place again for the second join.
  const std::vector<HostReading> readings = HostReadings(hostLog);
  const struct
  {
    const char* mWhen;
    size_t mBegin;
    size_t mEnd;
    int mBots;
  } phases[] = {{"before the join", 0, hello, 7},
                {"after the join", joined, left, 6},
                {"after the leave", left, helloAgain, 7},
                {"after the second join", rejoined, ended, 6}};
  for (const auto& phase : phases)
  {
    const HostReading* reading = LastReadingBetween(readings, phase.mBegin, phase.mEnd);
    ASSERT_NE(reading, nullptr) << phase.mWhen << Logs();
    EXPECT_EQ(reading->mAvatars, 8) << phase.mWhen << Logs();
    EXPECT_EQ(reading->mBots, phase.mBots) << phase.mWhen << Logs();
    EXPECT_EQ(reading->mTeam0, 4) << phase.mWhen << Logs();
    EXPECT_EQ(reading->mTeam1, 4) << phase.mWhen << Logs();
  }

  // The same end on both: the host's first reading after it and the client's first reads.
  const HostReading* hostEnd = nullptr;
  for (const HostReading& reading : readings)
    if (!hostEnd && reading.mAt > ended)
      hostEnd = &reading;
  ASSERT_NE(hostEnd, nullptr) << Logs();
  const std::vector<std::string> seenByClient = ZTValuesAfterEnd(mClient.Log(), false);
  ASSERT_GE(seenByClient.size(), 2u) << Logs();
  EXPECT_EQ(seenByClient[0], std::to_string(hostEnd->mReason)) << Logs();
  EXPECT_EQ(seenByClient[1], std::to_string(hostEnd->mWinner)) << Logs();
}
