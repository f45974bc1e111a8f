// Survival (game type 3): one human pilot against waves of bots, with lives, extra lives by score,
// spawn invulnerability, enemies scaled by their survival modifiers, shot accuracy, and the
// end-of-game tally that drives the tally screen and the pilot's statistics.
#pragma once

#include "foundation/core/ZUID.h"
#include "velmora/rules/SkirmishGameLogic.h"

class SkirmishLocalHumanBrain;
class SkirmishShip;
class ZOLocalBrain;
class ZUVGCharacterInstanceData;
class ZUVGSpriteInstanceData;

// Shot and pickup counts for the accuracy bonus; mShotHitTriggerIDs stays sorted ascending and
// mTriggerID is the next shot's number.
#define SKIRMISHSURVIVALSTATS_MEMBERS(X)                                  \
  X(Member, ZPInt, mScoreCandyPickups, ZREFL_PRIM(Int), 0x0)              \
  X(Member, ZPInt, mEnemiesSpawned, ZREFL_PRIM(Int), 0x0)                 \
  X(Member, ZPInt, mShotsHit, ZREFL_PRIM(Int), 0x0)                       \
  X(Member, ZUArray<ZPInt>, mShotHitTriggerIDs, ZREFL_PRIM(Int), 0x0)     \
  X(Member, ZPInt, mTriggerID, ZREFL_PRIM(Int), 0x0)

struct SkirmishSurvivalStats
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHSURVIVALSTATS_MEMBERS)
  SkirmishSurvivalStats() : mScoreCandyPickups(0), mEnemiesSpawned(0), mShotsHit(0), mTriggerID(0) {}
  ZREFL_REFLECTED_RECORD(SkirmishSurvivalStats)
};

#define SKIRMISHSURVIVALGAMELOGIC_MEMBERS(X)                                                   \
  X(Member, ZPInt, mAIFaction, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZPInt, mPlayerFaction, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZPInt, mMaxLives, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, ZPFloat, mSpawnInvulnerableDuration, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPInt, mMaxNumberOfBots, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZUArray<ZPInt>, mFighterScoreLevelsForExtraLives, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZUArray<ZPInt>, mBomberScoreLevelsForExtraLives, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZUArray<ZPInt>, mFlagshipScoreLevelsForExtraLives, ZREFL_PRIM(Int), 0x0)           \
  X(Member, ZUArray<ZPInt>, mMissileScoreLevelsForExtraLives, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZOObject*, mExtraLifeSound, ZREFL_CLASS(ZOObject), 0x0)                            \
  X(Member, ZUArray<ZPUInt>, mRankPointLevels, ZREFL_PRIM(UInt), 0x0)                          \
  X(Member, ZPInt, mRankRequiredForAchievement, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, ZPFloat, mDurationBetweenLightAndTally, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZPFloat, mDurationOfTally, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPFloat[4], mShipBonusMultiplier, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mAccuracyBonusMultiplier, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZOObject*, mTallySoundLoop, ZREFL_CLASS(ZOObject), 0x0)                            \
  X(Member, ZPInt, mCurrentScoreLevelForExtraLives, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZEEntity*, mPlayerShipTemplate, ZREFL_CLASS(ZEEntity), 0x0)                        \
  X(Member, ZPInt, mPlayerShipIndex, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZUString, mShipPlayed, ZREFL_PRIM(String), 0x0)                                    \
  X(Member, ZPInt, mCurrentWave, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZPInt, mLivesLeft, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZPInt, mShouldPlayerSpawnInvul, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, ZPInt, mDoesPlayerHaveTempInvul, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, ZPFloat, mPlayerSpawned, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZUID, mLabelToUseForFlashLives, ZREFL_PRIM(ID), 0x0)                               \
  X(Member, SkirmishSurvivalStats, mSurvivalStats, ZREFL_RECORD(SkirmishSurvivalStats), 0x0)   \
  X(Member, ZPInt, mGameTally, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZPInt, mShipTally, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZPInt, mTimeTally, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZPInt, mAccuracyTally, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZPInt, mTotalGameTally, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZPInt, mTotalShipTally, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZPInt, mTotalTimeTally, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZPInt, mTotalAccuracyTally, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, ZPInt, mTallyStage, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZPFloat, mTimeToSwitchStage, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, void*, mTallyingSoundSource, ZREFL_PRIM(PtrMirror), 0x1)                           \
  X(Member, ZPInt, mLastRankIndex, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZUString, mLastRankName, ZREFL_PRIM(String), 0x0)                                  \
  X(Member, ZUString, mNextRankName, ZREFL_PRIM(String), 0x0)                                  \
  X(Member, ZUString, mNextRankScore, ZREFL_PRIM(String), 0x0)                                 \
  X(Member, ZPUInt, mFlagshipScore, ZREFL_PRIM(UInt), 0x0)                                     \
  X(Member, ZPUInt, mFighterScore, ZREFL_PRIM(UInt), 0x0)                                      \
  X(Member, ZPUInt, mBomberScore, ZREFL_PRIM(UInt), 0x0)                                       \
  X(Member, ZPUInt, mMissileScore, ZREFL_PRIM(UInt), 0x0)                                      \
  X(Member, ZPInt, mIsNewHighScore, ZREFL_PRIM(Int), 0x0)

