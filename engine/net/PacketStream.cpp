#include "engine/net/PacketStream.h"

#include <cstring>

ZUBasePacketInputStream::ZUBasePacketInputStream(const uint8* inData, uint32 inSize,
                                                 ZUNetConnection* inConnection, int32 inSameByteOrder)
    : ZUMemoryStream(EM_Input), mData(inData), mConnection(inConnection)
{
  mSize = inData != nullptr ? inSize : 0;
  mIsSameByteOrder = inSameByteOrder;
  mWindow = mData;
  mWindowStart = 0;
  mWindowEnd = mSize;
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
