// Computed sizes of the type objects against the compiled layout, the primitive types, and the
// size rule for records made at run time.
#include "tests/common/ReflectionTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{

// The test types are registered once for the suite, and the type objects stay shared between
// tests. Records made by a test get a ZTUniqueID name, so they do not collide with these or with
// each other.
class TypeSizeTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterTestTypesOnce(); }
};

struct BootstrapTypeCase
{
  const char* mName;
  ZORecord* (*mType)();
  size_t mCompiledSize;
  bool (*mCheckMembers)(ZORecord*);
};

// The cast is needed because a lambda converts only to a function pointer with its own return
// type; without it the lambda would return ZOClass* and not fit mType. RECORD_CASE does without,
// as sRecord is already a ZORecord*.
#define CLASS_CASE(T)                                                                     \
  {                                                                                       \
#T, [] { return static_cast<ZORecord*>(T::sClass); }, sizeof(T), T::ZReflCheckMembers \
  }
#define RECORD_CASE(T)                                             \
  {                                                                \
#T, [] { return T::sRecord; }, sizeof(T), T::ZReflCheckMembers \
  }

TEST_F(TypeSizeTest, EveryBootstrapTypeHasItsCompiledSizeAndOffsets)
{
  const BootstrapTypeCase cases[] = {
      CLASS_CASE(ZOObject),
      CLASS_CASE(ZODataType),
      CLASS_CASE(ZOEnum),
      CLASS_CASE(ZORecord),
      CLASS_CASE(ZOClass),
      CLASS_CASE(ZOContainer),
      CLASS_CASE(ZOMovedObjectLocator),
      RECORD_CASE(ZCMemberVar),
      RECORD_CASE(ZCGarbageCollectionOffset),
      RECORD_CASE(ZCEnumElement),
      // Test types built with the same declaration lists: nested records, fixed and dynamic
      // arrays, a parent with a tail the child can reuse.
      RECORD_CASE(ZTPair),
      CLASS_CASE(ZTNode),
      CLASS_CASE(ZTDerivedNode),
      CLASS_CASE(ZTOther),
      CLASS_CASE(ZTTarget),
  };
  for (const BootstrapTypeCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORecord* type = c.mType();
    ASSERT_NE(type, nullptr);
    // mSize is read before CalcSize is called, because CalcSize stores its result there, as
    // MakeRecord relies on; in the other order a wrong stored size would go unnoticed.
    EXPECT_EQ(type->mSize, c.mCompiledSize);
    EXPECT_EQ(type->CalcSize(), c.mCompiledSize);
    EXPECT_TRUE(c.mCheckMembers(type));
  }
}

TEST_F(TypeSizeTest, ParamBlockIsEmpty)
{
  // An empty C++ struct has sizeof 1, but as a base it adds no bytes to a parameter block.
  EXPECT_EQ(ZCParamBlock::sRecord->mSize, 0u);
  EXPECT_EQ(ZCParamBlock::sRecord->mMemberVars.GetLength(), 0);
}

TEST_F(TypeSizeTest, ObjectHeaderMembersSitWhereTheCompilerPutThem)
{
  const ZUArray<ZCMemberVar>& members = ZOObject::sClass->mMemberVars;
  // The exact count guards the fixed indexes below, which follow the order of registration; a
  // member added to the header has to be reflected here.
  ASSERT_EQ(members.GetLength(), 10);
  EXPECT_EQ(members[0].mOffset, 0u);
  // The hidden function table pointer is listed as a member of its own, so it takes offset 0 and
  // the declared members come after it.
  EXPECT_EQ(members[0].mDataType, ZODataType::GetPrimitiveType(ZODataType::EPDT_FunctionTable));
  EXPECT_EQ(members[4].mOffset, offsetof(ZOObject, mAbsoluteContainer));
  EXPECT_EQ(members[4].mDataType, ZOContainer::sClass);
  EXPECT_EQ(members[4].mFlags, 3u);
  EXPECT_EQ(members[9].mOffset, offsetof(ZOObject, mTemplate));
  EXPECT_EQ(members[9].mFlags, 0u);
  // The bootstrap registers these in its own order, not the order they are declared in.
  const ZUArray<ZCMemberVar>& memberVarMembers = ZCMemberVar::sRecord->mMemberVars;
  ASSERT_EQ(memberVarMembers.GetLength(), 10);
  EXPECT_EQ(memberVarMembers[3].mID, ZUID(u"mArrayCount", 1));
  EXPECT_EQ(memberVarMembers[3].mOffset, offsetof(ZCMemberVar, mArrayCount));
  const ZCMemberVar& target = ZOMovedObjectLocator::sClass->mMemberVars[0];
  EXPECT_EQ(target.mEditorSection, ZUID(u"ZOMovedObjectLocator", 1));
  EXPECT_EQ(target.mMinSliderVal, -10.0f);
  EXPECT_EQ(target.mMaxSliderVal, 10.0f);
}

