// The engine's socket operations on the host datagram layer. The layer's delays run on the
// engine's frame clock (gTotalTime), so tests that set the clock set the network's time too,
// and the layer's own lines go to the engine log.
#include "engine/net/NetPlatform.h"

#include <cstring>

#include "compat/CompatOnline.h"
#include "compat/CompatSocket.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

// ToCompat and FromCompat copy whole records byte by byte and rely on this; a size difference
// would read or write past one of them.
static_assert(sizeof(CSAddress) == sizeof(ZSockAddrIn), "the two socket address records are the same bytes");
// ZFPlatformGetInterfaces passes the flags on untranslated, so the bits must mean the same on both
// sides.
static_assert(int(ECSIF_Up) == int(ENIF_Up) && int(ECSIF_Broadcast) == int(ENIF_Broadcast) &&
                  int(ECSIF_Loopback) == int(ENIF_Loopback),
              "same interface flags");
// Sockets and results are returned just as the layer gives them, so callers can test them against
// the engine's own constants.
static_assert(CS_INVALID_SOCKET == INVALID_SOCKET && CS_SOCKET_ERROR == SOCKET_ERROR, "same sentinels");

namespace
{
double FrameClockSeconds()
{
  return double(gTotalTime);
}

void LogLine(const char* inLine)
{
  // Without a text writer the line is dropped.
  if (gTextWriter)
    gTextWriter->WriteLine(inLine);
}

CSAddress ToCompat(const ZSockAddrIn& inAddress)
{
  CSAddress address;
  // Copied as bytes, since reading one record through a pointer to the other type would break the
  // aliasing rules.
  std::memcpy(&address, &inAddress, sizeof(address));
  return address;
}

ZSockAddrIn FromCompat(const CSAddress& inAddress)
{
  ZSockAddrIn address;
  std::memcpy(&address, &inAddress, sizeof(address));
  return address;
}
}  // namespace

bool ZFPlatformStartSockets()
{
  // The clock and the log go in before start-up, so the layer already has both when it starts.
  CSSetClock(&FrameClockSeconds);
  CSSetLogFunction(&LogLine);
  return CSStartup();
}

void ZFPlatformStopSockets()
{
  CSCleanup();
}

int32 ZFPlatformGetSocketError()
{
  return CSGetLastError();
}

SOCKET ZFPlatformCreateDatagramSocket()
{
  return CSCreateDatagramSocket();
}

int32 ZFPlatformCloseSocket(SOCKET inSocket)
{
  return CSClose(inSocket);
}

int32 ZFPlatformSetNonBlocking(SOCKET inSocket)
{
  return CSSetNonBlocking(inSocket, true);
}

int32 ZFPlatformSetBroadcast(SOCKET inSocket)
{
  return CSSetBroadcast(inSocket, true);
}

int32 ZFPlatformBind(SOCKET inSocket, const ZSockAddrIn& inAddress)
{
  return CSBind(inSocket, ToCompat(inAddress));
}

int32 ZFPlatformGetBoundAddress(SOCKET inSocket, ZSockAddrIn* outAddress)
{
  CSAddress address{};
  const int32 result = CSGetBoundAddress(inSocket, &address);
  // The caller's address is written on success only; after a failure it keeps its old value.
  if (result == 0)
    *outAddress = FromCompat(address);
  return result;
}

int32 ZFPlatformSendTo(SOCKET inSocket, const void* inData, int32 inSize, const ZSockAddrIn& inTo)
{
  return CSSendTo(inSocket, inData, inSize, ToCompat(inTo));
}

int32 ZFPlatformReceiveFrom(SOCKET inSocket, void* outData, int32 inSize, ZSockAddrIn* outFrom)
{
  CSAddress from{};
  const int32 result = CSReceiveFrom(inSocket, outData, inSize, &from);
  // The sender may be left out with null. Otherwise it is written whatever the result, so check
  // the result before using it.
  if (outFrom)
    *outFrom = FromCompat(from);
  return result;
}

int32 ZFPlatformGetInterfaces(ZNetInterfaceRecord* outRecords, int32 inMax)
{
  CSInterface interfaces[16];
  // At most 16 interfaces are returned, however large inMax is. The caller's array must have room
  // for the smaller of the two.
  const int32 count = CSGetInterfaces(interfaces, inMax < 16 ? inMax : 16);
  for (int32 i = 0; i < count; ++i)
  {
    outRecords[i].mFlags = interfaces[i].mFlags;
    outRecords[i].mAddress = FromCompat(interfaces[i].mAddress);
    outRecords[i].mBroadcastAddress = FromCompat(interfaces[i].mBroadcast);
    outRecords[i].mNetmask = FromCompat(interfaces[i].mNetmask);
  }
  return count;
}

uint32 ZFPlatformInetAddr(const char* inText)
{
  return CSParseIPv4(inText);
}

bool ZFPlatformIsLoopbackOnly()
{
  return CSIsLoopbackOnly();
}

bool ZFPlatformSendP2PPacket(uint64 inUserID, const void* inData, uint32 inSize, int32 inSendType)
{
  // Peer-to-peer packets are addressed by user id and go through the online service, not through
  // the datagram sockets above.
  return COSendP2PPacket(inUserID, inData, inSize, inSendType);
}

bool ZFPlatformIsP2PPacketAvailable(uint32* outSize)
{
  return COIsP2PPacketAvailable(outSize);
}

bool ZFPlatformReadP2PPacket(void* outData, uint32 inSize, uint32* outSizeRead, uint64* outUserID)
{
  return COReadP2PPacket(outData, inSize, outSizeRead, outUserID);
}
