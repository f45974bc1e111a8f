// Assault: the rounds, the sides and their mapping onto the level, the players carried from one
// round into the next, and the winner.
#include "velmora/rules/SkirmishAssaultGameLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/net/NetManager.h"
#include "engine/net/NetRole.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/PlayerOperations.h"
#include "velmora/rules/PlayerStatistics.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/WormholeOperations.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishTurret.h"

ZREFL_DEFINE_CLASS(SkirmishAssaultGameLogic, SKIRMISHASSAULTGAMELOGIC_MEMBERS)

namespace
{
int32 UniverseRound()
{
  // Without a universe there is no carried round, so the match counts as being in its first.
  return gUniverse ? gUniverse->mAssaultRoundNumber : 0;
}

ZOAvatarLogic* AssaultAvatarLogicOf(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->mAvatarLogic)
    return nullptr;
  // The avatar holds its logic through an interface, so the class is checked on the owning object
  // before the cast. Callers get null for a logic of another kind and skip the step.
  ZOObject* owner = inAvatar->mAvatarLogic->GetInterfaceOwner();
  return owner && owner->IsOfClass(ZOAvatarLogic::sClass) ? static_cast<ZOAvatarLogic*>(owner) : nullptr;
}

void RemoveName(ZUArray<ZUString>& ioNames, const ZUString& inName)
{
  // Takes out the first match and returns at once, so the shifted indices after the removal are
  // not walked. A second entry with the same name would stay.
  for (int32 i = 0; i < ioNames.GetLength(); ++i)
    if (ioNames[i] == inName)
    {
      ioNames.RemoveAt(i);
      return;
    }
}
}  // namespace

SkirmishAssaultGameLogic* ZFGetAssaultGameLogic()
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  return logic && SkirmishAssaultGameLogic::sClass && logic->IsOfClass(SkirmishAssaultGameLogic::sClass)
             ? static_cast<SkirmishAssaultGameLogic*>(logic)
             : nullptr;
}

void SkirmishAssaultGameLogic::OnMemberVarReplicated(const ZUID& inMemberID)
{
  static const ZUID sCounts[] = {ZUID(u"mFirstRoundPointsTaken", 1), ZUID(u"mSecondRoundPointsTaken", 1)};
  static const ZUID sTimes[] = {ZUID(u"mFirstRoundTimeTaken", 1), ZUID(u"mSecondRoundTimeTaken", 1)};
  ZPInt* counts[] = {&mFirstRoundPointsTaken, &mSecondRoundPointsTaken};
  ZPFloat* times[] = {&mFirstRoundTimeTaken, &mSecondRoundTimeTaken};
  for (int32 i = 0; i < 2; ++i)
  {
    bool bad = false;
    // Just the member that arrived is tested, and it is corrected before the base class is told,
    // so later handlers see the repaired value. A negative count would distort the comparison of
    // points in DecideWinner.
    if (inMemberID == sCounts[i] && *counts[i] < 0)
    {
      *counts[i] = 0;
      bad = true;
    }
    // A time that is not a number would fail both comparisons in DecideWinner and turn a match
    // with equal points into a draw.
    if (inMemberID == sTimes[i] && !std::isfinite(*times[i]))
    {
      *times[i] = 0.0f;
      bad = true;
    }
    if (bad && ZUNetManager::sInstance)
      ZUNetManager::sInstance->CountBadPacket(u"assault result out of range");
  }
  SkirmishCapturePointGameLogic::OnMemberVarReplicated(inMemberID);
}

int32 SkirmishAssaultGameLogic::RemapFaction(int32 inFaction) const
{
  // Zero and negative values name neither side and pass through unchanged.
  if (inFaction <= 0)
    return inFaction;
  // The level is laid out with 1 as the attacker and 2 as the defender. With the sides exchanged
  // (attacking 2, defending 1) a 1 becomes 2 and a 2 becomes 1. A second pass would undo the
  // exchange, so an object must be remapped once per load.
  return inFaction == 1 ? mAttackingFaction : mDefendingFaction;
}

