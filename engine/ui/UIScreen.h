// The screen: the root container a render view stacks. It keeps the pointer and keyboard focus
// of its tree, its event handler, the editor's shortcuts, and routes every input event its
// window hands it down a fixed chain (focused elements, event handler, Tab and directional
// focus, the wheel, trigger bubbling, back, editor shortcuts), stopping at the first consumer.
//
// What the screen needs of the engine object (floor 4) goes through gUIEngineHooks, which the
// engine core sets at start-up (engine/core/UIEngineHooks.cpp); tests swap it.
#pragma once

#include "engine/ui/UIElements.h"

class ZOUIEventHandler;
class ZOBrain;

// Editor shortcut: key code, modifiers (the menu key is Alt) and the command.
#define ZCSHORTCUT_MEMBERS(X)                                  \
  X(Member, int32, mKeyCode, ZREFL_PRIM(Int), 0x0)                \
  X(Member, int32, mWithShiftKey, ZREFL_PRIM(Bool), 0x0)          \
  X(Member, int32, mWithControlKey, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, int32, mWithMenuKey, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, ZUString, mToExecute, ZREFL_PRIM(String), 0x0)

struct ZCShortcut
{
  ZREFL_DECLARE_MEMBERS(ZCSHORTCUT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCShortcut)
};

// The screen. mSpriteInstanceData, mRenderView, mCurrentPopUpMenu: run-time pointers, never
// stored. mVGSprite and the button sounds are read by the vector graphics.
#define ZOUISCREEN_MEMBERS(X)                                                          \
  X(Member, int32, mArrowCursorForScreen, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, int32, mHackEnableAAByForcingOffDistortion, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, int32, mShouldShowCursor, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, int32, mIsLoadingScreen, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, void*, mSpriteInstanceData, ZREFL_PRIM(PtrMirror), 0x3)                       \
  X(Member, ZUArray<ZCShortcut>, mShortcuts, ZREFL_RECORD(ZCShortcut), 0x0)               \
  X(Member, int32, mIsAlwaysVisible, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, int32, mCanPopSelfOffStack, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, int32, mShouldIgnoreFocusChangeButtons, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, int32, mSendAllInputToVG, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, int32, mShouldCaptureMouse, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, int32, mAllowInputFromAnyController, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZOClass*, mEventHandlerClass, ZREFL_CLASS(ZOClass), 0x0)                      \
  X(Member, ZOObject*, mVGSprite, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mVGButtonHilightSound, ZREFL_CLASS(ZOObject), 0x0)                 \
  X(Member, ZOObject*, mVGButtonPushedSound, ZREFL_CLASS(ZOObject), 0x0)                  \
  X(Member, ZOObject*, mVGBackButtonPushedSound, ZREFL_CLASS(ZOObject), 0x0)              \
  X(Member, int32, mDrawVGBeforeUI, ZREFL_PRIM(Bool), 0x0)                                \
  X(Member, int32, mShouldMaintainVGAspectRatio, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZURenderView*, mRenderView, ZREFL_PRIM(PtrMirror), 0x3)                       \
  X(Member, ZOUIEventHandler*, mEventHandler, ZREFL_CLASS(ZOObject), 0x0)                 \
  X(Member, ZOUIElement*, mFocusedElement, ZREFL_CLASS(ZOUIElement), 0x0)                 \
  X(Member, ZOUIElement*, mKeyboardFocusedElement, ZREFL_CLASS(ZOUIElement), 0x0)         \
  X(Member, int32, mIsMouseDragCaptured, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, int32, mIsButtonTracking, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, ZUPlatformWindow*, mCurrentPopUpMenu, ZREFL_PRIM(PtrMirror), 0x3)             \
  X(Member, float, mSlowMoMultiplier, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZCRect, mMouseConfineRect, ZREFL_RECORD(ZCRect), 0x0)

