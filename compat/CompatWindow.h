// Desktop windows, their events, display modes, cursors and the clipboard, on SDL2.
//
// Windows are made through the GL window's path (compat/CompatGLWindow.h), so a window's handle
// is a CompatGLWindow and CompatGLWindowFromHandle knows it; on a driver without OpenGL (SDL's
// dummy driver) the window simply has no context. Events come out as small records whose codes
// are the engine's: key codes are Windows virtual-key codes (letters and digits by symbol, the
// rest by position), characters are UTF-16 units. Text crosses between UTF-16 and UTF-8 only
// here; text from other programs that is not valid UTF-8 reads with U+FFFD in place.
//
// SDL's own SIGINT/SIGTERM handlers stay off: the engine has its own quit listener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CompatGLWindow;

// Starts SDL's video (refcounted with every window); false with the reason when it cannot.
bool CompatWindowStartVideo(std::string* outReason);
void CompatWindowStopVideo();
// True when a display is named in the environment (DISPLAY or WAYLAND_DISPLAY) and SDL's video
// starts on it; the video is stopped again before the answer, unless inKeepStarted asks to keep
// it on a true answer (the caller then stops it). When a display is named but cannot be used,
// outReason (if given) says why; it stays empty when none is named.
bool CompatWindowHasDisplay(std::string* outReason = nullptr, bool inKeepStarted = false);

// The four kinds of native window.
enum ECompatWindowKind
{
  ECWK_Normal = 0,    // resizable, decorated
  ECWK_Tool = 1,      // resizable, decorated, a utility window (no task bar entry)
  ECWK_PopUp = 2,     // undecorated, a pop-up menu
  ECWK_Progress = 3,  // undecorated progress window
  ECWK_Bare = 4,      // undecorated, no frame (a full-screen main window)
};

// A hidden window of the kind with its client area at (x, y) and that size; null with the
// reason on failure. inOwner (may be null) becomes the pop-up's parent where SDL has one.
CompatGLWindow* CompatWindowCreate(int32_t inKind, int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight,
                                   CompatGLWindow* inOwner, std::string* outReason);
void CompatWindowDestroy(CompatGLWindow* inWindow);
uint32_t CompatWindowGetId(CompatGLWindow* inWindow);
CompatGLWindow* CompatWindowFromId(uint32_t inId);

void CompatWindowSetTitle(CompatGLWindow* inWindow, const char16_t* inTitle);
// At most inMaxUnits UTF-16 units (cut at a whole character), then a terminator.
void CompatWindowGetTitle(CompatGLWindow* inWindow, char16_t* outTitle, int32_t inMaxUnits);
void CompatWindowShow(CompatGLWindow* inWindow, bool inRaise);
void CompatWindowHide(CompatGLWindow* inWindow);
void CompatWindowSetPosition(CompatGLWindow* inWindow, int32_t inX, int32_t inY);
// The client area's origin; false when it cannot be read.
bool CompatWindowGetPosition(CompatGLWindow* inWindow, int32_t* outX, int32_t* outY);
void CompatWindowSetSize(CompatGLWindow* inWindow, int32_t inWidth, int32_t inHeight);
void CompatWindowSetBordered(CompatGLWindow* inWindow, bool inBordered);
void CompatWindowSetFullScreen(CompatGLWindow* inWindow, bool inFullScreen);
// Frame sizes SDL can tell (0 where it cannot).
void CompatWindowGetBorders(CompatGLWindow* inWindow, int32_t* outLeft, int32_t* outTop, int32_t* outRight,
                            int32_t* outBottom);
// The name of the display the window is on; false when it cannot be told.
bool CompatWindowGetDisplayName(CompatGLWindow* inWindow, std::u16string* outName);
// The window holding the keyboard focus, or null.
CompatGLWindow* CompatWindowGetFocused();
void CompatWindowRaise(CompatGLWindow* inWindow);

// Mouse: warp in the window's client area, warp on the desktop, the cursor's desktop position,
// confinement (null rectangle: none), capture.
void CompatWindowWarpMouse(CompatGLWindow* inWindow, int32_t inX, int32_t inY);
void CompatWindowWarpMouseGlobal(int32_t inX, int32_t inY);
void CompatWindowGetGlobalMouse(int32_t* outX, int32_t* outY);
void CompatWindowConfineMouse(CompatGLWindow* inWindow, const int32_t* inRectLTRB);
void CompatWindowCaptureMouse(bool inCapture);
// Relative mouse mode. Answers 0, or -1 when the driver does not support it.
int32_t CompatWindowSetRelativeMouse(bool inOn);

// Event records.
enum ECompatEventKind
{
  ECEK_None = 0,
  ECEK_KeyDown,      // mCode: key code; mRepeat: the key was already down
  ECEK_KeyUp,        // mCode
  ECEK_Char,         // mCode: one UTF-16 unit
  ECEK_MouseMove,    // mX, mY client point
  ECEK_ButtonDown,   // mCode: 0 left, 1 right, 2 middle; mClicks: SDL's click count
  ECEK_ButtonUp,     // mCode
  ECEK_Wheel,        // mWheel: notches, up positive (SDL's flipped direction honoured)
  ECEK_Close,        // the window's close button
  ECEK_Moved,        // mX, mY
  ECEK_Resized,      // mX, mY: width, height
  ECEK_FocusGained,
  ECEK_FocusLost,
  ECEK_Exposed,
  ECEK_Quit,         // the program was asked to quit (no window)
};

