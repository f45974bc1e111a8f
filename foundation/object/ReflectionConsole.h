// The object model's console commands, the last interpreter of the console chain. A line is
// taken when its first word (compared after toupper, so "delete" is "DELETE") is one of:
//   DELETE <path>               flags the object and everything inside it as garbage; asks first
//                               (OK/Cancel) when anything still refers to it
//   LOAD [<container>]          loads a container fully; without a name the user picks a .zo file
//   UNLOAD <container>          drops the container's loaded state and collects garbage
//   SAVE <container>            saves it as the user asked
//   SAVEALL                     saves every container that needs it
//   GET <object> <member path>  logs the member's value as text
//   SET <object> <member path> <value...>  sets it from the rest of the line
//   QUIT, Q                     asks the program to quit
//   OBJECTCOUNT                 logs "ObjectCount: %i"
// A taken line returns 1 whatever became of it (a missing argument or object does nothing);
// any other line returns 0 and changes nothing.
//
// These commands reach every object, load and save containers and quit the program: only
// console input typed on this machine may be handed here, never chat, remote calls or any
// "command" text that arrives over the network.
//
// The engine object serves the other diagnostics of this module itself: "GC" runs
// ZFCollectGarbage and "TGC" ZFCollectGarbageInSteps (GarbageCollecting.h), "GETPATHTOROOT" and
// "GETALLREFS" ZFConsoleGetPathToRoot and ZFConsoleGetAllRefs (ReferenceSearch.h),
// "DUMPMEMORYUSAGE" and "DUMPSTREAMBUFFERSIZE" ZFConsoleDumpMemoryUsage and
// ZFDumpStreamBufferSize (foundation/core/MemoryUsageReport.h).
#pragma once

#include "foundation/core/ZarnithTypes.h"

int ZFExecuteReflectionCommand(const ZChar* inLine);
