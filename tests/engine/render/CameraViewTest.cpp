/*
 * Builds camera views over a 400 by 300 rectangle, moves them through their setters and checks the
 * eye, planes, culling, projection and debug state that result. The fixture looks after two
 * globals the views depend on: the trig tables and the hook that can supply near and far planes.
 * Kinds 0 to 2 are orthographic and ignore that hook; kinds 3 to 5 are perspective and use it when
 * it is set. The order of setters matters, as some derived values are refreshed by one setter and
 * not by another. A separate test without the fixture checks the light record.
 */
#include <gtest/gtest.h>

#include "engine/render/CameraView.h"
#include "foundation/math/TrigTables.h"

namespace
{
class CameraViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The tables are global, so the fixture makes them only when they are missing and remembers
    // that it did; TearDown then frees only what this test made and leaves tables that were there
    // before.
    mMadeTrigTables = gCosTable == nullptr;
    if (mMadeTrigTables)
      ZFInitTrigTables();
    // Without a hook, perspective views keep the planes of their kind, 0.01 and 2000, so tests
    // start from known values.
    gCameraViewSectorPlanes = nullptr;
  }
  void TearDown() override
  {
    gCameraViewSectorPlanes = nullptr;
    if (mMadeTrigTables)
      ZFFreeTrigTables();
  }

  static ZUCameraView MakeView(int32 inKind)
  {
    ZUCameraView view(nullptr);
    const ZCRect rect(0.0f, 0.0f, 400.0f, 300.0f);
    view.SetViewKind(inKind, &rect);
    return view;
  }

  bool mMadeTrigTables = false;
};

// Stands in for a sector that has planes of its own. 0.5 and 900 differ from the built-in values
// of each kind, so a view shows which source it used.
bool SectorPlanes(float& outNear, float& outFar)
{
  outNear = 0.5f;
  outFar = 900.0f;
  return true;
}

// Compares each component by itself, so a failure names the axis that is off.
void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected, float inTolerance)
{
  EXPECT_NEAR(inActual.mX, inExpected.mX, inTolerance);
  EXPECT_NEAR(inActual.mY, inExpected.mY, inTolerance);
  EXPECT_NEAR(inActual.mZ, inExpected.mZ, inTolerance);
}
}  // namespace

TEST_F(CameraViewTest, EachViewKindSetsProjectionEyeAndModeAndPerspectiveTakesTheSectorPlanes)
{
  struct Case
  {
    int32 mKind;
    int32 mProjection;
    float mFieldOfView;
    float mNear;  // with no sector, then with one
    float mFar;
    ZCVector3 mLocation;
    ZCEulerRot mRotation;
    int32 mMode;
  };
  // The orthographic eyes sit 262144 units out on one axis, as far as their far plane reaches. The
  // perspective kinds share a field of view of 0.7853982, a quarter of pi, and differ in where the
  // eye stands and how it is turned.
  const Case cases[] = {
      {0, ECPK_Orthographic, 0.016f, 1.0f, 262144.0f, ZCVector3(0, 0, 262144), ZCEulerRot(-16384, 0, 0), 0},
      {1, ECPK_Orthographic, 0.016f, 1.0f, 262144.0f, ZCVector3(0, -262144, 0), ZCEulerRot(0, -16384, 0), 0},
      {2, ECPK_Orthographic, 0.016f, 1.0f, 262144.0f, ZCVector3(-262144, 0, 0), ZCEulerRot(0, 0, 0), 0},
      {3, ECPK_Perspective, 0.7853982f, 0.01f, 2000.0f, ZCVector3(-30, 0, 0), ZCEulerRot(0, 0, 0), 2},
      {4, ECPK_Perspective, 0.7853982f, 0.01f, 2000.0f, ZCVector3(0, 0, 55), ZCEulerRot(-16384, 0, 0), 2},
      {5, ECPK_Perspective, 0.7853982f, 0.01f, 2000.0f, ZCVector3(0, 0, 70), ZCEulerRot(-16384, 0, 0), 2},
  };
  // The whole table runs twice, without and with the sector hook. The orthographic rows must give
  // the same planes both times; a trace number of 100 or more means the second run.
  for (const bool withSector : {false, true})
  {
    gCameraViewSectorPlanes = withSector ? &SectorPlanes : nullptr;
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.mKind + (withSector ? 100 : 0));
      const ZUCameraView view = MakeView(c.mKind);
      EXPECT_EQ(view.mProjectionKind, c.mProjection);
      EXPECT_FLOAT_EQ(view.mFieldOfView, c.mFieldOfView);
      const bool perspective = c.mProjection == ECPK_Perspective;
      EXPECT_FLOAT_EQ(view.mNearPlane, perspective && withSector ? 0.5f : c.mNear);
      EXPECT_FLOAT_EQ(view.mFarPlane, perspective && withSector ? 900.0f : c.mFar);
      EXPECT_EQ(view.mLocation, c.mLocation);
      EXPECT_EQ(view.mRotation.mPitch, c.mRotation.mPitch);
      EXPECT_EQ(view.mRotation.mYaw, c.mRotation.mYaw);
      EXPECT_EQ(view.mRotation.mRoll, c.mRotation.mRoll);
      EXPECT_EQ(view.mRenderMode, c.mMode);
      // Orthographic views cull against their four side planes alone; a perspective view has a
      // fifth plane.
      EXPECT_EQ(view.mFrustumPlanes.GetLength(), perspective ? 5 : 4);
    }
  }
}

