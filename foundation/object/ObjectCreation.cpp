// Object creation and instancing: ZFCreateObject chooses the template, gives the object its
// identity and memory, copies the template's members (and the objects it owns) and enters the
// object in the tables.
#include "foundation/object/Reflection.h"
#include "foundation/object/InstancingRemap.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectModelPending.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The three words every dynamic array and string is made of; instancing sees arrays only
// through them and the element size.
struct ZCArrayWords
{
  void* mData;
  int32 mCount;
  int32 mCapacity;
};
static_assert(sizeof(ZCArrayWords) == sizeof(ZUArray<uint8>), "arrays are three words");
static_assert(sizeof(ZCArrayWords) == sizeof(ZUString), "strings are laid out as arrays");
static_assert(sizeof(ZCArrayWords) == sizeof(ZUIDToIndexMap), "maps are laid out as arrays");

// Gives an array that was copied byte for byte storage of its own, with the same capacity.
static void ZFCloneArrayStorage(void* ioArray, uint32 inElementSize)
{
  ZCArrayWords* words = static_cast<ZCArrayWords*>(ioArray);
  if (words->mData)
  {
    void* storage = ZFAlloc(static_cast<int32>(static_cast<uint32>(words->mCapacity) * inElementSize), 8);
    ZFMemCopy(storage, words->mData, static_cast<uint32>(words->mCount) * inElementSize);
    words->mData = storage;
  }
}

