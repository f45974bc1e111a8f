// Tetrahedral meshes: the tetrahedra filling a closed rigid mesh, every face once with the
// tetrahedra on either side, and the render surface carrying the rigid mesh's attributes.
// Shatterable donks break along these faces (the fracture operations are in
// TetraMeshFracture.cpp); the builder runs offline, as a tool step, on TetGen.
//
// TetGen crashes on input that is not a clean closed surface, so every mesh passes a gate
// first (ZFCheckTetraInput) and the library's own errors (it throws an int) stop in the
// builder. Stored tetrahedral data comes from containers: ZCTetraMeshData::CheckStoredData
// refuses data whose indices, counts or face links would lead an operation astray.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZORigidMesh;
struct ZCMeshSection;

// Face table of a tetrahedron: the corners of face f are kTetraFaceCorners[f][0..2], the
// corner opposite it kTetraFaceCorners[f][3].
extern const int32 kTetraFaceCorners[4][4];

// Bits of ZCTetraMeshTetra::mFlags.
enum ETetraFlags
{
  ETF_Removed = 1 << 0,
  ETF_Static = 1 << 1,
};

#define ZCTETRAMESHVERT_MEMBERS(X)                            \
  X(Member, ZCVector3, mPos, ZREFL_RECORD(ZCVector3), 0x0)      \
  X(Member, ZCVector3, mNormal, ZREFL_RECORD(ZCVector3), 0x0)   \
  X(Member, ZCVector3, mTangent, ZREFL_RECORD(ZCVector3), 0x0)  \
  X(Member, ZCVector3, mBinormal, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector2, mUV, ZREFL_RECORD(ZCVector2), 0x0)
struct ZCTetraMeshVert
{
  ZREFL_DECLARE_MEMBERS(ZCTETRAMESHVERT_MEMBERS)

  ZCTetraMeshVert()
      : mPos(0.0f, 0.0f, 0.0f),
        mNormal(0.0f, 0.0f, 0.0f),
        mTangent(0.0f, 0.0f, 0.0f),
        mBinormal(0.0f, 0.0f, 0.0f),
        mUV(0.0f, 0.0f)
  {
  }

  ZREFL_REFLECTED_RECORD(ZCTetraMeshVert)
};

// mIndex names an element of another list; mShouldFlipWinding: the referring element sees the
// referenced triangle with the opposite winding.
#define ZCTETRAMESHAREFWITHWINDING_MEMBERS(X)    \
  X(Member, int32, mIndex, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mShouldFlipWinding, ZREFL_PRIM(Int), 0x0)
struct ZCTetraMeshARefWithWinding
{
  ZREFL_DECLARE_MEMBERS(ZCTETRAMESHAREFWITHWINDING_MEMBERS)

  ZCTetraMeshARefWithWinding() : mIndex(0), mShouldFlipWinding(0) {}
  ZCTetraMeshARefWithWinding(int32 inIndex, int32 inFlip) : mIndex(inIndex), mShouldFlipWinding(inFlip) {}

  ZREFL_REFLECTED_RECORD(ZCTetraMeshARefWithWinding)
};

// Three corners and the tetrahedra on the two sides (only the used ones are valid).
#define ZCTETRAMESHBASETRI_MEMBERS(X)                    \
  X(Member, int32[3], mVertIndex, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZCTetraMeshARefWithWinding[2], mTetraRef, ZREFL_RECORD(ZCTetraMeshARefWithWinding), 0x0)
struct ZCTetraMeshBaseTri
{
  ZREFL_DECLARE_MEMBERS(ZCTETRAMESHBASETRI_MEMBERS)

  ZCTetraMeshBaseTri() : mVertIndex{0, 0, 0} {}

  ZREFL_REFLECTED_RECORD(ZCTetraMeshBaseTri)
};

// A face of the tetrahedra: used by 1 (on the surface) or 2 of them; mSurfaceTriIndex is the
// render triangle made from it (-1 none).
#define ZCTETRAMESHTRI_MEMBERS(X)                               \
  X(Member, int32, mUsedInTetraCount, ZREFL_PRIM(Int), 0x0)     \
  X(Member, int32, mSurfaceTriIndex, ZREFL_PRIM(Int), 0x0)      \
  X(Member, int32, mWasJustSplit, ZREFL_PRIM(Int), 0x0)
