// The front end's LAN roads, as two runs of the program on loopback, both started with no words
// on the start sector's main menu and worked by keys alone: one chooses "Host a LAN game" (two
// Downs, Enter) and, from its mode list, the first mode (Enter again), which hosts BotArena (both
// factions filled with bots) as a local-network game and advertises it; the other
// chooses "Join a LAN game" (three Downs, Enter), which listens for advertised games and lists
// them by their host's name, and Enter on the first of the list joins it. The game port and both
// discovery ports are found free, so the runs reach only each other. The host takes the joiner
// in, both pilots fly, and the joiner's scoreboard and results show what the host's do.
//
// A hosted game left by its pause menu's "Quit match" gives its network back: the game port the
// host held is free again once the run is back on the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/MenuRunSupport.h"

namespace
{
using namespace zt_program_run;

// A run the test ends itself (as Ctrl-C would) once it has what it waits for.
constexpr int kRunFrames = 1000000;
// Enter on the host's mode list, whose first mode (Deathmatch, BotArena) is hilighted.
const char* const kFirstMode = "110:13:0:1;111:13:1:1;";
// The arena's ten bots reach its kill goal within seconds: the host raises it as the arena has
// loaded (the second load, after the start sector's), so the match is still on while the checks
// below look at it.
const char* const kNoEarlyEnd = "loaded.2/1:SET Game mMaxTeamScore 1000";

class MenuLanMatchProcessTest : public ZTMenuTwoProgramTest
{
protected:
  // Whether this process can bind the UDP port on loopback now (nobody else holds it).
  static bool CanBindUdp(int inPort)
  {
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0)
      return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(inPort));
    const bool bound = bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(handle);
    return bound;
  }
};
}  // namespace

TEST_F(MenuLanMatchProcessTest, QuitMatchGivesTheHostedGamesPortBack)
{
  ASSERT_NO_FATAL_FAILURE(TakeDiscoveryPorts());
  // Escape opens the pause menu seconds after the arena (the second load) is up; the click on
  // "Quit match" (the 320 x 240 window's point 160, 141) repeats every 60 frames until it is
  // taken. The run does not end by itself: the test ends it once it is back on the menu.
  const std::string quit = std::string(kFirstMode) +
                           "loaded.2/150:27:0:1;loaded.2/151:27:1:1;loaded.2/190+60:2000:160:141;"
                           "loaded.2/195+60:2001:0:1;loaded.2/196+60:2001:1:1;";
  ASSERT_NO_FATAL_FAILURE(StartMenuHost(
      kRunFrames, quit, {"Trigger Commander: HOSTLAN", "Okay, now accepting them again"}, kNoEarlyEnd));
  std::string why;
  std::vector<Clock::time_point> seen;
  // Hosting: the port is the host's.
  EXPECT_FALSE(CanBindUdp(mGamePort)) << "the host does not hold its game port" << Logs();
  seen.clear();
  ASSERT_TRUE(WaitForLines(mHost,
                           {"Pushing screen based on PauseMenu", "Trigger Commander: QUITMATCH",
                            "ReturnToStartSector() returning to start!",
                            "Starting to load sector SkirmishStart", "Pushing screen based on MainMenu"},
                           seen, why))
      << "host: " << why << Logs();
  // Back on the menu, the program still running: the port is free.
  EXPECT_TRUE(CanBindUdp(mGamePort)) << "the game port is still held after Quit match" << Logs();
  const int status = mHost.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << Logs();
}

