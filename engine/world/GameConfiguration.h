// The next-game configuration: which sector to play next, in which mode and network role, on
// which ports, with how many slots, and the per-mode map lists the front end chooses from. The
// world's game logic reads and fills it; starting the configured game is game flow
// (engine/core/GameFlow.h).
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// One listed sector: its container name and its number in the lists, which names the sector
// across machines.
#define ZCSECTORANDCONTEXT_MEMBERS(X)       \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0) \
  X(Member, int32, mContext, ZREFL_PRIM(Int), 0x0)

struct ZCSectorAndContext
{
  ZREFL_DECLARE_MEMBERS(ZCSECTORANDCONTEXT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCSectorAndContext)
};

// The map list of one game mode.
#define ZCSECTORSFORMODE_MEMBERS(X) \
  X(Member, ZUArray<ZCSectorAndContext>, mSectors, ZREFL_RECORD(ZCSectorAndContext), 0x0)

struct ZCSectorsForMode
{
  ZREFL_DECLARE_MEMBERS(ZCSECTORSFORMODE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCSectorsForMode)
};

// mHostType: 0 do not host, 1 and above host, 3 host an advertised local-network game.
// mMultiplayerMode: 0 deathmatch, 1 conquest, 2 assault, 3 survival, 4 none.
// mWantsToReturnToStartSector: frames to wait before returning to the start sector (0: none).
// mSearchingForContentMenu becomes a UI screen when the user interface lands.
#define ZOGAMECONFIGURATION_MEMBERS(X)                                                        \
  X(Member, ZUString, mNextSectorName, ZREFL_PRIM(String), 0x0)                               \
  X(Member, int32, mHostType, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, int32, mMultiplayerType, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, int32, mMultiplayerMode, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, int32, mPublicSlots, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, int32, mPrivateSlots, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, int32, mHasRoomPassword, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, int32, mIsSystemLink, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZUString, mIPAddress, ZREFL_PRIM(String), 0x0)                                    \
  X(Member, int32, mPort, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, int32, mSneakyPort, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZUArray<uint8>, mKeyData, ZREFL_PRIM(Byte), 0x0)                                  \
  X(Member, int32, mShouldLoadNow, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, int32, mPreserveConnectedClients, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZUArray<ZCSectorsForMode>, mSectorsForModes, ZREFL_RECORD(ZCSectorsForMode), 0x0) \
  X(Member, int32, mWantsToReturnToStartSector, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, ZOObject*, mSearchingForContentMenu, ZREFL_CLASS(ZOObject), 0x0)

class ZOGameConfiguration : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOGAMECONFIGURATION_MEMBERS)

  // A sector the host told this client to load: mMultiplayerMode becomes the mode whose map
  // list holds the name, 4 (none) when no list does.
  void AdoptSector(const ZUString& inSectorName);

  // Game flow (engine/core/GameFlow.cpp). ReturnToStartSector: ZFReturnToStartSector on this.
  void ReturnToStartSector();
  // Rebuilds the three map lists from the sections of "Config".
  void CacheSectorsForModes();
  // Slots for mMultiplayerType: 6 in all for type 1, else 12, at least one of them public.
  void ClampSlots();
  // The current mode's list, after "Any" when this machine joins (mHostType 0) a typed game.
  int32 GetSectorCount() const;
  // The null identifier for a mode without a list or an index outside it.
  ZUID GetSectorName(int32 inIndex) const;
  // The number of the first listed entry (any mode) whose name is mNextSectorName; 0 for none.
  int32 GetNextSectorNumber() const;
  // The first listed name with that number, else the localized placeholder "UnknownSectorName".
  void GetSectorNameForNumber(ZUString& outName, int32 inNumber) const;
  // 1 << (mMultiplayerMode mod 32): selects mode-dependent content.
  uint32 GetModeBit() const;
  // The localized instructions of mMultiplayerMode (the keys are stored shifted: mode 0 is
  // deathmatch, its key "ConquestInstructions"); empty for a mode without instructions.
  void GetModeInstructionsKey(ZUString& outText) const;

  ZREFL_REFLECTED_CLASS(ZOGameConfiguration)
};
