// Process-wide services every module calls: assertions, fatal errors, message boxes, and the
// platform functions beneath them (their bodies live in the platform layer).
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUString;

// Reports a failed condition: logs the text and stops the process (returns only under a debugger).
int ZFAssertFailed(const char* inCondition, const char* inFile, int inLine);

// Assertions stay in every build.
#define ZFAssert(cond) \
  ((cond) ? (void)0 : (void)ZFAssertFailed(#cond, __FILE__, __LINE__))

// Button sets: 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No,
// 5 Retry Cancel, 6 no buttons (in-game box only).
// Results: 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.

// Formats (at most 2048 characters) and shows a box with button set 0 and the default caption.
int ZFShowMessage(const ZChar* inFormat, ...);
// Formats and shows a box with the caption "Zarnith Message!" and the given button set.
int ZFShowMessageWithButtons(int inButtons, const ZChar* inFormat, ...);

void ZFQSort(void* ioItems, int32 inCount, int32 inElementSize,
             int (*inCompare)(const void*, const void*));
// *inA when *inB > *inA, else *inB (so equal values give *inB).
float ZFMin(const float* inA, const float* inB);
// When inFlag is non-zero, logs this routine's own file and line.
void ZFLogAssert(int inFlag);

// Text of the most recent fatal error, for the crash report.
extern ZUString gLastFatalErrorText;

// ---- Platform functions (defined by the platform layer) ----

// Shows a modal box; inCaption may be null for the default caption. Returns the result code.
int ZFShowMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons);
// Formats (at most 2048 characters), logs, keeps the text for the crash report and stops the
// process. Returns only under a debugger (or with a fatal-error hook installed).
int ZFFatalError(const ZChar* inFormat, ...);
int ZFGetLastPlatformError();
[[noreturn]] void ZFExit(int inStatus);
bool ZFIsDebuggerPresent();
void ZFDebugBreak();
// The debugger's output channel.
void ZFOutputDebugString(const ZChar* inText);

// 8-bit text to wide and back through the platform's code page (ISO-8859-1 here).
// ZFNarrowToWide returns the source length; the destination lengths count characters/bytes.
int32 ZFNarrowToWide(const char* inSrc, ZChar* outDest, int32 inDestLen);
void ZFWideToNarrow(const ZChar* inSrc, char* outDest, int32 inDestLen);

// 1 when called on the thread that created the thread manager.
int32 ZFIsMainThread();

// Set while a system message box is open.
extern int gIsSystemMessageBoxUp;

// Answers for the system message box, as the system reports them.
enum EMessageBoxAnswer
{
  EMBA_OK = 1,
  EMBA_Cancel = 2,
  EMBA_Abort = 3,
  EMBA_Retry = 4,
  EMBA_Ignore = 5,
  EMBA_Yes = 6,
  EMBA_No = 7,
};

// Box styles: the buttons in the low bits (0 OK ... 5 Retry Cancel), system-modal flag above.
enum EMessageBoxStyle
{
  EMBS_OK = 0,
  EMBS_OKCancel = 1,
  EMBS_AbortRetryIgnore = 2,
  EMBS_YesNoCancel = 3,
  EMBS_YesNo = 4,
  EMBS_RetryCancel = 5,
  EMBS_SystemModal = 0x1000,
};

// Stands in for the person in front of the system box: receives the text, the caption as the
// caller gave it (null for the default caption) and the box style, and returns an
// EMessageBoxAnswer. Without a responder a box is logged and answered with the default
// button of its set (or the result code in the environment variable ZARNITH_MESSAGEBOX_RESULT).
typedef int (*ZFMessageBoxResponder)(const ZChar* inText, const ZChar* inCaption, uint32 inStyle);
void ZFSetMessageBoxResponder(ZFMessageBoxResponder inResponder);

// Observes fatal errors instead of stopping the process, as an attached debugger would: the
// hook receives the text and ZFFatalError returns. Null restores the normal stop.
typedef void (*ZFFatalErrorHook)(const ZChar* inText);
void ZFSetFatalErrorHook(ZFFatalErrorHook inHook);

// ---- Engine message box (user interface) ----

// The engine's in-game message box, owned by the engine object.
class ZCMessageBoxHelper
{
public:
  // 1 when a message recorded from another thread waits to be shown.
  int32 HasPendingMessage();
  // Shows the recorded message with its caption and button set.
  void ShowPendingMessage();
  // Shows the modal in-game box on the main thread and returns the pressed button's result
  // code; from another thread it records the message and returns 0. Button sets 0-6.
  int32 ShowMessageBox(const ZChar* inText, const ZChar* inCaption, int32 inButtons);
};
