// The destructible rigid-mesh entity: its stage and health-parameter materials, the hit flash
// and its countdown, the health message (once per change, read only from the host), fragments
// and pickups at death with their messages, the old health-only data, and KILLFACTION.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/AudioDriver.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Damage.h"
#include "engine/world/DestructibleEntity.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
// The responder is a plain function with no object to write to, so the texts are collected here.
// SetUp empties the list, and a test that loops over cases empties it again itself.
std::vector<std::u16string> sDestructibleBoxes;

// Answers a message box in place of a user: it keeps a copy of the text and returns OK at once, so
// a report never blocks the run.
int RecordDestructibleBox(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
{
  (void)inCaption;
  (void)inStyle;
  sDestructibleBoxes.push_back(inText);
  return EMBA_OK;
}

class DestructibleTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    sDestructibleBoxes.clear();
    ZFSetMessageBoxResponder(RecordDestructibleBox);
    mSavedFrameTime = gFrameDeltaTime;
    gFrameDeltaTime = 0.25f;
    // Reports can depend on this flag, so each test starts outside the editor.
    gIsEditor = 0;
    ZFSRand(1);
  }
  void TearDown() override
  {
    // The responder goes first, so that boxes raised during the rest of the teardown are not
    // recorded.
    ZFSetMessageBoxResponder(nullptr);
    gFrameDeltaTime = mSavedFrameTime;
    gIsEditor = 0;
    // A failed ASSERT can leave a test while it still plays the client, so the role is put back
    // here as well as at the end of the tests that change it.
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    ZTGameWorldTest::TearDown();
  }

  // A destructible of faction 1 with 100 of 100 health at (0, 500, 0).
  ZEDestructibleRigidMeshEntity* MakeDestructible(int32 inFaction = 1)
  {
    ZEDestructibleRigidMeshEntity* entity = static_cast<ZEDestructibleRigidMeshEntity*>(mUniverse->SpawnEntity(
        ZEDestructibleRigidMeshEntity::sClass, ZCVector3(0.0f, 500.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    entity->mFaction = inFaction;
    entity->mIsDamageable = 1;
    entity->mMaxHealth = 100.0f;
    // Health equals the maximum, so damage can be read directly as a percentage: 60 off leaves a
    // ratio of 0.4.
    entity->mHealth = 100.0f;
    return entity;
  }

  // A material listing the health parameter, or none.
  ZOMaterial* MakeMaterial(bool inWithHealthParam)
  {
    ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), gZarnith);
    if (inWithHealthParam)
    {
      ZCMaterialParam param;
      param.mID = ZUID(kDestructibleHealthParam, 1);
      // The x component carries the health, and HealthParam reads it back. It starts at 1, so any
      // other value found later was written by the entity.
      param.mVectorValue = ZCVector4(1.0f, 0.0f, 0.0f, 0.0f);
      material->mMaterialParams.Append(param);
    }
    return material;
  }

  // A rigid-mesh main donk showing the materials.
  ZORigidMeshDonk* GiveMesh(ZEEntity* inEntity, const std::vector<ZOMaterial*>& inMaterials)
  {
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), inEntity);
    // A vector of ZOMaterial pointers does not convert to a vector of base pointers, so it is
    // rebuilt element by element.
    donk->SetRigidMesh(ZTMakeRigidMesh(inEntity, std::vector<ZODerivedMaterial*>(inMaterials.begin(), inMaterials.end())));
    inEntity->AddVisibleDonk(donk);
    // The mesh must be in place before the entity's first Tick, which is when the materials of the
    // main donk are cached.
    inEntity->mMainDonk = donk;
    return donk;
  }

  // The template is created directly and not spawned, then flagged as a template; SpawnFragment
  // and SpawnPickups make entities from it. A scale of 1 lets the scale of the spawning entity
  // show unchanged on the result.
  ZEEntity* MakeTemplate(ZOClass* inClass, bool inReplicates, bool inEverMoves)
  {
    ZEEntity* entityTemplate =
        static_cast<ZEEntity*>(ZFCreateObject(inClass, ZUID(), mSpawnSector, nullptr, nullptr, 0));
    entityTemplate->SetFlags(EOF_IsTemplate);
    entityTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    entityTemplate->mShouldReplicate = inReplicates;
    entityTemplate->mEverMoves = inEverMoves;
    return entityTemplate;
  }

  // A ratio lies between 0 and 1, so -1 cannot be mistaken for a health and marks a material
  // without the parameter.
  static float HealthParam(ZODerivedMaterial* inMaterial)
  {
    const ZCMaterialParam* param = inMaterial->FindParam(kDestructibleHealthParam);
    return param ? param->mVectorValue.mX : -1.0f;
  }

  float mSavedFrameTime = 0.0f;
};

