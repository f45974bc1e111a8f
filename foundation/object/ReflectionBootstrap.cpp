// The reflection bootstrap: the type objects that describe the type objects themselves and the
// primitive types, built in code before anything can be loaded from data.
#include "foundation/object/Reflection.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/AbsoluteMemoryReference.h"
#include "foundation/object/ObjectModelPending.h"
#include "foundation/object/UserFunction.h"

#include <cstddef>
#include <new>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Builds in code the type objects that describe the reflection system's own classes and records,
// the primitive types, and the math and colour records. ZFRegisterBuiltInTypes drives it in
// stages: raw type objects first, then the links between them, the primitives, the members, the
// table-driven math records, and last the records built over those. The stages hand results on
// through static pointers (sClass, sRecord, sPrimitiveTypes), so a stage may read only what an
// earlier one has stored. ZFForgetBuiltInTypes sets those same pointers back to null.
ZORecord* ZCVector2::sRecord = nullptr;
ZORecord* ZCVector3::sRecord = nullptr;
ZORecord* ZCVector4::sRecord = nullptr;
ZORecord* ZCIntVector4::sRecord = nullptr;
ZORecord* ZCEulerRot::sRecord = nullptr;
ZORecord* ZCMatrix::sRecord = nullptr;
ZORecord* ZCRect::sRecord = nullptr;
ZORecord* ZCFloatColor::sRecord = nullptr;
ZORecord* ZCByteColor::sRecord = nullptr;
ZORecord* ZCQuat::sRecord = nullptr;

// Type objects of the bootstrap live in zeroed memory from the memory manager, like every
// other reflected object.
template <class T, class... Args>
static T* ZFNewBootstrapType(const ZChar* inName, Args... inArgs)
{
  void* memory = ZFAlloc(static_cast<int32>(sizeof(T)), 8);
  // Zeroing has to come before the placement new; done afterwards it would wipe what the
  // constructor wrote.
  ZFMemZero(memory, sizeof(T));
  return new (memory) T(ZUID(inName, 1), inArgs...);
}

// The computed sizes must be the compiled ones, or every offset the data gives is wrong.
#define ZREFL_ASSERT_CLASS_SIZE(T)  ZFAssert(sizeof( T ) == T::sClass->mSize)
// Dereferences T::sRecord, so it may be used only once that pointer is set and the record's size
// has been computed.
#define ZREFL_ASSERT_RECORD_SIZE(T) ZFAssert(sizeof( T ) == T::sRecord->mSize)

namespace
{
// One member of a built-in record: the compiled structures are plain math types, so their
// members are listed here with offsetof.
struct BuiltInMember
{
  const ZChar* mName;
  uint32 mOffset;
  // 1 for a plain member. ZCMatrix describes all its elements with a single entry whose count is
  // 16.
  int32 mArrayCount;
};

// One table row per record. Member type, flags and slider range are held once per row, so a record
// fits here only if all its members share them.
struct BuiltInRecord
{
  const ZChar* mName;
  // Address of the static pointer rather than its value, so the registration loop can store the
  // finished record through it.
  ZORecord** mRecord;
  uint32 mRecordFlags;
  ZFSerializeRecordFunc mSerializer;  // own serializer, or null
  // Null means the members are ZCVector2s, which the registration loop fills in.
  ZODataType* mMemberType;
  uint32 mMemberFlags;
  float mMin;
  float mMax;
  // Four slots bound the table: a record with a fifth separate member needs a larger array here.
  BuiltInMember mMembers[4];
  // Must equal the number of entries filled in above. A larger count would register an empty slot
  // with a null name, and a smaller one would silently drop members.
  int32 mMemberCount;
};
}  // namespace

#define ZREFL_OFFSET(T, m) static_cast<uint32>(offsetof(T, m))

