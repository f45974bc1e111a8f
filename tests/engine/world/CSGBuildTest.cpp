// The sector build: brush chains folded into the master CSG entity, roots united, loops and
// missing roots reported, brushes consumed, and the master reused by a second build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mesh/CSGMesh.h"
#include "engine/world/CSGEntity.h"
#include "engine/world/Sectors.h"
#include "tests/engine/physics/CSGTestSupport.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
std::vector<std::u16string> sBoxes;
int RecordBox(const ZChar* inText, const ZChar*, uint32)
{
  sBoxes.push_back(inText);
  return 1;
}

class CSGBuildTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    sBoxes.clear();
    ZFSetMessageBoxResponder(&RecordBox);
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    ZTWorldTest::TearDown();
  }

  // Mesh names are unique in the container: each box gets a numbered one.
  ZECSGMeshEntity* Box(const ZChar* inName, const ZCVector3& inCenter, float inHalf, int32 inOp = 0)
  {
    const ZUString name = ZUString::Format(u"%ls%d", inName, mNextBox++);
    ZECSGMeshEntity* brush = ZFCreateCSGBoxEntity(mSpawnSector->GetAbsoluteContainer(), name.GetCString(),
                                                  ZCVector3(inHalf, inHalf, inHalf), inCenter);
    brush->mBoolOp = inOp;
    return brush;
  }

  int32 mNextBox = 0;

  ZECSGMeshEntity* Master() { return dynamic_cast<ZECSGMeshEntity*>(mSpawnSector->mCSGEntity); }

  // The master's triangles back in world space.
  ZCCSGTriangles MasterTriangles()
  {
    ZCCSGTriangles triangles;
    ZCCSGPlanes planes;
    static_cast<ZOCSGMeshDonk*>(Master()->mMainDonk)->GetWorldTrianglesAndPlanes(triangles, planes);
    return triangles;
  }

  static bool IsConsumed(ZECSGMeshEntity* inBrush)
  {
    const ZOCSGMeshDonk* donk = static_cast<ZOCSGMeshDonk*>(inBrush->mMainDonk);
    return donk->mOnlyDrawWireframe && !donk->mIsMovementBlocking && !donk->mIsMovementColliding &&
           (donk->mSkipFlags & EDSF_NotMovementColliding) && !inBrush->ShouldCollideWith(inBrush->mMainDonk, 0x20);
  }
};
}  // namespace

TEST_F(CSGBuildTest, OneBoxBecomesTheMasterAtItsCentre)
{
  ZECSGMeshEntity* box = Box(u"Lone", ZCVector3(4, 5, 6), 2);
  EXPECT_TRUE(box->ShouldCollideWith(box->mMainDonk, 0x20));
  mSpawnSector->BuildCSG();
  ZECSGMeshEntity* master = Master();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->mLocation, ZCVector3(4, 5, 6));
  EXPECT_EQ(MasterTriangles().GetLength(), 12);
  EXPECT_NEAR(ZTSoupArea(MasterTriangles()), 96.0f, 1e-3f);
  EXPECT_TRUE(IsConsumed(box));
  const ZOCSGMeshDonk* donk = static_cast<ZOCSGMeshDonk*>(master->mMainDonk);
  EXPECT_TRUE(donk->mIsMovementBlocking && donk->mIsMovementColliding && !donk->mOnlyDrawWireframe);
  EXPECT_EQ(donk->mSkipFlags & EDSF_NotMovementColliding, 0u);
  EXPECT_TRUE(master->ShouldCollideWith(master->mMainDonk, 0x20));
  const std::u16string meshName = donk->mRigidMesh->mID.ToString().GetCString();
  EXPECT_NE(meshName.find(u"MasterCSG"), std::u16string::npos);

  // A second build reuses the master.
  mSpawnSector->BuildCSG();
  EXPECT_EQ(Master(), master);
}

