// Terrain height-field actors: what the adapter is given per patch (recorded by a describing
// scene), releasing and rebuilding them, and a box resting on a terrain in the Bullet runtime.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/mesh/TerrainMesh.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/render/Textures.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"
#include "tests/engine/physics/PhysicsRuntimeSupport.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
// Tests how a terrain donk turns its heightmap into physics actors. A recording scene stands in
// for the runtime's scene in two tests: the donk creates its actors through it, and the test reads
// back the shapes and user data they were described with. The last test uses a scene of the
// running runtime and lets a box fall. The fixture starts the runtime, hands out donks through
// MakeDonk and keeps them in a list, so that TearDown can take their actors out before the runtime
// stops.
class ZTTerrainDescribingScene : public ZTFakePhysicsScene
{
public:
  ZTTerrainDescribingScene() : ZTFakePhysicsScene(ZCPhysicsSceneDescription()) {}
  ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription& inDescription) override
  {
    mDescriptions.push_back(inDescription);
    // The description refers to its shapes by pointer, so the copy kept above still points at the
    // caller's shapes. The first shape is copied by value here, which lets a test read it after
    // the caller's memory is gone.
    mShapes.push_back(inDescription.mShapes[0]);
    mActors.push_back(std::make_unique<ZTFakePhysicsActor>(inDescription.mUserData));
    return mActors.back().get();
  }
  std::vector<ZCPhysicsActorDescription> mDescriptions;
  std::vector<ZCPhysicsShapeDescription> mShapes;
  // The scene owns the fake actors. Growing the vector moves the unique_ptrs but not the actors,
  // so raw pointers already handed out stay valid.
  std::vector<std::unique_ptr<ZTFakePhysicsActor>> mActors;
};

class TerrainPhysicsTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    gIniCache.mFiles.Clear();
    // The skip returns from SetUp and the test body does not run, but gtest still calls TearDown,
    // which then finds an empty donk list.
    if (!ZTStartPhysicsRuntime())
      GTEST_SKIP() << "no physics runtime in this build";
    mGrid = ZFCreateObjectOfClass<ZOTerrainMesh>(ZUID(), mUniverse);
    mGrid->mBlockSize = 15;
  }
  void TearDown() override
  {
    // Actors have to go while the runtime still runs, so this comes before the stop. A donk that a
    // test has already released has an empty actor list by now.
    for (ZOTerrainMeshDonk* donk : mDonks)
      donk->RemoveFromPhysics();
    ZTStopPhysicsRuntime(mUniverse ? &mUniverse->mPhysicsEnvironment : nullptr);
    gIniCache.mFiles.Clear();
    ZTWorldTest::TearDown();
  }

  // A 32-sample heightmap (two levels, 2 x 2 patches) of one height everywhere.
  ZO2DTexture* FlatHeightmap(float inHeight)
  {
    std::vector<float> image(32 * 32, inHeight);
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), mUniverse);
    EXPECT_EQ(ZFPackTerrainHeightmap(image.data(), 32, 32, 15, texture->mMips), 1);
    texture->mPixelFormat = EPF_A32B32G32R32F;
    texture->mWidth = 16;
    texture->mHeight = 32;
    return texture;
  }
  // Makes a donk ready for AddToPhysics without calling it. Owners alternate between the first two
  // entities, so a third donk in one test would share the first one's owner.
  ZOTerrainMeshDonk* MakeDonk(ZO2DTexture* inHeightmap, const ZCVector3& inScale, void* inScene)
  {
    ZEEntity* owner = mEntities[mDonks.size() % 2];
    owner->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    ZOTerrainMeshDonk* donk = ZFCreateObjectOfClass<ZOTerrainMeshDonk>(ZUID(), owner);
    donk->mScale = inScale;
    donk->mOwner = owner;
    donk->mTerrainMesh = mGrid;
    donk->mHeightmap = inHeightmap;
    donk->mPhysicsEnvironment = inScene;
    donk->mUseInPhysicsEngine = 1;
    // Comes after the grid and heightmap are set; the first test expects a highest level of 1 from
    // it.
    donk->UpdateMaxLoD();
    mDonks.push_back(donk);
    return donk;
  }

  ZOTerrainMesh* mGrid = nullptr;
  std::vector<ZOTerrainMeshDonk*> mDonks;
  // A member of the fixture, so it is still alive when TearDown releases the donks' actors.
  ZTTerrainDescribingScene mScene;
};

