// How a ship travels over the network: the movement message (kind 13) its steering machine sends,
// the interpolation toward where the message says the ship will be, the replicated velocity that
// stands in for mVelocity elsewhere, and the reactions to replicated members.
#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/SkirmishCaptureTheFlag.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishGun.h"

namespace
{
// Room of a movement message's stream; the message itself is 14 or 15 bytes.
constexpr int32 kShipMovementCapacity = 1024;
// The common part after the kind byte, without the aim byte.
constexpr uint32 kShipMovementCommonSize = 13;
constexpr float kPositionStepsPerUnit = 65.534f;
constexpr float kAngleUnitsPerRadian = 32768.0f / 3.14159265358979f;

// trunc(inValue x 32767 / 500), saturated to the field (a position outside the square is sent at
// its edge); a value that is not a number goes as 0.
int16 EncodePosition(float inValue)
{
  if (!std::isfinite(inValue))
    return inValue > 0.0f ? 32767 : (inValue < 0.0f ? -32767 : 0);
  const float scaled = inValue * 32767.0f / 500.0f;
  if (scaled >= 32767.0f)
    return 32767;
  if (scaled <= -32767.0f)
    return -32767;
  return static_cast<int16>(scaled);
}

uint16 YawBits(int32 inYaw)
{
  return static_cast<uint16>(static_cast<int16>(inYaw));
}

// The way an interpolating ship is taking: a line from the start to the end and a marker at the
// start, the end, their midpoint and the place the last message reported (all as the message's
// saturated fields gave them).
void DrawNetDebugShapes(const SkirmishShipInterpolationState& inState)
{
  // One colour a marker; the boxes are flat markers on the play plane.
  static constexpr ZCByteColor kLineColor(255, 255, 255, 255);
  static constexpr ZCByteColor kStartColor(0, 255, 0, 255);
  static constexpr ZCByteColor kEndColor(255, 0, 0, 255);
  static constexpr ZCByteColor kMiddleColor(255, 255, 0, 255);
  static constexpr ZCByteColor kReplicatedColor(0, 160, 255, 255);
  const ZCVector3 start = inState.mInterpolationStart;
  const ZCVector3 end = inState.mInterpolationEnd;
  const auto mark = [](const ZCVector3& inAt, const ZCByteColor& inColor)
  {
    const ZCVector3 half(0.5f, 0.5f, 0.0f);
    ZRDrawDebugBox(inAt - half, inAt + half, inColor);
  };
  ZRDrawDebugLine(start, end, kLineColor);
  mark(start, kStartColor);
  mark(end, kEndColor);
  mark((start + end) * 0.5f, kMiddleColor);
  mark(inState.mLastReplicatedLocation, kReplicatedColor);
}
}  // namespace

// ---- Writing ----

uint8 SkirmishShip::GetReplicationFlags()
{
  uint8 flags = 0;
  if (mIsShooting)
    flags |= 0x01;
  if (mIsShootingSecondary)
    flags |= 0x02;
  if (mCurrentlyEnergyBoosting)
    flags |= 0x08;
  if (mForceReplicateShotFromPrimaryWeapon)
    flags |= 0x10;
  if (mForceReplicateShotFromSecondaryWeapon)
    flags |= 0x20;
  if (flags & 0x30)
    mHasForcedShotSinceLastPeriodicReplication = 1;
  // The authority's entity tick clears both after its forced packets; a client uses its own once.
  if (ZFIsClient())
    mForceReplicateShotFromPrimaryWeapon = 0;
  return flags;
}

void SkirmishShip::WritePeriodicExtra(ZUPacketOutputStream& ioStream)
{
  if (mIsBomber)
    return;
  uint8 aim = static_cast<uint8>(YawBits(mDesiredAimRotation.mYaw) >> 8);
  ioStream.SerializeByte(aim);
}

