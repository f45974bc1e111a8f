// The prototype arenas as whole runs of the program: scripted input goes through the real
// routing to the mode's brain, and console reads show what the mode did.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

class PrototypeProcessTest : public ZTTwoProgramTest
{
protected:
  // Runs inSector for inFrames frames after its load with the input and reads given, their frames
  // counted from the load too, at a fixed 60th of a second a frame (the walks, rolls and drives
  // are game time); the run must end with status 0. Answers the values the reads logged (one
  // line each), in order.
  std::vector<std::string> Run(const char* inSector, int inFrames, const std::string& inInput,
                               const std::string& inCommands, const std::string& inConfig = "")
  {
    // A small window: the reads do not depend on the picture, and drawing a big one costs most of a frame.
    const fs::path tree = MakeProgramTree(mTree.Path(), inSector,
                                          "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n" +
                                              inConfig + "[Log]\r\nUsePCLogging = 1\r\n");
    std::vector<std::string> environment = Environment(tree, "");
    environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=loaded/" + std::to_string(inFrames));
    environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.0166667");
    if (!inInput.empty())
      environment.push_back("ZARNITH_TEST_INPUT=" + ZTKeyed("loaded", inInput));
    environment.push_back("ZARNITH_TEST_COMMANDS=" + ZTKeyed("loaded", inCommands));
    std::vector<std::string> values;
    EXPECT_TRUE(mHost.Start(tree, {inSector}, environment));
    int status = -1;
    EXPECT_TRUE(mHost.WaitForEnd(inFrames, status)) << Tail(mHost.Output(), 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(mHost.Output(), 2000);
    const std::string log = mHost.Log();
    const size_t loaded = log.find("DONE LOADING SECTOR");
    EXPECT_NE(loaded, std::string::npos) << Tail(log, 2000);
    if (loaded == std::string::npos)
      return values;
    static const std::regex value("\r?\n([-0-9.,() ]+)\r?\n");
    for (std::sregex_iterator it(log.begin() + loaded, log.end(), value), last; it != last; ++it)
      values.push_back((*it)[1]);
    return values;
  }
};

TEST_F(PrototypeProcessTest, TransporterBombClearsItsColumn)
{
  // Column 0's top piece is a bomb: the first '1' lifts it onto pad 0, the second sends it down
  // and clears the column's two other pieces, 10 points each.
  const std::vector<std::string> values =
      Run("TransporterArena", 400, "300:49:0:0;320:49:0:0",
          "380:GET Player mScore;381:GET Game mColumns.0.mPieces.Length;382:GET Game mLevel");
  EXPECT_EQ(values, (std::vector<std::string>{"20", "0", "1"}));
}
}  // namespace

namespace
{
TEST_F(PrototypeProcessTest, VorpBubblesPopWhenTheFreeRedArrives)
{
  // Four bubbles before the free red arrives (the fourth is the free red, colour 1); once it has
  // stuck and the three reds popped, only the blue is left, at (0, 10, 0).
  const std::vector<std::string> values =
      Run("VorpArena", 1150, "",
          "200:GET Universe mSpawnSector.mEntities.Length;"
          "201:GET Universe mSpawnSector.mEntities.3.mVorpColorIndex;"
          "1100:GET Universe mSpawnSector.mEntities.Length;"
          "1101:GET Universe mSpawnSector.mEntities.0.mLocation");
  EXPECT_EQ(values, (std::vector<std::string>{"4", "1", "1", "(0.000000, 10.000000, 0.000000)"}));
}

TEST_F(PrototypeProcessTest, InterpTestWalksTurnsAndPunches)
{
  // W held for 120 frames walks the character from the generator along +x; the right stick at
  // half turns it at 10000 units a second for 30 frames; N starts the punch, which blends the
  // punch animation in over the walk.
  const std::string punchBlend = "GET Player mMainEntity.mMainDonk.m3DAnimNetwork.mAllNodes.1.mAlpha";
  const std::vector<std::string> values =
      Run("InterpArena", 600, "300:87:0:0;420:87:1:0;430:1018:0:16384;460:1018:0:0;470:78:0:0;471:78:1:0",
          "290:GET Player mMainEntity.mLocation;465:" + punchBlend + ";476:" + punchBlend +
              ";500:GET Player mMainEntity.mLocation;501:GET Player mMainEntity.mRotation.mYaw");
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0], "(2.000000, 1.000000, 0.000000)");
  EXPECT_EQ(values[1], "0.000000");
  EXPECT_GT(std::stof(values[2]), 0.0f);
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  ASSERT_EQ(std::sscanf(values[3].c_str(), "(%f, %f, %f)", &x, &y, &z), 3) << values[3];
  EXPECT_GT(x, 4.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  EXPECT_FLOAT_EQ(z, 0.0f);
  EXPECT_GT(std::stoi(values[4]), 1000);
}
}  // namespace

