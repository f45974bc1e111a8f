// The pads through SDL's virtual game controllers: events of buttons, triggers and sticks, the
// rest zone, repeats, slots that stay while a pad is plugged, and ResetControllerStates.
#include <gtest/gtest.h>

#include "tests/windows/window/SDLWindowFixture.h"

namespace
{
// Lets each test plug in as many virtual pads as it needs and drive them by the index that Plug
// returns. An input set through Axis or Button shows up as records at the next Poll, and
// time-dependent repeats are driven by setting gTotalTime, so nothing has to wait.
class PadTest : public ZTSDLWindowTest
{
protected:
  void TearDown() override
  {
    // Unplug ignores indices that were never used or are already gone, so this serves tests with
    // up to four pads.
    for (int index : {3, 2, 1, 0})
      Unplug(index);
    ZTSDLWindowTest::TearDown();
  }

  // Plugs a virtual game controller in; the handle sets its inputs.
  int Plug()
  {
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the counts of SDL's controller enums, an enum value is also the raw axis or button
    // index, which Axis and Button rely on.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    // Google Test's ASSERT macros need a function that returns void, so this one can only use
    // EXPECT.
    EXPECT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* handle = SDL_JoystickOpen(device);
    EXPECT_TRUE(handle);
    mPads.push_back(handle);
    // Triggers rest at their lowest raw value.
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    // SDL's -1 is the engine's 0 on the inverted axes.
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_LEFTY, -1);
    SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_RIGHTY, -1);
    // This is an index into mPads, not an SDL device index or the manager's slot; the three can
    // differ once a pad has been unplugged.
    return static_cast<int>(mPads.size()) - 1;
  }

  // The entry is set to null rather than erased, so the indices of the other pads stay valid. A
  // second call for the same pad does nothing.
  void Unplug(int inIndex)
  {
    if (inIndex >= static_cast<int>(mPads.size()) || !mPads[inIndex])
      return;
    // Must be read before the close; the device is then looked up by it, since device indices
    // move.
    const SDL_JoystickID id = SDL_JoystickInstanceID(mPads[inIndex]);
    SDL_JoystickClose(mPads[inIndex]);
    mPads[inIndex] = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
      if (SDL_JoystickGetDeviceInstanceID(i) == id)
        SDL_JoystickDetachVirtual(i);
    }
  }

  void Axis(int inPad, SDL_GameControllerAxis inAxis, int16_t inValue)
  {
    SDL_JoystickSetVirtualAxis(mPads[inPad], inAxis, inValue);
  }

  void Button(int inPad, SDL_GameControllerButton inButton, bool inDown)
  {
    SDL_JoystickSetVirtualButton(mPads[inPad], inButton, inDown ? 1 : 0);
  }

  // Open handles in the order of plugging; null once unplugged.
  std::vector<SDL_Joystick*> mPads;
};

TEST_F(PadTest, StickRestZoneZeroesAStickOnlyWhenBothAxesAreInside)
{
  const int pad = Plug();
  Poll();
  // In the first case SDL's 6999 becomes -7000, both axes are inside the zone, and both read 0. In
  // the second, y is -8000, outside, so x keeps its 5000 although it is small. The last two reach
  // the ends of the range without overflow.
  struct
  {
    int16_t mX, mSDLY;
    int16_t mReportedX, mReportedY;
  } cases[] = {
      // y is reported up positive: SDL's v becomes -(v + 1).
      {5000, 6999, 0, 0},
      {5000, 7999, 5000, -8000},
      {0, -32768, 0, 32767},
      {-32768, 0, -32768, -1},
  };
  for (const auto& stick : cases)
  {
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, stick.mX);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, stick.mSDLY);
    Poll();
    EXPECT_EQ(mManager->mPads[0].mState.mThumbLX, stick.mReportedX);
    EXPECT_EQ(mManager->mPads[0].mState.mThumbLY, stick.mReportedY);
    // Back to rest, so that no case starts from the stick position of the one before.
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -1);
    Poll();
  }
}

TEST_F(PadTest, AStickPushedRightPressesRepeatsAndReleasesItsDirection)
{
  const int pad = Plug();
  Poll();
  // A fixed start for the repeat times below: the press falls at 10.0.
  gTotalTime = 10.0f;
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
  // 20000 is outside the rest zone, so the axis is reported, but it is not far enough to press the
  // direction.
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Analog(1016, 0, 20000.0f)}));
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Analog(1016, 0, 32767.0f), Input(1023, 0, 32767.0f)}));
  // Held: nothing before the delay, then a repeat every interval.
  gTotalTime = 10.2f;
  EXPECT_TRUE(Poll().empty());
  gTotalTime = 10.26f;
  // 0.26 s after the press the first repeat is due. The next is not yet due 0.04 s later, but is
  // 0.08 s later. No axis record comes with a repeat, as the value has not changed.
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1023, 2, 32767.0f)}));
  gTotalTime = 10.30f;
  EXPECT_TRUE(Poll().empty());
  gTotalTime = 10.34f;
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1023, 2, 32767.0f)}));
  Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 100);
  // 100 lies in the rest zone, so the axis reads 0 and the direction is released.
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Analog(1016, 0, 0.0f), Input(1023, 1, 0.0f)}));
}

