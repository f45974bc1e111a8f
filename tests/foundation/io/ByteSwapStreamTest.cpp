// A stream written in the other byte order: every multi-byte value is swapped on the way out
// and back, byte blocks and narrow string bytes are not.
#include <gtest/gtest.h>

#include "foundation/io/StreamFormat.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/StreamTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The same list goes to ZREFL_DECLARE_MEMBERS and ZREFL_DEFINE_CLASS, so a member added here
// reaches both. It mixes scalars of two, four and eight bytes with byte blocks, strings, a record,
// an identifier and object references.
#define ZTSWAPPED_MEMBERS(X)                              \
  X(Member, int32, mInt, ZREFL_PRIM(Int), 0x0)               \
  X(Member, float, mFloat, ZREFL_PRIM(Float), 0x0)           \
  X(Member, double, mDouble, ZREFL_PRIM(Double), 0x0)        \
  X(Member, int16, mShort, ZREFL_PRIM(Short), 0x0)           \
  X(Member, uint8[4], mBytes, ZREFL_PRIM(Byte), 0x0)         \
  X(Member, ZUArray<uint8>, mBlock, ZREFL_PRIM(Byte), 0x0)   \
  X(Member, ZUString, mNarrow, ZREFL_PRIM(String), 0x0)      \
  X(Member, ZUString, mWide, ZREFL_PRIM(String), 0x0)        \
  X(Member, ZCVector3, mPlace, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZUID, mTag, ZREFL_PRIM(ID), 0x0)                 \
  X(Member, ZUArray<ZOObject*>, mRefs, ZREFL_CLASS(ZOObject), 0x0)

class ZTSwapped : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTSWAPPED_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTSwapped)
};
ZREFL_DEFINE_CLASS(ZTSwapped, ZTSWAPPED_MEMBERS)

namespace
{
class ByteSwapStreamTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ZTInitReflectionOnce();
    static ZOClass* sBound = nullptr;
    // sBound remembers the ZOObject class that ZTSwapped was last registered under. Registration
    // is repeated only when that pointer has changed, not for each test.
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTSwapped>(u"ZTSwapped", ZOObject::sClass);
    }
  }

  // Writes two linked objects in the given order and reads them back into a new container.
  ZTSwapped* RoundTrip(int32 inSameOrder, ZTBytes& outBytes)
  {
    ZOContainer* box = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"SwapBox"), nullptr, nullptr, nullptr, 0));
    ZTSwapped* a = static_cast<ZTSwapped*>(
        ZFCreateObject(ZTSwapped::sClass, ZUID(u"Swapped_1", 1), box, nullptr, nullptr, 0));
    ZTSwapped* b = static_cast<ZTSwapped*>(
        ZFCreateObject(ZTSwapped::sClass, ZUID(u"Swapped_2", 1), box, nullptr, nullptr, 0));
    // The four bytes all differ, so their order in the stream is visible: 01 02 03 04 when
    // swapped, 04 03 02 01 when not.
    a->mInt = 0x01020304;
    a->mFloat = -1.25f;
    a->mDouble = 1.0 / 3.0;
    a->mShort = -2;
    const uint8 bytes[4] = {0x11, 0x12, 0x13, 0x14};
    std::memcpy(a->mBytes, bytes, 4);
    for (uint8 v : {0x21, 0x22, 0x23, 0x24, 0x25})
      a->mBlock.Append(v);
    // The units of "xyz" fit in one byte each, while those of mWide lie above 0xFF. The two
    // strings therefore take the narrow and the wide form in the stream.
    a->mNarrow = ZUString(u"xyz");
    a->mWide = ZUString(u"\u0102\u0304");
    a->mPlace = ZCVector3(1.0f, 2.0f, 3.0f);
    a->mTag = ZUID(u"Marker_12", 1);
    // The first reference points to an object listed after its owner in the Write call, the second
    // back to the owner itself.
    a->mRefs.Append(b);
    a->mRefs.Append(a);
    b->mInt = 5;
    outBytes = mFiles.Write(box, {a, b}, inSameOrder);
    ZOContainer* read = mFiles.Read(outBytes, ZTUniqueID(u"SwapRead"));
    // A failed read gives null, which the tests check before they touch any member. The lookup
    // names the new container because SwapBox holds an object called Swapped_1 too.
    return read ? DynamicCast<ZTSwapped>(GetObject(ZUID(u"Swapped_1", 1), read)) : nullptr;
  }

  ZTStreamFiles mFiles;
};