ZOObject* ZFCreateObject(ZOClass* inClass, const ZUID& inID, ZOObject* inContainer, ZOObject* inTemplate,
                         ZUInstancingMap* ioInstancingMap, uint32 inFlags)
{
  // In the editor, creating into a container that has a file but is not fully loaded needs
  // the container loaded first.
  if (gIsOkToCreateObjects && gIsEditor && inContainer && !ZOObject::IsLinking() && !gDeferPostLoad)
  {
    ZOContainer* absoluteContainer = inContainer->GetAbsoluteContainer();
    ZUString fileName;
    if (absoluteContainer && ZFGetContainerFileName(absoluteContainer->mID, fileName) &&
        !absoluteContainer->IsAnyFlags(EOF_IsLoadedForEditing) && !absoluteContainer->ForceLoadPrompt())
    {
      return nullptr;
    }
  }

  // Template choice: null asks for the class's default object, the sentinel for none.
  if (!inTemplate)
  {
    inTemplate = inClass->mObjectTemplate;
  }
  else if (inTemplate == ZO_NO_TEMPLATE)
  {
    inTemplate = nullptr;
  }
  if (inTemplate && inTemplate->mClass != inClass && inTemplate->mClass != inClass->mParent)
  {
    ZFPrintf(gTextWriter,
             u"Problem creating object %ls of class %ls in container %ls with template %ls "
             u"becuase of a mismatch between template and class type, so just using default "
             u"class template.",
             inID.GetName(), inClass->GetFullPath().GetCString(),
             inContainer ? inContainer->GetFullPath().GetCString() : u"NULL",
             inTemplate->GetFullPath().GetCString());
    inTemplate = inClass->mObjectTemplate;
    // A class read from data may name any object as its template: one of another class has
    // another layout, and copying it would overrun the new object.
    if (inTemplate && inTemplate->mClass != inClass && inTemplate->mClass != inClass->mParent)
    {
      ZFPrintf(gTextWriter, u"The template %ls of class %ls is of another class: %ls is made without one",
               inTemplate->GetFullPath().GetCString(), inClass->GetFullPath().GetCString(), inID.GetName());
      inTemplate = nullptr;
    }
  }

  // Identity and memory.
  const uint32 size = inClass->GetSize();
  int32 row = 0;
  ZUID id = inID;
  void* memory = nullptr;
  if (id == ZUID::sNullID)
  {
    id = ZUID(inClass->mID, 2);
    // No fresh number was left for the class's name (logged): no object without an identity.
    if (id.mNameIndex < 0)
    {
      return nullptr;
    }
    memory = ZFAlloc(static_cast<int32>(size), 8);
  }
  else if (ZOObject* existing = GetObject(id, inContainer))
  {
    // Re-creation under a taken name (an editor operation) keeps the old address, so that
    // pointers to the object stay valid; its old members go to a throwaway object.
    ZFAssert(gIsOkToCreateObjects);
    if (existing->mClass != inClass)
    {
      ZFShowMessage(
          u"Cannot create %ls of type %ls because an object with the same name exists "
          u"already but is of a different class: %ls",
          existing->GetName().GetCString(), inClass->GetName().GetCString(),
          existing->mClass->GetName().GetCString());
      return nullptr;
    }
    row = existing->mStreamInfoObjectTableRowNum;
    // Built without a template: it owns nothing before it takes over the old members.
    ZOObject* throwaway = ZFCreateObject(inClass, ZUID::sNullID, nullptr, ZO_NO_TEMPLATE, nullptr, 0);
    const uint32 membersStart = static_cast<uint32>(offsetof(ZOObject, mTemplate));
    ZFMemCopy(reinterpret_cast<uint8*>(throwaway) + membersStart,
              reinterpret_cast<uint8*>(existing) + membersStart, size - membersStart);
    throwaway->SetFlags(EOF_IsGarbage);
    existing->RemoveFromObjectTables();
    memory = existing;
  }
  else
  {
    memory = ZFAlloc(static_cast<int32>(size), 8);
  }
  // Objects start from zeroed memory; the old object's members now belong to the throwaway.
  ZFMemZero(memory, size);

  ZOObject* object = static_cast<ZOObject*>(memory);
  if (inTemplate)
  {
    // The memory becomes an object of the class before anything is written through it.
    ZOObject::RestoreFunctionTables(memory, inClass);
    object->mFlags = inFlags;
    if (inContainer && inContainer->IsTemplate())
    {
      object->SetFlags(EOF_IsTemplate | EOF_IsOldGeneration);
    }
    object->mStreamInfoObjectTableRowNum = row;
    object->mID = id;
    object->mClass = inClass;
    object->mLocalContainer = inContainer;
    object->mAbsoluteContainer = inContainer ? inContainer->GetAbsoluteContainer() : nullptr;
    object->mNextInIDObjectHashBucket = nullptr;
    object->mObjTableIndex = -1;
    object->mTemplate = nullptr;

    if (ioInstancingMap)
    {
      object->CopyFrom(inTemplate, ioInstancingMap);
    }
    else
    {
      // The whole copy is made in this call, so its references can be settled now: the objects
      // it owns are appended to the object table, this one is entered last.
      ZUInstancingMap localMap(inTemplate, 0, 0);
      const int32 firstMade = ZOObject::sObjectTable.GetLength();
      object->CopyFrom(inTemplate, &localMap);
      ZFRemapReferencesToCopies(object, &localMap);
      for (int32 i = firstMade; i < ZOObject::sObjectTable.GetLength(); ++i)
      {
        ZFRemapReferencesToCopies(ZOObject::sObjectTable[i], &localMap);
      }
    }

    if (ioInstancingMap && ioInstancingMap->mKeepTemplates)
    {
      ZFAssert(!inTemplate->mTemplate || inTemplate->mTemplate->IsTemplate());
      object->mTemplate = inTemplate->mTemplate;
      if (inTemplate->IsTemplate())
      {
        object->SetFlags(EOF_IsTemplate);
      }
    }
    else
    {
      object->mTemplate = inTemplate;
    }
  }
  else
  {
    ZFAssert(inClass->mInPlaceConstructor);
    inClass->mInPlaceConstructor(memory);
    object->mID = id;
    object->mClass = inClass;
    object->mLocalContainer = inContainer;
    object->mAbsoluteContainer = inContainer ? inContainer->GetAbsoluteContainer() : nullptr;
    object->mFlags = inFlags;
  }

  if (!ZOObject::IsLinking() && !object->IsTemplate())
  {
    object->PostCreate();
  }
  if (ZFIsMarking())
  {
    ZFMarkCreatedObject(object);
  }
  object->AddToObjectTables();
  return object;
}

ZOObject* ZFCreateObjectAtPath(ZOClass* inClass, const ZChar* inPath, ZOObject* inTemplate,
                               ZUInstancingMap* ioInstancingMap, uint32 inFlags)
{
  ZUID id;
  ZOObject* container = nullptr;
  if (!ZFResolveObjectPath(id, container, inPath, 1, 1))
  {
    return nullptr;
  }
  return ZFCreateObject(inClass, id, container, inTemplate, ioInstancingMap, inFlags);
}

ZOContainer* ZFCreateContainerAtPath(const ZChar* inPath, ZOObject* inTemplate,
                                     ZUInstancingMap* ioInstancingMap)
{
  return static_cast<ZOContainer*>(
      ZFCreateObjectAtPath(ZOContainer::sClass, inPath, inTemplate, ioInstancingMap, 0));
}

void ZOObject::CopyFrom(ZOObject* inSource, ZUInstancingMap* ioInstancingMap)
{
  inSource->mClass->InstanceMembers(inSource, this, ioInstancingMap, this);
}

