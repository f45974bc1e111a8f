// The Klonk body: its build (template checks in order, spawn places, collisions, joints and
// drives against the recording runtime, a second build, no runtime, refused joints), the
// skirt's world drive from the desired axes (and the degenerate pair logged once), the test
// mode's start through the avatar logic, and the upright skirt on the Bullet runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/mesh/Substance.h"
#include "engine/render/CameraView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/StockEntities.h"
#include "tests/engine/physics/PhysicsRuntimeSupport.h"
#include "tests/velmora/prototypes/KlonkFixture.h"
#include "velmora/prototypes/CommandoBrain.h"
#include "velmora/prototypes/Vorp.h"

namespace
{
class KlonkBodyTest : public ZTKlonkTest
{
public:
  int32 CountOfClass(ZOClass* inClass) const
  {
    int32 count = 0;
    for (ZEEntity* entity : mSpawnSector->mEntities)
      if (entity && entity->IsOfClass(inClass))
        ++count;
    return count;
  }
  KlonkPart* const* Parts() const { return &mBrain->mBall; }
};

bool NearExactly(const ZCVector3& inA, const ZCVector3& inB)
{
  return inA.IsAlmostEqual(inB, 1e-5f);
}

TEST_F(KlonkBodyTest, PartsAreSpawnedInPlaceOwnedByTheAvatarWithTheBallAsMainEntity)
{
  const ZCVector3 at(10.0f, 20.0f, 30.0f);
  mBrain->BuildBody(at, ZCEulerRot(0, 4000, 0));
  ASSERT_TRUE(Fatals().empty());
  const struct
  {
    KlonkPart* mPart;
    ZOClass* mClass;
    const char* mName;
    ZCVector3 mOffset;
    ZCEulerRot mRotation;
  } parts[] = {
      {mBrain->mBall, KlonkBall::sClass, "ball", {0.0f, 0.0f, 0.0f}, {0, 4000, 0}},
      {mBrain->mSkirt, KlonkSkirt::sClass, "skirt", {0.0f, 0.0f, 0.2f}, {0, 16384, 0}},
      {mBrain->mCore, KlonkCore::sClass, "core", {-0.04f, 0.0f, 0.56f}, {0, 16384, 0}},
      {mBrain->mHead, KlonkHead::sClass, "head", {-0.04f, 0.0f, 0.73f}, {0, 16384, 0}},
      {mBrain->mLeftArm, KlonkArm::sClass, "left arm", {-0.04f, 0.28f, 0.46f}, {0, -16384, 0}},
      {mBrain->mRightArm, KlonkArm::sClass, "right arm", {-0.04f, -0.28f, 0.46f}, {0, 16384, 32768}},
  };
  for (const auto& p : parts)
  {
    ASSERT_NE(p.mPart, nullptr);
    SCOPED_TRACE(p.mName);
    EXPECT_FALSE(p.mPart->IsTemplate());
    EXPECT_TRUE(p.mPart->IsOfClass(p.mClass));
    EXPECT_EQ(p.mPart->mAvatar, mPlayer);
    EXPECT_TRUE(NearExactly(p.mPart->mLocation, at + p.mOffset));
    EXPECT_EQ(p.mPart->mRotation.mYaw, p.mRotation.mYaw);
    EXPECT_EQ(p.mPart->mRotation.mRoll, p.mRotation.mRoll);
    EXPECT_NE(ActorOfPart(p.mPart), nullptr);
  }
  EXPECT_EQ(mPlayer->mMainEntity, mBrain->mBall);
  EXPECT_EQ(mBrain->GetBall(), mBrain->mBall);
}

// Which pairs stop colliding: the ball and skirt, and the core with each part it touches.
TEST_F(KlonkBodyTest, TheTouchingPairsStopColliding)
{
  mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  KlonkPart* const* p = Parts();
  const KlonkPart* ball = p[0];
  auto ignored = [&](const KlonkPart* inA, const KlonkPart* inB)
  {
    return (mScene.GetActorPairFlags(ActorOfPart(const_cast<KlonkPart*>(inA)),
                                     ActorOfPart(const_cast<KlonkPart*>(inB))) &
            kPhysicsPairIgnore) != 0;
  };
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b)
    {
      // 0 ball, 1 skirt, 2 core: the core's pairs with every other part, and ball with skirt.
      const bool expected = (a == 0 && b == 1) || a == 2 || b == 2;
      EXPECT_EQ(ignored(p[a], p[b]), expected) << a << "-" << b;
    }
  (void)ball;
}

