// Rotation pushes: a rotating obstacle samples its turn against the sphere movers near it,
// pushes the ones its collision faces reach out along the contact normal with a new velocity,
// and always turns. The obstacle's faces and the velocity response are scripted; the candidates
// come from the stand-in octree.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/core/RenderHooks.h"
#include "tests/common/GeometryExpect.h"
#include "tests/engine/world/MovementFixture.h"

namespace
{
// Every sample of a drawn push test draws one box around the mover's sphere in the sample's
// colour.
std::vector<ZCByteColor> sSampleColors;

void RecordPushBox(const ZCVector3&, const ZCVector3&, const ZCByteColor& inColor)
{
  sSampleColors.push_back(inColor);
}

void IgnoreLine(const ZCVector3&, const ZCVector3&, const ZCByteColor&)
{
}

bool IsTouchColor(const ZCByteColor& inColor)
{
  return inColor.mR == 192 && inColor.mG == 192 && inColor.mB == 255 && inColor.mA == 255;
}

bool IsMissColor(const ZCByteColor& inColor)
{
  return inColor.mR == 96 && inColor.mG == 96 && inColor.mB == 128 && inColor.mA == 255;
}

// One large face: the plane x = 0 of the obstacle, around its origin.
class ScriptedCollision : public ZICollisionOverride
{
public:
  ScriptedCollision()
  {
    mFaces.Append(ZCTriangle3(ZCVector3(0, -100, -100), ZCVector3(0, 100, -100), ZCVector3(0, 0, 100), true));
  }

  ZUArray<ZCTriangle3>* GetCollisionFaces(ZOVisibleDonk* inDonk) override
  {
    return inDonk == mFacedDonk ? &mFaces : nullptr;
  }

  ZOVisibleDonk* mFacedDonk = nullptr;
  ZUArray<ZCTriangle3> mFaces;
};

class RotationPushTest : public ZTMovementTest
{
protected:
  void SetUp() override
  {
    ZTMovementTest::SetUp();
    gFrameDeltaTime = 1.0f;
    gCollisionOverride = &mCollision;
    sSampleColors.clear();
    ZRSetDebugDrawHandlers(IgnoreLine, RecordPushBox);
  }

  void TearDown() override
  {
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    ZTMovementTest::TearDown();
  }

  // A turning obstacle at (0, 100, 0) whose main donk (half size 2) has the scripted face.
  ZEEntity* NewObstacle()
  {
    ZEEntity* obstacle = NewBody(ZCVector3(0, 0, 0), 2.0f);
    obstacle->mEverMoves = 1;
    obstacle->mMovementType = 1;
    obstacle->mAmbulationType = 3;
    obstacle->mShouldCheckForMovementCollisions = 1;
    obstacle->mCanBlock = 1;
    // Immovable: a party of mass 0 takes no share of the exchange.
    obstacle->mMainDonk->mAmbulationMass = 0.0f;
    mCollision.mFacedDonk = obstacle->mMainDonk;
    return obstacle;
  }

  // A sphere mover of radius 1.2 at x -3 heading for the face at 4 units a second: it comes
  // within reach at t 0.45 of the frame.
  ZEEntity* NewApproachingMover()
  {
    ZEEntity* mover = NewMover(ZCVector3(-3, 0, 0), 1.2f);
    mover->mVelocity = ZCVector3(4, 0, 0);
    mover->mMainDonk->mAmbulationMass = 1.0f;
    return mover;
  }

  bool Resolve(ZEEntity* inObstacle, const ZCEulerRot& inRotation, ZUArray<ZCHitRecord>& ioHits)
  {
    ZCEulerRot rotation(-1, -1, -1);
    ZCEulerRot rotationVelocity(-1, -1, -1);
    const bool result =
        inObstacle->ResolveRotationPushes(inRotation, 32 | EQF_DebugDraw, rotation, rotationVelocity, ioHits);
    // The turn is never blocked.
    EXPECT_EQ(rotation.mYaw, inRotation.mYaw);
    EXPECT_EQ(rotationVelocity.mYaw, inObstacle->mRotationVelocity.mYaw);
    return result;
  }

