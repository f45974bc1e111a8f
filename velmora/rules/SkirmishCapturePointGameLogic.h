// The two modes built on capture volumes. Capture point (game type 1, "Conquest"): teams score
// by capturing volumes; the points go to the capturing players and the goals are the base's.
// Ticketed capture point (derived from the skirmish logic, not from capture point, so it answers
// game type 0 and the base's names): each team's mScore holds its tickets; every volume a team
// controls drains the other team's (the volumes do the draining on every machine, so clients see
// smooth counts); the authority checks and replicates the counts every
// mTimeBetweenTicketReplication seconds, and the first team with none left loses.
#pragma once

#include "velmora/rules/SkirmishGameLogic.h"

#define SKIRMISHCAPTUREPOINTGAMELOGIC_MEMBERS(X)

class SkirmishCapturePointGameLogic : public SkirmishGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHCAPTUREPOINTGAMELOGIC_MEMBERS)

  SkirmishCapturePointGameLogic() = default;

  ZUString GetGameModeName() override;          // localised "Conquest"
  ZUString GetGameModeInstructions() override;  // localised "ConquestInstructions"
  int32 GetGameTypeIndex() override { return 1; }
  // No assault results carry into this mode; then the skirmish load.
  void PostSectorLoad() override;
  // The avatar's compound score.
  int64 GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID, int32 inPropertyID) override;

  ZREFL_REFLECTED_CLASS(SkirmishCapturePointGameLogic)
};

#define SKIRMISHTICKETEDCAPTUREPOINTGAMELOGIC_MEMBERS(X)                   \
  X(Member, ZPFloat, mTicketsToStartWith, ZREFL_PRIM(Float), 0x0)           \
  X(Member, ZPFloat, mTimeBetweenTicketReplication, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mTimeToNextTicketReplicate, ZREFL_PRIM(Float), 0x0)

class SkirmishTicketedCapturePointGameLogic : public SkirmishGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHTICKETEDCAPTUREPOINTGAMELOGIC_MEMBERS)

  SkirmishTicketedCapturePointGameLogic() = default;

  // Authority: every team starts with the tickets, its score no longer the players' sum (the
  // host tells the clients so); then the base start.
  void StartGame() override;
  // The skirmish tick, then the authority's periodic ticket check and replication.
  void Tick() override;
  // No tickets left: the game ends (reason 2) for the other faction, named by its team ("" when
  // that team is missing).
  void OnTeamScoreChanged(ZOTeam* inTeam) override;
  // The avatar's compound score.
  int64 GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID, int32 inPropertyID) override;

  ZREFL_REFLECTED_CLASS(SkirmishTicketedCapturePointGameLogic)
};

// The avatar's compound score (0 without one): the leaderboard score of the capture modes.
int64 ZFCompoundScoreOf(ZOAvatar* inAvatar);
