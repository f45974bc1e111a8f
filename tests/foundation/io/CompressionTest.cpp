/*
 * Runs data through the zlib-backed compression functions and checks both the results and the way
 * failures are reported. Generated noise or repeated text is compressed into a buffer sized by
 * ZFGetMaxCompressedSize, then decompressed and compared with the source. The length argument
 * works in both directions: the caller passes the room in the destination and gets back the number
 * of bytes used. Decompression returns false for input it can't restore, while too little room for
 * compression or an unknown type stops the program with an assertion.
 */
#include <gtest/gtest.h>

#include "foundation/io/Compression.h"

#include <zlib.h>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

namespace
{

// Random bytes do not compress: the worst case for the destination size.
std::vector<unsigned char> NoiseBytes(size_t inCount)
{
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 gen(1234);
  std::vector<unsigned char> bytes(inCount);
  for (unsigned char& b : bytes)
    b = static_cast<unsigned char>(gen());
  return bytes;
}

std::vector<unsigned char> TextBytes(size_t inCount)
{
  const char text[] = "Arvenian fighters hold the capture point. ";
  std::vector<unsigned char> bytes(inCount);
  // The terminating zero is left out of the cycle: the text has 42 characters, so index 42 starts
  // again at 'A'.
  for (size_t i = 0; i < inCount; ++i)
    bytes[i] = static_cast<unsigned char>(text[i % (sizeof(text) - 1)]);
  return bytes;
}

TEST(CompressionTest, RoundTripFitsTheMaximumCompressedSize)
{
  struct Case
  {
    const char* name;
    std::vector<unsigned char> source;
    int level;
  } cases[] = {
      {"noise, fastest", NoiseBytes(4096), 0},  {"noise, default", NoiseBytes(4096), 1},
      {"noise, smallest", NoiseBytes(4096), 2}, {"text, default", TextBytes(4096), 1},
      {"one byte", NoiseBytes(1), 1},           {"large noise", NoiseBytes(200000), 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const int srcLength = int(c.source.size());
    const int bound = ZFGetMaxCompressedSize(ECT_ZLIB, srcLength);
    // Noise doesn't shrink, and the zlib header and checksum come on top, so the bound has to
    // exceed the source length.
    ASSERT_GT(bound, srcLength);

    std::vector<unsigned char> compressed(size_t(bound), 0);
    int compressedLength = bound;
    ASSERT_TRUE(
        ZFCompress(ECT_ZLIB, compressed.data(), &compressedLength, c.source.data(), srcLength, c.level));
    EXPECT_GT(compressedLength, 0);
    EXPECT_LE(compressedLength, bound);

    // The destination has exactly the original size, which shows that decompression needs no spare
    // room.
    std::vector<unsigned char> restored(c.source.size(), 0);
    int restoredLength = srcLength;
    ASSERT_TRUE(
        ZFDecompress(ECT_ZLIB, restored.data(), &restoredLength, compressed.data(), compressedLength));
    EXPECT_EQ(restoredLength, srcLength);
    EXPECT_EQ(restored, c.source);
  }
}

// The level argument picks zlib's level 1 for 0, zlib's default for 1 and 9 for anything else.
// Compared with zlib of the same build, never with stored bytes.
TEST(CompressionTest, LevelArgumentSelectsTheZlibLevel)
{
  const std::vector<unsigned char> source = TextBytes(20000);
  // The values -3 and 7 show that level 9 is the fallback on both sides of the named range, not
  // just for 2.
  const struct
  {
    int level;
    int zlibLevel;
  } cases[] = {{0, 1}, {1, Z_DEFAULT_COMPRESSION}, {2, 9}, {-3, 9}, {7, 9}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.level);
    const int bound = ZFGetMaxCompressedSize(ECT_ZLIB, int(source.size()));
    std::vector<unsigned char> ours(static_cast<size_t>(bound)), theirs(static_cast<size_t>(bound));
    int ourLength = bound;
    ASSERT_TRUE(ZFCompress(ECT_ZLIB, ours.data(), &ourLength, source.data(), int(source.size()), c.level));
    uLongf theirLength = uLongf(bound);
    ASSERT_EQ(compress2(theirs.data(), &theirLength, source.data(), uLong(source.size()), c.zlibLevel), Z_OK);
    // Both buffers are cut to the reported lengths, so the comparison covers length and content
    // but not the unused tails.
    ours.resize(size_t(ourLength));
    theirs.resize(size_t(theirLength));
    EXPECT_EQ(ours, theirs);
  }
}

TEST(CompressionTest, DecompressRefusesBadInputWithoutStopping)
{
  const std::vector<unsigned char> source = TextBytes(4096);
  const int bound = ZFGetMaxCompressedSize(ECT_ZLIB, int(source.size()));
  std::vector<unsigned char> compressed(static_cast<size_t>(bound));
  int compressedLength = bound;
  ASSERT_TRUE(
      ZFCompress(ECT_ZLIB, compressed.data(), &compressedLength, source.data(), int(source.size()), 1));
  compressed.resize(size_t(compressedLength));

  std::vector<unsigned char> flipped = compressed;
  flipped[flipped.size() / 2] ^= 0x5A;
  std::vector<unsigned char> badChecksum = compressed;
  // A zlib stream ends with a checksum of the original data. Changing its last byte leaves the
  // compressed data intact, so only the checksum comparison can reject it.
  badChecksum.back() ^= 0x01;
  // Five bytes take away the four-byte checksum and the last byte of the compressed data.
  const std::vector<unsigned char> truncated(compressed.begin(), compressed.end() - 5);
  const std::vector<unsigned char> garbage = NoiseBytes(300);
  const std::vector<unsigned char> empty;

  struct Case
  {
    const char* name;
    const std::vector<unsigned char>* input;
    int room;
  } cases[] = {
      {"flipped byte", &flipped, 4096},
      {"bad checksum", &badChecksum, 4096},
      {"truncated", &truncated, 4096},
      {"not zlib data", &garbage, 4096},
      {"destination too small", &compressed, 4095},
      {"empty input", &empty, 4096},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> dest(static_cast<size_t>(c.room));
    int destLength = c.room;
    EXPECT_FALSE(ZFDecompress(ECT_ZLIB, dest.data(), &destLength, c.input->data(), int(c.input->size())));
    // After a refusal the length still holds the room passed in, not a partial count.
    EXPECT_EQ(destLength, c.room);
  }
}

// With no room at all, data that holds even one byte is refused; an empty stream is not.
TEST(CompressionTest, NoRoomRefusesAnythingButAnEmptyStream)
{
  for (const int srcLength : {0, 1, 2, 100})
  {
    SCOPED_TRACE(srcLength);
    // The extra byte keeps the vector non-empty, so data() points at real storage even when
    // srcLength is 0.
    const std::vector<unsigned char> source(size_t(srcLength) + 1, 'x');
    std::vector<unsigned char> packed(size_t(ZFGetMaxCompressedSize(ECT_ZLIB, srcLength)));
    int packedLength = int(packed.size());
    ASSERT_TRUE(ZFCompress(ECT_ZLIB, packed.data(), &packedLength, source.data(), srcLength, 1));
    // The array has one real byte while the stated room is 0, so a stray write would replace the
    // 0xEE marker.
    unsigned char dest[1] = {0xEE};
    int destLength = 0;
    EXPECT_EQ(ZFDecompress(ECT_ZLIB, dest, &destLength, packed.data(), packedLength), srcLength == 0);
    EXPECT_EQ(destLength, 0);
    EXPECT_EQ(dest[0], 0xEE);
  }
}

// A type number read from data is checked before it becomes the enum type.
TEST(CompressionTest, TypeFromDataIsRangeChecked)
{
  static_assert(std::is_same_v<std::underlying_type_t<ECompressionType>, int32>);
  // The start value differs from ECT_ZLIB, so the check below proves that the conversion stored
  // its result.
  ECompressionType type = ECompressionType(-7);
  EXPECT_TRUE(ZFToCompressionType(0, &type));
  EXPECT_EQ(type, ECT_ZLIB);
  // The list holds the first number past the valid one, a negative, and both int32 extremes. A
  // refusal must leave the output as it was.
  for (const int32 value : {1, 2, -1, 255, INT32_MAX, INT32_MIN})
  {
    ECompressionType untouched = ECT_ZLIB;
    EXPECT_FALSE(ZFToCompressionType(value, &untouched)) << value;
    EXPECT_EQ(untouched, ECT_ZLIB);
  }
}

TEST(CompressionDeathTest, MisuseAsserts)
{
  const std::vector<unsigned char> source = NoiseBytes(1000);
  std::vector<unsigned char> dest(100);
  int destLength = int(dest.size());
  // A death test runs its statement in a child process, so dest and destLength are unchanged for
  // the checks that follow. Here 1000 bytes of noise can't fit in 100, and compress2 returns an
  // error.
  EXPECT_DEATH(ZFCompress(ECT_ZLIB, dest.data(), &destLength, source.data(), int(source.size()), 1),
               "compress2\\( inDest, \\( uLongf \\* \\) ioDestLength, inSrc, inSrcLength, "
               "zlibLevel \\) == 0");
  // The cast skips the range check of ZFToCompressionType, so the function's own assertion has to
  // catch the number.
  EXPECT_DEATH(ZFGetMaxCompressedSize(ECompressionType(1), 10), "inType == ECT_ZLIB");
  EXPECT_DEATH(ZFDecompress(ECompressionType(1), dest.data(), &destLength, source.data(), 10),
               "inType == ECT_ZLIB");
}

}  // namespace
