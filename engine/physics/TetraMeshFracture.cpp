// Fracture of tetrahedral data: a crack walks from the tetrahedra a hit ray passes through in
// the direction of the hit and opens the faces that turn against it; the tetrahedra still
// joined by shared faces form chunks, and each chunk's render surface is rebuilt.
//
// Invariants every operation keeps (CheckStoredData refuses stored data without them): a face
// is used by one or two tetrahedra, and a tetrahedron's face reference and the face's reference
// back agree on index and winding; a removed tetrahedron shares no face with a kept one.
//
// The walk and the chunk flood are depth-first and run as deep as the mesh has tetrahedra, so
// they keep their own stacks (a frame is a tetrahedron and its next face) in the visiting order
// a recursive walk would have.
#include "engine/physics/TetraMeshBuilder.h"

#include <algorithm>
#include <vector>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/math/IntersectionTests.h"

namespace
{
const char* const kAssertSource = "TetraMeshBuilder";

void CheckInvariant(bool inCondition, const char* inText, int inLine)
{
  if (!inCondition)
    ZFAssertFailed(inText, kAssertSource, inLine);
}

// The face's other tetrahedron: its first one unless that is inTetra, else its second.
int32 OtherTetra(const ZCTetraMeshTri& inTri, int32 inTetra)
{
  return inTri.mTetraRef[0].mIndex != inTetra ? inTri.mTetraRef[0].mIndex : inTri.mTetraRef[1].mIndex;
}

// The face reference of inTetra that names inTri, or -1.
int32 FindFaceRef(const ZCTetraMeshTetra& inTetra, int32 inTri)
{
  for (int32 f = 0; f < 4; ++f)
    if (inTetra.mFaceRef[f].mIndex == inTri)
      return f;
  return -1;
}

struct WalkFrame
{
  int32 mTetra;
  int32 mNextFace;
};
}  // namespace

void ZCTetraMeshData::Crack(const ZCVector3& inPoint, const ZCVector3& inDirection)
{
  const ZCVector3 start = inPoint - inDirection;
  const ZCVector3 delta = inDirection * 10.0f;
  ZUArray<int32> visited;
  CollectTetrasAlongSegment(visited, start, delta);
  // Tetrahedra the walks add later are not started from.
  const int32 collected = visited.GetLength();
  for (int32 i = 0; i < collected; ++i)
    CrackFromTetra(visited[i], inPoint, inDirection, visited);
}

void ZCTetraMeshData::CollectTetrasAlongSegment(ZUArray<int32>& ioVisited, const ZCVector3& inStart,
                                                const ZCVector3& inDelta)
{
  for (int32 i = 0; i < mTris.GetLength(); ++i)
  {
    const ZCTetraMeshTri& tri = mTris[i];
    bool known = false;
    for (int32 r = 0; r < tri.mUsedInTetraCount && r < 2; ++r)
      known = known || ioVisited.Contains(tri.mTetraRef[r].mIndex);
    if (known)
      continue;
    const ZCVector3& a = mVerts[tri.mVertIndex[0]].mPos;
    const ZCVector3& b = mVerts[tri.mVertIndex[1]].mPos;
    const ZCVector3& c = mVerts[tri.mVertIndex[2]].mPos;
    ZCHitRecord hit;
    if (!ZFTriangleLineCheck(inStart, inDelta, a, b, c, (b - a) ^ (c - a), hit))
      continue;
    for (int32 r = 0; r < tri.mUsedInTetraCount && r < 2; ++r)
      if (!ioVisited.Contains(tri.mTetraRef[r].mIndex))
        ioVisited.Append(tri.mTetraRef[r].mIndex);
  }
}

