// Face and mesh operations of the nav mesh: derived values, linking, splitting, compaction, and
// the obstacle rules.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// The links as a scan per edge would give them.
void LiteralRebuildAdjacency(ZCNavMesh& ioMesh)
{
  // The slow reference for RebuildAdjacency: one search over the mesh for each edge of each active
  // face.
  for (int32 f = 0; f < ioMesh.GetFaceCount(); ++f)
  {
    ZCNavMeshFace& face = ioMesh.mFaces[f];
    // An inactive face keeps the links it had; they are not reset to -1.
    if (!face.mIsActive)
      continue;
    const int32 n = face.mVertices.GetLength();
    for (int32 k = 0; k < n; ++k)
    {
      int32 g = 0;
      int32 j = 0;
      // Edge k runs from vertex k to the next, and the modulo closes the last edge back to vertex
      // 0. Passing f leaves the face itself out, or it would find its own edge.
      ioMesh.FindFaceWithEdge(face.mVertices[k], face.mVertices[(k + 1) % n], f, g, j);
      // Written for a failed search too, so a border edge ends with -1 in both fields.
      face.mEdges[k].mAdjecentFace = g;
      face.mEdges[k].mAdjecentFaceEdge = j;
      // Without a neighbour there is no centre to measure to, and -1 must not be used as an index.
      // The old distance stays.
      if (g != -1)
        face.mEdges[k].mAdjecentFaceDistance = (face.mCenter - ioMesh.mFaces[g].mCenter).GetLength();
    }
  }
}

// Compaction with the recorded pairs scanned for every link.
void LiteralCompactFaces(ZCNavMesh& ioMesh)
{
  // Links to inactive faces are cut while the indices still name the original faces; after the
  // moves below, the same index may hold another face. The edge index and distance stay as they
  // were.
  for (ZCNavMeshFace& face : ioMesh.mFaces)
    for (ZCNavMeshFaceEdge& edge : face.mEdges)
      if (edge.mAdjecentFace != -1 && !ioMesh.mFaces[edge.mAdjecentFace].mIsActive)
        edge.mAdjecentFace = -1;
  // Takes the inactive faces off the end, so that the last face is an active one whenever the loop
  // below looks for a face to move.
  ioMesh.TrimInactiveFaces();
  std::vector<std::pair<int32, int32>> pairs;
  // The count is read again on each turn because the trims inside shorten the array.
  for (int32 k = 0; k < ioMesh.GetFaceCount(); ++k)
  {
    if (ioMesh.mFaces[k].mIsActive)
      continue;
    // Slot k is inactive and the last face is active, so last is greater than k and no face is
    // moved onto itself.
    const int32 last = ioMesh.GetFaceCount() - 1;
    ioMesh.mFaces[k] = ioMesh.mFaces[last];
    // The old slot is marked inactive so that the trim drops it, along with any inactive faces
    // just before it.
    ioMesh.mFaces[last].mIsActive = 0;
    pairs.push_back({last, k});
    ioMesh.TrimInactiveFaces();
  }
  for (ZCNavMeshFace& face : ioMesh.mFaces)
    for (ZCNavMeshFaceEdge& edge : face.mEdges)
      for (const auto& pair : pairs)
        if (pair.first == edge.mAdjecentFace)
        {
          // A face moves at most once: sources come down from the end and targets go up from the
          // start without meeting. So one match settles the link, and the new index is not the
          // source of another pair.
          edge.mAdjecentFace = pair.second;
          break;
        }
}

// A failed ASSERT leaves just this helper, not the test that called it, so the caller has to look
// for failures itself.
void ExpectSameMesh(const ZCNavMesh& inA, const ZCNavMesh& inB)
{
  ASSERT_EQ(inA.GetFaceCount(), inB.GetFaceCount());
  for (int32 f = 0; f < inA.GetFaceCount(); ++f)
  {
    const ZCNavMeshFace& a = inA.mFaces[f];
    const ZCNavMeshFace& b = inB.mFaces[f];
    // Fatal, because the loop below uses the edge indices of one face on the other.
    ASSERT_TRUE(a.mVertices == b.mVertices) << "face " << f;
    EXPECT_EQ(a.mIsActive, b.mIsActive);
    for (int32 e = 0; e < a.mEdges.GetLength(); ++e)
    {
      EXPECT_EQ(a.mEdges[e].mAdjecentFace, b.mEdges[e].mAdjecentFace) << "face " << f << " edge " << e;
      EXPECT_EQ(a.mEdges[e].mAdjecentFaceEdge, b.mEdges[e].mAdjecentFaceEdge) << "face " << f << " edge " << e;
      // Compared exactly, without a tolerance: both ways of linking must arrive at the same float.
      EXPECT_EQ(a.mEdges[e].mAdjecentFaceDistance, b.mEdges[e].mAdjecentFaceDistance);
    }
  }
}

