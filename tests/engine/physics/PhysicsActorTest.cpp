// Actors from collision shape descriptions: what the runtime is asked (on a recording scene over
// the Bullet runtime's cooking), bad shapes skipped and logged, the substance's density, the
// actor operations on the Bullet runtime, and the fluid entries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/mesh/Substance.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/PhysicsActors.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"
#include "tests/engine/physics/PhysicsRuntimeSupport.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
// Keeps a copy of every actor description and answers with a fake actor.
class ZTDescribingScene : public ZTFakePhysicsScene
{
public:
  // The fake base wants a scene description; the default one will do, as nothing is simulated
  // here.
  ZTDescribingScene() : ZTFakePhysicsScene(ZCPhysicsSceneDescription()) {}
  // Copies the shapes and the body because the caller's arrays need not outlive the call. It
  // accepts whatever it is given, so a null result from ZPhCreateActor on this scene was decided
  // outside it.
  ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription& inDescription) override
  {
    mLast = inDescription;
    mShapes.assign(inDescription.mShapes, inDescription.mShapes + inDescription.mShapeCount);
    // Tests must look at this flag before mBody, which keeps the body of an earlier call when the
    // new actor has none.
    mHasBody = inDescription.mBody != nullptr;
    if (inDescription.mBody)
      mBody = *inDescription.mBody;
    // The scene owns the fake actors. Each has its own allocation, so pointers already handed out
    // stay valid when the vector grows.
    mActors.push_back(std::make_unique<ZTFakePhysicsActor>(inDescription.mUserData));
    return mActors.back().get();
  }
  // Only the plain values in this copy may be read later; its shape and body pointers still point
  // at the caller's data.
  ZCPhysicsActorDescription mLast;
  std::vector<ZCPhysicsShapeDescription> mShapes;
  bool mHasBody = false;
  ZCPhysicsBodyDescription mBody;
  std::vector<std::unique_ptr<ZTFakePhysicsActor>> mActors;
};

// Tests pass mScene to see what the runtime is asked to make, or Real() when a simulation has to
// answer. The owner, donk and substance stand behind each actor and supply its scale, movement
// type and density.
class PhysicsActorTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    gIniCache.mFiles.Clear();
    // The skip leaves SetUp at once, so mOwner and the other pointers stay null; TearDown uses
    // none of them.
    if (!ZTStartPhysicsRuntime())
      GTEST_SKIP() << "no physics runtime in this build";
    // This flag outlives a test. Were it left set, the missing substance would not be logged again
    // and the test that counts that message would depend on the order of the run.
    gPhysicsNoSubstanceLogged = false;
    mOwner = mEntities[0];
    // Owner and donk scale are multiplied together, so both are set to 1 to let shape sizes reach
    // the runtime unchanged.
    mOwner->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    mDonk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), mOwner);
    mDonk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    mOwner->AddVisibleDonk(mDonk);
    mSubstance = ZFCreateObjectOfClass<ZOSubstance>(ZUID(), mUniverse);
    mSubstance->mDensity = 1000.0f;
    mDonk->mSubstance = mSubstance;
    mPose.SetIdentity();
  }
  void TearDown() override
  {
    // Physics stops before the world is torn down, because the scene pointer lives in the
    // universe. The universe itself can be null here.
    ZTStopPhysicsRuntime(mUniverse ? &mUniverse->mPhysicsEnvironment : nullptr);
    gIniCache.mFiles.Clear();
    ZTWorldTest::TearDown();
  }
  // Makes the Bullet scene on first use and keeps it in the universe, where TearDown finds it.
  // Later calls in the same test return the same scene.
  void* Real()
  {
    if (!mUniverse->mPhysicsEnvironment)
      mUniverse->mPhysicsEnvironment = ZPhCreateScene();
    return mUniverse->mPhysicsEnvironment;
  }
  // Dimensions are half sides, so Box(1.0f) is 2 m across. The braces zero all else, including the
  // origin, and the use flag must be set or the element is passed over.
  static ZCCollisionShapeBox Box(float inHalf)
  {
    ZCCollisionShapeBox box = {};
    box.mType = ECSK_Box;
    box.mDimensions = ZCVector3(inHalf, inHalf, inHalf);
    box.mUseInPhysicsEngine = 1;
    return box;
  }
  static ZCCollisionShapeSphere Sphere(float inRadius)
  {
    ZCCollisionShapeSphere sphere = {};
    sphere.mType = ECSK_Sphere;
    sphere.mRadius = inRadius;
    sphere.mUseInPhysicsEngine = 1;
    return sphere;
  }
  static ZCCollisionShapeConvexMesh Cube(float inHalf, bool inIndices)
  {
    ZCCollisionShapeConvexMesh mesh = {};
    mesh.mType = ECSK_ConvexMesh;
    mesh.mUseInPhysicsEngine = 1;
    // The low three bits of i choose the signs of x, y and z: i = 5 gives (+, -, +). The eight
    // corners are thus all different.
    for (int i = 0; i < 8; ++i)
      mesh.mVerts.Append(ZCVector3((i & 1) ? inHalf : -inHalf, (i & 2) ? inHalf : -inHalf, (i & 4) ? inHalf : -inHalf));
    if (inIndices)
    {
      // These four triangles cover only the bottom and top faces, but together they name all eight
      // vertices.
      for (int16 index : {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7})
        mesh.mIndices.Append(index);
    }
    return mesh;
  }
  // The sample count is separate from the two sides so that a test can ask for a field that lacks
  // samples.
  static ZCCollisionShapeHeightField Field(int32 inWidth, int32 inHeight, int32 inSamples)
  {
    ZCCollisionShapeHeightField field = {};
    field.mType = ECSK_HeightField;
    field.mUseInPhysicsEngine = 1;
    field.mWidth = inWidth;
    field.mHeight = inHeight;
    for (int32 i = 0; i < inSamples; ++i)
      field.mSamples.Append(0);
    return field;
  }
  static bool Logged(const ZTestLogCapture& inLog, const std::u16string& inPart)
  {
    for (const std::u16string& line : inLog.Lines())
    {
      if (line.find(inPart) != std::u16string::npos)
        return true;
    }
    return false;
  }
  // Counts lines and not occurrences: a line that holds the text twice adds one.
  static int Count(const ZTestLogCapture& inLog, const std::u16string& inPart)
  {
    int count = 0;
    for (const std::u16string& line : inLog.Lines())
      count += line.find(inPart) != std::u16string::npos ? 1 : 0;
    return count;
  }

  ZEEntity* mOwner = nullptr;
  ZORigidMeshDonk* mDonk = nullptr;
  ZOSubstance* mSubstance = nullptr;
  ZCMatrix mPose;
  ZTDescribingScene mScene;
};

