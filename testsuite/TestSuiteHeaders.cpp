#include "testsuite/TestSuiteHeaders.h"

#include "foundation/core/GlobalFunctions.h"

// An interface exists only as a base of the class that implements it.
#define ZR_DEFINE_TESTSUITE_INTERFACE(Type)            \
  ZOClass* Type::sClass = nullptr;                     \
  ZOObject* Type::InPlaceConstruct(void* inMemory)     \
  {                                                    \
    (void)inMemory;                                    \
    ZFAssertFailed("0", "TestSuiteHeaders", __LINE__); \
    return nullptr;                                    \
  }                                                    \
  ZR_DEFINE_MEMBER_FUNCTIONS(Type, ZR_TESTSUITE_NO_MEMBERS)

// A null block makes nothing.
#define ZR_DEFINE_TESTSUITE_CLASS(Type, LIST)          \
  ZOClass* Type::sClass = nullptr;                     \
  ZOObject* Type::InPlaceConstruct(void* inMemory)     \
  {                                                    \
    return inMemory ? new (inMemory) Type() : nullptr; \
  }                                                    \
  ZR_DEFINE_MEMBER_FUNCTIONS(Type, LIST)

ZR_DEFINE_RECORD(MyMagicalRecord, MYMAGICALRECORD_MEMBERS)
ZR_DEFINE_RECORD(ZCPBGetSum, ZCPBGETSUM_MEMBERS)
ZR_DEFINE_RECORD(ZCPBGetDifference, ZCPBGETDIFFERENCE_MEMBERS)

ZR_DEFINE_TESTSUITE_CLASS(InstanceTestBase, INSTANCETESTBASE_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(InstanceTestExtend, ZR_TESTSUITE_NO_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(InstanceTestInstancedClass, INSTANCETESTINSTANCEDCLASS_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(MyCompiledSubObj, MYCOMPILEDSUBOBJ_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(MyInstancedCompiledSubObj, ZR_TESTSUITE_NO_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(ZOBaseCompiledObj, ZOBASECOMPILEDOBJ_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(ZOExtendingCompiledObj, ZOEXTENDINGCOMPILEDOBJ_MEMBERS)
ZR_DEFINE_TESTSUITE_INTERFACE(ZOProxyableCompiledObjInterface)
ZR_DEFINE_TESTSUITE_INTERFACE(ZODerivedProxyableCompiledObjInterface)
ZR_DEFINE_TESTSUITE_CLASS(ZOProxyableCompiledObjProxy, ZOPROXYABLECOMPILEDOBJPROXY_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(ZODerivedProxyableCompiledObjProxy, ZODERIVEDPROXYABLECOMPILEDOBJPROXY_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(ZOProxyableCompiledObj, ZOPROXYABLECOMPILEDOBJ_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(ZODerivedProxyableCompiledObj, ZODERIVEDPROXYABLECOMPILEDOBJ_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(ZORPCTester, ZR_TESTSUITE_NO_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(ZORPCTesterChild, ZR_TESTSUITE_NO_MEMBERS)
ZR_DEFINE_TESTSUITE_CLASS(ThingThatIsLikeAvatar, THINGTHATISLIKEAVATAR_MEMBERS)

int32 ZORPCTester::GetSum(int32 inX, int32 inY)
{
  // Wraps on overflow instead of being undefined.
  return static_cast<int32>(static_cast<uint32>(inX) + static_cast<uint32>(inY));
}

int32 ZORPCTesterChild::GetDifference(int32 inX, int32 inY)
{
  return static_cast<int32>(static_cast<uint32>(inX) - static_cast<uint32>(inY));
}

int32 InvokeGetSum(ZOObject* inObject, void* inParamBlock)
{
  ZCPBGetSum* block = static_cast<ZCPBGetSum*>(inParamBlock);
  block->mReturnValue = static_cast<ZORPCTester*>(inObject)->GetSum(block->inX, block->inY);
  return block->mReturnValue;
}

int32 InvokeGetDifference(ZOObject* inObject, void* inParamBlock)
{
  ZCPBGetDifference* block = static_cast<ZCPBGetDifference*>(inParamBlock);
  block->mReturnValue = static_cast<ZORPCTesterChild*>(inObject)->GetDifference(block->inX, block->inY);
  return block->mReturnValue;
}
