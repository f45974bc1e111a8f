// LAN advertisement of a hosted system-link game and the searcher's list of games heard
// (mFoundGames). A discovery answer's data is one serialized ZOFoundGame.
#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"

void ZOZarnith::UpdateNetworking()
{
}

void ZOZarnith::AdvertiseGame()
{
}

void ZOZarnith::ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream)
{
  ReceiveFoundGame(inStream);
}

void ZOZarnith::ReceiveFoundGame(ZUBasePacketInputStream& inStream)
{
  inStream.SetHeadPos(inStream.GetSize());
}

void ZOZarnith::ExpireFoundGames()
{
}
