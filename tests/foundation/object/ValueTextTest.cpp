// Values as numbers and text by primitive code, text back to values, and value comparison.
#include "tests/common/LogCapture.h"
#include "tests/common/MemberVarTestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// Each test gets two fresh records: mA is written, read and converted, and mB is the other side of
// comparisons. Text and Set go through the static ZORecord functions on mA, so a test names just
// the member and, for arrays, the element.
class ValueTextTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterMemberVarTestTypesOnce(); }

  void SetUp() override
  {
    // Without the braces plain members could hold leftover bytes, and mA and mB would not start
    // out equal.
    mA = new ZTAllValues{};
    mB = new ZTAllValues{};
  }
  void TearDown() override
  {
    delete mA;
    delete mB;
  }

  static ZCMemberVar* Member(const ZChar* inName)
  {
    return ZTAllValues::sRecord->GetMemberVar(ZUID(inName, 1));
  }
  std::u16string Text(const ZChar* inName, int32 inIndex = 0)
  {
    // The starting text shows whether MemberVarToString really replaces it, also when the result
    // is empty.
    ZUString text(u"unchanged");
    ZORecord::MemberVarToString(text, mA, Member(inName), inIndex);
    return ZTText(text);
  }
  void Set(const ZChar* inName, const ZChar* inText, int32 inIndex = 0)
  {
    ZORecord::SetMemberVarFromString(mA, Member(inName), inIndex, inText);
  }

  ZTAllValues* mA = nullptr;
  ZTAllValues* mB = nullptr;
};

TEST_F(ValueTextTest, TextRoundTripsByCode)
{
  struct Case
  {
    const ZChar* member;
    const ZChar* input;
    const char16_t* text;
  };
  // Worked values: 300 - 256 = 44 and 70000 - 65536 = 4464. For a Bool just the word true, in any
  // case, counts; u"1" does not. Text without a number reads as 0.
  const Case cases[] = {
      {u"mByte", u"200", u"200"},
      {u"mByte", u"300", u"44"},  // low 8 bits
      {u"mByte", u"-1", u"255"},
      {u"mShort", u"-5", u"-5"},
      {u"mShort", u"70000", u"4464"},  // low 16 bits
      {u"mChar", u"xyz", u"x"},
      {u"mBool", u"true", u"TRUE"},
      {u"mBool", u"TrUe", u"TRUE"},
      {u"mBool", u"yes", u"FALSE"},
      {u"mBool", u"1", u"FALSE"},
      {u"mInt", u"-42", u"-42"},
      {u"mInt", u"abc", u"0"},
      {u"mUInt", u"-1", u"-1"},
      {u"mUInt", u"2147483648", u"2147483647"},  // read as a saturated int
      {u"mFloat", u"1.5", u"1.500000"},
      {u"mFloat", u"-0.25", u"-0.250000"},
      {u"mDouble", u"2.125", u"2.125000"},
      {u"mString", u"hello world", u"hello world"},
      {u"mString", u"", u""},
      {u"mID", u"Ship_3", u"Ship_3"},
      {u"mID", u"Ship", u"Ship"},
  };
  for (const Case& c : cases)
  {
    // All cases write to the same mA, so a failed conversion has to store its result too: u"yes"
    // must turn the TRUE of the case before it into FALSE.
    Set(c.member, c.input);
    EXPECT_EQ(Text(c.member), c.text) << ZTestNarrow(c.member) << " " << ZTestNarrow(c.input);
  }
}

TEST_F(ValueTextTest, UIntAllBitsSetReadsAsMinusOne)
{
  mA->mUInt = 4294967295u;
  EXPECT_EQ(Text(u"mUInt"), u"-1");
  mA->mUInt = 0;
  Set(u"mUInt", u"-1");
  EXPECT_EQ(mA->mUInt, 4294967295u);
}

TEST_F(ValueTextTest, FixedTextForms)
{
  mA->mQWord = 12345;
  mA->mVector = ZCVector3(1.0f, -2.5f, 3.0f);
  EXPECT_EQ(Text(u"mQWord"), u"QWORD");
  EXPECT_EQ(Text(u"mVector"), u"(1.000000, -2.500000, 3.000000)");
  EXPECT_EQ(Text(u"mInner"), u"Record!");
  EXPECT_EQ(Text(u"mRef"), u"NULL");
  mA->mBool = 7;
  EXPECT_EQ(Text(u"mBool"), u"TRUE");
  mA->mChar = u'Q';
  EXPECT_EQ(Text(u"mChar"), u"Q");

  // Zero values of the type, and elements that are not there.
  EXPECT_EQ(ZTText(
                []
                {
                  ZUString text;
                  // ZO_ZERO_VALUE_BASE takes the place of a record's address and asks for the zero
                  // value of the member's type.
                  ZORecord::MemberVarToString(text, ZO_ZERO_VALUE_BASE, Member(u"mID"), 0);
                  return text;
                }()),
            u"NullID");
  EXPECT_EQ(ZTText(
                []
                {
                  ZUString text;
                  ZORecord::MemberVarToString(text, ZO_ZERO_VALUE_BASE, Member(u"mString"), 0);
                  return text;
                }()),
            u"");
  // mFloats is still empty, so element 0 lies past its length and gives empty text instead of a
  // read beyond the array.
  EXPECT_EQ(Text(u"mFloats", 0), u"");
  mA->mFloats.Append(0.5f);
  EXPECT_EQ(Text(u"mFloats", 0), u"0.500000");
  mA->mNames[1] = ZUString(u"second");
  EXPECT_EQ(Text(u"mNames", 1), u"second");
  Set(u"mNames", u"first", 0);
  EXPECT_EQ(ZTText(mA->mNames[0]), u"first");

  ZUString text(u"unchanged");
  ZORecord::MemberVarToString(text, mA, nullptr, 0);
  EXPECT_EQ(ZTText(text), u"");
}