void SkirmishAssaultGameLogic::OnCreateReplicated()
{
  SkirmishCapturePointGameLogic::OnCreateReplicated();
  if (!ZFIsAuthority())
  {
    // The host's sides and round, as a client takes them: sides that are not the two factions
    // would map the level onto factions nobody has (a volume's colour, a turret's gun would
    // stop the program), so they are read as the level's own; a round below 0 as the first.
    const bool sides = (mAttackingFaction == 1 && mDefendingFaction == 2) ||
                       (mAttackingFaction == 2 && mDefendingFaction == 1);
    if (!sides || mCurrentRoundNumber < 0)
    {
      if (!sides)
      {
        mAttackingFaction = 1;
        mDefendingFaction = 2;
      }
      mCurrentRoundNumber = std::max(mCurrentRoundNumber, 0);
      if (ZUNetManager::sInstance)
        ZUNetManager::sInstance->CountBadPacket(u"assault sides out of range");
    }
  }
  // The faction messages of the scripts first, then the capture triggers.
  for (ZUObjectIterator<ZOSOSetFactionMessage> it(ZOSOSetFactionMessage::sClass, EOF_IsGarbage | EOF_IsTemplate);
       it.IsValid(); it.Next())
    it.GetCurrent()->mFaction = RemapFaction(it.GetCurrent()->mFaction);
  // Both trigger kinds keep the faction under the same member name but in unrelated casts, hence
  // the two branches; other triggers are left as they are.
  for (ZUObjectIterator<ZOStrudelTrigger> it(ZOStrudelTrigger::sClass, EOF_IsGarbage | EOF_IsTemplate); it.IsValid();
       it.Next())
  {
    ZOStrudelTrigger* trigger = it.GetCurrent();
    if (ZOSTPointCaptured::sClass && trigger->IsOfClass(ZOSTPointCaptured::sClass))
      static_cast<ZOSTPointCaptured*>(trigger)->mFactionsThatTrigger =
          RemapFaction(static_cast<ZOSTPointCaptured*>(trigger)->mFactionsThatTrigger);
    else if (ZOSTPointLost::sClass && trigger->IsOfClass(ZOSTPointLost::sClass))
      static_cast<ZOSTPointLost*>(trigger)->mFactionsThatTrigger =
          RemapFaction(static_cast<ZOSTPointLost*>(trigger)->mFactionsThatTrigger);
  }
  if (!gUniverse)
    return;
  for (ZOSector* sector : gUniverse->mSectors)
  {
    // The level's own objects are what needs remapping, so the transient sector is passed over.
    if (!sector || sector == gUniverse->mTransientSector)
      continue;
    for (ZEEntity* entity : sector->mEntities)
    {
      if (!entity || entity->IsAnyFlags(EOF_IsDestroyed))
        continue;
      if (SkirmishMine::sClass && entity->IsOfClass(SkirmishMine::sClass))
      {
        static_cast<SkirmishMine*>(entity)->mFaction = RemapFaction(static_cast<SkirmishMine*>(entity)->mFaction);
      }
      else if (ZECaptureVolume::sClass && entity->IsOfClass(ZECaptureVolume::sClass))
      {
        ZECaptureVolume* volume = static_cast<ZECaptureVolume*>(entity);
        // A volume holds three separate factions: who may take it, who owns it, and who may take
        // it while locked. They are remapped together, as an exchange of just some would leave a
        // volume that favours both sides.
        volume->mOnlyFactionThatCanCapture = RemapFaction(volume->mOnlyFactionThatCanCapture);
        volume->mFaction = RemapFaction(volume->mFaction);
        volume->mFactionThatCanCaptureWhenLocked = RemapFaction(volume->mFactionThatCanCaptureWhenLocked);
      }
      else if (entity->IsOfClass(ZEPlayerGenerator::sClass))
      {
        static_cast<ZEPlayerGenerator*>(entity)->mFaction =
            RemapFaction(static_cast<ZEPlayerGenerator*>(entity)->mFaction);
      }
      else if (RespawnTrigger::sClass && entity->IsOfClass(RespawnTrigger::sClass))
      {
        static_cast<RespawnTrigger*>(entity)->mFaction = RemapFaction(static_cast<RespawnTrigger*>(entity)->mFaction);
      }
      else if (entity->IsOfClass(ZEDestructibleRigidMeshEntity::sClass))
      {
        ZEDestructibleRigidMeshEntity* destructible = static_cast<ZEDestructibleRigidMeshEntity*>(entity);
        destructible->mFaction = RemapFaction(destructible->mFaction);
      }
      // This test stands outside the chain above, so a turret that also matched one of those
      // classes is read with its faction already remapped.
      if (!SkirmishTurret::sClass || !entity->IsOfClass(SkirmishTurret::sClass))
        continue;
      SkirmishTurret* turret = static_cast<SkirmishTurret*>(entity);
      const int32 guns = turret->mInventory.mItems.GetLength();
      if (guns <= 1)
        continue;
      // The faction is used directly as an index into the turret's items. Faction 2 therefore
      // needs at least three of them; with two, the valid indices are 0 and 1 and the level is
      // refused.
      if (turret->mFaction < 0 || turret->mFaction >= guns)
      {
        const ZUString text = ZUString::Format(u"SkirmishTurret '%ls' doesnt have enough guns to swap based on faction",
                                               turret->GetFullPath().GetCString());
        ZFShowMessageBox(text.GetCString(), nullptr, 0);
        ZFFatalError(u"%ls", text.GetCString());
        continue;
      }
      // The gun in use is the first entry of the active list, which may not exist yet and is then
      // added.
      if (turret->mInventory.mActiveItemIndices.IsEmpty())
        turret->mInventory.mActiveItemIndices.Append(turret->mFaction);
      else
        turret->mInventory.mActiveItemIndices[0] = turret->mFaction;
    }
  }
}

