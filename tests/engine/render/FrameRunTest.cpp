// The first picture of a generated sector, in the program: a headless run of FixtureRender with
// "dumpmovie" writes a PNG per present; the last one shows the glowing block in the middle and
// the clear colour in the corner (the first frames, drawn while the sector loads, show only the
// screens). The picture is small: the run draws with the software rasterizer on one thread.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/d3d/gl/ReferenceImage.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

TEST(FrameRunTest, TheMovieOfFixtureRenderEndsOnTheBlockInItsColour)
{
  TempFolder root;
  const fs::path tree = MakeScreenshotTree(root.Path(), "render", kWidth, kHeight, kRunClearColour);
  const fs::path shots = tree / "VelmoraGame" / "ScreenShots";
  ZTProgramRun run;
  const std::vector<std::string> environment = ZTRunEnvironment(
      tree, {"ZARNITH_STARTUP_SECONDS=0", "ZARNITH_SCREENSHOT_PNG=1", "ZARNITH_QUIT_AFTER_FRAMES=loaded/40"});
  ASSERT_TRUE(run.Start(tree, {"FixtureRender", "dumpmovie"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::seconds(240), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());

  ASSERT_TRUE(fs::exists(shots / "shot00000.png")) << Tail(run.Log());
  // The last picture of the movie.
  char name[32];
  int last = 0;
  for (;; ++last)
  {
    std::snprintf(name, sizeof(name), "shot%05d.png", last + 1);
    if (!fs::exists(shots / name))
      break;
  }
  std::snprintf(name, sizeof(name), "shot%05d.png", last);
  ZTRGBAPicture picture;
  ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / name), picture)) << name;
  ASSERT_EQ(picture.mWidth, uint32_t(kWidth));
  ASSERT_EQ(picture.mHeight, uint32_t(kHeight));
  const uint8_t* centre = &picture.mRGBA[(size_t(kHeight / 2) * kWidth + kWidth / 2) * 4];
  EXPECT_NEAR(centre[0], 64, 2);
  EXPECT_NEAR(centre[1], 128, 2);
  EXPECT_NEAR(centre[2], 191, 2);
  const uint8_t* corner = &picture.mRGBA[0];
  EXPECT_EQ(corner[0], 16);
  EXPECT_EQ(corner[1], 32);
  EXPECT_EQ(corner[2], 48);
}
}  // namespace
