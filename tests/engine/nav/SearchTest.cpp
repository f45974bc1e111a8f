// Path searches: the found chain of faces, the edges a traveller cannot pass, tie order, way
// points, and agreement of A* and Dijkstra on large grids with holes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/nav/NavMeshDonk.h"
#include "engine/nav/NavMeshSearch.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// Runs A* and Dijkstra over small hand-built meshes and one large grid with holes, and compares
// the face chains, way points and lengths they leave. A search is given its mesh object, source
// face, target face and radius by constructor or Setup; Search then fills mPath, from which way
// points and centres are derived. The fixture's mesh starts empty, so a test builds its faces
// before it searches. Template helpers reduce either kind of search to plain steps or a length,
// which lets both be held to one expectation.
struct Step
{
  int32 mFace;
  int32 mExit;
};

// Works on either search class, as it needs only an mPath of steps. A result of {0, 1}, {1, -1}
// reads: leave face 0 through its edge 1 and end in face 1, where -1 stands for no exit.
template <class Record>
std::vector<Step> PathOf(const Record& inRecord)
{
  std::vector<Step> steps;
  for (const ZCNavMeshPathStep& step : inRecord.mPath)
    steps.push_back({step.mFaceID, step.mExitEdgeID});
  return steps;
}

bool operator==(const Step& inA, const Step& inB)
{
  return inA.mFace == inB.mFace && inA.mExit == inB.mExit;
}

// Adds up the straight lines between successive face centres, the source's included. A path with
// fewer than two centres has length 0.
template <class Record>
double PathLength(const Record& inRecord)
{
  ZUArray<ZCVector3> centers;
  inRecord.GetPathFaceCenters(centers, true);
  double length = 0.0;
  for (int32 i = 1; i < centers.GetLength(); ++i)
    length += double((centers[i] - centers[i - 1]).GetLength());
  return length;
}

class NavSearchTest : public testing::Test
{
protected:
  // A search takes the object that owns the mesh, not the mesh itself, so the tests build their
  // faces inside this one.
  std::unique_ptr<ZONavMeshDonk> mDonk = std::make_unique<ZONavMeshDonk>();
  ZCNavMesh& Mesh() { return mDonk->mNavMesh; }
};
}  // namespace

TEST_F(NavSearchTest, AdjacentFacesGiveATwoStepPath)
{
  ZTMakeTwoSquares(Mesh());
  ZCNavMeshAStar search(mDonk.get(), 0, 1, 0.0f);
  EXPECT_EQ(search.mNavMeshDonk, mDonk.get());
  ASSERT_TRUE(search.Search());
  EXPECT_EQ(PathOf(search), (std::vector<Step>{{0, 1}, {1, -1}}));
  ZUArray<ZCVector3> points;
  search.GetPathWaypoints(points, false, false, false);
  ASSERT_EQ(points.GetLength(), 1);
  EXPECT_TRUE(points[0].IsAlmostEqual(ZCVector3(100, 50, 0), 0.0f));
  ZCNavMeshDijkstra dijkstra(mDonk.get(), 1, 0, 0.0f);
  ASSERT_TRUE(dijkstra.Search());
  // The way back leaves face 1 through its edge 3, which is the same border as edge 1 of face 0
  // seen from the other side.
  EXPECT_EQ(PathOf(dijkstra), (std::vector<Step>{{1, 3}, {0, -1}}));
  // The per-face arrays are empty again but keep their storage.
  EXPECT_EQ(search.mSearchFrontier.GetLength(), 0);
  EXPECT_EQ(search.mShortestPathArray.GetLength(), 0);
  EXPECT_GE(search.mSearchFrontier.GetCapacity(), 2);
}

