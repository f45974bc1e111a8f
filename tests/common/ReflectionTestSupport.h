// One-time binding of the reflection system for a test program, and the small reflected test
// classes the object-model tests share.
#pragma once

#include <cstring>
#include <new>

#include "foundation/core/MemoryManager.h"
#include "foundation/object/Reflection.h"

// Starts the identifier table and the object tables (with the bootstrap) once per program;
// the tables are released, with every object still alive, at exit.
void ZTInitReflectionOnce();

// Starts a fresh identifier table, for tests that count its entries. Live objects name
// themselves through that table, so the object tables are released first; the next test that
// needs reflection binds again.
void ZTRestartIDTable();

// A nested record with a string: instancing must give the copy its own buffer.
#define ZTPAIR_MEMBERS(X)                     \
  X(Member, int32, mCount, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUString, mLabel, ZREFL_PRIM(String), 0x0)

struct ZTPair
{
  ZREFL_DECLARE_MEMBERS(ZTPAIR_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTPair)
};

// A node that owns other objects, shares some, and holds every kind of copied member.
#define ZTNODE_MEMBERS(X)                                           \
  X(Member, ZOObject*, mOwned, ZREFL_CLASS(ZOObject), 0x4)             \
  X(Member, ZUArray<ZOObject*>, mChildren, ZREFL_CLASS(ZOObject), 0x4) \
  X(Member, ZOObject*, mShared, ZREFL_CLASS(ZOObject), 0x4)            \
  X(Member, ZOObject*, mPlainRef, ZREFL_CLASS(ZOObject), 0x0)          \
  X(Member, ZOObject*, mTransientOwned, ZREFL_CLASS(ZOObject), 0x5)    \
  X(Member, void*, mMirror, ZREFL_PRIM(PtrMirror), 0x1)                \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)                  \
  X(Member, ZUArray<int32>, mValues, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZUArray<ZUString>, mNames, ZREFL_PRIM(String), 0x0)        \
  X(Member, ZTPair, mPair, ZREFL_RECORD(ZTPair), 0x0)                  \
  X(Member, ZTPair[2], mPairs, ZREFL_RECORD(ZTPair), 0x0)              \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)                       \
  X(Member, int32, mPostCreateCount, ZREFL_PRIM(Int), 0x1)

class ZTNode : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTNODE_MEMBERS)
  void PostCreate() override { ++mPostCreateCount; }
  ZREFL_REFLECTED_CLASS(ZTNode)
};

#define ZTDERIVEDNODE_MEMBERS(X)              \
  X(Member, int32, mExtra, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUString, mExtraName, ZREFL_PRIM(String), 0x0)

class ZTDerivedNode : public ZTNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZTDERIVEDNODE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTDerivedNode)
};

// References kept in records, records nested in records and arrays of them: instancing must
// point those at the copies as it does plain members.
#define ZTREF_MEMBERS(X) X(Member, ZOObject*, mTarget, ZREFL_CLASS(ZOObject), 0x0)

struct ZTRef
{
  ZREFL_DECLARE_MEMBERS(ZTREF_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTRef)
};

#define ZTREFGROUP_MEMBERS(X)                                \
  X(Member, ZOObject*, mTarget, ZREFL_CLASS(ZOObject), 0x0)     \
  X(Member, ZTRef, mNested, ZREFL_RECORD(ZTRef), 0x0)         \
  X(Member, ZUArray<ZTRef>, mMore, ZREFL_RECORD(ZTRef), 0x0)

struct ZTRefGroup
{
  ZREFL_DECLARE_MEMBERS(ZTREFGROUP_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTRefGroup)
};

// A node whose own members, met before the base node's owned list, name objects that list owns.
#define ZTREFNODE_MEMBERS(X)                                       \
  X(Member, ZOObject*, mFirstTarget, ZREFL_CLASS(ZOObject), 0x0)        \
  X(Member, ZUArray<ZTRefGroup>, mGroups, ZREFL_RECORD(ZTRefGroup), 0x0)

class ZTRefNode : public ZTNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZTREFNODE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTRefNode)
};

#define ZTOTHER_MEMBERS(X) X(Member, float, mSpeed, ZREFL_PRIM(Float), 0x0)

class ZTOther : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTOTHER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTOther)
};

// An interface base: its function-table pointer is a member of the classes that implement it.
class ZTIHittable : public ZISerializable
{
public:
  virtual int32 GetHitPoints() = 0;
};

#define ZTTARGET_MEMBERS(X)      \
  X(Interface, ZTIHittable, 0x1) \
  X(Member, int32, mHitPoints, ZREFL_PRIM(Int), 0x0)

class ZTTarget : public ZOObject, public ZTIHittable
{
public:
  ZREFL_DECLARE_MEMBERS(ZTTARGET_MEMBERS)
  ZOObject* GetBaseObject() override { return this; }
  void Serialize(ZUStream* inStream) override { ZOObject::Serialize(inStream); }
  int32 GetHitPoints() override { return mHitPoints; }
  ZREFL_REFLECTED_CLASS(ZTTarget)
};

// Registers the test classes above once; their default templates are made by the tests.
void ZTRegisterTestTypesOnce();

// Gives T a class type of the given name under inParent unless it has one: for programs that make
// objects of engine classes without binding the engine's types.
template <class T>
void ZTEnsureClassType(const ZChar* inName, ZOClass* inParent)
{
  if (!T::sClass)
    T::sClass = ZFCreateClassType(ZUID(inName, 1), inParent, nullptr, 0);
}

// A T zeroed, then constructed, as the object model's creation does, outside any container and
// without a template: for programs that make engine objects without the engine's types bound.
template <class T>
T* ZTMakeLooseObject()
{
  void* memory = ZFAlloc(int32(sizeof(T)), 8);
  std::memset(memory, 0, sizeof(T));
  T* object = new (memory) T();
  object->mClass = T::sClass;
  return object;
}

// A fresh, unique identifier for each call, so tests never see each other's objects.
ZUID ZTUniqueID(const ZChar* inPrefix);

// A save clears the post-loaded mark of every object; a test that saves keeps one of these so
// the marks of the objects other tests made are put back when it ends.
class ZTKeepPostLoadedMarks
{
public:
  ZTKeepPostLoadedMarks()
  {
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object && object->IsAnyFlags(EOF_IsPostLoaded))
        mMarked.Append(object);
  }
  ~ZTKeepPostLoadedMarks()
  {
    for (int32 i = 0; i < mMarked.GetLength(); ++i)
      mMarked[i]->SetFlags(EOF_IsPostLoaded);
  }
  ZTKeepPostLoadedMarks(const ZTKeepPostLoadedMarks&) = delete;
  ZTKeepPostLoadedMarks& operator=(const ZTKeepPostLoadedMarks&) = delete;

private:
  ZUArray<ZOObject*> mMarked;
};
