/*
 * Runs one UI screen, the root element of a tree, from the moment a view pushes it to the moment
 * it is removed. Pushing repairs the tree, sizes and lays it out, picks the first focused
 * elements, finds the event handler and builds the vector graphic instance; removal undoes the
 * links to the view, the menu and shared elements. In between, input passes through a fixed
 * sequence of receivers and stops at the first that consumes it. Two focuses steer that sequence:
 * mFocusedElement follows the pointer and directions, mKeyboardFocusedElement receives typing.
 * Commands go to the event handler before the engine, while the shortcut table calls the engine
 * directly.
 */
#include "engine/ui/UIScreen.h"

#include <unordered_set>

#include "engine/render/RenderStateCache.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/VectorGraphicsInput.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/LogWriters.h"

ZREFL_DEFINE_RECORD(ZCShortcut, ZCSHORTCUT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIScreen, ZOUISCREEN_MEMBERS)

namespace
{
void NoTick(ZOUIScreen*)
{
}
bool NotConsumed(ZOUIScreen*, int32, int32, int32, float)
{
  return false;
}
}  // namespace

const ZCUIScreenHooks kDefaultUIScreenHooks = {NoTick, NotConsumed, NotConsumed};
// Starts as a copy of the defaults. Tick, HandleInput and HandleAnalogInput call these pointers
// without a null test, so a replacement set has to fill all three. A hook that returns true ends
// the input before the screen looks at it.
ZCUIScreenHooks gUIScreenHooks = kDefaultUIScreenHooks;

void ZFSetUIElementDefaults(ZOObject* ioTemplate)
{
  // Null and objects of other classes are ignored, so the caller may pass any template.
  if (!ioTemplate || !ioTemplate->IsOfClass(ZOUIElement::sClass))
    return;
  static_cast<ZOUIElement*>(ioTemplate)->mIsVisible = 1;
  // The drawer's own batch constant: an element that never sets it draws as the drawer would.
  static_cast<ZOUIElement*>(ioTemplate)->mStereoscopicDepth = 1.0f;
  // Tick multiplies the frame time by this, so a zero left here would freeze the vector graphic.
  if (ioTemplate->IsOfClass(ZOUIScreen::sClass))
    static_cast<ZOUIScreen*>(ioTemplate)->mSlowMoMultiplier = 1.0f;
}

// ---- Key names ----

ZUString ZFGetKeyName(int32 inCode)
{
  // Searched first, but the order is free: the codes here do not overlap the ranges tested below.
  // Digits, letters, numpad digits, function keys and gamepad buttons are computed instead of
  // listed.
  static const struct
  {
    int32 mCode;
    const ZChar* mName;
  } kNamed[] = {
      {8, u"[Backspace]"},      {9, u"[Tab]"},           {12, u"[Clear]"},          {13, u"[Enter]"},
      {16, u"[Shift]"},         {17, u"[Control]"},      {18, u"[Alt]"},            {19, u"[Pause]"},
      {20, u"[CapsLock]"},      {27, u"[Escape]"},       {32, u"[Space]"},          {33, u"[PageUp]"},
      {34, u"[PageDown]"},      {35, u"[End]"},          {36, u"[Home]"},           {37, u"[LeftArrow]"},
      {38, u"[UpArrow]"},       {39, u"[RightArrow]"},   {40, u"[DownArrow]"},      {41, u"[Select]"},
      {43, u"[Execute]"},       {44, u"[PrintScreen]"},  {45, u"[Insert]"},         {46, u"[Delete]"},
      {47, u"[Help]"},          {106, u"[Numpad*]"},     {107, u"[Numpad+]"},       {108, u"[NumpadSeparator]"},
      {109, u"[Numpad-]"},      {110, u"[Numpad.]"},     {111, u"[Numpad/]"},       {144, u"[NumberLock]"},
      {145, u"[ScrollLock]"},   {160, u"[LeftShift]"},   {161, u"[RightShift]"},    {162, u"[LeftContol]"},
      {163, u"[RightControl]"}, {164, u"[LeftMenu]"},    {165, u"[RightMenu]"},     {186, u";"},
      {187, u"+"},              {188, u","},             {189, u"-"},               {190, u"."},
      {191, u"/"},              {192, u"~"},             {219, u"["},               {220, u"\\"},
      {221, u"]"},              {222, u"'"},             {2001, u"[LeftMB]"},       {2002, u"[RightMB]"},
      {2003, u"[MiddleMB]"},
  };
  for (const auto& entry : kNamed)
  {
    if (entry.mCode == inCode)
      return ZUString(entry.mName);
  }
  if ((inCode >= 48 && inCode <= 57) || (inCode >= 65 && inCode <= 90))
  {
    // Codes 48 to 57 and 65 to 90 equal the characters 0 to 9 and A to Z, so the code itself
    // becomes the text: 65 gives "A".
    const ZChar text[2] = {ZChar(inCode), 0};
    return ZUString(text);
  }
  // The offsets turn a code into the number printed on the key: 100 gives "[Numpad4]", 116 gives
  // "F5" and 3004 gives "Gamepad Button 1".
  if (inCode >= 96 && inCode <= 105)
    return ZUString::Format(u"[Numpad%i]", inCode - 96);
  if (inCode >= 112 && inCode <= 135)
    return ZUString::Format(u"F%i", inCode - 111);
  if (inCode >= 3004 && inCode <= 3035)
    return ZUString::Format(u"Gamepad Button %i", inCode - 3003);
  // An unknown code gives an empty name, so log lines built from it end after the modifiers.
  return ZUString(u"");
}

