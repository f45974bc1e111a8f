// Hosting and joining: the engine object's members that become the host, join one by address
// and run the HELLO handshake are declared with the engine object (engine/core/Zarnith.h, under
// "Hosting and joining"); this header holds what the session's other files share of it.
#pragma once

#include "foundation/core/ZUString.h"

// A container or sector name a peer gave: one identifier, no path separators, not empty.
bool ZFIsPlainContainerName(const ZUString& inName);

class ZOZarnith;
class ZUBasePacketInputStream;

// A JOIN_COOKIE from the host: a joiner keeps the cookie on the connection and says HELLO again
// with it at its next frame. A cookie of 0 or cut short marks the stream.
void ZFHandleJoinCookiePacket(ZOZarnith* inEngine, ZUBasePacketInputStream& inStream);
