// The Vorp brain: walking the character (the axis snap, its turn, the foot acceleration), its
// keys and axes, the free camera without a character (or with one of another class), the ears
// that follow the look, and the cannon.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/StockEntities.h"
#include "tests/velmora/prototypes/PrototypeFixture.h"
#include "velmora/prototypes/Vorp.h"

// Feeds raw key and axis codes to the brain and checks which fields they change. Many inputs only
// store a wish (walk direction, turn axis, camera velocity), which UpdateAvatarNetStats or Tick
// then turns into movement, so input has to come before the update that is checked. The main
// entity picks the key set: a PlayerPackageMan, set by GiveCharacter, gets the walking keys, while
// an entity of another class leaves the free camera in charge. Movement is scaled by the global
// frame time.
class VorpBrainTest : public ZTPrototypeTest
{
public:
  void SetUp() override
  {
    ZTPrototypeTest::SetUp();
    if (HasFatalFailure())
      return;
    mPlayer = AddLocalPlayer(0, VorpPlayerBrain::sClass);
    mBrain = static_cast<VorpPlayerBrain*>(BrainOf(mPlayer));
    ASSERT_NE(mBrain, nullptr);
  }

  // With the default acceleration of 1000, a single update reaches the land speed of 10 from rest
  // once the frame lasts 0.01 s. A test of the cap has to pass a smaller value.
  PlayerPackageMan* GiveCharacter(float inLandSpeed = 10.0f, float inFootAcceleration = 1000.0f)
  {
    auto* character = Spawn<PlayerPackageMan>();
    character->mLandSpeed = inLandSpeed;
    character->mFootAcceleration = inFootAcceleration;
    mPlayer->mMainEntity = character;
    return character;
  }

  ZOAvatar* mPlayer = nullptr;
  VorpPlayerBrain* mBrain = nullptr;
};

TEST_F(VorpBrainTest, InputWalksAlongTheDominantAxisTurnedByTheCharacter)
{
  // Each part of a diagonal walk at speed 10: the input (1, 1) is cut to length 1, which leaves
  // 0.707 * 10 = 7.07 on each axis.
  const float d = std::sqrt(0.5f) * 10.0f;
  const struct
  {
    float mRight;
    float mForward;
    int32 mYaw;
    // The expected world velocity. At yaw 0 forward is +X and right is -Y; yaw 16384, a quarter
    // turn, sends forward to -Y and left to +X. An input far below the other is dropped: 0.4
    // beside 1.0 vanishes, while 0.3 beside 0.5 stays. That short input is not stretched to full
    // speed either: 0.3 * 10 = 3 and 0.5 * 10 = 5.
    ZCVector3 mVelocity;
  } cases[] = {
      {0.0f, 1.0f, 0, {10.0f, 0.0f, 0.0f}},
      {1.0f, 1.0f, 0, {d, -d, 0.0f}},
      {1.0f, 0.4f, 0, {0.0f, -10.0f, 0.0f}},
      {0.4f, 1.0f, 0, {10.0f, 0.0f, 0.0f}},
      {0.5f, 0.3f, 0, {3.0f, -5.0f, 0.0f}},
      {0.0f, 1.0f, 16384, {0.0f, -10.0f, 0.0f}},
      {-1.0f, 0.0f, 16384, {10.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases)
  {
    PlayerPackageMan* character = GiveCharacter();
    character->mRotation = ZCEulerRot(0, c.mYaw, 0);
    character->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    mBrain->mInputDirection = ZCVector3(c.mRight, c.mForward, 0.0f);
    mBrain->UpdateAvatarNetStats();
    EXPECT_NEAR(character->mDesiredVelocity.mX, c.mVelocity.mX, 1e-3f) << c.mRight << "," << c.mForward;
    EXPECT_NEAR(character->mDesiredVelocity.mY, c.mVelocity.mY, 1e-3f) << c.mRight << "," << c.mForward;
    EXPECT_EQ(character->mDesiredVelocity.mZ, 0.0f);
  }
}

TEST_F(VorpBrainTest, TheFootAccelerationCapsTheChangeAndKeepsTheClimb)
{
  gFrameDeltaTime = 0.1f;
  PlayerPackageMan* character = GiveCharacter(10.0f, 20.0f);
  // Starts with a climb and no walk, so an update that wrote the vertical part would show as a
  // change of the 3.
  character->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 3.0f);
  mBrain->mInputDirection = ZCVector3(0.0f, 1.0f, 0.0f);
  mBrain->UpdateAvatarNetStats();
  // 20 units a second squared for 0.1 s: 2 of the 10 wanted; the climb is not the walk's.
  EXPECT_NEAR(character->mDesiredVelocity.mX, 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(character->mDesiredVelocity.mZ, 3.0f);
  // Each update adds 2, so 10 is reached on the fifth in all, and the remaining ones must not pass
  // it.
  for (int32 i = 0; i < 10; ++i)
    mBrain->UpdateAvatarNetStats();
  EXPECT_NEAR(character->mDesiredVelocity.mX, 10.0f, 1e-4f);
}

TEST_F(VorpBrainTest, TheTurnAxisOverwritesTheTurnKeys)
{
  PlayerPackageMan* character = GiveCharacter();
  EXPECT_EQ(mBrain->HandleInput(0, 76, EIET_Press, 1.0f), 1);
  EXPECT_FLOAT_EQ(character->mXRotRate, 20000.0f);
  // The update writes the turn rate from the stored axis, which is still 0, and so wipes the 20000
  // that the key wrote straight into the character. Later, half deflection gives 16384 / 32768 *
  // 20000 = 10000.
  mBrain->UpdateAvatarNetStats();
  EXPECT_FLOAT_EQ(character->mXRotRate, 0.0f);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1018, 0, 16384.0f), 1);
  mBrain->UpdateAvatarNetStats();
  EXPECT_FLOAT_EQ(character->mXRotRate, 10000.0f);
}

