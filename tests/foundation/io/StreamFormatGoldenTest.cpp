// The stored object format against hand-made bytes, and what a reader does with bytes that
// are not sound.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "foundation/core/CRC.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/StreamTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The class of the hand-made fixture.
#define ZTGOLD_MEMBERS(X)                     \
  X(Member, int32, mCount, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)

// The hand-made bytes hold mCount before mName, so the order in ZTGOLD_MEMBERS is part of the
// format test; swapping them would break the comparison with one_object.hex.
class ZTGold : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTGOLD_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTGold)
};
ZREFL_DEFINE_CLASS(ZTGold, ZTGOLD_MEMBERS)

// A class with a default template, and a child of it.
#define ZTTEMPLATED_MEMBERS(X)                  \
  X(Member, int32, mA, ZREFL_PRIM(Int), 0x0)       \
  X(Member, int32, mB, ZREFL_PRIM(Int), 0x0)       \
  X(Member, ZUString, mC, ZREFL_PRIM(String), 0x0) \
  X(Member, ZUArray<ZTPair>, mPairs, ZREFL_RECORD(ZTPair), 0x0)

class ZTTemplated : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTTEMPLATED_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTTemplated)
};
ZREFL_DEFINE_CLASS(ZTTemplated, ZTTEMPLATED_MEMBERS)

#define ZTTEMPLATEDCHILD_MEMBERS(X) X(Member, int32, mD, ZREFL_PRIM(Int), 0x0)

class ZTTemplatedChild : public ZTTemplated
{
public:
  ZREFL_DECLARE_MEMBERS(ZTTEMPLATEDCHILD_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTTemplatedChild)
};
ZREFL_DEFINE_CLASS(ZTTemplatedChild, ZTTEMPLATEDCHILD_MEMBERS)

namespace
{
// A stream on a byte vector, with the file encodings of member headers.
class GoldenVectorStream : public ZUMemoryStream
{
public:
  explicit GoldenVectorStream(int32 inMode, ZTBytes inBytes = {})
      : ZUMemoryStream(inMode), mBytes(std::move(inBytes))
  {
    mSize = uint32(mBytes.size());
  }
  void SerializeBytes(void* ioData, uint32 inLength) override
  {
    if (IsOutput())
    {
      if (mHeadPos + inLength > mBytes.size())
        mBytes.resize(mHeadPos + inLength);
      std::memcpy(mBytes.data() + mHeadPos, ioData, inLength);
    }
    else
    {
      // Also guards the tests with damaged bytes: a reader that follows a bad length past the end
      // fails here.
      ASSERT_LE(mHeadPos + inLength, mBytes.size());
      std::memcpy(ioData, mBytes.data() + mHeadPos, inLength);
    }
    mHeadPos += inLength;
    mSize = std::max<uint32>(mSize, mHeadPos);
  }
  ZTBytes mBytes;
};

class StreamFormatGoldenTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ZTRegisterTestTypesOnce();
    // Registration is repeated when ZOObject::sClass is a different object than last time, as the
    // classes must hang on the current base; otherwise it is skipped.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTGold>(u"ZTGold", ZOObject::sClass);
      ZFRegisterCodeClass<ZTTemplated>(u"ZTTemplated", ZOObject::sClass);
      ZFRegisterCodeClass<ZTTemplatedChild>(u"ZTTemplatedChild", ZTTemplated::sClass);
      // The default template sets mA to 5 and mC to "same" and leaves mB alone. It gets no
      // template of its own.
      ZTTemplated* defaults = static_cast<ZTTemplated*>(
          ZFCreateObject(ZTTemplated::sClass, ZUID(u"TemplatedDefaults", 1), ZTTemplated::sClass,
                         ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate));
      defaults->mA = 5;
      defaults->mC = ZUString(u"same");
      ZTTemplated::sClass->mObjectTemplate = defaults;
    }
  }

  ZOContainer* NewContainer(const ZChar* inPrefix)
  {
    return static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, ZTUniqueID(inPrefix), nullptr, nullptr, nullptr, 0));
  }

  ZTGold* NewGold(ZOContainer* inContainer, int32 inCount, const ZChar* inName)
  {
    ZTGold* gold = static_cast<ZTGold*>(
        ZFCreateObject(ZTGold::sClass, ZUID(u"Gold_1", 1), inContainer, nullptr, nullptr, 0));
    gold->mCount = inCount;
    gold->mName = ZUString(inName);
    return gold;
  }

  // The member count stored for an object of a written stream.
  int32 StoredMemberCount(const ZTBytes& inBytes, const ZChar* inID)
  {
    // Opens the stream without linking, finds the object's row by ID and takes the count from the
    // first four bytes at its data position. The result is -1 when no row has that ID.
    ZOContainer* container = mFiles.Open(inBytes, ZTUniqueID(u"Counted"));
    int32 count = -1;
    for (const ZUStreamObjectTableRow& row : container->mStream->mStreamInfo->mObjectTable)
    {
      if (row.mID == ZUID(inID, 1))
        std::memcpy(&count, inBytes.data() + row.mDataPos, 4);
    }
    ZTStreamFiles::Close(container);
    return count;
  }

  ZTStreamFiles mFiles;
};

