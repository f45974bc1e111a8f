// The reflection bootstrap: the built-in value records with their compiled sizes, their own
// serializers, and the records of curves, user functions and memory references made at
// start-up.
#include <gtest/gtest.h>

#include "foundation/io/StreamFormat.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"
#include "foundation/object/UserFunction.h"
#include "tests/common/ReflectionTestSupport.h"

namespace
{
// Finds a type by its registered name. The null container asks for a top-level object, so a type
// held by another object is not what this looks for.
ZODataType* TypeNamed(const ZChar* inName)
{
  return DynamicCast<ZODataType>(GetObject(ZUID(inName, 1), nullptr));
}

// The records belong to the whole process and are shared with other tests, so the tests here read
// them and write only to local values.
class BootstrapTest : public ::testing::Test
{
protected:
  void SetUp() override { ZTInitReflectionOnce(); }
};

TEST_F(BootstrapTest, BuiltInRecordsHaveTheCompiledSizes)
{
  // Sizes are in bytes, and an array counts as one member. ZCMatrix is therefore 64 bytes with one
  // member and ZCRect 16 bytes with two, while ZCParamBlock is registered with neither size nor
  // members.
  struct Case
  {
    const ZChar* name;
    ZORecord* record;
    uint32 size;
    int32 memberCount;
  } cases[] = {
      {u"ZCVector2", ZCVector2::sRecord, 8, 2},
      {u"ZCVector3", ZCVector3::sRecord, 12, 3},
      {u"ZCVector4", ZCVector4::sRecord, 16, 4},
      {u"ZCIntVector4", ZCIntVector4::sRecord, 16, 4},
      {u"ZCEulerRot", ZCEulerRot::sRecord, 12, 3},
      {u"ZCMatrix", ZCMatrix::sRecord, 64, 1},
      {u"ZCRect", ZCRect::sRecord, 16, 2},
      {u"ZCFloatColor", ZCFloatColor::sRecord, 16, 4},
      {u"ZCByteColor", ZCByteColor::sRecord, 4, 4},
      {u"ZCQuat", ZCQuat::sRecord, 16, 4},
      {u"ZCUserFunctionParam", ZCUserFunctionParam::sRecord, 24, 2},
      {u"ZCParamBlock", ZCParamBlock::sRecord, 0, 0},
  };
  for (const Case& c : cases)
  {
    // The trace needs narrow text. The names are plain ASCII, so converting them unit by unit
    // loses nothing.
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)).c_str());
    // Stops here on a null record, since the checks below follow the pointer.
    ASSERT_NE(c.record, nullptr);
    EXPECT_EQ(TypeNamed(c.name), c.record);  // a top-level object under its own name
    EXPECT_EQ(c.record->mSize, c.size);
    EXPECT_EQ(c.record->mMemberVars.GetLength(), c.memberCount);
    EXPECT_EQ(c.record->mClass, ZORecord::sClass);
    EXPECT_EQ(c.record->mParent, nullptr);
    for (int32 i = 0; i < c.record->mMemberVars.GetLength(); ++i)
    {
      // Edited under the record's own name (the bootstrap's own records have no section).
      EXPECT_EQ(c.record->mMemberVars[i].mEditorSection, c.record->mID);
    }
  }
  // Sixteen floats of 4 bytes make up the 64 bytes of the record.
  EXPECT_EQ(ZCMatrix::sRecord->mMemberVars[0].mArrayCount, 16);
  EXPECT_EQ(ZCRect::sRecord->mMemberVars[1].mDataType, ZCVector2::sRecord);
  // The second corner follows the 8 bytes of the first.
  EXPECT_EQ(ZCRect::sRecord->mMemberVars[1].mOffset, 8u);
}

TEST_F(BootstrapTest, ByteColorMembersAreBytesWithTheFullSliderRange)
{
  for (const ZCMemberVar& member : ZCByteColor::sRecord->mMemberVars)
  {
    EXPECT_EQ(member.mDataType, ZREFL_PRIM(Byte));
    EXPECT_EQ(member.mFlags, 0x20u);
    EXPECT_EQ(member.mMinSliderVal, 0.0f);
    // The slider covers what a byte can hold, where vector members get -10 to 10.
    EXPECT_EQ(member.mMaxSliderVal, 255.0f);
  }
  EXPECT_EQ(ZCVector2::sRecord->mMemberVars[0].mMinSliderVal, -10.0f);
  EXPECT_EQ(ZCVector2::sRecord->mMemberVars[0].mMaxSliderVal, 10.0f);
}

