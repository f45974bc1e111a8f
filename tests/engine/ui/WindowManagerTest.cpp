// The window manager on the headless platform: which windows the tick and render passes visit
// and in what order, closing during a render pass, pop-up menu chains and the menu cascade,
// screen windows sized from their layouts, placement kept in the workspace file, the tool
// cursor table, what the headless layer records and how closing its main window ends the run,
// and which windows of the headless layer get a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/standin/D3D9StandIn.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/GameInputHandler.h"
#include "engine/ui/HeadlessDevice.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/ui/UIEventHandler.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// The hooks are plain functions without a context argument, so what they see goes into file-level
// lists that SetUp empties.
std::vector<ZOUIScreen*> sTicked;
void RecordTick(ZOUIScreen* inScreen)
{
  sTicked.push_back(inScreen);
}

std::vector<std::u16string> sFatalTexts;
// With this hook in place a fatal error is noted and the calling code runs on, which lets a test
// check both the message and what the call then returns.
void RecordWindowFatal(const ZChar* inText)
{
  sFatalTexts.push_back(inText);
}

// Each test gets a new headless manager with one main window on an 800 by 600 display and a
// workspace file without saved placements. Tests that delete or replace the manager must leave
// mManager and gWindowManager in a state TearDown can delete.
class WindowManagerTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_TRUE(ZOUIScreen::sClass);
    ASSERT_EQ(gWindowManager, nullptr);
    mSavedWidth = gScreenWidth;
    mSavedHeight = gScreenHeight;
    // The display size must be set before the manager is built, because its main window takes its
    // size from these globals.
    gScreenWidth = 800;
    gScreenHeight = 600;
    // Well past zero, so a window whose last render time is set to 0 counts as overdue.
    gTotalTime = 100.0f;
    gIsRunning = 1;
    gExitCode = 0;
    sTicked.clear();
    sFatalTexts.clear();
    gUIScreenHooks.mTick = RecordTick;
    gIniCache.LoadText(u"Workspace", u"[Empty]\r\n");
    mManager = new ZUHeadlessWindowManager;
    mMain = mManager->mMainWindow;
  }

  void TearDown() override
  {
    // The manager and its windows go first, while the screens they point to are still rooted.
    ZFDeleteWindowManager();
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    gUIScreenHooks = kDefaultUIScreenHooks;
    ZFSetFatalErrorHook(nullptr);
    gScreenWidth = mSavedWidth;
    gScreenHeight = mSavedHeight;
    gIniCache.LoadText(u"Workspace", u"[Empty]\r\n");
    // The closing tests leave the run stopped, so the flag is raised again for whatever test comes
    // next.
    gIsRunning = 1;
    gExitCode = 0;
    ZTEngineTypesTest::TearDown();
  }

  // The screen is made a root so that it stays alive without an owner, and is remembered in
  // mRooted so that TearDown can release it. A test that roots an object itself must add it there
  // too.
  ZOUIScreen* MakeScreen(int32 inAlwaysVisible = 0)
  {
    auto* screen =
        static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    screen->SetIsRoot(true);
    screen->mIsAlwaysVisible = inAlwaysVisible;
    mRooted.push_back(screen);
    return screen;
  }

  // Gives a 200 by 100 window that belongs to the manager: it is deleted by a render pass after a
  // close request or together with the manager, not by the test.
  ZUHeadlessWindow* MakeWindow(float inX = 50.0f, float inY = 50.0f, int32 inFlags = 0)
  {
    return static_cast<ZUHeadlessWindow*>(
        mManager->CreatePlatformWindow(ZCVector2(inX, inY), 200, 100, ZUString(), inFlags));
  }

  ZUHeadlessWindowManager* mManager = nullptr;
  ZUPlatformWindow* mMain = nullptr;
  std::vector<ZOObject*> mRooted;
  int32 mSavedWidth = 0;
  int32 mSavedHeight = 0;
};

TEST_F(WindowManagerTest, MainWindowIsTheAlwaysRenderedForegroundWindowOfDisplaySize)
{
  ASSERT_TRUE(mMain);
  EXPECT_EQ(gWindowManager, mManager);
  EXPECT_EQ(mManager->mWindows.GetLength(), 1);
  EXPECT_EQ(mMain->mAlwaysRender, 1);
  EXPECT_TRUE(mMain->IsForeground());
  EXPECT_FLOAT_EQ(mMain->mWidth, 800.0f);
  EXPECT_FLOAT_EQ(mMain->mHeight, 600.0f);
  EXPECT_EQ(mMain->mCameraViews.GetLength(), 1);
  EXPECT_EQ(mManager->GetFrontWindow(), mMain);
  EXPECT_FLOAT_EQ(mManager->mKeyRepeatDelay, 0.25f);
  EXPECT_FLOAT_EQ(mManager->mKeyRepeatInterval, 0.07f);
  EXPECT_EQ(mManager->mHandleKeyboardEvents, 1);
  EXPECT_EQ(mManager->mIsApplicationActive, 1);
}

TEST_F(WindowManagerTest, TheEditorsMainWindowHasFourCameraViews)
{
  // The number of views is settled while the manager is being built, so the flag has to be on
  // around the constructor and a new manager is needed. mMain is not refreshed here, which is why
  // the check goes through mMainWindow.
  ZFDeleteWindowManager();
  const int32 savedEditor = gIsEditor;
  gIsEditor = 1;
  mManager = new ZUHeadlessWindowManager;
  gIsEditor = savedEditor;
  EXPECT_EQ(mManager->mMainWindow->mCameraViews.GetLength(), 4);
}

