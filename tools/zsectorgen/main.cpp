// zsectorgen --types <folder> --text <Name>.txt --out <file> [--cooked <file>] [--uses <file>]...
//            [--sounds <folder>]
// zsectorgen --startup-pictures <folder>
// Writes the container <Name> described by an object text (see SectorWriter.h) to <file> through
// the container save, with the engine's and the game module's classes bound from the
// compiled-script containers in <folder> (Engine.zo, Editor.zo, Velmora.zo), and copies it to the
// cooked file when one is named. Each --uses names a container file (its name is the file's stem)
// whose objects the text may name; --sounds names the folder of the WAV files the text's
// "WaveSound" statements import (SoundGenerators.h). A sector with nav-mesh entities not built
// yet is saved again with their meshes built (NavMeshBuildStep.h).
// The second form writes the start-up pictures (Startup1.jpg to Startup3.jpg, see
// TextureGenerators.h) into <folder>.
// Exit status: 0 written, 1 the text or the build failed (message on stderr), 2 usage.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/Reflection.h"
#include "tools/zsectorgen/NavMeshBuildStep.h"
#include "tools/zsectorgen/SectorWriter.h"
#include "tools/zsectorgen/SoundGenerators.h"
#include "tools/zsectorgen/ToolStart.h"
#include "tools/zsectorgen/TextureGenerators.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
int Usage()
{
  std::fprintf(stderr,
               "usage: zsectorgen --types <folder> --text <Name>.txt --out <file> [--cooked <file>] "
               "[--uses <file>]... [--sounds <folder>]\n"
               "       zsectorgen --startup-pictures <folder>\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc >= 2 && !std::strcmp(argv[1], "--startup-pictures"))
  {
    if (argc != 3)
      return Usage();
    std::string error;
    if (!ZFWriteStartupPictures(argv[2], error))
    {
      std::fprintf(stderr, "zsectorgen: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::string types, textFile, out, cooked;
  std::vector<std::string> uses;
  for (int i = 1; i + 1 < argc; i += 2)
  {
    if (!std::strcmp(argv[i], "--types"))
      types = argv[i + 1];
    else if (!std::strcmp(argv[i], "--text"))
      textFile = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out"))
      out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--cooked"))
      cooked = argv[i + 1];
    else if (!std::strcmp(argv[i], "--uses"))
      uses.push_back(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--sounds"))
      ZFSetGeneratedSoundFolder(std::filesystem::absolute(argv[i + 1]));
    else
      return Usage();
  }
  if (types.empty() || textFile.empty() || out.empty() || argc % 2 == 0)
    return Usage();

  std::ifstream input(textFile, std::ios::binary);
  if (!input)
  {
    std::fprintf(stderr, "zsectorgen: cannot read %s\n", textFile.c_str());
    return 1;
  }
  const std::string data((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  ZCSectorText text;
  std::string error;
  if (!ZFParseSectorText(data.data(), data.size(), text, error))
  {
    std::fprintf(stderr, "zsectorgen: %s: %s\n", textFile.c_str(), error.c_str());
    return 1;
  }

  const std::filesystem::path outPath = std::filesystem::absolute(out);
  std::error_code ignored;
  std::filesystem::create_directories(outPath.parent_path(), ignored);
  ZUWindowsFileManager* manager = ZFStartToolFileManager(outPath.parent_path(), types);
  // Sectors may name the engine's own objects (its cube and sphere meshes, its fonts): their
  // containers are found where the build lays out the engine data folder beside the game folder.
  for (const char* engineContainer : {"ZarnithObjects", "EngineFonts"})
  {
    const std::filesystem::path engineObjects = std::filesystem::absolute(types).parent_path().parent_path().parent_path() /
                                                "Zarnith" / "ObjectFiles" / (std::string(engineContainer) + ".zo");
    if (std::filesystem::path(textFile).stem() != engineContainer && std::filesystem::exists(engineObjects))
      manager->SetContainerFileName(ZUID(ZFToolWide(engineContainer).c_str(), 1),
                                    ZUString(ZFToolEnginePath(engineObjects).c_str()));
  }
  for (const std::string& used : uses)
  {
    const std::filesystem::path file = std::filesystem::absolute(used);
    manager->SetContainerFileName(ZUID(ZFToolWide(file.stem().string()).c_str(), 1),
                                  ZUString(ZFToolEnginePath(file).c_str()));
  }
  ZFLoadEngineDataTypes();
  // Sectors name the game's classes too (their game logic).
  VelmoraDataTypeLoader();

  const std::u16string name = ZFToolWide(std::filesystem::path(textFile).stem().string());
  if (!ZFWriteSectorFile(name.c_str(), text, ZFToolEnginePath(outPath).c_str(), error))
  {
    std::fprintf(stderr, "zsectorgen: %s: %s\n", textFile.c_str(), error.c_str());
    return 1;
  }
  // A sector with nav meshes is opened again and saved with its meshes built.
  if (ZFSectorTextHasNavMesh(text) && !ZFBuildSectorNavMeshes(name.c_str(), text, ZFToolEnginePath(outPath).c_str(), error))
  {
    std::fprintf(stderr, "zsectorgen: %s: %s\n", textFile.c_str(), error.c_str());
    return 1;
  }
  if (!cooked.empty())
  {
    std::filesystem::create_directories(std::filesystem::absolute(cooked).parent_path(), ignored);
    std::error_code error2;
    if (!std::filesystem::copy_file(outPath, cooked, std::filesystem::copy_options::overwrite_existing,
                                    error2))
    {
      std::fprintf(stderr, "zsectorgen: %s could not be copied to %s\n", outPath.string().c_str(),
                   cooked.c_str());
      return 1;
    }
  }
  ZFDestroyFileManager();
  return 0;
}
