// The game logic: the rules of the game being played. One per loaded level, created by the sector
// load and held by the engine object as mGameLogic. It owns the stage (0 before the start, 1
// running, 2 ended), the clock, the teams, the score limits, the templates the player records,
// their logic and their brains are made from, and the menus shown before the start, on pause and
// at the end. The authority (single player or host) decides and replicates stage and result;
// clients react to the replicated members. Game modes derive from it and fill in the hooks.
//
// Templates: mAvatarTemplate, mAvatarLogicTemplate, mPlayerBrainTemplate and mAIBrainTemplate
// each hold a template object of the wanted class or a ZOClass; a new object is made from the
// template, or of the class without one, with a fresh identifier and no container.
//
// mLevelTimesToTrigger holds the level-time triggers, latest first.
#pragma once

#include "engine/net/NetworkObject.h"
#include "engine/world/Teams.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZOAvatar;
class ZOGlyph;
class ZOLocalBrain;
class ZOLocalBrainProxy;
class ZOSTLevelTimeReachesValue;
class ZOUIScreen;
struct ZCEulerRot;
struct ZCVector3;

// One leaderboard and the properties written to it (0x20000001 is always written first).
#define ZCGAMESCOREBOARD_MEMBERS(X)                  \
  X(Member, ZPInt, mScoreboardID, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUArray<ZPInt>, mPropertyIDs, ZREFL_PRIM(Int), 0x0)

struct ZCGameScoreboard
{
  ZREFL_DECLARE_MEMBERS(ZCGAMESCOREBOARD_MEMBERS)

  ZCGameScoreboard() : mScoreboardID(0) {}

  ZREFL_REFLECTED_RECORD(ZCGameScoreboard)
};

// Flags: 0x10 members the authority replicates; 0x8 members a client reacts to.
#define ZOGAMELOGIC_MEMBERS(X)                                                                     \
  X(Member, ZPInt, mMaxPlayersPerTeam, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZPBool, mTutorialMode, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, ZPFloat, mGameEndDelay, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPInt, mDefaultTeamCount, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZOClass*, mTeamClass, ZREFL_CLASS(ZOClass), 0x0)                                          \
  X(Member, ZUArray<ZOTeam*>, mTeams, ZREFL_CLASS(ZOTeam), 0x0)                                       \
  X(Member, ZOObject*, mPlayerBrainTemplate, ZREFL_CLASS(ZOObject), 0x0)                              \
  X(Member, ZOObject*, mAIBrainTemplate, ZREFL_CLASS(ZOObject), 0x0)                                  \
  X(Member, ZPInt, mGameStage, ZREFL_PRIM(Int), 0x18)                                                 \
  X(Member, ZPBool, mIsTimeRunning, ZREFL_PRIM(Bool), 0x10)                                           \
  X(Member, ZPFloat, mGameTime, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mGameTimeRemaining, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mGameDuration, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mGameDurationIncreaseValue, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPFloat, mSuddenDeathIncreaseValue, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mLastTimeReplicated, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZPInt, mMaxPlayerScore, ZREFL_PRIM(Int), 0x0)                                             \
  X(Member, ZPInt, mMaxTeamScore, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZOUIScreen*, mPregameHostMenu, ZREFL_CLASS(ZOUIScreen), 0x0)                              \
  X(Member, ZOUIScreen*, mPregameClientMenu, ZREFL_CLASS(ZOUIScreen), 0x0)                            \
  X(Member, ZOUIScreen*, mPregameInProgressClientMenu, ZREFL_CLASS(ZOUIScreen), 0x0)                  \
  X(Member, ZOUIScreen*, mHostGameEndedMenu, ZREFL_CLASS(ZOUIScreen), 0x0)                            \
  X(Member, ZOUIScreen*, mClientGameEndedMenu, ZREFL_CLASS(ZOUIScreen), 0x0)                          \
  X(Member, ZOObject*, mAvatarTemplate, ZREFL_CLASS(ZOObject), 0x0)                                   \
  X(Member, ZOObject*, mAvatarLogicTemplate, ZREFL_CLASS(ZOObject), 0x0)                              \
  X(Member, ZPInt, mPointsPerKill, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, ZPInt, mPointsPerEscapePodKill, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZPInt, mPointsPerEscapePodRespawn, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, ZPInt, mPointsPerKillAssist, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZPInt, mPointsPerHealAssist, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZPInt, mPointsPerSpecialPickup, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZPInt, mPointsPerCommonPickup, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZPInt, mPointsPerPointCaptured, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZPInt, mPointsForGameWin, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZUArray<ZCGameScoreboard>, mSinglePlayerScoreboards, ZREFL_RECORD(ZCGameScoreboard), 0x0) \
  X(Member, ZUArray<ZCGameScoreboard>, mCoopScoreboards, ZREFL_RECORD(ZCGameScoreboard), 0x0)         \
  X(Member, ZUArray<ZCGameScoreboard>, mVersusScoreboards, ZREFL_RECORD(ZCGameScoreboard), 0x0)       \
  X(Member, ZPBool, mShouldWriteRelativeScoresToStatsService, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZPInt, mPresenceMode, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZPInt, mPresenceSubMode, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, ZPFloat, mEndGameTime, ZREFL_PRIM(Float), 0x0)                                            \
  X(Member, ZPBool, mIsInEndingSequence, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, ZUArray<ZOSTLevelTimeReachesValue*>, mLevelTimesToTrigger, ZREFL_CLASS(ZOSTLevelTimeReachesValue), 0x0) \
  X(Member, ZPInt, mNextTimeIndexToTrigger, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZOUIScreen*, mPauseMenu, ZREFL_CLASS(ZOUIScreen), 0x0)                                    \
  X(Member, ZOUIScreen*, mGameEndedMenu, ZREFL_CLASS(ZOUIScreen), 0x0)                                \
  X(Member, ZPInt, mGameEndReason, ZREFL_PRIM(Int), 0x18)                                             \
  X(Member, ZUString, mWinnerName, ZREFL_PRIM(String), 0x10)                                          \
  X(Member, ZPInt, mWinnerFaction, ZREFL_PRIM(Int), 0x10)                                             \
  X(Member, ZPInt, mPublicSlots, ZREFL_PRIM(Int), 0x0)                                                \
  X(Member, ZPInt, mPrivateSlots, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZPBool, mIsArbitrated, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, ZPBool, mCanJoinInProgress, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZPInt, mOnlineGameMode, ZREFL_PRIM(Int), 0x0)                                             \
  X(Member, ZPInt, mOnlineGameType, ZREFL_PRIM(Int), 0x0)                                             \
  X(Member, ZPBool, mInCoopMode, ZREFL_PRIM(Bool), 0x10)                                              \
  X(Member, ZPBool, mInSurvivalMode, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPInt, mBotDifficulty, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, ZPBool, mIsScoreBoardShowing, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZUArray<ZPFloat>, mValidGameDurations, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, ZUArray<ZPInt>, mGoalKills, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZUArray<ZPFloat>, mAssaultStartTimes, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZUArray<ZPFloat>, mAssaultBonusTimes, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZUArray<ZPFloat>, mSuddenDeathTimes, ZREFL_PRIM(Float), 0x0)