struct ZCTetraMeshTri : public ZCTetraMeshBaseTri
{
  ZREFL_DECLARE_MEMBERS(ZCTETRAMESHTRI_MEMBERS)

  ZCTetraMeshTri() : mUsedInTetraCount(0), mSurfaceTriIndex(-1), mWasJustSplit(0) {}

  ZREFL_REFLECTED_RECORD(ZCTetraMeshTri)
};

// A render triangle: mVertIndex indexes mSurfaceVerts; mPhysVertIndex names, per corner, the
// first surface vertex at the same position (corners differing only in attributes share it).
#define ZCTETRAMESHSURFACETRI_MEMBERS(X) X(Member, int32[3], mPhysVertIndex, ZREFL_PRIM(Int), 0x0)
struct ZCTetraMeshSurfaceTri : public ZCTetraMeshBaseTri
{
  ZREFL_DECLARE_MEMBERS(ZCTETRAMESHSURFACETRI_MEMBERS)

  ZCTetraMeshSurfaceTri() : mPhysVertIndex{0, 0, 0} {}

  ZREFL_REFLECTED_RECORD(ZCTetraMeshSurfaceTri)
};

#define ZCTETRAMESHTETRA_MEMBERS(X)                                                                 \
  X(Member, int32[4], mVertIndex, ZREFL_PRIM(Int), 0x0)                                             \
  X(Member, ZCTetraMeshARefWithWinding[4], mFaceRef, ZREFL_RECORD(ZCTetraMeshARefWithWinding), 0x0) \
  X(Member, int32, mFlags, ZREFL_PRIM(Int), 0x0)
struct ZCTetraMeshTetra
{
  ZREFL_DECLARE_MEMBERS(ZCTETRAMESHTETRA_MEMBERS)

  ZCTetraMeshTetra() : mVertIndex{0, 0, 0, 0}, mFlags(0) {}

  ZREFL_REFLECTED_RECORD(ZCTetraMeshTetra)
};

#define ZCTETRAMESHDATA_MEMBERS(X)                                                              \
  X(Member, ZUArray<ZCTetraMeshVert>, mVerts, ZREFL_RECORD(ZCTetraMeshVert), 0x0)               \
  X(Member, ZUArray<ZCTetraMeshTri>, mTris, ZREFL_RECORD(ZCTetraMeshTri), 0x0)                  \
  X(Member, ZUArray<ZCTetraMeshVert>, mSurfaceVerts, ZREFL_RECORD(ZCTetraMeshVert), 0x0)        \
  X(Member, ZUArray<ZCTetraMeshSurfaceTri>, mSurfaceTris, ZREFL_RECORD(ZCTetraMeshSurfaceTri), 0x0) \
  X(Member, ZUArray<ZCTetraMeshTetra>, mTetras, ZREFL_RECORD(ZCTetraMeshTetra), 0x0)            \
  X(Member, int32, mUsedTetraCount, ZREFL_PRIM(Int), 0x0)
struct ZCTetraMeshData
{
  ZREFL_DECLARE_MEMBERS(ZCTETRAMESHDATA_MEMBERS)

  ZCTetraMeshData() : mUsedTetraCount(0) {}

  // ---- Building (TetraMeshBuilder.cpp) ----

  // Rebuilds mTris and every mFaceRef from mTetras (faces oriented away from the tetrahedron
  // that first meets them; a face met by a third tetrahedron is logged and left out).
  void BuildTris();
  // Builds mSurfaceVerts and mSurfaceTris from the faces used once, taking each corner's
  // attributes from the section triangle it lies on.
  void MapSurfaceAttributes(const ZCMeshSection& inSection);
  // The index of an equal surface vertex (appended when none), and of the first one at the
  // same position.
  void FindOrAddSurfaceVert(const ZCTetraMeshVert& inVert, int32& outIndex, int32& outPhysIndex);
  void LogCounts() const;
  // Whether data read from a container can be worked on: every index in range, every count in
  // its bounds, faces and tetrahedra naming each other alike, no removed tetrahedron joined to
  // a kept one. Logs the first fault (with inOwner's name) and answers false.
  bool CheckStoredData(const ZChar* inOwner) const;