// ---- Screen ----

ZUPlatformWindow* ZOUIScreen::GetWindow()
{
  // Views that are not windows (off-screen targets) have no pointer, capture or tooltips.
  return dynamic_cast<ZUPlatformWindow*>(mRenderView);
}

ZCVector2 ZOUIScreen::GetMousePosition()
{
  // Without a window the position is (0, 0), and hit tests made with it look at the top left
  // corner.
  ZUPlatformWindow* window = GetWindow();
  return window ? window->GetMousePosition() : ZCVector2(0.0f, 0.0f);
}

void ZOUIScreen::PostLoad()
{
  CompactUIElements();
  ZOUIContainer::PostLoad();
}

void ZOUIScreen::Tick()
{
  // The hook and the event handler run before the elements. In edit mode the elements do not tick,
  // but the hook, the handler and the vector graphic instance still do.
  gUIScreenHooks.mTick(this);
  if (mEventHandler)
    mEventHandler->Tick();
  // The multiplier scales the vector graphic alone: at 0.5, a frame of 0.02 seconds advances it by
  // 0.01.
  if (mSpriteInstanceData)
    static_cast<ZUVGCharacterInstanceData*>(mSpriteInstanceData)->Tick(gFrameDeltaTime * mSlowMoMultiplier);
  if (!mIsInEditMode)
    ZOUIContainer::Tick();
}

void ZOUIScreen::Draw(ZU2DDrawer* inDrawer)
{
  // The engine hook may be unset, which counts as no vector graphics. When they are drawn,
  // mDrawVGBeforeUI decides whether the graphic lies under or over the elements.
  const bool drawVG = gUIEngineHooks.mShouldDrawVectorGraphics && gUIEngineHooks.mShouldDrawVectorGraphics();
  if (drawVG && mSpriteInstanceData && mDrawVGBeforeUI)
    ZFDrawVGScreen(this, inDrawer);
  // The blend cache is reset whenever drawing passes between the vector graphic and the elements,
  // so neither relies on blend state remembered from the other.
  ZRResetBlendCache();
  ZOUIContainer::Draw(inDrawer);
  if (drawVG)
  {
    ZRResetBlendCache();
    if (mSpriteInstanceData && !mDrawVGBeforeUI)
      ZFDrawVGScreen(this, inDrawer);
  }
}

bool ZOUIScreen::ConsumesDoubleClick()
{
  return mEventHandler && mEventHandler->ConsumesDoubleClick();
}

int32 ZOUIScreen::ExecuteCommand(ZOUIElement* inElement, const ZUString& inCommand)
{
  // The event handler can claim a command by returning true; the engine hook sees what is left.
  if (mEventHandler && mEventHandler->HandleCommand(inElement, inCommand))
    return 1;
  return gUIEngineHooks.mExecuteCommand(inCommand.GetCString());
}

void ZOUIScreen::SetFocusedElement(ZOUIElement* inElement, bool inKeyboard)
{
  ZOUIElement*& focus = inKeyboard ? mKeyboardFocusedElement : mFocusedElement;
  if (inElement == focus)
    return;
  // An element that refuses this kind of focus is treated as null. Asking for it therefore clears
  // the present focus instead of leaving it alone.
  ZOUIElement* next = inElement && inElement->CanTakeFocus(inKeyboard) ? inElement : nullptr;
  if (next == focus)
    return;
  ZOUIElement* previous = focus;
  if (previous)
    previous->OnLoseFocus(next, inKeyboard);
  if (next)
    next->OnGainFocus(previous, inKeyboard);
  // Assigned last, so both callbacks still find the previous element in the member and learn of
  // the other one through their argument.
  focus = next;
}

void ZOUIScreen::MoveFocus(bool inKeyboard, ZOClass* inClassFilter, int32 inDirection)
{
  // The keyboard focus is the preferred starting point for either kind of move; the pointer focus
  // serves when there is none.
  ZOUIElement* start = mKeyboardFocusedElement ? mKeyboardFocusedElement : mFocusedElement;
  bool passed = false;
  ZOUIElement* found = FindNext(start, passed, inKeyboard, inClassFilter, inDirection);
  if (passed && !found)
  {
    // The search went past the start element and found nothing further, so a second one without a
    // start element wraps around to the other end. If that fails too, the focus stays where it is.
    bool again = false;
    found = FindNext(nullptr, again, inKeyboard, inClassFilter, inDirection);
  }
  if (found)
    SetFocusedElement(found, inKeyboard);
}

