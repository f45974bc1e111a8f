// Assault (game type 2): one faction attacks the level's capture volumes and assault targets
// while the other defends, for a fixed time; then the sector is loaded again with the sides
// exchanged for the next round. The level is authored from the attacker's side (faction 1 the
// attacker, 2 the defender); the mode maps its objects onto the round's real factions when the
// logic is created. The round number, the first round's result, the side switch and the players
// with their scores (mAssaultParticipants) live in the universe, which outlives the reload. The
// winner: more points taken; equal points, the round that took its last point sooner.
//
// A client takes replicated counts below 0 and times that are not finite as 0 (counted as bad).
#pragma once

#include "velmora/rules/SkirmishCapturePointGameLogic.h"

#define SKIRMISHASSAULTGAMELOGIC_MEMBERS(X)                                        \
  X(Member, ZPInt, mRoundsToPlay, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, ZPInt, mFirstAttacker, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, ZOUIScreen*, mHostRoundEndedMenu, ZREFL_CLASS(ZOUIScreen), 0x0)        \
  X(Member, ZOUIScreen*, mClientRoundEndedMenu, ZREFL_CLASS(ZOUIScreen), 0x0)      \
  X(Member, ZPFloat, mTimeUntilAutoSwitchSides, ZREFL_PRIM(Float), 0x0)            \
  X(Member, ZPInt, mCurrentRoundNumber, ZREFL_PRIM(Int), 0x10)                     \
  X(Member, ZPInt, mAttackingFaction, ZREFL_PRIM(Int), 0x10)                       \
  X(Member, ZPInt, mDefendingFaction, ZREFL_PRIM(Int), 0x10)                       \
  X(Member, ZPInt, mFirstRoundPointsTaken, ZREFL_PRIM(Int), 0x18)                  \
  X(Member, ZPFloat, mFirstRoundTimeTaken, ZREFL_PRIM(Float), 0x18)                \
  X(Member, ZPInt, mSecondRoundPointsTaken, ZREFL_PRIM(Int), 0x18)                 \
  X(Member, ZPFloat, mSecondRoundTimeTaken, ZREFL_PRIM(Float), 0x18)

class SkirmishAssaultGameLogic : public SkirmishCapturePointGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHASSAULTGAMELOGIC_MEMBERS)

  SkirmishAssaultGameLogic() = default;

  // A client's check of the replicated counts and times; then the skirmish version.
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // The skirmish version, then the level's factions mapped onto this round's sides.
  void OnCreateReplicated() override;
  // This machine became the host: the skirmish hand-over, then the universe plays this logic's
  // round, so the round's end counts on from it (a client's universe never counted rounds).
  void OnHostMigrated() override;
  ZUString GetGameModeName() override;          // localised "Assault"
  ZUString GetGameModeInstructions() override;  // localised "AssaultInstructions"
  int32 GetGameTypeIndex() override { return 2; }
  // None in an odd round; otherwise the base's.
  ZOUIScreen* GetPregameMenu() override;
  // Later rounds: no default bots and the round's duration; the skirmish load; then the players
  // of the last round come back with their scores, from the last to the first.
  void PostSectorLoad() override;
  // Authority: the teams, the round number and this round's sides.
  int32 CreateTeams() override;
  // The base, then the duration and its increase kept in the universe for the next round.
  void StartGame() override;
  // Round results, the next round's set-up or the final winner; then the skirmish end.
  void HandleGameEnd(int32 inReason, ZUString inWinnerName, int32 inWinnerFaction) override;
  // The skirmish version, then the round's point and its time.
  void HandlePointCaptured(ZEEntity* inVolume) override;
  int64 GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID, int32 inPropertyID) override;
  // "SwitchSidesIn": the round-over countdown (mTimeUntilAutoSwitchSides) in whole seconds, as
  // the screen shows it; everything else the skirmish version.
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;

  // A goal destroyed: a point for the round the universe is playing.
  void TakeAssaultPoint();
  // The level value inFaction on this round's sides: 1 the attacker, other positive values the
  // defender, 0 and below unchanged.
  int32 RemapFaction(int32 inFaction) const;
  // The winner of the last round from both rounds' points and times.
  int32 DecideWinner() const;

  ZREFL_REFLECTED_CLASS(SkirmishAssaultGameLogic)
};

// The running game logic when it is an assault one; null otherwise.
SkirmishAssaultGameLogic* ZFGetAssaultGameLogic();
