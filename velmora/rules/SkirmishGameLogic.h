// The game module's game logic, the base of every skirmish mode: the members all modes share,
// the bots and the team balance, the spawn queue and the spawn-point choice, the per-frame tick,
// and the host's welcome of a client that has loaded the sector.
//
// Numbering the whole game uses: factions 0 none (any, in filters), 1 Arvenian, 2 Kethrin;
// team i of mTeams has faction i + 1. Play kind (GetNetworkGameType): 0 single player, 1 co-op,
// 2 versus. A bot in AI state 5 is a decoy ship and never counts as a player or a bot.
#pragma once

#include "engine/world/GameLogic.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"

class ZONetworkObject;
class ZUNetConnection;
class ZEEntity;
class ZEPlayerGenerator;
class ZOLocalBrain;
class SkirmishAIMasterBrain;
class SkirmishAvatarLogic;
class SkirmishFormation;

// One avatar logic waiting for a free spawn point, and the game-clock time it asked.
#define SKIRMISHBRAINSWAITINGTOSPAWN_MEMBERS(X)                 \
  X(Member, ZOObject*, mAvatarLogic, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPFloat, mTimeSpawnRequested, ZREFL_PRIM(Float), 0x0)

struct SkirmishBrainsWaitingToSpawn
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHBRAINSWAITINGTOSPAWN_MEMBERS)

  SkirmishBrainsWaitingToSpawn() : mAvatarLogic(nullptr), mTimeSpawnRequested(0.0f) {}

  ZREFL_REFLECTED_RECORD(SkirmishBrainsWaitingToSpawn)
};

// The scoreboards a pilot of one of these ship templates posts to.
#define SHIPSPECIFICSCOREBOARDINFO_MEMBERS(X)                                \
  X(Member, ZUArray<ZEEntity*>, mShipTemplates, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZUArray<ZCGameScoreboard>, mScoreboards, ZREFL_RECORD(ZCGameScoreboard), 0x0)

struct ShipSpecificScoreboardInfo
{
  ZREFL_DECLARE_MEMBERS(SHIPSPECIFICSCOREBOARDINFO_MEMBERS)

  ShipSpecificScoreboardInfo() {}

  ZREFL_REFLECTED_RECORD(ShipSpecificScoreboardInfo)
};

// Flag 0x10: replicated by the host. The level lists are filled when the logic is created;
// capture volumes, assault targets and the depot are held as plain entities.
#define SKIRMISHGAMELOGIC_MEMBERS(X)                                                                           \
  X(Member, ZPBool, mFlipLevelEntityFactions, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPFloat, mStandardRespawnTime, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, ZPFloat, mEscapePodRespawnTime, ZREFL_PRIM(Float), 0x0)                                            \
  X(Member, ZPFloat, mAssistTimeWindow, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPFloat, mEscapePodKilledRespawnTime, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPInt, mHackShipSelectScreenOffset, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZPFloat, mLastBalance, ZREFL_PRIM(Float), 0x0)                                                     \
  X(Member, ZPFloat, mBalanceInterval, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, ZPInt, mDefaultCoopBotCount, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, ZPInt, mDefaultSPBotCount, ZREFL_PRIM(Int), 0x0)                                                   \
  X(Member, ZPInt, mDefaultMPBotCount, ZREFL_PRIM(Int), 0x0)                                                   \
  X(Member, ZPInt, mBotCount, ZREFL_PRIM(Int), 0x0)                                                            \
  X(Member, ZPFloat, mIntervalBetweenWormholeChecks, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZUArray<ZOLocalBrain*>, mSkirmishAIBrains, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, SkirmishAIMasterBrain*, mMasterBrain, ZREFL_CLASS(SkirmishAIMasterBrain), 0x0)                                \
  X(Member, ZUArray<SkirmishBrainsWaitingToSpawn>, mWaitingListToSpawn, ZREFL_RECORD(SkirmishBrainsWaitingToSpawn), \
    0x0)                                                                                                       \
  X(Member, ZUArray<SkirmishFormation*>, mFormations, ZREFL_CLASS(SkirmishFormation), 0x18)                           \
  X(Member, ZPFloat, mLastAvatarSpawnedAt, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, ZPFloat, mTimeBetweenSpawns, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mMinTimeToViewEmptySpace, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZEEntity*, mCommonPickupTemplate, ZREFL_CLASS(ZEEntity), 0x0)                                      \
  X(Member, ZUArray<ShipSpecificScoreboardInfo>, mShipSpecificScoreboards,                                     \
    ZREFL_RECORD(ShipSpecificScoreboardInfo), 0x0)                                                             \
  X(Member, ZPBool, mSupportsHints, ZREFL_PRIM(Bool), 0x0)                                                     \
  X(Member, ZPFloat, mPercentToSavePowerups, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPBool, mUseKillsToDeterminePowerUpSave, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, ZPFloat, mPercentOfLevelToKeepOnDeath, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZPFloat, mPercentOfLevelToKeepOnEscapePodDeath, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, ZPFloat, mPercentOfLevelToKeepOnEscapePodEscape, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZOObject*, mUniverseMapOpenSound, ZREFL_CLASS(ZOObject), 0x0)                                      \
  X(Member, ZOObject*, mUniverseMapCloseSound, ZREFL_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZOObject*, mTheArvenianPingSound, ZREFL_CLASS(ZOObject), 0x0)                                      \
  X(Member, ZOObject*, mTheKethrinPingSound, ZREFL_CLASS(ZOObject), 0x0)                                       \
  X(Member, ZUArray<ZEEntity*>, mCaptureVolumesInLevel, ZREFL_CLASS(ZEEntity), 0x0)                            \
  X(Member, ZUArray<ZEPlayerGenerator*>, mSpawnLocationsInLevel, ZREFL_CLASS(ZEEntity), 0x0)                   \
  X(Member, ZUArray<ZEEntity*>, mTurretsInLevel, ZREFL_CLASS(ZEEntity), 0x0)                                   \
  X(Member, ZUArray<ZEEntity*>, mAssaultTargetsInLevel, ZREFL_CLASS(ZEEntity), 0x0)                            \
  X(Member, ZPFloat, mTimeBetweenCaptureReplication, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPFloat, mTimeToNextReplicate, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, ZPBool, mHasFirstDeathOccured, ZREFL_PRIM(Bool), 0x10)

