// The vector-graphics script host: the script world the engine makes at start-up.
#pragma once

// Creates gVGInterpreter, then gVGSpriteClass with gotoAndPlay, gotoAndStop and play, then
// gVGButtonClass (both under the global environment). Called once at start-up after the
// script classes are loaded; a second call starts a fresh world.
void ZFInitVGScript();
// Frees the script world (the instances must be gone first).
void ZFShutdownVGScript();
