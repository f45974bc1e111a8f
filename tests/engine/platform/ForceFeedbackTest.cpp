// Pad vibration: motor speeds and the 5 s cap, which pads a controller argument reaches, the
// joystick mirror of controller 0, the per-frame countdown, stops and the configuration switch.
// The pads are compat's recorded stand-ins, plugged in per test.
#include <gtest/gtest.h>

#include <vector>

#include "compat/CompatRumble.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/math/TrigTables.h"
#include "windows/input/WindowsForceFeedback.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// One call of SetConstantForce with its arguments as they arrived, noted before the base class
// handles them.
struct JoystickForce
{
  float mMagnitude;
  float mDuration;
};
// Grows for as long as a test runs. SetUp empties it, and a test that counts the forces of one
// case has to clear it itself, because taking the rumble writes leaves it alone.
std::vector<JoystickForce> gJoystickForces;

// The joystick is reached through the window manager.
class JoystickRecordingWindowManager : public ZUHeadlessWindowManager
{
public:
  // Notes the call first, then hands it on and returns the base class's result, so the caller gets
  // the same answer as without the recording.
  int32 SetConstantForce(float inMagnitude, float inDuration) override
  {
    gJoystickForces.push_back({inMagnitude, inDuration});
    return ZUHeadlessWindowManager::SetConstantForce(inMagnitude, inDuration);
  }
};

class ForceFeedbackTest : public ::testing::Test
{
protected:
  // Resets the recorded pads before plugging in all four, so that a write fails only where a test
  // unplugs a pad itself. The frame time is saved because tests overwrite the global.
  void SetUp() override
  {
    CompatRumbleReset();
    gJoystickForces.clear();
    // The main window's camera view turns its eye through the angle tables.
    mMadeTrigTables = gCosTable == nullptr;
    // Tables that already exist are left alone. The flag makes TearDown free only what this
    // fixture made.
    if (mMadeTrigTables)
      ZFInitTrigTables();
    // The pointer is not kept: the manager is reached globally, and TearDown ends it through
    // ZFDeleteWindowManager.
    new JoystickRecordingWindowManager;
    mSavedFrameTime = gFrameDeltaTime;
    for (int32 pad = 0; pad < 4; ++pad)
      CompatRumblePlugPad(pad, true);
  }

  // The force feedback manager goes first, while the window manager and the recorded pads still
  // exist. Tests that delete their manager themselves set mManager to null, which makes this
  // delete do nothing. The frame time and the configuration switch are global and would otherwise
  // carry over into the next test.
  void TearDown() override
  {
    delete mManager;
    ZFDeleteWindowManager();
    gFrameDeltaTime = mSavedFrameTime;
    SetConfigEnabled(0);
    CompatRumbleReset();
    if (mMadeTrigTables)
      ZFFreeTrigTables();
  }

  bool mMadeTrigTables = false;

  static void SetConfigEnabled(int32 inValue)
  {
    gIniCache.SetInt(u"Config", u"Input", u"EnableControllerVibration", inValue);
  }

  // A manager read from the configuration, with the given pads in use by local players.
  ZUWindowsForceFeedbackManager* Make(int32 inEnabled, std::vector<int32> inActivePads)
  {
    // Has to precede the constructor, which takes the switch from the configuration: Make(0, ...)
    // gives a manager with mIsEnabled 0.
    SetConfigEnabled(inEnabled);
    // Overwrites mManager without deleting the old one, so a test that calls Make in a loop
    // deletes the manager at the end of each pass.
    mManager = new ZUWindowsForceFeedbackManager;
    for (int32 pad : inActivePads)
      mManager->mControllers[pad].mIsActive = 1;
    // Drops the writes recorded so far, so that a test counts only those it causes itself.
    CompatRumbleTakeWrites();
    return mManager;
  }

  // Keeps the order of the writes and any repeats, so comparing with a list also checks that pads
  // are written in ascending order and once each.
  static std::vector<int32> PadsWritten(const std::vector<CompatRumbleWrite>& inWrites)
  {
    std::vector<int32> pads;
    for (const CompatRumbleWrite& write : inWrites)
      pads.push_back(write.mPad);
    return pads;
  }

  ZUWindowsForceFeedbackManager* mManager = nullptr;
  float mSavedFrameTime = 0.0f;
};