// An actor needs at least one element that is marked for use and of a kind the runtime is given.
// The recording scene must not even be asked when there is none.
TEST_F(PhysicsActorTest, NoElementInUseMakesNoActor)
{
  ZCCollisionShapeDescription empty = {};
  // After the pose come the subindex, which ends up as the shapes' user data, the static flag and
  // the scale override. An override of all zeros means that there is none.
  EXPECT_EQ(ZPhCreateActor(&mScene, &empty, mDonk, mPose, 0, 0, ZCVector3(0, 0, 0)), nullptr);
  ZCCollisionShapeDescription off = {};
  ZCCollisionShapeBox box = Box(1.0f);
  box.mUseInPhysicsEngine = 0;
  off.mBoxes.Append(box);
  ZCCollisionShapeCylinder cylinder = {};
  cylinder.mType = ECSK_Cylinder;
  cylinder.mUseInPhysicsEngine = 1;
  cylinder.mRadius = 1.0f;
  off.mCylinders.Append(cylinder);  // cylinders never reach the runtime
  EXPECT_EQ(ZPhCreateActor(&mScene, &off, mDonk, mPose, 0, 0, ZCVector3(0, 0, 0)), nullptr);
  EXPECT_TRUE(mScene.mActors.empty());
}

// Scale: donk times owner unless overridden; spheres and capsules take the largest signed
// component, boxes the absolute scale per axis, positions the scale per axis.
TEST_F(PhysicsActorTest, ScaleReachesEachKindAsItShould)
{
  struct Case
  {
    const char* mName;
    ZCVector3 mDonkScale;
    ZCVector3 mOwnerScale;
    ZCVector3 mOverride;
    ZCVector3 mBoxHalf;
    float mSphereRadius;
    ZCVector3 mBoxPosition;
  };
  const Case cases[] = {
      {"negative x", ZCVector3(-2, 1, 1), ZCVector3(1, 1, 1), ZCVector3(0, 0, 0), ZCVector3(2, 1, 1), 1.0f,
       ZCVector3(-2, 1, 1)},
      {"donk times owner", ZCVector3(2, 1, 1), ZCVector3(1, 3, 1), ZCVector3(0, 0, 0), ZCVector3(2, 3, 1), 3.0f,
       ZCVector3(2, 3, 1)},
      {"override", ZCVector3(2, 2, 2), ZCVector3(5, 5, 5), ZCVector3(0.5f, 0, 0), ZCVector3(0.5f, 0, 0), 0.5f,
       ZCVector3(0.5f, 0, 0)},
  };
  // For the scale (-2, 1, 1) the sphere takes the largest signed component, 1, the box takes 2 on
  // x, and the position keeps the sign and goes to -2. Donk (2, 1, 1) times owner (1, 3, 1) is (2,
  // 3, 1), so that sphere gets 3.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mDonk->mScale = c.mDonkScale;
    mOwner->mScale = c.mOwnerScale;
    ZCCollisionShapeDescription shapes = {};
    shapes.mSpheres.Append(Sphere(1.0f));
    ZCCollisionShapeBox box = Box(1.0f);
    box.mOrigin = ZCVector3(1, 1, 1);
    shapes.mBoxes.Append(box);
    // The third case overrides with (0.5, 0, 0). One component other than zero is enough to
    // replace the whole scale; the zeros are used as they are and not filled in from the donk or
    // owner.
    ASSERT_NE(ZPhCreateActor(&mScene, &shapes, mDonk, mPose, 7, 0, c.mOverride), nullptr);
    ASSERT_EQ(mScene.mShapes.size(), 2u);
    // Spheres come before boxes.
    EXPECT_EQ(mScene.mShapes[0].mType, EPST_Sphere);
    EXPECT_FLOAT_EQ(mScene.mShapes[0].mRadius, c.mSphereRadius);
    const ZCPhysicsShapeDescription& made = mScene.mShapes[1];
    EXPECT_EQ(made.mType, EPST_Box);
    EXPECT_TRUE(made.mDimensions.IsAlmostEqual(c.mBoxHalf));
    EXPECT_TRUE(made.mLocalPosition.IsAlmostEqual(c.mBoxPosition));
    EXPECT_EQ(made.mUserData, 7);
  }
}

