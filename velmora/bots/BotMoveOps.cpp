/*
 * Steers bot ships that flee, hold a place, escort or chase, and sets their shooting flag. An
 * operation fetches its components, ship and target pins anew on each run and gives up without
 * steering when one it needs is absent. Movement goes one of two ways: straight steering through
 * the spotter, or a path through the nav mesh interactor when the straight way is blocked or the
 * goal is far. What lasts between runs is the orbit point on the brain, the entity the interactor
 * follows and the ship's boost state, so the order of clearing, pathing and picking points
 * matters.
 */
#include "velmora/bots/BotMoveOps.h"

#include "engine/ai/Spotter.h"
#include "engine/ai/StateMachine.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Inventory.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/Random.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/objects/SkirmishEntity.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishGun.h"

ZREFL_DEFINE_CLASS(ZOSAIBomberFlee, ZOSAIBOMBERFLEE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAISkirmishShipDefendCapturePoint, ZOSAISKIRMISHSHIPDEFENDCAPTUREPOINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAISkirmishShipDefendTargetEntity, ZOSAISKIRMISHSHIPDEFENDTARGETENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAISkirmishSupportShipDefendTarget, ZOSAISKIRMISHSUPPORTSHIPDEFENDTARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOAreShipsClosing, ZOSOARESHIPSCLOSING_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOMoveToShipProjectedPostion, ZOSOMOVETOSHIPPROJECTEDPOSTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOToggleShooting, ZOSOTOGGLESHOOTING_MEMBERS)

namespace
{
// Swept-sphere queries of these operations: line-style walk over movement-colliding donks.
constexpr uint32 kBotSweepFlags = 0x21;
// How close to the orbit point a capture-point defender picks the next one, and how far from
// the volume's centre that point may lie on each axis.
constexpr float kOrbitPointReachedDistance = 2.0f;
constexpr float kOrbitPointSpread = 9.0f;

const ZChar* const kWanderSpeedText =
    u"AI Strudel Error: Defend Target Entity has mWanderSpeed set outside the acceptable bounds of 0.0 to 1.0";

// Inside 0.0 to 1.0; a value that is not a number is outside.
bool IsWanderSpeedValid(float inSpeed) { return inSpeed >= 0.0f && inSpeed <= 1.0f; }

// The donk's radius is used as it comes, with no scale applied here; a null entity or one without
// a main donk counts as a point.
float RadiusOf(ZEEntity* inEntity)
{
  return inEntity && inEntity->mMainDonk ? inEntity->mMainDonk->GetBoundingSphereRadius() : 0.0f;
}


// Exactly a rigid mesh: its subclasses (capture volumes, ships, assault targets) do not block.
bool IsPlainRigidMesh(ZEEntity* inEntity) { return inEntity && inEntity->mClass == ZERigidMeshEntity::sClass; }

// The ship's sphere swept from its location by inMove; outHit tells whether a movement-blocking
// donk was met, and the answer is that donk's owner (null for an ownerless donk or no hit).
ZEEntity* SweepFrom(SkirmishShip* inShip, const ZCVector3& inMove, bool& outHit)
{
  ZCSweepInfo sweep(inShip->mMainDonk, inShip->mLocation, inMove, 0.0f, 0);
  // The radius has to be set before either sweep call below, since the shape swept is a sphere.
  sweep.mRadius = RadiusOf(inShip);
  // An installed override replaces the octree walk. With neither an override nor a root octree
  // nothing is swept, and the result is read from the sweep as it was constructed.
  if (ZUDynOctreeNode::sSweepOverride)
    ZUDynOctreeNode::sSweepOverride->Sweep(ESSK_Sphere, sweep, kBotSweepFlags);
  else if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree)
    root->SweepShape(ESSK_Sphere, sweep, kBotSweepFlags);
  outHit = sweep.HasBlockingHit();
  return outHit ? sweep.mFirstMovementBlockingHit.mHitDonk->mOwner : nullptr;
}

// A bomber leads by the flight time of the mine its active primary would lay; any other gun,
// or a strength outside the mine table, leads by nothing.
float BomberLeadTime(SkirmishShip* inShip)
{
  SkirmishMineGun* gun = ZFBotAs<SkirmishMineGun>(inShip->mInventory.GetActiveItem(0));
  // The strength is used as an index, so it is checked first: a table of three mines accepts 0 to
  // 2. An empty table always gives a lead of 0.
  if (!gun || gun->mStrength < 0 || gun->mStrength >= gun->mMines.GetLength())
    return 0.0f;
  ZEEntity* mine = gun->mMines[gun->mStrength];
  return mine ? mine->mTimeToLive : 0.0f;
}

