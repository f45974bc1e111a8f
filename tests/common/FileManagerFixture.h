// A file manager on a temporary tree, for the tests of the file manager and of what stands on
// it (run logs, containers): <root>/bin is the program's folder. The working folder, which the
// manager sets, is put back afterwards. Derived fixtures do their own set-up around the base's.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/object/Reflection.h"
#include "foundation/object/TypeTable.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFileManager.h"

// A host path in the engine's form ('\' separators).
inline std::u16string ZTEnginePath(const std::string& inHostPath)
{
  std::u16string path = Wide(inHostPath);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

class ZTFileManagerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
    mOldWorkingFolder = cwd;
    std::filesystem::create_directories(mTree / "bin");
    mBin = ZTEnginePath(mTree / "bin");
    mManager = new ZUWindowsFileManager(mBin.c_str());
    mManager->Init(u"Velmora");
  }
  void TearDown() override
  {
    ZFDestroyFileManager();
    chdir(mOldWorkingFolder.c_str());
  }
  std::u16string Under(const std::string& inRelative) const { return ZTEnginePath(mTree / inRelative); }

  // Ends a death-test child that wrote a types container: saves it as inFile (an engine path)
  // and exits with 0 when saved. A re-executed child removes its own tree first; inSharedRoot,
  // the parent's, holds the file.
  [[noreturn]] void SaveTypesAndExit(ZOContainer* inTypes, const std::u16string& inFile,
                                     const std::string& inSharedRoot)
  {
    mManager->SetContainerFileName(inTypes->mID, ZUString(inFile.c_str()));
    inTypes->SetFlags(EOF_IsLoadedForEditing);
    const bool saved = inTypes->Save(EFSM_UpdatingContainers);
    std::error_code ignored;
    if (mTree.Path() != inSharedRoot)
      std::filesystem::remove_all(mTree.Path(), ignored);
    std::_Exit(saved ? 0 : 3);
  }

  // Writes inModule's types container in a death-test child, without the row named inDropped
  // (none when null) and changed by inChange (when given), as inFile (an engine path) under
  // inSharedRoot; this process then knows the container by that file.
  void WriteModuleTypes(const ZCModuleTypes& inModule, const std::u16string& inFile, const std::string& inSharedRoot,
                        const ZChar* inDropped = nullptr, void (*inChange)(ZOContainer*) = nullptr)
  {
    EXPECT_EXIT(
        {
          std::vector<ZCTypeRow> rows;
          for (int32 i = 0; i < inModule.mCount; ++i)
            if (!inDropped || std::u16string(inModule.mRows[i].mName) != inDropped)
              rows.push_back(inModule.mRows[i]);
          ZOContainer* types = ZFBuildModuleTypes(ZCModuleTypes{inModule.mName, rows.data(),
                                                                static_cast<int32>(rows.size()), inModule.mBindInRowOrder});
          if (!types)
            std::_Exit(2);
          if (inChange)
            inChange(types);
          SaveTypesAndExit(types, inFile, inSharedRoot);
        },
        ::testing::ExitedWithCode(0), "");
    mManager->SetContainerFileName(ZUID(inModule.mName, 1), ZUString(inFile.c_str()));
  }

  TempFolder mTree;
  std::u16string mBin;
  std::string mOldWorkingFolder;
  ZUWindowsFileManager* mManager = nullptr;
};
