// The element and the container on trees built in code: the draw-state search, rotations,
// drawing, element input, triggers, alignment clean-up, hit testing, focus searches, scroll
// extents and removal.
#include <gtest/gtest.h>

#include "tests/engine/ui/UITreeFixture.h"

namespace
{
using UIElementTest = ZTUITreeTest;

const ZCByteColor kRed(255, 0, 0, 255);
const ZCByteColor kGreen(0, 255, 0, 255);
const ZCByteColor kBlue(0, 0, 255, 255);

// The cases pin the order of the search: at one set of flags the element's own states are tried,
// then the skin's, and then bits are given up and both are tried again. So with flags 1 a skin
// state for 1 wins over an own state for 0, but loses to an own state for 1.
TEST_F(UIElementTest, DrawStateSearchLoosensOwnThenSkinStepByStep)
{
  struct Entry
  {
    bool skin;
    int32 flags;
  };
  struct Case
  {
    const char* name;
    std::vector<Entry> entries;
    int32 flags;
    int32 expected;  // index into entries, -1 none
  };
  const Case cases[] = {
      {"focused and pressed fall to the plain state", {{false, 0}}, 1 | 2, 0},
      {"keyboard focus alone uses the plain state", {{false, 0}}, 8, 0},
      {"bit 8 never counts", {{false, 1}}, 1 | 8, 0},
      {"extra bit falls back on the second pass", {{false, 0}}, 4, 0},
      {"pressed first drops only bit 2", {{false, 0}, {false, 1}}, 1 | 2, 1},
      {"a skin state for 1 beats an own state for 0", {{false, 0}, {true, 1}}, 1, 1},
      {"an own state for 1 beats a skin state for 1", {{true, 1}, {false, 1}}, 1, 1},
      {"no match at all", {{false, 2}}, 1, -1},
  };
  for (const Case& c : cases)
  {
    // Both sets are new for each case, so a state written by an earlier row cannot match in a
    // later one.
    ZCDrawStateInfos own{};
    ZCDrawStateInfos skin{};
    int32 ownCount = 0;
    int32 skinCount = 0;
    std::vector<ZCDrawStateInfo*> made;
    for (const Entry& e : c.entries)
    {
      // The entries are split over two arrays, but "made" keeps their table order, so "expected"
      // can name a slot in either. In the row with an own 0 and a skin 1, index 1 is the skin's
      // first slot.
      ZCDrawStateInfo& slot = e.skin ? skin.mDrawStateInfos[skinCount++] : own.mDrawStateInfos[ownCount++];
      SetState(slot, e.flags, kRed);
      made.push_back(&slot);
    }
    ZCDrawStateInfo* found = ZFFindDrawStateInfo(&own, c.flags, &skin);
    // The check compares addresses, so an equal state in the wrong set still fails. The test for a
    // negative index comes first because -1 cast to size_t would index far outside "made".
    EXPECT_EQ(found, c.expected < 0 ? nullptr : made[size_t(c.expected)]) << c.name;
  }
}

// Stored rotations stay from 0 up to but not including 360: 370 loses one turn, -90 gains one, and
// 720 becomes 0 rather than 360.
TEST_F(UIElementTest, RotationsWrapAndTinyAnglesTakeTheUnrotatedPath)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* element = Add(screen, ZCRect(0, 0, 10, 10));
  const struct
  {
    float set;
    float stored;
  } cases[] = {{370.0f, 10.0f}, {-90.0f, 270.0f}, {720.0f, 0.0f}};
  for (const auto& c : cases)
  {
    element->SetRotationDegrees(c.set);
    EXPECT_FLOAT_EQ(element->mRotationDegrees, c.stored) << c.set;
  }
  // A full turn is 65536 units, so 0.001 degrees is about 0.18 of a unit and is cut to 0, while 90
  // degrees is exactly a quarter, 16384.
  EXPECT_EQ(ZFUIDegreesToAngle(0.001f), 0);
  EXPECT_EQ(ZFUIDegreesToAngle(90.0f), 16384);
  // A half is added and the fraction cut, so 12.6 goes through 13.1 to 13. The scrolled drawing
  // test further down depends on the same result.
  const ZCVector2 rounded = ZFRound(ZCVector2(12.6f, -0.7f));
  EXPECT_FLOAT_EQ(rounded.mX, 13.0f);
  EXPECT_FLOAT_EQ(rounded.mY, 0.0f);  // -0.2 truncates toward zero
}

