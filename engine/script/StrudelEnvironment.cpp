#include "engine/script/StrudelEnvironment.h"

ZR_DEFINE_RECORD(ZCStrudelEnvironment, ZCSTRUDELENVIRONMENT_MEMBERS)

ZUArray<ZCStrudelCall> gStrudelCallLog;

namespace
{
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

void ZCStrudelEnvironment::StopInstancesInside(ZOObject* inObject)
{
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
  ZCStrudelCall call = {ESC_FireTriggersOfClass,
                        ioEnvironment,
                        inOwner,
                        inTriggerer,
                        inTriggerClass,
                        inTriggers.GetLength(),
                        inArguments.IsEmpty() ? 0 : inArguments[0]};
  gStrudelCallLog.Append(call);
}
