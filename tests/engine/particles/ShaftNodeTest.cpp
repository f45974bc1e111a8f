// Shaft holder and point nodes: the chain the sphere init lays out, points and shafts, the point
// updates over holder length and from point to point, the point-to-point holders and the sine wave.
#include "tests/engine/particles/ShaftFixture.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Runs holder and point nodes on small shaft units and compares the chain with values worked out
// by hand. Making the unit data runs the init nodes, which place holders and create points, and
// Tick then runs the update nodes on that data. Nodes are therefore appended to the unit before
// the data is made. The reach test is the exception: it asks nodes for a bounding radius directly
// and needs no data. Tests that change the editor flag or the game time, both globals, save the
// old value and put it back.
class ShaftNodeTest : public ZTShaftTest
{
};

TEST_F(ShaftNodeTest, SphereInitLaysHoldersAlongTheCurve)
{
  // Holder i of n sits at t = i / (n - 1), so five holders fall at 0, 0.25, 0.5, 0.75 and 1. A
  // single holder stays at t 0 and has neither a chain length nor a second-to-last holder. With
  // none, the data is still made but its list is empty.
  const struct
  {
    int32 holders;
    std::vector<float> x;
    float chain;
    bool secondToLast;
  } cases[] = {
      {5, {0.0f, 25.0f, 50.0f, 75.0f, 100.0f}, 100.0f, true},
      {2, {0.0f, 100.0f}, 100.0f, true},
      {1, {0.0f}, 0.0f, false},
      {0, {}, 0.0f, false},
  };
  for (const auto& c : cases)
  {
    ZOShaftParticleUnit* unit = MakeShaftUnit(c.holders, 1);
    unit->mHolderInitNodes.Append(LineHolders(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(100.0f, 0.0f, 0.0f)));
    ZUShaftParticleUnitData* data = ShaftDataFor(unit);
    ASSERT_NE(data, nullptr);
    // Exact comparison works because quarters of 100 have no rounding error in a float.
    EXPECT_EQ(c.x, HolderX(data)) << c.holders;
    EXPECT_FLOAT_EQ(c.chain, data->mChainLength) << c.holders;
    EXPECT_EQ(c.secondToLast, data->mSecondToLastHolder != nullptr) << c.holders;
  }
}

// Holders at x 0, 50, 100 with radius 5: the reach is measured from the donk's placed location,
// or from the origin for world-space units; a refused unit and the family bases reach nothing.
TEST_F(ShaftNodeTest, SphereHoldersBoundTheReachFromTheDonk)
{
  // The sphere radius counts at right angles to the line, so the reach is sqrt(5² + d²), with d
  // the distance to the farthest holder. From a donk at x -20 the holder at 100 gives d = 120 and
  // a reach of about 120.1, not 125.
  const struct
  {
    const char* name;
    int32 holders;
    bool withDonk;
    bool worldSpace;
    float radius;
  } cases[] = {
      {"no donk", 3, false, false, std::sqrt(25.0f + 100.0f * 100.0f)},
      {"donk location behind", 3, true, false, std::sqrt(25.0f + 120.0f * 120.0f)},
      {"world space ignores the donk", 3, true, true, std::sqrt(25.0f + 100.0f * 100.0f)},
      {"single holder at t 0", 1, true, false, std::sqrt(25.0f + 20.0f * 20.0f)},
      {"no holders", 0, true, false, 0.0f},
      {"refused sizes", 40000, true, false, 0.0f},
  };
  // The matrix and mLocation differ on purpose: measuring from the matrix would give d = 93
  // instead of 120.
  mDonk->mObjectToWorld.SetFromTranslation(ZCVector3(7.0f, 0.0f, 0.0f));
  mDonk->mLocation = ZCVector3(-20.0f, 0.0f, 0.0f);
  for (const auto& c : cases)
  {
    ZOShaftParticleUnit* unit = MakeShaftUnit(c.holders, 1);
    unit->mUseWorldSpaceVerts = c.worldSpace ? 1 : 0;
    ZOPHISphereUserFunction* sphere = LineHolders(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(100.0f, 0.0f, 0.0f));
    sphere->mSphereRadius = Constant(5.0f);
    EXPECT_NEAR(c.radius, sphere->GetBoundingRadius(unit, c.withDonk ? mDonk : nullptr, nullptr), 1e-3f) << c.name;
  }
  ZOShaftParticleUnit* unit = MakeShaftUnit(3, 1);
  EXPECT_EQ(0.0f, Make<ZOPHUSin>()->GetBoundingRadius(unit, mDonk, nullptr));
  EXPECT_EQ(0.0f, Make<ZOPPIOverHolderLength>()->GetBoundingRadius(unit, mDonk, nullptr));
}

