#include "testsuite/TestRunner.h"

#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"

int32 gTestFailureCount = 0;

void RunTestSuite(ZUString& ioTestName)
{
  if (ioTestName.GetStringLength() == 0)
    ioTestName = ZUString(u"all");
  ioTestName = ioTestName.GetLowerCase();
  gTestFailureCount = 0;
  // Every run sees the same random sequence.
  ZFSeedRandom(12);
  ZFPrintf(gTextWriter, u"Begining Test Suite: %ls", ioTestName.GetCString());

  // No group is built in yet: every word runs nothing.

  if (gTestFailureCount == 0)
  {
    ZFPrintf(gTextWriter, u"Sucessfully Completed Test Suite: %ls", ioTestName.GetCString());
    return;
  }
  ZFPrintf(gTextWriter, u"%d Failures Running Test Suite: TestAll", gTestFailureCount);
  ZFExit(1);
}
