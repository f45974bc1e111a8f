// Deathmatch (game type 0): two teams score by destroying ships. The goal score ends the game
// through the base's team-score check; at time-out the higher team wins, or the game is a tie.
#pragma once

#include "velmora/rules/SkirmishGameLogic.h"

#define SKIRMISHDEATHMATCHGAMELOGIC_MEMBERS(X)

class SkirmishDeathMatchGameLogic : public SkirmishGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHDEATHMATCHGAMELOGIC_MEMBERS)

  SkirmishDeathMatchGameLogic() = default;

  ZUString GetGameModeName() override;          // localised "Deathmatch"
  ZUString GetGameModeInstructions() override;  // localised "DeathmatchInstructions"
  int32 GetGameTypeIndex() override { return 0; }
  // No assault results carry into this mode; then the skirmish load.
  void PostSectorLoad() override;
  // Time-out (reason 0): the first team is best, a strictly higher score replaces it, an equal
  // one makes a tie ("TieGame", the faction passed in). Then the skirmish end.
  void HandleGameEnd(int32 inReason, ZUString inWinnerName, int32 inWinnerFaction) override;
  // The avatar's compound score.
  int64 GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID, int32 inPropertyID) override;

  ZREFL_REFLECTED_CLASS(SkirmishDeathMatchGameLogic)
};
