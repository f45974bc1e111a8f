// The reflection test's types as registered in code: sizes and offsets must match the compiled
// layout (an object allocated by the computed size must hold the compiled one), and the member
// table must be what the tests index and the collector follows.
#include <gtest/gtest.h>

#include "foundation/object/Reflection.h"
#include "tests/common/ReflectionTestSupport.h"
#include "testsuite/TesterTypes.h"

#include <cstddef>
#include <string>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
// One expected entry of a record's member table. mTypeName is the element type, and mArrayCount
// tells the shape: 1 for a single value, N for a fixed array (mRecs has 3), 0 for a dynamic array
// such as mDynIntArray.
struct MemberRow
{
  const ZChar* mName;
  std::size_t mOffset;
  const ZChar* mTypeName;
  int32 mArrayCount;
  uint32 mFlags;
};

class TesterTypesTest : public ::testing::Test
{
protected:
  // Runs once before the first test of this suite, so the tests share one registration. Reflection
  // is set up first because the tester types refer to its types, such as Float and the parent
  // ZOObject.
  static void SetUpTestSuite()
  {
    ZTInitReflectionOnce();
    ZFRegisterTesterTypes();
  }

  // Compares by index, so a reordered table fails even when the same members are present. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  static void ExpectMembers(ZORecord* inRecord, const MemberRow* inRows, int32 inCount)
  {
    // The loop indexes both tables up to inCount, so a differing length has to stop here.
    ASSERT_EQ(inRecord->mMemberVars.GetLength(), inCount);
    for (int32 i = 0; i < inCount; ++i)
    {
      const ZCMemberVar& member = inRecord->mMemberVars[i];
      // Held as a string so that the comparison is of characters, not of pointers.
      const std::u16string name = member.mID.ToString().GetCString();
      EXPECT_EQ(name, inRows[i].mName) << i;
      EXPECT_EQ(member.mOffset, inRows[i].mOffset) << i;
      ASSERT_NE(member.mDataType, nullptr) << i;
      EXPECT_EQ(std::u16string(member.mDataType->GetName().GetCString()), inRows[i].mTypeName) << i;
      EXPECT_EQ(member.mArrayCount, inRows[i].mArrayCount) << i;
      EXPECT_EQ(member.mFlags, inRows[i].mFlags) << i;
      // The slider range is the same for each member, so it is checked here and not carried in the
      // rows.
      EXPECT_EQ(member.mMinSliderVal, -10.0f) << i;
      EXPECT_EQ(member.mMaxSliderVal, 10.0f) << i;
    }
  }
};
}  // namespace

TEST_F(TesterTypesTest, ComputedSizesAreTheCompiledOnes)
{
  ASSERT_NE(MyTesterObj::sClass, nullptr);
  ASSERT_NE(MyTesterRec::sRecord, nullptr);
  EXPECT_EQ(MyTesterObj::sClass->mSize, sizeof(MyTesterObj));
  EXPECT_EQ(MyTesterRec::sRecord->GetSize(), sizeof(MyTesterRec));
  EXPECT_EQ(MyTesterObj::sClass->mParent, ZOObject::sClass);
  EXPECT_EQ(MyTesterObj::sClass->mInPlaceConstructor, &MyTesterObj::InPlaceConstruct);
}

TEST_F(TesterTypesTest, RecordMembersInOrder)
{
  // The record holds MyTesterObj members while MyTesterObj holds MyTesterRec ones, so these type
  // names also show that the circular reference was resolved.
  const MemberRow rows[] = {
      {u"mX", offsetof(MyTesterRec, mX), u"Float", 1, 0x0},
      {u"mY", offsetof(MyTesterRec, mY), u"Float", 1, 0x0},
      {u"mZ", offsetof(MyTesterRec, mZ), u"Float", 1, 0x0},
      {u"mTesterObjs", offsetof(MyTesterRec, mTesterObjs), u"MyTesterObj", 2, 0x4},
      {u"mDynRecTesterObjArray", offsetof(MyTesterRec, mDynRecTesterObjArray), u"MyTesterObj", 0, 0x0},
  };
  ExpectMembers(MyTesterRec::sRecord, rows, int32(std::size(rows)));
}

TEST_F(TesterTypesTest, ClassMembersInOrder)
{
  // The offsets follow the compiled class by themselves, but a new member needs a row at its place
  // in the table and a new count in RegistrationHappensOnce.
  const MemberRow rows[] = {
      {u"mByte", offsetof(MyTesterObj, mByte), u"Byte", 1, 0x0},
      {u"mPadByte", offsetof(MyTesterObj, mPadByte), u"Byte", 1, 0x0},
      {u"mChar", offsetof(MyTesterObj, mChar), u"Char", 1, 0x0},
      {u"mFloat", offsetof(MyTesterObj, mFloat), u"Float", 1, 0x0},
      {u"mInt", offsetof(MyTesterObj, mInt), u"Int", 1, 0x0},
      {u"mUInt", offsetof(MyTesterObj, mUInt), u"UInt", 1, 0x0},
      {u"mRec", offsetof(MyTesterObj, mRec), u"MyTesterRec", 1, 0x0},
      {u"mRecs", offsetof(MyTesterObj, mRecs), u"MyTesterRec", 3, 0x0},
      {u"mDynIntArray", offsetof(MyTesterObj, mDynIntArray), u"Int", 0, 0x0},
      {u"mDynStringArray", offsetof(MyTesterObj, mDynStringArray), u"String", 0, 0x0},
      {u"mOtherTesterObj", offsetof(MyTesterObj, mOtherTesterObj), u"MyTesterObj", 2, 0x0},
      {u"mNullObj", offsetof(MyTesterObj, mNullObj), u"MyTesterObj", 1, 0x0},
      {u"mDynTesterObjArray", offsetof(MyTesterObj, mDynTesterObjArray), u"MyTesterObj", 0, 0x0},
      {u"mDynTesterRecArray", offsetof(MyTesterObj, mDynTesterRecArray), u"MyTesterRec", 0, 0x0},
      {u"mString", offsetof(MyTesterObj, mString), u"String", 1, 0x0},
  };
  ExpectMembers(MyTesterObj::sClass, rows, int32(std::size(rows)));
}

TEST_F(TesterTypesTest, RegistrationHappensOnce)
{
  ZOClass* registered = MyTesterObj::sClass;
  // The suite's set-up has already registered the types, so this is a repeat call. It must keep
  // the same class object and add no members: a second append would give 30 instead of 15.
  ZFRegisterTesterTypes();
  EXPECT_EQ(MyTesterObj::sClass, registered);
  EXPECT_EQ(MyTesterObj::sClass->mMemberVars.GetLength(), 15);
}
