// The vector-graphics menu in the program: a headless 1280 x 720 run of VGFixture with
// scripted input. Escape pauses (the graphic's screen "VGMenu" is pushed), Down hilights "Start"
// (the first button that is not keyed), Enter pushes it (its handler sets the collector's
// interval to 11 through ExternalInterface) and the pointer then rests on "Quit". A screenshot
// taken then (one picture: a movie of this size would take minutes to write) is compared with a reviewed reference and probed where the 4:3 graphic, centred
// between bars, puts each part: x maps as (x + 66.7) x 2.4, y as y x 2.4.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/d3d/gl/ReferenceImage.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

constexpr int kMenuWidth = 1280;
constexpr int kMenuHeight = 720;

const uint8_t* MenuPixel(const ZTRGBAPicture& inPicture, int inX, int inY)
{
  return &inPicture.mRGBA[(size_t(inY) * inPicture.mWidth + size_t(inX)) * 4];
}

::testing::AssertionResult MenuIsColour(const ZTRGBAPicture& inPicture, int inX, int inY, int inR, int inG, int inB)
{
  const uint8_t* p = MenuPixel(inPicture, inX, inY);
  if (std::abs(p[0] - inR) <= 2 && std::abs(p[1] - inG) <= 2 && std::abs(p[2] - inB) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << inX << ", " << inY << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                       << int(p[2]) << ", not " << inR << " " << inG << " " << inB;
}

// Each channel within 2 on all but 0.1 % of the pixels. ZARNITH_UPDATE_REFERENCES=1 writes the
// picture as the new reference instead (look at it before committing it).
::testing::AssertionResult MenuMatchesReference(const ZTRGBAPicture& inActual, const fs::path& inReference)
{
  const char* update = std::getenv("ZARNITH_UPDATE_REFERENCES");
  if (update && std::string(update) == "1")
  {
    if (!ZTWriteFileBytes(inReference, ZTEncodePNG(inActual)))
      return ::testing::AssertionFailure() << "cannot write " << inReference;
    return ::testing::AssertionSuccess();
  }
  ZTRGBAPicture expected;
  if (!ZTDecodePNG(ReadFile(inReference), expected))
    return ::testing::AssertionFailure() << "no readable reference " << inReference;
  if (expected.mWidth != inActual.mWidth || expected.mHeight != inActual.mHeight)
    return ::testing::AssertionFailure() << "size differs from the reference";
  size_t differing = 0;
  const size_t pixels = size_t(inActual.mWidth) * inActual.mHeight;
  for (size_t i = 0; i < pixels * 4; i += 4)
  {
    for (size_t c = 0; c < 3; ++c)
    {
      if (std::abs(int(inActual.mRGBA[i + c]) - int(expected.mRGBA[i + c])) > 2)
      {
        ++differing;
        break;
      }
    }
  }
  if (differing * 1000 <= pixels)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " of " << pixels << " pixels differ";
}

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
  const fs::path tree = MakeProgramTree(root.Path(), "vg",
                                        "[Display]\r\nWidth = " + std::to_string(kMenuWidth) + "\r\nHeight = " +
                                            std::to_string(kMenuHeight) + "\r\nFullscreen = 0\r\n" +
                                            "ClearColorRed = 16\r\nClearColorGreen = 32\r\nClearColorBlue = 48\r\n"
                                            "[Log]\r\nUsePCLogging = 1\r\n");
  const fs::path shots = tree / "VelmoraGame" / "ScreenShots";
  fs::create_directories(shots);
  ZTProgramRun run;
  // (424, 528): the centre of "Quit" (content 110, 220).
  const std::vector<std::string> environment = {
      "ZARNITH_ROOT_FOLDER=" + tree.string(),
      "ZARNITH_LOG_FOLDER=" + (tree / "Log").string(),
      "ZARNITH_NET_LOOPBACK_ONLY=1",
      "ALSOFT_DRIVERS=null",
      "ZARNITH_STARTUP_SECONDS=0",
      "ZARNITH_SCREENSHOT_PNG=1",
      "ZARNITH_QUIT_AFTER_FRAMES=68",
      "ZARNITH_TEST_INPUT=30:27:0:1;31:27:1:1;40:40:0:1;41:40:1:1;50:13:0:1;51:13:1:1;60:2000:424:528",
      "ZARNITH_TEST_COMMANDS=55:GET Zarnith mTimeBetweenGC;64:SCREENSHOT"};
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
  EXPECT_TRUE(MenuMatchesReference(picture, fs::path(ZT_UI_DATA_DIR) / "VGFixtureMenu.png"));

  // Centred: the background (dark blue 26 38 89) inside, none of it in the bars.
  EXPECT_TRUE(MenuIsColour(picture, MenuX(380), MenuY(20), 26, 38, 89));
  int inBars = 0;
  for (int y = 0; y < kMenuHeight; y += 4)
  {
    for (int x : {0, 80, 150, 1130, 1200, 1279})
    {
      const uint8_t* p = MenuPixel(picture, x, y);
      inBars += std::abs(p[0] - 26) <= 2 && std::abs(p[1] - 38) <= 2 && std::abs(p[2] - 89) <= 2 ? 1 : 0;
    }
  }
  EXPECT_EQ(inBars, 0);
  // "Quit" under the pointer in its hilight magenta, "Start" back in its normal green.
  EXPECT_TRUE(MenuIsColour(picture, MenuX(150), MenuY(230), 229, 25, 204));
  EXPECT_TRUE(MenuIsColour(picture, MenuX(150), MenuY(150), 25, 178, 51));
  // Stripes inside the circle (stripe rows y 130 to 140 and 150 to 160 at x 300), none outside
  // it (the stripe row at x 225 and 375 is past the circle).
  EXPECT_TRUE(MenuIsColour(picture, MenuX(300), MenuY(135), 255, 229, 25));
  EXPECT_TRUE(MenuIsColour(picture, MenuX(290), MenuY(155), 255, 229, 25));
  EXPECT_TRUE(MenuIsColour(picture, MenuX(300), MenuY(145), 26, 38, 89));
  EXPECT_TRUE(MenuIsColour(picture, MenuX(225), MenuY(135), 26, 38, 89));
  EXPECT_TRUE(MenuIsColour(picture, MenuX(375), MenuY(155), 26, 38, 89));
  // "Options" lights white text pixels inside its field.
  int lit = 0;
  for (int y = MenuY(30); y < MenuY(70); ++y)
  {
    for (int x = MenuX(40); x < MenuX(200); ++x)
      lit += MenuPixel(picture, x, y)[0] > 200 && MenuPixel(picture, x, y)[2] > 200 ? 1 : 0;
  }
  EXPECT_GT(lit, 20);
}
}  // namespace