TEST_F(UIElementTest, DrawingFillsTheStateAndAnEmptyTextLeavesNothing)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* element = Add(screen, ZCRect(10, 20, 110, 60));
  SetState(element->mDrawStateInfos.mDrawStateInfos[0], 0, kRed);
  ZOFont* font = MakeFont();
  element->mDrawStateInfos.mDrawStateInfos[0].mTextFont = font;
  element->mDrawStateInfos.mDrawStateInfos[0].mTextColor = kGreen;
  {
    // Each draw gets its own drawer, so the vertex counts of the three texts do not add up.
    ZU2DDrawer drawer;
    element->Draw(&drawer);
    // The background about the centre (50, 20 halves), then nothing for a never-set text.
    ASSERT_EQ(drawer.mVertices.GetLength(), 4);
    // The bounds start at (10, 20), yet the first vertex is at 0: an element drawn directly gives
    // vertices relative to its own corner. The shift to its place comes from the container that
    // draws it.
    EXPECT_FLOAT_EQ(drawer.mVertices[0].mX, 0.0f);
    EXPECT_FLOAT_EQ(drawer.mVertices[0].mY, 0.0f);
    EXPECT_FLOAT_EQ(drawer.mVertices[3].mX, 100.0f);
  }
  element->SetText(ZUString(u"AB"));
  {
    ZU2DDrawer drawer;
    element->Draw(&drawer);
    EXPECT_GT(drawer.mVertices.GetLength(), 4);
  }
  element->SetText(ZUString(u""));
  {
    ZU2DDrawer drawer;
    element->Draw(&drawer);
    EXPECT_EQ(drawer.mVertices.GetLength(), 4) << "an emptied text draws nothing of the old one";
  }
  // Measuring without a state or a font gives 0.
  ZOUIElement* bare = Add(screen, ZCRect(0, 0, 5, 5));
  bare->SetText(ZUString(u"text"));
  EXPECT_EQ(bare->GetTextWidth(), 0.0f);
  EXPECT_EQ(bare->GetLineHeight(), 0.0f);
  // The text is empty by now, so the 12 comes from the font in the element's state and not from
  // any written line.
  EXPECT_FLOAT_EQ(element->GetLineHeight(), 12.0f);
}

TEST_F(UIElementTest, ABorderTextureWithoutWidthUsesQuarterWidthCorners)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* element = Add(screen, ZCRect(0, 0, 100, 100));
  ZCDrawStateInfo& state = element->mDrawStateInfos.mDrawStateInfos[0];
  // With alpha 0 the background adds no quad, which leaves all 32 vertices to the border: eight
  // pieces of four.
  SetState(state, 0, ZCByteColor(0, 0, 0, 0));
  state.mBorderColor = kBlue;
  state.mBorderTexture = Make(u"Border");
  ZU2DDrawer drawer;
  element->Draw(&drawer);
  ASSERT_EQ(drawer.mVertices.GetLength(), 32);  // eight pieces, no middle
  // The top-left corner spans 25 pixels.
  EXPECT_FLOAT_EQ(drawer.mVertices[0].mX, 0.0f);
  // No border width is set, so a corner takes a quarter of the element's width, 100 / 4 = 25.
  // Vertex 3 is the corner of the quad opposite vertex 0, so it gives the size of the piece.
  EXPECT_FLOAT_EQ(drawer.mVertices[3].mX, 25.0f);
  EXPECT_FLOAT_EQ(drawer.mVertices[3].mY, 25.0f);
}

