// The parameter blocks of the pilots' user functions: the avatar logic's 23 and the human pilot
// brain's 15 (the ship's 3 are in velmora/ships/ShipParamBlocks.h). A block holds the function's inputs in argument order, then its
// 32-bit result (mReturnValue) last; one block serves a function in the class and in its proxy.
// Remote calls send a block through its record ("Velmora.ZCPB<Function>").
//
// Every block starts zeroed (a text starts empty and is owned by the block): a stub whose call
// runs elsewhere answers the 0 the block was made with, never stale memory.
//
// References to game classes are typed with their nearest engine base (a ship, a wormhole or a
// depot as ZEEntity, a powerup or a sound as ZOObject, a skirmish avatar as ZOAvatar); they
// travel as object references either way.
#pragma once

#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

// ---- SkirmishAvatarLogic and its proxy ----

#define ZCPBTRYTOENTERWORMHOLE_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// With no inputs, the result is the whole block. The member list above is used twice, to declare
// the fields here and again in ZPILOTPARAMBLOCKS at the end, so a field is added to the list and
// never by hand in the struct.
struct ZCPBTryToEnterWormhole
{
  // Declares the fields in list order. C++ initialises members in that order whatever the
  // constructor's initialiser list says, so the two are kept alike.
  ZREFL_DECLARE_MEMBERS(ZCPBTRYTOENTERWORMHOLE_MEMBERS)
  ZCPBTryToEnterWormhole() : mReturnValue(0) {}
  // Takes the struct's own name, so renaming a block means changing it here, in the constructor
  // and in the table at the end.
  ZREFL_REFLECTED_RECORD(ZCPBTryToEnterWormhole)
};

// Each row gives the C++ type, the field name and the reflection type that describes it. Type and
// description must change together, as in ZPInt with ZREFL_PRIM(Int), or the record would
// misdescribe the field.
#define ZCPBSETXPANDLOADOUT_MEMBERS(X)         \
  X(Member, ZPInt, inXP, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// inXP comes before the result because inputs are laid out in argument order. A second input would
// go between the two rows, leaving mReturnValue last.
struct ZCPBSetXPAndLoadOut
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETXPANDLOADOUT_MEMBERS)
  ZCPBSetXPAndLoadOut() : inXP(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetXPAndLoadOut)
};

// The switch is a ZPBool described as Bool, while the result stays a ZPInt described as Int; the
// two descriptions are not interchangeable.
#define ZCPBENABLERUDDERCONTROL_MEMBERS(X)           \
  X(Member, ZPBool, inEnable, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBEnableRudderControl
{
  // inEnable starts at 0, so a block whose caller forgets to fill it asks for the control to be
  // off, not for no change.
  ZREFL_DECLARE_MEMBERS(ZCPBENABLERUDDERCONTROL_MEMBERS)
  ZCPBEnableRudderControl() : inEnable(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBEnableRudderControl)
};

#define ZCPBUPDATEVEXBEAMMODE_MEMBERS(X)                  \
  X(Member, ZPBool, inVexbeamMode, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Has the same field types as ZCPBEnableRudderControl but stays a type of its own, since a record
// is found by its function's name and not by its layout.
struct ZCPBUpdateVexbeamMode
{
  ZREFL_DECLARE_MEMBERS(ZCPBUPDATEVEXBEAMMODE_MEMBERS)
  ZCPBUpdateVexbeamMode() : inVexbeamMode(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBUpdateVexbeamMode)
};

// Even a function without arguments has a list, because both the struct and the table at the end
// need one to expand.
#define ZCPBEJECTESCAPEPOD_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBEjectEscapePod
{
  ZREFL_DECLARE_MEMBERS(ZCPBEJECTESCAPEPOD_MEMBERS)
  ZCPBEjectEscapePod() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBEjectEscapePod)
};

#define ZCPBTESTSPEWPOWERUP_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Only the result needs a starting value here. It is set in the constructor because a plain
// integer member would otherwise hold whatever was in memory.
struct ZCPBTestSpewPowerup
{
  ZREFL_DECLARE_MEMBERS(ZCPBTESTSPEWPOWERUP_MEMBERS)
  ZCPBTestSpewPowerup() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBTestSpewPowerup)
};

