// The user-interface element tree as far as the window layer and the engine core use it:
// ZOUIElement -> ZOUIContainer -> ZOUIScreen with the members those layers read and write.
// The elements' own behaviour (drawing, layout, focus, vector graphics, scripts) comes with the
// user interface; until then every operation here is a no-op that answers "not consumed".
//
// Screens' per-frame tick and input are reached through gUIScreenHooks, a named stand-in that
// tests replace to watch which screens a window ticks and to consume events.
#pragma once

#include "engine/script/Strudel.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOUIContainer;
class ZOUIElement;
class ZOUIScreen;
class ZU2DDrawer;
class ZURenderView;
class ZUPlatformWindow;

// Sides of an element, the index into mSideLayouts.
enum EUISide
{
  EUIS_Left = 0,
  EUIS_Top = 1,
  EUIS_Right = 2,
  EUIS_Bottom = 3,
};

// Layout of one side: method 0 places the side at a fraction (mNumber) of the parent's extent;
// the other methods come with the layout code. The data declares the record before the element
// class, so mAlignmentElement is an object reference there; so is the element's mUIContainer,
// whose class comes after it.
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

// mTextData: the element's text. mStrudelPieces, mStrudelEnv: the element's script pieces and
// the environment they run in (a screen's running operations see the input that reaches the
// screen's window).
#define ZOUIELEMENT_MEMBERS(X)                                                        \
  X(Member, ZOUIContainer*, mUIContainer, ZREFL_CLASS(ZOObject), 0x0)                    \
  X(Member, ZCSideLayout[4], mSideLayouts, ZREFL_RECORD(ZCSideLayout), 0x0)              \
  X(Member, ZUString, mTextData, ZREFL_PRIM(String), 0x0)                                \
  X(Member, ZUArray<ZOStrudelPiece*>, mStrudelPieces, ZREFL_CLASS(ZOStrudelPiece), 0x0) \
  X(Member, ZCStrudelEnvironment, mStrudelEnv, ZREFL_RECORD(ZCStrudelEnvironment), 0x0) \
  X(Member, ZCRect, mBounds, ZREFL_RECORD(ZCRect), 0x0)

class ZOUIElement : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIELEMENT_MEMBERS)

  // Key input given to the element; true when consumed.
  virtual bool HandleKeyInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  // The element was added to inContainer's elements; its answer is the adder's.
  virtual int32 OnAddedToContainer(ZOUIContainer* inContainer);
  // The element's screen became the top of its stack.
  virtual void OnBecameTopScreen();
  // Height of a text in the element's draw-state font; 0 until fonts exist.
  virtual float GetTextHeight(const ZChar* inText);
  // Replaces the element's text.
  virtual void SetText(const ZUString& inText);
  // Fires every ZOSTCommander of mStrudelPieces whose mName equals the text upper-cased, in the
  // element's environment, with no owner, triggerer or outputs.
  void FireCommanderTriggers(const ZUString& inText);
  // Places the element (mBounds) and lays it out.
  virtual void SetBounds(const ZCRect& inBounds);
  // Lays the element out again; the layout code gives the flag its meaning.
  virtual void Relayout(int32 inFlag);
  // Draws the element and its children with the render view's drawer.
  virtual void Draw(ZU2DDrawer* inDrawer);
  // This element or the first one of that name in its tree, depth first; null when none.
  ZOUIElement* FindElementByName(const ZChar* inName);
  // The outermost container above the element when it is a screen, else null.
  ZOUIScreen* GetScreen();

  // The element runs its own scripts: it owns its environment.
  void PostCreate() override;
  void PostLoad() override;

  ZREFL_REFLECTED_CLASS(ZOUIElement)
};

#define ZOUICONTAINER_MEMBERS(X) X(Member, ZUArray<ZOUIElement*>, mUIElements, ZREFL_CLASS(ZOUIElement), 0x0)

class ZOUIContainer : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUICONTAINER_MEMBERS)

  // Forwards to every element.
  void OnBecameTopScreen() override;
  // Adds an element created in this container at inIndex (-1: at the end).
  int32 AddUIElement(ZOUIElement* inUIElement, int32 inIndex);

  ZREFL_REFLECTED_CLASS(ZOUIContainer)
};