TEST_F(ShaftNodeTest, PointInitMakesShaftsOfSegmentsBetweenHolders)
{
  // Three points on each of five holders make 15 points. Each shaft joins one point per holder, so
  // it has 4 segments, and the live count is the 3 * 4 = 12 segments rather than the points.
  ZOShaftParticleUnit* unit = MakeShaftUnit(5, 3);
  unit->mHolderInitNodes.Append(LineHolders(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(40.0f, 0.0f, 0.0f)));
  ZOPPIOverHolderLength* points = Points(3, 1.0f, ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f));
  points->mPointTexCoord.mFunctionType = EUFT_Curve;
  points->mPointTexCoord.mCurveInterpolator.AddPoint(0.0f, 0.0f, 0.0f, EIT_Linear);
  points->mPointTexCoord.mCurveInterpolator.AddPoint(1.0f, 8.0f, 0.0f, EIT_Linear);
  unit->mPointInitNodes.Append(points);
  ZUShaftParticleUnitData* data = ShaftDataFor(unit);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(3u, data->mShafts.size());
  for (const ZCShaftParticleShaft& shaft : data->mShafts)
  {
    EXPECT_EQ(4, shaft.mSegmentCount);
    EXPECT_FLOAT_EQ(40.0f, shaft.mLength);
  }
  EXPECT_EQ(15, data->mPointPool.mUsedCount);
  EXPECT_EQ(12, data->mLiveCount);
  // u follows the holder's share of the chain length.
  EXPECT_FLOAT_EQ(2.0f, data->mHolders[1]->mPoints[0]->mTextureU);
  EXPECT_FLOAT_EQ(8.0f, data->mHolders[4]->mPoints[2]->mTextureU);
}

TEST_F(ShaftNodeTest, PointUpdatesOverLengthAndFromPointToPoint)
{
  // Coinciding holders give a chain of length 0: every function is read at 0.
  ZOShaftParticleUnit* unit = MakeShaftUnit(3, 1);
  // A holder's share of this chain would be 0 / 0, so the size must come out as the curve's first
  // value, 7, and not as 9 or NaN.
  unit->mHolderInitNodes.Append(LineHolders(ZCVector3(5.0f, 0.0f, 0.0f), ZCVector3(5.0f, 0.0f, 0.0f)));
  unit->mPointInitNodes.Append(Points(1, 1.0f, ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f)));
  ZOPPUOverHolderLength* over = Make<ZOPPUOverHolderLength>();
  // The size function takes effect through this flag.
  over->mUpdatePointSize = 1;
  over->mPointSize.mFunctionType = EUFT_Curve;
  over->mPointSize.mCurveInterpolator.AddPoint(0.0f, 7.0f, 0.0f, EIT_Linear);
  over->mPointSize.mCurveInterpolator.AddPoint(1.0f, 9.0f, 0.0f, EIT_Linear);
  ZOPPUPointToPointPointUpdate* uv = Make<ZOPPUPointToPointPointUpdate>();
  unit->mPointUpdateNodes.Append(over);
  unit->mPointUpdateNodes.Append(uv);
  ZUShaftParticleUnitData* data = ShaftDataFor(unit);
  ASSERT_NE(data, nullptr);
  // Set after the init nodes have run, so a 0 after the tick shows that the update wrote the
  // coordinate.
  for (ZCShaftParticleHolder* h : data->mHolders)
    h->mPoints[0]->mTextureU = 3.0f;
  unit->Tick(data);
  for (ZCShaftParticleHolder* h : data->mHolders)
  {
    EXPECT_EQ(7.0f, h->mPoints[0]->mWidth);
    EXPECT_EQ(0.0f, h->mPoints[0]->mTextureU);  // mUVChange 0
  }
}