bool ZOUIScreen::MoveFocusInDirection(int32, int32 inCode)
{
  // Directions are numbered 0 left, 1 up, 2 right, 3 down, as the arrow keys 37 to 40 show. Any
  // other code returns false, which lets HandleInput go on with it.
  int32 direction = -1;
  switch (inCode)
  {
    case 37:
    case 1009:
    case 1022:
      direction = 0;
      break;
    case 38:
    case 1008:
    case 1024:
      direction = 1;
      break;
    case 39:
    case 1011:
    case 1023:
      direction = 2;
      break;
    case 40:
    case 1010:
    case 1025:
      direction = 3;
      break;
    default:
      return false;
  }
  // A focused element without a container, such as the screen itself, has no siblings to compare
  // with, so the first focusable element is taken instead.
  if (mFocusedElement && mFocusedElement->mUIContainer)
  {
    ZOUIElement* best = nullptr;
    float bestScore = -1000.0f;
    FindBestInDirection(mFocusedElement, mFocusedElement->GetAbsoluteBounds(), direction, best, bestScore);
    // A candidate needs a score above zero. With none found the score is still -1000 and the focus
    // does not move.
    if (bestScore > 0.0f && best && best != mFocusedElement)
      SetFocusedElement(best, false);
  }
  else
  {
    SetFocusedElement(FindFirstFocusable(false), false);
  }
  // A direction counts as consumed even when the focus stayed in place, so it does not go on to
  // the triggers.
  return true;
}

void ZOUIScreen::SetMouseDragCaptured(bool inCaptured)
{
  ZUPlatformWindow* window = GetWindow();
  // Capturing needs a window of this screen's own. Releasing does not: a screen that has lost its
  // view falls back to the main window below, so that the capture can still be given up.
  if (inCaptured && !window)
  {
    ZFPrintf(gTextWriter, u"Can't try to capture mouse for a screen that's been popped and has no mRenderView");
    return;
  }
  mIsMouseDragCaptured = inCaptured ? 1 : 0;
  if (!window && gWindowManager)
    window = gWindowManager->mMainWindow;
  if (window)
    window->SetMouseCapture(inCaptured);
}

namespace
{
bool IsModifierDown(int32 inCode)
{
  return gWindowManager && gWindowManager->IsModifierDown(inCode);
}

const ZChar* ModifierText(bool inDown, const ZChar* inText)
{
  return inDown ? inText : u"";
}
}  // namespace

bool ZOUIScreen::HandleShortcut(int32 inKeyCode)
{
  // Modifiers must match exactly, held and not held alike: an entry for Ctrl+S does not answer to
  // Ctrl+Shift+S.
  const bool control = IsModifierDown(17);
  const bool alt = IsModifierDown(18);
  const bool shift = IsModifierDown(16);
  bool matched = false;
  for (const ZCShortcut& shortcut : mShortcuts)
  {
    if (shortcut.mKeyCode != inKeyCode || (shortcut.mWithControlKey != 0) != control ||
        (shortcut.mWithMenuKey != 0) != alt || (shortcut.mWithShiftKey != 0) != shift)
      continue;
    // An entry without a command still counts as known. The search goes on for one that has a
    // command, and if none turns up the key is reported as not handled, without forwarding or a
    // log line.
    matched = true;
    if (shortcut.mToExecute.GetStringLength() != 0)
    {
      // Goes straight to the engine hook, unlike ExecuteCommand, so the screen's event handler is
      // not asked.
      gUIEngineHooks.mExecuteCommand(shortcut.mToExecute.GetCString());
      return true;
    }
  }
  if (matched)
    return false;
  ZUPlatformWindow* window = GetWindow();
  // A screen in a secondary window passes an unknown shortcut to the bottom screen of the main
  // window, so main shortcuts also work from there. The window must still be in the manager's
  // list, and the test against this keeps the screen from calling itself.
  if (gWindowManager && window && gWindowManager->mWindows.GetLength() > 0 && window != gWindowManager->mWindows[0] &&
      gWindowManager->mWindows.Contains(window) && gWindowManager->mMainWindow)
  {
    ZURenderView* main = gWindowManager->mMainWindow;
    if (!main->mUIStack.IsEmpty() && main->mUIStack[0] != this)
      return main->mUIStack[0]->HandleShortcut(inKeyCode);
  }
  const ZUString name = ZFGetKeyName(inKeyCode);
  ZFPrintf(gTextWriter, u"Zarnith did not find any action using the shortcut: %ls%ls%ls%ls",
           ModifierText(control, u"Ctrl+"), ModifierText(alt, u"Alt+"), ModifierText(shift, u"Shift+"),
           name.GetCString());
  return false;
}

