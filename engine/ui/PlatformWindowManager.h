// The window manager and its windows, the part that does not depend on the operating system:
// the window list, the per-frame tick and render passes, closing, pop-up menu chains, the
// routing of input events to screens and the engine, window placement kept in the "Workspace"
// ini file, and the tool cursor table. A platform layer (windows/) derives from both classes
// and fills the operations left pure here; ZFCreateWindowManager makes its manager.
//
// Exactly one manager exists (gWindowManager). Every window is a render view: it draws the
// scene and its own stack of user-interface screens. The manager owns its windows; a window
// asked to close (mIsCloseRequested) is saved and deleted at the next RenderWindows.
#pragma once

#include "engine/render/RenderView.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"

class ZOCursor;
class ZOObject;
struct ZCPopupMenuItem;
class ZOUIElement;
class ZOUIScreen;
class ZUPlatformWindow;

// Window flags (mWindowFlags).
enum EWindowFlags
{
  EWF_DoubleClick = 1,
  EWF_PopUpMenu = 2,
  EWF_TaskBarButton = 4,
  EWF_ProgressBar = 8,
};

// Tool cursor numbers (index into mToolCursors).
enum EToolCursor
{
  ETC_None = 0,
  ETC_Arrow = 1,
  ETC_Size1 = 17,  // north-east / south-west
  ETC_Size2 = 18,  // north-west / south-east
  ETC_Size3 = 19,  // left / right
  ETC_Size4 = 20,  // up / down
  ETC_Count = 28,
};

// Input codes the windows act on themselves.
enum EWindowKeyCode
{
  EWKC_Tab = 9,
  EWKC_Shift = 16,
  EWKC_Control = 17,
  EWKC_Alt = 18,
  EWKC_Escape = 27,
  EWKC_F4 = 115,
  EWKC_Tilde = 192,  // the key left of 1
  EWKC_PadBack = 1006,
  EWKC_PadStart = 1007,
};

// Event types of digital input.
enum EInputEventType
{
  EIET_Press = 0,
  EIET_Release = 1,
  EIET_Repeat = 2,
  EIET_Character = 3,
  EIET_DoubleClick = 4,
};

// A message queued for the pump (test aids and tests feed the windows through it).
enum EQueuedWindowEvent
{
  EQWE_Input = 0,
  EQWE_AnalogInput = 1,
  EQWE_Close = 2,
  // A mouse button (codes 2001 to 2003) pressed or released, delivered as the platform's click.
  EQWE_PointerButton = 3,
};

struct ZCQueuedWindowEvent
{
  int32 mKind;  // EQueuedWindowEvent
  ZUPlatformWindow* mWindow;
  int32 mController;
  int32 mCode;
  int32 mEventType;
  float mValue;
};

class ZUPlatformWindowManager
{
public:
  // Asserts "gWindowManager == 0", then becomes gWindowManager.
  ZUPlatformWindowManager();
  // Deletes every window, last first.
  virtual ~ZUPlatformWindowManager();

  virtual bool DefersTextureCreation();
  virtual void PumpMessages();
  virtual void RenderWindows();
  // Makes a window and appends it to mWindows.
  virtual ZUPlatformWindow* CreatePlatformWindow(const ZCVector2& inPosition, int32 inWidth, int32 inHeight,
                                                 const ZUString& inTitle, int32 inStyleFlags) = 0;
  virtual void SetCursorPosition(int32 inX, int32 inY);
  virtual void RestartProgram(int32 inArgument);
  virtual void ShowCursor(bool inShow);
  virtual void ToggleCursor();
  virtual bool IsCursorShown();
  virtual void ResetControllerStates();
  virtual void FitDisplayMode(int32& ioWidth, int32& ioHeight, bool inFullScreen, int32 inFrameWidth,
                              int32 inFrameHeight);
  virtual void OpenInExplorer(const ZChar* inPath);
  virtual void SetCursor(int32 inToolCursor);
  // 16 Shift, 17 Control, 18 Alt.
  virtual bool IsModifierDown(int32 inKeyCode) = 0;
  virtual bool IsKeyCode(int32 inKeyCode) = 0;
  // True when nobody can answer a modal box at the screen (no display and no queued input):
  // the in-game box is then answered by the platform's responder instead of waiting.
  virtual bool IsUnattended() { return false; }
  // True when its windows show on a display (what it draws can be seen).
  virtual bool HasDisplay() { return true; }
  virtual bool CopyToClipboard(const ZUString& inText) = 0;
  virtual ZUString& GetClipboardText(ZUString& outText) = 0;
  // ioColour: red, green, blue. True when the user confirmed a colour.
  virtual bool ChooseColour(uint8* ioColour) = 0;
  virtual ZCRect& GetMonitorWorkArea(ZCRect& outRect, const ZCVector2& inPoint) = 0;
  virtual int32 UnusedQuery1();
  virtual bool IsOnlineRatingNoticeHidden();
  virtual int32 UnusedQuery2(int32 inValue1, int32 inValue2);
  virtual void ToggleFullScreen();
  // inFullScreen: 0 windowed, 1 full screen, 2 or more unchanged.
  virtual void SetDisplayMode(int32 inWidth, int32 inHeight, int32 inFullScreen, bool inForce);
  // inMagnitude 0..1 on the force-feedback joystick.
  virtual int32 SetConstantForce(float inMagnitude, float inDuration);
  virtual int32 PlayPeriodicForce(float inDuration, int32 inMagnitude);
  virtual void PollControllers();
  virtual void SetApplicationActive(bool inActive);

