// The capture-point and ticketed modes: their identity, load, start, tick and end.
#include "velmora/rules/SkirmishCapturePointGameLogic.h"

#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/io/IniCache.h"
#include "velmora/objects/CaptureVolume.h"

// Builds two volume-capture modes on the shared skirmish rules. The plain mode drops players
// carried over from assault before the base load. The ticketed mode uses each team's mScore as a
// countdown: StartGame fills it, Tick checks and sends it at intervals on the authority, and
// OnTeamScoreChanged turns an empty count into the end of the game.
ZREFL_DEFINE_CLASS(SkirmishCapturePointGameLogic, SKIRMISHCAPTUREPOINTGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishTicketedCapturePointGameLogic, SKIRMISHTICKETEDCAPTUREPOINTGAMELOGIC_MEMBERS)

int64 ZFCompoundScoreOf(ZOAvatar* inAvatar)
{
  return inAvatar ? static_cast<int64>(inAvatar->mCompoundScore) : 0;
}

ZUString SkirmishCapturePointGameLogic::GetGameModeName()
{
  return gIniCache.GetLocalizedString(u"Conquest");
}

ZUString SkirmishCapturePointGameLogic::GetGameModeInstructions()
{
  return gIniCache.GetLocalizedString(u"ConquestInstructions");
}

void SkirmishCapturePointGameLogic::PostSectorLoad()
{
  if (gUniverse)
    gUniverse->mAssaultParticipants.Clear();
  SkirmishGameLogic::PostSectorLoad();
}

int64 SkirmishCapturePointGameLogic::GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID,
                                                                int32 inPropertyID)
{
  (void)inScoreboardID;
  (void)inPropertyID;
  return ZFCompoundScoreOf(inAvatar);
}

void SkirmishTicketedCapturePointGameLogic::StartGame()
{
  if (ZFIsAuthority())
  {
    for (ZOTeam* team : mTeams)
    {
      if (!team)
        continue;
      team->mScore = mTicketsToStartWith;
      // While this flag is set, the team's score stands for its pilots' sum, which would hide the
      // tickets.
      team->mIsScoreSumOfPlayers = 0;
      if (ZFIsHost())
        team->ReplicateMemberVar(ZUID(u"mIsScoreSumOfPlayers", 1), true);
    }
  }
  SkirmishGameLogic::StartGame();
}

void SkirmishTicketedCapturePointGameLogic::Tick()
{
  SkirmishGameLogic::Tick();
  // With an interval of 2 and a check at match time 10.5, the next check falls in the first tick
  // after 12.5.
  if (!ZFIsAuthority() || ZFIsGamePaused() || !mIsTimeRunning || !(mTimeToNextTicketReplicate < mGameTime))
    return;
  mTimeToNextTicketReplicate = mGameTime + mTimeBetweenTicketReplication;
  // The check may end the game: walk a copy of the list.
  ZUArray<ZOTeam*> teams = mTeams;
  for (ZOTeam* team : teams)
  {
    if (!team)
      continue;
    // Teams are checked in list order, so when two run out together the earlier one is reported as
    // the loser first.
    OnTeamScoreChanged(team);
    if (ZFIsHost())
      team->ReplicateMemberVar(ZUID(u"mScore", 1), true);
  }
}

void SkirmishTicketedCapturePointGameLogic::OnTeamScoreChanged(ZOTeam* inTeam)
{
  // A fraction still counts: 0.4 tickets keep a team in the game, while exactly 0 loses it.
  if (!inTeam || inTeam->mScore > 0.0f)
    return;
  const int32 winner = ZFOtherFaction(inTeam->mFaction);
  const ZOTeam* winners = FindTeamByFaction(winner);
  HandleGameEnd(2, winners ? winners->mTeamName : ZUString(), winner);
}

int64 SkirmishTicketedCapturePointGameLogic::GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID,
                                                                        int32 inPropertyID)
{
  (void)inScoreboardID;
  (void)inPropertyID;
  return ZFCompoundScoreOf(inAvatar);
}
