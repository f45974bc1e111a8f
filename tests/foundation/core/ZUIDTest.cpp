#include <gtest/gtest.h>

#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class ZUIDTest : public ::testing::Test
{
protected:
  void SetUp() override { ZTRestartIDTable(); }
  void TearDown() override { ZFShutdownIDTable(); }

  static std::u16string Text(const ZUID& inID) { return inID.ToString().GetCString(); }
  static std::u16string Name(const ZUID& inID) { return inID.GetName(); }
};

TEST_F(ZUIDTest, NullIdentifier)
{
  EXPECT_EQ(ZUID(u"NullID", 1), ZUID());
  EXPECT_EQ(ZUID::sNullID, ZUID());
  EXPECT_EQ(Text(ZUID()), u"NullID");
  // The first name added after "NullID" takes index 1.
  EXPECT_EQ(ZUID(u"First", 1).mNameIndex, 1);
}

TEST_F(ZUIDTest, TextSplitsIntoNameAndNumber)
{
  struct Case
  {
    const char16_t* text;
    const char16_t* name;
    int32 number;
    const char16_t* asText;
  };
  const Case cases[] = {
      {u"CubeMesh", u"CubeMesh", 0, u"CubeMesh"},
      {u"CubeMesh_12", u"CubeMesh", 12, u"CubeMesh_12"},
      {u"CubeMesh_0", u"CubeMesh", 0, u"CubeMesh"},
      {u"CubeMesh_abc", u"CubeMesh", 0, u"CubeMesh"},
      {u"CubeMesh_-3", u"CubeMesh", -3, u"CubeMesh"},
      {u"CubeMesh_ 7", u"CubeMesh", 7, u"CubeMesh_7"},
      {u"A_B_7", u"A", 0, u"A"},  // split at the first underscore whatever follows
      {u"_5", u"", 5, u"_5"},
      // Only the underscore itself splits: units whose low byte is 0x5F or 0 are part of the
      // name, and the text of a wide name reads back as itself.
      {u"Mesh\u015F5", u"Mesh\u015F5", 0, u"Mesh\u015F5"},
      {u"Me\u0100sh_1", u"Me\u0100sh", 1, u"Me\u0100sh_1"},
      {u"\u4E00_1", u"\u4E00", 1, u"\u4E00_1"},
  };
  for (const Case& c : cases)
  {
    const ZUID id(c.text, 1);
    EXPECT_EQ(Name(id), c.name) << Name(id).size();
    EXPECT_EQ(id.mNumber, c.number) << Name(id).size();
    EXPECT_EQ(Text(id), c.asText) << Name(id).size();
  }
  // The name alone, with suffix 0 and with a non-numeric suffix are the same identifier.
  EXPECT_EQ(ZUID(u"CubeMesh", 1), ZUID(u"CubeMesh_0", 1));
  EXPECT_EQ(ZUID(u"CubeMesh", 1), ZUID(u"CubeMesh_abc", 1));
}

TEST_F(ZUIDTest, FreshNumbersFollowTheHighestNumberMet)
{
  const ZUID twelve(u"Tree_12", 1);
  EXPECT_EQ(ZUID(u"Tree", 2).mNumber, 13);  // the parsed number is discarded
  EXPECT_EQ(ZUID(u"Tree_99", 2).mNumber, 14);
  EXPECT_EQ(ZUID(twelve, 0).mNumber, 15);
  EXPECT_EQ(ZUID(twelve, 0).mNameIndex, twelve.mNameIndex);

  ZUID id(u"Tree", 1);
  id.SetNumber(30);
  EXPECT_EQ(ZUID(u"Tree", 2).mNumber, 31);
  id.SetNumber(5);  // lower numbers do not lower the highest
  EXPECT_EQ(id.mNumber, 5);
  EXPECT_EQ(ZUID(u"Tree", 2).mNumber, 32);

  // Find-only lookups of a present name raise the highest number too.
  EXPECT_EQ(ZUID(u"Tree_50", 0).mNameIndex, twelve.mNameIndex);
  EXPECT_EQ(ZUID(u"Tree", 2).mNumber, 51);
}

TEST_F(ZUIDTest, WideNamesStayApartAndReadBack)
{
  // "Karaşehir" and "Karaşun" (U+015F has the low byte 0x5F) are two names, not one "Kara".
  const ZUID first(u"Kara\u015Fehir", 1);
  const ZUID second(u"Kara\u015Fun", 1);
  EXPECT_NE(first.mNameIndex, second.mNameIndex);
  EXPECT_EQ(ZUID(u"Kara", 0).mNameIndex, -1);
  // Units whose low byte is 0 continue the name and the hash (U+4E00, U+0100).
  const ZUID wide(u"\u4E00", 1);
  ZUID numbered = wide;
  numbered.SetNumber(1);
  EXPECT_EQ(Text(numbered), u"\u4E00_1");
  EXPECT_EQ(ZUID(Text(numbered).c_str(), 0), numbered);
  EXPECT_NE(ZUID(u"\u4E00\u0100", 1).mNameIndex, wide.mNameIndex);
  // 8-bit names split as before.
  EXPECT_EQ(ZUID(u"Ship_3", 1).mNumber, 3);
  EXPECT_EQ(Name(ZUID(u"Ship_3", 1)), u"Ship");
}

