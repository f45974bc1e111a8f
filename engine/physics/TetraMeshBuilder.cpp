/*
 * Turns a closed triangle surface into a tetrahedral mesh whose faces, neighbours and outer
 * surface can be looked up by index. ZFBuildTetraMesh drives the path: ZFCheckTetraInput welds and
 * vets the triangles, ZFTetrahedralize hands them to TetGen, BuildTris derives the shared faces,
 * and MapSurfaceAttributes carries normals, tangents and texture coordinates over from the source
 * section. The order matters, because the surface step picks outer faces by the use counts that
 * BuildTris leaves in mTris. CheckStoredData stands apart from that path and tests whether the
 * index links between those arrays agree.
 */
#include "engine/physics/TetraMeshBuilder.h"

#include <tetgen.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/mesh/RigidMesh.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"

ZREFL_DEFINE_RECORD(ZCTetraMeshVert, ZCTETRAMESHVERT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTetraMeshARefWithWinding, ZCTETRAMESHAREFWITHWINDING_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTetraMeshBaseTri, ZCTETRAMESHBASETRI_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTetraMeshTri, ZCTETRAMESHTRI_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTetraMeshSurfaceTri, ZCTETRAMESHSURFACETRI_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTetraMeshTetra, ZCTETRAMESHTETRA_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTetraMeshData, ZCTETRAMESHDATA_MEMBERS)
ZREFL_DEFINE_CLASS(ZOTetraMesh, ZOTETRAMESH_MEMBERS)

const int32 kTetraFaceCorners[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {0, 1, 3, 2}, {0, 2, 3, 1}};

namespace
{
// A face keeps its winding while the opposite corner lies at most this far in front of it.
constexpr float kOrientationTolerance = 0.001f;
// A surface corner lies on a source triangle when its first weight is above minus this.
constexpr float kWeightTolerance = 0.0001f;
// Largest difference per axis between two unit normals that still count as the same facing.
constexpr float kNormalTolerance = 0.0001f;

// Tries the three rotations of inB, each forwards and backwards. {1,2,3} against {2,3,1} matches
// unflipped, against {3,2,1} flipped. outFlipped is left untouched when nothing matches.
bool IsSameTriangle(const int32 inA[3], const int32 inB[3], bool& outFlipped)
{
  for (int32 shift = 0; shift < 3; ++shift)
  {
    if (inA[0] == inB[shift] && inA[1] == inB[(shift + 1) % 3] && inA[2] == inB[(shift + 2) % 3])
    {
      outFlipped = false;
      return true;
    }
    if (inA[0] == inB[shift] && inA[1] == inB[(shift + 2) % 3] && inA[2] == inB[(shift + 1) % 3])
    {
      outFlipped = true;
      return true;
    }
  }
  return false;
}

// A face by its corners in ascending order: the same key for every winding and rotation, which
// are exactly the faces IsSameTriangle takes for one triangle.
struct FaceKey
{
  int32 mCorners[3];
  bool operator==(const FaceKey& inOther) const
  {
    return mCorners[0] == inOther.mCorners[0] && mCorners[1] == inOther.mCorners[1] &&
           mCorners[2] == inOther.mCorners[2];
  }
};

// Sorts a copy, so the caller keeps its winding: {7,2,5} and {5,2,7} both give {2,5,7}.
FaceKey MakeFaceKey(const int32 inCorners[3])
{
  FaceKey key{{inCorners[0], inCorners[1], inCorners[2]}};
  std::sort(key.mCorners, key.mCorners + 3);
  return key;
}

struct FaceKeyHash
{
  size_t operator()(const FaceKey& inKey) const
  {
    uint64 hash = 1469598103934665603ull;
    // The cast through uint32 stops a negative corner from being sign-extended; BuildTris hashes
    // corners even when they are out of range.
    for (int32 corner : inKey.mCorners)
      hash = (hash ^ uint64(uint32(corner))) * 1099511628211ull;
    return size_t(hash);
  }
};

// Half the length of the cross product, so the result carries no sign whichever way the corners
// wind.
float TriangleArea(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC)
{
  return 0.5f * ((inB - inA) ^ (inC - inA)).GetLength();
}

// Compares axis by axis, not by distance. The bounds are inclusive, so a tolerance of 0 still
// matches equal points.
bool IsNear(const ZCVector3& inA, const ZCVector3& inB, float inTolerance)
{
  return std::fabs(inA.mX - inB.mX) <= inTolerance && std::fabs(inA.mY - inB.mY) <= inTolerance &&
         std::fabs(inA.mZ - inB.mZ) <= inTolerance;
}

// Exact comparison on purpose of sharing: vertices at one position stay separate as soon as a
// normal, texture coordinate or tangent differs, which preserves hard edges and texture seams.
bool IsSameVert(const ZCTetraMeshVert& inA, const ZCTetraMeshVert& inB)
{
  return inA.mPos == inB.mPos && inA.mNormal == inB.mNormal && inA.mUV.mX == inB.mUV.mX &&
         inA.mUV.mY == inB.mUV.mY && inA.mTangent == inB.mTangent && inA.mBinormal == inB.mBinormal;
}

// The section's attributes at one corner: absent arrays (or ones of the wrong length) read zero.
struct SectionAttributes
{
  // Held by reference, so the section must outlive this object. mCount is the section's position
  // count, the length an attribute array must have to be read.
  const ZCMeshSection& mSection;
  int32 mCount;

  ZCVector3 Normal(int32 inIndex) const
  {
    return mSection.mVertNormals.GetLength() == mCount ? mSection.mVertNormals[inIndex] : ZCVector3(0, 0, 0);
  }
  ZCVector3 Tangent(int32 inIndex) const
  {
    return mSection.mTextureTangents.GetLength() == mCount ? mSection.mTextureTangents[inIndex] : ZCVector3(0, 0, 0);
  }
  ZCVector3 Binormal(int32 inIndex) const
  {
    return mSection.mTextureBinormals.GetLength() == mCount ? mSection.mTextureBinormals[inIndex]
                                                            : ZCVector3(0, 0, 0);
  }
  ZCVector2 UV(int32 inIndex) const
  {
    return mSection.mTextureCoordinates.GetLength() == mCount ? mSection.mTextureCoordinates[inIndex]
                                                              : ZCVector2(0, 0);
  }
};

// Mixes the attributes of three source corners by weight. ioVert.mPos is not touched, and the
// blended vectors are not normalised afterwards.
void Blend(const SectionAttributes& inSection, const int32 inCorners[3], float inWA, float inWB, float inWC,
           ZCTetraMeshVert& ioVert)
{
  const int32 a = inCorners[0], b = inCorners[1], c = inCorners[2];
  ioVert.mNormal = inSection.Normal(a) * inWA + inSection.Normal(b) * inWB + inSection.Normal(c) * inWC;
  ioVert.mTangent = inSection.Tangent(a) * inWA + inSection.Tangent(b) * inWB + inSection.Tangent(c) * inWC;
  ioVert.mBinormal = inSection.Binormal(a) * inWA + inSection.Binormal(b) * inWB + inSection.Binormal(c) * inWC;
  const ZCVector2 uvA = inSection.UV(a), uvB = inSection.UV(b), uvC = inSection.UV(c);
  ioVert.mUV = ZCVector2(uvA.mX * inWA + uvB.mX * inWB + uvC.mX * inWC, uvA.mY * inWA + uvB.mY * inWB + uvC.mY * inWC);
}

float Clamp01(float inValue)
{
  return inValue < 0.0f ? 0.0f : (inValue > 1.0f ? 1.0f : inValue);
}
}  // namespace

