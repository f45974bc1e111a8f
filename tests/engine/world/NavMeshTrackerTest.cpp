// The entity face tracker on a primary nav mesh made in code: three 10 x 10 squares along x
// (faces 0, 1, 2 over x 0..30), walked by an entity whose main donk is a unit box.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nav/NavMeshDonk.h"
#include "engine/world/NavMeshTracker.h"
#include "engine/world/StockEntities.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/nav/NavMeshFixture.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
// The hook is a plain function with no object behind it, so the messages land in a function-local
// static that outlives each test. SetUp empties it, or a message from one test would count in the
// next.
std::vector<std::u16string>& Fatals()
{
  static std::vector<std::u16string> sFatals;
  return sFatals;
}
void RecordFatal(const ZChar* inText) { Fatals().push_back(inText); }
} // namespace

class NavMeshTrackerTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function; without this check the
    // lines below would go on with a world that may be half made.
    if (HasFatalFailure())
      return;
    Fatals().clear();
    ZFSetFatalErrorHook(RecordFatal);
    mNavEntity = ZFCreateObjectOfClass<ZENavMesh>(ZUID(), mSpawnSector);
    mNavDonk = ZFCreateObjectOfClass<ZONavMeshDonk>(ZUID(), mNavEntity);
    mNavEntity->mMainDonk = mNavDonk;
    ZCNavMesh& mesh = mNavDonk->mNavMesh;
    // Vertices go in by pairs, so column i holds index 2i at y 0 and 2i + 1 at y 10: eight in all.
    for (int32 i = 0; i <= 3; ++i)
    {
      ZTAddNavVertex(mesh, 10.0f * float(i), 0.0f);
      ZTAddNavVertex(mesh, 10.0f * float(i), 10.0f);
    }
    // Corners run round the square: face 1 is 2, 4, 5, 3, or (10,0), (20,0), (20,10), (10,10).
    // Neighbours share vertex indices, here 4 and 5 with face 2.
    for (int32 i = 0; i < 3; ++i)
      ZTAddNavFace(mesh, {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    // The adjacency and the tree are derived from the faces, so both are built after the last one
    // is added.
    mesh.RebuildAdjacency();
    mesh.BuildQuadTree();
    mUniverse->mPrimaryNavMesh = mNavEntity;

    mWalker = mEntities[0];
    mWalkerDonk = DonkOf(mWalker);
    // The half-unit reach decides the border cases: at x 10.3 the box spans 9.8 to 10.8 and still
    // touches face 0, at x 11 it starts at 10.5 and does not.
    mWalkerDonk->mLocalBoundingBox = ZCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    mWalker->mMainDonk = mWalkerDonk;
    mWalker->mNavMeshTracker.mShouldTrack = 1;
  }
  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    // The universe can be missing when SetUp stopped early. The pointer is cleared before the base
    // takes the world down, so it does not outlast the nav entity.
    if (mUniverse)
      mUniverse->mPrimaryNavMesh = nullptr;
    ZTWorldTest::TearDown();
  }

  // Moves the walker without sweeps; the move refreshes its tracker.
  void MoveTo(float inX, float inY = 5.0f)
  {
    mWalker->SetLocationAndRotation(ZCVector3(inX, inY, 0.0f), mWalker->mRotation, 0);
  }
  ZCNavMeshEntityTracker& Tracker() { return mWalker->mNavMeshTracker; }

  ZENavMesh* mNavEntity = nullptr;
  ZONavMeshDonk* mNavDonk = nullptr;
  ZEEntity* mWalker = nullptr;
  ZOVisibleDonk* mWalkerDonk = nullptr;
};

TEST_F(NavMeshTrackerTest, FollowsAWalkAcrossFaces)
{
  struct Step
  {
    float x;
    int32 face;
    const char* why;
  };
  // The rows depend on their order, as each starts from the face the one before left: 45 and -20
  // give 2 only because the step to 25 found it.
  const Step steps[] = {
      {5.0f, 0, "first lookup"},
      {10.3f, 0, "the box still overlaps the old face after crossing"},
      {11.0f, 1, "the box left face 0: the neighbour"},
      {25.0f, 2, "two faces on"},
      {45.0f, 2, "off the mesh: the last face stays"},
      {-20.0f, 2, "off the other side"},
      {15.0f, 1, "back on"},
  };
  MoveTo(5.0f);
  Tracker().SetEntityBeingTracked(mWalker);
  for (const Step& s : steps)
  {
    MoveTo(s.x);
    EXPECT_EQ(Tracker().mCurrentFace, s.face) << s.why << " at x " << s.x;
  }
}

