// The bot's brain: a player brain that lives only on the authority and flies its avatar through
// an AI controller instead of input. It picks the bot's ship, builds the controller's components
// for each new ship, ejects on its own, respawns, passes attacks and wormhole events to the
// components, keeps the bot's AI state and ends decoy bots. The master brain
// (SkirmishAIMasterBrain.h) ticks every bot each frame and one bot's controller in turn.
#pragma once

#include "engine/ai/AIComponents.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameDepots.h"

class ZEEntity;
class ZOAvatar;
class SkirmishShip;
class ZOAICSpotter;
class ZOAICSkirmishShipSpotter;

// The AI states a bot's mCurrentState holds.
enum ESkirmishBotState
{
  ESBS_AttackTarget = 0,
  ESBS_DefendTarget = 1,
  ESBS_Wander = 2,
  ESBS_Decoy = 5,
  ESBS_PlayerAttack = 6,
  ESBS_PlatformAttack = 7,
  ESBS_HubAttack = 8,
};

// The ship templates a bot of one faction may fly.
#define ZCSKIRMISHSHIPAIBRAINFACTIONSPAWNINFO_MEMBERS(X) \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)         \
  X(Member, ZUArray<ZEEntity*>, mShipTemplates, ZREFL_CLASS(ZEEntity), 0x0)

struct ZCSkirmishShipAIBrainFactionSpawnInfo
{
  ZREFL_DECLARE_MEMBERS(ZCSKIRMISHSHIPAIBRAINFACTIONSPAWNINFO_MEMBERS)
  ZCSkirmishShipAIBrainFactionSpawnInfo() : mFaction(0) {}
  ZREFL_REFLECTED_RECORD(ZCSkirmishShipAIBrainFactionSpawnInfo)
};

// The AI components that fly the ships made from any of mMatchingShipTemplates.
#define ZCSKIRMISHSHIPAIBRAINSHIPSPAWNINFO_MEMBERS(X)                                      \
  X(Member, ZUArray<ZEEntity*>, mMatchingShipTemplates, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZUArray<ZOAIComponent*>, mComponentTemplates, ZREFL_CLASS(ZOAIComponent), 0x0)

struct ZCSkirmishShipAIBrainShipSpawnInfo
{
  ZREFL_DECLARE_MEMBERS(ZCSKIRMISHSHIPAIBRAINSHIPSPAWNINFO_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCSkirmishShipAIBrainShipSpawnInfo)
};

// GetInterfaceOwner and an operation that does nothing; no function of its own.
class SkirmishLocalAIBrainInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}

  ZREFL_REFLECTED_INTERFACE(SkirmishLocalAIBrainInterface)
};

#define SKIRMISHLOCALAIBRAINPROXY_MEMBERS(X) X(Interface, SkirmishLocalAIBrainInterface, 0x1)

// A bot lives on the authority only; the proxy exists so that the class pair is complete. Its
// function table is the player brain proxy's.
class SkirmishLocalAIBrainProxy : public SkirmishPlayerBrainProxy, public SkirmishLocalAIBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHLOCALAIBRAINPROXY_MEMBERS)

  SkirmishLocalAIBrainProxy() = default;

  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}

  ZREFL_REFLECTED_CLASS(SkirmishLocalAIBrainProxy)
};