// The six joints in the order they are made, with their actors, limits, frames and drives.
TEST_F(KlonkBodyTest, JointsAndDrivesFollowTheTable)
{
  mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  ASSERT_TRUE(Fatals().empty());
  ASSERT_EQ(mScene.mJoints.size(), 6u);
  KlonkPart* const* p = Parts();
  ZUPhysicsActor* ball = ActorOfPart(p[0]);
  ZUPhysicsActor* skirt = ActorOfPart(p[1]);
  ZUPhysicsActor* core = ActorOfPart(p[2]);
  ZUPhysicsActor* head = ActorOfPart(p[3]);
  ZUPhysicsActor* left = ActorOfPart(p[4]);
  ZUPhysicsActor* right = ActorOfPart(p[5]);
  const ZCVector3 up(0, 0, 1), face(1, 0, 0), zero(0, 0, 0);
  const EPhysicsD6Motion L = EPD6M_Locked, F = EPD6M_Free, M = EPD6M_Limited;
  const struct
  {
    const char* mName;
    ZUPhysicsActor* mActors[2];
    EPhysicsD6Motion mMotions[6];
    ZCVector3 mAnchors[2];
    ZCVector3 mAxes[2];
    ZCVector3 mNormals[2];
    float mXSpring;       // linear drive on x (0 none)
    float mSwingSpring;   // angular drive (0 none)
    float mTwistSpring;
  } joints[] = {
      {"ball-skirt", {ball, skirt}, {L, L, L, F, F, F}, {zero, up * -0.2f}, {up, up}, {face, face}, 0, 0, 0},
      {"skirt world", {skirt, nullptr}, {F, F, F, F, F, F}, {zero, zero}, {up, up}, {face, face}, 0, 4.0f, 1.5f},
      {"spine", {skirt, core}, {M, L, L, L, L, L}, {face * -0.04f, up * -0.36f}, {up, up}, {face, face}, 40.0f, 0, 0},
      {"neck", {core, head}, {M, L, L, F, M, M}, {up * 0.17f, zero}, {up, up}, {face, face}, 40.0f, 1.0f, 1.0f},
      {"left arm", {core, left}, {L, L, L, F, F, F}, {{-0.28f, 0, -0.1f}, zero}, {face, face}, {up, up}, 0, 1.0f, 1.0f},
      {"right arm", {core, right}, {L, L, L, F, F, F}, {{0.28f, 0, -0.1f}, zero}, {face, face}, {up, up * -1.0f}, 0,
       1.0f, 1.0f},
  };
  for (size_t i = 0; i < 6; ++i)
  {
    const auto& j = joints[i];
    SCOPED_TRACE(j.mName);
    const ZCPhysicsD6JointDescription& d = mScene.mJoints[i]->mDescription;
    EXPECT_EQ(d.mActors[0], j.mActors[0]);
    EXPECT_EQ(d.mActors[1], j.mActors[1]);
    const EPhysicsD6Motion motions[6] = {d.mXMotion,     d.mYMotion,      d.mZMotion,
                                         d.mTwistMotion, d.mSwing1Motion, d.mSwing2Motion};
    for (int m = 0; m < 6; ++m)
      EXPECT_EQ(motions[m], j.mMotions[m]) << "axis " << m;
    for (int a = 0; a < 2; ++a)
    {
      EXPECT_TRUE(NearExactly(d.mLocalAnchor[a], j.mAnchors[a])) << "anchor " << a;
      EXPECT_TRUE(NearExactly(d.mLocalAxis[a], j.mAxes[a])) << "axis " << a;
      EXPECT_TRUE(NearExactly(d.mLocalNormal[a], j.mNormals[a])) << "normal " << a;
    }
    EXPECT_EQ(d.mXDrive.mSpring, j.mXSpring);
    EXPECT_EQ(d.mXDrive.mDriveType, j.mXSpring > 0.0f ? kPhysicsD6DrivePosition : 0u);
    EXPECT_EQ(d.mYDrive.mDriveType, 0u);
    EXPECT_EQ(d.mSwingDrive.mSpring, j.mSwingSpring);
    EXPECT_EQ(d.mTwistDrive.mSpring, j.mTwistSpring);
    EXPECT_EQ((d.mFlags & kPhysicsD6SlerpDrive) != 0, j.mSwingSpring > 0.0f);
    if (j.mSwingSpring > 0.0f)
    {
      EXPECT_FLOAT_EQ(d.mSwingDrive.mDamping, 0.1f);
      EXPECT_FLOAT_EQ(d.mTwistDrive.mDamping, 0.1f);
    }
    if (j.mXSpring > 0.0f)
    {
      EXPECT_FLOAT_EQ(d.mXDrive.mDamping, 0.1f);
    }
    EXPECT_EQ(d.mDriveOrientation.mW, 1.0f);
  }
  EXPECT_FLOAT_EQ(mScene.mJoints[2]->mDescription.mLinearLimit.mValue, 0.05f);
  EXPECT_NEAR(mScene.mJoints[3]->mDescription.mSwing1Limit.mValue, 0.5235988f * 0.017453292f, 1e-7f);
  // Kept where the parts can reach them.
  EXPECT_EQ(p[1]->mWorldJoint, mScene.mJoints[1].get());
  EXPECT_EQ(static_cast<KlonkHead*>(p[3])->mNeckJoint, mScene.mJoints[3].get());
  EXPECT_EQ(static_cast<KlonkArm*>(p[4])->mArmJoint, mScene.mJoints[4].get());
  EXPECT_EQ(static_cast<KlonkArm*>(p[5])->mArmJoint, mScene.mJoints[5].get());
  EXPECT_EQ(p[0]->mWorldJoint, nullptr);
}

