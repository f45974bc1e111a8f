// The user-interface element tree: ZOUIElement (a rectangle in its container's content space,
// six skinnable draw states, text, a command, a shortcut, a tooltip and its own script pieces)
// and ZOUIContainer (ordered children drawn inside it, scrolled, clipped, laid out, hit-tested
// and searched for focus). The screen, the root of a tree, is in UIScreen.h; the layout
// managers in UILayoutManagers.h; labels, buttons and the progress bar in UILabels.h.
//
// Coordinates: an element's mBounds are in the content space of mUIContainer, whose top-left is
// (0, 0) and whose children move by minus its mScrollOffset. Rotations are stored in degrees and
// handed to the drawer in angle units (65536 per turn, degrees x 182.04444885253906, truncated);
// a converted angle of 0 takes the unrotated paths.
//
// Trees come from container files, so a container may list itself among its descendants or
// list a child twice. Pushing a screen (UIScreen.cpp) walks the tree once and drops such
// entries; the walks below also carry a depth limit so that a tree never pushed (a template,
// a fuzzed file) cannot make them run forever.
#pragma once

#include "engine/render/2DDrawer.h"
#include "engine/script/Strudel.h"
#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOUIContainer;
class ZOUIElement;
class ZOUIScreen;
class ZOTexture;
class ZU2DDrawer;
class ZURenderView;
class ZUPlatformWindow;
class ZUTextExpanderNode;

// Sides of an element, the index into mSideLayouts.
enum EUISide
{
  EUIS_Left = 0,
  EUIS_Top = 1,
  EUIS_Right = 2,
  EUIS_Bottom = 3,
};

// Element state bits (mCurStateFlags). Keyboard focus never takes part in choosing a draw state.
enum EUIStateFlags
{
  EUISF_Focused = 1,
  EUISF_Pressed = 2,
  EUISF_Extra = 4,
  EUISF_KeyboardFocused = 8,
};

// Input event kinds and the codes the tree interprets itself.
enum EUIInputKind
{
  EUIK_Press = 0,
  EUIK_Release = 1,
  EUIK_Repeat = 2,
  EUIK_Character = 3,
  EUIK_DoubleClick = 4,
};
constexpr int32 kUICodeEnter = 13;
constexpr int32 kUICodeEscape = 27;
constexpr int32 kUICodePadA = 1000;
constexpr int32 kUICodePadB = 1001;
constexpr int32 kUICodePointerMove = 2000;
constexpr int32 kUICodeLeftButton = 2001;
constexpr int32 kUICodeRightButton = 2002;
constexpr int32 kUICodeWheelUp = 2004;
constexpr int32 kUICodeWheelDown = 2005;
constexpr int32 kUICodeClick = 2006;

// Deepest tree the walks follow (a screen's tree is cut to it when pushed). Layout lays a
// self-sizing container out twice, unclamped then clamped, at every level, so a chain of them
// costs two to the power of its depth: menus nest a handful of levels, never this many.
constexpr int32 kUIMaxTreeDepth = 16;

// Degrees to the drawer's angle units, truncated.
int32 ZFUIDegreesToAngle(float inDegrees);

// The 2D helpers the tree uses on vectors and rectangles.
ZCVector2 ZFRotated(const ZCVector2& inV, float inCos, float inSin);
ZCVector2 ZFRotatedByAngle(const ZCVector2& inV, int32 inAngle);
ZCVector2 ZFRotatedAbout(const ZCVector2& inV, const ZCVector2& inCentre, int32 inAngle);
// Each component plus 0.5, truncated toward zero.
ZCVector2 ZFRound(const ZCVector2& inV);
ZCVector2 ZFRectCenter(const ZCRect& inRect);
bool ZFOverlapsVertically(const ZCRect& inA, const ZCRect& inB);
bool ZFOverlapsHorizontally(const ZCRect& inA, const ZCRect& inB);
bool ZFContainsRect(const ZCRect& inOuter, const ZCRect& inInner);
uint8 ZFSaturatingAddByte(uint8 inA, uint8 inB, uint8 inLimit);
// Edges inclusive.
bool ZFRectHasPoint(const ZCRect& inRect, const ZCVector2& inPoint);
ZCRect ZFMovedRect(const ZCRect& inRect, float inX, float inY);
// The element with the identifier in the container's object tree, else the first one in its
// element tree (a stacked screen may share its template's elements); null when none.
ZOUIElement* ZFFindElementByID(ZOUIContainer* inContainer, const ZUID& inID);
// Whether the user may work an element: always outside the editor; in the editor only on a
// screen that exists and is not being edited.
bool IsEditable(ZOUIElement* inElement);

