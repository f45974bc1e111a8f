#include "FoundationInit.h"

#include "CRC.h"
#include "Clock.h"
#include "PlatformThreadManager.h"
#include "TrigTables.h"
#include "ZUID.h"

int32 gIsEditor = 0;
int32 gIsOkToCreateObjects = 0;
int32 gShouldMarkOldGeneration = 0;
int32 gDeferPostLoad = 0;

void ZFInitFoundation(const ZChar* /*inCommandLine*/)
{
  // Order matters: identifiers hash with the CRC table, and the clock needs the counter rate.
  ZFInitPlatform();
  ZFInitCRCTable();
  ZFInitTrigTables();
  ZFInitIDTable();
  ZFCreateThreadManager();
  gThreadManager->CreateManagerLock();
}

void ZFShutdownFoundation()
{
  ZFDestroyThreadManager();
  ZFShutdownIDTable();
  ZFFreeTrigTables();
}
