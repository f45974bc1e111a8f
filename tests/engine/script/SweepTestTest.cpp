// The sweep test: its log in order, what it finds in an empty and in a full world, the probe's
// move targets, the sweep drawing switch it gives back, and the probe it leaves behind (none).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Broadphase.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/script/SweepTestStrudel.h"
#include "engine/world/StockEntities.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/WorldFixture.h"

// A donk whose one collision box covers the whole test range.
#define ZTSWEEPWALLDONK_MEMBERS(X)
class ZTSweepWallDonk : public ZOVisibleDonk
{
public:
  void GetAllCollisionShapes(ZUArray<ZCCollisionShapeBase*>& outShapes) override
  {
    // The array receives a pointer, not a copy, so the box has to outlive this call. The
    // function-local static is built once by the lambda and shared by every donk of this class.
    static ZCCollisionShapeBox sBox = [] {
      ZCCollisionShapeBox box = {};
      box.mType = ECSK_Box;
      box.mDimensions = ZCVector3(1000.0f, 1000.0f, 1000.0f);
      return box;
    }();
    outShapes.Append(&sBox);
  }
  ZREFL_REFLECTED_CLASS(ZTSweepWallDonk)
};
ZREFL_DEFINE_CLASS(ZTSweepWallDonk, ZTSWEEPWALLDONK_MEMBERS)

namespace
{
// A test that runs the sweeps first picks one of two extremes, EmptyTheWorld or FillTheWorld, so
// that randomly drawn locations still give exact counts.
class SweepTestTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    static ZOClass* sBound = nullptr;
    // Registration is repeated only when ZOVisibleDonk::sClass differs from the pointer seen last,
    // so tests sharing one class object register the wall class once. The pointer is read after
    // the base SetUp has run.
    if (sBound != ZOVisibleDonk::sClass)
    {
      sBound = ZOVisibleDonk::sClass;
      ZFRegisterCodeClass<ZTSweepWallDonk>(u"ZTSweepWallDonk", ZOVisibleDonk::sClass);
    }
  }
  // Every entity of the fixture leaves the world, so nothing can be hit.
  void EmptyTheWorld()
  {
    for (ZEEntity* entity : mEntities)
      DonkOf(entity)->RemoveFromWorld();
  }
  // One donk's box covers the whole test range.
  void FillTheWorld()
  {
    auto* donk = static_cast<ZOVisibleDonk*>(
        ZFCreateObject(ZTSweepWallDonk::sClass, ZUID(u"Wall", 1), mEntities[0], nullptr, nullptr, 0));
    mEntities[0]->AddVisibleDonk(donk);
    // The bounds are changed while the donk is out of the world, and the transform is updated
    // before AddToWorld, so it enters with the large box and not with the bounds it had when
    // attached.
    donk->RemoveFromWorld();
    donk->mLocalBoundingBox = ZCBox3(-1000.0f, -1000.0f, -1000.0f, 1000.0f, 1000.0f, 1000.0f);
    donk->UpdateWorldTransform();
    donk->AddToWorld();
  }
  int32 RigidMeshEntitiesInSpawnSector()
  {
    int32 count = 0;
    // Null slots, destroyed entities and subclasses of ZERigidMeshEntity are not counted; the
    // class must match exactly.
    for (ZEEntity* entity : mSpawnSector->mEntities)
      count += entity && entity->mClass == ZERigidMeshEntity::sClass && !entity->IsAnyFlags(EOF_IsDestroyed) ? 1 : 0;
    return count;
  }
};

