// The bot arena run alone with the game's own Config: the bots fill both teams at load, carry
// configured names with the bot tag, fly with their three AI components, stop thinking while
// BRAINDEAD is on, die and fly again after KILLFACTION, and then shoot each other down until a
// team reaches the score goal, with nobody at the controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/BotArenaRunSupport.h"

namespace
{
using namespace zt_program_run;
using namespace zt_bot_arena_run;

// A match on this machine alone leaves its arena for the start sector ten seconds after its end
// (the results return by themselves), and the end comes at a different frame each run: the end
// is read in rounds every few seconds, each opening with the game's duration (a line no other read
// gives), and the last round in which the game had ended by the score goal counts.
constexpr int kArenaFirstRound = 1500;
constexpr int kArenaRoundEvery = 300;
constexpr int kArenaRounds = 13;
const char* const kArenaRoundMark = "600.000000";

std::string ArenaEndRounds()
{
  std::string commands;
  for (int round = 0; round < kArenaRounds; ++round)
  {
    const char* const reads[] = {"mGameDuration", "mGameEndReason", "mWinnerFaction", "mTeams.0.mScore",
                                 "mTeams.1.mScore", "mGameTime"};
    int frame = kArenaFirstRound + round * kArenaRoundEvery;
    for (const char* read : reads)
      commands += ";" + std::to_string(frame++) + ":GET Game " + read;
  }
  return commands;
}

// The end reason, winner, both team scores and game time of the last whole round read after inEnd
// in which the game had ended; empty when there is none.
std::vector<std::string> LastArenaEndRound(const std::string& inLog, size_t inEnd)
{
  const std::string whole = "[0-9]+";
  const std::string time = "[0-9]+\\.[0-9]+";
  const std::string mark = std::string("\n") + kArenaRoundMark;
  std::vector<std::string> last;
  for (size_t at = inLog.find(mark, inEnd); at != std::string::npos; at = inLog.find(mark, at + 1))
  {
    const size_t next = inLog.find(mark, at + 1);
    std::string round = inLog.substr(at, next == std::string::npos ? std::string::npos : next - at + 1);
    // A round that the return to the start sector cut (on a slow machine) would read its last
    // values from the start sector's game: it counts only up to the load.
    round = round.substr(0, round.find("Starting to load sector"));
    std::vector<std::string> read = Answers(round, mark.size(), {whole, whole, time, time, time});
    // A round still being written (or cut by the quit) lacks its last answers.
    const bool complete =
        std::none_of(read.begin(), read.end(), [](const std::string& inAnswer) { return inAnswer.empty(); });
    if (complete && read[0] == "2")
      last = read;
  }
  return last;
}

TEST(BotArenaProcessTest, BotsFillTheTeamsFlyStopWhenBrainDeadFlyAgainAfterDyingAndFightToTheGoal)
{
  const std::string config = GameConfigInASmallWindow();
  const std::vector<std::string> names = BotNames(config);
  ASSERT_EQ(names.size(), 18u);
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "bots", config);

  // Bot 0 of the roster: its name, components and place; the spotter's last look before and
  // after BRAINDEAD has been on for 80 frames; its deaths and, every few seconds, what it flies
  // after both factions die (an escape pod first, nothing between lives, then a fighter again).
  // At the end, the game's end reason, winner and the two team scores.
  const std::string bot = "GET Game mMasterBrain.mAIBrains.0";
  constexpr int kFirstLook = 1451;
  constexpr int kLookEvery = 150;
  constexpr int kLooks = 6;
  std::string looks;
  for (int look = 0; look < kLooks; ++look)
    looks += ";" + std::to_string(kFirstLook + look * kLookEvery) + ":" + bot + ".mAvatar.mMainEntity";
  // The kill goal goes from the first of the list (3) to 10 once the arena has loaded, so the match
  // outlasts the looks.
  const std::string commands =
      "300:SET Game mMaxTeamScore 10;600:GET Universe mAvatars.Length;601:GET Game mMasterBrain.mAIBrains.Length;602:" + bot +
      ".mAvatar.mPlayerName;603:" + bot + ".mAIController.mComponents.Length;604:" + bot +
      ".mAvatar.mMainEntity.mLocation;700:" + bot + ".mAvatar.mMainEntity.mLocation;710:BRAINDEAD;720:" + bot +
      ".mAIController.mComponents.0.mPreviousSpottedEntitiesUpdateTime;800:" + bot +
      ".mAIController.mComponents.0.mPreviousSpottedEntitiesUpdateTime;810:BRAINDEAD;820:KILLFACTION 1;821:KILLFACTION "
      "2;1450:" +
      bot + ".mAvatar.mDeaths" + looks +
      ArenaEndRounds();
  // The longest the match may take; the run is ended once the looks are read (a round has opened
  // after the last) and a round has read the ended game.
  constexpr int kFrames = 5400;
  constexpr int kRoundsAfterTheLooks = (kFirstLook + kLooks * kLookEvery - kArenaFirstRound) / kArenaRoundEvery + 1;
  size_t loaded = std::string::npos;
  const std::string log = RunBotArena(tree, kFrames, commands, &loaded, [](const std::string& inLog) {
    int rounds = 0;
    for (size_t at = inLog.find(kArenaRoundMark); at != std::string::npos; at = inLog.find(kArenaRoundMark, at + 1))
      ++rounds;
    const size_t end = inLog.find("ZOGameLogic::HandleGameEnd");
    return rounds > kRoundsAfterTheLooks && end != std::string::npos && LastArenaEndRound(inLog, end).size() == 5;
  });
  ASSERT_NE(loaded, std::string::npos);

