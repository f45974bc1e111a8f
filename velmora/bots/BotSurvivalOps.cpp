/*
 * Steers the enemy ships of the survival mode, one operation per ship kind, each run computing a
 * fresh direction from the current positions. The hunting kinds gather ship, brain, spotter and
 * player into one Pursuit, give the brain's detour the chance to steer, and only then apply their
 * own movement rule. Directions pass through Steer, which drops values that are not finite. What
 * must outlast a run lives on the brain (attack run flag, orbit radius) or on the ships (boost,
 * shooting, the escort mark), since the operations keep only settings. The support ship takes a
 * separate path: it picks a ship to escort and mixes direct steering with path finding.
 */
#include "velmora/bots/BotSurvivalOps.h"

#include <cmath>

#include "engine/ai/NavMeshInteractor.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishShipAI.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

ZREFL_DEFINE_CLASS(ZOSOSkirmishSurvivalFighterFindAndPursueTarget,
                   ZOSOSKIRMISHSURVIVALFIGHTERFINDANDPURSUETARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishSurvivalBomberFindAndPursueTarget,
                   ZOSOSKIRMISHSURVIVALBOMBERFINDANDPURSUETARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishSurvivalFrigateFindAndPursueTarget,
                   ZOSOSKIRMISHSURVIVALFRIGATEFINDANDPURSUETARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget,
                   ZOSOSKIRMISHSURVIVALFLAGSHIPFINDANDPURSUETARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishSurvivalRammerFindAndPursueTarget,
                   ZOSOSKIRMISHSURVIVALRAMMERFINDANDPURSUETARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishSurvivalSupportFindAndPursueTarget,
                   ZOSOSKIRMISHSURVIVALSUPPORTFINDANDPURSUETARGET_MEMBERS)

// Kept apart by name: the bots room is compiled as one unit.
namespace survivalops
{
namespace
{
// The collision sweep of the bot code: the ship's main donk and bounding radius.
constexpr uint32 kBotSweepFlags = 0x21;

// Works on a copy. A vector of zero length stays zero, so callers may pass the velocity of a
// standing player without a division by zero.
ZCVector3 Normalized(const ZCVector3& inVector)
{
  ZCVector3 result = inVector;
  result.NormalizeIfNonZero();
  return result;
}

// 0 for a missing entity or one without a main donk; hull gaps computed from it then shrink to
// plain distances between centres.
float RadiusOf(const ZEEntity* inEntity)
{
  return inEntity && inEntity->mMainDonk ? inEntity->mMainDonk->GetBoundingSphereRadius() : 0.0f;
}

// A direction or speed that is not a number would reach the ship's desired members: the ship
// keeps its last steering instead.
void Steer(ZOAICSpotter* inSpotter, const ZCVector3& inDirection, bool inShouldAvoidObstacles = false,
           float inSpeed = 1.0f)
{
  if (ZFIsFiniteVector(inDirection) && std::isfinite(inSpeed))
    inSpotter->MoveInDirection(inDirection, inShouldAvoidObstacles, inSpeed);
}

// The first movement-blocking hit of the ship's sphere moving along inMove; no donk when none.
ZCHitRecord SweepFrom(SkirmishShip* inShip, const ZCVector3& inMove)
{
  // Starts as a record without a hit, so a missing octree, a ship without a donk or a move that is
  // not finite reads as a clear way.
  ZCHitRecord hit = ZCSweepInfo::NoBlockingHit();
  if (ZUDynOctreeNode::sRootOctree && inShip->mMainDonk && ZFIsFiniteVector(inMove))
    ZUDynOctreeNode::sRootOctree->SweepSphere(inShip->mMainDonk, inShip->mLocation, RadiusOf(inShip), inMove,
                                              kBotSweepFlags, hit);
  return hit;
}

// The entry of inTable at inIndex as a T; null past either end, for an empty entry or another
// class.
template <class T>
T* LevelEntry(const ZUArray<ZEEntity*>& inTable, int32 inIndex)
{
  // Gun levels index these tables directly, and a level may lie outside them. With 3 entries,
  // levels 0 to 2 are read while -1 and 3 give null.
  if (inIndex < 0 || inIndex >= inTable.GetLength())
    return nullptr;
  ZEEntity* entry = inTable[inIndex];
  return ZFIsOfClass(entry, T::sClass) ? static_cast<T*>(entry) : nullptr;
}

// What a pursuit works on: the bot's ship, brain and spotter, and the local player's ship.
struct Pursuit
{
  SkirmishShip* mShip = nullptr;
  SkirmishLocalAIBrain* mBrain = nullptr;
  ZOAICSkirmishShipSpotter* mSpotter = nullptr;
  ZEEntity* mPlayer = nullptr;
};

// Null at each missing step: no universe, no local player, or a player who has no entity at the
// moment.
ZEEntity* LocalPlayerEntity()
{
  ZOAvatar* avatar = gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
  return avatar ? avatar->mMainEntity : nullptr;
}

// False when any part is missing (no local player: nothing to pursue) or the player stands
// where no direction can be computed.
bool GetPursuit(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, Pursuit& outPursuit)
{
  outPursuit.mShip = ZFGetSkirmishShip(inEnvironment);
  if (!outPursuit.mShip)
    return false;
  outPursuit.mBrain = ZFGetBotBrain(inEnvironment);
  outPursuit.mSpotter = ZFGetBotComponent<ZOAICSkirmishShipSpotter>(inOperation, inEnvironment, false);
  outPursuit.mPlayer = LocalPlayerEntity();
  return outPursuit.mBrain && outPursuit.mSpotter && outPursuit.mPlayer &&
         ZFIsFiniteVector(outPursuit.mPlayer->mLocation);
}

// The brain's detour first: true when it steered and the pursuit ends here.
bool TookDetour(const Pursuit& inPursuit)
{
  return inPursuit.mBrain->SteerViaSurvivalFleeGoal(inPursuit.mShip, inPursuit.mPlayer, inPursuit.mSpotter);
}
}  // namespace
}  // namespace survivalops

