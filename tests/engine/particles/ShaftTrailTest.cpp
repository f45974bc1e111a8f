// The trail: start, growing toward a moving emitter, the straight rebuild after a jump, a
// standing emitter, running out of holders, and a spacing that would never end the rebuild.
#include "tests/engine/particles/ShaftFixture.h"

namespace
{
class ShaftTrailTest : public ZTShaftTest
{
protected:
  ZOPHUTrail* MakeTrail(float inMaxSpacing, float inFoldSpeed, float inMaxLength)
  {
    ZOPHUTrail* trail = Make<ZOPHUTrail>();
    trail->mIsDynamic = 1;
    trail->mTrailHolderMaxSpacing = inMaxSpacing;
    trail->mTrailHolderMinSpacing = inMaxSpacing;
    trail->mTrailFoldSpeed = inFoldSpeed;
    trail->mTrailMaxLength = inMaxLength;
    trail->mShaftCount = 1;
    trail->mPointSize = 1.0f;
    trail->mTextureScaleInWorld = 1.0f;
    return trail;
  }
  void MoveDonkTo(float inX) { mDonk->mObjectToWorld.SetFromTranslation(ZCVector3(inX, 0.0f, 0.0f)); }
};

TEST_F(ShaftTrailTest, FirstTickPlacesTwoHoldersAtTheEmitter)
{
  ZODynamicShaftParticleUnit* unit = MakeShaftUnit<ZODynamicShaftParticleUnit>(8, 2);
  ZOPHUTrail* trail = MakeTrail(4.0f, 0.0f, 0.0f);
  trail->mShaftCount = 2;
  unit->mHolderUpdateNodes.Append(trail);
  MoveDonkTo(3.0f);
  ZUShaftParticleUnitData* data = ShaftDataFor(unit);
  unit->Tick(data);
  EXPECT_EQ((std::vector<float>{3.0f, 3.0f}), HolderX(data));
  ASSERT_EQ(2u, data->mShafts.size());
  for (const ZCShaftParticleShaft& shaft : data->mShafts)
  {
    EXPECT_EQ(1, shaft.mSegmentCount);
    EXPECT_EQ(0.0f, shaft.mLength);
  }
  EXPECT_EQ(2, data->mLiveCount);
  EXPECT_EQ(1, data->mGeometryDirty);
}

TEST_F(ShaftTrailTest, EmitterMovesGrowRebuildAndStand)
{
  const struct
  {
    const char* name;
    float maxLength;
    float foldSpeed;
    float moveTo;
    std::vector<float> holders;
  } cases[] = {
      // The newest holder goes to 4, then holders are added at 8 and at the emitter.
      {"grow", 0.0f, 0.0f, 10.0f, {0.0f, 4.0f, 8.0f, 10.0f}},
      // The fold (1 unit a second at 0.25 s) pulls the head in before the growth.
      {"grow and fold", 0.0f, 4.0f, 10.0f, {1.0f, 4.0f, 8.0f, 10.0f}},
      // A jump of 250 past a 100-unit limit rebuilds a straight line of 100 / 10 holders.
      {"jump", 100.0f, 0.0f, 250.0f, {150.0f, 160.0f, 170.0f, 180.0f, 190.0f, 200.0f, 210.0f, 220.0f, 230.0f, 240.0f}},
      {"standing", 0.0f, 0.0f, 0.0f, {0.0f, 0.0f}},
  };
  for (const auto& c : cases)
  {
    ZODynamicShaftParticleUnit* unit = MakeShaftUnit<ZODynamicShaftParticleUnit>(16, 1);
    const float spacing = c.maxLength != 0.0f ? 10.0f : 4.0f;
    unit->mHolderUpdateNodes.Append(MakeTrail(spacing, c.foldSpeed, c.maxLength));
    MoveDonkTo(0.0f);
    ZUShaftParticleUnitData* data = ShaftDataFor(unit);
    unit->Tick(data);
    MoveDonkTo(c.moveTo);
    unit->Tick(data);
    const std::vector<float> x = HolderX(data);
    ASSERT_EQ(c.holders.size(), x.size()) << c.name;
    for (size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(c.holders[i], x[i], 1e-4f) << c.name << " holder " << i;
    // Every segment joins neighbouring holders' points.
    EXPECT_EQ(int32(x.size()) - 1, data->mLiveCount) << c.name;
    EXPECT_NEAR(x.back() - x.front(), data->mChainLength, 1e-3f) << c.name;
  }
}

TEST_F(ShaftTrailTest, RunningOutOfHoldersKeepsTheCountAndFollowsTheEmitter)
{
  ZODynamicShaftParticleUnit* unit = MakeShaftUnit<ZODynamicShaftParticleUnit>(4, 1);
  unit->mHolderUpdateNodes.Append(MakeTrail(1.0f, 0.0f, 0.0f));
  ZUShaftParticleUnitData* data = ShaftDataFor(unit);
  for (int32 tick = 0; tick < 6; ++tick)
  {
    MoveDonkTo(30.0f * float(tick));
    unit->Tick(data);
  }
  EXPECT_EQ(4, data->mHolders.GetLength());
  EXPECT_EQ(150.0f, data->mLastHolder->mLocation.mX);
  EXPECT_EQ(3, data->mLiveCount);
  EXPECT_EQ(3, data->mSegmentPool.mUsedCount);
  EXPECT_EQ(4, data->mPointPool.mUsedCount);
}

// The longest trail scaled by the donk's world-to-object rows, plus a holder's radius.
TEST_F(ShaftTrailTest, BoundingRadiusIsTheLongestTrailInTheDonksScale)
{
  ZOPHUTrail* trail = MakeTrail(4.0f, 0.0f, 50.0f);
  trail->mHolderRadius = 2.0f;
  mDonk->mWorldToObject.SetIdentity();
  mDonk->mWorldToObject.mElements[0] = 3.0f;
  mDonk->mWorldToObject.mElements[5] = 0.5f;
  mDonk->mWorldToObject.mElements[3] = 900.0f;  // translation is not a scale
  const struct
  {
    bool withDonk;
    bool worldSpace;
    float radius;
  } cases[] = {{false, false, 52.0f}, {true, false, 152.0f}, {true, true, 52.0f}};
  for (const auto& c : cases)
  {
    ZODynamicShaftParticleUnit* unit = MakeShaftUnit<ZODynamicShaftParticleUnit>(8, 1);
    unit->mUseWorldSpaceVerts = c.worldSpace ? 1 : 0;
    EXPECT_FLOAT_EQ(c.radius, trail->GetBoundingRadius(unit, c.withDonk ? mDonk : nullptr, nullptr))
        << c.withDonk << c.worldSpace;
  }
}

TEST_F(ShaftTrailTest, SpacingOfZeroOrLessDoesNothing)
{
  for (const float spacing : {0.0f, -2.0f})
  {
    ZODynamicShaftParticleUnit* unit = MakeShaftUnit<ZODynamicShaftParticleUnit>(8, 1);
    unit->mHolderUpdateNodes.Append(MakeTrail(spacing, 0.0f, 100.0f));
    ZUShaftParticleUnitData* data = ShaftDataFor(unit);
    unit->Tick(data);
    MoveDonkTo(500.0f);
    unit->Tick(data);
    EXPECT_EQ(0, data->mHolders.GetLength()) << spacing;
  }
}
}  // namespace
