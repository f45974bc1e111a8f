/*
 * Runs the window layer without a screen. ZFCreateWindowManager probes for a display and picks
 * between the manager with real windows and the in-memory one defined here. An in-memory window
 * keeps its position, pointer and shown flag in its own fields and hands requests such as Show,
 * SetTitle and the tooltips to its manager's Record, which appends them to mRecords in call order.
 * The manager makes its main window in its constructor, so that window exists before the first
 * PumpMessages. PumpMessages first turns stop requests into closing the main window, then delivers
 * the queued events.
 */
#include "windows/window/HeadlessWindowManager.h"

#include "compat/CompatWindow.h"
#include "engine/core/EngineStartup.h"
#include "engine/ui/HeadlessDevice.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"
#include "windows/window/KeyCodes.h"
#include "windows/window/WindowsWindowManager.h"


// Real windows when SDL's video starts on a display; the in-memory manager otherwise, so runs
// without a display (and the test aids that queue their events) behave as they always have.
ZUPlatformWindowManager* ZFCreateWindowManager(void* inInstance)
{
  // Stays empty unless the probe gives a cause; that decides below whether falling back to the
  // in-memory manager prints a line.
  std::string reason;
  // The probe's video stays started until the manager has started its own: an X server whose
  // last client leaves resets, and drops the connections made meanwhile.
  if (CompatWindowHasDisplay(&reason, true))
  {
    ZUPlatformWindowManager* manager = new ZUWindowsWindowManager(inInstance);
    CompatWindowStopVideo();
    return manager;
  }
  // A display was named but could not be used: say so, or the run silently has no window.
  if (!reason.empty())
    ZFPrintf(gTextWriter, u"Running without a window: the display cannot be used (%hs)", reason.c_str());
  return new ZUHeadlessWindowManager(gHeadlessMainWindowMakesDevice != 0);
}

// ---------------------------------------------------------------------------------------------

ZUHeadlessWindow::ZUHeadlessWindow(ZUHeadlessWindowManager* inManager, const ZCVector2& inPosition,
                                   int32 inWidth, int32 inHeight, int32 inStyleFlags)
    : ZUPlatformWindow(inWidth, inHeight, inStyleFlags),
      mManager(inManager),
      mPosition(inPosition),
      mMousePosition(0.0f, 0.0f),
      mIsForeground(0)
{
  mWindowFlags = inStyleFlags;
}

void* ZUHeadlessWindow::GetWindowHandle()
{
  // No system window stands behind this one, so the object's own address serves as the handle: it
  // is not null and differs between live windows.
  return this;
}

void ZUHeadlessWindow::SetTitle(const ZChar* inTitle)
{
  ZURenderView::SetTitle(inTitle);
  // The record is built from mTitle, so the base has to take the new title first; recording
  // earlier would note the previous one.
  mManager->Record({EHR_SetTitle, this, 0, 0.0f, 0.0f, mTitle});
}

void ZUHeadlessWindow::GetTitle(ZChar* outTitle)
{
  ZURenderView::GetTitle(outTitle);
}

bool ZUHeadlessWindow::IsForeground()
{
  // mIsForeground starts at 0 and nothing here raises it, so a window other than the main one
  // answers true just when the flag was set from outside.
  return mIsForeground || mManager->mMainWindow == this;
}

void ZUHeadlessWindow::SetPosition(const ZCVector2& inPosition)
{
  mPosition = inPosition;
}

void ZUHeadlessWindow::SetMousePosition(int32 inX, int32 inY)
{
  mMousePosition = ZCVector2(static_cast<float>(inX), static_cast<float>(inY));
}

ZCVector2 ZUHeadlessWindow::GetMousePosition()
{
  return mMousePosition;
}

ZCVector2& ZUHeadlessWindow::GetPosition(ZCVector2& outPosition, bool)
{
  // No frame: the client area and the outer window start at the same spot.
  outPosition = mPosition;
  return outPosition;
}

void ZUHeadlessWindow::InitRenderDevice()
{
  // mWithDevice is set in the manager's initialiser list, ahead of the constructor body that calls
  // this for the main window.
  if (mManager->mWithDevice)
    ZFInitOptionalRenderDevice(this);
}

void ZUHeadlessWindow::Show(bool inBringToFront)
{
  mIsShown = 1;
  mManager->Record({EHR_Show, this, inBringToFront ? 1 : 0, 0.0f, 0.0f, ZUString()});
}

void ZUHeadlessWindow::Hide()
{
  mIsShown = 0;
  mManager->Record({EHR_Hide, this, 0, 0.0f, 0.0f, ZUString()});
}

void ZUHeadlessWindow::SetMouseCapture(bool inCapture)
{
  mManager->Record({EHR_MouseCapture, this, inCapture ? 1 : 0, 0.0f, 0.0f, ZUString()});
}

void ZUHeadlessWindow::SetMouseExclusive(bool inExclusive)
{
  mManager->Record({EHR_MouseExclusive, this, inExclusive ? 1 : 0, 0.0f, 0.0f, ZUString()});
}

