// The particle system donk on the main thread (no ticker running: threadable systems tick at
// once): its effect cycle, deferred requests while a pass is pending, dying out, the unit pass,
// spawning effects and the script toggle.
#include "tests/engine/particles/ParticleWorldFixture.h"

#include "engine/script/Strudel.h"
#include "foundation/core/TextWriter.h"
#include "tests/common/LogCapture.h"

namespace
{
class ParticleSystemDonkTest : public ZTParticleWorldTest
{
};

// Ticks the donk inFrames times.
void TickFrames(ZOParticleSystemDonk* inDonk, int32 inFrames)
{
  for (int32 i = 0; i < inFrames; ++i)
    inDonk->Tick();
}

// Sums over the units' data. An entry may be null, since a unit that can never emit gets no data,
// and it then counts as 0.
int32 LiveCount(ZOParticleSystemDonk* inDonk)
{
  int32 count = 0;
  for (ZUParticleUnitDataBase* data : inDonk->mParticleSystemData.mUnitData)
    count += data ? data->mLiveCount : 0;
  return count;
}
}  // namespace

TEST_F(ParticleSystemDonkTest, ADurationEditedToZeroOrBelowReadsFive)
{
  struct Case
  {
    float mEdited;
    float mExpected;
  };
  const Case cases[] = {{0.0f, 5.0f}, {-1.0f, 5.0f}, {2.0f, 2.0f}};
  for (const Case& c : cases)
  {
    ZOParticleSystem* system = MakeSystem(1.0f, false, false);
    ZOParticleSystemDonk* donk = DonkOf(Spawn(system));
    // The donk is spawned while the duration is still 1, so its remaining time matches the
    // expected value only if the change handler restarts the cycle. Writing the member alone does
    // nothing; the call with the member's name does the mending.
    system->mDuration = c.mEdited;
    system->OnMemberVarChanged(u"mDuration");
    EXPECT_FLOAT_EQ(system->mDuration, c.mExpected) << c.mEdited;
    // The donks restart their cycle from the mended value, so the cycle still counts down.
    EXPECT_FLOAT_EQ(donk->mCurTimeRemaining, c.mExpected) << c.mEdited;
  }
}

TEST_F(ParticleSystemDonkTest, TheCycleStopsSpawningOnlyWithoutLooping)
{
  struct Case
  {
    bool mLoops;
    bool mSpawningAfter;
  };
  // A cycle of 1 s at 0.25 s a frame ends on the fourth frame.
  for (const Case& c : {Case{false, false}, Case{true, true}})
  {
    ZOParticleSystemDonk* donk = DonkOf(Spawn(MakeSystem(1.0f, c.mLoops, false)));
    ASSERT_TRUE(donk->IsSpawning());
    // Three frames use 0.75 s of the cycle, so both kinds still emit.
    TickFrames(donk, 3);
    EXPECT_TRUE(donk->IsSpawning()) << c.mLoops;
    // Ten frames make 2.5 s in all: well past the end for the single cycle, and more than two full
    // turns for the looping one.
    TickFrames(donk, 7);
    EXPECT_EQ(donk->IsSpawning(), c.mSpawningAfter) << c.mLoops;
    if (c.mLoops)
    {
      // The remaining time must be refilled at each turn. If it only ran on downwards it would
      // stand at -1.5 here.
      EXPECT_GT(donk->mCurTimeRemaining, 0.0f);
    }
  }
}