// A random mesh of triangles over a few shared vertices (so edges are shared by two or more
// faces, both ways round), some faces inactive.
void MakeRandomMesh(ZCNavMesh& outMesh, uint32 inSeed)
{
  ZTNavRandom random(inSeed);
  // 4 to 11 vertices for up to 30 triangles, so many triangles have to share edges.
  const int32 vertexCount = 4 + random.Below(8);
  for (int32 v = 0; v < vertexCount; ++v)
    ZTAddNavVertex(outMesh, random.Unit() * 100.0f, random.Unit() * 100.0f, random.Unit());
  const int32 faceCount = 1 + random.Below(30);
  for (int32 f = 0; f < faceCount; ++f)
  {
    int32 a = random.Below(vertexCount);
    // The step from a is 1 to vertexCount - 1, so b is never a. With 4 vertices, a = 3 and a draw
    // of 2 give (3 + 1 + 2) % 4 = 2.
    int32 b = (a + 1 + random.Below(vertexCount - 1)) % vertexCount;
    int32 c = random.Below(vertexCount);
    // Steps on past a and b. It ends because there are at least four vertices.
    while (c == a || c == b)
      c = (c + 1) % vertexCount;
    ZTAddNavFace(outMesh, {a, b, c});
  }
  // About one face in four is switched off. No links are made here: the caller does that once the
  // active flags are set.
  for (ZCNavMeshFace& face : outMesh.mFaces)
    face.mIsActive = random.Below(4) != 0;
}
}  // namespace

TEST(NavMeshFaceTest, SquareFaceGetsItsDerivedValues)
{
  ZCNavMesh mesh;
  // The corners go counter-clockwise seen from +z, which is why the normal expected below points
  // up.
  ZTAddNavVertex(mesh, 100, 100);
  ZTAddNavVertex(mesh, -100, 100);
  ZTAddNavVertex(mesh, -100, -100);
  ZTAddNavVertex(mesh, 100, -100);
  const int32 face = ZTAddNavFace(mesh, {0, 1, 2, 3});
  const ZCNavMeshFace& square = mesh.mFaces[face];
  EXPECT_EQ(face, 0);
  EXPECT_TRUE(square.mCenter.IsAlmostEqual(ZCVector3(0, 0, 0), 1e-6f));
  // The sides are 200 long and lie 100 from the centre, so the radius and each half length are
  // both 100.
  EXPECT_FLOAT_EQ(square.mIncircleRadius, 100.0f);
  for (const ZCNavMeshFaceEdge& edge : square.mEdges)
  {
    EXPECT_FLOAT_EQ(edge.mHalfLength, 100.0f);
    // AddFace alone links nothing: the edges stay borders until RebuildAdjacency runs.
    EXPECT_EQ(edge.mAdjecentFace, -1);
    EXPECT_EQ(edge.mAdjecentFaceEdge, -1);
    EXPECT_EQ(edge.mAdjecentFaceDistance, 0.0f);
  }
  EXPECT_TRUE(square.mNormal.IsAlmostEqual(ZCVector3(0, 0, 1), 1e-6f));
  EXPECT_EQ(square.mIsActive, 1);
  // The flag takes four bytes, not the single byte of a usual bool.
  EXPECT_EQ(sizeof(square.mIsActive), 4u);
}

