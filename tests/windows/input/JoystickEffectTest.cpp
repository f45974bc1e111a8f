// The force-feedback joystick through an SDL virtual joystick, and its two effects through the
// recording fake: set-up, the hat standing in for the stick, buttons, and the effect
// parameters, with the checks on force values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/windows/window/SDLWindowFixture.h"

namespace
{
// Gives each test a virtual wheel already attached to SDL, but leaves the manager's joystick
// set-up to Start, because the number of force axes must be chosen first. Tests move the wheel
// through mHandle, read the resulting input records with Poll, and read what reached the effects
// with CompatEffectTakeCalls.
class JoystickEffectTest : public ZTSDLWindowTest
{
protected:
  void SetUp() override
  {
    ZTSDLWindowTest::SetUp();
    SDL_VirtualJoystickDesc desc = {};
    // SDL refuses a description whose version is not the one it knows, so this must be set before
    // attaching.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_WHEEL;
    // Six axes, since the tests move index 5 as well as 0 to 2.
    desc.naxes = 6;
    desc.nbuttons = 32;
    desc.nhats = 1;
    desc.name = "virtual wheel";
    mDevice = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(mDevice, 0) << SDL_GetError();
    // The calls that set virtual inputs take an open handle, not a device index, so the test keeps
    // one of its own.
    mHandle = SDL_JoystickOpen(mDevice);
    ASSERT_TRUE(mHandle);
  }

  // The fake and the manager's joystick go first, then the test's handle and device, and the base
  // fixture last. Google Test also runs this after a SetUp that stopped at an assertion, so
  // mHandle may still be null.
  void TearDown() override
  {
    CompatEffectRemoveFake();
    CompatJoystickClose();
    if (mHandle)
    {
      // The instance ID is read while the handle is open; after the close it could no longer be
      // asked for.
      const SDL_JoystickID id = SDL_JoystickInstanceID(mHandle);
      SDL_JoystickClose(mHandle);
      // Device indices shift as devices come and go, so the wheel is found again by its instance
      // ID and not by mDevice.
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
      {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
          SDL_JoystickDetachVirtual(i);
      }
    }
    ZTSDLWindowTest::TearDown();
  }

  // The manager's joystick set-up with a fake of that many force axes.
  void Start(int32 inAxes, bool inFailUpdates = false)
  {
    // The fake must be in place before InitJoystick, which reads the axis count and creates the
    // effects at once.
    CompatEffectInstallFake(inAxes, inFailUpdates);
    mManager->InitJoystick();
    // A failed assertion here leaves only Start; the calling test goes on.
    ASSERT_EQ(mManager->mHasJoystick, 1);
  }

  int mDevice = -1;
  SDL_Joystick* mHandle = nullptr;
};

// Three axes are offered and two are kept. The creation order is fixed too: the constant force is
// call 0 and the sawtooth is call 1.
TEST_F(JoystickEffectTest, SetUpCreatesBothEffectsOnTheCappedAxes)
{
  Start(3);
  EXPECT_EQ(mManager->mForceFeedbackAxes, 2);
  const std::vector<CompatEffectCall> calls = CompatEffectTakeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].mOperation, "create");
  EXPECT_EQ(calls[0].mEffect.mKind, ECEF_Constant);
  EXPECT_EQ(calls[0].mEffect.mLength, 0xFFFFFFFFu);
  EXPECT_EQ(calls[0].mEffect.mLevel, 0);
  EXPECT_EQ(calls[1].mEffect.mKind, ECEF_SawtoothUp);
  EXPECT_EQ(calls[1].mEffect.mLength, 2000u);
  EXPECT_EQ(calls[1].mEffect.mLevel, 32767);
  EXPECT_EQ(calls[1].mEffect.mPeriod, 300);
  EXPECT_EQ(calls[1].mEffect.mAttackLength, 500);
  EXPECT_EQ(calls[1].mEffect.mAttackLevel, 32767);
  EXPECT_EQ(calls[1].mEffect.mFadeLength, 500);
  EXPECT_EQ(calls[1].mEffect.mFadeLevel, 0);
}

