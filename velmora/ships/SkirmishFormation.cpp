// Formations: the formation's lists rebuilt from its ships and its wingmen re-slotted, and the
// avatar logic's joining and leaving (authority). Every change of a ship's membership is
// replicated by the host, member by member, in the order the clients' ships react to it.
#include "engine/net/NetManager.h"
#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
void ReplicateOnHost(SkirmishShip* inShip, const ZChar* inMember)
{
  if (inShip && ZFIsHost())
    inShip->ReplicateMemberVar(ZUID(inMember, 1), true);
}

void ReplicateMembership(SkirmishShip* inShip, bool inLeader, bool inLocation, bool inFormation)
{
  if (inLeader)
    ReplicateOnHost(inShip, u"mIsFormationLeader");
  if (inLocation)
    ReplicateOnHost(inShip, u"mLocationInWing");
  if (inFormation)
    ReplicateOnHost(inShip, u"mOurCurrentFormation");
}

// Moves a wingman's slot index by inStep and replicates it.
void ShiftWingIndex(SkirmishShip* inShip, int32 inStep)
{
  inShip->mLocationInWing += inStep;
  ReplicateOnHost(inShip, u"mLocationInWing");
}

SkirmishGameLogic* RunningSkirmishLogic()
{
  return DynamicCast<SkirmishGameLogic>(ZFGetGameLogic());
}

// A new formation in the game logic's list. On a host it replicates on a channel of its own,
// like the teams, so that the ships' references to it can be named to the clients.
SkirmishFormation* CreateFormation(SkirmishGameLogic* inLogic, ZOObject* inContainer)
{
  if (!SkirmishFormation::sClass)
    return nullptr;
  SkirmishFormation* formation = static_cast<SkirmishFormation*>(
      ZFCreateObject(SkirmishFormation::sClass, ZUID(), inContainer, nullptr, nullptr, 0));
  if (!formation)
    return nullptr;
  if (ZFIsHost() && ZUNetManager::sInstance && !formation->mShouldReplicate)
  {
    formation->mShouldReplicate = 1;
    formation->mShouldCreateNetChannel = 1;
    formation->RegisterForReplication();
  }
  // The list itself is not sent: a dynamic array cannot travel. The clients learn of a
  // formation through its creation and the ships that name it.
  inLogic->mFormations.Append(formation);
  return formation;
}

// The first formation no longer in use, else a new one.
SkirmishFormation* GetFreeFormation(SkirmishGameLogic* inLogic, ZOObject* inContainer)
{
  for (SkirmishFormation* formation : inLogic->mFormations)
    if (formation && !formation->mIsInUse)
      return formation;
  return CreateFormation(inLogic, inContainer);
}
}  // namespace

bool SkirmishFormation::IsWingIndexAccepted(int32 inIndex) const
{
  if (inIndex == -1)
    return true;
  const int32 avatars = gUniverse ? gUniverse->mAvatars.GetLength() : 0;
  const int32 bound = avatars > mFormationOffsets.GetLength() ? avatars : mFormationOffsets.GetLength();
  return inIndex >= 0 && inIndex < bound;
}

void SkirmishFormation::RebuildMembers()
{
  for (SkirmishShip* wingman : mWingmen)
    ZFAssert(wingman);
  mWingmen.Reset();
  mLeader = nullptr;
  if (gUniverse)
  {
    for (ZOAvatar* avatar : gUniverse->mAvatars)
    {
      SkirmishShip* ship = avatar ? DynamicCast<SkirmishShip>(avatar->mMainEntity) : nullptr;
      if (!ship || ship->mOurCurrentFormation != this)
        continue;
      if (ship->mIsFormationLeader)
      {
        mLeader = ship;
        ship->mLocationInWing = -1;
      }
      else if (ship->mLocationInWing != -1 && IsWingIndexAccepted(ship->mLocationInWing))
      {
        const int32 index = ship->mLocationInWing;
        if (index >= mWingmen.GetLength())
        {
          const int32 grown = index + 1 - mWingmen.GetLength();
          mWingmen.InsertZeroed(mWingmen.GetLength(), grown);
        }
        mWingmen[index] = ship;
      }
    }
  }
  for (int32 i = mWingmen.GetLength() - 1; i >= 0; --i)
    if (!mWingmen[i])
      mWingmen.RemoveAt(i);
  for (SkirmishShip* wingman : mWingmen)
    ZFAssert(wingman);
}

