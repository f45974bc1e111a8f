/*
 * Runs a rigid-mesh entity that can be damaged, shows its damage through materials, and breaks
 * into fragments and pickups. Accepted damage marks the health for replication, and a client takes
 * the host's value and updates its materials from it. Tick builds the material cache that the
 * flash and restore steps depend on, ends hit flashes, and can play the destruction effects
 * shortly before a limited life runs out. Die spawns the replicated fragments and the pickups and
 * then calls Destroy, while OnDestroyed covers the effects and the fragments that are not
 * replicated.
 */
#include "engine/world/DestructibleEntity.h"

#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/core/WideText.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/platform/PlatformFunctions.h"

ZREFL_DEFINE_RECORD(ZCDestructibleFragment, ZCDESTRUCTIBLEFRAGMENT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSpawnableItem, ZCSPAWNABLEITEM_MEMBERS)
ZREFL_DEFINE_RECORD(ZCDestructionStage, ZCDESTRUCTIONSTAGE_MEMBERS)
ZREFL_DEFINE_CLASS(ZEDestructibleRigidMeshEntity, ZEDESTRUCTIBLERIGIDMESHENTITY_MEMBERS)

const ZChar* const kDestructibleHealthParam = u"DestructibleHealth";

namespace
{
// The health message: the kind byte and the health.
constexpr int32 kDestructibleHealthMessageCapacity = 16;
constexpr float kDestructibleTwoPi = 6.28318530717958647692f;

// Scales a ZFRand draw by 1/32768, so 16384 gives 0.5. The weighted pick in SpawnPickups needs the
// result to stay below 1, since a pick equal to the total weight falls in no item's range.
float DestructibleRandomUnit()
{
  return static_cast<float>(ZFRand()) / 32768.0f;
}
}  // namespace

// A full health of 0 means that none has been set; PostLoad tests for this and fills it from
// mHealth.
ZEDestructibleRigidMeshEntity::ZEDestructibleRigidMeshEntity()
    : mFragmentExplosionVelocity(0.0f), mFragmentExplosionVelocityMin(0.0f), mFragmentExplosionVelocityMax(0.0f),
      mFragmentRotationsPerSecondMin(0.0f, 0.0f, 0.0f), mFragmentRotationsPerSecondMax(0.0f, 0.0f, 0.0f),
      mFragmentTimeToLiveMin(0.0f), mFragmentTimeToLiveMax(0.0f), mSpawnablePickupsVelocityMin(0.0f, 0.0f, 0.0f),
      mSpawnablePickupsVelocityMax(0.0f, 0.0f, 0.0f), mMaxPickupsToSpawn(0), mMinPickupsToSpawn(0),
      mPickupSpawnRadius(0.0f), mOnHitSound(nullptr), mOnHitParticleSystem(nullptr), mOnHitMaterial(nullptr),
      mOnHitMaterialFlashDuration(0.0f), mOnDestroyedSound(nullptr), mOnDestroyedParticleSystem(nullptr),
      mExplosionKnockbackRadius(0.0f), mExplosionKnockbackVelocity(0.0f), mFaction(0), mMaxHealth(0.0f),
      mDestructionDelay(0.0f), mTimeUntilHitFlashEnds(0.0f), mDerivedOnHitMaterial(nullptr),
      mHasPlayedDestructionEffects(0), mLastAttackLocation(0.0f, 0.0f, 0.0f),
      mLastAttackLocationNormal(0.0f, 0.0f, 0.0f), mHasTakenDamageSinceLastReplication(0),
      mShouldUpdateVectorParam(0)
{
}

// Gives null when the main donk is missing or of another class, so callers check the result before
// touching materials.
ZORigidMeshDonk* ZEDestructibleRigidMeshEntity::GetRigidMeshDonk() const
{
  if (!mMainDonk || !mMainDonk->IsOfClass(ZORigidMeshDonk::sClass))
    return nullptr;
  return static_cast<ZORigidMeshDonk*>(mMainDonk);
}