  // Fills mToolCursors (28 entries, null where a path names no cursor).
  void LoadToolCursors();
  void TickWindows();
  void PopAllScreensOfAllWindows();
  // The first foreground window; none is fatal ("We have no front window!") and gives null.
  ZUPlatformWindow* GetFrontWindow();
  ZUPlatformWindow* CreateWindowFromWorkspace(const ZCVector2& inPosition, int32 inWidth, int32 inHeight,
                                              const ZUString& inTitle, int32 inStyleFlags,
                                              const ZUString& inWorkspaceName);
  ZUPlatformWindow* CreateMenuWindow(const ZCRect& inRect, int32 inWidth, int32 inHeight);
  // Builds a menu of the records (UIPopupMenus.cpp) in a menu window placed at the anchor (moved
  // up so that entry inStartIndex lies at it); inParent: the menu it opens from. Null when
  // nothing opened. Records with an empty text are repaired in place.
  ZUPlatformWindow* ShowPopupMenu(const ZCVector2& inPoint, const ZCRect& inAnchor, ZUArray<ZCPopupMenuItem>& ioItems,
                                  ZOObject* inOwner, int32 inStartIndex, ZUPlatformWindow* inParent);
  // Queued events, delivered in order by the next PumpMessages of any platform manager: a press
  // or release of 16, 17, 18 sets or clears the modifier flags as the keyboard would.
  void QueueInput(ZUPlatformWindow* inWindow, int32 inController, int32 inCode, int32 inEventType,
                  float inValue);
  void QueueAnalogInput(ZUPlatformWindow* inWindow, int32 inController, int32 inCode, int32 inEventType,
                        float inValue);
  void QueueClose(ZUPlatformWindow* inWindow);
  // A mouse button press or release (inEventType EIET_Press or EIET_Release) that takes the path
  // of the platform's own click (DeliverPointerButton), tooltip and pop-ups included.
  void QueuePointerButton(ZUPlatformWindow* inWindow, int32 inCode, int32 inEventType);
  // What a platform does with a click over inWindow; without a platform of its own, the
  // window's HandleInput for controller 0.
  virtual void DeliverPointerButton(ZUPlatformWindow* inWindow, int32 inCode, int32 inEventType);
  // Closing the main window quits; closing another asks it to close at the next render.
  void CloseWindow(ZUPlatformWindow* inWindow);
  // Delivers what was queued before the call (what the delivery queues waits for the next).
  void DeliverQueuedEvents();
  // ioScreen: the template in, the copy the window shows out.
  ZUPlatformWindow* CreateScreenWindow(ZOUIScreen*& ioScreen, const ZCVector2& inPosition,
                                       bool inWithTaskBarButton, const ZUString& inTitle, int32 inWidth,
                                       int32 inHeight);

  ZUPlatformWindow* mExclusiveMouseWindow;
  int32 mIsShiftDown;
  int32 mIsControlDown;
  int32 mIsAltDown;
  int32 mIsRenderingWindows;
  int32 mHandleKeyboardEvents;
  ZUArray<ZOCursor*> mToolCursors;
  ZUPlatformWindow* mMainWindow;
  ZUArray<ZUPlatformWindow*> mWindows;  // creation order
  float mKeyRepeatDelay;
  float mKeyRepeatInterval;
  int32 mIsApplicationActive;
  ZUArray<ZCQueuedWindowEvent> mQueuedEvents;
};

class ZUPlatformWindow : public ZURenderView
{
public:
  ZUPlatformWindow(int32 inWidth, int32 inHeight, int32 inStyleFlags);
  // Leaves its owner screen, parent, the manager's main-window slot and list; pops its screens.
  ~ZUPlatformWindow() override;

