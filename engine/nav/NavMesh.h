// The navigation mesh: convex faces over shared world-space vertices, each face edge naming the
// face across it. It is a reflected record stored with its sector; the builders fill it, the
// searches (NavMeshSearch.h) and lookups (NavMeshQuadTree.cpp) read it. Face IDs are indices into
// mFaces; INVALID_NAV_MESH_ID (-1) means no face.
//
// Face and mesh operations take the indices they are given as valid: every caller passes indices
// taken from the mesh itself, and a loaded mesh is checked once after loading (NavMeshDonk.cpp).
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZOVisibleDonk;
struct ZCHitRecord;
struct ZCNavMesh;

constexpr int32 INVALID_NAV_MESH_ID = -1;

#define ZCNAVMESHVERTEX_MEMBERS(X) X(Member, ZCVector3, mLocation, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCNavMeshVertex
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHVERTEX_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNavMeshVertex)
};

#define ZCNAVMESHFACEEDGE_MEMBERS(X)                          \
  X(Member, float, mHalfLength, ZREFL_PRIM(Float), 0x0)        \
  X(Member, int32, mAdjecentFace, ZREFL_PRIM(Int), 0x0)        \
  X(Member, int32, mAdjecentFaceEdge, ZREFL_PRIM(Int), 0x0)    \
  X(Member, float, mAdjecentFaceDistance, ZREFL_PRIM(Float), 0x0)

struct ZCNavMeshFaceEdge
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHFACEEDGE_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNavMeshFaceEdge)
};

// mEntities are not owned: entities recorded on the face by the builder.
#define ZCNAVMESHFACE_MEMBERS(X)                                          \
  X(Member, ZCVector3, mCenter, ZREFL_RECORD(ZCVector3), 0x0)              \
  X(Member, ZPBool, mIsActive, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, ZPBool, mShouldNotOptimizeOutFace, ZREFL_PRIM(Bool), 0x0)      \
  X(Member, ZUArray<int32>, mVertices, ZREFL_PRIM(Int), 0x0)               \
  X(Member, ZUArray<ZCNavMeshFaceEdge>, mEdges, ZREFL_RECORD(ZCNavMeshFaceEdge), 0x0) \
  X(Member, ZUArray<ZEEntity*>, mEntities, ZREFL_CLASS(ZOObject), 0x0)     \
  X(Member, float, mIncircleRadius, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZCVector3, mNormal, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCNavMeshFace
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHFACE_MEMBERS)

  const ZCVector3& GetVertexLocation(const ZCNavMesh& inMesh, int32 inIndex) const;

  void ComputeCenter(const ZCNavMesh& inMesh);
  // Asserts at least three vertices.
  void ComputeIncircleRadius(const ZCNavMesh& inMesh);
  void ComputeEdgeHalfLength(const ZCNavMesh& inMesh, int32 inEdge);
  ZCBox3 GetBoundingBox(const ZCNavMesh& inMesh) const;
  // Leaves outNormal alone when the outline has no two non-parallel edges.
  void ComputeNormal(const ZCNavMesh& inMesh, ZCVector3& outNormal) const;
  void ComputeNormal(const ZCNavMesh& inMesh) { ComputeNormal(inMesh, mNormal); }
  void GetEdgeEndPoints(const ZCNavMesh& inMesh, int32 inEdge, ZCVector3& outA, ZCVector3& outB) const;
  bool IsCornerVertex(const ZCNavMesh& inMesh, int32 inIndex) const;
  void AppendVertexLocations(const ZCNavMesh& inMesh, ZUArray<ZCVector3>& ioPoints) const;
  // Each location through the upper three rows of a row-major matrix (translation in 3, 7, 11).
  void AppendTransformedVertexLocations(const ZCNavMesh& inMesh, const ZCMatrix& inMatrix,
                                        ZUArray<ZCVector3>& ioPoints) const;

  ZREFL_REFLECTED_RECORD(ZCNavMeshFace)
};

#define ZCNAVMESHQUADTREENODE_MEMBERS(X)                       \
  X(Member, ZUArray<int32>, mChildNodes, ZREFL_PRIM(Int), 0x0)  \
  X(Member, ZUArray<int32>, mFaceIndex, ZREFL_PRIM(Int), 0x0)   \
  X(Member, float, mDividePoint, ZREFL_PRIM(Float), 0x0)

struct ZCNavMeshQuadTreeNode
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHQUADTREENODE_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCNavMeshQuadTreeNode)
};

