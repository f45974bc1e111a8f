// Reference search: every place that holds an object (each reference shape, the template, what
// is not reported), the chain from a root (interface references, containers, no root), the
// assertion on an object outside the table, and the two console commands.
#include "foundation/object/ReferenceSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/object/GarbageCollecting.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The only interface in this test. It sits as a second base of ZTRSNode, so a pointer to it does
// not carry the address of the object it belongs to. Its class object is assigned in
// SetUpTestSuite, not by the macros used for the other two types.
class ZTIRSAimable : public ZISerializable
{
public:
  virtual int32 GetAim() = 0;
  static ZOClass* sClass;
};
ZOClass* ZTIRSAimable::sClass = nullptr;

// The record's one member, listed once for both the declaration in the struct and the definition
// further down. ZTRSLink{other} fills it as an aggregate, so mRef has to stay the first member.
#define ZTRSLINK_MEMBERS(X) X(Member, ZOObject*, mRef, ZREFL_CLASS(ZOObject), 0x0)

struct ZTRSLink
{
  ZREFL_DECLARE_MEMBERS(ZTRSLINK_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTRSLink)
};

// One member for each shape a reference can take: plain pointer, fixed array, dynamic array,
// record, array of records and interface pointer, with an int that holds none. The same list feeds
// the declaration and the definition. Its order is also the order in which the first test expects
// one object's places.
#define ZTRSNODE_MEMBERS(X)                                        \
  X(Interface, ZTIRSAimable, 0x1)                                  \
  X(Member, ZOObject*, mSingle, ZREFL_CLASS(ZOObject), 0x0)           \
  X(Member, ZOObject* [3], mFixed, ZREFL_CLASS(ZOObject), 0x0)        \
  X(Member, ZUArray<ZOObject*>, mDynamic, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZTRSLink, mLink, ZREFL_RECORD(ZTRSLink), 0x0)             \
  X(Member, ZUArray<ZTRSLink>, mLinks, ZREFL_RECORD(ZTRSLink), 0x0)   \
  X(Member, ZTIRSAimable*, mAimable, ZREFL_CLASS(ZTIRSAimable), 0x0)  \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)

class ZTRSNode : public ZOObject, public ZTIRSAimable
{
public:
  ZREFL_DECLARE_MEMBERS(ZTRSNODE_MEMBERS)
  ZOObject* GetBaseObject() override { return this; }
  void Serialize(ZUStream* inStream) override { ZOObject::Serialize(inStream); }
  int32 GetAim() override { return mValue; }
  ZREFL_REFLECTED_CLASS(ZTRSNode)
};

ZREFL_DEFINE_RECORD(ZTRSLink, ZTRSLINK_MEMBERS)
ZREFL_DEFINE_CLASS(ZTRSNode, ZTRSNODE_MEMBERS)

namespace
{
// Filled by the fatal error hook. It lives outside the fixture because the hook is a lambda
// without captures and cannot reach a test's members.
std::vector<std::u16string> sFatalTexts;

// Every object that exists before a test is pinned as a root for its duration, so the
// collections the searches run free only what the test made unreachable.
class RefSearchTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ZTInitReflectionOnce();
    static ZOClass* sBound = nullptr;
    // Skips the registration when it was already done for the current ZOObject::sClass. A changed
    // class object leads to a fresh registration, so the test types never hang on an old base
    // class.
    if (sBound == ZOObject::sClass)
      return;
    sBound = ZOObject::sClass;
    // Comes before the node's registration, because the node's member list names this class both
    // as an interface and as the type of mAimable.
    ZTIRSAimable::sClass = ZFCreateClassType(ZUID(u"ZTIRSAimable", 1), nullptr, nullptr, 0x80);
    ZFRegisterCodeRecord<ZTRSLink>(u"ZTRSLink");
    ZFRegisterCodeClass<ZTRSNode>(u"ZTRSNode", ZOObject::sClass);
  }

  void SetUp() override
  {
    for (ZOObject* object : ZOObject::sObjectTable)
    {
      if (object)
      {
        // The whole flag word is saved before the root flag goes in. Saved afterwards, it would
        // leave every object a root for good.
        mSaved.push_back({object, object->mFlags});
        object->SetFlags(EOF_IsRoot);
      }
    }
    // No holes: objects made from here on take the table's slots in the order they are made.
    ZFCollectGarbage();
    sFatalTexts.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sFatalTexts.push_back(inText); });
  }

  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    // Writes through the saved pointers, which is sound only while those objects live; the root
    // flag set in SetUp keeps collections from freeing them.
    for (const auto& saved : mSaved)
      saved.first->mFlags = saved.second;
  }

