/*
 * Runs operations that last longer than one firing. FireInput calls DoTheStrudel and, if
 * ShouldInstance agrees, the environment adds a record for the operation. Each tick then ages the
 * records that are not paused and calls Tick until it reports the end, when the record is removed
 * and the chosen outputs fire. The environment deletes a record's instance data along with the
 * record. Callbacks can change the record array at almost any point, so records are looked up
 * again after them.
 */
#include "engine/script/StrudelSustained.h"

#include "engine/render/DebugDraw.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZOStrudelSustainedOperation, ZOSTRUDELSUSTAINEDOPERATION_MEMBERS)

namespace
{
// The index of inOperation's instance, searched from the last; -1 when it is not running.
int32 FindInstance(const ZUArray<ZCStrudelSustainedOperationInstance>& inInstances,
                   const ZOStrudelSustainedOperation* inOperation)
{
  for (int32 i = inInstances.GetLastIndex(); i >= 0; --i)
    if (inInstances[i].mSustainedOperation == inOperation)
      return i;
  return -1;
}

void RemoveAndDelete(ZUArray<ZCStrudelSustainedOperationInstance>& ioInstances, int32 inIndex)
{
  // The pointer is copied out first because its record is gone after RemoveAt. Deleting last means
  // the data's destructor no longer finds the record in the list. Null data is fine for delete.
  ZUOperationInstanceData* data = ioInstances[inIndex].mOperationInstanceData;
  ioInstances.RemoveAt(inIndex);
  delete data;
}

__attribute__((noinline)) void ReportSustainedInputFired(const ZOStrudelOperation* inOperation, int32 inInput)
{
  const ZUString input = inInput >= 0 && inInput < inOperation->mInputs.GetLength()
                             ? inOperation->mInputs[inInput].mID.ToString()
                             : ZUString();
  const ZUString text =
      ZUString::Format(u"%ls.  Input Fired '%ls'.", inOperation->GetDebugName().GetCString(), input.GetCString());
  // The text goes in as an argument and not as the format, so a percent sign in a name is printed
  // as it is.
  ZFPrintf(gTextWriter, u"%ls", text.GetCString());
  ZRAddDebugText(text, 5.0f, ZCByteColor{255, 255, 255, 255});
}
}  // namespace

void ZCStrudelEnvironment::AddSustainedInstance(ZOStrudelSustainedOperation* inOperation, int32 inInput)
{
  // Starting a running operation again changes nothing in its record. If input 0 started it 3
  // seconds ago and input 2 fires now, this call leaves the duration at 3 and the input index at
  // 0.
  if (!inOperation || FindInstance(mSustainedStrudelOperationInstances, inOperation) >= 0)
    return;
  // The data first: making it may read pins, which must not see a half-made record.
  ZUOperationInstanceData* data = inOperation->CreateInstanceData(this);
  ZCStrudelSustainedOperationInstance* added = ::new (static_cast<void*>(mSustainedStrudelOperationInstances.AddEmpty()))
      ZCStrudelSustainedOperationInstance();
  // The pointer leads into the array, so nothing that could add an instance may run until the last
  // field is set.
  added->mSustainedOperation = inOperation;
  added->mDurationInstanced = 0.0f;
  added->mIsPaused = 0;
  added->mInstancingInputIndex = inInput;
  added->mOperationInstanceData = data;
}

bool ZCStrudelEnvironment::RemoveSustainedInstance(ZOStrudelSustainedOperation* inOperation)
{
  // Stops the operation without firing outputs; the result tells the caller whether there was
  // anything to stop.
  const int32 index = FindInstance(mSustainedStrudelOperationInstances, inOperation);
  if (index < 0)
    return false;
  RemoveAndDelete(mSustainedStrudelOperationInstances, index);
  return true;
}

void ZCStrudelEnvironment::TickSustainedOperations()
{
  // Reset ahead of the empty check, so the count also restarts on ticks with nothing sustained.
  mOperationCount = 0;
  ZUArray<ZCStrudelSustainedOperationInstance>& instances = mSustainedStrudelOperationInstances;
  if (instances.IsEmpty())
    return;
  // Firing outputs may add, remove or reset instances, and growth moves the records: no record
  // is held across a firing. The walk goes over the operations that ran when it began and finds
  // each again (one instance per operation; at its old place unless something moved), so none
  // is skipped or ticked twice, a stopped one is passed over, and ones added meanwhile wait for
  // the next tick.
  ZUArray<ZOStrudelSustainedOperation*> walk;
  walk.SetCapacity(instances.GetLength());
  for (int32 i = 0; i < instances.GetLength(); ++i)
    walk.Append(instances[i].mSustainedOperation);
  ZUArray<int32> outputs;
  for (int32 w = walk.GetLastIndex(); w >= 0; --w)
  {
    ZOStrudelSustainedOperation* operation = walk[w];
    // Say A, B and C run and C finishes at index 2: its record goes, and its outputs stop A. B is
    // now at 0, so the check at index 1 fails and the search finds it; A is then not found and is
    // passed over.
    const int32 at = w < instances.GetLength() && instances[w].mSustainedOperation == operation
                         ? w
                         : FindInstance(instances, operation);
    if (at < 0 || !operation || instances[at].mIsPaused)
      continue;
    ZCStrudelSustainedOperationInstance* instance = &instances[at];
    // Time is added before Tick, so with a frame of 0.1 seconds a new record enters its first Tick
    // at 0.1. Paused records never get here and do not age.
    instance->mDurationInstanced += gFrameDeltaTime;
    // The array is shared by the whole walk; without this, the previous operation's outputs would
    // fire again.
    outputs.Clear();
    const bool finished = operation->Tick(this, instance, &outputs);
    if (finished)
    {
      // Tick may itself have stopped instances: the record is looked up again.
      const int32 now = FindInstance(instances, operation);
      // The record must go before the outputs fire. A graph that loops back into this operation
      // can then start it afresh, where AddSustainedInstance would otherwise refuse it as already
      // running.
      if (now >= 0)
        RemoveAndDelete(instances, now);
      operation->FireOutputs(this, &outputs);
    }
    else if (!outputs.IsEmpty() && !operation->mShouldTriggerAllOutputsByDefault)
    {
      // The operation fires in passing and keeps running, as a repeating timer does. With the flag
      // set, outputs chosen in mid-run are dropped.
      operation->FireOutputs(this, &outputs);
    }
  }
}