// Each part member must hold a template; the first that does not stops the build, named.
TEST_F(KlonkBodyTest, TheTemplateChecksRunInOrderAndStopTheBuild)
{
  const struct
  {
    int mMissing;
    bool mSpawnedInstead;
    const char* mText;
  } cases[] = {
      {0, false, "mBall && mBall->IsTemplate()"},
      {1, true, "mSkirt && mSkirt->IsTemplate()"},
      {3, false, "mHead && mHead->IsTemplate()"},
      {5, true, "mRightArm && mRightArm->IsTemplate()"},
  };
  KlonkPart** members = &mBrain->mBall;
  KlonkPart* templates[6];
  for (int i = 0; i < 6; ++i)
    templates[i] = members[i];
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mText);
    for (int i = 0; i < 6; ++i)
      members[i] = templates[i];
    // A later member missing too: only the first is reported.
    members[c.mMissing] = c.mSpawnedInstead ? Spawn<KlonkCore>() : nullptr;
    if (c.mMissing < 5)
      members[5] = nullptr;
    Fatals().clear();
    const int32 before = mSpawnSector->mEntities.GetLength();
    mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
    ASSERT_EQ(Fatals().size(), 1u);
    EXPECT_TRUE(SawFatal(std::u16string(c.mText, c.mText + std::strlen(c.mText))));
    EXPECT_EQ(mSpawnSector->mEntities.GetLength(), before);
    EXPECT_TRUE(mScene.mJoints.empty());
  }
}

