/*
 * Runs console lines through the universe's ExecuteCommand, and settings queries through the
 * engine object's QueryViewSetting, and checks which camera views and global switches change. The
 * fixtures stack: the world fixture supplies engine, universe and spawn sector, ViewCommandsTest
 * adds a headless main window, and PostEffectCommandsTest adds the effect globals. Those globals
 * outlive a test and several commands toggle them, so TearDown puts them back. Within a command
 * test, later expectations build on earlier lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Broadphase.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/render/PostEffects.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/WorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
class ViewCommandsTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    ASSERT_EQ(gWindowManager, nullptr);
    // The pointer is not kept: the new manager is reached through gWindowManager, which is why
    // that must be null beforehand, and ZFDeleteWindowManager ends it in TearDown.
    new ZUHeadlessWindowManager;
    mView = gWindowManager->mMainWindow;
    // The tests index views 0 to 3, so this layout has to provide four of them.
    mView->SetCameraViewLayout(4);
  }
  void TearDown() override
  {
    ZFDeleteWindowManager();
    gShowFrameRate = 0;
    gDrawSweeps = 0;
    gDrawDecalBoxes = 0;
    ZTWorldTest::TearDown();
  }

  ZUCameraView& View(int32 inIndex) { return mView->mCameraViews[inIndex]; }

  ZURenderView* mView = nullptr;
};
}  // namespace

TEST_F(ViewCommandsTest, ViewWordsChangeTheNamedOrFirstViewAndAnswerOne)
{
  // The preset also brings the spawn sector's planes into the view: 900 turns up below as view 0's
  // far plane.
  mSpawnSector->mNearPlaneDistance = 0.5f;
  mSpawnSector->mFarPlaneDistance = 900.0f;
  EXPECT_EQ(mUniverse->ExecuteCommand(u"cp FLAGSHIP 0"), 1);
  EXPECT_EQ(View(0).mLocation, ZCVector3(0.0f, 0.0f, 70.0f));
  EXPECT_FLOAT_EQ(View(0).mFarPlane, 900.0f);
  // An index out of range is view 0.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"CAMERAPRESET fighter 9"), 1);
  EXPECT_EQ(View(0).mLocation, ZCVector3(0.0f, 0.0f, 55.0f));

  EXPECT_EQ(mUniverse->ExecuteCommand(u"LT wire"), 1);
  EXPECT_EQ(View(0).mRenderMode, ECVL_Wireframe);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"lt wf 7"), 1);
  EXPECT_EQ(View(0).mRenderMode, ECVL_Wireframe);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"LIGHTINGTYPE unlit 3"), 1);
  EXPECT_EQ(View(3).mRenderMode, ECVL_Unlit);
  // An unknown mode word is still answered with 1 but leaves view 3 unlit.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"LT shiny 3"), 1);
  EXPECT_EQ(View(3).mRenderMode, ECVL_Unlit);

  // Without an index SHOW flips the flag in all four views. With index 2 it flips that view's
  // flag, which is already set, so the second line brings it back to 0.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SHOW bounds"), 1);
  for (int32 i = 0; i < 4; ++i)
    EXPECT_EQ(View(i).mDebugDrawFlags, ECDF_Bounds) << i;
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SHOW bounds 2"), 1);
  EXPECT_EQ(View(2).mDebugDrawFlags, 0u);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SHOW sweeps"), 1);
  EXPECT_EQ(gDrawSweeps, 1);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SHOW DECALBOXES"), 1);
  EXPECT_EQ(gDrawDecalBoxes, 1);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SHOW NETDEBUG"), 1);
  EXPECT_EQ(mEngine->mShouldShowNetDebugText, 1);

  // FRUSTUM without an index toggles view 0 and leaves view 1 alone, while FRUSTUMCULLING reaches
  // all four views.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"FRUSTUM"), 1);
  EXPECT_EQ(View(0).mShouldUpdateFrustum, 0);
  EXPECT_EQ(View(1).mShouldUpdateFrustum, 1);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"FRUSTUMCULLING"), 1);
  for (int32 i = 0; i < 4; ++i)
    EXPECT_EQ(View(i).mUseOctreeQuery, 0) << i;

  EXPECT_EQ(mUniverse->ExecuteCommand(u"NEARPLANE 0.5"), 1);
  EXPECT_FLOAT_EQ(View(0).mNearPlane, 0.5f);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"farclip 1234"), 1);
  EXPECT_FLOAT_EQ(View(0).mFarPlane, 1234.0f);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"NEARCLIP"), 1);
  EXPECT_FLOAT_EQ(View(0).mNearPlane, 0.5f);

  EXPECT_EQ(mUniverse->ExecuteCommand(u"FPS"), 1);
  EXPECT_EQ(gShowFrameRate, 1);
  // The word is a toggle, so the second line, in lower case, undoes the first.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"fps"), 1);
  EXPECT_EQ(gShowFrameRate, 0);
}

TEST_F(ViewCommandsTest, TheEngineObjectHandsViewQueriesToTheUniverse)
{
  struct Case
  {
    const ZChar* mQuery;
    int32 mAnswer;
    int32 mValue;  // 77: not written
  };
  // Views 0 and 1 get different settings so that the index matters: bounds reads 0 for view 0 and
  // 1 for view 1, and without an index it reads 1.
  View(1).ToggleDebugFlag(u"BOUNDS");
  View(0).mRenderMode = ECVL_Wireframe;
  const Case cases[] = {
      {u"SHOW MESH", 1, 1},      {u"SHOW OCTREE 0", 0, 77}, {u"show bounds", 1, 1},
      {u"SHOW BOUNDS 0", 1, 0},  {u"SHOW BOUNDS 1", 1, 1},  {u"SHOW SWEEPS 0", 1, 0},
      {u"SHOW", 0, 77},          {u"LT lines", 1, 1},       {u"LIGHTINGTYPE LIT", 1, 0},
      {u"LT", 0, 77},            {u"FRUSTUM", 0, 77},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZUString(c.mQuery).GetStringLength());
    // 77 is neither 0 nor 1, the values the answered queries write here, so it shows that an
    // unanswered query left the output untouched.
    int32 value = 77;
    EXPECT_EQ(mEngine->QueryViewSetting(c.mQuery, value), c.mAnswer);
    EXPECT_EQ(value, c.mValue);
  }
}

namespace
{
class PostEffectCommandsTest : public ViewCommandsTest
{
protected:
  void TearDown() override
  {
    gBloomEnabled = 0;
    gBloomThreshold = 1.0f;
    gMotionBlurEnabled = 0;
    gMotionBlurParams = ZCVector2(0.2f, 12.0f);
    gMotionBlurSleepMs = 0;
    gDepthOfFieldEnabled = 0;
    gDepthOfFieldParams = {4.0f, 5.0f, 0.01f};
    gShowDepth = 0;
    ViewCommandsTest::TearDown();
  }
};
}  // namespace

TEST_F(PostEffectCommandsTest, EffectWordsSetTheSwitchesAndLog)
{
  struct Step
  {
    const char16_t* mLine;
    const char16_t* mLog;  // null: nothing logged
  };
  // One sequence: each line starts from the state the lines before it left.
  const Step steps[] = {
      {u"BLOOM", u"Bloom enabled (threshold: 1.000)"},
      {u"bloom", u"Bloom disabled (threshold: 1.000)"},
      {u"BLOOM 0.8", u"Bloom enabled (threshold: 0.800)"},
      {u"MOTIONBLUR 0.3 5 8", u"Motion blur const 0.300 samples 8 sleep time 5"},
      {u"MOTIONBLUR", u"Motion blur disabled"},
      {u"DOF 10 50 3", u"DOF enabled - Dist: 10.000 Range: 50.000 CoC: 3.000"},
      {u"DOF", u"DOF disabled - Dist: 10.000 Range: 50.000 CoC: 3.000"},
      // A range of 0 or less keeps the stored one; distance and CoC still apply.
      {u"DOF 20 0 2", u"DOF enabled - Dist: 20.000 Range: 50.000 CoC: 2.000"},
      {u"DOF 30 -5", u"DOF enabled - Dist: 30.000 Range: 50.000 CoC: 2.000"},
      {u"DOF 40", u"DOF enabled - Dist: 40.000 Range: 50.000 CoC: 2.000"},
      {u"SHOWDEPTH", nullptr},
  };
  ZTestLogCapture log;
  for (const Step& step : steps)
  {
    SCOPED_TRACE(ZTestNarrow(step.mLine));
    const size_t before = log.Lines().size();
    EXPECT_EQ(mUniverse->ExecuteCommand(step.mLine), 1);
    if (step.mLog)
    {
      ASSERT_EQ(log.Lines().size(), before + 1);
      EXPECT_EQ(log.Lines().back(), step.mLog);
    }
    else
    {
      EXPECT_EQ(log.Lines().size(), before);
    }
  }
  EXPECT_EQ(gBloomEnabled, 1);
  EXPECT_FLOAT_EQ(gBloomThreshold, 0.8f);
  EXPECT_EQ(gMotionBlurEnabled, 0);
  EXPECT_FLOAT_EQ(gMotionBlurParams.mX, 0.3f);
  EXPECT_FLOAT_EQ(gMotionBlurParams.mY, 8.0f);
  // The sleep time is the second argument and the sample count the third: "0.3 5 8" stores 8 in mY
  // and 5 here. The bare MOTIONBLUR after it cleared the switch but kept these values.
  EXPECT_EQ(gMotionBlurSleepMs, 5);
  EXPECT_EQ(gDepthOfFieldEnabled, 1);
  EXPECT_FLOAT_EQ(gDepthOfFieldParams.mFocusDistance, 40.0f);
  // The range is stored as 2 / range, here 2 / 50 = 0.04, so taking over the 0 from "DOF 20 0 2"
  // would divide by zero.
  EXPECT_FLOAT_EQ(gDepthOfFieldParams.mTwoOverRange, 2.0f / 50.0f);
  EXPECT_TRUE(std::isfinite(gDepthOfFieldParams.mTwoOverRange));
  EXPECT_FLOAT_EQ(gDepthOfFieldParams.mCircleOfConfusion, 2.0f);
  EXPECT_EQ(gShowDepth, 1);
}