TEST(NavMeshFaceTest, NormalComesFromTheFirstVertexLeavingTheLine)
{
  struct Case
  {
    const char* mName;
    std::vector<ZCVector3> mPoints;
    bool mWritten;
    ZCVector3 mNormal;
  };
  // In the second case the edge turns back along the first, so the direction comes from (1, -1,
  // 0): crossed with +x it gives -z. The last two cases never leave the line and have no normal.
  const Case cases[] = {
      {"first three collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, true, {0, 0, 1}},
      {"edge back along the first", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, -1, 0}}, true, {0, 0, -1}},
      {"clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, true, {0, 0, -1}},
      {"all collinear", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {7, 0, 0}}, false, {9, 9, 9}},
      {"two vertices", {{0, 0, 0}, {1, 0, 0}}, false, {9, 9, 9}},
  };
  for (const Case& c : cases)
  {
    ZCNavMesh mesh;
    // Only the vertex list is filled and the face is never added to the mesh, so the normal comes
    // from the locations alone.
    ZCNavMeshFace face;
    for (const ZCVector3& p : c.mPoints)
    {
      face.mVertices.Append(ZTAddNavVertex(mesh, p.mX, p.mY, p.mZ));
    }
    // No unit vector has these values, so finding them unchanged shows that nothing was written.
    ZCVector3 normal(9, 9, 9);
    face.ComputeNormal(mesh, normal);
    EXPECT_TRUE(normal.IsAlmostEqual(c.mNormal, 1e-6f)) << c.mName;
  }
}

TEST(NavMeshFaceTest, CornerVerticesAndTransformedLocations)
{
  ZCNavMesh mesh;
  ZTAddNavVertex(mesh, 0, 0);
  ZTAddNavVertex(mesh, 50, 0);
  ZTAddNavVertex(mesh, 100, 0);
  ZTAddNavVertex(mesh, 100, 100);
  ZTAddNavFace(mesh, {0, 1, 2, 3});
  const ZCNavMeshFace& face = mesh.mFaces[0];
  EXPECT_TRUE(face.IsCornerVertex(mesh, 0));
  // Vertex 1 at (50, 0) lies on the straight line between its neighbours, so it is no corner.
  EXPECT_FALSE(face.IsCornerVertex(mesh, 1));
  EXPECT_TRUE(face.IsCornerVertex(mesh, 2));
  ZUArray<ZCVector3> points;
  // The translation (5, 6, 7) stands in the fourth column; vertex 3 goes from (100, 100, 0) to
  // (105, 106, 7).
  const ZCMatrix shift(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1);
  face.AppendTransformedVertexLocations(mesh, shift, points);
  ASSERT_EQ(points.GetLength(), 4);
  EXPECT_TRUE(points[3].IsAlmostEqual(ZCVector3(105, 106, 7), 1e-6f));
  const ZCBox3 box = face.GetBoundingBox(mesh);
  EXPECT_TRUE(box.mMax.IsAlmostEqual(ZCVector3(100, 100, 0), 0.0f));
  // A face without vertices gets a box whose maximum is zero.
  EXPECT_TRUE(ZCNavMeshFace().GetBoundingBox(mesh).mMax.IsAlmostEqual(ZCVector3(0, 0, 0), 0.0f));
}

TEST(NavMeshTest, TwoSquaresLinkThroughTheSharedEdge)
{
  ZCNavMesh mesh;
  ZTMakeTwoSquares(mesh);
  // Edge 1 of face 0 runs from vertex 1 to 2 and edge 3 of face 1 from 2 to 1: the same side,
  // walked in opposite directions.
  EXPECT_EQ(mesh.mFaces[0].mEdges[1].mAdjecentFace, 1);
  EXPECT_EQ(mesh.mFaces[0].mEdges[1].mAdjecentFaceEdge, 3);
  EXPECT_EQ(mesh.mFaces[1].mEdges[3].mAdjecentFace, 0);
  EXPECT_EQ(mesh.mFaces[1].mEdges[3].mAdjecentFaceEdge, 1);
  EXPECT_FLOAT_EQ(mesh.mFaces[1].mEdges[3].mAdjecentFaceDistance, 100.0f);
  EXPECT_TRUE(mesh.Validate(1));
}

