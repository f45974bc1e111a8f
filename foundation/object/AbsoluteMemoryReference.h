// The address of one value inside a live object, as the object and the chain of member steps
// (with array indices) that leads to it. It resolves each time it is used and keeps no pointer
// into the value itself.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/object/MemberVars.h"

#define ZCMEMBERVARANDINDEX_MEMBERS(X)                  \
  X(Member, ZCMemberVar*, mMV, ZREFL_PRIM(PtrMirror), 0x0) \
  X(Member, int32, mArrayIndex, ZREFL_PRIM(Int), 0x0)

// One step: a member, and the element of it (-1 for the member as a whole).
struct ZCMemberVarAndIndex
{
  ZREFL_DECLARE_MEMBERS(ZCMEMBERVARANDINDEX_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCMemberVarAndIndex)
};

#define ZCABSOLUTEMEMORYREFERENCE_MEMBERS(X)             \
  X(Member, ZOObject*, mObject, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZUArray<ZCMemberVarAndIndex>, mMVList, ZREFL_RECORD(ZCMemberVarAndIndex), 0x0)

struct ZCAbsoluteMemoryReference
{
  ZREFL_DECLARE_MEMBERS(ZCABSOLUTEMEMORYREFERENCE_MEMBERS)

  ZCAbsoluteMemoryReference() : mObject(nullptr) {}
  explicit ZCAbsoluteMemoryReference(ZOObject* inObject) : mObject(inObject) {}

  void AddMemberVar(ZCMemberVar* inMV, int32 inArrayIndex);
  // The value's address; the object itself without steps; null once a step has no element.
  void* GetAddress() const;
  // "Object '<full path>' in mv: " then the steps, e.g. "mItems[ 2 ].mName".
  void GetAsText(ZUString& outText) const;
  bool operator==(const ZCAbsoluteMemoryReference& inOther) const;
  bool operator!=(const ZCAbsoluteMemoryReference& inOther) const { return !(*this == inOther); }

  ZREFL_REFLECTED_RECORD(ZCAbsoluteMemoryReference)
};

// Registers both records with the reflection system (part of the bootstrap).
void ZFRegisterAbsoluteMemoryReferenceTypes();
