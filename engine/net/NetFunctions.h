// The socket functions of the net manager and connections: a thin layer over the platform's
// sockets (NetPlatform.h), plus the address arithmetic that needs no socket at all.
#pragma once

#include "engine/net/NetAddress.h"
#include "engine/net/NetPlatform.h"
#include "foundation/core/ZarnithTypes.h"

// Winsock's error numbers, which the logs print.
const int32 kSocketErrorWouldBlock = 10035;
const int32 kSocketErrorAddressInUse = 10048;

bool ZFStartSockets();
void ZFStopSockets();
bool ZFIsSocketError(int32 inResult);
bool ZFIsSocketInvalid(SOCKET inSocket);
int32 ZFGetSocketError();
bool ZFSetSocketNonBlocking(SOCKET inSocket);
bool ZFSetSocketBroadcast(SOCKET inSocket);
// A non-blocking UDP socket bound to ioPort on every local address, or INVALID_SOCKET (the
// socket is closed again on every failure, and the socket layer stays up). With
// inTryNextPort a port in use moves on to the next one; the port bound is written back.
SOCKET ZFCreateBoundSocket(uint16& ioPort, bool inTryNextPort);
void ZFCloseSocket(SOCKET inSocket);

// (local AND mask) OR (NOT mask) with inPort; family and trailing bytes from inLocal.
ZSockAddrIn ZFMakeBroadcastAddress(const ZSockAddrIn& inLocal, const ZSockAddrIn& inNetmask, uint16 inPort);
// A kind-1 address of the dotted text (all bits set when the text is no address) and port.
// A text of 127 characters or more does not fit the 128-byte conversion and gives a kind-0
// address (no address), as does a null text.
NetAddress ZFNetAddressFromString(const ZChar* inText, uint16 inPort);
// The first interface that is up, can broadcast and is not the loopback. With
// ZARNITH_NET_LOOPBACK_ONLY=1: 127.0.0.1 with mask 255.0.0.0. When the query fails (logged)
// or no interface qualifies, the outputs are left as they were.
void ZFGetLocalInterface(ZSockAddrIn* outAddress, ZSockAddrIn* outNetmask);
// The choice ZFGetLocalInterface makes among the records; false (outputs untouched) when
// none qualifies.
bool ZFPickLocalInterface(const ZNetInterfaceRecord* inRecords, int32 inCount, ZSockAddrIn* outAddress,
                          ZSockAddrIn* outNetmask);

// Byte order of the socket address fields.
uint16 ZFHostToNetwork16(uint16 inValue);
uint16 ZFNetworkToHost16(uint16 inValue);
// A family-2 socket address of a host-order address (0x7F000001 is 127.0.0.1) and port.
ZSockAddrIn ZFMakeSockAddr(uint32 inHostOrderAddress, uint16 inPort);
uint32 ZFGetHostOrderAddress(const ZSockAddrIn& inAddress);