// Tracking decides which of two inputs runs the command: the press on an untracked element, the
// click on a tracked one. Each refuses the other's input, so a press followed by its click runs
// the command once, not twice.
TEST_F(UIElementTest, ElementInputRunsCommandsByTrackingAndKind)
{
  ZOUIScreen* screen = MakeScreen();
  Push(screen);
  struct Case
  {
    const char* name;
    int32 tracked;
    int32 code;
    int32 kind;
    bool consumed;
    bool ran;
  };
  const Case cases[] = {
      {"untracked left press runs", 0, 2001, 0, true, true},
      {"tracked left press waits", 1, 2001, 0, false, false},
      {"tracked click runs", 1, 2006, 0, true, true},
      {"untracked click does nothing", 0, 2006, 0, false, false},
      {"double click asks the screen", 0, 2001, 4, false, false},
      {"right release on a tracked element never opens the menu", 1, 2002, 1, false, false},
  };
  for (const Case& c : cases)
  {
    ZOUIElement* element = Add(screen, ZCRect(0, 0, 10, 10));
    element->mShouldBeButtonTracked = c.tracked;
    element->mToExecute = ZUString(u"SET Zarnith mTimeBetweenGC 7");
    // The menu is enabled and has an item in every row, so the refused right release cannot be put
    // down to an empty menu.
    element->mUseRightClickPopUpMenu = 1;
    element->mRightClickPopUpMenuItems.Append(ZCPopupMenuItem{});
    // The command record outlives a row and must be emptied before each one, or the count below
    // would include earlier commands.
    Commands().clear();
    EXPECT_EQ(element->HandleInput(0, c.code, c.kind, 1.0f), c.consumed) << c.name;
    EXPECT_EQ(Commands().size(), c.ran ? 1u : 0u) << c.name;
  }
  // In edit mode nothing reacts.
  ZOUIElement* editing = Add(screen, ZCRect(0, 0, 10, 10));
  editing->mToExecute = ZUString(u"X");
  editing->SetIsInEditMode(true);
  EXPECT_FALSE(editing->HandleInput(0, 2001, 0, 1.0f));
}

TEST_F(UIElementTest, InputTriggersFireByCodeWithGamepadAliases)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* element = Add(screen, ZCRect(0, 0, 10, 10));
  ZOSTHandleInput* handle = ZFCreateObjectOfClass<ZOSTHandleInput>(ZUID(), element);
  handle->mIsTriggerable = 1;
  // The entry pairs code 1000 with kind 0, so the release of the same button, kind 1, misses it.
  // Code 3004 is not listed and fires because it is read as 1000.
  handle->mHandleableInputs.Append(ZCHandleableInput{1000, 0});
  ZOSTClicked* clicked = ZFCreateObjectOfClass<ZOSTClicked>(ZUID(), element);
  clicked->mIsTriggerable = 1;
  element->mStrudelPieces.Append(handle);
  element->mStrudelPieces.Append(clicked);
  // The result is true when at least one trigger fired, without telling which. Codes 2006 and 13
  // are not in the handle's list, so those rows rest on "clicked" alone; it fires in both, so
  // firing once does not use it up.
  const struct
  {
    int32 code;
    int32 kind;
    bool fired;
  } cases[] = {
      {3004, 0, true},   // generic button 1 reads as pad A
      {1000, 0, true},   // pad A press: both
      {1000, 1, false},  // a release fires neither
      {2006, 0, true},   // click: ZOSTClicked
      {13, 0, true},     // Enter: ZOSTClicked
      {14, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(element->FireInputTriggers(0, c.code, c.kind), c.fired) << c.code << "/" << c.kind;
}

TEST_F(UIElementTest, AnAlignmentToARemovedSiblingIsDroppedAndThePlaceRecaptured)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* anchor = Add(screen, ZCRect(0, 0, 50, 20));
  ZOUIElement* element = Add(screen, ZCRect(60, 0, 100, 20));
  // The left side sits 10 to the right of the anchor's right edge: 50 + 10 = 60, where the element
  // already is.
  element->mSideLayouts[EUIS_Left] = ZCSideLayout{1, 10.0f, anchor, EUIS_Right, 0};
  screen->RemoveUIElement(anchor);
  // Removal marks the anchor as garbage but does not free it at once, so it can still be read
  // here.
  EXPECT_TRUE(anchor->IsGarbage());
  element->ValidateAlignmentElements();
  EXPECT_EQ(element->mSideLayouts[EUIS_Left].mAlignmentElement, nullptr);
  // The number changes meaning along with the alignment: it was 10 from the anchor and is now 60
  // from the container's left. Had the 10 been kept, the element would jump from 60 to 10.
  EXPECT_FLOAT_EQ(element->mSideLayouts[EUIS_Left].mNumber, 60.0f);
  EXPECT_FLOAT_EQ(element->mBounds.GetLeft(), 60.0f);
}

