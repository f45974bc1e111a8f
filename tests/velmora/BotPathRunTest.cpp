// The bot arena's hunt run alone with the game's own Config: a bot plans a route to its enemy
// across the wall, flies round the wall's south end and comes out on the other side; the route
// and the game type are logged once per bot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/BotArenaRunSupport.h"

namespace
{
using namespace zt_program_run;
using namespace zt_bot_arena_run;

struct Location
{
  float mX = 0.0f;
  float mY = 0.0f;
};

bool ParseLocation(const std::string& inText, Location& outLocation)
{
  return std::sscanf(inText.c_str(), "(%f, %f,", &outLocation.mX, &outLocation.mY) == 2;
}

TEST(BotPathRunTest, ABotGoesRoundTheWallsSouthEndToTheOtherSide)
{
  const std::string config = GameConfigInASmallWindow();
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "botpath", config);

  // The first bot's ship every 30 frames from frame 300 (it flies from about frame 330). The
  // bots meet round the south end and then chase each other to and fro along it, so the
  // crossing is read on its first way over: at frame 690 (west of the wall from about 605 to 775).
  // The reads end there: later the bots shoot each other down, and a bot between ships has no
  // location to read.
  constexpr int kFirst = 300;
  constexpr int kStep = 30;
  constexpr int kLast = 780;
  constexpr int kAcross = 690;
  constexpr int kFrames = 800;
  std::string commands;
  for (int frame = kFirst; frame <= kLast; frame += kStep)
    commands += (commands.empty() ? "" : ";") + std::to_string(frame) + ":GET Universe mAvatars.1.mMainEntity.mLocation";
  size_t loaded = std::string::npos;
  const std::string log = RunBotArena(tree, kFrames, commands, &loaded);
  ASSERT_NE(loaded, std::string::npos);
  EXPECT_NE(log.find("PathLog says: path set", loaded), std::string::npos) << Tail(log);
  EXPECT_NE(log.find("TypeLog says: Deathmatch", loaded), std::string::npos) << Tail(log);

  const std::vector<std::string> patterns((kLast - kFirst) / kStep + 1, "\\([^\r\n]*\\)");
  const std::vector<std::string> answers = Answers(log, loaded, patterns);
  std::vector<Location> path;
  for (const std::string& answer : answers)
  {
    Location location;
    ASSERT_TRUE(ParseLocation(answer, location)) << "no location in '" << answer << "': " << Tail(log);
    path.push_back(location);
  }
  // The wall spans x -2 to 2: the two reads lie clear of it on opposite sides.
  const Location start = path.front();
  const Location across = path[(kAcross - kFirst) / kStep];
  EXPECT_GT(std::abs(start.mX), 2.0f) << start.mX;
  EXPECT_GT(std::abs(across.mX), 2.0f) << across.mX;
  EXPECT_TRUE((start.mX < 0.0f) != (across.mX < 0.0f)) << start.mX << " then " << across.mX;
  // The wall ends at y -50: the way over went round its south end.
  bool south = false;
  for (const Location& location : path)
    south = south || location.mY < -50.0f;
  EXPECT_TRUE(south) << "no location south of the wall's end";
}
}  // namespace
