// The physics-engine joint: where its anchors and axes land in each body's frame, when they
// are recomputed, which bodies the runtime joint is made of, and what its editor donk draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsRuntime.h"
#include "engine/world/JointEntities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/MathMatchers.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
struct DrawnPrimitive
{
  std::string mKind;
  ZCVector3 mA;
  ZCVector3 mB;
  ZCByteColor mColor;
};
std::vector<DrawnPrimitive> gDrawn;

void RecordLine(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor)
{
  gDrawn.push_back({"line", inA, inB, inColor});
}
void RecordBox(const ZCVector3& inMin, const ZCVector3& inMax, const ZCByteColor& inColor)
{
  gDrawn.push_back({"box", inMin, inMax, inColor});
}

bool SameColor(const ZCByteColor& inA, const ZCByteColor& inB)
{
  return inA.mR == inB.mR && inA.mG == inB.mG && inA.mB == inB.mB && inA.mA == inB.mA;
}

void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected)
{
  EXPECT_NEAR(inActual.mX, inExpected.mX, 1e-4f);
  EXPECT_NEAR(inActual.mY, inExpected.mY, 1e-4f);
  EXPECT_NEAR(inActual.mZ, inExpected.mZ, 1e-4f);
}

class JointEntityTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mSavedEditor = gIsEditor;
    gIsEditor = 0;
    gDrawn.clear();
  }
  void TearDown() override
  {
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    gIsEditor = mSavedEditor;
    ZTWorldTest::TearDown();
  }

  ZEPhysicsEngineJoint* SpawnJoint(const ZCVector3& inLocation, const ZCEulerRot& inRotation = ZCEulerRot(0, 0, 0))
  {
    ZEEntity* entity = mUniverse->SpawnEntity(ZEPhysicsEngineJoint::sClass, inLocation, inRotation, nullptr, nullptr);
    entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    entity->UpdateTransforms();
    return static_cast<ZEPhysicsEngineJoint*>(entity);
  }

  // A plain entity whose main donk is a rigid-mesh donk, at the location with the scale.
  ZEEntity* SpawnBody(const ZCVector3& inLocation, const ZCVector3& inScale)
  {
    ZEEntity* entity = mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    entity->mScale = inScale;
    entity->UpdateTransforms();
    auto* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), entity);
    entity->AddVisibleDonk(donk);
    entity->mMainDonk = donk;
    entity->UpdateTransforms();
    return entity;
  }

  int32 mSavedEditor = 0;
};

// Anchors are the joint's place in each side's frame (scale included); axes and normals its
// first two columns in the frame without scale. An empty side is the world.
TEST_F(JointEntityTest, AnchorsAndAxesAreTheJointInEachBodysFrame)
{
  ZEEntity* body = SpawnBody(ZCVector3(10.0f, 0.0f, 0.0f), ZCVector3(2.0f, 2.0f, 2.0f));
  ZEPhysicsEngineJoint* joint = SpawnJoint(ZCVector3(14.0f, 2.0f, 0.0f));
  joint->mEntity[0] = body;
  joint->OnMemberVarChanged(u"mEntity");

  const ZCPhysicsJointInfo& info = joint->mJointInfo;
  ExpectNear(info.mLocalAnchor[0], ZCVector3(2.0f, 1.0f, 0.0f));  // (4, 2, 0) at half scale
  ExpectNear(info.mLocalAxis[0], ZCVector3(1.0f, 0.0f, 0.0f));    // no scale in the axes
  ExpectNear(info.mLocalNormal[0], ZCVector3(0.0f, 1.0f, 0.0f));
  ExpectNear(info.mLocalAnchor[1], ZCVector3(14.0f, 2.0f, 0.0f));  // the world
  ExpectNear(info.mLocalAxis[1], ZCVector3(1.0f, 0.0f, 0.0f));
  ExpectNear(info.mLocalNormal[1], ZCVector3(0.0f, 1.0f, 0.0f));

  // A turned joint turns its axes in the body's frame by as much.
  ZEPhysicsEngineJoint* turned = SpawnJoint(ZCVector3(10.0f, 0.0f, 0.0f), ZCEulerRot(0, 16384, 0));
  turned->mEntity[1] = body;
  turned->OnMemberVarChanged(u"mEntity");
  const ZCMatrix jointToWorld = turned->mObjectToWorld;
  ExpectNear(turned->mJointInfo.mLocalAxis[1], jointToWorld.GetAxis(0));
  ExpectNear(turned->mJointInfo.mLocalNormal[1], jointToWorld.GetAxis(1));
  ExpectNear(turned->mJointInfo.mLocalAnchor[1], ZCVector3(0.0f, 0.0f, 0.0f));
}

