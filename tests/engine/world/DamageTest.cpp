// Damage and death: who may be hurt and how much, the lethal blow softened first, the death
// fragment's launch, spin and impacts, the hand-over of burning particle systems to the one
// holder, and the console words that hurt the local player.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/particles/Particles.h"
#include "engine/render/RenderView.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Damage.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/math/IntersectionTests.h"
#include "tests/common/MathMatchers.h"
#include "tests/engine/world/GameWorldFixture.h"

// An entity whose shield takes sShield off a lethal blow, counting the calls (statics: a code
// class has no room for members the data does not list).
#define ZTSHIELDEDENTITY_MEMBERS(X)

class ZTShieldedEntity : public ZEEntity
{
public:
  // The amount is passed by reference, so what remains after the subtraction is what TakeDamage
  // carries on with. With 10 health, a blow of 12 and a shield of 5, the override leaves 7 and the
  // entity ends on 3.
  void ModifyLethalDamage(float& ioAmount) override
  {
    ++sLethalCalls;
    ioAmount -= sShield;
  }
  // Shared by all instances and kept from one blow to the next, so a test has to set both statics
  // before each blow it measures.
  static float sShield;
  static int sLethalCalls;
  ZREFL_REFLECTED_CLASS(ZTShieldedEntity)
};
ZREFL_DEFINE_CLASS(ZTShieldedEntity, ZTSHIELDEDENTITY_MEMBERS)
float ZTShieldedEntity::sShield = 0.0f;
int ZTShieldedEntity::sLethalCalls = 0;

namespace
{
// The check compares against the root class instead of using a plain flag. Repeated calls under
// the same ZOObject::sClass do nothing, but if the class system comes up again with a new root,
// the class is registered afresh beneath it.
void RegisterDamageClasses()
{
  static ZOClass* sBound = nullptr;
  if (sBound == ZOObject::sClass)
    return;
  sBound = ZOObject::sClass;
  ZFRegisterCodeClass<ZTShieldedEntity>(u"ZTShieldedEntity", ZEEntity::sClass);
}

class DamageTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function. Without this check the
    // code below would go on with a half-built world.
    if (HasFatalFailure())
      return;
    RegisterDamageClasses();
    // Both clocks are globals that outlive the test, so they are saved before being overwritten
    // and put back in TearDown.
    mSavedFrameTime = gFrameDeltaTime;
    mSavedGameTime = gGameTime;
    // A quarter of a second is exact in binary floating point, so spin and countdown sums come out
    // without rounding. A game time of 10 leaves room to place a spawn time in the past.
    gFrameDeltaTime = 0.25f;
    gGameTime = 10.0f;
    gParticleSpawnLog.Clear();
    // A fixed seed makes the random lives and velocities the same on each run.
    ZFSRand(1);
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedFrameTime;
    gGameTime = mSavedGameTime;
    gParticleSpawnLog.Clear();
    ZTGameWorldTest::TearDown();
  }

  // Without an argument the class is T's own. A class passed in must derive from T, because the
  // cast at the end is not checked at run time.
  template <class T = ZEEntity>
  T* Spawn(ZOClass* inClass = nullptr)
  {
    ZEEntity* entity = mUniverse->SpawnEntity(inClass ? inClass : T::sClass, ZCVector3(0.0f, 50.0f, 0.0f),
                                              ZCEulerRot(0, 0, 0), nullptr, nullptr);
    // The scale is written straight to the member, so the transforms have to be recomputed after
    // it. Otherwise the object-to-world matrix would still hold the old scale.
    entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    entity->UpdateTransforms();
    return static_cast<T*>(entity);
  }

  ZOAvatar* AvatarOfFaction(int32 inFaction)
  {
    ZOAvatar* avatar = MakeAvatar(false);
    avatar->mFaction = inFaction;
    return avatar;
  }

  float mSavedFrameTime = 0.0f;
  float mSavedGameTime = 0.0f;
};

// ---- TakeDamage ----------------------------------------------------------------------------------

struct DamageCase
{
  const char* mName;
  float mAmount;
  bool mDamageable;
  bool mFriendliesMayHurt;
  int32 mOwnFaction;    // 0: no avatar of its own
  int32 mSourceFaction; // -1: no source avatar
  bool mAlreadyDestroyed;
  // Each case starts from 10 health, so a blow of 4 that gets through leaves 6 and a refused one
  // leaves 10.
  float mExpectedHealth;
  bool mExpectDead;
};

