#include "tests/common/MemberVarTestTypes.h"

#include "foundation/object/AbsoluteMemoryReference.h"
#include "foundation/object/UserFunction.h"

#include <cstddef>
#include <initializer_list>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

ZR_DEFINE_CLASS(ZTItem, ZTITEM_MEMBERS)
ZR_DEFINE_RECORD(ZTInner, ZTINNER_MEMBERS)
ZR_DEFINE_CLASS(ZTHolder, ZTHOLDER_MEMBERS)
ZR_DEFINE_CLASS(ZTSpecialHolder, ZTSPECIALHOLDER_MEMBERS)
ZR_DEFINE_CLASS(ZTLink, ZTLINK_MEMBERS)
ZR_DEFINE_RECORD(ZTAllValues, ZTALLVALUES_MEMBERS)

ZODataType* ZTFindType(const ZChar* inName)
{
  ZOObject* object = GetObject(ZUID(inName, 1), nullptr);
  return object && object->IsOfClass(ZODataType::sClass) ? static_cast<ZODataType*>(object) : nullptr;
}

namespace
{
// A value record of equal members, each inStride bytes after the previous one.
void ValueRecord(const ZChar* inName, ZODataType* inType, uint32 inStride,
                 std::initializer_list<const ZChar*> inMembers)
{
  if (ZTFindType(inName))
  {
    return;
  }
  ZORecord* record = ZFCreateRecordType(ZUID(inName, 1), nullptr, nullptr, 0);
  uint32 offset = 0;
  for (const ZChar* member : inMembers)
  {
    ZFAddMemberVar(record, offset, member, inType, 0, 1, ZReflMemberOptions());
    offset += inStride;
  }
  record->CalcSize();
}
}  // namespace

void ZTRegisterCurveTypesOnce()
{
  ZTInitReflectionOnce();
  ZODataType* floatType = ZR_PRIM(Float);
  ValueRecord(u"ZCVector2", floatType, 4, {u"mX", u"mY"});
  ValueRecord(u"ZCVector3", floatType, 4, {u"mX", u"mY", u"mZ"});
  ValueRecord(u"ZCVector4", floatType, 4, {u"mX", u"mY", u"mZ", u"mW"});
  ValueRecord(u"ZCEulerRot", ZR_PRIM(Int), 4, {u"mPitch", u"mYaw", u"mRoll"});
  ValueRecord(u"ZCRect", ZTFindType(u"ZCVector2"), 8, {u"mTopLeft", u"mBottomRight"});
  ValueRecord(u"ZCFloatColor", floatType, 4, {u"mR", u"mG", u"mB", u"mA"});
  ValueRecord(u"ZCByteColor", ZR_PRIM(Byte), 1, {u"mR", u"mG", u"mB", u"mA"});
  ValueRecord(u"ZCQuat", floatType, 4, {u"mX", u"mY", u"mZ", u"mW"});

  if (!ZTFindType(u"EInterpolationType"))
  {
    ZFRegisterUserFunctionEnums();
  }
  if (!ZTFindType(u"ZCUserFunctionParam"))
  {
    ZFRegisterUserFunctionParamType();
  }
  if (!ZTFindType(u"ZCAbsoluteMemoryReference"))
  {
    ZFRegisterAbsoluteMemoryReferenceTypes();
  }
  if (!ZTFindType(u"ZCFloatUserFunction"))
  {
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
}

void ZTRegisterMemberVarTestTypesOnce()
{
  static ZOClass* sBoundObjectClass = nullptr;
  ZTRegisterCurveTypesOnce();
  if (sBoundObjectClass == ZOObject::sClass)
  {
    return;
  }
  sBoundObjectClass = ZOObject::sClass;
  ZFRegisterCodeClass<ZTItem>(u"ZTItem", ZOObject::sClass);
  ZFRegisterCodeRecord<ZTInner>(u"ZTInner");
  ZFRegisterCodeClass<ZTHolder>(u"ZTHolder", ZOObject::sClass);
  ZFRegisterCodeClass<ZTSpecialHolder>(u"ZTSpecialHolder", ZTHolder::sClass);
  ZFRegisterCodeRecord<ZTAllValues>(u"ZTAllValues");
  ZFRegisterCodeClass<ZTLink>(u"ZTLink", ZOObject::sClass);
}
