// The nav-mesh interactor on the built NavArena mesh: planning toward faces, points and entities,
// the frame's following (moving targets, time-outs, skipped and reached way points), and the
// plans that must fail rather than hand the search a face that names nothing.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/ai/NavArenaWorld.h"

namespace
{
// Scripted sweeps: every sweep reports the listed hits (none: nothing hit).
class ZTScriptedHits : public ZISweepOverride
{
public:
  bool Sweep(int32, ZCSweepInfo& ioSweep, uint32 inFlags) override
  {
    mFlags.push_back(inFlags);
    for (ZOVisibleDonk* donk : mHitDonks)
    {
      ZCHitRecord hit = {};
      hit.mHitDonk = donk;
      ioSweep.mHits.Append(hit);
    }
    return !mHitDonks.empty();
  }
  std::vector<ZOVisibleDonk*> mHitDonks;
  std::vector<uint32> mFlags;
};
}  // namespace

class NavMeshInteractorTest : public ZTNavArenaWorldTest
{
protected:
  void TearDown() override
  {
    ZUDynOctreeNode::sSweepOverride = nullptr;
    ZTNavArenaWorldTest::TearDown();
  }

  // Every sweep meets the blocking wall: no way point is ever skipped.
  void BlockAllSweeps()
  {
    mScripted.mHitDonks = {FindArenaEntity(u"NavArena.WallA")->mMainDonk};
    ZUDynOctreeNode::sSweepOverride = &mScripted;
  }

  int32 FaceUnder(const ZCVector3& inPoint)
  {
    int32 face = INVALID_NAV_MESH_ID;
    int32 inside = 0;
    mMeshDonk->mNavMesh.FindFace(inPoint, face, inside, 0.0f, nullptr, 0);
    return face;
  }

  // A tracked sphere that sweeps meet nothing of.
  ZEEntity* TrackedMarker(const ZCVector3& inLocation) { return SpawnSphere(inLocation, false); }

  ZTScriptedHits mScripted;
};

TEST_F(NavMeshInteractorTest, WithoutAPrimaryMeshTheErrorIsLoggedAndNothingPlansOrTicks)
{
  ZENavMesh* primary = mUniverse->mPrimaryNavMesh;
  mUniverse->mPrimaryNavMesh = nullptr;
  ZTSteeringInteractor* lonely = static_cast<ZTSteeringInteractor*>(ZFCreateObject(
      ZTSteeringInteractor::sClass, ZUID(), mUniverse->mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  EXPECT_EQ(lonely->SetOwnerController(&mController), &mController);
  mUniverse->mPrimaryNavMesh = primary;
  EXPECT_TRUE(Logged(
      u"Error: Our Universe does not have a primary NavMesh! ZOAICNavMeshInteractor() did not initialized properly"));
  EXPECT_EQ(lonely->mNavMesh, nullptr);
  EXPECT_FALSE(lonely->PathToFace(0));
  EXPECT_FALSE(lonely->FindPath(0, 1, 0.0f, false, false));
  lonely->mFollowTargetType = ENFT_Face;
  lonely->mPath.Append(ZCVector3(1.0f, 2.0f, 3.0f));
  lonely->Tick();
  EXPECT_EQ(lonely->mPath.GetLength(), 1);
  EXPECT_EQ(mInteractor->mNavMesh, mMeshDonk);
}

TEST_F(NavMeshInteractorTest, APlanRunsBackwardsFromTheGoalAndClearPathDropsIt)
{
  BlockAllSweeps();
  ZEEntity* goal = TrackedMarker(ZCVector3(60.0f, -80.0f, 0.0f));
  ASSERT_TRUE(mInteractor->PathToEntity(goal));
  ASSERT_GE(mInteractor->mPath.GetLength(), 2);
  EXPECT_EQ(mInteractor->mPath[0], goal->mLocation);
  EXPECT_EQ(mInteractor->mFollowTargetEntity, goal);
  EXPECT_EQ(mInteractor->mFollowTargetFaceID, goal->mNavMeshTracker.mCurrentFace);
  EXPECT_EQ(mInteractor->mFollowStartingFaceID, mRunner->mNavMeshTracker.mCurrentFace);
  // The next point is the nearest crossing, on the runner's side of the walls.
  EXPECT_LT(mInteractor->mPath.GetLast().mX, 0.0f);
  EXPECT_FLOAT_EQ(mInteractor->mTimeWhenLastWaypointWasReached, gGameTime);
  EXPECT_FLOAT_EQ(mInteractor->mExpectedTimeToReachNextWaypoint,
                  (mInteractor->mPath.GetLast() - mRunner->mLocation).GetLength() / ZTSteeringInteractor::kSpeed);

  EXPECT_EQ(mInteractor->ClearPath(), mInteractor);
  EXPECT_TRUE(mInteractor->mPath.IsEmpty());
  EXPECT_EQ(mInteractor->mPath.GetCapacity(), 0);
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_None);
}

TEST_F(NavMeshInteractorTest, AGoalInTheBotsOwnFaceIsOnePointAndReachingItEndsTheFollow)
{
  ZEEntity* goal = TrackedMarker(mRunner->mLocation + ZCVector3(2.0f, 0.0f, 0.0f));
  ASSERT_EQ(goal->mNavMeshTracker.mCurrentFace, mRunner->mNavMeshTracker.mCurrentFace);
  ASSERT_TRUE(mInteractor->PathToLocationNearEntity(goal, goal->mLocation));
  ASSERT_EQ(mInteractor->mPath.GetLength(), 1);
  EXPECT_EQ(mInteractor->mPath[0], goal->mLocation);
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_LocationNearEntity);
  EXPECT_EQ(mInteractor->mFollowStartingFaceID, goal->mNavMeshTracker.mCurrentFace);
  // Within the final radius (3 ship radii): the next update reaches the goal.
  EXPECT_TRUE(mInteractor->UpdatePathFollowing());
  EXPECT_TRUE(mInteractor->mPath.IsEmpty());
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_None);
  EXPECT_FLOAT_EQ(mInteractor->mExpectedTimeToReachNextWaypoint, 0.0f);
}

