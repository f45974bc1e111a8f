// The command line: its screen as start-up builds it, the field's keys, the history ring and
// the history file's exact bytes, read and written through the configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/render/RenderView.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
// Event types as HandleInput takes them; a release is 1, written out where a test needs it.
constexpr int32 kPress = 0;
constexpr int32 kRepeat = 2;
constexpr int32 kCharacter = 3;

// Each character as one byte (the histories here are 8-bit text).
std::string Bytes(const ZUString& inText)
{
  std::string bytes;
  for (int32 i = 0; i < inText.GetStringLength(); ++i)
    bytes += char(inText[i]);
  return bytes;
}

std::string HistoryBytes(const std::vector<std::string>& inValuesOldestFirst)
{
  // A history file has a line for each slot even when it is empty: {"a"} gives historyline0=a,
  // then historyline1= and so on through the last slot.
  std::string bytes;
  for (int32 i = 0; i < kCommanderHistorySize; ++i)
  {
    const std::string value = size_t(i) < inValuesOldestFirst.size() ? inValuesOldestFirst[i] : "";
    bytes += "historyline" + std::to_string(i) + "=" + value + "\n";
  }
  return bytes;
}

// Each test gets a new engine object, an empty ring marked as not loaded, and a view of its own.
// The command screen is the exception: it stays alive between tests and is found again by its ID.
class CommandLineTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ResetHistory();
    gZarnith = CreateEngineObject();
    ASSERT_TRUE(gZarnith);
    std::string path = ZTestNarrow(std::u16string(ZFGetCommanderHistoryFileName().GetCString()));
    // The configured name may use backslashes, which the filesystem library treats as ordinary
    // characters outside Windows, so parent_path would not find the folder.
    std::replace(path.begin(), path.end(), '\\', '/');
    mHistoryFile = path;
    std::filesystem::create_directories(mHistoryFile.parent_path());
    mView = new ZURenderView(640.0f, 480.0f);
  }
  void TearDown() override
  {
    // The screen outlives the test: its field goes back to what start-up builds, whatever the
    // test set (tests run in a shuffled order).
    if (ZOUIScreen* screen = DynamicCast<ZOUIScreen>(GetObject(ZUID(u"CommanderScreen", 0), nullptr)))
      if (screen->mUIElements.GetLength() > 0)
        if (ZOUICommanderEdit* field = DynamicCast<ZOUICommanderEdit>(screen->mUIElements[0]))
          field->mShouldHideCommanderWhenDone = 1;
    delete mView;
    if (gZarnith)
      gZarnith->SetIsRoot(false);
    gZarnith = nullptr;
    ResetHistory();
    ZTEngineTypesTest::TearDown();
  }
  // Clearing the loaded flag matters as much as clearing the slots: it makes the next opening read
  // the file again, and until then a save writes nothing.
  static void ResetHistory()
  {
    for (ZUString& slot : sCommanderHistory)
      slot = ZUString();
    sCommanderHistoryHead = 0;
    sIsCommanderHistoryLoaded = 0;
  }

  void WriteHistoryFile(const std::string& inBytes)
  {
    // The unnamed stream closes at the end of the statement, so the bytes are written out before
    // the test goes on. Binary mode keeps carriage returns and line feeds as given.
    std::ofstream(mHistoryFile, std::ios::binary) << inBytes;
  }
  std::string ReadHistoryFile()
  {
    // A missing file reads as an empty string, the same as an empty one.
    std::ifstream in(mHistoryFile, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The screen is built once per program, as start-up builds it; later tests reuse it.
  static void CreateScreenOnce()
  {
    if (gZarnith->mCommanderScreen)
      return;
    // A new engine object starts without a screen although an earlier test's screen may still
    // exist under this ID, so the existing one is attached instead of building another.
    if (ZOObject* made = GetObject(ZUID(u"CommanderScreen", 0), nullptr))
      gZarnith->mCommanderScreen = made;
    else
      ZFCreateCommanderScreen();
  }

  // The screen start-up builds, pushed as the Tab key pushes it; its field.
  ZOUICommanderEdit* OpenCommandLine()
  {
    CreateScreenOnce();
    ZOUIScreen* screen = static_cast<ZOUIScreen*>(gZarnith->mCommanderScreen);
    ZOUICommanderEdit* field = static_cast<ZOUICommanderEdit*>(screen->mUIElements[0]);
    // The field outlives a test: each opening here starts from a fresh field.
    field->SetText(ZUString(u""));
    field->mMyHistoryHeadIndex = 0;
    field->mShouldHideCommanderWhenDone = 1;
    // Pushing the screen is what loads the history when it isn't loaded yet, so a test writes its
    // file before calling this.
    mView->PushScreen(screen);
    return field;
  }
  bool Press(ZOUICommanderEdit* inField, int32 inCode, int32 inType = kPress)
  {
    // The event goes in at the screen, not the field, so the test also covers the way to the
    // focused element. The result tells whether the event was consumed.
    ZOUIScreen* screen = inField->GetScreen();
    return screen->HandleInput(0, inCode, inType, 1.0f);
  }
  void Type(ZOUICommanderEdit* inField, const char* inText)
  {
    for (const char* c = inText; *c; ++c)
      Press(inField, *c, kCharacter);
  }
  // Enter acts on the press of key 13; the matching character event is not sent.
  void Enter(ZOUICommanderEdit* inField, const char* inText)
  {
    Type(inField, inText);
    Press(inField, 13);
  }
  static std::string Text(const ZOUIElement* inElement)
  {
    return inElement->mTextData.GetStringLength() > 0
               ? ZTestNarrow(std::u16string(inElement->mTextData.GetCString()))
               : std::string();
  }

  std::filesystem::path mHistoryFile;
  ZURenderView* mView = nullptr;
};

TEST_F(CommandLineTest, ScreenIsOneFullWidthFieldAtFourFifths)
{
  // The screen outlives a test: only one built here is fresh (in a shuffled order another test
  // may have walked its history first).
  const bool builtHere = !gZarnith->mCommanderScreen && !GetObject(ZUID(u"CommanderScreen", 0), nullptr);
  CreateScreenOnce();
  ZOUIScreen* screen = DynamicCast<ZOUIScreen>(gZarnith->mCommanderScreen);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->mID, ZUID(u"CommanderScreen", 0));
  EXPECT_EQ(screen->mShouldIgnoreFocusChangeButtons, 1);
  ASSERT_EQ(screen->mUIElements.GetLength(), 1);
  ZOUICommanderEdit* field = DynamicCast<ZOUICommanderEdit>(screen->mUIElements[0]);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->mUIContainer, screen);
  EXPECT_EQ(field->GetScreen(), screen);
  EXPECT_EQ(field->mShouldHideCommanderWhenDone, 1);
  if (builtHere)
  {
    EXPECT_EQ(field->mMyHistoryHeadIndex, 0);
  }
  struct Side
  {
    int32 method;
    float number;
    ZOUIElement* alignment;
    int32 alignmentSide;
  };
  // Sides 0, 1 and 2 are plain numbers of 0, 0.8 and 1. Side 3 is measured from the field itself,
  // one line height from its side 1, so the field's height follows its line height and not the
  // view.
  const Side sides[4] = {
      {0, 0.0f, nullptr, 0}, {0, 0.8f, nullptr, 0}, {0, 1.0f, nullptr, 0},
      {1, field->GetLineHeight(), field, 1}};
  for (int32 i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(field->mSideLayouts[i].mMethod, sides[i].method);
    EXPECT_FLOAT_EQ(field->mSideLayouts[i].mNumber, sides[i].number);
    EXPECT_EQ(field->mSideLayouts[i].mAlignmentElement, sides[i].alignment);
    EXPECT_EQ(field->mSideLayouts[i].mAlignmentSide, sides[i].alignmentSide);
    EXPECT_EQ(field->mSideLayouts[i].mShouldStretch, 0);
  }
}