using UIContainerTest = ZTUITreeTest;

// The collapsed count limits drawing and hit testing alike, and covers the children added first.
TEST_F(UIContainerTest, ACollapsedContainerShowsItsPrefix)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIContainer* container = Add<ZOUIContainer>(screen, ZCRect(0, 0, 100, 100));
  container->mCollapsedElementCount = 2;
  for (int32 i = 0; i < 5; ++i)
    SetState(Add(container, ZCRect(0, float(i) * 10, 10, float(i) * 10 + 10))->mDrawStateInfos.mDrawStateInfos[0], 0,
             kRed);
  container->mIsCollapsed = 1;
  EXPECT_EQ(container->GetVisibleElementCount(), 2);
  // Each child draws at its own origin, which the drawer flushes apart: one draw per child.
  ClearCalls();
  ZU2DDrawer drawer;
  container->Draw(&drawer);
  // The last child's quad is still waiting in the batch, so without this flush its draw call would
  // be missing from the count.
  drawer.Flush();
  EXPECT_EQ(CallsNamed("DrawIndexedPrimitiveUP").size(), 2u);
  // y 35 lies in the fourth child (30 to 40), past the two that show, so the hit falls through to
  // the container.
  EXPECT_EQ(container->FindElementAtPoint(ZCVector2(5, 35)), container) << "a hidden child is not hit";
  // Fewer children than the count: all show.
  ZOUIContainer* small = Add<ZOUIContainer>(screen, ZCRect(0, 0, 100, 100));
  small->mCollapsedElementCount = 2;
  small->mIsCollapsed = 1;
  Add(small, ZCRect(0, 0, 10, 10));
  // The count is an upper limit: the smaller of 2 and the single child is 1.
  EXPECT_EQ(small->GetVisibleElementCount(), 1);
}

TEST_F(UIContainerTest, HitTestingFindsTheTopmostChildOrTheContainer)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* below = Add(screen, ZCRect(0, 0, 50, 50));
  ZOUIElement* above = Add(screen, ZCRect(25, 25, 75, 75));
  ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(100, 0, 200, 100));
  // The scroll offset is added to a point before the children are tested. The point (110, 15) is
  // (10, 15) inside the box and (10, 65) in its content, which hits "inner" at y 60 to 80.
  box->mScrollOffset = ZCVector2(0, 50);
  ZOUIElement* inner = Add(box, ZCRect(0, 60, 20, 80));
  ZOUIElement* ignored = Add(screen, ZCRect(300, 0, 350, 50));
  // A point over this element gives the screen behind it, although it lies within the element's
  // bounds.
  ignored->mIgnoreWhenRolledOver = 1;
  const struct
  {
    ZCVector2 point;
    ZOUIElement* expected;
  } cases[] = {
      {ZCVector2(10, 10), below},    {ZCVector2(30, 30), above},       {ZCVector2(110, 15), inner},
      {ZCVector2(150, 90), box},     {ZCVector2(310, 10), screen},     {ZCVector2(900, 900), screen},
      {ZCVector2(50, 50), above},  // edges count
  };
  for (const auto& c : cases)
    EXPECT_EQ(screen->FindElementAtPoint(c.point), c.expected) << c.point.mX << "," << c.point.mY;
}