// Also the look of a surface corner that no source triangle faces like its own triangle.
void ZFSetInnerFaceLook(ZCTetraMeshVert& ioVert, const ZCVector3& inNormal)
{
  // Leaves the position alone and gives every such corner the same texture coordinate, the middle
  // of the texture.
  ioVert.mNormal = inNormal;
  ioVert.mUV = ZCVector2(0.5f, 0.5f);
  // A zero normal has no definite perpendicular, so the tangent falls back to the X axis; the
  // cross product below then yields a zero binormal.
  if (inNormal.GetLengthSquared() > 0.0f)
    ioVert.mTangent.SetPerpendicularTo(inNormal);
  else
    ioVert.mTangent = ZCVector3(1.0f, 0.0f, 0.0f);
  ioVert.mBinormal = inNormal ^ ioVert.mTangent;
}

// ---- Faces ----

void ZCTetraMeshData::BuildTris()
{
  // Rebuilds mTris from mTetras alone. Two tetrahedra that share a face refer to one entry, stored
  // in the winding of whichever came first. Afterwards a use count of 1 marks an outer face and 2
  // an inner one.
  mTris.Clear();
  const int32 vertCount = mVerts.GetLength();
  // Faces found by their corner set, not by a scan of every face so far (stored data can hold
  // many tetrahedra).
  std::unordered_map<FaceKey, int32, FaceKeyHash> faces;
  // With each face shared by at most two tetrahedra, n tetrahedra have between 2n and 4n distinct
  // faces, so 10 reserve room for the lower bound of 20. The map can still grow.
  faces.reserve(size_t(mTetras.GetLength()) * 2);
  for (int32 t = 0; t < mTetras.GetLength(); ++t)
  {
    for (int32 f = 0; f < 4; ++f)
    {
      ZCTetraMeshTetra& tetra = mTetras[t];
      int32 corners[3];
      for (int32 k = 0; k < 3; ++k)
        corners[k] = tetra.mVertIndex[kTetraFaceCorners[f][k]];
      // The fourth column of kTetraFaceCorners names the corner that is not on the face; it tells
      // which side is the inside.
      const int32 opposite = tetra.mVertIndex[kTetraFaceCorners[f][3]];
      bool inRange = opposite >= 0 && opposite < vertCount;
      for (int32 corner : corners)
        inRange = inRange && corner >= 0 && corner < vertCount;
      // A face with a bad index is still recorded, only without being oriented, since its
      // positions cannot be read.
      if (inRange)
      {
        const ZCVector3& a = mVerts[corners[0]].mPos;
        const ZCVector3 normal = ((mVerts[corners[1]].mPos - a) ^ (mVerts[corners[2]].mPos - a)).GetNormalized();
        // Swapping the first and last corner reverses the winding so that the normal points out of
        // the tetrahedron. For corners (0,0,0), (1,0,0), (0,1,0) the normal is +Z; an opposite
        // corner at (0,0,1) lies 1 in front, so the face is turned to face -Z.
        if ((mVerts[opposite].mPos - a).Dot(normal) > kOrientationTolerance)
          std::swap(corners[0], corners[2]);
      }

      bool flipped = false;
      // The lookup comes after the swap, which is fine because the key ignores winding; the flip
      // is worked out separately below.
      const auto known = faces.find(MakeFaceKey(corners));
      int32 found = known != faces.end() ? known->second : -1;
      // One corner set is one triangle, in one winding or the other.
      if (found >= 0)
        IsSameTriangle(corners, mTris[found].mVertIndex, flipped);
      else
      {
        ZCTetraMeshTri tri;
        std::memcpy(tri.mVertIndex, corners, sizeof(corners));
        mTris.Append(tri);
        found = mTris.GetLastIndex();
        faces.emplace(MakeFaceKey(corners), found);
      }
      // The neighbour across a shared face sees it wound the other way when both faces were turned
      // outward, so the second tetrahedron normally stores 1 here and the first stores 0.
      tetra.mFaceRef[f] = ZCTetraMeshARefWithWinding(found, flipped ? 1 : 0);
      // Taken after the append above, which may move the array's storage and would leave an
      // earlier reference dangling.
      ZCTetraMeshTri& tri = mTris[found];
      // A face has two sides, so a third tetrahedron is logged and not linked back. Its own
      // mFaceRef has already been set, so CheckStoredData later sees three tetrahedra naming a
      // triangle whose count is 2 and refuses the data.
      if (tri.mUsedInTetraCount >= 2)
      {
        ZFPrintf(gTextWriter, u"tri with used count %i wants to be used in %i, but it's already used in %i and %i",
                 tri.mUsedInTetraCount, t, tri.mTetraRef[0].mIndex, tri.mTetraRef[1].mIndex);
        continue;
      }
      // The count doubles as the next free slot. The same flip value goes on both ends of the
      // link, which CheckStoredData compares.
      tri.mTetraRef[tri.mUsedInTetraCount] = ZCTetraMeshARefWithWinding(t, flipped ? 1 : 0);
      ++tri.mUsedInTetraCount;
    }
  }
}

void ZCTetraMeshData::FindOrAddSurfaceVert(const ZCTetraMeshVert& inVert, int32& outIndex, int32& outPhysIndex)
{
  // Yields two indices from one scan: outIndex needs every attribute equal, outPhysIndex is the
  // first vertex at the same position whatever its attributes. If a corner is stored as vertices
  // 4, 9 and 12 with three different normals, all three report 4 as their outPhysIndex.
  outPhysIndex = -1;
  for (int32 i = 0; i < mSurfaceVerts.GetLength(); ++i)
  {
    const ZCTetraMeshVert& vert = mSurfaceVerts[i];
    if (!(vert.mPos == inVert.mPos))
      continue;
    if (outPhysIndex < 0)
      outPhysIndex = i;
    if (IsSameVert(vert, inVert))
    {
      outIndex = i;
      return;
    }
  }
  mSurfaceVerts.Append(inVert);
  outIndex = mSurfaceVerts.GetLastIndex();
  // The position is new as well, so the vertex just added stands for it.
  if (outPhysIndex < 0)
    outPhysIndex = outIndex;
}