// Placement of one side: mMethod 0 a fraction of the container's extent, 1 pixels, 2 a fraction
// of the alignment element's extent; measured from mAlignmentSide of mAlignmentElement (null:
// the container's origin). mShouldStretch: the side follows the element's content. The data
// declares the record before the element class, so the reference registers as a plain object.
#define ZCSIDELAYOUT_MEMBERS(X)                                       \
  X(Member, int32, mMethod, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, float, mNumber, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZOUIElement*, mAlignmentElement, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, int32, mAlignmentSide, ZREFL_PRIM(Int), 0x0)                 \
  X(Member, int32, mShouldStretch, ZREFL_PRIM(Bool), 0x0)

struct ZCSideLayout
{
  ZREFL_DECLARE_MEMBERS(ZCSIDELAYOUT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCSideLayout)
};

// One entry of a pop-up menu (data only here: UIPopupMenus.cpp shows the menus).
// mFunctionPtr (callback run instead of the command) and mUserData are run-time slots.
typedef void (*ZFUIMenuCallback)(void* inTarget, ZOUIElement* inMenuEntry, int32 inController);

#define ZCPOPUPMENUITEM_MEMBERS(X)                                                          \
  X(Member, ZUString, mText, ZREFL_PRIM(String), 0x0)                                          \
  X(Member, ZUString, mToExecute, ZREFL_PRIM(String), 0x0)                                     \
  X(Member, int32, mIsShortcutWithShift, ZREFL_PRIM(Bool), 0x0)                                \
  X(Member, int32, mIsShortcutWithControl, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, int32, mIsShortcutWithAlt, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, int32, mShortcutKey, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZCByteColor, mTextColor, ZREFL_RECORD(ZCByteColor), 0x0)                           \
  X(Member, ZUArray<ZCPopupMenuItem>, mSubMenuItems, ZREFL_RECORD(ZCPopupMenuItem), 0x0)       \
  X(Member, int32, mIsChecked, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, int32, mIsDisabled, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, int32, mIsSeparator, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZOTexture*, mIconTexture, ZREFL_CLASS(ZOObject), 0x0)                              \
  X(Member, ZFUIMenuCallback, mFunctionPtr, ZREFL_PRIM(PtrMirror), 0x3)                        \
  X(Member, void*, mUserData, ZREFL_PRIM(PtrMirror), 0x3)

struct ZCPopupMenuItem
{
  ZREFL_DECLARE_MEMBERS(ZCPOPUPMENUITEM_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCPopupMenuItem)
};

