// Host migration and connection monitoring: what a client does when it loses its host, the
// new host's take-over, and a client's switch to the new host on its NEW_HOST.
//
//   9  NEW_HOST  (channel 0, after the kind byte; multi-byte values in the sender's order)
//                u32 channel index of the next host's avatar (0xFFFFFFFF: none), u32 range
//                count, then per range u32 first index, u32 extra (first .. first + extra)
#include "engine/core/Zarnith.h"
#include "engine/net/EngineNetworking.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/TextWriter.h"

// Until the take-over exists a lost host ends the session.
void ZOZarnith::HandleConnectionToServerLost()
{
  ZFPrintf(gTextWriter, u"HandleConnectionToServerLost() because host migration is disabled");
  EndNetSession();
}

void ZOZarnith::CheckHostMigrationGiveUp()
{
}

void ZOZarnith::HandleNewHostPacket(ZUBasePacketInputStream& inStream)
{
  inStream.SetHeadPos(inStream.GetSize());
}

void ZUConnectionMonitor::OnConnectionUnresponsive(ZUNetConnection* inConnection)
{
  if (!inConnection)
    return;
  ZFPrintf(gTextWriter, u"Unresponsive, so DISCONNECTING CONNECTION: IP = %ls",
           inConnection->mAddress.ToString().GetCString());
  if (gZarnith)
    gZarnith->SeverConnection(inConnection);
}

void ZUConnectionMonitor::OnConnectionSeverRequested(ZUNetConnection* inConnection)
{
  if (!inConnection)
    return;
  ZFPrintf(gTextWriter, u"I hate you, so DISCONNECTING CONNECTION: IP = %ls",
           inConnection->mAddress.ToString().GetCString());
  if (gZarnith)
    gZarnith->SeverConnection(inConnection);
}
