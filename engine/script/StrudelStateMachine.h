// The script side of state machines: the state (a named set of pieces whose enter, tick and
// exit triggers the running machine fires), the change-state operation and the two variables
// that read the current state. They reach the running machine through their environment's
// owner, which is the machine's record (engine/ai/StateMachine.h).
#pragma once

#include "engine/script/Strudel.h"
#include "engine/script/StrudelVariables.h"

struct ZCStateMachineInstance;

#define ZOSTRUDELSTATEMACHINESTATE_MEMBERS(X)           \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)      \
  X(Member, ZUString, mType, ZREFL_PRIM(String), 0x0)      \
  X(Member, ZUArray<ZOStrudelPiece*>, mStrudels, ZREFL_CLASS(ZOStrudelPiece), 0x0)

class ZOStrudelStateMachineState : public ZOStrudelPiece
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTRUDELSTATEMACHINESTATE_MEMBERS)

  void GetDisplayName(ZUString& outName) const override { outName = ZUString(); }

  virtual void FireTickTriggers(ZCStateMachineInstance* inInstance);
  virtual void FireEnterTriggers(ZCStateMachineInstance* inInstance);
  virtual void FireExitTriggers(ZCStateMachineInstance* inInstance);

  // The state's triggers of any class, in the machine's environment, owned and triggered by the
  // state.
  void FireStateTriggers(ZCStateMachineInstance* inInstance, ZOClass* inTriggerClass);
  void FireImpulseTriggers(ZCStateMachineInstance* inInstance, const ZUString& inImpulse);

  ZREFL_REFLECTED_CLASS(ZOStrudelStateMachineState)
};

#define ZOSTSTATEENTER_MEMBERS(X)
class ZOSTStateEnter : public ZOStrudelTrigger
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Enter State Trigger"); }
  ZREFL_REFLECTED_CLASS(ZOSTStateEnter)
};

#define ZOSTSTATEEXIT_MEMBERS(X)
class ZOSTStateExit : public ZOStrudelTrigger
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Exit State Trigger"); }
  ZREFL_REFLECTED_CLASS(ZOSTStateExit)
};

#define ZOSTSTATETICK_MEMBERS(X)
class ZOSTStateTick : public ZOStrudelTrigger
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Tick State Trigger"); }
  ZREFL_REFLECTED_CLASS(ZOSTStateTick)
};

// Changes the running machine's state to the text of "StateName" (mStateName when the pin is
// not linked); an empty text changes nothing.
#define ZOSOSTATECHANGESTATE_MEMBERS(X) X(Member, ZUString, mStateName, ZREFL_PRIM(String), 0x0)
class ZOSOStateChangeState : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSTATECHANGESTATE_MEMBERS)

  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Change State"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;

  ZREFL_REFLECTED_CLASS(ZOSOStateChangeState)
};

// The running machine's current state name or type; outside a machine the output is left alone.
#define ZOSVSTATECURRENTSTATENAME_MEMBERS(X)
class ZOSVStateCurrentStateName : public ZOStrudelInOutVariable
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Current State Name"); }
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  ZREFL_REFLECTED_CLASS(ZOSVStateCurrentStateName)
};

#define ZOSVSTATECURRENTSTATETYPE_MEMBERS(X)
class ZOSVStateCurrentStateType : public ZOStrudelInOutVariable
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Current State Type"); }
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  ZREFL_REFLECTED_CLASS(ZOSVStateCurrentStateType)
};
