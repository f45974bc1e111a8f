// The AI state machine: the asset (named states made of script pieces and the entry state's
// name), the running record that enters, ticks and changes states in a script environment of
// its own (whose owner is the record, so the change-state operation and the state variables
// find it), and the AI component that runs one for a bot.
//
// Entry is lazy: starting only selects the entry state; the first tick enters it and then runs
// the per-frame triggers of whichever state is current after that entry.
#pragma once

#include "engine/ai/AIComponents.h"
#include "engine/script/Strudel.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"

class ZOStrudelStateMachineState;

#define ZOSTATEMACHINE_MEMBERS(X)                      \
  X(Member, ZUString, mEntryState, ZREFL_PRIM(String), 0x0) \
  X(Member, ZUArray<ZOStrudelPiece*>, mStrudelStates, ZREFL_CLASS(ZOStrudelPiece), 0x0)

class ZOStateMachine : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTATEMACHINE_MEMBERS)

  ZREFL_REFLECTED_CLASS(ZOStateMachine)
};

#define ZCSTATEMACHINEINSTANCE_MEMBERS(X)                                                    \
  X(Member, ZOStateMachine*, mStateMachine, ZREFL_CLASS(ZOStateMachine), 0x0)                    \
  X(Member, ZCStrudelEnvironment, mStrudelEnvironment, ZREFL_RECORD(ZCStrudelEnvironment), 0x0)  \
  X(Member, ZOObject*, mOwner, ZREFL_CLASS(ZOObject), 0x0)                                      \
  X(Member, float, mCurrentStateLifeTime, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZOStrudelStateMachineState*, mCurrentState, ZREFL_CLASS(ZOStrudelStateMachineState), 0x0)       \
  X(Member, ZPBool, mCurrentStateNeedsEntry, ZREFL_PRIM(Bool), 0x0)

struct ZCStateMachineInstance
{
  ZREFL_DECLARE_MEMBERS(ZCSTATEMACHINEINSTANCE_MEMBERS)

  ZCStateMachineInstance()
      : mStateMachine(nullptr), mOwner(nullptr), mCurrentStateLifeTime(0.0f), mCurrentState(nullptr),
        mCurrentStateNeedsEntry(0)
  {
  }

  bool IsRunning() const { return mStateMachine && mOwner; }
  // The first state of the asset named exactly inName (case-sensitive); null when none.
  ZOStrudelStateMachineState* FindState(const ZUString& inName) const;
  ZOStrudelStateMachineState* FindInitialState() const;
  // Starts on behalf of inOwner: entry state selected, time 0, entry pending, environment reset.
  bool Init(ZOObject* inOwner);
  // The same for a new asset, keeping the owner.
  bool SetStateMachine(ZOStateMachine* inStateMachine);
  // Once per frame while running: time, sustained operations, pending entry, per-frame triggers.
  void Tick();
  // Leaves the current state and enters the named one at once; false (nothing changed) when no
  // state has the name.
  bool GoToState(const ZUString& inName);
  ZUString GetCurrentStateName() const;
  ZUString GetCurrentStateType() const;
  // Fires the current state's triggers of inTriggerClass in this machine's environment.
  void FireCurrentStateTriggers(ZOClass* inTriggerClass);

  ZREFL_REFLECTED_RECORD(ZCStateMachineInstance)

private:
  void Restart();
};

// mWanderTarget is kept for the wander script operation, which reads and writes it.
#define ZOAICSTATEMACHINE_MEMBERS(X)                                                               \
  X(Member, ZCStateMachineInstance, mStateMachineInstance, ZREFL_RECORD(ZCStateMachineInstance), 0x0) \
  X(Member, ZCVector3, mWanderTarget, ZREFL_RECORD(ZCVector3), 0x0)

class ZOAICStateMachine : public ZOAIComponent
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAICSTATEMACHINE_MEMBERS)

  ZCAIComponentController* SetOwnerController(ZCAIComponentController* inController) override;
  void Tick() override;
  // Fires the current state's got-attacked triggers while running; the attacker is not passed.
  void OnAttackedBy(ZOAvatar* inAttacker) override;
  // Fires the current state's enter-attack, -defend or -roam triggers (0, 1, other).
  void OnAIStateChanged(int32 inKind) override;
  virtual bool SetStateMachine(ZOStateMachine* inStateMachine);

  ZREFL_REFLECTED_CLASS(ZOAICStateMachine)
};