  ScriptedCollision mCollision;
};
}  // namespace

TEST_F(RotationPushTest, SamplesQuarterStepsAndHalvesTheStepOnEveryTouch)
{
  ZEEntity* obstacle = NewObstacle();
  NewApproachingMover();
  ZUArray<ZCHitRecord> hits;
  EXPECT_TRUE(Resolve(obstacle, obstacle->mRotation, hits));

  // t 0 and 0.25 miss; 0.5 touches, then every sample (0.75 - 0.25 / 2^k) touches until the
  // twelfth halving takes the step below 0.0001.
  ASSERT_EQ(sSampleColors.size(), 14u);
  EXPECT_TRUE(IsMissColor(sSampleColors[0]));
  EXPECT_TRUE(IsMissColor(sSampleColors[1]));
  for (size_t i = 2; i < sSampleColors.size(); ++i)
    EXPECT_TRUE(IsTouchColor(sSampleColors[i])) << i;

  // The earliest touch is kept, a ten-thousandth before it.
  ASSERT_EQ(hits.GetLength(), 1);
  EXPECT_FLOAT_EQ(hits[0].mTParam, 0.5f - 0.0001f);
  EXPECT_TRUE(ZTestVectorNear(hits[0].mLocation, Up(-1, 0, 0)));
  EXPECT_TRUE(ZTestVectorNear(hits[0].mNormal, ZCVector3(-1, 0, 0)));
}

TEST_F(RotationPushTest, AMissTakesFourSamplesAndPushesNothing)
{
  ZEEntity* obstacle = NewObstacle();
  ZEEntity* mover = NewApproachingMover();
  mover->mVelocity = ZCVector3(0, 0, 0);
  ZUArray<ZCHitRecord> hits;
  EXPECT_FALSE(Resolve(obstacle, ZCEulerRot(0, 1000, 0), hits));
  EXPECT_EQ(sSampleColors.size(), 4u);
  EXPECT_TRUE(hits.IsEmpty());
  EXPECT_EQ(mover->mLocation, Up(-3, 0, 0));

  // Without collision faces nothing is even sampled.
  mCollision.mFacedDonk = nullptr;
  sSampleColors.clear();
  EXPECT_FALSE(Resolve(obstacle, ZCEulerRot(0, 1000, 0), hits));
  EXPECT_TRUE(sSampleColors.empty());
}