// Straight-line lead that ignores turning and acceleration. With a mine whose mTimeToLive is 2 and
// a target moving at (10, 0, 0), the point lies 20 units ahead on x; a lead of 0 gives the
// target's present location.
ZCVector3 BomberPredictedLocation(SkirmishShip* inShip, ZEEntity* inTarget)
{
  return inTarget->mLocation + inTarget->mVelocity * BomberLeadTime(inShip);
}

// Boost with inLeader; answers whether the ship had to switch.
bool MatchBoost(SkirmishShip* inShip, SkirmishShip* inLeader)
{
  // Both flags are reduced to true or false before comparing, so two different non-zero values
  // still count as the same state and cause no switch.
  const bool leaderBoosts = inLeader->mCurrentlyEnergyBoosting != 0;
  if (leaderBoosts == (inShip->mCurrentlyEnergyBoosting != 0))
    return false;
  inShip->SetCurrentlyEnergyBoosting(leaderBoosts ? 1 : 0);
  return true;
}

// The offsets are drawn separately per axis, so the points fill a square: a centre at (100, 50)
// gives x from 91 to 109 and y from 41 to 59. The height stays that of the centre.
void PickOrbitPoint(SkirmishLocalAIBrain* inBrain, const ZCVector3& inCentre)
{
  ZCVector3 point = inCentre;
  // x first, then y: a seeded generator replays the same orbit.
  point.mX += ZFRandomFloat(-kOrbitPointSpread, kOrbitPointSpread);
  point.mY += ZFRandomFloat(-kOrbitPointSpread, kOrbitPointSpread);
  inBrain->mCapturePointLocationToOrbit = point;
}

// Reaches the brain through the component's controller, for helpers that are not handed the
// environment.
SkirmishLocalAIBrain* BrainOf(ZOAIComponent* inComponent)
{
  ZCAIComponentController* controller = inComponent->mOwnerController;
  return controller ? ZFGetSkirmishLocalAIBrain(controller->mAvatar) : nullptr;
}
} // namespace

// ---- Fleeing ----

void ZOSAIBomberFlee::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSpotter>(this, ioEnvironment, false);
  ZOAvatar* avatar = ZFGetAIAvatar(ioEnvironment);
  ZEEntity* own = avatar ? avatar->mMainEntity : nullptr;
  if (!spotter || !own)
  {
    ZFLogMissingAIComponent(this, u"ZOAICSpotter");
    return;
  }
  ZEEntity* target = ZFReadEntityPin(this, ioEnvironment, u"Target");
  if (!target)
    return;
  // Own location minus target location points away from the target: a ship at (3, 0, 0) with the
  // target at the origin flees along (1, 0, 0), at full speed and with obstacle avoidance on.
  spotter->MoveInDirection((own->mLocation - target->mLocation).GetNormalized(), true, 1.0f);
}

// ---- Holding a capture point or an assault target ----