#define ZCPBLEVELUPSHIP_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// No level or ship travels in the block, so the function has to work from the object it is called
// on.
struct ZCPBLevelUpShip
{
  ZREFL_DECLARE_MEMBERS(ZCPBLEVELUPSHIP_MEMBERS)
  ZCPBLevelUpShip() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBLevelUpShip)
};

#define ZCPBINCGUNSTRENGTH_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Carries no amount, so the size of the step is not the caller's to choose through this block.
// ZCPBDecGunStrength is built the same way.
struct ZCPBIncGunStrength
{
  ZREFL_DECLARE_MEMBERS(ZCPBINCGUNSTRENGTH_MEMBERS)
  ZCPBIncGunStrength() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBIncGunStrength)
};

#define ZCPBDECGUNSTRENGTH_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBDecGunStrength
{
  ZREFL_DECLARE_MEMBERS(ZCPBDECGUNSTRENGTH_MEMBERS)
  ZCPBDecGunStrength() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBDecGunStrength)
};

// An object reference pairs a pointer type with ZREFL_CLASS of that same class. If one is changed
// to a more derived class, the other must follow.
#define ZCPBJOINFORMATION_MEMBERS(X)                                          \
  X(Member, ZEEntity*, inShipToJoinFormationWith, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBJoinFormation
{
  // The ship is held by plain pointer, so destroying the block does not destroy the ship. It
  // starts null, and code reading the block must allow for that.
  ZREFL_DECLARE_MEMBERS(ZCPBJOINFORMATION_MEMBERS)
  ZCPBJoinFormation() : inShipToJoinFormationWith(nullptr), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBJoinFormation)
};

#define ZCPBLEAVEFORMATION_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Unlike joining, leaving names no ship, so the formation to leave has to be known to the called
// object.
struct ZCPBLeaveFormation
{
  ZREFL_DECLARE_MEMBERS(ZCPBLEAVEFORMATION_MEMBERS)
  ZCPBLeaveFormation() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBLeaveFormation)
};

// ZCVector3 is a structure with a record of its own, hence ZREFL_RECORD, where numbers use
// ZREFL_PRIM and objects ZREFL_CLASS.
#define ZCPBFIREMISSILE_MEMBERS(X)                                  \
  X(Member, ZCVector3, inDieLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBFireMissile
{
  // The location starts at the origin, which is also a valid place. The block cannot tell "not
  // set" from "at 0, 0, 0", so callers should fill it each time.
  ZREFL_DECLARE_MEMBERS(ZCPBFIREMISSILE_MEMBERS)
  ZCPBFireMissile() : inDieLocation(0.0f, 0.0f, 0.0f), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBFireMissile)
};

#define ZCPBSTARTFIRINGMISSILES_MEMBERS(X)                          \
  X(Member, ZCVector3, inDieLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Repeats the layout of ZCPBFireMissile. A new input for one of the two functions can be added
// without touching the other's record.
struct ZCPBStartFiringMissiles
{
  ZREFL_DECLARE_MEMBERS(ZCPBSTARTFIRINGMISSILES_MEMBERS)
  ZCPBStartFiringMissiles() : inDieLocation(0.0f, 0.0f, 0.0f), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBStartFiringMissiles)
};

#define ZCPBSETAIMINPUT_MEMBERS(X)                               \
  X(Member, ZCVector3, inAimInput, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// The aim vector is stored by value, so a block keeps the aim it was filled with even if the
// caller's own vector changes afterwards.
struct ZCPBSetAimInput
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETAIMINPUT_MEMBERS)
  ZCPBSetAimInput() : inAimInput(0.0f, 0.0f, 0.0f), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetAimInput)
};

// Typed as a plain ZEEntity, so code that needs members of a more specific ship class has to cast
// down and check for null first.
#define ZCPBSETSHIPTOSPAWN_MEMBERS(X)                              \
  X(Member, ZEEntity*, inShipTemplate, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetShipToSpawn
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETSHIPTOSPAWN_MEMBERS)
  ZCPBSetShipToSpawn() : inShipTemplate(nullptr), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetShipToSpawn)
};

#define ZCPBLEFTWORMHOLE_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Leaving is reported with no flag or wormhole reference, whereas ZCPBEnteredWormhole on the
// brain's side carries a flag.
struct ZCPBLeftWormhole
{
  ZREFL_DECLARE_MEMBERS(ZCPBLEFTWORMHOLE_MEMBERS)
  ZCPBLeftWormhole() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBLeftWormhole)
};

