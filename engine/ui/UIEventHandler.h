// The per-screen hook object: a screen names a handler class and uses its own instance (when
// the class template's mShouldBeInstanced is set) or the class's shared template. The screen
// forwards commands, input, ticks and notifications to it; every hook defaults to "not handled".
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOUIScreen;
class ZOUIElement;
class ZUPlatformLeaderboard;

#define ZOUIEVENTHANDLER_MEMBERS(X)                              \
  X(Member, int32, mShouldBeInstanced, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZOUIScreen*, mForScreen, ZREFL_CLASS(ZOObject), 0x0)

class ZOUIEventHandler : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIEVENTHANDLER_MEMBERS)

  // True when the handler took the command (the engine object does not run it then).
  virtual bool HandleCommand(ZOUIElement* inElement, const ZUString& inCommand);
  virtual void SetScreen(ZOUIScreen* inScreen) { mForScreen = inScreen; }
  // inSource: the screen or the element the event reached.
  virtual bool HandleInput(ZOUIElement* inSource, int32 inController, int32 inCode, int32 inKind, float inValue);
  virtual bool HandleAnalogInput(ZOUIElement* inSource, int32 inController, int32 inCode, int32 inKind,
                                 float inValue);
  virtual void OnScreenPopped(ZOUIScreen* inScreen) { (void)inScreen; }
  virtual void OnScreenLaidOut(bool inClampScroll) { (void)inClampScroll; }
  virtual bool GetCommandState(const ZUString& inCommand, bool& outChecked, bool& outDisabled);
  virtual void Tick() {}
  virtual bool ConsumesDoubleClick() { return false; }
  // The scroll-handler face a scroll bar may use.
  virtual void SetScrollOffset(ZOUIElement* inScrollBar, const ZCVector2& inOffset);
  virtual void ScrollBy(ZOUIElement* inScrollBar, const ZCVector2& inDelta);
  virtual ZCVector2 GetScrollIncrement(ZOUIElement* inScrollBar);
  virtual ZCVector2 GetScrollOffset(ZOUIElement* inScrollBar);
  virtual ZCVector2 GetMaxScrollOffset(ZOUIElement* inScrollBar);
  // A script asked to show inLeaderboard (null when the platform has none) with the filter; a
  // scoreboard screen's handler shows it.
  virtual void ShowLeaderboard(ZUPlatformLeaderboard* inLeaderboard, int32 inFilter)
  {
    (void)inLeaderboard;
    (void)inFilter;
  }

  ZREFL_REFLECTED_CLASS(ZOUIEventHandler)
};