TEST(NavMeshTest, FindFaceWithEdgeTakesTheFirstActiveFace)
{
  ZCNavMesh mesh;
  ZTMakeTwoSquares(mesh);
  // Its edge 0 also runs from 2 to 1, so two faces besides face 0 now have this side.
  ZTAddNavFace(mesh, {2, 1, 4});
  int32 face = 0;
  int32 edge = 0;
  // Face 0 is left out, and of the other two the lower index wins.
  mesh.FindFaceWithEdge(2, 1, 0, face, edge);
  EXPECT_EQ(face, 1);
  EXPECT_EQ(edge, 3);
  mesh.mFaces[1].mIsActive = 0;
  mesh.FindFaceWithEdge(2, 1, 0, face, edge);
  EXPECT_EQ(face, 2);
  EXPECT_EQ(edge, 0);
  // With -1 no face is left out. Vertices 0 and 5 share no edge, so both results are overwritten
  // with -1.
  mesh.FindFaceWithEdge(0, 5, -1, face, edge);
  EXPECT_EQ(face, -1);
  EXPECT_EQ(edge, -1);
}

TEST(NavMeshTest, TableLinksAndCompactionMatchTheLiteralScans)
{
  for (uint32 seed = 1; seed <= 50; ++seed)
  {
    ZCNavMesh fast;
    MakeRandomMesh(fast, seed);
    // Copied before any links are made, so both meshes start from the same state.
    ZCNavMesh literal = fast;
    fast.RebuildAdjacency();
    LiteralRebuildAdjacency(literal);
    ExpectSameMesh(fast, literal);
    fast.CompactFaces();
    LiteralCompactFaces(literal);
    ExpectSameMesh(fast, literal);
    // Stops at the first bad seed and names it; the generator gives the same mesh for that seed on
    // each run.
    if (testing::Test::HasFailure())
    {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

TEST(NavMeshTest, CompactFacesMovesTheLastFaceIntoEachHole)
{
  // Faces A B C D in a row, each linked to its neighbours; B and D inactive.
  ZCNavMesh mesh;
  for (int32 i = 0; i <= 4; ++i)
  {
    // Column i has vertex 2i at y 0 and 2i + 1 at y 10, so face i takes its corners from columns i
    // and i + 1.
    ZTAddNavVertex(mesh, float(i) * 10, 0);
    ZTAddNavVertex(mesh, float(i) * 10, 10);
  }
  for (int32 i = 0; i < 4; ++i)
    ZTAddNavFace(mesh, {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  mesh.RebuildAdjacency();
  // Kept from before the compaction: D is trimmed off the end and C moves from slot 2 to slot 1,
  // so its centre is how it is recognised there.
  const ZCVector3 centerC = mesh.mFaces[2].mCenter;
  mesh.mFaces[1].mIsActive = 0;
  mesh.mFaces[3].mIsActive = 0;
  mesh.CompactFaces();
  ASSERT_EQ(mesh.GetFaceCount(), 2);
  EXPECT_TRUE(mesh.mFaces[1].mCenter == centerC);
  for (const ZCNavMeshFace& face : mesh.mFaces)
    for (const ZCNavMeshFaceEdge& edge : face.mEdges)
      EXPECT_EQ(edge.mAdjecentFace, -1);
  // A link to a moved face follows it.
  ZCNavMesh linked;
  ZTMakeTwoSquares(linked);
  ZTAddNavFace(linked, {0, 1, 4});
  linked.mFaces[2].mIsActive = 0;
  // Makes the order active, inactive, inactive, active, with the second square now in slot 3 and
  // face 0 linked to it by hand. Compaction moves 3 into 1, drops the rest, and must turn the link
  // from 3 into 1.
  linked.mFaces.Append(linked.mFaces[1]);
  linked.mFaces[1].mIsActive = 0;
  linked.mFaces[0].mEdges[1].mAdjecentFace = 3;
  linked.CompactFaces();
  ASSERT_EQ(linked.GetFaceCount(), 2);
  EXPECT_EQ(linked.mFaces[0].mEdges[1].mAdjecentFace, 1);
}

TEST(NavMeshTest, SplitEdgeKeepsTheLinksSymmetric)
{
  ZCNavMesh mesh;
  ZTMakeTwoSquares(mesh);
  const int32 mid = ZTAddNavVertex(mesh, 100, 50);
  // The new vertex follows the edge's first one in each face: slot 2 in F, and slot 4 in G, whose
  // edge 3 closes the outline. F's edges 1 and 2 then meet G's 4 and 3, crosswise because the
  // faces walk the side in opposite directions.
  mesh.SplitEdge(0, 1, mid);
  const ZCNavMeshFace& f = mesh.mFaces[0];
  const ZCNavMeshFace& g = mesh.mFaces[1];
  ASSERT_EQ(f.mVertices.GetLength(), 5);
  ASSERT_EQ(g.mVertices.GetLength(), 5);
  EXPECT_EQ(f.mVertices[2], mid);
  EXPECT_EQ(g.mVertices[4], mid);
  EXPECT_EQ(f.mEdges[1].mAdjecentFace, 1);
  EXPECT_EQ(f.mEdges[1].mAdjecentFaceEdge, 4);
  EXPECT_EQ(f.mEdges[2].mAdjecentFaceEdge, 3);
  EXPECT_EQ(g.mEdges[3].mAdjecentFaceEdge, 2);
  EXPECT_EQ(g.mEdges[4].mAdjecentFaceEdge, 1);
  // The side of 100 becomes two of 50, so the half length is 25.
  EXPECT_FLOAT_EQ(f.mEdges[1].mHalfLength, 25.0f);
  EXPECT_FLOAT_EQ(g.mEdges[3].mHalfLength, 25.0f);
  // The centres move with the new vertex; once recomputed both faces validate.
  for (ZCNavMeshFace& face : mesh.mFaces)
  {
    face.ComputeCenter(mesh);
    face.ComputeIncircleRadius(mesh);
  }
  // Link distances are measured between face centres, so this waits until the loop has set both.
  mesh.RecomputeEdgeMetrics(false);
  EXPECT_TRUE(mesh.Validate(1));
  // Without a neighbour both new edges are borders.
  const int32 corner = ZTAddNavVertex(mesh, 50, 0);
  // Splits the bottom edge of F, which has no neighbour. The shared edges 1 and 2 of F become 2
  // and 3.
  mesh.SplitEdge(0, 0, corner);
  EXPECT_EQ(mesh.mFaces[0].mEdges[0].mAdjecentFace, -1);
  EXPECT_EQ(mesh.mFaces[0].mEdges[1].mAdjecentFace, -1);
  // The shared edges moved along in F: G's links follow them.
  EXPECT_EQ(mesh.mFaces[1].mEdges[3].mAdjecentFaceEdge, 3);
  EXPECT_EQ(mesh.mFaces[1].mEdges[4].mAdjecentFaceEdge, 2);
}

TEST(NavMeshTest, ClearEmptiesTheTreeButKeepsTheClassLists)
{
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 4, 4, 10, 0, 1);
  mesh.BuildQuadTree();
  // An empty entry is enough, since only the list's length is checked after the clear.
  mesh.mIgnoreObstacleByClass.Append(nullptr);
  // Without this the check after Clear could pass on a tree that was never built.
  ASSERT_FALSE(mesh.mQuadTree.IsEmpty());
  mesh.Clear();
  EXPECT_EQ(mesh.GetFaceCount(), 0);
  EXPECT_TRUE(mesh.mVertices.IsEmpty());
  EXPECT_TRUE(mesh.mQuadTree.IsEmpty());
  EXPECT_EQ(mesh.mIgnoreObstacleByClass.GetLength(), 1);
  // Both start at values other than the expected ones, so the search has to write them even in an
  // empty mesh. The point lies inside the first cell of the old grid.
  int32 face = 0;
  int32 inside = 1;
  mesh.FindFace(ZCVector3(5, 5, 0), face, inside, 0.0f, nullptr, 0);
  EXPECT_EQ(face, -1);
  EXPECT_EQ(inside, 0);
}

TEST(NavMeshTest, TrimAndCountSkipInactiveFaces)
{
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 3, 1, 10, 0, 1);
  // The two inactive faces are at the end, so trimming alone removes them and no face has to move.
  mesh.mFaces[1].mIsActive = 0;
  mesh.mFaces[2].mIsActive = 0;
  EXPECT_EQ(mesh.CountActiveFaces(), 1);
  mesh.TrimInactiveFaces();
  EXPECT_EQ(mesh.GetFaceCount(), 1);
  EXPECT_EQ(mesh.FindFaceWithCenter(mesh.mFaces[0], mesh.mFaces), 0);
  // The copy is appended behind the one face left, hence index 1.
  const int32 copy = mesh.AddFaceCopy(mesh.mFaces[0]);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(mesh.mFaces[1].mShouldNotOptimizeOutFace, 0);
}
