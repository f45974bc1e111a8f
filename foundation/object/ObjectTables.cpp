// The global object table and the identifier hash: entering and leaving them, lookups by
// identifier and by dotted path (with container loading), and compaction.
#include "foundation/object/Reflection.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/ObjectModelPending.h"
#include "foundation/object/ObjectTablesLocal.h"

static const int32 kObjectTableStartCapacity = 8192;
static const int32 kMaxPendingTableRows = 1024;

ZUArray<ZOObject*> ZOObject::sObjectTable;

// The identifier hash. The bucket array doubles whenever it holds more objects than buckets,
// so chains stay short at any size; the bucket comes from the whole identifier (name index and
// the full number). Each chain keeps its objects newest first.
static const int32 kStartIDObjectBucketBits = 13;
static ZOObject** sIDObjectBuckets = nullptr;
static int32 sIDObjectBucketBits = 0;
static int32 sNumHashedObjects = 0;

namespace
{
// Where the link to an object in its chain lives (the bucket head or the previous object's
// mNextInIDObjectHashBucket), kept beside the object table by table index so that leaving the
// hash takes constant time. mObject says whose link it is and mID under which identifier it was
// hashed: an entry left behind by another object (the table's slots are reused), or one of an
// object whose identifier was changed behind the tables' back, is never trusted.
struct ZCIDHashBackLink
{
  ZOObject* mObject;
  ZOObject** mLink;
  ZUID mID;
};
ZUArray<ZCIDHashBackLink> sIDHashBackLinks;

inline ZOObject** BucketOf(const ZUID& inID)
{
  const uint64 key = (uint64(uint32(inID.mNameIndex)) << 32) | uint32(inID.mNumber);
  return &sIDObjectBuckets[(key * 0x9E3779B97F4A7C15ull) >> (64 - sIDObjectBucketBits)];
}

inline void SetBackLink(ZOObject* inObject, ZOObject** inLink)
{
  const int32 index = inObject->mObjTableIndex;
  if (index < 0)
  {
    return;
  }
  while (sIDHashBackLinks.GetLength() <= index)
  {
    sIDHashBackLinks.Append(ZCIDHashBackLink{nullptr, nullptr, ZUID()});
  }
  sIDHashBackLinks[index] = ZCIDHashBackLink{inObject, inLink, inObject->mID};
}

// The link that points at the object: from its back link when that is its own, else found by
// walking its bucket.
ZOObject** FindLinkTo(ZOObject* inObject, int32 inTableIndex)
{
  if (inTableIndex < sIDHashBackLinks.GetLength())
  {
    const ZCIDHashBackLink& back = sIDHashBackLinks[inTableIndex];
    if (back.mObject == inObject && back.mID == inObject->mID && *back.mLink == inObject)
    {
      return back.mLink;
    }
  }
  ZOObject** link = BucketOf(inObject->mID);
  ZOObject* objToCheck = *link;
  ZFAssert(objToCheck);
  while (objToCheck != inObject)
  {
    link = &objToCheck->mNextInIDObjectHashBucket;
    objToCheck = *link;
    ZFAssert(objToCheck);
  }
  return link;
}

void AllocateIDBuckets(int32 inBits)
{
  const int32 bucketBytes = (1 << inBits) * static_cast<int32>(sizeof(ZOObject*));
  sIDObjectBuckets = static_cast<ZOObject**>(ZFAlloc(bucketBytes, 8));
  ZFMemZero(sIDObjectBuckets, bucketBytes);
  sIDObjectBucketBits = inBits;
}

// Doubles the bucket array. Objects are moved chain by chain, each appended at the end of its
// new chain, so objects of one identifier (always in one chain) keep their newest-first order.
void GrowIDBuckets()
{
  ZOObject** oldBuckets = sIDObjectBuckets;
  const int32 numOldBuckets = 1 << sIDObjectBucketBits;
  AllocateIDBuckets(sIDObjectBucketBits + 1);
  const int32 numNewBuckets = 1 << sIDObjectBucketBits;
  ZOObject*** tails = static_cast<ZOObject***>(ZFAlloc(numNewBuckets * int32(sizeof(ZOObject**)), 8));
  for (int32 b = 0; b < numNewBuckets; ++b)
  {
    tails[b] = &sIDObjectBuckets[b];
  }
  for (int32 b = 0; b < numOldBuckets; ++b)
  {
    ZOObject* object = oldBuckets[b];
    while (object)
    {
      ZOObject* next = object->mNextInIDObjectHashBucket;
      ZOObject** bucket = BucketOf(object->mID);
      ZOObject**& tail = tails[bucket - sIDObjectBuckets];
      *tail = object;
      SetBackLink(object, tail);
      object->mNextInIDObjectHashBucket = nullptr;
      tail = &object->mNextInIDObjectHashBucket;
      object = next;
    }
  }
  ZFFree(tails);
  ZFFree(oldBuckets);
}
}  // namespace

