// Small inline queries of the type objects, used on hot paths (lookups, casts, instancing).
#pragma once

#include "foundation/object/Reflection.h"

inline uint32 ZODataType::GetCalcdSizeInRecord() const
{
  return mPrimitiveDataType == EPDT_Class ? static_cast<uint32>(sizeof(void*)) : mSize;
}

inline uint32 ZODataType::GetSize()
{
  // A record without members of its own still has its parent's part.
  if (mSize == 0 && mPrimitiveDataType > EPDT_Map &&
      (static_cast<ZORecord*>(this)->mMemberVars.GetLength() > 0 || static_cast<ZORecord*>(this)->mParent))
  {
    static_cast<ZORecord*>(this)->CalcSize();
  }
  return mSize;
}

inline bool ZORecord::IsChildOf(const ZORecord* inRecord) const
{
  for (const ZORecord* record = this; record; record = record->mParent)
  {
    if (record == inRecord)
    {
      return true;
    }
  }
  return false;
}

inline bool ZOObject::IsOfClass(const ZOClass* inClass) const
{
  return mClass && mClass->IsChildOf(inClass);
}
