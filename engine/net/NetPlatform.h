// The socket operations the engine's net functions stand on, supplied by the platform layer
// (windows/net). Results follow the socket interface: 0 or a byte count on success,
// SOCKET_ERROR on failure with the reason for ZFGetSocketError; errors are numbered as
// Winsock numbers them (would-block 10035, address-in-use 10048).
#pragma once

#include "foundation/core/ZarnithTypes.h"

typedef uint64 SOCKET;
const SOCKET INVALID_SOCKET = (SOCKET)(~0);
const int32 SOCKET_ERROR = -1;

// The 16-byte IPv4 socket address, as it travels and is compared: family 2, port and address
// in network byte order, 8 zero bytes.
struct ZSockAddrIn
{
  uint16 mFamily;
  uint16 mPort;
  uint8 mAddress[4];
  uint8 mZero[8];
};
static_assert(sizeof(ZSockAddrIn) == 16, "the IPv4 socket address is 16 bytes");

// One IPv4 interface of the host.
enum ENetInterfaceFlags
{
  ENIF_Up = 1,
  ENIF_Broadcast = 2,
  ENIF_Loopback = 4,
};
struct ZNetInterfaceRecord
{
  uint32 mFlags;
  ZSockAddrIn mAddress;
  ZSockAddrIn mBroadcastAddress;
  ZSockAddrIn mNetmask;
};

bool ZFPlatformStartSockets();
void ZFPlatformStopSockets();
int32 ZFPlatformGetSocketError();
// A datagram socket (IPv4, UDP), or INVALID_SOCKET.
SOCKET ZFPlatformCreateDatagramSocket();
int32 ZFPlatformCloseSocket(SOCKET inSocket);
int32 ZFPlatformSetNonBlocking(SOCKET inSocket);
int32 ZFPlatformSetBroadcast(SOCKET inSocket);
int32 ZFPlatformBind(SOCKET inSocket, const ZSockAddrIn& inAddress);
// The address the socket is bound to, with the port the system gave for port 0.
int32 ZFPlatformGetBoundAddress(SOCKET inSocket, ZSockAddrIn* outAddress);
int32 ZFPlatformSendTo(SOCKET inSocket, const void* inData, int32 inSize, const ZSockAddrIn& inTo);
// A datagram longer than the buffer fills it and fails with 10040 (the rest is lost).
int32 ZFPlatformReceiveFrom(SOCKET inSocket, void* outData, int32 inSize, ZSockAddrIn* outFrom);
// Up to inMax IPv4 interfaces in the system's order: the count, or SOCKET_ERROR.
int32 ZFPlatformGetInterfaces(ZNetInterfaceRecord* outRecords, int32 inMax);
// The classic dotted-address parser: the address in network byte order, all bits set when the
// text is no address.
uint32 ZFPlatformInetAddr(const char* inText);
// True when the run may reach only 127.0.0.0/8 (ZARNITH_NET_LOOPBACK_ONLY=1).
bool ZFPlatformIsLoopbackOnly();

// The online platform's peer-to-peer datagrams (send type 0: unreliable). Until the online
// platform exists nothing is ever waiting and every send fails.
bool ZFPlatformSendP2PPacket(uint64 inUserID, const void* inData, uint32 inSize, int32 inSendType);
bool ZFPlatformIsP2PPacketAvailable(uint32* outSize);
bool ZFPlatformReadP2PPacket(void* outData, uint32 inSize, uint32* outSizeRead, uint64* outUserID);
