// The link pass: stored references become objects once their objects are read, in one pass
// that reads what it needs; its end gives PostLoad; the linked state of objects and classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "foundation/core/FoundationInit.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/StreamTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static ZOClass* sHittableType = nullptr;

#define ZTLINKNODE_MEMBERS(X)                                      \
  X(Member, ZOObject*, mNext, ZREFL_CLASS(ZOObject), 0x0)             \
  X(Member, ZUArray<ZOObject*>, mFriends, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZTOther*, mOther, ZREFL_CLASS(ZTOther), 0x0)              \
  X(Member, ZODataType*, mType, ZREFL_CLASS(ZODataType), 0x0)         \
  X(Member, ZTIHittable*, mTarget, sHittableType, 0x0)             \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, int32, mIsLinkingAtPostLoad, ZREFL_PRIM(Int), 0x1)

class ZTLinkNode : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTLINKNODE_MEMBERS)
  void PostLoad() override
  {
    mIsLinkingAtPostLoad = ZOObject::IsLinking() ? 1 : 0;
    ZOObject::PostLoad();
  }
  ZREFL_REFLECTED_CLASS(ZTLinkNode)
};
ZREFL_DEFINE_CLASS(ZTLinkNode, ZTLINKNODE_MEMBERS)

namespace
{
class LinkPassTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ZTRegisterTestTypesOnce();
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      // The interface as a class type (flag 0x80), kept apart from the record of that name.
      ZOObject* holder =
          ZFCreateObject(ZOContainer::sClass, ZUID(u"InterfaceTypes", 1), nullptr, nullptr, nullptr, 0);
      holder->SetIsRoot(true);
      sHittableType = ZFCreateClassType(ZUID(u"ZTIHittable", 1), nullptr, holder, 0x80);
      ZFRegisterCodeClass<ZTLinkNode>(u"ZTLinkNode", ZOObject::sClass);
      ZOObject* outside =
          ZFCreateObject(ZOContainer::sClass, ZUID(u"Outside", 1), nullptr, nullptr, nullptr, 0);
      outside->SetIsRoot(true);
      ZFCreateObject(ZTOther::sClass, ZUID(u"Good_1", 1), outside, ZO_NO_TEMPLATE, nullptr, 0)
          ->SetIsRoot(true);
      ZFCreateObject(ZTNode::sClass, ZUID(u"Evil_1", 1), outside, ZO_NO_TEMPLATE, nullptr, 0)
          ->SetIsRoot(true);
    }
  }

  ZTLinkNode* Node(ZOContainer* inBox, const ZChar* inID, int32 inValue)
  {
    ZTLinkNode* node = static_cast<ZTLinkNode*>(
        ZFCreateObject(ZTLinkNode::sClass, ZUID(inID, 1), inBox, nullptr, nullptr, 0));
    node->mValue = inValue;
    return node;
  }

  // A ring of three nodes with friends, an outside object, a type and an interface target.
  ZTBytes WriteRing()
  {
    ZOContainer* box = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"RingBox"), nullptr, nullptr, nullptr, 0));
    ZTLinkNode* a = Node(box, u"A_1", 1);
    ZTLinkNode* b = Node(box, u"B_1", 2);
    ZTLinkNode* c = Node(box, u"C_1", 3);
    ZTTarget* target = static_cast<ZTTarget*>(
        ZFCreateObject(ZTTarget::sClass, ZUID(u"Target_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0));
    target->mHitPoints = 77;
    a->mNext = b;
    b->mNext = c;
    c->mNext = a;
    a->mFriends.Append(c);
    a->mFriends.Append(b);
    a->mOther = static_cast<ZTOther*>(GetObject(ZUID(u"Good_1", 1), GetObject(ZUID(u"Outside", 1), nullptr)));
    a->mType = ZCVector3::sRecord;
    a->mTarget = target;
    // Only the first is added: the others come with its references.
    return mFiles.Write(box, {a});
  }

  ZTLinkNode* Loaded(ZOContainer* inBox, const ZChar* inID)
  {
    return DynamicCast<ZTLinkNode>(GetObject(ZUID(inID, 1), inBox));
  }

  ZTStreamFiles mFiles;
};

TEST_F(LinkPassTest, ReferencesBecomeTheObjectsReadInTheSamePass)
{
  gShouldMarkOldGeneration = 0;
  ZOContainer* box = mFiles.Read(WriteRing(), ZTUniqueID(u"RingRead"));
  ASSERT_NE(box, nullptr);
  ZTLinkNode* a = Loaded(box, u"A_1");
  ZTLinkNode* b = Loaded(box, u"B_1");
  ZTLinkNode* c = Loaded(box, u"C_1");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->mNext, b);
  EXPECT_EQ(b->mNext, c);
  EXPECT_EQ(c->mNext, a);
  ASSERT_EQ(a->mFriends.GetLength(), 2);
  EXPECT_EQ(a->mFriends[0], c);
  EXPECT_EQ(a->mFriends[1], b);
  EXPECT_EQ(a->mOther, GetObject(ZUID(u"Good_1", 1), GetObject(ZUID(u"Outside", 1), nullptr)));
  EXPECT_EQ(a->mType, ZCVector3::sRecord);
  ZTTarget* target = DynamicCast<ZTTarget>(GetObject(ZUID(u"Target_1", 1), box));
  ASSERT_NE(target, nullptr);
  // An interface reference is the object's view of the interface.
  EXPECT_EQ(a->mTarget, static_cast<ZTIHittable*>(target));
  EXPECT_EQ(a->mTarget->GetHitPoints(), 77);

  for (ZTLinkNode* node : {a, b, c})
  {
    EXPECT_TRUE(node->IsAnyFlags(EOF_IsPostLoaded | EOF_IsLinked));
    EXPECT_EQ(node->mIsLinkingAtPostLoad, 0);
  }
  EXPECT_FALSE(ZOObject::IsLinking());
  EXPECT_EQ(sLinkCursor, -1);
  EXPECT_EQ(sLinkList.GetLength(), 0);
  EXPECT_EQ(sLoadedObjects.GetLength(), 0);
  EXPECT_EQ(sNumPendingRowNumbers, 0);
  EXPECT_EQ(gShouldMarkOldGeneration, 1);
}

