// The game's player record: one per human pilot and per bot. It adds to the engine's avatar the
// game's per-player progress (powerup level, points captured, experience), the typed link to the
// skirmish avatar logic, when the ship-selection screen may be shown, a client's reactions to
// some replicated members, the "Stats." texts of the pilot, the relevance test replication uses
// and the enemy-ship test of the homing minelet.
#pragma once

#include "engine/world/Avatar.h"
#include "foundation/object/Reflection.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

class ZEEntity;

// Flags: 0x10 replicated by the host; 0x8 a client reacts to it.
#define SKIRMISHAVATAR_MEMBERS(X)                                                                          \
  X(Member, ZPInt, mPointsCaptured, ZREFL_PRIM(Int), 0x18)                                                 \
  X(Member, SkirmishAvatarLogicInterface*, mSkirmishAvatarLogic, ZREFL_CLASS(SkirmishAvatarLogicInterface), \
    0x0)                                                                                                   \
  X(Member, ZPInt, mPowerupCount, ZREFL_PRIM(Int), 0x18)                                                   \
  X(Member, ZPFloat, mDamageDealtToFinalPoint, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZPFloat, mTotalXP, ZREFL_PRIM(Float), 0x0)                                                     \
  X(Member, ZPBool, mIsFirstSpawn, ZREFL_PRIM(Bool), 0x0)                                                  \
  X(Member, ZEEntity*, mLastMainEntity, ZREFL_CLASS(ZEEntity), 0x0)                                        \
  X(Member, ZPBool, mIsSafeToShowShipSelect, ZREFL_PRIM(Bool), 0x18)                                       \
  X(Member, ZPBool, mJustSwappedTeams, ZREFL_PRIM(Bool), 0x0)                                              \
  X(Member, ZPInt, mLastSurvivalGameRanking, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZPInt, mExtraSurvivalLives, ZREFL_PRIM(Int), 0x0)

class SkirmishAvatar : public ZOAvatar
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHAVATAR_MEMBERS)

  SkirmishAvatar() = default;

  // The object's own texts first; then "Stats.<name>" of a local human pilot (its statistics
  // record answers; the text is filled but 0 is still answered).
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;
  // A client's reactions (compound score, main entity, avatar logic, powerup level, points
  // captured, ship-select switch), then the engine avatar's.
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // A human is now safe for ship selection (replicated from the host); nothing for a bot.
  void OnSwitchTeamsHandled() override;
  // The engine's; then a bot of this machine chooses its next ship among its new faction's.
  void SetTeam(ZOTeam* inTeam) override;
  // The engine's; then on the authority a human leaving a running versus game makes room for a bot.
  void RemoveFromGame() override;
  // Within mReplicationAwarenessRadius of the ship (or, between lives, the last known place).
  bool IsLocationRelevant(const ZCVector3& inLocation) override;

  // While the game runs: a safe human pilot of this machine without a HUD gets it.
  void ShowShipSelectIfSafe();

  // The homing minelet's tests, this avatar owning the minelet: inOther is an enemy with a live
  // ship that is neither dying nor cloaked.
  bool IsValidTarget(ZOAvatar* inOther);
  // The nearest valid target's ship strictly within inRadius of inFrom (the first of equals).
  ZEEntity* FindNearestTarget(const ZCVector3& inFrom, float inRadius);

  ZREFL_REFLECTED_CLASS(SkirmishAvatar)
};

// The local human pilot's interface of inAvatar's brain: its brain, when that is a brain of this
// machine implementing the human pilot's interface; null otherwise.
SkirmishLocalHumanBrainInterface* ZFGetLocalHumanBrain(ZOAvatar* inAvatar);
// The human pilot's interface of inAvatar's brain, local or proxy; null otherwise.
SkirmishLocalHumanBrainInterface* ZFGetHumanBrainInterface(ZOAvatar* inAvatar);
