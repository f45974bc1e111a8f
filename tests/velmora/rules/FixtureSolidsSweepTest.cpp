// The game fixtures' solid parts (the arena's slabs, the damage fixture's crate and rock, the ship
// fixture's target: the engine's cube; the deathmatch and duel fighters: the shared fighter hull,
// whose box is its bounds) are rigid mesh donks: a sphere swept through the world's octree as a
// mover or a bolt sweeps stops at their faces, and they block. The ship fixture's non-colliding
// hulls on the way are passed through. The hull a fighter is struck on is the one it is drawn
// with, so its team's colour reaches what is seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/physics/Octree.h"
#include "engine/render/Materials.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/velmora/rules/VelmoraSessionFixture.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// A mover's sweep: movement-colliding donks only, the move taken relative to the hit's owner.
constexpr uint32 kMoverSweepFlags = 0xA0;
constexpr float kBoltRadius = 0.5f;

struct SolidCase
{
  const char* mName;
  const char16_t* mSector;
  // A template to spawn at mSpawnAt first (the duel's fighters exist only once spawned).
  const char16_t* mSpawnTemplate;
  ZCVector3 mSpawnAt;
  ZCVector3 mStart;
  ZCVector3 mMove;
  float mT;
  ZCVector3 mNormal;
  // The hit donk's owner stands here.
  ZCVector3 mOwnerAt;
  const char16_t* mMesh = u"ZarnithObjects.CubeMesh";
};

std::ostream& operator<<(std::ostream& ioOut, const SolidCase& inCase)
{
  return ioOut << inCase.mName;
}

const SolidCase kCases[] = {
    // The slabs span x 149..151 and -151..-149: a sphere of radius 0.5 touches at 148.5.
    {"ArenaEastSlab", u"SkirmishArena", nullptr, {0, 0, 0}, {100, 0, 0}, {100, 0, 0}, 0.485f, {-1, 0, 0}, {150, 0, 0}},
    {"ArenaWestSlab", u"SkirmishArena", nullptr, {0, 0, 0}, {-100, 5, -20}, {-100, 0, 0}, 0.485f, {1, 0, 0}, {-150, 0, 0}},
    // The fighter's hull is 4 units long: x 18..22 at the far generator.
    {"DuelHull", u"DuelArena", u"DuelArena.Fighter", {20, 0, 0}, {0, 0, 0}, {40, 0, 0}, 0.4375f, {-1, 0, 0},
     {20, 0, 0}, u"VelmoraObjects.FighterHullMesh"},
    {"ArenaHull", u"SkirmishArena", u"SkirmishArena.Fighter", {20, 0, 0}, {0, 0, 0}, {40, 0, 0}, 0.4375f, {-1, 0, 0},
     {20, 0, 0}, u"VelmoraObjects.FighterHullMesh"},
    // The crate spans -1..1 at the origin, the rock y 9..11 (the sweep down to it stops short of
    // the crate).
    {"Crate", u"DamageFixture", nullptr, {0, 0, 0}, {-10, 0, 0}, {20, 0, 0}, 0.425f, {-1, 0, 0}, {0, 0, 0}},
    {"Rock", u"DamageFixture", nullptr, {0, 0, 0}, {0, 20, 0}, {0, -12, 0}, 8.5f / 12.0f, {0, 1, 0}, {0, 10, 0}},
    // Through the bomber's and the wing's hulls (x 0 and 10, not colliding) to the target's box
    // at x 38..42.
    {"ShipTarget", u"ShipFixture", nullptr, {0, 0, 0}, {-5, 0, 0}, {60, 0, 0}, 42.5f / 60.0f, {-1, 0, 0}, {40, 0, 0}},
};

class FixtureSolidsSweepTest : public ZTVelmoraSessionTest, public ::testing::WithParamInterface<SolidCase>
{
protected:
  // The duel arena's logic adds its bot at load, whose names and parts these sectors' solids do
  // not need: bots stay off while they load.
  void SetUp() override
  {
    ZTVelmoraSessionTest::SetUp();
    mSavedNoBots = gIniCache.GetInt(u"Config", u"GameLogic", u"NoBots", 0);
    gIniCache.SetInt(u"Config", u"GameLogic", u"NoBots", 1);
  }

  // The shared containers the sectors name: the engine's objects (its cube mesh) from the build's
  // engine folder, the game's (the ship hulls) from its game folder.
  void RegisterSharedObjects()
  {
    RegisterBuiltContainer(std::filesystem::path(ZT_ENGINE_FOLDER) / "ObjectFiles" / "ZarnithObjects.zo", u"ZarnithObjects");
    RegisterBuiltContainer(std::filesystem::path(ZT_GAME_FOLDER) / "ObjectFiles" / "VelmoraObjects.zo", u"VelmoraObjects");
  }

  void RegisterBuiltContainer(const std::filesystem::path& inBuilt, const char16_t* inName)
  {
    ASSERT_TRUE(std::filesystem::exists(inBuilt)) << inBuilt;
    const std::filesystem::path copy = std::filesystem::path(mTree.Path()) / "VelmoraGame" / inBuilt.filename();
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(inBuilt, copy, std::filesystem::copy_options::overwrite_existing);
    mManager->SetContainerFileName(ZUID(inName, 1), ZUString(ZTEnginePath(copy).c_str()));
  }

