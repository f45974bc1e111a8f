// Kind 3, PKT_TYPE_SECTOR_WAS_LOADED (client to host, channel 0, reliable): u8 3 and nothing
// more. The host's answer goes to that connection only:
//   - kind 10 for the avatar's mHasLoadedSector (to every ready connection, this one included);
//   - kind 4 creates on channel 0 (teams, game logic, avatars, the client's avatar logic and
//     brain proxy, the spawn sector's replicated entities);
//   - kind 10 per entity with its changed members, on the entity's channel:
//       u8 10, i32 count, count x (u32 member reference, member body);
//   - kind 34, the destroyed entity channels.
#include "velmora/rules/SkirmishGameLogic.h"

#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/net/EngineNetworking.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/TextWriter.h"

ZR_DEFINE_CLASS(SkirmishGameLogic, SKIRMISHGAMELOGIC_MEMBERS)

int32 SkirmishGameLogic::GetMaxPlayers()
{
  const ZOGameConfiguration* nextGame = gZarnith ? gZarnith->mNextGame : nullptr;
  return nextGame && nextGame->mMultiplayerType == 1 ? 6 : 12;
}

bool SkirmishGameLogic::HandleSessionPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;

  // The welcome lands with the object creates.
  return false;
}

void SkirmishGameLogic::SendMemberVarsToConnection(ZUNetConnection* inConnection)
{
  (void)inConnection;
}
