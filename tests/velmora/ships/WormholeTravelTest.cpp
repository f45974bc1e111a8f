// Wormhole travel: entering and leaving a wormhole, the slide along the tube, the speed along it,
// the entry slide and the exit sequence.
#include <cmath>

#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "gtest/gtest.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "tests/velmora/ships/WormholeTravelFixture.h"

namespace
{
// Holds for a tube on the X axis through the origin, where the fixture puts mWormhole.
float DistanceFromAxis(const ZCVector3& inPoint)
{
  return std::sqrt(inPoint.mY * inPoint.mY + inPoint.mZ * inPoint.mZ);
}
}  // namespace

TEST_F(ZTWormholeTravelTest, EnteringResetsMotionAndRollAndJoinsTheWormholeOnce)
{
  mShip->mRotationVelocity = ZCEulerRot(5, 6, 7);
  mShip->mDesiredRotation = ZCEulerRot(1, 2, 3);
  mShip->mVelocity = ZCVector3(1.0f, 2.0f, 3.0f);
  mShip->mDesiredVelocity = ZCVector3(4.0f, 5.0f, 6.0f);
  mShip->mWormholeRoll = 1234.0f;
  mShip->mDesiredWormholeRollVelocity = 55.0f;
  mShip->mWormholeRollVelocity = 66.0f;
  mShip->mPrevWormholeCenterPoint = ZCVector3(500.0f, 500.0f, 500.0f);
  mBrain->mPlayerMessage = gIniCache.GetLocalizedString(u"EnterWormhole");

  mShip->SetSkirmhole(mWormhole);
  // The second call with the same wormhole must leave a single entry in mInternalShips.
  mShip->SetSkirmhole(mWormhole);

  EXPECT_EQ(mShip->mSkirmhole, mWormhole);
  EXPECT_EQ(mShip->mMovementType, 4);
  EXPECT_EQ(mWormhole->mInternalShips.GetLength(), 1);
  EXPECT_EQ(mBrain->mPlayerMessage.GetStringLength(), 0);
  EXPECT_EQ(mShip->mRotationVelocity.mPitch, 0);
  EXPECT_EQ(mShip->mRotationVelocity.mRoll, 0);
  EXPECT_EQ(mShip->mDesiredRotation.mYaw, 0);
  EXPECT_EQ(mShip->mVelocity.GetLength(), 0.0f);
  EXPECT_EQ(mShip->mDesiredVelocity.GetLength(), 0.0f);
  EXPECT_EQ(mShip->mWormholeRoll, 0.0f);
  EXPECT_EQ(mShip->mDesiredWormholeRollVelocity, 0.0f);
  EXPECT_EQ(mShip->mWormholeRollVelocity, 0.0f);
  // The first travel frame measures from the tube's start, not from the stale point.
  EXPECT_LT((mShip->mPrevWormholeCenterPoint - mWormhole->mLocation).GetLength(), 0.01f);

  // Leaving clears the roll as well; a non-zero value is needed to show it.
  mShip->mWormholeRoll = 99.0f;
  mShip->SetSkirmhole(nullptr);
  EXPECT_EQ(mShip->mSkirmhole, nullptr);
  EXPECT_EQ(mShip->mMovementType, 0);
  EXPECT_EQ(mWormhole->mInternalShips.GetLength(), 0);
  EXPECT_EQ(mShip->mWormholeRoll, 0.0f);
}

TEST_F(ZTWormholeTravelTest, OnlyNullOrAWormholeIsTakenFromThePeer)
{
  mShip->SetSkirmhole(mWormhole);
  SkirmishShip* other = MakeShip(nullptr, ZCVector3(50.0f, 0.0f, 0.0f));
  ZEEntity* plain = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 50.0f, 0.0f),
                                           ZCEulerRot(0, 0, 0), nullptr, nullptr);
  for (ZEEntity* wrong : {static_cast<ZEEntity*>(other), plain})
  {
    const uint32 bad = BadPackets();
    mShip->SetSkirmhole(wrong);
    // A rejected value leaves the current wormhole in place rather than dropping the ship out of
    // it.
    EXPECT_EQ(mShip->mSkirmhole, mWormhole);
    EXPECT_EQ(BadPackets() - bad, 1u);

    mShip->SetSkirmhole(nullptr);
    mShip->SetEnteringWormholeState(wrong);
    EXPECT_EQ(mShip->mEnteringSkirmholeMode, 0);
    EXPECT_EQ(mShip->mSkirmhole, nullptr);
    // Two since the start of the round: one for each call with the wrong entity, none for the null
    // call between them.
    EXPECT_EQ(BadPackets() - bad, 2u);
    mShip->SetSkirmhole(mWormhole);
  }
}

