// A rigid-mesh entity with health that shows its damage: hits flash an on-hit material and
// spawn an effect, the mesh's materials follow the health by stage, a "DestructibleHealth"
// shader parameter follows the health ratio, and at death it throws fragments and pickups and
// plays its destruction sound and effect. The game's ships, turrets and structures derive from
// it. Its health travels in its own kind-13 message: u8 13, f32 health, host to clients.
#pragma once

#include "engine/particles/Particles.h"
#include "engine/render/Materials.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

// A piece thrown at death: its entity template, where it starts (local) and the direction it
// flies (local; zero: outward along the offset).
#define ZCDESTRUCTIBLEFRAGMENT_MEMBERS(X)                        \
  X(Member, ZEEntity*, mEntity, ZREFL_CLASS(ZEEntity), 0x0)         \
  X(Member, ZCVector3, mOffset, ZREFL_RECORD(ZCVector3), 0x0)       \
  X(Member, ZCVector3, mVelocityDirection, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCDestructibleFragment
{
  ZREFL_DECLARE_MEMBERS(ZCDESTRUCTIBLEFRAGMENT_MEMBERS)

  ZCDestructibleFragment() : mEntity(nullptr), mOffset(0.0f, 0.0f, 0.0f), mVelocityDirection(0.0f, 0.0f, 0.0f) {}

  ZREFL_REFLECTED_RECORD(ZCDestructibleFragment)
};

// A pickup dropped at death, chosen by weight.
#define ZCSPAWNABLEITEM_MEMBERS(X)                      \
  X(Member, ZPFloat, mWeight, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZEEntity*, mObject, ZREFL_CLASS(ZEEntity), 0x0)

struct ZCSpawnableItem
{
  ZREFL_DECLARE_MEMBERS(ZCSPAWNABLEITEM_MEMBERS)

  ZCSpawnableItem() : mWeight(0.0f), mObject(nullptr) {}

  ZREFL_REFLECTED_RECORD(ZCSpawnableItem)
};

// The material shown while the health is at or below the threshold.
#define ZCDESTRUCTIONSTAGE_MEMBERS(X)                           \
  X(Member, ZOMaterial*, mMaterial, ZREFL_CLASS(ZOMaterial), 0x0) \
  X(Member, ZPFloat, mHealthThreshold, ZREFL_PRIM(Float), 0x0)

struct ZCDestructionStage
{
  ZREFL_DECLARE_MEMBERS(ZCDESTRUCTIONSTAGE_MEMBERS)

  ZCDestructionStage() : mMaterial(nullptr), mHealthThreshold(0.0f) {}

  ZREFL_REFLECTED_RECORD(ZCDestructionStage)
};

// Sounds are plain objects until the audio module brings its sound class. mOnHitSound and the
// knockback pair are data for the game classes; nothing here reads them.
#define ZEDESTRUCTIBLERIGIDMESHENTITY_MEMBERS(X)                                                          \
  X(Member, ZUArray<ZCDestructibleFragment>, mFragments, ZREFL_RECORD(ZCDestructibleFragment), 0x0)         \
  X(Member, ZPFloat, mFragmentExplosionVelocity, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPFloat, mFragmentExplosionVelocityMin, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZPFloat, mFragmentExplosionVelocityMax, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZCVector3, mFragmentRotationsPerSecondMin, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZCVector3, mFragmentRotationsPerSecondMax, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZPFloat, mFragmentTimeToLiveMin, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mFragmentTimeToLiveMax, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZUArray<ZCSpawnableItem>, mSpawnablePickups, ZREFL_RECORD(ZCSpawnableItem), 0x0)                \
  X(Member, ZCVector3, mSpawnablePickupsVelocityMin, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, ZCVector3, mSpawnablePickupsVelocityMax, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, ZPInt, mMaxPickupsToSpawn, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZPInt, mMinPickupsToSpawn, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZPFloat, mPickupSpawnRadius, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZOObject*, mOnHitSound, ZREFL_CLASS(ZOObject), 0x0)                                            \
  X(Member, ZOParticleSystem*, mOnHitParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)                   \
  X(Member, ZOMaterial*, mOnHitMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                                     \
  X(Member, ZPFloat, mOnHitMaterialFlashDuration, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZOObject*, mOnDestroyedSound, ZREFL_CLASS(ZOObject), 0x0)                                      \
  X(Member, ZOParticleSystem*, mOnDestroyedParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)             \
  X(Member, ZPFloat, mExplosionKnockbackRadius, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPFloat, mExplosionKnockbackVelocity, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZUArray<ZCDestructionStage>, mDestructionStages, ZREFL_RECORD(ZCDestructionStage), 0x0)         \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)                                                         \
  X(Member, ZPFloat, mMaxHealth, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZPFloat, mDestructionDelay, ZREFL_PRIM(Float), 0x0)                                            \
  X(Member, ZPFloat, mTimeUntilHitFlashEnds, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZUArray<ZODerivedMaterial*>, mCachedMaterials, ZREFL_CLASS(ZODerivedMaterial), 0x0)            \
  X(Member, ZODerivedMaterial*, mDerivedOnHitMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)                \
  X(Member, ZPBool, mHasPlayedDestructionEffects, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, ZCVector3, mLastAttackLocation, ZREFL_RECORD(ZCVector3), 0x0)                                  \
  X(Member, ZCVector3, mLastAttackLocationNormal, ZREFL_RECORD(ZCVector3), 0x0)                            \
  X(Member, ZPBool, mHasTakenDamageSinceLastReplication, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZPBool, mShouldUpdateVectorParam, ZREFL_PRIM(Bool), 0x0)

class ZEDestructibleRigidMeshEntity : public ZERigidMeshEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEDESTRUCTIBLERIGIDMESHENTITY_MEMBERS)

  ZEDestructibleRigidMeshEntity();

  void PostLoad() override;
  // The health message from the host; a message from anyone else, a short one or a health that
  // is not finite is refused and counted.
  void ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream) override;
  void Tick() override;
  void OnSpawned() override;
  void OnDestroyed() override;
  // The health message, once per change of the health.
  void SendPeriodicReplicationData(ZOAvatar* inAvatar) override;
  void TakeDamage(float inAmount, ZOAvatar* inSourceAvatar) override;
  void HandleHit(ZCHitRecord* inHit, ZPBool inFlag, ZOAvatar* inSourceAvatar) override;
  void Die() override;
  // The derived on-hit material and the per-slot cached materials (derived copies when some
  // material has a "DestructibleHealth" parameter, so each entity shows its own health).
  virtual void BuildCachedMaterials();

  // ("DestructibleHealth" = (health / max health, 0, 0, 0)) on the derived materials; a max
  // health of 0 gives the ratio 0.
  void UpdateHealthVector();
  // Slot i of the main donk shows cached material i again.
  void RestoreMaterials();
  // The stage with the smallest threshold still at or above the health (the first on a tie);
  // -1 when none reaches it.
  int32 FindDestructionStage() const;
  // A fragment of the record at its offset, flung outward with spin and life; null when the
  // record has no template or nothing could be spawned.
  ZEEntity* SpawnFragment(const ZCDestructibleFragment& inFragment);
  // The pickups, by weight, in a ring around the entity.
  void SpawnPickups();
  // The number of pickups SpawnPickups draws, from the min and max.
  int32 DrawPickupCount() const;
  // The destruction sound and effect at the entity's location.
  void PlayDestructionEffects();
  // The main donk when it is a rigid-mesh donk, else null.
  ZORigidMeshDonk* GetRigidMeshDonk() const;

  ZREFL_REFLECTED_CLASS(ZEDestructibleRigidMeshEntity)
};

// The vector parameter the destructible's materials follow.
extern const ZChar* const kDestructibleHealthParam;

// The console's KILLFACTION: on the authority every destructible of the faction named by the word
// takes lethal damage (1000000, no source); a client only says it does not work there. A
// missing word changes nothing.
void ZFKillFaction(const ZUString& inFaction);
