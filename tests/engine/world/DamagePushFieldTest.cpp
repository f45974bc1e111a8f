// The damage entity (periodic and on-impact damage that spares one faction) and the push field
// (each touching mover's velocity driven toward the push velocity with limited acceleration).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/world/Avatar.h"
#include "engine/world/JointEntities.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
class DamagePushFieldTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mSavedFrameTime = gFrameDeltaTime;
    mSavedGameTime = gGameTime;
    gFrameDeltaTime = 0.1f;
    gGameTime = 10.0f;
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedFrameTime;
    gGameTime = mSavedGameTime;
    ZTGameWorldTest::TearDown();
  }

  template <class T>
  T* Spawn(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    ZEEntity* entity = mUniverse->SpawnEntity(T::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    entity->UpdateTransforms();
    return static_cast<T*>(entity);
  }
  // A damageable entity with 100 health touching inToucher; inFaction 0: no avatar.
  ZEEntity* Victim(ZEEntity* inToucher, int32 inFaction)
  {
    ZEEntity* victim = Spawn<ZEEntity>(ZCVector3(0.0f, 0.0f, 0.0f));
    victim->mHealth = 100.0f;
    victim->mIsDamageable = 1;
    if (inFaction != 0)
    {
      victim->mAvatar = MakeAvatar(false);
      victim->mAvatar->mFaction = inFaction;
    }
    Touch(inToucher, victim);
    return victim;
  }
  static void Touch(ZEEntity* inA, ZEEntity* inB)
  {
    inA->mCollidingEntities.Append(inB);
    inB->mCollidingEntities.Append(inA);
  }

  float mSavedFrameTime = 0.0f;
  float mSavedGameTime = 0.0f;
};