TEST_F(ZTWormholeTravelTest, TravelRidesTheWallAlongTheTubeAndLoopsWithoutAnExit)
{
  Enter(20.0f);
  mShip->UpdateWormholeTravel();
  // 20 units a second for half a second, 0.9 of the radius from the axis.
  EXPECT_NEAR(mShip->mSkirmholeTraversalDistance, 10.0f, 0.01f);
  EXPECT_NEAR(mShip->mLocation.mX, 10.0f, 0.05f);
  EXPECT_NEAR(DistanceFromAxis(mShip->mLocation), 0.9f * kTubeRadius, 0.05f);
  // The ship moved 10 units, yet mVelocity is near zero: progress along the tube comes from
  // mWormholeSpeed.
  EXPECT_LT(mShip->mVelocity.GetLength(), 0.01f);
  EXPECT_NEAR(mShip->mPrevWormholeCenterPoint.mX, 10.0f, 0.05f);

  // Eight more frames of 10 units make 90. The tenth reaches the end at 100 and, with no exit
  // trigger, the distance starts again at 0 and no request to leave is raised.
  for (int i = 0; i < 8; ++i)
    mShip->UpdateWormholeTravel();
  EXPECT_NEAR(mShip->mSkirmholeTraversalDistance, 90.0f, 0.01f);
  mShip->UpdateWormholeTravel();
  EXPECT_EQ(mShip->mSkirmholeTraversalDistance, 0.0f);
  EXPECT_EQ(mShip->mSkirmhole, mWormhole);
  EXPECT_EQ(mShip->mTryingToLeaveSkirmhole, 0);
  EXPECT_EQ(mShip->mInvisible, 0);
}

TEST_F(ZTWormholeTravelTest, AZeroFrameTimeKeepsTheVelocity)
{
  Enter(20.0f);
  // Set after Enter, which zeroes the velocity. An ordinary travel frame brings it to near zero;
  // when no time has passed it must stay at 3, and no division by the frame time may put a NaN
  // into the location.
  mShip->mVelocity = ZCVector3(3.0f, 0.0f, 0.0f);
  gFrameDeltaTime = 0.0f;
  mShip->UpdateWormholeTravel();
  EXPECT_EQ(mShip->mVelocity.mX, 3.0f);
  EXPECT_FALSE(std::isnan(mShip->mLocation.mX));
  EXPECT_EQ(mShip->mSkirmholeTraversalDistance, 0.0f);
}

TEST_F(ZTWormholeTravelTest, TheEndAsksToLeaveOnceAndStopsThere)
{
  MakeExit(ZCVector3(200.0f, 0.0f, 0.0f));
  Enter(20.0f);
  // One frame adds 10, so 95 becomes 105. With an exit present the distance is not put back to 0.
  mShip->mSkirmholeTraversalDistance = 95.0f;
  mShip->UpdateWormholeTravel();
  EXPECT_GE(mShip->mSkirmholeTraversalDistance, kTubeLength);
  EXPECT_EQ(mShip->mInvisible, 0);
  // Without an avatar logic here nobody answers; the ship waits at the end, asking no more.
  EXPECT_EQ(mShip->mTryingToLeaveSkirmhole, 1);
  EXPECT_EQ(mShip->mSkirmhole, mWormhole);
  const ZCVector3 at = mShip->mLocation;
  mShip->UpdateWormholeTravel();
  EXPECT_EQ((mShip->mLocation - at).GetLength(), 0.0f);
}

