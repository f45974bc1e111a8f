// The script operations that open and close wormholes, open the fairest wormhole for the ships in
// play, raise a pilot's powerup level and switch a pilot's controls; and the respawn trigger,
// the zone escape pods flee to, which scripts switch on and off. The wormhole operations act on
// the authority only; the level-up stops the program anywhere else.
#pragma once

#include "engine/particles/Particles.h"
#include "engine/script/Strudel.h"
#include "engine/world/Entities.h"
#include "foundation/object/Reflection.h"
#include "velmora/rules/WormholeTrigger.h"

// The trigger class is bound after the operations: its references are typed but registered as
// entity references.
#define ZOSOOPENWORMHOLE_MEMBERS(X)                                                      \
  X(Member, WormholeTrigger*, mWormholeTrigger, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPBool, mAlwaysOpen, ZREFL_PRIM(Bool), 0x0)

// Opens mWormholeTrigger (mAlwaysOpen is the designer's note; the trigger's own flag rules).
class ZOSOOpenWormhole : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOOPENWORMHOLE_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOOpenWormhole)
};

#define ZOSOCLOSEWORMHOLE_MEMBERS(X) \
  X(Member, WormholeTrigger*, mWormholeTrigger, ZREFL_CLASS(ZEEntity), 0x0)

// Starts closing mWormholeTrigger at once, whatever its state.
class ZOSOCloseWormhole : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOCLOSEWORMHOLE_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCloseWormhole)
};

#define ZOSOSPAWNSKIRMHOLE_MEMBERS(X)

// Opens the trigger that is fairest to every ship in play: for one ship a random trigger, for
// more the one whose distances to the ships spread least. Always-open triggers never count.
class ZOSOSpawnSkirmhole : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSpawnSkirmhole)
};

#define ZOSOLEVELUP_MEMBERS(X)

// The pilot brain on "inPlayerBrain" gets its ship's next level powerup.
class ZOSOLevelUp : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOLevelUp)
};

#define ZOSOCHANGECONTROLS_MEMBERS(X)

// The pilot brain on "inPlayerBrain" takes the scheme of the input that fired: 0 single stick,
// 1 rudder, 2 absolute; any other input does nothing.
class ZOSOChangeControls : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOChangeControls)
};

#define ZOSOLOADXP_MEMBERS(X)

// Kept for old scripts: does nothing.
class ZOSOLoadXP : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOLoadXP)
};

#define RESPAWNTRIGGER_MEMBERS(X)                                                       \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZUArray<ZEEntity*>, mCurrentPlayersInZone, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZOParticleSystem*, mEffectWhileVisible, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZPBool, mIsEnabled, ZREFL_PRIM(Bool), 0x18)

class RespawnTrigger : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(RESPAWNTRIGGER_MEMBERS)

  RespawnTrigger() = default;

  // ZOSOToggleEntity: input 0 enables, 1 disables, 2 flips; a change replicates when hosting.
  // Other operations go to the entity.
  void HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs) override;

  ZREFL_REFLECTED_CLASS(RespawnTrigger)
};

// The trigger ZOSOSpawnSkirmhole opens for ships at inShipLocations among inTriggers (their
// always-open ones skipped); null when none fits.
WormholeTrigger* ZFPickFairestWormholeTrigger(const ZUArray<ZCVector3>& inShipLocations,
                                              const ZUArray<WormholeTrigger*>& inTriggers);
