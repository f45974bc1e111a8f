// What fills the material usage table: the scan of live objects (meshes, mesh donks, sprite
// donks, particle units, user-interface elements), the caching pass over every sector container
// ("cacheshaderusage" on the command line) and the refresh after an editor save. They read
// classes of several floors below the world, so they live here; the table (engine/render)
// reaches the scan through gMaterialUsageScanHook, which ZFInstallMaterialUsageScan sets.
#pragma once

#include "foundation/core/ZUString.h"

class ZOObject;
struct ZCMaterialUsageTable;

// Sets gMaterialUsageScanHook; start-up calls it once.
void ZFInstallMaterialUsageScan();

// Adds one object's usage to the table: the first matching class row wins; null materials are
// skipped and a derived material counts under its parent. True when a row matched.
bool ZFScanObjectMaterialUsage(ZCMaterialUsageTable& ioTable, ZOObject* inObject);
// Every live object (garbage skipped).
void ZFScanLoadedObjectsMaterialUsage(ZCMaterialUsageTable* ioTable);

// Whether the caching pass takes a container by its file path: under "ObjectFiles\Sectors" and
// in none of the test, old-map, non-skirmish, shader-table and terrain places (case-sensitive).
bool ZFIsTakenByUsageCaching(const ZUString& inPath);

// Load, scan, save and delete a table; logs the seconds the caller's save paid for it. The
// container is not used: the scan covers every live object.
void ZFCacheShaderUsageForContainer(ZOObject* inContainer);
// The caching pass over every sector container; inPlatformOptions is read for
// "platform=<name>" (letter case ignored; PS3 takes the PS3 material container).
void ZFCacheShaderUsage(const ZUString& inPlatformOptions);