void ZCStrudelEnvironment::RemoveSustainedInstancesInContainer(ZOObject* inContainer)
{
  if (!inContainer)
    return;
  // From the last, so removing keeps the indices still to visit.
  for (int32 i = mSustainedStrudelOperationInstances.GetLastIndex(); i >= 0; --i)
  {
    const ZOStrudelSustainedOperation* operation = mSustainedStrudelOperationInstances[i].mSustainedOperation;
    // The climb starts at the operation's container, so operations nested at any depth match, but
    // passing the operation itself does not stop it.
    for (ZOObject* container = operation ? operation->mLocalContainer : nullptr; container;
         container = container->mLocalContainer)
    {
      if (container == inContainer)
      {
        RemoveAndDelete(mSustainedStrudelOperationInstances, i);
        break;
      }
    }
  }
}

bool ZCStrudelEnvironment::DispatchInputEvent(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  // Records are offered the event from the first on, and the first handler to return true keeps it
  // from the rest.
  for (int32 i = 0; i < mSustainedStrudelOperationInstances.GetLength(); ++i)
  {
    ZCStrudelSustainedOperationInstance& instance = mSustainedStrudelOperationInstances[i];
    ZOStrudelSustainedOperation* operation = instance.mSustainedOperation;
    if (operation && operation->mCanHandleInput &&
        operation->HandleInputEvent(this, &instance, inController, inCode, inEventType, inValue))
      return true;
  }
  return false;
}

bool ZCStrudelEnvironment::DispatchInputEventEnd(int32 inController, int32 inCode, int32 inEventType,
                                                 float inValue)
{
  for (int32 i = 0; i < mSustainedStrudelOperationInstances.GetLength(); ++i)
  {
    ZCStrudelSustainedOperationInstance& instance = mSustainedStrudelOperationInstances[i];
    ZOStrudelSustainedOperation* operation = instance.mSustainedOperation;
    if (operation && operation->mCanHandleInput &&
        operation->HandleInputEventEnd(this, &instance, inController, inCode, inEventType, inValue))
      return true;
  }
  return false;
}

void ZOStrudelSustainedOperation::FireInput(ZCStrudelEnvironment* ioEnvironment, int32 inInput)
{
  if (mDisplayDebugText)
    ReportSustainedInputFired(this, inInput);
  ZUArray<int32> outputs;
  // This runs on each input, even while the operation is already running, and before
  // ShouldInstance is asked, so an input meant to stop the operation can do its work here.
  DoTheStrudel(ioEnvironment, inInput, &outputs);
  if (ShouldInstance(inInput))
  {
    // Added before the outputs fire, so a graph they reach can already stop this operation.
    // ioEnvironment must not be null here.
    ioEnvironment->AddSustainedInstance(this, inInput);
    if (!mShouldTriggerAllOutputsByDefault)
      FireOutputs(ioEnvironment, &outputs);
    return;
  }
  FireOutputs(ioEnvironment, mShouldTriggerAllOutputsByDefault ? nullptr : &outputs);
}

bool ZOStrudelSustainedOperation::Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*, ZUArray<int32>*)
{
  // By default an operation ends at its first tick.
  return true;
}

bool ZOStrudelSustainedOperation::ShouldInstance(int32)
{
  // Each input starts an instance unless this is overridden, which an operation with an abort
  // input needs to do.
  return true;
}

ZUOperationInstanceData* ZOStrudelSustainedOperation::CreateInstanceData(ZCStrudelEnvironment*)
{
  return nullptr;
}

bool ZOStrudelSustainedOperation::HandleInputEvent(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*, int32,
                                                   int32, int32, float)
{
  // False passes the event on to the next record. An override is reached only if mCanHandleInput
  // is set.
  return false;
}

bool ZOStrudelSustainedOperation::HandleInputEventEnd(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*,
                                                      int32, int32, int32, float)
{
  return false;
}
