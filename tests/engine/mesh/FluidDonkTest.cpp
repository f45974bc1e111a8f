// Fluid and cloud donks on a recording runtime and device: the fluid and its emitter made in
// order and released emitter first, nothing in the editor or without a description, the emitter
// following the donk, bounds, self-destruction, spawning, rebuilds on member changes, the cloud's
// random positions, sizes and deviations (the engine's seeded generator), and the cloud's
// instanced draw, which never writes past its buffer and survives a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "engine/mesh/FluidDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/CameraView.h"
#include "engine/world/Entities.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/Random.h"
#include "tests/engine/mesh/RigidMeshFixture.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"

namespace
{
// Tests run against mScene, a recording physics scene set as the universe's environment, with one
// owner entity and one particle system description. Donks made through MakeDonk are remembered so
// that TearDown can take them out of physics while the scene is still in place.
class FluidDonkTest : public ZTRigidMeshTest
{
protected:
  void SetUp() override
  {
    ZTRigidMeshTest::SetUp();
    // Both flags are globals that outlive the test, so their old values are kept here and put back
    // in TearDown.
    mSavedExternal = gUseExternalPhysicsEngine;
    gUseExternalPhysicsEngine = 1;
    mSavedEditor = gIsEditor;
    gIsEditor = 0;
    mUniverse->mPhysicsEnvironment = &mScene;
    ZRCreateParticleBuffers();
    // The position (1, 2, 3) is what the emitter checks read back as mX 1 and mZ 3.
    mOwner = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(1.0f, 2.0f, 3.0f), ZCEulerRot(0, 0, 0), nullptr,
                                    nullptr);
    mOwner->SetScale(ZCVector3(1.0f, 1.0f, 1.0f));
    mSystem = ZFCreateObjectOfClass<ZOPhysicsEngineFluidParticleSystem>(ZUID(), mUniverse);
    // Three particles and a rate of 25 are the base numbers behind the expected capacities, buffer
    // sizes and emitter rates in the tests.
    mSystem->mFluidParams.mMaxParticles = 3;
    mSystem->mFluidEmitterParams.mParticlesPerSecond = 25.0f;
  }
  void TearDown() override
  {
    // Fluids have to be released before the environment is cleared and the base fixture tears
    // down. A donk that a test already took out is removed a second time here, so
    // RemoveFromPhysics must accept being repeated.
    for (ZOFluidDonk* donk : mDonks)
      donk->RemoveFromPhysics();
    mUniverse->mPhysicsEnvironment = nullptr;
    ZRReleaseParticleBuffers();
    gIsEditor = mSavedEditor;
    gUseExternalPhysicsEngine = mSavedExternal;
    ZTRigidMeshTest::TearDown();
  }

  // Makes a donk and enters it into the world, which is the moment its fluid, emitter and buffer
  // are created; the members are therefore set first. An owned donk enters through the owner's
  // list of visible donks, an unowned one has the universe as its outer object and joins directly,
  // leaving mOwner null.
  template <class T = ZOFluidDonk>
  T* MakeDonk(bool inOwned = true, bool inWithSystem = true, int32 inSpawning = 1)
  {
    T* donk = ZFCreateObjectOfClass<T>(ZUID(), inOwned ? static_cast<ZOObject*>(mOwner)
                                                       : static_cast<ZOObject*>(mUniverse));
    donk->mPhParticleSystem = inWithSystem ? mSystem : nullptr;
    donk->mUseInPhysicsEngine = 1;
    donk->mIsSpawning = inSpawning;
    donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    mDonks.push_back(donk);
    if (inOwned)
      mOwner->AddVisibleDonk(donk);
    else
      donk->AddToWorld();
    return donk;
  }
  // The downcast holds because the fluid was made by mScene. A donk without a fluid gives null,
  // which must not be dereferenced.
  ZTRecordingFluid* FluidOf(ZOFluidDonk* inDonk) const { return static_cast<ZTRecordingFluid*>(inDonk->mFluid); }
  ZTRecordingEmitter* EmitterOf(ZOFluidDonk* inDonk) const
  {
    return static_cast<ZTRecordingEmitter*>(inDonk->mFluidEmitter);
  }
  // Joins the recorded device calls one per line, so that a test can search them all at once and
  // print them when a check fails.
  std::string AllCalls() const
  {
    std::string all;
    for (const std::string& call : mRecording->GetRecorder().GetCallTexts())
      all += call + "\n";
    return all;
  }

