#include "engine/world/AvatarLogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Teams.h"
#include "foundation/core/TextWriter.h"

ZR_DEFINE_CLASS(ZOAvatarLogic, ZOAVATARLOGIC_MEMBERS)

namespace
{
ZOAvatar* AvatarOf(ZOObject* inAvatar)
{
  return static_cast<ZOAvatar*>(inAvatar);
}

bool IsHost()
{
  return gZarnith && gZarnith->IsHost();
}

void ReplicateOnHost(ZOAvatar* inAvatar, const ZChar* inMember)
{
  if (IsHost())
    inAvatar->ReplicateMemberVar(ZUID(inMember), true);
}

ZOGameLogic* CurrentGameLogic()
{
  return gZarnith ? static_cast<ZOGameLogic*>(gZarnith->mGameLogic) : nullptr;
}

// The counters move only while the game runs and has not begun to end.
bool AreCountersOpen(ZOGameLogic* inLogic)
{
  return inLogic && inLogic->mGameStage == 1 && !inLogic->mIsInEndingSequence;
}
}  // namespace

ZPInt ZOAvatarLogic::SetListenPort(ZPInt inPort)
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  if (!avatar)
    return 0;
  avatar->mListenPort = inPort;
  ReplicateOnHost(avatar, u"mListenPort");
  return 0;
}

ZPInt ZOAvatarLogic::SetPlayerName(const ZUString& inPlayerName)
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  if (!avatar)
    return 0;
  if (inPlayerName.GetStringLength() > kMaxPlayerNameLength)
    inPlayerName.GetSubString(avatar->mPlayerName, 0, kMaxPlayerNameLength);
  else
    avatar->mPlayerName = inPlayerName;
  OnPlayerNameChanged();
  ReplicateOnHost(avatar, u"mPlayerName");
  return 0;
}

ZPInt ZOAvatarLogic::SetOnlineIDAndInvited(const ZCOnlineId& inOnlineID, ZPBool inIsInvited)
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  if (!avatar)
    return 0;
  avatar->mOnlineID = inOnlineID;
  // Every player of a session counts as invited, as the host's greeting has it.
  avatar->mWasInvited = 1;
  if (gProfileManager)
    gProfileManager->OnAvatarOnlineIDChanged(avatar);
  if (!avatar->HasLocalBrain())
    gVoiceLayerHooks.mAddRemoteTalker(ZFGetOnlineIdNumber(inOnlineID));
  if (avatar->mConnection)
    std::memcpy(avatar->mConnection->mVoiceChatState, inOnlineID.mData, sizeof(inOnlineID.mData));
  const ZUString idText = ZUString::Format(u"0x%I64X", ZFGetOnlineIdNumber(inOnlineID));
  ZFPrintf(gTextWriter, u"Avatar '%ls' set OnlineID to %ls and is invited: %ls, replicating to clients",
           avatar->mPlayerName.GetCString(), idText.GetCString(), inIsInvited ? u"TRUE" : u"FALSE");
  ReplicateOnHost(avatar, u"mWasInvited");
  ReplicateOnHost(avatar, u"mOnlineID");
  return 0;
}

ZPInt ZOAvatarLogic::SwitchTeams(ZPBool inShouldForce)
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  ZOGameLogic* logic = CurrentGameLogic();
  if (!avatar)
    return 0;
  if (logic)
  {
    const int32 otherFaction = avatar->mFaction == 1 ? 2 : 1;
    ZOTeam* target = logic->FindTeamByFaction(otherFaction);
    ZOTeam* current = logic->FindTeamByFaction(avatar->mFaction);
    const int32 currentHumans = current ? current->CountHumanMembers() : 0;
    const bool blockedByHumans = !inShouldForce && target && target->CountHumanMembers() > currentHumans;
    if (target && !blockedByHumans)
    {
      const int32 currentCount = current ? current->mMembers.GetLength() : 0;
      if (inShouldForce || (target->mMembers.GetLength() <= currentCount &&
                            target->mMembers.GetLength() < logic->GetMaxPlayers() / 2))
      {
        target->AddMember(avatar);
        logic->BalanceBots(0, 1);
      }
      else if (logic->mGameStage != 1)
      {
        ZOAvatar* bot = nullptr;
        for (int32 i = 0; i < target->mMembers.GetLength() && !bot; ++i)
          if (target->mMembers[i] && !target->mMembers[i]->mIsHumanControlled)
            bot = target->mMembers[i];
        if (bot)
        {
          logic->HandleAvatarAdded(bot);
          target->AddMember(avatar);
          logic->BalanceBots(1, 0);
        }
      }
    }
  }
  avatar->OnSwitchTeamsHandled();
  return 0;
}

