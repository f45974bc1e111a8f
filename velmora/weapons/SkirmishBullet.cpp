// The behaviour of the projectiles declared in Projectiles.h: the base projectile, the seeking
// projectile, the fighter's missiles, the Umbrite projectile, the Flarion torpedo and the frigate's
// charged shot.
#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/Substance.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/render/DebugDraw.h"
#include "engine/world/Avatar.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/Projectiles.h"

#include <cmath>

namespace
{
// A null object or a null class counts as no match, so callers may pass a missing target or main
// entity and cast straight after a true result.
bool IsA(ZOObject* inObject, ZOClass* inClass)
{
  return inObject && inClass && inObject->IsOfClass(inClass);
}

// Angle units (65536 per turn, truncated) of the direction (x, y) as the projectiles turn it.
int32 YawOf(float inX, float inY)
{
  // The y is negated, so yaw runs against the usual mathematical angle: (1, 0) gives 0, (0, 1)
  // gives -16384 and (0, -1) gives 16384.
  const double radians = std::atan2(-static_cast<double>(inY), static_cast<double>(inX));
  return static_cast<int32>(radians * (32768.0 / 3.14159265358979323846));
}

void PlayAt(ZOObject* inSound, const ZCVector3& inLocation)
{
  // Without a sound or an audio driver this does nothing, so optional sounds need no test at the
  // call.
  if (inSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(inSound, inLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f, 1.0f, 1);
}

// A debug sphere as three circles.
void DrawRadius(const ZCVector3& inCenter, float inRadius, const ZCByteColor& inColor)
{
  ZRDrawDebugSphere(inCenter, inRadius, inColor, 3);
}
}  // namespace

float SkirmishBullet::GetDamageAgainst(float inDamage, ZEEntity* inTarget)
{
  // The first matching kind wins. The frigate and flagship tests must stay ahead of the general
  // ship test, or one that is also a SkirmishShip would take the bomber or fighter scaler. With a
  // damage of 10 and a flagship scaler of 0.5 the result is 5; a target of no listed kind takes
  // the full 10.
  if (IsA(inTarget, EscapePod::sClass))
    return inDamage;
  if (IsA(inTarget, SkirmishMissileFrigate::sClass))
    return inDamage * mDamageToMissileFrigate;
  if (IsA(inTarget, SkirmishFlagShip::sClass))
    return inDamage * mDamageToFlagShipScaler;
  if (IsA(inTarget, SkirmishShip::sClass))
  {
    if (static_cast<SkirmishShip*>(inTarget)->mIsBomber)
      return inDamage * mDamageToBomberScaler;
    return inDamage * mDamageToFighterScaler;
  }
  return inDamage;
}

void SkirmishBullet::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  // mIsInert makes the hit happen once. Touching something that does not block leaves the
  // projectile live, so it can still hit later.
  if (mIsInert || !inOther || !inOther->mCanBlock)
    return;
  // A particle donk of exactly this class only stops spawning and the projectile keeps its
  // remaining life; any other look is cut to a thousandth of a second.
  if (mMainDonk && ZOParticleSystemDonk::sClass && mMainDonk->mClass == ZOParticleSystemDonk::sClass)
    static_cast<ZOParticleSystemDonk*>(mMainDonk)->SetIsSpawning(0);
  else
    mTimeToLive = 0.001f;

  if (inHit && inHit->mHitDonk && inHit->mHitDonk->mOwner &&
      inHit->mHitDonk->mOwner->mShouldPlaySubstanceImpactEffects)
    if (ZOSubstance* substance = ZFGetDonkSubstance(inHit->mHitDonk))
      substance->PlayImpactEffect(inOther, this, inHit);

  // All of this is done before the damage below, so an impact that comes back here while the
  // target reacts finds the projectile inert and returns at once.
  mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  if (mMainDonk)
  {
    mMainDonk->SetMovementColliding(0);
    mMainDonk->mIsMovementBlocking = 0;
  }
  mCanBlock = 0;
  mIsInert = 1;