TEST_F(ShaftNodeTest, PointToPointKeepsTheAuthoredLengthInTheGame)
{
  // Without mShouldReadEndPointsFromDonkInGame the donk's points give only the start and the
  // direction. The authored end (0, 0, 50) gives the length 50, so the second holder lands at (50,
  // 0, 0) on the x axis. With the flag set it lands on PointB itself, at x 10.
  const struct
  {
    ZPBool readEnd;
    ZCVector3 second;
  } cases[] = {{0, ZCVector3(50.0f, 0.0f, 0.0f)}, {1, ZCVector3(10.0f, 0.0f, 0.0f)}};
  mDonk->SetUserFunctionParam(ZUID(u"PointA"), ZCVector4(0.0f, 0.0f, 0.0f, 0.0f));
  mDonk->SetUserFunctionParam(ZUID(u"PointB"), ZCVector4(10.0f, 0.0f, 0.0f, 0.0f));
  for (const auto& c : cases)
  {
    ZOShaftParticleUnit* unit = MakeShaftUnit(2, 1);
    // The holders start away from both expected places, so only the update node can bring them
    // there.
    unit->mHolderInitNodes.Append(LineHolders(ZCVector3(3.0f, 3.0f, 3.0f), ZCVector3(4.0f, 4.0f, 4.0f)));
    ZOPHUPointToPoint* node = Make<ZOPHUPointToPoint>();
    node->mShouldReadEndPointsFromDonkInGame = c.readEnd;
    node->mEndLocation = ZCVector3(0.0f, 0.0f, 50.0f);
    unit->mHolderUpdateNodes.Append(node);
    ZUShaftParticleUnitData* data = ShaftDataFor(unit);
    unit->Tick(data);
    EXPECT_TRUE(data->mFirstHolder->mLocation.IsAlmostEqual(ZCVector3(0.0f, 0.0f, 0.0f))) << c.readEnd;
    EXPECT_TRUE(data->mFirstHolder->mNextHolder->mLocation.IsAlmostEqual(c.second)) << c.readEnd;
  }
}