// ---- Stages and materials --------------------------------------------------------------------------

TEST_F(DestructibleTest, StageIsTheSmallestThresholdStillAtOrAboveTheHealth)
{
  struct Case
  {
    std::vector<float> mThresholds;
    float mHealth;
    int32 mExpected;
  };
  // At 60 only 75 qualifies, giving 0; at 10 all three do and 25 is the smallest, giving 2. A
  // threshold equal to the health counts, so 50 gives 1. Of two equal thresholds the first wins.
  // The last row is unsorted: 75 and 50 qualify at 40, and 50 sits at index 2, so the list needs
  // no order.
  const Case cases[] = {
      {{75.0f, 50.0f, 25.0f}, 60.0f, 0}, {{75.0f, 50.0f, 25.0f}, 10.0f, 2}, {{75.0f, 50.0f, 25.0f}, 80.0f, -1},
      {{75.0f, 50.0f, 25.0f}, 50.0f, 1}, {{40.0f, 40.0f}, 30.0f, 0},        {{}, 10.0f, -1},
      {{25.0f, 75.0f, 50.0f}, 40.0f, 2},
  };
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  for (const Case& c : cases)
  {
    // One entity serves the whole table, so the stages of the row before have to go first.
    entity->mDestructionStages.Clear();
    for (const float threshold : c.mThresholds)
    {
      ZCDestructionStage stage;
      stage.mHealthThreshold = threshold;
      entity->mDestructionStages.Append(stage);
    }
    entity->mHealth = c.mHealth;
    EXPECT_EQ(entity->FindDestructionStage(), c.mExpected) << c.mHealth;
  }
}

TEST_F(DestructibleTest, HealthParameterFollowsTheRatioAndIsZeroWithoutAFullHealth)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  ZOMaterial* hull = MakeMaterial(true);
  ZOMaterial* glass = MakeMaterial(false);
  GiveMesh(entity, {hull, glass});
  entity->mOnHitMaterial = MakeMaterial(true);
  entity->Tick();
  ASSERT_EQ(entity->mCachedMaterials.GetLength(), 2);
  // One material with the parameter is enough to turn the updates on, even though the second slot
  // has none.
  EXPECT_EQ(entity->mShouldUpdateVectorParam, 1);
  // Each slot gets its own copy, so each entity shows its own health.
  EXPECT_NE(entity->mCachedMaterials[0], hull);
  EXPECT_EQ(entity->mCachedMaterials[0]->mParentMaterial, hull);
  ASSERT_NE(entity->mDerivedOnHitMaterial, nullptr);

  struct Case
  {
    float mMaxHealth;
    float mDamage;
    float mExpected;
  };
  // In the first row (100 - 60) / 100 gives 0.4. In the second the maximum is 0 while 90 health
  // remains; the parameter is then 0 and no division by zero takes place.
  const Case cases[] = {{100.0f, 60.0f, 0.4f}, {0.0f, 10.0f, 0.0f}};
  for (const Case& c : cases)
  {
    entity->mMaxHealth = c.mMaxHealth;
    entity->mHealth = 100.0f;
    entity->TakeDamage(c.mDamage, nullptr);
    EXPECT_FLOAT_EQ(HealthParam(entity->mCachedMaterials[0]), c.mExpected);
    EXPECT_FLOAT_EQ(HealthParam(entity->mDerivedOnHitMaterial), c.mExpected);
    // A material without the parameter gets none.
    EXPECT_EQ(HealthParam(entity->mCachedMaterials[1]), -1.0f);
  }
}

// With nothing to write per entity no copy is needed, so the cache holds the mesh's own material
// and not a derived one.
TEST_F(DestructibleTest, WithoutAHealthParameterTheMeshKeepsItsOwnMaterials)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  ZOMaterial* hull = MakeMaterial(false);
  GiveMesh(entity, {hull});
  entity->Tick();
  EXPECT_EQ(entity->mShouldUpdateVectorParam, 0);
  ASSERT_EQ(entity->mCachedMaterials.GetLength(), 1);
  EXPECT_EQ(entity->mCachedMaterials[0], hull);
}

