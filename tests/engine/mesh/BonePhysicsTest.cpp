// Bone physics on a recording runtime: one actor per entry at the bone's reference pose, joints
// looked up in entry order (one-sided ones anchored at the owner), actors that were not made,
// the ragdoll switch, bone-to-world motor joints and their drives, the physics composition, the
// owner following actor 0, line checks against the bones' boxes, the debug drawing of joints and
// shapes, and the editor's joint shaping.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/mesh/BonePhysics.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/DebugDraw.h"
#include "engine/world/Entities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/mesh/RigidMeshFixture.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"
#include "tools/zsectorgen/SectorWriter.h"

namespace
{
const ZCVector3 kOwnerAt(10.0f, 0.0f, 0.0f);

// Runs real mesh donks against a scene that records instead of simulating, so a test can place
// actors by hand and read back what the donk asked for. The order matters: bones, entries and
// joints go into the mesh first, then MakeDonk enters the scene and creates actors and joints from
// them.
class BonePhysicsTest : public ZTRigidMeshTest
{
protected:
  void SetUp() override
  {
    ZTRigidMeshTest::SetUp();
    mSavedExternal = gUseExternalPhysicsEngine;
    gUseExternalPhysicsEngine = 1;
    mSavedEditor = gIsEditor;
    gIsEditor = 0;
    mSavedFrameTime = gFrameDeltaTime;
    gFrameDeltaTime = 0.0f;
    // The scene must be in place before the first donk is made, since joining the universe is what
    // creates its actors.
    mUniverse->mPhysicsEnvironment = &mScene;
    mOwner = mUniverse->SpawnEntity(ZEEntity::sClass, kOwnerAt, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    mOwner->SetScale(ZCVector3(1.0f, 1.0f, 1.0f));
    // These two settings choose the usual case: the owner can move, so actors are dynamic, but
    // physics does not move it, so they start out kinematic. Tests that need static actors or an
    // owner driven by physics change them before MakeDonk.
    mOwner->mEverMoves = 1;
    mOwner->mMovementType = 0;
    ZRResetDebugDraw();
  }
  void TearDown() override
  {
    // The donks leave the scene before it goes.
    for (ZOSkinnedMeshDonk* donk : mDonks)
      donk->RemoveFromPhysics();
    // mScene is a member of this fixture, so the universe must let go of its address before the
    // fixture ends. Many tests have already called RemoveFromPhysics on their donks, so the loop
    // above relies on a second call being harmless.
    mUniverse->mPhysicsEnvironment = nullptr;
    ZRResetDebugDraw();
    gFrameDeltaTime = mSavedFrameTime;
    gIsEditor = mSavedEditor;
    gUseExternalPhysicsEngine = mSavedExternal;
    ZTRigidMeshTest::TearDown();
  }

  // A chain of three bones, each 1 along x from its parent (bone k at x = k + 1), with bone
  // physics: a box (half extent 0.25) per entry bone, mBoneToPerBonePhysics as given.
  ZOSkinnedMesh* MakeMesh(std::initializer_list<int32> inEntryBones, std::initializer_list<int16> inBoneToEntry)
  {
    ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), mUniverse);
    for (int32 i = 0; i < 3; ++i)
    {
      ZCBone bone{};
      ZCMatrix local;
      local.SetFromTranslation(ZCVector3(1.0f, 0.0f, 0.0f));
      ZCMatrix parentObject;
      parentObject.SetIdentity();
      // The parent's object-space matrix is needed to place a child. With a local step of 1 along
      // x the bones end up at x = 1, 2 and 3, and the root keeps the identity as its parent.
      if (i > 0)
        parentObject = mesh->mBones[i - 1].mReferenceObjectSpaceTransform;
      const ZChar name[] = {u'B', ZChar(u'0' + i), 0};
      bone.SetFromParent(ZUID(name), i - 1, local, parentObject);
      bone.mMirrorBoneIndex = -1;
      bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
      bone.mReferenceParentSpaceTranslation = ZCVector3(1.0f, 0.0f, 0.0f);
      mesh->mBones.Append(bone);
    }
    ZOBonePhysics* physics = ZFCreateObjectOfClass<ZOBonePhysics>(ZUID(), mesh);
    physics->mSkinnedMesh = mesh;
    // The bones are taken as given, without a check against the mesh, so a test can pass an index
    // such as 7 or name a bone twice.
    for (int32 bone : inEntryBones)
    {
      ZCPerBonePhysics entry;
      entry.mBoneIndex = bone;
      ZCCollisionShapeBox box{};
      box.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
      box.mRotation = ZCEulerRot(0, 0, 0);
      box.mUseInPhysicsEngine = 1;
      box.mType = ECSK_Box;
      box.mDimensions = ZCVector3(0.25f, 0.25f, 0.25f);
      entry.mCSD.mBoxes.Append(box);
      physics->mPerBonePhysics.Append(entry);
    }
    // The map from bone to entry is separate from the entry list and is not derived from it, with
    // -1 for a bone without an entry. A test must pass one that agrees with its entries, such as
    // {0, 1, -1} for entries on bones 0 and 1.
    for (int16 entry : inBoneToEntry)
      physics->mBoneToPerBonePhysics.Append(entry);
    mesh->mBonePhysics = physics;
    // The bounds have to contain the bones' boxes, which reach x = 3.25 at bone 2, because a line
    // check gives up early on a segment that misses them.
    mesh->mBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 4.0f, 1.0f, 1.0f);
    return mesh;
  }
  // The two anchors name one point for neighbouring bones: bone 0 at x 1 plus 0.5, and bone 1 at x
  // 2 minus 0.5, are both 1.5. Call this before MakeDonk, because joints are created when the donk
  // enters the scene.
  static void AddJoint(ZOSkinnedMesh* inMesh, int16 inBone0, int16 inBone1)
  {
    ZCBonePhysicsJoint joint;
    joint.mBoneIndices[0] = inBone0;
    joint.mBoneIndices[1] = inBone1;
    joint.mJointInfo.mSwing1DegreeLimit = 45.0f;
    joint.mJointInfo.mSwing2DegreeLimit = 45.0f;
    joint.mJointInfo.mLocalAnchor[0] = ZCVector3(0.5f, 0.0f, 0.0f);
    joint.mJointInfo.mLocalAnchor[1] = ZCVector3(-0.5f, 0.0f, 0.0f);
    inMesh->mBonePhysics->mJoints.Append(joint);
  }
  // A donk of the owner (or of no entity, at inLocation) in the physics scene.
  ZOSkinnedMeshDonk* MakeDonk(ZOSkinnedMesh* inMesh, bool inOwned = true, int32 inMotors = 0,
                              const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(
        ZUID(), inOwned ? static_cast<ZOObject*>(mOwner) : static_cast<ZOObject*>(mUniverse));
    donk->mSkinnedMesh = inMesh;
    // Everything from here to the scale is read while the donk joins the world, so it must be set
    // before AddVisibleDonk or AddToWorld. Setting the motor switch later would leave the donk
    // without its bone-to-world joints.
    donk->mUseInPhysicsEngine = 1;
    donk->mShouldUseJointMotors = inMotors;
    donk->mLocation = inLocation;
    donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    mDonks.push_back(donk);
    if (inOwned)
      mOwner->AddVisibleDonk(donk);
    else
      donk->AddToWorld();
    inMesh->mBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 4.0f, 1.0f, 1.0f);
    return donk;
  }
  ZTRecordingActor* Actor(ZOSkinnedMeshDonk* inDonk, int32 inEntry) const
  {
    return inDonk->mPhActors.IsValidIndex(inEntry) ? mScene.ActorOf(inDonk->mPhActors[inEntry]) : nullptr;
  }
  // The calls are copied in the order they were drawn, so a test can tell shapes apart by index,
  // and the copies outlive a ZRResetDebugDraw.
  std::vector<ZCDebugDrawShapeCall> ShapesOfKind(int32 inKind) const
  {
    std::vector<ZCDebugDrawShapeCall> out;
    for (const ZCDebugDrawShapeCall& call : gDebugDrawShapeCalls)
      if (call.mKind == inKind)
        out.push_back(call);
    return out;
  }

  ZTRecordingScene mScene;
  ZEEntity* mOwner = nullptr;
  std::vector<ZOSkinnedMeshDonk*> mDonks;