namespace
{
bool SameShortcut(const ZCShortcut& inEntry, int32 inKey, int32 inShift, int32 inControl, int32 inAlt)
{
  // The flags are integers used as booleans, so any two non-zero values count as equal.
  return inEntry.mKeyCode == inKey && (inEntry.mWithShiftKey != 0) == (inShift != 0) &&
         (inEntry.mWithControlKey != 0) == (inControl != 0) && (inEntry.mWithMenuKey != 0) == (inAlt != 0);
}

// The first registration wins: a second one for the same key and modifiers is logged with the
// command already in place and then dropped.
void RegisterShortcut(ZUArray<ZCShortcut>& ioShortcuts, int32 inKey, int32 inShift, int32 inControl, int32 inAlt,
                      const ZUString& inCommand)
{
  for (const ZCShortcut& entry : ioShortcuts)
  {
    if (SameShortcut(entry, inKey, inShift, inControl, inAlt))
    {
      const ZUString name = ZFGetKeyName(inKey);
      ZFPrintf(gTextWriter, u"The editor has already registered the shortcut: %ls%ls%ls%ls to: %ls",
               ModifierText(inControl, u"Ctrl+"), ModifierText(inAlt, u"Alt+"), ModifierText(inShift, u"Shift+"),
               name.GetCString(), entry.mToExecute.GetCString());
      return;
    }
  }
  ZCShortcut shortcut;
  shortcut.mKeyCode = inKey;
  shortcut.mWithShiftKey = inShift ? 1 : 0;
  shortcut.mWithControlKey = inControl ? 1 : 0;
  shortcut.mWithMenuKey = inAlt ? 1 : 0;
  shortcut.mToExecute = inCommand;
  ioShortcuts.Append(shortcut);
}
}  // namespace

void ZOUIScreen::RegisterElementShortcut(ZOUIElement* inElement)
{
  RegisterShortcut(mShortcuts, inElement->mShortcutKey, inElement->mIsShortcutWithShift,
                   inElement->mIsShortcutWithControl, inElement->mIsShortcutWithAlt, inElement->mToExecute);
}

void ZOUIScreen::RegisterMenuItemShortcut(const ZCPopupMenuItem& inItem)
{
  RegisterShortcut(mShortcuts, inItem.mShortcutKey, inItem.mIsShortcutWithShift, inItem.mIsShortcutWithControl,
                   inItem.mIsShortcutWithAlt, inItem.mToExecute);
}

void ZOUIScreen::UnregisterElementShortcut(ZOUIElement* inElement)
{
  bool removed = false;
  // Runs backwards so that a removal does not shift entries still to be visited. Entries are
  // matched by key and modifiers alone, not by command or by the element that registered them.
  for (int32 i = mShortcuts.GetLength() - 1; i >= 0; --i)
  {
    if (SameShortcut(mShortcuts[i], inElement->mShortcutKey, inElement->mIsShortcutWithShift,
                     inElement->mIsShortcutWithControl, inElement->mIsShortcutWithAlt))
    {
      mShortcuts.RemoveAt(i);
      removed = true;
    }
  }
  if (!removed)
  {
    const ZUString name = ZFGetKeyName(inElement->mShortcutKey);
    ZFPrintf(gTextWriter, u"The editor did not find the shortcut: %ls%ls%ls%ls",
             ModifierText(inElement->mIsShortcutWithControl, u"Ctrl+"),
             ModifierText(inElement->mIsShortcutWithAlt, u"Alt+"),
             ModifierText(inElement->mIsShortcutWithShift, u"Shift+"), name.GetCString());
  }
}

void ZOUIScreen::CollectShortcuts(ZOUIElement* inElement)
{
  // Null stands for the whole screen. Key 0 means that an element has no shortcut, so such
  // elements are passed over here and below.
  ZOUIElement* element = inElement ? inElement : this;
  if (element->mShortcutKey != 0)
    RegisterElementShortcut(element);
  // Pop-up menu items and buttons register their sub items when the menus exist.
  ZOUIContainer* container = element->AsContainer();
  if (!container)
    return;
  ZUArray<ZOUIElement*> all;
  container->CollectElementsOfClass(ZOUIElement::sClass, all);
  for (ZOUIElement* child : all)
  {
    if (child->mShortcutKey != 0)
      RegisterElementShortcut(child);
  }
}

void ZOUIScreen::CreateEventHandler()
{
  if (!mEventHandlerClass)
    return;
  ZOObject* handler = ZFCreateObject(mEventHandlerClass, ZUID(), this, nullptr, nullptr, 0);
  // If the class does not produce an event handler, mEventHandler keeps its value and the screen
  // works without the new object.
  if (!handler || !handler->IsOfClass(ZOUIEventHandler::sClass))
    return;
  mEventHandler = static_cast<ZOUIEventHandler*>(handler);
  mEventHandler->SetScreen(this);
}

void ZOUIScreen::RecreateSpriteInstanceData()
{
  // The old instance goes first, so a missing sprite or one of another class leaves the member
  // null and not pointing at the previous sprite's data.
  DeleteSpriteInstanceData();
  if (!mVGSprite || !mVGSprite->IsOfClass(ZOVGSprite::sClass))
    return;
  ZUVGCharacterInstanceData* instance = static_cast<ZOVGSprite*>(mVGSprite)->CreateInstanceData(nullptr);
  mSpriteInstanceData = instance;
  // A new instance is stopped at once in edit mode, as SetIsInEditMode does with one that exists
  // already.
  if (instance && mIsInEditMode)
    instance->SetPlaying(false, true);
}

