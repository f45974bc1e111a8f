/*
 * Carries out the authority's side of a player: it changes the avatar's members, counts its
 * scores, switches its team and decides which entity movement is sent to it. Calls enter through
 * the Invoke functions at the end, which unpack a parameter block, refuse some calls from other
 * machines and go on through the logic's interface. The setters write the avatar first and then,
 * on a host, replicate the member, which clients answer in ZOAvatar::OnMemberVarReplicated.
 * UpdateReplication works from elapsed frame time, with frequent passes around the player and
 * rarer ones over all entities, both slowed as the host sends more.
 */
#include "engine/world/AvatarLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetWorldFace.h"
#include "engine/physics/Octree.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/RunNews.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TestEvents.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"

ZREFL_DEFINE_RECORD(ZCPerClassReplication, ZCPERCLASSREPLICATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOAvatarLogic, ZOAVATARLOGIC_MEMBERS)

namespace
{
ZOAvatar* AvatarOf(ZOObject* inAvatar)
{
  return static_cast<ZOAvatar*>(inAvatar);
}

// Away from a host this does nothing, so the callers can change the avatar and call it without
// asking which role the machine has.
void ReplicateOnHost(ZOAvatar* inAvatar, const ZChar* inMember)
{
  if (ZFIsHost())
    inAvatar->ReplicateMemberVar(ZUID(inMember), true);
}

ZOGameLogic* CurrentGameLogic()
{
  return static_cast<ZOGameLogic*>(ZFGetGameLogic());
}

// The counters move only while the game runs and has not begun to end.
bool AreCountersOpen(ZOGameLogic* inLogic)
{
  return inLogic && inLogic->mGameStage == 1 && !inLogic->mIsInEndingSequence;
}
}  // namespace

