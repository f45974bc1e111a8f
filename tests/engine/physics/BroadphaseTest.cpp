// The octree queries: the skip rule and collision filter every query shares, the walk orders that
// decide LineCheckFirst, the collision-shape queries, the per-frame capacity trim and the guard
// against a query started inside another.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/AngleTablesFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"

// Classes registered in code take their parent's size, so the test state lives beside them.
struct ZTFilterState
{
  std::set<const ZOVisibleDonk*> mRefused;
  // Where ShouldCollideWith starts a query of its own: a box walk, or LineCheckBoxes (0 none).
  ZUDynOctreeNode* mQueryFromFilter = nullptr;
  int mNestedQuery = 0;
};
static std::map<const ZEEntity*, ZTFilterState> sFilterStates;
static std::map<const ZOVisibleDonk*, ZCCollisionShapeDescription> sDescriptions;

#define ZTFILTERENTITY_MEMBERS(X)

// An entity that refuses the donks it is told to, and can be made to start a query from its
// ShouldCollideWith.
class ZTFilterEntity : public ZEEntity
{
public:
  ZTFilterEntity() { mScale = ZCVector3(1.0f, 1.0f, 1.0f); }
  bool ShouldCollideWith(ZOVisibleDonk* inDonk, uint32 inFlags) override
  {
    ZTFilterState& state = sFilterStates[this];
    if (state.mQueryFromFilter && state.mNestedQuery == 1)
    {
      ZUArray<ZOVisibleDonk*> nested;
      state.mQueryFromFilter->CollectDonksInBox(nullptr, ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f), inFlags, nested);
    }
    if (state.mQueryFromFilter && state.mNestedQuery == 2)
    {
      ZUArray<ZCHitRecord> nested;
      state.mQueryFromFilter->LineCheckBoxes(nullptr, ZCVector3(-1.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f), 0,
                                             nested);
    }
    return state.mRefused.count(inDonk) == 0;
  }
  ZTFilterState& State() { return sFilterStates[this]; }

  ZREFL_REFLECTED_CLASS(ZTFilterEntity)
};
ZREFL_DEFINE_CLASS(ZTFilterEntity, ZTFILTERENTITY_MEMBERS)

// Donks with a collision shape description of their own.
template <class TBase>
class ZTShapeDonkOf : public TBase
{
public:
  ZCCollisionShapeDescription* GetCollisionShapeDescription() override { return &Description(); }
  void GetAllCollisionShapes(ZUArray<ZCCollisionShapeBase*>& outShapes) override
  {
    Description().SetShapeTypes();
    Description().GetAllShapes(outShapes);
  }
  ZCCollisionShapeDescription& Description() { return sDescriptions[this]; }
};

#define ZTSHAPEDONK_MEMBERS(X)
class ZTShapeDonk : public ZTShapeDonkOf<ZOVisibleDonk>
{
public:
  ZREFL_REFLECTED_CLASS(ZTShapeDonk)
};
ZREFL_DEFINE_CLASS(ZTShapeDonk, ZTSHAPEDONK_MEMBERS)

#define ZTRIGIDSHAPEDONK_MEMBERS(X)
class ZTRigidShapeDonk : public ZTShapeDonkOf<ZORigidMeshDonk>
{
public:
  ZREFL_REFLECTED_CLASS(ZTRigidShapeDonk)
};
ZREFL_DEFINE_CLASS(ZTRigidShapeDonk, ZTRIGIDSHAPEDONK_MEMBERS)

