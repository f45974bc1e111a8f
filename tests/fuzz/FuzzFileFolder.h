// A private temporary folder with the engine's file manager over it, for targets that read and
// write real files; removed when the program ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "foundation/core/ZUID.h"
#include "foundation/io/PlatformFileManager.h"
#include "windows/files/WindowsFileManager.h"

// A host path in the engine's form (backslashes).
inline std::u16string ZTFuzzEnginePath(const std::string& inHostPath)
{
  std::u16string path;
  for (char c : inHostPath)
    path += c == '/' ? u'\\' : char16_t(static_cast<unsigned char>(c));
  return path;
}

// The folder, made with its file manager on first use.
inline const std::string& ZTFuzzFileFolder()
{
  static std::string sFolder;
  if (!sFolder.empty())
    return sFolder;
  std::string pattern = (std::filesystem::temp_directory_path() / "zarnith-fuzz-XXXXXX").string();
  sFolder = mkdtemp(pattern.data());
  std::atexit(
      []
      {
        std::error_code ignored;
        std::filesystem::remove_all(sFolder, ignored);
      });
  std::filesystem::create_directories(sFolder + "/bin");
  std::filesystem::create_directories(sFolder + "/VelmoraGame");
  // The manager makes its folder the working folder; the fuzzer still reads its corpus by
  // relative paths, so the old one is put back (every path here is absolute).
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(ZTFuzzEnginePath(sFolder + "/bin").c_str());
  manager->Init(u"Velmora");
  std::filesystem::current_path(workingFolder);
  return sFolder;
}

#ifdef ZT_GAME_FOLDER
// The compiled-script containers of the given modules, named to the file manager as start-up
// names them; a manager over the temporary folder is made first when none runs yet. The
// working folder is put back, so the fuzzer still finds its corpus by relative paths.
inline void ZTFuzzUseCompiledScripts(std::initializer_list<const char*> inModules)
{
  if (!gFileManager)
  {
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    ZUWindowsFileManager* files =
        new ZUWindowsFileManager(ZTFuzzEnginePath(std::filesystem::temp_directory_path().string()).c_str());
    files->Init(u"Velmora");
    std::filesystem::current_path(workingFolder);
  }
  for (const char* module : inModules)
  {
    const std::string file = std::string(ZT_GAME_FOLDER) + "/ObjectFiles/CompiledScript/" + module + ".zo";
    const std::u16string name(module, module + std::char_traits<char>::length(module));
    gFileManager->SetContainerFileName(ZUID(name.c_str(), 1), ZUString(ZTFuzzEnginePath(file).c_str()));
  }
}
#endif
