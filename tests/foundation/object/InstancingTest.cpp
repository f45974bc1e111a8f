// Instancing: copying a template with the objects it owns, and what the copy shares with it.
#include "tests/common/ReflectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The fixture keeps no per-test state: its helpers are static, and each test builds its own
// template tree and then copies it. Ids come from ZTUniqueID, so a prefix such as Root or Level
// can be used in several tests.
class InstancingTest : public ::testing::Test
{
protected:
  // GoogleTest runs this once before the suite's first test, so the types are registered before a
  // helper passes a sClass to ZFCreateObject.
  static void SetUpTestSuite() { ZTRegisterTestTypesOnce(); }

  // Builds an object without a template, so the test fills its members by hand. It is flagged as a
  // template unless the caller passes other flags, because most trees here serve as the source of
  // a copy.
  static ZTNode* Node(const ZChar* inPrefix, ZOObject* inContainer, uint32 inFlags = EOF_IsTemplate)
  {
    return static_cast<ZTNode*>(
        ZFCreateObject(ZTNode::sClass, ZTUniqueID(inPrefix), inContainer, ZO_NO_TEMPLATE, nullptr, inFlags));
  }
  static ZOObject* Container(const ZChar* inPrefix, uint32 inFlags)
  {
    return ZFCreateObject(ZOContainer::sClass, ZTUniqueID(inPrefix), nullptr, ZO_NO_TEMPLATE, nullptr,
                          inFlags);
  }
  // Flags are 0, so a copy that turns out to be a template got that from the map's mode, not from
  // this call. A null map is the ordinary case; a test passes its own to choose a mode or to
  // inspect the map afterwards.
  static ZTNode* Instance(ZTNode* inTemplate, ZOObject* inContainer, ZUInstancingMap* ioMap = nullptr)
  {
    return static_cast<ZTNode*>(
        ZFCreateObject(ZTNode::sClass, ZTUniqueID(u"Instance"), inContainer, inTemplate, ioMap, 0));
  }
  // Gives EXPECT_EQ a string to compare by content. Comparing GetCString() results directly
  // compares addresses, which the tests use to prove that storage is separate.
  static std::u16string Text(const ZUString& inString) { return inString.GetCString(); }
};

