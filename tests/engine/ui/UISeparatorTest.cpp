// The draggable separator: spanning its container, dragging within it, refreshing the layout
// and flipping its orientation with the side rules aligned to it.
#include <gtest/gtest.h>

#include "engine/ui/UISeparator.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// Drags a separator bar inside a 400 x 300 container and checks its bounds, its pending layout
// refresh and the side rules of a neighbour aligned to it. MakeSeparator builds a new screen,
// container and vertical bar on each call, so table cases do not affect one another, and mBox
// holds the latest container. A drag is a press on the bar, a mouse move, then an analog event
// that makes the bar follow the pointer. The last test uses a bar that has no container.
class UISeparatorTest : public ZTUITreeTest
{
protected:
  // A 400 x 300 container holding a vertical separator at x 100..104.
  ZOUIDraggableSeparator* MakeSeparator()
  {
    ZOUIScreen* screen = Push(MakeScreen());
    mBox = Add<ZOUIContainer>(screen, ZCRect(0, 0, 400, 300));
    ZOUIDraggableSeparator* bar = Add<ZOUIDraggableSeparator>(mBox, ZCRect(100, 0, 104, 300));
    bar->mIsHorizontal = 0;
    return bar;
  }

  ZOUIContainer* mBox = nullptr;
};

TEST_F(UISeparatorTest, DraggingStaysInsideTheContainer)
{
  const struct
  {
    float move;
    // The bar keeps its width of 4, so its left edge can reach at most 400 - 4 = 396.
    float left, right;
  } cases[] = {
      {500.0f, 396.0f, 400.0f},   // stops with its right edge at the container's width
      {-500.0f, 0.0f, 4.0f},
      {20.4f, 120.0f, 124.0f},    // edges rounded to whole pixels
  };
  for (const auto& c : cases)
  {
    ZOUIDraggableSeparator* bar = MakeSeparator();
    MoveMouse(102, 50);
    bar->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f);
    EXPECT_EQ(bar->mIsDragging, 1);
    // The bar was gripped 2 pixels in from its left edge and keeps that grip: a move of 20.4 takes
    // the left edge from 100 to 120.4, which rounds to 120.
    MoveMouse(102 + c.move, 50);
    bar->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f);
    EXPECT_FLOAT_EQ(bar->mBounds.GetLeft(), c.left) << c.move;
    EXPECT_FLOAT_EQ(bar->mBounds.GetRight(), c.right) << c.move;
    EXPECT_FLOAT_EQ(bar->mBounds.GetTop(), 0.0f);
    EXPECT_FLOAT_EQ(bar->mBounds.GetBottom(), 300.0f) << "spans the container's height";
  }
}

TEST_F(UISeparatorTest, LayoutRefreshesOnReleaseUnlessWhileMoving)
{
  for (int32 whileMoving = 0; whileMoving < 2; ++whileMoving)
  {
    ZOUIDraggableSeparator* bar = MakeSeparator();
    bar->mRefreshLayoutWhileMoving = whileMoving;
    MoveMouse(102, 50);
    bar->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f);
    MoveMouse(132, 50);
    bar->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f);
    // A bar that refreshes while moving has nothing left to do after the move; otherwise the
    // refresh stays pending until the release clears it.
    EXPECT_EQ(bar->mNeedLayoutRefresh, whileMoving ? 0 : 1) << whileMoving;
    bar->HandleInput(0, kUICodeLeftButton, EUIK_Release, 0.0f);
    EXPECT_EQ(bar->mNeedLayoutRefresh, 0);
    EXPECT_EQ(bar->mIsDragging, 0);
    const std::vector<ZCHeadlessRecord> cursors = RecordsOf(EHR_SetCursor);
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.back().mValue, 19) << "the vertical separator's cursor";
  }
}

// Position and thickness keep their share of the container: 100 / 400 of 300 gives the top at 75,
// and 104 / 400 of 300 gives the bottom at 78.
TEST_F(UISeparatorTest, FlippingTransposesTheBarAndItsNeighbours)
{
  ZOUIDraggableSeparator* bar = MakeSeparator();
  ZOUIElement* right = Add(mBox, ZCRect(104, 0, 400, 300));
  right->mSideLayouts[EUIS_Left].mAlignmentElement = bar;
  right->mSideLayouts[EUIS_Left].mAlignmentSide = EUIS_Right;
  right->mSideLayouts[EUIS_Left].mNumber = 7.0f;
  bar->mIsHorizontal = 1;
  // The flag is already changed when the bar is notified, and the neighbour's rule must already be
  // in place, because this call turns both the bar and the rules aligned to it.
  bar->OnMemberVarChanged(u"mIsHorizontal");
  EXPECT_FLOAT_EQ(bar->mBounds.GetTop(), 75.0f);
  EXPECT_FLOAT_EQ(bar->mBounds.GetBottom(), 78.0f);
  EXPECT_FLOAT_EQ(bar->mBounds.GetLeft(), 0.0f);
  EXPECT_FLOAT_EQ(bar->mBounds.GetRight(), 400.0f) << "now spans the width";
  EXPECT_EQ(right->mSideLayouts[EUIS_Top].mAlignmentElement, bar);
  EXPECT_EQ(right->mSideLayouts[EUIS_Top].mAlignmentSide, EUIS_Bottom);
  EXPECT_FLOAT_EQ(right->mSideLayouts[EUIS_Top].mNumber, 7.0f);
  // The rule has moved from the left side to the top, not been copied, so the old side must no
  // longer refer to the bar.
  EXPECT_NE(right->mSideLayouts[EUIS_Left].mAlignmentElement, bar);
}

TEST_F(UISeparatorTest, OutsideAContainerItDoesNothing)
{
  ZOUIDraggableSeparator* loose =
      static_cast<ZOUIDraggableSeparator*>(ZFCreateObject(ZOUIDraggableSeparator::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  loose->SetIsRoot(true);
  mRooted.push_back(loose);
  // Four different numbers make a swapped or rescaled edge visible when the bounds are checked
  // after the flip.
  loose->mBounds = ZCRect(1, 2, 3, 4);
  loose->mIsHorizontal = 1;
  loose->OnMemberVarChanged(u"mIsHorizontal");
  loose->CaptureSideLayouts();
  EXPECT_FLOAT_EQ(loose->mBounds.GetLeft(), 1.0f);
  EXPECT_FLOAT_EQ(loose->mBounds.GetBottom(), 4.0f);
}
}  // namespace