  // Friendly scenery (the exact destructible class) is spared unless it says otherwise; the
  // assault target joins this test once it exists.
  if (ZEDestructibleRigidMeshEntity::sClass && inOther->mClass == ZEDestructibleRigidMeshEntity::sClass &&
      static_cast<ZEDestructibleRigidMeshEntity*>(inOther)->mFaction == mFaction &&
      !inOther->mCanBeDamagedByFriendlies)
    return;

  // Only the authority changes another entity's state; a client's hit shows effects alone.
  if (!gZarnith || gZarnith->IsAuthority())
  {
    // Recorded before the damage is dealt, so the survival rules see the target as it was when the
    // shot arrived.
    if (SkirmishSurvivalGameLogic* survival = ZFGetSurvivalGameLogic())
      survival->RecordShotHit(this, inOther);
    inOther->TakeDamage(GetDamageAgainst(mDamage, inOther), mAvatar);
  }
  // Runs on clients as well as on the authority, but needs a hit record; a hit without one still
  // does its damage above.
  if (inHit)
    inOther->HandleHit(inHit, 0, mAvatar);
}

bool SkirmishBullet::CanCollideWith(ZOVisibleDonk* inDonk)
{
  ZEEntity* other = inDonk ? inDonk->mOwner : nullptr;
  // A donk that belongs to no entity always stops the projectile.
  if (!other)
    return true;
  // The projectile's own faction is tested here and its shooter's current faction below; matching
  // either one lets the target's donk through.
  if (other->mAvatar && other->mAvatar->mFaction == mFaction)
    return false;
  if (mAvatar)
  {
    if (other->mAvatar && other->mAvatar->mFaction == mAvatar->mFaction)
      return false;
    if (other->mAttachmentParent && other->mAttachmentParent != mAvatar->mMainEntity)
      return false;
  }
  // Two projectiles ignore each other only when neither has the flag set. If either one has it,
  // this test lets them collide.
  if (!mCanCollideWithProjectiles)
    return !(IsA(other, SkirmishBullet::sClass) && !static_cast<SkirmishBullet*>(other)->mCanCollideWithProjectiles);
  return !(IsA(other, ZEDestructibleRigidMeshEntity::sClass) &&
           static_cast<ZEDestructibleRigidMeshEntity*>(other)->mFaction == mFaction);
}

void SkirmishBullet::OnSpawned()
{
  // Only a pooled projectile can carry state from an earlier flight. It is cleared before the
  // entity's spawn runs, so that step already sees a live projectile.
  if (mShouldPool)
  {
    if (mMainDonk)
      mMainDonk->SetMovementColliding(1);
    mIsInert = 0;
    mNetChannelIndex = -1;
  }
  ZEEntity::OnSpawned();
}

bool SkirmishBullet::IsPathOutOfReach(ZOAvatar* inAvatar, const ZCVector3& inEnd, float inFlightTime)
{
  // The last known place serves only while the player has no main entity; otherwise that entity's
  // location replaces it.
  ZCVector3 centre = inAvatar->mLastKnownLocation;
  float reach = inAvatar->mReplicationAwarenessRadius;
  if (ZEEntity* main = inAvatar->mMainEntity)
  {
    centre = main->mLocation;
    if (IsA(main, SkirmishShip::sClass))
    {
      SkirmishShip* ship = static_cast<SkirmishShip*>(main);
      // Allows for the ship flying toward the path at full boost for the whole flight. With an
      // awareness radius of 1000, a speed of 500, a boost of 2 and 3 seconds the reach is 4000:
      // ends 5000 and 4500 away are out of reach, but an end 3900 away is not.
      reach += ship->mAirSpeed * ship->mBoostAmount * inFlightTime;
    }
  }
  return reach < (mLocation - centre).GetLength() && reach < (inEnd - centre).GetLength();
}

bool SkirmishBullet::ShouldReplicateToAvatar(ZOAvatar* inAvatar)
{
  // The end is a straight line at the present velocity: 2000 units a second for 3 seconds ends
  // 6000 units away. A life of zero gives no path to judge, so the entity's rule alone decides.
  if (inAvatar && mOriginalTimeToLive != 0.0f &&
      IsPathOutOfReach(inAvatar, mLocation + mVelocity * mOriginalTimeToLive, mOriginalTimeToLive))
    return false;
  return ZEEntity::ShouldReplicateToAvatar(inAvatar);
}

