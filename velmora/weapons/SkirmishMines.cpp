// The mines declared in Projectiles.h: the mine with its explosion and minelets, the homing
// minelet, the disguise mine and the missile-command projectile with its two blasts. Every
// machine that holds a mine runs its explosion: effects and hit effects everywhere, damage on
// the authority alone.
#include <cmath>

#include "engine/ai/AIComponents.h"
#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/Substance.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "engine/world/Avatar.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/Projectiles.h"

namespace
{
// A null object or a null class gives false, so a true result is enough to make the static_cast
// that follows it at the call sites valid.
bool MineIsA(const ZOObject* inObject, ZOClass* inClass)
{
  return inObject && inClass && inObject->IsOfClass(inClass);
}

// Without an engine object the machine counts as the authority, so blasts still deal their damage.
bool MineIsAuthority()
{
  return !gZarnith || gZarnith->IsAuthority();
}

// A destroyed entity can still be reachable through a pointer for a while, so the flags are tested
// as well as null before a minelet goes on following it.
bool MineTargetGone(const ZEEntity* inEntity)
{
  return !inEntity || inEntity->IsGarbage() || inEntity->IsAnyFlags(EOF_IsDestroyed);
}

// A missing sound or audio driver makes this a silent no-op, so callers pass their sound members
// unchecked.
void PlayMineSound(ZOObject* inSound, const ZCVector3& inLocation)
{
  if (inSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(inSound, inLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f,
                                      1.0f, 1);
}

// The rotation turning +X onto inDirection.
ZCEulerRot RotationOnto(const ZCVector3& inDirection)
{
  ZCEulerRot rotation(0, 0, 0);
  inDirection.GetEulerRot(rotation);
  return rotation;
}

// Angle units (65536 per turn, truncated) of the direction (x, y) in the horizontal plane.
int32 MineletYaw(float inX, float inY)
{
  // Y is negated because positive yaw turns toward -Y here: the direction (0, -1) gives atan2(1,
  // 0), a quarter turn, or about 16384 units. Directions with positive y come out negative.
  const double radians = std::atan2(-static_cast<double>(inY), static_cast<double>(inX));
  return static_cast<int32>(radians * (32768.0 / 3.14159265358979323846));
}

// The mine and the other are of different players' sides, or one of them has no player.
// A blast's damage to inOther, then (in survival) its hit toward the shooter's accuracy.
void BlastDamage(SkirmishBullet* inShot, ZEEntity* inOther, float inDamage)
{
  // GetDamageAgainst turns the blast's nominal amount into the amount for this entity, and mAvatar
  // is passed along as the one responsible. The calls below all sit behind an authority check;
  // keep it that way, since nothing here tests for it.
  inOther->TakeDamage(inShot->GetDamageAgainst(inDamage, inOther), inShot->mAvatar);
  if (SkirmishSurvivalGameLogic* survival = ZFGetSurvivalGameLogic())
    survival->RecordShotHit(inShot, inOther);
}

// Sides are compared through the avatars, not through the entities' own mFaction. An entity
// without an avatar, such as scenery, therefore counts as being across.
bool AcrossFactions(const ZEEntity* inMine, const ZEEntity* inOther)
{
  return !inMine->mAvatar || !inOther->mAvatar || inMine->mAvatar->mFaction != inOther->mAvatar->mFaction;
}


}  // namespace

// ---- Shared by everything that explodes ----

void ZFPlaySubstanceEffect(ZEEntity* inTouched, ZEEntity* inCause, ZCHitRecord* inHit)
{
  // The substance is looked up on the main donk, so an entity without one has nothing to play.
  if (!inTouched->mShouldPlaySubstanceImpactEffects || !inTouched->mMainDonk)
    return;
  if (ZOSubstance* substance = ZFGetDonkSubstance(inTouched->mMainDonk))
    substance->PlayImpactEffect(inTouched, inCause, inHit);
}

// The point of inBox nearest inCenter.
static ZCVector3 NearestPointOf(const ZCBox3& inBox, const ZCVector3& inCenter)
{
  // Each axis is clamped on its own: with a box from 0 to 10 on X, a centre at 15 gives 10 and a
  // centre at 4 stays 4. A centre inside the box is returned unchanged.
  const auto clamp = [](float inValue, float inLow, float inHigh)
  { return inValue < inLow ? inLow : (inValue > inHigh ? inHigh : inValue); };
  return ZCVector3(clamp(inCenter.mX, inBox.mMin.mX, inBox.mMax.mX),
                   clamp(inCenter.mY, inBox.mMin.mY, inBox.mMax.mY),
                   clamp(inCenter.mZ, inBox.mMin.mZ, inBox.mMax.mZ));
}
// Appends to outHits without clearing it, one record for each donk the octree returns rather than
// one per entity. The centre's main donk and the centre itself are handed to the query along with
// the sphere.
void ZFCollectSphereHits(ZEEntity* inCentre, float inRadius, ZUArray<ZCHitRecord>& outHits)
{
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  // Written as a negated comparison so that a NaN radius is turned away together with zero and
  // negative ones.
  if (!root || !(inRadius > 0.0f))
    return;
  ZUArray<ZOVisibleDonk*> donks;
  root->CollectDonksInSphere(inCentre->mMainDonk, inCentre, inCentre->mLocation, inRadius, EQF_MovementColliding, donks);
  for (ZOVisibleDonk* donk : donks)
  {
    ZCHitRecord hit = {};
    hit.mHitDonk = donk;
    hit.mBoneIndex = -1;
    hit.mLocation = NearestPointOf(donk->mWorldSpaceBoundingBox, inCentre->mLocation);
    const ZCVector3 away = hit.mLocation - inCentre->mLocation;
    // The normal points outward from the centre to the hit. When the centre lies inside the donk's
    // box the two points coincide, and straight up stands in for a direction that cannot be
    // normalized.
    hit.mNormal = away.GetLengthSquared() > 0.0f ? away.GetNormalized() : ZCVector3(0.0f, 0.0f, 1.0f);
    outHits.Append(hit);
  }
}

// ---- SkirmishMine ----

bool SkirmishMine::CanCollideWith(ZOVisibleDonk* inDonk)
{
  // The main donk of the layer's own entity never collides, and anything belonging to another
  // avatar always does. Both answers come before the bullet's rule, which decides the rest:
  // unowned things, the layer's other donks and mines without a layer.
  ZEEntity* layer = mAvatar ? mAvatar->mMainEntity : nullptr;
  if (layer)
  {
    if (inDonk && inDonk == layer->mMainDonk)
      return false;
    ZEEntity* owner = inDonk ? inDonk->mOwner : nullptr;
    if (owner && owner->mAvatar && owner->mAvatar != mAvatar)
      return true;
  }
  return SkirmishBullet::CanCollideWith(inDonk);
}

void SkirmishMine::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  if (mProximityMine && inOther)
  {
    // Proximity mines do not set each other off, so a cluster of them can lie together, and an
    // inventory depot does not trigger one either.
    const bool otherIsProximityMine =
        MineIsA(inOther, SkirmishMine::sClass) && static_cast<SkirmishMine*>(inOther)->mProximityMine;
    const bool otherIsDepot = ZEBaseInventoryObjectDepot::sClass && inOther->IsOfClass(ZEBaseInventoryObjectDepot::sClass);
    if (!otherIsProximityMine && !otherIsDepot)
    {
      mRotation = RotationOnto(inOther->mLocation - mLocation);
      // The mine is left with almost no life instead of being destroyed in the middle of the
      // collision callback.
      mTimeToLive = 0.001f;
    }
  }
  // Names ZEEntity's handler directly, so an override in SkirmishBullet would not run for a mine.
  ZEEntity::HandleImpact(inOther, inHit);
}