TEST_F(ParticleSystemDonkTest, ANonLoopingEffectDiesOutAndItsMainDonkDestroysTheEntity)
{
  ZEParticleSystemEntity* entity = Spawn(MakeSystem(1.0f, false, false));
  ZOParticleSystemDonk* donk = DonkOf(entity);
  // Without this flag an effect that has died out would only hide, and its entity would stay.
  donk->mSelfDestructWhenEmpty = 1;
  TickFrames(donk, 2);
  EXPECT_GT(LiveCount(donk), 0);
  EXPECT_FALSE(donk->IsFinished());
  // Spawning stops after 1 s; the last particles live 0.5 s more.
  for (int32 i = 0; i < 12 && !entity->IsAnyFlags(EOF_IsDestroyed); ++i)
    donk->Tick();
  // About six or seven ticks of 0.25 s cover the 1.5 s, so the bound of 12 is generous. If the
  // entity is never destroyed, the loop still ends and this check fails instead of the test
  // hanging.
  EXPECT_TRUE(entity->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_TRUE(donk->IsFinished());
  EXPECT_TRUE(donk->mInvisible);
  EXPECT_EQ(LiveCount(donk), 0);
  // The sector's pass then lets the unpooled entity go.
  TickSector();
  // Destroying the entity only marks it. It stays in the sector's list until the sector's own
  // pass, so the list is checked after that pass.
  EXPECT_EQ(mSpawnSector->mEntities.Find(entity), -1);
  EXPECT_TRUE(entity->IsAnyFlags(EOF_IsGarbage));
}

TEST_F(ParticleSystemDonkTest, TheUnitPassEmptiesOnlyWhenNothingSpawnsAndNothingLives)
{
  ZOParticleSystem* system = MakeSystem(10.0f, false, false);
  ZOParticleSystemDonk* donk = DonkOf(Spawn(system));
  ZCParticleSystemData& data = donk->mParticleSystemData;
  // The system is ticked directly with the donk's data. This leaves out the donk's own tick, which
  // would handle the empty state at once and hide the flag that is checked here.
  system->Tick(data);
  EXPECT_FALSE(data.mIsEmpty);
  EXPECT_FALSE(donk->mNeedsToHandleBecomingEmpty);
  // Not spawning, but particles still live: not empty yet.
  data.mIsSpawning = 0;
  system->Tick(data);
  EXPECT_FALSE(data.mIsEmpty);
  for (int32 i = 0; i < 4; ++i)
    system->Tick(data);
  // Four steps add 1 s, twice the particles' life of 0.5 s, so nothing can still be alive. The
  // pass only raises the flag on the donk and leaves the reaction to the donk's tick.
  EXPECT_TRUE(data.mIsEmpty);
  EXPECT_TRUE(donk->mNeedsToHandleBecomingEmpty);
  // The next main-thread tick handles it: the donk hides.
  donk->mPendingIsSpawning = 0;
  donk->Tick();
  EXPECT_FALSE(donk->mNeedsToHandleBecomingEmpty);
  EXPECT_TRUE(donk->mInvisible);
}

// Both systems loop and run for 10 s, so neither spawning nor the system can change here except
// through the requests.
TEST_F(ParticleSystemDonkTest, RequestsWhileAPassIsPendingWaitForTheNextTick)
{
  ZOParticleSystem* first = MakeSystem(10.0f, true, false);
  ZOParticleSystem* second = MakeSystem(10.0f, true, false);
  ZOParticleSystemDonk* donk = DonkOf(Spawn(first));
  ASSERT_TRUE(donk->IsSpawning());

  // As if queued on the ticker: the requests are only recorded.
  donk->SetPendingTick(true);
  donk->SetIsSpawning(0);
  donk->SetParticleSystem(second);
  EXPECT_TRUE(donk->IsSpawning());
  EXPECT_EQ(donk->mPendingIsSpawning, 0);
  EXPECT_EQ(donk->mParticleSystem, first);
  EXPECT_EQ(donk->mPendingParticleSystem, second);

  donk->SetPendingTick(false);
  // The tick applies both requests together. The new system does not turn spawning back on, and
  // the pending system is cleared so that it is not applied twice.
  donk->Tick();
  EXPECT_FALSE(donk->IsSpawning());
  EXPECT_EQ(donk->mParticleSystem, second);
  EXPECT_EQ(donk->mPendingParticleSystem, nullptr);

  // Without a pending pass both apply at once.
  donk->SetIsSpawning(1);
  EXPECT_TRUE(donk->IsSpawning());
  donk->SetParticleSystem(first);
  EXPECT_EQ(donk->mParticleSystem, first);
}

TEST_F(ParticleSystemDonkTest, TemplatesRefuseEverySpawningOperation)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  struct Case
  {
    const char* mName;
    // One signature for all operations lets a single loop run them; the lambdas capture nothing,
    // so they convert to plain function pointers. Those that need no system ignore the second
    // argument.
    void (*mCall)(ZOParticleSystemDonk*, ZOParticleSystem*);
  };
  const Case cases[] = {
      {"SetIsSpawning", [](ZOParticleSystemDonk* d, ZOParticleSystem*) { d->SetIsSpawning(1); }},
      {"ApplyIsSpawning", [](ZOParticleSystemDonk* d, ZOParticleSystem*) { d->ApplyIsSpawning(1); }},
      {"SwitchParticleSystem", [](ZOParticleSystemDonk* d, ZOParticleSystem* s) { d->SwitchParticleSystem(s); }},
      {"StopSpawning", [](ZOParticleSystemDonk* d, ZOParticleSystem*) { d->StopSpawning(); }},
  };
  for (const Case& c : cases)
  {
    ZOParticleSystemDonk* donk = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), nullptr);
    donk->SetFlags(EOF_IsTemplate);
    // Cleared for each case, so that a message left by an earlier operation cannot satisfy this
    // one. The failed check is recorded and execution goes on, which allows the spawning state to
    // be tested after it.
    sFatals().clear();
    c.mCall(donk, system);
    EXPECT_TRUE(Said(sFatals(), u"Failure: !IsTemplate() ")) << c.mName;
    EXPECT_FALSE(donk->IsSpawning()) << c.mName;
    donk->ClearFlags(EOF_IsTemplate);
  }
}

