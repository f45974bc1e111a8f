// Entity movement: integration of velocities, the sweep loop (stop, slide, pass limit, which hits
// count), the velocity taken from a swept move, contacts, the shapes swept per ambulation type,
// children carried along, and the octree's answers for a real wall.
#include <gtest/gtest.h>

#include "tests/common/GeometryExpect.h"
#include "tests/engine/world/MovementFixture.h"

namespace
{
// Moves entities and checks where they end, what velocity they get and whom they touch. Most tests
// hand the octree's sweeps over to the script, so the hits of each pass are given and the calls
// can be counted; the last one sweeps real box shapes. A frame lasts half a second unless a case
// changes it, and bodies stand 100 higher in y than the coordinates written. The script picks its
// answer by the number of calls recorded so far, so a test that wants the first entry again must
// clear the calls.
class MovementTest : public ZTMovementTest
{
};

// A contact is listed on both entities; if only one still lists the other, this is false.
bool IsTouching(ZEEntity* inA, ZEEntity* inB)
{
  return inA->mCollidingEntities.Contains(inB) && inB->mCollidingEntities.Contains(inA);
}

// Starts a contact without a move. The hit record is zero except for inB's main donk, so inB must
// have one, as bodies from NewBody and NewMover do. One call on inA is enough to list each entity
// in the other.
void Touch(ZEEntity* inA, ZEEntity* inB)
{
  ZCHitRecord hit = {};
  hit.mHitDonk = inB->mMainDonk;
  inA->BeginCollision(&hit);
}

// Faces a mover coming along +x, so sliding along this wall takes away the x part of a move.
const ZCVector3 kWallNormal(-1.0f, 0.0f, 0.0f);
}  // namespace

