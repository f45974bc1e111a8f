/*
 * Chooses targets for the bots and judges whether a chosen one is still worth having. The choosing
 * operations score the entities that the spotter, the game logic or the world offers, where the
 * lowest score wins, and write the winner to a pin. The judging operations read a target pin and
 * fire one named output. Scores build on squared distance, scaled by health or by a depot's
 * weight, so enemies, friends and pickups can compete on one scale. Entities are tested for being
 * live before their class or values are used. Besides pins and outputs, the code changes the
 * ship's boost and the mark that tells which support ship follows a friend.
 */
#include "velmora/bots/BotTargetOps.h"

#include <cmath>

#include "engine/nav/NavMesh.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/NavMeshTracker.h"
#include "engine/world/Universe.h"
#include "foundation/core/Random.h"
#include "foundation/math/ZarnithMath.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishTurret.h"

ZREFL_DEFINE_CLASS(ZOSOSkirmishGetSpottedEnemy, ZOSOSKIRMISHGETSPOTTEDENEMY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipGetCurrentDefenseTarget, ZOSOSKIRMISHSHIPGETCURRENTDEFENSETARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipGetBestCapturePoint, ZOSOSKIRMISHSHIPGETBESTCAPTUREPOINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipGetBestPriorityTarget, ZOSOSKIRMISHSHIPGETBESTPRIORITYTARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipGetBestStation, ZOSOSKIRMISHSHIPGETBESTSTATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipGetBestTurret, ZOSOSKIRMISHSHIPGETBESTTURRET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipGetBestPickup, ZOSOSKIRMISHSHIPGETBESTPICKUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishSupportShipGetBestTarget, ZOSOSKIRMISHSUPPORTSHIPGETBESTTARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishIsEntityAttackable, ZOSOSKIRMISHISENTITYATTACKABLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishIsEntityHealable, ZOSOSKIRMISHISENTITYHEALABLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetNearestEntityOfClass, ZOSOGETNEARESTENTITYOFCLASS_MEMBERS)

