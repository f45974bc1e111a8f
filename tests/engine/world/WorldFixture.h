// A world built in code on the engine types: a root engine object as gZarnith (made from the
// bound class, not initialised: no next game), the universe (through ZFCreateUniverse, so with
// its transient sector), and one more sector "FixtureArena.Sector" that is the spawn sector,
// holding kEntityCount entities spawned through the universe, each with one visible donk in the
// world. TearDown destroys it all through ZFDestroyUniverse, whose full collection ends every
// cycle, and leaves no engine object, octree or angle tables behind that it did not find.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/script/Strudel.h"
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
    ZFInitOctree();
    ASSERT_EQ(gZarnith, nullptr);
    mEngine = CreateEngineObject();
    ASSERT_NE(mEngine, nullptr);
    gZarnith = mEngine;
    ZFCreateUniverse();
    mUniverse = gUniverse;
    ASSERT_NE(mUniverse, nullptr);

    mSpawnSector = MakeSector(u"FixtureArena");
    ASSERT_NE(mSpawnSector, nullptr);
    mUniverse->mSectors.Append(mSpawnSector);
    mUniverse->mSpawnSector = mSpawnSector;
    for (int32 i = 0; i < kEntityCount; ++i)
      mEntities.Append(SpawnWithDonk(ZCVector3(10.0f * static_cast<float>(i), 0.0f, 0.0f)));
  }

  void TearDown() override
  {
    if (mEngine)
    {
      mEngine->SetIsRoot(false);
      gZarnith = nullptr;
    }
    ZFDestroyUniverse();
    ZFCollectGarbage();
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
    MakeDonk(entity);
    return entity;
  }

  // A sector object "<inContainer>.Sector" in a new empty container of that name; not yet in the
  // universe.
  static ZOSector* MakeSector(const ZChar* inContainer)
  {
    const ZUString path = ZUString::Format(u"%ls.Sector", inContainer);
    return static_cast<ZOSector*>(
        ZFCreateObjectAtPath(ZOSector::sClass, path.GetCString(), nullptr, nullptr, 0));
  }

  // A visible donk of the entity, added to it (and so to the world unless it is a template).
  static ZOVisibleDonk* MakeDonk(ZEEntity* inEntity)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), inEntity);
    inEntity->AddVisibleDonk(donk);
    return donk;
  }

  // The first visible donk of an entity.
  static ZOVisibleDonk* DonkOf(ZEEntity* inEntity) { return inEntity->mVisibleDonks[0]; }

  ZOZarnith* mEngine = nullptr;
  ZOUniverse* mUniverse = nullptr;
  ZOSector* mSpawnSector = nullptr;
  ZUArray<ZEEntity*> mEntities;
  bool mMadeOctree = false;
  bool mMadeTrigTables = false;
};
