// The garbage collector: what keeps an object alive (every reference shape), what does not,
// dropped objects, the incremental cycle (objects created during marking, the re-mark, the
// marking budget, destruction a batch at a time), the old generation, and the table afterwards.
#include "tests/common/ReflectionTestSupport.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/object/GarbageCollectingLocal.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// ---------------------------------------------------------------------------------------------
// Fixture types: one class holding a reference in every shape the collector knows.
// ---------------------------------------------------------------------------------------------

// An interface type: a pointer of this type points into the object, not at it.
class ZTIGCShootable : public ZISerializable
{
public:
  virtual int32 GetTag() = 0;
  static ZOClass* sClass;
};
ZOClass* ZTIGCShootable::sClass = nullptr;

// A record with a single reference and a fixed array of references.
#define ZTGCLINK_MEMBERS(X)                           \
  X(Member, ZOObject*, mRef, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZOObject* [2], mRefs, ZREFL_CLASS(ZOObject), 0x0)

struct ZTGCLink
{
  ZREFL_DECLARE_MEMBERS(ZTGCLINK_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTGCLink)
};

// A record whose elements hold a dynamic array of references (arrays inside arrays).
#define ZTGCBAG_MEMBERS(X)                                       \
  X(Member, ZUArray<ZOObject*>, mItems, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZUArray<ZTGCLink>, mLinks, ZREFL_RECORD(ZTGCLink), 0x0)

struct ZTGCBag
{
  ZREFL_DECLARE_MEMBERS(ZTGCBAG_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTGCBag)
};

typedef ZUMap<ZUID, ZOObject*> ZTGCObjectMap;

#define ZTGCNODE_MEMBERS(X)                                             \
  X(Interface, ZTIGCShootable, 0x1)                                     \
  X(Member, ZOObject*, mSingle, ZREFL_CLASS(ZOObject), 0x0)                \
  X(Member, ZOObject* [3], mFixed, ZREFL_CLASS(ZOObject), 0x0)             \
  X(Member, ZUArray<ZOObject*>, mDynamic, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZTGCLink, mLink, ZREFL_RECORD(ZTGCLink), 0x0)                  \
  X(Member, ZUArray<ZTGCLink>, mLinks, ZREFL_RECORD(ZTGCLink), 0x0)        \
  X(Member, ZUArray<ZTGCBag>, mBags, ZREFL_RECORD(ZTGCBag), 0x0)           \
  X(Member, ZOObject*, mUntraced, ZREFL_CLASS(ZOObject), 0x2)              \
  X(Member, ZTGCObjectMap, mMap, ZREFL_PRIM(Map), 0x0)                     \
  X(Member, ZTIGCShootable*, mShootable, ZREFL_CLASS(ZTIGCShootable), 0x0) \
  X(Member, int32, mTag, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, int32, mBecameGarbage, ZREFL_PRIM(Int), 0x1)

class ZTGCNode : public ZOObject, public ZTIGCShootable
{
public:
  ZREFL_DECLARE_MEMBERS(ZTGCNODE_MEMBERS)

  ~ZTGCNode() override
  {
    sDestroyedTags.push_back(mTag);
    if (sOnDestroy)
    {
      sOnDestroy(this);
    }
  }
  ZOObject* GetBaseObject() override { return this; }
  void Serialize(ZUStream* inStream) override { ZOObject::Serialize(inStream); }
  int32 GetTag() override { return mTag; }
  void OnBecomeGarbage() override
  {
    ++mBecameGarbage;
    if (sOnBecomeGarbage)
    {
      sOnBecomeGarbage(this);
    }
  }

  // Tags of the nodes destroyed so far, in order.
  static std::vector<int32> sDestroyedTags;
  static std::function<void(ZTGCNode*)> sOnDestroy;
  static std::function<void(ZTGCNode*)> sOnBecomeGarbage;

  ZREFL_REFLECTED_CLASS(ZTGCNode)
};

std::vector<int32> ZTGCNode::sDestroyedTags;
std::function<void(ZTGCNode*)> ZTGCNode::sOnDestroy;
std::function<void(ZTGCNode*)> ZTGCNode::sOnBecomeGarbage;

ZREFL_DEFINE_RECORD(ZTGCLink, ZTGCLINK_MEMBERS)
ZREFL_DEFINE_RECORD(ZTGCBag, ZTGCBAG_MEMBERS)
ZREFL_DEFINE_CLASS(ZTGCNode, ZTGCNODE_MEMBERS)

namespace
{

void RegisterCollectorTypesOnce()
{
  static ZOClass* sBoundObjectClass = nullptr;
  ZTInitReflectionOnce();
  if (sBoundObjectClass == ZOObject::sClass)
  {
    return;
  }
  sBoundObjectClass = ZOObject::sClass;
  ZTIGCShootable::sClass = ZFCreateClassType(ZUID(u"ZTIGCShootable", 1), nullptr, nullptr, 0x80);
  ZFRegisterCodeRecord<ZTGCLink>(u"ZTGCLink");
  ZFRegisterCodeRecord<ZTGCBag>(u"ZTGCBag");
  ZFRegisterCodeClass<ZTGCNode>(u"ZTGCNode", ZOObject::sClass);
}

typedef void (*ZTCollector)();

struct CollectorCase
{
  const char* mName;
  ZTCollector mCollect;
};

const CollectorCase kCollectors[] = {
    {"full", ZFCollectGarbage},
    {"in steps", ZFCollectGarbageInSteps},
};

int sUnbindCalls = 0;
void CountUnbind()
{
  ++sUnbindCalls;
}

// Every test starts from an idle collector with the objects of other tests pinned as roots (and
// their flags restored afterwards), so a collection frees only what the test itself made
// unreachable.
class GCTestBase : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { RegisterCollectorTypesOnce(); }