namespace
{
ZCCollisionShapeBox BoxShape(const ZCVector3& inHalfExtents)
{
  ZCCollisionShapeBox box = {};
  box.mType = ECSK_Box;
  box.mDimensions = inHalfExtents;
  return box;
}

std::vector<std::u16string> sFatalTexts;
void RecordFatal(const ZChar* inText)
{
  sFatalTexts.emplace_back(inText);
}

// The box and sphere answers of 27 queries on a 3 x 3 x 3 lattice (from inFirst, inStep apart
// across, inStepZ up; sizes 1 to 16) in query order; with inWhole each query first drops the
// tree's view, so the walk scans the whole list.
std::vector<std::vector<ZOVisibleDonk*>> LatticeAnswers(ZUDynOctreeNode& ioTree, bool inWhole, float inFirst,
                                                        float inStep, float inStepZ)
{
  std::vector<std::vector<ZOVisibleDonk*>> all;
  for (int32 q = 0; q < 27; ++q)
  {
    const ZCVector3 at(float(q % 3) * inStep + inFirst, float((q / 3) % 3) * inStep + inFirst,
                       float(q / 9) * inStepZ);
    const float size = 1.0f + float(q % 4) * 5.0f;
    if (inWhole)
      ioTree.DropOwnIndex();
    ZUArray<ZOVisibleDonk*> box;
    ioTree.CollectDonksInBox(nullptr, ZCBox3(at, size), 0, box);
    if (inWhole)
      ioTree.DropOwnIndex();
    ZUArray<ZOVisibleDonk*> sphere;
    ioTree.CollectDonksInSphere(nullptr, nullptr, at, size, 0, sphere);
    all.emplace_back(box.begin(), box.end());
    all.emplace_back(sphere.begin(), sphere.end());
  }
  return all;
}

class BroadphaseTest : public ZTEngineTypesTest
{
protected:
  static void SetUpTestSuite() { ZTAngleTables::Acquire(); }
  static void TearDownTestSuite() { ZTAngleTables::Release(); }

  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTFilterEntity>(u"ZTFilterEntity", ZEEntity::sClass);
      ZFRegisterCodeClass<ZTShapeDonk>(u"ZTShapeDonk", ZOVisibleDonk::sClass);
      ZFRegisterCodeClass<ZTRigidShapeDonk>(u"ZTRigidShapeDonk", ZORigidMeshDonk::sClass);
    }
    sFatalTexts.clear();
    sFilterStates.clear();
    sDescriptions.clear();
    ZFSetFatalErrorHook(RecordFatal);
  }
  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    ZTEngineTypesTest::TearDown();
  }

  // A movement-colliding donk of class T around inCenter with half size inHalf, placed in mTree.
  template <class T = ZOVisibleDonk>
  T* AddDonk(const ZCVector3& inCenter, float inHalf, uint32 inSkipFlags = 0, ZEEntity* inOwner = nullptr)
  {
    T* donk = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
    donk->mOwner = inOwner;
    donk->mIsMovementColliding = 1;
    donk->mSkipFlags = inSkipFlags;
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), inHalf);
    donk->mObjectToWorld.SetFromTranslation(inCenter);
    donk->mWorldToObject.SetInverse(donk->mObjectToWorld);
    donk->mWorldSpaceBoundingBox = ZCBox3(inCenter, inHalf);
    mTree.AddDonk(donk);
    return donk;
  }
  ZTFilterEntity* NewEntity()
  {
    ZTFilterEntity* entity = ZFCreateObjectOfClass<ZTFilterEntity>(ZUID(), nullptr);
    entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    return entity;
  }

  // inCount donks over a box inSpread wide (all at one point for 0), each of half size inHalf(i),
  // made in mTree and moved into ioTree, in order.
  template <class THalf>
  std::vector<ZOVisibleDonk*> FillTree(ZUDynOctreeNode& ioTree, int32 inCount, float inSpread, THalf inHalf)
  {
    std::vector<ZOVisibleDonk*> donks;
    for (int32 i = 0; i < inCount; ++i)
    {
      const ZCVector3 at(inSpread * float((i * 7) % 11) / 11.0f, inSpread * float((i * 5) % 13) / 13.0f,
                         inSpread * float((i * 3) % 5) / 10.0f);
      ZOVisibleDonk* donk = AddDonk(at, inHalf(i));
      mTree.RemoveDonk(donk);
      ioTree.AddDonk(donk);
      donks.push_back(donk);
    }
    return donks;
  }

  ZUDynOctreeNode mTree;
};