// Which changes recompute the anchors: the joined entities and bones, the joint's own move and
// a joined entity's move; never the description.
TEST_F(JointEntityTest, AnchorsFollowTheEntitiesBonesAndMovesButNotTheDescription)
{
  ZEEntity* body = SpawnBody(ZCVector3(10.0f, 0.0f, 0.0f), ZCVector3(1.0f, 1.0f, 1.0f));
  ZEPhysicsEngineJoint* joint = SpawnJoint(ZCVector3(12.0f, 0.0f, 0.0f));
  joint->mEntity[0] = body;

  joint->OnMemberVarChanged(u"mDescription");
  ExpectNear(joint->mJointInfo.mLocalAnchor[0], ZCVector3(0.0f, 0.0f, 0.0f));  // not recomputed
  joint->OnMemberVarChanged(u"mBone");
  ExpectNear(joint->mJointInfo.mLocalAnchor[0], ZCVector3(2.0f, 0.0f, 0.0f));

  joint->mLocation = ZCVector3(13.0f, 0.0f, 0.0f);
  joint->OnTransformChanged(false);
  ExpectNear(joint->mJointInfo.mLocalAnchor[0], ZCVector3(3.0f, 0.0f, 0.0f));

  body->mLocation = ZCVector3(20.0f, 0.0f, 0.0f);
  body->OnTransformChanged(false);
  ExpectNear(joint->mJointInfo.mLocalAnchor[0], ZCVector3(-7.0f, 0.0f, 0.0f));
}

// Sector data may name anything in mEntity: what is no entity joins the world.
TEST_F(JointEntityTest, AnEntryThatIsNoEntityCountsAsEmpty)
{
  ZEPhysicsEngineJoint* joint = SpawnJoint(ZCVector3(5.0f, 0.0f, 0.0f));
  joint->mEntity[0] = mSpawnSector;
  joint->OnMemberVarChanged(u"mEntity");
  EXPECT_EQ(joint->GetJoinedEntity(0), nullptr);
  EXPECT_EQ(joint->GetJointBody(0), nullptr);
  ExpectNear(joint->mJointInfo.mLocalAnchor[0], ZCVector3(5.0f, 0.0f, 0.0f));
}

// A skinned main donk gives no body, and its anchor follows the named bone; a name the skeleton
// lacks takes bone 0.
TEST_F(JointEntityTest, ASkinnedSideHasNoBodyAndItsAnchorFollowsTheNamedBone)
{
  ZEEntity* body = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                          nullptr, nullptr);
  body->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  auto* skinned = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), body);
  auto* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), skinned);
  skinned->mSkinnedMesh = mesh;
  // The arm stands 5 up in the reference pose, which the donk keeps without an animation.
  const struct
  {
    const ZChar* mName;
    float mHeight;
  } bones[] = {{u"Root", 0.0f}, {u"Arm", 5.0f}};
  for (const auto& entry : bones)
  {
    ZCBone bone{};
    bone.mID = ZUID(entry.mName);
    bone.mParentIndex = -1;
    bone.mReferenceObjectSpaceTransform.SetFromTranslation(ZCVector3(0.0f, entry.mHeight, 0.0f));
    bone.mReferenceParentSpaceTransform = bone.mReferenceObjectSpaceTransform;
    bone.mInverseReferenceObjectSpaceTransform.SetFromTranslation(ZCVector3(0.0f, -entry.mHeight, 0.0f));
    mesh->mBones.Append(bone);
    skinned->mObjectSpaceBoneTransforms.Append(bone.mReferenceObjectSpaceTransform);
  }
  body->AddVisibleDonk(skinned);
  body->mMainDonk = skinned;
  body->UpdateTransforms();

  ZEPhysicsEngineJoint* joint = SpawnJoint(ZCVector3(0.0f, 6.0f, 0.0f));
  joint->mEntity[0] = body;
  struct Case
  {
    const ZChar* mBone;
    ZCVector3 mAnchor;
  } const cases[] = {
      {u"Arm", ZCVector3(0.0f, 1.0f, 0.0f)},
      {u"Root", ZCVector3(0.0f, 6.0f, 0.0f)},
      {u"NoSuchBone", ZCVector3(0.0f, 6.0f, 0.0f)},
  };
  for (const Case& c : cases)
  {
    joint->mBone[0] = ZUID(c.mBone);
    joint->OnMemberVarChanged(u"mBone");
    ExpectNear(joint->mJointInfo.mLocalAnchor[0], c.mAnchor);
  }
  EXPECT_EQ(joint->GetJointBody(0), nullptr);
}

