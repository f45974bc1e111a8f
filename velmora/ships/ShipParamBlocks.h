// The parameter blocks of the ship's 3 user functions, of the same form as the pilots' (see
// velmora/pilots/PilotParamBlocks.h): inputs in argument order, then the 32-bit result last, every
// block zeroed at first; remote calls send a block through its record ("Velmora.ZCPB<Function>").
#pragma once

#include "engine/world/Entities.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/object/Reflection.h"

#define ZCPBSETSKIRMHOLE_MEMBERS(X)                             \
  X(Member, ZEEntity*, inSkirmhole, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetSkirmhole
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETSKIRMHOLE_MEMBERS)
  ZCPBSetSkirmhole() : inSkirmhole(nullptr), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetSkirmhole)
};

#define ZCPBSETENTERINGWORMHOLESTATE_MEMBERS(X)                 \
  X(Member, ZEEntity*, inSkirmhole, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetEnteringWormholeState
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETENTERINGWORMHOLESTATE_MEMBERS)
  ZCPBSetEnteringWormholeState() : inSkirmhole(nullptr), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetEnteringWormholeState)
};

#define ZCPBSETEXITINGWORMHOLESTATE_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetExitingWormholeState
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETEXITINGWORMHOLESTATE_MEMBERS)
  ZCPBSetExitingWormholeState() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetExitingWormholeState)
};

// Every block of the ship, in the order of the table above.
#define ZSHIPPARAMBLOCKS(B)                                             \
  B(ZCPBSetSkirmhole, ZCPBSETSKIRMHOLE_MEMBERS)                         \
  B(ZCPBSetEnteringWormholeState, ZCPBSETENTERINGWORMHOLESTATE_MEMBERS) \
  B(ZCPBSetExitingWormholeState, ZCPBSETEXITINGWORMHOLESTATE_MEMBERS)