bool SkirmishMine::IsSparedScenery(ZEEntity* inEntity) const
{
  // The exact class is compared, not IsOfClass: entities derived from the destructible mesh, such
  // as SkirmishTurret, are not spared even when they share the mine's faction.
  return ZEDestructibleRigidMeshEntity::sClass && inEntity->mClass == ZEDestructibleRigidMeshEntity::sClass &&
         static_cast<ZEDestructibleRigidMeshEntity*>(inEntity)->mFaction == mFaction;
}

void SkirmishMine::CollectBlastHits(float inRadius, ZUArray<ZCHitRecord>& outHits)
{
  ZFCollectSphereHits(this, inRadius, outHits);
}

void SkirmishMine::SpawnExplosionEffect(const ZCEulerRot& inRotation, const ZCVector3& inVelocity)
{
  if (mParticleEffect)
    SpawnParticleSystem(mParticleEffect, mLocation, inRotation, true, inVelocity);
}

// The blast is part of being destroyed, so expiry, impact and an outright Destroy all lead to the
// same explosion. Calling Destroy on a mine to remove it quietly would set it off.
void SkirmishMine::OnDestroyed()
{
  // Stage 4: the host removed it after it had already exploded there; the copy only goes away.
  if (mReplicationDestroyStage != 4)
  {
    // A pitch of 16384 is a quarter turn, so the effect points straight up whichever way the mine
    // lay, and it drifts on with the mine's velocity.
    SpawnExplosionEffect(ZCEulerRot(16384, 0, 0), mVelocity);
    if (mNumberOfMinelets > 0)
      SpawnMinelets();
    PlayMineSound(mSound, mLocation);

    ZUArray<ZCHitRecord> hits;
    CollectBlastHits(mDamageRadius, hits);
    const bool authority = MineIsAuthority();
    for (ZCHitRecord& hit : hits)
    {
      ZEEntity* other = hit.mHitDonk ? static_cast<ZODonk*>(hit.mHitDonk)->mOwner : nullptr;
      if (!other || other == this || IsSparedScenery(other))
        continue;
      // Only the substance effect and HandleHit depend on the side. BlastDamage is called for the
      // mine's own side too, and GetDamageAgainst settles how much that amounts to.
      const bool across = AcrossFactions(this, other);
      if (authority)
      {
        if (across)
          ZFPlaySubstanceEffect(other, this, &hit);
        BlastDamage(this, other, mDamage);
      }
      if (across)
        other->HandleHit(&hit, 0, mAvatar);
    }
  }
  ZEEntity::OnDestroyed();
}

