/*
 * Registers ZTVersioned, and does so again only when ZOObject::sClass differs from the class seen
 * at the last registration.
 */
#include "tests/common/OldStreamWriter.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

ZREFL_DEFINE_CLASS(ZTVersioned, ZTVERSIONED_MEMBERS)

void ZTRegisterVersionedOnce()
{
  ZTInitReflectionOnce();
  static ZOClass* sBound = nullptr;
  if (sBound != ZOObject::sClass)
  {
    sBound = ZOObject::sClass;
    ZFRegisterCodeClass<ZTVersioned>(u"ZTVersioned", ZOObject::sClass);
  }
}