// Stores the port as given; the range test for calls from other machines is in
// InvokeSetListenPort. Like the other calls here it returns 0 whether or not there is an avatar.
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
  // Has to be read before the name is overwritten below, or the placeholder could no longer be
  // seen and no join would be announced.
  const bool joins = avatar->mPlayerName == kPlayerJoiningName;
  // A longer name is cut to its first kMaxPlayerNameLength characters, written straight into the
  // avatar's name.
  if (inPlayerName.GetStringLength() > kMaxPlayerNameLength)
    inPlayerName.GetSubString(avatar->mPlayerName, 0, kMaxPlayerNameLength);
  else
    avatar->mPlayerName = inPlayerName;
  // The host hears a remote player's name once, as the player joins.
  if (joins && ZFIsHost() && !avatar->HasLocalBrain() && avatar->IsHumanControlled())
  {
    ZFTellRunNews(ZFPlayerJoinedLine(avatar->mPlayerName));
    ZFNoteTestEvent(u"joined");
  }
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
  // The connection keeps its own copy of the identity bytes, so its mVoiceChatState must have room
  // for all of mData.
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
    // Faction 1 goes to 2, and every other value, 0 included, goes to 1.
    const int32 otherFaction = avatar->mFaction == 1 ? 2 : 1;
    ZOTeam* target = logic->FindTeamByFaction(otherFaction);
    ZOTeam* current = logic->FindTeamByFaction(avatar->mFaction);
    const int32 currentHumans = current ? current->CountHumanMembers() : 0;
    // Unless forced, a player may not move to the side that already has more humans: 3 there
    // against 2 here is refused, 2 against 2 is not.
    const bool blockedByHumans = !inShouldForce && target && target->CountHumanMembers() > currentHumans;
    if (target && !blockedByHumans)
    {
      const int32 currentCount = current ? current->mMembers.GetLength() : 0;
      // An unforced move also needs a target no larger than the current team and below half the
      // player limit. With a limit of 32, a target of 15 against 15 passes and one of 16 does not.
      if (inShouldForce || (target->mMembers.GetLength() <= currentCount &&
                            target->mMembers.GetLength() < logic->GetMaxPlayers() / 2))
      {
        target->AddMember(avatar);
        // Balancing comes after AddMember, so the bots are counted against the teams as they stand
        // after the switch.
        logic->BalanceBots(0, 1);
      }
      else if (logic->mGameStage != 1)
      {
        // While the game is not in stage 1, a target that failed the size test can still take the
        // player if it has a bot. The search stops at the first one; without a bot the switch does
        // not happen.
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
  // Reached after a refused switch too, and when there is no game logic, so an override can answer
  // each request made for an avatar.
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

// Deaths, assists and scores share the same gate: outside stage 1, or once the ending sequence has
// begun, the call changes nothing and sends nothing.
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
  // The size of the award picks the counter. AddScore(1), zero and negative amounts go to mScore,
  // while AddScore(50) adds 50 to mCompoundScore and leaves mScore alone.
  if (inPoints <= 1)
  {
    avatar->mScore += inPoints;
    ReplicateOnHost(avatar, u"mScore");
  }
  else
  {
    avatar->mCompoundScore += inPoints;
    ReplicateOnHost(avatar, u"mCompoundScore");
    // Members that take a player slot come first, by falling mCompoundScore; the others, null
    // entries among them, follow in their old order. Slot holders with 300 and 500 and a member
    // without a slot at 900 become 500, 300, 900. The sort is stable, so ties do not change
    // places.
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

namespace
{
// Donks that do not collide with movement carry this skip bit.
constexpr uint32 kReplicationSkipFlags = 0x20;

// Broken designer data: the box for whoever is at the machine, then the fatal stop.
void ReportBadReplicationData(const ZChar* inFormat, const ZOObject* inObject)
{
  const ZUString path = ZOObject::GetFullPath(inObject);
  const ZUString text = ZUString::Format(inFormat, path.GetCString());
  ZFShowMessageBox(text.GetCString(), nullptr, 0);
  ZFFatalError(u"%ls", text.GetCString());
}

// How far the host's sending stretches the intervals: 1 up to 20000 bytes a second, 2 at 40000.
float ReplicationScale(const ZOAvatar* inAvatar)
{
  const ZOGameConfiguration* nextGame = ZFGetNextGame();
  if (nextGame && nextGame->mIsSystemLink)
    return 1.0f;
  // The player's own connection names the manager when it can, and the global one stands in
  // otherwise. With neither, the rate counts as 0 and the scale is 1.
  const ZUNetManager* manager = inAvatar->mConnection && inAvatar->mConnection->mManager
                                    ? inAvatar->mConnection->mManager
                                    : ZUNetManager::sInstance;
  const float bytesPerSecond = manager ? static_cast<float>(manager->mAverageBytesSent) : 0.0f;
  // The clamp keeps the scale from falling below 1, so light traffic never shortens an interval.
  // At 50000 bytes a second the scale is 2.5, and an interval of 0.1 seconds becomes 0.25.
  return std::max(bytesPerSecond - 20000.0f, 0.0f) / 20000.0f + 1.0f;
}

// The entities one relevance pass has met: an open-addressed pointer set, far cheaper than a
// node-based set for the thousands of entities a pass can see.
class ZCMetEntities
{
public:
  // Room for inCount entities, all forgotten.
  void Reset(int32 inCount)
  {
    // The size is a power of two and at least twice inCount: 100 entities give 256 slots. With no
    // more than inCount insertions the table stays at most half full, which is what guarantees
    // Insert an empty slot to stop at.
    size_t size = 16;
    while (size < static_cast<size_t>(inCount) * 2)
      size *= 2;
    mSlots.assign(size, nullptr);
  }

  // False when the entity was met before.
  bool Insert(const ZEEntity* inEntity)
  {
    // Masking replaces a division and works only because the size is a power of two. Reset must
    // have run first, since an empty table has no slot to look at.
    const size_t mask = mSlots.size() - 1;
    // The low four address bits are dropped because aligned objects hardly differ in them; the
    // multiplication then spreads the rest over the table.
    size_t slot =
        static_cast<size_t>((reinterpret_cast<uintptr_t>(inEntity) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
    // A taken slot sends the search to the next one, wrapping from the last to the first. Null
    // marks a free slot, so a null entity must not be passed in.
    while (mSlots[slot])
    {
      if (mSlots[slot] == inEntity)
        return false;
      slot = (slot + 1) & mask;
    }
    mSlots[slot] = inEntity;
    return true;
  }

private:
  std::vector<const ZEEntity*> mSlots;
};

// Whether the entity's movement may go to the player at all.
bool ShouldReplicateTo(const ZEEntity* inEntity, const ZOAvatar* inAvatar)
{
  // An entity that belongs to the player is left out, so its movement is not sent back to the one
  // who controls it.
  return inEntity->mShouldSendPeriodicReplicationData && inEntity->mAvatar != inAvatar;
}
}  // namespace

void ZOAvatarLogic::UpdateReplication()
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  // Only a remote human who has loaded the sector is served. Until then the clocks below stand
  // still as well.
  if (!avatar || !avatar->mHasLoadedSector || avatar->HasLocalBrain() || !avatar->IsHumanControlled())
    return;

  mTimeSinceLastReplication += gFrameDeltaTime;
  mTimeSinceLastForcedReplication += gFrameDeltaTime;
  const float scale = ReplicationScale(avatar);
  ZEEntity* mainEntity = avatar->mMainEntity;

  if (mTimeSinceLastReplication > mTimeBetweenReplications * scale)
  {
    mTimeSinceLastReplication = 0.0f;
    // A player without an entity, such as one waiting to respawn, is served around the last known
    // location.
    const ZCVector3 center = mainEntity ? mainEntity->mLocation : avatar->mLastKnownLocation;
    // The authority runs this on the main thread only; the scratch keeps its storage.
    static ZUArray<ZOVisibleDonk*> sDonks;
    static ZCMetEntities sMetEntities;
    sDonks.Reset();
    if (ZUDynOctreeNode::sRootOctree)
      ZUDynOctreeNode::sRootOctree->CollectDonksInSphere(nullptr, nullptr, center, avatar->mReplicationAwarenessRadius,
                                                         kReplicationSkipFlags, sDonks);
    // Each donk leads to at most one Insert, so the donk count is a sufficient size for the set.
    sMetEntities.Reset(sDonks.GetLength());
    const float now = gTotalTime;
    int32 sentCount = 0;
    for (ZOVisibleDonk* donk : sDonks)
    {
      ZEEntity* entity = donk->mOwner;
      if (!entity || entity->mMainDonk != donk)
      {
        ReportBadReplicationData(u"Found a collidable donk that wasn't the main donk of an entity, in %ls",
                                 donk);
        continue;
      }
      // Filtered before Insert, so the set holds only entities that may really be sent.
      if (!ShouldReplicateTo(entity, avatar) || !avatar->IsLocationRelevant(entity->mLocation))
        continue;
      if (!sMetEntities.Insert(entity))
      {
        ReportBadReplicationData(
            u"Trying to replicate a duplicate entity: %ls. this means an entity has multiple collidable "
            u"donks",
            entity);
        continue;
      }
      // The first entry whose class fits decides alone: the break ends the search even when that
      // entry is not due. An entry for a derived class therefore has to stand before one for its
      // base class.
      for (ZCPerClassReplication& entry : mPerClassReplicationData)
      {
        if (!entry.mClass || !entity->IsOfClass(entry.mClass))
          continue;
        // With a last time of 10.0, an interval of 0.5 and a scale of 2, the class is due again
        // from 11.0 on.
        if (entry.mTimeOfLastReplication + entry.mTimeBetweenReplications * scale <= now)
        {
          entry.mReplicatedThisTick = 1;
          entity->SendPeriodicReplicationData(avatar);
          ++sentCount;
        }
        break;
      }
    }
    // Stamped after all donks, so every entity of a due class goes in the same pass.
    for (ZCPerClassReplication& entry : mPerClassReplicationData)
      if (entry.mReplicatedThisTick)
      {
        entry.mTimeOfLastReplication = now;
        entry.mReplicatedThisTick = 0;
      }
    // Follows the entity data, and is left out when this pass sent nothing.
    if (sentCount > 0 && mainEntity)
      mainEntity->SendEntityMessage15(avatar);
  }
  else if (mTimeSinceLastForcedReplication > mTimeBetweenForcedReplications * scale)
  {
    // This pass runs only on a frame in which the near pass is not due. It sets both clocks back,
    // because it covers the near entities too, whereas the near pass leaves the forced clock
    // running.
    mTimeSinceLastReplication = 0.0f;
    mTimeSinceLastForcedReplication = 0.0f;
    // Goes through all entities without regard to distance, IsLocationRelevant or the class
    // intervals, so movement the near passes left out still reaches the player.
    for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
    {
      ZEEntity* entity = it.GetCurrent();
      if (ShouldReplicateTo(entity, avatar))
        entity->SendPeriodicReplicationData(avatar);
    }
    if (mainEntity)
      mainEntity->SendEntityMessage15(avatar);
  }
}

// Sends one entity at once, outside the timed passes: it neither reads nor resets their clocks and
// applies no awareness radius.
void ZOAvatarLogic::ReplicateEntityIfRelevant(ZEEntity* inEntity)
{
  ZOAvatar* avatar = AvatarOf(mAvatar);
  if (!avatar || !inEntity || !ShouldReplicateTo(inEntity, avatar) ||
      !avatar->IsLocationRelevant(inEntity->mLocation))
    return;
  inEntity->SendPeriodicReplicationData(avatar);
}

// Through the interface base, so a derived class's override runs.
static ZOAvatarLogicInterface* ZFAvatarLogicInterfaceOf(ZOObject* inObject)
{
  // The cast goes through ZOAvatarLogic because the compiler needs that type to find the interface
  // base inside the object and adjust the pointer to it.
  return static_cast<ZOAvatarLogic*>(inObject);
}

namespace
{
// Ports a player's game socket may be bound to: those an ordinary program binds.
constexpr int32 kLowestListenPort = 1024;
constexpr int32 kHighestListenPort = 65535;

// The connection of the player whose call this is, when it came from another machine to this
// host; null for a call made here.
ZUNetConnection* RemoteCaller(ZOObject* inObject)
{
  // Null as well when the logic has no avatar, the object is of another class, or the avatar has
  // no connection. The callers then treat the call as a local one.
  ZOObject* avatar = ZFIsHost() ? static_cast<ZOAvatarLogic*>(inObject)->mAvatar : nullptr;
  return avatar && avatar->IsOfClass(ZOAvatar::sClass) ? ZFGetAvatarConnection(static_cast<ZOAvatar*>(avatar))
                                                        : nullptr;
}

// False (the call dropped and counted) for a call from another machine that it may not make.
bool AdmitRemote(ZOObject* inObject, bool inAllowed, const ZChar* inReason)
{
  // A condition that fails binds only remote callers: without a connection to blame the call is
  // let through, so the host may do what a player may not.
  if (inAllowed)
    return true;
  ZUNetConnection* connection = RemoteCaller(inObject);
  if (!connection)
    return true;
  ZFRefuseMessage(connection, inReason);
  return false;
}

// A name the scoreboard can show: at least one character that is not a blank or a control
// character.
bool HasShowableCharacter(const ZUString& inName)
{
  const ZChar* text = inName.GetCString();
  // Blanks, characters below them and 0x7F do not count, so a name made only of spaces and tabs
  // fails, while one letter among them is enough.
  for (int32 i = 0; text && i < inName.GetStringLength(); ++i)
    if (text[i] > u' ' && text[i] != 0x7F)
      return true;
  return false;
}

// A remote player's name with its control characters shown as '?'.
ZUString ShowableName(const ZUString& inName)
{
  // Works on a copy and replaces one for one, so the length stays the same: A, tab, B becomes
  // "A?B". Blanks are kept.
  ZUString name = inName;
  for (int32 i = 0; i < name.GetStringLength(); ++i)
    if (name[i] < u' ' || name[i] == 0x7F)
      name[i] = u'?';
  return name;
}
}  // namespace

int32 InvokeSetListenPort(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetListenPort* block = static_cast<ZCPBSetListenPort*>(inParamBlock);
  // Cleared before the test, so a refused call leaves 0 in the block and not whatever was there
  // before.
  block->mReturnValue = 0;
  if (!AdmitRemote(inObject, block->inPort >= kLowestListenPort && block->inPort <= kHighestListenPort,
                   u"call SetListenPort refused: no port a player listens on"))
    return 0;
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetListenPort(block->inPort);
  return block->mReturnValue;
}

int32 InvokeSetPlayerName(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetPlayerName* block = static_cast<ZCPBSetPlayerName*>(inParamBlock);
  block->mReturnValue = 0;
  // A name set on this machine is passed on unchanged, with neither the test nor the replacement
  // below.
  if (!RemoteCaller(inObject))
  {
    block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetPlayerName(block->inPlayerName);
    return block->mReturnValue;
  }
  // A remote player keeps a name that can be shown.
  if (!AdmitRemote(inObject, HasShowableCharacter(block->inPlayerName), u"call SetPlayerName refused: no name to show"))
    return 0;
  // Control characters are replaced before the name is stored, so the announcement and the
  // replicated value both carry the cleaned text. Cutting to the maximum length is left to
  // SetPlayerName.
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetPlayerName(ShowableName(block->inPlayerName));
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
  block->mReturnValue = 0;
  // Forcing past the balance rule is the host's own (its restore of a round's sides).
  if (!AdmitRemote(inObject, !block->inShouldForce, u"call SwitchTeams refused: forced by a player"))
    return 0;
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SwitchTeams(block->inShouldForce);
  return block->mReturnValue;
}

// The test for a finite amount is in ZOAvatarLogic::ForceDamage and not here, so it covers direct
// calls as well.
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
