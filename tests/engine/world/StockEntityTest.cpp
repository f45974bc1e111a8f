// The stock entity classes: each is made by name and destroyed without a leak, and the few that
// act on their own do so: a quadrant that hides outside the editor, a shatterable that breaks
// only at a hard first touch, a brush that blocks only while solid, and the moves passed on to
// donks that come later.
#include <gtest/gtest.h>

#include <string>

#include "engine/mesh/CSGMesh.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/world/CSGEntity.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FoundationInit.h"
#include "tests/engine/physics/ShatterableTestSupport.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
class StockEntityTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mSavedEditor = gIsEditor;
    gIsEditor = 0;
    gDonkSeamCalls.Clear();
  }
  void TearDown() override
  {
    gDonkSeamCalls.Clear();
    gIsEditor = mSavedEditor;
    ZTWorldTest::TearDown();
  }

  template <class T>
  T* Spawn()
  {
    ZEEntity* entity =
        mUniverse->SpawnEntity(T::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);
    entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    entity->UpdateTransforms();
    return static_cast<T*>(entity);
  }
  static int SeamCalls(const char16_t* inOperation)
  {
    int count = 0;
    for (const ZCDonkSeamCall& call : gDonkSeamCalls)
      count += std::u16string(call.mOperation) == inOperation ? 1 : 0;
    return count;
  }

  int32 mSavedEditor = 0;
};

// Every stock class by its data name: made, given something in its arrays, destroyed and
// collected (the leak checker sees what is left).
TEST_F(StockEntityTest, EveryStockClassIsMadeByNameAndDestroyed)
{
  const ZChar* const names[] = {
      u"ZEMarker", u"ZECamera", u"ZECurve", u"ZEQuadrant", u"ZESprite", u"ZELight", u"ZEPointLight",
      u"ZESpotLight", u"ZEDirectionalLight", u"ZEFluidEntity", u"ZECloudEntity", u"ZECubeMapRenderer",
      u"ZENavMesh", u"ZENavMeshBlockingEntity", u"ZEParticleSystemEntity", u"ZEReplicateParticleSystemEntity",
      u"ZESound", u"ZESoundEntity", u"ZETerrainMeshEntity", u"ZESkinnedMeshEntity", u"ZEShatterableEntity",
      u"ZERigidMeshEntity", u"ZENonMovingRigidMeshEntity", u"ZEPhysicsEngineRigidMeshEntity", u"ZECSGMeshEntity",
      u"ZEDecalEntity", u"ZEDestructibleRigidMeshEntity", u"ZEPhysicsEngineJoint", u"ZEPushField",
      u"ZEDamageEntity", u"ZEEntityFactory", u"ZEPlayerGenerator", u"ZEFactionSpecificBlockingVolume",
      u"ZEDeathFragment", u"ZEDyingParticleSystems",
  };
  for (const ZChar* name : names)
  {
    const std::u16string path = std::u16string(u"Engine.") + name;
    ZOClass* type = ZFFindClass(path.c_str());
    ASSERT_NE(type, nullptr) << std::string(path.begin(), path.end());
    ZEEntity* entity =
        mUniverse->SpawnEntity(type, ZCVector3(1.0f, 2.0f, 3.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsOfClass(type));
    entity->mCollidingEntities.Append(mEntities[0]);
    entity->mDescription = ZUString(name);
    entity->mCollidingEntities.Clear();
    entity->Destroy();
    EXPECT_TRUE(entity->IsAnyFlags(EOF_IsDestroyed));
  }
  ZFCollectGarbage();
}

// Hidden after loading only outside the editor, and only with its flag.
TEST_F(StockEntityTest, AQuadrantWithItsFlagHidesOutsideTheEditor)
{
  struct Case
  {
    int32 mEditor;
    ZPBool mFlag;
    ZPBool mExpectedInvisible;
  } const cases[] = {{0, 1, 1}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}};
  for (const Case& c : cases)
  {
    gIsEditor = c.mEditor;
    ZEQuadrant* quadrant = Spawn<ZEQuadrant>();
    MakeDonk(quadrant);
    quadrant->mDontDrawInGame = c.mFlag;
    quadrant->PostLoad();
    EXPECT_EQ(quadrant->mInvisible, c.mExpectedInvisible) << c.mEditor << c.mFlag;
    // Its donks follow: hidden ones skip the queries (skip bit 0x40).
    EXPECT_EQ((DonkOf(quadrant)->mSkipFlags & 0x40) != 0, c.mExpectedInvisible != 0);
  }
}

