#include "testsuite/TestSuiteDataTypeLoader.h"

void TestSuiteDataTypeLoader()
{
}
