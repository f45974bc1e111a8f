// The mode arenas run alone with the game's own Config: bots fill both factions to four at load
// (the pilot, the bot that balances it and six more), every bot flies with the shared spotter and
// state machine, and the bots fight: ships die where the mode's objective does not end the game
// first. Three matches
// in a row, each back to the start sector, leave the memory report flat: every bot, avatar and
// network object of a match is let go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/BotArenaRunSupport.h"

namespace
{
using namespace zt_program_run;
using namespace zt_bot_arena_run;

// One arena alone for a number of frames after its load at the fixed frame step (its console
// words' frames counted from the load too), its pilot flying the arena's fighter: started, then
// waited for, so that several run side by side.
class ArenaRun
{
public:
  void Start(const std::string& inArena, int inFrames, const std::string& inCommands)
  {
    mArena = inArena;
    mFrames = inFrames;
    mTree = MakeProgramTree(mRoot.Path(), "arena", GameConfigInASmallWindow());
    mStarted = mRun.Start(mTree, {inArena},
                          ZTRunEnvironment(mTree, {"ZARNITH_QUIT_AFTER_FRAMES=loaded/" + std::to_string(inFrames),
                                                   "ZARNITH_FIXED_FRAME_SECONDS=0.0166667",
                                                   "ZARNITH_TEST_SHIP=" + inArena + ".Fighter",
                                                   "ZARNITH_TEST_COMMANDS=" + ZTKeyed("loaded", inCommands)}));
  }

