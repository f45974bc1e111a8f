#include "velmora/rules/GameStartup.h"

#include "velmora/bindings/VelmoraDataTypeLoader.h"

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

// The game's motion-blur setting comes with the renderer's post effects; nothing to set before.
void ZFGameStartupHook()
{
}
