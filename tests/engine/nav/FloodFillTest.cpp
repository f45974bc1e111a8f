// The flat triangle flood fill: the grid, its reach, what blocks a triangle, and the mesh it
// leaves once merged.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/world/StockEntities.h"
#include "tests/engine/nav/NavBuildFixture.h"

namespace
{
class NavFloodFillTest : public ZTNavBuildTest
{
protected:
  // Build method 1 selects the flood fill. The triangles' edge is the minimum radius times the
  // square root of 3: a radius of 2 / sqrt(3) gives edge 2 and area sqrt(3), and a radius of 2
  // gives an edge of about 3.46.
  void UseFill(float inRadiusMin, float inBound)
  {
    Builder().mBuildMethod = 1;
    Builder().mFlatTriangleFloodFill.mFaceIncircleRadiusMin = inRadiusMin;
    Builder().mFlatTriangleFloodFill.mMeshBoundingRadius = inBound;
  }
};

TEST_F(NavFloodFillTest, TheGridCornersAndNeighbours)
{
  // Zeroed, the cell is at (0, 0), where the triangle points up. With edge 2 its height is
  // sqrt(3), so the third corner is half an edge along and one height up.
  ZCNMBFloodFillFaceInfo cell = {};
  const float l = 2.0f;
  const float h = std::sqrt(3.0f);
  const ZCVector3 origin(10, 20, 5);
  const ZCVector3 up[3] = {ZCVector3(10, 20, 5), ZCVector3(12, 20, 5), ZCVector3(11, 20 + h, 5)};
  for (int32 i = 0; i < 3; ++i)
    EXPECT_TRUE(cell.GetCornerLocation(i, origin, l, h).IsAlmostEqual(up[i])) << i;
  // Neighbours across edges 0, 1, 2 of an up triangle; both touch through the same edge number.
  struct Row
  {
    int32 mX, mY, mEdge, mCornerOfZero, mMatch;
  } rows[] = {{0, -1, 0, 0, 1}, {1, 0, 1, 1, 2}, {-1, 0, 2, 0, 2}, {2, 0, -1, 1, 0}, {0, 1, -1, 0, -1}};
  // The last two rows are no neighbours. (2, 0) is the next up triangle and touches only at corner
  // 1, which is its own corner 0. (0, 1) touches only at corner 2, so corner 0 has no match there
  // and the answer is -1.
  for (const Row& row : rows)
  {
    ZCNMBFloodFillFaceInfo other = {};
    other.mX = row.mX;
    other.mY = row.mY;
    EXPECT_EQ(cell.GetSharedEdge(other), row.mEdge) << row.mX << "," << row.mY;
    if (row.mEdge >= 0)
    {
      EXPECT_EQ(other.GetSharedEdge(cell), row.mEdge);
    }
    EXPECT_EQ(cell.GetMatchingCorner(row.mCornerOfZero, other), row.mMatch) << row.mX << "," << row.mY;
  }
}

TEST_F(NavFloodFillTest, TheBoundRadiusLimitsTheGrid)
{
  struct Row
  {
    const char* mName;
    float mBound;
    float mArea;  // of the merged mesh, in units of the first triangle's
    int32 mExactFaces;
  } rows[] = {
      {"below one edge", 1.9f, 1, 1},
      // The six triangles round the first corner reach distance 2 exactly: they are accepted.
      {"exactly one edge", 2.0f, 6, -1},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mName);
    UseFill(2.0f / std::sqrt(3.0f), row.mBound);
    Build();
    // The area of an equilateral triangle with edge 2. The second row thus expects a hexagon of 6
    // * sqrt(3), while the first keeps the starting triangle although its own corners lie beyond
    // the bound.
    const float triangle = std::sqrt(3.0f);
    // A negative count leaves the number of faces open, since only the area of the merged hexagon
    // is fixed here and not how it is divided.
    if (row.mExactFaces >= 0)
    {
      EXPECT_EQ(Mesh().GetFaceCount(), row.mExactFaces);
    }
    EXPECT_NEAR(TotalArea(), row.mArea * triangle, 0.001f);
    EXPECT_TRUE(Mesh().mQuadTree.IsEmpty());
    ExpectSound({});
  }
}