ZPInt ZOAvatarLogic::ForceDamage(ZPFloat inDamage)
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  // A NaN or infinite amount from a peer would poison the entity's health.
  if (!avatar || !avatar->mMainEntity || !std::isfinite(inDamage))
    return 0;
  avatar->mMainEntity->TakeDamage(inDamage, nullptr);
  return 0;
}

ZPInt ZOAvatarLogic::SetHasHeadset(ZPBool inHasHeadset)
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  if (!avatar)
    return 0;
  avatar->mHasHeadset = inHasHeadset;
  ReplicateOnHost(avatar, u"mHasHeadset");
  return 0;
}

void ZOAvatarLogic::AddDeath()
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  if (!avatar || !AreCountersOpen(CurrentGameLogic()))
    return;
  ++avatar->mDeaths;
  ReplicateOnHost(avatar, u"mDeaths");
}

void ZOAvatarLogic::AddAssist()
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  if (!avatar || !AreCountersOpen(CurrentGameLogic()))
    return;
  ++avatar->mAssists;
  ReplicateOnHost(avatar, u"mAssists");
}

void ZOAvatarLogic::AddScore(int32 inPoints)
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  ZOGameLogic* logic = CurrentGameLogic();
  if (!avatar || !AreCountersOpen(logic))
    return;
  if (inPoints <= 1)
  {
    avatar->mScore += inPoints;
    ReplicateOnHost(avatar, u"mScore");
  }
  else
  {
    avatar->mCompoundScore += inPoints;
    ReplicateOnHost(avatar, u"mCompoundScore");
    if (ZOTeam* team = avatar->mTeam)
      std::stable_sort(team->mMembers.begin(), team->mMembers.end(),
                       [](ZOAvatar* inA, ZOAvatar* inB)
                       {
                         const bool aSlot = inA && inA->mDoesConsumePlayerSlot;
                         const bool bSlot = inB && inB->mDoesConsumePlayerSlot;
                         if (aSlot != bSlot)
                           return aSlot;
                         return aSlot && inA->mCompoundScore > inB->mCompoundScore;
                       });
  }
  logic->OnAvatarScoreChanged(avatar);
}

// Through the interface base, so a derived class's override runs.
static ZOAvatarLogicInterface* ZFAvatarLogicInterfaceOf(ZOObject* inObject)
{
  return static_cast<ZOAvatarLogic*>(inObject);
}

int32 InvokeSetListenPort(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetListenPort* block = static_cast<ZCPBSetListenPort*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetListenPort(block->inPort);
  return block->mReturnValue;
}

int32 InvokeSetPlayerName(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetPlayerName* block = static_cast<ZCPBSetPlayerName*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetPlayerName(block->inPlayerName);
  return block->mReturnValue;
}

int32 InvokeSetOnlineIDAndInvited(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetOnlineIDAndInvited* block = static_cast<ZCPBSetOnlineIDAndInvited*>(inParamBlock);
  block->mReturnValue =
      ZFAvatarLogicInterfaceOf(inObject)->SetOnlineIDAndInvited(block->inOnlineID, block->inIsInvited);
  return block->mReturnValue;
}

int32 InvokeSwitchTeams(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSwitchTeams* block = static_cast<ZCPBSwitchTeams*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SwitchTeams(block->inShouldForce);
  return block->mReturnValue;
}

int32 InvokeForceDamage(ZOObject* inObject, void* inParamBlock)
{
  ZCPBForceDamage* block = static_cast<ZCPBForceDamage*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->ForceDamage(block->inDamage);
  return block->mReturnValue;
}

int32 InvokeSetHasHeadset(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetHasHeadset* block = static_cast<ZCPBSetHasHeadset*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetHasHeadset(block->inHasHeadset);
  return block->mReturnValue;
}
