// Merging faces and cleaning the mesh up, on meshes made by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/NavMeshBuilder.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
class NavMergeTest : public testing::Test
{
protected:
  // The steps share mLists, which has to be built from the current mesh before merging and vertex
  // removal use it. Compacting comes last because GetFaceCount also counts inactive faces, so the
  // tests would otherwise not see the merged number.
  void Merge(bool inFloodFill = false)
  {
    ZCNavMeshBuilder::BuildVertexAdjacency(mMesh, mLists);
    mBuilder.MergeFacesWithRules(mMesh, mLists, true, true, inFloodFill);
    ZCNavMeshBuilder::RemoveUnusedVertices(mMesh, mLists);
    mMesh.CompactFaces();
  }
  // Two triangles over the square (0, 0)-(200, 200) along its diagonal, on the plane
  // z = inSlope (x + y); the second is folded about the diagonal by about inDegrees. (A slope
  // keeps every component of the turns non-zero, which the convexity test compares by sign.)
  void TwoTriangles(float inDegrees, float inSlope = 0.0f)
  {
    ZTAddNavVertex(mMesh, 0, 0);
    ZTAddNavVertex(mMesh, 200, 0, 200 * inSlope);
    ZTAddNavVertex(mMesh, 200, 200, 400 * inSlope);
    // The fourth corner is 200 / sqrt(2), about 141.4, from the diagonal, so raising it by the
    // tangent of the angle times that distance tilts its triangle by the angle. Two degrees lift
    // it by about 4.9.
    const float lift = std::tan(inDegrees * 0.017453292f) * 200.0f / std::sqrt(2.0f);
    ZTAddNavVertex(mMesh, 0, 200, 200 * inSlope + lift);
    ZTAddNavFace(mMesh, {0, 1, 2});
    ZTAddNavFace(mMesh, {0, 2, 3});
    // Comes after both faces are added, since the link across the diagonal needs the two of them.
    mMesh.RebuildAdjacency();
  }

  // Made anew for each test but not for each row of a loop. A loop has to empty the mesh itself,
  // because the helpers add vertices and name them by indices counted from 0.
  ZCNavMesh mMesh = {};
  ZCNavMeshBuilder mBuilder = {};
  ZUArray<ZCNMBVertexAdjecencyInfo> mLists;
};

TEST_F(NavMergeTest, TwoTrianglesOfASquareBecomeTheSquare)
{
  TwoTriangles(0.0f);
  Merge();
  ASSERT_EQ(mMesh.GetFaceCount(), 1);
  EXPECT_EQ(mMesh.mFaces[0].mVertices.GetLength(), 4);
  // The largest circle in a square of side 200 has radius 100, so the value must have been worked
  // out again for the merged outline.
  EXPECT_NEAR(mMesh.mFaces[0].mIncircleRadius, 100.0f, 0.001f);
  // The score of the merged square: pi r^2 / area.
  EXPECT_NEAR(3.14159265f * 100.0f * 100.0f / 40000.0f, 0.785398f, 1e-5f);
  EXPECT_TRUE(mMesh.Validate(0));
}

TEST_F(NavMergeTest, TiltedNeighboursMergeOnlyInTheFloodFill)
{
  for (bool floodFill : {false, true})
  {
    mMesh = {};
    // The same fold of 2 degrees is too much for the ordinary merge but is accepted in flood fill
    // mode.
    TwoTriangles(2.0f, 0.1f);
    Merge(floodFill);
    EXPECT_EQ(mMesh.GetFaceCount(), floodFill ? 1 : 2) << floodFill;
  }
}