// The program's manager (ZFCreateWindowManager) gives its main window the back end's device at
// the window's size unless a test turned that off; a manager made directly has none, and other
// windows never make one. A device that cannot be made is logged and the run goes on.
TEST_F(WindowManagerTest, OnlyTheProgramsMainWindowMakesADeviceAndAFailureIsNotFatal)
{
  // mThroughFactory chooses between ZFCreateWindowManager and a plain new, mMakesDevice is the
  // switch a test can turn off, and mLogged is the line expected in the log, or null when the row
  // checks no line.
  struct Case
  {
    const char* mName;
    bool mThroughFactory;
    int32 mMakesDevice;
    int32 mWidth;
    bool mExpectDevice;
    const char16_t* mLogged;
  };
  const Case cases[] = {
      {"program's manager", true, 1, 800, true, nullptr},
      {"turned off", true, 0, 800, false, nullptr},
      {"made directly", false, 1, 800, false, nullptr},
      // The recording device refuses a back buffer without pixels, as a driver would.
      {"refused", true, 1, 0, false, u"No render device (CreateDevice returned 8876086C): the run goes on without one"},
  };
  // The manager from SetUp has to go first, since building a second one while gWindowManager is
  // set is a fatal error.
  ZFDeleteWindowManager();
  ZFSetFatalErrorHook(RecordWindowFatal);
  D3DSetBackEnd(ED3DBE_Recording);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gHeadlessMainWindowMakesDevice = c.mMakesDevice;
    // The width is read when the main window is built, so it is set before the manager. Width 0 is
    // what makes the last row's device fail.
    gScreenWidth = c.mWidth;
    ZTestLogCapture log;
    mManager = static_cast<ZUHeadlessWindowManager*>(c.mThroughFactory ? ZFCreateWindowManager(nullptr)
                                                                      : new ZUHeadlessWindowManager);
    ASSERT_TRUE(mManager->mMainWindow);
    EXPECT_EQ(gD3DDevice != nullptr, c.mExpectDevice);
    if (gD3DDevice)
    {
      D3DSURFACE_DESC desc = {};
      ASSERT_TRUE(gBackBuffer);
      gBackBuffer->GetDesc(&desc);
      EXPECT_EQ(desc.Width, 800u);
      EXPECT_EQ(desc.Height, 600u);
      // Another window draws through the main window's device.
      IDirect3DDevice9* device = gD3DDevice;
      MakeWindow();
      EXPECT_EQ(gD3DDevice, device);
    }
    const std::vector<std::u16string>& lines = log.Lines();
    if (c.mLogged)
    {
      EXPECT_NE(std::find(lines.begin(), lines.end(), std::u16string(c.mLogged)), lines.end());
    }
    // The device outlives the manager and is shut down separately. Without both steps the next row
    // would start with a device left over and its null check would mean nothing.
    ZFDeleteWindowManager();
    ZRShutdownDevice();
  }
  EXPECT_TRUE(sFatalTexts.empty());
  // TearDown does not touch the device switch or the back end, so they are set here. The last row
  // left the width at 0, so it is restored before the manager that TearDown will delete is built.
  gHeadlessMainWindowMakesDevice = 1;
  D3DSetBackEnd(ED3DBE_GL);
  gScreenWidth = 800;
  mManager = new ZUHeadlessWindowManager;
}

TEST_F(WindowManagerTest, SecondManagerAndMissingFrontWindowAreFatal)
{
  ZFSetFatalErrorHook(RecordWindowFatal);
  // The second manager's constructor reports and, under the hook, goes on; it takes over the
  // global, so the first is put back before either is deleted.
  {
    ZUHeadlessWindowManager* second = new ZUHeadlessWindowManager;
    ASSERT_EQ(sFatalTexts.size(), 1u);
    EXPECT_NE(sFatalTexts[0].find(u"gWindowManager == 0"), std::u16string::npos);
    gWindowManager = second;
    delete second;
    gWindowManager = mManager;
  }
  sFatalTexts.clear();
  // Deleting the main window directly clears the manager's pointer to it. With no window left to
  // name, GetFrontWindow reports a fatal error and, under the hook, returns null. mMain must not
  // be used after this.
  delete mMain;
  EXPECT_EQ(mManager->mMainWindow, nullptr);
  EXPECT_EQ(mManager->GetFrontWindow(), nullptr);
  EXPECT_EQ(sFatalTexts, std::vector<std::u16string>{u"We have no front window!"});
  // With no windows at all both passes do nothing.
  mManager->TickWindows();
  mManager->RenderWindows();
  EXPECT_TRUE(sTicked.empty());
}

