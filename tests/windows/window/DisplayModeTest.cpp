// Display modes: fitting a size to the listed modes or the desktop, the size limits of
// SetDisplayMode and what it writes to the configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/common/LogCapture.h"
#include "tests/windows/window/SDLWindowFixture.h"

namespace
{
// Adds a replaceable list of display modes to the window fixture, so the results do not depend on
// the machine's monitor.
class DisplayModeTest : public ZTSDLWindowTest
{
protected:
  void Modes(std::vector<CompatDisplayMode> inModes)
  {
    mModes = std::move(inModes);
    // Gets the address of a member, which lives as long as the test; the base TearDown passes null
    // before the fixture is destroyed. A later call replaces the list.
    CompatWindowSetTestDisplayModes(&mModes);
  }
  std::vector<CompatDisplayMode> mModes;
};

// One row of the fitting table. The frame sizes are what the window's border takes from the
// desktop, and an empty mode list stands for a system that reports none.
struct ZTFitCase
{
  const char* mName;
  std::vector<CompatDisplayMode> mModes;
  bool mFullScreen;
  int32 mWidth, mHeight;
  int32 mFrameWidth, mFrameHeight;
  int32 mExpectedWidth, mExpectedHeight;
};

TEST_F(DisplayModeTest, FitDisplayModeTable)
{
  const std::vector<CompatDisplayMode> common = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024},
                                                 {1920, 1080}};
  // The windowed rows take the frame off the desktop first and keep the ratio. For 1920 x 1200,
  // 1050 - 38 leaves a height of 1012, and 1012 * 1.6 gives a width of 1619, which is within 1680
  // - 8. For 1000 x 2000, 1050 - 50 leaves 1000, and half of that is 500.
  const ZTFitCase cases[] = {
      {"exact mode", common, true, 1280, 720, 0, 0, 1280, 720},
      {"closest of the same ratio", common, true, 1366, 768, 0, 0, 1280, 720},
      // 1152 x 864 is 4:3: 1024 x 768 is the nearest 4:3 mode though 1280 x 1024 is nearer.
      {"a matching ratio beats a nearer mode", common, true, 1152, 864, 0, 0, 1024, 768},
      {"no ratio anywhere: the nearest", {{1000, 1000}, {700, 300}}, true, 900, 850, 0, 0, 1000, 1000},
      {"no listed modes", {}, true, 1280, 720, 0, 0, 640, 480},
      // The desktop is the first test mode.
      {"windowed, wider than the desktop", {{1680, 1050}}, false, 1920, 1200, 8, 38, 1619, 1012},
      {"windowed, taller than the desktop", {{1680, 1050}}, false, 1000, 2000, 0, 50, 500, 1000},
      {"windowed, fits", {{1680, 1050}}, false, 800, 600, 8, 38, 800, 600},
      {"windowed, no desktop", {}, false, 800, 600, 8, 38, 800, 600},
      // A size of 0 has no ratio: left as it is.
      {"zero height", common, true, 800, 0, 0, 0, 800, 0},
  };
  for (const ZTFitCase& fit : cases)
  {
    Modes(fit.mModes);
    // FitDisplayMode changes both values in place, so it works on copies and the row stays intact.
    int32 width = fit.mWidth;
    int32 height = fit.mHeight;
    mManager->FitDisplayMode(width, height, fit.mFullScreen, fit.mFrameWidth, fit.mFrameHeight);
    EXPECT_EQ(width, fit.mExpectedWidth) << fit.mName;
    EXPECT_EQ(height, fit.mExpectedHeight) << fit.mName;
  }
}

// The stored sizes are what the configuration must hold afterwards; a null mLine means that no
// limit message may appear.
struct ZTLimitCase
{
  const char* mName;
  std::vector<CompatDisplayMode> mModes;
  int32 mWidth, mHeight;
  int32 mStoredWidth, mStoredHeight;
  const char16_t* mLine;
};

