// The pilot's input events: what is consumed, the digital axes, the triggers, the boost and the
// sticks.
#include <gtest/gtest.h>

#include "tests/velmora/ships/PilotFixture.h"

namespace
{
using PilotInputTest = ZTPilotTest;

// Each row disables the pilot in one way, and both a movement key and the menu key must then go
// unanswered. With a flyable ship 87 and 1002 both answer 1, as a later test shows, so the 0 here
// comes from the state the row made.
TEST_F(PilotInputTest, NothingIsConsumedWithoutAFlyableShip)
{
  mBrain->LoadProfileSettings();
  const struct
  {
    const char* name;
    void (*make)(SkirmishShip*, SkirmishAvatar*);
  } cases[] = {
      {"no ship", [](SkirmishShip*, SkirmishAvatar* a) { a->mMainEntity = nullptr; }},
      {"stunned", [](SkirmishShip* s, SkirmishAvatar*) { s->mIsEMPd = 1; }},
      {"warping", [](SkirmishShip* s, SkirmishAvatar*) { s->mIsWarping = 1; }},
      {"diving", [](SkirmishShip* s, SkirmishAvatar*) { s->mDivingInfo.mIsDiving = 1; }},
  };
  for (const auto& c : cases)
  {
    c.make(mShip, mAvatar);
    EXPECT_EQ(Press(87), 0) << c.name;
    EXPECT_EQ(Press(1002), 0) << c.name;
    EXPECT_EQ(mBrain->mInputDirection.mY, 0.0f) << c.name;
    // Undoes the changes of all rows whichever one ran, so the next row starts from a flyable ship
    // and tests a single obstacle.
    mAvatar->mMainEntity = mShip;
    mShip->mIsEMPd = 0;
    mShip->mIsWarping = 0;
    mShip->mDivingInfo.mIsDiving = 0;
  }
}

TEST_F(PilotInputTest, DigitalAxesFollowTheReleaseRule)
{
  mBrain->LoadProfileSettings();
  EXPECT_EQ(Press(65), 1);
  EXPECT_EQ(mBrain->mInputDirection.mX, -1.0f);
  EXPECT_EQ(Press(68), 1);
  EXPECT_EQ(mBrain->mInputDirection.mX, 1.0f);
  // A release clears the axis only while it still holds that key's value. 65 wrote -1 and 68 then
  // wrote 1, so letting go of 65 finds 1 and leaves it; letting go of 68 brings it to 0.
  Release(65);
  EXPECT_EQ(mBrain->mInputDirection.mX, 1.0f);
  Release(68);
  EXPECT_EQ(mBrain->mInputDirection.mX, 0.0f);
  // A repeat changes nothing; an unmapped movement key is not the pilot's.
  mBrain->HandleInput(0, 87, EIET_Repeat, 1.0f);
  // The axis stood at 0 before, so a repeat treated like a press would show up here.
  EXPECT_EQ(mBrain->mInputDirection.mY, 0.0f);
  mBrain->UnbindKey(87);
  EXPECT_EQ(Press(87), 0);
}

TEST_F(PilotInputTest, ControlsMenuKeyIsAnsweredEvenWithoutTheHUDOnTop)
{
  mBrain->LoadProfileSettings();
  mView->PushScreenFromTemplate(MakeScreenTemplate());
  ASSERT_FALSE(mBrain->IsHUDOnTop());
  EXPECT_EQ(Press(1002), 1);
  EXPECT_EQ(Release(1002), 1);
  // The movement keys wait for the HUD.
  EXPECT_EQ(Press(87), 1);
  // The press was consumed without moving the ship: an answer of 1 is no proof that the input took
  // effect.
  EXPECT_EQ(mBrain->mInputDirection.mY, 0.0f);
}

TEST_F(PilotInputTest, BoostStartsOnlyAboveTheEnergyShare)
{
  mBrain->LoadProfileSettings();
  const struct
  {
    float energy;
    // The bound is exclusive: 50 itself does not start the boost, 60 does.
    ZPBool boosting;
  } cases[] = {{60.0f, 1}, {50.0f, 0}, {40.0f, 0}};
  for (const auto& c : cases)
  {
    mShip->mEnergy = c.energy;
    EXPECT_EQ(Press(16), 0);  // Shift is the boost, and leaves the event to others
    EXPECT_EQ(mShip->mCurrentlyEnergyBoosting, c.boosting) << c.energy;
    Release(16);
    // Also holds for the rows that never started boosting, and leaves the next row a ship at rest.
    EXPECT_EQ(mShip->mCurrentlyEnergyBoosting, 0);
  }
}

TEST_F(PilotInputTest, TheTriggerFiresAFighterOnlyWithTheMouse)
{
  mBrain->LoadProfileSettings();
  EXPECT_EQ(Press(2001), 1);
  EXPECT_EQ(mShip->mIsShooting, 0);
  mBrain->mIsMouseBeingUsedForInput = 1;
  Press(2001);
  EXPECT_EQ(mShip->mIsShooting, 1);
  EXPECT_EQ(mAvatar->mShotOrDied, 1);
  Release(2001);
  EXPECT_EQ(mShip->mIsShooting, 0);
  // A bomber fires with the trigger either way.
  mBrain->mIsMouseBeingUsedForInput = 0;
  mShip->mIsBomber = 1;
  Press(1021);
  EXPECT_EQ(mShip->mIsShooting, 1);
}

TEST_F(PilotInputTest, SticksWithAndWithoutSwap)
{
  const float v = 16384.0f;  // half
  // Half of a 32768 range gives 0.5. The movement pair keeps its sign and lands on X, then Y; the
  // aim pair lands on Y negated, then X. Swapping exchanges 1016 and 1017 with 1018 and 1019.
  const struct
  {
    int32 code;
    ZPBool swap;
    ZCVector3 input;
    ZCVector3 aim;
  } cases[] = {
      {1016, 0, {0.5f, 0, 0}, {0, 0, 0}},  {1017, 0, {0, 0.5f, 0}, {0, 0, 0}},
      {1018, 0, {0, 0, 0}, {0, -0.5f, 0}}, {1019, 0, {0, 0, 0}, {0.5f, 0, 0}},
      {1016, 1, {0, 0, 0}, {0, -0.5f, 0}}, {1017, 1, {0, 0, 0}, {0.5f, 0, 0}},
      {1018, 1, {0.5f, 0, 0}, {0, 0, 0}},  {1019, 1, {0, 0.5f, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases)
  {
    mShip->mSwapLeftAndRightSticks = c.swap;
    // The whole vectors are compared, so the deflection of the previous row must be gone. The
    // mouse flag is set after the reset to be 1 whatever the reset leaves.
    mBrain->ResetPilotInput(mShip);
    mBrain->mIsMouseBeingUsedForInput = 1;
    EXPECT_EQ(Stick(c.code, v), 1);
    EXPECT_EQ(mBrain->mInputDirection, c.input) << c.code << " swap " << c.swap;
    EXPECT_EQ(mBrain->mAimInputDirection, c.aim) << c.code << " swap " << c.swap;
    // The flag follows the physical stick and not its role: 1016 aims under swap yet keeps the
    // mouse, while 1018 steers under swap and drops it.
    EXPECT_EQ(mBrain->mIsMouseBeingUsedForInput, c.code == 1018 || c.code == 1019 ? 0 : 1) << c.code;
  }
  EXPECT_EQ(Stick(1014, v), 0);
}

TEST_F(PilotInputTest, MouseAimsFromTheHUDCentre)
{
  mBrain->mHUDScreen->mBounds = ZCRect(0.0f, 0.0f, 640.0f, 480.0f);
  mView->mMouseX = 320.0f;
  mView->mMouseY = 140.0f;  // above the centre: aim forward
  // The event's own value is 0, so the direction has to come from the view's mouse position. The
  // centre is (320, 240) and the mouse sits 100 above it, which gives an aim of length 1 along X.
  EXPECT_EQ(Stick(2000, 0.0f), 1);
  EXPECT_FLOAT_EQ(mBrain->mAimInputDirection.mX, 1.0f);
  EXPECT_FLOAT_EQ(mBrain->mAimInputDirection.mY, 0.0f);
  EXPECT_EQ(mBrain->mIsMouseBeingUsedForInput, 1);
}
}  // namespace
