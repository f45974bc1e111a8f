// The net functions over the platform's sockets. Socket creation is the one place with a
// sequence of failures to unwind: every failure after the socket exists closes it, so a
// failed bind leaks nothing and the socket layer stays usable for the next attempt.
#include "engine/net/NetFunctions.h"

#include <cstring>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"

// Lays the bytes out high byte first by shifting and copies them as they are, so the result is
// right whatever the machine's own byte order: 0x1234 is stored as 12 34, which a little-endian
// machine reads back as 0x3412.
uint16 ZFHostToNetwork16(uint16 inValue)
{
  uint8 bytes[2] = {uint8(inValue >> 8), uint8(inValue)};
  uint16 result;
  std::memcpy(&result, bytes, 2);
  return result;
}

// Reads the two bytes in memory order, so 12 34 gives 0x1234 on any machine; it undoes
// ZFHostToNetwork16.
uint16 ZFNetworkToHost16(uint16 inValue)
{
  uint8 bytes[2];
  std::memcpy(bytes, &inValue, 2);
  return uint16((bytes[0] << 8) | bytes[1]);
}

// The address comes with its first octet in the top byte, so 0x7F000001 becomes 127.0.0.1. The
// port is also given in host order and swapped here, so callers must not convert it first.
ZSockAddrIn ZFMakeSockAddr(uint32 inHostOrderAddress, uint16 inPort)
{
  ZSockAddrIn address;
  std::memset(&address, 0, sizeof(address));
  address.mFamily = 2;
  address.mPort = ZFHostToNetwork16(inPort);
  address.mAddress[0] = uint8(inHostOrderAddress >> 24);
  address.mAddress[1] = uint8(inHostOrderAddress >> 16);
  address.mAddress[2] = uint8(inHostOrderAddress >> 8);
  address.mAddress[3] = uint8(inHostOrderAddress);
  return address;
}

uint32 ZFGetHostOrderAddress(const ZSockAddrIn& inAddress)
{
  return (uint32(inAddress.mAddress[0]) << 24) | (uint32(inAddress.mAddress[1]) << 16) |
         (uint32(inAddress.mAddress[2]) << 8) | uint32(inAddress.mAddress[3]);
}

bool ZFStartSockets()
{
  return ZFPlatformStartSockets();
}

void ZFStopSockets()
{
  ZFPlatformStopSockets();
}

bool ZFIsSocketError(int32 inResult)
{
  // Only SOCKET_ERROR counts as failure, so calls that return a count on success can be tested
  // with this too.
  return inResult == SOCKET_ERROR;
}

bool ZFIsSocketInvalid(SOCKET inSocket)
{
  return inSocket == INVALID_SOCKET;
}

int32 ZFGetSocketError()
{
  return ZFPlatformGetSocketError();
}

bool ZFSetSocketNonBlocking(SOCKET inSocket)
{
  return !ZFIsSocketError(ZFPlatformSetNonBlocking(inSocket));
}

bool ZFSetSocketBroadcast(SOCKET inSocket)
{
  return !ZFIsSocketError(ZFPlatformSetBroadcast(inSocket));
}

void ZFCloseSocket(SOCKET inSocket)
{
  ZFPlatformCloseSocket(inSocket);
}

// ioPort is the first port to try and, on success only, receives the port actually bound. The
// caller owns the returned socket and closes it with ZFCloseSocket.
SOCKET ZFCreateBoundSocket(uint16& ioPort, bool inTryNextPort)
{
  const SOCKET s = ZFPlatformCreateDatagramSocket();
  if (ZFIsSocketInvalid(s))
  {
    ZFPrintf(gTextWriter, u"socket() failed. Winsock Error: %d", ZFGetSocketError());
    return INVALID_SOCKET;
  }
  if (!ZFSetSocketNonBlocking(s))
  {
    ZFCloseSocket(s);
    return INVALID_SOCKET;
  }
  // Kept in 32 bits so that stepping on from 65535 gives 65536 and fails the range test below; a
  // uint16 would wrap to 0.
  uint32 portUsed = ioPort;
  for (;;)
  {
    if (!ZFIsSocketError(ZFPlatformBind(s, ZFMakeSockAddr(0, uint16(portUsed)))))
      break;
    // The error is read before ZFCloseSocket, which could replace it. Only a port in use moves the
    // search on, so 7777 taken leads to 7778; other errors end it.
    if (ZFGetSocketError() == kSocketErrorAddressInUse && inTryNextPort)
    {
      ++portUsed;
      ZFAssert(portUsed < 65535);
      if (portUsed < 65535)
        continue;
    }
    ZFCloseSocket(s);
    return INVALID_SOCKET;
  }
  // With port 0 the system chooses the port, so the number is read back from the socket instead of
  // taken from portUsed.
  ZSockAddrIn bound;
  if (ZFIsSocketError(ZFPlatformGetBoundAddress(s, &bound)))
  {
    ZFCloseSocket(s);
    return INVALID_SOCKET;
  }
  ioPort = ZFNetworkToHost16(bound.mPort);
  return s;
}

