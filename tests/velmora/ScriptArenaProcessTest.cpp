// The script arena to its end, twice on one tree: the game's start spawns a bot for faction 2
// through the scripts (logged with its avatar), the six-second deathmatch ends, and the pilot's
// deathmatch count, kept in the tree's profile, reads 1 after the first run and 2 after the second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

TEST(ScriptArenaProcessTest, ScriptsSpawnABotAndTheStatisticsKeepCountingAcrossRuns)
{
  TempFolder root;
  const fs::path tree =
      MakeProgramTree(root.Path(), "script", ZTGameRunConfig(TakeFreeUdpPort(), "NoStartSectorAfterTheMatch"));
  for (const char* expectedCount : {"1", "2"})
  {
    ZTProgramRun run;
    std::vector<std::string> environment =
        ZTPilotEnvironment(ZTRunEnvironment(tree), "gameend/100", "ScriptArena.Fighter", "",
                           "gameend/50:GET Universe mAvatars.1.mFaction;gameend/51:GET Game mGameEndReason;"
                           "gameend/52:GET Player mBrain.mPermaStats.mDeathmatchCount");
    // The reads come after the six-second match's end and before the results return to the
    // start, a span of game time: on a loaded machine slower frames each took more game time,
    // and the results had gone by then.
    environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.0166667");
    ASSERT_TRUE(run.Start(tree, {"ScriptArena"}, environment));
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(Clock::now() + kLineAllowance + 700 * kFrameAllowance, status)) << Tail(run.Output());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
    const std::string log = run.Log();
    const size_t spawned = log.find("BotLog says: bot");
    ASSERT_NE(spawned, std::string::npos) << Tail(log);
    EXPECT_NE(log.find("SkirmishAvatar_", spawned), std::string::npos) << Tail(log);
    EXPECT_NE(log.find("ZOGameLogic::HandleGameEnd", spawned), std::string::npos) << Tail(log);
    EXPECT_EQ(ZTValuesAfterEnd(log, false), (std::vector<std::string>{"2", "0", expectedCount})) << Tail(log);
  }
}
}  // namespace