// Two ways of never emitting: a rate of 0 with no spurts, and a cap of 0 despite a rate of 10. The
// unit that MakeSystem provides comes first and serves as the working one.
TEST_F(ParticleSystemDonkTest, AUnitThatCanNeverEmitGetsNoUnitData)
{
  ZOParticleSystem* system = MakeSystem(10.0f, true, false);
  ZOParticleUnit* silent = ZFCreateObjectOfClass<ZOParticleUnit>(ZUID(), system);
  silent->mParticleSystem = system;
  silent->mMaxParticleCount = 10;
  silent->mParticlesPerSecond = 0.0f;
  system->mParticleUnits.Append(silent);
  ZOParticleUnit* capped = ZFCreateObjectOfClass<ZOParticleUnit>(ZUID(), system);
  capped->mParticleSystem = system;
  capped->mMaxParticleCount = 0;
  capped->mParticlesPerSecond = 10.0f;
  system->mParticleUnits.Append(capped);

  ZOParticleSystemDonk* donk = DonkOf(Spawn(system));
  const ZUArray<ZUParticleUnitDataBase*>& unitData = donk->mParticleSystemData.mUnitData;
  // The array keeps one entry per unit, null for the silent ones, so that an index means the same
  // unit here and in mParticleUnits. Dropping the nulls would shift every later unit's data.
  ASSERT_EQ(unitData.GetLength(), 3);
  EXPECT_NE(unitData[0], nullptr);
  EXPECT_EQ(unitData[1], nullptr);
  EXPECT_EQ(unitData[2], nullptr);
  // Ticking has to step over the null entries and still run the working unit.
  TickFrames(donk, 2);
  EXPECT_GT(LiveCount(donk), 0);
  // No expectation follows: getting through the null entries without a crash is the check.
  donk->Draw(nullptr, nullptr, 0, 0xFFFFFFFF);
}