// Each case uses a fresh entity, so no blow builds on an earlier one. A blow is refused as
// friendly when the entity has an avatar, the source has one of the same faction, and the
// friendlies flag is off; the rows drop these conditions one at a time. Health stops at 0: a blow
// of 25 against 10 gives 0, not -15.
TEST_F(DamageTest, TakeDamageFollowsItsRules)
{
  const DamageCase cases[] = {
      {"equal to health kills", 10.0f, true, false, 0, -1, false, 0.0f, true},
      {"more than health kills at 0", 25.0f, true, false, 0, -1, false, 0.0f, true},
      {"less than health", 4.0f, true, false, 0, -1, false, 6.0f, false},
      {"zero changes nothing", 0.0f, true, false, 0, -1, false, 10.0f, false},
      {"negative changes nothing", -5.0f, true, false, 0, -1, false, 10.0f, false},
      {"not damageable", 4.0f, false, false, 0, -1, false, 10.0f, false},
      {"friendly source", 4.0f, true, false, 1, 1, false, 10.0f, false},
      {"friendly source, friendlies may hurt", 4.0f, true, true, 1, 1, false, 6.0f, false},
      {"enemy source", 4.0f, true, false, 1, 2, false, 6.0f, false},
      {"null source is never friendly", 4.0f, true, false, 1, -1, false, 6.0f, false},
      {"source but no own avatar", 4.0f, true, false, 0, 1, false, 6.0f, false},
      {"destroyed", 4.0f, true, false, 0, -1, true, 10.0f, false},
  };
  for (const DamageCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZEEntity* entity = Spawn();
    entity->mHealth = 10.0f;
    entity->mIsDamageable = c.mDamageable;
    entity->mCanBeDamagedByFriendlies = c.mFriendliesMayHurt;
    if (c.mOwnFaction != 0)
      entity->mAvatar = AvatarOfFaction(c.mOwnFaction);
    // Here -1 stands for no source, while 0 in mOwnFaction stands for no avatar, so the two
    // columns are tested differently.
    ZOAvatar* source = c.mSourceFaction >= 0 ? AvatarOfFaction(c.mSourceFaction) : nullptr;
    if (c.mAlreadyDestroyed)
      entity->Destroy();
    entity->TakeDamage(c.mAmount, source);
    EXPECT_EQ(entity->mHealth, c.mExpectedHealth);
    // An entity destroyed beforehand carries the flag whatever the blow does, so for that row only
    // the unchanged health tells anything.
    if (!c.mAlreadyDestroyed)
    {
      EXPECT_EQ(entity->IsAnyFlags(EOF_IsDestroyed) != 0, c.mExpectDead);
    }
  }
}

// The shield is asked when the amount is greater than the health, not when it is equal. A blow of
// 10 against 10 therefore kills with no call, though a shield of 5 would have saved the entity. At
// 12 with a shield of 1, 11 is left, still more than 10, so the health goes to 0 after one call.
TEST_F(DamageTest, OnlyALethalBlowIsSoftenedAndASoftenedToNothingBlowStops)
{
  struct Case
  {
    float mAmount;
    float mShield;
    int mExpectedCalls;
    float mExpectedHealth;
    bool mExpectDead;
  };
  const Case cases[] = {
      {10.0f, 5.0f, 0, 0.0f, true},   // equal to the health: not more, so no shield
      {12.0f, 5.0f, 1, 3.0f, false},  // softened below the health
      {12.0f, 12.0f, 1, 10.0f, false}, // softened to nothing: nothing more happens
      {12.0f, 1.0f, 1, 0.0f, true},   // still lethal
  };
  for (const Case& c : cases)
  {
    ZTShieldedEntity* entity = Spawn<ZTShieldedEntity>();
    entity->mHealth = 10.0f;
    entity->mIsDamageable = 1;
    ZTShieldedEntity::sShield = c.mShield;
    ZTShieldedEntity::sLethalCalls = 0;
    entity->TakeDamage(c.mAmount, nullptr);
    EXPECT_EQ(ZTShieldedEntity::sLethalCalls, c.mExpectedCalls) << c.mAmount << " " << c.mShield;
    EXPECT_EQ(entity->mHealth, c.mExpectedHealth) << c.mAmount << " " << c.mShield;
    EXPECT_EQ(entity->IsAnyFlags(EOF_IsDestroyed) != 0, c.mExpectDead) << c.mAmount << " " << c.mShield;
  }
}

