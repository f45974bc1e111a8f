// Object tables for the object-model benchmarks of one program.
#pragma once

#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/Reflection.h"

// Starts the object tables when no benchmark has, and binds T to the tables in use: a
// benchmark may start them anew, which leaves every class registered before unbound.
template <class T>
void ZBBindClassOnce(const ZChar* inName)
{
  static ZOClass* sBoundObjectClass = nullptr;
  if (!ZOObject::sClass)
  {
    ZFInitCRCTable();
    ZFInitIDTable();
    ZFInitObjectTables();
  }
  if (sBoundObjectClass == ZOObject::sClass)
  {
    return;
  }
  sBoundObjectClass = ZOObject::sClass;
  ZFRegisterCodeClass<T>(inName, ZOObject::sClass);
}