TEST_F(WindowManagerTest, TickWindowsWalksLastToFirstAndSkipsClosingDisabledAndUndueWindows)
{
  ZUHeadlessWindow* a = MakeWindow();
  ZUHeadlessWindow* b = MakeWindow();
  ZUHeadlessWindow* c = MakeWindow();
  ZUHeadlessWindow* d = MakeWindow();
  ZUHeadlessWindow* e = MakeWindow();
  ZOUIScreen* mainScreen = MakeScreen();
  ZOUIScreen* aScreen = MakeScreen();
  ZOUIScreen* bScreen = MakeScreen();
  ZOUIScreen* cScreen = MakeScreen();
  ZOUIScreen* dScreen = MakeScreen();
  ZOUIScreen* eScreen = MakeScreen();
  mMain->PushScreen(mainScreen);
  a->PushScreen(aScreen);
  b->PushScreen(bScreen);
  c->PushScreen(cScreen);
  d->PushScreen(dScreen);
  e->PushScreen(eScreen);
  // a: rendered long ago (due); b: just rendered, background (not due); c: just rendered but
  // foreground; d: asked to close; e: rendering switched off.
  a->mTimeOfLastRender = 0.0f;
  b->mTimeOfLastRender = gTotalTime;
  c->mTimeOfLastRender = gTotalTime;
  c->mIsForeground = 1;
  d->mIsCloseRequested = 1;
  e->SetRenderingEnabled(false);
  mManager->TickWindows();
  EXPECT_EQ(sTicked, (std::vector<ZOUIScreen*>{cScreen, aScreen, mainScreen}));
}

// The rule is total time minus last render time, greater than one second: 11.0 - 10.0 is exactly 1
// and not due, while 11.01 - 10.0 is. The main window is exempt because it renders in every pass.
TEST_F(WindowManagerTest, DueRuleIsStrictAndABackgroundWindowRendersAboutOnceASecond)
{
  ZUHeadlessWindow* window = MakeWindow();
  struct Case
  {
    const char* name;
    float lastRender;
    float total;
    bool due;
  };
  const Case cases[] = {
      {"interval not yet over", 10.0f, 10.5f, false},
      {"exactly the interval", 10.0f, 11.0f, false},
      {"past the interval", 10.0f, 11.01f, true},
      {"never rendered", 0.0f, 10.0f, true},
  };
  for (const Case& c : cases)
  {
    window->mTimeOfLastRender = c.lastRender;
    gTotalTime = c.total;
    EXPECT_EQ(window->IsDue(), c.due) << c.name;
  }

  // Three seconds of 1/60 s frames: the background window is drawn three times, the main
  // window every frame.
  window->mTimeOfLastRender = 0.0f;
  mMain->mTimeOfLastRender = 0.0f;
  gTotalTime = 50.0f;
  int windowRenders = 0;
  int mainRenders = 0;
  for (int frame = 0; frame < 180; ++frame)
  {
    gTotalTime += 1.0f / 60.0f;
    const float windowBefore = window->mTimeOfLastRender;
    const float mainBefore = mMain->mTimeOfLastRender;
    mManager->RenderWindows();
    // The clock moves on every frame, so a changed time stamp means the window was drawn in this
    // pass; the comparison adds 1 or 0.
    windowRenders += window->mTimeOfLastRender != windowBefore;
    mainRenders += mMain->mTimeOfLastRender != mainBefore;
  }
  EXPECT_EQ(mainRenders, 180);
  EXPECT_GE(windowRenders, 3);
  EXPECT_LE(windowRenders, 4);
}

TEST_F(WindowManagerTest, RenderWindowsSavesAndDeletesClosingWindowsBeforeDrawingEarlierOnes)
{
  ZUHeadlessWindow* first = MakeWindow(10.0f, 20.0f);
  ZUHeadlessWindow* closing = MakeWindow(30.0f, 40.0f);
  ZUHeadlessWindow* last = MakeWindow(60.0f, 70.0f);
  // A placement is written just for a window with a workspace name, so the name is needed for the
  // saved values checked at the end.
  closing->mWorkspaceName = ZUString(u"ClosingPanel");
  last->mIsCloseRequested = 1;
  first->mTimeOfLastRender = 0.0f;
  ZOUIScreen* screen = MakeScreen();
  closing->PushScreen(screen);

  // Seen from inside the pass: the flag is set while windows draw.
  mManager->RenderWindows();
  EXPECT_EQ(mManager->mIsRenderingWindows, 0);
  // The main window, first and closing remain: the close request on last was carried out inside
  // the pass, and the pass still went on to draw first.
  EXPECT_EQ(mManager->mWindows.GetLength(), 3);
  EXPECT_FALSE(mManager->mWindows.Contains(last));
  EXPECT_FLOAT_EQ(first->mTimeOfLastRender, gTotalTime);

  closing->mIsCloseRequested = 1;
  mManager->TickWindows();
  // Of the four windows just this one was given a screen, so no other window could add an entry to
  // the list.
  EXPECT_TRUE(sTicked.empty());
  mManager->RenderWindows();
  EXPECT_EQ(mManager->mWindows.GetLength(), 2);
  EXPECT_FALSE(mManager->mWindows.Contains(closing));
  // The screen is rooted and outlives its window, so the window must clear the screen's back
  // pointer on its way out or it would point at freed memory.
  EXPECT_EQ(screen->mRenderView, nullptr);
  // The default of -1 tells a missing key from a saved one. 30 is the X the window was created
  // with.
  EXPECT_EQ(gIniCache.GetInt(u"Workspace", u"ClosingPanel", u"X", -1), 30);
  EXPECT_EQ(gIniCache.GetInt(u"Workspace", u"ClosingPanel", u"Width", -1), 200);
}

