#include "windows/files/WindowsFileManager.h"

#include <string>
#include <vector>

#include "compat/CompatFile.h"
#include "compat/CompatSystem.h"
#include "compat/CompatText.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/ZarnithStream.h"
#include "windows/files/WindowsFile.h"

int32 gUseCookedFolder = 0;

namespace
{
ZFFileDialogResponder sDialogResponder = nullptr;
std::u16string sRootFolderOverride;

constexpr int32 kDialogBufferLength = 512;
constexpr int32 kFullPathLength = 1024;
constexpr int32 kModuleNameLength = 2048;

// The executable's full path, as the host reports it; 0 when it cannot.
int32 GetModuleFileNameW(void* inModule, ZChar* outBuffer, int32 inBufferLength)
{
  (void)inModule;
  std::u16string path = CFGetExecutablePath();
  if (path.empty() || int32(path.size()) >= inBufferLength)
    return 0;
  for (size_t i = 0; i < path.size(); ++i)
    outBuffer[i] = path[i];
  outBuffer[path.size()] = 0;
  return int32(path.size());
}

// description, 0, pattern, 0 for each filter, then another 0.
std::u16string FilterText(const ZUArray<ZUFileDialogFilter>* inFilters)
{
  std::u16string text;
  if (!inFilters)
  {
    text.append(u"All Files", 9).push_back(0);
    text.append(u"*.*", 3).push_back(0);
  }
  else
  {
    for (int32 i = 0; i < inFilters->GetLength(); ++i)
    {
      const ZUFileDialogFilter& filter = (*inFilters)[i];
      text.append(filter.mDescription.GetCString()).push_back(0);
      text.append(filter.mPattern.GetCString()).push_back(0);
    }
  }
  text.push_back(0);
  return text;
}

// ZARNITH_ROOT_FOLDER names the root of a tree laid out as the program's own (VelmoraGame,
// Zarnith, Log and bin): a run on a tree of its own (a test's Config, logs and data). The
// executable's folder, from which the file manager finds everything else, is that tree's bin.
// The name is made absolute now, since the executable's folder becomes the working folder. A
// tree that cannot serve the run stops it with one line and status 1: running on the
// executable's tree instead would write logs and saves where the caller did not ask.
void StopForRootFolder(const std::u16string& inText)
{
  ZFWriteErrorLine(inText.c_str());
  ZFExit(1);
}

void ReadRootFolderOverride(const ZChar* inGameName)
{
  const char* text = ZCompatGetEnv("ZARNITH_ROOT_FOLDER");
  if (!text || !*text)
    return;
  const std::u16string named = CFUtf8ToWide(text);
  std::u16string full = CFGetFullPath(named.c_str());
  // Without a final separator, as the executable's folder is given.
  while (full.size() > 1 && full.back() == u'\\')
    full.pop_back();
  std::vector<CFFolderEntry> entries;
  if (full.empty() || !CFListFolder(full.c_str(), u"*", entries))
    StopForRootFolder(u"ZARNITH_ROOT_FOLDER names no folder: '" + named + u"'");
  // The game's data: the game folder (Config, containers) and the engine's containers.
  std::u16string missing;
  const std::u16string gameFolder = std::u16string(inGameName ? inGameName : u"") + u"Game";
  for (const std::u16string& folder : {gameFolder, std::u16string(u"Zarnith")})
  {
    std::vector<CFFolderEntry> inside;
    if (!CFListFolder((full + u"\\" + folder).c_str(), u"*", inside))
      missing += (missing.empty() ? u"" : u" and ") + folder;
  }
  if (!missing.empty())
    StopForRootFolder(u"ZARNITH_ROOT_FOLDER names '" + named + u"', which has no game data: no folder " + missing);
  ZFSetRootFolderOverride((full + u"\\bin").c_str());
}
}  // namespace

void ZFSetFileDialogResponder(ZFFileDialogResponder inResponder)
{
  sDialogResponder = inResponder;
}

void ZFSetRootFolderOverride(const ZChar* inRootFolder)
{
  sRootFolderOverride = inRootFolder ? inRootFolder : u"";
}

void ZFCreateFileManager(const ZChar* inGameName)
{
  // An override set in code (tests in this process) comes before the environment's.
  if (sRootFolderOverride.empty())
    ReadRootFolderOverride(inGameName);
  ZUWindowsFileManager* manager =
      new ZUWindowsFileManager(sRootFolderOverride.empty() ? nullptr : sRootFolderOverride.c_str());
  manager->Init(inGameName);
}

ZUWindowsFileManager::ZUWindowsFileManager(const ZChar* inRootFolder)
{
  if (inRootFolder)
    mRootFolderOverride = ZUString(inRootFolder);
}

bool ZUWindowsFileManager::UsesCookedData()
{
  return gUseCookedFolder != 0 && gIsCachingMaterialUsage == 0;
}

void ZUWindowsFileManager::SetWorkingFolder(ZUString inFolder)
{
  CFSetWorkingFolder(inFolder.GetCString());
}

