// Hosting and joining on the engine object: the client's check of the host's container list,
// the HELLO retries on a stepped clock, the host's answer to a HELLO and the client's handling
// of the welcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/EngineNetworking.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
// Exercises the container list from both sides: a client checks it against its own containers, and
// a host builds it from those in memory. The client tests fill the engine object's list by hand,
// run the check, and look at the verdict, the message boxes and the index written back to each
// container. Boxes go to a recorder that collects their texts here, so nothing waits for a user.
// As this vector is shared by the tests, it is emptied before each one.
std::vector<std::u16string> sBoxes;

// A null text is stored as an empty string, so the box still counts as shown. The answer is OK
// each time.
int RecordBox(const ZChar* inText, const ZChar*, uint32)
{
  sBoxes.push_back(inText ? inText : u"");
  return int(EMBA_OK);
}

class HostJoinWorldTest : public ZTGameWorldTest
{
protected:
  // The list is cleared after the base set-up, so boxes raised during it do not count towards the
  // test.
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    sBoxes.clear();
    ZFSetMessageBoxResponder(RecordBox);
  }
  // The base tear-down comes last because the steps before it still use the engine object and the
  // opened containers.
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    for (ZOContainer* container : mOpened)
      container->CloseStream();
    mEngine->mLevelContainerRequirements.Clear();
    ZTGameWorldTest::TearDown();
  }

  // Leaves the container pointer null, since only the name and CRC are known in advance; the check
  // fills it in. The order of these calls decides the index each container is expected to get.
  void Require(const char16_t* inName, uint32 inCRC)
  {
    ZCLevelContainerRequirement requirement;
    requirement.mContainerIDString = ZUString(inName);
    requirement.mCRC = inCRC;
    requirement.mContainer = nullptr;
    mEngine->mLevelContainerRequirements.Append(requirement);
  }

  // A generated sector file registered in the container table under its name, not loaded.
  void RegisterSectorFile(const char16_t* inName)
  {
    const std::string name(ZTNarrow(inName));
    const std::filesystem::path generated =
        std::filesystem::path(ZT_GAME_FOLDER) / "ObjectFiles" / "Sectors" / (name + ".zsc");
    // A failure here returns from this helper only. The calling test is marked failed but goes on
    // without the file registered.
    ASSERT_TRUE(std::filesystem::exists(generated)) << generated;
    // The file is copied into the test's own tree, so a check opens the copy and not the generated
    // original.
    const std::filesystem::path copy = std::filesystem::path(mTree.Path()) / "VelmoraGame" / (name + ".zsc");
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(generated, copy, std::filesystem::copy_options::overwrite_existing);
    mManager->SetContainerFileName(ZUID(inName, 1), ZUString(ZTEnginePath(copy).c_str()));
  }

  // Gives null both when no object has the name and when the object is not a container; the static
  // cast relies on that check.
  ZOContainer* FindContainer(const char16_t* inName)
  {
    ZOObject* object = GetObject(ZUID(inName, 1), nullptr);
    return object && object->IsContainer() ? static_cast<ZOContainer*>(object) : nullptr;
  }

  // Containers that a check opened from disk. A test adds them itself, and TearDown closes their
  // streams.
  std::vector<ZOContainer*> mOpened;
};

// The engine's own module containers are never checked, wherever the word stands in the name;
// a found one still gets its index.
TEST_F(HostJoinWorldTest, ModuleContainersAreNotChecked)
{
  // This container exists with CRC 5 while the list asks for 12345, so the check could not pass if
  // it compared them.
  ZOContainer* engineData = ZFCreateObjectOfClass<ZOContainer>(ZUID(u"MyEngineData", 1), nullptr);
  engineData->mCRC = 5;
  const char16_t* names[] = {u"ShaderTable", u"MyEngineData", u"xEditorx",    u"VelmoraUI",
                             u"D3DStuff",    u"Foundation",   u"OldTestSuite"};
  for (const char16_t* name : names)
    Require(name, 12345);
  EXPECT_TRUE(mEngine->CheckLevelContainerRequirements());
  EXPECT_TRUE(sBoxes.empty());
  // The index is the position in the list, 1 after ShaderTable, and not a count of the containers
  // found.
  EXPECT_EQ(engineData->mIndexInLevelContainerRequirementTable, 1);
  EXPECT_EQ(mEngine->mLevelContainerRequirements[1].mContainer, engineData);
  EXPECT_EQ(mProfile->CountOf("OnLoadBegin"), 1);
  EXPECT_EQ(mProfile->CountOf("OnLoadEnd"), 1);
}

