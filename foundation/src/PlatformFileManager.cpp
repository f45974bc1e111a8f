/*
 * Keeps the one file manager in gFileManager and answers basic file queries through its streams.
 * The constructor claims the pointer and the destructor releases it, so a second manager can be
 * made only after the first is gone. Init has to run before the folder members are used.
 */
#include "PlatformFileManager.h"

#include "GlobalFunctions.h"
#include "ZarnithStream.h"

ZUPlatformFileManager* gFileManager = nullptr;

ZUPlatformFileManager::ZUPlatformFileManager()
{
  ZFAssert(gFileManager == 0);
  gFileManager = this;
}

ZUPlatformFileManager::~ZUPlatformFileManager()
{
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

// Opens a stream just to read its size, so 0 means either an empty file or one that could not be
// opened.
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
  // The game folder lies beside the executable's: root Bin and name Velmora give
  // Bin\..\VelmoraGame.
  mGameFolder = ZUString::Format(u"%ls\\..\\%lsGame", mRootFolder.GetCString(), mGameName.GetCString());
}

ZUString ZUPlatformFileManager::GetFileNameWithoutExtension(const ZUString& inPath)
{
  ZUString name;
  inPath.GetFileNamePart(name);
  const ZChar* dot = name.FindLast(u".");
  if (!dot)
    return name;
  // Only the last dot counts: Town.v2.zo has it at index 7, which leaves Town.v2.
  return ZUString(name.GetCString(), int32(dot - name.GetCString()));
}

void ZUPlatformFileManager::ShowReadError()
{
  ZFFatalError(u"Error trying to read file!  Game will now exit.");
}