void SkirmishMine::SpawnMinelets()
{
  // The class check covers a missing template as well, and it must hold before the template's
  // class is used for the spawn.
  if (!gUniverse || !MineIsA(mMineletTemplate, SkirmishMinelet::sClass))
    return;
  for (int32 i = 0; i < mNumberOfMinelets; ++i)
  {
    ZEEntity* spawned =
        gUniverse->SpawnEntity(mMineletTemplate->mClass, mLocation, mRotation, mAvatar, mMineletTemplate);
    // A failed spawn or an entity of another class costs only this one minelet; the loop goes on
    // with the next.
    if (!MineIsA(spawned, SkirmishMinelet::sClass))
      continue;
    SkirmishMinelet* minelet = static_cast<SkirmishMinelet*>(spawned);
    minelet->mFaction = mFaction;
    if (minelet->mIsHoming)
      minelet->FindTarget();
    minelet->mSlowMoMultiplier = mSlowMoMultiplier;
    // X and Y are drawn independently between the two limits and Z stays 0, so the minelets spread
    // out in the horizontal plane. The slow-motion factor scales speed down and life up: at 0.5, a
    // speed of 200 with a life of 2 becomes 100 with a life of 4, which covers the same 400 units
    // before deceleration.
    const float x = ZFRandomFloat(mMinMineletVelocity.mX, mMaxMineletVelocity.mX);
    const float y = ZFRandomFloat(mMinMineletVelocity.mY, mMaxMineletVelocity.mY);
    minelet->mVelocity = ZCVector3(x * mSlowMoMultiplier, y * mSlowMoMultiplier, 0.0f);
    minelet->mRotation = RotationOnto(minelet->mVelocity);
    minelet->mTriggerID = mTriggerID;
    // A slow-motion factor of 0 would divide by zero: such a mine keeps its minelets' lives.
    if (mSlowMoMultiplier > 0.0f)
      minelet->mTimeToLive /= mSlowMoMultiplier;
  }
}

