// A visual-script environment as the world uses it: its owner, its operation count and its
// running sustained instances (each held as the operation it runs). Visual scripts themselves do
// not exist yet, so the environment runs nothing: every operation the world calls is recorded in
// gStrudelCallLog, in call order, for the tests that check who called what and when. An input
// event offered to the running instances reaches each one's input notification, which until the
// operations exist is gStrudelInputHooks (by default nothing consumes it).
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/object/Reflection.h"

// mRunningInstances: the operation of each running sustained instance.
#define ZCSTRUDELENVIRONMENT_MEMBERS(X)                 \
  X(Member, ZOObject*, mOwner, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPInt, mOperationCount, ZREFL_PRIM(Int), 0x0)  \
  X(Member, ZUArray<ZOObject*>, mRunningInstances, ZREFL_CLASS(ZOObject), 0x0)

struct ZCStrudelEnvironment
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELENVIRONMENT_MEMBERS)

  ZCStrudelEnvironment() : mOwner(nullptr), mOperationCount(0) {}

  // Stops every running instance and forgets the operation count.
  void Reset();
  // One frame of the running sustained operations.
  void TickSustainedOperations();
  // Removes the running instances whose operation lies inside inObject's container chain.
  void StopInstancesInside(ZOObject* inObject);
  // Offers an input event to each running instance's input (or analog-input) notification, in
  // order; true at the first that consumes it, and the rest are not offered it.
  bool OfferInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  bool OfferAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  // Fires every trigger of inTriggerClass in inTriggers, in ioEnvironment.
  static void FireTriggersOfClass(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inTriggers,
                                  ZOClass* inTriggerClass, ZOObject* inOwner, ZOObject* inTriggerer,
                                  const ZUArray<int32>& inArguments);

  ZREFL_REFLECTED_RECORD(ZCStrudelEnvironment)
};

enum EStrudelCall : int32
{
  ESC_Reset,
  ESC_TickSustainedOperations,
  ESC_StopInstancesInside,
  ESC_FireTriggersOfClass,
  ESC_InputNotification,
  ESC_AnalogInputNotification,
};

// One recorded call: the environment, and the object (StopInstancesInside; the running
// instance's operation for an input notification, with the controller as first argument), or
// the owner, triggerer, trigger class, trigger count and first argument (FireTriggersOfClass).
struct ZCStrudelCall
{
  EStrudelCall mKind;
  ZCStrudelEnvironment* mEnvironment;
  ZOObject* mObject;
  ZOObject* mTriggerer;
  ZOClass* mTriggerClass;
  int32 mTriggerCount;
  int32 mFirstArgument;
};

extern ZUArray<ZCStrudelCall> gStrudelCallLog;

// The input notifications of a running instance's operation (environment, operation,
// controller, code, event type, value) -> consumed. Null: not consumed.
struct ZCStrudelInputHooks
{
  bool (*mInput)(ZCStrudelEnvironment* inEnvironment, ZOObject* inOperation, int32 inController, int32 inCode,
                 int32 inEventType, float inValue);
  bool (*mAnalogInput)(ZCStrudelEnvironment* inEnvironment, ZOObject* inOperation, int32 inController,
                       int32 inCode, int32 inEventType, float inValue);
};
extern ZCStrudelInputHooks gStrudelInputHooks;
