// The "buildshaders" run: which containers it leaves alone (by the folder and file names in their
// paths, letter case counting), and that it force-loads each of the others once, by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/MaterialUsage.h"
#include "engine/render/Materials.h"
#include "engine/render/Textures.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"

// Writes small containers to a scratch folder, runs ZRBuildShaders over them and judges the run by
// the lines it logs. A container is saved while flagged as loaded for editing, then unflagged and
// garbage collected, so that the build has to bring it back from its file. The log capture lives
// in an inner scope around the build, and its lines are filtered by prefix before the checks. The
// build leaves gIsBuildingShaders and gLogEnabled changed, so the fixture puts both back after
// each test.
class ZTShaderBuildTest : public ZTEngineTypesTest
{
protected:
  void TearDown() override
  {
    gIsBuildingShaders = 0;
    gLogEnabled = mSavedLogEnabled;
    ZTEngineTypesTest::TearDown();
  }
  // Read when the fixture object is constructed, so it holds the value from before the test body
  // ran.
  int mSavedLogEnabled = gLogEnabled;
};

TEST_F(ZTShaderBuildTest, SkippedPathsAreCaseSensitiveSubstrings)
{
  // The rows work as contrasts. Arena.zo is skipped under ObjectFiles\Sectors but not under the
  // lower-case spelling, and Props.zo passes in DataContainers but not in its DemoAndTestStuff
  // subfolder. ZarnithObjects.zo passes although it shares the ending of EditorObjects.zo.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"C:\\Game\\ObjectFiles\\Sectors\\Arena.zo", true},
      {u"C:\\Game\\ObjectFiles\\Sectors\\Arena.zsc", true},
      {u"C:\\Game\\objectfiles\\sectors\\Arena.zo", false},
      {u"C:\\Game\\ObjectFiles\\DataContainers\\DemoAndTestStuff\\Props.zo", true},
      {u"C:\\Game\\ObjectFiles\\DataContainers\\Props.zo", false},
      {u"C:\\Game\\ObjectFiles\\PCD3DShaderTable.zo", true},
      {u"C:\\Game\\ObjectFiles\\CompiledScript\\Engine.zo", true},
      {u"C:\\Game\\ObjectFiles\\CompiledScript\\Velmora.zo", true},
      {u"C:\\Game\\ObjectFiles\\CompiledScript\\TestModule.zo", true},
      {u"C:\\Game\\ObjectFiles\\EditorObjects.zo", true},
      {u"C:\\Zarnith\\ObjectFiles\\ZarnithObjects.zo", false},
      {u"C:\\Game\\ObjectFiles\\Props.zo.tmp", true},
  };
  for (const auto& [path, skipped] : cases)
    EXPECT_EQ(ZRIsSkippedByShaderBuild(ZUString(path)), skipped) << CFWideToUtf8(path);
}

