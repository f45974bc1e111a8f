// A hash map from pointers to values: open addressing with linear probing, a power-of-two slot
// count kept at most half full. Keys are never removed; null is not a valid key.
#pragma once

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/ZarnithTypes.h"

#include <cstdint>
#include <type_traits>

template <class K, class V>
class ZUPointerMap
{
  static_assert(std::is_pointer_v<K>, "keys are pointers");
  static_assert(std::is_trivially_copyable_v<V>, "values are copied bytewise");

public:
  ZUPointerMap() = default;
  ZUPointerMap(const ZUPointerMap&) = delete;
  ZUPointerMap& operator=(const ZUPointerMap&) = delete;
  ~ZUPointerMap() { Clear(); }

  int32 GetLength() const { return mCount; }

  // 1 and the value when the key is present; else 0 and outValue untouched.
  int32 Get(K inKey, V& outValue) const
  {
    if (const Slot* slot = FindSlot(inKey))
    {
      outValue = slot->mValue;
      return 1;
    }
    return 0;
  }

  bool Contains(K inKey) const { return FindSlot(inKey) != nullptr; }

  // Overwrites the value of a present key, else adds the pair.
  void Set(K inKey, V inValue)
  {
    ZFAssert(inKey != nullptr);
    if ((mCount + 1) * 2 > mSlotCount)
    {
      Grow();
    }
    Slot* slot = ProbeFor(mSlots, mSlotCount, inKey);
    if (!slot->mKey)
    {
      slot->mKey = inKey;
      ++mCount;
    }
    slot->mValue = inValue;
  }

  void Clear()
  {
    ZFFree(mSlots);
    mSlots = nullptr;
    mSlotCount = 0;
    mCount = 0;
  }

private:
  struct Slot
  {
    K mKey;
    V mValue;
  };

  static uint32 HashOf(K inKey, int32 inSlotCount)
  {
    // Fibonacci hashing: blocks from one allocator differ mostly in their middle bits.
    const uint64 bits = static_cast<uint64>(reinterpret_cast<std::uintptr_t>(inKey));
    return static_cast<uint32>((bits * 0x9E3779B97F4A7C15ull) >> 32) & static_cast<uint32>(inSlotCount - 1);
  }

  // The slot holding the key, or the empty slot where it would go.
  static Slot* ProbeFor(Slot* inSlots, int32 inSlotCount, K inKey)
  {
    uint32 index = HashOf(inKey, inSlotCount);
    for (;;)
    {
      Slot* slot = &inSlots[index];
      if (slot->mKey == inKey || !slot->mKey)
      {
        return slot;
      }
      index = (index + 1) & static_cast<uint32>(inSlotCount - 1);
    }
  }

  const Slot* FindSlot(K inKey) const
  {
    if (!mSlots || !inKey)
    {
      return nullptr;
    }
    const Slot* slot = ProbeFor(mSlots, mSlotCount, inKey);
    return slot->mKey ? slot : nullptr;
  }

  void Grow()
  {
    const int32 newSlotCount = mSlotCount ? mSlotCount * 2 : 16;
    const int32 bytes = newSlotCount * static_cast<int32>(sizeof(Slot));
    Slot* newSlots = static_cast<Slot*>(ZFAlloc(bytes, 8));
    ZFMemZero(newSlots, bytes);
    for (int32 i = 0; i < mSlotCount; ++i)
    {
      if (mSlots[i].mKey)
      {
        *ProbeFor(newSlots, newSlotCount, mSlots[i].mKey) = mSlots[i];
      }
    }
    ZFFree(mSlots);
    mSlots = newSlots;
    mSlotCount = newSlotCount;
  }

  Slot* mSlots = nullptr;
  int32 mSlotCount = 0;
  int32 mCount = 0;
};
