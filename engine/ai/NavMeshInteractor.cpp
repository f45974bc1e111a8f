/*
 * Plans a route over the universe's primary navigation mesh and keeps it current while the bot
 * travels. The route is stored backwards: mPath[0] is the goal and the last element is the next
 * waypoint, so progress means removing from the end. A request records its follow target, finds
 * the start and target faces, searches between them and restarts the waypoint clock. Each tick
 * then re-plans if the clock has run out or the target entity has changed face, drops waypoints
 * that can be bypassed and tests for arrival. SetOwnerController has to run first, because it
 * finds the mesh.
 */
#include "engine/ai/NavMeshInteractor.h"

#include "engine/mesh/Donks.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/nav/NavWorldFace.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZOAICNavMeshInteractor, ZOAICNAVMESHINTERACTOR_MEMBERS)

namespace
{
// Movement-colliding donks, as the bot's own moves see them.
constexpr uint32 kSkipSweepFlags = 0xA0;

bool IsTargetDestroyed(const ZOObject* inObject) { return (inObject->mFlags & EOF_IsDestroyed) != 0; }
}  // namespace

// Starts with no mesh and no follow target, so ticks do nothing until an owner is set and a path
// is requested.
ZOAICNavMeshInteractor::ZOAICNavMeshInteractor()
    : mNavMesh(nullptr),
      mPreviousFaceID(INVALID_NAV_MESH_ID),
      mFollowTargetType(ENFT_None),
      mFollowStartingFaceID(INVALID_NAV_MESH_ID),
      mFollowTargetFaceID(INVALID_NAV_MESH_ID),
      mFollowTargetLocation(0.0f, 0.0f, 0.0f),
      mFollowTargetEntity(nullptr),
      mTimeWhenLastWaypointWasReached(0.0f),
      mExpectedTimeToReachNextWaypoint(0.0f)
{
}

// The controller is stored before the mesh is looked up, so the ship can be found even when there
// is no mesh. The mesh is fetched only here; a universe that gets its primary mesh later needs
// another call.
ZCAIComponentController* ZOAICNavMeshInteractor::SetOwnerController(ZCAIComponentController* inController)
{
  mOwnerController = inController;
  ZENavMesh* primary = gUniverse ? gUniverse->mPrimaryNavMesh : nullptr;
  ZOVisibleDonk* donk = primary ? primary->mMainDonk : nullptr;
  // A primary entity whose main donk holds no mesh (hostile data) is no mesh either.
  if (!donk || !donk->IsOfClass(ZONavMeshDonk::sClass))
  {
    ZFPrintf(gTextWriter,
             u"Error: Our Universe does not have a primary NavMesh! ZOAICNavMeshInteractor() did not initialized properly");
    mNavMesh = nullptr;
    return inController;
  }
  mNavMesh = static_cast<ZONavMeshDonk*>(donk);
  return inController;
}

void ZOAICNavMeshInteractor::Tick()
{
  if (mNavMesh)
    UpdatePathFollowing();
}

// Clears only the route and the target type. The stored entity, location and face remain, but
// ENFT_None stops both following and RecomputePath from using them.
ZOAICNavMeshInteractor* ZOAICNavMeshInteractor::ClearPath()
{
  mPath.Clear();
  mFollowTargetType = ENFT_None;
  return this;
}

ZEEntity* ZOAICNavMeshInteractor::GetShip() const
{
  if (!mOwnerController || !mOwnerController->mAvatar)
    return nullptr;
  return mOwnerController->mAvatar->mMainEntity;
}

// Scales the bounding radius by the largest axis, sign ignored: radius 50 with scale (1, -2, 1)
// gives 100. Without a ship or main donk it gives 0.
float ZOAICNavMeshInteractor::GetShipRadius() const
{
  ZEEntity* ship = GetShip();
  ZOVisibleDonk* donk = ship ? ship->mMainDonk : nullptr;
  if (!donk)
    return 0.0f;
  return donk->GetBoundingSphereRadius() * donk->mObjectToWorld.GetScale().GetMaxAbsComponent();
}

bool ZOAICNavMeshInteractor::IsFaceOfMesh(int32 inFace) const
{
  return mNavMesh && inFace >= 0 && inFace < mNavMesh->mNavMesh.GetFaceCount();
}

// Call after any change to the next waypoint, and only once mPath is complete, because the
// estimate is made for its last element. An empty path stores 0, which turns the overdue test off.
void ZOAICNavMeshInteractor::RestartClock()
{
  mTimeWhenLastWaypointWasReached = gGameTime;
  mExpectedTimeToReachNextWaypoint = mPath.IsEmpty() ? 0.0f : EstimateTimeTo(mPath.GetLast());
}

