// The connection as far as the manager needs it (see NetConnection.h).
#include "engine/net/NetConnection.h"

#include <cstring>

#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PacketBuffer.h"

ZCNetConnectionHooks gNetConnectionHooks = {nullptr, nullptr};

namespace
{
void WritePlaceholder(ZUPacketBuffer* ioBuffer)
{
  ioBuffer->Reset();
  const uint16 placeholder = 0;
  ioBuffer->Write(&placeholder, 2);
}
}  // namespace

ZUNetConnection::ZUNetConnection(const NetAddress& inAddress, ZUNetManager* inManager)
    : mAddress(inAddress),
      mManager(inManager),
      mTimeSinceReceive(0),
      mShouldSeverMe(0),
      mShouldRemoveNow(0),
      mOutgoing(new ZUPacketBuffer(kDesiredPacketSize))
{
  WritePlaceholder(mOutgoing);
}

ZUNetConnection::~ZUNetConnection()
{
  delete mOutgoing;
}

void ZUNetConnection::Send(const void* inData, int32 inLength, bool inReliable)
{
  (void)inReliable;
  ZFAssert(inLength >= 0 && inLength <= kDesiredPacketSize - 2);
  if (inLength < 0 || inLength > kDesiredPacketSize - 2)
    return;
  if (mOutgoing->GetLength() + inLength > kDesiredPacketSize)
    Flush();
  mOutgoing->Write(inData, inLength);
}

void ZUNetConnection::Flush()
{
  if (mOutgoing->GetLength() < 3)
    return;
  const uint16 length = uint16(mOutgoing->GetLength() - 2);
  std::memcpy(mOutgoing->mBuffer, &length, 2);
  // Without a game socket an address of the socket kind has no way out.
  const bool canSend = mManager && (mAddress.mType != ENA_IPv4 || !ZFIsSocketInvalid(mManager->mSocket));
  if (canSend)
    mAddress.Send(mManager->mSocket, mOutgoing->mBuffer, uint32(mOutgoing->GetLength()), mManager);
  WritePlaceholder(mOutgoing);
}

void ZUNetConnection::RecvPacket(ZUPacketBuffer* inPacket)
{
  mTimeSinceReceive = 0;
  if (gNetConnectionHooks.mOnRecvPacket)
    gNetConnectionHooks.mOnRecvPacket(this, inPacket);
}

void ZUNetConnection::Update()
{
  if (gNetConnectionHooks.mOnUpdate)
    gNetConnectionHooks.mOnUpdate(this);
}

void ZUNetConnection::EmptyChannels(int32 inKeepChannel0, int32 inRecreate)
{
  ZFPrintf(gTextWriter, u"EMPTY CHANNELS %d %d", inKeepChannel0, inRecreate);
}

int32 ZUNetConnection::GetAllocatedMemory()
{
  const int32 bytes = int32(sizeof(*this)) + mOutgoing->GetSize();
  ZFPrintf(gTextWriter, u"NetConnection::GetAllocatedMemory: %d bytes ( Connection = 0x%X )", bytes,
           uint32(reinterpret_cast<uintptr_t>(this)));
  return bytes;
}
