// Ring-buffer test of the "mem" suite: a write and read inside an 8-byte ring, then a 7-byte
// write and read that wrap around its end.
#include "foundation/core/MemoryManager.h"
#include "foundation/io/RingBuffer.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\Src\\TestRingBuffer";

void TestRingBuffer()
{
  const char testStr1[3] = {'A', 'B', 'C'};
  const char testStr2[7] = {'D', 'E', 'F', 'G', 'H', 'I', 'J'};
  char readStr1[3] = {};
  char readStr2[7] = {};

  ZURingBuffer buffer1(8);
  buffer1.Write(testStr1, 3);
  ZTEST_CHECK( buffer1.mWritePos == 3 );
  buffer1.Read(readStr1, 3);
  ZTEST_CHECK( buffer1.mReadPos == 3 );
  ZTEST_CHECK( ZFIsMemEqual( testStr1, readStr1, 3 ) );

  // Seven bytes are exactly the free space (one byte always stays free): five fill positions
  // 3 to 7 and two wrap to 0 and 1.
  buffer1.Write(testStr2, 7);
  ZTEST_CHECK( buffer1.mWritePos == 2 );
  buffer1.Read(readStr2, 7);
  ZTEST_CHECK( buffer1.mReadPos == 2 );
  ZTEST_CHECK( ZFIsMemEqual( testStr2, readStr2, 7 ) );
}