private:
  int32 mSavedExternal = 0;
  int32 mSavedEditor = 0;
  float mSavedFrameTime = 0.0f;
};

// The do-while makes the three checks one statement, so the macro also works under an if without
// braces, as the swing handle test uses it. The first argument is evaluated three times, so it
// should have no side effects.
#define ZT_EXPECT_BONE_VEC3(v, x, y, z)   \
  do                                   \
  {                                    \
    EXPECT_NEAR((v).mX, (x), 1e-4f);   \
    EXPECT_NEAR((v).mY, (y), 1e-4f);   \
    EXPECT_NEAR((v).mZ, (z), 1e-4f);   \
  } while (0)

TEST_F(BonePhysicsTest, OneActorPerEntryAtTheBonesReferencePose)
{
  const struct
  {
    int32 mEverMoves;
    bool mStatic;
  } cases[] = {{1, false}, {0, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mEverMoves);
    mOwner->mEverMoves = c.mEverMoves;
    // Entry 2 names a bone the mesh does not have.
    ZOSkinnedMeshDonk* donk = MakeDonk(MakeMesh({0, 1, 7}, {0, 1, -1}));
    // The list keeps one slot per entry, and the slot of an entry without a bone stays null. Other
    // code can then use the entry index directly as actor index.
    ASSERT_EQ(donk->mPhActors.GetLength(), 3);
    EXPECT_EQ(donk->mPhActors[2], nullptr);
    for (int32 i = 0; i < 2; ++i)
    {
      ZTRecordingActor* actor = Actor(donk, i);
      ASSERT_NE(actor, nullptr);
      ZT_EXPECT_BONE_VEC3(actor->mPosition, kOwnerAt.mX + float(i + 1), 0.0f, 0.0f);
      // The sub index ties an actor back to its entry, which is how a physics result can be traced
      // to a bone.
      EXPECT_EQ(actor->SubIndex(), i);
      EXPECT_EQ(actor->mIsStatic, c.mStatic);
      // The owner is not moved by physics: the actors follow the animation.
      if (!c.mStatic)
      {
        EXPECT_TRUE(actor->ReadBodyFlag(kPhysicsBodyKinematic));
      }
    }
    // The donk's own actors never collide with each other.
    EXPECT_EQ(mScene.GetActorPairFlags(Actor(donk, 0), Actor(donk, 1)) & kPhysicsPairIgnore, kPhysicsPairIgnore);
    donk->RemoveFromPhysics();
    // The second round makes another donk in the same scene, so the first must leave nothing
    // behind, neither in its own list nor in the scene.
    EXPECT_TRUE(donk->mPhActors.IsEmpty());
    EXPECT_TRUE(mScene.mActors.empty());
  }
}

TEST_F(BonePhysicsTest, JointsFindTheirActorsInEntryOrderAndAnchorAMissingSideAtTheOwner)
{
  const struct
  {
    const char* mName;
    bool mOwned;
    ZCVector3 mWorldAnchor;
  } cases[] = {{"owned", true, kOwnerAt}, {"no owner", false, ZCVector3(3.0f, 4.0f, 5.0f)}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Entry 2 repeats bone 0: the first entry of a bone is the one joints use.
    ZOSkinnedMesh* mesh = MakeMesh({0, 1, 0}, {0, 1, -1});
    AddJoint(mesh, 0, 1);   // two actors
    AddJoint(mesh, 1, 2);   // bone 2 has no entry: the world on side 1
    AddJoint(mesh, 2, 2);   // the world on both sides: not made
    AddJoint(mesh, 99, 0);  // a bone the mesh does not have: the world on side 0
    ZOSkinnedMeshDonk* donk = MakeDonk(mesh, c.mOwned, 0, c.mWorldAnchor);
    // Four joints are stored and three are made. The one with the world on both sides is dropped
    // without leaving a gap, so index 2 here is stored joint 3.
    ASSERT_EQ(donk->mPhJoints.GetLength(), 3);
    ASSERT_EQ(mScene.mJoints.size(), 3u);
    const struct
    {
      ZUPhysicsActor* mActors[2];
      bool mWorldSide[2];
    } expected[] = {{{Actor(donk, 0), Actor(donk, 1)}, {false, false}},
                    {{Actor(donk, 1), nullptr}, {false, true}},
                    {{nullptr, Actor(donk, 0)}, {true, false}}};
    for (int32 j = 0; j < 3; ++j)
    {
      SCOPED_TRACE(j);
      const ZCPhysicsD6JointDescription& d = mScene.JointOf(donk->mPhJoints[j])->mDescription;
      for (int32 side = 0; side < 2; ++side)
      {
        EXPECT_EQ(d.mActors[side], expected[j].mActors[side]);
        // A side without an actor is fixed in world space, so its stored bone-local anchor cannot
        // be used. The owner's location replaces it or, for a donk without an entity, the donk's
        // own location. A side with an actor keeps the stored 0.5 or -0.5.
        const ZCVector3 anchor = expected[j].mWorldSide[side] ? c.mWorldAnchor
                                                              : ZCVector3(side == 0 ? 0.5f : -0.5f, 0.0f, 0.0f);
        ZT_EXPECT_BONE_VEC3(d.mLocalAnchor[side], anchor.mX, anchor.mY, anchor.mZ);
      }
    }
    // The data keeps its own anchors.
    EXPECT_FLOAT_EQ(mesh->mBonePhysics->mJoints[1].mJointInfo.mLocalAnchor[1].mX, -0.5f);
    // The joints go before the actors they hold.
    mScene.mLog.clear();
    donk->RemoveFromPhysics();
    EXPECT_TRUE(mScene.mJoints.empty());
    EXPECT_EQ(mScene.mLog, (std::vector<std::string>{"release joint", "release joint", "release joint",
                                                     "release actor", "release actor", "release actor"}));
  }
}

