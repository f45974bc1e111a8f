// The rigid mesh donk: material resolution, drawing on the recording device, the editor's draw
// material, the load-time collision check, ambulation mass, the physics actor through a
// recording scene, and world triangles.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"
#include "engine/mesh/Lights.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/PostEffects.h"
#include "tests/engine/mesh/RigidMeshFixture.h"

namespace
{
// What the scene was asked.
struct ActorRecord
{
  int32 mCreates = 0;
  // Stays -1 until an actor is asked for, then holds 1 for a description without a body and 0 for
  // one with a body.
  int32 mIsStatic = -1;
  ZCVector3 mPosition = ZCVector3(0, 0, 0);
  // One total for forces, body flag changes and releases, so a test can show that nothing at all
  // was done.
  int32 mOtherCalls = 0;
  // When set, CreateActor still records the request but returns null.
  bool mRefuse = false;
};
// Shared by the scene and its actors, and reset in SetUp so that counts do not carry over between
// tests.
ActorRecord gActors;

// An actor that counts what is done to it, in a scene that records its creation.
class CountingActor : public ZTFakePhysicsActor
{
public:
  CountingActor(void* inDonk, ZUPhysicsScene* inScene) : ZTFakePhysicsActor(inDonk), mScene(inScene) {}
  // Gives back the recording scene, so a release made through the actor's scene reaches the
  // counter there.
  ZUPhysicsScene* GetScene() const override { return mScene; }
  void AddForce(const ZCVector3&, EPhysicsForceMode, bool) override { ++gActors.mOtherCalls; }
  void RaiseBodyFlag(uint32) override { ++gActors.mOtherCalls; }
  void ClearBodyFlag(uint32) override { ++gActors.mOtherCalls; }
  ZUPhysicsScene* mScene;
};

// The scene owns the actors it makes and keeps them until it is destroyed, because ReleaseActor
// only counts. A raw actor pointer therefore stays valid after its release.
class RecordingScene : public ZTFakePhysicsScene
{
public:
  RecordingScene() : ZTFakePhysicsScene(ZCPhysicsSceneDescription()) {}
  ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription& inDescription) override
  {
    ++gActors.mCreates;
    // A description without a body asks for a static actor.
    gActors.mIsStatic = inDescription.mBody ? 0 : 1;
    gActors.mPosition = inDescription.mPosition;
    if (gActors.mRefuse)
      return nullptr;
    mActors.push_back(std::make_unique<CountingActor>(inDescription.mUserData, this));
    // The actor lives on the heap behind a unique_ptr, so this pointer holds even when the vector
    // grows and moves its elements.
    return mActors.back().get();
  }
  void ReleaseActor(ZUPhysicsActor*) override { ++gActors.mOtherCalls; }
  std::vector<std::unique_ptr<CountingActor>> mActors;
};

class RigidMeshDonkTest : public ZTRigidMeshTest
{
protected:
  void SetUp() override
  {
    // The base goes first because mUniverse is used below, and TearDown runs the other way round
    // for the same reason.
    ZTRigidMeshTest::SetUp();
    mSavedEditor = gIsEditor;
    mSavedPhysics = gUseExternalPhysicsEngine;
    mSavedBlur = gMotionBlurEnabled;
    gActors = ActorRecord();
    mSavedScene = mUniverse->mPhysicsEnvironment;
    mUniverse->mPhysicsEnvironment = &mScene;
  }
  void TearDown() override
  {
    // mScene is a member of this fixture, so the universe must stop pointing at it before the
    // fixture is destroyed.
    mUniverse->mPhysicsEnvironment = mSavedScene;
    gIsEditor = mSavedEditor;
    gUseExternalPhysicsEngine = mSavedPhysics;
    gMotionBlurEnabled = mSavedBlur;
    ZTRigidMeshTest::TearDown();
  }
  // A donk of entity 0 showing a mesh of inSections one-triangle sections with the materials.
  ZORigidMeshDonk* MeshDonk(const std::vector<ZODerivedMaterial*>& inMaterials, int32 inSections = 0,
                            ZEEntity* inOwner = nullptr)
  {
    // Donks hang from entity 0 unless an owner is given, which is why tests change that entity's
    // scale, place or flags to affect them.
    ZEEntity* owner = inOwner ? inOwner : mEntities[0];
    ZORigidMesh* mesh = ZTMakeRigidMesh(mUniverse, inMaterials, inSections);
    mesh->CreatePlatformResources();
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), owner);
    donk->SetRigidMesh(mesh);
    owner->AddVisibleDonk(donk);
    return donk;
  }
  ZCRenderLight Light(int32 inType) const
  {
    // A white light with no donk behind it and zero vectors. It serves passes where only the light
    // type matters.
    return ZCRenderLight{nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), inType, EST_NoShadow, 0};
  }

  int32 mSavedEditor = 0;
  int32 mSavedPhysics = 0;
  int32 mSavedBlur = 0;
  void* mSavedScene = nullptr;
  RecordingScene mScene;
};

