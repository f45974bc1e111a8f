// Where a peer is reached: an IPv4 socket address, or a user ID on the online platform's
// peer-to-peer service. The manager and connections compare, print and send to addresses
// without knowing which kind they hold.
//
// Layout (20 bytes, copied by value and stored as bytes in replicated members): kind u32
// (ENA_None 0, ENA_IPv4 1, ENA_UserID 2), then either the 16-byte IPv4 socket address (family
// 2, port and address in network byte order, 8 zero bytes) or the user ID as low then high
// 32 bits.
#pragma once

#include "engine/net/NetPlatform.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

class ZUNetManager;

enum ENetAddress
{
  ENA_None = 0,
  ENA_IPv4 = 1,
  ENA_UserID = 2,
};

// The largest datagram a relayed send takes.
const uint32 kMaxRelayedDatagram = 1200;
// Bytes of IP and UDP headers counted with every datagram sent.
const int32 kDatagramHeaderBytes = 28;

class NetAddress
{
public:
  NetAddress();

  // Kind 1 copies a 16-byte socket address, kind 2 a 64-bit user ID; kind 0 clears.
  void Set(const void* inSource, uint32 inType);
  // Kind 2: the user ID; kind 1: the socket address's first 8 bytes as one value; kind 0: 0.
  uint64 GetUserID() const;
  // Kind 1: all 16 bytes equal; kind 2: equal user IDs; kind 0: never. The other's kind is
  // not compared.
  bool Equals(const NetAddress& inOther) const;
  // Kind 1: the dotted address without the port; kind 2: the low 32 bits in decimal.
  ZUString ToString() const;
  // Bytes sent, 0 on failure. What is sent (its length plus the IP and UDP headers) is counted
  // in inManager's current second, when a manager is given.
  int32 Send(SOCKET inSenderSocket, const void* inBuffer, uint32 inBufferSize, ZUNetManager* inManager) const;

  uint32 mType;
  union
  {
    ZSockAddrIn mSockAddr;
    struct
    {
      uint32 mUserIDLow;
      uint32 mUserIDHigh;
    } mUserID;
  };

private:
  int32 SendToSocket(SOCKET inSenderSocket, const void* inBuffer, uint32 inBufferSize,
                     ZUNetManager* inManager) const;
  int32 SendRelayed(const void* inBuffer, uint32 inBufferSize, ZUNetManager* inManager) const;
};
static_assert(sizeof(NetAddress) == 20, "addresses are stored as 20 bytes");

// A player's address record (an avatar's mIPAddress) as an IPv4 address: the 8-byte value the
// host stores at the HELLO (GetUserID of the connection's address: family, port, then the
// address) or a whole 20-byte IPv4 address. The record comes from a peer: false for anything
// else.
bool ZFNetAddressFromRecord(const uint8* inBytes, int32 inLength, NetAddress& outAddress);