TEST_F(ParticleSystemDonkTest, AFinishedEffectHidesAndThenGoesWhereItsFlagsSay)
{
  enum Outcome
  {
    kHiddenOnly,
    kOwnerDestroyed,
    kPooled,
    kGarbage,
  };
  struct Case
  {
    const char* mName;
    bool mSelfDestruct;
    bool mIsMainDonk;
    bool mShouldPool;
    Outcome mOutcome;
  };
  // The flags are decided in order: without self-destruct the donk only hides; a main donk takes
  // its entity with it; any other donk leaves the entity and goes to the pool or to garbage.
  const Case cases[] = {
      {"kept", false, true, false, kHiddenOnly},
      {"main donk", true, true, false, kOwnerDestroyed},
      {"pooled extra donk", true, false, true, kPooled},
      {"unpooled extra donk", true, false, false, kGarbage},
  };
  for (const Case& c : cases)
  {
    ZOParticleSystem* system = MakeSystem(1.0f, false, false);
    ZEParticleSystemEntity* entity = Spawn(system);
    ZOParticleSystemDonk* donk = DonkOf(entity);
    // The entity already has its main donk, so a second effect spawned on it is an extra one. Its
    // pooling flag is then set by hand for the case.
    if (!c.mIsMainDonk)
    {
      donk = system->SpawnOnEntity(entity, entity->mLocation, ZCEulerRot(0, 0, 0), false);
      ASSERT_NE(donk, nullptr);
      donk->mShouldPool = c.mShouldPool ? 1 : 0;
    }
    donk->mSelfDestructWhenEmpty = c.mSelfDestruct ? 1 : 0;
    // Called directly, so a case does not have to wait for its particles to die.
    donk->HandleBecameEmpty();
    EXPECT_TRUE(donk->mInvisible) << c.mName;
    // Each state is compared with the one outcome it belongs to, so a case also fails if the donk
    // ends up in a second state as well.
    EXPECT_EQ(entity->IsAnyFlags(EOF_IsDestroyed) != 0, c.mOutcome == kOwnerDestroyed) << c.mName;
    // Destroying the owner does not detach the donk: it is still in the entity's list, as when it
    // is only hidden.
    const bool stillAttached = entity->mVisibleDonks.Find(donk) >= 0;
    EXPECT_EQ(stillAttached, c.mOutcome == kHiddenOnly || c.mOutcome == kOwnerDestroyed) << c.mName;
    EXPECT_EQ(donk->IsAnyFlags(EOF_IsPooled) != 0, c.mOutcome == kPooled) << c.mName;
    EXPECT_EQ(donk->IsAnyFlags(EOF_IsGarbage) != 0, c.mOutcome == kGarbage) << c.mName;
  }
}

TEST_F(ParticleSystemDonkTest, TheTickSwitchAndAnInvisibleOwnerStopTheTick)
{
  struct Case
  {
    const char* mName;
    bool mTickParticles;
    bool mTickOnlyWhenVisible;
    bool mOwnerInvisible;
    bool mTicks;
  };
  // The owner's visibility counts only when the donk asks for it: a hidden owner stops the tick in
  // the third case but not in the last.
  const Case cases[] = {
      {"plain", true, false, false, true},
      {"switch off", false, false, false, false},
      {"visible only, owner hidden", true, true, true, false},
      {"visible only, owner shown", true, true, false, true},
      {"owner hidden, not asked", true, false, true, true},
  };
  for (const Case& c : cases)
  {
    ZEParticleSystemEntity* entity = Spawn(MakeSystem(10.0f, false, false));
    ZOParticleSystemDonk* donk = DonkOf(entity);
    gTickParticles = c.mTickParticles ? 1 : 0;
    donk->mTickOnlyWhenVisible = c.mTickOnlyWhenVisible ? 1 : 0;
    entity->mInvisible = c.mOwnerInvisible ? 1 : 0;
    donk->Tick();
    // Two signs of a tick that ran: particles were born, and the cycle moved below its starting 10
    // s. A tick that is stopped must do neither.
    EXPECT_EQ(LiveCount(donk) > 0, c.mTicks) << c.mName;
    EXPECT_EQ(donk->mCurTimeRemaining < 10.0f, c.mTicks) << c.mName;
  }
  // The switch is a global, so it gets a known value before the command is tried. The second
  // command brings it back to 1, and later tests find particles ticking.
  gTickParticles = 1;
  // The console word flips the switch and says it took the line.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"TOGGLEPARTICLETICK"), 1);
  EXPECT_EQ(gTickParticles, 0);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"TOGGLEPARTICLETICK"), 1);
  EXPECT_EQ(gTickParticles, 1);
}

