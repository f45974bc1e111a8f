/*
 * Brings up the object model for the data tools, tables first and then a file manager over the
 * output folder, and names one type container per module. The two converters turn host text and
 * paths into the UTF-16 backslash form passed to that manager.
 */
#include "tools/zsectorgen/ToolStart.h"

#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/Reflection.h"
#include "windows/files/WindowsFileManager.h"

std::u16string ZFToolWide(const std::string& inText)
{
  return std::u16string(inText.begin(), inText.end());
}

std::u16string ZFToolEnginePath(const std::filesystem::path& inPath)
{
  std::u16string path = ZFToolWide(inPath.string());
  for (char16_t& c : path)
    if (c == u'/')
      c = u'\\';
  return path;
}

ZUWindowsFileManager* ZFStartToolFileManager(const std::filesystem::path& inOutFolder, const std::string& inTypesFolder)
{
  ZFInitCRCTable();
  ZFInitIDTable();
  ZFInitObjectTables();
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(ZFToolEnginePath(inOutFolder).c_str());
  manager->Init(u"Velmora");
  for (const char* module : {"Engine", "Editor", "Velmora"})
  {
    // Made absolute here, so a relative types folder is resolved against the current directory,
    // not the output folder.
    const std::filesystem::path file = std::filesystem::absolute(inTypesFolder) / (std::string(module) + ".zo");
    manager->SetContainerFileName(ZUID(ZFToolWide(module).c_str(), 1), ZUString(ZFToolEnginePath(file).c_str()));
  }
  return manager;
}
