// Placement in the octree: the box classification, when a leaf splits, how a split chooses its
// axes and undoes itself for a cluster, re-placement after a move, the rebuild, the check, and a
// seeded run of many insertions, moves and removals with broken boxes among them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "tests/common/AngleTablesFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
class OctreeTest : public ZTEngineTypesTest
{
protected:
  static void SetUpTestSuite() { ZTAngleTables::Acquire(); }
  static void TearDownTestSuite() { ZTAngleTables::Release(); }

  // A donk at inCenter with a box of half size inHalf (not in any tree yet).
  ZOVisibleDonk* MakeDonk(const ZCVector3& inCenter, float inHalf)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
    Place(donk, inCenter, ZCBox3(inCenter, inHalf));
    return donk;
  }
  static void Place(ZOVisibleDonk* ioDonk, const ZCVector3& inCenter, const ZCBox3& inBox)
  {
    ioDonk->mObjectToWorld.SetFromTranslation(inCenter);
    ioDonk->mWorldSpaceBoundingBox = inBox;
  }
  ZOVisibleDonk* AddDonk(const ZCVector3& inCenter, float inHalf)
  {
    ZOVisibleDonk* donk = MakeDonk(inCenter, inHalf);
    mTree.AddDonk(donk);
    return donk;
  }

  static int32 CountOwn(const ZUDynOctreeNode* inNode)
  {
    int32 count = 0;
    for (const ZCOctreeDonkListNode* entry = inNode->mDonks; entry; entry = entry->mNext)
      ++count;
    return count;
  }
  // Every donk listed below inNode, with the number of lists it is in; checks that each entry's
  // node is the donk's mOctreeNode.
  static void Collect(const ZUDynOctreeNode* inNode, std::map<const ZOVisibleDonk*, int>& ioListed)
  {
    for (const ZCOctreeDonkListNode* entry = inNode->mDonks; entry; entry = entry->mNext)
    {
      ++ioListed[entry->mDonk];
      EXPECT_EQ(entry->mDonk->mOctreeNode, inNode);
    }
    if (inNode->HasChildren())
      for (const ZUDynOctreeNode* child : inNode->mChildren)
      {
        EXPECT_EQ(child->mParent, inNode);
        Collect(child, ioListed);
      }
  }

  ZUDynOctreeNode mTree;
};

TEST_F(OctreeTest, BoxesAreClassifiedPerAxisAgainstTheSplitPoint)
{
  const ZCVector3 c(0.0f, 0.0f, 0.0f);
  struct Case
  {
    const char* name;
    ZCBox3 box;
    int32 expected;
  };
  const Case cases[] = {
      {"upper on all axes", ZCBox3(1, 1, 1, 2, 2, 2), 0},
      {"lower on all axes", ZCBox3(-2, -2, -2, -1, -1, -1), 7},
      {"lower x only", ZCBox3(-2, 1, 1, -1, 2, 2), 4},
      {"lower y only", ZCBox3(1, -2, 1, 2, -1, 2), 2},
      {"lower z only", ZCBox3(1, 1, -2, 2, 2, -1), 1},
      {"straddles x", ZCBox3(-1, 1, 1, 1, 2, 2), 0x20},
      {"straddles y, lower z", ZCBox3(1, -1, -2, 2, 1, -1), 0x10 | 1},
      {"straddles z, lower x and y", ZCBox3(-2, -2, -1, -1, -1, 1), 0x08 | 4 | 2},
      {"minimum on the plane straddles", ZCBox3(0, 1, 1, 1, 2, 2), 0x20},
      {"maximum on the plane straddles", ZCBox3(-1, 1, 1, 0, 2, 2), 0x20},
      {"a NaN box straddles everywhere", ZCBox3(NAN, NAN, NAN, NAN, NAN, NAN), 0x38},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(ZFClassifyOctreeBox(k.box, c), k.expected);
  }
}