// A copy of a plain object (one made without any template) has a template chain with no
// template in it, which PostLoad takes for a fault and stops on. Such a copy is whole: it takes
// the class's template, or none, as an object made without a template would. A chain that does
// reach a template is left for PostLoad to shorten.
static void ZFDropTemplateChainWithoutTemplate(ZOObject* ioObject)
{
  const ZOObject* link = ioObject->mTemplate;
  for (int32 steps = 0; link && !link->IsTemplate() && steps < 1024; ++steps)
  {
    link = link->mTemplate;
  }
  if (ioObject->mTemplate && (!link || !link->IsTemplate()))
  {
    ZOObject* classTemplate = ioObject->mClass ? ioObject->mClass->mObjectTemplate : nullptr;
    ioObject->mTemplate = classTemplate != ioObject ? classTemplate : nullptr;
  }
}

ZOObject* ZOObject::Instantiate(ZUInstancingMap* ioInstancingMap, ZOObject* inContainer, const ZUID& inID)
{
  ZUInstancingMap ownMap(this, 0, 0);
  ZUInstancingMap* map = ioInstancingMap ? ioInstancingMap : &ownMap;
  // Created objects are appended to the object table, so the ones this call makes are the
  // slots past its length now; the throwaway of a re-creation is garbage and gets nothing.
  const int32 firstMade = sObjectTable.GetLength();
  ZOObject* copy = ZFCreateObject(mClass, inID, inContainer, this, map, 0);
  if (!copy)
  {
    return nullptr;
  }
  const int32 endMade = sObjectTable.GetLength();
  for (int32 i = firstMade; i < endMade; ++i)
  {
    ZOObject* made = sObjectTable[i];
    if (made && !made->IsGarbage())
    {
      ZFRemapReferencesToCopies(made, map);
    }
  }
  for (int32 i = firstMade; i < endMade; ++i)
  {
    ZOObject* made = sObjectTable[i];
    if (made && !made->IsGarbage())
    {
      ZFDropTemplateChainWithoutTemplate(made);
      made->PostLoad();
    }
  }
  return copy;
}

// Copies an owned object reached through a reference, together with its container when that
// has no copy yet; returns the copy.
static ZOObject* ZFInstanceOwnedObject(ZOObject* oldObjectPtr, ZUInstancingMap* ioInstancingMap)
{
  ZOObject* oldObjectContainer = oldObjectPtr->mLocalContainer;
  ZOObject* toUseContainer = nullptr;
  if (ioInstancingMap->Get(oldObjectContainer, toUseContainer))
  {
    ZFAssert(oldObjectPtr->mLocalContainer != toUseContainer);
    return ZFCreateObject(oldObjectPtr->mClass, oldObjectPtr->mID, toUseContainer, oldObjectPtr,
                          ioInstancingMap, 0);
  }

  ZOObject* containerContainer = nullptr;
  ZFAssert(ioInstancingMap->Get( oldObjectContainer->mLocalContainer, containerContainer ));
  ZFCreateObject(oldObjectContainer->mClass, oldObjectContainer->mID, containerContainer, oldObjectContainer,
                 ioInstancingMap, 0);
  ZFAssert(ioInstancingMap->Get( oldObjectPtr->mLocalContainer, toUseContainer ));
  if (ioInstancingMap->Contains(oldObjectPtr))
  {
    // Copying the container has copied this object too.
    ZOObject* newObjectPtr = nullptr;
    ZFAssert(ioInstancingMap->Get( oldObjectPtr, newObjectPtr ));
    return newObjectPtr;
  }
  ZFAssert(oldObjectPtr->mLocalContainer != toUseContainer);
  return ZFCreateObject(oldObjectPtr->mClass, oldObjectPtr->mID, toUseContainer, oldObjectPtr,
                        ioInstancingMap, 0);
}

