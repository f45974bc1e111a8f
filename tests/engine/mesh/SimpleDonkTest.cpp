// The marker donks: what each draws into the debug batch (and when), and the curve donk's
// points, bounds, input normalisation and drawing through the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/Donks.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DebugDraw.h"
#include "engine/world/Entities.h"
#include "foundation/core/RenderHooks.h"
#include "tests/engine/render/FramePassFixture.h"

namespace
{
constexpr uint32 kSelected = 0x40;
constexpr int32 kQuarterTurn = 16384;  // 90 degrees in the engine's angle units

class SimpleDonkTest : public ZTFramePassTest
{
protected:
  void SetUp() override
  {
    ZTFramePassTest::SetUp();
    ZRResetDebugDraw();
    ZRInstallDebugDrawHandlers();
  }
  void TearDown() override
  {
    ZRResetDebugDraw();
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    ZTFramePassTest::TearDown();
  }

  // A donk of class T on its own entity at inLocation, turned by inYaw, scaled by inScale.
  template <class T>
  T* Place(const ZCVector3& inLocation, int32 inYaw = 0, const ZCVector3& inScale = ZCVector3(1, 1, 1),
           uint32 inOwnerFlags = 0)
  {
    ZEEntity* entity =
        mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, inYaw, 0), nullptr, nullptr);
    entity->mScale = inScale;
    entity->mFlags |= inOwnerFlags;
    T* donk = ZFCreateObjectOfClass<T>(ZUID(), entity);
    entity->AddVisibleDonk(donk);
    entity->UpdateTransforms();
    return donk;
  }

  static ZCRenderLight Light(int32 inType)
  {
    ZCRenderLight light{};
    light.mLightType = inType;
    return light;
  }

  void Draw(ZOVisibleDonk* inDonk, int32 inLightType = 3)
  {
    ZCRenderLight light = Light(inLightType);
    inDonk->Draw(&mView, &light, 0, 1);
  }

  // The indexed draws of the frame: {primitive type, vertex count, primitive count}.
  std::vector<std::vector<double>> IndexedDraws() const
  {
    std::vector<std::vector<double>> draws;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      if (call.mName == "DrawIndexedPrimitiveUP")
        draws.push_back({call.mArgs[0], call.mArgs[2], call.mArgs[3]});
    return draws;
  }
  // The depth switches set: "test,write" per ZENABLE/ZWRITEENABLE pair.
  std::vector<double> DepthEnables() const
  {
    std::vector<double> values;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      if (call.mName == "SetRenderState" && call.mArgs[0] == double(D3DRS_ZENABLE))
        values.push_back(call.mArgs[1]);
    return values;
  }
};

void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected, float inTolerance = 1e-3f)
{
  EXPECT_NEAR(inActual.mX, inExpected.mX, inTolerance);
  EXPECT_NEAR(inActual.mY, inExpected.mY, inTolerance);
  EXPECT_NEAR(inActual.mZ, inExpected.mZ, inTolerance);
}
}  // namespace

TEST_F(SimpleDonkTest, SphereDrawsItsRadiusWhateverTheScale)
{
  ZOSphereDonk* sphere = Place<ZOSphereDonk>(ZCVector3(30, 4, -2), 0, ZCVector3(2, 2, 2));
  sphere->mRadius = 5.0f;
  sphere->mSegments = 16;
  sphere->mColor = ZCByteColor(255, 255, 0, 255);
  sphere->SetScale(ZCVector3(3, 3, 3));
  Draw(sphere, 0);

  ASSERT_EQ(gDebugDrawShapeCalls.GetLength(), 1);
  const ZCDebugDrawShapeCall& call = gDebugDrawShapeCalls[0];
  EXPECT_EQ(call.mKind, EDDS_Sphere);
  EXPECT_EQ(call.mSize, 5.0f);
  EXPECT_EQ(call.mSegments, 16);
  ExpectNear(call.mA, ZCVector3(30, 4, -2));
  EXPECT_EQ(call.mColor.mB, 0);
}