void SkirmishBullet::HandleClientReceivedReplication()
{
  ZEEntity::HandleClientReceivedReplication();
  ZEEntity* main = mAvatar ? mAvatar->mMainEntity : nullptr;
  if (IsA(main, SkirmishShip::sClass))
  {
    SkirmishShip* ship = static_cast<SkirmishShip*>(main);
    if (ship->mSkirmhole)
    {
      // Sets the movement type, roll, speed and life from the ship. It needs the shot's launch
      // location still in place, because the roll is worked out from it.
      EnterSkirmhole(ship);
      // The distance along the tube is not sent: the shot starts where its ship is.
      mSkirmholeTraversalDistance = ship->mSkirmholeTraversalDistance;
    }
  }
  if (IsA(main, SkirmishEntity::sClass))
    static_cast<SkirmishEntity*>(main)->mShotsFired += 1;
}

void SkirmishBullet::EnterSkirmhole(SkirmishShip* inShip)
{
  // Call this once for a shot: the speed is added to and the life is multiplied, so a second call
  // would apply both again.
  if (!inShip || !inShip->mSkirmhole)
    return;
  mSkirmhole = inShip->mSkirmhole;
  mMovementType = 4;
  // The shot's place beside the ship, as an arc on the tube wall, becomes its own roll.
  const ZCMatrix& worldToShip = inShip->mMainDonk ? inShip->mMainDonk->mWorldToObject : inShip->mWorldToObject;
  // In the ship's own space mY is the sideways distance from the ship, whichever way the ship is
  // turned.
  const ZCVector3 p = worldToShip.TransformPoint(mLocation);
  const SkirmholeDonk* tube = mSkirmhole->GetTube();
  // The wall lies at nine tenths of the tube radius. A radius of 1000 gives 900, and a shot 90
  // units to the side then gets about 1043 angle units added to the ship's roll.
  const double wall = static_cast<double>(tube ? tube->mRadius : 0.0f) * static_cast<double>(0.9f);
  // A tube without a radius has no wall to measure along: the shot takes the ship's roll.
  const double offset = wall != 0.0 ? static_cast<double>(p.mY) * 10429.357 / wall : 0.0;
  mWormholeRoll = static_cast<float>(offset + static_cast<double>(inShip->mWormholeRoll));
  // A shot of speed 2000 from a ship travelling at 800 moves at 2800, so it keeps its lead over
  // the ship.
  mSpeed += inShip->mWormholeSpeed;
  mTimeToLive *= mSkirmhole->mBulletLifeModifier;
}

void SkirmishBullet::UpdateMovement()
{
  if (mMovementType == 4)
    UpdateSkirmholeTravel();
  else
    ZEEntity::UpdateMovement();
}

void SkirmishBullet::UpdateSkirmholeTravel()
{
  Skirmhole* skirmhole = mSkirmhole;
  // A shot that never had a wormhole, or has already lost it, takes this way too. The movement
  // type stays 4, so it does not go back to ordinary flight while its life runs out.
  if (!skirmhole || skirmhole->IsGarbage() || skirmhole->IsAnyFlags(EOF_IsDestroyed))
  {
    // Its wormhole went: the shot ends where it is (a client's copy waits for the host's end).
    mSkirmhole = nullptr;
    mTimeToLive = 0.001f;
    return;
  }
  const float frameTime = gFrameDeltaTime;
  const float length = skirmhole->GetTubeLength();
  mSkirmholeTraversalDistance += mSpeed * frameTime;
  mWormholeRoll = ZFWrapWormholeRoll(mWormholeRoll + mWormholeRollSpeed * frameTime);
  // Past the end (or a distance that means nothing) the shot ends there; no exit carries shots.
  const bool atEnd = !(mSkirmholeTraversalDistance < length);
  // Both tests are written as negations so that a distance that is not a number fails them and
  // ends the shot. In a tube of 5000, a shot at 4990 moving 40 this frame reaches 5030, is set
  // back to 5000 and is still placed there for its last moment.
  if (atEnd || !(mSkirmholeTraversalDistance >= 0.0f))
  {
    mSkirmholeTraversalDistance = atEnd && length > 0.0f ? length : 0.0f;
    mTimeToLive = 0.001f;
  }
  ZCVector3 centre;
  ZCVector3 location;
  const ZCMatrix frame =
      SkirmishShip::GetWormholeWallPlace(skirmhole, mSkirmholeTraversalDistance, mWormholeRoll, centre, location);
  const ZCVector3 from = mLocation;
  SetLocationAndRotation(location, frame.GetEulerRot(), 1);
  // The velocity is the distance really covered over the frame time, so it follows the bends of
  // the tube: 40 units in 0.02 seconds gives 2000. A zero frame keeps the old velocity.
  if (frameTime > 0.0f)
    mVelocity = (mLocation - from) * (1.0f / frameTime);
}

