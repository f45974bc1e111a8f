// The engine's growable array, and the list built from it (the map is in Map.h).
//
// Storage rules every container shares:
// - growth: when an insertion needs more room than the capacity, capacity = need * 2 + 16;
// - shrink: only RemoveAt/Remove, to (capacity * 2) / 3 when that still holds the count;
// - copies are sized exactly to the source's count.
// Elements move by raw byte moves, so element types must be trivially relocatable (no pointers
// into themselves). Trivially copyable types are plain data: copied with one memory copy and
// never destroyed; others are constructed in place and destroyed when removed.
#pragma once

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/ZarnithTypes.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

// foundation/io/TextFile.h: the bytes as the whole file, written safely ("fos" when the file
// cannot be created). Declared here for ZUArray::SaveToFile.
bool ZFWriteBytesToFile(const ZChar* inFileName, const void* inData, int32 inByteCount);

template <class T>
class ZUArray
{
public:
  // Plain element types get bytewise copies and no destructors.
  static constexpr bool kIsPlain = std::is_trivially_copyable_v<T>;

  // The three words, in this order: generic code (reflection, streams) addresses them directly.
  T* mData = nullptr;
  int32 mCount = 0;
  int32 mCapacity = 0;

  ZUArray() = default;
  ZUArray(const ZUArray& inSource) { Copy(inSource); }
  ZUArray(ZUArray&& ioSource) noexcept
      : mData(ioSource.mData), mCount(ioSource.mCount), mCapacity(ioSource.mCapacity)
  {
    ioSource.mData = nullptr;
    ioSource.mCount = 0;
    ioSource.mCapacity = 0;
  }
  ~ZUArray() { Clear(0); }

  ZUArray& operator=(const ZUArray& inSource)
  {
    Copy(inSource);
    return *this;
  }
  ZUArray& operator=(ZUArray&& ioSource) noexcept
  {
    if (&ioSource != this)
    {
      Clear(0);
      mData = ioSource.mData;
      mCount = ioSource.mCount;
      mCapacity = ioSource.mCapacity;
      ioSource.mData = nullptr;
      ioSource.mCount = 0;
      ioSource.mCapacity = 0;
    }
    return *this;
  }

  // ---- Queries ----

  int32 GetLength() const { return mCount; }
  bool IsEmpty() const { return mCount == 0; }
  int32 GetCapacity() const { return mCapacity; }
  T* GetBasePtr() { return mData; }
  const T* GetBasePtr() const { return mData; }

  // No bounds test: callers check with IsValidIndex where they need to.
  T& operator[](int32 inIndex) { return mData[inIndex]; }
  const T& operator[](int32 inIndex) const { return mData[inIndex]; }
  bool IsValidIndex(int32 inIndex) const { return inIndex >= 0 && inIndex < mCount; }

  T& GetLast() { return mData[mCount - 1]; }
  const T& GetLast() const { return mData[mCount - 1]; }
  int32 GetLastIndex() const { return mCount - 1; }

  T* begin() { return mData; }
  T* end() { return mData + mCount; }
  const T* begin() const { return mData; }
  const T* end() const { return mData + mCount; }

  // Index of the first element equal to inValue at or after inStart; -1 when none.
  int32 Find(const T& inValue, int32 inStart = 0) const
  {
    for (int32 i = inStart < 0 ? 0 : inStart; i < mCount; ++i)
      if (mData[i] == inValue)
        return i;
    return -1;
  }

  int32 FindLast(const T& inValue) const
  {
    for (int32 i = mCount - 1; i >= 0; --i)
      if (mData[i] == inValue)
        return i;
    return -1;
  }

  bool Contains(const T& inValue) const { return Find(inValue, 0) != -1; }

  // Equal lengths and every pair in order equal by the element type's ==; capacity and storage
  // do not count.
  bool operator==(const ZUArray& inOther) const
  {
    if (mCount != inOther.mCount)
      return false;
    for (int32 i = 0; i < mCount; ++i)
      if (!(mData[i] == inOther.mData[i]))
        return false;
    return true;
  }

  // ---- Storage control ----

  // Reallocates to exactly inCapacity elements; 0 releases the storage. The count is not
  // touched: only Clear sets a capacity below it.
  void SetCapacity(int32 inCapacity)
  {
    if (inCapacity == mCapacity)
      return;
    mCapacity = inCapacity;
    if (inCapacity > 0 || mData)
    {
      // The manager takes 32-bit byte sizes: a wrapped size would hand back a short block.
      ZFAssert(inCapacity <= kMaxCapacity);
      mData = static_cast<T*>(ZFRealloc(mData, int32(inCapacity * int64(sizeof(T))), 8));
    }
  }

  // Destroys every element, then sets the capacity (0 releases the storage).
  void Clear(int32 inNewCapacity = 0)
  {
    DestroyRange(0, mCount);
    mCount = 0;
    SetCapacity(inNewCapacity);
  }

  // Count 0; storage kept, no destructors run (arrays of numbers and pointers).
  void Reset() { mCount = 0; }

