// The scroll bar's parts, marker, presses, holding, wheel and drag against a clipping
// container, and the scroll button.
#include <gtest/gtest.h>

#include "engine/ui/UIScrollBar.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// Checks that a scroll bar and the container it scrolls stay in step, by placing both on a new
// screen, moving a simulated mouse, sending input straight to the bar and reading the container's
// offset back. MakeBar supplies the pair and leaves the container in mList, so a test that calls
// it twice reads the second container afterwards. Held presses are measured after a Tick, whose
// distance depends on the global gFrameDeltaTime. The last test drives a scroll button on a
// container of its own, without MakeBar.
void ExpectRect(const ZCRect& inActual, const ZCRect& inExpected, const char* inWhat)
{
  EXPECT_FLOAT_EQ(inActual.GetLeft(), inExpected.GetLeft()) << inWhat;
  EXPECT_FLOAT_EQ(inActual.GetTop(), inExpected.GetTop()) << inWhat;
  EXPECT_FLOAT_EQ(inActual.GetRight(), inExpected.GetRight()) << inWhat;
  EXPECT_FLOAT_EQ(inActual.GetBottom(), inExpected.GetBottom()) << inWhat;
}

class UIScrollBarTest : public ZTUITreeTest
{
protected:
  void SetUp() override
  {
    ZTUITreeTest::SetUp();
    // The frame time is a global that outlives the test, and two tests here set it to 0.1, so it
    // is saved now and put back in TearDown.
    mSavedDelta = gFrameDeltaTime;
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedDelta;
    ZTUITreeTest::TearDown();
  }

  // A clipping 100-high list at (0, 0) with a vertical bar 16 x 200 beside it.
  ZOUIScrollBar* MakeBar(float inMaxOffset, float inOffset, float inHeight = 100.0f)
  {
    ZOUIScreen* screen = Push(MakeScreen());
    mList = Add<ZOUIContainer>(screen, ZCRect(0, 0, 100, inHeight));
    mList->mClipsElements = 1;
    mList->mMaxScrollOffset = ZCVector2(0.0f, inMaxOffset);
    mList->mScrollOffset = ZCVector2(0.0f, inOffset);
    // The step differs per axis, so scrolling vertically by the horizontal step would show up as a
    // wrong offset.
    mList->mScrollIncrement = ZCVector2(2.0f, 5.0f);
    ZOUIScrollBar* bar = ZOUIScrollBar::AttachToContainer(mList, true);
    bar->mIsVisible = 1;
    // With a 16-pixel arrow at each end, a 200-high bar has a track of 168, from 16 to 184. The
    // marker figures in the tests rest on this height, not on the list's.
    bar->SetBounds(ZCRect(100, 0, 116, 200));
    return bar;
  }

  ZOUIContainer* mList = nullptr;
  float mSavedDelta = 0.0f;
};

TEST_F(UIScrollBarTest, AttachingLaysOutAVerticalBarBesideTheContainer)
{
  ZOUIScrollBar* bar = MakeBar(0.0f, 0.0f);
  EXPECT_EQ(mList->mScrollBar, bar);
  EXPECT_EQ(bar->mScrolledContainer, mList);
  EXPECT_EQ(bar->mUIContainer, mList->mUIContainer) << "a sibling drawn after the container";
  EXPECT_EQ(bar->mSideLayouts[EUIS_Left].mAlignmentElement, mList);
  EXPECT_EQ(bar->mSideLayouts[EUIS_Left].mAlignmentSide, EUIS_Right);
  EXPECT_FLOAT_EQ(bar->mSideLayouts[EUIS_Right].mNumber, 16.0f);
  // Part rectangles are relative to the bar's own corner: the bar starts at x 100 on the screen,
  // yet its parts start at x 0.
  ExpectRect(bar->mHighArrowBounds, ZCRect(0, 0, 16, 16), "high arrow");
  ExpectRect(bar->mLowArrowBounds, ZCRect(0, 184, 16, 200), "low arrow");
  ExpectRect(bar->mScrollAreaBounds, ZCRect(0, 16, 16, 184), "track");
  // Moving the bar to another container unlinks the first.
  ZOUIContainer* other = Add<ZOUIContainer>(mList->mUIContainer, ZCRect(0, 0, 10, 10));
  bar->SetScrolledContainer(other);
  EXPECT_EQ(mList->mScrollBar, nullptr);
  EXPECT_EQ(other->mScrollBar, bar);
}

