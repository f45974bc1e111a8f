// The parameter blocks of the engine's user functions, and the online identity one of them
// carries. A block holds a function's arguments in order, then the function's 32-bit result
// (mReturnValue) last; remote calls send it through its record, and the call thunks read the
// arguments from it and write the result back.
//
// Every block starts zeroed: a call that never runs (a proxy's local stub, a refused call)
// leaves 0 in mReturnValue rather than whatever the memory held.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

// A player's online identity: 20 opaque bytes from the online platform.
#define ZCONLINEID_MEMBERS(X) X(Member, uint8[20], mData, ZR_PRIM(Byte), 0x0)

struct ZCOnlineId
{
  ZR_DECLARE_MEMBERS(ZCONLINEID_MEMBERS)

  ZCOnlineId() : mData() {}

  ZR_REFLECTED_RECORD(ZCOnlineId)
};

#define ZCPBSETCOLLISIONMEMBERS_MEMBERS(X)                   \
  X(Member, ZPBool, inMovementBlocking, ZR_PRIM(Bool), 0x0)  \
  X(Member, ZPBool, inMovementColliding, ZR_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBSetCollisionMembers
{
  ZR_DECLARE_MEMBERS(ZCPBSETCOLLISIONMEMBERS_MEMBERS)
  ZCPBSetCollisionMembers() : inMovementBlocking(0), inMovementColliding(0), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBSetCollisionMembers)
};

#define ZCPBSETLISTENPORT_MEMBERS(X)          \
  X(Member, ZPInt, inPort, ZR_PRIM(Int), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBSetListenPort
{
  ZR_DECLARE_MEMBERS(ZCPBSETLISTENPORT_MEMBERS)
  ZCPBSetListenPort() : inPort(0), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBSetListenPort)
};

#define ZCPBSETPLAYERNAME_MEMBERS(X)                      \
  X(Member, ZUString, inPlayerName, ZR_PRIM(String), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBSetPlayerName
{
  ZR_DECLARE_MEMBERS(ZCPBSETPLAYERNAME_MEMBERS)
  ZCPBSetPlayerName() : mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBSetPlayerName)
};

#define ZCPBSETONLINEIDANDINVITED_MEMBERS(X)                    \
  X(Member, ZCOnlineId, inOnlineID, ZR_RECORD(ZCOnlineId), 0x0) \
  X(Member, ZPBool, inIsInvited, ZR_PRIM(Bool), 0x0)            \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBSetOnlineIDAndInvited
{
  ZR_DECLARE_MEMBERS(ZCPBSETONLINEIDANDINVITED_MEMBERS)
  ZCPBSetOnlineIDAndInvited() : inIsInvited(0), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBSetOnlineIDAndInvited)
};

#define ZCPBSWITCHTEAMS_MEMBERS(X)                     \
  X(Member, ZPBool, inShouldForce, ZR_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBSwitchTeams
{
  ZR_DECLARE_MEMBERS(ZCPBSWITCHTEAMS_MEMBERS)
  ZCPBSwitchTeams() : inShouldForce(0), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBSwitchTeams)
};

#define ZCPBFORCEDAMAGE_MEMBERS(X)                  \
  X(Member, ZPFloat, inDamage, ZR_PRIM(Float), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBForceDamage
{
  ZR_DECLARE_MEMBERS(ZCPBFORCEDAMAGE_MEMBERS)
  ZCPBForceDamage() : inDamage(0.0f), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBForceDamage)
};

#define ZCPBSETHASHEADSET_MEMBERS(X)                  \
  X(Member, ZPBool, inHasHeadset, ZR_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBSetHasHeadset
{
  ZR_DECLARE_MEMBERS(ZCPBSETHASHEADSET_MEMBERS)
  ZCPBSetHasHeadset() : inHasHeadset(0), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBSetHasHeadset)
};

#define ZCPBFIRENAMEDTRIGGER_MEMBERS(X)                    \
  X(Member, ZUString, inTriggerName, ZR_PRIM(String), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBFireNamedTrigger
{
  ZR_DECLARE_MEMBERS(ZCPBFIRENAMEDTRIGGER_MEMBERS)
  ZCPBFireNamedTrigger() : mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBFireNamedTrigger)
};

#define ZCPBADDVELOCITY_MEMBERS(X)                            \
  X(Member, ZCVector3, inVelocity, ZR_RECORD(ZCVector3), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBAddVelocity
{
  ZR_DECLARE_MEMBERS(ZCPBADDVELOCITY_MEMBERS)
  ZCPBAddVelocity() : inVelocity(0.0f, 0.0f, 0.0f), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBAddVelocity)
};

#define ZCPBRESENDHELLOASCLIENT_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBResendHelloAsClient
{
  ZR_DECLARE_MEMBERS(ZCPBRESENDHELLOASCLIENT_MEMBERS)
  ZCPBResendHelloAsClient() : mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBResendHelloAsClient)
};

#define ZCPBUNLOCKACHIEVEMENT_MEMBERS(X)               \
  X(Member, ZPInt, inAchievementId, ZR_PRIM(Int), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBUnlockAchievement
{
  ZR_DECLARE_MEMBERS(ZCPBUNLOCKACHIEVEMENT_MEMBERS)
  ZCPBUnlockAchievement() : inAchievementId(0), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBUnlockAchievement)
};

#define ZCPBHANDLEFAILEDTOSWAPTEAMS_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBHandleFailedToSwapTeams
{
  ZR_DECLARE_MEMBERS(ZCPBHANDLEFAILEDTOSWAPTEAMS_MEMBERS)
  ZCPBHandleFailedToSwapTeams() : mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBHandleFailedToSwapTeams)
};

#define ZCPBTESTFUNCTION_MEMBERS(X)               \
  X(Member, ZPInt, number, ZR_PRIM(Int), 0x0)     \
  X(Member, ZUString, word, ZR_PRIM(String), 0x0) \
  X(Member, ZPInt, mReturnValue, ZR_PRIM(Int), 0x0)

struct ZCPBTestFunction
{
  ZR_DECLARE_MEMBERS(ZCPBTESTFUNCTION_MEMBERS)
  ZCPBTestFunction() : number(0), mReturnValue(0) {}
  ZR_REFLECTED_RECORD(ZCPBTestFunction)
};