static void ZFRegisterBuiltInRecords()
{
  // The primitive types must exist by now; ZFRegisterBuiltInTypes creates them before it calls
  // this function.
  ZODataType* const floatType = ZREFL_PRIM(Float);
  ZODataType* const intType = ZREFL_PRIM(Int);
  // ZCRect's members are ZCVector2s: its row is completed once ZCVector2 exists.
  BuiltInRecord records[] = {
      {u"ZCVector2",
       &ZCVector2::sRecord,
       0,
       nullptr,
       floatType,
       0,
       -10.0f,
       10.0f,
       {{u"mX", ZREFL_OFFSET(ZCVector2, mX), 1}, {u"mY", ZREFL_OFFSET(ZCVector2, mY), 1}},
       2},
      {u"ZCVector3",
       &ZCVector3::sRecord,
       0x10,
       ZFSerializeVector3Record,
       floatType,
       0,
       -10.0f,
       10.0f,
       {{u"mX", ZREFL_OFFSET(ZCVector3, mX), 1},
        {u"mY", ZREFL_OFFSET(ZCVector3, mY), 1},
        {u"mZ", ZREFL_OFFSET(ZCVector3, mZ), 1}},
       3},
      {u"ZCVector4",
       &ZCVector4::sRecord,
       0,
       nullptr,
       floatType,
       0,
       -10.0f,
       10.0f,
       {{u"mX", ZREFL_OFFSET(ZCVector4, mX), 1},
        {u"mY", ZREFL_OFFSET(ZCVector4, mY), 1},
        {u"mZ", ZREFL_OFFSET(ZCVector4, mZ), 1},
        {u"mW", ZREFL_OFFSET(ZCVector4, mW), 1}},
       4},
      // Integers: the same stored bytes as floats, but shown and parsed as the numbers they are.
      {u"ZCIntVector4",
       &ZCIntVector4::sRecord,
       0,
       nullptr,
       intType,
       0,
       -10.0f,
       10.0f,
       {{u"mX", ZREFL_OFFSET(ZCIntVector4, mX), 1},
        {u"mY", ZREFL_OFFSET(ZCIntVector4, mY), 1},
        {u"mZ", ZREFL_OFFSET(ZCIntVector4, mZ), 1},
        {u"mW", ZREFL_OFFSET(ZCIntVector4, mW), 1}},
       4},
      {u"ZCEulerRot",
       &ZCEulerRot::sRecord,
       0x10,
       ZFSerializeEulerRotRecord,
       intType,
       0,
       -10.0f,
       10.0f,
       {{u"mPitch", ZREFL_OFFSET(ZCEulerRot, mPitch), 1},
        {u"mYaw", ZREFL_OFFSET(ZCEulerRot, mYaw), 1},
        {u"mRoll", ZREFL_OFFSET(ZCEulerRot, mRoll), 1}},
       3},
      {u"ZCMatrix",
       &ZCMatrix::sRecord,
       0,
       nullptr,
       floatType,
       0,
       -10.0f,
       10.0f,
       {{u"mElements", ZREFL_OFFSET(ZCMatrix, mElements), 16}},
       1},
      {u"ZCRect",
       &ZCRect::sRecord,
       0,
       nullptr,
       nullptr,
       0,
       -10.0f,
       10.0f,
       {{u"mTopLeft", ZREFL_OFFSET(ZCRect, mTopLeft), 1}, {u"mBottomRight", ZREFL_OFFSET(ZCRect, mBottomRight), 1}},
       2},
      {u"ZCFloatColor",
       &ZCFloatColor::sRecord,
       0,
       nullptr,
       floatType,
       0,
       -10.0f,
       10.0f,
       {{u"mR", ZREFL_OFFSET(ZCFloatColor, mR), 1},
        {u"mG", ZREFL_OFFSET(ZCFloatColor, mG), 1},
        {u"mB", ZREFL_OFFSET(ZCFloatColor, mB), 1},
        {u"mA", ZREFL_OFFSET(ZCFloatColor, mA), 1}},
       4},
      {u"ZCByteColor",
       &ZCByteColor::sRecord,
       0,
       nullptr,
       ZREFL_PRIM(Byte),
       0x20,
       0.0f,
       255.0f,
       {{u"mR", ZREFL_OFFSET(ZCByteColor, mR), 1},
        {u"mG", ZREFL_OFFSET(ZCByteColor, mG), 1},
        {u"mB", ZREFL_OFFSET(ZCByteColor, mB), 1},
        {u"mA", ZREFL_OFFSET(ZCByteColor, mA), 1}},
       4},
      {u"ZCQuat",
       &ZCQuat::sRecord,
       0,
       nullptr,
       floatType,
       0,
       -10.0f,
       10.0f,
       {{u"mX", ZREFL_OFFSET(ZCQuat, mX), 1},
        {u"mY", ZREFL_OFFSET(ZCQuat, mY), 1},
        {u"mZ", ZREFL_OFFSET(ZCQuat, mZ), 1},
        {u"mW", ZREFL_OFFSET(ZCQuat, mW), 1}},
       4},
  };
  // Row order matters: ZCVector2 comes before ZCRect because ZCRect's member type is read from
  // ZCVector2::sRecord, which is stored at the end of ZCVector2's own pass.
  for (BuiltInRecord& row : records)
  {
    // The same id keys the serializer override and the record, which is how the two are matched.
    const ZUID id(row.mName, 1);
    // The override map is where record creation finds a record's own serializer.
    if (row.mSerializer)
      sSerializeRecordOverrides.Set(id, row.mSerializer);
    // Must follow the override entry above, as a serializer entered after creation would not be
    // found by it.
    ZORecord* record = ZFCreateRecordType(id, nullptr, nullptr, row.mRecordFlags);
    // Resolved here and not in the table, because ZCVector2::sRecord is still null on a first run
    // when the table is built. For ZCRect the row holds null, so both corners get the ZCVector2
    // record; ZCVector2 itself names floatType and never reads its own unset pointer.
    ZODataType* memberType = row.mMemberType ? row.mMemberType : ZCVector2::sRecord;
    for (int32 i = 0; i < row.mMemberCount; ++i)
    {
      const BuiltInMember& member = row.mMembers[i];
      // The record's name doubles as the section of its members. For ZCByteColor this runs four
      // times with a slider from 0 to 255; for ZCMatrix it runs once, with array count 16 and a
      // slider from -10 to 10.
      ZFAddMemberVar(record, member.mOffset, member.mName, memberType, row.mMemberFlags, member.mArrayCount,
                     ZReflMemberOptions().Section(row.mName).Slider(row.mMin, row.mMax));
    }
    // Size and collection offsets are worked out only after the member loop, so that they cover
    // the full member list, and before the pointer is published for later rows to use.
    record->CalcSize();
    record->BuildGarbageCollectionOffsets();
    *row.mRecord = record;
  }
  // The comparison with the compiled sizes happens only while gIsRunning is set. A row added to
  // the table needs its own line here and an entry in ZFForgetBuiltInTypes.
  if (gIsRunning)
  {
    ZREFL_ASSERT_RECORD_SIZE(ZCVector2);
    ZREFL_ASSERT_RECORD_SIZE(ZCVector3);
    ZREFL_ASSERT_RECORD_SIZE(ZCVector4);
    ZREFL_ASSERT_RECORD_SIZE(ZCIntVector4);
    ZREFL_ASSERT_RECORD_SIZE(ZCEulerRot);
    ZREFL_ASSERT_RECORD_SIZE(ZCMatrix);
    ZREFL_ASSERT_RECORD_SIZE(ZCRect);
    ZREFL_ASSERT_RECORD_SIZE(ZCFloatColor);
    ZREFL_ASSERT_RECORD_SIZE(ZCByteColor);
    ZREFL_ASSERT_RECORD_SIZE(ZCQuat);
  }
}

