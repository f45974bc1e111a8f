// Face lookups: containment, the nearest reachable face through scripted sweeps, and the brute
// force scan that the lookup falls back on without a tree.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/physics/Octree.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// Answers each sweep by a rule on its move; a blocking hit is a hit on a donk without owner.
class ZTNavSweeps : public ZISweepOverride
{
public:
  // A copy of what a sweep was asked to do, taken on entry, so a test can check the request after
  // the lookup has returned and the sweep info is gone.
  struct Call
  {
    int32 mKind;
    uint32 mFlags;
    ZCVector3 mFrom;
    ZCVector3 mMove;
    float mRadius;
    float mDeltaTime;
    ZOVisibleDonk* mMainDonk;
  };
  // The rule gets the end point of the sweep, start plus move, and not the move itself. The
  // default blocks nothing, so a test that only counts sweeps need not set it.
  std::function<bool(const ZCVector3& inEnd)> mIsBlocked = [](const ZCVector3&) { return false; };
  std::vector<Call> mCalls;

  bool Sweep(int32 inShapeKind, ZCSweepInfo& ioSweep, uint32 inFlags) override
  {
    mCalls.push_back({inShapeKind, inFlags, ioSweep.mCurLocation, ioSweep.mDeltaMove, ioSweep.mRadius,
                      ioSweep.mDeltaTime, ioSweep.mMainDonk});
    // A sweep that is not blocked has to leave the hit list empty. Without the reset, a record
    // from an earlier sweep through the same info would still be there.
    ioSweep.mHits.Reset();
    if (!mIsBlocked(ioSweep.mCurLocation + ioSweep.mDeltaMove))
      return false;
    ZCHitRecord* hit = new (ioSweep.mHits.AddEmpty()) ZCHitRecord();
    hit->mHitDonk = nullptr;
    hit->mTParam = 0.5f;
    return true;
  }
};

class NavFindFaceTest : public testing::Test
{
protected:
  void SetUp() override { ZUDynOctreeNode::sSweepOverride = &mSweeps; }
  void TearDown() override
  {
    // The hook is a static pointer and mSweeps dies with the fixture, so a pointer left set would
    // dangle in the next test. The frame time is global too and goes back to zero for the same
    // reason.
    ZUDynOctreeNode::sSweepOverride = nullptr;
    gFrameDeltaTime = 0.0f;
  }

  // A square of side 2 from x = inX, y -1..1.
  static void AddSquare(ZCNavMesh& ioMesh, float inX)
  {
    // The corners run counter-clockwise from the lower left. The side from d back to a faces the
    // origin with its midpoint at (inX, 0), so for a positive inX the square is exactly inX away
    // from the origin.
    const int32 a = ZTAddNavVertex(ioMesh, inX, -1);
    const int32 b = ZTAddNavVertex(ioMesh, inX + 2, -1);
    const int32 c = ZTAddNavVertex(ioMesh, inX + 2, 1);
    const int32 d = ZTAddNavVertex(ioMesh, inX, 1);
    ZTAddNavFace(ioMesh, {a, b, c, d});
  }

  ZTNavSweeps mSweeps;
};
}  // namespace

TEST_F(NavFindFaceTest, APointInsideAFaceNeedsNoSweep)
{
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 10, 10, 10, 0, 1);
  mesh.BuildQuadTree();
  int32 face = -1;
  int32 inside = 0;
  // Column 5 of row 3 is face 3 * 10 + 5 = 35. Within that cell the point is at (3, 6), off the
  // diagonal along which a square's fan is split. The cell's centre would lie on that diagonal and
  // count as outside, as PointInPolygonIsStrict shows.
  mesh.FindFace(ZCVector3(53, 36, 3), face, inside, 1.0f, nullptr, 0);
  EXPECT_EQ(face, 35);
  EXPECT_EQ(inside, 1);
  EXPECT_TRUE(mSweeps.mCalls.empty());
}