void SkirmishAssaultGameLogic::OnHostMigrated()
{
  // The skirmish hand-over first (master brain, bots, powerups, the level's members to every
  // connection).
  SkirmishCapturePointGameLogic::OnHostMigrated();
  // HandleGameEnd and TakeAssaultPoint count rounds from the universe on the authority. A client
  // that becomes the host therefore copies over the round it has been playing; without this its
  // universe could still say another one.
  if (gUniverse)
    gUniverse->mAssaultRoundNumber = mCurrentRoundNumber;
}

ZUString SkirmishAssaultGameLogic::GetGameModeName()
{
  return gIniCache.GetLocalizedString(u"Assault");
}

ZUString SkirmishAssaultGameLogic::GetGameModeInstructions()
{
  return gIniCache.GetLocalizedString(u"AssaultInstructions");
}

ZOUIScreen* SkirmishAssaultGameLogic::GetPregameMenu()
{
  // Rounds count from 0, so the menu comes up for rounds 0 and 2 and is left out for 1 and 3,
  // where the players go straight on from the round before.
  if (UniverseRound() % 2 != 0)
    return nullptr;
  return SkirmishCapturePointGameLogic::GetPregameMenu();
}

int32 SkirmishAssaultGameLogic::CreateTeams()
{
  ZFAssert(ZFIsAuthority());
  const int32 teams = SkirmishCapturePointGameLogic::CreateTeams();
  // The universe carries the round across the level load, and it is copied here before the choice
  // of sides below depends on it.
  mCurrentRoundNumber = UniverseRound();
  // The exchange starts from the sides in the template, not from this object's current ones, so
  // running it again cannot swap sides that are already swapped. Without a fitting template the
  // current values serve.
  const SkirmishAssaultGameLogic* authored =
      mTemplate && mTemplate->IsOfClass(SkirmishAssaultGameLogic::sClass)
          ? static_cast<const SkirmishAssaultGameLogic*>(mTemplate)
          : this;
  const int32 attacker = authored->mAttackingFaction;
  const int32 defender = authored->mDefendingFaction;
  mAttackingFaction = attacker;
  mDefendingFaction = defender;
  // A swap flag left by the previous round decides first. Otherwise the sides can change in round
  // 0 alone: mFirstAttacker 1 forces the exchange, 2 leaves it to chance, and other values keep
  // the sides as authored.
  bool exchange = false;
  if (gUniverse && gUniverse->mSwapAssaultFactions)
    exchange = true;
  else if (mCurrentRoundNumber == 0)
    exchange = mFirstAttacker == 1 || (mFirstAttacker == 2 && ZFRand() % 2 != 0);
  if (exchange)
  {
    mAttackingFaction = defender;
    mDefendingFaction = attacker;
  }
  return teams;
}