TEST_F(PhysicsActorTest, AHeightFieldsScalesComeFromItsSides)
{
  ZCCollisionShapeDescription shapes = {};
  shapes.mHeightFields.Append(Field(3, 3, 9));
  ASSERT_NE(ZPhCreateActor(&mScene, &shapes, mDonk, mPose, 0, 1, ZCVector3(10, 20, 65535)), nullptr);
  ASSERT_EQ(mScene.mShapes.size(), 1u);
  // Three samples along a side leave two gaps, so the sides of 10 and 20 give 10 / 2 = 5 and 20 /
  // 2 = 10. Dividing by the number of samples would stretch the field wrongly.
  EXPECT_FLOAT_EQ(mScene.mShapes[0].mRowScale, 5.0f);
  EXPECT_FLOAT_EQ(mScene.mShapes[0].mColumnScale, 10.0f);
  EXPECT_FLOAT_EQ(mScene.mShapes[0].mHeightScale, 1.0f);
  // The static flag is 1 in this call, so no body is described.
  EXPECT_FALSE(mScene.mHasBody);
}

// Each bad element is logged and left out; the good ones still make the actor.
TEST_F(PhysicsActorTest, BadShapesAreLoggedAndSkipped)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    const char* mName;
    // A plain function pointer takes only lambdas without captures, so each case has to build its
    // bad element from its own values.
    void (*mAdd)(ZCCollisionShapeDescription&);
  };
  // Each element has one defect. The 1 x 5 field has its five samples but no gap between samples
  // on one side, and the 4 x 4 field needs 16 samples and gets 15.
  const Case cases[] = {
      {"flat convex",
       [](ZCCollisionShapeDescription& d)
       {
         ZCCollisionShapeConvexMesh mesh = Cube(1.0f, false);
         // With z at zero the eight corners fall together in pairs, and the four points left
         // enclose no volume.
         for (ZCVector3& v : mesh.mVerts)
           v.mZ = 0.0f;
         d.mConvexMeshes.Append(mesh);
       }},
      {"convex index out of range",
       [](ZCCollisionShapeDescription& d)
       {
         ZCCollisionShapeConvexMesh mesh = Cube(1.0f, true);
         // The mesh has eight vertices, so 7 is the last valid index and 8 is just past the end.
         mesh.mIndices[4] = 8;
         d.mConvexMeshes.Append(mesh);
       }},
      {"negative index in a triangle mesh",
       [](ZCCollisionShapeDescription& d)
       {
         ZCCollisionShapeNonconvexMesh mesh = {};
         mesh.mType = ECSK_NonconvexMesh;
         mesh.mUseInPhysicsEngine = 1;
         // The points (0, 0), (1, 1) and (2, 4) are not on one line, so the index -1 is the only
         // thing wrong with the mesh.
         for (int i = 0; i < 3; ++i)
           mesh.mVerts.Append(ZCVector3(float(i), float(i * i), 0.0f));
         for (int16 index : {0, 1, -1})
           mesh.mIndices.Append(index);
         d.mNonconvexMeshes.Append(mesh);
       }},
      {"height field 1 x 5", [](ZCCollisionShapeDescription& d) { d.mHeightFields.Append(Field(1, 5, 5)); }},
      {"height field short of samples", [](ZCCollisionShapeDescription& d) { d.mHeightFields.Append(Field(4, 4, 15)); }},
      {"sphere of NaN radius",
       [](ZCCollisionShapeDescription& d) { d.mSpheres.Append(Sphere(std::numeric_limits<float>::quiet_NaN())); }},
      {"convex with a NaN vertex",
       [](ZCCollisionShapeDescription& d)
       {
         ZCCollisionShapeConvexMesh mesh = Cube(1.0f, false);
         // One bad coordinate in one vertex has to be enough to reject the whole mesh.
         mesh.mVerts[3].mY = std::numeric_limits<float>::quiet_NaN();
         d.mConvexMeshes.Append(mesh);
       }},
  };
  (void)nan;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    {
      ZTestLogCapture log;
      ZCCollisionShapeDescription shapes = {};
      c.mAdd(shapes);
      // The good box is added after the bad element. Finding it as the only shape shows that the
      // bad one neither ended the work nor left an empty slot.
      shapes.mBoxes.Append(Box(1.0f));
      ASSERT_NE(ZPhCreateActor(&mScene, &shapes, mDonk, mPose, 0, 0, ZCVector3(0, 0, 0)), nullptr);
      ASSERT_EQ(mScene.mShapes.size(), 1u);
      EXPECT_EQ(mScene.mShapes[0].mType, EPST_Box);
      EXPECT_EQ(Count(log, u"Skipping physics shape"), 1);
    }
    {
      // Alone, it makes no actor, and the failure says so.
      ZTestLogCapture log;
      ZCCollisionShapeDescription shapes = {};
      c.mAdd(shapes);
      // The fake actors pile up over the cases, so the count is compared with its value before the
      // call. No increase means that the scene was not asked at all.
      const size_t before = mScene.mActors.size();
      EXPECT_EQ(ZPhCreateActor(&mScene, &shapes, mDonk, mPose, 0, 0, ZCVector3(0, 0, 0)), nullptr);
      EXPECT_EQ(mScene.mActors.size(), before);
    }
  }
}

