// The bot match over the network, as two runs of the program on loopback: a host of BotArena
// (its pilot idle, the bots fighting) and a client joining it, whose idle pilot takes the place of
// a bot. The bots fight to the score goal (lowered by the host's console); both runs end by their frame counts with status 0 and
// both logs hold the game's end, the same winner and team scores, and the same players with the
// same scores (the client's by replication).
//
// The host reads 100 frames before the end of its run, well after the match's end. The client
// starts seconds later and runs at its machine's pace, so no fixed frame of it is sure to fall
// between the game's end and the host's quit (which drops it): it reads in rounds every few
// hundred frames up to 100 frames before its end, and its last complete round after the game's
// end counts. Each round opens with the game's duration (600 s, a line no other read gives). A
// client's game logic holds no team list, so both runs read each player's team (its faction and
// score) through the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/BotArenaRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

// Named, not anonymous: the test files of a unity build share one anonymous namespace.
namespace zt_bot_match
{
using namespace zt_program_run;
using namespace zt_bot_arena_run;

// The host lowers the score goal from the arena's 10 team kills, so the match ends early (16 s of
// game time in a run here); the host reads at 38 s.
constexpr int kGoal = 4;
constexpr int kHostFrames = 2400;
// The client outlasts the host, so its leaving never cuts the host's reads (a host running behind
// its pace lets a later-started client catch up); the host's quit drops it.
constexpr int kClientFrames = kHostFrames + 300;
constexpr int kReadsBeforeEnd = 100;
constexpr int kClientRounds = 6;
constexpr int kClientRoundEvery = 400;
const char* const kRoundMark = "600.000000";
// The pilots of both runs and the eight bots left after the join.
constexpr int kPlayers = 10;

// One player as both runs see it.
struct Player
{
  std::string mName;
  std::string mScore;
  std::string mFaction;
  std::string mTeamScore;
  bool operator<(const Player& inOther) const
  {
    return std::tie(mName, mScore, mFaction, mTeamScore) <
           std::tie(inOther.mName, inOther.mScore, inOther.mFaction, inOther.mTeamScore);
  }
  bool operator==(const Player& inOther) const
  {
    return mName == inOther.mName && mScore == inOther.mScore && mFaction == inOther.mFaction &&
           mTeamScore == inOther.mTeamScore;
  }
};

// The round's mark, the winner, then per player its name, score, team faction and team score,
// from inFirst on; the host also reads the end reason, its team list's scores and its game time.
std::string Reads(int inFirst, bool inHost)
{
  std::string commands;
  int frame = inFirst;
  const auto add = [&](const std::string& inWhat) { commands += std::to_string(frame++) + ":GET " + inWhat + ";"; };
  add("Game mGameDuration");
  add("Game mWinnerFaction");
  for (int player = 0; player < kPlayers; ++player)
  {
    const std::string avatar = "Universe mAvatars." + std::to_string(player);
    add(avatar + ".mPlayerName");
    add(avatar + ".mScore");
    add(avatar + ".mTeam.mFaction");
    add(avatar + ".mTeam.mScore");
  }
  if (inHost)
  {
    add("Game mGameEndReason");
    add("Game mTeams.0.mScore");
    add("Game mTeams.1.mScore");
    add("Game mGameTime");
  }
  return commands;
}

struct Result
{
  std::string mWinner;
  std::vector<Player> mPlayers;
  std::map<std::string, std::string> mTeamScores;
  std::vector<std::string> mHostOnly;
};

// The client's rounds: kClientRounds of them, the last kReadsBeforeEnd frames before its end.
std::string ClientReads()
{
  std::string commands;
  const int last = kClientFrames - kReadsBeforeEnd;
  for (int round = kClientRounds - 1; round >= 0; --round)
    commands += Reads(last - round * kClientRoundEvery, false);
  return commands;
}

// The last complete round of reads after the game's end line: each round is read only up to the
// next round's mark (or the end of the log); empty when there is none.
Result ReadResult(const std::string& inLog, bool inHost)
{
  Result result;
  const size_t end = inLog.find("ZOGameLogic::HandleGameEnd");
  if (end == std::string::npos)
    return result;
  const std::string mark = std::string("\n") + kRoundMark;
  const std::string whole = "[0-9]+";
  const std::string fraction = "[0-9]+\\.[0-9]+";
  // A bot's name carries the bot tag; the pilots keep the default name.
  const std::string name = "New Player|[^\r\n]+\\[BOT\\]";
  std::vector<std::string> patterns = {whole};
  for (int player = 0; player < kPlayers; ++player)
    patterns.insert(patterns.end(), {name, whole, whole, fraction});
  if (inHost)
    patterns.insert(patterns.end(), {whole, fraction, fraction, fraction});
  std::vector<std::string> answers;
  for (size_t at = inLog.find(mark, end); at != std::string::npos;)
  {
    const size_t next = inLog.find(mark, at + mark.size());
    const std::string round = inLog.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::vector<std::string> read = Answers(round, mark.size(), patterns);
    if (std::find(read.begin(), read.end(), std::string()) == read.end())
      answers = read;
    at = next;
  }
  if (answers.empty())
    return result;
  result.mWinner = answers[0];
  for (int player = 0; player < kPlayers; ++player)
  {
    const auto at = answers.begin() + 1 + player * 4;
    Player read{at[0], at[1], at[2], at[3]};
    result.mTeamScores[read.mFaction] = read.mTeamScore;
    result.mPlayers.push_back(read);
  }
  std::sort(result.mPlayers.begin(), result.mPlayers.end());
  if (inHost)
    result.mHostOnly.assign(answers.end() - 4, answers.end());
  return result;
}

class BotMatchProcessTest : public ZTTwoProgramTest
{
protected:
  static std::string GameConfig() { return ReadFile(fs::path(ZT_GAME_FOLDER) / "Config" / "PC" / "Config.ini"); }

