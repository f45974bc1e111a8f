// Everything the foundation needs from the platform layer, in one place: the platform layer
// (windows/) defines each of these, and the foundation reaches the operating system through
// nothing else. A program links the foundation together with a platform layer.
#pragma once

#include "foundation/core/ZarnithTypes.h"
#include "foundation/platform/PlatformHandle.h"

#include <cstddef>

class ZUPlatformThreadManager;
class ZUString;

// ---- Message boxes, fatal errors, the debugger ----

// Button sets: 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No,
// 5 Retry Cancel, 6 no buttons (in-game box only).
// Results: 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.

// Shows a modal box; inCaption may be null for the default caption. Returns the result code.
// With a route installed (the engine's: its in-game box, or the system box with the switch
// out of full screen around it) the route answers; else the system box does. A button set
// outside 0..6 answers 0 at once.
int ZFShowMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons);
// Set while a system message box is open.
extern int gIsSystemMessageBoxUp;

// The system box alone: sets gIsSystemMessageBoxUp while it is up, shows a system-modal box
// (caption "Zarnith Message!" when none is given) and maps its answer to a result code.
int ZFShowSystemMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons);
// The in-game message box's answer when its screen cannot be shown or nobody is there to press
// a button (no window or screen, a box inside the box, an unattended run): answered, like the
// system box, by the responder (a style without EMBS_SystemModal) or by the log and the set's
// default button; the system-box flag stays clear.
int ZFAnswerInGameMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons);

// ZFShowMessageBox's choice between the engine's in-game box and the system box needs the
// engine's window manager and engine object, which programs of the foundation alone do not
// link: the engine installs its route when it starts. Null: the system box alone.
typedef int (*ZFMessageBoxRoute)(const ZChar* inText, const ZChar* inCaption, int inButtons);
void ZFSetMessageBoxRoute(ZFMessageBoxRoute inRoute);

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

// ---- The text-query dialog ----

// Asks for a line of text: 0 when confirmed (outResult then holds the text), 1 when cancelled
// (outResult left as it was). There is no dialog to show here: the responder answers in place
// of a person, and without one the query is cancelled.
int32 ZFQueryText(ZUString& outResult, const ZChar* inTitle, const ZChar* inPrompt, const ZChar* inInitialText);
// Receives the title, prompt and initial text; true confirms with ioText (which starts as the
// initial text), false cancels. Null (the default) cancels every query.
typedef bool (*ZFQueryTextResponder)(const ZChar* inTitle, const ZChar* inPrompt, ZUString& ioText);
void ZFSetQueryTextResponder(ZFQueryTextResponder inResponder);

// ---- The colour picker ----

// Answers the colour picker in place of a person: ioColour holds red, green and blue, the
// colour proposed; true confirms with the colour left there, false cancels. Null (the default):
// the window manager shows its picker if it has a screen, else the choice is cancelled.
typedef bool (*ZFChooseColourResponder)(uint8* ioColour);
void ZFSetChooseColourResponder(ZFChooseColourResponder inResponder);
// For the window managers: false when no responder is set; else asks it and sets outConfirmed,
// changing ioColour only when the answer is confirmed (a cancelled picker keeps the colour).
bool ZFAskChooseColourResponder(uint8* ioColour, bool& outConfirmed);

// ---- The person who started the program ----

// One line on standard error, apart from the log, for whoever started the program: what the
// run does, and the boxes it answered alone. The environment variable ZARNITH_QUIET=1 silences
// these lines (fatal errors still reach standard error).
void ZFTellUser(const ZChar* inText);
// An engine path as the host system writes it, for such a line.
ZUString ZFGetHostPath(const ZChar* inPath);

// Formats (at most 2048 characters), logs, keeps the text for the crash report and ends the
// process with status 1 once the report is written. Returns only under a debugger (or with a
// fatal-error hook installed).
int ZFFatalError(const ZChar* inFormat, ...);

// Observes fatal errors instead of stopping the process, as an attached debugger would: the
// hook receives the text and ZFFatalError returns. Null restores the normal stop.
typedef void (*ZFFatalErrorHook)(const ZChar* inText);
void ZFSetFatalErrorHook(ZFFatalErrorHook inHook);

int ZFGetLastPlatformError();
[[noreturn]] void ZFExit(int inStatus);
bool ZFIsDebuggerPresent();
void ZFDebugBreak();
// The debugger's output channel.
void ZFOutputDebugString(const ZChar* inText);
// One line on standard error, for the person who started the program (the log may be off or
// elsewhere): a word that names nothing, a tree that cannot be run.
void ZFWriteErrorLine(const ZChar* inText);

// ---- Keyboard and process stop requests ----

// True when the Shift key is held right now (asynchronous key state).
bool ZFIsShiftKeyDown();
// Starts listening for the system's requests to stop the program (closing the main window's
// stand-in here: SIGINT, SIGTERM, SIGHUP, SIGQUIT). The handler only records the request.
void ZFInstallQuitRequestListener();
// 1 once for each recorded stop request, else 0; the main loop turns it into a quit request.
int32 ZFTakeQuitRequest();

// ---- Text ----