TEST_F(SimpleDonkTest, BoxSpansItsTwoCarriedCornersAxisAligned)
{
  struct Case
  {
    int32 mYaw;
    ZCVector3 mScale;
    ZCBox3 mExpected;  // around the entity at (10, 0, 0)
  };
  // The corners (-4, -1, -1) and (4, 1, 1): a quarter turn about Z (x towards -y) maps them to
  // (-1, 4) and (1, -4); an eighth turn to (-3.5355, 2.1213) and (3.5355, -2.1213), not the turned
  // box's outline (which would reach 3.5355 in y as well).
  const float h = 2.1213203f;
  const float k = 3.5355339f;
  const Case cases[] = {
      {0, ZCVector3(1, 1, 1), ZCBox3(6, -1, -1, 14, 1, 1)},
      {0, ZCVector3(2, 1, 1), ZCBox3(2, -1, -1, 18, 1, 1)},
      {kQuarterTurn, ZCVector3(1, 1, 1), ZCBox3(9, -4, -1, 11, 4, 1)},
      {kQuarterTurn / 2, ZCVector3(1, 1, 1), ZCBox3(10 - k, -h, -1, 10 + k, h, 1)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mYaw);
    ZRResetDebugDraw();
    ZOBoxDonk* box = Place<ZOBoxDonk>(ZCVector3(10, 0, 0), c.mYaw, c.mScale);
    box->mMin = ZCVector3(-4, -1, -1);
    box->mMax = ZCVector3(4, 1, 1);
    box->mColor = ZCByteColor(0, 255, 255, 255);
    Draw(box);

    ASSERT_FALSE(gDebugDrawBatch.mVertices.IsEmpty());
    for (const ZCPrimitiveVertex& v : gDebugDrawBatch.mVertices)
    {
      // Every corner drawn is a corner of the expected axis-aligned box.
      const float xs[2] = {c.mExpected.mMin.mX, c.mExpected.mMax.mX};
      const float ys[2] = {c.mExpected.mMin.mY, c.mExpected.mMax.mY};
      const float zs[2] = {c.mExpected.mMin.mZ, c.mExpected.mMax.mZ};
      auto onEither = [](float inValue, const float inPair[2])
      { return std::fabs(inValue - inPair[0]) < 1e-3f || std::fabs(inValue - inPair[1]) < 1e-3f; };
      EXPECT_TRUE(onEither(v.mX, xs) && onEither(v.mY, ys) && onEither(v.mZ, zs))
          << v.mX << ", " << v.mY << ", " << v.mZ;
    }
  }
}

TEST_F(SimpleDonkTest, CameraPyramidOnlyForASelectedOwnerInTheEditor)
{
  struct Case
  {
    int32 mEditor;
    uint32 mFlags;
    bool mDrawn;
  };
  const Case cases[] = {{1, kSelected, true}, {1, 0, false}, {0, kSelected, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mEditor * 10 + (c.mFlags != 0));
    ZRResetDebugDraw();
    gIsEditor = c.mEditor;
    // Owner scale (2, 1, 1) times donk scale (1, 3, 1): |(2, 3, 1)| = sqrt(14).
    ZOCameraDonk* camera = Place<ZOCameraDonk>(ZCVector3(0, 5, 0), kQuarterTurn, ZCVector3(2, 1, 1), c.mFlags);
    camera->SetScale(ZCVector3(1, 3, 1));
    Draw(camera);
    if (!c.mDrawn)
    {
      EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());
      continue;
    }
    ASSERT_EQ(gDebugDrawShapeCalls.GetLength(), 1);
    const ZCDebugDrawShapeCall& call = gDebugDrawShapeCalls[0];
    EXPECT_EQ(call.mKind, EDDS_Cone);
    EXPECT_EQ(call.mSegments, 4);
    EXPECT_FLOAT_EQ(call.mSize, 0.3926991f);
    ExpectNear(call.mA, ZCVector3(0, 5, 0));
    // The axis is the turned X axis (now -y), normalised, so the length alone carries the scale.
    ExpectNear(call.mB, ZCVector3(0, -10.0f * std::sqrt(14.0f), 0), 1e-2f);
    EXPECT_EQ(call.mColor.mR, 255);
    EXPECT_EQ(call.mColor.mG, 255);
  }
}