// Screens are pushed from bottom to top. The top one ticks although it is not always visible, and
// the covered one without that flag is passed over.
TEST_F(WindowManagerTest, TickScreensTicksTheTopScreenAndAlwaysVisibleOnesBottomFirst)
{
  ZOUIScreen* bottomVisible = MakeScreen(1);
  ZOUIScreen* covered = MakeScreen(0);
  ZOUIScreen* middleVisible = MakeScreen(1);
  ZOUIScreen* top = MakeScreen(0);
  for (ZOUIScreen* screen : {bottomVisible, covered, middleVisible, top})
    mMain->PushScreen(screen);
  mMain->TickScreens();
  EXPECT_EQ(sTicked, (std::vector<ZOUIScreen*>{bottomVisible, middleVisible, top}));
}

TEST_F(WindowManagerTest, PopUpChainsCloseLeafFirstOrAsAWholeTree)
{
  ZUPlatformWindow* root = mManager->CreateMenuWindow(ZCRect(10, 10, 100, 100), 90, 90);
  ZUPlatformWindow* middle = mManager->CreateMenuWindow(ZCRect(100, 10, 200, 100), 90, 90);
  ZUPlatformWindow* leaf = mManager->CreateMenuWindow(ZCRect(200, 10, 300, 100), 90, 90);
  // The links are made by hand and in both directions, since closing walks up through
  // mParentWindow and looks down through mChildWindows. One side alone would give a chain that
  // closes only in part.
  middle->mParentWindow = root;
  root->mChildWindows.Append(middle);
  leaf->mParentWindow = middle;
  middle->mChildWindows.Append(leaf);
  ZOUIScreen* owner = MakeScreen();
  // The call hands back the menu it was made on and stores it in the owner's slot, which has to be
  // emptied again when the menu is deleted.
  EXPECT_EQ(root->SetPopUpOwnerScreen(owner), root);
  EXPECT_EQ(owner->mCurrentPopUpMenu, root);
  EXPECT_TRUE(leaf->IsInPopUpMenu());

  // A menu with an open sub-menu stays.
  ClosePopUpChain(middle);
  EXPECT_EQ(root->mIsCloseRequested + middle->mIsCloseRequested + leaf->mIsCloseRequested, 0);
  // The leaf closes itself and every menu above it.
  ClosePopUpChain(leaf);
  EXPECT_EQ(root->mIsCloseRequested + middle->mIsCloseRequested + leaf->mIsCloseRequested, 3);

  root->mIsCloseRequested = middle->mIsCloseRequested = leaf->mIsCloseRequested = 0;
  // A marked window stops the walk: the leaf, already marked, is not visited again.
  leaf->mIsCloseRequested = 1;
  // Unlike ClosePopUpChain, this spreads from any menu of the tree: it starts at middle, which has
  // a child, and reaches root as well. Stopping at marked windows is also what ends a walk that
  // follows both parent and child links.
  MarkPopUpTreeForClose(middle);
  EXPECT_EQ(root->mIsCloseRequested + middle->mIsCloseRequested, 2);
  // Null is accepted and does nothing, so a caller need not check whether there is a menu.
  MarkPopUpTreeForClose(nullptr);

  // The next render pass removes the whole chain and frees the owner screen's slot.
  mManager->RenderWindows();
  EXPECT_EQ(mManager->mWindows.GetLength(), 1);
  EXPECT_EQ(owner->mCurrentPopUpMenu, nullptr);
}

// Just the parent is asked to close here. Its deletion has to reset the child's mParentWindow,
// because the later walk up from the leaf would otherwise follow a pointer to a deleted window.
TEST_F(WindowManagerTest, ASubMenuThatOutlivesItsParentForgetsIt)
{
  ZUPlatformWindow* root = mManager->CreateMenuWindow(ZCRect(10, 10, 100, 100), 90, 90);
  ZUPlatformWindow* leaf = mManager->CreateMenuWindow(ZCRect(200, 10, 300, 100), 90, 90);
  leaf->mParentWindow = root;
  root->mChildWindows.Append(leaf);
  root->mIsCloseRequested = 1;
  mManager->RenderWindows();
  ASSERT_TRUE(mManager->mWindows.Contains(leaf));
  EXPECT_EQ(leaf->mParentWindow, nullptr);
  // Closing the leaf's chain now reaches only the leaf.
  ClosePopUpChain(leaf);
  EXPECT_EQ(leaf->mIsCloseRequested, 1);
}

