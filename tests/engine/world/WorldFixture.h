// A world built in code on the engine types: the universe (through ZFCreateUniverse, so with its
// transient sector), and one more sector "FixtureArena" that is the spawn sector, holding
// kEntityCount entities spawned through the universe, each with one visible donk in the world.
// TearDown destroys it all through ZFDestroyUniverse, whose full collection ends every cycle,
// and leaves no octree or angle tables behind that it did not find.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/script/StrudelEnvironment.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/engine/EngineTypesFixture.h"

class ZTWorldTest : public ZTEngineTypesTest
{
protected:
  static constexpr int32 kEntityCount = 3;

  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_NE(ZOUniverse::sClass, nullptr);
    ASSERT_NE(ZOSector::sClass, nullptr);
    ASSERT_NE(ZEEntity::sClass, nullptr);
    // Spawning builds rotation matrices from the angle tables.
    mMadeTrigTables = gCosTable == nullptr;
    if (mMadeTrigTables)
      ZFInitTrigTables();
    mMadeOctree = ZUDynOctreeNode::sRootOctree == nullptr;
    ZFCreateOctree();
    gStrudelCallLog.Clear();
    ZFCreateUniverse();
    mUniverse = gUniverse;
    ASSERT_NE(mUniverse, nullptr);

    mArena = static_cast<ZOSector*>(
        ZFCreateObjectAtPath(ZOSector::sClass, u"FixtureArena.Sector", nullptr, nullptr, 0));
    ASSERT_NE(mArena, nullptr);
    mUniverse->mSectors.Append(mArena);
    mUniverse->mSpawnSector = mArena;
    for (int32 i = 0; i < kEntityCount; ++i)
      mEntities.Append(SpawnWithDonk(ZCVector3(10.0f * static_cast<float>(i), 0.0f, 0.0f)));
  }

  void TearDown() override
  {
    ZFDestroyUniverse();
    ZFCollectGarbage();
    gStrudelCallLog.Clear();
    if (mMadeOctree)
      ZFDestroyOctree();
    if (mMadeTrigTables)
      ZFFreeTrigTables();
    ZTEngineTypesTest::TearDown();
  }

  // A plain entity spawned at the location with one visible donk added to it.
  ZEEntity* SpawnWithDonk(const ZCVector3& inLocation)
  {
    ZEEntity* entity =
        mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), entity);
    entity->AddVisibleDonk(donk);
    return entity;
  }

  // The first visible donk of an entity.
  static ZOVisibleDonk* DonkOf(ZEEntity* inEntity) { return inEntity->mVisibleDonks[0]; }

  ZOUniverse* mUniverse = nullptr;
  ZOSector* mArena = nullptr;
  ZUArray<ZEEntity*> mEntities;
  bool mMadeOctree = false;
  bool mMadeTrigTables = false;
};
