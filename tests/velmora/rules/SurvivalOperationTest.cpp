// The survival script operations: tally start and best scores, the ship and rank indices and
// their message outside survival, the dives in and out, and clearing the pickups.
#include <gtest/gtest.h>

#include "engine/world/InventoryDepot.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "tests/velmora/rules/SurvivalFixture.h"
#include "velmora/rules/SurvivalOperations.h"

using SurvivalOperationTest = ZTStrudelOpsTestOn<ZTSurvivalTest>;

// The current ship index is the game logic's own (2) and the previous one comes from the local
// player's saved stats (3). The rank index is the logic's last rank whichever way its flag is set,
// hence 1 in both rank cases.
TEST_F(SurvivalOperationTest, IndicesComeFromTheSurvivalGame)
{
  SkirmishLocalHumanBrain* brain = LocalHuman();
  brain->mPermaStats.mRecentSurvivalShipIndex = 3;
  mSurvival->mPlayerShipIndex = 2;
  mSurvival->mLastRankIndex = 1;
  const struct
  {
    bool mShip;
    int32 mPrevious;
    int32 mExpected;
  } cases[] = {{true, 0, 2}, {true, 1, 3}, {false, 0, 1}, {false, 1, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mShip ? "ship" : "rank");
    ZOStrudelOperation* op = nullptr;
    if (c.mShip)
    {
      ZOSOGetPlayerShipIndex* ship = Op<ZOSOGetPlayerShipIndex>();
      ship->mGetPreviousShipInsteadOfCurrent = c.mPrevious;
      op = ship;
    }
    else
    {
      ZOSOGetPlayerRankIndex* rank = Op<ZOSOGetPlayerRankIndex>();
      rank->mGetPreviousShipInsteadOfCurrent = c.mPrevious;
      op = rank;
    }
    // Starts at -5, a value no case expects, so an operation that wrote nothing would fail here.
    ZOSVInt* index = Int(op, u"Index", -5);
    Fire(op);
    EXPECT_EQ(IntOf(index), c.mExpected);
  }
  EXPECT_TRUE(sBoxes.empty());
}

TEST_F(SurvivalOperationTest, OutsideSurvivalTheIndicesSayWhyAndStay)
{
  // The new plain logic takes over as the world's game logic. mSurvival still points to the one
  // made in SetUp, so the check at the end can tell whether a tally operation reached it.
  MakeGameLogic(SkirmishGameLogic::sClass);
  ZOStrudelOperation* ops[] = {Op<ZOSOGetPlayerShipIndex>(), Op<ZOSOGetPlayerRankIndex>()};
  for (ZOStrudelOperation* op : ops)
  {
    // Emptied for each operation, so that the single message counted below is its own. Both
    // operations give the same text.
    sBoxes.clear();
    ZOSVInt* index = Int(op, u"Index", 7);
    Fire(op);
    EXPECT_EQ(IntOf(index), 7);
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0], u"You're using a ZOSOGetPlayerShipNumber strudel op but you're not in a survival game!");
  }
  // The tally operations do nothing there.
  Fire(Op<ZOSOStartScoreTally>());
  Fire(Op<ZOSOSwitchScores>());
  Fire(Op<ZOSOFlashScores>());
  // Still 0, where a tally that had started would have moved the stage to 1.
  EXPECT_EQ(mSurvival->mTallyStage, 0);
}

TEST_F(SurvivalOperationTest, TheTallyOperationsDriveTheSurvivalLogic)
{
  SkirmishLocalHumanBrain* brain = LocalHuman();
  brain->mAvatar->mCompoundScore = 400;
  // Slot 2 of the per-ship stats holds the flagship's best, which switching the scores copies into
  // mFlagshipScore.
  brain->mPermaStats.mPerShipStats[2].mSurvivalScore = 9000;
  Fire(Op<ZOSOStartScoreTally>());
  EXPECT_EQ(mSurvival->mTallyStage, 1);
  EXPECT_EQ(mSurvival->mTotalGameTally, 400);
  Fire(Op<ZOSOSwitchScores>());
  EXPECT_EQ(mSurvival->mFlagshipScore, 9000u);
}

