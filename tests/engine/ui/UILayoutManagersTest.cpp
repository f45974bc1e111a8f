// The layout managers on containers built in code: side rules with alignment chains, cycles and
// invisible links; container self-sizing; menu stacking; grid wrapping.
#include <gtest/gtest.h>

#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// Builds small element trees in code, runs one layout manager over a container and compares the
// bounds it writes with values worked out by hand. MakeBox puts a container on a new screen and
// gives it a manager class, Sides fills in an element's four rules, and a call to Layout then
// places the children. Menu and Grid return the template objects of their manager classes. The
// tests write settings such as padding there, so TearDown clears them before the base fixture is
// torn down, or one test's padding would move the items of the next.
class UILayoutManagersTest : public ZTUITreeTest
{
protected:
  ZOUIContainer* MakeBox(ZOClass* inManager, const ZCRect& inBounds)
  {
    ZOUIScreen* screen = MakeScreen();
    ZOUIContainer* box = Add<ZOUIContainer>(screen, inBounds, false);
    box->mLayoutManagerClass = inManager;
    return box;
  }
  static void Sides(ZOUIElement* ioElement, const ZCSideLayout (&inSides)[4])
  {
    for (int32 i = 0; i < 4; ++i)
      ioElement->mSideLayouts[i] = inSides[i];
  }
  static ZOUIMenuLayoutManager* Menu()
  {
    return static_cast<ZOUIMenuLayoutManager*>(ZOUIMenuLayoutManager::sClass->mObjectTemplate);
  }
  static ZOUIGridMenuLayoutManager* Grid()
  {
    return static_cast<ZOUIGridMenuLayoutManager*>(ZOUIGridMenuLayoutManager::sClass->mObjectTemplate);
  }
  void TearDown() override
  {
    // The templates are shared: put their settings back.
    for (ZOUIMenuLayoutManager* manager : {Menu(), static_cast<ZOUIMenuLayoutManager*>(Grid())})
    {
      manager->mYPadding = 0.0f;
      manager->mShouldCenterX = manager->mShouldCenterY = 0;
      manager->mShouldStretchContentsX = manager->mShouldStretchContainerX = manager->mShouldStretchContainerY = 0;
    }
    Grid()->mNumItemsPerRow = 0;
    Grid()->mXPadding = 0.0f;
    ZTUITreeTest::TearDown();
  }
};

TEST_F(UILayoutManagersTest, UberRulesPlaceByFractionPixelsAndAlignment)
{
  // Fractions are taken of the container's size: a's left is 0.25 * 200 = 50, its right 0.5 * 200
  // = 100, its bottom 0.5 * 100 = 50. Rule kind 1 adds pixels, so its top is 10.
  ZOUIContainer* box = MakeBox(ZOUIUberLayoutManager::sClass, ZCRect(0, 0, 200, 100));
  ZOUIElement* a = Add(box, ZCRect(0, 0, 0, 0));
  ZOUIElement* b = Add(box, ZCRect(0, 0, 0, 0));
  // b first in the list would need a: it is resolved on demand.
  std::swap(box->mUIElements[0], box->mUIElements[1]);
  Sides(a, {{0, 0.25f, nullptr, 0, 0}, {1, 10.0f, nullptr, 0, 0}, {0, 0.5f, nullptr, 0, 0}, {0, 0.5f, nullptr, 0, 0}});
  // Kind 2 scales the size of the element aligned to: b's right is a's right, 100, plus 0.5 * a's
  // width of 50, so 125. Its bottom is measured from its own top: 10 + 20 = 30.
  Sides(b, {{1, 5.0f, a, EUIS_Right, 0}, {1, 0.0f, a, EUIS_Top, 0}, {2, 0.5f, a, EUIS_Right, 0},
            {1, 20.0f, b, EUIS_Top, 0}});
  box->Layout(true);
  EXPECT_FLOAT_EQ(a->mBounds.GetLeft(), 50.0f);
  EXPECT_FLOAT_EQ(a->mBounds.GetTop(), 10.0f);
  EXPECT_FLOAT_EQ(a->mBounds.GetRight(), 100.0f);
  EXPECT_FLOAT_EQ(a->mBounds.GetBottom(), 50.0f);
  EXPECT_FLOAT_EQ(b->mBounds.GetLeft(), 105.0f);
  EXPECT_FLOAT_EQ(b->mBounds.GetTop(), 10.0f);
  EXPECT_FLOAT_EQ(b->mBounds.GetRight(), 0.5f * 50.0f + 100.0f);
  EXPECT_FLOAT_EQ(b->mBounds.GetBottom(), 30.0f) << "aligned to its own top, already placed";
  EXPECT_FLOAT_EQ(b->mHeight, 20.0f);
}