namespace
{
// A destroyed entity is looked at no further than its flags.
bool IsLive(const ZEEntity* inEntity)
{
  return inEntity && !inEntity->IsGarbage() && !(inEntity->mFlags & EOF_IsDestroyed);
}

// A share of a maximum; a maximum of 0 (or a value that is not a number) reads as full, so a ship
// with broken data neither runs for repairs nor looks like easy prey.
float Fraction(float inValue, float inMax)
{
  const float share = inValue / inMax;
  return inMax == 0.0f || std::isnan(share) ? 1.0f : share;
}

float HealthFraction(const SkirmishShip* inShip)
{
  return Fraction(inShip->mHealth, inShip->mMaxHealth);
}
float EnergyFraction(const SkirmishShip* inShip)
{
  return Fraction(inShip->mEnergy, inShip->mMaxEnergy);
}

bool HoldsPowerup(SkirmishShip* inShip)
{
  return inShip->mInventory.GetActiveItem(3) != nullptr;
}

// A missing avatar counts as 0 powerups, so such a ship still reads as having room for more.
int32 PowerupCount(const SkirmishAvatar* inAvatar)
{
  return inAvatar ? inAvatar->mPowerupCount : 0;
}

float DistanceSquared(const ZEEntity* inFrom, const ZEEntity* inTo)
{
  return (inTo->mLocation - inFrom->mLocation).GetLengthSquared();
}

// Null for an avatar of another class as well, so callers need only the one test.
SkirmishAvatar* AvatarOf(ZEEntity* inShip)
{
  ZOAvatar* avatar = inShip ? inShip->mAvatar : nullptr;
  return avatar && avatar->IsOfClass(SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(avatar) : nullptr;
}

// The nearest live entry of inList of inClass (and not a cloaked ship), or null.
ZEEntity* NearestOfClass(const ZUArray<ZEEntity*>& inList, ZOClass* inClass, const ZEEntity* inFrom)
{
  ZEEntity* best = nullptr;
  // Acts as the upper bound: an entry has to score below it to be chosen at all. Later comparisons
  // are strict, so the first of equally near entries is kept.
  float bestScore = kBotNoScore;
  for (int32 i = 0; i < inList.GetLength(); ++i)
  {
    ZEEntity* entry = inList[i];
    if (!IsLive(entry) || !entry->IsOfClass(inClass) || ZFIsCloakedShip(entry))
      continue;
    const float score = DistanceSquared(inFrom, entry);
    if (score < bestScore)
    {
      best = entry;
      bestScore = score;
    }
  }
  return best;
}

// Best of the spotted enemies of class inClass (any class for null) by squared distance times
// their health relative to inOwnHealth (the first of equals).
ZEEntity* BestWeighted(const ZUArray<ZEEntity*>& inList, ZOClass* inClass, const SkirmishShip* inOwn,
                       float inOwnHealth)
{
  ZEEntity* best = nullptr;
  float bestScore = kBotNoScore;
  for (int32 i = 0; i < inList.GetLength(); ++i)
  {
    ZEEntity* entry = inList[i];
    if (!IsLive(entry) || (inClass && !entry->IsOfClass(inClass)) || ZFIsCloakedShip(entry))
      continue;
    // Weak enemies may be farther away and still win. Against an own health of 100, one with 50 at
    // distance 20 scores 400 * 0.5 * 0.75 = 150 and beats one with 100 at distance 15, which
    // scores 168.75. The constant factor keeps the scores in step with those of the unfiltered
    // enemy search.
    const float score = DistanceSquared(inOwn, entry) * (entry->mHealth / inOwnHealth) * 0.75f;
    if (score < bestScore)
    {
      best = entry;
      bestScore = score;
    }
  }
  return best;
}
}  // namespace

bool ZFIsDepotReachable(ZEBaseInventoryObjectDepot* inDepot)
{
  if (!IsLive(inDepot) || !inDepot->mIsActive)
    return false;
  const int32 face = inDepot->mNavMeshTracker.mCurrentFace;
  // A depot with no face on the navigation mesh counts as reachable without asking the mesh.
  if (face == -1)
    return true;
  ZCNavMesh* mesh = ZCNavMeshEntityTracker::GetPrimaryNavMesh();
  // The face index is checked against the current mesh before it is used, so an index outside the
  // table means not reachable, as does a missing mesh.
  return mesh && face >= 0 && face < mesh->mFaces.GetLength() && mesh->mFaces[face].mIsActive;
}

// Lower is better, because callers multiply the weight by the squared distance. The weight is
// drawn anew on each call, so the same depot can rank differently from one run to the next.
float ZFGetDepotWeight(ZEBaseInventoryObjectDepot* inDepot, SkirmishAvatar* inAvatar, SkirmishShip* inShip)
{
  const int32 count = PowerupCount(inAvatar);
  // Kept for depots that have nothing to offer, such as a random one while the ship already holds
  // a powerup. It does not exclude them but puts them far behind the others.
  float weight = 999999.0f;
  if (inDepot->IsOfClass(SkirmishPlannedInventoryObjectDepot::sClass) && count < 8)
    weight = ZFRandomUnitFloat() * (float(count) / 8.0f);
  else if (inDepot->IsOfClass(SkirmishRandomInventoryObjectDepot::sClass) && !HoldsPowerup(inShip))
    weight = ZFRandomUnitFloat();
  // Without the floor a weight of 0 would cancel the distance, and a depot across the level would
  // score as well as one next to the ship.
  return ZFMax(weight, 0.1f);
}

void ZOSOSkirmishGetSpottedEnemy::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSkirmishShipSpotter* spotter = ZFGetBotComponent<ZOAICSkirmishShipSpotter>(this, ioEnvironment, false);
  SkirmishShip* own = ZFGetSkirmishShip(ioEnvironment);
  if (!spotter || !own)
    return;
  // Writes null when no enemy ship qualifies, which clears the choice of an earlier run.
  ZFWriteObjectPin(this, ioEnvironment, u"SpottedEnemy",
                   NearestOfClass(spotter->mSpottedEnemies, SkirmishShip::sClass, own));
}

void ZOSOSkirmishShipGetCurrentDefenseTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                           ZUArray<int32>*)
{
  ZFGetSkirmishAvatar(ioEnvironment);
  SkirmishLocalAIBrain* brain = ZFGetBotBrain(ioEnvironment);
  if (!brain)
    return;
  ZEEntity* target = brain->mDefendTarget;
  // The brain may still point to a target that has since been destroyed; the script then gets
  // null.
  ZFWriteObjectPin(this, ioEnvironment, u"AssignedDefenseTarget", IsLive(target) ? target : nullptr);
}

