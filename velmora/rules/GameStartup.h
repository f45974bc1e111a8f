// The game module's start-up routines.
#pragma once

// The game's script classes: the game class binding (VelmoraDataTypeLoader), then the game's
// own hook after it, which has nothing to do. Start-up runs it where the game's types are loaded,
// once per process after the engine's.
void ZFLoadGameScriptClasses();

// The game module's start-up hook, run outside the editor once the first sector is chosen.
void ZFGameStartupHook();