class ZOUIScreen : public ZOUIContainer
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISCREEN_MEMBERS)

  void PostLoad() override;
  void Tick() override;
  void Draw(ZU2DDrawer* inDrawer) override;
  bool ConsumesDoubleClick() override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  void OnBecameTopScreen() override;
  void SetIsInEditMode(bool inIsInEditMode) override;
  void OnPushedOnStack(ZURenderView* inView) override;
  void Layout(bool inClampScroll) override;
  // The render view took the screen off its stack (inPopped: popped rather than replaced).
  virtual void OnRemovedFromView(ZURenderView* inView, bool inPopped);

  int32 ExecuteCommand(ZOUIElement* inElement, const ZUString& inCommand);
  void SetFocusedElement(ZOUIElement* inElement, bool inKeyboard);
  void MoveFocus(bool inKeyboard, ZOClass* inClassFilter, int32 inDirection);
  bool MoveFocusInDirection(int32 inController, int32 inCode);
  void SetMouseDragCaptured(bool inCaptured);
  bool HandleShortcut(int32 inKeyCode);
  void ClearShortcuts() { mShortcuts.Clear(); }
  void CollectShortcuts(ZOUIElement* inElement);
  void RegisterElementShortcut(ZOUIElement* inElement);
  void RegisterMenuItemShortcut(const ZCPopupMenuItem& inItem);
  void UnregisterElementShortcut(ZOUIElement* inElement);
  void CreateEventHandler();
  // Makes the root instance of mVGSprite (deleting the previous one), stopped in edit mode.
  void RecreateSpriteInstanceData();
  void DeleteSpriteInstanceData();
  void OnMemberVarChanged(const ZChar* inPath) override;
  void Delete() override;
  void OnPopupClosed(ZUPlatformWindow* inWindow);
  void SetCurrentPopUpMenu(ZUPlatformWindow* inWindow) { mCurrentPopUpMenu = inWindow; }
  void ReapplyMouseConfinement();
  // Gives the elements this popped copy shares with its template back to the template.
  void ReturnSharedElements();
  void ConfineMouseToRect(const ZCRect& inRect);
  // The window the screen is stacked on, or null.
  ZUPlatformWindow* GetWindow();
  // The window's pointer position in client pixels (the origin without a window).
  ZCVector2 GetMousePosition();

  // Makes the tree safe to walk: each element at most once, no deeper than kUIMaxTreeDepth;
  // a child that repeats an element or passes the depth is dropped with one log line, and
  // every child's mUIContainer is set to its container. Run on every push.
  void SanitizeTree();

  ZREFL_REFLECTED_CLASS(ZOUIScreen)
};

// The display name of an input code ("" for codes without one).
ZUString ZFGetKeyName(int32 inCode);

// What the tree needs of the engine object and the players (floor 4 sets them at start-up).
struct ZCUIEngineHooks
{
  // The engine object runs a console command; its result.
  int32 (*mExecuteCommand)(const ZChar* inCommand);
  // The engine object's mShouldDrawVectorGraphics.
  bool (*mShouldDrawVectorGraphics)();
  // The engine object hears that an element changed ("motion", "rotation").
  void (*mNotifyObjectChanged)(ZOObject* inObject, const ZChar* inWhat);
  // The local player brain of a controller (null when none).
  ZOObject* (*mGetLocalBrain)(int32 inController);
  // Makes the controller the playing controller: the universe's only local brain takes it, the
  // profile manager's active controller follows; answers that brain (null when none).
  ZOObject* (*mMakePlayingController)(int32 inController);
};
extern ZCUIEngineHooks gUIEngineHooks;
extern const ZCUIEngineHooks kDefaultUIEngineHooks;

// What a screen's tick and input do before the tree's own handling; tests replace them to watch
// which screens a window ticks and to consume events. The defaults do nothing and consume nothing.
struct ZCUIScreenHooks
{
  void (*mTick)(ZOUIScreen* inScreen);
  bool (*mHandleInput)(ZOUIScreen* inScreen, int32 inController, int32 inCode, int32 inEventType,
                       float inValue);
  bool (*mHandleAnalogInput)(ZOUIScreen* inScreen, int32 inController, int32 inCode, int32 inEventType,
                             float inValue);
};
extern ZCUIScreenHooks gUIScreenHooks;
extern const ZCUIScreenHooks kDefaultUIScreenHooks;