void ZOSOSkirmishSurvivalFighterFindAndPursueTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                                  ZUArray<int32>*)
{
  survivalops::Pursuit pursuit;
  if (!survivalops::GetPursuit(this, ioEnvironment, pursuit) || survivalops::TookDetour(pursuit))
    return;
  SkirmishShip* ship = pursuit.mShip;
  ZEEntity* player = pursuit.mPlayer;
  SkirmishLocalAIBrain* brain = pursuit.mBrain;
  const ZCVector3 toPlayer = player->mLocation - ship->mLocation;
  // Far from the player the flag is cleared on every run, which arms the next attack run. With a
  // distance of 500 the comparison is against 250000, which saves the square root.
  if (toPlayer.GetLengthSquared() > mDistanceToStartAttackRun * mDistanceToStartAttackRun)
  {
    // The spotter flattens and normalises the offset itself.
    survivalops::Steer(pursuit.mSpotter, toPlayer);
    brain->mSurvivalFighterIsInAttackRun = 0;
    return;
  }
  // The break direction was given when the run began. Returning without steering keeps the ship on
  // it, so it flies past the player instead of turning back at once.
  if (brain->mSurvivalFighterIsInAttackRun)
    return;
  // Either axis is equally likely, and the two give opposite sides. With the aim point along +X,
  // the upward axis yields +Y and the downward one -Y.
  const ZCVector3 axis = ZFRandomInt(2) == 0 ? ZCVector3(0.0f, 0.0f, 1.0f) : ZCVector3(0.0f, 0.0f, -1.0f);
  // Aims at the place the player reaches in a quarter of a second. At a velocity of 400 along X
  // that lies 100 units ahead.
  const ZCVector3 lead = player->mLocation + player->mVelocity * 0.25f;
  const ZCVector3 side = (axis ^ survivalops::Normalized(lead - ship->mLocation)) *
                         (survivalops::RadiusOf(ship) + survivalops::RadiusOf(player));
  survivalops::Steer(pursuit.mSpotter, survivalops::Normalized(side));
  // Set only after the break was steered. From here on the operation does nothing but offer the
  // detour until the distance test clears the flag.
  brain->mSurvivalFighterIsInAttackRun = 1;
}