  void SetUp() override
  {
    ASSERT_EQ(sGarbageCollectionState, EGCS_Idle);
    ASSERT_EQ(sizeof(ZTGCLink), ZTGCLink::sRecord->mSize);
    ASSERT_EQ(sizeof(ZTGCBag), ZTGCBag::sRecord->mSize);
    ASSERT_EQ(sizeof(ZTGCNode), ZTGCNode::sClass->mSize);
    for (ZOObject* object : ZOObject::sObjectTable)
    {
      if (object)
      {
        mSavedFlags.push_back({object, object->mFlags});
        object->SetFlags(EOF_IsRoot);
      }
    }
    mSavedIsEditor = gIsEditor;
    mSavedIsCaching = gIsCachingMaterialUsage;
    ZTGCNode::sDestroyedTags.clear();
    mSavedHook = ZRSetUnbindAllHook(CountUnbind);
    sUnbindCalls = 0;
  }

  void TearDown() override
  {
    // Whatever the test left behind goes, so later tests see none of it.
    ZTGCNode::sOnDestroy = nullptr;
    ZTGCNode::sOnBecomeGarbage = nullptr;
    while (sGarbageCollectionState != EGCS_Idle)
    {
      ZFGarbageCollectionStep();
    }
    for (ZOObject* object : ZOObject::sObjectTable)
    {
      if (object && object->mClass == ZTGCNode::sClass)
      {
        object->ClearFlags(EGCM_Roots | EOF_IsOldGeneration);
      }
    }
    ZFCollectGarbage();
    for (const SavedFlags& saved : mSavedFlags)
    {
      saved.mObject->mFlags = saved.mFlags;
    }
    gIsEditor = mSavedIsEditor;
    gIsCachingMaterialUsage = mSavedIsCaching;
    ZRSetUnbindAllHook(mSavedHook);
  }

  ZTGCNode* Node(int32 inTag, uint32 inFlags = 0)
  {
    ZTGCNode* node = static_cast<ZTGCNode*>(
        ZFCreateObject(ZTGCNode::sClass, ZUID::sNullID, nullptr, ZO_NO_TEMPLATE, nullptr, inFlags));
    node->mTag = inTag;
    return node;
  }

  static bool IsLive(const ZOObject* inObject)
  {
    return inObject->mObjTableIndex >= 0 && ZOObject::sObjectTable[inObject->mObjTableIndex] == inObject;
  }

  static std::vector<int32> Destroyed()
  {
    std::vector<int32> tags = ZTGCNode::sDestroyedTags;
    std::sort(tags.begin(), tags.end());
    return tags;
  }

  static void ExpectCompactTable()
  {
    EXPECT_EQ(ZOObject::sObjectTable.GetLength(), ZOObject::GetObjectCount());
    for (int32 i = 0; i < ZOObject::sObjectTable.GetLength(); ++i)
    {
      ZOObject* object = ZOObject::sObjectTable[i];
      ASSERT_NE(object, nullptr) << "hole at slot " << i;
      EXPECT_EQ(object->mObjTableIndex, i);
    }
  }

  // Runs incremental steps until the cycle reaches the given state; false after too many.
  static bool StepUntil(int32 inState)
  {
    for (int32 steps = 0; steps < 100000; ++steps)
    {
      if (sGarbageCollectionState == inState)
      {
        return true;
      }
      ZFGarbageCollectionStep();
    }
    return false;
  }

  struct SavedFlags
  {
    ZOObject* mObject;
    uint32 mFlags;
  };
  std::vector<SavedFlags> mSavedFlags;
  int32 mSavedIsEditor = 0;
  int32 mSavedIsCaching = 0;
  ZFUnbindAllHook mSavedHook = nullptr;
};

class GCFullTest : public GCTestBase
{
};
class GCIncrementalTest : public GCTestBase
{
};
class GCOldGenTest : public GCTestBase
{
};

// ---------------------------------------------------------------------------------------------
// What keeps an object alive
// ---------------------------------------------------------------------------------------------

// One way for a root to hold a target, and how to let go of it again.
struct ReferenceShape
{
  const char* mName;
  std::function<void(ZTGCNode* root, ZTGCNode* target)> mHold;
  std::function<void(ZTGCNode* root)> mRelease;
};

std::vector<ReferenceShape> TracedShapes()
{
  return {
      {"single", [](ZTGCNode* r, ZTGCNode* t) { r->mSingle = t; }, [](ZTGCNode* r) { r->mSingle = nullptr; }},
      {"last of a fixed array", [](ZTGCNode* r, ZTGCNode* t) { r->mFixed[2] = t; },
       [](ZTGCNode* r) { r->mFixed[2] = nullptr; }},
      {"dynamic array among nulls",
       [](ZTGCNode* r, ZTGCNode* t)
       {
         r->mDynamic.Append(nullptr);
         r->mDynamic.Append(t);
         r->mDynamic.Append(nullptr);
       },
       [](ZTGCNode* r) { r->mDynamic.Clear(); }},
      {"record member", [](ZTGCNode* r, ZTGCNode* t) { r->mLink.mRef = t; },
       [](ZTGCNode* r) { r->mLink.mRef = nullptr; }},
      {"fixed array in a record member", [](ZTGCNode* r, ZTGCNode* t) { r->mLink.mRefs[1] = t; },
       [](ZTGCNode* r) { r->mLink.mRefs[1] = nullptr; }},
      {"third element of a dynamic array of records",
       [](ZTGCNode* r, ZTGCNode* t)
       {
         r->mLinks.InsertZeroed(0, 3);
         r->mLinks[2].mRefs[1] = t;
       },
       [](ZTGCNode* r) { r->mLinks.Clear(); }},
      {"dynamic array inside an element of a dynamic array of records",
       [](ZTGCNode* r, ZTGCNode* t)
       {
         r->mBags.InsertZeroed(0, 2);
         r->mBags[1].mItems.Append(nullptr);
         r->mBags[1].mItems.Append(t);
       },
       [](ZTGCNode* r)
       {
         for (ZTGCBag& bag : r->mBags)
           bag.mItems.Clear();
         r->mBags.Clear();
       }},
      {"records inside records inside a dynamic array",
       [](ZTGCNode* r, ZTGCNode* t)
       {
         r->mBags.InsertZeroed(0, 1);
         r->mBags[0].mLinks.InsertZeroed(0, 2);
         r->mBags[0].mLinks[1].mRef = t;
       },
       [](ZTGCNode* r)
       {
         for (ZTGCBag& bag : r->mBags)
           bag.mLinks.Clear();
         r->mBags.Clear();
       }},
      {"interface pointer", [](ZTGCNode* r, ZTGCNode* t) { r->mShootable = t; },
       [](ZTGCNode* r) { r->mShootable = nullptr; }},
      {"template", [](ZTGCNode* r, ZTGCNode* t) { r->mTemplate = t; },
       [](ZTGCNode* r) { r->mTemplate = nullptr; }},
  };
}

