// The engine's one door to files and folders: streams on files, the paths of the program's
// well-known folders and files, and the table that says which file holds each container.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/Map.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

class ZUFileInputStream;
class ZUFileOutputStream;

// Flags of OpenFileForWriting.
enum ECreateOutputFlags
{
  ECOF_DontDeleteBeforeWriting = 0x1,  // not supported: a file opened for writing is made anew
  ECOF_ShareRead = 0x2,                // others may read the file while it is written
};

// Kinds of entries FindFiles lists.
enum EFindFilesKind
{
  EFFK_Files = 0,
  EFFK_FilesAndFolders = 1,
  EFFK_Folders = 2,
};

// Flags of ShowOpenDialog.
enum EOpenDialogFlags
{
  EODF_FolderOfSelection = 0x1,
  EODF_MultipleFiles = 0x2,
};

struct ZUFileDialogFilter
{
  ZUString mDescription;
  ZUString mPattern;
};

class ZUPlatformFileManager
{
public:
  // Becomes gFileManager; only one manager exists.
  ZUPlatformFileManager();
  virtual ~ZUPlatformFileManager();

  virtual void SetWorkingFolder(ZUString inFolder);
  // Null when the file cannot be opened.
  virtual ZUFileInputStream* OpenFileForReading(const ZChar* inFileName) = 0;
  // Creates the file anew; null on failure.
  virtual ZUFileOutputStream* OpenFileForWriting(const ZChar* inFileName, uint32 inCreateOuputFlags) = 0;
  virtual bool DeleteFile(const ZChar* inFileName) = 0;
  virtual bool CreateFolder(const ZChar* inFolder);
  // 0 when the file cannot be opened.
  virtual uint32 GetFileSize(const ZChar* inFileName);
  // Last write time in seconds from 2000-09-26 00:00 UTC (low 32 bits); 0 when the file
  // cannot be opened.
  virtual uint32 GetFileTime(const ZChar* inFileName);
  virtual ZUString GetExecutableFolder() = 0;
  // Appends "folder\name" for each entry matching the pattern (names starting with '.'
  // never), searching subfolders down to inDepth levels.
  virtual void FindFiles(ZUArray<ZUString>& outFiles, const ZChar* inFolder, const ZChar* inPattern,
                         int32 inDepth, int32 inKind) = 0;
  virtual ZUString GetCompiledScriptFileName(const ZChar* inName) = 0;
  virtual ZUString GetGameObjectFolder() = 0;
  virtual ZUString GetObjectFilePath(const ZChar* inName) = 0;
  virtual ZUString GetLogFilePath(const ZChar* inName) = 0;
  virtual ZUString GetGameContainerFileName(const ZChar* inName) = 0;
  virtual ZUString GetTempFilePath(const ZChar* inName) = 0;
  virtual ZUString GetScreenShotFolder();
  virtual ZUString GetPlatformConfigFolder() = 0;
  virtual ZUString GetConfigFilePath(const ZChar* inName) = 0;
  virtual ZUString GetDefaultConfigFilePath(const ZChar* inName) = 0;
  virtual ZUString GetEngineObjectFolder() = 0;
  virtual ZUString GetScriptSourceFolder(const ZChar* inName) = 0;
  virtual ZUString GetShaderCodePath(const ZChar* inName) = 0;
  // Absolute form of a name; empty when it cannot be made.
  virtual ZUString GetFullPath(const ZChar* inFileName) = 0;
  // True and the chosen path when the user confirms; the path is unchanged otherwise.
  virtual bool ShowSaveDialog(ZUString& ioPath, const ZChar* inDefaultExtension,
                              const ZUArray<ZUFileDialogFilter>* inFilters, int32 inIgnored) = 0;
  virtual bool ShowOpenDialog(ZUString& outPath, const ZUArray<ZUFileDialogFilter>* inFilters, uint32 inFlags,
                              int32* outFilterIndex, const ZChar* inInitialFolder) = 0;
  virtual bool MoveFile(const ZChar* inFrom, const ZChar* inTo, bool inReplaceExisting) = 0;

  // Stores the game name and fixes the root folder, the working folder and the game folder.
  void Init(const ZChar* inGameName);
  // Maps every container identifier to its file: engine containers first, so they shadow
  // game containers of the same name.
  void BuildContainerFileTable(bool inWarn);
  // Empty when the container has no file.
  ZUString GetContainerFileName(const ZUID& inContainerID) const;
  void SetContainerFileName(const ZUID& inContainerID, const ZUString& inPath);
  static ZUString GetFileNameWithoutExtension(const ZUString& inPath);
  // Stops the program through the fatal-error routine: a file delivered fewer bytes than it
  // holds (returns only under a debugger).
  static void ShowReadError();

  ZUString mRootFolder;
  ZUString mGameFolder;
  ZUString mGameName;
  ZUMap<ZUID, ZUString> mContainerFileTable;
};

extern ZUPlatformFileManager* gFileManager;

// Set while the renderer caches material usage for the PS3 target.
extern int32 gIsCachingForPS3;

// Deletes gFileManager and clears it (foundation shutdown).
void ZFDestroyFileManager();