TEST_F(NavMeshTrackerTest, StartAndRecoveryCases)
{
  struct Case
  {
    int32 shouldTrack;
    bool hasMainDonk, hasQuadTree;
    int32 storedFace;
    float x;
    int32 face;
    bool storesEntity;
    const char* why;
  };
  // The stored face 2 is a valid index, so a result of -1 or 0 shows that it was not simply kept.
  const Case cases[] = {
      {0, true, true, 2, 5.0f, -1, false, "tracking off: -1 and no entity"},
      {1, true, true, 2, 5.0f, 0, true, "tracking on: looked up"},
      {1, true, true, 2, 45.0f, -1, true, "never on the mesh: -1"},
      {1, true, false, 2, 25.0f, 2, true, "no quad tree: every face, in order"},
      {1, false, true, 2, 5.0f, -1, true, "no main donk: nothing to test in"},
  };
  for (const Case& c : cases)
  {
    // The mesh is shared by all rows, so a tree cleared here is rebuilt at the end of the row.
    if (!c.hasQuadTree)
      mNavDonk->mNavMesh.mQuadTree.Clear();
    mWalker->mMainDonk = c.hasMainDonk ? mWalkerDonk : nullptr;
    Tracker().mShouldTrack = c.shouldTrack;
    // Cleared so that a pointer left by an earlier row cannot satisfy the storesEntity check.
    Tracker().mEntityBeingTracked = nullptr;
    Tracker().mCurrentFace = c.storedFace;
    MoveTo(c.x);
    Tracker().SetEntityBeingTracked(mWalker);
    EXPECT_EQ(Tracker().mCurrentFace, c.face) << c.why;
    EXPECT_EQ(Tracker().mEntityBeingTracked == mWalker, c.storesEntity) << c.why;
    if (!c.hasQuadTree)
      mNavDonk->mNavMesh.BuildQuadTree();
  }
}

TEST_F(NavMeshTrackerTest, AStoredFacePastTheFaceCountReadsAsUnknown)
{
  MoveTo(25.0f);
  // The mesh has faces 0 to 2. A valid face would be kept at x 45, so -1 there shows that 7 was
  // dropped.
  Tracker().mCurrentFace = 7;
  MoveTo(45.0f);
  EXPECT_EQ(Tracker().mCurrentFace, -1);
  Tracker().mCurrentFace = 7;
  MoveTo(5.0f);
  EXPECT_EQ(Tracker().mCurrentFace, 0);
}

TEST_F(NavMeshTrackerTest, SetCurrentFaceActiveNeedsTheToggleableFlag)
{
  MoveTo(15.0f);
  Tracker().SetEntityBeingTracked(mWalker);
  ASSERT_EQ(Tracker().mCurrentFace, 1);
  ZCNavMeshFace& face = mNavDonk->mNavMesh.mFaces[1];
  Tracker().SetCurrentFaceActive(false);
  EXPECT_EQ(face.mIsActive, 1) << "a donk without the flag changes nothing";
  mWalkerDonk->mShouldCreateToggleableNavMeshFace = 1;
  Tracker().SetCurrentFaceActive(false);
  EXPECT_EQ(face.mIsActive, 0);
  Tracker().SetCurrentFaceActive(true);
  EXPECT_EQ(face.mIsActive, 1);
  EXPECT_TRUE(Fatals().empty());

  // A face with no primary mesh at all is a code error.
  mUniverse->mPrimaryNavMesh = nullptr;
  Tracker().SetCurrentFaceActive(false);
  ASSERT_EQ(Fatals().size(), 1u);
  // The text is the failed condition itself, spaces included, so rewording that condition in the
  // engine means changing it here too.
  EXPECT_NE(Fatals()[0].find(u"navMeshEntity && navMeshEntity->mMainDonk->IsOfClass( ZONavMeshDonk::sClass )"),
            std::u16string::npos);
}

TEST_F(NavMeshTrackerTest, APrimaryWithoutANavMeshDonkIsNoMeshLoggedOnce)
{
  MoveTo(15.0f);
  Tracker().SetEntityBeingTracked(mWalker);
  // With the flag set, a missing flag cannot be the reason why SetCurrentFaceActive does nothing
  // below.
  mWalkerDonk->mShouldCreateToggleableNavMeshFace = 1;
  ZENavMesh* hostile = ZFCreateObjectOfClass<ZENavMesh>(ZUID(), mSpawnSector);
  hostile->mMainDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), hostile);
  mUniverse->mPrimaryNavMesh = hostile;
  ZTestLogCapture log;
  // These places lie on faces 0 and 2 of the former primary, yet the face stays 1: without a
  // usable mesh the last face is kept.
  MoveTo(5.0f);
  MoveTo(25.0f);
  Tracker().SetCurrentFaceActive(false);
  EXPECT_EQ(Tracker().mCurrentFace, 1);
  EXPECT_TRUE(Fatals().empty());
  int32 reports = 0;
  for (const std::u16string& line : log.Lines())
    reports += line.find(u"no nav-mesh donk") != std::u16string::npos ? 1 : 0;
  // Two moves and one SetCurrentFaceActive meet the bad primary, but the report comes once.
  EXPECT_EQ(reports, 1);
}
