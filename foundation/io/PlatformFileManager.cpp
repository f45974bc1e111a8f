/*
 * Holds the platform-independent half of file access. The constructor registers the manager, Init
 * derives the folders from the virtual GetExecutableFolder, and BuildContainerFileTable scans the
 * object folders so that GetContainerFileName can answer from memory. A rebuild starts from an
 * empty table, so an entry put in by SetContainerFileName is lost unless the scan finds it again.
 */
#include "foundation/io/PlatformFileManager.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/ZarnithStream.h"

ZUPlatformFileManager* gFileManager = nullptr;
// Set by the renderer during its PS3 material-usage pass.
int32 gIsCachingForPS3 = 0;

ZUPlatformFileManager::ZUPlatformFileManager()
{
  ZFAssert(gFileManager == 0);
  gFileManager = this;
}

ZUPlatformFileManager::~ZUPlatformFileManager()
{
  // Leaves the pointer alone when it names another manager. This base destructor runs last, so a
  // derived destructor still finds gFileManager set.
  if (gFileManager == this)
    gFileManager = nullptr;
}

void ZFDestroyFileManager()
{
  delete gFileManager;
  gFileManager = nullptr;
}

void ZUPlatformFileManager::SetWorkingFolder(ZUString)
{
}

bool ZUPlatformFileManager::CreateFolder(const ZChar*)
{
  return false;
}

uint32 ZUPlatformFileManager::GetFileSize(const ZChar* inFileName)
{
  ZUFileInputStream* stream = OpenFileForReading(inFileName);
  if (!stream)
    return 0;
  uint32 size = stream->mSize;
  delete stream;
  return size;
}

uint32 ZUPlatformFileManager::GetFileTime(const ZChar* inFileName)
{
  ZUFileInputStream* stream = OpenFileForReading(inFileName);
  if (!stream)
    return 0;
  uint32 time = uint32(stream->GetFileTime());
  delete stream;
  return time;
}

ZUString ZUPlatformFileManager::GetScreenShotFolder()
{
  ZFAssert(false);
  return ZUString(u"");
}

void ZUPlatformFileManager::Init(const ZChar* inGameName)
{
  mGameName = ZUString(inGameName);
  mRootFolder = GetExecutableFolder();
  SetWorkingFolder(mRootFolder);
  // Root folder "C:\Foo\Binaries" and game name "Bar" give "C:\Foo\Binaries\..\BarGame"; the ".."
  // stays in the text.
  mGameFolder = ZUString::Format(u"%ls\\..\\%lsGame", mRootFolder.GetCString(), mGameName.GetCString());
}

ZUString ZUPlatformFileManager::GetFileNameWithoutExtension(const ZUString& inPath)
{
  ZUString name;
  inPath.GetFileNamePart(name);
  // Only the last dot counts: "A.b.dat" gives "A.b", and ".dat" gives an empty name.
  const ZChar* dot = name.FindLast(u".");
  if (!dot)
    return name;
  return ZUString(name.GetCString(), int32(dot - name.GetCString()));
}

void ZUPlatformFileManager::BuildContainerFileTable(bool inWarn)
{
  mContainerFileTable.Clear();

  ZUArray<ZUString> files;
  FindFiles(files, GetEngineObjectFolder().GetCString(), u"*", 6, EFFK_Files);
  FindFiles(files, GetGameObjectFolder().GetCString(), u"*", 6, EFFK_Files);

  for (int32 i = 0; i < files.GetLength(); ++i)
  {
    const ZUString& path = files[i];
    // What a failed or interrupted save left behind is no container; the next save of its
    // container writes it anew.
    ZUString extension;
    if (path.GetExtension(extension) == u"tmpsave")
      continue;
    ZUString name = GetFileNameWithoutExtension(path);
    // While caching, the PS3 file is filed under the name PC-Materials and the real PC file is
    // skipped, so a lookup of PC-Materials returns the PS3 one. Otherwise the PS3 file is listed
    // only in the editor, under its own name.
    if (gIsCachingForPS3)
    {
      if (name == u"PC-Materials")
        continue;
      if (name == u"PS3-Materials")
        name = ZUString(u"PC-Materials");
    }
    else if (name == u"PS3-Materials" && !gIsEditor)
    {
      continue;
    }

    ZUID id(name.GetCString(), 1);
    // The first file found for a name wins, so the order of the two FindFiles calls matters.
    if (!mContainerFileTable.Contains(id))
      mContainerFileTable.Set(id, path);
    else if (inWarn)
      ZFShowMessage(u"Too many files for container '%ls'.  Will ignore file '%ls'", id.GetName(),
                    path.GetCString());
  }
}

ZUString ZUPlatformFileManager::GetContainerFileName(const ZUID& inContainerID) const
{
  ZUString path;
  mContainerFileTable.Get(inContainerID, path);
  return path;
}

void ZUPlatformFileManager::SetContainerFileName(const ZUID& inContainerID, const ZUString& inPath)
{
  mContainerFileTable.Set(inContainerID, inPath);
}

void ZUPlatformFileManager::ShowReadError()
{
  ZFFatalError(u"Error trying to read file!  Game will now exit.");
}