// A child aligned to its container while the container itself is not placed (its own rule
// aligns it to a sibling in its parent): the container's bounds count as given, nothing stops.
TEST_F(UILayoutManagersTest, AChildAlignedToAnUnplacedContainerTakesItsBoundsAsGiven)
{
  for (bool clamp : {true, false})
  {
    ZOUIScreen* screen = MakeScreen();
    ZOUIElement* anchor = Add(screen, ZCRect(0, 0, 20, 20));
    ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(0, 0, 200, 100), false);
    box->mLayoutManagerClass = ZOUIUberLayoutManager::sClass;
    // This rule names a sibling in the screen, which the box's own manager does not place. Laying
    // out the box alone must therefore not try to resolve it.
    box->mSideLayouts[EUIS_Left] = ZCSideLayout{1, 0.0f, anchor, EUIS_Right, 0};
    ZOUIElement* child = Add(box, ZCRect(0, 0, 10, 10));
    child->mSideLayouts[EUIS_Left] = ZCSideLayout{1, -30.0f, box, EUIS_Right, 0};
    child->mSideLayouts[EUIS_Right] = ZCSideLayout{1, -10.0f, box, EUIS_Right, 0};
    // Stage 0 marks the box as not placed; a finished element has stage 2.
    box->mLayoutStage = 0;
    box->Layout(clamp);
    // Both rules count from the box's given right edge of 200: 200 - 30 = 170 and 200 - 10 = 190.
    EXPECT_FLOAT_EQ(child->mBounds.GetLeft(), 170.0f) << clamp;
    EXPECT_FLOAT_EQ(child->mBounds.GetRight(), 190.0f) << clamp;
    // Unlike a real cycle, this alignment must survive the layout, so the pointer is still set.
    EXPECT_EQ(child->mSideLayouts[EUIS_Left].mAlignmentElement, box);
  }
}

TEST_F(UILayoutManagersTest, CyclesBreakOneAlignmentForGood)
{
  ZOUIContainer* box = MakeBox(ZOUIUberLayoutManager::sClass, ZCRect(0, 0, 200, 100));
  ZOUIElement* a = Add(box, ZCRect(0, 0, 10, 10));
  ZOUIElement* b = Add(box, ZCRect(0, 0, 10, 10));
  // Each left edge waits for the other's right edge, so neither can be placed first.
  a->mSideLayouts[EUIS_Left] = ZCSideLayout{1, 1.0f, b, EUIS_Right, 0};
  b->mSideLayouts[EUIS_Left] = ZCSideLayout{1, 1.0f, a, EUIS_Right, 0};
  box->Layout(true);
  // The two comparisons add up to the number of broken links. Which of the two is given up is left
  // open; exactly one must be, because the rule is changed in the element itself and stays changed
  // for later layouts.
  const int32 broken = (a->mSideLayouts[EUIS_Left].mAlignmentElement == nullptr) +
                       (b->mSideLayouts[EUIS_Left].mAlignmentElement == nullptr);
  EXPECT_EQ(broken, 1);
  EXPECT_EQ(a->mLayoutStage, 2);
  EXPECT_EQ(b->mLayoutStage, 2);
  // Aligned to its own later side: broken as well.
  ZOUIElement* self = Add(box, ZCRect(0, 0, 10, 10));
  // An element may align to its own side only when that side is placed earlier. Bottom comes after
  // top, so this rule waits on itself, while a bottom aligned to its own top is fine.
  self->mSideLayouts[EUIS_Top] = ZCSideLayout{1, 0.0f, self, EUIS_Bottom, 0};
  box->Layout(true);
  EXPECT_EQ(self->mSideLayouts[EUIS_Top].mAlignmentElement, nullptr);
}

