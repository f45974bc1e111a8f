#include "foundation/object/TypeTable.h"

#include <vector>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"

static ZOClass* ZFFindParentClass(const ZCTypeRow& inRow, ZOContainer* inContainer)
{
  if (!inRow.mParentName)
    return ZOObject::sClass;
  if (ZOClass* local = DynamicCast<ZOClass>(GetObject(ZUID(inRow.mParentName, 1), inContainer)))
    return local;
  return ZFFindClass(inRow.mParentName);
}

ZOContainer* ZFBuildModuleTypes(const ZCModuleTypes& inModule)
{
  const ZUID moduleID(inModule.mName, 1);
  ZFAssert(GetObject(moduleID, nullptr) == NULL);
  ZOContainer* container =
      static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, moduleID, nullptr, nullptr, nullptr, 0));
  container->SetIsRoot(true);
  container->mIsScriptContainer = 1;
  bool ok = true;
  // Every type object exists before any member is registered: a member may refer to a type of a
  // later row (an array of references to a class bound after its owner).
  std::vector<ZORecord*> records(static_cast<size_t>(inModule.mCount), nullptr);
  for (int32 i = 0; i < inModule.mCount; ++i)
  {
    const ZCTypeRow& row = inModule.mRows[i];
    ZORecord* record = nullptr;
    if (row.IsClass())
    {
      // An interface names a parent only when it extends another interface.
      const bool hasParent = row.mKind != ETRK_Interface || row.mParentName;
      ZOClass* parent = hasParent ? ZFFindParentClass(row, container) : nullptr;
      if (hasParent && !parent)
      {
        ZFPrintf(gTextWriter, u"%ls: parent class %ls not found", row.mName, row.mParentName);
        ok = false;
        continue;
      }
      // Without a creator of its own the class keeps the one it took from its parent.
      ZOClass* newClass = ZFCreateClassType(ZUID(row.mName, 1), parent, container, row.mRecordFlags);
      if (row.mCreator)
        newClass->mInPlaceConstructor = row.mCreator;
      record = newClass;
    }
    else
    {
      ZORecord* base = nullptr;
      if (row.mParentName)
      {
        base = DynamicCast<ZORecord>(GetObject(ZUID(row.mParentName, 1), container));
        if (!base)
          base = ZFFindRecord(row.mParentName);
        if (!base)
        {
          ZFPrintf(gTextWriter, u"%ls: base record %ls not found", row.mName, row.mParentName);
          ok = false;
          continue;
        }
      }
      record = ZFCreateRecordType(ZUID(row.mName, 1), base, container, 0);
    }
    records[static_cast<size_t>(i)] = record;
    *row.mStaticType = record;
  }
  for (int32 i = 0; i < inModule.mCount; ++i)
  {
    const ZCTypeRow& row = inModule.mRows[i];
    ZORecord* record = records[static_cast<size_t>(i)];
    if (!record)
      continue;
    row.mRegisterMembers(record);
    const uint32 size = record->CalcSize();
    record->BuildGarbageCollectionOffsets();
    if ((row.mKind != ETRK_Interface && size != row.mSize) || !row.mCheckMembers(record))
    {
      ZFPrintf(gTextWriter, u"%ls: the stored layout (%u bytes) does not match the compiled one (%u bytes)",
               row.mName, size, row.mSize);
      *row.mStaticType = nullptr;
      records[static_cast<size_t>(i)] = nullptr;
      ok = false;
      continue;
    }
  }
  // Once every row has its members: a parent may be a later row.
  for (ZORecord* record : records)
  {
    if (record)
      record->NumberMemberVars();
  }
  // Templates last: a template may hold objects of a type of a later row. An interface is never
  // instantiated: no template.
  for (int32 i = 0; i < inModule.mCount; ++i)
  {
    const ZCTypeRow& row = inModule.mRows[i];
    ZORecord* record = records[static_cast<size_t>(i)];
    if (!record || row.mKind != ETRK_Class)
      continue;
    ZOClass* newClass = static_cast<ZOClass*>(record);
    ZOObject* objectTemplate =
        ZFCreateObject(newClass, ZUID(u"Default", 1), newClass, ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate);
    if (row.mSetDefaults)
      row.mSetDefaults(objectTemplate);
    newClass->mObjectTemplate = objectTemplate;
  }
  return ok ? container : nullptr;
}

void ZFRegisterModuleCreators(const ZCModuleTypes& inModule)
{
  for (int32 i = 0; i < inModule.mCount; ++i)
  {
    const ZCTypeRow& row = inModule.mRows[i];
    if (row.IsClass() && row.mCreator)
    {
      const ZCClassCreatorRow creator = {row.mName, row.mCreator};
      ZFRegisterClassCreators(&creator, 1);
    }
  }
}

// The creator a loaded class of the row must have: the row's, or for a class defined in data
// alone the one its parent has.
static ZFInPlaceConstructor ZFExpectedCreator(const ZCTypeRow& inRow, ZORecord* inLoaded)
{
  if (inRow.mCreator)
    return inRow.mCreator;
  ZORecord* parent = inLoaded->mParent;
  return parent && parent->IsOfClass(ZOClass::sClass) ? static_cast<ZOClass*>(parent)->mInPlaceConstructor
                                                      : nullptr;
}

bool ZFBindModuleTypes(const ZCModuleTypes& inModule, ZOContainer* inContainer)
{
  bool ok = inContainer != nullptr;
  for (int32 i = 0; ok && i < inModule.mCount; ++i)
  {
    const ZCTypeRow& row = inModule.mRows[i];
    ZORecord* record = DynamicCast<ZORecord>(GetObject(ZUID(row.mName, 1), inContainer));
    const bool isClass = record && record->IsOfClass(ZOClass::sClass);
    if (!record || isClass != row.IsClass())
    {
      ZFPrintf(gTextWriter, u"%ls is missing from the types of %ls", row.mName, inModule.mName);
      ok = false;
    }
    else if ((row.mKind != ETRK_Interface && record->mSize != row.mSize) || !row.mCheckMembers(record))
    {
      ZFPrintf(gTextWriter, u"%ls: the loaded layout (%u bytes) does not match the compiled one (%u bytes)",
               row.mName, record->mSize, row.mSize);
      ok = false;
    }
    else if (isClass &&
             (!static_cast<ZOClass*>(record)->mInPlaceConstructor ||
              static_cast<ZOClass*>(record)->mInPlaceConstructor != ZFExpectedCreator(row, record)))
    {
      ZFPrintf(gTextWriter, u"%ls has no compiled creator", row.mName);
      ok = false;
    }
  }
  for (int32 i = 0; ok && i < inModule.mCount; ++i)
    *inModule.mRows[i].mStaticType =
        static_cast<ZORecord*>(GetObject(ZUID(inModule.mRows[i].mName, 1), inContainer));
  return ok;
}
