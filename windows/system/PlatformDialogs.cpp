/*
 * Shows the progress of long work in a window that a worker thread redraws while the caller
 * carries on. The starter makes the window and a heap record, passes both to a new thread and
 * raises the record's handover flag. The worker waits for that flag, polls the caller's counts
 * until they meet, then requests the close, raises the caller's done flag and frees the record.
 * When no window or thread can be had, the starter raises the done flag itself, so a caller
 * waiting on it is not left hanging.
 */
#include "windows/system/PlatformDialogs.h"

#include <atomic>

#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
constexpr int32 kProgressStepMilliseconds = 100;

// Made by the caller, freed by the worker.
struct ZCProgressDialogRecord
{
  ZUPlatformWindow* mWindow;
  ZUPlatformThread* mThread;
  int32* mCurrent;
  int32* mTotal;
  int32* mDone;
  // Set once the caller has finished with the thread object: a thread without a waiter
  // deletes itself when its body returns.
  std::atomic<int32> mIsHandedOver;
};

int32 ReadCount(int32* inCount)
{
  // Relaxed order is enough: a count only drives the display and the loop's end, and no other data
  // is read on the strength of it.
  return std::atomic_ref<int32>(*inCount).load(std::memory_order_relaxed);
}

// The element "ZOUIProgressBar_1" among a container's elements, depth first.
ZOUIProgressBar* FindProgressBarIn(ZOUIContainer* inContainer, int32 inDepth)
{
  static const ZUID kBarID(u"ZOUIProgressBar_1");
  // The null test also ends the descent at elements that are not containers, whose cast below
  // yields null.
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
}  // namespace

void GenericProgressBarFunction(ZUPlatformThread* inThread)
{
  ZCProgressDialogRecord* record = static_cast<ZCProgressDialogRecord*>(inThread->mUserData);
  // Leaving the body before the starter is done with the thread object could free it under the
  // starter's SetPriority call.
  while (!record->mIsHandedOver.load(std::memory_order_acquire))
    ZFSleep(1);
  record->mThread = inThread;
  ZUPlatformWindow* window = record->mWindow;
  // A screen without its bar still closes and reports done; it just shows no percentage.
  ZOUIProgressBar* bar = FindProgressBarIn(window->GetBottomScreen(), 0);
  for (;;)
  {
    const int32 current = ReadCount(record->mCurrent);
    const int32 total = ReadCount(record->mTotal);
    // A total of zero or less counts as finished, which also keeps the division below from
    // dividing by zero. With 30 of 120 the bar gets 25.
    if (total <= 0 || current >= total)
      break;
    if (bar)
      bar->SetPercent(static_cast<float>(current) / static_cast<float>(total) * 100.0f);
    window->Render();
    ZFSleep(kProgressStepMilliseconds);
  }
  if (bar)
    bar->SetPercent(100.0f);
  window->mIsCloseRequested = 1;
  // This comes after the last use of the window and the counts, because the caller may release its
  // integers once it sees the flag. Release order makes the close request visible to it as well.
  std::atomic_ref<int32>(*record->mDone).store(1, std::memory_order_release);
  delete record;
}

void ZFStartGenericProgressBar(int32* ioCurrent, int32* ioTotal, int32* outDone)
{
  ZOUIScreen* theScreen = ZFFindOrLoadObjectOfClass<ZOUIScreen>(u"EditorObjects.ProgressBarDialog");
  ZFAssert(theScreen);
  ZUPlatformWindow* window =
      theScreen && gWindowManager ? gWindowManager->CreateScreenWindow(theScreen, ZCVector2(100.0f, 100.0f), false,
                                                                       ZUString(u"ProgressBar!"), 0, 0)
                                  : nullptr;
  if (!window || !gThreadManager)
  {
    // Nothing can show the progress: the dialog is over at once.
    if (window)
      window->mIsCloseRequested = 1;
    std::atomic_ref<int32>(*outDone).store(1, std::memory_order_release);
    return;
  }
  window->mClearColor = ZCByteColor(200, 200, 200, 255);
  ZCProgressDialogRecord* record = new ZCProgressDialogRecord{window, nullptr, ioCurrent, ioTotal, outDone, {0}};
  ZFPrintf(gTextWriter, u"  CREATING - GenericProgressBarFunction");
  ZUPlatformThread* thread =
      gThreadManager->CreateThread(GenericProgressBarFunction, u"GenericProgressBarFunction", record, 0);
  if (!thread)
  {
    // No worker exists to free the record, so it still belongs to this function.
    delete record;
    window->mIsCloseRequested = 1;
    std::atomic_ref<int32>(*outDone).store(1, std::memory_order_release);
    return;
  }
  record->mThread = thread;
  thread->SetPriority(1);
  // Nothing below may touch the record or the thread: from here on the worker can run to its end
  // and free both.
  record->mIsHandedOver.store(1, std::memory_order_release);
  ZFSleep(kProgressStepMilliseconds);
}