void SkirmishMine::DrawDebug()
{
  SkirmishBullet::DrawDebug();
  ZRDrawDebugSphere(mLocation, mDamageRadius, ZCByteColor(255, 0, 0, 255), 3);
}

// ---- SkirmishMinelet ----

void SkirmishMinelet::FindTarget()
{
  // The old target is dropped first, so a minelet whose avatar is not a SkirmishAvatar ends up
  // with none instead of keeping a stale pointer.
  mTarget = nullptr;
  if (MineIsA(mAvatar, SkirmishAvatar::sClass))
    mTarget = static_cast<SkirmishAvatar*>(mAvatar)->FindNearestTarget(mLocation, mHomingRadius);
}

void SkirmishMinelet::Tick()
{
  const float dt = gFrameDeltaTime;
  // Drag takes a share of the current velocity: with a deceleration of 2 and a frame of 0.1
  // seconds, a fifth of it is lost. It applies to minelets that do not home as well.
  mVelocity -= mVelocity * (mMineletDeceleration * dt);
  if (mIsHoming && !mIsInert)
  {
    // A frame that has to look for a new target does no steering; the pull toward it starts with
    // the next tick.
    if (MineTargetGone(mTarget))
      FindTarget();
    else if (dt > 0.0f)
    {
      // Without frame time there is no wanted velocity: the minelet keeps its own.
      ZCVector3 toTarget = mTarget->mLocation - mLocation;
      // The wanted velocity keeps the present speed but never overshoots. At speed 100 and a frame
      // of 0.1 the reach is 10: a target 50 away gives a wanted speed of 100 toward it, while one
      // 4 away gives 40, which lands exactly on it.
      const float reach = mVelocity.GetLength() * dt;
      if (reach < toTarget.GetLength())
        toTarget = toTarget.GetNormalized() * reach;
      const ZCVector3 wanted = toTarget * (1.0f / dt);
      ZCVector3 change = wanted - mVelocity;
      // The turn is limited by acceleration: at 300 and a frame of 0.1, the velocity may change by
      // at most 30 in this tick, so a fast minelet curves toward its target instead of snapping
      // onto it.
      const float most = mMaxHomingAcceleration * dt;
      if (change.GetLength() > most)
        change =
            change.GetLengthSquared() > 0.0f ? change.GetNormalized() * most : ZCVector3(0.0f, 0.0f, 0.0f);
      mVelocity += change;
      mRotation.mYaw = MineletYaw(mVelocity.mX, mVelocity.mY);
    }
  }
  ZEEntity::Tick();
}

void SkirmishMinelet::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  // Anything that does not block movement is ignored completely; not even the entity's own impact
  // handling runs for it.
  if (!inOther || !inOther->mCanBlock || !inOther->mMainDonk || !inOther->mMainDonk->mIsMovementBlocking)
    return;
  SkirmishMine::HandleImpact(inOther, inHit);
  // A proximity minelet goes off at once on any blocking contact, including the depots and other
  // proximity mines that leave a SkirmishMine's life alone.
  if (mProximityMine)
    Destroy();
}

void SkirmishMinelet::DrawDebug()
{
  SkirmishMine::DrawDebug();
  if (mIsHoming)
    ZRDrawDebugSphere(mLocation, mHomingRadius,
                      mTarget ? ZCByteColor(255, 255, 0, 255) : ZCByteColor(128, 128, 128, 255), 3);
}

// ---- SkirmishDisguiseMine ----

namespace
{
// The ship of this machine's own human pilot: only that pilot sees through the disguise.
bool IsLocalHumanShip(ZEEntity* inEntity)
{
  return MineIsA(inEntity, SkirmishShip::sClass) && inEntity->mAvatar && inEntity->mAvatar->HasLocalBrain() &&
         inEntity->mAvatar->IsHumanControlled();
}
}  // namespace