ZUMap<ZUID, ZFInPlaceConstructor> sClassCreators;
ZUMap<ZUID, ZCCompiledClassSize> sClassCompiledSizes;
ZUMap<ZUID, ZFSerializeRecordFunc> sSerializeRecordOverrides;

ZUArray<ZCLinkEntry> sLinkList;
int32 sLinkCursor = -1;
ZUArray<ZOObject*> sLoadedObjects;
int32* sPendingRowNumbers = nullptr;
int32 sNumPendingRowNumbers = 0;

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown
// ---------------------------------------------------------------------------------------------

void ZFInitObjectTables()
{
  // Starting again (a second start-up in one process) begins from empty tables.
  if (sIDObjectBuckets)
  {
    ZFShutdownObjectTables();
  }
  ZOObject::sObjectTable.SetCapacity(kObjectTableStartCapacity);
  AllocateIDBuckets(kStartIDObjectBucketBits);
  sNumHashedObjects = 0;
  ZFRegisterBuiltInTypes();
  sPendingRowNumbers =
      static_cast<int32*>(ZFAlloc(kMaxPendingTableRows * static_cast<int32>(sizeof(int32)), 8));
  sNumPendingRowNumbers = 0;
  sLinkCursor = -1;
}

void ZFShutdownObjectTables()
{
  // Read streams still open on containers are closed while their objects are all alive.
  for (int32 i = 0; i < ZOObject::sObjectTable.GetLength(); ++i)
  {
    ZOObject* object = ZOObject::sObjectTable[i];
    if (object && object->IsContainer())
    {
      ZOContainer* container = static_cast<ZOContainer*>(object);
      if (container->mStream && container->mStream->IsInput())
      {
        ZUStream* stream = container->mStream;
        stream->CloseObjectStream();
        container->mStream = nullptr;
        delete stream;
      }
    }
  }
  ZFAbandonGarbageCollection();
  // Whatever is still alive at shutdown (the type objects and other roots) is deleted here,
  // newest first, so that nothing the object model allocated outlives it.
  for (int32 i = ZOObject::sObjectTable.GetLength() - 1; i >= 0; --i)
  {
    if (ZOObject* object = ZOObject::sObjectTable[i])
    {
      ZOObject::sObjectTable[i] = nullptr;
      object->mObjTableIndex = -1;
      object->Delete();
    }
  }
  if (sIDObjectBuckets)
  {
    ZFFree(sIDObjectBuckets);
    sIDObjectBuckets = nullptr;
  }
  sIDObjectBucketBits = 0;
  sNumHashedObjects = 0;
  sIDHashBackLinks.Clear(0);
  if (sPendingRowNumbers)
  {
    ZFFree(sPendingRowNumbers);
    sPendingRowNumbers = nullptr;
  }
  ZOObject::sObjectTable.Clear(0);
  ZFForgetBuiltInTypes();
}

// ---------------------------------------------------------------------------------------------
// Entering and leaving the tables
// ---------------------------------------------------------------------------------------------

void ZOObject::AddToObjectTables()
{
  mObjTableIndex = sObjectTable.GetLength();
  sObjectTable.Append(this);
  if (sNumHashedObjects >= (1 << sIDObjectBucketBits))
  {
    GrowIDBuckets();
  }
  ZOObject** head = BucketOf(mID);
  mNextInIDObjectHashBucket = *head;
  *head = this;
  SetBackLink(this, head);
  if (mNextInIDObjectHashBucket)
  {
    SetBackLink(mNextInIDObjectHashBucket, &mNextInIDObjectHashBucket);
  }
  ++sNumHashedObjects;
}

void ZOObject::RemoveFromObjectTables()
{
  ZFAssert(mObjTableIndex >= 0);
  const int32 index = mObjTableIndex;
  sObjectTable[index] = nullptr;
  mObjTableIndex = -1;

  ZOObject** link = FindLinkTo(this, index);
  if (index < sIDHashBackLinks.GetLength() && sIDHashBackLinks[index].mObject == this)
  {
    // An entry naming an object is only ever at that object's current slot.
    sIDHashBackLinks[index].mObject = nullptr;
  }
  *link = mNextInIDObjectHashBucket;
  if (mNextInIDObjectHashBucket)
  {
    SetBackLink(mNextInIDObjectHashBucket, link);
  }
  mNextInIDObjectHashBucket = nullptr;
  --sNumHashedObjects;
}