  // Changes only the count (buffers filled directly through GetBasePtr).
  void SetLength(int32 inLength) { mCount = inLength; }

  // ---- Insertion ----

  // Opens inCount raw slots at inIndex (0 <= inIndex <= count), growing when needed. The
  // caller constructs them.
  void InsertSlots(int32 inIndex, int32 inCount)
  {
    const int64 need = int64(mCount) + inCount;
    if (mCapacity < need)
    {
      ZFAssert(need <= kMaxCapacity);
      const int64 grown = need * 2 + 16;
      SetCapacity(int32(grown < kMaxCapacity ? grown : kMaxCapacity));
    }
    if (inIndex < mCount)
      ZFMemMove(mData + inIndex + inCount, mData + inIndex, ByteCount(mCount - inIndex));
    mCount = int32(need);
  }

  // A raw slot at the end; construct the element in it (or use new (array) T(...)).
  T* AddEmpty()
  {
    InsertSlots(mCount, 1);
    return mData + mCount - 1;
  }

  void Append(const T& inValue)
  {
    // The value may live in this array's storage, which growing would free.
    if (IsInStorage(&inValue))
    {
      T copy(inValue);
      Append(copy);
      return;
    }
    ::new (static_cast<void*>(AddEmpty())) T(inValue);
  }

  void InsertAt(int32 inIndex, const T& inValue)
  {
    if (IsInStorage(&inValue))
    {
      T copy(inValue);
      InsertAt(inIndex, copy);
      return;
    }
    InsertSlots(inIndex, 1);
    ::new (static_cast<void*>(mData + inIndex)) T(inValue);
  }

  // Every element moves up one place.
  void InsertFirst(const T& inValue) { InsertAt(0, inValue); }

  void AddUnique(const T& inValue)
  {
    if (Find(inValue) == -1)
      Append(inValue);
  }

  // Opens inCount slots at inIndex filled with zero bytes.
  void InsertZeroed(int32 inIndex, int32 inCount)
  {
    InsertSlots(inIndex, inCount);
    ZFMemZero(mData + inIndex, ByteCount(inCount));
  }

  // Appends inCount elements copied bytewise (plain types only).
  // (Bytewise copies of other types would share what the elements own.)
  void AppendItems(const T* inSource, int32 inCount) requires kIsPlain
  {
    if (IsInStorage(inSource))
    {
      const int32 offset = int32(inSource - mData);
      InsertSlots(mCount, inCount);
      ZFMemCopy(mData + mCount - inCount, mData + offset, ByteCount(inCount));
      return;
    }
    InsertSlots(mCount, inCount);
    ZFMemCopy(mData + mCount - inCount, inSource, ByteCount(inCount));
  }

  // Replaces the contents with inCount elements copied bytewise (plain types only); the
  // capacity becomes inCount.
  // An array of bytes as the whole content of a file: exactly the count, whatever the capacity;
  // the array is not changed.
  void SaveToFile(const ZChar* inPath) const requires std::is_same_v<T, uint8>
  {
    ZFWriteBytesToFile(inPath, mData, mCount);
  }

  void Assign(int32 inCount, const T* inSource) requires kIsPlain
  {
    if (IsInStorage(inSource))
    {
      // Move the range to the front before the storage is resized under it.
      ZFMemMove(mData, inSource, ByteCount(inCount));
      mCount = inCount;
      SetCapacity(inCount);
      return;
    }
    Clear(inCount);
    mCount = inCount;
    ZFMemCopy(mData, inSource, ByteCount(inCount));
  }

  // ---- Removal ----

  // Destroys inCount elements from inIndex, closes the gap, then shrinks the storage to two
  // thirds when that still holds the count.
  void RemoveAt(int32 inIndex, int32 inCount = 1)
  {
    DestroyRange(inIndex, inCount);
    const int32 tail = mCount - inIndex - inCount;
    if (tail > 0)
      ZFMemMove(mData + inIndex, mData + inIndex + inCount, ByteCount(tail));
    mCount -= inCount;
    const int32 shrunk = int32((int64(mCapacity) * 2) / 3);
    if (shrunk >= mCount)
      SetCapacity(shrunk);
  }

  void RemoveLast() { RemoveAt(mCount - 1, 1); }

  // Removes the first element equal to inValue; nothing when absent.
  void Remove(const T& inValue)
  {
    const int32 index = Find(inValue);
    if (index != -1)
      RemoveAt(index, 1);
  }

  // ---- Copy and order ----

  // Becomes an exact-size copy of inSource (no spare capacity); an empty source releases the
  // storage.
  void Copy(const ZUArray& inSource)
  {
    if (&inSource == this)
      return;
    if (inSource.mCount <= 0)
    {
      Clear(0);
      return;
    }
    Clear(inSource.mCount);
    if constexpr (kIsPlain)
    {
      ZFMemCopy(mData, inSource.mData, ByteCount(inSource.mCount));
      mCount = inSource.mCount;
    }
    else
    {
      mCount = mCapacity;
      ZFMemZero(mData, ByteCount(mCount));
      for (int32 i = 0; i < mCount; ++i)
        ::new (static_cast<void*>(mData + i)) T(inSource.mData[i]);
    }
  }