TEST_F(VorpBrainTest, CharacterKeysFollowTheDigitalAxisRule)
{
  PlayerPackageMan* character = GiveCharacter(6.0f);
  struct Step
  {
    int32 mCode;
    int32 mEventType;
    int32 mAnswer;
  };
  // A, D, release D: D's release clears the axis although A is held. D, A, release D: A stays.
  const std::vector<Step> firstOrder = {{65, EIET_Press, 1}, {68, EIET_Press, 1}, {68, EIET_Release, 1}};
  for (const Step& step : firstOrder)
    EXPECT_EQ(mBrain->HandleInput(0, step.mCode, step.mEventType, 1.0f), step.mAnswer);
  EXPECT_EQ(mBrain->mInputDirection.mX, 0.0f);
  // A release clears the axis only while it still holds that key's own sign. Here A came last and
  // left -1, so letting go of D changes nothing; in the first order D's +1 was there to clear.
  const std::vector<Step> secondOrder = {{68, EIET_Press, 1}, {65, EIET_Press, 1}, {68, EIET_Release, 1}};
  for (const Step& step : secondOrder)
    EXPECT_EQ(mBrain->HandleInput(0, step.mCode, step.mEventType, 1.0f), step.mAnswer);
  EXPECT_EQ(mBrain->mInputDirection.mX, -1.0f);

  const struct
  {
    int32 mCode;
    // Points at the live field, so one loop can read both the brain's stored input and the
    // character's own rates. The climb values of 6 are the land speed given above.
    float* mAxis;
    float mValue;
  } keys[] = {
      {87, &mBrain->mInputDirection.mY, 1.0f},        {83, &mBrain->mInputDirection.mY, -1.0f},
      {82, &character->mDesiredVelocity.mZ, 6.0f},    {70, &character->mDesiredVelocity.mZ, -6.0f},
      {73, &character->mYRotRate, 20000.0f},          {75, &character->mYRotRate, -20000.0f},
      {74, &character->mXRotRate, -20000.0f},         {76, &character->mXRotRate, 20000.0f},
  };
  for (const auto& key : keys)
  {
    EXPECT_EQ(mBrain->HandleInput(0, key.mCode, EIET_Press, 1.0f), 1) << key.mCode;
    EXPECT_EQ(*key.mAxis, key.mValue) << key.mCode;
    EXPECT_EQ(mBrain->HandleInput(0, key.mCode, EIET_Repeat, 1.0f), 1) << key.mCode;
    EXPECT_EQ(*key.mAxis, key.mValue) << key.mCode;
    EXPECT_EQ(mBrain->HandleInput(0, key.mCode, EIET_Release, 1.0f), 1) << key.mCode;
    EXPECT_EQ(*key.mAxis, 0.0f) << key.mCode;
  }
  // M is taken, N and pad B punch (nothing to play here), other codes pass on.
  for (int32 code : {77, 78, 1001})
    EXPECT_EQ(mBrain->HandleInput(0, code, EIET_Press, 1.0f), 1) << code;
  // Codes 69, 33 and 1000 do act in the tests without a character, so the answer 0 shows that the
  // walking keys have replaced that set.
  for (int32 code : {69, 33, 1000, 90})
    EXPECT_EQ(mBrain->HandleInput(0, code, EIET_Press, 1.0f), 0) << code;
}

