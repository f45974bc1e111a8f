// Cutting faces along their potential obstacles, on meshes and obstacle lists made by hand.
#include <gtest/gtest.h>

#include "engine/nav/NavMeshBuilder.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// CutFaces is called on its own here, so the lists it reads are made by hand. Order matters: faces
// first, then AddRecords, which makes records just for the faces already present, then AddWall,
// which needs its record, and Cut last.
class NavCutFacesTest : public testing::Test
{
protected:
  // One record per face of the mesh, normal +z.
  void AddRecords()
  {
    for (int32 f = 0; f < mMesh.GetFaceCount(); ++f)
    {
      ZCNMBWalkableSurfaceCutupWalkabkeFace* record = new (mCutup.mInBuildWalkableFaces.AddEmpty())
          ZCNMBWalkableSurfaceCutupWalkabkeFace();
      record->mFaceID = f;
      record->mNormal = mMesh.mFaces[f].mNormal;
    }
  }
  // A vertical obstacle quad from (x0, y0) to (x1, y1), z -1..1, given to record k.
  void AddWall(int32 inRecord, float inX0, float inY0, float inX1, float inY1)
  {
    ZCNMBWalkableSurfaceCutupObstacleFace* face = new (mCutup.mInBuildObstacleFaces.AddEmpty())
        ZCNMBWalkableSurfaceCutupObstacleFace();
    for (const ZCVector3& p : {ZCVector3(inX0, inY0, -1), ZCVector3(inX1, inY1, -1), ZCVector3(inX1, inY1, 1),
                               ZCVector3(inX0, inY0, 1)})
      face->mVertices.Append(p);
    // A wall is referred to by its index in the shared obstacle list. Obstacles and scores run in
    // parallel, one score per obstacle, so both are appended together.
    mCutup.mInBuildWalkableFaces[inRecord].mPotentialObstacles.Append(mCutup.mInBuildObstacleFaces.GetLastIndex());
    mCutup.mInBuildWalkableFaces[inRecord].mPotentialObstaclesScores.Append(0.0f);
  }
  void Cut() { mCutup.CutFaces(mMesh, mBuilder); }

  ZCNavMesh mMesh = {};
  ZCNavMeshBuilder mBuilder = {};
  ZCNMBWalkableSurfaceCutup mCutup = {};
};

// A square (0, 0)-(10, 10) and one wall per row: how many faces and vertices follow.
TEST_F(NavCutFacesTest, OneWallAcrossASquare)
{
  // The wall's plane sets where a cut would run, its trace whether there is one. At x = 5 the
  // chord goes from (5, 0) to (5, 10): a trace of y 12..20 misses it and one of -5..0 only touches
  // its end, so neither cuts. With 2..8 the cut runs the whole chord and adds both its ends, 4 + 2
  // = 6 vertices; the diagonal reuses two corners and stays at 4.
  struct Row
  {
    const char* mName;
    float mX0, mY0, mX1, mY1;
    int32 mFaces, mVertices;
  } rows[] = {
      {"plane misses the face", 20, -5, 20, 15, 1, 4},
      {"trace wholly beyond the chord", 5, 12, 5, 20, 1, 4},
      {"trace ends at the first crossing", 5, -5, 5, 0, 1, 4},
      {"cut through the middle", 5, 2, 5, 8, 2, 6},
      {"cut through two corners", 0, 0, 10, 10, 2, 4},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mName);
    mMesh = {};
    mCutup = {};
    ZTAddNavVertex(mMesh, 0, 0);
    ZTAddNavVertex(mMesh, 10, 0);
    ZTAddNavVertex(mMesh, 10, 10);
    ZTAddNavVertex(mMesh, 0, 10);
    ZTAddNavFace(mMesh, {0, 1, 2, 3});
    AddRecords();
    AddWall(0, row.mX0, row.mY0, row.mX1, row.mY1);
    Cut();
    EXPECT_EQ(mMesh.GetFaceCount(), row.mFaces);
    EXPECT_EQ(mMesh.mVertices.GetLength(), row.mVertices);
    // The list is used up even when no cut came of it: a wall that misses is dropped, not kept.
    EXPECT_TRUE(mCutup.mInBuildWalkableFaces[0].mPotentialObstacles.IsEmpty());
    EXPECT_TRUE(mMesh.Validate(1));
  }
}

TEST_F(NavCutFacesTest, ACutOnASharedEdgeSplitsTheNeighbourToo)
{
  ZTMakeTwoSquares(mMesh);
  // A vertex within 0.0001 of where the cut meets the far edge is reused.
  ZTAddNavVertex(mMesh, 50.00005f, 100.0f, 0.0f);
  AddRecords();
  // Both walls go to record 0, the left square. This one halves it and the next one crosses both
  // halves, which gives four faces; the right square is not cut, so 4 + 1 = 5.
  AddWall(0, 50, 20, 50, 80);
  AddWall(0, 10, 50, 90, 50);
  Cut();
  EXPECT_EQ(mMesh.GetFaceCount(), 5);
  // (50, 0), (0, 50), (50, 50) and (100, 50) are new; (50, 100) is reused.
  EXPECT_EQ(mMesh.mVertices.GetLength(), 7 + 4);
  EXPECT_TRUE(mMesh.Validate(0));
  for (int32 f = 0; f < mMesh.GetFaceCount(); ++f)
  {
    ZUArray<ZCVector3> outline;
    mMesh.mFaces[f].AppendVertexLocations(mMesh, outline);
    EXPECT_TRUE(ZFIsConvexPolygon(outline)) << f;
  }
  // The right square got the crossing vertex (100, 50) on its shared edge, still linked.
  EXPECT_EQ(mMesh.mFaces[1].mVertices.GetLength(), 5);
}