public:
  // Makes a node without a template and sets its root flag either way, so a node is a root only
  // when the test asks for it. It is public because the case table below calls it through a plain
  // RefSearchTest pointer, which protected access would refuse.
  ZTRSNode* Node(const ZChar* inName, ZOObject* inContainer = nullptr, bool inRoot = false)
  {
    ZTRSNode* node = static_cast<ZTRSNode*>(
        ZFCreateObject(ZTRSNode::sClass, ZTUniqueID(inName), inContainer, ZO_NO_TEMPLATE, nullptr, 0));
    node->SetIsRoot(inRoot);
    return node;
  }

  static std::vector<std::u16string> Texts(const ZUArray<ZCAbsoluteMemoryReference>& inReferences)
  {
    std::vector<std::u16string> texts;
    for (const ZCAbsoluteMemoryReference& reference : inReferences)
    {
      ZUString text;
      reference.GetAsText(text);
      texts.push_back(text.GetCString());
    }
    return texts;
  }

  // Builds the expected text of one reference. For a holder and "mFixed[ 2 ]" it gives "Object
  // '<path of holder>' in mv: mFixed[ 2 ]"; the blanks inside the brackets belong to the text.
  static std::u16string Place(ZOObject* inObject, const char16_t* inSteps)
  {
    return u"Object '" + std::u16string(inObject->GetFullPath().GetCString()) + u"' in mv: " + inSteps;
  }

  std::vector<std::pair<ZOObject*, uint32>> mSaved;
  ZTestLogCapture mLog;
};

TEST_F(RefSearchTest, FindReferencersReportsEveryPlaceHoldingTheTargetInTableOrder)
{
  ZTRSNode* target = Node(u"Target", nullptr, true);
  ZTRSNode* other = Node(u"Other", nullptr, true);
  ZTRSNode* holder = Node(u"Holder", nullptr, true);
  holder->mSingle = target;
  // The other object is a decoy next to the target. It shows that reported indices are element
  // positions, not hit counts: mDynamic holds target, other, target and must give 0 and 2.
  holder->mFixed[0] = other;
  holder->mFixed[2] = target;
  holder->mDynamic.Append(target);
  holder->mDynamic.Append(other);
  holder->mDynamic.Append(target);
  holder->mLink.mRef = target;
  holder->mLinks.Append(ZTRSLink{other});
  holder->mLinks.Append(ZTRSLink{target});
  // Made from the target as its template.
  ZTRSNode* copy = Node(u"Copy", nullptr, true);
  // Node passes no template, so the pointer is set by hand. The member is inherited, which makes
  // this the one place here that ZTRSNODE_MEMBERS does not list.
  copy->mTemplate = target;

  ZUArray<ZCAbsoluteMemoryReference> found;
  ZFFindReferencers(target, found);
  const std::vector<std::u16string> expected = {
      Place(holder, u"mSingle"),       Place(holder, u"mFixed[ 2 ]"), Place(holder, u"mDynamic[ 0 ]"),
      Place(holder, u"mDynamic[ 2 ]"), Place(holder, u"mLink.mRef"),  Place(holder, u"mLinks[ 1 ].mRef"),
      Place(copy, u"mTemplate"),
  };
  std::vector<std::u16string> texts = Texts(found);
  // Holder and copy were made in that order, so their places come in that order too.
  EXPECT_EQ(texts, expected);
  // Each reference resolves to the place that holds the target.
  for (const ZCAbsoluteMemoryReference& reference : found)
  {
    // Only the holder's places are read back as ZOObject pointers, since each of those expected
    // above is declared with that type.
    if (reference.mObject == holder)
    {
      EXPECT_EQ(*static_cast<ZOObject**>(reference.GetAddress()), target);
    }
  }
}