// A new menu moves 5 right and down and loses 3 in width and height for each menu found at its
// spot. The third starts at 40, 40 with 100 by 80, meets the first and becomes 45, 45 with 97 by
// 77, meets the second and ends at 50, 50 with 94 by 74.
TEST_F(WindowManagerTest, MenusOnTheSameSpotCascadeAndShrink)
{
  ZUPlatformWindow* first = mManager->CreateMenuWindow(ZCRect(40, 40, 140, 140), 100, 80);
  ZUPlatformWindow* second = mManager->CreateMenuWindow(ZCRect(40, 40, 140, 140), 100, 80);
  ZUPlatformWindow* third = mManager->CreateMenuWindow(ZCRect(40, 40, 140, 140), 100, 80);
  // A bigger menu at the spot does not push a smaller one along.
  mManager->CreateMenuWindow(ZCRect(300, 300, 400, 400), 100, 80);
  ZUPlatformWindow* small = mManager->CreateMenuWindow(ZCRect(300, 300, 400, 400), 50, 50);
  ZCVector2 position;
  struct Case
  {
    ZUPlatformWindow* window;
    float x;
    float y;
    float width;
    float height;
  };
  const Case cases[] = {
      {first, 40, 40, 100, 80},
      {second, 45, 45, 97, 77},
      {third, 50, 50, 94, 74},
      {small, 300, 300, 50, 50},
  };
  for (const Case& c : cases)
  {
    c.window->GetPosition(position, false);
    EXPECT_FLOAT_EQ(position.mX, c.x);
    EXPECT_FLOAT_EQ(position.mY, c.y);
    EXPECT_FLOAT_EQ(c.window->mWidth, c.width);
    EXPECT_FLOAT_EQ(c.window->mHeight, c.height);
    EXPECT_EQ(c.window->mWindowFlags, EWF_PopUpMenu);
    // A channel holds at most 255, so the sum reaches 1020 just when all four are full: opaque
    // white.
    EXPECT_EQ(c.window->mClearColor.mR + c.window->mClearColor.mG + c.window->mClearColor.mB +
                  c.window->mClearColor.mA,
              4 * 255);
  }
}

TEST_F(WindowManagerTest, ScreenWindowsTakeTheirSizeFromTheLayoutOrTheDisplay)
{
  struct Case
  {
    const char* name;
    // 0 reads the numbers as fractions of the display, 1 as pixels.
    int32 method;  // of the right and bottom sides
    float left, right, top, bottom;
    int32 width, height;  // asked for (0: from the layout)
    bool taskBar;
    int32 expectWidth, expectHeight, expectFlags;
  };
  // Width is right minus left: (0.75 - 0.25) * 800 = 400 for fractions, and 330.5 - 10 = 320.5,
  // cut to 320, for pixels. A result of zero or less falls back to the display size, and a size
  // asked for wins over the layout. Asking for the task bar turns flags 1 into 5.
  const Case cases[] = {
      {"fractions of the display", 0, 0.25f, 0.75f, 0.0f, 0.5f, 0, 0, false, 400, 300, 1},
      {"pixels", 1, 10.0f, 330.5f, 5.0f, 125.0f, 0, 0, true, 320, 120, 5},
      {"empty layout", 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, false, 800, 600, 1},
      // Sides crossed over would give a negative window: the display size instead.
      {"crossed sides", 0, 0.75f, 0.25f, 0.9f, 0.1f, 0, 0, false, 800, 600, 1},
      {"crossed pixel sides", 1, 300.0f, 100.0f, 50.0f, 20.0f, 0, 0, false, 800, 600, 1},
      {"size given", 0, 0.25f, 0.75f, 0.0f, 0.5f, 123, 45, false, 123, 45, 1},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    ZOUIScreen* screenTemplate = MakeScreen();
    // The template gets an event handler so that the check below can show the new screen does not
    // keep it.
    screenTemplate->mEventHandler = ZFCreateObjectOfClass<ZOUIEventHandler>(ZUID(), screenTemplate);
    screenTemplate->mSideLayouts[EUIS_Left].mNumber = c.left;
    screenTemplate->mSideLayouts[EUIS_Right].mNumber = c.right;
    screenTemplate->mSideLayouts[EUIS_Right].mMethod = c.method;
    screenTemplate->mSideLayouts[EUIS_Top].mNumber = c.top;
    screenTemplate->mSideLayouts[EUIS_Bottom].mNumber = c.bottom;
    screenTemplate->mSideLayouts[EUIS_Bottom].mMethod = c.method;
    // CreateScreenWindow replaces the pointer it is given with the screen it made from it, so a
    // second variable is passed and screenTemplate stays usable for the comparisons.
    ZOUIScreen* screen = screenTemplate;
    const ZUString title = ZUString::Format(u"Progress %d", n++);
    ZUPlatformWindow* window =
        mManager->CreateScreenWindow(screen, ZCVector2(12.0f, 34.0f), c.taskBar, title, c.width, c.height);
    ASSERT_TRUE(window) << c.name;
    ASSERT_NE(screen, screenTemplate) << c.name;
    // The new screen was not made by MakeScreen, so it is rooted and listed for TearDown here.
    mRooted.push_back(screen);
    screen->SetIsRoot(true);
    EXPECT_EQ(screen->mTemplate, screenTemplate) << c.name;
    EXPECT_EQ(screen->mEventHandler, nullptr) << c.name;
    EXPECT_EQ(window->GetTopScreen(), screen) << c.name;
    EXPECT_EQ(window->mWidth, c.expectWidth) << c.name;
    EXPECT_EQ(window->mHeight, c.expectHeight) << c.name;
    EXPECT_EQ(window->mWindowFlags, c.expectFlags) << c.name;
    EXPECT_EQ(std::u16string(window->mTitle.GetCString()), std::u16string(title.GetCString())) << c.name;
    // The workspace name comes from the template and not from the new screen, so windows made from
    // one template share a saved placement.
    EXPECT_EQ(std::u16string(window->mWorkspaceName.GetCString()),
              std::u16string(screenTemplate->mID.GetName()))
        << c.name;
  }

  ZFSetFatalErrorHook(RecordWindowFatal);
  ZOUIScreen* none = nullptr;
  EXPECT_EQ(mManager->CreateScreenWindow(none, ZCVector2(0, 0), false, ZUString(), 0, 0), nullptr);
  ASSERT_EQ(sFatalTexts.size(), 1u);
  EXPECT_NE(sFatalTexts[0].find(u"ioScreen"), std::u16string::npos);
}

