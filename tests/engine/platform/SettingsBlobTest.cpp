// The bit-packed settings blob: field order and bit order, the two passes, the length forms of
// strings and byte arrays, and the reads that end at a corrupt or cut-short record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/PlatformProfileSettings.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/DeathTestText.h"

namespace
{
// The responder is a plain function pointer and can carry no state, so the texts it receives are
// gathered here as copies.
std::vector<std::u16string> sBoxes;

int RecordBox(const ZChar* inText, const ZChar*, uint32)
{
  sBoxes.push_back(inText);
  return 0;
}

// Replaces the message box with a recorder for the length of each test, so that a corrupt blob
// yields a text to compare. The responder is global and is removed again in TearDown.
class SettingsBlobTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    sBoxes.clear();
    ZFSetMessageBoxResponder(RecordBox);
  }
  void TearDown() override { ZFSetMessageBoxResponder(nullptr); }
};

// Copies into a standard vector so that the test library can compare the blobs and print them when
// they differ.
std::vector<uint8> Bytes(const ZUArray<uint8>& inArray)
{
  return std::vector<uint8>(inArray.begin(), inArray.end());
}

const char16_t* kCorrupt = u"Corrupted Profile Settings, failure with overlapped write a long time ago!!!";
}  // namespace

TEST_F(SettingsBlobTest, LayoutOfTheEdgeCases)
{
  struct Case
  {
    const char* name;
    void (*fill)(ZUSettingMap&);
    std::vector<uint8> blob;
  };
  // Each pass starts with a count byte, then holds identifier and value pairs. In the first case
  // identifier 80 is registered between 5 and 12 but lands in the second pass, and its single bit
  // fills the top of the last byte, giving 0x80. A string's length byte has bit 7 set for 16-bit
  // characters: 0x80 for the empty string, 0x82 for two characters. A 0 at the end is the count of
  // an empty second pass.
  const Case cases[] = {
      // Pass 0 holds 5 and 12, pass 1 holds 80: ints and floats little-endian, the bool one bit.
      {"two passes",
       [](ZUSettingMap& m)
       {
         m.RegisterInt(5, u"I", 0x11223344, 0);
         m.RegisterBool(80, u"B", 1, 0);
         m.RegisterFloat(12, u"F", 1.0f, 0);
       },
       {2, 5, 0x44, 0x33, 0x22, 0x11, 12, 0x00, 0x00, 0x80, 0x3F, 1, 80, 0x80}},
      // A setting that is never saved is neither written nor counted.
      {"not saved",
       [](ZUSettingMap& m)
       {
         m.RegisterByte(1, u"A", 0xAB, 0);
         m.RegisterByte(2, u"B", 0xCD, kSettingFlagNotSaved);
       },
       {1, 1, 0xAB, 0}},
      {"empty string", [](ZUSettingMap& m) { m.RegisterString(3, u"S", u"", 0); }, {1, 3, 0x80, 0}},
      {"wide string", [](ZUSettingMap& m) { m.RegisterString(3, u"S", u"A\u4E2D", 0); },
       {1, 3, 0x82, 0x41, 0x00, 0x2D, 0x4E, 0}},
      // A bool record is 9 bits: the next identifier straddles two bytes.
      {"bool then byte",
       [](ZUSettingMap& m)
       {
         // After count and identifier come the bool bit 1, identifier 00000010, value 11111111 and
         // the second count 00000000. Cut into bytes from the top bit down, that reads 0x81, 0x7F,
         // 0x80, 0x00, the last one padded with zeros.
         m.RegisterBool(1, u"B", 1, 0);
         m.RegisterByte(2, u"Y", 0xFF, 0);
       },
       {2, 1, 0x81, 0x7F, 0x80, 0x00}},
  };
  for (const Case& c : cases)
  {
    ZUSettingMap map;
    c.fill(map);
    ZUArray<uint8> blob;
    EXPECT_EQ(map.SaveToBlob(blob), 2) << c.name;
    EXPECT_EQ(Bytes(blob), c.blob) << c.name;
  }
}