TEST_F(RigidMeshDonkTest, OverridesThenTheMeshThenTheDefaultResolveEachSection)
{
  ZOMaterial* meshOwn = MakeMaterial(2, true);
  ZOMaterial* overrideA = MakeMaterial(0, false);
  ZOMaterial* overrideB = MakeMaterial(0, false);
  // Three materials for five sections: section 1 has an empty entry, and sections 3 and 4 lie past
  // the end of the mesh's list.
  ZORigidMeshDonk* donk = MeshDonk({meshOwn, nullptr, meshOwn}, 5);
  donk->SetMaterial(0, overrideA);
  donk->SetMaterial(1, overrideB);
  ASSERT_EQ(donk->mMaterialToUse.GetLength(), 5);
  const ZODerivedMaterial* expected[] = {overrideA, overrideB, meshOwn, mDefault, mDefault};
  for (int32 i = 0; i < 5; ++i)
    EXPECT_EQ(donk->mMaterialToUse[i], expected[i]) << i;
  // The flags are the union over the sections in use: 0x401 from the opaque lit overrides and 2
  // from the mesh's translucent material, which section 2 still shows.
  EXPECT_EQ(donk->mUsedMaterialFlags, 0x401u | 0x2u);
  // Changing materials also marks the list of lights as out of date.
  EXPECT_TRUE(donk->mAreLightersInvalid);

  // An override far out grows the list with empty entries.
  ZORigidMeshDonk* fresh = MeshDonk({meshOwn}, 5);
  fresh->SetMaterial(4, overrideA);
  ASSERT_EQ(fresh->mMaterials.GetLength(), 5);
  for (int32 i = 0; i < 4; ++i)
    EXPECT_EQ(fresh->mMaterials[i], nullptr);
  EXPECT_EQ(fresh->mMaterialToUse[4], overrideA);
  fresh->ClearMaterialOverrides();
  // Section 4 has no material in the mesh either, so without the override it falls through to the
  // default.
  EXPECT_EQ(fresh->mMaterialToUse[4], mDefault);

  // In the editor a donk of an invisible owner draws in the opaque pass only.
  gIsEditor = 1;
  mEntities[0]->mInvisible = 1;
  // mInvisible was written directly, so the flags have to be worked out again by hand.
  donk->UpdateMaterials();
  EXPECT_EQ(donk->mUsedMaterialFlags, 1u);
  mEntities[0]->mInvisible = 0;
}

