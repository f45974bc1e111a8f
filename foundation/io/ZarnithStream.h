// Streams: the one channel through which bytes and typed values move between memory and a
// medium. Every serialisation routine is written once; the stream's mode decides whether
// a call reads or writes.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/platform/PlatformFunctions.h"

class ZUStreamHeader;
class ZUStreamInfo;
class ZORecord;
class ZCMemberVar;
class ZOObject;
class ZOContainer;
class ZUID;

class ZUStream
{
public:
  enum EMode
  {
    EM_Input = 0,
    EM_Output = 1,
  };

  explicit ZUStream(int32 inMode);
  // A copy takes every field: packet streams read a received packet through a second
  // stream object this way.
  ZUStream(const ZUStream&) = default;
  ZUStream& operator=(const ZUStream&) = default;
  virtual ~ZUStream();

  virtual void ReleaseBuffers() {}
  virtual uint32 SetHeadPos(uint32 inHeadPos) = 0;
  virtual void SerializeBytes(void* ioData, uint32 inLength) = 0;
  virtual void Flush() {}
  // An identifier (and its number when asked for); an object reference. The object-data
  // encodings of StreamFormat.cpp; packet streams replace them with their own.
  virtual void SerializeID(ZUID& ioID, int32 inWithNumber);
  virtual void SerializeObjectReference(ZOObject*& ioObject);
  virtual ZCMemberVar* ReadMemberVarHeader(ZORecord* inRecord, int32 inStartIndex, ZORecord* inStartRecord);
  virtual void WriteMemberVarHeader(ZORecord* inRecord, ZCMemberVar* inMember);
  virtual void Close() {}

  ZUStream& SerializeByte(uint8& ioValue);
  ZUStream& Serialize16Bits(uint16& ioValue);
  ZUStream& SerializeWord(uint16& ioValue) { return Serialize16Bits(ioValue); }
  ZUStream& SerializeShort(int16& ioValue);
  ZUStream& Serialize32Bits(uint32& ioValue);
  ZUStream& SerializeInt(int32& ioValue);
  ZUStream& SerializeFloat(float& ioValue);
  ZUStream& Serialize64Bits(uint64& ioValue);

  // For code paths that only ever write.
  ZUStream& WriteByte(const uint8& inValue);
  ZUStream& Write16Bits(const uint16& inValue);
  ZUStream& Write32Bits(const uint32& inValue);

  uint32 GetSize() const { return mSize; }
  uint32 GetHeadPos() const { return mHeadPos; }
  bool IsInput() const { return mMode == EM_Input; }
  bool IsOutput() const { return mMode == EM_Output; }
  int32 GetVersion() const { return mVersion; }
  void SetVersion(int32 inVersion) { mVersion = inVersion; }
  void SetSameByteOrder(int32 inIsSameByteOrder) { mIsSameByteOrder = inIsSameByteOrder; }
  bool HasStreamInfo() const { return mStreamInfo != nullptr; }
  // The layout checksum of the object data (0 without stream info).
  uint32 GetStreamChecksum() const;

  // Object data (StreamFormat.cpp). Opening for reading is false, with the stream left
  // without object data, when the header or the tables are not sound.
  bool OpenObjectStream(ZOContainer* inContainer);
  void CloseObjectStream();
  int32 AddObject(ZOObject* inObject);
  void ComputeChecksum();
  // Loads every top-level object of the stream through one link pass.
  void LinkAllObjects();
  // The object of a container's stored row with this ID in that local container: found, read
  // (through a link pass), null when the file has no such row, or ZO_LOAD_PENDING while a
  // link pass runs (the pass then reads it in place of the entry it was processing).
  ZOObject* LoadObject(ZOObject* inLocalContainer, const ZUID& inID);
  // The object of an object row (1-based), loading it by its ID when it has none yet; null
  // for a row the table does not have.
  ZOObject* GetObjectOfRow(uint16 inRowNum);

  // Bounded reading of outside data: every count, size and position is checked against what
  // is left before the stream (or the member being read) ends. A failed check marks the
  // stream corrupt; a corrupt stream reads nothing more.
  bool CheckRead(uint64 inBytes, const ZChar* inWhat)
  {
    if (!mIsCorrupt && static_cast<uint64>(mHeadPos) + inBytes <= GetReadLimit())
      return true;
    return FailRead(inWhat);
  }
  // Marks the stream corrupt (once logged) and answers false.
  bool FailRead(const ZChar* inWhat);
  void SetCorrupt(const ZChar* inWhat);
  bool IsCorrupt() const { return mIsCorrupt != 0; }
  uint32 GetReadLimit() const { return mReadLimit < mSize ? mReadLimit : mSize; }
  // Narrows the readable end to inEnd (never widens it); returns the limit to restore.
  uint32 PushReadLimit(uint32 inEnd)
  {
    const uint32 outer = mReadLimit;
    if (inEnd < mReadLimit)
      mReadLimit = inEnd;
    return outer;
  }
  void PopReadLimit(uint32 inOuter) { mReadLimit = inOuter; }