class SkirmishGameLogic : public ZOGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHGAMELOGIC_MEMBERS)

  // Only the arrays start empty; every value comes from the template.
  SkirmishGameLogic() = default;

  // Replaced operations of the game-logic base, in its slot order.
  // The base, then the next game's play kind from this machine's role.
  void HandleClientReceivedReplication() override;
  // "mFormations" refreshes the formations; then the base.
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // The level's time triggers (latest first) and object lists, then the base.
  void OnCreateReplicated() override;
  void OnTeamsChanged() override {}
  // Only while the game runs and a scoreboard screen exists; a single-player game pauses with it.
  void ToggleScoreBoard() override;
  int32 GetNetworkGameType() override;
  // mPublicSlots + mPrivateSlots.
  int32 GetMaxPlayers() override;
  // The scoreboard's and results' texts. "BestPlayers": the names of the pilots with the highest
  // score, in team and row order, at most three, joined by ", "; empty without pilots.
  // "TeamScore.<t>" and "TeamName.<t>": team t's score (GetScore) as a whole number and its name.
  // "PilotName", "PilotPing" (whole milliseconds), "PilotScore", "PilotDeaths" and "PilotAssists"
  // followed by ".<t>.<i>": row i of team t, its pilots ranked by score, then name, so that every
  // machine shows the same rows; empty when there is none. Names are made safe for the screen's
  // mark-up. Other paths as the base.
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;
  // BalanceTeams(inForce, inAddFirst).
  void BalanceBots(int32 inForce, int32 inAddFirst) override;
  // A bot's avatar leaving: the master brain drops that bot.
  void HandleAvatarAdded(ZOAvatar* inAvatar) override;
  // Authority: coop mode, master brain, teams, slots, the online service told, the local player
  // and the default bots; every machine: the lobby's options; then the start-up triggers.
  void PostSectorLoad() override;
  // A remote human leaving (not a joining placeholder): "PlayerLeft" to the only local brain.
  void HandlePlayerLeft(ZOAvatar* inAvatar) override;
  void Tick() override;
  // Takes only PKT_TYPE_SECTOR_WAS_LOADED (kind 3); every other kind is declined with the stream
  // untouched. On the host, a client's first kind 3 from a connection that has an avatar makes
  // the connection ready for replication and sends it, in order: mHasLoadedSector of its
  // avatar, the creates of the teams, this logic, every avatar, its avatar logic and brain
  // proxy and the spawn sector's replicated entities, then the entities' changed members
  // (SendMemberVarsToConnection) and the destroyed entity channels; then the last sector's
  // ZOSTRemotePlayerJoined triggers fire. A repeat, or a kind 3 from a connection without
  // avatar, is dropped and counted; on a client it is dropped.
  bool HandleSessionPacket(ZUBasePacketInputStream& inStream) override;
  // A joining human may take a bot's place; co-op puts bots on team 1 and humans on team 0.
  ZOAvatar* SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam) override;
  // The enabled, unclaimed generator of the faction (or of every faction) farthest from every
  // ship; none is a designer error that stops the program.
  ZEEntity* GetSpawnPoint(int32 inFaction) override;
  void HandlePointCaptured(ZEEntity* inVolume) override { (void)inVolume; }
  // inPickup is the ship that took a score candy: its local human pilot sees "ScorePickupHint"
  // once per profile. Survival also counts the pickup in its own override.
  void HandleScorePickup(ZEEntity* inPickup) override;
  void HandleShipDied(ZEEntity* inShip) override { (void)inShip; }

  // The presence texts by the platform layer's index (PresenceStrings.cpp); the engine's slots
  // of the same names stay as they are.
  using ZOGameLogic::GetPresenceModeString;
  using ZOGameLogic::GetPresenceSubModeString;
  using ZOGameLogic::GetPresenceMapString;
  // 0, 1, 2: empty; otherwise "Invalid presence mode string requested.".
  ZUString GetPresenceModeString(int32 inIndex);
  // -1 empty; 0..3 the localised mode; otherwise "Invalid presence sub mode string requested.".
  ZUString GetPresenceSubModeString(int32 inIndex);
  // -1 empty; 0..8 the localised map but 3; otherwise "Invalid presence map string requested.".
  ZUString GetPresenceMapString(int32 inIndex);

  // inAvatar's mSkirmishAvatarLogic: its avatar logic seen through the game's interface (a
  // skirmish avatar only).
  static void LinkSkirmishAvatarLogic(ZOAvatar* inAvatar);
  // (co-op ? bots : players) below the slot total; decoys count as neither.
  bool CanAddBot();
  // Authority. Nothing in co-op, outside assault round 0 or on the start sector. inForce: one bot
  // when the team sizes differ. Otherwise (after one bot with inAddFirst) the larger team loses
  // its last bot, or the master brain adds one when it has none.
  void BalanceTeams(int32 inForce, int32 inAddFirst);
  // Host: each capture volume's progress, then its faction, unreliably.
  void ReplicateCaptureVolumes();
  // Every formation with a leader, from the last to the first.
  void RefreshFormations();
  // The capture volumes (highest first), assault targets, generators and turrets of the level.
  void GatherLevelObjects();
  // Appends {inAvatarLogic, game clock} to the spawn queue, unless that logic already waits.
  void QueueSpawn(ZOObject* inAvatarLogic);
  bool IsSpawnQueued(const ZOObject* inAvatarLogic) const;

  // For each replicated entity of the level's sector (index 1 of the universe's sectors): its
  // members, reliable, on the entity's channel of inConnection, as kind-10 messages of at most
  // 1024 bytes (a full one is sent and the next begun). Without inAllMembers only the members
  // that differ from the template; with it every member, but turrets, plain destructible
  // entities and the game's two depot kinds (those exact classes) send nothing. A capture
  // volume always sends "mIsLocked". Members the wire may not carry (the object's identity,
  // transient ones, pointers, maps, dynamic arrays) are left out.
  void SendMemberVarsToConnection(ZUNetConnection* inConnection, bool inAllMembers);
  // This machine has just become the host: a new master brain, the menu of the game's stage,
  // the bots re-registered, every ship's effects ended and its powerup level handed out again,
  // every connection sent the level's members in full, the local pilot's ship choice cleared,
  // and a bot added when one fits.
  void HandleBecameHost();
  void OnHostMigrated() override { HandleBecameHost(); }

  // Fills outList with at most inCount main entities of the universe's avatars nearest to
  // inCentre (nearest first, each once) and answers whether any was placed. An entity counts
  // when its avatar's faction is inFaction (-1: any), its health is above 0, it is not an
  // escape pod nor, with inSkipCloaked, a cloaked ship, and its squared distance is below the
  // squared radius (the largest float: no limit).
  static bool FindNearestShips(bool inSkipCloaked, const ZCVector3& inCentre, float inRadius, int32 inFaction,
                               int32 inCount, ZUArray<ZEEntity*>& outList);

  ZREFL_REFLECTED_CLASS(SkirmishGameLogic)
};

// The running game logic, when it is one; null otherwise.
ZOGameLogic* ZFGetCurrentGameLogic();
// The game logic, when it is a skirmish one; null otherwise.
SkirmishGameLogic* ZFGetSkirmishGameLogic();
// The class of that bare name (no module prefix), or null, without logging a missing one: the
// rules ask by name for classes of other rooms (and tests may bind only some).
ZOClass* ZFFindGameClass(const ZChar* inName);
// Whether inAvatar's brain is a bot brain in the decoy state (5).
bool ZFIsDecoyBot(ZOAvatar* inAvatar);
// Whether the next sector is the configured start sector ([Game] "StartSector").
bool ZFIsNextSectorStartSector();
