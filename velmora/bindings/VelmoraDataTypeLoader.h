// The game module's class binding: the same as the engine's, for the game's types. Runs after
// the engine's.
#pragma once

void VelmoraDataTypeLoader();

// The game's script classes: the game class binding, then the game's own hook after it, which has
// nothing to do. Start-up runs it where the game's types are loaded, once per process after the
// engine's.
void ZFLoadGameScriptClasses();