// Prefers the face kept in the ship's tracker and searches the mesh only when there is none. The
// outputs start as "no face, off the mesh", so each early return reports failure.
void ZOAICNavMeshInteractor::GetCurrentFace(int32& outFace, bool& outOffMesh)
{
  outFace = INVALID_NAV_MESH_ID;
  outOffMesh = true;
  ZEEntity* ship = GetShip();
  if (!ship || !mNavMesh)
    return;
  const int32 tracked = ship->mNavMeshTracker.mCurrentFace;
  if (tracked != INVALID_NAV_MESH_ID)
  {
    // A tracked face of another mesh (or of stored data) names nothing here: no face.
    if (IsFaceOfMesh(tracked))
    {
      outFace = tracked;
      outOffMesh = false;
    }
    return;
  }
  ZOVisibleDonk* donk = ship->mMainDonk;
  if (!donk)
    return;
  int32 face = INVALID_NAV_MESH_ID;
  int32 isInside = 0;
  mNavMesh->mNavMesh.FindFace(ship->mLocation, face, isInside, donk->GetBoundingSphereRadius(), donk, 0);
  // No face under the ship is an answer, not an error: every plan then fails.
  if (!IsFaceOfMesh(face))
    return;
  outFace = face;
  outOffMesh = isInside == 0;
  // Remembered on the ship, so later calls take the short way above and skip the search.
  ship->mNavMeshTracker.mCurrentFace = face;
}

bool ZOAICNavMeshInteractor::FindPath(int32 inSource, int32 inTarget, float inObjectRadius, bool inSourceOffMesh,
                                      bool inTargetOffMesh)
{
  if (!mNavMesh)
    return false;
  // Cleared before the faces are tested, so a refused or failed search does not leave the old
  // route to be followed.
  mPath.Clear();
  // The search indexes its nodes by face: only faces of this mesh may reach it.
  if (!IsFaceOfMesh(inSource) || !IsFaceOfMesh(inTarget))
    return false;
  // Success with an empty path: no edge has to be crossed. PlanFromCurrentFace then adds the goal
  // as the only waypoint, while PathToFace leaves the path empty.
  if (inSource == inTarget)
    return true;
  mAStarSearch.Setup(mNavMesh, inSource, inTarget, inObjectRadius);
  if (!mAStarSearch.Search())
    return false;
  mAStarSearch.GetPathWaypoints(mPath, inSourceOffMesh, inTargetOffMesh, false);
  return true;
}

bool ZOAICNavMeshInteractor::PathToFace(int32 inFace)
{
  // The target is recorded before planning, so RecomputePath can try the same face again after a
  // failure.
  mFollowTargetType = ENFT_Face;
  mFollowTargetFaceID = inFace;
  bool offMesh = true;
  GetCurrentFace(mFollowStartingFaceID, offMesh);
  // A face goal has no goal point: the route ends at the last crossed edge.
  if (mFollowStartingFaceID == INVALID_NAV_MESH_ID ||
      !FindPath(mFollowStartingFaceID, inFace, 0.0f, offMesh, true))
  {
    mPath.Clear();
    return false;
  }
  RestartClock();
  return true;
}

bool ZOAICNavMeshInteractor::PlanFromCurrentFace(int32 inTargetFace, bool inTargetOffMesh, const ZCVector3& inGoal)
{
  bool sourceOffMesh = true;
  GetCurrentFace(mFollowStartingFaceID, sourceOffMesh);
  if (mFollowStartingFaceID == INVALID_NAV_MESH_ID || inTargetFace == INVALID_NAV_MESH_ID)
    return false;
  if (!FindPath(mFollowStartingFaceID, inTargetFace, 0.0f, sourceOffMesh, inTargetOffMesh))
    return false;
  // The goal belongs at index 0, behind all crossings: waypoints [B, A] become [goal, B, A] and
  // the ship makes for A first. The clock restarts afterwards because on a same-face route the
  // goal is itself the next waypoint.
  mPath.InsertFirst(inGoal);
  RestartClock();
  return true;
}