void ZOUIScreen::DeleteSpriteInstanceData()
{
  delete static_cast<ZUVGCharacterInstanceData*>(mSpriteInstanceData);
  // Cleared because Delete, RecreateSpriteInstanceData and a later push can each come here again;
  // deleting null does nothing.
  mSpriteInstanceData = nullptr;
}

void ZOUIScreen::OnMemberVarChanged(const ZChar* inPath)
{
  if (ZUString(inPath ? inPath : u"") == u"mVGSprite")
    RecreateSpriteInstanceData();
  ZOUIContainer::OnMemberVarChanged(inPath);
}

void ZOUIScreen::Delete()
{
  DeleteSpriteInstanceData();
  ZOUIContainer::Delete();
}

void ZOUIScreen::OnPopupClosed(ZUPlatformWindow* inWindow)
{
  // A late notice about an older menu must not clear the link to the one that is open now.
  if (inWindow == mCurrentPopUpMenu)
    mCurrentPopUpMenu = nullptr;
}

void ZOUIScreen::ConfineMouseToRect(const ZCRect& inRect)
{
  // Stored even when it cannot be applied yet, since ReapplyMouseConfinement and OnBecameTopScreen
  // read it again later.
  mMouseConfineRect = inRect;
  ReapplyMouseConfinement();
}

// Called when the application is activated or deactivated: an inactive application never keeps
// the pointer, and a screen that shows the cursor does not confine it.
void ZOUIScreen::ReapplyMouseConfinement()
{
  ZUPlatformWindow* window = GetWindow();
  if (!window)
    return;
  const bool active = gWindowManager && gWindowManager->mIsApplicationActive;
  window->ConfineMouse(active && !mShouldShowCursor ? &mMouseConfineRect : nullptr);
}

void ZOUIScreen::OnBecameTopScreen()
{
  if (ZUPlatformWindow* window = GetWindow())
  {
    window->SetMouseExclusive(mShouldCaptureMouse != 0);
    // In the editor the cursor and the confinement are left alone when screens change; just the
    // exclusive mode above is set.
    if (!gIsEditor && gWindowManager)
    {
      gWindowManager->ShowCursor(mShouldShowCursor != 0);
      window->ConfineMouse(mShouldShowCursor ? nullptr : &mMouseConfineRect);
    }
  }
  ZOUIContainer::OnBecameTopScreen();
}

void ZOUIScreen::SetIsInEditMode(bool inIsInEditMode)
{
  // RecreateSpriteInstanceData reads mIsInEditMode, so the base call has to come first. Leaving
  // edit mode builds a fresh instance, entering it stops the existing one.
  ZOUIContainer::SetIsInEditMode(inIsInEditMode);
  if (!inIsInEditMode)
    RecreateSpriteInstanceData();
  else if (mSpriteInstanceData)
    static_cast<ZUVGCharacterInstanceData*>(mSpriteInstanceData)->SetPlaying(false, true);
}

void ZOUIScreen::Layout(bool inClampScroll)
{
  // The handler is told after the base layout, so it sees the new bounds.
  ZOUIContainer::Layout(inClampScroll);
  if (mEventHandler)
    mEventHandler->OnScreenLaidOut(inClampScroll);
}

void ZOUIScreen::SanitizeTree()
{
  // Makes the element graph a proper tree before anything walks it. The set starts with the screen
  // and is shared by the whole depth-first walk, so an element listed twice stays where it is met
  // first, and a container listed inside itself is dropped before the walk can loop.
  std::unordered_set<ZOUIElement*> seen;
  seen.insert(this);
  struct Walker
  {
    std::unordered_set<ZOUIElement*>& mSeen;
    void Walk(ZOUIContainer* inContainer, int32 inDepth)
    {
      ZUArray<ZOUIElement*>& children = inContainer->mUIElements;
      // The index advances only for a child that is kept; after RemoveAt the next child already
      // sits at i.
      for (int32 i = 0; i < children.GetLength();)
      {
        ZOUIElement* child = children[i];
        if (!child)
        {
          children.RemoveAt(i);
          continue;
        }
        // Direct children of the screen are tested at depth 0. The limit also bounds the recursion
        // of Walk.
        if (mSeen.count(child) || inDepth >= kUIMaxTreeDepth)
        {
          ZFPrintf(gTextWriter, u"Dropping UI element %ls from %ls: %ls", ZOObject::GetName(child).GetCString(),
                   ZOObject::GetName(inContainer).GetCString(),
                   inDepth >= kUIMaxTreeDepth ? u"the tree is too deep" : u"it is already in the tree");
          children.RemoveAt(i);
          continue;
        }
        mSeen.insert(child);
        // Repairs the parent link from the child list, which is the side taken as true. The
        // alignment check below relies on these links.
        child->mUIContainer = inContainer;
        if (ZOUIContainer* container = child->AsContainer())
          Walk(container, inDepth + 1);
        ++i;
      }
    }
  } walker{seen};
  mUIContainer = nullptr;
  walker.Walk(this, 0);
  // An alignment reaches only siblings and the container: one that moved with a dropped entry
  // would otherwise stop the layout.
  for (ZOUIElement* element : seen)
  {
    if (element == this)
      continue;
    for (ZCSideLayout& side : element->mSideLayouts)
    {
      ZOUIElement* alignment = side.mAlignmentElement;
      if (alignment && alignment->mUIContainer != element->mUIContainer && alignment != element->mUIContainer)
      {
        ZFPrintf(gTextWriter, u"Dropping the alignment of %ls to %ls: it is not in the same container",
                 ZOObject::GetName(element).GetCString(), ZOObject::GetName(alignment).GetCString());
        side.mAlignmentElement = nullptr;
      }
    }
  }
}