TEST_F(BonePhysicsTest, ActorsThatWereNotMadeAreSkipped)
{
  const struct
  {
    const char* mName;
    std::set<intptr_t> mRefused;
    size_t mJoints;
    // The joint has two sides, so with one actor refused it is still made, with the world in place
    // of the missing one. With both refused nothing is left to join. A motor joint needs its own
    // actor, so their number equals the number of actors made.
    int mMotorJoints;
  } cases[] = {{"first refused", {0}, 1, 1}, {"both refused", {0, 1}, 0, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The scene refuses to make actors with these sub indices, which are entry indices. It must be
    // told before MakeDonk, where the actors are requested.
    mScene.mRefusedSubIndices = c.mRefused;
    ZOSkinnedMesh* mesh = MakeMesh({0, 1}, {0, 1, -1});
    AddJoint(mesh, 0, 1);
    ZOSkinnedMeshDonk* donk = MakeDonk(mesh, true, 1);
    EXPECT_EQ(donk->mPhActors[0], nullptr);
    EXPECT_EQ(size_t(donk->mPhJoints.GetLength()), c.mJoints);
    int motorJoints = 0;
    for (void* joint : donk->mPhBoneToWorldJoints)
      motorJoints += joint ? 1 : 0;
    EXPECT_EQ(motorJoints, c.mMotorJoints);
    // Pose moves, drives, flags and the owner update all pass over the missing actor.
    const ZCVector3 before = mOwner->mLocation;
    donk->SetPhysicsInfluence(0.5f);
    donk->SetActorsGravityDisabled(1);
    donk->SetPhysicsPose();
    donk->UpdateBoneTransforms();
    donk->UpdateOwnerFromPhysics();
    ZT_EXPECT_BONE_VEC3(mOwner->mLocation, before.mX, before.mY, before.mZ);
    donk->RemoveFromPhysics();
  }
}

TEST_F(BonePhysicsTest, PhysicsInfluenceIsTheRagdollSwitch)
{
  ZOSkinnedMeshDonk* donk = MakeDonk(MakeMesh({0, 1}, {0, 1, -1}));
  // Any influence other than 0, even a negative one, releases the actors from the animation, and 0
  // makes them kinematic again. The value is stored as given, not clamped. The list returns to 0
  // at its end to show that the switch works in both directions.
  const struct
  {
    float mInfluence;
    bool mKinematic;
  } cases[] = {{0.5f, false}, {0.0f, true}, {1.0f, false}, {-1.0f, false}, {0.0f, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mInfluence);
    donk->SetPhysicsInfluence(c.mInfluence);
    EXPECT_EQ(donk->mPhysicsInfluence, c.mInfluence);
    for (int32 i = 0; i < 2; ++i)
      EXPECT_EQ(Actor(donk, i)->ReadBodyFlag(kPhysicsBodyKinematic), c.mKinematic);
  }
  donk->SetActorsGravityDisabled(1);
  EXPECT_TRUE(Actor(donk, 1)->ReadBodyFlag(kPhysicsBodyDisableGravity));
}

TEST_F(BonePhysicsTest, BoneToWorldJointsDriveTheActorsTowardTheAnimatedPose)
{
  for (int32 editor : {0, 1})
  {
    SCOPED_TRACE(editor);
    ZOSkinnedMesh* mesh = MakeMesh({0, 1}, {0, 1, -1});
    ZCJointMotorParams params;
    params.mLinearDrive = 100.0f;
    params.mAngularDrive = 200.0f;
    params.mDampingFactor = 3.0f;
    // Motor parameters are looked up by bone, and this list covers bone 0 alone. Bone 1 has to get
    // its drive without them: 60000 for both springs and 2000 for damping, with its mass set to 2.
    mesh->mBonePhysics->mJointMotorParams.Append(params);  // bone 0 only
    ZOSkinnedMeshDonk* donk = MakeDonk(mesh, true, 1);
    Actor(donk, 1)->mMass = 2.0f;

    // One joint info per bone: free, unbreakable, anchors at the origins, standard axes.
    ASSERT_EQ(donk->mBoneToWorldJointInfos.GetLength(), 3);
    ASSERT_EQ(donk->mPhBoneToWorldJoints.GetLength(), 3);
    for (const ZCPhysicsJointInfo& info : donk->mBoneToWorldJointInfos)
    {
      // -1 stands for "no limit" here, both for a swing angle and for the torque that would break
      // the joint.
      EXPECT_EQ(info.mSwing1DegreeLimit, -1.0f);
      EXPECT_EQ(info.mMaxTorqueToBreak, -1.0f);
      ZT_EXPECT_BONE_VEC3(info.mLocalAxis[1], 1.0f, 0.0f, 0.0f);
      ZT_EXPECT_BONE_VEC3(info.mLocalNormal[0], 0.0f, 1.0f, 0.0f);
    }
    // Slots are per bone, not per entry. Bone 2 has no entry, hence no actor to drive, and its
    // slot stays null.
    EXPECT_EQ(donk->mPhBoneToWorldJoints[2], nullptr);
    // Side 0 is the world and side 1 the actor, so the drive position below is a place in world
    // space: 10 + 1 for bone 0 and 10 + 2 for bone 1.
    EXPECT_EQ(mScene.JointOf(donk->mPhBoneToWorldJoints[1])->mDescription.mActors[0], nullptr);
    EXPECT_EQ(mScene.JointOf(donk->mPhBoneToWorldJoints[1])->mDescription.mActors[1], Actor(donk, 1));

    // The editor flag is raised just around the update, and the recorded drawing is cleared first,
    // so the shapes counted below come from this one call.
    gIsEditor = editor;
    ZRResetDebugDraw();
    donk->UpdateBoneTransforms();
    gIsEditor = 0;
    const struct
    {
      float mSpring;
      float mAngular;
      float mDamping;
      float mX;
    } expected[] = {{100.0f, 200.0f, 3.0f, 11.0f}, {60000.0f, 60000.0f, 2000.0f, 12.0f}};
    for (int32 i = 0; i < 2; ++i)
    {
      SCOPED_TRACE(i);
      const ZCPhysicsD6JointDescription& d = mScene.JointOf(donk->mPhBoneToWorldJoints[i])->mDescription;
      EXPECT_FLOAT_EQ(d.mXDrive.mSpring, expected[i].mSpring);
      EXPECT_FLOAT_EQ(d.mZDrive.mDamping, expected[i].mDamping);
      EXPECT_FLOAT_EQ(d.mSlerpDrive.mSpring, expected[i].mAngular);
      EXPECT_FLOAT_EQ(d.mTwistDrive.mDamping, expected[i].mDamping);
      ZT_EXPECT_BONE_VEC3(d.mDrivePosition, expected[i].mX, 0.0f, 0.0f);
    }
    // In the editor each driven bone shows a sphere and three arrows at its target.
    EXPECT_EQ(ShapesOfKind(EDDS_Sphere).size(), editor ? 2u : 0u);
    EXPECT_EQ(ShapesOfKind(EDDS_Arrow).size(), editor ? 6u : 0u);

    // A bone that ignores its motor keeps its joint but gets no new drive.
    mesh->mBonePhysics->mPerBonePhysics[1].mShouldIgnoreJointMotor = 1;
    ZCPhysicsD6JointDescription& d1 = mScene.JointOf(donk->mPhBoneToWorldJoints[1])->mDescription;
    // d1 refers to the live recorded description. Setting its spring to 0 makes a new drive
    // visible, because an update that still drove this bone would write 60000 back.
    d1.mXDrive.mSpring = 0.0f;
    donk->UpdateBoneTransforms();
    EXPECT_EQ(d1.mXDrive.mSpring, 0.0f);
    EXPECT_NE(donk->mPhBoneToWorldJoints[1], nullptr);
    donk->RemoveFromPhysics();
  }
}

TEST_F(BonePhysicsTest, ThePoseBlendsTheAnimationWithTheActorsByTheInfluence)
{
  // Actor 0 stands 4 above its animated place (bone 0 at x 1 in the donk).
  const struct
  {
    const char* mName;
    float mInfluence;
    int32 mMovementType;
    bool mBlends;
    float mBone0Y;
  } cases[] = {
      {"animation only: actors follow", 0.0f, 0, false, 0.0f},
      {"owner moved by physics", 0.0f, 1, true, 0.0f},
      {"a quarter", 0.25f, 0, true, 1.0f},
      {"physics alone", 2.0f, 0, true, 8.0f},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mOwner->mMovementType = c.mMovementType;
    ZOSkinnedMeshDonk* donk = MakeDonk(MakeMesh({0}, {0, -1, -1}));
    // The member is written directly instead of through SetPhysicsInfluence, so the actors'
    // kinematic flags stay as they were and the test covers the blend alone.
    donk->mPhysicsInfluence = c.mInfluence;
    ZTRecordingActor* actor = Actor(donk, 0);
    actor->mPosition = ZCVector3(kOwnerAt.mX + 1.0f, 4.0f, 0.0f);
    // The actor may already have been moved while the donk was set up, so the test compares
    // against this count instead of a fixed number.
    const int movesBefore = actor->mMoves;
    donk->UpdateBoneTransforms();
    ZT_EXPECT_BONE_VEC3(donk->mObjectSpaceBoneTransforms[0].GetTranslation(), 1.0f, c.mBone0Y, 0.0f);
    // A bone without an actor takes its parent's blended pose.
    ZT_EXPECT_BONE_VEC3(donk->mObjectSpaceBoneTransforms[1].GetTranslation(), 2.0f, c.mBone0Y, 0.0f);
    // The skinning matrix of a bone at its reference place is the identity's translation.
    EXPECT_NEAR(donk->mVertTransformBoneMatrix[0].GetTranslation().mY, c.mBone0Y, 1e-4f);
    if (!c.mBlends)
    {
      // Without a blend the flow is the other way round: the animated pose is sent to the actor as
      // a single move, to 10 + 1 along x and back down to y 0.
      EXPECT_EQ(actor->mMoves, movesBefore + 1);
      ZT_EXPECT_BONE_VEC3(actor->mMoveTarget, kOwnerAt.mX + 1.0f, 0.0f, 0.0f);
    }
    else
    {
      EXPECT_EQ(actor->mMoves, movesBefore);
    }
    donk->RemoveFromPhysics();
  }
}

TEST_F(BonePhysicsTest, TheOwnerFollowsActorZero)
{
  ZOSkinnedMeshDonk* donk = MakeDonk(MakeMesh({0, 1}, {0, 1, -1}));
  // The actor is put somewhere else by hand, as a simulation step would do. The owner is then
  // placed so that its root bone meets the actor: 20 - 1 = 19 along x, with y and z taken over
  // unchanged.
  Actor(donk, 0)->mPosition = ZCVector3(20.0f, 5.0f, 1.0f);
  donk->UpdateOwnerFromPhysics();
  // Actor 0 is the root bone, which sits 1 along x from the entity.
  ZT_EXPECT_BONE_VEC3(mOwner->mLocation, 19.0f, 5.0f, 1.0f);
}

TEST_F(BonePhysicsTest, LineChecksHitTheBonesBoxesAndKeepTheClosestLast)
{
  ZOSkinnedMeshDonk* donk = MakeDonk(MakeMesh({0, 1}, {0, 1, -1}));
  const ZCVector3 left(kOwnerAt.mX - 5.0f, 0.0f, 0.0f);
  const ZCVector3 right(kOwnerAt.mX + 5.0f, 0.0f, 0.0f);
  const struct
  {
    const char* mName;
    ZCVector3 mStart;
    ZCVector3 mEnd;
    uint32 mFlags;
    std::vector<int32> mBones;
  } cases[] = {
      {"all hits, entry order", left, right, 0x0, {0, 1}},
      {"closest only, nearest first", left, right, 0x1, {0}},
      {"closest only, farthest first", right, left, 0x1, {0, 1}},
      {"outside the donk's bounds", ZCVector3(0.0f, 9.0f, 0.0f), ZCVector3(30.0f, 9.0f, 0.0f), 0x1, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZUArray<ZCHitRecord> hits;
    EXPECT_EQ(donk->LineCheckBones(c.mStart, c.mEnd, c.mFlags, hits), !c.mBones.empty());
    ASSERT_EQ(size_t(hits.GetLength()), c.mBones.size());
    for (int32 i = 0; i < hits.GetLength(); ++i)
    {
      EXPECT_EQ(hits[i].mBoneIndex, c.mBones[i]);
      EXPECT_EQ(hits[i].mHitDonk, donk);
    }
    ZCHitRecord first{};
    EXPECT_EQ(donk->LineCheckFirst(c.mStart, c.mEnd, c.mFlags, first), !c.mBones.empty());
    if (!c.mBones.empty())
    {
      // LineCheckFirst gives the last record of the full list. That is the closest hit with flag
      // 0x1. Without the flag it is simply the last entry hit, which from the left is bone 1
      // although bone 0 is nearer.
      EXPECT_EQ(first.mBoneIndex, c.mBones.back());
    }
  }
  // From the right with closest-only, the last hit is bone 1's near face.
  ZUArray<ZCHitRecord> hits;
  ASSERT_TRUE(donk->LineCheckBones(right, left, 0x1, hits));
  EXPECT_NEAR(hits[1].mLocation.mX, kOwnerAt.mX + 2.25f, 1e-4f);
  // The segment is 10 long and starts 5 to the right of the owner. The near face of bone 1's box
  // is at 2 + 0.25, so the fraction travelled is 2.75 / 10 = 0.275.
  EXPECT_NEAR(hits[1].mTParam, (5.0f - 2.25f) / 10.0f, 1e-5f);
  // No normal is worked out for these hits, and the field comes back as zero. Callers cannot use
  // it as a surface direction.
  ZT_EXPECT_BONE_VEC3(hits[1].mNormal, 0.0f, 0.0f, 0.0f);
  EXPECT_LT(hits[1].mTParam, hits[0].mTParam);

  // The world bounds go in yellow, each box in cyan, the segment as an arrow with 0x10.
  ZRResetDebugDraw();
  hits.Clear();
  donk->LineCheckBones(left, right, 0x10, hits);
  const std::vector<ZCDebugDrawShapeCall> arrows = ShapesOfKind(EDDS_Arrow);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].mColor.mB, 192);
  EXPECT_EQ(arrows[0].mSize, 1.0f);
}

