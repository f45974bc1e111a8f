// The program started in-process on a copy of the built game data, for GL checks of whole frames:
// a temporary tree (the game's object files, the engine's folder, the localisation, a Config.ini
// of the given window size, clear colour (16, 32, 48) and no start sector), the environment
// pointing the program at it, and ZFStartProgram with an empty command line, so the test loads
// its own sector on its thread. Stop (or the destructor) ends the program and removes the tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/EngineStartup.h"
#include "foundation/core/FrameClock.h"

class ZTInProcessProgram
{
public:
  ZTInProcessProgram() = default;
  ~ZTInProcessProgram() { Stop(); }
  ZTInProcessProgram(const ZTInProcessProgram&) = delete;
  ZTInProcessProgram& operator=(const ZTInProcessProgram&) = delete;

  // A fatal test failure when the tree cannot be made or the program does not start.
  void Start(const std::string& inName, int32 inWidth, int32 inHeight)
  {
    namespace fs = std::filesystem;
    std::string pattern = "/tmp/zarnith_" + inName + "_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mRoot = pattern;
    const fs::path game(ZT_GAME_FOLDER);
    const fs::path config = mRoot / "VelmoraGame" / "Config" / "PC";
    fs::create_directories(mRoot / "bin");
    fs::create_directories(mRoot / "Log");
    fs::create_directories(config);
    fs::create_directories(mRoot / "VelmoraGame" / "ScreenShots");
    for (const char* folder : {"ObjectFiles", "CookedForPC"})
      fs::copy(game / folder, mRoot / "VelmoraGame" / folder, fs::copy_options::recursive);
    fs::copy(fs::path(ZT_ENGINE_FOLDER), mRoot / "Zarnith", fs::copy_options::recursive);
    fs::copy_file(game / "Config" / "PC" / "EnglishLocalization.ini", config / "EnglishLocalization.ini");
    std::ofstream(config / "Config.ini", std::ios::binary)
        << "[Display]\r\nWidth = " << inWidth << "\r\nHeight = " << inHeight << "\r\nFullscreen = 0\r\n"
        << "ClearColorRed = 16\r\nClearColorGreen = 32\r\nClearColorBlue = 48\r\n"
           "[Log]\r\nUsePCLogging = 1\r\n[Game]\r\nStartSector = NoStartSector\r\n";
    setenv("ZARNITH_ROOT_FOLDER", mRoot.c_str(), 1);
    setenv("ZARNITH_LOG_FOLDER", (mRoot / "Log").c_str(), 1);
    setenv("ZARNITH_STARTUP_SECONDS", "0", 1);
    setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    mOutcome = ZFStartProgram(u"");
    ASSERT_EQ(mOutcome, 0);  // the main loop would run next
  }

  void Stop()
  {
    if (mOutcome >= 0)
    {
      ZFRequestQuit(0);
      ZFEndProgram(mOutcome);
      mOutcome = -1;
    }
    if (!mRoot.empty())
      std::filesystem::remove_all(mRoot);
    mRoot.clear();
    for (const char* name : {"ZARNITH_ROOT_FOLDER", "ZARNITH_LOG_FOLDER", "ZARNITH_STARTUP_SECONDS",
                             "ZARNITH_NET_LOOPBACK_ONLY", "ALSOFT_DRIVERS"})
      unsetenv(name);
  }

  const std::filesystem::path& Root() const { return mRoot; }

private:
  std::filesystem::path mRoot;
  int32 mOutcome = -1;
};
