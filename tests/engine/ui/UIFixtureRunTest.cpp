// The screens in the program: a headless run of UIFixture with scripted input. Escape pauses
// (the pause menu is pushed), the pointer moves to "First" and clicks it (its command sets the
// collector's interval to 7), Down moves the focus to "Second" and Enter runs its command (9);
// at the end the pointer rests on "First" again. The last screenshot shows the pause menu over
// the always-visible HUD and is compared with a reviewed reference and probed where the
// layout puts each element. The HUD also plays a vector-graphics clip whose frame scripts trace
// through the log.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/d3d/gl/ReferenceImage.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

const uint8_t* Pixel(const ZTRGBAPicture& inPicture, int inX, int inY)
{
  return &inPicture.mRGBA[(size_t(inY) * inPicture.mWidth + size_t(inX)) * 4];
}

::testing::AssertionResult IsColour(const ZTRGBAPicture& inPicture, int inX, int inY, int inR, int inG, int inB)
{
  const uint8_t* p = Pixel(inPicture, inX, inY);
  if (std::abs(p[0] - inR) <= 2 && std::abs(p[1] - inG) <= 2 && std::abs(p[2] - inB) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << inX << ", " << inY << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                       << int(p[2]) << ", not " << inR << " " << inG << " " << inB;
}

// Each channel within 2 on all but 0.1 % of the pixels. ZARNITH_UPDATE_REFERENCES=1 writes the
// picture as the new reference instead (look at it before committing it).
::testing::AssertionResult MatchesReference(const ZTRGBAPicture& inActual, const fs::path& inReference)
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

TEST(UIFixtureRunTest, PauseMenuButtonsRunTheirCommandsByPointerAndKeys)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "ui",
                                        "[Display]\r\nWidth = " + std::to_string(kWidth) + "\r\nHeight = " +
                                            std::to_string(kHeight) + "\r\nFullscreen = 0\r\n" +
                                            "ClearColorRed = 16\r\nClearColorGreen = 32\r\nClearColorBlue = 48\r\n"
                                            "[Log]\r\nUsePCLogging = 1\r\n");
  const fs::path shots = tree / "VelmoraGame" / "ScreenShots";
  fs::create_directories(shots);
  // (160, 85): the centre of "First".
  ZTProgramRun run;
  const std::vector<std::string> environment = {
      "ZARNITH_ROOT_FOLDER=" + tree.string(),
      "ZARNITH_LOG_FOLDER=" + (tree / "Log").string(),
      "ZARNITH_NET_LOOPBACK_ONLY=1",
      "ALSOFT_DRIVERS=null",
      "ZARNITH_STARTUP_SECONDS=0",
      "ZARNITH_SCREENSHOT_PNG=1",
      "ZARNITH_QUIT_AFTER_FRAMES=90",
      "ZARNITH_TEST_INPUT=30:27:0:1;31:27:1:1;40:2000:160:85;45:2001:0:1;46:2001:1:1;60:40:0:1;62:13:0:1;"
      "75:2000:160:85",
      "ZARNITH_TEST_COMMANDS=55:GET Zarnith mTimeBetweenGC;70:GET Zarnith mTimeBetweenGC"};
  ASSERT_TRUE(run.Start(tree, {"UIFixture", "dumpmovie"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::seconds(240), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());

  const std::string log = run.Log();
  // The HUD's clip ran its frame scripts in order: frame 0, the call in frame 3, and the labelled
  // frame that frame 5 stopped at, once (a stopped clip does not run its frame again).
  const size_t up = log.find("VGTrace: HUD up");
  ASSERT_NE(up, std::string::npos) << Tail(log);
  const size_t sum = log.find("VGTrace: 5.000000", up);
  ASSERT_NE(sum, std::string::npos) << Tail(log);
  const size_t end = log.find("VGTrace: end", sum);
  ASSERT_NE(end, std::string::npos) << Tail(log);
  EXPECT_EQ(log.find("VGTrace: end", end + 1), std::string::npos) << Tail(log);
  EXPECT_EQ(log.find("VGScript error"), std::string::npos) << Tail(log);

  const size_t pushed = log.find("Pushing screen based on PauseMenu");
  ASSERT_NE(pushed, std::string::npos) << Tail(log);
  const size_t seven = log.find("7.000000", pushed);
  ASSERT_NE(seven, std::string::npos) << Tail(log);
  EXPECT_NE(log.find("9.000000", seven), std::string::npos) << Tail(log);

  char name[32];
  // Before the pause (frame 30) the HUD alone: its thumbnail shows the lit cube in the middle of
  // its own viewport (x 225 to 304, y 10 to 81), its clear colour in the corners and its
  // sub-label in white at the bottom.
  {
    ZTRGBAPicture hud;
    ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / "shot00025.png"), hud)) << Tail(log);
    ASSERT_EQ(hud.mWidth, uint32_t(kWidth));
    EXPECT_TRUE(MatchesReference(hud, fs::path(ZT_UI_DATA_DIR) / "UIFixtureThumbnail.png"));
    EXPECT_TRUE(IsColour(hud, 228, 13, 200, 100, 50));
    EXPECT_TRUE(IsColour(hud, 300, 13, 200, 100, 50));
    const uint8_t* centre = Pixel(hud, 264, 40);
    EXPECT_FALSE(std::abs(centre[0] - 200) <= 8 && std::abs(centre[1] - 100) <= 8 && std::abs(centre[2] - 50) <= 8)
        << "the cube covers the middle";
    EXPECT_GT(int(centre[0]) + centre[1] + centre[2], 60) << "and is lit";
    int label = 0;
    for (int y = 66; y < 81; ++y)
    {
      for (int x = 224; x < 304; ++x)
        label += Pixel(hud, x, y)[0] > 200 && Pixel(hud, x, y)[1] > 200 && Pixel(hud, x, y)[2] > 200 ? 1 : 0;
    }
    EXPECT_GT(label, 5) << "the sub-label's text";
  }

  int last = 0;
  for (;; ++last)
  {
    std::snprintf(name, sizeof(name), "shot%05d.png", last + 1);
    if (!fs::exists(shots / name))
      break;
  }
  std::snprintf(name, sizeof(name), "shot%05d.png", last);
  ZTRGBAPicture picture;
  ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / name), picture)) << name << Tail(log);
  ASSERT_EQ(picture.mWidth, uint32_t(kWidth));
  ASSERT_EQ(picture.mHeight, uint32_t(kHeight));
  EXPECT_TRUE(MatchesReference(picture, fs::path(ZT_UI_DATA_DIR) / "UIFixturePaused.png"));

  // "First" under the pointer in its state-1 green, "Second" in its state-0 red.
  EXPECT_TRUE(IsColour(picture, 100, 76, 40, 200, 40));
  EXPECT_TRUE(IsColour(picture, 100, 121, 200, 40, 40));
  // The bar (x 16 to 144) at 50 %: its left quarter filled, its right quarter not.
  EXPECT_TRUE(IsColour(picture, 40, 164, 40, 80, 220));
  EXPECT_TRUE(IsColour(picture, 130, 164, 16, 32, 48));
  // The title's big white text lights some pixels of its box.
  int lit = 0;
  for (int y = 18; y < 54; ++y)
  {
    for (int x = 80; x < 240; ++x)
      lit += Pixel(picture, x, y)[0] > 200 && Pixel(picture, x, y)[2] > 200 ? 1 : 0;
  }
  EXPECT_GT(lit, 20);
}
}  // namespace