  int32 mMode;
  uint32 mSize;
  uint32 mHeadPos;
  int32 mIsSameByteOrder;
  ZUStreamHeader* mStreamHeader;
  ZUStreamInfo* mStreamInfo;
  int32 mVersion;
  int32 mIsCorrupt;
  uint32 mReadLimit;
  // An input stream that holds stream bytes in memory shows them here (positions
  // [mWindowStart, mWindowEnd)), so typed reads inside them copy straight from memory.
  const uint8* mWindow;
  uint32 mWindowStart;
  uint32 mWindowEnd;

private:
  bool CopyFromWindow(void* outData, uint32 inLength)
  {
    if (!mWindow || mHeadPos < mWindowStart ||
        static_cast<uint64>(mHeadPos - mWindowStart) + inLength > mWindowEnd - mWindowStart)
      return false;
    const uint8* from = mWindow + (mHeadPos - mWindowStart);
    uint8* to = static_cast<uint8*>(outData);
    for (uint32 i = 0; i < inLength; ++i)
      to[i] = from[i];
    mHeadPos += inLength;
    return true;
  }
  // Moves a 2- or 4-byte value, swapping a copy on the way out and the value in place on
  // the way in when the stored order differs.
  void SerializeSwapped(void* ioValue, uint32 inLength);
};

// Base of the packet streams, which supply the byte storage themselves.
class ZUMemoryStream : public ZUStream
{
public:
  explicit ZUMemoryStream(int32 inMode) : ZUStream(inMode) {}
  uint32 SetHeadPos(uint32 inHeadPos) override;
};

// A stream on an open platform file. Only the input and output streams move bytes.
class ZUFileStream : public ZUStream
{
public:
  ZUFileStream(int32 inMode, HANDLE inFile, const ZChar* inFileName);
  ~ZUFileStream() override;

  uint32 SetHeadPos(uint32 inHeadPos) override;
  void SerializeBytes(void* ioData, uint32 inLength) override;
  // The platform's flush of the file's own buffers.
  void Flush() override;
  // Closes the file. A closed stream keeps no handle, so the file is never closed twice.
  void Close() override;

  // Last write time in seconds counted from 2000-09-26 00:00 UTC (earlier times wrap).
  uint64 GetFileTime();
  // Size of the open file; 0 when the platform cannot tell.
  uint32 GetFileSize();

  HANDLE mFile;
  ZUString mFileName;  // as the file was opened
};

constexpr uint32 kFileReadBufferSize = 512 * 1024;
constexpr uint32 kFileWriteWindowSize = 1024 * 1024;

class ZUFileInputStream : public ZUFileStream
{
public:
  ZUFileInputStream(HANDLE inFile, const ZChar* inFileName);
  ~ZUFileInputStream() override;

  void ReleaseBuffers() override;
  void SerializeBytes(void* ioData, uint32 inLength) override;
  // A member's identifier, and the member of that name in the record chain (null: unknown).
  ZCMemberVar* ReadMemberVarHeader(ZORecord* inRecord, int32 inStartIndex, ZORecord* inStartRecord) override;

  uint8* mBuffer;
  uint32 mBufferStart;
  uint32 mBufferLength;

private:
  // Fills the buffer from mBufferStart, then stops the program when it holds fewer than
  // inNeeded bytes or less than the file has from there.
  void RefillBuffer(uint32 inNeeded);
};

class ZUFileOutputStream : public ZUFileStream
{
public:
  ZUFileOutputStream(HANDLE inFile, const ZChar* inFileName);
  ~ZUFileOutputStream() override;

  void SerializeBytes(void* ioData, uint32 inLength) override;
  // Writes the window, then the platform flush.
  void Flush() override;
  // Writes the window out before the file is closed, so nothing written is lost.
  void Close() override;
  void WriteMemberVarHeader(ZORecord* inRecord, ZCMemberVar* inMember) override;

  // A failed write (a full disk) stops the program, unless the stream's owner can still keep
  // its old file: then the failure is recorded, later writes are skipped, and the owner asks
  // HasWriteFailed before it trusts the file.
  void ReportWriteFailures() { mReportsWriteFailures = 1; }
  bool HasWriteFailed() const { return mWriteError != 0; }
  // The host's error code of the first failed write (-1 for a short write without one).
  int32 GetWriteError() const { return mWriteError; }

  uint8* mBuffer;
  uint32 mBufferStart;
  uint32 mBufferLength;

private:
  // Seeks and writes in a stream that reports failures.
  void WriteReported(uint32 inPosition, const void* inData, uint32 inLength);

  int32 mReportsWriteFailures = 0;
  int32 mWriteError = 0;
};