TEST_F(ForceFeedbackTest, SwitchedOffByDefaultNothingHappensAtAll)
{
  // All four pads are active, which leaves the switch as the only thing that can hold the
  // vibration back.
  ZUWindowsForceFeedbackManager* manager = Make(0, {0, 1, 2, 3});
  EXPECT_EQ(manager->mIsEnabled, 0);
  manager->Vibrate(0, 1.0f, 1.0f, 1.0f);
  manager->Vibrate(-1, 1.0f, 1.0f, 1.0f);
  // Longer than the requested second: had a countdown been started, this single Update would end
  // it and write a stop.
  gFrameDeltaTime = 10.0f;
  manager->Update();
  EXPECT_TRUE(CompatRumbleTakeWrites().empty());
  EXPECT_TRUE(gJoystickForces.empty());
  for (const ZCVibrationRecord& record : manager->mControllers)
    EXPECT_EQ(record.mIsVibrating, 0);
}

TEST_F(ForceFeedbackTest, StrengthsBecomeTruncatedSpeedsAndTheTimeIsCappedAtFiveSeconds)
{
  struct Case
  {
    float left, right, duration;
    uint16 leftSpeed, rightSpeed;
    float time;
  };
  // A strength is clamped to 0..1, multiplied by 65535 and truncated: 0.5 gives 32767.5 and so
  // 32767, 0.25 gives 16383.75 and so 16383, 0.0001 gives 6.55 and so 6. Rounding would yield
  // 32768, 16384 and 7. A duration of 10 becomes 5, while exactly 5 stays.
  const Case cases[] = {
      {2.0f, -1.0f, 10.0f, 65535, 0, 5.0f},
      {0.5f, 0.25f, 1.0f, 32767, 16383, 1.0f},
      {1.0f, 1.0f, 5.0f, 65535, 65535, 5.0f},
      {0.0f, 0.0001f, 0.3f, 0, 6, 0.3f},
  };
  // One manager serves all cases, so each Vibrate must also replace the values the previous case
  // left in the record.
  ZUWindowsForceFeedbackManager* manager = Make(1, {0});
  for (const Case& c : cases)
  {
    manager->Vibrate(0, c.left, c.right, c.duration);
    const std::vector<CompatRumbleWrite> writes = CompatRumbleTakeWrites();
    ASSERT_EQ(writes.size(), 1u) << c.left;
    EXPECT_EQ(writes[0].mLeftSpeed, c.leftSpeed) << c.left;
    EXPECT_EQ(writes[0].mRightSpeed, c.rightSpeed) << c.right;
    const ZCVibrationRecord& record = manager->mControllers[0];
    EXPECT_EQ(record.mIsVibrating, 1);
    EXPECT_EQ(record.mLeftMotorSpeed, c.leftSpeed);
    EXPECT_EQ(record.mRightMotorSpeed, c.rightSpeed);
    EXPECT_FLOAT_EQ(record.mRemainingTime, c.time) << c.duration;
    // The joystick gets the larger strength and the duration as asked, neither clamped nor capped.
    ASSERT_FALSE(gJoystickForces.empty());
    EXPECT_FLOAT_EQ(gJoystickForces.back().mMagnitude, c.left > c.right ? c.left : c.right);
    EXPECT_FLOAT_EQ(gJoystickForces.back().mDuration, c.duration);
  }
}

