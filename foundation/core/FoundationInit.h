// Start-up and shutdown of the foundation, and the process-wide mode flags it owns.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// The program's command line: set by ZFInitFoundation (engine start-up sets it first, for the
// words it reads before the foundation starts); the logs and the engine ask it for words.
extern ZUString gCommandLine;

// 1 when the program runs as the editor; set by engine start-up before any object exists.
extern int32 gIsEditor;
// Set by engine start-up to gIsEditor; the object model reads it when it creates objects.
extern int32 gIsOkToCreateObjects;
// Asks the main loop and sector loading to mark the collector's old generation.
extern int32 gShouldMarkOldGeneration;
// Postpones PostLoad of objects made while it is set (template donks copied into entities).
extern int32 gDeferPostLoad;

// Runs once on the main thread before anything else of the engine: the platform clock, the
// CRC and angle tables with the random seed, the identifier table, the thread manager, the
// file manager (set up with the game module's name, which the program gives), the logs and the
// ini files of the platform's language.
void ZFInitFoundation(const ZChar* inCommandLine, const ZChar* inGameName);

// The reverse, at process end.
void ZFShutdownFoundation();
