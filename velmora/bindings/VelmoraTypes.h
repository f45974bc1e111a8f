// The game module's table of compiled reflected types ("Velmora"), written by the type generator
// as a compiled-script container and checked by the game class binding. No game type is
// declared yet.
#pragma once

#include "foundation/object/TypeTable.h"

const ZCModuleTypes& ZFGetVelmoraModuleTypes();
