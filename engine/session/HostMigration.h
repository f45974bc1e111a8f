// Host migration and connection monitoring. The engine object's take-over and NEW_HOST members
// are declared with the engine object (engine/core/Zarnith.h, under "Host migration"); the
// connection monitor is the session's own. Its reactions live with what they start: a new
// connection's listener with hosting (HostingJoining.cpp), refused HELLOs with the session's
// end (SessionEnd.cpp), unresponsive and severed peers here (HostMigration.cpp).
#pragma once

#include "engine/net/NetManager.h"

// The engine's connection monitor, installed by hosting and joining: every new connection gets
// the engine object as the listener of its channel 0.
class ZUConnectionMonitor : public ZIConnectionMonitor
{
public:
  void OnConnectionCreated(ZUNetConnection* inConnection) override;
  void OnConnectionUnresponsive(ZUNetConnection* inConnection) override;
  void OnConnectionSeverRequested(ZUNetConnection* inConnection) override;
  void OnRefusingHellos(const ZChar* inReason) override;
  // On a host taking players: a stranger's lone HELLO without a valid cookie is answered with its
  // JOIN_COOKIE here, with no connection made (HostingJoining.cpp).
  bool AnswerStranger(const NetAddress& inFrom, const uint8* inData, int32 inLength) override;

  static ZUConnectionMonitor sInstance;
};
