/*
 * Aims a pilotless gun platform and carries its shots from the host to the players. Loading or
 * spawning stores the placed rotation and its forward axis, and each tick measures the turn to the
 * homing target from that stored pose, limits its yaw, and sets both the trigger flag and a
 * turning rate that gets there in one frame. The host packs pending forced shots into a two-byte
 * message, which a client checks for its origin before making the gun in the first inventory slot
 * fire. The initial pose must be taken before the first tick, because aiming and returning to rest
 * both depend on it.
 */
#include "velmora/weapons/SkirmishTurret.h"

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"

#include <cmath>
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishGun.h"

ZREFL_DEFINE_RECORD(SkirmishTurretMuzzle, SKIRMISHTURRETMUZZLE_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishTurret, SKIRMISHTURRET_MEMBERS)

namespace
{
// The turret's message: the kind byte and the flags byte.
constexpr int32 kTurretPacketCapacity = 1024;
// Separate bits, so that one byte can report both kinds of shot from the same frame.
constexpr uint8 kTurretPrimaryShot = 0x10;
constexpr uint8 kTurretSecondaryShot = 0x20;

void StartNavTracking(SkirmishTurret* inTurret)
{
  inTurret->mNavMeshTracker.mShouldTrack = 1;
  inTurret->mNavMeshTracker.SetEntityBeingTracked(inTurret);
}

// (inTo - inFrom) per second, truncated; 0 without frame time.
int32 TurnRate(int32 inTo, int32 inFrom, float inFrameTime)
{
  if (!(inFrameTime > 0.0f))
    return 0;
  // Aims to cover the whole difference within this frame: from 100 to 400 in 0.25 seconds is 1200
  // units per second.
  return static_cast<int32>(static_cast<float>(inTo - inFrom) / inFrameTime);
}
}  // namespace

void SkirmishTurret::TakeInitialPose()
{
  mInitialRotation = mRotation;
  if (gCosTable)
  {
    mInitialForwardDir = ZCMatrix(mRotation).GetAxis(0);
    return;
  }
  // The tools load turrets before any angle table exists: the same axis from the library.
  const double perUnit = 2.0 * 3.14159265358979323846 / 65536.0;
  const double pitch = static_cast<double>(mRotation.mPitch) * perUnit;
  const double yaw = static_cast<double>(mRotation.mYaw) * perUnit;
  // Must agree with the X axis of the matrix used above, hence the minus on Y: at pitch 0, a yaw
  // of 16384 points along -Y.
  mInitialForwardDir =
      ZCVector3(static_cast<float>(std::cos(pitch) * std::cos(yaw)),
                static_cast<float>(-std::cos(pitch) * std::sin(yaw)), static_cast<float>(std::sin(pitch)));
}

void SkirmishTurret::PostLoad()
{
  SkirmishEntity::PostLoad();
  TakeInitialPose();
  // Templates are never placed in the world, and tools may load turrets without a universe, so
  // neither starts tracking.
  if (!IsTemplate() && gUniverse)
    StartNavTracking(this);
}

void SkirmishTurret::OnSpawned()
{
  SkirmishEntity::OnSpawned();
  TakeInitialPose();
  StartNavTracking(this);
}

int32 SkirmishTurret::GetYawLimit() const
{
  // 182.04445 is 65536 / 360, so 45 degrees gives 8192. The 16-bit cast wraps 180 degrees to
  // -32768, and Tick takes zero or a negative limit as no limit at all.
  return static_cast<int16>(static_cast<int32>(mMaxYaw * 182.04445f));
}