void ZEDestructibleRigidMeshEntity::PostLoad()
{
  ZEEntity::PostLoad();
  // The Contains test keeps a repeated post-load from listing the entity twice. OnDestroyed takes
  // it off the list again.
  if (!IsTemplate() && gUniverse && !mSpawnablePickups.IsEmpty() && !mInvisible &&
      !gUniverse->mObjectsWithSpawnablePickups.Contains(this))
    gUniverse->mObjectsWithSpawnablePickups.Append(this);
  // Data that carries only mHealth gets its full health from it. This must come before the reset
  // below, which would otherwise overwrite a health of 150 with a full health of 0.
  if (mMaxHealth == 0.0f && mHealth != 0.0f)
  {
    mMaxHealth = mHealth;
    if (gIsEditor)
    {
      MarkContainerNeedsSave();
      const ZUString text = ZUString::Format(
          u"DestructibleEntity '%ls' had no mMaxHealth set. Setting it to deprecated mHealth value of %.1f. The "
          u"container it resides in will need to be saved.",
          GetFullPath().GetCString(), static_cast<double>(mHealth));
      ZFShowMessageBox(text.GetCString(), nullptr, 0);
    }
  }
  // The editor and templates keep the stored health; a live instance in the game starts full.
  if (!gIsEditor && !IsTemplate())
    mHealth = mMaxHealth;
}

void ZEDestructibleRigidMeshEntity::OnSpawned()
{
  ZEEntity::OnSpawned();
  // Repeats the reset from PostLoad after the base step, so a spawned instance starts full
  // whatever health that step left.
  if (!IsTemplate() && !gIsEditor)
    mHealth = mMaxHealth;
}

// ---- Materials ----

void ZEDestructibleRigidMeshEntity::BuildCachedMaterials()
{
  // Expects an empty cache, because entries are appended and entry i must belong to material slot
  // i. Tick calls it only while the cache is empty and the donk has materials.
  ZORigidMeshDonk* donk = GetRigidMeshDonk();
  if (!donk)
    return;
  if (mOnHitMaterial)
    mDerivedOnHitMaterial = ZODerivedMaterial::Create(mOnHitMaterial, nullptr);
  mShouldUpdateVectorParam = 0;
  // This first pass must finish before any material is cached: one slot with the health parameter
  // decides how all slots are handled in the second pass.
  for (int32 i = 0; i < donk->GetMaterialCount(); ++i)
  {
    ZODerivedMaterial* material = donk->GetOwnMaterial(i);
    if (material && material->HasParam(kDestructibleHealthParam))
      mShouldUpdateVectorParam = 1;
  }
  for (int32 i = 0; i < donk->GetMaterialCount(); ++i)
  {
    ZODerivedMaterial* material = donk->GetOwnMaterial(i);
    // When health is shown through a parameter, the cache holds materials derived for this entity,
    // so UpdateHealthVector writes to those and not to the donk's own. Otherwise the donk's own
    // materials are enough for restoring.
    mCachedMaterials.Append(mShouldUpdateVectorParam ? ZODerivedMaterial::Create(material, nullptr) : material);
  }
}

void ZEDestructibleRigidMeshEntity::UpdateHealthVector()
{
  // A destructible without a full health (never set) shows none rather than dividing by 0.
  const float ratio = mMaxHealth != 0.0f ? mHealth / mMaxHealth : 0.0f;
  // The health fraction goes into the first component: 50 of 200 gives (0.25, 0, 0, 0).
  const ZCVector4 value(ratio, 0.0f, 0.0f, 0.0f);
  if (mDerivedOnHitMaterial)
    mDerivedOnHitMaterial->SetVectorParam(kDestructibleHealthParam, value);
  // A slot's own material may be null and is cached as such, hence the test.
  for (ZODerivedMaterial* material : mCachedMaterials)
    if (material)
      material->SetVectorParam(kDestructibleHealthParam, value);
}

void ZEDestructibleRigidMeshEntity::RestoreMaterials()
{
  ZORigidMeshDonk* donk = GetRigidMeshDonk();
  if (!donk)
    return;
  // Before Tick has built the cache this loop does nothing, so the donk keeps the materials it
  // has.
  for (int32 i = 0; i < mCachedMaterials.GetLength(); ++i)
    donk->SetMaterial(i, mCachedMaterials[i]);
}

// Picks the lowest threshold that is still at or above the current health. With thresholds 75, 50
// and 25 and health 40, the first two qualify and index 1 is returned. Health above every
// threshold, or an empty list, gives -1; of equal thresholds the first wins.
int32 ZEDestructibleRigidMeshEntity::FindDestructionStage() const
{
  int32 best = -1;
  for (int32 i = 0; i < mDestructionStages.GetLength(); ++i)
  {
    const float threshold = mDestructionStages[i].mHealthThreshold;
    if (!(threshold >= mHealth))
      continue;
    if (best == -1 || threshold < mDestructionStages[best].mHealthThreshold)
      best = i;
  }
  return best;
}