class SkirmishSurvivalGameLogic : public SkirmishGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSURVIVALGAMELOGIC_MEMBERS)

  SkirmishSurvivalGameLogic();

  // The ship kind the player chose when the ship selection closed: the template, then its index
  // (0 fighter, 1 bomber, 2 flagship, 3 missile frigate), the lives icons' frame label and the
  // kind's localised name.
  void SetPlayerShipTemplate(ZEEntity* inTemplate);

  // An instance in play pools its depot templates first (PoolDepotTemplates), then the base.
  void PostCreate() override;
  int32 GetGameTypeIndex() override { return 3; }
  // Survival flag, then the skirmish load.
  void PostSectorLoad() override;
  // While paused the menu runs at normal speed; the slow-motion scale comes back afterwards.
  void UpdatePauseMenu() override;
  // The skirmish start with the clock stopped (by the authority; a client learns it), fresh
  // scores, lives and tallies.
  void StartGame() override;
  // One pilot against the waves: a host turns every joiner away as for a full game.
  int32 GetMaxPlayers() override { return 1; }
  // Bots join the AI faction's team, humans the player faction's.
  ZOAvatar* SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam) override;
  // The base placement; an enemy is counted and scaled by its own survival modifiers.
  void SpawnMainEntity(ZOAvatar* inAvatar, const ZCVector3* inLocation, const ZCEulerRot* inRotation) override;
  // Extra lives for every threshold the human's score has passed (no goal score in survival).
  void OnAvatarScoreChanged(ZOAvatar* inAvatar) override;
  // A human's death: the dies triggers, then a life is spent or the game ends (reason 4).
  void HandleShipDied(ZEEntity* inShip) override;
  // Counts a human's score candy, then the skirmish hint.
  void HandleScorePickup(ZEEntity* inPickup) override;
  // The skirmish end without the ended menu: the tally screen follows the ending sequence.
  void HandleGameEnd(int32 inReason, ZUString inWinnerName, int32 inWinnerFaction) override;
  void Tick() override;
  // Pauses and silences as the base does, then shows the ended menu, its script told "PRETALLY".
  bool HandleEndingSequenceFinished() override;
  // A survival game posts its leaderboard score (with the bonuses).
  int64 GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID, int32 inPropertyID) override;
  // Each local human posts to the scoreboards listed for the ship template played.
  void WriteScoreboards() override;

  // Compound score plus the ship and accuracy bonuses, each truncated.
  int64 GetLeaderboardScore(ZOAvatar* inAvatar) const;
  // The bonus factor of the ship kind played; 0 for an index outside the four kinds.
  float GetShipBonusMultiplier() const;
  // Hits per shot fired; 0 before the first shot.
  float GetAccuracy() const;
  // The next shot number for a ship flown by a human; -1 for everything else.
  int32 NextShotTriggerID(ZEEntity* inShip);
  // A numbered shot that struck a bot counts as one hit, however many it strikes.
  void RecordShotHit(ZEEntity* inBullet, ZEEntity* inTarget);
  // Ten parked copies of every random or planned depot template (those exact classes), so that
  // the waves' depots reuse them instead of being made in play.
  static void PoolDepotTemplates();
  // Scales an enemy ship by its survival modifiers.
  static void ApplySurvivalModifiers(SkirmishShip* inShip);

  // The end-of-game tally, on the real clock (it runs while the engine is paused): the game
  // score, the ship bonus and the accuracy bonus each light, count up and settle; then the
  // total, best scores, rank and achievement go to the first local player's statistics.
  // Only the authority tallies.
  void StartScoreTally();
  void AdvanceTally(float inRealClock);
  void FinishTally();
  // On the top screen's graphic, "iAllTally": the line inLight starts counting ("lTally") and
  // inSettledLine settles ("lTallyOver"); either may be null. Missing pieces do nothing.
  void LightTally(const ZChar* inLight, const ZChar* inSettledLine);
  // After a new best score, the top screen's marker of the ship kind in "iAllScores" plays.
  void FlashBestScore();
  // Rank index of a score over mRankPointLevels, and the rank texts it shows.
  int32 GetRankIndex(uint32 inScore) const;
  void SetRank(uint32 inScore);
  // The four best-score members from the first local player's statistics.
  void SwitchScores();

  // The lives on inBrain's HUD ("iLives" at "lOff", "l1" .. "l3", "l3Plus"); once that frame
  // shows, its ship icons take the frame of the kind played (mLabelToUseForFlashLives).
  void UpdateLivesDisplay(ZOLocalBrain* inBrain);

  // The sprite child named inName of inParent, found by name; null when either is missing.
  static ZUVGSpriteInstanceData* FindSpriteChild(ZUVGCharacterInstanceData* inParent, const ZChar* inName);
  // The first frame of inSprite labelled inLabel; -1 without sprite or label.
  static int32 FrameOfLabel(const ZUVGSpriteInstanceData* inSprite, const ZChar* inLabel);

private:
  // The finished total in the pilot's statistics: recent score and ship, best of the kind, rank,
  // achievement, saved.
  void RecordTallyInStatistics(SkirmishLocalHumanBrain* inBrain, int32 inTotal);

public:
  ZREFL_REFLECTED_CLASS(SkirmishSurvivalGameLogic)
};

// The running game logic when it is a survival one; null otherwise.
SkirmishSurvivalGameLogic* ZFGetSurvivalGameLogic();
