// Downcasts by the class chain, typed path lookup and the object-table iterator.
#include "foundation/object/ObjectIterators.h"
#include "tests/common/ReflectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Checks that downcasts, the typed path lookup and the object iterator all select objects by
// class, with a derived class accepted where its base is asked for. The cast and lookup tests
// create objects in the program's shared object table. The iterator test needs exact slot
// contents, so it runs on an emptied table, and the saved one is copied back once its own objects
// are deleted.
class IteratorTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterTestTypesOnce(); }

  static ZOObject* Make(ZOClass* inClass, uint32 inFlags = 0, ZOObject* inContainer = nullptr)
  {
    return ZFCreateObject(inClass, ZTUniqueID(u"Iterated"), inContainer, ZO_NO_TEMPLATE, nullptr, inFlags);
  }
};

TEST_F(IteratorTest, DynamicCastFollowsTheClassChain)
{
  ZOObject* node = Make(ZTNode::sClass);
  ZOObject* derived = Make(ZTDerivedNode::sClass);
  ZOObject* other = Make(ZTOther::sClass);

  EXPECT_EQ(DynamicCast<ZTNode>(nullptr), nullptr);
  EXPECT_EQ(DynamicCast<ZTNode>(node), node);
  EXPECT_EQ(DynamicCast<ZTNode>(derived), derived);      // derived class
  EXPECT_EQ(DynamicCast<ZTDerivedNode>(node), nullptr);  // base class
  EXPECT_EQ(DynamicCast<ZTNode>(other), nullptr);
  EXPECT_EQ(DynamicCast<ZOObject>(other), other);
  // A class is itself an object, so the cast can be applied to the class object and finds ZORecord
  // among its bases.
  EXPECT_EQ(DynamicCast<ZORecord>(ZOClass::sClass), ZOClass::sClass);
}

// Runs a body on an object table of its own, then puts the program's table back.
template <class Body>
void WithPrivateObjectTable(Body inBody)
{
  ZUArray<ZOObject*> saved;
  saved.Copy(ZOObject::sObjectTable);
  ZOObject::sObjectTable.Clear(0);
  inBody();
  // Copying back replaces the whole table, so the body must remove its own objects first. A fatal
  // assertion in a lambda body returns only from that lambda, so this line still runs.
  ZOObject::sObjectTable.Copy(saved);
}

TEST_F(IteratorTest, ObjectIteratorVisitsMatchingObjectsInTableOrder)
{
  std::vector<ZOObject*> made;
  std::vector<ZOObject*> visited;
  WithPrivateObjectTable(
      [&]
      {
        {
          ZUObjectIterator<ZTNode> none(ZTNode::sClass, EOF_IsGarbage);
          EXPECT_FALSE(none.IsValid());  // a table with no storage
          EXPECT_EQ(none.GetCurrent(), nullptr);
        }
        ZOObject* removed = Make(ZTNode::sClass);
        ZOObject* node = Make(ZTNode::sClass);
        ZOObject* other = Make(ZTOther::sClass);
        ZOObject* garbage = Make(ZTDerivedNode::sClass, EOF_IsGarbage);
        ZOObject* derived = Make(ZTDerivedNode::sClass);
        made = {removed, node, other, garbage, derived};
        removed->RemoveFromObjectTables();  // leaves a null slot

        for (ZUObjectIterator<ZTNode> it(ZTNode::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
        {
          visited.push_back(it.GetCurrent());
        }
        // Slots 0 to 4 hold null, node, other, garbage and derived: slot 0 is empty, slot 2 has
        // the wrong class and slot 3 carries the excluded flag, leaving 1 and 4.
        EXPECT_EQ(visited, (std::vector<ZOObject*>{node, derived}));

        visited.clear();
        for (ZUObjectIterator<ZTNode> it(ZTNode::sClass, 0); it.IsValid(); it.Next())
        {
          visited.push_back(it.GetCurrent());
        }
        // With no flags excluded, slot 3 is visited too.
        EXPECT_EQ(visited, (std::vector<ZOObject*>{node, garbage, derived}));

        ZUObjectIterator<ZTOther> last(ZTOther::sClass, EOF_IsGarbage);
        ASSERT_EQ(last.GetCurrent(), other);
        // No ZTOther follows slot 2, so this step exhausts the iterator, and a further step must
        // leave it exhausted.
        last.Next();
        EXPECT_FALSE(last.IsValid());
        last.Next();
        EXPECT_FALSE(last.IsValid());
        EXPECT_EQ(last.GetCurrent(), nullptr);

        for (ZOObject* object : made)
        {
          // The object removed earlier has no slot any more and must not be removed twice.
          if (object->mObjTableIndex >= 0)
          {
            object->RemoveFromObjectTables();
          }
          object->Delete();
        }
      });
}

TEST_F(IteratorTest, TypedPathLookupChecksTheClassAfterTheLookup)
{
  ZOObject* level = ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Level"), nullptr, nullptr, nullptr, 0);
  ZOObject* node = Make(ZTNode::sClass, 0, level);
  const std::u16string path =
      std::u16string(level->GetName().GetCString()) + u"." + node->GetName().GetCString();

  EXPECT_EQ(ZFFindOrLoadObjectOfClass<ZTNode>(path.c_str()), node);
  // The path still names node, but its class chain has no ZTOther, so the result is null.
  EXPECT_EQ(ZFFindOrLoadObjectOfClass<ZTOther>(path.c_str()), nullptr);
  EXPECT_EQ(ZFFindOrLoadObjectOfClass<ZTNode>(u"NoSuchLevelHere.Thing"), nullptr);
}

}  // namespace
