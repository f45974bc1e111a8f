// The screen on the headless main window: pushing (focus, bounds, cursor, the tree walk that
// drops loops), input routing (button tracking, Enter, Tab, directions, back, controllers),
// editor shortcuts and key names.
#include <gtest/gtest.h>

#include "foundation/core/FoundationInit.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
using UIScreenTest = ZTUITreeTest;

// Pushing a screen chooses its focus, takes its size from the window and sends the cursor, capture
// and confinement settings to the window, where the headless calls are recorded. Each check reads
// the latest record of its kind, since a push may send more than one, and first asserts that there
// is one, because back() on an empty vector is undefined.
TEST_F(UIScreenTest, PushFocusesTheFirstFocusableAndSetsTheCursor)
{
  ZOUIScreen* screen = MakeScreen();
  screen->mShouldShowCursor = 0;
  screen->mShouldCaptureMouse = 1;
  screen->mMouseConfineRect = ZCRect(1, 2, 3, 4);
  // Added with false, this element cannot take the focus, so being first in the tree is not
  // enough.
  Add(screen, ZCRect(0, 0, 10, 10), false);
  ZOUIElement* focusable = Add(screen, ZCRect(0, 20, 10, 30));
  Push(screen);
  EXPECT_EQ(screen->mFocusedElement, focusable);
  EXPECT_TRUE(focusable->IsAnyStateFlags(EUISF_Focused));
  EXPECT_FLOAT_EQ(screen->mWidth, mWindow->mWidth);
  const auto exclusive = RecordsOf(EHR_MouseExclusive);
  ASSERT_FALSE(exclusive.empty());
  EXPECT_EQ(exclusive.back().mValue, 1);
  const auto cursor = RecordsOf(EHR_ShowCursor);
  ASSERT_FALSE(cursor.empty());
  EXPECT_EQ(cursor.back().mValue, 0);
  const auto confine = RecordsOf(EHR_ConfineMouse);
  ASSERT_FALSE(confine.empty());
  EXPECT_EQ(confine.back().mValue, 1);
  EXPECT_FLOAT_EQ(confine.back().mRect.GetRight(), 3.0f);
}

// Re-applied when the application is activated or deactivated: only an active application with
// a screen that hides the cursor keeps the pointer in the screen's rectangle.
TEST_F(UIScreenTest, ReapplyingTheConfinementFollowsActivityAndTheCursor)
{
  ZOUIScreen* screen = MakeScreen();
  screen->mMouseConfineRect = ZCRect(5, 6, 7, 8);
  Push(screen);
  const struct
  {
    int32 active;
    int32 showsCursor;
    int32 confined;
  } cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}};
  // The fields are written directly, which sends nothing to the window, so each case calls
  // ReapplyMouseConfinement and reads the record that call adds.
  for (const auto& c : cases)
  {
    mManager->mIsApplicationActive = c.active;
    screen->mShouldShowCursor = c.showsCursor;
    screen->ReapplyMouseConfinement();
    const auto confine = RecordsOf(EHR_ConfineMouse);
    ASSERT_FALSE(confine.empty());
    EXPECT_EQ(confine.back().mValue, c.confined) << c.active << " " << c.showsCursor;
    // The rectangle is compared only when confinement is on; when it is released, the value 0 is
    // what counts.
    if (c.confined)
    {
      EXPECT_FLOAT_EQ(confine.back().mRect.GetBottom(), 8.0f);
    }
  }
  mManager->mIsApplicationActive = 1;
}

