/*
 * Checks a byte buffer of fixed size whose writes and reads move one shared position, so a test
 * must set it back to 0 before reading what it wrote. Reads are bounded by the written length and
 * return false when refused, while writes are bounded by the buffer's size and stop the program.
 * The last tests cover a pool of buffers shared by the whole process, so they give back what they
 * take.
 */
#include <gtest/gtest.h>

#include "foundation/io/PacketBuffer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

TEST(PacketBufferTest, WriteAdvancesPositionAndLengthResetClearsBoth)
{
  ZUPacketBuffer buffer(1200);
  const char bytes[] = "0123456789";
  buffer.Write(bytes, 10);
  EXPECT_EQ(buffer.GetLength(), 10);
  EXPECT_EQ(buffer.mPosition, 10);

  buffer.Reset();
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_EQ(buffer.mPosition, 0);
  EXPECT_EQ(std::memcmp(buffer.mBuffer, bytes, 10), 0);  // the bytes stay
}

TEST(PacketBufferTest, ReadReturnsWrittenBytesAndRefusesToPassTheLength)
{
  ZUPacketBuffer buffer(64);
  const uint32 header = 0xA1B2C3D4u;
  const char payload[] = "payload";
  buffer.Write(&header, 4);
  buffer.Write(payload, 8);
  buffer.mPosition = 0;

  uint32 readHeader = 0;
  ASSERT_TRUE(buffer.Read(&readHeader, 4));
  EXPECT_EQ(readHeader, header);

  // Stale bytes beyond the written length are not handed out.
  char tooMuch[16];
  std::memset(tooMuch, '#', sizeof(tooMuch));
  // 4 + 9 = 13 passes the length of 12 although the buffer has room for 64, so the length is the
  // limit.
  EXPECT_FALSE(buffer.Read(tooMuch, 9));
  EXPECT_EQ(buffer.mPosition, 4);
  EXPECT_EQ(tooMuch[0], '#');

  char readPayload[8] = {};
  ASSERT_TRUE(buffer.Read(readPayload, 8));
  EXPECT_STREQ(readPayload, payload);
  EXPECT_TRUE(buffer.Read(readPayload, 0));
  EXPECT_FALSE(buffer.Read(readPayload, 1));
  EXPECT_EQ(buffer.mPosition, 12);
}

// A size read from a malformed datagram may be negative: refused, nothing copied or moved.
TEST(PacketBufferTest, NegativeReadSizeIsRefused)
{
  ZUPacketBuffer buffer(16);
  const uint8 bytes[4] = {1, 2, 3, 4};
  buffer.Write(bytes, 4);
  buffer.mPosition = 0;
  uint8 out[4] = {9, 9, 9, 9};
  // A bare check of position plus size against the length would let these through: 0 - 1 is below
  // 4.
  for (const int32 size : {-1, -4, INT32_MIN})
  {
    EXPECT_FALSE(buffer.Read(out, size)) << size;
    EXPECT_EQ(buffer.mPosition, 0);
    EXPECT_EQ(out[0], 9);
  }
}

// The connection's buffer is smaller than the pooled ones: it is checked against its own size.
TEST(PacketBufferTest, SmallBufferFillsExactlyToItsSize)
{
  ZUPacketBuffer buffer(1200);
  std::vector<uint8> datagram(1200, 0x42);
  buffer.Write(datagram.data(), 1199);
  buffer.Write(datagram.data(), 1);
  EXPECT_EQ(buffer.GetLength(), 1200);
  EXPECT_EQ(buffer.GetSize(), 1200);
}

TEST(PacketBufferDeathTest, WritePastItsOwnSizeAsserts)
{
  ZUPacketBuffer buffer(1200);
  // One byte larger than a pooled buffer, so even the 8193-byte write has a source that long.
  std::vector<uint8> datagram(8193, 0);
  EXPECT_DEATH(buffer.Write(datagram.data(), 1201), "mPosition \\+ inDataSize <= mSize");
  // A death test runs its statement in a child process, so the position here is still 0; after
  // this write, 1000 + 201 is one byte too many.
  buffer.Write(datagram.data(), 1000);
  EXPECT_DEATH(buffer.Write(datagram.data(), 201), "mPosition \\+ inDataSize <= mSize");
  EXPECT_DEATH(buffer.Write(datagram.data(), -1), "inDataSize >= 0");

  // Pooled buffers report the engine's own condition text.
  ZUPacketBuffer pooled(ZUPacketBuffer::kPooledSize);
  EXPECT_DEATH(pooled.Write(datagram.data(), 8193), "mPosition \\+ inDataSize <= 8192");
  pooled.Write(datagram.data(), 8000);
  EXPECT_DEATH(pooled.Write(datagram.data(), 193), "mPosition \\+ inDataSize <= 8192");
}

TEST(PacketBufferTest, PooledBuffersHold8192BytesAndComeBackReset)
{
  ZUPacketBuffer* buffer = ZUPacketBuffer::AllocateFromPool();
  EXPECT_EQ(buffer->GetSize(), 8192);
  std::vector<uint8> bytes(8192, 7);
  buffer->Write(bytes.data(), 8192);
  // Given back full, so the zeros below show that a reset happens before the next use.
  ZUPacketBuffer::ReturnToPool(buffer);

  ZUPacketBuffer* again = ZUPacketBuffer::AllocateFromPool();
  EXPECT_EQ(again, buffer);  // the one given back last is handed out next
  EXPECT_EQ(again->GetLength(), 0);
  EXPECT_EQ(again->mPosition, 0);
  ZUPacketBuffer::ReturnToPool(again);
}

TEST(PacketBufferDeathTest, NinthPooledBufferAsserts)
{
  ZUPacketBuffer* taken[8];
  for (ZUPacketBuffer*& b : taken)
    b = ZUPacketBuffer::AllocateFromPool();
  EXPECT_DEATH(ZUPacketBuffer::AllocateFromPool(), "mFirstFreePtr");
  // The ninth request died in a child process, so the eight are still held here and go back for
  // later tests.
  for (ZUPacketBuffer* b : taken)
    ZUPacketBuffer::ReturnToPool(b);
}

}  // namespace