TEST_F(NavSearchTest, EqualFacesLeaveThePathAndFailureEmptiesIt)
{
  ZTMakeNavGrid(Mesh(), 3, 1, 10, 0, 1);
  ZCNavMeshAStar search(mDonk.get(), 0, 2, 0.0f);
  ASSERT_TRUE(search.Search());
  ASSERT_EQ(search.mPath.GetLength(), 3);
  // With source and target equal, Search returns false and leaves mPath alone, so the three steps
  // of the previous search are still there. A caller has to go by the return value, not by the
  // path's length.
  search.Setup(mDonk.get(), 1, 1, 0.0f);
  EXPECT_FALSE(search.Search());
  EXPECT_EQ(search.mPath.GetLength(), 3);
  // Face 1 is the only link between 0 and 2 in this strip. Switching it off leaves no route, and
  // this kind of failure does empty the path.
  Mesh().mFaces[1].mIsActive = 0;
  search.Setup(mDonk.get(), 0, 2, 0.0f);
  EXPECT_FALSE(search.Search());
  EXPECT_EQ(search.mPath.GetLength(), 0);
}

TEST_F(NavSearchTest, ATravellerWiderThanAnEdgeCannotCrossIt)
{
  // Edges of 10 have half length 5.
  ZTMakeNavGrid(Mesh(), 3, 1, 10, 0, 1);
  struct Case
  {
    float mRadius;
    bool mFound;
  };
  // An edge is closed only when its half length is below the radius: 5.0 against 5 still passes,
  // 5.01 does not. A negative radius closes nothing.
  for (const Case& c : {Case{0.0f, true}, Case{5.0f, true}, Case{5.01f, false}, Case{-1.0f, true}})
  {
    ZCNavMeshAStar astar(mDonk.get(), 0, 2, c.mRadius);
    ZCNavMeshDijkstra dijkstra(mDonk.get(), 0, 2, c.mRadius);
    EXPECT_EQ(astar.Search(), c.mFound) << c.mRadius;
    EXPECT_EQ(dijkstra.Search(), c.mFound) << c.mRadius;
  }
}

TEST_F(NavSearchTest, AmongEqualCostsTheLastInsertedFaceIsTakenFirst)
{
  // 2 x 2 cells: both routes from 0 to 3 are two steps; face 0's top edge (to face 2) is
  // visited after its right edge (to face 1), so face 2 is expanded first.
  ZTMakeNavGrid(Mesh(), 2, 2, 1, 0, 1);
  ZCNavMeshAStar astar(mDonk.get(), 0, 3, 0.0f);
  ASSERT_TRUE(astar.Search());
  // Edges count from the bottom one round by the right, so 1 is right, 2 is top and 3 is left. The
  // chain goes up from face 0 to face 2, then right to face 3.
  EXPECT_EQ(PathOf(astar), (std::vector<Step>{{0, 2}, {2, 1}, {3, -1}}));
  ZCNavMeshDijkstra dijkstra(mDonk.get(), 0, 3, 0.0f);
  ASSERT_TRUE(dijkstra.Search());
  EXPECT_EQ(PathOf(dijkstra), (std::vector<Step>{{0, 2}, {2, 1}, {3, -1}}));
}

TEST_F(NavSearchTest, WayPointsRunFromTheTargetSide)
{
  ZTMakeNavGrid(Mesh(), 3, 1, 10, 0, 1);
  ZCNavMeshAStar search(mDonk.get(), 0, 2, 0.0f);
  ASSERT_TRUE(search.Search());
  struct Case
  {
    bool mSource;
    bool mTarget;
    bool mCenters;
    std::vector<ZCVector3> mPoints;
  };
  // The three cells have centres at x 5, 15 and 25 and shared edges with midpoints at 10 and 20.
  // Asking for the source without centres changes nothing, as the second row shows. With all three
  // flags set, each edge point is followed by the centre of the face it leads into, 20 then 25, 10
  // then 15, and the source's 5 comes last.
  const Case cases[] = {
      {false, false, false, {{20, 5, 0}, {10, 5, 0}}},
      {true, false, false, {{20, 5, 0}, {10, 5, 0}}},
      {false, false, true, {{20, 5, 0}, {10, 5, 0}, {15, 5, 0}}},
      {true, true, true, {{20, 5, 0}, {25, 5, 0}, {10, 5, 0}, {15, 5, 0}, {5, 5, 0}}},
  };
  for (const Case& c : cases)
  {
    ZUArray<ZCVector3> points;
    points.Append(ZCVector3(-1, -1, -1));  // appended to, never cleared
    search.GetPathWaypoints(points, c.mSource, c.mTarget, c.mCenters);
    ASSERT_EQ(points.GetLength(), int32(c.mPoints.size()) + 1);
    for (size_t i = 0; i < c.mPoints.size(); ++i)
      EXPECT_TRUE(points[int32(i) + 1].IsAlmostEqual(c.mPoints[i], 0.0f)) << i;
  }
  ZUArray<ZCVector3> centers;
  // Unlike the way points, centres run from the source side; leaving out the source's 5 makes face
  // 1's 15 the first.
  search.GetPathFaceCenters(centers, false);
  ASSERT_EQ(centers.GetLength(), 2);
  EXPECT_TRUE(centers[0].IsAlmostEqual(ZCVector3(15, 5, 0), 0.0f));
}