using DamageDeathTest = DamageTest;

// EXPECT_DEATH runs its block in a child process, so the switch to the client role never reaches
// this process and needs no undoing. The alias ends in DeathTest because googletest runs suites
// named that way before the others. The pattern is a regular expression, hence the escaped
// brackets.
TEST_F(DamageDeathTest, DamageOnAClientIsAProgrammingError)
{
  ZEEntity* entity = Spawn();
  entity->mIsDamageable = 1;
  entity->mHealth = 10.0f;
  EXPECT_DEATH(
      {
        mEngine->mNetPlayType = ENPT_Client;
        entity->TakeDamage(1.0f, nullptr);
      },
      "Failure: gZarnith->IsAuthority\\(\\) \n");
}

// ---- Console words ------------------------------------------------------------------------------

TEST_F(DamageTest, SuicideAndOuchHurtTheFirstLocalPlayerAndNothingWithoutOne)
{
  // Typed before any player exists: nothing happens, and nothing breaks.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SUICIDE"), 1);
  // The command returns 1 although there is nobody to hurt, so the return value does not tell
  // whether damage was done.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"ouch"), 1);

  ZOAvatar* avatar = AddLocalPlayer(0);
  ZOAvatarLogic* logic = ZFCreateObjectOfClass<ZOAvatarLogic>(ZUID(), nullptr);
  logic->mAvatar = avatar;
  avatar->mAvatarLogic = logic;
  ZEEntity* ship = Spawn();
  ship->mIsDamageable = 1;
  ship->mHealth = 150.0f;
  // The words hurt the avatar's main entity, so the ship has to be linked here before they are
  // typed.
  avatar->mMainEntity = ship;

  EXPECT_EQ(mUniverse->ExecuteCommand(u"OUCH"), 1);
  // OUCH takes 100, and 150 - 100 leaves 50. The starting health was picked above 100 so that this
  // blow is survived and the next word has something left to kill.
  EXPECT_EQ(ship->mHealth, 50.0f);
  EXPECT_FALSE(ship->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(mUniverse->ExecuteCommand(u"suicide"), 1);
  EXPECT_EQ(ship->mHealth, 0.0f);
  EXPECT_TRUE(ship->IsAnyFlags(EOF_IsDestroyed));
}

// ---- Death fragments ----------------------------------------------------------------------------

TEST_F(DamageTest, LaunchFrameHasForwardAlongTheDirectionAndTheWorldsUp)
{
  struct Case
  {
    ZCVector3 mDirection;
    ZCVector3 mForward;
  };
  // A zero direction has no length to divide by, so the frame falls back to +x. The other rows are
  // normalized: (1, 2, 2) has length 3 and gives thirds.
  const Case cases[] = {
      {ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)},
      {ZCVector3(3.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)},
      {ZCVector3(0.0f, 0.0f, 2.0f), ZCVector3(0.0f, 0.0f, 1.0f)},   // straight up: u is picked
      {ZCVector3(0.0f, 0.0f, -2.0f), ZCVector3(0.0f, 0.0f, -1.0f)},
      {ZCVector3(1.0f, 2.0f, 2.0f), ZCVector3(1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f)},
  };
  for (const Case& c : cases)
  {
    ZCVector3 forward;
    ZCVector3 side;
    ZCVector3 up;
    ZFGetFragmentLaunchFrame(c.mDirection, forward, side, up);
    EXPECT_TRUE(forward.IsAlmostEqual(c.mForward, 1e-5f)) << c.mDirection.mX << " " << c.mDirection.mY << " " << c.mDirection.mZ;
    EXPECT_NEAR(up.GetLength(), 1.0f, 1e-5f);
    // Up is the world's up, except straight up, where some unit vector across the direction stands in.
    if (forward.mZ == 1.0f)
    {
      EXPECT_NEAR(up.Dot(forward), 0.0f, 1e-5f);
    }
    else
    {
      EXPECT_TRUE(up == ZCVector3(0.0f, 0.0f, 1.0f));
    }
    // Side is the plain cross product and is not stretched to unit length. For (1, 2, 2) it is
    // (-2/3, 1/3, 0), about 0.75 long, so the sideways part of a launch shrinks as the direction
    // steepens.
    EXPECT_TRUE(side.IsAlmostEqual(up ^ forward, 1e-6f));
  }
  // Level directions keep the world's up as the frame's up.
  ZCVector3 forward;
  ZCVector3 side;
  ZCVector3 up;
  ZFGetFragmentLaunchFrame(ZCVector3(0.0f, 5.0f, 0.0f), forward, side, up);
  EXPECT_TRUE(up.IsAlmostEqual(ZCVector3(0.0f, 0.0f, 1.0f)));
  EXPECT_TRUE(side.IsAlmostEqual(ZCVector3(-1.0f, 0.0f, 0.0f)));
}