TEST_F(MovementTest, TypeZeroIntegratesVelocitiesOverTheFrame)
{
  struct Case
  {
    const char* name;
    ZCEulerRot turn;
    ZCVector3 velocity;
    ZCEulerRot rotation;
    ZCVector3 location;
    ZPBool firstMove;
  };
  // From (10, 20, 30) at (1, 2, 3), half a second.
  const Case cases[] = {
      {"turns truncate toward zero", {101, -101, -3}, {0, 0, 0}, {60, -30, 29}, {1, 2, 3}, 0},
      {"moves by velocity times time", {0, 0, 0}, {2, 0, -4}, {10, 20, 30}, {2, 2, 1}, 0},
      {"standing still does nothing at all", {0, 0, 0}, {0, 0, 0}, {10, 20, 30}, {1, 2, 3}, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZEEntity* mover = NewMover(ZCVector3(1, 2, 3));
    // Ambulation type 0 places moves without a sweep, so only the integration is tested here.
    mover->mAmbulationType = 0;
    mover->mRotation = ZCEulerRot(10, 20, 30);
    // Half a second of 101 is 50.5, cut to 50, so pitch goes from 10 to 60; -101 gives -50 and yaw
    // -30; -3 gives -1 and roll 29. Rounding down instead would give -31 and 28.
    mover->mRotationVelocity = c.turn;
    mover->mVelocity = c.velocity;
    mover->UpdateMovement();
    EXPECT_EQ(mover->mRotation.mPitch, c.rotation.mPitch);
    EXPECT_EQ(mover->mRotation.mYaw, c.rotation.mYaw);
    EXPECT_EQ(mover->mRotation.mRoll, c.rotation.mRoll);
    EXPECT_TRUE(ZTestVectorNear(mover->mLocation, Up(c.location.mX, c.location.mY, c.location.mZ)));
    // NewMover sets this flag to 1 and a turn or a move clears it; with both velocities zero it
    // stays, which shows that the update left before placing anything.
    EXPECT_EQ(mover->mIsFirstMove, c.firstMove);
  }
}

TEST_F(MovementTest, TargetWithinATenThousandthNeitherSweepsNorTouchesContacts)
{
  UseScriptedSweeps();
  ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
  ZEEntity* other = NewBody(ZCVector3(0, 0, 0));
  Touch(mover, other);
  const ZCVector3 start = mover->mLocation;

  // Each axis is off by less than 0.0001, but the offset's length is about 0.000103, so a limit of
  // 0.0001 on the length would fail here.
  EXPECT_EQ(mover->SetLocationAndRotation(start + ZCVector3(0.00005f, 0.0f, -0.00009f), mover->mRotation, 1),
            1);
  EXPECT_TRUE(mSweeps.mCalls.empty());
  EXPECT_EQ(mover->mLocation, start);
  EXPECT_TRUE(IsTouching(mover, other));
  // Unlike an update with zero velocities, an explicit placement clears the first move flag even
  // when the location stays.
  EXPECT_EQ(mover->mIsFirstMove, 0);
}

TEST_F(MovementTest, UnsweptMovesArePlacedWholeAndKeepTheVelocity)
{
  struct Case
  {
    const char* name;
    int32 ambulation;
    ZPBool checks;
    int32 sweep;
  };
  const Case cases[] = {
      {"ambulation 0", 0, 1, 1},
      {"not checking for collisions", 1, 0, 1},
      {"sweep flag clear", 1, 1, 0},
  };
  UseScriptedSweeps();
  mSweeps.mPasses = {{{nullptr, 0.5f, kWallNormal, true}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
    mover->mAmbulationType = c.ambulation;
    mover->mShouldCheckForMovementCollisions = c.checks;
    // Moving 3 in half a second would imply a velocity of 6, so one still at 7 shows that it was
    // not taken from the move.
    mover->mVelocity = ZCVector3(7, 0, 0);
    const ZCVector3 target = mover->mLocation + ZCVector3(3, 0, 0);
    mover->SetLocationAndRotation(target, mover->mRotation, c.sweep);
    EXPECT_EQ(mover->mLocation, target);
    EXPECT_EQ(mover->mVelocity, ZCVector3(7, 0, 0));
    EXPECT_TRUE(mSweeps.mCalls.empty());
  }
}

TEST_F(MovementTest, SweptMoveSetsTheVelocityItImplies)
{
  struct Case
  {
    const char* name;
    float frameTime;
    ZCVector3 before;
    ZCVector3 move;
    ZCVector3 after;
  };
  const Case cases[] = {
      {"move per second", 0.5f, {0, 0, 0}, {1, 0, -2}, {2, 0, -4}},
      {"a velocity within 0.0001 is kept as it was", 0.5f, {2.00005f, 0, 0}, {1, 0, 0}, {2.00005f, 0, 0}},
      // A stopped clock has no velocity to give: the old one stays rather than an infinite one.
      {"zero frame time", 0.0f, {3, 0, 0}, {1, 0, 0}, {3, 0, 0}},
  };
  UseScriptedSweeps();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Must be set before the move, whose velocity is the distance divided by this time: 1 / 0.5 =
    // 2 and -2 / 0.5 = -4.
    gFrameDeltaTime = c.frameTime;
    ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
    mover->mVelocity = c.before;
    const ZCVector3 target = mover->mLocation + c.move;
    mover->SetLocationAndRotation(target, mover->mRotation, 1);
    // Compared exactly, because the second case starts at 2.00005 and its move implies 2: a near
    // comparison would accept either value.
    EXPECT_EQ(mover->mVelocity, c.after);
    EXPECT_EQ(mover->mLocation, target);
  }
}

TEST_F(MovementTest, WithoutSlidingABlockingHitStopsTheMoveAtNinetyNinePercent)
{
  struct Case
  {
    const char* name;
    ZCVector3 move;
    float t;
    bool blocking;
    float advance;  // fraction of the move taken
    bool touches;
  };
  const Case cases[] = {
      {"stops at 0.99 of the hit", {10, 0, 0}, 0.5f, true, 0.495f, true},
      // |move x s|^2 = 2.45e-9 is no advance at all, but the wall is still touched.
      {"too little to advance", {0.001f, 0, 0}, 0.05f, true, 0.0f, true},
      {"a hit that does not block is passed", {10, 0, 0}, 0.5f, false, 1.0f, false},
  };
  UseScriptedSweeps();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The script's pass number is the count of recorded calls; without this the second case would
    // ask for pass 1, past the single entry, and meet no hit.
    mSweeps.mCalls.clear();
    ZEEntity* wall = NewBody(ZCVector3(50, 0, 0));
    mSweeps.mPasses = {{{wall->mMainDonk, c.t, kWallNormal, c.blocking}}};
    ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
    const ZCVector3 start = mover->mLocation;
    mover->SetLocationAndRotation(start + c.move, mover->mRotation, 1);
    EXPECT_EQ(mSweeps.mCalls.size(), 1u);
    // The 1e-4 tolerance below would hide an advance of 0.001 x 0.05 x 0.99 = 0.0000495, so
    // standing still is checked exactly.
    if (c.advance == 0.0f)
    {
      EXPECT_EQ(mover->mLocation, start);
    }
    EXPECT_TRUE(ZTestVectorNear(mover->mLocation, start + c.move * c.advance, 1e-4f));
    EXPECT_EQ(IsTouching(mover, wall), c.touches);
  }
}

