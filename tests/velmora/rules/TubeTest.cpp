// The wormhole tube's frames and distance queries, and the wormhole around it: its opening and
// closing animation, its alignment to a trigger, its decorations and its replicated state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/net/NetManager.h"
#include "tests/velmora/rules/TubeFixture.h"

namespace
{
class TubeTest : public ZTTubeTest
{
};

ZCVector3 ForwardOf(const ZCQuat& inQuat)
{
  ZCMatrix m;
  m.SetFromQuat(inQuat);
  return m.GetAxis(0);
}
}  // namespace

// A straight stretch bends nowhere: every frame rolls 16384 (a quarter turn) and turns at 0.
TEST_F(TubeTest, AStraightCurveCachesUnrolledFramesThatDoNotTurn)
{
  struct Case
  {
    const char* mName;
    ZCVector3 mEnd;
  } const cases[] = {
      {"along +X", ZCVector3(40, 0, 0)},
      {"along +Y", ZCVector3(0, 40, 0)},
      {"slanted", ZCVector3(24, 0, -32)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    const ZCVector3 direction = c.mEnd * (1.0f / 40.0f);
    SkirmholeDonk* tube = MakeTube({{0.0f, ZCVector3(0, 0, 0), direction, EIT_Linear},
                                    {40.0f, c.mEnd, direction, EIT_Linear}},
                                   5.0f);
    ASSERT_EQ(tube->mCachedPoints.GetLength(), 9);
    for (int32 i = 0; i < tube->mCachedPoints.GetLength(); ++i)
    {
      const SkirmholePoint& point = tube->mCachedPoints[i];
      EXPECT_EQ(point.mOuterRollAngle, 16384.0f) << i;
      EXPECT_EQ(point.mDeltaTheta, 0.0f) << i;
      EXPECT_TRUE(point.mPos.IsAlmostEqual(direction * (5.0f * i), 1e-3f)) << i;
      EXPECT_TRUE(ForwardOf(point.mQuatRot).IsAlmostEqual(direction, 1e-5f)) << i;
    }
    EXPECT_FLOAT_EQ(tube->GetTubeLength(), 40.0f);
  }
}

// The walk stops when the parameter reaches the last key; the frame it reached is still kept, at
// the curve's end, so the tube is longer than the curve by less than one spacing.
TEST_F(TubeTest, TheLastFrameMayLieBeyondTheLastKey)
{
  SkirmholeDonk* tube = MakeStraightTube(12.0f, 5.0f);
  ASSERT_EQ(tube->mCachedPoints.GetLength(), 4);
  const float xs[4] = {0.0f, 5.0f, 10.0f, 12.0f};
  for (int32 i = 0; i < 4; ++i)
    EXPECT_NEAR(tube->mCachedPoints[i].mPos.mX, xs[i], 1e-4f) << i;
  EXPECT_FLOAT_EQ(tube->GetTubeLength(), 15.0f);
}

// Spacings that would never advance cache nothing; a curve that jumps (constant keys) still ends,
// with finite frames: the step halved until it no longer moves the parameter is taken across the
// jump.
TEST_F(TubeTest, CachingEndsOnEveryCurve)
{
  struct Case
  {
    const char* mName;
    float mSpacing;
    int32 mType;
    bool mExpectFrames;
  } const cases[] = {
      {"spacing 0", 0.0f, EIT_Linear, false},
      {"negative spacing", -5.0f, EIT_Linear, false},
      {"spacing not a number", std::numeric_limits<float>::quiet_NaN(), EIT_Linear, false},
      {"a jump between constant keys", 5.0f, EIT_Constant, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmholeDonk* tube = MakeTube({{0.0f, ZCVector3(0, 0, 0), ZCVector3(0, 0, 0), c.mType},
                                    {50.0f, ZCVector3(100, 0, 0), ZCVector3(0, 0, 0), c.mType},
                                    {50.5f, ZCVector3(100, 50, 0), ZCVector3(0, 0, 0), c.mType}},
                                   c.mSpacing);
    if (!c.mExpectFrames)
    {
      EXPECT_EQ(tube->mCachedPoints.GetLength(), 0);
      continue;
    }
    // The jump of 100 is walked in one step: frames pile up at its far side, every 5 units of it.
    ASSERT_GT(tube->mCachedPoints.GetLength(), 20);
    EXPECT_TRUE(tube->mCachedPoints.GetLast().mPos.IsAlmostEqual(ZCVector3(100, 0, 0), 1e-3f));
    for (const SkirmholePoint& point : tube->mCachedPoints)
    {
      EXPECT_TRUE(std::isfinite(point.mPos.mX + point.mPos.mY + point.mPos.mZ));
      EXPECT_TRUE(std::isfinite(point.mQuatRot.mW));
      EXPECT_GE(point.mOuterRollAngle, 0.0f);
      EXPECT_LT(point.mOuterRollAngle, 65536.0f);
    }
  }
}

// The roll points to the outside of the bend: measured from the frame's up axis, a quarter turn
// toward its left axis, three quarters toward its right.
TEST_F(TubeTest, TheRollAngleIsMeasuredFromUpTowardLeft)
{
  struct Case
  {
    const char* mName;
    ZCVector3 mVector;
    float mExpect;
  } const cases[] = {
      {"zero", ZCVector3(0, 0, 0), 16384.0f},
      {"along the tube", ZCVector3(5, 0, 0), 16384.0f},
      {"up", ZCVector3(0, 0, 2), 0.0f},
      {"left", ZCVector3(0, 3, 0), 16384.0f},
      {"down", ZCVector3(0, 0, -1), 32768.0f},
      {"right", ZCVector3(0, -1, 0), 49152.0f},
      {"up and left", ZCVector3(2, 1, 1), 8192.0f},
  };
  const ZCQuat identity(0, 0, 0, 1);
  for (const Case& c : cases)
    EXPECT_NEAR(SkirmholeDonk::ComputeRollAngle(identity, c.mVector), c.mExpect, 1.0f) << c.mName;
  // The angle follows the frame: a frame turned a quarter about Z has +Y forward and -X left.
  ZCQuat turned(0.0f, 0.0f, 0.0f, 1.0f);
  turned.SetFromAxisAngle(ZCVector3(0, 0, 1), 1.5707964f);
  EXPECT_NEAR(SkirmholeDonk::ComputeRollAngle(turned, ZCVector3(-1, 0, 0)), 16384.0f, 1.0f);
  EXPECT_NEAR(SkirmholeDonk::ComputeRollAngle(turned, ZCVector3(1, 0, 0)), 49152.0f, 1.0f);
}

// A bend to the left rolls the frames a quarter turn; to the right three quarters; the turn rate
// is the direction's change per unit of distance.
TEST_F(TubeTest, ABendRollsTheFramesToItsOutside)
{
  struct Case
  {
    const char* mName;
    float mSide;
    float mExpectRoll;
  } const cases[] = {{"bending left", 1.0f, 16384.0f}, {"bending right", -1.0f, 49152.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // A quarter circle of radius 100 from +X to the side.
    SkirmholeDonk* tube =
        MakeTube({{0.0f, ZCVector3(0, 0, 0), ZCVector3(157.08f, 0, 0), EIT_HermiteCurve},
                  {1.0f, ZCVector3(100, 100 * c.mSide, 0), ZCVector3(0, 157.08f * c.mSide, 0), EIT_HermiteCurve}},
                 2.0f);
    ASSERT_GT(tube->mCachedPoints.GetLength(), 60);
    const SkirmholePoint& middle = tube->mCachedPoints[tube->mCachedPoints.GetLength() / 2];
    EXPECT_NEAR(middle.mOuterRollAngle, c.mExpectRoll, 200.0f);
    EXPECT_NEAR(middle.mDeltaTheta, 0.01f, 0.003f);
    const SkirmholePoint& last = tube->mCachedPoints.GetLast();
    EXPECT_TRUE(ForwardOf(last.mQuatRot).IsAlmostEqual(ZCVector3(0, c.mSide, 0), 0.01f));
  }
}

// Between two frames the position is blended linearly and the orientation is a normalised blend.
TEST_F(TubeTest, TheFrameAtADistanceBlendsItsNeighbours)
{
  SkirmholeDonk* tube = MakeStraightTube(40.0f, 10.0f);
  ASSERT_EQ(tube->mCachedPoints.GetLength(), 5);
  // Give the second frame a quarter turn about Z to see the blend.
  tube->mCachedPoints[2].mQuatRot.SetFromAxisAngle(ZCVector3(0, 0, 1), 1.5707964f);
  ZCVector3 pos(0.0f, 0.0f, 0.0f);
  ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
  tube->GetPointAndRotationAtDistance(15.0f, pos, rot);
  EXPECT_TRUE(pos.IsAlmostEqual(ZCVector3(15, 0, 0), 1e-4f));
  EXPECT_NEAR(std::sqrt(rot.Dot(rot)), 1.0f, 1e-5f);
  EXPECT_TRUE(ForwardOf(rot).IsAlmostEqual(ZCVector3(0.70710677f, 0.70710677f, 0), 1e-4f));
  // Exactly on a frame, and at both ends.
  tube->GetPointAndRotationAtDistance(40.0f, pos, rot);
  EXPECT_TRUE(pos.IsAlmostEqual(ZCVector3(40, 0, 0), 1e-4f));
  tube->GetPointAndRotationAtDistance(0.0f, pos, rot);
  EXPECT_TRUE(pos.IsAlmostEqual(ZCVector3(0, 0, 0), 1e-4f));
}

// A roll pair more than half a turn apart is blended across 0, never through half a turn.
TEST_F(TubeTest, RollBlendsTakeTheShortWayRound)
{
  struct Case
  {
    const char* mName;
    float mFirst;
    float mSecond;
    float mExpect;
  } const cases[] = {
      {"65000 to 500", 65000.0f, 500.0f, -18.0f},
      {"500 to 65000", 500.0f, 65000.0f, -18.0f},
      {"near each other", 100.0f, 300.0f, 200.0f},
      {"exactly half a turn", 0.0f, 32768.0f, 16384.0f},
  };
  SkirmholeDonk* tube = MakeStraightTube(10.0f, 10.0f);
  ASSERT_EQ(tube->mCachedPoints.GetLength(), 2);
  tube->mCachedPoints[0].mDeltaTheta = 0.5f;
  tube->mCachedPoints[1].mDeltaTheta = 1.5f;
  for (const Case& c : cases)
  {
    tube->mCachedPoints[0].mOuterRollAngle = c.mFirst;
    tube->mCachedPoints[1].mOuterRollAngle = c.mSecond;
    float roll = 0.0f;
    float rate = 0.0f;
    tube->GetRollAndTurnRateAtDistance(5.0f, roll, rate);
    EXPECT_FLOAT_EQ(roll, c.mExpect) << c.mName;
    EXPECT_FLOAT_EQ(rate, 1.0f) << c.mName;
  }
}

// Distances off the tube stop the program with the query's own condition.
TEST_F(TubeTest, DistancesOffTheTubeFailTheirAssertions)
{
  SkirmholeDonk* tube = MakeStraightTube(10.0f, 5.0f);
  ZCVector3 pos(0.0f, 0.0f, 0.0f);
  ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
  float roll;
  float rate;
  EXPECT_DEATH(tube->GetPointAndRotationAtDistance(10.5f, pos, rot),
               "inDist <= mDistBetweenCachedPoints \\* \\( mCachedPoints.GetLength\\(\\) - 1 \\)");
  EXPECT_DEATH(tube->GetPointAndRotationAtDistance(-1.0f, pos, rot), "inDist >= 0");
  EXPECT_DEATH(tube->GetRollAndTurnRateAtDistance(15.0f, roll, rate),
               "inDist < mDistBetweenCachedPoints \\* mCachedPoints.GetLength\\(\\)");
}

// The wormhole's queries are the tube's, placed by the wormhole's transform.
TEST_F(TubeTest, TheWormholeAnswersInWorldSpace)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(100, 50, 0), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  wormhole->SetLocationAndRotation(ZCVector3(100, 50, 0), ZCEulerRot(0, 16384, 0), 0);
  EXPECT_FLOAT_EQ(wormhole->GetTubeLength(), 30.0f);
  ZCVector3 pos(0.0f, 0.0f, 0.0f);
  ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
  wormhole->GetWorldPointAndRotationAtDistance(10.0f, pos, rot);
  const ZCVector3 forward = wormhole->mObjectToWorld.TransformDirection(ZCVector3(1, 0, 0));
  EXPECT_TRUE(pos.IsAlmostEqual(ZCVector3(100, 50, 0) + forward * 10.0f, 1e-3f));
  EXPECT_TRUE(ForwardOf(rot).IsAlmostEqual(forward, 1e-4f));
}

// Opening over D from closed runs from ratio 0 to open; reversed half-way, the closing starts at
// the opening's ratio and ends after that share of its own duration.
TEST_F(TubeTest, AReversedAnimationResumesAtItsRatio)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(0, 0, 0), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  SkirmholeDonk* tube = wormhole->GetTube();
  gGameTime = 100.0f;
  wormhole->SetAnimationState(EWS_Opening, nullptr, true, 10.0f);
  EXPECT_EQ(wormhole->mState, EWS_Opening);
  EXPECT_FLOAT_EQ(tube->mOpenAnimationRatio, 0.0f);
  gGameTime = 106.0f;
  wormhole->Tick();
  EXPECT_NEAR(tube->mOpenAnimationRatio, 0.6f, 1e-5f);

  wormhole->SetAnimationState(EWS_Closing, nullptr, true, 5.0f);
  EXPECT_EQ(wormhole->mState, EWS_Closing);
  EXPECT_NEAR(wormhole->mAnimEndTime - gGameTime, 3.0f, 1e-4f);
  wormhole->Tick();
  EXPECT_NEAR(tube->mOpenAnimationRatio, 0.6f, 1e-5f);
  gGameTime = 108.0f;
  wormhole->Tick();
  EXPECT_NEAR(tube->mOpenAnimationRatio, 0.2f, 1e-4f);
  gGameTime = 109.5f;
  wormhole->Tick();
  EXPECT_EQ(wormhole->mState, EWS_Closed);
  EXPECT_FLOAT_EQ(tube->mOpenAnimationRatio, 0.0f);
  EXPECT_EQ(wormhole->mInvisible, 1);
}

// Animations of no length end in the call that starts them, with finite ratios.
TEST_F(TubeTest, ZeroDurationsEndAtOnce)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(0, 0, 0), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  SkirmholeDonk* tube = wormhole->GetTube();
  wormhole->SetAnimationState(EWS_Opening, nullptr, true, 0.0f);
  EXPECT_EQ(wormhole->mState, EWS_Open);
  EXPECT_EQ(tube->mOpenAnimationRatio, 1.0f);
  EXPECT_EQ(wormhole->mInvisible, 0);
  wormhole->SetAnimationState(EWS_Closing, nullptr, true, 0.0f);
  EXPECT_EQ(wormhole->mState, EWS_Closed);
  EXPECT_EQ(tube->mOpenAnimationRatio, 0.0f);
  EXPECT_EQ(wormhole->mInvisible, 1);
  // A closing of no length reversed has fully closed: the opening starts from its beginning.
  wormhole->mState = EWS_Closing;
  wormhole->SetAnimationState(EWS_Opening, nullptr, true, 4.0f);
  EXPECT_FLOAT_EQ(wormhole->mAnimStartTime, gGameTime);
  EXPECT_FLOAT_EQ(wormhole->mAnimEndTime, gGameTime + 4.0f);
  EXPECT_EQ(wormhole->mState, EWS_Opening);
}

