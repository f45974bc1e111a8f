// Helpers of the object tables for the collector's sweeps.
#pragma once

class ZOObject;

// Starts loading the chain link that removing the object from the identifier hash will write;
// a sweep calls it a few objects ahead, so the removal does not wait on memory.
void ZFPrefetchObjectTablesRemoval(const ZOObject* inObject);