TEST_F(NavMeshInteractorTest, AFaceGoalAddsNoPointAndTheOwnFaceGivesAnEmptyRoute)
{
  BlockAllSweeps();
  const int32 own = mRunner->mNavMeshTracker.mCurrentFace;
  ASSERT_NE(own, INVALID_NAV_MESH_ID);
  EXPECT_TRUE(mInteractor->PathToFace(own));
  EXPECT_TRUE(mInteractor->mPath.IsEmpty());
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_Face);
  EXPECT_FALSE(mInteractor->UpdatePathFollowing());

  const int32 far = FaceUnder(ZCVector3(60.0f, -80.0f, 0.0f));
  ASSERT_NE(far, INVALID_NAV_MESH_ID);
  ASSERT_TRUE(mInteractor->PathToFace(far));
  ASSERT_FALSE(mInteractor->mPath.IsEmpty());
  // The route ends at the last crossed edge: exactly the search's crossings, no goal point.
  ZUArray<ZCVector3> crossings;
  mInteractor->mAStarSearch.GetPathWaypoints(crossings, false, true, false);
  EXPECT_EQ(crossings.GetLength(), mInteractor->mPath.GetLength());
  EXPECT_EQ(crossings[0], mInteractor->mPath[0]);
}

TEST_F(NavMeshInteractorTest, AMovingTargetIsFollowedInPlaceUntilItChangesFace)
{
  BlockAllSweeps();
  ZEEntity* goal = TrackedMarker(ZCVector3(60.0f, -80.0f, 0.0f));
  ASSERT_TRUE(mInteractor->PathToEntity(goal));
  const ZUArray<ZCVector3> planned = mInteractor->mPath;
  const int32 face = mInteractor->mFollowTargetFaceID;

  // A step that stays in the face: element 0 follows, nothing else changes.
  goal->SetLocationAndRotation(goal->mLocation + ZCVector3(0.5f, 0.5f, 0.0f), ZCEulerRot(0, 0, 0), 0);
  goal->mNavMeshTracker.UpdateCurrentFace(goal);
  ASSERT_EQ(goal->mNavMeshTracker.mCurrentFace, face);
  EXPECT_TRUE(mInteractor->UpdatePathFollowing());
  ASSERT_EQ(mInteractor->mPath.GetLength(), planned.GetLength());
  EXPECT_EQ(mInteractor->mPath[0], goal->mLocation);
  for (int32 i = 1; i < planned.GetLength(); ++i)
    EXPECT_EQ(mInteractor->mPath[i], planned[i]);

  // Into another face (north-west): a new plan toward the new face.
  goal->SetLocationAndRotation(ZCVector3(-80.0f, 80.0f, 0.0f), ZCEulerRot(0, 0, 0), 0);
  goal->mNavMeshTracker.UpdateCurrentFace(goal);
  ASSERT_NE(goal->mNavMeshTracker.mCurrentFace, face);
  EXPECT_TRUE(mInteractor->UpdatePathFollowing());
  EXPECT_EQ(mInteractor->mFollowTargetFaceID, goal->mNavMeshTracker.mCurrentFace);
  EXPECT_EQ(mInteractor->mPath[0], goal->mLocation);
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_Entity);

  // A destroyed target ends the follow.
  goal->mFlags |= EOF_IsDestroyed;
  EXPECT_FALSE(mInteractor->UpdatePathFollowing());
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_None);
  goal->mFlags &= ~EOF_IsDestroyed;
}