TEST_F(InstancingTest, OwnedTreeIsCopiedAndEverythingElseIsShared)
{
  ZOObject* templates = Container(u"Templates", EOF_IsTemplate);
  ZTNode* root = Node(u"Root", templates);
  ZTNode* owned = Node(u"Owned", root);
  ZTNode* grandchild = Node(u"Grandchild", owned);
  ZTNode* first = Node(u"First", root);
  ZTNode* second = Node(u"Second", root);
  // Sits inside the root's tree like the others, but only mPlainRef will name it, so being
  // contained is not enough to get it copied.
  ZTNode* notOwned = Node(u"NotOwned", root);
  ZOObject* outside =
      ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Outside"), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  // An owned object whose container is not copied yet: copying the container copies it too.
  ZTNode* holder = Node(u"Holder", root);
  ZTNode* held = Node(u"Held", holder);
  // The root never names holder, only held, so holder gets its copy purely because held needs a
  // container to live in.
  holder->mOwned = held;
  // The same, but the container does not own it: it is copied into the container's copy.
  ZTNode* plainHolder = Node(u"PlainHolder", root);
  ZTNode* plainHeld = Node(u"PlainHeld", plainHolder);

  root->mOwned = owned;
  owned->mOwned = grandchild;
  // The order of these appends matters: the checks below find the copies by index, 0 for first up
  // to 3 for plainHeld.
  root->mChildren.Append(first);
  root->mChildren.Append(second);
  root->mChildren.Append(held);
  root->mChildren.Append(plainHeld);
  second->mPlainRef = first;  // copied before second: the copy points at first's copy
  root->mPlainRef = notOwned;
  root->mShared = outside;

  ZOObject* level = Container(u"Level", 0);
  ZTNode* copy = Instance(root, level);

  EXPECT_EQ(copy->mTemplate, root);
  EXPECT_EQ(copy->mLocalContainer, level);
  EXPECT_FALSE(copy->IsTemplate());

  ZTNode* ownedCopy = static_cast<ZTNode*>(copy->mOwned);
  ASSERT_NE(ownedCopy, owned);
  // Inner copies keep the template's id and differ only by container, which is why GetObject can
  // find this one by the old id inside the copy.
  EXPECT_EQ(ownedCopy->mID, owned->mID);
  EXPECT_EQ(ownedCopy->mLocalContainer, copy);
  // The local container is the direct parent, the absolute one the outermost: here copy and level.
  EXPECT_EQ(ownedCopy->mAbsoluteContainer, level);
  EXPECT_EQ(ownedCopy->mTemplate, owned);
  EXPECT_EQ(ownedCopy->mPostCreateCount, 1);
  EXPECT_EQ(GetObject(owned->mID, copy), ownedCopy);

  ZTNode* grandchildCopy = static_cast<ZTNode*>(ownedCopy->mOwned);
  ASSERT_NE(grandchildCopy, grandchild);
  EXPECT_EQ(grandchildCopy->mLocalContainer, ownedCopy);
  EXPECT_EQ(grandchildCopy->mTemplate, grandchild);

  ASSERT_EQ(copy->mChildren.GetLength(), 4);
  EXPECT_NE(copy->mChildren.GetBasePtr(), root->mChildren.GetBasePtr());
  ZTNode* firstCopy = static_cast<ZTNode*>(copy->mChildren[0]);
  ZTNode* secondCopy = static_cast<ZTNode*>(copy->mChildren[1]);
  EXPECT_EQ(firstCopy->mTemplate, first);
  EXPECT_EQ(secondCopy->mTemplate, second);
  // mPlainRef does not cause a copy, but it is redirected when its target has one. The list copied
  // first, so the reference follows; notOwned has no copy, so that reference stays as it was.
  EXPECT_EQ(secondCopy->mPlainRef, firstCopy);
  EXPECT_EQ(root->mChildren[0], first);  // the template is untouched

  ZTNode* heldCopy = static_cast<ZTNode*>(copy->mChildren[2]);
  EXPECT_EQ(heldCopy->mTemplate, held);
  EXPECT_EQ(heldCopy->mLocalContainer->mTemplate, holder);
  EXPECT_EQ(heldCopy->mLocalContainer->mLocalContainer, copy);
  // held is reached twice, through the root's list and through holder's mOwned. Both must name one
  // copy, not two.
  EXPECT_EQ(static_cast<ZTNode*>(heldCopy->mLocalContainer)->mOwned, heldCopy);
  ZTNode* plainHeldCopy = static_cast<ZTNode*>(copy->mChildren[3]);
  EXPECT_EQ(plainHeldCopy->mTemplate, plainHeld);
  EXPECT_EQ(plainHeldCopy->mLocalContainer->mTemplate, plainHolder);

  EXPECT_EQ(copy->mPlainRef, notOwned);  // not owned: shared
  EXPECT_EQ(copy->mShared, outside);     // owned but outside the template's tree: shared
}