  // A small window on inGamePort without sound, then the game's own sections from its team
  // colours on (the bot names among them). A client dropped at the host's quit returns to a start
  // sector that names none, keeping the finished match for its reads.
  static std::string Config(int inGamePort)
  {
    const std::string game = GameConfig();
    const size_t teams = game.find("[TeamColors]");
    return ZTGameRunConfig(inGamePort, "NoStartSectorAfterTheBotMatch") +
           (teams == std::string::npos ? std::string() : game.substr(teams));
  }

  // A run's frames and its console words' frames counted from its sector's load.
  static std::vector<std::string> RunSettings(int inFrames, const std::string& inCommands)
  {
    return {"ZARNITH_QUIT_AFTER_FRAMES=loaded/" + std::to_string(inFrames), "ZARNITH_FIXED_FRAME_SECONDS=0.0166667",
            "ZARNITH_TEST_SHIP=BotArena.Fighter", "ZARNITH_TEST_COMMANDS=" + ZTKeyed("loaded", inCommands)};
  }
};

TEST_F(BotMatchProcessTest, TheBotsFightToTheGoalAndBothMachinesAgreeOnTheResult)
{
  const std::vector<std::string> botNames = BotNames(GameConfig());
  ASSERT_FALSE(botNames.empty());
  StartHost(Config, "", "BotArena",
            RunSettings(kHostFrames, "60:SET Game mMaxTeamScore " + std::to_string(kGoal) + ";" +
                                         Reads(kHostFrames - kReadsBeforeEnd, true)),
            "Okay, now accepting them again");
  ASSERT_FALSE(HasFatalFailure());
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  std::vector<std::string> clientEnvironment = Environment(client, "");
  for (const std::string& setting : RunSettings(kClientFrames, ClientReads()))
    clientEnvironment.push_back(setting);
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"}, clientEnvironment));

  ASSERT_NO_FATAL_FAILURE(ExpectBothEndByTheirFrames(kHostFrames, kClientFrames));
  for (const ZTProgramRun* run : {&mHost, &mClient})
  {
    const std::string log = run->Log();
    const size_t loaded = log.find("DONE LOADING SECTOR");
    ASSERT_NE(loaded, std::string::npos) << Logs();
    EXPECT_EQ(log.find("DESIGNER", loaded), std::string::npos) << Logs();
  }

  const Result onHost = ReadResult(mHost.Log(), true);
  const Result onClient = ReadResult(mClient.Log(), false);
  ASSERT_EQ(onHost.mPlayers.size(), static_cast<size_t>(kPlayers)) << "the host's reads" << Logs();
  ASSERT_EQ(onClient.mPlayers.size(), static_cast<size_t>(kPlayers)) << "the client's reads" << Logs();

  // The host: ended by the score goal, the winner's team at the goal, the other below.
  EXPECT_EQ(onHost.mHostOnly[0], "2") << Logs();
  ASSERT_TRUE(onHost.mWinner == "1" || onHost.mWinner == "2") << Logs();
  const std::string& first = onHost.mHostOnly[1];
  const std::string& second = onHost.mHostOnly[2];
  EXPECT_EQ(std::stof(onHost.mWinner == "1" ? first : second), float(kGoal)) << Logs();
  EXPECT_LT(std::stof(onHost.mWinner == "1" ? second : first), float(kGoal)) << Logs();
  EXPECT_EQ(onHost.mTeamScores.at("1"), first) << Logs();
  EXPECT_EQ(onHost.mTeamScores.at("2"), second) << Logs();

  // The client agrees: winner, team scores, and every player's name and score.
  EXPECT_EQ(onClient.mWinner, onHost.mWinner) << Logs();
  EXPECT_EQ(onClient.mTeamScores, onHost.mTeamScores) << Logs();
  EXPECT_EQ(onClient.mPlayers, onHost.mPlayers) << Logs();

  // Eight bots with configured names and the bot tag, and the two idle pilots.
  int bots = 0;
  for (const Player& player : onHost.mPlayers)
    for (const std::string& name : botNames)
      bots += player.mName == name + "[BOT]" ? 1 : 0;
  EXPECT_EQ(bots, kPlayers - 2) << Logs();

  const double endTime = std::stod(onHost.mHostOnly[3]);
  std::printf("host's game end: %.2f s of game time, about frame %d of the game\n", endTime,
              static_cast<int>(endTime * 60.0));
  RecordProperty("HostGameEndMilliseconds", static_cast<int>(endTime * 1000.0));
}
}  // namespace zt_bot_match
