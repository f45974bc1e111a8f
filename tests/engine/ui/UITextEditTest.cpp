// The text edit: keys, characters, selection, clipboard, the change command, Enter, the mouse
// and the drawn caret. The fixture font makes every letter 6 pixels wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UITextEdit.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// One input event for Send. Shift and Control default to false, so {13, 3} is an unmodified event.
// The tests send key codes with kind 0 and typed characters with kind 3.
struct Key
{
  int32 code;
  int32 kind;
  bool shift = false;
  bool control = false;
};

class UITextEditTest : public ZTUITreeTest
{
protected:
  // Pushes a new screen on each call, so a table test stacks one screen per row and TearDown pops
  // them. The caret and selection end go straight into the fields, unclamped, which lets a row
  // start with caret 40 on a two-letter text. A selection end of -1 means no selection.
  ZOUITextEdit* MakeEdit(const char16_t* inText, int32 inCaret, int32 inSelectionEnd = -1)
  {
    ZOUIScreen* screen = Push(MakeScreen());
    ZOUITextEdit* edit = Add<ZOUITextEdit>(screen, ZCRect(0, 0, 60, 20));
    // SetState resets the whole entry, so it has to come before the font and colours below or they
    // would be lost.
    SetState(edit->mDrawStateInfos.mDrawStateInfos[0], 0, ZCByteColor(0, 0, 0, 255));
    // The font is made on first use and then shared by the edits of one test.
    edit->mDrawStateInfos.mDrawStateInfos[0].mTextFont = mFont ? mFont : (mFont = MakeFont());
    edit->mDrawStateInfos.mDrawStateInfos[0].mTextColor = ZCByteColor(255, 255, 255, 255);
    edit->mDrawStateInfos.mDrawStateInfos[0].mTextCursorColor = ZCByteColor(0, 255, 0, 255);
    edit->SetText(ZUString(inText));
    edit->mCursorPos = inCaret;
    edit->mSelectionEndPos = inSelectionEnd;
    return edit;
  }

  // Calls the edit's own HandleInput, not the screen's. The modifier flags live on the window
  // manager, so they are set for this one event and cleared afterwards; otherwise a Ctrl+C would
  // turn the next character into a Control character too.
  bool Send(ZOUITextEdit* ioEdit, const Key& inKey)
  {
    mManager->mIsShiftDown = inKey.shift ? 1 : 0;
    mManager->mIsControlDown = inKey.control ? 1 : 0;
    const bool handled = ioEdit->HandleInput(0, inKey.code, inKey.kind, 1.0f);
    mManager->mIsShiftDown = 0;
    mManager->mIsControlDown = 0;
    return handled;
  }

  // Copies into a std::u16string so that == compares characters, not pointers.
  static std::u16string Text(ZOUITextEdit* inEdit) { return std::u16string(inEdit->mTextData.GetCString()); }

  ZOFont* mFont = nullptr;
};

