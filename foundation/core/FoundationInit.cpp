#include "foundation/core/FoundationInit.h"

#include "foundation/platform/PlatformFunctions.h"

#include "foundation/core/CRC.h"
#include "foundation/core/Clock.h"
#include "foundation/core/LogWriters.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/math/TrigTables.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/Reflection.h"
#include "foundation/platform/CompatibilityLayerSupport.h"

// Ranked with the other foundation texts (foundation/math/ZarnithConstants.cpp), so it is built
// and destroyed at a fixed place.
ZSTATIC_INIT(ESIO_GlobalStrings) ZUString gCommandLine;

int32 gIsEditor = 0;
int32 gIsOkToCreateObjects = 0;
int32 gShouldMarkOldGeneration = 0;
int32 gDeferPostLoad = 0;

void ZFInitFoundation(const ZChar* inCommandLine, const ZChar* inGameName)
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
  ZFCreateFileManager(inGameName);
  InitLogs();
  ZFPrintf(gTextWriter, u"[%f] InitLogs() done", double(ZFGetTimeFloat()));
  gIniCache.LoadConfigFolder(ZFGetPlatformLanguage());
  ZFSetRunLogMaxBytes(gIniCache.GetInt(u"Config", u"Log", u"MaxRunLogBytes", ZUFileTextWriter::kDefaultMaxBytes));
  ZFPrintf(gTextWriter, u"[%f] ini files loaded", double(ZFGetTimeFloat()));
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