TEST_F(RefSearchTest, FindReferencersLeavesOutWhatIsNotTheTargetsAddress)
{
  struct Case
  {
    const char* name;
    void (*arrange)(ZTRSNode* inHolder, ZTRSNode* inTarget, RefSearchTest* inTest);
  };
  // The interface case depends on the base order of ZTRSNode: ZOObject comes first, so converting
  // the target to ZTIRSAimable gives an address further inside the object, and comparing it with
  // the target's own address finds no match.
  const Case cases[] = {
      {"an object inside the target names it only as its container",
       [](ZTRSNode*, ZTRSNode* inTarget, RefSearchTest* inTest) { inTest->Node(u"Inside", inTarget, true); }},
      {"an interface pointer points into the target, not at it",
       [](ZTRSNode* inHolder, ZTRSNode* inTarget, RefSearchTest*) { inHolder->mAimable = inTarget; }},
      {"a dropped object holds nothing",
       [](ZTRSNode* inHolder, ZTRSNode* inTarget, RefSearchTest*)
       {
         // The pointer stays in place while the holder turns to garbage, so an empty result can
         // only come from skipping the holder.
         inHolder->mSingle = inTarget;
         inHolder->SetIsRoot(false);
         inHolder->SetIsGarbage(true);
       }},
  };
  for (const Case& c : cases)
  {
    // Each case gets its own pair. Holders of earlier cases stay in the table, but they point at
    // earlier targets and cannot add a hit here.
    ZTRSNode* target = Node(u"Target", nullptr, true);
    ZTRSNode* holder = Node(u"Holder", nullptr, true);
    c.arrange(holder, target, this);
    ZUArray<ZCAbsoluteMemoryReference> found;
    ZFFindReferencers(target, found);
    EXPECT_TRUE(found.IsEmpty()) << c.name;
  }
}

TEST_F(RefSearchTest, PathToRootFollowsEveryShapeFromTheRootDown)
{
  ZTRSNode* root = Node(u"Root", nullptr, true);
  ZTRSNode* a = Node(u"A");
  ZTRSNode* b = Node(u"B");
  ZTRSNode* c = Node(u"C");
  ZTRSNode* target = Node(u"Target");
  // A null element in front must be stepped over yet still counted, which is why the path names
  // mDynamic[ 1 ].
  root->mDynamic.Append(nullptr);
  root->mDynamic.Append(a);
  a->mLinks.Append(ZTRSLink{b});
  // An interface pointer is followed to the object it points into.
  b->mAimable = c;
  c->mFixed[1] = target;

  ZUArray<ZCAbsoluteMemoryReference> path;
  ZFGetPathToRoot(target, path);
  // Four links join five objects. The first entry is the place in the root and the last is the
  // place that holds the target.
  const std::vector<std::u16string> expected = {Place(root, u"mDynamic[ 1 ]"), Place(a, u"mLinks[ 0 ].mRef"),
                                                Place(b, u"mAimable"), Place(c, u"mFixed[ 1 ]")};
  EXPECT_EQ(Texts(path), expected);
  ASSERT_FALSE(mLog.Lines().empty());
  EXPECT_EQ(mLog.Lines().back(),
            u"Base object in root is " + std::u16string(root->GetFullPath().GetCString()));
}

TEST_F(RefSearchTest, PathToRootOfAContainerHeldOnlyByARootInsideIt)
{
  // The box is never made a root, so the container pointer of the object inside it is the only way
  // to it. This search follows that pointer, while ZFFindReferencers leaves it out.
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Box"), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
  ZTRSNode* inside = Node(u"Inside", box, true);

  ZUArray<ZCAbsoluteMemoryReference> path;
  ZFGetPathToRoot(box, path);
  ASSERT_EQ(path.GetLength(), 1);
  EXPECT_EQ(path[0].mObject, inside);
  EXPECT_EQ(Texts(path)[0], Place(inside, u"mLocalContainer"));
  EXPECT_EQ(path[0].GetAddress(), &inside->mLocalContainer);
}

