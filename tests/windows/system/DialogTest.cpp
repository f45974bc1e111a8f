// The text query: the responder answers when set; otherwise the dialog on the SDL screen
// (dummy driver, pushed keys); with no screen the query is cancelled.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "foundation/core/ZUString.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
void PushKey(SDL_Keycode inKey)
{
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
  SDL_strlcpy(event.text.text, inText, sizeof(event.text.text));
  SDL_PushEvent(&event);
}

std::u16string Text(const ZUString& inText)
{
  return inText.GetStringLength() > 0 ? std::u16string(inText.GetCString()) : std::u16string();
}

TEST(DialogTest, WithoutAScreenTheQueryIsCancelled)
{
  ZFSetQueryTextResponder(nullptr);
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  ZUString result(u"before");
  EXPECT_EQ(ZFQueryText(result, u"T", u"P", u"x"), 1);
  EXPECT_EQ(Text(result), u"before");
}

TEST(DialogTest, TheScreenShowsTheDialogUnlessAResponderAnswers)
{
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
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
  PushKey(SDLK_ESCAPE);
  ZUString result;
  EXPECT_EQ(ZFQueryText(result, u"Name", u"Enter Text:", u"initial"), 0);
  EXPECT_EQ(Text(result), u"answered");
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
  ZFSetQueryTextResponder(nullptr);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
}  // namespace