// One donk of two by two patches must give four actors, all made from the same scales but placed
// apart.
TEST_F(TerrainPhysicsTest, OneStaticHeightFieldActorPerPatchAtThePatchScale)
{
  ZOTerrainMeshDonk* donk = MakeDonk(FlatHeightmap(0.5f), ZCVector3(200.0f, 100.0f, 30.0f), &mScene);
  ASSERT_EQ(donk->mMaxLoD, 1);
  donk->AddToPhysics();
  ASSERT_EQ(donk->mPhActors.GetLength(), 4);
  ASSERT_EQ(mScene.mShapes.size(), 4u);
  for (size_t i = 0; i < mScene.mShapes.size(); ++i)
  {
    SCOPED_TRACE(i);
    const ZCPhysicsShapeDescription& shape = mScene.mShapes[i];
    EXPECT_EQ(shape.mType, EPST_HeightField);
    // No body description means a static actor; the falling box in the last test has one.
    EXPECT_EQ(mScene.mDescriptions[i].mBody, nullptr);
    EXPECT_EQ(mScene.mDescriptions[i].mUserData, donk);
    // The override (sx / P, sy / P, sz) spreads each field of B samples over one patch.
    EXPECT_FLOAT_EQ(shape.mRowScale, 100.0f / 14.0f);
    // Two patches along y share a scale of 100, which leaves 50 for each, and 15 samples have 14
    // gaps between them.
    EXPECT_FLOAT_EQ(shape.mColumnScale, 50.0f / 14.0f);
    EXPECT_FLOAT_EQ(shape.mHeightScale, 30.0f / 65535.0f);
  }
  // Patches stand at different places.
  EXPECT_FALSE(mScene.mShapes[0].mLocalPosition.IsAlmostEqual(mScene.mShapes[1].mLocalPosition));
  EXPECT_FALSE(mScene.mShapes[0].mLocalPosition.IsAlmostEqual(mScene.mShapes[2].mLocalPosition));

  donk->RemoveFromPhysics();
  EXPECT_EQ(donk->mPhActors.GetLength(), 0);
}

// Covers releasing a list with a hole in it, then the rebuild that a new heightmap sets off under
// three settings.
TEST_F(TerrainPhysicsTest, EmptyEntriesAreSkippedAndAHeightmapChangeRebuildsOnlyWithARuntime)
{
  ZOTerrainMeshDonk* donk = MakeDonk(FlatHeightmap(0.5f), ZCVector3(10.0f, 10.0f, 10.0f), &mScene);
  donk->AddToPhysics();
  ASSERT_EQ(donk->mPhActors.GetLength(), 4);
  // A patch the runtime refused leaves a null entry behind; releasing passes it by.
  void* kept = donk->mPhActors[1];
  donk->mPhActors[1] = nullptr;
  donk->RemoveFromPhysics();
  // The donk lost track of this actor when its entry was nulled, so the test releases it by hand.
  ZPhReleaseActor(kept);
  EXPECT_EQ(donk->mPhActors.GetLength(), 0);

  struct Case
  {
    const char* mName;
    int32 mUse;
    void* mScene;
    size_t mNewActors;
  };
  const Case cases[] = {{"in physics", 1, &mScene, 4}, {"not in physics", 0, &mScene, 0}, {"no scene", 1, nullptr, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    donk->mUseInPhysicsEngine = c.mUse;
    donk->mPhysicsEnvironment = c.mScene;
    // The recording scene keeps the shapes of earlier rounds, starting with the four from the
    // first AddToPhysics, so only the difference counts.
    const size_t before = mScene.mShapes.size();
    donk->mHeightmap = FlatHeightmap(0.25f);
    // AddToPhysics is not called in this loop: any new actors come from this notification.
    donk->OnMemberVarChanged(u"mHeightmap");
    EXPECT_EQ(mScene.mShapes.size() - before, c.mNewActors);
    EXPECT_EQ(size_t(donk->mPhActors.GetLength()), c.mNewActors);
    // Empties the list, so the next case does not count this one's actors.
    donk->RemoveFromPhysics();
  }
}

TEST_F(TerrainPhysicsTest, BoxComesToRestOnTheTerrain)
{
  void* scene = ZPhCreateScene();
  ASSERT_NE(scene, nullptr);
  // TearDown hands this pointer's address to the runtime's stop, so the scene is stored in the
  // universe and not only in the test.
  mUniverse->mPhysicsEnvironment = scene;
  // Height 0.75 at scale z 20: the surface stands at 20 x 0.25 above the middle height of 10.
  ZOTerrainMeshDonk* donk = MakeDonk(FlatHeightmap(0.75f), ZCVector3(20.0f, 20.0f, 20.0f), scene);
  donk->AddToPhysics();
  ASSERT_EQ(donk->mPhActors.GetLength(), 4);
  for (void* actor : donk->mPhActors)
    ASSERT_NE(actor, nullptr);

  auto* runtimeScene = static_cast<ZUPhysicsScene*>(scene);
  ZCPhysicsShapeDescription boxShape;
  boxShape.mDimensions = ZCVector3(0.5f, 0.5f, 0.5f);
  ZCPhysicsBodyDescription body;
  ZCPhysicsActorDescription box;
  box.mShapes = &boxShape;
  box.mShapeCount = 1;
  box.mBody = &body;
  box.mDensity = 1.0f;
  // The centre starts at 18 and the half height is 0.5, so the box has 2.5 units to fall to the
  // surface at 15.
  box.mPosition = ZCVector3(7.0f, 6.0f, 18.0f);
  ZUPhysicsActor* falling = runtimeScene->CreateActor(box);
  ASSERT_NE(falling, nullptr);
  // 180 steps of 1/60 s give the box three simulated seconds to land and settle.
  for (int frame = 0; frame < 180; ++frame)
  {
    ZPhStartSimulation(scene, 1.0f / 60.0f);
    ZPhFetchResults(scene);
    mUniverse->DispatchPhysicsCallbackRecords();
  }
  // The position is the box's centre; taking off the half height gives its underside, which must
  // lie on the surface.
  EXPECT_NEAR(falling->GetGlobalPosition().mZ - 0.5f, 15.0f, 0.05f);
  runtimeScene->ReleaseActor(falling);
}
}  // namespace
