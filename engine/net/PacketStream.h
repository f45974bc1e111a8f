// Packet streams: received datagrams and messages read through the stream family, so network
// messages share the typed reads (and the byte swapping) of every other serialised format.
//
// For now only the base input stream exists: it reads a range of received bytes it does not
// own, never past their end, and knows the connection they came from (null for a LAN
// discovery answer). The bytes come from the network, so no read ever asserts: a read past
// the end marks the stream corrupt, leaves the head where it was and gives zeros, and once
// corrupt the stream gives zeros for every later read too (the error is sticky), so a short
// datagram can never make a reader leave its buffer or act on half a value.
//
// Byte order: a stream bound to a connection whose peer writes the other byte order
// (mPeerByteOrderSwapped) reads every multi-byte value swapped.
#pragma once

#include "foundation/io/ZarnithStream.h"

class ZUNetConnection;
class ZUPacketBuffer;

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