ZUFileInputStream* ZUWindowsFileManager::OpenFileForReading(const ZChar* inFileName)
{
  HANDLE file = ZFWinOpenFileForReading(inFileName);
  if (file == ((HANDLE)(LONG_PTR)-1))
    return nullptr;
  return new ZUFileInputStream(file, inFileName);
}

ZUFileOutputStream* ZUWindowsFileManager::OpenFileForWriting(const ZChar* inFileName,
                                                             uint32 inCreateOuputFlags)
{
  ZFAssert((inCreateOuputFlags & ECOF_DontDeleteBeforeWriting) == 0);
  // Readers are never held off on this host; every writer takes the file's lock, so a file
  // being written is never opened for writing a second time.
  HANDLE file = ZFWinOpenFileForWriting(inFileName);
  if (file == ((HANDLE)(LONG_PTR)-1))
  {
    ZFPrintf(gTextWriter, u"Error writing file %ls: %d", inFileName, CFGetLastError());
    return nullptr;
  }
  return new ZUFileOutputStream(file, inFileName);
}

bool ZUWindowsFileManager::DeleteFile(const ZChar* inFileName)
{
  return CFDeleteFile(inFileName);
}

bool ZUWindowsFileManager::CreateFolder(const ZChar* inFolder)
{
  return CFCreateFolder(inFolder);
}

bool ZUWindowsFileManager::MoveFile(const ZChar* inFrom, const ZChar* inTo, bool inReplaceExisting)
{
  return CFMoveFile(inFrom, inTo, inReplaceExisting);
}

ZUString ZUWindowsFileManager::GetFullPath(const ZChar* inFileName)
{
  std::u16string full = CFGetFullPath(inFileName);
  if (full.empty() || full.size() >= size_t(kFullPathLength))
    return ZUString();
  return ZUString(full.c_str());
}

ZUString ZUWindowsFileManager::GetExecutableFolder()
{
  if (mRootFolderOverride.GetStringLength() > 0)
    return mRootFolderOverride;

  ZChar buffer[kModuleNameLength];
  ZFAssert(::GetModuleFileNameW( 0, buffer, 2048 ));
  ZUString path(buffer);
  ZUString name;
  path.GetFileNamePart(name);
  ZUString folder;
  path.GetSubString(folder, 0, path.GetStringLength() - name.GetStringLength() - 1);
  if (folder.GetStringLength() > 0)
    folder[0] = ZFToUpper(folder[0]);
  return folder;
}

void ZUWindowsFileManager::FindFiles(ZUArray<ZUString>& outFiles, const ZChar* inFolder,
                                     const ZChar* inPattern, int32 inDepth, int32 inKind)
{
  ZUString folder(inFolder);
  int32 length = folder.GetStringLength();
  if (length > 0 && folder[length - 1] == u'\\')
    ZUString(inFolder).GetSubString(folder, 0, length - 1);

  std::vector<CFFolderEntry> entries;
  CFListFolder(folder.GetCString(), inPattern, entries);
  for (const CFFolderEntry& entry : entries)
  {
    if (entry.mName.empty() || entry.mName[0] == u'.')
      continue;
    // A host name that holds a backslash (a folder separator in engine paths) or bytes that
    // are not UTF-8 (they became U+FFFD) names a different file once it goes back to the
    // host: listing it would hand out a path that cannot be opened again.
    if (entry.mName.find(u'\\') != std::u16string::npos ||
        CFWideToUtf8(entry.mName.c_str()) != entry.mHostName)
    {
      ZFPrintf(gTextWriter, u"FindFiles: skipping %ls\\%ls, its name does not convert back to the host's",
               folder.GetCString(), entry.mName.c_str());
      continue;
    }
    ZUString path = ZUString::Format(u"%ls\\%ls", folder.GetCString(), entry.mName.c_str());
    if (entry.mIsFolder && inDepth > 0)
      FindFiles(outFiles, path.GetCString(), inPattern, inDepth - 1, inKind);
    if (inKind == EFFK_FilesAndFolders || (inKind == EFFK_Files && !entry.mIsFolder) ||
        (inKind == EFFK_Folders && entry.mIsFolder))
      outFiles.Append(path);
  }
}

ZUString ZUWindowsFileManager::GetCompiledScriptFileName(const ZChar* inName)
{
  if (UsesCookedData())
    return ZUString::Format(u"%ls\\CookedForPC\\CompiledScript\\%ls.zo", mGameFolder.GetCString(), inName);
  return ZUString::Format(u"%ls\\ObjectFiles\\CompiledScript\\%ls.zo", mGameFolder.GetCString(), inName);
}

ZUString ZUWindowsFileManager::GetGameObjectFolder()
{
  if (UsesCookedData())
    return ZUString::Format(u"%ls\\CookedForPC", mGameFolder.GetCString());
  return ZUString::Format(u"%ls\\ObjectFiles", mGameFolder.GetCString());
}