// Outside the editor every element may be worked; in the editor only one on a screen that is
// not being edited.
TEST_F(UIScreenTest, AnElementIsEditableOutsideTheEditorOrOnAScreenNotInEditMode)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* placed = Add(screen, ZCRect(0, 0, 10, 10));
  ZOUIElement* loose = ZFCreateObjectOfClass<ZOUIElement>(ZUID(), nullptr);
  // Outside the editor even a null element counts as editable, so the editor flag is looked at
  // before the element. Inside it, an element on no screen is refused, as there is no edit mode to
  // ask for.
  const struct
  {
    int32 editor;
    int32 editMode;
    ZOUIElement* element;
    bool editable;
  } cases[] = {
      {0, 1, placed, true}, {0, 0, loose, true},   {0, 0, nullptr, true},
      {1, 0, placed, true}, {1, 1, placed, false}, {1, 0, loose, false},
  };
  for (const auto& c : cases)
  {
    gIsEditor = c.editor;
    screen->mIsInEditMode = c.editMode;
    EXPECT_EQ(IsEditable(c.element), c.editable) << c.editor << " " << c.editMode;
  }
  // The editor flag is global and would carry over into later tests.
  gIsEditor = 0;
  screen->mIsInEditMode = 0;
}

// A screen pushed from a template shares the template's elements and becomes their container;
// once popped (and soon collected) it gives them back, so that no element keeps pointing at it.
TEST_F(UIScreenTest, APoppedCopyGivesTheSharedElementsBackToItsTemplate)
{
  ZOUIScreen* screenTemplate = MakeScreen();
  ZOUIElement* shared = Add(screenTemplate, ZCRect(0, 0, 10, 10));
  ZOUIContainer* box = Add<ZOUIContainer>(screenTemplate, ZCRect(0, 20, 50, 50));
  ZOUIElement* inner = Add(box, ZCRect(0, 0, 10, 10));
  // Returns a new screen that lists the same element objects as the template, not copies of them.
  ZOUIScreen* copy = mWindow->PushScreenFromTemplate(screenTemplate);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, screenTemplate);
  EXPECT_EQ(shared->mUIContainer, copy) << "the pushed copy shows the template's element";
  mWindow->PopScreen(1);
  EXPECT_EQ(shared->mUIContainer, screenTemplate);
  EXPECT_EQ(box->mUIContainer, screenTemplate);
  // Only the screen's direct children change container when pushing and popping. An element deeper
  // down belongs to its box the whole time.
  EXPECT_EQ(inner->mUIContainer, box);
}

TEST_F(UIScreenTest, PushDropsRepeatedAndLoopingChildren)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(0, 0, 50, 50));
  ZOUIElement* child = Add(box, ZCRect(0, 0, 10, 10));
  // Appending straight to the list goes round the checks of AddUIElement, which is how a tree can
  // come to hold such entries.
  box->mUIElements.Append(child);   // listed twice
  box->mUIElements.Append(box);     // itself
  box->mUIElements.Append(screen);  // its root
  child->mUIContainer = box;
  Push(screen);
  // Of the repeated entries the first stays, and the links back to the box and to the screen are
  // gone; following them would never end.
  ASSERT_EQ(box->mUIElements.GetLength(), 1);
  EXPECT_EQ(box->mUIElements[0], child);
  EXPECT_EQ(child->GetScreen(), screen);
  // A chain deeper than the limit is cut at the limit.
  ZOUIScreen* deep = MakeScreen();
  ZOUIContainer* at = deep;
  // Nests five containers more than the limit, each the single child of the one before.
  for (int32 i = 0; i < kUIMaxTreeDepth + 5; ++i)
    at = Add<ZOUIContainer>(at, ZCRect(0, 0, 10, 10));
  Push(deep);
  int32 depth = 0;
  // Follows the first child down and counts the steps. Every element in the chain is a container,
  // so AsContainer gives a valid pointer until the last one, which has no children left.
  for (ZOUIContainer* c = deep; !c->mUIElements.IsEmpty(); c = c->mUIElements[0]->AsContainer())
    ++depth;
  EXPECT_EQ(depth, kUIMaxTreeDepth);
}

