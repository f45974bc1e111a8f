// The window manager's platform-independent half (see PlatformWindowManager.h).
//
// Window placement is kept in the ini file "Workspace", one section per persisted window, keys
// "X", "Y" (client-area position) and "Width", "Height" (view size), whole pixels truncated
// toward zero. The tool cursor paths live in the same file, sections "TOOLCURSOR" (the first two
// rows) and "TOOLCURSORS" (the rest): existing files use both spellings.
#include "engine/ui/PlatformWindowManager.h"

#include <utility>

#include "d3d/D3D.h"
#include "d3d/OptionalDevice.h"
#include "engine/ui/HeadlessDevice.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/Textures.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/UIElements.h"
#include "engine/world/GameLogic.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/io/IniCache.h"

// Runs the window list frame by frame and routes input to it. Closing is in two steps: other code
// sets mIsCloseRequested, then RenderWindows saves the placement and deletes the window, whose
// destructor unhooks it from the list through gWindowManager. Queued events are delivered in
// order, the modifier flags being updated first, and a window offers each one to its top screen,
// then to the engine. Ticking, rendering and closing can shrink the list, so those walks run from
// the end. Operations with empty bodies are defaults for a platform layer to override.
ZUPlatformWindowManager* gWindowManager = nullptr;
int32 gHeadlessMainWindowMakesDevice = 1;

