// Game flow: starting the configured next game (engine/world/GameConfiguration.h) and the
// return to the start sector. The games found on the local network or online are the
// session's (engine/session/LanDiscovery.h).
#pragma once

#include "engine/world/GameConfiguration.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// Starts the configured game (the main loop calls it while mShouldLoadNow is set): a host
// keeping its clients first waits, frame after frame, until they have left; then the world is
// unloaded and the sector is loaded as host, joined as a client, or loaded as a local game.
void ZFLoadNextGame(ZOGameConfiguration* ioNextGame);
// Sets up the return to the start sector ([Game] StartSector): postponed by 10 frames while
// a threaded load runs; otherwise the peers are told this machine leaves, the network is
// dropped and the start sector is set to load (mShouldLoadNow), each local player's settings
// saved first; a front end already loaded jumps its menu graphic back to the main menu instead.
void ZFReturnToStartSector(ZOGameConfiguration* ioNextGame);
