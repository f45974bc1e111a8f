// Whole-buffer compression behind one compression type. The output is plain zlib data with no
// header of the engine's own: the caller stores the uncompressed length and passes a
// destination of that size to ZFDecompress.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// A fixed underlying type: a value of the enum type may hold any int32 without undefined
// behaviour, but a type read from data still goes through ZFToCompressionType first.
enum ECompressionType : int32
{
  ECT_ZLIB = 0,
};

// The compression type for a number read from a file or a peer: false, with *outType
// untouched, for a number that names no type.
bool ZFToCompressionType(int32 inValue, ECompressionType* outType);

// Largest output ZFCompress can produce for inSrcLength bytes; -1 for an unknown type or a
// bound that does not fit an int.
int ZFGetMaxCompressedSize(ECompressionType inType, int inSrcLength);

// Compresses inSrcLength bytes into inDest. *ioDestLength is the room in inDest on entry and
// the compressed size on return. inLevel 0 is fastest, 1 the default, anything else smallest.
// Compressing the engine's own data cannot fail with a large enough destination, so a failure
// is an assertion; the result is true on success.
bool ZFCompress(ECompressionType inType, void* inDest, int* ioDestLength, const void* inSrc, int inSrcLength,
                int inLevel);

// Decompresses into inDest. *ioDestLength is the room in inDest on entry and the decompressed
// size on return. Compressed data comes from files and peers, so corrupt or truncated input,
// or a destination too small for it, returns false instead of stopping the program; then
// *ioDestLength is unchanged and the contents of inDest are unspecified.
bool ZFDecompress(ECompressionType inType, void* inDest, int* ioDestLength, const void* inSrc,
                  int inSrcLength);