void ZOSOSkirmishSurvivalBomberFindAndPursueTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                                 ZUArray<int32>*)
{
  survivalops::Pursuit pursuit;
  if (!survivalops::GetPursuit(this, ioEnvironment, pursuit))
    return;
  SkirmishShip* ship = pursuit.mShip;
  ZEEntity* player = pursuit.mPlayer;
  SkirmishGun* gun = ship->GetPrimaryGun();
  SkirmishMineGun* mineGun =
      ZFIsOfClass(gun, SkirmishMineGun::sClass) ? static_cast<SkirmishMineGun*>(gun) : nullptr;
  SkirmishMine* mine =
      mineGun ? survivalops::LevelEntry<SkirmishMine>(mineGun->mMines, mineGun->mStrength) : nullptr;
  // A level past the mine table has no blast radius to lay beside: nothing is steered.
  if (!mine)
    return;
  const float radius = mine->mDamageRadius;
  if (survivalops::TookDetour(pursuit))
    return;
  const ZCVector3 heading = survivalops::Normalized(player->mVelocity);
  const ZCVector3 up(0.0f, 0.0f, 1.0f);
  const ZCVector3 down(0.0f, 0.0f, -1.0f);
  // With a radius of 300 and a player at the origin flying along +X, the points are 200 units away
  // at +Y and -Y. A standing player has a zero heading, both points fall on the player, and the
  // ship flies straight there.
  const ZCVector3 left = player->mLocation + (up ^ heading) * radius / 1.5f;
  const ZCVector3 right = player->mLocation + (down ^ heading) * radius / 1.5f;
  const ZCVector3 toLeft = left - ship->mLocation;
  const ZCVector3 toRight = right - ship->mLocation;
  // Compares the offsets from the ship, not from the player; on a tie the right point wins.
  const ZCVector3 chosen = toRight.GetLengthSquared() > toLeft.GetLengthSquared() ? toLeft : toRight;
  // The player's velocity went into both points without a check, so a bad value is caught here,
  // before the boost is changed.
  if (!ZFIsFiniteVector(chosen))
    return;
  // A boost distance of 0 or less turns boosting off. Without the sign test a negative setting
  // would square to a positive range.
  const ZPBool boost =
      mBoostDistance > 0.0f && chosen.GetLengthSquared() < mBoostDistance * mBoostDistance ? 1 : 0;
  // Both sides are reduced to a bool so that the setter runs only when the state really changes,
  // not on each run.
  if ((ship->mCurrentlyEnergyBoosting != 0) != (boost != 0))
    ship->SetCurrentlyEnergyBoosting(boost);
  survivalops::Steer(pursuit.mSpotter, survivalops::Normalized(chosen));
}