// The caret is the fixed end of a selection and mSelectionEndPos the moving one. Shift+Home from
// caret 3 therefore keeps the caret at 3 and moves the end to 0.
TEST_F(UITextEditTest, KeysEditAndSelect)
{
  const struct
  {
    const char* name;
    const char16_t* start;
    int32 caret, selectionEnd;
    std::vector<Key> keys;
    const char16_t* text;
    // The expected width is signed: selection end minus caret, times 6 pixels. Shift+Home from 3
    // gives (0 - 3) * 6 = -18, Shift+End from 2 gives (6 - 2) * 6 = 24, and no selection gives 0.
    int32 caretAfter, selectionAfter, widthAfter;
    bool lastHandled;
  } cases[] = {
      {"Shift+Home selects back to the start", u"abcdef", 3, -1, {{36, 0, true}}, u"abcdef", 3, 0, -18, true},
      {"Shift+End selects to the end", u"abcdef", 2, -1, {{35, 0, true}}, u"abcdef", 2, 6, 24, true},
      {"Right at the end does nothing", u"abc", 3, -1, {{39, 0}}, u"abc", 3, -1, 0, true},
      {"Shift+Left twice", u"abcdef", 4, -1, {{37, 0, true}, {37, 2, true}}, u"abcdef", 4, 2, -12, true},
      {"Shift+Right then Right jumps to the end", u"abcdef", 1, -1, {{39, 0, true}, {39, 0, true}, {39, 0}},
       u"abcdef", 3, -1, 0, true},
      {"Left with a selection to the left jumps to it", u"abcdef", 4, 1, {{37, 0}}, u"abcdef", 1, -1, 0, true},
      {"typing replaces the selection", u"abcdef", 1, 4, {{'Z', 3}}, u"aZef", 2, -1, 0, true},
      {"Backspace at 0 removes nothing", u"abc", 0, -1, {{8, 3}}, u"abc", 0, -1, 0, false},
      {"Backspace removes the selection", u"abcdef", 5, 2, {{8, 3}}, u"abf", 2, -1, 0, false},
      {"Delete removes the selection", u"abcdef", 2, 5, {{46, 0}}, u"abf", 2, -1, 0, true},
      {"C alone is swallowed, its character typed", u"ab", 2, -1, {{67, 0}, {'c', 3}}, u"abc", 3, -1, 0, true},
      {"Ctrl+X cuts", u"abcdef", 1, 3, {{88, 0, false, true}}, u"adef", 1, -1, 0, true},
      {"a character with Control is not typed", u"ab", 2, -1, {{'q', 3, false, true}}, u"ab", 2, -1, 0, false},
      {"Escape is no text", u"ab", 2, -1, {{27, 3}}, u"ab", 2, -1, 0, false},
      {"a caret written beyond the text is clamped", u"ab", 40, 99, {{'x', 3}}, u"abx", 3, -1, 0, true},
      {"mark-up is typed raw", u"", 0, -1, {{'{', 3}, {'[', 3}, {'}', 3}}, u"{[}", 3, -1, 0, true},
      {"a character 0 is dropped", u"ab", 1, -1, {{0, 3}}, u"ab", 1, -1, 0, true},
      {"double click selects all", u"abc", 2, -1, {{kUICodeLeftButton, 4}}, u"abc", 0, 3, 18, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZOUITextEdit* edit = MakeEdit(c.start, c.caret, c.selectionEnd);
    bool handled = false;
    // The keys of a row build on one another, but only the last one's result is kept for the check
    // below.
    for (const Key& key : c.keys)
      handled = Send(edit, key);
    EXPECT_TRUE(Text(edit) == c.text);
    EXPECT_EQ(edit->mCursorPos, c.caretAfter);
    EXPECT_EQ(edit->mSelectionEndPos, c.selectionAfter);
    EXPECT_EQ(edit->mPixelWidth, c.widthAfter);
    EXPECT_EQ(handled, c.lastHandled);
  }
}

TEST_F(UITextEditTest, ClipboardCopiesAndPastes)
{
  ZOUITextEdit* edit = MakeEdit(u"abcdef", 1, 3);
  EXPECT_TRUE(Send(edit, {67, 0, false, true}));
  EXPECT_TRUE(std::u16string(mManager->mClipboard.GetCString()) == u"bc");
  mManager->mClipboard = ZUString(u"XY");
  // The caret is still at 1 after the copy, so the selection now covers "bcde" and the paste
  // leaves "a", "XY" and "f".
  edit->mSelectionEndPos = 5;
  EXPECT_TRUE(Send(edit, {86, 0, false, true}));
  EXPECT_TRUE(Text(edit) == u"aXYf") << "the selection is replaced by the clipboard";
  EXPECT_EQ(edit->mCursorPos, 3);
  mManager->mClipboard = ZUString(u"{Zarnith.mName}");
  // Without a selection the paste inserts at caret 3, between "Y" and "f".
  edit->mSelectionEndPos = -1;
  Send(edit, {86, 0, false, true});
  EXPECT_TRUE(Text(edit) == u"aXY{Zarnith.mName}f") << "pasted text stays raw";
}

TEST_F(UITextEditTest, ChangeCommandRunsOncePerChangingEvent)
{
  ZOUITextEdit* edit = MakeEdit(u"ab", 2);
  edit->mToExecuteOnTextChange = ZUString(u"SET Zarnith mTimeBetweenGC 4");
  // From "ab": 'c' gives "abc", Left and Home bring the caret to 0, and Delete gives "bc". Key 67
  // without Control types nothing, and Backspace has nothing before the caret.
  const std::vector<Key> keys = {{'c', 3}, {37, 0}, {36, 0}, {46, 0}, {67, 0}, {8, 3}};
  for (const Key& key : keys)
    Send(edit, key);
  // 'c' and Delete changed the text; Backspace at 0 and the moves did not.
  ASSERT_EQ(Commands().size(), 2u);
  EXPECT_TRUE(Commands()[0] == u"SET Zarnith mTimeBetweenGC 4");
}

TEST_F(UITextEditTest, EnterClicksItsElementAndGoesOnAsAPress)
{
  ZOUITextEdit* edit = MakeEdit(u"ab", 2);
  ZOUIElement* ok = Add(edit->mUIContainer, ZCRect(0, 40, 20, 60));
  ok->mToExecute = ZUString(u"CLICKED");
  ok->mShouldBeButtonTracked = 1;
  edit->mOnEnterPressElement = ok;
  // The press reports unhandled although it ran the element's command, and character 13 is not
  // inserted in the text.
  EXPECT_FALSE(Send(edit, {13, 3}));
  ASSERT_FALSE(Commands().empty());
  EXPECT_TRUE(Commands()[0] == u"CLICKED");
  EXPECT_TRUE(Text(edit) == u"ab");
}

// A click puts the caret at the nearest letter boundary: x 2 goes to 0, x 4 to 1 and x 13 to 2.
// Positions outside the text end at 0 or 6. With three letters scrolled out, x 4 counts as 4 + 18
// = 22, nearest to boundary 4.
TEST_F(UITextEditTest, MouseSetsTheCaretAndDragsASelection)
{
  const struct
  {
    float x;
    int32 first;  // first visible character
    int32 caret;
  } cases[] = {
      {-5.0f, 0, 0}, {2.0f, 0, 0}, {4.0f, 0, 1}, {13.0f, 0, 2}, {200.0f, 0, 6},
      {4.0f, 3, 4},  // three characters scrolled out: 18 pixels hidden to the left
  };
  for (const auto& c : cases)
  {
    ZOUITextEdit* edit = MakeEdit(u"abcdef", 0);
    edit->mFirstCharToDrawIndex = c.first;
    // The button event carries no position, so the pointer has to be placed before it is sent.
    MoveMouse(c.x, 10);
    EXPECT_TRUE(Send(edit, {kUICodeLeftButton, 0}));
    EXPECT_EQ(edit->mCursorPos, c.caret) << c.x;
    EXPECT_EQ(edit->mMouseWasClicked, 1);
  }
  ZOUITextEdit* edit = MakeEdit(u"abcdef", 0);
  // x 7 puts the caret at 1 and the drag to x 25 puts the selection end at 4: three letters, 18
  // pixels.
  MoveMouse(7, 10);
  Send(edit, {kUICodeLeftButton, 0});
  MoveMouse(25, 10);
  EXPECT_TRUE(edit->HandleAnalogInput(0, kUICodePointerMove, 0, 0.0f));
  EXPECT_EQ(edit->mSelectionEndPos, 4);
  EXPECT_EQ(edit->mPixelWidth, 18);
  // The release is reported unhandled, yet it ends the click state and the screen's drag capture.
  EXPECT_FALSE(Send(edit, {kUICodeLeftButton, 1}));
  EXPECT_EQ(edit->mMouseWasClicked, 0);
  EXPECT_FALSE(edit->GetScreen()->mIsMouseDragCaptured);
}

TEST_F(UITextEditTest, DrawScrollsToTheCaretAndDrawsIt)
{
  // 60 pixels hold ten letters; the caret after the twelfth scrolls two out of view.
  ZOUITextEdit* edit = MakeEdit(u"abcdefghijkl", 12);
  edit->SetStateFlags(EUISF_KeyboardFocused);
  ZU2DDrawer drawer;
  edit->Draw(&drawer);
  EXPECT_EQ(edit->mFirstCharToDrawIndex, 2);
  // (12 - 2) * 6 = 60, the right edge of the edit.
  EXPECT_EQ(edit->mXCursorLoc, 60);
  // A caret a script wrote beyond the text draws at its end.
  edit->mCursorPos = 50;
  // Writing the field directly leaves both the caret and the scroll index from the longer text, so
  // the next Draw has to bring the caret back into range.
  edit->mTextData = ZUString(u"ab");
  ZU2DDrawer again;
  edit->Draw(&again);
  EXPECT_EQ(edit->mCursorPos, 2);
  EXPECT_LE(edit->mFirstCharToDrawIndex, 2);
}

// The function gives null for a null pointer and for a plain element, and gives the edit itself
// back otherwise. The screen need not be pushed for this.
TEST_F(UITextEditTest, IsTextEditNamesTheFamily)
{
  ZOUIScreen* screen = MakeScreen();
  EXPECT_EQ(ZFIsTextEdit(nullptr), nullptr);
  EXPECT_EQ(ZFIsTextEdit(Add(screen, ZCRect(0, 0, 1, 1))), nullptr);
  ZOUITextEdit* edit = Add<ZOUITextEdit>(screen, ZCRect(0, 0, 1, 1));
  EXPECT_EQ(ZFIsTextEdit(edit), edit);
}
}  // namespace