TEST_F(SurvivalOperationTest, ADiveInTakesItsSettingsAndTheCameraDistance)
{
  // With a brain the starting camera distance runs from the ship at height 10 to the look location
  // at 55, which gives 45. Without one it falls back to the ship's negated camera offset, -30.
  for (bool piloted : {true, false})
  {
    SCOPED_TRACE(piloted);
    SkirmishShip* ship = Pilot(true);
    ship->mLocation = ZCVector3(0.0f, 0.0f, 10.0f);
    ship->mCameraZOffset = 30.0f;
    if (piloted)
    {
      SkirmishLocalHumanBrain* brain = LocalHuman();
      brain->mLookLocation = ZCVector3(0.0f, 0.0f, 55.0f);
      // Pilot gives its avatar no brain, so the brain is moved over from the avatar LocalHuman
      // made; brain and avatar have to point to each other.
      brain->mAvatar = ship->mAvatar;
      ship->mAvatar->mBrain = static_cast<ZOLocalBrainInterface*>(static_cast<ZOLocalBrain*>(brain));
    }
    ZOSOMakeShipDiveIn* op = Op<ZOSOMakeShipDiveIn>();
    op->mDesiredDirectionToFace = ZCVector3(0.0f, 1.0f, 0.0f);
    op->mAlsoMoveShipToDesiredLocation = 1;
    op->mDesiredLocation = ZCVector3(5.0f, 6.0f, 0.0f);
    op->mTransitionTime = 2.0f;
    op->mCameraAlsoZoomIn = 1;
    op->mCameraDesiredDistanceFromShip = 80.0f;
    op->mCameraTransitionTime = 3.0f;
    op->mShouldUseBoosting = 1;
    Object(op, u"Ship", ship);
    Fire(op);
    const ZCSkirmishShipSurvivalDiveInfo& dive = ship->mDivingInfo;
    // The operation takes a direction but the dive keeps a rotation, so the expected angle is
    // converted the same way.
    ZCEulerRot facing;
    ZCVector3(0.0f, 1.0f, 0.0f).GetEulerRot(facing);
    EXPECT_TRUE(dive.mDesiredAngle.IsCongruent(facing));
    EXPECT_FLOAT_EQ(dive.mDiveTransitionDuration, 2.0f);
    EXPECT_FALSE(dive.mIsThisDiveOut);
    EXPECT_TRUE(dive.mIsMovingToDesiredLocation);
    EXPECT_FLOAT_EQ(dive.mDesiredLocation.mY, 6.0f);
    EXPECT_TRUE(dive.mIsZoomingCamera);
    EXPECT_FLOAT_EQ(dive.mCameraStartingDistance, piloted ? 45.0f : -30.0f);
    EXPECT_FLOAT_EQ(dive.mCameraDesiredDistance, 80.0f);
    EXPECT_FLOAT_EQ(dive.mCameraTransitionDuration, 3.0f);
    EXPECT_TRUE(dive.mShouldUseBoosting);
  }
}

TEST_F(SurvivalOperationTest, ADiveOutStartsNowFromTheShipsView)
{
  SkirmishShip* ship = Pilot(true);
  ship->mCameraZOffset = 30.0f;
  // Set beforehand to show that a dive out clears what an earlier dive in left behind.
  ship->mDivingInfo.mIsMovingToDesiredLocation = 1;
  // The dive is stamped with the game clock at the moment the operation fires, so the clock has to
  // be set first.
  gGameTime = 42.0f;
  ZOSOMakeShipDiveOut* op = Op<ZOSOMakeShipDiveOut>();
  op->mTransitionTime = 1.5f;
  op->mCameraTransitionTime = 0.5f;
  Object(op, u"Ship", ship);
  Fire(op);
  const ZCSkirmishShipSurvivalDiveInfo& dive = ship->mDivingInfo;
  EXPECT_TRUE(dive.mIsThisDiveOut);
  EXPECT_FALSE(dive.mIsMovingToDesiredLocation);
  EXPECT_FLOAT_EQ(dive.mDiveStartTime, 42.0f);
  EXPECT_FLOAT_EQ(dive.mDiveTransitionDuration, 1.5f);
  EXPECT_FLOAT_EQ(dive.mCameraTransitionDuration, 0.5f);
  // This pilot has no brain either, so the distance is again the negated camera offset.
  EXPECT_FLOAT_EQ(dive.mCameraStartingDistance, -30.0f);
  // Anything but a ship is ignored.
  ZOSOMakeShipDiveOut* other = Op<ZOSOMakeShipDiveOut>();
  // The game logic stands where a ship is expected. Nothing is checked afterwards: the case passes
  // if the operation gets through without failing.
  Object(other, u"Ship", mSurvival);
  Fire(other);
}

TEST_F(SurvivalOperationTest, KillPickupsEndsEveryDepotOfTheSpawnSector)
{
  ZEEntity* depot = mUniverse->SpawnEntity(ZEBaseInventoryObjectDepot::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                           ZCEulerRot(0, 0, 0), nullptr, nullptr);
  ASSERT_NE(depot, nullptr);
  depot->mTimeToLive = 0.0f;
  // A ship in the same world with the same zero time to live shows that the operation picks out
  // depots and not just any entity.
  SkirmishShip* ship = MakeShip();
  ship->mTimeToLive = 0.0f;
  Fire(Op<ZOSOKillPickups>());
  // The depot gets a tiny time to live instead of being destroyed on the spot, so it can still be
  // read here.
  EXPECT_FLOAT_EQ(depot->mTimeToLive, 0.0001f);
  EXPECT_FLOAT_EQ(ship->mTimeToLive, 0.0f);
}