TEST_F(UILayoutManagersTest, AnInvisibleLinkPassesTheAlignmentOn)
{
  ZOUIContainer* box = MakeBox(ZOUIUberLayoutManager::sClass, ZCRect(0, 0, 300, 100));
  ZOUIElement* base = Add(box, ZCRect(0, 0, 40, 10));
  ZOUIElement* hidden = Add(box, ZCRect(0, 0, 10, 10));
  ZOUIElement* element = Add(box, ZCRect(0, 0, 10, 10));
  Sides(base, {{1, 0.0f, nullptr, 0, 0}, {1, 0.0f, nullptr, 0, 0}, {1, 40.0f, nullptr, 0, 0}, {1, 10.0f, nullptr, 0, 0}});
  hidden->mIsVisible = 0;
  // The rule sits on the hidden element's left, yet the next element asks for its right. The
  // request goes on to base's right edge at 40, so the hidden element's own width adds nothing: 40
  // + 5 = 45, and 45 + 20 = 65 for the right.
  hidden->mSideLayouts[EUIS_Left] = ZCSideLayout{1, 0.0f, base, EUIS_Right, 0};
  Sides(element, {{1, 5.0f, hidden, EUIS_Right, 0}, {1, 0.0f, nullptr, 0, 0}, {1, 20.0f, element, EUIS_Left, 0},
                  {1, 10.0f, nullptr, 0, 0}});
  box->Layout(true);
  EXPECT_FLOAT_EQ(element->mBounds.GetLeft(), 45.0f);
  EXPECT_FLOAT_EQ(element->mBounds.GetRight(), 65.0f);
}

TEST_F(UILayoutManagersTest, SelfSizingTakesTheChildrensExtentFromTheOppositeSide)
{
  const struct
  {
    int32 side;
    ZCRect expected;
  } cases[] = {
      {EUIS_Right, ZCRect(10, 10, 80, 100)},
      {EUIS_Bottom, ZCRect(10, 10, 200, 50)},
      // Left and top measure back from the right and bottom and keep a usable size.
      {EUIS_Left, ZCRect(200 - 0, 10, 200, 100)},
  };
  for (const auto& c : cases)
  {
    // A new box for each case, since self-sizing overwrites the bounds it starts from.
    ZOUIContainer* box = MakeBox(ZOUIUberLayoutManager::sClass, ZCRect(10, 10, 200, 100));
    box->mSideLayouts[c.side].mShouldStretch = 1;
    ZOUIElement* child = Add(box, ZCRect(0, 0, 0, 0));
    // The child's far edges lie 70 and 40 from the box's corner at (10, 10), so a stretched right
    // becomes 10 + 70 = 80 and a stretched bottom 10 + 40 = 50.
    Sides(child, {{1, 5.0f, nullptr, 0, 0}, {1, 5.0f, nullptr, 0, 0}, {1, 70.0f, nullptr, 0, 0},
                  {1, 40.0f, nullptr, 0, 0}});
    ZOUILayoutManager* manager = static_cast<ZOUILayoutManager*>(ZOUIUberLayoutManager::sClass->mObjectTemplate);
    // Calls the manager directly, without going through the box's own Layout.
    manager->LayoutContainer(box, false);
    EXPECT_FLOAT_EQ(box->mBounds.GetLeft(), c.expected.GetLeft()) << c.side;
    EXPECT_FLOAT_EQ(box->mBounds.GetTop(), c.expected.GetTop()) << c.side;
    EXPECT_FLOAT_EQ(box->mBounds.GetRight(), c.expected.GetRight()) << c.side;
    EXPECT_FLOAT_EQ(box->mBounds.GetBottom(), c.expected.GetBottom()) << c.side;
    // In the left case the expected left meets the right at 200, so the width may shrink to
    // nothing but must not turn negative.
    EXPECT_GE(box->mWidth, 0.0f) << c.side;
  }
}