void ZOSOSkirmishShipGetBestCapturePoint::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                       ZUArray<int32>*)
{
  if (!ZFGetBotComponent<ZOAICSkirmishShipSpotter>(this, ioEnvironment, false))
  {
    ZFLogMissingAIComponent(this, u"ZOAICSpotter");
    return;
  }
  // With nothing linked to the pin the result would go nowhere, so the search is saved.
  if (!ZFGetLinkedPin(this, u"SpottedCapturePoint"))
    return;
  SkirmishShip* own = ZFGetSkirmishShip(ioEnvironment);
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!own || !logic)
    return;
  const int32 faction = ZFGetAIAvatar(ioEnvironment)->mFaction;
  const bool attack = mShouldAttackPoints != 0;
  ZEEntity* chosen = nullptr;
  ZEEntity* fallback = nullptr;
  float bestScore = kBotNoScore;
  const ZUArray<ZEEntity*>& volumes = logic->mCaptureVolumesInLevel;
  for (int32 i = 0; i < volumes.GetLength(); ++i)
  {
    ZECaptureVolume* volume = ZFBotAs<ZECaptureVolume>(IsLive(volumes[i]) ? volumes[i] : nullptr);
    if (!volume || volume->mIsLocked)
      continue;
    // Remembers the last unlocked volume whether or not it suits the mode, so the bot still gets a
    // destination when no volume qualifies.
    fallback = volume;
    const int32 only = volume->mOnlyFactionThatCanCapture;
    bool candidate = false;
    if (attack)
    {
      // A point only we can take is taken first.
      if (only == faction)
      {
        chosen = volume;
        break;
      }
      // 0 means that no single faction is privileged. Such a point is worth attacking unless this
      // faction already holds it completely: own and at 1.0 is left out, own and at 0.6 stays in.
      candidate = only == 0 && (volume->mPercentCaptured != 1.0f || volume->mFaction != faction);
    }
    else
    {
      // A point only the others can take must be held.
      if (only != 0 && only != faction)
      {
        chosen = volume;
        break;
      }
      // Worth defending once it is partly captured by anyone, or when it already belongs to this
      // faction.
      candidate = volume->mPercentCaptured > 0.0f || volume->mFaction == faction;
    }
    // A volume that does not qualify gets the bound itself as its score, which fails the strict
    // comparison below. It can then be chosen only as the fallback.
    const float score = candidate ? DistanceSquared(own, volume) : kBotNoScore;
    if (score < bestScore)
    {
      chosen = volume;
      bestScore = score;
    }
  }
  // After this step the choice is empty only when the level has no live, unlocked volume, and only
  // then are the assault targets searched.
  if (!chosen)
    chosen = fallback;
  if (chosen)
  {
    ZFWriteObjectPin(this, ioEnvironment, u"SpottedCapturePoint", chosen);
    return;
  }

  // No open point: the assault targets, goals first.
  ZEEntity* best = nullptr;
  bool metGoal = false;
  bestScore = kBotNoScore;
  const ZUArray<ZEEntity*>& targets = logic->mAssaultTargetsInLevel;
  for (int32 i = 0; i < targets.GetLength(); ++i)
  {
    ZEEntity* target = targets[i];
    if (!IsLive(target))
      continue;
    SkirmishAssaultTargetEntity* assault = ZFBotAs<SkirmishAssaultTargetEntity>(target);
    const bool goal = assault && assault->mIsGoal;
    if (!goal && metGoal)
      continue;
    metGoal = metGoal || goal;
    const float score = DistanceSquared(own, target);
    if (score < bestScore)
    {
      best = target;
      bestScore = score;
    }
  }
  // When nothing was found the pin is left alone and keeps its earlier value.
  if (best)
    ZFWriteObjectPin(this, ioEnvironment, u"SpottedCapturePoint", best);
}

