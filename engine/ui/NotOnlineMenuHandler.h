// Menu handlers of user-interface screens: the event handler base a screen names, and the
// handler of the screen that asks a player to sign in to the online service.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"
#include "engine/ui/UIEventHandler.h"

class ZOUIScreen;
class ZOUIElement;

// mIsPopping: the screen is being dismissed (set once it pops itself), so the profile
// manager's DismissNotOnlineScreen leaves it alone.
#define ZOUINOTONLINEMENUHANDLER_MEMBERS(X)                                  \
  X(Member, int32, mIsWaitingForSignIn, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, float, mSignInWaitTime, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, float, mSignInCheckInterval, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZUString, mMessageLabelID, ZREFL_PRIM(String), 0x0)              \
  X(Member, ZUString, mSignInButtonID, ZREFL_PRIM(String), 0x0)              \
  X(Member, ZUString, mCancelButtonID, ZREFL_PRIM(String), 0x0)              \
  X(Member, ZUString, mWorkIndicatorID, ZREFL_PRIM(String), 0x0)             \
  X(Member, ZUString, mInitialMessageString, ZREFL_PRIM(String), 0x0)        \
  X(Member, ZUString, mWaitingForSignInString, ZREFL_PRIM(String), 0x0)      \
  X(Member, ZUString, mNoSignInFoundString, ZREFL_PRIM(String), 0x0)         \
  X(Member, float, mTimeOutTimeRemaining, ZREFL_PRIM(Float), 0x0)            \
  X(Member, float, mSignInCheckTimeRemaining, ZREFL_PRIM(Float), 0x0)        \
  X(Member, int32, mIsTimeOutFrozen, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, int32, mIsPopping, ZREFL_PRIM(Bool), 0x0)                        \
  X(Member, ZOObject*, mMessageLabelElement, ZREFL_CLASS(ZOObject), 0x0)     \
  X(Member, ZOObject*, mSignInButtonElement, ZREFL_CLASS(ZOObject), 0x0)     \
  X(Member, ZOObject*, mCancelButtonElement, ZREFL_CLASS(ZOObject), 0x0)     \
  X(Member, ZOObject*, mWorkIndicatorElement, ZREFL_CLASS(ZOObject), 0x0)

// The handler of the screen that asks a player to sign in to the online service: idle until the
// sign-in button is pressed, then waiting (the work indicator turning) until the player is online,
// the wait time passes, cancel is pressed or the screen is popped. The four element identifiers
// name objects in the screen's tree; they are looked up again at the start of each operation
// until all four are found.
class ZOUINotOnlineMenuHandler : public ZOUIEventHandler
{
public:
  void SetScreen(ZOUIScreen* inScreen) override;
  bool HandleInput(ZOUIElement* inSource, int32 inController, int32 inCode, int32 inKind, float inValue) override;
  void OnScreenPopped(ZOUIScreen* inScreen) override;
  void Tick() override;

  void SetWaitingForSignIn(bool inWaiting);
  void ShowMessage(const ZUString& inText);

  ZREFL_DECLARE_MEMBERS(ZOUINOTONLINEMENUHANDLER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOUINotOnlineMenuHandler)

private:
  void FindElements();
};
