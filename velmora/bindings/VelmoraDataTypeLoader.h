// The game module's class binding: the same as the engine's, for the game's types. Runs after
// the engine's.
#pragma once

void VelmoraDataTypeLoader();
