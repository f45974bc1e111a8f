// The test suite's module bound from the container the build writes (TestSuite.zo, over the
// engine's types): the user-function tables and local calls, the interfaces, the parents and
// record flags the data gives, and the binding order and running-flag guard of the loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/ModuleBinding.h"
#include "tests/common/LogCapture.h"
#include "tests/testsuite/TestSuiteTypesFixture.h"
#include "testsuite/TestSuiteDataTypeLoader.h"
#include "testsuite/TestSuiteHeaders.h"
#include "testsuite/TestSuiteTypes.h"

namespace
{
using TestSuiteBindingTest = ZTTestSuiteTypesTest;

int32 FunctionIndex(ZOClass* inClass, const ZChar* inName)
{
  int32 index = -1;
  return inClass->mReceiveFunctionMap.Get(ZUID(inName, 1), index) ? index : -1;
}

TEST_F(TestSuiteBindingTest, EachTesterMapsItsFunctionsToTheirThunksAndBlocks)
{
  struct Case
  {
    ZOClass** owner;
    const ZChar* name;
    int32 index;
    ZFMemberFunctionInvoke thunk;
    ZORecord** block;
  };
  const Case cases[] = {
      {&ZORPCTester::sClass, u"GetSum", 0, &InvokeGetSum, &ZCPBGetSum::sRecord},
      {&ZORPCTester::sClass, u"GetDifference", -1, nullptr, nullptr},
      {&ZORPCTesterChild::sClass, u"GetSum", 0, &InvokeGetSum, &ZCPBGetSum::sRecord},
      {&ZORPCTesterChild::sClass, u"GetDifference", 1, &InvokeGetDifference, &ZCPBGetDifference::sRecord},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.name));
    ZOClass* owner = *c.owner;
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(FunctionIndex(owner, c.name), c.index);
    if (c.index < 0)
      continue;
    const ZCMemberFunction& entry = owner->mMemberFunctions[c.index];
    EXPECT_EQ(entry.mInvoke, c.thunk);
    ASSERT_NE(*c.block, nullptr);
    EXPECT_EQ(entry.mParamBlockRecord, *c.block);
  }
  EXPECT_EQ(ZORPCTester::sClass->mMemberFunctions.GetLength(), 1);
  EXPECT_EQ(ZORPCTesterChild::sClass->mMemberFunctions.GetLength(), 2);
  // The copy from the parent left the parent's own table alone.
  EXPECT_EQ(ZONetworkObject::sClass->mMemberFunctions.GetLength(), 0);
}

// Without an engine object a call runs here at once, found by name as a remote call would be.
TEST_F(TestSuiteBindingTest, ALocalCallLeavesTheResultInTheBlock)
{
  ZOZarnith* savedZarnith = gZarnith;
  gZarnith = nullptr;
  ZORPCTesterChild* tester = static_cast<ZORPCTesterChild*>(
      ZFCreateObject(ZORPCTesterChild::sClass, ZTUniqueID(u"Tester"), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(tester, nullptr);
  struct Case
  {
    const ZChar* name;
    int32 x, y, result;
  };
  const Case cases[] = {
      {u"GetSum", 2, 3, 5},
      {u"GetDifference", 2, 3, -1},
      {u"GetSum", 2147483647, 1, -2147483647 - 1},  // wraps, no undefined overflow
      {u"GetDifference", -2147483647 - 1, 1, 2147483647},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.name));
    ZCPBGetSum block;  // GetDifference's block has the same layout
    block.inX = c.x;
    block.inY = c.y;
    tester->SendCall(FunctionIndex(tester->mClass, c.name), &block, false);
    EXPECT_EQ(block.mReturnValue, c.result);
    EXPECT_EQ(block.inX, c.x);
    EXPECT_EQ(block.inY, c.y);
  }
  gZarnith = savedZarnith;
}

