// Session records of the engine object: the host's list of loaded containers with their CRCs,
// which a joining client checks against its own before it loads the host's sector; and the
// lookup of an object by its place in one of those containers, the form in which messages name
// templates and other objects that exist on every machine.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// mContainer is found on the receiving machine and never travels: cleared whenever the record
// is read from a packet, and not stored.
#define ZCLEVELCONTAINERREQUIREMENT_MEMBERS(X)                  \
  X(Member, ZUString, mContainerIDString, ZR_PRIM(String), 0x0) \
  X(Member, uint32, mCRC, ZR_PRIM(UInt), 0x0)                   \
  X(Member, ZOContainer*, mContainer, ZR_CLASS(ZOContainer), 0x1)

struct ZCLevelContainerRequirement
{
  ZR_DECLARE_MEMBERS(ZCLEVELCONTAINERREQUIREMENT_MEMBERS)
  ZR_REFLECTED_RECORD(ZCLevelContainerRequirement)
};

// The object at row inRow (1-based) of the stream of the container at inIndex of the engine
// object's level-container requirement table, loaded when needed. Both numbers come from the
// network: an index or row outside the tables, a container that is missing or has no stream
// ("Container '%ls' doesn't have a file attached to it or something"), a nested row whose
// container is not loaded, or a load that fails is logged and gives null.
ZOObject* ZFGetRequiredContainerObject(int32 inIndex, int32 inRow);