  // Inserts before the first element for which inCompare(inValue, element) returns -1 (so
  // equal elements keep the new value after them); at the end when none does. Returns the
  // index used.
  template <class Compare>
  int32 InsertSorted(const T& inValue, Compare inCompare)
  {
    int32 i = 0;
    while (i < mCount && inCompare(inValue, mData[i]) != -1)
      ++i;
    InsertAt(i, inValue);
    return i;
  }

  void Reverse()
  {
    for (int32 i = 0; i < mCount / 2; ++i)
      SwapBytes(mData[i], mData[mCount - 1 - i]);
  }

  // qsort over the elements with a qsort-style compare; equal elements end in no fixed order.
  void Sort(int (*inCompare)(const void*, const void*))
  {
    if (mCount > 1)
      std::qsort(mData, std::size_t(mCount), sizeof(T), inCompare);
  }

  // Stable, and quadratic: for short arrays. Whole passes repeat until one swaps nothing;
  // inCompare is the same qsort-style compare Sort takes.
  void BubbleSort(int (*inCompare)(const void*, const void*))
  {
    bool swapped = mCount > 1;
    while (swapped)
    {
      swapped = false;
      for (int32 i = 1; i < mCount; ++i)
        if (inCompare(mData + i - 1, mData + i) > 0)
        {
          SwapBytes(mData[i - 1], mData[i]);
          swapped = true;
        }
    }
  }

  // After an object holding this array was copied byte for byte, gives the copy storage of its
  // own. The old block still belongs to the original and is not released.
  void CloneStorage(int32 inElementSize)
  {
    if (!mData)
      return;
    void* block = ZFAlloc(int32(int64(mCapacity) * inElementSize), 8);
    ZFMemCopy(block, mData, std::size_t(mCount) * std::size_t(inElementSize));
    mData = static_cast<T*>(block);
  }

protected:
  static constexpr int64 kMaxCapacity = INT32_MAX / int64(sizeof(T));

  static std::size_t ByteCount(int32 inCount) { return std::size_t(inCount) * sizeof(T); }

  bool IsInStorage(const void* inAddress) const
  {
    const auto address = reinterpret_cast<std::uintptr_t>(inAddress);
    const auto first = reinterpret_cast<std::uintptr_t>(mData);
    return mData && address >= first && address < first + ByteCount(mCount);
  }

  void DestroyRange(int32 inIndex, int32 inCount)
  {
    if constexpr (!kIsPlain)
      for (int32 i = inIndex; i < inIndex + inCount; ++i)
        mData[i].~T();
  }

  // Elements are relocatable bytewise, so swapping never runs constructors.
  static void SwapBytes(T& ioFirst, T& ioSecond)
  {
    alignas(T) unsigned char temp[sizeof(T)];
    ZFMemCopy(temp, &ioFirst, sizeof(T));
    ZFMemCopy(static_cast<void*>(&ioFirst), &ioSecond, sizeof(T));
    ZFMemCopy(static_cast<void*>(&ioSecond), temp, sizeof(T));
  }
};

// new (array) T(...) constructs a new last element in one step. No matching placement delete:
// constructors do not throw in the engine, so there is nothing to undo.
template <class T>
inline void* operator new(std::size_t, ZUArray<T>& ioArray)
{
  return ioArray.AddEmpty();
}

// ---- Lists ----

template <class T>
struct ZUListNode
{
  T mData;
  ZUListNode* mNext;
};

// A singly linked list of the array's elements in array order (null for an empty array).
// Nodes come one at a time from ZFAlloc; free the list with ZFFreeList.
template <class T>
ZUListNode<T>* ZFArrayToList(const ZUArray<T>& inArray)
{
  ZUListNode<T>* head = nullptr;
  for (int32 i = inArray.GetLength() - 1; i >= 0; --i)
  {
    auto* node = static_cast<ZUListNode<T>*>(ZFAlloc(int32(sizeof(ZUListNode<T>)), 8));
    ::new (static_cast<void*>(&node->mData)) T(inArray[i]);
    node->mNext = head;
    head = node;
  }
  return head;
}

// Number of nodes from inHead on (0 for a null head).
template <class T>
int32 ZFGetListLength(const ZUListNode<T>* inHead)
{
  int32 length = 0;
  for (; inHead; inHead = inHead->mNext)
    ++length;
  return length;
}

// Frees every node of the list; the head pointer ends null.
template <class T>
void ZFFreeList(ZUListNode<T>*& ioHead)
{
  ZUListNode<T>* node = ioHead;
  while (node)
  {
    ZUListNode<T>* next = node->mNext;
    node->mData.~T();
    node->mNext = nullptr;
    ZFFree(node);
    node = next;
  }
  ioHead = nullptr;
}