  ZTRecordingScene mScene;
  ZEEntity* mOwner = nullptr;
  ZOPhysicsEngineFluidParticleSystem* mSystem = nullptr;
  std::vector<ZOFluidDonk*> mDonks;

private:
  int32 mSavedExternal = 0;
  int32 mSavedEditor = 0;
};

TEST_F(FluidDonkTest, TheFluidAndItsEmitterAreMadeAtTheDonkUnlessEditingOrWithoutADescription)
{
  const struct
  {
    const char* mName;
    int32 mEditor;
    bool mWithSystem;
    int32 mSpawning;
    int32 mMaxParticles;
    // When this is false the loop stops after the pointer checks, so the rate and capacity of such
    // a row are not compared.
    bool mMade;
    float mRate;
    uint32 mCapacity;
  } cases[] = {
      {"spawning", 0, true, 1, 3, true, 25.0f, 3},
      {"not spawning", 0, true, 0, 3, true, 0.0f, 3},
      {"negative count", 0, true, 1, -4, true, 25.0f, 0},
      {"editor", 1, true, 1, 3, false, 0.0f, 0},
      {"no description", 0, false, 1, 3, false, 0.0f, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The editor flag matters while the donk enters the world, so it is raised for MakeDonk alone
    // and lowered again before the checks.
    gIsEditor = c.mEditor;
    mSystem->mFluidParams.mMaxParticles = c.mMaxParticles;
    ZOFluidDonk* donk = MakeDonk(true, c.mWithSystem, c.mSpawning);
    gIsEditor = 0;
    // A count of -4 still yields a fluid and an emitter: the capacity becomes 0 and only the
    // instance buffer is left out.
    ASSERT_EQ(donk->mFluid != nullptr, c.mMade);
    // No description, no instance buffer.
    EXPECT_EQ(donk->mVertexBuffer != nullptr, c.mWithSystem && c.mMaxParticles > 0);
    if (!c.mMade)
      continue;
    EXPECT_EQ(FluidOf(donk)->mDescription.mParticleCapacity, c.mCapacity);
    ZTRecordingEmitter* emitter = EmitterOf(donk);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->mRate, c.mRate);
    EXPECT_EQ(emitter->mPosition.mX, 1.0f);
    EXPECT_EQ(emitter->mPosition.mZ, 3.0f);
    // Out again: the emitter goes before its fluid, the particle memory with them.
    mScene.mLog.clear();
    donk->RemoveFromPhysics();
    EXPECT_EQ(mScene.mLog, (std::vector<std::string>{"release emitter", "release fluid"}));
    EXPECT_EQ(donk->mParticleData, nullptr);
    EXPECT_EQ(donk->mFluid, nullptr);
  }
}

// The donk starts out spawning, so the sequence false, true, false changes the state at each step,
// and the live emitter's rate must go 0, 25, 0 without the fluid being made again.
TEST_F(FluidDonkTest, SpawningSetsTheEmitterRate)
{
  ZOFluidDonk* donk = MakeDonk(true, true, 1);
  for (bool spawning : {false, true, false})
  {
    donk->SetIsSpawning(spawning);
    EXPECT_EQ(donk->IsSpawning(), spawning);
    EXPECT_EQ(EmitterOf(donk)->mRate, spawning ? 25.0f : 0.0f);
  }
}