TEST_F(CommandLineTest, AddUIElementInsertsAtIndexOrAppends)
{
  ZOUIScreen* screen = static_cast<ZOUIScreen*>(
      ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZOUIElement* made[3];
  for (ZOUIElement*& element : made)
    element = static_cast<ZOUIElement*>(ZFCreateObject(ZOUITextEdit::sClass, ZUID(), screen, nullptr, nullptr, 0));
  screen->AddUIElement(made[0], -1);
  screen->AddUIElement(made[1], -1);
  // Index 0 pushes the two appended elements back by one, so the order becomes made[2], made[0],
  // made[1].
  screen->AddUIElement(made[2], 0);
  ASSERT_EQ(screen->mUIElements.GetLength(), 3);
  EXPECT_EQ(screen->mUIElements[0], made[2]);
  EXPECT_EQ(screen->mUIElements[1], made[0]);
  EXPECT_EQ(screen->mUIElements[2], made[1]);
  for (ZOUIElement* element : made)
    EXPECT_EQ(element->GetScreen(), screen);
  // An element outside any screen has none.
  ZOUIElement* loose =
      static_cast<ZOUIElement*>(ZFCreateObject(ZOUIContainer::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(loose->GetScreen(), nullptr);
}

TEST_F(CommandLineTest, LoadReadsKeysWhereverTheyStand)
{
  struct Case
  {
    const char* name;
    std::string file;  // null-free bytes; "-" for no file
    std::vector<std::string> slots;  // expected, slot i
  };
  std::string reordered = "historyline2=two\nhistoryline0=zero\n";
  // Only the exact value (null) stands for empty; (NULL) and (null)x are kept as text. Blanks
  // after = are dropped, lines end at the line feed alone so a carriage return stays, and the last
  // line counts without a line feed too.
  const Case cases[] = {
      {"missing file", "-", {}},
      {"empty file", "", {}},
      {"(null) exact is empty, other case kept", "historyline0=(null)\nhistoryline1=(NULL)\nhistoryline2= (null)x\n",
       {"", "(NULL)", "(null)x"}},
      {"a carriage return stays in the value", "historyline0=go\r\nhistoryline1=on\r\n", {"go\r", "on\r"}},
      {"keys in any order, blanks around =", "historyline2 =  two\nhistoryline0= zero\n", {"zero", "", "two"}},
      {"a key without = gives empty", "historyline0 zero\nhistoryline1=one", {"", "one"}},
      {"a full file", HistoryBytes({"a", "b", "c"}), {"a", "b", "c"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(mHistoryFile);
    if (c.file != "-")
      WriteHistoryFile(c.file);
    // A leftover slot and head show that the load replaces the whole ring: no case has text for
    // slot 5, so it must end up empty, and the head must return from 7 to 0.
    sCommanderHistory[5] = ZUString(u"stale");
    sCommanderHistoryHead = 7;
    ZFLoadCommanderHistory();
    EXPECT_EQ(sIsCommanderHistoryLoaded, 1);
    EXPECT_EQ(sCommanderHistoryHead, 0);
    for (int32 i = 0; i < kCommanderHistorySize; ++i)
    {
      const std::string expected = size_t(i) < c.slots.size() ? c.slots[i] : "";
      const ZUString& slot = sCommanderHistory[i];
      EXPECT_EQ(Bytes(slot), expected)
          << "slot " << i;
    }
  }
}

TEST_F(CommandLineTest, HistoryFileIsWrittenOldestFirst)
{
  struct Case
  {
    const char* name;
    std::string before;
    std::vector<std::string> commands;
    std::string after;
  };
  std::vector<std::string> full;
  for (int32 i = 0; i < kCommanderHistorySize; ++i)
    full.push_back("cmd" + std::to_string(i));
  // With no file the load leaves the head at 0: two commands fill slots 0 and 1, and the file
  // lists from the head, so the thirty never-written slots come first.
  std::vector<std::string> fresh(30, "");
  fresh.push_back("stat fps");
  fresh.push_back("god");
  // A full file loads cmd0 to cmd31 into slots 0 to 31 with the head at 0. The two new commands
  // replace cmd0 and cmd1 and move the head to 2, so the file starts at cmd2 and ends with new1,
  // new2.
  std::vector<std::string> shifted(full.begin() + 2, full.end());
  shifted.push_back("new1");
  shifted.push_back("new2");
  const Case cases[] = {
      {"opened and closed without typing", HistoryBytes(full), {}, HistoryBytes(full)},
      {"no file yet", "-", {"stat fps", "god"}, HistoryBytes(fresh)},
      {"a full ring loses its oldest", HistoryBytes(full), {"new1", "new2"}, HistoryBytes(shifted)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetHistory();
    std::filesystem::remove(mHistoryFile);
    if (c.before != "-")
      WriteHistoryFile(c.before);
    ZOUICommanderEdit* field = OpenCommandLine();
    for (const std::string& command : c.commands)
    {
      // Enter closes the screen after each command, as the hide flag is 1, so it has to be pushed
      // again before the next one. A null mRenderView tells that it is off the view.
      if (!field->GetScreen()->mRenderView)
        mView->PushScreen(field->GetScreen());
      Enter(field, command.c_str());
    }
    ZFSaveCommanderHistory();
    EXPECT_EQ(ReadHistoryFile(), c.after);
    while (mView->GetTopScreen())
      mView->PopScreen(0);
  }
}

TEST_F(CommandLineTest, NeverOpenedLeavesTheFileUntouched)
{
  const std::string bytes = "historyline0=kept\r\nnot a history at all";
  WriteHistoryFile(bytes);
  // The screen is built but not pushed, so the history is not loaded and saving must not replace
  // the file with an empty ring. The second line is no history entry and would be lost by a
  // rewrite.
  CreateScreenOnce();
  ZFSaveCommanderHistory();
  EXPECT_EQ(ReadHistoryFile(), bytes);
}

TEST_F(CommandLineTest, WideHistoryIsWrittenAsUtf16)
{
  ZOUICommanderEdit* field = OpenCommandLine();
  // 0x263A does not fit in one byte, so the file changes to UTF-16. Only its first two bytes are
  // checked: FF FE, the little-endian byte order mark.
  Press(field, 0x263A, kCharacter);
  Press(field, 13);
  ZFSaveCommanderHistory();
  const std::string bytes = ReadHistoryFile();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(uint8(bytes[0]), 0xFF);
  EXPECT_EQ(uint8(bytes[1]), 0xFE);
}

TEST_F(CommandLineTest, EnterHandsTheTextOverAndCloses)
{
  struct Case
  {
    const char* typed;
    int32 hideWhenDone;
    int32 added;
    bool popped;
  };
  // An empty line is still handed over and closes the screen but takes no slot. With the hide flag
  // at 0 the command is stored and the screen stays.
  const Case cases[] = {
      {"", 1, 0, true},
      {"stat fps", 1, 1, true},
      {"stat fps", 0, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.typed) + " hide " + std::to_string(c.hideWhenDone));
    ResetHistory();
    ZOUICommanderEdit* field = OpenCommandLine();
    field->mShouldHideCommanderWhenDone = c.hideWhenDone;
    gZarnith->mTextToExecute = ZUString(u"left over");
    Type(field, c.typed);
    EXPECT_TRUE(Press(field, 13));
    EXPECT_EQ(gZarnith->mTextToExecute.GetStringLength() > 0
                  ? ZTestNarrow(std::u16string(gZarnith->mTextToExecute.GetCString()))
                  : "",
              c.typed);
    // The load sets the head to 0, so afterwards the head equals the number of commands added, and
    // the field's own index has moved along with it.
    EXPECT_EQ(sCommanderHistoryHead, c.added);
    EXPECT_EQ(field->mMyHistoryHeadIndex, c.added);
    EXPECT_EQ(Text(field), "");
    EXPECT_EQ(field->mCursorPos, 0);
    EXPECT_EQ(mView->GetTopScreen() == nullptr, c.popped);
    while (mView->GetTopScreen())
      mView->PopScreen(0);
  }
}

TEST_F(CommandLineTest, KeysTheFieldTakesForItself)
{
  struct Case
  {
    const char* name;
    int32 code;
    int32 type;
    bool consumed;
    bool popped;
    const char* text;  // after "ab" typed
  };
  // Closing with Tab or Escape leaves the typed text in the field. Tab has two events: the press
  // closes, and the character must not be inserted. A press without a use here, such as 112, is
  // consumed as well, while a release passes through.
  const Case cases[] = {
      {"Tab press closes", 9, kPress, true, true, "ab"},
      {"Escape closes", 27, kPress, true, true, "ab"},
      {"Tab character is dropped", 9, kCharacter, true, false, "ab"},
      {"another press is consumed", 112, kPress, true, false, "ab"},
      {"Home goes to the text edit", 36, kPress, true, false, "ab"},
      // The text edit takes Up itself: it moves the keyboard to the previous text edit.
      {"a repeat of Up goes to the text edit", 38, kRepeat, true, false, "ab"},
      {"a release is not consumed", 65, 1, false, false, "ab"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ResetHistory();
    sCommanderHistory[31] = ZUString(u"newest");
    ZOUICommanderEdit* field = OpenCommandLine();
    field->SetText(ZUString(u""));
    Type(field, "ab");
    EXPECT_EQ(Press(field, c.code, c.type), c.consumed);
    EXPECT_EQ(mView->GetTopScreen() == nullptr, c.popped);
    EXPECT_EQ(Text(field), c.text);
    while (mView->GetTopScreen())
      mView->PopScreen(0);
  }
}

TEST_F(CommandLineTest, UpAndDownWalkTheRing)
{
  WriteHistoryFile(HistoryBytes({"first"}));
  ZOUICommanderEdit* field = OpenCommandLine();
  // A fresh field (index 0): Up shows slot 31, the newest of a full file (empty here).
  Press(field, 38);
  // Index 0 steps back around the ring to 31; Down then wraps forward to 0 again.
  EXPECT_EQ(field->mMyHistoryHeadIndex, 31);
  EXPECT_EQ(Text(field), "");
  Press(field, 40);
  EXPECT_EQ(field->mMyHistoryHeadIndex, 0);
  EXPECT_EQ(Text(field), "first");
  EXPECT_EQ(field->mCursorPos, 5);
  Press(field, 27);

  // "first" is slot 0; the next commands overwrite it and fill 1 and 2.
  field = OpenCommandLine();
  // With the flag at 0 the three commands go in without reopening the screen, and head and index
  // both end at 3.
  field->mShouldHideCommanderWhenDone = 0;
  Enter(field, "one");
  Enter(field, "two");
  Enter(field, "three");
  // From index 3, Up shows slots 2, 1, 0, 31 and 30. The last two are empty since the file had
  // text only in slot 0, and empty slots are not skipped. Two steps Down then lead through 31 back
  // to slot 0.
  const char* walk[] = {"three", "two", "one", "", ""};
  for (const char* expected : walk)
  {
    Press(field, 38);
    EXPECT_EQ(Text(field), expected);
  }
  EXPECT_EQ(field->mMyHistoryHeadIndex, 30);
  Press(field, 40);
  Press(field, 40);
  EXPECT_EQ(field->mMyHistoryHeadIndex, 0);
  EXPECT_EQ(Text(field), "one");
  // Typing then works from the caret after the entry.
  Press(field, u'!', kCharacter);
  EXPECT_EQ(Text(field), "one!");
}

TEST_F(CommandLineTest, ThirtyThreeCommandsDropTheFirst)
{
  ZOUICommanderEdit* field = OpenCommandLine();
  field->mShouldHideCommanderWhenDone = 0;
  for (int32 i = 0; i < 33; ++i)
  {
    // Appended, not "c" + …: GCC 12's optimiser takes that string insert for an overflow.
    Enter(field, std::string("c").append(std::to_string(i)).c_str());
    // c0 to c31 have filled slots 0 to 31, so the head has wrapped from 31 to 0; c32 then replaces
    // c0 and the head moves to 1.
    if (i == 31)
    {
      EXPECT_EQ(sCommanderHistoryHead, 0);
    }
  }
  EXPECT_EQ(sCommanderHistoryHead, 1);
  // Another opening does not read the file again.
  WriteHistoryFile(HistoryBytes({"from file"}));
  // The loaded flag is still set, so the reopened field keeps the ring in memory and the save
  // replaces the "from file" text.
  Press(field, 27);
  field = OpenCommandLine();
  std::vector<std::string> expected;
  for (int32 i = 1; i < 33; ++i)
    expected.push_back(std::string("c").append(std::to_string(i)));
  ZFSaveCommanderHistory();
  EXPECT_EQ(ReadHistoryFile(), HistoryBytes(expected));
}

TEST_F(CommandLineTest, FieldDeleteSavesTheHistory)
{
  // A field of its own, deleted as the collector deletes it.
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZOUICommanderEdit* field = static_cast<ZOUICommanderEdit*>(
      ZFCreateObject(ZOUICommanderEdit::sClass, ZUID(), screen, nullptr, nullptr, 0));
  field->mIsVisible = 1;
  field->mAcceptsKeyboardFocus = 1;
  screen->AddUIElement(field, -1);
  mView->PushScreen(screen);
  Enter(field, "quit");
  EXPECT_EQ(mView->GetTopScreen(), screen);
  mView->PopScreen(0);
  // The screen lets go of the field first, so that no pointer to the deleted object stays behind
  // in its list or focus. The field also leaves the object tables before it is deleted.
  screen->mUIElements.Clear();
  screen->mFocusedElement = nullptr;
  field->RemoveFromObjectTables();
  // No save is called in this test: deleting the field is what writes the file.
  field->Delete();
  // The file was missing: the load gave the head 0, so "quit" is slot 0, listed last.
  std::vector<std::string> listed(kCommanderHistorySize, "");
  // The head is 1 after the command, so the file lists slots 1 to 31 first and slot 0 at position
  // 31.
  listed[31] = "quit";
  EXPECT_EQ(ReadHistoryFile(), HistoryBytes(listed));
}

// The text edit's own keys, which the field hands everything else to.
TEST_F(CommandLineTest, TextEditKeysEditAtTheCaret)
{
  struct Case
  {
    const char* name;
    const char* start;
    int32 caret;
    std::vector<std::pair<int32, int32>> events;  // code, type
    const char* text;
    int32 caretAfter;
  };
  // Backspace arrives as character 8, Delete as a press of 46. In the Home and End case the caret
  // goes from 1 to 0, x gives "xabc" with caret 1, End moves it to 4, and y gives "xabcy" with
  // caret 5.
  const Case cases[] = {
      {"a character goes in at the caret", "ac", 1, {{'b', kCharacter}}, "abc", 2},
      {"Backspace removes before the caret", "abc", 2, {{8, kCharacter}}, "ac", 1},
      {"Backspace at the start does nothing", "abc", 0, {{8, kCharacter}}, "abc", 0},
      {"Delete removes at the caret", "abc", 1, {{46, kPress}}, "ac", 1},
      {"Delete at the end does nothing", "abc", 3, {{46, kPress}}, "abc", 3},
      {"Left and Right stop at the ends", "ab", 1, {{37, kPress}, {37, kRepeat}, {39, kPress}}, "ab", 1},
      {"Right stops at the end", "ab", 2, {{39, kPress}}, "ab", 2},
      {"Home then End", "abc", 1, {{36, kPress}, {'x', kCharacter}, {35, kPress}, {'y', kCharacter}}, "xabcy", 5},
      {"typing into an empty text", "", 0, {{'h', kCharacter}, {'i', kCharacter}}, "hi", 2},
      {"Escape and Enter characters are not text", "a", 1, {{27, kCharacter}, {13, kCharacter}}, "a", 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZOUITextEdit* edit = static_cast<ZOUITextEdit*>(
        ZFCreateObject(ZOUITextEdit::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(edit);
    edit->SetText(ZUString(std::u16string(c.start, c.start + strlen(c.start)).c_str()));
    EXPECT_EQ(edit->mCursorPos, 0);
    EXPECT_EQ(edit->mSelectionEndPos, -1);
    // SetText puts the caret at 0, so the case's caret has to be set after it.
    edit->mCursorPos = c.caret;
    for (const auto& [code, type] : c.events)
      edit->HandleInput(0, code, type, 1.0f);
    const std::string text =
        edit->mTextData.GetStringLength() > 0 ? ZTestNarrow(std::u16string(edit->mTextData.GetCString())) : "";
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(edit->mCursorPos, c.caretAfter);
  }
}
}  // namespace
