// Decals: which triangles a projection keeps and how it maps them, the automatic spacing of an
// entity's decals, time to live, AddDecal on destroyed entities, the decal entity's targets and
// editor-only donks, and the decal box display.
#include <gtest/gtest.h>

#include <vector>

#include "engine/mesh/Decals.h"
#include "engine/render/DebugDraw.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "tests/engine/mesh/RigidMeshFixture.h"

namespace
{
class DecalTest : public ZTRigidMeshTest
{
protected:
  void TearDown() override
  {
    gDrawDecalBoxes = 0;
    gIsEditor = 0;
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    ZTRigidMeshTest::TearDown();
  }

  // A rigid mesh donk on inOwner of the triangles given corner by corner (in world space; the
  // mesh holds them relative to the owner, which is not turned or scaled).
  ZORigidMeshDonk* TriangleDonk(ZEEntity* inOwner, const std::vector<ZCVector3>& inCorners)
  {
    ZCMeshSection section{};
    for (size_t i = 0; i < inCorners.size(); ++i)
    {
      section.mVertPositions.Append(inCorners[i] - inOwner->mLocation);
      section.mIndices.Append(int32(i));
    }
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mUniverse);
    mesh->mMeshSections.Append(section);
    mesh->CreatePlatformResources();
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), inOwner);
    donk->mIsMovementColliding = 1;
    donk->SetRigidMesh(mesh);
    inOwner->AddVisibleDonk(donk);
    return donk;
  }
  // A floor of two triangles facing +z at height inZ, spanning inHalf around the owner.
  ZORigidMeshDonk* Floor(ZEEntity* inOwner, float inHalf, float inZ = 0.0f)
  {
    const ZCVector3 c = inOwner->mLocation;
    const float h = inHalf;
    return TriangleDonk(inOwner, {c + ZCVector3(-h, -h, inZ), c + ZCVector3(h, -h, inZ), c + ZCVector3(h, h, inZ),
                                  c + ZCVector3(-h, -h, inZ), c + ZCVector3(h, h, inZ), c + ZCVector3(-h, h, inZ)});
  }
  static ZCMatrix At(const ZCVector3& inLocation)
  {
    ZCMatrix m;
    m.SetFromTranslation(inLocation);
    return m;
  }
  static const ZCMeshSection& Mesh(ZODecalDonk* inDecal) { return inDecal->mRigidMesh->mMeshSections[0]; }
  static int32 DecalCount(ZEEntity* inEntity)
  {
    int32 count = 0;
    for (ZOVisibleDonk* donk : inEntity->mVisibleDonks)
      count += donk && donk->IsOfClass(ZODecalDonk::sClass);
    return count;
  }
};

TEST_F(DecalTest, KeepsWholeTrianglesThatFaceBackAndReachIntoTheBox)
{
  ZEEntity* owner = mEntities[1];
  const ZCVector3 c = owner->mLocation;
  struct Case
  {
    const char* mName;
    std::vector<ZCVector3> mCorners;
    int32 mKept;
  };
  const Case cases[] = {
      {"crossing the box", {c + ZCVector3(-5, -5, 0), c + ZCVector3(5, -5, 0), c + ZCVector3(0, 5, 0)}, 1},
      {"on the top face within 0.0001",
       {c + ZCVector3(-0.5f, -0.5f, 1.00005f), c + ZCVector3(0.5f, -0.5f, 1.00005f), c + ZCVector3(0, 0.5f, 1.00005f)},
       1},
      {"wholly above the box", {c + ZCVector3(-1, -1, 1.5f), c + ZCVector3(1, -1, 1.5f), c + ZCVector3(0, 1, 1.5f)}, 0},
      {"wholly beside the box", {c + ZCVector3(3, -1, 0), c + ZCVector3(5, -1, 0), c + ZCVector3(4, 1, 0)}, 0},
      {"facing away from the projector", {c + ZCVector3(-1, -1, 0), c + ZCVector3(0, 1, 0), c + ZCVector3(1, -1, 0)}, 0},
      {"standing edge-on", {c + ZCVector3(-1, 0, -0.5f), c + ZCVector3(1, 0, -0.5f), c + ZCVector3(0, 0, 0.5f)}, 0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.mName);
    ZORigidMeshDonk* target = TriangleDonk(owner, test.mCorners);
    ZODecalDonk* decal = ZFCreateObjectOfClass<ZODecalDonk>(ZUID(), owner);
    decal->mOwner = owner;
    decal->UpdateWorldTransform();
    decal->ProjectOntoDonk(target, ZCBox3(-1, -1, -1, 1, 1, 1), At(c), mDefault, 0.0f, 0.0f);
    ASSERT_NE(decal->mRigidMesh, nullptr);
    EXPECT_EQ(Mesh(decal).mVertPositions.GetLength(), 3 * test.mKept);
    owner->mVisibleDonks.Remove(target);
  }
}