// ---- Damage and hits ----

void ZEDestructibleRigidMeshEntity::TakeDamage(float inAmount, ZOAvatar* inSourceAvatar)
{
  if (!mCanBeDamagedByFriendlies && inSourceAvatar && inSourceAvatar->mFaction == mFaction)
    return;
  // The base method reports nothing back, so a change in health is the sign that it accepted the
  // damage.
  const float before = mHealth;
  // A fatal blow runs Die, and with it Destroy, inside this call. The lines after it must
  // therefore cope with an entity that has already been destroyed.
  ZEEntity::TakeDamage(inAmount, inSourceAvatar);
  if (mHealth == before)
    return;
  mHasTakenDamageSinceLastReplication = 1;
  if (mShouldUpdateVectorParam)
    UpdateHealthVector();
}

void ZEDestructibleRigidMeshEntity::HandleHit(ZCHitRecord* inHit, ZPBool inFlag, ZOAvatar* inSourceAvatar)
{
  // A hit from the same faction shows no flash or particles, whatever mCanBeDamagedByFriendlies
  // says. Damage is decided separately in TakeDamage.
  if (inSourceAvatar && inSourceAvatar->mFaction == mFaction)
    return;
  if (!inFlag && inHit)
  {
    // Point and normal are kept in object space, so they stay on the same spot of the mesh when
    // the entity moves or turns.
    mLastAttackLocation = mWorldToObject.TransformPoint(inHit->mLocation);
    mLastAttackLocationNormal = mWorldToObject.TransformDirection(inHit->mNormal);
  }
  ZORigidMeshDonk* donk = GetRigidMeshDonk();
  if (mDerivedOnHitMaterial && mOnHitMaterialFlashDuration > 0.0f)
  {
    // Each new hit restarts the full flash time instead of adding to it. Tick counts it down and
    // puts the proper materials back.
    mTimeUntilHitFlashEnds = mOnHitMaterialFlashDuration;
    if (donk)
    {
      // A donk that reports no materials still gets the flash material in slot 0.
      const int32 slots = donk->GetMaterialCount() > 0 ? donk->GetMaterialCount() : 1;
      for (int32 i = 0; i < slots; ++i)
        donk->SetMaterial(i, mDerivedOnHitMaterial);
    }
  }
  else
  {
    RestoreMaterials();
  }
  if (!mOnHitParticleSystem)
    return;
  ZCVector3 location = mLastAttackLocation;
  ZCVector3 normal = mLastAttackLocationNormal;
  if (!inFlag && inHit)
  {
    location = inHit->mLocation;
    normal = inHit->mNormal;
  }
  ZCQuat turn;
  // The effect is turned so that its +X axis points along the normal.
  ZCVector3(1.0f, 0.0f, 0.0f).GetRotationTo(normal, turn);
  ZCEulerRot rotation;
  rotation.SetFromQuat(turn);
  SpawnParticleSystem(mOnHitParticleSystem, location, rotation, true, ZCVector3(0.0f, 0.0f, 0.0f));
}

// ---- Per frame ----