void ZOSAISkirmishShipDefendCapturePoint::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Checked before anything else, so a bad setting stops the run with no path or boost changed.
  if (!IsWanderSpeedValid(mWanderSpeed))
  {
    ZFStopWithDesignerText(kWanderSpeedText);
    return;
  }
  // The components are part of every bot that runs this; without them there is nothing to steer.
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSpotter>(this, ioEnvironment, false);
  ZOAICSkirmishShipNavMeshInteractor* interactor =
      ZFGetBotComponent<ZOAICSkirmishShipNavMeshInteractor>(this, ioEnvironment, false);
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!spotter || !interactor || !ship)
    return;
  ZEEntity* defendTarget = ZFReadEntityPin(this, ioEnvironment, u"DefendTarget");
  ZEEntity* attackTarget = ZFReadEntityPin(this, ioEnvironment, u"AttackTarget");
  if (!defendTarget)
    return;
  const ZCVector3 offset = defendTarget->mLocation - ship->mLocation;
  const float distance = offset.GetLength();

  // An attacker is chased only while both the defended entity and the aim point are within the
  // tether, each measured from the ship. With a tether of 50, a defended entity 30 away and an
  // attacker 40 away, the ship attacks; with the attacker 60 away it goes on guarding.
  if (distance < mTetherFromTarget && attackTarget)
  {
    const bool bomber = ship->mIsBomber != 0;
    const ZCVector3 aimPoint = bomber ? BomberPredictedLocation(ship, attackTarget) : attackTarget->mLocation;
    const ZCVector3 toAim = aimPoint - ship->mLocation;
    if (toAim.GetLength() < mTetherFromTarget)
    {
      // A path that already follows this target is left to run; clearing it here would restart it
      // on each run. The return below applies either way, so guarding is skipped while the
      // attacker is in reach.
      if (interactor->mFollowTargetEntity != attackTarget)
      {
        interactor->ClearPath();
        if (!bomber)
        {
          interactor->PathToEntity(attackTarget);
        }
        else
        {
          // Beside the target, left of the approach line, clear of both hulls.
          const ZCVector3 approach = toAim.GetNormalized();
          // Radii of 4 and 6 give a clearance of 10, and the factor 1.1 sets the goal 11 from the
          // target's centre for a level approach. The approach line runs to the predicted point,
          // but the offset is taken from the target's present location.
          const float clearance = RadiusOf(ship) + RadiusOf(attackTarget);
          const ZCVector3 side = ZCVector3(0.0f, 0.0f, 1.0f) ^ approach;
          interactor->PathToLocationNearEntity(attackTarget, attackTarget->mLocation + side * clearance * 1.1f);
        }
      }
      return;
    }
  }

  ZECaptureVolume* volume = ZFBotAs<ZECaptureVolume>(defendTarget);
  if (!volume)
  {
    DefendAroundEntity(ship, defendTarget, offset, spotter, interactor);
    return;
  }
  SkirmishLocalAIBrain* brain = ZFGetBotBrain(ioEnvironment);
  if (!brain)
    return;
  // Outside the volume the ship travels by path. The orbit point is drawn when that path starts,
  // so one around this volume is ready once the ship is inside.
  if (!volume->mCollidingEntities.Contains(ship))
  {
    if (interactor->mFollowTargetEntity != volume || !interactor->HasPath())
    {
      interactor->ClearPath();
      interactor->PathToEntity(volume);
      PickOrbitPoint(brain, volume->mLocation);
    }
    return;
  }
  // Inside the volume the ship is steered directly, so the path that brought it here is dropped
  // first.
  interactor->ClearPath();
  bool blocked = false;
  // The sweep runs to the volume's centre, not to the orbit point. Any blocking donk counts, even
  // one without an owner, which is why the flag is tested and the returned entity ignored.
  SweepFrom(ship, volume->mLocation - ship->mLocation, blocked);
  if (blocked)
  {
    interactor->PathToEntity(volume);
    return;
  }
  // A point reached is replaced for the next run; this run still heads for it.
  const ZCVector3 toOrbit = brain->mCapturePointLocationToOrbit - ship->mLocation;
  if (toOrbit.GetLength() < kOrbitPointReachedDistance)
    PickOrbitPoint(brain, volume->mLocation);
  spotter->MoveInDirection(toOrbit.GetNormalized(), false, mWanderSpeed);
}

// Circles the target while the ship is inside the orbit radius and its way is free; otherwise
// leaves the approach to a path. The offset must point from the ship to the target, since both the
// distance and the tangent come from it.
void ZOSAISkirmishShipDefendCapturePoint::DefendAroundEntity(SkirmishShip* inShip, ZEEntity* inTarget,
                                                              const ZCVector3& inOffset, ZOAICSpotter* inSpotter,
                                                              ZOAICSkirmishShipNavMeshInteractor* inInteractor)
{
  // Only assault targets carry the radius to orbit at.
  SkirmishAssaultTargetEntity* assault = ZFBotAs<SkirmishAssaultTargetEntity>(inTarget);
  if (!assault)
    return;
  // Written as a negated comparison so that a radius that is not a number is refused along with
  // zero and negative ones.
  if (!(assault->mRadiusOfTargetForBots > 0.0f))
  {
    const ZUString text = ZUString::Format(u"%ls needs a radius set in the SkirmishAssaultTargetEntity...",
                                           inTarget->mID.ToString().GetCString());
    ZFStopWithDesignerText(text.GetCString());
    return;
  }
  SkirmishLocalAIBrain* brain = BrainOf(inSpotter);
  if (!brain)
    return;
  // A ship of radius 3 and a target radius of 20 give an orbit radius of 23, measured between
  // centres.
  const float orbitRadius = RadiusOf(inShip) + assault->mRadiusOfTargetForBots;
  const float distance = inOffset.GetLength();
  ZCVector3 way = inOffset;

  bool blocked = false;
  // A mesh the ship already touches blocks the orbit without a sweep. The target itself and
  // entities that are gone are passed over.
  for (int32 i = 0; i < inShip->mCollidingEntities.GetLength() && !blocked; ++i)
  {
    ZEEntity* touching = inShip->mCollidingEntities[i];
    blocked = touching && touching != inTarget && !ZFIsGoneEntity(touching) && IsPlainRigidMesh(touching);
  }
  if (!blocked)
  {
    // The tangent of the orbit, at the ship's air speed.
    way = (brain->mOrbitDirection ^ inOffset.GetNormalized()).GetNormalized() * inShip->mAirSpeed;
    bool hit = false;
    ZEEntity* hitEntity = SweepFrom(inShip, way, hit);
    // Narrower than the capture-point test: an ownerless donk, another ship or the target itself
    // does not stop the orbit.
    blocked = hitEntity && hitEntity != inTarget && IsPlainRigidMesh(hitEntity);
  }
  if (!blocked && distance < orbitRadius)
  {
    inInteractor->ClearPath();
    inSpotter->MoveInDirection(way.GetNormalized(), false, 1.0f);
    return;
  }
  // The margin of 5 keeps a ship near the orbit from asking for paths. With an orbit radius of 23,
  // a ship at 30 without a path gets a new one even if the interactor still names this target,
  // while at 26 it is left alone.
  const bool farWithoutPath = distance > orbitRadius + 5.0f && !inInteractor->HasPath();
  if (!farWithoutPath && inInteractor->mFollowTargetEntity == inTarget)
    return;
  // Only a path leading to some other entity is cleared.
  if (inInteractor->HasPath() && inInteractor->mFollowTargetEntity != inTarget)
    inInteractor->ClearPath();
  inInteractor->PathToEntity(inTarget);
}