TEST_F(SimpleDonkTest, ArrowSizeFollowsTheViewAndNeedsALight)
{
  gIsEditor = 1;
  struct Case
  {
    const char* mName;
    int32 mLightType;
    int32 mProjection;
    ZCVector3 mEye;
    bool mDrawn;
    float mS;  // the size unit
  };
  // The donk sits at (20, 0, 0) with its entity scaled 2 (X axis length 2).
  const Case cases[] = {
      {"no light type", 0, ECPK_Perspective, ZCVector3(-50, 0, 0), false, 0.0f},
      {"perspective", 4, ECPK_Perspective, ZCVector3(-50, 0, 0), true, 7.0f},
      {"eye on the donk", 4, ECPK_Perspective, ZCVector3(20, 0, 0), true, 0.01f},
      {"orthographic", 3, ECPK_Orthographic, ZCVector3(-50, 0, 0), true, 0.5f * 100.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZRResetDebugDraw();
    ZOArrowDonk* arrow = Place<ZOArrowDonk>(ZCVector3(20, 0, 0), 0, ZCVector3(2, 2, 2), kSelected);
    mView.mProjectionKind = c.mProjection;
    mView.mFieldOfView = 0.5f;
    mView.mLocation = c.mEye;
    Draw(arrow, c.mLightType);
    if (!c.mDrawn)
    {
      EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());
      continue;
    }
    ASSERT_EQ(gDebugDrawShapeCalls.GetLength(), 1);
    const ZCDebugDrawShapeCall& call = gDebugDrawShapeCalls[0];
    EXPECT_EQ(call.mKind, EDDS_Arrow);
    ExpectNear(call.mA, ZCVector3(20, 0, 0));
    // The world X axis is not normalised: the entity's scale lengthens the arrow.
    ExpectNear(call.mB, ZCVector3(20 + 2 * 5 * c.mS, 0, 0), 1e-2f);
    EXPECT_NEAR(call.mSize, 0.2f * 5.0f * c.mS, 1e-4f);
  }
  // Not selected: nothing.
  ZRResetDebugDraw();
  Draw(Place<ZOArrowDonk>(ZCVector3(20, 0, 0)), 4);
  EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());
}

TEST_F(SimpleDonkTest, NewCurveRunsAlongXThroughThreeHermitePoints)
{
  ZOCurveDonk* curve = Place<ZOCurveDonk>(ZCVector3(0, 0, 0));
  ASSERT_EQ(curve->mCurve.mCurveData.GetLength(), 3);
  for (int32 i = 0; i < 3; ++i)
  {
    const ZCZCVector3InterpolationPoint& p = curve->mCurve.mCurveData[i];
    EXPECT_EQ(p.mInputValue, float(i));
    ExpectNear(p.mPoint, ZCVector3(125.0f * float(i), 0, 0));
    ExpectNear(p.mTangent, ZCVector3(10, 0, 0));
    EXPECT_EQ(p.mInterpolationType, EIT_HermiteCurve);
  }
  ExpectNear(curve->GetLocalBoundingBox().mMin, ZCVector3(0, 0, 0));
  ExpectNear(curve->GetLocalBoundingBox().mMax, ZCVector3(250, 0, 0));
  EXPECT_FLOAT_EQ(curve->GetBoundingSphereRadius(), 250.0f);
}

TEST_F(SimpleDonkTest, CurveBoundsStartAtTheFirstPoint)
{
  ZOCurveDonk* curve = Place<ZOCurveDonk>(ZCVector3(0, 0, 0));
  curve->mCurve.mCurveData.Clear(0);
  curve->UpdateLocalBounds();
  ExpectNear(curve->mBoundingBox.mMin, ZCVector3(0, 0, 0));
  ExpectNear(curve->mBoundingBox.mMax, ZCVector3(0, 0, 0));
  EXPECT_EQ(curve->mBoundingSphereRadius, 0.0f);

  // Away from the origin: the box holds only the points; the farthest is the first.
  curve->mCurve.AddPoint(0.0f, ZCVector3(-30, 40, 5), ZCVector3(0, 0, 0), EIT_Linear);
  curve->mCurve.AddPoint(1.0f, ZCVector3(10, 20, 5), ZCVector3(0, 0, 0), EIT_Linear);
  curve->mCurve.AddPoint(2.0f, ZCVector3(5, 10, 6), ZCVector3(0, 0, 0), EIT_Linear);
  curve->UpdateLocalBounds();
  ExpectNear(curve->mBoundingBox.mMin, ZCVector3(-30, 10, 5));
  ExpectNear(curve->mBoundingBox.mMax, ZCVector3(10, 40, 6));
  EXPECT_NEAR(curve->mBoundingSphereRadius, std::sqrt(30.0f * 30 + 40 * 40 + 25), 1e-3f);
}