void ZORecord::InstanceMembers(ZOObject* inSource, void* ioDest, ZUInstancingMap* ioInstancingMap,
                               ZOObject* inNewRoot)
{
  uint8* dest = static_cast<uint8*>(ioDest);
  if (mPrimitiveDataType == EPDT_Class)
  {
    const uint32 objectPartSize = ZOObject::sClass->mSize;
    if (mSize > objectPartSize)
    {
      ZFMemCopy(dest + objectPartSize, reinterpret_cast<uint8*>(inSource) + objectPartSize,
                mSize - objectPartSize);
    }
    // The raw copy may have brought function tables of the source's class.
    static_cast<ZOObject*>(ioDest)->RestoreFunctionTables();
    if (ioInstancingMap)
    {
      ioInstancingMap->Set(inSource, static_cast<ZOObject*>(ioDest));
    }
  }

  const uint32 localContainerOffset = static_cast<uint32>(offsetof(ZOObject, mLocalContainer));
  for (ZORecord* record = this; record; record = record->mParent)
  {
    // Of the header only the local container can point into the copied group.
    const bool isObjectHeader = record == ZOObject::sClass;
    for (int32 m = 0; m < record->mMemberVars.GetLength(); ++m)
    {
      const ZCMemberVar& member = record->mMemberVars[m];
      if (isObjectHeader && member.mOffset != localContainerOffset)
      {
        continue;
      }
      ZODataType* type = member.mDataType;
      const int32 code = type ? type->mPrimitiveDataType : EPDT_PtrMirror;
      const uint32 elementSize = type ? type->GetCalcdSizeInRecord() : static_cast<uint32>(sizeof(void*));
      uint8* elements = dest + member.mOffset;
      int32 count = member.mArrayCount;
      if (count == 0)
      {
        ZCArrayWords* array = reinterpret_cast<ZCArrayWords*>(elements);
        if (code == EPDT_PtrMirror)
        {
          // Raw pointers are never shared with the source: the copy starts with no elements
          // (the element size of such arrays is not known here).
          ZFMemZero(array, sizeof(ZCArrayWords));
          continue;
        }
        // Any storage, even of an empty array, must not stay shared with the source.
        ZFCloneArrayStorage(array, elementSize);
        count = array->mCount;
        elements = static_cast<uint8*>(array->mData);
      }

      for (int32 j = 0; j < count; ++j)
      {
        uint8* element = elements + static_cast<uint32>(j) * elementSize;
        switch (code)
        {
          case EPDT_PtrMirror:
            ZFMemZero(element, elementSize);
            break;
          case EPDT_Class:
          {
            ZOObject*& reference = *reinterpret_cast<ZOObject**>(element);
            ZOObject* referenced = reference;
            if (!referenced || !ioInstancingMap)
            {
              break;
            }
            ZOObject* copy = nullptr;
            if (ioInstancingMap->Get(referenced, copy))
            {
              reference = copy;
            }
            else if (member.IsAnyFlags(0x4) && referenced->IsInContainerTree(ioInstancingMap->mRoot) &&
                     (!ioInstancingMap->mOnlyTransient || member.IsAnyFlags(0x1)))
            {
              reference = ZFInstanceOwnedObject(referenced, ioInstancingMap);
            }
            break;
          }
          case EPDT_Record:
            static_cast<ZORecord*>(type)->InstanceMembers(nullptr, element, ioInstancingMap, inNewRoot);
            break;
          case EPDT_String:
            ZFCloneArrayStorage(element, sizeof(ZChar));
            break;
          case EPDT_Map:
            // A map owns its pairs like an array: a raw copy would free them twice.
            ZFCloneArrayStorage(element, sizeof(ZUIDToIndexMap::Pair));
            break;
          default:
            break;
        }
      }
    }
  }
}

// Records hold each other by value, so only arrays can nest them deeper than their declarations.
static void ZFRemapRecordToCopies(ZORecord* inRecord, uint8* ioBase, ZUInstancingMap* ioMap, int32 inDepth)
{
  if (inDepth > 16)
  {
    return;
  }
  // The header (identity, template, containers) is set by creation and left alone.
  for (ZORecord* record = inRecord; record && record != ZOObject::sClass; record = record->mParent)
  {
    for (int32 m = 0; m < record->mMemberVars.GetLength(); ++m)
    {
      const ZCMemberVar& member = record->mMemberVars[m];
      ZODataType* type = member.mDataType;
      const int32 code = type ? type->mPrimitiveDataType : ZODataType::EPDT_PtrMirror;
      if (code != ZODataType::EPDT_Class && code != ZODataType::EPDT_Record)
      {
        continue;
      }
      const uint32 elementSize = type->GetCalcdSizeInRecord();
      uint8* elements = ioBase + member.mOffset;
      int32 count = member.mArrayCount;
      if (count == 0)
      {
        const ZCArrayWords* array = reinterpret_cast<const ZCArrayWords*>(elements);
        count = array->mCount;
        elements = static_cast<uint8*>(array->mData);
      }
      for (int32 j = 0; j < count && elements; ++j)
      {
        uint8* element = elements + static_cast<uint32>(j) * elementSize;
        if (code == ZODataType::EPDT_Record)
        {
          ZFRemapRecordToCopies(static_cast<ZORecord*>(type), element, ioMap, inDepth + 1);
          continue;
        }
        ZOObject*& reference = *reinterpret_cast<ZOObject**>(element);
        ZOObject* copy = nullptr;
        if (reference && ioMap->Get(reference, copy))
        {
          reference = copy;
        }
      }
    }
  }
}

void ZFRemapReferencesToCopies(ZOObject* ioCopy, ZUInstancingMap* ioMap)
{
  if (ioCopy && ioCopy->mClass && ioMap)
  {
    ZFRemapRecordToCopies(ioCopy->mClass, reinterpret_cast<uint8*>(ioCopy), ioMap, 0);
  }
}
