// A nav mesh read from a sector file is outside data: the donk's post-load checks every index
// and number the readers trust, empties a mesh that fails with one line, then validates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/nav/NavMeshDonk.h"
#include "engine/nav/NavMeshSearch.h"
#include "engine/world/StockEntities.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
bool NavStartsWith(const std::u16string& inLine, const char* inPrefix)
{
  const std::string narrow = ZTestNarrow(inLine);
  // Searching backwards from position 0 can match only at the very start, so this tests the prefix
  // without scanning the line.
  return narrow.rfind(inPrefix, 0) == 0;
}
}  // namespace

// Donks are made as objects (named, in the object table): the engine fixture binds their class.
class NavMeshLoadTest : public ZTEngineTypesTest
{
protected:
  // The cast holds because the object is created from this very class. Callers check the result
  // for null before they use it.
  static ZONavMeshDonk* NewDonk()
  {
    return static_cast<ZONavMeshDonk*>(ZFCreateObject(ZONavMeshDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  }
};

TEST_F(NavMeshLoadTest, ABrokenMeshIsEmptiedWithOneLine)
{
  struct Case
  {
    const char* mName;
    std::function<void(ZCNavMesh&)> mBreak;
    const char* mProblem;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the sound mesh, edge 1 of face 0 and edge 3 of face 1 are the same border. Cutting face 1
  // to three edges therefore shows up first as a bad link in face 0. The row after it removes that
  // link, so that face 1's own count is reported. A neighbour of -1 means none and is valid; -2 is
  // not.
  const Case cases[] = {
      {"vertex out of range", [](ZCNavMesh& m) { m.mFaces[1].mVertices[2] = 99; }, "face 1 names vertex 99"},
      {"negative vertex", [](ZCNavMesh& m) { m.mFaces[0].mVertices[0] = -1; }, "face 0 names vertex -1"},
      {"two vertices", [](ZCNavMesh& m) { m.mFaces[0].mVertices.SetLength(2); m.mFaces[0].mEdges.SetLength(2); },
       "face 0 has 2 vertices and 2 edges"},
      {"edge missing", [](ZCNavMesh& m) { m.mFaces[1].mEdges.SetLength(3); }, "face 0, edge 1 names face 1, edge 3"},
      {"edge missing, unlinked", [](ZCNavMesh& m) { m.mFaces[0].mEdges[1].mAdjecentFace = -1; m.mFaces[1].mEdges.SetLength(3); },
       "face 1 has 4 vertices and 3 edges"},
      {"neighbour out of range", [](ZCNavMesh& m) { m.mFaces[0].mEdges[1].mAdjecentFace = 2; },
       "face 0, edge 1 names face 2, edge 3"},
      {"neighbour edge out of range", [](ZCNavMesh& m) { m.mFaces[0].mEdges[1].mAdjecentFaceEdge = 4; },
       "face 0, edge 1 names face 1, edge 4"},
      {"neighbour below -1", [](ZCNavMesh& m) { m.mFaces[0].mEdges[0].mAdjecentFace = -2; },
       "face 0, edge 0 names face -2, edge -1"},
      {"vertex not finite", [nan](ZCNavMesh& m) { m.mVertices[3].mLocation.mY = nan; }, "vertex 3 is not finite"},
      {"negative distance", [](ZCNavMesh& m) { m.mFaces[1].mEdges[3].mAdjecentFaceDistance = -1.0f; },
       "face 1, edge 3 has a bad length or distance"},
      {"infinite half length",
       [](ZCNavMesh& m) { m.mFaces[1].mEdges[0].mHalfLength = std::numeric_limits<float>::infinity(); },
       "face 1, edge 0 has a bad length or distance"},
      {"negative radius", [](ZCNavMesh& m) { m.mFaces[0].mIncircleRadius = -3.0f; },
       "face 0 has a bad centre, normal or incircle radius"},
      {"tree child before its parent",
       [](ZCNavMesh& m) {
         // A child has to come later in the array than its node, so that a descent can never run
         // in a circle. The root is copied to index 1 and the copy is given child 0, which points
         // backwards.
         m.BuildQuadTree();
         m.mQuadTree.Append(m.mQuadTree[0]);
         m.mQuadTree[1].mChildNodes.Append(0);
       },
       "tree node 1 names child 0"},
      {"tree with three children",
       [](ZCNavMesh& m) {
         // The node appended afterwards makes child index 1 exist, so the number of children is
         // what is wrong and not their range.
         m.BuildQuadTree();
         for (int32 i = 0; i < 3; ++i)
           m.mQuadTree[0].mChildNodes.Append(1);
         m.mQuadTree.Append(ZCNavMeshQuadTreeNode());
       },
       "tree node 0 is malformed"},
      {"tree face out of range",
       [](ZCNavMesh& m) {
         // The mesh has only faces 0 and 1, so a reader that trusted this entry would read past
         // the face array.
         m.BuildQuadTree();
         m.mQuadTree[0].mFaceIndex.Append(5);
       },
       "tree node 0 names face 5"},
  };
  for (const Case& c : cases)
  {
    ZONavMeshDonk* donk = NewDonk();
    ASSERT_TRUE(donk);
    ZTMakeTwoSquares(donk->mNavMesh);
    c.mBreak(donk->mNavMesh);
    // The capture starts after the mesh is made and broken, so the count of one line below covers
    // the check alone.
    ZTestLogCapture capture;
    EXPECT_FALSE(donk->CheckLoadedMesh()) << c.mName;
    // Faces, vertices and tree have to go together. A tree left behind would name faces that no
    // longer exist.
    EXPECT_EQ(donk->mNavMesh.GetFaceCount(), 0) << c.mName;
    EXPECT_TRUE(donk->mNavMesh.mVertices.IsEmpty()) << c.mName;
    EXPECT_TRUE(donk->mNavMesh.mQuadTree.IsEmpty()) << c.mName;
    ASSERT_EQ(capture.Lines().size(), 1u) << c.mName;
    const std::string line = ZTestNarrow(capture.Lines()[0]);
    EXPECT_EQ(line.rfind("NavMesh ", 0), 0u) << line;
    EXPECT_NE(line.find(std::string(": ") + c.mProblem + "; the mesh is emptied"), std::string::npos) << line;
    // An emptied mesh answers every lookup and search with nothing.
    int32 face = 0;
    int32 inside = 0;
    donk->mNavMesh.FindFace(ZCVector3(50, 50, 0), face, inside, 0.0f, nullptr, 0);
    EXPECT_EQ(face, -1);
    // Start face 0 and goal face 1 were valid before the check and are out of range now, so the
    // search has to refuse them instead of reading them.
    ZCNavMeshAStar search(donk, 0, 1, 0.0f);
    EXPECT_FALSE(search.Search());
  }
}

TEST_F(NavMeshLoadTest, ASoundMeshIsKeptAndValidated)
{
  ZONavMeshDonk* donk = NewDonk();
    ASSERT_TRUE(donk);
  ZTMakeTwoSquares(donk->mNavMesh);
  donk->mNavMesh.BuildQuadTree();
  // An address without an object. The test only compares it, so the post-load must tell null from
  // non-null without following the pointer.
  ZEEntity* const someone = reinterpret_cast<ZEEntity*>(uintptr_t(0x2000));
  // Nulls stand on both sides of the one real entry, so the clean-up has to handle the first and
  // the last position and keep what lies between.
  donk->mNavMesh.mFaces[0].mEntities.Append(nullptr);
  donk->mNavMesh.mFaces[0].mEntities.Append(someone);
  donk->mNavMesh.mFaces[0].mEntities.Append(nullptr);
  {
    // The braces end this capture before the second one begins, so the two do not overlap.
    ZTestLogCapture capture;
    donk->PostLoad();
    EXPECT_TRUE(capture.Lines().empty());
  }
  EXPECT_EQ(donk->mNavMesh.GetFaceCount(), 2);
  ASSERT_EQ(donk->mNavMesh.mFaces[0].mEntities.GetLength(), 1);
  EXPECT_EQ(donk->mNavMesh.mFaces[0].mEntities[0], someone);
  // Sound indices with wrong derived values: kept, and validation says what is off.
  donk->mNavMesh.mFaces[1].mIsActive = 0;
  ZTestLogCapture capture;
  // An inactive face breaks no index, so the mesh is still safe to read. The result stays true and
  // the fault is only logged, unlike the cases that empty the mesh.
  EXPECT_TRUE(donk->CheckLoadedMesh());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_TRUE(NavStartsWith(capture.Lines()[0], "NavMesh Failed Warning: The NavMesh contains 1 inactive faces"));
}

TEST_F(NavMeshLoadTest, LocalBoundsComeFromTheVerticesInDonkSpace)
{
  ZONavMeshDonk* donk = NewDonk();
    ASSERT_TRUE(donk);
  // A mesh without vertices has no extent, and the radius has to come out as zero.
  donk->UpdateLocalBounds();
  EXPECT_EQ(donk->GetBoundingSphereRadius(), 0.0f);
  ZTMakeTwoSquares(donk->mNavMesh);
  // The donk sits at (100, 0, 10): its world-to-object matrix moves points back.
  donk->mWorldToObject = ZCMatrix(1, 0, 0, -100, 0, 1, 0, 0, 0, 0, 1, -10, 0, 0, 0, 1);
  donk->UpdateLocalBounds();
  const ZCBox3 box = donk->GetLocalBoundingBox();
  EXPECT_TRUE(box.mMin.IsAlmostEqual(ZCVector3(-100, 0, -10), 0.0f));
  EXPECT_TRUE(box.mMax.IsAlmostEqual(ZCVector3(100, 100, 0), 0.0f));
  // The radius is measured from the donk's own origin and not from the middle of the box. The
  // farthest reach is 100 in x, 100 in y and 10 in z, about 141.8.
  EXPECT_FLOAT_EQ(donk->GetBoundingSphereRadius(), std::sqrt(100.0f * 100.0f + 100.0f * 100.0f + 100.0f));
}

TEST_F(NavMeshLoadTest, EntityPostLoadTouchesOnlyANavMeshMainDonk)
{
  // The classes must be bound before objects are created from them, so a missing one stops the
  // test here.
  ASSERT_TRUE(ZENavMesh::sClass && ZONavMeshDonk::sClass && ZENavMeshBlockingEntity::sClass);
  auto* entity = static_cast<ZENavMesh*>(ZFCreateObject(ZENavMesh::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(entity);
  EXPECT_EQ(sizeof(entity->mIsNavMeshBuilt), 4u);
  auto* plain = static_cast<ZOVisibleDonk*>(ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  entity->mMainDonk = plain;
  entity->PostLoad();  // no nav-mesh donk: nothing to touch
  auto* donk = static_cast<ZONavMeshDonk*>(ZFCreateObject(ZONavMeshDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(donk);
  EXPECT_EQ(donk->mNavMesh.GetFaceCount(), 0);
  EXPECT_EQ(donk->mNavMeshBuilder.mWalkableSurfaceCutup.mWalkableSurfaces.GetLength(), 0);
  ZTMakeTwoSquares(donk->mNavMesh);
  // The null entry serves as a marker: it disappears only if the entity's post-load reaches the
  // mesh of its main donk.
  donk->mNavMesh.mFaces[1].mEntities.Append(nullptr);
  entity->mMainDonk = donk;
  entity->PostLoad();
  EXPECT_EQ(donk->mNavMesh.mFaces[1].mEntities.GetLength(), 0);
  entity->mMainDonk = nullptr;
}