TEST_F(LinkPassTest, DeferredPostLoadLeavesTheObjectsWithoutIt)
{
  const ZTBytes bytes = WriteRing();
  gDeferPostLoad = 1;
  ZOContainer* box = mFiles.Read(bytes, ZTUniqueID(u"Deferred"));
  gDeferPostLoad = 0;
  ASSERT_NE(box, nullptr);
  ZTLinkNode* a = Loaded(box, u"A_1");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->IsAnyFlags(EOF_IsPostLoaded));
  EXPECT_NE(a->mNext, nullptr);
}

// PostLoad deferred past the stream's close: a stored template chain without a template (or one
// that runs in a circle) still takes the class's template with a log line, never a stop.
TEST_F(LinkPassTest, DeferredPostLoadAfterTheCloseTakesTheClassTemplate)
{
  for (bool isCircle : {false, true})
  {
    SCOPED_TRACE(isCircle);
    gDeferPostLoad = 1;
    ZOContainer* box = mFiles.Open(WriteRing(), ZTUniqueID(u"DeferredTemplate"));
    ASSERT_NE(box, nullptr);
    box->mStream->LinkAllObjects();
    gDeferPostLoad = 0;
    ZTLinkNode* a = Loaded(box, u"A_1");
    ZTLinkNode* b = Loaded(box, u"B_1");
    ASSERT_TRUE(a && b);
    ASSERT_FALSE(a->IsAnyFlags(EOF_IsPostLoaded));
    // What a hostile stream can store: the template is an instance, and its chain ends there or
    // comes back round.
    a->mTemplate = b;
    b->mTemplate = isCircle ? a : nullptr;

    ZTestLogCapture log;
    ZTStreamFiles::Close(box);
    a->PostLoad();
    EXPECT_EQ(a->mTemplate, ZTLinkNode::sClass->mObjectTemplate);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines()[0].find(u"has no template among its templates"), std::u16string::npos);
  }
}