// The rate is a ZPFloat and is described as Float. Describing it as Int would make the record read
// the same bits as another number: 1.0f would appear as 1065353216.
#define ZCPBSETHEALTHREGENRATE_MEMBERS(X)                 \
  X(Member, ZPFloat, inRegenRate, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetHealthRegenRate
{
  // A rate left unfilled is 0.0f, which is a real setting and not a request to keep the present
  // rate.
  ZREFL_DECLARE_MEMBERS(ZCPBSETHEALTHREGENRATE_MEMBERS)
  ZCPBSetHealthRegenRate() : inRegenRate(0.0f), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetHealthRegenRate)
};

#define ZCPBSETENERGYREGENRATE_MEMBERS(X)                 \
  X(Member, ZPFloat, inRegenRate, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Energy has its own block although the field is also called inRegenRate. The block's type, not
// the field's name, tells the two rates apart.
struct ZCPBSetEnergyRegenRate
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETENERGYREGENRATE_MEMBERS)
  ZCPBSetEnergyRegenRate() : inRegenRate(0.0f), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetEnergyRegenRate)
};

// The powerup is a ZOObject because it is not typed as an entity here. A ZEEntity pointer row in
// its place would promise entity members the object may lack.
#define ZCPBGIFTGAMBITPOWERUP_MEMBERS(X)                      \
  X(Member, ZOObject*, inPowerup, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBGiftGambitPowerup
{
  ZREFL_DECLARE_MEMBERS(ZCPBGIFTGAMBITPOWERUP_MEMBERS)
  ZCPBGiftGambitPowerup() : inPowerup(nullptr), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBGiftGambitPowerup)
};

#define ZCPBSETFAKETHRUST_MEMBERS(X)                     \
  X(Member, ZPBool, inFakeThrust, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// The flag carries the wanted state, not a toggle: sending 1 twice asks for the same thing twice,
// and 0 asks for it to end.
struct ZCPBSetFakeThrust
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETFAKETHRUST_MEMBERS)
  ZCPBSetFakeThrust() : inFakeThrust(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetFakeThrust)
};

#define ZCPBFLASHSHIELDS_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// A flash has no on or off input, in contrast to the fake thrust and fake smoke blocks on either
// side of it.
struct ZCPBFlashShields
{
  ZREFL_DECLARE_MEMBERS(ZCPBFLASHSHIELDS_MEMBERS)
  ZCPBFlashShields() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBFlashShields)
};

#define ZCPBSETFAKESMOKE_MEMBERS(X)                     \
  X(Member, ZPBool, inFakeSmoke, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Kept apart from ZCPBSetFakeThrust, so thrust and smoke can be set independently with one call
// each.
struct ZCPBSetFakeSmoke
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETFAKESMOKE_MEMBERS)
  ZCPBSetFakeSmoke() : inFakeSmoke(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetFakeSmoke)
};

#define ZCPBKILLME_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// The last of the avatar logic's blocks. It names no killer, so a function that needs one must get
// it elsewhere.
struct ZCPBKillMe
{
  ZREFL_DECLARE_MEMBERS(ZCPBKILLME_MEMBERS)
  ZCPBKillMe() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBKillMe)
};

// ---- SkirmishLocalHumanBrain and its proxy ----

