#include "foundation/io/Compression.h"

#include "foundation/core/GlobalFunctions.h"

#include <zlib.h>
#include <climits>

bool ZFToCompressionType(int32 inValue, ECompressionType* outType)
{
  // Checked as a number, before any cast: only the known types pass.
  if (inValue != int32(ECT_ZLIB))
    return false;
  *outType = ECT_ZLIB;
  return true;
}

int ZFGetMaxCompressedSize(ECompressionType inType, int inSrcLength)
{
  ZFAssert( inType == ECT_ZLIB );
  if (inType != ECT_ZLIB || inSrcLength < 0)
    return -1;
  const uLong bound = compressBound(uLong(inSrcLength));
  return bound <= uLong(INT_MAX) ? int(bound) : -1;
}

bool ZFCompress(ECompressionType inType, void* inDest, int* ioDestLength, const void* inSrc, int inSrcLength,
                int inLevel)
{
  ZFAssert( inType == ECT_ZLIB );
  if (inType != ECT_ZLIB)
    return false;
  ZFAssert( *ioDestLength >= 0 && inSrcLength >= 0 );

  const int zlibLevel = inLevel == 0 ? 1 : inLevel == 1 ? Z_DEFAULT_COMPRESSION : 9;
  // zlib's length type is wider than int here, so it gets a length of its own.
  uLongf destLength = uLongf(*ioDestLength);
  const int err = compress2(static_cast<Bytef*>(inDest), &destLength, static_cast<const Bytef*>(inSrc),
                            uLong(inSrcLength), zlibLevel);
  if (err != Z_OK)
  {
    ZFAssertFailed("compress2( inDest, ( uLongf * ) ioDestLength, inSrc, inSrcLength, zlibLevel ) == 0",
                   __FILE__, __LINE__);
    return false;
  }
  *ioDestLength = int(destLength);
  return true;
}

bool ZFDecompress(ECompressionType inType, void* inDest, int* ioDestLength, const void* inSrc,
                  int inSrcLength)
{
  ZFAssert( inType == ECT_ZLIB );
  if (inType != ECT_ZLIB)
    return false;
  if (*ioDestLength < 0 || inSrcLength < 0)
    return false;

  if (*ioDestLength == 0)
  {
    // zlib inflates into a one-byte buffer of its own when given no room and then reports
    // success without a length: a stream holding one byte would pass as empty. Only a stream
    // that really is empty fits in no room.
    Bytef scratch[1];
    uLongf scratchLength = 1;
    return uncompress(scratch, &scratchLength, static_cast<const Bytef*>(inSrc), uLong(inSrcLength)) == Z_OK &&
           scratchLength == 0;
  }

  uLongf destLength = uLongf(*ioDestLength);
  const int err = uncompress(static_cast<Bytef*>(inDest), &destLength, static_cast<const Bytef*>(inSrc),
                             uLong(inSrcLength));
  if (err != Z_OK)
    return false;
  *ioDestLength = int(destLength);
  return true;
}
