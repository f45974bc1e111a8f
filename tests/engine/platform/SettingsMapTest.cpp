// Profile settings maps and their manager: typed registration, getters and setters that answer
// false for an unknown identifier or another type, and the key sources registered once.
#include <gtest/gtest.h>

#include "engine/platform/PlatformProfileSettings.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/platform/TestProfileManager.h"

namespace
{
// One setting per type under identifiers 1 to 6, each with a recognisable value, so both tests
// that use the map can tell stored values from the markers they start with.
ZUSettingMap MapOfEveryType()
{
  ZUSettingMap map;
  map.RegisterByte(1, u"Byte", 7, 0);
  map.RegisterInt(2, u"Int", -5, 0);
  map.RegisterBool(3, u"Bool", 1, 0);
  map.RegisterFloat(4, u"Float", 0.25f, 0);
  map.RegisterString(5, u"String", u"abc", 0);
  ZUArray<uint8> bytes;
  bytes.Append(9);
  map.RegisterBytes(6, u"Bytes", bytes, 0);
  return map;
}

// Fills in a default for each type a key source supports, whatever type is asked for. The
// registration therefore has to pick the field that belongs to the type: a float source must yield
// 0.5 and not the int default beside it.
ZCKeySource Source(int32 inID, const ZChar* inName, int32 inType, int32 inDefaultInt = 0)
{
  ZCKeySource source{};
  source.mKeyIndex = inID;
  source.mName = ZUString(inName);
  source.mType = inType;
  source.mDefaultInt = inDefaultInt;
  source.mDefaultBool = 1;
  source.mDefaultFloat = 0.5f;
  source.mDefaultString = ZUString(u"x");
  return source;
}
}  // namespace

TEST(SettingsMapTest, EachGetterAnswersOnlyForItsOwnType)
{
  const ZUSettingMap map = MapOfEveryType();
  struct Case
  {
    int32 id;
    int32 type;
  };
  // Identifier 99 is not registered: its type reads as 0, which matches none of the six types, so
  // each getter must refuse it.
  const Case cases[] = {{1, EST_Byte}, {2, EST_Int}, {3, EST_Bool}, {4, EST_Float}, {5, EST_String}, {6, EST_Bytes}, {99, 0}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(map.GetSettingType(c.id), c.type) << c.id;
    // These markers differ from the stored values, so an out value shows whether a getter wrote to
    // it. For identifier 2 only the int may change, from 12345 to -5, while the byte must still be
    // 200.
    uint8 b = 200;
    int32 i = 12345;
    int32 flag = 77;
    float f = -1.0f;
    ZUString s(u"untouched");
    ZUArray<uint8> bytes;
    EXPECT_EQ(map.GetByte(c.id, b), c.type == EST_Byte) << c.id;
    EXPECT_EQ(map.GetInt(c.id, i), c.type == EST_Int) << c.id;
    EXPECT_EQ(map.GetBool(c.id, flag), c.type == EST_Bool) << c.id;
    EXPECT_EQ(map.GetFloat(c.id, f), c.type == EST_Float) << c.id;
    EXPECT_EQ(map.GetString(c.id, s), c.type == EST_String) << c.id;
    EXPECT_EQ(map.GetBytes(c.id, bytes), c.type == EST_Bytes) << c.id;
    // A refused getter leaves the out value alone.
    EXPECT_EQ(b, c.type == EST_Byte ? 7 : 200) << c.id;
    EXPECT_EQ(i, c.type == EST_Int ? -5 : 12345) << c.id;
    EXPECT_EQ(flag, c.type == EST_Bool ? 1 : 77) << c.id;
    EXPECT_EQ(f, c.type == EST_Float ? 0.25f : -1.0f) << c.id;
    EXPECT_EQ(std::u16string(s.GetCString()), c.type == EST_String ? u"abc" : u"untouched") << c.id;
  }
}

