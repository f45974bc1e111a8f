// The window manager with real windows (see WindowsWindowManager.h): windows, the pump and the
// window procedure, display modes and the full-screen switch, cursors, clipboard, process
// starts; the pads, the relative mouse and the joystick are in windows/input/WindowsInput.cpp.
#include "windows/window/KeyCodes.h"
#include "windows/window/WindowsWindowManager.h"

#include <cmath>

#include "compat/CompatDialog.h"
#include "compat/CompatGLWindow.h"
#include "compat/CompatWindow.h"
#include "compat/CompatTime.h"
#include "engine/core/MainLoop.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Textures.h"
#include "foundation/object/ObjectIterators.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/platform/CompatibilityLayerSupport.h"
#include "foundation/platform/PlatformFunctions.h"

float gUserInterfaceScale = 1.0f;
int32 gLastMainWindowWidth = 0;
int32 gLastMainWindowHeight = 0;

namespace
{
// "Voxaran: Q·L·M", the dots U+00B7.
constexpr const ZChar* kWindowTitle = u"Voxaran: Q\u00B7L\u00B7M";
// Capacity in characters that GetTitle passes on. GetTitle is given no buffer size, so its callers
// must bring room for this many.
constexpr int32 kMaxTitle = 100;


// The monotonic clock in seconds (0 when it cannot be read).
double NowSeconds()
{
  // The frequency is checked before it divides. The result has no fixed starting point, so it is
  // good for differences between two calls, which is how the tooltip delays use it.
  int64_t ticks = 0, perSecond = 0;
  if (!CompatGetCounterFrequency(&perSecond) || perSecond <= 0 || !CompatReadCounter(&ticks))
    return 0.0;
  return static_cast<double>(ticks) / static_cast<double>(perSecond);
}

int32 Signed16(int32 inValue)
{
  // Keeps the low 16 bits and reads them as a signed number, as coordinates packed into a 16-bit
  // half are read: 65535 becomes -1, 40000 becomes -25536, and 300 stays 300.
  return static_cast<int16>(static_cast<uint16>(inValue));
}

void UpdateUserInterfaceScale()
{
  // A width of 1280 is scale 1, so 1920 gives 1.5. The editor keeps the scale it has, but the
  // drawer's copy is refreshed in both cases. Call this after each change of gScreenWidth, or the
  // interface is drawn at the old scale.
  if (!gIsEditor)
    gUserInterfaceScale = static_cast<float>(gScreenWidth) / 1280.0f;
  // The 2D drawer's glyph sizes follow the same scale.
  gUIWidthScale = gUserInterfaceScale;
}

// Desktop work area and the frame a decorated window adds (0 where the system cannot tell).
struct ZCFrameMetrics
{
  // Left, top, right and bottom of the work area; users subtract the first pair from the second to
  // get its size.
  int32 mWork[4] = {0, 0, 0, 0};
  int32 mFrameWidth = 0;
  int32 mFrameHeight = 0;
  int32 mCaptionHeight = 0;
};

ZCFrameMetrics ReadFrameMetrics(ZUPlatformWindow* inMainWindow)
{
  ZCFrameMetrics metrics;
  // Without a work area the whole desktop stands in, starting at (0, 0). If that cannot be read
  // either, the area stays empty and sizes derived from it come out as 0 or less, which
  // FitDisplayMode leaves alone.
  if (!CompatWindowGetWorkArea(0, 0, metrics.mWork))
  {
    CompatDisplayMode desktop;
    if (CompatWindowGetDesktopMode(&desktop))
    {
      metrics.mWork[2] = desktop.mWidth;
      metrics.mWork[3] = desktop.mHeight;
    }
  }
  // The borders can be read only from an existing window, so a null main window leaves the frame
  // at 0. The caption is what the top border has beyond the bottom one: top 31 and bottom 8 give a
  // caption of 23 and a frame height of 8.
  if (inMainWindow)
  {
    int32 left = 0, top = 0, right = 0, bottom = 0;
    CompatWindowGetBorders(static_cast<ZUWindowsWindow*>(inMainWindow)->GetHWND(), &left, &top, &right, &bottom);
    metrics.mFrameWidth = left;
    metrics.mFrameHeight = bottom;
    metrics.mCaptionHeight = top > bottom ? top - bottom : 0;
  }
  return metrics;
}
}  // namespace

bool ZFIsFullScreen()
{
  return gFullscreen != 0;
}

// ---------------------------------------------------------------------------------------------
// Windows

ZUWindowsWindow::ZUWindowsWindow(ZUWindowsWindowManager* inManager, const ZCVector2& inPosition, int32 inWidth,
                                 int32 inHeight, int32 inFlags)
    : ZUPlatformWindow(inWidth, inHeight, inFlags),
      mManager(inManager),
      mHWnd(nullptr),
      mWindowsStyle(ECWK_Normal),
      mWindowsStyleEx(0),
      mProgress(0),
      mTooltipProviderHWnd(nullptr),
      mTooltipHot(nullptr),
      mTooltipHotSince(0.0),
      mTooltipShownAt(0.0),
      mTooltipDone(false),
      mTooltipX(0.0f),
      mTooltipY(0.0f)
{
  mWindowFlags = inFlags;
  const int32 x = static_cast<int32>(inPosition.mX);
  const int32 y = static_cast<int32>(inPosition.mY);
  // The first matching flag decides, so a progress window that also has the pop-up flag is a
  // progress window. The last branch concerns the main window alone: mMainWindow is still null
  // while it is being built, and in full screen it starts without a frame.
  if (inFlags & EWF_ProgressBar)
    mWindowsStyle = ECWK_Progress;
  else if (inFlags & EWF_PopUpMenu)
  {
    mWindowsStyle = ECWK_PopUp;
    mClearColor.mR = mClearColor.mG = mClearColor.mB = mClearColor.mA = 255;
  }
  else if (inFlags & EWF_DoubleClick)
  {
    mWindowsStyle = (inFlags & EWF_TaskBarButton) ? ECWK_Normal : ECWK_Tool;
    mWindowsStyleEx = (inFlags & EWF_TaskBarButton) ? 0 : 1;
  }
  else if (!inManager->mMainWindow && ZFIsFullScreen())
    mWindowsStyle = ECWK_Bare;
  // Windows made after the main window are owned by it; the main window itself finds mMainWindow
  // null and gets no owner. The size is raised to at least 1 x 1, so a request of 0 still yields a
  // window.
  CompatGLWindow* owner =
      inManager->mMainWindow ? static_cast<ZUWindowsWindow*>(inManager->mMainWindow)->GetHWND() : nullptr;
  mHWnd = CompatWindowCreate(mWindowsStyle, x, y, inWidth > 0 ? inWidth : 1, inHeight > 0 ? inHeight : 1, owner,
                             nullptr);
  ZFAssert(mHWnd);
  CompatWindowSetTitle(mHWnd, kWindowTitle);
  // CreatePlatformWindow appends a window after constructing it, so an empty list here marks the
  // first window.
  if (inManager->mWindows.GetLength() == 0)
    CompatWindowRaise(mHWnd);
  mTooltipProviderHWnd = CompatTooltipCreate();
  ZFAssert(mTooltipProviderHWnd);
}