TEST_F(TypeSizeTest, PrimitiveTypesHaveTheirCodesNamesAndTargetSizes)
{
  struct PrimitiveCase
  {
    const ZChar* mName;
    int32 mCode;
    uint32 mSize;
  };
  const PrimitiveCase cases[] = {
      {u"Byte", 0, 1},
      {u"Short", 1, 2},
      {u"Word", 2, 2},
      {u"Char", 3, 2},
      {u"Bool", 4, 4},
      {u"Int", 5, 4},
      {u"UInt", 6, 4},
      {u"Float", 7, 4},
      {u"Double", 8, 8},
      {u"QWord", 9, 8},
      {u"String", 10, sizeof(ZUString)},
      {u"ID", 11, sizeof(ZUID)},
      {u"FunctionTable", 12, sizeof(void*)},
      {u"PtrMirror", 13, sizeof(void*)},
      {u"Map", 14, sizeof(ZUMap<ZUID, int32>)},
  };
  for (const PrimitiveCase& c : cases)
  {
    // The cast is unchecked; the mClass check below is what shows that the name led to a primitive
    // type. Name and code must both give the same object.
    ZODataType* type = static_cast<ZODataType*>(GetObject(ZUID(c.mName, 1), nullptr));
    ASSERT_NE(type, nullptr) << c.mCode;
    EXPECT_EQ(type, ZODataType::GetPrimitiveType(c.mCode));
    EXPECT_EQ(type->mClass, ZODataType::sClass);
    EXPECT_EQ(type->mPrimitiveDataType, c.mCode);
    EXPECT_EQ(type->mSize, c.mSize) << c.mCode;
  }
}

TEST_F(TypeSizeTest, BootstrapLeavesRootTypeObjectsFindableByName)
{
  EXPECT_EQ(GetObject(ZUID(u"ZOClass", 1), nullptr), ZOClass::sClass);
  EXPECT_EQ(ZOClass::sClass->mClass, ZOClass::sClass);
  EXPECT_EQ(ZCMemberVar::sRecord->mClass, ZORecord::sClass);
  EXPECT_EQ(ZOContainer::sClass->mClass, ZOClass::sClass);
  ZOObject* const bootstrapObjects[] = {ZOObject::sClass, ZOClass::sClass, ZOContainer::sClass,
                                        ZCParamBlock::sRecord,
                                        ZODataType::GetPrimitiveType(ZODataType::EPDT_Map)};
  for (ZOObject* object : bootstrapObjects)
  {
    EXPECT_TRUE(object->IsAnyFlags(EOF_IsRoot));
    EXPECT_TRUE(object->IsAnyFlags(EOF_IsPostLoaded));
  }
  // Records and classes are also in the old generation; primitive types only become roots.
  EXPECT_TRUE(ZOClass::sClass->IsAnyFlags(EOF_IsOldGeneration));
  EXPECT_FALSE(ZODataType::GetPrimitiveType(ZODataType::EPDT_Int)->IsAnyFlags(EOF_IsOldGeneration));
  EXPECT_EQ(ZOClass::sClass->mInPlaceConstructor, &ZOClass::InPlaceConstruct);
}

TEST_F(TypeSizeTest, TypesAreFoundByPathOnlyAsTheirKind)
{
  EXPECT_EQ(ZFFindClass(u"ZOContainer"), ZOContainer::sClass);
  EXPECT_EQ(ZFFindRecord(u"ZCMemberVar"), ZCMemberVar::sRecord);
  EXPECT_EQ(ZFFindRecord(u"ZOClass"), ZOClass::sClass);  // a class is a record too
  // A lookup by path also checks the kind. ZCMemberVar exists, but its class is ZORecord, so
  // asking for a class gives null; Int is a primitive type and fails in the same way.
  EXPECT_EQ(ZFFindClass(u"ZCMemberVar"), nullptr);
  EXPECT_EQ(ZFFindClass(u"Int"), nullptr);
}

