// What decides where and when objects appear: the entity factory (keeps up to a number of
// entities alive from a weighted list of templates), the spawner catalogue the editor offers,
// the player generator (a spawn point of one faction that scripts switch on and off) and the
// volume that blocks one faction only.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

// One template a factory may spawn, with its relative chance.
#define ZCSPAWNABLEENTITYTEMPLATE_MEMBERS(X)               \
  X(Member, ZEEntity*, mTemplate, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPFloat, mWeight, ZREFL_PRIM(Float), 0x0)

struct ZCSpawnableEntityTemplate
{
  ZREFL_DECLARE_MEMBERS(ZCSPAWNABLEENTITYTEMPLATE_MEMBERS)

  ZCSpawnableEntityTemplate() : mTemplate(nullptr), mWeight(0.0f) {}

  ZREFL_REFLECTED_RECORD(ZCSpawnableEntityTemplate)
};

// mActiveEntities are the spawned entities still alive; each points back through its
// mFactoryWhoCreatedMe.
#define ZEENTITYFACTORY_MEMBERS(X)                                                                     \
  X(Member, ZUArray<ZCSpawnableEntityTemplate>, mEntityTemplates, ZREFL_RECORD(ZCSpawnableEntityTemplate), \
    0x0)                                                                                               \
  X(Member, ZPInt, mMaxActiveEntities, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, ZPBool, mShouldSpawnOnFirstTick, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, ZPBool, mShouldRespawnToMaxCapacity, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, ZPBool, mIsActive, ZREFL_PRIM(Bool), 0x0)                                                     \
  X(Member, ZPFloat, mSpawnTimeMin, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mSpawnTimeMax, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZCVector3, mOffsetMin, ZREFL_RECORD(ZCVector3), 0x0)                                          \
  X(Member, ZCVector3, mOffsetMax, ZREFL_RECORD(ZCVector3), 0x0)                                          \
  X(Member, ZCVector3, mVelocityMin, ZREFL_RECORD(ZCVector3), 0x0)                                        \
  X(Member, ZCVector3, mVelocityMax, ZREFL_RECORD(ZCVector3), 0x0)                                        \
  X(Member, ZCEulerRot, mRotationMin, ZREFL_RECORD(ZCEulerRot), 0x0)                                      \
  X(Member, ZCEulerRot, mRotationMax, ZREFL_RECORD(ZCEulerRot), 0x0)                                      \
  X(Member, ZCEulerRot, mRotationVelocityMin, ZREFL_RECORD(ZCEulerRot), 0x0)                              \
  X(Member, ZCEulerRot, mRotationVelocityMax, ZREFL_RECORD(ZCEulerRot), 0x0)                              \
  X(Member, ZPFloat, mTimeToLiveMin, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPFloat, mTimeToLiveMax, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZUArray<ZEEntity*>, mActiveEntities, ZREFL_CLASS(ZEEntity), 0x0)                              \
  X(Member, ZPFloat, mTimeToNextSpawn, ZREFL_PRIM(Float), 0x0)                                            \
  X(Member, ZPBool, mHasSpawnedFirstEntity, ZREFL_PRIM(Bool), 0x0)

class ZEEntityFactory : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEENTITYFACTORY_MEMBERS)

  ZEEntityFactory();

  // ZOSOToggleEntity: kind 0 on, 1 off, 2 the opposite; other operations go to the entity.
  void HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs) override;
  // Spawns when due. A factory neither moves, expires nor ticks its donks.
  void Tick() override;

  // One entity now, from a weighted choice of the templates; nothing to choose is fatal.
  void SpawnEntity();
  // Destroys the living spawned entities, last first; each leaves the list as it goes.
  void DestroyActiveEntities();
  void RemoveActiveEntity(ZEEntity* inEntity);

  ZREFL_REFLECTED_CLASS(ZEEntityFactory)
};

// Each component min + rand() % (max - min) when max - min > 0, else min; drawn pitch, roll, yaw.
ZCEulerRot ZFRandomEulerRot(const ZCEulerRot& inMin, const ZCEulerRot& inMax);

// An entity of the template's class from the template, placed as given (assertion "inTemplate").
ZEEntity* ZFSpawnEntityFromTemplate(ZEEntity* inTemplate, const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                    ZOAvatar* inAvatar);

