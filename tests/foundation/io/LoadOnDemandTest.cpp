// Objects read one at a time from a container's open file: by path, by row, across containers
// in one link pass, and objects the file does not have.
#include <gtest/gtest.h>

#include "tests/common/ContainerTestSupport.h"

namespace
{
// Finds objects already in memory and builds the paths that ask for one from a file; keeping the
// two apart lets a test tell what was read from what was not.
class LoadOnDemandTest : public ZTContainerTest
{
protected:
  // Looks only among objects already in memory and reads nothing, so a null result shows that an
  // object was left in the file.
  ZTSaveNode* Find(ZOObject* inBox, const ZChar* inID)
  {
    return DynamicCast<ZTSaveNode>(GetObject(ZUID(inID, 1), inBox));
  }
  // Uses the container's real ID, not the name given to MakeContainer, so the path still fits if
  // the two differ.
  std::u16string PathOf(const ZUID& inContainer, const char16_t* inID)
  {
    return std::u16string(inContainer.ToString().GetCString()) + u"." + inID;
  }
};

TEST_F(LoadOnDemandTest, AnObjectIsReadWithWhatItNeedsAndNothingElse)
{
  ZOContainer* level = MakeContainer(u"Demand");
  ZTSaveNode* a = Node(level, u"A_1", 1);
  ZTSaveNode* b = Node(level, u"B_1", 2);
  Node(level, u"C_1", 3);
  // This is the only reference set among the three nodes, so reading A_1 must bring B_1 and leave
  // C_1 behind.
  a->mNext = b;
  level->SetFlags(EOF_IsLoadedForEditing);
  ASSERT_EQ(level->Save(EFSM_UpdatingContainers), 1);
  // Copied before Forget, because afterwards the old pointer is compared but not followed.
  const ZUID id = level->mID;
  Forget(level);

  ZTSaveNode* loadedA = DynamicCast<ZTSaveNode>(ZFFindOrLoadObject(PathOf(id, u"A_1").c_str()));
  ASSERT_NE(loadedA, nullptr);
  ZOContainer* loaded = static_cast<ZOContainer*>(loadedA->mLocalContainer);
  ASSERT_NE(loaded, level);
  ZTSaveNode* loadedB = Find(loaded, u"B_1");
  ASSERT_NE(loadedB, nullptr);
  EXPECT_EQ(loadedA->mNext, loadedB);
  EXPECT_EQ(loadedA->mPostLoadCount, 1);
  EXPECT_EQ(Find(loaded, u"C_1"), nullptr);
  // The flag was set before the save, but a container read piece by piece must not come back
  // marked as loaded for editing.
  EXPECT_FALSE(loaded->IsAnyFlags(EOF_IsLoadedForEditing));

  // Later requests read from the same open file; a second request finds the same object.
  ASSERT_NE(loaded->mStream, nullptr);
  ZTSaveNode* loadedC = DynamicCast<ZTSaveNode>(ZFLoadObject(ZUID(u"C_1", 1), loaded));
  ASSERT_NE(loadedC, nullptr);
  EXPECT_EQ(loadedC->mValue, 3);
  EXPECT_EQ(ZFFindOrLoadObject(PathOf(id, u"A_1").c_str()), loadedA);

  // By row: the rows of the file, and nothing for a row it does not have.
  ZUStream* stream = loaded->mStream;
  const int32 rows = stream->mStreamInfo->mObjectTable.GetLength();
  EXPECT_EQ(stream->GetObjectOfRow(static_cast<uint16>(loadedC->mStreamInfoObjectTableRowNum)), loadedC);
  // Row numbers start at 1: with a table of 5, say, rows 0 and 6 are the two tried here, and both
  // give null.
  EXPECT_EQ(stream->GetObjectOfRow(0), nullptr);
  EXPECT_EQ(stream->GetObjectOfRow(static_cast<uint16>(rows + 1)), nullptr);
  EXPECT_TRUE(sBoxes.empty());
}

TEST_F(LoadOnDemandTest, AnObjectTheFileDoesNotHaveIsNull)
{
  ZOContainer* level = MakeContainer(u"Sparse");
  Node(level, u"A_1", 1);
  level->SetFlags(EOF_IsLoadedForEditing);
  ASSERT_EQ(level->Save(EFSM_UpdatingContainers), 1);
  const ZUID id = level->mID;
  Forget(level);

  EXPECT_EQ(ZFFindOrLoadObject(PathOf(id, u"Ghost_1").c_str()), nullptr);
  const std::u16string line = u"Couldn't find Ghost_1 in container " +
                              std::u16string(id.ToString().GetCString()) + u", so returning null.";
  EXPECT_NE(std::find(mLog.Lines().begin(), mLog.Lines().end(), line), mLog.Lines().end());

  // A stored path can name a container that has no file: it is made empty, and said so.
  const ZUID unknown = ZTUniqueID(u"NoSuchBox");
  const std::u16string unknownPath = PathOf(unknown, u"Thing_1");
  // The container made for the path is empty, so the object is still missing and the result is
  // null.
  EXPECT_EQ(ZFFindOrLoadObject(unknownPath.c_str()), nullptr);
  const std::u16string made = u"Path " + unknownPath + u" names container " +
                              std::u16string(unknown.ToString().GetCString()) +
                              u", which has no file: made empty";
  EXPECT_NE(std::find(mLog.Lines().begin(), mLog.Lines().end(), made), mLog.Lines().end());
}

// The request names only A_1; Target_1 and FarNext_1 must arrive by following mNext, first across
// containers and then inside the far one.
TEST_F(LoadOnDemandTest, AnExternalRowLoadsTheOtherContainersObjectInTheSamePass)
{
  ZOContainer* far = MakeContainer(u"FarLevel");
  ZTSaveNode* target = Node(far, u"Target_1", 99);
  ZTSaveNode* farNext = Node(far, u"FarNext_1", 100);
  target->mNext = farNext;
  far->SetFlags(EOF_IsLoadedForEditing);
  ZOContainer* near = MakeContainer(u"NearLevel");
  ZTSaveNode* a = Node(near, u"A_1", 1);
  a->mNext = target;
  near->SetFlags(EOF_IsLoadedForEditing);
  ASSERT_EQ(far->Save(EFSM_UpdatingContainers), 1);
  ASSERT_EQ(near->Save(EFSM_UpdatingContainers), 1);
  const ZUID nearID = near->mID;
  const ZUID farID = far->mID;
  // Both containers have to go: a far container still in memory could satisfy the reference
  // without its file being read.
  Forget(near);
  Forget(far);

  ZTSaveNode* loadedA = DynamicCast<ZTSaveNode>(ZFFindOrLoadObject(PathOf(nearID, u"A_1").c_str()));
  ASSERT_NE(loadedA, nullptr);
  ZTSaveNode* loadedTarget = DynamicCast<ZTSaveNode>(loadedA->mNext);
  ASSERT_NE(loadedTarget, nullptr);
  EXPECT_EQ(loadedTarget->mValue, 99);
  // Compared by the ID saved before Forget, as the far pointer belongs to the old container.
  EXPECT_EQ(loadedTarget->GetAbsoluteContainer()->mID, farID);
  ASSERT_NE(loadedTarget->mNext, nullptr);
  EXPECT_EQ(static_cast<ZTSaveNode*>(loadedTarget->mNext)->mValue, 100);
  // Both read in the one pass: both got their PostLoad.
  EXPECT_EQ(loadedA->mPostLoadCount, 1);
  EXPECT_EQ(loadedTarget->mPostLoadCount, 1);
  // The link pass must have ended by the time the request returns; one left open would show here.
  EXPECT_FALSE(ZOObject::IsLinking());
  EXPECT_TRUE(sBoxes.empty());
}
TEST_F(LoadOnDemandTest, AReferenceIntoAnUnreadClassOfAnotherContainerReadsTheClassFirst)
{
  // A template kept in a class is named from outside by a path through the class.
  ZOContainer* types = MakeContainer(u"KeptTypes");
  const ZUID classID = ZTUniqueID(u"KeptClass");
  ZOClass* keptClass = ZFCreateClassType(classID, ZTSaveNode::sClass, types, 0);
  // The node sits in the class, not directly in the container, so a path to it has three parts:
  // container, class, object.
  ZTSaveNode* kept = Node(keptClass, u"Kept_1", 7);
  kept->SetFlags(EOF_IsTemplate);
  types->SetFlags(EOF_IsLoadedForEditing);
  ZOContainer* near = MakeContainer(u"UsesKept");
  Node(near, u"A_1", 1)->mNext = kept;
  near->SetFlags(EOF_IsLoadedForEditing);
  ASSERT_EQ(types->Save(EFSM_UpdatingContainers), 1);
  ASSERT_EQ(near->Save(EFSM_UpdatingContainers), 1);
  const ZUID nearID = near->mID;
  const ZUID typesID = types->mID;
  Forget(near);
  Forget(types);

  ZTSaveNode* loadedA = DynamicCast<ZTSaveNode>(ZFFindOrLoadObject(PathOf(nearID, u"A_1").c_str()));
  ASSERT_NE(loadedA, nullptr);
  ZTSaveNode* loadedKept = DynamicCast<ZTSaveNode>(loadedA->mNext);
  ASSERT_NE(loadedKept, nullptr);
  EXPECT_EQ(loadedKept->mValue, 7);
  ASSERT_NE(loadedKept->mLocalContainer, nullptr);
  // The nearest container is the class and the outermost one is the file's container, which shows
  // that the class was rebuilt around the object.
  EXPECT_EQ(loadedKept->mLocalContainer->mID, classID);
  EXPECT_EQ(loadedKept->GetAbsoluteContainer()->mID, typesID);
  EXPECT_TRUE(loadedKept->IsTemplate());
  EXPECT_TRUE(sBoxes.empty());
}
}  // namespace