// Size rule for records made at run time: the largest member end (or the parent's size),
// rounded up to the largest alignment of the chain.
struct MemberSpec
{
  int32 mCode;  // primitive code, or -1 for a class reference
  uint32 mOffset;
  // 1 is a single value, more a fixed array, and 0 a dynamic array, which takes the size of the
  // array object instead of its elements.
  int32 mArrayCount;
};

struct SizeRuleCase
{
  const char* mName;
  MemberSpec mParentMembers[3];
  // The unused entries are zero, which would read as a dynamic array of Byte at offset 0, so the
  // count decides what MakeRecord adds.
  int32 mNumParentMembers;
  MemberSpec mMembers[3];
  int32 mNumMembers;
  uint32 mExpectedSize;
};

ZORecord* MakeRecord(ZORecord* inParent, const MemberSpec* inMembers, int32 inCount)
{
  ZORecord* record = ZFCreateRecordType(ZTUniqueID(u"SizeRuleRecord"), inParent, nullptr, 0);
  for (int32 i = 0; i < inCount; ++i)
  {
    // A negative code stands for ZOObject::sClass; the case with -1 counts on it taking one
    // pointer, 8 bytes at offset 8.
    ZODataType* type = inMembers[i].mCode < 0 ? static_cast<ZODataType*>(ZOObject::sClass)
                                              : ZODataType::GetPrimitiveType(inMembers[i].mCode);
    ZFAddMemberVar(record, inMembers[i].mOffset, u"mMember", type, 0, inMembers[i].mArrayCount,
                   ZReflMemberOptions());
  }
  // Runs after the last member is added and leaves the size in mSize, which the callers read. A
  // parent is made by an earlier call, so its size is ready when the child is computed.
  record->CalcSize();
  return record;
}

TEST_F(TypeSizeTest, RecordSizeFollowsTheCompiledLayoutRule)
{
  using P = ZODataType;
  // Two cases traced. Short then Byte ends at 2 + 1 = 3 and rounds up to alignment 2, giving 4. In
  // the tail case the parent ends at 17 and rounds to 24; the child's Byte at 17 ends at 18,
  // inside that padding, so the size stays 24.
  const SizeRuleCase cases[] = {
      {"QWord then Int rounds to 16", {}, 0, {{P::EPDT_QWord, 0, 1}, {P::EPDT_Int, 8, 1}}, 2, 16},
      // On a 32-bit target this stayed 12; with 8-byte alignment of Double it is 16.
      {"Double then Int rounds to 16", {}, 0, {{P::EPDT_Double, 0, 1}, {P::EPDT_Int, 8, 1}}, 2, 16},
      {"three Ints stay 12", {}, 0, {{P::EPDT_Int, 0, 3}}, 1, 12},
      {"three Bytes stay 3", {}, 0, {{P::EPDT_Byte, 0, 3}}, 1, 3},
      {"Short then Byte rounds to 4", {}, 0, {{P::EPDT_Short, 0, 1}, {P::EPDT_Byte, 2, 1}}, 2, 4},
      {"Int then class reference", {}, 0, {{P::EPDT_Int, 0, 1}, {-1, 8, 1}}, 2, 16},
      {"dynamic array is three words", {}, 0, {{P::EPDT_Byte, 0, 0}}, 1, sizeof(ZUArray<uint8>)},
      {"fixed Float array", {}, 0, {{P::EPDT_Float, 0, 16}}, 1, 64},
      {"parent with QWord rounds the child", {{P::EPDT_QWord, 0, 1}}, 1, {{P::EPDT_Int, 8, 1}}, 1, 16},
      {"child reuses the parent's tail",
       {{P::EPDT_Int, 0, 1}, {P::EPDT_QWord, 8, 1}, {P::EPDT_Byte, 16, 1}},
       3,
       {{P::EPDT_Byte, 17, 1}},
       1,
       24},
      {"child without members keeps the parent's size", {{P::EPDT_Int, 0, 3}}, 1, {}, 0, 12},
  };
  for (const SizeRuleCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORecord* parent =
        c.mNumParentMembers > 0 ? MakeRecord(nullptr, c.mParentMembers, c.mNumParentMembers) : nullptr;
    ZORecord* record = MakeRecord(parent, c.mMembers, c.mNumMembers);
    EXPECT_EQ(record->mSize, c.mExpectedSize);
  }
}