// The element. Member values come from the class template or the container file; the
// constructor only leaves texts, arrays and pointers empty.
// mTextNode: the parsed mTextData (owned, not stored). mUserData: a free run-time slot.
// mTooltipRect: the rectangle last given to the window. mLayoutStage: 0 not placed, 1 being
// placed, 2 placed (layout managers). mOriginalScreen: the template a stacked screen copies.
#define ZOUIELEMENT_MEMBERS(X)                                                                    \
  X(Member, ZCDrawStateInfos, mDrawStateInfos, ZREFL_RECORD(ZCDrawStateInfos), 0x0)                  \
  X(Member, ZOSkinReference*, mSkinRef, ZREFL_CLASS(ZOSkinReference), 0x0)                           \
  X(Member, ZOUIContainer*, mUIContainer, ZREFL_CLASS(ZOObject), 0x0)                                \
  X(Member, int32, mIsCollapsed, ZREFL_PRIM(Bool), 0x0)                                              \
  X(Member, int32, mAcceptsFocus, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, int32, mIgnoreWhenRolledOver, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, int32, mShouldBeButtonTracked, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mAcceptsKeyboardFocus, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, int32, mUseEventHandlerForInput, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, int32, mUseEventHandlerForAnalogInput, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZCVector2, mSuggestedScrollIncrement, ZREFL_RECORD(ZCVector2), 0x0)                      \
  X(Member, int32, mIsVisible, ZREFL_PRIM(Bool), 0x0)                                                \
  X(Member, void*, mUserData, ZREFL_PRIM(PtrMirror), 0x3)                                            \
  X(Member, ZCSideLayout[4], mSideLayouts, ZREFL_RECORD(ZCSideLayout), 0x0)                          \
  X(Member, ZUString, mTextData, ZREFL_PRIM(String), 0x0)                                            \
  X(Member, ZUTextExpanderNode*, mTextNode, ZREFL_PRIM(PtrMirror), 0x3)                              \
  X(Member, ZUString, mToExecute, ZREFL_PRIM(String), 0x0)                                           \
  X(Member, int32, mIsShortcutWithShift, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, int32, mIsShortcutWithControl, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mIsShortcutWithAlt, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, int32, mShortcutKey, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, int32, mShouldSetScrollIncToLineHeight, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, ZUArray<ZOStrudelPiece*>, mStrudelPieces, ZREFL_CLASS(ZOStrudelPiece), 0x0)              \
  X(Member, ZCStrudelEnvironment, mStrudelEnv, ZREFL_RECORD(ZCStrudelEnvironment), 0x0)              \
  X(Member, ZOUIScreen*, mOriginalScreen, ZREFL_CLASS(ZOObject), 0x0)                                \
  X(Member, ZUString, mTooltipText, ZREFL_PRIM(String), 0x0)                                         \
  X(Member, float, mRotationDegrees, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, int32, mUseRightClickPopUpMenu, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, ZUArray<ZCPopupMenuItem>, mRightClickPopUpMenuItems, ZREFL_RECORD(ZCPopupMenuItem), 0x0) \
  X(Member, float, mStereoscopicDepth, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZCRect, mTooltipRect, ZREFL_RECORD(ZCRect), 0x0)                                         \
  X(Member, int32, mCurStateFlags, ZREFL_PRIM(Int), 0x0)                                             \
  X(Member, ZCRect, mBounds, ZREFL_RECORD(ZCRect), 0x0)                                              \
  X(Member, float, mWidth, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, float, mHeight, ZREFL_PRIM(Float), 0x0)                                                  \
  X(Member, int32, mLayoutStage, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, int32, mIsInEditMode, ZREFL_PRIM(Bool), 0x0)