TEST_F(LinkPassTest, ObjectAlreadyPostLoadedIsNotPostLoadedAgain)
{
  ZTLinkNode* node = Node(nullptr, u"Done_1", 0);
  node->SetFlags(EOF_IsPostLoaded);
  node->mIsLinkingAtPostLoad = 5;
  sLoadedObjects.Append(node);
  ZFLinkPendingObjects();
  EXPECT_EQ(node->mIsLinkingAtPostLoad, 5);
  EXPECT_EQ(sLoadedObjects.GetLength(), 0);
}

TEST_F(LinkPassTest, UnknownMemberIsSkippedBySize)
{
  ZTBytes bytes = WriteRing();
  // The stored name "mNext" becomes one this class does not have.
  const long at = ZTFindBytes(bytes, {5, 0, 0, 0, 'm', 'N', 'e', 'x', 't'});
  ASSERT_GT(at, 0);
  bytes[size_t(at) + 8] = 'x';
  ZOContainer* box = mFiles.Read(bytes, ZTUniqueID(u"Renamed"));
  ASSERT_NE(box, nullptr);
  ZTLinkNode* a = Loaded(box, u"A_1");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->mNext, nullptr);
  EXPECT_EQ(a->mFriends.GetLength(), 2);
  EXPECT_EQ(a->mValue, 1);
}

TEST_F(LinkPassTest, ReferenceToAnObjectOfAnotherClassIsLeftNull)
{
  ZTestLogCapture log;
  ZTBytes bytes = WriteRing();
  // The external path of mOther's object now names an object of another class.
  const long at = ZTFindBytes(bytes, ZTNarrowBytes("Outside.Good"));
  ASSERT_GT(at, 0);
  std::memcpy(bytes.data() + at + 8, "Evil", 4);
  ZOContainer* box = mFiles.Read(bytes, ZTUniqueID(u"Mismatch"));
  ASSERT_NE(box, nullptr);
  ZTLinkNode* a = Loaded(box, u"A_1");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->mOther, nullptr);
  EXPECT_NE(a->mNext, nullptr);
}

TEST_F(LinkPassTest, MissingClassEndsThePassWithoutTheObjects)
{
  ZTestLogCapture log;
  ZTBytes bytes = WriteRing();
  const long at = ZTFindBytes(bytes, ZTNarrowBytes("ZTLinkNode"));
  ASSERT_GT(at, 0);
  bytes[size_t(at) + 9] = 'X';
  ZOContainer* box = mFiles.Read(bytes, ZTUniqueID(u"NoClass"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Loaded(box, u"A_1"), nullptr);
  EXPECT_NE(GetObject(ZUID(u"Target_1", 1), box), nullptr);  // other classes still load
  EXPECT_FALSE(ZOObject::IsLinking());
  EXPECT_EQ(sNumPendingRowNumbers, 0);
  const bool toldTheUser = std::any_of(
      log.Lines().begin(), log.Lines().end(),
      [](const std::u16string& line)
      { return line.find(u"Tried to find a class but gave up after 1024 cycles.") != std::u16string::npos; });
  EXPECT_TRUE(toldTheUser);
}

TEST_F(LinkPassTest, ClassIsLayoutLinkedOnceItsParentsMemberTypesAreLinked)
{
  ZORecord* part = ZFCreateRecordType(ZTUniqueID(u"PartRecord"), nullptr, nullptr, 0);
  ZFAddMemberVar(part, 0, u"mSpeed", ZREFL_PRIM(Float), 0, 1, ZReflMemberOptions());
  part->CalcSize();
  ZOClass* parent = ZFCreateClassType(ZTUniqueID(u"LinkParent"), ZOObject::sClass, nullptr, 0);
  ZFAddMemberVar(parent, uint32(sizeof(ZOObject)), u"mPart", part, 0, 1, ZReflMemberOptions());
  ZOClass* child = ZFCreateClassType(ZTUniqueID(u"LinkChild"), parent, nullptr, 0);
  ZOObject* childTemplate =
      ZFCreateObject(ZOObject::sClass, ZTUniqueID(u"ChildDefaults"), child, ZO_NO_TEMPLATE, nullptr, 0);
  child->mObjectTemplate = childTemplate;

  // The part's member type still waits in the link list: the part is not linked.
  sLinkList.Append(ZCLinkEntry{nullptr, &part->mMemberVars[0].mDataType, nullptr, 0});
  EXPECT_FALSE(child->UpdateLinkState(false) & (EOF_IsLayoutLinked | EOF_IsLinked));
  sLinkList.Clear();

  const uint32 flags = child->UpdateLinkState(false);
  EXPECT_TRUE(flags & EOF_IsLayoutLinked);
  EXPECT_TRUE(flags & EOF_IsLinked);
  EXPECT_TRUE(parent->IsAnyFlags(EOF_IsLayoutLinked));
  EXPECT_TRUE(childTemplate->IsAnyFlags(EOF_IsLinked));
}

TEST_F(LinkPassTest, ClassWaitsForItsTemplate)
{
  ZOClass* type = ZFCreateClassType(ZTUniqueID(u"Waiting"), ZOObject::sClass, nullptr, 0);
  ZTLinkNode* defaults = Node(nullptr, u"WaitingDefaults_1", 0);
  type->mObjectTemplate = defaults;
  sLinkList.Append(ZCLinkEntry{nullptr, &defaults->mNext, nullptr, 0});
  EXPECT_EQ(type->UpdateLinkState(false) & EOF_IsLinked, 0u);
  EXPECT_TRUE(type->IsAnyFlags(EOF_IsLayoutLinked));
  sLinkList.Clear();
  EXPECT_TRUE(type->UpdateLinkState(false) & EOF_IsLinked);
}

TEST_F(LinkPassTest, RecordThatNamesItselfIsCheckedOnce)
{
  ZORecord* self = ZFCreateRecordType(ZTUniqueID(u"SelfRecord"), nullptr, nullptr, 0);
  ZFAddMemberVar(self, 0, u"mItems", self, 0, 0, ZReflMemberOptions());
  EXPECT_FALSE(self->IsAnyFlags(EOF_IsLinked));
  EXPECT_TRUE(self->IsLinked());
  EXPECT_TRUE(self->IsAnyFlags(EOF_IsLinked));
}
}  // namespace