// 8-bit text to wide and back through the platform's code page (ISO-8859-1 here).
// ZFNarrowToWide returns the source length; the destination lengths count characters/bytes.
int32 ZFNarrowToWide(const char* inSrc, ZChar* outDest, int32 inDestLen);
void ZFWideToNarrow(const ZChar* inSrc, char* outDest, int32 inDestLen);

// Number of bytes before the terminator of an 8-bit text (also declared in WideText.h).
int32 ZFStrLen(const char* inText);

// The language index of the user's interface language, for the ini cache: German 3, French 4,
// Spanish 5, Italian 6, every other language 1 (English).
int32 ZFGetPlatformLanguage();

// ---- Time ----

// First step of foundation start-up: sets gSecondsPerTick from the counter frequency and
// looks for a compatibility layer.
void ZFInitPlatform();
// The raw high-resolution counter in ticks of gSecondsPerTick.
int64 ZFGetPerformanceCounter();
// A test's clock in place of the counter (same ticks); null restores the counter.
typedef int64 (*ZFCounterSource)();
void ZFSetPerformanceCounterSource(ZFCounterSource inSource);
// Gives up the processor for the given number of milliseconds.
void ZFSleep(int32 inMilliseconds);

// ---- Memory ----

// The platform's aligned heap. Alignment is at most 16. A negative size fails. Realloc to
// 0 bytes frees the block and returns null.
void* ZFPlatformAlignedAlloc(int32 inSize, int32 inAlignment);
void* ZFPlatformAlignedRealloc(void* inBlock, int32 inSize, int32 inAlignment);
void ZFPlatformAlignedFree(void* inBlock);

// Fills the bytes with the value.
void ZFMemSet(void* outDest, uint8 inValue, std::size_t inByteCount);
// Stores the value in each of the first inCount floats; nothing for a count of 0 or less.
void ZFSetFloats(float* outDest, float inValue, int32 inCount);
// Byte-wise order of the two ranges (first differing byte, unsigned): negative, 0 when equal,
// positive. A count of 0 compares equal.
int32 ZFMemCompare(const void* inFirst, const void* inSecond, std::size_t inByteCount);

// ---- Threads ----

// Builds the platform's thread manager (which sets gThreadManager); the caller then creates
// its lock with CreateManagerLock.
ZUPlatformThreadManager* ZFCreateThreadManager();
// The calling thread's host identifier.
uint64 ZFGetCurrentThreadID();
// False only when no thread on this machine has the identifier any more (a thread of another
// process that still runs counts as running).
bool ZFIsThreadRunning(uint64 inThreadID);

// ---- Files ----

// [Game] UseCookedFolder of the Config file, stored by engine start-up once the ini files are
// read: the file manager uses the cooked folders while it is set and material usage is not
// being cached (ZFUseCookedFolder answers the same).
extern int32 gUseCookedFolder;

// Creates the platform's file manager (which becomes gFileManager) and initialises it with
// the game module's name.
void ZFCreateFileManager(const ZChar* inGameName);

// Origins of ZFSSeek.
enum EFileSeekFrom
{
  EFSF_SEEK_SET = 0,
  EFSF_SEEK_CUR = 1,
  EFSF_SEEK_END = 2,
};

// File primitives under the file streams. Each returns true when the platform call
// succeeded; a short read still succeeds (the caller compares the count). A failed seek
// sets the out position to -1. The position is 64-bit: a 32-bit one stops every save past 2 GB.
bool ZFSSeek(HANDLE inFile, int64 inPos, int32 inFrom, int64* outNewPos);
bool ZFSRead(HANDLE inFile, void* outData, uint32 inLength, uint64* outLengthRead);
bool ZFSWrite(HANDLE inFile, const void* inData, uint32 inLength, uint64* outLengthWritten);
// Size of the open file in bytes.
bool ZFSGetFileSize(HANDLE inFile, uint64* outSize);
// Last write time in 100 ns units since 1601-01-01 UTC.
bool ZFSGetWriteTime(HANDLE inFile, uint64* outWriteTime);
// Hands the file's buffered bytes to the system.
bool ZFSFlush(HANDLE inFile);
// Puts the file's data on the disk, for saves that then rename the file over their target.
bool ZFSSyncData(HANDLE inFile);
bool ZFSClose(HANDLE inFile);

// ---- Console ----

// 1 when an outside console waits for this process's log; its pipe is then kept for the
// next ZFOpenConsoleOutput.
int32 ZFIsOutsideConsoleWaiting();
// The console output for the log: the outside console's pipe when there is one (outIsPipe
// 1; it takes lines as UTF-16LE), else the program's own console (8-bit text).
HANDLE ZFOpenConsoleOutput(int32* outIsPipe);
bool ZFWriteConsoleOutput(HANDLE inOutput, int32 inIsPipe, const void* inData, uint32 inLength);
void ZFCloseConsoleOutput(HANDLE inOutput, int32 inIsPipe);

// ---- Modules ----

// A module already loaded into the process (nothing is loaded here), and a function it
// exports. Null when absent.
void* ZFGetLoadedModule(const char* inModuleName);
void* ZFGetModuleFunction(void* inModule, const char* inFunctionName);