TEST_F(WindowManagerTest, WorkspacePlacementIsSavedTruncatedAndReadBack)
{
  // A section without keys gives the caller's placement.
  ZUPlatformWindow* fresh = mManager->CreateWindowFromWorkspace(ZCVector2(11.9f, -7.9f), 320, 200, ZUString(),
                                                                1, ZUString(u"Panel"));
  ZCVector2 position;
  fresh->GetPosition(position, true);
  EXPECT_FLOAT_EQ(position.mX, 11.0f);
  EXPECT_FLOAT_EQ(position.mY, -7.0f);
  EXPECT_FLOAT_EQ(fresh->mWidth, 320.0f);
  EXPECT_EQ(std::u16string(fresh->mWorkspaceName.GetCString()), u"Panel");

  // Moving and resizing record the placement; a resize records the size the window had.
  fresh->SetPosition(ZCVector2(-15.7f, 99.99f));
  fresh->mWidth = 640.9f;
  fresh->mHeight = 480.2f;
  // The arguments are 0, 0 but the file gets -15 and 99, so what is saved is the window's own
  // position and not the values passed in.
  fresh->OnMoved(0, 0);
  struct Key
  {
    const ZChar* key;
    int32 value;
  };
  // 12345 is a default no row expects, so a key that was not written fails the check.
  for (const Key& k : {Key{u"X", -15}, Key{u"Y", 99}, Key{u"Width", 640}, Key{u"Height", 480}})
    EXPECT_EQ(gIniCache.GetInt(u"Workspace", u"Panel", k.key, 12345), k.value) << ZTestNarrow(k.key);
  // The size is saved before the new one is applied, so the file still says 640 while the window
  // is already 100 wide. It takes the later SaveWorkspace to bring the file up to date.
  fresh->SetSize(100, 50);
  EXPECT_EQ(gIniCache.GetInt(u"Workspace", u"Panel", u"Width", 0), 640);
  EXPECT_FLOAT_EQ(fresh->mWidth, 100.0f);
  fresh->SaveWorkspace();
  EXPECT_EQ(gIniCache.GetInt(u"Workspace", u"Panel", u"Width", 0), 100);

  // The caller asks for 0, 0 and 1 by 1, values that differ from the saved ones, so the checks
  // show that the section found under the name wins.
  ZUPlatformWindow* again =
      mManager->CreateWindowFromWorkspace(ZCVector2(0, 0), 1, 1, ZUString(), 1, ZUString(u"Panel"));
  again->GetPosition(position, true);
  EXPECT_FLOAT_EQ(position.mX, -15.0f);
  EXPECT_FLOAT_EQ(position.mY, 99.0f);
  EXPECT_FLOAT_EQ(again->mWidth, 100.0f);
  EXPECT_FLOAT_EQ(again->mHeight, 50.0f);

  // Without a workspace name nothing is written.
  mMain->SaveWorkspace();
  EXPECT_EQ(gIniCache.FindSection(u"Workspace", u""), nullptr);
}

// Two sections with nearly the same name are in play, TOOLCURSOR and TOOLCURSORS. A path that
// leads to no object, or to an object that is not a cursor, leaves its row null and the table at
// full length.
TEST_F(WindowManagerTest, ToolCursorsComeFromTheWorkspaceAndOnlyCursorsCount)
{
  ASSERT_TRUE(ZOCursor::sClass);
  ZOContainer* pack = ZFCreateContainerAtPath(u"CursorPack", nullptr, nullptr);
  ASSERT_TRUE(pack);
  pack->SetIsRoot(true);
  mRooted.push_back(pack);
  ZOObject* arrow = ZFCreateObjectAtPath(ZOCursor::sClass, u"CursorPack.Arrow", nullptr, nullptr, 0);
  ZOObject* zoom = ZFCreateObjectAtPath(ZOCursor::sClass, u"CursorPack.Zoom", nullptr, nullptr, 0);
  ZOObject* game = ZFCreateObjectAtPath(ZOCursor::sClass, u"CursorPack.Game", nullptr, nullptr, 0);
  ZOObject* notCursor =
      ZFCreateObjectAtPath(ZOObject::sClass, u"CursorPack.Plain", ZO_NO_TEMPLATE, nullptr, 0);
  ASSERT_TRUE(arrow && zoom && game && notCursor);

  gIniCache.SetString(u"Workspace", u"TOOLCURSOR", u"ToolCursorNone", u"CursorPack.Arrow");
  gIniCache.SetString(u"Workspace", u"TOOLCURSOR", u"ToolCursorArrow", u"CursorPack.Zoom");
  // The same key in the other section is not the one row 0 reads.
  gIniCache.SetString(u"Workspace", u"TOOLCURSORS", u"ToolCursorBeam", u"CursorPack.Arrow");
  gIniCache.SetString(u"Workspace", u"TOOLCURSORS", u"ToolCursorBusy", u"CursorPack.Plain");
  gIniCache.SetString(u"Workspace", u"TOOLCURSORS", u"ToolCursorCross", u"CursorPack.Missing");
  gIniCache.SetString(u"Workspace", u"TOOLCURSORS", u"ToolCursorZoom", u"CursorPack.Zoom");
  gIniCache.SetString(u"Config", u"Display", u"DefaultCursor", u"CursorPack.Game");

  struct Case
  {
    int32 editor;
    int32 row;
    ZOObject* cursor;
  };
  // Row 1 depends on the editor flag: without it the row takes DefaultCursor from the Config file,
  // which is Game, and with it the row takes the workspace's ToolCursorArrow, which is Zoom.
  const Case cases[] = {
      {0, 0, arrow},
      {0, 1, game},
      {1, 1, zoom},
      {0, 2, arrow},
      {0, 3, nullptr},
      {0, 5, nullptr},
      {0, 26, zoom},
      {0, 27, zoom},
      // Rows left at their defaults name cursors this run has not got.
      {0, 4, nullptr},
      {0, 17, nullptr},
  };
  const int32 savedEditor = gIsEditor;
  for (const Case& c : cases)
  {
    gIsEditor = c.editor;
    // The table is loaded again for each row because the editor flag has its effect during
    // loading.
    mManager->LoadToolCursors();
    ASSERT_EQ(mManager->mToolCursors.GetLength(), 28);
    EXPECT_EQ(mManager->mToolCursors[c.row], c.cursor) << "row " << c.row << " editor " << c.editor;
  }
  gIsEditor = savedEditor;
  // TearDown resets the Workspace file but not Config, so this key is put back here.
  gIniCache.SetString(u"Config", u"Display", u"DefaultCursor", u"EditorCursors.CursorDefaultArrow");
}

