// Packet streams: received datagrams and messages read through the stream family, so network
// messages share the typed reads (and the byte swapping) of every other serialised format.
//
// For now only the base input stream exists: it reads a range of received bytes it does not
// own, never past their end, and knows the connection they came from (null for a LAN
// discovery answer). A read past the end marks the stream corrupt, leaves the head where it
// was and gives zeros, so a short datagram can never make a reader leave its buffer.
#pragma once

#include "foundation/io/ZarnithStream.h"

class ZUNetConnection;

class ZUBasePacketInputStream : public ZUMemoryStream
{
public:
  // inSameByteOrder 0 reads every multi-byte value swapped (a peer of the other byte order).
  ZUBasePacketInputStream(const uint8* inData, uint32 inSize, ZUNetConnection* inConnection,
                          int32 inSameByteOrder = 1);

  void SerializeBytes(void* ioData, uint32 inLength) override;

  const uint8* GetData() const { return mData; }
  ZUNetConnection* GetConnection() const { return mConnection; }
  // Bytes between the head and the end.
  uint32 GetBytesLeft() const { return mHeadPos < mSize ? mSize - mHeadPos : 0; }

private:
  const uint8* mData;
  ZUNetConnection* mConnection;
};