void SkirmishFormation::AssignWingSlots()
{
  // The slots are in the leader's frame: without a leader there is nowhere to place anyone.
  if (!mLeader)
    return;
  ZUArray<SkirmishShip*> unplaced;
  for (SkirmishShip* wingman : mWingmen)
    unplaced.Append(wingman);
  mWingmen.Reset();

  ZUArray<int32> candidates;
  bool haveTier = false;
  int32 tier = 0;
  while (!unplaced.IsEmpty())
  {
    // The next tier: 0 first, then the least tier above the one just filled.
    if (haveTier)
    {
      bool found = false;
      int32 next = 0;
      for (const FormationOffset& offset : mFormationOffsets)
        if (offset.mTier > tier && (!found || offset.mTier < next))
        {
          next = offset.mTier;
          found = true;
        }
      if (!found)
        break;
      tier = next;
    }
    haveTier = true;
    candidates.Reset();
    for (int32 i = 0; i < mFormationOffsets.GetLength(); ++i)
      if (mFormationOffsets[i].mTier == tier)
        candidates.Append(i);

    while (!unplaced.IsEmpty() && !candidates.IsEmpty())
    {
      float best = 1e37f;
      int32 bestWingman = -1;
      int32 bestCandidate = -1;
      for (int32 c = 0; c < candidates.GetLength(); ++c)
      {
        const ZCVector3 slot =
            mLeader->mObjectToWorld.TransformPoint(mFormationOffsets[candidates[c]].mWingOffset);
        for (int32 w = 0; w < unplaced.GetLength(); ++w)
        {
          const float distance = (unplaced[w]->mLocation - slot).GetLength();
          if (distance < best)
          {
            best = distance;
            bestWingman = w;
            bestCandidate = c;
          }
        }
      }
      // Only distances that are not numbers are left: nobody can be placed by distance.
      if (bestWingman < 0)
        break;
      SkirmishShip* wingman = unplaced[bestWingman];
      const int32 slotIndex = candidates[bestCandidate];
      if (wingman->mLocationInWing != slotIndex)
      {
        wingman->mLocationInWing = slotIndex;
        ReplicateOnHost(wingman, u"mLocationInWing");
      }
      mWingmen.Append(wingman);
      unplaced.RemoveAt(bestWingman);
      candidates.RemoveAt(bestCandidate);
    }
  }
}

void SkirmishAvatarLogic::AssignShipToFormation(SkirmishFormation* inFormation, SkirmishShip* inShip,
                                                bool inIsLeader)
{
  inShip->mIsFormationLeader = inIsLeader ? 1 : 0;
  inShip->mOurCurrentFormation = inFormation;
  inShip->mLocationInWing = inFormation->mWingmen.GetLength() + 1;
  inFormation->AssignWingSlots();
  ReplicateMembership(inShip, true, true, true);
}