TEST_F(NavSearchTest, AChainThatNeverReachesTheSourceIsNoPath)
{
  // Negative distances between faces 1 and 2: Dijkstra rewrites closed face 1 to come from 2,
  // and 2 comes from 1.
  ZTMakeNavGrid(Mesh(), 4, 1, 10, 0, 1);
  // Both sides of the border between faces 1 and 2 get -10. Faces 0, 1 and 2 then cost 0, 10 and
  // 0, and going back from 2 brings face 1 down to -10. Walking back from face 3 would circle
  // between 2 and 1 for ever, so Dijkstra has to notice this and fail.
  Mesh().mFaces[1].mEdges[1].mAdjecentFaceDistance = -10.0f;
  Mesh().mFaces[2].mEdges[3].mAdjecentFaceDistance = -10.0f;
  ZCNavMeshDijkstra dijkstra(mDonk.get(), 0, 3, 0.0f);
  EXPECT_FALSE(dijkstra.Search());
  EXPECT_EQ(dijkstra.mPath.GetLength(), 0);
  ZCNavMeshAStar astar(mDonk.get(), 0, 3, 0.0f);
  EXPECT_TRUE(astar.Search());
}

TEST_F(NavSearchTest, AStarAndDijkstraAgreeOnAGridWithHoles)
{
  ZTMakeNavGrid(Mesh(), 112, 112, 1, 0.2f, 11);
  const int32 faceCount = Mesh().GetFaceCount();
  // 112 x 112 is 12544 cells; with about a fifth left out, some 10000 remain. The bound guards
  // against a grid that came out much smaller.
  ASSERT_GT(faceCount, 9800);
  ZTNavRandom random(5);
  // One search of each kind serves all 250 pairs, so state left over from one search would show up
  // in the next.
  ZCNavMeshAStar astar;
  ZCNavMeshDijkstra dijkstra;
  int32 connected = 0;
  for (int32 i = 0; i < 250; ++i)
  {
    const int32 source = random.Below(faceCount);
    int32 target = random.Below(faceCount);
    // Equal faces would make Search fail with the old path still in place, so the target moves on
    // by one face, wrapping to 0 after the last.
    if (target == source)
      target = (target + 1) % faceCount;
    astar.Setup(mDonk.get(), source, target, 0.0f);
    dijkstra.Setup(mDonk.get(), source, target, 0.0f);
    const bool found = astar.Search();
    ASSERT_EQ(dijkstra.Search(), found) << source << " -> " << target;
    if (!found)
      continue;
    ++connected;
    // Lengths are compared, not chains, because several routes can be equally short.
    EXPECT_NEAR(PathLength(astar), PathLength(dijkstra), 0.0001) << source << " -> " << target;
    EXPECT_EQ(astar.mPath[0].mFaceID, source);
    EXPECT_EQ(astar.mPath.GetLast().mFaceID, target);
  }
  // At least half of the pairs must be connected, or the comparisons above would prove little.
  EXPECT_GT(connected, 125);
}
