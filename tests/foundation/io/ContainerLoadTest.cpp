// Loading whole containers from their files: the fully-loaded mark of the editor modes, objects
// stored before their classes, containers without a file, files that are not sound, and a class
// that cannot be waited for any longer.
#include <gtest/gtest.h>

#include "foundation/core/RenderHooks.h"
#include "tests/common/ContainerTestSupport.h"

namespace
{
class ContainerLoadTest : public ZTContainerTest
{
protected:
  ZTSaveNode* Find(ZOObject* inBox, const ZChar* inID)
  {
    return DynamicCast<ZTSaveNode>(GetObject(ZUID(inID, 1), inBox));
  }
  // A saved level of three nodes; forgotten, so only its file knows it.
  ZUID SavedLevel()
  {
    ZOContainer* level = MakeContainer(u"LoadLevel");
    ZTSaveNode* a = Node(level, u"A_1", 1);
    ZTSaveNode* b = Node(level, u"B_1", 2);
    Node(level, u"C_1", 3);
    a->mNext = b;
    level->SetFlags(EOF_IsLoadedForEditing);
    EXPECT_EQ(level->Save(EFSM_UpdatingContainers), 1);
    Forget(level);
    return level->mID;
  }
  ZOContainer* Fresh(const ZUID& inID)
  {
    ZOContainer* container =
        static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, inID, nullptr, nullptr, nullptr, 0));
    container->SetIsRoot(true);
    return container;
  }
  // A container holding a class made in it and one node of that class, written with its rows
  // reversed (the node before its class) and forgotten; the program's creator table knows the
  // class by name, as it knows a class read from a file.
  ZUID SavedLocalClassNode(const ZChar* inContainer, const ZChar* inClass, const ZChar* inNode, int32 inValue,
                           ZUID& outClassID)
  {
    ZOContainer* types = MakeContainer(inContainer);
    outClassID = ZTUniqueID(inClass);
    ZOClass* localClass = ZFCreateClassType(outClassID, ZTSaveNode::sClass, types, 0);
    ZTSaveNode* node =
        static_cast<ZTSaveNode*>(ZFCreateObject(localClass, ZUID(inNode, 1), types, nullptr, nullptr, 0));
    node->mValue = inValue;
    WriteReversed(types);
    Forget(types);
    mClassName = outClassID.ToString().GetCString();
    const ZCClassCreatorRow creators[] = {{mClassName.c_str(), ZTSaveNode::InPlaceConstruct}};
    ZFRegisterClassCreators(creators, 1);
    return types->mID;
  }
  std::u16string mClassName;
};

TEST_F(ContainerLoadTest, FullLoadReadsEveryObjectAndMarksItOnlyInEditorModes)
{
  struct Case
  {
    const char* name;
    int32 editor;
    int32 caching;
    bool marked;
  };
  const Case cases[] = {
      {"editor", 1, 0, true},
      {"material-usage caching pass", 0, 1, true},
      {"game", 0, 0, false},
  };
  for (const Case& c : cases)
  {
    const ZUID id = SavedLevel();
    gIsEditor = c.editor;
    gIsCachingMaterialUsage = c.caching;
    ZOContainer* level = Fresh(id);
    level->Load();
    gIsCachingMaterialUsage = 0;
    ZTSaveNode* a = Find(level, u"A_1");
    ZTSaveNode* b = Find(level, u"B_1");
    ZTSaveNode* cNode = Find(level, u"C_1");
    ASSERT_TRUE(a && b && cNode) << c.name;
    EXPECT_EQ(a->mNext, b) << c.name;
    EXPECT_EQ(cNode->mValue, 3) << c.name;
    EXPECT_EQ(a->mPostLoadCount, 1) << c.name;
    EXPECT_EQ(level->IsAnyFlags(EOF_IsLoadedForEditing) != 0, c.marked) << c.name;
    EXPECT_EQ(cNode->IsAnyFlags(EOF_IsLoadedForEditing) != 0, c.marked) << c.name;
    // The file stays open for objects asked for later.
    ASSERT_NE(level->mStream, nullptr) << c.name;
    EXPECT_NE(level->mCRC, 0u) << c.name;
    Forget(level);
  }
  EXPECT_TRUE(sBoxes.empty());
}

TEST_F(ContainerLoadTest, AnObjectStoredBeforeItsClassIsMadeAfterTheClass)
{
  ZUID classID;
  ZOContainer* loaded = Fresh(SavedLocalClassNode(u"LocalTypes", u"LocalNode", u"Made_1", 42, classID));
  loaded->Load();
  ZTSaveNode* made = Find(loaded, u"Made_1");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->mValue, 42);
  ASSERT_NE(made->mClass, nullptr);
  EXPECT_EQ(made->mClass->mID, classID);
  EXPECT_EQ(made->mClass->mLocalContainer, loaded);
  EXPECT_TRUE(sBoxes.empty());
}

TEST_F(ContainerLoadTest, WithTheWaitingSlotsFullAMissingClassSkipsTheObject)
{
  ZUID classID;
  ZOContainer* loaded = Fresh(SavedLocalClassNode(u"FullTypes", u"FullNode", u"Skipped_1", 5, classID));
  sNumPendingRowNumbers = 1024;  // every slot taken
  loaded->Load();
  EXPECT_EQ(sNumPendingRowNumbers, 0);
  ASSERT_EQ(sBoxes.size(), 1u);
  EXPECT_EQ(sBoxes[0].mText,
            u"Tried to find a class but gave up after 1024 cycles. The class might have been deleted or "
            u"inappropriately renamed, since it's used in a container.  Check the log for the name of the "
            u"class.");
  // Never created with a null class; the class itself still loads.
  EXPECT_EQ(GetObject(ZUID(u"Skipped_1", 1), loaded), nullptr);
  EXPECT_NE(GetObject(classID, loaded), nullptr);
}

TEST_F(ContainerLoadTest, AContainerWithoutAFileStopsOnlyOutsideTheEditor)
{
  static std::vector<std::u16string> sFatal;
  sFatal.clear();
  ZFSetFatalErrorHook([](const ZChar* inText) { sFatal.push_back(inText); });
  for (int32 editor : {1, 0})
  {
    gIsEditor = editor;
    ZOContainer* level = MakeContainer(u"NoFile", false);
    level->Load();
    const std::u16string line =
        u"Unable to find file for container '" + std::u16string(level->mID.GetName()) + u"'";
    EXPECT_NE(std::find(mLog.Lines().begin(), mLog.Lines().end(), line), mLog.Lines().end());
    EXPECT_EQ(level->mStream, nullptr);
  }
  ZFSetFatalErrorHook(nullptr);
  ASSERT_EQ(sFatal.size(), 1u);
  EXPECT_EQ(sFatal[0], u"Error trying to read file!  Game will now exit.");
}

TEST_F(ContainerLoadTest, AFileThatIsNotSoundLoadsNothing)
{
  const char* const files[] = {"", "ZRTH", "not a container at all, just some text"};
  for (const char* bytes : files)
  {
    ZOContainer* level = MakeContainer(u"Broken");
    mTree.Write("Objects/" + std::string(HostFile(level).substr(HostFile(level).rfind('/') + 1)), bytes);
    level->Load();
    EXPECT_EQ(level->mStream, nullptr) << bytes;
    EXPECT_EQ(ZFLoadObject(ZUID(u"A_1", 1), level), nullptr) << bytes;
  }
  EXPECT_TRUE(sBoxes.empty());
}
}  // namespace
