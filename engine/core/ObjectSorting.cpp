// The order is a bubble sort over neighbouring pairs that swaps only on strict inequality, so
// entries with equal values keep the order they came in (the tables of tied players rely on it).
//
// The member is found once, in the first entry's class, and every entry's value is read once
// before sorting. An entry of another class is read only when its class reaches the very same
// member declaration: the first entry's offset applied to an unrelated class would read outside
// that object.
#include "engine/core/ObjectSorting.h"

#include "foundation/object/Reflection.h"

#include <cstring>

namespace
{
constexpr float kNullFloatKey = -1e37f;
constexpr int32 kNullIntKey = -2147483647;

struct ZCSortKey
{
  ZOObject* mObject;
  float mFloat;
  int32 mInt;
};

// Whether the first key belongs after the second.
bool IsOutOfOrder(const ZCSortKey& inFirst, const ZCSortKey& inSecond, bool inIsFloat, int32 inDescending)
{
  if (inIsFloat)
    return inDescending ? inFirst.mFloat < inSecond.mFloat : inFirst.mFloat > inSecond.mFloat;
  return inDescending ? inFirst.mInt < inSecond.mInt : inFirst.mInt > inSecond.mInt;
}
}  // namespace

void ZFSortObjectsByMember(ZUArray<ZOObject*>& ioObjects, const ZUID& inMemberID, int32 inDescending)
{
  const int32 count = ioObjects.GetLength();
  if (count == 0 || ioObjects[0] == nullptr || ioObjects[0]->mClass == nullptr)
    return;
  ZCMemberVar* member = ioObjects[0]->mClass->GetMemberVar(inMemberID);
  if (member == nullptr)
    return;
  const bool isFloat = member->mDataType && member->mDataType->mPrimitiveDataType == ZODataType::EPDT_Float;

  ZUArray<ZCSortKey> keys;
  keys.SetCapacity(count);
  for (int32 i = 0; i < count; ++i)
  {
    ZCSortKey key = {ioObjects[i], kNullFloatKey, kNullIntKey};
    ZOObject* object = ioObjects[i];
    if (object && object->mClass && object->mClass->GetMemberVar(inMemberID) == member)
    {
      const void* address = member->GetAddress(object, -1);
      std::memcpy(isFloat ? static_cast<void*>(&key.mFloat) : static_cast<void*>(&key.mInt), address, 4);
    }
    keys.Append(key);
  }

  bool swapped = true;
  while (swapped)
  {
    swapped = false;
    for (int32 i = 0; i + 1 < count; ++i)
    {
      if (IsOutOfOrder(keys[i], keys[i + 1], isFloat, inDescending))
      {
        const ZCSortKey held = keys[i];
        keys[i] = keys[i + 1];
        keys[i + 1] = held;
        swapped = true;
      }
    }
  }
  for (int32 i = 0; i < count; ++i)
    ioObjects[i] = keys[i].mObject;
}