TEST_F(DecalTest, CornersMapByTheirPlaceInTheBoxAndLiftAlongTheAxis)
{
  ZEEntity* owner = mEntities[1];
  const ZCVector3 c = owner->mLocation;
  // One triangle from (-4, -1) to (1, 1) under a box 2 wide and 4 high (x from -1 to 1, y from
  // -2 to 2): its first corner lies outside on x and takes the edge value.
  ZORigidMeshDonk* target =
      TriangleDonk(owner, {c + ZCVector3(-4, -1, 0), c + ZCVector3(1, -1, 0), c + ZCVector3(1, 1, 0)});
  ZCMatrix frame = At(c);
  ZODecalDonk* decal = owner->AddDecal(ZCBox3(-1, -2, -1, 1, 2, 1), frame, mDefault, 0.0f, 0.25f);
  ASSERT_NE(decal, nullptr);
  (void)target;
  const ZCMeshSection& mesh = Mesh(decal);
  ASSERT_EQ(mesh.mVertPositions.GetLength(), 3);
  const ZCVector2 uvs[3] = {ZCVector2(0.0f, 0.25f), ZCVector2(1.0f, 0.25f), ZCVector2(1.0f, 0.75f)};
  // The mesh lives in the donk's object space: the owner's place is taken off again.
  const ZCVector3 corners[3] = {ZCVector3(-4, -1, 0.25f), ZCVector3(1, -1, 0.25f), ZCVector3(1, 1, 0.25f)};
  for (int32 i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_NEAR(mesh.mTextureCoordinates[i].mX, uvs[i].mX, 1e-5f);
    EXPECT_NEAR(mesh.mTextureCoordinates[i].mY, uvs[i].mY, 1e-5f);
    EXPECT_TRUE(decal->mObjectToWorld.TransformPoint(mesh.mVertPositions[i]).IsAlmostEqual(c + corners[i]));
    EXPECT_TRUE(mesh.mVertPositions[i].IsAlmostEqual(corners[i]));
  }
  EXPECT_EQ(decal->mMaterials[0], mDefault);
  EXPECT_EQ(decal->mRigidMesh->mMaterials[0], mDefault);
  EXPECT_NEAR(decal->mBoundingSphereRadius, std::sqrt(6.0f), 1e-5f);
}

TEST_F(DecalTest, AFlatBoxGivesAnEmptyMesh)
{
  ZEEntity* owner = mEntities[1];
  Floor(owner, 5.0f);
  for (const ZCBox3& box : {ZCBox3(0, -1, -1, 0, 1, 1), ZCBox3(-1, 2, -1, 1, 2, 1)})
  {
    ZODecalDonk* decal = owner->AddDecal(box, At(owner->mLocation), mDefault, 0.0f, 0.001f);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(Mesh(decal).mVertPositions.GetLength(), 0);
  }
}