TEST_F(CSGBuildTest, ChainsAndRootsCombine)
{
  struct Case
  {
    const char* name;
    bool chained;
    int32 op;
    float area;
  };
  // A: half size 2 at the origin; B: half size 1 at (2, 2, 2) over A's corner.
  const Case cases[] = {
      {"A minus B leaves a notch", true, 2, 96.0f},
      {"A and B intersected", true, 1, 6.0f},
      {"two roots are united", false, 0, 114.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The master of the case before is reused.
    mSpawnSector->mEntities.Reset();
    ZECSGMeshEntity* a = Box(u"BoxA", ZCVector3(0, 0, 0), 2, c.op);
    ZECSGMeshEntity* b = Box(u"BoxB", ZCVector3(2, 2, 2), 1);
    if (c.chained)
      a->mBoolOpTarget = b;
    mSpawnSector->BuildCSG();
    ASSERT_NE(Master(), nullptr);
    EXPECT_NEAR(ZTSoupArea(MasterTriangles()), c.area, 1e-2f);
    EXPECT_TRUE(IsConsumed(a));
    EXPECT_TRUE(IsConsumed(b));
    EXPECT_TRUE(sBoxes.empty());
  }
}

TEST_F(CSGBuildTest, LoopsAreReported)
{
  // R -> T1 -> T2 -> T1: the message names R and T1; the result is R, T1 and T2 united.
  ZECSGMeshEntity* r = Box(u"R", ZCVector3(0, 0, 0), 1);
  ZECSGMeshEntity* t1 = Box(u"T1", ZCVector3(10, 0, 0), 1);
  ZECSGMeshEntity* t2 = Box(u"T2", ZCVector3(20, 0, 0), 1);
  r->mBoolOpTarget = t1;
  t1->mBoolOpTarget = t2;
  t2->mBoolOpTarget = t1;
  mSpawnSector->BuildCSG();
  ASSERT_EQ(sBoxes.size(), 1u);
  const std::u16string expected = std::u16string(u"CSG Bool Op error: Infinite loop at CSG mesh ") +
                                  r->mID.ToString().GetCString() + u" -\n" + t1->mID.ToString().GetCString() +
                                  u" already exists in the chain!";
  EXPECT_EQ(sBoxes[0], expected);
  ASSERT_NE(Master(), nullptr);
  EXPECT_NEAR(ZTSoupArea(MasterTriangles()), 72.0f, 1e-3f);

  // Every brush on a loop: no root, the box says so and nothing changes.
  sBoxes.clear();
  ZECSGMeshEntity* master = Master();
  master->mLocation = ZCVector3(-50, 0, 0);
  mSpawnSector->mEntities.Reset();
  ZECSGMeshEntity* a = Box(u"LoopA", ZCVector3(0, 0, 0), 1);
  ZECSGMeshEntity* b = Box(u"LoopB", ZCVector3(5, 0, 0), 1);
  a->mBoolOpTarget = b;
  b->mBoolOpTarget = a;
  mSpawnSector->BuildCSG();
  ASSERT_EQ(sBoxes.size(), 1u);
  EXPECT_EQ(sBoxes[0], std::u16string(u"Warning: no root CSG meshes were found!\nThere is almost certainly an "
                                      u"infinite loop in one or more CSG chains!"));
  EXPECT_EQ(Master()->mLocation, ZCVector3(-50, 0, 0));
  EXPECT_FALSE(IsConsumed(a));
}

TEST_F(CSGBuildTest, AChainStopsAtATargetThatIsNoBrush)
{
  ZECSGMeshEntity* r = Box(u"Head", ZCVector3(0, 0, 0), 1);
  ZECSGMeshEntity* bare = ZFCreateObjectOfClass<ZECSGMeshEntity>(ZUID(), mSpawnSector);
  r->mBoolOpTarget = bare;
  mSpawnSector->mEntities.Append(bare);
  mSpawnSector->BuildCSG();
  ASSERT_NE(Master(), nullptr);
  EXPECT_EQ(MasterTriangles().GetLength(), 12);
}