TEST_F(BonePhysicsTest, ARotatedBoxIsTestedExactly)
{
  ZOSkinnedMesh* mesh = MakeMesh({1}, {-1, 0, -1});
  // The entry's box is changed through a reference before the donk is made, so actor and line
  // check use the same thin, turned box.
  ZCCollisionShapeBox& box = mesh->mBonePhysics->mPerBonePhysics[0].mCSD.mBoxes[0];
  box.mDimensions = ZCVector3(1.0f, 0.1f, 0.1f);
  // Angles count 65536 to a full turn, so 8192 is 45 degrees.
  box.mRotation = ZCEulerRot(0, 8192, 0);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh);
  ZCMatrix boxToWorld;
  boxToWorld.SetFromTranslationAndEulerRot(ZCVector3(kOwnerAt.mX + 2.0f, 0.0f, 0.0f), box.mRotation);
  // Along the box's own third axis, at (0.6, 0.3) in its frame: outside the thin box, inside
  // its world axis-aligned bounds.
  const ZCVector3 start = boxToWorld.TransformPoint(ZCVector3(0.6f, 0.3f, -5.0f));
  const ZCVector3 end = boxToWorld.TransformPoint(ZCVector3(0.6f, 0.3f, 5.0f));
  ZCBox3 bounds(-1.0f, -0.1f, -0.1f, 1.0f, 0.1f, 0.1f);
  bounds.Transform(boxToWorld);
  ZCVector3 point;
  ZCVector3 normal;
  float t = 0.0f;
  // This is a control: the same segment does hit the axis-aligned bounds of the turned box. The
  // miss expected below therefore has to come from a test in the box's own frame.
  ASSERT_TRUE(bounds.PerformAALineSegIntersectCheck(start, end, point, t, normal));
  ZUArray<ZCHitRecord> hits;
  EXPECT_FALSE(donk->LineCheckBones(start, end, 0x0, hits));
  // Through the box's centre line it hits.
  EXPECT_TRUE(donk->LineCheckBones(boxToWorld.TransformPoint(ZCVector3(0.6f, 0.0f, -5.0f)),
                                   boxToWorld.TransformPoint(ZCVector3(0.6f, 0.0f, 5.0f)), 0x0, hits));
  EXPECT_EQ(hits[0].mBoneIndex, 1);
}

