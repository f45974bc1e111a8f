// The support ship: one particle beam per target of its beam gun, the lock-radius aura its own
// pilot sees, the score for healing without a break, the ranking of beam targets, and the
// target list it sends to clients at the end of its status and movement messages.
#include "engine/mesh/Donks.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetRole.h"
#include "engine/net/PacketStream.h"
#include "engine/particles/Particles.h"
#include "engine/render/Materials.h"
#include "engine/world/Avatar.h"
#include "foundation/core/FrameClock.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/SkirmishGun.h"
#include "velmora/weapons/SkirmishTurret.h"
#include "foundation/object/ObjectIterators.h"

namespace SupportShipParts
{
// Room of the movement message's stream, and its common part after the kind byte
// (ShipReplication.cpp).
constexpr uint32 kMovementCapacity = 1024;
constexpr uint32 kMovementCommonSize = 13;
// The most targets a list names: n is one byte.
constexpr uint32 kMostListed = 255;
// Targets past the mask's eighth bit cannot be marked as healed.
constexpr int32 kMaskBits = 8;

bool IsDestroyedEntity(ZEEntity* inEntity)
{
  return !inEntity || inEntity->IsGarbage() || (inEntity->mFlags & EOF_IsDestroyed);
}

SkirmishShip* AsHealedBy(ZEEntity* inEntity, SkirmishShip* inHealer)
{
  if (!ZFIsOfClass(inEntity, SkirmishShip::sClass))
    return nullptr;
  SkirmishShip* ship = static_cast<SkirmishShip*>(inEntity);
  return ship->mSupportShipHealingUs == inHealer ? ship : nullptr;
}

// Whether the stream holds a whole list after inSkip bytes.
bool HoldsTargetList(ZUBasePacketInputStream& inStream, uint32 inSkip)
{
  const uint32 left = inStream.GetBytesLeft();
  if (left <= inSkip)
    return false;
  const uint32 n = inStream.GetHeadData()[inSkip];
  return left - inSkip >= 2 + 2 * n;
}

const ZUID& PointAID()
{
  static const ZUID sID(u"PointA", 1);
  return sID;
}

const ZUID& PointBID()
{
  static const ZUID sID(u"PointB", 1);
  return sID;
}

const ZUID& EndPointID()
{
  static const ZUID sID(u"endPoint", 1);
  return sID;
}
}  // namespace SupportShipParts

using namespace SupportShipParts;

SkirmishSupportBeamGun* SkirmishSupportShip::GetBeamGun()
{
  return ZFIsOfClass(mBeamGun, SkirmishSupportBeamGun::sClass) ? static_cast<SkirmishSupportBeamGun*>(mBeamGun) : nullptr;
}

void SkirmishSupportShip::OnSpawned()
{
  SkirmishShip::OnSpawned();
  ZOInventoryObject* first = mInventory.mItems.IsEmpty() ? nullptr : mInventory.mItems[0].mObject;
  mBeamGun = ZFIsOfClass(first, SkirmishSupportBeamGun::sClass) ? first : nullptr;
  if (!mAuraDonk)
    return;
  if (ZFIsOfClass(mAuraDonk, ZORigidMeshDonk::sClass))
  {
    ZORigidMeshDonk* aura = static_cast<ZORigidMeshDonk*>(mAuraDonk);
    if (aura->GetMaterialCount() > 0)
    {
      mAuraDerivedMaterial = ZODerivedMaterial::Create(aura->GetOwnMaterial(0), nullptr);
      aura->SetMaterial(0, mAuraDerivedMaterial);
    }
  }
  mStartingAuraDonkSize = mAuraDonk->mScale;
}

