// The universe's particle and template pool: lists made on first return, last in first out,
// empty lists and Clear, a parked donk's fresh identity, the misuse assertions, and pooled
// effects coming back through SpawnParticleSystem, and the network's one-shot effect entity.
#include "tests/engine/particles/ParticleWorldFixture.h"

#include <algorithm>

#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"

namespace
{
class ParticlePoolTest : public ZTParticleWorldTest
{
protected:
  // An ASSERT that fails in the base SetUp only leaves that function, so the check is needed
  // before mUniverse is used. The pool belongs to the universe; the fixture just keeps a pointer
  // to it.
  void SetUp() override
  {
    ZTParticleWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mPool = mUniverse->mParticleAndTemplatePool;
    ASSERT_NE(mPool, nullptr);
  }

  // A particle system entity of inSystem, destroyed as the sector's pass finds it.
  ZEParticleSystemEntity* DestroyedEffect(ZOParticleSystem* inSystem)
  {
    // Returning an effect to the pool requires it to be destroyed, and a parked one must not stay
    // in the sector's list. Both steps are done by hand here, so the caller decides when the
    // return happens.
    ZEParticleSystemEntity* entity = Spawn(inSystem);
    entity->Destroy();
    mSpawnSector->mEntities.RemoveAt(mSpawnSector->mEntities.Find(entity));
    return entity;
  }

  // An extra donk of inSystem on a live entity, finished and parked through its own path.
  ZOParticleSystemDonk* ParkedDonk(ZOParticleSystem* inSystem)
  {
    ZOParticleSystemDonk* donk = inSystem->SpawnOnEntity(mEntities[0], ZCVector3(1.0f, 0.0f, 0.0f),
                                                         ZCEulerRot(0, 0, 0), true);
    // Running empty is what parks the donk: this call takes it off its entity and into the pool,
    // so the pointer handed back is to a parked object.
    donk->HandleBecameEmpty();
    return donk;
  }

  ZEEntity* PooledTemplate()
  {
    // Each call makes a separate template, which gets a pool list of its own with the first entity
    // returned. The template itself is not spawned; it is an object marked as a template, with
    // mShouldPool set for its copies.
    ZEEntity* entityTemplate =
        static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), mSpawnSector, nullptr, nullptr, 0));
    entityTemplate->SetFlags(EOF_IsTemplate);
    entityTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    entityTemplate->mShouldPool = 1;
    return entityTemplate;
  }

  ZOParticleAndTemplatePool* mPool = nullptr;
};
}  // namespace

TEST_F(ParticlePoolTest, TheFirstReturnMakesTheListAndLaterOnesReuseIt)
{
  ZOParticleSystem* first = MakeSystem(1.0f, false, false);
  ZOParticleSystem* second = MakeSystem(1.0f, false, false);
  // -1 means that no list exists yet. The first return makes one and stores its index in the
  // system, where later returns and takes find it.
  ASSERT_EQ(first->mIndexInPool, -1);
  mPool->ReturnParticleSystemEntity(DestroyedEffect(first));
  EXPECT_EQ(first->mIndexInPool, 0);
  mPool->ReturnParticleSystemEntity(DestroyedEffect(first));
  ParkedDonk(first);
  EXPECT_EQ(first->mIndexInPool, 0);
  ParkedDonk(second);
  EXPECT_EQ(second->mIndexInPool, 1);
  ASSERT_EQ(mPool->mPerSystemPools.GetLength(), 2);
  // Entities and donks of one system share an entry but have separate lists in it: two entities
  // and one donk for the first system, one donk for the second.
  EXPECT_EQ(mPool->mPerSystemPools[0].mParticleSystemEntities.GetLength(), 2);
  EXPECT_EQ(mPool->mPerSystemPools[0].mParticleSystemDonks.GetLength(), 1);
  EXPECT_EQ(mPool->mPerSystemPools[1].mParticleSystemDonks.GetLength(), 1);

  ZEEntity* entityTemplate = PooledTemplate();
  ZEEntity* spawned = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                             nullptr, entityTemplate);
  spawned->Destroy();
  mPool->ReturnToPool(spawned);
  // Templates are numbered apart from systems, so this is 0 although two system entries exist
  // already.
  EXPECT_EQ(entityTemplate->mIndexInPool, 0);
  EXPECT_EQ(mPool->GetPooledCount(entityTemplate), 1);
  EXPECT_TRUE(spawned->IsAnyFlags(EOF_IsPooled));
  EXPECT_EQ(spawned->mSector, nullptr);
}

