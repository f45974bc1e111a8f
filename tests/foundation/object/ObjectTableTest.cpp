// The object table and identifier hash: entering and leaving, lookups by identifier, container
// and path, renames and compaction.
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// There is no per-test cleanup here, so objects a test leaves behind are still in the tables while
// later tests run. That is why identifiers come from ZTUniqueID and counts are compared with a
// value read beforehand.
class ObjectTableTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterTestTypesOnce(); }

  // A null container makes a top-level object, and a null class falls back to plain ZOObject.
  // Tests that destroy an object take it out of the tables first and then call Delete.
  static ZOObject* Make(const ZUID& inID, ZOObject* inContainer, ZOClass* inClass = nullptr)
  {
    return ZFCreateObject(inClass ? inClass : ZOObject::sClass, inID, inContainer, ZO_NO_TEMPLATE, nullptr,
                          0);
  }
  // The class matters to path lookups: ZFFindContainer finds an object made here but returns null
  // for a plain ZOObject of a known name.
  static ZOObject* MakeContainer(const ZUID& inID, ZOObject* inContainer = nullptr)
  {
    return Make(inID, inContainer, ZOContainer::sClass);
  }
  // Copying into a std::u16string makes comparisons go by content rather than by pointer, and the
  // text outlives the temporary ZUString it came from.
  static std::u16string Text(const ZUString& inString) { return inString.GetCString(); }
};

// Runs a body on an object table of its own, then puts the program's table back.
template <class Body>
void WithOwnObjectTable(Body inBody)
{
  // Only the slot array is swapped, and the saved copy holds just pointers. The saved objects keep
  // their mObjTableIndex meanwhile, so the slots must come back in the same order. A failed ASSERT
  // in a lambda body returns from that lambda alone, so the restore below still runs.
  ZUArray<ZOObject*> saved;
  saved.Copy(ZOObject::sObjectTable);
  ZOObject::sObjectTable.Reset();
  inBody();
  // This overwrites whatever the body left in its slots, so the body has to take its own objects
  // out of the tables before it returns.
  ZOObject::sObjectTable.Copy(saved);
}

TEST_F(ObjectTableTest, CompactionMovesTailObjectsIntoHoles)
{
  struct CompactCase
  {
    const char* mLayout;  // one letter per slot, '.' for an empty slot
    const char* mExpected;
  };
  // Holes are filled from the front with the last object, so order is not kept. In "A.B.C" the
  // hole at 1 takes C from slot 4 and the tail is cut, giving "ACB". In "...A.B" slot 0 takes B,
  // then slot 1 takes A, giving "BA".
  const CompactCase cases[] = {
      {"A.B.C", "ACB"}, {"", ""},      {".", ""},        {"..", ""},     {"A", "A"},
      {".A", "A"},      {"AB.", "AB"}, {"...A.B", "BA"}, {"ABC", "ABC"},
  };
  for (const CompactCase& c : cases)
  {
    SCOPED_TRACE(c.mLayout);
    WithOwnObjectTable(
        [&]
        {
          // Objects removed to make holes can no longer be reached through the table, so this list
          // is what lets the end of the body delete them too.
          std::vector<ZOObject*> made;
          std::map<ZOObject*, char> letters;
          for (const char* slot = c.mLayout; *slot; ++slot)
          {
            // An object is made even for a '.', because a hole arises only when an occupant
            // leaves. The layout also relies on new objects being appended rather than put into
            // earlier holes.
            ZOObject* object = Make(ZTUniqueID(u"Compact"), nullptr);
            made.push_back(object);
            letters[object] = *slot;
            if (*slot == '.')
            {
              object->RemoveFromObjectTables();
            }
          }
          ZFCompactObjectTable();

          std::string result;
          for (int32 i = 0; i < ZOObject::sObjectTable.GetLength(); ++i)
          {
            ZOObject* object = ZOObject::sObjectTable[i];
            ASSERT_NE(object, nullptr);
            // The stored index has to follow the object to its new slot, since removal relies on
            // it to find the slot to clear.
            EXPECT_EQ(object->mObjTableIndex, i);
            result += letters[object];
          }
          EXPECT_EQ(result, c.mExpected);
          EXPECT_EQ(ZOObject::sObjectTable.GetLength(), ZOObject::GetObjectCount());
          for (ZOObject* object : made)
          {
            // Objects that stood for a '.' have already left and hold index -1; removing them a
            // second time would trip the assertion on mObjTableIndex.
            if (object->mObjTableIndex >= 0)
            {
              object->RemoveFromObjectTables();
            }
            object->Delete();
          }
        });
  }
}

