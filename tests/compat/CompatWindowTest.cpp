// SDL events turned into compat's records (on SDL's dummy driver), command-line words for the
// argument array, and windows known by their SDL id.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compat/CompatGLWindow.h"
#include "compat/CompatText.h"
#include "compat/CompatTextDraw.h"
#include "compat/CompatWindow.h"

namespace
{
class CompatWindowTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // SDL picks its video driver when video starts, so this has to be set first. The dummy driver
    // needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(CompatWindowStartVideo(nullptr));
    mWindow = CompatWindowCreate(ECWK_Normal, 10, 10, 64, 48, nullptr, nullptr);
    ASSERT_TRUE(mWindow);
    // The GL window layer knows it, without a context on this driver.
    EXPECT_EQ(CompatGLWindowFromHandle(mWindow), mWindow);
    // Creating a window can queue events of its own. They are thrown away here so that a test that
    // polls sees what it pushed itself.
    CompatWindowEvent drained;
    while (CompatWindowPollEvent(&drained))
    {
    }
  }

  void TearDown() override
  {
    // Null when a test has destroyed the window itself.
    if (mWindow)
      CompatWindowDestroy(mWindow);
    CompatWindowStopVideo();
  }

  std::vector<CompatWindowEvent> Translate(const SDL_Event& inEvent)
  {
    std::vector<CompatWindowEvent> records;
    CompatWindowTranslateEvent(&inEvent, &records);
    return records;
  }

  CompatGLWindow* mWindow = nullptr;
};

// SDL delivers typed text as UTF-8, and each UTF-16 unit becomes a record of its own: U+1F600
// arrives as two, D83D and then DE00. ED A0 80 would decode to the surrogate D800, which UTF-8
// does not allow, so the three bytes give one U+FFFD.
TEST_F(CompatWindowTest, TextInputBecomesUtf16UnitsWithBrokenBytesReplaced)
{
  struct
  {
    const char* mBytes;
    std::u16string mUnits;
  } cases[] = {{"a", u"a"},
               {"\xC3\xA9", u"\u00E9"},
               {"\xF0\x9F\x98\x80", u"\U0001F600"},
               {"x\xFFy", u"x\uFFFDy"},
               {"\xE2\x82", u"\uFFFD"},
               {"\xED\xA0\x80", u"\uFFFD"}};
  for (const auto& text : cases)
  {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = CompatWindowGetId(mWindow);
    // The event was zeroed and the last byte is never written, so the text stays terminated.
    std::strncpy(event.text.text, text.mBytes, sizeof(event.text.text) - 1);
    std::u16string units;
    for (const CompatWindowEvent& record : Translate(event))
    {
      EXPECT_EQ(record.mKind, ECEK_Char);
      EXPECT_EQ(record.mWindow, mWindow);
      units += static_cast<char16_t>(record.mCode);
    }
    EXPECT_EQ(units, text.mUnits) << text.mBytes;
  }
}

TEST_F(CompatWindowTest, OddEventsGiveNoRecordsOrRecordsOfNoWindow)
{
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  key.key.windowID = CompatWindowGetId(mWindow);
  key.key.keysym.scancode = SDL_SCANCODE_MUTE;  // no key code
  key.key.keysym.sym = SDLK_MUTE;
  EXPECT_TRUE(Translate(key).empty());

  SDL_Event wheel = {};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = CompatWindowGetId(mWindow);
  // NaN makes every ordered comparison false, so a check such as "less than zero" does not catch
  // it. The event has to give no record at all.
  wheel.wheel.preciseY = std::nanf("");
  EXPECT_TRUE(Translate(wheel).empty());

  SDL_Event button = {};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.windowID = CompatWindowGetId(mWindow);
  // A side button has no record of its own and must not pass for one of the other buttons.
  button.button.button = SDL_BUTTON_X1;
  EXPECT_TRUE(Translate(button).empty());

  SDL_Event elsewhere = {};
  elsewhere.type = SDL_MOUSEMOTION;
  // No window has this id. The event is still reported, with a null window, and its x of 1048576
  // must come through whole, though it would not fit in 16 bits.
  elsewhere.motion.windowID = 424242;
  elsewhere.motion.x = 1 << 20;
  const std::vector<CompatWindowEvent> records = Translate(elsewhere);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].mWindow, nullptr);
  EXPECT_EQ(records[0].mX, 1 << 20);
}

