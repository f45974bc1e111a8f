// The nav mesh's quad tree: the root cell, the split order, the overlap test, the descent rule,
// and the depth bound that ends the splitting around a point many faces share.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/NavMesh.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
int32 MaxDepth(const ZCNavMesh& inMesh, int32 inNode, int32 inDepth, int32& ioLargestLeaf)
{
  const ZCNavMeshQuadTreeNode& node = inMesh.mQuadTree[inNode];
  if (node.mChildNodes.IsEmpty())
  {
    ioLargestLeaf = ioLargestLeaf > node.mFaceIndex.GetLength() ? ioLargestLeaf : node.mFaceIndex.GetLength();
    return inDepth;
  }
  int32 deepest = inDepth;
  for (int32 child : node.mChildNodes)
  {
    const int32 d = MaxDepth(inMesh, child, inDepth + 1, ioLargestLeaf);
    deepest = d > deepest ? d : deepest;
  }
  return deepest;
}
}  // namespace

TEST(NavMeshQuadTreeTest, FiveFacesMakeOneLeaf)
{
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 5, 1, 10, 0, 1);
  mesh.BuildQuadTree();
  ASSERT_EQ(mesh.mQuadTree.GetLength(), 1);
  const ZUArray<int32>& faces = mesh.mQuadTree[0].mFaceIndex;
  ASSERT_EQ(faces.GetLength(), 5);
  for (int32 i = 0; i < 5; ++i)
    EXPECT_EQ(faces[i], i);
  const ZCRect cell = mesh.GetRootCell();
  EXPECT_EQ(cell.mTopLeft.mX, 50.0f);
  EXPECT_EQ(cell.mTopLeft.mY, 10.0f);
  EXPECT_EQ(cell.mBottomRight.mX, 0.0f);
  EXPECT_EQ(cell.mBottomRight.mY, 0.0f);
}

TEST(NavMeshQuadTreeTest, TheHalfWithLargerCoordinatesComesFirst)
{
  // Six cells along x over 0..60: the root halves at 30; faces touching 30 go to both halves.
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 6, 1, 10, 0, 1);
  mesh.BuildQuadTree();
  const ZCNavMeshQuadTreeNode& root = mesh.mQuadTree[0];
  EXPECT_EQ(root.mDividePoint, 30.0f);
  ASSERT_EQ(root.mChildNodes.GetLength(), 2);
  EXPECT_EQ(root.mChildNodes[0], 1);
  EXPECT_EQ(root.mChildNodes[1], 2);
  const ZUArray<int32>& upper = mesh.mQuadTree[1].mFaceIndex;
  const ZUArray<int32>& lower = mesh.mQuadTree[2].mFaceIndex;
  ASSERT_EQ(upper.GetLength(), 4);
  ASSERT_EQ(lower.GetLength(), 4);
  EXPECT_EQ(upper[0], 2);
  EXPECT_EQ(upper[3], 5);
  EXPECT_EQ(lower[0], 0);
  EXPECT_EQ(lower[3], 3);
  // On the divide point: the first child; just below: the last.
  EXPECT_EQ(mesh.FindLeaf(ZCVector3(30, 5, 0)), 1);
  EXPECT_EQ(mesh.FindLeaf(ZCVector3(29.99f, 5, 0)), 2);
}

TEST(NavMeshQuadTreeTest, AOneChildNodeDescendsIntoItsOnlyChild)
{
  // A lone vertex far out widens the root cell: every face lies in the lower half.
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 6, 1, 10, 0, 1);
  ZTAddNavVertex(mesh, 1000, 0);
  mesh.BuildQuadTree();
  const ZCNavMeshQuadTreeNode& root = mesh.mQuadTree[0];
  EXPECT_EQ(root.mDividePoint, 500.0f);
  ASSERT_EQ(root.mChildNodes.GetLength(), 1);
  // Either side of the divide point goes on into the one child.
  const int32 leaf = mesh.FindLeaf(ZCVector3(600, 5, 0));
  EXPECT_GT(leaf, 0);
  EXPECT_FALSE(mesh.mQuadTree[leaf].mFaceIndex.IsEmpty());
  int32 face = -1;
  int32 inside = 0;
  mesh.FindFace(ZCVector3(12, 4, 0), face, inside, 0.0f, nullptr, 0);
  EXPECT_EQ(face, 1);
  EXPECT_EQ(inside, 1);
}

TEST(NavMeshQuadTreeTest, SplittingStopsAroundAPointManyFacesShare)
{
  // Eight triangles around the origin overlap every cell that touches it.
  ZCNavMesh mesh;
  const int32 center = ZTAddNavVertex(mesh, 0, 0);
  for (int32 i = 0; i < 8; ++i)
  {
    const float angle = float(i) * 0.785398f;
    ZTAddNavVertex(mesh, 10.0f * std::cos(angle), 10.0f * std::sin(angle));
  }
  for (int32 i = 0; i < 8; ++i)
    ZTAddNavFace(mesh, {center, 1 + i, 1 + (i + 1) % 8});
  mesh.BuildQuadTree();
  int32 largestLeaf = 0;
  EXPECT_EQ(MaxDepth(mesh, 0, 0, largestLeaf), kNavMeshQuadTreeMaxDepth);
  EXPECT_GT(largestLeaf, 5);
  int32 face = -1;
  int32 inside = 0;
  mesh.FindFace(ZCVector3(1.0f, 0.4f, 0), face, inside, 0.0f, nullptr, 0);
  EXPECT_EQ(face, 0);
  EXPECT_EQ(inside, 1);
}

TEST(NavMeshQuadTreeTest, OverlapIsASeparatingAxisTestWhereTouchingCounts)
{
  ZCNavMesh mesh;
  ZTAddNavVertex(mesh, 0, 0);
  ZTAddNavVertex(mesh, 10, 0);
  ZTAddNavVertex(mesh, 0, 10);
  ZTAddNavFace(mesh, {0, 1, 2});
  struct Case
  {
    const char* mName;
    ZCRect mRect;  // first corner (largest x, largest y), then the smallest
    bool mOverlaps;
  };
  const Case cases[] = {
      {"inside", ZCRect(3, 3, 1, 1), true},
      {"touching the left edge", ZCRect(0, 5, -5, 1), true},
      {"left of it", ZCRect(-1, 5, -5, 1), false},
      {"beyond the diagonal, inside the box", ZCRect(10, 10, 6, 6), false},
      {"touching the diagonal", ZCRect(10, 10, 5, 5), true},
      {"around it", ZCRect(20, 20, -20, -20), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mesh.FaceOverlapsRect(0, c.mRect), c.mOverlaps) << c.mName;
}