// The time-out re-plans only when the time since the last way point is strictly above the
// estimate times the multiplier; the base estimate is 10 seconds.
TEST_F(NavMeshInteractorTest, TheTimeOutReplansOnlyPastTheEstimateTimesTheMultiplier)
{
  BlockAllSweeps();
  struct Case
  {
    float mMultiplier;
    float mElapsed;
    bool mReplans;
  };
  const Case cases[] = {{0.0f, 1000.0f, false}, {1.0f, 10.0f, false}, {1.0f, 10.5f, true}, {2.0f, 19.0f, false}};
  const int32 far = FaceUnder(ZCVector3(60.0f, -80.0f, 0.0f));
  for (const Case& c : cases)
  {
    ZOAICNavMeshInteractor* plain = static_cast<ZOAICNavMeshInteractor*>(ZFCreateObject(
        ZOAICNavMeshInteractor::sClass, ZUID(), mUniverse->mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    plain->SetOwnerController(&mController);
    plain->mApproximateTravelTimeMultiplier = c.mMultiplier;
    gGameTime = 100.0f;
    ASSERT_TRUE(plain->PathToFace(far));
    EXPECT_FLOAT_EQ(plain->mExpectedTimeToReachNextWaypoint, 10.0f);
    const float planned = plain->mTimeWhenLastWaypointWasReached;
    gGameTime = planned + c.mElapsed;
    EXPECT_TRUE(plain->UpdatePathFollowing());
    EXPECT_EQ(plain->mTimeWhenLastWaypointWasReached == gGameTime, c.mReplans)
        << "multiplier " << c.mMultiplier << ", elapsed " << c.mElapsed;
  }
}

// The skip sweeps the ship's sphere toward the way point after the next, with flags 0xA0; the
// way is clear with no hit, with only the followed entity's, or with no blocking donk.
TEST_F(NavMeshInteractorTest, NextWayPointsAreDroppedWhileTheWayBeyondIsClear)
{
  ZEEntity* goal = SpawnSphere(ZCVector3(60.0f, -80.0f, 0.0f));
  ZEEntity* other = SpawnSphere(ZCVector3(60.0f, -70.0f, 0.0f));
  ZOVisibleDonk* gateDonk = FindArenaEntity(u"NavArena.Gate")->mMainDonk;
  ZOVisibleDonk* wallDonk = FindArenaEntity(u"NavArena.WallA")->mMainDonk;
  struct Case
  {
    const char* mName;
    std::vector<ZOVisibleDonk*> mHits;
    bool mDrops;
  };
  const Case cases[] = {
      {"nothing hit", {}, true},
      {"only the followed entity", {goal->mMainDonk}, true},
      {"only a donk that blocks nothing", {gateDonk}, true},
      {"another entity", {other->mMainDonk}, false},
      {"a wall", {wallDonk}, false},
      {"the followed entity and a wall", {goal->mMainDonk, wallDonk}, false},
  };
  ZUDynOctreeNode::sSweepOverride = &mScripted;
  for (const Case& c : cases)
  {
    mScripted.mHitDonks = {wallDonk};
    ASSERT_TRUE(mInteractor->PathToEntity(goal)) << c.mName;
    const int32 planned = mInteractor->mPath.GetLength();
    ASSERT_GE(planned, 2) << c.mName;
    mScripted.mHitDonks = c.mHits;
    mScripted.mFlags.clear();
    gGameTime += 1.0f;
    mInteractor->SkipReachableWaypoints(goal);
    EXPECT_EQ(mInteractor->mPath.GetLength(), c.mDrops ? 1 : planned) << c.mName;
    EXPECT_EQ(mInteractor->mTimeWhenLastWaypointWasReached == gGameTime, c.mDrops) << c.mName;
    ASSERT_FALSE(mScripted.mFlags.empty());
    EXPECT_EQ(mScripted.mFlags[0], 0xA0u);
  }
}

// With real sweeps: the straight line through the open gate drops every crossing in one frame;
// with the gate shut the route bends round the walls and the sweep stops at them.
TEST_F(NavMeshInteractorTest, RealSweepsDropTheCrossingsOfAStraightRouteAndStopAtWalls)
{
  ZEEntity* goal = TrackedMarker(ZCVector3(60.0f, 50.0f, 0.0f));
  ASSERT_TRUE(mInteractor->PathToEntity(goal));
  ASSERT_GE(mInteractor->mPath.GetLength(), 2);
  EXPECT_TRUE(mInteractor->UpdatePathFollowing());
  EXPECT_EQ(mInteractor->mPath.GetLength(), 1);

  ShutGate();
  ASSERT_TRUE(mInteractor->PathToEntity(goal));
  ASSERT_GE(mInteractor->mPath.GetLength(), 2);
  EXPECT_TRUE(mInteractor->UpdatePathFollowing());
  EXPECT_GE(mInteractor->mPath.GetLength(), 2);
  // The next point is still west of the walls.
  EXPECT_LT(mInteractor->mPath.GetLast().mX, 0.0f);
}

TEST_F(NavMeshInteractorTest, WayPointsWithinTheMiddleRadiusAreReachedAndTheClockRestarts)
{
  BlockAllSweeps();
  const float r = mInteractor->GetShipRadius();
  ASSERT_GT(r, 0.9f);
  const ZCVector3 at = mRunner->mLocation;
  mInteractor->mFollowTargetType = ENFT_Face;
  // Middle radius 2r, final 3r.
  mInteractor->mPath.Clear();
  mInteractor->mPath.Append(at + ZCVector3(2.9f * r, 0.0f, 0.0f));
  mInteractor->mPath.Append(at + ZCVector3(0.0f, 5.0f * r, 0.0f));
  mInteractor->mPath.Append(at + ZCVector3(0.0f, 1.9f * r, 0.0f));
  mInteractor->mPath.Append(at + ZCVector3(1.0f * r, 0.0f, 0.0f));
  gGameTime += 3.0f;
  EXPECT_FALSE(mInteractor->CheckWaypointReached());
  EXPECT_EQ(mInteractor->mPath.GetLength(), 2);
  EXPECT_FLOAT_EQ(mInteractor->mTimeWhenLastWaypointWasReached, gGameTime);
  // The goal at 2.9r is beyond the middle radius but within the final one once it is alone.
  mInteractor->mPath.RemoveLast();
  EXPECT_TRUE(mInteractor->CheckWaypointReached());
  EXPECT_TRUE(mInteractor->mPath.IsEmpty());
}

TEST_F(NavMeshInteractorTest, PathToLocationKeepsTheEntityAndFaceAndKindFourReplansAsKindTwo)
{
  BlockAllSweeps();
  ZEEntity* goal = TrackedMarker(ZCVector3(60.0f, -80.0f, 0.0f));
  ASSERT_TRUE(mInteractor->PathToLocationNearEntity(goal, ZCVector3(61.0f, -79.0f, 0.0f)));
  const int32 face = mInteractor->mFollowTargetFaceID;
  ASSERT_TRUE(mInteractor->PathToLocation(ZCVector3(62.0f, -78.0f, 0.0f)));
  EXPECT_EQ(mInteractor->mFollowTargetEntity, goal);
  EXPECT_EQ(mInteractor->mFollowTargetFaceID, face);
  EXPECT_EQ(mInteractor->mPath[0], ZCVector3(62.0f, -78.0f, 0.0f));
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_LocationNearEntity);

  mInteractor->mFollowTargetType = ENFT_ReplanNearEntity;
  EXPECT_TRUE(mInteractor->RecomputePath());
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_LocationNearEntity);
  mInteractor->mFollowTargetType = 7;
  EXPECT_FALSE(mInteractor->RecomputePath());

  // A null entity resets the goal.
  EXPECT_FALSE(mInteractor->PathToLocationNearEntity(nullptr, ZCVector3(1.0f, 1.0f, 1.0f)));
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_None);
  EXPECT_EQ(mInteractor->mFollowTargetEntity, nullptr);
  EXPECT_EQ(mInteractor->mFollowTargetFaceID, INVALID_NAV_MESH_ID);
  EXPECT_EQ(mInteractor->mFollowTargetLocation, ZCVector3(0.0f, 0.0f, 0.0f));
}