#define ZCPBTOGGLESHIPCONTROLS_MEMBERS(X)                       \
  X(Member, ZPInt, inDesiredControlState, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// The wanted state is a ZPInt, not a ZPBool, so it can hold more than two values. It starts at 0
// like the other numbers.
struct ZCPBToggleShipControls
{
  ZREFL_DECLARE_MEMBERS(ZCPBTOGGLESHIPCONTROLS_MEMBERS)
  ZCPBToggleShipControls() : inDesiredControlState(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBToggleShipControls)
};

// The input is spelled iEntered, without the "in" prefix of the other blocks. The constructor and
// any code that fills the field must use this spelling.
#define ZCPBENTEREDWORMHOLE_MEMBERS(X)               \
  X(Member, ZPBool, iEntered, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBEnteredWormhole
{
  ZREFL_DECLARE_MEMBERS(ZCPBENTEREDWORMHOLE_MEMBERS)
  ZCPBEnteredWormhole() : iEntered(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBEnteredWormhole)
};

#define ZCPBHANDLEPOWERUPRECEIVED_MEMBERS(X)                        \
  X(Member, ZOObject*, inGambitPowerup, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// The powerup arrives as a reference that may still be null, and the block does not own it, so a
// handler must not delete it on the block's behalf.
struct ZCPBHandlePowerupReceived
{
  ZREFL_DECLARE_MEMBERS(ZCPBHANDLEPOWERUPRECEIVED_MEMBERS)
  ZCPBHandlePowerupReceived() : inGambitPowerup(nullptr), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBHandlePowerupReceived)
};

// The object comes first and the count second. For a third pickup the block would hold the
// powerup, then 3, then the result.
#define ZCPBHANDLERANDOMPICKUPRECEIVED_MEMBERS(X)                  \
  X(Member, ZOObject*, inPermaPowerup, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPInt, inNewPickupCount, ZREFL_PRIM(Int), 0x0)         \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBHandleRandomPickupReceived
{
  ZREFL_DECLARE_MEMBERS(ZCPBHANDLERANDOMPICKUPRECEIVED_MEMBERS)
  ZCPBHandleRandomPickupReceived() : inPermaPowerup(nullptr), inNewPickupCount(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBHandleRandomPickupReceived)
};

// The depot is an entity reference, so the list uses ZEEntity with ZREFL_CLASS, unlike the
// ZOObject rows of the two powerup blocks above.
#define ZCPBHANDLEUMBRITEDROPPEDOFF_MEMBERS(X)                  \
  X(Member, ZEEntity*, inDropDepot, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBHandleUmbriteDroppedOff
{
  ZREFL_DECLARE_MEMBERS(ZCPBHANDLEUMBRITEDROPPEDOFF_MEMBERS)
  ZCPBHandleUmbriteDroppedOff() : inDropDepot(nullptr), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBHandleUmbriteDroppedOff)
};

#define ZCPBRESETDAMAGEFLASH_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Carries no strength or duration. The handler resets the flash from its own state.
struct ZCPBResetDamageFlash
{
  ZREFL_DECLARE_MEMBERS(ZCPBRESETDAMAGEFLASH_MEMBERS)
  ZCPBResetDamageFlash() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBResetDamageFlash)
};

#define ZCPBCLEARPLAYERMESSAGE_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Clearing has a block of its own, so callers need not send an empty text or a special code
// through the two message blocks below.
struct ZCPBClearPlayerMessage
{
  ZREFL_DECLARE_MEMBERS(ZCPBCLEARPLAYERMESSAGE_MEMBERS)
  ZCPBClearPlayerMessage() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBClearPlayerMessage)
};

#define ZCPBSETWARPVIEW_MEMBERS(X)                                   \
  X(Member, ZCVector3, inLookLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// inLookLocation starts at the origin, so an unfilled block would turn the view towards 0, 0, 0
// and not leave it as it was.
struct ZCPBSetWarpView
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETWARPVIEW_MEMBERS)
  ZCPBSetWarpView() : inLookLocation(0.0f, 0.0f, 0.0f), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetWarpView)
};

#define ZCPBWASKILLEDBYCAPTUREVOLUME_MEMBERS(X) X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBWasKilledByCaptureVolume
{
  ZREFL_DECLARE_MEMBERS(ZCPBWASKILLEDBYCAPTUREVOLUME_MEMBERS)
  ZCPBWasKilledByCaptureVolume() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBWasKilledByCaptureVolume)
};

#define ZCPBSETPLAYERMESSAGE_MEMBERS(X)          \
  X(Member, ZPInt, inCode, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// This form sends a number and ZCPBSetPlayerMessageWithString sends the text itself. Code 0 is
// also the starting value, so it cannot serve as proof that a code was set.
struct ZCPBSetPlayerMessage
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETPLAYERMESSAGE_MEMBERS)
  ZCPBSetPlayerMessage() : inCode(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetPlayerMessage)
};