TEST_F(UIScreenTest, TrackedPressAndReleaseMakeAClickOnlyOverTheElement)
{
  struct Case
  {
    const char* name;
    ZCVector2 releaseAt;
    bool ran;
  };
  const Case cases[] = {
      {"released over the element", ZCVector2(15, 15), true},
      {"released elsewhere", ZCVector2(300, 300), false},
  };
  for (const Case& c : cases)
  {
    ZOUIScreen* screen = MakeScreen();
    ZOUIElement* button = Add(screen, ZCRect(10, 10, 50, 30));
    // A tracked button runs its command on release, not on the press, and only if the pointer is
    // over it at that moment.
    button->mShouldBeButtonTracked = 1;
    button->mToExecute = ZUString(u"SET Zarnith mTimeBetweenGC 7");
    Push(screen);
    // Cleared after the push, so that only commands run by the clicks below are counted.
    Commands().clear();
    MoveMouse(15, 15);
    // Code 2001 is the left mouse button; the third argument is 0 for a press and 1 for a release.
    // The pointer at (15, 15) lies inside the button, which spans 10 to 50 across and 10 to 30
    // down.
    EXPECT_TRUE(screen->HandleInput(0, 2001, 0, 1.0f)) << c.name;
    EXPECT_TRUE(button->IsAnyStateFlags(EUISF_Pressed)) << c.name;
    EXPECT_TRUE(Commands().empty()) << c.name;
    // Off and back on while tracking clears and sets the pressed bit.
    MoveMouse(300, 300);
    // Moving the pointer alone does not update the button: the screen compares positions when this
    // input arrives, so each move is followed by one.
    screen->HandleAnalogInput(0, 2000, 0, 0.0f);
    EXPECT_FALSE(button->IsAnyStateFlags(EUISF_Pressed)) << c.name;
    MoveMouse(c.releaseAt.mX, c.releaseAt.mY);
    screen->HandleAnalogInput(0, 2000, 0, 0.0f);
    screen->HandleInput(0, 2001, 1, 1.0f);
    EXPECT_FALSE(button->IsAnyStateFlags(EUISF_Pressed)) << c.name;
    EXPECT_EQ(Commands().size(), c.ran ? 1u : 0u) << c.name;
    // Tracking ends with the release in both cases, whether or not the command ran.
    EXPECT_FALSE(screen->mIsButtonTracking) << c.name;
    mWindow->PopScreen(1);
  }
}

TEST_F(UIScreenTest, EnterRunsTheFocusedCommandUnlessControlIsHeld)
{
  const struct
  {
    bool control;
    size_t runs;
  } cases[] = {{false, 1u}, {true, 0u}};
  for (const auto& c : cases)
  {
    ZOUIScreen* screen = MakeScreen();
    ZOUIElement* button = Add(screen, ZCRect(10, 10, 50, 30));
    // The button is the only focusable element, so the push focuses it and Enter, code 13, has a
    // command to run.
    button->mToExecute = ZUString(u"GO");
    Push(screen);
    mManager->mIsControlDown = c.control ? 1 : 0;
    Commands().clear();
    screen->HandleInput(0, 13, 0, 1.0f);
    EXPECT_EQ(Commands().size(), c.runs) << c.control;
    // The modifier belongs to the manager, which all cases share, so it is cleared before the next
    // screen is pushed.
    mManager->mIsControlDown = 0;
    mWindow->PopScreen(1);
  }
}

TEST_F(UIScreenTest, TabFocusesTextEditsInTreeOrderAndWraps)
{
  ZOUIScreen* screen = MakeScreen();
  Add(screen, ZCRect(0, 0, 10, 10));
  ZOUITextEdit* first = Add<ZOUITextEdit>(screen, ZCRect(0, 20, 10, 30));
  ZOUITextEdit* second = Add<ZOUITextEdit>(screen, ZCRect(0, 40, 10, 50));
  first->mAcceptsKeyboardFocus = 1;
  second->mAcceptsKeyboardFocus = 1;
  first->SetText(ZUString(u"abc"));
  Push(screen);
  // Pushing gave the keyboard to the first edit: clear it to start from the pointer focus.
  screen->SetFocusedElement(nullptr, true);
  // Tab, code 9, is handled as event 3 here, while the other keys in these tests use 0 for a
  // press. The search starts at the plain element that holds the pointer focus and goes on to the
  // first edit.
  EXPECT_TRUE(screen->HandleInput(0, 9, 3, 1.0f));
  EXPECT_EQ(screen->mKeyboardFocusedElement, first);
  // The text "abc" has three characters, so the selection ends at 3 while the cursor stays at 0.
  EXPECT_EQ(first->mSelectionEndPos, 3) << "the whole text selected";
  EXPECT_EQ(first->mCursorPos, 0);
  screen->SetFocusedElement(nullptr, true);
  // With no keyboard focus, the pointer focus decides where Tab starts. From the last edit it goes
  // round to the first.
  screen->mFocusedElement = second;
  EXPECT_TRUE(screen->HandleInput(0, 9, 3, 1.0f));
  EXPECT_EQ(screen->mKeyboardFocusedElement, first) << "wraps to the first";
  screen->SetFocusedElement(nullptr, true);
  screen->mFocusedElement = first;
  mManager->mIsShiftDown = 1;
  screen->HandleInput(0, 9, 3, 1.0f);
  mManager->mIsShiftDown = 0;
  EXPECT_EQ(screen->mKeyboardFocusedElement, second) << "Shift+Tab goes back, wrapping";
}

