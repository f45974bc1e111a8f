/*
 * Hands the test module's type list to the binder under this loader's name.
 */
#include "testsuite/TestSuiteDataTypeLoader.h"

#include "foundation/object/ModuleBinding.h"
#include "testsuite/TestSuiteTypes.h"

void TestSuiteDataTypeLoader()
{
  ZFBindModule(ZFGetTestSuiteModuleTypes(), "TestSuiteDataTypeLoader");
}
