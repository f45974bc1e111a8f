// Absolute memory references: resolving a member chain, text form, comparison, registration.
#include "foundation/object/AbsoluteMemoryReference.h"
#include "tests/common/MemberVarTestTypes.h"

#include <gtest/gtest.h>

namespace
{

// Each test starts with its own holder, whose array holds 10, 20 and 30. Type registration runs
// once for the suite, before any test asks a record for its members.
class AbsRefTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterMemberVarTestTypesOnce(); }

  void SetUp() override
  {
    mHolder = ZTMake<ZTHolder>(u"Holder");
    mHolder->mInner.mValues.Append(10);
    mHolder->mInner.mValues.Append(20);
    mHolder->mInner.mValues.Append(30);
    mHolder->mValue = 5;
  }

  static ZCMemberVar* Member(ZORecord* inRecord, const ZChar* inName)
  {
    return inRecord->GetMemberVar(ZUID(inName, 1));
  }

  // holder.mInner.mValues[index]
  ZCAbsoluteMemoryReference ToValue(int32 inIndex) const
  {
    // The step into mInner has no index, written as -1. Only the last step carries inIndex, so
    // ToValue(-1) names the array itself.
    ZCAbsoluteMemoryReference ref(mHolder);
    ref.AddMemberVar(Member(ZTHolder::sClass, u"mInner"), -1);
    ref.AddMemberVar(Member(ZTInner::sRecord, u"mValues"), inIndex);
    return ref;
  }

  ZTHolder* mHolder = nullptr;
};

TEST_F(AbsRefTest, ResolvesThroughTheChain)
{
  EXPECT_EQ(ToValue(1).GetAddress(), &mHolder->mInner.mValues[1]);
  // The address of the array object, not that of its first element.
  EXPECT_EQ(ToValue(-1).GetAddress(), &mHolder->mInner.mValues);
  // At or past the array's length there is no element.
  EXPECT_EQ(ToValue(3).GetAddress(), nullptr);
  // Index 2 was valid until now. The reference is checked against the array's current length when
  // asked, not when it was built.
  mHolder->mInner.mValues.RemoveLast();
  EXPECT_EQ(ToValue(2).GetAddress(), nullptr);

  // Without steps the reference is to the object itself, and without an object there is no
  // address.
  ZCAbsoluteMemoryReference self(mHolder);
  EXPECT_EQ(self.GetAddress(), mHolder);
  EXPECT_EQ(ZCAbsoluteMemoryReference().GetAddress(), nullptr);
}

TEST_F(AbsRefTest, ComparesObjectStepsAndIndices)
{
  EXPECT_TRUE(ToValue(1) == ToValue(1));
  EXPECT_FALSE(ToValue(1) == ToValue(2));
  ZCAbsoluteMemoryReference shorter(mHolder);
  shorter.AddMemberVar(Member(ZTHolder::sClass, u"mInner"), -1);
  EXPECT_FALSE(shorter == ToValue(1));
  ZCAbsoluteMemoryReference elsewhere = ToValue(1);
  // The same steps and index on another holder: the object is part of the comparison.
  elsewhere.mObject = ZTMake<ZTHolder>(u"Holder");
  EXPECT_FALSE(elsewhere == ToValue(1));
}

TEST_F(AbsRefTest, TextShowsIndicesOnlyForArrays)
{
  ZUString text;
  ToValue(2).GetAsText(text);
  EXPECT_EQ(ZTText(text), u"Object '" + ZTText(mHolder->GetFullPath()) + u"' in mv: mInner.mValues[ 2 ]");
  ZCAbsoluteMemoryReference single(mHolder);
  single.AddMemberVar(Member(ZTHolder::sClass, u"mValue"), -1);
  // The text still holds the previous result, so GetAsText must replace it and not append.
  single.GetAsText(text);
  EXPECT_EQ(ZTText(text), u"Object '" + ZTText(mHolder->GetFullPath()) + u"' in mv: mValue");
  ZCAbsoluteMemoryReference fixed(mHolder);
  fixed.AddMemberVar(Member(ZTHolder::sClass, u"mFixedItems"), 1);
  fixed.GetAsText(text);
  EXPECT_EQ(ZTText(text), u"Object '" + ZTText(mHolder->GetFullPath()) + u"' in mv: mFixedItems[ 1 ]");
}

TEST_F(AbsRefTest, RecordsMatchTheCompiledLayout)
{
  // These two must stop the test on failure, because the pointers are followed below.
  ASSERT_NE(ZCMemberVarAndIndex::sRecord, nullptr);
  ASSERT_NE(ZCAbsoluteMemoryReference::sRecord, nullptr);
  EXPECT_EQ(ZCMemberVarAndIndex::sRecord->mSize, sizeof(ZCMemberVarAndIndex));
  EXPECT_EQ(ZCAbsoluteMemoryReference::sRecord->mSize, sizeof(ZCAbsoluteMemoryReference));
  EXPECT_TRUE(ZCMemberVarAndIndex::ZReflCheckMembers(ZCMemberVarAndIndex::sRecord));
  EXPECT_TRUE(ZCAbsoluteMemoryReference::ZReflCheckMembers(ZCAbsoluteMemoryReference::sRecord));
}

using AbsRefDeathTest = AbsRefTest;

// GoogleTest runs suites whose names end in DeathTest ahead of the others, which is why the
// fixture has a second name. The pattern matches the parameter name in the assertion text.
TEST_F(AbsRefDeathTest, NullMemberAsserts)
{
  ZCAbsoluteMemoryReference ref(mHolder);
  EXPECT_DEATH(ref.AddMemberVar(nullptr, 0), "inMV");
}

}  // namespace