TEST_F(ObjectTableTest, LookupByIdentifierAndContainer)
{
  const ZUID id = ZTUniqueID(u"Probe");
  ZOObject* level = MakeContainer(ZTUniqueID(u"Level"));
  ZOObject* top = Make(id, nullptr);
  // Made after the top-level object of the same identifier, so a search over all containers meets
  // this one first.
  ZOObject* inLevel = Make(id, level);

  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), inLevel);  // newest first
  EXPECT_EQ(GetObject(id, nullptr), top);               // top-level only
  EXPECT_EQ(GetObject(id, level), inLevel);
  EXPECT_EQ(GetObject(ZTUniqueID(u"Absent"), ZO_ANY_CONTAINER), nullptr);

  // Garbage objects stay in the tables but GetObject passes over them: the wide search falls back
  // to the older top-level object, and the search in the level finds nothing. The container tree
  // lookup still returns the garbage object.
  inLevel->SetIsGarbage(true);
  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), top);
  EXPECT_EQ(GetObject(id, level), nullptr);
  EXPECT_EQ(ZFGetObjectInContainerTree(id, level), inLevel);
}

TEST_F(ObjectTableTest, ContainerTreeLookupSearchesEveryLevelBelow)
{
  ZOObject* level = MakeContainer(ZTUniqueID(u"Level"));
  // This is a plain ZOObject, not a ZOContainer, yet it can hold the probe: containment does not
  // depend on the container's class.
  ZOObject* ships = Make(ZTUniqueID(u"Ships"), level);
  const ZUID id = ZTUniqueID(u"Probe");
  ZOObject* probe = Make(id, ships);

  EXPECT_EQ(ZFGetObjectInContainerTree(id, level), probe);
  EXPECT_EQ(ZFGetObjectInContainerTree(id, ships), probe);
  EXPECT_EQ(ZFGetObjectInContainerTree(id, probe), nullptr);  // not inside itself
  EXPECT_TRUE(probe->IsInContainerTree(level));
  EXPECT_FALSE(level->IsInContainerTree(probe));
  EXPECT_EQ(probe->GetAbsoluteContainer(), level);
  // The cached field must agree with the method's result. An outermost object counts as its own
  // absolute container, as the next check shows.
  EXPECT_EQ(probe->mAbsoluteContainer, level);
  EXPECT_EQ(level->GetAbsoluteContainer(), level);
}

TEST_F(ObjectTableTest, NamesAndFullPaths)
{
  ZOObject* level = MakeContainer(ZTUniqueID(u"PathLevel"));
  ZOObject* ships = MakeContainer(ZUID(u"Ships", 1), level);
  ZOObject* probe = Make(ZUID(u"Probe_3", 1), ships);

  // The level's part is read back with GetName because its identifier is generated, while the
  // other two parts print exactly as the text they were built from.
  EXPECT_EQ(Text(probe->GetFullPath()), Text(level->GetName()) + u".Ships.Probe_3");
  EXPECT_EQ(Text(probe->GetName()), u"Probe_3");
  // The static forms accept null and differ in what they give: an empty path, but a readable
  // placeholder for the name.
  EXPECT_EQ(Text(ZOObject::GetFullPath(nullptr)), u"");
  EXPECT_EQ(Text(ZOObject::GetName(nullptr)), u"NULL Object");
  // The absolute container is the outermost container, not the nearest one.
  EXPECT_EQ(probe->GetAbsoluteContainer(), level);
}