void ZCTetraMeshData::MapSurfaceAttributes(const ZCMeshSection& inSection)
{
  // Needs BuildTris to have run. Each corner of an outer face takes its attributes from the first
  // source triangle that fits in facing and weight, else from the best one facing the same way,
  // else from ZFSetInnerFaceLook. The section is the original one with its duplicate vertices, so
  // seams the weld removed are still present in it.
  const SectionAttributes attributes{inSection, inSection.mVertPositions.GetLength()};
  const int32 positionCount = inSection.mVertPositions.GetLength();
  const int32 sourceTriCount = inSection.mIndices.GetLength() / 3;
  mSurfaceVerts.Clear();
  mSurfaceTris.Clear();
  for (int32 i = 0; i < mTris.GetLength(); ++i)
  {
    // A face used by two tetrahedra is inside the solid and gets no surface triangle.
    if (mTris[i].mUsedInTetraCount != 1)
      continue;
    ZCTetraMeshVert corners[3];
    bool inRange = true;
    for (int32 k = 0; k < 3; ++k)
    {
      const int32 v = mTris[i].mVertIndex[k];
      // Once one corner is out of range the flag stays false, the remaining positions are not read
      // and the whole face is skipped.
      inRange = inRange && v >= 0 && v < mVerts.GetLength();
      if (inRange)
        corners[k].mPos = mVerts[v].mPos;
    }
    if (!inRange)
      continue;
    // Uses the winding BuildTris chose, so a source triangle agrees with it only when its own
    // winding gives an outward normal too.
    const ZCVector3 normal = ((corners[1].mPos - corners[0].mPos) ^ (corners[2].mPos - corners[0].mPos)).GetNormalized();

    for (ZCTetraMeshVert& corner : corners)
    {
      bool matched = false;
      int32 best = -1;
      float bestWeights[3] = {0.0f, 0.0f, 0.0f};
      for (int32 s = 0; s < sourceTriCount && !matched; ++s)
      {
        const int32 source[3] = {inSection.mIndices[s * 3], inSection.mIndices[s * 3 + 1], inSection.mIndices[s * 3 + 2]};
        if (source[0] < 0 || source[0] >= positionCount || source[1] < 0 || source[1] >= positionCount ||
            source[2] < 0 || source[2] >= positionCount)
          continue;
        const ZCVector3& a = inSection.mVertPositions[source[0]];
        const ZCVector3& b = inSection.mVertPositions[source[1]];
        const ZCVector3& c = inSection.mVertPositions[source[2]];
        const float area = TriangleArea(a, b, c);
        // A triangle without area places nothing.
        if (!(area > 0.0f))
          continue;
        // Each weight is the area of the part triangle opposite that corner over the whole area,
        // and wA is what remains of 1, so the three sum to 1. A corner lying exactly on a gives wB
        // = 0, wC = 0 and wA = 1; one at the centre gives a third each.
        const float wB = TriangleArea(a, c, corner.mPos) / area;
        const float wC = TriangleArea(a, b, corner.mPos) / area;
        const float wA = 1.0f - wB - wC;
        const ZCVector3 sourceNormal = ((b - a) ^ (c - a)).GetNormalized();
        // The first triangle that passes wins and ends the search, so the order of the section's
        // triangles decides between equals, such as neighbours in one flat face.
        if (wA > -kWeightTolerance && IsNear(sourceNormal, normal, kNormalTolerance))
        {
          Blend(attributes, source, wA, wB, wC, corner);
          matched = true;
          break;
        }
        // Keeps the runner-up: among triangles facing the same half-space, the one with the
        // largest first weight. A weight of -0.3 replaces one of -2.
        if (sourceNormal.Dot(normal) > 0.0f && (best < 0 || wA > bestWeights[0]))
        {
          best = s;
          bestWeights[0] = wA;
          bestWeights[1] = wB;
          bestWeights[2] = wC;
        }
      }
      if (matched)
        continue;
      if (best >= 0)
      {
        const int32 source[3] = {inSection.mIndices[best * 3], inSection.mIndices[best * 3 + 1],
                                 inSection.mIndices[best * 3 + 2]};
        // The first weight can be below zero here. Clamping turns -0.5, 0.9, 0.6 into 0, 0.9, 0.6,
        // so no corner is subtracted from the blend.
        Blend(attributes, source, Clamp01(bestWeights[0]), Clamp01(bestWeights[1]), Clamp01(bestWeights[2]), corner);
      }
      else
      {
        ZFSetInnerFaceLook(corner, normal);
      }
    }

    ZCTetraMeshSurfaceTri surfaceTri;
    // Corners are added from last to first, so when all are new corner 2 gets the lowest vertex
    // index. Each index still goes to its own slot, which keeps the winding.
    for (int32 k = 2; k >= 0; --k)
      FindOrAddSurfaceVert(corners[k], surfaceTri.mVertIndex[k], surfaceTri.mPhysVertIndex[k]);
    // An outer face has a single tetrahedron, which BuildTris put in slot 0.
    surfaceTri.mTetraRef[0] = mTris[i].mTetraRef[0];
    mSurfaceTris.Append(surfaceTri);
    // Links the face back to its surface triangle, so the two can be found from each other's side.
    mTris[i].mSurfaceTriIndex = mSurfaceTris.GetLastIndex();
  }
}

void ZCTetraMeshData::LogCounts() const
{
  ZFPrintf(gTextWriter, u"vert count: %d, tetra count: %d, tri count: %d", mVerts.GetLength(), mTetras.GetLength(),
           mTris.GetLength());
  // Counted from the use counts, not from mSurfaceTris, so outer faces that were skipped for a bad
  // corner are included.
  int32 surface = 0;
  for (const ZCTetraMeshTri& tri : mTris)
    surface += tri.mUsedInTetraCount == 1 ? 1 : 0;
  ZFPrintf(gTextWriter, u"surface tris: %d", surface);
}

ZCVector3 ZCTetraMeshData::GetTriNormal(int32 inTriIndex) const
{
  // Does no range check, so the index and the triangle's corners must be valid. The normal follows
  // the stored winding; for a tetrahedron whose reference has mShouldFlipWinding set, it points
  // inwards.
  const ZCTetraMeshTri& tri = mTris[inTriIndex];
  const ZCVector3& a = mVerts[tri.mVertIndex[0]].mPos;
  return ((mVerts[tri.mVertIndex[1]].mPos - a) ^ (mVerts[tri.mVertIndex[2]].mPos - a)).GetNormalized();
}

// ---- The check of stored data ----