void ZEDestructibleRigidMeshEntity::PlayDestructionEffects()
{
  // Doesn't set mHasPlayedDestructionEffects itself; a caller that may be followed by another must
  // set it first, as Tick does.
  if (mOnDestroyedSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(mOnDestroyedSound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0, 1.0f, 1.0f, 1);
  if (mOnDestroyedParticleSystem)
    SpawnParticleSystem(mOnDestroyedParticleSystem, mLocation, ZCEulerRot(0, 0, 0), true, mVelocity);
}

void ZEDestructibleRigidMeshEntity::Tick()
{
  ZEEntity::Tick();
  ZORigidMeshDonk* donk = GetRigidMeshDonk();
  // Built here rather than at load, since it needs a donk that already has materials. Until this
  // has run there is no derived hit material, so HandleHit can't start a flash.
  if (mCachedMaterials.IsEmpty() && donk && donk->GetMaterialCount() > 0)
    BuildCachedMaterials();

  if (mTimeUntilHitFlashEnds > 0.0f)
  {
    mTimeUntilHitFlashEnds -= gFrameDeltaTime;
    if (mTimeUntilHitFlashEnds < 0.0f)
    {
      mTimeUntilHitFlashEnds = 0.0f;
      // The stage is looked up when the flash ends and not when it starts, so damage taken
      // meanwhile is counted. Without a matching stage the cached materials come back.
      const int32 stage = FindDestructionStage();
      if (stage >= 0 && donk)
      {
        for (int32 i = 0; i < donk->GetMaterialCount(); ++i)
          donk->SetMaterial(i, mDestructionStages[stage].mMaterial);
      }
      else if (stage < 0)
      {
        RestoreMaterials();
      }
    }
  }

  // A time to live of 0 is an entity that lives on: only a running-out life plays the effects.
  if (mTimeToLive > 0.0f && mDestructionDelay > mTimeToLive && !mHasPlayedDestructionEffects)
  {
    // With a destruction delay of 0.5 the effects play on the first tick that finds less than 0.5
    // s of life left. The flag keeps later ticks and OnDestroyed from playing them again.
    mHasPlayedDestructionEffects = 1;
    PlayDestructionEffects();
  }
}

// ---- Network ----

void ZEDestructibleRigidMeshEntity::SendPeriodicReplicationData(ZOAvatar* inAvatar)
{
  // Health is sent only after accepted damage has set this flag in TakeDamage.
  if (!mHasTakenDamageSinceLastReplication)
    return;
  mHasTakenDamageSinceLastReplication = 0;
  ZUPacketOutputStream packet(kDestructibleHealthMessageCapacity);
  uint8 kind = PKT_TYPE_ENTITY_MOVEMENT;
  float health = mHealth;
  // The kind byte comes first, but ReadPeriodicReplicationData starts at the float, so the byte
  // must have been consumed before that method runs. Changes to this layout have to be made on
  // both sides.
  packet.SerializeByte(kind);
  packet.SerializeFloat(health);
  SendPacketOnChannel(inAvatar, packet);
}

void ZEDestructibleRigidMeshEntity::ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  // Health is the host's word alone: a player's copy of its own destructible may not heal it.
  if (!ZFIsClient() || !ZFIsFromHostSide(connection))
  {
    ZFRefuseMessage(connection, u"health message not from the host");
    return;
  }
  // The four bytes are the size of the float read below.
  if (!inStream.CheckRead(4, u"health"))
  {
    ZFRefuseMessage(connection, u"short health message");
    return;
  }
  float health = 0.0f;
  inStream.SerializeFloat(health);
  // A NaN would fail every threshold comparison in FindDestructionStage and could reach the
  // material parameter, so it is refused before mHealth changes.
  if (!std::isfinite(health))
  {
    ZFRefuseMessage(connection, u"health that is not finite");
    return;
  }
  mHealth = health;
  // A running flash keeps its material. The new health is already stored, so Tick uses it when it
  // picks the stage at the end of the flash.
  if (mTimeUntilHitFlashEnds != 0.0f)
    return;
  const int32 stage = FindDestructionStage();
  if (stage >= 0)
  {
    if (ZORigidMeshDonk* donk = GetRigidMeshDonk())
      donk->SetMaterial(0, mDestructionStages[stage].mMaterial);
    return;
  }
  RestoreMaterials();
  if (mShouldUpdateVectorParam)
    UpdateHealthVector();
}

// ---- Death ----

void ZEDestructibleRigidMeshEntity::Die()
{
  // The base TakeDamage turns away destroyed entities, so a death that comes through it meets this
  // condition.
  ZFAssert(!IsAnyFlags(EOF_IsDestroyed));
  ZEEntity::Die();
  for (int32 i = 0; i < mFragments.GetLength(); ++i)
  {
    const ZCDestructibleFragment fragment = mFragments[i];
    if (!fragment.mEntity)
    {
      const ZUString text = ZUString::Format(u"Trying to spawn fragment %d from %ls, but it's entity is NULL", i,
                                             GetFullPath().GetCString());
      ZFShowMessageBox(text.GetCString(), nullptr, 0);
      continue;
    }
    // Fragments are split by their template's mShouldReplicate: replicated ones are spawned here,
    // the others in OnDestroyed. Spawning one kind in both places would produce it twice.
    if (!fragment.mEntity->mShouldReplicate)
      continue;
    ZEEntity* spawned = SpawnFragment(fragment);
    // SpawnFragment sets the velocity only after the entity has been spawned, so the host
    // replicates that member explicitly.
    if (spawned && ZFIsHost())
      spawned->ReplicateMemberVar(ZUID(u"mVelocity", 1), true);
  }
  // Pickups are spawned before Destroy, while the entity's location is still certain to be usable.
  SpawnPickups();
  Destroy();
}