TEST_F(ObjectTableTest, RenameMovesTheObjectToTheEnd)
{
  const ZUID oldID = ZTUniqueID(u"Renamed");
  const ZUID newID = ZTUniqueID(u"Renamed");
  ZOObject* object = Make(oldID, nullptr);
  // Without a later object the renamed one would already hold the last slot, and the index check
  // below would pass even if nothing had moved.
  Make(ZTUniqueID(u"After"), nullptr);

  object->SetID(newID);
  EXPECT_EQ(object->mObjTableIndex, ZOObject::sObjectTable.GetLength() - 1);
  EXPECT_EQ(ZOObject::sObjectTable[object->mObjTableIndex], object);
  EXPECT_EQ(GetObject(oldID, nullptr), nullptr);
  EXPECT_EQ(GetObject(newID, nullptr), object);
}

TEST_F(ObjectTableTest, RemovalTakesTheObjectOutOfBothTables)
{
  const ZUID id = ZTUniqueID(u"Removed");
  ZOObject* object = Make(id, nullptr);
  const int32 count = ZOObject::GetObjectCount();
  const int32 index = object->mObjTableIndex;

  // The slot is set to null instead of being closed up, so the indices stored in other objects
  // stay valid. The object count leaves such empty slots out.
  object->RemoveFromObjectTables();
  EXPECT_EQ(ZOObject::sObjectTable[index], nullptr);
  EXPECT_EQ(object->mObjTableIndex, -1);
  EXPECT_EQ(GetObject(id, nullptr), nullptr);
  EXPECT_EQ(ZOObject::GetObjectCount(), count - 1);
  // The death test runs its statement in a child process, so the object here is untouched by it
  // and can still be deleted.
  EXPECT_DEATH(object->RemoveFromObjectTables(), "mObjTableIndex >= 0");
  object->Delete();
}

TEST_F(ObjectTableTest, RemovalOfAnObjectMissingFromItsBucketAsserts)
{
  ZOObject* object = Make(ZTUniqueID(u"Unhashed"), nullptr);
  // Changing the identifier behind the tables' back leaves the object in the wrong bucket.
  object->mID = ZTUniqueID(u"NeverHashed");
  EXPECT_DEATH(object->RemoveFromObjectTables(), "objToCheck");
}

// Identifiers of one name whose numbers differ by 65536 once shared a bucket; whichever buckets
// they land in, each lookup must find exactly the object it found before: the newest live match.
TEST_F(ObjectTableTest, LookupsAmongIdentifiersThatShareLowNumberBits)
{
  const ZUID base = ZTUniqueID(u"Crowd");
  ZOObject* first = MakeContainer(ZTUniqueID(u"First"));
  ZOObject* second = MakeContainer(ZTUniqueID(u"Second"));
  const int kCount = 48;
  std::vector<ZUID> ids;
  std::vector<ZOObject*> inFirst, inSecond;
  for (int k = 0; k < kCount; ++k)
  {
    ZUID id = base;
    // The numbers run 7, 65543, 131079 and so on up to 3080199 for k = 47; the low 16 bits are 7
    // in all of them.
    id.SetNumber(7 + k * 65536);
    ids.push_back(id);
    inFirst.push_back(Make(id, first));
  }
  // A separate second pass makes each object here newer than its twin in the first container,
  // which the wide search below depends on.
  for (int k = 0; k < kCount; ++k)
  {
    inSecond.push_back(Make(ids[size_t(k)], second));
  }
  for (int k = 0; k < kCount; ++k)
  {
    SCOPED_TRACE(k);
    EXPECT_EQ(GetObject(ids[size_t(k)], ZO_ANY_CONTAINER), inSecond[size_t(k)]);
    EXPECT_EQ(GetObject(ids[size_t(k)], first), inFirst[size_t(k)]);
    EXPECT_EQ(GetObject(ids[size_t(k)], nullptr), nullptr);
  }
  ZUID unused = base;
  // This gives 3145735, which has the same low 16 bits as the others but was given to no object,
  // so a match on those bits alone would show up here.
  unused.SetNumber(7 + kCount * 65536);
  EXPECT_EQ(GetObject(unused, ZO_ANY_CONTAINER), nullptr);

  // Leaving the tables from the head, the middle and the end of the chains, in mixed order.
  for (int k = 0; k < kCount; ++k)
  {
    // For k = 0, 3, 6 and so on the older twin leaves, otherwise the newer one. The survivors
    // therefore test both cases: the newest still being found, and the search falling back to the
    // older object.
    ZOObject* gone = (k % 3 == 0) ? inFirst[size_t(k)] : inSecond[size_t(k)];
    gone->RemoveFromObjectTables();
    gone->Delete();
  }
  for (int k = 0; k < kCount; ++k)
  {
    SCOPED_TRACE(k);
    ZOObject* left = (k % 3 == 0) ? inSecond[size_t(k)] : inFirst[size_t(k)];
    EXPECT_EQ(GetObject(ids[size_t(k)], ZO_ANY_CONTAINER), left);
    EXPECT_EQ(GetObject(ids[size_t(k)], (k % 3 == 0) ? first : second), nullptr);
    EXPECT_EQ(ZFGetObjectInContainerTree(ids[size_t(k)], left->mLocalContainer), left);
  }
}