TEST_F(ZUIDTest, FreshNumbersNeverOverflow)
{
  ZTestLogCapture log;
  // A number from outside that saturates at the largest int32 leaves no fresh number.
  const ZUID drone(u"Drone_99999999999", 1);
  EXPECT_EQ(drone.mNumber, INT32_MAX);
  const ZUID fresh(drone, 0);
  EXPECT_EQ(fresh.mNameIndex, -1);
  EXPECT_EQ(ZUID(u"Drone", 2).mNameIndex, -1);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back(), u"Identifier Drone has no fresh instance number left");

  const ZUID probe(u"Probe_2147483647", 1);
  EXPECT_EQ(ZUID(u"Probe", 2).mNameIndex, -1);
  // Existing instances are untouched and still found.
  EXPECT_EQ(ZUID(u"Probe_2147483647", 0), probe);

  // A name first met with a negative number ("no number") gets 1, never another "no number".
  EXPECT_EQ(ZUID(u"Minus_-5", 1).mNumber, -5);
  EXPECT_EQ(ZUID(u"Minus", 2).mNumber, 1);
  EXPECT_EQ(ZUID(ZUID(u"Minus", 1), 0).mNumber, 2);
}

TEST_F(ZUIDTest, ModesDecideWhatIsAdded)
{
  const ZUID ghost(u"Ghost_4", 0);
  EXPECT_EQ(ghost.mNameIndex, -1);
  EXPECT_EQ(ghost.mNumber, 4);
  // Nothing was added: the next new name still takes index 1.
  EXPECT_EQ(ZUID(u"Other", 1).mNameIndex, 1);
  EXPECT_EQ(ZUID(u"Ghost", 1).mNameIndex, 2);
  EXPECT_EQ(ZUID(u"Ghost", 0).mNameIndex, 2);

  // A brand-new name in fresh mode keeps the number its text carried.
  EXPECT_EQ(ZUID(u"Fresh_7", 2).mNumber, 7);
  EXPECT_EQ(ZUID(u"Fresh", 2).mNumber, 8);
  EXPECT_EQ(ZUID(u"Brand", 2).mNumber, 0);
}

TEST_F(ZUIDTest, NamesSharingABucketStayApart)
{
  const auto bucket = [](const char16_t* inName)
  {
    const uint32 crc = ZFGetWideStringCRC(inName, 0);
    return ((crc >> 3) ^ (crc >> 19)) & 0x1FFF;
  };
  // One name is the beginning of the other, and both fall into one bucket.
  ASSERT_EQ(bucket(u"Lighta"), bucket(u"LightaH"));
  const ZUID shorter(u"Lighta", 1);
  const ZUID longer(u"LightaH", 1);
  EXPECT_NE(shorter.mNameIndex, longer.mNameIndex);
  EXPECT_EQ(ZUID(u"Lighta", 0), shorter);
  EXPECT_EQ(ZUID(u"LightaH", 0), longer);

  // Texts that differ only above the low byte hash alike but are different names.
  const ZUID plain(u"abc", 1);
  EXPECT_EQ(ZUID(u"\u0161bc", 0).mNameIndex, -1);
  const ZUID wide(u"\u0161bc", 1);
  EXPECT_NE(plain.mNameIndex, wide.mNameIndex);
  EXPECT_EQ(Name(wide), u"\u0161bc");
}

TEST_F(ZUIDTest, LongNamesAreCutBeforeHashingAndComparing)
{
  const std::u16string stored(63, u'x');
  const std::u16string longer = stored + u"yyyyyyy";
  const ZUID id(longer.c_str(), 1);
  EXPECT_EQ(Name(id), stored);
  // The stored text finds the same entry, and so does any text with the same first 63 units.
  EXPECT_EQ(ZUID(stored.c_str(), 0), id);
  EXPECT_EQ(ZUID((stored + u"zz").c_str(), 0), id);
  const ZUID numbered((longer + u"_5").c_str(), 0);
  EXPECT_EQ(numbered.mNameIndex, id.mNameIndex);
  EXPECT_EQ(numbered.mNumber, 5);
  // A name one unit shorter is a different name.
  EXPECT_EQ(ZUID(stored.substr(0, 62).c_str(), 0).mNameIndex, -1);
}