TEST_F(JoystickEffectTest, TheHatStandsInForTheLeftStickAndButtonsAreByteCoded)
{
  // Without force axes, the hat is what drives the stick codes.
  Start(0);
  // Takes away whatever the first reading reports, so that the later polls hold only the changes
  // made here.
  Poll();
  SDL_JoystickSetVirtualHat(mHandle, 0, SDL_HAT_RIGHT);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Analog(1016, 0, 32767.0f), Input(1023, 0, 32767.0f)}));
  SDL_JoystickSetVirtualHat(mHandle, 0, SDL_HAT_CENTERED);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Analog(1016, 0, 0.0f), Input(1023, 1, 0.0f)}));
  SDL_JoystickSetVirtualHat(mHandle, 0, SDL_HAT_UP);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Analog(1017, 0, 32767.0f), Input(1024, 0, 32767.0f)}));
  SDL_JoystickSetVirtualHat(mHandle, 0, SDL_HAT_LEFTDOWN);
  Poll();
  // Hat positions are hundredths of a degree clockwise from up: left-down is 225 degrees, so
  // 22500. Up is 0, so the centre needs a value of its own.
  EXPECT_EQ(mManager->mJoystickState.mHats[0], 22500u);
  SDL_JoystickSetVirtualHat(mHandle, 0, SDL_HAT_CENTERED);
  Poll();
  EXPECT_EQ(mManager->mJoystickState.mHats[0], 0xFFFFFFFFu);

  SDL_JoystickSetVirtualButton(mHandle, 5, 1);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(3009, 0)}));
  EXPECT_EQ(mManager->mJoystickState.mButtons[5], 0x80);
  SDL_JoystickSetVirtualButton(mHandle, 5, 0);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(3009, 1)}));
}

// The inverted axes turn SDL's v into -(v + 1), so -1 becomes 0 and 32767 becomes -32768 without
// overflow. Records come in the order of their codes, not in the order the axes were set. 30000
// and -32768 also press a direction, while -20000 only moves the axis.
TEST_F(JoystickEffectTest, WithTwoForceAxesTheAxesAreTheSticks)
{
  Start(2);
  Poll();
  SDL_JoystickSetVirtualAxis(mHandle, 0, 30000);   // x
  SDL_JoystickSetVirtualAxis(mHandle, 1, -1);      // y, inverted: 0
  SDL_JoystickSetVirtualAxis(mHandle, 5, -20000);  // z rotation
  SDL_JoystickSetVirtualAxis(mHandle, 2, 32767);   // z, inverted
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Analog(1016, 0, 30000.0f), Input(1023, 0, 30000.0f),
                                                Analog(1017, 0, 0.0f), Analog(1018, 0, -20000.0f), Analog(1019, 0, -32768.0f),
                                                Input(1029, 0, -32768.0f)}));
}

// One call of SetConstantForce and what must come of it. The duration is in seconds and the length
// in milliseconds. Level and length are not compared when mPlays is false.
struct ZTConstantCase
{
  float mMagnitude;
  float mDuration;
  int32 mResult;
  bool mPlays;
  int16 mLevel;
  uint32 mLength;
};

