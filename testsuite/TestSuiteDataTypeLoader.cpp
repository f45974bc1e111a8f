#include "testsuite/TestSuiteDataTypeLoader.h"

#include "engine/bindings/ModuleBinding.h"
#include "foundation/core/GlobalFunctions.h"
#include "testsuite/TestSuiteTypes.h"

void TestSuiteDataTypeLoader()
{
  const bool testSuiteTypesMatchTheCompiledLayout = ZFLoadModuleTypes(ZFGetTestSuiteModuleTypes());
  ZFAssert(testSuiteTypesMatchTheCompiledLayout);
}
