/*
 * Defines the reflection data of the member-variable test types and registers those types on
 * demand. Registration first has the shared reflection set up, then compares ZOObject::sClass with
 * the class it saw last time, so the types are registered again only when that class has changed.
 * ZTFindType looks a type up by name, which the vector member of ZTAllValues relies on.
 */
#include "tests/common/MemberVarTestTypes.h"

#include "foundation/object/AbsoluteMemoryReference.h"
#include "foundation/object/UserFunction.h"

#include <cstddef>
#include <initializer_list>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

ZREFL_DEFINE_CLASS(ZTItem, ZTITEM_MEMBERS)
ZREFL_DEFINE_RECORD(ZTInner, ZTINNER_MEMBERS)
ZREFL_DEFINE_CLASS(ZTHolder, ZTHOLDER_MEMBERS)
ZREFL_DEFINE_CLASS(ZTSpecialHolder, ZTSPECIALHOLDER_MEMBERS)
ZREFL_DEFINE_CLASS(ZTLink, ZTLINK_MEMBERS)
ZREFL_DEFINE_RECORD(ZTAllValues, ZTALLVALUES_MEMBERS)
ZREFL_DEFINE_CLASS(ZTPointee, ZTPOINTEE_MEMBERS)
ZREFL_DEFINE_CLASS(ZTPointer, ZTPOINTER_MEMBERS)
ZOClass* ZTIPointable::sClass = nullptr;

ZODataType* ZTFindType(const ZChar* inName)
{
  ZOObject* object = GetObject(ZUID(inName, 1), nullptr);
  // The class is checked before the unchecked cast, so an object of another kind under that name
  // gives null.
  return object && object->IsOfClass(ZODataType::sClass) ? static_cast<ZODataType*>(object) : nullptr;
}

void ZTRegisterCurveTypesOnce()
{
  // The value, curve and user-function records are made by the reflection bootstrap.
  ZTInitReflectionOnce();
}

void ZTRegisterMemberVarTestTypesOnce()
{
  static ZOClass* sBoundObjectClass = nullptr;
  ZTRegisterCurveTypesOnce();
  if (sBoundObjectClass == ZOObject::sClass)
  {
    return;
  }
  // Remembered so that the next call under the same base class returns early.
  sBoundObjectClass = ZOObject::sClass;
  ZFRegisterCodeClass<ZTItem>(u"ZTItem", ZOObject::sClass);
  ZFRegisterCodeRecord<ZTInner>(u"ZTInner");
  ZFRegisterCodeClass<ZTHolder>(u"ZTHolder", ZOObject::sClass);
  // Comes after ZTHolder, whose sClass is passed as the parent.
  ZFRegisterCodeClass<ZTSpecialHolder>(u"ZTSpecialHolder", ZTHolder::sClass);
  ZFRegisterCodeRecord<ZTAllValues>(u"ZTAllValues");
  ZFRegisterCodeClass<ZTLink>(u"ZTLink", ZOObject::sClass);
  // Record flag 0x80: the class is an interface.
  ZTIPointable::sClass = ZFCreateClassType(ZUID(u"ZTIPointable", 1), nullptr, nullptr, 0x80);
  ZFRegisterCodeClass<ZTPointee>(u"ZTPointee", ZOObject::sClass);
  ZFRegisterCodeClass<ZTPointer>(u"ZTPointer", ZOObject::sClass);
}