namespace
{
// A run's console reads, each answer on a line of its own. Each read comes after a read of the
// logic's avatar template, whose answer (kReadMark, which nothing else logs) shows where the next
// answer is: the answers of a round are told apart from whatever else the run logged meanwhile.
const char* const kReadMark = "BotArena.Avatar";
// More than a mark's and an answer's lines take.
constexpr size_t kReadAnswerLimit = 256;

// Console lines reading inPaths of the game logic, one a frame from inFrame (or, keyed to an
// event, that many frames after it).
std::string ReadRound(const std::string& inKey, int inFrame, const std::vector<std::string>& inPaths)
{
  std::string commands;
  for (const std::string& path : inPaths)
    for (const std::string& read : {std::string("mAvatarTemplate"), path})
      commands += (inKey.empty() ? "" : inKey + "/") + std::to_string(inFrame++) + ":GET Game " + read + ";";
  return commands;
}

// The answers of the last whole round of inCount reads in inLog after inFrom; empty when no
// round is whole. A read writes its answer and then an empty line ("\n" as a line): each mark's
// line is followed by exactly that and the answer's own; a read with anything else logged
// between spoils its round.
std::vector<std::string> LastRound(const std::string& inLog, size_t inFrom, size_t inCount)
{
  static const std::regex read(std::string("^") + kReadMark + "\r?\n\r?\n\r?\n([^\r\n]*)\r?\n\r?\n\r?\n");
  const std::string mark = std::string("\n") + kReadMark;
  std::vector<std::string> round;
  std::vector<std::string> last;
  bool spoilt = false;
  for (size_t at = inLog.find(mark, inFrom); at != std::string::npos; at = inLog.find(mark, at + 1))
  {
    std::smatch found;
    const std::string rest = inLog.substr(at + 1, 4 * kReadAnswerLimit);
    if (std::regex_search(rest, found, read))
      round.push_back(found[1]);
    else
    {
      round.emplace_back();
      spoilt = true;
    }
    if (round.size() == inCount)
    {
      if (!spoilt)
        last = round;
      round.clear();
      spoilt = false;
    }
  }
  return last;
}

// Both teams' scoreboard lines, the best pilots and the winner, then every row's name and score
// (six a team: BotArena's ten bots and two pilots).
std::vector<std::string> ResultPaths()
{
  std::vector<std::string> paths = {"TeamName.0",  "TeamScore.0", "TeamName.1",
                                    "TeamScore.1", "BestPlayers", "mWinnerName"};
  for (int team = 0; team < 2; ++team)
    for (int row = 0; row < 6; ++row)
      for (const char* column : {"PilotName", "PilotScore"})
        paths.push_back(std::string(column) + "." + std::to_string(team) + "." + std::to_string(row));
  return paths;
}

// What the scoreboard shows while the match runs: the teams' lines and every row's name.
std::vector<std::string> BoardPaths()
{
  std::vector<std::string> paths = {"TeamName.0", "TeamScore.0", "TeamName.1", "TeamScore.1"};
  for (int team = 0; team < 2; ++team)
    for (int row = 0; row < 6; ++row)
      paths.push_back("PilotName." + std::to_string(team) + "." + std::to_string(row));
  return paths;
}
}  // namespace