void SkirmishAssaultGameLogic::PostSectorLoad()
{
  // In a later round the bots come back from the participant list below, so the default counts are
  // set to 0; otherwise fresh bots could join on top of the returning ones.
  if (gUniverse && gUniverse->mAssaultRoundNumber != 0)
  {
    mDefaultCoopBotCount = 0;
    mDefaultSPBotCount = 0;
    // A lobby choice this level does not list keeps the level's duration.
    const int32 option = gUniverse->mGameOptions.GetLength() > 3 ? gUniverse->mGameOptions[3].mIndex : 0;
    // The index is checked against the level's own list because the option comes from the lobby
    // and the number of start times from the level.
    if (option >= 0 && option < mAssaultStartTimes.GetLength())
      mGameDuration = mAssaultStartTimes[option];
  }
  else if (gUniverse)
  {
    // Round 0 opens a new match, so nobody recorded in an earlier one may be restored into it.
    gUniverse->mAssaultParticipants.Clear();
  }
  // The capture-point load would empty the participants: the skirmish one runs instead.
  SkirmishGameLogic::PostSectorLoad();
  if (!gUniverse || gIsEditor)
    return;

  // The loop runs over its own copy, so nothing that spawning or team changes do to the universe's
  // list can disturb it.
  const ZUArray<ZCAssaultParticipant> participants = gUniverse->mAssaultParticipants;
  for (int32 i = participants.GetLength() - 1; i >= 0; --i)
  {
    const ZCAssaultParticipant& participant = participants[i];
    ZOAvatar* avatar = nullptr;
    if (participant.mIsBot)
    {
      // A faction outside the teams gets no team.
      ZOTeam* team = participant.mFaction >= 1 && participant.mFaction <= mTeams.GetLength()
                         ? mTeams[participant.mFaction - 1]
                         : nullptr;
      // Teams are stored from index 0 while factions start at 1, so faction 2 is given mTeams[1].
      avatar = SpawnAvatar(true, true, team);
      if (avatar)
      {
        if (ZOAvatarLogic* logic = AssaultAvatarLogicOf(avatar))
          logic->SetPlayerName(participant.mPlayerName);
        if (mMasterBrain)
        {
          // The name is taken out of the pool it came from, so that a bot added later is not given
          // the name of one that has returned.
          RemoveName(participant.mFaction == 1 ? mMasterBrain->mAvailableArvBotNames
                                               : mMasterBrain->mAvailableKetBotNames,
                     participant.mPlayerName);
          if (avatar->mBrain)
          {
            ZOObject* brain = avatar->mBrain->GetInterfaceOwner();
            // The master brain keeps its own list of bot brains. A restored bot is entered in it
            // here, and a brain of another class is left out.
            if (ZFIsOfClass(brain, SkirmishLocalAIBrain::sClass))
              mMasterBrain->mAIBrains.Append(static_cast<SkirmishLocalAIBrain*>(brain));
          }
        }
      }
    }
    else
    {
      // A human is not spawned but looked up by name among the avatars already present, from the
      // newest entry back. An avatar still carrying the joining name is passed over, even if a
      // participant was recorded under it.
      for (int32 a = gUniverse->mAvatars.GetLength() - 1; a >= 0 && !avatar; --a)
      {
        ZOAvatar* candidate = gUniverse->mAvatars[a];
        if (candidate && candidate->mPlayerName == participant.mPlayerName &&
            !(candidate->mPlayerName == kPlayerJoiningName))
          avatar = candidate;
      }
      // Players keep their faction between rounds; it is the roles of the factions that change.
      // Someone who came back on the other team is moved before the scores are written, so
      // whatever the move does to them is overwritten below.
      if (avatar && avatar->mFaction != participant.mFaction)
        if (ZOAvatarLogic* logic = AssaultAvatarLogicOf(avatar))
          logic->SwitchTeams(1);
    }
    // A participant who has not come back, or a bot that could not be spawned, is dropped without
    // affecting the others.
    if (!avatar)
      continue;
    avatar->mCompoundScore = participant.mCompoundScore;
    avatar->mScore = participant.mScore;
    avatar->mAssists = participant.mAssists;
    if (SkirmishAvatar::sClass && avatar->IsOfClass(SkirmishAvatar::sClass))
      static_cast<SkirmishAvatar*>(avatar)->mPointsCaptured = participant.mPointsCaptured;
    avatar->mDeaths = participant.mDeaths;
    // The values were set directly on the avatar, so the host has to send them out for clients to
    // show the carried scores.
    if (ZFIsHost())
      for (const ZChar* member : {u"mCompoundScore", u"mScore", u"mAssists", u"mPointsCaptured", u"mDeaths"})
        avatar->ReplicateMemberVar(ZUID(member, 1), true);
  }
}

