// The text query: the responder answers when set; otherwise the dialog on the SDL screen
// (dummy driver, pushed keys); with no screen the query is cancelled.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/core/ZUString.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"

namespace
{
void PushKey(SDL_Keycode inKey)
{
  // Zeroed first, so the fields not set here hold no stray values. SDL copies the event into its
  // queue, so a local is enough.
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = inKey;
  SDL_PushEvent(&event);
}

void PushText(const char* inText)
{
  SDL_Event event = {};
  event.type = SDL_TEXTINPUT;
  // Cuts the text to the event's fixed field and keeps it terminated.
  SDL_strlcpy(event.text.text, inText, sizeof(event.text.text));
  SDL_PushEvent(&event);
}

std::u16string Text(const ZUString& inText)
{
  // An empty ZUString becomes an empty u16string without its C string being asked for.
  return inText.GetStringLength() > 0 ? std::u16string(inText.GetCString()) : std::u16string();
}

TEST(DialogTest, WithoutAScreenTheQueryIsCancelled)
{
  ZFSetQueryTextResponder(nullptr);
  // The case depends on SDL video being down; with a screen up the query would open the dialog and
  // wait for input.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  ZUString result(u"before");
  ZTestLogCapture log;
  // The result 1 means cancelled, and the caller's text must then stay as it was.
  EXPECT_EQ(ZFQueryText(result, u"T", u"P", u"x"), 1);
  EXPECT_EQ(Text(result), u"before");
  EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{u"No screen to show the text query \"T\" on; it counts as cancelled"}));
}

// The confirmed answer lives as long as the program: an OK on an empty field hands it back.
// The cases run in order on that one state.
TEST(DialogTest, TheConfirmedTextOutlivesTheCall)
{
  // The responder is a plain function pointer and its lambda cannot capture, so the loop talks to
  // it through these statics.
  static std::u16string sAnswer;
  static bool sConfirm = false;
  static std::vector<std::u16string> sShown;
  ZFSetQueryTextResponder([](const ZChar* inTitle, const ZChar* inPrompt, ZUString& ioText) {
    sShown = {inTitle, inPrompt, Text(ioText)};
    ioText = ZUString(sAnswer.c_str());
    return sConfirm;
  });
  const std::u16string longText(600, u'w');
  struct Case
  {
    const char* name;
    std::u16string answer;
    bool confirm;
    int32 result;
    std::u16string after;  // the out result, which starts as "caller's"
  } const cases[] = {
      {"first answer", u"first", true, 0, u"first"},
      {"empty OK hands back the last answer", u"", true, 0, u"first"},
      {"cancel leaves the caller's text", u"second", false, 1, u"caller's"},
      {"cancelled text is not kept", u"", true, 0, u"first"},
      {"a long text keeps 511 characters", longText, true, 0, longText.substr(0, 511)},
      {"empty OK after the long one", u"", true, 0, longText.substr(0, 511)},
  };
  // Reordering the cases changes the results. The third answers "second" but cancels, so the empty
  // OK in the fourth still gives "first". The 600-character answer is kept as 511 characters, and
  // the last case gets those back.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    sAnswer = c.answer;
    sConfirm = c.confirm;
    ZUString result(u"caller's");
    EXPECT_EQ(ZFQueryText(result, u"Name", u"Enter Text:", u"initial"), c.result);
    EXPECT_EQ(Text(result), c.after);
    // The responder is offered the initial text of this call, not the answer kept from an earlier
    // one.
    EXPECT_EQ(sShown, (std::vector<std::u16string>{u"Name", u"Enter Text:", u"initial"}));
  }
  ZFSetQueryTextResponder(nullptr);
}

TEST(DialogTest, TheScreenShowsTheDialogUnlessAResponderAnswers)
{
  // SDL reads the driver name when video starts, so it must be set before the subsystem is
  // initialised.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Drops events queued during start-up, so the dialog meets just the keys pushed below.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  struct Case
  {
    const char* name;
    const char* typed;    // null: Escape
    std::u16string before;
    int32 answer;
    std::u16string after;
  };
  const Case cases[] = {
      {"typed text replaces the initial text", "ship", u"before", 0, u"ship"},
      {"Escape cancels", nullptr, u"before", 1, u"before"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The input is queued before the call, because the query does not return until it is answered.
    // Return confirms the typed text, which replaces "initial" and is not appended to it.
    if (c.typed)
    {
      PushText(c.typed);
      PushKey(SDLK_RETURN);
    }
    else
      PushKey(SDLK_ESCAPE);
    ZUString result(c.before.c_str());
    EXPECT_EQ(ZFQueryText(result, u"Name", u"Enter Text:", u"initial"), c.answer);
    EXPECT_EQ(Text(result), c.after);
  }
  // A responder answers instead: the queued key is left for the program.
  ZFSetQueryTextResponder([](const ZChar*, const ZChar*, ZUString& ioText) {
    ioText = ZUString(u"answered");
    return true;
  });
  // If the dialog read this Escape, the query would return 1. The result 0 and the key still in
  // the queue show that the responder went first.
  PushKey(SDLK_ESCAPE);
  ZUString result;
  EXPECT_EQ(ZFQueryText(result, u"Name", u"Enter Text:", u"initial"), 0);
  EXPECT_EQ(Text(result), u"answered");
  // With a null buffer and SDL_PEEKEVENT the call counts matching events and leaves them queued.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
  ZFSetQueryTextResponder(nullptr);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // Takes the screen down again, so the test that needs no screen also passes when it runs after
  // this one.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
}  // namespace