TEST_F(SettingsBlobTest, ByteArraysTakeOneOrTwoLengthBytes)
{
  // The lengths lie around the change of form: 127 is the last that fits one byte, and 128 becomes
  // 0x80 0x00. 300 is 0x12C and becomes 0x81 0x2C, which shows that the high part shares its byte
  // with the marker bit.
  for (int32 length : {0, 127, 128, 300})
  {
    ZUSettingMap map;
    ZUArray<uint8> value;
    for (int32 i = 0; i < length; ++i)
      value.Append(static_cast<uint8>(i * 7));
    map.RegisterBytes(9, u"Bytes", value, 0);
    ZUArray<uint8> blob;
    map.SaveToBlob(blob);
    // Bytes 0 and 1 are the count and the identifier, so the length field begins at index 2.
    if (length < 128)
    {
      EXPECT_EQ(blob[2], length) << length;
    }
    else
    {
      EXPECT_EQ(blob[2], 0x80 | (length >> 8)) << length;
      EXPECT_EQ(blob[3], length & 0xFF) << length;
    }
    ZUSettingMap back;
    // A record holds no type, only identifier and value, so the reading map needs the same
    // identifier registered with the same type before it loads.
    back.RegisterBytes(9, u"Bytes", ZUArray<uint8>(), 0);
    back.LoadFromBlob(blob.GetBasePtr(), blob.GetLength());
    ZUArray<uint8> read;
    ASSERT_TRUE(back.GetBytes(9, read));
    EXPECT_EQ(Bytes(read), Bytes(value)) << length;
  }
  EXPECT_TRUE(sBoxes.empty());
}

TEST_F(SettingsBlobTest, EveryTypeRoundTrips)
{
  ZUSettingMap saved;
  saved.RegisterByte(1, u"Byte", 0xC3, 0);
  saved.RegisterInt(2, u"Int", -123456789, 0);
  saved.RegisterBool(3, u"Bool", 1, 0);
  saved.RegisterFloat(70, u"Float", -2.75f, 0);
  saved.RegisterString(71, u"String", u"Pilot \u00E9\u4E2D", 0);
  // Saved as 0 but registered as 1 in the loading map, so a 0 afterwards must have come from the
  // blob and not from the default.
  saved.RegisterBool(72, u"Off", 0, 0);
  ZUArray<uint8> bytes;
  bytes.Append(1);
  bytes.Append(255);
  saved.RegisterBytes(73, u"Bytes", bytes, 0);
  ZUArray<uint8> blob;
  saved.SaveToBlob(blob);

  // The defaults here differ from the saved values throughout, so a setting that the load skipped
  // would show up as a mismatch.
  ZUSettingMap loaded;
  loaded.RegisterByte(1, u"Byte", 0, 0);
  loaded.RegisterInt(2, u"Int", 0, 0);
  loaded.RegisterBool(3, u"Bool", 0, 0);
  loaded.RegisterFloat(70, u"Float", 0.0f, 0);
  loaded.RegisterString(71, u"String", u"", 0);
  loaded.RegisterBool(72, u"Off", 1, 0);
  loaded.RegisterBytes(73, u"Bytes", ZUArray<uint8>(), 0);
  loaded.LoadFromBlob(blob.GetBasePtr(), blob.GetLength());

  uint8 b = 0;
  int32 i = 0;
  int32 on = 0;
  int32 off = 1;
  float f = 0.0f;
  ZUString s;
  ZUArray<uint8> read;
  EXPECT_TRUE(loaded.GetByte(1, b));
  EXPECT_EQ(b, 0xC3);
  EXPECT_TRUE(loaded.GetInt(2, i));
  EXPECT_EQ(i, -123456789);
  EXPECT_TRUE(loaded.GetBool(3, on));
  EXPECT_EQ(on, 1);
  EXPECT_TRUE(loaded.GetBool(72, off));
  EXPECT_EQ(off, 0);
  EXPECT_TRUE(loaded.GetFloat(70, f));
  // -2.75 has an exact binary form and its bits are stored unchanged, so an exact comparison is
  // right here.
  EXPECT_EQ(f, -2.75f);
  EXPECT_TRUE(loaded.GetString(71, s));
  EXPECT_EQ(std::u16string(s.GetCString()), u"Pilot \u00E9\u4E2D");
  EXPECT_TRUE(loaded.GetBytes(73, read));
  EXPECT_EQ(Bytes(read), Bytes(bytes));
  EXPECT_TRUE(sBoxes.empty());
}