// Aligned at its entrance the tube's start sits on the trigger, at its exit the tube's end; the
// stored rotation is kept.
TEST_F(TubeTest, AligningPutsTheChosenEndOnTheTrigger)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(10, 20, 30), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  WormholeTrigger* trigger = MakeTriggerAt(ZCVector3(-200, 40, 7));
  ASSERT_NE(trigger, nullptr);
  const ZCEulerRot rotation = wormhole->mRotation;
  struct Case
  {
    const char* mName;
    bool mEntrance;
    float mDistance;
  } const cases[] = {{"entrance", true, 0.0f}, {"exit", false, 29.9f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    wormhole->AlignToTrigger(trigger, c.mEntrance);
    ZCVector3 end(0.0f, 0.0f, 0.0f);
    ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
    wormhole->GetWorldPointAndRotationAtDistance(c.mDistance, end, rot);
    EXPECT_TRUE(end.IsAlmostEqual(trigger->mLocation, 1e-3f));
    EXPECT_EQ(wormhole->mRotation.mRoll, rotation.mRoll);
  }
}

// A decoration is recorded at the nearest tube sample, with its distance from the axis and its
// roll, and placed back where it was; one on the axis has roll 0 and distance 0.
TEST_F(TubeTest, DecorationsKeepTheirPlaceAlongTheTube)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(0, 0, 0), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  struct Case
  {
    const char* mName;
    ZCVector3 mAt;
    float mExpectT;
    float mExpectDistance;
    int32 mExpectRoll;
  } const cases[] = {
      {"on the axis", ZCVector3(7.5f, 0, 0), 7.5f, 0.0f, 0},
      {"above the axis", ZCVector3(12, 0, 4), 12.0f, 4.0f, 32768},
      {"left of the axis", ZCVector3(3, 6, 0), 3.0f, 6.0f, 49152},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZEEntity* child = MakeShip(nullptr, c.mAt);
    ASSERT_NE(child, nullptr);
    wormhole->OnAttachmentChildAdded(child);
    const SkirmholeChildInfo& info = wormhole->mCachedChildrenInfo.GetLast();
    EXPECT_EQ(info.mEntity, child);
    EXPECT_NEAR(info.mTValue, c.mExpectT, 0.04f);
    EXPECT_NEAR(info.mDistanceToCenter, c.mExpectDistance, 1e-3f);
    EXPECT_NEAR(info.mRollAngle, c.mExpectRoll, 2);
    EXPECT_TRUE(child->mLocation.IsAlmostEqual(ZCVector3(info.mTValue, c.mAt.mY, c.mAt.mZ), 1e-3f));
    EXPECT_EQ(child->mMainDonk ? child->mMainDonk->mIsMovementBlocking : 0, 0);
  }
  ASSERT_EQ(wormhole->mCachedChildrenInfo.GetLength(), 3);
  // Removing one drops its record, and any record whose entity is gone.
  ZEEntity* removed = wormhole->mCachedChildrenInfo[0].mEntity;
  wormhole->mCachedChildrenInfo[2].mEntity->SetFlags(EOF_IsDestroyed);
  wormhole->OnAttachmentChildRemoved(removed);
  ASSERT_EQ(wormhole->mCachedChildrenInfo.GetLength(), 1);
  EXPECT_NEAR(wormhole->mCachedChildrenInfo[0].mDistanceToCenter, 4.0f, 1e-3f);
}