void ZOUIScreen::OnPushedOnStack(ZURenderView* inView)
{
  // The view holds its stacked screens as collection roots itself (a screen may sit on two).
  mRenderView = inView;
  SanitizeTree();
  if (mIsInEditMode)
  {
    // Edit mode survives a push only for a screen whose handler class is the object editor's. Any
    // other screen is switched to normal running here.
    const bool editorHandler =
        mEventHandlerClass && mEventHandlerClass->mID == ZUID(u"ZOUIScreenObjectEditor");
    if (!editorHandler)
      SetIsInEditMode(false);
  }
  if (inView)
    SetBounds(ZCRect(0.0f, 0.0f, inView->mWidth, inView->mHeight));
  if (gIsEditor)
  {
    // Cleared before collecting, or a screen pushed a second time would have its own shortcuts
    // reported as already registered.
    ClearShortcuts();
    CollectShortcuts(nullptr);
  }
  // Only the top screen takes the mouse and cursor; one pushed beneath others waits.
  if (!inView || inView->GetTopScreen() == this || inView->GetTopScreen() == nullptr)
    OnBecameTopScreen();
  Layout(true);
  // State left from an earlier stay on a stack is dropped without OnLoseFocus calls. The first
  // focusable elements are then chosen afresh, one for each kind of focus.
  mIsMouseDragCaptured = 0;
  mIsButtonTracking = 0;
  mFocusedElement = nullptr;
  mKeyboardFocusedElement = nullptr;
  SetFocusedElement(FindFirstFocusable(false), false);
  SetFocusedElement(FindFirstFocusable(true), true);
  if (!mEventHandler && mEventHandlerClass)
  {
    // Unless it asks to be instanced, the class's template object itself serves as the handler,
    // shared by the screens of that class. A handler kept from an earlier push is used again.
    ZOObject* shared = mEventHandlerClass->mObjectTemplate;
    if (shared && shared->IsOfClass(ZOUIEventHandler::sClass))
    {
      if (static_cast<ZOUIEventHandler*>(shared)->mShouldBeInstanced)
        CreateEventHandler();
      else
        mEventHandler = static_cast<ZOUIEventHandler*>(shared);
    }
  }
  RecreateSpriteInstanceData();
  ZOUIContainer::OnPushedOnStack(inView);
}

void ZOUIScreen::OnRemovedFromView(ZURenderView* inView, bool inPopped)
{
  if (mCurrentPopUpMenu)
  {
    // The menu belongs to this screen, so its tree closes along with it. Both links are cut: the
    // menu forgets its owner and the screen forgets the menu.
    MarkPopUpTreeForClose(mCurrentPopUpMenu);
    mCurrentPopUpMenu->SetPopUpOwnerScreen(nullptr);
    mCurrentPopUpMenu = nullptr;
  }
  if (inPopped)
  {
    if (mEventHandler)
    {
      // The focused elements hear of the loss before the handler learns that the screen was
      // popped. The two members themselves are reset at the next push.
      if (mFocusedElement)
        mFocusedElement->OnLoseFocus(nullptr, false);
      if (mKeyboardFocusedElement)
        mKeyboardFocusedElement->OnLoseFocus(nullptr, true);
      mEventHandler->OnScreenPopped(this);
    }
    ZOUIContainer::OnPoppedOffStack(inView);
    ReturnSharedElements();
  }
  // A screen may already belong to another view by now, and that newer link must stay.
  if (mRenderView == inView)
    mRenderView = nullptr;
}

// A screen made from a template shares the template's elements, and pushing it made it their
// container. A popped copy is collected soon after: the elements it shares go back to the
// template (or to none), so that nothing keeps pointing at the freed copy.
void ZOUIScreen::ReturnSharedElements()
{
  ZOUIScreen* original = mOriginalScreen != this ? mOriginalScreen : nullptr;
  for (ZOUIElement* child : mUIElements)
  {
    // Skips elements that another container has taken over and those whose mLocalContainer is this
    // screen, which are its own and not shared.
    if (!child || child->mUIContainer != this || child->mLocalContainer == this)
      continue;
    child->mUIContainer = original && original->mUIElements.Find(child) >= 0 ? original : nullptr;
  }
}

namespace
{
bool IsPointerCode(int32 inCode)
{
  return inCode >= kUICodePointerMove && inCode <= kUICodeClick;
}
}  // namespace

