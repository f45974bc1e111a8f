// The reflection bootstrap: the type objects that describe the type objects themselves and the
// primitive types, built in code before anything can be loaded from data.
#include "foundation/object/Reflection.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/object/ObjectModelPending.h"

#include <new>

// Type objects of the bootstrap live in zeroed memory from the memory manager, like every
// other reflected object.
template <class T, class... Args>
static T* ZFNewBootstrapType(const ZChar* inName, Args... inArgs)
{
  void* memory = ZFAlloc(static_cast<int32>(sizeof(T)), 8);
  ZFMemZero(memory, sizeof(T));
  return new (memory) T(ZUID(inName, 1), inArgs...);
}

// The computed sizes must be the compiled ones, or every offset the data gives is wrong.
#define ZR_ASSERT_CLASS_SIZE(T)  ZFAssert(sizeof( T ) == T::sClass->mSize)
#define ZR_ASSERT_RECORD_SIZE(T) ZFAssert(sizeof( T ) == T::sRecord->mSize)

void ZFRegisterBuiltInTypes()
{
  // The type objects of the reflection system, each stored in its static pointer.
  ZOObject::sClass = ZFNewBootstrapType<ZOClass>(u"ZOObject", static_cast<ZOClass*>(nullptr));
  ZODataType::sClass = ZFNewBootstrapType<ZOClass>(u"ZODataType", ZOObject::sClass);
  ZCMemberVar::sRecord = ZFNewBootstrapType<ZORecord>(u"ZCMemberVar", static_cast<ZORecord*>(nullptr));
  ZCParamBlock::sRecord = ZFNewBootstrapType<ZORecord>(u"ZCParamBlock", static_cast<ZORecord*>(nullptr));
  ZCGarbageCollectionOffset::sRecord =
      ZFNewBootstrapType<ZORecord>(u"ZCGarbageCollectionOffset", static_cast<ZORecord*>(nullptr));
  ZOEnum::sClass = ZFNewBootstrapType<ZOClass>(u"ZOEnum", ZODataType::sClass);
  ZCEnumElement::sRecord = ZFNewBootstrapType<ZORecord>(u"ZCEnumElement", static_cast<ZORecord*>(nullptr));
  ZORecord::sClass = ZFNewBootstrapType<ZOClass>(u"ZORecord", ZODataType::sClass);
  ZOClass::sClass = ZFNewBootstrapType<ZOClass>(u"ZOClass", ZORecord::sClass);
  ZOMovedObjectLocator::sClass = ZFNewBootstrapType<ZOClass>(u"ZOMovedObjectLocator", ZOObject::sClass);

  // What the first types could not know yet: their own classes, constructors and serializer.
  struct ClassRow
  {
    ZOClass* mClass;
    ZFInPlaceConstructor mConstructor;
  };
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
    row.mClass->mClass = ZOClass::sClass;
    row.mClass->mInPlaceConstructor = row.mConstructor;
    row.mClass->mSerializeRecord = ZFSerializeRecord;
  }
  ZORecord* const records[] = {ZCMemberVar::sRecord, ZCParamBlock::sRecord,
                               ZCGarbageCollectionOffset::sRecord, ZCEnumElement::sRecord};
  for (ZORecord* record : records)
  {
    record->mClass = ZORecord::sClass;
    record->mSerializeRecord = ZFSerializeRecord;
  }

  ZOContainer::sClass = ZFNewBootstrapType<ZOClass>(u"ZOContainer", ZOObject::sClass);
  ZOContainer::sClass->mInPlaceConstructor = ZOContainer::InPlaceConstruct;
  ZOContainer::sClass->mSerializeRecord = ZFSerializeRecord;

  for (int32 code = 0; code < ZODataType::EPDT_NumPrimitiveTypes; ++code)
  {
    ZODataType::sPrimitiveTypes[code] =
        ZFNewBootstrapType<ZODataType>(ZODataType::GetPrimitiveName(code), code);
  }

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
    ZR_ASSERT_CLASS_SIZE(ZOObject);
    ZR_ASSERT_CLASS_SIZE(ZODataType);
    ZR_ASSERT_CLASS_SIZE(ZORecord);
    ZR_ASSERT_CLASS_SIZE(ZOClass);
    ZR_ASSERT_CLASS_SIZE(ZOContainer);
    ZR_ASSERT_CLASS_SIZE(ZOMovedObjectLocator);
    ZR_ASSERT_RECORD_SIZE(ZCMemberVar);
    ZR_ASSERT_RECORD_SIZE(ZCGarbageCollectionOffset);
  }

  ZFMakeAllObjectsRoots();
}

void ZFForgetBuiltInTypes()
{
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
  for (ZODataType*& type : ZODataType::sPrimitiveTypes)
  {
    type = nullptr;
  }
}