void ZOSOSkirmishShipGetBestPriorityTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                         ZUArray<int32>*)
{
  ZOAICSkirmishShipSpotter* spotter = ZFGetBotComponent<ZOAICSkirmishShipSpotter>(this, ioEnvironment, false);
  SkirmishShip* own = ZFGetSkirmishShip(ioEnvironment);
  if (!spotter || !own)
    return;
  // The weights divide by the own health: a ship without health chooses nothing.
  const float ownHealth = own->mHealth;
  // Written as a negated comparison so that a health that is not a number is turned away together
  // with 0 and negative values.
  if (!(ownHealth > 0.0f))
  {
    ZFWriteObjectPin(this, ioEnvironment, u"BestTarget", nullptr);
    return;
  }
  // The order is the meaning of mPriority: 0 for ships, 1 for hubs, 2 for turrets. Any other value
  // skips the preferred search.
  ZOClass* const priorityClasses[] = {SkirmishShip::sClass, SkirmishSinglePlayerHub::sClass,
                                      SkirmishTurret::sClass};
  if (mPriority >= 0 && mPriority < 3)
  {
    // A hit in the preferred class ends the operation, so pickups and the healer rule count only
    // when no spotted enemy of that class qualifies.
    if (ZEEntity* preferred =
            BestWeighted(spotter->mSpottedEnemies, priorityClasses[mPriority], own, ownHealth))
    {
      ZFWriteObjectPin(this, ioEnvironment, u"BestTarget", preferred);
      return;
    }
  }

  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  const bool hardest = logic && logic->mBotDifficulty == 2;
  ZEEntity* best = nullptr;
  float bestScore = kBotNoScore;
  const ZUArray<ZEEntity*>& enemies = spotter->mSpottedEnemies;
  for (int32 i = 0; i < enemies.GetLength(); ++i)
  {
    ZEEntity* entry = enemies[i];
    if (!IsLive(entry) || ZFIsCloakedShip(entry))
      continue;
    const float score = DistanceSquared(own, entry) * (entry->mHealth / ownHealth) * 0.75f;
    // The negated form also skips a score that is not a number, since every comparison with one is
    // false.
    if (!(score < bestScore))
      continue;
    best = entry;
    bestScore = score;
    // The hardest bots go for the healer first.
    SkirmishShip* ship = ZFBotAs<SkirmishShip>(entry);
    // Only the target is swapped. bestScore stays that of the ship being healed, so later enemies
    // and depots still compete with that ship's distance and health.
    if (hardest && ship && IsLive(ship->mSupportShipHealingUs))
      best = ship->mSupportShipHealingUs;
  }

  SkirmishAvatar* avatar = AvatarOf(own);
  const int32 count = PowerupCount(avatar);
  const bool wounded = HealthFraction(own) < 0.5f;
  // Pickups are considered only when the bot has a use for them: fewer than 8 powerups, no powerup
  // held, or less than half health.
  if (count < 8 || !HoldsPowerup(own) || wounded)
  {
    const ZUArray<ZEEntity*>& pickups = spotter->mSpottedEOI;
    for (int32 i = 0; i < pickups.GetLength(); ++i)
    {
      ZEBaseInventoryObjectDepot* depot =
          ZFBotAs<ZEBaseInventoryObjectDepot>(IsLive(pickups[i]) ? pickups[i] : nullptr);
      if (!depot || !ZFIsDepotReachable(depot))
        continue;
      float weight = 0.0f;
      // A wounded bot uses this weight for each reachable depot, including kinds ZFGetDepotWeight
      // would push to the back. With no powerups the weight is 0.1: a depot at distance 100 scores
      // 1000 and beats an enemy of equal health at distance 40, which scores 1200.
      if ((depot->IsOfClass(SkirmishPlannedInventoryObjectDepot::sClass) && count < 8) || wounded)
        weight = ZFMax(ZFRandomUnitFloat() * (float(count) / 8.0f), 0.1f);
      else
        weight = ZFGetDepotWeight(depot, avatar, own);
      const float score = weight * DistanceSquared(own, depot);
      // bestScore carries over from the enemy search, so a depot must beat the best enemy and not
      // just the other depots.
      if (score < bestScore)
      {
        best = depot;
        bestScore = score;
      }
    }
  }
  ZFWriteObjectPin(this, ioEnvironment, u"BestTarget", best);
}

namespace
{
// "BestTarget" := the nearest spotted enemy of inClass; nothing written without spotter or ship.
void WriteNearestSpottedOfClass(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* ioEnvironment, ZOClass* inClass)
{
  ZOAICSkirmishShipSpotter* spotter = ZFGetBotComponent<ZOAICSkirmishShipSpotter>(inOperation, ioEnvironment, false);
  SkirmishShip* own = ZFGetSkirmishShip(ioEnvironment);
  if (!spotter || !own)
    return;
  // Null is written when no enemy of the class is in sight, so an earlier target does not linger
  // in the pin.
  ZFWriteObjectPin(inOperation, ioEnvironment, u"BestTarget", NearestOfClass(spotter->mSpottedEnemies, inClass, own));
}
}  // namespace