TEST_F(KlonkBodyTest, ASecondBuildLeavesTheFirstBody)
{
  mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  KlonkPart* ball = mBrain->mBall;
  const int32 entities = mSpawnSector->mEntities.GetLength();
  mBrain->BuildBody(ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  mBrain->BuildBody(ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  EXPECT_TRUE(Fatals().empty());
  EXPECT_EQ(mSpawnSector->mEntities.GetLength(), entities);
  EXPECT_EQ(mBrain->mBall, ball);
  EXPECT_EQ(mPlayer->mMainEntity, ball);
  EXPECT_EQ(mScene.mJoints.size(), 6u);
}

// Without the runtime, or with one that refuses joints, the parts are spawned and nothing asks
// a drive of a joint that is not there.
TEST_F(KlonkBodyTest, WithoutJointsTheBodyIsBuiltWithoutDrives)
{
  for (bool runtime : {false, true})
  {
    SCOPED_TRACE(runtime ? "joints refused" : "no runtime");
    for (KlonkPart*& member : {std::ref(mBrain->mBall), std::ref(mBrain->mSkirt), std::ref(mBrain->mCore),
                               std::ref(mBrain->mHead), std::ref(mBrain->mLeftArm), std::ref(mBrain->mRightArm)})
      member = PartTemplate(member->mClass, u"Again");
    gUseExternalPhysicsEngine = runtime ? 1 : 0;
    mScene.mRefusesJoints = runtime;
    mScene.mJointRequests = 0;
    Fatals().clear();
    mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
    EXPECT_TRUE(Fatals().empty()) << (Fatals().empty() ? "" : std::string(Fatals()[0].begin(), Fatals()[0].end()));
    EXPECT_EQ(mScene.mJointRequests, runtime ? 6 : 0);
    EXPECT_TRUE(mScene.mJoints.empty());
    ASSERT_FALSE(mBrain->mSkirt->IsTemplate());
    EXPECT_EQ(mBrain->mSkirt->mWorldJoint, nullptr);
    // The skirt's tick has no drive to turn.
    mBrain->mSkirt->Tick();
    EXPECT_TRUE(Fatals().empty());
  }
  gUseExternalPhysicsEngine = 1;
}

// The world drive turns the skirt's facing and up onto the desired axes; up is first made
// square to the facing.
TEST_F(KlonkBodyTest, TheWorldDriveFollowsTheDesiredAxes)
{
  mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  KlonkPart* skirt = mBrain->mSkirt;
  ZTRecordingJoint* joint = mScene.JointOf(skirt->mWorldJoint);
  ASSERT_NE(joint, nullptr);
  const float h = std::sqrt(0.5f);
  const struct
  {
    ZCVector3 mFacing;
    ZCVector3 mUp;
    ZCQuat mOrientation;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 0, 0, 1}},
      // Up leaning toward the facing is squared off first.
      {{1, 0, 0}, {0.5f, 0, 1}, {0, 0, 0, 1}},
      // Facing turned a quarter about the world's up: a twist about the joint's axis (x), which
      // the world joint lays along the world's up.
      {{0, 1, 0}, {0, 0, 1}, {-h, 0, 0, h}},
      {{0, -1, 0}, {0, 0, 1}, {h, 0, 0, h}},
      // Pitched forward a quarter: a swing about the joint's third axis (the world's side).
      {{0, 0, -1}, {1, 0, 0}, {0, 0, -h, h}},
  };
  for (const auto& c : cases)
  {
    skirt->mDesiredWorldFacingAxis = c.mFacing;
    skirt->mDesiredWorldUpAxis = c.mUp;
    skirt->Tick();
    ZCQuat q = joint->mDescription.mDriveOrientation;
    // q and -q are one rotation.
    if (q.Dot(c.mOrientation) < 0.0f)
      q = -q;
    EXPECT_NEAR(q.mX, c.mOrientation.mX, 1e-5f) << q.mX << " " << q.mY << " " << q.mZ << " " << q.mW;
    EXPECT_NEAR(q.mY, c.mOrientation.mY, 1e-5f);
    EXPECT_NEAR(q.mZ, c.mOrientation.mZ, 1e-5f);
    EXPECT_NEAR(q.mW, c.mOrientation.mW, 1e-5f);
  }
}