TEST_F(FluidDonkTest, TickMovesTheEmitterAndGrowsTheBounds)
{
  // A fluid volume passes its moves on to its main donk.
  ZEEntity* volume = mUniverse->SpawnEntity(ZEFluidEntity::sClass, ZCVector3(1.0f, 2.0f, 3.0f), ZCEulerRot(0, 0, 0),
                                            nullptr, nullptr);
  volume->SetScale(ZCVector3(1.0f, 1.0f, 1.0f));
  // MakeDonk attaches to mOwner, so pointing it at the volume puts the donk there instead of on
  // the plain entity from SetUp.
  mOwner = volume;
  ZOFluidDonk* donk = MakeDonk();
  volume->mMainDonk = donk;
  // The two positions span x -1 to 3, y 0 to 1 and z 0 to 2. Growing that by the largest particle
  // size of 0.5 gives the expected x from -1.5 to 3.5, the lower y of -0.5 and the upper z of 2.5.
  donk->mInitialParticlePositions.Append(ZCVector3(-1.0f, 0.0f, 2.0f));
  donk->mInitialParticlePositions.Append(ZCVector3(3.0f, 1.0f, 0.0f));
  donk->mLargestParticleSize = 0.5f;
  mOwner->mLocation = ZCVector3(7.0f, 0.0f, 0.0f);
  // Writing mLocation directly tells nobody, so the notification is sent by hand.
  mOwner->OnTransformChanged(false);
  // A move of the entity reaches the emitter at once.
  EXPECT_EQ(EmitterOf(donk)->mPosition.mX, 7.0f);
  FluidOf(donk)->WriteParticles({ZCPhysicsFluidParticle{ZCVector3(0, 0, 0), 1.0f, 0}});
  donk->Tick();
  // The box is in local space: the entity now stands at x = 7, yet 7 appears in none of the
  // bounds.
  const ZCBox3 box = donk->GetLocalBoundingBox();
  EXPECT_EQ(box.mMin.mX, -1.5f);
  EXPECT_EQ(box.mMax.mX, 3.5f);
  EXPECT_EQ(box.mMin.mY, -0.5f);
  EXPECT_EQ(box.mMax.mZ, 2.5f);

  // Without initial positions the box shrinks to the particle size around the local origin, 0 -
  // 0.5 to 0 + 0.5.
  donk->mInitialParticlePositions.Clear();
  donk->Tick();
  EXPECT_EQ(donk->GetLocalBoundingBox().mMin.mX, -0.5f);
  EXPECT_EQ(donk->GetLocalBoundingBox().mMax.mX, 0.5f);
}

// The second to fourth rows each change one condition of the first, showing that the donk leaves
// only when it is asked to, has stopped spawning and has no particles left.
TEST_F(FluidDonkTest, AnEmptyDonkThatStoppedSpawningDestroysItself)
{
  const struct
  {
    const char* mName;
    bool mOwned;
    int32 mSelfDestruct;
    int32 mSpawning;
    uint32 mParticles;
    bool mLeaves;
  } cases[] = {
      {"empty and stopped", true, 1, 0, 0, true},
      {"still spawning", true, 1, 1, 0, false},
      {"particles left", true, 1, 0, 2, false},
      {"not asked to", true, 0, 0, 0, false},
      {"no owner", false, 1, 0, 0, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOFluidDonk* donk = MakeDonk(c.mOwned, true, c.mSpawning);
    donk->mSelfDestructWhenEmpty = c.mSelfDestruct;
    std::vector<ZCPhysicsFluidParticle> particles(c.mParticles, ZCPhysicsFluidParticle{ZCVector3(0, 0, 0), 1, 0});
    // The count written here is what Tick sees, so an empty vector stands for a fluid whose
    // particles have all died.
    FluidOf(donk)->WriteParticles(particles);
    donk->Tick();
    bool listed = false;
    for (ZOVisibleDonk* held : mOwner->mVisibleDonks)
      listed = listed || held == donk;
    EXPECT_EQ(listed, c.mOwned && !c.mLeaves);
    EXPECT_EQ(donk->mFluid == nullptr, c.mLeaves);
    // An owned donk that leaves is dropped from its owner and becomes garbage. Without an owner it
    // only gives up its fluid and is not marked as garbage.
    EXPECT_EQ(donk->IsGarbage(), c.mOwned && c.mLeaves);
    EXPECT_EQ(donk->mOwner == nullptr, !c.mOwned || c.mLeaves);
  }
}

TEST_F(FluidDonkTest, AChangedDescriptionRebuildsTheFluidsThatUseThePhysicsEngine)
{
  ZOFluidDonk* inScene = MakeDonk();
  ZOFluidDonk* notInScene = MakeDonk(false);
  // This donk is taken out of physics and opted out, so the change must not give it a fluid,
  // although its instance buffer still has to follow the new count.
  notInScene->RemoveFromPhysics();
  notInScene->mUseInPhysicsEngine = 0;
  ZUPlatformVertexBuffer* buffer = inScene->mVertexBuffer;
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->mElementCount, 3);

  mSystem->mFluidParams.mMaxParticles = 8;
  mScene.mLog.clear();
  mSystem->OnMemberVarChanged(u"mMaxParticles");
  // Exactly one pair of releases is expected, since the second donk had no fluid to let go.
  EXPECT_EQ(mScene.mLog, (std::vector<std::string>{"release emitter", "release fluid"}));
  ASSERT_NE(inScene->mFluid, nullptr);
  EXPECT_EQ(FluidOf(inScene)->mDescription.mParticleCapacity, 8u);
  // The instance buffer holds the new count.
  ASSERT_NE(inScene->mVertexBuffer, nullptr);
  EXPECT_EQ(inScene->mVertexBuffer->mElementCount, 8);
  EXPECT_EQ(notInScene->mFluid, nullptr);
  EXPECT_EQ(notInScene->mVertexBuffer->mElementCount, 8);
}

