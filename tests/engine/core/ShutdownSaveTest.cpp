// Shutdown on a full disk, in a child process that runs the program in-process: the shader table
// the run made does not fit, its save fails without stopping the program, and the shutdown goes on
// to save the changed settings, which do fit. Nothing half-written stays, and the next start-up
// finds its files as before.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Zarnith.h"
#include "engine/render/ShaderTable.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Universe.h"
#include "foundation/io/IniCache.h"
#include "tests/common/FullDiskLayer.h"
#include "tests/engine/core/InProcessStart.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace zt_shutdown_save
{
using namespace zt_program_run;

// Room for the log's last lines and the settings, not for the shader table.
constexpr uint64_t kFreeBytes = 16 * 1024;

// Runs in the death test's child: exits with the program's status once it has shut down, 3 when
// the program could not be brought to a frame, 4 when the frame made no shader table to save.
void ShutDownOnAFullDisk(const fs::path& inTree)
{
  const int32 outcome = ZTStartProgramOnRecordingDevice(inTree);
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (outcome != 0 || !gZarnith || !gUniverse || !view)
    std::_Exit(3);
  gUniverse->FinishLoadingSector(ZUString(u"FixtureRender"));
  view->Render();
  ZOContainer* table = gZarnith->mShaderTable ? gZarnith->mShaderTable->GetAbsoluteContainer() : nullptr;
  if (!table || !table->mNeedsSave)
    std::_Exit(4);
  gIniCache.SetString(u"Profile", u"Settings", u"SFXVolume", u"0.250000");
  static ZTFullDisk disk(kFreeBytes);
  ZFRequestQuit(0);
  std::_Exit(ZFEndProgram(outcome));
}

std::string ReadAll(const fs::path& inPath)
{
  std::ifstream in(inPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ShutdownSaveTest, AFullDiskLosesTheShaderTableSaveButNotTheSettings)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "fulldisk",
                                        "[Display]\r\nWidth = 320\r\nHeight = 180\r\nFullscreen = 0\r\n"
                                        "[Game]\r\nStartSector = NoStartSector\r\n");
  const fs::path profile = tree / "VelmoraGame" / "Config" / "PC" / "Profile.ini";
  std::ofstream(profile, std::ios::binary) << "[Settings]\r\nSFXVolume = 1.000000\r\n";
  // A shader table that earlier runs in the build tree saved would leave this run nothing new to
  // save: the run starts without one.
  fs::remove(tree / "VelmoraGame" / "ObjectFiles" / "PCD3DShaderTable.zo");
  // The temporary file of a run killed while it saved the shader table: this run starts past it,
  // and its own failed save leaves none.
  std::ofstream(tree / "VelmoraGame" / "ObjectFiles" / "PCD3DShaderTable.zo.tmpsave", std::ios::binary) << "half";

  EXPECT_EXIT(ShutDownOnAFullDisk(tree), ::testing::ExitedWithCode(0),
              "ShaderTable[^\n]* could not be saved \\(error 28, is the disk full\\?\\): the old file is kept\\.");
  EXPECT_NE(ReadAll(profile).find("SFXVolume = 0.250000"), std::string::npos) << ReadAll(profile);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree))
  {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << entry.path();
  }
}
}  // namespace zt_shutdown_save