// The records of the neighbouring parts: curves and user functions over the value types
// above, and absolute memory references.
static void ZFRegisterValueRecords()
{
  // Called after the math and colour records are in place, since most of the registrations below
  // are for those types. ZCIntVector4 and ZCMatrix have no user function registration here.
  ZFRegisterUserFunctionEnums();
  ZFRegisterUserFunctionParamType();
  ZFRegisterAbsoluteMemoryReferenceTypes();
  ZFRegisterFloatUserFunctionTypes();
  ZFRegisterZCFloatColorUserFunctionTypes();
  ZFRegisterZCByteColorUserFunctionTypes();
  ZFRegisterZCVector2UserFunctionTypes();
  ZFRegisterZCVector3UserFunctionTypes();
  ZFRegisterZCVector4UserFunctionTypes();
  ZFRegisterZCEulerRotUserFunctionTypes();
  ZFRegisterZCQuatUserFunctionTypes();
  ZFRegisterZCRectUserFunctionTypes();
}

// The order of the steps is the contract here: nearly every statement reads static pointers that
// earlier ones assigned.
void ZFRegisterBuiltInTypes()
{
  // The type objects of the reflection system, each stored in its static pointer.
  ZOObject::sClass = ZFNewBootstrapType<ZOClass>(u"ZOObject", static_cast<ZOClass*>(nullptr));
  // The second argument is the parent class, read from its static pointer at this moment, so
  // parents must be created first. Moved above its parent, a class would be given a null parent
  // without any error.
  ZODataType::sClass = ZFNewBootstrapType<ZOClass>(u"ZODataType", ZOObject::sClass);
  ZCMemberVar::sRecord = ZFNewBootstrapType<ZORecord>(u"ZCMemberVar", static_cast<ZORecord*>(nullptr));
  ZCParamBlock::sRecord = ZFNewBootstrapType<ZORecord>(u"ZCParamBlock", static_cast<ZORecord*>(nullptr));
  ZCGarbageCollectionOffset::sRecord =
      ZFNewBootstrapType<ZORecord>(u"ZCGarbageCollectionOffset", static_cast<ZORecord*>(nullptr));
  ZOEnum::sClass = ZFNewBootstrapType<ZOClass>(u"ZOEnum", ZODataType::sClass);
  ZCEnumElement::sRecord = ZFNewBootstrapType<ZORecord>(u"ZCEnumElement", static_cast<ZORecord*>(nullptr));
  ZORecord::sClass = ZFNewBootstrapType<ZOClass>(u"ZORecord", ZODataType::sClass);
  // Completes the longest chain: ZOClass derives from ZORecord, ZORecord from ZODataType, and
  // ZODataType from ZOObject.
  ZOClass::sClass = ZFNewBootstrapType<ZOClass>(u"ZOClass", ZORecord::sClass);
  ZOMovedObjectLocator::sClass = ZFNewBootstrapType<ZOClass>(u"ZOMovedObjectLocator", ZOObject::sClass);

  // What the first types could not know yet: their own classes, constructors and serializer.
  struct ClassRow
  {
    ZOClass* mClass;
    ZFInPlaceConstructor mConstructor;
  };
  // The array copies the pointer values, so it can be filled only after all the classes in it have
  // been created.
  const ClassRow classes[] = {
      {ZOObject::sClass, ZOObject::InPlaceConstruct},
      {ZODataType::sClass, ZODataType::InPlaceConstruct},
      {ZOEnum::sClass, ZOEnum::InPlaceConstruct},
      {ZORecord::sClass, ZORecord::InPlaceConstruct},
      {ZOClass::sClass, ZOClass::InPlaceConstruct},
      {ZOMovedObjectLocator::sClass, ZOMovedObjectLocator::InPlaceConstruct},
  };
  for (const ClassRow& row : classes)
  {
    // For the ZOClass row this makes the object its own class, which closes the circle that no
    // constructor argument could express.
    row.mClass->mClass = ZOClass::sClass;
    row.mClass->mInPlaceConstructor = row.mConstructor;
    row.mClass->mSerializeRecord = ZFSerializeRecord;
  }
  ZORecord* const records[] = {ZCMemberVar::sRecord, ZCParamBlock::sRecord,
                               ZCGarbageCollectionOffset::sRecord, ZCEnumElement::sRecord};
  for (ZORecord* record : records)
  {
    // Records are instances of ZORecord, not ZOClass. They get the same general serializer as the
    // classes, but no in-place constructor is set here.
    record->mClass = ZORecord::sClass;
    record->mSerializeRecord = ZFSerializeRecord;
  }

  // Created after ZOClass::sClass is set, so unlike the classes in the table above it has no
  // mClass assignment here, only its constructor and serializer.
  ZOContainer::sClass = ZFNewBootstrapType<ZOClass>(u"ZOContainer", ZOObject::sClass);
  ZOContainer::sClass->mInPlaceConstructor = ZOContainer::InPlaceConstruct;
  ZOContainer::sClass->mSerializeRecord = ZFSerializeRecord;

  for (int32 code = 0; code < ZODataType::EPDT_NumPrimitiveTypes; ++code)
  {
    // The code is both the slot and the constructor argument, so slot 3 holds the type built with
    // code 3. Lookups by code depend on the two staying equal.
    ZODataType::sPrimitiveTypes[code] =
        ZFNewBootstrapType<ZODataType>(ZODataType::GetPrimitiveName(code), code);
  }

  // Members are described only now, when every class, record and primitive created above can be
  // referred to as a member's type. Parents come before the classes derived from them: ZOObject,
  // ZODataType, ZORecord, then ZOClass.
  ZFRegisterCodeMembers<ZOObject>(ZOObject::sClass);
  ZFRegisterCodeMembers<ZODataType>(ZODataType::sClass);
  ZFRegisterCodeMembers<ZCMemberVar>(ZCMemberVar::sRecord);
  ZFRegisterCodeMembers<ZCParamBlock>(ZCParamBlock::sRecord);
  ZFRegisterCodeMembers<ZCGarbageCollectionOffset>(ZCGarbageCollectionOffset::sRecord);
  ZFRegisterCodeMembers<ZORecord>(ZORecord::sClass);
  ZFRegisterCodeMembers<ZCEnumElement>(ZCEnumElement::sRecord);
  ZFRegisterCodeMembers<ZOEnum>(ZOEnum::sClass);
  ZFRegisterCodeMembers<ZOClass>(ZOClass::sClass);
  ZFRegisterCodeMembers<ZOContainer>(ZOContainer::sClass);
  ZFRegisterCodeMembers<ZOMovedObjectLocator>(ZOMovedObjectLocator::sClass);

  if (gIsRunning)
  {
    ZREFL_ASSERT_CLASS_SIZE(ZOObject);
    ZREFL_ASSERT_CLASS_SIZE(ZODataType);
    ZREFL_ASSERT_CLASS_SIZE(ZORecord);
    ZREFL_ASSERT_CLASS_SIZE(ZOClass);
    ZREFL_ASSERT_CLASS_SIZE(ZOContainer);
    ZREFL_ASSERT_CLASS_SIZE(ZOMovedObjectLocator);
    ZREFL_ASSERT_RECORD_SIZE(ZCMemberVar);
    ZREFL_ASSERT_RECORD_SIZE(ZCGarbageCollectionOffset);
  }

  // Math records go first because the value records that follow are built over them.
  ZFRegisterBuiltInRecords();
  ZFRegisterValueRecords();

  // Kept last so that all the objects registered above already exist when it runs; a new
  // registration step belongs before it.
  ZFMakeAllObjectsRoots();
}

