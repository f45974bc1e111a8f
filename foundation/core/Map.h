// The engine's small map: key-value pairs kept in a growable array, with the array's storage
// rules (Array.h).
#pragma once

#include "foundation/core/Array.h"

template <class K, class V>
struct ZUMapPair
{
  K mKey;
  V mValue;
};

// Key-value pairs in insertion order, searched linearly with the key's ==. A key is never
// stored twice.
template <class K, class V>
class ZUMap : public ZUArray<ZUMapPair<K, V>>
{
public:
  typedef ZUMapPair<K, V> Pair;

  Pair* Find(const K& inKey)
  {
    const int32 index = FindIndex(inKey);
    return index == -1 ? nullptr : this->mData + index;
  }
  const Pair* Find(const K& inKey) const
  {
    const int32 index = FindIndex(inKey);
    return index == -1 ? nullptr : this->mData + index;
  }

  int32 FindIndex(const K& inKey) const
  {
    for (int32 i = 0; i < this->mCount; ++i)
      if (this->mData[i].mKey == inKey)
        return i;
    return -1;
  }

  // 1 and the value when the key is present; else 0 and outValue untouched.
  int32 Get(const K& inKey, V& outValue) const
  {
    const Pair* pair = Find(inKey);
    if (!pair)
      return 0;
    outValue = pair->mValue;
    return 1;
  }

  // Overwrites the value of a present key, else appends a new pair.
  void Set(const K& inKey, const V& inValue)
  {
    if (Pair* pair = Find(inKey))
    {
      pair->mValue = inValue;
      return;
    }
    // Key or value may live in this map's storage, which growing would free.
    if (this->IsInStorage(&inKey) || this->IsInStorage(&inValue))
    {
      K key(inKey);
      V value(inValue);
      ::new (static_cast<void*>(this->AddEmpty())) Pair{key, value};
      return;
    }
    ::new (static_cast<void*>(this->AddEmpty())) Pair{inKey, inValue};
  }

  bool Contains(const K& inKey) const { return FindIndex(inKey) != -1; }
};