namespace
{
int sOverrideCalls = 0;
void ZTCountingSerializer(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplate)
{
  ++sOverrideCalls;
  ZFSerializeRecord(inRecord, inStream, inBase, inTemplate);
}

TEST_F(LinkPassTest, LoadedRecordTypeTakesItsRegisteredSerializerOnce)
{
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"TypeBox"), nullptr, nullptr, nullptr, 0));
  const ZUID recordID = ZTUniqueID(u"StoredShader");
  ZORecord* record = ZFCreateRecordType(recordID, nullptr, box, 0);
  ZFAddMemberVar(record, 0, u"mSpeed", ZREFL_PRIM(Float), 0, 1, ZReflMemberOptions().Comment(u"how fast"));
  ZFAddMemberVar(record, 8, u"mLinks", ZREFL_CLASS(ZOObject), 0, 0, ZReflMemberOptions());
  record->CalcSize();
  const ZTBytes bytes = mFiles.Write(box, {record});

  // The hook a later subsystem fills before its types are loaded.
  sSerializeRecordOverrides.Set(recordID, ZTCountingSerializer);
  ZOContainer* read = mFiles.Read(bytes, ZTUniqueID(u"TypeRead"));
  ASSERT_NE(read, nullptr);
  ZORecord* loaded = DynamicCast<ZORecord>(GetObject(recordID, read));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->mSerializeRecord, ZTCountingSerializer);
  EXPECT_FALSE(sSerializeRecordOverrides.Contains(recordID));
  ASSERT_EQ(loaded->mMemberVars.GetLength(), 2);
  EXPECT_EQ(loaded->mMemberVars[0].mID, ZUID(u"mSpeed", 1));
  EXPECT_EQ(loaded->mMemberVars[0].mDataType, ZREFL_PRIM(Float));
  EXPECT_EQ(loaded->mMemberVars[0].mComment, u"how fast");
  EXPECT_EQ(loaded->mMemberVars[1].mDataType, ZREFL_CLASS(ZOObject));
  EXPECT_EQ(loaded->mMemberVars[1].mArrayCount, 0);
  EXPECT_EQ(loaded->mSize, 24u);
  EXPECT_TRUE(loaded->IsLinked());
}
}  // namespace

