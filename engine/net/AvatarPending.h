// What the connections ask of the avatar layer and the running game logic: whether a peer's
// avatar has loaded the sector, where received voice goes, and the game clock that pings carry.
// The functions go through gAvatarPendingHooks so that tests can replace them. The world
// defines them and the defaults (engine/world/AvatarPending.cpp): they answer through the
// avatars (engine/world/Avatar.h) for the first two, through the engine's game logic for the
// clock (game time 0 and a received one kept nowhere while there is none).
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUNetConnection;

struct ZCAvatarPendingHooks
{
  bool (*mHasLoadedAvatar)(ZUNetConnection* inConnection);
  void (*mPlayReceivedVoice)(const uint8* inData, int32 inLength, ZUNetConnection* inConnection);
  float (*mGetGameTime)();
  void (*mSetGameTime)(float inGameTime);
};
extern ZCAvatarPendingHooks gAvatarPendingHooks;
extern const ZCAvatarPendingHooks kDefaultAvatarPendingHooks;

// True when the avatar of inConnection's peer exists and has loaded the current sector.
bool ZFConnectionHasLoadedAvatar(ZUNetConnection* inConnection);
// inLength bytes of whole voice units from inConnection's peer.
void ZFPlayReceivedVoice(const uint8* inData, int32 inLength, ZUNetConnection* inConnection);
// The engine object's current game logic's mGameTime; 0 without an engine object or a game logic.
float ZFGetGameTime();
// Sets the running game logic's mGameTime; nothing without one.
void ZFSetRunningGameTime(float inGameTime);