// The marker takes the track's length times visible / (visible + maximum offset): 168 * 100 / 200
// = 84. The other 84 is its free travel, so offset 100 of 100 puts it at 16 + 84 = 100, ending at
// 184.
TEST_F(UIScrollBarTest, MarkerShowsTheVisibleShare)
{
  const struct
  {
    float height, maxOffset, offset;
    bool clips;
    ZCRect marker;
  } cases[] = {
      {100.0f, 0.0f, 0.0f, true, ZCRect(0, 16, 16, 184)},     // content fits: the whole track
      {100.0f, 100.0f, 0.0f, true, ZCRect(0, 16, 16, 100)},   // half shown, at the top
      {100.0f, 100.0f, 100.0f, true, ZCRect(0, 100, 16, 184)},  // at the maximum: touches the low arrow
      {0.0f, 0.0f, 0.0f, true, ZCRect(0, 16, 16, 184)},       // empty and zero high (was 0 / 0)
      {100.0f, 100.0f, 50.0f, false, ZCRect(0, 16, 16, 184)},  // not clipping: no target
  };
  for (const auto& c : cases)
  {
    ZOUIScrollBar* bar = MakeBar(c.maxOffset, c.offset, c.height);
    // Clearing the flag after attaching keeps the link to the container, so this case shows that a
    // linked container that does not clip counts as no target, even at offset 50 of 100.
    mList->mClipsElements = c.clips ? 1 : 0;
    ExpectRect(bar->ComputeMarkerBounds(), c.marker, "marker");
  }
  ZOUIScrollBar* alone = MakeBar(0.0f, 0.0f);
  alone->SetScrolledContainer(nullptr);
  ExpectRect(alone->ComputeMarkerBounds(), ZCRect(0, 16, 16, 184), "no target");
  // Without a container the request to scroll by 10 is dropped and the offset reads as 0.
  alone->ScrollTargetBy(ZCVector2(0.0f, 10.0f));
  EXPECT_FLOAT_EQ(alone->GetScrollOffset().mY, 0.0f);
}

// An arrow moves 5 * 10 * 0.1 = 5 in the tick. The track moves 50 in the same time, so 40 becomes
// 90 going forward, and going back 40 - 50 = -10 is clamped to 0.
TEST_F(UIScrollBarTest, PressAndHoldScrollsByIncrementsPerSecond)
{
  const struct
  {
    float x, y;  // screen pixels; the bar's left edge is 100
    int32 mode;
    float offsetAfter;  // from 40 of 100, increment 5, 0.1 s
  } cases[] = {
      {108, 195, 1, 45.0f},   // low arrow: +10 increments per second
      {108, 5, 2, 35.0f},     // high arrow: back
      {108, 20, 3, 0.0f},     // track before the marker: a page back, clamped
      {108, 180, 4, 90.0f},   // track after it
  };
  for (const auto& c : cases)
  {
    ZOUIScrollBar* bar = MakeBar(100.0f, 40.0f);
    // The result is dropped; the call is here for the marker position it leaves in the bar, which
    // decides whether y 20 and y 180 fall before or after the marker. Its top is 16 + 84 * 0.4 =
    // 49.6, rounded to 50.
    bar->ComputeMarkerBounds();  // (0, 50, 16, 134)
    MoveMouse(c.x, c.y);
    EXPECT_TRUE(bar->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f));
    EXPECT_EQ(bar->mTrackingMode, c.mode) << c.y;
    EXPECT_TRUE(bar->GetScreen()->mIsMouseDragCaptured);
    gFrameDeltaTime = 0.1f;
    bar->Tick();
    EXPECT_FLOAT_EQ(mList->mScrollOffset.mY, c.offsetAfter) << c.y;
    EXPECT_TRUE(bar->HandleInput(0, kUICodeLeftButton, EUIK_Release, 0.0f));
    EXPECT_EQ(bar->mTrackingMode, 0);
    EXPECT_FALSE(bar->GetScreen()->mIsMouseDragCaptured);
  }
}

TEST_F(UIScrollBarTest, WheelScrollsButIsNotConsumed)
{
  ZOUIScrollBar* bar = MakeBar(100.0f, 40.0f);
  EXPECT_FALSE(bar->HandleInput(0, kUICodeWheelUp, EUIK_Press, 1.0f));
  EXPECT_FLOAT_EQ(mList->mScrollOffset.mY, 20.0f) << "one notch: 4 increments back";
  // The sign of the value gives the direction and its size the number of notches: -2 moves 2 * 4 *
  // 5 = 40 forward, from 20 to 60.
  EXPECT_FALSE(bar->HandleInput(0, kUICodeWheelDown, EUIK_Press, -2.0f));
  EXPECT_FLOAT_EQ(mList->mScrollOffset.mY, 60.0f);
}

