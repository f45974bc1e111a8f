// What the transport asks of the engine object and the session above it. The transport may not
// include them, so it declares the questions here and they answer at link time: the engine
// object's state mostly in engine/core/Zarnith.cpp, the session's records and dispatch in
// engine/session (each group says where). Without an engine object every answer is "none".
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZOObject;
class ZONetworkObject;
class ZUBasePacketInputStream;
class ZUNetConnection;

// ---- The engine object (engine/core/Zarnith.cpp) ----

// Whether an engine object exists.
bool ZFHasEngineObject();
// The engine object's next game is a local-network one (defined with the universe,
// engine/world/Universe.cpp, whose header declares it too).
bool ZFIsSystemLinkGame();
// This machine hosts and loads the next game (the connections let only kind 33 through).
bool ZFIsHostLoadingNextGame();
// A sector loads on its own thread (the engine object's mIsLoadingThreaded, read with acquire).
bool ZFIsLoadingThreaded();
// The diagnostic lines of a connection the net manager removes.
void ZFLogConnectionRemoval(ZUNetConnection* inConnection);
// The running game logic's player brain template; null without one.
ZOObject* ZFGetPlayerBrainTemplate();

// ---- The session (engine/session) ----

// The net manager took inConnection off its list. With inPlayerLeaves, the host's player it
// carried leaves as a severed one does; without it (every connection goes at once, the players
// stay for their way back) only the avatars' pointers to it are cleared (SessionEnd.cpp).
void ZFReleaseRemovedConnection(ZUNetConnection* inConnection, bool inPlayerLeaves);
// Queues inObject on the engine object's mObjectsToReplicate (PerFrameNetworking.cpp).
void ZFQueueForReplication(ZONetworkObject* inObject);
// A client's references that waited for inObject's channel now point at it
// (ZOZarnith::ResolvePendingReferences, PerFrameNetworking.cpp).
void ZFResolvePendingReferences(ZONetworkObject* inObject);
// A message on an object's channel that is not the object's goes to the engine object's
// channel-0 dispatch; false (not consumed) without an engine object (EngineNetworking.cpp).
bool ZFDispatchEnginePacket(ZUBasePacketInputStream& inStream);
// The object at row inRow (1-based) of the stream of the container at inIndex of the engine
// object's level-container requirement table, loaded when needed. Both numbers come from the
// network: an index or row outside the tables, a container that is missing or has no stream
// ("Container '%ls' doesn't have a file attached to it or something"), a nested row whose
// container is not loaded, or a load that fails is logged and gives null (EngineNetworking.cpp).
ZOObject* ZFGetRequiredContainerObject(int32 inIndex, int32 inRow);