// A catalogue entry of the editor: the class to create and a default text.
#define ZOENTITYSPAWNER_MEMBERS(X)                          \
  X(Member, ZOClass*, mDefaultClass, ZREFL_CLASS(ZOClass), 0x0) \
  X(Member, ZUString, mDefaultText, ZREFL_PRIM(String), 0x0)

class ZOEntitySpawner : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOENTITYSPAWNER_MEMBERS)

  ZOEntitySpawner() : mDefaultClass(nullptr) {}

  ZREFL_REFLECTED_CLASS(ZOEntitySpawner)
};

// The catalogue's kinds; they add nothing, their values come from data.
#define ZFOR_EACH_ENTITY_SPAWNER(F)  \
  F(ZOCameraSpawner)                 \
  F(ZODirectionalLightEntitySpawner) \
  F(ZOInventoryObjectDepotSpawner)   \
  F(ZONonMovingRigidMeshEntitySpawner) \
  F(ZOParticleSystemEntitySpawner)   \
  F(ZOPhysicsEngineJointSpawner)     \
  F(ZOPlayerGeneratorSpawner)        \
  F(ZOPointLightEntitySpawner)       \
  F(ZOSelectedEntityClassSpawner)    \
  F(ZOShatterableEntitySpawner)      \
  F(ZOSkinnedMeshEntitySpawner)      \
  F(ZOSoundEntitySpawner)            \
  F(ZOSpotLightEntitySpawner)        \
  F(ZOTemplateEntitySpawner)         \
  F(ZOTerrainMeshEntitySpawner)

#define ZDECLARE_ENTITY_SPAWNER(Name)     \
  class Name : public ZOEntitySpawner     \
  {                                       \
  public:                                 \
    Name() = default;                     \
    ZREFL_REFLECTED_CLASS(Name)           \
  };
ZFOR_EACH_ENTITY_SPAWNER(ZDECLARE_ENTITY_SPAWNER)
#undef ZDECLARE_ENTITY_SPAWNER

// A spawn point for players of mFaction (0: every faction). mUseMainEntity, mTimeBetweenSpawns,
// mAvailableToGenerate and mTimeSinceLastSpawn are the game module's; the engine only keeps
// them. mMeshDonk shows the generator.
#define ZEPLAYERGENERATOR_MEMBERS(X)                                   \
  X(Member, ZPInt, mUseMainEntity, ZREFL_PRIM(Int), 0x0)                  \
  X(Member, ZPFloat, mTimeBetweenSpawns, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZPBool, mIsEnabled, ZREFL_PRIM(Bool), 0x0)                    \
  X(Member, ZOVisibleDonk*, mMeshDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)   \
  X(Member, ZPBool, mAvailableToGenerate, ZREFL_PRIM(Bool), 0x0)          \
  X(Member, ZPFloat, mTimeSinceLastSpawn, ZREFL_PRIM(Float), 0x0)

class ZEPlayerGenerator : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEPLAYERGENERATOR_MEMBERS)

  ZEPlayerGenerator()
      : mUseMainEntity(0), mTimeBetweenSpawns(0.0f), mFaction(0), mIsEnabled(0), mMeshDonk(nullptr),
        mAvailableToGenerate(0), mTimeSinceLastSpawn(0.0f)
  {
  }

  // ZOSOToggleEntity switches mIsEnabled (0 on, 1 off, 2 the opposite); a generator just switched
  // off checks that every faction keeps enough enabled generators for its players.
  void HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs) override;
  // Nothing at all, not even the entity's tick.
  void Tick() override {}

  ZREFL_REFLECTED_CLASS(ZEPlayerGenerator)
};

// Fatal when some faction 1..F of the game logic's teams has fewer enabled generators (its own
// and faction 0's) than the logic's mMaxPlayersPerTeam.
void ZFCheckEnabledPlayerGenerators();

// Blocks the movement of entities whose avatar is of mFaction (0: of every entity).
#define ZEFACTIONSPECIFICBLOCKINGVOLUME_MEMBERS(X) X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)

class ZEFactionSpecificBlockingVolume : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEFACTIONSPECIFICBLOCKINGVOLUME_MEMBERS)

  ZEFactionSpecificBlockingVolume() : mFaction(0) {}

  bool ShouldBlock(ZOVisibleDonk* inDonk) override;

  ZREFL_REFLECTED_CLASS(ZEFactionSpecificBlockingVolume)
};
