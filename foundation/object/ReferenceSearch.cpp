// Reference search. Both searches walk each object's reflected members the way the collector's
// reference places describe them: for every type below ZOObject that has reference places at
// all, every own member whose type is a record or a class, every element (fixed count, or the
// current length of a dynamic array; references are pointer-sized), records recursively.
#include "foundation/object/ReferenceSearch.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/PointerMap.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"

namespace
{
// Record flag of an interface type: references to it point into an object, not at it.
const uint32 kSearchedRecordIsInterface = 0x80;

// ZOObject's own members that the path search names. Looked up on first use and again whenever
// the reflection system was bound anew (a new ZOObject class owns new member records).
struct ZCObjectHeaderMembers
{
  ZOClass* mBoundTo = nullptr;
  ZCMemberVar* mTemplate = nullptr;
  ZCMemberVar* mLocalContainer = nullptr;
  ZCMemberVar* mAbsoluteContainer = nullptr;
};
ZCObjectHeaderMembers sHeaderMembers;

const ZCObjectHeaderMembers& HeaderMembers()
{
  if (sHeaderMembers.mBoundTo != ZOObject::sClass)
  {
    sHeaderMembers.mBoundTo = ZOObject::sClass;
    sHeaderMembers.mTemplate = ZOObject::sClass->GetMemberVar(ZUID(u"mTemplate", 1));
    sHeaderMembers.mLocalContainer = ZOObject::sClass->GetMemberVar(ZUID(u"mLocalContainer", 1));
    sHeaderMembers.mAbsoluteContainer = ZOObject::sClass->GetMemberVar(ZUID(u"mAbsoluteContainer", 1));
  }
  return sHeaderMembers;
}

// Calls inVisit(stored pointer, declared class) for every reference element of an instance of
// inType and its parents (up to, not including, inStop), with ioPath holding the steps to the
// element. Stops, returning true, as soon as inVisit returns true.
template <class Visit>
bool WalkReferenceMembers(ZORecord* inType, ZORecord* inStop, uint8* inBase,
                          ZCAbsoluteMemoryReference& ioPath, Visit& inVisit)
{
  for (ZORecord* type = inType; type && type != inStop; type = type->mParent)
  {
    if (type->mGarbageCollectionOffsets.IsEmpty())
      continue;
    for (int32 m = 0; m < type->mMemberVars.GetLength(); ++m)
    {
      ZCMemberVar* member = &type->mMemberVars[m];
      ZODataType* dataType = member->mDataType;
      if (!dataType)
        continue;
      const int32 code = dataType->mPrimitiveDataType;
      if (code != ZODataType::EPDT_Record && code != ZODataType::EPDT_Class)
        continue;
      uint8* elements = inBase + member->mOffset;
      int32 count = member->mArrayCount;
      if (count == 0)
      {
        ZUArray<uint8>& array = *reinterpret_cast<ZUArray<uint8>*>(elements);
        count = array.GetLength();
        elements = array.GetBasePtr();
      }
      ZORecord* elementType = static_cast<ZORecord*>(dataType);
      const size_t stride = code == ZODataType::EPDT_Class ? sizeof(void*) : elementType->GetSize();
      for (int32 e = 0; e < count; ++e)
      {
        uint8* element = elements + static_cast<size_t>(e) * stride;
        ioPath.AddMemberVar(member, e);
        const bool stop = code == ZODataType::EPDT_Record
                              ? WalkReferenceMembers(elementType, nullptr, element, ioPath, inVisit)
                              : inVisit(*reinterpret_cast<void**>(element), elementType);
        ioPath.mMVList.RemoveLast();
        if (stop)
          return true;
      }
    }
  }
  return false;
}

bool ReachesObjectClass(ZORecord* inType)
{
  for (ZORecord* type = inType; type; type = type->mParent)
  {
    if (type == ZOObject::sClass)
      return true;
  }
  return false;
}

// Every object of the table, by address, with its slot.
typedef ZUPointerMap<ZOObject*, int32> ZUObjectSlots;

// The live object a stored reference designates (after GetBaseObject), or null. A pointer that
// is not a live object's address is only followed through an interface type; anything else
// (a stale pointer to a freed object) is ignored without being read.
ZOObject* ResolveReference(const ZUObjectSlots& inSlots, void* inStored, bool inIsInterface)
{
  if (!inStored)
    return nullptr;
  int32 slot = -1;
  ZOObject* object = nullptr;
  if (inSlots.Get(static_cast<ZOObject*>(inStored), slot))
    object = static_cast<ZOObject*>(inStored)->GetBaseObject();
  else if (inIsInterface)
    object = ZFGetInterfaceBaseObject(inStored);
  return object && inSlots.Get(object, slot) ? object : nullptr;
}

// Calls inVisit(referenced object) for each object inObject refers to, in search order: its
// reference members, then its template, local container and absolute container; ioPath holds
// the place during the call. Returns true when inVisit stopped the walk.
template <class Visit>
bool VisitReferencedObjects(ZOObject* inObject, const ZUObjectSlots& inSlots,
                            ZCAbsoluteMemoryReference& ioPath, Visit& inVisit)
{
  auto member = [&](void* inStored, ZORecord* inType)
  {
    ZOObject* referenced =
        ResolveReference(inSlots, inStored, inType->IsAnyRecordFlags(kSearchedRecordIsInterface) != 0);
    return referenced && inVisit(referenced);
  };
  if (WalkReferenceMembers(inObject->mClass, ZOObject::sClass, reinterpret_cast<uint8*>(inObject), ioPath,
                           member))
    return true;
  const ZCObjectHeaderMembers& header = HeaderMembers();
  const struct
  {
    ZCMemberVar* mMember;
    ZOObject* mStored;
  } places[] = {{header.mTemplate, inObject->mTemplate},
                {header.mLocalContainer, inObject->mLocalContainer},
                {header.mAbsoluteContainer, inObject->mAbsoluteContainer}};
  for (const auto& place : places)
  {
    ZOObject* referenced = ResolveReference(inSlots, place.mStored, false);
    if (!referenced || !place.mMember)
      continue;
    ioPath.AddMemberVar(place.mMember, 0);
    const bool stop = inVisit(referenced);
    ioPath.mMVList.RemoveLast();
    if (stop)
      return true;
  }
  return false;
}

// From a root of known depth down to the target (depth 1), one step per depth.
void RebuildPathFromRoot(ZOObject* inRoot, ZOObject* inTarget, const ZUObjectSlots& inSlots,
                         const ZUArray<int32>& inDepths, ZUArray<ZCAbsoluteMemoryReference>& outPath)
{
  int32 rootSlot = -1;
  inSlots.Get(inRoot, rootSlot);
  ZOObject* current = inRoot;
  int32 wanted = inDepths[rootSlot] - 1;
  while (wanted >= 1)
  {
    ZCAbsoluteMemoryReference place(current);
    ZCAbsoluteMemoryReference step;
    ZOObject* next = nullptr;
    auto atWantedDepth = [&](ZOObject* inReferenced)
    {
      int32 slot = -1;
      inSlots.Get(inReferenced, slot);
      if (inDepths[slot] != wanted)
        return false;
      next = inReferenced;
      step = place;
      return true;
    };
    if (!VisitReferencedObjects(current, inSlots, place, atWantedDepth))
      break;
    outPath.Append(step);
    if (next == inTarget)
      return;
    current = next;
    --wanted;
  }
  ZFAssertFailed("0", __FILE__, __LINE__);
}
}  // namespace

