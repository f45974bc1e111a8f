/*
 * Checks which donks and lights a ZUCameraView gathers: the opaque, translucent and distortion
 * lists of its draw layers, the sort keys, the visibility stamps, and when a light rebuilds its
 * lit donks. The fixture puts the eye at x = -50 looking along +X; a test shapes the donks of the
 * entities made by ZTWorldTest, calls GatherVisibleDonks and reads the lists back. A gathered donk
 * or light carries the view's mVisibilityStamp in its own mInVisibilitySetTag, which links one
 * gathering to the next. The last test fills mVisibleLights by hand and checks
 * ChooseSinglePassLight alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/mesh/Lights.h"
#include "engine/render/CameraView.h"
#include "engine/world/LightEntities.h"
#include "foundation/core/FoundationInit.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
// The keys expected below are positive (about 4.87 and 3600), so a donk that still holds this
// value had no key written.
constexpr float kSentinelKey = -123.0f;

class GatherTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // Saved after the base SetUp and put back before the base TearDown, so the base fixture tears
    // down under the value its own SetUp left.
    mWasEditor = gIsEditor;
    gIsEditor = 0;
    // 50 behind the fixture's first entity, looking along +X at all three.
    mView.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 200.0f, 100.0f), kPi / 2.0f, 1.0f, 1000.0f);
    // The depth of a point is its x + 50: x = 10 lies 60 deep, x = -200 lies 150 behind the eye.
    mView.SetLocationAndRotation(ZCVector3(-50.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  }
  void TearDown() override
  {
    gIsEditor = mWasEditor;
    ZTWorldTest::TearDown();
  }

  // The fixture donk of entity inIndex with the material flags, a box of half size 1 and the
  // entity moved to inLocation.
  ZOVisibleDonk* Shape(int32 inIndex, uint32 inFlags, const ZCVector3& inLocation)
  {
    ZEEntity* entity = mEntities[inIndex];
    ZOVisibleDonk* donk = DonkOf(entity);
    // Written straight to the donk, so no material is needed to choose its lists. The tests use
    // 0x1 for opaque, 0x2 for translucent, 0x4 for distortion and 0x400 for lit.
    donk->mUsedMaterialFlags = inFlags;
    donk->mLocalBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
    entity->mLocation = inLocation;
    // Has to follow the write to mLocation, which is a plain field and recomputes nothing by
    // itself.
    entity->UpdateTransforms();
    // Set last, so that only the gathering under test can replace it.
    donk->mDistanceToCameraSquared = kSentinelKey;
    return donk;
  }

  // Counts instead of searching, so a donk appended twice to one list fails as well.
  static int32 Count(const ZUArray<ZOVisibleDonk*>& inList, const ZOVisibleDonk* inDonk)
  {
    int32 count = 0;
    for (const ZOVisibleDonk* donk : inList)
      count += donk == inDonk ? 1 : 0;
    return count;
  }

  ZUCameraView mView;
  ZUArray<ZOLightDonk*> mNoLights;
  int32 mWasEditor = 0;
};
}  // namespace

TEST_F(GatherTest, DonksGoToTheListsTheirFlagsSelectWithTheirSortKeys)
{
  struct Case
  {
    const char* mName;
    uint32 mFlags;
    int32 mLayer;
    bool mOpaque;
    bool mTranslucent;
    bool mDistortion;
    float mKey;  // kSentinelKey: left alone
  };
  // At (10, 0, 4): world z + half the bounding radius (sqrt(3)), or the squared depth 60 along
  // the view axis (the third row of the view matrix).
  const float opaqueKey = 4.0f + 0.5f * std::sqrt(3.0f);
  // Only depth counts for the translucent key: 10 - (-50) = 60 and 60 * 60 = 3600, while the full
  // squared distance with z = 4 would be 3616. The opaque key is 4 + 0.866 = 4.866, and a donk
  // with both flags must not end on it.
  const Case cases[] = {
      {"opaque", 0x1, 1, true, false, false, opaqueKey},
      {"translucent", 0x2, 0, false, true, false, 3600.0f},
      {"both keep the translucent key", 0x3, 2, true, true, false, 3600.0f},
      {"distortion has no key", 0x4, 1, false, false, true, kSentinelKey},
      {"lit opaque", 0x401, 1, true, false, false, opaqueKey},
  };
  // All cases reuse the donk of entity 1. The distortion case shares layer 1 with the first case
  // and expects no opaque entry there, so it also needs a gathering to drop the entries of the one
  // before.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOVisibleDonk* donk = Shape(1, c.mFlags, ZCVector3(10.0f, 0.0f, 4.0f));
    donk->mDrawPlane = c.mLayer;
    mView.GatherVisibleDonks(mNoLights);
    EXPECT_EQ(donk->mInVisibilitySetTag, mView.mVisibilityStamp);
    const ZUDrawLayer& layer = mView.mLayers[c.mLayer];
    EXPECT_EQ(Count(layer.mOpaque, donk), c.mOpaque ? 1 : 0);
    EXPECT_EQ(Count(layer.mTranslucent, donk), c.mTranslucent ? 1 : 0);
    EXPECT_EQ(Count(layer.mDistortion, donk), c.mDistortion ? 1 : 0);
    EXPECT_NEAR(donk->mDistanceToCameraSquared, c.mKey, 1e-2f);
    for (int32 other = 0; other < 3; ++other)
    {
      if (other == c.mLayer)
        continue;
      EXPECT_EQ(Count(mView.mLayers[other].mOpaque, donk), 0);
      EXPECT_EQ(Count(mView.mLayers[other].mTranslucent, donk), 0);
    }
  }

  // A donk behind the eye is not gathered and keeps its old stamp.
  ZOVisibleDonk* behind = Shape(2, 0x1, ZCVector3(-200.0f, 0.0f, 0.0f));
  // The gatherings above may have stamped this donk already, so a known value is written before
  // the one that must pass it over.
  behind->mInVisibilitySetTag = -1;
  mView.GatherVisibleDonks(mNoLights);
  EXPECT_EQ(behind->mInVisibilitySetTag, -1);
  EXPECT_EQ(Count(mView.mLayers[1].mOpaque, behind), 0);
}

TEST_F(GatherTest, InvisibleDonksAreSkippedInTheGameAndEditorInvisibleOnesInTheEditor)
{
  struct Case
  {
    const char* mName;
    bool mEditor;
    bool mInvisible;
    bool mEditorInvisible;
    bool mGathered;
  };
  // In the game only mInvisible hides a donk, in the editor only mEditorInvisible; the second and
  // third rows show that the other setting is ignored.
  const Case cases[] = {
      {"game, invisible", false, true, false, false},
      {"game, editor-invisible", false, false, true, true},
      {"editor, invisible", true, true, false, true},
      {"editor, editor-invisible", true, false, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The last case leaves this at 1; TearDown puts the saved value back.
    gIsEditor = c.mEditor ? 1 : 0;
    ZOVisibleDonk* donk = Shape(0, 0x1, ZCVector3(0.0f, 0.0f, 0.0f));
    ZEEntity* entity = mEntities[0];
    entity->mEditorInvisible = c.mEditorInvisible;
    donk->SetInvisible(c.mInvisible);
    // Follows both settings, so that the skip flags are worked out from the values of this case.
    donk->UpdateSkipFlags();
    mView.GatherVisibleDonks(mNoLights);
    EXPECT_EQ(Count(mView.mLayers[1].mOpaque, donk), c.mGathered ? 1 : 0);
    entity->mEditorInvisible = 0;
    donk->SetInvisible(0);
  }
}

TEST_F(GatherTest, WithoutTheOctreeTheEntityWalkFillsTheListsInOrderAndWritesNoKeys)
{
  ZOVisibleDonk* first = Shape(0, 0x3, ZCVector3(0.0f, 0.0f, 0.0f));
  ZOVisibleDonk* second = Shape(1, 0x1, ZCVector3(10.0f, 0.0f, 0.0f));
  ZOVisibleDonk* hidden = Shape(2, 0x1, ZCVector3(20.0f, 0.0f, 0.0f));
  // This hides the whole entity; the donk's own invisibility is left alone.
  mEntities[2]->mInvisible = 1;
  // Even a donk behind the eye is drawn: nothing culls without the octree.
  mEntities[1]->mLocation = ZCVector3(-500.0f, 0.0f, 0.0f);
  mEntities[1]->UpdateTransforms();
  mView.mUseOctreeQuery = 0;
  mView.GatherVisibleDonks(mNoLights);
  const ZUDrawLayer& layer = mView.mLayers[1];
  // Exactly two entries, in the order of the entities: the walk sorts nothing, and the third
  // entity is left out.
  ASSERT_EQ(layer.mOpaque.GetLength(), 2);
  EXPECT_EQ(layer.mOpaque[0], first);
  EXPECT_EQ(layer.mOpaque[1], second);
  EXPECT_EQ(Count(layer.mTranslucent, first), 1);
  EXPECT_EQ(Count(layer.mOpaque, hidden), 0);
  // After such a gathering the keys are whatever they were before, so nothing may sort by them.
  EXPECT_EQ(first->mDistanceToCameraSquared, kSentinelKey);
  EXPECT_EQ(second->mDistanceToCameraSquared, kSentinelKey);
  EXPECT_EQ(first->mInVisibilitySetTag, mView.mVisibilityStamp);
}

TEST_F(GatherTest, ALightRebuildsItsLitDonksWhenItReentersTheViewOrIsStale)
{
  auto* entity = static_cast<ZELight*>(
      mUniverse->SpawnEntity(ZEPointLight::sClass, ZCVector3(10.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  auto* light = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), entity);
  light->mRadius = 30.0f;
  // The square is a field of its own and has to agree with mRadius: 30 * 30 = 900. The mesh at the
  // origin is 10 away from the light, well within reach.
  light->mRadiusSquared = 900.0f;
  entity->mMainDonk = light;
  entity->AddVisibleDonk(light);
  ZORigidMeshDonk* mesh = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), mEntities[0]);
  mEntities[0]->AddVisibleDonk(mesh);
  // As a lit material would set them (entering the world resolves the materials).
  mesh->mUsedMaterialFlags = 0x401;
  const ZUArray<ZOLightDonk*>& lights = mUniverse->mLights;
  ASSERT_EQ(lights.GetLength(), 1);

  // First sight: rebuilt; the stale mesh is relit from the visible lights.
  EXPECT_TRUE(mesh->mAreLightersInvalid);
  mView.GatherVisibleDonks(lights);
  ASSERT_EQ(mView.mVisibleLights.GetLength(), 1);
  EXPECT_EQ(light->mInVisibilitySetTag, mView.mVisibilityStamp);
  EXPECT_FALSE(light->mAreLitDonksInvalid);
  EXPECT_TRUE(light->HasLitDonk(mesh));
  EXPECT_FALSE(mesh->mAreLightersInvalid);
  EXPECT_EQ(mesh->mLighters.GetLength(), 1) << "one entry, whether from the light's or the donk's side";

  struct Case
  {
    const char* mName;
    bool mStale;
    bool mSeenByAnotherView;
    bool mRebuilt;
  };
  const Case cases[] = {
      {"seen last gathering and valid", false, false, false},
      {"stale", true, false, true},
      {"another view gathered in between", false, true, true},
  };
  // Each round gathers once so that the light bears this view's latest stamp, empties the lit
  // donks, and gathers again. In the first case the stamp is still the latest and the light is
  // valid, so the array stays empty; in the other two either the flag or a foreign stamp forces
  // the rebuild.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mView.GatherVisibleDonks(lights);
    // Emptied by hand: only a rebuild fills the arrays again.
    light->ClearLitDonks();
    light->mAreLitDonksInvalid = c.mStale;
    if (c.mSeenByAnotherView)
    {
      // A light has a single tag, so this view's gathering overwrites the stamp mView left there,
      // and mView then treats the light as newly seen.
      ZUCameraView other;
      other.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 200.0f, 100.0f), kPi / 2.0f, 1.0f, 1000.0f);
      other.SetLocationAndRotation(ZCVector3(-50.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
      other.GatherVisibleDonks(lights);
      // The other view's gathering may have filled the arrays, so they are emptied again and only
      // mView's next gathering can account for a lit donk.
      light->ClearLitDonks();
    }
    mView.GatherVisibleDonks(lights);
    EXPECT_EQ(light->HasLitDonk(mesh), c.mRebuilt);
  }

  // A light out of sight is neither listed nor stamped.
  light->SetLocation(ZCVector3(-500.0f, 0.0f, 0.0f));
  const int32 stamp = light->mInVisibilitySetTag;
  mView.GatherVisibleDonks(lights);
  EXPECT_TRUE(mView.mVisibleLights.IsEmpty());
  EXPECT_EQ(light->mInVisibilitySetTag, stamp);
}

TEST_F(GatherTest, TheSinglePassLightIsTheFirstDirectionalElseTheWidestPointOrSpot)
{
  auto* nearPoint = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), nullptr);
  nearPoint->mRadius = 5.0f;
  auto* widePoint = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), nullptr);
  widePoint->mRadius = 50.0f;
  auto* spot = ZFCreateObjectOfClass<ZOSpotLightDonk>(ZUID(), nullptr);
  spot->mRadius = 10.0f;
  auto* zero = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), nullptr);
  zero->mRadius = 0.0f;
  auto* sun = ZFCreateObjectOfClass<ZODirectionalLightDonk>(ZUID(), nullptr);
  auto* ambient = ZFCreateObjectOfClass<ZOLightDonk>(ZUID(), nullptr);
  auto* off = ZFCreateObjectOfClass<ZODirectionalLightDonk>(ZUID(), nullptr);
  off->mIsActive = 0;

  struct Case
  {
    const char* mName;
    std::vector<ZOLightDonk*> mLights;
    ZOLightDonk* mChoice;
  };
  // In the first row the radii are 5, 10 and 0, so the spot wins. In the third the sun wins
  // although a point comes before it and one of radius 50 after it.
  const Case cases[] = {
      {"the widest radius, spots included", {nearPoint, spot, zero}, spot},
      {"radius 0 never", {zero, ambient}, nullptr},
      {"a directional light at once", {nearPoint, sun, widePoint}, sun},
      {"an inactive one is passed over", {off, nearPoint}, nearPoint},
      {"nothing", {}, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mView.mVisibleLights.Reset();
    for (ZOLightDonk* light : c.mLights)
      mView.mVisibleLights.Append(light);
    // No case expects the ambient light, so a choice that left the old value in place when nothing
    // fits would fail the two nullptr rows.
    mView.mSinglePassLight = ambient;
    mView.ChooseSinglePassLight();
    EXPECT_EQ(mView.mSinglePassLight, c.mChoice);
  }
  mView.mVisibleLights.Reset();
}
