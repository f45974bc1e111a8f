// The game module's game logic, the base of every skirmish mode. For now it answers what the
// engine's session needs of a game mode: the player limit and the host's welcome of a client
// that has loaded the sector. The modes' rules come later.
#pragma once

#include "engine/world/GameLogic.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"

class ZONetworkObject;
class ZUNetConnection;
class ZEEntity;

// mAssistTimeWindow: seconds an attacker keeps its claim to an assist.
#define SKIRMISHGAMELOGIC_MEMBERS(X) X(Member, ZPFloat, mAssistTimeWindow, ZREFL_PRIM(Float), 0x0)

class SkirmishGameLogic : public ZOGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHGAMELOGIC_MEMBERS)

  SkirmishGameLogic() : mAssistTimeWindow(0.0f) {}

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

  // Fills outList with at most inCount main entities of the universe's avatars nearest to
  // inCentre (nearest first, each once) and answers whether any was placed. An entity counts
  // when its avatar's faction is inFaction (-1: any), its health is above 0, it is not an
  // escape pod nor, with inSkipCloaked, a cloaked ship, and its squared distance is below the
  // squared radius (the largest float: no limit).
  static bool FindNearestShips(bool inSkipCloaked, const ZCVector3& inCentre, float inRadius, int32 inFaction,
                               int32 inCount, ZUArray<ZEEntity*>& outList);

  ZREFL_REFLECTED_CLASS(SkirmishGameLogic)
};