TEST_F(DestructibleTest, HitFlashesThenShowsTheStageOnceTheFlashRunsOut)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  ZOMaterial* hull = MakeMaterial(false);
  ZORigidMeshDonk* donk = GiveMesh(entity, {hull, MakeMaterial(false)});
  entity->mOnHitMaterial = MakeMaterial(false);
  // With frames of 0.25 the flash lasts through one tick, with 0.15 left, and ends in the second.
  entity->mOnHitMaterialFlashDuration = 0.4f;
  ZCDestructionStage damaged;
  damaged.mHealthThreshold = 50.0f;
  damaged.mMaterial = MakeMaterial(false);
  entity->mDestructionStages.Append(damaged);
  entity->Tick();

  ZCHitRecord hit = {};
  hit.mLocation = ZCVector3(1.0f, 500.0f, 0.0f);
  hit.mNormal = ZCVector3(1.0f, 0.0f, 0.0f);
  entity->HandleHit(&hit, 0, nullptr);
  EXPECT_EQ(entity->mTimeUntilHitFlashEnds, 0.4f);
  EXPECT_EQ(donk->GetMaterial(0), entity->mDerivedOnHitMaterial);
  EXPECT_EQ(donk->GetMaterial(1), entity->mDerivedOnHitMaterial);
  // The place is stored relative to the entity: (1, 500, 0) less its location (0, 500, 0) is (1,
  // 0, 0).
  EXPECT_TRUE(entity->mLastAttackLocation.IsAlmostEqual(ZCVector3(1.0f, 0.0f, 0.0f)));

  // The health is set while the flash runs, so the stage is due at once but has to wait. The slots
  // keep the flash material through the next tick.
  entity->mHealth = 30.0f;
  entity->Tick();
  EXPECT_EQ(donk->GetMaterial(0), entity->mDerivedOnHitMaterial);
  entity->Tick();  // 0.4 - 0.5 < 0: over
  EXPECT_EQ(entity->mTimeUntilHitFlashEnds, 0.0f);
  // 30 is below the threshold of 50, so the stage's material goes into both slots when the flash
  // ends. At 90, further down, no stage applies and the mesh's own material returns.
  EXPECT_EQ(donk->GetMaterial(0), damaged.mMaterial);
  EXPECT_EQ(donk->GetMaterial(1), damaged.mMaterial);

  // Healthy again: the next hit's end restores the mesh's own materials.
  entity->mHealth = 90.0f;
  entity->HandleHit(&hit, 0, nullptr);
  entity->Tick();
  entity->Tick();
  EXPECT_EQ(donk->GetMaterial(0), hull);
}

// The same faction rule guards both paths: HandleHit skips the flash, and TakeDamage refuses the
// health loss. The friendlies flag is tried on the damage alone.
TEST_F(DestructibleTest, AHitFromTheOwnFactionNeitherFlashesNorSpawnsAnEffect)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible(2);
  ZORigidMeshDonk* donk = GiveMesh(entity, {MakeMaterial(false)});
  entity->mOnHitMaterial = MakeMaterial(false);
  entity->mOnHitMaterialFlashDuration = 1.0f;
  entity->mOnHitParticleSystem = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), nullptr);
  entity->Tick();
  ZOAvatar* friendly = MakeAvatar(false);
  friendly->mFaction = 2;
  ZCHitRecord hit = {};
  entity->HandleHit(&hit, 0, friendly);
  EXPECT_EQ(entity->mTimeUntilHitFlashEnds, 0.0f);
  EXPECT_EQ(donk->GetMaterial(0), donk->mRigidMesh->mMaterials[0]);
  // Nor is it hurt by them, unless friendlies may hurt it.
  entity->TakeDamage(10.0f, friendly);
  EXPECT_EQ(entity->mHealth, 100.0f);
  entity->mCanBeDamagedByFriendlies = 1;
  entity->TakeDamage(10.0f, friendly);
  EXPECT_EQ(entity->mHealth, 90.0f);
}