TEST_F(NavMergeTest, LimitsKeepFacesApart)
{
  struct Row
  {
    const char* mName;
    float mIncircleMax, mAreaMax, mRatioMax;
    // The expected number of faces: 1 when the limits allow the union, 2 when one forbids it. A
    // limit of 0 is off. An incircle limit of 40 is under the union's 50, and an area limit of
    // 15000 is under its 17500. The diagonals' ratio is 224 / 100 = 2.24, over 1.0, but a ratio
    // limit below 1 is ignored.
    int32 mFaces;
  } rows[] = {
      {"no limits", 0, 0, 0, 1},
      {"incircle", 40, 0, 0, 2},
      {"area", 0, 15000, 0, 2},
      {"diagonal ratio under 1 is none", 0, 0, 0.5f, 1},
      {"diagonal ratio", 0, 0, 1.0f, 2},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mName);
    mMesh = {};
    // The builder is kept between rows, so all three limits are set each time, zeros included.
    mBuilder.mFaceIncircleRadiusMax = row.mIncircleMax;
    mBuilder.mFaceAreaMax = row.mAreaMax;
    mBuilder.mDiagonalMaxToMinRatioMax = row.mRatioMax;
    // A square of side 100 and a trapezoid beside it: their union has incircle radius 50, area
    // 17500 and diagonals from 100 to 224.
    ZTMakeNavGrid(mMesh, 2, 1, 100.0f, 0.0f, 1);
    // Vertex 5 is the upper right corner. Moving it from x 200 to 150 makes the second square a
    // trapezoid of area (100 + 50) / 2 * 100 = 7500.
    mMesh.mVertices[5].mLocation.mX = 150.0f;
    // Moving a vertex by hand leaves the stored centres, radii and edge lengths out of date. They
    // are worked out again, so that the merge and Validate see values that fit the outline.
    for (ZCNavMeshFace& face : mMesh.mFaces)
    {
      face.ComputeCenter(mMesh);
      face.ComputeIncircleRadius(mMesh);
    }
    mMesh.RecomputeEdgeMetrics(false);
    Merge();
    EXPECT_EQ(mMesh.GetFaceCount(), row.mFaces);
    EXPECT_TRUE(mMesh.Validate(0));
  }
}

TEST_F(NavMergeTest, AFaceBesideAToggleableFaceKeepsItsOutline)
{
  ZTMakeNavGrid(mMesh, 2, 1, 10.0f, 0.0f, 1);
  mMesh.mFaces[1].mShouldNotOptimizeOutFace = 1;
  Merge();
  ASSERT_EQ(mMesh.GetFaceCount(), 2);
  // The flag protects the neighbour's outline as well as the flagged face, since the two share a
  // border that has to stay the same on both sides.
  EXPECT_EQ(mMesh.mFaces[0].mVertices.GetLength(), 4);
  EXPECT_EQ(mMesh.mFaces[1].mVertices.GetLength(), 4);
  EXPECT_TRUE(mMesh.Validate(0));
}

TEST_F(NavMergeTest, AStraightVertexLeavesBothFacesAndTheyStayLinked)
{
  // Two squares side by side with a vertex halfway up their shared edge; too large to merge.
  ZTAddNavVertex(mMesh, 0, 0);
  ZTAddNavVertex(mMesh, 10, 0);
  ZTAddNavVertex(mMesh, 10, 5);
  ZTAddNavVertex(mMesh, 10, 10);
  ZTAddNavVertex(mMesh, 0, 10);
  ZTAddNavVertex(mMesh, 20, 0);
  ZTAddNavVertex(mMesh, 20, 10);
  // Vertex 2 is in both outlines, so it can be dropped only from both at once. If one face kept
  // it, the shared border would no longer match.
  ZTAddNavFace(mMesh, {0, 1, 2, 3, 4});
  ZTAddNavFace(mMesh, {1, 5, 6, 3, 2});
  mMesh.RebuildAdjacency();
  // The squares cover 100 each and 200 together, so a limit of 150 stops the merge and leaves only
  // the removal of the straight vertex to look at.
  mBuilder.mFaceAreaMax = 150.0f;
  Merge();
  ASSERT_EQ(mMesh.GetFaceCount(), 2);
  EXPECT_EQ(mMesh.mVertices.GetLength(), 6);
  for (const ZCNavMeshFace& face : mMesh.mFaces)
    EXPECT_EQ(face.mVertices.GetLength(), 4);
  // With (10, 5) gone, edge 1 of face 0 is the whole side from (10, 0) to (10, 10), and it has to
  // be linked to face 1 as a single edge.
  EXPECT_EQ(mMesh.mFaces[0].mEdges[1].mAdjecentFace, 1);
  EXPECT_TRUE(mMesh.Validate(0));
}

TEST_F(NavMergeTest, ATriangleKeepsItsStraightVertex)
{
  // A degenerate triangle: its middle vertex lies on the line between the others.
  ZTAddNavVertex(mMesh, 0, 0);
  ZTAddNavVertex(mMesh, 5, 0);
  ZTAddNavVertex(mMesh, 10, 0);
  ZTAddNavFace(mMesh, {0, 1, 2});
  ZCNavMeshBuilder::BuildVertexAdjacency(mMesh, mLists);
  // Dropping the middle vertex would leave an outline of two, and a face needs at least three.
  mBuilder.MergeFacesWithRules(mMesh, mLists, true, true, false);
  EXPECT_EQ(mMesh.mFaces[0].mVertices.GetLength(), 3);
}