// The two middle pairs are the lower and upper bounds of spin and velocity. The velocity's x, y
// and z are read along forward, side and up, not along the world axes: 3 to the side becomes -3 in
// world x, which makes 100 - 3 = 97.
TEST_F(DamageTest, InitFragmentLaunchesInTheFrameWithLifeBetweenTheBounds)
{
  ZEDeathFragment* fragment = Spawn<ZEDeathFragment>();
  ZOParticleSystem* explosion = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), nullptr);
  ZCDeathFragment record;
  record.mExplosionEffect = explosion;
  // Equal bounds leave nothing to chance but the life.
  fragment->InitFragment(record, ZCVector3(0.0f, 2.0f, 0.0f), ZCVector3(0.5f, 1.0f, 2.0f),
                         ZCVector3(0.5f, 1.0f, 2.0f), ZCVector3(10.0f, 3.0f, 1.0f), ZCVector3(10.0f, 3.0f, 1.0f), 2.0f,
                         3.0f, ZCVector3(100.0f, 0.0f, 0.0f));
  EXPECT_EQ(fragment->mExplosionEffect, explosion);
  EXPECT_TRUE(fragment->mRotationsPerSecond == ZCVector3(0.5f, 1.0f, 2.0f));
  // f = +y, u = +z, s = u x f = -x: 10 f + 3 s + 1 u + base.
  EXPECT_TRUE(fragment->mVelocity.IsAlmostEqual(ZCVector3(97.0f, 10.0f, 1.0f), 1e-4f));
  // The lower bound can be drawn and the upper one cannot, which is why the second check is
  // strict.
  EXPECT_GE(fragment->mTimeToLive, 2.0f);
  EXPECT_LT(fragment->mTimeToLive, 3.0f);
  // HandleImpact measures the fragment's age from this stamp.
  EXPECT_EQ(fragment->mTimeSpawned, gGameTime);
}

TEST_F(DamageTest, FragmentSpinDropsFractionsOfAUnitEachFrame)
{
  struct Case
  {
    float mFrameTime;
    int mFrames;
    int32 mExpectedYaw;
  };
  // A turn is 65536 units. Half a turn a second over a quarter second is 8192 units, and four
  // frames make 32768. At 60 frames a second each frame loses 0.13 of a unit, so 60 frames give 60
  // * 546 = 32760, 8 short of the half turn.
  const Case cases[] = {
      {0.25f, 4, 32768},        // a quarter second is a whole number of units
      {1.0f / 60.0f, 60, 32760}, // 546.13 units a frame, 546 kept
  };
  for (const Case& c : cases)
  {
    ZEDeathFragment* fragment = Spawn<ZEDeathFragment>();
    fragment->mRotationsPerSecond = ZCVector3(0.0f, 0.5f, 0.0f);
    gFrameDeltaTime = c.mFrameTime;
    for (int i = 0; i < c.mFrames; ++i)
      fragment->Tick();
    EXPECT_EQ(fragment->mRotation.mYaw, c.mExpectedYaw) << c.mFrameTime;
    EXPECT_EQ(fragment->mRotation.mPitch, 0);
    EXPECT_EQ(fragment->mRotation.mRoll, 0);
  }
}

