// The slider's value mapping, clamping and snapping, its marker and its pointer handling, and
// the stat bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/UISlider.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
TEST(UISliderMapping, ValueToPositionAndBack)
{
  const struct
  {
    float value, min, max;
    bool log;
    float position;
  } cases[] = {
      {25.0f, 0.0f, 100.0f, false, 0.25f},
      {0.0f, 0.0f, 100.0f, true, 0.0f},
      {100.0f, 0.0f, 100.0f, true, 1.0f},
      {9.9f, 0.0f, 100.0f, true, float(std::log10(100.0) / std::log10(1001.0))},
      {0.0f, -10.0f, 10.0f, true, 0.5f},  // the split point of a range across zero
      {-10.0f, -10.0f, 10.0f, true, 0.0f},
      {10.0f, -10.0f, 10.0f, true, 1.0f},
      {-100.0f, -100.0f, 0.0f, true, 0.0f},
      {0.0f, -100.0f, 0.0f, true, 1.0f},
      {5.0f, 5.0f, 5.0f, false, 0.0f},     // an empty range has no travel (was 0 / 0)
      {5.0f, 5.0f, 5.0f, true, 0.0f},
      {-3.0f, 0.0f, 10.0f, true, 0.0f},    // a script's value below min maps as min (was log10 < 0)
      {30.0f, 0.0f, 10.0f, false, 1.0f},   // above max maps as max
  };
  for (const auto& c : cases)
  {
    const std::string label = std::to_string(c.value) + " in " + std::to_string(c.min) + ".." +
                              std::to_string(c.max) + (c.log ? " log" : " linear");
    const float t = ZFValueToPosition(c.value, c.min, c.max, c.log);
    EXPECT_NEAR(t, c.position, 1e-5f) << label;
    if (c.max > c.min && c.value >= c.min && c.value <= c.max)
    {
      EXPECT_NEAR(ZFPositionToValue(t, c.min, c.max, c.log), c.value, 1e-3f) << label;
    }
  }
  EXPECT_FLOAT_EQ(ZFPositionToValue(0.7f, 5.0f, 5.0f, true), 5.0f);
}

TEST(UISliderMapping, ClampAndSnapInOrder)
{
  const struct
  {
    float value, min, max, snap;
    float value2, max2;
  } cases[] = {
      {10.0f, 0.0f, 10.0f, 3.0f, 9.0f, 10.0f},   // cut to a multiple of the step
      {2.0f, 1.0f, 10.0f, 4.0f, 4.0f, 10.0f},    // cut to 0, below min, raised by a step
      {7.0f, 5.0f, 2.0f, 0.0f, 5.0f, 5.0f},      // max raised to min first
      {0.7f, 0.0f, 1.0f, 0.1f, 0.6f, 1.0f},      // the float remainder of 0.7 by 0.1 is nearly 0.1
      {0.8f, 0.0f, 1.0f, 0.25f, 0.75f, 1.0f},
      {-7.5f, -10.0f, 10.0f, 3.0f, -6.0f, 10.0f},  // cut toward zero
      {12.0f, 0.0f, 10.0f, 0.0f, 10.0f, 10.0f},  // no step: clamp only
      {9.5f, 0.5f, 9.5f, 2.0f, 8.0f, 9.5f},
  };
  for (const auto& c : cases)
  {
    float value = c.value;
    float max = c.max;
    ZFClampAndSnap(value, c.min, max, c.snap);
    EXPECT_NEAR(value, c.value2, 1e-5f) << c.value << " step " << c.snap;
    EXPECT_FLOAT_EQ(max, c.max2) << c.value << " step " << c.snap;
  }
}