TEST(SettingsMapTest, SettersChangeOnlyTheirOwnTypeAndEntry)
{
  ZUSettingMap map = MapOfEveryType();
  // Identifier 4 holds a float, so setting an int is refused instead of converting the setting; 99
  // does not exist, and a setter must not create it.
  EXPECT_FALSE(map.SetInt(4, 3));
  EXPECT_FALSE(map.SetFloat(99, 3.0f));
  EXPECT_TRUE(map.SetFloat(4, 3.0f));
  EXPECT_TRUE(map.SetString(5, u"new"));
  // The same setting is written through both forms, a raw string and a string object; the later
  // value must win.
  EXPECT_TRUE(map.SetString(5, ZUString(u"newer")));
  float f = 0.0f;
  int32 i = 0;
  ZUString s;
  EXPECT_TRUE(map.GetFloat(4, f));
  EXPECT_EQ(f, 3.0f);
  // The refused SetInt must not have left a trace: the setting is still a float and does not
  // answer as an int.
  EXPECT_FALSE(map.GetInt(4, i));
  EXPECT_TRUE(map.GetString(5, s));
  EXPECT_EQ(std::u16string(s.GetCString()), u"newer");
}

TEST(SettingsMapTest, KeySourcesRegisterEveryTypeInAllFourMapsOnce)
{
  ZTMemorySettingsManager manager;
  ZUArray<ZCKeySource> sources;
  // 0x1FF does not fit a byte: the registration keeps the low eight bits, 0xFF, and does not clamp
  // or refuse the value.
  sources.Append(Source(10, u"B", EST_Byte, 0x1FF));
  sources.Append(Source(11, u"I", EST_Int, -3));
  sources.Append(Source(12, u"F", EST_Float));
  sources.Append(Source(13, u"T", EST_Bool));
  sources.Append(Source(14, u"S", EST_String));
  manager.RegisterFromKeySources(sources);
  // One call fills the maps of all four controllers, so each is checked for the full set of five
  // and for the values.
  for (int32 controller = 0; controller < 4; ++controller)
  {
    const ZUSettingMap& map = manager.GetMap(controller);
    ASSERT_EQ(map.GetSettingCount(), 5) << controller;
    uint8 b = 0;
    int32 i = 0;
    int32 flag = 0;
    float f = 0.0f;
    ZUString s;
    // A byte takes the low 8 bits of the int default.
    EXPECT_TRUE(map.GetByte(10, b));
    EXPECT_EQ(b, 0xFF);
    EXPECT_TRUE(map.GetInt(11, i));
    EXPECT_EQ(i, -3);
    EXPECT_TRUE(map.GetFloat(12, f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_TRUE(map.GetBool(13, flag));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(map.GetString(14, s));
    EXPECT_EQ(std::u16string(s.GetCString()), u"x");
  }
  // Registering a second time does nothing (it would stop on the duplicates otherwise).
  manager.RegisterFromKeySources(sources);
  EXPECT_EQ(manager.GetMap(0).GetSettingCount(), 5);
}

TEST(SettingsMapDeathTest, DuplicatesAndUnknownTypesStopTheProgram)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An identifier belongs to one setting whatever its name or type, so a float under the number of
  // an existing int is fatal too.
  EXPECT_DEATH(
      {
        ZUSettingMap map;
        map.RegisterInt(5, u"A", 0, 0);
        map.RegisterFloat(5, u"B", 0.0f, 0);
      },
      "There already is a setting with identifier");
  // A key source has no default for a byte array, so EST_Bytes ends the program just as the
  // unknown types 0 and 9 do. Byte arrays have to be registered directly on the map.
  for (int32 type : {int32(EST_Bytes), 0, 9})
  {
    EXPECT_DEATH(
        {
          ZTMemorySettingsManager manager;
          ZUArray<ZCKeySource> sources;
          sources.Append(Source(1, u"X", type));
          manager.RegisterFromKeySources(sources);
        },
        ZTEscapeRegex("Failure: 0 "))
        << type;
  }
  // A byte array's length is stored in 15 bits, seven beside the marker bit and eight in the next
  // byte, so 32767 is the longest. Here the setter itself stops the program, while an overlong
  // string is caught at the save.
  EXPECT_DEATH(
      {
        ZUSettingMap map;
        map.RegisterBytes(1, u"A", ZUArray<uint8>(), 0);
        ZUArray<uint8> tooLong;
        tooLong.SetCapacity(32768);
        tooLong.SetLength(32768);
        map.SetBytes(1, tooLong);
      },
      ZTEscapeRegex("inValue.GetLength() < 32768"));
}
