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
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0) \
  X(Member, int32, mCount, ZREFL_PRIM(Int), 0x0)

class ZTItem : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTITEM_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTItem)
};

#define ZTINNER_MEMBERS(X)                        \
  X(Member, int32, mDepth, ZREFL_PRIM(Int), 0x0)     \
  X(Member, ZTItem*, mRef, ZREFL_CLASS(ZTItem), 0x0) \
  X(Member, ZUArray<int32>, mValues, ZREFL_PRIM(Int), 0x0)

struct ZTInner
{
  ZREFL_DECLARE_MEMBERS(ZTINNER_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTInner)
};

#define ZTHOLDER_MEMBERS(X)                                     \
  X(Member, ZUArray<ZTItem*>, mItems, ZREFL_CLASS(ZTItem), 0x0)    \
  X(Member, ZTItem* [2], mFixedItems, ZREFL_CLASS(ZTItem), 0x0)    \
  X(Member, ZTItem*, mBest, ZREFL_CLASS(ZTItem), 0x0)              \
  X(Member, ZTItem*, mNull, ZREFL_CLASS(ZTItem), 0x0)              \
  X(Member, ZTInner, mInner, ZREFL_RECORD(ZTInner), 0x0)           \
  X(Member, ZUArray<ZTInner>, mInners, ZREFL_RECORD(ZTInner), 0x0) \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, int32, mScratch, ZREFL_PRIM(Int), 0x1)

class ZTHolder : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTHOLDER_MEMBERS)
  // The last path OnMemberVarChanged was given, for every holder.
  static inline std::u16string sLastChanged;
  void OnMemberVarChanged(const ZChar* inPath) override
  {
    sLastChanged = inPath;
    ZOObject::OnMemberVarChanged(inPath);
  }
  ZREFL_REFLECTED_CLASS(ZTHolder)
};

// An object that may refer to itself: paths through it can be as long as the caller likes.
#define ZTLINK_MEMBERS(X)                          \
  X(Member, ZTLink*, mNext, ZREFL_CLASS(ZTLink), 0x0) \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)

class ZTLink : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTLINK_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTLink)
};

// An interface declared as the game's are: no ZISerializable base, its first slot answers the
// object that implements it. A pointer to it points into the object, not at it.
class ZTIPointable
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual int32 GetPoints() = 0;
  static ZOClass* sClass;

protected:
  ~ZTIPointable() = default;
};

#define ZTPOINTEE_MEMBERS(X)      \
  X(Interface, ZTIPointable, 0x1) \
  X(Member, int32, mPoints, ZREFL_PRIM(Int), 0x0)

class ZTPointee : public ZOObject, public ZTIPointable
{
public:
  ZREFL_DECLARE_MEMBERS(ZTPOINTEE_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  int32 GetPoints() override { return mPoints; }
  ZREFL_REFLECTED_CLASS(ZTPointee)
};

// Holds its objects through the interface, as an avatar holds its brain.
#define ZTPOINTER_MEMBERS(X)                                                     \
  X(Member, ZTIPointable*, mPointable, ZREFL_CLASS(ZTIPointable), 0x0)           \
  X(Member, ZUArray<ZTIPointable*>, mPointables, ZREFL_CLASS(ZTIPointable), 0x0) \
  X(Member, ZTIPointable*, mNoPointable, ZREFL_CLASS(ZTIPointable), 0x0)

class ZTPointer : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTPOINTER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTPointer)
};

// Declares a member of the same name as its parent's.
#define ZTSPECIALHOLDER_MEMBERS(X)            \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0) \
  X(Member, float, mRatio, ZREFL_PRIM(Float), 0x0)

class ZTSpecialHolder : public ZTHolder
{
public:
  ZREFL_DECLARE_MEMBERS(ZTSPECIALHOLDER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTSpecialHolder)
};

// One member of each primitive code with a value form, and a record, a vector and a reference.
#define ZTALLVALUES_MEMBERS(X)                                 \
  X(Member, uint8, mByte, ZREFL_PRIM(Byte), 0x0)                  \
  X(Member, int16, mShort, ZREFL_PRIM(Short), 0x0)                \
  X(Member, uint16, mWord, ZREFL_PRIM(Word), 0x0)                 \
  X(Member, char16_t, mChar, ZREFL_PRIM(Char), 0x0)               \
  X(Member, int32, mBool, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, int32, mInt, ZREFL_PRIM(Int), 0x0)                    \
  X(Member, uint32, mUInt, ZREFL_PRIM(UInt), 0x0)                 \
  X(Member, float, mFloat, ZREFL_PRIM(Float), 0x0)                \
  X(Member, double, mDouble, ZREFL_PRIM(Double), 0x0)             \
  X(Member, uint64, mQWord, ZREFL_PRIM(QWord), 0x0)               \
  X(Member, ZUString, mString, ZREFL_PRIM(String), 0x0)           \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                       \
  X(Member, ZCVector3, mVector, ZTFindType(u"ZCVector3"), 0x0) \
  X(Member, ZTInner, mInner, ZREFL_RECORD(ZTInner), 0x0)          \
  X(Member, ZTItem*, mRef, ZREFL_CLASS(ZTItem), 0x0)              \
  X(Member, void*, mPointer, ZREFL_PRIM(PtrMirror), 0x1)          \
  X(Member, ZUArray<float>, mFloats, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZUString[2], mNames, ZREFL_PRIM(String), 0x0)

struct ZTAllValues
{
  ZREFL_DECLARE_MEMBERS(ZTALLVALUES_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTAllValues)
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