void ZOSOSkirmishSurvivalFrigateFindAndPursueTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                                  ZUArray<int32>*)
{
  survivalops::Pursuit pursuit;
  if (!survivalops::GetPursuit(this, ioEnvironment, pursuit))
    return;
  SkirmishShip* ship = pursuit.mShip;
  ZEEntity* player = pursuit.mPlayer;
  SkirmishGun* primary = ship->GetPrimaryGun();
  SkirmishMissileFrigateGun* gun = ZFIsOfClass(primary, SkirmishMissileFrigateGun::sClass)
                                       ? static_cast<SkirmishMissileFrigateGun*>(primary)
                                       : nullptr;
  SkirmishMissileFrigateBullet* missile =
      gun ? survivalops::LevelEntry<SkirmishMissileFrigateBullet>(gun->mMissiles, gun->mStrength) : nullptr;
  // Without a missile of the gun's level, or with a reach that is not a number, there is no
  // reach to keep: nothing is steered.
  const float reach = missile ? missile->mTimeToLive * missile->mSpeed : 0.0f;
  if (!missile || !std::isfinite(reach))
    return;
  if (survivalops::TookDetour(pursuit))
    return;
  const ZCVector3 offset = player->mLocation - ship->mLocation;
  // The sign is tested before squaring, because a reach of -10 would otherwise act like one of 10.
  // Out of reach the ship closes in and stops shooting, and neither charge nor aim is worked out.
  if (reach <= 0.0f || offset.GetLengthSquared() >= reach * reach)
  {
    survivalops::Steer(pursuit.mSpotter, survivalops::Normalized(offset));
    ship->mIsShooting = 0;
    return;
  }
  // A charge that takes no longer than the gun's own pause between shots is always ready.
  const float chargeCooldown = ZFIsOfClass(ship, SkirmishMissileFrigate::sClass)
                                   ? static_cast<SkirmishMissileFrigate*>(ship)->mChargeCooldown
                                   : 0.0f;
  // The part of the charge that outlasts the pause between shots. With a charge time of 3, a pause
  // of 1 and a ship cooldown of 0.5, the span is 2 and the shot is ready 2.5 seconds after the
  // last one. The sign test also keeps the division away from a span of 0.
  const float chargeSpan = missile->mChargeTime - gun->mTimeBetweenShots;
  if (chargeSpan > 0.0f && (gGameTime - gun->mLastShotTime - chargeCooldown) / chargeSpan < 1.0f)
  {
    // Returns before any steering, so the ship holds its last direction while the charge is still
    // short.
    ship->mIsShooting = 0;
    return;
  }

  // Wander about a point of the missile's reach around the world origin, taken from the player.
  const double theta = static_cast<double>(ZFRandomUnitFloat()) * 2.0 * 3.1415927;
  const float sineScale = ZFRandomFloat(-reach, reach);
  const float cosineScale = ZFRandomFloat(-reach, reach);
  const ZCVector3 wander(static_cast<float>(cosineScale * std::cos(theta)),
                         static_cast<float>(sineScale * std::sin(theta)), 0.0f);
  survivalops::Steer(pursuit.mSpotter, survivalops::Normalized(wander - player->mLocation));

  // Lead: the time the missile needs to meet the player; its time to live when it is too slow.
  const ZCVector3 velocity = player->mVelocity;
  const float speed = missile->mSpeed;
  float time = missile->mTimeToLive;
  // Only a missile faster than the player is sure to meet them. The condition also makes the
  // factor a below negative, which rules out a division by zero and a negative value under the
  // root.
  if (speed > 0.0f && speed * speed > velocity.GetLengthSquared())
  {
    const float a = velocity.Dot(velocity) - speed * speed;
    const float b = (offset * 2.0f).Dot(velocity);
    const float c = offset.Dot(offset);
    // Solves |offset + velocity * t| = speed * t. With a negative, this root is the one that is
    // not negative. For an offset of 300 along X, a player fleeing at 50 and a speed of 100: a =
    // -7500, b = 30000, c = 90000, the root term is 60000 and t = 6. The player is then at 600,
    // just where the missile arrives.
    time = (-b - ZFSqrt(b * b - 4.0f * a * c)) / (2.0f * a);
  }
  const ZCVector3 aim = player->mLocation + velocity * time - ship->mLocation;
  if (!ZFIsFiniteVector(aim))
    return;
  // 256 aim steps per turn.
  const double radians = std::atan2(-static_cast<double>(aim.mY), static_cast<double>(aim.mX));
  // The mask drops the low byte of the 16-bit angle, so 0x1234 becomes 0x1200. Y is negated in the
  // arctangent above, so that line and this one have to agree on the turning sense of the yaw.
  ship->mDesiredAimRotation.mYaw = ZFRadianToShort(static_cast<float>(radians)) & 0xFF00;
  ship->mIsShooting = 1;
}

void ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                                   ZUArray<int32>*)
{
  survivalops::Pursuit pursuit;
  if (!survivalops::GetPursuit(this, ioEnvironment, pursuit) || survivalops::TookDetour(pursuit))
    return;
  SkirmishLocalAIBrain* brain = pursuit.mBrain;
  // The radius is drawn on the first run and kept on the brain. Drawing it on each run would make
  // the ship jitter between circles. A distance of 500 with a variance of 100 gives a whole number
  // from 400 to 600.
  if (!brain->mHasOrbitBeenInited)
  {
    brain->mSurvivalFlagshipOrbitDistance = static_cast<float>(ZFRoundToInt(
        ZFRandomFloat(mOrbitDistance - mOrbitVariance, mOrbitDistance + mOrbitVariance)));
    brain->mHasOrbitBeenInited = 1;
  }
  const ZCVector3 offset = pursuit.mPlayer->mLocation - pursuit.mShip->mLocation;
  const float orbit = brain->mSurvivalFlagshipOrbitDistance;
  // Inside the radius the ship flies at right angles to the line to the player, which slowly
  // carries it outward. At or beyond the radius it heads straight in again, and the alternation of
  // the two makes the circle.
  if (orbit * orbit > offset.GetLengthSquared())
    survivalops::Steer(pursuit.mSpotter,
                       survivalops::Normalized(brain->mOrbitDirection ^ survivalops::Normalized(offset)));
  else
    survivalops::Steer(pursuit.mSpotter, survivalops::Normalized(offset));
}