TEST_F(CompatWindowTest, RecordsOfADestroyedWindowAreDropped)
{
  SDL_Event close = {};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = CompatWindowGetId(mWindow);
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  // The second close is still queued when the window is destroyed below; the first one shows that
  // such a record normally names the window.
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  CompatWindowEvent record;
  ASSERT_TRUE(CompatWindowPollEvent(&record));
  EXPECT_EQ(record.mKind, ECEK_Close);
  EXPECT_EQ(record.mWindow, mWindow);
  CompatWindowDestroy(mWindow);
  // Keeps TearDown from destroying the window a second time.
  mWindow = nullptr;
  // Records may still come out, but none may point at the destroyed window.
  while (CompatWindowPollEvent(&record))
    EXPECT_EQ(record.mWindow, nullptr);
}

// Words end at blanks, and a run of blanks adds no empty word. Double quotes keep blanks inside a
// word, and an empty pair gives one empty word. A semicolon is an ordinary character, since no
// shell reads the line. The words come out as UTF-8.
TEST_F(CompatWindowTest, CommandLineWordsForTheArgumentArray)
{
  struct
  {
    const char16_t* mText;
    std::vector<std::string> mWords;
  } cases[] = {{u"", {}},
               {u"host  FixtureArena", {"host", "FixtureArena"}},
               {u"join \"my server\" x", {"join", "my server", "x"}},
               {u"a;rm -rf /", {"a;rm", "-rf", "/"}},
               {u"\"\"", {""}},
               {u"\u00E9t\u00E9", {"\xC3\xA9t\xC3\xA9"}}};
  for (const auto& line : cases)
    EXPECT_EQ(CompatSplitArguments(line.mText), line.mWords);
}

TEST_F(CompatWindowTest, TheOwnProgramPathIsTheRunningExecutable)
{
  const std::string path = CompatOwnProgramPath();
  ASSERT_FALSE(path.empty());
  // The test passes only while the test executable's path contains this name.
  EXPECT_NE(path.find("compat_tests"), std::string::npos);
}
}  // namespace

namespace
{
// Tooltip windows break their text into lines no wider than asked (words kept whole, line
// breaks kept), and empty text hides them.
TEST_F(CompatWindowTest, TooltipsWrapTheirTextAtTheWidth)
{
  CompatTooltip* tooltip = CompatTooltipCreate();
  ASSERT_TRUE(tooltip);
  // Sixty wide letters cannot fit in the 100 pixels of the case that uses them, and the word must
  // be neither cut nor dropped.
  const std::u16string longWord(60, u'W');
  struct Case
  {
    const char* mName;
    std::u16string mText;
    int32_t mMaxWidth;
    std::vector<std::u16string> mLines;  // empty: only checked against the width
    bool mShown;
  } const cases[] = {
      {"a short text is one line", u"Fire the main gun", 800, {u"Fire the main gun"}, true},
      {"line breaks stay", u"one\r\ntwo\nthree", 800, {u"one", u"two", u"three"}, true},
      {"a narrow tip breaks at blanks", u"alpha beta gamma delta", 60, {}, true},
      {"a word wider than the tip keeps a line of its own", u"a " + longWord + u" b", 100, {u"a", longWord, u"b"},
       true},
      {"empty text hides the tip", u"", 800, {}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ASSERT_TRUE(CompatTooltipShow(tooltip, c.mText.c_str(), 20, 30, c.mMaxWidth));
    EXPECT_EQ(CompatTooltipIsShown(tooltip), c.mShown);
    if (!c.mShown)
      continue;
    const std::vector<std::u16string> lines = CompatTooltipGetLines(tooltip);
    if (!c.mLines.empty())
    {
      EXPECT_EQ(lines, c.mLines);
    }
    // The lines are measured with the text drawing functions, started and stopped once in each
    // shown case.
    ASSERT_TRUE(CompatTextDrawStart(9, nullptr, nullptr));
    std::u16string joined;
    for (const std::u16string& line : lines)
    {
      int32_t width = 0, height = 0;
      ASSERT_TRUE(CompatTextDrawMeasure(line.c_str(), &width, &height));
      // A line with a blank in it could have been broken again, so it must keep to the width. A
      // single word may be wider, as it has nowhere to break.
      if (line.find(u' ') != std::u16string::npos)
      {
        EXPECT_LE(width, c.mMaxWidth) << CFWideToUtf8(line.c_str());
      }
      joined += (joined.empty() ? u"" : u" ") + line;
    }
    CompatTextDrawStop();
    if (c.mLines.empty())
    {
      // With no lines listed, the text must have been broken at least once, and joining the lines
      // with single blanks must give it back, so no word was lost or moved.
      EXPECT_GT(lines.size(), 1u);
      EXPECT_EQ(joined, c.mText);
    }
    int32_t width = 0, height = 0;
    CompatTooltipGetSize(tooltip, &width, &height);
    EXPECT_GT(height, 0);
    EXPECT_GT(width, 0);
  }
  CompatTooltipHide(tooltip);
  EXPECT_FALSE(CompatTooltipIsShown(tooltip));
  CompatTooltipDestroy(tooltip);
}
}  // namespace
