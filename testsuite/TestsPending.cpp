// Stand-ins for the tests whose services are not built yet. Each says so in the log and checks
// nothing, so the suites that hold it run and pass; the change that builds a test's service
// replaces its line here with the test's own file.
#include "foundation/core/TextWriter.h"
#include "testsuite/TestSuite.h"

static void LogNotBuilt(const ZChar* inTestName)
{
  ZFPrintf(gTextWriter, u"%ls is not built yet", inTestName);
}

void TestNetTransport()
{
  LogNotBuilt(u"TestNetTransport");
}
