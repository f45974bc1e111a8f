// The file manager on the host's files and folders.
#pragma once

#include "foundation/io/PlatformFileManager.h"

// Answers a file dialog in place of a person (there is no display to show one on). inFilter
// is the dialog's filter text: description, 0, pattern, 0 for each filter, then another 0.
// ioBuffer holds inBufferLength characters: the proposed name for a save dialog, zeros for
// an open dialog; an answer puts the chosen path there (for several files: the folder, 0,
// each name, 0, then another 0). ioFilterIndex is the 1-based filter in use. Returns true
// when the choice is confirmed.
typedef bool (*ZFFileDialogResponder)(bool inIsSave, const ZChar* inFilter, ZChar* ioBuffer,
                                      int32 inBufferLength, int32* ioFilterIndex, uint32 inFlags);
// Null (the default) cancels every dialog.
void ZFSetFileDialogResponder(ZFFileDialogResponder inResponder);

// Root folder for the file manager that ZFCreateFileManager makes, in place of the
// executable's folder (tests run the foundation start-up on a temporary tree). Null: the
// executable's folder. When none is set, ZFCreateFileManager reads the environment variable
// ZARNITH_ROOT_FOLDER, if any: the root of another tree (made absolute), whose bin then stands
// for the executable's folder. A name that is no readable folder, or a folder without the
// game's data (the game folder and Zarnith), ends the process with one line on standard error
// and status 1.
void ZFSetRootFolderOverride(const ZChar* inRootFolder);

// [Game] UseCookedFolder of the Config file, stored by engine start-up once the ini files are
// read; the cooked folders are used while it is set and material usage is not being cached.
extern int32 gUseCookedFolder;

class ZUWindowsFileManager : public ZUPlatformFileManager
{
public:
  // inRootFolder replaces the executable's folder (tests run on a temporary tree).
  explicit ZUWindowsFileManager(const ZChar* inRootFolder = nullptr);

  void SetWorkingFolder(ZUString inFolder) override;
  ZUFileInputStream* OpenFileForReading(const ZChar* inFileName) override;
  ZUFileOutputStream* OpenFileForWriting(const ZChar* inFileName, uint32 inCreateOuputFlags) override;
  bool DeleteFile(const ZChar* inFileName) override;
  bool CreateFolder(const ZChar* inFolder) override;
  ZUString GetExecutableFolder() override;
  void FindFiles(ZUArray<ZUString>& outFiles, const ZChar* inFolder, const ZChar* inPattern, int32 inDepth,
                 int32 inKind) override;
  ZUString GetCompiledScriptFileName(const ZChar* inName) override;
  ZUString GetGameObjectFolder() override;
  ZUString GetObjectFilePath(const ZChar* inName) override;
  ZUString GetLogFilePath(const ZChar* inName) override;
  ZUString GetGameContainerFileName(const ZChar* inName) override;
  ZUString GetTempFilePath(const ZChar* inName) override;
  ZUString GetScreenShotFolder() override;
  ZUString GetPlatformConfigFolder() override;
  ZUString GetConfigFilePath(const ZChar* inName) override;
  ZUString GetDefaultConfigFilePath(const ZChar* inName) override;
  ZUString GetEngineObjectFolder() override;
  ZUString GetScriptSourceFolder(const ZChar* inName) override;
  ZUString GetShaderCodePath(const ZChar* inName) override;
  ZUString GetFullPath(const ZChar* inFileName) override;
  bool ShowSaveDialog(ZUString& ioPath, const ZChar* inDefaultExtension,
                      const ZUArray<ZUFileDialogFilter>* inFilters, int32 inIgnored) override;
  bool ShowOpenDialog(ZUString& outPath, const ZUArray<ZUFileDialogFilter>* inFilters, uint32 inFlags,
                      int32* outFilterIndex, const ZChar* inInitialFolder) override;
  bool MoveFile(const ZChar* inFrom, const ZChar* inTo, bool inReplaceExisting) override;

private:
  static bool UsesCookedData();

  ZUString mRootFolderOverride;
};