TEST_F(GCFullTest, EveryTracedShapeKeepsItsTargetUntilReleased)
{
  for (const CollectorCase& collector : kCollectors)
  {
    for (const ReferenceShape& shape : TracedShapes())
    {
      SCOPED_TRACE(std::string(collector.mName) + ": " + shape.mName);
      ZTGCNode::sDestroyedTags.clear();
      ZTGCNode* root = Node(1, EOF_IsRoot);
      ZTGCNode* target = Node(2);
      ZTGCNode* beyond = Node(3);
      target->mSingle = beyond;
      shape.mHold(root, target);

      collector.mCollect();
      EXPECT_TRUE(IsLive(target));
      EXPECT_TRUE(IsLive(beyond));
      EXPECT_TRUE(Destroyed().empty());
      ExpectCompactTable();

      shape.mRelease(root);
      collector.mCollect();
      EXPECT_EQ(Destroyed(), (std::vector<int32>{2, 3}));
      ExpectCompactTable();

      root->ClearFlags(EOF_IsRoot);
      collector.mCollect();
      EXPECT_EQ(Destroyed(), (std::vector<int32>{1, 2, 3}));
    }
  }
}

TEST_F(GCFullTest, UntracedPlacesDoNotKeepTheirTargets)
{
  const ReferenceShape shapes[] = {
      {"member flagged not traced", [](ZTGCNode* r, ZTGCNode* t) { r->mUntraced = t; },
       [](ZTGCNode* r) { r->mUntraced = nullptr; }},
      {"map member", [](ZTGCNode* r, ZTGCNode* t) { r->mMap.Set(t->mID, t); },
       [](ZTGCNode* r) { r->mMap.Clear(); }},
  };
  for (const CollectorCase& collector : kCollectors)
  {
    for (const ReferenceShape& shape : shapes)
    {
      SCOPED_TRACE(std::string(collector.mName) + ": " + shape.mName);
      ZTGCNode::sDestroyedTags.clear();
      ZTGCNode* root = Node(1, EOF_IsRoot);
      shape.mHold(root, Node(2));
      collector.mCollect();
      EXPECT_EQ(Destroyed(), (std::vector<int32>{2}));
      shape.mRelease(root);
      root->ClearFlags(EOF_IsRoot);
      collector.mCollect();
    }
  }
}

TEST_F(GCFullTest, ClearingTwoOfFiveArrayEntriesFreesExactlyThoseTwo)
{
  ZTGCNode* root = Node(0, EOF_IsRoot);
  for (int32 tag = 1; tag <= 5; ++tag)
  {
    root->mDynamic.Append(Node(tag));
  }
  ZFCollectGarbage();
  EXPECT_TRUE(Destroyed().empty());

  root->mDynamic[1] = nullptr;
  root->mDynamic[3] = nullptr;
  ZFCollectGarbage();
  EXPECT_EQ(Destroyed(), (std::vector<int32>{2, 4}));
  ExpectCompactTable();
}

TEST_F(GCFullTest, EachRootBitKeepsWhatItReaches)
{
  for (const CollectorCase& collector : kCollectors)
  {
    for (uint32 rootBit : {uint32(EOF_IsRoot), uint32(EOF_IsLoadedForEditing)})
    {
      SCOPED_TRACE(std::string(collector.mName) + " root bit " + std::to_string(rootBit));
      ZTGCNode::sDestroyedTags.clear();
      ZTGCNode* root = Node(1, rootBit);
      root->mSingle = Node(2);
      collector.mCollect();
      EXPECT_TRUE(Destroyed().empty());

      root->ClearFlags(rootBit);
      collector.mCollect();
      EXPECT_EQ(Destroyed(), (std::vector<int32>{1, 2}));
    }
  }
}

TEST_F(GCFullTest, UnreachableCycleIsCollected)
{
  for (const CollectorCase& collector : kCollectors)
  {
    SCOPED_TRACE(collector.mName);
    ZTGCNode::sDestroyedTags.clear();
    ZTGCNode* a = Node(1);
    ZTGCNode* b = Node(2);
    ZTGCNode* c = Node(3);
    a->mSingle = b;
    b->mDynamic.Append(c);
    c->mLink.mRef = a;
    collector.mCollect();
    EXPECT_EQ(Destroyed(), (std::vector<int32>{1, 2, 3}));
  }
}

TEST_F(GCFullTest, DroppedObjectIsCollectedAndTracedReferencesToItAreCleared)
{
  for (const CollectorCase& collector : kCollectors)
  {
    SCOPED_TRACE(collector.mName);
    ZTGCNode::sDestroyedTags.clear();
    ZTGCNode* root = Node(1, EOF_IsRoot);
    ZTGCNode* dropped = Node(2);
    ZTGCNode* keptByDroppedOnly = Node(3);
    dropped->mSingle = keptByDroppedOnly;
    root->mSingle = dropped;
    root->mDynamic.Append(dropped);
    root->mLinks.InsertZeroed(0, 1);
    root->mLinks[0].mRef = dropped;
    root->mShootable = dropped;
    root->mUntraced = dropped;
    dropped->SetIsGarbage(true);

    collector.mCollect();
    EXPECT_EQ(Destroyed(), (std::vector<int32>{2, 3}));
    EXPECT_EQ(root->mSingle, nullptr);
    EXPECT_EQ(root->mDynamic[0], nullptr);
    EXPECT_EQ(root->mLinks[0].mRef, nullptr);
    EXPECT_EQ(root->mShootable, nullptr);
    // Untraced places are not the collector's to clear.
    EXPECT_EQ(root->mUntraced, dropped);
    root->mUntraced = nullptr;
    root->ClearFlags(EOF_IsRoot);
    collector.mCollect();
  }
}