// Faces that name nothing fail the plan instead of reaching the search: no face under the bot,
// a tracked or stored face past the face count, and a bot without a ship.
TEST_F(NavMeshInteractorTest, PlansWithoutAValidFaceFailAndAShiplessBotFollowsNothing)
{
  BlockAllSweeps();
  const int32 count = mMeshDonk->mNavMesh.GetFaceCount();
  const int32 far = FaceUnder(ZCVector3(60.0f, -80.0f, 0.0f));
  ZEEntity* goal = TrackedMarker(ZCVector3(60.0f, -80.0f, 0.0f));
  struct Case
  {
    const char* mName;
    ZCVector3 mRunnerAt;
    int32 mRunnerFace;  // written into the runner's tracker; -2 keeps the tracked face
    int32 mGoalFace;    // -2 keeps the goal's tracked face
  };
  const Case cases[] = {
      {"no face under the bot", ZCVector3(5000.0f, 5000.0f, 0.0f), INVALID_NAV_MESH_ID, -2},
      {"the bot's tracked face past the count", ZCVector3(-60.0f, 50.0f, 0.0f), count + 3, -2},
      {"the goal's tracked face past the count", ZCVector3(-60.0f, 50.0f, 0.0f), -2, count},
  };
  // Without its quad tree the lookup scans the faces and, nothing containing the point, takes
  // the nearest one it can reach: with every sweep blocked, none.
  const ZUArray<ZCNavMeshQuadTreeNode> tree = mMeshDonk->mNavMesh.mQuadTree;
  mMeshDonk->mNavMesh.mQuadTree.Clear();
  for (const Case& c : cases)
  {
    mRunner->SetLocationAndRotation(c.mRunnerAt, ZCEulerRot(0, 0, 0), 0);
    mRunner->mNavMeshTracker.mCurrentFace = INVALID_NAV_MESH_ID;
    mRunner->mNavMeshTracker.UpdateCurrentFace(mRunner);
    if (c.mRunnerFace != -2)
      mRunner->mNavMeshTracker.mCurrentFace = c.mRunnerFace;
    goal->mNavMeshTracker.mCurrentFace = far;
    if (c.mGoalFace != -2)
      goal->mNavMeshTracker.mCurrentFace = c.mGoalFace;
    if (c.mGoalFace == -2)
    {
      int32 face = 0;
      bool offMesh = false;
      mInteractor->GetCurrentFace(face, offMesh);
      EXPECT_EQ(face, INVALID_NAV_MESH_ID) << c.mName;
      EXPECT_FALSE(mInteractor->PathToFace(far)) << c.mName;
      EXPECT_TRUE(mInteractor->mPath.IsEmpty()) << c.mName;
      EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_Face) << c.mName;
    }
    EXPECT_FALSE(mInteractor->PathToEntity(goal)) << c.mName;
    EXPECT_TRUE(mInteractor->mPath.IsEmpty()) << c.mName;
  }
  mMeshDonk->mNavMesh.mQuadTree = tree;

  // A stored target face past the count fails a re-plan toward a point; so does a face goal.
  mRunner->SetLocationAndRotation(ZCVector3(-60.0f, 50.0f, 0.0f), ZCEulerRot(0, 0, 0), 0);
  mRunner->mNavMeshTracker.mCurrentFace = INVALID_NAV_MESH_ID;
  mRunner->mNavMeshTracker.UpdateCurrentFace(mRunner);
  mInteractor->mFollowTargetFaceID = count + 1;
  EXPECT_FALSE(mInteractor->PathToLocation(ZCVector3(60.0f, -80.0f, 0.0f)));
  EXPECT_FALSE(mInteractor->PathToFace(count));
  EXPECT_FALSE(mInteractor->PathToFace(-5));
  EXPECT_FALSE(mInteractor->FindPath(0, count, 0.0f, false, false));

  // Without a ship the follow steps do nothing.
  goal->mNavMeshTracker.mCurrentFace = far;
  ASSERT_TRUE(mInteractor->PathToEntity(goal));
  const int32 planned = mInteractor->mPath.GetLength();
  mAvatar->mMainEntity = nullptr;
  EXPECT_FALSE(mInteractor->UpdatePathFollowing());
  EXPECT_EQ(mInteractor->mPath.GetLength(), planned);
  EXPECT_FALSE(mInteractor->PathToFace(far));
  mAvatar->mMainEntity = mRunner;
}
