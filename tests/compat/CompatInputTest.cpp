// Pads from SDL's virtual game controllers: the engine's layout of a pad state, and the rumble
// recorder driving a real pad in its slot.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "compat/CompatInput.h"
#include "compat/CompatRumble.h"

namespace
{
// Holds the last speeds handed to the virtual pad and how often that happened. SDL keeps a plain
// pointer to it through desc.userdata, so it must live as long as the pad is attached.
struct RumbleSeen
{
  int mCalls = 0;
  Uint16 mLow = 0;
  Uint16 mHigh = 0;
};

int SDLCALL RecordRumble(void* inUser, Uint16 inLow, Uint16 inHigh)
{
  auto* seen = static_cast<RumbleSeen*>(inUser);
  ++seen->mCalls;
  seen->mLow = inLow;
  seen->mHigh = inHigh;
  // Zero is SDL's sign of success; a negative result would make the rumble call fail.
  return 0;
}

class CompatInputTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // The layer starts first because nothing else here initialises SDL, which must be running
    // before a device can be attached.
    ASSERT_TRUE(CompatInputStart(nullptr));
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    desc.userdata = &mRumble;
    desc.Rumble = RecordRumble;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    mHandle = SDL_JoystickOpen(device);
    ASSERT_TRUE(mHandle);
    // Gives the layer a chance to pick up the new pad, which the tests then expect in slot 0.
    CompatInputUpdate();
  }

  void TearDown() override
  {
    // The id is read while the handle is still open. Detaching wants a device index, which can
    // shift as devices come and go, so the loop finds the index again from the id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(mHandle);
    SDL_JoystickClose(mHandle);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
      if (SDL_JoystickGetDeviceInstanceID(i) == id)
        SDL_JoystickDetachVirtual(i);
    }
    CompatInputStop();
    CompatRumbleReset();
  }

  RumbleSeen mRumble;
  SDL_Joystick* mHandle = nullptr;
};

TEST_F(CompatInputTest, APadStateHasTheEnginesLayout)
{
  struct
  {
    int16_t mSDLY;
    int16_t mSDLTrigger;
    int16_t mThumbLY;
    // The vertical axis is flipped as -1 - y, so -32768 becomes 32767, where plain negation would
    // not fit in 16 bits. The trigger's full signed range maps to 0..255, so the middle value 0
    // gives about 127.
    uint8_t mTrigger;
  } cases[] = {{-32768, -32768, 32767, 0}, {32767, 32767, -32768, 255}, {-1, 0, 0, 127}, {0, -32768, -1, 0}};
  CompatPadState previous = {};
  ASSERT_TRUE(CompatPadRead(0, &previous));
  for (const auto& values : cases)
  {
    SDL_JoystickSetVirtualAxis(mHandle, SDL_CONTROLLER_AXIS_LEFTY, values.mSDLY);
    SDL_JoystickSetVirtualAxis(mHandle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, values.mSDLTrigger);
    CompatInputUpdate();
    CompatPadState state = {};
    ASSERT_TRUE(CompatPadRead(0, &state));
    EXPECT_EQ(state.mThumbLY, values.mThumbLY);
    EXPECT_NEAR(state.mRightTrigger, values.mTrigger, 1);
    // Two axes may change in one update, yet the packet number goes up by just one.
    EXPECT_EQ(state.mPacketNumber, previous.mPacketNumber + 1);
    previous = state;
  }
  // The same state again: the same packet.
  CompatPadState again = {};
  ASSERT_TRUE(CompatPadRead(0, &again));
  EXPECT_EQ(again.mPacketNumber, previous.mPacketNumber);
  SDL_JoystickSetVirtualButton(mHandle, SDL_CONTROLLER_BUTTON_Y, 1);
  SDL_JoystickSetVirtualButton(mHandle, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  CompatInputUpdate();
  ASSERT_TRUE(CompatPadRead(0, &again));
  EXPECT_EQ(again.mButtons, ECPB_Y | ECPB_DPadRight);
  CompatPadState none;
  // Slot 1 is in range but empty, while -1 and 4 lie outside the slots 0 to 3; all three are
  // refused alike.
  EXPECT_FALSE(CompatPadRead(1, &none));
  EXPECT_FALSE(CompatPadRead(-1, &none));
  EXPECT_FALSE(CompatPadRead(4, &none));
}

TEST_F(CompatInputTest, TheRumbleRecorderAlsoRunsThePadInItsSlot)
{
  EXPECT_TRUE(CompatRumbleSetMotors(0, 1000, 2000));
  // Exactly one call also means that plugging the pad in did not run its motors.
  EXPECT_EQ(mRumble.mCalls, 1);
  EXPECT_EQ(mRumble.mLow, 1000);
  EXPECT_EQ(mRumble.mHigh, 2000);
  EXPECT_FALSE(CompatRumbleSetMotors(1, 5, 6));
  const std::vector<CompatRumbleWrite> writes = CompatRumbleTakeWrites();
  // The write to the empty slot 1 failed but is still recorded, in call order.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].mPad, 1);
}
}  // namespace