// Records the target and finds the entity's face, from its tracker or by searching the mesh,
// before planning to inPoint. A null entity wipes the stored target and fails.
bool ZOAICNavMeshInteractor::PlanNearEntity(ZEEntity* inEntity, const ZCVector3& inPoint, int32 inKind)
{
  if (!inEntity)
  {
    mFollowTargetType = ENFT_None;
    mFollowTargetEntity = nullptr;
    mFollowTargetLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    mFollowTargetFaceID = INVALID_NAV_MESH_ID;
    return false;
  }
  mFollowTargetType = inKind;
  mFollowTargetEntity = inEntity;
  mFollowTargetLocation = inPoint;

  ZEEntity* ship = GetShip();
  bool targetOffMesh = false;
  const int32 tracked = inEntity->mNavMeshTracker.mCurrentFace;
  if (tracked == INVALID_NAV_MESH_ID)
  {
    mFollowTargetFaceID = INVALID_NAV_MESH_ID;
    int32 isInside = 0;
    if (mNavMesh)
    {
      const float radius = ship && ship->mMainDonk ? ship->mMainDonk->GetBoundingSphereRadius() : 0.0f;
      int32 face = INVALID_NAV_MESH_ID;
      mNavMesh->mNavMesh.FindFace(inEntity->mLocation, face, isInside, radius, inEntity->mMainDonk, 0);
      if (IsFaceOfMesh(face))
        mFollowTargetFaceID = face;
    }
    // The result is written to the entity's own tracker, even when no face was found.
    // UpdatePathFollowing compares that tracker with mFollowTargetFaceID, so both must agree or
    // the next tick would plan again.
    inEntity->mNavMeshTracker.mCurrentFace = mFollowTargetFaceID;
    targetOffMesh = isInside == 0;
  }
  else
  {
    mFollowTargetFaceID = tracked;
    // A tracked face that names nothing in this mesh fails the plan.
    if (!IsFaceOfMesh(tracked))
    {
      mPath.Clear();
      return false;
    }
    if (ship && ship->mNavMeshTracker.mCurrentFace == tracked)
    {
      // Same face: straight to the point, no search.
      mPath.Clear();
      mPath.Append(inPoint);
      mFollowStartingFaceID = tracked;
      RestartClock();
      return true;
    }
  }
  return PlanFromCurrentFace(mFollowTargetFaceID, targetOffMesh, inPoint);
}

bool ZOAICNavMeshInteractor::PathToLocationNearEntity(ZEEntity* inEntity, const ZCVector3& inPoint)
{
  return PlanNearEntity(inEntity, inPoint, ENFT_LocationNearEntity);
}

bool ZOAICNavMeshInteractor::PathToEntity(ZEEntity* inEntity)
{
  // The location is read only from a non-null entity; PlanNearEntity deals with the null case
  // itself.
  return PlanNearEntity(inEntity, inEntity ? inEntity->mLocation : ZCVector3(0.0f, 0.0f, 0.0f), ENFT_Entity);
}

bool ZOAICNavMeshInteractor::PathToLocation(const ZCVector3& inPoint)
{
  mFollowTargetType = ENFT_LocationNearEntity;
  mFollowTargetLocation = inPoint;
  if (!PlanFromCurrentFace(mFollowTargetFaceID, true, inPoint))
  {
    // PlanFromCurrentFace can fail before FindPath has cleared anything, so the old route is
    // removed here.
    mPath.Clear();
    return false;
  }
  return true;
}

// Plans again from the stored follow target, starting at the ship's present face. With ENFT_None
// there is nothing to plan and the result is false.
bool ZOAICNavMeshInteractor::RecomputePath()
{
  switch (mFollowTargetType)
  {
    case ENFT_Face:
      return PathToFace(mFollowTargetFaceID);
    case ENFT_LocationNearEntity:
      return PathToLocation(mFollowTargetLocation);
    case ENFT_Entity:
      return PathToEntity(mFollowTargetEntity);
    case ENFT_ReplanNearEntity:
      return PathToLocationNearEntity(mFollowTargetEntity, mFollowTargetLocation);
    default:
      return false;
  }
}

// One step of following. True means the step ran, and that includes the step that reaches the
// goal; it is not a sign of arrival.
bool ZOAICNavMeshInteractor::UpdatePathFollowing()
{
  if (mFollowTargetType == ENFT_None || mPath.IsEmpty())
    return false;
  // Without a ship (or its main donk) there is nothing to follow with.
  ZEEntity* ship = GetShip();
  if (!ship || !ship->mMainDonk)
    return false;
  // With an expected time of 4 and a multiplier of 1.5, the route is planned again once more than
  // 6 has passed since the last waypoint. A zero in either value turns this off.
  if (mApproximateTravelTimeMultiplier != 0.0f && mExpectedTimeToReachNextWaypoint != 0.0f &&
      gGameTime - mTimeWhenLastWaypointWasReached > mExpectedTimeToReachNextWaypoint * mApproximateTravelTimeMultiplier)
    return RecomputePath();

  if (mFollowTargetType == ENFT_Entity || mFollowTargetType == ENFT_LocationNearEntity)
  {
    ZEEntity* entity = mFollowTargetEntity;
    if (!entity || IsTargetDestroyed(entity))
    {
      // The path is left as it is; ENFT_None alone makes later ticks return at the top.
      mFollowTargetType = ENFT_None;
      return false;
    }
    // While the target stays in its face the goal point moves in place; a new face re-plans.
    if (entity->mNavMeshTracker.mCurrentFace == mFollowTargetFaceID)
    {
      if (!mPath.IsEmpty())
        mPath[0] = mFollowTargetType == ENFT_Entity ? entity->mLocation : mFollowTargetLocation;
    }
    else if (mFollowTargetType == ENFT_Entity)
      PathToEntity(entity);
    else
      PathToLocationNearEntity(entity, mFollowTargetLocation);
  }

  // Skipping comes before the arrival test, so that test sees the waypoint the ship will really
  // head for. When following an entity the goal lies at that entity, whose own body would
  // otherwise block the last sweep.
  SkipReachableWaypoints(mFollowTargetType == ENFT_Entity ? mFollowTargetEntity : nullptr);
  if (CheckWaypointReached())
    ClearFollowTarget();
  return true;
}

