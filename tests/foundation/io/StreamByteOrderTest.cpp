/*
 * Checks how a memory stream orders the bytes of its values, what state a new or copied stream
 * has, and which misuse stops the program. Values go through an output VectorStream into its byte
 * vector, and a second stream on the same bytes reads them back. The byte order setting is not
 * part of the bytes, so writer and reader must be given the same one before the first value
 * passes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/io/ZarnithStream.h"

namespace
{
// A memory stream with storage of its own, counting its byte transfers.
class VectorStream : public ZUMemoryStream
{
public:
  explicit VectorStream(int32 inMode, std::vector<uint8> inBytes = {})
      : ZUMemoryStream(inMode), mBytes(std::move(inBytes))
  {
    mSize = uint32(mBytes.size());
  }
  void SerializeBytes(void* ioData, uint32 inLength) override
  {
    ++mCalls;
    if (IsOutput())
    {
      // Grows only when the write passes the end, so writing at an earlier position overwrites in
      // place.
      if (mHeadPos + inLength > mBytes.size())
        mBytes.resize(mHeadPos + inLength);
      std::memcpy(mBytes.data() + mHeadPos, ioData, inLength);
    }
    else
    {
      // On a read past the end this fails the test and returns, leaving ioData and the position
      // untouched.
      ASSERT_LE(mHeadPos + inLength, mBytes.size());
      std::memcpy(ioData, mBytes.data() + mHeadPos, inLength);
    }
    mHeadPos += inLength;
    mSize = std::max<uint32>(mSize, mHeadPos);
  }
  std::vector<uint8> mBytes;
  int mCalls = 0;
};

TEST(StreamByteOrderTest, SwappedWritesStoreReversedBytesAndKeepTheValue)
{
  struct Case
  {
    int32 sameOrder;
    // Four, two and eight bytes in writing order, 14 in all. The rows expect a little-endian
    // machine: in its own order 0x01020304 is stored as 04 03 02 01.
    std::vector<uint8> stored;
  } cases[] = {
      {1, {0x04, 0x03, 0x02, 0x01, 0xBB, 0xAA, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {0, {0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
  };
  for (const Case& c : cases)
  {
    VectorStream out(ZUStream::EM_Output);
    out.SetSameByteOrder(c.sameOrder);
    uint32 v32 = 0x01020304;
    uint16 v16 = 0xAABB;
    uint64 v64 = 0x0102030405060708ull;
    out.Serialize32Bits(v32).Serialize16Bits(v16).Serialize64Bits(v64);
    EXPECT_EQ(out.mBytes, c.stored);
    // A swapped write must leave the caller's variables as they were, not reversed.
    EXPECT_EQ(v32, 0x01020304u);
    EXPECT_EQ(v16, 0xAABB);
    EXPECT_EQ(v64, 0x0102030405060708ull);
    EXPECT_EQ(out.GetSize(), 14u);

    VectorStream in(ZUStream::EM_Input, c.stored);
    in.SetSameByteOrder(c.sameOrder);
    uint32 r32 = 0;
    uint16 r16 = 0;
    uint64 r64 = 0;
    in.Serialize32Bits(r32).Serialize16Bits(r16).Serialize64Bits(r64);
    EXPECT_EQ(r32, 0x01020304u);
    EXPECT_EQ(r16, 0xAABB);
    EXPECT_EQ(r64, 0x0102030405060708ull);
  }
}

TEST(StreamByteOrderTest, EightByteValuesPassOneByteAtATimeWhenSwapped)
{
  for (int32 sameOrder : {1, 0})
  {
    VectorStream out(ZUStream::EM_Output);
    out.SetSameByteOrder(sameOrder);
    uint64 value = 1;
    out.Serialize64Bits(value);
    EXPECT_EQ(out.mCalls, sameOrder ? 1 : 8);
  }
}

TEST(StreamByteOrderTest, SignedAndFloatValuesRoundTripSwapped)
{
  VectorStream out(ZUStream::EM_Output);
  out.SetSameByteOrder(0);
  int16 s = -2;
  int32 i = -123456;
  float f = 1.5f;
  uint8 b = 0x7F;
  out.SerializeShort(s).SerializeInt(i).SerializeFloat(f).SerializeByte(b);
  // -2 is 0xFFFE in 16 bits, stored high byte first.
  EXPECT_EQ(out.mBytes[0], 0xFF);
  EXPECT_EQ(out.mBytes[1], 0xFE);
  EXPECT_EQ(out.mBytes[10], 0x7F);  // single bytes are never swapped

  VectorStream in(ZUStream::EM_Input, out.mBytes);
  in.SetSameByteOrder(0);
  int16 rs = 0;
  int32 ri = 0;
  float rf = 0;
  uint8 rb = 0;
  in.SerializeShort(rs).SerializeInt(ri).SerializeFloat(rf).SerializeByte(rb);
  EXPECT_EQ(rs, -2);
  EXPECT_EQ(ri, -123456);
  EXPECT_EQ(rf, 1.5f);
  EXPECT_EQ(rb, 0x7F);
}

TEST(StreamByteOrderTest, NewStreamDefaultsAndCopy)
{
  VectorStream out(ZUStream::EM_Output);
  EXPECT_TRUE(out.IsOutput());
  EXPECT_FALSE(out.IsInput());
  EXPECT_EQ(out.GetVersion(), 10);
  EXPECT_EQ(out.mIsSameByteOrder, 1);
  EXPECT_FALSE(out.HasStreamInfo());
  out.Write32Bits(7);
  out.SetVersion(8);
  VectorStream copy(out);
  EXPECT_EQ(copy.GetHeadPos(), 4u);
  EXPECT_EQ(copy.GetSize(), 4u);
  EXPECT_EQ(copy.GetVersion(), 8);
  EXPECT_TRUE(copy.IsOutput());
  EXPECT_EQ(copy.SetHeadPos(2), 2u);
}

TEST(StreamByteOrderDeathTest, MisuseStopsWithTheCondition)
{
  VectorStream in(ZUStream::EM_Input, {1, 2, 3});
  // EXPECT_DEATH runs the statement in a child process and matches its error output against the
  // pattern, so the stream here stays as it was.
  EXPECT_DEATH(in.WriteByte(1), "IsOutput\\(\\)");
  EXPECT_DEATH(in.Write16Bits(1), "IsOutput\\(\\)");
  EXPECT_DEATH(in.Write32Bits(1), "IsOutput\\(\\)");
  EXPECT_DEATH(in.SetHeadPos(4), "inHeadPos <= mSize");
  // The position may equal the size, 3 of 3 bytes; 4 already dies.
  EXPECT_EQ(in.SetHeadPos(3), 3u);
  // Dies in the destructor at the end of the block. The pointer merely has to be non-null for the
  // check.
  EXPECT_DEATH(
      {
        VectorStream s(ZUStream::EM_Output);
        s.mStreamHeader = reinterpret_cast<ZUStreamHeader*>(&s);
      },
      "! \\( mStreamInfo \\|\\| mStreamHeader \\)");
}
}  // namespace