TEST_F(GCFullTest, ObjectKeepsItsLocalContainerButNotItsAbsoluteContainer)
{
  for (const CollectorCase& collector : kCollectors)
  {
    SCOPED_TRACE(collector.mName);
    const ZUID localID = ZTUniqueID(u"GCLocal");
    const ZUID absoluteID = ZTUniqueID(u"GCAbsolute");
    ZOObject* local = ZFCreateObject(ZOContainer::sClass, localID, nullptr, ZO_NO_TEMPLATE, nullptr, 0);
    ZOObject* absolute = ZFCreateObject(ZOContainer::sClass, absoluteID, nullptr, ZO_NO_TEMPLATE, nullptr, 0);
    ZTGCNode* root = Node(1, EOF_IsRoot);
    root->mLocalContainer = local;
    root->mAbsoluteContainer = static_cast<ZOContainer*>(absolute);
    collector.mCollect();
    EXPECT_EQ(GetObject(localID, nullptr), local);
    EXPECT_EQ(GetObject(absoluteID, nullptr), nullptr);
    root->mLocalContainer = nullptr;
    root->mAbsoluteContainer = nullptr;
    root->ClearFlags(EOF_IsRoot);
    collector.mCollect();
    EXPECT_EQ(GetObject(localID, nullptr), nullptr);
  }
}

TEST_F(GCFullTest, DroppedRootStays)
{
  for (const CollectorCase& collector : kCollectors)
  {
    SCOPED_TRACE(collector.mName);
    ZTGCNode::sDestroyedTags.clear();
    ZTGCNode* root = Node(1, EOF_IsRoot | EOF_IsGarbage);
    root->mSingle = Node(2);
    collector.mCollect();
    EXPECT_TRUE(IsLive(root));
    EXPECT_TRUE(Destroyed().empty());
    root->ClearFlags(EOF_IsRoot);
    collector.mCollect();
  }
}

TEST_F(GCFullTest, RenderStateIsUnboundBeforeAnythingIsDestroyed)
{
  for (const CollectorCase& collector : kCollectors)
  {
    SCOPED_TRACE(collector.mName);
    std::vector<int> unbindsSeenByDestructor;
    ZTGCNode::sOnDestroy = [&](ZTGCNode*) { unbindsSeenByDestructor.push_back(sUnbindCalls); };
    sUnbindCalls = 0;
    Node(1);
    Node(2);
    collector.mCollect();
    ASSERT_EQ(unbindsSeenByDestructor.size(), 2u);
    EXPECT_GE(unbindsSeenByDestructor[0], 1);
    ZTGCNode::sOnDestroy = nullptr;
  }
}

TEST_F(GCFullTest, ObjectsMadeWhileDestroyingDoNotBreakTheSweep)
{
  // A destructor that creates an object: the full sweep sees it (it reads the table length on
  // every slot) and, since nothing reaches it, it goes in the same collection.
  bool madeOne = false;
  ZTGCNode::sOnDestroy = [&](ZTGCNode* inNode)
  {
    if (inNode->mTag == 1 && !madeOne)
    {
      madeOne = true;
      ZTGCNode* made = static_cast<ZTGCNode*>(
          ZFCreateObject(ZTGCNode::sClass, ZUID::sNullID, nullptr, ZO_NO_TEMPLATE, nullptr, 0));
      made->mTag = 99;
    }
  };
  Node(1);
  ZFCollectGarbage();
  EXPECT_EQ(Destroyed(), (std::vector<int32>{1, 99}));
  ExpectCompactTable();
}

TEST_F(GCFullTest, AbsoluteContainerIsRefreshedBeforeCondemningInEditorAndCachingPass)
{
  struct Case
  {
    int32 mIsEditor;
    int32 mIsCaching;
    bool mExpectRefreshed;
  };
  const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const CollectorCase& collector : kCollectors)
  {
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(collector.mName) + " editor " + std::to_string(c.mIsEditor) + " caching " +
                   std::to_string(c.mIsCaching));
      gIsEditor = c.mIsEditor;
      gIsCachingMaterialUsage = c.mIsCaching;
      ZOObject* container =
          ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"GCBox"), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
      ZTGCNode* node = static_cast<ZTGCNode*>(
          ZFCreateObject(ZTGCNode::sClass, ZUID::sNullID, container, ZO_NO_TEMPLATE, nullptr, 0));
      node->mAbsoluteContainer = nullptr;  // stale
      ZOObject* seen = reinterpret_cast<ZOObject*>(1);
      ZTGCNode::sOnBecomeGarbage = [&](ZTGCNode* inNode) { seen = inNode->mAbsoluteContainer; };
      collector.mCollect();
      EXPECT_EQ(seen, c.mExpectRefreshed ? container : nullptr);
      ZTGCNode::sOnBecomeGarbage = nullptr;
    }
  }
}

int32 FindRegistryEntry(const ZChar* inName)
{
  for (int32 i = 0; i < gNamedObjectRegistry.mEntries.GetLength(); ++i)
  {
    if (gNamedObjectRegistry.mEntries[i].mName == ZUString(inName))
    {
      return i;
    }
  }
  return -1;
}

TEST_F(GCFullTest, RegistryEntriesOfCollectedObjectsAreRemoved)
{
  for (const CollectorCase& collector : kCollectors)
  {
    SCOPED_TRACE(collector.mName);
    ZTGCNode::sDestroyedTags.clear();
    ZTGCNode* kept = Node(1, EOF_IsRoot);
    gNamedObjectRegistry.Register(u"GCKeptFirst", kept);
    gNamedObjectRegistry.Register(u"GCLost", Node(2));
    gNamedObjectRegistry.Register(u"GCKeptLast", kept);

    collector.mCollect();
    EXPECT_EQ(Destroyed(), (std::vector<int32>{2}));
    EXPECT_EQ(FindRegistryEntry(u"GCLost"), -1);
    const int32 first = FindRegistryEntry(u"GCKeptFirst");
    const int32 last = FindRegistryEntry(u"GCKeptLast");
    ASSERT_NE(first, -1);
    ASSERT_NE(last, -1);
    EXPECT_LT(first, last);
    EXPECT_EQ(gNamedObjectRegistry.mEntries[last].mObject, kept);

    kept->ClearFlags(EOF_IsRoot);
    collector.mCollect();
    EXPECT_EQ(FindRegistryEntry(u"GCKeptFirst"), -1);
    EXPECT_EQ(FindRegistryEntry(u"GCKeptLast"), -1);
  }
}

