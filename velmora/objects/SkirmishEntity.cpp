/*
 * Runs the shared state of an armed entity: inventory, regeneration, homing target, recent
 * attackers and the status message. Tick updates the items first, then sends forced shots to
 * remote players, regenerates, refreshes the homing target and ends with the base tick. TakeDamage
 * keeps the attacker list in order before the base applies the damage. Health and energy travel as
 * one byte each, written by WriteStatusPacket and applied by ReadStatusPacket, so both must keep
 * the same byte order.
 */
#include "velmora/objects/SkirmishEntity.h"

#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "engine/net/PacketStream.h"
#include "engine/particles/Particles.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishTurret.h"

ZREFL_DEFINE_RECORD(SkirmishMuzzle, SKIRMISHMUZZLE_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishLastAttackers, SKIRMISHLASTATTACKERS_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishLastHealer, SKIRMISHLASTHEALER_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishEntity, SKIRMISHENTITY_MEMBERS)

namespace
{
// Hits at or below this leave the assist list alone (chip damage earns no assist).
constexpr float kAssistDamageThreshold = 13.0f;

// Null when another kind of game logic runs. Callers cope with that: Tick then skips the homing
// search, and TakeDamage uses an assist window of 0.
SkirmishGameLogic* CurrentSkirmishLogic()
{
  ZOObject* logic = ZFGetGameLogic();
  if (!logic || !SkirmishGameLogic::sClass || !logic->IsOfClass(SkirmishGameLogic::sClass))
    return nullptr;
  return static_cast<SkirmishGameLogic*>(logic);
}

bool IsAuthority()
{
  // The engine object's answer comes first; the global function serves only while gZarnith is
  // null.
  return gZarnith ? gZarnith->IsAuthority() : ZFIsAuthority();
}
bool IsHost()
{
  return gZarnith ? gZarnith->IsHost() : ZFIsHost();
}

void BindInventory(SkirmishEntity* inEntity, bool inOnlyHeldItems)
{
  inEntity->mInventory.SetOwner(inEntity);
  const int32 held = inEntity->mInventory.mItems.GetLength();
  // With inOnlyHeldItems an inventory of one item activates index 0 alone and an empty one
  // activates nothing. Without it both indexes are set whatever the inventory holds.
  if (!inOnlyHeldItems || held >= 1)
    inEntity->mInventory.SetActiveItemIndex(0, 0);
  if (!inOnlyHeldItems || held >= 2)
    inEntity->mInventory.SetActiveItemIndex(1, 1);
  inEntity->mEnergy = inEntity->mMaxEnergy;
}
}  // namespace

uint8 ZFStatusByte(float inValue, float inMax)
{
  // The negated comparison also catches a maximum that is NaN, which a plain test for 0 or less
  // would let through.
  if (!(inMax > 0.0f))
    return 0;
  float ratio = inValue / inMax;
  // A negative health or an overfull value would wrap; NaN and infinities never reach the cast.
  if (!(ratio > 0.0f))
    return 0;
  if (ratio > 1.0f)
    ratio = 1.0f;
  // 50 of 200 gives 0.25 x 255 = 63.75, sent as 63; the reader turns that back into about 49.4, so
  // a value can drop slightly on the way.
  return static_cast<uint8>(ratio * 255.0f);
}

SkirmishEntity::~SkirmishEntity()
{
  mLastHealers.Clear();
  mLastAttackers.Clear();
  mInventory.mItems.Clear();
  mInventory.mActiveItemIndices.Clear();
  mMuzzles.Clear();
}

void SkirmishEntity::PostLoad()
{
  ZEDestructibleRigidMeshEntity::PostLoad();
  if (IsTemplate() || gIsEditor)
    return;
  BindInventory(this, false);
}

void SkirmishEntity::OnSpawned()
{
  ZEDestructibleRigidMeshEntity::OnSpawned();
  if (IsTemplate() || gIsEditor)
    return;
  BindInventory(this, true);
}

void SkirmishEntity::WriteStatusPacket(ZUPacketOutputStream& ioStream)
{
  uint8 health = ZFStatusByte(mHealth, mMaxHealth);
  uint8 energy = ZFStatusByte(mEnergy, mMaxEnergy);
  ioStream.SerializeByte(health);
  ioStream.SerializeByte(energy);
  WriteStatusExtra(ioStream);
}