void ZCTetraMeshData::CrackFromTetra(int32 inTetra, const ZCVector3& inPoint, const ZCVector3& inDirection,
                                     ZUArray<int32>& ioVisited)
{
  (void)inPoint;
  std::vector<WalkFrame> stack;
  ioVisited.Append(inTetra);
  stack.push_back({inTetra, 0});
  while (!stack.empty())
  {
    WalkFrame& frame = stack.back();
    if (frame.mNextFace >= 4)
    {
      stack.pop_back();
      continue;
    }
    const int32 t = frame.mTetra;
    const int32 f = frame.mNextFace++;
    // Read now: a deeper walk may have split this face and moved the reference.
    const ZCTetraMeshARefWithWinding ref = mTetras[t].mFaceRef[f];
    const ZCTetraMeshTri& tri = mTris[ref.mIndex];
    const bool shared = tri.mUsedInTetraCount == 2;
    const int32 neighbour = OtherTetra(tri, t);
    if (shared && ioVisited.Contains(neighbour))
      continue;
    const ZCVector3& a = mVerts[tri.mVertIndex[0]].mPos;
    const float x = inDirection.Dot((mVerts[tri.mVertIndex[1]].mPos - a) ^ (mVerts[tri.mVertIndex[2]].mPos - a));
    // The face's outward side, seen from t, does not point along the direction: open it.
    if ((!ref.mShouldFlipWinding && x <= 0.0f) || (ref.mShouldFlipWinding && x >= 0.0f))
    {
      SplitTri(ref.mIndex);
    }
    else if (shared)
    {
      ioVisited.Append(neighbour);
      stack.push_back({neighbour, 0});
    }
  }
}

void ZCTetraMeshData::SplitTri(int32 inTriIndex)
{
  if (mTris[inTriIndex].mUsedInTetraCount != 2)
    return;
  mTris.Append(mTris[inTriIndex]);
  const int32 n = mTris.GetLastIndex();
  ZCTetraMeshTri& tri = mTris[inTriIndex];
  ZCTetraMeshTri& copy = mTris[n];
  const ZCTetraMeshARefWithWinding first = tri.mTetraRef[0];
  const ZCTetraMeshARefWithWinding second = tri.mTetraRef[1];

  tri.mUsedInTetraCount = 1;
  const int32 firstFace = FindFaceRef(mTetras[first.mIndex], inTriIndex);
  CheckInvariant(firstFace >= 0, "firstFace >= 0", __LINE__);
  if (first.mShouldFlipWinding)
  {
    std::swap(tri.mVertIndex[0], tri.mVertIndex[1]);
    tri.mTetraRef[0].mShouldFlipWinding = 0;
    CheckInvariant(mTetras[first.mIndex].mFaceRef[firstFace].mShouldFlipWinding != 0,
                   "FaceRef.mShouldFlipWinding", __LINE__);
    mTetras[first.mIndex].mFaceRef[firstFace].mShouldFlipWinding = 0;
  }

  copy.mTetraRef[0] = second;
  copy.mUsedInTetraCount = 1;
  const int32 secondFace = FindFaceRef(mTetras[second.mIndex], inTriIndex);
  CheckInvariant(secondFace >= 0, "secondFace >= 0", __LINE__);
  ZCTetraMeshARefWithWinding& secondRef = mTetras[second.mIndex].mFaceRef[secondFace];
  if (second.mShouldFlipWinding)
  {
    CheckInvariant(secondRef.mShouldFlipWinding != 0, "FaceRef.mShouldFlipWinding", __LINE__);
    std::swap(copy.mVertIndex[0], copy.mVertIndex[1]);
    copy.mTetraRef[0].mShouldFlipWinding = 0;
  }
  secondRef.mIndex = n;
  secondRef.mShouldFlipWinding = 0;
  // A shared face had no render triangle of its own: whatever index it held (stored data may hold
  // any) would give both new faces the look, even the corners, of an unrelated part of the surface.
  tri.mSurfaceTriIndex = -1;
  copy.mSurfaceTriIndex = -1;
}

