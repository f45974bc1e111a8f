/*
 * Defines the static side of the test suite's reflected types and the functions that are called on
 * them by name. For a class, the macro supplies the type pointer, a creator that constructs the
 * object in memory the caller provides, and the member functions built from its list. An interface
 * gets the same set, but its creator asserts and returns null. A call by name goes through a
 * thunk, which reads the arguments from an untyped block, runs the method on the object and leaves
 * the result in that block.
 */
#include "testsuite/TestSuiteHeaders.h"

#include "foundation/core/GlobalFunctions.h"

// An interface exists only as a base of the class that implements it.
#define ZREFL_DEFINE_TESTSUITE_INTERFACE(Type)            \
  ZOClass* Type::sClass = nullptr;                     \
  ZOObject* Type::InPlaceConstruct(void* inMemory)     \
  {                                                    \
    (void)inMemory;                                    \
    ZFAssertFailed("0", "TestSuiteHeaders", __LINE__); \
    return nullptr;                                    \
  }                                                    \
  ZREFL_DEFINE_MEMBER_FUNCTIONS(Type, ZREFL_TESTSUITE_NO_MEMBERS)

// A null block makes nothing.
#define ZREFL_DEFINE_TESTSUITE_CLASS(Type, LIST)          \
  ZOClass* Type::sClass = nullptr;                     \
  ZOObject* Type::InPlaceConstruct(void* inMemory)     \
  {                                                    \
    return inMemory ? new (inMemory) Type() : nullptr; \
  }                                                    \
  ZREFL_DEFINE_MEMBER_FUNCTIONS(Type, LIST)

// The header declares the fields of these three records from the same lists, so a field added to a
// list reaches both the struct and its type data.
ZREFL_DEFINE_RECORD(MyMagicalRecord, MYMAGICALRECORD_MEMBERS)
ZREFL_DEFINE_RECORD(ZCPBGetSum, ZCPBGETSUM_MEMBERS)
ZREFL_DEFINE_RECORD(ZCPBGetDifference, ZCPBGETDIFFERENCE_MEMBERS)

ZREFL_DEFINE_TESTSUITE_CLASS(InstanceTestBase, INSTANCETESTBASE_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(InstanceTestExtend, ZREFL_TESTSUITE_NO_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(InstanceTestInstancedClass, INSTANCETESTINSTANCEDCLASS_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(MyCompiledSubObj, MYCOMPILEDSUBOBJ_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(MyInstancedCompiledSubObj, ZREFL_TESTSUITE_NO_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(ZOBaseCompiledObj, ZOBASECOMPILEDOBJ_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(ZOExtendingCompiledObj, ZOEXTENDINGCOMPILEDOBJ_MEMBERS)
ZREFL_DEFINE_TESTSUITE_INTERFACE(ZOProxyableCompiledObjInterface)
ZREFL_DEFINE_TESTSUITE_INTERFACE(ZODerivedProxyableCompiledObjInterface)
ZREFL_DEFINE_TESTSUITE_CLASS(ZOProxyableCompiledObjProxy, ZOPROXYABLECOMPILEDOBJPROXY_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(ZODerivedProxyableCompiledObjProxy, ZODERIVEDPROXYABLECOMPILEDOBJPROXY_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(ZOProxyableCompiledObj, ZOPROXYABLECOMPILEDOBJ_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(ZODerivedProxyableCompiledObj, ZODERIVEDPROXYABLECOMPILEDOBJ_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(ZORPCTester, ZREFL_TESTSUITE_NO_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(ZORPCTesterChild, ZREFL_TESTSUITE_NO_MEMBERS)
ZREFL_DEFINE_TESTSUITE_CLASS(ThingThatIsLikeAvatar, THINGTHATISLIKEAVATAR_MEMBERS)

int32 ZORPCTester::GetSum(int32 inX, int32 inY)
{
  // Wraps on overflow instead of being undefined.
  return static_cast<int32>(static_cast<uint32>(inX) + static_cast<uint32>(inY));
}

int32 ZORPCTesterChild::GetDifference(int32 inX, int32 inY)
{
  // Unsigned arithmetic wraps here as in GetSum: -2147483648 minus 1 gives 2147483647.
  return static_cast<int32>(static_cast<uint32>(inX) - static_cast<uint32>(inY));
}

// Neither cast is checked: the object must be a ZORPCTester or derived from it, and the block must
// be laid out as ZCPBGetSum.
int32 InvokeGetSum(ZOObject* inObject, void* inParamBlock)
{
  ZCPBGetSum* block = static_cast<ZCPBGetSum*>(inParamBlock);
  block->mReturnValue = static_cast<ZORPCTester*>(inObject)->GetSum(block->inX, block->inY);
  return block->mReturnValue;
}

// Needs a ZORPCTesterChild, because a plain ZORPCTester has no GetDifference. With inX 7 and inY
// 10 the block ends up holding -3, and -3 is returned.
int32 InvokeGetDifference(ZOObject* inObject, void* inParamBlock)
{
  ZCPBGetDifference* block = static_cast<ZCPBGetDifference*>(inParamBlock);
  block->mReturnValue = static_cast<ZORPCTesterChild*>(inObject)->GetDifference(block->inX, block->inY);
  return block->mReturnValue;
}
