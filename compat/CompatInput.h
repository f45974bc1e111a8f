// Pads, the force-feedback joystick and its effects, on SDL2's game-controller, joystick and
// haptic subsystems.
//
// Pads are SDL game controllers in four slots: a pad keeps its slot while it is plugged in and a
// new pad takes the lowest free slot. A pad's state has the engine's pad layout: y axes up
// positive (SDL's value v becomes -(v + 1)), triggers 0..255 (SDL's 0..32767 >> 7), and a packet
// number that advances when the state changes.
//
// The joystick is the first SDL joystick that is not a game controller, read as the 80-byte
// joystick state. Its effects go to SDL's haptic API, or to a recording fake that tests install.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kCompatPadCount = 4;

// Pad button bits.
enum ECompatPadButton
{
  ECPB_DPadUp = 0x0001,
  ECPB_DPadDown = 0x0002,
  ECPB_DPadLeft = 0x0004,
  ECPB_DPadRight = 0x0008,
  ECPB_Start = 0x0010,
  ECPB_Back = 0x0020,
  ECPB_LeftThumb = 0x0040,
  ECPB_RightThumb = 0x0080,
  ECPB_LeftShoulder = 0x0100,
  ECPB_RightShoulder = 0x0200,
  ECPB_A = 0x1000,
  ECPB_B = 0x2000,
  ECPB_X = 0x4000,
  ECPB_Y = 0x8000,
};

struct CompatPadState
{
  uint32_t mPacketNumber;
  uint16_t mButtons;
  uint8_t mLeftTrigger;
  uint8_t mRightTrigger;
  int16_t mThumbLX;
  int16_t mThumbLY;
  int16_t mThumbRX;
  int16_t mThumbRY;
};

// Starts SDL's joystick and game-controller subsystems (and the haptic one when it can); false
// with the reason when the first two cannot start.
bool CompatInputStart(std::string* outReason);
void CompatInputStop();
// Updates the slots from SDL's devices (once per frame, before the reads).
void CompatInputUpdate();
// The pad in the slot; false when no pad is there.
bool CompatPadRead(int32_t inSlot, CompatPadState* outState);
// Sets the slot's pad rumble (0..65535 each, for a while); false without a pad.
bool CompatPadRumble(int32_t inSlot, uint16_t inLow, uint16_t inHigh);

// The standard 80-byte joystick state.
struct CompatJoystickState
{
  int32_t mX, mY, mZ;
  int32_t mRx, mRy, mRz;
  int32_t mSliders[2];
  uint32_t mHats[4];  // hundredths of degrees clockwise from up; 0xFFFFFFFF centred
  uint8_t mButtons[32];
};
static_assert(sizeof(CompatJoystickState) == 80, "the joystick state is 80 bytes");

// Opens the joystick (the first that is not a game controller); false when there is none.
bool CompatJoystickOpen();
void CompatJoystickClose();
bool CompatJoystickIsOpen();
bool CompatJoystickRead(CompatJoystickState* outState);
// Force-feedback axes of the joystick (capped at 2); -1 when it has no haptic device.
int32_t CompatJoystickForceAxes();

// Effects. Magnitudes are SDL's (-32767..32767); times are milliseconds, 0xFFFFFFFF infinite.
enum ECompatEffectKind
{
  ECEF_Constant = 0,
  ECEF_SawtoothUp = 1,
};
struct CompatEffect
{
  int32_t mKind;
  uint32_t mLength;
  int16_t mLevel;       // constant magnitude or periodic magnitude
  uint16_t mPeriod;     // periodic
  uint16_t mAttackLength;
  uint16_t mAttackLevel;
  uint16_t mFadeLength;
  uint16_t mFadeLevel;
  uint16_t mAxes;
};
// An effect id (>= 0), or -1 when it cannot be made.
int32_t CompatEffectCreate(const CompatEffect& inEffect);
// 0 on success.
int32_t CompatEffectUpdate(int32_t inId, const CompatEffect& inEffect);
int32_t CompatEffectRun(int32_t inId, uint32_t inIterations);

// The recording fake: while installed, the joystick's haptic calls go to it (it has inAxes
// force axes; inFailUpdates makes every update fail). Every call is recorded.
struct CompatEffectCall
{
  std::string mOperation;  // "create", "update", "run"
  int32_t mId;
  CompatEffect mEffect;
  uint32_t mIterations;
};
void CompatEffectInstallFake(int32_t inAxes, bool inFailUpdates);
void CompatEffectRemoveFake();
std::vector<CompatEffectCall> CompatEffectTakeCalls();
