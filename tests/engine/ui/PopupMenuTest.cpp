// Pop-up menus on the headless window manager: building, placing and scrolling a menu, its
// entries' texts and looks, choosing an entry, sub-menus on hover, menu buttons and the
// right-click menu of an element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/DisplaySettings.h"
#include "engine/ui/UIPopupMenus.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIScrollBar.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// A fixed size handed to the menus through the object hooks, so that the expected icon column
// width can be computed in the tests.
constexpr float kNubbin = 20.0f;

float Nubbin()
{
  return kNubbin;
}

struct ZTCallbackCall
{
  void* mTarget;
  ZOUIElement* mEntry;
  int32 mController;
};
// The callback is a plain function with no state of its own, so its calls are collected in a
// global. It is cleared in SetUp and before each case that counts calls.
std::vector<ZTCallbackCall> gCalls;

void RecordCall(void* inTarget, ZOUIElement* inEntry, int32 inController)
{
  gCalls.push_back({inTarget, inEntry, inController});
}

// Takes every command it is offered.
class ZTTakingHandler : public ZOUIEventHandler
{
public:
  // Returning true claims the command, so the engine must not run it as well; the tests compare
  // this list with Commands() to see who got it.
  bool HandleCommand(ZOUIElement*, const ZUString& inCommand) override
  {
    mTaken.push_back(inCommand.GetCString());
    return true;
  }
  std::vector<std::u16string> mTaken;
};

class PopupMenuTest : public ZTUITreeTest
{
protected:
  // The screen size, the object hooks and the entry class's template are shared by the whole
  // process. Each is saved before it is changed and put back in TearDown.
  void SetUp() override
  {
    ZTUITreeTest::SetUp();
    mSavedWidth = gScreenWidth;
    mSavedHeight = gScreenHeight;
    // With no other limit set, 800 by 600 is the work area that the expected positions are
    // computed from.
    gScreenWidth = 800;
    gScreenHeight = 600;
    mSavedObjectHooks = gUIEngineObjectHooks;
    gUIEngineObjectHooks.mGetMenuNubbinSize = Nubbin;
    gCalls.clear();
    // Entries take their font and colours from their class's template.
    mTemplate = static_cast<ZOUIElement*>(ZOUIPopupMenuItem::sClass->mObjectTemplate);
    ASSERT_NE(mTemplate, nullptr);
    // This is a copy, while the variable below is a reference into the template, so the copy must
    // be taken before the reference is written through.
    mSavedState = mTemplate->mDrawStateInfos.mDrawStateInfos[0];
    mSavedVisible = mTemplate->mIsVisible;
    ZCDrawStateInfo& state = mTemplate->mDrawStateInfos.mDrawStateInfos[0];
    state.mShouldUseThisStateDrawInfo = 1;
    state.mTextFont = MakeFont();
    state.mTextColor = ZCByteColor(10, 20, 30, 255);
    mTemplate->mIsVisible = 1;
  }

  void TearDown() override
  {
    // The template outlives the test, so it must not go on pointing to the font made in SetUp. It
    // is restored before the base class tears down.
    mTemplate->mDrawStateInfos.mDrawStateInfos[0] = mSavedState;
    mTemplate->mIsVisible = mSavedVisible;
    gUIEngineObjectHooks = mSavedObjectHooks;
    gScreenWidth = mSavedWidth;
    gScreenHeight = mSavedHeight;
    ZTUITreeTest::TearDown();
  }

  // Makes records with only a text; the braces zero or default the other fields, and a test then
  // sets just the ones it is about.
  static ZUArray<ZCPopupMenuItem> Items(const std::vector<std::u16string>& inTexts)
  {
    ZUArray<ZCPopupMenuItem> items;
    for (const std::u16string& text : inTexts)
    {
      ZCPopupMenuItem item{};
      item.mText = ZUString(text.c_str());
      items.Append(item);
    }
    return items;
  }

  // The records are passed by reference because showing a menu can change them: an empty text is
  // filled in, and the recent files replace a sub-menu. Tests read the array again afterwards.
  ZUPlatformWindow* Show(ZUArray<ZCPopupMenuItem>& ioItems, const ZCRect& inAnchor, int32 inStart = 0,
                         ZUPlatformWindow* inParent = nullptr, ZOObject* inOwner = nullptr)
  {
    return mManager->ShowPopupMenu(inAnchor.mTopLeft, inAnchor, ioItems, inOwner, inStart, inParent);
  }

