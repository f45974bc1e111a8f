// The profile manager's DismissNotOnlineScreen pops the main window's top screen only while a
// not-online menu handler that is not already popping runs it.
#include <gtest/gtest.h>

#include "engine/render/RenderView.h"
#include "engine/ui/NotOnlineMenuHandler.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"

using NotOnlineMenuHandlerTest = ZTGameWorldTest;

TEST_F(NotOnlineMenuHandlerTest, DismissPopsOnlyAScreenOfAHandlerThatIsNotPopping)
{
  ASSERT_NE(ZOUINotOnlineMenuHandler::sClass, nullptr);
  new ZUHeadlessWindowManager;
  ZURenderView* view = gWindowManager->mMainWindow;
  ZOUIScreen* screenTemplate =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screenTemplate->SetIsRoot(true);
  ZOUINotOnlineMenuHandler* notOnline = ZFCreateObjectOfClass<ZOUINotOnlineMenuHandler>(ZUID(), nullptr);
  ZOUIEventHandler* other = ZFCreateObjectOfClass<ZOUIEventHandler>(ZUID(), nullptr);
  notOnline->SetIsRoot(true);
  other->SetIsRoot(true);
  struct Case
  {
    const char* name;
    ZOObject* handler;
    int32 popping;
    bool popped;
  };
  const Case cases[] = {
      {"not-online handler", notOnline, 0, true},
      {"already popping", notOnline, 1, false},
      {"another handler", other, 0, false},
      {"no handler", nullptr, 0, false},
  };
  for (const Case& c : cases)
  {
    const int32 before = view->mUIStack.GetLength();
    ZOUIScreen* screen = view->InstanceAndPushScreen(screenTemplate);
    ASSERT_NE(screen, nullptr) << c.name;
    screen->mEventHandler = static_cast<ZOUIEventHandler*>(c.handler);
    notOnline->mIsPopping = c.popping;
    mProfile->DismissNotOnlineScreen();
    EXPECT_EQ(view->mUIStack.GetLength(), c.popped ? before : before + 1) << c.name;
    if (!c.popped)
      view->RemoveScreen(screen, 1);
  }
  ZFDeleteWindowManager();
  screenTemplate->SetIsRoot(false);
  notOnline->SetIsRoot(false);
  other->SetIsRoot(false);
}