TEST_F(DestructibleTest, DestructionEffectsPlayOnceWhenTheLifeRunsBelowTheDelay)
{
  ZTScopedRecordingDriver driver;
  ZTSoundGraph graph;
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, graph.AddParam(u"Boom", ZTMakeRawSoundData()));
  graph.Finish();
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  entity->mOnDestroyedSound = graph.mSound;
  // The sound is due when the remaining life drops below this delay, not when the entity goes
  // away.
  entity->mDestructionDelay = 1.0f;
  // A life of 0 is a life without end: nothing plays.
  entity->Tick();
  EXPECT_EQ(driver->mSources.GetLength(), 0);
  entity->mTimeToLive = 1.6f;
  entity->Tick();  // 1.35 left
  EXPECT_EQ(driver->mSources.GetLength(), 0);
  entity->Tick();  // 1.1
  entity->Tick();  // 0.85: below the delay
  // The life is now 0.6, still below the delay. If the effects were not remembered as played, this
  // tick would add a second source.
  entity->Tick();
  // A one-shot at the entity, not relative to the listener, at full volume and pitch, reclaimed
  // when done.
  ASSERT_EQ(driver->mSources.GetLength(), 1);
  // The downcast holds because the recording driver made this source.
  ZTRecordingSource* played = static_cast<ZTRecordingSource*>(driver->mSources[0]);
  EXPECT_EQ(played->mSound, graph.mSound);
  EXPECT_TRUE(played->mPosition == entity->mLocation);
  EXPECT_TRUE(played->mVelocity.IsZero());
  EXPECT_TRUE(played->mIsPositional);
  EXPECT_EQ(played->mIsRelativeToListener, 0);
  EXPECT_EQ(played->mVolume, 1.0f);
  EXPECT_EQ(played->mPitch, 1.0f);
  EXPECT_EQ(played->mShouldDeleteWhenDone, 1);
  EXPECT_TRUE(played->IsPlaying());
  // Played already: the teardown does not play it again.
  entity->Destroy();
  EXPECT_EQ(driver->mSources.GetLength(), 1);
  // Without a driver ([Audio] off) nobody plays and nothing breaks.
  ZUAudioDriver* saved = gAudioDriver;
  gAudioDriver = nullptr;
  ZEDestructibleRigidMeshEntity* silent = MakeDestructible();
  silent->mOnDestroyedSound = entity->mOnDestroyedSound;
  // This entity was never ticked, so its sound has not played yet and Destroy is the moment that
  // would reach for the driver.
  silent->Destroy();
  // Put back before the scope ends, so the scoped driver finds the global as it left it.
  gAudioDriver = saved;
}

// ---- The health message ----------------------------------------------------------------------------

TEST_F(DestructibleTest, OneHealthMessageIsDuePerChange)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  // An avatar that has not loaded the sector: sending goes nowhere, the bookkeeping is the same.
  ZOAvatar* receiver = MakeAvatar(true);
  EXPECT_EQ(entity->mHasTakenDamageSinceLastReplication, 0);
  entity->TakeDamage(5.0f, nullptr);
  entity->TakeDamage(5.0f, nullptr);
  // The member is a mark and not a count: two blows leave it at 1 and one message covers both,
  // since the message carries the health itself.
  EXPECT_EQ(entity->mHasTakenDamageSinceLastReplication, 1);
  entity->SendPeriodicReplicationData(receiver);
  // Sending clears the mark even though this receiver gets nothing. The second send then has
  // nothing due.
  EXPECT_EQ(entity->mHasTakenDamageSinceLastReplication, 0);
  entity->SendPeriodicReplicationData(receiver);
  EXPECT_EQ(entity->mHasTakenDamageSinceLastReplication, 0);
  // A blow that changes nothing is no change.
  entity->TakeDamage(0.0f, nullptr);
  EXPECT_EQ(entity->mHasTakenDamageSinceLastReplication, 0);
}

