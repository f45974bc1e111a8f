// The link pass: stored references wait on the link list as row references until the objects
// they name exist; the pass resolves them in order, reading objects from their streams as it
// goes (which queues more references), and ends by giving the objects it read their PostLoad.
// Also here: the linked state of objects and classes, and the resolution of one entry.
//
// A row reference in a pointer-sized variable is stored sign-extended; row-number slots (loads
// requested by row, and the rows a waiting entry needs first) are 32-bit.
#include "foundation/io/StreamFormat.h"

#include <atomic>
#include <climits>

#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ModuleBinding.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/ObjectModelPending.h"

static const int32 kMaxPendingRowNumbers = 1024;

// The entry whose external row is being resolved (-1: none), and the row a load asked for in
// its place during that resolution (ZUStream::LoadObject).
static int32 sResolvingExternalEntry = -1;
static bool sHasRewrite = false;
static ZUStreamInfo* sRewriteInfo = nullptr;
static int32 sRewriteRow = 0;

ZUArray<ZUString> sMissingObjectPaths;
static ZUArray<ZORecord*> sRecordsBeingChecked;

// ---------------------------------------------------------------------------------------------
// Queueing
// ---------------------------------------------------------------------------------------------

void ZUStreamInfo::QueueReference(void* inReference, ZODataType* inRequiredType)
{
  sLinkList.Append(ZCLinkEntry{this, inReference, inRequiredType, 0});
}

void ZUStreamInfo::QueueRowReference(int32* inRowNumber)
{
  sLinkList.Append(ZCLinkEntry{this, inRowNumber, nullptr, 1});
}

bool ZUStreamInfo::IsQueued(const void* inReference)
{
  for (int32 i = sLinkCursor < 0 ? 0 : sLinkCursor, n = sLinkList.GetLength(); i < n; ++i)
  {
    if (sLinkList[i].mReference == inReference)
      return true;
  }
  return false;
}

void ZUStreamInfo::ForgetExternalObjects()
{
  for (int32 i = 0; i < mExternalObjectTable.GetLength(); ++i)
    mExternalObjectTable[i].mObject = nullptr;
}