TEST_F(MovementTest, SlidingRunsFourSlidesAndStopsInTheFifthPass)
{
  struct Case
  {
    const char* name;
    float t;
    size_t passes;
  };
  const Case cases[] = {
      {"short hits: the pass limit ends it", 0.1f, 5},
      {"the done fraction reaches 1 first", 0.6f, 2},
  };
  UseScriptedSweeps();
  // One entry answers every pass, so the wall is met again however often the move slides.
  mSweeps.mRepeatLastPass = true;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mSweeps.mCalls.clear();
    ZEEntity* wall = NewBody(ZCVector3(50, 0, 0));
    wall->mCanBlock = 1;
    mSweeps.mPasses = {{{wall->mMainDonk, c.t, kWallNormal, true}}};
    ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
    mover->mShouldSlideOnMovementCollision = 1;
    mover->mMainDonk->mAmbulationMass = 1.0f;
    const ZCVector3 start = mover->mLocation;
    mover->SetLocationAndRotation(start + ZCVector3(1, 1, 0), mover->mRotation, 1);

    // After n passes the done fraction is about n x t. At 0.6 it is 1.2 after two passes and the
    // move ends; at 0.1 it is only 0.4 after four, so the limit ends it in the fifth. Each sweep
    // gets the time left, such as 0.5 x (1 - 0.2) = 0.4 in the third pass.
    ASSERT_EQ(mSweeps.mCalls.size(), c.passes);
    for (size_t pass = 0; pass < c.passes; ++pass)
    {
      SCOPED_TRACE(pass);
      // Each pass adds the hit's backed-off fraction.
      EXPECT_NEAR(mSweeps.mCalls[pass].mDeltaTime, 0.5f * (1.0f - c.t * static_cast<float>(pass)), 5e-4f);
      if (pass > 0)
      {
        // The slide keeps only the motion along the wall.
        EXPECT_EQ(mSweeps.mCalls[pass].mMove.mX, 0.0f);
        EXPECT_GT(mSweeps.mCalls[pass].mMove.mY, 0.0f);
      }
    }
    // Stopped a ten-thousandth short of the wall by the first hit and pushed out by 0.001, then
    // only slid along it, pushed out again by each further blocked pass.
    EXPECT_NEAR(mSweeps.mCalls[1].mFrom.mX - start.mX, c.t - 0.0001f / std::sqrt(2.0f) - 0.001f, 1e-5f);
    // Of the four slides' pushes of 0.001 the first is already in mCalls[1], which leaves three;
    // with two passes only the second pass's push is left. The fifth pass neither advances nor
    // pushes, so the move ends where that pass began.
    EXPECT_NEAR(mover->mLocation.mX, mSweeps.mCalls[1].mFrom.mX - (c.passes == 5 ? 0.003f : 0.001f), 1e-5f);
    if (c.passes == 5)
    {
      EXPECT_EQ(mover->mLocation, mSweeps.mCalls[4].mFrom);
    }
    else
    {
      EXPECT_GT(mover->mLocation.mY, mSweeps.mCalls[1].mFrom.mY);
    }
    EXPECT_TRUE(IsTouching(mover, wall));
  }
}