TEST_F(TestSuiteBindingTest, ParentsAndProxyFlagsComeFromTheData)
{
  struct Case
  {
    ZOClass** type;
    ZOClass** parent;
    bool isProxy;
  };
  const Case cases[] = {
      {&InstanceTestBase::sClass, &ZOObject::sClass, false},
      {&InstanceTestExtend::sClass, &InstanceTestBase::sClass, false},
      {&MyInstancedCompiledSubObj::sClass, &MyCompiledSubObj::sClass, false},
      {&ZOBaseCompiledObj::sClass, &ZONetworkObject::sClass, false},
      {&ZOExtendingCompiledObj::sClass, &ZOBaseCompiledObj::sClass, false},
      {&ZOProxyableCompiledObjProxy::sClass, &ZOBaseCompiledObj::sClass, true},
      {&ZODerivedProxyableCompiledObjProxy::sClass, &ZOProxyableCompiledObjProxy::sClass, true},
      {&ZOProxyableCompiledObj::sClass, &ZOBaseCompiledObj::sClass, false},
      {&ZODerivedProxyableCompiledObj::sClass, &ZOProxyableCompiledObj::sClass, false},
      {&ZORPCTester::sClass, &ZONetworkObject::sClass, false},
      {&ZORPCTesterChild::sClass, &ZORPCTester::sClass, false},
      {&ThingThatIsLikeAvatar::sClass, &ZONetworkObject::sClass, false},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(*c.type, nullptr);
    SCOPED_TRACE(ZTestNarrow((*c.type)->GetName().GetCString()));
    EXPECT_EQ((*c.type)->mParent, *c.parent);
    EXPECT_EQ((*c.type)->IsAnyRecordFlags(ERF_ProxyClass) != 0, c.isProxy);
  }
  // A member may name a type bound after its owner.
  const ZCMemberVar* array = InstanceTestBase::sClass->GetMemberVar(ZUID(u"mArray", 1));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->mDataType, InstanceTestInstancedClass::sClass);
}

