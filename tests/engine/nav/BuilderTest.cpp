// The builder entry and the walkable-surface method on worlds made in code: what obstacles it
// finds and how, the holes they leave, the toggleable faces, and the settings it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/physics/CollisionShapes.h"
#include "foundation/object/ObjectIterators.h"
#include "engine/world/StockEntities.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/nav/NavArenaFileFixture.h"
#include "tests/engine/nav/NavBuildFixture.h"

namespace
{
// A rigid-mesh donk that asks for its collision shapes: one box shape of half size 5 at
// mShapeOrigin (its own bounds stay where PlaceBlock puts them).
class ZTShapeDonk : public ZORigidMeshDonk
{
public:
  // The initializer of mShapes runs before this body, so the list starts empty and this box is its
  // element 0. The donk owns the descriptor and must outlast the build.
  ZTShapeDonk()
  {
    ZCCollisionShapeBox* box = new (mShapes.mBoxes.AddEmpty()) ZCCollisionShapeBox();
    box->mType = ECSK_Box;
    box->mDimensions = ZCVector3(5.0f, 5.0f, 5.0f);
    box->mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
    box->mRotation = ZCEulerRot(0, 0, 0);
  }
  ZPBool ShouldNavMeshGenerationUseCSD() override { return 1; }
  ZCCollisionShapeDescription* GetCollisionShapeDescription() override { return &mShapes; }
  ZCCollisionShapeDescription mShapes = {};
};

using NavBuilderTest = ZTNavBuildTest;

TEST_F(NavBuilderTest, ASquareWithoutObstaclesIsOneFaceWithAOneLeafTree)
{
  UseSquare(100.0f);
  Build();
  ASSERT_EQ(Mesh().GetFaceCount(), 1);
  EXPECT_EQ(Mesh().mFaces[0].mVertices.GetLength(), 4);
  EXPECT_EQ(Mesh().mFaces[0].mShouldNotOptimizeOutFace, 0);
  ASSERT_EQ(Mesh().mQuadTree.GetLength(), 1);
  EXPECT_EQ(Mesh().mQuadTree[0].mFaceIndex.GetLength(), 1);
  // The farthest corner of the ±100 square is (100, 100), at sqrt(100² + 100²) = sqrt(20000),
  // about 141.42 from the middle.
  EXPECT_NEAR(mNav->mBoundingSphereRadius, std::sqrt(20000.0f), 0.01f);
  ExpectSound({});
}

// The surfaces cover x 0..10 and 10..20 and touch along x = 10. Each still brings its own four
// vertices, hence 8 rather than 6, and no edge gets a neighbour.
TEST_F(NavBuilderTest, TwoSurfacesSharingAnEdgeAreNeverLinked)
{
  Builder().mBuildMethod = 0;
  for (float x : {0.0f, 10.0f})
  {
    ZCNMBWalkableSurfaceCutupObstacleFace* surface = new (Builder().mWalkableSurfaceCutup.mWalkableSurfaces.AddEmpty())
        ZCNMBWalkableSurfaceCutupObstacleFace();
    for (const ZCVector3& p : {ZCVector3(x, 0, 0), ZCVector3(x + 10, 0, 0), ZCVector3(x + 10, 10, 0), ZCVector3(x, 10, 0)})
      surface->mVertices.Append(p);
  }
  Build();
  ASSERT_EQ(Mesh().GetFaceCount(), 2);
  EXPECT_EQ(Mesh().mVertices.GetLength(), 8);
  for (const ZCNavMeshFace& face : Mesh().mFaces)
    for (const ZCNavMeshFaceEdge& edge : face.mEdges)
      EXPECT_EQ(edge.mAdjecentFace, INVALID_NAV_MESH_ID);
}

// Each row: a block and what it leaves of the ±100 square's area.
struct BlockCase
{
  const char* mName;
  float mX0, mY0, mX1, mY1;
  // Copied to mIsMovementColliding and mIsNavMeshBlocking; either one alone is enough to cut, and
  // with both 0 the block is ignored.
  int32 mColliding, mNavBlocking;
  float mZ;           // the block's centre height
  // The grown footprint: a 10 by 10 block with the offset of 2 on each side removes 14 * 14 = 196.
  // It is 0 where the block should leave the square alone.
  float mRemovedArea;  // of the 40000
};

TEST_F(NavBuilderTest, BlocksCutHolesOfTheirGrownBoxes)
{
  const BlockCase cases[] = {
      // mObjectOffset 2 around a unit box: a hole of side 5.
      {"unit box", -0.5f, -0.5f, 0.5f, 0.5f, 1, 0, 2.0f, 25.0f},
      {"nav-blocking only", 20, 20, 30, 30, 0, 1, 2.0f, 196.0f},
      {"no flags", 20, 20, 30, 30, 0, 0, 2.0f, 0.0f},
      // The query reaches mActorMaxHeight (10) above the face: this block starts at 15.
      {"above the actors", 20, 20, 30, 30, 1, 0, 18.0f, 0.0f},
  };
  for (const BlockCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Mesh().Clear();
    Builder().mWalkableSurfaceCutup.mWalkableSurfaces.Clear();
    UseSquare(100.0f);
    ZORigidMeshDonk* block = AddBlock(c.mX0, c.mY0, c.mX1, c.mY1);
    block->mIsMovementColliding = c.mColliding;
    block->mIsNavMeshBlocking = c.mNavBlocking;
    // The block leaves the world before its height changes and comes back after, so it is added
    // where it now stands.
    block->RemoveFromWorld();
    block->mLocation.mZ = c.mZ;
    block->AddToWorld();
    Build();
    EXPECT_NEAR(TotalArea(), 40000.0f - c.mRemovedArea, 0.05f);
    // Holds for the rows that cut nothing as well: their one face has its centre at (0, 0),
    // outside the grown box from 18 to 32.
    ExpectSound({ZCBox3(c.mX0 - 2, c.mY0 - 2, -10, c.mX1 + 2, c.mY1 + 2, 10)});
    mBlocks.clear();
  }
}

TEST_F(NavBuilderTest, AnEntityOfAStoredClassCutsNothingAndIsListed)
{
  UseSquare(100.0f);
  // The class has to be listed before Build, which then records such entities on the face they
  // stand on instead of cutting round them.
  Mesh().mStoreEntityByClass.Append(ZENavMeshBlockingEntity::sClass);
  ZEEntity* stored = AddEntityBlock(ZENavMeshBlockingEntity::sClass, 10, 10, 20, 20);
  Build();
  ASSERT_EQ(Mesh().GetFaceCount(), 1);
  ASSERT_EQ(Mesh().mFaces[0].mEntities.GetLength(), 1);
  EXPECT_EQ(Mesh().mFaces[0].mEntities[0], stored);
}

TEST_F(NavBuilderTest, ABoxGivesItsSidesSteeperThanTheThreshold)
{
  UseSquare(100.0f, 90.0f);
  ZCNMBWalkableSurfaceCutup& cutup = Builder().mWalkableSurfaceCutup;
  // The sides of the box stand at exactly 90 degrees to the record's face, so they meet the
  // threshold at its limit. The top and bottom are parallel to the face and drop out, which leaves
  // four of six.
  cutup.mInBuildmObstacleThresholdAngleRad = 90.0f * 0.017453292f;
  ZCNMBWalkableSurfaceCutupWalkabkeFace* record = new (cutup.mInBuildWalkableFaces.AddEmpty())
      ZCNMBWalkableSurfaceCutupWalkabkeFace();
  record->mNormal = ZCVector3(0, 0, 1);
  ZCMatrix identity;
  identity.SetIdentity();
  cutup.AddBoxObstacles(ZCBox3(-1, -1, -1, 1, 1, 1), identity, 0);
  ASSERT_EQ(record->mPotentialObstacles.GetLength(), 4);
  // The four sides, in the listed order, each facing out of the box.
  const ZCVector3 normals[4] = {ZCVector3(0, -1, 0), ZCVector3(-1, 0, 0), ZCVector3(0, 1, 0), ZCVector3(1, 0, 0)};
  for (int32 i = 0; i < 4; ++i)
    EXPECT_TRUE(cutup.mInBuildObstacleFaces[record->mPotentialObstacles[i]].mNormal.IsAlmostEqual(normals[i])) << i;
}

TEST_F(NavBuilderTest, AToggleableDonkFillsItsHoleWithOneLinkedFace)
{
  UseSquare(100.0f);
  // The gate stands over the cut between two faces, so it meets both.
  AddBlock(-5, -60, 5, 35);
  // Grown by 2, this gate covers y 37..63, while the wall below ends at 35 + 2 = 37 and the one
  // above starts at 65 - 2 = 63. The three grown boxes meet without overlap, so the face in the
  // gate's hole is a rectangle 14 wide and 26 high.
  AddBlock(-5, 39, 5, 61, true);
  AddBlock(-5, 65, 5, 100);
  Build();
  int32 toggleable = -1;
  for (int32 f = 0; f < Mesh().GetFaceCount(); ++f)
    if (Mesh().mFaces[f].mShouldNotOptimizeOutFace)
    {
      EXPECT_EQ(toggleable, -1) << "a second toggleable face";
      toggleable = f;
    }
  ASSERT_NE(toggleable, -1);
  const ZCBox3 box = Mesh().mFaces[toggleable].GetBoundingBox(Mesh());
  EXPECT_TRUE(box.mMin.IsAlmostEqual(ZCVector3(-7, 37, 0), 0.001f));
  EXPECT_TRUE(box.mMax.IsAlmostEqual(ZCVector3(7, 63, 0), 0.001f));
  bool west = false, east = false;
  for (const ZCNavMeshFaceEdge& edge : Mesh().mFaces[toggleable].mEdges)
    if (edge.mAdjecentFace != INVALID_NAV_MESH_ID)
    {
      const float x = Mesh().mFaces[edge.mAdjecentFace].mCenter.mX;
      west = west || x < -7.0f;
      east = east || x > 7.0f;
    }
  EXPECT_TRUE(west);
  EXPECT_TRUE(east);
  // Only the two walls are passed: the toggleable face fills the gate's own box, with its centre
  // at (0, 50), so adding that box would fail the check.
  ExpectSound({ZCBox3(-7, -62, -10, 7, 37, 10), ZCBox3(-7, 63, -10, 7, 102, 10)});
}

// The two surfaces meet at y = 50, in the middle of the gate's y 39..61, so the gate reaches into
// both. The toggleable face must still be made once for the donk, not once per surface.
TEST_F(NavBuilderTest, ADonkOverTwoSurfacesMakesOneToggleableFace)
{
  Builder().mBuildMethod = 0;
  for (float y : {-100.0f, 50.0f})
  {
    ZCNMBWalkableSurfaceCutupObstacleFace* surface = new (Builder().mWalkableSurfaceCutup.mWalkableSurfaces.AddEmpty())
        ZCNMBWalkableSurfaceCutupObstacleFace();
    const float top = y < 0.0f ? 50.0f : 100.0f;
    for (const ZCVector3& p : {ZCVector3(100, top, 0), ZCVector3(-100, top, 0), ZCVector3(-100, y, 0), ZCVector3(100, y, 0)})
      surface->mVertices.Append(p);
  }
  // Called for the build settings it makes; the square it appends is taken off again by the next
  // line, which leaves just the two surfaces above.
  UseSquare(0.0f);
  Builder().mWalkableSurfaceCutup.mWalkableSurfaces.RemoveLast();
  AddBlock(-5, 39, 5, 61, true);
  Build();
  int32 toggleable = 0;
  for (const ZCNavMeshFace& face : Mesh().mFaces)
    toggleable += face.mShouldNotOptimizeOutFace ? 1 : 0;
  EXPECT_EQ(toggleable, 1);
  EXPECT_TRUE(Mesh().Validate(1));
}

TEST_F(NavBuilderTest, ACollisionShapeDonkCutsAlongItsShapes)
{
  UseSquare(100.0f);
  auto donk = ZTMakeZeroed<ZTShapeDonk>(ZORigidMeshDonk::sClass);
  PlaceBlock(donk.get(), 40, 40, 60, 60, false);
  // The origin is relative to the donk, whose box has its middle at (50, 50), so -50 moves the
  // shape to (0, 0). Had the builder used the donk's 20 by 20 box, the hole would be 24 * 24 = 576
  // instead of 14 * 14 = 196.
  donk->mShapes.mBoxes[0].mOrigin = ZCVector3(-50.0f, -50.0f, 0.0f);
  donk->AddToWorld();
  Build();
  // The shape (half size 5, grown by 2) sits at the origin of the world, not at the donk's box.
  EXPECT_NEAR(TotalArea(), 40000.0f - 14.0f * 14.0f, 0.05f);
  ExpectSound({ZCBox3(-7, -7, -10, 7, 7, 10)});
}

// The expected values are the offset divided by the absolute product of both scales: 2 / |2 * 0.5|
// = 2 and 2 / |-2 * 1| = 1. A zero in either scale gives 0 rather than a division by zero.
TEST_F(NavBuilderTest, ClearanceIsInWorldUnitsAndNoneOnAZeroScale)
{
  struct Row
  {
    float mDonk, mOwner, mExpected;
  } rows[] = {{1, 1, 2}, {2, 1, 1}, {2, 0.5f, 2}, {-2, 1, 1}, {0, 1, 0}, {1, 0, 0}};
  for (const Row& row : rows)
    EXPECT_FLOAT_EQ(ZFNavClearance(2.0f, row.mDonk, row.mOwner), row.mExpected) << row.mDonk << " " << row.mOwner;
}

TEST_F(NavBuilderTest, RefusedBuildsShowAMessageAndStillUpdateTheDonk)
{
  struct Row
  {
    const char* mName;
    uint32 mMethod;
    // NaN compares false with every number, so a check for offset < 0 alone would let it pass; its
    // row covers what the negative one cannot.
    float mOffset;
    float mRadiusMin;
    const char16_t* mStart;
  } rows[] = {
      {"unknown method", 2, 2.0f, 4.0f, u"NavMesh: This NavMesh build method is not supported yet. Check back in a while!"},
      {"negative offset", 0, -1.0f, 4.0f, u"NavMesh: The build setting mObjectOffset"},
      {"not a number", 0, std::numeric_limits<float>::quiet_NaN(), 4.0f, u"NavMesh: The build setting mObjectOffset"},
      {"huge flood fill", 1, 2.0f, 0.01f, u"NavMesh: A flood fill of"},
      {"zero grid", 1, 2.0f, 0.0f, u"NavMesh: A flood fill of"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mName);
    ZTNavBoxes::Texts().clear();
    Builder().mWalkableSurfaceCutup.mWalkableSurfaces.Clear();
    UseSquare(100.0f, 45.0f, 10.0f, row.mOffset);
    Builder().mBuildMethod = row.mMethod;
    Builder().mFlatTriangleFloodFill.mFaceIncircleRadiusMin = row.mRadiusMin;
    Builder().mFlatTriangleFloodFill.mMeshBoundingRadius = 100.0f;
    // A leftover vertex and a stale radius of 99 go in first. Finding no vertex and a radius of 0
    // afterwards shows that a refused build clears the mesh and refreshes the donk, and does not
    // merely return early.
    ZTAddNavVertex(Mesh(), 1, 1);
    mNav->mBoundingSphereRadius = 99.0f;
    Build();
    EXPECT_EQ(Mesh().GetFaceCount(), 0);
    EXPECT_EQ(Mesh().mVertices.GetLength(), 0);
    EXPECT_EQ(mNav->mBoundingSphereRadius, 0.0f);
    ASSERT_EQ(ZTNavBoxes::Texts().size(), 1u);
    EXPECT_EQ(ZTNavBoxes::Texts()[0].rfind(row.mStart, 0), 0u) << ZTestNarrow(ZTNavBoxes::Texts()[0]);
  }
}
}  // namespace