TEST_F(ParticlePoolTest, TakesAreLastInFirstOutAndNullWhenEmpty)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  // Nothing was returned for this system, so its index is still -1, and a take must cope with that
  // as it does with an empty list.
  EXPECT_EQ(mPool->TakeParticleSystemEntity(system, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0)), nullptr);
  EXPECT_EQ(mPool->TakeParticleSystemDonk(system), nullptr);

  // Both effects exist before either is returned, which makes the order of the two returns the
  // order of the list.
  ZEParticleSystemEntity* older = DestroyedEffect(system);
  ZEParticleSystemEntity* newer = DestroyedEffect(system);
  mPool->ReturnParticleSystemEntity(older);
  mPool->ReturnParticleSystemEntity(newer);
  // Both made before either is parked (a pooled spawn would take the first one back).
  ZOParticleSystemDonk* olderDonk =
      system->SpawnOnEntity(mEntities[0], ZCVector3(1.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), true);
  ZOParticleSystemDonk* newerDonk =
      system->SpawnOnEntity(mEntities[0], ZCVector3(2.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), true);
  ASSERT_NE(olderDonk, newerDonk);
  olderDonk->HandleBecameEmpty();
  newerDonk->HandleBecameEmpty();

  // The last one returned comes out first, and the take undoes the parking: flags cleared, back in
  // the spawn sector, moved to the new position and its donk in the world again.
  ZEEntity* taken = mPool->TakeParticleSystemEntity(system, ZCVector3(3.0f, 4.0f, 0.0f), ZCEulerRot(0, 0, 0));
  EXPECT_EQ(taken, newer);
  EXPECT_FALSE(taken->IsAnyFlags(EOF_IsPooled | EOF_IsDestroyed));
  EXPECT_EQ(taken->mSector, mSpawnSector);
  EXPECT_NE(mSpawnSector->mEntities.Find(taken), -1);
  EXPECT_NEAR(taken->mObjectToWorld.GetTranslation().mY, 4.0f, 1e-5f);
  EXPECT_TRUE(DonkOf(taken)->IsInWorld());
  EXPECT_EQ(mPool->TakeParticleSystemEntity(system, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0)), older);
  EXPECT_EQ(mPool->TakeParticleSystemDonk(system), newerDonk);
  EXPECT_EQ(mPool->TakeParticleSystemDonk(system), olderDonk);
  // Two donks were parked and two taken, so the list exists but is empty.
  EXPECT_EQ(mPool->TakeParticleSystemDonk(system), nullptr);

  ZEEntity* entityTemplate = PooledTemplate();
  EXPECT_EQ(mPool->TakeFromTemplatePool(entityTemplate), nullptr);
  ZEEntity* a = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr,
                                       entityTemplate);
  ZEEntity* b = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr,
                                       entityTemplate);
  a->Destroy();
  b->Destroy();
  mPool->ReturnToPool(a);
  mPool->ReturnToPool(b);
  // Changed after both entities were parked. The 7 on the entity taken below shows that a take
  // copies the template's present values, not those of the time of return.
  entityTemplate->mTimeToLive = 7.0f;
  // Taken as hidden as its template now is: its donks' skip flags say so at once.
  auto* donk = static_cast<ZOVisibleDonk*>(ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), b, nullptr, nullptr, 0));
  donk->mOwner = b;
  donk->mIsMovementColliding = 1;
  b->mVisibleDonks.Append(donk);
  entityTemplate->mInvisible = 1;
  ZEEntity* back = mPool->TakeFromTemplatePool(entityTemplate);
  EXPECT_EQ(back, b);
  EXPECT_FLOAT_EQ(back->mTimeToLive, 7.0f);
  EXPECT_EQ(back->mInvisible, 1);
  EXPECT_EQ(donk->mSkipFlags, static_cast<uint32>(EDSF_Invisible));
}

TEST_F(ParticlePoolTest, AfterClearEveryTakeIsNullButTheIndicesStay)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  mPool->ReturnParticleSystemEntity(DestroyedEffect(system));
  ParkedDonk(system);
  ZEEntity* entityTemplate = PooledTemplate();
  ZEEntity* spawned = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                             nullptr, entityTemplate);
  spawned->Destroy();
  mPool->ReturnToPool(spawned);

  mPool->Clear();
  // Clear drops the parked objects but leaves the stored indices alone. The takes below thus start
  // from an index of 0, not -1, and still have to find nothing.
  EXPECT_EQ(system->mIndexInPool, 0);
  EXPECT_EQ(entityTemplate->mIndexInPool, 0);
  EXPECT_EQ(mPool->TakeParticleSystemEntity(system, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0)), nullptr);
  EXPECT_EQ(mPool->TakeParticleSystemDonk(system), nullptr);
  EXPECT_EQ(mPool->TakeFromTemplatePool(entityTemplate), nullptr);
}

