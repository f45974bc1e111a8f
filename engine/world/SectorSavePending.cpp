// Stand-ins for the sector save and the editor's progress-bar threads until their own file
// lands: the save writes the spawn sector's container, the threads ask their window to close.
#include "engine/core/PlatformWindowManager.h"
#include "engine/world/Universe.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"

int32 ZOUniverse::SaveSector(bool inSaveAs)
{
  ZOContainer* container = mSpawnSector ? mSpawnSector->GetAbsoluteContainer() : nullptr;
  if (!container)
  {
    ZFPrintf(gTextWriter, u"The spawn sector has no container to save");
    return 0;
  }
  return container->Save(inSaveAs ? EFSM_UserRequestedSaveAs : EFSM_UserRequested);
}

void ZOUniverse::LoadSectorProgressBarThread(ZUPlatformThread* inThread)
{
  if (ZUPlatformWindow* window = static_cast<ZUPlatformWindow*>(inThread->mUserData))
    window->mIsCloseRequested = 1;
}

void ZOUniverse::SaveSectorProgressBarThread(ZUPlatformThread* inThread)
{
  LoadSectorProgressBarThread(inThread);
}

void ZFSetProgressBarDone(ZUPlatformWindow* inWindow)
{
  (void)inWindow;
}