  // The run's log from the sector's load on (empty when it never started, loaded or ended).
  std::string Finish()
  {
    if (!mStarted)
    {
      ADD_FAILURE() << mArena << " did not start";
      return std::string();
    }
    int status = 0;
    if (!mRun.WaitForEnd(mFrames, status))
    {
      ADD_FAILURE() << mArena << " did not end: " << Tail(mRun.Output());
      return std::string();
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(mRun.Output());
    const std::string log = mRun.Log();
    const size_t loaded = log.find("DONE LOADING SECTOR");
    if (loaded == std::string::npos)
    {
      ADD_FAILURE() << mArena << " never loaded: " << Tail(log);
      return std::string();
    }
    EXPECT_EQ(log.find("DESIGNER", loaded), std::string::npos) << Tail(log);
    return log.substr(loaded);
  }

private:
  TempFolder mRoot;
  fs::path mTree;
  ZTProgramRun mRun;
  std::string mArena;
  int mFrames = 0;
  bool mStarted = false;
};

TEST(ModeArenaBotsProcessTest, BotsFillBothFactionsToFourAndFight)
{
  // Conquest's point is locked, so the capture that would end the game in seconds waits (a locked
  // point closes on the ships inside it, so deaths there tell nothing of the bots' fire); the
  // ticket game ends within seconds, before the sides meet. Assault and co-op defence show the
  // bots shooting each other down.
  const struct
  {
    const char* mArena;
    const char* mHoldOff;  // console words repeated from the load on, empty when none
    bool mFights;
  } cases[] = {
      {"ConquestArena", "SET ConquestArena.ConquestArenaSector.PointA mIsLocked TRUE", false},
      {"TicketArena", "", false},
      {"AssaultArena", "", true},
      {"CoopArena", "", true},
  };
  // The four arenas side by side, so a machine with the cores runs them at once.
  ArenaRun runs[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i)
  {
    const auto& c = cases[i];
    // The factions are full within seconds of the load; the sides meet and lose ships in about
    // twenty.
    const int read = c.mFights ? 1200 : 400;
    std::string commands;
    if (*c.mHoldOff)
      for (int frame = 30; frame < read; frame += 10)
        commands += std::to_string(frame) + ":" + c.mHoldOff + ";";
    const std::string bot = "GET Game mMasterBrain.mAIBrains.0";
    commands += std::to_string(read) + ":GET Universe mAvatars.Length;" + std::to_string(read + 1) +
                ":GET Game mMasterBrain.mAIBrains.Length;" + std::to_string(read + 2) +
                ":GET Game mTeams.0.mMembers.Length;" + std::to_string(read + 3) +
                ":GET Game mTeams.1.mMembers.Length;" + std::to_string(read + 4) + ":" + bot +
                ".mAIController.mComponents.Length;";
    for (int avatar = 0; avatar < 8; ++avatar)
      commands += std::to_string(read + 10 + avatar) + ":GET Universe mAvatars." + std::to_string(avatar) +
                  ".mDeaths;";
    runs[i].Start(c.mArena, read + 100, commands);
  }
  for (size_t i = 0; i < std::size(cases); ++i)
  {
    const auto& c = cases[i];
    SCOPED_TRACE(c.mArena);
    const std::string log = runs[i].Finish();
    ASSERT_FALSE(log.empty());

    const std::string whole = "[0-9]+";
    std::vector<std::string> patterns(13, whole);
    const std::vector<std::string> answers = Answers(log, 0, patterns);
    ASSERT_EQ(answers.size(), 13u);
    EXPECT_EQ(answers[0], "8") << Tail(log);
    EXPECT_EQ(answers[1], "7") << Tail(log);
    EXPECT_EQ(answers[2], "4") << Tail(log);
    EXPECT_EQ(answers[3], "4") << Tail(log);
    // The spotter and the state machine.
    EXPECT_EQ(answers[4], "2") << Tail(log);
    int deaths = 0;
    for (size_t at = 5; at < answers.size(); ++at)
      deaths += std::atoi(answers[at].c_str());
    if (c.mFights)
    {
      EXPECT_GE(deaths, 1) << "nobody was shot down: " << Tail(log);
    }
  }
}

TEST(ModeArenaBotsProcessTest, ThreeMatchesInARowLeaveTheMemoryReportFlat)
{
  // Each match: the conquest with its bots, loaded, played to its end (faction 1 takes PointA, where
  // its generators stand), then the start sector again, a collection and the report.
  constexpr int kMatchFrames = 700;
  std::string commands;
  for (int match = 0; match < 3; ++match)
  {
    const int start = match * kMatchFrames;
    if (match > 0)
      commands += std::to_string(start) + ":LOADSECTOR ConquestArena;";
    // The arena's capture takes minutes: made a two-second one, repeated until surely after the load.
    for (int frame = start + 100; frame <= start + 350; frame += 50)
      commands += std::to_string(frame) + ":SET ConquestArena.ConquestArenaSector.PointA mTimeToCapture 2;";
    commands += std::to_string(start + 500) + ":GET Game mGameEndReason;" + std::to_string(start + 520) +
                ":LOADSECTOR SkirmishStart;" + std::to_string(start + 620) + ":GC;" +
                std::to_string(start + 640) + ":DUMPMEMORYUSAGE;";
  }
  ArenaRun run;
  run.Start("ConquestArena", 3 * kMatchFrames, commands);
  const std::string log = run.Finish();
  ASSERT_FALSE(log.empty());

  // The three matches ended by the capture (reason 1).
  const std::vector<std::string> reasons = Answers(log, 0, {"[0-9]+", "[0-9]+", "[0-9]+"});
  EXPECT_EQ(reasons, (std::vector<std::string>{"1", "1", "1"})) << Tail(log);
  static const std::regex total("This gives a total of ([0-9]+) objects taking up ([0-9]+)KB");
  std::vector<double> objects;
  std::vector<double> kilobytes;
  for (std::sregex_iterator it(log.begin(), log.end(), total), last; it != last; ++it)
  {
    objects.push_back(std::atof((*it)[1].str().c_str()));
    kilobytes.push_back(std::atof((*it)[2].str().c_str()));
  }
  ASSERT_EQ(objects.size(), 3u) << Tail(log);
  // The first return is the baseline (first loads fill caches); the later ones stay within 3 %.
  for (size_t i = 1; i < objects.size(); ++i)
  {
    EXPECT_NEAR(objects[i], objects[0], objects[0] * 0.03) << "after match " << i + 1;
    EXPECT_NEAR(kilobytes[i], kilobytes[0], kilobytes[0] * 0.03) << "after match " << i + 1;
  }
}
}  // namespace
