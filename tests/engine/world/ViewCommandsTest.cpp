#include <gtest/gtest.h>

#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Broadphase.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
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
    new ZUHeadlessWindowManager;
    mView = gWindowManager->mMainWindow;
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
  EXPECT_EQ(mUniverse->ExecuteCommand(u"LT shiny 3"), 1);
  EXPECT_EQ(View(3).mRenderMode, ECVL_Unlit);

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
    int32 value = 77;
    EXPECT_EQ(mEngine->QueryViewSetting(c.mQuery, value), c.mAnswer);
    EXPECT_EQ(value, c.mValue);
  }
}