ZPInt SkirmishAvatarLogic::JoinFormation(ZEEntity* inShipToJoinFormationWith)
{
  SkirmishShip* own = GetShip();
  SkirmishShip* other = DynamicCast<SkirmishShip>(inShipToJoinFormationWith);
  SkirmishGameLogic* logic = RunningSkirmishLogic();
  if (!own || !other || other == own || !logic)
    return 0;
  SkirmishFormation* ownFormation = own->mOurCurrentFormation;
  SkirmishFormation* otherFormation = other->mOurCurrentFormation;

  if (ownFormation && otherFormation && ownFormation != otherFormation)
  {
    // Merge: the whole own formation, leader first, flies on as wingmen of the other.
    ZUArray<SkirmishShip*> moving;
    if (ownFormation->mLeader)
      moving.Append(ownFormation->mLeader);
    for (SkirmishShip* wingman : ownFormation->mWingmen)
      moving.Append(wingman);
    // Each arrival is in the list before the next is assigned, so each takes the index after
    // it; otherwise all of them would share one index and the rebuild would keep only the last.
    for (SkirmishShip* ship : moving)
    {
      AssignShipToFormation(otherFormation, ship, false);
      otherFormation->RebuildMembers();
    }
    ownFormation->mIsInUse = 0;
    otherFormation->RebuildMembers();
    // The freed formation forgets the ships that left it, so its periodic re-slotting moves
    // nobody who flies elsewhere now.
    ownFormation->RebuildMembers();
  }
  else if (otherFormation)
  {
    AssignShipToFormation(otherFormation, own, false);
    otherFormation->RebuildMembers();
  }
  else if (ownFormation && own->mIsFormationLeader)
  {
    // The free ship takes the lead; the old leader becomes the first wingman.
    own->mLocationInWing = 0;
    for (SkirmishShip* wingman : ownFormation->mWingmen)
      ShiftWingIndex(wingman, 1);
    own->mIsFormationLeader = 0;
    other->mIsFormationLeader = 1;
    other->mOurCurrentFormation = ownFormation;
    ReplicateOnHost(own, u"mLocationInWing");
    ReplicateOnHost(own, u"mIsFormationLeader");
    ReplicateMembership(other, true, false, true);
    ownFormation->RebuildMembers();
  }
  else
  {
    SkirmishFormation* formation = GetFreeFormation(logic, this);
    if (!formation)
      return 0;
    // Taken: the next join must not hand it out again.
    formation->mIsInUse = 1;
    other->mOurCurrentFormation = formation;
    other->mIsFormationLeader = 1;
    own->mOurCurrentFormation = formation;
    own->mLocationInWing = 0;
    formation->RebuildMembers();
    ReplicateMembership(other, true, false, true);
    ReplicateOnHost(own, u"mLocationInWing");
    ReplicateOnHost(own, u"mOurCurrentFormation");
    // A wingman who switched formations is no longer one of the old formation's.
    if (ownFormation)
      ownFormation->RebuildMembers();
  }
  return 0;
}

ZPInt SkirmishAvatarLogic::LeaveFormation()
{
  SkirmishShip* own = GetShip();
  SkirmishFormation* formation = own ? own->mOurCurrentFormation : nullptr;
  if (!formation)
    return 0;

  if (own->mIsFormationLeader)
  {
    const int32 wingmen = formation->mWingmen.GetLength();
    // A formation stands ready for the leader; a free one is taken before a new one is made, so
    // that pilots who keep handing the lead on cannot grow the list without end.
    SkirmishFormation* created = nullptr;
    if (wingmen > 1)
      if (SkirmishGameLogic* logic = RunningSkirmishLogic())
        created = GetFreeFormation(logic, this);
    own->mIsFormationLeader = 0;
    own->mOurCurrentFormation = nullptr;
    ReplicateMembership(own, true, false, true);
    if (wingmen == 1)
    {
      SkirmishShip* last = formation->mWingmen[0];
      last->mOurCurrentFormation = nullptr;
      ReplicateOnHost(last, u"mOurCurrentFormation");
      formation->mIsInUse = 0;
    }
    else if (wingmen > 1)
    {
      SkirmishShip* leader = formation->mWingmen[0];
      formation->mLeader = leader;
      leader->mIsFormationLeader = 1;
      leader->mLocationInWing = -1;
      formation->mWingmen.RemoveAt(0);
      for (SkirmishShip* wingman : formation->mWingmen)
        if (wingman->mLocationInWing > 0)
          ShiftWingIndex(wingman, -1);
      ReplicateMembership(leader, true, false, true);
    }
    formation->RebuildMembers();
    if (created)
      created->RebuildMembers();
    return 0;
  }

  int32 position = -1;
  for (int32 i = 0; i < formation->mWingmen.GetLength() && position < 0; ++i)
    if (formation->mWingmen[i] == own)
      position = i;
  if (position < 0)
  {
    // A wingman the lists lost (one left over by the last re-slotting): it leaves all the same.
    own->mOurCurrentFormation = nullptr;
    own->mLocationInWing = -1;
    ReplicateOnHost(own, u"mOurCurrentFormation");
    formation->RebuildMembers();
    return 0;
  }
  own->mOurCurrentFormation = nullptr;
  for (int32 i = position + 1; i < formation->mWingmen.GetLength(); ++i)
    ShiftWingIndex(formation->mWingmen[i], -1);
  ReplicateOnHost(own, u"mOurCurrentFormation");
  if (formation->mWingmen.GetLength() == 1)
  {
    if (SkirmishShip* leader = formation->mLeader)
    {
      leader->mIsFormationLeader = 0;
      leader->mOurCurrentFormation = nullptr;
      ReplicateMembership(leader, true, false, true);
    }
    formation->mIsInUse = 0;
  }
  formation->RebuildMembers();
  return 0;
}