// Swaps the two donks, so that one shows while the other is hidden: true shows mDisguisedDonk and
// hides mMainDonk, false does the reverse. SetInvisible takes 1 to hide.
void SkirmishDisguiseMine::ShowDisguise(bool inDisguised)
{
  if (mDisguisedDonk)
    mDisguisedDonk->SetInvisible(inDisguised ? 0 : 1);
  if (mMainDonk)
    mMainDonk->SetInvisible(inDisguised ? 1 : 0);
}

void SkirmishDisguiseMine::OnSpawned()
{
  SkirmishBullet::OnSpawned();
  ShowDisguise(false);
}

void SkirmishDisguiseMine::HandleClientReceivedReplication()
{
  SkirmishBullet::HandleClientReceivedReplication();
  // Set after the bullet's handling, so this has the last word on which donk a client's copy
  // shows.
  ShowDisguise(false);
}

// Contact only changes what the local pilot sees and hears. The decision to detonate is made in
// Tick, from the list of colliding entities.
void SkirmishDisguiseMine::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  if (IsLocalHumanShip(inOther))
  {
    ShowDisguise(true);
    PlayMineSound(mMineRevealSound, mLocation);
  }
  ZEEntity::HandleImpact(inOther, inHit);
}

void SkirmishDisguiseMine::OnCollisionEnded(ZEEntity* inOther)
{
  if (!IsLocalHumanShip(inOther))
    return;
  ShowDisguise(false);
  PlayMineSound(mMineCloakSound, mLocation);
}

// Only other disguise mines are let through. The bullet's rule is not consulted, so the layer's
// own ship collides too; Tick then passes over it by its avatar.
bool SkirmishDisguiseMine::CanCollideWith(ZOVisibleDonk* inDonk)
{
  return !(inDonk && MineIsA(inDonk->mOwner, SkirmishDisguiseMine::sClass));
}

void SkirmishDisguiseMine::Tick()
{
  if (!mAboutToDetonate)
  {
    for (ZEEntity* other : mCollidingEntities)
    {
      // Unowned entities, the layer's own and those of the mine's faction never trigger it.
      if (!other || !other->mAvatar || other->mAvatar == mAvatar || other->mAvatar->mFaction == mFaction)
        continue;
      if (!MineIsA(other, SkirmishShip::sClass) && !MineIsA(other, SkirmishBullet::sClass))
        continue;
      const ZCVector3 toMine = mLocation - other->mLocation;
      const float distance = toMine.GetLength();
      const ZCVector3 direction = distance > 0.0f ? toMine * (1.0f / distance) : ZCVector3(0.0f, 0.0f, 0.0f);
      // The other's extent toward the mine is subtracted, so the trigger radius is measured to its
      // edge. At distance 500 with a radius of 120, a trigger radius of 400 fires, because 400 is
      // at least 380.
      const float radius = other->mMainDonk ? other->mMainDonk->GetWorldRadiusAlong(direction) : 0.0f;
      if (mExplosionTriggerRadius >= distance - radius)
      {
        mTimeToLive = 0.001f;
        // The flag ends the scan for good. This frame skips the entity's tick; from the next one
        // on, the scan is passed over and that tick runs with the shortened life.
        mAboutToDetonate = 1;
        return;
      }
    }
  }
  ZEEntity::Tick();
}

// ---- SkirmishMissleCommandProjectile ----