void SkirmishShip::WriteMovementBody(ZUPacketOutputStream& ioStream, uint8 inFlags)
{
  SkirmishShipInterpolationState& state = mInterpolationState;
  ZCVector3 velocity(mVelocity.mX, mVelocity.mY, 0.0f);
  ZCVector3 location(mLocation.mX, mLocation.mY, 0.0f);
  if (ZFIsHost() && state.mIsInterpolating)
  {
    velocity = ZCVector3(state.mLastReplicatedVelocity.mX, state.mLastReplicatedVelocity.mY, 0.0f);
    location = state.mLastReplicatedLocation + velocity * (gTotalTime - state.mLastReplicationTime);
  }

  int16 x = EncodePosition(location.mX);
  int16 y = EncodePosition(location.mY);
  uint16 heading = 0;
  uint16 speed = 0;
  // A velocity that is not a number travels as standing still.
  if (std::isfinite(velocity.mX) && std::isfinite(velocity.mY))
  {
    const float length = std::sqrt(velocity.mX * velocity.mX + velocity.mY * velocity.mY);
    heading = static_cast<uint16>(static_cast<int32>(std::atan2(velocity.mY, velocity.mX) * kAngleUnitsPerRadian));
    speed = static_cast<uint16>((length < 256.0f ? length : 256.0f) * 255.0f);
  }
  const uint8 health = ZFStatusByte(mHealth, mMaxHealth);
  uint8 desiredAndHealth = static_cast<uint8>(((YawBits(mDesiredRotation.mYaw) >> 11) << 3) | (health >> 5));
  uint8 yaw = static_cast<uint8>(YawBits(mRotation.mYaw) >> 8);
  uint8 flags = inFlags;
  // A target without a channel cannot be named to the receiver: it goes as none.
  uint16 homing = 0;
  if (mCurrentHomingTarget && mCurrentHomingTarget->mShouldReplicate && mCurrentHomingTarget->mNetChannelIndex > 0 &&
      mCurrentHomingTarget->mNetChannelIndex <= 0xFFFF)
    homing = static_cast<uint16>(mCurrentHomingTarget->mNetChannelIndex);

  uint16 ux = static_cast<uint16>(x);
  uint16 uy = static_cast<uint16>(y);
  ioStream.Serialize16Bits(ux).Serialize16Bits(uy).Serialize16Bits(heading).Serialize16Bits(speed);
  ioStream.SerializeByte(desiredAndHealth).SerializeByte(yaw).SerializeByte(flags);
  ioStream.Serialize16Bits(homing);
  WritePeriodicExtra(ioStream);
}

void SkirmishShip::SendPeriodicReplicationData(ZOAvatar* inAvatar)
{
  const bool forcedPending = mForceReplicateShotFromPrimaryWeapon || mForceReplicateShotFromSecondaryWeapon;
  if (mHasForcedShotSinceLastPeriodicReplication && !forcedPending)
  {
    mHasForcedShotSinceLastPeriodicReplication = 0;
    return;
  }
  ZUPacketOutputStream packet(kShipMovementCapacity);
  uint8 kind = PKT_TYPE_ENTITY_MOVEMENT;
  packet.SerializeByte(kind);
  WriteMovementBody(packet, GetReplicationFlags());
  WriteMovementTail(packet, inAvatar);
  SendPacketOnChannel(inAvatar, packet);
}

// ---- Reading ----

void SkirmishShip::ReadPeriodicExtra(ZUBasePacketInputStream& inStream)
{
  if (mIsBomber)
    return;
  uint8 aim = 0;
  inStream.SerializeByte(aim);
  mDesiredAimRotation.mYaw = static_cast<int32>(aim) * 256;
}

void SkirmishShip::ApplyReplicatedFlags(uint8 inFlags)
{
  mIsShooting = (inFlags & 0x01) ? 1 : 0;
  mIsShootingSecondary = (inFlags & 0x02) ? 1 : 0;
  // The authority fires its own copy from the trigger at the gun's own rate and energy: a
  // player's forced-shot bits would let it fire faster, or for free.
  if (!ZFIsAuthority() && (inFlags & 0x30))
  {
    SkirmishGun* gun = GetPrimaryGun();
    if (gun && (inFlags & 0x10))
      gun->FireForced(this);
    if (gun && (inFlags & 0x20))
      gun->FireForcedMissiles(this);
  }
  const bool boost = (inFlags & 0x08) != 0;
  if (boost && !mCurrentlyEnergyBoosting)
    SetCurrentlyEnergyBoosting(1);
  else if (!boost && mCurrentlyEnergyBoosting)
    SetCurrentlyEnergyBoosting(0);
}

