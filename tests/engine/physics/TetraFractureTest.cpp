// Fracture of tetrahedral data: cracks that miss and cracks through the cube and the sphere,
// with the invariants after every step, the chunks they leave (static flags, the id list's
// layout), a single chunk kept with its rebuilt surface, and the face split on its own.
#include <gtest/gtest.h>

#include <set>

#include "tests/engine/physics/TetraMeshTestSupport.h"

namespace
{
// Cracks tetrahedral meshes and checks the pieces. A mesh built from the cube or the sphere is
// copied, Crack splits shared faces in the copy, FindSubChunks numbers the connected groups, and
// KeepOnlyChunk followed by RebuildSurface turns one group into a mesh of its own. The order
// matters, because the chunk ids index the tetrahedra of the data they were computed from. Working
// on copies leaves the source mesh at hand for comparing faces before and after.
class TetraFractureTest : public ZTTetraMeshTest
{
};

// Tetrahedra joined by a face that is still shared are in one chunk; removed ones in none.
void ExpectChunksFollowSharedFaces(const ZCTetraMeshData& inData, const ZUArray<int32>& inIds, int32 inCount)
{
  for (const ZCTetraMeshTri& tri : inData.mTris)
    if (tri.mUsedInTetraCount == 2)
    {
      EXPECT_EQ(inIds[tri.mTetraRef[0].mIndex], inIds[tri.mTetraRef[1].mIndex]);
    }
  // Collecting the distinct ids of the kept tetrahedra shows that the reported count matches the
  // ids really given out.
  std::set<int32> seen;
  for (int32 t = 0; t < inData.mTetras.GetLength(); ++t)
  {
    if (inData.mTetras[t].mFlags & ETF_Removed)
      EXPECT_EQ(inIds[t], -1);
    else
      seen.insert(inIds[t]);
  }
  EXPECT_EQ(int32(seen.size()), inCount);
}

// Counts faces with a single user. These form the outside of the mesh, including the walls a crack
// has opened.
int32 CountSurfaceTris(const ZCTetraMeshData& inData)
{
  int32 count = 0;
  for (const ZCTetraMeshTri& tri : inData.mTris)
    count += tri.mUsedInTetraCount == 1 ? 1 : 0;
  return count;
}
}  // namespace

