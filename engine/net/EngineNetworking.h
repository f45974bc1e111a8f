// Session records of the engine object: the host's list of loaded containers with their CRCs,
// which a joining client checks against its own before it loads the host's sector.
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