TEST_F(NavFindFaceTest, ANegativeRadiusAnswersTheLeafsFirstFace)
{
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 5, 1, 10, 0, 1);
  mesh.BuildQuadTree();
  int32 face = -1;
  int32 inside = 1;
  // The point is the centre of face 4, on its fan diagonal, so containment does not find it. The
  // answer is face 0 although face 4 is nearer. Both outputs start at values other than the
  // expected ones, so one left unwritten fails the test.
  mesh.FindFace(ZCVector3(45, 5, 0), face, inside, -1.0f, nullptr, 0);
  EXPECT_EQ(face, 0);
  EXPECT_EQ(inside, 0);
  int32 edge = 7;
  // The point is 25 past the right end of the grid. The scan still picks the nearest edge, and the
  // negative radius again means that no sweep checks whether it can be reached.
  mesh.FindFaceBruteForce(ZCVector3(75, 5, 0), face, inside, edge, -1.0f, nullptr, 0);
  EXPECT_EQ(face, 4);
  EXPECT_EQ(edge, 2);  // the edge from (50, 0) to (50, 10) ends at vertex 2 of face 4's outline
  EXPECT_TRUE(mSweeps.mCalls.empty());
}

TEST_F(NavFindFaceTest, APointOnASharedDiagonalIsInsideNeitherTriangle)
{
  ZCNavMesh mesh;
  ZTAddNavVertex(mesh, 0, 0);
  ZTAddNavVertex(mesh, 10, 0);
  ZTAddNavVertex(mesh, 10, 10);
  ZTAddNavVertex(mesh, 0, 10);
  ZTAddNavFace(mesh, {0, 1, 2});
  ZTAddNavFace(mesh, {0, 2, 3});
  mesh.BuildQuadTree();
  gFrameDeltaTime = 0.25f;
  // There is no object at this address. The test only compares it with the pointer that arrived in
  // the sweep, so nothing on the way may dereference it.
  ZOVisibleDonk* const mover = reinterpret_cast<ZOVisibleDonk*>(uintptr_t(0x1000));
  // Radius 0 has to sweep a line and radius 2 a sphere; the rest of the request is the same for
  // both.
  for (float radius : {0.0f, 2.0f})
  {
    mSweeps.mCalls.clear();
    int32 face = -1;
    int32 inside = 1;
    // The point is the midpoint of the diagonal that both triangles share, so both offer the same
    // move. The first one tried keeps its place on the tie, which gives face 0.
    mesh.FindFace(ZCVector3(5, 5, 0), face, inside, radius, mover, 0);
    EXPECT_EQ(face, 0);
    EXPECT_EQ(inside, 0);
    ASSERT_EQ(mSweeps.mCalls.size(), 1u);  // the second face's move is no shorter
    const ZTNavSweeps::Call& call = mSweeps.mCalls[0];
    EXPECT_EQ(call.mKind, radius > 0 ? ESSK_Sphere : ESSK_Line);
    EXPECT_EQ(call.mFlags, 0xA0u);
    EXPECT_EQ(call.mRadius, radius);
    EXPECT_EQ(call.mDeltaTime, 0.25f);
    EXPECT_EQ(call.mMainDonk, mover);
    EXPECT_TRUE(call.mFrom.IsAlmostEqual(ZCVector3(5, 5, 0), 0.0f));
  }
}

TEST_F(NavFindFaceTest, TheBestMoveIsChosenByLengthThenReachability)
{
  // From the origin: square A's nearest midpoint is 10 away, B's is 20 away.
  struct Case
  {
    const char* mName;
    bool mAFirst;
    bool mBlockA;
    bool mBlockB;
    const char* mExpected;
  };
  // Taken together, the rows say that the first face listed is held even when its sweep is
  // blocked, and its length is then the one to beat. A later face must be shorter to replace it,
  // and must also be free unless the held one is blocked too. That is why B survives a nearer but
  // blocked A in the third row.
  const Case cases[] = {
      {"nothing blocked", true, false, false, "A"},
      {"near one blocked, listed first: its length is kept", true, true, false, "A"},
      {"far one listed first and free, near one blocked", false, true, false, "B"},
      {"far one listed first and blocked, near one free", false, false, true, "A"},
      {"both blocked: the nearest", false, true, true, "A"},
  };
  for (const Case& c : cases)
  {
    ZCNavMesh mesh;
    AddSquare(mesh, c.mAFirst ? 10.0f : 20.0f);
    AddSquare(mesh, c.mAFirst ? 20.0f : 10.0f);
    mesh.BuildQuadTree();
    // Sweeps towards A end near x 10 and those towards B near x 20, so 15 tells them apart. The
    // rule refers to the current row and is replaced at the start of the next pass, before another
    // lookup runs.
    mSweeps.mIsBlocked = [&c](const ZCVector3& inEnd) { return inEnd.mX < 15 ? c.mBlockA : c.mBlockB; };
    int32 face = -1;
    int32 inside = 1;
    mesh.FindFace(ZCVector3(0, 0, 0), face, inside, 0.0f, nullptr, 0);
    // Turns the letter into a face index, which depends on the order of adding. With B expected
    // and B added first, both sides of the comparison are false, so they are equal and the index
    // is 0.
    const int32 expected = (std::string(c.mExpected) == "A") == c.mAFirst ? 0 : 1;
    EXPECT_EQ(face, expected) << c.mName;
    EXPECT_EQ(inside, 0) << c.mName;
  }
}

