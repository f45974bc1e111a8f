// Session records of the engine object: the host's list of loaded containers with their CRCs,
// which a joining client checks against its own before it loads the host's sector; and the
// lookup of an object by its place in one of those containers, the form in which messages name
// templates and other objects that exist on every machine.
#pragma once

#include "engine/net/NetManager.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

class ZUNetConnection;

// mContainer is found on the receiving machine and never travels: cleared whenever the record
// is read from a packet, and not stored.
#define ZCLEVELCONTAINERREQUIREMENT_MEMBERS(X)                  \
  X(Member, ZUString, mContainerIDString, ZREFL_PRIM(String), 0x0) \
  X(Member, uint32, mCRC, ZREFL_PRIM(UInt), 0x0)                   \
  X(Member, ZOContainer*, mContainer, ZREFL_CLASS(ZOContainer), 0x1)

struct ZCLevelContainerRequirement
{
  ZREFL_DECLARE_MEMBERS(ZCLEVELCONTAINERREQUIREMENT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCLevelContainerRequirement)
};

// The object at row inRow (1-based) of the stream of the container at inIndex of the engine
// object's level-container requirement table, loaded when needed. Both numbers come from the
// network: an index or row outside the tables, a container that is missing or has no stream
// ("Container '%ls' doesn't have a file attached to it or something"), a nested row whose
// container is not loaded, or a load that fails is logged and gives null.
ZOObject* ZFGetRequiredContainerObject(int32 inIndex, int32 inRow);

// Sender checks. A client takes the host's messages (object messages and the host-only session
// kinds) only from its connection 0, or from the connection of the avatar marked as the next
// host, which speaks for the host during a migration. False on a host and in single play.
bool ZFIsFromHostSide(ZUNetConnection* inConnection);
// A received message refused by a sender check or as malformed: logged (at most once a second)
// and counted in the connection's manager's mBadPacketCount. The caller drops the message.
void ZFRefuseMessage(ZUNetConnection* inConnection, const ZChar* inReason);
