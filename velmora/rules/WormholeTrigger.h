// The wormhole trigger: a placed volume that opens one of its wormholes. The authority cycles it
// closed -> opening -> open -> closing by the game clock and replicates mTriggerState and
// mIndexToUse (flag 0x18); every machine reacts to a new state in OnTriggerStateChanged: it
// animates the chosen wormhole, fires the trigger's own ZOSTWormhole* script triggers and sets
// the local pilots' prompts and the location of the active wormhole.
//
// A client drops a replicated mTriggerState outside 0..3 or an mIndexToUse outside mSkirmhole
// (each counted as a bad packet) before anything reads it: the state falls back to closed, the
// index to 0, and no state change runs for the dropped value.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"
#include "velmora/rules/Skirmhole.h"

class SkirmishShip;

enum EWormholeTriggerState
{
  EWTS_Closed = 0,
  EWTS_Opening = 1,
  EWTS_Open = 2,
  EWTS_Closing = 3,
};

#define WORMHOLETRIGGER_MEMBERS(X)                                                          \
  X(Member, ZUArray<Skirmhole*>, mSkirmhole, ZREFL_CLASS(Skirmhole), 0x0)                   \
  X(Member, ZPBool, mUseSkirmholesRandomly, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZPBool, mAlwaysOpen, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZPBool, mShouldSuckInTouchingShipsWhenClosing, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, ZPBool, mIsDuckPond, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZPFloat, mOpeningDuration, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPFloat, mOpenDuration, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPFloat, mClosingDuration, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPFloat, mWormholeZOffset, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZOObject*, mWormholeSpawnSound, ZREFL_CLASS(ZOObject), 0x0)                     \
  X(Member, ZPFloat, mTimeBeganOpening, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZPFloat, mTimeToFinishOpening, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mTimeToBeginClosing, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZPFloat, mTimeToFinishClosing, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, Skirmhole*, mCurrentOpenSkirmhole, ZREFL_CLASS(Skirmhole), 0x0)                 \
  X(Member, ZPInt, mTriggerState, ZREFL_PRIM(Int), 0x18)                                    \
  X(Member, ZPInt, mIndexToUse, ZREFL_PRIM(Int), 0x18)

class WormholeTrigger : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(WORMHOLETRIGGER_MEMBERS)

  WormholeTrigger() = default;

  // Authority: the timed steps of the cycle, then the entity's tick.
  void Tick() override;
  // An always-open trigger starts open; then the entity's post-load.
  void PostLoad() override;
  // A client's check of the replicated state and index; a new state is acted on.
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // A ship that may use the trigger remembers it, and its local pilot sees the prompt.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // The ship forgets the trigger, and its local pilot's prompt goes.
  void OnCollisionEnded(ZEEntity* inOther) override;

  // Authority. Picks the next wormhole (or a random one) and starts opening; a trigger without
  // wormholes shows its message and stays as it is.
  void Open();
  void FinishOpening();
  void BeginClosing();
  void FinishClosing();
  // Nothing when unchanged; else stores, replicates when hosting and acts on it.
  void SetTriggerState(int32 inState);
  // Whether inShip may enter now: open, with wormholes, and the ship neither carries a flag, nor
  // dies, nor is an escape pod.
  bool CanShipEnter(SkirmishShip* inShip);
  Skirmhole* GetCurrentSkirmhole() { return mCurrentOpenSkirmhole; }

  // The reaction to a new mTriggerState on every machine (nothing without local players).
  void OnTriggerStateChanged();

  ZREFL_REFLECTED_CLASS(WormholeTrigger)
};

// Whether a local player's ship travels inside inSkirmhole.
bool ZFIsLocalShipInsideSkirmhole(const ZEEntity* inSkirmhole);
