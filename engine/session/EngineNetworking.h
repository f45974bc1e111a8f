// Session records of the engine object: the host's list of loaded containers with their CRCs,
// which a joining client checks against its own before it loads the host's sector; and the
// lookup of an object by its place in one of those containers, the form in which messages name
// templates and other objects that exist on every machine.
#pragma once

#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetSessionFace.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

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

class NetAddress;
class ZOAvatar;

// inAddress is where inAvatar's machine speaks from, by what the host replicated of it: an
// IPv4 sender has the address of its mIPAddress and the port of its mListenPort (the one in
// mIPAddress while no listen port is known); a platform sender is its mOnlineID.
bool ZFIsAvatarAddress(const ZOAvatar* inAvatar, const NetAddress& inAddress);

// ZFGetRequiredContainerObject, the lookup in these records, is declared with what the transport
// asks of the session (engine/net/NetSessionFace.h) and defined in EngineNetworking.cpp; the
// sender checks ZFIsFromHostSide and ZFRefuseMessage are the transport's (NetConnection.h).