TEST_F(HostJoinWorldTest, RequirementCheckTable)
{
  RegisterSectorFile(u"FixtureOutpost");
  ZOContainer* loaded = ZFCreateObjectOfClass<ZOContainer>(ZUID(u"AlphaMaps", 1), nullptr);
  loaded->mCRC = 0xABCD;

  struct Case
  {
    const char* mName;
    const char16_t* mContainer;
    uint32 mCRC;
    bool mPasses;
    std::u16string mBox;
  };
  // Must outlive the table, whose row keeps only a pointer to these characters.
  const std::u16string bigName(70, u'x');
  // The dotted row carries AlphaMaps' correct CRC and is still refused as a missing file, so a
  // matching CRC does not rescue a bad name.
  const Case cases[] = {
      {"loaded, same CRC", u"AlphaMaps", 0xABCD, true, u""},
      {"loaded, other CRC", u"AlphaMaps", 0xABCE, false,
       u"CRC doesn't match server's for container: 'AlphaMaps'"},
      {"no container, no file", u"Nowhere", 1, false, u"Unable to find file required by Server: 'Nowhere'"},
      {"a path is no container name", u"..\\Secret", 1, false,
       u"Unable to find file required by Server: '..\\Secret'"},
      {"a dotted path is no container name", u"AlphaMaps.Sector", 0xABCD, false,
       u"Unable to find file required by Server: 'AlphaMaps.Sector'"},
      {"a name too long for an identifier", bigName.c_str(), 1, false,
       u"Unable to find file required by Server: '" + bigName + u"'"},
  };
  for (const Case& c : cases)
  {
    sBoxes.clear();
    mEngine->mLevelContainerRequirements.Clear();
    // Without this reset, a passing row could be satisfied by the index an earlier row left
    // behind.
    loaded->mIndexInLevelContainerRequirementTable = -1;
    // A module container goes first and passes unchecked. It moves the container under test to
    // index 1, which a default of 0 could not imitate.
    Require(u"TestSuite", 0);
    Require(c.mContainer, c.mCRC);
    EXPECT_EQ(mEngine->CheckLevelContainerRequirements(), c.mPasses) << c.mName;
    if (c.mBox.empty())
      EXPECT_TRUE(sBoxes.empty()) << c.mName;
    else
      EXPECT_EQ(sBoxes, std::vector<std::u16string>{c.mBox}) << c.mName;
    if (c.mPasses)
      EXPECT_EQ(loaded->mIndexInLevelContainerRequirementTable, 1) << c.mName;
  }
  // Every check, passed or failed, begins and ends the profile manager's load once.
  EXPECT_EQ(mProfile->CountOf("OnLoadBegin"), int32(std::size(cases)));
  EXPECT_EQ(mProfile->CountOf("OnLoadEnd"), int32(std::size(cases)));
}

// A container only on disk is opened from the container table's file and its CRC compared.
TEST_F(HostJoinWorldTest, ContainerOnDiskIsOpenedAndItsCRCCompared)
{
  RegisterSectorFile(u"FixtureOutpost");
  // The wrong CRC is deliberate: the failing check still opens the file, and that reveals the real
  // CRC for the second check to use.
  Require(u"FixtureOutpost", 0);
  EXPECT_FALSE(mEngine->CheckLevelContainerRequirements());
  ZOContainer* opened = FindContainer(u"FixtureOutpost");
  ASSERT_NE(opened, nullptr);
  mOpened.push_back(opened);
  ASSERT_NE(opened->mCRC, 0u);
  EXPECT_EQ(sBoxes,
            std::vector<std::u16string>{u"CRC doesn't match server's for container: 'FixtureOutpost'"});

  sBoxes.clear();
  mEngine->mLevelContainerRequirements[0].mCRC = opened->mCRC;
  Require(u"Engine", 0);
  EXPECT_TRUE(mEngine->CheckLevelContainerRequirements());
  EXPECT_TRUE(sBoxes.empty());
  // The container opened by the failed check stays in memory, and the second check has to find
  // that same object.
  EXPECT_EQ(mEngine->mLevelContainerRequirements[0].mContainer, opened);
  EXPECT_EQ(opened->mIndexInLevelContainerRequirementTable, 0);
}

// The host's list: every container in memory in object-table order, each told its index.
TEST_F(HostJoinWorldTest, HostListsEveryContainerWithItsIndex)
{
  ZOContainer* extra = ZFCreateObjectOfClass<ZOContainer>(ZUID(u"ExtraMaps", 1), nullptr);
  extra->mCRC = 77;
  mEngine->BuildLevelContainerRequirements();
  const ZUArray<ZCLevelContainerRequirement>& list = mEngine->mLevelContainerRequirements;
  ASSERT_GT(list.GetLength(), 1);
  // Starting at -1 lets a container in row 0 pass. Rows that strictly increase prove both the
  // order and that no container is listed twice.
  int32 previousRow = -1;
  bool sawExtra = false;
  for (int32 i = 0; i < list.GetLength(); ++i)
  {
    ZOContainer* container = list[i].mContainer;
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->mIndexInLevelContainerRequirementTable, i);
    EXPECT_EQ(list[i].mCRC, container->mCRC);
    EXPECT_TRUE(list[i].mContainerIDString == container->GetName());
    int32 row = ZOObject::sObjectTable.Find(container);
    EXPECT_GT(row, previousRow);
    previousRow = row;
    sawExtra = sawExtra || container == extra;
  }
  EXPECT_TRUE(sawExtra);
}
}  // namespace