// Sweeps a sphere from the ship to the waypoint after the next one and drops the next one if the
// way is clear. With [G, B, A], a clear sweep to B drops A and a clear sweep to G drops B. The
// goal stays, since the loop needs two points.
void ZOAICNavMeshInteractor::SkipReachableWaypoints(ZEEntity* inIgnoreEntity)
{
  if (mPath.GetLength() < 2)
    return;
  ZEEntity* ship = GetShip();
  ZOVisibleDonk* donk = ship ? ship->mMainDonk : nullptr;
  if (!donk)
    return;
  ZCSweepInfo sweep(donk, ship->mLocation, ZCVector3(0.0f, 0.0f, 0.0f), gFrameDeltaTime, 0);
  sweep.mRadius = donk->GetBoundingSphereRadius();
  bool dropped = false;
  while (mPath.GetLength() >= 2)
  {
    // The sweep object is reused, so the previous round's hits have to be reset or they would
    // count against this waypoint.
    sweep.mCurLocation = ship->mLocation;
    sweep.mDeltaMove = mPath[mPath.GetLength() - 2] - ship->mLocation;
    sweep.mHits.Reset();
    sweep.mFirstMovementBlockingHit = ZCSweepInfo::NoBlockingHit();
    bool hit = false;
    // An installed override replaces the octree. With neither present there is no hit, and the way
    // counts as clear.
    if (ZUDynOctreeNode::sSweepOverride)
      hit = ZUDynOctreeNode::sSweepOverride->Sweep(ESSK_Sphere, sweep, kSkipSweepFlags);
    else if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree)
      hit = root->SweepShape(ESSK_Sphere, sweep, kSkipSweepFlags);
    bool clear = !hit || sweep.mHits.IsEmpty();
    // The ignored entity is excused only when it is the single hit; with more hits, each one is
    // judged below.
    if (!clear && inIgnoreEntity && sweep.mHits.GetLength() == 1 &&
        ZFNavGetDonkOwner(sweep.mHits[0].mHitDonk) == inIgnoreEntity)
      clear = true;
    if (!clear)
    {
      clear = true;
      // A hit closes the way only if it is a visible donk marked as movement blocking; other hits
      // are passed over.
      for (const ZCHitRecord& record : sweep.mHits)
      {
        const ZOVisibleDonk* hitDonk = dynamic_cast<const ZOVisibleDonk*>(record.mHitDonk);
        if (hitDonk && hitDonk->mIsMovementBlocking)
          clear = false;
      }
    }
    if (!clear)
      break;
    mPath.RemoveLast();
    dropped = true;
  }
  // Restarted only after a change. Doing it on every tick would keep the elapsed time near zero,
  // and an overdue route would not be noticed.
  if (dropped)
    RestartClock();
}

// Removes each waypoint the ship is close enough to, possibly several in one call, and returns
// true only when the goal itself is reached. Distances are compared squared, which avoids a root:
// radius 50 and multiplier 2 give a reach of 100, tested as 10000.
bool ZOAICNavMeshInteractor::CheckWaypointReached()
{
  const float radius = GetShipRadius();
  const float middle = mPathMiddleWayPointProximityRadiusMultiplier * radius;
  const float final = mPathFinalWayPointProximityRadiusMultiplier * radius;
  if (mPath.IsEmpty())
    return false;
  ZEEntity* ship = GetShip();
  if (!ship)
    return false;
  bool removed = false;
  for (;;)
  {
    // The last remaining point is the goal and uses the final multiplier; earlier points use the
    // middle one.
    if (mPath.GetLength() == 1)
    {
      if ((ship->mLocation - mPath[0]).GetLengthSquared() <= final * final)
      {
        mTimeWhenLastWaypointWasReached = gGameTime;
        mExpectedTimeToReachNextWaypoint = 0.0f;
        mPath.Clear();
        return true;
      }
      break;
    }
    if ((ship->mLocation - mPath.GetLast()).GetLengthSquared() > middle * middle)
      break;
    mPath.RemoveLast();
    removed = true;
  }
  if (removed)
    RestartClock();
  return false;
}
