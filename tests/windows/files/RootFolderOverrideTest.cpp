// The root folder that a run names in its environment (a program run on a tree of its own).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/PlatformFileManager.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
std::vector<std::u16string> sFatalTexts;

class RootFolderOverrideTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
    mOldWorkingFolder = cwd;
    std::filesystem::create_directories(mTree / "bin");
    sFatalTexts.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sFatalTexts.push_back(inText); });
  }
  void TearDown() override
  {
    if (gFileManager)
      ZFDestroyFileManager();
    unsetenv("ZARNITH_ROOT_FOLDER");
    ZFSetRootFolderOverride(nullptr);
    ZFSetFatalErrorHook(nullptr);
    chdir(mOldWorkingFolder.c_str());
  }

  TempFolder mTree;
  std::string mOldWorkingFolder;
};
}  // namespace

TEST_F(RootFolderOverrideTest, EnvironmentNamesTheRootAbsoluteOrFromTheWorkingFolder)
{
  struct Case
  {
    const char* mWhat;
    std::string mWorkingFolder;
    std::string mNamed;
  };
  const Case cases[] = {
      {"absolute", "/", mTree / "bin"},
      {"relative to the working folder at start", mTree.Path(), "bin"},
      {"with a trailing separator and a dot", mTree.Path(), "./bin/"},
  };
  const std::u16string expected = ZTEnginePath(mTree / "bin");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mWhat);
    ZFSetRootFolderOverride(nullptr);
    ASSERT_EQ(chdir(c.mWorkingFolder.c_str()), 0);
    setenv("ZARNITH_ROOT_FOLDER", c.mNamed.c_str(), 1);
    ZFCreateFileManager(u"Velmora");
    ASSERT_NE(gFileManager, nullptr);
    EXPECT_EQ(std::u16string(gFileManager->mRootFolder.GetCString()), expected);
    // The game folder hangs off the named root, not the executable's.
    EXPECT_EQ(std::u16string(gFileManager->mGameFolder.GetCString()), expected + u"\\..\\VelmoraGame");
    EXPECT_TRUE(sFatalTexts.empty());
    ZFDestroyFileManager();
  }
}

TEST_F(RootFolderOverrideTest, OverrideSetInCodeComesBeforeTheEnvironment)
{
  std::filesystem::create_directories(mTree / "other");
  const std::u16string inCode = ZTEnginePath(mTree / "other");
  ZFSetRootFolderOverride(inCode.c_str());
  setenv("ZARNITH_ROOT_FOLDER", (mTree / "bin").c_str(), 1);
  ZFCreateFileManager(u"Velmora");
  ASSERT_NE(gFileManager, nullptr);
  EXPECT_EQ(std::u16string(gFileManager->mRootFolder.GetCString()), inCode);
}

TEST_F(RootFolderOverrideTest, NameOfNoFolderIsAFatalError)
{
  const std::string missing = mTree / "missing";
  const std::string file = mTree.Write("a-file", "x");
  for (const std::string& named : {missing, file})
  {
    SCOPED_TRACE(named);
    sFatalTexts.clear();
    setenv("ZARNITH_ROOT_FOLDER", named.c_str(), 1);
    ZFCreateFileManager(u"Velmora");
    ASSERT_EQ(sFatalTexts.size(), 1u);
    EXPECT_EQ(sFatalTexts[0], u"ZARNITH_ROOT_FOLDER names no folder: '" + Wide(named) + u"'");
    // Past the (hooked) stop, the executable's folder stays the root.
    ASSERT_NE(gFileManager, nullptr);
    EXPECT_EQ(gFileManager->mRootFolder.Find(u"zarnith-test-"), -1);
    ZFDestroyFileManager();
  }
}