// Facing along up leaves the drive as it was and logs four lines once, until a valid pair
// returns.
TEST_F(KlonkBodyTest, ADegenerateOrientationIsLoggedOnceUntilAValidOneReturns)
{
  mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  KlonkPart* skirt = mBrain->mSkirt;
  ZTRecordingJoint* joint = mScene.JointOf(skirt->mWorldJoint);
  ASSERT_NE(joint, nullptr);
  skirt->mDesiredWorldFacingAxis = ZCVector3(0, 1, 0);
  skirt->mDesiredWorldUpAxis = ZCVector3(0, 0, 1);
  skirt->Tick();
  const ZCQuat kept = joint->mDescription.mDriveOrientation;
  auto badLines = [&]
  {
    int count = 0;
    for (const std::string& line : mLines->mLines)
      if (line.find("Bad Part constraint for ") != std::string::npos)
        ++count;
    return count;
  };
  const struct
  {
    ZCVector3 mFacing;
    ZCVector3 mUp;
  } degenerate[] = {{{0, 0, 2}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {-3, 0, 0}}};
  for (const auto& c : degenerate)
  {
    mLines->mLines.clear();
    skirt->mDesiredWorldFacingAxis = c.mFacing;
    skirt->mDesiredWorldUpAxis = c.mUp;
    for (int frame = 0; frame < 3; ++frame)
      skirt->Tick();
    EXPECT_EQ(badLines(), 1);
    EXPECT_TRUE(mLines->Holds("Desired face: "));
    EXPECT_TRUE(mLines->Holds("Desired up: "));
    EXPECT_TRUE(mLines->Holds("upCrossFace: 0.000000, 0.000000, 0.000000"));
    EXPECT_EQ(joint->mDescription.mDriveOrientation.mZ, kept.mZ);
    EXPECT_EQ(joint->mDescription.mDriveOrientation.mW, kept.mW);
    EXPECT_FALSE(std::isnan(joint->mDescription.mDriveOrientation.mW));
    // A valid pair between two bad ones: the next bad one is told again.
    skirt->mDesiredWorldFacingAxis = ZCVector3(0, 1, 0);
    skirt->mDesiredWorldUpAxis = ZCVector3(0, 0, 1);
    skirt->Tick();
  }
}

// The test mode's start: every avatar's brain builds its body through the avatar logic, and a
// brain that cannot build one gets nothing.
TEST_F(KlonkBodyTest, TheTestModeRespawnsEveryAvatarThroughItsBrain)
{
  auto* logic = static_cast<KlonkTestGameLogic*>(MakeGameLogic(KlonkTestGameLogic::sClass));
  ASSERT_NE(logic, nullptr);
  logic->mAvatarLogicTemplate = KlonkAvatarLogic::sClass;
  ZOAvatar* commando = AddLocalPlayer(1, CommandoPlayerBrain::sClass);
  ZOAvatar* plain = AddLocalPlayer(2);
  for (ZOAvatar* avatar : {mPlayer, commando, plain})
    ASSERT_NE(logic->CreateAvatarLogic(avatar), nullptr);
  logic->StartGame();
  EXPECT_TRUE(Fatals().empty());
  ASSERT_NE(mPlayer->mMainEntity, nullptr);
  EXPECT_TRUE(mPlayer->mMainEntity->IsOfClass(KlonkBall::sClass));
  ASSERT_NE(commando->mMainEntity, nullptr);
  EXPECT_TRUE(commando->mMainEntity->IsOfClass(PlayerPackageMan::sClass));
  EXPECT_EQ(static_cast<PlayerPackageMan*>(commando->mMainEntity)->mVorpColorIndex, -1);
  EXPECT_EQ(plain->mMainEntity, nullptr);
  EXPECT_TRUE(mLines->Holds("KlonkAvatarLogic: the avatar's brain cannot build a body"));
}

}  // namespace

