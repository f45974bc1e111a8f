// The garbage collector. Marking follows the per-type reference places (never the member
// lists), a grey list of objects still to be traced and a side list of record elements found in
// dynamic arrays of records. Three visitors share the marking code and differ only in the flag
// bits they skip on and the bit they set: the incremental cycle, the full collection and the
// old-generation marking. The incremental cycle's finishing step re-marks at once (there is no
// write barrier, so it cannot be split) and condemns; the sweep then runs in slices (see below).
#include "foundation/object/GarbageCollectingLocal.h"

#include "foundation/core/RenderHooks.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectTablesLocal.h"

int32 sGarbageCollectionState = EGCS_Idle;
ZUArray<ZOObject*> sObjectsConnectedToRoot;
int32 sConnectedObjIndex = 0;
ZUArray<ZCRecordConnectedToRoot> sRecordsConnectedToRoot;
int32 sConnectedRecordIndex = 0;
ZUArray<ZOObject*> sPendingDestruction;
int32 sPendingDestructionIndex = 0;

namespace
{
// Objects and record elements one marking chunk may trace.
const int32 kMarkingBudget = 10000;
// Fewest objects one destroy step deletes; otherwise 1% of the pending list.
const int32 kMinDestroyedPerStep = 10;

// Member flag: not followed by the collector. Record flag: an interface type.
const uint32 kMemberNotTraced = 0x2;
const uint32 kRecordIsInterface = 0x80;

// The three visitors: skip an object that has any bit of Skip, else mark it with Mark.
struct ZCIncrementalVisitor
{
  static constexpr uint32 kSkip = EOF_IsReached | EOF_IsOldGeneration;
  static constexpr uint32 kMark = EOF_IsReached;
};
struct ZCFullVisitor
{
  static constexpr uint32 kSkip = EOF_IsReached;
  static constexpr uint32 kMark = EOF_IsReached;
};
struct ZCOldGenerationVisitor
{
  static constexpr uint32 kSkip = EOF_IsOldGeneration;
  static constexpr uint32 kMark = EOF_IsOldGeneration;
};

template <class Visitor>
inline void VisitSlot(void** ioSlot, uint32 inIsInterface)
{
  void* pointer = *ioSlot;
  if (!pointer)
  {
    return;
  }
  ZOObject* object = inIsInterface ? ZFGetInterfaceBaseObject(pointer) : static_cast<ZOObject*>(pointer);
  if (object->mFlags & Visitor::kSkip)
  {
    return;
  }
  if (object->mFlags & EOF_IsGarbage)
  {
    // Dropped objects are never followed, and nothing traced keeps pointing at them.
    *ioSlot = nullptr;
    return;
  }
  object->mFlags |= Visitor::kMark;
  sObjectsConnectedToRoot.Append(object);
}

// Visits the reference places of one instance of a record type; elements of dynamic arrays of
// records go to the record list.
template <class Visitor>
void TraceInstance(ZORecord* inType, uint8* inAddress)
{
  const ZCGarbageCollectionOffset* entry = inType->mGarbageCollectionOffsets.GetBasePtr();
  const ZCGarbageCollectionOffset* const end = entry + inType->mGarbageCollectionOffsets.GetLength();
  for (; entry < end; ++entry)
  {
    uint8* place = inAddress + entry->mOffset;
    const uint32 flags = entry->mFlags;
    // A place that is not a dynamic array is always a single reference: no need to read its type.
    if (!(flags & EGCOF_DynamicArray))
    {
      VisitSlot<Visitor>(reinterpret_cast<void**>(place), flags & EGCOF_Interface);
    }
    else if (entry->mDataType->mPrimitiveDataType == ZODataType::EPDT_Class)
    {
      const uint32 isInterface = flags & EGCOF_Interface;
      ZUArray<void*>& slots = *reinterpret_cast<ZUArray<void*>*>(place);
      void** slot = slots.GetBasePtr();
      void** const slotsEnd = slot + slots.GetLength();
      for (; slot < slotsEnd; ++slot)
      {
        VisitSlot<Visitor>(slot, isInterface);
      }
    }
    else
    {
      ZORecord* elementType = static_cast<ZORecord*>(entry->mDataType);
      ZUArray<uint8>& elements = *reinterpret_cast<ZUArray<uint8>*>(place);
      const int32 numElements = elements.GetLength();
      const uint32 stride = elementType->GetSize();
      uint8* element = elements.GetBasePtr();
      for (int32 j = 0; j < numElements; ++j, element += stride)
      {
        sRecordsConnectedToRoot.Append(ZCRecordConnectedToRoot{elementType, element});
      }
    }
  }
}

// Tracing waits mostly on memory: the object's own lines, then the flags of every object it
// references. Walks over a list of objects load both ahead: an object kPrefetchFar entries
// ahead, and the targets of the single references of the one kPrefetchNear ahead (whose own
// lines have arrived by then).
const int32 kPrefetchFar = 16;
const int32 kPrefetchNear = 8;

// Forced inline: GCC takes a separate function whose only effect is a prefetch for one without
// effects and drops the calls.
#define ZGC_PREFETCH_HELPER __attribute__((always_inline)) inline

ZGC_PREFETCH_HELPER void PrefetchObject(const ZOObject* inObject)
{
  __builtin_prefetch(inObject);
  __builtin_prefetch(reinterpret_cast<const uint8*>(inObject) + 64);
}

ZGC_PREFETCH_HELPER void PrefetchTargets(const ZOObject* inObject)
{
  const uint8* address = reinterpret_cast<const uint8*>(inObject);
  const ZCGarbageCollectionOffset* entry = inObject->mClass->mGarbageCollectionOffsets.GetBasePtr();
  const ZCGarbageCollectionOffset* const end =
      entry + inObject->mClass->mGarbageCollectionOffsets.GetLength();
  for (; entry < end; ++entry)
  {
    if (!(entry->mFlags & (EGCOF_DynamicArray | EGCOF_Interface)))
    {
      if (const ZOObject* target = *reinterpret_cast<ZOObject* const*>(address + entry->mOffset))
      {
        __builtin_prefetch(&target->mFlags);
      }
    }
  }
}

// Prefetches for the entry at inIndex of a list of inLength objects (null entries allowed).
ZGC_PREFETCH_HELPER void PrefetchAhead(ZOObject* const* inList, int32 inIndex, int32 inLength)
{
  if (inIndex + kPrefetchFar < inLength && inList[inIndex + kPrefetchFar])
  {
    PrefetchObject(inList[inIndex + kPrefetchFar]);
  }
  if (inIndex + kPrefetchNear < inLength && inList[inIndex + kPrefetchNear])
  {
    PrefetchTargets(inList[inIndex + kPrefetchNear]);
  }
}

template <class Visitor>
inline void TraceObject(ZOObject* inObject)
{
  TraceInstance<Visitor>(inObject->mClass, reinterpret_cast<uint8*>(inObject));
}

// Traces the record list to its end (tracing may append more), then empties it. Returns the
// number of record elements traced.
template <class Visitor>
int32 TraceConnectedRecords()
{
  int32 numTraced = 0;
  while (sConnectedRecordIndex < sRecordsConnectedToRoot.GetLength())
  {
    // A copy: tracing may grow the list and move its storage.
    const ZCRecordConnectedToRoot entry = sRecordsConnectedToRoot[sConnectedRecordIndex];
    ++sConnectedRecordIndex;
    TraceInstance<Visitor>(entry.mRecord, entry.mAddress);
    ++numTraced;
  }
  sRecordsConnectedToRoot.Reset();
  sConnectedRecordIndex = 0;
  return numTraced;
}

// After the roots (or the re-mark) were traced: the grey list starts over, the record elements
// found so far are traced, and marking goes on.
template <class Visitor>
void StartMarking()
{
  sConnectedObjIndex = 0;
  sConnectedRecordIndex = 0;
  TraceConnectedRecords<Visitor>();
  sGarbageCollectionState = EGCS_Marking;
}

// Traces up to about kMarkingBudget grey objects and record elements; moves to finishing once
// the grey list is exhausted.
template <class Visitor>
void RunMarkingChunk()
{
  int32 budget = kMarkingBudget;
  while (budget > 0)
  {
    int32 end = sConnectedObjIndex + budget;
    budget = end - sObjectsConnectedToRoot.GetLength();
    if (end > sObjectsConnectedToRoot.GetLength())
    {
      end = sObjectsConnectedToRoot.GetLength();
    }
    while (sConnectedObjIndex < end)
    {
      PrefetchAhead(sObjectsConnectedToRoot.GetBasePtr(), sConnectedObjIndex,
                    sObjectsConnectedToRoot.GetLength());
      TraceObject<Visitor>(sObjectsConnectedToRoot[sConnectedObjIndex]);
      if (!sRecordsConnectedToRoot.IsEmpty())
      {
        const int32 numRecords = TraceConnectedRecords<Visitor>();
        budget -= numRecords;
        end -= numRecords;
      }
      ++sConnectedObjIndex;
    }
    ZFAssert(sRecordsConnectedToRoot.IsEmpty());
    if (sConnectedObjIndex >= sObjectsConnectedToRoot.GetLength())
    {
      sObjectsConnectedToRoot.Reset();
      sConnectedObjIndex = 0;
      sGarbageCollectionState = EGCS_Finishing;
      return;
    }
  }
}

// A walk over the table that only reads the flags of most objects: their flags, ahead.
ZGC_PREFETCH_HELPER void PrefetchFlagsAhead(ZOObject* const* inTable, int32 inIndex, int32 inLength)
{
  if (inIndex + kPrefetchFar < inLength && inTable[inIndex + kPrefetchFar])
  {
    __builtin_prefetch(&inTable[inIndex + kPrefetchFar]->mFlags);
  }
}

// In the editor and the caching pass an object's absolute container may have changed since it
// was set; the sweep needs the current one to detach the object from its container's stream.
void RefreshAbsoluteContainers(uint32 inKeepMask)
{
  if (!gIsEditor && !gIsCachingMaterialUsage)
  {
    return;
  }
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  for (int32 i = 0; i < table.GetLength(); ++i)
  {
    ZOObject* object = table[i];
    if (object && !object->IsAnyFlags(inKeepMask))
    {
      object->mAbsoluteContainer = object->GetAbsoluteContainer();
    }
  }
}

// The registry holds plain pointers: drop the entries of the objects about to be collected.
void RemoveRegistryEntries(uint32 inKeepMask)
{
  gNamedObjectRegistry.RemoveEntriesWithoutFlags(inKeepMask);
}

// How many slots ahead a sweep starts loading what removing an object from the tables touches.
const int32 kSweepPrefetchDistance = 8;

ZGC_PREFETCH_HELPER void PrefetchSweepSlot(const ZUArray<ZOObject*>& inTable, int32 inIndex, int32 inEnd,
                                           uint32 inKeepMask)
{
  // The object itself first, so that looking at its flags and links below does not wait.
  if (inIndex + kPrefetchFar < inEnd && inTable[inIndex + kPrefetchFar])
  {
    PrefetchObject(inTable[inIndex + kPrefetchFar]);
  }
  if (inIndex + kSweepPrefetchDistance < inEnd)
  {
    const ZOObject* ahead = inTable[inIndex + kSweepPrefetchDistance];
    if (ahead && !(ahead->mFlags & inKeepMask))
    {
      ZFPrefetchObjectTablesRemoval(ahead);
    }
  }
}

// Takes a condemned object out of its container's stream and out of the object tables.
void DetachCondemnedObject(ZOObject* inObject)
{
  if (inObject->mStreamInfoObjectTableRowNum > 0 && inObject->mAbsoluteContainer)
  {
    inObject->ClearStreamObjectTableRow();
  }
  if (inObject->mObjTableIndex >= 0)
  {
    inObject->RemoveFromObjectTables();
  }
}

// The end of every cycle: the table is closed up once, after the last deletion.
void EndCycle()
{
  ZFCompactObjectTable();
  ZFAssert(sObjectsConnectedToRoot.IsEmpty());
  sGarbageCollectionState = EGCS_Idle;
}

// ---- Incremental cycle ----

void BeginIncrementalCycle()
{
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  const int32 numSlots = table.GetLength();
  for (int32 i = 0; i < numSlots; ++i)
  {
    PrefetchFlagsAhead(table.GetBasePtr(), i, numSlots);
    ZOObject* object = table[i];
    if (object && object->IsAnyFlags(EGCM_Roots) && !object->IsAnyFlags(EOF_IsOldGeneration))
    {
      object->SetFlags(EOF_IsReached);
      TraceObject<ZCIncrementalVisitor>(object);
    }
  }
  StartMarking<ZCIncrementalVisitor>();
}

// The incremental sweep runs in slices after the re-mark. The re-mark step decides: every
// object it found unkept is condemned there and then (flagged EOF_IsGarbage, its table slot
// emptied, detached from its container's stream, its registry entries dropped), so no lookup,
// table walk or stream row hands it out afterwards, and whatever happens to it between steps
// cannot change that it dies. The slices then do the slow part: unlink each condemned object
// from the identifier hash and tell it OnBecomeGarbage (in slot order), and clear the survivors'
// marks. Objects created meanwhile land beyond the swept slots, unmarked, for the next cycle.
//
// Sweep work is counted in quarters of a traced object: unlinking a condemned object costs about
// as much as tracing one, clearing a survivor's mark (one load and store, fetched ahead) about a
// quarter of that.
const int32 kSweepBudget = kMarkingBudget * 4;
const int32 kCondemnedCost = 4;
const int32 kSlotCost = 1;

// Next entry of sPendingDestruction to unlink, and next table slot whose mark is cleared.
int32 sSweptCondemnedIndex = 0;
int32 sSweepSlotIndex = 0;
bool sIsSweepPending = false;

// Condemns the objects the re-mark found unkept (sPendingDestruction, in slot order).
void CondemnUnkeptObjects()
{
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  const int32 numCondemned = sPendingDestruction.GetLength();
  for (int32 i = 0; i < numCondemned; ++i)
  {
    ZOObject* object = sPendingDestruction[i];
    if (object->mStreamInfoObjectTableRowNum > 0 && object->mAbsoluteContainer)
    {
      object->ClearStreamObjectTableRow();
    }
    object->mFlags |= EOF_IsGarbage;
    // The slot stays reserved (nothing reuses a slot before the cycle ends); the object keeps
    // its index until the slice that unlinks it from the hash.
    table[object->mObjTableIndex] = nullptr;
  }
  sSweptCondemnedIndex = 0;
  sSweepSlotIndex = 0;
  sIsSweepPending = true;
}

// One slice of the sweep within inBudget; the sweep is over when it returns with the flag clear.
void RunSweepSlice(int32 inBudget)
{
  const int32 numCondemned = sPendingDestruction.GetLength();
  while (sSweptCondemnedIndex < numCondemned && inBudget > 0)
  {
    if (sSweptCondemnedIndex + kPrefetchFar < numCondemned)
    {
      PrefetchObject(sPendingDestruction[sSweptCondemnedIndex + kPrefetchFar]);
    }
    if (sSweptCondemnedIndex + kSweepPrefetchDistance < numCondemned)
    {
      ZFPrefetchObjectTablesRemoval(sPendingDestruction[sSweptCondemnedIndex + kSweepPrefetchDistance]);
    }
    ZOObject* object = sPendingDestruction[sSweptCondemnedIndex];
    ++sSweptCondemnedIndex;
    if (object->mObjTableIndex >= 0)
    {
      object->RemoveFromObjectTables();
    }
    object->OnBecomeGarbage();
    inBudget -= kCondemnedCost;
  }
  // Survivors lose their mark. The length is read again: an object given a new identifier moves
  // to the end of the table with its mark; objects created now carry none, clearing is harmless.
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  while (sSweepSlotIndex < table.GetLength() && inBudget > 0)
  {
    PrefetchFlagsAhead(table.GetBasePtr(), sSweepSlotIndex, table.GetLength());
    if (ZOObject* object = table[sSweepSlotIndex])
    {
      object->mFlags &= ~uint32(EOF_IsReached);
    }
    ++sSweepSlotIndex;
    inBudget -= kSlotCost;
  }
  if (sSweptCondemnedIndex >= numCondemned && sSweepSlotIndex >= table.GetLength())
  {
    sIsSweepPending = false;
  }
}

void FinishIncrementalCycle()
{
  // Objects created since the last chunk are on the grey list: they are traced first, one
  // marking chunk per step, so a long list never stalls a frame. Marking stays on meanwhile
  // (objects created now are marked too); the re-mark and the sweep wait for an empty list.
  if (!sObjectsConnectedToRoot.IsEmpty())
  {
    RunMarkingChunk<ZCIncrementalVisitor>();
    if (!sObjectsConnectedToRoot.IsEmpty())
    {
      return;
    }
  }
  ZFAssert(sObjectsConnectedToRoot.IsEmpty());
  ZFAssert(sRecordsConnectedToRoot.IsEmpty());
  ZFAssert(sPendingDestruction.IsEmpty());

  // Re-mark: a traced object may have been given a reference to an unmarked one after it was
  // traced. An object that became a root (or loaded for editing) during the cycle is traced
  // here too: the sweep keeps it, so what it references must be kept as well. The objects
  // without a keeping bit are gathered on the way: if the re-mark marks nothing new, they are
  // exactly what the sweep condemns.
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  const int32 numSlots = table.GetLength();
  int32 numRemarked = 0;
  for (int32 i = 0; i < numSlots; ++i)
  {
    PrefetchAhead(table.GetBasePtr(), i, numSlots);
    ZOObject* object = table[i];
    if (!object)
    {
      continue;
    }
    const uint32 flags = object->mFlags;
    if (flags & EOF_IsOldGeneration)
    {
      continue;
    }
    if (flags & (uint32(EOF_IsReached) | EGCM_Roots))
    {
      object->mFlags = flags | EOF_IsReached;
      TraceObject<ZCIncrementalVisitor>(object);
      ++numRemarked;
    }
    else
    {
      sPendingDestruction.Append(object);
    }
  }
  StartMarking<ZCIncrementalVisitor>();
  if (!sObjectsConnectedToRoot.IsEmpty())
  {
    sPendingDestruction.Reset();
    ZFPrintf(gTextWriter, u"Found dangling GC problem, so woah remarking (not a problem, just unusual)!");
    return;
  }

  sGarbageCollectionState = EGCS_Destroying;
  sPendingDestructionIndex = 0;
  ZRUnbindAll();
  RefreshAbsoluteContainers(EGCM_KeptByIncrementalSweep);
  RemoveRegistryEntries(EGCM_KeptByIncrementalSweep);
  CondemnUnkeptObjects();
  // What the re-mark left of this step's budget goes to the first slice.
  const int32 spent = numRemarked * kCondemnedCost + numSlots * kSlotCost;
  if (spent < kSweepBudget)
  {
    RunSweepSlice(kSweepBudget - spent);
  }
}

void DestroyPendingObjects()
{
  // 1% of the whole list per step (at least 10), so the list drains in a bounded number of
  // frames whatever its size.
  const int32 numPending = sPendingDestruction.GetLength();
  int32 numToDelete = numPending / 100;
  if (numToDelete < kMinDestroyedPerStep)
  {
    numToDelete = kMinDestroyedPerStep;
  }
  int32 end = sPendingDestructionIndex + numToDelete;
  if (end > numPending)
  {
    end = numPending;
  }
  while (sPendingDestructionIndex < end)
  {
    ZOObject* object = sPendingDestruction[sPendingDestructionIndex];
    ++sPendingDestructionIndex;
    object->Delete();
  }
  if (sPendingDestructionIndex >= numPending)
  {
    sPendingDestruction.Reset();
    sPendingDestructionIndex = 0;
    EndCycle();
  }
}

// ---- Full collection ----

void BeginFullCollection()
{
  ZRUnbindAll();
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  const int32 numSlots = table.GetLength();
  for (int32 i = 0; i < numSlots; ++i)
  {
    PrefetchFlagsAhead(table.GetBasePtr(), i, numSlots);
    ZOObject* object = table[i];
    if (object && object->IsAnyFlags(EGCM_Roots))
    {
      object->SetFlags(EOF_IsReached);
      TraceObject<ZCFullVisitor>(object);
    }
  }
  StartMarking<ZCFullVisitor>();
}

void SweepFull()
{
  ZRUnbindAll();
  RefreshAbsoluteContainers(EGCM_KeptByFullCollection);
  RemoveRegistryEntries(EGCM_KeptByFullCollection);
  // The length is read again on every slot: deleting may create objects.
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  // Stream rows are cleared before anything is deleted: slots are reused, so a container may sit
  // below an object of its stream and be gone by the time the sweep reaches that object.
  for (ZOObject* object : table)
  {
    if (object && !object->IsAnyFlags(EGCM_KeptByFullCollection) && object->mStreamInfoObjectTableRowNum > 0 &&
        object->mAbsoluteContainer)
    {
      object->ClearStreamObjectTableRow();
      object->mStreamInfoObjectTableRowNum = 0;
    }
  }
  for (int32 i = 0; i < table.GetLength(); ++i)
  {
    PrefetchSweepSlot(table, i, table.GetLength(), EGCM_KeptByFullCollection);
    ZOObject* object = table[i];
    if (!object)
    {
      continue;
    }
    if (object->IsAnyFlags(EGCM_KeptByFullCollection))
    {
      object->ClearFlags(EOF_IsReached);
      continue;
    }
    DetachCondemnedObject(object);
    object->OnBecomeGarbage();
    table[i] = nullptr;
    object->Delete();
  }
  EndCycle();
}

void FinishCycleInProgress()
{
  while (sGarbageCollectionState != EGCS_Idle)
  {
    ZFGarbageCollectionStep();
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------------

void ZFGarbageCollectionStep()
{
  switch (sGarbageCollectionState)
  {
    case EGCS_Idle:
      BeginIncrementalCycle();
      break;
    case EGCS_Marking:
      RunMarkingChunk<ZCIncrementalVisitor>();
      break;
    case EGCS_Finishing:
      FinishIncrementalCycle();
      break;
    case EGCS_Destroying:
      if (sIsSweepPending)
      {
        RunSweepSlice(kSweepBudget);
      }
      else
      {
        DestroyPendingObjects();
      }
      break;
  }
}

void ZFCollectGarbage()
{
  FinishCycleInProgress();
  do
  {
    switch (sGarbageCollectionState)
    {
      case EGCS_Idle:
        BeginFullCollection();
        break;
      case EGCS_Marking:
        RunMarkingChunk<ZCFullVisitor>();
        break;
      case EGCS_Finishing:
        // Nothing else runs meanwhile, so there is nothing to re-mark.
        sGarbageCollectionState = EGCS_Destroying;
        break;
      case EGCS_Destroying:
        SweepFull();
        break;
    }
  } while (sGarbageCollectionState != EGCS_Idle);
  ZFAssert(sRecordsConnectedToRoot.IsEmpty());
}

void ZFCollectGarbageInSteps()
{
  FinishCycleInProgress();
  do
  {
    ZFGarbageCollectionStep();
  } while (sGarbageCollectionState != EGCS_Idle);
  ZFAssert(sRecordsConnectedToRoot.IsEmpty());
}

void ZFMarkOldGeneration()
{
  FinishCycleInProgress();
  ZFAssert(sObjectsConnectedToRoot.IsEmpty());
  ZFPrintf(gTextWriter,
           u"Marking old generation- if this happens any time other then right "
           u"after a level is loaded, then the world might explode!!");
  gShouldMarkOldGeneration = 0;

  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  for (int32 i = 0; i < table.GetLength(); ++i)
  {
    ZOObject* object = table[i];
    if (object && object->IsAnyFlags(EOF_IsOldGeneration))
    {
      TraceObject<ZCOldGenerationVisitor>(object);
    }
  }
  StartMarking<ZCOldGenerationVisitor>();
  while (sGarbageCollectionState == EGCS_Marking)
  {
    RunMarkingChunk<ZCOldGenerationVisitor>();
  }

  int32 numOldGeneration = 0;
  for (int32 i = 0; i < table.GetLength(); ++i)
  {
    if (table[i] && table[i]->IsAnyFlags(EOF_IsOldGeneration))
    {
      ++numOldGeneration;
    }
  }
  ZFPrintf(gTextWriter, u"%d objects old gen", numOldGeneration);
  sGarbageCollectionState = EGCS_Idle;
}

void ZFAbandonGarbageCollection()
{
  sGarbageCollectionState = EGCS_Idle;
  sObjectsConnectedToRoot.Clear();
  sConnectedObjIndex = 0;
  sRecordsConnectedToRoot.Clear();
  sConnectedRecordIndex = 0;
  sPendingDestruction.Clear();
  sPendingDestructionIndex = 0;
  sSweptCondemnedIndex = 0;
  sSweepSlotIndex = 0;
  sIsSweepPending = false;
}

bool ZFIsGarbageCollectionIdle()
{
  return sGarbageCollectionState == EGCS_Idle;
}

bool ZFIsMarking()
{
  return sGarbageCollectionState == EGCS_Marking || sGarbageCollectionState == EGCS_Finishing;
}

void ZFMarkCreatedObject(ZOObject* inObject)
{
  inObject->SetFlags(EOF_IsReached);
  sObjectsConnectedToRoot.Append(inObject);
}

void ZFMakeAllObjectsRoots()
{
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  for (int32 i = 0; i < table.GetLength(); ++i)
  {
    if (table[i])
    {
      table[i]->SetFlags(EOF_IsRoot);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Reference places of a record type
// ---------------------------------------------------------------------------------------------

void ZORecord::BuildGarbageCollectionOffsets()
{
  mGarbageCollectionOffsets.Reset();
  if (mParent)
  {
    if (mParent->mGarbageCollectionOffsets.IsEmpty())
    {
      mParent->BuildGarbageCollectionOffsets();
    }
    const ZUArray<ZCGarbageCollectionOffset>& inherited = mParent->mGarbageCollectionOffsets;
    for (int32 i = 0; i < inherited.GetLength(); ++i)
    {
      mGarbageCollectionOffsets.Append(inherited[i]);
    }
  }

  for (int32 m = 0; m < mMemberVars.GetLength(); ++m)
  {
    const ZCMemberVar& member = mMemberVars[m];
    ZODataType* type = member.mDataType;
    if (member.IsAnyFlags(kMemberNotTraced) || !type)
    {
      continue;
    }
    if (type->mPrimitiveDataType == ZODataType::EPDT_Class)
    {
      const uint32 isInterface =
          static_cast<ZORecord*>(type)->IsAnyRecordFlags(kRecordIsInterface) ? EGCOF_Interface : 0;
      if (member.mArrayCount > 0)
      {
        for (int32 j = 0; j < member.mArrayCount; ++j)
        {
          const uint32 offset = member.mOffset + static_cast<uint32>(j * sizeof(void*));
          mGarbageCollectionOffsets.Append(ZCGarbageCollectionOffset{offset, type, isInterface});
        }
      }
      else
      {
        mGarbageCollectionOffsets.Append(
            ZCGarbageCollectionOffset{member.mOffset, type, isInterface | EGCOF_DynamicArray});
      }
    }
    else if (type->mPrimitiveDataType == ZODataType::EPDT_Record)
    {
      ZORecord* nested = static_cast<ZORecord*>(type);
      if (member.mArrayCount > 0)
      {
        if (nested->mGarbageCollectionOffsets.IsEmpty())
        {
          nested->BuildGarbageCollectionOffsets();
        }
        const uint32 size = nested->GetSize();
        const ZUArray<ZCGarbageCollectionOffset>& places = nested->mGarbageCollectionOffsets;
        for (int32 j = 0; j < member.mArrayCount; ++j)
        {
          for (int32 e = 0; e < places.GetLength(); ++e)
          {
            const ZCGarbageCollectionOffset& place = places[e];
            mGarbageCollectionOffsets.Append(
                ZCGarbageCollectionOffset{member.mOffset + static_cast<uint32>(j) * size + place.mOffset,
                                          place.mDataType, place.mFlags});
          }
        }
      }
      else
      {
        mGarbageCollectionOffsets.Append(
            ZCGarbageCollectionOffset{member.mOffset, nested, EGCOF_DynamicArray});
      }
    }
    // Maps and raw pointers are not followed, nor records reached only through them.
  }
}

// ---------------------------------------------------------------------------------------------
// Rendering services
// ---------------------------------------------------------------------------------------------