TEST_F(FluidDonkTest, CloudMemberChangesRegenerateTheirArraysThenTheFluid)
{
  ZOCloudDonk* cloud = MakeDonk<ZOCloudDonk>(false);
  // Without a fluid the deviations are drawn.
  cloud->RemoveFromPhysics();
  // Non-zero dimensions, variance and deviation make each redraw able to produce new values; a
  // zero extent would leave a component at 0 whatever the seed.
  cloud->mDimensions = ZCVector3(1.0f, 2.0f, 3.0f);
  cloud->mAverageParticleSize = 0.5f;
  cloud->mParticleSizeVariance = 0.2f;
  cloud->mNoiseParamDeviation = ZCVector4(1.0f, 1.0f, 1.0f, 0.0f);
  cloud->RandomizeInitialPositions(true);
  cloud->RandomizeParticleSizes(true);
  cloud->RandomizeNoiseDeviations();
  // With physics switched off, a member change cannot bring the fluid back, and a donk with a
  // fluid would get deviations of zero.
  cloud->mUseInPhysicsEngine = 0;

  const struct
  {
    const char16_t* mPath;
    bool mPositions;
    bool mSizes;
    bool mDeviations;
  } cases[] = {
      {u"mY", true, false, true},
      {u"mAverageParticleSize", false, true, false},
      {u"mNoiseParamDeviation", false, false, true},
      {u"mMaxParticles", false, false, false},
      {u"mAlbedo", false, false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.mPath, c.mPath + std::char_traits<char16_t>::length(c.mPath)));
    const ZUArray<ZCVector3> positions = cloud->mInitialParticlePositions;
    const ZUArray<float> sizes = cloud->mParticleSizes;
    const ZUArray<ZCVector3> deviations = cloud->mNoiseDeviations;
    // A fixed seed per row makes the run repeatable: 8 for the first row, 9 for the second and 7
    // for the others.
    ZFSRand(uint32(7 + c.mPositions + 2 * c.mSizes));
    cloud->OnMemberVarChanged(c.mPath);
    auto differs = [](const auto& a, const auto& b)
    {
      // Lengths are compared first, so memcmp never reads past the shorter array.
      return a.GetLength() != b.GetLength() ||
             std::memcmp(a.GetBasePtr(), b.GetBasePtr(), size_t(a.GetLength()) * sizeof(a[0])) != 0;
    };
    EXPECT_EQ(differs(positions, cloud->mInitialParticlePositions), c.mPositions);
    EXPECT_EQ(differs(sizes, cloud->mParticleSizes), c.mSizes);
    EXPECT_EQ(differs(deviations, cloud->mNoiseDeviations), c.mDeviations);
  }
  // A new particle count changes no array until one of their own members changes.
  mSystem->mFluidParams.mMaxParticles = 5;
  cloud->OnMemberVarChanged(u"mMaxParticles");
  EXPECT_EQ(cloud->mInitialParticlePositions.GetLength(), 3);
  // Only the positions are redrawn at the new length of 5. The sizes stay at 3, so the arrays of
  // one cloud can differ in length for a while.
  cloud->OnMemberVarChanged(u"mZ");
  EXPECT_EQ(cloud->mInitialParticlePositions.GetLength(), 5);
  EXPECT_EQ(cloud->mParticleSizes.GetLength(), 3);
}

