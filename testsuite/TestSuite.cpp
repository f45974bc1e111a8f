// The suites, the failure report of every check, and the tests that have no file of their own.
#include "testsuite/TestSuite.h"

#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"

#include <cstdarg>

void ZFReportTestFailure(const ZChar* inSourceFile, int32 inLine, const ZChar* inExpression)
{
  ++gTestFailureCount;
  ZFPrintf(gTextWriter, u"Test at %ls(%d) failed: %ls", inSourceFile, inLine, inExpression);
}

void ZFReportTestFailureWithDetails(const ZChar* inSourceFile, int32 inLine, const ZChar* inExpression,
                                    const ZChar* inDetailsFormat, ...)
{
  ++gTestFailureCount;
  ZChar details[2048];
  va_list args;
  va_start(args, inDetailsFormat);
  ZFVFormat(details, 2048, 2047, inDetailsFormat, args);
  va_end(args);
  ZFPrintf(gTextWriter, u"Test at %ls(%d) failed: %ls. Details: %ls", inSourceFile, inLine, inExpression,
           details);
}

void TestAll()
{
  // The network transport test needs a peer on the loopback address: only "net" runs it.
  gTextWriter->WriteLine(u"TestNetworking");
  gTextWriter->WriteLine(u"TestDynamicMemory");
  TestDynamicMemory();
  gTextWriter->WriteLine(u"TestReflectionSystem");
  TestReflectionSystem();
  gTextWriter->WriteLine(u"TestMath");
  TestMath();
  gTextWriter->WriteLine(u"TestCrazyMI");
  TestCrazyMI();
  gTextWriter->WriteLine(u"TestZLib");
  TestZLib();
  gTextWriter->WriteLine(u"TestNavMesh");
  // Through the "navmesh" row, so a runner that swaps the row (its own tests) swaps it here too.
  for (const ZCTestSuiteEntry& entry : gTestSuites)
    if (ZUString(entry.mWord) == ZUString(u"navmesh"))
    {
      entry.mRun();
      break;
    }
  gTextWriter->WriteLine(u"TestMemoryPool");
  TestMemoryPool();
}

void TestDynamicMemory()
{
  TestArrays();
  TestStringFormat();
  TestTrees();
  TestRingBuffer();
  // One raw block of ten ints through the engine allocator and straight back.
  void* block = ZFAlloc(int32(10 * sizeof(int32)), 8);
  ZFFree(block);
}

void TestReflectionSystem()
{
  TestReflection();
  TestGC();
  TestInterpolators();
  TestUserFunction();
  TestDefaultValues();
}

void TestMath()
{
  TestMiscMath();
  TestGeometry();
  TestQuaternions();
}

void TestMultiStream()
{
}