TEST_F(UIScreenTest, DirectionsMoveThePointerFocus)
{
  ZOUIScreen* screen = MakeScreen();
  // The two elements lie side by side with a gap of 10, so moving right from a reaches b, and
  // moving left from b reaches a.
  ZOUIElement* a = Add(screen, ZCRect(100, 0, 150, 20));
  ZOUIElement* b = Add(screen, ZCRect(160, 0, 200, 20));
  Push(screen);
  screen->SetFocusedElement(nullptr, false);
  // Without a focus, any direction focuses the first focusable.
  EXPECT_TRUE(screen->HandleInput(0, 1011, 0, 1.0f));
  EXPECT_EQ(screen->mFocusedElement, a);
  EXPECT_TRUE(screen->HandleInput(0, 39, 0, 1.0f));
  EXPECT_EQ(screen->mFocusedElement, b);
  EXPECT_TRUE(screen->HandleInput(0, 1022, 0, 1.0f));
  EXPECT_EQ(screen->mFocusedElement, a);
  // With this flag set the direction is not consumed and the focus stays, even though b is there
  // to take it.
  screen->mShouldIgnoreFocusChangeButtons = 1;
  EXPECT_FALSE(screen->HandleInput(0, 39, 0, 1.0f));
  EXPECT_EQ(screen->mFocusedElement, a);
}

TEST_F(UIScreenTest, BackPopsOnlyScreensThatMayPopThemselves)
{
  // Codes 27 (Escape), 1001 and 3005 (gamepad button 2) all count as back. The input is consumed
  // exactly when the screen pops, so a refused back remains available to others.
  const struct
  {
    int32 code;
    int32 canPop;
    int32 controller;
    int32 anyController;
    bool popped;
  } cases[] = {
      {27, 0, 0, 0, false}, {27, 1, 0, 0, true}, {1001, 1, 0, 0, true}, {3005, 1, 0, 0, true},
      {27, 1, 1, 0, false},  // not the playing controller
      {27, 1, 1, 1, true},   // a screen that takes any controller
  };
  for (const auto& c : cases)
  {
    ZOUIScreen* screen = MakeScreen();
    screen->mCanPopSelfOffStack = c.canPop;
    screen->mAllowInputFromAnyController = c.anyController;
    Push(screen);
    const bool consumed = screen->HandleInput(c.controller, c.code, 0, 1.0f);
    EXPECT_EQ(consumed, c.popped) << c.code;
    EXPECT_EQ(mWindow->GetTopScreen() != screen, c.popped) << c.code;
    // In the refused cases the screen is still up; emptying the stack gives each case a window
    // with no screen on it.
    while (mWindow->GetTopScreen())
      mWindow->PopScreen(1);
  }
}