TEST_F(TypeSizeTest, InterfaceFunctionTablesAreFoundAndRestored)
{
  ZTTarget* target = static_cast<ZTTarget*>(
      ZFCreateObject(ZTTarget::sClass, ZTUniqueID(u"Target"), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
  target->mHitPoints = 17;
  ZORecord* hittable = ZFFindRecord(u"ZTIHittable");
  ASSERT_NE(hittable, nullptr);

  ZTIHittable* expected = target;
  // Makes sure the interface part has an address of its own; if it were equal to the object's
  // start, the checks below could not tell the two apart.
  EXPECT_NE(static_cast<void*>(expected), static_cast<void*>(target));
  EXPECT_EQ(ZFGetInterfacePointer(target, hittable), static_cast<void*>(expected));
  // ZCMemberVar is not an interface of ZTTarget, and the result is then the object's own address,
  // not null.
  EXPECT_EQ(ZFGetInterfacePointer(target, ZCMemberVar::sRecord), static_cast<void*>(target));
  EXPECT_EQ(ZFGetInterfacePointer(nullptr, hittable), nullptr);

  // After a raw copy wiped them, both function tables come back.
  ZFMemZero(target, sizeof(void*));
  // The cast moves the address to the interface part, so this clears the second table; the line
  // before cleared the one at the object's start.
  ZFMemZero(static_cast<ZTIHittable*>(target), sizeof(void*));
  ZOObject::RestoreFunctionTables(target, ZTTarget::sClass);
  // A call through the restored interface table, which also shows that the object's data was left
  // alone: 17 was set before the wipe.
  EXPECT_EQ(static_cast<ZTIHittable*>(target)->GetHitPoints(), 17);
  EXPECT_EQ(ZTTarget::sClass->mVirtualFunctionTableTable.GetLength(), 2);
}

TEST_F(TypeSizeTest, ClassTakesOnePointerInsideARecord)
{
  EXPECT_EQ(ZTNode::sClass->GetCalcdSizeInRecord(), sizeof(void*));
  EXPECT_EQ(ZTNode::sClass->GetSize(), sizeof(ZTNode));
  // A record member takes the record's whole size.
  EXPECT_EQ(ZTPair::sRecord->GetCalcdSizeInRecord(), sizeof(ZTPair));
}

TEST_F(TypeSizeTest, RecordSizeIsComputedOnFirstUse)
{
  const MemberSpec members[] = {{ZODataType::EPDT_Int, 0, 2}};
  ZORecord* record = MakeRecord(nullptr, members, 1);
  // MakeRecord has already computed the size, so it is set back to 0, the state in which GetSize
  // computes and stores it. Two Ints give 2 * 4 = 8.
  record->mSize = 0;
  EXPECT_EQ(record->GetSize(), 8u);
  EXPECT_EQ(record->mSize, 8u);

  // A class with no members of its own is as large as its parent, never 0 bytes.
  ZOClass* bare = ZFCreateClassType(ZTUniqueID(u"BareClass"), ZTNode::sClass, nullptr, 0);
  EXPECT_EQ(bare->GetSize(), sizeof(ZTNode));
  ZOObject* object = ZFCreateObject(bare, ZTUniqueID(u"Bare"), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  EXPECT_EQ(object->mClass, bare);
  EXPECT_TRUE(object->IsOfClass(ZTNode::sClass));
}

TEST_F(TypeSizeTest, MemberWithoutTypeCannotBeSized)
{
  ZORecord* record = ZFCreateRecordType(ZTUniqueID(u"UntypedRecord"), nullptr, nullptr, 0);
  // A null type is accepted when the member is added; the failure comes only once CalcSize needs
  // the type's size. EXPECT_DEATH runs the call in a child process, so the test program goes on.
  ZFAddMemberVar(record, 0, u"mMissing", nullptr, 0, 1, ZReflMemberOptions());
  EXPECT_DEATH(record->CalcSize(), "dataType");
}

}  // namespace