class ZOUIElement : public ZOSustainedOperationTargetObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIELEMENT_MEMBERS)

  ZOUIElement();

  virtual void SetIsGarbage(bool inIsGarbage);
  // Ticks the sustained operations of the element's environment.
  virtual void Tick();
  // Background, border and text of the current draw state, about the element's centre.
  virtual void Draw(ZU2DDrawer* inDrawer);
  virtual ZOUIContainer* AsContainer() { return nullptr; }
  virtual bool ConsumesDoubleClick();
  virtual void BindMenuItemCallbacks(ZCPopupMenuItem* ioItem);
  // Binds the menu's callbacks and opens it; false when nothing opened.
  virtual bool ShowRightClickPopUpMenu();
  virtual void OnContainerCollapsed(bool inIsCollapsed) { (void)inIsCollapsed; }
  virtual void OnGainFocus(ZOUIElement* inPrevious, bool inKeyboard);
  virtual void RemoveTooltip();
  virtual void OnLoseFocus(ZOUIElement* inNext, bool inKeyboard);
  // Button and key events; true when consumed.
  virtual bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue);
  // Pointer and analog events; true when consumed.
  virtual bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue);
  virtual void SetBounds(const ZCRect& inBounds);
  // Keeps each side's mNumber in step with the current mBounds.
  virtual void CaptureSideLayouts();
  // Drops alignment elements that are garbage or outside the element's container.
  virtual void ValidateAlignmentElements();
  virtual void AddTooltip();
  virtual void OnRemovedFromScreen() { RemoveTooltip(); }
  virtual void SetBoundsFromScreenRect(const ZCRect& inRect);
  virtual ZCRect GetBoundsInScreen();
  virtual void OnBecameTopScreen() {}
  // Stores the rotation wrapped into 0..360.
  virtual void SetRotationDegrees(float inDegrees);
  // Stores the text and, unless the element keeps it raw, parses it for drawing.
  virtual void SetText(const ZUString& inText);
  virtual bool KeepsRawText() { return false; }
  virtual void NotifyMoved();
  virtual void NotifyRotated();
  virtual ZCDrawStateInfo* GetDrawStateInfo();
  // Copies the skin's set of the element's kind over its own states.
  virtual void ApplySkin();
  virtual ZUString GetText() { return mTextData; }
  virtual void SetIsInEditMode(bool inIsInEditMode) { mIsInEditMode = inIsInEditMode ? 1 : 0; }
  virtual void OnPushedOnStack(ZURenderView* inView);
  virtual void OnPoppedOffStack(ZURenderView* inView);

  void Delete() override;
  void OnMemberVarChanged(const ZChar* inPath) override;
  void PostCreate() override;
  void PostLoad() override;

  // The root up the mUIContainer chain when it is a screen, else null.
  ZOUIScreen* GetScreen();
  void SetStateFlags(int32 inBits) { mCurStateFlags |= inBits; }
  void ClearStateFlags(int32 inBits) { mCurStateFlags &= ~inBits; }
  bool IsAnyStateFlags(int32 inBits) const { return (mCurStateFlags & inBits) != 0; }
  bool CanTakeFocus(bool inKeyboard) const
  {
    return (inKeyboard ? mAcceptsKeyboardFocus : mAcceptsFocus) && mIsVisible;
  }
  void SetBackgroundForAllStates(ZOTexture* inTexture, float inU, float inV, float inUL, float inVL);
  void SetTextFontForAllStates(ZOFont* inFont);
  // Text measured in the current state's font; 0 without a state or a font.
  float GetTextWidth();
  float GetLineHeight();
  ZCRect GetAbsoluteBounds();
  void GetScreenCorners(ZCVector2 outCorners[4]);
  float GetTotalRotation();
  ZCVector2 ToContainerDirection(const ZCVector2& inV);
  // inPoint in the container's content space.
  bool ContainsPoint(const ZCVector2& inPoint);
  ZCVector2 GetLocalMousePosition();
  // Moves the drawer's origin to the element's centre and turns it; outLocal is the element's
  // rectangle about that centre.
  void BeginLocalDraw(ZU2DDrawer* ioDrawer, ZCRect& outLocal);
  void DrawBackground(ZU2DDrawer* ioDrawer, const ZCDrawStateInfo& inState, const ZCRect& inRect);
  void DrawBorder(ZU2DDrawer* ioDrawer, const ZCDrawStateInfo& inState, const ZCRect& inRect);
  // Plain text in the state's colour; with outSize only measures.
  void DrawText(ZU2DDrawer* ioDrawer, const ZCDrawStateInfo& inState, const ZCRect& inRect, const ZUString& inText,
                ZCVector2* outSize);
  void DrawTextNode(ZU2DDrawer* ioDrawer, const ZCDrawStateInfo& inState, const ZCRect& inRect);
  bool FireInputTriggers(int32 inController, int32 inCode, int32 inKind);
  bool SendClickTo(int32 inController, ZOUIElement* inOther);
  int32 ExecuteCommandViaScreen(const ZUString& inText);
  void FireCommanderTriggers(const ZUString& inText);
  void FireTriggersOfClass(ZOClass* inClass);
  void UpdateTooltipRect();
  // The element's own state search against a skin set (null: none).
  ZCDrawStateInfo* FindDrawStateInfoWithSkinSet(ZCDrawStateInfos* inSkinSet);
  void CopySkinSet(const ZCDrawStateInfos& inSkinSet);

  ZREFL_REFLECTED_CLASS(ZOUIElement)
};

