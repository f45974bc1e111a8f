// A two-bone strip on the Bullet runtime: its actors fall and its joint holds the child to the
// parent while a push turns it, and switched back to the animation both actors are kinematic and
// carried along with the animated pose.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/mesh/BonePhysics.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/physics/PhysicsRuntime.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/physics/PhysicsRuntimeSupport.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
// Builds a small skinned mesh in code, lets the real runtime simulate it, then hands it back to
// the animation. SetUp starts the runtime and puts a new scene in the universe, and the test
// spawns an owner and calls MakeStrip, after which the donk holds its actors and joint.
// WorldAnchor then measures both sides of the joint from the actors' current poses. TearDown
// undoes this in reverse: the donk leaves physics while the scene still exists, then the scene and
// the runtime go.
class RagdollTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // Emptied here and again in TearDown, so cached ini files pass neither into this test nor out
    // of it.
    gIniCache.mFiles.Clear();
    if (!ZTStartPhysicsRuntime())
      GTEST_SKIP() << "no physics runtime in this build";
    gPhysicsNoSubstanceLogged = true;
    // The frame time is a global, so it is kept for TearDown to put back. The test advances the
    // scene with its own 1/60 steps.
    mSavedFrameTime = gFrameDeltaTime;
    gFrameDeltaTime = 0.0f;
    mUniverse->mPhysicsEnvironment = ZPhCreateScene();
    ASSERT_NE(mUniverse->mPhysicsEnvironment, nullptr);
  }
  void TearDown() override
  {
    // Null when SetUp skipped or failed, or the test stopped before making the strip; TearDown
    // runs in those cases too.
    if (mDonk)
      mDonk->RemoveFromPhysics();
    ZTStopPhysicsRuntime(mUniverse ? &mUniverse->mPhysicsEnvironment : nullptr);
    gIniCache.mFiles.Clear();
    gFrameDeltaTime = mSavedFrameTime;
    ZTWorldTest::TearDown();
  }

  // Two bones along x (1 apart) high above the origin, a thin box on each, and one joint at the
  // point between them with swing limits of 45 degrees.
  ZOSkinnedMeshDonk* MakeStrip(ZEEntity* inOwner)
  {
    ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), mUniverse);
    for (int32 i = 0; i < 2; ++i)
    {
      ZCBone bone{};
      ZCMatrix local;
      // Each bone sits 1 along x from its parent, so the root is at x 1 and the tip at 1 + 1 = 2
      // in object space.
      local.SetFromTranslation(ZCVector3(1.0f, 0.0f, 0.0f));
      ZCMatrix parentObject;
      parentObject.SetIdentity();
      if (i > 0)
        parentObject = mesh->mBones[0].mReferenceObjectSpaceTransform;
      bone.SetFromParent(ZUID(i == 0 ? u"Root" : u"Tip"), i - 1, local, parentObject);
      bone.mMirrorBoneIndex = -1;
      bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
      bone.mReferenceParentSpaceTranslation = ZCVector3(1.0f, 0.0f, 0.0f);
      mesh->mBones.Append(bone);
    }
    ZOBonePhysics* physics = ZFCreateObjectOfClass<ZOBonePhysics>(ZUID(), mesh);
    physics->mSkinnedMesh = mesh;
    for (int32 i = 0; i < 2; ++i)
    {
      ZCPerBonePhysics entry;
      entry.mBoneIndex = i;
      ZCCollisionShapeBox box{};
      box.mType = ECSK_Box;
      box.mUseInPhysicsEngine = 1;
      box.mRotation = ZCEulerRot(0, 0, 0);
      box.mDimensions = ZCVector3(0.5f, 0.1f, 0.1f);
      entry.mCSD.mBoxes.Append(box);
      physics->mPerBonePhysics.Append(entry);
      // Entry i belongs to bone i, so this table and the entry's mBoneIndex must agree.
      physics->mBoneToPerBonePhysics.Append(int16(i));
    }
    ZCBonePhysicsJoint joint;
    joint.mBoneIndices[0] = 0;
    joint.mBoneIndices[1] = 1;
    joint.mJointInfo.mSwing1DegreeLimit = 45.0f;
    joint.mJointInfo.mSwing2DegreeLimit = 45.0f;
    // Both anchors name one point: 1 + 0.5 from the root and 2 - 0.5 from the tip are both x 1.5,
    // so the joint starts without a gap.
    joint.mJointInfo.mLocalAnchor[0] = ZCVector3(0.5f, 0.0f, 0.0f);
    joint.mJointInfo.mLocalAnchor[1] = ZCVector3(-0.5f, 0.0f, 0.0f);
    physics->mJoints.Append(joint);
    mesh->mBonePhysics = physics;

    ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), inOwner);
    donk->mSkinnedMesh = mesh;
    donk->mUseInPhysicsEngine = 1;
    donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    inOwner->AddVisibleDonk(donk);
    return donk;
  }
  // Reads the pose at the time of the call, so it has to be called again after a step.
  static ZCVector3 WorldAnchor(void* inActor, const ZCVector3& inLocal)
  {
    ZCMatrix pose;
    ZPhGetActorGlobalPose(inActor, pose);
    return pose.TransformPoint(inLocal);
  }

  ZOSkinnedMeshDonk* mDonk = nullptr;
  float mSavedFrameTime = 0.0f;
};