TEST_F(UIScreenTest, ShortcutsMatchTheirExactModifiers)
{
  // The editor flag is on only while the screen is pushed, which is when the shortcuts are
  // registered; the key presses below run without it.
  gIsEditor = 1;
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* save = Add(screen, ZCRect(0, 0, 10, 10));
  save->mShortcutKey = 'S';
  save->mIsShortcutWithControl = 1;
  save->mToExecute = ZUString(u"SAVE");
  ZOUIElement* again = Add(screen, ZCRect(0, 20, 10, 30));
  again->mShortcutKey = 'S';
  again->mIsShortcutWithControl = 1;
  again->mToExecute = ZUString(u"OTHER");
  Push(screen);
  gIsEditor = 0;
  ASSERT_EQ(screen->mShortcuts.GetLength(), 1) << "the second registration of Ctrl+S is refused";
  const struct
  {
    bool control;
    bool shift;
    bool ran;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  // Modifiers must match exactly: Ctrl+S runs the command, but Ctrl+Shift+S does not, because the
  // shortcut was not registered with Shift. The one command that runs belongs to the first
  // element.
  for (const auto& c : cases)
  {
    mManager->mIsControlDown = c.control ? 1 : 0;
    mManager->mIsShiftDown = c.shift ? 1 : 0;
    Commands().clear();
    EXPECT_EQ(screen->HandleShortcut('S'), c.ran);
    EXPECT_EQ(Commands().size(), c.ran ? 1u : 0u);
  }
  mManager->mIsControlDown = 0;
  mManager->mIsShiftDown = 0;
  // Removing the element's one shortcut leaves the list empty, which also shows that the refused
  // one was not kept anywhere in it.
  screen->UnregisterElementShortcut(save);
  EXPECT_EQ(screen->mShortcuts.GetLength(), 0);
}

TEST_F(UIScreenTest, KeyNamesCoverEveryListedCode)
{
  // Runs of codes are tested at their ends: F1 is 112 and F24 is 135, gamepad button 1 is 3004 and
  // button 32 is 3035. A code just past a run, such as 3036, or one with no name gives an empty
  // string.
  const struct
  {
    int32 code;
    const char16_t* name;
  } cases[] = {
      {8, u"[Backspace]"},   {9, u"[Tab]"},          {12, u"[Clear]"},         {13, u"[Enter]"},
      {16, u"[Shift]"},      {17, u"[Control]"},     {18, u"[Alt]"},           {19, u"[Pause]"},
      {20, u"[CapsLock]"},   {27, u"[Escape]"},      {32, u"[Space]"},         {33, u"[PageUp]"},
      {34, u"[PageDown]"},   {35, u"[End]"},         {36, u"[Home]"},          {37, u"[LeftArrow]"},
      {38, u"[UpArrow]"},    {39, u"[RightArrow]"},  {40, u"[DownArrow]"},     {41, u"[Select]"},
      {43, u"[Execute]"},    {44, u"[PrintScreen]"}, {45, u"[Insert]"},        {46, u"[Delete]"},
      {47, u"[Help]"},       {48, u"0"},             {57, u"9"},               {65, u"A"},
      {90, u"Z"},            {96, u"[Numpad0]"},     {105, u"[Numpad9]"},      {106, u"[Numpad*]"},
      {107, u"[Numpad+]"},   {108, u"[NumpadSeparator]"}, {109, u"[Numpad-]"}, {110, u"[Numpad.]"},
      {111, u"[Numpad/]"},   {112, u"F1"},           {135, u"F24"},            {144, u"[NumberLock]"},
      {145, u"[ScrollLock]"}, {160, u"[LeftShift]"}, {161, u"[RightShift]"},   {162, u"[LeftContol]"},
      {163, u"[RightControl]"}, {164, u"[LeftMenu]"}, {165, u"[RightMenu]"},   {186, u";"},
      {187, u"+"},           {188, u","},            {189, u"-"},              {190, u"."},
      {191, u"/"},           {192, u"~"},            {219, u"["},              {220, u"\\"},
      {221, u"]"},           {222, u"'"},            {2001, u"[LeftMB]"},      {2002, u"[RightMB]"},
      {2003, u"[MiddleMB]"}, {3004, u"Gamepad Button 1"}, {3035, u"Gamepad Button 32"},
      {3036, u""},           {42, u""},              {0, u""},                 {2000, u""},
  };
  for (const auto& c : cases)
  {
    const ZUString name = ZFGetKeyName(c.code);
    // An empty name is compared through a literal, so GetCString is called only on a string that
    // has characters.
    EXPECT_EQ(std::u16string(name.GetStringLength() ? name.GetCString() : u""), std::u16string(c.name)) << c.code;
  }
}

TEST_F(UIScreenTest, MouseCaptureWithoutAWindowIsRefused)
{
  ZOUIScreen* screen = MakeScreen();
  // The screen is not on a window yet, so there is nothing to capture the mouse with: the flag
  // stays off and no call is recorded.
  screen->SetMouseDragCaptured(true);
  EXPECT_FALSE(screen->mIsMouseDragCaptured);
  EXPECT_TRUE(RecordsOf(EHR_MouseCapture).empty());
  Push(screen);
  screen->SetMouseDragCaptured(true);
  EXPECT_TRUE(screen->mIsMouseDragCaptured);
  ASSERT_EQ(RecordsOf(EHR_MouseCapture).size(), 1u);
  // Any left release ends the drag.
  screen->HandleInput(0, 2001, 1, 1.0f);
  EXPECT_FALSE(screen->mIsMouseDragCaptured);
  // Ending the drag must also release the capture at the window, seen as a last record with value
  // 0.
  EXPECT_EQ(RecordsOf(EHR_MouseCapture).back().mValue, 0);
}

TEST_F(UIScreenTest, TooltipsFollowTheElementOntoAndOffTheWindow)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(100, 50, 200, 150));
  ZOUIElement* tipped = Add(box, ZCRect(10, 10, 30, 20));
  tipped->mTooltipText = ZUString(u"Tip");
  Push(screen);
  const auto rects = RecordsOf(EHR_SetTooltipRect);
  ASSERT_FALSE(rects.empty());
  EXPECT_EQ(rects.back().mElement, tipped);
  // The element's rectangle is relative to its box, while the window gets the sum of the two: 100
  // + 10 = 110 across and 50 + 10 = 60 down.
  EXPECT_FLOAT_EQ(rects.back().mRect.GetLeft(), 110.0f);
  EXPECT_FLOAT_EQ(rects.back().mRect.GetTop(), 60.0f);
  mWindow->PopScreen(1);
  const auto removed = RecordsOf(EHR_RemoveTooltip);
  ASSERT_FALSE(removed.empty());
  // Popping the screen takes the tip away for the same element, so the window keeps none for a
  // screen that is gone.
  EXPECT_EQ(removed.back().mElement, tipped);
}
}  // namespace

