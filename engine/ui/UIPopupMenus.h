// Pop-up menus: the editor's and the tools' menus. A menu is an array of ZCPopupMenuItem
// records; ShowPopupMenu (an operation of the window manager, defined here) builds a small
// screen of ZOUIPopupMenuItem entries in a container named "menuContainer", opens a borderless
// menu window for it and places the window at the anchor without leaving the work area.
// Choosing an entry runs its callback or its command, then closes the menu chain.
//
// Entries are one line high and one pixel apart; the icon column (check mark, icon) is the
// smaller of the line height plus one and the engine's mMenuNubbinSize; a menu is at least 150
// pixels and its anchor wide. A menu taller than the work area scrolls with two hover buttons.
// Without any work area (no monitor answers) menus are neither limited nor moved.
//
// Menu windows link parent and children (ClosePopUpChain, MarkPopUpTreeForClose). An entry's
// mSubMenuWindow is only a hint: the manager may delete a window at any render, so every use
// checks that the window still exists.
#pragma once

#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/ui/UIEngineFace.h"

class ZOTexture;

// Pointer position at the last menu opening or menu hover.
extern ZCVector2 gLastPopupMousePosition;

// mUserFunction, mSubMenuWindow: run-time pointers, never stored. mTargetEventHandler: the owner
// given to ShowPopupMenu (an event handler, an element or a menu button).
#define ZOUIPOPUPMENUITEM_MEMBERS(X)                                                         \
  X(Member, ZFUIMenuCallback, mUserFunction, ZREFL_PRIM(PtrMirror), 0x3)                    \
  X(Member, int32, mMouseMovedAmount, ZREFL_PRIM(Int), 0x0)                                 \
  X(Member, ZCVector2, mClickLocation, ZREFL_RECORD(ZCVector2), 0x0)                        \
  X(Member, ZOObject*, mTargetEventHandler, ZREFL_CLASS(ZOObject), 0x0)                     \
  X(Member, ZUArray<ZCPopupMenuItem>, mSubMenuItems, ZREFL_RECORD(ZCPopupMenuItem), 0x0)    \
  X(Member, ZUPlatformWindow*, mSubMenuWindow, ZREFL_PRIM(PtrMirror), 0x3)                  \
  X(Member, int32, mIsChecked, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, int32, mIsDisabled, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, int32, mIsSeparator, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZOTexture*, mIconTexture, ZREFL_CLASS(ZOObject), 0x0)

class ZOUIPopupMenuItem : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIPOPUPMENUITEM_MEMBERS)

  ZOUIPopupMenuItem();

  void Draw(ZU2DDrawer* inDrawer) override;
  // Every event is consumed: a menu never lets input through to what lies under it.
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  // Hover: closes the siblings' sub-menus and opens this entry's.
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  ZCDrawStateInfo* GetDrawStateInfo() override;
  void ApplySkin() override;
  // Closes the sub-menus of the entries of the open sub-menu, deepest first.
  virtual void CloseSubMenus();

  // Asks the screen's handler, the target, then the engine object for checked and disabled.
  void UpdateCommandState();
  // mSubMenuWindow when the manager still has it, else null (and the stale pointer cleared).
  ZUPlatformWindow* GetLiveSubMenuWindow();

  ZREFL_REFLECTED_CLASS(ZOUIPopupMenuItem)
};

#define ZOUIPOPUPMENUBUTTON_MEMBERS(X)                                                 \
  X(Member, ZUArray<ZCPopupMenuItem>, mMenuItems, ZREFL_RECORD(ZCPopupMenuItem), 0x0) \
  X(Member, int32, mLastSelectedIndex, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mStartAtLastSelectedIndex, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, int32, mShouldTakeTitleOfLastSelectedItem, ZREFL_PRIM(Bool), 0x0)

// A button that drops its menu down from its bottom edge.
class ZOUIPopupMenuButton : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIPOPUPMENUBUTTON_MEMBERS)

  void BindMenuItemCallbacks(ZCPopupMenuItem* ioItem) override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;

  void OpenMenu();
  ZUPlatformWindow* OpenMenuWithFocus();

  ZREFL_REFLECTED_CLASS(ZOUIPopupMenuButton)

private:
  ZUPlatformWindow* ShowMenu();
};

// " (Ctrl+Alt+Shift+Key)" for an entry with a shortcut key, else empty.
ZUString ZFPopupMenuShortcutSuffix(const ZCPopupMenuItem& inItem);
// A recent-sector name that may reach the sector loader: a container name, never a path.
bool ZFIsRecentSectorName(const ZUString& inName);
// True when the manager still has the window.
bool ZFIsLiveWindow(const ZUPlatformWindow* inWindow);
