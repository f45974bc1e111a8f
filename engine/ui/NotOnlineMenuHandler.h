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

class ZOUINotOnlineMenuHandler : public ZOUIEventHandler
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUINOTONLINEMENUHANDLER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOUINotOnlineMenuHandler)
};
