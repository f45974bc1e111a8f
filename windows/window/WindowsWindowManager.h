// The window manager of a run with a display: real windows through compat's SDL layer, the
// window procedure that turns their event records into the engine's input events, the pads,
// the relative mouse and the force-feedback joystick, display modes, cursors and the clipboard.
//
// Only compat talks to SDL; here every record already carries the engine's codes (Windows
// virtual-key codes, UTF-16 characters). The headless manager (HeadlessWindowManager.h) stays the
// manager of runs without a display; ZFCreateWindowManager picks between the two.
#pragma once

#include <vector>

#include "compat/CompatInput.h"
#include "compat/CompatWindow.h"
#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/ZUID.h"

class ZUWindowsWindowManager;

// True while gFullscreen is set.
bool ZFIsFullScreen();
// The user-interface scale (gScreenWidth / 1280, in the game) and the last main-window size.
extern float gUserInterfaceScale;
extern int32 gLastMainWindowWidth;
extern int32 gLastMainWindowHeight;

class ZUWindowsWindow : public ZUPlatformWindow
{
public:
  ZUWindowsWindow(ZUWindowsWindowManager* inManager, const ZCVector2& inPosition, int32 inWidth, int32 inHeight,
                  int32 inFlags);
  ~ZUWindowsWindow() override;

  CompatGLWindow* GetHWND() const { return mHWnd; }

  void* GetWindowHandle() override;
  void SetTitle(const ZChar* inTitle) override;
  void GetTitle(ZChar* outTitle) override;
  void SetSize(int32 inWidth, int32 inHeight) override;
  // The base's placement, then the name of the window's display as "Monitor" (not read back).
  void SaveWorkspace() override;
  bool IsForeground() override;
  void SetMouseExclusive(bool inExclusive) override;
  void SetMouseCapture(bool inCapture) override;
  void SetPosition(const ZCVector2& inPosition) override;
  ZCVector2& GetPosition(ZCVector2& outPosition, bool inClientArea) override;
  void SetMousePosition(int32 inX, int32 inY) override;
  ZCVector2 GetMousePosition() override;
  void ConfineMouse(const ZCRect* inRect) override;
  void Show(bool inBringToFront) override;
  void Hide() override;
  void SetProgress(int32 inPosition) override;
  void AddTooltip(ZOUIElement* inElement, const ZCRect& inRect) override;
  void SetTooltipRect(ZOUIElement* inElement, const ZCRect& inRect) override;
  void RemoveTooltip(ZOUIElement* inElement) override;
  // The pointer moved to the client point at that time (seconds): leaving the tool under it
  // hides the tip; a button press hides it too.
  void TrackTooltip(float inX, float inY, double inNow);
  void HideTooltip();
  // The tip of the tool the pointer rests on shows after kTooltipShowDelay seconds, with the
  // element's text (the notify row), and hides after kTooltipHideDelay seconds.
  void UpdateTooltip(double inNow);

  ZUWindowsWindowManager* mManager;
  CompatGLWindow* mHWnd;
  int32 mWindowsStyle;    // the compat window kind
  int32 mWindowsStyleEx;  // 1 when the window has no task bar entry
  int32 mProgress;
  CompatTooltip* mTooltipProviderHWnd;  // the window's tooltip
  struct ZCTooltip
  {
    ZOUIElement* mElement;
    ZCRect mRect;
  };
  std::vector<ZCTooltip> mTooltips;
  ZOUIElement* mTooltipHot;  // the tool under the pointer, or null
  double mTooltipHotSince;
  double mTooltipShownAt;
  bool mTooltipDone;  // shown and hidden again: not again until the pointer leaves the tool
  float mTooltipX;
  float mTooltipY;
};

// Tooltip timing: the system's initial delay and the automatic hide; tips are at most 800 px wide.
constexpr double kTooltipShowDelay = 0.5;
constexpr double kTooltipHideDelay = 30.0;
constexpr int32 kTooltipMaxWidth = 800;

// What an element's tooltip says: by default its mTooltipText, shown as plain text (never read
// as mark-up); an empty text shows no tip. Tests install their own; null restores the default.
typedef ZUString (*ZFTooltipTextReader)(ZOUIElement* inElement);
void ZFSetTooltipTextReader(ZFTooltipTextReader inReader);