  static ZCVector2 Position(ZUPlatformWindow* inWindow)
  {
    ZCVector2 at(0, 0);
    inWindow->GetPosition(at, false);
    return at;
  }

  // Relies on the container being the first element of the menu's screen; a window without a
  // screen gives null.
  static ZOUIContainer* MenuContainer(ZUPlatformWindow* inWindow)
  {
    ZOUIScreen* screen = inWindow->GetBottomScreen();
    return screen ? static_cast<ZOUIContainer*>(screen->mUIElements[0]) : nullptr;
  }

  // The index is that of the record, since separators and empty records get entries too. The
  // container is not checked here, so the window must have been shown successfully.
  static ZOUIPopupMenuItem* Entry(ZUPlatformWindow* inWindow, int32 inIndex)
  {
    return static_cast<ZOUIPopupMenuItem*>(MenuContainer(inWindow)->mUIElements[inIndex]);
  }

  // One entry's height plus the pixel between entries.
  float Row()
  {
    // The row height depends on the font, so it is measured on a throwaway menu instead of being
    // written down as a number.
    ZUArray<ZCPopupMenuItem> items = Items({u"x"});
    ZUPlatformWindow* window = Show(items, ZCRect(300, 300, 300, 300));
    const float row = Entry(window, 0)->GetLineHeight() + 1.0f;
    // Setting the flag only asks for the close; the window goes when the manager next renders its
    // windows.
    window->mIsCloseRequested = 1;
    mManager->RenderWindows();
    return row;
  }

  int32 mSavedWidth = 0;
  int32 mSavedHeight = 0;
  ZCUIEngineObjectHooks mSavedObjectHooks = kDefaultUIEngineObjectHooks;
  ZOUIElement* mTemplate = nullptr;
  ZCDrawStateInfo mSavedState;
  int32 mSavedVisible = 0;
};

// Each case changes one thing about the anchor, the start entry or the screen. With a line height
// of 12 a row would be 13, so three entries would be 39 high.
TEST_F(PopupMenuTest, MenusArePlacedSizedAndKeptInTheWorkArea)
{
  const float row = Row();
  ASSERT_GT(row, 1.0f);
  const struct
  {
    const char* what;
    int32 entries;
    ZCRect anchor;
    int32 start;
    int32 screenWidth;  // 0: no work area at all
    // The limits leave one pixel free: a menu 150 wide at the right edge lands at 800 - 151 = 649,
    // and the bottom edge takes one pixel off the height in the same way.
    float x, y, width;
  } cases[] = {
      {"narrow entries open 150 wide", 3, ZCRect(100, 100, 100, 100), 0, 800, 100, 100, 150},
      {"a wide anchor sets the width", 3, ZCRect(100, 100, 300, 102), 0, 800, 100, 100, 200},
      {"the start entry lies at the anchor", 5, ZCRect(100, 300, 102, 302), 2, 800, 100, 300 - 2 * row, 150},
      {"kept left of the right edge", 3, ZCRect(780, 100, 780, 100), 0, 800, 800 - 151, 100, 150},
      {"kept above the bottom edge", 3, ZCRect(100, 590, 100, 590), 0, 800, 100, 600 - (3 * row + 1), 150},
      {"kept below the top edge", 5, ZCRect(100, 10, 102, 12), 4, 800, 100, 0, 150},
      {"without a work area nothing moves", 3, ZCRect(5000, 7000, 5000, 7000), 0, 0, 5000, 7000, 150},
  };
  for (const auto& c : cases)
  {
    // Both sizes become 0 in the last case, which leaves no work area, so the far anchor at 5000,
    // 7000 is kept as it is.
    gScreenWidth = c.screenWidth;
    gScreenHeight = c.screenWidth ? 600 : 0;
    ZUArray<ZCPopupMenuItem> items = Items(std::vector<std::u16string>(c.entries, u"Item"));
    ZUPlatformWindow* window = Show(items, c.anchor, c.start);
    ASSERT_NE(window, nullptr) << c.what;
    EXPECT_EQ(window->mWindowFlags & EWF_PopUpMenu, EWF_PopUpMenu);
    EXPECT_FLOAT_EQ(Position(window).mX, std::trunc(c.x)) << c.what;
    EXPECT_FLOAT_EQ(Position(window).mY, c.y) << c.what;
    EXPECT_FLOAT_EQ(window->mWidth, c.width) << c.what;
    EXPECT_FLOAT_EQ(window->mHeight, std::trunc(c.entries * row)) << c.what;
    EXPECT_EQ(MenuContainer(window)->mID, ZUID(u"menuContainer"));
    // Entries are one line high and one pixel apart.
    EXPECT_FLOAT_EQ(Entry(window, 1)->mBounds.GetTop() - Entry(window, 0)->mBounds.GetBottom(), 1.0f) << c.what;
    // The menu is closed before the next case, because that case changes the screen size and opens
    // its own.
    window->mIsCloseRequested = 1;
    mManager->RenderWindows();
  }
}