  void TearDown() override
  {
    gIniCache.SetInt(u"Config", u"GameLogic", u"NoBots", mSavedNoBots);
    // A collected container does not close its stream itself.
    for (const char16_t* name : {u"ZarnithObjects", u"VelmoraObjects"})
    {
      auto* shared = DynamicCast<ZOContainer>(GetObject(ZUID(name, 1), nullptr));
      if (!shared)
        continue;
      shared->CloseStream();
      for (ZOObject* object : ZOObject::sObjectTable)
        if (object && object->IsInContainerTree(shared))
          object->ClearFlags(EOF_IsLoadedForEditing);
    }
    ZTVelmoraSessionTest::TearDown();
  }

  int32 mSavedNoBots = 0;
};

TEST_P(FixtureSolidsSweepTest, ASweptSphereStopsAtTheCubesFace)
{
  const SolidCase& c = GetParam();
  RegisterSharedObjects();
  ASSERT_FALSE(HasFatalFailure());
  LoadFixtureSector(c.mSector);
  ASSERT_FALSE(HasFatalFailure());
  if (c.mSpawnTemplate)
  {
    auto* entityTemplate = static_cast<ZEEntity*>(ZFFindObject(c.mSpawnTemplate));
    ASSERT_NE(entityTemplate, nullptr);
    ASSERT_NE(mUniverse->SpawnEntity(entityTemplate->mClass, c.mSpawnAt, ZCEulerRot(0, 0, 0), nullptr, entityTemplate),
              nullptr);
  }
  ASSERT_NE(ZUDynOctreeNode::sRootOctree, nullptr);

  ZCSweepInfo sweep(nullptr, c.mStart, c.mMove, 0.0f, 0);
  sweep.mRadius = kBoltRadius;
  ASSERT_TRUE(ZUDynOctreeNode::sRootOctree->SweepShape(ESSK_Sphere, sweep, kMoverSweepFlags));
  ASSERT_EQ(sweep.mHits.GetLength(), 1);

  const ZCHitRecord& hit = sweep.mFirstMovementBlockingHit;
  ASSERT_EQ(hit.mHitDonk, sweep.mHits[0].mHitDonk) << "the solid does not block";
  auto* donk = DynamicCast<ZORigidMeshDonk>(hit.mHitDonk);
  ASSERT_NE(donk, nullptr);
  ASSERT_NE(donk->mRigidMesh, nullptr);
  EXPECT_EQ(std::u16string(donk->mRigidMesh->GetFullPath().GetCString()), c.mMesh);
  ASSERT_NE(donk->mOwner, nullptr);
  EXPECT_NEAR((donk->mOwner->mLocation - c.mOwnerAt).GetLength(), 0.0f, 1e-4f);
  // The sweep stops a hair (1e-4 of the move) before the touch.
  EXPECT_NEAR(hit.mTParam, c.mT, 2e-4f);
  EXPECT_LE(hit.mTParam, c.mT);
  EXPECT_NEAR((hit.mNormal - c.mNormal).GetLength(), 0.0f, 1e-4f);
  EXPECT_NEAR((hit.mLocation - (c.mStart + c.mMove * c.mT)).GetLength(), 0.0f, 0.02f);
}

// A spawned fighter's own derived material, which its team colour is set on, is a copy of the hull
// paint (whose diffuse colour is that parameter), drawn on the very donk bolts strike.
TEST_F(FixtureSolidsSweepTest, AFightersTeamColourReachesTheHullItIsStruckOn)
{
  RegisterSharedObjects();
  ASSERT_FALSE(HasFatalFailure());
  for (const char16_t* arena : {u"DuelArena", u"SkirmishArena"})
  {
    const std::u16string name(arena);
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    LoadFixtureSector(arena);
    ASSERT_FALSE(HasFatalFailure());
    auto* fighterTemplate = static_cast<ZEEntity*>(ZFFindObject((name + u".Fighter").c_str()));
    ASSERT_NE(fighterTemplate, nullptr);
    auto* ship = DynamicCast<SkirmishShip>(
        mUniverse->SpawnEntity(fighterTemplate->mClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, fighterTemplate));
    ASSERT_NE(ship, nullptr);
    auto* hull = DynamicCast<ZORigidMeshDonk>(ship->mMainDonk);
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->mIsMovementColliding);
    EXPECT_FALSE(hull->IsTemplate());
    ASSERT_NE(ship->mDerivedMaterial, nullptr);
    EXPECT_EQ(hull->GetMaterial(0), ship->mDerivedMaterial);
    ASSERT_NE(ship->mDerivedMaterial->mParentMaterial, nullptr);
    EXPECT_EQ(std::u16string(ship->mDerivedMaterial->mParentMaterial->GetFullPath().GetCString()),
              u"VelmoraObjects.HullPaint");
  }
}

INSTANTIATE_TEST_SUITE_P(GameFixtures, FixtureSolidsSweepTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SolidCase>& inInfo) { return inInfo.param.mName; });
}  // namespace
