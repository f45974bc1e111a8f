// The engine's in-game message box: the record the engine object holds as mMessageBoxHelper.
// On the main thread a box is shown on the message screen and answered by the pressed button;
// a box asked for on another thread is only recorded (mCached*) for the main loop to show.
// Button sets 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry
// Cancel, 6 OK Cancel; results 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// mUIScreen becomes the message screen class (a UI screen) when the user interface lands.
#define ZCMESSAGEBOXHELPER_MEMBERS(X)                            \
  X(Member, ZOObject*, mUIScreen, ZR_CLASS(ZOObject), 0x0)       \
  X(Member, int32, mFlagsForScreen, ZR_PRIM(Int), 0x0)           \
  X(Member, ZUString, mLeftButtonString, ZR_PRIM(String), 0x0)   \
  X(Member, ZUString, mMiddleButtonString, ZR_PRIM(String), 0x0) \
  X(Member, ZUString, mRightButtonString, ZR_PRIM(String), 0x0)  \
  X(Member, ZUString, mMessageString, ZR_PRIM(String), 0x0)      \
  X(Member, int32, mPressedButtonIndex, ZR_PRIM(Int), 0x0)       \
  X(Member, ZUString, mCachedMessage, ZR_PRIM(String), 0x0)      \
  X(Member, ZUString, mCachedTitle, ZR_PRIM(String), 0x0)        \
  X(Member, int32, mCachedFlags, ZR_PRIM(Int), 0x0)

struct ZCMessageBoxHelper
{
  ZR_DECLARE_MEMBERS(ZCMESSAGEBOXHELPER_MEMBERS)

  // The pressed button's result on the main thread; 0 at once on any other thread.
  int32 ShowMessageBox(const ZChar* inText, const ZChar* inCaption, int32 inButtonSet);
  // 1 when a box recorded by another thread waits (its text is not empty).
  int32 HasPendingMessage();
  // Shows the recorded box with its caption and button set, then forgets it.
  void ShowPendingMessage();

  ZR_REFLECTED_RECORD(ZCMessageBoxHelper)
};
