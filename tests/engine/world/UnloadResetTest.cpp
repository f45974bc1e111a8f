// Unloading every sector, the reset between games with its check that no sector survives, and
// keeping assets alive across a reload of the loaded sector.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/audio/Sounds.h"

#include "engine/render/RenderView.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/engine/world/SectorLoadFixture.h"

class UnloadResetTest : public ZTSectorLoadTest
{
protected:
  void LoadArena()
  {
    mUniverse->FinishLoadingSector(ZUString(u"FixtureArena"));
    ASSERT_NE(LoadedSector(), nullptr);
  }

  // An arena whose entity Prop draws or plays the asset "<arena>.Own" of the arena's own file,
  // and whose entity Hull draws the mesh of the container SharedKit (written once per test).
  void WriteArenaWithOwnAsset(const char16_t* inArena, const std::string& inAssetClass,
                              const std::string& inDonkClass, const std::string& inDonkMember)
  {
    if (!mWroteSharedKit)
      WriteSector(u"SharedKit", "[Engine.ZORigidMesh Mesh]\n");
    mWroteSharedKit = true;
    std::string text =
        "[Engine.ZOSector Sector]\nmEntities += @.Sector.Prop\nmEntities += @.Sector.Hull\n"
        "[Engine.ZEEntity Sector.Prop]\nmVisibleDonks += @.Sector.Prop.Part\n"
        "[Engine.DONK Sector.Prop.Part]\nmOwner = @.Sector.Prop\nMEMBER = @.Own\n"
        "[Engine.ASSET Own]\n"
        "[Engine.ZEEntity Sector.Hull]\nmVisibleDonks += @.Sector.Hull.Box\n"
        "[Engine.ZORigidMeshDonk Sector.Hull.Box]\nmOwner = @.Sector.Hull\nmRigidMesh = SharedKit.Mesh\n";
    const std::pair<std::string, std::string> words[] = {{"@", ZTestNarrow(inArena)},
                                                         {"DONK", inDonkClass},
                                                         {"MEMBER", inDonkMember},
                                                         {"ASSET", inAssetClass}};
    for (const auto& [word, value] : words)
      for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size()))
        text.replace(at, word.size(), value);
    WriteSector(inArena, text);
  }

  bool mWroteSharedKit = false;

  static bool IsAlive(const ZOObject* inObject)
  {
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object == inObject)
        return true;
    return false;
  }
};

TEST_F(UnloadResetTest, UnloadAllLeavesOnlyTheEmptyTransientSectorAndAnEmptyOctree)
{
  LoadArena();
  ASSERT_FALSE(ZFIsOctreeEmpty(ZUDynOctreeNode::sRootOctree));
  ZEEntity* spawned = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(1.0f, 2.0f, 3.0f),
                                             ZCEulerRot(0, 0, 0), nullptr, nullptr);
  ASSERT_EQ(mUniverse->mTransientSector->mEntities.GetLength(), 1);
  (void)spawned;

  EXPECT_TRUE(mUniverse->UnloadAllSectors());
  ASSERT_EQ(mUniverse->mSectors.GetLength(), 1);
  EXPECT_EQ(mUniverse->mSectors[0], mUniverse->mTransientSector);
  EXPECT_EQ(mUniverse->mSpawnSector, mUniverse->mTransientSector);
  EXPECT_EQ(mUniverse->mTransientSector->mEntities.GetLength(), 0);
  EXPECT_EQ(mUniverse->mPrimaryNavMesh, nullptr);
  EXPECT_TRUE(ZFIsOctreeEmpty(ZUDynOctreeNode::sRootOctree));
  EXPECT_TRUE(Logged(u"And Octree empty: true"));
  EXPECT_EQ(ZFFindObject(u"FixtureArena.FixtureArenaSector"), nullptr);
}

TEST_F(UnloadResetTest, ResetEmptiesThePerGameStateAndFindsNoSector)
{
  LoadArena();
  ASSERT_NE(gZarnith->mGameLogic, nullptr);
  mUniverse->mDestroyedEntityChannels.Append(5);
  mUniverse->mPickups.Append(gZarnith->mGameLogic);
  ASSERT_TRUE(mUniverse->UnloadAllSectors());
  mUniverse->ResetForNewGame();
  EXPECT_EQ(gZarnith->mGameLogic, nullptr);
  EXPECT_TRUE(mUniverse->mDestroyedEntityChannels.IsEmpty());
  EXPECT_TRUE(mUniverse->mPickups.IsEmpty());
  EXPECT_TRUE(mUniverse->mAvatars.IsEmpty());
  ASSERT_EQ(mUniverse->mLocalPlayerAvatars.GetLength(), 4);
  for (int32 i = 0; i < 4; ++i)
    EXPECT_EQ(mUniverse->mLocalPlayerAvatars[i], nullptr);
  EXPECT_FALSE(Logged(u"WAH! FOUND A SECTOR"));
  // The next game loads the same sector again.
  LoadArena();
  EXPECT_EQ(LoadedSector()->mEntities.GetLength(), 4);
}