TEST_F(RigidMeshDonkTest, DrawsSectionsWhoseMaterialMeetsThePass)
{
  ZOMaterial* opaqueLit = MakeMaterial(0, false);
  ZOMaterial* opaqueUnlit = MakeMaterial(0, true);
  ZORigidMeshDonk* donk = MeshDonk({opaqueLit, opaqueUnlit});
  ZORigidMeshDonk* blocker = MeshDonk({opaqueLit});
  blocker->mIsNavMeshBlocking = 1;
  ZCRenderLight ambient = Light(ELT_AmbientEmissive);
  struct Case
  {
    const char* mName;
    ZORigidMeshDonk* mDonk;
    uint32 mPassKind;
    uint32 mViewFlags;
    int32 mEditor;
    int32 mDraws;
  };
  // A section is drawn when its material has all the bits of the pass. The unlit material meets 1
  // but lacks 0x400, so pass 0x401 drops from two draws to one.
  const Case cases[] = {
      {"opaque: both sections", donk, 1, 0, 0, 2},
      {"lit pass: the lit section only", donk, 0x401, 0, 0, 1},
      {"translucent: none", donk, 2, 0, 0, 0},
      {"meshes hidden in the view", donk, 1, 0x40, 0, 0},
      {"nav-mesh blocker in the game", blocker, 1, 0, 0, 0},
      {"nav-mesh blocker in the editor", blocker, 1, 0, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gIsEditor = c.mEditor;
    mView.mDebugDrawFlags = c.mViewFlags;
    // The device records across draws, so the list is emptied to count this case alone.
    ClearCalls();
    c.mDonk->Draw(&mView, &ambient, 0, c.mPassKind);
    EXPECT_EQ(CountCalls("DrawIndexedPrimitive"), c.mDraws);
  }
  mView.mDebugDrawFlags = 0;

  // After each section's bind the view's own cull mode comes back.
  for (int32 clockwise : {1, 0})
  {
    // Both values are tried, so a cull mode that was simply left fixed would fail one of them.
    mView.mCullClockwise = clockwise;
    ClearCalls();
    donk->Draw(&mView, &ambient, 0, 1);
    EXPECT_EQ(LastCullMode(), clockwise ? D3DCULL_CW : D3DCULL_CCW);
  }
}

TEST_F(RigidMeshDonkTest, ALitTranslucentDrawBindsTwoExtraLightsInRegistersOfTheirOwn)
{
  ZORigidMeshDonk* donk = MeshDonk({MakeMaterial(2, false)});
  ZOSpotLightDonk* spots[3] = {};
  for (int32 i = 0; i < 3; ++i)
  {
    spots[i] = ZFCreateObjectOfClass<ZOSpotLightDonk>(ZUID(), mUniverse);
    // The lights stand at x 10, 20 and 30, so a position found in a register tells which light was
    // bound.
    spots[i]->SetLocation(ZCVector3(float(10 * (i + 1)), 0.0f, 0.0f));
    spots[i]->AddToWorld();
    donk->mLighters.Append(spots[i]);
  }
  ZCRenderLight record = {};
  spots[0]->GetRenderLight(record);
  // The first light is the one the pass draws for, so the extra slots should hold the second and
  // third.
  record.mLight = spots[0];
  record.mLightType = ELT_Spot;
  const int32 savedLitAlpha = gUseLitAlpha;
  gUseLitAlpha = 1;
  // 0x402 joins the translucent bit 2 with the lit bit 0x400.
  donk->Draw(&mView, &record, 0, 0x402);
  gUseLitAlpha = savedLitAlpha;
  EXPECT_EQ(CountCalls("DrawIndexedPrimitive"), 1);
  // The lights other than the record's, in their order: vertex c109 and c118 hold positions.
  for (int32 slot = 0; slot < 2; ++slot)
  {
    ZCRenderLight extra = {};
    spots[slot + 1]->GetRenderLight(extra);
    // Each extra light takes nine vertex registers and two pixel registers: slot 0 starts at c109
    // and c103, slot 1 at c118 and c105.
    EXPECT_EQ(VertexRegister(109 + 9 * slot)[0], extra.mPosition.mX) << slot;
    EXPECT_EQ(PixelRegister(103 + 2 * slot)[0], extra.mColor.mR) << slot;
  }
  // Equal values would mean that one light had filled both slots.
  EXPECT_NE(VertexRegister(109)[0], VertexRegister(118)[0]);
  // The list is emptied before the lights leave the world, so the donk does not go on listing
  // them.
  donk->mLighters.Reset();
  for (ZOSpotLightDonk* spot : spots)
    spot->RemoveFromWorld();
}

TEST_F(RigidMeshDonkTest, TheVelocityPassKeepsThePreviousObjectToView)
{
  ZORigidMeshDonk* donk = MeshDonk({MakeMaterial(0, false)});
  ZCRenderLight velocity = Light(ELT_DOFVelocity);
  gMotionBlurEnabled = 1;
  // The flag starts at zero and the matrix at identity, so both values checked below must have
  // been written by the draw.
  donk->mDontNeedToResetPrevObjectToView = 0;
  donk->mPrevObjectToView.SetIdentity();
  donk->Draw(&mView, &velocity, 0, 1);
  ZCMatrix expected;
  // The object's matrix is applied first and the view's second. This is what the next frame's
  // velocity is measured against.
  expected.SetToProduct(mView.mView, donk->mObjectToWorld);
  EXPECT_TRUE(donk->mPrevObjectToView.IsAlmostEqual(expected, 1e-4f));
  EXPECT_TRUE(donk->mDontNeedToResetPrevObjectToView);
}

TEST_F(RigidMeshDonkTest, TheDrawMaterialOutsideAndInsideTheEditor)
{
  ZOMaterial* own = MakeMaterial(0, false);
  // A value set on the donk's own material so that its copy can be recognised on the pick material
  // at the end.
  own->mCullMode = 2;
  ZOMaterial* pick = MakeMaterial(0, true);
  ZCMaterialParam param;
  param.mID = ZUID(u"DonkIDColor");
  // The pick material must already carry a parameter of this name, because the colour is read back
  // from it below.
  pick->mMaterialParams.Append(param);
  ZOMaterial* invisible = MakeMaterial(2, true);
  mEngine->mDonkIDMaterial = pick;
  mEngine->mDonkIDParamName = ZUID(u"DonkIDColor");
  mEngine->mInvisibleDonkEditorMaterial = invisible;
  ZORigidMeshDonk* donk = MeshDonk({own});
  struct Case
  {
    const char* mName;
    int32 mEditor;
    int32 mPickID;
    bool mInvisibleOwner;
    bool mSelected;
    ZOObject* mMaterial;
    int32 mVariant;
  };
  // Outside the editor the pick ID, the invisible owner and the selection are all ignored. Inside
  // it a nonzero pick ID wins over selection, and an invisible owner swaps the material but keeps
  // the selected variant.
  const Case cases[] = {
      {"game", 0, 0x010203, true, true, own, 0},
      {"editor pick pass", 1, 0x336699, false, true, pick, 0},
      {"editor, selected", 1, 0, false, true, own, 1},
      {"editor, not selected", 1, 0, false, false, own, 0},
      {"editor, invisible owner selected", 1, 0, true, true, invisible, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gIsEditor = c.mEditor;
    mEntities[0]->mInvisible = c.mInvisibleOwner ? 1 : 0;
    // Bit 0x40 on the owner is what marks the donk as selected here.
    if (c.mSelected)
      mEntities[0]->SetFlags(0x40);
    else
      mEntities[0]->ClearFlags(0x40);
    ZOObject* chosen = nullptr;
    // The material comes back through the first argument and the return value is the variant, 1
    // for selected and 0 otherwise.
    EXPECT_EQ(donk->GetMaterialForDraw(chosen, c.mPickID, own), c.mVariant);
    EXPECT_EQ(chosen, c.mMaterial);
  }
  const ZCMaterialParam* colour = pick->FindParam(ZUID(u"DonkIDColor"));
  ASSERT_NE(colour, nullptr);
  // The ID 0x336699 is split into bytes from the top: red 0x33 is 51 / 255 = 0.2 and blue 0x99 is
  // 153 / 255 = 0.6. Alpha stays 0.
  EXPECT_FLOAT_EQ(colour->mVectorValue.mX, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(colour->mVectorValue.mZ, 0x99 / 255.0f);
  EXPECT_EQ(colour->mVectorValue.mW, 0.0f);
  // -1 has every bit set, so the pick material meets whichever pass the replaced material was
  // drawn in.
  EXPECT_EQ(pick->mMaterialFlags, -1);
  // The cull mode is taken from the donk's own material, so picking covers the same faces as
  // normal drawing.
  EXPECT_EQ(pick->mCullMode, 2);
  mEntities[0]->mInvisible = 0;
  mEntities[0]->ClearFlags(0x40);
  // The engine must not keep pointing at materials made for this test.
  mEngine->mDonkIDMaterial = nullptr;
  mEngine->mInvisibleDonkEditorMaterial = nullptr;
}

TEST_F(RigidMeshDonkTest, ACollidingDonkWithoutShapesStopsCollidingAtLoad)
{
  ZTestLogCapture log;
  // An empty material list and no section count give a mesh without collision shapes.
  ZORigidMeshDonk* donk = MeshDonk({});
  donk->mIsMovementColliding = 1;
  donk->PostLoad();
  EXPECT_FALSE(donk->mIsMovementColliding);
  // The skip flag has to follow the collision setting, since the two state the same fact.
  EXPECT_NE(donk->mSkipFlags & EDSF_NotMovementColliding, 0u);
  const std::u16string expected =
      u"Set rigid mesh donk <" + std::u16string(donk->GetFullPath().GetCString()) + u"> with no rigid mesh collision to be non-colliding";
  // The whole line is compared, so the wording and the full path of the donk are both part of the
  // check.
  EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), expected), log.Lines().end());

  // A mesh that may fall back to its triangles keeps the donk colliding.
  ZORigidMeshDonk* allowed = MeshDonk({});
  allowed->mRigidMesh->mShouldAllowCollisionChecksWithNoCSD = 1;
  allowed->mIsMovementColliding = 1;
  allowed->PostLoad();
  EXPECT_TRUE(allowed->mIsMovementColliding);
}