TEST_F(RagdollTest, TheChildFallsOnItsJointAndReturnsToTheAnimation)
{
  ZEEntity* owner =
      mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 20.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  owner->SetScale(ZCVector3(1.0f, 1.0f, 1.0f));
  // Set before MakeStrip, because the actors already exist when it returns.
  owner->mEverMoves = 1;
  owner->mMovementType = 1;
  mDonk = MakeStrip(owner);
  ASSERT_EQ(mDonk->mPhActors.GetLength(), 2);
  ASSERT_EQ(mDonk->mPhJoints.GetLength(), 1);
  void* parent = mDonk->mPhActors[0];
  void* child = mDonk->mPhActors[1];
  ASSERT_TRUE(parent && child);
  // Both fall; a push on the child's free end makes the joint carry it.
  ZPhAddActorForceAtLocalPos(child, ZCVector3(0.0f, 0.0f, 0.5f * ZPhGetActorMass(child) * 60.0f),
                             ZCVector3(0.5f, 0.0f, 0.0f));
  void* scene = mUniverse->mPhysicsEnvironment;
  const float startZ = WorldAnchor(child, ZCVector3(0.5f, 0.0f, 0.0f)).mZ;
  // The largest gap over the whole run is kept, so a joint that parts for one step and closes
  // again still fails.
  float worstGap = 0.0f;
  for (int step = 0; step < 60; ++step)
  {
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
    const ZCVector3 a = WorldAnchor(parent, ZCVector3(0.5f, 0.0f, 0.0f));
    const ZCVector3 b = WorldAnchor(child, ZCVector3(-0.5f, 0.0f, 0.0f));
    const ZCVector3 gap(a.mX - b.mX, a.mY - b.mY, a.mZ - b.mZ);
    worstGap = std::max(worstGap, gap.GetLength());
  }
  EXPECT_LT(worstGap, 0.05f);
  // A second of falling: about g / 2.
  const float fall = startZ - WorldAnchor(child, ZCVector3(0.5f, 0.0f, 0.0f)).mZ;
  // The push works upward, against the fall, so the bound is looser than the free-fall figure.
  EXPECT_GT(fall, 3.0f);

  // Back to the animation: both actors kinematic, carried to the animated pose.
  mDonk->SetPhysicsInfluence(0.0f);
  for (void* actor : {parent, child})
    EXPECT_TRUE(static_cast<ZUPhysicsActor*>(actor)->ReadBodyFlag(kPhysicsBodyKinematic));
  owner->mMovementType = 0;
  // Gives the kinematic actors their pose; the scene steps that follow carry them there.
  mDonk->UpdateBoneTransforms();
  for (int step = 0; step < 2; ++step)
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
  ZCVector3 position;
  ZPhGetActorGlobalPosition(child, position);
  // The owner's x 0 plus two bone offsets of 1. With z back at the spawn height of 20 after a fall
  // of more than 3, the position can only come from the animated pose.
  EXPECT_NEAR(position.mX, 2.0f, 1e-3f);
  EXPECT_NEAR(position.mZ, 20.0f, 1e-3f);
}
}  // namespace
