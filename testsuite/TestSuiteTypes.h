// The test suite's table of compiled reflected types ("TestSuite"), written by the type
// generator as a compiled-script container (types in TestSuiteHeaders.h).
#pragma once

#include "foundation/object/TypeTable.h"

const ZCModuleTypes& ZFGetTestSuiteModuleTypes();
