// Packet streams: network messages are written and read through the stream family, so they share
// the typed reads and writes (and the byte swapping) of every other serialised format.
//
//   ZUPacketOutputStream     builds one outgoing message in a growing buffer it owns.
//   ZUBasePacketInputStream  reads a received datagram or one message in place, never past its
//                            end, and knows the connection it came from (null for a LAN answer).
//   ZUPacketInputStream      reads one message for one receiving object (mBaseObj), with the
//                            network forms of object and member references, and keeps the
//                            stream it wraps (the datagram's or channel's reader) in step.
//
// Network forms (every multi-byte value in the sender's byte order):
//   identifier        the name as a format string (i32 n, then n bytes when every unit fits in
//                     8 bits, else -n UTF-16 units; no terminator), then, when the caller asks
//                     for it, the number as i32. Read without its number, the number is 0.
//   object reference  u8 form, then
//                       form 1 (by channel): u32 the network object's channel ID; 0 = null
//                       form 0 (by container): u16 the index of the object's absolute container
//                         in the engine object's level-container requirement table, u16 the
//                         object's row in that container's stream (1-based, below 32767)
//   member reference  u32 the member's class-wide index: its position in the record that
//                     declares it plus that record's mMemberVarsStartIndex
//   member record     i32 member count, then per member its reference and its body in the
//                     stream format (i32 size counting itself, then the value)
//
// Received bytes are outside data, so no read asserts: a read past the end marks the stream
// corrupt, leaves the head where it was and gives zeros, and the error is sticky. A reference
// the tables cannot answer (a channel ID above 65535, a container index or row outside the
// tables, a container without a stream, an unknown form, a network object without a channel of
// its own, which the writer may not name either) and a member record that is short,
// names a member the wire may not write (function tables, raw pointers, maps, dynamic arrays)
// or runs past the data mark the stream corrupt too; the receiver then drops the message.
// The writer's assertions guard this program's own mistakes (an object that cannot be named).
#pragma once

#include "foundation/core/Array.h"
#include "foundation/io/ZarnithStream.h"

class ZUNetConnection;
class ZUPacketBuffer;
class ZONetworkObject;

// Member flag: the object is told (OnMemberVarReplicated) when the member arrives.
const uint32 kMemberFlagReportReplication = 0x8;
// Member flag: not stored and not sent.
const uint32 kMemberFlagTransient = 0x1;

class ZUPacketOutputStream : public ZUMemoryStream
{
public:
  // The buffer starts with room for inInitialCapacity bytes and grows as needed.
  explicit ZUPacketOutputStream(int32 inInitialCapacity);
  ~ZUPacketOutputStream() override;
  ZUPacketOutputStream(const ZUPacketOutputStream&) = delete;
  ZUPacketOutputStream& operator=(const ZUPacketOutputStream&) = delete;

  void SerializeBytes(void* ioData, uint32 inLength) override;
  void SerializeID(ZUID& ioID, int32 inWithNumber) override;
  void SerializeObjectReference(ZOObject*& ioObject) override;
  void WriteMemberVarHeader(ZORecord* inRecord, ZCMemberVar* inMember) override;

  // One member of the object at inBase: its reference, then its body (no template).
  void WriteMemberVar(ZORecord* inRecord, ZCMemberVar* inMember, void* inBase);

  // The finished message: GetSize() bytes.
  const uint8* GetData() const { return mBuffer.GetBasePtr(); }

private:
  ZUArray<uint8> mBuffer;
};

class ZUBasePacketInputStream : public ZUMemoryStream
{
public:
  // The packet's bytes from its current position to its length; byte order from the connection.
  ZUBasePacketInputStream(const ZUPacketBuffer& inPacket, ZUNetConnection* inConnection);
  // inSize bytes at inData; byte order from the connection (the machine's without one).
  ZUBasePacketInputStream(const uint8* inData, uint32 inSize, ZUNetConnection* inConnection);
  // inSameByteOrder 0 reads every multi-byte value swapped (a peer of the other byte order).
  ZUBasePacketInputStream(const uint8* inData, uint32 inSize, ZUNetConnection* inConnection,
                          int32 inSameByteOrder);

  void SerializeBytes(void* ioData, uint32 inLength) override;
  void SerializeID(ZUID& ioID, int32 inWithNumber) override;

  // Moves the head inLength bytes on; false (and the stream corrupt) when fewer are left.
  bool Skip(uint32 inLength);

  const uint8* GetData() const { return mData; }
  // The bytes at the head (valid for GetBytesLeft() bytes).
  const uint8* GetHeadData() const { return mData + mHeadPos; }
  ZUNetConnection* GetConnection() const { return mConnection; }
  // Bytes between the head and the end.
  uint32 GetBytesLeft() const { return mHeadPos < mSize ? mSize - mHeadPos : 0; }

private:
  void Init(const uint8* inData, uint32 inSize, int32 inSameByteOrder);

  const uint8* mData;
  ZUNetConnection* mConnection;
};

class ZUPacketInputStream : public ZUBasePacketInputStream
{
public:
  // Reads the wrapped stream's bytes from its head on, in its byte order and version, for
  // inBaseObj (which may be null when no member record is read).
  ZUPacketInputStream(ZUBasePacketInputStream& ioWrapped, ZOObject* inBaseObj);
  ~ZUPacketInputStream() override;

  uint32 SetHeadPos(uint32 inHeadPos) override;
  void SerializeBytes(void* ioData, uint32 inLength) override;
  void SerializeObjectReference(ZOObject*& ioObject) override;
  // Null (and nothing reported) for an index no record of the chain covers: the record
  // reader then skips the member by its size.
  ZCMemberVar* ReadMemberVarHeader(ZORecord* inRecord, int32 inStartIndex, ZORecord* inStartRecord) override;

  // Reads a member record into mBaseObj (no template), then reports each member flagged
  // kMemberFlagReportReplication that arrived (a reference only when it named an object) to
  // mBaseObj's OnMemberVarReplicated, once each, in arrival order. False for a record that is
  // short or malformed: it is refused before anything is written when its framing is bad, and
  // otherwise nothing is reported and the dangling references it recorded are taken back.
  bool ReadMembers();

  ZOObject* mBaseObj;
  // Members to report to mBaseObj once the record has been read.
  ZUArray<ZUID> mNotifications;
  // The member whose header was read last.
  ZCMemberVar* mCurrentMember;
  ZUBasePacketInputStream* mWrapped;

private:
  // The record's framing (count, member references, sizes) against the bytes left, without
  // reading any value; the head is left where it was.
  bool CheckMemberRecord(ZORecord* inRecord);
  void Notify(const ZCMemberVar* inMember);
  // The wrapped stream's head and error follow this stream's.
  void SyncWrapped();
};

// True when a member record from the network may write the member: not a function table, raw
// pointer or map, and not a dynamic array.
bool ZFIsReplicableMemberVar(const ZCMemberVar& inMember);
// A member record (creation or member message) also carries a dynamic array of bytes, as the
// stream format writes it: its count and bytes inside the member's size, so what it may hold is
// bounded by the message. A player's address record travels so with its creation.
bool ZFIsRecordMemberVar(const ZCMemberVar& inMember);