#define ZOGAMELOGIC_FUNCTIONS(F) F(FireNamedTrigger)

void ZFSetPresenceForLocalPlayers(ZOLocalBrain* inBrain, int32 inContext, int32 inValue1, int32 inValue2);

class ZOGameLogic : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOGAMELOGIC_MEMBERS)

  ZOGameLogic();
  ~ZOGameLogic() override;

  // Replaced operations of ZOObject and ZONetworkObject.
  // Lobby and panel texts ("ESRBOnline", "Mode", "Sector", "SectorLobby", "ModeInstructions",
  // "MapName.n", "MapToolTip.n", reflected members); names compared without case.
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;
  void HandleClientReceivedReplication() override;
  void OnMemberVarReplicated(const ZUID& inMemberID) override;

  // Own virtual operations, in slot order. "Hook": the base does nothing.
  virtual void OnHostMigrated() {}
  virtual ZUString GetPresenceModeString() { return ZUString(); }
  virtual ZUString GetPresenceSubModeString(ZOAvatar* inAvatar)
  {
    (void)inAvatar;
    return ZUString();
  }
  virtual ZUString GetPresenceMapString(ZUString inMapName)
  {
    (void)inMapName;
    return ZUString();
  }
  // Hook: a team gained or lost a member.
  virtual void OnTeamsChanged() {}
  virtual void ToggleScoreBoard() {}
  virtual ZUString GetGameModeName();          // "Zarnith"
  virtual ZUString GetGameModeInstructions();  // "Zarnith Instructions"
  virtual int32 GetGameTypeIndex() { return 0; }
  virtual int32 GetNetworkGameType() { return 0; }
  virtual int32 GetMaxPlayers() { return 0; }
  virtual void BalanceBots(int32 inA, int32 inB)
  {
    (void)inA;
    (void)inB;
  }
  virtual void HandleAvatarAdded(ZOAvatar* inAvatar) { (void)inAvatar; }
  // mPregameHostMenu on the authority; on a client mPregameClientMenu in stage 0, else
  // mPregameInProgressClientMenu.
  virtual ZOUIScreen* GetPregameMenu();
  // Spawns the local player, switches on the castle test for a "CastleTestSector", fires the
  // startup triggers; nothing in the editor.
  virtual void PostSectorLoad();
  virtual void HandlePlayerLeft(ZOAvatar* inAvatar) { (void)inAvatar; }
  virtual void Tick();
  virtual bool HandleSessionPacket(ZUBasePacketInputStream& inStream)
  {
    (void)inStream;
    return false;
  }
  // mDefaultTeamCount teams of mTeamClass inside this object; answers how many were made.
  virtual int32 CreateTeams();
  // Fewest members; ties go to the strictly lower score, then the earlier team. Null without teams.
  virtual ZOTeam* GetSmallestTeam();
  virtual void UpdatePauseMenu();
  virtual void StartGame();
  virtual void HandleGameEnd(int32 inReason, ZUString inWinnerName, int32 inWinnerFaction);
  // Pauses the engine and its sounds; true.
  virtual bool HandleEndingSequenceFinished();
  // Authority only. Null (logged) when a template is missing.
  virtual ZOAvatar* SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam);
  // Authority only. A missing location or rotation comes from the faction's spawn point.
  virtual void SpawnMainEntity(ZOAvatar* inAvatar, const ZCVector3* inLocation, const ZCEulerRot* inRotation);
  // The first player generator of any sector, whatever the faction; null without one.
  virtual ZEEntity* GetSpawnPoint(int32 inFaction);
  virtual void OnTeamScoreChanged(ZOTeam* inTeam);
  virtual void OnAvatarScoreChanged(ZOAvatar* inAvatar);
  virtual int64 GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID, int32 inPropertyID)
  {
    (void)inAvatar;
    (void)inScoreboardID;
    (void)inPropertyID;
    return 0;
  }
  virtual void OnGameOver() {}
  virtual void WriteScoreboards();
  // Every pad's vibration stops.
  virtual void StopForceFeedback();
  virtual void OnNewActiveGlyph(ZOGlyph* inGlyph) { (void)inGlyph; }
  virtual void OnLostActiveGlyph(ZOGlyph* inGlyph) { (void)inGlyph; }
  // The game module's: the base has no rule for them and stops with an assertion.
  virtual void HandlePointCaptured(ZEEntity* inVolume);
  virtual void HandleScorePickup(ZEEntity* inPickup);
  virtual void HandleShipDied(ZEEntity* inShip);

  // Authority only; replicated on a host when the value changes.
  void SetIsTimeRunning(bool inIsTimeRunning);
  void ShowPregameMenu();
  void ShowGameEndedMenu();
  // The startup triggers of the last loaded sector, in the universe's environment.
  void FireStartupTriggers();
  // Every trigger of exactly inTriggerClass in the last loaded sector.
  void FireTriggersOfClass(ZOClass* inTriggerClass);
  ZOTeam* FindTeamByFaction(int32 inFaction);
  // On a client: a team the host created takes its faction's place in mTeams (index faction - 1,
  // as CreateTeams orders them). A faction outside 1 .. mDefaultTeamCount, or one that has its
  // team already, is left out, so the host cannot grow the list. True when the team was taken.
  bool AdoptReplicatedTeam(ZOTeam* inTeam);
  // The avatar's logic from mAvatarLogicTemplate, linked both ways; null when none can be made.
  ZOObject* CreateAvatarLogic(ZOAvatar* inAvatar);
  // inKind 0: a player's brain (a plain ZOLocalBrain without template); 1: a bot's; other: null.
  ZOLocalBrain* CreateBrain(ZOAvatar* inAvatar, int32 inKind);
  // The proxy ("<brain class>Proxy" of the same module) of a remote player's brain; null when
  // there is no player brain template or no such proxy class.
  ZOLocalBrainProxy* CreateBrainProxy(ZOAvatar* inAvatar);
  ZOObject* GetPlayerBrainTemplate();
  void WriteScoreboardsForAvatar(ZOAvatar* inAvatar, const ZUArray<ZCGameScoreboard>& inScoreboards);

  // Fires every named trigger called inTriggerName; answers 0.
  ZPInt FireNamedTrigger(const ZUString& inTriggerName);
  // Rich presence (mode, sub-mode, map) for inBrain's controller, or every local player's when
  // inBrain is null.
  void SetPresence(ZOLocalBrain* inBrain, int32 inMode, int32 inSubMode, int32 inMap)
  {
    ZFSetPresenceForLocalPlayers(inBrain, inMode, inSubMode, inMap);
  }

  ZREFL_REFLECTED_CLASS(ZOGameLogic)
};

// The call thunk of FireNamedTrigger.
int32 InvokeFireNamedTrigger(ZOObject* inObject, void* inParamBlock);

// Sets the engine's game logic's mGameTime (the host's clock carried by a ping).
void ZFSetGameLogicTime(float inGameTime);
// SetPresence for inBrain's controller, or (null brain) once per distinct controller of the local
// players' brains; nothing without a profile manager.
void ZFSetPresenceForLocalPlayers(ZOLocalBrain* inBrain, int32 inContext, int32 inValue1, int32 inValue2);

// Where SpawnMainEntity puts a main entity: the given location and rotation, each one missing
// taken from the spawn point (zero without one), so that a caller may give only one of them.
void ZFChooseSpawnPlace(const ZCVector3* inLocation, const ZCEulerRot* inRotation, ZEEntity* inSpawnPoint,
                        ZCVector3& outLocation, ZCEulerRot& outRotation);

// Switched on when a sector named "CastleTestSector" exists after a load; never switched off.
extern int32 gIsCastleTest;