// ---------------------------------------------------------------------------------------------
// Incremental cycle
// ---------------------------------------------------------------------------------------------

TEST_F(GCIncrementalTest, StatesRunFromBeginThroughMarkingFinishingAndDestroyingBackToIdle)
{
  ZTGCNode* root = Node(1, EOF_IsRoot);
  root->mSingle = Node(2);
  Node(3);

  ZFGarbageCollectionStep();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Marking);
  EXPECT_TRUE(ZFIsMarking());
  ZFGarbageCollectionStep();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Finishing);
  EXPECT_TRUE(ZFIsMarking());
  ZFGarbageCollectionStep();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Destroying);
  EXPECT_FALSE(ZFIsMarking());
  EXPECT_EQ(sUnbindCalls, 1);
  // Condemned but not yet deleted: out of the tables, flagged, told it became garbage.
  ASSERT_EQ(sPendingDestruction.GetLength(), 1);
  ZTGCNode* condemned = static_cast<ZTGCNode*>(sPendingDestruction[0]);
  EXPECT_EQ(condemned->mTag, 3);
  EXPECT_EQ(condemned->mObjTableIndex, -1);
  EXPECT_TRUE(condemned->IsGarbage());
  EXPECT_EQ(condemned->mBecameGarbage, 1);
  EXPECT_EQ(GetObject(condemned->mID, nullptr), nullptr);
  EXPECT_TRUE(Destroyed().empty());
  // Survivors lose their mark.
  EXPECT_FALSE(root->IsAnyFlags(EOF_IsReached));
  EXPECT_FALSE(root->mSingle->IsAnyFlags(EOF_IsReached));

  ZFGarbageCollectionStep();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Idle);
  EXPECT_EQ(Destroyed(), (std::vector<int32>{3}));
  ExpectCompactTable();
}

TEST_F(GCIncrementalTest, EachDestroyStepDeletesOnePercentOfThePendingListAndAtLeastTen)
{
  struct Case
  {
    int32 mNumPending;
    int32 mPerStep;
  };
  const Case cases[] = {{2500, 25}, {500, 10}, {1234, 12}, {7, 10}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mNumPending);
    ZTGCNode::sDestroyedTags.clear();
    for (int32 i = 0; i < c.mNumPending; ++i)
    {
      Node(i);
    }
    ASSERT_TRUE(StepUntil(EGCS_Destroying));
    ASSERT_EQ(sPendingDestruction.GetLength(), c.mNumPending);

    size_t before = 0;
    while (sGarbageCollectionState == EGCS_Destroying)
    {
      ZFGarbageCollectionStep();
      const size_t deleted = ZTGCNode::sDestroyedTags.size() - before;
      const size_t remaining = static_cast<size_t>(c.mNumPending) - before;
      ASSERT_EQ(deleted, std::min(static_cast<size_t>(c.mPerStep), remaining));
      before = ZTGCNode::sDestroyedTags.size();
    }
    EXPECT_EQ(before, static_cast<size_t>(c.mNumPending));
    // Deleted in the order they were condemned.
    EXPECT_TRUE(std::is_sorted(ZTGCNode::sDestroyedTags.begin(), ZTGCNode::sDestroyedTags.end()));
    EXPECT_TRUE(sPendingDestruction.IsEmpty());
    ExpectCompactTable();
  }
}

TEST_F(GCIncrementalTest, ObjectCreatedDuringMarkingSurvivesThatCycleAndDiesInTheNext)
{
  for (int32 stateAtCreation : {int32(EGCS_Marking), int32(EGCS_Finishing)})
  {
    SCOPED_TRACE(stateAtCreation);
    ZTGCNode::sDestroyedTags.clear();
    ZTGCNode* root = Node(1, EOF_IsRoot);
    ASSERT_TRUE(StepUntil(stateAtCreation));
    ZTGCNode* late = Node(2);
    EXPECT_TRUE(late->IsAnyFlags(EOF_IsReached));

    ASSERT_TRUE(StepUntil(EGCS_Idle));
    EXPECT_TRUE(IsLive(late));
    EXPECT_FALSE(late->IsAnyFlags(EOF_IsReached));
    EXPECT_TRUE(Destroyed().empty());

    ZFCollectGarbageInSteps();
    EXPECT_EQ(Destroyed(), (std::vector<int32>{2}));
    root->ClearFlags(EOF_IsRoot);
    ZFCollectGarbage();
  }
}

TEST_F(GCIncrementalTest, ObjectCreatedWhileDestroyingIsLeftForTheNextCycle)
{
  Node(1);
  ASSERT_TRUE(StepUntil(EGCS_Destroying));
  ZTGCNode* late = Node(2);
  EXPECT_FALSE(late->IsAnyFlags(EOF_IsReached));
  ASSERT_TRUE(StepUntil(EGCS_Idle));
  EXPECT_TRUE(IsLive(late));
  EXPECT_EQ(Destroyed(), (std::vector<int32>{1}));

  ZFCollectGarbageInSteps();
  EXPECT_EQ(Destroyed(), (std::vector<int32>{1, 2}));
}

TEST_F(GCIncrementalTest, ReferenceStoredIntoATracedObjectIsFoundByTheRemark)
{
  ZTestLogCapture log;
  ZTGCNode* root = Node(1, EOF_IsRoot);
  ZTGCNode* hidden = Node(2);
  ZTGCNode* hiddenChild = Node(3);
  hidden->mDynamic.Append(hiddenChild);

  ZFGarbageCollectionStep();  // begin: the root is traced, with nothing to find
  ASSERT_EQ(sGarbageCollectionState, EGCS_Marking);
  root->mLinks.InsertZeroed(0, 1);
  root->mLinks[0].mRefs[0] = hidden;

  ASSERT_TRUE(StepUntil(EGCS_Finishing));
  ZFGarbageCollectionStep();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Marking);
  EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(),
                      u"Found dangling GC problem, so woah remarking (not a problem, just unusual)!"),
            log.Lines().end());

  ASSERT_TRUE(StepUntil(EGCS_Idle));
  EXPECT_TRUE(IsLive(hidden));
  EXPECT_TRUE(IsLive(hiddenChild));
  EXPECT_TRUE(Destroyed().empty());
}