// An object made from a proxy or an implementing class answers for itself through either
// interface, also after its function tables were restored from the data.
TEST_F(TestSuiteBindingTest, ImplementingClassesReturnThemselvesThroughTheirInterfaces)
{
  ZODerivedProxyableCompiledObj* real = static_cast<ZODerivedProxyableCompiledObj*>(ZFCreateObject(
      ZODerivedProxyableCompiledObj::sClass, ZTUniqueID(u"Real"), nullptr, nullptr, nullptr, 0));
  ZODerivedProxyableCompiledObjProxy* proxy = static_cast<ZODerivedProxyableCompiledObjProxy*>(ZFCreateObject(
      ZODerivedProxyableCompiledObjProxy::sClass, ZTUniqueID(u"Proxy"), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(real, nullptr);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(static_cast<ZOProxyableCompiledObjInterface*>(real)->GetImplementingObject(), real);
  EXPECT_EQ(static_cast<ZODerivedProxyableCompiledObjInterface*>(real)->GetImplementingObject(), real);
  EXPECT_EQ(static_cast<ZOProxyableCompiledObjInterface*>(proxy)->GetImplementingObject(), proxy);
  EXPECT_EQ(static_cast<ZODerivedProxyableCompiledObjInterface*>(proxy)->GetImplementingObject(), proxy);
}

TEST_F(TestSuiteBindingTest, InterfacesAreBoundButNeverInstantiatedOrSizeChecked)
{
  for (ZOClass* interfaceClass :
       {ZOProxyableCompiledObjInterface::sClass, ZODerivedProxyableCompiledObjInterface::sClass})
  {
    ASSERT_NE(interfaceClass, nullptr);
    EXPECT_EQ(interfaceClass->mParent, nullptr);
    EXPECT_EQ(interfaceClass->mMemberVars.GetLength(), 0);
  }
  alignas(8) unsigned char memory[64] = {};
  for (ZFInPlaceConstructor creator : {&ZOProxyableCompiledObjInterface::InPlaceConstruct,
                                       &ZODerivedProxyableCompiledObjInterface::InPlaceConstruct})
    EXPECT_DEATH(creator(memory), "Failure: 0 \n.*TestSuiteHeaders");
  // Interface rows of any compiled size bind against the same data without a size assertion.
  const ZCModuleTypes& module = ZFGetTestSuiteModuleTypes();
  std::vector<ZCTypeRow> rows(module.mRows, module.mRows + module.mCount);
  for (ZCTypeRow& row : rows)
    if (row.mKind == ETRK_Interface)
      row.mSize += 64;
  EXPECT_EXIT(
      {
        ZCModuleTypes changed = module;
        changed.mRows = rows.data();
        ZFBindModule(changed, "TestSuiteDataTypeLoader");
        std::_Exit(ZOProxyableCompiledObjInterface::sClass ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // A record of another size is refused with its own text.
  for (ZCTypeRow& row : rows)
    if (row.mName == std::u16string(u"MyMagicalRecord"))
      row.mSize += 8;
  EXPECT_DEATH(
      {
        ZCModuleTypes changed = module;
        changed.mRows = rows.data();
        ZFBindModule(changed, "TestSuiteDataTypeLoader");
      },
      "Failure: sizeof\\( MyMagicalRecord \\) == MyMagicalRecord::sRecord->mSize "
      "\n.*TestSuiteDataTypeLoader\\(");
}

// The loader reads the running flag before each step: with k reads still finding it set, exactly
// the first k types in binding order are bound (no function is bound before the fourteenth type),
// so the records come sixth to eighth. A flag cleared before the start registers only creators.
bool BindingStopsAfter(int32 inReads)
{
  static int32 sReadsLeft = 0;
  sReadsLeft = inReads;
  const ZCModuleTypes& module = ZFGetTestSuiteModuleTypes();
  for (int32 i = 0; i < module.mCount; ++i)
    *module.mRows[i].mStaticType = nullptr;
  ZFBindModule(module, "TestSuiteDataTypeLoader", []() -> int32 { return sReadsLeft-- > 0; });
  bool ok = true;
  for (int32 i = 0; i < module.mCount; ++i)
  {
    const ZCTypeRow& row = module.mRows[i];
    ok = ok && ((*row.mStaticType != nullptr) == (i < inReads));
    ZFInPlaceConstructor creator = nullptr;
    if (row.mCreator)
      ok =
          ok && (inReads > 0 || (sClassCreators.Get(ZUID(row.mName, 1), creator) && creator == row.mCreator));
  }
  return ok;
}

TEST_F(TestSuiteBindingTest, TypesAreBoundInTheirOrderUntilTheRunningFlagClears)
{
  const std::vector<std::u16string> expectedOrder = {
      u"InstanceTestBase",
      u"InstanceTestExtend",
      u"InstanceTestInstancedClass",
      u"MyCompiledSubObj",
      u"MyInstancedCompiledSubObj",
      u"MyMagicalRecord",
      u"ZCPBGetDifference",
      u"ZCPBGetSum",
      u"ZOBaseCompiledObj",
      u"ZODerivedProxyableCompiledObjInterface",
      u"ZOExtendingCompiledObj",
      u"ZOProxyableCompiledObjInterface",
      u"ZOProxyableCompiledObjProxy",
      u"ZORPCTester",
      u"ZORPCTesterChild",
      u"ThingThatIsLikeAvatar",
      u"ZODerivedProxyableCompiledObjProxy",
      u"ZOProxyableCompiledObj",
      u"ZODerivedProxyableCompiledObj",
  };
  const ZCModuleTypes& module = ZFGetTestSuiteModuleTypes();
  ASSERT_EQ(module.mCount, static_cast<int32>(expectedOrder.size()));
  for (int32 i = 0; i < module.mCount; ++i)
    EXPECT_EQ(std::u16string(module.mRows[i].mName), expectedOrder[i]) << i;
  // In a child: the statics are cleared and rebound there.
  for (const int32 reads : {0, 5, 6, 8, 13})
    EXPECT_EXIT(std::_Exit(BindingStopsAfter(reads) ? 0 : 1), ::testing::ExitedWithCode(0), "") << reads;
}
}  // namespace
