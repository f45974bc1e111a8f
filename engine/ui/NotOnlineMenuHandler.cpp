#include "engine/ui/NotOnlineMenuHandler.h"

#include "engine/platform/PlatformProfileManager.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"

ZREFL_DEFINE_CLASS(ZOUINotOnlineMenuHandler, ZOUINOTONLINEMENUHANDLER_MEMBERS)

// A member of the platform base (engine/platform), defined here: it reads the main window's
// screens and this handler, which sit above the platform's floor.
void ZUPlatformProfileManager::DismissNotOnlineScreen()
{
  if (!gWindowManager || !gWindowManager->mMainWindow || !ZOUINotOnlineMenuHandler::sClass)
    return;
  ZURenderView* view = gWindowManager->mMainWindow;
  ZOUIScreen* top = view->GetTopScreen();
  if (!top || !top->mEventHandler || !top->mEventHandler->IsOfClass(ZOUINotOnlineMenuHandler::sClass))
    return;
  if (static_cast<ZOUINotOnlineMenuHandler*>(top->mEventHandler)->mIsPopping)
    return;
  view->PopScreen(0);
}
