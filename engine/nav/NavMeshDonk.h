// The nav-mesh donk: the main donk of a nav-mesh entity, holding the mesh and the settings and
// state of its builder. The builder records are data here; the build methods give them behaviour.
//
// A mesh read from a sector file is outside data: its post-load checks every index and number
// the readers trust, and empties a mesh that fails, so nothing indexes out of its arrays.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/nav/NavMesh.h"

#define ZCNMBVERTEXADJECENCYINFO_MEMBERS(X) X(Member, ZUArray<int32>, mAdjecentFaces, ZREFL_PRIM(Int), 0x0)

struct ZCNMBVertexAdjecencyInfo
{
  ZREFL_DECLARE_MEMBERS(ZCNMBVERTEXADJECENCYINFO_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNMBVertexAdjecencyInfo)
};

#define ZCNMBFLOODFILLFACEINFO_MEMBERS(X)    \
  X(Member, int32, mX, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mY, ZREFL_PRIM(Int), 0x0)

struct ZCNMBFloodFillFaceInfo
{
  ZREFL_DECLARE_MEMBERS(ZCNMBFLOODFILLFACEINFO_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNMBFloodFillFaceInfo)
};

#define ZCMBFLATTRIANGLEFLOODFILL_MEMBERS(X)                                                        \
  X(Member, float, mFaceIncircleRadiusMin, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, float, mMeshBoundingRadius, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZCVector3, mInBuildCenter, ZREFL_RECORD(ZCVector3), 0x0)                                \
  X(Member, float, mInBuildBoundRadiusSquared, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mInBuildTriEdgeLength, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, float, mInBuildTriHeight, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZUArray<ZCNMBVertexAdjecencyInfo>, mInBuildVertexAdjecency, ZREFL_RECORD(ZCNMBVertexAdjecencyInfo), 0x0)

struct ZCMBFlatTriangleFloodFill
{
  ZREFL_DECLARE_MEMBERS(ZCMBFLATTRIANGLEFLOODFILL_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCMBFlatTriangleFloodFill)
};

#define ZCNMBWALKABLESURFACECUTUPOBSTACLEFACE_MEMBERS(X)                 \
  X(Member, ZUArray<ZCVector3>, mVertices, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mNormal, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCNMBWalkableSurfaceCutupObstacleFace
{
  ZREFL_DECLARE_MEMBERS(ZCNMBWALKABLESURFACECUTUPOBSTACLEFACE_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNMBWalkableSurfaceCutupObstacleFace)
};

#define ZCNMBWALKABLESURFACECUTUPWALKABKEFACE_MEMBERS(X)                      \
  X(Member, int32, mFaceID, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, ZUArray<int32>, mPotentialObstacles, ZREFL_PRIM(Int), 0x0)        \
  X(Member, ZUArray<float>, mPotentialObstaclesScores, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZCVector3, mNormal, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCNMBWalkableSurfaceCutupWalkabkeFace
{
  ZREFL_DECLARE_MEMBERS(ZCNMBWALKABLESURFACECUTUPWALKABKEFACE_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNMBWalkableSurfaceCutupWalkabkeFace)
};

#define ZCNMBWALKABLESURFACECUTUP_MEMBERS(X)                                                                    \
  X(Member, ZUArray<ZCNMBWalkableSurfaceCutupObstacleFace>, mWalkableSurfaces,                                  \
    ZREFL_RECORD(ZCNMBWalkableSurfaceCutupObstacleFace), 0x0)                                                   \
  X(Member, float, mObstacleSurfaceThresholdAngleFromNormal, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, float, mActorMaxHeight, ZREFL_PRIM(Float), 0x0)                                                     \
  X(Member, float, mObjectOffset, ZREFL_PRIM(Float), 0x0)                                                       \
  X(Member, ZUArray<ZCNMBWalkableSurfaceCutupWalkabkeFace>, mInBuildWalkableFaces,                              \
    ZREFL_RECORD(ZCNMBWalkableSurfaceCutupWalkabkeFace), 0x0)                                                   \
  X(Member, ZUArray<ZCNMBWalkableSurfaceCutupObstacleFace>, mInBuildObstacleFaces,                              \
    ZREFL_RECORD(ZCNMBWalkableSurfaceCutupObstacleFace), 0x0)                                                   \
  X(Member, float, mInBuildmObstacleThresholdAngleRad, ZREFL_PRIM(Float), 0x0)

struct ZCNMBWalkableSurfaceCutup
{
  ZREFL_DECLARE_MEMBERS(ZCNMBWALKABLESURFACECUTUP_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNMBWalkableSurfaceCutup)
};

#define ZCNAVMESHBUILDER_MEMBERS(X)                                                                  \
  X(Member, uint32, mBuildMethod, ZREFL_PRIM(UInt), 0x0)                                             \
  X(Member, ZCMBFlatTriangleFloodFill, mFlatTriangleFloodFill, ZREFL_RECORD(ZCMBFlatTriangleFloodFill), 0x0) \
  X(Member, ZCNMBWalkableSurfaceCutup, mWalkableSurfaceCutup, ZREFL_RECORD(ZCNMBWalkableSurfaceCutup), 0x0) \
  X(Member, float, mFaceIncircleRadiusMax, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, float, mFaceAreaMax, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, float, mFaceAreaMin, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, float, mDiagonalMaxToMinRatioMax, ZREFL_PRIM(Float), 0x0)

struct ZCNavMeshBuilder
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHBUILDER_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNavMeshBuilder)
};

#define ZONAVMESHDONK_MEMBERS(X)                                                       \
  X(Member, ZCNavMesh, mNavMesh, ZREFL_RECORD(ZCNavMesh), 0x0)                          \
  X(Member, ZCNavMeshBuilder, mNavMeshBuilder, ZREFL_RECORD(ZCNavMeshBuilder), 0x0)     \
  X(Member, ZPBool, mDrawWhenNotSelected, ZREFL_PRIM(Bool), 0x0)                        \
  X(Member, ZPBool, mDrawConnections, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZPBool, mDrawEntityLinks, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZPBool, mDrawDefinedWalkableSurfaces, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZCBox3, mBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)                            \
  X(Member, float, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)

class ZONavMeshDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZONAVMESHDONK_MEMBERS)

  // Every array of the mesh and the builder empty.
  ZONavMeshDonk();

  // mBoundingBox and mBoundingSphereRadius from the vertices, taken into donk space.
  void UpdateLocalBounds();
  ZCBox3 GetLocalBoundingBox() override { return mBoundingBox; }
  float GetBoundingRadius() override { return mBoundingSphereRadius; }
  // Drops null entity references, checks the loaded mesh (a bad one is emptied, with a line),
  // validates it, then the visible-donk post-load.
  void PostLoad() override;
  // The checks and validation of PostLoad; true when the mesh was kept.
  bool CheckLoadedMesh();

  ZREFL_REFLECTED_CLASS(ZONavMeshDonk)
};