// The saves in these tests mark their strings as 16-bit, even the empty one, so the 8-bit form has
// to come from a blob written by hand.
TEST_F(SettingsBlobTest, ReadingTakesEightBitStrings)
{
  ZUSettingMap map;
  map.RegisterString(4, u"S", u"", 0);
  // Length field without bit 7: two 8-bit characters.
  const std::vector<uint8> blob = {1, 4, 0x02, 'h', 'i', 0};
  map.LoadFromBlob(blob.data(), static_cast<int32>(blob.size()));
  ZUString s;
  EXPECT_TRUE(map.GetString(4, s));
  EXPECT_EQ(std::u16string(s.GetCString()), u"hi");
}

TEST_F(SettingsBlobTest, CorruptOrShortBlobsEndTheReadWithOneBox)
{
  struct Case
  {
    const char* name;
    std::vector<uint8> blob;
    int32 firstAfter;  // setting 1's value after the read
    int32 boxes;
  };
  // In the unknown identifier case the read cannot step over the record: without a registered type
  // its length is not known, so the read has to end there. Values already read are kept, which is
  // why setting 1 is 5 in each case that has data.
  const Case cases[] = {
      {"sound", {2, 1, 5, 2, 6, 0}, 5, 0},
      // Identifier 9 is unknown: the value before it stays, the one after is never read.
      {"unknown identifier", {3, 1, 5, 9, 0, 2, 6, 0}, 5, 1},
      // The second record's value is cut short by the end of the data.
      {"overrun", {2, 1, 5, 2}, 5, 1},
      // A count larger than the records: the read ends quietly where the data ends.
      {"count past the end", {200, 1, 5}, 5, 0},
      {"empty", {}, 0, 0},
  };
  for (const Case& c : cases)
  {
    // SetUp clears the list once per test, not per row, so a box from the row before would be
    // counted again without this.
    sBoxes.clear();
    ZUSettingMap map;
    map.RegisterByte(1, u"A", 0, 0);
    map.RegisterByte(2, u"B", 0, 0);
    // The empty row passes a null pointer with length 0, which the load must take without a box
    // and leave the default 0 in place.
    map.LoadFromBlob(c.blob.empty() ? nullptr : c.blob.data(), static_cast<int32>(c.blob.size()));
    uint8 first = 0;
    map.GetByte(1, first);
    EXPECT_EQ(first, c.firstAfter) << c.name;
    // An ASSERT, because the text check below reads the first entry and needs it to exist.
    ASSERT_EQ(static_cast<int32>(sBoxes.size()), c.boxes) << c.name;
    if (c.boxes)
    {
      EXPECT_EQ(sBoxes[0], kCorrupt) << c.name;
    }
  }
}

// Death tests run their statement in a child process, and the threadsafe style starts the test
// program anew for it, so nothing done in there reaches the parent.
TEST(SettingsBlobDeathTest, OverlongValuesStopTheSave)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Bit 7 of the length byte marks the character width, which leaves seven bits for the length:
  // 127 characters fit, and 128 is the first length that must stop the save.
  EXPECT_DEATH(
      {
        ZUSettingMap map;
        map.RegisterString(1, u"S", std::u16string(128, u'a').c_str(), 0);
        ZUArray<uint8> blob;
        map.SaveToBlob(blob);
      },
      ZTEscapeRegex("length < 0x80"));
  // Identifiers 0 to 255 spread over both passes, so neither pass reaches 256 by itself; the limit
  // applies to the settings of the whole map, and 255 is the most it can save.
  EXPECT_DEATH(
      {
        ZUSettingMap map;
        for (int32 id = 0; id < 256; ++id)
          map.RegisterBool(id, u"B", 0, 0);
        ZUArray<uint8> blob;
        map.SaveToBlob(blob);
      },
      ZTEscapeRegex("settingCount < 256"));
}