namespace
{
// A screen made from a template shows the template's own elements, flag and all: they still get
// their tools. A template screen's do not.
TEST_F(UIScreenTest, TemplateFlagRefusesTheTipOnlyOnATemplateScreen)
{
  struct Case
  {
    const char* mName;
    bool mElementIsTemplate;
    bool mScreenIsTemplate;
    bool mAdded;
  };
  // The second and third cases flag the element alike, so the difference in outcome comes from the
  // screen's flag alone.
  const Case cases[] = {
      {"plain element", false, false, true},
      {"element shared with a template", true, false, true},
      {"template screen", true, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOUIScreen* screen = MakeScreen();
    ZOUIElement* tipped = Add(screen, ZCRect(10, 10, 30, 20));
    tipped->mTooltipText = ZUString(u"Tip");
    if (c.mElementIsTemplate)
      tipped->SetFlags(EOF_IsTemplate);
    if (c.mScreenIsTemplate)
      screen->SetFlags(EOF_IsTemplate);
    // Records pile up over the cases, so a tip counts as added only if the number grew during this
    // push. The size is compared first, which keeps back() from being called on an empty vector.
    const size_t before = RecordsOf(EHR_AddTooltip).size();
    Push(screen);
    const auto added = RecordsOf(EHR_AddTooltip);
    EXPECT_EQ(added.size() > before && added.back().mElement == tipped, c.mAdded);
    mWindow->PopScreen(1);
    // The flags are taken off again so that these objects do not stay marked as templates after
    // the case; clearing one that was never set changes nothing.
    screen->ClearFlags(EOF_IsTemplate);
    tipped->ClearFlags(EOF_IsTemplate);
  }
}
}  // namespace