ZUWindowsWindow::~ZUWindowsWindow()
{
  // Closing a secondary window raises the main one so that the user lands there again. Pop-up
  // menus are left out, since they come and go during normal use.
  if (mManager->mMainWindow != this && !(mWindowFlags & EWF_PopUpMenu))
  {
    ZFPrintf(gTextWriter, u"closing something not the main window!");
    if (mManager->mMainWindow)
      CompatWindowRaise(static_cast<ZUWindowsWindow*>(mManager->mMainWindow)->GetHWND());
  }
  // Relative mouse mode is not tied to one window handle, so it has to be ended here. Otherwise
  // the pointer would stay in that mode, and the manager would go on reading it for a window that
  // no longer exists.
  if (mManager->mExclusiveMouseWindow == this)
  {
    CompatWindowSetRelativeMouse(false);
    mManager->mExclusiveMouseWindow = nullptr;
  }
  // The list holds plain pointers and may name a window more than once if it lost the focus
  // repeatedly between two pumps, so the search goes on after a hit. The index stays put after an
  // erase because the next entry has moved into its place.
  for (size_t i = 0; i < mManager->mDeactivated.size();)
  {
    if (mManager->mDeactivated[i] == this)
      mManager->mDeactivated.erase(mManager->mDeactivated.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  CompatTooltipDestroy(mTooltipProviderHWnd);
  mTooltipProviderHWnd = nullptr;
  ZFAssert(mHWnd);
  CompatWindowDestroy(mHWnd);
  mHWnd = nullptr;
}

void* ZUWindowsWindow::GetWindowHandle()
{
  return mHWnd;
}

void ZUWindowsWindow::SetTitle(const ZChar* inTitle)
{
  CompatWindowSetTitle(mHWnd, inTitle);
}

void ZUWindowsWindow::GetTitle(ZChar* outTitle)
{
  CompatWindowGetTitle(mHWnd, outTitle, kMaxTitle);
}

void ZUWindowsWindow::SetSize(int32 inWidth, int32 inHeight)
{
  // The main window's size is the screen size, so it is clamped before the base stores it and then
  // copied to the globals that the interface scale and the render targets depend on. Other windows
  // just change their own size. While the manager's constructor is still creating the main window,
  // mMainWindow is null and this path treats it as any other window.
  const bool isMain = mManager->mMainWindow == this;
  if (isMain)
    ZRClampMainWindowSize(inWidth, inHeight);
  ZUPlatformWindow::SetSize(inWidth, inHeight);
  if (!isMain)
    return;
  gScreenWidth = inWidth;
  gScreenHeight = inHeight;
  UpdateUserInterfaceScale();
  gLastMainWindowWidth = inWidth;
  gLastMainWindowHeight = inHeight;
  // The device and its window-sized targets follow; the window is drawn once at its new size.
  if (ZRFollowMainWindowSize(mWidth, mHeight, gScreenWidth, gScreenHeight))
    Render();
}

void ZUWindowsWindow::SaveWorkspace()
{
  ZUPlatformWindow::SaveWorkspace();
  // A window without a workspace name has no key to store its monitor under.
  if (mWorkspaceName.GetStringLength() == 0)
    return;
  std::u16string monitor;
  if (CompatWindowGetDisplayName(mHWnd, &monitor))
    gIniCache.SetString(u"Workspace", mWorkspaceName.GetCString(), u"Monitor", monitor.c_str());
}

bool ZUWindowsWindow::IsForeground()
{
  // Asks the system for the focused window instead of keeping a flag, so the answer can change
  // before the matching focus event has been pumped.
  return CompatWindowGetFocused() == mHWnd;
}

void ZUWindowsWindow::SetMouseCapture(bool inCapture)
{
  CompatWindowCaptureMouse(inCapture);
}

void ZUWindowsWindow::SetPosition(const ZCVector2& inPosition)
{
  CompatWindowSetPosition(mHWnd, static_cast<int32>(inPosition.mX), static_cast<int32>(inPosition.mY));
}

ZCVector2& ZUWindowsWindow::GetPosition(ZCVector2& outPosition, bool inClientArea)
{
  // SDL places windows by their client area; the outer corner is that minus the frame.
  int32 x = 0, y = 0;
  if (!CompatWindowGetPosition(mHWnd, &x, &y))
  {
    outPosition = ZCVector2(0.0f, 0.0f);
    return outPosition;
  }
  // Example: a client area at (108, 131) with a left border of 8 and a top border of 31 has its
  // outer corner at (100, 100).
  if (!inClientArea)
  {
    int32 left = 0, top = 0, right = 0, bottom = 0;
    CompatWindowGetBorders(mHWnd, &left, &top, &right, &bottom);
    x -= left;
    y -= top;
  }
  outPosition = ZCVector2(static_cast<float>(x), static_cast<float>(y));
  return outPosition;
}

void ZUWindowsWindow::SetMousePosition(int32 inX, int32 inY)
{
  // Never left of or above the client area.
  const int32 x = Signed16(inX) < 0 ? 0 : Signed16(inX);
  const int32 y = Signed16(inY) < 0 ? 0 : Signed16(inY);
  CompatWindowWarpMouse(mHWnd, x, y);
  // A moved pointer is a pointer move to the tooltip, as the system's cursor move would be.
  TrackTooltip(static_cast<float>(x), static_cast<float>(y), NowSeconds());
}

ZCVector2 ZUWindowsWindow::GetMousePosition()
{
  // The desktop cursor less the client area's corner.
  int32 x = 0, y = 0;
  // The result is relative to the client area but not limited to it: a pointer left of or above
  // the window gives negative values. With the cursor at (500, 300) and the client area at (450,
  // 320) it is (50, -20).
  CompatWindowGetGlobalMouse(&x, &y);
  ZCVector2 origin;
  GetPosition(origin, true);
  return ZCVector2(static_cast<float>(x) - origin.mX, static_cast<float>(y) - origin.mY);
}

void ZUWindowsWindow::ConfineMouse(const ZCRect* inRect)
{
  // Null lifts the confinement. Otherwise the fractions are cut off, so an edge at 99.9 confines
  // at 99.
  if (!inRect)
  {
    CompatWindowConfineMouse(mHWnd, nullptr);
    return;
  }
  const int32 rect[4] = {static_cast<int32>(inRect->mTopLeft.mX), static_cast<int32>(inRect->mTopLeft.mY),
                         static_cast<int32>(inRect->mBottomRight.mX), static_cast<int32>(inRect->mBottomRight.mY)};
  CompatWindowConfineMouse(mHWnd, rect);
}

void ZUWindowsWindow::Show(bool inBringToFront)
{
  CompatWindowShow(mHWnd, inBringToFront);
  mIsShown = 1;
}

void ZUWindowsWindow::Hide()
{
  CompatWindowHide(mHWnd);
  mIsShown = 0;
}

void ZUWindowsWindow::SetProgress(int32 inPosition)
{
  // Progress is kept just for windows made with the progress flag; on others the call has no
  // effect.
  if (mWindowFlags & EWF_ProgressBar)
    mProgress = inPosition;
}

namespace
{
ZUString DefaultTooltipText(ZOUIElement* inElement)
{
  return inElement ? inElement->mTooltipText : ZUString();
}
// Shared by all windows. ZFSetTooltipTextReader turns null into the default reader, which lets
// UpdateTooltip call it without a check.
ZFTooltipTextReader sTooltipTextReader = &DefaultTooltipText;
}  // namespace

void ZFSetTooltipTextReader(ZFTooltipTextReader inReader)
{
  sTooltipTextReader = inReader ? inReader : &DefaultTooltipText;
}

void ZUWindowsWindow::AddTooltip(ZOUIElement* inElement, const ZCRect& inRect)
{
  ZFAssert(inElement);
  // Removing first keeps one entry per element and moves a registered element to the end of the
  // list, where TrackTooltip finds it before older ones it overlaps. It also puts away the
  // element's visible tip. The element must not be null, since a null mTooltipHot means that the
  // pointer is over no tool.
  RemoveTooltip(inElement);
  mTooltips.push_back({inElement, inRect});
}

void ZUWindowsWindow::SetTooltipRect(ZOUIElement* inElement, const ZCRect& inRect)
{
  // Changes the area alone. Which element is hot is worked out again at the next pointer move, so
  // a visible tip stays up until then. An element that was not added is ignored.
  for (ZCTooltip& tooltip : mTooltips)
  {
    if (tooltip.mElement == inElement)
      tooltip.mRect = inRect;
  }
}

void ZUWindowsWindow::RemoveTooltip(ZOUIElement* inElement)
{
  for (size_t i = 0; i < mTooltips.size(); ++i)
  {
    if (mTooltips[i].mElement == inElement)
    {
      mTooltips.erase(mTooltips.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  // The element may be gone soon: its tip goes now.
  if (mTooltipHot == inElement)
  {
    HideTooltip();
    mTooltipHot = nullptr;
  }
}

void ZUWindowsWindow::HideTooltip()
{
  // The tip is marked as done just when one was visible, so it stays away until the pointer
  // reaches another element. A click during the waiting time leaves the pending tip alive.
  if (CompatTooltipIsShown(mTooltipProviderHWnd))
    mTooltipDone = true;
  CompatTooltipHide(mTooltipProviderHWnd);
}

// Finds the element under a client-area position and starts its waiting time; UpdateTooltip later
// shows the tip. The right and bottom edges do not belong to a rectangle, so of two that touch at
// x = 100 just the right one is hit there.
void ZUWindowsWindow::TrackTooltip(float inX, float inY, double inNow)
{
  mTooltipX = inX;
  mTooltipY = inY;
  ZOUIElement* hot = nullptr;
  // The last registered tool on top, as the system's control finds it.
  for (size_t i = mTooltips.size(); i-- > 0;)
  {
    const ZCRect& rect = mTooltips[i].mRect;
    if (inX >= rect.mTopLeft.mX && inX < rect.mBottomRight.mX && inY >= rect.mTopLeft.mY &&
        inY < rect.mBottomRight.mY)
    {
      hot = mTooltips[i].mElement;
      break;
    }
  }
  // Moving about within one element does not restart the wait, but the position stored above still
  // follows, so the tip opens where the pointer is by then. Moving to another element or to none
  // hides the tip and clears the done mark.
  if (hot == mTooltipHot)
    return;
  CompatTooltipHide(mTooltipProviderHWnd);
  mTooltipHot = hot;
  mTooltipHotSince = inNow;
  mTooltipDone = false;
}

// Called for each window at every pump. A hot element goes from waiting (kTooltipShowDelay) to
// shown (kTooltipHideDelay) to done, and it remains done until TrackTooltip sees the pointer
// change elements.
void ZUWindowsWindow::UpdateTooltip(double inNow)
{
  if (!mTooltipHot)
    return;
  if (CompatTooltipIsShown(mTooltipProviderHWnd))
  {
    if (inNow - mTooltipShownAt >= kTooltipHideDelay)
      HideTooltip();
    return;
  }
  if (mTooltipDone || inNow - mTooltipHotSince < kTooltipShowDelay)
    return;
  // The control asks for the text: the element's tooltip text, in lines of at most 800 px.
  const ZUString text = sTooltipTextReader(mTooltipHot);
  // The stored pointer position is relative to the client area, so the window's position is added
  // to get desktop coordinates. A window at (100, 50) with the pointer at (30, 40) puts the tip at
  // (130, 110).
  int32 x = 0, y = 0;
  CompatWindowGetPosition(mHWnd, &x, &y);
  // Below the pointer, clear of the cursor's image.
  if (CompatTooltipShow(mTooltipProviderHWnd, text.GetStringLength() > 0 ? text.GetCString() : u"",
                        x + static_cast<int32>(mTooltipX), y + static_cast<int32>(mTooltipY) + 20, kTooltipMaxWidth) &&
      CompatTooltipIsShown(mTooltipProviderHWnd))
    mTooltipShownAt = inNow;
  else
    mTooltipDone = true;  // nothing to show: ask again only after the pointer leaves
}

// ---------------------------------------------------------------------------------------------
// The manager

ZUWindowsWindowManager::ZUWindowsWindowManager(void* inInstance)
    : mInstance(inInstance),
      mIsCursorShown(1),
      // The tooltip records are the newer, larger ones.
      mCommonControlsVersion(6),
      mHasJoystick(0),
      mConstantForceEffect(-1),
      mPeriodicForceEffect(-1),
      mForceFeedbackAxes(0),
      mJoystickState(),
      mSavedCursorX(0),
      mSavedCursorY(0)
{
  // Video comes first: the metrics, the display modes and the main window below all depend on it.
  if (!CompatWindowStartVideo(nullptr))
    ZFFatalError(u"Failed to start the video");
  mMouseBuffer.resize(16);
  for (ZCPadRecord& pad : mPads)
    pad = ZCPadRecord();

  // No window exists yet, so the frame sizes are 0 here and the editor's window starts with the
  // full work area. The game's window starts from the configured size instead, and FitDisplayMode
  // may change either one.
  ZCFrameMetrics metrics = ReadFrameMetrics(nullptr);
  const int32 largestWidth = (metrics.mWork[2] - metrics.mWork[0]) - 2 * metrics.mFrameWidth;
  const int32 largestHeight =
      (metrics.mWork[3] - metrics.mWork[1]) - 2 * metrics.mFrameHeight - metrics.mCaptionHeight;
  int32 width = gIsEditor ? largestWidth : gScreenWidth;
  int32 height = gIsEditor ? largestHeight : gScreenHeight;
  FitDisplayMode(width, height, ZFIsFullScreen(), metrics.mFrameWidth, metrics.mFrameHeight + metrics.mCaptionHeight);
  // The size that was really chosen replaces the requested one in the globals and in the settings,
  // and it must do so before the window and its device are made. In the editor the window's size
  // is not the game's screen size, so both are left alone.
  if (!gIsEditor)
  {
    gScreenWidth = width;
    gScreenHeight = height;
    UpdateUserInterfaceScale();
    gIniCache.SetInt(u"Config", u"Display", u"Width", width);
    gIniCache.SetInt(u"Config", u"Display", u"Height", height);
    gLastMainWindowWidth = width;
    gLastMainWindowHeight = height;
  }
  ZCVector2 position(0.0f, 0.0f);
  if (!ZFIsFullScreen())
    position = ZCVector2(static_cast<float>(metrics.mWork[0] + metrics.mFrameWidth),
                         static_cast<float>(metrics.mWork[1] + metrics.mFrameHeight + metrics.mCaptionHeight));
  // mMainWindow is null until this returns; the window's constructor relies on that to pick the
  // frameless style and to go without an owner.
  mMainWindow = CreatePlatformWindow(position, width, height, ZUString(), 0);
  if (ZFIsFullScreen())
    CompatWindowSetFullScreen(static_cast<ZUWindowsWindow*>(mMainWindow)->GetHWND(), true);
  mMainWindow->InitRenderDevice();
  mMainWindow->SetShouldAlwaysRender(1);
  mMainWindow->SetCameraViewLayout(gIsEditor ? 4 : 1);

  // The input devices.
  if (!CompatInputStart(nullptr))
  {
    ZFFatalError(u"Failed to init DirectInput: %d", -1);
    return;
  }
  InitJoystick();
}

ZUWindowsWindowManager::~ZUWindowsWindowManager()
{
  if (mExclusiveMouseWindow)
    CompatWindowSetRelativeMouse(false);
  // Cleared before the windows are deleted, so that the destructor of the window concerned does
  // not end relative mode a second time.
  mExclusiveMouseWindow = nullptr;
  // The arrow is set first so that no cursor is destroyed while it is the one in use.
  CompatCursorSetArrow();
  for (size_t i = mCursorHandles.size(); i-- > 0;)
    CompatCursorDestroy(mCursorHandles[i].second);
  mCursorHandles.clear();
  // The windows go before the video they live on.
  while (mWindows.GetLength() > 0)
    delete mWindows[mWindows.GetLength() - 1];
  CompatInputStop();
  CompatWindowStopVideo();
}

bool ZUWindowsWindowManager::DefersTextureCreation()
{
  return true;
}

// Compares handles without following them, so an event for a window destroyed in the meantime
// finds nothing. A null handle also gives null, which covers both events without a window and the
// case that nothing has the focus. The cast holds because CreatePlatformWindow makes just this
// kind of window.
ZUWindowsWindow* ZUWindowsWindowManager::FindWindow(CompatGLWindow* inHandle)
{
  if (!inHandle)
    return nullptr;
  for (int32 i = 0; i < mWindows.GetLength(); ++i)
  {
    ZUWindowsWindow* window = static_cast<ZUWindowsWindow*>(mWindows[i]);
    if (window->GetHWND() == inHandle)
      return window;
  }
  return nullptr;
}

ZUPlatformWindow* ZUWindowsWindowManager::CreatePlatformWindow(const ZCVector2& inPosition, int32 inWidth,
                                                               int32 inHeight, const ZUString&, int32 inStyleFlags)
{
  ZCVector2 position = inPosition;
  if (!(inStyleFlags & EWF_PopUpMenu))
  {
    const float offsetX = static_cast<float>(gIniCache.GetInt(u"Workspace", u"WindowCascade", u"X", 25));
    const float offsetY = static_cast<float>(gIniCache.GetInt(u"Workspace", u"WindowCascade", u"Y", 25));
    // A new window that would cover an existing one exactly is shifted, and the shifted place is
    // tested against the same window before moving on. With windows at (0, 0) and (25, 25) and the
    // default offsets, a third one asked for at (0, 0) ends up at (50, 50). Pop-up menus skip this
    // because they have to open where they were asked to.
    for (int32 i = 0; i < mWindows.GetLength();)
    {
      ZCVector2 existing;
      mWindows[i]->GetPosition(existing, true);
      if (existing.mX == position.mX && existing.mY == position.mY)
      {
        position.mX += offsetX;
        position.mY += offsetY;
        continue;
      }
      ++i;
    }
  }
  ZUWindowsWindow* window = new ZUWindowsWindow(this, position, inWidth, inHeight, inStyleFlags);
  mWindows.Append(window);
  window->Show(false);
  return window;
}

void ZUWindowsWindowManager::PumpMessages()
{
  // The engine's quit listener: a stop signal closes the main window.
  while (ZFTakeQuitRequest())
  {
    if (mMainWindow)
      WindowProcedure({ECEK_Close, static_cast<ZUWindowsWindow*>(mMainWindow)->GetHWND()});
    else
      ZFRequestQuit(0);
  }
  CompatWindowEvent event;
  while (CompatWindowPollEvent(&event))
    WindowProcedure(event);
  DeliverQueuedEvents();

  // SDL tells the loss of focus before the gain: a pop-up menu losing it closes unless the
  // window that has it now is a pop-up menu too.
  std::vector<ZUWindowsWindow*> deactivated;
  // Swapping takes the list out of the member, so a window destroyed while this loop runs is
  // removed from mDeactivated but not from the copy. The Contains test below catches such windows
  // before their pointer is followed.
  deactivated.swap(mDeactivated);
  for (ZUWindowsWindow* window : deactivated)
  {
    if (!mWindows.Contains(window) || window->mIsCloseRequested || window->IsInPopUpMenu())
      continue;
    ZUWindowsWindow* focused = FindWindow(CompatWindowGetFocused());
    if (focused && (focused->mWindowFlags & EWF_PopUpMenu))
      continue;
    ZFPrintf(gTextWriter, u"Closing from losing focus- did we already want to close? %ls", u"no");
    ClosePopUpChain(window);
  }

  const double now = NowSeconds();
  // Runs after the events, so the tips are judged by the latest pointer position.
  for (int32 i = 0; i < mWindows.GetLength(); ++i)
    static_cast<ZUWindowsWindow*>(mWindows[i])->UpdateTooltip(now);

  // Pads are polled just while the main window has the focus; input meant for another program is
  // not picked up from them.
  if (mMainWindow && mMainWindow->IsForeground())
    PollControllers();
  if (mExclusiveMouseWindow)
    ReadExclusiveMouse();
}

// Sends a queued button event down the same path as a system one, so it also closes pop-up menus,
// hides tips and sets the modifiers. Codes 2001 to 2003 become buttons 0 to 2, and WindowProcedure
// adds the 2001 back. Other codes, other event types and windows this manager does not hold go to
// the base.
void ZUWindowsWindowManager::DeliverPointerButton(ZUPlatformWindow* inWindow, int32 inCode, int32 inEventType)
{
  auto* window = dynamic_cast<ZUWindowsWindow*>(inWindow);
  if (!window || inCode < 2001 || inCode > 2003 || (inEventType != EIET_Press && inEventType != EIET_Release) ||
      FindWindow(window->GetHWND()) != window)
  {
    ZUPlatformWindowManager::DeliverPointerButton(inWindow, inCode, inEventType);
    return;
  }
  // One click with the modifiers held now, at the pointer's place.
  CompatWindowEvent event;
  event.mKind = inEventType == EIET_Press ? ECEK_ButtonDown : ECEK_ButtonUp;
  event.mWindow = window->GetHWND();
  event.mCode = inCode - 2001;
  event.mClicks = 1;
  event.mX = static_cast<int32>(window->mMouseX);
  event.mY = static_cast<int32>(window->mMouseY);
  // WindowProcedure overwrites the modifier flags with those of the event. Left at 0 here, a
  // queued click would release a Shift that is being held.
  event.mModifiers = (mIsShiftDown ? ECM_Shift : 0) | (mIsControlDown ? ECM_Control : 0) | (mIsAltDown ? ECM_Alt : 0);
  WindowProcedure(event);
}

void ZUWindowsWindowManager::WindowProcedure(const CompatWindowEvent& inEvent)
{
  // Control+W switches the application's activity.
  if (inEvent.mKind == ECEK_KeyDown && inEvent.mCode == 87 && mIsControlDown && !inEvent.mRepeat)
    SetApplicationActive(!mIsApplicationActive);

  // Handled before the window lookup, since a quit does not have to name a window that can be
  // found.
  if (inEvent.mKind == ECEK_Quit)
  {
    // SDL's quit is the main window's close.
    if (mMainWindow && !gIsSystemMessageBoxUp)
      ZFRequestQuit(0);
    return;
  }
  ZUWindowsWindow* window = FindWindow(inEvent.mWindow);
  if (!window || gIsSystemMessageBoxUp)
    return;

  // Wheel turns and presses close the pop-up menus of other windows. The release of button 0 does
  // not, so a menu opened by that button's press survives its release.
  const bool closesPopUps = inEvent.mKind == ECEK_Wheel ||
                            inEvent.mKind == ECEK_ButtonDown ||
                            (inEvent.mKind == ECEK_ButtonUp && inEvent.mCode != 0);
  if (closesPopUps)
  {
    for (int32 i = 0; i < mWindows.GetLength(); ++i)
    {
      ZUPlatformWindow* other = mWindows[i];
      if (other != window && other->IsInPopUpMenu())
        ClosePopUpChain(other);
    }
    // A closed chain may have taken this window with it.
    if (!mWindows.Contains(window))
      return;
  }

  // Mouse events carry the modifiers as they are at that moment. Taking them over corrects the
  // flags when a key was pressed or released while another window had the focus.
  auto mouseModifiers = [this](int32 inModifiers)
  {
    mIsControlDown = (inModifiers & ECM_Control) ? 1 : 0;
    mIsShiftDown = (inModifiers & ECM_Shift) ? 1 : 0;
    mIsAltDown = (inModifiers & ECM_Alt) ? 1 : 0;
  };

  switch (inEvent.mKind)
  {
    case ECEK_Moved:
      window->OnMoved(Signed16(inEvent.mX), Signed16(inEvent.mY));
      break;
    case ECEK_Resized:
      // In full screen SetDisplayMode sets the size itself, so the system's reports are ignored
      // there. Sizes of 0 are dropped as well, so they do not reach the render targets.
      if (!ZFIsFullScreen() && inEvent.mX > 0 && inEvent.mY > 0)
        window->SetSize(inEvent.mX, inEvent.mY);
      break;
    case ECEK_FocusLost:
    case ECEK_FocusGained:
      // The window is just noted here, because it is not yet known which window gets the focus
      // next. PumpMessages decides once the events have been handled.
      if (inEvent.mKind == ECEK_FocusLost && (window->mWindowFlags & EWF_PopUpMenu) && !window->mIsCloseRequested)
        mDeactivated.push_back(window);
      // The application's activity follows the main window's focus; its top screen confines
      // or frees the cursor again.
      if (window == mMainWindow)
      {
        gApplicationActive = inEvent.mKind == ECEK_FocusGained ? 1 : 0;
        mIsApplicationActive = gApplicationActive;
        if (ZOUIScreen* top = mMainWindow->GetTopScreen())
          top->ReapplyMouseConfinement();
      }
      break;
    case ECEK_Exposed:
      window->Render();
      break;
    case ECEK_Close:
      // Closing the main window ends the program. Another window is only marked, so it is not
      // destroyed while its own event is being handled.
      if (window == mMainWindow)
        ZFRequestQuit(0);
      else
        window->mIsCloseRequested = 1;
      break;
    case ECEK_KeyDown:
      // The flag is changed before the key is passed on, so a handler that calls IsModifierDown
      // already sees this key as held. The release below works the same way round.
      if (inEvent.mCode == EWKC_Shift)
        mIsShiftDown = 1;
      else if (inEvent.mCode == EWKC_Control)
        mIsControlDown = 1;
      else if (inEvent.mCode == EWKC_Alt)
        mIsAltDown = 1;
      window->HandleInput(0, inEvent.mCode, inEvent.mRepeat ? EIET_Repeat : EIET_Press, 1.0f);
      break;
    case ECEK_KeyUp:
      if (inEvent.mCode == EWKC_Shift)
        mIsShiftDown = 0;
      else if (inEvent.mCode == EWKC_Control)
        mIsControlDown = 0;
      else if (inEvent.mCode == EWKC_Alt)
        mIsAltDown = 0;
      window->HandleInput(0, inEvent.mCode, EIET_Release, 1.0f);
      break;
    case ECEK_Char:
      // One 16-bit character unit is passed on; higher bits are cut off.
      window->HandleInput(0, inEvent.mCode & 0xFFFF, EIET_Character, 1.0f);
      break;
    case ECEK_MouseMove:
      mouseModifiers(inEvent.mModifiers);
      // Every motion here is over the client area; the frame's own cursors are the system's.
      SetCursor(ETC_Arrow);
      // While a window holds the mouse exclusively, PumpMessages reads the motion through
      // ReadExclusiveMouse, so the absolute position and the tooltips stand still here.
      if (!mExclusiveMouseWindow)
      {
        window->mMouseX = static_cast<float>(Signed16(inEvent.mX));
        window->mMouseY = static_cast<float>(Signed16(inEvent.mY));
        window->TrackTooltip(window->mMouseX, window->mMouseY, NowSeconds());
        window->HandleAnalogInput(0, 2000, 2, 1.0f);
      }
      break;
    case ECEK_ButtonDown:
    case ECEK_ButtonUp:
    {
      mouseModifiers(inEvent.mModifiers);
      // A click puts the tip away, as the system's tooltip control does.
      if (inEvent.mKind == ECEK_ButtonDown)
        window->HideTooltip();
      int32 type = inEvent.mKind == ECEK_ButtonDown ? EIET_Press : EIET_Release;
      // Windows that ask for double clicks get one in place of every second press.
      if (type == EIET_Press && (window->mWindowFlags & EWF_DoubleClick) && inEvent.mClicks >= 2 &&
          inEvent.mClicks % 2 == 0)
        type = EIET_DoubleClick;
      window->HandleInput(0, 2001 + inEvent.mCode, type, 1.0f);
      break;
    }
    case ECEK_Wheel:
      mouseModifiers(inEvent.mModifiers);
      // A zero, infinite or not-a-number turn is dropped. The sign picks the code, and the signed
      // amount is passed on as well, so a turn of -2 arrives as code 2005 with -2.
      if (std::isfinite(inEvent.mWheel) && inEvent.mWheel != 0.0f)
        window->HandleInput(0, inEvent.mWheel < 0.0f ? 2005 : 2004, EIET_Press, inEvent.mWheel);
      break;
    default:
      break;
  }
}

void ZUWindowsWindowManager::SetCursorPosition(int32 inX, int32 inY)
{
  // These are desktop coordinates, so negative values are allowed: 65436 is read as -100, a place
  // left of the origin. ZUWindowsWindow::SetMousePosition, by contrast, stops at 0.
  CompatWindowWarpMouseGlobal(Signed16(inX), Signed16(inY));
}

void ZUWindowsWindowManager::RestartProgram(const ZUString& inArguments)
{
  // The program itself with the argument words, no shell; a failing start is ignored and the
  // running program is not ended here.
  const ZUString folder = gFileManager ? gFileManager->GetExecutableFolder() : ZUString();
  CompatRestartProgram(inArguments.GetCString(), folder.GetCString());
}

void ZUWindowsWindowManager::RestartProgram(int32 inArgument)
{
  RestartProgram(ZUString::Format(u"%d", inArgument));
}

void ZUWindowsWindowManager::ShowCursor(bool inShow)
{
  // The system is told about changes alone, so repeated calls with the same value have no further
  // effect.
  if ((inShow ? 1 : 0) == mIsCursorShown)
    return;
  mIsCursorShown = inShow ? 1 : 0;
  CompatCursorShow(inShow);
}

void ZUWindowsWindowManager::ToggleCursor()
{
  mIsCursorShown = mIsCursorShown ? 0 : 1;
  CompatCursorShow(mIsCursorShown != 0);
}

bool ZUWindowsWindowManager::IsCursorShown()
{
  return mIsCursorShown != 0;
}

// Changes the size in place to one the display can take. In full screen that is a listed mode; in
// a window it is the largest size of the same shape that fits the desktop less the frame, or the
// size itself if it fits already. A width or height of 0 or less is left as it is, since no shape
// can be derived from it.
void ZUWindowsWindowManager::FitDisplayMode(int32& ioWidth, int32& ioHeight, bool inFullScreen, int32 inFrameWidth,
                                            int32 inFrameHeight)
{
  if (ioHeight <= 0 || ioWidth <= 0)
    return;
  const float aspect = static_cast<float>(ioWidth) / static_cast<float>(ioHeight);
  if (inFullScreen)
  {
    // Used when no mode is listed or none qualifies.
    int32 bestWidth = 640;
    int32 bestHeight = 480;
    int64 bestDistance = 0x7FFFFFFF;
    bool bestMatches = false;
    for (const CompatDisplayMode& mode : CompatWindowGetDisplayModes())
    {
      // Widened to 64 bits before squaring, so the sum of the squares cannot overflow.
      const int64 dx = static_cast<int64>(mode.mWidth) - ioWidth;
      const int64 dy = static_cast<int64>(mode.mHeight) - ioHeight;
      const int64 distance = dx * dx + dy * dy;
      if (distance < 1)
      {
        bestWidth = mode.mWidth;
        bestHeight = mode.mHeight;
        break;
      }
      if (mode.mHeight <= 0)
        continue;
      // Comparing the quotients exactly is sound: 1280 x 720 and 1600 x 900 are the same fraction
      // and round to the same float.
      const bool matches = static_cast<float>(mode.mWidth) / static_cast<float>(mode.mHeight) == aspect;
      // A mode has to be strictly nearer to replace the best one, so the first of two equally near
      // modes stays. Once a mode of the wanted shape is held, just another of that shape can
      // replace it, even if a differently shaped mode is nearer.
      if (distance < bestDistance && (matches || !bestMatches))
      {
        bestWidth = mode.mWidth;
        bestHeight = mode.mHeight;
        bestDistance = distance;
        bestMatches = matches;
      }
    }
    ioWidth = bestWidth;
    ioHeight = bestHeight;
    return;
  }
  CompatDisplayMode desktop;
  if (!CompatWindowGetDesktopMode(&desktop))
    return;
  const int32 availableWidth = desktop.mWidth - inFrameWidth;
  const int32 availableHeight = desktop.mHeight - inFrameHeight;
  // Example without a frame: 1280 x 1024 (shape 1.25) on a desktop of 1024 x 768. The width is cut
  // to 1024, which makes the height 819; that is still too tall, so the height becomes 768 and the
  // width 960. The other branch does the same with the height first.
  if (ioWidth > availableWidth)
  {
    ioWidth = availableWidth;
    ioHeight = static_cast<int32>(static_cast<float>(ioWidth) / aspect);
    if (ioHeight > availableHeight)
    {
      ioHeight = availableHeight;
      ioWidth = static_cast<int32>(static_cast<float>(ioHeight) * aspect);
    }
  }
  else if (ioHeight > availableHeight)
  {
    ioHeight = availableHeight;
    ioWidth = static_cast<int32>(static_cast<float>(ioHeight) * aspect);
    if (ioWidth > availableWidth)
    {
      ioWidth = availableWidth;
      ioHeight = static_cast<int32>(static_cast<float>(ioWidth) / aspect);
    }
  }
}

void ZUWindowsWindowManager::OpenInExplorer(const ZChar* inPath)
{
  if (!inPath)
    return;
  // The path is one argument of the opener: no shell, no fixed buffer. A refusal is ignored.
  CompatOpenPath(inPath);
}

// Runs at each mouse move, so a cursor is built once and then found in mCursorHandles by its mID.
// An unknown number leaves the present cursor in place.
void ZUWindowsWindowManager::SetCursor(int32 inToolCursor)
{
  if (mToolCursors.GetLength() == 0)
  {
    CompatCursorSetArrow();
    return;
  }
  ZOCursor* cursor =
      inToolCursor >= 0 && inToolCursor < mToolCursors.GetLength() ? mToolCursors[inToolCursor] : nullptr;
  if (!cursor)
  {
    ZFPrintf(gTextWriter, u"Tried to set mouse cursor to something that's not a cursor!");
    return;
  }
  for (const auto& entry : mCursorHandles)
  {
    if (entry.first == cursor->mID)
    {
      // A refused cursor keeps its null handle: refused once, the cursor stays as it is.
      CompatCursorSet(entry.second);
      return;
    }
  }
  // The picture comes from data (a container, the "DefaultCursor" setting): one of another
  // size or without its pixels is refused with one line, never an assertion.
  ZOTexture* texture = cursor->mTexture;
  const int32 dwWidth = texture ? static_cast<int32>(texture->mWidth) : 0;
  const int32 dwHeight = texture ? static_cast<int32>(texture->mHeight) : 0;
  const ZCMipData* top = nullptr;
  if (ZO2DTexture* picture = DynamicCast<ZO2DTexture>(texture))
    if (picture->mMips.GetLength() > 0)
      top = &picture->mMips[0];
  void* handle = nullptr;
  if (dwWidth != ZOCursor::kSize || dwHeight != ZOCursor::kSize)
  {
    ZFPrintf(gTextWriter, u"Cursor %ls is not shown: its picture is %i x %i, not 32 x 32",
             cursor->GetFullPath().GetCString(), dwWidth, dwHeight);
  }
  else if (!top || top->mFormat != EPF_A8R8G8B8 || top->mWidth != 32 || top->mHeight != 32 ||
           top->mTexData.GetLength() != 32 * 32 * 4)
  {
    ZFPrintf(gTextWriter, u"Cursor %ls is not shown: its picture holds no 32 x 32 uncompressed pixels",
             cursor->GetFullPath().GetCString());
  }
  else
  {
    // Image row r is texture row r; each pixel's four stored bytes (B, G, R, A) read as one
    // little-endian word.
    std::vector<uint32> pixels(32 * 32, 0);
    const uint8* bytes = top->mTexData.GetBasePtr();
    // Stored bytes 10, 20, 30, FF (hexadecimal) give the word FF302010. They are widened to
    // unsigned before shifting, since a top byte of 80 or more shifted as a signed int would
    // overflow.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint32>(bytes[i * 4]) | static_cast<uint32>(bytes[i * 4 + 1]) << 8 |
                  static_cast<uint32>(bytes[i * 4 + 2]) << 16 | static_cast<uint32>(bytes[i * 4 + 3]) << 24;
    // A loaded hot spot has not been through the editor's clamp.
    const auto clampHotspot = [](int32 inValue) { return inValue < 0 ? 0 : (inValue > 31 ? 31 : inValue); };
    handle = CompatCursorCreate(pixels.data(), clampHotspot(cursor->mHotspotX), clampHotspot(cursor->mHotspotY));
  }
  mCursorHandles.emplace_back(cursor->mID, handle);
  CompatCursorSet(handle);
}

bool ZUWindowsWindowManager::IsModifierDown(int32 inKeyCode)
{
  return ZFIsModifierKeyDown(*this, inKeyCode);
}

bool ZUWindowsWindowManager::IsUnattended()
{
  // A queued event counts as someone at the controls even when there is no display.
  return !CompatWindowHasDisplay() && mQueuedEvents.IsEmpty();
}

bool ZUWindowsWindowManager::IsKeyCode(int32 inKeyCode)
{
  return ZFIsTextKeyCode(inKeyCode);
}

bool ZUWindowsWindowManager::CopyToClipboard(const ZUString& inText)
{
  return CompatClipboardSet(inText.GetCString());
}

ZUString& ZUWindowsWindowManager::GetClipboardText(ZUString& outText)
{
  std::u16string text;
  if (!CompatClipboardGet(&text))
  {
    // The caller's old text is cleared on failure, so it cannot be mistaken for the clipboard's
    // content.
    outText = ZUString();
    return outText;
  }
  outText = ZUString(text.c_str());
  return outText;
}

bool ZUWindowsWindowManager::ChooseColour(uint8* ioColour)
{
  bool confirmed = false;
  if (ZFAskChooseColourResponder(ioColour, confirmed))
    return confirmed;
  // A picker that cannot be shown counts as cancelled.
  return ioColour && CompatDialogChooseColour(ioColour) == ECDR_OK;
}

ZCRect& ZUWindowsWindowManager::GetMonitorWorkArea(ZCRect& outRect, const ZCVector2& inPoint)
{
  int32 area[4] = {0, 0, 0, 0};
  // Rounding down matters left of and above the origin: -0.5 becomes -1, whereas a plain cast
  // would give 0 and could name the neighbouring monitor. If the area cannot be read, the answer
  // is an empty rectangle.
  if (!CompatWindowGetWorkArea(static_cast<int32>(std::floor(inPoint.mX)), static_cast<int32>(std::floor(inPoint.mY)),
                               area))
    area[0] = area[1] = area[2] = area[3] = 0;
  outRect = ZCRect(static_cast<float>(area[0]), static_cast<float>(area[1]), static_cast<float>(area[2]),
                   static_cast<float>(area[3]));
  return outRect;
}

void ZUWindowsWindowManager::ToggleFullScreen()
{
  // On leaving full screen, the globals may hold the mode that was fitted to the display, while
  // the settings hold the size from before that fitting. Reading them back restores the window's
  // own size.
  if (!gIsEditor && gFullscreen)
  {
    gScreenWidth = gIniCache.GetInt(u"Config", u"Display", u"Width", 0);
    gScreenHeight = gIniCache.GetInt(u"Config", u"Display", u"Height", 0);
    UpdateUserInterfaceScale();
  }
  SetDisplayMode(gScreenWidth, gScreenHeight, gFullscreen == 0 ? 1 : 0, false);
}

void ZUWindowsWindowManager::SetDisplayMode(int32 inWidth, int32 inHeight, int32 inFullScreen, bool inForce)
{
  // A value other than 0 or 1 keeps the present mode. A change of mode goes ahead even at the same
  // size; without one, an unchanged size ends here unless inForce is set.
  if ((inFullScreen == 0 || inFullScreen == 1) && inFullScreen != gFullscreen)
  {
    gFullscreen = inFullScreen;
    gIniCache.SetInt(u"Config", u"Display", u"Fullscreen", inFullScreen);
  }
  else if (!inForce && inWidth == gScreenWidth && inHeight == gScreenHeight)
    return;

  // Size limits of the listed modes. With no modes listed the size stays; a size of 0 or less
  // takes the smallest listed mode.
  int32 width = inWidth;
  int32 height = inHeight;
  const std::vector<CompatDisplayMode> modes = CompatWindowGetDisplayModes();
  if (!modes.empty())
  {
    int32 smallestWidth = modes[0].mWidth, largestWidth = modes[0].mWidth;
    int32 smallestHeight = modes[0].mHeight, largestHeight = modes[0].mHeight;
    for (const CompatDisplayMode& mode : modes)
    {
      smallestWidth = std::min(smallestWidth, mode.mWidth);
      largestWidth = std::max(largestWidth, mode.mWidth);
      smallestHeight = std::min(smallestHeight, mode.mHeight);
      largestHeight = std::max(largestHeight, mode.mHeight);
    }
    const ZChar* format = nullptr;
    // One side out of range replaces both: with modes from 640 x 480 to 1920 x 1080, a request for
    // 2560 x 720 becomes 1920 x 1080. The widths and heights are compared separately, so the pair
    // need not be a listed mode; in full screen FitDisplayMode settles that.
    if (width > largestWidth || height > largestHeight)
    {
      format = u"%i x %i is too large to be supported, setting resolution to %i x %i instead";
      width = largestWidth;
      height = largestHeight;
    }
    else if (width < smallestWidth || height < smallestHeight)
    {
      format = u"%i x %i is too small to be supported, setting resolution to %i x %i instead";
      width = smallestWidth;
      height = smallestHeight;
    }
    if (format)
      ZFPrintf(gTextWriter, format, inWidth, inHeight, width, height);
  }
  // Saved before the fitting below, which is what lets ToggleFullScreen find the wanted size again
  // later.
  gIniCache.SetInt(u"Config", u"Display", u"Width", width);
  gIniCache.SetInt(u"Config", u"Display", u"Height", height);

  ZUWindowsWindow* main = static_cast<ZUWindowsWindow*>(mMainWindow);
  const ZCFrameMetrics metrics = ReadFrameMetrics(main);
  int32 fitWidth = width;
  int32 fitHeight = height;
  if (gIsEditor)
  {
    fitWidth = (metrics.mWork[2] - metrics.mWork[0]) - 2 * metrics.mFrameWidth;
    fitHeight = (metrics.mWork[3] - metrics.mWork[1]) - 2 * metrics.mFrameHeight - metrics.mCaptionHeight;
  }
  FitDisplayMode(fitWidth, fitHeight, gFullscreen != 0, metrics.mFrameWidth, metrics.mFrameHeight + metrics.mCaptionHeight);
  // Without a main window the settings are still stored, but there is nothing to resize.
  if (!main)
    return;
  CompatGLWindow* handle = main->GetHWND();
  // The window's style, not gFullscreen, tells what it looked like until now, since gFullscreen
  // already holds the new mode.
  const bool wasWindowed = main->mWindowsStyle != ECWK_Bare;
  if (gFullscreen && wasWindowed)
  {
    main->mWindowsStyle = ECWK_Bare;
    CompatWindowSetBordered(handle, false);
  }
  else if (!gFullscreen && !wasWindowed)
  {
    main->mWindowsStyle = ECWK_Normal;
    // Full screen is left before the frame comes back, and gFullscreen is already 0, so the resize
    // events that follow are accepted by WindowProcedure.
    CompatWindowSetFullScreen(handle, false);
    CompatWindowSetBordered(handle, true);
    main->SetSize(width, height);
  }
  // For a change between two window sizes this is the one resizing step here; the system's resize
  // event then brings the new size to SetSize.
  CompatWindowSetSize(handle, fitWidth, fitHeight);
  if (gFullscreen)
    CompatWindowSetFullScreen(handle, true);
  CompatWindowShow(handle, false);
  // WindowProcedure ignores resize events in full screen, so the globals, the interface scale and
  // the render targets get the new size here.
  if (gFullscreen)
    main->SetSize(fitWidth, fitHeight);
  gCompatibilityLayerSupport.SetFullScreen(gFullscreen);
}