// Two cracks miss the cube and must leave the data as it was; three hit and must leave more than
// one chunk.
TEST_F(TetraFractureTest, CracksAndTheChunksTheyLeave)
{
  const ZCTetraMeshData cube = Build(MakeMesh(false));
  const ZCTetraMeshData sphere = Build(MakeMesh(true));
  struct Case
  {
    const char* mName;
    const ZCTetraMeshData* mData;
    ZCVector3 mPoint;
    ZCVector3 mDirection;
    bool mSplits;
    bool mSeveralChunks;
  };
  const Case cases[] = {
      {"segment beside the cube", &cube, ZCVector3(0, 5, 0), ZCVector3(1, 0, 0), false, false},
      {"segment short of the cube", &cube, ZCVector3(-20, 0, 0), ZCVector3(1, 0, 0), false, false},
      {"through the cube", &cube, ZCVector3(-1, 0.1f, 0.2f), ZCVector3(1, 0, 0), true, true},
      {"into the sphere", &sphere, ZCVector3(-1, 0.05f, 0.1f), ZCVector3(1, 0, 0), true, true},
      {"down the sphere", &sphere, ZCVector3(0.1f, 0.05f, 1), ZCVector3(0, 0, -1), true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Crack changes the data in place, so each case starts from a fresh copy of the uncracked
    // mesh.
    ZCTetraMeshData data = *c.mData;
    ZUArray<int32> collected;
    // The segment starts one direction length before the point and is ten long. The case short of
    // the cube runs from x = -21 to x = -11 and so never reaches it.
    data.CollectTetrasAlongSegment(collected, c.mPoint - c.mDirection, c.mDirection * 10.0f);
    EXPECT_EQ(collected.IsEmpty(), !c.mSplits);
    data.Crack(c.mPoint, c.mDirection);
    ZTExpectTetraInvariants(data);
    // A crack only ever adds faces here, so a longer face list is the sign that something was
    // split.
    EXPECT_EQ(data.mTris.GetLength() > c.mData->mTris.GetLength(), c.mSplits);
    // A split face adds one face and two surface faces.
    EXPECT_EQ(CountSurfaceTris(data) - CountSurfaceTris(*c.mData),
              2 * (data.mTris.GetLength() - c.mData->mTris.GetLength()));

    ZUArray<int32> ids;
    ZUArray<int32> statics;
    int32 count = 0;
    data.FindSubChunks(ids, count, statics);
    ASSERT_EQ(ids.GetLength(), data.mTetras.GetLength());
    EXPECT_EQ(statics.GetLength(), count);
    // A crack that missed leaves the mesh in one piece, so the count must not exceed one.
    EXPECT_EQ(count > 1, c.mSeveralChunks) << count;
    ExpectChunksFollowSharedFaces(data, ids, count);
  }
}

// Both output arrays come in filled, to show that they are treated differently: the ids already
// there are kept behind the new ones, while the static flags are replaced.
TEST_F(TetraFractureTest, ChunkIdsGoInFrontAndStaticTetrahedraMarkTheirChunk)
{
  ZCTetraMeshData data = Build(MakeMesh(true));
  data.Crack(ZCVector3(-1, 0.05f, 0.1f), ZCVector3(1, 0, 0));
  const int32 tetraCount = data.mTetras.GetLength();
  // Marks one tetrahedron only; the flag has to spread to its whole chunk and to no other.
  data.mTetras[tetraCount - 1].mFlags |= ETF_Static;

  ZUArray<int32> ids;
  ids.Append(70);
  ids.Append(80);
  ZUArray<int32> statics;
  // This entry must be gone afterwards: the list has to end up with exactly one flag per chunk.
  statics.Append(5);
  int32 count = 0;
  data.FindSubChunks(ids, count, statics);
  ASSERT_EQ(ids.GetLength(), tetraCount + 2);
  EXPECT_EQ(ids[tetraCount], 70);
  EXPECT_EQ(ids[tetraCount + 1], 80);
  ASSERT_EQ(statics.GetLength(), count);
  // The new ids stand in front, so a tetrahedron's index still finds its chunk id despite the two
  // older entries.
  const int32 staticChunk = ids[tetraCount - 1];
  for (int32 chunk = 0; chunk < count; ++chunk)
    EXPECT_EQ(statics[chunk], chunk == staticChunk ? 1 : 0) << chunk;
  // Chunks are numbered in the order of their first tetrahedron.
  EXPECT_EQ(ids[0], 0);
}

// Cuts out every chunk in turn and compares its surface with the uncracked mesh: old outside faces
// keep their vertices, faces opened by the crack get the plain inner look.
TEST_F(TetraFractureTest, KeptChunkGetsFlatInnerFacesAndKeepsItsTexturedSurface)
{
  const ZCTetraMeshData source = Build(MakeMesh(true));
  ZCTetraMeshData data = source;
  data.Crack(ZCVector3(-1, 0.05f, 0.1f), ZCVector3(1, 0, 0));
  ZUArray<int32> ids;
  ZUArray<int32> statics;
  int32 count = 0;
  data.FindSubChunks(ids, count, statics);
  ASSERT_GT(count, 1);

  for (int32 chunk = 0; chunk < count; ++chunk)
  {
    SCOPED_TRACE(chunk);
    // KeepOnlyChunk marks all other tetrahedra as removed, so each chunk is cut from its own copy
    // of the cracked data.
    ZCTetraMeshData piece = data;
    piece.KeepOnlyChunk(ids, chunk);
    int32 kept = 0;
    for (int32 t = 0; t < piece.mTetras.GetLength(); ++t)
    {
      EXPECT_EQ((piece.mTetras[t].mFlags & ETF_Removed) == 0, ids[t] == chunk);
      kept += ids[t] == chunk ? 1 : 0;
    }
    EXPECT_EQ(piece.mUsedTetraCount, kept);
    piece.RebuildSurface();
    ZTExpectTetraInvariants(piece);

    int32 inner = 0;
    for (int32 i = 0; i < piece.mTris.GetLength(); ++i)
    {
      const ZCTetraMeshTri& tri = piece.mTris[i];
      // Faces of removed tetrahedra stay in the list with a use count of one, so the owner's flag
      // must be checked as well.
      const bool onPiece = tri.mUsedInTetraCount == 1 && !(piece.mTetras[tri.mTetraRef[0].mIndex].mFlags & ETF_Removed);
      if (!onPiece)
        continue;
      ASSERT_GE(tri.mSurfaceTriIndex, 0);
      const ZCTetraMeshSurfaceTri& surface = piece.mSurfaceTris[tri.mSurfaceTriIndex];
      // Splitting appends the new half at the end and leaves existing faces at their index. A face
      // was therefore inside if its index lies past the source's list, or if the source gave it no
      // render triangle.
      const bool wasInside = i >= source.mTris.GetLength() || source.mTris[i].mSurfaceTriIndex < 0;
      for (int32 k = 0; k < 3; ++k)
      {
        const ZCTetraMeshVert& vert = piece.mSurfaceVerts[surface.mVertIndex[k]];
        if (wasInside)
        {
          EXPECT_EQ(vert.mUV.mX, 0.5f);
          EXPECT_EQ(vert.mUV.mY, 0.5f);
          // Inner faces have no source attributes to copy, so their tangent is made up; it must be
          // of unit length and lie in the face.
          EXPECT_NEAR(vert.mNormal.Dot(vert.mTangent), 0.0f, 1e-5f);
          EXPECT_NEAR(vert.mTangent.GetLength(), 1.0f, 1e-5f);
        }
        else
        {
          // The same vertex the source surface had for this face.
          const ZCTetraMeshSurfaceTri& before = source.mSurfaceTris[source.mTris[i].mSurfaceTriIndex];
          const ZCTetraMeshVert& old = source.mSurfaceVerts[before.mVertIndex[k]];
          EXPECT_EQ(vert.mPos, old.mPos);
          EXPECT_EQ(vert.mUV.mX, old.mUV.mX);
          EXPECT_EQ(vert.mUV.mY, old.mUV.mY);
        }
      }
      inner += wasInside ? 1 : 0;
    }
    // The mesh fell into several chunks, so each must show at least one face that the crack
    // opened.
    EXPECT_GT(inner, 0);
  }
}

// Calls SplitTri directly, first on a face with one user, which must change nothing, and then on a
// shared one.
TEST_F(TetraFractureTest, SplitGivesEachSideItsOwnOutwardFace)
{
  const ZCTetraMeshData source = Build(MakeMesh(false));
  ZCTetraMeshData data = source;
  int32 surfaceTri = -1, sharedTri = -1;
  for (int32 i = 0; i < data.mTris.GetLength(); ++i)
  {
    if (data.mTris[i].mUsedInTetraCount == 1 && surfaceTri < 0)
      surfaceTri = i;
    // Looks for a shared face whose second user sees it flipped, since only then must the copy's
    // winding be turned.
    if (data.mTris[i].mUsedInTetraCount == 2 && data.mTris[i].mTetraRef[1].mShouldFlipWinding && sharedTri < 0)
      sharedTri = i;
  }
  ASSERT_GE(surfaceTri, 0);
  ASSERT_GE(sharedTri, 0);

  data.SplitTri(surfaceTri);
  EXPECT_EQ(data.mTris.GetLength(), source.mTris.GetLength());

  // Stored data may give a shared face any render triangle; split, its halves name none.
  data.mTris[sharedTri].mSurfaceTriIndex = 0;
  // Taken by value, because the split changes this face and makes the array longer.
  const ZCTetraMeshTri before = data.mTris[sharedTri];
  data.SplitTri(sharedTri);
  ASSERT_EQ(data.mTris.GetLength(), source.mTris.GetLength() + 1);
  // The new half is appended, so it is the last face.
  const int32 n = data.mTris.GetLastIndex();
  for (int32 i : {sharedTri, n})
  {
    EXPECT_EQ(data.mTris[i].mUsedInTetraCount, 1);
    EXPECT_EQ(data.mTris[i].mTetraRef[0].mShouldFlipWinding, 0);
    EXPECT_EQ(data.mTris[i].mSurfaceTriIndex, -1);
  }
  EXPECT_EQ(data.mTris[sharedTri].mTetraRef[0].mIndex, before.mTetraRef[0].mIndex);
  EXPECT_EQ(data.mTris[n].mTetraRef[0].mIndex, before.mTetraRef[1].mIndex);
  // The copy is the face turned round for the side that saw it flipped.
  EXPECT_EQ(data.mTris[n].mVertIndex[0], before.mVertIndex[1]);
  EXPECT_EQ(data.mTris[n].mVertIndex[1], before.mVertIndex[0]);
  EXPECT_EQ(data.mTris[n].mVertIndex[2], before.mVertIndex[2]);
  ZTExpectTetraInvariants(data);
}

// Sets the removed flag without splitting the faces, so neighbours still share a face with a
// removed tetrahedron, a state that Crack and KeepOnlyChunk do not leave behind.
TEST_F(TetraFractureTest, AFloodMeetingARemovedTetrahedronStopsOnItsAssertion)
{
  ZCTetraMeshData data = Build(MakeMesh(false));
  ASSERT_GT(data.mTetras.GetLength(), 1);
  // Stored data like this is refused by the check; past it, the flood's invariant catches it.
  data.mTetras[1].mFlags |= ETF_Removed;
  EXPECT_FALSE(data.CheckStoredData(u"removed"));
  // gtest runs the block in a child process and matches the text against its error output, so the
  // parent's data stays usable.
  EXPECT_DEATH(
      {
        ZUArray<int32> ids;
        ZUArray<int32> statics;
        int32 count = 0;
        data.FindSubChunks(ids, count, statics);
      },
      "TetraMeshBuilder");
}
