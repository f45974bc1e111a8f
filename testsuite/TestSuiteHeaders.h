// The test suite's reflected types (module "TestSuite"): sixteen classes and three records that
// exercise the object model: templates and default values, shared and instanced sub-objects,
// arrays of objects, embedded records, network objects with interfaces and proxies, and user
// functions called by name. Their type data comes from the module's compiled-script container;
// TestSuiteDataTypeLoader binds the static type pointers and checks every size and offset.
//
// Constructors make only their own strings, identifiers, arrays and embedded records empty;
// every other member keeps the zero fill that object creation gives the block. The two
// interfaces are never instantiated: their creators fail the assertion "0".
#pragma once

#include "engine/net/NetworkObject.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

class InstanceTestInstancedClass;
class MyCompiledSubObj;

enum EMyMagicalEnum : int32
{
  MME_BValue = 2,
};

// ---- Records ----

#define MYMAGICALRECORD_MEMBERS(X)                        \
  X(Member, int32, mMagicalInt1, ZREFL_PRIM(Int), 0x0)       \
  X(Member, int32, mMagicalInt2, ZREFL_PRIM(Int), 0x0)       \
  X(Member, int32, mTestEnum, ZREFL_PRIM(Int), 0x0)          \
  X(Member, float[3], mMagicalFloat, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZUArray<ZUString>, mMagicalString, ZREFL_PRIM(String), 0x0)

struct MyMagicalRecord
{
  ZREFL_DECLARE_MEMBERS(MYMAGICALRECORD_MEMBERS)

  MyMagicalRecord() {}

  ZREFL_REFLECTED_RECORD(MyMagicalRecord)
};

// A user function's block: its arguments, then its result.
#define ZCPBGETSUM_MEMBERS(X)              \
  X(Member, int32, inX, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, inY, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mReturnValue, ZREFL_PRIM(Int), 0x0)

struct ZCPBGetSum
{
  ZREFL_DECLARE_MEMBERS(ZCPBGETSUM_MEMBERS)
  ZCPBGetSum() : inX(0), inY(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBGetSum)
};

#define ZCPBGETDIFFERENCE_MEMBERS(X) ZCPBGETSUM_MEMBERS(X)

struct ZCPBGetDifference
{
  ZREFL_DECLARE_MEMBERS(ZCPBGETDIFFERENCE_MEMBERS)
  ZCPBGetDifference() : inX(0), inY(0), mReturnValue(0) {}
  ZREFL_REFLECTED_RECORD(ZCPBGetDifference)
};

// ---- Instancing through arrays ----

#define INSTANCETESTBASE_MEMBERS(X) \
  X(Member, ZUArray<InstanceTestInstancedClass*>, mArray, ZREFL_CLASS(InstanceTestInstancedClass), 0x0)

class InstanceTestBase : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(INSTANCETESTBASE_MEMBERS)
  InstanceTestBase() {}
  ZREFL_REFLECTED_CLASS(InstanceTestBase)
};

#define ZREFL_TESTSUITE_NO_MEMBERS(X)

class InstanceTestExtend : public InstanceTestBase
{
public:
  InstanceTestExtend() {}
  ZREFL_REFLECTED_CLASS(InstanceTestExtend)
};

#define INSTANCETESTINSTANCEDCLASS_MEMBERS(X) X(Member, ZUString, mMyName, ZREFL_PRIM(String), 0x0)

class InstanceTestInstancedClass : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(INSTANCETESTINSTANCEDCLASS_MEMBERS)
  InstanceTestInstancedClass() {}
  ZREFL_REFLECTED_CLASS(InstanceTestInstancedClass)
};

// ---- Sub-objects ----

#define MYCOMPILEDSUBOBJ_MEMBERS(X)                   \
  X(Member, int32, mSubObjInt, ZREFL_PRIM(Int), 0x0)     \
  X(Member, float, mSubObjFloat, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZUString, mUnchangedString, ZREFL_PRIM(String), 0x0)

class MyCompiledSubObj : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(MYCOMPILEDSUBOBJ_MEMBERS)
  MyCompiledSubObj() {}
  ZREFL_REFLECTED_CLASS(MyCompiledSubObj)
};

class MyInstancedCompiledSubObj : public MyCompiledSubObj
{
public:
  MyInstancedCompiledSubObj() {}
  ZREFL_REFLECTED_CLASS(MyInstancedCompiledSubObj)
};

// ---- Network objects with defaults, interfaces and proxies ----

// Member flag 0x4: each instance gets its own copy of the template's sub-object.
#define ZOBASECOMPILEDOBJ_MEMBERS(X)                                            \
  X(Member, ZUString, yourMomName, ZREFL_PRIM(String), 0x0)                        \
  X(Member, ZUID, mImportantID, ZREFL_PRIM(ID), 0x0)                               \
  X(Member, ZUString, mImportantString, ZREFL_PRIM(String), 0x0)                   \
  X(Member, float, floating, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, MyMagicalRecord, mMagicPoopRecord, ZREFL_RECORD(MyMagicalRecord), 0x0) \
  X(Member, ZOObject*, mTestObject, ZREFL_CLASS(ZOObject), 0x0)                    \
  X(Member, MyCompiledSubObj*, mTestSubObject, ZREFL_CLASS(MyCompiledSubObj), 0x0) \
  X(Member, ZOObject*, mMainDonk, ZREFL_CLASS(ZOObject), 0x0)                      \
  X(Member, ZOObject*, mTestInstancedSubObject, ZREFL_CLASS(ZOObject), 0x4)        \
  X(Member, MyCompiledSubObj*, mOverridenSubObject, ZREFL_CLASS(MyCompiledSubObj), 0x4)