void ZOSOSkirmishShipGetBestStation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  WriteNearestSpottedOfClass(this, ioEnvironment, SkirmishSinglePlayerHub::sClass);
}

void ZOSOSkirmishShipGetBestTurret::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  WriteNearestSpottedOfClass(this, ioEnvironment, SkirmishTurret::sClass);
}

void ZOSOSkirmishShipGetBestPickup::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSkirmishShipSpotter* spotter = ZFGetBotComponent<ZOAICSkirmishShipSpotter>(this, ioEnvironment, false);
  SkirmishShip* own = ZFGetSkirmishShip(ioEnvironment);
  if (!spotter || !own)
    return;
  ZEEntity* best = nullptr;
  float bestScore = kBotNoScore;
  const ZUArray<ZEEntity*>& pickups = spotter->mSpottedEOI;
  for (int32 i = 0; i < pickups.GetLength(); ++i)
  {
    SkirmishPlannedInventoryObjectDepot* depot =
        ZFBotAs<SkirmishPlannedInventoryObjectDepot>(IsLive(pickups[i]) ? pickups[i] : nullptr);
    // Unlike the other pickup searches this one asks only whether the depot is active, not whether
    // its face on the navigation mesh is.
    if (!depot || !depot->mIsActive)
      continue;
    const float score = DistanceSquared(own, depot);
    if (score < bestScore)
    {
      best = depot;
      bestScore = score;
    }
  }
  // Writes only on success, so the script may still see the target of an earlier run. The station
  // and turret operations clear the pin in that case.
  if (best)
    ZFWriteObjectPin(this, ioEnvironment, u"BestTarget", best);
}

void ZOSOSkirmishSupportShipGetBestTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                        ZUArray<int32>*)
{
  ZOAICSkirmishShipSupportSpotter* spotter =
      ZFGetBotComponent<ZOAICSkirmishShipSupportSpotter>(this, ioEnvironment, false);
  ZOAvatar* avatar = ZFGetAIAvatar(ioEnvironment);
  ZEEntity* main = avatar ? avatar->mMainEntity : nullptr;
  if (!spotter || !main)
    return;
  // The cast below depends on the class, so a bot flying anything else is reported and gets no
  // target; the pin is not touched.
  if (!main->IsOfClass(SkirmishSupportShip::sClass))
  {
    ZFAssertFailed("avatar->mMainEntity->IsOfClass( SkirmishSupportShip::sClass )", __FILE__, __LINE__);
    return;
  }
  SkirmishShip* own = static_cast<SkirmishShip*>(main);
  SkirmishAvatar* ownAvatar = AvatarOf(own);

  ZEEntity* best = nullptr;
  float bestScore = kBotNoScore;
  // Depots are scored first and friends second against the same bestScore, so a badly hurt friend
  // nearby can outbid a pickup and the other way round.
  if (PowerupCount(ownAvatar) < 8 || !HoldsPowerup(own))
  {
    const ZUArray<ZEEntity*>& pickups = spotter->mSpottedEOI;
    for (int32 i = 0; i < pickups.GetLength(); ++i)
    {
      ZEBaseInventoryObjectDepot* depot =
          ZFBotAs<ZEBaseInventoryObjectDepot>(IsLive(pickups[i]) ? pickups[i] : nullptr);
      if (!depot || !ZFIsDepotReachable(depot))
        continue;
      const float score = ZFGetDepotWeight(depot, ownAvatar, own) * DistanceSquared(own, depot);
      if (score < bestScore)
      {
        best = depot;
        bestScore = score;
      }
    }
  }

  SkirmishShip* patient = nullptr;
  const ZUArray<ZEEntity*>& friends = spotter->mFriendlyShips;
  for (int32 i = 0; i < friends.GetLength(); ++i)
  {
    SkirmishShip* ship = ZFBotAs<SkirmishShip>(IsLive(friends[i]) ? friends[i] : nullptr);
    if (!ship || ship->mIsCloaked || ship->IsOfClass(EscapePod::sClass) ||
        ship->IsOfClass(SkirmishSupportShip::sClass))
      continue;
    // Another support bot already looks after this one.
    if (ship->mAISupportShipFollowingUs && ship->mAISupportShipFollowingUs != own)
      continue;
    // Humans are weighed four times lighter than bots.
    const float kind = ship->mAvatar && ship->mAvatar->mIsHumanControlled ? 1.0f : 4.0f;
    // The lower the health, the better the score. A human's ship at distance 100 with half health
    // scores 10000 * 0.5 * 1 * 0.75 = 3750, ahead of a bot's ship at distance 60 with half health,
    // which scores 3600 * 0.5 * 4 * 0.75 = 5400.
    const float score = DistanceSquared(own, ship) * HealthFraction(ship) * kind * 0.75f;
    if (score < bestScore)
    {
      best = ship;
      patient = ship;
      bestScore = score;
    }
  }
  // The friend is claimed only after the whole search, and only the winner. Marking candidates
  // inside the loop would keep other support ships away from friends this one does not go to.
  if (patient && best == patient)
    patient->mAISupportShipFollowingUs = own;
  ZFWriteObjectPin(this, ioEnvironment, u"BestTarget", best);
}

