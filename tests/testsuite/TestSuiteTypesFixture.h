// The engine's types fixture with the test suite's module bound from the container the build
// writes (TestSuite.zo), once per start of the reflection tables, after the engine's types as
// at start-up.
#pragma once

#include <string>

#include "tests/engine/EngineTypesFixture.h"
#include "testsuite/TestSuiteDataTypeLoader.h"

class ZTTestSuiteTypesTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    const std::string file = std::string(ZT_GAME_FOLDER) + "/ObjectFiles/CompiledScript/TestSuite.zo";
    mManager->SetContainerFileName(ZUID(u"TestSuite", 1), ZUString(ZTEnginePath(file).c_str()));
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      TestSuiteDataTypeLoader();
    }
  }
};
