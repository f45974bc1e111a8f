#include "testsuite/TestSuiteTypes.h"

const ZCModuleTypes& ZFGetTestSuiteModuleTypes()
{
  static const ZCModuleTypes sModule = {u"TestSuite", nullptr, 0};
  return sModule;
}
