// Sector loading, unloading and the reset between games (see Universe.h).
#include "engine/core/Zarnith.h"
#include "engine/world/Universe.h"

int32 gIsLoadThreadInBody = 0;

void ZOUniverse::LoadSector(ZUString inName)
{
  (void)inName;
}

void ZOUniverse::LoadSectorThread(ZUPlatformThread* inThread)
{
  (void)inThread;
}

void ZOUniverse::FinishLoadingSector(ZUString inName)
{
  (void)inName;
}

bool ZOUniverse::UnloadAllSectors()
{
  return true;
}

void ZOUniverse::ResetForNewGame()
{
}

void ZOUniverse::PreserveAssetsForReload(const ZChar* inNextSectorName)
{
  (void)inNextSectorName;
}

void ZFWaitForLoadThread(int32 inMilliseconds)
{
  (void)inMilliseconds;
}

void ZOZarnith::HandleSectorFinishedLoading()
{
}

void ZOZarnith::BuildLevelContainerRequirements()
{
}