TEST_F(PopupMenuTest, EntryTextsShortcutsSeparatorsAndRepairs)
{
  ZUArray<ZCPopupMenuItem> items = Items({u"Save", u"", u"", u"Plain", u"Parent"});
  // 83 is the character code of S, which is appended to the text after the modifiers, giving "Save
  // (Ctrl+Shift+S)".
  items[0].mShortcutKey = 83;
  items[0].mIsShortcutWithControl = 1;
  items[0].mIsShortcutWithShift = 1;
  // Record 2 is as empty as record 1, but being a separator its entry is meant to have no text.
  items[2].mIsSeparator = 1;
  items[3].mTextColor = ZCByteColor(200, 0, 0, 255);
  items[4].mSubMenuItems = Items({u"Child"});
  ZUPlatformWindow* window = Show(items, ZCRect(100, 100, 100, 100));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(std::u16string(Entry(window, 0)->mTextData.GetCString()), u"Save (Ctrl+Shift+S)");
  EXPECT_EQ(Entry(window, 1)->mTextData.GetStringLength(), 0) << "the entry made this time stays empty";
  EXPECT_EQ(std::u16string(items[1].mText.GetCString()), u"FIXME: mText value is empty!") << "the record is repaired";
  EXPECT_EQ(Entry(window, 2)->mTextData.GetStringLength(), 0);
  // Every draw state is checked, so the look cannot change when the entry is hovered or pressed.
  for (const ZCDrawStateInfo& state : Entry(window, 2)->mDrawStateInfos.mDrawStateInfos)
    EXPECT_EQ(state.mBackgroundColor.mA == 255 && state.mBackgroundColor.mR == 255, true) << "separators are white";
  for (const ZCDrawStateInfo& state : Entry(window, 3)->mDrawStateInfos.mDrawStateInfos)
    EXPECT_EQ(state.mTextColor.mR, 200);
  EXPECT_EQ(std::u16string(Entry(window, 4)->mTextData.GetCString()), u"Parent");
  EXPECT_EQ(Entry(window, 4)->mSubMenuItems.GetLength(), 1);
  // The entry keeps the point the menu was opened at, here the left edge of the anchor.
  EXPECT_EQ(Entry(window, 4)->mClickLocation.mX, 100.0f);

  // The widest text plus two icon columns sets the width when it passes 150.
  ZUArray<ZCPopupMenuItem> wide = Items({std::u16string(60, u'W')});
  ZUPlatformWindow* wideWindow = Show(wide, ZCRect(200, 200, 200, 200));
  // An icon column is as wide as a row is high, but at most kNubbin. A row of 13 gives 13, so a
  // text 480 wide would open a menu of 480 + 2 * 13 = 506.
  const float column = std::fmin(Entry(wideWindow, 0)->GetLineHeight() + 1.0f, kNubbin);
  EXPECT_FLOAT_EQ(wideWindow->mWidth, std::trunc(Entry(wideWindow, 0)->GetTextWidth() + 2.0f * column));
  EXPECT_GT(wideWindow->mWidth, 150.0f);
}