TEST_F(ZTShaderBuildTest, ForceLoadsEachBuiltContainerOnce)
{
  const ZUString folder(Under("bin").c_str());
  mManager->SetContainerFileName(ZUID(u"BuildTestProps"), folder + ZUString(u"\\BuildTestProps.zo"));
  // A container file of its own, not in memory when the build starts.
  {
    ZOContainer* props = ZFCreateContainerAtPath(u"BuildTestProps", nullptr, nullptr);
    ASSERT_NE(props, nullptr);
    props->SetFlags(EOF_IsLoadedForEditing);
    ASSERT_EQ(props->Save(EFSM_UpdatingContainers), 1);
    props->ClearFlags(EOF_IsLoadedForEditing);
    ZFCollectGarbage();
  }
  // These two names get a path but no file is written for them. The first is to be skipped by its
  // folder, the second by its file name.
  mManager->SetContainerFileName(ZUID(u"BuildTestArena"), folder + ZUString(u"\\ObjectFiles\\Sectors\\BuildTestArena.zo"));
  mManager->SetContainerFileName(ZUID(u"EditorObjects"), folder + ZUString(u"\\EditorObjects.zo"));
  std::vector<std::u16string> forced;
  {
    ZTestLogCapture log;
    ZRBuildShaders();
    // rfind with position 0 can match at the start of the line alone, so this is a prefix test.
    for (const std::u16string& line : log.Lines())
      if (line.rfind(u"Force loading container", 0) == 0)
        forced.push_back(line);
  }
  EXPECT_EQ(gIsBuildingShaders, 1);
  EXPECT_EQ(gLogEnabled, 1);
  // Whole lines are compared, quotes included. A count of 0 would mean the container was passed
  // over, 2 that it was loaded again.
  EXPECT_EQ(std::count(forced.begin(), forced.end(), u"Force loading container 'BuildTestProps'"), 1);
  for (const std::u16string& line : forced)
  {
    EXPECT_EQ(line.find(u"BuildTestArena"), std::u16string::npos);
    EXPECT_EQ(line.find(u"EditorObjects"), std::u16string::npos);
    // The quotes keep this from matching a longer container name that merely contains Engine.
    EXPECT_EQ(line.find(u"'Engine'"), std::u16string::npos);
  }
  // Unloaded again afterwards.
  ZOContainer* container = ZFFindContainer(u"BuildTestProps");
  // Either outcome passes: the container is gone from memory, or it is still there without the
  // editing flag.
  EXPECT_TRUE(!container || !(container->mFlags & EOF_IsLoadedForEditing));
}

// The build reads the usage table from the configuration folder for each material it builds, and
// lets it go at the end.
TEST_F(ZTShaderBuildTest, EachMaterialIsBuiltWithTheUsageTheTableGivesIt)
{
  const ZUString folder(Under("bin").c_str());
  mManager->SetContainerFileName(ZUID(u"BuildTestMats"), folder + ZUString(u"\\BuildTestMats.zo"));
  {
    ZOContainer* mats = ZFCreateContainerAtPath(u"BuildTestMats", nullptr, nullptr);
    ASSERT_NE(mats, nullptr);
    // Just the first of the two gets a row in the usage table, so the other shows what a material
    // without a row is built with.
    for (const char16_t* name : {u"Listed", u"Unlisted"})
      ASSERT_NE(ZFCreateObjectOfClass<ZOMaterial>(ZUID(name), mats), nullptr);
    mats->SetFlags(EOF_IsLoadedForEditing);
    ASSERT_EQ(mats->Save(EFSM_UpdatingContainers), 1);
    mats->ClearFlags(EOF_IsLoadedForEditing);
    ZFCollectGarbage();
  }
  std::string configFolder;
  const ZUString engineName = mManager->GetPlatformConfigFolder();
  // The engine's path has backslashes and wide characters. Each is narrowed to one char, which
  // holds for plain ASCII paths.
  for (const ZChar* c = engineName.GetCString(); *c; ++c)
    configFolder += char(*c == u'\\' ? '/' : *c);
  std::filesystem::create_directories(configFolder);
  ZCMaterialUsageTable written;
  // The table has to be saved before the build starts, because the build takes it from the file
  // and not from this object.
  written.AddUsage(ZUString(u"BuildTestMats.Listed"), 9);
  ASSERT_TRUE(written.Save());
  std::vector<std::u16string> built;
  {
    ZTestLogCapture log;
    ZRBuildShaders();
    for (const std::u16string& line : log.Lines())
      if (line.rfind(u"Building mat BuildTestMats.", 0) == 0)
        built.push_back(line);
  }
  // Sorted so that the order in which the materials are built does not matter. Listed carries the
  // 9 from the table, Unlisted falls back to 1.
  std::sort(built.begin(), built.end());
  EXPECT_EQ(built, std::vector<std::u16string>({u"Building mat BuildTestMats.Listed with vda usage 9",
                                                u"Building mat BuildTestMats.Unlisted with vda usage 1"}));
  EXPECT_EQ(gShaderBuildUsageTable, nullptr);
}