TEST_F(DisplayModeTest, SizeLimitsOfSetDisplayMode)
{
  const std::vector<CompatDisplayMode> modes = {{1920, 1080}, {1280, 1024}, {800, 600}};
  // One side out of range replaces the whole size: 4000 x 900 is only too wide and 700 x 700 only
  // too narrow for 800 x 600, yet both sides change.
  const ZTLimitCase cases[] = {
      {"too large", modes, 4000, 900, 1920, 1080,
       u"4000 x 900 is too large to be supported, setting resolution to 1920 x 1080 instead"},
      {"too small", modes, 700, 700, 800, 600,
       u"700 x 700 is too small to be supported, setting resolution to 800 x 600 instead"},
      {"inside", modes, 1024, 768, 1024, 768, nullptr},
      // No listed modes: the size stays (no division by a 0 x 0 mode).
      {"no modes", {}, 1234, 567, 1234, 567, nullptr},
      {"zero size takes the smallest", modes, 0, 0, 800, 600,
       u"0 x 0 is too small to be supported, setting resolution to 800 x 600 instead"},
      {"negative size takes the smallest", modes, -5, 700, 800, 600,
       u"-5 x 700 is too small to be supported, setting resolution to 800 x 600 instead"},
  };
  for (const ZTLimitCase& limit : cases)
  {
    Modes(limit.mModes);
    ZTestLogCapture log;
    // Forced, so a request that equals the current size is carried out and stored too.
    mManager->SetDisplayMode(limit.mWidth, limit.mHeight, 0, true);
    // The default of -1 matches no expected size, so a key that was never written fails the check.
    EXPECT_EQ(gIniCache.GetInt(u"Config", u"Display", u"Width", -1), limit.mStoredWidth) << limit.mName;
    EXPECT_EQ(gIniCache.GetInt(u"Config", u"Display", u"Height", -1), limit.mStoredHeight) << limit.mName;
    const bool tooAnything = std::any_of(log.Lines().begin(), log.Lines().end(), [](const std::u16string& inLine)
                                         { return inLine.find(u"to be supported") != std::u16string::npos; });
    // A row with a message needs that exact line; the others must log neither the too large nor
    // the too small variant, which share the searched words.
    if (limit.mLine)
      EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), std::u16string(limit.mLine)), log.Lines().end())
          << limit.mName;
    else
      EXPECT_FALSE(tooAnything) << limit.mName;
  }
}

TEST_F(DisplayModeTest, SameSizeWithoutForceDoesNothingAndAChangedStateIsStored)
{
  Modes({{1920, 1080}, {800, 600}});
  // A marker no real width would match: it survives only if the next call stores nothing.
  gIniCache.SetInt(u"Config", u"Display", u"Width", 1);
  // The fixture sets gFullscreen to 0, and a third argument of 2 does not count as a change from
  // it. With the size unchanged as well, the call has nothing to do.
  mManager->SetDisplayMode(gScreenWidth, gScreenHeight, 2, false);
  EXPECT_EQ(gIniCache.GetInt(u"Config", u"Display", u"Width", -1), 1);
  // Going full screen stores the state and fits the mode.
  mManager->SetDisplayMode(1280, 720, 1, false);
  EXPECT_EQ(gFullscreen, 1);
  EXPECT_EQ(gIniCache.GetInt(u"Config", u"Display", u"Fullscreen", -1), 1);
  // 1280 x 720 is not listed, so the mode of the same 16:9 ratio is taken, although 800 x 600 is
  // nearer in both width and height.
  EXPECT_EQ(gScreenWidth, 1920);
  EXPECT_EQ(gScreenHeight, 1080);
  EXPECT_TRUE(ZFIsFullScreen());
  // Back in a window the size is checked against the 1920 x 1080 desktop, where 800 x 600 fits and
  // is kept.
  mManager->SetDisplayMode(800, 600, 0, false);
  EXPECT_EQ(gFullscreen, 0);
  EXPECT_EQ(gScreenWidth, 800);
  EXPECT_EQ(gScreenHeight, 600);
}
}  // namespace