TEST_F(StreamFormatGoldenTest, EmptyContainerIsTheFixture)
{
  const ZTBytes written = mFiles.Write(NewContainer(u"EmptyBox"), {});
  const ZTBytes fixture = ZTLoadHexFixture("empty_container.hex");
  ASSERT_EQ(fixture.size(), 32u);
  EXPECT_EQ(written, fixture);

  ZOContainer* read = mFiles.Open(fixture, ZTUniqueID(u"EmptyRead"));
  ASSERT_NE(read, nullptr);
  // With no rows the checksum is just its starting value, 10, the same seed the checksum test
  // chains from.
  EXPECT_EQ(read->mStream->GetStreamChecksum(), 10u);
  EXPECT_EQ(read->mStream->mStreamInfo->mObjectTable.GetLength(), 0);
  ZTStreamFiles::Close(read);
}

TEST_F(StreamFormatGoldenTest, OneObjectIsTheHandMadeFixtureAndReadsBack)
{
  ZOContainer* box = NewContainer(u"GoldBox");
  const ZTBytes written = mFiles.Write(box, {NewGold(box, 42, u"abc")});
  const ZTBytes fixture = ZTLoadHexFixture("one_object.hex");
  ASSERT_EQ(fixture.size(), 139u);
  EXPECT_EQ(written, fixture);

  ZOContainer* read = mFiles.Open(fixture, ZTUniqueID(u"GoldRead"));
  ASSERT_NE(read, nullptr);
  const ZUStreamInfo* info = read->mStream->mStreamInfo;
  EXPECT_EQ(info->mObjectTable[0].mClassRowNum, -1);  // sign-extended: external row 1
  // Negative references count the external rows from 1, so -1 is element 0 here.
  EXPECT_EQ(info->mExternalObjectTable[0].mPath, u"ZTGold");
  read->mStream->LinkAllObjects();
  // Closed before the checks: the linked object and its values must outlast the stream.
  ZTStreamFiles::Close(read);
  ZTGold* gold = DynamicCast<ZTGold>(GetObject(ZUID(u"Gold_1", 1), read));
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->mCount, 42);
  EXPECT_EQ(gold->mName, u"abc");
  EXPECT_TRUE(gold->IsAnyFlags(EOF_IsPostLoaded));
}

TEST_F(StreamFormatGoldenTest, ChecksumChainsTheRowNamesInOrderWithoutNumbers)
{
  // Writes one ZTGold per name in the given order, then reads the checksum straight from the
  // bytes: offset 4 holds the position of the info block, which starts with the checksum.
  auto checksum = [&](std::vector<const ZChar*> inNames)
  {
    ZOContainer* box = NewContainer(u"SumBox");
    std::vector<ZOObject*> objects;
    for (const ZChar* name : inNames)
      objects.push_back(ZFCreateObject(ZTGold::sClass, ZUID(name, 1), box, nullptr, nullptr, 0));
    const ZTBytes bytes = mFiles.Write(box, objects);
    uint32 infoPos = 0, value = 0;
    std::memcpy(&infoPos, bytes.data() + 4, 4);
    std::memcpy(&value, bytes.data() + infoPos, 4);
    return value;
  };
  const uint32 ab = checksum({u"Alpha_1", u"Beta_1"});
  // The CRC of "Alpha" started at 10 becomes the start value for "Beta"; the number after each
  // name has no part in it.
  EXPECT_EQ(ab, ZFGetWideStringCRC(u"Beta", ZFGetWideStringCRC(u"Alpha", 10)));
  EXPECT_EQ(checksum({u"Alpha_7", u"Beta_3"}), ab);
  EXPECT_NE(checksum({u"Beta_1", u"Alpha_1"}), ab);
}

