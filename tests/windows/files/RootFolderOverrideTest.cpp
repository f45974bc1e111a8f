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

// inText as a pattern that matches only itself.
std::string Quoted(const std::string& inText)
{
  std::string pattern;
  for (char c : inText)
  {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      pattern += '\\';
    pattern += c;
  }
  return pattern;
}

class RootFolderOverrideTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
    mOldWorkingFolder = cwd;
    for (const char* folder : {"bin", "VelmoraGame", "Zarnith"})
      std::filesystem::create_directories(mTree / folder);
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

// The variable names the tree's root; the executable's folder is its bin.
TEST_F(RootFolderOverrideTest, EnvironmentNamesTheRootAbsoluteOrFromTheWorkingFolder)
{
  struct Case
  {
    const char* mWhat;
    std::string mWorkingFolder;
    std::string mNamed;
  };
  const Case cases[] = {
      {"absolute", "/", mTree.Path()},
      {"relative to the working folder at start", mTree / "bin", ".."},
      {"with a trailing separator and a dot", mTree / "bin", "./../"},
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
    // The game folder is the named root's, not the executable's tree's.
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
  setenv("ZARNITH_ROOT_FOLDER", mTree.Path().c_str(), 1);
  ZFCreateFileManager(u"Velmora");
  ASSERT_NE(gFileManager, nullptr);
  EXPECT_EQ(std::u16string(gFileManager->mRootFolder.GetCString()), inCode);
}

// A tree that cannot serve the run ends it at once: one line on standard error naming the folder
// and what is missing, status 1, no crash report.
TEST_F(RootFolderOverrideTest, FolderWithoutTheGameDataEndsTheRunWithOneLine)
{
  // The child must see this test's tree (a re-run child would make a tree of its own).
  const std::string savedStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  ZFSetFatalErrorHook(nullptr);
  std::filesystem::create_directories(mTree / "empty");
  std::filesystem::create_directories(mTree / "gameonly/VelmoraGame");
  std::filesystem::create_directories(mTree / "engineonly/Zarnith");
  const std::string missing = mTree / "missing";
  const std::string file = mTree.Write("a-file", "x");
  struct Case
  {
    std::string mNamed;
    std::string mLine;
  } const cases[] = {
      {missing, "ZARNITH_ROOT_FOLDER names no folder: '" + missing + "'"},
      {file, "ZARNITH_ROOT_FOLDER names no folder: '" + file + "'"},
      {mTree / "empty", "ZARNITH_ROOT_FOLDER names '" + (mTree / "empty") +
                            "', which has no game data: no folder VelmoraGame and Zarnith"},
      {mTree / "gameonly", "ZARNITH_ROOT_FOLDER names '" + (mTree / "gameonly") +
                               "', which has no game data: no folder Zarnith"},
      {mTree / "engineonly", "ZARNITH_ROOT_FOLDER names '" + (mTree / "engineonly") +
                                 "', which has no game data: no folder VelmoraGame"},
      // The executable's folder is no tree's root.
      {mTree / "bin", "ZARNITH_ROOT_FOLDER names '" + (mTree / "bin") +
                          "', which has no game data: no folder VelmoraGame and Zarnith"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mNamed);
    setenv("ZARNITH_ROOT_FOLDER", c.mNamed.c_str(), 1);
    EXPECT_EXIT(ZFCreateFileManager(u"Velmora"), testing::ExitedWithCode(1), "^" + Quoted(c.mLine) + "\n$");
  }
  GTEST_FLAG_SET(death_test_style, savedStyle);
}