TEST(UISliderMapping, MarkerText)
{
  const struct
  {
    float value, snap;
    const char16_t* text;
  } cases[] = {
      {2.75f, 0.5f, u"2.500000"},
      {7.9f, 2.0f, u"7"},
      {1.5f, 0.0f, u"1.500000"},
      {-3.7f, 1.0f, u"-3"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(ZFSliderValueText(c.value, c.snap) == c.text) << c.value << " step " << c.snap;
}

class UISliderTest : public ZTUITreeTest
{
protected:
  ZOUISlider* MakeSlider(const ZCRect& inBounds, float inMin, float inMax, float inValue, float inSnap = 0.0f)
  {
    ZOUIScreen* screen = Push(MakeScreen());
    ZOUISlider* slider = Add<ZOUISlider>(screen, inBounds);
    slider->mMinValue = inMin;
    slider->mMaxValue = inMax;
    slider->mCurrentValue = inValue;
    slider->mSnapToValue = inSnap;
    return slider;
  }
};

TEST_F(UISliderTest, MarkerFollowsTheValue)
{
  const struct
  {
    ZCRect bounds;
    float min, max, value;
    ZCRect marker;
  } cases[] = {
      // Horizontal: 2h wide, left edge at h + t (w - 4h).
      {ZCRect(0, 0, 200, 20), 0.0f, 100.0f, 25.0f, ZCRect(50, 0, 90, 20)},
      // Vertical: maximum at the top, just below the top arrow.
      {ZCRect(0, 0, 20, 200), 0.0f, 1.0f, 1.0f, ZCRect(-10, 20, 30, 40)},
      {ZCRect(0, 0, 20, 200), 0.0f, 1.0f, 0.0f, ZCRect(-10, 160, 30, 180)},
      // A value a script left above max draws at max; the stored value is kept.
      {ZCRect(0, 0, 200, 20), 0.0f, 1.0f, 3.0f, ZCRect(140, 0, 180, 20)},
      // An empty range sits at the start.
      {ZCRect(0, 0, 200, 20), 4.0f, 4.0f, 4.0f, ZCRect(20, 0, 60, 20)},
  };
  for (const auto& c : cases)
  {
    ZOUISlider* slider = MakeSlider(c.bounds, c.min, c.max, c.value);
    const ZCRect m = slider->ComputeMarkerBounds();
    EXPECT_FLOAT_EQ(m.GetLeft(), c.marker.GetLeft()) << c.value;
    EXPECT_FLOAT_EQ(m.GetTop(), c.marker.GetTop()) << c.value;
    EXPECT_FLOAT_EQ(m.GetRight(), c.marker.GetRight()) << c.value;
    EXPECT_FLOAT_EQ(m.GetBottom(), c.marker.GetBottom()) << c.value;
    EXPECT_FLOAT_EQ(slider->mCurrentValue, c.value);
  }
}

TEST_F(UISliderTest, DraggingClampsAndReleaseSnaps)
{
  // 0..1 on a 200 x 20 slider: free travel 120 from x 20.
  ZOUISlider* slider = MakeSlider(ZCRect(0, 0, 200, 20), 0.0f, 1.0f, 0.0f, 0.25f);
  ZOUIScreen* screen = slider->GetScreen();
  MoveMouse(25, 10);  // inside the marker (20..60)
  EXPECT_TRUE(slider->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f));
  EXPECT_EQ(slider->mTrackingMode, 5);
  EXPECT_TRUE(screen->mIsMouseDragCaptured);
  MoveMouse(25 + 96, 10);  // 96 / 120 = 0.8
  EXPECT_TRUE(slider->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f));
  EXPECT_NEAR(slider->mCurrentValue, 0.8f, 1e-5f) << "dragging does not snap";
  MoveMouse(400, 10);
  slider->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f);
  EXPECT_FLOAT_EQ(slider->mCurrentValue, 1.0f) << "dragging clamps";
  MoveMouse(25 + 96, 10);
  slider->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f);
  EXPECT_TRUE(slider->HandleInput(0, kUICodeLeftButton, EUIK_Release, 0.0f));
  EXPECT_FLOAT_EQ(slider->mCurrentValue, 0.75f);
  EXPECT_EQ(slider->mTrackingMode, 0);
  EXPECT_FALSE(screen->mIsMouseDragCaptured);
  EXPECT_FALSE(slider->HandleInput(0, kUICodeWheelUp, EUIK_Press, 1.0f)) << "the wheel is not the slider's";
}

TEST_F(UISliderTest, PressesPickTheModeAndHoldingMovesAQuarterPerSecond)
{
  const struct
  {
    ZCRect bounds;
    float x, y;
    int32 mode;
    float after;  // the value after one second held, from 0.5 on 0..1
  } cases[] = {
      {ZCRect(0, 0, 200, 20), 5, 10, 1, 0.25f},     // left arrow
      {ZCRect(0, 0, 200, 20), 195, 10, 2, 0.75f},   // right arrow
      {ZCRect(0, 0, 200, 20), 150, 10, 4, 1.0f},    // track after the marker: four times as fast
      {ZCRect(0, 0, 20, 200), 10, 5, 1, 0.75f},     // top arrow of a vertical slider: toward the top
      {ZCRect(0, 0, 20, 200), 10, 170, 4, 0.0f},    // track below the marker
  };
  const float savedDelta = gFrameDeltaTime;
  for (const auto& c : cases)
  {
    ZOUISlider* slider = MakeSlider(c.bounds, 0.0f, 1.0f, 0.5f);
    MoveMouse(c.x, c.y);
    EXPECT_TRUE(slider->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f));
    EXPECT_EQ(slider->mTrackingMode, c.mode) << c.x << "," << c.y;
    gFrameDeltaTime = 1.0f;
    slider->Tick();
    EXPECT_NEAR(slider->mCurrentValue, c.after, 1e-5f) << c.x << "," << c.y;
  }
  gFrameDeltaTime = savedDelta;
}

TEST_F(UISliderTest, APressOutsideIsHandledWithoutCapture)
{
  ZOUISlider* slider = MakeSlider(ZCRect(0, 0, 200, 20), 0.0f, 1.0f, 0.5f);
  slider->mTrackingMode = 3;
  MoveMouse(300, 300);
  EXPECT_TRUE(slider->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f));
  EXPECT_EQ(slider->mTrackingMode, 0);
  EXPECT_FALSE(slider->GetScreen()->mIsMouseDragCaptured);
}

TEST_F(UISliderTest, StatBarRemembersItsWidthOnPush)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIStatBar* bar = Add<ZOUIStatBar>(screen, ZCRect(0, 0, 120, 8));
  Push(screen);
  EXPECT_FLOAT_EQ(bar->mOriginalWidth, 120.0f);
}
}  // namespace
