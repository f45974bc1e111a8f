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
#define ZCONLINEID_MEMBERS(X) X(Member, uint8[20], mData, ZREFL_PRIM(Byte), 0x0)

// Unlike the blocks below, this has no mReturnValue, because it is a value that
// ZCPBSetOnlineIDAndInvited carries. It has to stay defined ahead of that block, which holds it as
// a member. The empty initialiser mData() sets all 20 bytes to 0.
struct ZCOnlineId
{
  ZREFL_DECLARE_MEMBERS(ZCONLINEID_MEMBERS)

  ZCOnlineId() : mData() {}

  ZREFL_REFLECTED_RECORD(ZCOnlineId)
};

// An entry gives the C++ type, the name, the reflected type and the flags, and the order of
// entries is the order of the arguments. Flags 0x0 leave both kMemberFlagTransient (0x1) and
// kMemberFlagReportReplication (0x8) clear, so the members are sent but not reported on arrival. A
// new argument goes before mReturnValue, which has to remain last, and gets its zero in the
// constructor.
#define ZCPBSETCOLLISIONMEMBERS_MEMBERS(X)                   \
  X(Member, ZPBool, inMovementBlocking, ZREFL_PRIM(Bool), 0x0)  \
  X(Member, ZPBool, inMovementColliding, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// A call carries both flags. One the caller leaves unset arrives as 0, which reads as false and
// not as "keep the present value", so callers fill in both.
struct ZCPBSetCollisionMembers
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETCOLLISIONMEMBERS_MEMBERS)
  ZCPBSetCollisionMembers() : inMovementBlocking(0), inMovementColliding(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetCollisionMembers)
};

// The port travels as a full 32-bit ZPInt, wider than the 0 to 65535 of a port number, and the
// block does not narrow it.
#define ZCPBSETLISTENPORT_MEMBERS(X)          \
  X(Member, ZPInt, inPort, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetListenPort
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETLISTENPORT_MEMBERS)
  ZCPBSetListenPort() : inPort(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetListenPort)
};

#define ZCPBSETPLAYERNAME_MEMBERS(X)                      \
  X(Member, ZUString, inPlayerName, ZREFL_PRIM(String), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// The constructor names only mReturnValue: inPlayerName is a class type with its own default
// constructor, while a plain integer left out would hold whatever the memory held.
struct ZCPBSetPlayerName
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETPLAYERNAME_MEMBERS)
  ZCPBSetPlayerName() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetPlayerName)
};

// ZREFL_RECORD, not ZREFL_PRIM, describes the identity, so its bytes are reached through the
// reflected record of ZCOnlineId.
#define ZCPBSETONLINEIDANDINVITED_MEMBERS(X)                    \
  X(Member, ZCOnlineId, inOnlineID, ZREFL_RECORD(ZCOnlineId), 0x0) \
  X(Member, ZPBool, inIsInvited, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// inOnlineID is absent from the initialisers because ZCOnlineId's own constructor already zeroes
// it.
struct ZCPBSetOnlineIDAndInvited
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETONLINEIDANDINVITED_MEMBERS)
  ZCPBSetOnlineIDAndInvited() : inIsInvited(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetOnlineIDAndInvited)
};

#define ZCPBSWITCHTEAMS_MEMBERS(X)                     \
  X(Member, ZPBool, inShouldForce, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSwitchTeams
{
  ZREFL_DECLARE_MEMBERS(ZCPBSWITCHTEAMS_MEMBERS)
  ZCPBSwitchTeams() : inShouldForce(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSwitchTeams)
};

#define ZCPBFORCEDAMAGE_MEMBERS(X)                  \
  X(Member, ZPFloat, inDamage, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// A block whose argument was never filled in asks for 0.0 damage.
struct ZCPBForceDamage
{
  ZREFL_DECLARE_MEMBERS(ZCPBFORCEDAMAGE_MEMBERS)
  ZCPBForceDamage() : inDamage(0.0f), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBForceDamage)
};

#define ZCPBSETHASHEADSET_MEMBERS(X)                  \
  X(Member, ZPBool, inHasHeadset, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetHasHeadset
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETHASHEADSET_MEMBERS)
  ZCPBSetHasHeadset() : inHasHeadset(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetHasHeadset)
};

#define ZCPBFIRENAMEDTRIGGER_MEMBERS(X)                    \
  X(Member, ZUString, inTriggerName, ZREFL_PRIM(String), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBFireNamedTrigger
{
  ZREFL_DECLARE_MEMBERS(ZCPBFIRENAMEDTRIGGER_MEMBERS)
  ZCPBFireNamedTrigger() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBFireNamedTrigger)
};

#define ZCPBADDVELOCITY_MEMBERS(X)                            \
  X(Member, ZCVector3, inVelocity, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// The three explicit zeros keep the zeroed start independent of what ZCVector3's default
// constructor does.
struct ZCPBAddVelocity
{
  ZREFL_DECLARE_MEMBERS(ZCPBADDVELOCITY_MEMBERS)
  ZCPBAddVelocity() : inVelocity(0.0f, 0.0f, 0.0f), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBAddVelocity)
};

#define ZCPBRESENDHELLOASCLIENT_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// With no arguments the result is both first and last member; the block still exists so that the
// call has somewhere to leave it.
struct ZCPBResendHelloAsClient
{
  ZREFL_DECLARE_MEMBERS(ZCPBRESENDHELLOASCLIENT_MEMBERS)
  ZCPBResendHelloAsClient() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBResendHelloAsClient)
};

#define ZCPBUNLOCKACHIEVEMENT_MEMBERS(X)               \
  X(Member, ZPInt, inAchievementId, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// The starting 0 looks the same as an id of 0 chosen by the caller, so inAchievementId has to be
// set on every call.
struct ZCPBUnlockAchievement
{
  ZREFL_DECLARE_MEMBERS(ZCPBUNLOCKACHIEVEMENT_MEMBERS)
  ZCPBUnlockAchievement() : inAchievementId(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBUnlockAchievement)
};

#define ZCPBHANDLEFAILEDTOSWAPTEAMS_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBHandleFailedToSwapTeams
{
  ZREFL_DECLARE_MEMBERS(ZCPBHANDLEFAILEDTOSWAPTEAMS_MEMBERS)
  ZCPBHandleFailedToSwapTeams() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBHandleFailedToSwapTeams)
};

#define ZCPBTESTFUNCTION_MEMBERS(X)               \
  X(Member, ZPInt, number, ZREFL_PRIM(Int), 0x0)     \
  X(Member, ZUString, word, ZREFL_PRIM(String), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// This block mixes a number and a string: number comes first, word second, and the result still
// closes the list.
struct ZCPBTestFunction
{
  ZREFL_DECLARE_MEMBERS(ZCPBTESTFUNCTION_MEMBERS)
  ZCPBTestFunction() : number(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBTestFunction)
};