void SkirmishShip::ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  const uint32 size = kShipMovementCommonSize + GetPeriodicExtraSize();
  // Read whole before anything is set: a refused message changes nothing.
  if (!inStream.CheckRead(size, u"ship movement"))
  {
    ZFRefuseMessage(connection, u"short ship movement message");
    return;
  }
  uint16 ux = 0;
  uint16 uy = 0;
  uint16 heading = 0;
  uint16 speed = 0;
  uint8 desiredAndHealth = 0;
  uint8 yaw = 0;
  uint8 flags = 0;
  uint16 homing = 0;
  inStream.Serialize16Bits(ux).Serialize16Bits(uy).Serialize16Bits(heading).Serialize16Bits(speed);
  inStream.SerializeByte(desiredAndHealth).SerializeByte(yaw).SerializeByte(flags);
  inStream.Serialize16Bits(homing);

  const bool authority = ZFIsAuthority();
  const float latency = connection && std::isfinite(connection->mLatency) && connection->mLatency > 0.0f
                            ? connection->mLatency
                            : 0.0f;
  const float now = gTotalTime;
  const ZCVector3 location(static_cast<float>(static_cast<int16>(ux)) / kPositionStepsPerUnit,
                           static_cast<float>(static_cast<int16>(uy)) / kPositionStepsPerUnit, mLocation.mZ);
  const float h = static_cast<float>(static_cast<int16>(heading)) / kAngleUnitsPerRadian;
  const float rate = static_cast<float>(speed) / 255.0f;
  const ZCVector3 velocity(std::cos(h) * rate, std::sin(h) * rate, 0.0f);
  SkirmishShipInterpolationState& state = mInterpolationState;
  float duration = 0.1f;
  if (!authority)
    duration = now - state.mLastReplicationTime > 0.75f ? 2.0f : 0.2f;
  const float topSpeed = mCachedTopSpeed * mAirSpeed * mMaxInterpolationVelocityScaler * mSlowMoPowerUpMultiplier;
  if (!std::isfinite(location.mZ) || !std::isfinite(topSpeed))
  {
    ZFRefuseMessage(connection, u"ship movement that is not finite");
    return;
  }

  // A player may move its ship only as far as it could have flown since its last accepted
  // message: anything farther is refused, not snapped to.
  if (authority && mAvatar)
  {
    const ZCVector3 from = state.mLastReplicationTime > 0.0f ? state.mLastReplicatedLocation : mLocation;
    const float elapsed = now - state.mLastReplicationTime;
    const float reach = mCachedTopSpeed * mAirSpeed * mSlowMoPowerUpMultiplier *
                        (mMaxInterpolationVelocityScaler > 0.0f ? mMaxInterpolationVelocityScaler : 1.0f) *
                        ((elapsed > 0.0f ? elapsed : 0.0f) + duration);
    const ZCVector3 moved(location.mX - from.mX, location.mY - from.mY, 0.0f);
    if (!(moved.GetLength() <= reach))
    {
      ZFRefuseMessage(connection, u"ship movement farther than the ship flies");
      return;
    }
  }

  state.mLastReplicatedYaw = static_cast<uint16>(yaw << 8);
  state.mLastReplicatedLocation = location;

  const bool flownHere = mAvatar && mAvatar->HasLocalBrain();
  if (authority || !flownHere)
  {
    ZEEntity* target = nullptr;
    ZUNetConnection* source = nullptr;
    if (authority)
      source = mAvatar ? mAvatar->mConnection : nullptr;
    else if (ZUNetManager::sInstance && ZUNetManager::sInstance->mConnections.GetLength() > 0)
      source = ZUNetManager::sInstance->mConnections[0];
    if (homing != 0 && source)
    {
      NetChannel* channel = source->GetChannel(homing);
      ZONetworkObject* object = channel ? dynamic_cast<ZONetworkObject*>(channel->mListener) : nullptr;
      target = object ? object->AsEntity() : nullptr;
    }
    mCurrentHomingTarget = target;
  }

  mDesiredRotation.mYaw = static_cast<int32>(desiredAndHealth >> 3) * 2048;
  if (!authority)
    mHealth = static_cast<float>(desiredAndHealth & 7) * mMaxHealth / 7.0f;
  state.mLastReplicatedVelocity = velocity;

  state.mInterpolationStart = mLocation;
  state.mInterpolationDuration = duration;
  state.mIsInterpolating = 1;
  state.mLastReplicationTime = now;
  state.mInterpolationEnd = location + velocity * (duration + latency);

  // Too fast to be flown: to the reported place, then to where it will be, else no interpolation.
  const auto tooFast = [&]() {
    return (state.mInterpolationEnd - state.mInterpolationStart).GetLength() / duration > topSpeed;
  };
  if (tooFast())
  {
    SetLocationAndRotation(location, mRotation, 0);
    state.mInterpolationStart = location;
    if (tooFast())
    {
      SetLocationAndRotation(location + velocity * latency, mRotation, 0);
      state.mInterpolationStart = location + velocity * latency;
      if (tooFast())
        state.mIsInterpolating = 0;
    }
  }

  const ZCVector3 zero(0.0f, 0.0f, 0.0f);
  if (mVelocity == zero && mRotationVelocity.mPitch == 0 && mRotationVelocity.mYaw == 0 && mRotationVelocity.mRoll == 0)
    UpdateTransforms();

  ReadPeriodicExtra(inStream);
  ApplyReplicatedFlags(flags);
}

