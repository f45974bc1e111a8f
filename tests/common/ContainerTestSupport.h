// Containers with files on a temporary tree, for the tests of container loading and saving: a
// file manager whose final move can be made to fail, a person answering message boxes and file
// dialogs from scripts, and a small reflected node class.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/FoundationInit.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFileManager.h"

#define ZTSAVENODE_MEMBERS(X)                          \
  X(Member, ZOObject*, mNext, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZUString, mLabel, ZREFL_PRIM(String), 0x0)    \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)          \
  X(Member, int32, mPreSaveCount, ZREFL_PRIM(Int), 0x1)   \
  X(Member, int32, mPostLoadCount, ZREFL_PRIM(Int), 0x1)

class ZTSaveNode : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTSAVENODE_MEMBERS)
  void PreSave() override { ++mPreSaveCount; }
  void PostLoad() override
  {
    ++mPostLoadCount;
    ZOObject::PostLoad();
  }
  ZREFL_REFLECTED_CLASS(ZTSaveNode)
};

// The file manager of the tests: MoveFile fails while mFailMoves is set, and every move is kept.
class ZTFaultyFileManager : public ZUWindowsFileManager
{
public:
  using ZUWindowsFileManager::ZUWindowsFileManager;
  bool MoveFile(const ZChar* inFrom, const ZChar* inTo, bool inReplaceExisting) override
  {
    mMoves.push_back({inFrom, inTo});
    return !mFailMoves && ZUWindowsFileManager::MoveFile(inFrom, inTo, inReplaceExisting);
  }
  bool mFailMoves = false;
  std::vector<std::pair<std::u16string, std::u16string>> mMoves;
};

struct ZTBox
{
  std::u16string mCaption;
  std::u16string mText;
};

class ZTContainerTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A new top-level container (unique name from the prefix) whose file is <tree>/Objects/<name>.zo.
  ZOContainer* MakeContainer(const ZChar* inPrefix, bool inRegisterFile = true);
  ZTSaveNode* Node(ZOObject* inBox, const ZChar* inID, int32 inValue);
  // Host path of a container's registered file.
  std::string HostFile(ZOContainer* inContainer) const;
  std::string ReadHostFile(const std::string& inPath) const;
  // Takes a container and everything inside it out of the lookups (marked garbage), as if it
  // had never been loaded; its file stays registered.
  static void Forget(ZOContainer* inContainer);
  // Writes a container's file with the object rows in reverse order (each class after the
  // objects made from it).
  void WriteReversed(ZOContainer* inContainer);

public:
  // Message boxes are kept and answered from this script (then with mDefaultAnswer).
  static std::vector<ZTBox> sBoxes;
  static std::deque<int> sAnswers;
  static int sDefaultAnswer;
  // Save dialogs answer these names (relative to the tree's Objects folder; "" cancels), then cancel.
  static std::deque<std::u16string> sDialogNames;
  static std::u16string sDialogFolder;
  static std::vector<std::u16string> sDialogProposals;

protected:
  TempFolder mTree;
  ZTFaultyFileManager* mManager = nullptr;
  std::string mOldWorkingFolder;
  int32 mSavedIsEditor = 0;
  ZTKeepPostLoadedMarks* mKeepMarks = nullptr;
  ZTestLogCapture mLog;
};