TEST_F(SimpleDonkTest, NormalisationRewritesTheInputs)
{
  struct Case
  {
    int32 mType;
    int32 mPoints;  // of (0,0,0), (10,0,0), (30,0,0); or 3 points all at the origin with -1
    std::vector<float> mExpected;
  };
  const Case cases[] = {
      {ECNT_None, 3, {7, 8, 9}},
      {ECNT_Index, 3, {0, 1, 2}},
      {ECNT_ArcLength, 3, {0, 10, 30}},
      {ECNT_WorldArcLength, 3, {0, 20, 60}},  // the entity is scaled 2
      {ECNT_EvenUnit, 3, {0, 0.5f, 1}},
      {ECNT_EvenUnit, 2, {0, 1}},
      {ECNT_EvenUnit, 1, {0}},
      {ECNT_ArcLength, 1, {0}},
      {ECNT_UnitArcLength, 3, {0, 1.0f / 3.0f, 1}},
      // A curve of no length would divide by 0: every input becomes 0.
      {ECNT_UnitArcLength, -1, {0, 0, 0}},
  };
  const ZCVector3 places[3] = {ZCVector3(0, 0, 0), ZCVector3(10, 0, 0), ZCVector3(30, 0, 0)};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mType * 10 + c.mPoints);
    ZOCurveDonk* curve = Place<ZOCurveDonk>(ZCVector3(5, 5, 5), 0, ZCVector3(2, 2, 2));
    curve->mCurve.mCurveData.Clear(0);
    const int32 count = c.mPoints < 0 ? 3 : c.mPoints;
    for (int32 i = 0; i < count; ++i)
      curve->mCurve.AddPoint(7.0f + float(i), c.mPoints < 0 ? ZCVector3(0, 0, 0) : places[i], ZCVector3(0, 0, 0),
                             EIT_Linear);
    curve->mNormalizationType = c.mType;
    curve->NormalizeInputValues();
    ASSERT_EQ(curve->mCurve.mCurveData.GetLength(), int32(c.mExpected.size()));
    for (int32 i = 0; i < count; ++i)
      EXPECT_NEAR(curve->mCurve.mCurveData[i].mInputValue, c.mExpected[i], 1e-3f) << i;
  }
}

TEST_F(SimpleDonkTest, CurveDrawsItsLineAndTangentsOnlyInTheEditor)
{
  ZOCurveDonk* curve = Place<ZOCurveDonk>(ZCVector3(0, 0, 0));
  curve->mCurve.mCurveData.Clear(0);
  curve->mCurve.AddPoint(0.0f, ZCVector3(0, 0, 0), ZCVector3(0, 0, 0), EIT_Linear);

  gIsEditor = 1;
  Draw(curve);
  EXPECT_TRUE(IndexedDraws().empty()) << "one point draws nothing";

  curve->mCurve.AddPoint(1.0f, ZCVector3(10, 0, 0), ZCVector3(0, 0, 0), EIT_Linear);
  gIsEditor = 0;
  Draw(curve);
  EXPECT_TRUE(IndexedDraws().empty()) << "outside the editor";

  // Two linear points: 50 vertices joined by 49 lines, and no tangent.
  gIsEditor = 1;
  ClearCalls();
  Draw(curve);
  std::vector<std::vector<double>> draws = IndexedDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0], (std::vector<double>{D3DPT_LINELIST, 50, 49}));
  EXPECT_TRUE(DepthEnables().empty()) << "an unselected curve leaves the depth state";

  // Hermite points add one red tangent line each.
  curve->mCurve.mCurveData[0].mInterpolationType = EIT_HermiteCurve;
  curve->mCurve.mCurveData[1].mInterpolationType = EIT_HermiteCurve;
  curve->mCurve.mCurveData[1].mTangent = ZCVector3(0, 3, 0);
  ClearCalls();
  Draw(curve);
  draws = IndexedDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1], (std::vector<double>{D3DPT_LINELIST, 4, 2}));
}

TEST_F(SimpleDonkTest, SelectedCurveDrawsThroughGeometryAndRestoresDepth)
{
  gIsEditor = 1;
  ZOCurveDonk* curve = Place<ZOCurveDonk>(ZCVector3(0, 0, 0), 0, ZCVector3(1, 1, 1), kSelected);
  ZRSetDepthState(1, 1, 3);
  ClearCalls();
  Draw(curve);
  // Off for the two batches, then back on.
  EXPECT_EQ(DepthEnables(), (std::vector<double>{D3DZB_FALSE, D3DZB_TRUE}));
  int32 test = 0, write = 0, compare = 0;
  ZRGetDepthState(test, write, compare);
  EXPECT_EQ(test, 1);
  EXPECT_EQ(write, 1);
  EXPECT_EQ(compare, 3);
  // Green line first (three points, two segments: 98 lines), then three red tangents.
  const std::vector<std::vector<double>> draws = IndexedDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0][2], 98.0);
  EXPECT_EQ(draws[1][2], 3.0);
}