TEST_F(MovementTest, AnEntityThatCannotBeBlockedSlidesTheWholeWay)
{
  UseScriptedSweeps();
  mSweeps.mRepeatLastPass = true;
  ZEEntity* wall = NewBody(ZCVector3(50, 0, 0));
  mSweeps.mPasses = {{{wall->mMainDonk, 0.1f, kWallNormal, true}}};
  ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
  mover->mShouldSlideOnMovementCollision = 1;
  mover->mCanNotBeMovementBlocked = 1;
  // The same move and hits as the short hits case above, which ended near x 0.096; here the whole
  // x of 1 must be reached as well.
  const ZCVector3 target = mover->mLocation + ZCVector3(1, 1, 0);
  mover->SetLocationAndRotation(target, mover->mRotation, 1);
  EXPECT_TRUE(ZTestVectorNear(mover->mLocation, target));
}

TEST_F(MovementTest, HitsAreTakenLastFirstAndNoneBeyondTheFirstBlockingHit)
{
  UseScriptedSweeps();
  ZEEntity* passed = NewBody(ZCVector3(30, 0, 0));
  ZEEntity* wall = NewBody(ZCVector3(40, 0, 0));
  ZEEntity* beyond = NewBody(ZCVector3(50, 0, 0));
  // The fractions rise as in a sorted sweep, and the script makes the first blocking entry, the
  // wall, the sweep's blocking hit; the third entry blocks too but lies behind it.
  mSweeps.mPasses = {{{passed->mMainDonk, 0.1f, kWallNormal, false},
                      {wall->mMainDonk, 0.2f, kWallNormal, true},
                      {beyond->mMainDonk, 0.5f, kWallNormal, true}}};
  ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
  const ZCVector3 start = mover->mLocation;
  mover->SetLocationAndRotation(start + ZCVector3(10, 0, 0), mover->mRotation, 1);

  ASSERT_EQ(mover->mCollidingEntities.GetLength(), 2);
  EXPECT_EQ(mover->mCollidingEntities[0], wall);
  // A hit that does not block is touched as well when it lies before the wall; it comes second
  // because hits are taken from the wall backwards.
  EXPECT_EQ(mover->mCollidingEntities[1], passed);
  EXPECT_TRUE(beyond->mCollidingEntities.IsEmpty());
  EXPECT_TRUE(ZTestVectorNear(mover->mLocation, start + ZCVector3(10 * 0.2f * 0.99f, 0, 0), 1e-4f));
}

TEST_F(MovementTest, ContactsEndUnlessTheMoveHitsThemAgain)
{
  UseScriptedSweeps();
  struct Case
  {
    const char* name;
    bool hitSecond;
  };
  for (const Case& c :
       {Case{"a move without hits ends every contact", false}, Case{"a contact hit again stays", true}})
  {
    SCOPED_TRACE(c.name);
    ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
    ZEEntity* first = NewBody(ZCVector3(30, 0, 0));
    ZEEntity* second = NewBody(ZCVector3(40, 0, 0));
    Touch(mover, first);
    Touch(mover, second);
    mSweeps.mCalls.clear();
    mSweeps.mPasses.clear();
    if (c.hitSecond)
      mSweeps.mPasses = {{{second->mMainDonk, 0.5f, kWallNormal, false}}};
    mover->SetLocationAndRotation(mover->mLocation + ZCVector3(1, 0, 0), mover->mRotation, 1);
    EXPECT_FALSE(IsTouching(mover, first));
    // IsTouching is already false when one side has let go, so the other side's list is checked by
    // itself.
    EXPECT_TRUE(first->mCollidingEntities.IsEmpty());
    EXPECT_EQ(IsTouching(mover, second), c.hitSecond);
  }
}

