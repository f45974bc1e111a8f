/*
 * Drives ZURenderView directly: the layout and hit-testing of its camera views, the clear colour
 * it reads when constructed, its stack of UI screens, and the debug texts that DrawScreens draws.
 * The stack tests need the thread manager and the rooted screens that the fixture supplies, and
 * they check both the stack and each screen's mRenderView after pushes and pops. One test pushes
 * from two threads, and another runs garbage collections while screens are stacked. Tests that
 * change gIniCache, gTotalTime or the device globals set them back at the end, because later tests
 * in the same process share them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DebugText.h"
#include "engine/render/RenderView.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/render/FontFixture.h"

namespace
{
class RenderViewTest : public ZTEngineTypesTest
{
protected:
  // Creates a thread manager only when none exists yet, and remembers that, so TearDown destroys
  // only what this fixture made.
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // The stack's lock comes from the thread manager.
    mOwnsThreadManager = gThreadManager == nullptr;
    if (mOwnsThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
  }

  // The order matters: screens lose their root flag while the object system still stands, the
  // registry forgets its lock before the manager that owns it goes, and the base fixture is torn
  // down last.
  void TearDown() override
  {
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    if (mOwnsThreadManager)
    {
      // A collection made the registry's lock from this thread manager, which frees it.
      gNamedObjectRegistry.mLock.store(nullptr);
      ZFDestroyThreadManager();
    }
    ZTEngineTypesTest::TearDown();
  }

  // Makes a screen that no collection can free while a test holds a bare pointer to it. A test
  // about collection itself has to create its screens without this helper, since the root flag
  // would keep them whatever the stack did.
  ZOUIScreen* MakeScreen(int32 inLoading = 0)
  {
    auto* screen =
        static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    screen->SetIsRoot(true);
    screen->mIsLoadingScreen = inLoading;
    mRooted.push_back(screen);
    return screen;
  }

  std::vector<ZOObject*> mRooted;
  bool mOwnsThreadManager = false;
};

// Uses EXPECT, so one wrong edge does not hide the other three. Failures point into this helper; a
// caller that loops needs a SCOPED_TRACE to show which rectangle was meant.
void ExpectRect(const ZCRect& inActual, float inLeft, float inTop, float inRight, float inBottom)
{
  EXPECT_FLOAT_EQ(inActual.GetLeft(), inLeft);
  EXPECT_FLOAT_EQ(inActual.GetTop(), inTop);
  EXPECT_FLOAT_EQ(inActual.GetRight(), inRight);
  EXPECT_FLOAT_EQ(inActual.GetBottom(), inBottom);
}
}  // namespace

TEST_F(RenderViewTest, TheEditorLayoutSplitsBelowTheTopAndOneViewLayoutStartsThere)
{
  ZURenderView view(1280.0f, 720.0f);
  // Set before the layout is chosen, because the rectangles checked below start from it.
  view.mCameraViewsTop = 40.0f;
  view.SetCameraViewLayout(4);
  ASSERT_EQ(view.mCameraViews.GetLength(), 4);
  struct Row
  {
    int32 mProjection;
    float mLeft, mTop, mRight, mBottom;
  };
  // Height left below the top is 720 - 40 = 680, so the rows split at 40 + 340 = 380; the columns
  // split at 1280 / 2 = 640, with the right one starting a pixel later at 641. The order runs
  // clockwise from the top left, which puts the perspective view at index 3.
  const Row rows[] = {
      {ECPK_Orthographic, 0.0f, 40.0f, 640.0f, 380.0f},
      {ECPK_Orthographic, 641.0f, 40.0f, 1280.0f, 380.0f},
      {ECPK_Orthographic, 641.0f, 380.0f, 1280.0f, 720.0f},
      {ECPK_Perspective, 0.0f, 380.0f, 640.0f, 720.0f},
  };
  for (int32 i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(view.mCameraViews[i].mProjectionKind, rows[i].mProjection);
    EXPECT_EQ(view.mCameraViews[i].mOwner, &view);
    ExpectRect(view.mCameraViews[i].mViewportRect, rows[i].mLeft, rows[i].mTop, rows[i].mRight, rows[i].mBottom);
  }

  // The shared edge of views 0 and 3 is view 0's; above the views there is none.
  int32 index = -1;
  EXPECT_TRUE(view.FindCameraViewIndexForPoint(ZCVector2(100.0f, 380.0f), index));
  EXPECT_EQ(index, 0);
  // x 1000 lies in 641..1280 and y 500 in 380..720, the lower right view.
  EXPECT_EQ(view.GetCameraViewIndexForPoint(ZCVector2(1000.0f, 500.0f)), 2);
  // The right and bottom edges belong to a view too: (640, 720) is the very corner of view 3.
  EXPECT_EQ(&view.GetCameraViewForPoint(ZCVector2(640.0f, 720.0f)), &view.mCameraViews[3]);
  EXPECT_FALSE(view.FindCameraViewIndexForPoint(ZCVector2(100.0f, 10.0f), index));
  // A miss still writes the index: it becomes 4, one past the last view, so callers must test the
  // returned bool before indexing.
  EXPECT_EQ(index, 4);

  // The perspective view's eye carries over to the single view.
  view.mCameraViews[3].SetLocationAndRotation(ZCVector3(5.0f, 6.0f, 7.0f), ZCEulerRot(1, 2, 3));
  // View 3 is the only perspective one of the four, so its location is the one expected in the
  // view that remains.
  view.SetCameraViewLayout(1);
  ASSERT_EQ(view.mCameraViews.GetLength(), 1);
  EXPECT_EQ(view.mCameraViews[0].mLocation, ZCVector3(5.0f, 6.0f, 7.0f));
  ExpectRect(view.mCameraViews[0].mViewportRect, 0.0f, 40.0f, 1280.0f, 720.0f);
  // The size is unchanged, yet the view's top moves from 40 to 0: SetSize spreads the single view
  // over the whole area.
  view.SetSize(1280, 720);
  ExpectRect(view.mCameraViews[0].mViewportRect, 0.0f, 0.0f, 1280.0f, 720.0f);
}

TEST_F(RenderViewTest, APointAboveTheCameraViewsIsAFatalStop)
{
  ZURenderView view(1280.0f, 720.0f);
  view.mCameraViewsTop = 40.0f;
  view.SetCameraViewLayout(4);
  // The death test runs the call in a child process and matches the message on its stderr. The
  // same point given to FindCameraViewIndexForPoint is an ordinary false.
  EXPECT_DEATH(view.GetCameraViewForPoint(ZCVector2(100.0f, 10.0f)),
               "Called GetCameraViewForPoint when not in a camera view!");
}

TEST_F(RenderViewTest, TheClearColourComesFromTheDisplaySection)
{
  gIniCache.SetInt(u"Config", u"Display", u"ClearColorRed", 10);
  // Out of a byte's range on purpose: the value is cut to its low eight bits, 300 - 256 = 44, not
  // clamped to 255.
  gIniCache.SetInt(u"Config", u"Display", u"ClearColorBlue", 300);
  ZURenderView view(64.0f, 64.0f);
  EXPECT_EQ(view.mClearColor.mR, 10);
  EXPECT_EQ(view.mClearColor.mG, 0);
  EXPECT_EQ(view.mClearColor.mB, static_cast<uint8>(300));
  EXPECT_EQ(view.mClearColor.mA, 255);
  EXPECT_EQ(view.mShouldRenderCameraViews, 1);
  EXPECT_FLOAT_EQ(view.mRenderInterval, 1.0f);
  gIniCache.SetInt(u"Config", u"Display", u"ClearColorRed", 0);
  gIniCache.SetInt(u"Config", u"Display", u"ClearColorBlue", 0);
}

TEST_F(RenderViewTest, StackEdgeCases)
{
  ZURenderView view(64.0f, 64.0f);
  ZOUIScreen* menuTemplate = MakeScreen();
  ZOUIScreen* bottom = MakeScreen();
  view.PushScreen(bottom);
  // The template itself is not stacked: a copy is, and its mOriginalScreen leads back to the
  // template. That link lets IsOnUIStack and PopScreensThrough below accept the template.
  ZOUIScreen* menu = view.PushScreenFromTemplate(menuTemplate);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->mOriginalScreen, menuTemplate);
  ZOUIScreen* above = MakeScreen();
  view.PushScreen(above);
  ZOUIScreen* lowest = MakeScreen();
  view.PushScreenToBottom(lowest);
  // From the bottom up the stack is now lowest, bottom, menu, above.
  EXPECT_EQ(view.GetBottomScreen(), lowest);
  EXPECT_EQ(view.GetScreenBelow(bottom), lowest);
  EXPECT_EQ(view.GetScreenBelow(lowest), nullptr);
  EXPECT_EQ(lowest->mRenderView, &view);
  EXPECT_TRUE(view.IsOnUIStack(menuTemplate));

  // Popping through a template pops every screen above its copy, and the copy.
  view.PopScreensThrough(menuTemplate);
  // Four screens less above and menu leaves lowest and bottom.
  EXPECT_EQ(view.mUIStack.GetLength(), 2);
  EXPECT_EQ(view.GetTopScreen(), bottom);
  EXPECT_EQ(above->mRenderView, nullptr);
  EXPECT_EQ(menu->mRenderView, nullptr);

  // Removing or recreating what is not stacked does nothing.
  view.RemoveScreen(above, 1);
  EXPECT_EQ(view.mUIStack.GetLength(), 2);
  EXPECT_EQ(view.RecreateScreen(menuTemplate), nullptr);

  // A loading screen already stacked stays alone; nothing is pushed.
  ZOUIScreen* loading = MakeScreen(1);
  view.PushScreen(loading);
  view.PushScreen(MakeScreen());
  view.ShowLoadingScreen();
  // Of lowest, bottom, loading and the unnamed screen on top, only loading is left.
  ASSERT_EQ(view.mUIStack.GetLength(), 1);
  EXPECT_EQ(view.GetTopScreen(), loading);
  view.PopAllScreens();
  EXPECT_EQ(view.GetTopScreen(), nullptr);
}

namespace
{
// Looks the pointer up in the object table without reading through it here, so the test can ask
// about a screen that a collection may already have freed.
bool IsLive(ZOObject* inObject)
{
  return ZOObject::sObjectTable.Find(inObject) >= 0;
}
}  // namespace

// Nothing reflected references a stacked screen: the stack alone must keep it through full and
// incremental cycles, on two stacks at once, and let it go once popped from the last one.
TEST_F(RenderViewTest, AStackedScreenOutlivesCollectionsUntilPopped)
{
  // The incremental cycle traces no old object: what the fixture's old objects reference
  // joins their generation first, as after a load.
  ZFCollectGarbage();
  ZFMarkOldGeneration();
  ZURenderView view(64.0f, 64.0f);
  ZURenderView other(64.0f, 64.0f);
  // Created without MakeScreen so that it has no root flag of its own, which the next line makes
  // sure of.
  auto* screen = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ASSERT_FALSE(screen->IsAnyFlags(EOF_IsRoot));
  view.PushScreen(screen);
  other.PushScreen(screen);
  ZFCollectGarbage();
  ASSERT_TRUE(IsLive(screen));
  // A cycle already marking when an unreached screen is pushed keeps it as well.
  ZFCollectGarbageInSteps();
  auto* late = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZFGarbageCollectionStep();
  // The case depends on timing: the push below must land while marking is under way, or it would
  // test nothing new.
  ASSERT_TRUE(ZFIsMarking());
  other.PopScreen(0);
  other.PushScreen(late);
  while (!ZFIsGarbageCollectionIdle())
    ZFGarbageCollectionStep();
  ZFCollectGarbageInSteps();
  ASSERT_TRUE(IsLive(screen));
  ASSERT_TRUE(IsLive(late));
  EXPECT_EQ(view.GetTopScreen(), screen);
  EXPECT_EQ(screen->mClass, ZOUIScreen::sClass);

  // Popped from one of two stacks: still held.
  other.PushScreen(screen);
  other.RemoveScreen(screen, 0);
  ZFCollectGarbage();
  ASSERT_TRUE(IsLive(screen));
  // A screen that was a root before it was stacked stays one.
  other.PopScreen(0);
  ZOUIScreen* rooted = MakeScreen();
  other.PushScreen(rooted);
  other.PopScreen(0);
  // Leaving the stack must not strip a root flag that was there before the push.
  EXPECT_TRUE(rooted->IsAnyFlags(EOF_IsRoot));

  // This was the last stack holding screen; late already left with the earlier pop from other.
  view.PopScreen(0);
  EXPECT_FALSE(screen->IsAnyFlags(EOF_IsRoot));
  ZFCollectGarbage();
  EXPECT_FALSE(IsLive(screen));
  EXPECT_FALSE(IsLive(late));
}

TEST_F(RenderViewTest, AnUnknownLoadingScreenPathIsLoggedAndPushesNothing)
{
  gIniCache.SetString(u"Config", u"Game", u"LoadingScreen", u"NoSuchContainer.NoScreen");
  ZURenderView view(64.0f, 64.0f);
  view.PushScreen(MakeScreen());
  view.ShowLoadingScreen();
  // The screen pushed before is gone as well: the stack is emptied even though no loading screen
  // takes its place.
  EXPECT_EQ(view.mUIStack.GetLength(), 0);
  gIniCache.SetString(u"Config", u"Game", u"LoadingScreen", u"");
}

TEST_F(RenderViewTest, TwoThreadsPushingAThousandScreensEachLeaveTwoThousand)
{
  ZURenderView view(64.0f, 64.0f);
  std::vector<ZOUIScreen*> screens;
  // All screens are made before the threads start, so PushScreen is the only thing the two threads
  // contend for.
  for (int32 i = 0; i < 2000; ++i)
    screens.push_back(MakeScreen());
  auto push = [&](int32 inFirst) {
    for (int32 i = inFirst; i < inFirst + 1000; ++i)
      view.PushScreen(screens[i]);
  };
  std::thread a(push, 0);
  std::thread b(push, 1000);
  a.join();
  b.join();
  // An unguarded push could lose an entry to the other thread and leave fewer than 2000.
  EXPECT_EQ(view.mUIStack.GetLength(), 2000);
  int32 told = 0;
  for (ZOUIScreen* screen : screens)
    told += screen->mRenderView == &view ? 1 : 0;
  EXPECT_EQ(told, 2000);
}

TEST_F(RenderViewTest, ExpiredDebugTextsAreDroppedInPlaceAndTheLiveOnesStackFromTwenty)
{
  // The back end is chosen before Direct3DCreate9, so that the device made from it records its
  // calls.
  D3DSetBackEnd(ED3DBE_Recording);
  gD3D = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(gD3D, nullptr);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 64;
  parameters.BackBufferHeight = 64;
  parameters.BackBufferCount = 1;
  parameters.Windowed = 1;
  ASSERT_EQ(gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                               &parameters, &gD3DDevice),
            D3D_OK);
  ZOZarnith* engine = CreateEngineObject();
  ASSERT_TRUE(engine);
  gZarnith = engine;
  const float savedTime = gTotalTime;
  gTotalTime = 10.0f;
  // Against a time of 10, the expiry of 9 has passed while 11 and 12 are still ahead. The expired
  // text sits in the middle, so dropping it must close a gap.
  const float expiries[] = {11.0f, 9.0f, 12.0f};
  const ZChar* texts[] = {u"first", u"expired", u"third"};
  for (int32 i = 0; i < 3; ++i)
  {
    ZCDebugTextRecord record;
    record.mText = ZUString(texts[i]);
    record.mExpirationTime = expiries[i];
    record.mColor = ZCByteColor(1, 2, 3, 255);
    engine->mDebugTextRecords.Append(record);
  }
  ZOFont* font = ZTMakeGlyphFont();
  engine->mMidFont = font;
  {
    // The inner scope destroys the view before the device is released below.
    ZURenderView view(64.0f, 64.0f);
    D3DAsRecordingDevice(gD3DDevice)->GetRecorder().ClearCalls();
    view.DrawScreens();
    // "first" and "third" in the mid font: ten glyphs, twenty triangles in one draw.
    std::vector<std::string> draws;
    for (const D3DRecordedCall& call : D3DAsRecordingDevice(gD3DDevice)->GetRecorder().GetCalls())
      if (call.mName == "DrawIndexedPrimitiveUP")
        draws.push_back(call.ToString());
    // Ten glyphs at four vertices each give the 40, and at two triangles each the 20.
    EXPECT_EQ(draws, std::vector<std::string>{"DrawIndexedPrimitiveUP(4, 0, 40, 20, 101, 28)"});
    EXPECT_EQ(engine->mDebugTextRecords.GetLength(), 2);
    // "third" moved down from index 2 to 1, so the order of the live texts is kept.
    EXPECT_EQ(engine->mDebugTextRecords[1].mText, ZUString(u"third"));
    EXPECT_TRUE(view.m2DDrawer->mVertices.IsEmpty());
  }
  // The engine lets go of the font before the font loses its root flag.
  engine->mMidFont = nullptr;
  font->mTextures[0]->SetIsRoot(false);
  font->SetIsRoot(false);
  gTotalTime = savedTime;
  gZarnith = nullptr;
  engine->SetIsRoot(false);
  // The device is released before the Direct3D object that created it, and both globals are
  // cleared so that no later test finds a dead pointer.
  gD3DDevice->Release();
  gD3DDevice = nullptr;
  gD3D->Release();
  gD3D = nullptr;
}
