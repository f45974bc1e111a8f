// The start-up paths bind the test suite's module through the entry the program hands the
// engine: after the engine's types when the engine classes load (every start), and last, after
// the game's binder, in the test branch. Each run is a child process with fresh statics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/EngineStartup.h"
#include "engine/net/NetworkObject.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "testsuite/TestSuiteDataTypeLoader.h"
#include "testsuite/TestSuiteHeaders.h"

namespace
{
std::string sOrder;

void RecordGameLoader()
{
  sOrder += "game ";
}

void RecordTestSuiteLoader()
{
  // The engine's classes, and their function tables, are complete before the module copies them.
  sOrder += ZONetworkObject::sClass ? "testsuite " : "testsuite-before-engine ";
  TestSuiteDataTypeLoader();
}

class StartupBindingTest : public ZTFileManagerTest
{
protected:
  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    ZTInitReflectionOnce();
    for (const char* module : {"Engine", "Editor", "TestSuite"})
    {
      const std::string file = std::string(ZT_GAME_FOLDER) + "/ObjectFiles/CompiledScript/" + module + ".zo";
      mManager->SetContainerFileName(ZUID(Wide(module).c_str(), 1), ZUString(ZTEnginePath(file).c_str()));
    }
  }
};

bool TheModuleIsBound()
{
  return ZORPCTesterChild::sClass && ZORPCTesterChild::sClass->mMemberFunctions.GetLength() == 2 &&
         ZODerivedProxyableCompiledObj::sClass;
}

TEST_F(StartupBindingTest, EveryStartBindsTheModuleAfterTheEngineAndTheTestBranchLast)
{
  struct Case
  {
    const char* name;
    void (*load)();
    const char* order;
  };
  const Case cases[] = {
      {"engine classes", &ZFLoadEngineScriptClasses, "testsuite "},
      {"test branch", &ZFLoadAllScriptClasses, "game testsuite "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          gModuleEntries.mGameDataTypeLoader = &RecordGameLoader;
          gModuleEntries.mTestSuiteDataTypeLoader = &RecordTestSuiteLoader;
          c.load();
          std::_Exit(sOrder == c.order && TheModuleIsBound() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}
}  // namespace
