/*
 * Describes the reflected types of the TestSuite module as one static table of rows and hands it
 * out through a single accessor. A row holds a type's name and, for a class, the name of its
 * parent; some also carry a function that fills the class template or a list of callable
 * functions. Parents are linked by string, with a module prefix when they live elsewhere, so the
 * Engine module's types have to be built before these rows can be bound.
 */
#include "testsuite/TestSuiteTypes.h"

#include "testsuite/TestSuiteHeaders.h"
#include "testsuite/TestSuiteTemplates.h"

namespace
{
// Pairs a function's reflected name with the code that invokes it. Each array lists only what its
// own class adds: the row of ZORPCTesterChild names GetDifference, while GetSum is listed on the
// row of its parent ZORPCTester.
const ZCFunctionRow kGetSumFunctions[] = {{u"GetSum", &InvokeGetSum}};
const ZCFunctionRow kGetDifferenceFunctions[] = {{u"GetDifference", &InvokeGetDifference}};

// Rows in binding order: each type after its parent class and its interfaces; the classes'
// creators are registered in the same order, all before the first lookup. The templates of the
// classes with defaults are built in TestSuiteTemplates.cpp.
const ZCTypeRow sRows[] = {
    ZFClassTypeRow<InstanceTestBase>(u"InstanceTestBase", nullptr, ZFSetInstanceTestBaseDefaults),
    ZFClassTypeRow<InstanceTestExtend>(u"InstanceTestExtend", u"InstanceTestBase",
                                       ZFSetInstanceTestExtendDefaults),
    ZFClassTypeRow<InstanceTestInstancedClass>(u"InstanceTestInstancedClass", nullptr),
    ZFClassTypeRow<MyCompiledSubObj>(u"MyCompiledSubObj", nullptr),
    ZFClassTypeRow<MyInstancedCompiledSubObj>(u"MyInstancedCompiledSubObj", u"MyCompiledSubObj"),
    ZFRecordTypeRow<MyMagicalRecord>(u"MyMagicalRecord"),
    ZFRecordTypeRow<ZCPBGetDifference>(u"ZCPBGetDifference"),
    ZFRecordTypeRow<ZCPBGetSum>(u"ZCPBGetSum"),
    ZFClassTypeRow<ZOBaseCompiledObj>(u"ZOBaseCompiledObj", u"Engine.ZONetworkObject",
                                      ZFSetBaseCompiledObjDefaults),
    ZFInterfaceTypeRow<ZODerivedProxyableCompiledObjInterface>(u"ZODerivedProxyableCompiledObjInterface",
                                                               nullptr),
    ZFClassTypeRow<ZOExtendingCompiledObj>(u"ZOExtendingCompiledObj", u"ZOBaseCompiledObj",
                                           ZFSetExtendingCompiledObjDefaults),
    ZFInterfaceTypeRow<ZOProxyableCompiledObjInterface>(u"ZOProxyableCompiledObjInterface", nullptr),  // 11
    ZFWithRecordFlags(
        ZFClassTypeRow<ZOProxyableCompiledObjProxy>(u"ZOProxyableCompiledObjProxy", u"ZOBaseCompiledObj"),
        ERF_ProxyClass),
    ZFClassTypeRow<ZORPCTester>(u"ZORPCTester", u"Engine.ZONetworkObject", kGetSumFunctions),
    ZFClassTypeRow<ZORPCTesterChild>(u"ZORPCTesterChild", u"ZORPCTester", kGetDifferenceFunctions),
    ZFClassTypeRow<ThingThatIsLikeAvatar>(u"ThingThatIsLikeAvatar", u"Engine.ZONetworkObject"),
    ZFWithRecordFlags(ZFClassTypeRow<ZODerivedProxyableCompiledObjProxy>(
                          u"ZODerivedProxyableCompiledObjProxy", u"ZOProxyableCompiledObjProxy"),
                      ERF_ProxyClass),
    ZFClassTypeRow<ZOProxyableCompiledObj>(u"ZOProxyableCompiledObj", u"ZOBaseCompiledObj"),
    ZFClassTypeRow<ZODerivedProxyableCompiledObj>(u"ZODerivedProxyableCompiledObj",
                                                  u"ZOProxyableCompiledObj"),
};

}  // namespace

const ZCModuleTypes& ZFGetTestSuiteModuleTypes()
{
  // Built on the first call and shared by later ones, so the returned reference stays valid for
  // callers that keep it. The row count is derived from the array size, 19 at present, so a new
  // row needs no second edit.
  static const ZCModuleTypes sModule = {u"TestSuite", sRows,
                                        static_cast<int32>(sizeof(sRows) / sizeof(sRows[0])), true};
  return sModule;
}
