// Two console diagnostics written to the log: how much memory the loaded objects take per class
// (as their reflected members describe it: what only pointer mirrors hold is not counted), and
// how many containers still hold an open input stream with its read buffer.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

class ZOClass;
class ZOObject;

// One class's share of the report.
struct ZUClassMemoryUsage
{
  ZOClass* mClass;
  ZUString mName;
  int32 mTotalBytes;
  int32 mObjectCount;
};

// The report for every live object (null), the objects inside a container, the objects of a
// class and its subclasses, or the size of one object. Classes totalling 2048 bytes or less
// are summed in one line.
void ZFDumpMemoryUsage(ZOObject* inTarget);

// Counts the containers holding an open input stream, 512 KB for each allocated read buffer.
void ZFDumpStreamBufferSize();

// Console command "DUMPMEMORYUSAGE [<object path>]", given the text after the command word:
// no word reports every object; a path that names nothing logs "Unable to find object %ls".
void ZFConsoleDumpMemoryUsage(const ZChar* inArguments);