TEST_F(BootstrapTest, IntVectorMembersAreIntegersAsText)
{
  // Registered as integers, the members read and write as the numbers they hold.
  for (const ZCMemberVar& member : ZCIntVector4::sRecord->mMemberVars)
    EXPECT_EQ(member.mDataType, ZREFL_PRIM(Int));
  // 1 << 20 is 1048576. The same bits read as a float would be a number close to zero, so the text
  // below shows that the member is treated as an integer.
  ZCIntVector4 value(7, -3, 1 << 20, 0);
  ZUString text;
  ZORecord::MemberVarToString(text, &value, &ZCIntVector4::sRecord->mMemberVars[2], 0);
  EXPECT_EQ(text, u"1048576");
  // Member 1 is mY, which goes from -3 to 42. The 0 is the array index, for a member that is not
  // an array.
  ZORecord::SetMemberVarFromString(&value, &ZCIntVector4::sRecord->mMemberVars[1], 0, u"42");
  EXPECT_EQ(value.mY, 42);
}

TEST_F(BootstrapTest, CompactRecordsCarryTheirOwnSerializers)
{
  struct Case
  {
    ZORecord* record;
    ZFSerializeRecordFunc serializer;
  } cases[] = {
      {ZCVector3::sRecord, ZFSerializeVector3Record},
      {ZCEulerRot::sRecord, ZFSerializeEulerRotRecord},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.record->mRecordFlags, 0x10u);
    EXPECT_EQ(c.record->mSerializeRecord, c.serializer);
    // Starts as null, so the comparison below cannot pass unless Get has filled it in.
    ZFSerializeRecordFunc registered = nullptr;
    EXPECT_TRUE(sSerializeRecordOverrides.Get(c.record->mID, registered));
    EXPECT_EQ(registered, c.serializer);
  }
  // A record without an entry of its own gets the general serializer and no flags.
  EXPECT_EQ(ZCVector2::sRecord->mSerializeRecord, ZFSerializeRecord);
  EXPECT_EQ(ZCVector2::sRecord->mRecordFlags, 0u);
}

TEST_F(BootstrapTest, NeighbourRecordsAreMadeAtStartUp)
{
  // Looked up by their full registered names, in which the doubled ZC belongs to the name.
  for (const ZChar* name : {u"EInterpolationType", u"ZCMemberVarAndIndex", u"ZCAbsoluteMemoryReference",
                            u"ZCFloatInterpolationPoint", u"ZCFloatInterpolator", u"ZCFloatUserFunction",
                            u"ZCZCRectUserFunction", u"ZCZCQuatInterpolator", u"ZCZCByteColorUserFunction"})
  {
    EXPECT_NE(TypeNamed(name), nullptr);
  }
  // The vector takes 16 of the 24 bytes of this record, which leaves 8 for the member before it.
  EXPECT_EQ(ZCUserFunctionParam::sRecord->mMemberVars[1].mDataType, ZCVector4::sRecord);
}

TEST_F(BootstrapTest, ClassOfClassesIsItsOwnClassAndEverythingIsARoot)
{
  // The chain of classes ends in a loop and not in null: code that follows mClass upwards has to
  // stop at ZOClass.
  ZOObject* found = GetObject(ZUID(u"ZOClass", 1), nullptr);
  EXPECT_EQ(found, ZOClass::sClass);
  EXPECT_EQ(ZOClass::sClass->mClass, ZOClass::sClass);
  EXPECT_EQ(ZCVector3::sRecord->mClass, ZORecord::sClass);

  ZODataType* map = TypeNamed(u"Map");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->mPrimitiveDataType, 14);
  // The size has to be that of the compiled map, since members of this type are laid out with it.
  EXPECT_EQ(map->mSize, uint32(sizeof(ZUIDToIndexMap)));
  EXPECT_EQ(TypeNamed(u"FunctionTable")->mPrimitiveDataType, 12);
  // A function table member is one pointer wide, so its size depends on the platform.
  EXPECT_EQ(TypeNamed(u"FunctionTable")->mSize, uint32(sizeof(void*)));

  // Everything the bootstrap made is a root (other tests may have added objects since).
  ZOObject* const made[] = {ZCQuat::sRecord, ZCVector2::sRecord, TypeNamed(u"ZCZCRectUserFunction"),
                            TypeNamed(u"EInterpolationType"), ZOMovedObjectLocator::sClass};
  // A sample of each kind: value records, a user function's record, an enumeration and a class.
  for (ZOObject* object : made)
  {
    EXPECT_TRUE(object->IsAnyFlags(EOF_IsRoot));
  }
}
}  // namespace