bool ZOUIScreen::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  // Comes before the controller check, so the hook also sees input from controllers that the
  // screen ignores.
  if (gUIScreenHooks.mHandleInput(this, inController, inCode, inKind, inValue))
    return true;
  // 1. Only the playing controller, unless the screen takes any.
  if (!mAllowInputFromAnyController && inController != gPlayingControllerIndex)
    return false;
  // 2. The vector graphic sees presses first when asked.
  if (mSendAllInputToVG && mSpriteInstanceData && inKind == EUIK_Press &&
      ZFHandleVGInput(this, inController, inCode, inKind))
    return true;
  // 3. Pointer buttons.
  ZOUIElement* hit = nullptr;
  if (IsPointerCode(inCode))
  {
    // The hit stays null for codes outside the pointer range. The later steps read null as "not a
    // pointer event" or "nothing under the pointer".
    hit = FindElementAtPoint(GetMousePosition());
    if (inCode == kUICodeLeftButton)
    {
      if (inKind == EUIK_Release && mIsButtonTracking)
      {
        // Ends a tracked press. Released over the focused element it becomes a click: first as
        // kUICodeClick input, then, if not consumed, as a trigger. Released elsewhere it clears
        // the pressed look without a click, and the pointer focus moves to the hit element.
        mIsButtonTracking = 0;
        bool consumed = false;
        if (mFocusedElement)
        {
          mFocusedElement->ClearStateFlags(EUISF_Pressed);
          if (hit == mFocusedElement)
          {
            consumed = mFocusedElement->HandleInput(inController, kUICodeClick, EUIK_Release, inValue);
            if (!consumed)
              consumed = mFocusedElement->FireInputTriggers(inController, kUICodeClick, EUIK_Press);
          }
        }
        SetFocusedElement(hit, false);
        if (consumed)
          return true;
      }
      else if (!mIsMouseDragCaptured && !mIsButtonTracking)
      {
        // Clicking on empty space or on an element that refuses the keyboard takes the keyboard
        // focus away, because SetFocusedElement treats both as null.
        SetFocusedElement(hit, true);
        if (hit && hit->mShouldBeButtonTracked)
        {
          // From here until the release, HandleAnalogInput stops moving the pointer focus, so the
          // release can still be compared with the element that was pressed.
          mIsButtonTracking = 1;
          hit->SetStateFlags(EUISF_Pressed);
          return true;
        }
      }
      if (inKind == EUIK_Press && hit && hit->CanTakeFocus(true))
        SetFocusedElement(hit, true);
    }
  }
  // 4. The keyboard focus, unless the pointer acts over another element.
  if (mKeyboardFocusedElement && mKeyboardFocusedElement != this &&
      (!hit || hit == mKeyboardFocusedElement || mIsMouseDragCaptured))
  {
    // Keys have no hit element, so they arrive here wherever the pointer is. The screen itself is
    // excluded because its HandleInput is this function and would call itself without end.
    if (mKeyboardFocusedElement->HandleInput(inController, inCode, inKind, inValue))
      return true;
  }
  // 5. The pointer focus.
  if (ZOUIElement* focused = mFocusedElement)
  {
    if (focused == this || (hit && hit != focused && !mIsMouseDragCaptured))
    {
      // The pointer is over something else, or the focus is the screen itself: only the triggers
      // run, not HandleInput, which for the screen would re-enter this function.
      if (inCode != kUICodePointerMove && focused->FireInputTriggers(inController, inCode, inKind))
        return true;
    }
    else
    {
      const bool consumed = focused->HandleInput(inController, inCode, inKind, inValue);
      // Enter or the pad's A button activates the element even if it consumed the press, but not
      // with Control held, nor when its own handling has moved the focus.
      if (inKind == EUIK_Press && (inCode == kUICodeEnter || inCode == kUICodePadA) && !IsModifierDown(17) &&
          mFocusedElement == focused)
      {
        if (focused->mToExecute.GetStringLength() != 0)
          focused->ExecuteCommandViaScreen(focused->mToExecute);
        if (focused->FireInputTriggers(inController, inCode, EUIK_Press))
          return true;
      }
      if (consumed)
        return true;
    }
  }
  // 6. Any left release ends a drag.
  if (inCode == kUICodeLeftButton && inKind == EUIK_Release)
  {
    mIsMouseDragCaptured = 0;
    ZUPlatformWindow* window = GetWindow();
    if (!window && gWindowManager)
      window = gWindowManager->mMainWindow;
    if (window)
      window->SetMouseCapture(false);
  }
  // 7. The event handler.
  if (mEventHandler && mUseEventHandlerForInput &&
      mEventHandler->HandleInput(this, inController, inCode, inKind, inValue))
    return true;
  // 8. Tab typed: the next text edit takes the keyboard.
  bool bubbleOnly = false;
  if (inKind == EUIK_Character && inCode == 9 && !IsModifierDown(17))
  {
    // With no text edit active, Tab goes to the next one, or with Shift to the previous one, and
    // selects its text. The key is consumed even if no text edit is found.
    if (!mKeyboardFocusedElement)
    {
      MoveFocus(true, ZOUITextEdit::sClass, IsModifierDown(16) ? -1 : 1);
      if (mKeyboardFocusedElement && mKeyboardFocusedElement->IsOfClass(ZOUITextEdit::sClass))
        static_cast<ZOUITextEdit*>(mKeyboardFocusedElement)->SelectAll();
      return true;
    }
    // The element with the keyboard did not want the Tab, so it skips direction and wheel handling
    // and goes straight to the triggers.
    bubbleOnly = true;
  }
  if (!bubbleOnly)
  {
    // 9. Directions move the pointer focus.
    if (inKind == EUIK_Press && !mShouldIgnoreFocusChangeButtons && !mIsMouseDragCaptured &&
        MoveFocusInDirection(inController, inCode))
    {
      if (mFocusedElement && mFocusedElement->mUIContainer)
      {
        ZOUIContainer* container = mFocusedElement->mUIContainer;
        ZCStrudelEnvironment::FireTriggersOfClass(&container->mStrudelEnv, container->mStrudelPieces,
                                                  ZOSTFocusChanged::sClass, container,
                                                  gUIEngineHooks.mGetLocalBrain(inController), nullptr);
      }
      return true;
    }
    // 10. The wheel scrolls the nearest container with a scroll bar.
    if (inCode == kUICodeWheelUp || inCode == kUICodeWheelDown)
    {
      // The depth limit ends the climb even if the container links form a loop. The first scroll
      // bar met is the only one asked; if it declines, the wheel event goes on to the triggers.
      int32 depth = 0;
      for (ZOUIContainer* c = hit ? hit->mUIContainer : nullptr; c && depth <= kUIMaxTreeDepth;
           c = c->mUIContainer, ++depth)
      {
        if (c->mScrollBar)
        {
          if (c->mScrollBar->HandleInput(inController, inCode, inKind, inValue))
            return true;
          break;
        }
      }
    }
  }
  // 11. Triggers bubble up from the pointer focus's container.
  int32 code = inCode;
  // Two raw gamepad codes are mapped to the A and B codes for the triggers and for Back. The
  // editor shortcuts further down still get the original code.
  if (code == 3004)
    code = kUICodePadA;
  else if (code == 3005)
    code = kUICodePadB;
  // Starts at the container, not at the focused element. If the focus is the screen itself, its
  // container is null and the bubbling starts at the screen.
  ZOUIElement* start = mFocusedElement ? static_cast<ZOUIElement*>(mFocusedElement->mUIContainer) : this;
  if (!start)
    start = this;
  int32 depth = 0;
  for (ZOUIElement* e = start; e && depth <= kUIMaxTreeDepth; e = e->mUIContainer, ++depth)
  {
    if (e->FireInputTriggers(inController, code, inKind))
      return true;
  }
  // 12. Back.
  if (inKind == EUIK_Press && (code == kUICodeEscape || code == kUICodePadB) && mCanPopSelfOffStack)
  {
    if (mRenderView)
      mRenderView->PopScreen(1);
    // Back is consumed even when there is no view to pop from.
    return true;
  }
  // 13. Editor shortcuts.
  if (gIsEditor && inKind == EUIK_Press && !IsPointerCode(inCode) && inCode != 16 && inCode != 17 && inCode != 18)
    return HandleShortcut(inCode);
  return false;
}

