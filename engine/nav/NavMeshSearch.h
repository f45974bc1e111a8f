// Path searches over a nav mesh: A* guided by the straight-line distance between face centres, and
// Dijkstra, the same without the guide. A path is a chain of steps (face, exit edge), source
// first. Both searches are single, non-reentrant objects of the main thread.
//
// The open list is an array of face indices sorted by descending cost, so the last element is
// taken next; a new face goes just before the first strictly lower cost, so among equals the face
// inserted last is taken first. Those tie rules decide which of equally long paths is found, and
// are kept exactly; the insertion point is found by binary search, which gives the same place as
// the linear scan.
#pragma once

#include "engine/nav/NavMesh.h"

class ZONavMeshDonk;

#define ZCNAVMESHPATHSTEP_MEMBERS(X)              \
  X(Member, int32, mFaceID, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mExitEdgeID, ZREFL_PRIM(Int), 0x0)

struct ZCNavMeshPathStep
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHPATHSTEP_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNavMeshPathStep)
};

#define ZCNAVMESHASTARNODE_MEMBERS(X)                       \
  X(Member, int32, mFromFaceID, ZREFL_PRIM(Int), 0x0)       \
  X(Member, int32, mFromEdgeID, ZREFL_PRIM(Int), 0x0)       \
  X(Member, ZPBool, mAlreadyChecked, ZREFL_PRIM(Bool), 0x0) \
  X(Member, float, mRealCost, ZREFL_PRIM(Float), 0x0)       \
  X(Member, float, mEstimatedCost, ZREFL_PRIM(Float), 0x0)

struct ZCNavMeshAStarNode
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHASTARNODE_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNavMeshAStarNode)
};

#define ZCNAVMESHDIJKSTRANODE_MEMBERS(X)                    \
  X(Member, int32, mFromFaceID, ZREFL_PRIM(Int), 0x0)       \
  X(Member, int32, mFromEdgeID, ZREFL_PRIM(Int), 0x0)       \
  X(Member, ZPBool, mAlreadyChecked, ZREFL_PRIM(Bool), 0x0) \
  X(Member, float, mRealCost, ZREFL_PRIM(Float), 0x0)

struct ZCNavMeshDijkstraNode
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHDIJKSTRANODE_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNavMeshDijkstraNode)
};

// mSearchFrontier and mShortestPathArray keep their storage between searches (length 0), so a
// bot planning routes every few frames does not reallocate them; each search zeroes them.
#define ZCNAVMESHASTAR_MEMBERS(X)                                                                      \
  X(Member, ZONavMeshDonk*, mNavMeshDonk, ZREFL_CLASS(ZOObject), 0x0)                                  \
  X(Member, int32, mSourceFaceID, ZREFL_PRIM(Int), 0x0)                                                \
  X(Member, int32, mTargetFaceID, ZREFL_PRIM(Int), 0x0)                                                \
  X(Member, float, mObjectRadius, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZUArray<ZCNavMeshPathStep>, mPath, ZREFL_RECORD(ZCNavMeshPathStep), 0x0)                   \
  X(Member, ZUArray<ZCNavMeshAStarNode>, mSearchFrontier, ZREFL_RECORD(ZCNavMeshAStarNode), 0x0)       \
  X(Member, ZUArray<ZCNavMeshAStarNode*>, mShortestPathArray, ZREFL_PRIM(PtrMirror), 0x1)

struct ZCNavMeshAStar
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHASTAR_MEMBERS)

  ZCNavMeshAStar();
  // A record ready to search (donk, source, target, radius).
  ZCNavMeshAStar(ZONavMeshDonk* inDonk, int32 inSource, int32 inTarget, float inRadius);
  ~ZCNavMeshAStar();

  void Setup(ZONavMeshDonk* inDonk, int32 inSource, int32 inTarget, float inRadius);
  bool Search();
  // Crossed-edge midpoints (and face centres when asked), the target side first.
  void GetPathWaypoints(ZUArray<ZCVector3>& outPoints, bool inIncludeSourceCenter, bool inIncludeTargetCenter,
                        bool inIncludeFaceCenters) const;
  void GetPathFaceCenters(ZUArray<ZCVector3>& outPoints, bool inIncludeSource) const;

  ZREFL_REFLECTED_RECORD(ZCNavMeshAStar)
};

#define ZCNAVMESHDIJKSTRA_MEMBERS(X)                                                                   \
  X(Member, ZONavMeshDonk*, mNavMeshDonk, ZREFL_CLASS(ZOObject), 0x0)                                  \
  X(Member, int32, mSourceFaceID, ZREFL_PRIM(Int), 0x0)                                                \
  X(Member, int32, mTargetFaceID, ZREFL_PRIM(Int), 0x0)                                                \
  X(Member, float, mObjectRadius, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZUArray<ZCNavMeshPathStep>, mPath, ZREFL_RECORD(ZCNavMeshPathStep), 0x0)                   \
  X(Member, ZUArray<ZCNavMeshDijkstraNode>, mSearchFrontier, ZREFL_RECORD(ZCNavMeshDijkstraNode), 0x0) \
  X(Member, ZUArray<ZCNavMeshDijkstraNode*>, mShortestPathArray, ZREFL_PRIM(PtrMirror), 0x1)

struct ZCNavMeshDijkstra
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHDIJKSTRA_MEMBERS)

  ZCNavMeshDijkstra();
  ZCNavMeshDijkstra(ZONavMeshDonk* inDonk, int32 inSource, int32 inTarget, float inRadius);
  ~ZCNavMeshDijkstra();

  void Setup(ZONavMeshDonk* inDonk, int32 inSource, int32 inTarget, float inRadius);
  bool Search();
  void GetPathFaceCenters(ZUArray<ZCVector3>& outPoints, bool inIncludeSource) const;

  ZREFL_REFLECTED_RECORD(ZCNavMeshDijkstra)
};