namespace
{
// Takes the ship from the bot's avatar. Null when the avatar's main entity is not a ship, and
// callers have to allow for that.
SkirmishShip* OwnShipOf(ZCStrudelEnvironment* ioEnvironment)
{
  SkirmishAvatar* avatar = ZFGetSkirmishAvatar(ioEnvironment);
  return avatar ? ZFBotAs<SkirmishShip>(avatar->mMainEntity) : nullptr;
}

// A depot is worth going for while active, unless it hands out random powerups and the ship
// already holds one (unknown without a ship).
bool IsDepotWorthIt(ZEBaseInventoryObjectDepot* inDepot, SkirmishShip* inOwn)
{
  if (!inDepot->mIsActive)
    return false;
  // Without a ship it cannot be known whether a powerup is held, so an active depot then counts as
  // worth it.
  return !(inOwn && HoldsPowerup(inOwn) && inDepot->IsOfClass(SkirmishRandomInventoryObjectDepot::sClass));
}

void SetBoost(SkirmishShip* inShip, bool inOn)
{
  inShip->SetCurrentlyEnergyBoosting(inOn ? 1 : 0);
}
}  // namespace

void ZOSOSkirmishIsEntityAttackable::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                  ZUArray<int32>* ioOutputs)
{
  SkirmishShip* own = OwnShipOf(ioEnvironment);
  ZEEntity* target = ZFReadEntityPin(this, ioEnvironment, u"Target");
  // Comes first because the tests below use the target's class and values. Boosting is switched
  // off here so that the ship spends no energy on a chase that has ended.
  if (!IsLive(target) || ZFIsCloakedShip(target))
  {
    if (own && own->mCurrentlyEnergyBoosting)
      SetBoost(own, false);
    ZFFireOutput(this, u"NotAttackable", ioOutputs);
    return;
  }
  if (ZEBaseInventoryObjectDepot* depot = ZFBotAs<ZEBaseInventoryObjectDepot>(target))
  {
    ZFFireOutput(this, IsDepotWorthIt(depot, own) ? u"Attackable" : u"NotAttackable", ioOutputs);
    return;
  }
  // Without an own ship there is no health, energy or boost to weigh, and a live, visible target
  // is simply Attackable.
  if (own)
  {
    // Health is judged before energy and returns without touching the boost, so a damaged ship may
    // go on boosting while it breaks off.
    if (HealthFraction(own) < 0.5f)
    {
      ZFFireOutput(this, u"NeedsHealthEnergy", ioOutputs);
      return;
    }
    const float energy = EnergyFraction(own);
    if (energy < 0.25f)
    {
      // Two limits: under a quarter of the energy the bot is sent to recover but may keep
      // boosting, and under 5 percent the boost ends too. At 0.10 the boost stays as it is, at
      // 0.04 it is cut.
      if (energy < 0.05f && own->mCurrentlyEnergyBoosting)
        SetBoost(own, false);
      ZFFireOutput(this, u"NeedsHealthEnergy", ioOutputs);
      return;
    }
    if (SkirmishShip* ship = ZFBotAs<SkirmishShip>(target))
    {
      // Keep up with a boosting target; close in on a far one (switched on again when on).
      if (ship->mCurrentlyEnergyBoosting && !own->mCurrentlyEnergyBoosting)
        SetBoost(own, true);
      else if (DistanceSquared(own, ship) > 400.0f)
        SetBoost(own, true);
      else if (own->mCurrentlyEnergyBoosting)
        SetBoost(own, false);
    }
    else if (own->mCurrentlyEnergyBoosting)
      SetBoost(own, false);
  }
  ZFFireOutput(this, u"Attackable", ioOutputs);
}