// ---- Movement ----

void SkirmishShip::UpdateMovement()
{
  SkirmishShipInterpolationState& state = mInterpolationState;
  if (!state.mIsInterpolating)
  {
    ZEEntity::UpdateMovement();
    return;
  }
  float f = state.mInterpolationDuration > 0.0f ? (gTotalTime - state.mLastReplicationTime) / state.mInterpolationDuration
                                                 : 1.0f;
  if (!(f < 1.0f))
  {
    f = 1.0f;
    state.mIsInterpolating = 0;
  }
  const ZCVector3 at = state.mInterpolationStart + (state.mInterpolationEnd - state.mInterpolationStart) * f;
  ZCEulerRot rotation = mRotation;
  const float frameTime = gFrameDeltaTime;
  rotation.mPitch += static_cast<int32>(static_cast<float>(mRotationVelocity.mPitch) * frameTime);
  rotation.mYaw += static_cast<int32>(static_cast<float>(mRotationVelocity.mYaw) * frameTime);
  rotation.mRoll += static_cast<int32>(static_cast<float>(mRotationVelocity.mRoll) * frameTime);
  SetLocationAndRotation(at, rotation, 0);
  if (!state.mIsInterpolating)
    mVelocity = state.mLastReplicatedVelocity;
  if (gZarnith && gZarnith->mShouldShowNetDebugText && !mIsCloaked)
    DrawNetDebugShapes(state);
}

ZCVector3 SkirmishShip::GetVelocity()
{
  if (!mAvatar || mAvatar->HasLocalBrain())
    return mVelocity;
  return mInterpolationState.mLastReplicatedVelocity;
}

// ---- Replicated members ----

namespace
{
// A value the powerup effects replicate that is not a number: its neutral value instead (the
// value the effect's end restores), and the message counted as bad.
void MendNonFinite(float& ioValue, float inNeutral)
{
  if (std::isfinite(ioValue))
    return;
  ioValue = inNeutral;
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->CountBadPacket(u"replicated effect value that is not a number");
}
}  // namespace