namespace
{
TEST_F(PrototypeProcessTest, KlonkRollsTheBallAlongTheLook)
{
  // With the physics runtime the body is joined and the ball rolls: W held from frame 300 after
  // the load to 420 rolls it along the look, +x, far from where it settled.
  const std::vector<std::string> values =
      Run("KlonkArena", 600, "300:87:0:0;420:87:1:0",
          "290:GET Player mMainEntity.mLocation;550:GET Player mMainEntity.mLocation",
          "[Physics]\r\nUseExternalPhysicsEngine = 1\r\n");
  ASSERT_EQ(values.size(), 2u);
  float start[3] = {};
  float end[3] = {};
  ASSERT_EQ(std::sscanf(values[0].c_str(), "(%f, %f, %f)", &start[0], &start[1], &start[2]), 3) << values[0];
  ASSERT_EQ(std::sscanf(values[1].c_str(), "(%f, %f, %f)", &end[0], &end[1], &end[2]), 3) << values[1];
  // Settled on the floor near the generator, then well along +x and still on the floor.
  const std::string road = values[0] + " -> " + values[1];
  EXPECT_NEAR(start[0], 0.0f, 0.5f) << road;
  EXPECT_NEAR(start[2], 0.2f, 0.05f) << road;
  EXPECT_GT(end[0], start[0] + 5.0f) << road;
  EXPECT_GT(end[2], 0.0f) << road;
}

TEST_F(PrototypeProcessTest, JeepWalkerGetsInAndDrivesOff)
{
#if !ZT_WITH_PHYSICS_RUNTIME
  GTEST_SKIP() << "the car needs the physics runtime";
#endif
  // On foot beside the car at first (by its door, on the ground); pad A after the load walks to
  // the door, turns to the car and gets in, so the car is the main entity by frame 880; the
  // right trigger held from 900 to 1200 drives it off along +x. Frames after the load, a 60th of
  // a second each.
  const std::vector<std::string> values =
      Run("JeepArena", 1500, "300:1000:0:0;900:1021:0:0;1200:1021:1:0",
          "280:GET Player mMainEntity;281:GET Player mMainEntity.mLocation;880:GET Player mMainEntity;"
          "890:GET Player mMainEntity.mLocation;1190:GET Player mMainEntity.mLocation",
          "[Physics]\r\nUseExternalPhysicsEngine = 1\r\n");
  const std::string log = mHost.Log();
  EXPECT_NE(log.find("TransientSector.PlayerPackageMan_"), std::string::npos) << Tail(log, 2000);
  EXPECT_NE(log.find("TransientSector.VehicleEntity_"), std::string::npos) << Tail(log, 2000);
  EXPECT_LT(log.find("TransientSector.PlayerPackageMan_"), log.find("TransientSector.VehicleEntity_"));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], "(0.000000, 2.000000, 0.025000)");
  float x0 = 0.0f, y0 = 0.0f, z0 = 0.0f, x1 = 0.0f, y1 = 0.0f, z1 = 0.0f;
  ASSERT_EQ(std::sscanf(values[1].c_str(), "(%f, %f, %f)", &x0, &y0, &z0), 3) << values[1];
  ASSERT_EQ(std::sscanf(values[2].c_str(), "(%f, %f, %f)", &x1, &y1, &z1), 3) << values[2];
  EXPECT_GT(x1 - x0, 10.0f);
}
}  // namespace