TEST_F(ZTWormholeTravelTest, SpeedFollowsTheStickAndTheBoostStages)
{
  // Maximum 20, minimum 5, acceleration 4 (2 a frame); boost amount 2.
  struct Case
  {
    const char* mName;
    bool mHuman;
    float mStickY;
    int32 mStage;
    float mBoostAcceleration;
    float mTotalBoost;
    bool mBoostMode;
    float mSpeed;
    float mExpectedSpeed;
    int32 mExpectedStage;
  };
  // The step is (acceleration + boost acceleration) x 0.5: 2 without a boost, (4 + 2) x 0.5 = 3
  // with one. So 19.5 + 2 is held at 20, 25 falls to 23, and stage 1 climbs from 20 to 23, past
  // the normal top. Stage 3 at 25 falls to 22, still above 20, and stays in stage 3; at 10 it is
  // already below, so the stage goes to 0, though this frame still steps by 3. Boost mode doubles
  // the step to 4: 10 becomes 14.
  const Case cases[] = {
      {"forward pushes toward the top", true, 1.0f, 0, 0.0f, 0.0f, false, 10.0f, 12.0f, 0},
      {"back pulls toward the minimum", true, -1.0f, 0, 0.0f, 0.0f, false, 10.0f, 8.0f, 0},
      {"a centred stick keeps the speed", true, 0.0f, 0, 0.0f, 0.0f, false, 10.0f, 10.0f, 0},
      {"a bot keeps the speed", false, 1.0f, 0, 0.0f, 0.0f, false, 10.0f, 10.0f, 0},
      {"the top is not passed", true, 1.0f, 0, 0.0f, 0.0f, false, 19.5f, 20.0f, 0},
      {"a speed above the top falls back", true, 0.0f, 0, 0.0f, 0.0f, false, 25.0f, 23.0f, 0},
      {"stage 1 raises the top by the boost", true, 0.0f, 1, 2.0f, 10.0f, false, 20.0f, 23.0f, 1},
      {"stage 3 under the top ends at once", true, 0.0f, 3, 2.0f, 0.0f, false, 10.0f, 13.0f, 0},
      {"stage 3 over the top slows first", true, 0.0f, 3, 2.0f, 0.0f, false, 25.0f, 22.0f, 3},
      {"boost mode doubles step and target", true, 0.0f, 0, 0.0f, 0.0f, true, 10.0f, 14.0f, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Enter(c.mSpeed);
    mAvatar->mIsHumanControlled = c.mHuman ? 1 : 0;
    mBrain->mInputDirection = ZCVector3(0.0f, c.mStickY, 0.0f);
    mShip->mBoostStatus.mBoostStage = c.mStage;
    mShip->mBoostStatus.mBoostAcceleration = c.mBoostAcceleration;
    mShip->mBoostStatus.mTotalBoost = c.mTotalBoost;
    mShip->mEnableBoostModeWormhole = c.mBoostMode ? 1 : 0;
    mShip->mCurrentlyEnergyBoosting = c.mBoostMode ? 1 : 0;
    mShip->UpdateWormholeSpeed();
    EXPECT_NEAR(mShip->mWormholeSpeed, c.mExpectedSpeed, 0.001f);
    EXPECT_EQ(mShip->mBoostStatus.mBoostStage, c.mExpectedStage);
    // In the row whose boost ends in this frame, the added acceleration must go with the stage.
    if (c.mExpectedStage == 0 && c.mStage == 3)
    {
      EXPECT_EQ(mShip->mBoostStatus.mBoostAcceleration, 0.0f);
    }
  }
}

// The exit speed is the air speed times the share of the maximum wormhole speed: 10 x 10 / 20 = 5.
// The roll is used as yaw, so 16384, a quarter turn, leaves no X part, and the velocity stays in
// the XY plane. A zero maximum must give 0, not a NaN from dividing by it.
TEST_F(ZTWormholeTravelTest, TheExitTurnsTheRollIntoHeadingAndHandsOverTheVelocity)
{
  struct Case
  {
    const char* mName;
    float mMaxSpeed;
    float mRoll;
    float mExpectedExitSpeed;
    float mExpectedX;
  };
  // Air speed 10 at half the maximum wormhole speed: 5.
  const Case cases[] = {
      {"roll 0 leaves along +X", 20.0f, 0.0f, 5.0f, 5.0f},
      {"a quarter roll leaves sideways", 20.0f, 16384.0f, 5.0f, 0.0f},
      {"a zero maximum gives no exit speed", 0.0f, 16384.0f, 0.0f, 0.0f},
  };
  WormholeTrigger* exit = MakeExit(ZCVector3(200.0f, 0.0f, 0.0f));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mShip->mMaxWormholeSpeed = c.mMaxSpeed;
    mShip->mAirSpeed = 10.0f;
    mShip->mSimulatedTimeForExitingWormholeMovement = 2.0f;
    // Progress is 1.0 x 0.5 s = 0.5 a frame, so the sequence takes the two UpdateWormholeExit
    // calls below.
    mShip->mExitingWormholeSpeed = 1.0f;
    // The exit takes the ship out of the wormhole, so each row enters again; the roll is set
    // afterwards because entering zeroes it.
    Enter(10.0f);
    mShip->mWormholeRoll = c.mRoll;
    mShip->mTryingToLeaveSkirmhole = 1;
    mWormhole->mDurationToRemainOpenAfterShipExits = 3.0f;

    mShip->SetExitingWormholeState();
    EXPECT_EQ(mShip->mSkirmhole, nullptr);
    EXPECT_EQ(mWormhole->mInternalShips.GetLength(), 0);
    EXPECT_EQ(mShip->mExitingSkirmholeMode, 1);
    EXPECT_EQ(mShip->mTryingToLeaveSkirmhole, 0);
    EXPECT_EQ(mShip->mWormholeRotationOnWormholeExit, static_cast<int32>(c.mRoll));
    EXPECT_NEAR(mWormhole->mTimeToCloseAfterShipExits, gGameTime + 3.0f, 0.001f);
    const ZCVector3 velocity = mShip->mWormholeVelocityOnWormholeExit;
    EXPECT_FALSE(std::isnan(velocity.mX));
    EXPECT_NEAR(velocity.GetLength(), c.mExpectedExitSpeed, 0.01f);
    EXPECT_NEAR(velocity.mX, c.mExpectedX, 0.01f);
    EXPECT_NEAR(velocity.mZ, 0.0f, 0.001f);
    // Two simulated seconds at the exit speed: at roll 0 the sequence ends at (200, 0, 0) + (5, 0,
    // 0) x 2 = (210, 0, 0).
    const ZCVector3 end = exit->mLocation + velocity * 2.0f;
    EXPECT_LT((mShip->mEndingPositionOfExitingSequence - end).GetLength(), 0.01f);

    mShip->UpdateWormholeExit();
    EXPECT_EQ(mShip->mExitingSkirmholeMode, 1);
    mShip->UpdateWormholeExit();
    EXPECT_EQ(mShip->mExitingSkirmholeMode, 0);
    // The entry slide counts its progress in the same field, so a finished sequence must leave it
    // at 0.
    EXPECT_EQ(mShip->mProgressTowardsFinalPos, 0.0f);
    EXPECT_LT((mShip->mLocation - end).GetLength(), 0.05f);
    EXPECT_LT((mShip->mVelocity - velocity).GetLength(), 0.001f);
    EXPECT_TRUE(mShip->mRotation.IsCongruent(ZCEulerRot(0, static_cast<int32>(c.mRoll), 0)));
  }
}