TEST_F(DestructibleTest, HealthIsReadOnlyFromTheHostAndOnlyWhenWhole)
{
  ZUNetManager manager;
  ZUNetConnection* host = manager.AddConnection(ZFNetAddressFromString(u"127.0.0.1", 4400));
  ZUNetConnection* peer = manager.AddConnection(ZFNetAddressFromString(u"127.0.0.2", 4400));
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  struct Case
  {
    const char* mName;
    int32 mRole;
    bool mFromHost;
    std::vector<uint8> mBody;
    bool mExpectTaken;
  };
  // The body is the float's four raw bytes in the machine's own order. Copying with memcpy avoids
  // reading a float through a pointer of another type.
  auto bodyOf = [](float inHealth) {
    std::vector<uint8> body(4);
    std::memcpy(body.data(), &inHealth, 4);
    return body;
  };
  // A message is taken when the reader is a client, the sender is the host, four bytes are present
  // and the value is finite. Each later row breaks one of these conditions and keeps the others.
  const Case cases[] = {
      {"from the host", ENPT_Client, true, bodyOf(42.0f), true},
      {"from another peer", ENPT_Client, false, bodyOf(42.0f), false},
      {"on the host itself", ENPT_Host, true, bodyOf(42.0f), false},
      {"short", ENPT_Client, true, {0x00, 0x00}, false},
      {"not a number", ENPT_Client, true, bodyOf(std::nanf("")), false},
      {"infinite", ENPT_Client, true, bodyOf(INFINITY), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mEngine->mNetPlayType = c.mRole;
    // Reset for each row, so 42 from an accepted message cannot be mistaken for the result of a
    // later one.
    entity->mHealth = 100.0f;
    const uint32 bad = manager.mBadPacketCount;
    ZUBasePacketInputStream stream(c.mBody.data(), static_cast<uint32>(c.mBody.size()), c.mFromHost ? host : peer);
    entity->ReadPeriodicReplicationData(stream);
    EXPECT_EQ(entity->mHealth, c.mExpectTaken ? 42.0f : 100.0f);
    // Each refused message adds exactly one to the bad packet count, whatever the reason for the
    // refusal.
    EXPECT_EQ(manager.mBadPacketCount, c.mExpectTaken ? bad : bad + 1);
  }
  mEngine->mNetPlayType = ENPT_SinglePlayer;
}

TEST_F(DestructibleTest, ReadHealthShowsItsStageInTheFirstSlotUnlessAFlashRuns)
{
  ZUNetManager manager;
  ZUNetConnection* host = manager.AddConnection(ZFNetAddressFromString(u"127.0.0.1", 4400));
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  ZOMaterial* hull = MakeMaterial(false);
  ZORigidMeshDonk* donk = GiveMesh(entity, {hull, MakeMaterial(false)});
  ZCDestructionStage damaged;
  damaged.mHealthThreshold = 50.0f;
  damaged.mMaterial = MakeMaterial(false);
  entity->mDestructionStages.Append(damaged);
  // The tick caches the materials while the entity is still whole, so the change seen below comes
  // from the message alone.
  entity->Tick();
  mEngine->mNetPlayType = ENPT_Client;
  // The stream is built on this variable's own bytes, so it has to stay alive until the reading is
  // done.
  const float health = 20.0f;
  ZUBasePacketInputStream stream(reinterpret_cast<const uint8*>(&health), 4, host);
  entity->ReadPeriodicReplicationData(stream);
  EXPECT_EQ(donk->GetMaterial(0), damaged.mMaterial);
  // Health from the network changes slot 0 alone, whereas the end of a hit flash puts the stage's
  // material into each slot.
  EXPECT_EQ(donk->GetMaterial(1), donk->mRigidMesh->mMaterials[1]);
  mEngine->mNetPlayType = ENPT_SinglePlayer;
}

// ---- Fragments and pickups -----------------------------------------------------------------------

TEST_F(DestructibleTest, FragmentFliesOutAlongItsTurnedOffsetWithSpinAndLife)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  entity->mRotation = ZCEulerRot(0, 16384, 0);
  entity->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
  entity->mVelocity = ZCVector3(0.0f, 0.0f, 1.0f);
  // SpawnFragment turns and scales the offset through this matrix, so it must be refreshed after
  // the rotation and scale are set.
  entity->UpdateTransforms();
  entity->mFragmentExplosionVelocity = 3.0f;
  // Equal bounds fix the spin, which leaves the life as the random part and lets the rotation be
  // checked exactly.
  entity->mFragmentRotationsPerSecondMin = entity->mFragmentRotationsPerSecondMax = ZCVector3(0.5f, 0.25f, -1.0f);
  entity->mFragmentTimeToLiveMin = 2.0f;
  entity->mFragmentTimeToLiveMax = 3.0f;
  ZCDestructibleFragment record;
  record.mEntity = MakeTemplate(ZEDeathFragment::sClass, false, true);
  record.mOffset = ZCVector3(1.0f, 0.0f, 0.0f);
  ZEEntity* fragment = entity->SpawnFragment(record);
  ASSERT_NE(fragment, nullptr);
  const ZCVector3 turned = entity->mObjectToWorld.TransformDirection(record.mOffset);
  EXPECT_NEAR(turned.GetLength(), 2.0f, 1e-4f);
  EXPECT_TRUE(fragment->mLocation.IsAlmostEqual(entity->mLocation + turned, 1e-4f));
  // The turned offset is normalized before the speed is applied, so the entity's scale of 2 moves
  // the fragment's starting point but not its speed. The entity's own velocity is added on top.
  EXPECT_TRUE(fragment->mVelocity.IsAlmostEqual(turned.GetNormalized() * 3.0f + ZCVector3(0.0f, 0.0f, 1.0f), 1e-4f));
  EXPECT_TRUE(fragment->mScale == ZCVector3(2.0f, 2.0f, 2.0f));
  // 65535 units a turn.
  EXPECT_EQ(fragment->mRotationVelocity.mPitch, 32767);
  // The fraction is cut off: 0.25 * 65535 is 16383.75 and gives 16383, just as 32767.5 gives
  // 32767. ZEDeathFragment's own spin counts 65536 units a turn, so the two are not
  // interchangeable.
  EXPECT_EQ(fragment->mRotationVelocity.mYaw, 16383);
  EXPECT_EQ(fragment->mRotationVelocity.mRoll, -65535);
  EXPECT_GE(fragment->mTimeToLive, 2.0f);
  EXPECT_LT(fragment->mTimeToLive, 3.0f);
  EXPECT_TRUE(sDestructibleBoxes.empty());
}

