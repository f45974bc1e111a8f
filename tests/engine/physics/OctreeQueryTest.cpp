/*
 * Checks which donks a single octree node returns for a sphere. The donks are appended straight to
 * the node's list, so no placement or splitting takes part, and each query fills a fresh array.
 * The cases vary the sphere and the skip bits, and a last query leaves out one named donk.
 */
#include <gtest/gtest.h>

#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
class OctreeQueryTest : public ZTEngineTypesTest
{
protected:
  // A donk with the world box, listed in mNode only (not in the world).
  ZOVisibleDonk* AddDonk(const ZCBox3& inWorldBox, uint32 inSkipFlags = 0)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
    donk->mWorldSpaceBoundingBox = inWorldBox;
    donk->mSkipFlags = inSkipFlags;
    mNode.mDonks.Append(donk);
    return donk;
  }

  ZUDynOctreeNode mNode;
};

// The sphere meets the box itself, not only the box around the sphere; skip bits are honoured.
TEST_F(OctreeQueryTest, CollectDonksInSphereTestsTheSphereAgainstEachBox)
{
  ZOVisibleDonk* plain = AddDonk(ZCBox3(0, 0, 0, 1, 1, 1));
  // Its box equals the first one's, so only the 0x20 bit can tell the two apart.
  ZOVisibleDonk* notColliding = AddDonk(ZCBox3(0, 0, 0, 1, 1, 1), 0x20);
  struct Case
  {
    // From (2, 2, 2) the nearest corner (1, 1, 1) is sqrt(3) = 1.732 away, so radius 1.5 misses
    // and 1.8 hits.
    const char* name;
    ZCVector3 center;
    float radius;
    uint32 skipFlags;
    int32 found;  // donks found
  };
  const Case cases[] = {
      {"inside", ZCVector3(0.5f, 0.5f, 0.5f), 0.1f, 0, 2},
      {"past a face", ZCVector3(2.0f, 0.5f, 0.5f), 1.01f, 0, 2},
      {"short of a face", ZCVector3(2.0f, 0.5f, 0.5f), 0.99f, 0, 0},
      {"short of a corner the sphere's box reaches", ZCVector3(2.0f, 2.0f, 2.0f), 1.5f, 0, 0},
      {"past a corner", ZCVector3(2.0f, 2.0f, 2.0f), 1.8f, 0, 2},
      {"movement-colliding only", ZCVector3(0.5f, 0.5f, 0.5f), 0.1f, 0x20, 1},
      {"drawing bit skips nothing", ZCVector3(0.5f, 0.5f, 0.5f), 0.1f, 0x10, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZUArray<ZOVisibleDonk*> found;
    mNode.CollectDonksInSphere(c.center, c.radius, c.skipFlags, nullptr, found);
    EXPECT_EQ(found.GetLength(), c.found);
    if (c.found == 1)
    {
      EXPECT_EQ(found[0], plain);
    }
  }
  ZUArray<ZOVisibleDonk*> found;
  // The donk passed as the fourth argument is left out of the result.
  mNode.CollectDonksInSphere(ZCVector3(0.5f, 0.5f, 0.5f), 0.1f, 0, plain, found);
  ASSERT_EQ(found.GetLength(), 1);
  EXPECT_EQ(found[0], notColliding);
  mNode.mDonks.Clear();
}
}  // namespace