void SkirmishAssaultGameLogic::StartGame()
{
  SkirmishCapturePointGameLogic::StartGame();
  if (gUniverse)
  {
    // Stored after the base class has started the game, so any change it makes to the duration is
    // included.
    gUniverse->mGameDurationCache = mGameDuration;
    gUniverse->mGameDurationIncreaseValueCache = mGameDurationIncreaseValue;
  }
}

void SkirmishAssaultGameLogic::HandlePointCaptured(ZEEntity* inVolume)
{
  SkirmishCapturePointGameLogic::HandlePointCaptured(inVolume);
  const ZChar* points = nullptr;
  const ZChar* time = nullptr;
  // The result goes to the round in mCurrentRoundNumber. From the third round on nothing is
  // recorded, and points stays null so that nothing is sent.
  if (mCurrentRoundNumber == 0)
  {
    mFirstRoundPointsTaken += 1;
    // Overwritten at each capture, so the time is that of the latest one: captures at 120 and 300
    // seconds leave 2 points and a time of 300.
    mFirstRoundTimeTaken = mGameTime;
    points = u"mFirstRoundPointsTaken";
    time = u"mFirstRoundTimeTaken";
  }
  else if (mCurrentRoundNumber == 1)
  {
    mSecondRoundPointsTaken += 1;
    mSecondRoundTimeTaken = mGameTime;
    points = u"mSecondRoundPointsTaken";
    time = u"mSecondRoundTimeTaken";
  }
  if (points && ZFIsHost())
  {
    ReplicateMemberVar(ZUID(points, 1), true);
    ReplicateMemberVar(ZUID(time, 1), true);
  }
}

void SkirmishAssaultGameLogic::TakeAssaultPoint()
{
  // Keyed on the universe's round: the one being played on the authority.
  const int32 saved = mCurrentRoundNumber;
  // HandlePointCaptured looks at mCurrentRoundNumber, so the member is replaced for the length of
  // the call and then put back. Every round after the first is entered as the second.
  mCurrentRoundNumber = UniverseRound() == 0 ? 0 : 1;
  HandlePointCaptured(nullptr);
  mCurrentRoundNumber = saved;
}

int32 SkirmishAssaultGameLogic::DecideWinner() const
{
  // Points come first and time breaks a tie. Three points at 400 seconds against three at 350
  // gives 2, because the second round was faster; 3 points against 2 gives 1 whatever the times.
  // Equal points and equal times give 0, a draw.
  if (mFirstRoundPointsTaken == mSecondRoundPointsTaken)
  {
    if (mSecondRoundTimeTaken < mFirstRoundTimeTaken)
      return 2;
    if (mSecondRoundTimeTaken > mFirstRoundTimeTaken)
      return 1;
    return 0;
  }
  return mFirstRoundPointsTaken > mSecondRoundPointsTaken ? 1 : 2;
}