TEST_F(ParticlePoolTest, AParkedDonkTakesAFreshIdentity)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  ZOParticleSystemDonk* donk =
      system->SpawnOnEntity(mEntities[0], ZCVector3(1.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), true);
  ASSERT_NE(donk, nullptr);
  // Copied before parking, because the donk's own identifier is replaced then.
  const ZUID before = donk->mID;
  // Any value other than -1 would do; it makes the reset on parking visible.
  donk->mStreamInfoObjectTableRowNum = 3;
  donk->HandleBecameEmpty();
  EXPECT_NE(donk->mID, before);
  // The name part stays and the identifier as a whole differs, so it is the number that was
  // renewed.
  EXPECT_EQ(donk->mID.GetName(), before.GetName());
  EXPECT_EQ(donk->mLocalContainer, nullptr);
  EXPECT_EQ(donk->mOwner, nullptr);
  EXPECT_EQ(donk->mStreamInfoObjectTableRowNum, -1);
  // IsAnyFlags answers the matching bits, so comparing with the full mask demands both flags,
  // where a plain truth test would accept either.
  EXPECT_TRUE(donk->IsAnyFlags(EOF_IsPooled | EOF_IsDestroyed) == (EOF_IsPooled | EOF_IsDestroyed));
  EXPECT_FALSE(donk->IsInWorld());
  EXPECT_EQ(mEntities[0]->mVisibleDonks.Find(donk), -1);

  // Taken again for another entity: attached, in the world, spawning from nothing.
  ZOParticleSystemDonk* again =
      system->SpawnOnEntity(mEntities[1], ZCVector3(11.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), true);
  // The same object serves another entity: the take has cleared its flags, given it the new owner
  // and put it back in the world.
  EXPECT_EQ(again, donk);
  EXPECT_EQ(again->mOwner, mEntities[1]);
  EXPECT_FALSE(again->IsAnyFlags(EOF_IsPooled | EOF_IsDestroyed));
  EXPECT_TRUE(again->IsInWorld());
  // The spawn request waits for the donk's first tick, which entering the world precedes.
  EXPECT_EQ(again->mPendingIsSpawning, 1);
  // This tick carries out the pending request; before it the donk is in the world but not yet
  // spawning.
  again->Tick();
  EXPECT_TRUE(again->IsSpawning());
  EXPECT_FALSE(again->mInvisible);
}

