/*
 * Shows popup menus as windows of their own and carries out what is picked in them. ShowPopupMenu
 * turns a list of records into a screen holding a container of entries, lays it out, fits it into
 * the monitor's work area and opens the window. An entry runs its callback or command on a button
 * release and opens its submenu, through ShowPopupMenu again, when the pointer moves over it. The
 * menu button binds its records to a callback that reports the choice back to it. Windows can
 * close at any time, so stored window pointers are checked with ZFIsLiveWindow before use.
 */
#include "engine/ui/UIPopupMenus.h"

#include <cmath>
#include <cstdlib>

#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UILayoutManagers.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/world/Universe.h"
#include "foundation/io/IniCache.h"

ZREFL_DEFINE_CLASS(ZOUIPopupMenuItem, ZOUIPOPUPMENUITEM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIPopupMenuButton, ZOUIPOPUPMENUBUTTON_MEMBERS)

ZCVector2 gLastPopupMousePosition(0.0f, 0.0f);

namespace
{
// Scroll buttons of a menu taller than its work area.
constexpr float kMenuScrollButtonHeight = 16.0f;
// Room a menu leaves at the bottom of its work area.
constexpr float kMenuBottomMargin = 32.0f;
constexpr float kMenuMinimumWidth = 150.0f;
// Also the highest key number read from the workspace file: File1 to File5.
constexpr int32 kRecentSectorCount = 5;
constexpr int32 kMaxRecentSectorNameLength = 255;

// Builds one side rule for the layout manager set on the screen and container below. Method 0 with
// 1.0 on the right side means the full container width; method 1 with 0.0 aligned to another
// element's bottom means directly beneath it.
ZCSideLayout Side(int32 inMethod, float inNumber, ZOUIElement* inAlignment, int32 inAlignmentSide, bool inStretch)
{
  ZCSideLayout side;
  side.mMethod = inMethod;
  side.mNumber = inNumber;
  side.mAlignmentElement = inAlignment;
  side.mAlignmentSide = inAlignmentSide;
  side.mShouldStretch = inStretch ? 1 : 0;
  return side;
}

// Without a window the position is the desktop origin, so callers can add it without a test of
// their own.
ZCVector2 WindowDesktopPosition(ZUPlatformWindow* inWindow)
{
  ZCVector2 position(0.0f, 0.0f);
  if (inWindow)
    inWindow->GetPosition(position, false);
  return position;
}

// Any other object, null, or a class that is not registered yet gives null, so callers can pass
// whatever the owner happens to be.
ZOUIEventHandler* AsEventHandler(ZOObject* inObject)
{
  return inObject && ZOUIEventHandler::sClass && inObject->IsOfClass(ZOUIEventHandler::sClass)
             ? static_cast<ZOUIEventHandler*>(inObject)
             : nullptr;
}

ZOUIElement* AsElement(ZOObject* inObject)
{
  return inObject && ZOUIElement::sClass && inObject->IsOfClass(ZOUIElement::sClass) ? static_cast<ZOUIElement*>(inObject)
                                                                                     : nullptr;
}

// The screen's handler takes the command, else the engine object runs it.
void RunCommand(ZOUIScreen* inScreen, ZOUIElement* inElement, const ZUString& inCommand)
{
  // The handler's true means the command was taken; only otherwise does it go on to the engine, so
  // that it does not run twice.
  if (inScreen && inScreen->mEventHandler && inScreen->mEventHandler->HandleCommand(inElement, inCommand))
    return;
  gUIEngineHooks.mExecuteCommand(inCommand.GetCString());
}

// A chosen entry of a menu button's menu: the button remembers it and runs its command.
void MenuButtonCallback(void* inTarget, ZOUIElement* inMenuEntry, int32)
{
  // inTarget is the entry's mTargetEventHandler, which is the button itself because ShowMenu
  // passes it as the owner. Its exact class is confirmed before any button member is touched.
  ZOUIPopupMenuButton* button = static_cast<ZOUIPopupMenuButton*>(AsElement(static_cast<ZOObject*>(inTarget)));
  if (!button || !inMenuEntry || !button->IsOfClass(ZOUIPopupMenuButton::sClass))
    return;
  ZOUIContainer* container = inMenuEntry->mUIContainer;
  // The index counts within the entry's own container, separators included, so for a pick in a
  // submenu it is the position in that submenu.
  button->mLastSelectedIndex = container ? container->mUIElements.Find(inMenuEntry) : -1;
  if (button->mShouldTakeTitleOfLastSelectedItem)
    button->SetText(inMenuEntry->GetText());
  // An entry without a command has still been remembered above; there is just nothing to run.
  if (inMenuEntry->mToExecute.GetStringLength() == 0)
    return;
  // The binding stored the button as user data, so the command goes to the handler of the button's
  // screen and not to that of the menu's own screen.
  ZOUIElement* owner = AsElement(static_cast<ZOObject*>(inMenuEntry->mUserData));
  RunCommand(owner ? owner->GetScreen() : nullptr, owner, inMenuEntry->mToExecute);
}

// "Open Recent": the universe loads the sector the entry names.
void RecentSectorCallback(void*, ZOUIElement* inMenuEntry, int32)
{
  if (!inMenuEntry || !gUniverse)
    return;
  // The text can serve as the sector name because FillRecentSectors sets no shortcut, so no suffix
  // was added to it. It is checked once more before loading.
  const ZUString name = inMenuEntry->GetText();
  if (ZFIsRecentSectorName(name))
    gUniverse->LoadSector(name);
}

void FillRecentSectors(ZCPopupMenuItem& ioRecord)
{
  // The record persists between showings, so the old entries are dropped first or they would pile
  // up.
  ioRecord.mSubMenuItems.Clear();
  for (int32 n = 1; n <= kRecentSectorCount; ++n)
  {
    const ZUString key = ZUString::Format(u"File%d", n);
    const ZUString name = gIniCache.GetString(u"Workspace", u"LastFiveSectors", key.GetCString(), u"");
    // The first empty key ends the list, while a refused name is merely passed over: with File3
    // empty, File4 is not read, but a bad File2 still lets File3 through.
    if (name.GetStringLength() == 0)
      break;
    // A hand-edited workspace file must not turn a menu entry into a path for the loader.
    if (!ZFIsRecentSectorName(name))
      continue;
    ZCPopupMenuItem entry{};
    entry.mText = name;
    entry.mTextColor = ZCByteColor(0, 0, 0, 255);
    entry.mFunctionPtr = RecentSectorCallback;
    ioRecord.mSubMenuItems.Append(entry);
  }
}

// The rows of the entry's container that are menu entries.
template <class F>
void ForEachEntry(ZOUIContainer* inContainer, F inFunction)
{
  // Accepts a null container, so callers can hand over the result of a failed conversion. Children
  // of other classes are skipped.
  if (!inContainer)
    return;
  for (int32 i = 0; i < inContainer->mUIElements.GetLength(); ++i)
  {
    ZOUIElement* element = inContainer->mUIElements[i];
    if (element && element->IsOfClass(ZOUIPopupMenuItem::sClass))
      inFunction(static_cast<ZOUIPopupMenuItem*>(element));
  }
}
}  // namespace

