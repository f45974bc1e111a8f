// LAN discovery: the record of one game found on the local network or by the online search.
// The engine object's advertising and listening members are declared with the engine object
// (engine/core/Zarnith.h, under "LAN advertisement"); their bodies are in LanDiscovery.cpp.
#pragma once

#include "foundation/core/Array.h"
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
  // "mSectorName" (any case) answers the localized sector name, and "mLobbyHeader" the sector's
  // localized lobby line (arena and mode); lists show them.
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;
  ZREFL_REFLECTED_CLASS(ZOFoundGame)
};

// Online order: valid games first, then smaller latency; <0, 0 or >0 as for qsort.
int32 CompareFoundGames(const ZOFoundGame* inA, const ZOFoundGame* inB);
// LAN order: host names by code value, an absent name counting as empty text.
int32 CompareFoundGamesByHostName(const ZOFoundGame* inA, const ZOFoundGame* inB);
