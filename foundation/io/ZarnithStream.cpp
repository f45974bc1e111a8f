/*
 * Moves typed values and raw bytes between memory and files, in either byte order, and finds or
 * loads the objects of an open container stream. Typed calls reduce to the virtual SerializeBytes,
 * which file streams serve through one buffer per direction; multi-byte values are reversed on the
 * way when the orders differ. The head is a logical position: the buffers remember their own file
 * position and seek before each transfer. Written bytes may wait in the window until Flush, Close
 * or destruction. Object loading looks rows up in the stream information and leaves the creation
 * of objects to the link pass.
 */
#include "foundation/io/ZarnithStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/io/LinkPassLocal.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/ObjectModelPending.h"

namespace
{
uint8* AllocStreamBuffer(uint32 inSize)
{
  return static_cast<uint8*>(ZFAlloc(int32(inSize), 8));
}

// Null is accepted, because an input stream that has not refilled yet owns no buffer.
void FreeStreamBuffer(uint8* inBlock)
{
  if (inBlock)
    ZFFree(inBlock);
}

void ReverseBytes(uint8* ioBytes, uint32 inLength)
{
  std::reverse(ioBytes, ioBytes + inLength);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// ZUStream

ZUStream::ZUStream(int32 inMode)
    : mMode(inMode),
      mSize(0),
      mHeadPos(0),
      mIsSameByteOrder(1),
      mStreamHeader(nullptr),
      mStreamInfo(nullptr),
      mVersion(10),
      mIsCorrupt(0),
      mReadLimit(0xFFFFFFFFu),
      mWindow(nullptr),
      mWindowStart(0),
      mWindowEnd(0)
{
}

ZUStream::~ZUStream()
{
  // Whoever attached the header and stream information has to detach them before the stream is
  // destroyed; nothing is freed here.
  ZFAssert(! ( mStreamInfo || mStreamHeader ));
}

// The base stream has no member headers: it consumes nothing and returns null, and the writing
// counterpart below emits nothing.
ZCMemberVar* ZUStream::ReadMemberVarHeader(ZORecord*, int32, ZORecord*)
{
  return nullptr;
}

void ZUStream::WriteMemberVarHeader(ZORecord*, ZCMemberVar*)
{
}

// Transfers one value of at most 4 bytes, the size of the swap copy; 8-byte values have their own
// path in Serialize64Bits. With differing orders, a value held in memory as 78 56 34 12 is written
// as 12 34 56 78. Reads try the window first and fall back to SerializeBytes when it cannot supply
// the value.
void ZUStream::SerializeSwapped(void* ioValue, uint32 inLength)
{
  if (mIsSameByteOrder)
  {
    if (!IsInput() || !CopyFromWindow(ioValue, inLength))
      SerializeBytes(ioValue, inLength);
    return;
  }
  uint8* bytes = static_cast<uint8*>(ioValue);
  if (IsOutput())
  {
    // The caller's value must keep its order: swap a copy.
    uint8 copy[4];
    std::memcpy(copy, bytes, inLength);
    ReverseBytes(copy, inLength);
    SerializeBytes(copy, inLength);
  }
  else
  {
    if (!CopyFromWindow(bytes, inLength))
      SerializeBytes(bytes, inLength);
    ReverseBytes(bytes, inLength);
  }
}

// A single byte has no order, so this bypasses the swapping.
ZUStream& ZUStream::SerializeByte(uint8& ioValue)
{
  SerializeBytes(&ioValue, 1);
  return *this;
}

ZUStream& ZUStream::Serialize16Bits(uint16& ioValue)
{
  SerializeSwapped(&ioValue, 2);
  return *this;
}

ZUStream& ZUStream::SerializeShort(int16& ioValue)
{
  SerializeSwapped(&ioValue, 2);
  return *this;
}

ZUStream& ZUStream::Serialize32Bits(uint32& ioValue)
{
  SerializeSwapped(&ioValue, 4);
  return *this;
}

ZUStream& ZUStream::SerializeInt(int32& ioValue)
{
  SerializeSwapped(&ioValue, 4);
  return *this;
}

ZUStream& ZUStream::SerializeFloat(float& ioValue)
{
  SerializeSwapped(&ioValue, 4);
  return *this;
}

ZUStream& ZUStream::Serialize64Bits(uint64& ioValue)
{
  uint8* bytes = reinterpret_cast<uint8*>(&ioValue);
  if (mIsSameByteOrder)
  {
    SerializeBytes(bytes, 8);
  }
  else
  {
    // Last byte first, one at a time: writes them reversed and reads them back reversed.
    for (int i = 7; i >= 0; --i)
      SerializeBytes(bytes + i, 1);
  }
  return *this;
}

// The Write calls take const values while the Serialize calls need a modifiable reference, hence
// the local copy. The assertion matters because on an input stream the same call would read into
// that copy and lose the data.
ZUStream& ZUStream::WriteByte(const uint8& inValue)
{
  ZFAssert(IsOutput());
  uint8 value = inValue;
  return SerializeByte(value);
}

ZUStream& ZUStream::Write16Bits(const uint16& inValue)
{
  ZFAssert(IsOutput());
  uint16 value = inValue;
  return Serialize16Bits(value);
}

ZUStream& ZUStream::Write32Bits(const uint32& inValue)
{
  ZFAssert(IsOutput());
  uint32 value = inValue;
  return Serialize32Bits(value);
}

// ---------------------------------------------------------------------------------------
// ZUMemoryStream

uint32 ZUMemoryStream::SetHeadPos(uint32 inHeadPos)
{
  // The head may stand at the end, ready to append, but not beyond it, so no gap of unwritten
  // bytes can arise.
  ZFAssert(inHeadPos <= mSize);
  mHeadPos = inHeadPos;
  return mHeadPos;
}

// ---------------------------------------------------------------------------------------
// ZUFileStream (the platform pieces live with the platform layer)

namespace PlatformFile
{
// The platform's file calls under the names the stream's checks are written with.
int GetFileTime(HANDLE inFile, uint64*, uint64*, uint64* outWriteTime)
{
  return ZFSGetWriteTime(inFile, outWriteTime) ? 1 : 0;
}

int FlushFileBuffers(HANDLE inFile)
{
  return ZFSFlush(inFile) ? 1 : 0;
}

int CloseHandle(HANDLE inFile)
{
  return ZFSClose(inFile) ? 1 : 0;
}
}  // namespace PlatformFile

// A failed size query counts as an empty file.
uint32 ZUFileStream::GetFileSize()
{
  uint64 size = 0;
  if (!ZFSGetFileSize(mFile, &size))
    return 0;
  return uint32(size);
}

uint64 ZUFileStream::GetFileTime()
{
  using PlatformFile::GetFileTime;
  uint64 writeTime = 0;
  ZFAssert(GetFileTime( mFile, 0, 0, &writeTime ) != 0);
  // 146000 days: the clock counts from 2000-09-26 00:00 UTC.
  constexpr uint64 kEngineEpochIn1601Units = 126144000000000000ull;
  // The platform time is in units of 100 nanoseconds, so the result is whole seconds: a file
  // written one day after the epoch gives 86400.
  return (writeTime - kEngineEpochIn1601Units) / 10000000ull;
}

void ZUFileStream::Flush()
{
  using PlatformFile::FlushFileBuffers;
  ZFAssert(FlushFileBuffers( mFile ));
}

void ZUFileStream::Close()
{
  using PlatformFile::CloseHandle;
  ZFAssert(mFile != ((HANDLE)(LONG_PTR)-1));
  // The close happens inside the assertion, so ZFAssert must evaluate its argument in every build.
  // The same holds for the seeks, reads and writes asserted below.
  ZFAssert(CloseHandle( mFile ) != 0);
  // The invalid handle marks the stream as closed; the destructors test for it, so that a file
  // closed by hand is not closed twice.
  mFile = ((HANDLE)(LONG_PTR)-1);
}

ZUFileStream::ZUFileStream(int32 inMode, HANDLE inFile, const ZChar* inFileName)
    : ZUStream(inMode), mFile(inFile), mFileName(inFileName)
{
  mSize = GetFileSize();
}

// By now the derived part is gone, so this flush reaches the platform file alone. Bytes still in
// an output window must have been written by the derived destructor.
ZUFileStream::~ZUFileStream()
{
  if (mFile != ((HANDLE)(LONG_PTR)-1))
  {
    if (IsOutput())
      ZUFileStream::Flush();
    ZUFileStream::Close();
  }
}

// Moving the head does not write out a pending output window. The window keeps its own start, and
// the next SerializeBytes works out how the new head relates to it.
uint32 ZUFileStream::SetHeadPos(uint32 inHeadPos)
{
  // Input streams seek on every read; only output moves the platform file pointer.
  mHeadPos = inHeadPos;
  if (IsOutput())
  {
    int64 newPos = -1;
    ZFAssert(ZFSSeek( mFile, int64(mHeadPos), EFSF_SEEK_SET, &newPos ));
    mHeadPos = uint32(newPos);
  }
  return mHeadPos;
}

// Each direction supplies its own transfer; a bare file stream cannot move bytes.
void ZUFileStream::SerializeBytes(void*, uint32)
{
  ZFAssert(0);
}

// ---------------------------------------------------------------------------------------
// ZUFileInputStream

ZUFileInputStream::ZUFileInputStream(HANDLE inFile, const ZChar* inFileName)
    : ZUFileStream(EM_Input, inFile, inFileName), mBuffer(nullptr), mBufferStart(0), mBufferLength(0)
{
}

ZUFileInputStream::~ZUFileInputStream()
{
  ReleaseBuffers();
}

// The window points into the buffer, so both are cleared together. Reading can go on afterwards:
// the next small read finds no buffer and allocates one.
void ZUFileInputStream::ReleaseBuffers()
{
  FreeStreamBuffer(mBuffer);
  mBuffer = nullptr;
  mBufferStart = 0;
  mBufferLength = 0;
  mWindow = nullptr;
  mWindowStart = 0;
  mWindowEnd = 0;
}

// The caller sets mBufferStart first. The read asks for a full buffer whatever inNeeded is, and
// the window is then moved to exactly the bytes that arrived.
void ZUFileInputStream::RefillBuffer(uint32 inNeeded)
{
  // The seek takes any head a stream can hold; beyond the file's end the read comes up short.
  int64 newPos = -1;
  uint64 lengthRead = 0;
  ZFAssert(ZFSSeek( mFile, int64(mBufferStart), EFSF_SEEK_SET, &newPos ));
  ZFAssert(ZFSRead( mFile, mBuffer, ( 512 * 1024 ), &lengthRead ));
  mBufferLength = uint32(lengthRead);
  mWindow = mBuffer;
  mWindowStart = mBufferStart;
  mWindowEnd = mBufferStart + mBufferLength;

  // A head beyond the size seen at opening expects nothing more than the request.
  uint32 fileHasFromStart = mSize > mBufferStart ? mSize - mBufferStart : 0;
  // The buffer must cover the request and also whatever the file should still hold. With a size of
  // 600000 and a start of 524288, fewer than 75712 bytes is an error even when the caller wanted
  // only 4.
  if (mBufferLength < inNeeded || mBufferLength < std::min(fileHasFromStart, kFileReadBufferSize))
    ZUPlatformFileManager::ShowReadError();
}

void ZUFileInputStream::SerializeBytes(void* ioData, uint32 inLength)
{
  uint8* out = static_cast<uint8*>(ioData);
  // Large requests go straight to the caller's memory. The buffer is left alone and stays valid
  // for its own range.
  if (inLength >= kFileReadBufferSize)
  {
    int64 newPos = -1;
    uint64 lengthRead = 0;
    ZFAssert(ZFSSeek( mFile, int64(mHeadPos), EFSF_SEEK_SET, &newPos ));
    ZFAssert(ZFSRead( mFile, ioData, inLength, &lengthRead ));
    if (lengthRead < inLength)
      ZUPlatformFileManager::ShowReadError();
  }
  else if (mBuffer && mHeadPos >= mBufferStart && mHeadPos - mBufferStart < mBufferLength)
  {
    uint32 offset = mHeadPos - mBufferStart;
    uint32 inside = mBufferLength - offset;
    if (inLength <= inside)
    {
      // Typed values are a few bytes: no library call for them.
      if (inLength <= 8)
      {
        for (uint32 i = 0; i < inLength; ++i)
          out[i] = mBuffer[offset + i];
      }
      else
      {
        std::memcpy(out, mBuffer + offset, inLength);
      }
    }
    else
    {
      // The request straddles the buffer's end. With a buffer over 0 to 524287 and the head at
      // 524280, a read of 20 bytes takes 8 here, refills from 524288 and takes the other 12. One
      // refill is enough, since the request is smaller than a buffer.
      std::memcpy(out, mBuffer + offset, inside);
      mBufferStart += mBufferLength;
      uint32 rest = inLength - inside;
      RefillBuffer(rest);
      std::memcpy(out + inside, mBuffer, rest);
    }
  }
  else
  {
    if (!mBuffer)
    {
      mBuffer = AllocStreamBuffer(kFileReadBufferSize);
      mBufferStart = 0;
      mBufferLength = 0;
    }
    // The new buffer starts exactly at the head, so the request lies at its front.
    mBufferStart = mHeadPos;
    RefillBuffer(inLength);
    std::memcpy(out, mBuffer, inLength);
  }
  mHeadPos += inLength;
}

// ---------------------------------------------------------------------------------------
// ZUFileOutputStream

ZUFileOutputStream::ZUFileOutputStream(HANDLE inFile, const ZChar* inFileName)
    : ZUFileStream(EM_Output, inFile, inFileName),
      mBuffer(AllocStreamBuffer(kFileWriteWindowSize)),
      mBufferStart(0),
      mBufferLength(0)
{
}

// The window has to go out here, while this class's Flush and buffer still exist. The base
// destructor then closes the file.
ZUFileOutputStream::~ZUFileOutputStream()
{
  if (mFile != ((HANDLE)(LONG_PTR)-1))
    Flush();
  FreeStreamBuffer(mBuffer);
  mBuffer = nullptr;
}

void ZUFileOutputStream::Flush()
{
  // An empty window has nothing to write (the run log flushes after every line).
  if (mBuffer && mBufferLength > 0)
  {
    if (mReportsWriteFailures)
    {
      WriteReported(mBufferStart, mBuffer, mBufferLength);
    }
    else
    {
      int64 newPos = -1;
      uint64 lengthWritten = 0;
      ZFAssert(ZFSSeek( mFile, int64(mBufferStart), EFSF_SEEK_SET, &newPos ));
      // A write that takes fewer bytes than asked has failed (a full disk), as one that
      // reports failure has.
      ZFAssert(ZFSWrite( mFile, mBuffer, mBufferLength, &lengthWritten ) && lengthWritten == mBufferLength);
    }
    // The window is emptied but keeps its start. In reporting mode this happens after a failed
    // write too: the bytes are dropped and mWriteError tells of it.
    mBufferLength = 0;
  }
  ZUFileStream::Flush();
}

void ZUFileOutputStream::WriteReported(uint32 inPosition, const void* inData, uint32 inLength)
{
  // The first failure is kept and later writes are skipped, so a later error cannot replace the
  // original code.
  if (mWriteError != 0)
    return;
  int64 newPos = -1;
  uint64 lengthWritten = 0;
  if (ZFSSeek(mFile, int64(inPosition), EFSF_SEEK_SET, &newPos) &&
      ZFSWrite(mFile, inData, inLength, &lengthWritten) && lengthWritten == inLength)
    return;
  const int32 error = ZFGetLastPlatformError();
  // A short write may leave no platform error; -1 keeps the field nonzero, so the failure still
  // shows.
  mWriteError = error != 0 ? error : -1;
}

void ZUFileOutputStream::Close()
{
  if (mFile != ((HANDLE)(LONG_PTR)-1))
    Flush();
  ZUFileStream::Close();
}

void ZUFileOutputStream::SerializeBytes(void* ioData, uint32 inLength)
{
  // Heads are 32-bit: a write that would run past 4 GB stops here instead of wrapping onto
  // the start of the file.
  ZFAssert(inLength <= UINT32_MAX - mHeadPos);
  // After a flush the window is empty at its old start, so the next sequential write also takes
  // this branch, which moves the start up to the head.
  if (mHeadPos > mBufferStart + mBufferLength)
  {
    // The window holds no gaps: a write beyond its end starts a new one.
    Flush();
    mBufferStart = mHeadPos;
  }

  if (inLength > kFileWriteWindowSize)
  {
    int64 newPos = -1;
    uint64 lengthWritten = 0;
    // Older buffered bytes must reach the file first. Flushed later, they would overwrite the
    // newer data wherever the two ranges overlap.
    Flush();
    if (mReportsWriteFailures)
    {
      WriteReported(mHeadPos, ioData, inLength);
    }
    else
    {
      ZFAssert(ZFSSeek( mFile, int64(mHeadPos), EFSF_SEEK_SET, &newPos ));
      ZFAssert(ZFSWrite( mFile, ioData, inLength, &lengthWritten ) && lengthWritten == inLength);
    }
  }
  else
  {
    const uint8* data = static_cast<const uint8*>(ioData);
    uint32 pos = mHeadPos;
    uint32 remaining = inLength;

    if (pos < mBufferStart)
    {
      // Example: the window starts at 100 and 20 bytes are written at 90. The last 10 go to the
      // front of the window, which is flushed; a new window then starts at 90 and takes the first
      // 10.
      if (pos + remaining > mBufferStart)
      {
        // The tail lands in the window: put it there before the window goes out.
        uint32 before = mBufferStart - pos;
        uint32 tail = remaining - before;
        std::memcpy(mBuffer, data + before, tail);
        mBufferLength = std::max(mBufferLength, tail);
        remaining = before;
      }
      Flush();
      mBufferStart = pos;
    }

    // In 64 bits: a window near the top of the range ends past 4 GB.
    const uint64 windowEnd = uint64(mBufferStart) + kFileWriteWindowSize;
    // Example: with a window of W bytes starting at 0, writing 10 bytes at W - 4 puts 4 in this
    // window, flushes it, and starts the next at W with the remaining 6. A head exactly at the
    // window's end fits nothing and just starts a new window.
    if (uint64(pos) + remaining > windowEnd)
    {
      uint32 fits = 0;
      if (pos < windowEnd)
      {
        fits = uint32(windowEnd - pos);
        std::memcpy(mBuffer + (pos - mBufferStart), data, fits);
        mBufferLength = std::max(mBufferLength, pos - mBufferStart + fits);
      }
      Flush();
      mBufferStart = pos + fits;
      pos += fits;
      data += fits;
      remaining -= fits;
    }

    std::memcpy(mBuffer + (pos - mBufferStart), data, remaining);
    // The maximum keeps bytes that lie after the write: going back to patch an earlier field must
    // not shorten the window.
    mBufferLength = std::max(mBufferLength, pos - mBufferStart + remaining);
  }

  mHeadPos += inLength;
  mSize = std::max(mSize, mHeadPos);
}

// ---------------------------------------------------------------------------------------------
// Objects of an open container stream (the link pass itself is in StreamFormat.cpp)
// ---------------------------------------------------------------------------------------------

void ZUStream::LinkAllObjects()
{
  ZFAssert(mStreamInfo);
  // The slots must not move while the pass runs: room for every row from the start.
  ZUArray<int32> rowNumbers;
  rowNumbers.SetCapacity(mStreamInfo->mObjectTable.GetLength());
  for (int32 i = 0; i < mStreamInfo->mObjectTable.GetLength(); ++i)
  {
    const ZUStreamObjectTableRow& row = mStreamInfo->mObjectTable[i];
    // Rows inside another object of the stream are not queued here, only those directly in the
    // stream's container that have no object yet.
    if (!row.mObject && row.mLocalContainerRowNum == 0)
    {
      // Row references count from 1, since 0 stands for the stream's container.
      rowNumbers.Append(i + 1);
      mStreamInfo->QueueRowReference(&rowNumbers.GetLast());
    }
  }
  // The queue holds addresses into the local array, so the pass is run before the array goes out
  // of scope.
  ZFLinkPendingObjects();
}

ZOObject* ZUStream::LoadObject(ZOObject* inLocalContainer, const ZUID& inID)
{
  ZFAssert(mStreamInfo);
  if (!mStreamInfo)
    return nullptr;
  ZUStreamInfo* info = mStreamInfo;

  // The local container's row reference: 0 for the stream's container, else its object row.
  int32 localRow = -1;
  // An object at table index 4 gives reference 5. If the container is not found, localRow stays
  // -1, the row search is skipped and the request ends as a missing object.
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
    // The identifier alone is not enough: rows in different local containers may share one, so
    // both fields must match.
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
    // The message is printed on every request, but the path is recorded once.
    if (!sMissingObjectPaths.Contains(missing))
      sMissingObjectPaths.Append(missing);
  }
  else if (ZOObject* object = info->mObjectTable[rowIndex].mObject)
  {
    // A locator stands in for an object that has moved. Once linked it yields its target; before
    // that its target cannot be used yet, so the row still has to be loaded.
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
    // An external entry is waiting for this answer, so it is delivered there as well as returned,
    // even when it is null.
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
    // Instead of loading inside the running pass, the entry is redirected to this stream's row,
    // and the cursor steps back by one. A pointer slot temporarily holds a row number here, so it
    // must not be dereferenced until it is resolved.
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

  // Outside a pass the load is done at once: a local slot is queued and the pass run while it is
  // in scope. The object is then taken from the table, not from the slot.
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
  // Row numbers start at 1; 0, a number past the table or a stream without information gives null.
  if (!mStreamInfo || inRowNum == 0 || inRowNum > mStreamInfo->mObjectTable.GetLength())
    return nullptr;
  const ZUStreamObjectTableRow& sotRow = mStreamInfo->mObjectTable[inRowNum - 1];
  if (sotRow.mObject)
    return sotRow.mObject;
  // The load below searches the stream's container directly, so a row nested in another object
  // cannot be loaded this way.
  ZFAssert(sotRow.mLocalContainerRowNum == 0);
  if (sotRow.mLocalContainerRowNum != 0)
    return nullptr;
  ZOObject* object = ZFLoadObject(sotRow.mID, mStreamInfo->mContainer);
  // The pending value is a marker, not an object, and must not reach callers as a pointer.
  return object == ZO_LOAD_PENDING ? nullptr : object;
}

ZOObject* ZFLoadObjectFromStream(ZOContainer* inAbsoluteContainer, ZOObject* inContainer, const ZUID& inID)
{
  // Null here means that the container has no open stream with tables to search; LoadObject
  // handles an identifier that those tables lack.
  ZUStream* stream = inAbsoluteContainer->mStream;
  if (!stream || !stream->HasStreamInfo())
    return nullptr;
  return stream->LoadObject(inContainer, inID);
}