namespace
{
// The arena's body on the Bullet runtime: a heavy ball and light parts (sizes, densities and
// facing axes as the arena's data has them) on a static floor whose top is at z 0, stepped at 60
// frames a second.
class KlonkBulletTest : public ZTPrototypeTest
{
public:
  void SetUp() override
  {
    ZTPrototypeTest::SetUp();
    if (HasFatalFailure())
      return;
    gFrameDeltaTime = kStep;
#if !ZT_WITH_PHYSICS_RUNTIME
    GTEST_SKIP() << "the body's joints need the physics runtime";
#endif
    if (!ZTStartPhysicsRuntime())
      GTEST_SKIP() << "no physics runtime in this build";
    gPhysicsNoSubstanceLogged = true;
    mSavedScene = mUniverse->mPhysicsEnvironment;
    mScene = static_cast<ZUPhysicsScene*>(ZPhCreateScene());
    ASSERT_NE(mScene, nullptr);
    mUniverse->mPhysicsEnvironment = mScene;
    ZCPhysicsShapeDescription floorShape;
    floorShape.mDimensions = ZCVector3(200.0f, 200.0f, 1.0f);
    ZCPhysicsActorDescription floor;
    floor.mShapes = &floorShape;
    floor.mShapeCount = 1;
    floor.mPosition = ZCVector3(0.0f, 0.0f, -1.0f);
    ASSERT_NE(mScene->CreateActor(floor), nullptr);

    mPlayer = AddLocalPlayer(0, KlonkPlayerBrain::sClass);
    mBrain = static_cast<KlonkPlayerBrain*>(BrainOf(mPlayer));
    ASSERT_NE(mBrain, nullptr);
    const ZCVector3 facesX(1, 0, 0), facesY(0, 1, 0), facesMinusY(0, -1, 0);
    mBrain->mBall = Part(KlonkBall::sClass, u"Ball", ZCVector3(0.2f, 0.0f, 0.0f), 2000.0f, facesX);
    mBrain->mSkirt = Part(KlonkSkirt::sClass, u"Skirt", ZCVector3(0.12f, 0.12f, 0.06f), 1.0f, facesY);
    mBrain->mCore = Part(KlonkCore::sClass, u"Core", ZCVector3(0.1f, 0.14f, 0.14f), 1.0f, facesY);
    mBrain->mHead = Part(KlonkHead::sClass, u"Head", ZCVector3(0.07f, 0.0f, 0.0f), 1.0f, facesY);
    mBrain->mLeftArm = Part(KlonkArm::sClass, u"LeftArm", ZCVector3(0.1f, 0.03f, 0.03f), 1.0f, facesMinusY);
    mBrain->mRightArm = Part(KlonkArm::sClass, u"RightArm", ZCVector3(0.1f, 0.03f, 0.03f), 1.0f, facesMinusY);
  }

  void TearDown() override
  {
    if (mScene)
    {
      for (ZEEntity* entity : mSpawnSector->mEntities)
        if (entity)
          entity->RemoveDonksFromWorld();
      mUniverse->mPhysicsEnvironment = mSavedScene;
      void* scene = mScene;
      ZTStopPhysicsRuntime(&scene);
      mScene = nullptr;
    }
    else
      ZTStopPhysicsRuntime(nullptr);
    ZTPrototypeTest::TearDown();
  }

  // A part template: a sphere of the radius inSize.x when inSize.y is 0, else a box of those half
  // extents, of the density given.
  KlonkPart* Part(ZOClass* inClass, const ZChar* inName, const ZCVector3& inSize, float inDensity,
                  const ZCVector3& inFacing)
  {
    KlonkPart* part = ZTMakeKlonkPartTemplate(inClass, ZUID(inName, 2), mSpawnSector->GetAbsoluteContainer());
    part->mFacingAxis = inFacing;
    part->mDesiredWorldFacingAxis = ZCVector3(1.0f, 0.0f, 0.0f);
    auto* donk = static_cast<ZORigidMeshDonk*>(part->mMainDonk);
    ZCCollisionShapeDescription& shapes = donk->mRigidMesh->mCollisionShapeDescription;
    if (inSize.mY == 0.0f)
    {
      ZCCollisionShapeSphere sphere = {};
      sphere.mRadius = inSize.mX;
      sphere.mUseInPhysicsEngine = 1;
      shapes.mBoxes.Clear();
      shapes.mSpheres.Append(sphere);
    }
    else
      shapes.mBoxes[0].mDimensions = inSize;
    shapes.SetShapeTypes();
    auto* substance = ZFCreateObjectOfClass<ZOSubstance>(ZUID(), part);
    substance->mDensity = inDensity;
    donk->mSubstance = substance;
    return part;
  }

  // One frame as the game runs it: the brain's facing, the parts' steps, then the physics.
  void Frame()
  {
    mBrain->UpdateAvatarNetStats();
    for (KlonkPart* part : {mBrain->mBall, mBrain->mSkirt})
      part->Tick();
    ZPhStepSceneBlocking(mScene, kStep);
  }

