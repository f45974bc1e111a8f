// The game module's table of compiled reflected types ("Velmora"), written by the type generator
// as a compiled-script container and checked by the game class binding. Its classes derive
// from the engine's, so the engine's types are bound first.
#pragma once

#include "foundation/object/TypeTable.h"

const ZCModuleTypes& ZFGetVelmoraModuleTypes();
