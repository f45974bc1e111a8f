#include "FoundationInit.h"

#include "Clock.h"
#include "CompatibilityLayer.h"
#include "CRC.h"
#include "LogWriters.h"
#include "NamedObjectRegistry.h"
#include "PlatformFileManager.h"
#include "PlatformThreadManager.h"
#include "Reflection.h"
#include "TrigTables.h"
#include "ZarnithConstants.h"
#include "ZUID.h"

int32 gIsEditor = 0;
int32 gIsOkToCreateObjects = 0;
int32 gShouldMarkOldGeneration = 0;
int32 gDeferPostLoad = 0;

void ZFInitFoundation(const ZChar* inCommandLine)
{
  // Order matters: identifiers hash with the CRC table, and the clock needs the counter rate.
  ZFInitPlatform();
  ZFInitCRCTable();
  ZFInitTrigTables();
  ZFInitIDTable();
  ZFInitObjectTables();
  ZFCreateThreadManager();
  gThreadManager->CreateManagerLock();
  // The logs ask the command line whether to open a console.
  gCommandLine = ZUString(inCommandLine ? inCommandLine : u"");
  ZFCreateFileManager(u"Velmora");
  InitLogs();
  ZFPrintf(gTextWriter, u"[%f] InitLogs() done", double(ZFGetTimeFloat()));
}

void ZFShutdownFoundation()
{
  ZFDestroyLogs();
  ZFDestroyFileManager();
  // The registry's lock belongs to the thread manager.
  gNamedObjectRegistry.ReleaseLock();
  ZFDestroyThreadManager();
  ZFShutdownObjectTables();
  ZFShutdownIDTable();
  ZFFreeTrigTables();
  gCompatibilityLayerSupport.Shutdown();
}
