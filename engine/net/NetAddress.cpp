// Addresses: comparison and printing of both kinds, and their two send paths.
#include "engine/net/NetAddress.h"

#include <cstring>

#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "foundation/core/GlobalFunctions.h"

NetAddress::NetAddress() : mType(ENA_None)
{
  // Clears all 16 bytes of the union, so a copy stored as raw bytes holds no leftovers.
  std::memset(&mSockAddr, 0, sizeof(mSockAddr));
}

void NetAddress::Set(const void* inSource, uint32 inType)
{
  // Wiped before the copy because a user ID fills only 8 of the 16 bytes. inSource must therefore
  // not point into this object.
  std::memset(&mSockAddr, 0, sizeof(mSockAddr));
  mType = inType;
  if (inType == ENA_IPv4)
    std::memcpy(&mSockAddr, inSource, sizeof(mSockAddr));
  else if (inType == ENA_UserID)
    std::memcpy(&mUserID, inSource, sizeof(mUserID));
  else
    mType = ENA_None;
}

uint64 NetAddress::GetUserID() const
{
  uint64 id = 0;
  // A low half of 5 and a high half of 1 give 0x100000005.
  if (mType == ENA_UserID)
    id = uint64(mUserID.mUserIDLow) | (uint64(mUserID.mUserIDHigh) << 32);
  else if (mType == ENA_IPv4)
    std::memcpy(&id, &mSockAddr, sizeof(id));
  return id;
}

bool NetAddress::Equals(const NetAddress& inOther) const
{
  if (mType == ENA_IPv4)
    return std::memcmp(&mSockAddr, &inOther.mSockAddr, sizeof(mSockAddr)) == 0;
  if (mType == ENA_UserID)
    return mUserID.mUserIDLow == inOther.mUserID.mUserIDLow &&
           mUserID.mUserIDHigh == inOther.mUserID.mUserIDHigh;
  return false;
}

ZUString NetAddress::ToString() const
{
  if (mType == ENA_IPv4)
    return ZUString::Format(u"%d.%d.%d.%d", mSockAddr.mAddress[0], mSockAddr.mAddress[1],
                            mSockAddr.mAddress[2], mSockAddr.mAddress[3]);
  if (mType == ENA_UserID)
    return ZUString::Format(u"%u", mUserID.mUserIDLow);
  return ZUString();
}

bool ZFNetAddressFromRecord(const uint8* inBytes, int32 inLength, NetAddress& outAddress)
{
  // Cleared first, so a false return leaves an address of kind ENA_None.
  outAddress = NetAddress();
  if (!inBytes)
    return false;
  // The long form starts with the kind, read in this machine's byte order. A record holding a user
  // ID is refused.
  if (inLength == int32(sizeof(NetAddress)))
  {
    uint32 type = 0;
    std::memcpy(&type, inBytes, sizeof(type));
    if (type != ENA_IPv4)
      return false;
    outAddress.Set(inBytes + sizeof(type), ENA_IPv4);
    return true;
  }
  if (inLength != int32(sizeof(uint64)))
    return false;
  ZSockAddrIn socketAddress;
  // The short form carries only family, port and address. Clearing supplies the 8 zero bytes,
  // which Equals compares as well.
  std::memset(&socketAddress, 0, sizeof(socketAddress));
  std::memcpy(&socketAddress, inBytes, sizeof(uint64));
  outAddress.Set(&socketAddress, ENA_IPv4);
  return true;
}

int32 NetAddress::Send(SOCKET inSenderSocket, const void* inBuffer, uint32 inBufferSize,
                       ZUNetManager* inManager) const
{
  if (mType == ENA_IPv4)
    return SendToSocket(inSenderSocket, inBuffer, inBufferSize, inManager);
  if (mType == ENA_UserID)
    return SendRelayed(inBuffer, inBufferSize, inManager);
  // An address without a kind sends nothing and gives the same 0 as a failed send.
  return 0;
}

int32 NetAddress::SendToSocket(SOCKET inSenderSocket, const void* inBuffer, uint32 inBufferSize,
                               ZUNetManager* inManager) const
{
  ZFAssert(inSenderSocket != (SOCKET)(~0));
  const int32 result = ZFPlatformSendTo(inSenderSocket, inBuffer, int32(inBufferSize), mSockAddr);
  if (ZFIsSocketError(result))
  {
    // Would-block and real failures alike: the channels resend what must arrive.
    (void)ZFGetSocketError();
    return 0;
  }
  // A datagram is sent whole or not at all, so a partial count would be a broken assumption.
  ZFAssert(result == (int32)inBufferSize);
  // The headers enter the statistics only: a 100-byte datagram is counted as 128 bytes, and 100 is
  // returned.
  if (inManager)
    inManager->AddSentBytes(result + kDatagramHeaderBytes);
  return result;
}

int32 NetAddress::SendRelayed(const void* inBuffer, uint32 inBufferSize, ZUNetManager* inManager) const
{
  ZFAssert(inBufferSize <= 1200);
  // 1200 bytes still go out; 1201 return 0 before the platform is called or anything is counted.
  if (inBufferSize > kMaxRelayedDatagram)
    return 0;
  if (!ZFPlatformSendP2PPacket(GetUserID(), inBuffer, inBufferSize, 0))
    return 0;
  if (inManager)
    inManager->AddSentBytes(int32(inBufferSize) + kDatagramHeaderBytes);
  return 1;
}