// A leaf reaches 31 donks and splits when the 32nd arrives.
TEST_F(OctreeTest, TheThirtySecondDonkSplitsALeaf)
{
  for (int32 i = 0; i < 31; ++i)
    AddDonk(ZCVector3(float(i % 4) * 10.0f, float((i / 4) % 4) * 10.0f, float(i / 16) * 10.0f), 1.0f);
  EXPECT_FALSE(mTree.HasChildren());
  EXPECT_EQ(CountOwn(&mTree), 31);
  AddDonk(ZCVector3(30.0f, 30.0f, 10.0f), 1.0f);
  ASSERT_TRUE(mTree.HasChildren());
  std::map<const ZOVisibleDonk*, int> listed;
  Collect(&mTree, listed);
  EXPECT_EQ(listed.size(), 32u);
  // Children take the node's box split at the mean position.
  EXPECT_FLOAT_EQ(mTree.mSplitPoint.mX, 15.0f);
  EXPECT_EQ(mTree.mChildren[0]->mNodeBounds.mMin.mX, mTree.mSplitPoint.mX);
  EXPECT_EQ(mTree.mChildren[7]->mNodeBounds.mMax.mX, mTree.mSplitPoint.mX);
  EXPECT_EQ(mTree.mChildren[7]->mNodeBounds.mMin.mX, -kOctreeRootExtent);
}