TEST_F(VorpBrainTest, AnalogAxesAreScaledAndOnlyTheirsAnswered)
{
  const struct
  {
    int32 mCode;
    float* mAxis;
  } axes[] = {{1016, &mBrain->mInputDirection.mX},
              {1017, &mBrain->mInputDirection.mY},
              {1018, &mBrain->mInputRotation.mX}};
  // Raw axis values are divided by 32768, so -16384 becomes -0.5. No character is given here: the
  // values are stored without one.
  for (const auto& axis : axes)
  {
    EXPECT_EQ(mBrain->HandleAnalogInput(0, axis.mCode, 0, -16384.0f), 1);
    EXPECT_FLOAT_EQ(*axis.mAxis, -0.5f);
  }
  // The mouse turns the look only while a window holds it; it is answered either way.
  const ZCEulerRot look = mBrain->mLookRotation;
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 2000, 3, 5.0f), 1);
  EXPECT_EQ(mBrain->mLookRotation.mYaw, look.mYaw);
  for (int32 code : {1014, 1015, 1019, 37})
    EXPECT_EQ(mBrain->HandleAnalogInput(0, code, 0, 100.0f), 0);
}

TEST_F(VorpBrainTest, WithoutACharacterTheFreeCameraFliesAndTheEarsFollow)
{
  // A main entity of another class (as a client might be sent) is no character.
  mPlayer->mMainEntity = Spawn<ZEEntity>();
  auto* testMesh = Spawn<ZEEntity>(ZCVector3(1.0f, 0.0f, 0.0f));
  mBrain->mTestMeshEntity = testMesh;
  const struct
  {
    int32 mCode;
    float* mAxis;
    float mValue;
  } keys[] = {{87, &mBrain->mDesiredCamVelocity.mX, 20.0f},   {83, &mBrain->mDesiredCamVelocity.mX, -20.0f},
              {65, &mBrain->mDesiredCamVelocity.mY, 20.0f},   {68, &mBrain->mDesiredCamVelocity.mY, -20.0f},
              {69, &mBrain->mDesiredCamVelocity.mZ, 20.0f},   {1004, &mBrain->mDesiredCamVelocity.mZ, 20.0f},
              {67, &mBrain->mDesiredCamVelocity.mZ, -20.0f},  {1020, &mBrain->mDesiredCamVelocity.mZ, -20.0f}};
  for (const auto& key : keys)
  {
    EXPECT_EQ(mBrain->HandleInput(0, key.mCode, EIET_Press, 1.0f), 1) << key.mCode;
    EXPECT_EQ(*key.mAxis, key.mValue) << key.mCode;
    EXPECT_EQ(mBrain->HandleInput(0, key.mCode, EIET_Release, 1.0f), 1) << key.mCode;
    EXPECT_EQ(*key.mAxis, 0.0f) << key.mCode;
  }
  EXPECT_EQ(mBrain->HandleInput(0, 33, EIET_Press, 1.0f), 1);
  EXPECT_EQ(mBrain->HandleInput(0, 33, EIET_Release, 1.0f), 1);
  // A press moves the mesh by 0.5 along X and a release moves nothing: 1.0 to 1.5, then back to
  // 1.0 with the opposite key.
  EXPECT_FLOAT_EQ(testMesh->mLocation.mX, 1.5f);
  EXPECT_EQ(mBrain->HandleInput(0, 34, EIET_Press, 1.0f), 1);
  EXPECT_FLOAT_EQ(testMesh->mLocation.mX, 1.0f);
  for (int32 code : {76, 78, 90})
    EXPECT_EQ(mBrain->HandleInput(0, code, EIET_Press, 1.0f), 0) << code;

  // Flying forward turned by the look: yaw a quarter turn flies along the turned forward axis.
  gFrameDeltaTime = 0.5f;
  mBrain->CreateEars();
  // From the origin the new place is the step itself: speed 20 for 0.5 s is 10 units along the
  // look's forward axis, which the quarter turn lays along Y.
  mBrain->mLookLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  mBrain->mLookRotation = ZCEulerRot(0, 16384, 0);
  const ZCMatrix look0(mBrain->mLookRotation);
  EXPECT_EQ(mBrain->HandleInput(0, 87, EIET_Press, 1.0f), 1);
  mBrain->Tick();
  EXPECT_NEAR(mBrain->mLookLocation.mX, 0.0f, 1e-3f);
  EXPECT_NEAR(mBrain->mLookLocation.mY, 10.0f * look0.GetAxis(0).mY, 1e-3f);
  EXPECT_NEAR(std::fabs(mBrain->mLookLocation.mY), 10.0f, 1e-3f);
  ASSERT_NE(mBrain->mEars, nullptr);
  EXPECT_EQ(mBrain->mEars->mPosition, mBrain->mLookLocation);
  // Built again after the tick, so the ears are compared with the look as the tick left it.
  const ZCMatrix look(mBrain->mLookRotation);
  EXPECT_EQ(mBrain->mEars->mFront, ZCVector3(look.mElements[0], look.mElements[1], look.mElements[2]));
  EXPECT_EQ(mBrain->mEars->mTop, ZCVector3(0.0f, 1.0f, 0.0f));
  // The mode's walk leaves the other entity alone.
  mBrain->UpdateAvatarNetStats();
  EXPECT_EQ(mPlayer->mMainEntity->mDesiredVelocity, ZCVector3(0.0f, 0.0f, 0.0f));
}