TEST_F(UIScrollBarTest, DraggingTheMarkerSetsTheOffsetAlongItsAxis)
{
  ZOUIScrollBar* bar = MakeBar(100.0f, 0.0f);
  // The horizontal axis gets a range and a non-zero offset so that its reset to 0 by the drag can
  // be seen.
  mList->mMaxScrollOffset.mX = 20.0f;
  mList->mScrollOffset.mX = 7.0f;
  bar->ComputeMarkerBounds();  // (0, 16, 16, 100): free travel 84
  MoveMouse(108, 20);
  ASSERT_TRUE(bar->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f));
  ASSERT_EQ(bar->mTrackingMode, 5);
  // The distance counts from the press at y 20, not from the marker's top at 16: 42 of 84 free
  // pixels is half, hence offset 50 of 100.
  MoveMouse(108, 20 + 42);
  EXPECT_TRUE(bar->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f));
  EXPECT_FLOAT_EQ(mList->mScrollOffset.mY, 50.0f);
  EXPECT_FLOAT_EQ(mList->mScrollOffset.mX, 0.0f) << "the other axis goes to 0";
  // Content that fits has no travel: dragging does nothing.
  ZOUIScrollBar* full = MakeBar(0.0f, 0.0f);
  full->ComputeMarkerBounds();
  MoveMouse(108, 30);
  full->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f);
  MoveMouse(108, 90);
  EXPECT_TRUE(full->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f));
  EXPECT_FLOAT_EQ(mList->mScrollOffset.mY, 0.0f);
}

TEST_F(UIScrollBarTest, APressOutsideIsHandledWithoutCapture)
{
  ZOUIScrollBar* bar = MakeBar(100.0f, 0.0f);
  // A leftover mode is planted so that the 0 below proves the press itself clears it. The point
  // (10, 10) lies left of the bar, which starts at x 100.
  bar->mTrackingMode = 4;
  MoveMouse(10, 10);
  EXPECT_TRUE(bar->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f));
  EXPECT_EQ(bar->mTrackingMode, 0);
  EXPECT_FALSE(bar->GetScreen()->mIsMouseDragCaptured);
  // Losing the pointer ends a hold.
  bar->mTrackingMode = 1;
  bar->OnLoseFocus(nullptr, false);
  EXPECT_EQ(bar->mTrackingMode, 0);
}

// Each tick moves rate times seconds, 100 * 0.1 = 10. Directions 0 to 3 are up, down, left and
// right; 7 matches none of them, so the button counts as scrolling but the offset stays at (50,
// 50).
TEST_F(UIScrollBarTest, ScrollButtonScrollsWhileHeldOrHovered)
{
  const struct
  {
    int32 hover;
    int32 direction;
    ZCVector2 after;  // from (50, 50), rate 100, 0.1 s
  } cases[] = {
      {0, 0, ZCVector2(50, 40)},
      {0, 1, ZCVector2(50, 60)},
      {0, 2, ZCVector2(40, 50)},
      {1, 3, ZCVector2(60, 50)},
      {0, 7, ZCVector2(50, 50)},
  };
  for (const auto& c : cases)
  {
    ZOUIScreen* screen = Push(MakeScreen());
    ZOUIContainer* list = Add<ZOUIContainer>(screen, ZCRect(0, 0, 100, 100));
    list->mMaxScrollOffset = ZCVector2(100.0f, 100.0f);
    list->mScrollOffset = ZCVector2(50.0f, 50.0f);
    ZOUIScrollButton* button = Add<ZOUIScrollButton>(screen, ZCRect(0, 100, 20, 120));
    button->mScrolledContainer = list;
    button->mScrollRate = 100.0f;
    button->mScrollDirection = c.direction;
    button->mScrollOnHover = c.hover;
    if (c.hover)
    {
      button->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f);
      EXPECT_EQ(button->mIsScrolling, 0) << "a hovering button ignores clicks";
      button->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f);
    }
    else
    {
      EXPECT_TRUE(button->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f));
    }
    EXPECT_EQ(button->mIsScrolling, 1);
    gFrameDeltaTime = 0.1f;
    button->Tick();
    EXPECT_FLOAT_EQ(list->mScrollOffset.mX, c.after.mX) << c.direction;
    EXPECT_FLOAT_EQ(list->mScrollOffset.mY, c.after.mY) << c.direction;
    button->OnLoseFocus(nullptr, false);
    EXPECT_EQ(button->mIsScrolling, 0) << "stops when the pointer leaves";
  }
}
}  // namespace
