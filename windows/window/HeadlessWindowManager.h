// The window manager of a run without a display: windows exist in memory only, the main window
// is always the foreground window and the display is gScreenWidth x gScreenHeight. What would
// reach the screen or a device (Show, Hide, SetTitle, SetCursor, SetConstantForce) is recorded
// in order, the clipboard is a string, and the colour chooser is always cancelled.
//
// PumpMessages stands in for the system's message queue: it delivers the events tests queue
// (the base's queue, which the SDL manager delivers too), in order, and turns a stop request of the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT) into the main
// window's close message, which asks the program to quit with exit code 0.
#pragma once

#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"

// What the headless layer recorded.
enum EHeadlessRecord
{
  EHR_Show = 0,
  EHR_Hide = 1,
  EHR_SetTitle = 2,
  EHR_SetCursor = 3,
  EHR_SetConstantForce = 4,
  // What screens ask of their window: mValue the flag; confinement and tooltips carry mRect (a
  // lifted confinement has mValue 0), tooltips their element.
  EHR_MouseCapture = 5,
  EHR_MouseExclusive = 6,
  EHR_ConfineMouse = 7,
  EHR_ShowCursor = 8,
  EHR_AddTooltip = 9,
  EHR_SetTooltipRect = 10,
  EHR_RemoveTooltip = 11,
};

struct ZCHeadlessRecord
{
  int32 mKind;                // EHeadlessRecord
  ZUPlatformWindow* mWindow;  // null for the manager's own records
  int32 mValue;               // Show: bring to front; SetCursor: tool cursor number
  float mMagnitude;           // SetConstantForce
  float mDuration;            // SetConstantForce
  ZUString mText;             // SetTitle
  ZCRect mRect = ZCRect(0.0f, 0.0f, 0.0f, 0.0f);
  ZOUIElement* mElement = nullptr;
};

class ZUHeadlessWindowManager;

class ZUHeadlessWindow : public ZUPlatformWindow
{
public:
  ZUHeadlessWindow(ZUHeadlessWindowManager* inManager, const ZCVector2& inPosition, int32 inWidth,
                   int32 inHeight, int32 inStyleFlags);

  void* GetWindowHandle() override;
  void SetTitle(const ZChar* inTitle) override;
  void GetTitle(ZChar* outTitle) override;
  bool IsForeground() override;
  void SetPosition(const ZCVector2& inPosition) override;
  ZCVector2& GetPosition(ZCVector2& outPosition, bool inClientArea) override;
  // The cursor lives in memory: a warp moves it, nothing else does.
  void SetMousePosition(int32 inX, int32 inY) override;
  ZCVector2 GetMousePosition() override;
  void Show(bool inBringToFront) override;
  void Hide() override;
  void SetMouseCapture(bool inCapture) override;
  void SetMouseExclusive(bool inExclusive) override;
  void ConfineMouse(const ZCRect* inRect) override;
  void AddTooltip(ZOUIElement* inElement, const ZCRect& inRect) override;
  void SetTooltipRect(ZOUIElement* inElement, const ZCRect& inRect) override;
  void RemoveTooltip(ZOUIElement* inElement) override;
  // The main window of a manager made with a device draws offscreen (the GL device through
  // EGL); without an EGL context the run goes on without a device. Other windows draw nothing.
  void InitRenderDevice() override;

  ZUHeadlessWindowManager* mManager;  // records what the window does
  ZCVector2 mPosition;
  ZCVector2 mMousePosition;
  // Windows other than the main window are in the background unless a test says otherwise.
  int32 mIsForeground;
};

class ZUHeadlessWindowManager : public ZUPlatformWindowManager
{
public:
  // Makes the main window: display size, always rendered, 4 camera views in the editor, else 1;
  // with inWithDevice its device too (the program's manager; tests mostly bring their own).
  explicit ZUHeadlessWindowManager(bool inWithDevice = false);

  // As on Windows: textures are never made straight from a stream.
  bool DefersTextureCreation() override;
  void PumpMessages() override;
  ZUPlatformWindow* CreatePlatformWindow(const ZCVector2& inPosition, int32 inWidth, int32 inHeight,
                                         const ZUString& inTitle, int32 inStyleFlags) override;
  void SetCursor(int32 inToolCursor) override;
  void ShowCursor(bool inShow) override;
  bool IsCursorShown() override;
  bool IsModifierDown(int32 inKeyCode) override;
  bool IsKeyCode(int32 inKeyCode) override;
  bool IsUnattended() override { return mQueuedEvents.IsEmpty(); }
  bool HasDisplay() override { return false; }
  bool CopyToClipboard(const ZUString& inText) override;
  ZUString& GetClipboardText(ZUString& outText) override;
  bool ChooseColour(uint8* ioColour) override;
  ZCRect& GetMonitorWorkArea(ZCRect& outRect, const ZCVector2& inPoint) override;
  int32 SetConstantForce(float inMagnitude, float inDuration) override;
  void Record(const ZCHeadlessRecord& inRecord) { mRecords.Append(inRecord); }

  ZUArray<ZCHeadlessRecord> mRecords;
  ZUString mClipboard;
  int32 mWithDevice;
  int32 mIsCursorShown = 1;
};