bool ZCTetraMeshData::CheckStoredData(const ZChar* inOwner) const
{
  // Changes nothing, and logs and returns false at the first mismatch. The order of the loops is
  // needed: tetrahedra are checked before triangles, because the triangle loop follows references
  // into mTetras and reads their mFaceRef.
  const ZChar* owner = inOwner ? inOwner : u"(none)";
  auto refuse = [owner](const ZChar* inWhat, int32 inIndex)
  {
    ZFPrintf(gTextWriter, u"Tetrahedral mesh %ls refused: %ls %d", owner, inWhat, inIndex);
    return false;
  };
  const int32 vertCount = mVerts.GetLength();
  const int32 triCount = mTris.GetLength();
  const int32 tetraCount = mTetras.GetLength();
  const int32 surfaceVertCount = mSurfaceVerts.GetLength();
  const int32 surfaceTriCount = mSurfaceTris.GetLength();
  if (mUsedTetraCount < 0 || mUsedTetraCount > tetraCount)
    return refuse(u"used tetrahedron count", mUsedTetraCount);

  // How many tetrahedra name each triangle; a triangle must be named exactly by the tetrahedra
  // it names, with the same winding.
  std::vector<int32> namedBy(size_t(triCount), 0);
  for (int32 t = 0; t < tetraCount; ++t)
  {
    const ZCTetraMeshTetra& tetra = mTetras[t];
    for (int32 corner : tetra.mVertIndex)
      if (corner < 0 || corner >= vertCount)
        return refuse(u"corner out of range in tetrahedron", t);
    for (int32 f = 0; f < 4; ++f)
    {
      const ZCTetraMeshARefWithWinding& ref = tetra.mFaceRef[f];
      if (ref.mIndex < 0 || ref.mIndex >= triCount || (ref.mShouldFlipWinding != 0 && ref.mShouldFlipWinding != 1))
        return refuse(u"face reference out of range in tetrahedron", t);
      // Without this, a tetrahedron naming triangle 5 twice would add 2 to its count and make it
      // pass for a face shared by two tetrahedra.
      for (int32 g = 0; g < f; ++g)
        if (tetra.mFaceRef[g].mIndex == ref.mIndex)
          return refuse(u"face used twice by tetrahedron", t);
      ++namedBy[size_t(ref.mIndex)];
    }
  }
  for (int32 i = 0; i < triCount; ++i)
  {
    const ZCTetraMeshTri& tri = mTris[i];
    for (int32 corner : tri.mVertIndex)
      if (corner < 0 || corner >= vertCount)
        return refuse(u"corner out of range in triangle", i);
    // Every triangle needs one or two users, and the triangle's own count must equal the number of
    // tetrahedra that name it.
    if (tri.mUsedInTetraCount < 1 || tri.mUsedInTetraCount > 2 || namedBy[size_t(i)] != tri.mUsedInTetraCount)
      return refuse(u"use count does not match in triangle", i);
    for (int32 r = 0; r < tri.mUsedInTetraCount; ++r)
    {
      const ZCTetraMeshARefWithWinding& ref = tri.mTetraRef[r];
      if (ref.mIndex < 0 || ref.mIndex >= tetraCount)
        return refuse(u"tetrahedron out of range in triangle", i);
      // The link must exist in both directions with equal flip values. Together with the matching
      // count, this leaves no tetrahedron that names the triangle without being named back.
      bool linked = false;
      for (const ZCTetraMeshARefWithWinding& back : mTetras[ref.mIndex].mFaceRef)
        linked = linked || (back.mIndex == i && back.mShouldFlipWinding == ref.mShouldFlipWinding);
      if (!linked)
        return refuse(u"tetrahedron does not name triangle", i);
    }
    // Only the surface of kept tetrahedra is read back; elsewhere a stale index is harmless.
    if (tri.mUsedInTetraCount == 1 && !(mTetras[tri.mTetraRef[0].mIndex].mFlags & ETF_Removed) &&
        (tri.mSurfaceTriIndex < -1 || tri.mSurfaceTriIndex >= surfaceTriCount))
      return refuse(u"surface triangle out of range in triangle", i);
    if (tri.mUsedInTetraCount == 2)
    {
      const ZCTetraMeshTetra& first = mTetras[tri.mTetraRef[0].mIndex];
      const ZCTetraMeshTetra& second = mTetras[tri.mTetraRef[1].mIndex];
      if (tri.mTetraRef[0].mIndex == tri.mTetraRef[1].mIndex)
        return refuse(u"both sides are one tetrahedron in triangle", i);
      // Kept and removed tetrahedra may not share a face entry, so where they part, the kept side
      // must own a face with a use count of 1.
      if ((first.mFlags & ETF_Removed) != (second.mFlags & ETF_Removed))
        return refuse(u"removed tetrahedron joined to a kept one by triangle", i);
    }
  }
  // Both index sets point into mSurfaceVerts. Just the first tetrahedron reference is checked, the
  // one MapSurfaceAttributes fills in.
  for (int32 s = 0; s < surfaceTriCount; ++s)
  {
    const ZCTetraMeshSurfaceTri& tri = mSurfaceTris[s];
    for (int32 k = 0; k < 3; ++k)
      if (tri.mVertIndex[k] < 0 || tri.mVertIndex[k] >= surfaceVertCount || tri.mPhysVertIndex[k] < 0 ||
          tri.mPhysVertIndex[k] >= surfaceVertCount)
        return refuse(u"corner out of range in surface triangle", s);
    if (tri.mTetraRef[0].mIndex < 0 || tri.mTetraRef[0].mIndex >= tetraCount)
      return refuse(u"tetrahedron out of range in surface triangle", s);
  }
  return true;
}

// ---- The gate before TetGen ----

const ZChar* ZFGetTetraBuildResultText(ETetraBuildResult inResult)
{
  switch (inResult)
  {
    case ETBR_Ok: return u"ok";
    case ETBR_NonFinite: return u"a coordinate is not a finite number";
    case ETBR_BadIndex: return u"an index is out of range";
    case ETBR_TooFewPoints: return u"fewer than 4 distinct points";
    case ETBR_ZeroVolume: return u"the surface encloses no volume";
    case ETBR_OpenOrNonManifold: return u"an edge is not shared by exactly two triangles";
    case ETBR_Intersecting: return u"triangles intersect";
    case ETBR_LibraryError: return u"the tetrahedraliser failed";
    case ETBR_NoTetrahedra: return u"no tetrahedra";
  }
  // Reached for a value outside the enumerators, so the caller still gets printable text.
  return u"unknown";
}