TEST_F(MovementTest, AmbulationTypeChoosesTheSweptShape)
{
  struct Case
  {
    const char* name;
    int32 ambulation;
    bool sized;
    int32 kind;  // -1: no sweep
    uint32 flags;
  };
  const Case cases[] = {
      {"sphere", 1, true, ESSK_Sphere, 160},
      {"sphere without a size", 1, false, ESSK_Line, 161},
      {"box", 2, true, ESSK_Box, 160},
      {"box without a size", 2, false, ESSK_Line, 161},
      {"main donk's box", 3, true, ESSK_RecordBox, 160},
      {"line", 4, true, ESSK_Line, 161},
      {"no shape: taken whole", 5, true, -1, 0},
  };
  UseScriptedSweeps();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mSweeps.mCalls.clear();
    ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
    mover->mAmbulationType = c.ambulation;
    // The uneven scale tells the shapes apart: the sphere's radius takes it, 2 x 1 = 2, while the
    // box keeps its half sizes as given, 0.25 in y.
    mover->mScale = ZCVector3(1, 2, 1);
    mover->mMovementHalfCollisionBoxSize = c.sized ? ZCVector3(0.5f, 0.25f, 1) : ZCVector3(0, 0, 0);
    mover->UpdateTransforms();
    const ZCVector3 start = mover->mLocation;
    const ZCVector3 move(3, 0, 4);
    mover->SetLocationAndRotation(start + move, mover->mRotation, 1);
    EXPECT_EQ(mover->mLocation, start + move);
    if (c.kind == -1)
    {
      EXPECT_TRUE(mSweeps.mCalls.empty());
      continue;
    }
    ASSERT_EQ(mSweeps.mCalls.size(), 1u);
    const ZTScriptedSweeps::Call& call = mSweeps.mCalls[0];
    EXPECT_EQ(call.mKind, c.kind);
    EXPECT_EQ(call.mFlags, c.flags);
    EXPECT_EQ(call.mFrom, start);
    EXPECT_EQ(call.mMove, move);
    if (c.kind == ESSK_Sphere)
    {
      EXPECT_FLOAT_EQ(call.mRadius, 2.0f);  // largest scale x largest half size
    }
    if (c.kind == ESSK_Box)
    {
      // Lifted by the donk's bottom (-0.5) plus the half size: its bottom sits at the donk's.
      EXPECT_EQ(call.mBox.mMin, start - ZCVector3(0.5f, 0.25f, 0.5f));
      // The box's z centre lies at -0.5 + 1 = 0.5 above the start, so with a half size of 1 it
      // runs from -0.5 to 1.5.
      EXPECT_EQ(call.mBox.mMax, start + ZCVector3(0.5f, 0.25f, 1.5f));
    }
    if (c.kind == ESSK_RecordBox)
    {
      // The main donk's own placed box, not its octree box (which is padded by 1).
      const ZCBox3 own = mover->mMainDonk->GetPlacedLocalBox();
      // The donk has moved by now but the sweep's box was taken at the start, so the move is
      // subtracted before comparing.
      EXPECT_TRUE(ZTestVectorNear(call.mBox.mMin, own.mMin - move));
      EXPECT_TRUE(ZTestVectorNear(call.mBox.mMax, own.mMax - move));
      EXPECT_FALSE(ZTestVectorNear(call.mBox.mMin, mover->mMainDonk->mWorldSpaceBoundingBox.mMin - move));
    }
  }
}