// Objects of one identifier are found newest first, before and after the hash has grown past
// its starting size, and leaving from any place of the chain keeps the others' order.
TEST_F(ObjectTableTest, ChainOrderIsNewestFirstWhileTheHashGrows)
{
  const ZUID id = ZTUniqueID(u"Layered");
  std::vector<ZOObject*> containers, layered;
  for (int i = 0; i < 4; ++i)
  {
    containers.push_back(MakeContainer(ZTUniqueID(u"Layer")));
    layered.push_back(Make(id, containers.back()));
  }
  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), layered[3]);

  // More objects than the hash starts with buckets: it grows at least once.
  std::vector<ZOObject*> filler;
  for (int i = 0; i < 9000; ++i)
  {
    // Objects made with the null identifier receive distinct ones of their own, which is why the
    // checks below can look each up by its mID and expect exactly that object.
    filler.push_back(Make(ZUID::sNullID, nullptr));
  }
  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), layered[3]);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(GetObject(id, containers[size_t(i)]), layered[size_t(i)]);
  }
  for (size_t i = 0; i < filler.size(); i += 97)
  {
    EXPECT_EQ(GetObject(filler[i]->mID, ZO_ANY_CONTAINER), filler[i]);
  }

  layered[1]->RemoveFromObjectTables();  // from the middle
  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), layered[3]);
  layered[3]->RemoveFromObjectTables();  // the head
  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), layered[2]);
  // Takes the place of layered[1] in its container. Being newest, it must come ahead of
  // layered[2], although its container is older than that object's.
  ZOObject* newest = Make(id, containers[1]);
  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), newest);
  newest->RemoveFromObjectTables();
  layered[2]->RemoveFromObjectTables();
  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), layered[0]);
  // layered[0] is kept in the tables on purpose: it must still be found after the compaction
  // further down.
  for (ZOObject* object : {layered[1], layered[2], layered[3], newest})
  {
    object->Delete();
  }

  // Compaction moves objects to other slots; leaving the tables afterwards still works.
  for (size_t i = 0; i < filler.size(); i += 2)
  {
    filler[i]->RemoveFromObjectTables();
    filler[i]->Delete();
  }
  ZFCompactObjectTable();
  for (size_t i = 1; i < filler.size(); i += 2)
  {
    ASSERT_EQ(ZOObject::sObjectTable[filler[i]->mObjTableIndex], filler[i]);
    EXPECT_EQ(GetObject(filler[i]->mID, nullptr), filler[i]);
    filler[i]->RemoveFromObjectTables();
    EXPECT_EQ(GetObject(filler[i]->mID, nullptr), nullptr);
    filler[i]->Delete();
  }
  EXPECT_EQ(GetObject(id, ZO_ANY_CONTAINER), layered[0]);
  ZFCompactObjectTable();
  EXPECT_EQ(ZOObject::sObjectTable.GetLength(), ZOObject::GetObjectCount());
}

