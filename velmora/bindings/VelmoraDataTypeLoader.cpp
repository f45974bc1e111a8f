// The game module's class binding: the game's rows (VelmoraTypes.cpp) bound through the module
// binding in their own order, records and classes mixed, after the engine's. Its assertions
// report the source ".\Src\VelmoraDataTypeLoader".
#include "velmora/bindings/VelmoraDataTypeLoader.h"

#include "foundation/object/ModuleBinding.h"
#include "velmora/bindings/VelmoraTypes.h"

void VelmoraDataTypeLoader()
{
  ZFBindModule(ZFGetVelmoraModuleTypes(), ".\\Src\\VelmoraDataTypeLoader");
}

namespace
{
// Runs once the game's classes are bound; the game adds nothing there.
void GameScriptClassesLoaded()
{
}
}  // namespace

void ZFLoadGameScriptClasses()
{
  VelmoraDataTypeLoader();
  GameScriptClassesLoaded();
}