TEST_F(ZUIDTest, TableGrowsPastItsReservedSizeWithoutLosingNames)
{
  const ZUID first(u"Name0", 1);
  const ZChar* firstName = first.GetName();
  const int32 count = 40000;
  for (int32 i = 1; i < count; ++i)
  {
    const std::string narrow = "Name" + std::to_string(i);
    const std::u16string wide(narrow.begin(), narrow.end());
    ZUID(wide.c_str(), 1);
  }
  for (int32 i = 0; i < count; i += 997)
  {
    const std::string narrow = "Name" + std::to_string(i);
    const std::u16string wide(narrow.begin(), narrow.end());
    const ZUID id(wide.c_str(), 0);
    ASSERT_EQ(id.mNameIndex, first.mNameIndex + i) << narrow;
    ASSERT_EQ(Name(id), wide);
  }
  // Names handed out before the growth are still where they were.
  EXPECT_EQ(first.GetName(), firstName);
  EXPECT_EQ(std::u16string(firstName), u"Name0");
}

// The bucket array grows with the names; every kind of name added before a growth is found
// afterwards under the same index, with the same text, highest number and identifier hash.
TEST_F(ZUIDTest, NamesKeepTheirIndicesWhenTheBucketsGrow)
{
  const std::u16string longName = std::u16string(63, u'x') + u"yy";
  const std::u16string texts[] = {u"Lighta_4", u"LightaH",    u"abc",   u"\u0161bc_9",  longName,
                                  u"a\u0100b", u"a\u0100c_2", u"Probe", u"Probe2_70000"};
  std::vector<ZUID> before;
  std::vector<uint32> hashes;
  std::vector<std::u16string> names;
  for (const std::u16string& text : texts)
  {
    before.push_back(ZUID(text.c_str(), 1));
    hashes.push_back(before.back().GetHash());
    names.push_back(Name(before.back()));
  }
  for (int32 i = 0; i < 20000; ++i)
  {
    const std::string narrow = "Filler" + std::to_string(i);
    const std::u16string wide(narrow.begin(), narrow.end());
    ZUID(wide.c_str(), 1);
  }
  for (size_t i = 0; i < before.size(); ++i)
  {
    SCOPED_TRACE(i);
    const ZUID again(texts[i].c_str(), 0);
    EXPECT_EQ(again, before[i]);
    EXPECT_EQ(again.GetHash(), hashes[i]);
    EXPECT_EQ(Name(again), names[i]);
    // The highest number met before the growth still decides the next fresh number.
    EXPECT_EQ(ZUID(before[i], 0).mNumber, std::max(before[i].mNumber, 0) + 1);
  }
  EXPECT_EQ(ZUID(u"LightaHH", 0).mNameIndex, -1);
  EXPECT_EQ(ZUID(u"\u0161bd", 0).mNameIndex, -1);
}

TEST_F(ZUIDTest, HashCoversTheNameIndexAndTheNumbersLowTwoBytes)
{
  ZUID id;
  EXPECT_EQ(id.GetHash(), 0x41D912FFu);  // CRC-32 of two zero bytes
  ZUID other;
  other.mNumber = 0x10000;  // differs only above the two low bytes
  EXPECT_EQ(other.GetHash(), id.GetHash());
  other.mNumber = 1;
  EXPECT_NE(other.GetHash(), id.GetHash());
  other.mNumber = 0;
  other.mNameIndex = 1;
  EXPECT_NE(other.GetHash(), id.GetHash());
}

TEST_F(ZUIDTest, CompareOrdersByNameThenHigherNumberFirst)
{
  struct Case
  {
    const char16_t* a;
    const char16_t* b;
    int sign;
  };
  const Case cases[] = {
      {u"Apple", u"Banana", -1},    {u"Banana", u"Apple", 1},    {u"Apple_9", u"Banana_1", -1},
      {u"Apple_5", u"Apple_3", -1}, {u"Apple_3", u"Apple_5", 1}, {u"Apple_4", u"Apple_4", 0},
      {u"App", u"Apple", -1},
  };
  for (const Case& c : cases)
  {
    const int32 result = ZUID::Compare(ZUID(c.a, 1), ZUID(c.b, 1));
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << std::u16string(c.a).size();
  }
}

TEST_F(ZUIDTest, InitialisingAgainStartsAFreshTable)
{
  ZUID(u"Gone", 1);
  ZFInitIDTable();
  EXPECT_EQ(ZUID(u"Gone", 0).mNameIndex, -1);
  EXPECT_EQ(ZUID(u"NullID", 0), ZUID());
}

TEST_F(ZUIDTest, NameOfAnAbsentIdentifierIsAnError)
{
  EXPECT_DEATH(ZUID(u"Absent", 0).GetName(), "inNameIndex >= 0");
}