TEST_F(ParticleSystemDonkTest, TheToggleOperationTurnsTheEffectOnOffOrOver)
{
  ZOSOToggleEntity* toggle = ZFCreateObjectOfClass<ZOSOToggleEntity>(ZUID(), nullptr);
  struct Case
  {
    int32 mState;
    bool mSpawningBefore;
    bool mSpawningAfter;
  };
  // On and Off are tried from the opposite state, so each has to change something, and Toggle is
  // tried both ways. The value 7 is none of the named states, and it too stops a running effect.
  const Case cases[] = {{ETEK_On, false, true}, {ETEK_Toggle, false, true}, {ETEK_Toggle, true, false},
                        {ETEK_Off, true, false}, {7, true, false}};
  for (const Case& c : cases)
  {
    ZEParticleSystemEntity* entity = Spawn(MakeSystem(10.0f, true, false));
    ZOParticleSystemDonk* donk = DonkOf(entity);
    // A spawned effect already emits, so the starting state is set explicitly; otherwise the cases
    // that begin stopped would not test a change.
    donk->SetIsSpawning(c.mSpawningBefore ? 1 : 0);
    entity->HandleStrudelOperation(toggle, c.mState, nullptr);
    EXPECT_EQ(donk->IsSpawning(), c.mSpawningAfter) << c.mState << " " << c.mSpawningBefore;
  }
}

TEST_F(ParticleSystemDonkTest, SpawningAnEffectPlacesItMovingAndWarnsAtTheOrigin)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  // The capture has to exist before the spawn, because the warning is logged during that call.
  ZTestLogCapture log;
  ZEParticleSystemEntity* entity =
      SpawnParticleSystem(system, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), false, ZCVector3(1.0f, 2.0f, 3.0f));
  ASSERT_NE(entity, nullptr);
  EXPECT_TRUE(Said(log.Lines(), u"HOT TAMALE!"));
  EXPECT_TRUE(entity->mVelocity == ZCVector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(entity->mMovementType, 0);
  EXPECT_EQ(entity->mSector, mSpawnSector);
  ZOParticleSystemDonk* donk = DonkOf(entity);
  ASSERT_NE(donk, nullptr);
  EXPECT_EQ(donk->mParticleSystem, system);
  EXPECT_TRUE(donk->IsSpawning());
  EXPECT_FALSE(donk->mInvisible);
  EXPECT_TRUE(donk->IsInWorld());
  // The local box is a cube of the system's radius.
  EXPECT_FLOAT_EQ(donk->GetLocalBoundingBox().mMax.mX, 4.0f);
  // The radius of 4 is the half-size of the box, which reaches from -4 to 4 on an axis.
  EXPECT_FLOAT_EQ(donk->GetLocalBoundingBox().mMin.mZ, -4.0f);

  // Far from every local camera a pooled effect is not made; an unpooled one is.
  const ZCVector3 far(0.0f, 1001.0f, 0.0f);
  EXPECT_EQ(SpawnParticleSystem(system, far, ZCEulerRot(0, 0, 0), true, ZCVector3(0.0f, 0.0f, 0.0f)), nullptr);
  EXPECT_EQ(system->SpawnOnEntity(entity, far, ZCEulerRot(0, 0, 0), true), nullptr);
  // Same system and same place as the refused call; only the pooling argument differs.
  EXPECT_NE(SpawnParticleSystem(system, far, ZCEulerRot(0, 0, 0), false, ZCVector3(0.0f, 0.0f, 0.0f)), nullptr);
}