// A reference that keeps a loaded sector's object alive past the unload stops the program with
// the reference chain, at the reset and at the next load of the same sector.
TEST_F(UnloadResetTest, SurvivingSectorObjectsAreFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        LoadArena();
        LoadedSector()->SetIsRoot(true);
        mUniverse->UnloadAllSectors();
        mUniverse->ResetForNewGame();
      },
      "FOUND A SECTOR AFTER UNLOADING ALL FixtureArena.FixtureArenaSector!\nLet's see why still around");
  EXPECT_DEATH(
      {
        LoadArena();
        LoadedSector()->mEntities[0]->SetIsRoot(true);
        mUniverse->UnloadAllSectors();
        mUniverse->FinishLoadingSector(ZUString(u"FixtureArena"));
      },
      "FOUND A SECTOR AFTER UNLOADING ALL FixtureArena.Mover!");
}

TEST_F(UnloadResetTest, PreservedAssetsOutliveTheUnloadAndTheReloadEmptiesThem)
{
  LoadArena();
  // Nothing is kept for another sector's name.
  mUniverse->PreserveAssetsForReload(u"FixtureOutpost");
  EXPECT_TRUE(mUniverse->mPreservedAssets.IsEmpty());
  mUniverse->PreserveAssetsForReload(u"FixtureArena");
  // An object nothing else references stands for a shared asset the list holds.
  ZOTexture* asset = ZFCreateObjectOfClass<ZOTexture>(ZUID(), nullptr);
  mUniverse->mPreservedAssets.Append(asset);
  ASSERT_TRUE(mUniverse->UnloadAllSectors());
  EXPECT_TRUE(IsAlive(asset));
  mUniverse->FinishLoadingSector(ZUString(u"FixtureArena"));
  EXPECT_TRUE(mUniverse->mPreservedAssets.IsEmpty());
  ASSERT_NE(LoadedSector(), nullptr);
  ZFCollectGarbage();
  EXPECT_FALSE(IsAlive(asset));
}

// Sounds are found by their class name and kept like the other shared assets.
TEST_F(UnloadResetTest, APreservedSoundSurvivesTheReload)
{
  LoadArena();
  ZOSound* sound = ZFCreateObjectOfClass<ZOSound>(ZUID(), nullptr);
  mUniverse->PreserveAssetsForReload(u"FixtureArena");
  EXPECT_TRUE(mUniverse->mPreservedAssets.Contains(sound));
  ASSERT_TRUE(mUniverse->UnloadAllSectors());
  EXPECT_TRUE(IsAlive(sound));
  mUniverse->FinishLoadingSector(ZUString(u"FixtureArena"));
  ZFCollectGarbage();
  EXPECT_FALSE(IsAlive(sound));
}

// The next game reloads an arena whose own file holds an asset one of its entities uses, beside a
// mesh of another container: the shared mesh is kept and reused, the arena's own asset goes with
// the unload and is read afresh, and the reload finds nothing of the first load alive.
TEST_F(UnloadResetTest, AReloadKeepsSharedAssetsAndReadsTheSectorsOwnAfresh)
{
  struct Case
  {
    const char16_t* mArena;
    const char* mAssetClass;
    const char* mDonkClass;
    const char* mDonkMember;
  };
  const Case cases[] = {
      {u"OwnMeshArena", "ZORigidMesh", "ZORigidMeshDonk", "mRigidMesh"},
      {u"OwnEffectArena", "ZOParticleSystem", "ZOParticleSystemDonk", "mParticleSystem"},
      {u"OwnSoundArena", "ZOSound", "ZOAmbientSoundDonk", "mSound"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.mArena));
    WriteArenaWithOwnAsset(c.mArena, c.mAssetClass, c.mDonkClass, c.mDonkMember);
    const std::u16string own = std::u16string(c.mArena) + u".Own";
    mUniverse->FinishLoadingSector(ZUString(c.mArena));
    ASSERT_NE(LoadedSector(), nullptr);
    ZOObject* ownAsset = ZFFindObject(own.c_str());
    ZOObject* shared = ZFFindObject(u"SharedKit.Mesh");
    ASSERT_NE(ownAsset, nullptr);
    ASSERT_NE(shared, nullptr);

    mUniverse->PreserveAssetsForReload(c.mArena);
    EXPECT_TRUE(mUniverse->mPreservedAssets.Contains(shared));
    EXPECT_FALSE(mUniverse->mPreservedAssets.Contains(ownAsset));
    ASSERT_TRUE(mUniverse->UnloadAllSectors());
    mUniverse->ResetForNewGame();
    ZFCollectGarbage();
    mUniverse->FinishLoadingSector(ZUString(c.mArena));

    EXPECT_FALSE(Logged(u"FOUND A SECTOR AFTER UNLOADING ALL"));
    ASSERT_NE(LoadedSector(), nullptr);
    EXPECT_EQ(LoadedSector()->mEntities.GetLength(), 2);
    EXPECT_NE(ZFFindObject(own.c_str()), nullptr);
    EXPECT_EQ(ZFFindObject(u"SharedKit.Mesh"), shared);
    EXPECT_TRUE(mUniverse->mPreservedAssets.IsEmpty());
  }
}