TEST_F(DecalTest, AutomaticSpacingPutsEachNewDecalAboveTheOthers)
{
  ZEEntity* owner = mEntities[1];
  Floor(owner, 5.0f);
  const ZCBox3 box(-1, -1, -1, 1, 1, 1);
  struct Case
  {
    float mAsked;
    float mGot;
  };
  // Automatic requests of 0.001 climb past the decals already there; a given distance is kept.
  const Case cases[] = {{-0.001f, 0.001f}, {-0.001f, 0.002f}, {-0.001f, 0.003f}, {0.5f, 0.5f}, {-0.001f, 0.501f}};
  for (const Case& c : cases)
  {
    ZODecalDonk* decal = owner->AddDecal(box, At(owner->mLocation), mDefault, 0.0f, c.mAsked);
    ASSERT_NE(decal, nullptr);
    EXPECT_NEAR(decal->mDecalSurfaceDist, c.mGot, 1e-6f);
    // The lifted floor corner shows the distance in the mesh.
    EXPECT_NEAR(Mesh(decal).mVertPositions[0].mZ, c.mGot, 1e-5f);
  }
  EXPECT_EQ(DecalCount(owner), 5);
}

TEST_F(DecalTest, TimeToLiveRemovesTheDecalFromItsOwner)
{
  ZEEntity* owner = mEntities[1];
  Floor(owner, 5.0f);
  ZODecalDonk* fading = owner->AddDecal(ZCBox3(-1, -1, -1, 1, 1, 1), At(owner->mLocation), mDefault, 2.0f, 0.001f);
  ZODecalDonk* lasting = owner->AddDecal(ZCBox3(-1, -1, -1, 1, 1, 1), At(owner->mLocation), mDefault, -1.0f, 0.002f);
  ZOVisibleDonk* mainDonk = owner->mMainDonk;
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 0.5f;
  for (int32 tick = 1; tick <= 4; ++tick)
  {
    fading->Tick();
    lasting->Tick();
    EXPECT_EQ(fading->mOwner == owner, tick < 4) << tick;
  }
  gFrameDeltaTime = savedDelta;
  EXPECT_EQ(owner->mVisibleDonks.Find(fading), -1);
  EXPECT_FALSE(fading->IsInWorld());
  EXPECT_NE(owner->mVisibleDonks.Find(lasting), -1);
  EXPECT_EQ(lasting->mOwner, owner);
  // Another donk stays the owner's main donk.
  EXPECT_EQ(owner->mMainDonk, mainDonk);

  // A decal that is the main donk takes that role with it.
  ZODecalDonk* main = owner->AddDecal(ZCBox3(-1, -1, -1, 1, 1, 1), At(owner->mLocation), mDefault, 0.1f, 0.003f);
  owner->mMainDonk = main;
  gFrameDeltaTime = 0.5f;
  main->Tick();
  gFrameDeltaTime = savedDelta;
  EXPECT_EQ(owner->mMainDonk, nullptr);
}

TEST_F(DecalTest, DestroyedEntitiesTakeNoDecal)
{
  ZEEntity* owner = mEntities[1];
  Floor(owner, 5.0f);
  owner->Destroy();
  const int32 before = owner->mVisibleDonks.GetLength();
  EXPECT_EQ(owner->AddDecal(ZCBox3(-1, -1, -1, 1, 1, 1), At(owner->mLocation), mDefault, 0.0f, 0.001f), nullptr);
  EXPECT_EQ(owner->mVisibleDonks.GetLength(), before);
}