namespace
{
// Doubles hold the float coordinates exactly and lose far less in the products below, which
// matters because the tests depend on the sign of small results.
struct DVec
{
  double x, y, z;
};
DVec Sub(const DVec& a, const DVec& b)
{
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
DVec Cross(const DVec& a, const DVec& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const DVec& a, const DVec& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Sign of the volume of (a, b, c, d): positive when d lies in front of (a, b, c).
double Orient(const DVec& a, const DVec& b, const DVec& c, const DVec& d)
{
  // The value is six times the volume. With a = (0,0,0), b = (1,0,0), c = (0,1,0) and d = (0,0,2)
  // the cross product is (0,0,1) and the result 2.
  return Dot(Cross(Sub(b, a), Sub(c, a)), Sub(d, a));
}
// There is no tolerance: 0 means exactly zero, so "coplanar" below is meant literally.
int Sign(double inValue)
{
  return inValue > 0.0 ? 1 : (inValue < 0.0 ? -1 : 0);
}

// Coplanar work in the plane's two dominant axes.
struct P2
{
  double u, v;
};
double Orient2(const P2& a, const P2& b, const P2& c)
{
  // Twice the signed area of the triangle, positive when a, b, c turn counter-clockwise in u and
  // v, and 0 when they are in line.
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}
// Dropping y gives (x, z), which mirrors the turning sense. That does no harm, since callers
// compare signs within a single projection.
P2 Project(const DVec& inP, int inDropAxis)
{
  if (inDropAxis == 0)
    return {inP.y, inP.z};
  if (inDropAxis == 1)
    return {inP.x, inP.z};
  return {inP.x, inP.y};
}
// Dropping the largest part of the normal keeps the projection from collapsing to a line. For
// (0.1, -0.9, 0.3) it returns 1, so x and z are kept.
int DropAxis(const DVec& inNormal)
{
  const double ax = std::fabs(inNormal.x), ay = std::fabs(inNormal.y), az = std::fabs(inNormal.z);
  return ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
}
bool SegmentsCross2(const P2& a, const P2& b, const P2& c, const P2& d)
{
  const int o1 = Sign(Orient2(a, b, c)), o2 = Sign(Orient2(a, b, d));
  const int o3 = Sign(Orient2(c, d, a)), o4 = Sign(Orient2(c, d, b));
  // Each segment's ends lie strictly on opposite sides of the other. For (0,0)-(2,2) and
  // (0,2)-(2,0) the signs are 1, -1 and -1, 1, so they cross.
  if (o1 * o2 < 0 && o3 * o4 < 0)
    return true;
  // This is just a bounding box test. It is valid because it is used after the orientation came
  // out 0, when r is known to be on the line through p and q.
  auto onSegment = [](const P2& p, const P2& q, const P2& r)
  {
    return std::min(p.u, q.u) <= r.u && r.u <= std::max(p.u, q.u) && std::min(p.v, q.v) <= r.v &&
           r.v <= std::max(p.v, q.v);
  };
  return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
         (o4 == 0 && onSegment(c, d, b));
}
bool PointInTriangle2(const P2& p, const P2& a, const P2& b, const P2& c)
{
  const double d1 = Orient2(a, b, p), d2 = Orient2(b, c, p), d3 = Orient2(c, a, p);
  const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
  const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
  // Accepts either winding: the point is outside when it has edges on both sides of it. A zero
  // counts for neither side, so points on an edge are inside.
  return !(hasNeg && hasPos);
}
// Closed coplanar triangles overlap (touching counts).
bool CoplanarTrianglesMeet(const DVec inA[3], const DVec inB[3], int inDropAxis)
{
  P2 a[3], b[3];
  for (int k = 0; k < 3; ++k)
  {
    a[k] = Project(inA[k], inDropAxis);
    b[k] = Project(inB[k], inDropAxis);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (SegmentsCross2(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3]))
        return true;
  // When no edges meet, the triangles are either apart or one holds the other completely, so one
  // corner of each is enough to tell.
  return PointInTriangle2(a[0], b[0], b[1], b[2]) || PointInTriangle2(b[0], a[0], a[1], a[2]);
}
// The closed segment meets the closed triangle, the segment not in the triangle's plane.
bool SegmentMeetsTriangle(const DVec& p, const DVec& q, const DVec t[3])
{
  const int sp = Sign(Orient(t[0], t[1], t[2], p)), sq = Sign(Orient(t[0], t[1], t[2], q));
  // Both ends strictly on one side cannot reach the triangle, while a single end on the plane
  // still can. A segment lying in the plane is left to the coplanar test.
  if (sp * sq > 0 || (sp == 0 && sq == 0))
    return false;
  // Each sign tells on which side of the line p-q an edge of the triangle passes. The line goes
  // through the triangle when no two signs disagree.
  const int s1 = Sign(Orient(p, q, t[0], t[1])), s2 = Sign(Orient(p, q, t[1], t[2])), s3 = Sign(Orient(p, q, t[2], t[0]));
  return !((s1 < 0 || s2 < 0 || s3 < 0) && (s1 > 0 || s2 > 0 || s3 > 0));
}
// Closed triangles with no common corner meet anywhere.
bool DisjointTrianglesMeet(const DVec a[3], const DVec b[3])
{
  const DVec na = Cross(Sub(a[1], a[0]), Sub(a[2], a[0]));
  int sb[3];
  for (int k = 0; k < 3; ++k)
    sb[k] = Sign(Orient(a[0], a[1], a[2], b[k]));
  // Must come before the edge tests, because SegmentMeetsTriangle returns false for segments lying
  // in the triangle's plane.
  if (sb[0] == 0 && sb[1] == 0 && sb[2] == 0)
    return CoplanarTrianglesMeet(a, b, DropAxis(na));
  // All of b strictly on one side of a's plane rules out contact early.
  if ((sb[0] > 0 && sb[1] > 0 && sb[2] > 0) || (sb[0] < 0 && sb[1] < 0 && sb[2] < 0))
    return false;
  for (int k = 0; k < 3; ++k)
  {
    if (SegmentMeetsTriangle(a[k], a[(k + 1) % 3], b) || SegmentMeetsTriangle(b[k], b[(k + 1) % 3], a))
      return true;
  }
  // A corner of one lying in the other's plane, inside it.
  for (int k = 0; k < 3; ++k)
  {
    if (sb[k] == 0)
    {
      const int drop = DropAxis(na);
      const P2 p = Project(b[k], drop);
      if (PointInTriangle2(p, Project(a[0], drop), Project(a[1], drop), Project(a[2], drop)))
        return true;
    }
  }
  return false;
}
// Triangles of a closed surface that share corners may touch only along what they share.
bool TrianglesCut(const std::vector<DVec>& inPoints, const int32 inA[3], const int32 inB[3])
{
  // Chooses the test by the number of corners in common. Corners are compared by index, which
  // works because ZFCheckTetraInput has already welded equal positions into one point.
  DVec a[3], b[3];
  int shared = 0;
  int sharedA[3] = {-1, -1, -1};
  for (int i = 0; i < 3; ++i)
  {
    a[i] = inPoints[size_t(inA[i])];
    b[i] = inPoints[size_t(inB[i])];
    for (int j = 0; j < 3; ++j)
      if (inA[i] == inB[j])
      {
        sharedA[i] = j;
        ++shared;
      }
  }
  if (shared == 0)
    return DisjointTrianglesMeet(a, b);
  // The same three points twice is a doubled triangle, whatever its winding.
  if (shared == 3)
    return true;
  if (shared == 2)
  {
    // The corners off the common edge: folded onto each other when coplanar and on one side.
    int offA = 0, offB = 0;
    for (int i = 0; i < 3; ++i)
      if (sharedA[i] < 0)
        offA = i;
    for (int j = 0; j < 3; ++j)
    {
      bool isShared = false;
      for (int i = 0; i < 3; ++i)
        isShared = isShared || sharedA[i] == j;
      if (!isShared)
        offB = j;
    }
    const DVec& e0 = a[(offA + 1) % 3];
    const DVec& e1 = a[(offA + 2) % 3];
    // Off one plane, the two triangles' planes meet just along the common edge, so nothing else
    // can touch.
    if (Sign(Orient(e0, e1, a[offA], b[offB])) != 0)
      return false;
    const DVec n = Cross(Sub(e1, e0), Sub(a[offA], e0));
    const int drop = DropAxis(n);
    const P2 p0 = Project(e0, drop), p1 = Project(e1, drop);
    // Opposite signs mean the triangles lie on either side of the edge like two halves of a flat
    // quad, which is allowed. Equal signs mean one is folded over the other.
    return Sign(Orient2(p0, p1, Project(a[offA], drop))) * Sign(Orient2(p0, p1, Project(b[offB], drop))) >= 0;
  }
  // One common corner v: each triangle cuts the other's plane in a segment from v; they
  // overlap beyond v when those segments point the same way.
  int ia = 0;
  for (int i = 0; i < 3; ++i)
    if (sharedA[i] >= 0)
      ia = i;
  const int ib = sharedA[ia];
  const DVec v = a[ia];
  const DVec a1 = a[(ia + 1) % 3], a2 = a[(ia + 2) % 3];
  const DVec b1 = b[(ib + 1) % 3], b2 = b[(ib + 2) % 3];
  // Sides of A's two far corners against B's plane, then of B's against A's. The common corner
  // lies in both planes and needs no test.
  const int s1 = Sign(Orient(v, b1, b2, a1)), s2 = Sign(Orient(v, b1, b2, a2));
  const int t1 = Sign(Orient(v, a1, a2, b1)), t2 = Sign(Orient(v, a1, a2, b2));
  if (s1 == 0 && s2 == 0)
  {
    // Coplanar: the wedges at v overlap when an edge of one enters the other.
    const DVec n = Cross(Sub(a1, v), Sub(a2, v));
    const int drop = DropAxis(n);
    const P2 pv = Project(v, drop), pa1 = Project(a1, drop), pa2 = Project(a2, drop);
    const P2 pb1 = Project(b1, drop), pb2 = Project(b2, drop);
    if (SegmentsCross2(pa1, pa2, pb1, pb2))
      return true;
    auto strictlyInside = [](const P2& p, const P2& x, const P2& y, const P2& z)
    {
      const double d1 = Orient2(x, y, p), d2 = Orient2(y, z, p), d3 = Orient2(z, x, p);
      return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
    };
    // An edge from v running into the other triangle (or along one of its edges).
    auto edgeInto = [&](const P2& e, const P2& x, const P2& y)
    {
      // Probes a thousandth of the way along the edge. Starting from v itself would tell nothing,
      // as v is a corner of both triangles.
      const P2 mid = {pv.u + (e.u - pv.u) * 1e-3, pv.v + (e.v - pv.v) * 1e-3};
      if (strictlyInside(mid, pv, x, y))
        return true;
      // Edges that run along each other are missed by the strict test: they are in line with v,
      // and a positive dot product means they leave it in the same direction.
      for (const P2& w : {x, y})
        if (Orient2(pv, w, e) == 0 && (e.u - pv.u) * (w.u - pv.u) + (e.v - pv.v) * (w.v - pv.v) > 0)
          return true;
      return false;
    };
    // Tested both ways, because when one wedge holds the other, just the inner one's edges enter
    // the outer.
    return edgeInto(pa1, pb1, pb2) || edgeInto(pa2, pb1, pb2) || edgeInto(pb1, pa1, pa2) || edgeInto(pb2, pa1, pa2);
  }
  // If a triangle's two far corners are strictly on one side of the other's plane, it meets that
  // plane at v alone.
  if (s1 * s2 > 0 || t1 * t2 > 0)
    return false;
  // Where triangle A's far edge crosses B's plane, and B's far edge A's plane.
  auto crossing = [](const DVec& p, const DVec& q, double dp, double dq)
  {
    // Finds where the signed distance reaches zero: dp = 2 and dq = -1 give t = 2/3. Equal
    // distances would divide by zero, so t stays 0.
    const double t = dp == dq ? 0.0 : dp / (dp - dq);
    return DVec{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t};
  };
  const DVec pa = crossing(a1, a2, Orient(v, b1, b2, a1), Orient(v, b1, b2, a2));
  const DVec pb = crossing(b1, b2, Orient(v, a1, a2, b1), Orient(v, a1, a2, b2));
  const DVec da = Sub(pa, v), db = Sub(pb, v);
  if (Dot(da, da) == 0.0 || Dot(db, db) == 0.0)
    return false;
  // Both directions lie on the line where the two planes meet, so they point either the same way
  // or opposite ways, and the sign of the dot product decides.
  return Dot(da, db) > 0.0;
}
}  // namespace

ETetraBuildResult ZFCheckTetraInput(const ZUArray<ZCVector3>& inPositions, const ZUArray<int32>& inIndices,
                                    ZCTetraInput& outInput)
{
  // Runs its checks in order and returns at the first refusal. Points are collected in outInput
  // during the weld, while triangles are written at the very end, so outInput is usable after
  // ETBR_Ok alone.
  outInput.mPoints.Clear();
  outInput.mTriangles.Clear();
  auto refuse = [](ETetraBuildResult inResult)
  {
    ZFPrintf(gTextWriter, u"Tetrahedral mesh input refused: %ls", ZFGetTetraBuildResultText(inResult));
    return inResult;
  };
  const int32 positionCount = inPositions.GetLength();
  // Comes first because a NaN fails comparisons silently and would upset the weld distance and the
  // sign tests. Positions that no triangle uses are checked as well.
  for (const ZCVector3& p : inPositions)
    if (!std::isfinite(p.mX) || !std::isfinite(p.mY) || !std::isfinite(p.mZ))
      return refuse(ETBR_NonFinite);
  if (inIndices.GetLength() % 3 != 0)
    return refuse(ETBR_BadIndex);
  // Must precede the weld, which uses these indices as subscripts without further tests.
  for (int32 index : inIndices)
    if (index < 0 || index >= positionCount)
      return refuse(ETBR_BadIndex);

  // Weld equal positions (first one wins), keeping only points a triangle uses. Generated
  // meshes repeat a pole or a seam with rounding apart (a sine of pi is not 0), so "equal" is
  // within a millionth of the mesh's size; TetGen cannot take points that close anyway.
  float extent = 0.0f;
  for (int32 index : inIndices)
  {
    // Measured from the first used point, along the axis where the offset is largest. With no
    // indices the loop does not run, so inIndices[0] is not read.
    const ZCVector3& p = inPositions[index];
    const ZCVector3& first = inPositions[inIndices[0]];
    extent = std::max({extent, std::fabs(p.mX - first.mX), std::fabs(p.mY - first.mY), std::fabs(p.mZ - first.mZ)});
  }
  // An extent of 100 gives a weld distance of about 0.0001.
  const float weldDistance = extent * 1.0e-6f;
  std::vector<int32> remap(size_t(positionCount), -1);
  std::vector<int32> triangles;
  for (int32 i = 0; i + 2 < inIndices.GetLength(); i += 3)
  {
    int32 corners[3];
    for (int32 k = 0; k < 3; ++k)
    {
      const int32 index = inIndices[i + k];
      // The scan over the points so far runs once per source index; later uses take the answer
      // from remap.
      if (remap[size_t(index)] < 0)
      {
        const ZCVector3& p = inPositions[index];
        int32 found = -1;
        for (int32 w = 0; w < outInput.mPoints.GetLength() && found < 0; ++w)
          if (IsNear(outInput.mPoints[w], p, weldDistance))
            found = w;
        if (found < 0)
        {
          found = outInput.mPoints.GetLength();
          outInput.mPoints.Append(p);
        }
        remap[size_t(index)] = found;
      }
      corners[k] = remap[size_t(index)];
    }
    // Welding can pull corners together, as in a sphere's cap where two corners sit on the pole.
    // What remains is a line, and it is dropped.
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
      continue;
    triangles.insert(triangles.end(), corners, corners + 3);
  }
  std::vector<DVec> points;
  for (const ZCVector3& p : outInput.mPoints)
    points.push_back({p.mX, p.mY, p.mZ});
  if (points.size() < 4)
    return refuse(ETBR_TooFewPoints);

  // Collinear corners make a triangle without area: it cannot bound anything, drop it too.
  std::vector<int32> kept;
  for (size_t t = 0; t < triangles.size(); t += 3)
  {
    const DVec n = Cross(Sub(points[size_t(triangles[t + 1])], points[size_t(triangles[t])]),
                         Sub(points[size_t(triangles[t + 2])], points[size_t(triangles[t])]));
    if (Dot(n, n) > 0.0)
      kept.insert(kept.end(), triangles.begin() + std::ptrdiff_t(t), triangles.begin() + std::ptrdiff_t(t + 3));
  }
  triangles.swap(kept);

  // Closed: every edge exactly twice, once in each direction is not required (winding may vary).
  std::map<std::pair<int32, int32>, int32> edges;
  for (size_t t = 0; t < triangles.size(); t += 3)
    for (int32 k = 0; k < 3; ++k)
    {
      const int32 a = triangles[t + size_t(k)], b = triangles[t + size_t((k + 1) % 3)];
      // Ordering the pair makes both directions count as one edge. A single tetrahedron has 4
      // triangles and 6 edges, each counted twice.
      ++edges[std::make_pair(std::min(a, b), std::max(a, b))];
    }
  // Reached when every triangle was dropped; the loop below would otherwise pass an empty surface
  // as closed.
  if (edges.empty())
    return refuse(ETBR_TooFewPoints);
  for (const auto& edge : edges)
    if (edge.second != 2)
      return refuse(ETBR_OpenOrNonManifold);

  // Volume against the bounds' scale, so that a flat surface is refused at any size.
  double volume = 0.0;
  double size = 0.0;
  for (size_t t = 0; t < triangles.size(); t += 3)
  {
    const DVec& a = points[size_t(triangles[t])];
    // Sums six times the signed volume between the origin and each triangle. An outward-wound unit
    // cube gives 6 against a limit of 1e-9, one of side 100 gives 6,000,000 against 0.001.
    volume += Dot(a, Cross(points[size_t(triangles[t + 1])], points[size_t(triangles[t + 2])]));
  }
  for (const DVec& p : points)
    size = std::max({size, std::fabs(p.x - points[0].x), std::fabs(p.y - points[0].y), std::fabs(p.z - points[0].z)});
  // Written as a negated comparison so that a NaN is refused too.
  if (!(std::fabs(volume) > 1e-9 * size * size * size))
    return refuse(ETBR_ZeroVolume);
  // Every point must be used by the surface, else TetGen sees a loose point.
  size_t used = 0;
  {
    // The earlier count included points whose triangles were dropped since, so the ones still in
    // use are counted again.
    std::vector<bool> isUsed(points.size(), false);
    for (int32 corner : triangles)
      isUsed[size_t(corner)] = true;
    for (bool u : isUsed)
      used += u ? 1 : 0;
  }
  if (used < 4)
    return refuse(ETBR_TooFewPoints);

  // Compares each pair once, so the cost grows with the square of the triangle count: 1,000
  // triangles make 499,500 pairs.
  for (size_t i = 0; i < triangles.size(); i += 3)
    for (size_t j = i + 3; j < triangles.size(); j += 3)
      if (TrianglesCut(points, &triangles[i], &triangles[j]))
        return refuse(ETBR_Intersecting);

  // Points no kept triangle uses are left out (renumbered), so TetGen sees none loose.
  std::vector<int32> renumber(points.size(), -1);
  ZUArray<ZCVector3> usedPoints;
  // Numbers points by first use and rewrites the corners in place through the reference, so
  // triangles and usedPoints agree when the loop ends.
  for (int32& corner : triangles)
  {
    if (renumber[size_t(corner)] < 0)
    {
      renumber[size_t(corner)] = usedPoints.GetLength();
      usedPoints.Append(outInput.mPoints[corner]);
    }
    corner = renumber[size_t(corner)];
  }
  outInput.mPoints = usedPoints;
  for (int32 corner : triangles)
    outInput.mTriangles.Append(corner);
  return ETBR_Ok;
}

ETetraBuildResult ZFTetrahedralize(const ZCTetraInput& inInput, ZCTetraMeshData& outData)
{
  // Expects input that ZFCheckTetraInput accepted. The tetgenio objects free their arrays with
  // delete[] when they go out of scope, on every return path, so the arrays must come from new[]
  // and must not be freed here.
  tetgenio in;
  tetgenio out;
  const int32 pointCount = inInput.mPoints.GetLength();
  const int32 facetCount = inInput.mTriangles.GetLength() / 3;
  in.firstnumber = 0;
  in.numberofpoints = pointCount;
  in.pointlist = new REAL[size_t(pointCount) * 3];
  for (int32 i = 0; i < pointCount; ++i)
  {
    in.pointlist[i * 3] = inInput.mPoints[i].mX;
    in.pointlist[i * 3 + 1] = inInput.mPoints[i].mY;
    in.pointlist[i * 3 + 2] = inInput.mPoints[i].mZ;
  }
  in.numberoffacets = facetCount;
  in.facetlist = new tetgenio::facet[size_t(facetCount)];
  in.facetmarkerlist = nullptr;
  for (int32 f = 0; f < facetCount; ++f)
  {
    tetgenio::facet& facet = in.facetlist[f];
    // A new facet holds indeterminate values. Clearing it leaves the hole list empty, so neither
    // the library nor the destructor follows a stray pointer.
    tetgenio::init(&facet);
    facet.numberofpolygons = 1;
    facet.polygonlist = new tetgenio::polygon[1];
    tetgenio::init(&facet.polygonlist[0]);
    facet.polygonlist[0].numberofvertices = 3;
    facet.polygonlist[0].vertexlist = new int[3];
    for (int32 k = 0; k < 3; ++k)
      facet.polygonlist[0].vertexlist[k] = inInput.mTriangles[f * 3 + k];
  }

  // The library writes into its switch string; Q keeps it quiet.
  char switches[] = "pq1.414Q";
  // Switch p meshes the volume bounded by the facets, and q bounds the shape of the tetrahedra,
  // for which TetGen can add points. The result can therefore have more vertices than the input,
  // which is why MapSurfaceAttributes blends attributes instead of copying them. TetGen reports
  // failure by throwing an int.
  try
  {
    tetrahedralize(switches, &in, &out);
  }
  catch (int code)
  {
    ZFPrintf(gTextWriter, u"Tetrahedralisation failed with error %d", code);
    return ETBR_LibraryError;
  }
  catch (...)
  {
    ZFPrintf(gTextWriter, u"Tetrahedralisation failed");
    return ETBR_LibraryError;
  }
  if (out.numberoftetrahedra <= 0 || out.numberofcorners < 4 || out.numberofpoints <= 0)
  {
    ZFPrintf(gTextWriter, u"Tetrahedralisation gave no tetrahedra");
    return ETBR_NoTetrahedra;
  }

  // outData is first touched here, so a failure up to this point leaves its former contents. Just
  // vertices and tetrahedra are replaced; faces and surface must be rebuilt by the caller.
  outData.mVerts.Clear();
  outData.mTetras.Clear();
  for (int32 i = 0; i < out.numberofpoints; ++i)
  {
    ZCTetraMeshVert vert;
    vert.mPos = ZCVector3(float(out.pointlist[i * 3]), float(out.pointlist[i * 3 + 1]), float(out.pointlist[i * 3 + 2]));
    outData.mVerts.Append(vert);
  }
  for (int32 t = 0; t < out.numberoftetrahedra; ++t)
  {
    ZCTetraMeshTetra tetra;
    for (int32 k = 0; k < 4; ++k)
    {
      // The list's stride is numberofcorners, of which the first four are the tetrahedron's
      // corners. Subtracting firstnumber makes the index zero-based.
      const int corner = out.tetrahedronlist[t * out.numberofcorners + k] - out.firstnumber;
      if (corner < 0 || corner >= out.numberofpoints)
      {
        ZFPrintf(gTextWriter, u"Tetrahedralisation gave a corner out of range");
        // Clears both arrays so that the caller is not left with half a mesh.
        outData.mVerts.Clear();
        outData.mTetras.Clear();
        return ETBR_LibraryError;
      }
      tetra.mVertIndex[k] = corner;
    }
    outData.mTetras.Append(tetra);
  }
  outData.mUsedTetraCount = outData.mTetras.GetLength();
  return ETBR_Ok;
}

ZOTetraMesh* ZFBuildTetraMesh(const ZChar* inRigidMeshPath)
{
  // Uses the first section of the rigid mesh. The asset is looked up or created after
  // tetrahedralisation has succeeded, so bad input leaves an existing tetrahedral mesh as it was.
  ZORigidMesh* mesh = FindRigidMeshByName(inRigidMeshPath);
  if (!mesh)
    return nullptr;
  if (mesh->mMeshSections.IsEmpty())
  {
    ZFPrintf(gTextWriter, u"Tetrahedral mesh of %ls: the mesh has no section", inRigidMeshPath);
    return nullptr;
  }
  const ZCMeshSection& section = mesh->mMeshSections[0];
  ZCTetraInput input;
  if (ZFCheckTetraInput(section.mVertPositions, section.mIndices, input) != ETBR_Ok)
    return nullptr;
  ZCTetraMeshData data;
  if (ZFTetrahedralize(input, data) != ETBR_Ok)
    return nullptr;

  // A mesh at "Rock" gets its data at "Rock-Tetra", so building it again finds the same object and
  // replaces its data.
  const ZUString path = ZUString::Format(u"%ls-Tetra", inRigidMeshPath);
  ZUID id;
  ZOObject* container = nullptr;
  ZOTetraMesh* tetraMesh = nullptr;
  if (ZFResolveObjectPath(id, container, path.GetCString(), 0, 0))
  {
    // An object of another class at this path is not overwritten: tetraMesh stays null and the
    // build fails below.
    ZOObject* existing = GetObject(id, container);
    if (existing && existing->IsOfClass(ZOTetraMesh::sClass))
      tetraMesh = static_cast<ZOTetraMesh*>(existing);
    else if (!existing)
      tetraMesh = static_cast<ZOTetraMesh*>(ZFCreateObject(ZOTetraMesh::sClass, id, container, nullptr, nullptr, 0));
  }
  if (!tetraMesh)
  {
    ZFPrintf(gTextWriter, u"Tetrahedral mesh of %ls: cannot create %ls", inRigidMeshPath, path.GetCString());
    return nullptr;
  }
  tetraMesh->mSourceRigidMesh = mesh;
  tetraMesh->mData = data;
  // Has to follow the copy and precede MapSurfaceAttributes, which finds the outer faces by the
  // counts set here.
  tetraMesh->mData.BuildTris();
  tetraMesh->MarkContainerNeedsSave();
  tetraMesh->mData.MapSurfaceAttributes(section);
  tetraMesh->mData.LogCounts();
  return tetraMesh;
}