TEST_F(GCIncrementalTest, ObjectThatBecomesARootDuringMarkingKeepsWhatItReferences)
{
  ZTGCNode* lateRoot = Node(1);
  lateRoot->mSingle = Node(2);
  ZFGarbageCollectionStep();
  ASSERT_EQ(sGarbageCollectionState, EGCS_Marking);
  lateRoot->SetFlags(EOF_IsRoot);

  ASSERT_TRUE(StepUntil(EGCS_Idle));
  EXPECT_TRUE(Destroyed().empty());
  EXPECT_TRUE(IsLive(lateRoot->mSingle));
}

TEST_F(GCIncrementalTest, MarkingChunkTracesAboutTenThousandObjectsAndRecords)
{
  // 25000 objects on the grey list: 10000 per step, then the list runs out.
  ZTGCNode* root = Node(0, EOF_IsRoot);
  for (int32 i = 1; i <= 25000; ++i)
  {
    root->mDynamic.Append(Node(i));
  }
  ZFGarbageCollectionStep();
  // Pinned objects of other tests may add a few grey entries of their own, ahead of ours.
  const int32 extra = sObjectsConnectedToRoot.GetLength() - 25000;
  ASSERT_GE(extra, 0);
  ASSERT_LT(extra, 5000);
  ZFGarbageCollectionStep();
  EXPECT_EQ(sConnectedObjIndex, 10000);
  EXPECT_EQ(sGarbageCollectionState, EGCS_Marking);
  ZFGarbageCollectionStep();
  EXPECT_EQ(sConnectedObjIndex, 20000);
  ZFGarbageCollectionStep();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Finishing);
  EXPECT_TRUE(sObjectsConnectedToRoot.IsEmpty());
  ASSERT_TRUE(StepUntil(EGCS_Idle));

  // Record elements count against the budget: the first grey object holds 6000 of them, so
  // the chunk stops after 6000 records and 3001 objects.
  root->mDynamic.Clear();
  ZFCollectGarbage();
  ZTGCNode::sDestroyedTags.clear();
  ZTGCNode* heavy = Node(-1);
  heavy->mLinks.InsertZeroed(0, 6000);
  root->mDynamic.Append(heavy);
  for (int32 i = 1; i <= 9000; ++i)
  {
    root->mDynamic.Append(Node(i));
  }
  ZFGarbageCollectionStep();
  const int32 extraAhead = sObjectsConnectedToRoot.GetLength() - 9001;
  ASSERT_GE(extraAhead, 0);
  ZFGarbageCollectionStep();
  EXPECT_EQ(sConnectedObjIndex, 3001 + extraAhead);
  EXPECT_EQ(sGarbageCollectionState, EGCS_Marking);
  ASSERT_TRUE(StepUntil(EGCS_Idle));
  EXPECT_TRUE(Destroyed().empty());
}

// Objects created during the cycle can leave the finishing step a long grey list; it is traced a
// marking chunk per step. Each object of a mixed graph still dies in the cycle it died in when
// the finishing work ran in one step.
TEST_F(GCIncrementalTest, SplitFinishingWorkKillsEachObjectInTheSameCycle)
{
  ZTGCNode* root = Node(1, EOF_IsRoot);
  ZTGCNode* a = Node(2);
  root->mSingle = a;
  a->mDynamic.Append(Node(3));
  ZTGCNode* c = Node(4);
  ZTGCNode* d = Node(5);
  c->mSingle = d;  // an unreachable cycle
  d->mSingle = c;
  ZTGCNode* e = Node(6);
  root->mFixed[1] = e;
  ZTGCNode* dropped = Node(7);
  root->mFixed[0] = dropped;
  dropped->SetIsGarbage(true);
  Node(8);  // unreachable from the start
  ZTGCNode* w = Node(9);

  ASSERT_TRUE(StepUntil(EGCS_Finishing));
  // Created now: marked and grey, more than one marking chunk of them.
  std::vector<ZTGCNode*> late;
  for (int32 i = 0; i < 25000; ++i)
  {
    late.push_back(Node(1000 + i));
  }
  late[24999]->mSingle = w;  // the last one traced is the only way to w
  ZFGarbageCollectionStep();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Finishing);
  EXPECT_TRUE(ZFIsMarking());
  EXPECT_TRUE(sPendingDestruction.IsEmpty());
  // Between the steps: a reached object loses its last reference (it still survives this
  // cycle), and another object is created (marked, so it survives too).
  root->mFixed[1] = nullptr;
  ZTGCNode* between = Node(99);
  EXPECT_TRUE(between->IsAnyFlags(EOF_IsReached));
  int32 finishingSteps = 1;
  while (sGarbageCollectionState == EGCS_Finishing)
  {
    ZFGarbageCollectionStep();
    ++finishingSteps;
  }
  EXPECT_GE(finishingSteps, 3);
  ASSERT_EQ(sGarbageCollectionState, EGCS_Destroying);
  ASSERT_TRUE(StepUntil(EGCS_Idle));
  EXPECT_EQ(Destroyed(), (std::vector<int32>{4, 5, 7, 8}));
  EXPECT_EQ(root->mFixed[0], nullptr);
  for (ZOObject* object : {static_cast<ZOObject*>(e), static_cast<ZOObject*>(w),
                           static_cast<ZOObject*>(between), static_cast<ZOObject*>(late[0])})
  {
    EXPECT_TRUE(IsLive(object));
    EXPECT_FALSE(object->IsAnyFlags(EOF_IsReached));
  }
  ExpectCompactTable();

  // The next cycle takes what only the last one kept: e, w, the late objects and the one made
  // between the steps.
  ZTGCNode::sDestroyedTags.clear();
  ZFCollectGarbageInSteps();
  std::vector<int32> expected = {6, 9, 99};
  for (int32 i = 0; i < 25000; ++i)
  {
    expected.push_back(1000 + i);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Destroyed(), expected);
  EXPECT_TRUE(IsLive(root));
  EXPECT_TRUE(IsLive(a));
  ExpectCompactTable();
}