TEST_F(ParticlePoolTest, MisuseStopsWithItsAssertion)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  ZEEntity* entityTemplate = PooledTemplate();
  ZEEntity* otherTemplate = PooledTemplate();
  struct Case
  {
    const char16_t* mText;
    // A plain function pointer, so the lambdas cannot capture and get all they need as arguments.
    // Each one leads up to a single broken rule; the assertion records its text and the call
    // returns, so the loop can go on.
    void (*mCall)(ZTParticleWorldTest*, ZOParticleAndTemplatePool*, ZOParticleSystem*, ZEEntity*, ZEEntity*);
  };
  const Case cases[] = {
      {u"inPSE->IsDestroyed()",
       [](ZTParticleWorldTest* t, ZOParticleAndTemplatePool* p, ZOParticleSystem* s, ZEEntity*, ZEEntity*) {
         p->ReturnParticleSystemEntity(SpawnParticleSystem(s, ZCVector3(1.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), false,
                                                           ZCVector3(0.0f, 0.0f, 0.0f)));
         (void)t;
       }},
      {u"inE->IsDestroyed()",
       [](ZTParticleWorldTest*, ZOParticleAndTemplatePool* p, ZOParticleSystem*, ZEEntity* tmpl, ZEEntity*) {
         p->ReturnToPool(gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                                nullptr, tmpl));
       }},
      {u"!inE->mExportParticleSystemsAfterDeath",
       [](ZTParticleWorldTest*, ZOParticleAndTemplatePool* p, ZOParticleSystem*, ZEEntity* tmpl, ZEEntity*) {
         ZEEntity* e = gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                              nullptr, tmpl);
         // The destroyed flag is set by hand to get past the check for it, so that the export
         // check is the one that stops the return.
         e->SetFlags(EOF_IsDestroyed);
         e->mExportParticleSystemsAfterDeath = 1;
         p->ReturnToPool(e);
       }},
      {u"!inPSD->IsAnyFlags( EOF_IsDestroyed )",
       [](ZTParticleWorldTest*, ZOParticleAndTemplatePool* p, ZOParticleSystem* s, ZEEntity*, ZEEntity*) {
         // The first return is in order and marks the donk as destroyed; the second then meets
         // that mark. The system has to be set before, since the pool files donks by system.
         ZOParticleSystemDonk* d = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), nullptr);
         d->SetParticleSystem(s);
         p->ReturnDonk(d);
         p->ReturnDonk(d);
       }},
      {u"toRet->mTemplate == inTemplate",
       [](ZTParticleWorldTest*, ZOParticleAndTemplatePool* p, ZOParticleSystem*, ZEEntity* tmpl, ZEEntity* other) {
         ZEEntity* e = gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                              nullptr, tmpl);
         e->Destroy();
         p->ReturnToPool(e);
         // With the index borrowed from tmpl, the take finds an entity made from another template.
         // It must notice the mismatch and answer null rather than hand that entity out.
         other->mIndexInPool = tmpl->mIndexInPool;
         EXPECT_EQ(p->TakeFromTemplatePool(other), nullptr);
       }},
  };
  for (const Case& c : cases)
  {
    // Emptied for each case, so a text left by the one before cannot satisfy the check.
    sFatals().clear();
    c.mCall(this, mPool, system, entityTemplate, otherTemplate);
    // The space at the end makes the whole expression match, not just the beginning of a longer
    // one.
    EXPECT_TRUE(Said(sFatals(), std::u16string(u"Failure: ") + c.mText + u" ")) << ZTNarrow(ZUString(c.mText).GetCString());
  }
}

TEST_F(ParticlePoolTest, APooledEffectComesBackThroughTheSectorPass)
{
  ZOParticleSystem* system = MakeSystem(0.5f, false, false);
  // Asking for a pooled effect sets mShouldPool on the entity and lets the donk destroy it once
  // its particles are gone.
  ZEParticleSystemEntity* entity =
      SpawnParticleSystem(system, ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), true, ZCVector3(0.0f, 0.0f, 0.0f));
  ASSERT_NE(entity, nullptr);
  EXPECT_TRUE(entity->mShouldPool);
  ZOParticleSystemDonk* donk = DonkOf(entity);
  EXPECT_TRUE(donk->mSelfDestructWhenEmpty);
  // Ends as soon as the empty donk has destroyed its entity. The bound of 12 ticks keeps an effect
  // that does not finish from looping for ever.
  for (int32 i = 0; i < 12 && !entity->IsAnyFlags(EOF_IsDestroyed); ++i)
    donk->Tick();
  ASSERT_TRUE(entity->IsAnyFlags(EOF_IsDestroyed));
  // Destroying the entity does not park it; the sector's pass finds it, takes it out of the list
  // and returns it to the pool.
  TickSector();
  EXPECT_TRUE(entity->IsAnyFlags(EOF_IsPooled));
  EXPECT_EQ(mSpawnSector->mEntities.Find(entity), -1);

  ZEParticleSystemEntity* again =
      SpawnParticleSystem(system, ZCVector3(6.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), true, ZCVector3(2.0f, 0.0f, 0.0f));
  // The second spawn with the same system reuses the parked entity, with the velocity of the new
  // call.
  EXPECT_EQ(again, entity);
  EXPECT_TRUE(again->mVelocity == ZCVector3(2.0f, 0.0f, 0.0f));
  EXPECT_TRUE(donk->IsSpawning());
  EXPECT_FALSE(donk->mInvisible);
  // Unit data left from the first life must hold no live particles, or the effect would reappear
  // with old ones. An entry may be null.
  for (ZUParticleUnitDataBase* data : donk->mParticleSystemData.mUnitData)
    EXPECT_TRUE(!data || data->mLiveCount == 0);
  donk->Tick();
  EXPECT_GT(donk->mParticleSystemData.mUnitData[0]->mLiveCount, 0);
}