TEST_F(BonePhysicsTest, JointsAndShapesAreDrawnInTheirColours)
{
  ZOSkinnedMesh* mesh = MakeMesh({0, 1}, {0, 1, -1});
  AddJoint(mesh, 0, 1);
  // Both swings are made free (-1), which is drawn as one full sphere and accounts for the third
  // sphere below.
  mesh->mBonePhysics->mJoints[0].mJointInfo.mSwing1DegreeLimit = -1.0f;
  mesh->mBonePhysics->mJoints[0].mJointInfo.mSwing2DegreeLimit = -1.0f;
  AddJoint(mesh, 0, 5);  // a bone outside the mesh: not drawn
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh);
  ZRResetDebugDraw();
  donk->DrawJoints();
  const std::vector<ZCDebugDrawShapeCall> spheres = ShapesOfKind(EDDS_Sphere);
  ASSERT_EQ(spheres.size(), 3u);
  // The anchors (radius S / 8) in colours 0 and 1, then the free swing's sphere (radius S).
  EXPECT_EQ(spheres[0].mSize, 0.125f);
  EXPECT_EQ(spheres[0].mColor.mR, 200);
  EXPECT_EQ(spheres[0].mColor.mG, 200);
  EXPECT_EQ(spheres[1].mColor.mR, 128);
  // Side 1's anchor is seen from bone 1: owner 10, plus bone 2, minus 0.5 gives 11.5.
  ZT_EXPECT_BONE_VEC3(spheres[1].mA, kOwnerAt.mX + 1.5f, 0.0f, 0.0f);
  EXPECT_EQ(spheres[2].mSize, 1.0f);
  EXPECT_EQ(spheres[2].mSegments, 20);
  const std::vector<ZCDebugDrawShapeCall> arrows = ShapesOfKind(EDDS_Arrow);
  // Each side of the joint draws three arrows, for axis, normal and binormal. Index 0 is thus the
  // first of side 0 and index 5 the last of side 1.
  ASSERT_EQ(arrows.size(), 6u);
  // Side 0's axis in colour 2 (200, 0, 0), side 1's binormal in colour 7 (0, 0, 255).
  EXPECT_EQ(arrows[0].mColor.mR, 200);
  EXPECT_EQ(arrows[0].mSize, 0.25f);
  EXPECT_EQ(arrows[5].mColor.mB, 255);
  EXPECT_EQ(arrows[5].mColor.mR, 0);

  ZRResetDebugDraw();
  donk->DrawCollisionShapes();
  const std::vector<ZCDebugDrawShapeCall> boxes = ShapesOfKind(EDDS_OrientedBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].mColor.mR, 255);
  EXPECT_EQ(boxes[1].mColor.mG, 0);
  ZT_EXPECT_BONE_VEC3(boxes[1].mMatrix.GetTranslation(), kOwnerAt.mX + 2.0f, 0.0f, 0.0f);
}