namespace
{
TEST_F(LinkPassTest, EntryThatCanNeverBeResolvedEndsThePass)
{
  ZTestLogCapture log;
  // The object's container is an external row whose path names nothing: it can never load.
  ZTBytes bytes = ZTLoadHexFixture("one_object.hex");
  bytes[75] = 0xFF;  // local container -1
  bytes[76] = 0xFF;
  bytes[93] = 'X';  // "ZTGold" -> "ZTGolX"
  ZOContainer* box = mFiles.Open(bytes, ZTUniqueID(u"NeverBox"));
  ASSERT_NE(box, nullptr);
  int32 row = 1;
  ZOObject* waiting = reinterpret_cast<ZOObject*>(intptr_t(1));
  box->mStream->mStreamInfo->QueueRowReference(&row);
  box->mStream->mStreamInfo->QueueReference(&waiting, nullptr);
  ZFLinkPendingObjects();
  EXPECT_FALSE(ZOObject::IsLinking());
  EXPECT_EQ(sLinkList.GetLength(), 0);
  EXPECT_EQ(waiting, nullptr);  // never left holding a row number
  const bool logged = std::any_of(log.Lines().begin(), log.Lines().end(),
                                  [](const std::u16string& line)
                                  { return line.find(u"Link pass stopped") != std::u16string::npos; });
  EXPECT_TRUE(logged);
  ZTStreamFiles::Close(box);
}
}  // namespace

namespace
{
int32 HeldExternalObjects(const ZUStreamInfo* inInfo)
{
  int32 held = 0;
  for (const ZUExternalStreamObjectTableRow& row : inInfo->mExternalObjectTable)
    held += row.mObject ? 1 : 0;
  return held;
}

// A pass's end makes the streams of live containers forget the objects of their external rows;
// one it passes by (its container garbage, or its stream set aside as a save leaves it) forgets
// them at the first later pass that reaches it, and one whose container is gone is never reached.
TEST_F(LinkPassTest, ExternalObjectsAreForgottenWhenTheirContainerIsReached)
{
  enum EState
  {
    Live,
    Garbage,
    SetAside,
    Deleted
  };
  struct Case
  {
    const char* mName;
    EState mState;
  };
  const Case cases[] = {{"live", Live}, {"garbage", Garbage}, {"set aside", SetAside}, {"deleted", Deleted}};
  const ZTBytes bytes = WriteRing();
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.mName);
    ZOContainer* box = mFiles.Open(bytes, ZTUniqueID(u"Forgetting"));
    ASSERT_NE(box, nullptr);
    ZUStream* stream = box->mStream;
    ZUStreamInfo* info = stream->mStreamInfo;
    const int32 rows = info->mExternalObjectTable.GetLength();
    ASSERT_GT(rows, 0);
    if (test.mState == Garbage)
      box->SetIsGarbage(true);
    if (test.mState == SetAside || test.mState == Deleted)
      box->mStream = nullptr;
    if (test.mState == Deleted)
    {
      box->RemoveFromObjectTables();
      box->Delete();
    }

    // One entry for each external row: the pass finds every row's object.
    std::vector<ZOObject*> references(static_cast<size_t>(rows));
    for (int32 i = 0; i < rows; ++i)
    {
      references[size_t(i)] = reinterpret_cast<ZOObject*>(static_cast<intptr_t>(-(i + 1)));
      info->QueueReference(&references[size_t(i)], nullptr);
    }
    ZFLinkPendingObjects();
    EXPECT_NE(std::count(references.begin(), references.end(), nullptr), static_cast<long>(rows));
    if (test.mState == Live)
    {
      EXPECT_EQ(HeldExternalObjects(info), 0);
      ZTStreamFiles::Close(box);
      continue;
    }
    EXPECT_GT(HeldExternalObjects(info), 0);

    if (test.mState == Deleted)
    {
      // Another pass still passes it by; the set-aside stream is closed on its own.
      ZFLinkPendingObjects();
      EXPECT_GT(HeldExternalObjects(info), 0);
      info->mContainer = nullptr;
      stream->CloseObjectStream();
      delete stream;
      continue;
    }
    if (test.mState == Garbage)
      box->SetIsGarbage(false);
    else
      box->mStream = stream;
    ZFLinkPendingObjects();
    EXPECT_EQ(HeldExternalObjects(info), 0);
    ZTStreamFiles::Close(box);
  }
}
}  // namespace