TEST_F(DestructibleTest, AFragmentThatCannotMoveIsReportedAndKept)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  entity->mFragmentExplosionVelocity = 3.0f;
  ZCDestructibleFragment record;
  // A template that never moves cannot use the launch velocity. That earns a report, but the
  // fragment is still spawned and returned.
  record.mEntity = MakeTemplate(ZEEntity::sClass, false, false);
  record.mOffset = ZCVector3(0.0f, 1.0f, 0.0f);
  ZEEntity* fragment = entity->SpawnFragment(record);
  ASSERT_NE(fragment, nullptr);
  const std::u16string expected = ZUString::Format(u"Destructible '%ls' spawned fragment of template '%ls', which has "
                                                   u"mEverMoves set to FALSE. This probably isn't what you want",
                                                   entity->GetFullPath().GetCString(),
                                                   record.mEntity->GetFullPath().GetCString())
                                      .GetCString();
  EXPECT_EQ(sDestructibleBoxes, std::vector<std::u16string>{expected});
}

TEST_F(DestructibleTest, DeathThrowsEachFragmentOnceAndReportsMissingTemplates)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  ZEEntity* replicated = MakeTemplate(ZEDeathFragment::sClass, true, true);
  ZEEntity* local = MakeTemplate(ZEDeathFragment::sClass, false, true);
  // The null sits at index 1, which is the number in the expected reports. It needs the cast
  // because a braced list must hold a single type.
  for (ZEEntity* fragmentTemplate : {replicated, static_cast<ZEEntity*>(nullptr), local})
  {
    ZCDestructibleFragment record;
    record.mEntity = fragmentTemplate;
    entity->mFragments.Append(record);
  }
  // Taken after the templates are made, so the loop below looks only at entities that the death
  // adds.
  const int32 before = mSpawnSector->mEntities.GetLength();
  entity->TakeDamage(1000.0f, nullptr);
  EXPECT_TRUE(entity->IsAnyFlags(EOF_IsDestroyed));
  int replicatedCount = 0;
  int localCount = 0;
  for (int32 i = before; i < mSpawnSector->mEntities.GetLength(); ++i)
  {
    replicatedCount += mSpawnSector->mEntities[i]->mTemplate == replicated;
    localCount += mSpawnSector->mEntities[i]->mTemplate == local;
  }
  // The empty entry is reported twice, so the list is walked twice in one death. Even so, each
  // template gives one fragment.
  EXPECT_EQ(replicatedCount, 1);
  EXPECT_EQ(localCount, 1);
  const std::u16string path = entity->GetFullPath().GetCString();
  // The teardown's own report ("its") comes first, then the death's ("it's").
  EXPECT_EQ(sDestructibleBoxes,
            (std::vector<std::u16string>{u"Trying to spawn fragment 1 from " + path + u", but its entity is NULL",
                                         u"Trying to spawn fragment 1 from " + path + u", but it's entity is NULL"}));
}