void SkirmishMissleCommandProjectile::Tick()
{
  // Course and speed are worked out again each frame from the remaining way, so nothing that
  // altered mVelocity in between carries over.
  const ZCVector3 toPoint = mLocationToDie - mLocation;
  const float distance = toPoint.GetLength();
  const float step = mSpeed * gFrameDeltaTime * mSlowMoMultiplier;
  mRotation = RotationOnto(toPoint);
  // At its point there is no direction left to fly in: it has arrived.
  if (step > distance || !(distance > 0.0f))
  {
    if (mWarning)
      mWarning->Destroy();
    Destroy();
    return;
  }
  if (mWarning && mAvatar && gUniverse)
  {
    ZOAvatar* local = gUniverse->GetFirstLocalPlayerAvatar();
    // The warning is hidden on machines whose first local player shares the shooter's faction,
    // leaving it for the other side.
    if (local && local->mFaction == mAvatar->mFaction)
      mWarning->SetInvisible(1);
  }
  // Dividing by the distance normalizes and scales in one go; the arrival test above has already
  // ruled out zero.
  mVelocity = toPoint * (mSpeed * mSlowMoMultiplier / distance);
  ZEEntity::Tick();
}

void SkirmishMissleCommandProjectile::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  (void)inHit;
  // Unlike a mine, it detonates directly on contact, and the entity's own impact handling is not
  // called.
  if (inOther && inOther->mCanBlock)
    Destroy();
}

bool SkirmishMissleCommandProjectile::CanCollideWith(ZOVisibleDonk* inDonk)
{
  ZEEntity* owner = inDonk ? inDonk->mOwner : nullptr;
  return !(owner && mAvatar && mAvatar->IsFriendly(owner->mAvatar));
}

bool SkirmishMissleCommandProjectile::ShouldReplicateToAvatar(ZOAvatar* inAvatar)
{
  // The flight time is the remaining way over the speed: 3000 units at 1500 per second hands 2
  // seconds to the reach test.
  const float speed = mVelocity.GetLength();
  // Without a speed there is no flight time to reach it in: it counts as relevant here.
  if (inAvatar && speed > 0.0f &&
      IsPathOutOfReach(inAvatar, mLocationToDie, (mLocationToDie - mLocation).GetLength() / speed))
    return false;
  return SkirmishBullet::ShouldReplicateToAvatar(inAvatar);
}

void SkirmishMissleCommandProjectile::OnDestroyed()
{
  if (mReplicationDestroyStage != 4)
  {
    SpawnExplosionEffect(mRotation, ZCVector3(0.0f, 0.0f, 0.0f));
    PlayMineSound(mSound, mLocation);
    if (mWarning)
      mWarning->Destroy();
    const bool authority = MineIsAuthority();

    ZUArray<ZCHitRecord> inner;
    // The inner pass deals damage only. Effects and HandleHit belong to the outer pass, so an
    // entity inside both spheres takes both damages but is shown a single set of reactions.
    CollectBlastHits(mSmallerExplosionRadius, inner);
    for (ZCHitRecord& hit : inner)
    {
      ZEEntity* other = hit.mHitDonk ? static_cast<ZODonk*>(hit.mHitDonk)->mOwner : nullptr;
      if (!other || other == this || IsSparedScenery(other))
        continue;
      if (authority)
        BlastDamage(this, other, mSmallerExplosionDamage);
    }

    ZUArray<ZCHitRecord> outer;
    CollectBlastHits(mBiggerExplosionRadius, outer);
    for (ZCHitRecord& hit : outer)
    {
      ZEEntity* other = hit.mHitDonk ? static_cast<ZODonk*>(hit.mHitDonk)->mOwner : nullptr;
      if (!other || other == this)
        continue;
      // Comes before the spared-scenery test, so the faction's own scenery still shows the impact
      // while taking neither the damage nor the hit.
      ZFPlaySubstanceEffect(other, this, &hit);
      if (IsSparedScenery(other))
        continue;
      if (authority)
        BlastDamage(this, other, mBiggerExplosionDamage);
      other->HandleHit(&hit, 0, mAvatar);
    }
  }
  ZEEntity::OnDestroyed();
}

void SkirmishMissleCommandProjectile::DrawDebug()
{
  SkirmishMine::DrawDebug();
  ZRDrawDebugSphere(mLocation, mSmallerExplosionRadius, ZCByteColor(128, 255, 0, 255), 3);
  ZRDrawDebugSphere(mLocation, mBiggerExplosionRadius, ZCByteColor(0, 168, 0, 255), 3);
}