TEST_F(BonePhysicsTest, EditorHandlesAndSyncFollowTheJointsLimits)
{
  ZOSkinnedMesh* mesh = MakeMesh({0, 1}, {0, 1, -1});
  AddJoint(mesh, 0, 1);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh);
  // This is a copy, so syncing and the limit changes below do not touch the joint stored in the
  // mesh.
  ZCBonePhysicsJoint joint = mesh->mBonePhysics->mJoints[0];
  joint.mJointInfo.mLocalAxis[0] = ZCVector3(2.0f, 0.0f, 0.0f);
  joint.mJointInfo.mLocalNormal[0] = ZCVector3(0.0f, 1.0f, 0.0f);
  joint.mJointInfo.mLocalAxis[1] = ZCVector3(1.0f, 0.0f, 0.0f);
  joint.mJointInfo.mLocalNormal[1] = ZCVector3(0.0f, 1.0f, 0.0f);
  // Side 1 is the source and side 0 is rewritten from it. The axis of side 0 starts as (2, 0, 0)
  // and ends as (1, 0, 0), side 1's axis, since the two bones are not turned against each other.
  joint.SyncAll(donk);
  // Bone 1 stands 1 further along x: its anchor -0.5 is bone 0's 0.5.
  ZT_EXPECT_BONE_VEC3(joint.mJointInfo.mLocalAnchor[0], 0.5f, 0.0f, 0.0f);
  ZT_EXPECT_BONE_VEC3(joint.mJointInfo.mLocalAxis[0], 1.0f, 0.0f, 0.0f);
  ZCBonePhysicsJoint outside = joint;
  // The mesh has bones 0 to 2, so 3 is just past the end. SyncAnchor must then leave the joint
  // alone, and the odd anchor 9 is there to show it.
  outside.mBoneIndices[1] = 3;
  outside.mJointInfo.mLocalAnchor[0] = ZCVector3(9.0f, 9.0f, 9.0f);
  outside.SyncAnchor(donk);
  EXPECT_EQ(outside.mJointInfo.mLocalAnchor[0].mX, 9.0f);

  ZCMatrix world;
  world.SetIdentity();
  const struct
  {
    const char* mName;
    float mSwing1;
    float mTwist;
    int32 mSwingResult;
    ZCVector3 mSwingFirst;
    ZCVector3 mTwistFirst;
  } cases[] = {
      {"below one unit", 0.001f, 0.0f, 0, ZCVector3(1.0f, 0.0f, 0.0f), ZCVector3(0.0f, 1.0f, 0.0f)},
      {"a quarter turn", 90.0f, 450.0f, 1, ZCVector3(0.0f, 0.0f, 1.0f), ZCVector3(0.0f, 0.0f, 1.0f)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    joint.mJointInfo.mSwing1DegreeLimit = c.mSwing1;
    joint.mJointInfo.mXTwistDegreeLimit = c.mTwist;
    ZCVector3 first;
    ZCVector3 second;
    EXPECT_EQ(donk->GetSwingHandles(joint, world, 1, first, second), c.mSwingResult);
    ZT_EXPECT_BONE_VEC3(first, c.mSwingFirst.mX, c.mSwingFirst.mY, c.mSwingFirst.mZ);
    if (c.mSwingResult)
      ZT_EXPECT_BONE_VEC3(second, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(donk->GetTwistHandles(joint, world, first, second), 1);
    ZT_EXPECT_BONE_VEC3(first, c.mTwistFirst.mX, c.mTwistFirst.mY, c.mTwistFirst.mZ);
  }
  EXPECT_TRUE(ZUString(ZFGetJointVectorTypeName(2)) == ZUString(u"swing extent 1"));
  EXPECT_EQ(ZFGetJointVectorTypeName(7)[0], 0);
}

// Stored limits are outside data: a limit that is no finite number of degrees, or too large to
// count in 65536ths of a turn, is taken as free when the joints load (one line per joint), so the
// editor's handles never turn it into an angle. Usable limits, free ones included, stay.
TEST_F(BonePhysicsTest, UnusableStoredJointLimitsAreFreedAtLoad)
{
  ZOSkinnedMesh* mesh = MakeMesh({0, 1}, {0, 1, -1});
  ZOBonePhysics* physics = mesh->mBonePhysics;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct
  {
    float mSwing1, mSwing2, mTwist;
    float mExpected[3];
  } cases[] = {
      {nan, 30.0f, 45.0f, {-1.0f, 30.0f, 45.0f}},
      {10.0f, -inf, 1.0e30f, {10.0f, -1.0f, -1.0f}},
      {-1.0f, 0.0f, 720.0f, {-1.0f, 0.0f, 720.0f}},
  };
  physics->mJoints.Clear();
  for (const auto& c : cases)
  {
    ZCBonePhysicsJoint joint;
    joint.mJointInfo.mSwing1DegreeLimit = c.mSwing1;
    joint.mJointInfo.mSwing2DegreeLimit = c.mSwing2;
    joint.mJointInfo.mXTwistDegreeLimit = c.mTwist;
    physics->mJoints.Append(joint);
  }
  // The capture starts just before the load, and the whole list of lines is compared. Joint 1 has
  // two bad limits but may log one line, and joint 2 must log none.
  ZTestLogCapture log;
  physics->PostLoad();
  for (int32 j = 0; j < 3; ++j)
  {
    const ZCPhysicsJointInfo& info = physics->mJoints[j].mJointInfo;
    EXPECT_EQ(info.mSwing1DegreeLimit, cases[j].mExpected[0]) << j;
    EXPECT_EQ(info.mSwing2DegreeLimit, cases[j].mExpected[1]) << j;
    EXPECT_EQ(info.mXTwistDegreeLimit, cases[j].mExpected[2]) << j;
  }
  const std::u16string path = physics->GetFullPath().GetCString();
  EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{
                             u"Bone physics " + path + u": joint 0 has a limit that is no usable number of degrees, taken as free",
                             u"Bone physics " + path + u": joint 1 has a limit that is no usable number of degrees, taken as free"}));
}

