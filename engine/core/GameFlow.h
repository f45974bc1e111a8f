// Game flow: starting the configured next game (engine/world/GameConfiguration.h), the return
// to the start sector, and the games found on the local network or online.
#pragma once

#include "engine/world/GameConfiguration.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// One game found by the LAN discovery or the online search.
#define ZOFOUNDGAME_MEMBERS(X)                                      \
  X(Member, ZUString, mSectorName, ZREFL_PRIM(String), 0x0)            \
  X(Member, uint64, mRoomId, ZREFL_PRIM(QWord), 0x0)                   \
  X(Member, int32, mMultiplayerMode, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZUString, mHostName, ZREFL_PRIM(String), 0x0)              \
  X(Member, int32, mHostPort, ZREFL_PRIM(Int), 0x0)                    \
  X(Member, int32, mSneakyPort, ZREFL_PRIM(Int), 0x0)                  \
  X(Member, ZUString, mIPAddress, ZREFL_PRIM(String), 0x0)             \
  X(Member, int32, mHasRoomPassword, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, ZUArray<uint8>, mKeyData, ZREFL_PRIM(Byte), 0x0)           \
  X(Member, int32, mLatency, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, int32, mOriginalSearchResultIndex, ZREFL_PRIM(Int), 0x0)   \
  X(Member, ZUString, mPlayerDisplay, ZREFL_PRIM(String), 0x0)         \
  X(Member, float, mLastBroadcastReceivedTime, ZREFL_PRIM(Float), 0x0) \
  X(Member, int32, mMultiplayerType, ZREFL_PRIM(Int), 0x0)             \
  X(Member, int32, mIsValid, ZREFL_PRIM(Bool), 0x0)

class ZOFoundGame : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOFOUNDGAME_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOFoundGame)
};

// Starts the configured game (the main loop calls it while mShouldLoadNow is set): a host
// keeping its clients first waits, frame after frame, until they have left; then the world is
// unloaded and the sector is loaded as host, joined as a client, or loaded as a local game.
void ZFLoadNextGame(ZOGameConfiguration* ioNextGame);
// Sets up the return to the start sector ([Game] StartSector): postponed by 10 frames while
// a threaded load runs; otherwise the peers are told this machine leaves, the network is
// dropped and the start sector is set to load (mShouldLoadNow). The front end's movie jump
// and the saving of local players' settings come with the user interface and the settings.
void ZFReturnToStartSector(ZOGameConfiguration* ioNextGame);