TEST_F(FluidDonkTest, RandomCloudValuesFollowTheirRules)
{
  ZOCloudDonk* cloud = MakeDonk<ZOCloudDonk>(false);
  mSystem->mFluidParams.mMaxParticles = 200;
  cloud->mAverageParticleSize = 0.1f;
  cloud->mParticleSizeVariance = 0.2f;
  cloud->RandomizeParticleSizes(true);
  ASSERT_EQ(cloud->mParticleSizes.GetLength(), 200);
  // An average of 0.1 with a variance of 0.2 spans -0.1 to 0.3, and results below 0.01 are lifted
  // to 0.01. The flag records that at least one of the 200 sizes landed on that floor, so the
  // lower bound is really exercised.
  bool raised = false;
  for (float size : cloud->mParticleSizes)
  {
    EXPECT_GE(size, 0.01f);
    EXPECT_LT(size, 0.3f);
    raised = raised || size == 0.01f;
  }
  EXPECT_TRUE(raised);
  // Unforced, an array of the right length is kept unless the donk randomises on init.
  const float first = cloud->mParticleSizes[0];
  cloud->RandomizeParticleSizes(false);
  EXPECT_EQ(cloud->mParticleSizes[0], first);

  // Positions lie within the half extents, each one a scaled unit direction.
  cloud->mDimensions = ZCVector3(2.0f, 0.0f, 1.0f);
  cloud->RandomizeInitialPositions(true);
  for (const ZCVector3& p : cloud->mInitialParticlePositions)
  {
    EXPECT_LE(std::fabs(p.mX), 2.0f);
    EXPECT_EQ(p.mY, 0.0f);
    EXPECT_LE(std::fabs(p.mZ), 1.0f);
  }

  // Deviations: zero while the donk has a fluid; else the parameters plus [-d, d) drawn z, y, x.
  ASSERT_NE(cloud->mFluid, nullptr);
  cloud->RandomizeNoiseDeviations();
  EXPECT_EQ(cloud->mNoiseDeviations[5].mX, 0.0f);
  cloud->RemoveFromPhysics();
  cloud->mNoiseParams = ZCVector4(10.0f, 20.0f, 30.0f, 0.0f);
  cloud->mNoiseParamDeviation = ZCVector4(1.0f, 2.0f, 4.0f, 0.0f);
  // Seeding with 1 before both draws makes the test's own vector repeat the donk's first one. Only
  // element 0 is compared, because later elements continue the random sequence.
  ZFSRand(1);
  cloud->RandomizeNoiseDeviations();
  ZFSRand(1);
  ZCVector3 expected;
  ZFRandomVector(expected, ZCVector3(-1.0f, -2.0f, -4.0f), ZCVector3(1.0f, 2.0f, 4.0f));
  EXPECT_EQ(cloud->mNoiseDeviations[0].mX, 10.0f + expected.mX);
  EXPECT_EQ(cloud->mNoiseDeviations[0].mY, 20.0f + expected.mY);
  EXPECT_EQ(cloud->mNoiseDeviations[0].mZ, 30.0f + expected.mZ);
}