// The skip rule, the same in every query: the mask 0x262 against mSkipFlags, 0x20 against
// mIsMovementColliding, and the excluded donk.
TEST_F(BroadphaseTest, EveryQuerySkipsByTheSameRule)
{
  struct Case
  {
    const char* name;
    uint32 flags;
    uint32 skipFlags;
    ZPBool colliding;
    bool excluded;
    bool found;
  };
  const Case cases[] = {
      {"skip bit not asked", 0x0, 0x40, 1, false, true},
      {"skip bit asked", 0x40, 0x40, 1, false, false},
      {"kept bit asked", 0x2, 0x2, 1, false, false},
      {"editor-invisible asked", 0x200, 0x200, 1, false, false},
      {"drawing bit is outside the mask", 0x10, 0x10, 1, false, true},
      {"swept-box bit is outside the mask", 0x80, 0x80, 1, false, true},
      {"not movement colliding under 0x20", 0x20, 0x0, 0, false, false},
      {"movement colliding under 0x20", 0x20, 0x0, 1, false, true},
      {"not movement colliding without 0x20", 0x0, 0x0, 0, false, true},
      {"the excluded donk", 0x0, 0x0, 1, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZOVisibleDonk* donk = AddDonk(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f, c.skipFlags);
    donk->mIsMovementColliding = c.colliding;
    ZOVisibleDonk* excluded = c.excluded ? donk : nullptr;
    const int32 expected = c.found ? 1 : 0;

    ZUArray<ZOVisibleDonk*> inBox;
    mTree.CollectDonksInBox(excluded, ZCBox3(ZCVector3(0.5f, 0.5f, 0.5f), 0.1f), c.flags, inBox);
    EXPECT_EQ(inBox.GetLength(), expected);
    ZUArray<ZOVisibleDonk*> inSphere;
    mTree.CollectDonksInSphere(excluded, nullptr, ZCVector3(0.5f, 0.5f, 0.5f), 0.1f, c.flags, inSphere);
    EXPECT_EQ(inSphere.GetLength(), expected);
    ZUArray<ZOVisibleDonk*> nearSphere;
    mTree.CollectDonksNearSphere(excluded, ZCVector3(0.5f, 0.5f, 0.5f), 0.1f, c.flags, nearSphere);
    EXPECT_EQ(nearSphere.GetLength(), expected);
    ZUArray<ZOVisibleDonk*> inFrustum;
    mTree.CollectDonksInFrustum(excluded, ZUArray<ZCFrustumPlane>(), c.flags, inFrustum);
    EXPECT_EQ(inFrustum.GetLength(), expected);
    ZUArray<ZCHitRecord> boxes;
    mTree.LineCheckBoxes(excluded, ZCVector3(-5.0f, 0.0f, 0.0f), ZCVector3(5.0f, 0.0f, 0.0f), c.flags, boxes);
    EXPECT_EQ(boxes.GetLength(), expected);
    mTree.RemoveDonk(donk);
  }
}

// The sphere meets the box itself, not only the box around the sphere.
TEST_F(BroadphaseTest, CollectDonksInSphereTestsTheSphereAgainstEachBox)
{
  AddDonk(ZCVector3(0.5f, 0.5f, 0.5f), 0.5f);
  struct Case
  {
    const char* name;
    ZCVector3 center;
    float radius;
    int32 found;
  };
  const Case cases[] = {
      {"inside", ZCVector3(0.5f, 0.5f, 0.5f), 0.1f, 1},
      {"past a face", ZCVector3(2.0f, 0.5f, 0.5f), 1.01f, 1},
      {"short of a face", ZCVector3(2.0f, 0.5f, 0.5f), 0.99f, 0},
      {"short of a corner the sphere's box reaches", ZCVector3(2.0f, 2.0f, 2.0f), 1.5f, 0},
      {"past a corner", ZCVector3(2.0f, 2.0f, 2.0f), 1.8f, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZUArray<ZOVisibleDonk*> found;
    mTree.CollectDonksInSphere(nullptr, nullptr, c.center, c.radius, 0, found);
    EXPECT_EQ(found.GetLength(), c.found);
  }
}

// The filter works only with 0x20 and a filter entity, and in both directions.
TEST_F(BroadphaseTest, TheCollisionFilterAsksBothOwners)
{
  ZTFilterEntity* querier = NewEntity();
  ZTFilterEntity* other = NewEntity();
  ZOVisibleDonk* own = AddDonk(ZCVector3(100.0f, 0.0f, 0.0f), 1.0f, 0, querier);
  ZOVisibleDonk* target = AddDonk(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f, 0, other);
  ZOVisibleDonk* ownerless = AddDonk(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
  const ZCBox3 box(ZCVector3(0.0f, 0.0f, 0.0f), 2.0f);
  struct Case
  {
    const char* name;
    uint32 flags;
    bool querierRefusesTarget;
    bool otherRefusesOwn;
    bool querierRefusesOwnerless;
    int32 found;
  };
  const Case cases[] = {
      {"everyone agrees", 0x20, false, false, false, 2},
      {"the querier refuses the target", 0x20, true, false, false, 1},
      {"the target's owner refuses the querier", 0x20, false, true, false, 1},
      {"an ownerless donk is refused by the querier only", 0x20, false, true, true, 0},
      {"no filter without 0x20", 0x0, true, true, true, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    querier->State().mRefused.clear();
    other->State().mRefused.clear();
    if (c.querierRefusesTarget)
      querier->State().mRefused.insert(target);
    if (c.querierRefusesOwnerless)
      querier->State().mRefused.insert(ownerless);
    if (c.otherRefusesOwn)
      other->State().mRefused.insert(own);
    ZUArray<ZOVisibleDonk*> found;
    mTree.CollectDonksInBox(own, box, c.flags, found);
    EXPECT_EQ(found.GetLength(), c.found);
    EXPECT_FALSE(found.Contains(own));
  }
}

// Bit 0x80 widens each owned donk's box by its owner's velocity over the frame.
TEST_F(BroadphaseTest, SweptBoxesFollowTheOwnersVelocity)
{
  ZTFilterEntity* mover = NewEntity();
  mover->mVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
  AddDonk(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f, 0, mover);
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 0.5f;
  const ZCBox3 ahead(ZCVector3(5.5f, 0.0f, 0.0f), 0.25f);
  ZUArray<ZOVisibleDonk*> plain;
  mTree.CollectDonksInBox(nullptr, ahead, 0, plain);
  ZUArray<ZOVisibleDonk*> swept;
  mTree.CollectDonksInBox(nullptr, ahead, EQF_SweptBoxes, swept);
  gFrameDeltaTime = savedDelta;
  EXPECT_EQ(plain.GetLength(), 0);
  EXPECT_EQ(swept.GetLength(), 1);
}

// A node that keeps a long list of straddlers gets a sorted view of it after a few whole scans; the
// box and sphere walks then answer exactly as the whole scan does, in list order, also for donks
// moved inside the node since the view was made and after the list changed.
TEST_F(BroadphaseTest, LongOwnListsAnswerAsAWholeScan)
{
  for (int32 i = 0; i < 40; ++i)
    AddDonk(ZCVector3(float(i % 4) * 10.0f - 15.0f, float((i / 4) % 5) * 10.0f - 20.0f, float(i / 20) * 10.0f - 5.0f),
            1.0f);
  ASSERT_TRUE(mTree.HasChildren());
  const ZCVector3 c = mTree.mSplitPoint;
  std::vector<ZOVisibleDonk*> straddlers;
  for (int32 i = 0; i < 150; ++i)
    straddlers.push_back(
        AddDonk(ZCVector3(c.mX, float((i * 37) % 80) - 40.0f, float((i * 53) % 80) - 40.0f), 1.0f + float(i % 3)));
  ZTFilterEntity* filter = NewEntity();
  filter->State().mRefused.insert(straddlers[7]);
  ZOVisibleDonk* excluded = AddDonk(ZCVector3(c.mX, 0.0f, 0.0f), 2.0f, 0, filter);

  struct Query
  {
    ZCVector3 mAt;
    float mSize;
    uint32 mFlags;
  };
  std::vector<Query> queries;
  for (int32 i = 0; i < 12; ++i)
    queries.push_back({ZCVector3(c.mX + float(i % 3) - 1.0f, float(i * 7 % 80) - 40.0f, float(i * 11 % 80) - 40.0f),
                       2.0f + float(i % 4) * 4.0f, i % 2 ? EQF_MovementColliding : 0u});
  // Each query's box and sphere answers; with inWhole the view is dropped before each query, so
  // every walk scans the whole list.
  const auto answers = [&](bool inWhole = false)
  {
    std::vector<std::vector<ZOVisibleDonk*>> all;
    for (const Query& q : queries)
    {
      if (inWhole)
        mTree.DropOwnIndex();
      ZUArray<ZOVisibleDonk*> box;
      mTree.CollectDonksInBox(excluded, ZCBox3(q.mAt, q.mSize), q.mFlags, box);
      if (inWhole)
        mTree.DropOwnIndex();
      ZUArray<ZOVisibleDonk*> sphere;
      mTree.CollectDonksInSphere(excluded, filter, q.mAt, q.mSize, q.mFlags, sphere);
      all.emplace_back(box.begin(), box.end());
      all.emplace_back(sphere.begin(), sphere.end());
    }
    return all;
  };
  const auto wholeScans = [&]() { return answers(true); };

  const auto expected = wholeScans();
  size_t found = 0;
  for (const auto& answer : expected)
    found += answer.size();
  ASSERT_GT(found, 20u);
  answers();
  EXPECT_NE(mTree.mOwnIndex, nullptr);
  EXPECT_EQ(answers(), expected);

  // Moved inside the root: found at its new place, no longer at the old one.
  ZOVisibleDonk* moved = straddlers[3];
  moved->mWorldSpaceBoundingBox = ZCBox3(queries[4].mAt, 1.0f);
  ASSERT_EQ(moved->mOctreeNode, &mTree);
  mTree.UpdateDonk(moved);
  ASSERT_EQ(moved->mOctreeNode, &mTree);
  ASSERT_NE(mTree.mOwnIndex, nullptr);
  const auto afterMove = answers();
  EXPECT_EQ(afterMove, wholeScans());
  EXPECT_NE(std::find(afterMove[8].begin(), afterMove[8].end(), moved), afterMove[8].end());

  // A removal drops the view; the answers stay those of the whole scan.
  mTree.RemoveDonk(straddlers[5]);
  EXPECT_EQ(mTree.mOwnIndex, nullptr);
  for (int32 i = 0; i < 5; ++i)
    answers();
  EXPECT_NE(mTree.mOwnIndex, nullptr);
  EXPECT_EQ(answers(), wholeScans());
}

// The grid view answers as the whole scan for every shape of list: a short one, boxes filed in
// several cells (each answered once), one box too wide for the grid, and donks all at one point.
TEST_F(BroadphaseTest, GridViewsAnswerAsAWholeScanForEveryShapeOfList)
{
  struct ListShape
  {
    const char* mName;
    int32 mCount;
    float mSmallHalf;
    float mLargeHalf;  // every third donk
    float mSpread;     // 0: all at one point
    bool mOneWide;
  };
  const ListShape shapes[] = {
      {"three donks", 3, 1.0f, 1.0f, 20.0f, false},
      {"boxes across several cells", 30, 0.5f, 6.0f, 40.0f, false},
      {"one box too wide for the grid", 29, 0.5f, 0.5f, 40.0f, true},
      {"all at one point", 20, 1.0f, 2.0f, 0.0f, false},
  };
  for (const ListShape& shape : shapes)
  {
    SCOPED_TRACE(shape.mName);
    ZUDynOctreeNode tree;
    const auto half = [&](int32 i) { return i % 3 == 2 ? shape.mLargeHalf : shape.mSmallHalf; };
    std::vector<ZOVisibleDonk*> donks = FillTree(tree, shape.mCount, shape.mSpread, half);
    if (shape.mOneWide)
      donks.back()->mWorldSpaceBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 500.0f);
    ASSERT_FALSE(tree.HasChildren());

    const auto answers = [&](bool inWhole) { return LatticeAnswers(tree, inWhole, -5.0f, 20.0f, 8.0f); };
    const auto expected = answers(true);
    size_t found = 0;
    for (const auto& answer : expected)
      found += answer.size();
    EXPECT_GT(found, 0u);
    answers(false);
    ASSERT_NE(tree.mOwnIndex, nullptr);
    EXPECT_EQ(answers(false), expected);
  }
}

// A short list's view is its rows, a long one's a grid: both answer as the whole scan, in list
// order, before and after a donk moves inside the node (the row or the grid follows it).
TEST_F(BroadphaseTest, RowAndGridViewsFollowADonkMovedInsideItsNode)
{
  struct ListShape
  {
    const char* mName;
    int32 mCount;
    float mSpread;
  };
  const ListShape shapes[] = {
      {"short list (rows)", 20, 30.0f},
      {"long list (grid)", 200, 30.0f},
      {"long list at one point (grid)", 120, 0.0f},
  };
  for (const ListShape& shape : shapes)
  {
    SCOPED_TRACE(shape.mName);
    // A leaf never holds more than 31: the long lists straddle the root's split planes.
    ZUDynOctreeNode tree;
    const std::vector<ZOVisibleDonk*> donks =
        FillTree(tree, shape.mCount, shape.mSpread, [](int32 i) { return 40.0f + float(i % 3); });
    ASSERT_EQ(tree.mDonkCount, shape.mCount);

    const auto answers = [&](bool inWhole) { return LatticeAnswers(tree, inWhole, -45.0f, 60.0f, 30.0f); };
    const auto expected = answers(true);
    for (int32 i = 0; i < 5; ++i)
      answers(false);
    ASSERT_NE(tree.mOwnIndex, nullptr);
    EXPECT_EQ(answers(false), expected);

    // Two donks moved far inside the root's box: each found at its new place only.
    for (int32 which : {0, shape.mCount / 2 + 1})
    {
      ZOVisibleDonk* moved = donks[size_t(which)];
      const ZCVector3 to(-45.0f + float(which % 2) * 60.0f, 75.0f, 60.0f);
      moved->mWorldSpaceBoundingBox = ZCBox3(to, 2.0f);
      ASSERT_EQ(moved->mOctreeNode, &tree);
      tree.UpdateDonk(moved);
      ASSERT_EQ(moved->mOctreeNode, &tree);
    }
    ASSERT_NE(tree.mOwnIndex, nullptr);
    const auto afterMove = answers(false);
    EXPECT_EQ(afterMove, answers(true));
    const auto& atNewPlace = afterMove[2 * 24];
    EXPECT_NE(std::find(atNewPlace.begin(), atNewPlace.end(), donks[0]), atNewPlace.end());
  }
}

// Without 0x001 the first hit in walk order wins (the root's own list first); with it, the
// nearest world box.
TEST_F(BroadphaseTest, LineCheckFirstTakesTheWalkOrderOrTheNearestBox)
{
  // A grid of small donks splits the root; a wide donk across every split plane stays there.
  for (int32 i = 0; i < 40; ++i)
    AddDonk(ZCVector3(float(i % 4) * 10.0f - 15.0f, float((i / 4) % 5) * 10.0f - 20.0f, float(i / 20) * 10.0f - 5.0f),
            1.0f);
  ASSERT_TRUE(mTree.HasChildren());
  ZOVisibleDonk* far = AddDonk(ZCVector3(0.0f, 0.0f, 0.0f), 0.5f);
  far->mLocalBoundingBox = ZCBox3(-40.0f, -40.0f, -40.0f, -30.0f, 40.0f, 40.0f);
  far->mWorldSpaceBoundingBox = far->mLocalBoundingBox;
  mTree.RemoveDonk(far);
  mTree.AddDonk(far);
  ASSERT_EQ(far->mOctreeNode, &mTree);
  // From +x to -x along the grid row at y = -20, z = -5: the grid donk at x = 15 comes first.
  const ZCVector3 start(50.0f, -20.0f, -5.0f);
  const ZCVector3 end(-50.0f, -20.0f, -5.0f);

  ZCHitRecord first = {};
  ASSERT_TRUE(mTree.LineCheckFirst(nullptr, start, end, 0, first));
  EXPECT_EQ(first.mHitDonk, far);
  ZCHitRecord nearest = {};
  ASSERT_TRUE(mTree.LineCheckFirst(nullptr, start, end, EQF_Line, nearest));
  EXPECT_NE(nearest.mHitDonk, far);
  EXPECT_FLOAT_EQ(nearest.mLocation.mX, 16.0f);
  EXPECT_EQ(nearest.mBoneIndex, 0);
}

// A segment whose only hit the filter refuses finds nothing and leaves the record alone.
TEST_F(BroadphaseTest, LineCheckFirstPassesOverARefusedDonk)
{
  ZTFilterEntity* querier = NewEntity();
  ZOVisibleDonk* own = AddDonk(ZCVector3(100.0f, 0.0f, 0.0f), 1.0f, 0, querier);
  ZOVisibleDonk* refused = AddDonk(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
  querier->State().mRefused.insert(refused);
  ZCHitRecord hit = {};
  hit.mTParam = 7.0f;
  EXPECT_FALSE(mTree.LineCheckFirst(own, ZCVector3(-5.0f, 0.0f, 0.0f), ZCVector3(5.0f, 0.0f, 0.0f), 0x20, hit));
  EXPECT_EQ(hit.mHitDonk, nullptr);
  EXPECT_EQ(hit.mTParam, 7.0f);
  EXPECT_TRUE(mTree.LineCheckFirst(own, ZCVector3(-5.0f, 0.0f, 0.0f), ZCVector3(5.0f, 0.0f, 0.0f), 0, hit));
  EXPECT_EQ(hit.mHitDonk, refused);
}

TEST_F(BroadphaseTest, CheckSphereOverlapTestsSpheresThenBoxes)
{
  ZTShapeDonk* withSphere = AddDonk<ZTShapeDonk>(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
  ZCCollisionShapeSphere sphere = {};
  sphere.mRadius = 1.0f;
  withSphere->Description().mSpheres.Append(sphere);
  withSphere->Description().SetShapeTypes();
  ZTShapeDonk* withBox = AddDonk<ZTShapeDonk>(ZCVector3(10.0f, 0.0f, 0.0f), 1.0f);
  withBox->Description().mBoxes.Append(BoxShape(ZCVector3(1.0f, 1.0f, 1.0f)));
  withBox->Description().SetShapeTypes();
  AddDonk(ZCVector3(5.0f, 0.0f, 0.0f), 1.0f);  // no description: never reported
  // A box turned by its owner's rotation (an eighth of a turn of yaw) reaches further along x.
  ZTFilterEntity* turner = NewEntity();
  turner->mRotation = ZCEulerRot(0, 8192, 0);
  ZTShapeDonk* turned = AddDonk<ZTShapeDonk>(ZCVector3(20.0f, 0.0f, 0.0f), 1.5f, 0, turner);
  turned->Description().mBoxes.Append(BoxShape(ZCVector3(1.0f, 1.0f, 1.0f)));
  turned->Description().SetShapeTypes();

  struct Case
  {
    const char* name;
    ZCVector3 center;
    float radius;
    const ZOVisibleDonk* hit;
  };
  const Case cases[] = {
      {"zero radius", ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, nullptr},
      {"touching the sphere shape", ZCVector3(1.9f, 0.0f, 0.0f), 1.0f, withSphere},
      {"inside the box's bounds but off its sphere", ZCVector3(0.0f, 1.3f, 1.3f), 0.2f, nullptr},
      {"reaching the box shape", ZCVector3(11.5f, 0.0f, 0.0f), 0.6f, withBox},
      {"the ownerless shape-less donk", ZCVector3(5.0f, 0.0f, 0.0f), 0.5f, nullptr},
      {"the corner of the owner-turned box", ZCVector3(21.35f, 0.0f, 0.0f), 0.1f, turned},
      {"past that corner", ZCVector3(21.6f, 0.0f, 0.0f), 0.1f, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    gDebugDrawShapeCalls.Reset();
    ZUArray<ZCHitRecord> hits;
    const bool found = mTree.CheckSphereOverlap(nullptr, c.center, c.radius, EQF_DebugDraw, hits);
    EXPECT_EQ(found, c.hit != nullptr);
    ASSERT_EQ(hits.GetLength(), c.hit ? 1 : 0);
    if (c.hit)
    {
      EXPECT_EQ(hits[0].mHitDonk, c.hit);
      EXPECT_EQ(hits[0].mLocation, c.hit->mObjectToWorld.GetTranslation());
      EXPECT_EQ(hits[0].mBoneIndex, 0);
    }
    if (c.radius <= 0.0f)
    {
      EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());
    }
  }
}

TEST_F(BroadphaseTest, ConvexOverlapsNeedOwnersOnBothSides)
{
  ZTFilterEntity* querierOwner = NewEntity();
  ZTFilterEntity* otherOwner = NewEntity();
  ZTShapeDonk* querier = AddDonk<ZTShapeDonk>(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
  querier->Description().mBoxes.Append(BoxShape(ZCVector3(1.0f, 1.0f, 1.0f)));
  querier->Description().SetShapeTypes();
  ZTShapeDonk* touching = AddDonk<ZTShapeDonk>(ZCVector3(1.5f, 0.0f, 0.0f), 1.0f);
  touching->Description().mBoxes.Append(BoxShape(ZCVector3(1.0f, 1.0f, 1.0f)));
  touching->Description().SetShapeTypes();
  ZTShapeDonk* apart = AddDonk<ZTShapeDonk>(ZCVector3(0.0f, 1.9f, 0.0f), 1.0f);
  apart->Description().mBoxes.Append(BoxShape(ZCVector3(0.5f, 0.5f, 0.5f)));
  apart->Description().mBoxes[0].mOrigin = ZCVector3(0.0f, 0.5f, 0.0f);
  apart->Description().SetShapeTypes();

  ZUArray<ZCHitRecord> hits;
  EXPECT_FALSE(mTree.CollectConvexOverlaps(querier, 0, hits));  // no owner: nothing reported
  querier->mOwner = querierOwner;
  touching->mOwner = otherOwner;
  apart->mOwner = otherOwner;
  ASSERT_TRUE(mTree.CollectConvexOverlaps(querier, 0, hits));
  ASSERT_EQ(hits.GetLength(), 1);
  EXPECT_EQ(hits[0].mHitDonk, touching);
  // A candidate already reported is passed over.
  EXPECT_FALSE(mTree.CollectConvexOverlaps(querier, 0, hits));
  hits.Reset();
  otherOwner->State().mRefused.insert(querier);
  EXPECT_FALSE(mTree.CollectConvexOverlaps(querier, 0, hits));
}

TEST_F(BroadphaseTest, OverlappingShapeCanAskForRigidMeshDonksOnly)
{
  ZTShapeDonk* plain = AddDonk<ZTShapeDonk>(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
  plain->Description().mBoxes.Append(BoxShape(ZCVector3(1.0f, 1.0f, 1.0f)));
  ZTRigidShapeDonk* rigid = AddDonk<ZTRigidShapeDonk>(ZCVector3(0.0f, 0.0f, 3.0f), 1.0f);
  rigid->Description().mBoxes.Append(BoxShape(ZCVector3(1.0f, 1.0f, 1.0f)));
  ZCCollisionShapeBox probe = BoxShape(ZCVector3(0.5f, 0.5f, 2.0f));
  probe.mOrigin = ZCVector3(0.0f, 0.0f, 1.5f);
  ZCMatrix identity;
  identity.SetIdentity();

  ZUArray<ZCHitRecord> all;
  EXPECT_TRUE(mTree.CollectDonksOverlappingShape(nullptr, &probe, identity, 0, all));
  EXPECT_EQ(all.GetLength(), 2);
  ZUArray<ZCHitRecord> rigidOnly;
  EXPECT_TRUE(mTree.CollectDonksOverlappingShape(nullptr, &probe, identity, EQF_RigidMeshOnly, rigidOnly));
  ASSERT_EQ(rigidOnly.GetLength(), 1);
  EXPECT_EQ(rigidOnly[0].mHitDonk, rigid);
  // A convex hull and a sphere as the probe: only the plain donk is in reach of either.
  ZCCollisionShapeConvexMesh hull = {};
  hull.mType = ECSK_ConvexMesh;
  for (const ZCVector3& vert : {ZCVector3(0.5f, 0.0f, -0.5f), ZCVector3(-0.5f, 0.5f, -0.5f),
                                ZCVector3(-0.5f, -0.5f, -0.5f), ZCVector3(0.0f, 0.0f, 0.5f)})
    hull.mVerts.Append(vert);
  for (int16 index : {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0})
    hull.mIndices.Append(index);
  ZCCollisionShapeSphere sphere = {};
  sphere.mType = ECSK_Sphere;
  sphere.mRadius = 0.5f;
  for (ZCCollisionShapeBase* shape : {static_cast<ZCCollisionShapeBase*>(&hull), static_cast<ZCCollisionShapeBase*>(&sphere)})
  {
    SCOPED_TRACE(shape->GetKindName()[0] == u'c' ? "convex mesh" : "sphere");
    ZUArray<ZCHitRecord> near;
    ZCMatrix lowered;
    lowered.SetFromTranslation(ZCVector3(0.0f, 0.0f, -0.5f));
    EXPECT_TRUE(mTree.CollectDonksOverlappingShape(nullptr, shape, lowered, 0, near));
    ASSERT_EQ(near.GetLength(), 1);
    EXPECT_EQ(near[0].mHitDonk, plain);
  }
  ZCCollisionShapeCapsule capsule = {};
  capsule.mType = ECSK_Capsule;
  EXPECT_FALSE(mTree.CollectDonksOverlappingShape(nullptr, &capsule, identity, 0, all));
  EXPECT_FALSE(mTree.CollectDonksOverlappingShape(nullptr, nullptr, identity, 0, all));
}

TEST_F(BroadphaseTest, ConeAndFrustumTakeWhatTheyCover)
{
  ZOVisibleDonk* ahead = AddDonk(ZCVector3(10.0f, 0.0f, 0.0f), 1.0f);
  ZOVisibleDonk* aside = AddDonk(ZCVector3(0.0f, 10.0f, 0.0f), 1.0f);
  ZOVisibleDonk* behind = AddDonk(ZCVector3(-10.0f, 0.0f, 0.0f), 1.0f);
  ZOVisibleDonk* beyond = AddDonk(ZCVector3(30.0f, 0.0f, 0.0f), 1.0f);
  ZUArray<ZOVisibleDonk*> cone;
  EXPECT_TRUE(mTree.CollectDonksInCone(nullptr, ZCVector3(0.0f, 0.0f, 0.0f), 20.0f, ZCVector3(1.0f, 0.0f, 0.0f),
                                       0.5f, 0, cone));
  ASSERT_EQ(cone.GetLength(), 1);
  EXPECT_EQ(cone[0], ahead);

  // One plane facing -x through the origin: everything wholly in front of it (x < 0) is out.
  ZUArray<ZCFrustumPlane> planes;
  planes.Append(ZCFrustumPlane{ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(-1.0f, 0.0f, 0.0f)});
  ZUArray<ZOVisibleDonk*> frustum;
  EXPECT_TRUE(mTree.CollectDonksInFrustum(nullptr, planes, 0, frustum));
  EXPECT_EQ(frustum.GetLength(), 3);
  EXPECT_FALSE(frustum.Contains(behind));
  EXPECT_TRUE(frustum.Contains(aside));
  EXPECT_TRUE(frustum.Contains(beyond));
}

// The shared candidate array is trimmed to its high-water mark each frame, with one line when
// the mark rises.
TEST_F(BroadphaseTest, TheHitArrayKeepsItsHighWaterMark)
{
  ZFUpdateBroadphaseCapacity();
  const int32 mark = sMaxBroadphaseHitDonkCount;
  // More donks along one segment than the shared array ever held.
  for (int32 i = 0; i < mark + 3; ++i)
    AddDonk(ZCVector3(float(i) * 3.0f, 0.0f, 0.0f), 1.0f);
  ZUArray<ZCHitRecord> hits;
  mTree.LineCheckBoxes(nullptr, ZCVector3(-5.0f, 0.0f, 0.0f), ZCVector3(float(mark + 3) * 3.0f, 0.0f, 0.0f), 0, hits);
  ASSERT_EQ(gBroadphaseHitDonks.GetLength(), mark + 3);
  {
    ZTestLogCapture log;
    ZFUpdateBroadphaseCapacity();
    const std::u16string expected =
        u"sMaxBroadphaseHitDonkCount: " + std::u16string(ZUString::Format(u"%d", mark + 3).GetCString());
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{expected});
  }
  EXPECT_EQ(gBroadphaseHitDonks.GetCapacity(), mark + 3);
  // A smaller query next frame keeps the capacity and logs nothing.
  mTree.LineCheckBoxes(nullptr, ZCVector3(-5.0f, 0.0f, 0.0f), ZCVector3(5.0f, 0.0f, 0.0f), 0, hits);
  {
    ZTestLogCapture log;
    ZFUpdateBroadphaseCapacity();
    EXPECT_TRUE(log.Lines().empty());
  }
  EXPECT_EQ(gBroadphaseHitDonks.GetCapacity(), mark + 3);
}

// A query started from ShouldCollideWith while the box-walk globals or gBroadphaseHitDonks are in
// use stops with an assertion naming both queries; the running query finishes unharmed. A box walk
// into a local array from the narrow phase of a shape query is allowed.
TEST_F(BroadphaseTest, AQueryStartedInsideAnotherFailsAnAssertion)
{
  ZTFilterEntity* querierOwner = NewEntity();
  ZTFilterEntity* otherOwner = NewEntity();
  ZTShapeDonk* querier = AddDonk<ZTShapeDonk>(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f, 0, querierOwner);
  querier->Description().mBoxes.Append(BoxShape(ZCVector3(1.0f, 1.0f, 1.0f)));
  ZTShapeDonk* other = AddDonk<ZTShapeDonk>(ZCVector3(1.5f, 0.0f, 0.0f), 1.0f, 0, otherOwner);
  other->Description().mBoxes.Append(BoxShape(ZCVector3(1.0f, 1.0f, 1.0f)));
  struct Case
  {
    const char* name;
    bool convexOuter;  // else a box walk with the filter
    int nested;
    std::u16string assertion;  // empty: none
  };
  const Case cases[] = {
      {"a box walk inside a box walk", false, 1,
       u"Octree query CollectDonksInBox started while CollectDonksInBox is using the box-walk globals"},
      {"LineCheckBoxes inside a box walk", false, 2,
       u"Octree query CollectDonksInBox started while CollectDonksInBox is using the box-walk globals"},
      {"LineCheckBoxes inside the convex narrow phase", true, 2,
       u"Octree query LineCheckBoxes started while CollectConvexOverlaps is using gBroadphaseHitDonks"},
      {"a local box walk inside the convex narrow phase", true, 1, u""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    sFatalTexts.clear();
    querierOwner->State().mQueryFromFilter = &mTree;
    querierOwner->State().mNestedQuery = c.nested;
    bool found = false;
    if (c.convexOuter)
    {
      ZUArray<ZCHitRecord> hits;
      found = mTree.CollectConvexOverlaps(querier, 0, hits) && hits.GetLength() == 1 && hits[0].mHitDonk == other;
    }
    else
    {
      ZUArray<ZOVisibleDonk*> donks;
      found = mTree.CollectDonksInBox(querier, ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 2.0f), 0x20, donks) &&
              donks.GetLength() == 1 && donks[0] == other;
    }
    querierOwner->State().mQueryFromFilter = nullptr;
    EXPECT_TRUE(found);
    if (c.assertion.empty())
    {
      EXPECT_TRUE(sFatalTexts.empty());
    }
    else
    {
      ASSERT_FALSE(sFatalTexts.empty());
      EXPECT_NE(sFatalTexts[0].find(c.assertion), std::u16string::npos);
    }
    // Everything was released: the next queries run.
    ZUArray<ZOVisibleDonk*> again;
    EXPECT_TRUE(mTree.CollectDonksInBox(nullptr, ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 2.0f), 0, again));
    ZUArray<ZCHitRecord> boxes;
    EXPECT_TRUE(mTree.LineCheckBoxes(nullptr, ZCVector3(-5.0f, 0.0f, 0.0f), ZCVector3(5.0f, 0.0f, 0.0f), 0, boxes));
  }
}
}  // namespace