TEST_F(PopupMenuTest, OpenRecentListsTheWorkspacesSectorsUpToTheFirstGap)
{
  // An empty name ends the list, so Delta after the gap is not shown. A name with path parts is
  // skipped without ending it, so Gamma still follows Alpha.
  const struct
  {
    std::vector<std::u16string> files;  // File1 .. File5
    std::vector<std::u16string> shown;
  } cases[] = {
      {{u"Alpha", u"Beta", u"", u"Delta", u""}, {u"Alpha", u"Beta"}},
      {{u"Alpha", u"..\\Config\\Secret", u"C:/x", u"Gamma", u""}, {u"Alpha", u"Gamma"}},
      {{u"", u"Beta", u"", u"", u""}, {}},
  };
  for (const auto& c : cases)
  {
    // All five keys are written in every case, empty ones included, so no name from the case
    // before can show up.
    for (int32 n = 0; n < 5; ++n)
      gIniCache.SetString(u"Workspace", u"LastFiveSectors", ZUString::Format(u"File%d", n + 1).GetCString(),
                          c.files[n].c_str());
    ZUArray<ZCPopupMenuItem> items = Items({u"Open Recent"});
    // The old sub-item must be replaced, not added to. The last case shows this best: with no
    // recent names its list ends up empty.
    items[0].mSubMenuItems = Items({u"stale"});
    Show(items, ZCRect(100, 100, 100, 100));
    std::vector<std::u16string> shown;
    for (const ZCPopupMenuItem& sub : items[0].mSubMenuItems)
    {
      shown.push_back(sub.mText.GetCString());
      EXPECT_NE(sub.mFunctionPtr, nullptr);
      EXPECT_EQ(sub.mTextColor.mA, 255);
    }
    EXPECT_EQ(shown, c.shown);
  }
  // The ini cache is shared with other tests, so the names are blanked again.
  for (int32 n = 1; n <= 5; ++n)
    gIniCache.SetString(u"Workspace", u"LastFiveSectors", ZUString::Format(u"File%d", n).GetCString(), u"");
  EXPECT_TRUE(ZFIsRecentSectorName(ZUString(u"SkirmishStart")));
  EXPECT_FALSE(ZFIsRecentSectorName(ZUString(u"a/b")));
  EXPECT_FALSE(ZFIsRecentSectorName(ZUString(u"..")));
}

TEST_F(PopupMenuTest, ChoosingAnEntryRunsItThenClosesTheChain)
{
  ZOUIScreen* screen = MakeScreen();
  ZTTakingHandler handler;
  // The handler lives on the stack and was not made by ZFCreateObject, so its class is set by
  // hand; as a menu's target it must be recognised as an event handler.
  handler.mClass = ZOUIEventHandler::sClass;
  ZOUIButton* owner = Add<ZOUIButton>(screen, ZCRect(0, 0, 10, 10));
  Push(screen);

  const struct
  {
    const char* what;
    bool callback;
    const char16_t* command;
    bool disabled;
    bool ownerIsHandler;
    // Counts of callback calls, commands taken by the handler and commands run by the engine. At
    // most one of them is 1 in a case, as an entry is run in one way only.
    size_t calls, taken, executed;
    bool closes;
  } cases[] = {
      {"the callback runs instead of the command", true, u"Cmd", false, false, 1, 0, 0, true},
      {"the handler takes the command", false, u"Cmd", false, true, 0, 1, 0, true},
      {"else the engine runs it", false, u"Cmd", false, false, 0, 0, 1, true},
      {"a disabled entry does nothing", true, u"Cmd", true, false, 0, 0, 0, false},
      {"an entry with nothing to run stays open", false, u"", false, false, 0, 0, 0, false},
  };
  for (const auto& c : cases)
  {
    gCalls.clear();
    handler.mTaken.clear();
    Commands().clear();
    ZUArray<ZCPopupMenuItem> parentItems = Items({u"Parent"});
    ZUPlatformWindow* parent = Show(parentItems, ZCRect(100, 100, 100, 100));
    ZUArray<ZCPopupMenuItem> items = Items({u"Choose"});
    items[0].mToExecute = ZUString(c.command);
    items[0].mIsDisabled = c.disabled ? 1 : 0;
    if (c.callback)
      items[0].mFunctionPtr = RecordCall;
    // The cast gives both branches a common pointer type. The button is the target that does not
    // take commands, so those fall through to the engine.
    ZOObject* target = c.ownerIsHandler ? static_cast<ZOObject*>(&handler) : owner;
    // Passing the parent links the two windows into a chain, which lets the case check that
    // choosing an entry closes the parent too.
    ZUPlatformWindow* window = Show(items, ZCRect(300, 100, 300, 100), 0, parent, target);
    ASSERT_EQ(parent->mChildWindows.GetLength(), 1);
    ZOUIPopupMenuItem* entry = Entry(window, 0);
    EXPECT_TRUE(entry->HandleInput(3, kUICodeLeftButton, EUIK_Press, 1.0f)) << "every event is consumed";
    // Press and release together must run the entry once. Both are consumed even by a disabled
    // entry, so nothing behind the menu sees them.
    EXPECT_TRUE(entry->HandleInput(3, kUICodeLeftButton, EUIK_Release, 0.0f));
    EXPECT_EQ(gCalls.size(), c.calls) << c.what;
    if (!gCalls.empty())
    {
      EXPECT_EQ(gCalls[0].mTarget, target);
      EXPECT_EQ(gCalls[0].mEntry, entry);
      EXPECT_EQ(gCalls[0].mController, 3);
    }
    EXPECT_EQ(handler.mTaken.size(), c.taken) << c.what;
    EXPECT_EQ(Commands().size(), c.executed) << c.what;
    EXPECT_EQ(window->mIsCloseRequested != 0, c.closes) << c.what;
    EXPECT_EQ(parent->mIsCloseRequested != 0, c.closes) << c.what;
    // Cases that choose nothing leave both windows open, so they are closed by hand before the
    // next case.
    window->mIsCloseRequested = 1;
    parent->mIsCloseRequested = 1;
    mManager->RenderWindows();
  }
}