void SkirmishShip::OnMemberVarReplicated(const ZUID& inMemberID)
{
  static const ZUID sIsInDeathSequence(u"mIsInDeathSequence", 1);
  static const ZUID sGunStrength(u"mGunStrength", 1);
  static const ZUID sInvulnerable(u"mShouldUseInvulnerableMaterial", 1);
  static const ZUID sCloakMaterial(u"mShouldUseCloakMaterial", 1);
  static const ZUID sIsCloaked(u"mIsCloaked", 1);
  static const ZUID sIsEMPd(u"mIsEMPd", 1);
  static const ZUID sBoostStatus(u"mBoostStatus", 1);
  static const ZUID sHasUmbrite(u"mHasUmbrite", 1);
  static const ZUID sOwnedFlag(u"mOwnedFlagTemplate", 1);
  static const ZUID sFormation(u"mOurCurrentFormation", 1);
  static const ZUID sPPFlag(u"mPPFlag", 1);

  // The record's members arrive one by one and an earlier one may have destroyed the ship: its
  // values still land, but nothing is started, shown or attached on a dead ship.
  if (IsAnyFlags(EOF_IsGarbage | EOF_IsDestroyed))
  {
    SkirmishEntity::OnMemberVarReplicated(inMemberID);
    return;
  }
  if (inMemberID == sIsInDeathSequence)
  {
    if (mIsInDeathSequence)
      StartDeathSequence();
  }
  else if (inMemberID == sGunStrength)
  {
    ApplyGunStrength();
  }
  else if (inMemberID == sInvulnerable)
  {
    UpdateMainMaterial();
    mIsDamageable = mShouldUseInvulnerableMaterial ? 0 : 1;
    ZOLocalBrain* brain = mAvatar ? mAvatar->GetLocalBrain() : nullptr;
    if (!mShouldUseInvulnerableMaterial && brain && brain->IsOfClass(SkirmishLocalHumanBrain::sClass))
      static_cast<SkirmishLocalHumanBrain*>(brain)->mKillsWhileInvulnerable = 0;
  }
  else if (inMemberID == sCloakMaterial)
  {
    UpdateMainMaterial();
  }
  else if (inMemberID == sIsCloaked)
  {
    if (mIsCloaked)
    {
      mCloakInitTime = gGameTime;
      ZOObject* sound = mIsCloaked ? mCloakingSound : mDecloakingSound;
      if (sound && gAudioDriver)
        gAudioDriver->PlayPositionalSound(sound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0, 1.0f, 1.0f, 1);
    }
    mIsCloakEffectAtMinimum = 0;
  }
  else if (inMemberID == sIsEMPd)
  {
    UpdateMainMaterial();
    ClearPitchUnlessStunned();
  }
  else if (inMemberID == sBoostStatus)
  {
    // The boost pad's rates, mended before the flight reads them.
    MendNonFinite(mBoostStatus.mBoostAcceleration, 0.0f);
    MendNonFinite(mBoostStatus.mTotalBoost, 0.0f);
    SetBoostMaterial(mBoostStatus.mBoostStage == 1 ? 1 : 0);
  }
  else if (inMemberID == sHasUmbrite)
  {
    if (mUmbriteDonk)
      mUmbriteDonk->SetInvisible(mHasUmbrite ? 0 : 1);
  }
  else if (inMemberID == sOwnedFlag)
  {
    // Only a carried flag is shown: anything else the host names hides the donk.
    ZOInventoryObject* flag = mOwnedFlagTemplate;
    if (flag && !flag->IsOfClass(SkirmishFlagInventory::sClass))
    {
      if (ZUNetManager::sInstance)
        ZUNetManager::sInstance->CountBadPacket(u"carried flag that is no flag");
      flag = nullptr;
    }
    if (mUmbriteDonk)
      ShowCarriedFlag(!flag, flag ? flag->mMeshForDepot : nullptr, ZCVector3(1.0f, 1.0f, 1.0f));
  }
  else if (inMemberID == sFormation)
  {
    // The reader already left out a reference to anything but a formation; a slot index the
    // host could not have handed out is dropped here.
    if (mOurCurrentFormation && !mOurCurrentFormation->IsWingIndexAccepted(mLocationInWing))
    {
      if (ZUNetManager::sInstance)
        ZUNetManager::sInstance->CountBadPacket(u"slot in a formation that no formation has");
      mLocationInWing = -1;
    }
    if (mOurCurrentFormation)
    {
      mOurCurrentFormation->RebuildMembers();
      mLastFormationJoined = mOurCurrentFormation;
    }
    else
    {
      mIsFormationLeader = 0;
      mLocationInWing = -1;
      if (mLastFormationJoined)
        mLastFormationJoined->RebuildMembers();
    }
  }
  else if (inMemberID == sPPFlag)
  {
    ApplyPowerupEffectFlags();
  }
  SkirmishEntity::OnMemberVarReplicated(inMemberID);
}