TEST_F(ByteSwapStreamTest, OtherOrderReadsBackEqual)
{
  // The same checks run for both orders, so a failure for 0 alone points at the swapping and not
  // at the members' serialization.
  for (int32 sameOrder : {0, 1})
  {
    SCOPED_TRACE(sameOrder);
    ZTBytes bytes;
    ZTSwapped* back = RoundTrip(sameOrder, bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mInt, 0x01020304);
    EXPECT_EQ(back->mFloat, -1.25f);
    EXPECT_EQ(back->mDouble, 1.0 / 3.0);
    EXPECT_EQ(back->mShort, -2);
    EXPECT_EQ(back->mBytes[0], 0x11);
    EXPECT_EQ(back->mBytes[3], 0x14);
    ASSERT_EQ(back->mBlock.GetLength(), 5);
    EXPECT_EQ(back->mBlock[4], 0x25);
    EXPECT_EQ(back->mNarrow, u"xyz");
    EXPECT_EQ(back->mWide, u"\u0102\u0304");
    EXPECT_EQ(back->mPlace.mZ, 3.0f);
    EXPECT_EQ(back->mTag, ZUID(u"Marker_12", 1));
    ASSERT_EQ(back->mRefs.GetLength(), 2);
    // The self reference must lead to the object just read, not to the one that was written.
    EXPECT_EQ(back->mRefs[1], back);
    ZTSwapped* other = DynamicCast<ZTSwapped>(back->mRefs[0]);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->mInt, 5);
    EXPECT_EQ(other->mLocalContainer, back->mLocalContainer);
  }
}

TEST_F(ByteSwapStreamTest, MultiByteValuesAreSwappedAndByteBlocksAreNot)
{
  ZTBytes swapped;
  ASSERT_NE(RoundTrip(0, swapped), nullptr);
  // The four-byte tag is swapped like any other value: ZRTH in the same order becomes HTRZ here.
  EXPECT_EQ(ZTBytes(swapped.begin(), swapped.begin() + 4), (ZTBytes{'H', 'T', 'R', 'Z'}));
  EXPECT_EQ(ZTBytes(swapped.begin() + 8, swapped.begin() + 12), (ZTBytes{0, 0, 0, 10}));
  EXPECT_GE(ZTFindBytes(swapped, {0x01, 0x02, 0x03, 0x04}), 0);                    // mInt
  EXPECT_GE(ZTFindBytes(swapped, {0x11, 0x12, 0x13, 0x14}), 0);                    // the fixed byte block
  // The count of 5 is a four-byte value and comes highest byte first, but the elements after it
  // keep their order.
  EXPECT_GE(ZTFindBytes(swapped, {0, 0, 0, 5, 0x21, 0x22, 0x23, 0x24, 0x25}), 0);  // count, block
  EXPECT_GE(ZTFindBytes(swapped, {0, 0, 0, 3, 'x', 'y', 'z'}), 0);                 // narrow string
  // A wide string carries a negative count: FF FF FF FE is -2, for two units. Each unit is swapped
  // on its own, giving 01 02 and then 03 04.
  EXPECT_GE(ZTFindBytes(swapped, {0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04}), 0);  // wide units

  ZTBytes same;
  ASSERT_NE(RoundTrip(1, same), nullptr);
  EXPECT_EQ(ZTBytes(same.begin(), same.begin() + 4), (ZTBytes{'Z', 'R', 'T', 'H'}));
  EXPECT_GE(ZTFindBytes(same, {0x04, 0x03, 0x02, 0x01}), 0);
  EXPECT_GE(ZTFindBytes(same, {0x11, 0x12, 0x13, 0x14}), 0);
  // Swapping reorders bytes within values and adds none, so both streams have the same length.
  EXPECT_EQ(same.size(), swapped.size());
}
}  // namespace