TEST_F(PhysicsActorTest, ConvexMeshesCookWithAndWithoutIndices)
{
  for (bool indices : {false, true})
  {
    SCOPED_TRACE(indices ? "with indices" : "the hull of its vertices");
    ZCCollisionShapeDescription shapes = {};
    shapes.mConvexMeshes.Append(Cube(0.5f, indices));
    // This goes to the Bullet scene, which has to accept the cooked hull. The override doubles the
    // cube from half sides of 0.5 to 1.
    ASSERT_NE(ZPhCreateActor(Real(), &shapes, mDonk, mPose, 0, 0, ZCVector3(2, 2, 2)), nullptr);
  }
}

// Density from the substance; without one 1.0, logged once; kinematic unless the owner moves by
// physics; static without a body.
TEST_F(PhysicsActorTest, BodyFollowsTheOwnerAndTheSubstance)
{
  ZCCollisionShapeDescription shapes = {};
  shapes.mBoxes.Append(Box(1.0f));
  struct Case
  {
    const char* mName;
    bool mSubstance;
    int32 mMovementType;
    int32 mStatic;
    float mDensity;
    bool mKinematic;
  };
  // Movement type 1 leaves the body to the simulation and 0 makes it kinematic. The static case
  // also has type 1, which shows that the static flag decides whether there is a body.
  const Case cases[] = {
      {"moved by physics", true, 1, 0, 1000.0f, false},
      {"moved by the engine", true, 0, 0, 1000.0f, true},
      {"no substance", false, 1, 0, 1.0f, false},
      {"static", true, 1, 1, 1000.0f, false},
  };
  // One capture spans all the cases and the extra call after them, which is what lets the final
  // count prove that the message comes once.
  ZTestLogCapture log;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mDonk->mSubstance = c.mSubstance ? mSubstance : nullptr;
    mOwner->mMovementType = c.mMovementType;
    ASSERT_NE(ZPhCreateActor(&mScene, &shapes, mDonk, mPose, 0, c.mStatic, ZCVector3(0, 0, 0)), nullptr);
    // The density is passed on in the static case too, although no body goes with it.
    EXPECT_EQ(mScene.mLast.mDensity, c.mDensity);
    EXPECT_EQ(mScene.mHasBody, c.mStatic == 0);
    if (mScene.mHasBody)
    {
      EXPECT_EQ((mScene.mBody.mFlags & kPhysicsBodyKinematic) != 0, c.mKinematic);
      EXPECT_EQ(mScene.mBody.mMaxAngularVelocity, 100.0f);
    }
    EXPECT_EQ(mScene.mLast.mUserData, mDonk);
  }
  // This is the second actor without a substance, after the third case. The message is still
  // expected just once.
  mDonk->mSubstance = nullptr;
  ASSERT_NE(ZPhCreateActor(&mScene, &shapes, mDonk, mPose, 0, 0, ZCVector3(0, 0, 0)), nullptr);
  EXPECT_EQ(Count(log, u"has no substance"), 1);
}

