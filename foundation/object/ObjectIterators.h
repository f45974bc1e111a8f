// Safe downcasts by the class chain, typed path lookup, and walks over the object table.
#pragma once

#include "foundation/object/Reflection.h"

// Whether the object is of the class or derives from it; false for no object or no class (a class
// pointer stays null until its binding has run).
inline bool ZFIsOfClass(const ZOObject* inObject, const ZOClass* inClass)
{
  return inObject && inClass && inObject->IsOfClass(inClass);
}

// The object as a T when its class is T's class or derives from it; null otherwise.
template <class T>
T* DynamicCast(ZOObject* inObject)
{
  if (inObject && inObject->IsOfClass(T::sClass))
  {
    return static_cast<T*>(inObject);
  }
  return nullptr;
}

// Finds (loading its containers when needed) the object of a path; null unless it is a T.
template <class T>
T* ZFFindOrLoadObjectOfClass(const ZChar* inPath)
{
  ZOObject* object = ZFFindOrLoadObject(inPath);
  // During a link pass the lookup can answer "the pass will resolve it" instead of an object.
  return object == ZO_LOAD_PENDING ? nullptr : DynamicCast<T>(object);
}

// Visits every object of the object table whose class is T's class (or derives from it) and
// that has none of the flags of the mask. The table must not be reallocated during the walk;
// objects appended after the iterator was made are not visited.
template <class T>
class ZUObjectIterator
{
public:
  ZUObjectIterator(ZOClass* inClass, int32 inFlagMask)
      : mCurrent(ZOObject::sObjectTable.GetBasePtr()),
        mFlagMask(inFlagMask),
        mClass(inClass),
        mEnd(mCurrent + ZOObject::sObjectTable.GetLength())
  {
    SkipToValid();
  }

  bool IsValid() const { return mCurrent != nullptr; }
  T* GetCurrent() const { return mCurrent ? static_cast<T*>(*mCurrent) : nullptr; }
  void Next()
  {
    if (mCurrent)
    {
      ++mCurrent;
      SkipToValid();
    }
  }

private:
  void SkipToValid()
  {
    for (; mCurrent < mEnd; ++mCurrent)
    {
      ZOObject* object = *mCurrent;
      if (object && !object->IsAnyFlags(static_cast<uint32>(mFlagMask)) && object->IsOfClass(mClass))
      {
        return;
      }
    }
    mCurrent = nullptr;
  }

  ZOObject** mCurrent;
  int32 mFlagMask;
  ZOClass* mClass;
  ZOObject** mEnd;
};