// A recompressed texture's caption (name, class, size, compression, bytes) becomes the text of
// every live element whose first draw state shows it. Installed as the textures' hook at start-up.
void ZFSetTextureCaptionOnElements(ZOTexture* inTexture, const ZUString& inCaption);
void ZFInstallTextureCaptionHook();

// The state search: own set, then the skin set, loosening the flags step by step. Null when
// nothing matches.
ZCDrawStateInfo* ZFFindDrawStateInfo(ZCDrawStateInfos* inOwn, int32 inFlags, ZCDrawStateInfos* inSkin);

// The container. mFocusedElementIndex is stored only. mLayoutManagerClass: the class whose
// template lays the children out (null: none).
#define ZOUICONTAINER_MEMBERS(X)                                                 \
  X(Member, int32, mClipsElements, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, ZUArray<ZOUIElement*>, mUIElements, ZREFL_CLASS(ZOUIElement), 0x0)      \
  X(Member, int32, mFocusedElementIndex, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZOUIElement*, mScrollBar, ZREFL_CLASS(ZOUIElement), 0x0)                \
  X(Member, ZCVector2, mScrollOffset, ZREFL_RECORD(ZCVector2), 0x0)                 \
  X(Member, ZCVector2, mScrollIncrement, ZREFL_RECORD(ZCVector2), 0x0)              \
  X(Member, ZCVector2, mMaxScrollOffset, ZREFL_RECORD(ZCVector2), 0x0)              \
  X(Member, ZCVector2, mMaxScrollPadding, ZREFL_RECORD(ZCVector2), 0x0)             \
  X(Member, ZOClass*, mLayoutManagerClass, ZREFL_CLASS(ZOClass), 0x0)               \
  X(Member, int32, mCollapsedElementCount, ZREFL_PRIM(Int), 0x0)

class ZOUIContainer : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUICONTAINER_MEMBERS)

  void PostLoad() override;
  void SetIsGarbage(bool inIsGarbage) override;
  void Tick() override;
  void Draw(ZU2DDrawer* inDrawer) override;
  ZOUIContainer* AsContainer() override { return this; }
  void OnContainerCollapsed(bool inIsCollapsed) override;
  void RemoveTooltip() override;
  void OnRemovedFromScreen() override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  void ValidateAlignmentElements() override;
  void OnBecameTopScreen() override;
  void SetRotationDegrees(float inDegrees) override;
  ZCDrawStateInfo* GetDrawStateInfo() override;
  void SetIsInEditMode(bool inIsInEditMode) override;
  void OnPushedOnStack(ZURenderView* inView) override;
  void OnPoppedOffStack(ZURenderView* inView) override;

  virtual void OnBeforeDrawChild(int32 inIndex) { (void)inIndex; }
  // Lays the children out (through the layout manager), then computes the scroll extents.
  virtual void Layout(bool inClampScroll);

  int32 GetVisibleElementCount() const;
  // Inserts a child at inIndex (-1: at the end); the child must belong to this container.
  void AddUIElement(ZOUIElement* inUIElement, int32 inIndex);
  void RemoveUIElementAt(int32 inIndex);
  void RemoveUIElement(ZOUIElement* inUIElement);
  void RemoveAllUIElements();
  void RemoveCollapsedExtras();
  void CompactUIElements();
  void SetIsCollapsed(bool inIsCollapsed);
  void AddElementBelow(ZOUIElement* inUIElement, int32 inIndex, float inIndent);
  ZOUIContainer* CreateContainerBelow(int32 inIndex, float inIndent);
  void CollectElementsOfClass(ZOClass* inClass, ZUArray<ZOUIElement*>& outElements);
  ZOUIElement* FindStateFlaggedElement(bool inKeyboard);
  ZOUIElement* FindFirstFocusable(bool inKeyboard);
  ZOUIElement* FindNext(ZOUIElement* inStart, bool& ioStartPassed, bool inKeyboard, ZOClass* inClassFilter,
                        int32 inDirection);
  // inRect in this container's content space; direction 0 left, 1 up, 2 right, 3 down.
  void FindBestInDirection(ZOUIElement* inCurrent, const ZCRect& inRect, int32 inDirection, ZOUIElement*& ioBest,
                           float& ioBestScore);
  // inPoint in the container's own space (top-left (0, 0)); the container itself when no child
  // is under it.
  ZOUIElement* FindElementAtPoint(const ZCVector2& inPoint);
  void SetScrollOffset(const ZCVector2& inOffset);
  void ScrollBy(const ZCVector2& inDelta);
  void ScrollToShow(const ZCVector2& inPoint);
  void ClearState4OnDescendants();

  // The first mCollapsedElementCount children while collapsed (and there are that many), else all.
  int32 GetShownCount() const;
  // Scoring of a directional candidate against the current rectangle.
  static float ScoreInDirection(const ZCRect& inCandidate, const ZCRect& inCurrent, int32 inDirection);

  ZREFL_REFLECTED_CLASS(ZOUIContainer)