void ZUHeadlessWindow::ConfineMouse(const ZCRect* inRect)
{
  // A null rectangle lifts the confinement and is stored as zeros. Readers have to go by mValue,
  // since a real rectangle may hold zeros too.
  mManager->Record({EHR_ConfineMouse, this, inRect ? 1 : 0, 0.0f, 0.0f, ZUString(),
                    inRect ? *inRect : ZCRect(0.0f, 0.0f, 0.0f, 0.0f)});
}

void ZUHeadlessWindow::AddTooltip(ZOUIElement* inElement, const ZCRect& inRect)
{
  mManager->Record({EHR_AddTooltip, this, 1, 0.0f, 0.0f, ZUString(), inRect, inElement});
}

void ZUHeadlessWindow::SetTooltipRect(ZOUIElement* inElement, const ZCRect& inRect)
{
  mManager->Record({EHR_SetTooltipRect, this, 1, 0.0f, 0.0f, ZUString(), inRect, inElement});
}

void ZUHeadlessWindow::RemoveTooltip(ZOUIElement* inElement)
{
  mManager->Record({EHR_RemoveTooltip, this, 0, 0.0f, 0.0f, ZUString(), ZCRect(0.0f, 0.0f, 0.0f, 0.0f), inElement});
}

// ---------------------------------------------------------------------------------------------

ZUHeadlessWindowManager::ZUHeadlessWindowManager(bool inWithDevice) : mWithDevice(inWithDevice ? 1 : 0)
{
  // CreatePlatformWindow shows the window before mMainWindow is assigned, so mRecords begins with
  // the main window's Show, mValue 0. gScreenWidth and gScreenHeight must hold the display size by
  // now.
  mMainWindow = CreatePlatformWindow(ZCVector2(0.0f, 0.0f), gScreenWidth, gScreenHeight, ZUString(), 0);
  mMainWindow->InitRenderDevice();
  mMainWindow->SetShouldAlwaysRender(1);
  mMainWindow->SetCameraViewLayout(gIsEditor ? 4 : 1);
}

ZUPlatformWindow* ZUHeadlessWindowManager::CreatePlatformWindow(const ZCVector2& inPosition, int32 inWidth,
                                                                int32 inHeight, const ZUString&,
                                                                int32 inStyleFlags)
{
  ZUPlatformWindow* window = new ZUHeadlessWindow(this, inPosition, inWidth, inHeight, inStyleFlags);
  mWindows.Append(window);
  window->Show(false);
  return window;
}

bool ZUHeadlessWindowManager::DefersTextureCreation()
{
  return true;
}

void ZUHeadlessWindowManager::PumpMessages()
{
  // Stop requests are used up before queued events are delivered. Without a main window there is
  // nothing to close, so the quit is requested directly with exit code 0.
  while (ZFTakeQuitRequest())
  {
    if (mMainWindow)
      CloseWindow(mMainWindow);
    else
      ZFRequestQuit(0);
  }
  DeliverQueuedEvents();
}

void ZUHeadlessWindowManager::SetCursor(int32 inToolCursor)
{
  Record({EHR_SetCursor, nullptr, inToolCursor, 0.0f, 0.0f, ZUString()});
}

void ZUHeadlessWindowManager::ShowCursor(bool inShow)
{
  mIsCursorShown = inShow ? 1 : 0;
  Record({EHR_ShowCursor, nullptr, mIsCursorShown, 0.0f, 0.0f, ZUString()});
}

bool ZUHeadlessWindowManager::IsCursorShown()
{
  return mIsCursorShown != 0;
}

bool ZUHeadlessWindowManager::IsModifierDown(int32 inKeyCode)
{
  return ZFIsModifierKeyDown(*this, inKeyCode);
}

bool ZUHeadlessWindowManager::IsKeyCode(int32 inKeyCode)
{
  return ZFIsTextKeyCode(inKeyCode);
}

bool ZUHeadlessWindowManager::CopyToClipboard(const ZUString& inText)
{
  mClipboard = inText;
  return true;
}

ZUString& ZUHeadlessWindowManager::GetClipboardText(ZUString& outText)
{
  outText = mClipboard;
  return outText;
}

bool ZUHeadlessWindowManager::ChooseColour(uint8* ioColour)
{
  bool confirmed = false;
  // A responder that takes the question decides the result through confirmed, and no line is
  // printed then.
  if (ZFAskChooseColourResponder(ioColour, confirmed))
    return confirmed;
  // Nothing to show the picker on: a dialog that cannot be shown is cancelled.
  ZFPrintf(gTextWriter, u"No screen to show the colour picker on; it counts as cancelled");
  return false;
}

ZCRect& ZUHeadlessWindowManager::GetMonitorWorkArea(ZCRect& outRect, const ZCVector2&)
{
  // The one display starts at (0, 0), so the point is ignored. With a screen of 1280 x 720 the
  // answer is (0, 0, 1280, 720).
  outRect = ZCRect(0.0f, 0.0f, static_cast<float>(gScreenWidth), static_cast<float>(gScreenHeight));
  return outRect;
}

int32 ZUHeadlessWindowManager::SetConstantForce(float inMagnitude, float inDuration)
{
  Record({EHR_SetConstantForce, nullptr, 0, inMagnitude, inDuration, ZUString()});
  // There is no joystick to play it.
  return 0;
}