void SkirmishAssaultGameLogic::HandleGameEnd(int32 inReason, ZUString inWinnerName, int32 inWinnerFaction)
{
  (void)inWinnerFaction;
  // The end runs once: a second call (the base only logs it) changes no round.
  const bool running = mGameStage == 1;
  bool anotherRound = false;
  if (running && ZFIsAuthority() && gUniverse)
  {
    // Everyone who did damage to the final point gets a capture, not just whoever finished it.
    // This happens before the participants are recorded further down, so the extra point is
    // carried into the next round.
    if (inReason == 2)
    {
      for (ZOAvatar* avatar : gUniverse->mAvatars)
      {
        if (!avatar || !SkirmishAvatar::sClass || !avatar->IsOfClass(SkirmishAvatar::sClass))
          continue;
        SkirmishAvatar* skirmish = static_cast<SkirmishAvatar*>(avatar);
        if (!(skirmish->mDamageDealtToFinalPoint > 0.0f))
          continue;
        skirmish->mPointsCaptured += 1;
        if (ZFIsHost())
          skirmish->ReplicateMemberVar(ZUID(u"mPointsCaptured", 1), true);
        if (SkirmishLocalHumanBrain* pilot = ZFGetLocalHumanBrainOf(skirmish))
          pilot->CountCapture();
      }
    }
    // The universe moves on to the next round while mCurrentRoundNumber keeps the one that just
    // ended; the choice of winner below relies on that. With two rounds to play, 0 becomes 1 and
    // another round follows, then 1 becomes 2 and the match is over.
    gUniverse->mAssaultRoundNumber += 1;
    anotherRound = gUniverse->mAssaultRoundNumber < mRoundsToPlay;
    if (anotherRound)
    {
      mGameEndedMenu = mHostRoundEndedMenu;
      const SkirmishAssaultGameLogic* authored =
          mTemplate && mTemplate->IsOfClass(SkirmishAssaultGameLogic::sClass)
              ? static_cast<const SkirmishAssaultGameLogic*>(mTemplate)
              : nullptr;
      const int32 authoredAttacker = authored ? authored->mAttackingFaction : mAttackingFaction;
      // The flag asks CreateTeams for the opposite of what was just played. If the authored
      // attacker attacked, it is 1 and the next round is exchanged; if a draw of lots had already
      // exchanged the sides, it is 0 and the next round uses the authored ones.
      gUniverse->mSwapAssaultFactions = mAttackingFaction == authoredAttacker ? 1 : 0;
      // Kept in the universe so that the last round can fetch these figures and compare them with
      // its own.
      gUniverse->mAssaultFirstRoundPointsTaken = mFirstRoundPointsTaken;
      gUniverse->mAssaultFirstRoundTime = mFirstRoundTimeTaken;
      if (ZFIsHost())
      {
        ReplicateMemberVar(ZUID(u"mFirstRoundPointsTaken", 1), true);
        ReplicateMemberVar(ZUID(u"mFirstRoundTimeTaken", 1), true);
      }
    }
    else
    {
      // Reset at the end of the match, so the next one starts in round 0 with no exchange pending.
      gUniverse->mAssaultRoundNumber = 0;
      gUniverse->mSwapAssaultFactions = 0;
      // The first round's figures must be back in place before DecideWinner runs below, or the
      // second round would be compared with whatever this object holds.
      mFirstRoundPointsTaken = gUniverse->mAssaultFirstRoundPointsTaken;
      mFirstRoundTimeTaken = gUniverse->mAssaultFirstRoundTime;
      if (ZFIsHost())
        for (const ZChar* member : {u"mFirstRoundPointsTaken", u"mFirstRoundTimeTaken", u"mSecondRoundPointsTaken",
                                    u"mSecondRoundTimeTaken"})
          ReplicateMemberVar(ZUID(member, 1), true);
    }
  }
  else if (running && gUniverse && int64(mCurrentRoundNumber) + 1 < mRoundsToPlay)
  {
    // A client reaches this branch because it lacks authority, and works from its own copy of the
    // round number. The sum is widened to 64 bits so that a very large number cannot overflow. It
    // gets the client's menu, as the host alone moves the match on.
    gUniverse->mAssaultFirstRoundPointsTaken = mFirstRoundPointsTaken;
    gUniverse->mAssaultFirstRoundTime = mFirstRoundTimeTaken;
    mGameEndedMenu = mClientRoundEndedMenu;
  }

  // After the first round there is nothing to compare yet, so no winner is passed on.
  const int32 winner = mCurrentRoundNumber == 0 ? 0 : DecideWinner();
  // The rounds decide the winner, whatever ended the last one: the results name that side (a
  // client has the name the host picked).
  if (running && winner > 0 && ZFIsAuthority())
    if (ZOTeam* team = FindTeamByFaction(winner))
      inWinnerName = team->mTeamName;
  SkirmishCapturePointGameLogic::HandleGameEnd(inReason, inWinnerName, winner);
  if (!running || !gUniverse)
    return;

  if (anotherRound)
  {
    // The list is filled after the base class has ended the game, so scores it may still change
    // are recorded in their final state. PostSectorLoad reads it back in the next round.
    gUniverse->mAssaultParticipants.Clear();
    // Bots return through the participant list, so none are requested separately.
    gUniverse->mNumberOfBotsToSpawn = 0;
    for (ZOTeam* team : mTeams)
    {
      if (!team)
        continue;
      for (ZOAvatar* member : team->mMembers)
      {
        // Decoys are not players and would otherwise come back as full bots with a score of their
        // own.
        if (!member || ZFIsDecoyBot(member))
          continue;
        ZCAssaultParticipant participant;
        participant.mPlayerName = member->mPlayerName;
        participant.mFaction = member->mFaction;
        participant.mCompoundScore = member->mCompoundScore;
        participant.mScore = member->mScore;
        participant.mAssists = member->mAssists;
        participant.mPointsCaptured = SkirmishAvatar::sClass && member->IsOfClass(SkirmishAvatar::sClass)
                                          ? static_cast<SkirmishAvatar*>(member)->mPointsCaptured
                                          : 0;
        participant.mDeaths = member->mDeaths;
        // This flag decides in PostSectorLoad whether the participant is spawned anew or looked up
        // among the avatars present.
        participant.mIsBot = member->IsAIControlled() ? 1 : 0;
        gUniverse->mAssaultParticipants.Append(participant);
      }
    }
  }
  // On the authority the round has already been raised, so 1 means that the first round has just
  // ended with another to come; after the last round it is back at 0 and no countdown starts. The
  // walk covers all open screens from the top down, since any of them may hold the timer.
  if (gUniverse->mAssaultRoundNumber == 1 && gWindowManager && gWindowManager->mMainWindow)
  {
    ZURenderView* view = gWindowManager->mMainWindow;
    for (ZOUIScreen* screen = view->GetTopScreen(); screen; screen = view->GetScreenBelow(screen))
      screen->FireCommanderTriggers(ZUString(u"STARTASSAULTSWITCHTEAMSTIMER"));
  }
}

int SkirmishAssaultGameLogic::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  if (!inPath || ZFStrICmp(inPath, u"SwitchSidesIn") != 0)
    return SkirmishCapturePointGameLogic::GetMemberVarAsString(inPath, outValue);
  // Seconds still to wait, rounded up; a value a script set out of range shows as 0.
  const float left = mTimeUntilAutoSwitchSides;
  // A remaining time of 2.3 shows as 3, so the display reaches 0 when the wait is really over. The
  // bounds also turn away a value that is not a number, as both comparisons fail for it, and keep
  // the conversion within range.
  const int32 seconds = left > 0.0f && left < 1.0e6f ? static_cast<int32>(std::ceil(left)) : 0;
  outValue = ZUString::Format(u"%d", seconds);
  return 1;
}

int64 SkirmishAssaultGameLogic::GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID,
                                                           int32 inPropertyID)
{
  (void)inScoreboardID;
  (void)inPropertyID;
  // Every property and scoreboard is answered with the compound score, so all columns order the
  // players alike.
  return ZFCompoundScoreOf(inAvatar);
}