TEST_F(WindowManagerTest, CursorEditsKeepTheHotspotAndPictureInShape)
{
  ASSERT_TRUE(ZOCursor::sClass && ZOTexture::sClass);
  auto* cursor =
      static_cast<ZOCursor*>(ZFCreateObject(ZOCursor::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  auto makeTexture = [&](int32 inWidth, int32 inHeight, int32 inCompression)
  {
    auto* texture =
        static_cast<ZOTexture*>(ZFCreateObject(ZOTexture::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    texture->mWidth = inWidth;
    texture->mHeight = inHeight;
    texture->mCompressionType = inCompression;
    // A compressed texture starts with a format other than 0, so that the check for 0 afterwards
    // shows the edit reset it.
    texture->mPixelFormat = inCompression ? 7 : 0;
    return texture;
  };
  struct Case
  {
    int32 x, y;
    int32 width, height, compression;
    int32 expectX, expectY;
    bool keepsTexture;
  };
  // The hotspot is held to 0 through 31 on both axes: 40 becomes 31 and -5 becomes 0. A texture
  // stays only at exactly 32 by 32. The compressed one of that size is kept with its compression
  // and format set to 0, while 32 by 16 is dropped.
  const Case cases[] = {
      {40, -5, 32, 32, 0, 31, 0, true},   {31, 32, 32, 32, 3, 31, 31, true}, {0, 1, 64, 64, 0, 0, 1, false},
      {16, 16, 32, 16, 0, 16, 16, false}, {-1, 100, 0, 0, 0, 0, 31, false},
  };
  for (const Case& c : cases)
  {
    ZOTexture* texture = makeTexture(c.width, c.height, c.compression);
    cursor->mTexture = texture;
    cursor->mHotspotX = c.x;
    cursor->mHotspotY = c.y;
    // Just one member is named, yet Y and the texture are put right too: the call checks the whole
    // cursor whichever member was edited.
    cursor->OnMemberVarChanged(u"mHotspotX");
    EXPECT_EQ(cursor->mHotspotX, c.expectX);
    EXPECT_EQ(cursor->mHotspotY, c.expectY);
    EXPECT_EQ(cursor->mTexture, c.keepsTexture ? texture : nullptr) << c.width << "x" << c.height;
    if (c.keepsTexture)
    {
      EXPECT_EQ(texture->mCompressionType, 0);
      EXPECT_EQ(texture->mPixelFormat, 0);
    }
  }
}

TEST_F(WindowManagerTest, HeadlessLayerRecordsWhatWouldReachTheScreen)
{
  // Drops what building the main window recorded, so the list below starts with the panel.
  mManager->mRecords.Clear();
  ZUHeadlessWindow* panel = MakeWindow();
  panel->SetTitle(u"Panel");
  mManager->SetCursor(ETC_Size3);
  EXPECT_EQ(mManager->SetConstantForce(0.75f, 2.5f), 0);
  mManager->SetApplicationActive(false);
  mManager->SetApplicationActive(true);

  struct Expected
  {
    int32 kind;
    ZUPlatformWindow* window;
    int32 value;
  };
  // The list is compared in order, so it also fixes the order of the steps. For a show record the
  // value tells whether the window was raised: 0 for the panel, 1 for the main window.
  const Expected expected[] = {
      {EHR_Show, panel, 0},
      {EHR_SetTitle, panel, 0},
      {EHR_SetCursor, nullptr, ETC_Size3},
      {EHR_SetConstantForce, nullptr, 0},
      // Going inactive hides the other windows and raises the main window; coming back shows
      // them without raising.
      {EHR_Hide, panel, 0},
      {EHR_Show, mMain, 1},
      {EHR_Show, panel, 0},
  };
  // This has to stop the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(mManager->mRecords.GetLength(), static_cast<int32>(std::size(expected)));
  for (int32 i = 0; i < mManager->mRecords.GetLength(); ++i)
  {
    EXPECT_EQ(mManager->mRecords[i].mKind, expected[i].kind) << i;
    EXPECT_EQ(mManager->mRecords[i].mWindow, expected[i].window) << i;
    EXPECT_EQ(mManager->mRecords[i].mValue, expected[i].value) << i;
  }
  EXPECT_EQ(std::u16string(mManager->mRecords[1].mText.GetCString()), u"Panel");
  EXPECT_FLOAT_EQ(mManager->mRecords[3].mMagnitude, 0.75f);
  EXPECT_FLOAT_EQ(mManager->mRecords[3].mDuration, 2.5f);
  EXPECT_EQ(mManager->mIsApplicationActive, 1);

  ZChar title[100];
  panel->GetTitle(title);
  EXPECT_EQ(std::u16string(title), u"Panel");
  ZUString clip;
  EXPECT_TRUE(mManager->CopyToClipboard(ZUString(u"copied")));
  EXPECT_EQ(std::u16string(mManager->GetClipboardText(clip).GetCString()), u"copied");
  uint8 colour[3] = {1, 2, 3};
  {
    ZTestLogCapture log;
    EXPECT_FALSE(mManager->ChooseColour(colour));
    EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{u"No screen to show the colour picker on; it counts as cancelled"}));
  }
  // The colour was 1, 2, 3 and still adds up to 6, so the cancelled picker left it alone.
  EXPECT_EQ(colour[0] + colour[1] + colour[2], 6);
}

// A responder answers the picker in place of a person: it sees the proposed colour, and only a
// confirmed answer changes it; without a screen or a responder the picker is cancelled.
TEST_F(WindowManagerTest, TheColourResponderAnswersThePicker)
{
  struct Case
  {
    ZFChooseColourResponder responder;
    bool confirmed;
    uint8 expected[3];
  };
  // Static, because a lambda that is to become a plain function pointer cannot capture a local.
  static uint8 sSeen[3];
  // Both responders write 200 into the first channel. With a refused answer the caller still sees
  // 10, so the responder works on a copy that is copied back only after a yes.
  const Case cases[] = {
      {[](uint8* ioColour) { std::memcpy(sSeen, ioColour, 3); ioColour[0] = 200; return true; }, true, {200, 20, 30}},
      {[](uint8* ioColour) { std::memcpy(sSeen, ioColour, 3); ioColour[0] = 200; return false; }, false, {10, 20, 30}},
      {nullptr, false, {10, 20, 30}},
  };
  for (const Case& test : cases)
  {
    ZFSetChooseColourResponder(test.responder);
    uint8 colour[3] = {10, 20, 30};
    // Cleared for each row, so that a colour seen in an earlier row cannot pass for this one.
    std::memset(sSeen, 0, sizeof(sSeen));
    EXPECT_EQ(mManager->ChooseColour(colour), test.confirmed);
    EXPECT_EQ(std::vector<uint8>(colour, colour + 3), std::vector<uint8>(test.expected, test.expected + 3));
    if (test.responder)
    {
      EXPECT_EQ(std::vector<uint8>(sSeen, sSeen + 3), (std::vector<uint8>{10, 20, 30}));
    }
    // A null colour counts as cancelled even with a responder set. It has to be caught before the
    // call, because these responders read and write through the pointer.
    EXPECT_FALSE(mManager->ChooseColour(nullptr));
  }
  // TearDown leaves the responder in place, so it is removed here.
  ZFSetChooseColourResponder(nullptr);
}

TEST_F(WindowManagerTest, ClosingTheMainWindowQuitsAndClosingAnotherWaitsForTheRenderPass)
{
  ZUHeadlessWindow* panel = MakeWindow();
  // Closing takes three steps: the request is queued, PumpMessages turns it into the window's
  // close flag, and the next render pass deletes the window.
  mManager->QueueClose(panel);
  mManager->PumpMessages();
  EXPECT_EQ(panel->mIsCloseRequested, 1);
  EXPECT_EQ(gIsRunning.load(), 1);
  mManager->RenderWindows();
  EXPECT_EQ(mManager->mWindows.GetLength(), 1);

  // 5 is set so that the 0 checked below must have been written by the close.
  gExitCode = 5;
  mManager->QueueClose(mMain);
  mManager->PumpMessages();
  EXPECT_EQ(gIsRunning.load(), 0);
  EXPECT_EQ(gExitCode, 0);
  // Closing the main window just stops the run; the window itself stays until the manager is
  // deleted.
  EXPECT_EQ(mManager->mMainWindow, mMain);

  // A stop signal is the main window's close.
  gIsRunning = 1;
  gExitCode = 5;
  // The listener must be in place before the signal is raised, as the default action for SIGINT
  // would end the test program.
  ZFInstallQuitRequestListener();
  std::raise(SIGINT);
  mManager->PumpMessages();
  EXPECT_EQ(gIsRunning.load(), 0);
  EXPECT_EQ(gExitCode, 0);
}
}  // namespace