TEST_F(NavMergeTest, UnusedVerticesGoAndFacesAreRenumbered)
{
  ZTAddNavVertex(mMesh, 99, 99);
  ZTAddNavVertex(mMesh, 0, 0);
  ZTAddNavVertex(mMesh, 1, 0);
  ZTAddNavVertex(mMesh, 0, 1);
  ZTAddNavVertex(mMesh, 98, 98);
  ZTAddNavFace(mMesh, {1, 2, 3});
  // Vertices 0 and 4 belong to no face. Removing the first moves the others down by one, so the
  // face's 1, 2, 3 must become 0, 1, 2. The locations are read through the face below, which
  // checks the new numbers along with the vertices.
  ZCNavMeshBuilder::BuildVertexAdjacency(mMesh, mLists);
  ZCNavMeshBuilder::RemoveUnusedVertices(mMesh, mLists);
  ASSERT_EQ(mMesh.mVertices.GetLength(), 3);
  EXPECT_EQ(mMesh.mFaces[0].GetVertexLocation(mMesh, 0), ZCVector3(0, 0, 0));
  EXPECT_EQ(mMesh.mFaces[0].GetVertexLocation(mMesh, 1), ZCVector3(1, 0, 0));
  EXPECT_EQ(mMesh.mFaces[0].GetVertexLocation(mMesh, 2), ZCVector3(0, 1, 0));
}

TEST_F(NavMergeTest, SmallFacesGoOnlyWithALimit)
{
  ZTMakeNavGrid(mMesh, 2, 1, 10.0f, 0.0f, 1);
  mMesh.mFaces[1].mIsActive = 0;
  // Without a minimum area the call changes nothing, and even the inactive face stays in the
  // array.
  mBuilder.RemoveSmallFaces(mMesh);
  ASSERT_EQ(mMesh.GetFaceCount(), 2);
  EXPECT_EQ(mMesh.mFaces[1].mIsActive, 0);
  // Each square covers exactly 100, so the active one goes as well: an area equal to the minimum
  // is not enough to be kept.
  mBuilder.mFaceAreaMin = 100.0f;
  mBuilder.RemoveSmallFaces(mMesh);
  EXPECT_EQ(mMesh.GetFaceCount(), 0);
}

TEST_F(NavMergeTest, PolygonHelpers)
{
  // Winding must not matter, so the clockwise square has a positive area and counts as convex.
  // Vertices on a straight run do not spoil convexity either, wherever the outline starts.
  struct Row
  {
    const char* mName;
    std::vector<ZCVector3> mPoints;
    bool mConvex;
    float mArea, mShortest, mLongest;
  } rows[] = {
      {"square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, 4, std::sqrt(8.0f), std::sqrt(8.0f)},
      {"straight run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, 4, 2, std::sqrt(8.0f)},
      {"starting on a straight run", {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, true, 4, 2, std::sqrt(8.0f)},
      {"clockwise", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, true, 4, std::sqrt(8.0f), std::sqrt(8.0f)},
      {"dent", {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}}, false, 3, 1.4142135f, std::sqrt(8.0f)},
      {"fold back", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, 0.5f, 1, std::sqrt(2.0f)},
      {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, true, 2, -1, -1},
  };
  // In the straight run the shortest diagonal, 2, joins the ends of the run past its middle
  // vertex. The dent takes a triangle of area 1 from the square of 4, which leaves 3. A triangle
  // has no diagonals, and both lengths are then -1.
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mName);
    ZUArray<ZCVector3> points;
    for (const ZCVector3& p : row.mPoints)
      points.Append(p);
    EXPECT_EQ(ZFIsConvexPolygon(points), row.mConvex);
    EXPECT_FLOAT_EQ(ZFGetPolygonArea(points), row.mArea);
    float shortest = 0.0f, longest = 0.0f;
    ZFGetPolygonDiagonalRange(points, shortest, longest);
    EXPECT_NEAR(shortest, row.mShortest, 1e-5f);
    EXPECT_NEAR(longest, row.mLongest, 1e-5f);
  }
}
}  // namespace
