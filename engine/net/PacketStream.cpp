#include "engine/net/PacketStream.h"

#include <cstring>

#include "engine/net/NetConnection.h"
#include "foundation/io/PacketBuffer.h"

namespace
{
int32 SameByteOrderOf(const ZUNetConnection* inConnection)
{
  return inConnection && inConnection->mPeerByteOrderSwapped ? 0 : 1;
}
}  // namespace

ZUBasePacketInputStream::ZUBasePacketInputStream(const ZUPacketBuffer& inPacket,
                                                 ZUNetConnection* inConnection)
    : ZUMemoryStream(EM_Input), mData(nullptr), mConnection(inConnection)
{
  const int32 start = inPacket.mPosition < inPacket.mLength ? inPacket.mPosition : inPacket.mLength;
  Init(inPacket.mBuffer + start, uint32(inPacket.mLength - start), SameByteOrderOf(inConnection));
}

ZUBasePacketInputStream::ZUBasePacketInputStream(const uint8* inData, uint32 inSize,
                                                 ZUNetConnection* inConnection)
    : ZUMemoryStream(EM_Input), mData(nullptr), mConnection(inConnection)
{
  Init(inData, inSize, SameByteOrderOf(inConnection));
}

ZUBasePacketInputStream::ZUBasePacketInputStream(const uint8* inData, uint32 inSize,
                                                 ZUNetConnection* inConnection, int32 inSameByteOrder)
    : ZUMemoryStream(EM_Input), mData(nullptr), mConnection(inConnection)
{
  Init(inData, inSize, inSameByteOrder);
}

void ZUBasePacketInputStream::Init(const uint8* inData, uint32 inSize, int32 inSameByteOrder)
{
  mData = inData;
  mSize = inData != nullptr ? inSize : 0;
  mReadLimit = mSize;
  mIsSameByteOrder = inSameByteOrder;
  // No memory window: every read goes through SerializeBytes, which refuses all reads once
  // the stream is corrupt.
  mWindow = nullptr;
  mWindowStart = 0;
  mWindowEnd = 0;
}

void ZUBasePacketInputStream::SerializeBytes(void* ioData, uint32 inLength)
{
  if (inLength == 0)
    return;
  if (!CheckRead(inLength, u"packet"))
  {
    std::memset(ioData, 0, inLength);
    return;
  }
  std::memcpy(ioData, mData + mHeadPos, inLength);
  mHeadPos += inLength;
}

bool ZUBasePacketInputStream::Skip(uint32 inLength)
{
  if (!CheckRead(inLength, u"packet"))
    return false;
  mHeadPos += inLength;
  return true;
}
