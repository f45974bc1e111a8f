// Ordering of object arrays by the value of one reflected member (players by score).
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZarnithTypes.h"

class ZOObject;

// Sorts the array in place by the member named inMemberID, looked up in the class of the
// first entry; nothing happens when the array is empty, its first entry is null or that class
// has no such member. A float member compares as a float, any other member as a signed 32-bit
// integer (its first four bytes). Null entries, and entries whose class lacks that member,
// count as -1e37 (float) or -2147483647 (integer). Equal values keep their order.
void ZFSortObjectsByMember(ZUArray<ZOObject*>& ioObjects, const ZUID& inMemberID, int32 inDescending);