  const std::string whole = "[0-9]+";
  const std::string location = "\\([^\r\n]*\\)";
  const std::string time = "[0-9]+\\.[0-9]+";
  const std::string tagged = "[^\r\n]*\\[BOT\\]";
  const std::string flown = "[^\r\n]*(SkirmishShip|EscapePod)_[0-9]+|NULL";
  std::vector<std::string> patterns = {whole, whole, tagged, whole, location, location, time, time, whole};
  patterns.insert(patterns.end(), kLooks, flown);
  const std::vector<std::string> answers = Answers(log, loaded, patterns);
  ASSERT_EQ(answers.size(), patterns.size());
  // The pilot, the bot that balanced the teams and the eight of the bot count less one.
  EXPECT_EQ(answers[0], "10") << Tail(log);
  EXPECT_EQ(answers[1], "9") << Tail(log);
  bool named = false;
  for (const std::string& name : names)
    named = named || answers[2] == name + "[BOT]";
  EXPECT_TRUE(named) << answers[2];
  EXPECT_EQ(answers[3], "3") << Tail(log);
  EXPECT_FALSE(answers[4].empty()) << Tail(log);
  EXPECT_NE(answers[4], answers[5]) << "the bot did not move";
  EXPECT_FALSE(answers[6].empty()) << Tail(log);
  EXPECT_EQ(answers[6], answers[7]) << "the spotter looked while BRAINDEAD was on";
  EXPECT_GE(std::atoi(answers[8].c_str()), 1) << Tail(log);
  bool fighterAgain = false;
  for (int look = 0; look < kLooks; ++look)
  {
    EXPECT_FALSE(answers[9 + look].empty()) << "look " << look << ": " << Tail(log);
    fighterAgain = fighterAgain || answers[9 + look].find("SkirmishShip_") != std::string::npos;
  }
  EXPECT_TRUE(fighterAgain) << "no fighter again: " << Tail(log);

  // The match ended by the score goal: the winner's team holds the goal's 10 kills, the other fewer.
  const size_t end = log.find("ZOGameLogic::HandleGameEnd", loaded);
  ASSERT_NE(end, std::string::npos) << Tail(log);
  const std::vector<std::string> ending = LastArenaEndRound(log, end);
  ASSERT_EQ(ending.size(), 5u) << "no read of the ended game while it showed: " << Tail(log);
  EXPECT_EQ(ending[0], "2") << Tail(log);
  ASSERT_TRUE(ending[1] == "1" || ending[1] == "2") << Tail(log);
  const int winner = std::stoi(ending[1]);
  const float winnerScore = std::stof(ending[1 + winner]);
  const float loserScore = std::stof(ending[1 + (3 - winner)]);
  EXPECT_EQ(winnerScore, 10.0f) << Tail(log);
  EXPECT_LT(loserScore, 10.0f) << Tail(log);
  const std::string won = winner == 1 ? "'Red Team' won (faction 1)" : "'Blue Team' won (faction 2)";
  EXPECT_NE(log.find("velmora: match over, a team reached the score goal: " + won, end), std::string::npos)
      << Tail(log);
  std::printf("the bot match ended at %s s of game time (winner %d, %g to %g)\n", ending[4].c_str(), winner,
              winnerScore, loserScore);
}
}  // namespace
