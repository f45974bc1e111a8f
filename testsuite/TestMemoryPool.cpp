// Memory-pool test of "all": a pool of three ints runs out, takes its blocks back, and hands
// them out again last-freed first with their values untouched.
#include "foundation/core/MemoryPool.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\Src\\TestMemoryPool";

void TestMemoryPool()
{
  ZUMemoryPool<int> testPool(3);
  int* handle1 = testPool.Allocate();
  int* handle2 = testPool.Allocate();
  int* handle3 = testPool.Allocate();
  ZTEST_CHECK( testPool.mHandlesInUse == 3 );
  ZTEST_CHECK( testPool.mFirstFreePtr == NULL );
  *handle1 = 1;
  *handle2 = 2;
  *handle3 = 3;

  testPool.Free(handle3);
  testPool.Free(handle2);
  testPool.Free(handle1);
  int* handle1b = testPool.Allocate();
  int* handle2b = testPool.Allocate();
  int* handle3b = testPool.Allocate();
  ZTEST_CHECK( *handle1b == 1 );
  ZTEST_CHECK( *handle2b == 2 );
  ZTEST_CHECK( *handle3b == 3 );

  testPool.Free(handle3b);
  testPool.Free(handle2b);
  testPool.Free(handle1b);
}
