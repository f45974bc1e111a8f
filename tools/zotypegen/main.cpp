// zotypegen --module <Name> --out <folder>/ObjectFiles/CompiledScript/<Name>.zo [--cooked <file>]
// Builds the compiled-script container of a module from its compiled types (sizes and offsets
// of this build), saves it through the container save, and copies it to the cooked folder
// (<folder>/CookedForPC/CompiledScript/<Name>.zo unless --cooked names another file).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/bindings/EngineTypes.h"
#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/Reflection.h"
#include "foundation/object/TypeTable.h"
#include "testsuite/TestSuiteTypes.h"
#include "tools/zotypegen/TestModule.h"
#include "velmora/bindings/VelmoraTypes.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
// The modules this build knows, each with the module whose types its classes derive from (built
// in memory first, so that the parent paths resolve; not written).
struct ModuleEntry
{
  const ZCModuleTypes& (*mTypes)();
  // Null where no other module has to be built first.
  const ZCModuleTypes& (*mPrerequisite)();
};
const ModuleEntry sModules[] = {
    {&ZFGetTestModuleTypes, nullptr},
    {&ZFGetEngineModuleTypes, nullptr},
    {&ZFGetEditorModuleTypes, &ZFGetEngineModuleTypes},
    {&ZFGetVelmoraModuleTypes, &ZFGetEngineModuleTypes},
    {&ZFGetTestSuiteModuleTypes, &ZFGetEngineModuleTypes},
};

// Finds the entry whose table carries this exact name, case included, or returns null when there
// is none.
const ModuleEntry* FindModule(const std::string& inName)
{
  for (const ModuleEntry& entry : sModules)
  {
    std::string name;
    // Module names are UTF-16 and the argument is a byte string; the cast per character suits
    // names made of ASCII letters.
    for (const ZChar* c = entry.mTypes().mName; *c; ++c)
      name += static_cast<char>(*c);
    if (name == inName)
      return &entry;
  }
  return nullptr;
}

// Widens each char on its own without decoding, so it expects ASCII text.
std::u16string Wide(const std::string& inText)
{
  return std::u16string(inText.begin(), inText.end());
}

// Returns 2 so that main can print and exit in one statement; failures after the arguments are
// accepted return 1 instead.
int Usage()
{
  std::fprintf(stderr, "usage: zotypegen --module <Name> --out <file.zo> [--cooked <file.zo>]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv)
{
  std::string moduleName, out, cooked;
  // Options come as name and value pairs. The condition stops before a last name that has no
  // value, which the parity test after the loop then catches.
  for (int i = 1; i + 1 < argc; i += 2)
  {
    if (!std::strcmp(argv[i], "--module"))
      moduleName = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out"))
      out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--cooked"))
      cooked = argv[i + 1];
    else
      return Usage();
  }
  // The program name plus whole pairs makes argc odd: 5 with --module and --out, 7 with --cooked
  // as well. An even count means a name without its value.
  if (moduleName.empty() || out.empty() || argc % 2 == 0)
    return Usage();
  const ModuleEntry* entry = FindModule(moduleName);
  if (!entry)
  {
    std::fprintf(stderr, "zotypegen: no module named %s in this build\n", moduleName.c_str());
    return 1;
  }
  // Made absolute so that the parent steps below have folders to climb even when --out is a short
  // relative path.
  const std::filesystem::path outPath = std::filesystem::absolute(out);
  // Three parent steps remove the file name, CompiledScript and ObjectFiles:
  // data/ObjectFiles/CompiledScript/TestSuite.zo leads to data, and so to
  // data/CookedForPC/CompiledScript/TestSuite.zo.
  if (cooked.empty())
    cooked = (outPath.parent_path().parent_path().parent_path() / "CookedForPC" / "CompiledScript" /
              outPath.filename())
                 .string();
  std::error_code error;
  std::filesystem::create_directories(outPath.parent_path(), error);
  std::filesystem::create_directories(std::filesystem::path(cooked).parent_path(), error);

  // The ID and object tables have to exist before the type building below, which creates a
  // container and its objects.
  ZFInitCRCTable();
  ZFInitIDTable();
  ZFInitObjectTables();
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(Wide(outPath.parent_path().string()).c_str());
  manager->Init(u"Velmora");

  // Skipped for a module with no prerequisite. Otherwise this has to succeed first, since classes
  // such as those of TestSuite name parents in the Engine module.
  if (entry->mPrerequisite && !ZFBuildModuleTypes(entry->mPrerequisite()))
  {
    std::fprintf(stderr, "zotypegen: the types %s builds on do not match their compiled layout\n",
                 moduleName.c_str());
    return 1;
  }
  ZOContainer* container = ZFBuildModuleTypes(entry->mTypes());
  if (!container)
  {
    std::fprintf(stderr, "zotypegen: the types of %s do not match their compiled layout\n",
                 moduleName.c_str());
    return 1;
  }
  // Ties the container's ID to the output path before the save, because Save is given no path of
  // its own.
  manager->SetContainerFileName(container->mID, ZUString(Wide(outPath.string()).c_str()));
  container->SetFlags(EOF_IsLoadedForEditing);
  if (!container->Save(EFSM_UpdatingContainers))
  {
    std::fprintf(stderr, "zotypegen: %s could not be written\n", outPath.string().c_str());
    return 1;
  }
  // Reached only after a successful save, so a failed build leaves an earlier cooked file
  // untouched. Without overwrite_existing, copy_file would report an error whenever that file
  // already exists, as it does on a rebuild.
  if (!std::filesystem::copy_file(outPath, cooked, std::filesystem::copy_options::overwrite_existing, error))
  {
    std::fprintf(stderr, "zotypegen: %s could not be copied to %s\n", outPath.string().c_str(),
                 cooked.c_str());
    return 1;
  }
  ZFDestroyFileManager();
  return 0;
}