// Only clears the static pointers; the type objects themselves are not freed here. Code that reads
// sClass, sRecord or sPrimitiveTypes finds null until ZFRegisterBuiltInTypes has run again.
void ZFForgetBuiltInTypes()
{
  // Holds the addresses of the statics, so the loop resets the statics themselves and not copies.
  // The entries match the rows of the table in ZFRegisterBuiltInRecords.
  ZORecord** const valueRecords[] = {&ZCVector2::sRecord,    &ZCVector3::sRecord,    &ZCVector4::sRecord,
                                     &ZCIntVector4::sRecord, &ZCEulerRot::sRecord,   &ZCMatrix::sRecord,
                                     &ZCRect::sRecord,       &ZCFloatColor::sRecord, &ZCByteColor::sRecord,
                                     &ZCQuat::sRecord};
  for (ZORecord** record : valueRecords)
    *record = nullptr;
  ZOObject::sClass = nullptr;
  ZODataType::sClass = nullptr;
  ZOEnum::sClass = nullptr;
  ZORecord::sClass = nullptr;
  ZOClass::sClass = nullptr;
  ZOContainer::sClass = nullptr;
  ZOMovedObjectLocator::sClass = nullptr;
  ZCMemberVar::sRecord = nullptr;
  ZCParamBlock::sRecord = nullptr;
  ZCGarbageCollectionOffset::sRecord = nullptr;
  ZCEnumElement::sRecord = nullptr;
  // The reference to the pointer is essential: iterating by value would null a local copy and
  // leave the array filled.
  for (ZODataType*& type : ZODataType::sPrimitiveTypes)
  {
    type = nullptr;
  }
}