TEST_F(StreamFormatGoldenTest, StringEncodings)
{
  struct Case
  {
    std::u16string text;
    // A positive count means one byte per character, a negative one two bytes per character, low
    // byte first. U+00E9 still fits one byte; U+0101 does not, so its whole string goes wide with
    // count -2, stored as FE FF FF FF.
    ZTBytes stored;
  } cases[] = {
      {u"abc", {0x03, 0, 0, 0, 'a', 'b', 'c'}},
      {u"", {0, 0, 0, 0}},
      {u"\u00e9", {0x01, 0, 0, 0, 0xE9}},
      {u"a\u0101", {0xFE, 0xFF, 0xFF, 0xFF, 'a', 0, 0x01, 0x01}},
  };
  for (const Case& c : cases)
  {
    GoldenVectorStream out(ZUStream::EM_Output);
    ZUString text(c.text.c_str());
    ZFSerializeString(&out, text);
    EXPECT_EQ(out.mBytes, c.stored);
    GoldenVectorStream in(ZUStream::EM_Input, c.stored);
    // Starts non-empty, so the empty row proves that reading replaces old text.
    ZUString back(u"old");
    ZFSerializeString(&in, back);
    EXPECT_EQ(std::u16string(back.GetCString()), c.text);
    EXPECT_FALSE(in.IsCorrupt());
  }
}

TEST_F(StreamFormatGoldenTest, StringLengthsBeyondTheStreamAreRefused)
{
  ZTestLogCapture log;
  // Four bytes follow the count: 5 narrow characters need 5, 3 wide ones need 6. INT32_MIN has no
  // positive counterpart, and 0x40000000 wide characters would take 0x80000000 bytes, more than an
  // int32 holds.
  for (int32 count : {INT32_MIN, INT32_MAX, -0x40000000, 5, -3})
  {
    ZTBytes bytes(4);
    std::memcpy(bytes.data(), &count, 4);
    bytes.insert(bytes.end(), {'a', 'b', 'c', 'd'});
    GoldenVectorStream in(ZUStream::EM_Input, bytes);
    ZUString text(u"old");
    ZFSerializeString(&in, text);
    EXPECT_TRUE(in.IsCorrupt()) << count;
    EXPECT_EQ(text.GetStringLength(), 0);
  }
}

TEST_F(StreamFormatGoldenTest, MembersEqualToTheTemplateAreAbsent)
{
  // The template's pair lives only for this test (the collector's tests count what roots hold).
  ZTTemplated* defaults = static_cast<ZTTemplated*>(ZTTemplated::sClass->mObjectTemplate);
  ZTPair first;
  first.mCount = 1;
  first.mLabel = ZUString(u"first");
  // Must come before the object is created, so that the object starts with a copy of this pair.
  defaults->mPairs.Append(first);
  ZOContainer* box = NewContainer(u"TemplBox");
  ZTTemplated* object = static_cast<ZTTemplated*>(
      ZFCreateObject(ZTTemplated::sClass, ZUID(u"Shaped_1", 1), box, nullptr, nullptr, 0));
  object->mB = 9;  // mA and mC keep the template's values
  ZTPair second;
  second.mCount = 2;
  second.mLabel = ZUString(u"second");
  object->mPairs.Append(second);  // the first pair stays equal to the template's
  const ZTBytes bytes = mFiles.Write(box, {object});
  EXPECT_EQ(StoredMemberCount(bytes, u"Shaped_1"), 3);  // mB, mPairs and mTemplate
  EXPECT_EQ(ZTFindBytes(bytes, ZTNarrowBytes("same")), -1);
  EXPECT_EQ(ZTFindBytes(bytes, ZTNarrowBytes("first")), -1);

  ZOContainer* read = mFiles.Read(bytes, ZTUniqueID(u"TemplRead"));
  ASSERT_NE(read, nullptr);
  ZTTemplated* back = DynamicCast<ZTTemplated>(GetObject(ZUID(u"Shaped_1", 1), read));
  ASSERT_NE(back, nullptr);
  // Taken from the template, as the bytes hold no mA; mC and the first pair come back the same
  // way.
  EXPECT_EQ(back->mA, 5);
  EXPECT_EQ(back->mB, 9);
  EXPECT_EQ(back->mC, u"same");
  ASSERT_EQ(back->mPairs.GetLength(), 2);
  EXPECT_EQ(back->mPairs[0].mLabel, u"first");
  EXPECT_EQ(back->mPairs[1].mCount, 2);
  EXPECT_EQ(back->mPairs[1].mLabel, u"second");
  EXPECT_EQ(back->mTemplate, ZTTemplated::sClass->mObjectTemplate);
  defaults->mPairs.Clear();
}