ZSockAddrIn ZFMakeBroadcastAddress(const ZSockAddrIn& inLocal, const ZSockAddrIn& inNetmask, uint16 inPort)
{
  ZSockAddrIn result = inLocal;
  result.mPort = ZFHostToNetwork16(inPort);
  for (int i = 0; i < 4; ++i)
    result.mAddress[i] = uint8((inLocal.mAddress[i] & inNetmask.mAddress[i]) | ~inNetmask.mAddress[i]);
  return result;
}

// Null or overlong text returns the default-constructed NetAddress, without the port.
NetAddress ZFNetAddressFromString(const ZChar* inText, uint16 inPort)
{
  NetAddress address;
  // The conversion into 128 bytes takes at most 126 characters; a longer text is no address
  // at all rather than a cut one that might name some other host.
  const int32 kNarrowSize = 128;
  if (inText == nullptr || ZFStrLen(inText) + 1 >= kNarrowSize)
    return address;
  char narrow[kNarrowSize];
  ZFWideToNarrow(inText, narrow, kNarrowSize);
  ZSockAddrIn sockAddr;
  std::memset(&sockAddr, 0, sizeof(sockAddr));
  sockAddr.mFamily = 2;
  sockAddr.mPort = ZFHostToNetwork16(inPort);
  const uint32 networkOrder = ZFPlatformInetAddr(narrow);
  // The value already has its bytes in network order, so they are copied without a swap.
  std::memcpy(sockAddr.mAddress, &networkOrder, 4);
  address.Set(&sockAddr, ENA_IPv4);
  return address;
}

// The first record that is up, can broadcast and is not loopback wins, so the order of the records
// matters. When none fits, both outputs keep their old values.
bool ZFPickLocalInterface(const ZNetInterfaceRecord* inRecords, int32 inCount, ZSockAddrIn* outAddress,
                          ZSockAddrIn* outNetmask)
{
  for (int32 i = 0; i < inCount; ++i)
  {
    const uint32 flags = inRecords[i].mFlags;
    if ((flags & ENIF_Up) && (flags & ENIF_Broadcast) && !(flags & ENIF_Loopback))
    {
      *outAddress = inRecords[i].mAddress;
      *outNetmask = inRecords[i].mNetmask;
      return true;
    }
  }
  return false;
}

// Nothing is returned to show failure: when the query fails or no interface fits, the outputs stay
// untouched, so callers should set them beforehand.
void ZFGetLocalInterface(ZSockAddrIn* outAddress, ZSockAddrIn* outNetmask)
{
  if (ZFPlatformIsLoopbackOnly())
  {
    // Test runs stay on the loopback: discovery then broadcasts to 127.255.255.255.
    *outAddress = ZFMakeSockAddr(0x7F000001, 0);
    *outNetmask = ZFMakeSockAddr(0xFF000000, 0);
    return;
  }
  ZNetInterfaceRecord records[10];
  const int32 count = ZFPlatformGetInterfaces(records, 10);
  if (ZFIsSocketError(count))
  {
    ZFPrintf(gTextWriter, u"ZFGetLocalInterface: interface query failed. Winsock Error: %d",
             ZFGetSocketError());
    return;
  }
  ZFPickLocalInterface(records, count, outAddress, outNetmask);
}
