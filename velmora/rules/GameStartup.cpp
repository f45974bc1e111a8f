#include "velmora/rules/GameStartup.h"

// The game's motion-blur setting comes with the renderer's post effects; nothing to set before.
void ZFGameStartupHook()
{
}