// Every value comes from the class template in data; the constructor sets none.
#define SKIRMISHLOCALAIBRAIN_MEMBERS(X)                                                                        \
  X(Interface, SkirmishLocalAIBrainInterface, 0x1)                                                             \
  X(Member, ZUArray<ZPFloat>, mDelayBetweenShotsByDifficulty, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZUArray<ZCSkirmishShipAIBrainFactionSpawnInfo>, mAvailableShips,                                   \
    ZREFL_RECORD(ZCSkirmishShipAIBrainFactionSpawnInfo), 0x0)                                                  \
  X(Member, ZUArray<ZCSkirmishShipAIBrainShipSpawnInfo>, mShipSpawnInformation,                                \
    ZREFL_RECORD(ZCSkirmishShipAIBrainShipSpawnInfo), 0x0)                                                     \
  X(Member, ZPFloat, mDecoyDuration, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZPFloat, mAccelModifier, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZPBool, mCanRespawn, ZREFL_PRIM(Bool), 0x0)                                                        \
  X(Member, ZUArray<ZPFloat>, mBotDifficultyModifiers, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZUArray<ZCInventoryObjectsAllowedByDifficulty>, mApprovedPowerupsByDifficulty,                     \
    ZREFL_RECORD(ZCInventoryObjectsAllowedByDifficulty), 0x0)                                                  \
  X(Member, ZCVector3, mGoalLocationForSurvivalFlee, ZREFL_RECORD(ZCVector3), 0x0)                             \
  X(Member, ZOAvatar*, mAvatarWhoSpawnedUsIfDecoy, ZREFL_CLASS(ZOAvatar), 0x0)                                 \
  X(Member, ZCAIComponentController, mAIController, ZREFL_RECORD(ZCAIComponentController), 0x0)                \
  X(Member, ZPFloat, mDecoySpawned, ZREFL_PRIM(Float), 0x0)                                                    \
  X(Member, ZPInt, mShipTemplateNumber, ZREFL_PRIM(Int), 0x0)                                                  \
  X(Member, ZEEntity*, mAttackTarget, ZREFL_CLASS(ZEEntity), 0x0)                                              \
  X(Member, ZEEntity*, mDefendTarget, ZREFL_CLASS(ZEEntity), 0x0)                                              \
  X(Member, ZPInt, mCurrentState, ZREFL_PRIM(Int), 0x0)                                                        \
  X(Member, ZPBool, mNeedsToRespawnShip, ZREFL_PRIM(Bool), 0x0)                                                \
  X(Member, ZCVector3, mCapturePointLocationToOrbit, ZREFL_RECORD(ZCVector3), 0x0)                             \
  X(Member, ZPFloat, mTimeOfShotCommand, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mTimeOfStopShotCommand, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mDurationOfFire, ZREFL_PRIM(Float), 0x0)                                                  \
  X(Member, ZPFloat, mCooldownOfFire, ZREFL_PRIM(Float), 0x0)                                                  \
  X(Member, ZCVector3, mOrbitDirection, ZREFL_RECORD(ZCVector3), 0x0)                                          \
  X(Member, ZPBool, mHasOrbitBeenInited, ZREFL_PRIM(Bool), 0x0)                                                \
  X(Member, ZPFloat, mSurvivalFlagshipOrbitDistance, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPBool, mSurvivalFighterIsInAttackRun, ZREFL_PRIM(Bool), 0x0)

class SkirmishLocalAIBrain : public SkirmishPlayerBrain, public SkirmishLocalAIBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHLOCALAIBRAIN_MEMBERS)

  SkirmishLocalAIBrain() = default;
  ~SkirmishLocalAIBrain() override;

  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}

  // The local brain's slots, in slot order.
  // A bot is no local player: no camera, listener or HUD is made for it.
  bool IsLocalPlayer() override { return false; }
  // The new ship's AI components, state and orbit.
  void OnMainEntityChanged() override;
  // The base, then the bot's own per-frame update (called by the master brain).
  void UpdateAvatarNetStats() override;
  // The base, then the controller is bound to the avatar.
  void OnSpawned() override;

  // The player brain's hooks.
  // The avatar logic's mShipToSpawn := ChooseShipTemplate().
  void OnAvatarCreated() override;
  // Automatic ejection halfway through the ship's eject time.
  void UpdateDeathSequence() override;
  void HandleShipEnteredWormhole() override;
  void HandleShipExitedWormhole() override;
  // The base countdown; at 0, while the game runs and the bot is no decoy, RespawnBot().
  void UpdateRespawnTime() override;
  void HandleShipDestroyed() override;

  // The survival detour: while mGoalLocationForSurvivalFlee is set and more than 3 away, steers
  // toward it (true) unless the player is in clear sight (then at the player, goal dropped,
  // false). A reached goal, or one that is not a number, is dropped (false).
  virtual bool SteerViaSurvivalFleeGoal(SkirmishShip* inShip, ZEEntity* inPlayer, ZOAICSkirmishShipSpotter* inSpotter);
  // The old ship expires, a new template is chosen and the game logic respawns the avatar.
  virtual void RespawnBot();

  // A ship template of the avatar's faction; support ships only while the team is short of them.
  ZEEntity* ChooseShipTemplate();
  // mCurrentState becomes 0, 1 or 2 (Wander for every other value); the components get inState.
  void SetBotState(int32 inState);
  void HandleAttackedBy(ZOAvatar* inAttacker);
  // Every component's Tick (one bot per frame, from the master brain).
  void TickController();

  bool IsDecoy() const { return mCurrentState == ESBS_Decoy; }
  // The avatar's main entity as a skirmish ship, or null.
  SkirmishShip* GetShip() const;

  ZREFL_REFLECTED_CLASS(SkirmishLocalAIBrain)

private:
  // The decoy's time is up: beam links cut, the warp-out effect left, the ship destroyed, the
  // bot removed.
  void EndDecoy(SkirmishShip* inShip);
  // Fires the triggers of inTriggerClass of the AI state machine's current state.
  void FireStateMachineTriggers(ZOClass* inTriggerClass);
};

// The bot brain of inAvatar (on the authority), or null.
SkirmishLocalAIBrain* ZFGetSkirmishLocalAIBrain(ZOAvatar* inAvatar);
