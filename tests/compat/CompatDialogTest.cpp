// The two modal dialogs on SDL's dummy video driver, answered by events pushed before they
// open (keys and text reach a modal dialog whatever window they name).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compat/CompatDialog.h"

namespace
{
// One input event for a dialog. A nonzero mKey makes a key press and mText is not read; otherwise
// mText is sent as UTF-8 text input.
struct Step
{
  SDL_Keycode mKey;     // 0: text
  const char* mText;
};

class CompatDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // SDL reads the driver name while the video subsystem starts, so it has to be set first.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override
  {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Queues the whole script before the dialog runs; SDL hands the events out in the order pushed,
  // so the steps must end with a key that closes the dialog.
  static void Push(const std::vector<Step>& inSteps)
  {
    for (const Step& step : inSteps)
    {
      SDL_Event event = {};
      if (step.mKey)
      {
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = step.mKey;
      }
      else
      {
        event.type = SDL_TEXTINPUT;
        // The event carries its text in a fixed array, so a longer string would be cut here.
        SDL_strlcpy(event.text.text, step.mText, sizeof(event.text.text));
      }
      ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
  }
};

TEST_F(CompatDialogTest, TextQueryAnswersFromTheKeys)
{
  struct Case
  {
    const char* name;
    const char16_t* initial;
    std::vector<Step> steps;
    ECompatDialogResult result;
    std::u16string text;
  };
  // In the Backspace case the first press empties the selected "xy", "pq" is typed, and the second
  // press removes only "q", leaving "p". In the wide case five UTF-8 bytes become two UTF-16
  // units.
  const Case cases[] = {
      {"Enter confirms the initial text", u"start", {{SDLK_RETURN, nullptr}}, ECDR_OK, u"start"},
      {"typing replaces the selected text", u"start", {{0, "ab"}, {0, "c"}, {SDLK_KP_ENTER, nullptr}}, ECDR_OK,
       u"abc"},
      {"Backspace clears the selection, then edits", u"xy",
       {{SDLK_BACKSPACE, nullptr}, {0, "pq"}, {SDLK_BACKSPACE, nullptr}, {SDLK_RETURN, nullptr}}, ECDR_OK, u"p"},
      {"Escape cancels", u"start", {{0, "zz"}, {SDLK_ESCAPE, nullptr}}, ECDR_Cancel, u"unchanged"},
      {"an empty field confirms empty", u"", {{SDLK_RETURN, nullptr}}, ECDR_OK, u""},
      {"wide text", u"", {{0, "\xC3\xA9\xE2\x98\xBA"}, {SDLK_RETURN, nullptr}}, ECDR_OK, u"\u00E9\u263A"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Push(c.steps);
    // The marker text shows whether the dialog wrote its result: after Escape it must still be
    // there.
    std::u16string text = u"unchanged";
    EXPECT_EQ(CompatDialogQueryText(u"Title", u"Prompt:", c.initial, &text), c.result);
    EXPECT_EQ(text, c.text);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

TEST_F(CompatDialogTest, TextQueryKeepsAtMost511Characters)
{
  // 600 characters typed in pieces of 30.
  std::vector<Step> steps;
  // Thirty bytes and the terminator fit SDL's 32-byte text array, so no piece is cut on the way.
  // The steps keep only a pointer, so the string must outlive Push.
  static const std::string piece(30, 'k');
  for (int i = 0; i < 20; ++i)
    steps.push_back({0, piece.c_str()});
  steps.push_back({SDLK_RETURN, nullptr});
  Push(steps);
  std::u16string text;
  EXPECT_EQ(CompatDialogQueryText(u"T", u"P", u"", &text), ECDR_OK);
  // Seventeen pieces give 510 characters, so just one character of the eighteenth is kept: the
  // limit cuts inside a piece.
  EXPECT_EQ(text, std::u16string(511, u'k'));
  // An initial text over the limit is cut as well.
  Push({{SDLK_RETURN, nullptr}});
  const std::u16string longer(600, u'x');
  EXPECT_EQ(CompatDialogQueryText(u"T", u"P", longer.c_str(), &text), ECDR_OK);
  EXPECT_EQ(text.size(), 511u);
}

TEST_F(CompatDialogTest, QuitCancelsAndStaysQueued)
{
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  std::u16string text = u"kept";
  EXPECT_EQ(CompatDialogQueryText(u"T", u"P", u"x", &text), ECDR_Cancel);
  EXPECT_EQ(text, u"kept");
  // Peeking counts the quit event without removing it, which proves the program's own loop would
  // still receive it.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
}

TEST_F(CompatDialogTest, ColourPickerMovesTheFocusedSlider)
{
  struct Case
  {
    const char* name;
    uint8_t start[3];
    std::vector<Step> steps;
    ECompatDialogResult result;
    uint8_t end[3];
  };
  // Each arrow press moves a slider by one: two Rights take red from 10 to 12, and after a Tab one
  // Left takes green from 20 to 19. At 0 and 255 the value stays put instead of wrapping round.
  const Case cases[] = {
      {"Right raises red", {10, 20, 30}, {{SDLK_RIGHT, nullptr}, {SDLK_RIGHT, nullptr}, {SDLK_RETURN, nullptr}},
       ECDR_OK, {12, 20, 30}},
      {"Tab moves to green", {10, 20, 30}, {{SDLK_TAB, nullptr}, {SDLK_LEFT, nullptr}, {SDLK_RETURN, nullptr}},
       ECDR_OK, {10, 19, 30}},
      {"Tab twice to blue, held at 255", {0, 0, 255}, {{SDLK_TAB, nullptr}, {SDLK_TAB, nullptr}, {SDLK_RIGHT, nullptr},
       {SDLK_RETURN, nullptr}}, ECDR_OK, {0, 0, 255}},
      {"held at 0", {0, 5, 5}, {{SDLK_LEFT, nullptr}, {SDLK_RETURN, nullptr}}, ECDR_OK, {0, 5, 5}},
      {"Escape leaves the colour", {1, 2, 3}, {{SDLK_RIGHT, nullptr}, {SDLK_ESCAPE, nullptr}}, ECDR_Cancel, {1, 2, 3}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Push(c.steps);
    // The dialog edits the array in place, so it gets a copy of the start colour. After Right and
    // then Escape, red must read 1 again, not 2.
    uint8_t colour[3] = {c.start[0], c.start[1], c.start[2]};
    EXPECT_EQ(CompatDialogChooseColour(colour), c.result);
    EXPECT_EQ(colour[0], c.end[0]);
    EXPECT_EQ(colour[1], c.end[1]);
    EXPECT_EQ(colour[2], c.end[2]);
    // Drops leftover events so that one case cannot answer the next case's dialog.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}
}  // namespace
