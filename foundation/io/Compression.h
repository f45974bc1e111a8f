// Whole-buffer compression behind one compression type. The output is plain zlib data with no
// header of the engine's own: the caller stores the uncompressed length and passes a
// destination of that size to ZFDecompress.
#pragma once

enum ECompressionType
{
  ECT_ZLIB = 0,
};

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