TEST_F(ParticleSystemDonkTest, AnEffectOnAnEntityShowsAtItsOwnSize)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  ZEEntity* ship = mEntities[1];
  ship->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
  // The position is given in world space. The ship stands at x = 10 with scale 2, so the donk's
  // local x becomes (14 - 10) / 2 = 2 and its local scale 1 / 2 = 0.5.
  ZOParticleSystemDonk* donk = system->SpawnOnEntity(ship, ZCVector3(14.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), false);
  ASSERT_NE(donk, nullptr);
  EXPECT_EQ(donk->mOwner, ship);
  EXPECT_NE(ship->mVisibleDonks.Find(donk), -1);
  donk->Tick();
  EXPECT_TRUE(donk->IsSpawning());
  EXPECT_NEAR(donk->mScale.mX, 0.5f, 1e-5f);
  EXPECT_NEAR(donk->mLocation.mX, 2.0f, 1e-5f);
  // Its world transform puts it where it was asked for, at scale 1.
  EXPECT_NEAR(donk->mObjectToWorld.GetTranslation().mX, 14.0f, 1e-4f);
  // The way back: 10 + 2 x 2 = 14, and 2 x 0.5 = 1. Without the inverse scale the effect would
  // show at twice its size.
  EXPECT_NEAR(donk->mObjectToWorld.GetScale().mX, 1.0f, 1e-4f);
}

TEST_F(ParticleSystemDonkTest, AddedUnitsTakeTheDefaultMaterialAndAHundredParticles)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  ZOParticleUnitBase* unit = system->AddUnit(ZOParticleUnit::sClass);
  ASSERT_NE(unit, nullptr);
  // The system already holds the unit from MakeSystem; the new one goes to the end, so existing
  // indices stay valid.
  EXPECT_EQ(system->mParticleUnits.GetLast(), unit);
  EXPECT_EQ(unit->mParticleSystem, system);
  EXPECT_EQ(unit->mMaxParticleCount, 100);
  EXPECT_EQ(unit->mMaterial, ZFFindOrLoadObject(u"ZarnithObjects.DefaultParticleMaterial"));
  // An entity class is not a particle unit class, so nothing is made and null comes back.
  EXPECT_EQ(system->AddUnit(ZEEntity::sClass), nullptr);
}

TEST_F(ParticleSystemDonkTest, UserFunctionParamsAreFoundByIdOrAppended)
{
  ZOParticleSystemDonk* donk = DonkOf(Spawn(MakeSystem(1.0f, false, false)));
  const ZUID team(u"teamColor", 1);
  const ZUID thrust(u"thrust", 1);
  donk->SetUserFunctionParam(team, ZCVector4(1.0f, 2.0f, 3.0f, 4.0f));
  donk->SetUserFunctionParam(thrust, ZCFloatColor(0.5f, 0.5f, 0.5f, 1.0f));
  // The same id a second time overwrites the stored value in place, so the length stays at 2 and
  // the first entry now reads 9.
  ZCUserFunctionParam* again = donk->SetUserFunctionParam(team, ZCVector4(9.0f, 9.0f, 9.0f, 9.0f));
  ASSERT_EQ(donk->mUserFunctionParams.GetLength(), 2);
  // The returned pointer leads into the array itself. It is compared before the next parameter is
  // added, because an append may move the elements and leave it stale.
  EXPECT_EQ(again, &donk->mUserFunctionParams[0]);
  EXPECT_FLOAT_EQ(donk->mUserFunctionParams[0].mFloats.mX, 9.0f);
  ZCUserFunctionParam* added = donk->FindOrAddUserFunctionParam(ZUID(u"endPoint", 1));
  EXPECT_EQ(donk->mUserFunctionParams.GetLength(), 3);
  // An id not seen before gets a new entry whose value starts at zero, so a caller may read it
  // before setting it.
  EXPECT_FLOAT_EQ(added->mFloats.mW, 0.0f);
}