// The NavArena sector as the generator wrote it: its mesh, built from its walls and its gate.
namespace
{
TEST_F(NavArenaFileTest, TheBuiltMeshGoesRoundTheWallsAndThroughTheGate)
{
  ZENavMesh* entity = LoadArena(std::string(ZT_GAME_FOLDER) + "/ObjectFiles/Sectors/NavArena.zsc");
  ASSERT_NE(entity, nullptr);
  EXPECT_TRUE(entity->mIsNavMeshBuilt);
  ZONavMeshDonk* donk = dynamic_cast<ZONavMeshDonk*>(entity->mMainDonk);
  ASSERT_NE(donk, nullptr);
  const ZCNavMesh& mesh = donk->mNavMesh;
  ASSERT_GT(mesh.GetFaceCount(), 2);
  EXPECT_TRUE(mesh.Validate(1));
  EXPECT_TRUE(mesh.mFaces.IsEmpty() || !mesh.mQuadTree.IsEmpty());
  // The walls' boxes grown by 2, with the same numbers as in the toggleable donk test above. The
  // gate's box is absent because the toggleable face lies in it.
  const ZCBox3 walls[2] = {ZCBox3(-7, -62, -10, 7, 37, 10), ZCBox3(-7, 63, -10, 7, 102, 10)};
  int32 gate = -1;
  for (int32 f = 0; f < mesh.GetFaceCount(); ++f)
  {
    const ZCNavMeshFace& face = mesh.mFaces[f];
    ZUArray<ZCVector3> outline;
    face.AppendVertexLocations(mesh, outline);
    EXPECT_TRUE(ZFIsConvexPolygon(outline)) << f;
    for (const ZCBox3& wall : walls)
      EXPECT_FALSE(wall.ContainsPoint(face.mCenter)) << f;
    if (face.mShouldNotOptimizeOutFace)
    {
      EXPECT_EQ(gate, -1);
      gate = f;
    }
  }
  ASSERT_NE(gate, -1);
  const ZCBox3 box = mesh.mFaces[gate].GetBoundingBox(mesh);
  EXPECT_TRUE(box.mMin.IsAlmostEqual(ZCVector3(-7, 37, 0), 0.001f));
  EXPECT_TRUE(box.mMax.IsAlmostEqual(ZCVector3(7, 63, 0), 0.001f));
  bool west = false, east = false;
  for (const ZCNavMeshFaceEdge& edge : mesh.mFaces[gate].mEdges)
    if (edge.mAdjecentFace != INVALID_NAV_MESH_ID)
    {
      west = west || mesh.mFaces[edge.mAdjecentFace].mCenter.mX < -7.0f;
      east = east || mesh.mFaces[edge.mAdjecentFace].mCenter.mX > 7.0f;
    }
  EXPECT_TRUE(west);
  EXPECT_TRUE(east);
}
}  // namespace