// ---- SeekingBullet ----

void SeekingBullet::OnSpawned()
{
  // A target given before this point is lost. Without the reset a reused projectile would chase
  // the target of its previous flight.
  mTarget = nullptr;
  SkirmishBullet::OnSpawned();
}

void SeekingBullet::Tick()
{
  // Seeking comes first so that the entity's tick starts with this frame's heading and velocity.
  // Without a target the velocity is left as it is.
  if (mTarget)
    Seek();
  ZEEntity::Tick();
}

void SeekingBullet::Seek()
{
  if (!mTarget || mTarget->IsGarbage() || (mTarget->mFlags & EOF_IsDestroyed) ||
      (IsA(mTarget, SkirmishShip::sClass) && static_cast<SkirmishShip*>(mTarget)->mIsCloaked))
  {
    // The return skips the velocity below, so the projectile flies on along its last heading. Seek
    // does not look for another target.
    mTarget = nullptr;
    return;
  }
  const ZCVector3 toTarget = mTarget->mLocation - mLocation;
  // A target on the projectile itself gives no direction: keep the heading.
  if (toTarget.GetLengthSquared() > 0.0f)
  {
    const ZCVector3 direction = toTarget.GetNormalized();
    const int32 wanted = YawOf(direction.mX, direction.mY);
    // A turning speed of 1 is half a turn a second. At 0.5 and a frame of 0.02 seconds the most it
    // can turn is 327 units.
    const int16 maxTurn = static_cast<int16>(static_cast<int32>(mTurningSpeed * 32768.0f * gFrameDeltaTime));
    // Cutting the difference to 16 bits picks the shorter way round: from yaw 65436 to 100 the
    // plain difference is -65336, which becomes a turn of 200.
    int32 turn = static_cast<int16>(static_cast<uint16>(wanted - mRotation.mYaw));
    const int32 limit = maxTurn < 0 ? -maxTurn : maxTurn;
    if (turn > limit)
      turn = limit;
    else if (turn < -limit)
      turn = -limit;
    mRotation.mYaw += turn;
    UpdateTransforms();
  }
  // Rebuilt from the heading on every seeking frame, so the length stays mSpeed and a turn changes
  // only the direction.
  mVelocity = GetForwardDirection() * mSpeed;
}

// ---- SkirmishFighterMissile ----

void SkirmishFighterMissile::OnSpawned()
{
  mSpawnLocation = mLocation;
  mOriginalRotation = mRotation;
  // A zero direction marks the flight axes as not yet worked out; the first tick fills them from
  // the rotation saved here.
  mCachedFlightDir = ZCVector3(0.0f, 0.0f, 0.0f);
  mTimeFlying = 0.0f;
  // Takes the amplitude from the template again, so a value changed during an earlier flight is
  // not kept.
  if (mTemplate && IsA(mTemplate, SkirmishFighterMissile::sClass))
    mAmplitude = static_cast<SkirmishFighterMissile*>(mTemplate)->mAmplitude;
  SkirmishBullet::OnSpawned();
}

