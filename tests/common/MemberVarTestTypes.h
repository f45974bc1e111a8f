// Small reflected types for the member-variable, path, reference and registry tests, and the
// one-time registration of the curve and user-function types.
#pragma once

#include "foundation/object/MemberVars.h"
#include "tests/common/ReflectionTestSupport.h"

#include <string>

// A type registered under its name among the top-level objects, or null.
ZODataType* ZTFindType(const ZChar* inName);

// Registers the value records the curve types are made of when nothing has registered them
// yet, then the enums, the parameter and reference records and the 27 curve and user-function
// records; once per program.
void ZTRegisterCurveTypesOnce();

#define ZTITEM_MEMBERS(X)                          \
  X(Member, ZUString, mName, ZR_PRIM(String), 0x0) \
  X(Member, int32, mCount, ZR_PRIM(Int), 0x0)

class ZTItem : public ZOObject
{
public:
  ZR_DECLARE_MEMBERS(ZTITEM_MEMBERS)
  ZR_REFLECTED_CLASS(ZTItem)
};

#define ZTINNER_MEMBERS(X)                        \
  X(Member, int32, mDepth, ZR_PRIM(Int), 0x0)     \
  X(Member, ZTItem*, mRef, ZR_CLASS(ZTItem), 0x0) \
  X(Member, ZUArray<int32>, mValues, ZR_PRIM(Int), 0x0)

struct ZTInner
{
  ZR_DECLARE_MEMBERS(ZTINNER_MEMBERS)
  ZR_REFLECTED_RECORD(ZTInner)
};

#define ZTHOLDER_MEMBERS(X)                                     \
  X(Member, ZUArray<ZTItem*>, mItems, ZR_CLASS(ZTItem), 0x0)    \
  X(Member, ZTItem* [2], mFixedItems, ZR_CLASS(ZTItem), 0x0)    \
  X(Member, ZTItem*, mBest, ZR_CLASS(ZTItem), 0x0)              \
  X(Member, ZTItem*, mNull, ZR_CLASS(ZTItem), 0x0)              \
  X(Member, ZTInner, mInner, ZR_RECORD(ZTInner), 0x0)           \
  X(Member, ZUArray<ZTInner>, mInners, ZR_RECORD(ZTInner), 0x0) \
  X(Member, int32, mValue, ZR_PRIM(Int), 0x0)                   \
  X(Member, int32, mScratch, ZR_PRIM(Int), 0x1)

class ZTHolder : public ZOObject
{
public:
  ZR_DECLARE_MEMBERS(ZTHOLDER_MEMBERS)
  // The last path OnMemberVarChanged was given, for every holder.
  static inline std::u16string sLastChanged;
  void OnMemberVarChanged(const ZChar* inPath) override
  {
    sLastChanged = inPath;
    ZOObject::OnMemberVarChanged(inPath);
  }
  ZR_REFLECTED_CLASS(ZTHolder)
};

// An object that may refer to itself: paths through it can be as long as the caller likes.
#define ZTLINK_MEMBERS(X)                          \
  X(Member, ZTLink*, mNext, ZR_CLASS(ZTLink), 0x0) \
  X(Member, int32, mValue, ZR_PRIM(Int), 0x0)

class ZTLink : public ZOObject
{
public:
  ZR_DECLARE_MEMBERS(ZTLINK_MEMBERS)
  ZR_REFLECTED_CLASS(ZTLink)
};

// Declares a member of the same name as its parent's.
#define ZTSPECIALHOLDER_MEMBERS(X)            \
  X(Member, int32, mValue, ZR_PRIM(Int), 0x0) \
  X(Member, float, mRatio, ZR_PRIM(Float), 0x0)

class ZTSpecialHolder : public ZTHolder
{
public:
  ZR_DECLARE_MEMBERS(ZTSPECIALHOLDER_MEMBERS)
  ZR_REFLECTED_CLASS(ZTSpecialHolder)
};

// One member of each primitive code with a value form, and a record, a vector and a reference.
#define ZTALLVALUES_MEMBERS(X)                                 \
  X(Member, uint8, mByte, ZR_PRIM(Byte), 0x0)                  \
  X(Member, int16, mShort, ZR_PRIM(Short), 0x0)                \
  X(Member, uint16, mWord, ZR_PRIM(Word), 0x0)                 \
  X(Member, char16_t, mChar, ZR_PRIM(Char), 0x0)               \
  X(Member, int32, mBool, ZR_PRIM(Bool), 0x0)                  \
  X(Member, int32, mInt, ZR_PRIM(Int), 0x0)                    \
  X(Member, uint32, mUInt, ZR_PRIM(UInt), 0x0)                 \
  X(Member, float, mFloat, ZR_PRIM(Float), 0x0)                \
  X(Member, double, mDouble, ZR_PRIM(Double), 0x0)             \
  X(Member, uint64, mQWord, ZR_PRIM(QWord), 0x0)               \
  X(Member, ZUString, mString, ZR_PRIM(String), 0x0)           \
  X(Member, ZUID, mID, ZR_PRIM(ID), 0x0)                       \
  X(Member, ZCVector3, mVector, ZTFindType(u"ZCVector3"), 0x0) \
  X(Member, ZTInner, mInner, ZR_RECORD(ZTInner), 0x0)          \
  X(Member, ZTItem*, mRef, ZR_CLASS(ZTItem), 0x0)              \
  X(Member, void*, mPointer, ZR_PRIM(PtrMirror), 0x1)          \
  X(Member, ZUArray<float>, mFloats, ZR_PRIM(Float), 0x0)      \
  X(Member, ZUString[2], mNames, ZR_PRIM(String), 0x0)

struct ZTAllValues
{
  ZR_DECLARE_MEMBERS(ZTALLVALUES_MEMBERS)
  ZR_REFLECTED_RECORD(ZTAllValues)
};

// Registers the types above once per program (with the curve types).
void ZTRegisterMemberVarTestTypesOnce();

template <class T>
T* ZTMake(const ZChar* inPrefix, ZOObject* inContainer = nullptr)
{
  return static_cast<T*>(
      ZFCreateObject(T::sClass, ZTUniqueID(inPrefix), inContainer, ZO_NO_TEMPLATE, nullptr, 0));
}

inline std::u16string ZTText(const ZUString& inText)
{
  return inText.GetCString();
}