TEST_F(DamageTest, FragmentEndsOnSolidImpactOnlyAfterAFifthOfASecond)
{
  struct Case
  {
    float mAge;
    bool mOtherBlocks;
    bool mExpectEnd;
  };
  const Case cases[] = {{0.1f, true, false}, {0.2f, true, false}, {0.3f, true, true}, {0.3f, false, false}};
  for (const Case& c : cases)
  {
    ZEDeathFragment* fragment = Spawn<ZEDeathFragment>();
    ZEEntity* other = Spawn();
    other->mCanBlock = c.mOtherBlocks;
    fragment->mTimeToLive = 5.0f;
    // The age is made by moving the spawn time back from the current game time, so no ticking is
    // needed and the life of 5 seconds stays untouched until the impact.
    fragment->mTimeSpawned = gGameTime - c.mAge;
    fragment->HandleImpact(other, nullptr);
    // The impact ends a fragment by cutting its life to 0.001. The value is assigned and not
    // counted down, so an exact comparison works.
    EXPECT_EQ(fragment->mTimeToLive == 0.001f, c.mExpectEnd) << c.mAge << " " << c.mOtherBlocks;
  }
}

// ---- Effects through the particle pool -----------------------------------------------------------

class EffectTest : public DamageTest
{
protected:
  void SetUp() override
  {
    DamageTest::SetUp();
    if (HasFatalFailure())
      return;
    AddLocalPlayer(0);
    mBrain = mUniverse->GetLocalPlayerBrain(0);
    ASSERT_NE(mBrain, nullptr);
    mCamera.mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    // The brain keeps a bare pointer to a member of this fixture. TearDown clears it before the
    // base teardown, since the camera dies with the fixture.
    mBrain->mCameraView = &mCamera;
  }
  void TearDown() override
  {
    // The brain is null when SetUp stopped early, and TearDown still runs then.
    if (mBrain)
      mBrain->mCameraView = nullptr;
    DamageTest::TearDown();
  }
  ZUCameraView mCamera;
  ZOLocalBrain* mBrain = nullptr;
};

TEST_F(EffectTest, PooledEffectsAreMadeOnlyNearALocalCamera)
{
  ZOParticleSystem* system = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), nullptr);
  struct Case
  {
    ZCVector3 mLocation;
    bool mFromPool;
    bool mExpectMade;
  };
  // The limit lies between 999 and 1001 units from the camera at the origin. It applies to pooled
  // effects; the last row repeats the refused place without the pool and is made.
  const Case cases[] = {{ZCVector3(999.0f, 0.0f, 0.0f), true, true},
                        {ZCVector3(0.0f, 1001.0f, 0.0f), true, false},
                        {ZCVector3(0.0f, 1001.0f, 0.0f), false, true}};
  for (const Case& c : cases)
  {
    gParticleSpawnLog.Clear();
    SpawnParticleSystem(system, c.mLocation, ZCEulerRot(0, 0, 0), c.mFromPool, ZCVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(gParticleSpawnLog.GetLength(), c.mExpectMade ? 1 : 0) << c.mLocation.mY;
  }
  gParticleSpawnLog.Clear();
  EXPECT_EQ(SpawnParticleSystem(nullptr, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), false,
                                  ZCVector3(0.0f, 0.0f, 0.0f)),
            nullptr);
  EXPECT_EQ(gParticleSpawnLog.GetLength(), 0);
}

TEST_F(EffectTest, FragmentExplodesWhereItEndsCarryingItsVelocity)
{
  ZEDeathFragment* fragment = Spawn<ZEDeathFragment>();
  fragment->mLocation = ZCVector3(10.0f, 20.0f, 0.0f);
  fragment->mVelocity = ZCVector3(3.0f, 0.0f, 0.0f);
  fragment->mExplosionEffect = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), nullptr);
  fragment->Destroy();
  // The later lines read entry 0, so a missing effect has to stop the test here. The effect is
  // pooled and would not be made without the camera that SetUp places within range.
  ASSERT_EQ(gParticleSpawnLog.GetLength(), 1);
  EXPECT_EQ(gParticleSpawnLog[0].mTemplate, fragment->mExplosionEffect);
  EXPECT_TRUE(gParticleSpawnLog[0].mLocation == fragment->mLocation);
  EXPECT_TRUE(gParticleSpawnLog[0].mVelocity == fragment->mVelocity);
  EXPECT_TRUE(gParticleSpawnLog[0].mFromPool);
}

