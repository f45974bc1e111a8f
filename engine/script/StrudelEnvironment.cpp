/*
 * Keeps the list of running instances and appends to gStrudelCallLog, a global shared by all
 * environments, as it is called. Reset and StopInstancesInside shrink the list, while ticking and
 * firing triggers leave only their log entry. The two input methods share one walk over the list
 * and differ in the kind they log and the hook they ask. Input is logged once per instance asked,
 * so with none running it leaves no entry.
 */
#include "engine/script/StrudelEnvironment.h"

ZREFL_DEFINE_RECORD(ZCStrudelEnvironment, ZCSTRUDELENVIRONMENT_MEMBERS)

ZUArray<ZCStrudelCall> gStrudelCallLog;
ZCStrudelInputHooks gStrudelInputHooks = {nullptr, nullptr};

namespace
{
// Serves the calls that have at most one object to report; the triggerer, class, count and
// argument stay null or zero.
void Record(EStrudelCall inKind, ZCStrudelEnvironment* inEnvironment, ZOObject* inObject = nullptr)
{
  ZCStrudelCall call = {inKind, inEnvironment, inObject, nullptr, nullptr, 0, 0};
  gStrudelCallLog.Append(call);
}
}  // namespace

void ZCStrudelEnvironment::Reset()
{
  Record(ESC_Reset, this);
  mRunningInstances.Clear();
  mOperationCount = 0;
}

void ZCStrudelEnvironment::TickSustainedOperations()
{
  Record(ESC_TickSustainedOperations, this);
}

namespace
{
using InputNotification = bool (*)(ZCStrudelEnvironment*, ZOObject*, int32, int32, int32, float);

// Stops at the first instance that consumes the event. With three running and the second
// consuming, two entries are logged and the result is true.
bool OfferToInstances(ZCStrudelEnvironment* inEnvironment, EStrudelCall inKind, InputNotification inNotify,
                      int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  for (int32 i = 0; i < inEnvironment->mRunningInstances.GetLength(); ++i)
  {
    ZOObject* operation = inEnvironment->mRunningInstances[i];
    ZCStrudelCall call = {inKind, inEnvironment, operation, nullptr, nullptr, 0, inController};
    // Logged before the hook is asked, so the consuming instance has an entry too, and so do
    // instances offered input while the hook is null.
    gStrudelCallLog.Append(call);
    if (inNotify && inNotify(inEnvironment, operation, inController, inCode, inEventType, inValue))
      return true;
  }
  return false;
}
}  // namespace

bool ZCStrudelEnvironment::OfferInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  return OfferToInstances(this, ESC_InputNotification, gStrudelInputHooks.mInput, inController, inCode,
                          inEventType, inValue);
}

bool ZCStrudelEnvironment::OfferAnalogInput(int32 inController, int32 inCode, int32 inEventType,
                                            float inValue)
{
  return OfferToInstances(this, ESC_AnalogInputNotification, gStrudelInputHooks.mAnalogInput, inController,
                          inCode, inEventType, inValue);
}

void ZCStrudelEnvironment::StopInstancesInside(ZOObject* inObject)
{
  // Logged ahead of the null check, so a call with no object still shows up although it removes
  // nothing.
  Record(ESC_StopInstancesInside, this, inObject);
  if (!inObject)
    return;
  // From the last, so removing keeps the indices still to visit.
  for (int32 i = mRunningInstances.GetLastIndex(); i >= 0; --i)
  {
    ZOObject* operation = mRunningInstances[i];
    if (operation && operation->IsInContainerTree(inObject))
      mRunningInstances.RemoveAt(i);
  }
}

void ZCStrudelEnvironment::FireTriggersOfClass(ZCStrudelEnvironment* ioEnvironment,
                                               const ZUArray<ZOObject*>& inTriggers, ZOClass* inTriggerClass,
                                               ZOObject* inOwner, ZOObject* inTriggerer,
                                               const ZUArray<int32>& inArguments)
{
  // The values are positional and must follow the field order of ZCStrudelCall. The count is the
  // length of the whole trigger list, not of those matching the class, and an empty argument list
  // is logged as 0, the same as a first argument of 0.
  ZCStrudelCall call = {ESC_FireTriggersOfClass,
                        ioEnvironment,
                        inOwner,
                        inTriggerer,
                        inTriggerClass,
                        inTriggers.GetLength(),
                        inArguments.IsEmpty() ? 0 : inArguments[0]};
  gStrudelCallLog.Append(call);
}