TEST_F(DecalTest, DecalEntityProjectsOntoOtherEntitiesOnlyAndStaysInTheEditor)
{
  // Two floors under the decal entity's box: another entity's mesh and another's impact decal.
  ZEEntity* ground = mEntities[1];
  ZORigidMeshDonk* floor = Floor(ground, 3.0f);
  ZODecalDonk* scorch =
      ground->AddDecal(ZCBox3(-1, -1, -1, 1, 1, 1), At(ground->mLocation), mDefault, 0.0f, 0.001f);
  // Only donks that collide with movement are found.
  scorch->mIsMovementColliding = 1;
  scorch->UpdateSkipFlags();
  ZEEntity* far = mEntities[2];
  Floor(far, 1.0f);

  // Its decal is the editor's alone: outside the editor the spawn drops it.
  gIsEditor = 1;
  auto* entity = static_cast<ZEDecalEntity*>(
      mUniverse->SpawnEntity(ZEDecalEntity::sClass, ground->mLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ASSERT_NE(entity, nullptr);
  ZODecalDonk* main = entity->GetMainDecal();
  ASSERT_NE(main, nullptr);
  for (ZOVisibleDonk* donk : entity->mVisibleDonks)
    EXPECT_TRUE(donk->mShouldOnlyLoadInEditor);
  EXPECT_EQ(main->mDecalMaterial, mDefault);
  // Made before the spawn placed it; placing it (as the editor does) projects it.
  entity->OnTransformChanged(false);

  ZUArray<ZORigidMeshDonk*> targets;
  entity->GatherDecalTargets(targets);
  EXPECT_NE(targets.Find(floor), -1);
  EXPECT_NE(targets.Find(scorch), -1);
  EXPECT_EQ(targets.Find(main), -1);
  for (ZORigidMeshDonk* target : targets)
    EXPECT_NE(target->mOwner, far);
  // The floor (two triangles) and the scorch mark (its copy of them) make the decal.
  EXPECT_EQ(Mesh(main).mVertPositions.GetLength(), 12);

  // Moving the entity away rebuilds the decal on nothing.
  entity->mLocation = ZCVector3(0.0f, 100.0f, 0.0f);
  entity->OnTransformChanged(false);
  EXPECT_EQ(Mesh(main).mVertPositions.GetLength(), 0);
  gIsEditor = 0;

  auto* inGame = static_cast<ZEDecalEntity*>(
      mUniverse->SpawnEntity(ZEDecalEntity::sClass, ground->mLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  EXPECT_EQ(inGame->GetMainDecal(), nullptr);
  EXPECT_EQ(inGame->mVisibleDonks.GetLength(), 0);
}

std::vector<std::pair<ZCVector3, ZCVector3>> gDecalLines;

TEST_F(DecalTest, DecalBoxesShowUnderTheSwitch)
{
  ZEEntity* owner = mEntities[1];
  Floor(owner, 5.0f);
  ZODecalDonk* decal =
      owner->AddDecal(ZCBox3(-1, -1, -1, 1, 1, 1), At(owner->mLocation), mDefault, 0.0f, 0.001f);
  ZRSetDebugDrawHandlers(
      [](const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor&) { gDecalLines.emplace_back(inA, inB); },
      [](const ZCVector3&, const ZCVector3&, const ZCByteColor&) {});
  ZCRenderLight ambient = {};
  ambient.mLightType = ELT_AmbientEmissive;
  for (int32 on : {0, 1})
  {
    SCOPED_TRACE(on);
    gDrawDecalBoxes = on;
    gDecalLines.clear();
    gDebugDrawShapeCalls.Clear();
    decal->Draw(&mView, &ambient, 0, 1);
    if (!on)
    {
      EXPECT_TRUE(gDecalLines.empty());
      EXPECT_EQ(gDebugDrawShapeCalls.GetLength(), 0);
      continue;
    }
    // Twelve edges of length 2, and an arrow from the centre 5 units along the axis.
    ASSERT_EQ(gDecalLines.size(), 12u);
    for (const auto& line : gDecalLines)
      EXPECT_NEAR((line.second - line.first).GetLength(), 2.0f, 1e-5f);
    ASSERT_EQ(gDebugDrawShapeCalls.GetLength(), 1);
    const ZCDebugDrawShapeCall& arrow = gDebugDrawShapeCalls[0];
    EXPECT_EQ(arrow.mKind, EDDS_Arrow);
    EXPECT_TRUE(arrow.mA.IsAlmostEqual(owner->mLocation));
    EXPECT_TRUE(arrow.mB.IsAlmostEqual(owner->mLocation + ZCVector3(0, 0, 5)));
    EXPECT_FLOAT_EQ(arrow.mSize, 0.6f);
  }
}
}  // namespace
