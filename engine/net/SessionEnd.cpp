// The session's planned hand-over to the next sector while the clients stay (they are asked to
// disconnect and reconnect later), and its two ends: one connection, or the whole session.
//
//  32  PLEASE_DC_AND_RECONNECT_LATER  (channel 0, after the kind byte) string sector name
#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/net/EngineNetworking.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/TextWriter.h"

void ZUConnectionMonitor::OnRefusingHellos(const ZChar* inReason)
{
  ZFPrintf(gTextWriter, u"Refusing HELLOs: %ls", inReason ? inReason : u"");
}

void ZOZarnith::HandlePleaseReconnectLaterPacket(ZUBasePacketInputStream& inStream)
{
  inStream.SetHeadPos(inStream.GetSize());
}

// Least form until the session's end is whole: a client's lost host goes to host migration,
// anything else is removed.
void ZOZarnith::SeverConnection(ZUNetConnection* inConnection)
{
  if (!inConnection || !inConnection->mManager)
    return;
  ZUNetManager* manager = inConnection->mManager;
  if (IsClient() && !manager->mConnections.IsEmpty() && manager->mConnections[0] == inConnection)
  {
    ZFPrintf(gTextWriter,
             u"calling HandleConnectionToServerLost as a result of SeverConnection since "
             u"I'm a client and called SeverConnection on connection 0!");
    HandleConnectionToServerLost();
    return;
  }
  manager->RemoveConnection(inConnection);
}

void ZOZarnith::EndNetSession()
{
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->RemoveAllConnections(0);
  if (mNextGame)
    mNextGame->mWantsToReturnToStartSector = 10;
}