TEST_F(PhysicsActorTest, ARefusedActorIsLoggedAsSpelt)
{
  ZTestLogCapture log;
  ZCCollisionShapeDescription shapes = {};
  shapes.mBoxes.Append(Box(1.0f));
  ZCMatrix far = mPose;
  // Element 3 is the x translation. An infinite position is refused even though the box itself is
  // good.
  far.mElements[3] = std::numeric_limits<float>::infinity();
  EXPECT_EQ(ZPhCreateActor(&mScene, &shapes, mDonk, far, 3, 0, ZCVector3(0, 0, 0)), nullptr);
  EXPECT_TRUE(Logged(log, u"Error creating phsics actor for "));
  // The message names the subindex passed in, which tells apart the actors of one donk.
  EXPECT_TRUE(Logged(log, u"subindex 3"));
}

TEST_F(PhysicsActorTest, ADroppedBoxFallsAndTheOperationsReachIt)
{
  void* scene = Real();
  ASSERT_NE(scene, nullptr);
  // Without movement type 1 the body would be kinematic and would not fall.
  mOwner->mMovementType = 1;
  ZCCollisionShapeDescription shapes = {};
  shapes.mBoxes.Append(Box(1.0f));
  ZCMatrix pose;
  pose.SetIdentity();
  pose.mElements[11] = 10.0f;
  void* actor = ZPhCreateActor(scene, &shapes, mDonk, pose, 0, 0, ZCVector3(0, 0, 0));
  ASSERT_NE(actor, nullptr);
  EXPECT_TRUE(ZPhIsActorDynamic(actor));
  // Half sides of 1 give a volume of 2 x 2 x 2 = 8, which at density 1000 makes 8000.
  EXPECT_NEAR(ZPhGetActorMass(actor), 8000.0f, 1.0f);
  EXPECT_EQ(ZPhGetActorScene(actor), scene);
  for (int i = 0; i < 30; ++i)
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
  ZCVector3 position;
  ZPhGetActorGlobalPosition(actor, position);
  // Thirty steps last 0.5 s, a fall of about 1.23 m. The tolerance leaves room for stepping:
  // moving by the updated speed at each step falls about 0.04 m further than the formula.
  EXPECT_NEAR(position.mZ, 10.0f - 0.5f * 9.81f * 0.25f, 0.1f);
  ZCVector3 velocity;
  // The exact speed after 0.5 s would be 9.81 x 0.5 = 4.9 downwards.
  EXPECT_LT(ZPhGetActorLinearVelocity(actor, velocity).mZ, -4.0f);

  // Teleport, then turn a quarter about z: the pose reads back as set.
  ZPhSetActorGlobalPosition(actor, 1.0f, 2.0f, 3.0f);
  // The nine numbers are the rotation row by row, so the -1 and the 1 come back as elements 1 and
  // 4 of the 4 x 4 pose.
  ZPhSetActorGlobalOrientation(actor, 0, -1, 0, 1, 0, 0, 0, 0, 1);
  ZCMatrix read;
  ZPhGetActorGlobalPose(actor, read);
  EXPECT_NEAR(read.mElements[3], 1.0f, 1e-5f);
  EXPECT_NEAR(read.mElements[1], -1.0f, 1e-5f);
  EXPECT_NEAR(read.mElements[4], 1.0f, 1e-5f);
  EXPECT_EQ(read.mElements[15], 1.0f);
  ZCMatrix turn;
  ZPhGetActorGlobalOrientation(actor, turn);
  // The actor stands at x = 1, yet the orientation matrix holds no translation.
  EXPECT_EQ(turn.mElements[3], 0.0f);

  // A point one metre out on x of an actor spinning about z moves along y.
  ZPhSetActorLinearVelocity(actor, ZCVector3(0, 0, 0));
  ZPhSetActorAngularVelocity(actor, ZCVector3(0, 0, 2));
  ZCVector3 pointVelocity;
  ZPhGetActorLocalPointVelocity(actor, pointVelocity, ZCVector3(1, 0, 0));
  // The point is given in the actor's axes and the velocity comes back in world axes. Local (1, 0,
  // 0) is now world (0, 1, 0), and a spin of 2 about z moves that point at (-2, 0, 0). The linear
  // velocity was zeroed first so that the spin alone counts.
  EXPECT_NEAR(pointVelocity.mX, -2.0f, 1e-4f);  // local x is world y after the quarter turn
  ZPhSetActorKinematic(actor, 1);
  ZPhSetActorGravityDisabled(actor, 1);
  ZPhReleaseActor(actor);
}