enum ECompatModifier
{
  ECM_Shift = 1,
  ECM_Control = 2,
  ECM_Alt = 4,
};

struct CompatWindowEvent
{
  int32_t mKind = ECEK_None;
  CompatGLWindow* mWindow = nullptr;  // null for ECEK_Quit and for windows not made here
  int32_t mCode = 0;
  int32_t mRepeat = 0;
  int32_t mClicks = 0;
  int32_t mX = 0;
  int32_t mY = 0;
  float mWheel = 0.0f;
  int32_t mModifiers = 0;  // ECompatModifier bits at the time of the event
};

// The next record; false when none is waiting. Pumps SDL's queue when the records run out.
bool CompatWindowPollEvent(CompatWindowEvent* outEvent);
// The records one SDL event gives (for the fuzz target and tests: no SDL queue involved).
// inEvent points at an SDL_Event.
void CompatWindowTranslateEvent(const void* inEvent, std::vector<CompatWindowEvent>* outEvents);
// Windows virtual-key code of an SDL key (scan code and key symbol); 0 when it has none.
int32_t CompatWindowKeyCode(int32_t inScanCode, int32_t inKeySymbol);
// The modifier keys held now.
int32_t CompatWindowGetModifiers();

// Relative motion records gathered while relative mode is on (SDL's motion of the frame).
struct CompatMouseMotion
{
  int32_t mDX;
  int32_t mDY;
};
// Adds one record as if the mouse had moved (tests: the dummy driver has no relative mode).
void CompatWindowAddMotion(int32_t inDX, int32_t inDY);
// Moves up to inCapacity records out, oldest first. Answers 0, or -1 when more were waiting than
// fit (an overflow: all waiting records are dropped).
int32_t CompatWindowTakeMotion(CompatMouseMotion* outRecords, int32_t inCapacity, int32_t* outCount);

// Display modes of the first display, in SDL's order; a test may put its own list in place
// (null: SDL's again).
struct CompatDisplayMode
{
  int32_t mWidth;
  int32_t mHeight;
};
std::vector<CompatDisplayMode> CompatWindowGetDisplayModes();
void CompatWindowSetTestDisplayModes(const std::vector<CompatDisplayMode>* inModes);
// The desktop's mode; false when it cannot be read. With test modes: the first test mode.
bool CompatWindowGetDesktopMode(CompatDisplayMode* outMode);
// The usable area of the display nearest the point (left, top, right, bottom); false when none.
bool CompatWindowGetWorkArea(int32_t inX, int32_t inY, int32_t* outLTRB);

// Cursors: 32 x 32 ARGB pixels (0xAARRGGBB), top row first.
void* CompatCursorCreate(const uint32_t* inPixels, int32_t inHotX, int32_t inHotY);
void CompatCursorSet(void* inCursor);
void CompatCursorSetArrow();
void CompatCursorDestroy(void* inCursor);
void CompatCursorShow(bool inShow);

// The clipboard, as UTF-16.
bool CompatClipboardSet(const char16_t* inText);
// False (and empty) when the clipboard holds no text.
bool CompatClipboardGet(std::u16string* outText);

// Starts a program with an argument array, no shell; false when it could not be started.
bool CompatSpawn(const std::vector<std::string>& inArguments, const char* inFolder);
// The running program's own path (/proc/self/exe resolved); empty on failure.
std::string CompatOwnProgramPath();
// Words of a command-line text (blanks separate, double quotes group), as UTF-8.
std::vector<std::string> CompatSplitArguments(const char16_t* inText);
// Starts the program itself again with the words of inArguments, in inFolder (may be null).
bool CompatRestartProgram(const char16_t* inArguments, const char16_t* inFolder);
// Opens a file or folder with the desktop's opener; the path is one argument.
bool CompatOpenPath(const char16_t* inPath);

// Tooltip windows: an undecorated, top-most window that shows a text in lines of at most a
// given width (broken at blanks and line breaks; a word wider than the width keeps a line of
// its own). The window is the layer's own: it gives no events to the manager.
struct CompatTooltip;
CompatTooltip* CompatTooltipCreate();
void CompatTooltipDestroy(CompatTooltip* inTooltip);
// Shows the text with the window's top-left corner at the desktop point; empty text hides it.
// False when the window or the font cannot be had (the tooltip then stays hidden).
bool CompatTooltipShow(CompatTooltip* inTooltip, const char16_t* inText, int32_t inX, int32_t inY,
                       int32_t inMaxWidth);
void CompatTooltipHide(CompatTooltip* inTooltip);
bool CompatTooltipIsShown(const CompatTooltip* inTooltip);
// The lines the text was last shown in, and the window's size (tests).
std::vector<std::u16string> CompatTooltipGetLines(const CompatTooltip* inTooltip);
void CompatTooltipGetSize(const CompatTooltip* inTooltip, int32_t* outWidth, int32_t* outHeight);