// A split that would send every donk to one child is undone, and one that moves none is dropped:
// the node stays a leaf and tries again on every later insertion.
TEST_F(OctreeTest, AClusterStaysInALeaf)
{
  struct Case
  {
    const char* name;
    ZCBox3 box;  // every donk sits at the origin
  };
  const Case cases[] = {
      {"all in one child's half (boxes off their positions)", ZCBox3(10.0f, 10.0f, 10.0f, 11.0f, 11.0f, 11.0f)},
      {"all straddling the mean", ZCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZUDynOctreeNode tree;
    for (int32 i = 0; i < 40; ++i)
    {
      ZOVisibleDonk* donk = MakeDonk(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
      donk->mWorldSpaceBoundingBox = c.box;
      tree.AddDonk(donk);
    }
    EXPECT_FALSE(tree.HasChildren());
    EXPECT_EQ(CountOwn(&tree), 40);
  }
}

// Everything straddles x and y; fewer than a quarter straddle z: only z is split, the x- and
// y-lower children are flat and empty, and the donks go to child 0 or 1.
TEST_F(OctreeTest, AxesWithTooManyStraddlersStayUnsplit)
{
  for (int32 i = 0; i < 32; ++i)
  {
    const float z = i < 16 ? -10.0f : 10.0f;
    ZOVisibleDonk* donk = MakeDonk(ZCVector3(0.0f, 0.0f, z), 1.0f);
    donk->mWorldSpaceBoundingBox = ZCBox3(-50.0f, -50.0f, z - 1.0f, 50.0f, 50.0f, z + 1.0f);
    mTree.AddDonk(donk);
  }
  ASSERT_TRUE(mTree.HasChildren());
  EXPECT_EQ(mTree.mSplitPoint.mX, -kOctreeRootExtent);
  EXPECT_EQ(mTree.mSplitPoint.mY, -kOctreeRootExtent);
  EXPECT_EQ(mTree.mSplitPoint.mZ, 0.0f);
  EXPECT_EQ(CountOwn(&mTree), 0);
  EXPECT_EQ(CountOwn(mTree.mChildren[0]), 16);
  EXPECT_EQ(CountOwn(mTree.mChildren[1]), 16);
  for (int32 index = 2; index < 8; ++index)
  {
    EXPECT_EQ(CountOwn(mTree.mChildren[index]), 0);
    const ZCBox3& bounds = mTree.mChildren[index]->mNodeBounds;
    EXPECT_TRUE(bounds.mMin.mX == bounds.mMax.mX || bounds.mMin.mY == bounds.mMax.mY);
  }
}

// A straddler stays in the interior node even when it touches the plane only with its minimum.
TEST_F(OctreeTest, InteriorNodesKeepStraddlersAndNeverSplitOnInsertion)
{
  for (int32 i = 0; i < 32; ++i)
    AddDonk(ZCVector3(float(i % 2) * 20.0f - 10.0f, float((i / 2) % 2) * 20.0f - 10.0f, float(i / 4) * 2.0f), 0.5f);
  ASSERT_TRUE(mTree.HasChildren());
  const ZCVector3 c = mTree.mSplitPoint;
  ZOVisibleDonk* touching = MakeDonk(ZCVector3(c.mX + 1.0f, c.mY + 1.0f, c.mZ + 1.0f), 1.0f);
  touching->mWorldSpaceBoundingBox.mMin.mX = c.mX;
  mTree.AddDonk(touching);
  EXPECT_EQ(touching->mOctreeNode, &mTree);
  for (int32 i = 0; i < 40; ++i)
    mTree.AddDonk(MakeDonk(c, 0.5f));
  EXPECT_GE(CountOwn(&mTree), 41);
}

TEST_F(OctreeTest, MovingOutOfItsNodeReplacesADonkFromTheRoot)
{
  for (int32 i = 0; i < 32; ++i)
    AddDonk(ZCVector3(float(i % 2) * 20.0f - 10.0f, float((i / 2) % 2) * 20.0f - 10.0f, float(i / 4) * 2.0f), 0.5f);
  ZOVisibleDonk* mover = AddDonk(ZCVector3(10.0f, 10.0f, 3.0f), 0.5f);
  ZUDynOctreeNode* home = mover->mOctreeNode;
  ASSERT_NE(home, &mTree);
  const ZCOctreeDonkListNode* head = home->mDonks;

  Place(mover, ZCVector3(10.5f, 10.0f, 3.0f), ZCBox3(ZCVector3(10.5f, 10.0f, 3.0f), 0.5f));
  home->UpdateDonk(mover);
  EXPECT_EQ(mover->mOctreeNode, home);
  EXPECT_EQ(home->mDonks, head);

  Place(mover, ZCVector3(-10.0f, -10.0f, 3.0f), ZCBox3(ZCVector3(-10.0f, -10.0f, 3.0f), 0.5f));
  home->UpdateDonk(mover);
  EXPECT_NE(mover->mOctreeNode, home);
  EXPECT_TRUE(mover->mOctreeNode->mNodeBounds.ContainsBox(mover->mWorldSpaceBoundingBox));
  std::map<const ZOVisibleDonk*, int> listed;
  Collect(&mTree, listed);
  EXPECT_EQ(listed[mover], 1);
}

TEST_F(OctreeTest, RebuildKeepsTheDonksAndTheCheckFindsNoErrors)
{
  std::vector<ZOVisibleDonk*> donks;
  for (int32 i = 0; i < 100; ++i)
    donks.push_back(AddDonk(ZCVector3(float(i % 10) * 7.0f, float(i / 10) * 7.0f, float(i % 3)), 1.0f));
  ZUDynOctreeNode* saved = ZUDynOctreeNode::sRootOctree;
  ZUDynOctreeNode::sRootOctree = &mTree;
  mTree.Rebuild();
  std::map<const ZOVisibleDonk*, int> listed;
  Collect(&mTree, listed);
  EXPECT_EQ(listed.size(), donks.size());
  for (const ZOVisibleDonk* donk : donks)
    EXPECT_EQ(listed[donk], 1);
  {
    ZTestLogCapture log;
    EXPECT_FALSE(ZFCheckOctree());
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"Found no errors in octree"});
  }
  // A donk that left its node's box without being re-placed is reported.
  Place(donks[0], ZCVector3(0.0f, 0.0f, 0.0f), ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 400000.0f));
  {
    ZTestLogCapture log;
    EXPECT_TRUE(ZFCheckOctree());
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], u"Octree warning: 1 donks in the octree are not fully contained within their nodes!");
    EXPECT_EQ(log.Lines()[1], u"Found errors in octree");
  }
  ZUDynOctreeNode::sRootOctree = saved;
}