void ZCTetraMeshData::FindSubChunks(ZUArray<int32>& ioChunkIds, int32& outChunkCount, ZUArray<int32>& outChunkStatic)
{
  const int32 tetraCount = mTetras.GetLength();
  ioChunkIds.InsertSlots(0, tetraCount);
  for (int32 i = 0; i < tetraCount; ++i)
    ioChunkIds[i] = -1;
  outChunkStatic.Clear();
  outChunkCount = 0;
  std::vector<WalkFrame> stack;
  for (int32 i = 0; i < tetraCount; ++i)
  {
    if ((mTetras[i].mFlags & ETF_Removed) || ioChunkIds[i] != -1)
      continue;
    const int32 chunk = outChunkCount;
    outChunkStatic.Append(0);
    // The flood: a tetrahedron takes the chunk when it enters, then its shared faces in order.
    auto enter = [&](int32 inTetra)
    {
      if (ioChunkIds[inTetra] != -1)
      {
        CheckInvariant(ioChunkIds[inTetra] == chunk, "chunkIds[ t ] == chunk", __LINE__);
        return;
      }
      CheckInvariant(!(mTetras[inTetra].mFlags & ETF_Removed), "!( mTetras[ t ].mFlags & 1 )", __LINE__);
      ioChunkIds[inTetra] = chunk;
      if (mTetras[inTetra].mFlags & ETF_Static)
        outChunkStatic[chunk] = 1;
      stack.push_back({inTetra, 0});
    };
    enter(i);
    while (!stack.empty())
    {
      WalkFrame& frame = stack.back();
      if (frame.mNextFace >= 4)
      {
        stack.pop_back();
        continue;
      }
      const int32 t = frame.mTetra;
      const ZCTetraMeshTri& tri = mTris[mTetras[t].mFaceRef[frame.mNextFace++].mIndex];
      if (tri.mUsedInTetraCount == 2)
        enter(OtherTetra(tri, t));
    }
    ++outChunkCount;
  }
}

void ZCTetraMeshData::KeepOnlyChunk(const ZUArray<int32>& inChunkIds, int32 inChunk)
{
  int32 count = 0;
  for (int32 i = 0; i < mTetras.GetLength(); ++i)
  {
    if (i < inChunkIds.GetLength() && inChunkIds[i] == inChunk)
    {
      mTetras[i].mFlags &= ~ETF_Removed;
      ++count;
    }
    else
    {
      mTetras[i].mFlags |= ETF_Removed;
    }
  }
  mUsedTetraCount = count;
}

void ZCTetraMeshData::RebuildSurface()
{
  const ZUArray<ZCTetraMeshSurfaceTri> oldTris = mSurfaceTris;
  const ZUArray<ZCTetraMeshVert> oldVerts = mSurfaceVerts;
  mSurfaceTris.Clear();
  mSurfaceVerts.Clear();
  for (int32 i = 0; i < mTris.GetLength(); ++i)
  {
    const ZCTetraMeshTri& tri = mTris[i];
    if (tri.mUsedInTetraCount != 1 || (mTetras[tri.mTetraRef[0].mIndex].mFlags & ETF_Removed))
      continue;
    ZCTetraMeshVert corners[3];
    ZCTetraMeshSurfaceTri surfaceTri;
    const int32 old = tri.mSurfaceTriIndex;
    if (old < 0 || old >= oldTris.GetLength())
    {
      // A face that was inside the mesh: flat, in the middle of the texture.
      for (int32 k = 0; k < 3; ++k)
        corners[k].mPos = mVerts[tri.mVertIndex[k]].mPos;
      const ZCVector3 normal = GetTriNormal(i);
      for (ZCTetraMeshVert& corner : corners)
        ZFSetInnerFaceLook(corner, normal);
      surfaceTri.mTetraRef[0] = tri.mTetraRef[0];
    }
    else
    {
      for (int32 k = 0; k < 3; ++k)
        corners[k] = oldVerts[oldTris[old].mVertIndex[k]];
      surfaceTri.mTetraRef[0] = oldTris[old].mTetraRef[0];
    }
    for (int32 k = 2; k >= 0; --k)
      FindOrAddSurfaceVert(corners[k], surfaceTri.mVertIndex[k], surfaceTri.mPhysVertIndex[k]);
    mSurfaceTris.Append(surfaceTri);
    mTris[i].mSurfaceTriIndex = mSurfaceTris.GetLastIndex();
  }
}
