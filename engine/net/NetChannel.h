// The receiving side of a network channel. A channel hands each delivered message to its
// listener; the engine object listens on channel 0 of every connection, network objects on the
// channels of their own.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUBasePacketInputStream;

// Three operations, in this slot order; an implementer puts this after its ZOObject base.
class ZIChannelListener
{
public:
  // True when the message was consumed; the stream then stands exactly at the end of the
  // message's data.
  virtual bool ReceivePacket(ZUBasePacketInputStream& inStream) = 0;
  virtual bool IsAcceptingPackets() = 0;
  // A LAN discovery answer; ignored unless overridden.
  virtual void ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream) { (void)inStream; }

protected:
  // Never deleted through this view: the object it belongs to owns it.
  ~ZIChannelListener() = default;
};