// Hidden, every decoration is hidden; shown with no pilot inside, only those at the entrance.
TEST_F(TubeTest, ShowingTheWormholeShowsOnlyTheEntranceDecorations)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(0, 0, 0), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  wormhole->GetTube()->mVisibleButNotEnteredSkinDist = 10.0f;
  ZEEntity* nearChild = MakeShip(nullptr, ZCVector3(5, 0, 3));
  ZEEntity* farChild = MakeShip(nullptr, ZCVector3(20, 0, 3));
  wormhole->OnAttachmentChildAdded(nearChild);
  wormhole->OnAttachmentChildAdded(farChild);
  wormhole->SetChildrenInvisible(true);
  EXPECT_EQ(wormhole->mInvisible, 1);
  EXPECT_EQ(nearChild->mInvisible, 1);
  EXPECT_EQ(farChild->mInvisible, 1);
  wormhole->SetChildrenInvisible(false);
  EXPECT_EQ(wormhole->mInvisible, 0);
  EXPECT_EQ(nearChild->mInvisible, 0);
  EXPECT_EQ(farChild->mInvisible, 1);
  // A local pilot early in the tube sees them all.
  SkirmishShip* ship = MakeShip();
  MakeLocalPilot(ship);
  ship->mSkirmhole = wormhole;
  ship->mSkirmholeTraversalDistance = 2.0f;
  wormhole->SetChildrenInvisible(false);
  EXPECT_EQ(farChild->mInvisible, 0);
  ship->mSkirmhole = nullptr;
}

