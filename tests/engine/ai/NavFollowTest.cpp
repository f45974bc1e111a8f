// A bot follows a planned route across the built NavArena sector: the runner starts west of the
// walls, the goal stands east of them, and each frame runs as the bot brain runs it. The route
// goes through the gate's face while it is open and round the south end of the walls when it is
// switched off; the runner's moves are real sweeps, and it never enters a wall.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/core/TextWriter.h"
#include "tests/engine/ai/NavArenaWorld.h"

ZREFL_DEFINE_CLASS(ZTSteeringInteractor, ZTSTEERINGINTERACTOR_MEMBERS)

namespace
{
struct ZTWallBox
{
  float mMinX, mMaxX, mMinY, mMaxY, mMinZ, mMaxZ;
  bool Contains(const ZCVector3& inPoint) const
  {
    return inPoint.mX > mMinX && inPoint.mX < mMaxX && inPoint.mY > mMinY && inPoint.mY < mMaxY &&
           inPoint.mZ > mMinZ && inPoint.mZ < mMaxZ;
  }
};

// The two walls of the arena, in world space.
const ZTWallBox kWalls[] = {
    {-5.0f, 5.0f, -60.0f, 35.0f, -10.0f, 10.0f},
    {-5.0f, 5.0f, 65.0f, 100.0f, -10.0f, 10.0f},
};

struct ZTFollowRun
{
  bool mArrived = false;
  int32 mFramesInsideWalls = 0;
  float mTravelled = 0.0f;
  // The runner's y where it crossed x = 0 (the wall line).
  float mCrossingY = 0.0f;
};
}  // namespace

class NavFollowTest : public ZTNavArenaWorldTest
{
protected:
  ZTFollowRun RunToGoal()
  {
    ZTFollowRun run;
    ZEEntity* goal = SpawnMarker(ZCVector3(60.0f, 50.0f, 0.0f));
    EXPECT_NE(goal, nullptr);
    EXPECT_TRUE(mInteractor->PathToEntity(goal));
    EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_Entity);
    ZCVector3 previous = mRunner->mLocation;
    for (int32 frame = 0; frame < 1500; ++frame)
    {
      RunFrame();
      const ZCVector3 now = mRunner->mLocation;
      for (const ZTWallBox& wall : kWalls)
        if (wall.Contains(now))
          ++run.mFramesInsideWalls;
      if ((previous.mX < 0.0f) != (now.mX < 0.0f))
        run.mCrossingY = now.mY;
      run.mTravelled += (now - previous).GetLength();
      previous = now;
    }
    const ZCVector3 at = mRunner->mLocation;
    ZFPrintf(gTextWriter, u"NavFollow final location (%f, %f, %f)", at.mX, at.mY, at.mZ);
    const float finalRadius = mInteractor->mPathFinalWayPointProximityRadiusMultiplier * mInteractor->GetShipRadius();
    run.mArrived = goal && (at - goal->mLocation).GetLength() <= finalRadius;
    return run;
  }
};

TEST_F(NavFollowTest, TheRunnerReachesTheGoalThroughTheGateAndRoundTheWallsWhenItIsShut)
{
  const ZTFollowRun open = RunToGoal();
  EXPECT_TRUE(Logged(u"NavFollow final location ("));
  EXPECT_TRUE(open.mArrived) << "at " << mRunner->mLocation.mX << ", " << mRunner->mLocation.mY;
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_None);
  EXPECT_FALSE(mInteractor->HasPath());
  EXPECT_EQ(open.mFramesInsideWalls, 0);
  // Through the middle gap, where the gate stands.
  EXPECT_GT(open.mCrossingY, 35.0f);
  EXPECT_LT(open.mCrossingY, 65.0f);

  // The same run with the gate shut goes round the south end.
  ShutGate();

  mRunner->SetLocationAndRotation(ZCVector3(-60.0f, 50.0f, 0.0f), ZCEulerRot(0, 0, 0), 0);
  mRunner->mNavMeshTracker.UpdateCurrentFace(mRunner);
  const ZTFollowRun shut = RunToGoal();
  EXPECT_TRUE(shut.mArrived) << "at " << mRunner->mLocation.mX << ", " << mRunner->mLocation.mY;
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_None);
  EXPECT_EQ(shut.mFramesInsideWalls, 0);
  EXPECT_LT(shut.mCrossingY, -60.0f);
  EXPECT_GE(shut.mTravelled, 1.5f * open.mTravelled);
}