TEST_F(MovementTest, ChildrenFollowWithoutSweepsKeepingTheirRotationUnlessTheyTurnWithTheParent)
{
  UseScriptedSweeps();
  ZEEntity* parent = NewMover(ZCVector3(0, 0, 0));
  ZEEntity* keeper = NewMover(ZCVector3(0, 2, 0));
  ZEEntity* turner = NewMover(ZCVector3(0, 0, 3));
  keeper->mRotation = ZCEulerRot(0, 100, 0);
  keeper->UpdateTransforms();
  turner->mRotatesWithParent = 1;
  // The offsets are those at the time of attaching, (0, 2, 0) and (0, 0, 3) in the parent's frame,
  // so the children must stand in place and be turned before this.
  keeper->SetAttachmentParent(parent);
  turner->SetAttachmentParent(parent);
  parent->mAttachmentChildren.Append(nullptr);  // a cleared slot is passed over

  const ZCEulerRot quarterTurn(0, 16384, 0);
  // The children are movers that check for collisions themselves, so a single recorded call shows
  // that carrying them does not sweep.
  parent->SetLocationAndRotation(parent->mLocation + ZCVector3(5, 0, 0), quarterTurn, 1);

  EXPECT_EQ(mSweeps.mCalls.size(), 1u);  // the parent's own
  EXPECT_TRUE(
      ZTestVectorNear(keeper->mLocation, parent->mObjectToWorld.TransformPoint(ZCVector3(0, 2, 0)), 1e-4f));
  EXPECT_TRUE(
      ZTestVectorNear(turner->mLocation, parent->mObjectToWorld.TransformPoint(ZCVector3(0, 0, 3)), 1e-4f));
  // 16384 is a quarter of 65536: the keeper is carried round with the parent while its own yaw
  // stays.
  EXPECT_EQ(keeper->mRotation.mYaw, 100);
  EXPECT_TRUE(turner->mRotation.IsCongruent(quarterTurn));
  // The children's transforms are rebuilt where they now are.
  EXPECT_TRUE(ZTestVectorNear(keeper->mObjectToWorld.GetTranslation(), keeper->mLocation));
}

// The octree with rigid mesh donks (a box shape each): what a run sees.
TEST_F(MovementTest, WorldSweepsStopAtAWallAndPassWhatTheyMaySkip)
{
  struct Case
  {
    const char* name;
    bool lineMover;
    uint32 wallSkipFlags;
    float endX;
    bool touches;
  };
  const Case cases[] = {
      // The wall's face is at x 4; a sphere of radius 0.5 meets its box shape at t 0.35, less the
      // sweep's own margin, and stops at 0.99 of that.
      {"sphere stops short of the wall", false, 0, 3.464f, true},
      {"line stops short of the wall", true, 0, 3.96f, true},
      {"a wall that does not collide is passed", false, EDSF_NotMovementColliding, 10.0f, false},
      {"a hidden wall still blocks", false, EDSF_Invisible, 3.464f, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZEEntity* wall = NewBody(ZCVector3(5, 0, 0));
    // The donk's flags decide whether the sweep sees the wall: the not colliding flag takes it out
    // of the answer, the invisible flag does not.
    wall->mMainDonk->mSkipFlags = c.wallSkipFlags;
    ZEEntity* mover = NewMover(ZCVector3(0, 0, 0));
    // Ambulation type 1 without a size sweeps a line, which meets the face at x 4 with t 0.4 and
    // stops at 10 x 0.4 x 0.99 = 3.96.
    if (c.lineMover)
      mover->mMovementHalfCollisionBoxSize = ZCVector3(0, 0, 0);
    mover->SetLocationAndRotation(Up(10, 0, 0), mover->mRotation, 1);
    EXPECT_NEAR(mover->mLocation.mX, c.endX, 1e-3f);
    EXPECT_EQ(IsTouching(mover, wall), c.touches);
    // The next test's bodies stand where this one's were.
    wall->Destroy();
    mover->Destroy();
  }
}