void SkirmishSupportShip::Tick()
{
  SkirmishShip::Tick();

  const float now = gGameTime;
  const float period = mHealPointsTimeThreshold > 5.0f ? mHealPointsTimeThreshold : 5.0f;
  if (mIsHealing && now - mHealStartTime > period)
  {
    mHealStartTime = now;
    if (ZFIsAuthority() && mAvatar && mAvatar->mAvatarLogic)
    {
      ZOObject* owner = mAvatar->mAvatarLogic->GetInterfaceOwner();
      if (ZFIsOfClass(owner, SkirmishAvatarLogic::sClass))
        static_cast<SkirmishAvatarLogic*>(owner)->AddScore(mHealTimeBonusValue);
    }
  }

  SkirmishSupportBeamGun* gun = GetBeamGun();
  if (!gun)
    return;
  BeamGunLevel* level = gun->GetLevel();
  const bool localPilot = mAvatar && mAvatar->HasLocalBrain() && mAvatar->IsHumanControlled();

  // Only the ship's own human pilot sees the targeting beams while not firing.
  const bool beamsOff = IsDestroyedEntity(this) || mIsInDeathSequence || (!mIsShooting && !localPilot) || !level;
  for (int32 i = 0; i < mBeams.GetLength(); ++i)
  {
    ZOParticleSystemDonk* beam = mBeams[i];
    if (!beam)
      continue;
    ZEEntity* target = i < gun->mTargetedEntities.GetLength() ? gun->mTargetedEntities[i] : nullptr;
    if (beamsOff || IsDestroyedEntity(target))
    {
      if (beam->IsSpawning())
        beam->SetIsSpawning(0);
      continue;
    }
    const bool hostile = !target->mAvatar || !mAvatar || target->mAvatar->mFaction != mAvatar->mFaction;
    ZOParticleSystem* wanted = hostile ? (mIsShooting ? level->mDamageBeam : level->mTargetingDamageBeam)
                                       : (mIsShooting ? level->mHealBeam : level->mTargetingHealBeam);
    if (beam->mParticleSystem != wanted)
      beam->SetParticleSystem(wanted);
    bool startedNow = false;
    if (!beam->IsSpawning())
    {
      beam->SetIsSpawning(1);
      startedNow = true;
    }
    const ZCVector3 from = beam->mObjectToWorld.GetTranslation();
    const ZCVector3 to = target->mLocation;
    ZCMatrix worldToBeam;
    worldToBeam.SetInverse(beam->mObjectToWorld);
    const ZCVector3 end = worldToBeam.TransformPoint(to);
    beam->SetUserFunctionParam(PointAID(), ZCVector4(from.mX, from.mY, from.mZ, 0.0f));
    beam->SetUserFunctionParam(PointBID(), ZCVector4(to.mX, to.mY, to.mZ, 0.0f));
    beam->SetUserFunctionParam(EndPointID(), ZCVector4(end.mX, end.mY, end.mZ, 0.0f));
    // A beam started now shows this frame, unless the particle ticker already has it.
    if (startedNow && !beam->IsPendingTick())
      beam->Tick();
  }

  if (!localPilot || !mAuraDonk)
    return;
  if (!mIsInDeathSequence)
  {
    if (mAuraDonk->mInvisible)
      mAuraDonk->SetInvisible(0);
    if (level && mAuraDonk->mScale == mStartingAuraDonkSize)
      mAuraDonk->SetScale(mStartingAuraDonkSize * level->mRadiusOfLock);
  }
  else if (!mAuraDonk->mInvisible)
  {
    mAuraDonk->SetInvisible(1);
    mAuraDonk->SetScale(mStartingAuraDonkSize);
  }
}

void SkirmishSupportShip::UpdateMovement()
{
  SkirmishShip::UpdateMovement();
  if (mAuraDonk)
    mAuraDonk->mObjectToWorld.SetFromTranslationEulerRotAndScale(mLocation, ZCEulerRot(0, 0, 0), mAuraDonk->mScale);
}

void SkirmishSupportShip::Die()
{
  if (SkirmishSupportBeamGun* gun = GetBeamGun())
    for (int32 i = gun->mTargetedEntities.GetLength() - 1; i >= 0; --i)
      if (SkirmishShip* ship = AsHealedBy(gun->mTargetedEntities[i], this))
      {
        ship->SetSupportShipHealingUs(nullptr);
        gun->mTargetedEntities.RemoveAt(i);
      }
  SkirmishShip::Die();
}

float SkirmishSupportShip::GetBeamTargetPriority(ZEEntity* inEntity)
{
  if (!inEntity)
    return 0.0f;
  const int32 faction = mAvatar ? mAvatar->mFaction : mFaction;
  if (ZFIsOfClass(inEntity, EscapePod::sClass) && inEntity->mAvatar && inEntity->mAvatar->mFaction != faction)
    return 6.0f;
  if (ZFIsOfClass(inEntity, SkirmishTurret::sClass) && static_cast<SkirmishTurret*>(inEntity)->mFaction != faction)
    return 5.0f;
  if (!ZFIsOfClass(inEntity, SkirmishShip::sClass) || !inEntity->mAvatar || inEntity->mAvatar->mFaction != faction)
    return 4.0f;
  SkirmishShip* ship = static_cast<SkirmishShip*>(inEntity);
  // A ship without health to lose has nothing to gain either.
  if (!(ship->mMaxHealth > 0.0f))
    return 0.0f;
  // Among friends the most damaged come first, human pilots before bots and bots before decoys.
  const SkirmishLocalAIBrain* bot = ZFGetSkirmishLocalAIBrain(ship->mAvatar);
  const float weight = !bot ? 3.0f : (bot->IsDecoy() ? 1.0f : 2.0f);
  return (1.0f - ship->mHealth / ship->mMaxHealth) * weight;
}

