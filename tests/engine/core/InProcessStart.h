// The program started in this process (a death test's child does it) on a program tree, with the
// environment of the tests' runs, the recording device and a headless main window that makes it.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/core/EngineStartup.h"
#include "engine/ui/HeadlessDevice.h"

// What ZFStartProgram returns (0: the main loop would run next).
inline int32 ZTStartProgramOnRecordingDevice(const std::filesystem::path& inTree)
{
  setenv("ZARNITH_ROOT_FOLDER", inTree.c_str(), 1);
  setenv("ZARNITH_LOG_FOLDER", (inTree / "Log").c_str(), 1);
  setenv("ZARNITH_STARTUP_SECONDS", "0", 1);
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  D3DSetBackEnd(ED3DBE_Recording);
  gHeadlessMainWindowMakesDevice = 1;
  // An empty command line loads the start sector, which the tree's Config names none of.
  return ZFStartProgram(u"");
}