TEST_F(JoystickEffectTest, ConstantForceValuesAreCheckedBeforeTheDevice)
{
  Start(2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Magnitudes are clamped to -1..1 and scaled by 32767 with the fraction cut: 0.5 gives 16383.5,
  // so 16383, and 7 gives 32767. A NaN magnitude still plays, at level 0. A negative, NaN or
  // infinite duration is refused with 1.
  const ZTConstantCase cases[] = {
      {0.5f, 2.0f, 0, true, 16383, 2000},
      {-1.0f, 0.0f, 0, true, -32767, 0},
      {7.0f, 0.25f, 0, true, 32767, 250},
      {-7.0f, 0.25f, 0, true, -32767, 250},
      {nan, 1.0f, 0, true, 0, 1000},
      {0.5f, -1.0f, 1, false, 0, 0},
      {0.5f, nan, 1, false, 0, 0},
      {0.5f, inf, 1, false, 0, 0},
  };
  // Drops the two create calls from Start; otherwise the first case would count them as its own.
  CompatEffectTakeCalls();
  for (const ZTConstantCase& force : cases)
  {
    EXPECT_EQ(mManager->SetConstantForce(force.mMagnitude, force.mDuration), force.mResult);
    const std::vector<CompatEffectCall> calls = CompatEffectTakeCalls();
    if (!force.mPlays)
    {
      // A refused force must leave the device alone, not merely return 1.
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mOperation, "update");
    EXPECT_EQ(calls[0].mEffect.mLevel, force.mLevel) << force.mMagnitude;
    EXPECT_EQ(calls[0].mEffect.mLength, force.mLength) << force.mDuration;
    EXPECT_EQ(calls[1].mOperation, "run");
  }
}

TEST_F(JoystickEffectTest, PeriodicForceParameters)
{
  Start(2);
  CompatEffectTakeCalls();
  // The duration comes first here and the force second, the reverse of SetConstantForce. Full
  // force is 10000, so 20000 is clamped to level 32767.
  EXPECT_EQ(mManager->PlayPeriodicForce(1.0f, 20000), 0);
  std::vector<CompatEffectCall> calls = CompatEffectTakeCalls();
  ASSERT_EQ(calls.size(), 2u);
  const CompatEffect& effect = calls[0].mEffect;
  EXPECT_EQ(effect.mKind, ECEF_SawtoothUp);
  EXPECT_EQ(effect.mLevel, 32767);
  // One second is half of the 2000 ms given at creation, and period, attack and fade are halved
  // with it: 300 to 150 and 500 to 250.
  EXPECT_EQ(effect.mPeriod, 150);
  EXPECT_EQ(effect.mAttackLength, 250);
  EXPECT_EQ(effect.mFadeLength, 250);
  EXPECT_EQ(effect.mAttackLevel, 32767);
  EXPECT_EQ(effect.mFadeLevel, 0);
  EXPECT_EQ(effect.mLength, 1000u);
  EXPECT_EQ(calls[1].mOperation, "run");
  EXPECT_EQ(calls[1].mIterations, 1u);
  // Half the full scale.
  EXPECT_EQ(mManager->PlayPeriodicForce(1.0f, 5000), 0);
  // 5000 of 10000 is half of 32767, with the fraction cut.
  EXPECT_EQ(CompatEffectTakeCalls()[0].mEffect.mLevel, 16383);
  // A duration that is no time plays nothing.
  EXPECT_EQ(mManager->PlayPeriodicForce(-1.0f, 5000), 1);
  EXPECT_EQ(mManager->PlayPeriodicForce(std::numeric_limits<float>::quiet_NaN(), 5000), 1);
  EXPECT_TRUE(CompatEffectTakeCalls().empty());
}

TEST_F(JoystickEffectTest, AFailingUpdateIsReported)
{
  // Set-up still succeeds with this flag; the failure shows only once a force is played.
  Start(2, true);
  EXPECT_NE(mManager->SetConstantForce(0.5f, 1.0f), 0);
  EXPECT_EQ(mManager->PlayPeriodicForce(1.0f, 100), 1);
}

// Start is not called, so the manager has no joystick although the wheel is attached. The two
// answers differ: the constant force returns 1, but the periodic one returns 0, the same value as
// when it plays.
TEST_F(JoystickEffectTest, WithoutAJoystickTheForcesAnswerAsAbsent)
{
  EXPECT_EQ(mManager->mHasJoystick, 0);
  EXPECT_EQ(mManager->SetConstantForce(0.5f, 1.0f), 1);
  EXPECT_EQ(mManager->PlayPeriodicForce(1.0f, 100), 0);
}
}  // namespace