ZUString ZUWindowsFileManager::GetObjectFilePath(const ZChar* inName)
{
  return ZUString::Format(u"%ls\\ObjectFiles\\%ls", mGameFolder.GetCString(), inName);
}

ZUString ZUWindowsFileManager::GetLogFilePath(const ZChar* inName)
{
  return ZUString::Format(u"%ls\\..\\Log\\%ls", mGameFolder.GetCString(), inName);
}

ZUString ZUWindowsFileManager::GetGameContainerFileName(const ZChar* inName)
{
  if (UsesCookedData())
    return ZUString::Format(u"%ls\\CookedForPC\\%ls.zo", mGameFolder.GetCString(), inName);
  return ZUString::Format(u"%ls\\ObjectFiles\\%ls.zo", mGameFolder.GetCString(), inName);
}

ZUString ZUWindowsFileManager::GetTempFilePath(const ZChar* inName)
{
  return ZUString::Format(u"%ls\\Temp\\%ls", mRootFolder.GetCString(), inName);
}

ZUString ZUWindowsFileManager::GetScreenShotFolder()
{
  return ZUString::Format(u"%ls\\ScreenShots", mGameFolder.GetCString());
}

ZUString ZUWindowsFileManager::GetPlatformConfigFolder()
{
  return ZUString::Format(u"%ls\\Config\\PC", mGameFolder.GetCString());
}

ZUString ZUWindowsFileManager::GetConfigFilePath(const ZChar* inName)
{
  return ZUString::Format(u"%ls\\Config\\%ls", mGameFolder.GetCString(), inName);
}

ZUString ZUWindowsFileManager::GetDefaultConfigFilePath(const ZChar* inName)
{
  return ZUString::Format(u"%ls\\Config\\%ls", mGameFolder.GetCString(), inName);
}

ZUString ZUWindowsFileManager::GetEngineObjectFolder()
{
  if (UsesCookedData())
    return ZUString::Format(u"%ls\\..\\Zarnith\\CookedForPC", mRootFolder.GetCString());
  return ZUString::Format(u"%ls\\..\\Zarnith\\ObjectFiles", mRootFolder.GetCString());
}

ZUString ZUWindowsFileManager::GetScriptSourceFolder(const ZChar* inName)
{
  return ZUString::Format(u"%ls\\..\\Dev\\Src\\%ls\\Script", mRootFolder.GetCString(), inName);
}

ZUString ZUWindowsFileManager::GetShaderCodePath(const ZChar* inName)
{
  return ZUString::Format(u"%ls\\..\\Zarnith\\ShaderCode\\%ls", mRootFolder.GetCString(), inName);
}

bool ZUWindowsFileManager::ShowSaveDialog(ZUString& ioPath, const ZChar* inDefaultExtension,
                                          const ZUArray<ZUFileDialogFilter>* inFilters, int32)
{
  if (!sDialogResponder)
    return false;
  ZChar buffer[kDialogBufferLength] = {};
  // A proposed name too long for the dialog is not proposed.
  if (ioPath.GetStringLength() < kDialogBufferLength)
    ZFStrNCopy(buffer, kDialogBufferLength, ioPath.GetCString(), ioPath.GetStringLength());
  std::u16string filter = FilterText(inFilters);
  int32 filterIndex = 1;
  if (!sDialogResponder(true, filter.c_str(), buffer, kDialogBufferLength, &filterIndex, 0))
    return false;
  buffer[kDialogBufferLength - 1] = 0;
  ZUString chosen(buffer);
  // Names typed without an extension get the default one, as the system dialog does.
  ZUString name;
  chosen.GetFileNamePart(name);
  if (inDefaultExtension && inDefaultExtension[0] && name.Find(u".") == -1)
    chosen = ZUString::Format(u"%ls.%ls", chosen.GetCString(), inDefaultExtension);
  ioPath = chosen;
  return true;
}

bool ZUWindowsFileManager::ShowOpenDialog(ZUString& outPath, const ZUArray<ZUFileDialogFilter>* inFilters,
                                          uint32 inFlags, int32* outFilterIndex, const ZChar*)
{
  if (!sDialogResponder)
    return false;
  ZChar buffer[kDialogBufferLength] = {};
  std::u16string filter = FilterText(inFilters);
  int32 filterIndex = 1;
  if (!sDialogResponder(false, filter.c_str(), buffer, kDialogBufferLength, &filterIndex, inFlags))
    return false;
  buffer[kDialogBufferLength - 1] = 0;
  ZUString path(buffer);
  if (inFlags & EODF_FolderOfSelection)
  {
    // A single selection is one full path; several start with their folder alone.
    ZUString name;
    path.GetFileNamePart(name);
    int32 end = path.GetStringLength();
    bool several = end + 1 < kDialogBufferLength && buffer[end + 1] != 0;
    if (!several)
      ZUString(buffer).GetSubString(path, 0, end - name.GetStringLength() - 1);
  }
  outPath = path;
  if (outFilterIndex)
    *outFilterIndex = filterIndex > 0 ? filterIndex - 1 : 0;
  return true;
}