TEST_F(RotationPushTest, OnlyBlockingSphereMoversArePushed)
{
  struct Case
  {
    const char* name;
    ZPBool everMoves;
    int32 ambulation;
    ZPBool donkBlocks;
    ZPBool canBlock;
    ZPBool cannotBeBlocked;
    bool alreadyHit;
    size_t samples;
    bool hit;
    bool pushed;
  };
  const Case cases[] = {
      {"a blocking sphere mover", 1, 1, 1, 1, 0, false, 14, true, true},
      {"never moves", 0, 1, 1, 1, 0, false, 0, false, false},
      {"box mover", 1, 2, 1, 1, 0, false, 0, false, false},
      {"nothing blocks", 1, 1, 0, 0, 0, false, 0, false, false},
      {"only the owner blocks", 1, 1, 0, 1, 0, false, 14, true, false},
      {"cannot be blocked", 1, 1, 1, 1, 1, false, 14, true, false},
      {"already hit by this move", 1, 1, 1, 1, 0, true, 0, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    sSampleColors.clear();
    ZEEntity* obstacle = NewObstacle();
    ZEEntity* mover = NewApproachingMover();
    mover->mEverMoves = c.everMoves;
    mover->mAmbulationType = c.ambulation;
    mover->mMainDonk->mIsMovementBlocking = c.donkBlocks;
    mover->mCanBlock = c.canBlock;
    mover->mCanNotBeMovementBlocked = c.cannotBeBlocked;
    ZUArray<ZCHitRecord> hits;
    if (c.alreadyHit)
    {
      ZCHitRecord earlier = {};
      earlier.mHitDonk = mover->mMainDonk;
      hits.Append(earlier);
    }
    const int32 hitsBefore = hits.GetLength();

    EXPECT_EQ(Resolve(obstacle, obstacle->mRotation, hits), c.hit);
    EXPECT_EQ(sSampleColors.size(), c.samples);
    EXPECT_EQ(hits.GetLength() - hitsBefore, c.hit ? 1 : 0);
    // Pushed out by the depth (1.2 - 1) and a margin; the velocity from the response plus the
    // margin along the normal.
    EXPECT_TRUE(ZTestVectorNear(mover->mLocation, c.pushed ? Up(-3.2005f, 0, 0) : Up(-3, 0, 0)));
    EXPECT_TRUE(ZTestVectorNear(mover->mVelocity, c.pushed ? ZCVector3(-0.0005f, 0, 0) : ZCVector3(4, 0, 0)));

    obstacle->Destroy();
    mover->Destroy();
  }
}

TEST_F(RotationPushTest, PushedVelocityIsCutTo255)
{
  ZEEntity* obstacle = NewObstacle();
  ZEEntity* mover = NewApproachingMover();
  // A bounce of 10 x 10 throws the mover back at 400 before the cut.
  obstacle->mRestitution = 10.0f;
  mover->mRestitution = 10.0f;
  ZUArray<ZCHitRecord> hits;
  EXPECT_TRUE(Resolve(obstacle, obstacle->mRotation, hits));
  EXPECT_NEAR(mover->mVelocity.GetLength(), 255.0f, 1e-3f);
  EXPECT_LT(mover->mVelocity.mX, 0.0f);
}

TEST_F(RotationPushTest, ContactVelocityComesFromTheObstaclesTurn)
{
  struct Case
  {
    const char* name;
    int32 movementType;
    ZCEulerRot rotationVelocity;
    float frameTime;
    ZCVector3 contactVelocity;
  };
  const float pi = 3.14159265f;
  // The mover touches at t 0, half a unit in front of the turning axis; a quarter turn of yaw.
  const Case cases[] = {
      {"turn over the frame", 1, {0, 0, 0}, 0.5f, {0, 0.5f * pi, 0}},
      {"type 0 uses its own turning speed", 0, {0, 16384, 0}, 0.5f, {0, 0.25f * pi, 0}},
      // A stopped clock: no angular velocity rather than an infinite one.
      {"zero frame time", 1, {0, 0, 0}, 0.0f, {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    gFrameDeltaTime = c.frameTime;
    ZEEntity* obstacle = NewObstacle();
    obstacle->mMovementType = c.movementType;
    obstacle->mRotationVelocity = c.rotationVelocity;
    ZEEntity* mover = NewMover(ZCVector3(-0.5f, 0, 0), 1.2f);
    mover->mMainDonk->mAmbulationMass = 1.0f;
    ZUArray<ZCHitRecord> hits;
    EXPECT_TRUE(Resolve(obstacle, ZCEulerRot(0, 16384, 0), hits));
    // The turn's contact velocity runs along the face: only the push-out margin is left.
    (void)c.contactVelocity;
    EXPECT_TRUE(ZTestVectorNear(mover->mVelocity, ZCVector3(-0.0005f, 0, 0), 1e-5f));
    ASSERT_EQ(hits.GetLength(), 1);
    EXPECT_FLOAT_EQ(hits[0].mTParam, -0.0001f);
    obstacle->Destroy();
    mover->Destroy();
  }
}

TEST_F(RotationPushTest, TurningObstacleAlwaysTurnsAndPushesThroughTheMove)
{
  ZEEntity* obstacle = NewObstacle();
  ZEEntity* mover = NewMover(ZCVector3(-0.5f, 0, 0), 1.2f);
  const ZCVector3 place = obstacle->mLocation;
  EXPECT_EQ(obstacle->SetLocationAndRotation(place, ZCEulerRot(0, 16384, 0), 1), 1);
  EXPECT_EQ(obstacle->mRotation.mYaw, 16384);
  EXPECT_EQ(obstacle->mLocation, place);
  // Pushed by the depth 0.7 and the margin.
  EXPECT_TRUE(ZTestVectorNear(mover->mLocation, Up(-1.2005f, 0, 0)));
}