bool ZOUIScreen::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (gUIScreenHooks.mHandleAnalogInput(this, inController, inCode, inKind, inValue))
    return true;
  if (inCode >= kUICodePointerMove && !mIsMouseDragCaptured)
  {
    ZOUIElement* hit = FindElementAtPoint(GetMousePosition());
    if (!mIsButtonTracking)
    {
      if (hit != mFocusedElement)
      {
        // Hovering moves the pointer focus to a visible element that accepts it; anything else
        // under the pointer clears the focus. As in SetFocusedElement, the member changes after
        // both callbacks.
        ZOUIElement* next = hit && hit->mAcceptsFocus && hit->mIsVisible ? hit : nullptr;
        ZOUIElement* previous = mFocusedElement;
        if (next != previous)
        {
          if (previous)
            previous->OnLoseFocus(next, false);
          if (next)
            next->OnGainFocus(previous, false);
          mFocusedElement = next;
        }
      }
    }
    else if (mFocusedElement)
    {
      // During a tracked press the focus is fixed and only the pressed look follows the pointer:
      // sliding off releases it, sliding back restores it, matching whether a release there would
      // click.
      if (hit == mFocusedElement)
        mFocusedElement->SetStateFlags(EUISF_Pressed);
      else
        mFocusedElement->ClearStateFlags(EUISF_Pressed);
    }
  }
  if (mSendAllInputToVG && mSpriteInstanceData && ZFHandleVGPointerMoved(this, inController, inCode))
    return true;
  // The screen is excluded here and below for the same reason as in HandleInput: it would call
  // itself.
  if (mKeyboardFocusedElement && mKeyboardFocusedElement != this &&
      mKeyboardFocusedElement->HandleAnalogInput(inController, inCode, inKind, inValue))
    return true;
  if (mFocusedElement && mFocusedElement != this &&
      mFocusedElement->HandleAnalogInput(inController, inCode, inKind, inValue))
    return true;
  if (mEventHandler && mUseEventHandlerForAnalogInput)
    return mEventHandler->HandleAnalogInput(this, inController, inCode, inKind, inValue);
  return false;
}