// Both runs start on the main menu; the host hosts BotArena from it, the client joins from its
// list and flies. While the match runs, the client's scoreboard names both teams with a score
// and lists every pilot the host's does; the host then ends the match by its clock, and the
// client's results (winner, best pilots, both teams' lines, every row's name and score) equal the
// host's. Each step waits for what it follows (a load, the join, the ship, the end), and the runs
// go on until the test has what it reads; then they are ended as Ctrl-C would end them.
TEST_F(MenuLanMatchProcessTest, HostAndJoinFromTheMainMenuPlayASession)
{
  ASSERT_NO_FATAL_FAILURE(TakeDiscoveryPorts());
  const std::vector<std::string> results = ResultPaths();
  const std::vector<std::string> board = BoardPaths();
  // The host ends the match by its clock well after the joiner is in (the joiner reads its
  // scoreboard a few seconds after it).
  std::string hostCommands = std::string(kNoEarlyEnd) + ";joined/1200:SET Game mGameDuration 1;";
  for (int round = 0; round < 3; ++round)
    hostCommands += ReadRound("gameend", 120 + round * 300, results);
  ASSERT_NO_FATAL_FAILURE(StartMenuHost(kRunFrames, kFirstMode,
                                        {"Pushing screen based on MainMenu", "Trigger Commander: HOSTLAN",
                                         "LoadNextGame : BecomeNetHost + LoadSector",
                                         "Done loading sector BotArena", "Okay, now accepting them again"},
                                        hostCommands));
  std::string why;
  std::vector<Clock::time_point> seen;

  // "Join a LAN game", then Enter on the list's first game every second: it joins once the game
  // is heard (an Enter left over while the arena loads comes after it, harmless). On the ship
  // selection Enter flies the hilighted fighter (the choice goes to the host), thrust held. Its
  // speed is read in flight, its scoreboard soon after, and its results three times after the end.
  std::string input;
  for (int i = 0; i < kJoinLanDowns; ++i)
    input += "menu/" + std::to_string(60 + i * 6) + ":40:0:1;menu/" + std::to_string(61 + i * 6) + ":40:1:1;";
  input += "menu/90:13:0:1;menu/91:13:1:1;";
  for (int frame = 200; frame <= 800; frame += 60)
    input += "menu/" + std::to_string(frame) + ":13:0:1;menu/" + std::to_string(frame + 1) + ":13:1:1;";
  input += "shipselect/30:13:0:1;shipselect/31:13:1:1;spawned/10:87:0:1;";
  std::string clientCommands = "spawned/300:GET Player mMainEntity.mVelocity;";
  clientCommands += ReadRound("spawned", 320, board);
  for (int round = 0; round < 3; ++round)
    clientCommands += ReadRound("gameend", 120 + round * 300, results);
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config());
  ASSERT_TRUE(mClient.Start(client, {}, MenuRunEnvironment(client, kRunFrames, input, clientCommands)));
  seen.clear();
  ASSERT_TRUE(WaitForLines(
      mClient,
      {"Pushing screen based on MainMenu", "Trigger Commander: JOINLAN", "Pushing screen based on LanGames",
       "Trigger Commander: JOINFOUNDGAME", "LoadNextGame : NetJoin", "Done loading sector BotArena",
       "Trigger Commander: PICKSHIP"},
      seen, why))
      << "client: " << why << Logs();
  // The host took the joiner in.
  seen.clear();
  ASSERT_TRUE(WaitForLines(mHost,
                           {"Okay, now accepting them again", "PKT_TYPE_HELLO",
                            "Now we're going to balance teams and hope it works.",
                            "Client has loaded the sector we can send him stuff", "joined the match"},
                           seen, why))
      << "host: " << why << Logs();
  // The match ends on both, and both read their results three times after it.
  const char* const over = "velmora: match over";
  std::vector<std::string> clientAfter = {over};
  std::vector<std::string> hostAfter = {over};
  for (size_t i = 0; i < 3 * results.size(); ++i)
  {
    clientAfter.push_back(std::string("\n") + kReadMark);
    hostAfter.push_back(std::string("\n") + kReadMark);
  }
  seen.clear();
  ASSERT_TRUE(WaitForLines(mHost, hostAfter, seen, why)) << "host: " << why << Logs();
  seen.clear();
  ASSERT_TRUE(WaitForLines(mClient, clientAfter, seen, why)) << "client: " << why << Logs();

  const int clientStatus = mClient.End();
  const int hostStatus = mHost.End();
  EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0)
      << "host wait status " << hostStatus << Logs();
  EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
      << "client wait status " << clientStatus << Logs();
  const std::string clientLog = mClient.Log();
  const std::string hostLog = mHost.Log();
  const size_t clientOver = clientLog.find(over);
  const size_t hostOver = hostLog.find(over);
  ASSERT_NE(clientOver, std::string::npos);
  ASSERT_NE(hostOver, std::string::npos);
  // The joiner's fighter flew: its speed, read in flight.
  EXPECT_TRUE(std::regex_search(clientLog.substr(0, clientOver), std::regex("\n[(]-?[1-9][0-9][.][0-9]+, ")))
      << Logs();

  // The client's scoreboard in the match: both teams named with a score, and every row a pilot's
  // name, the same pilots as the host lists.
  const size_t joined = clientLog.find("Done loading sector BotArena");
  const std::vector<std::string> inMatch = LastRound(clientLog.substr(0, clientOver), joined, board.size());
  ASSERT_EQ(inMatch.size(), board.size()) << "the client read no scoreboard before the match's end" << Logs();
  const std::vector<std::string> clientResults = LastRound(clientLog, clientOver, results.size());
  const std::vector<std::string> hostResults = LastRound(hostLog, hostOver, results.size());
  ASSERT_EQ(clientResults.size(), results.size()) << Logs();
  ASSERT_EQ(hostResults.size(), results.size()) << Logs();
  for (size_t team = 0; team < 2; ++team)
  {
    EXPECT_FALSE(inMatch[team * 2].empty()) << "team " << team << " has no name on the client" << Logs();
    EXPECT_TRUE(std::regex_match(inMatch[team * 2 + 1], std::regex("-?[0-9]+")))
        << "team " << team << " score on the client: '" << inMatch[team * 2 + 1] << "'" << Logs();
  }
  std::vector<std::string> clientPilots(inMatch.begin() + 4, inMatch.end());
  std::vector<std::string> hostPilots;
  for (size_t i = 6; i < results.size(); i += 2)
    hostPilots.push_back(hostResults[i]);
  std::sort(clientPilots.begin(), clientPilots.end());
  std::sort(hostPilots.begin(), hostPilots.end());
  EXPECT_EQ(clientPilots, hostPilots) << Logs();
  // Rows past a team's pilots are empty: the two pilots and the bots left beside them fill most.
  EXPECT_GE(std::count_if(hostPilots.begin(), hostPilots.end(),
                          [](const std::string& inName) { return !inName.empty(); }),
            8)
      << Logs();

  // The results: the same on both, row for row, and the same end told.
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(clientResults[i], hostResults[i]) << results[i];
  EXPECT_FALSE(hostResults[4].empty()) << "no best pilots";
  EXPECT_EQ(clientLog.substr(clientOver, clientLog.find('\n', clientOver) - clientOver),
            hostLog.substr(hostOver, hostLog.find('\n', hostOver) - hostOver));
}