  // The skirt's pitch and roll in angle units (signed), from its actor.
  void SkirtTilt(int32& outPitch, int32& outRoll) const
  {
    ZCMatrix orientation;
    ZPhGetActorGlobalOrientation(ZFKlonkActorOf(mBrain->mSkirt), orientation);
    const ZCEulerRot rotation = orientation.GetEulerRot();
    outPitch = static_cast<int16>(rotation.mPitch);
    outRoll = static_cast<int16>(rotation.mRoll);
  }

  static constexpr float kStep = 1.0f / 60.0f;
  ZUPhysicsScene* mScene = nullptr;
  void* mSavedScene = nullptr;
  ZOAvatar* mPlayer = nullptr;
  KlonkPlayerBrain* mBrain = nullptr;
};

// The skirt's world drive holds the body up while it settles for a second and while W rolls the
// ball along the look (+x) for two; the body still stands on the ball a second after the release.
TEST_F(KlonkBulletTest, TheSkirtStaysUprightWhileTheBallRolls)
{
  mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.2f), ZCEulerRot(0, 0, 0));
  ASSERT_TRUE(Fatals().empty());
  ASSERT_NE(mBrain->mSkirt->mWorldJoint, nullptr);
  void* ball = ZFKlonkActorOf(mBrain->mBall);
  ASSERT_NE(ball, nullptr);
  int32 worstPitch = 0;
  int32 worstRoll = 0;
  ZCVector3 start;
  for (int32 frame = 0; frame < 180; ++frame)
  {
    if (frame == 60)
    {
      ZPhGetActorGlobalPosition(ball, start);
      EXPECT_EQ(mBrain->HandleInput(0, 'W', EIET_Press, 1.0f), 1);
    }
    Frame();
    int32 pitch = 0;
    int32 roll = 0;
    SkirtTilt(pitch, roll);
    worstPitch = std::max(worstPitch, std::abs(pitch));
    worstRoll = std::max(worstRoll, std::abs(roll));
  }
  EXPECT_LE(worstPitch, 2000);
  EXPECT_LE(worstRoll, 2000);
  ZCVector3 rolled;
  ZPhGetActorGlobalPosition(ball, rolled);
  EXPECT_NEAR(start.mX, 0.0f, 0.1f);
  EXPECT_NEAR(start.mZ, 0.2f, 0.01f);
  EXPECT_GT(rolled.mX, start.mX + 5.0f);
  EXPECT_NEAR(rolled.mY, start.mY, 0.5f);

  mBrain->HandleInput(0, 'W', EIET_Release, 0.0f);
  for (int32 frame = 0; frame < 60; ++frame)
    Frame();
  ZCVector3 end;
  ZCVector3 head;
  ZPhGetActorGlobalPosition(ball, end);
  ZPhGetActorGlobalPosition(ZFKlonkActorOf(mBrain->mHead), head);
  EXPECT_GT(head.mZ, end.mZ + 0.4f);
  EXPECT_NEAR(head.mX, end.mX, 0.3f);
}

// The world drive turns the skirt the way the look turns: a quarter of a half turn left (+yaw)
// of the look is the same turn of the skirt, not its mirror.
TEST_F(KlonkBulletTest, TheSkirtTurnsWithTheLook)
{
  mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.2f), ZCEulerRot(0, 0, 0));
  ASSERT_NE(mBrain->mSkirt->mWorldJoint, nullptr);
  auto skirtYaw = [this]
  {
    ZCMatrix orientation;
    ZPhGetActorGlobalOrientation(ZFKlonkActorOf(mBrain->mSkirt), orientation);
    return static_cast<int32>(static_cast<int16>(orientation.GetEulerRot().mYaw));
  };
  for (int32 frame = 0; frame < 60; ++frame)
    Frame();
  const int32 before = skirtYaw();
  for (int32 turn : {8192, -8192})
  {
    SCOPED_TRACE(turn);
    mBrain->mLookRotation = ZCEulerRot(0, turn, 0);
    for (int32 frame = 0; frame < 120; ++frame)
      Frame();
    EXPECT_NEAR(static_cast<int16>(skirtYaw() - before), turn, 1000);
  }
}
}  // namespace