void* ZFGetReferenceAs(ZOObject* inObject, ZODataType* inType)
{
  if (!inObject || !inType || inType->mPrimitiveDataType != ZODataType::EPDT_Class)
    return inObject;
  ZORecord* type = static_cast<ZORecord*>(inType);
  if (type->IsAnyRecordFlags(0x80))
  {
    // An interface: the object's view of it, when its class has one.
    void* view = ZFGetInterfacePointer(inObject, type);
    ZOClass* objectClass = inObject->GetBaseObject()->mClass;
    for (int32 i = 0; i < objectClass->mVirtualFunctionTableTable.GetLength(); ++i)
    {
      if (objectClass->mVirtualFunctionTableTable[i].mID == type->mID)
        return view;
    }
  }
  else if (inObject->IsOfClass(static_cast<ZOClass*>(type)))
  {
    return inObject;
  }
  ZFPrintf(gTextWriter, u"Stored reference to %ls is not a %ls: left null",
           inObject->GetFullPath().GetCString(), type->mID.GetName());
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Resolving one entry
// ---------------------------------------------------------------------------------------------

// Puts an entry back at the end of the list.
static void ZFRequeue(int32 inEntryIndex)
{
  const ZCLinkEntry entry = sLinkList[inEntryIndex];
  sLinkList.Append(entry);
}

// Makes a row that an entry waits for load first: its reference goes into a row-number slot
// queued before the entry, which goes back on the list. False when the slots are used up.
static bool ZFQueueNeededRow(ZUStreamInfo* inInfo, int32 inRowReference, int32 inEntryIndex)
{
  if (sNumPendingRowNumbers >= kMaxPendingRowNumbers)
    return false;
  int32* slot = &sPendingRowNumbers[sNumPendingRowNumbers++];
  *slot = inRowReference;
  inInfo->QueueRowReference(slot);
  ZFRequeue(inEntryIndex);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Layouts of types read from data
// ---------------------------------------------------------------------------------------------
//
// A type read from a container brings its size, its members' offsets and array counts and its
// collector places from the data. Objects of it are made, copied, read, traced and released at
// those offsets, so before its first object is made every member (and every collector place)
// must lie inside the type's storage, nested record types and parents too, in 64-bit
// arithmetic. The check runs when the class is ready for instancing: only then are its parent
// and member types resolved. A type with a slot still waiting on the link list is not known
// yet, and the object waits with it.

enum EZLayoutCheck
{
  ELC_Fits,
  ELC_NotKnownYet,
  ELC_Refused,
};

// Types found fitting and refused in this pass (cleared with the pass), and those being checked.
static ZUArray<ZORecord*> sLayoutsFitting;
static ZUArray<ZORecord*> sLayoutsRefused;
static ZUArray<ZORecord*> sLayoutsBeingChecked;
static const int32 kMaxLayoutDepth = 256;

static EZLayoutCheck ZFCheckStoredLayout(ZORecord* inType, uint64& outSize, ZUString& outReason);

static EZLayoutCheck ZFRefuseLayout(ZORecord* inType, const ZUString& inWhat, ZUString& outReason)
{
  outReason = ZUString::Format(u"type %ls %ls", inType->mID.ToString().GetCString(), inWhat.GetCString());
  if (!sLayoutsRefused.Contains(inType))
    sLayoutsRefused.Append(inType);
  return ELC_Refused;
}

// The room one element of a data type takes in a record (a class: one pointer; a primitive: its
// size, or the larger stride its type gives); a nested record's after its own layout is checked.
static EZLayoutCheck ZFElementRoom(ZORecord* inHolder, ZODataType* inType, bool inIsFixed, uint64& outRoom,
                                   ZUString& outReason)
{
  outRoom = sizeof(void*);
  if (!inType)
    return ELC_Fits;
  const int32 code = inType->mPrimitiveDataType;
  if (code < 0 || code > ZODataType::EPDT_Class)
    return ZFRefuseLayout(
        inHolder, ZUString::Format(u"uses %ls, of no known kind", inType->mID.ToString().GetCString()),
        outReason);
  if (code < ZODataType::EPDT_Record)
  {
    const uint64 primitive = ZODataType::GetPrimitiveSize(code);
    outRoom = inType->mSize > primitive ? inType->mSize : primitive;
    return ELC_Fits;
  }
  if (!inType->IsOfClass(ZORecord::sClass))
    return ZFRefuseLayout(
        inHolder,
        ZUString::Format(u"uses %ls, which is not a record type", inType->mID.ToString().GetCString()),
        outReason);
  if (code == ZODataType::EPDT_Class)
    return ELC_Fits;
  // Only a dynamic array may hold the record it is in: held in place, its size would be endless.
  if (inIsFixed && sLayoutsBeingChecked.Contains(static_cast<ZORecord*>(inType)))
    return ZFRefuseLayout(
        inHolder, ZUString::Format(u"holds %ls, which holds it in turn", inType->mID.ToString().GetCString()),
        outReason);
  const EZLayoutCheck result = ZFCheckStoredLayout(static_cast<ZORecord*>(inType), outRoom, outReason);
  if (result == ELC_Refused && !sLayoutsRefused.Contains(inHolder))
    sLayoutsRefused.Append(inHolder);
  return result;
}

// Checks a type's layout; outSize is the size its objects and elements take (the stored one, or
// for a type stored without one, the size its members need).
static EZLayoutCheck ZFCheckStoredLayout(ZORecord* inType, uint64& outSize, ZUString& outReason)
{
  outSize = inType->mSize;
  if (sLayoutsRefused.Contains(inType))
  {
    outReason = ZUString::Format(u"type %ls does not fit its storage", inType->mID.ToString().GetCString());
    return ELC_Refused;
  }
  // A record may hold arrays of itself: its own check is under way further up.
  if (sLayoutsFitting.Contains(inType) || sLayoutsBeingChecked.Contains(inType))
    return ELC_Fits;
  if (sLayoutsBeingChecked.GetLength() >= kMaxLayoutDepth)
    return ZFRefuseLayout(inType, u"is nested too deeply", outReason);

  sLayoutsBeingChecked.Append(inType);
  const bool hasStoredSize = inType->mSize != 0;
  EZLayoutCheck result = ELC_Fits;
  uint64 needed = 0;
  if (ZUStreamInfo::IsQueued(&inType->mParent))
    result = ELC_NotKnownYet;
  else if (inType->mParent && (inType->mParent == inType || sLayoutsBeingChecked.Contains(inType->mParent)))
    result = ZFRefuseLayout(inType, u"derives from itself", outReason);
  else if (inType->mParent)
  {
    result = ZFCheckStoredLayout(inType->mParent, needed, outReason);
    if (result == ELC_Refused && !sLayoutsRefused.Contains(inType))
      sLayoutsRefused.Append(inType);
    if (result == ELC_Fits && hasStoredSize && needed > inType->mSize)
      result = ZFRefuseLayout(
          inType,
          ZUString::Format(u"is smaller than its parent %ls", inType->mParent->mID.ToString().GetCString()),
          outReason);
  }

  for (int32 i = 0; result == ELC_Fits && i < inType->mMemberVars.GetLength(); ++i)
  {
    const ZCMemberVar& member = inType->mMemberVars[i];
    const ZUString name = member.mID.ToString();
    uint64 element = 0;
    if (ZUStreamInfo::IsQueued(&member.mDataType))
      result = ELC_NotKnownYet;
    else if (member.mArrayCount < 0)
      result = ZFRefuseLayout(inType, ZUString::Format(u"member %ls has a negative count", name.GetCString()),
                              outReason);
    // A size computed from the members needs every member's type.
    else if (!member.mDataType && !hasStoredSize)
      result = ZFRefuseLayout(
          inType, ZUString::Format(u"has no size and member %ls no type", name.GetCString()), outReason);
    else
      result = ZFElementRoom(inType, member.mDataType, member.mArrayCount > 0, element, outReason);
    if (result != ELC_Fits)
      break;
    const uint64 room =
        member.mArrayCount == 0 ? sizeof(ZUArray<uint8>) : static_cast<uint64>(member.mArrayCount) * element;
    const uint64 end = static_cast<uint64>(member.mOffset) + room;
    if (hasStoredSize && end > inType->mSize)
      result = ZFRefuseLayout(
          inType, ZUString::Format(u"member %ls reaches past the size %u", name.GetCString(), inType->mSize),
          outReason);
    if (end > needed)
      needed = end;
  }
  // A size computed from the members must be one 32-bit arithmetic holds.
  if (result == ELC_Fits && !hasStoredSize && needed > static_cast<uint64>(INT32_MAX))
    result = ZFRefuseLayout(inType, u"needs a size beyond 32 bits", outReason);

  // The collector's places: one pointer, or the three words of a dynamic array.
  const ZUArray<ZCGarbageCollectionOffset>& places = inType->mGarbageCollectionOffsets;
  const uint64 size = hasStoredSize ? inType->mSize : needed;
  for (int32 i = 0; result == ELC_Fits && i < places.GetLength(); ++i)
  {
    const ZCGarbageCollectionOffset& place = places[i];
    uint64 element = 0;
    if (ZUStreamInfo::IsQueued(&place.mDataType))
      result = ELC_NotKnownYet;
    else if (!place.mDataType || place.mDataType->mPrimitiveDataType < ZODataType::EPDT_Record)
      result = ZFRefuseLayout(
          inType, ZUString::Format(u"has a collector place at %u of no record type", place.mOffset),
          outReason);
    else
      result = ZFElementRoom(inType, place.mDataType, false, element, outReason);
    if (result != ELC_Fits)
      break;
    const bool isPointer =
        place.mDataType->mPrimitiveDataType == ZODataType::EPDT_Class && !(place.mFlags & EGCOF_DynamicArray);
    if (static_cast<uint64>(place.mOffset) + (isPointer ? sizeof(void*) : sizeof(ZUArray<uint8>)) > size)
      result = ZFRefuseLayout(
          inType, ZUString::Format(u"has a collector place past its end at %u", place.mOffset), outReason);
  }

  sLayoutsBeingChecked.Remove(inType);
  // A type stored without a size takes the one computed on first use: with every type it
  // needs checked, that is safe now, and it must hold what the members need.
  uint64 actual = size;
  if (result == ELC_Fits && !hasStoredSize)
  {
    actual = inType->GetSize();
    if (actual < size)
      result = ZFRefuseLayout(
          inType,
          ZUString::Format(u"computes a size of %u, too small for its members", static_cast<uint32>(actual)),
          outReason);
  }
  if (result == ELC_Fits)
  {
    sLayoutsFitting.Append(inType);
    outSize = actual;
  }
  return result;
}

static void ZFDeliver(const ZCLinkEntry& inEntry, ZOObject* inObject)
{
  if (!inEntry.mIsRowNumber)
    *static_cast<void**>(inEntry.mReference) = ZFGetReferenceAs(inObject, inEntry.mRequiredType);
}

bool ZUStreamInfo::CreateObjectOfRow(int32 inRowNum, int32 inEntryIndex, bool& outRequeued)
{
  outRequeued = false;
  const ZUStreamObjectTableRow row = mObjectTable[inRowNum - 1];
  ZOObject* localContainer =
      row.mLocalContainerRowNum == 0 ? mContainer : GetObjectOfReference(row.mLocalContainerRowNum);

  if (ZOObject* live = GetObject(row.mID, localContainer))
  {
    mObjectTable[inRowNum - 1].mObject = live;
    return true;
  }

  // The class.
  ZOObject* classObject = nullptr;
  if (row.mClassRowNum > 0)
  {
    classObject = mObjectTable[row.mClassRowNum - 1].mObject;
  }
  else if (row.mClassRowNum < 0)
  {
    ZUExternalStreamObjectTableRow& external = mExternalObjectTable[-row.mClassRowNum - 1];
    if (!external.mObject)
      external.mObject = ZFFindObject(external.mPath.GetCString());
    classObject = external.mObject;
  }
  else
  {
    classObject = GetObject(row.mClassID, ZO_ANY_CONTAINER);
    if (!classObject)
    {
      ZFPrintf(gTextWriter, u"Class %ls of %ls is missing: the object is not loaded",
               row.mClassID.ToString().GetCString(), row.mID.ToString().GetCString());
      return false;
    }
  }
  if (!classObject)
  {
    if (ZFQueueNeededRow(this, row.mClassRowNum, inEntryIndex))
    {
      outRequeued = true;
      return false;
    }
    ZFShowMessage(u"%ls",
                  u"Tried to find a class but gave up after 1024 cycles. The class might have "
                  u"been deleted or inappropriately renamed, since it's used in a container.  "
                  u"Check the log for the name of the class.");
    ZFPrintf(gTextWriter, u"No class for %ls: the object is not loaded", row.mID.ToString().GetCString());
    return false;
  }
  ZOClass* theClass = DynamicCast<ZOClass>(classObject);
  if (!theClass)
  {
    ZFPrintf(gTextWriter, u"%ls is not a class that can make objects: %ls is not loaded",
             classObject->GetFullPath().GetCString(), row.mID.ToString().GetCString());
    return false;
  }

  // The template.
  ZOObject* templateObject = nullptr;
  if (row.mTemplateRowNum > 0)
  {
    templateObject = mObjectTable[row.mTemplateRowNum - 1].mObject;
  }
  else if (row.mTemplateRowNum < 0)
  {
    ZUExternalStreamObjectTableRow& external = mExternalObjectTable[-row.mTemplateRowNum - 1];
    if (!external.mObject && sMissingObjectPaths.Contains(external.mPath))
      templateObject = theClass->mObjectTemplate;
    else
    {
      if (!external.mObject)
        external.mObject = ZFFindObject(external.mPath.GetCString());
      templateObject = external.mObject;
    }
  }
  if (row.mTemplateRowNum != 0 && !templateObject)
  {
    if (ZFQueueNeededRow(this, row.mTemplateRowNum, inEntryIndex))
    {
      outRequeued = true;
      return false;
    }
    ZFShowMessage(u"%ls",
                  u"Tried to find a template but gave up after 1024 cycles. The template might "
                  u"have been deleted, even though an instance is present in this sector.  "
                  u"Check log for more info.");
  }

  // Ready for instancing: the class linked (its layout, for an object inside the class
  // itself), the template linked.
  const uint32 classFlags = theClass->UpdateLinkState(false);
  const bool isClassReady =
      (classFlags & EOF_IsLinked) || ((classFlags & EOF_IsLayoutLinked) && localContainer == theClass);
  if (!isClassReady || (templateObject && !templateObject->IsLinked()))
  {
    ZFRequeue(inEntryIndex);
    outRequeued = true;
    return false;
  }

  // Every member of the class (and of its parents and nested records) inside its storage, and
  // room for the object header, before any object of it is made.
  uint64 classSize = 0;
  ZUString reason;
  EZLayoutCheck layout = ZFCheckStoredLayout(theClass, classSize, reason);
  if (layout == ELC_Fits &&
      (theClass->mPrimitiveDataType != ZODataType::EPDT_Class ||
       theClass->GetSize() < ZOObject::sClass->mSize || theClass->GetSize() < classSize))
  {
    reason = ZUString::Format(u"class %ls is not a class of the size of an object",
                              theClass->mID.ToString().GetCString());
    sLayoutsRefused.Append(theClass);
    layout = ELC_Refused;
  }
  if (layout == ELC_NotKnownYet)
  {
    ZFRequeue(inEntryIndex);
    outRequeued = true;
    return false;
  }
  if (layout == ELC_Refused)
  {
    // Nothing of the class is made, now or later: it leaves the lookups.
    mStream->SetCorrupt(reason.GetCString());
    ZFPrintf(gTextWriter, u"%ls does not fit its storage (%ls): %ls is not loaded",
             theClass->GetFullPath().GetCString(), reason.GetCString(), row.mID.ToString().GetCString());
    theClass->SetIsGarbage(true);
    return false;
  }

  // A class defined in data alone has no creator of its own: it is made by its parent's, as a
  // class created at run time is. Its parent is linked by now.
  if (!theClass->mInPlaceConstructor && theClass->mParent && theClass->mParent->IsOfClass(ZOClass::sClass))
    theClass->mInPlaceConstructor = static_cast<ZOClass*>(theClass->mParent)->mInPlaceConstructor;
  if (!theClass->mInPlaceConstructor)
  {
    ZFPrintf(gTextWriter, u"%ls is not a class that can make objects: %ls is not loaded",
             classObject->GetFullPath().GetCString(), row.mID.ToString().GetCString());
    return false;
  }

  ZOObject* templateArg = templateObject;
  if (row.mTemplateRowNum == 0 && row.mClassRowNum == row.mLocalContainerRowNum)
    templateArg = ZO_NO_TEMPLATE;
  ZUInstancingMap instancingMap(theClass->mObjectTemplate, 0, 0);
  ZOObject* object =
      ZFCreateObject(theClass, row.mID, localContainer, templateArg, &instancingMap, row.mRowFlags);
  if (!object)
    return false;
  mObjectTable[inRowNum - 1].mObject = object;

  mStream->SetHeadPos(row.mDataPos);
  object->Serialize(mStream);

  if (object->IsOfClass(ZOClass::sClass))
  {
    ZOClass* loadedClass = static_cast<ZOClass*>(object);
    const int32 index = sClassCreators.FindIndex(loadedClass->mID);
    if (index >= 0)
    {
      loadedClass->mInPlaceConstructor = sClassCreators[index].mValue;
      sClassCreators.RemoveAt(index);
    }
    // Stale or tampered data: objects made at the size in data would overrun their storage when
    // the compiled creator runs in it, the class's own template first, and a member at another
    // offset would be read over the compiled ones. The binding would stop at either later.
    const int32 sizeIndex = sClassCompiledSizes.FindIndex(loadedClass->mID);
    if (sizeIndex >= 0)
    {
      const ZCCompiledClassSize compiled = sClassCompiledSizes[sizeIndex].mValue;
      sClassCompiledSizes.RemoveAt(sizeIndex);
      if (loadedClass->mSize != compiled.mSize)
      {
        ZFFailCompiledSizeCheck(loadedClass->mID.ToString().GetCString(), true, compiled.mSource, __LINE__);
        return false;
      }
      if (compiled.mRow && !ZFCheckCompiledMemberOffsets(*compiled.mRow, loadedClass, compiled.mSource))
        return false;
    }
  }
  if (object->IsOfClass(ZORecord::sClass))
  {
    ZORecord* loadedRecord = static_cast<ZORecord*>(object);
    loadedRecord->mSerializeRecord = ZFSerializeRecord;
    const int32 index = sSerializeRecordOverrides.FindIndex(loadedRecord->mID);
    if (index >= 0)
    {
      loadedRecord->mSerializeRecord = sSerializeRecordOverrides[index].mValue;
      sSerializeRecordOverrides.RemoveAt(index);
    }
  }
  if ((localContainer && (localContainer->IsOfClass(ZOClass::sClass) || localContainer->IsTemplate())) ||
      (object->AsEntity() && !(localContainer && localContainer->AsSector())))
  {
    object->SetFlags(EOF_IsTemplate);
  }
  object->mStreamInfoObjectTableRowNum = inRowNum;
  sLoadedObjects.Append(object);
  return true;
}

bool ZUStreamInfo::ResolveReference(int32 inEntryIndex)
{
  const ZCLinkEntry entry = sLinkList[inEntryIndex];
  const int32 reference =
      entry.mIsRowNumber
          ? *static_cast<int32*>(entry.mReference)
          : static_cast<int32>(reinterpret_cast<intptr_t>(*static_cast<void**>(entry.mReference)));
  if (reference == 0)
    return true;
  if (!IsValidRowReference(reference))
  {
    ZFDeliver(entry, nullptr);
    return true;
  }

  if (reference < 0)
  {
    const int32 index = -reference - 1;
    if (!mExternalObjectTable[index].mObject)
    {
      sResolvingExternalEntry = inEntryIndex;
      sHasRewrite = false;
      ZOObject* found = ZFFindOrLoadObject(mExternalObjectTable[index].mPath.GetCString());
      sResolvingExternalEntry = -1;
      if (found == ZO_LOAD_PENDING)
        return true;  // the loader rewrote this entry for the pass to finish
      if (sHasRewrite)
      {
        // The entry was rewritten for a container on the path, not for the object itself: it
        // is put back as it was and retried once that container has been read.
        sHasRewrite = false;
        ++sLinkCursor;
        sLinkList[inEntryIndex] = entry;
        if (entry.mIsRowNumber)
          *static_cast<int32*>(entry.mReference) = reference;
        else
          *static_cast<void**>(entry.mReference) = reinterpret_cast<void*>(static_cast<intptr_t>(reference));
        if (ZFQueueNeededRow(sRewriteInfo, sRewriteRow, inEntryIndex))
          return false;
        found = nullptr;
      }
      if (found && found->mClass == ZOMovedObjectLocator::sClass)
      {
        // A locator is never the object a path names.
        ZFPrintf(gTextWriter,
                 u"!esotRow.mObject || esotRow.mObject->mClass != ZOMovedObjectLocator::sClass "
                 u"(%ls): left null",
                 mExternalObjectTable[index].mPath.GetCString());
        found = nullptr;
      }
      mExternalObjectTable[index].mObject = found;
    }
    ZFDeliver(entry, mExternalObjectTable[index].mObject);
    return true;
  }

  const ZUStreamObjectTableRow& row = mObjectTable[reference - 1];
  if (row.mLocalContainerRowNum != 0 && !GetObjectOfReference(row.mLocalContainerRowNum))
  {
    // The container comes first; it is asked for when nothing else has loaded it.
    if (row.mLocalContainerRowNum < 0 || !ZFQueueNeededRow(this, row.mLocalContainerRowNum, inEntryIndex))
      ZFRequeue(inEntryIndex);
    return false;
  }
  if (!mObjectTable[reference - 1].mObject)
  {
    bool isRequeued = false;
    if (!CreateObjectOfRow(reference, inEntryIndex, isRequeued))
    {
      if (isRequeued)
        return false;
      ZFDeliver(entry, nullptr);
      return true;
    }
  }

  ZOObject* object = mObjectTable[reference - 1].mObject;
  if (object->mClass == ZOMovedObjectLocator::sClass)
  {
    // The target, once the locator's own reference is resolved; until then the variable
    // keeps its row reference and waits.
    if (!object->IsLinked())
    {
      ZFRequeue(inEntryIndex);
      return false;
    }
    ZFDeliver(entry, static_cast<ZOMovedObjectLocator*>(object)->mTargetObject);
    return true;
  }
  ZFDeliver(entry, object);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The pass
// ---------------------------------------------------------------------------------------------

// Types read in a pass that no object of it needed are checked at its end (nothing waits on the
// list any more): objects made of them later, by name, rely on their layout as well.
static void ZFCheckLoadedTypeLayouts()
{
  for (int32 i = 0; i < sLoadedObjects.GetLength(); ++i)
  {
    ZOObject* object = sLoadedObjects[i];
    if (object->IsGarbage() || !object->IsOfClass(ZORecord::sClass))
      continue;
    ZORecord* type = static_cast<ZORecord*>(object);
    uint64 size = 0;
    ZUString reason;
    if (ZFCheckStoredLayout(type, size, reason) != ELC_Refused)
      continue;
    ZOContainer* container = type->GetAbsoluteContainer();
    if (container && container->mStream && container->mStream->HasStreamInfo())
      container->mStream->SetCorrupt(reason.GetCString());
    ZFPrintf(gTextWriter, u"%ls does not fit its storage (%ls): it is not loaded",
             type->GetFullPath().GetCString(), reason.GetCString());
    type->SetIsGarbage(true);
  }
}

// Copies of the link pass's position and length for readers on other threads.
static std::atomic<int32> sProgressLinked{-1};
static std::atomic<int32> sProgressWaiting{0};

static void ZFPublishLoadProgress(int32 inLinked, int32 inWaiting)
{
  sProgressWaiting.store(inWaiting, std::memory_order_relaxed);
  sProgressLinked.store(inLinked, std::memory_order_relaxed);
}

ZCObjectLoadProgress ZFGetObjectLoadProgress()
{
  return ZCObjectLoadProgress{sProgressLinked.load(std::memory_order_relaxed),
                              sProgressWaiting.load(std::memory_order_relaxed)};
}

void ZFFinishLinking()
{
  ZFCheckLoadedTypeLayouts();
  sLinkCursor = -1;
  ZFPublishLoadProgress(-1, 0);
  for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZUStream* stream = it.GetCurrent()->mStream;
    if (stream && stream->HasStreamInfo())
      stream->mStreamInfo->ForgetExternalObjects();
  }
  sNumPendingRowNumbers = 0;
  sLayoutsFitting.Clear(0);
  sLayoutsRefused.Clear(0);
  if (!gDeferPostLoad)
  {
    for (int32 i = 0; i < sLoadedObjects.GetLength(); ++i)
    {
      ZOObject* object = sLoadedObjects[i];
      if (!object->IsAnyFlags(EOF_IsPostLoaded))
        object->PostLoad();
    }
  }
  sLinkList.Clear(0);
  sLoadedObjects.Clear(0);
  sMissingObjectPaths.Clear(0);
  gShouldMarkOldGeneration = 1;
}

void ZFLinkPendingObjects()
{
  ZFAssert(!ZOObject::IsLinking());
  // A pass that stopped early kept its findings: they may name types deleted since.
  sLayoutsFitting.Clear(0);
  sLayoutsRefused.Clear(0);
  sLinkCursor = 0;
  // Entries put back since something last resolved: once every waiting entry has been put
  // back once, nothing can change any more.
  int32 putBackInARow = 0;
  while (sLinkCursor < sLinkList.GetLength() && gIsRunning)
  {
    ZCLinkEntry entry = sLinkList[sLinkCursor];
    const bool isResolved = entry.mStreamInfo->ResolveReference(sLinkCursor);
    putBackInARow = isResolved ? 0 : putBackInARow + 1;
    if (putBackInARow > 0 && putBackInARow > sLinkList.GetLength() - sLinkCursor - 1)
    {
      const int32 stuck = sLinkList.GetLength() - sLinkCursor - 1;
      ZFPrintf(gTextWriter,
               u"Link pass stopped: %d references wait for objects that never become ready; "
               u"they are left null",
               stuck);
      for (int32 i = sLinkCursor + 1; i < sLinkList.GetLength(); ++i)
      {
        if (!sLinkList[i].mIsRowNumber)
          *static_cast<void**>(sLinkList[i].mReference) = nullptr;
      }
      sLinkCursor = sLinkList.GetLength();
      break;
    }
    ++sLinkCursor;
    ZFPublishLoadProgress(sLinkCursor, sLinkList.GetLength());
  }
  if (gIsRunning)
    ZFFinishLinking();
}

void ZUStream::LinkAllObjects()
{
  ZFAssert(mStreamInfo);
  // The slots must not move while the pass runs: room for every row from the start.
  ZUArray<int32> rowNumbers;
  rowNumbers.SetCapacity(mStreamInfo->mObjectTable.GetLength());
  for (int32 i = 0; i < mStreamInfo->mObjectTable.GetLength(); ++i)
  {
    const ZUStreamObjectTableRow& row = mStreamInfo->mObjectTable[i];
    if (!row.mObject && row.mLocalContainerRowNum == 0)
    {
      rowNumbers.Append(i + 1);
      mStreamInfo->QueueRowReference(&rowNumbers.GetLast());
    }
  }
  ZFLinkPendingObjects();
}

// ---------------------------------------------------------------------------------------------
// Linked state
// ---------------------------------------------------------------------------------------------

bool ZFAreReferencesResolved(ZORecord* inRecord, void* inAddress)
{
  bool result = true;
  for (ZORecord* record = inRecord; record && result; record = record->mParent)
  {
    for (int32 m = 0; m < record->mMemberVars.GetLength() && result; ++m)
    {
      const ZCMemberVar& member = record->mMemberVars[m];
      ZODataType* type = member.mDataType;
      if (!type)
        continue;
      const int32 code = type->mPrimitiveDataType;
      if (code != ZODataType::EPDT_Record && code != ZODataType::EPDT_Class)
        continue;
      uint8* elements = static_cast<uint8*>(inAddress) + member.mOffset;
      int32 count = member.mArrayCount;
      if (count == 0)
      {
        const ZUArray<uint8>& array = *reinterpret_cast<ZUArray<uint8>*>(elements);
        count = array.mCount;
        elements = array.mData;
      }
      const uint32 room = type->GetCalcdSizeInRecord();
      for (int32 i = 0; i < count && result; ++i)
      {
        uint8* element = elements + static_cast<size_t>(i) * room;
        if (code == ZODataType::EPDT_Record)
        {
          result = ZFAreReferencesResolved(static_cast<ZORecord*>(type), element);
          continue;
        }
        if (ZUStreamInfo::IsQueued(element))
        {
          result = false;
          continue;
        }
        ZODataType* held = *reinterpret_cast<ZODataType**>(element);
        if (held && type == ZODataType::sClass && held->mPrimitiveDataType == ZODataType::EPDT_Record &&
            !sRecordsBeingChecked.Contains(static_cast<ZORecord*>(held)))
        {
          sRecordsBeingChecked.Append(static_cast<ZORecord*>(held));
          result = held->IsLinked();
          sRecordsBeingChecked.Remove(static_cast<ZORecord*>(held));
        }
      }
    }
  }
  return result;
}

bool ZOObject::IsLinked()
{
  if (IsAnyFlags(EOF_IsLinked))
    return true;
  if (mClass && ZFAreReferencesResolved(mClass, this))
  {
    SetFlags(EOF_IsLinked);
    return true;
  }
  return false;
}

uint32 ZOClass::UpdateLinkState(bool inLayoutOnly)
{
  if (IsAnyFlags(EOF_IsLinked))
    return mFlags;
  if (!IsAnyFlags(EOF_IsLayoutLinked))
  {
    bool ok = true;
    if (mParent)
    {
      ok = !ZUStreamInfo::IsQueued(&mParent);
      if (ok)
      {
        ZOClass* parentClass = DynamicCast<ZOClass>(static_cast<ZOObject*>(mParent));
        ok = parentClass ? (parentClass->UpdateLinkState(true) & EOF_IsLayoutLinked) != 0
                         : mParent->IsLinked();
      }
    }
    for (int32 i = 0; ok && i < mMemberVars.GetLength(); ++i)
    {
      ZCMemberVar& member = mMemberVars[i];
      if (member.mDataType &&
          (ZUStreamInfo::IsQueued(&member.mDataType) ||
           (member.mDataType->mPrimitiveDataType != ZODataType::EPDT_Class && !member.mDataType->IsLinked())))
        ok = false;
    }
    if (ok)
      SetFlags(EOF_IsLayoutLinked);
  }
  if (!inLayoutOnly && IsAnyFlags(EOF_IsLayoutLinked) && !ZUStreamInfo::IsQueued(&mObjectTemplate) &&
      (!mObjectTemplate || mObjectTemplate->IsLinked()))
  {
    SetFlags(EOF_IsLinked);
  }
  return mFlags;
}

void ZFClearPostLoadedFlags()
{
  for (ZUObjectIterator<ZOObject> it(ZOObject::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    it.GetCurrent()->ClearFlags(EOF_IsPostLoaded);
}

// ---------------------------------------------------------------------------------------------
// Objects and containers with open streams
// ---------------------------------------------------------------------------------------------

void ZOObject::ClearStreamObjectTableRow()
{
  ZOContainer* container = mAbsoluteContainer;
  if (!container || !container->mStream || !container->mStream->HasStreamInfo())
    return;
  ZUStreamInfo* info = container->mStream->mStreamInfo;
  const int32 row = mStreamInfoObjectTableRowNum;
  if (row > 0 && row <= info->mObjectTable.GetLength() && info->mObjectTable[row - 1].mObject == this)
    info->mObjectTable[row - 1].mObject = nullptr;
}

void ZOContainer::Delete()
{
  if (mStream)
  {
    if (mStream->HasStreamInfo())
    {
      ZUStreamInfo* info = mStream->mStreamInfo;
      for (int32 i = 0; i < info->mObjectTable.GetLength(); ++i)
      {
        if (ZOObject* object = info->mObjectTable[i].mObject)
        {
          object->mStreamInfoObjectTableRowNum = 0;
          object->mAbsoluteContainer = nullptr;
        }
      }
      mStream->CloseObjectStream();
    }
    ZUStream* stream = mStream;
    mStream = nullptr;
    delete stream;
  }
  ZOObject::Delete();
}

// ---------------------------------------------------------------------------------------------
// Loading objects by ID
// ---------------------------------------------------------------------------------------------

ZOObject* ZUStream::LoadObject(ZOObject* inLocalContainer, const ZUID& inID)
{
  ZFAssert(mStreamInfo);
  if (!mStreamInfo)
    return nullptr;
  ZUStreamInfo* info = mStreamInfo;

  // The local container's row reference: 0 for the stream's container, else its object row.
  int32 localRow = -1;
  if (inLocalContainer == info->mContainer)
    localRow = 0;
  else
  {
    for (int32 i = 0; i < info->mObjectTable.GetLength() && localRow < 0; ++i)
    {
      if (info->mObjectTable[i].mObject == inLocalContainer)
        localRow = i + 1;
    }
  }
  int32 rowIndex = -1;
  for (int32 i = 0; localRow >= 0 && i < info->mObjectTable.GetLength(); ++i)
  {
    const ZUStreamObjectTableRow& row = info->mObjectTable[i];
    if (row.mID == inID && row.mLocalContainerRowNum == localRow)
    {
      rowIndex = i;
      break;
    }
  }

  const bool isLinking = ZOObject::IsLinking();
  ZOObject* result = nullptr;
  bool mustLoad = false;
  if (rowIndex < 0)
  {
    const ZUString containerPath = ZOObject::GetFullPath(inLocalContainer);
    const ZUString idText = inID.ToString();
    ZFPrintf(gTextWriter, u"Couldn't find %ls in container %ls, so returning null.", idText.GetCString(),
             containerPath.GetCString());
    const ZUString missing = ZUString::Format(u"%ls.%ls", containerPath.GetCString(), idText.GetCString());
    if (!sMissingObjectPaths.Contains(missing))
      sMissingObjectPaths.Append(missing);
  }
  else if (ZOObject* object = info->mObjectTable[rowIndex].mObject)
  {
    if (object->mClass != ZOMovedObjectLocator::sClass)
      result = object;
    else if (object->IsLinked())
      result = static_cast<ZOMovedObjectLocator*>(object)->mTargetObject;
    else
      mustLoad = true;
  }
  else
  {
    mustLoad = true;
  }

  if (!mustLoad)
  {
    if (isLinking && sResolvingExternalEntry >= 0)
      ZFDeliver(sLinkList[sResolvingExternalEntry], result);
    return result;
  }

  const int32 rowNumber = rowIndex + 1;
  if (isLinking)
  {
    // Only the resolution of an external row may hand its entry over to this container; any
    // other load during a pass would take an entry that is not its own.
    if (sResolvingExternalEntry < 0 || sResolvingExternalEntry != sLinkCursor)
    {
      ZFPrintf(gTextWriter, u"%ls cannot be read from %ls while a link pass runs: returning null.",
               inID.ToString().GetCString(), ZOObject::GetFullPath(info->mContainer).GetCString());
      return nullptr;
    }
    ZCLinkEntry& entry = sLinkList[sLinkCursor];
    entry.mStreamInfo = info;
    if (entry.mIsRowNumber)
      *static_cast<int32*>(entry.mReference) = rowNumber;
    else
      *static_cast<void**>(entry.mReference) = reinterpret_cast<void*>(static_cast<intptr_t>(rowNumber));
    sHasRewrite = true;
    sRewriteInfo = info;
    sRewriteRow = rowNumber;
    --sLinkCursor;
    return ZO_LOAD_PENDING;
  }

  int32 rowSlot = rowNumber;
  info->QueueRowReference(&rowSlot);
  ZFLinkPendingObjects();
  ZOObject* object = info->mObjectTable[rowIndex].mObject;
  if (object && object->mClass == ZOMovedObjectLocator::sClass)
    return object->IsLinked() ? static_cast<ZOMovedObjectLocator*>(object)->mTargetObject : nullptr;
  return object;
}

ZOObject* ZUStream::GetObjectOfRow(uint16 inRowNum)
{
  if (!mStreamInfo || inRowNum == 0 || inRowNum > mStreamInfo->mObjectTable.GetLength())
    return nullptr;
  const ZUStreamObjectTableRow& sotRow = mStreamInfo->mObjectTable[inRowNum - 1];
  if (sotRow.mObject)
    return sotRow.mObject;
  ZFAssert(sotRow.mLocalContainerRowNum == 0);
  if (sotRow.mLocalContainerRowNum != 0)
    return nullptr;
  ZOObject* object = ZFLoadObject(sotRow.mID, mStreamInfo->mContainer);
  return object == ZO_LOAD_PENDING ? nullptr : object;
}

ZOObject* ZFLoadObjectFromStream(ZOContainer* inAbsoluteContainer, ZOObject* inContainer, const ZUID& inID)
{
  ZUStream* stream = inAbsoluteContainer->mStream;
  if (!stream || !stream->HasStreamInfo())
    return nullptr;
  return stream->LoadObject(inContainer, inID);
}

// ---------------------------------------------------------------------------------------------
// Opening, loading and unloading containers
// ---------------------------------------------------------------------------------------------

static bool ZFIsEditorMode()
{
  return gIsEditor || gIsCachingMaterialUsage;
}

void ZOContainer::OpenFile(const ZChar* inFileName)
{
  ZUFileInputStream* stream = gFileManager ? gFileManager->OpenFileForReading(inFileName) : nullptr;
  if (!stream)
  {
    ZUPlatformFileManager::ShowReadError();
    return;
  }
  if (!stream->OpenObjectStream(this))
  {
    // Data that is not sound is not read: the container stays without a stream.
    ZFPrintf(gTextWriter, u"%ls does not hold a readable container: nothing is loaded from it", inFileName);
    if (mStream == stream)
      mStream = nullptr;
    delete stream;
    return;
  }
  mStream = stream;
  mCRC = stream->GetStreamChecksum();
}

void ZOContainer::CloseStream()
{
  if (!mStream)
    return;
  ZUStream* stream = mStream;
  if (stream->HasStreamInfo())
    stream->CloseObjectStream();
  mStream = nullptr;
  delete stream;
}

// Sets or clears a flag on a container and every object inside it.
static void ZFSetFlagsInContainerTree(ZOContainer* inContainer, uint32 inFlags, bool inSet)
{
  inSet ? (void)inContainer->SetFlags(inFlags) : inContainer->ClearFlags(inFlags);
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && object->IsInContainerTree(inContainer))
      inSet ? (void)object->SetFlags(inFlags) : object->ClearFlags(inFlags);
  }
}

void ZOContainer::Load()
{
  if (!mStream || !mStream->HasStreamInfo())
  {
    CloseStream();
    ZUString fileName;
    if (ZFGetContainerFileName(mID, fileName))
      OpenFile(fileName.GetCString());
    else
    {
      ZFPrintf(gTextWriter, u"Unable to find file for container '%ls'", mID.GetName());
      if (!ZFIsEditorMode())
        ZUPlatformFileManager::ShowReadError();
    }
  }
  if (mStream && mStream->HasStreamInfo())
    mStream->LinkAllObjects();
  if (ZFIsEditorMode())
    ZFSetFlagsInContainerTree(this, EOF_IsLoadedForEditing, true);
}

void ZOContainer::Unload()
{
  ZFSetFlagsInContainerTree(this, EOF_IsLoadedForEditing, false);
  ZFCollectGarbage();
}

bool ZOContainer::ForceLoadPrompt()
{
  if (IsAnyFlags(EOF_IsLoadedForEditing))
    return true;
  if (!ZFStrStr(mID.GetName(), u"ShaderTable"))
  {
    const int answer = ZFShowMessageWithButtons(1,
                                                u"The entire container '%ls' must first be loaded before "
                                                u"performing the desired operation.  Would you like to force "
                                                u"load the container and avoid an almost certain crash?",
                                                mID.ToString().GetCString());
    if (answer == 1)
      return false;
  }
  Load();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------

// A file name the user may give a container: no "_" or " " anywhere, and a stem of A-Z, a-z,
// 0-9 and "-" only (container names become identifiers, whose "_" starts the number).
static bool ZFIsSaveNameAccepted(const ZUString& inPath, ZUString& outStem)
{
  ZUString name;
  inPath.GetFileNamePart(name);
  if (name.Find(u"_") != -1 || name.Find(u" ") != -1)
    return false;
  const ZChar* text = name.GetCString();
  const ZChar* dot = nullptr;
  for (const ZChar* c = text; *c; ++c)
  {
    if (*c == u'.')
      dot = c;
  }
  const int32 stemLength = dot ? static_cast<int32>(dot - text) : name.GetStringLength();
  if (stemLength == 0)
    return false;
  for (int32 i = 0; i < stemLength; ++i)
  {
    const ZChar c = text[i];
    const bool isAccepted =
        (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    if (!isAccepted)
      return false;
  }
  outStem = ZUString(text, stemLength);
  return true;
}

static bool ZFHoldsSector(ZOContainer* inContainer)
{
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && object->mClass && object->IsInContainerTree(inContainer) &&
        ZFStrCmp(object->mClass->mID.GetName(), u"ZOSector") == 0)
      return true;
  }
  return false;
}

// Asks for a file name until one is accepted; false when the user cancels.
static bool ZFAskSaveName(ZOContainer* inContainer, ZUString& outPath, ZUString& outStem)
{
  const ZChar* extension = ZFHoldsSector(inContainer) ? u"zsc" : u"zo";
  for (;;)
  {
    ZUString path = inContainer->mID.ToString();
    if (!gFileManager || !gFileManager->ShowSaveDialog(path, extension, nullptr, 0))
      return false;
    if (ZFIsSaveNameAccepted(path, outStem))
    {
      outPath = path;
      return true;
    }
    ZFShowMessageBox(
        u"You can't save containers with wacky characters like underscores and white space and "
        u"non alpha numeric characters! And honestly why would ya? I remember a simpler time "
        u"when folk would just call a volcano level volcano and be done with it, but NO! Now "
        u"kids try to make it all fresh and dope and you end up with a mess! Yessir back in my "
        u"day didn't have no message box, just straight crashed right then and there and bam "
        u"you lost your work. You whipper snappers ought to be more grateful! So lets try that "
        u"again sonny and this time show some respect!",
        u"Some characters in your file name just ain't right!", 0);
  }
}

static void ZFShowSaveFailure(const ZUString& inTarget)
{
  if (ZFStrStr(inTarget.GetCString(), u"ShaderTable"))
    ZFPrintf(gTextWriter, u"Shader table %ls could not be saved", inTarget.GetCString());
  else
    ZFShowMessage(u"%ls",
                  u"File in use and could not be saved.  This could have occured if the game is "
                  u"currently running.");
}

int32 ZOContainer::Save(int32 inSaveMode)
{
  ZFClearPostLoadedFlags();
  if (inSaveMode == EFSM_UserRequested && !mNeedsSave)
    ZFPrintf(gTextWriter, u"%ls doesn't think it needs a save, but saving anyway",
             mID.ToString().GetCString());

  if (!IsAnyFlags(EOF_IsLoadedForEditing))
  {
    ZFAssert(inSaveMode == EFSM_UserRequested || inSaveMode == EFSM_UpdatingContainers);
    if (inSaveMode != EFSM_UserRequested && inSaveMode != EFSM_UpdatingContainers)
      return 0;
    if (!ForceLoadPrompt())
      return 0;
  }
  CloseStream();

  ZUString target;
  if (inSaveMode != EFSM_UserRequestedSaveAs)
    ZFGetContainerFileName(mID, target);
  if (target.GetStringLength() == 0)
  {
    ZFAssert(inSaveMode == EFSM_UserRequested || inSaveMode == EFSM_UserRequestedSaveAs);
    ZUString stem;
    if (inSaveMode == EFSM_UpdatingContainers || !ZFAskSaveName(this, target, stem))
      return 0;
    const ZUID newID(stem.GetCString(), 1);
    if (newID != mID)
      SetID(newID);
    gFileManager->SetContainerFileName(newID, target);
  }
  if (!gFileManager)
    return 0;

  // All or nothing: the objects go to a temporary file that replaces the target at the end.
  const ZUString temporary = target + ZUString(u".tmpsave");
  ZUFileOutputStream* out = gFileManager->OpenFileForWriting(temporary.GetCString(), 0);
  if (!out)
  {
    ZFShowSaveFailure(target);
    mNeedsSave = 1;
    return 0;
  }
  out->OpenObjectStream(this);

  ZUArray<ZOObject*> objects;
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && !object->IsGarbage() && object->IsInContainerTree(this))
      objects.Append(object);
  }
  // A progress display on another thread reads the status while the save runs.
  std::atomic_ref<float>(mSaveStatus).store(0.0f, std::memory_order_relaxed);
  for (int32 i = 0; i < objects.GetLength(); ++i)
  {
    if (inSaveMode == EFSM_UserRequested)
      objects[i]->PreSave();
    out->AddObject(objects[i]);
    std::atomic_ref<float>(mSaveStatus)
        .store(static_cast<float>(i + 1) / static_cast<float>(objects.GetLength()),
               std::memory_order_relaxed);
  }
  out->ComputeChecksum();
  out->CloseObjectStream();
  out->Flush();
  delete out;

  if (gFileManager->MoveFile(temporary.GetCString(), target.GetCString(), true))
  {
    mNeedsSave = 0;
    return 1;
  }
  // The old file stays; the temporary one never outlives a failed save.
  gFileManager->DeleteFile(temporary.GetCString());
  ZFShowSaveFailure(target);
  mNeedsSave = 1;
  return 0;
}

