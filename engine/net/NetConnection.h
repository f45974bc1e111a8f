// One peer as the net manager sees it: its address, the flags through which the session layer
// asks for its removal, and the silence since its last datagram.
//
// This is the part of the connection the manager needs. Channels, message framing, ping and
// acknowledgements, time-outs and voice come with the channel layer; until then:
//   - Send puts each message's bytes into the outgoing datagram after the 2-byte length, with
//     no channel header, and Flush sends that datagram through the manager's game socket;
//   - RecvPacket and Update call gNetConnectionHooks, through which tests stand in for the
//     listeners and for the monitor a time-out reaches.
#pragma once

#include "engine/net/NetAddress.h"
#include "foundation/core/ZarnithTypes.h"

class ZUNetManager;
class ZUNetConnection;
class ZUPacketBuffer;

struct ZCNetConnectionHooks
{
  // A datagram for this connection, positioned at its start.
  void (*mOnRecvPacket)(ZUNetConnection* inConnection, ZUPacketBuffer* inPacket);
  // The connection's per-frame upkeep.
  void (*mOnUpdate)(ZUNetConnection* inConnection);
};
extern ZCNetConnectionHooks gNetConnectionHooks;

class ZUNetConnection
{
public:
  static const int32 kDesiredPacketSize = 1200;

  ZUNetConnection(const NetAddress& inAddress, ZUNetManager* inManager);
  virtual ~ZUNetConnection();
  ZUNetConnection(const ZUNetConnection&) = delete;
  ZUNetConnection& operator=(const ZUNetConnection&) = delete;

  // A message on channel 0; flushed first when it would not fit the datagram. A message
  // longer than a datagram asserts and is not sent.
  void Send(const void* inData, int32 inLength, bool inReliable);
  // Sends the gathered datagram, if it holds any message.
  void Flush();
  // One received datagram (called by the manager).
  void RecvPacket(ZUPacketBuffer* inPacket);
  // Per-frame upkeep (called by the manager after receiving).
  void Update();
  // Logs "EMPTY CHANNELS %d %d"; there are no channels to delete yet.
  void EmptyChannels(int32 inKeepChannel0, int32 inRecreate);
  int32 GetAllocatedMemory();

  NetAddress mAddress;
  ZUNetManager* mManager;
  float mTimeSinceReceive;
  int32 mShouldSeverMe;
  int32 mShouldRemoveNow;

private:
  ZUPacketBuffer* mOutgoing;
};