TEST_F(PhysicsActorTest, CollisionBetweenActorsIsSwitchedPerPair)
{
  void* scene = Real();
  ZCCollisionShapeDescription shapes = {};
  shapes.mBoxes.Append(Box(1.0f));
  void* a = ZPhCreateActor(scene, &shapes, mDonk, mPose, 0, 0, ZCVector3(0, 0, 0));
  void* b = ZPhCreateActor(scene, &shapes, mDonk, mPose, 0, 0, ZCVector3(0, 0, 0));
  auto* runtime = static_cast<ZUPhysicsScene*>(scene);
  // An actor paired with itself or with null must be ignored; the check that follows finds the
  // pair of a and b still untouched.
  ZPhSetActorsCollide(a, a, 0);
  ZPhSetActorsCollide(a, nullptr, 0);
  EXPECT_EQ(runtime->GetActorPairFlags(static_cast<ZUPhysicsActor*>(a), static_cast<ZUPhysicsActor*>(b)), 0u);
  ZPhSetActorsCollide(a, b, 0);
  EXPECT_EQ(runtime->GetActorPairFlags(static_cast<ZUPhysicsActor*>(a), static_cast<ZUPhysicsActor*>(b)),
            kPhysicsPairIgnore);
  // The actors are named in the other order here, and the ignore flag still goes. The setting
  // belongs to the pair, whichever of the two comes first.
  ZPhSetActorsCollide(b, a, 1);
  EXPECT_EQ(runtime->GetActorPairFlags(static_cast<ZUPhysicsActor*>(a), static_cast<ZUPhysicsActor*>(b)), 0u);
}

// ---- Centre of mass, shape poses, materials and waking on the Bullet runtime ----

// A static slab 40 m across whose top is at z = 0.
static void* Floor(void* inScene, ZORigidMeshDonk* inDonk)
{
  ZCCollisionShapeDescription shapes = {};
  ZCCollisionShapeBox slab = {};
  slab.mType = ECSK_Box;
  // These are half sides: 40 m across and 1 m thick. With the centre at z = -0.5 the top comes out
  // at 0.
  slab.mDimensions = ZCVector3(20.0f, 20.0f, 0.5f);
  slab.mUseInPhysicsEngine = 1;
  shapes.mBoxes.Append(slab);
  ZCMatrix pose;
  pose.SetIdentity();
  pose.mElements[11] = -0.5f;
  // The 1 is the static flag, so the slab has no body and stays put under the boxes that rest on
  // it.
  return ZPhCreateActor(inScene, &shapes, inDonk, pose, 0, 1, ZCVector3(0, 0, 0));
}

TEST_F(PhysicsActorTest, TheCentreOfMassOffsetMovesTheMassButNotTheActor)
{
  void* scene = Real();
  mOwner->mMovementType = 1;
  ZCCollisionShapeDescription shapes = {};
  shapes.mBoxes.Append(Box(0.5f));
  ZCMatrix pose;
  pose.SetIdentity();
  pose.mElements[11] = 10.0f;
  void* actor = ZPhCreateActor(scene, &shapes, mDonk, pose, 0, 0, ZCVector3(0, 0, 0));
  ASSERT_NE(actor, nullptr);
  // Without gravity the centre of mass stays where it is, so the spin alone moves the origin.
  ZPhSetActorGravityDisabled(actor, 1);
  ZPhSetActorCMassOffsetLocalPosition(actor, 1.0f, 0.0f, 0.0f);
  ZCVector3 position;
  ZPhGetActorGlobalPosition(actor, position);
  // The offset changes where the mass sits, not the pose that the actor reports; its position must
  // still be the one it was made at.
  EXPECT_NEAR(position.mX, 0.0f, 1e-5f);
  EXPECT_NEAR(position.mZ, 10.0f, 1e-5f);
  // Spinning, the new centre stands still and the actor's origin goes round it.
  const float spin = 1.5707963f;
  ZPhSetActorAngularVelocity(actor, ZCVector3(0, 0, spin));
  ZCVector3 velocity;
  // Local (1, 0, 0) is now the centre of mass and stands still. The origin lies at -1 on x from
  // it, so the spin carries it along y at -1 x spin.
  ZPhGetActorLocalPointVelocity(actor, velocity, ZCVector3(1, 0, 0));
  EXPECT_NEAR(velocity.mY, 0.0f, 1e-4f);
  ZPhGetActorLocalPointVelocity(actor, velocity, ZCVector3(0, 0, 0));
  EXPECT_NEAR(velocity.mY, -spin, 1e-4f);
  // Sixty steps last 1 s, which at a quarter turn a second is 90 degrees. The origin swings from
  // (-1, 0) to (0, -1) around the centre at (1, 0), and so ends at (1, -1).
  for (int i = 0; i < 60; ++i)
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
  ZPhGetActorGlobalPosition(actor, position);
  EXPECT_NEAR(position.mX, 1.0f, 0.02f);
  EXPECT_NEAR(position.mY, -1.0f, 0.02f);
  ZPhReleaseActor(actor);
}