// Only a first touch (flag 0x2) harder than 400 shatters the main donk.
TEST_F(StockEntityTest, AShatterableBreaksOnlyAtAHardFirstTouch)
{
  struct Case
  {
    const char* mName;
    uint32 mFlags;
    ZCVector3 mForce;
    bool mWithDonk;
    int mExpected;
  } const cases[] = {
      {"hard first touch", 0x2, ZCVector3(0.0f, 300.0f, 300.0f), true, 1},
      {"first touch among other flags", 0x6, ZCVector3(401.0f, 0.0f, 0.0f), true, 1},
      {"exactly 400", 0x2, ZCVector3(400.0f, 0.0f, 0.0f), true, 0},
      {"soft", 0x2, ZCVector3(10.0f, 0.0f, 0.0f), true, 0},
      {"hard but no first touch", 0x4, ZCVector3(1000.0f, 0.0f, 0.0f), true, 0},
      {"no main donk", 0x2, ZCVector3(1000.0f, 0.0f, 0.0f), false, 0},
  };
  ZOTetraMesh* ball = ZTShatterBallTetra();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gTotalTime = 100.0f;
    gLastShatterTime = 0.0f;
    ZEShatterableEntity* entity = Spawn<ZEShatterableEntity>();
    if (c.mWithDonk)
      entity->mMainDonk = ZTMakeShatterBall(-0.8f, entity, ball);
    ZCPhysicsCallbackRecord contact;
    contact.mContactType = c.mFlags;
    contact.mSumNormalForce = c.mForce;
    contact.mContactLocation = ZCVector3(0.0f, 0.0f, 1.0f);
    entity->HandlePhysicsContact(&contact, nullptr);
    EXPECT_EQ(gLastShatterTime == gTotalTime ? 1 : 0, c.mExpected);
  }
}

// A brush blocks while its main donk is a solid CSG donk; a consumed (wireframe) brush or any
// other main donk does not.
TEST_F(StockEntityTest, ABrushBlocksOnlyWhileSolid)
{
  ZECSGMeshEntity* brush = Spawn<ZECSGMeshEntity>();
  EXPECT_FALSE(brush->ShouldBlock(nullptr));  // no main donk
  auto* plain = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), brush);
  brush->AddVisibleDonk(plain);
  brush->mMainDonk = plain;
  EXPECT_FALSE(brush->ShouldBlock(plain));
  auto* csg = ZFCreateObjectOfClass<ZOCSGMeshDonk>(ZUID(), brush);
  brush->AddVisibleDonk(csg);
  brush->mMainDonk = csg;
  EXPECT_TRUE(brush->ShouldBlock(csg));
  csg->mOnlyDrawWireframe = 1;
  EXPECT_FALSE(brush->ShouldBlock(csg));
}

// Fluid and cloud entities pass each move on to their fluid donk itself (its emitter follows, see
// the fluid donk's tests); another main donk is left alone and nothing goes to the seam record.
TEST_F(StockEntityTest, MovesOfVolumesNoLongerGoThroughTheSeam)
{
  ZEEntity* fluid = Spawn<ZEFluidEntity>();
  ZEEntity* cloud = Spawn<ZECloudEntity>();
  for (ZEEntity* entity : {fluid, cloud})
  {
    entity->mMainDonk = MakeDonk(entity);
    entity->mLocation = ZCVector3(5.0f, 0.0f, 0.0f);
    entity->OnTransformChanged(false);
  }
  EXPECT_EQ(gDonkSeamCalls.GetLength(), 0);
  // The record keeps the last calls only.
  for (int hit = 0; hit < 2 * kMaxDonkSeamCalls; ++hit)
    ZFRecordDonkSeamCall(u"a stand-in", fluid->mMainDonk);
  EXPECT_EQ(gDonkSeamCalls.GetLength(), kMaxDonkSeamCalls);
}
}  // namespace