TEST_F(BonePhysicsTest, PickDonksAreMadeOncePerShapeAndReused)
{
  ZOSkinnedMesh* mesh = MakeMesh({0, 1}, {0, 1, -1});
  ZCCollisionShapeSphere ball{};
  ball.mType = ECSK_Sphere;
  ball.mRadius = 2.0f;
  ball.mRotation = ZCEulerRot(0, 0, 0);
  ball.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
  mesh->mBonePhysics->mPerBonePhysics[1].mCSD.mSpheres.Append(ball);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh);
  ZUArray<ZOSkinnedMeshPickDonk*> picks;
  // The counter is both input and output: it is the next place in the list to fill and moves on by
  // one per shape. Starting again from 0 walks over the existing donks and reuses them instead of
  // adding more.
  int32 counter = 0;
  donk->CreateCollisionPickDonks(picks, counter);
  ASSERT_EQ(picks.GetLength(), 3);
  EXPECT_EQ(counter, 3);
  // Donks come entry by entry, and within an entry the box comes before the sphere. The scale is
  // the box's half extent or the sphere's radius, and x is the owner's 10 plus the bone's place.
  const struct
  {
    int32 mPart;
    int32 mType;
    float mScale;
    float mX;
  } expected[] = {{0, ECSK_Box, 0.25f, 11.0f}, {1, ECSK_Box, 0.25f, 12.0f}, {1, ECSK_Sphere, 2.0f, 12.0f}};
  for (int32 i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(picks[i]->mPickInfo.mType, 1);
    EXPECT_EQ(picks[i]->mPickInfo.mPartIndex, expected[i].mPart);
    EXPECT_EQ(picks[i]->mPickInfo.mCSDType, expected[i].mType);
    EXPECT_FLOAT_EQ(picks[i]->mScale.mY, expected[i].mScale);
    EXPECT_NEAR(picks[i]->mLocation.mX, expected[i].mX, 1e-4f);
    EXPECT_EQ(picks[i]->mShouldUseDonkToEntity, 1);
  }
  ZOSkinnedMeshPickDonk* first = picks[0];
  counter = 0;
  donk->CreateCollisionPickDonks(picks, counter);
  EXPECT_EQ(picks.GetLength(), 3);
  EXPECT_EQ(picks[0], first);
  // A negative counter points to no place in the list, and the call must not make the list grow.
  counter = -1;
  donk->CreateCollisionPickDonks(picks, counter);
  EXPECT_EQ(picks.GetLength(), 3);
}
// Editing bone physics rebuilds the mesh's render units, except for the motor switch.
TEST_F(BonePhysicsTest, MemberChangesRebuildTheMeshsRenderUnits)
{
  ZOSkinnedMesh* mesh = MakeMesh({0}, {0, -1, -1});
  ZCMeshSection section{};
  for (int32 v = 0; v < 3; ++v)
  {
    section.mVertPositions.Append(ZCVector3(float(v), 1.0f, 0.0f));
    section.mBoneIndices.Append(0);
    section.mBoneWeights.Append(1.0f);
    for (int32 k = 0; k < 3; ++k)
    {
      // Every vertex has four bone slots. Bone 0 carries the full weight, and the other three are
      // filled with -1 and weight 0 so that the arrays keep their four-per-vertex layout.
      section.mBoneIndices.Append(-1);
      section.mBoneWeights.Append(0.0f);
    }
    section.mIndices.Append(v);
  }
  mesh->mMeshSections.Append(section);
  mesh->mMaterials.Append(nullptr);
  mesh->CreatePlatformResources();
  ASSERT_EQ(mesh->mSkinnedMeshRenderUnits.GetLength(), 1);
  const struct
  {
    const char16_t* mPath;
    int32 mRebuilt;
  } cases[] = {{u"mJoints", 1}, {u"mShouldIgnoreJointMotor", 0}, {u"mBoneToPerBonePhysics", 1}};
  for (const auto& c : cases)
  {
    // Creating the resources above has already made an index buffer. Clearing the record per case
    // means the count tells whether this one member change rebuilt the unit.
    ClearCalls();
    mesh->mBonePhysics->OnMemberVarChanged(c.mPath);
    EXPECT_EQ(CountCalls("CreateIndexBuffer"), c.mRebuilt);
    // A rebuild replaces the old unit. Were the new one added beside it, this length would grow
    // with each change.
    EXPECT_EQ(mesh->mSkinnedMeshRenderUnits.GetLength(), 1);
  }
}