void ZOSOSkirmishIsEntityHealable::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                ZUArray<int32>* ioOutputs)
{
  SkirmishShip* own = OwnShipOf(ioEnvironment);
  ZEEntity* target = ZFReadEntityPin(this, ioEnvironment, u"Target");
  if (!IsLive(target))
  {
    ZFFireOutput(this, u"NotHealable", ioOutputs);
    return;
  }
  if (ZEBaseInventoryObjectDepot* depot = ZFBotAs<ZEBaseInventoryObjectDepot>(target))
  {
    ZFFireOutput(this, IsDepotWorthIt(depot, own) ? u"Healable" : u"NotHealable", ioOutputs);
    return;
  }
  SkirmishShip* ship = ZFBotAs<SkirmishShip>(target);
  // A friend already being healed by another ship is refused, while one healed by this very ship
  // passes, so that ongoing healing is not broken off by its own mark.
  if (!ship || ship->mIsCloaked || !own ||
      (ship->mSupportShipHealingUs && ship->mSupportShipHealingUs != own))
  {
    ZFFireOutput(this, u"NotHealable", ioOutputs);
    return;
  }
  const float health = HealthFraction(own);
  if (health < 0.5f)
  {
    // A hurt healer still helps a friend who is no better off. At 0.3 against 0.2 the answer is
    // Healable, at 0.3 against 0.6 it is NeedsHealthEnergy. Energy plays no part in this branch.
    ZFFireOutput(this, health < HealthFraction(ship) ? u"NeedsHealthEnergy" : u"Healable", ioOutputs);
    return;
  }
  // The energy limit is 10 percent here, lower than the 25 percent used for attacking.
  ZFFireOutput(this, EnergyFraction(own) < 0.1f ? u"NeedsHealthEnergy" : u"Healable", ioOutputs);
}

// inOwnFaction is null when the asking ship has no avatar. Relation 0 ignores factions, 1 asks for
// the same one, 2 for a different one, and other values match nothing.
bool ZOSOGetNearestEntityOfClass::Matches(ZEEntity* inEntity, const int32* inOwnFaction) const
{
  bool ofClass = false;
  // One matching class is enough and ends the loop. Null entries in the list are skipped, and an
  // empty list matches no entity.
  for (int32 i = 0; i < mClassesToMatch.GetLength() && !ofClass; ++i)
    ofClass = mClassesToMatch[i] && inEntity->IsOfClass(mClassesToMatch[i]);
  if (!ofClass || (inEntity->mFlags & EOF_IsDestroyed))
    return false;
  if (mFactionRelation == 0)
    return true;
  // A relation needs both avatars.
  if (!inOwnFaction || !inEntity->mAvatar)
    return false;
  if (mFactionRelation == 1)
    return inEntity->mAvatar->mFaction == *inOwnFaction;
  if (mFactionRelation == 2)
    return inEntity->mAvatar->mFaction != *inOwnFaction;
  return false;
}

void ZOSOGetNearestEntityOfClass::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishShip* own = ZFGetSkirmishShip(ioEnvironment);
  if (!own)
    return;
  const int32 ownFaction = own->mAvatar ? int32(own->mAvatar->mFaction) : 0;
  // The pointer tells apart a ship without an avatar from one whose faction is 0. It points at the
  // local above, which outlives the loop.
  const int32* faction = own->mAvatar ? &ownFaction : nullptr;
  ZEEntity* best = nullptr;
  float bestScore = kBotNoScore;
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
  {
    ZEEntity* entity = it.GetCurrent();
    // The asking ship is left out, as it would win at distance 0 whenever its own class is in the
    // list.
    if (entity == own || !Matches(entity, faction))
      continue;
    const float score = DistanceSquared(own, entity);
    if (score < bestScore)
    {
      best = entity;
      bestScore = score;
    }
  }
  // Null when nothing matched, so the script can test the pin for a result.
  ZFWriteObjectPin(this, ioEnvironment, u"NearestObject", best);
}