// ---- Escorting ----

void ZOSAISkirmishShipDefendTargetEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                       ZUArray<int32>* ioOutputs)
{
  if (!IsWanderSpeedValid(mWanderSpeed))
  {
    ZFStopWithDesignerText(kWanderSpeedText);
    return;
  }
  ZOAvatar* avatar = ZFGetAIAvatar(ioEnvironment);
  if (!avatar)
    return;
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSpotter>(this, ioEnvironment, false);
  ZOAICStateMachine* stateMachine = ZFGetAIStateMachine(ioEnvironment);
  if (!spotter || !stateMachine)
  {
    // Both names, whichever is missing: the line the engine's steering operations write.
    ZFLogMissingAIComponent(this, u"ZOAICSpotter");
    ZFLogMissingAIComponent(this, u"ZOAICStateMachine");
    return;
  }
  ZEEntity* defendTarget = ZFReadEntityPin(this, ioEnvironment, u"DefendTarget");
  ZEEntity* attackTarget = ZFReadEntityPin(this, ioEnvironment, u"AttackTarget");
  float speed = 1.0f;
  bool pursue = false;
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  SkirmishShip* ward = ZFBotAs<SkirmishShip>(defendTarget);
  if (!defendTarget || !ship)
    return;
  const ZCVector3 offset = defendTarget->mLocation - ship->mLocation;
  float distance = offset.GetLength();
  if (distance < mTetherFromTarget)
  {
    // The distance is never negative, so passing this test means mWanderRadius is above zero and
    // the division below is sound.
    if (distance < mWanderRadius)
    {
      speed = mWanderSpeed;
      if (ward)
      {
        // From here the distance is the gap between hulls. With a wander radius of 20, a wander
        // speed of 0.5, centres 15 apart and radii of 2 and 3, the gap is 10 and the speed 10 / 20
        // * 0.5 = 0.25. Overlapping hulls give a negative gap and so a stop.
        distance -= RadiusOf(ward) + RadiusOf(ship);
        speed = distance < 0.5f ? 0.0f : distance / mWanderRadius * speed;
      }
    }
    if (attackTarget)
    {
      const ZCVector3 aimPoint =
          ship->mIsBomber ? BomberPredictedLocation(ship, attackTarget) : attackTarget->mLocation;
      // The reach is measured from the escorting ship, not from the one it protects.
      pursue = (aimPoint - ship->mLocation).GetLength() < mTetherFromTarget;
    }
  }
  if (!pursue)
  {
    // A boost switch overrides the slowdown for this run only; on the next the states agree and
    // the wander speed applies again.
    if (ward && MatchBoost(ship, ward))
      speed = 1.0f;
    spotter->MoveInDirection(offset.GetNormalized(), mShouldAvoidObstacles != 0, speed);
    return;
  }
  // In pursuit the ship matches the attacker's boost instead of the ward's. No move is issued
  // here; steering is left to whatever the output leads to.
  if (SkirmishShip* attacker = ZFBotAs<SkirmishShip>(attackTarget))
    MatchBoost(ship, attacker);
  ZFFireOutput(this, u"PursueAttacker", ioOutputs);
}

void ZOSAISkirmishSupportShipDefendTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Taken as present: without them there is nothing to steer.
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSpotter>(this, ioEnvironment, false);
  ZOAICSkirmishShipNavMeshInteractor* interactor =
      ZFGetBotComponent<ZOAICSkirmishShipNavMeshInteractor>(this, ioEnvironment, false);
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!spotter || !interactor || !ship)
    return;
  ZEEntity* defendTarget = ZFReadEntityPin(this, ioEnvironment, u"DefendTarget");
  float speed = 1.0f;
  SkirmishShip* ward = ZFBotAs<SkirmishShip>(defendTarget);
  if (!defendTarget)
    return;
  const ZCVector3 offset = defendTarget->mLocation - ship->mLocation;
  const float distance = offset.GetLength();
  if (distance < 15.0f && ward)
    speed = 0.5f;
  if (ward)
  {
    // If both already boost, neither branch runs and the speed stays at 0.5 within 15 units or 1.0
    // beyond.
    const bool wardBoosts = ward->mCurrentlyEnergyBoosting != 0;
    if (wardBoosts && !ship->mCurrentlyEnergyBoosting)
    {
      ship->SetCurrentlyEnergyBoosting(1);
      speed = 1.0f;
    }
    else if (!wardBoosts)
    {
      if (ship->mCurrentlyEnergyBoosting)
        ship->SetCurrentlyEnergyBoosting(0);
      // No upper bound: a ward far away asks for more than full speed.
      const float gap = distance - (RadiusOf(ward) + RadiusOf(ship));
      // With radii of 2 and 2, a ward 14 away leaves a gap of 10 and a speed of 10 / 15 * 0.5,
      // about 0.33; one 34 away leaves 30 and gives 2.0.
      speed = gap < 5.0f ? 0.0f : gap / 15.0f * speed;
    }
  }
  bool hit = false;
  ZEEntity* hitEntity = SweepFrom(ship, offset, hit);
  // The sweep ends at the ward's centre and may well meet the ward, so ships do not count as
  // obstacles. Anything else in the way, ownerless donks included, sends the ship onto a path.
  if (!hit || ZFBotAs<SkirmishShip>(hitEntity))
  {
    spotter->MoveInDirection(offset.GetNormalized(), false, speed);
    return;
  }
  interactor->ClearPath();
  interactor->PathToEntity(defendTarget);
}

// ---- Closing, chasing and firing ----

void ZOSOAreShipsClosing::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  SkirmishShip* target = ZFReadPinAs<SkirmishShip>(this, ioEnvironment, u"Target");
  // A cloaked target fires neither output, so the graph cannot tell which way the ship is moving
  // relative to it.
  if (!target || target->mIsCloaked)
    return;
  SkirmishShip* own = ZFGetSkirmishShip(ioEnvironment);
  if (!own)
    return;
  // Moving along the line from the own ship to the target; standing still counts as away.
  const bool towards = (own->mLocation - target->mLocation).Dot(own->mVelocity) < 0.0f;
  // Only the own velocity counts, not the target's. With the ship at the origin moving at (5, 0,
  // 0) and the target at (10, 0, 0), the dot product is -50, which means towards.
  ZFFireOutput(this, towards ? u"Towards" : u"Away", ioOutputs);
}

void ZOSOMoveToShipProjectedPostion::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSpotter>(this, ioEnvironment);
  if (!spotter)
    return;
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  ZEEntity* entity = ZFReadEntityPin(this, ioEnvironment, u"Entity");
  if (!ship || !entity)
    return;
  ZCVector3 predicted;
  // The ship itself is what has to arrive, so its own location and air speed go in beside the
  // target's location and velocity.
  spotter->PredictTargetLocation(predicted, ship->mLocation, ship->mAirSpeed, entity->mLocation, entity->mVelocity);
  spotter->MoveInDirection((predicted - ship->mLocation).GetNormalized(), mShouldAvoidObstacles != 0, 1.0f);
}

// Sets the flag to mShooting rather than flipping it, so repeated runs leave the same state.
void ZOSOToggleShooting::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishAvatar* avatar = ZFGetSkirmishAvatar(ioEnvironment);
  SkirmishEntity* entity = avatar ? ZFBotAs<SkirmishEntity>(avatar->mMainEntity) : nullptr;
  if (entity)
    entity->mIsShooting = mShooting;
}