  // ---- Fracture (TetraMeshFracture.cpp) ----

  // Opens the faces that turn against inDirection, walking from the tetrahedra the hit ray
  // passes through (point and unit direction in the data's own space).
  void Crack(const ZCVector3& inPoint, const ZCVector3& inDirection);
  void CollectTetrasAlongSegment(ZUArray<int32>& ioVisited, const ZCVector3& inStart, const ZCVector3& inDelta);
  void CrackFromTetra(int32 inTetra, const ZCVector3& inPoint, const ZCVector3& inDirection,
                      ZUArray<int32>& ioVisited);
  // Gives each of a shared face's two tetrahedra a face of its own (nothing for a face used once).
  void SplitTri(int32 inTriIndex);
  // Numbers the groups of kept tetrahedra joined by shared faces; ioChunkIds gets one entry
  // per tetrahedron in front of what it held.
  void FindSubChunks(ZUArray<int32>& ioChunkIds, int32& outChunkCount, ZUArray<int32>& outChunkStatic);
  void KeepOnlyChunk(const ZUArray<int32>& inChunkIds, int32 inChunk);
  // The render surface of the kept tetrahedra; faces newly on the outside look flat.
  void RebuildSurface();

  // The surface (unit) normal of the stored triangle, zero when it has no area.
  ZCVector3 GetTriNormal(int32 inTriIndex) const;

  ZREFL_REFLECTED_RECORD(ZCTetraMeshData)
};

#define ZOTETRAMESH_MEMBERS(X)                                          \
  X(Member, ZCTetraMeshData, mData, ZREFL_RECORD(ZCTetraMeshData), 0x0) \
  X(Member, ZORigidMesh*, mSourceRigidMesh, ZREFL_CLASS(ZORigidMesh), 0x0)
class ZOTetraMesh : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTETRAMESH_MEMBERS)

  ZOTetraMesh() : mSourceRigidMesh(nullptr) {}

  ZREFL_REFLECTED_CLASS(ZOTetraMesh)
};

// The flat look of a face that was inside the mesh: normal inNormal, texture coordinate
// (0.5, 0.5), a unit tangent perpendicular to the normal and the binormal normal x tangent.
void ZFSetInnerFaceLook(ZCTetraMeshVert& ioVert, const ZCVector3& inNormal);

// Why a mesh was not tetrahedralised.
enum ETetraBuildResult
{
  ETBR_Ok = 0,
  ETBR_NonFinite,
  ETBR_BadIndex,
  ETBR_TooFewPoints,
  ETBR_ZeroVolume,
  ETBR_OpenOrNonManifold,
  ETBR_Intersecting,
  ETBR_LibraryError,
  ETBR_NoTetrahedra,
};

const ZChar* ZFGetTetraBuildResultText(ETetraBuildResult inResult);

// A closed triangle surface fit for TetGen: welded points and triangles over them.
struct ZCTetraInput
{
  ZUArray<ZCVector3> mPoints;
  ZUArray<int32> mTriangles;
};

// The gate before TetGen: welds equal positions, drops triangles made degenerate, refuses
// non-finite coordinates, indices out of range, fewer than 4 distinct points, no volume, an
// edge not shared by exactly two triangles, and triangles that cut each other. Refusals are
// logged.
ETetraBuildResult ZFCheckTetraInput(const ZUArray<ZCVector3>& inPositions, const ZUArray<int32>& inIndices,
                                    ZCTetraInput& outInput);
// TetGen on a surface the gate passed: mVerts and mTetras of outData (nothing else), or an
// error (the library's own errors included; no tetrahedra is one too).
ETetraBuildResult ZFTetrahedralize(const ZCTetraInput& inInput, ZCTetraMeshData& outData);

// The tool step: the tetrahedral mesh "<path>-Tetra" of the rigid mesh at inRigidMeshPath
// (its first section), with its faces and render surface, its container marked for saving.
// Null when no rigid mesh has that path or the mesh cannot be tetrahedralised (logged); nothing
// is created then.
ZOTetraMesh* ZFBuildTetraMesh(const ZChar* inRigidMeshPath);