TEST_F(EffectTest, HitEffectTurnsTheXAxisOntoTheHitNormal)
{
  ZEDestructibleRigidMeshEntity* entity = Spawn<ZEDestructibleRigidMeshEntity>();
  entity->mFaction = 1;
  entity->mOnHitParticleSystem = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), nullptr);
  ZCHitRecord hit = {};
  hit.mLocation = ZCVector3(1.0f, 50.0f, 2.0f);
  hit.mNormal = ZCVector3(0.0f, 0.0f, 1.0f);
  entity->HandleHit(&hit, 0, nullptr);
  ASSERT_EQ(gParticleSpawnLog.GetLength(), 1);
  EXPECT_TRUE(gParticleSpawnLog[0].mLocation == hit.mLocation);
  // A hit effect stays where it was struck, unlike a fragment's explosion, which inherits
  // velocity.
  EXPECT_TRUE(gParticleSpawnLog[0].mVelocity.IsZero());
  const ZCVector3 turned = ZCMatrix(gParticleSpawnLog[0].mRotation).TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f));
  // The rotation is kept in whole units of 1/65536 turn, about 0.0001 radian, so the turned axis
  // misses the normal slightly and the tolerance is looser than elsewhere.
  EXPECT_TRUE(turned.IsAlmostEqual(hit.mNormal, 1e-3f));
}

// ---- Particle systems outliving their entity -------------------------------------------------------

class ExportTest : public DamageTest
{
protected:
  // An entity at (5, 0, 0) turned by a quarter yaw, with one particle donk at (1, 0, 0) playing.
  ZEEntity* DyingWithEffect(ZOParticleSystemDonk** outDonk, bool inSpawning = true)
  {
    ZEEntity* entity = Spawn();
    entity->mLocation = ZCVector3(5.0f, 0.0f, 0.0f);
    entity->mRotation = ZCEulerRot(0, 16384, 0);
    entity->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
    entity->mExportParticleSystemsAfterDeath = 1;
    // Place, turn and scale must be set before this call, because the export places the donk
    // through the matrix computed here.
    entity->UpdateTransforms();
    ZOParticleSystemDonk* donk = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), entity);
    donk->mLocation = ZCVector3(1.0f, 0.0f, 0.0f);
    // This flag and the next are switched on so that the test can see the export switch them off.
    donk->mSelfDestructWhenEmpty = 1;
    donk->mIsMovementColliding = 1;
    donk->SetParticleSystem(ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), nullptr));
    donk->SetIsSpawning(inSpawning);
    entity->AddVisibleDonk(donk);
    *outDonk = donk;
    return entity;
  }
};