TEST_F(ForceFeedbackTest, OnlyActivePadsOfTheSelectionVibrateAndOnlyControllerZeroReachesTheJoystick)
{
  struct Case
  {
    const char* name;
    std::vector<int32> active;
    int32 controller;
    std::vector<int32> padsWritten;
    size_t joystickForces;
  };
  // Controller -1 selects all pads, but only active ones are written, and it does not reach the
  // joystick even when pad 0 is among them. Index 4 is out of range and has no effect.
  const Case cases[] = {
      {"all pads", {0, 2}, -1, {0, 2}, 0},
      {"all pads, every one in use", {0, 1, 2, 3}, -1, {0, 1, 2, 3}, 0},
      {"one pad", {0, 1, 2, 3}, 3, {3}, 0},
      {"pad 0", {0, 1}, 0, {0}, 1},
      {"a pad nobody uses", {0}, 2, {}, 0},
      // The joystick mirrors controller 0 even when no local player uses pad 0.
      {"pad 0 unused", {1}, 0, {}, 1},
      {"no such pad", {0, 1, 2, 3}, 4, {}, 0},
  };
  for (const Case& c : cases)
  {
    ZUWindowsForceFeedbackManager* manager = Make(1, c.active);
    gJoystickForces.clear();
    manager->Vibrate(c.controller, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(PadsWritten(CompatRumbleTakeWrites()), c.padsWritten) << c.name;
    EXPECT_EQ(gJoystickForces.size(), c.joystickForces) << c.name;
    // Looks at all four records, so a pad marked as vibrating without a write is noticed too.
    for (int32 pad = 0; pad < 4; ++pad)
    {
      bool written = false;
      for (int32 p : c.padsWritten)
        written = written || p == pad;
      EXPECT_EQ(manager->mControllers[pad].mIsVibrating, written ? 1 : 0) << c.name << " pad " << pad;
    }
    delete mManager;
    mManager = nullptr;
  }
}

TEST_F(ForceFeedbackTest, AFailedWriteLeavesTheRecordAsItWas)
{
  ZUWindowsForceFeedbackManager* manager = Make(1, {0, 1});
  // Unplugged after Make, so pad 1 is still marked active: its write is attempted and recorded,
  // but fails.
  CompatRumblePlugPad(1, false);
  manager->Vibrate(-1, 1.0f, 1.0f, 2.0f);
  const std::vector<CompatRumbleWrite> writes = CompatRumbleTakeWrites();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_TRUE(writes[0].mSucceeded);
  EXPECT_FALSE(writes[1].mSucceeded);
  EXPECT_EQ(manager->mControllers[0].mIsVibrating, 1);
  EXPECT_EQ(manager->mControllers[1].mIsVibrating, 0);
  EXPECT_EQ(manager->mControllers[1].mLeftMotorSpeed, 0);
  EXPECT_EQ(manager->mControllers[1].mRemainingTime, 0.0f);
}

TEST_F(ForceFeedbackTest, UpdateCountsDownAndStopsAndANewVibrationRestartsTheCount)
{
  ZUWindowsForceFeedbackManager* manager = Make(1, {0, 1});
  // Half a second is exact in binary, so 1.0 reaches exactly 0 after two frames.
  gFrameDeltaTime = 0.5f;
  manager->Vibrate(0, 1.0f, 1.0f, 10.0f);  // capped to 5 s: ten frames
  manager->Vibrate(1, 1.0f, 1.0f, 1.0f);   // two frames
  CompatRumbleTakeWrites();
  manager->Update();
  manager->Update();
  // Pad 1 reached 0 on the second frame: stopped with zero speeds.
  std::vector<CompatRumbleWrite> writes = CompatRumbleTakeWrites();
  // Pad 0 is still counting down and causes no write: Update writes only when a vibration ends.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].mPad, 1);
  EXPECT_EQ(writes[0].mLeftSpeed, 0);
  EXPECT_EQ(manager->mControllers[1].mIsVibrating, 0);
  EXPECT_FLOAT_EQ(manager->mControllers[0].mRemainingTime, 4.0f);

  // Within the time a second vibration starts the count again from its own duration.
  manager->Vibrate(0, 0.5f, 0.5f, 2.0f);
  CompatRumbleTakeWrites();
  // Three frames use 1.5 of the 2 seconds and the fourth ends them. Had the old 4 seconds gone on
  // counting, 2 would still remain after that frame.
  for (int frame = 0; frame < 3; ++frame)
    manager->Update();
  EXPECT_EQ(manager->mControllers[0].mIsVibrating, 1);
  EXPECT_TRUE(CompatRumbleTakeWrites().empty());
  manager->Update();
  EXPECT_EQ(manager->mControllers[0].mIsVibrating, 0);
  EXPECT_EQ(PadsWritten(CompatRumbleTakeWrites()), std::vector<int32>{0});

  // Nothing vibrates any more: further frames write nothing.
  manager->Update();
  EXPECT_TRUE(CompatRumbleTakeWrites().empty());
}

TEST_F(ForceFeedbackTest, StopsWriteEverySelectedPadActiveOrNot)
{
  struct Case
  {
    const char* name;
    void (*stop)(ZUWindowsForceFeedbackManager*);
    std::vector<int32> padsWritten;
  };
  // Only pad 0 is active and vibrating, so the writes to the other pads show that stops ignore the
  // active mark. StopVibration(2) must leave pad 0 running.
  const Case cases[] = {
      {"StopMotors all", [](ZUWindowsForceFeedbackManager* m) { m->StopMotors(-1); }, {0, 1, 2, 3}},
      {"StopVibration one", [](ZUWindowsForceFeedbackManager* m) { m->StopVibration(2); }, {2}},
      {"StopVibrationEffect",
       [](ZUWindowsForceFeedbackManager* m) { m->StopVibrationEffect(-1, 7); },
       {0, 1, 2, 3}},
      {"switched off", [](ZUWindowsForceFeedbackManager* m) { m->SetEnabled(false); }, {0, 1, 2, 3}},
      // Only the active pads are found again and nothing marks them yet: every pad is stopped.
      {"active pads renewed",
       [](ZUWindowsForceFeedbackManager* m) { m->UpdateActiveControllers(); },
       {0, 1, 2, 3}},
  };
  for (const Case& c : cases)
  {
    ZUWindowsForceFeedbackManager* manager = Make(1, {0});
    manager->Vibrate(0, 1.0f, 1.0f, 3.0f);
    CompatRumbleTakeWrites();
    c.stop(manager);
    const std::vector<CompatRumbleWrite> writes = CompatRumbleTakeWrites();
    EXPECT_EQ(PadsWritten(writes), c.padsWritten) << c.name;
    for (const CompatRumbleWrite& write : writes)
      EXPECT_TRUE(write.mLeftSpeed == 0 && write.mRightSpeed == 0) << c.name;
    // The lists are ascending and never empty, so pad 0 was selected exactly when it comes first.
    const bool padZeroStopped = c.padsWritten.front() == 0;
    EXPECT_EQ(manager->mControllers[0].mIsVibrating, padZeroStopped ? 0 : 1) << c.name;
    // No Update runs in this test, so a vibration that was not stopped still has its full 3
    // seconds.
    EXPECT_EQ(manager->mControllers[0].mRemainingTime, padZeroStopped ? 0.0f : 3.0f) << c.name;
    delete mManager;
    mManager = nullptr;
  }
}

// Switching off writes stops only if the manager was on: the first call finds it already off and
// writes nothing, the later one writes all four pads. Switching on writes nothing by itself.
TEST_F(ForceFeedbackTest, SetEnabledStopsOnlyWhenSwitchingOff)
{
  ZUWindowsForceFeedbackManager* manager = Make(0, {0});
  manager->SetEnabled(false);
  EXPECT_TRUE(CompatRumbleTakeWrites().empty());
  manager->SetEnabled(true);
  EXPECT_TRUE(CompatRumbleTakeWrites().empty());
  manager->Vibrate(0, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(PadsWritten(CompatRumbleTakeWrites()), std::vector<int32>{0});
  manager->SetEnabled(false);
  EXPECT_EQ(PadsWritten(CompatRumbleTakeWrites()), (std::vector<int32>{0, 1, 2, 3}));
  manager->Vibrate(0, 1.0f, 0.0f, 1.0f);
  EXPECT_TRUE(CompatRumbleTakeWrites().empty());
}

TEST_F(ForceFeedbackTest, StartUpMakesThePlatformManagerAndShutdownSwitchesEveryMotorOff)
{
  SetConfigEnabled(1);
  ZFCreateForceFeedbackManager();
  // The manager belongs to the global here and mManager stays null, so TearDown does not delete it
  // a second time.
  auto* manager = dynamic_cast<ZUWindowsForceFeedbackManager*>(gForceFeedbackManager);
  ASSERT_NE(manager, nullptr);
  manager->mControllers[3].mIsActive = 1;
  manager->Vibrate(3, 1.0f, 1.0f, 1.0f);
  uint16 left = 0, right = 0;
  ASSERT_TRUE(CompatRumbleGetMotors(3, &left, &right));
  EXPECT_EQ(left, 65535);
  // Removes the write that started pad 3, leaving only the shutdown's writes to be compared below.
  CompatRumbleTakeWrites();

  ZFDeleteForceFeedbackManager();
  EXPECT_EQ(gForceFeedbackManager, nullptr);
  const std::vector<CompatRumbleWrite> writes = CompatRumbleTakeWrites();
  EXPECT_EQ(PadsWritten(writes), (std::vector<int32>{0, 1, 2, 3}));
  // Asks the recorded pad itself, since the manager and its records are gone by now.
  ASSERT_TRUE(CompatRumbleGetMotors(3, &left, &right));
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
}
}  // namespace
