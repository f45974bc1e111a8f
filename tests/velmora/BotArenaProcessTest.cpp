// The bot arena run alone with the game's own Config: the bots fill both teams at load, carry
// configured names with the bot tag, fly with their three AI components, stop thinking while
// BRAINDEAD is on, and die and fly again after KILLFACTION.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/BotArenaRunSupport.h"

namespace
{
using namespace zt_program_run;
using namespace zt_bot_arena_run;

TEST(BotArenaProcessTest, BotsFillTheTeamsFlyStopWhenBrainDeadAndFlyAgainAfterDying)
{
  const std::string config = ReadFile(fs::path(ZT_GAME_FOLDER) / "Config" / "PC" / "Config.ini");
  const std::vector<std::string> names = BotNames(config);
  ASSERT_EQ(names.size(), 18u);
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "bots", config);

  // Bot 0 of the roster: its name, components and place; the spotter's last look before and
  // after BRAINDEAD has been on for 80 frames; its deaths and its ship after both factions die.
  const std::string bot = "GET Game mMasterBrain.mAIBrains.0";
  const std::string commands =
      "600:GET Universe mAvatars.Length;601:GET Game mMasterBrain.mAIBrains.Length;602:" + bot +
      ".mAvatar.mPlayerName;603:" + bot + ".mAIController.mComponents.Length;604:" + bot +
      ".mAvatar.mMainEntity.mLocation;700:" + bot + ".mAvatar.mMainEntity.mLocation;710:BRAINDEAD;720:" + bot +
      ".mAIController.mComponents.0.mPreviousSpottedEntitiesUpdateTime;800:" + bot +
      ".mAIController.mComponents.0.mPreviousSpottedEntitiesUpdateTime;810:BRAINDEAD;820:KILLFACTION 1;821:KILLFACTION "
      "2;1450:" +
      bot + ".mAvatar.mDeaths;1451:" + bot + ".mAvatar.mMainEntity";
  constexpr int kFrames = 1500;
  size_t loaded = std::string::npos;
  const std::string log = RunBotArena(tree, kFrames, commands, &loaded);
  ASSERT_NE(loaded, std::string::npos);

  const std::string whole = "[0-9]+";
  const std::string location = "\\([^\r\n]*\\)";
  const std::string time = "[0-9]+\\.[0-9]+";
  const std::string tagged = "[^\r\n]*\\[BOT\\]";
  const std::string ship = "[^\r\n]*SkirmishShip_[0-9]+";
  const std::vector<std::string> answers =
      Answers(log, loaded, {whole, whole, tagged, whole, location, location, time, time, whole, ship});
  ASSERT_EQ(answers.size(), 10u);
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
  EXPECT_FALSE(answers[9].empty()) << "no ship again: " << Tail(log);
}
}  // namespace