TEST_F(ValueTextTest, ReferencesByNameAndClass)
{
  ZOObject* level =
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Level"), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  ZTItem* item = ZTMake<ZTItem>(u"Crate", level);
  ZTHolder* other = ZTMake<ZTHolder>(u"Stranger");
  const ZUString path = item->GetFullPath();

  Set(u"mRef", path.GetCString());
  EXPECT_EQ(mA->mRef, item);
  EXPECT_EQ(Text(u"mRef"), path.GetCString());

  // A blank leaves the reference alone; another class or an unknown name clears it.
  Set(u"mRef", (ZUString(u"x ") + path).GetCString());
  EXPECT_EQ(mA->mRef, item);
  Set(u"mRef", other->GetFullPath().GetCString());
  EXPECT_EQ(mA->mRef, nullptr);
  // The step before cleared the reference, so it is set again; otherwise the clearing by an
  // unknown name would not show.
  mA->mRef = item;
  Set(u"mRef", u"NoSuchObjectAnywhere");
  EXPECT_EQ(mA->mRef, nullptr);
}

TEST_F(ValueTextTest, InterfaceReferencesShowTheObjectBehindThem)
{
  // The fixture registers the member variable test types; ZTTarget needs this other set.
  ZTRegisterTestTypesOnce();
  ZTTarget* target = static_cast<ZTTarget*>(
      ZFCreateObject(ZTTarget::sClass, ZTUniqueID(u"Target"), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
  // A stored interface pointer designates the interface part, not the object's start.
  ZTIHittable* slot = target;
  ASSERT_NE(static_cast<void*>(slot), static_cast<void*>(target));
  ZOClass* interfaceType = ZFCreateClassType(ZTUniqueID(u"IHittable"), nullptr, nullptr, 0x80);
  ZUString text;
  // The call gets the address of the stored pointer. To print the path it has to get from the
  // interface part back to the object that contains it.
  ZODataType::ValueToString(text, &slot, interfaceType);
  EXPECT_EQ(ZTText(text), ZTText(target->GetFullPath()));
  slot = nullptr;
  ZODataType::ValueToString(text, &slot, interfaceType);
  EXPECT_EQ(ZTText(text), u"NULL");
}

TEST_F(ValueTextTest, Numbers)
{
  struct Case
  {
    const ZChar* member;
    void (*fill)(ZTAllValues&);
    int32 asInt;
    float asFloat;
  };
  // Fractions are cut towards zero, so -2.75 becomes -2. All bits set in the UInt read as -1 as an
  // int; as a float, 4294967295 has no exact form and rounds to 4294967296.
  const Case cases[] = {
      {u"mByte", [](ZTAllValues& v) { v.mByte = 200; }, 200, 200.0f},
      {u"mShort", [](ZTAllValues& v) { v.mShort = -3; }, -3, -3.0f},
      {u"mChar", [](ZTAllValues& v) { v.mChar = 0xFFFF; }, 65535, 65535.0f},
      {u"mBool", [](ZTAllValues& v) { v.mBool = 1; }, 1, 1.0f},
      {u"mInt", [](ZTAllValues& v) { v.mInt = -7; }, -7, -7.0f},
      {u"mUInt", [](ZTAllValues& v) { v.mUInt = 4294967295u; }, -1, 4294967296.0f},
      {u"mFloat", [](ZTAllValues& v) { v.mFloat = -2.75f; }, -2, -2.75f},
      {u"mDouble", [](ZTAllValues& v) { v.mDouble = 9.5; }, 9, 9.5f},
  };
  for (const Case& c : cases)
  {
    *mA = ZTAllValues{};
    c.fill(*mA);
    EXPECT_EQ(ZORecord::MemberVarToInt(mA, Member(c.member), 0), c.asInt) << ZTestNarrow(c.member);
    EXPECT_EQ(ZORecord::MemberVarToFloat(mA, Member(c.member), 0), c.asFloat) << ZTestNarrow(c.member);
  }
  EXPECT_EQ(ZORecord::MemberVarToInt(mA, nullptr, 0), 0);
  EXPECT_EQ(ZORecord::MemberVarToInt(mA, Member(u"mFloats"), 3), 0);
  mA->mVector = ZCVector3(1, 2, 3);
  EXPECT_EQ(ZORecord::MemberVarToVector3(mA, Member(u"mVector"), 0), ZCVector3(1, 2, 3));
  EXPECT_EQ(ZORecord::MemberVarToVector3(mA, nullptr, 0), ZCVector3(0, 0, 0));
}

TEST_F(ValueTextTest, Comparison)
{
  ZCMemberVar* floats = Member(u"mFloats");
  ZCMemberVar* single = Member(u"mFloat");
  // 0.0f == -0.0f is true in C++, but the sign bit differs, and the comparison goes by the stored
  // bits.
  mA->mFloat = 0.0f;
  mB->mFloat = -0.0f;
  EXPECT_FALSE(single->IsValueEqual(mA, mB));
  EXPECT_FALSE(ZTAllValues::sRecord->IsValueEqual(mA, mB));
  mB->mFloat = 0.0f;
  EXPECT_TRUE(ZTAllValues::sRecord->IsValueEqual(mA, mB));

  // Dynamic arrays: lengths first, then the stored bytes.
  mA->mFloats.Append(1.0f);
  EXPECT_FALSE(floats->IsValueEqual(mA, mB));
  mB->mFloats.Append(1.0f);
  EXPECT_TRUE(floats->IsValueEqual(mA, mB));
  mB->mFloats[0] = 2.0f;
  EXPECT_FALSE(floats->IsValueEqual(mA, mB));
  // Makes the records equal again, so that each later check passes or fails by its own change
  // alone.
  mB->mFloats[0] = 1.0f;

  // Strings by text, either empty form; nested records member by member.
  mA->mString = ZUString(u"");
  EXPECT_TRUE(ZTAllValues::sRecord->IsValueEqual(mA, mB));
  mA->mNames[1] = ZUString(u"n");
  EXPECT_FALSE(ZTAllValues::sRecord->IsValueEqual(mA, mB));
  mB->mNames[1] = ZUString(u"n");
  mA->mInner.mValues.Append(3);
  EXPECT_FALSE(ZTAllValues::sRecord->IsValueEqual(mA, mB));
  mB->mInner.mValues.Append(3);
  EXPECT_TRUE(ZTAllValues::sRecord->IsValueEqual(mA, mB));

  // References compare the whole pointer, not its low 32 bits.
  ZCMemberVar* ref = Member(u"mRef");
  // The two patterns share their low 32 bits and differ only in bit 40. memcpy puts them into the
  // references without making real objects; they must not be followed, and both are set to null at
  // the end.
  std::uintptr_t low = 0x1000, high = low | (std::uintptr_t(1) << 40);
  std::memcpy(&mA->mRef, &low, sizeof(low));
  std::memcpy(&mB->mRef, &high, sizeof(high));
  EXPECT_FALSE(ref->IsValueEqual(mA, mB));
  mA->mRef = mB->mRef = nullptr;
}

TEST_F(ValueTextTest, TransientMembersAreNotCompared)
{
  ZTHolder* a = ZTMake<ZTHolder>(u"Holder");
  ZTHolder* b = ZTMake<ZTHolder>(u"Holder");
  // Everything the header holds differs between two objects; compare the holder's own part.
  ZORecord* own = ZTHolder::sClass;
  ZORecord* parent = own->mParent;
  // A record's comparison includes its parent's members, so the parent is detached for the length
  // of the test. This changes the shared class object; the EXPECT checks carry on after a failure,
  // so the last line still restores it.
  own->mParent = nullptr;
  a->mScratch = 1;
  b->mScratch = 2;
  EXPECT_TRUE(own->IsValueEqual(a, b));
  b->mValue = 1;
  EXPECT_FALSE(own->IsValueEqual(a, b));
  own->mParent = parent;
}

using ValueTextDeathTest = ValueTextTest;

// GoogleTest runs suites whose name ends in DeathTest before the others. Each EXPECT_DEATH works
// in a child process, so the assert does not end the test and changes to mA do not reach the next
// check.
TEST_F(ValueTextDeathTest, CodesWithoutATextFormAssert)
{
  EXPECT_DEATH(Text(u"mWord"), "Failure: 0");
  // Reading a QWord gives the fixed text u"QWORD", but there is no way back from text.
  EXPECT_DEATH(Set(u"mQWord", u"5"), "Failure: 0");
  EXPECT_DEATH(Set(u"mInner", u"5"), "Failure: 0");
  EXPECT_DEATH(Text(u"mPointer"), "Failure: 0");
  // The zero value of a type larger than the largest text-form value.
  EXPECT_DEATH(
      {
        ZUString text;
        ZORecord::MemberVarToString(text, ZO_ZERO_VALUE_BASE, Member(u"mInner"), 0);
      },
      "inMV->mDataType->GetCalcdSizeInRecord\\(\\) <= 16");
}

}  // namespace