bool SkirmishEntity::ReadStatusPacket(ZUBasePacketInputStream& inStream)
{
  // Both fixed bytes are checked for before either is read, so a short body cannot change the
  // health and then fail on the energy.
  if (inStream.GetBytesLeft() < 2)
    return false;
  uint8 health = 0;
  uint8 energy = 0;
  inStream.SerializeByte(health);
  inStream.SerializeByte(energy);
  mHealth = static_cast<float>(health) * mMaxHealth / 255.0f;
  // The energy byte is consumed above even when it is not applied, or ReadStatusExtra would start
  // one byte too early.
  if (ReadsEnergyFromStatus())
    mEnergy = static_cast<float>(energy) * mMaxEnergy / 255.0f;
  ReadStatusExtra(inStream);
  return true;
}

void SkirmishEntity::HandleEntityMessage15(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  // Health and energy are the host's word alone.
  if (!ZFIsClient() || !ZFIsFromHostSide(connection))
  {
    ZFRefuseMessage(connection, u"status message not from the host");
    return;
  }
  if (!ReadStatusPacket(inStream))
    ZFRefuseMessage(connection, u"short status message");
}

void SkirmishEntity::SendEntityMessage15(ZOAvatar* inAvatar)
{
  ZUPacketOutputStream packet(kStatusPacketCapacity);
  uint8 kind = PKT_TYPE_ENTITY_MESSAGE_15;
  packet.SerializeByte(kind);
  WriteStatusPacket(packet);
  SendPacketOnChannel(inAvatar, packet);
}

bool SkirmishEntity::GetHomingSearchFaction(int32& outFaction) const
{
  // The pilot's faction goes before the entity's own. Any value other than 0, 1 or 2 leaves
  // outFaction untouched, so the result must be checked before it is used.
  const int32 faction = mAvatar ? mAvatar->mFaction : mFaction;
  switch (faction)
  {
    case 0:
      outFaction = -1;
      return true;
    case 1:
      outFaction = 2;
      return true;
    case 2:
      outFaction = 1;
      return true;
    default:
      return false;
  }
}

ZEEntity* SkirmishEntity::FindHomingTarget()
{
  int32 faction = 0;
  if (!GetHomingSearchFaction(faction))
    return nullptr;
  // No limit, but a turret's own range.
  float radius = 3.4028235e38f;
  if (SkirmishTurret::sClass && IsOfClass(SkirmishTurret::sClass))
    radius = static_cast<SkirmishTurret*>(this)->mTargetingRadius;
  ZUArray<ZEEntity*> found;
  // One ship is asked for and found[0] is read without a length check, so a true result has to
  // come with at least one entry.
  if (!SkirmishGameLogic::FindNearestShips(true, mLocation, radius, faction, 1, found))
    return nullptr;
  return found[0];
}

void SkirmishEntity::Tick()
{
  // Runs before the shot flags are looked at, so a flag raised while the items tick is sent in
  // this same tick.
  mInventory.TickItems(this);

  if (IsAuthority() && (mForceReplicateShotFromPrimaryWeapon || mForceReplicateShotFromSecondaryWeapon))
  {
    if (gUniverse)
    {
      for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
      {
        ZOAvatar* avatar = gUniverse->mAvatars[i];
        // Only human players steering from another machine are served; bots and players with a
        // local brain are passed over.
        if (!avatar || !avatar->mIsHumanControlled || avatar->HasLocalBrain() || !avatar->mAvatarLogic)
          continue;
        ZOObject* owner = avatar->mAvatarLogic->GetInterfaceOwner();
        if (owner && ZOAvatarLogic::sClass && owner->IsOfClass(ZOAvatarLogic::sClass))
          static_cast<ZOAvatarLogic*>(owner)->ReplicateEntityIfRelevant(this);
      }
    }
    // Cleared even when there was no universe or no player to tell, so a forced shot is tried in
    // one tick and not repeated.
    mForceReplicateShotFromPrimaryWeapon = 0;
    mForceReplicateShotFromSecondaryWeapon = 0;
  }

  // A dead entity neither regenerates nor searches for a target, but the base tick at the end
  // still runs for it.
  if (mHealth > 0.0f)
  {
    float factor = 1.0f;
    if (SkirmishShip::sClass && IsOfClass(SkirmishShip::sClass))
      factor = static_cast<SkirmishShip*>(this)->mSlowMoPowerUpMultiplier;
    // A regeneration of 10 with a modifier of 1.5 adds 0.3 in a frame of 0.02 seconds at factor 1.
    // Only a ship brings a factor other than 1.
    mHealth += mHealthRegen * mCachedShieldRegenMod * gFrameDeltaTime * factor;
    if (mHealth > mMaxHealth)
      mHealth = mMaxHealth;
    mEnergy += mEnergyRegeneration * mCachedEnergyRegenMod * gFrameDeltaTime * factor;
    if (mEnergy > mMaxEnergy)
      mEnergy = mMaxEnergy;

    // Steered here: a turret on the authority, or the entity of a player of this machine.
    const bool steeredHere = mAvatar ? mAvatar->HasLocalBrain() : IsAuthority();
    if (steeredHere && mNeedsHomingTargetUpdate && mNextHomingTargetUpdate <= gGameTime)
    {
      // The next time is set before the game logic is checked, so a match without that logic also
      // waits the full interval before looking again.
      mNextHomingTargetUpdate = gGameTime + mTimeBetweenHomingTargetUpdates;
      if (CurrentSkirmishLogic())
      {
        ZEEntity* previous = mCurrentHomingTarget;
        mCurrentHomingTarget = FindHomingTarget();
        // Sent only when the target changed and no avatar steers the entity, which keeps an
        // unchanged target off the network.
        if (!mAvatar && mCurrentHomingTarget != previous && IsHost())
          ReplicateMemberVar(ZUID(u"mCurrentHomingTarget", 1), true);
      }
    }
  }

  ZEDestructibleRigidMeshEntity::Tick();
}