private:
  ZOUIElement* FindElementAtPointAt(const ZCVector2& inPoint, int32 inDepth);
  ZOUIElement* FindFirstFocusableAt(bool inKeyboard, int32 inDepth);
  ZOUIElement* FindNextAt(ZOUIElement* inStart, bool& ioStartPassed, bool inKeyboard, ZOClass* inClassFilter,
                          int32 inDirection, int32 inDepth);
  void FindBestInDirectionAt(ZOUIElement* inCurrent, const ZCRect& inRect, int32 inDirection, ZOUIElement*& ioBest,
                             float& ioBestScore, int32 inDepth);
};

// ---- The triggers the tree fires ----

// Fires for an event listed in mHandleableInputs (pairs of code and kind; 3004 and 3005 count
// as 1000 and 1001). mShouldMarkAsPlayingController: the controller becomes the playing one.
#define ZCHANDLEABLEINPUT_MEMBERS(X)            \
  X(Member, int32, mCode, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mEventType, ZREFL_PRIM(Int), 0x0)

struct ZCHandleableInput
{
  ZREFL_DECLARE_MEMBERS(ZCHANDLEABLEINPUT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCHandleableInput)
};

#define ZOSTHANDLEINPUT_MEMBERS(X)                                                                  \
  X(Member, ZUArray<ZCHandleableInput>, mHandleableInputs, ZREFL_RECORD(ZCHandleableInput), 0x0)      \
  X(Member, int32, mShouldMarkAsPlayingController, ZREFL_PRIM(Bool), 0x0)

class ZOSTHandleInput : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTHANDLEINPUT_MEMBERS)
  ZOSTHandleInput() : mShouldMarkAsPlayingController(0) {}
  bool CanHandleInput(int32 inCode, int32 inKind) const;
  ZREFL_REFLECTED_CLASS(ZOSTHandleInput)
};

#define ZOSTCLICKED_MEMBERS(X)
class ZOSTClicked : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTClicked)
};

#define ZOSTFOCUSCHANGED_MEMBERS(X)
class ZOSTFocusChanged : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTFocusChanged)
};

#define ZOSTUIPUSHEDONSTACK_MEMBERS(X)
class ZOSTUIPushedOnStack : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTUIPushedOnStack)
};

#define ZOSTUIPOPPEDOFFSTACK_MEMBERS(X)
class ZOSTUIPoppedOffStack : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTUIPoppedOffStack)
};

// Class-template defaults of every element class: shown, no rotation; a screen's graphic runs at
// normal speed.
void ZFSetUIElementDefaults(ZOObject* ioTemplate);

// The controller that screens listen to unless they accept any controller.
extern int32 gPlayingControllerIndex;

// The tree's header brings the whole family: the screen and the small element classes.
#include "engine/ui/UILabels.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UITextEdit.h"
