// The bot coordinator: roster, names, ticks, state shares.
#include "velmora/bots/SkirmishAIMasterBrain.h"

#include <cmath>

#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

// Keeps the roster of bots in mAIBrains and shares names, frame time and tasks among them. AddBot
// gets an avatar from the game logic and hands its brain to RegisterBot, which takes a name from
// the faction's pool; RemoveBot returns the name and takes the avatar out of the game. The pools
// must be filled by InitBotNames before a bot of faction 1 or 2 needs a name, as an empty pool is
// a fatal error. Updates and deaths can change the roster, so the loops that cause them walk a
// copy.
ZREFL_DEFINE_CLASS(SkirmishAIMasterBrain, SKIRMISHAIMASTERBRAIN_MEMBERS)

int32 SkirmishAIMasterBrain::sAddBotCalls = 0;
// Counts calls, not removals: a call for a bot that is not on the roster raises it as well.
int32 SkirmishAIMasterBrain::sRemoveBotCalls = 0;
ZOAvatar* SkirmishAIMasterBrain::sLastRemovedBot = nullptr;

namespace
{
void FillPool(ZUArray<ZUString>& outPool, const ZChar* inSection, const ZUString& inTag)
{
  // A missing section leaves the pool empty without a message; it shows only when RegisterBot
  // wants a name. The tag is joined on without a space, so "Vex" and "-AI" give "Vex-AI".
  const ZUIniSection* section = gIniCache.FindSection(u"Config", inSection);
  if (!section)
    return;
  for (int32 i = 0; i < section->mValues.GetLength(); ++i)
    outPool.Append(ZUString::Format(u"%ls%ls", section->mValues[i].mValue.GetCString(), inTag.GetCString()));
}

// Halves go up: round(2.5) is 3.
int32 RoundHalfUp(float inValue)
{
  return static_cast<int32>(std::floor(inValue + 0.5f));
}
}  // namespace

void SkirmishAIMasterBrain::InitBotNames()
{
  // Emptied first, because FillPool appends and a second call would otherwise list each name
  // twice.
  mAvailableArvBotNames.Clear();
  mAvailableKetBotNames.Clear();
  const ZUString tag = gIniCache.GetLocalizedString(u"AITag");
  FillPool(mAvailableArvBotNames, u"ArvBotNames", tag);
  FillPool(mAvailableKetBotNames, u"KetBotNames", tag);
}

SkirmishLocalAIBrain* SkirmishAIMasterBrain::FindBot(const ZOAvatar* inAvatar) const
{
  // The test of inAvatar keeps a null argument from matching a brain whose own mAvatar is null.
  for (int32 i = 0; i < mAIBrains.GetLength(); ++i)
    if (mAIBrains[i] && inAvatar && mAIBrains[i]->mAvatar == inAvatar)
      return mAIBrains[i];
  return nullptr;
}

int32 SkirmishAIMasterBrain::AddBot()
{
  ++sAddBotCalls;
  // The result is the number of bots added, 0 or 1; bots switched off in the configuration count
  // as 0 without a message.
  if (gIniCache.GetInt(u"Config", u"GameLogic", u"NoBots", 0) == 1)
    return 0;
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  ZOAvatar* avatar = logic ? logic->SpawnAvatar(true, true, nullptr) : nullptr;
  if (!avatar)
  {
    ZFPrintf(gTextWriter, u"AddBot: no avatar was spawned for the bot");
    return 0;
  }
  SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(avatar);
  if (!brain)
  {
    // A bot without its brain would never fly nor leave: it goes at once.
    ZFPrintf(gTextWriter, u"AddBot: the bot's avatar has no bot brain; it is removed");
    avatar->mRemoveMeFromAvatarList = 1;
    if (ZFIsHost())
      avatar->ReplicateMemberVar(ZUID(u"mRemoveMeFromAvatarList", 1), true);
    avatar->RemoveFromGame();
    return 0;
  }
  return RegisterBot(brain);
}

int32 SkirmishAIMasterBrain::RegisterBot(SkirmishLocalAIBrain* inBrain)
{
  if (!inBrain)
    return 0;
  // Twice on the roster would tick the bot twice a frame and take two names.
  if (mAIBrains.Contains(inBrain))
    return 1;
  ZOAvatar* avatar = inBrain->mAvatar;
  // A decoy draws no name here, and RemoveBot for the same reason gives none back for it.
  if (!inBrain->IsDecoy())
  {
    ZUString name;
    const int32 state = inBrain->mCurrentState;
    const bool unnamed = state == ESBS_PlayerAttack || state == ESBS_PlatformAttack || state == ESBS_HubAttack;
    const int32 faction = avatar ? avatar->mFaction : 0;
    // Bots in the three special attack states, and those of other factions, have no pool and are
    // given an empty name.
    ZUArray<ZUString>* pool =
        unnamed ? nullptr : faction == 1 ? &mAvailableArvBotNames : faction == 2 ? &mAvailableKetBotNames : nullptr;
    if (pool)
    {
      if (pool->GetLength() == 0)
      {
        ZFShowMessage(u"There aren't enough bot names");
        ZFFatalError(u"There aren't enough bot names");
      }
      else
      {
        const int32 index = ZFRand() % pool->GetLength();
        name = (*pool)[index];
        // The drawn name leaves the pool while the bot is on the roster, so no other bot can draw
        // that entry.
        pool->RemoveAt(index);
      }
    }
    if (avatar && avatar->mAvatarLogic)
      avatar->mAvatarLogic->SetPlayerName(name);
  }
  mAIBrains.Append(inBrain);
  return 1;
}

