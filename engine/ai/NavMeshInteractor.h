// The nav-mesh interactor: the AI component that plans a bot's routes over the universe's
// primary nav mesh with the A* search and follows them frame by frame. It keeps the goal point
// of a moving target up to date, re-plans when the target changes face or the bot takes too long
// between way points, drops way points the ship can already fly to in a straight line and notices
// when a way point or the goal is reached. Steering toward the next way point is a subclass's job
// (FollowPath); the base only plans and keeps the list.
//
// mPath runs backwards: element 0 is the goal, the last element the next point to fly to, so a
// reached way point is a cheap removal from the end.
//
// Every face the interactor uses comes from the mesh, a tracker or a member, and is range-checked
// against the mesh before the search sees it: a face that names nothing fails the plan.
#pragma once

#include "engine/ai/AIComponents.h"
#include "engine/nav/NavMeshSearch.h"
#include "foundation/math/ZarnithMath.h"

class ZEEntity;
class ZONavMeshDonk;

// Goal kinds of mFollowTargetType.
enum ENavFollowTargetType : int32
{
  ENFT_None = 0,
  ENFT_Face = 1,
  ENFT_LocationNearEntity = 2,
  ENFT_Entity = 3,
  ENFT_ReplanNearEntity = 4,
};

// mNavMesh and mFollowTargetEntity are not owned.
#define ZOAICNAVMESHINTERACTOR_MEMBERS(X)                                              \
  X(Member, float, mPathMiddleWayPointProximityRadiusMultiplier, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mPathFinalWayPointProximityRadiusMultiplier, ZREFL_PRIM(Float), 0x0)  \
  X(Member, float, mApproximateTravelTimeMultiplier, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZONavMeshDonk*, mNavMesh, ZREFL_CLASS(ZOObject), 0x0)                        \
  X(Member, ZCNavMeshAStar, mAStarSearch, ZREFL_RECORD(ZCNavMeshAStar), 0x0)            \
  X(Member, int32, mPreviousFaceID, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZUArray<ZCVector3>, mPath, ZREFL_RECORD(ZCVector3), 0x0)                     \
  X(Member, int32, mFollowTargetType, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, int32, mFollowStartingFaceID, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mFollowTargetFaceID, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, ZCVector3, mFollowTargetLocation, ZREFL_RECORD(ZCVector3), 0x0)              \
  X(Member, ZEEntity*, mFollowTargetEntity, ZREFL_CLASS(ZOObject), 0x0)                  \
  X(Member, float, mTimeWhenLastWaypointWasReached, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mExpectedTimeToReachNextWaypoint, ZREFL_PRIM(Float), 0x0)

class ZOAICNavMeshInteractor : public ZOAIComponent
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAICNAVMESHINTERACTOR_MEMBERS)

  ZOAICNavMeshInteractor();

  // Keeps the controller and takes the main donk of the universe's primary nav mesh (logged and
  // null when there is none).
  ZCAIComponentController* SetOwnerController(ZCAIComponentController* inController) override;
  // Follows the current route when there is a mesh.
  void Tick() override;

  // Virtual operations, in slot order after those of ZOAIComponent.
  virtual bool PathToFace(int32 inFace);
  // Re-plans toward a point whose face an earlier PathToLocationNearEntity found.
  virtual bool PathToLocation(const ZCVector3& inPoint);
  virtual bool PathToEntity(ZEEntity* inEntity);
  virtual bool PathToLocationNearEntity(ZEEntity* inEntity, const ZCVector3& inPoint);
  // One frame of following; false when nothing is followed (or the bot has no ship to follow with).
  virtual bool UpdatePathFollowing();
  virtual bool RecomputePath();
  // A* from inSource to inTarget into mPath (target side first); equal faces give true with an
  // empty path.
  virtual bool FindPath(int32 inSource, int32 inTarget, float inObjectRadius, bool inSourceOffMesh,
                        bool inTargetOffMesh);
  // The bot ship's face: its tracker's, else a lookup written into the tracker; -1 when none.
  virtual void GetCurrentFace(int32& outFace, bool& outOffMesh);
  virtual void ClearFollowTarget() { mFollowTargetType = ENFT_None; }
  // Steering toward mPath's last element: the game's ship interactor does it.
  virtual void FollowPath() {}
  virtual float EstimateTimeTo(const ZCVector3& inPoint)
  {
    (void)inPoint;
    return 10.0f;
  }

  bool HasPath() const { return !mPath.IsEmpty(); }
  // Empties the route (storage released) and stops following.
  ZOAICNavMeshInteractor* ClearPath();

  // Drops next way points while the one after them is in straight, unblocked reach.
  void SkipReachableWaypoints(ZEEntity* inIgnoreEntity);
  // Drops reached way points; true (route emptied) when the goal is reached.
  bool CheckWaypointReached();

  // The bot's ship (controller -> avatar -> main entity), or null.
  ZEEntity* GetShip() const;
  // The ship's radius for way-point tests: its main donk's bounding radius times the largest
  // scale of the donk's transform.
  float GetShipRadius() const;

  ZREFL_REFLECTED_CLASS(ZOAICNavMeshInteractor)

private:
  // Steps 1 to 5 of a plan toward an entity's face, with the goal kind to set.
  bool PlanNearEntity(ZEEntity* inEntity, const ZCVector3& inPoint, int32 inKind);
  // Steps 4 and 5: from the bot's face to inTargetFace, then the goal point in front.
  bool PlanFromCurrentFace(int32 inTargetFace, bool inTargetOffMesh, const ZCVector3& inGoal);
  bool IsFaceOfMesh(int32 inFace) const;
  void RestartClock();
};