// A donk enters the tree from AddToWorld unless it is marked not to, follows its transform
// through UpdateWorldTransform and leaves from RemoveFromWorld.
TEST_F(OctreeTest, DonksEnterFollowAndLeaveThroughTheirOwnOperations)
{
  ZUDynOctreeNode* saved = ZUDynOctreeNode::sRootOctree;
  ZUDynOctreeNode::sRootOctree = &mTree;
  for (int32 i = 0; i < 40; ++i)
    AddDonk(ZCVector3(float(i % 2) * 20.0f - 10.0f, float((i / 2) % 2) * 20.0f - 10.0f, float(i / 4) * 2.0f), 0.5f);
  // Donks no entity owns enter the world only with a local container: the holder.
  ZOVisibleDonk* holder = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
  ZOVisibleDonk* kept = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), holder);
  kept->mDontAddToOctree = 1;
  kept->AddToWorld();
  EXPECT_FALSE(kept->IsInWorld());

  ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), holder);
  donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 0.5f);
  donk->mLocation = ZCVector3(10.0f, 10.0f, 3.0f);
  donk->AddToWorld();
  ASSERT_TRUE(donk->IsInWorld());
  ZUDynOctreeNode* first = donk->mOctreeNode;
  EXPECT_TRUE(first->mNodeBounds.ContainsBox(donk->mWorldSpaceBoundingBox));
  donk->mLocation = ZCVector3(-10.0f, -10.0f, 3.0f);
  donk->UpdateDonkToEntity();
  donk->UpdateWorldTransform();
  EXPECT_NE(donk->mOctreeNode, first);
  EXPECT_TRUE(donk->mOctreeNode->mNodeBounds.ContainsBox(donk->mWorldSpaceBoundingBox));
  donk->RemoveFromWorld();
  EXPECT_FALSE(donk->IsInWorld());
  std::map<const ZOVisibleDonk*, int> listed;
  Collect(&mTree, listed);
  EXPECT_EQ(listed.count(donk), 0u);
  EXPECT_EQ(listed.size(), 40u);
  ZUDynOctreeNode::sRootOctree = saved;
}

// Many insertions, moves and removals, with huge, inverted and NaN boxes among them, keep every
// donk in exactly one list (the one its mOctreeNode names), and removing all empties the tree.
TEST_F(OctreeTest, SeededPlacementRunKeepsEachDonkInOneList)
{
  std::mt19937 random(20240611u);
  std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
  std::uniform_real_distribution<float> size(0.0f, 5.0f);
  std::uniform_int_distribution<int> percent(0, 99);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto randomPlace = [&](ZOVisibleDonk* ioDonk) {
    const ZCVector3 center(coordinate(random), coordinate(random), coordinate(random));
    const int kind = percent(random);
    ZCBox3 box(center, size(random));
    if (kind < 3)
      box = ZCBox3(center, 1.0e30f);  // huge
    else if (kind < 6)
      std::swap(box.mMin, box.mMax);  // inverted
    else if (kind < 9)
      box.mMin.mY = nan;
    Place(ioDonk, kind == 9 ? ZCVector3(nan, 0.0f, 0.0f) : center, box);
  };

  std::vector<ZOVisibleDonk*> inTree;
  std::vector<ZOVisibleDonk*> pool;
  for (int32 step = 0; step < 10000; ++step)
  {
    const int action = percent(random);
    if (action < 50 || inTree.empty())
    {
      ZOVisibleDonk* donk = pool.empty() ? ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr) : pool.back();
      if (!pool.empty())
        pool.pop_back();
      randomPlace(donk);
      mTree.AddDonk(donk);
      inTree.push_back(donk);
    }
    else if (action < 85)
    {
      ZOVisibleDonk* donk = inTree[random() % inTree.size()];
      randomPlace(donk);
      donk->mOctreeNode->UpdateDonk(donk);
    }
    else
    {
      const size_t index = random() % inTree.size();
      ZOVisibleDonk* donk = inTree[index];
      donk->mOctreeNode->RemoveDonk(donk);
      EXPECT_EQ(donk->mOctreeNode, nullptr);
      inTree[index] = inTree.back();
      inTree.pop_back();
      pool.push_back(donk);
    }
    if (step % 1000 == 999)
    {
      std::map<const ZOVisibleDonk*, int> listed;
      Collect(&mTree, listed);
      ASSERT_EQ(listed.size(), inTree.size());
      for (const ZOVisibleDonk* donk : inTree)
        ASSERT_EQ(listed[donk], 1);
    }
  }
  for (ZOVisibleDonk* donk : inTree)
    donk->mOctreeNode->RemoveDonk(donk);
  EXPECT_TRUE(ZFIsOctreeEmpty(&mTree));
}
}  // namespace