void SkirmishAIMasterBrain::RemoveBot(SkirmishLocalAIBrain* inBrain)
{
  ++sRemoveBotCalls;
  sLastRemovedBot = inBrain ? inBrain->mAvatar : nullptr;
  const int32 index = inBrain ? mAIBrains.Find(inBrain) : -1;
  // A second removal of the same bot stops here, before its name could go back into the pool
  // twice.
  if (index < 0)
    return;
  ZOAvatar* avatar = inBrain->mAvatar;
  // Bots registered without a name must not put an empty one into the pool for a later bot to
  // draw.
  if (!inBrain->IsDecoy() && avatar && avatar->mPlayerName.GetStringLength() > 0)
  {
    if (avatar->mFaction == 1)
      mAvailableArvBotNames.Append(avatar->mPlayerName);
    else if (avatar->mFaction == 2)
      mAvailableKetBotNames.Append(avatar->mPlayerName);
  }
  // Off the roster before the avatar goes, so a call that comes back here during RemoveFromGame
  // finds nothing left to remove.
  mAIBrains.RemoveAt(index);
  if (!avatar)
    return;
  avatar->mRemoveMeFromAvatarList = 1;
  if (ZFIsHost())
    avatar->ReplicateMemberVar(ZUID(u"mRemoveMeFromAvatarList", 1), true);
  avatar->RemoveFromGame();
}

void SkirmishAIMasterBrain::RemoveBot(ZOAvatar* inBotAvatar)
{
  if (SkirmishLocalAIBrain* brain = inBotAvatar ? ZFGetSkirmishLocalAIBrain(inBotAvatar) : nullptr)
  {
    RemoveBot(brain);
    // The overload just called has already counted this removal; going on would count it twice.
    return;
  }
  ++sRemoveBotCalls;
  sLastRemovedBot = inBotAvatar;
}

int32 SkirmishAIMasterBrain::Tick()
{
  const int32 count = mAIBrains.GetLength();
  if (count > 0)
  {
    // Removals may have left the index past the end. With three bots the turns run 0, 1, 2, then 3
    // is out of range and starts again at 0.
    if (mNextBrainToTick < 0 || mNextBrainToTick >= count)
      mNextBrainToTick = 0;
    if (SkirmishLocalAIBrain* brain = mAIBrains[mNextBrainToTick])
      brain->TickController();
    ++mNextBrainToTick;
  }
  // A bot's update may remove it or another bot: the frame's bots are those listed now, each
  // updated once unless it left before its turn.
  ZUArray<SkirmishLocalAIBrain*> brains;
  brains.Copy(mAIBrains);
  for (int32 i = 0; i < brains.GetLength(); ++i)
    if (brains[i] && mAIBrains.Contains(brains[i]))
      brains[i]->UpdateAvatarNetStats();
  return mAIBrains.GetLength();
}

void SkirmishAIMasterBrain::KillAllBots()
{
  // A death may change the roster: walk a copy, checking each bot is still registered.
  ZUArray<SkirmishLocalAIBrain*> brains;
  brains.Copy(mAIBrains);
  for (int32 i = brains.GetLength() - 1; i >= 0; --i)
  {
    SkirmishLocalAIBrain* brain = brains[i];
    if (!brain || !mAIBrains.Contains(brain))
      continue;
    ZEEntity* entity = brain->mAvatar ? brain->mAvatar->mMainEntity : nullptr;
    // One more than the current health, so a ship with 100 takes 101. The bots stay registered;
    // their own updates then decide between respawning and leaving.
    if (entity)
      entity->TakeDamage(entity->mHealth + 1.0f, nullptr);
  }
}

