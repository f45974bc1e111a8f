// The skirmish avatar logic's remote face: the interface through which every machine reaches a
// player's avatar logic, and the proxy that clients hold in place of the host's real one. A
// proxy's operation packs its arguments into the function's parameter block and sends the call
// to the host (kind 11 on its channel); nothing runs here and no answer comes back, so it
// answers the block's zero result. The real avatar logic comes with the game's pilots.
#pragma once

#include "engine/world/AvatarLogicProxy.h"
#include "foundation/object/Reflection.h"
#include "velmora/bindings/GameParamBlocks.h"

// The interface's functions in table order (indices 6 to 28, after the six of the engine's
// avatar logic); the class and its proxy bind this one list, so an index means one function
// on every machine.
#define SKIRMISHAVATARLOGICINTERFACE_FUNCTIONS(F) \
  F(TryToEnterWormhole)                           \
  F(SetXPAndLoadOut)                              \
  F(EnableRudderControl)                          \
  F(UpdateVexbeamMode)                            \
  F(EjectEscapePod)                               \
  F(TestSpewPowerup)                              \
  F(LevelUpShip)                                  \
  F(IncGunStrength)                               \
  F(DecGunStrength)                               \
  F(JoinFormation)                                \
  F(LeaveFormation)                               \
  F(FireMissile)                                  \
  F(StartFiringMissiles)                          \
  F(SetAimInput)                                  \
  F(SetShipToSpawn)                               \
  F(LeftWormhole)                                 \
  F(SetHealthRegenRate)                           \
  F(SetEnergyRegenRate)                           \
  F(GiftGambitPowerup)                            \
  F(SetFakeThrust)                                \
  F(FlashShields)                                 \
  F(SetFakeSmoke)                                 \
  F(KillMe)

// The operations with their arguments, in slot order: (name, parameters, the block filled from them).
#define SKIRMISHAVATARLOGICINTERFACE_OPERATIONS(OP)                                                   \
  OP(TryToEnterWormhole, (), {})                                                                      \
  OP(SetXPAndLoadOut, (ZPInt inXP), { block.inXP = inXP; })                                           \
  OP(EnableRudderControl, (ZPBool inEnable), { block.inEnable = inEnable; })                          \
  OP(UpdateVexbeamMode, (ZPBool inVexbeamMode), { block.inVexbeamMode = inVexbeamMode; })             \
  OP(EjectEscapePod, (), {})                                                                          \
  OP(TestSpewPowerup, (), {})                                                                         \
  OP(LevelUpShip, (), {})                                                                             \
  OP(IncGunStrength, (), {})                                                                          \
  OP(DecGunStrength, (), {})                                                                          \
  OP(JoinFormation, (ZEEntity * inShipToJoinFormationWith),                                           \
     { block.inShipToJoinFormationWith = inShipToJoinFormationWith; })                                \
  OP(LeaveFormation, (), {})                                                                          \
  OP(FireMissile, (const ZCVector3& inDieLocation), { block.inDieLocation = inDieLocation; })         \
  OP(StartFiringMissiles, (const ZCVector3& inDieLocation), { block.inDieLocation = inDieLocation; }) \
  OP(SetAimInput, (const ZCVector3& inAimInput), { block.inAimInput = inAimInput; })                  \
  OP(SetShipToSpawn, (ZEEntity * inShipTemplate), { block.inShipTemplate = inShipTemplate; })         \
  OP(LeftWormhole, (), {})                                                                            \
  OP(SetHealthRegenRate, (ZPFloat inRegenRate), { block.inRegenRate = inRegenRate; })                 \
  OP(SetEnergyRegenRate, (ZPFloat inRegenRate), { block.inRegenRate = inRegenRate; })                 \
  OP(GiftGambitPowerup, (ZOObject * inPowerup), { block.inPowerup = inPowerup; })                     \
  OP(SetFakeThrust, (ZPBool inFakeThrust), { block.inFakeThrust = inFakeThrust; })                    \
  OP(FlashShields, (), {})                                                                            \
  OP(SetFakeSmoke, (ZPBool inFakeSmoke), { block.inFakeSmoke = inFakeSmoke; })                        \
  OP(KillMe, (), {})

#define ZREFL_DECLARE_ABSTRACT_OPERATION(name, params, fill) virtual ZPInt name params = 0;
#define ZREFL_DECLARE_STUB_OPERATION(name, params, fill)     ZPInt name params override;

// Slots: GetInterfaceOwner, an operation that does nothing, then the 23 functions.
class SkirmishAvatarLogicInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}
  SKIRMISHAVATARLOGICINTERFACE_OPERATIONS(ZREFL_DECLARE_ABSTRACT_OPERATION)

  ZREFL_REFLECTED_INTERFACE(SkirmishAvatarLogicInterface)
};

// No data of its own; the interface base is listed so that its function table is found and
// restored like the engine proxy's.
#define SKIRMISHAVATARLOGICPROXY_MEMBERS(X) X(Interface, SkirmishAvatarLogicInterface, 0x1)

class SkirmishAvatarLogicProxy : public ZOAvatarLogicProxy, public SkirmishAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHAVATARLOGICPROXY_MEMBERS)

  SkirmishAvatarLogicProxy() = default;

  // Both interfaces answer with the proxy itself.
  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}
  // Stubs: each sends its call and answers the block's result (0).
  SKIRMISHAVATARLOGICINTERFACE_OPERATIONS(ZREFL_DECLARE_STUB_OPERATION)

  ZREFL_REFLECTED_CLASS(SkirmishAvatarLogicProxy)
};
