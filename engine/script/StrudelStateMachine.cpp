/*
 * Links script graphs and a running state machine in both directions. The machine calls a state,
 * which fires triggers among its own pieces, picked by class or by impulse, inside the machine's
 * environment. In return, a graph can ask the machine for another state or read the current
 * state's name and type. These pieces find the machine through the owner of the environment they
 * run in, and do nothing where that gives no machine.
 */
#include "engine/script/StrudelStateMachine.h"

#include "engine/ai/StateMachine.h"
#include "engine/script/StrudelPins.h"

ZREFL_DEFINE_CLASS(ZOStrudelStateMachineState, ZOSTRUDELSTATEMACHINESTATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTStateEnter, ZOSTSTATEENTER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTStateExit, ZOSTSTATEEXIT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTStateTick, ZOSTSTATETICK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOStateChangeState, ZOSOSTATECHANGESTATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVStateCurrentStateName, ZOSVSTATECURRENTSTATENAME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVStateCurrentStateType, ZOSVSTATECURRENTSTATETYPE_MEMBERS)

void ZOStrudelStateMachineState::FireStateTriggers(ZCStateMachineInstance* inInstance, ZOClass* inTriggerClass)
{
  // inInstance must not be null. Using its own environment is what lets a change-state operation
  // in these graphs find the same machine again through mOwner.
  ZCStrudelEnvironment::FireTriggersOfClass(&inInstance->mStrudelEnvironment, mStrudels, inTriggerClass, this, this,
                                            nullptr);
}

void ZOStrudelStateMachineState::FireImpulseTriggers(ZCStateMachineInstance* inInstance, const ZUString& inImpulse)
{
  ZCStrudelEnvironment::FireImpulseTriggers(&inInstance->mStrudelEnvironment, mStrudels, inImpulse, this, this,
                                            nullptr);
}

void ZOStrudelStateMachineState::FireTickTriggers(ZCStateMachineInstance* inInstance)
{
  FireStateTriggers(inInstance, ZOSTStateTick::sClass);
}

void ZOStrudelStateMachineState::FireEnterTriggers(ZCStateMachineInstance* inInstance)
{
  FireStateTriggers(inInstance, ZOSTStateEnter::sClass);
}

void ZOStrudelStateMachineState::FireExitTriggers(ZCStateMachineInstance* inInstance)
{
  FireStateTriggers(inInstance, ZOSTStateExit::sClass);
}

void ZOSOStateChangeState::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs)
{
  (void)inInput;
  (void)ioOutputs;
  ZUString name;
  // The choice depends on the link, not on the text. With mStateName "Idle" and a linked variable
  // holding an empty text, name stays empty and no change is made; with the pin unlinked, "Idle"
  // is used.
  if (ZCEditNetworkVariableIO* pin = ZStrudelPins::LinkedPin(this, u"StateName"))
    pin->GetString(ioEnvironment, name);
  else
    name = mStateName;
  ZCStateMachineInstance* machine = ioEnvironment ? ioEnvironment->mOwner.GetStateMachine() : nullptr;
  // A machine that is not running is left alone, so this operation cannot be used to start one.
  if (!machine || !machine->IsRunning() || name.GetStringLength() == 0)
    return;
  machine->GoToState(name);
}

namespace
{
ZCStateMachineInstance* MachineOf(ZCStrudelEnvironment* inEnvironment)
{
  // IsRunning is not asked here, unlike in the change-state operation, so the variables also
  // report what a stopped machine returns.
  return inEnvironment ? inEnvironment->mOwner.GetStateMachine() : nullptr;
}
} // namespace

void ZOSVStateCurrentStateName::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  if (ZCStateMachineInstance* machine = MachineOf(inEnvironment))
    outValue = machine->GetCurrentStateName();
}

void ZOSVStateCurrentStateName::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  // One entry is added even if the name is empty, and none outside a machine, so the count tells
  // the two cases apart.
  if (ZCStateMachineInstance* machine = MachineOf(inEnvironment))
    ioValues.Append(machine->GetCurrentStateName());
}

void ZOSVStateCurrentStateType::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  if (ZCStateMachineInstance* machine = MachineOf(inEnvironment))
    outValue = machine->GetCurrentStateType();
}

void ZOSVStateCurrentStateType::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  if (ZCStateMachineInstance* machine = MachineOf(inEnvironment))
    ioValues.Append(machine->GetCurrentStateType());
}