TEST_F(StreamFormatGoldenTest, ParentInstanceAsTemplateComparesOnlyTheParentsMembers)
{
  ZOContainer* box = NewContainer(u"ChildBox");
  ZOObject* parentLike = ZFCreateObject(ZTTemplated::sClass, ZUID(u"Plain_1", 1), box, nullptr, nullptr, 0);
  // The template is of the parent class, so it has mA, mB, mC and mPairs to compare but no mD. mD
  // is stored even though nothing here sets it, while mA and mC match and stay out.
  ZTTemplatedChild* child = static_cast<ZTTemplatedChild*>(
      ZFCreateObject(ZTTemplatedChild::sClass, ZUID(u"Child_1", 1), box, parentLike, nullptr, 0));
  ASSERT_EQ(child->mTemplate, parentLike);
  child->mB = 3;
  const ZTBytes bytes = mFiles.Write(box, {child});
  // mD against no template, mB differs from the parent instance, mTemplate names it.
  EXPECT_EQ(StoredMemberCount(bytes, u"Child_1"), 3);
}

TEST_F(StreamFormatGoldenTest, GarbageReferencesAreWrittenAsNull)
{
  ZOContainer* box = NewContainer(u"GarbageBox");
  ZTNode* node = static_cast<ZTNode*>(
      ZFCreateObject(ZTNode::sClass, ZUID(u"Node_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0));
  ZOObject* dead = ZFCreateObject(ZTOther::sClass, ZUID(u"Dead_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0);
  node->mPlainRef = dead;
  dead->SetIsGarbage(true);
  const ZTBytes bytes = mFiles.Write(box, {node});
  // Writing clears the reference in the live object as well, not just in the bytes.
  EXPECT_EQ(node->mPlainRef, nullptr);
  ZOContainer* read = mFiles.Open(bytes, ZTUniqueID(u"GarbageRead"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mStream->mStreamInfo->mObjectTable.GetLength(), 1);
  ZTStreamFiles::Close(read);
}

TEST_F(StreamFormatGoldenTest, UnsoundTablesAreRefused)
{
  ZTestLogCapture log;
  // Offsets below are places in this 139-byte fixture: the mark at 0, the info position at 4, the
  // version at 8, the row count at 57, the first row from 61 and the string count at 95. A change
  // to the fixture moves them.
  const ZTBytes fixture = ZTLoadHexFixture("one_object.hex");
  struct Case
  {
    const char* what;
    size_t offset;
    // Written over the fixture in place. Numbers are stored low byte first, so 0B 00 00 00 is
    // version 11, one more than the 10 new streams carry.
    ZTBytes bytes;
    size_t cutTo;
  } cases[] = {
      {"mark", 0, {'Z', 'R', 'T', 'X'}, 0},
      {"unfinished save", 4, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {"info beyond the end", 4, {0x00, 0x10, 0, 0}, 0},
      {"info inside the header", 4, {0x04, 0, 0, 0}, 0},
      {"version", 8, {0x0B, 0, 0, 0}, 0},
      {"string table beyond the end", 53, {0x00, 0x10, 0, 0}, 0},
      {"string count", 95, {0xFF, 0xFF, 0xFF, 0x7F}, 0},
      {"row count", 57, {0x00, 0x00, 0x00, 0x10}, 0},
      {"row count past the string table", 57, {0x03, 0, 0, 0}, 0},
      {"first string's length", 99, {0x00, 0x00, 0x00, 0x80}, 0},
      {"first string's wide length", 99, {0x00, 0x00, 0x00, 0xC0}, 0},
      {"row name index", 61, {0xFF, 0x00}, 0},
      {"row class reference", 67, {0x05, 0x00}, 0},
      {"row class reference of its own row", 67, {0x01, 0x00}, 0},
      {"row container reference", 75, {0xFE, 0xFF}, 0},
      {"row data position", 77, {0x00, 0xFF, 0xFF, 0xFF}, 0},
      {"cut short", 0, {}, 40},
      {"cut inside the string table", 0, {}, 120},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ZTBytes bytes = fixture;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.offset));
    if (c.cutTo)
      bytes.resize(c.cutTo);
    ZOContainer* container = mFiles.Open(bytes, ZTUniqueID(u"Refused"));
    // Faults in the tables are found while opening; with no container returned there is nothing to
    // close.
    EXPECT_EQ(container, nullptr);
  }
}

TEST_F(StreamFormatGoldenTest, UnsoundObjectDataStopsTheReadOfThatData)
{
  ZTestLogCapture log;
  // The object's data begin at 12 with the member count; mCount's name index is at 16, its size at
  // 18, mName's string length at 32 and a third member's reference at 45. Members read before the
  // damage keep their values: a bad size at 18 loses both, a bad length at 32 keeps 42 but loses
  // the text, a bad reference at 45 keeps both.
  const ZTBytes fixture = ZTLoadHexFixture("one_object.hex");
  struct Case
  {
    const char* what;
    size_t offset;
    // A member's size counts its own four bytes, so mCount has size 8, and sizes 0 and 3 are
    // impossible.
    ZTBytes bytes;
    int32 count;
    const char16_t* name;
  } cases[] = {
      {"sound", 0, {}, 42, u"abc"},
      {"member size 0", 18, {0, 0, 0, 0}, 0, u""},
      {"member size below its own field", 18, {3, 0, 0, 0}, 0, u""},
      {"negative member size", 18, {0xFF, 0xFF, 0xFF, 0xFF}, 0, u""},
      {"member size past the end", 18, {0xFF, 0xFF, 0xFF, 0x7F}, 0, u""},
      {"member name index", 16, {0xFF, 0x0F}, 0, u""},
      {"string length past the member", 32, {0xF0, 0xFF, 0xFF, 0x7F}, 42, u""},
      {"member count beyond the data", 12, {0xFF, 0xFF, 0, 0}, 42, u"abc"},
      {"row reference past the tables", 45, {0x07, 0, 0, 0}, 42, u"abc"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ZTBytes bytes = fixture;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.offset));
    ZOContainer* container = mFiles.Read(bytes, ZTUniqueID(u"Damaged"));
    // Unlike a fault in the tables, bad object data still yields the container and the object; the
    // values from the damage on are what is missing.
    ASSERT_NE(container, nullptr);
    ZTGold* gold = DynamicCast<ZTGold>(GetObject(ZUID(u"Gold_1", 1), container));
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->mCount, c.count);
    EXPECT_EQ(std::u16string(gold->mName.GetCString()), c.name);
    EXPECT_EQ(gold->mTemplate, nullptr);
  }
}

TEST_F(StreamFormatGoldenTest, ArrayCountsBeyondTheMemberAreRefused)
{
  ZTestLogCapture log;
  ZOContainer* box = NewContainer(u"ArrayBox");
  ZTNode* node = static_cast<ZTNode*>(
      ZFCreateObject(ZTNode::sClass, ZUID(u"Node_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0));
  for (int32 v : {11, 22, 33})
    node->mValues.Append(v);
  const ZTBytes written = mFiles.Write(box, {node});
  // Finds the array by its content: count 3, then 11, 22 and 33 as little-endian ints. The result
  // is the position of the count.
  const long at = ZTFindBytes(written, {3, 0, 0, 0, 11, 0, 0, 0, 22, 0, 0, 0, 33, 0, 0, 0});
  ASSERT_GT(at, 0);
  // Four elements need 16 bytes where the member has 12; 0x40000000 times 4 is 0x100000000, which
  // wraps to 0 in 32 bits. The unchanged 3 at the end shows that the other refusals come from the
  // count.
  for (int32 count : {-1, 4, 0x40000000, INT32_MAX, 3})
  {
    SCOPED_TRACE(count);
    ZTBytes bytes = written;
    std::memcpy(bytes.data() + at, &count, 4);
    ZOContainer* container = mFiles.Read(bytes, ZTUniqueID(u"ArrayRead"));
    ASSERT_NE(container, nullptr);
    ZTNode* back = DynamicCast<ZTNode>(GetObject(ZUID(u"Node_1", 1), container));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mValues.GetLength(), count == 3 ? 3 : 0);
  }
}
}  // namespace

namespace
{
// A stream on bytes with the file streams' member headers and its own ID-string table.
class HeaderVectorStream : public GoldenVectorStream
{
public:
  using GoldenVectorStream::GoldenVectorStream;
  // Turns the stored name index into an ID through the stream's string table and searches the
  // record for it. On a corrupt stream the ID means nothing, so null is returned without a search.
  ZCMemberVar* ReadMemberVarHeader(ZORecord* inRecord, int32 inStartIndex, ZORecord* inStartRecord) override
  {
    ZUID id;
    SerializeID(id, 0);
    return IsCorrupt() ? nullptr : inRecord->FindMemberVarFrom(id, inStartIndex, inStartRecord);
  }
};

// One level of a record that holds an array of itself: member count 1, member 0 with one
// element, which is the next level.
void AppendLevel(ZTBytes& ioBytes, int32 inLevelsLeft)
{
  auto i32 = [&](int32 inValue)
  {
    for (int i = 0; i < 4; ++i)
      ioBytes.push_back(uint8(uint32(inValue) >> (8 * i)));
  };
  i32(inLevelsLeft > 0 ? 1 : 0);
  if (inLevelsLeft == 0)
    return;
  // Name index 0, in two bytes: mChildren, the first string the test puts in the table.
  ioBytes.push_back(0);
  ioBytes.push_back(0);
  // The size is known once the deeper levels are written, so a 0 holds its place. An index is kept
  // instead of a pointer, because the vector may move its storage as it grows.
  const size_t sizeAt = ioBytes.size();
  i32(0);
  i32(1);
  AppendLevel(ioBytes, inLevelsLeft - 1);
  // Counts the size field itself: with one level left it is 4 for the size, 4 for the element
  // count and 4 for the empty inner record, 12 in all.
  const int32 size = int32(ioBytes.size() - sizeAt);
  std::memcpy(ioBytes.data() + sizeAt, &size, 4);
}

// Goes to the deepest level first, because each inner array lies in the memory of the outer one.
// The element type is given as uint8, so the array cannot release the nested ones by itself.
void FreeLevels(ZUArray<uint8>& ioArray)
{
  if (ioArray.mData)
    FreeLevels(*reinterpret_cast<ZUArray<uint8>*>(ioArray.mData));
  ZFFree(ioArray.mData);
  ioArray.mData = nullptr;
  ioArray.mCount = ioArray.mCapacity = 0;
}

TEST_F(StreamFormatGoldenTest, NestingIsBoundedWhereRecordsHoldThemselves)
{
  ZTestLogCapture log;
  ZORecord* tree = ZFCreateRecordType(ZTUniqueID(u"TreeRecord"), nullptr, nullptr, 0);
  // An array count of 0 makes the member a dynamic array, so the record holds itself through a
  // pointer and has a finite size.
  ZFAddMemberVar(tree, 0, u"mChildren", tree, 0, 0, ZReflMemberOptions());
  tree->CalcSize();
  // The record is nothing but its array, which lets the test treat each level as a ZUArray of
  // uint8 and follow mData.
  ASSERT_EQ(tree->mSize, 16u);
  for (int32 levels : {20, 10000})
  {
    SCOPED_TRACE(levels);
    ZTBytes bytes;
    AppendLevel(bytes, levels);
    HeaderVectorStream in(ZUStream::EM_Input, bytes);
    in.mStreamInfo = new ZUStreamInfo(&in, nullptr);
    in.mStreamInfo->mIDStrings.Append(ZUString(u"mChildren"));
    ZUArray<uint8> root;
    ZFSerializeRecord(tree, &in, &root, nullptr);
    EXPECT_EQ(in.IsCorrupt(), levels > 64);
    int32 depth = 0;
    for (ZUArray<uint8>* level = &root; level->mData; level = reinterpret_cast<ZUArray<uint8>*>(level->mData))
      ++depth;
    // At the bound the reading stops, but the 64 levels made so far stay in memory and have to be
    // freed.
    EXPECT_EQ(depth, levels > 64 ? 64 : levels);
    FreeLevels(root);
    // Freed by hand and cleared, since the stream's destructor insists that mStreamInfo is null.
    delete in.mStreamInfo;
    in.mStreamInfo = nullptr;
  }
}
}  // namespace