#define ZCNAVMESH_MEMBERS(X)                                                                      \
  X(Member, ZUArray<ZCNavMeshVertex>, mVertices, ZREFL_RECORD(ZCNavMeshVertex), 0x0)               \
  X(Member, ZUArray<ZCNavMeshFace>, mFaces, ZREFL_RECORD(ZCNavMeshFace), 0x0)                      \
  X(Member, ZUArray<ZCNavMeshQuadTreeNode>, mQuadTree, ZREFL_RECORD(ZCNavMeshQuadTreeNode), 0x0)   \
  X(Member, ZUArray<ZOClass*>, mIgnoreObstacleByClass, ZREFL_CLASS(ZOClass), 0x0)                  \
  X(Member, ZUArray<ZOClass*>, mStoreEntityByClass, ZREFL_CLASS(ZOClass), 0x0)                     \
  X(Member, ZUArray<ZOObject*>, mStoreEntityByTemplate, ZREFL_CLASS(ZOObject), 0x0)                \
  X(Member, ZUArray<ZOClass*>, mReachabilityEntryPointClasses, ZREFL_CLASS(ZOClass), 0x0)

struct ZCNavMesh
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESH_MEMBERS)

  int32 GetFaceCount() const { return mFaces.GetLength(); }
  int32 CountActiveFaces() const;
  // Empties vertices, faces and the quad tree (whose face indices would be stale); the class
  // lists stay.
  void Clear();
  int32 AddFace(const ZUArray<int32>& inVertexIndices);
  int32 AddTriangleFace(int32 inA, int32 inB, int32 inC);
  int32 AddFaceCopy(const ZCNavMeshFace& inFace);
  // The first active face other than inExcludedFace with an edge joining inA and inB (either
  // way); (-1, -1) when none.
  void FindFaceWithEdge(int32 inA, int32 inB, int32 inExcludedFace, int32& outFace, int32& outEdge) const;
  // Every active face's edges relinked: each edge names the first other active face sharing it.
  void RebuildAdjacency();
  void RelinkFaceEdges(int32 inFace);
  void RecomputeEdgeMetrics(bool inActiveOnly);
  void SplitEdge(int32 inFace, int32 inEdge, int32 inVertex);
  void TrimInactiveFaces();
  // Removes inactive faces, moving the last face into each hole and renumbering every link.
  void CompactFaces();
  void RemoveNullEntities();
  int32 FindFaceWithCenter(const ZCNavMeshFace& inFace, const ZUArray<ZCNavMeshFace>& inFaces) const;
  bool ShouldIgnoreObstacle(ZEEntity* inEntity) const;
  bool ShouldStoreEntity(ZEEntity* inEntity) const;
  bool HasBlockingHit(const ZUArray<ZCHitRecord>& inHits) const;

  // Logs each problem unless inQuiet; true when the mesh passed (NavMeshValidate).
  bool Validate(ZPBool inQuiet) const;
  // The structural checks a mesh read from outside must pass before anything reads it; false
  // with the first problem in outProblem.
  bool CheckLoaded(ZUString& outProblem) const;

  // --- Quad tree and lookup (NavMeshQuadTree.cpp) ---
  // The x-y rectangle of all vertices, first corner (largest x, largest y).
  ZCRect GetRootCell() const;
  // Empties mQuadTree and builds it afresh over every face.
  void BuildQuadTree();
  void BuildQuadTree(int32 inNode, const ZUArray<int32>& inFaces, bool inSplitAlongX,
                     ZUArray<ZCNavMeshQuadTreeNode>& ioNodes, const ZCRect& inCell, int32 inDepth = 0);
  bool FaceOverlapsRect(int32 inFace, const ZCRect& inRect) const;
  void FindFace(const ZCVector3& inPoint, int32& outFace, int32& outIsInside, float inRadius,
                ZOVisibleDonk* inIgnoreDonk, int32 inSpare) const;
  void FindFaceBruteForce(const ZCVector3& inPoint, int32& outFace, int32& outIsInside, int32& outEdge,
                          float inRadius, ZOVisibleDonk* inIgnoreDonk, int32 inSpare) const;
  // The leaf the point descends to.
  int32 FindLeaf(const ZCVector3& inPoint) const;

  ZREFL_REFLECTED_RECORD(ZCNavMesh)
};

// Splitting stops at this depth: six or more faces meeting at one point overlap every cell
// around it however small.
constexpr int32 kNavMeshQuadTreeMaxDepth = 32;

// The unit vector of (B - A) x (C - B).
void ZFGetTriangleNormal(ZCVector3& outNormal, const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC);

// Polygon helpers on closed outlines (NavMeshQuadTree.cpp).
bool ZFGetPolygonNormal(const ZUArray<ZCVector3>& inPoints, ZCVector3& outNormal);
void ZFTriangulatePolygonFan(const ZUArray<ZCVector3>& inPoints, ZUArray<ZCTriangle3>& outTriangles);
bool ZFIsPointInPolygon(const ZUArray<ZCVector3>& inPoints, const ZCVector3& inPoint);
