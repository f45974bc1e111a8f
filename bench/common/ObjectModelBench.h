// Start and stop of a fresh object model with a file manager (in the system's temporary
// folder), as a program starts with; for benchmarks that read compiled-script containers.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/Reflection.h"
#include "windows/files/WindowsFileManager.h"

// 8-bit paths of the build are ASCII.
inline std::u16string ZBWide(const std::string& inText)
{
  return std::u16string(inText.begin(), inText.end());
}

// Counts the object models started (odd while one runs): a helper that set up types or a world
// for one model sets them up again for the next, since stopping a model deletes its objects and
// leaves the class and world pointers of the old one behind.
inline int32& ZBObjectModelGeneration()
{
  static int32 sGeneration = 0;
  return sGeneration;
}

inline void ZBStartObjectModel()
{
  if ((ZBObjectModelGeneration() & 1) == 0)
    ++ZBObjectModelGeneration();
  ZFInitCRCTable();
  ZFInitIDTable();
  ZFInitObjectTables();
  ZUWindowsFileManager* manager =
      new ZUWindowsFileManager(ZBWide(std::filesystem::temp_directory_path().string()).c_str());
  manager->Init(u"Velmora");
}

inline void ZBStopObjectModel()
{
  ZFDestroyFileManager();
  ZFShutdownObjectTables();
  if (ZBObjectModelGeneration() & 1)
    ++ZBObjectModelGeneration();
}

// True while the model that inGeneration recorded still runs (a helper's set-up is valid).
inline bool ZBIsSameObjectModel(int32 inGeneration)
{
  return (ZBObjectModelGeneration() & 1) && inGeneration == ZBObjectModelGeneration();
}

// Points the container of each module at its compiled-script file in the build's game folder.
// The paths are appended, not concatenated: GCC 12 warns falsely on the optimised concatenation.
inline void ZBUseCompiledScripts(std::initializer_list<const char*> inModules)
{
  const std::string folder = std::string(ZB_GAME_FOLDER).append("/ObjectFiles/CompiledScript/");
  for (const char* module : inModules)
    gFileManager->SetContainerFileName(ZUID(ZBWide(module).c_str(), 1),
                                       ZUString(ZBWide(std::string(folder).append(module).append(".zo")).c_str()));
}
