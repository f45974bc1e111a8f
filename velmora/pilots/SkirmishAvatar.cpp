// The game's player record: what the skirmish avatar adds to the engine's avatar. The member
// identifiers the client reacts to are made once, on first use.
#include "velmora/pilots/SkirmishAvatar.h"

#include "engine/core/Zarnith.h"
#include "engine/net/NetRole.h"
#include "engine/world/Entities.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/PlayerStatistics.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_CLASS(SkirmishAvatar, SKIRMISHAVATAR_MEMBERS)

SkirmishLocalHumanBrainInterface* ZFGetHumanBrainInterface(ZOAvatar* inAvatar)
{
  // A null class pointer gives no interface to look up, so callers get null here just as they do
  // for an avatar without a brain, and they must test the result.
  if (!inAvatar || !inAvatar->mBrain || !SkirmishLocalHumanBrainInterface::sClass)
    return nullptr;
  ZOObject* owner = inAvatar->mBrain->GetInterfaceOwner();
  if (!owner)
    return nullptr;
  // A brain without the interface (a bot's) is answered with the object itself, never with an
  // interface: the interface lies after the object's own base in every class that has it.
  void* found = ZFGetInterfacePointer(owner, SkirmishLocalHumanBrainInterface::sClass);
  // A failed lookup passes this comparison too, but it still comes out as null, because casting a
  // null pointer keeps it null.
  return found != owner->GetBaseObject() ? static_cast<SkirmishLocalHumanBrainInterface*>(found) : nullptr;
}

SkirmishLocalHumanBrainInterface* ZFGetLocalHumanBrain(ZOAvatar* inAvatar)
{
  return inAvatar && inAvatar->HasLocalBrain() ? ZFGetHumanBrainInterface(inAvatar) : nullptr;
}

// Ordinary members win: the path is read as a statistic only when the base class can't resolve it.
// The result is 1 when outValue was filled and 0 otherwise.
int SkirmishAvatar::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  if (ZOObject::GetMemberVarAsString(inPath, outValue))
    return 1;
  const ZChar* dot = inPath ? ZFStrStr(inPath, u".") : nullptr;
  // With "Stats.Kills" the first dot is at index 5, the five characters before it match, and
  // "Kills" goes on as the statistic's name. "MyStats.Kills" has its dot at 7 and is refused, as
  // is a path without a dot.
  if (!dot || dot - inPath != 5 || ZFStrNCmp(inPath, u"Stats", 5) != 0)
    return 0;
  SkirmishLocalHumanBrain* brain = ZFGetLocalHumanBrainOf(this);
  return brain && brain->mPermaStats.GetStatText(ZUString(dot + 1), outValue) ? 1 : 0;
}

// Runs once the new value is already in the member. The branches refresh what this class derives
// from it, and the base class is then told of the identifier whichever branch ran.
void SkirmishAvatar::OnMemberVarReplicated(const ZUID& inMemberID)
{
  static const ZUID sAvatarLogic(u"mAvatarLogic", 1);
  static const ZUID sPowerupCount(u"mPowerupCount", 1);
  static const ZUID sPointsCaptured(u"mPointsCaptured", 1);
  static const ZUID sCompoundScore(u"mCompoundScore", 1);
  static const ZUID sMainEntity(u"mMainEntity", 1);
  static const ZUID sIsSafeToShowShipSelect(u"mIsSafeToShowShipSelect", 1);
  if (inMemberID == sCompoundScore)
  {
    if (mTeam)
      mTeam->SortMembers();
  }
  else if (inMemberID == sMainEntity)
  {
    // A dying ship whose pilot ejected vanishes shortly after the pod appears.
    if (mMainEntity && EscapePod::sClass && mMainEntity->IsOfClass(EscapePod::sClass) && mLastMainEntity &&
        SkirmishShip::sClass && mLastMainEntity->IsOfClass(SkirmishShip::sClass) &&
        static_cast<SkirmishShip*>(mLastMainEntity)->mIsInDeathSequence)
      mLastMainEntity->mTimeToLive = 0.5f;
    // Must stay after the test above, which needs the former entity: when a dying ship gives way
    // to a pod, the ship gets its half second to live first, and only then is the pod remembered.
    mLastMainEntity = mMainEntity;
  }
  else if (inMemberID == sAvatarLogic)
  {
    ZOObject* owner = mAvatarLogic ? mAvatarLogic->GetInterfaceOwner() : nullptr;
    // The cached interface follows mAvatarLogic, going null with it, so it doesn't keep pointing
    // into an earlier logic object.
    mSkirmishAvatarLogic = owner ? static_cast<SkirmishAvatarLogicInterface*>(
                                       ZFGetInterfacePointer(owner, SkirmishAvatarLogicInterface::sClass))
                                 : nullptr;
  }
  else if (inMemberID == sPointsCaptured)
  {
    // A capture made on the host counts in this machine's pilot's statistics.
    if (SkirmishLocalHumanBrain* pilot = ZFGetLocalHumanBrainOf(this))
      pilot->CountCapture();
  }
  else if (inMemberID == sPowerupCount)
  {
    // The level shown starts at one: a count of 0 shows 1, a count of 3 shows 4.
    if (SkirmishLocalHumanBrain* pilot = ZFGetLocalHumanBrainOf(this))
      pilot->mDisplayedLevel = mPowerupCount + 1;
  }
  else if (inMemberID == sIsSafeToShowShipSelect)
  {
    ZFPrintf(gTextWriter, u"SkirmishAvatar::HandleReplicationReceived : mIsSafeToShowShipSelect = %d",
             static_cast<int32>(mIsSafeToShowShipSelect));
    ShowShipSelectIfSafe();
  }
  ZOAvatar::OnMemberVarReplicated(inMemberID);
}

