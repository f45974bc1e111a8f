// User functions: the log line of the evaluation templates in UserFunction.h, and the
// registration of the curve and user-function types with the reflection system.
#include "foundation/object/UserFunction.h"

#include "foundation/core/RunningFlag.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectModelPending.h"

#include <cstddef>

// Builds the reflected types of curves and user functions in code and logs one fixed message for a
// bad function type. Data flows from small rows of name, offset and type into ZFCreateValueRecord,
// and each finished record is stored in its structure's static sRecord, where the next record
// picks it up as a member type. Order therefore matters: the enums come first, then for each value
// type the point, the curve and the user function. Types not reached through sRecord or a
// primitive are looked up by name among the top-level objects, so they must be registered
// beforehand.
void ZFLogInvalidUserFunctionType()
{
  // A fixed text: written as it is, never used as a format.
  gTextWriter->WriteLine(u"Invalid function type specified for UserFunction!  Using the min value");
}

// ---------------------------------------------------------------------------------------------
// Registration of the curve and user-function types.
// ---------------------------------------------------------------------------------------------

// A type registered under its own name among the top-level objects (primitives and records).
static ZODataType* ZFFindTypeByName(const ZChar* inName)
{
  // The null container limits the search to top-level objects. A missing name and an object that
  // is not a data type both give null, which the assertion in ZFCreateValueRecord catches when the
  // row is used.
  ZOObject* object = GetObject(ZUID(inName, 1), nullptr);
  return object && object->IsOfClass(ZODataType::sClass) ? static_cast<ZODataType*>(object) : nullptr;
}

static ZOEnum* ZFCreateEnumType(const ZChar* inName, const ZChar* const* inElements, int32 inCount)
{
  ZOEnum* type =
      static_cast<ZOEnum*>(ZFCreateObject(ZOEnum::sClass, ZUID(inName, 1), nullptr, nullptr, nullptr, 0));
  // The enum takes the primitive kind and size of an int, so a member of this type occupies an
  // int's space in the record layout.
  type->mPrimitiveDataType = ZODataType::EPDT_Int;
  type->mSize = ZODataType::GetPrimitiveSize(ZODataType::EPDT_Int);
  for (int32 i = 0; i < inCount; ++i)
  {
    ZCEnumElement element;
    element.mID = ZUString(inElements[i]);
    // An element's value is its position in the list: EIT_Constant is 0 and EIT_HermiteCurve is 2.
    // Inserting or reordering names renumbers those that follow.
    element.mValue = i;
    type->mElements.Append(element);
  }
  // The callers drop the returned pointer and the enum is later found by name, so the root flag
  // has to keep it alive through garbage collection.
  type->SetFlags(EOF_IsRoot);
  return type;
}

void ZFRegisterUserFunctionEnums()
{
  static const ZChar* const kInterpolationTypes[] = {u"EIT_Constant", u"EIT_Linear", u"EIT_HermiteCurve"};
  static const ZChar* const kUserFunctionTypes[] = {u"EUFT_Constant", u"EUFT_MinMax", u"EUFT_Random",
                                                    u"EUFT_Curve", u"EUFT_Param"};
  // The counts are written by hand: a new name in either array also needs its count raised, or it
  // is never registered.
  ZFCreateEnumType(u"EInterpolationType", kInterpolationTypes, 3);
  ZFCreateEnumType(u"EUserFunctionType", kUserFunctionTypes, 5);
}

// One member of a record registered in code.
struct ZCCodeMemberRow
{
  const ZChar* mName;
  uint32 mOffset;
  ZODataType* mType;
  // Single values pass 1; the curve's mCurveData passes 0.
  int32 mArrayCount;
};

// These records' members are not traced by the collector and are edited under the record's
// own name.
static ZORecord* ZFCreateValueRecord(const ZUString& inName, const ZCCodeMemberRow* inRows, int32 inCount,
                                     uint32 inMemberFlags)
{
  // With no base and no container, the record becomes a top-level object with only the members
  // listed in the rows.
  ZORecord* record = ZFCreateRecordType(ZUID(inName.GetCString(), 1), nullptr, nullptr, 0);
  for (int32 i = 0; i < inCount; ++i)
  {
    const ZCCodeMemberRow& row = inRows[i];
    ZFAssert(row.mType);
    ZFAddMemberVar(record, row.mOffset, row.mName, row.mType, inMemberFlags, row.mArrayCount,
                   ZReflMemberOptions().Section(inName.GetCString()));
  }
  // Size and collector offsets are worked out from the members, so both calls must follow the
  // loop; the callers then compare mSize with the compiled sizeof.
  record->CalcSize();
  record->BuildGarbageCollectionOffsets();
  return record;
}

// ZCVector4 must already be registered under that name, or the row's type is null and the
// assertion stops it. sRecord is assigned before the size check because the check reads the size
// through it.
void ZFRegisterUserFunctionParamType()
{
  typedef ZCUserFunctionParam R;
  const ZCCodeMemberRow rows[] = {
      {u"mID", offsetof(R, mID), ZREFL_PRIM(ID), 1},
      {u"mFloats", offsetof(R, mFloats), ZFFindTypeByName(u"ZCVector4"), 1},
  };
  R::sRecord = ZFCreateValueRecord(ZUString(u"ZCUserFunctionParam"), rows, 2, 0x0);
  if (gIsRunning)
  {
    ZFAssert(sizeof( ZCUserFunctionParam ) == ZCUserFunctionParam::sRecord->mSize);
  }
}

