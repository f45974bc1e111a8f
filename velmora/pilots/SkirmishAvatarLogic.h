// The skirmish avatar logic: the authority-side half of a skirmish player (spawning the chosen
// ship, powerup levels, ejection, torpedoes, scoring of kills, escape-pod time-outs and the loss
// of levels on death), and its remote face: the interface through which every machine reaches
// it, and the proxy that clients hold in place of the host's real one. A proxy's operation packs
// its arguments into the function's parameter block and sends the call to the host (kind 11 on
// its channel); nothing runs there and no answer comes back, so it answers the block's zero
// result. On the host each received call goes through its thunk, which refuses (drops and counts)
// what a client may not ask for.
#pragma once

#include "engine/world/AvatarLogic.h"
#include "engine/world/AvatarLogicProxy.h"
#include "engine/world/Inventory.h"
#include "foundation/object/Reflection.h"
#include "velmora/pilots/PilotParamBlocks.h"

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

// Flag 0x1 of the interface: its function table. Every value comes from the class template.
#define SKIRMISHAVATARLOGIC_MEMBERS(X)                                                              \
  X(Interface, SkirmishAvatarLogicInterface, 0x1)                                                   \
  X(Member, ZUArray<ZCVector3>, mLocationsToHit, ZREFL_RECORD(ZCVector3), 0x0)                      \
  X(Member, ZPInt, mLocationToHitOffset, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZPInt, mNumberOfTorpedosLeftToSpawn, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, ZPFloat, mTorpedoTimer, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZEEntity*, mShipToSpawn, ZREFL_CLASS(ZEEntity), 0x0)                                    \
  X(Member, ZUArray<ZEEntity*>, mShipTemplates, ZREFL_CLASS(ZEEntity), 0x0)                         \
  X(Member, ZUArray<ZCInventorySlot>, mTemporaryInventorySlots, ZREFL_RECORD(ZCInventorySlot), 0x0) \
  X(Member, ZEEntity*, mChosenSpawnSpot, ZREFL_CLASS(ZEEntity), 0x0)                                \
  X(Member, ZPBool, mHasReleasedSpecialButtonSinceLastUse, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZPBool, mDidJustRespawnFromEscapePod, ZREFL_PRIM(Bool), 0x0)

#define ZREFL_DECLARE_OVERRIDE_OPERATION(name, params, fill) ZPInt name params override;

class SkirmishAvatar;
class SkirmishFormation;
class SkirmishShip;

class SkirmishAvatarLogic : public ZOAvatarLogic, public SkirmishAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHAVATARLOGIC_MEMBERS)

  SkirmishAvatarLogic() : mShipToSpawn(nullptr), mChosenSpawnSpot(nullptr) {}
  ~SkirmishAvatarLogic() override
  {
    mTemporaryInventorySlots.Clear();
    mShipTemplates.Clear();
    mLocationsToHit.Clear();
  }

  // Both interfaces answer with this object.
  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}

  // Engine slots, in their order.
  // The join-time work (after every SetPlayerName): a returning assault player's results, the
  // ship-select switch, and the "PlayerJoined" message for the only local brain.
  void OnPlayerNameChanged() override;
  // A new entity of mShipToSpawn owned by the avatar becomes its main entity; nothing without a
  // template.
  void SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation) override;
  // The first death of a versus game unlocks achievement 2; then the engine's count.
  void AddDeath() override;
  // Nothing for a decoy; the engine's scoring; a human flagship in deathmatch collects the
  // points above 2 toward achievement 7.
  void AddScore(int32 inPoints) override;
  // The engine's replication, then the escape-pod time-out, the special button and the end of
  // the death sequence.
  void UpdateReplication() override;

  // The interface's functions (authority).
  SKIRMISHAVATARLOGICINTERFACE_OPERATIONS(ZREFL_DECLARE_OVERRIDE_OPERATION)

  // Kill scoring when this player destroyed inEntity (survival: its value, then 1; otherwise the
  // kill points, 1 and, in deathmatch, one team point).
  void HandleKilledEntity(ZEEntity* inEntity);
  // The queued spawn's turn: the ship at the chosen spot with its powerup level's objects.
  void SpawnChosenShip();
  // Uses the held special powerup (inventory active slot 3).
  void UseCurrentPowerup();

  // Puts inShip into inFormation (a wingman at the index after the last), re-slots the
  // formation and replicates the ship's membership.
  void AssignShipToFormation(SkirmishFormation* inFormation, SkirmishShip* inShip, bool inIsLeader);

  SkirmishAvatar* GetSkirmishAvatar() const;
  // The avatar's main entity when it is a skirmish ship; null otherwise.
  SkirmishShip* GetShip() const;

  // Powerup levels kept after a death, by the level before it (levels above 8 count as 8):
  // inKind 0 a ship destroyed, 1 an escape pod destroyed, 2 an escape pod that timed out.
  static int32 GetLevelKeptAfterDeath(int32 inKind, int32 inPowerupCount);

  ZREFL_REFLECTED_CLASS(SkirmishAvatarLogic)
};

// One level up: inShip gets, once, the object of its level (inAvatar's mPowerupCount) from the
// last ladder of the common pickup depot that lists the ship's template; nothing past the top.
void ZFGiveNextLevelPowerup(SkirmishAvatar* inAvatar, SkirmishShip* inShip);

// The call thunks of the interface's functions: each runs its function on the object's
// SkirmishAvatarLogicInterface with the block's members and stores the result. A call from a
// remote player that it may not make (see the .cpp) is refused and counted instead.
#define ZREFL_DECLARE_AVATARLOGIC_THUNK(name) int32 Invoke##name(ZOObject* inObject, void* inParamBlock);
SKIRMISHAVATARLOGICINTERFACE_FUNCTIONS(ZREFL_DECLARE_AVATARLOGIC_THUNK)
#undef ZREFL_DECLARE_AVATARLOGIC_THUNK
