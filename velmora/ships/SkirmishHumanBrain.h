// The remote face of the game's pilot brains: the player brain's interface (it adds no function
// of its own), the human pilot brain's interface with its fifteen functions, and their proxies,
// which the host holds for the brain of every remote pilot. A proxy's operation packs its
// arguments into the function's parameter block and sends the call to the pilot's machine
// (kind 11 on its channel); nothing runs here and no answer comes back, so it answers the
// block's zero result. The real brains come with the game's pilots.
#pragma once

#include "engine/world/LocalBrainProxy.h"
#include "foundation/object/Reflection.h"
#include "velmora/bindings/GameParamBlocks.h"
#include "velmora/ships/SkirmishAvatarLogic.h"

// The human brain interface's functions in table order (indices 4 to 18, after the four of the
// engine's local brain); the brain and its proxy bind this one list.
#define SKIRMISHLOCALHUMANBRAININTERFACE_FUNCTIONS(F) \
  F(ToggleShipControls)                               \
  F(EnteredWormhole)                                  \
  F(HandlePowerupReceived)                            \
  F(HandleRandomPickupReceived)                       \
  F(HandleUmbriteDroppedOff)                          \
  F(ResetDamageFlash)                                 \
  F(ClearPlayerMessage)                               \
  F(SetWarpView)                                      \
  F(WasKilledByCaptureVolume)                         \
  F(SetPlayerMessage)                                 \
  F(SetPlayerMessageWithString)                       \
  F(SetFactionMessage)                                \
  F(HandleKilledAnEntity)                             \
  F(HandleAssistKillAnEntity)                         \
  F(HandleKilledBy)

// The operations with their arguments, in slot order: (name, parameters, the block filled from them).
#define SKIRMISHLOCALHUMANBRAININTERFACE_OPERATIONS(OP)                                                      \
  OP(ToggleShipControls, (ZPInt inDesiredControlState),                                                      \
     { block.inDesiredControlState = inDesiredControlState; })                                               \
  OP(EnteredWormhole, (ZPBool iEntered), { block.iEntered = iEntered; })                                     \
  OP(HandlePowerupReceived, (ZOObject * inGambitPowerup), { block.inGambitPowerup = inGambitPowerup; })      \
  OP(HandleRandomPickupReceived, (ZOObject * inPermaPowerup, ZPInt inNewPickupCount), {                      \
    block.inPermaPowerup = inPermaPowerup;                                                                   \
    block.inNewPickupCount = inNewPickupCount;                                                               \
  })                                                                                                         \
  OP(HandleUmbriteDroppedOff, (ZEEntity * inDropDepot), { block.inDropDepot = inDropDepot; })                \
  OP(ResetDamageFlash, (), {})                                                                               \
  OP(ClearPlayerMessage, (), {})                                                                             \
  OP(SetWarpView, (const ZCVector3& inLookLocation), { block.inLookLocation = inLookLocation; })             \
  OP(WasKilledByCaptureVolume, (), {})                                                                       \
  OP(SetPlayerMessage, (ZPInt inCode), { block.inCode = inCode; })                                           \
  OP(SetPlayerMessageWithString, (const ZUString& inString), { block.inString = inString; })                 \
  OP(SetFactionMessage, (const ZUString& inString, ZOObject* inSound, ZPInt inPriority), {                   \
    block.inString = inString;                                                                               \
    block.inSound = inSound;                                                                                 \
    block.inPriority = inPriority;                                                                           \
  })                                                                                                         \
  OP(HandleKilledAnEntity,                                                                                   \
     (ZEEntity * inEntityKilled, ZOAvatar * inKilledAvatar, ZPInt inKilledShipType, ZPInt inKillerShipType), \
     {                                                                                                       \
       block.inEntityKilled = inEntityKilled;                                                                \
       block.inKilledAvatar = inKilledAvatar;                                                                \
       block.inKilledShipType = inKilledShipType;                                                            \
       block.inKillerShipType = inKillerShipType;                                                            \
     })                                                                                                      \
  OP(HandleAssistKillAnEntity, (ZOAvatar * inAssistedAvatar),                                                \
     { block.inAssistedAvatar = inAssistedAvatar; })                                                         \
  OP(HandleKilledBy, (ZOAvatar * inKillerAvatar, ZPInt inKillerShipType, ZPInt inMyOldShipType), {           \
    block.inKillerAvatar = inKillerAvatar;                                                                   \
    block.inKillerShipType = inKillerShipType;                                                               \
    block.inMyOldShipType = inMyOldShipType;                                                                 \
  })

// GetInterfaceOwner and an operation that does nothing; no function of its own.
class SkirmishPlayerBrainInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}

  ZREFL_REFLECTED_INTERFACE(SkirmishPlayerBrainInterface)
};

// Slots: GetInterfaceOwner, an operation that does nothing, then the 15 functions.
class SkirmishLocalHumanBrainInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}
  SKIRMISHLOCALHUMANBRAININTERFACE_OPERATIONS(ZREFL_DECLARE_ABSTRACT_OPERATION)

  ZREFL_REFLECTED_INTERFACE(SkirmishLocalHumanBrainInterface)
};

// No data of their own; the interface bases are listed so that their function tables are found
// and restored like the engine proxy's.
#define SKIRMISHPLAYERBRAINPROXY_MEMBERS(X)     X(Interface, SkirmishPlayerBrainInterface, 0x1)
#define SKIRMISHLOCALHUMANBRAINPROXY_MEMBERS(X) X(Interface, SkirmishLocalHumanBrainInterface, 0x1)

class SkirmishPlayerBrainProxy : public ZOLocalBrainProxy, public SkirmishPlayerBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHPLAYERBRAINPROXY_MEMBERS)

  SkirmishPlayerBrainProxy() = default;

  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}

  ZREFL_REFLECTED_CLASS(SkirmishPlayerBrainProxy)
};

class SkirmishLocalHumanBrainProxy : public SkirmishPlayerBrainProxy, public SkirmishLocalHumanBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHLOCALHUMANBRAINPROXY_MEMBERS)

  SkirmishLocalHumanBrainProxy() = default;

  // Every interface answers with the proxy itself.
  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}
  // Stubs: each sends its call and answers the block's result (0).
  SKIRMISHLOCALHUMANBRAININTERFACE_OPERATIONS(ZREFL_DECLARE_STUB_OPERATION)

  ZREFL_REFLECTED_CLASS(SkirmishLocalHumanBrainProxy)
};