// mOriginalScreen: the template a stacked copy was instanced from. mIsLoadingScreen: kept when a
// load clears the stack. mIsInEditMode: the editor lays the screen out over the whole window.
// mRenderView: the window the screen is on (set while stacked). mCurrentPopUpMenu: the pop-up
// window open on the screen (the window sets and clears it). mEventHandler: the screen's menu
// handler, cleared on the copy a screen window shows.
#define ZOUISCREEN_MEMBERS(X)                                              \
  X(Member, ZURenderView*, mRenderView, ZREFL_PRIM(PtrMirror), 0x3)           \
  X(Member, ZOUIElement*, mFocusedElement, ZREFL_CLASS(ZOUIElement), 0x0)     \
  X(Member, int32, mShouldIgnoreFocusChangeButtons, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, int32, mCanPopSelfOffStack, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZUPlatformWindow*, mCurrentPopUpMenu, ZREFL_PRIM(PtrMirror), 0x3) \
  X(Member, int32, mIsAlwaysVisible, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZOObject*, mEventHandler, ZREFL_CLASS(ZOObject), 0x0)             \
  X(Member, int32, mShouldCaptureMouse, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, int32, mShouldShowCursor, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZCRect, mMouseConfineRect, ZREFL_RECORD(ZCRect), 0x0)            \
  X(Member, ZOUIScreen*, mOriginalScreen, ZREFL_CLASS(ZOObject), 0x0)         \
  X(Member, int32, mIsLoadingScreen, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, int32, mHackEnableAAByForcingOffDistortion, ZREFL_PRIM(Bool), 0x0) \
  X(Member, int32, mIsInEditMode, ZREFL_PRIM(Bool), 0x0)

class ZOUIScreen : public ZOUIContainer
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISCREEN_MEMBERS)

  // Advances the screen's elements and its vector-graphics instance.
  virtual void Tick();
  // Input offered to the screen; true when it consumed the event.
  virtual bool HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  virtual bool HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  // With 0: resets the elements and builds a fresh vector-graphics instance.
  virtual void Reset(int32 inFlag);
  // Confines or frees the cursor of the screen's window as the screen asks.
  virtual void ReapplyMouseConfinement();
  // The stack tells the screen when it is pushed onto or popped from a view.
  virtual void OnPushed(ZURenderView* inView);
  virtual void OnPopped(int32 inFlag);
  // The screen is the top of its stack again.
  void OnBecameTop() { OnBecameTopScreen(); }

  ZREFL_REFLECTED_CLASS(ZOUIScreen)
};

// A bar showing how far a task has got. mTaskComplete is set by the owner of the task while a
// progress thread polls it, so both sides go through the atomic accessors.
#define ZOUIPROGRESSBAR_MEMBERS(X)                        \
  X(Member, float, mPercentComplete, ZREFL_PRIM(Float), 0x0) \
  X(Member, int32, mTaskComplete, ZREFL_PRIM(Bool), 0x0)

class ZOUIProgressBar : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIPROGRESSBAR_MEMBERS)

  // Stores the value limited to 0..100.
  void SetPercent(float inPercent);
  void SetTaskComplete(bool inIsComplete);
  bool IsTaskComplete() const;

  ZREFL_REFLECTED_CLASS(ZOUIProgressBar)
};

// A one-line editable text: the text is mTextData, the caret mCursorPos. Only the keyboard
// editing the command line relies on is here (characters, Backspace, Delete, Left, Right, Home,
// End); selection, clipboard, mouse and drawing come with the full element.
#define ZOUITEXTEDIT_MEMBERS(X)                                                \
  X(Member, ZUString, mToExecuteOnTextChange, ZREFL_PRIM(String), 0x0)         \
  X(Member, ZOUIElement*, mOnEnterPressElement, ZREFL_CLASS(ZOUIElement), 0x0) \
  X(Member, int32, mCursorPos, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, int32, mSelectionEndPos, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, int32, mFirstCharToDrawIndex, ZREFL_PRIM(Int), 0x0)                \
  X(Member, int32, mPixelWidthOfSelection, ZREFL_PRIM(Int), 0x0)               \
  X(Member, int32, mPixelWidth, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mSelection, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, int32, mXCursorLoc, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mMouseWasClicked, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, int32, mMouseOffset, ZREFL_PRIM(Int), 0x0)

class ZOUITextEdit : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUITEXTEDIT_MEMBERS)

  bool HandleKeyInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  // Caret and first visible character 0, no selection, then the element's text.
  void SetText(const ZUString& inText) override;

  ZREFL_REFLECTED_CLASS(ZOUITextEdit)
};

// What a screen's tick and input do until the user interface exists. The defaults do nothing
// and consume nothing.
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

// The controller that took the game at the title screen; the window's pause and scoreboard
// keys act only for it.
extern int32 gUIActiveController;