TEST_F(PhysicsActorTest, AShapeSetToAGlobalPoseCollidesThere)
{
  void* scene = Real();
  mOwner->mMovementType = 1;
  ZCCollisionShapeDescription shapes = {};
  shapes.mBoxes.Append(Box(1.0f));
  void* block = ZPhCreateActor(scene, &shapes, mDonk, mPose, 0, 1, ZCVector3(0, 0, 0));
  ASSERT_NE(block, nullptr);
  ZUPhysicsShape* shape = static_cast<ZUPhysicsActor*>(block)->GetShape(0);
  // The first nine numbers are the rotation and the last three the position. Only the shape moves
  // to x = 5; the actor was made at the origin.
  ZPhSetShapeGlobalPose(shape, 1, 0, 0, 0, 1, 0, 0, 0, 1, 5.0f, 0.0f, 0.0f);
  ZCMatrix read;
  ZPhGetShapeGlobalPose(shape, read);
  EXPECT_NEAR(read.mElements[3], 5.0f, 1e-5f);
  ZCCollisionShapeDescription small = {};
  small.mBoxes.Append(Box(0.25f));
  ZCMatrix above = mPose;
  above.mElements[11] = 3.0f;
  above.mElements[3] = 5.0f;
  void* held = ZPhCreateActor(scene, &small, mDonk, above, 0, 0, ZCVector3(0, 0, 0));
  // The same pose is used again with x set back to 0, so the second box drops over the place that
  // the shape has left.
  above.mElements[3] = 0.0f;
  void* falling = ZPhCreateActor(scene, &small, mDonk, above, 0, 0, ZCVector3(0, 0, 0));
  for (int i = 0; i < 90; ++i)
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
  ZCVector3 position;
  // The block's top is at 1 and the small box has a half side of 0.25, so it rests at 1.25. The
  // drop of 1.75 m takes about 0.6 s of the 1.5 s run, and the rest is time to settle.
  EXPECT_NEAR(ZPhGetActorGlobalPosition(held, position).mZ, 1.25f, 0.03f);
  // A block still at the origin would hold this box at 1.25 as well; below -2 it has passed the
  // whole space where the block was.
  EXPECT_LT(ZPhGetActorGlobalPosition(falling, position).mZ, -2.0f);
}

// A box slid at 4 m/s over the floor slows by the friction of the scene's material 0 (both
// shapes use it) times g; the scene sets it to 1 when it is made.
TEST_F(PhysicsActorTest, TheMaterialsFrictionReachesTheContacts)
{
  void* scene = Real();
  mOwner->mMovementType = 1;
  ASSERT_NE(Floor(scene, mDonk), nullptr);
  // Flat, so that it cannot tip over when it stops.
  ZCCollisionShapeDescription shapes = {};
  ZCCollisionShapeBox flat = Box(0.5f);
  flat.mDimensions.mZ = 0.1f;
  shapes.mBoxes.Append(flat);
  ZCMatrix pose = mPose;
  pose.mElements[11] = 0.1f;
  void* box = ZPhCreateActor(scene, &shapes, mDonk, pose, 0, 0, ZCVector3(0, 0, 0));
  ASSERT_NE(box, nullptr);
  // Floor and box share material 0, so one change sets the friction on both sides of the contact.
  ZUPhysicsMaterial* material = static_cast<ZUPhysicsScene*>(scene)->GetMaterialFromIndex(0);
  struct Case
  {
    const char* mName;
    float mFriction;  // below 0: as the scene made it
    // The case as made must come first, because the later ones overwrite the material. With
    // friction 1 the box stops after 4 / 9.81 = 0.41 s, within the 0.5 s run; with 0.25 it loses
    // about 1.23 and keeps 2.77 m/s.
    float mExpectSpeed;
  } const cases[] = {{"as made", -1.0f, 0.0f}, {"none", 0.0f, 4.0f}, {"a quarter", 0.25f, 4.0f - 0.25f * 9.81f * 0.5f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    if (c.mFriction >= 0.0f)
    {
      material->SetStaticFriction(c.mFriction);
      material->SetDynamicFriction(c.mFriction);
    }
    // Each case starts again from the same place, with the box's underside just on the floor: its
    // half thickness is 0.1.
    ZPhSetActorGlobalPosition(box, 0.0f, 0.0f, 0.1f);
    ZPhSetActorLinearVelocity(box, ZCVector3(4.0f, 0.0f, 0.0f));
    for (int i = 0; i < 30; ++i)
      ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
    ZCVector3 velocity;
    EXPECT_NEAR(ZPhGetActorLinearVelocity(box, velocity).mX, c.mExpectSpeed, 0.15f);
  }
}

TEST_F(PhysicsActorTest, AWokenActorStaysAwakeForItsWakeCounter)
{
  void* scene = Real();
  mOwner->mMovementType = 1;
  ASSERT_NE(Floor(scene, mDonk), nullptr);
  ZCCollisionShapeDescription shapes = {};
  shapes.mBoxes.Append(Box(0.5f));
  ZCMatrix pose = mPose;
  pose.mElements[11] = 0.5f;
  void* box = ZPhCreateActor(scene, &shapes, mDonk, pose, 0, 0, ZCVector3(0, 0, 0));
  ASSERT_NE(box, nullptr);
  struct Case
  {
    float mCounter;
    int mAwakeFrames;
    // A counter of 3 s is 180 steps of 1/60 s, so the box must be awake after 170 and asleep after
    // 190. For the default interval the bounds are 20 and 30 steps, a third and a half of a
    // second.
    int mAsleepFrames;
  } const cases[] = {{3.0f, 170, 190}, {kPhysicsSleepInterval, 20, 30}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mCounter);
    // Put to sleep first, so that the time awake comes from the counter given next and not from
    // what the box did before.
    static_cast<ZUPhysicsActor*>(box)->PutToSleep();
    ZPhWakeUpActor(box, c.mCounter);
    int frame = 0;
    for (; frame < c.mAwakeFrames; ++frame)
      ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
    EXPECT_FALSE(ZPhIsActorSleeping(box));
    // The count goes on from the first loop, so the second bound is also measured from the moment
    // of waking.
    for (; frame < c.mAsleepFrames; ++frame)
      ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
    EXPECT_TRUE(ZPhIsActorSleeping(box));
  }
}