void SkirmishTurret::Tick()
{
  ZEEntity* target = mCurrentHomingTarget;
  if (target && (target->mLocation - mLocation).GetLengthSquared() <= mTargetingRadius * mTargetingRadius)
  {
    mIsShooting = 1;
    const ZCVector3 toTarget = target->mLocation - mLocation;
    // A target exactly at the turret's own position has no direction; the resting one is used,
    // which means no turn.
    const ZCVector3 direction =
        toTarget.GetLengthSquared() > 0.0f ? toTarget.GetNormalized() : mInitialForwardDir;
    ZCQuat turn;
    mInitialForwardDir.GetRotationTo(direction, turn);
    ZCEulerRot r(0, 0, 0);
    r.SetFromQuat(turn);
    const int32 limit = GetYawLimit();
    if (limit > 0)
    {
      // Folds the yaw into -32768 to 32767 so that left and right compare evenly against the
      // limit: 60000 becomes -5536.
      const int32 yaw = static_cast<int16>(static_cast<uint16>(r.mYaw));
      if (yaw < -limit || yaw > limit)
      {
        // Beyond the limit the turret still turns as far as it may, but it holds its fire. With a
        // limit of 8192, a yaw of 10000 stops at 8192.
        r.mYaw = yaw < 0 ? -limit : limit;
        mIsShooting = 0;
      }
    }
    mDesiredRotation = ZCEulerRot(mInitialRotation.mPitch + r.mPitch, mInitialRotation.mYaw + r.mYaw,
                                  mInitialRotation.mRoll + r.mRoll);
  }
  else
  {
    mDesiredRotation = mInitialRotation;
    mIsShooting = 0;
  }
  // Without frame time there is no rate that turns it there: it holds still this frame.
  mRotationVelocity.mPitch = TurnRate(mDesiredRotation.mPitch, mRotation.mPitch, gFrameDeltaTime);
  mRotationVelocity.mYaw = TurnRate(mDesiredRotation.mYaw, mRotation.mYaw, gFrameDeltaTime);
  SkirmishEntity::Tick();
}

void SkirmishTurret::SendPeriodicReplicationData(ZOAvatar* inAvatar)
{
  if (!mForceReplicateShotFromPrimaryWeapon && !mForceReplicateShotFromSecondaryWeapon)
    return;
  ZUPacketOutputStream packet(kTurretPacketCapacity);
  uint8 kind = PKT_TYPE_ENTITY_MOVEMENT;
  uint8 flags = 0;
  if (mForceReplicateShotFromPrimaryWeapon)
    flags |= kTurretPrimaryShot;
  if (mForceReplicateShotFromSecondaryWeapon)
    flags |= kTurretSecondaryShot;
  packet.SerializeByte(kind);
  packet.SerializeByte(flags);
  SendPacketOnChannel(inAvatar, packet);
}

bool SkirmishTurret::ApplyShotFlags(ZUBasePacketInputStream& inStream)
{
  // Checked before the read, so a message without its flags byte changes nothing and is reported
  // to the caller as short.
  if (!inStream.CheckRead(1, u"turret shot"))
    return false;
  uint8 flags = 0;
  inStream.SerializeByte(flags);
  ZOObject* item = mInventory.mItems.IsEmpty() ? nullptr : mInventory.mItems[0].mObject;
  // The message itself was well formed, so a turret without a gun in its first slot reports
  // success; returning false would make the caller refuse it.
  if (!item || !SkirmishGun::sClass || !item->IsOfClass(SkirmishGun::sClass))
    return true;
  SkirmishGun* gun = static_cast<SkirmishGun*>(item);
  if (flags & kTurretPrimaryShot)
    gun->FireForced(this);
  if (flags & kTurretSecondaryShot)
    gun->FireForcedMissiles(this);
  return true;
}

void SkirmishTurret::ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  // A turret's shots are the host's word alone.
  if (!ZFIsClient() || !ZFIsFromHostSide(connection))
  {
    ZFRefuseMessage(connection, u"turret message not from the host");
    return;
  }
  if (!ApplyShotFlags(inStream))
    ZFRefuseMessage(connection, u"short turret message");
}

void SkirmishTurret::FireMuzzleFlash(int32 inMuzzleIndex, ZOObject* inProjectileTemplate)
{
  // The base gets no template, and the turret's own firing sound is played in place of the
  // projectile's. A call without a template gives just the flash.
  SkirmishEntity::FireMuzzleFlash(inMuzzleIndex, nullptr);
  if (inProjectileTemplate && mFiringSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(mFiringSound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f,
                                      1.0f, 1);
}

void SkirmishTurret::OnDestroyed()
{
  if (ZOAvatar* killer = mLastAttacker)
  {
    ZEEntity* main = killer->mMainEntity;
    // The type of ship the killer is flying at this moment, or ESST_NoShip when the main entity is
    // missing or is no ship.
    const int32 killerType = main && SkirmishShip::sClass && main->IsOfClass(SkirmishShip::sClass)
                                 ? static_cast<SkirmishShip*>(main)->GetShipType()
                                 : static_cast<int32>(ESST_NoShip);
    if (SkirmishLocalHumanBrainInterface* human = ZFGetHumanBrainInterface(killer))
      human->HandleKilledAnEntity(this, nullptr, ESST_NoShip, killerType);
  }
  // Names the destructible's version directly, so an override in SkirmishEntity would not run.
  ZEDestructibleRigidMeshEntity::OnDestroyed();
}