#define ZCPBSETPLAYERMESSAGEWITHSTRING_MEMBERS(X)        \
  X(Member, ZUString, inString, ZREFL_PRIM(String), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetPlayerMessageWithString
{
  // inString is missing from the initialiser list on purpose: ZUString has a constructor that
  // makes it empty. Because of that member the block must be constructed and destroyed normally,
  // not cleared as raw bytes.
  ZREFL_DECLARE_MEMBERS(ZCPBSETPLAYERMESSAGEWITHSTRING_MEMBERS)
  ZCPBSetPlayerMessageWithString() : mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetPlayerMessageWithString)
};

// Argument order is text, sound, priority. The text is the only member of the three that the
// constructor leaves to its own default.
#define ZCPBSETFACTIONMESSAGE_MEMBERS(X)                    \
  X(Member, ZUString, inString, ZREFL_PRIM(String), 0x0)    \
  X(Member, ZOObject*, inSound, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPInt, inPriority, ZREFL_PRIM(Int), 0x0)        \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBSetFactionMessage
{
  ZREFL_DECLARE_MEMBERS(ZCPBSETFACTIONMESSAGE_MEMBERS)
  ZCPBSetFactionMessage() : inSound(nullptr), inPriority(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBSetFactionMessage)
};

// The killed ship's type comes before the killer's. Both are ZPInt, so exchanging the two rows
// would still compile and quietly swap the values for anyone filling the block by position.
#define ZCPBHANDLEKILLEDANENTITY_MEMBERS(X)                        \
  X(Member, ZEEntity*, inEntityKilled, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZOAvatar*, inKilledAvatar, ZREFL_CLASS(ZOAvatar), 0x0) \
  X(Member, ZPInt, inKilledShipType, ZREFL_PRIM(Int), 0x0)         \
  X(Member, ZPInt, inKillerShipType, ZREFL_PRIM(Int), 0x0)         \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBHandleKilledAnEntity
{
  // The ship types are numbers copied into the block, so they can still be read when either
  // reference is null.
  ZREFL_DECLARE_MEMBERS(ZCPBHANDLEKILLEDANENTITY_MEMBERS)
  ZCPBHandleKilledAnEntity()
      : inEntityKilled(nullptr),
        inKilledAvatar(nullptr),
        inKilledShipType(0),
        inKillerShipType(0),
        mReturnValue(0)
  {
  }
  ZREFL_REFLECTED_RECORD(ZCPBHandleKilledAnEntity)
};

#define ZCPBHANDLEASSISTKILLANENTITY_MEMBERS(X)                      \
  X(Member, ZOAvatar*, inAssistedAvatar, ZREFL_CLASS(ZOAvatar), 0x0) \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

// Only the helped avatar is passed. The entity killed and the ship types of
// ZCPBHandleKilledAnEntity are not available to this handler.
struct ZCPBHandleAssistKillAnEntity
{
  ZREFL_DECLARE_MEMBERS(ZCPBHANDLEASSISTKILLANENTITY_MEMBERS)
  ZCPBHandleAssistKillAnEntity() : inAssistedAvatar(nullptr), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBHandleAssistKillAnEntity)
};

