// Hosting and joining: becoming the host, joining one by address, the HELLO handshake and the
// client's check and binding of the host's sector.
#include "engine/core/Zarnith.h"
#include "engine/net/EngineNetworking.h"

// Constructed during static initialisation, whose order between source files the language leaves
// open, so its constructor must not depend on another file's statics.
ZUConnectionMonitor ZUConnectionMonitor::sInstance;

void ZUConnectionMonitor::OnConnectionCreated(ZUNetConnection* inConnection)
{
  (void)inConnection;
}

void ZUConnectionMonitor::OnConnectionUnresponsive(ZUNetConnection* inConnection)
{
  (void)inConnection;
}

void ZUConnectionMonitor::OnConnectionSeverRequested(ZUNetConnection* inConnection)
{
  (void)inConnection;
}

void ZUConnectionMonitor::OnRefusingHellos(const ZChar* inReason)
{
  (void)inReason;
}

void ZOZarnith::BecomeNetHost()
{
}

void ZOZarnith::JoinNetGame(const ZUString& inAddress, uint16 inPort, uint16 inSneakyPort)
{
  (void)inAddress;
  (void)inPort;
  (void)inSneakyPort;
}

uint16 ZOZarnith::GetGamePort()
{
  // Port 0 cannot be a real destination, so a caller can tell this answer from a usable port.
  return 0;
}

void ZOZarnith::UpdateHello()
{
}

bool ZOZarnith::CheckLevelContainerRequirements()
{
  // No CRC is compared here, so the requirements are reported as not met whatever the table holds.
  return false;
}

void ZOZarnith::HandleHelloPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandleLoadSectorPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandleEndLevelRequirementsPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}