// A derived class's members are copied before the base's owned list copies the inner objects
// they name (a ship's muzzles naming a flash donk its base lists): plain members, records,
// records nested in records and arrays of them all end up naming the copies, whether the copy is
// made by creation alone or by Instantiate with its map.
TEST_F(InstancingTest, ReferencesInRecordsAndArraysReachInnerObjectsCopiedLater)
{
  struct Case
  {
    const char* name;
    bool instantiate;
  };
  const Case cases[] = {{"create", false}, {"instantiate", true}};
  for (const Case& c : cases)
  {
    // Each pass builds a fresh template, so the second way of copying cannot lean on objects left
    // by the first.
    ZTRefNode* root = static_cast<ZTRefNode*>(ZFCreateObject(
        ZTRefNode::sClass, ZTUniqueID(u"Linked"), Container(u"Templates", EOF_IsTemplate), ZO_NO_TEMPLATE,
        nullptr, EOF_IsTemplate));
    ZTNode* inner[4] = {Node(u"A", root), Node(u"B", root), Node(u"C", root), Node(u"D", root)};
    for (ZTNode* node : inner)
    {
      // Being in this list is what makes the four nodes owned. Index i matches inner[i], and the
      // checks below depend on that.
      root->mChildren.Append(node);
    }
    // Named but owned by nobody: it stays the template's, as before.
    ZTNode* unowned = Node(u"Unowned", root);
    root->mFirstTarget = inner[0];
    ZTRefGroup group{};
    group.mTarget = inner[1];
    group.mNested.mTarget = inner[2];
    ZTRef more{};
    more.mTarget = inner[3];
    group.mMore.Append(more);
    // The same local is reused for the second element, so the test relies on Append having stored
    // its own copy of the first.
    more.mTarget = unowned;
    group.mMore.Append(more);
    root->mGroups.Append(group);

    ZOObject* level = Container(u"Level", 0);
    ZTRefNode* copy = nullptr;
    if (c.instantiate)
    {
      copy = static_cast<ZTRefNode*>(root->Instantiate(nullptr, level, ZTUniqueID(u"Copy")));
    }
    else
    {
      copy = static_cast<ZTRefNode*>(
          ZFCreateObject(ZTRefNode::sClass, ZTUniqueID(u"Copy"), level, root, nullptr, 0));
    }
    ASSERT_NE(copy, nullptr) << c.name;
    ASSERT_EQ(copy->mChildren.GetLength(), 4) << c.name;
    for (int32 i = 0; i < 4; ++i)
    {
      // Ties each list entry to its source, so the checks below can use copy->mChildren[i] as the
      // expected copy of inner[i].
      ASSERT_EQ(copy->mChildren[i]->mTemplate, inner[i]) << c.name << " " << i;
    }
    EXPECT_EQ(copy->mFirstTarget, copy->mChildren[0]) << c.name;
    ASSERT_EQ(copy->mGroups.GetLength(), 1) << c.name;
    const ZTRefGroup& copied = copy->mGroups[0];
    EXPECT_EQ(copied.mTarget, copy->mChildren[1]) << c.name;
    EXPECT_EQ(copied.mNested.mTarget, copy->mChildren[2]) << c.name;
    ASSERT_EQ(copied.mMore.GetLength(), 2) << c.name;
    // An array inside a record inside an array needs a buffer of its own too; redirecting
    // references in a shared one would change the template.
    EXPECT_NE(copied.mMore.GetBasePtr(), root->mGroups[0].mMore.GetBasePtr()) << c.name;
    EXPECT_EQ(copied.mMore[0].mTarget, copy->mChildren[3]) << c.name;
    EXPECT_EQ(copied.mMore[1].mTarget, unowned) << c.name;
    // The header keeps naming the template, and the template its own objects.
    EXPECT_EQ(copy->mTemplate, root) << c.name;
    EXPECT_EQ(root->mFirstTarget, inner[0]) << c.name;
    EXPECT_EQ(root->mGroups[0].mNested.mTarget, inner[2]) << c.name;
    EXPECT_EQ(root->mGroups[0].mMore[0].mTarget, inner[3]) << c.name;
  }
}