void SkirmishFighterMissile::Tick()
{
  if (mCachedFlightDir.mX == 0.0f && mCachedFlightDir.mY == 0.0f && mCachedFlightDir.mZ == 0.0f)
  {
    mCachedFlightDir = ZCMatrix(mOriginalRotation).GetAxis(0);
    ZCVector3 cross;
    // Crossing with the up axis gives a sideways direction that is level, so the weave adds no
    // height.
    mCachedFlightDir.Cross(ZCVector3(0.0f, 0.0f, 1.0f), cross);
    mCachedCrossDir = cross.GetNormalized();
  }
  mTimeFlying += gFrameDeltaTime;
  if (gFrameDeltaTime > 0.0f)
  {
    // The point comes from the whole time flown, not from the last position, so errors do not add
    // up. With a shot speed of 1000, an amplitude of 50 and a frequency of 3.14, after half a
    // second it is 500 units ahead and about 50 to the side.
    const ZCVector3 point = mSpawnLocation + mCachedFlightDir * (mShotSpeed * mTimeFlying) +
                            mCachedCrossDir * (mAmplitude * static_cast<float>(std::sin(mTimeFlying * mFrequency)));
    // This is the velocity that covers the gap to the point in exactly one frame, hence the guard
    // against a zero frame time.
    mVelocity = (point - mLocation) * (1.0f / gFrameDeltaTime);
    if (mVelocity.GetLengthSquared() > 0.0f)
    {
      // Missiles fly in the ship's plane: the yaw alone turns +X onto the flight.
      mRotation = ZCEulerRot(0, YawOf(mVelocity.mX, mVelocity.mY), 0);
    }
  }
  ZEEntity::Tick();
}

// ---- SkirmishFighterSmartMissile ----

void SkirmishFighterSmartMissile::Tick()
{
  ZFShowMessage(u"SkirmishFighterSmartMissile is deprecated please create a template based on SeekingBullet and "
                u"replace it");
  ZFFatalError(u"SkirmishFighterSmartMissile is deprecated please create a template based on SeekingBullet and "
               u"replace it");
  if (mTarget && !mTarget->IsGarbage() && !(mTarget->mFlags & EOF_IsDestroyed) && !mIsInert &&
      gFrameDeltaTime > 0.0f)
  {
    ZCVector3 step = mTarget->mLocation - mLocation;
    const float most = mSpeed * gFrameDeltaTime;
    // The step is shortened only when the target is farther than one frame's flight, so a near
    // target is not overshot: 10 units away with 40 possible, the step stays 10.
    if (step.GetLength() > most && step.GetLengthSquared() > 0.0f)
      step = step.GetNormalized() * most;
    const ZCVector3 desired = step * (1.0f / gFrameDeltaTime);
    ZCVector3 change = desired - mVelocity;
    // Limits how much the velocity may change in one frame, so the missile curves toward its
    // target: 1000 at 0.02 seconds allows a change of 20.
    const float maxChange = mMaxAcceleration * gFrameDeltaTime;
    if (change.GetLength() > maxChange && change.GetLengthSquared() > 0.0f)
      change = change.GetNormalized() * maxChange;
    mVelocity += change;
    if (mVelocity.GetLengthSquared() > 0.0f)
      mRotation.mYaw = YawOf(mVelocity.mX, mVelocity.mY);
  }
  ZEEntity::Tick();
}

void SkirmishBullet::DrawDebug()
{
  const ZCByteColor color(255, 128, 128, 255);
  const bool hasSize = !(mMovementHalfCollisionBoxSize.mX == 0.0f && mMovementHalfCollisionBoxSize.mY == 0.0f &&
                         mMovementHalfCollisionBoxSize.mZ == 0.0f);
  // With a collision size, type 1 is drawn as a sphere, type 2 as a box and other types not at
  // all. Without a size, or for type 4, the arrow below is drawn, 8 units long with its tip at the
  // projectile.
  if (hasSize && mAmbulationType != 4)
  {
    if (mAmbulationType == 1)
      DrawRadius(mLocation, GetCollisionRadius(mLocation), color);
    else if (mAmbulationType == 2)
    {
      const ZCBox3 box = GetWorldBoundingBoxAt(mLocation);
      ZCMatrix placement;
      placement.SetFromTranslation((box.mMin + box.mMax) * 0.5f);
      ZRDrawDebugOrientedBox((box.mMax - box.mMin) * 0.5f, placement, color);
    }
    return;
  }
  const ZCVector3 direction = mVelocity.GetNormalized();
  ZRDrawDebugArrow(mLocation - direction * 8.0f, mLocation, 1.0f, color);
}