TEST_F(UILayoutManagersTest, MenuStacksCentredElements)
{
  Menu()->mYPadding = 5.0f;
  Menu()->mShouldCenterY = 1;
  ZOUIContainer* box = MakeBox(ZOUIMenuLayoutManager::sClass, ZCRect(0, 0, 100, 100));
  const float heights[] = {10, 20, 30};
  std::vector<ZOUIElement*> items;
  for (float h : heights)
    items.push_back(Add(box, ZCRect(7, 0, 27, h)));
  box->Layout(true);
  // The heights add up to 60 and the two gaps to 10, which leaves 30 of the 100 free, half of it
  // above. The tops are then 15, 15 + 10 + 5 = 30 and 30 + 20 + 5 = 55. Padding counts between
  // items only.
  const float tops[] = {15, 30, 55};
  for (size_t i = 0; i < items.size(); ++i)
  {
    EXPECT_FLOAT_EQ(items[i]->mBounds.GetTop(), tops[i]) << i;
    // Centring is on for Y alone, so the items keep the left they were given.
    EXPECT_FLOAT_EQ(items[i]->mBounds.GetLeft(), 7.0f) << i;
  }
}

TEST_F(UILayoutManagersTest, GridWrapsByCountOrByWidth)
{
  const struct
  {
    int32 perRow;
    float width;
    // A new row starts 20 + 2 below the last: 2, 24, 46. At width 70 the cells span 3 to 33 and 36
    // to 66, and a third would end at 99, so two fit. At width 1000 all five would fit, so there
    // the count alone wraps.
    std::vector<float> rowsY;
  } cases[] = {
      {3, 1000.0f, {2, 2, 2, 24, 24}},
      {0, 70.0f, {2, 2, 24, 24, 46}},  // a cell whose right would reach 70 wraps
  };
  for (const auto& c : cases)
  {
    Grid()->mNumItemsPerRow = c.perRow;
    Grid()->mXPadding = 3.0f;
    Grid()->mYPadding = 2.0f;
    ZOUIContainer* box = MakeBox(ZOUIGridMenuLayoutManager::sClass, ZCRect(0, 0, c.width, 500));
    std::vector<ZOUIElement*> items;
    for (int32 i = 0; i < 5; ++i)
    {
      ZOUIElement* item = Add(box, ZCRect(0, 0, 0, 0));
      // The items start with empty bounds; the grid takes a cell's width and height from the
      // numbers in its right and bottom rules.
      item->mSideLayouts[EUIS_Right].mNumber = 30.0f;
      item->mSideLayouts[EUIS_Bottom].mNumber = 20.0f;
      items.push_back(item);
    }
    box->Layout(true);
    for (size_t i = 0; i < items.size(); ++i)
      EXPECT_FLOAT_EQ(items[i]->mBounds.GetTop(), c.rowsY[i]) << c.perRow << " item " << i;
    EXPECT_FLOAT_EQ(items[0]->mBounds.GetLeft(), 3.0f);
    EXPECT_FLOAT_EQ(items[c.perRow == 3 ? 3 : 2]->mBounds.GetLeft(), 3.0f) << "each row starts at the padding";
  }
}

using UILayoutManagersDeathTest = UILayoutManagersTest;

TEST_F(UILayoutManagersDeathTest, AnAlignmentOutsideTheContainerStops)
{
  // The suite's name ends in DeathTest, which makes googletest run it before the ordinary suites.
  ZOUIContainer* box = MakeBox(ZOUIUberLayoutManager::sClass, ZCRect(0, 0, 100, 100));
  ZOUIContainer* other = MakeBox(ZOUIUberLayoutManager::sClass, ZCRect(0, 0, 100, 100));
  ZOUIElement* stranger = Add(other, ZCRect(0, 0, 10, 10));
  ZOUIElement* element = Add(box, ZCRect(0, 0, 10, 10));
  element->mSideLayouts[EUIS_Left] = ZCSideLayout{1, 0.0f, stranger, EUIS_Right, 0};
  // The statement runs in a child process, so clearing the hook there leaves this process's hook
  // and box as they were.
  EXPECT_DEATH((ZFSetFatalErrorHook(nullptr), box->Layout(true)), "alignmentElement->mUIContainer == inContainer");
  // Created inside other, so box is not its local container and must refuse it.
  ZOUIElement* loose = static_cast<ZOUIElement*>(ZFCreateObject(ZOUIElement::sClass, ZUID(), other, nullptr, nullptr, 0));
  EXPECT_DEATH((ZFSetFatalErrorHook(nullptr), box->AddUIElement(loose, -1)), "inUIElement->mLocalContainer == this");
  // The add ran in the child process only, so here the element is in no list and is marked as
  // garbage by hand.
  loose->SetIsGarbage(true);
}
}  // namespace