TEST_F(SweepTestTest, LogsEveryBatchInOrderAndGivesBackTheSwitch)
{
  EmptyTheWorld();
  // The pass with 0 compares the whole log and the counts. The pass with 1 checks only that Run
  // leaves the switch at 1, then breaks out.
  for (int32 drawSweeps : {0, 1})
  {
    SCOPED_TRACE(drawSweeps);
    gDrawSweeps = drawSweeps;
    ZTestLogCapture log;
    const ZCSweepTestCounts counts = ZOSOTestAndProfileSweeps::Run();
    EXPECT_EQ(gDrawSweeps, drawSweeps);
    if (drawSweeps == 1)
      break;

    std::vector<std::u16string> expected = {
        u"Beginning sweep testing and profiling in sector " + std::u16string(mSpawnSector->GetName().GetCString()),
        u"Generated 200 random locations, 0 already intersecting with something in the world"};
    for (const char16_t* radius : {u"0.500", u"1.000", u"5.000", u"10.000", u"20.000", u"100.000"})
    {
      expected.push_back(u"Performing sphere csd overlap checks at 200 random locations with a radius of " +
                         std::u16string(radius));
      // Four empty lines close each radius, so the six radii add 6 * 5 = 30 lines to the expected
      // log.
      expected.insert(expected.end(), 4, u"");
    }
    for (const char16_t* distance : {u"0.000", u"10.000"})
    {
      const std::u16string d(distance);
      expected.push_back(u"");
      expected.push_back(u"Performing 32 line checks each at 200 random locations with a sweep distance of " + d);
      // The total in the text is 200 locations * 32 checks * 2 sizes = 12800.
      expected.push_back(u"Performing 32 box checks each at 200 random locations each for 2 different box sizes "
                         u"and a sweep distance of " + d + u" (12800 total checks)");
      expected.push_back(u"Performing 32 sphere checks each at 200 random locations each for 2 different sphere "
                         u"sizes and a sweep distance of " + d + u" (12800 total checks)");
      expected.insert(expected.end(), 4, u"");
    }
    expected.push_back(u"Sweep testing and profiling complete");
    EXPECT_EQ(log.Lines(), expected);

    // An empty world: every location is the first draw.
    EXPECT_EQ(counts.mLocations, 200);
    EXPECT_EQ(counts.mIntersecting, 0);
    // One draw for each location: a higher count would mean that a location was rejected and drawn
    // again.
    EXPECT_EQ(counts.mFreeLocationDraws, 200);
    EXPECT_EQ(counts.mOverlapQueries, 6 * 200);
    // Two distances, five shapes (one line, two boxes, two spheres), 200 locations and 32
    // directions make 64000 moves.
    EXPECT_EQ(counts.mMoves, 2 * 5 * 200 * 32);
  }
  // The last pass left the switch at 1; it is global, so it is cleared here for whatever runs
  // next.
  gDrawSweeps = 0;
  EXPECT_EQ(RigidMeshEntitiesInSpawnSector(), 0);  // the probe is gone
}

TEST_F(SweepTestTest, AFullWorldCountsEveryLocationAsIntersectingAfterTwentyDraws)
{
  FillTheWorld();
  ZTestLogCapture log;
  const ZCSweepTestCounts counts = ZOSOTestAndProfileSweeps::Run();
  EXPECT_EQ(counts.mIntersecting, 200);
  // A location that is never free is given up after 20 draws and still counted, which makes 4000
  // draws for 200 locations.
  EXPECT_EQ(counts.mFreeLocationDraws, 200 * 20);
  // The next check reads the second line, so a shorter log has to end the test here.
  ASSERT_GE(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1], u"Generated 200 random locations, 200 already intersecting with something in the world");
}

TEST_F(SweepTestTest, SweepTargetsCircleTheLocationAcrossTheAxis)
{
  const ZCVector3 location(12.0f, -7.0f, 1.6f);
  const struct
  {
    float mDistance;
    int32 mAngle;
  } cases[] = {{0.0f, 0}, {0.0f, 2048}, {0.0f, 63488}, {10.0f, 0}, {10.0f, 16384}, {10.0f, 34816}, {10.0f, 63488}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mAngle);
    const ZCVector3 target = ZOSOTestAndProfileSweeps::SweepTarget(location, c.mDistance, c.mAngle);
    const ZCVector3 offset = target - location;
    EXPECT_FLOAT_EQ(target.mZ, location.mZ);  // across the axis (0, 0, 1)
    EXPECT_NEAR(std::sqrt(offset.mX * offset.mX + offset.mY * offset.mY), c.mDistance, 1e-4f);
  }
  // Opposite angles go opposite ways; a quarter turn goes square to the first.
  const ZCVector3 a = ZOSOTestAndProfileSweeps::SweepTarget(location, 10.0f, 0) - location;
  const ZCVector3 b = ZOSOTestAndProfileSweeps::SweepTarget(location, 10.0f, 32768) - location;
  const ZCVector3 q = ZOSOTestAndProfileSweeps::SweepTarget(location, 10.0f, 16384) - location;
  EXPECT_NEAR(a.mX + b.mX, 0.0f, 1e-4f);
  EXPECT_NEAR(a.mY + b.mY, 0.0f, 1e-4f);
  // A dot product of zero means a right angle. The products reach 100 for offsets of length 10,
  // hence the wider tolerance. Zero offsets would pass as well, but the cases above already hold
  // both angles to length 10.
  EXPECT_NEAR(a.mX * q.mX + a.mY * q.mY, 0.0f, 1e-3f);
}

TEST_F(SweepTestTest, TheOperationRunsTheTestAndChoosesNoOutput)
{
  EmptyTheWorld();
  auto* op = static_cast<ZOSOTestAndProfileSweeps*>(
      ZFCreateObject(ZOSOTestAndProfileSweeps::sClass, ZUID(u"Op", 2), nullptr, nullptr, nullptr, 0));
  // The operation is created without an outer and nothing else here refers to it, so it is marked
  // as root for the run and unmarked at the end.
  op->SetIsRoot(true);
  ZCStrudelEnvironment environment;
  ZUArray<int32> outputs;
  ZTestLogCapture log;
  op->DoTheStrudel(&environment, 0, &outputs);
  EXPECT_TRUE(outputs.IsEmpty());
  // Calling back() on an empty vector is undefined, so an empty log stops the test first.
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back(), u"Sweep testing and profiling complete");
  op->SetIsRoot(false);
}
}  // namespace