void SkirmishAIMasterBrain::SetBotStateForTeam(int32 inFaction, float inAttack, float inDefend, float inRoam)
{
  if (!ZFIsAuthority())
  {
    ZFAssertFailed("gZarnith->IsAuthority()", __FILE__, __LINE__);
    return;
  }
  // Only the proportions matter: 1, 1, 2 gives the same split as 25, 25, 50. The sum is the
  // divisor below, hence the refusal of 0.
  const float total = inAttack + inDefend + inRoam;
  if (total == 0.0f)
  {
    ZFShowMessage(u"Percents given in strudel to set bots states needs to not add up to 0");
    ZFFatalError(u"Percents given in strudel to set bots states needs to not add up to 0");
    return;
  }
  // The faction is also the index into the three share arrays. 0 addresses the bots of every
  // faction, but stores the shares in slot 0 alone.
  if (inFaction < 0 || inFaction > 2)
  {
    ZFShowMessage(u"Faction passed to SetBotStateForTeam is invalid (inFaction: %d)", inFaction);
    ZFFatalError(u"Faction passed to SetBotStateForTeam is invalid (inFaction: %d)", inFaction);
    return;
  }
  mAttackingPercents[inFaction] = inAttack;
  mDefendingPercents[inFaction] = inDefend;
  mRoamPercents[inFaction] = inRoam;

  ZUArray<SkirmishLocalAIBrain*> attackers;
  ZUArray<SkirmishLocalAIBrain*> defenders;
  ZUArray<SkirmishLocalAIBrain*> roamers;
  ZUArray<SkirmishLocalAIBrain*> rest;
  for (int32 i = 0; i < mAIBrains.GetLength(); ++i)
  {
    SkirmishLocalAIBrain* brain = mAIBrains[i];
    ZOAvatar* avatar = brain ? brain->mAvatar : nullptr;
    // Decoys are passed over because SetBotState would overwrite the state that marks them, and
    // their time would never run out. Support ships keep the state they have.
    if (!avatar || (inFaction != 0 && avatar->mFaction != inFaction) || brain->IsDecoy() ||
        ZFIsOfClass(avatar->mMainEntity, SkirmishSupportShip::sClass))
      continue;
    switch (brain->mCurrentState)
    {
      case ESBS_AttackTarget: attackers.Append(brain); break;
      case ESBS_DefendTarget: defenders.Append(brain); break;
      case ESBS_Wander: roamers.Append(brain); break;
      default: rest.Append(brain); break;
    }
  }
  const int32 bots = attackers.GetLength() + defenders.GetLength() + roamers.GetLength() + rest.GetLength();
  // Each value is the target less the present number: positive is a shortage, negative a surplus.
  // Targets are rounded separately and need not add up to the number of bots: 3 bots at shares 1,
  // 1, 0 give 2, 2 and 0.
  int32 wantedAttack = RoundHalfUp(bots * inAttack / total) - attackers.GetLength();
  int32 wantedDefend = RoundHalfUp(bots * inDefend / total) - defenders.GetLength();
  int32 wantedRoam = RoundHalfUp(bots * inRoam / total) - roamers.GetLength();

  // Bots in none of the three states are placed first, so fewer of the others have to change. In
  // the example above, three such bots become two attackers and one defender, and one defender
  // stays wanting.
  for (int32 i = 0; i < rest.GetLength(); ++i)
  {
    if (wantedAttack > 0)
    {
      rest[i]->SetBotState(ESBS_AttackTarget);
      --wantedAttack;
    }
    else if (wantedDefend > 0)
    {
      rest[i]->SetBotState(ESBS_DefendTarget);
      --wantedDefend;
    }
    else
    {
      rest[i]->SetBotState(ESBS_Wander);
      --wantedRoam;
    }
  }
  // Attackers change only while another state is short, defence before roaming; with no shortage
  // left the rest stay, so a surplus that comes from rounding moves nobody.
  if (wantedAttack < 0)
    for (int32 i = 0; i < attackers.GetLength(); ++i)
    {
      if (wantedDefend > 0)
      {
        attackers[i]->SetBotState(ESBS_DefendTarget);
        --wantedDefend;
      }
      else if (wantedRoam > 0)
      {
        attackers[i]->SetBotState(ESBS_Wander);
        --wantedRoam;
      }
    }
  if (wantedDefend < 0)
    for (int32 i = 0; i < defenders.GetLength(); ++i)
    {
      if (wantedAttack > 0)
      {
        defenders[i]->SetBotState(ESBS_AttackTarget);
        --wantedAttack;
      }
      else if (wantedRoam > 0)
      {
        defenders[i]->SetBotState(ESBS_Wander);
        --wantedRoam;
      }
    }
  // wantedRoam can also be negative because leftover bots were sent to wander above; by then
  // attack and defence were filled, so this loop moves no one.
  if (wantedRoam < 0)
    for (int32 i = 0; i < roamers.GetLength(); ++i)
    {
      if (wantedAttack > 0)
      {
        roamers[i]->SetBotState(ESBS_AttackTarget);
        --wantedAttack;
      }
      else if (wantedDefend > 0)
      {
        roamers[i]->SetBotState(ESBS_DefendTarget);
        --wantedDefend;
      }
    }
}