TEST_F(NavFindFaceTest, WhenEverySweepIsBlockedOnlyTheTreeLookupAnswers)
{
  ZCNavMesh mesh;
  AddSquare(mesh, 10);
  AddSquare(mesh, 20);
  mSweeps.mIsBlocked = [](const ZCVector3&) { return true; };
  int32 face = 0;
  int32 inside = 1;
  int32 edge = 0;
  // The outputs start at 0, 1 and 0, which are not the expected answers, so the scan has to write
  // each of them even when it finds nothing reachable.
  mesh.FindFaceBruteForce(ZCVector3(0, 0, 0), face, inside, edge, 0.0f, nullptr, 0);
  EXPECT_EQ(face, -1);
  EXPECT_EQ(edge, -1);
  EXPECT_EQ(inside, 0);
  // Eight edges, all candidates, tried nearest first.
  ASSERT_EQ(mSweeps.mCalls.size(), 8u);
  EXPECT_TRUE(mSweeps.mCalls[0].mMove.IsAlmostEqual(ZCVector3(10, 0, 0), 1e-5f));
  mesh.BuildQuadTree();
  // The sweeps are still blocked, yet the tree lookup answers the nearest face instead of -1.
  // Callers therefore cannot take a face from it as proof that the way there is free.
  mesh.FindFace(ZCVector3(0, 0, 0), face, inside, 0.0f, nullptr, 0);
  EXPECT_EQ(face, 0);
}

TEST_F(NavFindFaceTest, BruteForceKeepsTheTenNearestEdges)
{
  ZCNavMesh mesh;
  // Six separate squares have 24 edges, more than twice the ten that may be swept, so the cut is
  // certain to apply.
  for (int32 i = 0; i < 6; ++i)
    AddSquare(mesh, 10.0f + 10.0f * float(i));
  mSweeps.mIsBlocked = [](const ZCVector3&) { return true; };
  int32 face = 0;
  int32 inside = 0;
  int32 edge = 0;
  mesh.FindFaceBruteForce(ZCVector3(0, 0, 0), face, inside, edge, 1.0f, nullptr, 0);
  ASSERT_EQ(mSweeps.mCalls.size(), 10u);
  // A square's top and bottom edges mirror each other about y = 0, so their moves are equally long
  // and either may come first. The slack keeps rounding on such ties from failing the order check.
  for (size_t i = 1; i < mSweeps.mCalls.size(); ++i)
    EXPECT_LE(mSweeps.mCalls[i - 1].mMove.GetLength(), mSweeps.mCalls[i].mMove.GetLength() + 1e-4f);
  // Unblocked, the nearest edge wins: square 0's edge from (10, 1) to (10, -1) ends at vertex 0.
  mSweeps.mCalls.clear();
  mSweeps.mIsBlocked = [](const ZCVector3&) { return false; };
  mesh.FindFaceBruteForce(ZCVector3(0, 0, 0), face, inside, edge, 1.0f, nullptr, 0);
  EXPECT_EQ(face, 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(mSweeps.mCalls.size(), 1u);
}

TEST_F(NavFindFaceTest, WithoutATreeTheLookupIsTheBruteForceOne)
{
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 8, 8, 10, 0.3f, 7);
  // Copied before the tree is built, so both meshes have the same faces under the same numbers and
  // the indices can be compared directly.
  ZCNavMesh treeMesh = mesh;
  treeMesh.BuildQuadTree();
  ZTNavRandom random(3);
  int32 insideCount = 0;
  for (int32 i = 0; i < 200; ++i)
  {
    // With draws from 0 to 1, x and y run from -10 to 90 while the grid spans roughly 0 to 80, so
    // points beside the mesh are tried as well as points on it.
    const ZCVector3 point(random.Unit() * 100 - 10, random.Unit() * 100 - 10, random.Unit() * 4 - 2);
    // Draws of 0, 1 and 2 become radii of -1, 0 and 1, which mixes lookups without sweeps, with
    // line sweeps and with sphere sweeps.
    const float radius = float(random.Below(3)) - 1.0f;
    int32 face = 0;
    int32 inside = 0;
    int32 edge = 0;
    mesh.FindFaceBruteForce(point, face, inside, edge, radius, nullptr, 0);
    int32 plainFace = 0;
    int32 plainInside = 0;
    mesh.FindFace(point, plainFace, plainInside, radius, nullptr, 0);
    EXPECT_EQ(plainFace, face) << i;
    EXPECT_EQ(plainInside, inside) << i;
    // A point on a face is found on it through the tree too.
    if (inside && radius >= 0.0f)
    {
      ++insideCount;
      int32 treeFace = 0;
      int32 treeInside = 0;
      treeMesh.FindFace(point, treeFace, treeInside, radius, nullptr, 0);
      EXPECT_EQ(treeFace, face) << i;
      EXPECT_EQ(treeInside, 1) << i;
    }
  }
  // Keeps the tree comparison from passing because it hardly ran. About two thirds of the radii
  // are not negative and about 64 in 100 points fall on the grid, so some 85 of the 200 are
  // expected.
  EXPECT_GT(insideCount, 50);
}