// One repeat timer: the press time and the last repeat time.
struct ZCRepeatTimer
{
  float mPressTime;
  float mLastRepeatTime;
};

struct ZCPadRecord
{
  CompatPadState mState;
  bool mConnected;
  // left x, left y, right x, right y, d-pad left, up, right, down
  ZCRepeatTimer mTimers[8];
};

class ZUWindowsWindowManager : public ZUPlatformWindowManager
{
public:
  explicit ZUWindowsWindowManager(void* inInstance);
  ~ZUWindowsWindowManager() override;

  bool DefersTextureCreation() override;
  void PumpMessages() override;
  // A queued click goes through the window procedure as the system's click would.
  void DeliverPointerButton(ZUPlatformWindow* inWindow, int32 inCode, int32 inEventType) override;
  ZUPlatformWindow* CreatePlatformWindow(const ZCVector2& inPosition, int32 inWidth, int32 inHeight,
                                         const ZUString& inTitle, int32 inStyleFlags) override;
  void SetCursorPosition(int32 inX, int32 inY) override;
  void RestartProgram(int32 inArgument) override;
  void ShowCursor(bool inShow) override;
  void ToggleCursor() override;
  bool IsCursorShown() override;
  void ResetControllerStates() override;
  void FitDisplayMode(int32& ioWidth, int32& ioHeight, bool inFullScreen, int32 inFrameWidth,
                      int32 inFrameHeight) override;
  void OpenInExplorer(const ZChar* inPath) override;
  void SetCursor(int32 inToolCursor) override;
  bool IsModifierDown(int32 inKeyCode) override;
  bool IsKeyCode(int32 inKeyCode) override;
  bool IsUnattended() override;
  bool CopyToClipboard(const ZUString& inText) override;
  ZUString& GetClipboardText(ZUString& outText) override;
  bool ChooseColour(uint8* ioColour) override;
  ZCRect& GetMonitorWorkArea(ZCRect& outRect, const ZCVector2& inPoint) override;
  void ToggleFullScreen() override;
  void SetDisplayMode(int32 inWidth, int32 inHeight, int32 inFullScreen, bool inForce) override;
  int32 SetConstantForce(float inMagnitude, float inDuration) override;
  int32 PlayPeriodicForce(float inDuration, int32 inMagnitude) override;
  void PollControllers() override;

  // One event record, as the system would call the window procedure with it.
  void WindowProcedure(const CompatWindowEvent& inEvent);
  ZUWindowsWindow* FindWindow(CompatGLWindow* inHandle);
  void RestartProgram(const ZUString& inArguments);

  void SendButtonEvent(int32 inController, uint32 inMask, int32 inCode, uint32 inPrevious, uint32 inCurrent,
                       ZCRepeatTimer* inTimer);
  void SendAxisEvent(int32 inController, int32 inAxisCode, int32 inPositiveCode, int32 inNegativeCode,
                     int16 inPrevious, int16 inCurrent, ZCRepeatTimer* inTimer, int16 inThreshold);
  static bool IsInsideThreshold(int16 inValue, int16 inThreshold);
  // Exclusive mode's per-frame read of the relative motion.
  void ReadExclusiveMouse();
  // Joystick set-up (device creation, step 3 onwards).
  void InitJoystick();

  void* mInstance;
  int32 mIsCursorShown;
  int32 mCommonControlsVersion;
  std::vector<std::pair<ZUID, void*>> mCursorHandles;

  ZCPadRecord mPads[kCompatPadCount];
  std::vector<CompatMouseMotion> mMouseBuffer;
  int32 mHasJoystick;
  int32 mConstantForceEffect;  // -1: none
  int32 mPeriodicForceEffect;
  int32 mForceFeedbackAxes;
  CompatJoystickState mJoystickState;
  int32 mSavedCursorX;
  int32 mSavedCursorY;
  // Windows that lost the focus during this pump (handled once the pump knows the new focus).
  std::vector<ZUWindowsWindow*> mDeactivated;
};
