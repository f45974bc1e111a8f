#include "engine/core/MessageBoxRouting.h"

#include <atomic>

#include "engine/core/EngineStartup.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
// The request flag is a reflected member written by one thread and cleared by the main thread.
std::atomic_ref<int32> FullScreenRequest(ZOZarnith* inZarnith)
{
  return std::atomic_ref<int32>(inZarnith->mAnotherThreadWantsToToggleFullScreen);
}

bool UsesInGameBox()
{
  return gWindowManager && gWindowManager->mMainWindow && gZarnith && !gIsEditor &&
         !gWindowManager->mIsRenderingWindows;
}
}  // namespace

void ZFInstallMessageBoxRoute()
{
  ZFSetMessageBoxRoute(ZFRouteMessageBox);
}

int ZFRouteMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons)
{
  if (UsesInGameBox())
    return gZarnith->mMessageBoxHelper.ShowMessageBox(inText, inCaption, inButtons);
  // Only a switch that was made is switched back.
  const bool leftFullScreen =
      gFullscreen && gWindowManager && gWindowManager->mMainWindow && ZFToggleFullScreenFromAnyThread();
  const int result = ZFShowSystemMessageBox(inText, inCaption, inButtons);
  if (leftFullScreen)
    ZFToggleFullScreenFromAnyThread();
  return result;
}

int32 ZFToggleFullScreenOnMainThread()
{
  if (!gWindowManager)
    return 0;
  gWindowManager->ToggleFullScreen();
  gWindowManager->ToggleCursor();
  if (gZarnith)
    FullScreenRequest(gZarnith).store(0);
  return 1;
}

int32 ZFToggleFullScreenFromAnyThread()
{
  if (ZFIsMainThread())
    return ZFToggleFullScreenOnMainThread();
  // Without an engine object there is no flag to ask through (the loader threads of start-up
  // run before it exists).
  ZOZarnith* zarnith = gZarnith;
  if (!zarnith || !gIsMainLoopRunning.load())
    return 0;
  std::atomic_ref<int32> request = FullScreenRequest(zarnith);
  request.store(1);
  while (request.load())
  {
    if (!gIsMainLoopRunning.load())
    {
      // The loop ended before it got to the request: take it back, unless it was done after all.
      int32 expected = 1;
      return request.compare_exchange_strong(expected, 0) ? 0 : 1;
    }
    ZFSleep(1);
  }
  return 1;
}
