// The runner behind "test <word>": one suite per word, every run from the same random seed,
// and a failed check anywhere ends the process with status 1 before the engine shuts down.
#include "testsuite/TestRunner.h"

#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"
#include "testsuite/TestSuite.h"

// Raised by both failure reporters, and set back to zero when a run starts.
int32 gTestFailureCount = 0;
// The check macros raise this before they test their condition, so a failed check is counted as
// well.
int32 gTestCheckCount = 0;

// Rows stay writable so that one can be swapped, and TestAll finds its "navmesh" row here. Spell
// words in lower case, since the requested word is lowered before the comparison.
ZCTestSuiteEntry gTestSuites[14] = {
    {u"all", TestAll},
    {u"files", TestFiles},
    {u"net", TestNetTransport},
    {u"mem", TestDynamicMemory},
    {u"reflection", TestReflectionSystem},
    {u"math", TestMath},
    {u"geometry", TestGeometry},
    {u"audio", TestAudio},
    {u"multistream", TestMultiStream},
    {u"crazymi", TestCrazyMI},
    {u"zlib", TestZLib},
    {u"flash", TestFlash},
    {u"earclip", TestEarClip},
    {u"navmesh", TestNavMesh},
};

void RunTestSuite(ZUString& ioTestName)
{
  if (ioTestName.GetStringLength() == 0)
    ioTestName = ZUString(u"all");
  ioTestName = ioTestName.GetLowerCase();
  // Both counts restart here, so a second run in the same process does not inherit earlier
  // failures.
  gTestFailureCount = 0;
  gTestCheckCount = 0;
  // Every run sees the same random sequence.
  ZFSeedRandom(12);
  ZFPrintf(gTextWriter, u"Begining Test Suite: %ls", ioTestName.GetCString());

  const ZCTestSuiteEntry* suite = nullptr;
  for (const ZCTestSuiteEntry& entry : gTestSuites)
  {
    if (ioTestName == entry.mWord)
    {
      suite = &entry;
      break;
    }
  }
  if (!suite)
  {
    ZUString words;
    // The separator depends on what is already gathered: the first pass adds "all", the second ",
    // files".
    for (const ZCTestSuiteEntry& entry : gTestSuites)
      words += ZUString::Format(words.GetStringLength() > 0 ? u", %ls" : u"%ls", entry.mWord);
    const ZUString message = ZUString::Format(u"no test suite named '%ls'", ioTestName.GetCString());
    const ZUString known = ZUString::Format(u"test suites: %ls", words.GetCString());
    // The typed word is part of the message, so it goes in as an argument; a '%' in it is not read
    // as a format.
    ZFPrintf(gTextWriter, u"%ls", message.GetCString());
    ZFPrintf(gTextWriter, u"%ls", known.GetCString());
    ZFWriteErrorLine(message.GetCString());
    ZFWriteErrorLine(known.GetCString());
    // Must not return: suite is still null here and the call below goes through it.
    ZFExit(1);
  }
  suite->mRun();

  // Only failures matter: "multistream" has an empty body, makes 0 checks and still completes
  // successfully.
  if (gTestFailureCount == 0)
  {
    ZFPrintf(gTextWriter, u"Test Suite: %ls ran %d checks", ioTestName.GetCString(), gTestCheckCount);
    ZFPrintf(gTextWriter, u"Sucessfully Completed Test Suite: %ls", ioTestName.GetCString());
    return;
  }
  ZFPrintf(gTextWriter, u"%d Failures Running Test Suite: TestAll", gTestFailureCount);
  ZFExit(1);
}
