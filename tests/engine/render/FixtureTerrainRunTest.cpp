// The terrain in the program's frame: a headless run of FixtureTerrain with "dumpmovie" writes a
// PNG per present, and the last one matches reference/FixtureTerrain.png (the hill's outline, its
// top above the eye's height; the shared grid is made by the first terrain donk's load and the
// program exits 0 with the leak checker on). It shares FrameRunTest's entry.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/d3d/gl/ReferenceImage.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace fixture_terrain_run
{
using namespace zt_program_run;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

TEST(FrameRunTest, TheMovieOfFixtureTerrainEndsOnTheHillAsTheReferenceDoes)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "terrain",
                                        "[Display]\r\nWidth = " + std::to_string(kWidth) + "\r\nHeight = " +
                                            std::to_string(kHeight) + "\r\nFullscreen = 0\r\n" +
                                            "[Log]\r\nUsePCLogging = 1\r\n");
  const fs::path shots = tree / "VelmoraGame" / "ScreenShots";
  fs::create_directories(shots);
  ZTProgramRun run;
  const std::vector<std::string> environment = {"ZARNITH_ROOT_FOLDER=" + tree.string(),
                                                "ZARNITH_LOG_FOLDER=" + (tree / "Log").string(),
                                                "ZARNITH_NET_LOOPBACK_ONLY=1",
                                                "ALSOFT_DRIVERS=null",
                                                "LP_NUM_THREADS=0",
                                                "ZARNITH_STARTUP_SECONDS=0",
                                                "ZARNITH_SCREENSHOT_PNG=1",
                                                "ZARNITH_QUIT_AFTER_FRAMES=40"};
  ASSERT_TRUE(run.Start(tree, {"FixtureTerrain", "dumpmovie"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::seconds(240), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());

  char name[32];
  int last = -1;
  for (;; ++last)
  {
    std::snprintf(name, sizeof(name), "shot%05d.png", last + 1);
    if (!fs::exists(shots / name))
      break;
  }
  ASSERT_GE(last, 0) << Tail(run.Log());
  std::snprintf(name, sizeof(name), "shot%05d.png", last);
  ZTRGBAPicture picture;
  ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / name), picture)) << name;
  ASSERT_EQ(picture.mWidth, uint32_t(kWidth));
  ASSERT_EQ(picture.mHeight, uint32_t(kHeight));
  EXPECT_TRUE(ZTMatchesReference(picture, "FixtureTerrain", fs::current_path()));
}
}  // namespace fixture_terrain_run