TEST_F(NavFloodFillTest, BlocksLeaveHolesTheGridClosesAround)
{
  UseFill(2.0f, 40.0f);
  AddBlock(15, -5, 25, 5);
  // Under the first triangle only: never tested.
  AddBlock(1.4f, 0.8f, 2.0f, 1.2f);
  Build();
  ExpectSound({ZCBox3(15, -5, -10, 25, 5, 10)});
  // Faces are linked all round the hole: the mesh is one piece.
  std::vector<bool> seen(size_t(Mesh().GetFaceCount()), false);
  // Walks the neighbour links from face 0. A face still unseen at the end would be cut off from
  // the rest, and no path could reach it.
  std::vector<int32> pending = {0};
  seen[0] = true;
  while (!pending.empty())
  {
    const int32 f = pending.back();
    pending.pop_back();
    for (const ZCNavMeshFaceEdge& edge : Mesh().mFaces[f].mEdges)
      if (edge.mAdjecentFace >= 0 && !seen[size_t(edge.mAdjecentFace)])
      {
        seen[size_t(edge.mAdjecentFace)] = true;
        pending.push_back(edge.mAdjecentFace);
      }
  }
  for (size_t f = 0; f < seen.size(); ++f)
    EXPECT_TRUE(seen[f]) << f;
  // A point inside the first triangle is on the mesh, the block's middle is not.
  int32 face = -1, inside = 0, edge = -1;
  // The point is close to the centre of the first triangle and under the small block as well.
  // Finding it on the mesh shows that the starting triangle is kept without a test.
  Mesh().FindFaceBruteForce(ZCVector3(1.7f, 1.0f, 0), face, inside, edge, -1.0f, nullptr, 0);
  EXPECT_EQ(inside, 1);
  Mesh().FindFaceBruteForce(ZCVector3(20, 0, 0), face, inside, edge, -1.0f, nullptr, 0);
  EXPECT_EQ(inside, 0);
}

TEST_F(NavFloodFillTest, OwnersDecideWhetherATouchingDonkBlocks)
{
  struct Row
  {
    const char* mName;
    bool mIgnoreListed;
    bool mStoreListed;
    bool mCanBlock;
    bool mBlocks;
  } rows[] = {
      {"an obstacle", false, false, true, true},
      {"an entity that cannot block, no ignore list", false, false, false, true},
      {"an ignored class", true, false, true, false},
      {"a stored class", false, true, true, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mName);
    // The mesh outlives a row, so a class listed by the row before would otherwise decide this one
    // too.
    Mesh().mIgnoreObstacleByClass.Clear();
    Mesh().mStoreEntityByClass.Clear();
    if (row.mIgnoreListed)
      Mesh().mIgnoreObstacleByClass.Append(ZENavMeshBlockingEntity::sClass);
    if (row.mStoreListed)
      Mesh().mStoreEntityByClass.Append(ZENavMeshBlockingEntity::sClass);
    ZEEntity* entity = AddEntityBlock(ZENavMeshBlockingEntity::sClass, 15, -5, 25, 5);
    entity->mCanBlock = row.mCanBlock ? 1 : 0;
    UseFill(2.0f, 40.0f);
    Build();
    const float area = TotalArea();
    float full = 0.0f;
    bool listed = false;
    for (const ZCNavMeshFace& face : Mesh().mFaces)
      listed = listed || face.mEntities.Contains(entity);
    EXPECT_EQ(listed, row.mStoreListed);
    // The second build, without the block, gives the full area to compare with. Removing the donk
    // also clears the world for the next row.
    entity->mMainDonk->RemoveFromWorld();
    Build();
    full = TotalArea();
    // One triangle here covers about 5.2, so a block that takes even a single one exceeds the
    // margin of 1, while rounding stays below it.
    EXPECT_EQ(area < full - 1.0f, row.mBlocks) << area << " of " << full;
  }
}

TEST_F(NavFloodFillTest, AMeshThatIsNotEmptyIsClearedFirst)
{
  ZTMakeTwoSquares(Mesh());
  UseFill(2.0f / std::sqrt(3.0f), 1.0f);
  Build(0);
  // The bound of 1 is below the edge of 2, so only the starting triangle is left. One face and
  // three vertices show that nothing of the two squares survived.
  ASSERT_EQ(Mesh().GetFaceCount(), 1);
  ASSERT_EQ(Mesh().mVertices.GetLength(), 3);
  EXPECT_TRUE(Mesh().mFaces[0].GetVertexLocation(Mesh(), 1).IsAlmostEqual(ZCVector3(2, 0, 0)));
}
}  // namespace