TEST_F(ZTWormholeTravelTest, AnExitWithoutAWormholeOrExitTriggerChangesNothing)
{
  // Here there is no wormhole; the second call below has one but no exit trigger, and must not
  // throw the ship out of the tube.
  mShip->SetExitingWormholeState();
  EXPECT_EQ(mShip->mExitingSkirmholeMode, 0);
  Enter(10.0f);
  mShip->SetExitingWormholeState();
  EXPECT_EQ(mShip->mExitingSkirmholeMode, 0);
  EXPECT_EQ(mShip->mSkirmhole, mWormhole);
}

TEST_F(ZTWormholeTravelTest, TheEntrySlidesToTheTubeWallThenTravelBegins)
{
  struct Case
  {
    const char* mName;
    float mEnteringSpeed;
    int mFramesToEnter;
  };
  // Progress is speed x 0.5 a frame, so speed 1 arrives in two frames. Speed 0 would make no
  // progress, so the entry finishes in its first frame instead of holding the ship for good.
  const Case cases[] = {
      {"one unit a second takes two frames", 1.0f, 2},
      {"an entry that cannot advance ends at once", 0.0f, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The row before left the ship travelling. Leaving first puts the movement type back to 0,
    // which the slide's check against 4 relies on.
    mShip->SetSkirmhole(nullptr);
    mShip->SetLocationAndRotation(ZCVector3(-50.0f, 0.0f, 0.0f), ZCEulerRot(0, 16384, 0), 0);
    mShip->mEnteringWormholeSpeed = c.mEnteringSpeed;
    mShip->mVelocity = ZCVector3(7.0f, 0.0f, 0.0f);
    mShip->SetEnteringWormholeState(mWormhole);
    EXPECT_EQ(mShip->mEnteringSkirmholeMode, 1);
    // The wormhole is set from the start of the slide, while movement type 4 comes when the slide
    // ends.
    EXPECT_EQ(mShip->mSkirmhole, mWormhole);
    EXPECT_EQ(mShip->mVelocity.GetLength(), 0.0f);
    const ZCVector3 end = SkirmishShip::GetWormholeEntryPoint(mWormhole);
    EXPECT_LT((mShip->mEnteringWormholeDesiredFinalPos - end).GetLength(), 0.001f);
    // The same distance from the axis as in travel, so the ship does not jump when travel takes
    // over.
    EXPECT_NEAR(DistanceFromAxis(end), 0.9f * kTubeRadius, 0.05f);

    // Runs once for the first row, where half the progress puts the ship midway between start and
    // entry point, and not at all for the second.
    for (int frame = 1; frame < c.mFramesToEnter; ++frame)
    {
      mShip->UpdateWormholeEntry();
      EXPECT_EQ(mShip->mEnteringSkirmholeMode, 1);
      EXPECT_NE(mShip->mMovementType, 4);
      EXPECT_LT((mShip->mLocation - (ZCVector3(-50.0f, 0.0f, 0.0f) + end) * 0.5f).GetLength(), 0.05f);
    }
    mShip->UpdateWormholeEntry();
    EXPECT_EQ(mShip->mEnteringSkirmholeMode, 0);
    EXPECT_EQ(mShip->mMovementType, 4);
    EXPECT_EQ(mShip->mProgressTowardsFinalPos, 0.0f);
    EXPECT_EQ(mWormhole->mInternalShips.GetLength(), 1);
    EXPECT_LT((mShip->mLocation - end).GetLength(), 0.05f);
  }
}

TEST_F(ZTWormholeTravelTest, APodEjectedInsideTheTubeLeavesByItsExit)
{
  SkirmishAvatarLogic* logic =
      ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"PilotLogic", 2), mSpawnSector->GetAbsoluteContainer());
  logic->mAvatar = mAvatar;
  mAvatar->mAvatarLogic = logic;
  mAvatar->mSkirmishAvatarLogic = logic;
  EscapePod* podTemplate =
      ZFCreateObjectOfClass<EscapePod>(ZUID(u"PodTemplate", 2), mSpawnSector->GetAbsoluteContainer());
  // The launched pod takes its values from this template: the launch speed of 20 checked below is
  // its mEjectSpeed.
  podTemplate->SetFlags(EOF_IsTemplate);
  podTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  podTemplate->mEjectSpeed = 20.0f;
  podTemplate->mMaxWormholeSpeed = 20.0f;
  podTemplate->mWormholeSpeed = 10.0f;
  podTemplate->mAirSpeed = 10.0f;
  // 2.0 x 0.5 s = 1, so the pod's exit sequence is over in one frame.
  podTemplate->mExitingWormholeSpeed = 2.0f;
  mShip->mEsapePodToUse = podTemplate;

  struct Case
  {
    const char* mName;
    bool mWithExit;
  };
  for (const Case& c : {Case{"with an exit the pod leaves by it", true}, Case{"without one it stays", false}})
  {
    SCOPED_TRACE(c.mName);
    // The second row has to unlink the trigger left by the first, or the pod would still have an
    // exit.
    WormholeTrigger* exit = c.mWithExit ? MakeExit(ZCVector3(200.0f, 30.0f, 0.0f)) : nullptr;
    if (exit)
      exit->SetLocationAndRotation(exit->mLocation, ZCEulerRot(0, 16384, 0), 0);
    else
      mWormhole->mExitWormholeTrigger = nullptr;
    // Ejecting makes the pod the avatar's main entity, so the ship is put back and its ejected
    // mark cleared before each row.
    mAvatar->mMainEntity = mShip;
    mShip->mHasEjectedEscapePod = 0;
    Enter(10.0f);
    mShip->mSkirmholeTraversalDistance = 50.0f;
    // Moves the ship from 50 to 55, placing it on the wall well away from both ends.
    mShip->UpdateWormholeTravel();

    logic->EjectEscapePod();
    ASSERT_TRUE(mAvatar->mMainEntity && mAvatar->mMainEntity->IsOfClass(EscapePod::sClass));
    EscapePod* pod = static_cast<EscapePod*>(mAvatar->mMainEntity);
    if (c.mWithExit)
    {
      EXPECT_EQ(pod->mSkirmhole, nullptr);
      EXPECT_EQ(pod->mExitingSkirmholeMode, 1);
      // The sequence starts at the exit trigger, at X 200, not at the ship's place in the tube
      // near 55.
      EXPECT_LT((pod->mStartingPositionOfExitingSequence - exit->mLocation).GetLength(), 0.01f);
      EXPECT_TRUE(pod->mRotation.IsCongruent(exit->mRotation));
      // The launch speed still applies until the exit sequence hands over its own.
      EXPECT_NEAR(pod->mVelocity.GetLength(), 20.0f, 0.001f);
      pod->UpdateWormholeExit();
      EXPECT_EQ(pod->mExitingSkirmholeMode, 0);
      EXPECT_LT((pod->mLocation - pod->mEndingPositionOfExitingSequence).GetLength(), 0.05f);
    }
    else
    {
      EXPECT_EQ(pod->mSkirmhole, mWormhole);
      EXPECT_EQ(pod->mExitingSkirmholeMode, 0);
    }
    // The ship itself is still in the tube; taking it out makes the next Enter a fresh entry.
    mShip->SetSkirmhole(nullptr);
  }
}
