// The garbage collector: an incremental mark-and-sweep over the object table, driven by the
// reference places each record type lists in mGarbageCollectionOffsets, with an old generation
// that the incremental cycle neither traces nor collects, and a full collection that does both.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/object/Reflection.h"

// Object-flag masks of the collector.
// Roots: traced at the start of every cycle, never collected.
constexpr uint32 EGCM_Roots = EOF_IsRoot | EOF_IsLoadedForEditing;
// What the incremental sweep keeps (the old generation is neither traced nor collected there).
constexpr uint32 EGCM_KeptByIncrementalSweep =
    EOF_IsRoot | EOF_IsLoadedForEditing | EOF_IsReached | EOF_IsOldGeneration;
// What the full collection keeps.
constexpr uint32 EGCM_KeptByFullCollection = EOF_IsRoot | EOF_IsLoadedForEditing | EOF_IsReached;

// ZCGarbageCollectionOffset::mFlags bits.
// The place holds a pointer into an interface sub-object: GetBaseObject gives the object.
constexpr uint32 EGCOF_Interface = 0x1;
// The place is a dynamic array (of references, or of records) rather than a single value.
constexpr uint32 EGCOF_DynamicArray = 0x2;

// Advances the incremental cycle by one step (begin, one marking chunk, finish (the re-mark, which
// decides what dies), one slice of the sweep, or one batch of deletions). Called once per engine
// frame while a cycle runs.
void ZFGarbageCollectionStep();

// Finishes any cycle in progress, then collects everything unreachable at once, old generation
// included. Afterwards the object table holds exactly the live objects in consecutive slots.
void ZFCollectGarbage();

// Finishes any cycle in progress, then runs one complete incremental cycle.
void ZFCollectGarbageInSteps();

// Spreads EOF_IsOldGeneration from the objects that have it to everything they reach. Meant to
// run right after a load (requested through gShouldMarkOldGeneration).
void ZFMarkOldGeneration();

// Forgets a cycle in progress without finishing it: the object tables are being torn down, and
// the cycle's lists would otherwise point at their freed objects when the tables start again.
void ZFAbandonGarbageCollection();

// True between cycles: the next step would start a new one.
bool ZFIsGarbageCollectionIdle();

// True while a cycle is marking: object creation then marks the new object.
bool ZFIsMarking();
// Marks an object created during marking so that the running cycle keeps it.
void ZFMarkCreatedObject(ZOObject* inObject);

// Flags every object in the table EOF_IsRoot (the end of the reflection bootstrap).
void ZFMakeAllObjectsRoots();