namespace
{
// "Host a LAN game" offers the mode list: Down and Enter on it host the second mode, capture
// point on ConquestArena. A second run listening from "Join a LAN game" (and joining nothing)
// hears the game with what its list shows it by: its arena (whose lobby line the list draws) and
// its game type (1, capture point).
TEST_F(MenuLanMatchProcessTest, HostedModeIsHeardWithItsArenaAndMode)
{
  ASSERT_NO_FATAL_FAILURE(TakeDiscoveryPorts());
  ASSERT_NO_FATAL_FAILURE(
      StartMenuHost(kRunFrames, "100:40:0:1;101:40:1:1;110:13:0:1;111:13:1:1;",
                    {"Trigger Commander: HOSTLAN", "Pushing screen based on Modes",
                     "Trigger Commander: MODECONQUEST", "LoadNextGame : BecomeNetHost + LoadSector",
                     "Done loading sector ConquestArena", "Okay, now accepting them again"}));
  std::string why;
  std::vector<Clock::time_point> seen;
  // The listener reads its list seconds after its menu is up, and ends a little later.
  const fs::path listener = MakeProgramTree(mTree.Path(), "client", Config());
  const std::vector<std::string> environment =
      MenuEnvironment(listener, "menu/540", kJoinLanDowns, false, "",
                      "menu/440:GET Zarnith mFoundGames.0.mSectorName;"
                      "menu/441:GET Zarnith mFoundGames.0.mMultiplayerMode");
  ASSERT_TRUE(mClient.Start(listener, {}, environment));
  seen.clear();
  ASSERT_TRUE(WaitForLines(
      mClient, {"Trigger Commander: JOINLAN", "Pushing screen based on LanGames", "\nConquestArena", "\n1"},
      seen, why))
      << "listener: " << why << Logs();
  int status = -1;
  // Its allowance: start-up and the 540 frames after its menu.
  ASSERT_TRUE(mClient.WaitForEnd(600, status)) << "the listener did not end" << Logs();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "listener wait status " << status << Logs();
  mHost.End();
}
}  // namespace