TEST_F(InstancingTest, ValuesAreCopiedIntoStorageOfTheirOwn)
{
  ZOObject* templates = Container(u"Templates", EOF_IsTemplate);
  ZTNode* root = Node(u"Root", templates);
  int mirrored = 0;
  // Non-null on purpose: the copy is expected to hold nullptr, which shows that this member is not
  // carried over.
  root->mMirror = &mirrored;
  root->mValue = 42;
  root->mName = ZUString(u"root name");
  root->mValues.Append(1);
  root->mValues.Append(2);
  root->mNames.Append(ZUString(u"alpha"));
  root->mPair.mCount = 3;
  root->mPair.mLabel = ZUString(u"pair");
  // Uses the second element, so a copy that handled just the first one of the fixed array would
  // fail.
  root->mPairs[1].mLabel = ZUString(u"second pair");

  ZTNode* copy = Instance(root, Container(u"Level", 0));

  EXPECT_EQ(copy->mMirror, nullptr);
  EXPECT_EQ(copy->mValue, 42);
  EXPECT_EQ(Text(copy->mName), u"root name");
  EXPECT_NE(copy->mName.GetCString(), root->mName.GetCString());
  EXPECT_EQ(copy->mName.GetCapacity(), root->mName.GetCapacity());

  ASSERT_EQ(copy->mValues.GetLength(), 2);
  EXPECT_NE(copy->mValues.GetBasePtr(), root->mValues.GetBasePtr());
  EXPECT_EQ(copy->mValues.GetCapacity(), root->mValues.GetCapacity());
  EXPECT_EQ(copy->mValues[1], 2);

  ASSERT_EQ(copy->mNames.GetLength(), 1);
  EXPECT_NE(copy->mNames.GetBasePtr(), root->mNames.GetBasePtr());
  EXPECT_NE(copy->mNames[0].GetCString(), root->mNames[0].GetCString());
  EXPECT_EQ(Text(copy->mNames[0]), u"alpha");

  EXPECT_EQ(copy->mPair.mCount, 3);
  EXPECT_NE(copy->mPair.mLabel.GetCString(), root->mPair.mLabel.GetCString());
  EXPECT_NE(copy->mPairs[1].mLabel.GetCString(), root->mPairs[1].mLabel.GetCString());
  EXPECT_EQ(Text(copy->mPairs[1].mLabel), u"second pair");

  // Growing the copy's array leaves the template's alone.
  for (int32 i = 0; i < 100; ++i)
  {
    copy->mValues.Append(i);
  }
  EXPECT_EQ(root->mValues.GetLength(), 2);
  EXPECT_EQ(root->mValues[0], 1);
}

TEST_F(InstancingTest, EmptyArrayWithStorageIsNotShared)
{
  ZTNode* root = Node(u"Root", Container(u"Templates", EOF_IsTemplate));
  root->mValues.Append(1);
  root->mValues.RemoveAt(0, 1);  // empty, storage kept
  // If the array had dropped its storage there would be no block to share, and the comparison
  // below would prove nothing.
  ASSERT_NE(root->mValues.GetBasePtr(), nullptr);

  ZTNode* copy = Instance(root, Container(u"Level", 0));
  EXPECT_NE(copy->mValues.GetBasePtr(), root->mValues.GetBasePtr());
  EXPECT_EQ(copy->mValues.GetLength(), 0);
}

TEST_F(InstancingTest, MapIsCopiedIntoStorageOfItsOwn)
{
  // A class made from a class template: its receive-function map must not share the
  // template's pairs, or growing one map (or freeing either class) breaks the other.
  ZOClass* classTemplate = static_cast<ZOClass*>(ZFCreateObject(
      ZOClass::sClass, ZTUniqueID(u"ClassTemplate"), nullptr, ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate));
  classTemplate->mReceiveFunctionMap.Set(ZUID(u"Fire", 1), 0);
  classTemplate->mReceiveFunctionMap.Set(ZUID(u"Reload", 1), 1);

  ZOClass* copy = static_cast<ZOClass*>(
      ZFCreateObject(ZOClass::sClass, ZTUniqueID(u"ClassCopy"), nullptr, classTemplate, nullptr, 0));
  ASSERT_EQ(copy->mReceiveFunctionMap.GetLength(), 2);
  EXPECT_NE(copy->mReceiveFunctionMap.GetBasePtr(), classTemplate->mReceiveFunctionMap.GetBasePtr());
  // Starts at a value that is not in the map, so the 1 expected below must come from Get.
  int32 index = -1;
  EXPECT_TRUE(copy->mReceiveFunctionMap.Get(ZUID(u"Reload", 1), index));
  EXPECT_EQ(index, 1);

  for (int32 i = 0; i < 40; ++i)
  {
    copy->mReceiveFunctionMap.Set(ZTUniqueID(u"Added"), i);
  }
  ASSERT_EQ(classTemplate->mReceiveFunctionMap.GetLength(), 2);
  // index still holds 1 from the lookup above, so reading 0 proves that this Get found the
  // template's own pair.
  EXPECT_TRUE(classTemplate->mReceiveFunctionMap.Get(ZUID(u"Fire", 1), index));
  EXPECT_EQ(index, 0);
}