void ZEDestructibleRigidMeshEntity::OnDestroyed()
{
  ZEEntity::OnDestroyed();
  // Stage 4 skips both the effects and the local fragments, but the entity still leaves the
  // universe's pickup list below.
  if (mReplicationDestroyStage != 4)
  {
    // Effects that Tick has already played ahead of the end are not played a second time.
    if (!mHasPlayedDestructionEffects)
      PlayDestructionEffects();
    for (int32 i = 0; i < mFragments.GetLength(); ++i)
    {
      const ZCDestructibleFragment fragment = mFragments[i];
      if (!fragment.mEntity)
      {
        const ZUString text = ZUString::Format(u"Trying to spawn fragment %d from %ls, but its entity is NULL", i,
                                               GetFullPath().GetCString());
        ZFShowMessageBox(text.GetCString(), nullptr, 0);
        continue;
      }
      if (!fragment.mEntity->mShouldReplicate)
        SpawnFragment(fragment);
    }
  }
  if (gUniverse)
    gUniverse->mObjectsWithSpawnablePickups.Remove(this);
}

ZEEntity* ZEDestructibleRigidMeshEntity::SpawnFragment(const ZCDestructibleFragment& inFragment)
{
  if (!inFragment.mEntity || !gUniverse)
    return nullptr;
  // The record's offset is turned into world axes, so fragments start around the entity as it is
  // currently oriented.
  const ZCVector3 offset = mObjectToWorld.TransformDirection(inFragment.mOffset);
  ZEEntity* fragment = gUniverse->SpawnEntity(inFragment.mEntity->mClass, mLocation + offset, ZCEulerRot(0, 0, 0),
                                              nullptr, inFragment.mEntity);
  if (!fragment)
    return nullptr;
  // Without a direction of its own a fragment flies outwards along its offset. If the offset is
  // zero as well, the direction stays zero and the fragment only inherits the entity's velocity.
  ZCVector3 direction = inFragment.mVelocityDirection.IsZero()
                            ? offset
                            : mObjectToWorld.TransformDirection(inFragment.mVelocityDirection);
  direction.NormalizeIfNonZero();
  float speed = mFragmentExplosionVelocity;
  // A fixed speed other than 0 wins over the range. With 0, a range of 200 to 600 and a draw of
  // 0.5 give 400.
  if (speed == 0.0f)
    speed = mFragmentExplosionVelocityMin + (mFragmentExplosionVelocityMax - mFragmentExplosionVelocityMin) * DestructibleRandomUnit();
  fragment->mVelocity = direction * speed + GetVelocity();
  // Multiplies the template's scale by the entity's for each axis, so a destructible at twice the
  // size throws pieces at twice theirs.
  fragment->mScale = ZCVector3(fragment->mScale.mX * mScale.mX, fragment->mScale.mY * mScale.mY,
                               fragment->mScale.mZ * mScale.mZ);
  ZCVector3 spin;
  ZFRandomVector(spin, mFragmentRotationsPerSecondMin, mFragmentRotationsPerSecondMax);
  // 65535 angle units make a turn here.
  fragment->mRotationVelocity = ZCEulerRot(static_cast<int32>(spin.mX * 65535.0f), static_cast<int32>(spin.mY * 65535.0f),
                                           static_cast<int32>(spin.mZ * 65535.0f));
  // Both bounds must be set; otherwise the fragment keeps the time to live it was spawned with.
  if (mFragmentTimeToLiveMin != 0.0f && mFragmentTimeToLiveMax != 0.0f)
    fragment->mTimeToLive = mFragmentTimeToLiveMin + (mFragmentTimeToLiveMax - mFragmentTimeToLiveMin) * DestructibleRandomUnit();
  if (!fragment->mVelocity.IsZero() && !fragment->mEverMoves)
  {
    const ZUString text = ZUString::Format(
        u"Destructible '%ls' spawned fragment of template '%ls', which has mEverMoves set to FALSE. This probably "
        u"isn't what you want",
        GetFullPath().GetCString(), inFragment.mEntity->GetFullPath().GetCString());
    ZFShowMessageBox(text.GetCString(), nullptr, 0);
  }
  // Location aside, the scale was changed after spawning, so the transforms are brought up to date
  // before the fragment is handed back.
  fragment->UpdateTransforms();
  return fragment;
}

