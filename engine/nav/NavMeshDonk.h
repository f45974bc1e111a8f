// The nav-mesh donk: the main donk of a nav-mesh entity, holding the mesh and the settings and
// state of its builder. The builder records are data here; the build methods give them behaviour.
//
// A mesh read from a sector file is outside data: its post-load checks every index and number
// the readers trust, and empties a mesh that fails, so nothing indexes out of its arrays.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/nav/NavMesh.h"

class ZONavMeshDonk;
struct ZCNavMeshBuilder;

// The console's NAVMESH switch: outside the editor, nav meshes are drawn only while it is on.
extern int32 gDrawNavMesh;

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

  // Corner inCorner (0..2) of this grid triangle relative to inOrigin (z offset 0).
  ZCVector3 GetCornerLocation(int32 inCorner, const ZCVector3& inOrigin, float inL, float inH) const;
  // The edge of this cell through which inOther touches it, or -1.
  int32 GetSharedEdge(const ZCNMBFloodFillFaceInfo& inOther) const;
  // The corner of inOther at the grid point of this cell's corner inCorner, or -1.
  int32 GetMatchingCorner(int32 inCorner, const ZCNMBFloodFillFaceInfo& inOther) const;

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

// One laid triangle of a flood-fill generation: its face and its grid cell.
struct ZCNMBFloodFrontierEntry
{
  int32 mFace;
  ZCNMBFloodFillFaceInfo mCell;
};

struct ZCMBFlatTriangleFloodFill
{
  ZREFL_DECLARE_MEMBERS(ZCMBFLATTRIANGLEFLOODFILL_MEMBERS)

  // Method 1 on the donk's mesh, which it empties first (NavMeshFloodFill.cpp).
  void Build(ZONavMeshDonk* inDonk, ZCNavMeshBuilder& ioBuilder);
  void FloodFill(ZONavMeshDonk* inDonk, ZUArray<ZCNMBFloodFrontierEntry>& ioFrontier);
  int32 AddGridTriangle(ZCNavMesh& ioMesh, const ZCNMBFloodFillFaceInfo& inCell,
                        const ZUArray<ZCNMBFloodFrontierEntry>& inCurrent,
                        const ZUArray<ZCNMBFloodFrontierEntry>& inNext);
  // Both merge passes with the builder's limits over mInBuildVertexAdjecency.
  void MergeFaces(ZCNavMesh& ioMesh, ZCNavMeshBuilder& ioBuilder);
  static void GetTriangleBounds(const ZCVector3 inCorners[3], float inMinRadius, ZCVector3& outCenter,
                                float& outRadius);
  static bool TriangleTouchesDonk(const ZCVector3 inCorners[3], ZOVisibleDonk* inDonk);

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

// An obstacle box of one build: the box in the obstacle's space, grown by the clearance.
struct ZCNMBObstacleBox
{
  ZCBox3 mBox;
  ZCMatrix mWorldToBox;
  ZCMatrix mBoxToWorld;
};

struct ZCNMBWalkableSurfaceCutup
{
  ZREFL_DECLARE_MEMBERS(ZCNMBWALKABLESURFACECUTUP_MEMBERS)

  // Method 0 on the donk's mesh (NavMeshCutup.cpp).
  void Build(ZONavMeshDonk* inDonk, ZCNavMeshBuilder& ioBuilder);
  int32 AddPotentialObstacle(int32 inRecord, const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                             const ZCVector3& inD, const ZCMatrix& inMatrix);
  void AddBoxObstacles(const ZCBox3& inBox, const ZCMatrix& inMatrix, int32 inRecord);
  static void RemoveFacesInsideObstacles(ZCNavMesh& ioMesh, const ZUArray<ZCNMBObstacleBox>& inBoxes);
  // Adds the toggleable face over a world box, reusing and splitting into existing vertices.
  static int32 AddToggleableFace(ZCNavMesh& ioMesh, const ZCBox3& inBox);
  // Cutting along the potential obstacles (NavMeshCutup.cpp).
  void CutFaces(ZCNavMesh& ioMesh, ZCNavMeshBuilder& ioBuilder);
  void ScoreObstacles(ZCNavMesh& ioMesh, ZCNavMeshBuilder& ioBuilder, int32 inRecord);
  static int32 GetBestObstacle(const ZUArray<float>& inScores);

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

  // Runs the build method on the donk's mesh (NavMeshBuilder.cpp); then the donk's bounds are
  // recomputed and its container marked as needing a save, whatever happened.
  void Build(ZONavMeshDonk* inDonk, ZPBool inClearFirst);
  // False, with a message, when a setting the chosen method reads is not a finite number, is
  // negative, or would lay an unbounded flood fill.
  bool CheckSettings();
  // Reachability pruning (NavMeshBuilder.cpp).
  void PruneUnreachableFaces(ZCNavMesh& ioMesh);
  void MarkReachable(ZCNavMesh& ioMesh, int32 inFace);
  // Merging and clean-up (NavMeshMerge.cpp).
  static void BuildVertexAdjacency(const ZCNavMesh& inMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& outLists);
  void MergeFaces(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& ioLists, bool inMergePass,
                  bool inStraightPass);
  // The passes of both methods; inFloodFill takes the method-1 rules.
  void MergeFacesWithRules(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& ioLists, bool inMergePass,
                           bool inStraightPass, bool inFloodFill);
  static void RemoveTrailingUnusedVertices(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& ioLists);
  static void RemoveUnusedVertices(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& ioLists);
  void RemoveSmallFaces(ZCNavMesh& ioMesh);
  void Optimize(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>* ioLists, bool inMergePass,
                bool inStraightPass);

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
  void UpdateLocalBounds() override;
  ZCBox3 GetLocalBoundingBox() override { return mBoundingBox; }
  float GetBoundingSphereRadius() override { return mBoundingSphereRadius; }
  // Drops null entity references, checks the loaded mesh (a bad one is emptied, with a line),
  // validates it, then the visible-donk post-load.
  void PostLoad() override;
  // The checks and validation of PostLoad; true when the mesh was kept.
  bool CheckLoadedMesh();
  // In the ambient pass only (or with no light), in the editor or while NAVMESH is on, and in
  // the editor only when selected or mDrawWhenNotSelected: the active faces as fans (orange
  // when toggleable) with their edges; connections, entity links and walkable outlines on
  // request; the build's obstacle faces with their normals.
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;

  ZREFL_REFLECTED_CLASS(ZONavMeshDonk)
};
