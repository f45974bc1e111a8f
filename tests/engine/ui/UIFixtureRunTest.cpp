// The screens in the program: a headless run of UIFixture with scripted input. Escape pauses
// (the pause menu is pushed), the pointer moves to "First" and clicks it (its command sets the
// collector's interval to 7), Down moves the focus to "Second" and Enter runs its command (9);
// then the pointer rests on "First" again. A screenshot of that moment shows the pause menu over
// the always-visible HUD and is compared with a reviewed reference and probed where the layout
// puts each element. The HUD also plays a vector-graphics clip whose frame scripts trace through
// the log. Escape then resumes the game and the HUD's widgets are worked: "Name" is clicked and
// "Ace" typed (its change command sets the interval to 4), the slider's marker is dragged to
// about 0.8 (released, it snaps to 0.75), "Confirm" shows "ConfirmDialog" and its "OK" takes it
// away. The last screenshot is compared with a second reference.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/engine/ui/UIPictureChecks.h"

namespace
{
using namespace zt_program_run;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// The HUD's widgets after the run, probed below and beside the texts: the marker snapped to 0.75
// (x 194 + 0.75 * 56 = 236 to 272, y 45 to 63), the list's two rows (x 176 to 286, y 72 to 86
// and 86 to 100) and the list's empty rest, no dialog where "OK" was, and in the text edit
// "Ace" in white with the green caret just after it.
void CheckWidgets(const ZTRGBAPicture& inPicture)
{
  EXPECT_TRUE(ZTIsColour(inPicture, 238, 60, 240, 200, 40)) << "marker at 0.75";
  EXPECT_TRUE(ZTIsColour(inPicture, 268, 60, 240, 200, 40)) << "marker at 0.75";
  EXPECT_TRUE(ZTIsColour(inPicture, 200, 60, 16, 32, 48)) << "the marker left its start";
  EXPECT_TRUE(ZTIsColour(inPicture, 280, 79, 120, 40, 160)) << "first row";
  EXPECT_TRUE(ZTIsColour(inPicture, 280, 93, 120, 40, 160)) << "second row";
  EXPECT_TRUE(ZTIsColour(inPicture, 280, 107, 16, 32, 48)) << "no third row";
  EXPECT_TRUE(ZTIsColour(inPicture, 160, 90, 16, 32, 48)) << "the dialog is gone";
  int white = 0;
  int caretLeft = kWidth;
  int caretRight = 0;
  for (int y = 19; y < 36; ++y)
  {
    for (int x = 176; x < 303; ++x)
    {
      const uint8_t* p = ZTPixel(inPicture, x, y);
      white += x > 176 && p[0] > 150 && p[1] > 150 && p[2] > 150 ? 1 : 0;
      if (p[0] < 60 && p[1] > 200 && p[2] < 60)
      {
        caretLeft = std::min(caretLeft, x);
        caretRight = std::max(caretRight, x);
      }
    }
  }
  EXPECT_GT(white, 20) << "the text";
  // Three glyphs of the little font end near x 193; the caret is two pixels wide.
  EXPECT_GE(caretLeft, 190);
  EXPECT_LE(caretRight, 198);
}

TEST(UIFixtureRunTest, PauseMenuButtonsRunTheirCommandsByPointerAndKeys)
{
  TempFolder root;
  const fs::path tree = MakeScreenshotTree(root.Path(), "ui", kWidth, kHeight, kRunClearColour);
  const fs::path shots = tree / "VelmoraGame" / "ScreenShots";
  // (160, 85): the centre of "First". Frames count from the fixture's load; a shot is named by the
  // frame it was taken on, counted from start-up.
  ZTProgramRun run;
  const std::vector<std::string> environment = ZTRunEnvironment(
      tree,
      {"ZARNITH_STARTUP_SECONDS=0", "ZARNITH_SCREENSHOT_PNG=1", "ZARNITH_QUIT_AFTER_FRAMES=loaded/150",
       // A click on the HUD's empty middle first takes the keyboard from "Name" (the first edit
       // gets it when the HUD is pushed, and an edit with the keyboard keeps Escape).
       "ZARNITH_TEST_INPUT=" +
           ZTKeyed("loaded",
                   "26:2000:100:110;27:2001:0:1;28:2001:1:1;"
                   "30:27:0:1;31:27:1:1;40:2000:160:85;45:2001:0:1;46:2001:1:1;60:40:0:1;62:13:0:1;"
                   "75:2000:160:85;"
                   // Resume; "Name" (centre 240, 27), "Ace" as characters; the marker (left end at
                   // x 194) from x 200 to 245, 0.80 of its travel; "Confirm" (208, 144); "OK" (160, 90).
                   "88:27:0:1;89:27:1:1;92:2000:240:27;93:2001:0:1;94:2001:1:1;96:65:3:1;97:99:3:1;"
                   "98:101:3:1;104:2000:200:54;105:2001:0:1;107:2000:222:54;108:2000:245:54;110:2001:1:1;"
                   "114:2000:208:144;115:2001:0:1;116:2001:1:1;124:2000:160:90;125:2001:0:1;126:2001:1:1;"
                   // "Name" again, right of its text: the caret goes to the end; the pointer leaves.
                   "130:2000:296:27;131:2001:0:1;132:2001:1:1;136:2000:100:120"),
       "ZARNITH_TEST_COMMANDS=loaded/55:GET Zarnith mTimeBetweenGC;loaded/70:GET Zarnith mTimeBetweenGC;"
       "loaded/100:GET Zarnith mTimeBetweenGC"});
  ASSERT_TRUE(run.Start(tree, {"UIFixture", "dumpmovie"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::seconds(240), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());

  const std::string log = run.Log();
  // The frame of the load, which the shots' frames are counted from here.
  const size_t event = log.find("Test event loaded.1 at frame ");
  ASSERT_NE(event, std::string::npos) << Tail(log);
  const int loadedAt = std::atoi(log.c_str() + event + std::strlen("Test event loaded.1 at frame "));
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
  const size_t nine = log.find("9.000000", seven);
  ASSERT_NE(nine, std::string::npos) << Tail(log);
  // Typing into "Name" ran its change command before the third GET; the dialog came and went.
  EXPECT_NE(log.find("4.000000", nine), std::string::npos) << Tail(log);
  EXPECT_NE(log.find("Pushing screen based on ConfirmDialog", nine), std::string::npos) << Tail(log);

  char name[32];
  // Before the pause (frame 30) the HUD alone: its thumbnail shows the lit cube in the middle of
  // its own viewport (x 16 to 96, y 27 to 99, left of the widgets), its clear colour in the corners and its
  // sub-label in white at the bottom.
  {
    ZTRGBAPicture hud;
    std::snprintf(name, sizeof(name), "shot%05d.png", loadedAt + 25);
    ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / name), hud)) << name << Tail(log);
    ASSERT_EQ(hud.mWidth, uint32_t(kWidth));
    EXPECT_TRUE(ZTMatchesUIReference(hud, fs::path(ZT_UI_DATA_DIR) / "UIFixtureThumbnail.png"));
    EXPECT_TRUE(ZTIsColour(hud, 20, 31, 200, 100, 50));
    EXPECT_TRUE(ZTIsColour(hud, 92, 31, 200, 100, 50));
    const uint8_t* centre = ZTPixel(hud, 56, 58);
    EXPECT_FALSE(std::abs(centre[0] - 200) <= 8 && std::abs(centre[1] - 100) <= 8 && std::abs(centre[2] - 50) <= 8)
        << "the cube covers the middle";
    EXPECT_GT(int(centre[0]) + centre[1] + centre[2], 60) << "and is lit";
    int label = 0;
    for (int y = 84; y < 99; ++y)
    {
      for (int x = 16; x < 96; ++x)
        label += ZTPixel(hud, x, y)[0] > 200 && ZTPixel(hud, x, y)[1] > 200 && ZTPixel(hud, x, y)[2] > 200 ? 1 : 0;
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
  ASSERT_GT(last, loadedAt + 120) << Tail(log);
  ZTRGBAPicture widgets;
  std::snprintf(name, sizeof(name), "shot%05d.png", last);
  ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / name), widgets)) << name << Tail(log);
  ASSERT_EQ(widgets.mWidth, uint32_t(kWidth));
  ASSERT_EQ(widgets.mHeight, uint32_t(kHeight));
  EXPECT_TRUE(ZTMatchesUIReference(widgets, fs::path(ZT_UI_DATA_DIR) / "UIFixtureWidgets.png"));
  CheckWidgets(widgets);

  // Frame 82: paused, the pointer back on "First" (nothing moves from frame 76 to 87).
  std::snprintf(name, sizeof(name), "shot%05d.png", loadedAt + 82);
  ZTRGBAPicture picture;
  ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / name), picture)) << name << Tail(log);
  ASSERT_EQ(picture.mWidth, uint32_t(kWidth));
  ASSERT_EQ(picture.mHeight, uint32_t(kHeight));
  EXPECT_TRUE(ZTMatchesUIReference(picture, fs::path(ZT_UI_DATA_DIR) / "UIFixturePaused.png"));

  // "First" under the pointer in its state-1 green, "Second" in its state-0 red.
  EXPECT_TRUE(ZTIsColour(picture, 100, 76, 40, 200, 40));
  EXPECT_TRUE(ZTIsColour(picture, 100, 121, 200, 40, 40));
  // The bar (x 16 to 144) at 50 %: its left quarter filled, its right quarter not.
  EXPECT_TRUE(ZTIsColour(picture, 40, 164, 40, 80, 220));
  EXPECT_TRUE(ZTIsColour(picture, 130, 164, 16, 32, 48));
  // The title's big white text lights some pixels of its box.
  int lit = 0;
  for (int y = 18; y < 54; ++y)
  {
    for (int x = 80; x < 240; ++x)
      lit += ZTPixel(picture, x, y)[0] > 200 && ZTPixel(picture, x, y)[2] > 200 ? 1 : 0;
  }
  EXPECT_GT(lit, 20);
}
}  // namespace