namespace SupportShipParts
{
// The list: n, n channel indices and the healed mask, with as many targets as the stream of
// inCapacity bytes still holds (a target without a channel goes as 0, which is skipped).
void WriteTargetList(SkirmishSupportShip* inShip, ZUPacketOutputStream& ioStream, uint32 inCapacity)
{
  SkirmishSupportBeamGun* gun = inShip->GetBeamGun();
  const uint32 used = ioStream.GetSize() + 2;
  const uint32 fits = used < inCapacity ? (inCapacity - used) / 2 : 0;
  uint32 count = gun ? static_cast<uint32>(gun->mTargetedEntities.GetLength()) : 0;
  count = count < fits ? count : fits;
  count = count < kMostListed ? count : kMostListed;
  uint8 n = static_cast<uint8>(count);
  uint8 mask = 0;
  ioStream.SerializeByte(n);
  for (uint32 i = 0; i < count; ++i)
  {
    ZEEntity* target = gun->mTargetedEntities[static_cast<int32>(i)];
    uint16 index = 0;
    if (target && target->mNetChannelIndex > 0 && target->mNetChannelIndex <= 0xFFFF)
      index = static_cast<uint16>(target->mNetChannelIndex);
    ioStream.Serialize16Bits(index);
    if (static_cast<int32>(i) < kMaskBits && AsHealedBy(target, inShip))
      mask = static_cast<uint8>(mask | (1u << i));
  }
  ioStream.SerializeByte(mask);
}
}  // namespace SupportShipParts

void SkirmishSupportShip::WriteStatusExtra(ZUPacketOutputStream& ioStream)
{
  WriteTargetList(this, ioStream, static_cast<uint32>(kStatusPacketCapacity));
}

void SkirmishSupportShip::WriteMovementTail(ZUPacketOutputStream& ioStream, ZOAvatar* inAvatar)
{
  if (inAvatar)
    WriteTargetList(this, ioStream, kMovementCapacity);
}

void SkirmishSupportShip::ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream)
{
  // The list follows the common part and the aim byte.
  const uint32 before = kMovementCommonSize + GetPeriodicExtraSize();
  if (ZFIsClient() && ZFIsFromHostSide(inStream.GetConnection()) && inStream.GetBytesLeft() >= before &&
      !HoldsTargetList(inStream, before))
  {
    ZFRefuseMessage(inStream.GetConnection(), u"short beam target list");
    return;
  }
  SkirmishShip::ReadPeriodicReplicationData(inStream);
}

void SkirmishSupportShip::ReadPeriodicExtra(ZUBasePacketInputStream& inStream)
{
  SkirmishShip::ReadPeriodicExtra(inStream);
  // Only the host names the beam targets.
  if (ZFIsClient() && ZFIsFromHostSide(inStream.GetConnection()))
    ReadStatusExtra(inStream);
}

void SkirmishSupportShip::HandleEntityMessage15(ZUBasePacketInputStream& inStream)
{
  // Health and energy come first: a list that turns out short must not leave them applied.
  if (ZFIsClient() && ZFIsFromHostSide(inStream.GetConnection()) && inStream.GetBytesLeft() >= 2 &&
      !HoldsTargetList(inStream, 2))
  {
    ZFRefuseMessage(inStream.GetConnection(), u"short beam target list");
    return;
  }
  SkirmishShip::HandleEntityMessage15(inStream);
}

void SkirmishSupportShip::ReadStatusExtra(ZUBasePacketInputStream& inStream)
{
  // Whole before anything changes: a short list is refused.
  const uint32 n = inStream.GetBytesLeft() > 0 ? inStream.GetHeadData()[0] : 0;
  if (!HoldsTargetList(inStream, 0))
  {
    ZFRefuseMessage(inStream.GetConnection(), u"short beam target list");
    return;
  }
  SkirmishSupportBeamGun* gun = GetBeamGun();
  if (!gun)
  {
    inStream.Skip(2 + 2 * n);
    return;
  }
  for (ZEEntity* target : gun->mTargetedEntities)
    if (SkirmishShip* ship = AsHealedBy(target, this))
    {
      ship->mSupportShipHealingUs = nullptr;
      if (ship->mHealingReceivedEffectDonk)
        ship->mHealingReceivedEffectDonk->SetInvisible(1);
    }
  gun->mTargetedEntities.Clear();

  uint8 count = 0;
  inStream.SerializeByte(count);
  uint16 indices[kMostListed];
  for (uint32 k = 0; k < count; ++k)
    inStream.Serialize16Bits(indices[k]);
  uint8 mask = 0;
  inStream.SerializeByte(mask);

  ZUNetConnection* host = ZUNetManager::sInstance && ZUNetManager::sInstance->mConnections.GetLength() > 0
                              ? ZUNetManager::sInstance->mConnections[0]
                              : nullptr;
  if (!host)
    return;
  for (uint32 k = 0; k < count; ++k)
  {
    if (indices[k] == 0)
      continue;
    NetChannel* channel = host->GetChannel(indices[k]);
    ZONetworkObject* object = channel ? dynamic_cast<ZONetworkObject*>(channel->mListener) : nullptr;
    ZEEntity* entity = object ? object->AsEntity() : nullptr;
    if (!entity)
      continue;
    gun->mTargetedEntities.Append(entity);
    if (static_cast<int32>(k) < kMaskBits && (mask & (1u << k)) && ZFIsOfClass(entity, SkirmishShip::sClass))
      static_cast<SkirmishShip*>(entity)->SetSupportShipHealingUs(this);
  }
}