TEST_F(DestructibleTest, AQuietRemovalThrowsNoLocalFragments)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  ZCDestructibleFragment record;
  record.mEntity = MakeTemplate(ZEDeathFragment::sClass, false, true);
  entity->mFragments.Append(record);
  // With this stage set, Destroy skips the local fragments. The template is of the same kind that
  // gave one fragment in the test above.
  entity->mReplicationDestroyStage = 4;
  const int32 before = mSpawnSector->mEntities.GetLength();
  entity->Destroy();
  EXPECT_EQ(mSpawnSector->mEntities.GetLength(), before);
}

TEST_F(DestructibleTest, PickupCountNeverReachesTheMaximum)
{
  struct Case
  {
    int32 mMin;
    int32 mMax;
    int32 mLow;
    int32 mHigh;
  };
  // The maximum is left out when it is greater than the minimum: 2 to 5 gives 2, 3 or 4, and 0 to
  // 1 gives 0. Equal bounds give that number, and reversed bounds of 5 and 2 give 2.
  const Case cases[] = {{2, 5, 2, 4}, {3, 3, 3, 3}, {5, 2, 2, 2}, {0, 1, 0, 0}};
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  for (const Case& c : cases)
  {
    entity->mMinPickupsToSpawn = c.mMin;
    entity->mMaxPickupsToSpawn = c.mMax;
    std::vector<bool> seen(static_cast<size_t>(c.mHigh) + 1, false);
    // Three values are the most a row can give, so the chance that 200 draws miss one is
    // negligible. The fixed seed makes the outcome repeat as well.
    for (int i = 0; i < 200; ++i)
    {
      const int32 n = entity->DrawPickupCount();
      // These checks have to stop the test, because n is used as an index into seen on the next
      // lines.
      ASSERT_GE(n, c.mLow);
      ASSERT_LE(n, c.mHigh);
      seen[static_cast<size_t>(n)] = true;
    }
    for (int32 n = c.mLow; n <= c.mHigh; ++n)
      EXPECT_TRUE(seen[static_cast<size_t>(n)]) << c.mMin << ".." << c.mMax << " never gave " << n;
  }
}

TEST_F(DestructibleTest, PickupsLieInARingEvenlySpacedByAngle)
{
  ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
  entity->mMinPickupsToSpawn = entity->mMaxPickupsToSpawn = 4;
  entity->mPickupSpawnRadius = 10.0f;
  // The x bounds are reversed on purpose, with the minimum at 1 and the maximum at -1, to show
  // that the draw still works.
  entity->mSpawnablePickupsVelocityMin = ZCVector3(1.0f, 0.0f, 0.0f);
  entity->mSpawnablePickupsVelocityMax = ZCVector3(-1.0f, 0.0f, 0.0f);
  ZCSpawnableItem item;
  item.mWeight = 1.0f;
  item.mObject = MakeTemplate(ZEEntity::sClass, false, true);
  entity->mSpawnablePickups.Append(item);
  const int32 before = mSpawnSector->mEntities.GetLength();
  entity->SpawnPickups();
  ASSERT_EQ(mSpawnSector->mEntities.GetLength(), before + 4);
  for (int32 k = 0; k < 4; ++k)
  {
    // New entities are appended to the sector in spawning order, so before + k is pickup k.
    ZEEntity* pickup = mSpawnSector->mEntities[before + k];
    const ZCVector3 offset = pickup->mLocation - entity->mLocation;
    const float radius = offset.GetLength();
    // The distance runs from half the spawn radius up to the full one. The small slack covers
    // rounding, since the offset is a difference of coordinates near 500.
    EXPECT_GE(radius, 5.0f - 1e-3f);
    EXPECT_LT(radius, 10.0f);
    // Pickup k sits a quarter turn on from pickup k - 1.
    const float angle = static_cast<float>(k) * 1.5707964f;
    // Dividing by the distance leaves the direction alone, so the random distance does not matter.
    // Pickup 1 must point along (0, 1, 0).
    EXPECT_TRUE((offset * (1.0f / radius)).IsAlmostEqual(ZCVector3(std::cos(angle), std::sin(angle), 0.0f), 1e-4f)) << k;
    // The bounds are ordered per axis before the draw.
    EXPECT_GE(pickup->mVelocity.mX, -1.0f);
    EXPECT_LE(pickup->mVelocity.mX, 1.0f);
  }
}