TEST_F(RefSearchTest, PathToRootIsEmptyAndSilentWhenNoOtherRootReachesTheTarget)
{
  struct Case
  {
    const char* name;
    bool targetIsRoot;
  };
  // In the first case the target is itself a root, which does not count as a path to it. The
  // holder is a non-root in both cases, so its pointer proves nothing either.
  const Case cases[] = {{"a root nothing else refers to", true}, {"an object only a non-root holds", false}};
  for (const Case& c : cases)
  {
    ZTRSNode* target = Node(u"Target", nullptr, c.targetIsRoot);
    ZTRSNode* holder = Node(u"Holder");
    holder->mSingle = target;
    const size_t linesBefore = mLog.Lines().size();
    ZUArray<ZCAbsoluteMemoryReference> path;
    ZFGetPathToRoot(target, path);
    EXPECT_TRUE(path.IsEmpty()) << c.name;
    EXPECT_EQ(mLog.Lines().size(), linesBefore) << c.name;
  }
}

TEST_F(RefSearchTest, PathToRootOfAnObjectOutsideTheTableFailsItsAssertion)
{
  // Raw memory and in-place construction go round ZFCreateObject, so the object never receives a
  // table slot.
  void* memory = ZFAlloc(static_cast<int32>(sizeof(ZTRSNode)), 8);
  ZFMemZero(memory, sizeof(ZTRSNode));
  ZTRSNode* loose = static_cast<ZTRSNode*>(ZTRSNode::InPlaceConstruct(memory));
  loose->mClass = ZTRSNode::sClass;
  // This is the value the assertion tests for; a zero left from the fill would satisfy
  // "mObjTableIndex != -1".
  loose->mObjTableIndex = -1;
  ZUArray<ZCAbsoluteMemoryReference> path;
  ZFGetPathToRoot(loose, path);
  ASSERT_EQ(sFatalTexts.size(), 1u);
  EXPECT_NE(sFatalTexts[0].find(u"mObjTableIndex != -1"), std::u16string::npos);
  EXPECT_TRUE(path.IsEmpty());
  // Constructed in place, so the destructor is called by hand before the memory goes back to the
  // allocator it came from.
  loose->~ZTRSNode();
  ZFFree(memory);
}

TEST_F(RefSearchTest, ConsoleCommandsLogTheReferencesOrSayWhy)
{
  ZTRSNode* root = Node(u"Root", nullptr, true);
  ZTRSNode* target = Node(u"Target");
  root->mFixed[0] = target;
  const std::u16string rootPath = root->GetFullPath().GetCString();
  const std::u16string targetPath = target->GetFullPath().GetCString();
  ZTRSNode* lonely = Node(u"Lonely", nullptr, true);
  const std::u16string lonelyPath = lonely->GetFullPath().GetCString();

  struct Case
  {
    void (*command)(const ZChar*);
    std::u16string arguments;
    std::vector<std::u16string> lines;
  };
  const std::u16string place = Place(root, u"mFixed[ 0 ]");
  // Blanks around a path are ignored, and an empty argument leaves nothing after "object ". For
  // the unreferenced root the two commands differ: the path command says there is no root, the
  // reference command logs nothing.
  const Case cases[] = {
      {ZFConsoleGetPathToRoot, u"  " + targetPath + u"  ", {u"Base object in root is " + rootPath, place}},
      {ZFConsoleGetPathToRoot, lonelyPath, {u"Alas, no root"}},
      {ZFConsoleGetPathToRoot, u"NoSuchThing_77", {u"Unable to find object NoSuchThing_77"}},
      {ZFConsoleGetPathToRoot, u"", {u"Unable to find object "}},
      {ZFConsoleGetAllRefs, targetPath, {place}},
      {ZFConsoleGetAllRefs, lonelyPath, {}},
      {ZFConsoleGetAllRefs, u"NoSuchThing_77", {u"Unable to find object NoSuchThing_77"}},
  };
  for (const Case& c : cases)
  {
    const size_t before = mLog.Lines().size();
    c.command(c.arguments.c_str());
    // Takes only the lines this command added, so the cases do not see each other's output.
    const std::vector<std::u16string> lines(mLog.Lines().begin() + static_cast<long>(before),
                                            mLog.Lines().end());
    EXPECT_EQ(lines, c.lines) << ZTestNarrow(c.arguments);
  }
}
}  // namespace