// The network's one-shot effect: its creation starts the effect (pooled, turned and moving as
// the entity) and the sound at the entity, each only when set, and the entity goes next tick.
TEST_F(ParticlePoolTest, AReplicatedOneShotPlaysWhatItCarriesAndGoes)
{
  ZTScopedRecordingDriver driver;
  ZTSoundGraph graph;
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, graph.AddParam(u"Boom", ZTMakeRawSoundData()));
  graph.Finish();
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);

  // What a client needs of it comes with the creation.
  std::vector<std::u16string> onCreate;
  // Collects the names of the members sent with the creation. The check below asks for three of
  // them and allows others.
  for (ZCMemberVar* member : ZEReplicateParticleSystemEntity::sClass->mMVsToReplicateOnCreate)
    onCreate.push_back(member->mID.GetName());
  for (const char16_t* name : {u"mInitialRotation", u"mParticleSystem", u"mSound"})
    EXPECT_NE(std::find(onCreate.begin(), onCreate.end(), name), onCreate.end()) << ZTNarrow(name);

  struct Case
  {
    const char* mName;
    bool mWithSystem;
    bool mWithSound;
  };
  // The four combinations show that effect and sound do not depend on each other, and that an
  // entity carrying neither still goes away.
  const Case cases[] = {
      {"system only", true, false}, {"sound only", false, true}, {"both", true, true}, {"neither", false, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    const ZCVector3 where(12.0f, 4.0f, 0.0f);
    auto* entity = static_cast<ZEReplicateParticleSystemEntity*>(mUniverse->SpawnEntity(
        ZEReplicateParticleSystemEntity::sClass, where, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    ASSERT_NE(entity, nullptr);
    // The entity is spawned with no rotation, so the pitch found in the spawn log can only come
    // from this member. The fields are set by hand, as a client would have received them, before
    // the creation call that reads them.
    entity->mInitialRotation = ZCEulerRot(16384, 0, 0);
    entity->mParticleSystem = c.mWithSystem ? system : nullptr;
    entity->mSound = c.mWithSound ? graph.mSound : nullptr;
    entity->mVelocity = ZCVector3(0.0f, 3.0f, 0.0f);
    // The spawn log keeps the latest spawns only: one that earlier tests filled would not grow.
    gParticleSpawnLog.Clear();
    // The driver keeps the sources of earlier cases, so both checks measure growth from here
    // instead of a total.
    const int32 spawnsBefore = gParticleSpawnLog.GetLength();
    const int32 soundsBefore = driver->mSources.GetLength();

    entity->OnCreateReplicated();

    // Has to be an ASSERT: without a new entry GetLast would read an older spawn, or an empty log.
    ASSERT_EQ(gParticleSpawnLog.GetLength(), spawnsBefore + (c.mWithSystem ? 1 : 0));
    if (c.mWithSystem)
    {
      const ZCParticleSpawnRecord& spawn = gParticleSpawnLog.GetLast();
      EXPECT_EQ(spawn.mTemplate, system);
      EXPECT_TRUE(spawn.mLocation == where);
      EXPECT_EQ(spawn.mRotation.mPitch, 16384);
      EXPECT_TRUE(spawn.mFromPool);
      EXPECT_TRUE(spawn.mVelocity == ZCVector3(0.0f, 3.0f, 0.0f));
    }
    ASSERT_EQ(driver->mSources.GetLength(), soundsBefore + (c.mWithSound ? 1 : 0));
    if (c.mWithSound)
    {
      // At the entity, standing still, no fall-off limit, not relative to the listener, full
      // volume and pitch, reclaimed when done.
      ZTRecordingSource* played = static_cast<ZTRecordingSource*>(driver->mSources.GetLast());
      EXPECT_EQ(played->mSound, graph.mSound);
      EXPECT_TRUE(played->mPosition == where);
      // The effect takes over the entity's velocity of 3 in y, but the sound does not.
      EXPECT_TRUE(played->mVelocity.IsZero());
      EXPECT_TRUE(played->mIsPositional);
      EXPECT_EQ(played->mMaxFalloffDistanceSquared, 0.0f);
      EXPECT_EQ(played->mIsRelativeToListener, 0);
      EXPECT_EQ(played->mVolume, 1.0f);
      EXPECT_EQ(played->mPitch, 1.0f);
      EXPECT_EQ(played->mShouldDeleteWhenDone, 1);
    }
    // The creation call sets this short life. It runs out within the next tick, which destroys the
    // entity, and the sector's pass then removes it from the list.
    EXPECT_FLOAT_EQ(entity->mTimeToLive, 0.01f);
    entity->Tick();
    EXPECT_TRUE(entity->IsAnyFlags(EOF_IsDestroyed));
    TickSector();
    EXPECT_EQ(mSpawnSector->mEntities.Find(entity), -1);
  }
}