// The editor draws, for a selected joint, each joined body's box and a line to the joint; a
// joint donk on another entity draws only its sprite and says so once.
TEST_F(JointEntityTest, TheDonkDrawsTheJoinedBodiesOnlyForASelectedJointInTheEditor)
{
  ZRSetDebugDrawHandlers(RecordLine, RecordBox);
  ZEEntity* body = SpawnWithDonk(ZCVector3(10.0f, 0.0f, 0.0f));
  body->mMainDonk = DonkOf(body);
  body->mMainDonk->mLocalBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
  body->UpdateTransforms();
  ZEPhysicsEngineJoint* joint = SpawnJoint(ZCVector3(0.0f, 3.0f, 0.0f));
  joint->mEntity[1] = body;
  auto* donk = ZFCreateObjectOfClass<ZOPhysicsEngineJointDonk>(ZUID(), joint);
  joint->AddVisibleDonk(donk);
  joint->UpdateTransforms();

  struct Case
  {
    const char* mName;
    int32 mEditor;
    bool mSelected;
    size_t mExpected;
  } const cases[] = {
      {"selected in the editor", 1, true, 2},
      {"not selected", 1, false, 0},
      {"outside the editor", 0, true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gDrawn.clear();
    gIsEditor = c.mEditor;
    if (c.mSelected)
      joint->SetFlags(0x40);
    else
      joint->ClearFlags(0x40);
    donk->Draw(nullptr, nullptr, 0, 0);
    ASSERT_EQ(gDrawn.size(), c.mExpected);
  }
  gDrawn.clear();
  gIsEditor = 1;
  joint->SetFlags(0x40);
  donk->Draw(nullptr, nullptr, 0, 0);
  ASSERT_EQ(gDrawn.size(), 2u);
  EXPECT_EQ(gDrawn[0].mKind, "box");
  ExpectNear(gDrawn[0].mA, ZCVector3(9.0f, -1.0f, -1.0f));
  ExpectNear(gDrawn[0].mB, ZCVector3(11.0f, 1.0f, 1.0f));
  EXPECT_TRUE(SameColor(gDrawn[0].mColor, ZCByteColor(0, 255, 0, 255)));
  EXPECT_EQ(gDrawn[1].mKind, "line");
  ExpectNear(gDrawn[1].mA, ZCVector3(10.0f, 0.0f, 0.0f));
  ExpectNear(gDrawn[1].mB, ZCVector3(0.0f, 3.0f, 0.0f));
  EXPECT_TRUE(SameColor(gDrawn[1].mColor, ZCByteColor(255, 105, 180, 255)));

  // On a plain entity: nothing but the sprite, one line in the log for any number of draws.
  ZTKeptLines* lines = new ZTKeptLines;
  gTextWriter->AddWriter(lines);
  ZEEntity* other = SpawnWithDonk(ZCVector3(0.0f, 0.0f, 0.0f));
  other->SetFlags(0x40);
  auto* stray = ZFCreateObjectOfClass<ZOPhysicsEngineJointDonk>(ZUID(), other);
  other->AddVisibleDonk(stray);
  gDrawn.clear();
  stray->Draw(nullptr, nullptr, 0, 0);
  stray->Draw(nullptr, nullptr, 0, 0);
  EXPECT_TRUE(gDrawn.empty());
  int32 said = 0;
  for (const std::string& line : lines->mLines)
    said += line.find("is not on a ZEPhysicsEngineJoint") != std::string::npos ? 1 : 0;
  EXPECT_EQ(said, 1);
  gTextWriter->mWriters.Remove(lines);
  delete lines;
}

// The runtime joint: none in the editor; outside it, made of both sides' bodies (an empty side
// is the world) and released on destruction.
class JointRuntimeTest : public JointEntityTest
{
protected:
  void SetUp() override
  {
    JointEntityTest::SetUp();
    if (HasFatalFailure())
      return;
    ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
    ZFSetUseExternalPhysicsEngine(1);
    ZPhInitPhysicsEngine();
    if (gUseExternalPhysicsEngine)
      mScene = static_cast<ZUPhysicsScene*>(ZPhCreateScene());
    ZFSetMessageBoxResponder(nullptr);
    if (!mScene)
      GTEST_SKIP() << "no physics runtime in this build";
    mSavedEnvironment = mUniverse->mPhysicsEnvironment;
    mUniverse->mPhysicsEnvironment = mScene;
  }
  void TearDown() override
  {
    if (mScene)
    {
      // Joints go before the scene that holds them.
      for (ZEPhysicsEngineJoint* joint : mJoints)
        joint->ReleaseJoint();
      // The scene takes its actors with it.
      if (mRigid)
        mRigid->mPhActor = nullptr;
      mUniverse->mPhysicsEnvironment = mSavedEnvironment;
      ZPhReleaseScene(mScene);
    }
    if (gPhysicsSDK)
      ZPhShutdownPhysicsEngine();
    gUseExternalPhysicsEngine = 0;
    JointEntityTest::TearDown();
  }
  ZEPhysicsEngineJoint* Joint(const ZCVector3& inLocation)
  {
    ZEPhysicsEngineJoint* joint = SpawnJoint(inLocation);
    mJoints.push_back(joint);
    return joint;
  }

  ZUPhysicsScene* mScene = nullptr;
  ZORigidMeshDonk* mRigid = nullptr;
  void* mSavedEnvironment = nullptr;
  std::vector<ZEPhysicsEngineJoint*> mJoints;
};

TEST_F(JointRuntimeTest, AJointIsMadeOutsideTheEditorAndReleasedOnDestruction)
{
  // A body whose rigid main donk has an actor of the scene.
  ZEEntity* body = SpawnBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(1.0f, 1.0f, 1.0f));
  ZCPhysicsShapeDescription shape;
  shape.mDimensions = ZCVector3(0.5f, 0.5f, 0.5f);
  ZCPhysicsBodyDescription bodyDescription;
  ZCPhysicsActorDescription actor;
  actor.mShapes = &shape;
  actor.mShapeCount = 1;
  actor.mBody = &bodyDescription;
  actor.mDensity = 100.0f;
  mRigid = static_cast<ZORigidMeshDonk*>(body->mMainDonk);
  mRigid->mPhActor = mScene->CreateActor(actor);
  ASSERT_NE(mRigid->mPhActor, nullptr);

  ZEPhysicsEngineJoint* joint = Joint(ZCVector3(0.0f, 0.0f, 1.0f));
  joint->mEntity[1] = body;
  joint->OnMemberVarChanged(u"mEntity");
  joint->AddDonksToWorld();
  ASSERT_NE(joint->mPhJoint, nullptr);
  ZCPhysicsD6JointDescription made;
  static_cast<ZUPhysicsJoint*>(joint->mPhJoint)->SaveToDescription(made);
  EXPECT_EQ(made.mActors[0], nullptr);  // side 0 is the world
  EXPECT_EQ(made.mActors[1], static_cast<ZUPhysicsActor*>(mRigid->mPhActor));

  gIsEditor = 1;
  ZEPhysicsEngineJoint* editorJoint = Joint(ZCVector3(0.0f, 0.0f, 1.0f));
  editorJoint->mEntity[1] = body;
  editorJoint->AddDonksToWorld();
  EXPECT_EQ(editorJoint->mPhJoint, nullptr);
  gIsEditor = 0;

  joint->Destroy();
  EXPECT_EQ(joint->mPhJoint, nullptr);
}
}  // namespace