template <class T>
static ZUString ZFValueRecordName(const ZChar* inKind)
{
  // The same trait name is also the key for finding the value type itself. If it is "Float" and
  // the kind is "UserFunction", the record is named "ZCFloatUserFunction".
  return ZUString::Format(u"ZC%ls%ls", ZCValueTraits<T>::GetName(), inKind);
}

template <class T>
static void ZFRegisterPointRecord()
{
  typedef ZCInterpolationPoint<T> R;
  // The point and its tangent share this value type, while mInputValue is a float whatever T is.
  ZODataType* value = ZFFindTypeByName(ZCValueTraits<T>::GetName());
  ZODataType* kind = ZFFindTypeByName(u"EInterpolationType");
  const ZCCodeMemberRow rows[] = {
      {u"mPoint", offsetof(R, mPoint), value, 1},
      {u"mTangent", offsetof(R, mTangent), value, 1},
      {u"mInterpolationType", offsetof(R, mInterpolationType), kind, 1},
      {u"mInputValue", offsetof(R, mInputValue), ZREFL_PRIM(Float), 1},
  };
  R::sRecord = ZFCreateValueRecord(ZFValueRecordName<T>(u"InterpolationPoint"), rows, 4, 0x2);
}

template <class T>
static void ZFRegisterCurveRecord()
{
  // The point record's sRecord is read here, so ZFRegisterPointRecord for the same T must have
  // run. Each row carries its own offsetof, so listing the points first does not change where a
  // member is found.
  typedef ZCInterpolator<T> R;
  // The points first, although the structure declares them second.
  const ZCCodeMemberRow rows[] = {
      {u"mCurveData", offsetof(R, mCurveData), ZCInterpolationPoint<T>::sRecord, 0},
      {u"mShouldRestrictParametricRange", offsetof(R, mShouldRestrictParametricRange), ZREFL_PRIM(Bool), 1},
  };
  R::sRecord = ZFCreateValueRecord(ZFValueRecordName<T>(u"Interpolator"), rows, 2, 0x2);
}

template <class T>
static void ZFRegisterUserFunctionRecord()
{
  // The curve is embedded by value, so its record must already be complete: its sRecord supplies
  // the type of mCurveInterpolator.
  typedef ZCUserFunction<T> R;
  ZODataType* value = ZFFindTypeByName(ZCValueTraits<T>::GetName());
  const ZCCodeMemberRow rows[] = {
      {u"mFunctionType", offsetof(R, mFunctionType), ZFFindTypeByName(u"EUserFunctionType"), 1},
      {u"mFunctionFlags", offsetof(R, mFunctionFlags), ZREFL_PRIM(Int), 1},
      {u"mMin", offsetof(R, mMin), value, 1},
      {u"mMax", offsetof(R, mMax), value, 1},
      {u"mParamID", offsetof(R, mParamID), ZREFL_PRIM(ID), 1},
      {u"mCurveInterpolator", offsetof(R, mCurveInterpolator), ZCInterpolator<T>::sRecord, 1},
  };
  R::sRecord = ZFCreateValueRecord(ZFValueRecordName<T>(u"UserFunction"), rows, 6, 0x2);
}

// Each value type's three records, each checked against its compiled size.
#define ZREFL_DEFINE_USER_FUNCTION_TYPES(Name, T)                                                          \
  void ZFRegister##Name##UserFunctionTypes()                                                            \
  {                                                                                                     \
    ZFRegisterPointRecord<T>();                                                                         \
    if (gIsRunning)                                                                                     \
    {                                                                                                   \
      ZFAssert(sizeof( ZC##Name##InterpolationPoint ) == ZC##Name##InterpolationPoint::sRecord->mSize); \
    }                                                                                                   \
    ZFRegisterCurveRecord<T>();                                                                         \
    if (gIsRunning)                                                                                     \
    {                                                                                                   \
      ZFAssert(sizeof( ZC##Name##Interpolator ) == ZC##Name##Interpolator::sRecord->mSize);             \
    }                                                                                                   \
    ZFRegisterUserFunctionRecord<T>();                                                                  \
    if (gIsRunning)                                                                                     \
    {                                                                                                   \
      ZFAssert(sizeof( ZC##Name##UserFunction ) == ZC##Name##UserFunction::sRecord->mSize);             \
    }                                                                                                   \
  }

// The first argument is pasted into names and the second is the C++ type. ZCVector3 thus yields
// ZFRegisterZCVector3UserFunctionTypes, which checks ZCZCVector3InterpolationPoint and its two
// companions; those names must exist as types.
ZREFL_DEFINE_USER_FUNCTION_TYPES(Float, float)
ZREFL_DEFINE_USER_FUNCTION_TYPES(ZCFloatColor, ZCFloatColor)
ZREFL_DEFINE_USER_FUNCTION_TYPES(ZCByteColor, ZCByteColor)
ZREFL_DEFINE_USER_FUNCTION_TYPES(ZCVector2, ZCVector2)
ZREFL_DEFINE_USER_FUNCTION_TYPES(ZCVector3, ZCVector3)
ZREFL_DEFINE_USER_FUNCTION_TYPES(ZCVector4, ZCVector4)
ZREFL_DEFINE_USER_FUNCTION_TYPES(ZCEulerRot, ZCEulerRot)
ZREFL_DEFINE_USER_FUNCTION_TYPES(ZCQuat, ZCQuat)
ZREFL_DEFINE_USER_FUNCTION_TYPES(ZCRect, ZCRect)