// Here the killer's ship type comes first and the victim's second, the reverse of
// ZCPBHandleKilledAnEntity. Code moved from one handler to the other must swap them.
#define ZCPBHANDLEKILLEDBY_MEMBERS(X)                              \
  X(Member, ZOAvatar*, inKillerAvatar, ZREFL_CLASS(ZOAvatar), 0x0) \
  X(Member, ZPInt, inKillerShipType, ZREFL_PRIM(Int), 0x0)         \
  X(Member, ZPInt, inMyOldShipType, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZPInt, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBHandleKilledBy
{
  ZREFL_DECLARE_MEMBERS(ZCPBHANDLEKILLEDBY_MEMBERS)
  ZCPBHandleKilledBy() : inKillerAvatar(nullptr), inKillerShipType(0), inMyOldShipType(0), mReturnValue(0) {}
  // The table below pairs each struct with its member list for a macro B supplied by the user of
  // the table. A new block needs its row there too, or code that expands the table will not see
  // it.
  ZREFL_REFLECTED_RECORD(ZCPBHandleKilledBy)
};

// Every block of the pilots, in the order of the tables above.
#define ZPILOTPARAMBLOCKS(B)                                                \
  B(ZCPBTryToEnterWormhole, ZCPBTRYTOENTERWORMHOLE_MEMBERS)                 \
  B(ZCPBSetXPAndLoadOut, ZCPBSETXPANDLOADOUT_MEMBERS)                       \
  B(ZCPBEnableRudderControl, ZCPBENABLERUDDERCONTROL_MEMBERS)               \
  B(ZCPBUpdateVexbeamMode, ZCPBUPDATEVEXBEAMMODE_MEMBERS)                   \
  B(ZCPBEjectEscapePod, ZCPBEJECTESCAPEPOD_MEMBERS)                         \
  B(ZCPBTestSpewPowerup, ZCPBTESTSPEWPOWERUP_MEMBERS)                       \
  B(ZCPBLevelUpShip, ZCPBLEVELUPSHIP_MEMBERS)                               \
  B(ZCPBIncGunStrength, ZCPBINCGUNSTRENGTH_MEMBERS)                         \
  B(ZCPBDecGunStrength, ZCPBDECGUNSTRENGTH_MEMBERS)                         \
  B(ZCPBJoinFormation, ZCPBJOINFORMATION_MEMBERS)                           \
  B(ZCPBLeaveFormation, ZCPBLEAVEFORMATION_MEMBERS)                         \
  B(ZCPBFireMissile, ZCPBFIREMISSILE_MEMBERS)                               \
  B(ZCPBStartFiringMissiles, ZCPBSTARTFIRINGMISSILES_MEMBERS)               \
  B(ZCPBSetAimInput, ZCPBSETAIMINPUT_MEMBERS)                               \
  B(ZCPBSetShipToSpawn, ZCPBSETSHIPTOSPAWN_MEMBERS)                         \
  B(ZCPBLeftWormhole, ZCPBLEFTWORMHOLE_MEMBERS)                             \
  B(ZCPBSetHealthRegenRate, ZCPBSETHEALTHREGENRATE_MEMBERS)                 \
  B(ZCPBSetEnergyRegenRate, ZCPBSETENERGYREGENRATE_MEMBERS)                 \
  B(ZCPBGiftGambitPowerup, ZCPBGIFTGAMBITPOWERUP_MEMBERS)                   \
  B(ZCPBSetFakeThrust, ZCPBSETFAKETHRUST_MEMBERS)                           \
  B(ZCPBFlashShields, ZCPBFLASHSHIELDS_MEMBERS)                             \
  B(ZCPBSetFakeSmoke, ZCPBSETFAKESMOKE_MEMBERS)                             \
  B(ZCPBKillMe, ZCPBKILLME_MEMBERS)                                         \
  B(ZCPBToggleShipControls, ZCPBTOGGLESHIPCONTROLS_MEMBERS)                 \
  B(ZCPBEnteredWormhole, ZCPBENTEREDWORMHOLE_MEMBERS)                       \
  B(ZCPBHandlePowerupReceived, ZCPBHANDLEPOWERUPRECEIVED_MEMBERS)           \
  B(ZCPBHandleRandomPickupReceived, ZCPBHANDLERANDOMPICKUPRECEIVED_MEMBERS) \
  B(ZCPBHandleUmbriteDroppedOff, ZCPBHANDLEUMBRITEDROPPEDOFF_MEMBERS)       \
  B(ZCPBResetDamageFlash, ZCPBRESETDAMAGEFLASH_MEMBERS)                     \
  B(ZCPBClearPlayerMessage, ZCPBCLEARPLAYERMESSAGE_MEMBERS)                 \
  B(ZCPBSetWarpView, ZCPBSETWARPVIEW_MEMBERS)                               \
  B(ZCPBWasKilledByCaptureVolume, ZCPBWASKILLEDBYCAPTUREVOLUME_MEMBERS)     \
  B(ZCPBSetPlayerMessage, ZCPBSETPLAYERMESSAGE_MEMBERS)                     \
  B(ZCPBSetPlayerMessageWithString, ZCPBSETPLAYERMESSAGEWITHSTRING_MEMBERS) \
  B(ZCPBSetFactionMessage, ZCPBSETFACTIONMESSAGE_MEMBERS)                   \
  B(ZCPBHandleKilledAnEntity, ZCPBHANDLEKILLEDANENTITY_MEMBERS)             \
  B(ZCPBHandleAssistKillAnEntity, ZCPBHANDLEASSISTKILLANENTITY_MEMBERS)     \
  B(ZCPBHandleKilledBy, ZCPBHANDLEKILLEDBY_MEMBERS)
