// The stock operations that steer a graph's flow: gates, switches, comparisons and counters
// that choose outputs (by pin index, or every output whose identifier is a given name), the
// timer, the named-trigger firer, and the operations that log, run console lines and expand
// texts. Variables are reached through named variable pins.
#pragma once

#include "engine/script/Strudel.h"
#include "engine/script/StrudelSustained.h"

// Appends the index of every output of inOperation whose identifier is inName.
void ZFAddOutputsNamed(const ZOStrudelOperation* inOperation, const ZChar* inName, ZUArray<int32>* ioOutputs);

// What these operations ask of the engine object (engine/core defines the defaults; tests swap
// them). Without an engine object the defaults do nothing.
struct ZCFlowOperationHooks
{
  // ZOZarnith::ExecuteCommand.
  void (*mExecuteCommand)(const ZChar* inLine);
  // The game logic's FireNamedTrigger through the remote-call mechanism (SendCall).
  void (*mSendFireNamedTrigger)(ZOObject* inGameLogic, const ZUString& inTriggerName);
};
extern ZCFlowOperationHooks gFlowOperationHooks;
extern const ZCFlowOperationHooks kDefaultFlowOperationHooks;

#define ZOSOBINARYGATE_MEMBERS(X)
class ZOSOBinaryGate : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOBinaryGate)
};

// mNumberOfOutputs only tells the editor how many outputs to make.
#define ZOSOSWITCH_MEMBERS(X) X(Member, int32, mNumberOfOutputs, ZREFL_PRIM(Int), 0x0)
class ZOSOSwitch : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSWITCH_MEMBERS)
  ZOSOSwitch() : mNumberOfOutputs(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSwitch)
};

#define ZOSOSWITCHBYPLATFORM_MEMBERS(X)
class ZOSOSwitchByPlatform : public ZOStrudelOperation
{
public:
  void GetNodeColor(ZCByteColor& outColor) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSwitchByPlatform)
};

#define ZOSOSWITCHBYNETWORKING_MEMBERS(X)
class ZOSOSwitchByNetworking : public ZOStrudelOperation
{
public:
  void GetNodeColor(ZCByteColor& outColor) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSwitchByNetworking)
};

#define ZOSOCOMPAREINT_MEMBERS(X)
class ZOSOCompareInt : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCompareInt)
};

#define ZOSOCOMPAREFLOAT_MEMBERS(X)
class ZOSOCompareFloat : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCompareFloat)
};

#define ZOSOCOMPARESTRING_MEMBERS(X)
class ZOSOCompareString : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCompareString)
};

#define ZOSOISOBJECTNULL_MEMBERS(X)
class ZOSOIsObjectNull : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIsObjectNull)
};

#define ZOSOAREOBJECTSEQUAL_MEMBERS(X)
class ZOSOAreObjectsEqual : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOAreObjectsEqual)
};

#define ZOSOISENTITYALIVE_MEMBERS(X)
class ZOSOIsEntityAlive : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIsEntityAlive)
};

#define ZOSOINTCOUNTER_MEMBERS(X)
class ZOSOIntCounter : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIntCounter)
};

#define ZOSOFLOATCOUNTER_MEMBERS(X)
class ZOSOFloatCounter : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOFloatCounter)
};

// Input 0 starts, input 1 aborts (output 1 when it was running); output 0 when more than
// mSecondsToWait have passed, again every period with mRepeatUntilAborted.
#define ZOSOTIMER_MEMBERS(X)                              \
  X(Member, float, mSecondsToWait, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPBool, mRepeatUntilAborted, ZREFL_PRIM(Bool), 0x0)
class ZOSOTimer : public ZOStrudelSustainedOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOTIMER_MEMBERS)
  ZOSOTimer() : mSecondsToWait(0.0f), mRepeatUntilAborted(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
            ZUArray<int32>* ioOutputs) override;
  bool ShouldInstance(int32 inInput) override;
  ZUOperationInstanceData* CreateInstanceData(ZCStrudelEnvironment* ioEnvironment) override;
  ZREFL_REFLECTED_CLASS(ZOSOTimer)
};

#define ZOSONAMEDTRIGGERFIRER_MEMBERS(X)                          \
  X(Member, ZUString, mNameOfTriggerToFire, ZREFL_PRIM(String), 0x0) \
  X(Member, ZPBool, mShouldReplicate, ZREFL_PRIM(Bool), 0x0)
class ZOSONamedTriggerFirer : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSONAMEDTRIGGERFIRER_MEMBERS)
  ZOSONamedTriggerFirer() : mShouldReplicate(0) {}
  void GetNodeColor(ZCByteColor& outColor) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSONamedTriggerFirer)
};

#define ZOSOLOG_MEMBERS(X) X(Member, ZUString, mToLog, ZREFL_PRIM(String), 0x0)
class ZOSOLog : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOLOG_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOLog)
};

// The command word always comes from mToExecute; "Args" texts are only appended after it.
#define ZOSOEXECUTE_MEMBERS(X) X(Member, ZUString, mToExecute, ZREFL_PRIM(String), 0x0)
class ZOSOExecute : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOEXECUTE_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOExecute)
};

#define ZOSOTEXTEXPANDER_MEMBERS(X) X(Member, ZUString, mText, ZREFL_PRIM(String), 0x0)
class ZOSOTextExpander : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOTEXTEXPANDER_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOTextExpander)
};
