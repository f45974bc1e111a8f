// Saving the spawn sector (game and editor), the editor's progress window and its bar.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/engine/world/WorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"

// Checks the progress bar by itself, then saves the spawn sector first as the game does and then
// as the editor does, behind a progress window. SectorSaveTest maps the sector's container to a
// file under mTree, so the file's existence tells whether a save wrote anything. Editor tests call
// StartEditor first, because the progress window and its thread need the global window and thread
// managers; TearDown takes those down again before the base fixture goes.
class ProgressBarTest : public ZTEngineTypesTest
{
};

TEST_F(ProgressBarTest, SetPercentKeepsTheValueWithinZeroToHundred)
{
  struct Case
  {
    float mIn;
    float mOut;
  };
  // NAN compares false with both bounds, so a clamp made of plain comparisons could let it
  // through; it has to end as 0.
  const Case cases[] = {{-5.0f, 0.0f},    {0.0f, 0.0f},    {42.5f, 42.5f},    {100.0f, 100.0f},
                        {100.5f, 100.0f}, {1e30f, 100.0f}, {-INFINITY, 0.0f}, {NAN, 0.0f}};
  ZOUIProgressBar* made = ZFCreateObjectOfClass<ZOUIProgressBar>(ZUID(), nullptr);
  ASSERT_NE(made, nullptr);
  ZOUIProgressBar& bar = *made;
  for (const Case& c : cases)
  {
    bar.SetPercent(c.mIn);
    EXPECT_EQ(bar.mPercentComplete, c.mOut) << c.mIn;
  }
  // The bar has been at 100 percent three times by now (100, 100.5 and 1e30) and still is not
  // complete: the percentage does not set the flag.
  EXPECT_FALSE(bar.IsTaskComplete());
  bar.SetTaskComplete(true);
  EXPECT_TRUE(bar.IsTaskComplete());
  EXPECT_EQ(bar.mTaskComplete, 1);
}

class SectorSaveTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    mContainer = mSpawnSector->GetAbsoluteContainer();
    ASSERT_NE(mContainer, nullptr);
    mContainer->SetFlags(EOF_IsLoadedForEditing);
    mFile = std::filesystem::path(mTree.Path()) / "Sectors" / "FixtureArena.zsc";
    std::filesystem::create_directories(mFile.parent_path());
    mManager->SetContainerFileName(mContainer->mID, ZUString(ZTEnginePath(mFile).c_str()));
  }
  void TearDown() override
  {
    gIsEditor = mSavedEditor;
    // A collected container does not close its stream itself (the dialog's was read).
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object && object->IsOfClass(ZOContainer::sClass))
        static_cast<ZOContainer*>(object)->CloseStream();
    if (mWindows)
    {
      delete mWindows;
      mWindows = nullptr;
    }
    if (mOwnsThreadManager)
    {
      // The registry gives up its lock while the thread manager still exists. A manager that was
      // there before StartEditor is left alone.
      gNamedObjectRegistry.ReleaseLock();
      ZFDestroyThreadManager();
    }
    ZTWorldTest::TearDown();
  }

  // The editor's side: threads, a headless window manager and the editor's objects.
  void StartEditor(bool inWithDialog)
  {
    gIsEditor = 1;
    // Recorded before the manager is made; asked afterwards it would be false, and TearDown would
    // leave the manager behind.
    mOwnsThreadManager = gThreadManager == nullptr;
    if (mOwnsThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    // The tests reach this manager through gWindowManager; the pointer is kept so that TearDown
    // can delete it.
    mWindows = new ZUHeadlessWindowManager;
    if (inWithDialog)
    {
      // Without this mapping the dialog is not available, which the fatal-save test relies on. The
      // copy fails if the file is already there, so call this once per test.
      const std::filesystem::path copy = std::filesystem::path(mTree.Path()) / "EditorObjects.zo";
      std::filesystem::copy_file(std::string(ZT_ENGINE_FOLDER) + "/ObjectFiles/EditorObjects.zo", copy);
      mManager->SetContainerFileName(ZUID(u"EditorObjects", 1), ZUString(ZTEnginePath(copy).c_str()));
    }
  }

  static ZOUIProgressBar* BarOf(ZUPlatformWindow* inWindow)
  {
    ZOUIScreen* screen = inWindow ? inWindow->GetBottomScreen() : nullptr;
    if (!screen || screen->mUIElements.IsEmpty())
      return nullptr;
    return DynamicCast<ZOUIProgressBar>(screen->mUIElements[0]);
  }

  ZOContainer* mContainer = nullptr;
  std::filesystem::path mFile;
  ZUHeadlessWindowManager* mWindows = nullptr;
  bool mOwnsThreadManager = false;
  // Set when the fixture object is constructed, before StartEditor can change the global.
  int32 mSavedEditor = gIsEditor;
};