TEST_F(ExportTest, ALiveParticleDonkMovesToTheOneHolderInWorldSpace)
{
  ZOParticleSystemDonk* first = nullptr;
  ZEEntity* entity = DyingWithEffect(&first);
  // Worked out before Destroy, because the export overwrites the donk's local position with the
  // world one.
  const ZCVector3 whereItBurns = entity->mObjectToWorld.TransformPoint(first->mLocation);
  entity->Destroy();
  ZOObject* holderObject = mUniverse->mDyingParticleSystemsStorage;
  ASSERT_NE(holderObject, nullptr);
  ASSERT_TRUE(holderObject->IsOfClass(ZEDyingParticleSystems::sClass));
  ZEDyingParticleSystems* holder = static_cast<ZEDyingParticleSystems*>(holderObject);
  EXPECT_EQ(first->mOwner, holder);
  EXPECT_EQ(first->mLocalContainer, holder);
  EXPECT_FALSE(entity->mVisibleDonks.Contains(first));
  ASSERT_EQ(holder->mVisibleDonks.GetLength(), 1);
  EXPECT_EQ(holder->mVisibleDonks[0], first);
  // The deadline is a moment in game time, not a remaining duration, and it sits at the same index
  // as its donk in mVisibleDonks.
  EXPECT_EQ(holder->mDyingTimes[0], holder->mDyingDuration + gGameTime);
  // (1, 0, 0) scaled by 2 and turned a quarter about z, from (5, 0, 0): two units across x.
  EXPECT_TRUE(first->mLocation == whereItBurns);
  EXPECT_NEAR(first->mLocation.mX, 5.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(first->mLocation.mY), 2.0f, 1e-4f);
  EXPECT_EQ(first->mRotation.mYaw, 16384);
  EXPECT_TRUE(first->mScale == ZCVector3(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(first->mSelfDestructWhenEmpty, 0);
  EXPECT_EQ(first->mIsMovementColliding, 0);
  // The skip flags follow the member and the new owner at once.
  EXPECT_NE(first->mSkipFlags & EDSF_NotMovementColliding, 0u);
  EXPECT_FALSE(first->IsSpawning());

  // A second death reuses the holder; a finished donk stays with its entity.
  ZOParticleSystemDonk* second = nullptr;
  ZEEntity* other = DyingWithEffect(&second);
  ZOParticleSystemDonk* finished = nullptr;
  ZEEntity* quiet = DyingWithEffect(&finished, false);
  // Its effect has died out.
  finished->mParticleSystemData.mIsEmpty = 1;
  other->Destroy();
  quiet->Destroy();
  EXPECT_EQ(mUniverse->mDyingParticleSystemsStorage, holder);
  EXPECT_EQ(holder->mVisibleDonks.GetLength(), 2);
  EXPECT_EQ(finished->mOwner, quiet);
  EXPECT_TRUE(quiet->mVisibleDonks.Contains(finished));

  // Their systems have no units: one tick of a donk that no longer spawns finds it empty, and
  // the holder lets it go.
  first->Tick();
  second->Tick();
  holder->Tick();
  EXPECT_EQ(holder->mVisibleDonks.GetLength(), 0);
  EXPECT_EQ(holder->mDyingTimes.GetLength(), 0);
  EXPECT_EQ(first->mOwner, nullptr);
  EXPECT_FALSE(first->IsInWorld());
}

TEST_F(ExportTest, HolderDropsADonkOnlyWhenFinishedOrPastItsTime)
{
  ZOParticleSystemDonk* donk = nullptr;
  DyingWithEffect(&donk)->Destroy();
  ZEDyingParticleSystems* holder = static_cast<ZEDyingParticleSystems*>(mUniverse->mDyingParticleSystemsStorage);
  // Kept burning (as a simulation would while particles live): it stays until its time passes.
  donk->SetIsSpawning(1);
  // The deadline is 11. The tick at 10 keeps the donk, and the tick at 12 drops it even though it
  // is still spawning.
  holder->mDyingTimes[0] = gGameTime + 1.0f;
  holder->Tick();
  EXPECT_EQ(holder->mVisibleDonks.GetLength(), 1);
  gGameTime += 2.0f;
  holder->Tick();
  EXPECT_EQ(holder->mVisibleDonks.GetLength(), 0);
}

TEST_F(ExportTest, AFragmentForgetsItsAttachedDonkWhenItIsExported)
{
  ZEDeathFragment* fragment = Spawn<ZEDeathFragment>();
  fragment->mExportParticleSystemsAfterDeath = 1;
  ZOParticleSystemDonk* trail = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), fragment);
  fragment->AddVisibleDonk(trail);
  fragment->mAttachedParticleDonk = trail;
  ZCDeathFragment record;
  record.mAttachedEffect = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), nullptr);
  // InitFragment does not make a donk: it hands the record's attached effect to the one already
  // linked and starts it spawning.
  fragment->InitFragment(record, ZCVector3(1.0f, 0.0f, 0.0f), ZCVector3(0, 0, 0), ZCVector3(0, 0, 0),
                         ZCVector3(0, 0, 0), ZCVector3(0, 0, 0), 1.0f, 1.0f, ZCVector3(0, 0, 0));
  EXPECT_EQ(trail->mParticleSystem, record.mAttachedEffect);
  EXPECT_TRUE(trail->IsSpawning());
  fragment->Destroy();
  // The donk now belongs to another owner, so a pointer left here would let the fragment reach
  // into an object it no longer holds.
  EXPECT_EQ(fragment->mAttachedParticleDonk, nullptr);
  EXPECT_NE(trail->mOwner, fragment);
}
}  // namespace