void ZFFindReferencers(ZOObject* inTarget, ZUArray<ZCAbsoluteMemoryReference>& outReferencers)
{
  // The target itself may be collected here; from now on it is only compared, never read.
  ZFCollectGarbage();
  const ZCObjectHeaderMembers& header = HeaderMembers();
  for (ZUObjectIterator<ZOObject> it(ZOObject::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZOObject* object = it.GetCurrent();
    ZCAbsoluteMemoryReference place(object);
    auto holdsTarget = [&](void* inStored, ZORecord*)
    {
      if (inStored == inTarget)
        outReferencers.Append(place);
      return false;
    };
    WalkReferenceMembers(object->mClass, ZOObject::sClass, reinterpret_cast<uint8*>(object), place,
                         holdsTarget);
    if (ReachesObjectClass(object->mClass) && object->mTemplate == inTarget && header.mTemplate)
    {
      ZCAbsoluteMemoryReference templatePlace(object);
      templatePlace.AddMemberVar(header.mTemplate, 0);
      outReferencers.Append(templatePlace);
    }
  }
}

void ZFGetPathToRoot(ZOObject* inTarget, ZUArray<ZCAbsoluteMemoryReference>& outPath)
{
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  const int32 numSlots = table.GetLength();
  const int32 targetSlot = inTarget ? inTarget->mObjTableIndex : -1;
  if (targetSlot < 0 || targetSlot >= numSlots || table[targetSlot] != inTarget)
  {
    ZFAssertFailed("mObjTableIndex != -1", __FILE__, __LINE__);
    return;
  }
  ZUObjectSlots slots;
  for (int32 i = 0; i < numSlots; ++i)
  {
    if (table[i])
      slots.Set(table[i], i);
  }
  // 0: not reached yet; d > 0: d - 1 references away from the target.
  ZUArray<int32> depths;
  depths.InsertZeroed(0, numSlots);
  depths[targetSlot] = 1;

  bool changed = true;
  while (changed)
  {
    changed = false;
    for (int32 i = 0; i < numSlots; ++i)
    {
      ZOObject* object = table[i];
      if (!object || depths[i] != 0)
        continue;
      int32 reachedDepth = 0;
      auto firstReached = [&](ZOObject* inReferenced)
      {
        int32 slot = -1;
        slots.Get(inReferenced, slot);
        reachedDepth = depths[slot];
        return reachedDepth != 0;
      };
      ZCAbsoluteMemoryReference scratch(object);
      if (!VisitReferencedObjects(object, slots, scratch, firstReached))
        continue;
      depths[i] = reachedDepth + 1;
      changed = true;
      if (object->IsAnyFlags(EOF_IsRoot))
      {
        ZFPrintf(gTextWriter, u"Base object in root is %ls", object->GetFullPath().GetCString());
        RebuildPathFromRoot(object, inTarget, slots, depths, outPath);
        return;
      }
    }
  }
}

namespace
{
// The object a console argument names (a path, or an identifier alone); logs when there is none.
ZOObject* FindConsoleObject(const ZChar* inArguments)
{
  const ZChar* cursor = inArguments ? inArguments : u"";
  ZUString word;
  ZFGetNextWord(word, cursor);
  ZOObject* object = word.GetStringLength() > 0 ? ZFGetObjectByPathOrID(word.GetCString()) : nullptr;
  if (!object)
    ZFPrintf(gTextWriter, u"Unable to find object %ls", word.GetCString());
  return object;
}

void LogReferences(const ZUArray<ZCAbsoluteMemoryReference>& inReferences)
{
  for (int32 i = 0; i < inReferences.GetLength(); ++i)
  {
    ZUString text;
    inReferences[i].GetAsText(text);
    ZFPrintf(gTextWriter, u"%ls", text.GetCString());
  }
}
}  // namespace

void ZFConsoleGetPathToRoot(const ZChar* inArguments)
{
  ZOObject* object = FindConsoleObject(inArguments);
  if (!object)
    return;
  ZUArray<ZCAbsoluteMemoryReference> path;
  ZFGetPathToRoot(object, path);
  if (path.IsEmpty())
    ZFPrintf(gTextWriter, u"Alas, no root");
  LogReferences(path);
}

void ZFConsoleGetAllRefs(const ZChar* inArguments)
{
  ZOObject* object = FindConsoleObject(inArguments);
  if (!object)
    return;
  ZUArray<ZCAbsoluteMemoryReference> references;
  ZFFindReferencers(object, references);
  LogReferences(references);
}