TEST_F(RigidMeshDonkTest, AmbulationMassFromShapesOrTheBox)
{
  struct Case
  {
    const char* mName;
    std::vector<ZCVector3> mBoxes;
    std::vector<float> mSpheres;
    bool mCapsule;
    ZCVector3 mScale;
    float mMass;
  };
  // Volumes use the absolute scale: 1 * 2 * 3 = 6 becomes 12 at -2. A sphere takes the largest
  // axis, so radius 1 becomes 2 and the volume 4/3 pi * 8, about 33.51. Where no volume results,
  // as with capsules alone or a flat box, the mass is 1.
  const Case cases[] = {
      {"one box", {ZCVector3(1, 2, 3)}, {}, false, ZCVector3(1, 1, 1), 6.0f},
      {"box at a mirrored scale", {ZCVector3(1, 2, 3)}, {}, false, ZCVector3(-2, 1, 1), 12.0f},
      {"sphere at the largest scale", {}, {1.0f}, false, ZCVector3(1, -2, 1), 4.1887903f * 8.0f},
      {"capsules only", {}, {}, true, ZCVector3(1, 1, 1), 1.0f},
      {"no shapes: the flat local box holds nothing", {}, {}, false, ZCVector3(2, 1, 1), 1.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Each case gets a mesh of its own, so shapes from earlier cases do not add to its mass.
    ZORigidMeshDonk* donk = MeshDonk({});
    ZCCollisionShapeDescription& shapes = donk->mRigidMesh->mCollisionShapeDescription;
    for (const ZCVector3& dimensions : c.mBoxes)
    {
      ZCCollisionShapeBox box = {};
      box.mDimensions = dimensions;
      shapes.mBoxes.Append(box);
    }
    for (float radius : c.mSpheres)
    {
      ZCCollisionShapeSphere sphere = {};
      sphere.mRadius = radius;
      shapes.mSpheres.Append(sphere);
    }
    if (c.mCapsule)
      shapes.mCapsules.Append(ZCCollisionShapeCapsule{});
    mEntities[0]->mScale = c.mScale;
    // A negative mass means not yet worked out, and only then is it computed.
    donk->mAmbulationMass = -1.0f;
    donk->UpdateAmbulationMass();
    EXPECT_NEAR(donk->mAmbulationMass, c.mMass, 1e-4f);
    // Only while negative.
    donk->mAmbulationMass = 7.0f;
    donk->UpdateAmbulationMass();
    EXPECT_EQ(donk->mAmbulationMass, 7.0f);
  }
  mEntities[0]->mScale = ZCVector3(1, 1, 1);
}

TEST_F(RigidMeshDonkTest, PhysicsActorsThroughTheAdapter)
{
  ZORigidMeshDonk* donk = MeshDonk({});
  // One box in the physics runtime.
  ZCCollisionShapeBox box = {};
  box.mDimensions = ZCVector3(1, 1, 1);
  box.mUseInPhysicsEngine = 1;
  donk->mRigidMesh->mCollisionShapeDescription.mBoxes.Append(box);
  donk->mRigidMesh->mCollisionShapeDescription.SetShapeTypes();
  // Without the runtime the donk leaves physics outside the editor only.
  gUseExternalPhysicsEngine = 0;
  for (int32 editor : {1, 0})
  {
    gIsEditor = editor;
    // Set again in each round, because the round outside the editor clears it.
    donk->mUseInPhysicsEngine = 1;
    donk->AddToPhysics();
    EXPECT_EQ(donk->mUseInPhysicsEngine, editor);
  }
  // No actor: every operation does nothing.
  donk->SetPhysicsKinematic(1);
  donk->SetPhysicsPose();
  donk->AddPhysicsImpulse(ZCVector3(1, 0, 0));
  donk->RemoveFromPhysics();
  EXPECT_EQ(gActors.mOtherCalls, 0);

  gUseExternalPhysicsEngine = 1;
  gIsEditor = 0;
  struct Case
  {
    const char* mName;
    bool mOwner;
    bool mEverMoves;
    int32 mStatic;
  };
  // An actor is static only with an owner that never moves. A donk without an owner gets a body
  // although nothing says that it moves.
  const Case cases[] = {
      {"owner that never moves", true, false, 1},
      {"moving owner", true, true, 0},
      {"no owner", false, false, 0},
  };
  mEntities[0]->mLocation = ZCVector3(3, 4, 5);
  // The location was written directly, so the matrices that give the actor its position must be
  // refreshed.
  mEntities[0]->UpdateTransforms();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORigidMeshDonk* subject = c.mOwner ? donk : ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), mUniverse);
    // The ownerless donk shares the first donk's mesh, which already has a box for physics.
    if (!c.mOwner)
      subject->SetRigidMesh(donk->mRigidMesh);
    mEntities[0]->mEverMoves = c.mEverMoves ? 1 : 0;
    subject->mUseInPhysicsEngine = 1;
    subject->AddToPhysics();
    EXPECT_EQ(gActors.mIsStatic, c.mStatic);
    // With an owner the actor is created at the entity's x of 3, without one at the origin.
    EXPECT_EQ(gActors.mPosition.mX, c.mOwner ? 3.0f : 0.0f);
    ASSERT_EQ(subject->mPhActor, mScene.mActors.back().get());
    subject->AddPhysicsForce(ZCVector3(0, 0, 1));
    subject->RemoveFromPhysics();
    EXPECT_EQ(subject->mPhActor, nullptr);
  }
  // Three cases with one force and one release each make 6. Creating the actors added nothing to
  // the count.
  EXPECT_EQ(gActors.mOtherCalls, 6);
  gActors.mRefuse = true;
  donk->mUseInPhysicsEngine = 1;
  donk->AddToPhysics();
  // A refused actor takes the donk out of physics, just as a missing runtime does in the game.
  EXPECT_FALSE(donk->mUseInPhysicsEngine);
}