TEST_F(SectorSaveTest, GameSavesTheSpawnSectorsContainerUnderItsSectorName)
{
  ASSERT_EQ(gIsEditor, 0);
  EXPECT_EQ(mUniverse->SaveSector(false), 1);
  EXPECT_TRUE(std::filesystem::exists(mFile));
  EXPECT_TRUE(mSpawnSector->GetName() == u"FixtureArenaSector");
}

TEST_F(SectorSaveTest, SpawnSectorWithoutAContainerIsAFailureNotADereference)
{
  // Outside the editor the spawn sector is usually the transient sector, which has none.
  ASSERT_NE(mUniverse->mTransientSector, nullptr);
  ASSERT_EQ(mUniverse->mTransientSector->GetAbsoluteContainer(), nullptr);
  mUniverse->mSpawnSector = mUniverse->mTransientSector;
  EXPECT_EQ(mUniverse->SaveSector(false), 0);
  mUniverse->mSpawnSector = nullptr;
  EXPECT_EQ(mUniverse->SaveSector(false), 0);
  // Covers both refused saves: neither may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(mFile));
}

TEST_F(SectorSaveTest, EditorSavesBehindTheProgressWindowWhichEndsFullAndClosed)
{
  StartEditor(true);
  const int32 windowsBefore = gWindowManager->mWindows.GetLength();
  EXPECT_EQ(mUniverse->SaveSector(false), 1);
  EXPECT_TRUE(std::filesystem::exists(mFile));
  // The window is still listed after the save with its close merely requested, so its final state
  // can be read here.
  ASSERT_EQ(gWindowManager->mWindows.GetLength(), windowsBefore + 1);
  ZUPlatformWindow* window = gWindowManager->mWindows.GetLast();
  EXPECT_TRUE(window->mTitle == u"ProgressBar!");
  EXPECT_EQ(window->mClearColor.mR, 200);
  EXPECT_EQ(window->mClearColor.mG, 200);
  EXPECT_EQ(window->mClearColor.mB, 200);
  EXPECT_EQ(window->mClearColor.mA, 255);
  ZCVector2 position;
  window->GetPosition(position, false);
  EXPECT_EQ(position.mX, 100.0f);
  EXPECT_EQ(position.mY, 100.0f);
  EXPECT_NE(window->mIsCloseRequested, 0);
  ZOUIProgressBar* bar = BarOf(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->mPercentComplete, 100.0f);
  EXPECT_TRUE(bar->IsTaskComplete());
}

TEST_F(SectorSaveTest, LoadProgressThreadRunsUntilTheBarIsDoneThenCloses)
{
  StartEditor(true);
  ZUPlatformWindow* window = ZOUniverse::OpenProgressWindow();
  ASSERT_NE(window, nullptr);
  ZOUIProgressBar* bar = BarOf(window);
  ASSERT_NE(bar, nullptr);
  // A bar left done by an earlier window starts again.
  EXPECT_FALSE(bar->IsTaskComplete());
  EXPECT_EQ(bar->mPercentComplete, 0.0f);
  // No link pass runs: the load bar is not moved and the window not drawn meanwhile.
  EXPECT_EQ(ZFGetObjectLoadProgress().mLinked, -1);
  ZUPlatformThread* thread =
      gThreadManager->CreateThread(&ZOUniverse::LoadSectorProgressBarThread,
                                   u"ZOUniverse::LoadSectorProgressBarThread", window, ETF_Waitable);
  ASSERT_NE(thread, nullptr);
  thread->Sleep(150);
  EXPECT_EQ(window->mIsCloseRequested, 0);
  // The checks follow without a sleep, so the bar must be full and the close requested by the time
  // this returns.
  ZOUniverse::EndProgressWindow(window, thread);
  EXPECT_EQ(bar->mPercentComplete, 100.0f);
  EXPECT_NE(window->mIsCloseRequested, 0);
}

TEST_F(SectorSaveTest, EditorSaveWithoutTheProgressDialogIsFatal)
{
  // This style starts the test program anew for the child. StartEditor runs in the child alone, so
  // the parent's TearDown finds mWindows null.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        StartEditor(false);
        mUniverse->SaveSector(false);
      },
      "theScreen");
}