int32 ZOContainer::PromptSaveBeforeUnload()
{
  if (!mNeedsSave)
    return 1;
  const int answer =
      ZFShowMessageWithButtons(3, u"Save '%ls' before unloading it?", mID.ToString().GetCString());
  if (answer == 1)
    return 0;
  // A save that did not go through keeps the container, so its changes are not dropped.
  if (answer == 5)
    return Save(EFSM_UserRequested);
  return 1;
}

int32 ZFPromptSaveContainersBeforeQuit()
{
  if (!gIsEditor || !ZOContainer::sClass)
    return 1;
  // Collected first: saving may add objects to the table the walk reads.
  ZUArray<ZOContainer*> modified;
  for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, 0); it.IsValid(); it.Next())
  {
    ZOContainer* container = it.GetCurrent();
    if (container->mNeedsSave && !ZFStrStr(container->mID.GetName(), u"ShaderTable"))
      modified.Append(container);
  }
  // Cancel, or a save that did not go through, keeps the program running and asks no more.
  for (ZOContainer* container : modified)
  {
    const int answer =
        ZFShowMessageWithButtons(3, u"Save '%ls' before quitting?", container->mID.ToString().GetCString());
    if (answer == 1)
      return 0;
    if (answer == 5 && !container->Save(EFSM_UserRequested))
      return 0;
  }
  return 1;
}