namespace
{
constexpr const ZChar* kWorkspaceFile = u"Workspace";
// Menus opened on the same spot move this far right and down and shrink this much.
constexpr float kMenuCascadeOffset = 5.0f;
// A menu of 100 by 200 asked for at (10, 10), where one of that size already stands, opens at (15,
// 15) with 97 by 197.
constexpr int32 kMenuCascadeShrink = 3;

// With this default the awaited action in HandleInput is not cleared, because clearing depends on
// a true answer.
bool NoBrainForKey(int32, int32, const ZUString&)
{
  return false;
}
// While this default is installed, ToggleScoreBoardIfAllowed stops here and does not reach the
// toggle hook.
bool NoScoreBoard(ZUPlatformWindow*)
{
  return false;
}
// The class test must come before the static cast, since the hook receives a plain object pointer;
// null or an object of another class is ignored.
void ToggleGameLogicScoreBoard(ZOObject* inGameLogic)
{
  if (inGameLogic && inGameLogic->IsOfClass(ZOGameLogic::sClass))
    static_cast<ZOGameLogic*>(inGameLogic)->ToggleScoreBoard();
}

// One line of the cursor table. A row's position is its tool cursor number, so rows must stay in
// the order of EToolCursor: the four size cursors, for example, have to sit at 17 to 20.
struct ZCToolCursorRow
{
  const ZChar* mKey;
  const ZChar* mSection;
  // Used when the ini file has no entry for the key; it goes through the same lookup as a
  // configured path.
  const ZChar* mDefaultPath;
};

// Row 1 is read from the configuration instead outside the editor (see LoadToolCursors).
const ZCToolCursorRow kToolCursorRows[ETC_Count] = {
    {u"ToolCursorNone", u"TOOLCURSOR", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorArrow", u"TOOLCURSOR", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorBeam", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorBusy", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorConnect", u"TOOLCURSORS", u"EditorCursors.CursorConnect"},
    {u"ToolCursorCross", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorDolly", u"TOOLCURSORS", u"EditorCursors.CursorDolly"},
    {u"ToolCursorHelp", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorLink", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorMarquee", u"TOOLCURSORS", u"EditorCursors.CursorMarquee"},
    {u"ToolCursorMove", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorNo", u"TOOLCURSORS", u"EditorCursors.CursorDefaultNo"},
    {u"ToolCursorOrbitCamera", u"TOOLCURSORS", u"EditorCursors.CursorOrbitCamera"},
    {u"ToolCursorOrbitLight", u"TOOLCURSORS", u"EditorCursors.CursorOrbitLight"},
    {u"ToolCursorPen", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorPopup", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorSelect", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorSize1", u"TOOLCURSORS", u"EditorCursors.CursorDefaultSize1"},
    {u"ToolCursorSize2", u"TOOLCURSORS", u"EditorCursors.CursorDefaultSize2"},
    {u"ToolCursorSize3", u"TOOLCURSORS", u"EditorCursors.CursorDefaultSize3"},
    {u"ToolCursorSize4", u"TOOLCURSORS", u"EditorCursors.CursorDefaultSize4"},
    {u"ToolCursorToggle", u"TOOLCURSORS", u"EditorCursors.CursorToggle"},
    {u"ToolCursorTrack", u"TOOLCURSORS", u"EditorCursors.CursorDefaultMove"},
    {u"ToolCursorTumble", u"TOOLCURSORS", u"EditorCursors.CursorTumble"},
    {u"ToolCursorUp", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorWait", u"TOOLCURSORS", u"EditorCursors.CursorDefaultArrow"},
    {u"ToolCursorZoom", u"TOOLCURSORS", u"EditorCursors.CursorMagnify"},
    {u"ToolCursorZoom", u"TOOLCURSORS", u"EditorCursors.CursorMagnify"},
};

// Resolves a path to a cursor, or gives null for an empty path, a failed or still pending load, or
// an object of another class.
ZOCursor* FindCursor(const ZUString& inPath)
{
  if (!ZOCursor::sClass || inPath.GetStringLength() == 0)
    return nullptr;
  ZOObject* object = ZFFindOrLoadObject(inPath.GetCString());
  // The pending marker is compared by address before the class test, which may be made on a real
  // object only.
  if (!object || object == ZO_LOAD_PENDING || !object->IsOfClass(ZOCursor::sClass))
    return nullptr;
  // The table is no member the collector sees: the cursor (and its picture) must outlive the
  // collections of every sector change.
  object->SetIsRoot(true);
  return static_cast<ZOCursor*>(object);
}

// The windows' own assertion text names the loop's index.
void AssertWindowEntry(ZUPlatformWindow* inWindow)
{
  if (!inWindow)
    ZFAssertFailed("mWindows[ i ]", __FILE__, __LINE__);
}

// Checked downcast: null for a null object, for another class, or while the screen class itself is
// not set up.
ZOUIScreen* AsScreen(ZOObject* inObject)
{
  return inObject && ZOUIScreen::sClass && inObject->IsOfClass(ZOUIScreen::sClass)
             ? static_cast<ZOUIScreen*>(inObject)
             : nullptr;
}

// Method 0 sides are fractions of the display extent; others are pixels. A size that comes out
// at 0 or below (sides crossed over) is the display extent.
int32 ScreenWindowExtent(const ZCSideLayout& inLow, const ZCSideLayout& inHigh, int32 inDisplayExtent)
{
  // The high side's method decides the unit for the difference, so both sides must use the same
  // one. Fractions 0.25 and 0.75 on a 1280 display give 0.5 * 1280 = 640; pixel sides 100 and 500
  // give 400.
  float extent = inHigh.mNumber - inLow.mNumber;
  if (inHigh.mMethod == 0)
    extent *= static_cast<float>(inDisplayExtent);
  // The cast drops the fraction, so an extent of 0.6 pixels also becomes 0 and falls back to the
  // display extent.
  const int32 pixels = extent > 0.0f ? static_cast<int32>(extent) : 0;
  return pixels > 0 ? pixels : inDisplayExtent;
}
}  // namespace

// Kept apart from the live table so that the defaults can be restored after other hooks were
// installed.
const ZCWindowInputHooks kDefaultWindowInputHooks = {NoBrainForKey, NoScoreBoard, ToggleGameLogicScoreBoard};
ZCWindowInputHooks gWindowInputHooks = kDefaultWindowInputHooks;

// ---------------------------------------------------------------------------------------------
// The manager.
// ---------------------------------------------------------------------------------------------

namespace
{
// Installed as a plain function pointer, so it finds the manager through the global at each call.
// Without a manager the answer is true, meaning creation is put off; with one, the platform's
// override decides.
bool WindowManagerDefersTextureCreation()
{
  return !gWindowManager || gWindowManager->DefersTextureCreation();
}
}  // namespace

ZUPlatformWindowManager::ZUPlatformWindowManager()
    : mExclusiveMouseWindow(nullptr),
      mIsShiftDown(0),
      mIsControlDown(0),
      mIsAltDown(0),
      mIsRenderingWindows(0),
      mHandleKeyboardEvents(1),
      mMainWindow(nullptr),
      mKeyRepeatDelay(0.25f),
      mKeyRepeatInterval(0.07f),
      mIsApplicationActive(1)
{
  ZFAssert(gWindowManager == 0);
  // Set in the base constructor, so the global is already valid while a derived constructor runs;
  // virtual calls made through it at that point still reach this class.
  gWindowManager = this;
  gDefersTextureCreationHook = &WindowManagerDefersTextureCreation;
}

// Window destructors take themselves out of mWindows and the manager's slots through
// gWindowManager, so the global must stay set until the last window is gone.
ZUPlatformWindowManager::~ZUPlatformWindowManager()
{
  for (int32 i = mWindows.GetLastIndex(); i >= 0; --i)
  {
    // Deleting a window shortens the list, possibly by more than one entry if its teardown deletes
    // others; an index now past the end is skipped.
    if (i > mWindows.GetLastIndex())
      continue;
    AssertWindowEntry(mWindows[i]);
    delete mWindows[i];
  }
  mWindows.Clear();
  mToolCursors.Clear();
  if (gWindowManager == this)
    gWindowManager = nullptr;
}

bool ZUPlatformWindowManager::DefersTextureCreation()
{
  return false;
}

void ZUPlatformWindowManager::PumpMessages()
{
}

// One pass both deletes windows that asked to close and draws those that are enabled and due. A
// closing window is deleted even when its rendering is disabled.
void ZUPlatformWindowManager::RenderWindows()
{
  mIsRenderingWindows = 1;
  // From the end, so deleting the current window leaves the ones still to visit in place.
  for (int32 i = mWindows.GetLastIndex(); i >= 0; --i)
  {
    if (i > mWindows.GetLastIndex())
      continue;
    ZUPlatformWindow* window = mWindows[i];
    if (window->mIsCloseRequested)
    {
      // Saving has to come before the delete: it calls GetPosition, which is pure here, so the
      // base destructor could no longer reach the platform's version.
      window->SaveWorkspace();
      delete window;
    }
    else if (window->mIsRenderingEnabled && window->IsDue())
    {
      window->Render();
    }
  }
  mIsRenderingWindows = 0;
}

void ZUPlatformWindowManager::SetCursorPosition(int32, int32)
{
}

void ZUPlatformWindowManager::RestartProgram(int32)
{
}

void ZUPlatformWindowManager::ShowCursor(bool)
{
}

void ZUPlatformWindowManager::ToggleCursor()
{
}

bool ZUPlatformWindowManager::IsCursorShown()
{
  return true;
}

void ZUPlatformWindowManager::ResetControllerStates()
{
}

void ZUPlatformWindowManager::FitDisplayMode(int32&, int32&, bool, int32, int32)
{
}

void ZUPlatformWindowManager::OpenInExplorer(const ZChar*)
{
}

void ZUPlatformWindowManager::SetCursor(int32)
{
}

int32 ZUPlatformWindowManager::UnusedQuery1()
{
  return 0;
}

bool ZUPlatformWindowManager::IsOnlineRatingNoticeHidden()
{
  return false;
}

int32 ZUPlatformWindowManager::UnusedQuery2(int32, int32)
{
  return 1;
}

void ZUPlatformWindowManager::ToggleFullScreen()
{
}

void ZUPlatformWindowManager::SetDisplayMode(int32, int32, int32, bool)
{
}

int32 ZUPlatformWindowManager::SetConstantForce(float, float)
{
  return 0;
}

int32 ZUPlatformWindowManager::PlayPeriodicForce(float, int32)
{
  return 0;
}

void ZUPlatformWindowManager::PollControllers()
{
}

// The main window is left out of the loop. Activation shows the other windows without bringing
// them to the front; deactivation hides them first and then brings the main window forward.
void ZUPlatformWindowManager::SetApplicationActive(bool inActive)
{
  mIsApplicationActive = inActive ? 1 : 0;
  for (int32 i = 0; i < mWindows.GetLength(); ++i)
  {
    ZUPlatformWindow* window = mWindows[i];
    if (window == mMainWindow)
      continue;
    if (inActive)
      window->Show(false);
    else
      window->Hide();
  }
  if (!inActive && mMainWindow)
    mMainWindow->Show(true);
}

// Rebuilds the table from nothing, so it can be run again after the ini values change.
void ZUPlatformWindowManager::LoadToolCursors()
{
  mToolCursors.Clear();
  for (int32 row = 0; row < ETC_Count; ++row)
  {
    const ZCToolCursorRow& entry = kToolCursorRows[row];
    ZUString path;
    if (row == ETC_Arrow && !gIsEditor)
      path = gIniCache.GetString(u"Config", u"Display", u"DefaultCursor", entry.mDefaultPath);
    else
      path = gIniCache.GetString(kWorkspaceFile, entry.mSection, entry.mKey, entry.mDefaultPath);
    // A cursor that is not found is appended as null rather than skipped; otherwise later rows
    // would slide down and no longer match their EToolCursor numbers.
    mToolCursors.Append(FindCursor(path));
  }
}

// Screens tick under the same due test as rendering, so a background window ticks at its render
// interval rather than each frame. Windows waiting to be deleted are passed over.
void ZUPlatformWindowManager::TickWindows()
{
  for (int32 i = mWindows.GetLastIndex(); i >= 0; --i)
  {
    if (i > mWindows.GetLastIndex())
      continue;
    ZUPlatformWindow* window = mWindows[i];
    if (window->mIsCloseRequested || !window->mIsRenderingEnabled)
      continue;
    if (window->IsDue())
      window->TickScreens();
  }
}

// Empties the screen stacks but leaves the windows themselves open.
void ZUPlatformWindowManager::PopAllScreensOfAllWindows()
{
  for (int32 i = mWindows.GetLastIndex(); i >= 0; --i)
  {
    AssertWindowEntry(mWindows[i]);
    if (mWindows[i])
      mWindows[i]->PopAllScreens();
  }
}

ZUPlatformWindow* ZUPlatformWindowManager::GetFrontWindow()
{
  for (ZUPlatformWindow* window : mWindows)
  {
    if (window->IsForeground())
      return window;
  }
  ZFFatalError(u"We have no front window!");
  return nullptr;
}

// Saved placement wins over the arguments, which serve as defaults key by key: with just "Width" =
// 800 stored, the width is 800 and the rest comes from the caller.
ZUPlatformWindow* ZUPlatformWindowManager::CreateWindowFromWorkspace(const ZCVector2& inPosition,
                                                                     int32 inWidth, int32 inHeight,
                                                                     const ZUString& inTitle,
                                                                     int32 inStyleFlags,
                                                                     const ZUString& inWorkspaceName)
{
  const ZChar* section = inWorkspaceName.GetCString();
  const int32 width = gIniCache.GetInt(kWorkspaceFile, section, u"Width", inWidth);
  const int32 height = gIniCache.GetInt(kWorkspaceFile, section, u"Height", inHeight);
  const int32 x = gIniCache.GetInt(kWorkspaceFile, section, u"X", static_cast<int32>(inPosition.mX));
  const int32 y = gIniCache.GetInt(kWorkspaceFile, section, u"Y", static_cast<int32>(inPosition.mY));
  ZUPlatformWindow* window = CreatePlatformWindow(ZCVector2(static_cast<float>(x), static_cast<float>(y)),
                                                  width, height, inTitle, inStyleFlags);
  // The name is set after creation. Until then it is empty, so any SaveWorkspace triggered by the
  // first move or resize writes nothing and the stored placement survives.
  if (window)
    window->mWorkspaceName = inWorkspaceName;
  return window;
}

// Takes just the rectangle's top left corner as the wanted spot and cascades away from menus
// already there. The window gets no workspace name, so its placement is not saved.
ZUPlatformWindow* ZUPlatformWindowManager::CreateMenuWindow(const ZCRect& inRect, int32 inWidth,
                                                            int32 inHeight)
{
  ZCVector2 position = inRect.mTopLeft;
  int32 width = inWidth;
  int32 height = inHeight;
  // Each move can uncover an earlier menu at the new spot, so the walk starts over.
  for (int32 i = 0; i < mWindows.GetLength();)
  {
    ZUPlatformWindow* window = mWindows[i];
    ZCVector2 outer;
    window->GetPosition(outer, false);
    // A window counts as in the way when its outer corner matches exactly and it is no larger than
    // the new menu. With windows of 100 by 200 at (10, 10) and 97 by 197 at (15, 15), a request
    // equal to the first steps twice and ends at (20, 20) with 94 by 194.
    if (outer.mX == position.mX && outer.mY == position.mY && window->mWidth <= static_cast<float>(width) &&
        window->mHeight <= static_cast<float>(height))
    {
      position.mX += kMenuCascadeOffset;
      position.mY += kMenuCascadeOffset;
      width -= kMenuCascadeShrink;
      height -= kMenuCascadeShrink;
      // The walk still ends: each restart moves the spot further right and down, and the list
      // holds a finite number of windows.
      i = 0;
    }
    else
    {
      ++i;
    }
  }
  ZUPlatformWindow* window = CreatePlatformWindow(position, width, height, ZUString(), EWF_PopUpMenu);
  if (!window)
    return nullptr;
  // The new window is not the main one, so this attaches it to the existing device instead of
  // creating a device.
  window->InitRenderDevice();
  window->mClearColor = ZCByteColor(255, 255, 255, 255);
  return window;
}

// Shows a copy of a screen template in a window of its own. A width or height of 0 is worked out
// from the copy's side layouts, yet a size stored in the workspace file still overrides either.
ZUPlatformWindow* ZUPlatformWindowManager::CreateScreenWindow(ZOUIScreen*& ioScreen,
                                                              const ZCVector2& inPosition,
                                                              bool inWithTaskBarButton,
                                                              const ZUString& inTitle, int32 inWidth,
                                                              int32 inHeight)
{
  ZFAssert(ioScreen);
  if (!ioScreen)
    return nullptr;
  ZOUIScreen* screenTemplate = ioScreen;
  ZOUIScreen* screenCopy = ZURenderView::InstanceScreen(screenTemplate);
  ZFAssert(screenCopy);
  if (!screenCopy)
    return nullptr;
  // From here on the caller's pointer names the copy, even if making the window fails and null is
  // returned.
  ioScreen = screenCopy;

  int32 width = inWidth;
  int32 height = inHeight;
  if (width == 0)
    width = ScreenWindowExtent(screenCopy->mSideLayouts[EUIS_Left], screenCopy->mSideLayouts[EUIS_Right],
                               gScreenWidth);
  if (height == 0)
    height = ScreenWindowExtent(screenCopy->mSideLayouts[EUIS_Top], screenCopy->mSideLayouts[EUIS_Bottom],
                                gScreenHeight);

  // The section name comes from the template, not the copy, so windows opened from the same
  // template share one stored placement.
  const ZUString workspace(screenTemplate->mID.GetName());
  ZUPlatformWindow* window = CreateWindowFromWorkspace(
      inPosition, width, height, inTitle,
      inWithTaskBarButton ? EWF_DoubleClick | EWF_TaskBarButton : EWF_DoubleClick, workspace);
  if (!window)
    return nullptr;
  // The handler is dropped before the push, so the copy enters the window's stack without one.
  screenCopy->mEventHandler = nullptr;
  screenCopy->RecreateSpriteInstanceData();
  window->PushScreen(screenCopy);
  window->SetTitle(inTitle.GetStringLength() > 0 ? inTitle.GetCString() : u"");
  return window;
}

// Deleting null does nothing, so the call is harmless when no manager exists or when repeated.
void ZFDeleteWindowManager()
{
  delete gWindowManager;
  gWindowManager = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Windows.
// ---------------------------------------------------------------------------------------------

ZUPlatformWindow::ZUPlatformWindow(int32 inWidth, int32 inHeight, int32)
    : ZURenderView(static_cast<float>(inWidth), static_cast<float>(inHeight)),
      mIsRenderingEnabled(1),
      mWindowFlags(0),
      mIsCloseRequested(0),
      mParentWindow(nullptr),
      mPopUpSourceElement(nullptr),
      mAlwaysRender(0),
      mIsShown(1),
      mPopUpOwnerScreen(nullptr)
{
}

// Cuts the links to this window one by one: owner screen, parent, children, manager slots, then
// the list. Child windows are unlinked, not deleted.
ZUPlatformWindow::~ZUPlatformWindow()
{
  if (mPopUpOwnerScreen)
  {
    // The owner may have opened another menu since; its pointer is cleared only while it still
    // names this window.
    if (mPopUpOwnerScreen->mCurrentPopUpMenu == this)
      mPopUpOwnerScreen->mCurrentPopUpMenu = nullptr;
    mPopUpOwnerScreen = nullptr;
    mPopUpSourceElement = nullptr;
  }
  if (mParentWindow)
    mParentWindow->mChildWindows.Remove(this);
  // Sub-menus that outlive this window must not reach it through their parent link.
  for (ZUPlatformWindow* child : mChildWindows)
  {
    if (child && child->mParentWindow == this)
      child->mParentWindow = nullptr;
  }
  if (gWindowManager)
  {
    if (gWindowManager->mMainWindow == this)
      gWindowManager->mMainWindow = nullptr;
    if (gWindowManager->mExclusiveMouseWindow == this)
      gWindowManager->mExclusiveMouseWindow = nullptr;
  }
  // The screens are popped after the manager's slots are cleared but before the window leaves
  // mWindows, so the list still contains it while they go.
  PopAllScreens();
  if (gWindowManager)
    gWindowManager->mWindows.Remove(this);
  mChildWindows.Clear();
  mWorkspaceName = ZUString();
}

void* ZUPlatformWindow::GetWindowHandle()
{
  return nullptr;
}

void ZUPlatformWindow::SetTitle(const ZChar*)
{
}

void ZUPlatformWindow::GetTitle(ZChar*)
{
}

// The new size is not written here; it reaches the ini file with the next save, such as a move or
// the one RenderWindows makes before deleting the window.
void ZUPlatformWindow::SetSize(int32 inWidth, int32 inHeight)
{
  SaveWorkspace();
  ZURenderView::SetSize(inWidth, inHeight);
}

// Windows without a workspace name are not persisted. The client-area position is asked for
// because CreateWindowFromWorkspace feeds the same keys back when the window is reopened.
void ZUPlatformWindow::SaveWorkspace()
{
  if (mWorkspaceName.GetStringLength() == 0)
    return;
  ZCVector2 position;
  GetPosition(position, true);
  const ZChar* section = mWorkspaceName.GetCString();
  gIniCache.SetInt(kWorkspaceFile, section, u"X", static_cast<int32>(position.mX));
  gIniCache.SetInt(kWorkspaceFile, section, u"Y", static_cast<int32>(position.mY));
  gIniCache.SetInt(kWorkspaceFile, section, u"Width", static_cast<int32>(mWidth));
  gIniCache.SetInt(kWorkspaceFile, section, u"Height", static_cast<int32>(mHeight));
}

void ZUPlatformWindow::SetRenderingEnabled(bool inEnabled)
{
  mIsRenderingEnabled = inEnabled ? 1 : 0;
}

// In a stack of three with just the bottom one always visible, screens 0 and 2 tick. The lock is
// optional, so both ends test for it.
void ZUPlatformWindow::TickScreens()
{
  mUIStackLock ? mUIStackLock->Lock() : (void)0;
  // A tick may push or pop screens: the length is read again at every step.
  for (int32 i = 0; i < mUIStack.GetLength(); ++i)
  {
    ZOUIScreen* screen = mUIStack[i];
    // The last index is read afresh too, so a screen appended by the top screen's tick becomes the
    // last one and ticks in this same pass.
    if (screen && (i == mUIStack.GetLastIndex() || screen->mIsAlwaysVisible))
      screen->Tick();
  }
  mUIStackLock ? mUIStackLock->Unlock() : (void)0;
}

void ZUPlatformWindow::UnusedOperation1()
{
}

void ZUPlatformWindow::UnusedOperation2()
{
}

void ZUPlatformWindow::OnMoved(int32, int32)
{
  SaveWorkspace();
}

// Looks at the newest window alone, as the list is in creation order. A menu tied to an owner
// screen, directly or through a parent, does not block; a free-standing one does.
bool ZUPlatformWindow::IsBlockedByModalPopUp()
{
  if (!gWindowManager || gWindowManager->mWindows.IsEmpty())
    return false;
  ZUPlatformWindow* last = gWindowManager->mWindows.GetLast();
  return (last->mWindowFlags & EWF_PopUpMenu) && !last->IsInPopUpMenu() && !(mWindowFlags & EWF_PopUpMenu);
}

// Needs the playing controller, a game logic, game stage 1 and the world's consent, tested in that
// order; if one fails, nothing happens.
void ZUPlatformWindow::ToggleScoreBoardIfAllowed(int32 inController)
{
  ZOObject* gameLogic = ZFGetGameLogic();
  if (inController != gPlayingControllerIndex || !gameLogic)
    return;
  if (gGameLogicPauseHooks.mGetGameStage(gameLogic) != 1)
    return;
  if (!gWindowInputHooks.mIsScoreBoardAllowed(gWindowManager ? gWindowManager->mMainWindow : nullptr))
    return;
  gWindowInputHooks.mToggleScoreBoard(gameLogic);
}

// Offers an event to each taker in turn: key binding, top screen, engine, then the built-in keys.
// A blocking menu swallows it (true), while a closing window declines it (false). The engine and
// the built-in keys are reached from the main window alone.
bool ZUPlatformWindow::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  if (IsBlockedByModalPopUp())
    return true;
  if (mIsCloseRequested)
    return false;

  // A press may be claimed by an action waiting for its key. The text is cleared through the
  // pointer once a brain accepts the key; otherwise the action goes on waiting for a later press.
  // Either way the press continues to the screens.
  ZUString* awaitingKey = inEventType == EIET_Press ? ZFGetActionAwaitingKey() : nullptr;
  if (awaitingKey && awaitingKey->GetStringLength() > 0)
  {
    if (gWindowInputHooks.mBindKeyToAction(inController, inCode, *awaitingKey))
      *awaitingKey = ZUString();
  }

  if (ZOUIScreen* top = GetTopScreen())
  {
    if (top->HandleInput(inController, inCode, inEventType, inValue))
      return true;
  }

  const bool isMainWindow = gWindowManager && gWindowManager->mMainWindow == this;
  if (!isMainWindow)
    return false;
  if (ZFEngineHandleInput(inController, inCode, inEventType, inValue))
    return true;
  // The built-in keys act on the press alone, so a release, repeat or character event does not
  // trigger them a second time.
  if (inEventType != EIET_Press)
    return false;

  const bool commanderEnabled = ZFIsCommanderEnabled() != 0;
  switch (inCode)
  {
    case EWKC_Tab:
    case EWKC_Tilde:
    {
      // With the commander off, Tab tries the scoreboard and Tilde does nothing; both are reported
      // as not consumed.
      if (!commanderEnabled)
      {
        if (inCode == EWKC_Tab)
          ToggleScoreBoardIfAllowed(inController);
        return false;
      }
      // Shift with Tab is left unconsumed; Shift with Tilde still opens the commander.
      if (inCode == EWKC_Tab && gWindowManager->IsModifierDown(EWKC_Shift))
        return false;
      ZOUIScreen* commander = AsScreen(ZFGetCommanderScreen());
      // The search keeps the same screen from being pushed twice. The key counts as consumed even
      // when it is already open or there is none.
      if (commander && mUIStack.Find(commander) < 0)
        PushScreen(commander);
      return true;
    }
    case EWKC_Escape:
    case EWKC_PadStart:
      // Another controller's press does not pause, but it is still consumed.
      if (inController == gPlayingControllerIndex)
        ZFTogglePause();
      return true;
    case EWKC_PadBack:
      ToggleScoreBoardIfAllowed(inController);
      return true;
    case EWKC_F4:
      // Relies on the manager's own Alt flag. The event is reported as not consumed even when the
      // quit was requested.
      if (gWindowManager->mIsAltDown)
        ZFRequestQuit(0);
      return false;
    default:
      return false;
  }
}

// Unlike HandleInput, this passes what the top screen declines to the engine from any window, not
// just the main one.
bool ZUPlatformWindow::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  if (IsBlockedByModalPopUp())
    return true;
  if (mIsCloseRequested)
    return false;
  if (ZOUIScreen* top = GetTopScreen())
  {
    if (top->HandleAnalogInput(inController, inCode, inEventType, inValue))
      return true;
  }
  return ZFEngineHandleAnalogInput(inController, inCode, inEventType, inValue) != 0;
}

// The manager's mMainWindow must already be set when the main window gets here; otherwise it would
// take the branch for additional windows and no device would be created.
void ZUPlatformWindow::InitRenderDevice()
{
  if (gWindowManager && gWindowManager->mMainWindow == this)
    ZRCreateDevice(GetWindowHandle(), static_cast<int32>(mWidth), static_cast<int32>(mHeight));
  else
    ZRInitExtraWindow(GetWindowHandle());
}

// Does nothing for a window other than the main one.
void ZFInitOptionalRenderDevice(ZUPlatformWindow* inWindow)
{
  if (inWindow && gWindowManager && gWindowManager->mMainWindow == inWindow)
    ZRCreateOptionalDevice(inWindow->GetWindowHandle(), static_cast<int32>(inWindow->mWidth),
                           static_cast<int32>(inWindow->mHeight));
}

void ZUPlatformWindow::SetMouseExclusive(bool)
{
}

void ZUPlatformWindow::SetMouseCapture(bool)
{
}

void ZUPlatformWindow::SetPosition(const ZCVector2&)
{
}

void ZUPlatformWindow::SetMousePosition(int32, int32)
{
}

ZCVector2 ZUPlatformWindow::GetMousePosition()
{
  return ZCVector2(0.0f, 0.0f);
}

void ZUPlatformWindow::ConfineMouse(const ZCRect*)
{
}

void ZUPlatformWindow::Show(bool)
{
}

void ZUPlatformWindow::Hide()
{
}

void ZUPlatformWindow::SetProgress(int32)
{
}

void ZUPlatformWindow::AddTooltip(ZOUIElement*, const ZCRect&)
{
}

void ZUPlatformWindow::SetTooltipRect(ZOUIElement*, const ZCRect&)
{
}

void ZUPlatformWindow::RemoveTooltip(ZOUIElement*)
{
}

// Links both sides, so the screen can find its menu and the menu its screen; the destructor undoes
// this. Null clears the menu's side together with its source element. Returns the window so calls
// can be chained.
ZUPlatformWindow* ZUPlatformWindow::SetPopUpOwnerScreen(ZOUIScreen* inScreen)
{
  mPopUpOwnerScreen = inScreen;
  if (inScreen)
    inScreen->mCurrentPopUpMenu = this;
  else
    mPopUpSourceElement = nullptr;
  return this;
}

// A sub-menu has no owner screen of its own, so the question climbs the parent links until an
// owner is found or the chain ends.
bool ZUPlatformWindow::IsInPopUpMenu()
{
  if (mPopUpOwnerScreen)
    return true;
  return mParentWindow ? mParentWindow->IsInPopUpMenu() : false;
}

bool ZUPlatformWindow::IsDue()
{
  // With a last render at 10.0 and an interval of 0.5, a background window is not due at exactly
  // 10.5, but is at any later time.
  return mAlwaysRender || mTimeOfLastRender + mRenderInterval < gTotalTime || IsForeground();
}

// For a chain root, middle, leaf: called on middle it does nothing while leaf is in the list, even
// if leaf is already marked; called on leaf it marks all three. RenderWindows does the deleting.
void ClosePopUpChain(ZUPlatformWindow* inWindow)
{
  if (!inWindow || !gWindowManager)
    return;
  for (ZUPlatformWindow* window : gWindowManager->mWindows)
  {
    if (window->mParentWindow == inWindow)
      return;
  }
  for (ZUPlatformWindow* window = inWindow; window; window = window->mParentWindow)
    window->mIsCloseRequested = 1;
}

// Climbing to the parent and then down its children also reaches siblings, so starting at a leaf
// marks the whole tree.
void MarkPopUpTreeForClose(ZUPlatformWindow* inWindow)
{
  if (!inWindow || inWindow->mIsCloseRequested)
    return;
  // Must be set before the recursion: parent and child call each other, and the mark is what stops
  // them from going round without end.
  inWindow->mIsCloseRequested = 1;
  MarkPopUpTreeForClose(inWindow->mParentWindow);
  for (int32 i = 0; i < inWindow->mChildWindows.GetLength(); ++i)
    MarkPopUpTreeForClose(inWindow->mChildWindows[i]);
}

// Stores the window's address without checking it; whether the window still exists is tested at
// delivery.
void ZUPlatformWindowManager::QueueInput(ZUPlatformWindow* inWindow, int32 inController, int32 inCode,
                                         int32 inEventType, float inValue)
{
  mQueuedEvents.Append({EQWE_Input, inWindow, inController, inCode, inEventType, inValue});
}

void ZUPlatformWindowManager::QueueAnalogInput(ZUPlatformWindow* inWindow, int32 inController, int32 inCode,
                                               int32 inEventType, float inValue)
{
  mQueuedEvents.Append({EQWE_AnalogInput, inWindow, inController, inCode, inEventType, inValue});
}

// Controller 0 and value 1.0 are filled in; DeliverPointerButton passes those same values itself.
void ZUPlatformWindowManager::QueuePointerButton(ZUPlatformWindow* inWindow, int32 inCode, int32 inEventType)
{
  mQueuedEvents.Append({EQWE_PointerButton, inWindow, 0, inCode, inEventType, 1.0f});
}

void ZUPlatformWindowManager::DeliverPointerButton(ZUPlatformWindow* inWindow, int32 inCode, int32 inEventType)
{
  inWindow->HandleInput(0, inCode, inEventType, 1.0f);
}

void ZUPlatformWindowManager::QueueClose(ZUPlatformWindow* inWindow)
{
  mQueuedEvents.Append({EQWE_Close, inWindow, 0, 0, 0, 0.0f});
}

// A window that is null or no longer listed is ignored. The main window is not marked, so it stays
// in place until the quit is carried out.
void ZUPlatformWindowManager::CloseWindow(ZUPlatformWindow* inWindow)
{
  if (!inWindow || !mWindows.Contains(inWindow))
    return;
  if (inWindow == mMainWindow)
    ZFRequestQuit(0);
  else
    inWindow->mIsCloseRequested = 1;
}

void ZUPlatformWindowManager::DeliverQueuedEvents()
{
  // The queue is moved out and replaced by an empty one before the loop, so events added by a
  // handler neither disturb the iteration nor run in this pass.
  ZUArray<ZCQueuedWindowEvent> events = std::move(mQueuedEvents);
  mQueuedEvents = ZUArray<ZCQueuedWindowEvent>();
  for (const ZCQueuedWindowEvent& event : events)
  {
    // A window closed by an earlier event gets nothing more.
    if (!mWindows.Contains(event.mWindow))
      continue;
    switch (event.mKind)
    {
      case EQWE_Input:
        // The flags change before the window sees the event, so a handler reading them finds the
        // new state, and they change even if a menu then blocks the event. Repeats and characters
        // leave them alone, as do events whose window is gone.
        if (event.mEventType == EIET_Press || event.mEventType == EIET_Release)
        {
          const int32 down = event.mEventType == EIET_Press ? 1 : 0;
          if (event.mCode == EWKC_Shift)
            mIsShiftDown = down;
          else if (event.mCode == EWKC_Control)
            mIsControlDown = down;
          else if (event.mCode == EWKC_Alt)
            mIsAltDown = down;
        }
        event.mWindow->HandleInput(event.mController, event.mCode, event.mEventType, event.mValue);
        break;
      case EQWE_AnalogInput:
        event.mWindow->HandleAnalogInput(event.mController, event.mCode, event.mEventType, event.mValue);
        break;
      case EQWE_Close:
        CloseWindow(event.mWindow);
        break;
      case EQWE_PointerButton:
        DeliverPointerButton(event.mWindow, event.mCode, event.mEventType);
        break;
      default:
        break;
    }
  }
}