TEST_F(VorpBrainTest, TheCannonFiresOnlyWithThePhysicsRuntimeAndItsTemplate)
{
  mBrain->mLookLocation = ZCVector3(5.0f, 0.0f, 4.0f);
  const int32 before = mSpawnSector->mEntities.GetLength();
  // The switch is global, so its old value goes back before the ASSERT on the entity count, which
  // could leave the test early.
  const int32 saved = gUseExternalPhysicsEngine;
  gUseExternalPhysicsEngine = 0;
  // The key counts as used even when no ball is fired, so only the entity count tells a shot from
  // none.
  EXPECT_EQ(mBrain->HandleInput(0, 1000, EIET_Press, 1.0f), 1);
  EXPECT_EQ(mSpawnSector->mEntities.GetLength(), before);
  gUseExternalPhysicsEngine = 1;
  // No template: nothing fires.
  EXPECT_EQ(mBrain->HandleInput(0, 1021, EIET_Press, 1.0f), 1);
  EXPECT_EQ(mSpawnSector->mEntities.GetLength(), before);
  auto* ballTemplate = static_cast<ZEEntity*>(ZFCreateObjectAtPath(
      ZEPhysicsEngineRigidMeshEntity::sClass, u"VovevuVivovod.CannonBallTemplate", nullptr, nullptr, EOF_IsTemplate));
  ASSERT_NE(ballTemplate, nullptr);
  ballTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(mBrain->HandleInput(0, 2001, EIET_Release, 1.0f), 1);
  EXPECT_EQ(mSpawnSector->mEntities.GetLength(), before);
  EXPECT_EQ(mBrain->HandleInput(0, 2001, EIET_Press, 1.0f), 1);
  gUseExternalPhysicsEngine = saved;
  ASSERT_EQ(mSpawnSector->mEntities.GetLength(), before + 1);
  // The new entity is at the end of the list, so the old count is its index. The ball starts 2
  // below the look location, at z = 4 - 2 = 2.
  ZEEntity* ball = mSpawnSector->mEntities[before];
  EXPECT_TRUE(ball->IsOfClass(ZEPhysicsEngineRigidMeshEntity::sClass));
  EXPECT_EQ(ball->mLocation, ZCVector3(5.0f, 0.0f, 2.0f));
  EXPECT_NEAR(ball->mScale.mX, 0.3f, 1e-6f);
  EXPECT_EQ(ball->mAvatar, mPlayer);
}