namespace
{
// The values a run's console reads logged after its mark (the answer to the read that heads each
// round, which nothing else logs): those of the last round with all inCount of them.
std::vector<std::string> LastCoopRound(const std::string& inLog, const std::string& inMark, size_t inCount)
{
  static const std::regex value("\r?\n([-0-9.]+|TRUE|FALSE)(?=\r?\n)");
  std::vector<std::string> last;
  for (size_t at = inLog.find(inMark); at != std::string::npos; at = inLog.find(inMark, at + 1))
  {
    const size_t next = inLog.find(inMark, at + 1);
    const std::string round = inLog.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::vector<std::string> read;
    for (std::sregex_iterator it(round.begin(), round.end(), value), stop; it != stop && read.size() < inCount;
         ++it)
      read.push_back((*it)[1]);
    if (read.size() == inCount)
      last = read;
  }
  return last;
}

// One round of the co-op host's reads inFrame frames after inKey, headed by the logic's avatar
// template (CoopArena.Avatar): the next game's multiplayer type, the logic's co-op flag, the
// pilot's faction, the hub's, both teams' sizes (team i is faction i + 1) and the bots' count.
std::string CoopHostRound(const std::string& inKey, int inFrame)
{
  const char* const reads[] = {"Game mAvatarTemplate",
                               "Zarnith mNextGame.mMultiplayerType",
                               "Game mInCoopMode",
                               "Player mFaction",
                               "CoopArena.CoopArenaSector.Hub mFaction",
                               "Game mTeams.0.mMembers.Length",
                               "Game mTeams.1.mMembers.Length",
                               "Game mMasterBrain.mAIBrains.Length"};
  std::string commands;
  for (const char* read : reads)
    commands += inKey + "/" + std::to_string(inFrame++) + ":GET " + read + ";";
  return commands;
}

// Co-op hosted from "Host a LAN game" (its versus type set first) is a co-op game: five Downs on
// the mode list and Enter choose co-op defence, which hosts CoopArena as co-op. The host's pilot
// is on the hub's faction with no bot beside it, the arena's four bots all on the other faction.
// A second run joins it from the menu: "Join a LAN game" lists versus games (a listener keeps only
// games of its own multiplayer type), C on that list lists co-op ones, and Enter on the first
// joins it. The joiner comes out of the join in co-op, on the hub's faction, and takes no bot's
// place; when it leaves, no bot takes its.
TEST_F(MenuLanMatchProcessTest, CoopHostedFromTheMenuPutsTheHumansAgainstTheBots)
{
  ASSERT_NO_FATAL_FAILURE(TakeDiscoveryPorts());
  // About the frames each run lasts, for the wall-clock allowance.
  constexpr int kCoopClientFrames = 1800;
  const std::string fixedStep = "ZARNITH_FIXED_FRAME_SECONDS=0.0166667";
  std::string coopChoice;
  for (int i = 0; i < 5; ++i)
    coopChoice += ZTKeyTap(100 + i * 6, kKeyDown);
  coopChoice += ZTKeyTap(140, kKeyEnter);
  // Two rounds after each of the arena's load (the second load), the join and the leave: before
  // anyone joined, while the joiner plays and after it has left. The test ends the host.
  std::string hostReads;
  for (const char* key : {"loaded.2", "joined", "left"})
    hostReads += CoopHostRound(key, 60) + CoopHostRound(key, 160);
  const char* const mark = "\nCoopArena.Avatar";
  ASSERT_NO_FATAL_FAILURE(
      StartMenuHost(kRunFrames, coopChoice,
                    {"Trigger Commander: HOSTLAN", "Pushing screen based on Modes",
                     "Trigger Commander: MODECOOP", "LoadNextGame : BecomeNetHost + LoadSector",
                     "Done loading sector CoopArena", "Okay, now accepting them again", mark, mark},
                    hostReads, {fixedStep}));
  // Before the join (the client starts only now): co-op, the pilot alone on the hub's faction (1),
  // the four bots on the other.
  const std::vector<std::string> alone = LastCoopRound(mHost.Log(), mark, 7);
  EXPECT_EQ(alone, (std::vector<std::string>{"1", "TRUE", "1", "1", "1", "4", "4"})) << Logs();

  std::string why;
  std::vector<Clock::time_point> seen;
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config());
  // "Join a LAN game" 90 frames after the menu shows, C once its list is up, then Enter on the
  // list's first game every second: it joins once the co-op game is heard. Its reads come once
  // the arena (its second load) is up a while, and it leaves soon after.
  const std::string coopListing =
      ZTKeyed("menu", ZTMenuChoice(60, kJoinLanDowns) + ZTKeyTap(150, kKeyListOther) +
                          "250+60:13:0:1;251+60:13:1:1;");
  std::vector<std::string> environment = MenuRunEnvironment(
      client, "loaded.2/400", coopListing,
      "loaded.2/300:GET Game mAvatarLogicTemplate;loaded.2/301:GET Zarnith mNextGame.mMultiplayerType;"
      "loaded.2/302:GET Game mInCoopMode;loaded.2/303:GET Player mFaction");
  environment.push_back(fixedStep);
  ASSERT_TRUE(mClient.Start(client, {}, environment));
  ASSERT_TRUE(WaitForLines(mClient,
                           {"Trigger Commander: JOINLAN", "Pushing screen based on LanGames",
                            "Trigger Commander: JOINLANCOOP", "Pushing screen based on LanGames",
                            "Trigger Commander: JOINFOUNDGAME", "LoadNextGame : NetJoin",
                            "Done loading sector CoopArena"},
                           seen, why))
      << "client: " << why << Logs();
  int clientStatus = -1;
  ASSERT_TRUE(mClient.WaitForEnd(kCoopClientFrames, clientStatus)) << "the client did not end" << Logs();
  // A whole round after the host let the joiner go.
  const char* const left = "left the match";
  seen.clear();
  ASSERT_TRUE(WaitForLines(mHost, {left, mark, mark}, seen, why)) << "host: " << why << Logs();
  const int hostStatus = mHost.End();
  EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0) << "host wait status " << hostStatus << Logs();
  EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
      << "client wait status " << clientStatus << Logs();
  // The joiner: co-op, on faction 1.
  const size_t loaded = mClient.Log().find("Done loading sector CoopArena");
  ASSERT_NE(loaded, std::string::npos) << Logs();
  EXPECT_EQ(LastCoopRound(mClient.Log().substr(loaded), "\nCoopArena.AvatarLogic", 3),
            (std::vector<std::string>{"1", "TRUE", "1"}))
      << Logs();
  // The host, joined: two humans on faction 1, the four bots still on faction 2; then the joiner
  // gone and no bot in its place.
  const std::string hostLog = mHost.Log();
  const size_t leftAt = hostLog.find(left);
  ASSERT_NE(leftAt, std::string::npos) << Logs();
  EXPECT_EQ(LastCoopRound(hostLog.substr(0, leftAt), mark, 7),
            (std::vector<std::string>{"1", "TRUE", "1", "1", "2", "4", "4"}))
      << Logs();
  EXPECT_EQ(LastCoopRound(hostLog.substr(leftAt), mark, 7),
            (std::vector<std::string>{"1", "TRUE", "1", "1", "1", "4", "4"}))
      << Logs();
}
}  // namespace