void SeekingBullet::DrawDebug()
{
  SkirmishBullet::DrawDebug();
  DrawRadius(mLocation, mMaxSeekRadius, mTarget ? ZCByteColor(255, 255, 0, 255) : ZCByteColor(128, 128, 128, 255));
}

// ---- UmbriteBullet ----

void UmbriteBullet::Tick()
{
  // The entity's tick runs first, so the distance is measured from this frame's place, and a
  // projectile destroyed during that tick leaves no black hole here.
  ZEEntity::Tick();
  if (IsAnyFlags(EOF_IsDestroyed) || (gZarnith && !gZarnith->IsAuthority()) || mIsSkirmholeMode)
    return;
  if ((mLocation - mSpawnLocation).GetLength() > mMaxDistanceToTravel)
  {
    // Spawned before Destroy, while the projectile's location and avatar can still be handed on.
    SpawnBlackhole();
    Destroy();
  }
}

void UmbriteBullet::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  // Must come before the base's hit, which sets mIsInert; afterwards this test would always fail
  // for a blocking hit.
  if (!mIsInert && inOther && inOther->mCanBlock && !mIsSkirmholeMode)
    SpawnBlackhole();
  SkirmishBullet::HandleImpact(inOther, inHit);
}

ZEEntity* UmbriteBullet::SpawnBlackhole()
{
  if (!mBlackholeToUse || !gUniverse)
    return nullptr;
  // The black hole takes its class and its settings from the template, stands unrotated and
  // belongs to the shooter's avatar.
  return gUniverse->SpawnEntity(mBlackholeToUse->mClass, mLocation, ZCEulerRot(0, 0, 0), mAvatar, mBlackholeToUse);
}

// ---- FlarionTorpedoBullet ----

void FlarionTorpedoBullet::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  // The same conditions as the base's own first test, checked before the base makes the torpedo
  // inert, so the explosion is heard once.
  if (!mIsInert && inOther && inOther->mCanBlock)
  {
    if (mFlyingSoundDonk)
      mFlyingSoundDonk->SetActive(0);
    PlayAt(mExplosionSound, mLocation);
  }
  SeekingBullet::HandleImpact(inOther, inHit);
}

void FlarionTorpedoBullet::HandleClientReceivedReplication()
{
  SeekingBullet::HandleClientReceivedReplication();
  // The launch sound has no falloff distance of its own.
  if (mSoundFire && gAudioDriver)
    gAudioDriver->PlayPositionalSound(mSoundFire, mLocation, ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0, 1.0f, 1.0f, 1);
  if (mFlyingSoundDonk)
    mFlyingSoundDonk->SetActive(1);
}

// ---- SkirmishMissileFrigateBullet ----

void SkirmishMissileFrigateBullet::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  // Kept for the rumble test after the base's hit.
  const bool hitsShip = IsA(inOther, SkirmishShip::sClass);
  if (hitsShip)
  {
    PlayAt(mHitShipSound, inOther->mLocation);
    mDidHitShip = 1;
  }
  else if (inOther && inOther->mCanBlock)
    PlayAt(mDestroyedSound, mLocation);

  SkirmishBullet::HandleImpact(inOther, inHit);

  // The avatar is read after the damage, so a ship left without its pilot by this hit causes no
  // rumble.
  if (!mIsFullyCharged || !hitsShip || !inOther->mAvatar)
    return;
  ZOAvatar* pilot = inOther->mAvatar;
  // Only a human playing on this machine has a controller here to shake, and only while the ship
  // that was hit is still the one they fly.
  if (!pilot->IsHumanControlled() || !pilot->HasLocalBrain() || pilot->mMainEntity != inOther)
    return;
  if (mFullyChargedControllerVibrateAmountOnCollision == 0.0f ||
      mFullyChargedControllerVibrateDurationOnCollision == 0.0f || !gForceFeedbackManager)
    return;
  ZOLocalBrain* brain = pilot->GetLocalBrain();
  if (!brain)
    return;
  gForceFeedbackManager->Vibrate(brain->mControllerId, mFullyChargedControllerVibrateAmountOnCollision,
                                 mFullyChargedControllerVibrateAmountOnCollision,
                                 mFullyChargedControllerVibrateDurationOnCollision);
}