TEST_F(NavCutFacesTest, ScoresPreferTheBalancedCutAndTheFirstOfEquals)
{
  ZTAddNavVertex(mMesh, 0, 0);
  ZTAddNavVertex(mMesh, 10, 0);
  ZTAddNavVertex(mMesh, 10, 10);
  ZTAddNavVertex(mMesh, 0, 10);
  ZTAddNavFace(mMesh, {0, 1, 2, 3});
  AddRecords();
  AddWall(0, 2, 0, 2, 10);
  AddWall(0, 5, 0, 5, 10);
  AddWall(0, 8, 0, 8, 10);
  // The scores fit the difference between the numbers of other walls on either side: x = 2 has 0
  // and 2, so 2; x = 5 has 1 and 1, so 0; x = 8 has 2 and 0, so 2.
  mCutup.ScoreObstacles(mMesh, mBuilder, 0);
  const ZUArray<float>& scores = mCutup.mInBuildWalkableFaces[0].mPotentialObstaclesScores;
  ASSERT_EQ(scores.GetLength(), 3);
  EXPECT_EQ(scores[0], 2.0f);
  EXPECT_EQ(scores[1], 0.0f);
  EXPECT_EQ(scores[2], 2.0f);
  EXPECT_EQ(ZCNMBWalkableSurfaceCutup::GetBestObstacle(scores), 1);
  // A negative score is passed over: -1 is the lowest here but does not win, and of the two 1s the
  // earlier, at index 2, is taken.
  ZUArray<float> ties;
  for (float s : {3.0f, -1.0f, 1.0f, 1.0f})
    ties.Append(s);
  EXPECT_EQ(ZCNMBWalkableSurfaceCutup::GetBestObstacle(ties), 2);
  Cut();
  EXPECT_EQ(mMesh.GetFaceCount(), 4);
  EXPECT_TRUE(mMesh.Validate(0));
}
}  // namespace

// Entities recorded on a cut face follow their main donk's box to its side; one without a main
// donk has no box and stays where it is.
#include "tests/engine/nav/NavBuildFixture.h"

namespace
{
using NavCutEntitiesTest = ZTNavBuildTest;

TEST_F(NavCutEntitiesTest, EntitiesFollowTheirBoxes)
{
  ZCNavMesh& mesh = Mesh();
  ZTAddNavVertex(mesh, 0, 0);
  ZTAddNavVertex(mesh, 10, 0);
  ZTAddNavVertex(mesh, 10, 10);
  ZTAddNavVertex(mesh, 0, 10);
  ZTAddNavFace(mesh, {0, 1, 2, 3});
  ZEEntity* boxless = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(8, 5, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  boxless->mMainDonk = nullptr;
  ZEEntity* left = AddEntityBlock(ZEEntity::sClass, 1, 1, 3, 3);
  ZEEntity* right = AddEntityBlock(ZEEntity::sClass, 7, 1, 9, 3);
  // Covers x 4..6 and so straddles the cut at x = 5, which puts it on both halves.
  ZEEntity* across = AddEntityBlock(ZEEntity::sClass, 4, 6, 6, 8);
  for (ZEEntity* entity : {boxless, left, right, across})
    mesh.mFaces[0].mEntities.Append(entity);
  ZCNMBWalkableSurfaceCutup& cutup = Builder().mWalkableSurfaceCutup;
  ZCNMBWalkableSurfaceCutupWalkabkeFace* record = new (cutup.mInBuildWalkableFaces.AddEmpty())
      ZCNMBWalkableSurfaceCutupWalkabkeFace();
  record->mNormal = ZCVector3(0, 0, 1);
  ZCNMBWalkableSurfaceCutupObstacleFace* wall = new (cutup.mInBuildObstacleFaces.AddEmpty())
      ZCNMBWalkableSurfaceCutupObstacleFace();
  for (const ZCVector3& p : {ZCVector3(5, 2, -1), ZCVector3(5, 8, -1), ZCVector3(5, 8, 1), ZCVector3(5, 2, 1)})
    wall->mVertices.Append(p);
  record->mPotentialObstacles.Append(0);
  record->mPotentialObstaclesScores.Append(0.0f);
  cutup.CutFaces(mesh, Builder());
  ASSERT_EQ(mesh.GetFaceCount(), 2);
  // Which half keeps index 0 is not assumed; the centres tell, as they lie at x = 2.5 and 7.5.
  const int32 leftFace = mesh.mFaces[0].mCenter.mX < 5.0f ? 0 : 1;
  const ZUArray<ZEEntity*>& onLeft = mesh.mFaces[leftFace].mEntities;
  const ZUArray<ZEEntity*>& onRight = mesh.mFaces[1 - leftFace].mEntities;
  EXPECT_TRUE(onLeft.Contains(left));
  EXPECT_FALSE(onRight.Contains(left));
  EXPECT_TRUE(onRight.Contains(right));
  EXPECT_FALSE(onLeft.Contains(right));
  EXPECT_TRUE(onLeft.Contains(across));
  EXPECT_TRUE(onRight.Contains(across));
  // The entity stands at x = 8, but its location plays no part: it stays with whichever half keeps
  // index 0.
  EXPECT_TRUE(mesh.mFaces[0].mEntities.Contains(boxless));
  EXPECT_FALSE(mesh.mFaces[1].mEntities.Contains(boxless));
}
}  // namespace
