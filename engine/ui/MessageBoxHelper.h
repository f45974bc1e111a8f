// The engine's in-game message box: the record the engine object holds as mMessageBoxHelper.
// On the main thread a box is shown on the message screen and answered by the pressed button;
// a box asked for on another thread is only recorded (mCached*) for the main loop to show.
// Button sets 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry
// Cancel, 6 none; results 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// mUIScreen: the message screen's template (a UI screen); it must hold the elements
// "LeftButton", "MiddleButton" and "RightButton".
#define ZCMESSAGEBOXHELPER_MEMBERS(X)                            \
  X(Member, ZOObject*, mUIScreen, ZREFL_CLASS(ZOObject), 0x0)       \
  X(Member, int32, mFlagsForScreen, ZREFL_PRIM(Int), 0x0)           \
  X(Member, ZUString, mLeftButtonString, ZREFL_PRIM(String), 0x0)   \
  X(Member, ZUString, mMiddleButtonString, ZREFL_PRIM(String), 0x0) \
  X(Member, ZUString, mRightButtonString, ZREFL_PRIM(String), 0x0)  \
  X(Member, ZUString, mMessageString, ZREFL_PRIM(String), 0x0)      \
  X(Member, int32, mPressedButtonIndex, ZREFL_PRIM(Int), 0x0)       \
  X(Member, ZUString, mCachedMessage, ZREFL_PRIM(String), 0x0)      \
  X(Member, ZUString, mCachedTitle, ZREFL_PRIM(String), 0x0)        \
  X(Member, int32, mCachedFlags, ZREFL_PRIM(Int), 0x0)

class ZOUIScreen;

// The result a button position gives in a button set (inCurrent when it gives none).
int32 ZFMessageBoxAnswer(int32 inButtonSet, int32 inButtonIndex, int32 inCurrent);

struct ZCMessageBoxHelper
{
  ZREFL_DECLARE_MEMBERS(ZCMESSAGEBOXHELPER_MEMBERS)

  // The pressed button's result on the main thread; 0 at once on any other thread.
  int32 ShowMessageBox(const ZChar* inText, const ZChar* inCaption, int32 inButtonSet);
  // 1 when a box recorded by another thread waits (its text is not empty).
  int32 HasPendingMessage();
  // Shows the recorded box with its caption and button set, then forgets it.
  void ShowPendingMessage();
  // The box now waiting on the main thread (null when none).
  static ZCMessageBoxHelper* GetShowingHelper();
  // Names and shows the buttons of a set on the message screen (all three must exist).
  void SetButtons(ZOUIScreen* inScreen, int32 inButtonSet);

  ZREFL_REFLECTED_RECORD(ZCMessageBoxHelper)
};
