// Absolute memory references: resolving, text form, comparison and their two records.
#include "foundation/object/AbsoluteMemoryReference.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/object/ObjectModelPending.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Names a value by an object and a chain of member steps instead of by a raw pointer. Steps are
// appended from the outermost member inwards, and resolving, printing and comparing each walk them
// in that order. Nothing resolved is cached, so the address is worked out afresh on every call.
ZREFL_DEFINE_RECORD(ZCMemberVarAndIndex, ZCMEMBERVARANDINDEX_MEMBERS)
ZREFL_DEFINE_RECORD(ZCAbsoluteMemoryReference, ZCABSOLUTEMEMORYREFERENCE_MEMBERS)

void ZCAbsoluteMemoryReference::AddMemberVar(ZCMemberVar* inMV, int32 inArrayIndex)
{
  ZFAssert(inMV);
  ZCMemberVarAndIndex step;
  step.mMV = inMV;
  step.mArrayIndex = inArrayIndex;
  mMVList.Append(step);
}

void* ZCAbsoluteMemoryReference::GetAddress() const
{
  // Each step's result is the base address for the next; a null object or intermediate result ends
  // the walk and yields null.
  void* address = mObject;
  for (int32 i = 0; i < mMVList.GetLength() && address; ++i)
  {
    address = mMVList[i].mMV->GetAddress(address, mMVList[i].mArrayIndex);
    // The marker becomes null here, before a further step could use it as a base address.
    if (address == ZO_NO_ELEMENT)
    {
      return nullptr;
    }
  }
  return address;
}

void ZCAbsoluteMemoryReference::GetAsText(ZUString& outText) const
{
  outText = ZUString::Format(u"Object '%ls' in mv: ", ZOObject::GetFullPath(mObject).GetCString());
  for (int32 i = 0; i < mMVList.GetLength(); ++i)
  {
    const ZCMemberVarAndIndex& step = mMVList[i];
    if (i > 0)
    {
      outText += ZUString(u".");
    }
    outText += step.mMV->mID.ToString();
    // Dynamic arrays have a count of 0 or less, so they print an index too, even -1 as "[ -1 ]".
    if (step.mMV->mArrayCount != 1)
    {
      outText += ZUString::Format(u"[ %i ]", step.mArrayIndex);
    }
  }
}

bool ZCAbsoluteMemoryReference::operator==(const ZCAbsoluteMemoryReference& inOther) const
{
  // Equal lengths let the loop index both lists with one counter.
  if (mObject != inOther.mObject || mMVList.GetLength() != inOther.mMVList.GetLength())
  {
    return false;
  }
  for (int32 i = 0; i < mMVList.GetLength(); ++i)
  {
    if (mMVList[i].mMV != inOther.mMVList[i].mMV || mMVList[i].mArrayIndex != inOther.mMVList[i].mArrayIndex)
    {
      return false;
    }
  }
  return true;
}

void ZFRegisterAbsoluteMemoryReferenceTypes()
{
  ZFRegisterCodeRecord<ZCMemberVarAndIndex>(u"ZCMemberVarAndIndex");
  if (gIsRunning)
  {
    // The collector strides through record arrays by the reflected size, so it must match the C++
    // size.
    ZFAssert(sizeof( ZCMemberVarAndIndex ) == ZCMemberVarAndIndex::sRecord->mSize);
  }
  ZFRegisterCodeRecord<ZCAbsoluteMemoryReference>(u"ZCAbsoluteMemoryReference");
  if (gIsRunning)
  {
    ZFAssert(sizeof( ZCAbsoluteMemoryReference ) == ZCAbsoluteMemoryReference::sRecord->mSize);
  }
}