// A score is minus the gap between the facing edges, plus 10000 if the candidate overlaps on the
// other axis and reaches further in the direction. For 160 against the right edge 150 that is
// 10000 - 10 = 9990. A left edge at 120 gives a gap of -30 and so 10030, while the candidate
// ending at 140 gets no bonus and keeps 60.
TEST_F(UIContainerTest, DirectionalScoresPreferTheNearestOverlappingCandidate)
{
  const ZCRect current(100, 0, 150, 20);
  const struct
  {
    ZCRect candidate;
    // 0 searches to the left and 2 to the right.
    int32 direction;
    float score;
  } cases[] = {
      {ZCRect(160, 0, 200, 20), 2, 9990.0f},
      {ZCRect(300, 0, 340, 20), 2, 9850.0f},
      {ZCRect(160, 30, 200, 50), 2, -10.0f},
      {ZCRect(40, 0, 90, 20), 0, 9990.0f},
      {ZCRect(120, 0, 170, 20), 2, 10030.0f},  // overlapping but reaching further right
      {ZCRect(90, 0, 140, 20), 2, 60.0f},  // overlapping and short of the current right edge
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(ZOUIContainer::ScoreInDirection(c.candidate, current, c.direction), c.score)
        << c.candidate.GetLeft() << " dir " << c.direction;
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* from = Add(screen, current);
  ZOUIElement* near = Add(screen, ZCRect(160, 0, 200, 20));
  Add(screen, ZCRect(300, 0, 340, 20));
  Add(screen, ZCRect(160, 30, 200, 50));
  ZOUIElement* best = nullptr;
  // The start lies below the scores of the candidates here, even the -10 of the one on another
  // row, so the first one met can replace it.
  float bestScore = -1000.0f;
  screen->FindBestInDirection(from, current, 2, best, bestScore);
  EXPECT_EQ(best, near);
}

TEST_F(UIContainerTest, ScrollExtentsRoundUpToTheIncrementPerAxis)
{
  const struct
  {
    ZCVector2 increment;
    float maxX;
  } cases[] = {
      {ZCVector2(20, 20), 220.0f},  // 10 + 500 - 300 = 210, up to 220
      {ZCVector2(0, 20), 210.0f},   // a zero step leaves the axis unrounded
  };
  for (const auto& c : cases)
  {
    ZOUIScreen* screen = MakeScreen();
    ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(0, 0, 300, 100));
    box->mMaxScrollPadding = ZCVector2(10, 0);
    box->mScrollIncrement = c.increment;
    Add(box, ZCRect(400, 0, 500, 50));
    // Both values are out of range on purpose: the layout must pull 1000 back to the maximum and
    // -5 up to 0.
    box->mScrollOffset = ZCVector2(1000, -5);
    box->Layout(true);
    EXPECT_FLOAT_EQ(box->mMaxScrollOffset.mX, c.maxX);
    // The child ends at 50 in a box 100 high, so the sum is -50. The maximum stops at 0, as a
    // negative one would leave no valid offset.
    EXPECT_FLOAT_EQ(box->mMaxScrollOffset.mY, 0.0f);
    EXPECT_FLOAT_EQ(box->mScrollOffset.mX, c.maxX);
    EXPECT_FLOAT_EQ(box->mScrollOffset.mY, 0.0f);
  }
}