TEST_F(PopupMenuTest, HoverOpensASubMenuLeftwardsAtTheEdgeAndASiblingClosesIt)
{
  ZUArray<ZCPopupMenuItem> items = Items({u"Deeper", u"Other"});
  items[0].mSubMenuItems = Items({u"Deepest"});
  items[0].mSubMenuItems[0].mSubMenuItems = Items({u"Leaf"});
  // The menu spans 640 to 790 and needs 791 with its spare pixel, so it fits within 800 and is not
  // moved, yet leaves no room for a sub-menu on its right.
  ZUPlatformWindow* top = Show(items, ZCRect(640, 100, 640, 100));
  ASSERT_FLOAT_EQ(Position(top).mX, 640.0f);

  ZOUIPopupMenuItem* deeper = Entry(top, 0);
  // Hovering opens the sub-menu but does not consume the move, hence the false.
  EXPECT_FALSE(deeper->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f));
  ZUPlatformWindow* sub = deeper->GetLiveSubMenuWindow();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->mParentWindow, top);
  EXPECT_FLOAT_EQ(Position(sub).mX, 640.0f - 150.0f) << "790 + 151 passes the right edge";
  Entry(sub, 0)->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f);
  ZUPlatformWindow* leaf = Entry(sub, 0)->GetLiveSubMenuWindow();
  ASSERT_NE(leaf, nullptr);
  // To the right the leaf would need 490 + 150 + 151 = 791 and would fit. It still opens at 340,
  // so the direction comes from its parent menu.
  EXPECT_FLOAT_EQ(Position(leaf).mX, 490.0f - 150.0f) << "once leftwards, always leftwards";

  // Hovering a sibling closes the open sub-menu and its own sub-menus.
  Entry(top, 1)->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f);
  EXPECT_TRUE(sub->mIsCloseRequested);
  EXPECT_TRUE(leaf->mIsCloseRequested);
  // The entry forgets its sub-menu at once, before the render that removes the closed windows.
  EXPECT_EQ(deeper->mSubMenuWindow, nullptr);
  EXPECT_FALSE(top->mIsCloseRequested);
  mManager->RenderWindows();
  EXPECT_EQ(deeper->GetLiveSubMenuWindow(), nullptr);
}