// Gives text such as " (Ctrl+Shift+S)" for a key named S with both modifiers, or nothing if no
// shortcut is set. The leading space lets the caller simply append it.
ZUString ZFPopupMenuShortcutSuffix(const ZCPopupMenuItem& inItem)
{
  if (inItem.mShortcutKey == 0)
    return ZUString();
  const ZUString key = ZFGetKeyName(inItem.mShortcutKey);
  return ZUString::Format(u" (%ls%ls%ls%ls)", inItem.mIsShortcutWithControl ? u"Ctrl+" : u"",
                          inItem.mIsShortcutWithAlt ? u"Alt+" : u"", inItem.mIsShortcutWithShift ? u"Shift+" : u"",
                          key.GetCString());
}

// Accepts a bare name only: 1 to 255 characters with no control characters, path separators, drive
// colons, wildcards or quotes. Single dots are fine but two in a row are not, so "a.b" passes and
// "a..b" fails.
bool ZFIsRecentSectorName(const ZUString& inName)
{
  const int32 length = inName.GetStringLength();
  if (length == 0 || length > kMaxRecentSectorNameLength)
    return false;
  const ZChar* text = inName.GetCString();
  for (int32 i = 0; i < length; ++i)
  {
    const ZChar c = text[i];
    if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      return false;
    if (c == u'.' && i + 1 < length && text[i + 1] == u'.')
      return false;
  }
  return true;
}

