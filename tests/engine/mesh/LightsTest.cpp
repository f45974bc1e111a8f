/*
 * Checks light donks against values worked out by hand: the record each kind hands to the
 * renderer, its screen rectangle, its shadow views, and the two-way lists that tie lights to the
 * donks they light. Loose lights serve the plain arithmetic, while lights on entities are used
 * where the world, an owner or shadow views matter. A donk lists its lighters and a light lists
 * its lit donks, so tests that fill one side by hand also empty it. The editor flag, shadow
 * distance, message responder and debug draw list are globals, which the fixture resets around the
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh/Lights.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/render/DebugDraw.h"
#include "engine/script/Strudel.h"
#include "engine/world/LightEntities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// Static storage outlives a test, so the test that reads it clears it before each step.
std::vector<std::u16string> sMessages;
// Answers in place of a real message box, so nothing waits for a user. A null text is stored as an
// empty string, because a string cannot be built from a null pointer.
int RecordMessage(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
{
  (void)inCaption;
  (void)inStyle;
  sMessages.emplace_back(inText ? inText : u"");
  return 1;
}

class LightsTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    mWasEditor = gIsEditor;
    // Debug shapes collect in a global list, and the drawing test counts them from zero.
    ZRResetDebugDraw();
  }
  void TearDown() override
  {
    gIsEditor = mWasEditor;
    // The SHADOWDIST test leaves the distance at 50. The cascade numbers assume 100, so that value
    // is written back.
    gShadowDistance = 100.0f;
    ZFSetMessageBoxResponder(nullptr);
    ZTWorldTest::TearDown();
  }

  // The light has no owner and is not entered into the world, so it keeps out of the universe's
  // light list and never counts as anyone's main donk.
  template <class T>
  T* LooseLight()
  {
    return ZFCreateObjectOfClass<T>(ZUID(), nullptr);
  }

  // A light entity of inEntityClass at inLocation whose main donk is a new light of class T.
  template <class T>
  T* LightEntity(ZOClass* inEntityClass, const ZCVector3& inLocation, ZELight** outEntity = nullptr)
  {
    auto* entity = static_cast<ZELight*>(
        mUniverse->SpawnEntity(inEntityClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    T* light = ZFCreateObjectOfClass<T>(ZUID(), entity);
    // The light becomes the main donk before it enters the world through AddVisibleDonk. Entering
    // also appends it to the universe's lights and gives spot and directional lights their shadow
    // views. The entity class has to derive from ZELight for the cast above to hold.
    entity->mMainDonk = light;
    entity->AddVisibleDonk(light);
    if (outEntity)
      *outEntity = entity;
    return light;
  }

  // A view at the origin looking along +X: 200 x 100 pixels at (10, 20), 90 degrees, near 1.
  static void AimView(ZUCameraView& ioView)
  {
    ioView.SetProjection(ECPK_Perspective, ZCRect(10.0f, 20.0f, 210.0f, 120.0f), kPi / 2.0f, 1.0f, 1000.0f);
    ioView.SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  }

  // A donk whose materials take light, with a world box set by hand.
  ZOVisibleDonk* LitDonk(const ZCBox3& inBox)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
    // The tests show what these flags do: a donk with 0x1 alone is passed over by the lights,
    // 0x401 is lit and listed as opaque, and 0x403 is listed as translucent as well.
    donk->mUsedMaterialFlags = 0x401;
    donk->mWorldSpaceBoundingBox = inBox;
    return donk;
  }

  // A rigid mesh donk on each fixture entity (x = 0, 10, 20) whose materials take light: the
  // lights' octree queries skip every donk that is not a mesh.
  void AddMeshDonks()
  {
    for (ZEEntity* entity : mEntities)
    {
      ZORigidMeshDonk* mesh = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), entity);
      entity->AddVisibleDonk(mesh);
      // As a lit material would set them (entering the world resolves the materials).
      mesh->mUsedMaterialFlags = 0x401;
      mMeshes.push_back(mesh);
    }
  }

  int32 mWasEditor = 0;
  std::vector<ZORigidMeshDonk*> mMeshes;
};

// Elements 0, 4 and 8 form the first column of the matrix, which is the object's X axis in the
// world and the direction a light shines in.
ZCVector3 Column0(const ZCMatrix& inMatrix)
{
  return ZCVector3(inMatrix.mElements[0], inMatrix.mElements[4], inMatrix.mElements[8]);
}
}  // namespace

TEST_F(LightsTest, RenderLightRecordsScaleTheColourAndCarryEachKindsPositionTypeAndShadow)
{
  struct Case
  {
    const char* mName;
    ZOLightDonk* mLight;
    bool mCastsShadows;
    int32 mType;
    int32 mShadow;
  };
  ZOLightDonk* ambient = LooseLight<ZOLightDonk>();
  auto* point = LooseLight<ZOPointLightDonk>();
  auto* spot = LooseLight<ZOSpotLightDonk>();
  auto* directional = LooseLight<ZODirectionalLightDonk>();
  // Ambient and point lights report shadow type 0 even when asked to cast; only spot and
  // directional lights switch to 1. The light type depends on the kind alone.
  const Case cases[] = {
      {"ambient", ambient, true, 3, 0},         {"point", point, true, 5, 0},
      {"spot", spot, false, 6, 0},              {"spot casting", spot, true, 6, 1},
      {"directional", directional, false, 4, 0}, {"directional casting", directional, true, 4, 1},
  };
  for (ZOLightDonk* light : {ambient, static_cast<ZOLightDonk*>(point), static_cast<ZOLightDonk*>(spot),
                             static_cast<ZOLightDonk*>(directional)})
  {
    light->mColor = ZCByteColor(255, 128, 0, 255);
    // Each channel is scaled as value / 255 x brightness: 255 gives 127.5, 128 gives 64 and 0
    // stays 0.
    light->mBrightness = 127.5f;
    light->SetLocation(ZCVector3(1.0f, 2.0f, 3.0f));
    // A yaw of 16384 is a quarter turn, so the axis checks do not run on the default +X direction.
    light->SetRotation(ZCEulerRot(0, 16384, 0));
  }
  point->mRadius = 4.0f;
  spot->mRadius = 0.0f;
  // Falloff members hold full cone angles, and the record uses their halves: 40 becomes 20 degrees
  // and 60 becomes 30.
  spot->mMinFalloffDegrees = 40.0f;
  spot->mMaxFalloffDegrees = 60.0f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The same light objects appear in several rows, so the shadow flag is written for each row
    // instead of being carried over.
    c.mLight->mShouldCastShadows = c.mCastsShadows;
    ZCRenderLight record{};
    c.mLight->GetRenderLight(record);
    EXPECT_EQ(record.mLight, c.mLight);
    EXPECT_FLOAT_EQ(record.mColor.mR, 127.5f);
    EXPECT_FLOAT_EQ(record.mColor.mG, 64.0f);
    EXPECT_FLOAT_EQ(record.mColor.mB, 0.0f);
    EXPECT_EQ(record.mLightType, c.mType);
    EXPECT_EQ(record.mShadowType, c.mShadow);
  }

  ZCRenderLight record{};
  point->GetRenderLight(record);
  // The alpha channel carries 1 / radius squared, here 1 / (4 x 4).
  EXPECT_FLOAT_EQ(record.mColor.mA, 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(record.mPosition.mX, 1.0f);
  EXPECT_FLOAT_EQ(record.mPosition.mY, 2.0f);
  EXPECT_FLOAT_EQ(record.mPosition.mZ, 3.0f);
  EXPECT_FLOAT_EQ(record.mPosition.mW, 1.0f);

  // Radius 0: no attenuation term rather than a division by zero.
  spot->GetRenderLight(record);
  EXPECT_EQ(record.mColor.mA, 0.0f);
  // The spot's axis over -cos(20 degrees), w = cos(30 degrees) / cos(20 degrees).
  const ZCVector3 axis = Column0(spot->mObjectToWorld);
  const double cos20 = std::cos(20.0 * 3.14159265358979 / 180.0);
  const double cos30 = std::cos(30.0 * 3.14159265358979 / 180.0);
  EXPECT_NEAR(record.mSpotParams.mX, -axis.mX / cos20, 1e-5);
  EXPECT_NEAR(record.mSpotParams.mY, -axis.mY / cos20, 1e-5);
  EXPECT_NEAR(record.mSpotParams.mZ, -axis.mZ / cos20, 1e-5);
  EXPECT_NEAR(record.mSpotParams.mW, cos30 / cos20, 1e-5);
  // Worked out, 0.866025 / 0.939693 is 0.921605; the literal guards against an error shared by the
  // code and the formula above.
  EXPECT_NEAR(record.mSpotParams.mW, 0.921605, 1e-5);

  directional->GetRenderLight(record);
  const ZCVector3 direction = Column0(directional->mObjectToWorld);
  EXPECT_FLOAT_EQ(record.mPosition.mX, -direction.mX);
  EXPECT_FLOAT_EQ(record.mPosition.mY, -direction.mY);
  EXPECT_FLOAT_EQ(record.mPosition.mZ, -direction.mZ);
  // The record holds the whole first matrix column negated: elements 0, 4 and 8 as the direction
  // towards the light, then element 12 as w.
  EXPECT_EQ(record.mPosition.mW, -directional->mObjectToWorld.mElements[12]);
  EXPECT_EQ(record.mColor.mA, 0.0f);
}

TEST_F(LightsTest, APointLightIsVisibleOnlyWhenItsSphereHasAScreenRectangle)
{
  struct Case
  {
    const char* mName;
    ZCVector3 mLocation;
    float mRadius;
    bool mVisible;
  };
  // The near plane is 1 ahead. A sphere at -10 with radius 2 ends at -8 and is rejected, while one
  // at 0.5 reaches 2.5 and counts. In the last row the view is only 10 wide on either side at that
  // depth, so at y = 100 both edges clamp to the same border and no area is left.
  const Case cases[] = {
      {"wholly behind the near plane", ZCVector3(-10.0f, 0.0f, 0.0f), 2.0f, false},
      {"centre behind, reaching past the near plane", ZCVector3(0.5f, 0.0f, 0.0f), 2.0f, true},
      {"centre in front, straddling the near plane", ZCVector3(2.0f, 0.0f, 0.0f), 2.0f, true},
      {"in front", ZCVector3(50.0f, 0.0f, 0.0f), 2.0f, true},
      {"collapsed to the screen's edge", ZCVector3(10.0f, 100.0f, 0.0f), 1.0f, false},
  };
  ZUCameraView view;
  AimView(view);
  auto* light = LooseLight<ZOPointLightDonk>();
  // Coordinates no real rectangle would have here, so a rejected light can be shown to leave its
  // cached rectangle untouched.
  const ZCRect sentinel(-7.0f, -7.0f, -7.0f, -7.0f);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    light->mRadius = c.mRadius;
    // Setting mRadius directly does not update its square, which OnMemberVarChanged would do, so
    // both are written together.
    light->mRadiusSquared = c.mRadius * c.mRadius;
    light->SetLocation(c.mLocation);
    light->mCachedScissorRect = sentinel;
    EXPECT_EQ(light->IsVisibleInView(&view), c.mVisible);
    if (!c.mVisible)
    {
      EXPECT_EQ(light->mCachedScissorRect.GetLeft(), -7.0f);
      EXPECT_EQ(light->mCachedScissorRect.GetBottom(), -7.0f);
    }
  }

  // In front at 50 with radius 2: the near face (48 away) bounds the rectangle; at 90 degrees and
  // aspect 2 it spans 2 / 48 / 2 of the half width and 2 / 48 of the half height.
  light->mRadius = 2.0f;
  light->mRadiusSquared = 4.0f;
  light->SetLocation(ZCVector3(50.0f, 0.0f, 0.0f));
  ASSERT_TRUE(light->IsVisibleInView(&view));
  // These are fractions of the full sides, half of those for the half sides: 1/48 of the half
  // width is 1/96 of the width, and 1/24 of the half height is 1/48 of the height. The rectangle
  // runs from about 107.9 to 112.1 across and 67.9 to 72.1 down.
  const float du = 1.0f / 96.0f;
  const float dv = 1.0f / 48.0f;
  const ZCRect& rect = light->mCachedScissorRect;
  EXPECT_NEAR(rect.GetLeft(), 10.0f + 200.0f * (0.5f - du), 1e-3f);
  EXPECT_NEAR(rect.GetRight(), 10.0f + 200.0f * (0.5f + du), 1e-3f);
  EXPECT_NEAR(rect.GetTop(), 20.0f + 100.0f * (0.5f - dv), 1e-3f);
  EXPECT_NEAR(rect.GetBottom(), 20.0f + 100.0f * (0.5f + dv), 1e-3f);
}

TEST_F(LightsTest, ASpotLightsFarCornersAndNearCutsDecideItsVisibility)
{
  auto* spot = LooseLight<ZOSpotLightDonk>();
  spot->mRadius = 10.0f;
  spot->mRadiusSquared = 100.0f;
  spot->mMaxFalloffDegrees = 90.0f;
  spot->SetLocation(ZCVector3(1.0f, 2.0f, 3.0f));
  ZCVector3 corners[4];
  spot->GetFarCorners(corners);
  // tan(45 degrees) x 10 on either side of the +X axis, 10 ahead.
  const ZCVector3 expected[4] = {ZCVector3(11.0f, 12.0f, 13.0f), ZCVector3(11.0f, 12.0f, -7.0f),
                                 ZCVector3(11.0f, -8.0f, 13.0f), ZCVector3(11.0f, -8.0f, -7.0f)};
  for (int32 i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(corners[i].mX, expected[i].mX, 1e-4f);
    EXPECT_NEAR(corners[i].mY, expected[i].mY, 1e-4f);
    EXPECT_NEAR(corners[i].mZ, expected[i].mZ, 1e-4f);
  }

  struct Case
  {
    const char* mName;
    ZCVector3 mLocation;
    int32 mYaw;
    bool mVisible;
  };
  const Case cases[] = {
      // The apex sits behind the near plane: the edges are cut where they cross it.
      {"apex behind the near plane, shining ahead", ZCVector3(0.5f, 0.0f, 0.0f), 0, true},
      {"ahead", ZCVector3(20.0f, 0.0f, 0.0f), 0, true},
      {"far off to the side", ZCVector3(20.0f, 500.0f, 0.0f), 0, false},
  };
  ZUCameraView view;
  AimView(view);
  // Now the half angle is 30 degrees, so at radius 10 the far face reaches about 5.8 to each side.
  // At y = 500 that cannot come near a view which is only about 30 wide per side at the far face.
  spot->mMaxFalloffDegrees = 60.0f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    spot->SetLocation(c.mLocation);
    spot->SetRotation(ZCEulerRot(0, c.mYaw, 0));
    EXPECT_EQ(spot->IsVisibleInView(&view), c.mVisible);
  }
  // Shining straight ahead from the eye's axis the rectangle is centred on the viewport.
  spot->SetLocation(ZCVector3(20.0f, 0.0f, 0.0f));
  ASSERT_TRUE(spot->IsVisibleInView(&view));
  const ZCRect& rect = spot->mCachedScissorRect;
  // The viewport's centre is at 10 + 200 / 2 = 110 and 20 + 100 / 2 = 70, and opposite edges of a
  // centred rectangle add up to twice that.
  EXPECT_NEAR(rect.GetLeft() + rect.GetRight(), 2.0f * 110.0f, 1e-3f);
  EXPECT_NEAR(rect.GetTop() + rect.GetBottom(), 2.0f * 70.0f, 1e-3f);
}

TEST_F(LightsTest, AFarDonkTakesAFifthLightOnlyFromAMainDonkWhichDisplacesTheLatestOtherLighter)
{
  ZELight* owner = nullptr;
  auto* mainLight = LightEntity<ZOPointLightDonk>(ZEPointLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f), &owner);
  ZELight* secondOwner = nullptr;
  auto* secondMain = LightEntity<ZOPointLightDonk>(ZEPointLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f), &secondOwner);
  // A light owned by an entity that has another main donk, and lights without an owner.
  auto* ownedNotMain = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), owner);
  // The owner is linked by hand because this light is not added to the entity's visible donks.
  ownedNotMain->mOwner = owner;
  std::vector<ZOLightDonk*> loose;
  for (int32 i = 0; i < 5; ++i)
    loose.push_back(LooseLight<ZOPointLightDonk>());

  // The box reaches (30, 10, 0): 900 + 100 = 1000, the limit.
  ZOVisibleDonk* far = LitDonk(ZCBox3(-1.0f, -1.0f, -1.0f, 30.0f, 10.0f, 0.0f));
  // Order matters here: three loose lights come first and the owned one last, which makes it the
  // latest lighter that is not a main donk and so the one to be displaced.
  for (int32 i = 0; i < 3; ++i)
    loose[i]->AddLitDonk(far);
  ownedNotMain->AddLitDonk(far);
  ASSERT_EQ(far->mLighters.GetLength(), 4);
  loose[3]->AddLitDonk(far);
  EXPECT_EQ(far->mLighters.GetLength(), 4) << "a lone light counts as no main donk";
  EXPECT_FALSE(loose[3]->HasLitDonk(far));

  mainLight->AddLitDonk(far);
  ASSERT_EQ(far->mLighters.GetLength(), 4);
  EXPECT_FALSE(ownedNotMain->HasLitDonk(far)) << "the latest lighter that is not a main donk leaves";
  EXPECT_EQ(far->mLighters.Find(ownedNotMain), -1);
  EXPECT_EQ(far->mLighters[0], loose[0]) << "the others keep their order";
  EXPECT_EQ(far->mLighters[2], loose[2]);
  EXPECT_EQ(far->mLighters.GetLast(), mainLight);
  EXPECT_TRUE(mainLight->HasLitDonk(far));

  // Only main donks left: a further main donk is refused.
  ZOVisibleDonk* farOnlyMains = LitDonk(ZCBox3(0.0f, 0.0f, 0.0f, 30.0f, 10.0f, 0.0f));
  // One main light repeated four times is enough to fill the list, as only the kind of each entry
  // decides whether it may be displaced. Appending directly leaves the light's own list alone.
  farOnlyMains->mLighters.Append(mainLight);
  farOnlyMains->mLighters.Append(mainLight);
  farOnlyMains->mLighters.Append(mainLight);
  farOnlyMains->mLighters.Append(mainLight);
  secondMain->AddLitDonk(farOnlyMains);
  EXPECT_EQ(farOnlyMains->mLighters.GetLength(), 4);
  EXPECT_FALSE(secondMain->HasLitDonk(farOnlyMains));
  // These entries exist only on the donk's side, so the list is emptied directly rather than
  // through ClearLighters.
  farOnlyMains->mLighters.Clear();

  // Within (10, 10, 10) of the origin (corner term 300) any number of lights is taken.
  ZOVisibleDonk* near = LitDonk(ZCBox3(-10.0f, -10.0f, -10.0f, 10.0f, 10.0f, 10.0f));
  for (ZOLightDonk* light : loose)
    light->AddLitDonk(near);
  ownedNotMain->AddLitDonk(near);
  // Five loose lights and the owned one make six, including loose[3], which the far donk refused.
  EXPECT_EQ(near->mLighters.GetLength(), 6);

  // Every lit donk leaves its lights when the donks go.
  far->ClearLighters();
  near->ClearLighters();
  EXPECT_FALSE(mainLight->HasLitDonk(far));
  EXPECT_TRUE(loose[4]->mLitDonks.mOpaque.IsEmpty());
}

TEST_F(LightsTest, RemovingALitDonkMovesTheLastElementIntoTheHole)
{
  auto* light = LooseLight<ZOPointLightDonk>();
  ZOVisibleDonk* donks[4];
  for (ZOVisibleDonk*& donk : donks)
  {
    donk = LitDonk(ZCBox3(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
    // These flags place each donk in the opaque and the translucent list, so the removal can be
    // checked in both.
    donk->mUsedMaterialFlags = 0x403;
    light->AddLitDonk(donk);
  }
  RemoveLitDonk(light, donks[1]);
  ASSERT_EQ(light->mLitDonks.mOpaque.GetLength(), 3);
  // Removing index 1 from 0, 1, 2, 3 leaves 0, 3, 2. The order of lit donks is not kept, so
  // nothing may hold on to an index across a removal.
  EXPECT_EQ(light->mLitDonks.mOpaque[1], donks[3]);
  EXPECT_EQ(light->mLitDonks.mTranslucent[1], donks[3]);
  EXPECT_TRUE(light->mLitDonks.mDistortion.IsEmpty());
  // A donk not in the arrays leaves them alone.
  RemoveLitDonk(light, donks[1]);
  EXPECT_EQ(light->mLitDonks.mOpaque.GetLength(), 3);
  for (ZOVisibleDonk* donk : donks)
    donk->mLighters.Clear();
  light->mLitDonks.mOpaque.Clear();
  light->mLitDonks.mTranslucent.Clear();
}

TEST_F(LightsTest, SplitsFollowTheMixedFormulaAndEachViewIsOrthographicBehindTheSplit)
{
  struct Case
  {
    int32 mIndex;
    float mStart;
  };
  // The values match 0.6 of a logarithmic split plus 0.4 of an even one. For index 1 that is 0.6 x
  // 100^(1/3) + 0.4 x 34 = 2.785 + 13.6 = 16.385, and for index 2 it is 0.6 x 21.544 + 0.4 x 67 =
  // 39.727.
  const Case cases[] = {{0, 1.0f}, {1, 16.385f}, {2, 39.727f}, {3, 100.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(ZODirectionalLightDonk::GetSplitDistance(c.mIndex, 1.0f, 100.0f), c.mStart, 5e-4f) << c.mIndex;
  // A near plane of 0 (NEARPLANE 0) falls back to the perspective default instead of dividing by 0.
  for (const float bad : {0.0f, -1.0f})
  {
    const float split = ZODirectionalLightDonk::GetSplitDistance(1, bad, 100.0f);
    EXPECT_TRUE(std::isfinite(split));
    EXPECT_FLOAT_EQ(split, ZODirectionalLightDonk::GetSplitDistance(1, 0.01f, 100.0f));
  }

  ZELight* owner = nullptr;
  auto* light = LightEntity<ZODirectionalLightDonk>(ZEDirectionalLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f), &owner);
  ASSERT_EQ(light->mSplits.GetLength(), 4);
  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 200.0f, 100.0f), kPi / 2.0f, 1.0f, 500.0f);
  view.SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  light->UpdateShadowView(&view);
  // Neighbouring splits share their border, so no depth is left out. The last one runs from the
  // shadow distance of 100 to the camera's far plane at 500 and has no light view, as nothing
  // there receives shadows from the cascades.
  const float expected[4][2] = {{1.0f, 16.385f}, {16.385f, 39.727f}, {39.727f, 100.0f}, {100.0f, 500.0f}};
  for (int32 i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(light->mSplits[i].mNearClip, expected[i][0], 5e-4f) << i;
    EXPECT_NEAR(light->mSplits[i].mFarClip, expected[i][1], 5e-4f) << i;
  }
  EXPECT_EQ(light->mSplits[3].mLightView, nullptr);

  // The light shines along +X like the eye: split 0's box starts 1 ahead, so its eye is at -99
  // on the axis; the box's width is the split's far face, 2 tan(90 x 2 / 2 degrees) wide... at
  // aspect 2 the horizontal half angle of the formula is tan(pi / 2).
  ZUCameraView* split0 = light->mSplits[0].mLightView;
  ASSERT_NE(split0, nullptr);
  EXPECT_EQ(split0->mProjectionKind, ECPK_Orthographic);
  EXPECT_NEAR(split0->mLocation.mX, -99.0f, 1e-3f);
  EXPECT_NEAR(split0->mLocation.mY, 0.0f, 1e-2f);
  EXPECT_NEAR(split0->mLocation.mZ, 0.0f, 1e-3f);
  const float height = 2.0f * std::tan(kPi / 4.0f) * 16.385f;
  // Element 5 of an orthographic projection is 2 / height; the height is 2 x 1 x 16.385 = 32.77,
  // which gives about 0.061.
  EXPECT_NEAR(split0->mProjection.mElements[5], 2.0f / height, 1e-4f);

  light->mCurrentSplit = 1;
  EXPECT_EQ(light->GetLightView(), light->mSplits[1].mLightView);
  // Selecting the last split yields null, so callers of GetLightView must be ready for it.
  light->mCurrentSplit = 3;
  EXPECT_EQ(light->GetLightView(), nullptr);

  // The split view turns by the donk's rotation plus the owner's, component by component.
  light->mRotation = ZCEulerRot(0, 100, 0);
  owner->mRotation = ZCEulerRot(10, 50, 0);
  light->UpdateShadowView(&view);
  // Pitch is 0 + 10 and yaw 100 + 50. The light's world matrix is not consulted for this, so the
  // plain members are enough.
  EXPECT_EQ(light->mSplits[2].mLightView->mRotation.mPitch, 10);
  EXPECT_EQ(light->mSplits[2].mLightView->mRotation.mYaw, 150);

  // SHADOWDIST moves the end of the cascades.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SHADOWDIST 50"), 1);
  EXPECT_FLOAT_EQ(gShadowDistance, 50.0f);
  // Without a number the command still reports that it was handled and leaves the distance as it
  // was.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SHADOWDIST"), 1);
  EXPECT_FLOAT_EQ(gShadowDistance, 50.0f);
  light->UpdateShadowView(&view);
  EXPECT_FLOAT_EQ(light->mSplits[2].mFarClip, 50.0f);
}

TEST_F(LightsTest, ASpotLightsShadowViewLooksAlongItsConeOverTheShadowMap)
{
  auto* spot = LightEntity<ZOSpotLightDonk>(ZESpotLight::sClass, ZCVector3(5.0f, 0.0f, 0.0f));
  ASSERT_NE(spot->mLightView, nullptr);
  spot->mRadius = 40.0f;
  spot->mMaxFalloffDegrees = 60.0f;
  // A spot's shadow view depends on its own cone and position, not on the camera, so no camera is
  // passed.
  spot->UpdateShadowView(nullptr);
  const ZUCameraView& view = *spot->mLightView;
  EXPECT_EQ(view.mProjectionKind, ECPK_Perspective);
  EXPECT_EQ(view.mViewportRect.GetRight(), static_cast<float>(gShadowMapWidth));
  EXPECT_EQ(view.mViewportRect.GetBottom(), static_cast<float>(gShadowMapHeight));
  // The full cone of 60 degrees becomes the field of view, pi / 3, and the radius becomes the far
  // plane.
  EXPECT_NEAR(view.mFieldOfView, kPi / 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(view.mNearPlane, 0.1f);
  EXPECT_FLOAT_EQ(view.mFarPlane, 40.0f);
  EXPECT_FLOAT_EQ(view.mLocation.mX, 5.0f);
  // A finite projection: the shadow map's size never leaves a 0 / 0 aspect.
  for (float element : view.mProjection.mElements)
    EXPECT_TRUE(std::isfinite(element));
}

TEST_F(LightsTest, LightsJoinAndLeaveTheWorldWithExactlyOneSetOfShadowViews)
{
  ZELight* pointOwner = nullptr;
  auto* point = LightEntity<ZOPointLightDonk>(ZEPointLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f), &pointOwner);
  auto* spot = LightEntity<ZOSpotLightDonk>(ZESpotLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f));
  auto* directional = LightEntity<ZODirectionalLightDonk>(ZEDirectionalLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f));
  // Lights are listed in the order they joined, and the checks after leaving and rejoining rely on
  // that.
  ASSERT_EQ(mUniverse->mLights.GetLength(), 3);
  EXPECT_EQ(mUniverse->mLights[0], point);
  EXPECT_EQ(mUniverse->mLights[2], directional);
  EXPECT_FALSE(point->mAreLightersInvalid) << "lights are never lit";
  EXPECT_TRUE(point->mAreLitDonksInvalid);
  ASSERT_EQ(directional->mSplits.GetLength(), 4);
  for (int32 i = 0; i < 3; ++i)
    EXPECT_NE(directional->mSplits[i].mLightView, nullptr);
  EXPECT_EQ(directional->mSplits[3].mLightView, nullptr);

  // Leaving and joining again keeps one set.
  directional->RemoveFromWorld();
  // Leaving drops the splits, so that joining again builds four fresh ones instead of appending to
  // the old set.
  EXPECT_TRUE(directional->mSplits.IsEmpty());
  directional->AddToWorld();
  EXPECT_EQ(directional->mSplits.GetLength(), 4);
  spot->RemoveFromWorld();
  EXPECT_EQ(spot->mLightView, nullptr);
  spot->AddToWorld();
  EXPECT_NE(spot->mLightView, nullptr);
  // The directional light left and rejoined at the end, then the spot did the same, which turns
  // point, spot, directional into point, directional, spot.
  ASSERT_EQ(mUniverse->mLights.GetLength(), 3);
  EXPECT_EQ(mUniverse->mLights[0], point);
  EXPECT_EQ(mUniverse->mLights[1], directional);
  EXPECT_EQ(mUniverse->mLights[2], spot);

  // A lit donk forgets a light that leaves; the others keep their order.
  AddMeshDonks();
  ZOVisibleDonk* donk = mMeshes[0];
  point->mRadius = 100.0f;
  // The point light is applied first and so heads the donk's list. After it leaves, the
  // directional light must have moved up to index 0.
  point->UpdateLitDonks();
  directional->UpdateLitDonks();
  ASSERT_EQ(donk->mLighters.GetLength(), 2);
  point->RemoveFromWorld();
  EXPECT_EQ(donk->mLighters.GetLength(), 1);
  EXPECT_EQ(donk->mLighters[0], directional);
  ASSERT_EQ(mUniverse->mLights.GetLength(), 2);
  EXPECT_EQ(mUniverse->mLights[0], directional);
  EXPECT_EQ(mUniverse->mLights[1], spot);

  // A move marks the lit donks stale.
  directional->mAreLitDonksInvalid = 0;
  directional->UpdateWorldTransform();
  EXPECT_TRUE(directional->mAreLitDonksInvalid);
}

TEST_F(LightsTest, ATemplateLightStopsInsteadOfJoiningTheWorld)
{
  auto* light = LooseLight<ZOPointLightDonk>();
  light->SetFlags(EOF_IsTemplate);
  // The statement of a death test runs in a child process, so in this process the light never
  // joins the world and the template flag has to be cleared again.
  EXPECT_DEATH(light->AddToWorld(), "IsTemplate");
  light->ClearFlags(EOF_IsTemplate);
}

TEST_F(LightsTest, UpdatingLitDonksFollowsTheLightingRuleAndEachLightsReach)
{
  // The meshes sit at x = 0, 10 and 20; the last may not be lit.
  AddMeshDonks();
  // The material of this mesh takes light but the donk itself refuses it, which is a separate
  // condition of the lighting rule.
  mMeshes[2]->mShouldBeLit = 0;
  ZOVisibleDonk* unlitMaterial = mMeshes[1];

  auto* point = LightEntity<ZOPointLightDonk>(ZEPointLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f));
  point->mRadius = 5.0f;
  point->UpdateLitDonks();
  // An update brings the list up to date and therefore clears the stale mark that entering the
  // world had set.
  EXPECT_FALSE(point->mAreLitDonksInvalid);
  ASSERT_EQ(point->mLitDonks.mOpaque.GetLength(), 1);
  EXPECT_EQ(point->mLitDonks.mOpaque[0], mMeshes[0]);

  unlitMaterial->mUsedMaterialFlags = 0x1;
  // An ambient light has no reach to limit it, so only the lighting rule decides: the second mesh
  // now has an unlit material and the third refuses light, which leaves the first.
  auto* ambient = LightEntity<ZOLightDonk>(ZELight::sClass, ZCVector3(0.0f, 0.0f, 0.0f));
  ambient->UpdateLitDonks();
  ASSERT_EQ(ambient->mLitDonks.mOpaque.GetLength(), 1) << "only the lit material that may be lit";
  EXPECT_EQ(ambient->mLitDonks.mOpaque[0], mMeshes[0]);

  // A spot shining along +X from x = -5 reaches the first two donks, not the one behind it.
  unlitMaterial->mUsedMaterialFlags = 0x401;
  auto* spot = LightEntity<ZOSpotLightDonk>(ZESpotLight::sClass, ZCVector3(-5.0f, 0.0f, 0.0f));
  // From x = -5 a radius of 18 reaches x = 13, which covers the meshes at 0 and 10 but not the one
  // at 20.
  spot->mRadius = 18.0f;
  spot->mMaxFalloffDegrees = 30.0f;
  spot->UpdateLitDonks();
  EXPECT_EQ(spot->mLitDonks.mOpaque.GetLength(), 2);
  // A yaw of 32768 is half a turn, so the cone points along -X and the rebuild must drop both
  // donks listed before.
  spot->SetRotation(ZCEulerRot(0, 32768, 0));
  spot->UpdateLitDonks();
  EXPECT_TRUE(spot->mLitDonks.mOpaque.IsEmpty());

  // Every rebuild starts empty: lighting twice lists each donk once.
  point->UpdateLitDonks();
  point->UpdateLitDonks();
  EXPECT_EQ(point->mLitDonks.mOpaque.GetLength(), 1);
  // First and last position agree when the light is not listed twice, so repeated updates add no
  // duplicates on the donk's side either.
  EXPECT_EQ(mMeshes[0]->mLighters.Find(point), mMeshes[0]->mLighters.FindLast(point));
}

TEST_F(LightsTest, ToggleEntitySwitchesTheMainLight)
{
  struct Case
  {
    int32 mInput;
    bool mBefore;
    bool mAfter;
  };
  // Input 0 switches the light on, 1 switches it off and 2 inverts it. Each is tried from both
  // states, so switching on what is already on must change nothing.
  const Case cases[] = {{0, false, true}, {0, true, true},  {1, true, false},
                        {1, false, false}, {2, true, false}, {2, false, true}};
  ZELight* entity = nullptr;
  auto* light = LightEntity<ZOPointLightDonk>(ZEPointLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f), &entity);
  auto* toggle = ZFCreateObjectOfClass<ZOSOToggleEntity>(ZUID(), nullptr);
  for (const Case& c : cases)
  {
    light->mIsActive = c.mBefore;
    entity->HandleStrudelOperation(toggle, c.mInput, nullptr);
    EXPECT_EQ(light->mIsActive != 0, c.mAfter) << c.mInput << " from " << c.mBefore;
  }
  // The last row left the light on, so this call has something to switch off.
  entity->SetLightsActive(false);
  EXPECT_FALSE(light->mIsActive);
}

TEST_F(LightsTest, ChangingTheColourRecoloursTheEditorSpriteButBrightnessAloneDoesNot)
{
  ZELight* entity = nullptr;
  auto* light = LightEntity<ZOPointLightDonk>(ZEPointLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f), &entity);
  auto* sprite = ZFCreateObjectOfClass<ZO2DBillboardSpriteDonk>(ZUID(), entity);
  entity->mLightSprite = sprite;
  // The sprite takes colour / 255 x brightness: 51 gives 0.2 x 127.5 = 25.5. Alpha is not scaled
  // by brightness, so 102 gives 0.4.
  light->mColor = ZCByteColor(255, 51, 0, 102);
  light->mBrightness = 127.5f;
  light->OnMemberVarChanged(u"mColor");
  EXPECT_FLOAT_EQ(sprite->mSpriteColor.mR, 127.5f);
  EXPECT_FLOAT_EQ(sprite->mSpriteColor.mG, 25.5f);
  EXPECT_FLOAT_EQ(sprite->mSpriteColor.mB, 0.0f);
  EXPECT_FLOAT_EQ(sprite->mSpriteColor.mA, 0.4f);
  light->mBrightness = 255.0f;
  light->OnMemberVarChanged(u"mBrightness");
  // A brightness of 255 would make red 255 if the sprite followed it, so the old 127.5 shows that
  // it was left alone.
  EXPECT_FLOAT_EQ(sprite->mSpriteColor.mR, 127.5f);
  // The radius keeps its square.
  light->mRadius = 3.0f;
  light->OnMemberVarChanged(u"mRadius");
  EXPECT_FLOAT_EQ(light->mRadiusSquared, 9.0f);
}

TEST_F(LightsTest, TheEditorRepairsStoredLightingOnceAndMarksTheContainer)
{
  gIsEditor = 1;
  sMessages.clear();
  // Without a responder the repair message would go to a real message box.
  ZFSetMessageBoxResponder(&RecordMessage);
  auto* light = LooseLight<ZOPointLightDonk>();
  ZOVisibleDonk* donk = DonkOf(mEntities[0]);
  ZOContainer* container = donk->GetAbsoluteContainer();
  ASSERT_NE(container, nullptr);

  struct Case
  {
    const char* mName;
    bool mShouldBeLit;
    bool mListedByLight;
    bool mRepaired;
  };
  // The donk lists the light in each row. The second row breaks the pairing because the light does
  // not list the donk back; in the third both sides agree, but the donk may not be lit at all.
  const Case cases[] = {
      {"consistent", true, true, false},
      {"not listed by its light", true, false, true},
      {"may not be lit", false, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sMessages.clear();
    // A repair sets this flag, and a container already marked is repaired silently, so it is reset
    // for the message count to hold.
    container->mNeedsSave = 0;
    donk->mShouldBeLit = c.mShouldBeLit;
    donk->mUsedMaterialFlags = 0x401;
    light->mAreLitDonksInvalid = 0;
    donk->mLighters.Append(light);
    if (c.mListedByLight)
      light->mLitDonks.mOpaque.Append(donk);
    donk->PostLoad();
    EXPECT_EQ(sMessages.size(), c.mRepaired ? 1u : 0u);
    EXPECT_EQ(container->mNeedsSave != 0, c.mRepaired);
    if (c.mRepaired)
    {
      EXPECT_TRUE(donk->mLighters.IsEmpty());
      EXPECT_NE(sMessages[0].find(u"Had to fix up some corrupted lighting issues on "), std::u16string::npos);
      EXPECT_NE(sMessages[0].find(u" so it's container will need a save."), std::u16string::npos);
    }
    if (!c.mShouldBeLit)
    {
      // A light that listed a donk which refuses light has an outdated list itself, so it is
      // marked for a rebuild.
      EXPECT_TRUE(light->mAreLitDonksInvalid);
    }
    // The consistent row keeps its entries on both sides, and they would carry over into the next
    // row.
    donk->mLighters.Clear();
    light->mLitDonks.mOpaque.Clear();
  }
  // A container already waiting for its save is not told again.
  sMessages.clear();
  container->mNeedsSave = 1;
  donk->mLighters.Append(light);
  donk->PostLoad();
  EXPECT_TRUE(sMessages.empty());
  EXPECT_TRUE(donk->mLighters.IsEmpty());
}

TEST_F(LightsTest, TheEditorDrawsASelectedLightsReach)
{
  ZELight* pointOwner = nullptr;
  auto* point = LightEntity<ZOPointLightDonk>(ZEPointLight::sClass, ZCVector3(1.0f, 2.0f, 3.0f), &pointOwner);
  point->mRadius = 7.0f;
  ZELight* spotOwner = nullptr;
  auto* spot = LightEntity<ZOSpotLightDonk>(ZESpotLight::sClass, ZCVector3(0.0f, 0.0f, 0.0f), &spotOwner);
  spot->mRadius = 4.0f;
  spot->mMaxFalloffDegrees = 60.0f;
  ZELight* sunOwner = nullptr;
  auto* sun = LightEntity<ZODirectionalLightDonk>(ZEDirectionalLight::sClass, ZCVector3(20.0f, 0.0f, 0.0f), &sunOwner);
  ZUCameraView view;
  AimView(view);
  ZCRenderLight record{};
  record.mLightType = 4;

  // Outside the editor, or not selected: nothing.
  gIsEditor = 0;
  // Setting 0x40 on the owning entity is what selects a light here; the light itself carries no
  // such mark. The point light is selected but drawn outside the editor, and the spot is drawn in
  // the editor but not selected, so each condition is tested alone.
  pointOwner->SetFlags(0x40);
  point->Draw(&view, &record, 0, 1);
  gIsEditor = 1;
  spot->Draw(&view, &record, 0, 1);
  EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());

  spotOwner->SetFlags(0x40);
  sunOwner->SetFlags(0x40);
  point->Draw(&view, &record, 0, 1);
  spot->Draw(&view, &record, 0, 1);
  ASSERT_EQ(gDebugDrawShapeCalls.GetLength(), 2);
  EXPECT_EQ(gDebugDrawShapeCalls[0].mKind, EDDS_Sphere);
  EXPECT_EQ(gDebugDrawShapeCalls[0].mSize, 7.0f);
  EXPECT_EQ(gDebugDrawShapeCalls[0].mSegments, 16);
  EXPECT_EQ(gDebugDrawShapeCalls[0].mA.mZ, 3.0f);
  EXPECT_EQ(gDebugDrawShapeCalls[1].mKind, EDDS_Cone);
  // The cone takes the half angle, 60 / 2 = 30 degrees or pi / 6, and reaches 4 along +X, the
  // spot's radius.
  EXPECT_NEAR(gDebugDrawShapeCalls[1].mSize, kPi / 6.0f, 1e-6f);
  EXPECT_NEAR(gDebugDrawShapeCalls[1].mB.mX, 4.0f, 1e-5f);

  // The arrow: 5 s long, s = the distance / 10 (20 here), or the field of view x 100 when
  // orthographic; a light on the eye counts 0.1 away. No arrow for the depth-only record.
  struct Case
  {
    const char* mName;
    ZCVector3 mEye;
    bool mOrthographic;
    float mLength;
  };
  // The lengths follow from 5 s: a distance of 20 gives s = 2 and 10, the minimum distance of 0.1
  // gives s = 0.01 and 0.05, and a field of view of 0.016 gives s = 1.6 and 8.
  const Case cases[] = {
      {"perspective", ZCVector3(0.0f, 0.0f, 0.0f), false, 10.0f},
      {"on the eye", ZCVector3(20.0f, 0.0f, 0.0f), false, 0.05f},
      {"orthographic", ZCVector3(0.0f, 0.0f, 0.0f), true, 8.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The list is emptied for each row, so the arrow under test is the only entry and sits at
    // index 0.
    ZRResetDebugDraw();
    view.mLocation = c.mEye;
    view.mProjectionKind = c.mOrthographic ? ECPK_Orthographic : ECPK_Perspective;
    view.mFieldOfView = c.mOrthographic ? 0.016f : kPi / 2.0f;
    sun->Draw(&view, &record, 0, 1);
    ASSERT_EQ(gDebugDrawShapeCalls.GetLength(), 1);
    const ZCDebugDrawShapeCall& arrow = gDebugDrawShapeCalls[0];
    EXPECT_EQ(arrow.mKind, EDDS_Arrow);
    EXPECT_NEAR(arrow.mB.mX - arrow.mA.mX, c.mLength, 1e-4f);
    // The size of the arrow is s itself, a fifth of its length, so it keeps its proportions at any
    // distance.
    EXPECT_NEAR(arrow.mSize, 0.2f * c.mLength, 1e-5f);
  }
  ZRResetDebugDraw();
  record.mLightType = 0;
  sun->Draw(&view, &record, 0, 1);
  EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());
}
