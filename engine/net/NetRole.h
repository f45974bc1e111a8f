// This machine's part in a network game: single player, host or client. Network objects, the
// transport and the world ask it at every turn; the engine object owns it (its reflected
// mNetPlayType), so these are declared here, where every floor can read them, and defined with
// the engine object. Without an engine object the role is single player.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Network roles (the engine object's mNetPlayType).
enum ENetPlayType
{
  ENPT_SinglePlayer = 0,
  ENPT_Host = 1,
  ENPT_Client = 2,
};

int32 ZFGetNetPlayType();
inline bool ZFIsHost() { return ZFGetNetPlayType() == ENPT_Host; }
inline bool ZFIsClient() { return ZFGetNetPlayType() == ENPT_Client; }
// The host, or a single-player game: the machine whose word on the world is final.
inline bool ZFIsAuthority() { return ZFGetNetPlayType() != ENPT_Client; }