void SkirmishAvatar::OnSwitchTeamsHandled()
{
  if (!IsHumanControlled())
    return;
  mIsSafeToShowShipSelect = 1;
  // On a client the arriving flag leads to ShowShipSelectIfSafe through OnMemberVarReplicated; the
  // direct call below serves a pilot playing on this machine.
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mIsSafeToShowShipSelect", 1), true);
  ShowShipSelectIfSafe();
}

void SkirmishAvatar::SetTeam(ZOTeam* inTeam)
{
  // The base call comes first so that the bot picks its ship with the new team already set.
  ZOAvatar::SetTeam(inTeam);
  // A bot's next ship is one of its new faction's.
  SkirmishLocalAIBrain* bot = ZFGetSkirmishLocalAIBrain(this);
  ZOObject* logic = mAvatarLogic ? mAvatarLogic->GetInterfaceOwner() : nullptr;
  // The class is tested because the static_cast checks nothing itself, and the logic's owner may
  // be of another class.
  if (bot && logic && SkirmishAvatarLogic::sClass && logic->IsOfClass(SkirmishAvatarLogic::sClass))
    static_cast<SkirmishAvatarLogic*>(logic)->mShipToSpawn = bot->ChooseShipTemplate();
}

void SkirmishAvatar::RemoveFromGame()
{
  ZOAvatar::RemoveFromGame();
  if (!ZFIsAuthority() || !IsHumanControlled())
    return;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  // One bot takes the place of a human who leaves, except in coop mode, at stage 2 or without a
  // master brain.
  if (logic && !logic->mInCoopMode && logic->mGameStage != 2 && logic->mMasterBrain)
    logic->mMasterBrain->AddBot();
}

bool SkirmishAvatar::IsLocationRelevant(const ZCVector3& inLocation)
{
  const ZCVector3 from = mMainEntity ? mMainEntity->mLocation : mLastKnownLocation;
  const ZCVector3 d = inLocation - from;
  const float distanceSquared = d.mX * d.mX + d.mY * d.mY + d.mZ * d.mZ;
  // Comparing squares avoids a square root. With a radius of 1000, an offset of (600, 800, 0)
  // gives 1000000 on both sides and is not relevant, as the edge is excluded.
  return distanceSquared < mReplicationAwarenessRadius * mReplicationAwarenessRadius;
}

void SkirmishAvatar::ShowShipSelectIfSafe()
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  if (!logic || logic->mGameStage != 1 || !mIsSafeToShowShipSelect)
    return;
  // Only a pilot of this machine: a remote pilot's brain here is a proxy.
  if (!ZFGetLocalHumanBrain(this))
    return;
  ZOLocalBrain* brain = GetLocalBrain();
  // Creating the screen only when there is none lets this be called repeatedly, from a team switch
  // and from replication alike.
  if (brain && !brain->GetHUDScreen())
    brain->CreateHUDScreen();
}

bool SkirmishAvatar::IsValidTarget(ZOAvatar* inOther)
{
  if (!IsEnemy(inOther) || !inOther->mMainEntity || inOther->mMainEntity->IsAnyFlags(EOF_IsDestroyed))
    return false;
  ZEEntity* entity = inOther->mMainEntity;
  // An entity that is not a SkirmishShip skips the death and cloak tests and counts as a target.
  if (SkirmishShip::sClass && entity->IsOfClass(SkirmishShip::sClass))
  {
    SkirmishShip* ship = static_cast<SkirmishShip*>(entity);
    if (ship->mIsInDeathSequence || ship->mIsCloaked)
      return false;
  }
  return true;
}

ZEEntity* SkirmishAvatar::FindNearestTarget(const ZCVector3& inFrom, float inRadius)
{
  if (!gUniverse)
    return nullptr;
  ZEEntity* best = nullptr;
  // The squared radius is the first distance to beat. With a radius of 500 it starts at 250000; a
  // target at 300 lowers it to 90000, and one at 400 (160000) is then passed over. On a tie the
  // earlier avatar stays, and null means nobody was in range.
  float bestDistance = inRadius * inRadius;
  for (ZOAvatar* other : gUniverse->mAvatars)
  {
    if (!IsValidTarget(other))
      continue;
    // IsValidTarget has already ruled out a null mMainEntity, so it must run before this line.
    const ZCVector3 d = other->mMainEntity->mLocation - inFrom;
    const float distance = d.mX * d.mX + d.mY * d.mY + d.mZ * d.mZ;
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = other->mMainEntity;
    }
  }
  return best;
}