class ZOBaseCompiledObj : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOBASECOMPILEDOBJ_MEMBERS)
  ZOBaseCompiledObj() {}
  ZREFL_REFLECTED_CLASS(ZOBaseCompiledObj)
};

#define ZOEXTENDINGCOMPILEDOBJ_MEMBERS(X)             \
  X(Member, ZUArray<int32>, mXObj, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUArray<int32>, mYObj, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUArray<int32>, mJObj, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUString, mY, ZREFL_PRIM(String), 0x0)

class ZOExtendingCompiledObj : public ZOBaseCompiledObj
{
public:
  ZREFL_DECLARE_MEMBERS(ZOEXTENDINGCOMPILEDOBJ_MEMBERS)
  ZOExtendingCompiledObj() {}
  ZREFL_REFLECTED_CLASS(ZOExtendingCompiledObj)
};

class ZOProxyableCompiledObjInterface
{
public:
  virtual ZOObject* GetImplementingObject() = 0;
  ZREFL_REFLECTED_INTERFACE(ZOProxyableCompiledObjInterface)
};

class ZODerivedProxyableCompiledObjInterface
{
public:
  virtual ZOObject* GetImplementingObject() = 0;
  ZREFL_REFLECTED_INTERFACE(ZODerivedProxyableCompiledObjInterface)
};

// The interface bases are listed so that copying an object restores their function tables;
// they declare no data of their own.
#define ZOPROXYABLECOMPILEDOBJPROXY_MEMBERS(X) X(Interface, ZOProxyableCompiledObjInterface, 0x1)

class ZOProxyableCompiledObjProxy : public ZOBaseCompiledObj, public ZOProxyableCompiledObjInterface
{
public:
  ZOProxyableCompiledObjProxy() {}
  ZOObject* GetImplementingObject() override { return this; }
  ZREFL_REFLECTED_CLASS(ZOProxyableCompiledObjProxy)
};

#define ZODERIVEDPROXYABLECOMPILEDOBJPROXY_MEMBERS(X) \
  X(Interface, ZODerivedProxyableCompiledObjInterface, 0x1)

class ZODerivedProxyableCompiledObjProxy : public ZOProxyableCompiledObjProxy,
                                           public ZODerivedProxyableCompiledObjInterface
{
public:
  ZODerivedProxyableCompiledObjProxy() {}
  ZOObject* GetImplementingObject() override { return this; }
  ZREFL_REFLECTED_CLASS(ZODerivedProxyableCompiledObjProxy)
};

#define ZOPROXYABLECOMPILEDOBJ_MEMBERS(X)            \
  X(Interface, ZOProxyableCompiledObjInterface, 0x1) \
  X(Member, int32, mVariableInProxyBase, ZREFL_PRIM(Int), 0x0)

class ZOProxyableCompiledObj : public ZOBaseCompiledObj, public ZOProxyableCompiledObjInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPROXYABLECOMPILEDOBJ_MEMBERS)
  ZOProxyableCompiledObj() {}
  ZOObject* GetImplementingObject() override { return this; }
  ZREFL_REFLECTED_CLASS(ZOProxyableCompiledObj)
};

#define ZODERIVEDPROXYABLECOMPILEDOBJ_MEMBERS(X)            \
  X(Interface, ZODerivedProxyableCompiledObjInterface, 0x1) \
  X(Member, int32, mVariableInProxyDerived, ZREFL_PRIM(Int), 0x0)

class ZODerivedProxyableCompiledObj : public ZOProxyableCompiledObj,
                                      public ZODerivedProxyableCompiledObjInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZODERIVEDPROXYABLECOMPILEDOBJ_MEMBERS)
  ZODerivedProxyableCompiledObj() {}
  ZOObject* GetImplementingObject() override { return this; }
  ZREFL_REFLECTED_CLASS(ZODerivedProxyableCompiledObj)
};

// ---- User functions ----

class ZORPCTester : public ZONetworkObject
{
public:
  ZORPCTester() {}
  int32 GetSum(int32 inX, int32 inY);
  ZREFL_REFLECTED_CLASS(ZORPCTester)
};

class ZORPCTesterChild : public ZORPCTester
{
public:
  ZORPCTesterChild() {}
  int32 GetDifference(int32 inX, int32 inY);
  ZREFL_REFLECTED_CLASS(ZORPCTesterChild)
};

#define THINGTHATISLIKEAVATAR_MEMBERS(X) X(Member, ZOObject*, mProxyableObj, ZREFL_CLASS(ZOObject), 0x0)

class ThingThatIsLikeAvatar : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(THINGTHATISLIKEAVATAR_MEMBERS)
  ThingThatIsLikeAvatar() {}
  ZREFL_REFLECTED_CLASS(ThingThatIsLikeAvatar)
};

// The call thunks: run the function on the object with the block's inX and inY and leave the
// result in its mReturnValue (also returned).
int32 InvokeGetSum(ZOObject* inObject, void* inParamBlock);
int32 InvokeGetDifference(ZOObject* inObject, void* inParamBlock);