// After the last ship leaves, the wormhole stays open its set time, then closes from its exit.
TEST_F(TubeTest, TheWormholeClosesAfterTheLastShipLeft)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(0, 0, 0), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  wormhole->mState = EWS_Open;
  wormhole->mDurationToRemainOpenAfterShipExits = 2.0f;
  gGameTime = 50.0f;
  wormhole->OnShipExited(nullptr);
  EXPECT_FLOAT_EQ(wormhole->mTimeToCloseAfterShipExits, 52.0f);
  gGameTime = 51.0f;
  wormhole->Tick();
  EXPECT_EQ(wormhole->mState, EWS_Open);
  gGameTime = 52.5f;
  wormhole->Tick();
  EXPECT_EQ(wormhole->mTimeToCloseAfterShipExits, 0.0f);
  EXPECT_FALSE(wormhole->mIsCurrentlyControlledByEntranceTrigger);
  // The exit trigger sets no closing time here: it closes at once.
  EXPECT_EQ(wormhole->mState, EWS_Closed);
}

// A ship of this machine nearing the exit moves the wormhole's exit end onto the exit trigger; a
// ship of another machine opens the exit end.
TEST_F(TubeTest, PreparingTheExitDependsOnWhoseShipItIs)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(0, 0, 0), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  WormholeTrigger* exit = MakeTriggerAt(ZCVector3(500, 0, 0));
  ASSERT_NE(exit, nullptr);
  wormhole->mExitWormholeTrigger = exit;
  wormhole->mIsCurrentlyControlledByEntranceTrigger = 1;
  SkirmishShip* local = MakeShip();
  MakeLocalPilot(local);
  wormhole->PrepareExit(local);
  EXPECT_EQ(wormhole->mIsCurrentlyControlledByEntranceTrigger, 0);
  ZCVector3 end(0.0f, 0.0f, 0.0f);
  ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
  wormhole->GetWorldPointAndRotationAtDistance(29.9f, end, rot);
  EXPECT_TRUE(end.IsAlmostEqual(exit->mLocation, 1e-3f));

  SkirmishShip* remote = MakeShip();
  wormhole->mState = EWS_Closed;
  wormhole->PrepareExit(remote);
  EXPECT_EQ(wormhole->mCurrentlyControllingTrigger, wormhole->mExitWormholeTrigger);
  EXPECT_EQ(wormhole->mState, EWS_Open);  // the exit trigger sets no opening time
}

// A peer's state outside closed..closing is dropped and counted before anything uses it.
TEST_F(TubeTest, AReplicatedStateOutOfRangeIsDropped)
{
  Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(0, 0, 0), 30.0f);
  ASSERT_NE(wormhole, nullptr);
  struct Case
  {
    int32 mState;
    int32 mExpect;
    uint32 mExpectBad;
  } const cases[] = {{2, 2, 0}, {3, 3, 0}, {4, 0, 1}, {-1, 0, 1}, {0x7FFFFFFF, 0, 1}};
  const ZUID state(u"mState", 1);
  for (const Case& c : cases)
  {
    const uint32 before = EngineManager()->mBadPacketCount;
    wormhole->mState = c.mState;
    wormhole->OnMemberVarReplicated(state);
    EXPECT_EQ(wormhole->mState, c.mExpect) << c.mState;
    EXPECT_EQ(EngineManager()->mBadPacketCount - before, c.mExpectBad) << c.mState;
    wormhole->Tick();
  }
}