void SkirmishEntity::TakeDamage(float inAmount, ZOAvatar* inSourceAvatar)
{
  if (!mCanBeDamagedByFriendlies && mAvatar && mAvatar->IsFriendly(inSourceAvatar))
    return;
  if (mHealth <= 0.0f)
    return;

  SkirmishGameLogic* logic = CurrentSkirmishLogic();
  const float window = logic ? logic->mAssistTimeWindow : 0.0f;
  const float now = gGameTime;
  // A hit of exactly 13 from an avatar is skipped. A hit without a source enters at any size, but
  // only to prune old entries, since it adds none.
  if (!inSourceAvatar || inAmount > kAssistDamageThreshold)
  {
    bool found = false;
    // Goes from the end to the start, so removing entry i does not shift the entries still to be
    // visited.
    for (int32 i = mLastAttackers.GetLength() - 1; i >= 0; --i)
    {
      SkirmishLastAttackers& entry = mLastAttackers[i];
      // Tested before the age, so an attacker who returns after the window has its entry renewed
      // instead of dropped.
      if (inSourceAvatar && entry.mLastAttacker == inSourceAvatar)
      {
        entry.mAttackTime = now;
        found = true;
      }
      else if (!entry.mLastAttacker || now > window + entry.mAttackTime)
      {
        // With a window of 10 an entry from time 100 stays through 110 and goes after that. A
        // window of 0 drops every other attacker's entry older than this moment.
        mLastAttackers.RemoveAt(i);
      }
    }
    if (inSourceAvatar && !found)
      mLastAttackers.Append(SkirmishLastAttackers(inSourceAvatar, now));
  }
  // Set for small hits and for hits without a source too, and before the base call, so code run
  // from there already finds this attacker.
  mLastAttacker = inSourceAvatar;

  ZEDestructibleRigidMeshEntity::TakeDamage(inAmount, inSourceAvatar);
}

void SkirmishEntity::FireMuzzleFlash(int32 inMuzzleIndex, ZOObject* inProjectileTemplate)
{
  if (inMuzzleIndex >= 0 && inMuzzleIndex < mMuzzles.GetLength() && mMuzzles[inMuzzleIndex].mFlashDonk)
  {
    SkirmishMuzzle& muzzle = mMuzzles[inMuzzleIndex];
    ZOVisibleDonk* donk = muzzle.mFlashDonk;
    if (ZOParticleSystemDonk::sClass && donk->IsOfClass(ZOParticleSystemDonk::sClass))
    {
      ZOParticleSystemDonk* flash = static_cast<ZOParticleSystemDonk*>(donk);
      if (flash->mParticleSystem)
        flash->Restart();
      // The flash points where the pilot aims, in the frame of the pilot's ship.
      ZEEntity* aimer = mAvatar ? mAvatar->mMainEntity : nullptr;
      if (aimer)
      {
        const ZCMatrix aim = ZCMatrix(aimer->mDesiredAimRotation) * aimer->mWorldToObject;
        flash->mRotation = aim.GetEulerRot();
        flash->UpdateDonkToEntity();
      }
      flash->SetIsSpawning(1);
    }
    // Started for any kind of flash donk, not just for particle systems.
    muzzle.mFlashEmissiveEffectTimeToLive = muzzle.mFlashEmissiveEffectDuration;
  }

  // Independent of the flash above: a bad muzzle index or a muzzle without a flash still plays the
  // sound.
  if (inProjectileTemplate && SkirmishBullet::sClass &&
      inProjectileTemplate->IsOfClass(SkirmishBullet::sClass))
  {
    ZOObject* sound = static_cast<SkirmishBullet*>(inProjectileTemplate)->mShootSound;
    if (sound && gAudioDriver)
      gAudioDriver->PlayPositionalSound(sound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                        gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f,
                                        1.0f, 1);
  }
}