// Enough unreachable objects that the sweep after the re-mark takes several steps.
const int32 kSplitSweepGarbage = 30000;

// The sweep after the re-mark runs over several steps. What dies is decided at the re-mark: a
// condemned object is hidden from lookups and table walks at once, stays condemned whatever
// happens to it before its slice, and is told it became garbage exactly once, in slot order;
// objects made meanwhile live; survivors all lose their mark; the table is compact at the end.
TEST_F(GCIncrementalTest, SplitSweepKillsEachObjectInTheCycleTheRemarkCondemnedIt)
{
  ZOObject* box = ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"GCSweepBox"), nullptr, ZO_NO_TEMPLATE,
                                 nullptr, EOF_IsRoot);
  ZTGCNode* root = Node(1, EOF_IsRoot);
  ZTGCNode* kept = Node(2);
  root->mDynamic.Append(kept);
  ZTGCNode* c = Node(3);
  ZTGCNode* d = Node(4);
  c->mSingle = d;  // an unreachable cycle
  d->mSingle = c;
  ZTGCNode* dropped = Node(5);
  root->mFixed[0] = dropped;
  dropped->SetIsGarbage(true);
  ZTGCNode* named = static_cast<ZTGCNode*>(
      ZFCreateObject(ZTGCNode::sClass, ZTUniqueID(u"GCSweepNamed"), box, ZO_NO_TEMPLATE, nullptr, 0));
  named->mTag = 6;
  std::vector<ZTGCNode*> garbage;
  for (int32 i = 0; i < kSplitSweepGarbage; ++i)
  {
    garbage.push_back(Node(1000 + i));
  }
  ZTGCNode* lastGarbage = garbage.back();  // swept in the last slice
  ZTGCNode* renamed = Node(7);
  root->mFixed[1] = renamed;
  std::vector<int32> becameGarbage;
  ZTGCNode::sOnBecomeGarbage = [&](ZTGCNode* inNode) { becameGarbage.push_back(inNode->mTag); };

  ASSERT_TRUE(StepUntil(EGCS_Destroying));
  // Condemned now, though not all swept: hidden from every lookup and walk.
  EXPECT_LT(becameGarbage.size(), garbage.size());
  EXPECT_EQ(lastGarbage->mBecameGarbage, 0);
  for (ZTGCNode* node : {c, d, dropped, named, lastGarbage})
  {
    SCOPED_TRACE(node->mTag);
    EXPECT_TRUE(node->IsGarbage());
    EXPECT_FALSE(IsLive(node));
  }
  EXPECT_EQ(GetObject(named->mID, ZO_ANY_CONTAINER), nullptr);
  EXPECT_EQ(ZFGetObjectInContainerTree(named->mID, box), nullptr);
  for (ZUObjectIterator<ZTGCNode> it(ZTGCNode::sClass, 0); it.IsValid(); it.Next())
  {
    ASSERT_FALSE(it.GetCurrent()->IsGarbage()) << it.GetCurrent()->mTag;
  }

  // Between the sweep's steps: an object not yet swept is made a root and referenced from a
  // live one (it was unreachable at the re-mark, so it dies all the same); a survivor is given
  // a new identifier (moving it to the end of the table); new objects are made.
  lastGarbage->SetFlags(EOF_IsRoot);
  root->mSingle = lastGarbage;
  renamed->SetID(ZTUniqueID(u"GCSweepRenamed"));
  ZTGCNode* between = Node(8);
  ZTGCNode* betweenNamed = static_cast<ZTGCNode*>(
      ZFCreateObject(ZTGCNode::sClass, ZTUniqueID(u"GCSweepBetween"), box, ZO_NO_TEMPLATE, nullptr, 0));
  betweenNamed->mTag = 9;
  EXPECT_EQ(GetObject(betweenNamed->mID, ZO_ANY_CONTAINER), betweenNamed);
  EXPECT_EQ(ZFGetObjectInContainerTree(betweenNamed->mID, box), betweenNamed);

  int32 sweepSteps = 1;
  while (lastGarbage->mBecameGarbage == 0)
  {
    ASSERT_EQ(sGarbageCollectionState, EGCS_Destroying);
    ASSERT_TRUE(Destroyed().empty());  // nothing is deleted before the sweep is over
    ZFGarbageCollectionStep();
    ++sweepSteps;
  }
  EXPECT_GE(sweepSteps, 3);
  root->mSingle = nullptr;  // let go before it is deleted
  ASSERT_TRUE(StepUntil(EGCS_Idle));

  std::vector<int32> expected = {3, 4, 5, 6};
  for (int32 i = 0; i < kSplitSweepGarbage; ++i)
  {
    expected.push_back(1000 + i);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Destroyed(), expected);
  // Each told once, in slot order (the order they were made in).
  std::vector<int32> expectedOrder = {3, 4, 5, 6};
  for (int32 i = 0; i < kSplitSweepGarbage; ++i)
  {
    expectedOrder.push_back(1000 + i);
  }
  EXPECT_EQ(becameGarbage, expectedOrder);
  EXPECT_EQ(root->mFixed[0], nullptr);
  for (ZTGCNode* node : {root, kept, renamed, between, betweenNamed})
  {
    SCOPED_TRACE(node->mTag);
    EXPECT_TRUE(IsLive(node));
    EXPECT_FALSE(node->IsAnyFlags(EOF_IsReached | EOF_IsGarbage));
  }
  EXPECT_EQ(GetObject(betweenNamed->mID, ZO_ANY_CONTAINER), betweenNamed);
  EXPECT_EQ(GetObject(renamed->mID, ZO_ANY_CONTAINER), renamed);
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    ASSERT_FALSE(object->IsAnyFlags(EOF_IsReached)) << "slot " << object->mObjTableIndex;
  }
  ExpectCompactTable();

  // The next cycle takes what the last one made between its steps, and what was let go.
  ZTGCNode::sDestroyedTags.clear();
  root->mDynamic.Clear();
  root->mFixed[1] = nullptr;
  ZFCollectGarbageInSteps();
  EXPECT_EQ(Destroyed(), (std::vector<int32>{2, 7, 8, 9}));
  EXPECT_TRUE(IsLive(root));
  ExpectCompactTable();
  box->ClearFlags(EOF_IsRoot);
}