// ---- Fluids ----

TEST_F(PhysicsActorTest, AFluidIsMadeInSoftwareAndItsBuffersAreFilledUpToTheirSize)
{
  void* scene = Real();
  struct Case
  {
    const char* mName;
    int32 mForceSoftware;
  };
  // Both cases expect the same results, the software message among them, whichever way the flag is
  // set.
  for (const Case& c : {Case{"asked in hardware", 0}, Case{"forced into software", 1}})
  {
    SCOPED_TRACE(c.mName);
    ZTestLogCapture log;
    ZCFluidParams params;
    params.mMaxParticles = 8;
    params.mIgnoresGravity = 1;
    params.mForceCreationInSoftware = c.mForceSoftware;
    ZUArray<ZCVector3> initial;
    for (int i = 0; i < 8; ++i)
      initial.Append(ZCVector3(float(i), 0.0f, 5.0f));
    // The array's length, three, limits how many identifiers can be reported. The equal filler
    // values make it visible when they are not overwritten.
    ZUArray<uint32> created;
    for (int i = 0; i < 3; ++i)
      created.Append(0xFFFFFFFFu);
    uint32 createdCount = 99;
    // On the way in this is the number of starting particles wanted, and on return the number
    // made: 50 is cut to the limit of 8.
    uint32 count = 50;  // more than the fluid holds: clamped
    void* data = nullptr;
    // The fluid keeps the addresses of the two counts and of the identifier array and updates them
    // in later steps, so they must live as long as the fluid. The particle buffer comes back
    // through data and is the caller's to free.
    void* fluid = ZPhCreateFluid(scene, params, &count, &data, 0, &initial, &created, &createdCount);
    ASSERT_NE(fluid, nullptr);
    EXPECT_TRUE(Logged(log, u"Unable to create fluid in hardware; attempting software"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(count, 8u);
    const auto* particles = static_cast<const ZCPhysicsFluidParticle*>(data);
    EXPECT_EQ(particles[7].mPosition.mX, 7.0f);

    ZCFluidEmitterParams emitterParams;
    // At 1/60 s a step, 600 a second makes 600 / 60 = 10 particles.
    emitterParams.mParticlesPerSecond = 600.0f;  // ten a step
    emitterParams.mParticleLifetime = 1.0f;
    void* emitter = ZPhCreateFluidEmitter(fluid, emitterParams);
    ASSERT_NE(emitter, nullptr);
    ZPhReleaseFluid(fluid);
    fluid = nullptr;
    // The buffer is freed only after the fluid that fills it has been released.
    ZFFree(data);
    data = nullptr;

    // A fluid with room: ten made a step, only three identifiers reported.
    params.mMaxParticles = 100;
    ZUArray<ZCVector3> more;
    for (int i = 0; i < 100; ++i)
      more.Append(ZCVector3(0, 0, 0));
    // A count of 0 starts the fluid empty although a hundred positions are passed, so the
    // particles counted below all come from the emitter.
    count = 0;
    fluid = ZPhCreateFluid(scene, params, &count, &data, 0, &more, &created, &createdCount);
    ASSERT_NE(fluid, nullptr);
    emitter = ZPhCreateFluidEmitter(fluid, emitterParams);
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
    EXPECT_EQ(count, 10u);
    // Ten particles were made, but the reported number stops at the length of the identifier
    // array.
    EXPECT_EQ(createdCount, 3u);
    std::set<uint32> ids;
    for (uint32 id : created)
      ids.insert(id);
    // Fillers left in place would be equal and fall together in the set; three different values
    // are expected.
    EXPECT_EQ(ids.size(), 3u);
    ZPhSetFluidEmitterRate(emitter, 0.0f);
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
    // The created count is for the last step alone. With the rate at 0 it falls back to zero and
    // does not keep the earlier 3.
    EXPECT_EQ(createdCount, 0u);
    // The emitter goes before the fluid it belongs to, and the buffer last.
    ZPhReleaseFluidEmitter(emitter);
    ZPhReleaseFluid(fluid);
    ZFFree(data);
  }
}
}  // namespace
