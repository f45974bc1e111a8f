// The program started in-process for the whole-frame benchmarks on the GL device: a tree of its
// own under the temporary folder (bin, Log, a copy of the built game data and engine objects, the
// benchmark's Config.ini), the program started on it with an empty command line, then one sector
// loaded on this thread.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "d3d/D3D.h"
#include "d3d/standin/GLDevice.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/Zarnith.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Universe.h"

// False when there is no EGL device, another engine already runs in this process, or the
// program did not start; the sector's load is the caller's to check.
inline bool ZBStartProgramAndLoad(const char* inTreeName, const std::string& inConfig, const char16_t* inSector)
{
  namespace fs = std::filesystem;
  std::string reason;
  if (gZarnith || !D3DGLDeviceAvailable(&reason))
    return false;
  setenv("MESA_SHADER_CACHE_DIR", ZARNITH_GL_SHADER_CACHE, 0);

  // One tree per process: two runs at once (test shards, other build folders) share /tmp.
  const fs::path root = fs::temp_directory_path() / (std::string(inTreeName) + "_" + std::to_string(getpid()));
  static const struct ZBTreeRemover
  {
    fs::path mRoot;
    ~ZBTreeRemover()
    {
      std::error_code ignored;
      fs::remove_all(mRoot, ignored);
    }
  } sRemover{root};
  const fs::path game(ZB_GAME_FOLDER);
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "Log");
  fs::create_directories(root / "VelmoraGame" / "Config" / "PC");
  for (const char* folder : {"ObjectFiles", "CookedForPC"})
    fs::copy(game / folder, root / "VelmoraGame" / folder, fs::copy_options::recursive);
  fs::copy(fs::path(ZB_ENGINE_FOLDER), root / "Zarnith", fs::copy_options::recursive);
  fs::copy_file(game / "Config" / "PC" / "EnglishLocalization.ini",
                root / "VelmoraGame" / "Config" / "PC" / "EnglishLocalization.ini");
  std::ofstream(root / "VelmoraGame" / "Config" / "PC" / "Config.ini", std::ios::binary) << inConfig;

  setenv("ZARNITH_ROOT_FOLDER", root.c_str(), 1);
  setenv("ZARNITH_LOG_FOLDER", (root / "Log").c_str(), 1);
  setenv("ZARNITH_STARTUP_SECONDS", "0", 1);
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  if (ZFStartProgram(u"") != 0 || !gD3DDevice || !gUniverse || !gWindowManager)
    return false;
  gUniverse->FinishLoadingSector(ZUString(inSector));
  return true;
}