TEST_F(RigidMeshDonkTest, WorldTrianglesFaceAgainstTheDirectionAndTakeZeroCoordinatesWithoutAny)
{
  ZORigidMeshDonk* donk = MeshDonk({}, 1);
  ZCMeshSection& section = donk->mRigidMesh->mMeshSections[0];
  // A second triangle facing the other way and two stray indices (no whole triangle).
  for (int32 index : {0, 2, 1, 0, 1})
    section.mIndices.Append(index);
  mEntities[0]->mLocation = ZCVector3(0, 0, 10);
  mEntities[0]->UpdateTransforms();
  ZUArray<ZCTexturedTriangle> all;
  // Without a direction both facings are kept.
  donk->GetWorldTriangles(all, nullptr, 0.0f);
  ASSERT_EQ(all.GetLength(), 2);
  EXPECT_TRUE(all[0].mTriangle.A.IsAlmostEqual(ZCVector3(0, 0, 10)));
  EXPECT_EQ(all[0].mUVs[1].mX, 0.0f);
  // The triangle with normal (0,0,1) gives a dot product of -1 with this direction and stays,
  // while the reversed one gives +1 and is dropped.
  const ZCVector3 down(0, 0, -1);
  ZUArray<ZCTexturedTriangle> facing;
  donk->GetWorldTriangles(facing, &down, 0.0f);
  ASSERT_EQ(facing.GetLength(), 1);
  EXPECT_TRUE(facing[0].mTriangle.normal.IsAlmostEqual(ZCVector3(0, 0, 1)));
  all.Clear();
  facing.Clear();

  // The first triangle meeting a box gives its world normal; a box apart from the mesh, none.
  ZCVector3 normal;
  // The box spans z 9.9 to 10.1 around the raised mesh. Both triangles lie in it, and the first in
  // index order supplies the upward normal.
  EXPECT_TRUE(donk->GetFirstTriangleNormalInBox(ZCBox3(ZCVector3(0.2f, 0.2f, 10.0f), 0.1f), normal));
  EXPECT_TRUE(normal.IsAlmostEqual(ZCVector3(0, 0, 1)));
  // This box would meet the mesh in its local space, where it lies at z 0, so the miss shows that
  // the test is made in world space.
  EXPECT_FALSE(donk->GetFirstTriangleNormalInBox(ZCBox3(ZCVector3(0.2f, 0.2f, 0.0f), 0.1f), normal));
}
}  // namespace