TEST_F(ObjectTableTest, MovedObjectLocatorYieldsItsTarget)
{
  ZOObject* level = MakeContainer(ZTUniqueID(u"Level"));
  ZOObject* target = Make(ZTUniqueID(u"Target"), level);
  const ZUID id = ZTUniqueID(u"Moved");
  ZOMovedObjectLocator* locator =
      static_cast<ZOMovedObjectLocator*>(Make(id, level, ZOMovedObjectLocator::sClass));
  locator->mTargetObject = target;

  // GetObject matches the locator's identifier but hands back its target, whose own identifier is
  // different.
  EXPECT_EQ(GetObject(id, level), target);
  EXPECT_EQ(ZFGetObjectInContainerTree(id, level), locator);  // locators as they are
}

TEST_F(ObjectTableTest, LoadingThroughALocatorThatPointsAtALocatorAsserts)
{
  ZOObject* level = MakeContainer(ZTUniqueID(u"Level"));
  ZOMovedObjectLocator* inner =
      static_cast<ZOMovedObjectLocator*>(Make(ZTUniqueID(u"Inner"), level, ZOMovedObjectLocator::sClass));
  // The inner locator has a valid target, so following the chain twice would succeed. Loading
  // takes one step only, and the assertion fires because the result is still a locator.
  inner->mTargetObject = Make(ZTUniqueID(u"Target"), level);
  const ZUID id = ZTUniqueID(u"Outer");
  ZOMovedObjectLocator* outer =
      static_cast<ZOMovedObjectLocator*>(Make(id, level, ZOMovedObjectLocator::sClass));
  outer->mTargetObject = inner;
  EXPECT_DEATH(ZFLoadObject(id, level), "!toRet \\|\\| toRet->mClass != ZOMovedObjectLocator::sClass");
}

TEST_F(ObjectTableTest, PathLookupWithoutLoading)
{
  const ZUID levelID = ZTUniqueID(u"Level");
  const ZUID probeID = ZTUniqueID(u"Probe");
  ZOObject* level = MakeContainer(levelID);
  ZOObject* inLevel = Make(probeID, level);
  ZOObject* top = Make(probeID, nullptr);
  const std::u16string levelText = level->GetName().GetCString();
  const std::u16string probeText = top->GetName().GetCString();

  EXPECT_EQ(ZFFindObject((levelText + u"." + probeText).c_str()), inLevel);
  EXPECT_EQ(ZFFindObject(probeText.c_str()), top);
  EXPECT_EQ(ZFGetObjectByPathOrID((levelText + u"." + probeText).c_str()), inLevel);
  EXPECT_EQ(ZFGetObjectByPathOrID(probeText.c_str()), top);
  EXPECT_EQ(ZFFindContainer(levelText.c_str()), level);
  // An object of this name exists at the top level, but it is not a ZOContainer, so the container
  // lookup refuses it.
  EXPECT_EQ(ZFFindContainer(probeText.c_str()), nullptr);

  ZUID id;
  ZOObject* container = nullptr;
  // A null path counts as resolved, with the null identifier as its result, rather than as a
  // failure.
  EXPECT_EQ(ZFResolveObjectPath(id, container, nullptr, 0, 0), 1);
  EXPECT_EQ(id, ZUID::sNullID);
}