// Compares addresses and does not look inside inWindow, so it may be asked about a window that has
// already been destroyed.
bool ZFIsLiveWindow(const ZUPlatformWindow* inWindow)
{
  if (!inWindow || !gWindowManager)
    return false;
  for (ZUPlatformWindow* window : gWindowManager->mWindows)
  {
    if (window == inWindow)
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Showing a menu.
// ---------------------------------------------------------------------------------------------

ZUPlatformWindow* ZUPlatformWindowManager::ShowPopupMenu(const ZCVector2& inPoint, const ZCRect& inAnchor,
                                                         ZUArray<ZCPopupMenuItem>& ioItems, ZOObject* inOwner,
                                                         int32 inStartIndex, ZUPlatformWindow* inParent)
{
  // An empty list is refused here, which also protects the later division by the number of items.
  if (!ZOUIScreen::sClass || !ZOUIContainer::sClass || !ZOUIPopupMenuItem::sClass || ioItems.IsEmpty())
    return nullptr;
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  if (!screen)
    return nullptr;
  screen->mSideLayouts[EUIS_Bottom] = Side(1, 0.0f, nullptr, EUIS_Bottom, true);
  screen->mCanPopSelfOffStack = 0;
  // The sides below are what place the menu: it is laid out by them whatever the templates say.
  screen->mLayoutManagerClass = ZOUIUberLayoutManager::sClass;

  ZOUIContainer* container = static_cast<ZOUIContainer*>(
      ZFCreateObject(ZOUIContainer::sClass, ZUID(u"menuContainer"), screen, nullptr, nullptr, 0));
  // The container spans the screen's width and starts at its top; its stretching bottom grows to
  // the last entry.
  container->mSideLayouts[EUIS_Left] = Side(0, 0.0f, nullptr, 0, false);
  container->mSideLayouts[EUIS_Top] = Side(0, 0.0f, nullptr, 0, false);
  container->mSideLayouts[EUIS_Right] = Side(0, 1.0f, nullptr, 0, false);
  container->mSideLayouts[EUIS_Bottom] = Side(1, 0.0f, nullptr, EUIS_Bottom, true);
  container->mLayoutManagerClass = ZOUIUberLayoutManager::sClass;
  screen->AddUIElement(container, -1);

  const float nubbin = gUIEngineObjectHooks.mGetMenuNubbinSize();
  float widthNeeded = 0.0f;
  ZOUIPopupMenuItem* previous = nullptr;
  for (int32 i = 0; i < ioItems.GetLength(); ++i)
  {
    // A reference into the caller's list: the filled recent sectors and the repaired text below
    // are written back to the caller's records.
    ZCPopupMenuItem& record = ioItems[i];
    ZOUIPopupMenuItem* entry = static_cast<ZOUIPopupMenuItem*>(
        ZFCreateObject(ZOUIPopupMenuItem::sClass, ZUID(), container, nullptr, nullptr, 0));
    // Each entry hangs from the bottom of the one before, the first from the container's top, with
    // a gap of 1. With a line height of 16 the first entry covers 1 to 17 and the second 18 to 34.
    const int32 below = previous ? EUIS_Bottom : EUIS_Top;
    entry->mSideLayouts[EUIS_Left] = Side(1, 0.0f, nullptr, 0, false);
    entry->mSideLayouts[EUIS_Top] = Side(1, 1.0f, previous, below, false);
    entry->mSideLayouts[EUIS_Right] = Side(0, 1.0f, nullptr, 0, false);
    entry->mSideLayouts[EUIS_Bottom] = Side(1, entry->GetLineHeight() + 1.0f, previous, below, false);

    // Done before the submenu test, so that the record counts as a submenu parent once it has
    // names. If none are found it is treated as an ordinary entry.
    if (record.mText == u"Open Recent")
      FillRecentSectors(record);

    if (!record.mSubMenuItems.IsEmpty())
    {
      // A submenu parent shows its bare text, without a shortcut suffix.
      entry->SetText(record.mText);
    }
    else if (!record.mIsSeparator)
    {
      if (record.mText.GetStringLength() == 0)
      {
        // The record is repaired for the next showing; this entry stays empty.
        record.mText = u"FIXME: mText value is empty!";
      }
      else
      {
        ZUString text = record.mText;
        text += ZFPopupMenuShortcutSuffix(record);
        entry->SetText(text);
      }
    }

    if (record.mIsSeparator || (record.mSubMenuItems.IsEmpty() && entry->mTextData.GetStringLength() != 0))
    {
      // The skin's states are copied into the entry first, so the colours are changed in the
      // entry's own set.
      entry->ApplySkin();
      if (record.mTextColor.mA != 0 && record.mTextColor.mR != 0)
      {
        for (ZCDrawStateInfo& state : entry->mDrawStateInfos.mDrawStateInfos)
          state.mTextColor = record.mTextColor;
      }
    }

    // Room for two square columns, one on the left for the icon or check mark and one on the right
    // for the submenu arrow. A text 100 wide with a line height of 16 and a nubbin of 20 gives a
    // column of 17 and needs 134.
    const float column = std::fmin(entry->GetLineHeight() + 1.0f, nubbin);
    widthNeeded = std::fmax(widthNeeded, entry->GetTextWidth() + 2.0f * column);

    entry->mUserFunction = record.mFunctionPtr;
    entry->mUserData = record.mUserData;
    entry->mToExecute = record.mToExecute;
    entry->mSubMenuItems = record.mSubMenuItems;
    entry->mIsChecked = record.mIsChecked;
    entry->mIsDisabled = record.mIsDisabled;
    entry->mIsSeparator = record.mIsSeparator;
    entry->mIconTexture = record.mIconTexture;
    entry->mSubMenuWindow = nullptr;
    // The owner is handed to the entry's callback as its first argument and is also asked about
    // commands.
    entry->mTargetEventHandler = inOwner;
    // Kept so that a submenu opened later looks up its work area with the same point as this menu.
    entry->mClickLocation = inPoint;
    if (record.mIsSeparator)
    {
      entry->ApplySkin();
      for (ZCDrawStateInfo& state : entry->mDrawStateInfos.mDrawStateInfos)
        state.mBackgroundColor = ZCByteColor(255, 255, 255, 255);
    }
    container->AddUIElement(entry, -1);
    previous = entry;
  }

  // The first pass only serves to find the height of the stacked entries. The second one, after
  // the width is known, spreads everything whose right side is a full share of the container.
  screen->Layout(false);
  // The screen is the root: nothing above sizes it, so it takes its content's height (its
  // stretched bottom) and the menu's width.
  const float contentWidth = std::fmax(kMenuMinimumWidth, widthNeeded);
  screen->SetBounds(ZCRect(0.0f, 0.0f, contentWidth, container->mBounds.GetBottom()));
  screen->Layout(false);

  ZCRect workArea(0.0f, 0.0f, 0.0f, 0.0f);
  GetMonitorWorkArea(workArea, inPoint);
  // An empty work area means none is known; the menu is then neither shortened nor moved.
  const bool hasWorkArea = workArea.GetWidth() > 0.0f && workArea.GetHeight() > 0.0f;
  // For a work area from 0 to 1040 the limit is 1008. The test below also wants more than the
  // height of both scroll buttons, so that some room is left between them.
  const float heightLimit = (workArea.GetBottom() - kMenuBottomMargin) - workArea.GetTop();
  if (hasWorkArea && heightLimit > 2.0f * kMenuScrollButtonHeight && screen->mHeight > heightLimit &&
      ZOUIScrollButton::sClass)
  {
    // The side rules read this field, so it is set before the next layout. The down button's
    // bottom is a full share of it, which makes the self-sizing screen come out at this same
    // height.
    screen->mHeight = heightLimit;
    ZOUIScrollButton* up = static_cast<ZOUIScrollButton*>(
        ZFCreateObject(ZOUIScrollButton::sClass, ZUID(), screen, nullptr, nullptr, 0));
    ZOUIScrollButton* down = static_cast<ZOUIScrollButton*>(
        ZFCreateObject(ZOUIScrollButton::sClass, ZUID(), screen, nullptr, nullptr, 0));
    for (ZOUIScrollButton* button : {up, down})
    {
      button->SetText(ZUString());
      button->mScrollOnHover = 1;
      button->mScrolledContainer = container;
    }
    // Direction 0 belongs to the button at the top and 1 to the one at the bottom.
    up->mScrollDirection = 0;
    up->mSideLayouts[EUIS_Left] = Side(0, 0.0f, nullptr, 0, false);
    up->mSideLayouts[EUIS_Top] = Side(0, 0.0f, nullptr, 0, false);
    up->mSideLayouts[EUIS_Right] = Side(0, 1.0f, nullptr, 0, false);
    up->mSideLayouts[EUIS_Bottom] = Side(1, kMenuScrollButtonHeight, nullptr, EUIS_Top, false);
    down->mScrollDirection = 1;
    down->mShouldFlipArrowTexture = 1;
    down->mSideLayouts[EUIS_Left] = Side(0, 0.0f, nullptr, 0, false);
    down->mSideLayouts[EUIS_Top] = Side(1, heightLimit - kMenuScrollButtonHeight, nullptr, EUIS_Top, false);
    down->mSideLayouts[EUIS_Right] = Side(0, 1.0f, nullptr, 0, false);
    down->mSideLayouts[EUIS_Bottom] = Side(0, 1.0f, nullptr, 0, false);
    screen->AddUIElement(up, -1);
    screen->AddUIElement(down, -1);
    // The container no longer stretches to its entries but is held between the buttons: with a
    // limit of 1008 it runs from 16 to 992. The buttons come later in the child list, which is
    // fine because the solver resolves an alignment target first.
    container->mSideLayouts[EUIS_Top] = Side(1, 0.0f, up, EUIS_Bottom, false);
    container->mSideLayouts[EUIS_Bottom] = Side(1, 0.0f, down, EUIS_Top, false);
    screen->Layout(false);
    container->Layout(true);
  }

  // Placement.
  ZCRect anchor = inAnchor;
  // Raises the menu so that the starting item lies at the anchor: item 3 of 10 in a menu 200 high
  // moves it up by 60.
  const float shift = static_cast<float>(inStartIndex) * screen->mHeight / static_cast<float>(ioItems.GetLength());
  anchor.GetTop() -= shift;
  anchor.GetBottom() -= shift;
  // The window is at least as wide as the anchor, the minimum and the widest entry. The size is
  // cut to whole units because the window is created with integer dimensions.
  const float width =
      std::trunc(std::fmax(std::fmax(anchor.GetWidth(), kMenuMinimumWidth), widthNeeded));
  const float height = std::trunc(screen->mHeight);
  float x = anchor.GetLeft();
  float y = anchor.GetTop();
  if (inParent)
  {
    const ZCVector2 parentPosition = WindowDesktopPosition(inParent);
    // A submenu opens beside its parent, and only its height on the desktop comes from the anchor.
    x = parentPosition.mX + inParent->mWidth;
    if (ZUPlatformWindow* grandparent = inParent->mParentWindow)
    {
      // If the parent itself was opened to the left of its own parent, the chain continues to the
      // left, so that a third level does not cover the first.
      if (WindowDesktopPosition(grandparent).mX > parentPosition.mX)
        x = parentPosition.mX - width;
    }
    else if (hasWorkArea && x + width + 1.0f > workArea.GetRight())
    {
      // A first submenu that would pass the right edge flips to the other side: with a parent at
      // 1700, a parent width of 150 and a menu width of 200, x goes from 1850 to 1500 in an area
      // ending at 1920.
      x = parentPosition.mX - width;
    }
  }
  if (hasWorkArea)
  {
    // The right and bottom limits are applied last and win if the menu does not fit. One unit is
    // kept free: 200 wide in an area ending at 1920 gives at most 1719.
    if (x < workArea.GetLeft())
      x = workArea.GetLeft();
    if (x > workArea.GetRight() - (width + 1.0f))
      x = workArea.GetRight() - (width + 1.0f);
    if (y < workArea.GetTop())
      y = workArea.GetTop();
    if (y > workArea.GetBottom() - (height + 1.0f))
      y = workArea.GetBottom() - (height + 1.0f);
  }

  ZUPlatformWindow* window =
      CreateMenuWindow(ZCRect(x, y, x + width, y + height), static_cast<int32>(width), static_cast<int32>(height));
  if (!window)
    return nullptr;
  window->PushScreen(screen);
  // The link upward lets the next submenu find its grandparent when it picks a side.
  window->mParentWindow = inParent;
  if (inParent)
    inParent->mChildWindows.Append(window);
  // Null if the owner is not an element. OpenMenu compares it with the button to learn whose menu
  // is open.
  window->mPopUpSourceElement = AsElement(inOwner);
  // The starting point from which the entries measure pointer movement.
  gLastPopupMousePosition = inPoint;
  return window;
}

// ---------------------------------------------------------------------------------------------
// Entries.
// ---------------------------------------------------------------------------------------------

ZOUIPopupMenuItem::ZOUIPopupMenuItem()
{
  mUserFunction = nullptr;
  mTargetEventHandler = nullptr;
  mSubMenuWindow = nullptr;
  mIconTexture = nullptr;
}

// Forgets the pointer once the window is gone. The other methods reach the submenu through this
// call, so they get either null or a window that the manager still lists.
ZUPlatformWindow* ZOUIPopupMenuItem::GetLiveSubMenuWindow()
{
  if (mSubMenuWindow && !ZFIsLiveWindow(mSubMenuWindow))
    mSubMenuWindow = nullptr;
  return mSubMenuWindow;
}

ZCDrawStateInfo* ZOUIPopupMenuItem::GetDrawStateInfo()
{
  return FindDrawStateInfoWithSkinSet(mSkinRef ? &mSkinRef->mPopupMenuItemDrawStateInfos : nullptr);
}

void ZOUIPopupMenuItem::ApplySkin()
{
  if (mSkinRef)
    CopySkinSet(mSkinRef->mPopupMenuItemDrawStateInfos);
}

// Closes what was opened from inside this entry's submenu but leaves the submenu window itself to
// the caller, which flags it separately.
void ZOUIPopupMenuItem::CloseSubMenus()
{
  ZUPlatformWindow* subMenu = GetLiveSubMenuWindow();
  if (!subMenu)
    return;
  // The entries sit one level down, in the container that ShowPopupMenu puts on the screen;
  // children that are not containers, such as the scroll buttons, yield no entries.
  ZOUIScreen* bottom = subMenu->GetBottomScreen();
  if (!bottom)
    return;
  for (ZOUIElement* child : bottom->mUIElements)
  {
    ZOUIContainer* container = child ? child->AsContainer() : nullptr;
    ForEachEntry(container,
                 [](ZOUIPopupMenuItem* inEntry)
                 {
                   ZUPlatformWindow* open = inEntry->GetLiveSubMenuWindow();
                   if (!open)
                     return;
                   // Goes down first, so the deepest windows are flagged before their parents.
                   // Windows are only asked to close here, not destroyed, so the element lists
                   // being walked stay valid.
                   inEntry->CloseSubMenus();
                   open->mIsCloseRequested = 1;
                   inEntry->mSubMenuWindow = nullptr;
                 });
  }
}

// Asks for the command's state in a fixed order: the handler of the entry's own screen, then the
// target, then the engine. The first to answer ends the search. The questions start from the
// current flags, which therefore stay as they are if nobody changes them.
void ZOUIPopupMenuItem::UpdateCommandState()
{
  bool checked = mIsChecked != 0;
  bool disabled = mIsDisabled != 0;
  bool answered = false;
  ZOUIScreen* screen = GetScreen();
  if (screen && screen->mEventHandler)
    answered = screen->mEventHandler->GetCommandState(mToExecute, checked, disabled);
  if (!answered)
  {
    ZOUIEventHandler* handler = AsEventHandler(mTargetEventHandler);
    if (!handler)
    {
      // A target that is an element rather than a handler, such as a menu button, is represented
      // by the handler of its screen.
      ZOUIElement* element = AsElement(mTargetEventHandler);
      ZOUIScreen* targetScreen = element ? element->GetScreen() : nullptr;
      handler = targetScreen ? targetScreen->mEventHandler : nullptr;
    }
    if (handler)
      answered = handler->GetCommandState(mToExecute, checked, disabled);
  }
  if (!answered)
    gUIEngineObjectHooks.mGetCommandState(mToExecute, checked, disabled);
  mIsChecked = checked ? 1 : 0;
  mIsDisabled = disabled ? 1 : 0;
}

void ZOUIPopupMenuItem::Draw(ZU2DDrawer* inDrawer)
{
  const float column = std::fmin(mHeight, gUIEngineObjectHooks.mGetMenuNubbinSize());
  // The colour of the first draw state is used for the separator line and the disabled look, so
  // the entry needs at least one state.
  ZCDrawStateInfo& first = mDrawStateInfos.mDrawStateInfos[0];
  if (mIsSeparator)
  {
    ZCDrawStateInfo* state = GetDrawStateInfo();
    ZOFont* font = state ? state->mTextFont : nullptr;
    // The base draw is wanted for the background only, so the font is taken away for its duration
    // and put back afterwards.
    if (state)
      state->mTextFont = nullptr;
    ZOUIElement::Draw(inDrawer);
    if (state)
      state->mTextFont = font;
    inDrawer->SetColor(first.mTextColor);
    const float middle = mHeight / 2.0f;
    inDrawer->DrawLine(ZCVector2(column, middle), ZCVector2(mWidth - 1.0f, middle), 2);
    return;
  }
  // Refreshed before anything is drawn, so the check mark and the disabled colour match the
  // command's present state.
  if (mToExecute.GetStringLength() != 0)
    UpdateCommandState();
  const ZCRect square(0.0f, 0.0f, column, column);
  const ZCRect noMask(0.0f, 0.0f, 0.0f, 0.0f);
  inDrawer->SetColor(ZCByteColor(255, 255, 255, 255));
  if (mIconTexture)
    inDrawer->DrawTexturedRect(square, 0.0f, 0.0f, 1.0f, 1.0f, mIconTexture, 0, nullptr, noMask);
  ZOTexture* check = gUIEngineObjectHooks.mGetMenuCheckTexture();
  // Uses the same square as the icon and comes second, so a check mark lies on top of the icon.
  if (mIsChecked && check)
    inDrawer->DrawTexturedRect(square, 0.0f, 0.0f, 1.0f, 1.0f, check, 0, nullptr, noMask);
  const ZCVector2 origin = inDrawer->mOrigin;
  // Moves the base drawing right by one column so that the text clears the icon.
  inDrawer->mOrigin.mX += column;
  const ZCByteColor textColor = first.mTextColor;
  if (mIsDisabled)
  {
    // Lightens the text, stopping at 255: black turns into 191 in each channel, and 100 becomes
    // 255.
    first.mTextColor.mR = ZFSaturatingAddByte(first.mTextColor.mR, 191, 255);
    first.mTextColor.mG = ZFSaturatingAddByte(first.mTextColor.mG, 191, 255);
    first.mTextColor.mB = ZFSaturatingAddByte(first.mTextColor.mB, 191, 255);
  }
  ZOUIElement::Draw(inDrawer);
  // Put back every time, or a disabled entry would grow lighter with each frame.
  first.mTextColor = textColor;
  inDrawer->mOrigin = origin;
  ZOTexture* arrow = gUIEngineObjectHooks.mGetMenuRightArrowTexture();
  if (!mSubMenuItems.IsEmpty() && arrow)
  {
    inDrawer->SetColor(ZCByteColor(255, 255, 255, 255));
    // The origin has been restored by now, so the arrow sits at the true right end of the entry.
    inDrawer->DrawTexturedRect(ZCRect(mWidth - column, 0.0f, mWidth, column), 0.0f, 0.0f, 1.0f, 1.0f, arrow, 2,
                               nullptr, noMask);
  }
}

bool ZOUIPopupMenuItem::HandleInput(int32 inController, int32 inCode, int32 inKind, float)
{
  // A disabled entry still takes the input, so that it does not reach anything behind it, but does
  // nothing with it.
  if (mIsDisabled)
    return true;
  ZOUIScreen* screen = GetScreen();
  // Fetched before the callback runs. Afterwards only the pointer is compared with the live
  // windows, as the callback may have closed this one.
  ZUPlatformWindow* window = screen ? screen->GetWindow() : nullptr;
  const bool hasCommand = mToExecute.GetStringLength() != 0;
  if (inCode == kUICodeLeftButton && inKind == EUIK_Release && (mUserFunction || hasCommand))
  {
    // A callback takes precedence over the command, and a command is offered to the owner's
    // handler before the engine gets it.
    if (mUserFunction)
    {
      mUserFunction(mTargetEventHandler, this, inController);
    }
    else
    {
      ZOUIEventHandler* handler = AsEventHandler(mTargetEventHandler);
      if (!handler || !handler->HandleCommand(this, mToExecute))
        gUIEngineHooks.mExecuteCommand(mToExecute.GetCString());
    }
    // The callback may have closed windows itself; the chain is only flagged here.
    if (ZFIsLiveWindow(window))
      ClosePopUpChain(window);
    return true;
  }
  // Covers three consecutive button codes starting with the left one.
  const bool isButtonPress = inKind == EUIK_Press && inCode >= kUICodeLeftButton && inCode <= kUICodeLeftButton + 2;
  if ((inCode == kUICodeLeftButton && inKind == EUIK_Release) || isButtonPress)
  {
    // For an entry that has nothing to run, or on a mere press, the open submenu is shown again.
    if (ZUPlatformWindow* subMenu = GetLiveSubMenuWindow())
      subMenu->Show(true);
  }
  return true;
}

bool ZOUIPopupMenuItem::HandleAnalogInput(int32, int32 inCode, int32, float)
{
  if (inCode != kUICodePointerMove)
    return false;
  ZOUIScreen* screen = GetScreen();
  ZUPlatformWindow* window = screen ? screen->GetWindow() : nullptr;
  if (!window || !gWindowManager)
    return false;
  const ZCVector2 pointer = window->GetMousePosition();
  // Adds the distance on both axes, each cut to whole units: from (10, 5) to (13.6, 4) adds 3 + 1
  // = 4.
  mMouseMovedAmount += std::abs(static_cast<int32>(pointer.mX - gLastPopupMousePosition.mX)) +
                       std::abs(static_cast<int32>(pointer.mY - gLastPopupMousePosition.mY));
  gLastPopupMousePosition = pointer;
  // With its own submenu already open there is nothing to switch, so repeated moves do not open it
  // again.
  if (GetLiveSubMenuWindow())
    return false;
  // Siblings are closed before the test for a disabled entry, so moving onto a disabled entry
  // still folds away a neighbour's submenu.
  ForEachEntry(mUIContainer,
               [this](ZOUIPopupMenuItem* inSibling)
               {
                 if (inSibling == this)
                   return;
                 ZUPlatformWindow* open = inSibling->GetLiveSubMenuWindow();
                 if (!open)
                   return;
                 inSibling->CloseSubMenus();
                 open->mIsCloseRequested = 1;
                 inSibling->mSubMenuWindow = nullptr;
               });
  if (mIsDisabled)
    return false;
  window->Show(true);
  if (mSubMenuItems.IsEmpty())
    return false;
  const ZCVector2 position = WindowDesktopPosition(window);
  const ZCRect bounds = GetAbsoluteBounds();
  const float x = position.mX + bounds.GetRight();
  const float y = position.mY + bounds.GetTop();
  // The anchor is a point at the entry's top right corner. Passing this window as the parent lets
  // ShowPopupMenu choose the side. If no window could be made, null is stored and the next move
  // tries again.
  mSubMenuWindow =
      gWindowManager->ShowPopupMenu(mClickLocation, ZCRect(x, y, x, y), mSubMenuItems, mTargetEventHandler, 0, window);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Menu button.
// ---------------------------------------------------------------------------------------------

void ZOUIPopupMenuButton::BindMenuItemCallbacks(ZCPopupMenuItem* ioItem)
{
  // Works through all nested levels. Entries without a command are left alone, since they only
  // lead to a further level or keep a callback of their own.
  for (ZCPopupMenuItem& sub : ioItem->mSubMenuItems)
  {
    if (sub.mToExecute.GetStringLength() != 0)
    {
      sub.mFunctionPtr = MenuButtonCallback;
      sub.mUserData = this;
    }
    BindMenuItemCallbacks(&sub);
  }
}

bool ZOUIPopupMenuButton::HandleInput(int32, int32 inCode, int32 inKind, float)
{
  // Opens on the press, not on the release; other input is reported as not handled.
  if (inCode == kUICodeLeftButton && inKind == EUIK_Press)
  {
    OpenMenu();
    return true;
  }
  return false;
}

bool ZOUIPopupMenuButton::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  ZOUIScreen* screen = GetScreen();
  // While some menu of this screen is open, moving onto another menu button switches to that
  // button's menu without a click. OpenMenu does nothing if the open menu is this button's own.
  if (screen && screen->mCurrentPopUpMenu)
    OpenMenu();
  return ZOUIElement::HandleAnalogInput(inController, inCode, inKind, inValue);
}

ZUPlatformWindow* ZOUIPopupMenuButton::ShowMenu()
{
  ZOUIScreen* screen = GetScreen();
  ZUPlatformWindow* window = screen ? screen->GetWindow() : nullptr;
  if (!window || !gWindowManager)
    return nullptr;
  const ZCRect bounds = GetAbsoluteBounds();
  const ZCVector2 position = WindowDesktopPosition(window);
  const float x = position.mX + bounds.GetLeft();
  const float y = position.mY + bounds.GetBottom();
  // Bound anew at each showing, so records added since the last time report back as well. A
  // top-level entry is bound if it has no submenu or has a command.
  for (ZCPopupMenuItem& item : mMenuItems)
  {
    if (item.mSubMenuItems.IsEmpty() || item.mToExecute.GetStringLength() != 0)
    {
      item.mFunctionPtr = MenuButtonCallback;
      item.mUserData = this;
    }
    BindMenuItemCallbacks(&item);
  }
  const ZCVector2 mouse = window->GetMousePosition();
  // The pointer in desktop coordinates, which ShowPopupMenu uses to find the monitor.
  const ZCVector2 point(position.mX + mouse.mX, position.mY + mouse.mY);
  // The anchor is a tiny square at the button's lower left corner, so the menu hangs below the
  // button and its width comes from its entries. A remembered index shifts the menu so that this
  // entry lies at the anchor.
  return gWindowManager->ShowPopupMenu(point, ZCRect(x, y, x + 2.0f, y + 2.0f), mMenuItems, this,
                                       mStartAtLastSelectedIndex ? mLastSelectedIndex : 0, nullptr);
}

void ZOUIPopupMenuButton::OpenMenu()
{
  ZOUIScreen* screen = GetScreen();
  if (!screen)
    return;
  if (ZUPlatformWindow* open = screen->mCurrentPopUpMenu)
  {
    // Liveness is tested before the window is read, since mCurrentPopUpMenu may point to one that
    // is gone. This button's own open menu is left as it is.
    if (ZFIsLiveWindow(open) && open->mPopUpSourceElement == this)
      return;
    // A live menu of another source is flagged for closing with its submenus; a dead pointer is
    // simply forgotten.
    if (ZFIsLiveWindow(open))
      MarkPopUpTreeForClose(open);
    screen->mCurrentPopUpMenu = nullptr;
  }
  // If no menu could be shown, mCurrentPopUpMenu stays null and the next press starts afresh.
  if (ZUPlatformWindow* window = ShowMenu())
    window->SetPopUpOwnerScreen(screen);
}

ZUPlatformWindow* ZOUIPopupMenuButton::OpenMenuWithFocus()
{
  // Unlike OpenMenu, this gives the button the focus and goes straight to ShowMenu, without
  // looking at a menu already open or setting the owner screen.
  if (ZOUIScreen* screen = GetScreen())
    screen->SetFocusedElement(this, false);
  return ShowMenu();
}