TEST_F(CameraViewTest, KindsByNameIgnoreCaseAndKindsAboveFiveOnlyRefreshThePlanes)
{
  // Begins as an orthographic top view, so the move to an eye at height 70 and a perspective
  // projection proves that the lower-case name was matched to kind 5.
  ZUCameraView view = MakeView(ECVK_Top);
  view.SetViewKindByName(u"flagship");
  EXPECT_EQ(view.mLocation, ZCVector3(0.0f, 0.0f, 70.0f));
  EXPECT_EQ(view.mProjectionKind, ECPK_Perspective);

  // An unknown name must leave the view as it was, with the eye still at 70.
  view.SetViewKindByName(u"SIDEWAYS");
  EXPECT_EQ(view.mLocation, ZCVector3(0.0f, 0.0f, 70.0f));

  // The hook is set after the view was built, so its planes can only arrive with the next call.
  // Kind 9 takes them over but keeps eye and projection, and it accepts a null rectangle.
  gCameraViewSectorPlanes = &SectorPlanes;
  view.SetViewKind(9, nullptr);
  EXPECT_EQ(view.mLocation, ZCVector3(0.0f, 0.0f, 70.0f));
  EXPECT_EQ(view.mProjectionKind, ECPK_Perspective);
  EXPECT_FLOAT_EQ(view.mNearPlane, 0.5f);
  EXPECT_FLOAT_EQ(view.mFarPlane, 900.0f);

  // An orthographic view keeps its planes.
  ZUCameraView top = MakeView(ECVK_Top);
  top.SetViewKind(9, nullptr);
  EXPECT_FLOAT_EQ(top.mNearPlane, 1.0f);
  EXPECT_EQ(top.mProjectionKind, ECPK_Orthographic);
}