int32 ZEDestructibleRigidMeshEntity::DrawPickupCount() const
{
  // The upper bound is exclusive when the bounds differ: a minimum of 2 and a maximum of 5 give 2,
  // 3 or 4. Equal bounds give exactly that number, and a maximum below the minimum is returned as
  // it is.
  if (mMaxPickupsToSpawn > mMinPickupsToSpawn)
    return mMinPickupsToSpawn + ZFRand() % (mMaxPickupsToSpawn - mMinPickupsToSpawn);
  if (mMaxPickupsToSpawn == mMinPickupsToSpawn)
    return mMinPickupsToSpawn;
  return mMaxPickupsToSpawn;
}

void ZEDestructibleRigidMeshEntity::SpawnPickups()
{
  const int32 count = DrawPickupCount();
  float totalWeight = 0.0f;
  for (const ZCSpawnableItem& item : mSpawnablePickups)
    totalWeight += item.mWeight;
  const bool hasVelocity = !mSpawnablePickupsVelocityMin.IsZero() || !mSpawnablePickupsVelocityMax.IsZero();
  for (int32 k = 0; k < count; ++k)
  {
    // Each item owns a stretch of the total as long as its weight. With weights 1 and 3, a draw of
    // 0.5 gives a pick of 2, which lies in the second stretch, from 1 up to 4. An empty list or a
    // total of 0 chooses nothing, and that pickup is skipped.
    const float pick = DestructibleRandomUnit() * totalWeight;
    const ZCSpawnableItem* chosen = nullptr;
    float sum = 0.0f;
    for (const ZCSpawnableItem& item : mSpawnablePickups)
    {
      if (sum <= pick && pick < sum + item.mWeight)
      {
        chosen = &item;
        break;
      }
      sum += item.mWeight;
    }
    if (!chosen)
      continue;
    // Pickups are spread evenly around a circle, a quarter turn apart for a count of 4, at a
    // random distance from half of mPickupSpawnRadius upwards. A skipped pickup leaves its place
    // empty.
    const float angle = static_cast<float>(k) * kDestructibleTwoPi / static_cast<float>(count);
    const float radius = mPickupSpawnRadius * (0.5f + 0.5f * DestructibleRandomUnit());
    const ZCVector3 location = mLocation + ZCVector3(std::cos(angle) * radius, std::sin(angle) * radius, 0.0f);
    ZEEntity* pickup = ZFSpawnEntityFromTemplate(chosen->mObject, location, ZCEulerRot(0, 0, 0), nullptr);
    // With both velocity bounds at zero the pickup keeps the velocity it was spawned with.
    if (!pickup || !hasVelocity)
      continue;
    const ZCVector3& a = mSpawnablePickupsVelocityMin;
    const ZCVector3& b = mSpawnablePickupsVelocityMax;
    // The bounds are sorted for each axis, so a minimum of 300 and a maximum of 100 still draw
    // between 100 and 300.
    ZFRandomVector(pickup->mVelocity, ZCVector3(ZFMin(a.mX, b.mX), ZFMin(a.mY, b.mY), ZFMin(a.mZ, b.mZ)),
                   ZCVector3(ZFMax(a.mX, b.mX), ZFMax(a.mY, b.mY), ZFMax(a.mZ, b.mZ)));
  }
}

void ZFKillFaction(const ZUString& inFaction)
{
  if (ZFIsClient())
  {
    ZFShowMessageBox(u"Don't work on client", nullptr, 0);
    return;
  }
  // An empty text is refused before the conversion, so it can't select a faction by accident.
  if (inFaction.GetStringLength() == 0 || !gUniverse)
    return;
  const int32 faction = ZFStrToInt(inFaction.GetCString());
  // Deaths spawn fragments into the spawn sector: the lengths are read again every step.
  for (int32 s = 0; s < gUniverse->mSectors.GetLength(); ++s)
  {
    ZOSector* sector = gUniverse->mSectors[s];
    for (int32 i = 0; sector && i < sector->mEntities.GetLength(); ++i)
    {
      ZEEntity* entity = sector->mEntities[i];
      if (!entity || !entity->IsOfClass(ZEDestructibleRigidMeshEntity::sClass) ||
          static_cast<ZEDestructibleRigidMeshEntity*>(entity)->mFaction != faction)
        continue;
      // Calls the base method directly, passing over the override's faction test and replication
      // mark. The base checks still apply, so an entity that isn't damageable is left alone.
      entity->ZEEntity::TakeDamage(1000000.0f, nullptr);
    }
  }
}
