// The stored object format (see StreamFormat.h for the layout): opening and closing a stream
// for object data, the tables, identifiers, object references, records, members and strings.
// Reading never trusts a stored number: counts, sizes, indices, row references and positions
// are checked against what is left of the stream (or of the member being read) and against
// the tables before they are used, in 64-bit arithmetic; a failed check marks the stream
// corrupt, which ends the read of everything that depends on it.
#include "foundation/core/RunningFlag.h"
#include "foundation/io/StreamFormat.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/LinkPassLocal.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/ModuleBinding.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/ObjectModelPending.h"
#include "foundation/object/ReferenceSearch.h"

namespace
{
// The three words of a dynamic array or string, whatever the element type.
struct ArrayWords
{
  uint8* mData;
  int32 mCount;
  int32 mCapacity;
};
static_assert(sizeof(ArrayWords) == sizeof(ZUArray<uint8>), "arrays are three words");

const uint8 kMarkBytes[4] = {'Z', 'R', 'T', 'H'};

// Members being read inside one another, on this thread.
const int32 kMaxReadDepth = 64;
thread_local int32 sReadDepth = 0;
const uint8 kSwappedMarkBytes[4] = {'H', 'T', 'R', 'Z'};

bool IsCompactRecord(const ZODataType* inType)
{
  const ZORecord* record = static_cast<const ZORecord*>(inType);
  return record->mSerializeRecord == ZFSerializeVector3Record ||
         record->mSerializeRecord == ZFSerializeEulerRotRecord;
}

// The fewest bytes one stored element of the type takes; a stored count is checked against it.
uint32 MinStoredElementSize(const ZODataType* inType, int32 inVersion)
{
  switch (inType->mPrimitiveDataType)
  {
    case ZODataType::EPDT_Byte:
      return 1;
    case ZODataType::EPDT_Short:
    case ZODataType::EPDT_Word:
    case ZODataType::EPDT_Char:
      return 2;
    case ZODataType::EPDT_Double:
    case ZODataType::EPDT_QWord:
      return 8;
    case ZODataType::EPDT_ID:
      return inVersion >= 10 ? 6 : 8;
    case ZODataType::EPDT_Record:
      if (static_cast<const ZORecord*>(inType)->mSerializeRecord == ZFSerializeRecord)
        return 4;
      if (IsCompactRecord(inType))
        return inVersion >= 8 ? 12 : 4;
      return 1;  // another subsystem's serializer: at least its own bytes
    default:
      return 4;
  }
}

// Frees what one element of a type owns (strings, dynamic arrays, maps, nested records);
// used for the elements a read drops from a dynamic array.
void ReleaseElement(ZODataType* inType, uint8* inAddress);

void ReleaseArrayElements(ZODataType* inType, uint8* inData, int32 inFrom, int32 inTo)
{
  const uint32 room = inType->GetCalcdSizeInRecord();
  for (int32 i = inFrom; i < inTo; ++i)
    ReleaseElement(inType, inData + static_cast<size_t>(i) * room);
}

void ReleaseMember(const ZCMemberVar& inMember, uint8* inBase)
{
  if (!inMember.mDataType)
    return;
  uint8* address = inBase + inMember.mOffset;
  if (inMember.mArrayCount == 0)
  {
    ArrayWords* words = reinterpret_cast<ArrayWords*>(address);
    const int32 code = inMember.mDataType->mPrimitiveDataType;
    if (words->mData && code != ZODataType::EPDT_PtrMirror)
      ReleaseArrayElements(inMember.mDataType, words->mData, 0, words->mCount);
    if (words->mData)
      ZFFree(words->mData);
    words->mData = nullptr;
    words->mCount = 0;
    words->mCapacity = 0;
    return;
  }
  const uint32 room = inMember.mDataType->GetCalcdSizeInRecord();
  for (int32 i = 0; i < inMember.mArrayCount; ++i)
    ReleaseElement(inMember.mDataType, address + static_cast<size_t>(i) * room);
}

void ReleaseElement(ZODataType* inType, uint8* inAddress)
{
  switch (inType->mPrimitiveDataType)
  {
    case ZODataType::EPDT_String:
    case ZODataType::EPDT_Map:
    {
      ArrayWords* words = reinterpret_cast<ArrayWords*>(inAddress);
      if (words->mData)
        ZFFree(words->mData);
      words->mData = nullptr;
      words->mCount = 0;
      words->mCapacity = 0;
      break;
    }
    case ZODataType::EPDT_Record:
      for (ZORecord* record = static_cast<ZORecord*>(inType); record; record = record->mParent)
        for (int32 i = 0; i < record->mMemberVars.GetLength(); ++i)
          ReleaseMember(record->mMemberVars[i], inAddress);
      break;
    default:
      break;
  }
}

// Resizes a dynamic array being read to exactly inCount elements: the first elements keep
// their values (the template's, for records), dropped ones release what they own, new ones
// are zero. False when the size cannot be allocated.
bool ResizeArrayForRead(ArrayWords* ioArray, ZODataType* inType, int32 inCount)
{
  const uint64 room = inType->GetCalcdSizeInRecord();
  const uint64 bytes = room * static_cast<uint64>(inCount);
  if (bytes > static_cast<uint64>(INT32_MAX))
    return false;
  if (inCount < ioArray->mCount && ioArray->mData)
    ReleaseArrayElements(inType, ioArray->mData, inCount, ioArray->mCount);
  if (inCount == 0)
  {
    if (ioArray->mData)
      ZFFree(ioArray->mData);
    ioArray->mData = nullptr;
    ioArray->mCount = 0;
    ioArray->mCapacity = 0;
    return true;
  }
  if (inCount != ioArray->mCapacity || !ioArray->mData)
  {
    uint8* data = static_cast<uint8*>(ZFAlloc(static_cast<int32>(bytes), 8));
    const int32 keep = ioArray->mCount < inCount ? ioArray->mCount : inCount;
    if (keep > 0 && ioArray->mData)
      ZFMemCopy(data, ioArray->mData, static_cast<size_t>(keep) * room);
    if (ioArray->mData)
      ZFFree(ioArray->mData);
    ioArray->mData = data;
    ioArray->mCapacity = inCount;
  }
  if (ioArray->mCount < inCount)
  {
    const int32 from = ioArray->mCount < 0 ? 0 : ioArray->mCount;
    ZFMemZero(ioArray->mData + static_cast<size_t>(from) * room, static_cast<size_t>(inCount - from) * room);
  }
  ioArray->mCount = inCount;
  return true;
}

// The record that holds a member of a record chain, and the member's index there.
void FindMemberPosition(ZORecord* inRecord, const ZCMemberVar* inMember, ZORecord*& outRecord,
                        int32& outIndex)
{
  for (ZORecord* record = inRecord; record; record = record->mParent)
  {
    const ZCMemberVar* first = record->mMemberVars.GetBasePtr();
    if (first && inMember >= first && inMember < first + record->mMemberVars.GetLength())
    {
      outRecord = record;
      outIndex = static_cast<int32>(inMember - first);
      return;
    }
  }
  outRecord = inRecord;
  outIndex = 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Bounded reading
// ---------------------------------------------------------------------------------------------

void ZUStream::SetCorrupt(const ZChar* inWhat)
{
  if (!mIsCorrupt)
  {
    ZFPrintf(gTextWriter, u"Corrupt stream data at position %u: %ls", mHeadPos, inWhat);
  }
  mIsCorrupt = 1;
}

bool ZUStream::FailRead(const ZChar* inWhat)
{
  SetCorrupt(inWhat);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Records of the format
// ---------------------------------------------------------------------------------------------

ZUStreamHeader::ZUStreamHeader() : mInfoPos(kNoInfoPos), mInfoPosFieldPos(0), mVersion(kStreamVersion)
{
  std::memcpy(&mZarnithBOM, kMarkBytes, 4);
}

void ZUStreamHeader::Serialize(ZUStream* inStream)
{
  if (inStream->IsInput())
  {
    // The mark is read as it lies, before the byte order is known.
    if (!inStream->CheckRead(12, u"header"))
      return;
    inStream->SerializeBytes(&mZarnithBOM, 4);
    if (std::memcmp(&mZarnithBOM, kSwappedMarkBytes, 4) == 0)
    {
      inStream->SetSameByteOrder(0);
    }
    else if (std::memcmp(&mZarnithBOM, kMarkBytes, 4) != 0)
    {
      inStream->SetCorrupt(u"mZarnithBOM == 'ZRTH'");
      return;
    }
    inStream->Serialize32Bits(mInfoPos);
    inStream->SerializeInt(mVersion);
    return;
  }
  inStream->Serialize32Bits(mZarnithBOM);
  mInfoPosFieldPos = inStream->GetHeadPos();
  inStream->Serialize32Bits(mInfoPos);
  inStream->SerializeInt(mVersion);
}

void ZUStreamObjectTableRow::Serialize(ZUStream* inStream)
{
  const int32 version = inStream->GetVersion();
  inStream->SerializeID(mID, 1);
  if (version >= 10)
  {
    int16 classRow = static_cast<int16>(mClassRowNum);
    int16 templateRow = static_cast<int16>(mTemplateRowNum);
    int16 containerRow = static_cast<int16>(mLocalContainerRowNum);
    inStream->SerializeShort(classRow).SerializeShort(templateRow).Serialize32Bits(mRowFlags);
    inStream->SerializeShort(containerRow).Serialize32Bits(mDataPos);
    // Sign-extended: -1 is external row 1.
    mClassRowNum = classRow;
    mTemplateRowNum = templateRow;
    mLocalContainerRowNum = containerRow;
    return;
  }
  // Only readers meet the older rows.
  if (version < 4)
  {
    inStream->SerializeID(mClassID, 1);
    mClassRowNum = 0;
  }
  else
  {
    inStream->SerializeInt(mClassRowNum);
  }
  if (version >= 6)
    inStream->SerializeInt(mTemplateRowNum);
  if (version >= 7)
    inStream->Serialize32Bits(mRowFlags);
  if (version >= 3)
    inStream->SerializeInt(mLocalContainerRowNum);
  inStream->Serialize32Bits(mDataPos);
}

void ZUExternalStreamObjectTableRow::Serialize(ZUStream* inStream)
{
  ZFSerializeString(inStream, mPath);
  if (inStream->GetVersion() < 4)
    inStream->SerializeID(mOldID, 1);
}

// Every stream information alive, in the order they were made. A pass's end visits those that
// took an external object since they last forgot, instead of every object of the table (it ends
// a thousand passes at start-up).
static ZUArray<ZUStreamInfo*> sLiveStreamInfos;

ZUStreamInfo::ZUStreamInfo(ZUStream* inStream, ZOContainer* inContainer)
    : mChecksum(0), mContainer(inContainer), mStream(inStream)
{
  sLiveStreamInfos.Append(this);
  if (mContainer)
    mContainer->mStream = inStream;
}

ZUStreamInfo::~ZUStreamInfo()
{
  const int32 index = sLiveStreamInfos.FindLast(this);
  if (index >= 0)
    sLiveStreamInfos.RemoveAt(index);
  if (sLiveStreamInfos.IsEmpty())
    sLiveStreamInfos.Clear(0);
}

int32 ZUStreamInfo::GetIDStringIndex(const ZUID& inID)
{
  // A name of the name table is at most 63 characters, so one table entry is one name here.
  const int32 nameIndex = inID.mNameIndex;
  ZFAssert(nameIndex >= 0);
  if (nameIndex >= mStringOfName.GetLength())
  {
    mStringOfName.InsertZeroed(mStringOfName.GetLength(), nameIndex + 1 - mStringOfName.GetLength());
  }
  if (mStringOfName[nameIndex] == 0)
  {
    ZFAssert(mIDStrings.GetLength() < 0xffff);
    mIDStrings.Append(ZUString(inID.GetName()));
    mStringOfName[nameIndex] = mIDStrings.GetLength();
  }
  return mStringOfName[nameIndex] - 1;
}

ZUID ZUStreamInfo::GetIDOfString(int32 inIndex)
{
  if (mNameOfString.GetLength() != mIDStrings.GetLength())
  {
    mNameOfString.Clear(mIDStrings.GetLength());
    mNameOfString.InsertZeroed(0, mIDStrings.GetLength());
  }
  if (mNameOfString[inIndex] == 0)
  {
    const ZUID made(mIDStrings[inIndex].GetCString(), 1);
    mNameOfString[inIndex] = made.mNameIndex + 1;
  }
  ZUID id;
  id.mNameIndex = mNameOfString[inIndex] - 1;
  id.mNumber = 0;
  return id;
}

ZOObject* ZUStreamInfo::GetObjectOfReference(int32 inReference)
{
  if (inReference > 0 && inReference <= mObjectTable.GetLength())
    return mObjectTable[inReference - 1].mObject;
  if (inReference < 0 && -inReference <= mExternalObjectTable.GetLength())
    return mExternalObjectTable[-inReference - 1].mObject;
  return nullptr;
}

namespace
{
// Logs every place that holds an improperly linked object, before the save stops. The search
// collects garbage first: the object and the container being saved are held as roots through it.
void LogReferencers(ZOObject* inObject, ZOObject* inContainer)
{
  const bool objectWasRoot = inObject->IsAnyFlags(EOF_IsRoot);
  const bool containerWasRoot = inContainer && inContainer->IsAnyFlags(EOF_IsRoot);
  inObject->SetIsRoot(true);
  if (inContainer)
    inContainer->SetIsRoot(true);
  ZUArray<ZCAbsoluteMemoryReference> referencers;
  ZFFindReferencers(inObject, referencers);
  inObject->SetIsRoot(objectWasRoot);
  if (inContainer)
    inContainer->SetIsRoot(containerWasRoot);
  for (const ZCAbsoluteMemoryReference& referencer : referencers)
  {
    ZUString text;
    referencer.GetAsText(text);
    ZFPrintf(gTextWriter, u"%ls", text.GetCString());
  }
}
}  // namespace

int32 ZUStreamInfo::GetRowReference(ZOObject* inObject)
{
  if (!inObject)
    return 0;
  if (inObject->mClass == ZODataType::sClass &&
      static_cast<ZODataType*>(inObject)->mPrimitiveDataType == ZODataType::EPDT_PtrMirror)
    return 0;

  ZOContainer* absoluteContainer = inObject->GetAbsoluteContainer();
  if (absoluteContainer == mContainer && mContainer)
  {
    // While written, an object's row number names its row here (checked, never trusted).
    const int32 row = inObject->mStreamInfoObjectTableRowNum;
    if (row > 0 && row <= mObjectTable.GetLength() && mObjectTable[row - 1].mObject == inObject)
      return row;

    int32 containerRef = 0;
    if (inObject->mLocalContainer != mContainer)
    {
      ZFAssert(inObject->mLocalContainer);
      ZFAssert(inObject->mLocalContainer != inObject);
      containerRef = GetRowReference(inObject->mLocalContainer);
    }
    const int32 classRef = GetRowReference(inObject->mClass);
    int32 templateRef = 0;
    if (inObject->mTemplate != inObject->mClass->mObjectTemplate)
      templateRef = GetRowReference(inObject->mTemplate);
    // The table stores these three in 16 bits.
    ZFAssert(containerRef >= INT16_MIN && containerRef <= INT16_MAX);
    ZFAssert(classRef >= INT16_MIN && classRef <= INT16_MAX);
    ZFAssert(templateRef >= INT16_MIN && templateRef <= INT16_MAX);

    ZUStreamObjectTableRow newRow;
    newRow.mObject = inObject;
    newRow.mID = inObject->mID;
    newRow.mClassRowNum = classRef;
    newRow.mTemplateRowNum = templateRef;
    newRow.mLocalContainerRowNum = containerRef;
    newRow.mRowFlags = inObject->mFlags & EOF_IsTemplate;
    newRow.mDataPos = 0;
    mObjectTable.Append(newRow);
    inObject->mStreamInfoObjectTableRowNum = mObjectTable.GetLength();
    return mObjectTable.GetLength();
  }

  // An object of another container: only whole containers and templates kept in templates or
  // classes may be named from outside.
  ZOObject* local = inObject->mLocalContainer;
  const bool isProper =
      absoluteContainer == static_cast<ZOObject*>(local) ||
      (inObject->IsTemplate() && local && (local->IsTemplate() || local->IsOfClass(ZOClass::sClass)));
  if (!isProper)
  {
    LogReferencers(inObject, mContainer);
    ZFFatalError(
        u"Crash while saving, due to something improper linked to this sector.\nSaving "
        u"sector: %ls, linked to object %ls ",
        mContainer ? mContainer->mID.GetName() : u"", inObject->GetFullPath().GetCString());
    return 0;
  }
  for (int32 i = 0; i < mExternalObjectTable.GetLength(); ++i)
  {
    if (mExternalObjectTable[i].mObject == inObject)
      return -(i + 1);
  }
  ZUExternalStreamObjectTableRow newRow;
  newRow.mObject = inObject;
  newRow.mPath = inObject->GetFullPath();
  newRow.mClass = inObject->mClass;
  mExternalObjectTable.Append(newRow);
  NoteExternalObjectHeld();
  return -mExternalObjectTable.GetLength();
}

void ZUStreamInfo::ComputeChecksum()
{
  uint32 checksum = 10;
  for (int32 i = 0; i < mObjectTable.GetLength(); ++i)
    checksum = ZFGetWideStringCRC(mObjectTable[i].mID.GetName(), checksum);
  mChecksum = checksum;
}

void ZUStreamInfo::Serialize(ZUStream* inStream)
{
  if (inStream->IsInput())
  {
    ReadTables(inStream);
    return;
  }
  inStream->Serialize32Bits(mChecksum);
  const uint32 stringTablePosField = inStream->GetHeadPos();
  int32 stringTablePos = 0;
  inStream->SerializeInt(stringTablePos);
  int32 rowCount = mObjectTable.GetLength();
  inStream->SerializeInt(rowCount);
  for (int32 i = 0; i < rowCount; ++i)
    mObjectTable[i].Serialize(inStream);
  int32 externalCount = mExternalObjectTable.GetLength();
  inStream->SerializeInt(externalCount);
  for (int32 i = 0; i < externalCount; ++i)
    mExternalObjectTable[i].Serialize(inStream);

  stringTablePos = static_cast<int32>(inStream->GetHeadPos());
  int32 stringCount = mIDStrings.GetLength();
  inStream->SerializeInt(stringCount);
  for (int32 i = 0; i < stringCount; ++i)
    ZFSerializeString(inStream, mIDStrings[i]);
  const uint32 end = inStream->GetHeadPos();
  inStream->SetHeadPos(stringTablePosField);
  inStream->SerializeInt(stringTablePos);
  inStream->SetHeadPos(end);
}

// Reads a table count: false (corrupt) when that many rows of inMinRowSize bytes cannot fit.
static bool ZFReadTableCount(ZUStream* inStream, int32& outCount, uint32 inMinRowSize, const ZChar* inWhat)
{
  outCount = 0;
  if (!inStream->CheckRead(4, inWhat))
    return false;
  inStream->SerializeInt(outCount);
  if (outCount <= 0)
  {
    outCount = 0;
    return true;
  }
  return inStream->CheckRead(static_cast<uint64>(outCount) * inMinRowSize, inWhat);
}

bool ZUStreamInfo::ReadTables(ZUStream* inStream)
{
  const int32 version = inStream->GetVersion();
  const uint32 infoStart = inStream->GetHeadPos();
  if (!inStream->CheckRead(version >= 9 ? 8 : 4, u"info block"))
    return false;
  mChecksum = 0;
  if (version >= 9)
    inStream->Serialize32Bits(mChecksum);
  int32 stringTablePos = 0;
  inStream->SerializeInt(stringTablePos);
  const uint32 rowsPos = inStream->GetHeadPos();
  if (stringTablePos < 0 || static_cast<uint32>(stringTablePos) < infoStart ||
      static_cast<uint32>(stringTablePos) > inStream->GetSize())
  {
    inStream->SetCorrupt(u"ID-string table position");
    return false;
  }

  inStream->SetHeadPos(static_cast<uint32>(stringTablePos));
  int32 stringCount = 0;
  if (!ZFReadTableCount(inStream, stringCount, 4, u"ID-string count"))
    return false;
  mIDStrings.Clear(stringCount);
  mIDStrings.InsertZeroed(0, stringCount);
  for (int32 i = 0; i < stringCount && !inStream->IsCorrupt(); ++i)
    ZFSerializeString(inStream, mIDStrings[i]);
  if (inStream->IsCorrupt())
    return false;
  const uint32 afterStrings = inStream->GetHeadPos();

  // The rows lie between the info block's start and the ID-string table.
  inStream->SetHeadPos(rowsPos);
  const uint32 outerLimit = inStream->PushReadLimit(static_cast<uint32>(stringTablePos));
  const uint32 idSize = version >= 10 ? 6 : 8;
  const uint32 rowSize = version >= 10 ? 20
                                       : idSize + (version < 4 ? 8 : 4) + (version >= 6 ? 4 : 0) +
                                             (version >= 7 ? 4 : 0) + (version >= 3 ? 4 : 0) + 4;
  int32 rowCount = 0;
  if (ZFReadTableCount(inStream, rowCount, rowSize, u"object row count"))
  {
    mObjectTable.Clear(rowCount);
    for (int32 i = 0; i < rowCount && !inStream->IsCorrupt(); ++i)
    {
      mObjectTable.Append(ZUStreamObjectTableRow());
      mObjectTable.GetLast().Serialize(inStream);
    }
  }
  int32 externalCount = 0;
  if (!inStream->IsCorrupt() &&
      ZFReadTableCount(inStream, externalCount, version < 4 ? 4 + 8 : 4, u"external row count"))
  {
    mExternalObjectTable.Clear(externalCount);
    for (int32 i = 0; i < externalCount && !inStream->IsCorrupt(); ++i)
    {
      mExternalObjectTable.Append(ZUExternalStreamObjectTableRow());
      mExternalObjectTable.GetLast().Serialize(inStream);
    }
  }
  inStream->PopReadLimit(outerLimit);
  if (inStream->IsCorrupt() || !CheckRows(inStream))
    return false;
  inStream->SetHeadPos(afterStrings);
  return true;
}

bool ZUStreamInfo::CheckRows(ZUStream* inStream)
{
  const int32 version = inStream->GetVersion();
  for (int32 i = 0; i < mObjectTable.GetLength(); ++i)
  {
    ZUStreamObjectTableRow& row = mObjectTable[i];
    const bool classOk = version < 4 ? row.mClassID != ZUID::sNullID
                                     : row.mClassRowNum != 0 && IsValidRowReference(row.mClassRowNum);
    // An object cannot be its own container, class or template.
    const bool refsOk = classOk && row.mClassRowNum != i + 1 && IsValidRowReference(row.mTemplateRowNum) &&
                        row.mTemplateRowNum != i + 1 && IsValidRowReference(row.mLocalContainerRowNum) &&
                        row.mLocalContainerRowNum != i + 1;
    if (!refsOk || row.mDataPos < 12 || row.mDataPos >= inStream->GetSize())
    {
      inStream->SetCorrupt(u"object row");
      return false;
    }
    // Only the template bit is ever stored.
    row.mRowFlags &= EOF_IsTemplate;
    row.mObject = nullptr;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Stream operations on object data
// ---------------------------------------------------------------------------------------------

bool ZUStream::OpenObjectStream(ZOContainer* inContainer)
{
  ZFAssert(! ( mStreamHeader || mStreamInfo ));
  ZUStream* previousStream = inContainer ? inContainer->mStream : nullptr;
  mStreamHeader = new ZUStreamHeader();
  mStreamInfo = new ZUStreamInfo(this, inContainer);
  if (IsOutput())
  {
    mStreamHeader->Serialize(this);
    mVersion = mStreamHeader->mVersion;
    return true;
  }

  mIsCorrupt = 0;
  mStreamHeader->Serialize(this);
  bool ok = !mIsCorrupt;
  if (ok && (mStreamHeader->mVersion < kOldestStreamVersion || mStreamHeader->mVersion > kStreamVersion))
  {
    SetCorrupt(u"unknown version");
    ok = false;
  }
  if (ok && mStreamHeader->mInfoPos == kNoInfoPos)
  {
    // Written by a save that never finished.
    SetCorrupt(u"mStreamHeader->mInfoPos != 0xffffffff");
    ok = false;
  }
  if (ok && (mStreamHeader->mInfoPos < 12 || mStreamHeader->mInfoPos > mSize))
  {
    SetCorrupt(u"info position");
    ok = false;
  }
  if (ok)
  {
    mVersion = mStreamHeader->mVersion;
    const uint32 afterHeader = mHeadPos;
    SetHeadPos(mStreamHeader->mInfoPos);
    ok = mStreamInfo->ReadTables(this);
    if (ok)
      SetHeadPos(afterHeader);
  }
  if (!ok)
  {
    // Rejected: the stream carries no object data, and the container keeps what it had.
    delete mStreamInfo;
    delete mStreamHeader;
    mStreamInfo = nullptr;
    mStreamHeader = nullptr;
    if (inContainer)
      inContainer->mStream = previousStream;
    return false;
  }
  return true;
}

int32 ZUStream::AddObject(ZOObject* inObject)
{
  ZFAssert(mStreamInfo);
  return mStreamInfo->GetRowReference(inObject);
}

void ZUStream::ComputeChecksum()
{
  ZFAssert(mStreamInfo);
  mStreamInfo->ComputeChecksum();
}

uint32 ZUStream::GetStreamChecksum() const
{
  return mStreamInfo ? mStreamInfo->mChecksum : 0;
}

void ZUStream::CloseObjectStream()
{
  if (!mStreamInfo)
    return;
  if (IsOutput())
  {
    ZFAssert(mStreamHeader);
    // Writing an object may add rows (its references): the length is read on every pass.
    for (int32 i = 0; i < mStreamInfo->mObjectTable.GetLength(); ++i)
    {
      ZUStreamObjectTableRow& sotRow = mStreamInfo->mObjectTable[i];
      ZFAssert(sotRow.mObject);
      sotRow.mDataPos = mHeadPos;
      ZOObject* object = sotRow.mObject;
      object->Serialize(this);
    }
    const uint32 infoPos = mHeadPos;
    mStreamInfo->Serialize(this);
    const uint32 end = mHeadPos;
    SetHeadPos(mStreamHeader->mInfoPosFieldPos);
    uint32 patched = infoPos;
    Serialize32Bits(patched);
    SetHeadPos(end);
    mStreamHeader->mInfoPos = infoPos;
  }
  if (ZOContainer* container = mStreamInfo->mContainer)
  {
    for (int32 i = 0; i < mStreamInfo->mObjectTable.GetLength(); ++i)
    {
      if (ZOObject* object = mStreamInfo->mObjectTable[i].mObject)
      {
        // PostLoad deferred past the close no longer knows the object was read.
        if (!IsOutput() && !object->IsAnyFlags(EOF_IsPostLoaded))
          object->FixUpTemplate(true);
        object->mStreamInfoObjectTableRowNum = 0;
        object->mAbsoluteContainer = nullptr;
      }
    }
    container->mStream = nullptr;
  }
  delete mStreamInfo;
  delete mStreamHeader;
  mStreamInfo = nullptr;
  mStreamHeader = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Identifiers and object references (the file encodings; packet streams override them)
// ---------------------------------------------------------------------------------------------

void ZUStream::SerializeID(ZUID& ioID, int32 inWithNumber)
{
  ZFAssert(mStreamInfo);
  if (IsOutput())
  {
    const int32 index = mStreamInfo->GetIDStringIndex(ioID);
    if (mVersion >= 10)
    {
      uint16 shortIndex = static_cast<uint16>(index);
      Serialize16Bits(shortIndex);
    }
    else
    {
      int32 longIndex = index;
      SerializeInt(longIndex);
    }
    if (inWithNumber)
    {
      int32 number = ioID.mNumber;
      SerializeInt(number);
    }
    return;
  }

  ioID = ZUID::sNullID;
  if (!CheckRead((mVersion >= 10 ? 2 : 4) + (inWithNumber ? 4 : 0), u"identifier"))
    return;
  int32 index = 0;
  if (mVersion >= 10)
  {
    uint16 shortIndex = 0;
    Serialize16Bits(shortIndex);
    index = shortIndex;
  }
  else
  {
    SerializeInt(index);
  }
  int32 number = 0;
  if (inWithNumber)
    SerializeInt(number);
  if (index < 0 || index >= mStreamInfo->mIDStrings.GetLength())
  {
    SetCorrupt(u"identifier index");
    return;
  }
  ioID = mStreamInfo->GetIDOfString(index);
  if (inWithNumber)
    ioID.SetNumber(number);
}

void ZUStream::SerializeObjectReference(ZOObject*& ioObject)
{
  ZFAssert(mStreamInfo);
  if (IsOutput())
  {
    int32 reference = mStreamInfo->GetRowReference(ioObject);
    SerializeInt(reference);
    return;
  }
  ioObject = nullptr;
  if (!CheckRead(4, u"object reference"))
    return;
  int32 reference = 0;
  SerializeInt(reference);
  if (!mStreamInfo->IsValidRowReference(reference))
  {
    SetCorrupt(u"row reference");
    return;
  }
  // Until the link pass resolves it, the variable holds the row reference.
  ioObject = reinterpret_cast<ZOObject*>(static_cast<intptr_t>(reference));
  if (reference != 0)
    mStreamInfo->QueueReference(&ioObject, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Member headers of file streams
// ---------------------------------------------------------------------------------------------

ZCMemberVar* ZUFileInputStream::ReadMemberVarHeader(ZORecord* inRecord, int32 inStartIndex,
                                                    ZORecord* inStartRecord)
{
  ZUID id;
  SerializeID(id, 0);
  if (mIsCorrupt)
    return nullptr;
  return inRecord->FindMemberVarFrom(id, inStartIndex, inStartRecord);
}

void ZUFileOutputStream::WriteMemberVarHeader(ZORecord*, ZCMemberVar* inMember)
{
  ZUID id = inMember->mID;
  SerializeID(id, 0);
}

// ---------------------------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------------------------

void ZFSerializeString(ZUStream* inStream, ZUString& ioString)
{
  if (inStream->IsOutput())
  {
    const int32 length = ioString.GetStringLength();
    const ZChar* text = ioString.GetCString();
    bool isNarrow = true;
    for (int32 i = 0; i < length && isNarrow; ++i)
      isNarrow = text[i] <= 255;
    int32 count = isNarrow ? length : -length;
    inStream->SerializeInt(count);
    if (isNarrow)
    {
      uint8 chunk[256];
      for (int32 done = 0; done < length;)
      {
        const int32 n = length - done < 256 ? length - done : 256;
        for (int32 i = 0; i < n; ++i)
          chunk[i] = static_cast<uint8>(text[done + i]);
        inStream->SerializeBytes(chunk, static_cast<uint32>(n));
        done += n;
      }
    }
    else
    {
      for (int32 i = 0; i < length; ++i)
      {
        uint16 unit = text[i];
        inStream->Serialize16Bits(unit);
      }
    }
    return;
  }

  ioString = ZUString();
  if (!inStream->CheckRead(4, u"string length"))
    return;
  int32 count = 0;
  inStream->SerializeInt(count);
  const int32 version = inStream->GetVersion();
  if (version < 10)
  {
    // Units with the terminator, the count including it.
    if (count <= 0)
      return;
    if (!inStream->CheckRead(static_cast<uint64>(count) * 2, u"string"))
      return;
    ZUArray<ZChar> units;
    units.SetCapacity(count);
    units.SetLength(count);
    for (int32 i = 0; i < count; ++i)
    {
      uint16 unit = 0;
      inStream->Serialize16Bits(unit);
      units[i] = unit;
    }
    ioString = ZUString(units.GetBasePtr(), count - 1);
    return;
  }
  if (count == 0)
    return;
  if (count == INT32_MIN)
  {
    inStream->SetCorrupt(u"string length");
    return;
  }
  const bool isWide = count < 0;
  const int32 length = isWide ? -count : count;
  if (!inStream->CheckRead(static_cast<uint64>(length) * (isWide ? 2 : 1), u"string"))
    return;
  ZUArray<ZChar> units;
  units.SetCapacity(length);
  units.SetLength(length);
  if (isWide)
  {
    for (int32 i = 0; i < length; ++i)
    {
      uint16 unit = 0;
      inStream->Serialize16Bits(unit);
      units[i] = unit;
    }
  }
  else
  {
    uint8 chunk[256];
    for (int32 done = 0; done < length;)
    {
      const int32 n = length - done < 256 ? length - done : 256;
      inStream->SerializeBytes(chunk, static_cast<uint32>(n));
      for (int32 i = 0; i < n; ++i)
        units[done + i] = chunk[i];
      done += n;
    }
  }
  ioString = ZUString(units.GetBasePtr(), length);
}

// ---------------------------------------------------------------------------------------------
// Records and members
// ---------------------------------------------------------------------------------------------

void ZFSerializeRecord(ZORecord* inRecord, ZUStream* inStream, void* inBaseAddress, void* inTemplateBase)
{
  void* const inBase = inBaseAddress;
  if (inStream->IsOutput())
  {
    void* setAside = nullptr;
    if (inRecord->mPrimitiveDataType == ZODataType::EPDT_Class)
    {
      ZFAssert(( ( ZOObject* ) inBaseAddress )->IsOfClass( ( ZOClass* ) inRecord ));
      if (inTemplateBase)
      {
        ZOClass* templateClass = static_cast<ZOObject*>(inTemplateBase)->mClass;
        if (templateClass == inRecord->mParent)
        {
          // A plain instance of the parent: it has nothing to compare the class's own
          // members with.
          setAside = inTemplateBase;
          inTemplateBase = nullptr;
        }
        else if (!inRecord->IsChildOf(templateClass))
        {
          // A template of an unrelated class has none of these members at these offsets.
          inTemplateBase = nullptr;
        }
      }
    }
    const uint32 countPos = inStream->GetHeadPos();
    int32 count = 0;
    inStream->SerializeInt(count);
    for (ZORecord* record = inRecord; record; record = record->mParent)
    {
      if (record != inRecord && setAside)
        inTemplateBase = setAside;
      ZCMemberVar* members = record->mMemberVars.GetBasePtr();
      for (int32 i = 0, n = record->mMemberVars.GetLength(); i < n; ++i)
      {
        ZCMemberVar& member = members[i];
        if (member.IsAnyFlags(0x1))
          continue;
        if (inTemplateBase && member.IsValueEqual(inBase, inTemplateBase))
          continue;
        inStream->WriteMemberVarHeader(record, &member);
        member.Serialize(inStream, inBase, inTemplateBase);
        ++count;
      }
    }
    const uint32 end = inStream->GetHeadPos();
    inStream->SetHeadPos(countPos);
    inStream->SerializeInt(count);
    inStream->SetHeadPos(end);
    return;
  }

  if (!inStream->CheckRead(4, u"member count"))
    return;
  int32 count = 0;
  inStream->SerializeInt(count);
  ZORecord* startRecord = inRecord;
  int32 startIndex = 0;
  // Members read so far that own memory: read again, they would free what queued references
  // point into.
  ZUArray<const ZCMemberVar*> ownersRead;
  for (int32 i = 0; i < count; ++i)
  {
    // A stream that ends early leaves the other members as they are.
    if (inStream->GetHeadPos() >= inStream->GetReadLimit() || inStream->IsCorrupt())
      break;
    ZCMemberVar* member = inStream->ReadMemberVarHeader(inRecord, startIndex, startRecord);
    if (inStream->IsCorrupt())
      break;
    // Members that are never stored (and cannot be) are never read either: their values
    // belong to the object model, not to the data.
    const bool isStorable = member && member->mDataType && !member->IsAnyFlags(0x1) &&
                            (member->mDataType->mPrimitiveDataType < ZODataType::EPDT_FunctionTable ||
                             member->mDataType->mPrimitiveDataType > ZODataType::EPDT_Map);
    if (isStorable &&
        (member->mArrayCount == 0 || member->mDataType->mPrimitiveDataType == ZODataType::EPDT_Record))
    {
      if (ownersRead.Contains(member))
      {
        inStream->SetCorrupt(u"member stored twice");
        break;
      }
      ownersRead.Append(member);
    }
    if (isStorable)
    {
      member->Serialize(inStream, inBase, nullptr);
      FindMemberPosition(inRecord, member, startRecord, startIndex);
      ++startIndex;
    }
    else
    {
      // Unknown here: skip by its size.
      const uint32 start = inStream->GetHeadPos();
      int32 size = 0;
      if (!inStream->CheckRead(4, u"member size"))
        break;
      inStream->SerializeInt(size);
      if (size < 4 || static_cast<uint64>(start) + static_cast<uint32>(size) > inStream->GetReadLimit())
      {
        inStream->SetCorrupt(u"member size");
        break;
      }
      inStream->SetHeadPos(start + static_cast<uint32>(size));
    }
  }
}

void ZFSerializeVector3Record(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplateBase)
{
  if (inStream->GetVersion() < 8)
  {
    ZFSerializeRecord(inRecord, inStream, inBase, inTemplateBase);
    return;
  }
  if (inStream->IsInput() && !inStream->CheckRead(12, u"vector"))
    return;
  ZCVector3* vector = static_cast<ZCVector3*>(inBase);
  inStream->SerializeFloat(vector->mX).SerializeFloat(vector->mY).SerializeFloat(vector->mZ);
}

void ZFSerializeEulerRotRecord(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplateBase)
{
  if (inStream->GetVersion() < 8)
  {
    ZFSerializeRecord(inRecord, inStream, inBase, inTemplateBase);
    return;
  }
  if (inStream->IsInput() && !inStream->CheckRead(12, u"rotation"))
    return;
  ZCEulerRot* rot = static_cast<ZCEulerRot*>(inBase);
  inStream->SerializeInt(rot->mPitch).SerializeInt(rot->mYaw).SerializeInt(rot->mRoll);
}

// One element by its type's code; inTemplateElement only when writing against a template.
static void ZFSerializeElement(ZUStream* inStream, const ZCMemberVar& inMember, uint8* inElement,
                               void* inTemplateElement)
{
  ZODataType* type = inMember.mDataType;
  switch (type->mPrimitiveDataType)
  {
    case ZODataType::EPDT_Byte:
    {
      const int32 maxArrayCount = inMember.mArrayCount;
      ZFAssert(maxArrayCount == 1);
      inStream->SerializeByte(*inElement);
      break;
    }
    case ZODataType::EPDT_Short:
    case ZODataType::EPDT_Word:
    case ZODataType::EPDT_Char:
      inStream->Serialize16Bits(*reinterpret_cast<uint16*>(inElement));
      break;
    case ZODataType::EPDT_Bool:
    case ZODataType::EPDT_Int:
    case ZODataType::EPDT_UInt:
    case ZODataType::EPDT_Float:
      inStream->Serialize32Bits(*reinterpret_cast<uint32*>(inElement));
      break;
    case ZODataType::EPDT_Double:
    case ZODataType::EPDT_QWord:
      inStream->Serialize64Bits(*reinterpret_cast<uint64*>(inElement));
      break;
    case ZODataType::EPDT_String:
      ZFSerializeString(inStream, *reinterpret_cast<ZUString*>(inElement));
      break;
    case ZODataType::EPDT_ID:
      inStream->SerializeID(*reinterpret_cast<ZUID*>(inElement), 1);
      break;
    case ZODataType::EPDT_Record:
    {
      ZORecord* record = static_cast<ZORecord*>(type);
      ZFSerializeRecordFunc serializer =
          record->mSerializeRecord ? record->mSerializeRecord : ZFSerializeRecord;
      serializer(record, inStream, inElement, inTemplateElement);
      break;
    }
    case ZODataType::EPDT_Class:
    {
      ZOObject*& reference = *reinterpret_cast<ZOObject**>(inElement);
      if (inStream->IsOutput())
      {
        ZOObject* object = reference;
        if (object && static_cast<ZORecord*>(type)->IsAnyRecordFlags(0x80))
          object = ZFGetInterfaceBaseObject(reference);
        if (object && object->IsGarbage())
        {
          reference = nullptr;
          object = nullptr;
        }
        inStream->SerializeObjectReference(object);
        break;
      }
      inStream->SerializeObjectReference(reference);
      if (reference)
      {
        // Queued (file streams): checked and converted when resolved. Resolved at once
        // (packet streams): now.
        if (sLinkList.GetLength() > 0 && sLinkList.GetLast().mReference == &reference)
          sLinkList.GetLast().mRequiredType = type;
        else
          reference = static_cast<ZOObject*>(ZFGetReferenceAs(reference, type));
      }
      break;
    }
    default:
      ZFFatalError(u"Wow, tried to serialize a member var of no known data type. It was called '%ls' ",
                   inMember.mID.GetName());
      break;
  }
}

void ZFSerializeMemberVar(const ZCMemberVar& inMember, ZUStream* inStream, void* inBase, void* inTemplateBase)
{
  uint8* base = static_cast<uint8*>(inBase);
  const uint32 start = inStream->GetHeadPos();
  const int32 version = inStream->GetVersion();
  const int32 code = inMember.mDataType->mPrimitiveDataType;
  const uint32 room = inMember.mDataType->GetCalcdSizeInRecord();
  uint8* elements = base + inMember.mOffset;
  ArrayWords* array = inMember.mArrayCount == 0 ? reinterpret_cast<ArrayWords*>(elements) : nullptr;
  ArrayWords* templateArray =
      array && inTemplateBase ? reinterpret_cast<ArrayWords*>(static_cast<uint8*>(inTemplateBase) + inMember.mOffset)
                              : nullptr;

  if (inStream->IsOutput())
  {
    int32 size = 0;
    inStream->SerializeInt(size);
    int32 count = array ? array->mCount : inMember.mArrayCount;
    if (array)
      elements = array->mData;
    if (version < 10 || array)
      inStream->SerializeInt(count);
    if (code == ZODataType::EPDT_Byte && inMember.mArrayCount != 1)
    {
      if (count > 0)
        inStream->SerializeBytes(elements, static_cast<uint32>(count));
    }
    else
    {
      for (int32 i = 0; i < count; ++i)
      {
        void* templateElement = nullptr;
        if (inTemplateBase && code == ZODataType::EPDT_Record)
        {
          if (!array)
            templateElement = static_cast<uint8*>(inTemplateBase) + inMember.mOffset + static_cast<size_t>(i) * room;
          else if (templateArray && i < templateArray->mCount)
            templateElement = templateArray->mData + static_cast<size_t>(i) * room;
        }
        ZFSerializeElement(inStream, inMember, elements + static_cast<size_t>(i) * room, templateElement);
      }
    }
    const uint32 end = inStream->GetHeadPos();
    inStream->SetHeadPos(start);
    size = static_cast<int32>(end - start);
    inStream->SerializeInt(size);
    inStream->SetHeadPos(end);
    return;
  }

  // Reading: everything stays inside start + size, which must lie inside what is left.
  if (!inStream->CheckRead(4, u"member size"))
    return;
  // Records may hold arrays of themselves: stored data must not nest deeper than the stack allows.
  if (sReadDepth >= kMaxReadDepth)
  {
    inStream->SetCorrupt(u"members nested too deeply");
    return;
  }
  int32 size = 0;
  inStream->SerializeInt(size);
  if (size < 4 || static_cast<uint64>(start) + static_cast<uint32>(size) > inStream->GetReadLimit())
  {
    inStream->SetCorrupt(u"member size");
    return;
  }
  const uint32 end = start + static_cast<uint32>(size);
  const uint32 outerLimit = inStream->PushReadLimit(end);
  ++sReadDepth;

  int32 count = inMember.mArrayCount;
  bool ok = true;
  if (version < 10 || array)
  {
    int32 stored = 0;
    ok = inStream->CheckRead(4, u"element count");
    if (ok)
      inStream->SerializeInt(stored);
    if (ok && (stored < 0 || static_cast<uint64>(stored) * MinStoredElementSize(inMember.mDataType, version) >
                                 static_cast<uint64>(end - inStream->GetHeadPos())))
    {
      inStream->SetCorrupt(u"element count");
      ok = false;
    }
    // A fixed array takes no more elements than it has; the rest is skipped below.
    count = array ? stored : (stored < inMember.mArrayCount ? stored : inMember.mArrayCount);
  }
  if (ok && array)
  {
    if (!ResizeArrayForRead(array, inMember.mDataType, count))
    {
      inStream->SetCorrupt(u"element count");
      ok = false;
    }
    elements = array->mData;
  }
  if (ok)
  {
    if (code == ZODataType::EPDT_Byte && inMember.mArrayCount != 1)
    {
      if (count > 0 && inStream->CheckRead(static_cast<uint32>(count), u"bytes"))
        inStream->SerializeBytes(elements, static_cast<uint32>(count));
    }
    else
    {
      for (int32 i = 0; i < count && !inStream->IsCorrupt(); ++i)
      {
        uint8* element = elements + static_cast<size_t>(i) * room;
        if (code != ZODataType::EPDT_String && code != ZODataType::EPDT_ID &&
            code != ZODataType::EPDT_Record && code != ZODataType::EPDT_Class &&
            !inStream->CheckRead(MinStoredElementSize(inMember.mDataType, version), u"element"))
          break;
        ZFSerializeElement(inStream, inMember, element, nullptr);
      }
    }
  }
  inStream->PopReadLimit(outerLimit);
  inStream->SetHeadPos(end);
  --sReadDepth;
}

// ---------------------------------------------------------------------------------------------
// The link pass
// ---------------------------------------------------------------------------------------------
//
// Stored references wait on the link list as row references until the objects they name exist;
// the pass resolves them in order, reading objects from their streams as it goes (which queues
// more references), and ends by giving the objects it read their PostLoad.
//
// A row reference in a pointer-sized variable is stored sign-extended; row-number slots (loads
// requested by row, and the rows a waiting entry needs first) are 32-bit.

static const int32 kMaxPendingRowNumbers = 1024;

int32 sResolvingExternalEntry = -1;
bool sHasRewrite = false;
ZUStreamInfo* sRewriteInfo = nullptr;
int32 sRewriteRow = 0;

ZUArray<ZUString> sMissingObjectPaths;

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

void ZUStreamInfo::NoteExternalObjectHeld()
{
  mHoldsExternalObjects = true;
}

bool ZUStreamInfo::IsOnLiveContainer() const
{
  // A container's stream only ever carries the info made for that container, so the container
  // that reaches this info, if any, is mContainer.
  const ZOContainer* container = mContainer;
  if (!container || mIsContainerGone || !mStream || container->mStream != mStream || mStream->mStreamInfo != this)
    return false;
  const int32 index = container->mObjTableIndex;
  return index >= 0 && index < ZOObject::sObjectTable.GetLength() && ZOObject::sObjectTable[index] == container &&
         !container->IsAnyFlags(EOF_IsGarbage) && container->IsOfClass(ZOContainer::sClass);
}

void ZUStreamInfo::ForgetExternalObjectsOfLiveContainers()
{
  for (ZUStreamInfo* info : sLiveStreamInfos)
  {
    // One not reached now (a garbage container, a stream set aside) may be reached by a later pass.
    if (info->mHoldsExternalObjects && info->IsOnLiveContainer())
    {
      info->ForgetExternalObjects();
      info->mHoldsExternalObjects = false;
    }
  }
}

void ZUStreamInfo::StopVisitingInfosOf(const ZOContainer* inContainer)
{
  for (ZUStreamInfo* info : sLiveStreamInfos)
  {
    if (info->mContainer == inContainer)
      info->mIsContainerGone = true;
  }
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
    // Named only in a refusal: a fitting member costs no text.
    const auto name = [&member] { return member.mID.ToString(); };
    uint64 element = 0;
    if (ZUStreamInfo::IsQueued(&member.mDataType))
      result = ELC_NotKnownYet;
    else if (member.mArrayCount < 0)
      result = ZFRefuseLayout(inType, ZUString::Format(u"member %ls has a negative count", name().GetCString()),
                              outReason);
    // A size computed from the members needs every member's type.
    else if (!member.mDataType && !hasStoredSize)
      result = ZFRefuseLayout(
          inType, ZUString::Format(u"has no size and member %ls no type", name().GetCString()), outReason);
    else
      result = ZFElementRoom(inType, member.mDataType, member.mArrayCount > 0, element, outReason);
    if (result != ELC_Fits)
      break;
    const uint64 room =
        member.mArrayCount == 0 ? sizeof(ZUArray<uint8>) : static_cast<uint64>(member.mArrayCount) * element;
    const uint64 end = static_cast<uint64>(member.mOffset) + room;
    if (hasStoredSize && end > inType->mSize)
      result = ZFRefuseLayout(
          inType, ZUString::Format(u"member %ls reaches past the size %u", name().GetCString(), inType->mSize),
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

void ZFDeliver(const ZCLinkEntry& inEntry, ZOObject* inObject)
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
    {
      external.mObject = ZFFindObject(external.mPath.GetCString());
      NoteExternalObjectHeld();
    }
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
      {
        external.mObject = ZFFindObject(external.mPath.GetCString());
        NoteExternalObjectHeld();
      }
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
      NoteExternalObjectHeld();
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
  ZUStreamInfo::ForgetExternalObjectsOfLiveContainers();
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