TEST_F(CameraViewTest, ABoxJustOutsideEachPlaneIsOutsideAndTheCentreIsInside)
{
  for (const int32 kind : {ECVK_Perspective, ECVK_Front, ECVK_Top})
  {
    SCOPED_TRACE(kind);
    const ZUCameraView view = MakeView(kind);
    // The perspective eye stands at X -30 and looks along +X, so a box 100 units ahead is in view.
    // The orthographic views have the origin in the middle of their field.
    const ZCVector3 ahead = kind == ECVK_Perspective ? ZCVector3(100.0f, 0.0f, 0.0f) : ZCVector3(0.0f, 0.0f, 0.0f);
    const ZCVector3 half(0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(view.IsBoxOutsideFrustum(ahead - half, ahead + half));
    for (const ZCFrustumPlane& plane : view.mFrustumPlanes)
    {
      // The plane normals point out of the frustum, so this centre lies 2 units outside. The box
      // reaches at most about 0.87 from its centre, half its diagonal, and so cannot touch the
      // plane. One such plane is enough for the view to reject the box.
      const ZCVector3 centre = plane.mPoint + plane.mNormal * 2.0f;
      EXPECT_TRUE(plane.IsBoxOutside(centre - half, centre + half));
      EXPECT_TRUE(view.IsBoxOutsideFrustum(centre - half, centre + half));
    }
  }
}

TEST_F(CameraViewTest, NothingBehindAnOrthographicEyeIsCulledWithinTheSidePlanes)
{
  const ZUCameraView front = MakeView(ECVK_Front);
  // The front view's eye is at X -262144 looking along +X, so this box is 50 units behind it. With
  // no near or far plane in the culling set, only the sides can reject a box.
  const ZCVector3 behind(-262144.0f - 50.0f, 0.0f, 0.0f);
  const ZCVector3 half(1.0f, 1.0f, 1.0f);
  EXPECT_FALSE(front.IsBoxOutsideFrustum(behind - half, behind + half));
  // Beside the eye, past a side plane, it is.
  const ZCVector3 beside(-262144.0f - 50.0f, 0.0f, 10000.0f);
  EXPECT_TRUE(front.IsBoxOutsideFrustum(beside - half, beside + half));
}

TEST_F(CameraViewTest, StraightAheadProjectsToTheCentreAndTheCentreRayRunsAlongTheViewAxis)
{
  ZUCameraView view = MakeView(ECVK_Perspective);
  // A new rectangle changes the view projection but not the frustum corners; setting the location
  // and rotation afterwards, though to the same eye, brings those up to date.
  view.SetViewportRect(ZCRect(100.0f, 50.0f, 500.0f, 350.0f));
  view.SetLocationAndRotation(ZCVector3(-30.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  float u = 0.0f;
  float v = 0.0f;
  EXPECT_TRUE(view.ProjectToUnit(ZCVector3(10.0f, 0.0f, 0.0f), u, v));
  EXPECT_NEAR(u, 0.5f, 1e-5f);
  EXPECT_NEAR(v, 0.5f, 1e-5f);
  // A point behind the eye has no place on the screen, and the answer is false instead of a
  // mirrored position.
  EXPECT_FALSE(view.ProjectToUnit(ZCVector3(-60.0f, 0.0f, 0.0f), u, v));

  float x = 0.0f;
  float y = 0.0f;
  EXPECT_TRUE(view.WorldToScreen(ZCVector3(10.0f, 0.0f, 0.0f), x, y));
  // The centre is taken within the rectangle and then offset by its corner: 100 + 0.5 * 400 is
  // 300, and 50 + 0.5 * 300 is 200.
  EXPECT_NEAR(x, 300.0f, 1e-3f);
  EXPECT_NEAR(y, 200.0f, 1e-3f);

  // Above the axis is higher on the screen (smaller y); left of it (+Y) is further left.
  EXPECT_TRUE(view.WorldToScreen(ZCVector3(10.0f, 1.0f, 1.0f), x, y));
  EXPECT_LT(x, 300.0f);
  EXPECT_LT(y, 200.0f);

  ZCVector3 origin;
  ZCVector3 direction;
  // The point is given with the size it refers to, here the middle of 1280 by 720, which need not
  // match the view's own rectangle. The ray starts on the near plane, 0.01 in front of the eye.
  // Its direction is normalised before the comparison, so no unit length is asked of the call.
  view.GetRayThroughPoint(ZCVector2(640.0f, 360.0f), ZCVector2(1280.0f, 720.0f), origin, direction);
  ExpectNear(origin, ZCVector3(-30.0f + 0.01f, 0.0f, 0.0f), 1e-3f);
  const ZCVector3 axis = direction.GetNormalized();
  ExpectNear(axis, ZCVector3(1.0f, 0.0f, 0.0f), 1e-4f);
}

TEST_F(CameraViewTest, ProjectionAndViewportChangesLeaveWhatThePartSaysTheyLeave)
{
  ZUCameraView view = MakeView(ECVK_Perspective);
  const ZCMatrix viewProjection = view.mViewProjection;
  // The field of view changes from 0.785 to 1.2, yet the combined matrix stays as it was: setting
  // the projection does not rebuild it.
  view.SetProjection(ECPK_Perspective, view.mViewportRect, 1.2f, 0.01f, 2000.0f);
  EXPECT_TRUE(view.mViewProjection.IsAlmostEqual(viewProjection, 1e-6f));

  // Copied before the changes, since the view overwrites its corners in place. Widening the
  // rectangle leaves this corner alone, and only the call that sets the eye again recomputes it.
  const ZCVector3 corner = view.mFrustumCorners[4];
  view.SetViewportRect(ZCRect(0.0f, 0.0f, 800.0f, 300.0f));
  EXPECT_EQ(view.mFrustumCorners[4], corner);
  EXPECT_FALSE(view.mViewProjection.IsAlmostEqual(viewProjection, 1e-6f));
  view.SetLocationAndRotation(view.mLocation, view.mRotation);
  EXPECT_FALSE(view.mFrustumCorners[4] == corner);
}

TEST_F(CameraViewTest, DebugWordsToggleAndAnswerAsTheTableSays)
{
  ZUCameraView view = MakeView(ECVK_Perspective);
  view.ToggleDebugFlag(u"wireframe");
  EXPECT_EQ(view.mRenderMode, ECVL_Wireframe);
  view.ToggleDebugFlag(u"WIREFRAME");
  EXPECT_EQ(view.mRenderMode, ECVL_Lit);
  // Toggling from a third mode leads to wireframe as well, and toggling out of wireframe leads to
  // lit; the mode held before is not remembered.
  view.mRenderMode = ECVL_Unlit;
  view.ToggleDebugFlag(u"WIREFRAME");
  EXPECT_EQ(view.mRenderMode, ECVL_Wireframe);

  struct Case
  {
    const ZChar* mWord;
    bool mKnown;
    int32 mBefore;  // the answer before the word is toggled
  };
  // The words marked false cannot be queried, but they can still be toggled. MESH is the one that
  // starts switched on, so its answer goes from 1 to 0 while the other known words go from 0 to 1.
  const Case cases[] = {
      {u"bounds", true, 0},      {u"COLLISIONS", true, 0}, {u"SKELETONS", true, 0},
      {u"BONEIDS", true, 0},     {u"JOINTS", true, 0},     {u"ATTACHMENTPOINTS", true, 0},
      {u"MESH", true, 1},        {u"LOCALAXIS", false, 0}, {u"NAVMESHBLOCKING", false, 0},
      {u"OCTREE", false, 0},     {u"PARTICLES", false, 0}, {u"DEBUGINFO", false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::PrintToString(ZUString(c.mWord).GetCString()[0]));
    // 77 is neither answer, so if it is still there after the query, the word was refused and the
    // out value left alone.
    int32 value = 77;
    EXPECT_EQ(view.GetDebugFlag(c.mWord, value), c.mKnown);
    EXPECT_EQ(value, c.mKnown ? c.mBefore : 77);
    view.ToggleDebugFlag(c.mWord);
    value = 77;
    view.GetDebugFlag(c.mWord, value);
    if (c.mKnown)
    {
      EXPECT_EQ(value != 0, c.mBefore == 0);
    }
  }
  // After one toggle of each word the low eleven bits are set, and DEBUGINFO shows in a field of
  // its own. This also covers the words that GetDebugFlag refuses, such as OCTREE, whose effect is
  // seen through IsOctreeDrawn.
  EXPECT_EQ(view.mDebugDrawFlags, 0x7FFu);
  EXPECT_EQ(view.mShowDebugInfo, 1);
  EXPECT_TRUE(view.IsOctreeDrawn());
}

// The made-up light record: 1 / radius squared in the colour's fourth part (0 for radius 0), the
// position as a point at full intensity, kind and shadow kind from the arguments.
TEST(RenderLightTest, MakeFillsTheRecordFromItsArguments)
{
  // Radius 2 gives 1 / 4 and radius 0.5 gives 1 / 0.25, both exact in binary, so they can be
  // compared without a tolerance. Radius 0 must give 0 and not the infinity of a division by zero.
  const struct
  {
    float radius;
    float inverseSquared;
  } cases[] = {{0.0f, 0.0f}, {2.0f, 0.25f}, {0.5f, 4.0f}};
  for (const auto& c : cases)
  {
    const ZCRenderLight light = ZCRenderLight::Make(0.1f, 0.2f, 0.3f, c.radius, ZCVector3(1, 2, 3), 2, 1);
    EXPECT_EQ(light.mLight, nullptr);
    EXPECT_EQ(light.mColor.mR, 0.1f);
    EXPECT_EQ(light.mColor.mG, 0.2f);
    EXPECT_EQ(light.mColor.mB, 0.3f);
    EXPECT_EQ(light.mColor.mA, c.inverseSquared) << c.radius;
    EXPECT_EQ(light.mPosition.mX, 1.0f);
    EXPECT_EQ(light.mPosition.mY, 2.0f);
    EXPECT_EQ(light.mPosition.mZ, 3.0f);
    EXPECT_EQ(light.mPosition.mW, 1.0f);
    EXPECT_EQ(light.mLightType, 2);
    EXPECT_EQ(light.mShadowType, 1);
  }
}