TEST_F(UIContainerTest, ScrolledChildrenDrawAtRoundedOffsetsAndClip)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(0, 0, 100, 100));
  ZOUIElement* inside = Add(box, ZCRect(20, 0, 40, 10));
  SetState(inside->mDrawStateInfos.mDrawStateInfos[0], 0, kRed);
  box->mScrollOffset = ZCVector2(12.6f, 0);
  {
    ZU2DDrawer drawer;
    box->Draw(&drawer);
    ASSERT_EQ(drawer.mVertices.GetLength(), 4);
    // Unrounded, the child would start at 7.4, between two pixels.
    EXPECT_FLOAT_EQ(drawer.mVertices[0].mX, 7.0f) << "20 less the offset rounded to 13";
  }
  // Clipping: a child scrolled out is skipped, one half inside is drawn (and clipped).
  box->mClipsElements = 1;
  ZOUIElement* outside = Add(box, ZCRect(300, 0, 320, 10));
  // At the rounded offset this child spans 87 to 117, across the box's right edge at 100. The one
  // before it spans 287 to 307, wholly outside.
  ZOUIElement* half = Add(box, ZCRect(100, 0, 130, 10));
  SetState(outside->mDrawStateInfos.mDrawStateInfos[0], 0, kGreen);
  SetState(half->mDrawStateInfos.mDrawStateInfos[0], 0, kBlue);
  ClearCalls();
  ZU2DDrawer drawer;
  box->Draw(&drawer);
  drawer.Flush();
  // The two draws are "inside" and "half".
  EXPECT_EQ(CallsNamed("DrawIndexedPrimitiveUP").size(), 2u);
}

TEST_F(UIContainerTest, RemovingAContainerClearsFocusInsideIt)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(0, 0, 100, 100), false);
  ZOUIElement* child = Add(box, ZCRect(0, 0, 10, 10));
  // This must be set before the screen is pushed, since the push is what hands out the focus.
  child->mAcceptsKeyboardFocus = 1;
  Push(screen);
  // Without a focus to begin with, the null checks after the removal would prove nothing.
  ASSERT_EQ(screen->mFocusedElement, child);
  ASSERT_EQ(screen->mKeyboardFocusedElement, child);
  // The box is removed, not the focused child, so the clean-up has to find a focus held deeper in
  // the tree.
  screen->RemoveUIElement(box);
  EXPECT_EQ(screen->mFocusedElement, nullptr);
  EXPECT_EQ(screen->mKeyboardFocusedElement, nullptr);
  EXPECT_TRUE(box->IsGarbage());
  EXPECT_TRUE(child->IsGarbage());
  EXPECT_EQ(box->mUIContainer, nullptr);
}

// The order runs depth first through the tree: going on from "nested" leaves the box for "last",
// and going back from "last" enters the box again. With no start, the search begins at the end
// that suits the direction.
TEST_F(UIContainerTest, FindNextVisitsEveryChildAndWrapsThroughTheScreen)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUITextEdit* first = Add<ZOUITextEdit>(screen, ZCRect(0, 0, 10, 10));
  ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(0, 20, 100, 100), false);
  box->mCollapsedElementCount = 0;
  ZOUITextEdit* nested = Add<ZOUITextEdit>(box, ZCRect(0, 0, 10, 10));
  ZOUITextEdit* last = Add<ZOUITextEdit>(screen, ZCRect(0, 200, 10, 210));
  for (ZOUIElement* e : {static_cast<ZOUIElement*>(first), static_cast<ZOUIElement*>(nested),
                         static_cast<ZOUIElement*>(last)})
    e->mAcceptsKeyboardFocus = 1;
  const struct
  {
    ZOUIElement* start;
    int32 direction;
    ZOUIElement* expected;
  } cases[] = {
      {first, 1, nested},
      {nested, 1, last},
      {last, -1, nested},
      {nullptr, 1, first},
      {nullptr, -1, last},
  };
  for (const auto& c : cases)
  {
    // Starts as false again for each row, so no search inherits the progress of the one before.
    bool passed = false;
    // The class filter also keeps the box itself out of the results, as it is a plain container
    // and not a text edit.
    EXPECT_EQ(screen->FindNext(c.start, passed, true, ZOUITextEdit::sClass, c.direction), c.expected);
  }
}
}  // namespace
