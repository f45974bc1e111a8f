// Compression test of "zlib" and "all": 1024 ints, every even one negated, through zlib and
// back.
#include "foundation/core/MemoryManager.h"
#include "foundation/core/Random.h"
#include "foundation/io/Compression.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\Src\\TestZLib";

void TestZLib()
{
  const int32 count = 1024;
  const int32 byteCount = count * int32(sizeof(ZPInt));
  ZPInt* srcInts = static_cast<ZPInt*>(ZFAlloc(byteCount, 8));
  for (int32 i = 0; i < count; ++i)
  {
    const ZPInt value = ZFRand() % 2147483647;
    srcInts[i] = (i % 2 == 0) ? -value : value;
  }

  int destLength = ZFGetMaxCompressedSize(ECT_ZLIB, byteCount);
  void* compressed = ZFAlloc(destLength, 8);
  // Level 1 is zlib's default level.
  ZFCompress(ECT_ZLIB, compressed, &destLength, srcInts, byteCount, 1);

  // Zeroed, so a failed decompression shows up as differing values rather than stale memory.
  void* destInts = ZFAlloc(byteCount, 8);
  ZFMemZero(destInts, size_t(byteCount));
  int srcLength = byteCount;
  ZFDecompress(ECT_ZLIB, destInts, &srcLength, compressed, destLength);
  for (int32 i = 0; i < count; ++i)
    ZTEST_CHECK( srcInts[ i ] == ( ( ZPInt* ) destInts )[ i ] );

  ZFFree(compressed);
  ZFFree(srcInts);
  ZFFree(destInts);
}
