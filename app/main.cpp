// Entry point of the program: the platform's main hands the command line to the engine as one
// wide string, as the engine expects it, after telling the engine where the game module's and
// the test suite's entries are (the engine cannot name those modules itself).
#include "compat/CompatText.h"
#include "engine/core/EngineStartup.h"
#include "foundation/core/ZUString.h"
#include "testsuite/TestRunner.h"
#include "testsuite/TestSuiteDataTypeLoader.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/rules/GameStartup.h"
#include "windows/system/CrashHandler.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitized build's runtime defaults (ASAN_OPTIONS still wins), as in the test programs
// (tests/common/SanitizerDefaults.cpp says why): the runtime's guess at the bounds of the GL
// driver's dynamic thread-local blocks misreads a heap block now and then, and the leak check at
// exit then crashes.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
  return "intercept_tls_get_addr=0";
}
#endif

namespace
{
ZUString JoinCommandLine(int inArgCount, char** inArgs)
{
  ZUString line;
  for (int i = 1; i < inArgCount; ++i)
  {
    // Arguments arrive as UTF-8; a word longer than this is cut rather than overrun.
    ZChar word[4096];
    CFUtf8ToWide(inArgs[i], word, 4096);
    if (i > 1)
      line += ZUString(u" ");
    line += ZUString(word);
  }
  return line;
}
}  // namespace

int main(int inArgCount, char** inArgs)
{
  gModuleEntries.mGameDataTypeLoader = ZFLoadGameScriptClasses;
  gModuleEntries.mTestSuiteDataTypeLoader = TestSuiteDataTypeLoader;
  gModuleEntries.mRunTestSuite = RunTestSuite;
  gModuleEntries.mGameStartupHook = ZFGameStartupHook;
  const ZUString commandLine = JoinCommandLine(inArgCount, inArgs);
  ZFInstallCrashGuard();
  return ZFMain(commandLine.GetCString());
}