TEST_F(ObjectTableTest, PathThroughAMissingContainerFails)
{
  // A top-level Probe must not be taken for Level.Missing.Probe.
  ZOObject* level = MakeContainer(ZTUniqueID(u"Level"));
  ZOObject* top = Make(ZTUniqueID(u"Probe"), nullptr);
  const std::u16string path =
      std::u16string(level->GetName().GetCString()) + u".Missing." + top->GetName().GetCString();
  // Here the first part of the path is missing, whereas in the path above the first part exists
  // and the middle one does not.
  const std::u16string missingTop = std::u16string(u"NoSuchLevel.") + top->GetName().GetCString();

  EXPECT_EQ(ZFFindObject(path.c_str()), nullptr);
  EXPECT_EQ(ZFFindObject(missingTop.c_str()), nullptr);
  EXPECT_EQ(ZFFindOrLoadObject(path.c_str()), nullptr);

  ZUID id;
  ZOObject* container = nullptr;
  EXPECT_EQ(ZFResolveObjectPath(id, container, path.c_str(), 1, 0), 0);
}

TEST_F(ObjectTableTest, LoadingPathCreatesMissingTopLevelContainers)
{
  const ZUID containerID = ZTUniqueID(u"Fresh");
  const std::u16string path = std::u16string(containerID.ToString().GetCString()) + u".Thing";
  ZUID id;
  ZOObject* container = nullptr;
  // Resolving makes the container but not the object: the last part of the path comes back as an
  // identifier for the caller to use. An identifier read from text without a number gets number 1.
  ASSERT_EQ(ZFResolveObjectPath(id, container, path.c_str(), 1, 1), 1);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->mClass, ZOContainer::sClass);
  EXPECT_EQ(container->mID, containerID);
  EXPECT_EQ(id, ZUID(u"Thing", 1));

  // The same path is resolved again, and must reuse the container made above instead of making a
  // second one.
  ZOObject* created = ZFCreateObjectAtPath(ZTNode::sClass, path.c_str(), nullptr, nullptr, 0);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->mLocalContainer, container);
  EXPECT_EQ(ZFFindObject(path.c_str()), created);
}

TEST_F(ObjectTableTest, LoadObjectFindsLiveObjectsAndNeverCreates)
{
  ZOObject* level = MakeContainer(ZTUniqueID(u"Level"));
  ZOObject* probe = Make(ZTUniqueID(u"Probe"), level);
  const ZUID absent = ZTUniqueID(u"Absent");
  const std::u16string levelName = level->GetName().GetCString();
  const std::u16string absentName = absent.ToString().GetCString();

  struct LoadCase
  {
    const char* mName;
    ZUID mID;
    ZOObject* mContainer;
    ZOObject* mExpected;
    std::u16string mExpectedLog;  // empty: nothing logged
  };
  // The last two rows both pass an unknown identifier and no container, and both yield null. They
  // differ in the log alone: the message is left out for this one texture identifier.
  const LoadCase cases[] = {
      {"a live object", probe->mID, level, probe, u""},
      {"a container without a file", absent, level, nullptr,
       u"Unable to find file for container '" + levelName + u"' when trying to load object " + absentName +
           u" from " + levelName},
      {"no container", absent, nullptr, nullptr,
       u"Trying to load " + absentName +
           u" with no container, which means even the container "
           u"might have been deleted!  Returning null to prevent data corruption"},
      {"the texture asked for before its container", ZUID(u"DistortionPassSceneTexture", 1), nullptr, nullptr,
       u""},
  };
  for (const LoadCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // A new capture for each case keeps one case's lines from being counted in the next.
    ZTestLogCapture log;
    EXPECT_EQ(ZFLoadObject(c.mID, c.mContainer), c.mExpected);
    if (c.mExpectedLog.empty())
    {
      EXPECT_TRUE(log.Lines().empty());
    }
    else
    {
      // This must stop the test on failure, because the next line reads the first entry.
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(ZTestNarrow(log.Lines()[0]), ZTestNarrow(c.mExpectedLog));
    }
    // After a failed load the identifier must still be unknown everywhere, which shows that no
    // placeholder object was left behind.
    EXPECT_EQ(GetObject(c.mID, ZO_ANY_CONTAINER), c.mExpected);
  }
}

}  // namespace