void ZOSOSkirmishSurvivalRammerFindAndPursueTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                                 ZUArray<int32>*)
{
  survivalops::Pursuit pursuit;
  if (!survivalops::GetPursuit(this, ioEnvironment, pursuit) || survivalops::TookDetour(pursuit))
    return;
  // No lead is computed: the course is corrected to the player's present location on every run.
  survivalops::Steer(pursuit.mSpotter,
                     survivalops::Normalized(pursuit.mPlayer->mLocation - pursuit.mShip->mLocation));
}

void ZOSOSkirmishSurvivalSupportFindAndPursueTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                                  ZUArray<int32>*)
{
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!ship)
    return;
  auto* spotter = ZFGetBotComponent<ZOAICSkirmishShipSupportSpotter>(this, ioEnvironment, false);
  auto* interactor = ZFGetBotComponent<ZOAICSkirmishShipNavMeshInteractor>(this, ioEnvironment, false);
  if (!spotter || !interactor)
    return;

  SkirmishShip* ward = nullptr;
  // Larger than any squared distance expected in a level, so the first suitable ship replaces it.
  float best = 1e37f;
  for (int32 i = 0; i < spotter->mFriendlyShips.GetLength(); ++i)
  {
    ZEEntity* entry = spotter->mFriendlyShips[i];
    if (!entry || ZFIsGoneEntity(entry) || !entry->IsOfClass(SkirmishShip::sClass) ||
        entry->IsOfClass(SkirmishSupportShip::sClass))
      continue;
    SkirmishShip* candidate = static_cast<SkirmishShip*>(entry);
    // A ship already claimed by this bot stays a candidate; one claimed by another support ship is
    // passed over, which spreads the escorts. The support ship's target operation uses the same
    // mark.
    if (candidate->mAISupportShipFollowingUs && candidate->mAISupportShipFollowingUs != ship)
      continue;
    const float distance = (candidate->mLocation - ship->mLocation).GetLengthSquared();
    if (distance < best)
    {
      best = distance;
      ward = candidate;
    }
  }

  if (!ward)
  {
    ZEEntity* player = survivalops::LocalPlayerEntity();
    if (!player)
      return;
    const ZCVector3 away = ship->mLocation - player->mLocation;
    // Flees only while the player is closer than the range. Beyond it nothing is steered, and a
    // range of 0 or less turns fleeing off.
    if (mRangeToFlee > 0.0f && away.GetLengthSquared() < mRangeToFlee * mRangeToFlee)
      survivalops::Steer(spotter, survivalops::Normalized(away), true, 1.0f);
    return;
  }

  const ZCVector3 offset = ward->mLocation - ship->mLocation;
  // The distance between the hulls, not the centres: centres 500 apart with radii of 50 and 150
  // leave a gap of 300. Overlapping ships give a negative gap, which falls under any minimum range
  // of 0 or more.
  const float gap = offset.GetLength() - (survivalops::RadiusOf(ship) + survivalops::RadiusOf(ward));
  // Claimed before the movement is decided, so other support ships pass this one over even while
  // the escort is still far away.
  ward->mAISupportShipFollowingUs = ship;
  const bool followsWard = interactor->mFollowTargetEntity == ward;
  if (gap < mMinRange)
  {
    // Close enough: speed 0 stops the push, while the direction still points at the escorted ship.
    survivalops::Steer(spotter, survivalops::Normalized(offset), false, 0.0f);
    return;
  }
  // Path finding takes over the long way. The test for the present follow target keeps an existing
  // path, which would otherwise be cleared and rebuilt on each run.
  if (gap > mMaxRange && !followsWard)
  {
    interactor->ClearPath();
    interactor->PathToEntity(ward);
    return;
  }
  const ZCHitRecord hit = survivalops::SweepFrom(ship, offset);
  // Ships in the way are ignored, as the escorted ship itself lies at the end of the sweep.
  // Anything else that blocks the line calls for a path around it.
  if (hit.mHitDonk && !ZFIsOfClass(hit.mHitDonk->mOwner, SkirmishShip::sClass))
  {
    if (!followsWard)
    {
      interactor->ClearPath();
      interactor->PathToEntity(ward);
    }
    return;
  }
  // Without a positive escort range the gap gives no fraction: full speed.
  const float speed = mMaxRange > 0.0f ? gap / mMaxRange : 1.0f;
  survivalops::Steer(spotter, survivalops::Normalized(offset), false, speed);
}