// ---- Loading -------------------------------------------------------------------------------------------

TEST_F(DestructibleTest, OldHealthOnlyDataLoadsAsTheFullHealth)
{
  for (const bool editor : {false, true})
  {
    sDestructibleBoxes.clear();
    gIsEditor = editor;
    ZEDestructibleRigidMeshEntity* entity = MakeDestructible();
    // A maximum of 0 beside a positive health is how the old data is recognised. PostLoad then
    // copies the health into the maximum and leaves the health as it was.
    entity->mMaxHealth = 0.0f;
    entity->mHealth = 37.5f;
    entity->PostLoad();
    EXPECT_EQ(entity->mMaxHealth, 37.5f);
    EXPECT_EQ(entity->mHealth, 37.5f);
    if (editor)
    {
      const std::u16string expected =
          ZUString::Format(u"DestructibleEntity '%ls' had no mMaxHealth set. Setting it to deprecated mHealth value "
                           u"of 37.5. The container it resides in will need to be saved.",
                           entity->GetFullPath().GetCString())
              .GetCString();
      // In the editor the repair is reported so that the data can be saved again; outside it the
      // same repair is silent.
      EXPECT_EQ(sDestructibleBoxes, std::vector<std::u16string>{expected});
    }
    else
    {
      EXPECT_TRUE(sDestructibleBoxes.empty());
    }
  }
}

TEST_F(DestructibleTest, EveryNewClassIsMadeByNameAndCollected)
{
  const char16_t* const names[] = {
      u"Engine.ZERigidMeshEntity",      u"Engine.ZENonMovingRigidMeshEntity", u"Engine.ZEDestructibleRigidMeshEntity",
      u"Engine.ZEDeathFragment",        u"Engine.ZEDyingParticleSystems",     u"Engine.ZEEntityFactory",
      u"Engine.ZEPlayerGenerator",      u"Engine.ZEFactionSpecificBlockingVolume", u"Engine.ZOCameraSpawner",
      u"Engine.ZOTerrainMeshEntitySpawner", u"Engine.ZOInventoryObject",   u"Engine.ZOTimedInventoryObject",
      u"Engine.ZORigidMeshDonk",        u"Engine.ZOParticleSystemDonk",       u"Engine.ZOParticleSystem",
      u"Engine.ZOMaterial",             u"Engine.ZODerivedMaterial",
  };
  for (const char16_t* name : names)
  {
    // The classes are looked up by their registered names, so a class that was never registered
    // fails here and not at its first use in a level.
    ZOClass* objectClass = ZFFindClass(name);
    ASSERT_NE(objectClass, nullptr);
    ZOObject* object = ZFCreateObject(objectClass, ZUID(), nullptr, nullptr, nullptr, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mClass, objectClass);
    // Marked one by one and collected together after the loop. No check follows the collection:
    // the test passes if each class can be taken down without a crash.
    object->SetIsGarbage(true);
  }
  ZFCollectGarbage();
}

// ---- KILLFACTION ------------------------------------------------------------------------------------

TEST_F(DestructibleTest, KillFactionKillsThatFactionOnTheAuthorityAndRefusesOnAClient)
{
  ZEDestructibleRigidMeshEntity* crate = MakeDestructible(2);
  ZEDestructibleRigidMeshEntity* rock = MakeDestructible(1);
  // A damageable entity that is neither a destructible nor linked to an avatar of faction 2, there
  // to show that the command leaves such bystanders alone.
  ZEEntity* plain = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                           nullptr, nullptr);
  plain->mIsDamageable = 1;
  plain->mHealth = 10.0f;

  mEngine->mNetPlayType = ENPT_Client;
  // The command counts as handled even when it is refused; the message box and the surviving crate
  // show the refusal.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"KILLFACTION 2"), 1);
  EXPECT_EQ(sDestructibleBoxes, std::vector<std::u16string>{u"Don't work on client"});
  EXPECT_FALSE(crate->IsAnyFlags(EOF_IsDestroyed));

  mEngine->mNetPlayType = ENPT_SinglePlayer;
  // Without a number there is no faction to match, so nothing dies, although this side now has the
  // authority.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"killfaction"), 1);
  EXPECT_FALSE(crate->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(mUniverse->ExecuteCommand(u"killfaction 2"), 1);
  EXPECT_TRUE(crate->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(rock->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(plain->mHealth, 10.0f);
}
}  // namespace