TEST_F(NavFindFaceTest, AStraightOutlineContainsNoPointButOffersItsEdges)
{
  ZCNavMesh mesh;
  ZTAddNavVertex(mesh, 0, 0);
  ZTAddNavVertex(mesh, 10, 0);
  ZTAddNavVertex(mesh, 20, 0);
  ZCNavMeshFace* face = new (mesh.mFaces.AddEmpty()) ZCNavMeshFace();
  face->mIsActive = 1;
  face->mShouldNotOptimizeOutFace = 0;
  face->mIncircleRadius = 0;
  // Whatever the normal field holds, it is not read for a straight outline.
  face->mNormal = ZCVector3(0, 0, 1);
  face->mCenter = ZCVector3(10, 0, 0);
  // Vertices and edges run in parallel, so every vertex gets an edge; -1 marks an edge without a
  // neighbour.
  for (int32 v = 0; v < 3; ++v)
  {
    face->mVertices.Append(v);
    face->mEdges.Append(ZCNavMeshFaceEdge{0.0f, -1, -1, 0.0f});
  }
  int32 found = 7;
  int32 inside = 7;
  int32 edge = 7;
  // The scan numbers an edge by the vertex it ends at. Edge 0 runs from (20, 0) back to (0, 0) and
  // edge 1 from (0, 0) to (10, 0). The point lies on both, and the lower number is the answer.
  mesh.FindFaceBruteForce(ZCVector3(5, 0, 0), found, inside, edge, -1.0f, nullptr, 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(edge, 0);
}

TEST(NavPolygonTest, PointInPolygonIsStrict)
{
  ZUArray<ZCVector3> square;
  for (const ZCVector3& p : {ZCVector3(0, 0, 0), ZCVector3(10, 0, 0), ZCVector3(10, 10, 0), ZCVector3(0, 10, 0)})
    square.Append(p);
  struct Case
  {
    ZCVector3 mPoint;
    bool mInside;
  };
  // The fan splits the square from (0, 0) to (10, 10). (2, 1) is in one triangle and (1, 2) in the
  // other, while (5, 5) is on the split and so in neither. The last row is (2, 1) raised by 5:
  // height above the plane does not count.
  const Case cases[] = {
      {{2, 1, 0}, true},   {{1, 2, 0}, true},  {{5, 0, 0}, false},   {{10, 5, 0}, false},
      {{5, 5, 0}, false},  {{0, 0, 0}, false}, {{11, 5, 0}, false},  {{2, 1, 5}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZFIsPointInPolygon(square, c.mPoint), c.mInside) << c.mPoint.mX << "," << c.mPoint.mY;
  ZUArray<ZCTriangle3> triangles;
  ZFTriangulatePolygonFan(square, triangles);
  EXPECT_EQ(triangles.GetLength(), 2);
  ZCVector3 normal;
  ZFGetTriangleNormal(normal, square[0], square[1], square[2]);
  EXPECT_TRUE(normal.IsAlmostEqual(ZCVector3(0, 0, 1), 1e-6f));
}
