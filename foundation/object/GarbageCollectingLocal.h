// The collector's own state, shared by its source, its tests and its benchmarks only.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/object/GarbageCollecting.h"

// Collector states.
enum EGarbageCollectionState : int32
{
  EGCS_Idle = 0,
  EGCS_Marking = 1,
  EGCS_Finishing = 2,
  EGCS_Destroying = 3,
};

// One element of a dynamic array of records still to be traced.
struct ZCRecordConnectedToRoot
{
  ZORecord* mRecord;
  uint8* mAddress;
};

// Collector state. The lists keep their storage from cycle to cycle.
extern int32 sGarbageCollectionState;
extern ZUArray<ZOObject*> sObjectsConnectedToRoot;
extern int32 sConnectedObjIndex;
extern ZUArray<ZCRecordConnectedToRoot> sRecordsConnectedToRoot;
extern int32 sConnectedRecordIndex;
extern ZUArray<ZOObject*> sPendingDestruction;
extern int32 sPendingDestructionIndex;