// Damage when the last periodic damage plus the interval lies strictly before the game clock.
TEST_F(DamagePushFieldTest, PeriodicDamageIsDueOnlyStrictlyAfterTheInterval)
{
  struct Case
  {
    const char* mName;
    float mPrevious;
    float mInterval;
    float mGameTime;
    float mExpectedHealth;
    float mExpectedPrevious;
  } const cases[] = {
      {"due", 8.0f, 1.0f, 10.0f, 90.0f, 10.0f},
      {"exactly at the interval", 9.0f, 1.0f, 10.0f, 100.0f, 9.0f},
      {"not yet", 9.5f, 1.0f, 10.0f, 100.0f, 9.5f},
      {"no interval, clock moved", 10.0f, 0.0f, 10.1f, 90.0f, 10.1f},
      {"no interval, clock still (paused)", 10.0f, 0.0f, 10.0f, 100.0f, 10.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    auto* damage = Spawn<ZEDamageEntity>();
    damage->mDamage = 10.0f;
    damage->mPreviousDamageTime = c.mPrevious;
    damage->mSecondsBetweenDamage = c.mInterval;
    ZEEntity* victim = Victim(damage, 0);
    gGameTime = c.mGameTime;
    damage->Tick();
    EXPECT_EQ(victim->mHealth, c.mExpectedHealth);
    EXPECT_EQ(damage->mPreviousDamageTime, c.mExpectedPrevious);
  }
}

// Once per second of game time, whatever the frames; one faction spared; entities without
// avatar always hurt; the entity neither moves nor expires.
TEST_F(DamagePushFieldTest, OncePerSecondSparingOneFactionAndNeverMoving)
{
  auto* damage = Spawn<ZEDamageEntity>(ZCVector3(1.0f, 2.0f, 3.0f));
  damage->mDamage = 5.0f;
  damage->mSecondsBetweenDamage = 1.0f;
  damage->mPreviousDamageTime = 10.0f;
  damage->mFactionToNotHurt = 2;
  damage->mVelocity = ZCVector3(50.0f, 0.0f, 0.0f);
  damage->mEverMoves = 1;
  damage->mTimeToLive = 0.05f;
  ZEEntity* enemy = Victim(damage, 1);
  ZEEntity* friendOfField = Victim(damage, 2);
  ZEEntity* noAvatar = Victim(damage, 0);

  for (int frame = 0; frame < 30; ++frame)  // 3 seconds in frames of 0.1
  {
    gGameTime += 0.1f;
    damage->Tick();
  }
  EXPECT_EQ(enemy->mHealth, 85.0f);
  EXPECT_EQ(noAvatar->mHealth, 85.0f);
  EXPECT_EQ(friendOfField->mHealth, 100.0f);
  // Paused: the game clock stands, nothing more.
  for (int frame = 0; frame < 30; ++frame)
    damage->Tick();
  EXPECT_EQ(enemy->mHealth, 85.0f);
  EXPECT_EQ(damage->mLocation.mX, 1.0f);
  EXPECT_FALSE(damage->IsAnyFlags(EOF_IsDestroyed));
}

// Every touching entity is hurt even when the damage kills some of them on the way.
TEST_F(DamagePushFieldTest, EntitiesThatDieOfTheDamageDoNotSpareTheOthers)
{
  auto* damage = Spawn<ZEDamageEntity>();
  damage->mDamage = 200.0f;
  damage->mSecondsBetweenDamage = 0.0f;
  damage->mPreviousDamageTime = 0.0f;
  ZEEntity* victims[3] = {Victim(damage, 0), Victim(damage, 1), Victim(damage, 0)};
  damage->Tick();
  for (ZEEntity* victim : victims)
    EXPECT_TRUE(victim->IsAnyFlags(EOF_IsDestroyed));
}

TEST_F(DamagePushFieldTest, ImpactHurtsOnlyWhenImmediateDamageIsSet)
{
  struct Case
  {
    const char* mName;
    ZPBool mImmediate;
    int32 mFaction;
    float mExpectedHealth;
  } const cases[] = {
      {"immediate", 1, 1, 75.0f},
      {"not immediate", 0, 1, 100.0f},
      {"immediate, spared faction", 1, 3, 100.0f},
      {"immediate, no avatar", 1, 0, 75.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    auto* damage = Spawn<ZEDamageEntity>();
    damage->mDamage = 25.0f;
    damage->mShouldDoDamageImmediately = c.mImmediate;
    damage->mFactionToNotHurt = 3;
    ZEEntity* other = Victim(damage, c.mFaction);
    damage->HandleImpact(other, nullptr);
    EXPECT_EQ(other->mHealth, c.mExpectedHealth);
    damage->OnCollisionEnded(other);
    EXPECT_EQ(other->mHealth, c.mExpectedHealth);
  }
}

// mMaxAccel 10 with frames of 0.1 s: at most 1 unit per second per frame toward the push
// velocity, exactly onto it when closer; what cannot move or cannot be blocked is left alone; a
// step that is not positive changes nothing (never a NaN).
TEST_F(DamagePushFieldTest, PushFieldDrivesTouchingMoversTowardThePushVelocity)
{
  const float kNaN = std::nanf("");
  struct Case
  {
    const char* mName;
    float mMaxAccel;
    ZCVector3 mVelocity;
    ZPBool mEverMoves;
    ZPBool mCanNotBeBlocked;
    ZCVector3 mExpected;
  } const cases[] = {
      {"far: one step along the difference", 10.0f, ZCVector3(0.0f, 0.0f, 0.0f), 1, 0, ZCVector3(0.6f, 0.8f, 0.0f)},
      {"close: exactly the push velocity", 10.0f, ZCVector3(2.5f, 4.5f, 0.0f), 1, 0, ZCVector3(3.0f, 4.0f, 0.0f)},
      {"at the push velocity", 10.0f, ZCVector3(3.0f, 4.0f, 0.0f), 1, 0, ZCVector3(3.0f, 4.0f, 0.0f)},
      {"never moves", 10.0f, ZCVector3(0.0f, 0.0f, 0.0f), 0, 0, ZCVector3(0.0f, 0.0f, 0.0f)},
      {"cannot be blocked", 10.0f, ZCVector3(0.0f, 0.0f, 0.0f), 1, 1, ZCVector3(0.0f, 0.0f, 0.0f)},
      {"negative accel at the push velocity", -10.0f, ZCVector3(3.0f, 4.0f, 0.0f), 1, 0, ZCVector3(3.0f, 4.0f, 0.0f)},
      {"negative accel elsewhere", -10.0f, ZCVector3(0.0f, 0.0f, 0.0f), 1, 0, ZCVector3(0.0f, 0.0f, 0.0f)},
      {"no accel", 0.0f, ZCVector3(0.0f, 0.0f, 0.0f), 1, 0, ZCVector3(0.0f, 0.0f, 0.0f)},
      {"accel not a number", kNaN, ZCVector3(0.0f, 0.0f, 0.0f), 1, 0, ZCVector3(0.0f, 0.0f, 0.0f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    auto* field = Spawn<ZEPushField>();
    field->mPushVelocity = ZCVector3(3.0f, 4.0f, 0.0f);
    field->mMaxAccel = c.mMaxAccel;
    ZEEntity* mover = Spawn<ZEEntity>();
    mover->mEverMoves = c.mEverMoves;
    mover->mCanNotBeMovementBlocked = c.mCanNotBeBlocked;
    mover->mVelocity = c.mVelocity;
    Touch(field, mover);
    field->Tick();
    EXPECT_NEAR(mover->mVelocity.mX, c.mExpected.mX, 1e-5f);
    EXPECT_NEAR(mover->mVelocity.mY, c.mExpected.mY, 1e-5f);
    EXPECT_NEAR(mover->mVelocity.mZ, c.mExpected.mZ, 1e-5f);
  }
}

// Repeated frames reach the push velocity and stay there; the field itself never moves.
TEST_F(DamagePushFieldTest, RepeatedFramesReachThePushVelocityAndTheFieldStays)
{
  auto* field = Spawn<ZEPushField>(ZCVector3(5.0f, 0.0f, 0.0f));
  field->mPushVelocity = ZCVector3(0.0f, 0.0f, 2.5f);
  field->mMaxAccel = 10.0f;
  field->mVelocity = ZCVector3(9.0f, 0.0f, 0.0f);
  field->mEverMoves = 1;
  ZEEntity* mover = Spawn<ZEEntity>();
  mover->mEverMoves = 1;
  Touch(field, mover);
  const float expected[] = {1.0f, 2.0f, 2.5f, 2.5f};
  for (float z : expected)
  {
    field->Tick();
    EXPECT_FLOAT_EQ(mover->mVelocity.mZ, z);
  }
  EXPECT_EQ(field->mLocation.mX, 5.0f);
}
}  // namespace
