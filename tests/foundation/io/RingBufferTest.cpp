#include <gtest/gtest.h>

#include "foundation/io/RingBuffer.h"

#include <algorithm>
#include <string>

namespace
{

std::string ReadString(ZURingBuffer& ioRing, int32 inLength)
{
  std::string out(size_t(inLength), '?');
  EXPECT_TRUE(ioRing.Read(out.data(), inLength));
  return out;
}

TEST(RingBufferTest, WriteAcrossTheEndWrapsAndReadsBackInOrder)
{
  ZURingBuffer ring(8);
  ASSERT_TRUE(ring.Write("ABC", 3));
  EXPECT_EQ(ring.mWritePos, 3);
  EXPECT_EQ(ReadString(ring, 3), "ABC");
  EXPECT_EQ(ring.mReadPos, 3);

  ASSERT_TRUE(ring.Write("DEFGHIJ", 7));
  EXPECT_EQ(ring.mWritePos, 2);
  EXPECT_EQ(ReadString(ring, 7), "DEFGHIJ");
  EXPECT_EQ(ring.mReadPos, 2);
  EXPECT_EQ(ring.GetStoredBytes(), 0);
}

TEST(RingBufferTest, OneByteAlwaysStaysFree)
{
  ZURingBuffer ring(8);
  EXPECT_FALSE(ring.Write("12345678", 8));
  EXPECT_EQ(ring.mWritePos, 0);

  ASSERT_TRUE(ring.Write("1234567", 7));
  EXPECT_FALSE(ring.Write("8", 1));
  EXPECT_EQ(ring.mWritePos, 7);

  EXPECT_EQ(ReadString(ring, 1), "1");
  EXPECT_TRUE(ring.Write("8", 1));
  EXPECT_EQ(ring.mWritePos, 8);  // a write ending at the storage's end leaves the position there
  EXPECT_TRUE(ring.Write("", 0));
  EXPECT_EQ(ReadString(ring, 7), "2345678");
}

TEST(RingBufferTest, ShortReadsChangeNothing)
{
  ZURingBuffer ring(16);
  ASSERT_TRUE(ring.Write("xyz", 3));

  char out[8] = "-------";
  EXPECT_FALSE(ring.Read(out, 4));
  EXPECT_STREQ(out, "-------");
  EXPECT_FALSE(ring.ReadAndDiscard(4));
  EXPECT_EQ(ring.mReadPos, 0);
  EXPECT_EQ(ring.GetStoredBytes(), 3);
}

// Many uneven transfers through a small ring, so every split of a copy across the end occurs;
// discards skip exactly the bytes a read would have returned.
TEST(RingBufferTest, StreamThroughSmallRingKeepsEveryByte)
{
  ZURingBuffer ring(16);
  const std::string source = []
  {
    std::string s;
    for (int i = 0; i < 500; ++i)
      s += char('a' + (i * 7) % 26);
    return s;
  }();

  std::string expected, received;
  size_t written = 0;
  size_t consumed = 0;
  int step = 0;
  while (consumed < source.size())
  {
    const int32 chunk = int32(1 + step % 9);
    const int32 len = int32(std::min<size_t>(size_t(chunk), source.size() - written));
    if (len > 0 && ring.Write(source.data() + written, len))
      written += size_t(len);

    const int32 want = int32(std::min<int32>(1 + (step * 5) % 11, ring.GetStoredBytes()));
    if (step % 4 == 3)
    {
      ASSERT_TRUE(ring.ReadAndDiscard(want));
    }
    else
    {
      std::string piece(size_t(want), '?');
      ASSERT_TRUE(ring.Read(piece.data(), want));
      received += piece;
      expected += source.substr(consumed, size_t(want));
    }
    consumed += size_t(want);
    ++step;
  }
  EXPECT_EQ(received, expected);
  EXPECT_GT(received.size(), source.size() / 2);
}

// Rings on storage of their owner's share one block without overlapping, and each wraps inside
// its own part; null storage gives a ring of its own.
TEST(RingBufferTest, RingsOnSharedStorageStayInTheirPart)
{
  uint8 block[16];
  std::fill(std::begin(block), std::end(block), uint8('.'));
  {
    ZURingBuffer first(block, 8);
    ZURingBuffer second(block + 8, 8);
    EXPECT_EQ(first.mData, block);
    ASSERT_TRUE(first.Write("ABCDEFG", 7));
    EXPECT_EQ(ReadString(first, 5), "ABCDE");
    ASSERT_TRUE(first.Write("HIJK", 4));
    ASSERT_TRUE(second.Write("wxyz", 4));
    EXPECT_EQ(ReadString(first, 6), "FGHIJK");
    EXPECT_EQ(ReadString(second, 4), "wxyz");
  }
  // The rings are gone; the storage is still the caller's, holding what they wrote.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 16), "IJKDEFGHwxyz....");

  ZURingBuffer own(nullptr, 8);
  ASSERT_NE(own.mData, nullptr);
  ASSERT_TRUE(own.Write("1234567", 7));
  EXPECT_EQ(ReadString(own, 7), "1234567");
}

TEST(RingBufferDeathTest, BadSizesAssert)
{
  EXPECT_DEATH(ZURingBuffer ring(12), "ZFIsPowerOf2\\( inSize \\)");
  ZURingBuffer ring(8);
  char bytes[9] = {};
  EXPECT_DEATH(ring.Write(bytes, 9), "inLength <= mSize");
  EXPECT_DEATH(ring.Read(bytes, 9), "inLength <= mSize");
  EXPECT_DEATH(ring.ReadAndDiscard(9), "inLength <= mSize");
}

}  // namespace
