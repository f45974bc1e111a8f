// The two types of the reflection and garbage-collection tests: a record and a class with a
// member of every basic kind, registered with the reflection system in code (no container
// declares them). The collector test builds its object graphs from them, so it relies on the
// registration the reflection test does earlier in the same run.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

class MyTesterObj;

// A type the registration finds by name among the top-level objects ("Byte", "MyTesterRec").
ZODataType* ZFFindTesterDataType(const ZChar* inName);

#define ZT_TYPE(name) ZFFindTesterDataType(u"" #name)

#define MYTESTERREC_MEMBERS(X)                                         \
  X(Member, float, mX, ZT_TYPE(Float), 0x0)                            \
  X(Member, float, mY, ZT_TYPE(Float), 0x0)                            \
  X(Member, float, mZ, ZT_TYPE(Float), 0x0)                            \
  X(Member, MyTesterObj* [2], mTesterObjs, ZREFL_CLASS(MyTesterObj), 0x4) \
  X(Member, ZUArray<MyTesterObj*>, mDynRecTesterObjArray, ZREFL_CLASS(MyTesterObj), 0x0)

// Plain record; it owns its dynamic array.
struct MyTesterRec
{
  ZREFL_DECLARE_MEMBERS(MYTESTERREC_MEMBERS)

  ZREFL_REFLECTED_RECORD(MyTesterRec)
};

#define MYTESTEROBJ_MEMBERS(X)                                                     \
  X(Member, uint8, mByte, ZT_TYPE(Byte), 0x0)                                      \
  X(Member, uint8, mPadByte, ZT_TYPE(Byte), 0x0)                                   \
  X(Member, ZChar, mChar, ZT_TYPE(Char), 0x0)                                      \
  X(Member, float, mFloat, ZT_TYPE(Float), 0x0)                                    \
  X(Member, int32, mInt, ZT_TYPE(Int), 0x0)                                        \
  X(Member, uint32, mUInt, ZT_TYPE(UInt), 0x0)                                     \
  X(Member, MyTesterRec, mRec, ZT_TYPE(MyTesterRec), 0x0)                          \
  X(Member, MyTesterRec[3], mRecs, ZT_TYPE(MyTesterRec), 0x0)                      \
  X(Member, ZUArray<int32>, mDynIntArray, ZT_TYPE(Int), 0x0)                       \
  X(Member, ZUArray<ZUString>, mDynStringArray, ZT_TYPE(String), 0x0)              \
  X(Member, MyTesterObj* [2], mOtherTesterObj, ZREFL_CLASS(MyTesterObj), 0x0)         \
  X(Member, MyTesterObj*, mNullObj, ZREFL_CLASS(MyTesterObj), 0x0)                    \
  X(Member, ZUArray<MyTesterObj*>, mDynTesterObjArray, ZREFL_CLASS(MyTesterObj), 0x0) \
  X(Member, ZUArray<MyTesterRec>, mDynTesterRecArray, ZT_TYPE(MyTesterRec), 0x0)   \
  X(Member, ZUString, mString, ZT_TYPE(String), 0x0)

// Member destruction runs in reverse order of declaration: the string, the arrays of the class,
// then those inside mRecs (last element first) and mRec, then the object header.
class MyTesterObj : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(MYTESTEROBJ_MEMBERS)

  MyTesterObj() = default;
  ~MyTesterObj() override = default;
  // Only takes a slot after those of ZOObject, as a class of a module would.
  virtual void OnTesterPoked() {}

  // Stops the run when a member that the duplication must carry over differs from other's.
  void CheckEqualTo(const MyTesterObj& other) const;

  ZREFL_REFLECTED_CLASS(MyTesterObj)
};

// Creates both types in code: the record, the class (parent ZOObject), their members in list
// order, then the class's size and collector offsets. Once per process; later calls do nothing.
void ZFRegisterTesterTypes();