// A sweep still running when a full collection (or another whole cycle) is asked for is
// finished first: every condemned object is deleted once, and nothing else.
TEST_F(GCIncrementalTest, PendingSweepIsFinishedBeforeAnotherCollection)
{
  for (const CollectorCase& collector : kCollectors)
  {
    SCOPED_TRACE(collector.mName);
    ZTGCNode::sDestroyedTags.clear();
    ZTGCNode* root = Node(-1, EOF_IsRoot);
    for (int32 i = 0; i < kSplitSweepGarbage; ++i)
    {
      Node(i);
    }
    ASSERT_TRUE(StepUntil(EGCS_Destroying));
    ZTGCNode* late = Node(kSplitSweepGarbage);
    root->mSingle = late;
    collector.mCollect();
    EXPECT_EQ(sGarbageCollectionState, EGCS_Idle);
    EXPECT_EQ(ZTGCNode::sDestroyedTags.size(), size_t(kSplitSweepGarbage));
    EXPECT_TRUE(IsLive(late));
    ExpectCompactTable();
    root->ClearFlags(EOF_IsRoot);
    ZFCollectGarbage();
  }
}

TEST_F(GCIncrementalTest, CycleInProgressIsFinishedBeforeAFullCollection)
{
  Node(1);
  ASSERT_TRUE(StepUntil(EGCS_Destroying));
  Node(2);
  ZFCollectGarbage();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Idle);
  EXPECT_EQ(Destroyed(), (std::vector<int32>{1, 2}));
  ExpectCompactTable();
}

// ---------------------------------------------------------------------------------------------
// Old generation
// ---------------------------------------------------------------------------------------------

TEST_F(GCOldGenTest, UnreachableOldObjectSurvivesIncrementalCyclesAndDiesInAFullCollection)
{
  ZTGCNode* old = Node(1, EOF_IsOldGeneration);
  ZFCollectGarbageInSteps();
  ZFCollectGarbageInSteps();
  EXPECT_TRUE(IsLive(old));
  EXPECT_TRUE(Destroyed().empty());

  ZFCollectGarbage();
  EXPECT_EQ(Destroyed(), (std::vector<int32>{1}));
  ExpectCompactTable();
}

TEST_F(GCOldGenTest, FullCollectionTracesThroughTheOldGeneration)
{
  ZTGCNode* root = Node(1, EOF_IsRoot);
  ZTGCNode* old = Node(2, EOF_IsOldGeneration);
  root->mSingle = old;
  old->mDynamic.Append(Node(3));
  ZFCollectGarbage();
  EXPECT_TRUE(Destroyed().empty());

  root->mSingle = nullptr;
  ZFCollectGarbage();
  EXPECT_EQ(Destroyed(), (std::vector<int32>{2, 3}));
}

TEST_F(GCOldGenTest, MarkingSpreadsTheOldGenerationToEverythingItReaches)
{
  ZTestLogCapture log;
  ZTGCNode* old = Node(1, EOF_IsOldGeneration);
  ZTGCNode* viaArray = Node(2);
  ZTGCNode* viaRecords = Node(3);
  ZTGCNode* viaInterface = Node(4);
  ZTGCNode* dropped = Node(5, EOF_IsGarbage);
  ZTGCNode* unrelated = Node(6, EOF_IsRoot);
  old->mDynamic.Append(viaArray);
  viaArray->mBags.InsertZeroed(0, 1);
  viaArray->mBags[0].mItems.Append(viaRecords);
  viaRecords->mShootable = viaInterface;
  viaInterface->mSingle = dropped;
  gShouldMarkOldGeneration = 1;

  ZFMarkOldGeneration();
  EXPECT_EQ(gShouldMarkOldGeneration, 0);
  EXPECT_EQ(sGarbageCollectionState, EGCS_Idle);
  for (ZTGCNode* node : {viaArray, viaRecords, viaInterface})
  {
    EXPECT_TRUE(node->IsAnyFlags(EOF_IsOldGeneration)) << node->mTag;
  }
  EXPECT_FALSE(unrelated->IsAnyFlags(EOF_IsOldGeneration));
  EXPECT_FALSE(dropped->IsAnyFlags(EOF_IsOldGeneration));
  EXPECT_EQ(viaInterface->mSingle, nullptr);

  int32 numOld = 0;
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    numOld += (object && object->IsAnyFlags(EOF_IsOldGeneration)) ? 1 : 0;
  }
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0],
            u"Marking old generation- if this happens any time other then right "
            u"after a level is loaded, then the world might explode!!");
  EXPECT_EQ(ZTestNarrow(log.Lines()[1]), std::to_string(numOld) + " objects old gen");

  // Now old, the whole group survives incremental cycles while nothing references it.
  old->ClearFlags(EOF_IsOldGeneration);
  ZFCollectGarbageInSteps();
  EXPECT_EQ(Destroyed(), (std::vector<int32>{1, 5}));
}

TEST_F(GCOldGenTest, MarkingFinishesACycleInProgressFirst)
{
  ZTestLogCapture log;
  Node(1);
  ASSERT_TRUE(StepUntil(EGCS_Finishing));
  ZFMarkOldGeneration();
  EXPECT_EQ(sGarbageCollectionState, EGCS_Idle);
  EXPECT_EQ(Destroyed(), (std::vector<int32>{1}));
}

}  // namespace

// The tables can start again in the same process (tools, tests): a cycle that was running when
// they went down must not be resumed over the freed objects.
TEST(GCRestartTest, TearingTheTablesDownAbandonsACycleInProgress)
{
  ZTInitReflectionOnce();
  for (int i = 0; i < 50; ++i)
    ZFCreateObject(ZOObject::sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  ZFGarbageCollectionStep();
  ASSERT_FALSE(ZFIsGarbageCollectionIdle());
  ZFShutdownObjectTables();
  EXPECT_TRUE(ZFIsGarbageCollectionIdle());
  ZTInitReflectionOnce();
  ZFCollectGarbage();
  EXPECT_TRUE(ZFIsGarbageCollectionIdle());
}