TEST_F(PadTest, TriggersButtonsAndTheDPad)
{
  const int pad = Plug();
  Poll();
  // The smallest pull that SDL's 0..32767 >> 7 reports as 1.
  Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768 + 2 * 128 + 2);
  // The raw value is 258 above the lowest; SDL halves that range, giving 128, and 128 >> 7 is 1.
  // Even this counts as a press.
  std::vector<ZTInputRecord> events = Poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], Analog(1014, 0, 1.0f));
  EXPECT_EQ(events[1], Input(1020, 0, 1.0f));
  Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  // 32767 >> 7 is 255. The trigger was already pressed, so only the axis value is sent.
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Analog(1014, 0, 255.0f)}));

  Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1000, 0)}));
  // Far beyond the repeat delay, yet A stays silent: of the held buttons tried here, only the
  // D-pad's repeats.
  gTotalTime += 5.0f;
  EXPECT_TRUE(Poll().empty());
  Button(pad, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1000, 1)}));

  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1008, 0)}));
  gTotalTime += 0.3f;
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1008, 2)}));

  struct
  {
    SDL_GameControllerButton mButton;
    int32 mCode;
  } buttons[] = {{SDL_CONTROLLER_BUTTON_B, 1001},          {SDL_CONTROLLER_BUTTON_X, 1002},
                 {SDL_CONTROLLER_BUTTON_Y, 1003},          {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1004},
                 {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1005}, {SDL_CONTROLLER_BUTTON_BACK, 1006},
                 {SDL_CONTROLLER_BUTTON_START, 1007},      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1009},
                 {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1010},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1011},
                 {SDL_CONTROLLER_BUTTON_LEFTSTICK, 1012},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 1013}};
  // Up is released and its record polled away, so that each poll in the loop holds exactly one
  // button's record.
  Button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  Poll();
  for (const auto& button : buttons)
  {
    Button(pad, button.mButton, true);
    EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(button.mCode, 0)}));
    Button(pad, button.mButton, false);
    EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(button.mCode, 1)}));
  }
}

// ResetControllerStates forgets which buttons were down but keeps the packet number. The A still
// held is therefore reported as a new press, without counting as a change of the pad's state; only
// pressing B adds one.
TEST_F(PadTest, HeldButtonsPressAgainAfterAResetAndPacketsCountChanges)
{
  const int pad = Plug();
  Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1000, 0)}));
  const uint32_t packet = mManager->mPads[0].mState.mPacketNumber;
  Poll();
  EXPECT_EQ(mManager->mPads[0].mState.mPacketNumber, packet);
  mManager->ResetControllerStates();
  EXPECT_EQ(mManager->mPads[0].mState.mPacketNumber, packet);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1000, 0)}));
  Button(pad, SDL_CONTROLLER_BUTTON_B, true);
  Poll();
  EXPECT_EQ(mManager->mPads[0].mState.mPacketNumber, packet + 1);
}

TEST_F(PadTest, APadKeepsItsSlotAndANewPadTakesTheLowestFreeOne)
{
  const int first = Plug();
  const int second = Plug();
  Button(second, SDL_CONTROLLER_BUTTON_A, true);
  // The last argument is the pad's slot; the second pad plugged in has slot 1.
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1000, 0, 1.0f, 1)}));
  // A pad that goes sends no releases; the other keeps slot 1.
  Unplug(first);
  EXPECT_TRUE(Poll().empty());
  EXPECT_FALSE(mManager->mPads[0].mConnected);
  EXPECT_TRUE(mManager->mPads[1].mConnected);
  // This pad has index 2 in mPads but lands in slot 0, which the first one left free.
  const int third = Plug();
  Button(third, SDL_CONTROLLER_BUTTON_X, true);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1002, 0, 1.0f, 0)}));
  Button(second, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1000, 1, 1.0f, 1)}));
}

// Pump reads the pads only with the focus, while Poll reads them regardless. The press that Pump
// passed over is not lost: the next Poll still reports it.
TEST_F(PadTest, PadsAreReadOnlyWhileTheMainWindowHasTheFocus)
{
  const int pad = Plug();
  Button(pad, SDL_CONTROLLER_BUTTON_A, true);
  // The dummy driver gives no window the keyboard focus: the pump leaves the pads alone.
  ASSERT_FALSE(mMain->IsForeground());
  EXPECT_TRUE(Pump().empty());
  EXPECT_EQ(Poll(), (std::vector<ZTInputRecord>{Input(1000, 0)}));
}
}  // namespace
