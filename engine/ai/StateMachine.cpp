/*
 * The component hands its ticks and events to one record, which holds the current state and fires
 * that state's triggers. Init supplies the owner and SetStateMachine the asset, in either order;
 * each call restarts the record, and ticking has an effect once both are set. State names are
 * resolved by a linear search of the asset whenever a state is selected.
 */
#include "engine/ai/StateMachine.h"

#include "engine/ai/AIStrudelOperations.h"
#include "engine/script/StrudelStateMachine.h"
#include "foundation/core/FrameClock.h"

ZREFL_DEFINE_CLASS(ZOStateMachine, ZOSTATEMACHINE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStateMachineInstance, ZCSTATEMACHINEINSTANCE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOAICStateMachine, ZOAICSTATEMACHINE_MEMBERS)

ZOStrudelStateMachineState* ZCStateMachineInstance::FindState(const ZUString& inName) const
{
  if (!mStateMachine)
    return nullptr;
  const ZUArray<ZOStrudelPiece*>& states = mStateMachine->mStrudelStates;
  for (int32 i = 0; i < states.GetLength(); ++i)
  {
    ZOStrudelPiece* piece = states[i];
    // The asset's array can hold other script pieces, and the cast below is valid only after this
    // check.
    if (!piece || !piece->IsOfClass(ZOStrudelStateMachineState::sClass))
      continue;
    ZOStrudelStateMachineState* state = static_cast<ZOStrudelStateMachineState*>(piece);
    if (state->mName == inName)
      return state;
  }
  return nullptr;
}

ZOStrudelStateMachineState* ZCStateMachineInstance::FindInitialState() const
{
  return mStateMachine ? FindState(mStateMachine->mEntryState) : nullptr;
}

// Discards all progress: no exit triggers fire for the state being left, and the newly selected
// one waits for the next running tick to be entered.
void ZCStateMachineInstance::Restart()
{
  mStrudelEnvironment.mOwner = ZCEditNetworkOwner::StateMachine(this);
  mCurrentState = FindInitialState();
  mCurrentStateLifeTime = 0.0f;
  mCurrentStateNeedsEntry = 1;
  mStrudelEnvironment.Reset();
}

bool ZCStateMachineInstance::Init(ZOObject* inOwner)
{
  mOwner = inOwner;
  Restart();
  return true;
}

bool ZCStateMachineInstance::SetStateMachine(ZOStateMachine* inStateMachine)
{
  // A null asset stops the machine, since no entry state is found and IsRunning turns false.
  mStateMachine = inStateMachine;
  Restart();
  return true;
}

void ZCStateMachineInstance::Tick()
{
  if (!IsRunning())
    return;
  mCurrentStateLifeTime += gFrameDeltaTime;
  mStrudelEnvironment.TickSustainedOperations();
  // Without a matching entry state, time and sustained operations still advance, but there are no
  // triggers to fire.
  if (!mCurrentState)
    return;
  if (mCurrentStateNeedsEntry)
  {
    // Cleared before the triggers run, because a trigger that restarts the machine sets it again;
    // clearing it afterwards would lose that pending entry.
    mCurrentStateNeedsEntry = 0;
    mCurrentState->FireEnterTriggers(this);
  }
  // The entry may have changed the state: the per-frame triggers are the new state's.
  if (mCurrentState)
    mCurrentState->FireTickTriggers(this);
}

bool ZCStateMachineInstance::GoToState(const ZUString& inName)
{
  // The search comes first so that an unknown name leaves the old state running, with no exit
  // fired. Naming the current state is allowed: it is left, its time returns to 0 and it is
  // entered again.
  ZOStrudelStateMachineState* next = FindState(inName);
  if (!next)
    return false;
  if (mCurrentState)
    mCurrentState->FireExitTriggers(this);
  // Switched between the two trigger calls, so exit triggers run with the old state current and
  // enter triggers with the new one and a time of 0.
  mCurrentState = next;
  mCurrentStateLifeTime = 0.0f;
  next->FireEnterTriggers(this);
  return true;
}

ZUString ZCStateMachineInstance::GetCurrentStateName() const
{
  return mCurrentState ? mCurrentState->mName : ZUString();
}

ZUString ZCStateMachineInstance::GetCurrentStateType() const
{
  return mCurrentState ? mCurrentState->mType : ZUString();
}

void ZCStateMachineInstance::FireCurrentStateTriggers(ZOClass* inTriggerClass)
{
  if (mCurrentState)
    mCurrentState->FireStateTriggers(this, inTriggerClass);
}

ZCAIComponentController* ZOAICStateMachine::SetOwnerController(ZCAIComponentController* inController)
{
  // Every call restarts the machine, with this component as the record's owner.
  mStateMachineInstance.Init(this);
  return ZOAIComponent::SetOwnerController(inController);
}

void ZOAICStateMachine::Tick()
{
  if (mStateMachineInstance.IsRunning())
    mStateMachineInstance.Tick();
}

void ZOAICStateMachine::OnAttackedBy(ZOAvatar* inAttacker)
{
  (void)inAttacker;
  if (mStateMachineInstance.IsRunning())
    mStateMachineInstance.FireCurrentStateTriggers(ZOSAIGotAttacked::sClass);
}

void ZOAICStateMachine::OnAIStateChanged(int32 inKind)
{
  ZOClass* triggerClass = inKind == 0   ? ZOSTAIEnterAttackState::sClass
                          : inKind == 1 ? ZOSTAIEnterDefendState::sClass
                                        : ZOSTAIEnterRoamState::sClass;
  // Does nothing while no state is selected.
  mStateMachineInstance.FireCurrentStateTriggers(triggerClass);
}

bool ZOAICStateMachine::SetStateMachine(ZOStateMachine* inStateMachine)
{
  return mStateMachineInstance.SetStateMachine(inStateMachine);
}