  void* GetWindowHandle() override;
  void SetTitle(const ZChar* inTitle) override;
  void GetTitle(ZChar* outTitle) override;
  // Records the placement first (the size it had), then resizes the view.
  void SetSize(int32 inWidth, int32 inHeight) override;
  virtual void SaveWorkspace();
  virtual void SetRenderingEnabled(bool inEnabled);
  // Under the view's lock: the top screen and every always-visible screen tick.
  virtual void TickScreens();
  virtual bool IsForeground() = 0;
  virtual void UnusedOperation1();
  virtual void UnusedOperation2();
  virtual void OnMoved(int32 inX, int32 inY);
  // True when the event was consumed.
  virtual bool HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  virtual bool HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  virtual void InitRenderDevice();
  virtual void SetMouseExclusive(bool inExclusive);
  virtual void SetMouseCapture(bool inCapture);
  virtual void SetPosition(const ZCVector2& inPosition);
  virtual ZCVector2& GetPosition(ZCVector2& outPosition, bool inClientArea) = 0;
  virtual void SetMousePosition(int32 inX, int32 inY);
  // The cursor in the client area (pixels from its top left); the origin where none is known.
  virtual ZCVector2 GetMousePosition();
  // Null lifts the confinement.
  virtual void ConfineMouse(const ZCRect* inRect);
  virtual void Show(bool inBringToFront);
  virtual void Hide();
  virtual void SetProgress(int32 inPosition);
  // One tooltip per element, keyed by the element (an address does not fit 32 bits here); the
  // window shows the element's tooltip text while the pointer rests on the rectangle.
  virtual void AddTooltip(ZOUIElement* inElement, const ZCRect& inRect);
  virtual void SetTooltipRect(ZOUIElement* inElement, const ZCRect& inRect);
  virtual void RemoveTooltip(ZOUIElement* inElement);
  virtual ZUPlatformWindow* SetPopUpOwnerScreen(ZOUIScreen* inScreen);
  virtual bool IsInPopUpMenu();

  // Due this frame: always rendered, background interval passed (strictly), or foreground.
  bool IsDue();
  // Stores the flag unchanged (any non-zero value counts as set).
  ZUPlatformWindow* SetShouldAlwaysRender(int32 inFlag)
  {
    mAlwaysRender = inFlag;
    return this;
  }

  int32 mIsRenderingEnabled;
  int32 mWindowFlags;
  ZUString mWorkspaceName;
  int32 mIsCloseRequested;
  ZUPlatformWindow* mParentWindow;
  ZUArray<ZUPlatformWindow*> mChildWindows;
  ZOUIElement* mPopUpSourceElement;
  int32 mAlwaysRender;
  int32 mIsShown;
  ZOUIScreen* mPopUpOwnerScreen;

private:
  // Step 1 of both input routes: a pop-up menu is open as the last window and this window is
  // not a pop-up menu.
  bool IsBlockedByModalPopUp();
  void ToggleScoreBoardIfAllowed(int32 inController);
};

// Leaf-first close of a menu chain: nothing while the window has an open sub-menu, else the
// window and every ancestor are asked to close.
void ClosePopUpChain(ZUPlatformWindow* inWindow);
// The window, its ancestors and its descendants are asked to close; stops at marked windows.
void MarkPopUpTreeForClose(ZUPlatformWindow* inWindow);

// The one window manager, or null.
extern ZUPlatformWindowManager* gWindowManager;

// Makes the platform's window manager (which becomes gWindowManager) and its main window.
// Defined by the platform layer.
ZUPlatformWindowManager* ZFCreateWindowManager(void* inInstance);
// Deletes the window manager when one exists.
void ZFDeleteWindowManager();

// What the window routing needs of services on higher floors (the world and the players): the
// local brain that rebinds a key, and whether the scoreboard may be toggled and toggling it.
// The defaults answer as if there were no local player: no brain, no scoreboard.
struct ZCWindowInputHooks
{
  // Hands the key to the local brain of the controller; false when that controller has none.
  bool (*mBindKeyToAction)(int32 inController, int32 inCode, const ZUString& inAction);
  // The world's part of the scoreboard test: a loaded sector after the transient one that is
  // not the start sector, and the first local avatar's brain showing its HUD as the top
  // screen of inMainWindow.
  bool (*mIsScoreBoardAllowed)(ZUPlatformWindow* inMainWindow);
  // The game logic's ToggleScoreBoard.
  void (*mToggleScoreBoard)(ZOObject* inGameLogic);
};
extern ZCWindowInputHooks gWindowInputHooks;
extern const ZCWindowInputHooks kDefaultWindowInputHooks;
