// Deathmatch: the mode's identity, its load and the winner at time-out.
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"

#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/io/IniCache.h"

// Gives the kill match its names and score column, and settles the winner when time runs out.
// Loading first empties the list of assault players, then follows the base load. At the end of the
// game the authority compares the team scores and passes the result on to the base, which does the
// actual ending.
ZREFL_DEFINE_CLASS(SkirmishDeathMatchGameLogic, SKIRMISHDEATHMATCHGAMELOGIC_MEMBERS)

ZUString SkirmishDeathMatchGameLogic::GetGameModeName()
{
  return gIniCache.GetLocalizedString(u"Deathmatch");
}

ZUString SkirmishDeathMatchGameLogic::GetGameModeInstructions()
{
  return gIniCache.GetLocalizedString(u"DeathmatchInstructions");
}

void SkirmishDeathMatchGameLogic::PostSectorLoad()
{
  if (gUniverse)
    gUniverse->mAssaultParticipants.Clear();
  SkirmishGameLogic::PostSectorLoad();
}

void SkirmishDeathMatchGameLogic::HandleGameEnd(int32 inReason, ZUString inWinnerName, int32 inWinnerFaction)
{
  // A client has the winner the host picked (replicated before the reason).
  if (inReason == 0 && ZFIsAuthority() && !mTeams.IsEmpty())
  {
    ZOTeam* best = nullptr;
    bool tie = false;
    // Scores of 40 and 35 leave the first team best; 35 and 40 replace it with the second; 40 and
    // 40 stop the walk as a tie.
    for (ZOTeam* team : mTeams)
    {
      if (!team)
        continue;
      if (!best || team->mScore > best->mScore)
      {
        best = team;
      }
      else if (team->mScore == best->mScore)
      {
        tie = true;
        break;
      }
    }
    if (tie)
    {
      inWinnerName = gIniCache.GetLocalizedString(u"TieGame");
    }
    else if (best)
    {
      inWinnerName = best->mTeamName;
      inWinnerFaction = best->mFaction;
    }
  }
  // Other end reasons, and a client's call, arrive here with their winner unchanged.
  SkirmishGameLogic::HandleGameEnd(inReason, inWinnerName, inWinnerFaction);
}

int64 SkirmishDeathMatchGameLogic::GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID,
                                                              int32 inPropertyID)
{
  (void)inScoreboardID;
  (void)inPropertyID;
  return inAvatar ? static_cast<int64>(inAvatar->mCompoundScore) : 0;
}
