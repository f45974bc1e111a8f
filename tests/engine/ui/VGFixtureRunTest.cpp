// The vector-graphics menu in the program: a headless 1280 x 720 run of VGFixture with
// scripted input. Escape pauses (the graphic's screen "VGMenu" is pushed), Down hilights "Start"
// (the first button that is not keyed), Enter pushes it (its handler sets the collector's
// interval to 11 through ExternalInterface) and the pointer then rests on "Quit". A screenshot
// taken then (one picture: a movie of this size would take minutes to write) is compared with a reviewed reference and probed where the 4:3 graphic, centred
// between bars, puts each part: x maps as (x + 66.7) x 2.4, y as y x 2.4.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/engine/ui/UIPictureChecks.h"

namespace
{
using namespace zt_program_run;

constexpr int kMenuWidth = 1280;
constexpr int kMenuHeight = 720;

// Content coordinates of MenuClip to screen pixels.
int MenuX(float inX)
{
  return int((inX + 400.0f / 6.0f) * 2.4f);
}
int MenuY(float inY)
{
  return int(inY * 2.4f);
}

TEST(VGFixtureRunTest, MenuGraphicTakesKeysAndThePointerAndDrawsCentred)
{
  TempFolder root;
  const fs::path tree = MakeScreenshotTree(root.Path(), "vg", kMenuWidth, kMenuHeight, kRunClearColour);
  const fs::path shots = tree / "VelmoraGame" / "ScreenShots";
  ZTProgramRun run;
  // (424, 528): the centre of "Quit" (content 110, 220).
  const std::vector<std::string> environment = ZTRunEnvironment(
      tree, {"ZARNITH_STARTUP_SECONDS=0", "ZARNITH_SCREENSHOT_PNG=1", "ZARNITH_QUIT_AFTER_FRAMES=loaded/68",
             "ZARNITH_TEST_INPUT=" + ZTKeyed("loaded", "30:27:0:1;31:27:1:1;40:40:0:1;41:40:1:1;50:13:0:1;51:13:1:1;"
                                                        "60:2000:424:528"),
             "ZARNITH_TEST_COMMANDS=loaded/55:GET Zarnith mTimeBetweenGC;loaded/64:SCREENSHOT"});
  ASSERT_TRUE(run.Start(tree, {"VGFixture"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::seconds(240), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());

  const std::string log = run.Log();
  EXPECT_EQ(log.find("VGScript error"), std::string::npos) << Tail(log);
  const size_t pushed = log.find("Pushing screen based on VGMenu");
  ASSERT_NE(pushed, std::string::npos) << Tail(log);
  const size_t platform = log.find("VGTrace: PC", pushed);
  ASSERT_NE(platform, std::string::npos) << Tail(log);
  const size_t over = log.find("VGTrace: over Start", platform);
  ASSERT_NE(over, std::string::npos) << Tail(log);
  EXPECT_NE(log.find("11.000000", over), std::string::npos) << Tail(log);

  ZTRGBAPicture picture;
  ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / "shot.png"), picture)) << Tail(log);
  ASSERT_EQ(picture.mWidth, uint32_t(kMenuWidth));
  ASSERT_EQ(picture.mHeight, uint32_t(kMenuHeight));
  EXPECT_TRUE(ZTMatchesUIReference(picture, fs::path(ZT_UI_DATA_DIR) / "VGFixtureMenu.png"));

  // Centred: the background (dark blue 26 38 89) inside, none of it in the bars.
  EXPECT_TRUE(ZTIsColour(picture, MenuX(380), MenuY(20), 26, 38, 89));
  int inBars = 0;
  for (int y = 0; y < kMenuHeight; y += 4)
  {
    for (int x : {0, 80, 150, 1130, 1200, 1279})
    {
      const uint8_t* p = ZTPixel(picture, x, y);
      inBars += std::abs(p[0] - 26) <= 2 && std::abs(p[1] - 38) <= 2 && std::abs(p[2] - 89) <= 2 ? 1 : 0;
    }
  }
  EXPECT_EQ(inBars, 0);
  // "Quit" under the pointer in its hilight magenta, "Start" back in its normal green.
  EXPECT_TRUE(ZTIsColour(picture, MenuX(150), MenuY(230), 229, 25, 204));
  EXPECT_TRUE(ZTIsColour(picture, MenuX(150), MenuY(150), 25, 178, 51));
  // Stripes inside the circle (stripe rows y 130 to 140 and 150 to 160 at x 300), none outside
  // it (the stripe row at x 225 and 375 is past the circle).
  EXPECT_TRUE(ZTIsColour(picture, MenuX(300), MenuY(135), 255, 229, 25));
  EXPECT_TRUE(ZTIsColour(picture, MenuX(290), MenuY(155), 255, 229, 25));
  EXPECT_TRUE(ZTIsColour(picture, MenuX(300), MenuY(145), 26, 38, 89));
  EXPECT_TRUE(ZTIsColour(picture, MenuX(225), MenuY(135), 26, 38, 89));
  EXPECT_TRUE(ZTIsColour(picture, MenuX(375), MenuY(155), 26, 38, 89));
  // "Options" lights white text pixels inside its field.
  int lit = 0;
  for (int y = MenuY(30); y < MenuY(70); ++y)
  {
    for (int x = MenuX(40); x < MenuX(200); ++x)
      lit += ZTPixel(picture, x, y)[0] > 200 && ZTPixel(picture, x, y)[2] > 200 ? 1 : 0;
  }
  EXPECT_GT(lit, 20);
}
}  // namespace
