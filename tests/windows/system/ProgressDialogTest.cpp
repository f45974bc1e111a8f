// The generic progress dialog on the headless window manager: the worker shows the caller's
// counts and ends with the bar full, the window asked to close and the done flag set, also for
// an empty task and for a dialog screen that lacks its bar.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/system/PlatformDialogs.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
class ProgressDialogTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    mOwnsThreadManager = gThreadManager == nullptr;
    if (mOwnsThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    mWindows = new ZUHeadlessWindowManager;
    const std::filesystem::path copy = std::filesystem::path(mTree.Path()) / "EditorObjects.zo";
    std::filesystem::copy_file(std::string(ZT_ENGINE_FOLDER) + "/ObjectFiles/EditorObjects.zo", copy);
    mManager->SetContainerFileName(ZUID(u"EditorObjects", 1), ZUString(ZTEnginePath(copy).c_str()));
  }
  void TearDown() override
  {
    // The worker deletes itself after setting the flag: wait until it is gone.
    for (int32 i = 0; i < 10000 && RunningThreads() > 0; ++i)
      ZFSleep(1);
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object && object->IsOfClass(ZOContainer::sClass))
        static_cast<ZOContainer*>(object)->CloseStream();
    delete mWindows;
    if (mOwnsThreadManager)
    {
      gNamedObjectRegistry.ReleaseLock();
      ZFDestroyThreadManager();
    }
    ZTEngineTypesTest::TearDown();
  }
  static int32 RunningThreads()
  {
    ZUScopedLock lock(gThreadManager->mLock);
    return gThreadManager->mThreads.GetLength();
  }
  // Waits for the flag (a bound, not a timing check).
  static bool WaitDone(int32* inDone)
  {
    for (int32 i = 0; i < 30000; ++i)
    {
      if (std::atomic_ref<int32>(*inDone).load(std::memory_order_acquire))
        return true;
      ZFSleep(1);
    }
    return false;
  }
  static ZOUIProgressBar* BarOf(ZUPlatformWindow* inWindow)
  {
    ZOUIScreen* screen = inWindow ? inWindow->GetBottomScreen() : nullptr;
    if (!screen || screen->mUIElements.IsEmpty())
      return nullptr;
    return DynamicCast<ZOUIProgressBar>(screen->mUIElements[0]);
  }
  ZUPlatformWindow* NewestWindow() { return mWindows->mWindows.IsEmpty() ? nullptr : mWindows->mWindows.GetLast(); }

  ZUHeadlessWindowManager* mWindows = nullptr;
  bool mOwnsThreadManager = false;
};

TEST_F(ProgressDialogTest, ShowsTheCountsThenClosesFull)
{
  int32 current = 0;
  int32 total = 10;
  int32 done = 0;
  ZFStartGenericProgressBar(&current, &total, &done);
  ZUPlatformWindow* window = NewestWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->mClearColor.mR, 200);
  EXPECT_EQ(window->mClearColor.mG, 200);
  EXPECT_EQ(window->mClearColor.mB, 200);
  EXPECT_EQ(window->mClearColor.mA, 255);
  ZOUIProgressBar* bar = BarOf(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->mPercentComplete, 0.0f);
  EXPECT_EQ(std::atomic_ref<int32>(done).load(), 0);
  std::atomic_ref<int32>(current).store(10, std::memory_order_relaxed);
  ASSERT_TRUE(WaitDone(&done));
  EXPECT_EQ(bar->mPercentComplete, 100.0f);
  EXPECT_EQ(window->mIsCloseRequested, 1);
}

TEST_F(ProgressDialogTest, EmptyTaskEndsAtOnce)
{
  const int32 totals[] = {0, -3};
  for (int32 total : totals)
  {
    SCOPED_TRACE(total);
    int32 current = 0;
    int32 done = 0;
    ZFStartGenericProgressBar(&current, &total, &done);
    ASSERT_TRUE(WaitDone(&done));
    ZUPlatformWindow* window = NewestWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mIsCloseRequested, 1);
    ASSERT_NE(BarOf(window), nullptr);
    EXPECT_EQ(BarOf(window)->mPercentComplete, 100.0f);
  }
}

TEST_F(ProgressDialogTest, ScreenWithoutItsBarStillCloses)
{
  ZOUIScreen* dialog = ZFFindOrLoadObjectOfClass<ZOUIScreen>(u"EditorObjects.ProgressBarDialog");
  ASSERT_NE(dialog, nullptr);
  // The loaded dialog is shared by the other cases, whatever order they run in: its bar comes
  // back at the end.
  struct ElementsBack
  {
    ZOUIScreen* mDialog;
    ZUArray<ZOUIElement*> mElements;
    ~ElementsBack() { mDialog->mUIElements = mElements; }
  } back{dialog, dialog->mUIElements};
  dialog->mUIElements.Clear();
  int32 current = 2;
  int32 total = 5;
  int32 done = 0;
  ZFStartGenericProgressBar(&current, &total, &done);
  std::atomic_ref<int32>(current).store(5, std::memory_order_relaxed);
  ASSERT_TRUE(WaitDone(&done));
  ZUPlatformWindow* window = NewestWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->mIsCloseRequested, 1);
}
}  // namespace