TEST_F(FluidDonkTest, TheCloudDrawsOneInstancedQuadPerParticleWithinItsBuffer)
{
  const struct
  {
    const char* mName;
    int32 mReported;
    int32 mDrawn;
  } cases[] = {{"three", 3, 3}, {"more than the buffer holds", 9, 3}, {"none", 0, 0}};
  ZOCloudDonk* cloud = MakeDonk<ZOCloudDonk>();
  ASSERT_NE(cloud->mVertexBuffer, nullptr);
  ASSERT_EQ(cloud->mVertexBuffer->mElementCount, 3);
  // The three sizes differ, so a record written for the wrong particle shows up in the byte
  // comparison.
  FluidOf(cloud)->WriteParticles({ZCPhysicsFluidParticle{ZCVector3(1, 2, 3), 0.5f, 0},
                                  ZCPhysicsFluidParticle{ZCVector3(4, 5, 6), 1.5f, 1},
                                  ZCPhysicsFluidParticle{ZCVector3(7, 8, 9), 2.5f, 2}});
  ZUCameraView view;
  ZCRenderLight light{nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive,
                      EST_NoShadow, 0};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // A runtime may report more particles than the buffer was made for.
    cloud->mCurrentParticleCount = c.mReported;
    ClearCalls();
    cloud->Draw(&view, &light, 0, 1);
    const std::string all = AllCalls();
    // In Direct3D 9 terms this is a triangle list of 4 vertices and 2 triangles, one quad that the
    // instancing repeats for each particle.
    const bool drew = all.find("DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)") != std::string::npos;
    EXPECT_EQ(drew, c.mDrawn > 0) << all;
    if (c.mDrawn == 0)
      continue;
    // Direct3D 9 marks indexed instancing with 0x40000000 and adds the instance count to it. Nine
    // reported particles must therefore still give 0x40000003, as the buffer holds three.
    EXPECT_NE(all.find("SetStreamSourceFreq(0, " + std::to_string(0x40000000 + c.mDrawn) + ")"), std::string::npos)
        << all;
    EXPECT_EQ(VertexRegister(39)[0], 0.0f);
    EXPECT_EQ(VertexRegister(39)[3], 0.0f);
    ASSERT_EQ(cloud->mVertexBuffer->Lock(0, 0, 1), 0);
    const float* records = static_cast<const float*>(cloud->mVertexBuffer->mLockedBufferArea);
    // Each instance record is ten floats: the position, four ones, the size twice and a zero. The
    // third record thus starts at float 20, and checking it shows that the stride is right as well
    // as the contents.
    const float expected[2][10] = {{1, 2, 3, 1, 1, 1, 1, 0.5f, 0.5f, 0}, {7, 8, 9, 1, 1, 1, 1, 2.5f, 2.5f, 0}};
    EXPECT_EQ(std::memcmp(records, expected[0], sizeof(expected[0])), 0);
    EXPECT_EQ(std::memcmp(records + 20, expected[1], sizeof(expected[1])), 0);
    cloud->mVertexBuffer->Unlock();
  }
  // A plain fluid donk is not drawn; a cloud without particle data draws nothing.
  ZOFluidDonk* fluid = MakeDonk();
  ClearCalls();
  fluid->Draw(&view, &light, 0, 1);
  cloud->RemoveFromPhysics();
  cloud->Draw(&view, &light, 0, 1);
  EXPECT_EQ(AllCalls().find("DrawIndexedPrimitive"), std::string::npos);
}

TEST_F(FluidDonkTest, TheInstanceBufferIsReleasedAndRemadeAroundADeviceReset)
{
  ZOCloudDonk* cloud = MakeDonk<ZOCloudDonk>();
  ZUPlatformVertexBuffer* buffer = cloud->mVertexBuffer;
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->Lock(0, 0, 1), 0);
  buffer->Unlock();
  // Releasing and creating the particle buffers stands in for the device reset, without the cloud
  // being told directly.
  ZRReleaseParticleBuffers();
  ClearCalls();
  ZRCreateParticleBuffers();
  // The shared corner and single-sprite buffers, then the cloud's, made again.
  int32 made = 0;
  // Finding the name at index 0 with rfind is a test for a prefix, so only calls that begin with
  // it are counted.
  for (const std::string& call : mRecording->GetRecorder().GetCallTexts())
    made += call.rfind("CreateVertexBuffer", 0) == 0 ? 1 : 0;
  EXPECT_EQ(made, 3) << AllCalls();
  // The buffer object itself survives and only its device resource is remade, so pointers to it
  // stay valid across a reset.
  EXPECT_EQ(cloud->mVertexBuffer, buffer);
  ASSERT_EQ(buffer->Lock(0, 0, 1), 0);
  buffer->Unlock();
  EXPECT_EQ(buffer->mElementCount, 3);
}
}  // namespace
