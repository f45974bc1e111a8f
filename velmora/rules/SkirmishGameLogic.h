// The game module's game logic, the base of every skirmish mode. For now it answers what the
// engine's session needs of a game mode: the player limit and the host's welcome of a client
// that has loaded the sector. The modes' rules come later.
#pragma once

#include "engine/world/GameLogic.h"

class ZONetworkObject;
class ZUNetConnection;

#define SKIRMISHGAMELOGIC_MEMBERS(X)

class SkirmishGameLogic : public ZOGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHGAMELOGIC_MEMBERS)

  SkirmishGameLogic() = default;

  // Nothing in the editor. The authority spawns the local player (loaded and welcomed: it is
  // the host's own); a client's player comes from the host. Then the start-up triggers.
  void PostSectorLoad() override;
  // The slot total of the next game: 6 for multiplayer type 1, else 12.
  int32 GetMaxPlayers() override;
  // Takes only PKT_TYPE_SECTOR_WAS_LOADED (kind 3); every other kind is declined with the stream
  // untouched. On the host, a client's first kind 3 from a connection that has an avatar makes
  // the connection ready for replication and sends it, in order: mHasLoadedSector of its
  // avatar, the creates of the teams, this logic, every avatar, its avatar logic and brain
  // proxy and the spawn sector's replicated entities, then the entities' changed members
  // (SendMemberVarsToConnection) and the destroyed entity channels. A repeat, or a kind 3 from a
  // connection without avatar, is dropped and counted; on a client it is dropped.
  bool HandleSessionPacket(ZUBasePacketInputStream& inStream) override;

  // For each replicated entity of the spawn sector with members that differ from its template:
  // one kind-10 message with those members, reliable, on the entity's channel of inConnection.
  // Members the wire may not carry (the object's identity, transient ones, pointers, maps,
  // dynamic arrays) are left out.
  void SendMemberVarsToConnection(ZUNetConnection* inConnection);

  ZREFL_REFLECTED_CLASS(SkirmishGameLogic)
};
