// Saving the spawn sector, and the editor's progress window that a load or save shows while a
// second thread animates its bar (see Universe.h).
//
// The progress threads only read: the loader's counters (ZFGetObjectLoadProgress), the saved
// container's status (an atomic read of mSaveStatus) and the bar's done flag (set by the main
// thread through its atomic accessor). They draw and close only their own window, which the
// main thread does not touch until it has waited for them.
#include <atomic>

#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Sectors.h"
#include "engine/world/MaterialUsageScan.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"

namespace
{
constexpr int32 kProgressStepMilliseconds = 100;
constexpr int32 kProgressWaitMilliseconds = 100000;

// The container a save shows the progress of; set around the save on the main thread.
std::atomic<ZOContainer*> sSavingContainer{nullptr};

// The element "ZOUIProgressBar_1" among the elements of a container element, depth first.
ZOUIProgressBar* FindProgressBarIn(ZOUIContainer* inContainer, int32 inDepth)
{
  static const ZUID kBarID(u"ZOUIProgressBar_1");
  if (!inContainer || inDepth > 32)
    return nullptr;
  for (ZOUIElement* element : inContainer->mUIElements)
  {
    if (!element)
      continue;
    if (element->mID == kBarID)
      return DynamicCast<ZOUIProgressBar>(element);
    if (ZOUIProgressBar* bar = FindProgressBarIn(DynamicCast<ZOUIContainer>(element), inDepth + 1))
      return bar;
  }
  return nullptr;
}

ZOUIProgressBar* FindProgressBar(ZURenderView* inView)
{
  return inView ? FindProgressBarIn(inView->GetBottomScreen(), 0) : nullptr;
}

// Both threads: step every 100 ms until the bar is done, then show it full and close.
void RunProgressBar(ZUPlatformThread* inThread, bool (*inUpdate)(ZOUIProgressBar* ioBar))
{
  ZUPlatformWindow* window = static_cast<ZUPlatformWindow*>(inThread->mUserData);
  ZOUIProgressBar* bar = FindProgressBar(window);
  if (!bar)
  {
    // A dialog without its bar has nothing to show: the window just closes.
    ZFPrintf(gTextWriter, u"The progress window has no element ZOUIProgressBar_1");
    if (window)
      window->mIsCloseRequested = 1;
    return;
  }
  while (!bar->IsTaskComplete())
  {
    inThread->Sleep(kProgressStepMilliseconds);
    if (inUpdate(bar))
      window->Render();
  }
  bar->SetPercent(100.0f);
  window->mIsCloseRequested = 1;
}

bool UpdateLoadBar(ZOUIProgressBar* ioBar)
{
  const ZCObjectLoadProgress progress = ZFGetObjectLoadProgress();
  if (progress.mLinked == -1)
    return false;
  ioBar->SetPercent(progress.mWaiting > 0 ? static_cast<float>(progress.mLinked) /
                                                static_cast<float>(progress.mWaiting) * 100.0f
                                          : 0.0f);
  return true;
}

bool UpdateSaveBar(ZOUIProgressBar* ioBar)
{
  ZOContainer* container = sSavingContainer.load(std::memory_order_acquire);
  const float status =
      container ? std::atomic_ref<float>(container->mSaveStatus).load(std::memory_order_relaxed) : 0.0f;
  ioBar->SetPercent(status * 100.0f);
  return true;
}
}  // namespace

ZUPlatformWindow* ZOUniverse::OpenProgressWindow()
{
  ZOUIScreen* theScreen = ZFFindOrLoadObjectOfClass<ZOUIScreen>(u"EditorObjects.ProgressBarDialog");
  ZFAssert(theScreen);
  if (!theScreen || !gWindowManager)
    return nullptr;
  ZUPlatformWindow* window = gWindowManager->CreateScreenWindow(theScreen, ZCVector2(100.0f, 100.0f), false,
                                                                ZUString(u"ProgressBar!"), 0, 0);
  if (!window)
    return nullptr;
  window->mClearColor = ZCByteColor(200, 200, 200, 255);
  // The copied screen may share its elements with the dialog: a bar left done by the last
  // load or save would end this one at once.
  if (ZOUIProgressBar* bar = FindProgressBar(window))
  {
    bar->SetPercent(0.0f);
    bar->SetTaskComplete(false);
  }
  return window;
}

void ZOUniverse::EndProgressWindow(ZUPlatformWindow* inWindow, ZUPlatformThread* inThread)
{
  if (ZOUIProgressBar* bar = FindProgressBar(inWindow))
    bar->SetTaskComplete(true);
  if (inThread)
    inThread->WaitAndDestroy(kProgressWaitMilliseconds);
}

void ZOUniverse::LoadSectorProgressBarThread(ZUPlatformThread* inThread)
{
  RunProgressBar(inThread, UpdateLoadBar);
}

void ZOUniverse::SaveSectorProgressBarThread(ZUPlatformThread* inThread)
{
  RunProgressBar(inThread, UpdateSaveBar);
}

int32 ZOUniverse::SaveSector(bool inSaveAs)
{
  // Outside the editor the spawn sector is usually the transient one, which has no container:
  // there is nothing to save then.
  ZOContainer* container = mSpawnSector ? mSpawnSector->GetAbsoluteContainer() : nullptr;
  if (!container)
  {
    ZFPrintf(gTextWriter, u"Can't save sector %ls: it has no container",
             mSpawnSector ? mSpawnSector->GetFullPath().GetCString() : u"NULL Object");
    return 0;
  }
  if (!gIsEditor)
    return container->Save(EFSM_UserRequested);

  ZUPlatformWindow* window = OpenProgressWindow();
  ZUPlatformThread* thread = nullptr;
  sSavingContainer.store(container, std::memory_order_release);
  if (window && gThreadManager)
    thread = gThreadManager->CreateThread(&ZOUniverse::SaveSectorProgressBarThread,
                                          u"ZOUniverse::SaveSectorProgressBarThread", window, ETF_Waitable);
  const int32 result = container->Save(inSaveAs ? EFSM_UserRequestedSaveAs : EFSM_UserRequested);
  // The shader build makes only the permutations the table names; a saved sector may use new ones.
  ZFCacheShaderUsageForContainer(GetAbsoluteContainer());
  EndProgressWindow(window, thread);
  sSavingContainer.store(nullptr, std::memory_order_release);
  return result;
}