void ZFPrefetchObjectTablesRemoval(const ZOObject* inObject)
{
  const int32 index = inObject->mObjTableIndex;
  if (index >= 0 && index < sIDHashBackLinks.GetLength())
  {
    __builtin_prefetch(sIDHashBackLinks[index].mLink, 1);
  }
  // The next object of the chain gets a new back link, found through its table index.
  if (inObject->mNextInIDObjectHashBucket)
  {
    __builtin_prefetch(&inObject->mNextInIDObjectHashBucket->mObjTableIndex);
  }
}

void ZOObject::SetID(const ZUID& inID)
{
  RemoveFromObjectTables();
  mID = inID;
  AddToObjectTables();
}

int32 ZOObject::GetObjectCount()
{
  int32 count = 0;
  for (int32 i = 0; i < sObjectTable.GetLength(); ++i)
  {
    if (sObjectTable[i])
    {
      ++count;
    }
  }
  return count;
}

bool ZOObject::IsLinking()
{
  return sLinkCursor != -1 && sLinkCursor < sLinkList.GetLength();
}

void ZFCompactObjectTable()
{
  ZUArray<ZOObject*>& table = ZOObject::sObjectTable;
  int32 i = table.GetLength() - 1;
  int32 j = 0;
  for (;;)
  {
    while (j < i && table[j])
    {
      ++j;
    }
    while (i > 0 && !table[i])
    {
      --i;
    }
    if (j >= i)
    {
      break;
    }
    ZOObject* moved = table[i];
    table[j] = moved;
    table[i] = nullptr;
    moved->mObjTableIndex = j;
    // The back link moves with the object, when it is the object's own.
    if (i < sIDHashBackLinks.GetLength() && sIDHashBackLinks[i].mObject == moved)
    {
      sIDHashBackLinks[j] = sIDHashBackLinks[i];
      sIDHashBackLinks[i].mObject = nullptr;
    }
    ++j;
    --i;
  }
  table.SetLength(i >= 0 && table[i] ? i + 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------------------------

ZOObject* ZFFollowMovedObjectLocator(ZOObject* inObject)
{
  if (inObject && inObject->mClass == ZOMovedObjectLocator::sClass)
  {
    ZOMovedObjectLocator* locator = static_cast<ZOMovedObjectLocator*>(inObject);
    return locator->IsLinked() ? locator->mTargetObject : nullptr;
  }
  return inObject;
}

ZOObject* GetObject(const ZUID& inID, ZOObject* inContainer)
{
  for (ZOObject* object = *BucketOf(inID); object; object = object->mNextInIDObjectHashBucket)
  {
    if (object->mID == inID && !object->IsGarbage() &&
        (inContainer == ZO_ANY_CONTAINER || object->mLocalContainer == inContainer))
    {
      return ZFFollowMovedObjectLocator(object);
    }
  }
  return nullptr;
}

ZOObject* ZFGetObjectInContainerTree(const ZUID& inID, ZOObject* inContainer)
{
  for (ZOObject* object = *BucketOf(inID); object; object = object->mNextInIDObjectHashBucket)
  {
    // An object the collector condemned stays hashed until its sweep slice; its slot is empty.
    const bool isCondemned = object->IsGarbage() && object->mObjTableIndex >= 0 &&
                             ZOObject::sObjectTable[object->mObjTableIndex] != object;
    if (object->mID == inID && !isCondemned && object->IsInContainerTree(inContainer))
    {
      return object;
    }
  }
  return nullptr;
}

int ZFResolveObjectPath(ZUID& outID, ZOObject*& ioContainer, const ZChar* inPath, int inAllowLoad,
                        int inEnsureLoaded)
{
  if (!inPath)
  {
    outID = ZUID::sNullID;
    return 1;
  }
  const ZChar* segment = inPath;
  for (;;)
  {
    const ZChar* dot = segment;
    while (*dot && *dot != u'.')
    {
      ++dot;
    }
    if (!*dot)
    {
      outID = ZUID(segment, 1);
      return 1;
    }

    const ZUString name(segment, static_cast<int>(dot - segment));
    const ZUID containerID(name.GetCString(), 1);
    ZOObject* parent = ioContainer;
    ZOObject* container = GetObject(containerID, parent);
    if (!container)
    {
      if (!inAllowLoad)
      {
        return 0;
      }
      if (parent)
      {
        container = ZFLoadObject(containerID, parent);
        if (container == ZO_LOAD_PENDING)
        {
          container = nullptr;
        }
      }
      else
      {
        ZOContainer* created = static_cast<ZOContainer*>(
            ZFCreateObject(ZOContainer::sClass, containerID, nullptr, nullptr, nullptr, 0));
        ZUString fileName;
        const bool hasFile = ZFGetContainerFileName(containerID, fileName);
        if (created && inEnsureLoaded && hasFile && !created->ForceLoadPrompt())
        {
          created->SetIsGarbage(true);
          return 0;
        }
        // Stored paths can name any container: one made for a name without a file is logged.
        if (created && !hasFile)
        {
          ZFPrintf(gTextWriter, u"Path %ls names container %ls, which has no file: made empty", inPath,
                   containerID.ToString().GetCString());
        }
        container = created;
      }
      // A middle segment that can be neither found nor loaded fails the whole path: looking
      // the rest up among top-level objects could return an unrelated object.
      if (!container)
      {
        return 0;
      }
    }
    ioContainer = container;
    segment = dot + 1;
  }
}

ZOObject* ZFFindObject(const ZChar* inPath)
{
  ZUID id;
  ZOObject* container = nullptr;
  if (!ZFResolveObjectPath(id, container, inPath, 0, 0))
  {
    return nullptr;
  }
  return GetObject(id, container);
}

ZOContainer* ZFFindContainer(const ZChar* inPath)
{
  ZOObject* object = ZFFindObject(inPath);
  return object && object->IsOfClass(ZOContainer::sClass) ? static_cast<ZOContainer*>(object) : nullptr;
}

ZOObject* ZFGetObjectByPathOrID(const ZChar* inText)
{
  for (const ZChar* cursor = inText; *cursor; ++cursor)
  {
    if (*cursor == u'.')
    {
      return ZFFindObject(inText);
    }
  }
  return GetObject(ZUID(inText, 1), ZO_ANY_CONTAINER);
}

ZOObject* ZFLoadObject(const ZUID& inID, ZOObject* inContainer)
{
  ZOObject* toRet = GetObject(inID, inContainer);
  if (toRet)
  {
    ZFAssert(!toRet || toRet->mClass != ZOMovedObjectLocator::sClass);
    return toRet;
  }

  if (!inContainer)
  {
    // This texture is asked for before its container exists on every start; that is expected.
    if (inID != ZUID(u"DistortionPassSceneTexture", 0))
    {
      ZFPrintf(gTextWriter,
               u"Trying to load %ls with no container, which means even the container might "
               u"have been deleted!  Returning null to prevent data corruption",
               inID.ToString().GetCString());
    }
    return nullptr;
  }

  ZOContainer* absoluteContainer = inContainer->GetAbsoluteContainer();
  if (!absoluteContainer)
  {
    return nullptr;
  }
  if (!absoluteContainer->mStream)
  {
    ZUString fileName;
    if (!ZFGetContainerFileName(absoluteContainer->mID, fileName))
    {
      ZFPrintf(gTextWriter,
               u"Unable to find file for container '%ls' when trying to load object %ls from %ls",
               absoluteContainer->mID.GetName(), inID.ToString().GetCString(),
               inContainer->GetFullPath().GetCString());
      return nullptr;
    }
    absoluteContainer->OpenFile(fileName.GetCString());
  }
  if (absoluteContainer->mStream)
  {
    return ZFLoadObjectFromStream(absoluteContainer, inContainer, inID);
  }
  return nullptr;
}

ZOObject* ZFFindOrLoadObject(const ZChar* inPath)
{
  ZUID id;
  ZOObject* container = nullptr;
  if (!ZFResolveObjectPath(id, container, inPath, 1, 0))
  {
    return nullptr;
  }
  return ZFLoadObject(id, container);
}

bool ZFGetContainerFileName(const ZUID& inContainerID, ZUString& outFileName)
{
  outFileName = gFileManager ? gFileManager->GetContainerFileName(inContainerID) : ZUString();
  return outFileName.GetStringLength() > 0;
}

void ZFReleaseContainerStreamBuffers()
{
  for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    if (ZUStream* stream = it.GetCurrent()->mStream)
    {
      stream->ReleaseBuffers();
    }
  }
}