// The strip the fixture sectors drop: skinned so that the reference pose gives back the written
// vertices, its two box entries the size of their halves and its joint's anchors one point.
TEST_F(BonePhysicsTest, TheGeneratedStripIsTwoBonesWithABoxEachAndOneJoint)
{
  // The three numbers are half sizes: length, width and thickness. They give bounds of -4 to 4, -1
  // to 1 and -0.25 to 0.25, with a bone in the middle of each half at x = -2 and 2.
  const char* source = "[Engine.ZOSkinnedMesh Strip]\ngenerate SkinnedStripMesh 4 1 0.25\n";
  ZCSectorText text;
  std::string error;
  ASSERT_TRUE(ZFParseSectorText(source, std::strlen(source), text, error)) << error;
  ASSERT_NE(ZFBuildSectorContainer(u"Strips", text, error), nullptr) << error;
  ZOSkinnedMesh* mesh = static_cast<ZOSkinnedMesh*>(ZFFindObject(u"Strips.Strip"));
  ASSERT_TRUE(mesh && mesh->IsOfClass(ZOSkinnedMesh::sClass));
  ASSERT_EQ(mesh->mBones.GetLength(), 2);
  EXPECT_EQ(mesh->mBones[1].mParentIndex, 0);
  ZT_EXPECT_BONE_VEC3(mesh->mBones[0].mReferenceObjectSpaceTransform.GetTranslation(), -2.0f, 0.0f, 0.0f);
  ZT_EXPECT_BONE_VEC3(mesh->mBones[1].mReferenceObjectSpaceTransform.GetTranslation(), 2.0f, 0.0f, 0.0f);
  ZT_EXPECT_BONE_VEC3(mesh->mBoundingBox.mMin, -4.0f, -1.0f, -0.25f);
  ZT_EXPECT_BONE_VEC3(mesh->mBoundingBox.mMax, 4.0f, 1.0f, 0.25f);

  // Every vertex: weights summing to 1, the root's left of the joint, the tip's right of it.
  ASSERT_EQ(mesh->mMeshSections.GetLength(), 1);
  const ZCMeshSection& section = mesh->mMeshSections[0];
  const int32 vertices = section.mVertPositions.GetLength();
  ASSERT_GT(vertices, 0);
  ASSERT_EQ(section.mBoneWeights.GetLength(), 4 * vertices);
  ASSERT_EQ(section.mBoneIndices.GetLength(), 4 * vertices);
  for (int32 v = 0; v < vertices; ++v)
  {
    const float x = section.mVertPositions[v].mX;
    // The weight of the tip bone goes by the side of the joint: 1 to the right of x = 0, 0 to the
    // left, and 0.5 for vertices exactly on it, so that the bend is shared by both bones.
    const float tip = x > 0.0f ? 1.0f : (x < 0.0f ? 0.0f : 0.5f);
    EXPECT_EQ(section.mBoneIndices[4 * v], 0);
    EXPECT_EQ(section.mBoneIndices[4 * v + 1], 1);
    EXPECT_FLOAT_EQ(section.mBoneWeights[4 * v], 1.0f - tip) << v;
    EXPECT_FLOAT_EQ(section.mBoneWeights[4 * v + 1], tip) << v;
  }
  // Each triangle faces the way its corners' normal points.
  ASSERT_EQ(section.mIndices.GetLength() % 3, 0);
  for (int32 i = 0; i < section.mIndices.GetLength(); i += 3)
  {
    const ZCVector3& a = section.mVertPositions[section.mIndices[i]];
    const ZCVector3 ab = section.mVertPositions[section.mIndices[i + 1]] - a;
    const ZCVector3 ac = section.mVertPositions[section.mIndices[i + 2]] - a;
    // The cross product of two edges gives the side the triangle faces by its winding. A positive
    // dot product with the corner's stored normal means that both agree, whatever their lengths.
    const ZCVector3 facing(ab.mY * ac.mZ - ab.mZ * ac.mY, ab.mZ * ac.mX - ab.mX * ac.mZ,
                           ab.mX * ac.mY - ab.mY * ac.mX);
    EXPECT_GT(facing.Dot(section.mVertNormals[section.mIndices[i]]), 0.0f) << i;
  }

  ZOBonePhysics* physics = mesh->mBonePhysics;
  ASSERT_NE(physics, nullptr);
  EXPECT_EQ(physics->mSkinnedMesh, mesh);
  ASSERT_EQ(physics->mPerBonePhysics.GetLength(), 2);
  for (int32 i = 0; i < 2; ++i)
  {
    EXPECT_EQ(physics->mPerBonePhysics[i].mBoneIndex, i);
    EXPECT_EQ(physics->GetEntryOfBone(i), i);
    ASSERT_EQ(physics->mPerBonePhysics[i].mCSD.mBoxes.GetLength(), 1);
    ZT_EXPECT_BONE_VEC3(physics->mPerBonePhysics[i].mCSD.mBoxes[0].mDimensions, 2.0f, 1.0f, 0.25f);
  }
  ASSERT_EQ(physics->mJoints.GetLength(), 1);
  const ZCPhysicsJointInfo& info = physics->mJoints[0].mJointInfo;
  EXPECT_EQ(info.mSwing1DegreeLimit, 45.0f);
  EXPECT_EQ(info.mSwing2DegreeLimit, 45.0f);
  EXPECT_EQ(info.mXTwistDegreeLimit, 0.0f);
  EXPECT_EQ(info.mXTranslationLimit, 0.0f);
  // The anchors are stored relative to different bones, so they can be compared only after going
  // through each bone's reference matrix. Both must land on the origin, the middle of the strip,
  // or the joint would pull the halves apart from the start.
  const ZCVector3 anchor0 = mesh->mBones[0].mReferenceObjectSpaceTransform.TransformPoint(info.mLocalAnchor[0]);
  const ZCVector3 anchor1 = mesh->mBones[1].mReferenceObjectSpaceTransform.TransformPoint(info.mLocalAnchor[1]);
  ZT_EXPECT_BONE_VEC3(anchor0, 0.0f, 0.0f, 0.0f);
  ZT_EXPECT_BONE_VEC3(anchor1, 0.0f, 0.0f, 0.0f);

  // On the owner: two actors, one joint between them.
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh);
  ASSERT_EQ(donk->mPhActors.GetLength(), 2);
  EXPECT_TRUE(donk->mPhActors[0] && donk->mPhActors[1]);
  EXPECT_EQ(donk->mPhJoints.GetLength(), 1);

  // A missing size, a size of zero and one that is not a number. Each still parses as text, so the
  // refusal has to come when the container is built.
  const char* bad[] = {"generate SkinnedStripMesh 4 1\n", "generate SkinnedStripMesh 4 0 1\n",
                       "generate SkinnedStripMesh 4 1 nan\n"};
  const char16_t* containers[] = {u"BadStrips0", u"BadStrips1", u"BadStrips2"};
  for (int32 i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(bad[i]);
    const std::string badSource = std::string("[Engine.ZOSkinnedMesh S]\n") + bad[i];
    ZCSectorText badText;
    ASSERT_TRUE(ZFParseSectorText(badSource.c_str(), badSource.size(), badText, error));
    EXPECT_EQ(ZFBuildSectorContainer(containers[i], badText, error), nullptr);
    EXPECT_EQ(error.rfind("line 2", 0), 0u) << error;
  }
}
}  // namespace