// In the game the unit gives the donk the end points its point-to-point node reads when they
// are missing, (0, 0, 0, 0), keeping those set; other units and the editor add none.
TEST_F(ShaftNodeTest, PointToPointAddsTheMissingEndPointsWhenTheDataIsMade)
{
  const ZCVector4 a(1.0f, 2.0f, 3.0f, 4.0f);
  const ZCVector4 b(5.0f, 6.0f, 7.0f, 8.0f);
  const ZCVector4 zero(0.0f, 0.0f, 0.0f, 0.0f);
  // Parameters already set keep their value and place, and missing ones are appended. That is why
  // a donk with only PointB ends up with PointB before PointA.
  const struct
  {
    const char* name;
    bool hasA, hasB, withNode, editor;
    std::vector<std::pair<const ZChar*, ZCVector4>> after;  // the donk's list, in order
  } cases[] = {
      {"both set", true, true, true, false, {{u"PointA", a}, {u"PointB", b}}},
      {"only PointB", false, true, true, false, {{u"PointB", b}, {u"PointA", zero}}},
      {"only PointA", true, false, true, false, {{u"PointA", a}, {u"PointB", zero}}},
      {"neither", false, false, true, false, {{u"PointA", zero}, {u"PointB", zero}}},
      {"no point-to-point node", false, false, false, false, {}},
      {"in the editor", false, false, true, true, {}},
  };
  const int32 savedEditor = gIsEditor;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // All cases share the fixture's donk, so points left by the previous case have to go first.
    mDonk->mUserFunctionParams.Clear();
    if (c.hasA)
      mDonk->SetUserFunctionParam(ZUID(u"PointA"), a);
    if (c.hasB)
      mDonk->SetUserFunctionParam(ZUID(u"PointB"), b);
    ZOShaftParticleUnit* unit = MakeShaftUnit(2, 1);
    unit->mHolderInitNodes.Append(LineHolders(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)));
    if (c.withNode)
      unit->mHolderUpdateNodes.Append(Make<ZOPHUPointToPoint>());
    // Only the making of the data runs under the case's editor flag; the unit and its nodes are
    // already built.
    gIsEditor = c.editor ? 1 : 0;
    ASSERT_NE(ShaftDataFor(unit), nullptr);
    gIsEditor = savedEditor;
    // Must hold before the loop, which indexes the donk's list by the expected length.
    ASSERT_EQ(mDonk->mUserFunctionParams.GetLength(), int32(c.after.size()));
    for (size_t i = 0; i < c.after.size(); ++i)
    {
      const ZCUserFunctionParam& param = mDonk->mUserFunctionParams[int32(i)];
      EXPECT_EQ(param.mID, ZUID(c.after[i].first));
      const ZCVector4& want = c.after[i].second;
      EXPECT_TRUE(param.mFloats.mX == want.mX && param.mFloats.mY == want.mY && param.mFloats.mZ == want.mZ &&
                  param.mFloats.mW == want.mW);
    }
  }
  mDonk->mUserFunctionParams.Clear();
}

TEST_F(ShaftNodeTest, SinReplacesOrAccumulatesPerPoint)
{
  const float savedTime = gGameTime;
  // Held still, so each tick reads the same wave value: sin(0.5 * pi), which is 1.
  gGameTime = 0.5f;
  const float o = std::sin(0.5f * 3.1415927f);  // speed pi, head at phase 0 of the scale
  // Two shafts give each holder two points, and the sine is applied once per point. With
  // mMultiplyByOriginal the result replaces the last one, so the head stays at o after one tick or
  // three. Without it every application adds up: 2 * o after one tick and 4 * o after two.
  const struct
  {
    ZPBool multiply;
    int32 ticks;
    float headY;
  } cases[] = {{1, 1, o}, {1, 3, o}, {0, 1, 2.0f * o}, {0, 2, 4.0f * o}};
  for (const auto& c : cases)
  {
    ZOShaftParticleUnit* unit = MakeShaftUnit(3, 2);
    unit->mHolderInitNodes.Append(LineHolders(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(20.0f, 0.0f, 0.0f)));
    unit->mPointInitNodes.Append(Points(2, 1.0f, ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f)));
    ZOPHUSin* sine = Make<ZOPHUSin>();
    sine->mMultiplyByOriginal = c.multiply;
    sine->mWaveSpeed = 3.1415927f;
    sine->mWaveAmplitude = ZCVector3(0.0f, 1.0f, 0.0f);
    unit->mHolderUpdateNodes.Append(sine);
    ZUShaftParticleUnitData* data = ShaftDataFor(unit);
    for (int32 i = 0; i < c.ticks; ++i)
      unit->Tick(data);
    EXPECT_NEAR(c.headY, data->mFirstHolder->mLocation.mY, 1e-5f) << c.multiply << " " << c.ticks;
    // The points move with their holder, and the segments follow.
    EXPECT_NEAR(c.headY, data->mFirstHolder->mPoints[1]->mPosition.mY, 1e-5f);
    const ZCShaftParticleSegment* first = data->mShafts[0].mFirst;
    // The direction is the full difference between the two points, not a unit vector, so it also
    // carries the segment's length.
    EXPECT_TRUE(first->mDirection.IsAlmostEqual(first->mEnd->mPosition - first->mStart->mPosition));
  }
  gGameTime = savedTime;
}
}  // namespace