TEST_F(PopupMenuTest, AMenuTallerThanTheWorkAreaScrolls)
{
  // Forty rows cannot fit in 200 pixels; TearDown puts the old height back.
  gScreenHeight = 200;
  ZUArray<ZCPopupMenuItem> items = Items(std::vector<std::u16string>(40, u"Row"));
  ZUPlatformWindow* window = Show(items, ZCRect(100, 50, 100, 50));
  ASSERT_NE(window, nullptr);
  ZOUIScreen* screen = window->GetBottomScreen();
  int32 buttons = 0;
  for (ZOUIElement* element : screen->mUIElements)
  {
    // The class check comes before the casts, because the screen's list also holds the menu
    // container.
    if (element && element->IsOfClass(ZOUIScrollButton::sClass))
    {
      ++buttons;
      EXPECT_EQ(static_cast<ZOUIScrollButton*>(element)->mScrolledContainer, MenuContainer(window));
      EXPECT_TRUE(static_cast<ZOUIScrollButton*>(element)->mScrollOnHover);
    }
  }
  EXPECT_EQ(buttons, 2);
  EXPECT_FLOAT_EQ(window->mHeight, 200.0f - 32.0f);
  // At the anchor's 50 the menu would reach 50 + 169 = 219, past the limit of 200, so it moves up
  // to 31.
  EXPECT_FLOAT_EQ(Position(window).mY, 200.0f - (168.0f + 1.0f)) << "the bottom limit wins";
}

TEST_F(PopupMenuTest, RightClickAndMenuButtonsOpenTheirMenus)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* element = Add<ZOUIElement>(screen, ZCRect(10, 10, 50, 50));
  element->mUseRightClickPopUpMenu = 1;
  element->mRightClickPopUpMenuItems = Items({u"Copy", u"Paste"});
  element->mRightClickPopUpMenuItems[1].mToExecute = ZUString(u"paste");
  ZOUIPopupMenuButton* button = Add<ZOUIPopupMenuButton>(screen, ZCRect(100, 20, 160, 40));
  button->mMenuItems = Items({u"One", u"Two", u"Three"});
  button->mMenuItems[1].mToExecute = ZUString(u"two");
  button->mShouldTakeTitleOfLastSelectedItem = 1;
  button->mStartAtLastSelectedIndex = 0;
  button->mLastSelectedIndex = 0;
  Push(screen);
  // A new window is appended to the manager's list, so the old length is the index of the menu
  // opened next.
  const int32 before = mManager->mWindows.GetLength();

  EXPECT_TRUE(element->HandleInput(0, kUICodeRightButton, EUIK_Release, 0.0f));
  ASSERT_EQ(mManager->mWindows.GetLength(), before + 1);
  ZUPlatformWindow* menu = mManager->mWindows[before];
  EXPECT_EQ(menu->mPopUpSourceElement, element);
  EXPECT_EQ(Entry(menu, 1)->mTargetEventHandler, element);
  EXPECT_TRUE(Entry(menu, 1)->HandleInput(0, kUICodeLeftButton, EUIK_Release, 0.0f));
  EXPECT_EQ(Commands(), std::vector<std::u16string>{u"paste"});
  // This removes the right-click menu, so the menu button below starts with none open.
  mManager->RenderWindows();

  // The button opens its menu on the press, while the right-click menu above opened on the
  // release.
  EXPECT_TRUE(button->HandleInput(0, kUICodeLeftButton, EUIK_Press, 1.0f));
  ZUPlatformWindow* drop = screen->mCurrentPopUpMenu;
  ASSERT_NE(drop, nullptr);
  EXPECT_FLOAT_EQ(Position(drop).mY, button->GetAbsoluteBounds().GetBottom()) << "it drops from the button";
  button->OpenMenu();
  EXPECT_EQ(screen->mCurrentPopUpMenu, drop) << "its own open menu stays";
  // The list still holds "paste" from the first menu, and the check below compares the whole list.
  Commands().clear();
  Entry(drop, 1)->HandleInput(0, kUICodeLeftButton, EUIK_Release, 0.0f);
  // Choosing the second entry also updates the button: the index goes from 0 to 1, and the title
  // follows because the button is set to take the chosen text.
  EXPECT_EQ(button->mLastSelectedIndex, 1);
  EXPECT_EQ(std::u16string(button->mTextData.GetCString()), u"Two");
  EXPECT_EQ(Commands(), std::vector<std::u16string>{u"two"});
  EXPECT_TRUE(drop->mIsCloseRequested);
  mManager->RenderWindows();
  // The screen's pointer to its open menu is cleared once the closed window has been removed, so
  // it does not point to a dead window.
  EXPECT_EQ(screen->mCurrentPopUpMenu, nullptr);
}
}  // namespace