TEST_F(InstancingTest, OnlyTransientModeFollowsTransientReferencesOnly)
{
  ZTNode* root = Node(u"Root", Container(u"Templates", EOF_IsTemplate));
  ZTNode* owned = Node(u"Owned", root);
  ZTNode* transient = Node(u"Transient", root);
  root->mOwned = owned;
  root->mTransientOwned = transient;

  // The second argument turns on the transient-only mode; the third, left at 0 here, is the
  // keep-templates mode used in the next tests.
  ZUInstancingMap map(root, 1, 0);
  ZTNode* copy = Instance(root, Container(u"Level", 0), &map);
  // In the ordinary mode mOwned would get a copy. Here it keeps naming the template's object, and
  // only mTransientOwned is followed.
  EXPECT_EQ(copy->mOwned, owned);
  ASSERT_NE(copy->mTransientOwned, transient);
  EXPECT_EQ(copy->mTransientOwned->mTemplate, transient);
  // The map is keyed by the source objects and includes the root itself, not just the objects
  // found inside it.
  EXPECT_TRUE(map.Contains(root));
  EXPECT_TRUE(map.Contains(transient));
}

TEST_F(InstancingTest, KeepTemplatesDuplicatesATemplate)
{
  ZOObject* templates = Container(u"Templates", EOF_IsTemplate);
  ZTNode* base = Node(u"Base", templates);
  ZTNode* derived = static_cast<ZTNode*>(
      ZFCreateObject(ZTNode::sClass, ZTUniqueID(u"Derived"), templates, base, nullptr, EOF_IsTemplate));
  ASSERT_EQ(derived->mTemplate, base);

  ZUInstancingMap map(derived, 0, 1);
  ZTNode* duplicate = Instance(derived, Container(u"Level", 0), &map);
  EXPECT_TRUE(duplicate->IsTemplate());
  // The duplicate becomes a sibling of derived, not its child: it takes over derived's template,
  // base. The post-create step, which ran once for an ordinary inner copy, does not run for it.
  EXPECT_EQ(duplicate->mTemplate, base);
  EXPECT_EQ(duplicate->mPostCreateCount, 0);
}

TEST_F(InstancingTest, KeepTemplatesNeedsARealTemplateAbove)
{
  // Passing 0 leaves the template flag off, so source has a template above it that is not flagged
  // as one. Keeping templates would hand that object on to the duplicate, and the assertion
  // refuses it.
  ZTNode* notTemplate = Node(u"NotTemplate", nullptr, 0);
  ZTNode* source = static_cast<ZTNode*>(
      ZFCreateObject(ZTNode::sClass, ZTUniqueID(u"Source"), nullptr, notTemplate, nullptr, 0));
  ZUInstancingMap map(source, 0, 1);
  // EXPECT_DEATH runs the statement in a child process and matches its error output against this
  // pattern. The text repeats the assertion's expression, so rewording that assertion breaks the
  // test.
  EXPECT_DEATH(Instance(source, nullptr, &map),
               "!inTemplate->mTemplate \\|\\| inTemplate->mTemplate->IsTemplate\\(\\)");
}

TEST_F(InstancingTest, OwnedObjectTwoContainersDeepWithoutCopiedContainerAsserts)
{
  ZTNode* root = Node(u"Root", Container(u"Templates", EOF_IsTemplate));
  ZTNode* outer = Node(u"Outer", root);
  ZTNode* inner = Node(u"Inner", outer);
  ZTNode* deep = Node(u"Deep", inner);
  // Only deep is named, three levels below root. Its container inner has no copy, and making one
  // needs a copy of outer, which is missing too, so the lookup fails. With held above, the
  // holder's container was the root, already copied, so one missing level could be filled in.
  root->mOwned = deep;
  EXPECT_DEATH(Instance(root, Container(u"Level", 0)),
               "ioInstancingMap->Get\\( oldObjectContainer->mLocalContainer, containerContainer \\)");
}

}  // namespace