// A kept asset of no container that holds the arena's own sound would keep part of the first
// load alive: the kept assets are let go before the reload instead of stopping the program.
TEST_F(UnloadResetTest, KeptAssetsHoldingTheSectorsOwnObjectsAreLetGo)
{
  WriteArenaWithOwnAsset(u"OwnSoundArena", "ZOSound", "ZOAmbientSoundDonk", "mSound");
  mUniverse->FinishLoadingSector(ZUString(u"OwnSoundArena"));
  ASSERT_NE(LoadedSector(), nullptr);
  ZOSound* own = static_cast<ZOSound*>(ZFFindObject(u"OwnSoundArena.Own"));
  ASSERT_NE(own, nullptr);
  ZOSound* variant = ZFCreateObjectOfClass<ZOSound>(ZUID(), nullptr);
  variant->mParentSound = own;

  mUniverse->PreserveAssetsForReload(u"OwnSoundArena");
  ASSERT_TRUE(mUniverse->mPreservedAssets.Contains(variant));
  ASSERT_TRUE(mUniverse->UnloadAllSectors());
  mUniverse->ResetForNewGame();
  mUniverse->FinishLoadingSector(ZUString(u"OwnSoundArena"));

  EXPECT_TRUE(Logged(u"Kept assets hold objects of OwnSoundArena: letting them go before the reload"));
  EXPECT_FALSE(Logged(u"FOUND A SECTOR AFTER UNLOADING ALL"));
  ASSERT_NE(LoadedSector(), nullptr);
  EXPECT_FALSE(IsAlive(variant));
}

TEST_F(UnloadResetTest, ASecondPreserveBeforeTheReloadIsFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LoadArena();
  mUniverse->mPreservedAssets.Append(mUniverse->mTransientSector);
  EXPECT_DEATH(mUniverse->PreserveAssetsForReload(u"FixtureArena"), "mPreservedAssets.IsEmpty\\(\\)");
  mUniverse->mPreservedAssets.Clear();
}

TEST_F(UnloadResetTest, UnloadSectorCommandUnloadsOnlyALoadedSector)
{
  LoadArena();
  EXPECT_EQ(mUniverse->ExecuteCommand(u"unloadsector FixtureOutpost"), 1);
  EXPECT_EQ(ZFFindObject(u"FixtureOutpost.FixtureOutpostSector"), nullptr);
  EXPECT_EQ(mUniverse->mSectors.GetLength(), 2);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"UNLOADSECTOR FixtureArena.FixtureArena"), 1);
  EXPECT_EQ(mUniverse->mSectors.GetLength(), 2);
}

// The universe's octree words: the check logs its verdict, and the rebuild keeps every donk of
// the loaded world in the tree.
TEST_F(UnloadResetTest, OctreeCommandsCheckAndRebuildTheLoadedWorld)
{
  LoadArena();
  std::vector<ZOVisibleDonk*> inWorld;
  for (ZOObject* object : ZOObject::sObjectTable)
    if (object && object->IsOfClass(ZOVisibleDonk::sClass) && static_cast<ZOVisibleDonk*>(object)->IsInWorld())
      inWorld.push_back(static_cast<ZOVisibleDonk*>(object));
  ASSERT_FALSE(inWorld.empty());

  EXPECT_EQ(mUniverse->ExecuteCommand(u"CHECKOCTREE"), 1);
  EXPECT_TRUE(Logged(u"Found no errors in octree"));
  EXPECT_EQ(mUniverse->ExecuteCommand(u"rebuildoctree"), 1);
  for (ZOVisibleDonk* donk : inWorld)
  {
    ASSERT_TRUE(donk->IsInWorld());
    int32 listed = 0;
    for (const ZCOctreeDonkListNode* entry = donk->mOctreeNode->mDonks; entry; entry = entry->mNext)
      listed += entry->mDonk == donk ? 1 : 0;
    EXPECT_EQ(listed, 1);
  }
  EXPECT_FALSE(ZFCheckOctree());
}
