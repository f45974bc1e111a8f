// SDL2 windows, events, display modes, cursors, clipboard and process start (see the header).
#include "compat/CompatWindow.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "compat/CompatGLWindow.h"
#include "compat/CompatText.h"
#include "compat/CompatTextDraw.h"

// Handed to posix_spawnp so that started programs inherit this process's environment.
extern char** environ;

namespace
{
// Translated records not yet handed out. One SDL event can give several, while
// CompatWindowPollEvent returns one at a time. Unlike the motion records, this queue has no lock.
std::deque<CompatWindowEvent> sPending;
std::mutex sMotionLock;
std::vector<CompatMouseMotion> sMotion;
// Decides whether CompatWindowTranslateEvent also stores relative motion from mouse events.
bool sRelative = false;
std::mutex sModeLock;
// Kept apart from the list so that an empty test list can mean a host without modes.
bool sHasTestModes = false;
std::vector<CompatDisplayMode> sTestModes;
// Pending records past this are dropped (the window procedure reads them every frame).
constexpr size_t kMaxMotion = 1u << 16;

SDL_Window* Native(CompatGLWindow* inWindow)
{
  return static_cast<SDL_Window*>(CompatGLWindowGetSDLWindow(inWindow));
}

int32_t ModifiersOf(uint16_t inMod)
{
  // Each SDL mask covers the left and the right key, so either one sets the flag.
  int32_t out = 0;
  if (inMod & KMOD_SHIFT)
    out |= ECM_Shift;
  if (inMod & KMOD_CTRL)
    out |= ECM_Control;
  if (inMod & KMOD_ALT)
    out |= ECM_Alt;
  return out;
}

// The keys whose code the position gives (everything but letters and digits).
int32_t KeyCodeOfScanCode(int32_t inScanCode)
{
  // Letters and digits are matched here too, for layouts whose key symbols are not Latin letters
  // or digits. SDL numbers the letter positions in one run, so the offset from A gives the code.
  if (inScanCode >= SDL_SCANCODE_A && inScanCode <= SDL_SCANCODE_Z)
    return 'A' + (inScanCode - SDL_SCANCODE_A);
  if (inScanCode >= SDL_SCANCODE_1 && inScanCode <= SDL_SCANCODE_9)
    return '1' + (inScanCode - SDL_SCANCODE_1);
  // SDL places 0 after 9, so it does not fit the run above; the keypad's 0 needs its own case for
  // the same reason.
  if (inScanCode == SDL_SCANCODE_0)
    return '0';
  if (inScanCode >= SDL_SCANCODE_F1 && inScanCode <= SDL_SCANCODE_F12)
    return 112 + (inScanCode - SDL_SCANCODE_F1);
  // SDL numbers F13 to F24 in a separate run, yet the results continue without a gap: F12 gives
  // 123 and F13 gives 124.
  if (inScanCode >= SDL_SCANCODE_F13 && inScanCode <= SDL_SCANCODE_F24)
    return 124 + (inScanCode - SDL_SCANCODE_F13);
  if (inScanCode >= SDL_SCANCODE_KP_1 && inScanCode <= SDL_SCANCODE_KP_9)
    return 97 + (inScanCode - SDL_SCANCODE_KP_1);
  // The results follow the Windows virtual-key numbers. Left and right Shift, Control and Alt
  // share one code each, as do both Enter keys, so callers cannot tell them apart; the two GUI
  // keys stay distinct.
  switch (inScanCode)
  {
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_COMMA: return 108;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_CLEAR: return 12;
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_SELECT: return 41;
    case SDL_SCANCODE_EXECUTE: return 43;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_HELP: return 47;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_SLEEP: return 95;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    // 0 means no known key; CompatWindowTranslateEvent then adds no record.
    default: return 0;
  }
}

// The character the system's key translation adds after a key-down: Backspace, Tab, Enter,
// Escape, and Control with a letter (1..26). 0: none.
int32_t TranslatedCharacter(int32_t inCode, int32_t inModifiers)
{
  // Control with C gives 67 - 65 + 1 = 3. With Alt also held there is no control character,
  // because many layouts use that pair to type ordinary characters, which arrive as text input.
  if ((inModifiers & ECM_Control) && !(inModifiers & ECM_Alt) && inCode >= 'A' && inCode <= 'Z')
    return inCode - 'A' + 1;
  switch (inCode)
  {
    // For these four keys the key code and the character are the same number. SDL sends no text
    // input for them, so without this step they would give no character.
    case 8: case 9: case 13: case 27: return inCode;
    default: return 0;
  }
}

void AddMotion(int32_t inDX, int32_t inDY)
{
  std::lock_guard<std::mutex> guard(sMotionLock);
  // Once 65536 records wait, new ones are dropped and the older ones stay.
  if (sMotion.size() < kMaxMotion)
    sMotion.push_back({inDX, inDY});
}
}  // namespace

// ---- video, windows ----

bool CompatWindowStartVideo(std::string* outReason)
{
  // Must come before the start: SDL would otherwise install its own handlers for interrupt and
  // terminate signals and turn them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL counts starts of a subsystem, so each success needs a matching CompatWindowStopVideo.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
  {
    if (outReason)
      *outReason = SDL_GetError();
    return false;
  }
  return true;
}

void CompatWindowStopVideo()
{
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool CompatWindowHasDisplay(std::string* outReason, bool inKeepStarted)
{
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Without either display variable the answer is no before SDL is started, and outReason stays
  // untouched.
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0)
    return false;
  if (!CompatWindowStartVideo(outReason))
    return false;
  // A successful start does not prove that there is a screen, so the driver SDL settled on is
  // checked by name.
  const char* current = SDL_GetCurrentVideoDriver();
  const bool real = current && std::strcmp(current, "dummy") != 0 && std::strcmp(current, "offscreen") != 0;
  if (!real && outReason)
    *outReason = std::string("only the ") + (current ? current : "unknown") + " video driver started";
  // Gives back the start made above. Only a real display with inKeepStarted leaves video running,
  // and the caller then owes the CompatWindowStopVideo.
  if (!real || !inKeepStarted)
    CompatWindowStopVideo();
  return real;
}

CompatGLWindow* CompatWindowCreate(int32_t inKind, int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight,
                                   CompatGLWindow*, std::string* outReason)
{
  // Windows begin hidden and appear only through CompatWindowShow. The unnamed window parameter is
  // not used.
  unsigned flags = SDL_WINDOW_HIDDEN;
  switch (inKind)
  {
    case ECWK_Normal: flags |= SDL_WINDOW_RESIZABLE; break;
    case ECWK_Tool: flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_UTILITY; break;
    case ECWK_PopUp: flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR; break;
    case ECWK_Progress: flags |= SDL_WINDOW_BORDERLESS; break;
    // Any kind not listed becomes a borderless window of fixed size.
    default: flags |= SDL_WINDOW_BORDERLESS; break;
  }
  CompatGLWindow* window = CompatGLWindowCreateAt("", inX, inY, inWidth, inHeight, flags, true, outReason);
  if (window)
  {
    // CompatWindowFromId finds the record again under this same key, so the two strings must
    // match.
    SDL_SetWindowData(Native(window), "compat", window);
    // Typed characters reach the program as SDL_TEXTINPUT events, which SDL sends only while text
    // input is on.
    SDL_StartTextInput();
  }
  return window;
}

void CompatWindowDestroy(CompatGLWindow* inWindow)
{
  // Records of a window that is gone must not reach anyone.
  for (CompatWindowEvent& event : sPending)
  {
    // Blanked in place rather than erased; CompatWindowPollEvent skips such records. Events that
    // SDL still holds for this window find no window by its id later, so their records carry a
    // null one.
    if (event.mWindow == inWindow)
      event.mKind = ECEK_None;
  }
  CompatGLWindowDestroy(inWindow);
}

uint32_t CompatWindowGetId(CompatGLWindow* inWindow)
{
  SDL_Window* window = Native(inWindow);
  // SDL gives no window the id 0, so it can stand for none.
  return window ? SDL_GetWindowID(window) : 0;
}

CompatGLWindow* CompatWindowFromId(uint32_t inId)
{
  // An id can outlive its window, for example in an event still queued when the window was
  // destroyed; the lookup then gives null.
  SDL_Window* window = SDL_GetWindowFromID(inId);
  if (!window)
    return nullptr;
  // Our windows carry their record as window data.
  return CompatGLWindowFromHandle(SDL_GetWindowData(window, "compat"));
}

void CompatWindowSetTitle(CompatGLWindow* inWindow, const char16_t* inTitle)
{
  SDL_SetWindowTitle(Native(inWindow), CFWideToUtf8(inTitle ? inTitle : u"").c_str());
}

void CompatWindowGetTitle(CompatGLWindow* inWindow, char16_t* outTitle, int32_t inMaxUnits)
{
  // With no room at all outTitle stays untouched, without even a terminator.
  if (inMaxUnits <= 0)
    return;
  CFUtf8ToWide(SDL_GetWindowTitle(Native(inWindow)), outTitle, inMaxUnits + 1);
}

void CompatWindowShow(CompatGLWindow* inWindow, bool inRaise)
{
  // Shown before it is raised, since a hidden window cannot come to the front.
  SDL_ShowWindow(Native(inWindow));
  if (inRaise)
    SDL_RaiseWindow(Native(inWindow));
}

void CompatWindowHide(CompatGLWindow* inWindow)
{
  SDL_HideWindow(Native(inWindow));
}

void CompatWindowSetPosition(CompatGLWindow* inWindow, int32_t inX, int32_t inY)
{
  SDL_SetWindowPosition(Native(inWindow), inX, inY);
}

bool CompatWindowGetPosition(CompatGLWindow* inWindow, int32_t* outX, int32_t* outY)
{
  SDL_Window* window = Native(inWindow);
  // On false the outputs keep their old values.
  if (!window)
    return false;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  *outX = x;
  *outY = y;
  return true;
}

void CompatWindowSetSize(CompatGLWindow* inWindow, int32_t inWidth, int32_t inHeight)
{
  SDL_SetWindowSize(Native(inWindow), inWidth, inHeight);
}

void CompatWindowSetBordered(CompatGLWindow* inWindow, bool inBordered)
{
  SDL_SetWindowBordered(Native(inWindow), inBordered ? SDL_TRUE : SDL_FALSE);
}

void CompatWindowSetFullScreen(CompatGLWindow* inWindow, bool inFullScreen)
{
  // This flag asks for true full screen, which may change the display's mode, not for a borderless
  // window of desktop size.
  SDL_SetWindowFullscreen(Native(inWindow), inFullScreen ? SDL_WINDOW_FULLSCREEN : 0);
}

void CompatWindowGetBorders(CompatGLWindow* inWindow, int32_t* outLeft, int32_t* outTop, int32_t* outRight,
                            int32_t* outBottom)
{
  int top = 0, left = 0, bottom = 0, right = 0;
  // SDL takes the borders in the order top, left, bottom, right, unlike this function's outputs.
  // When it cannot tell, as on some drivers, all four are 0.
  if (!inWindow || SDL_GetWindowBordersSize(Native(inWindow), &top, &left, &bottom, &right) != 0)
    top = left = bottom = right = 0;
  *outLeft = left;
  *outTop = top;
  *outRight = right;
  *outBottom = bottom;
}

bool CompatWindowGetDisplayName(CompatGLWindow* inWindow, std::u16string* outName)
{
  SDL_Window* window = Native(inWindow);
  // Each step passes a failure on: no window gives display -1, that gives no name, and outName is
  // then left alone.
  const int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
  const char* name = display >= 0 ? SDL_GetDisplayName(display) : nullptr;
  if (!name)
    return false;
  *outName = CFUtf8ToWide(name);
  return true;
}

CompatGLWindow* CompatWindowGetFocused()
{
  SDL_Window* window = SDL_GetKeyboardFocus();
  // Null when none of this program's windows has the keyboard.
  return window ? CompatWindowFromId(SDL_GetWindowID(window)) : nullptr;
}

void CompatWindowRaise(CompatGLWindow* inWindow)
{
  SDL_RaiseWindow(Native(inWindow));
}

// ---- mouse ----

void CompatWindowWarpMouse(CompatGLWindow* inWindow, int32_t inX, int32_t inY)
{
  SDL_WarpMouseInWindow(Native(inWindow), inX, inY);
}

void CompatWindowWarpMouseGlobal(int32_t inX, int32_t inY)
{
  SDL_WarpMouseGlobal(inX, inY);
}

void CompatWindowGetGlobalMouse(int32_t* outX, int32_t* outY)
{
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  *outX = x;
  *outY = y;
}

void CompatWindowConfineMouse(CompatGLWindow* inWindow, const int32_t* inRectLTRB)
{
  SDL_Window* window = Native(inWindow);
  if (!window)
    return;
  // A null rectangle lifts the confinement.
  if (!inRectLTRB)
  {
    SDL_SetWindowMouseRect(window, nullptr);
    return;
  }
  // Edges become a position and a size, each side at least 1 pixel so that an empty or inverted
  // rectangle still confines: edges 10, 20, 10, 50 give a width of 1 and a height of 30.
  const SDL_Rect rect = {inRectLTRB[0], inRectLTRB[1], std::max(1, inRectLTRB[2] - inRectLTRB[0]),
                         std::max(1, inRectLTRB[3] - inRectLTRB[1])};
  SDL_SetWindowMouseRect(window, &rect);
}

void CompatWindowCaptureMouse(bool inCapture)
{
  // While captured, mouse events keep coming when the pointer leaves the window, as a drag needs.
  SDL_CaptureMouse(inCapture ? SDL_TRUE : SDL_FALSE);
}

int32_t CompatWindowSetRelativeMouse(bool inOn)
{
  sRelative = inOn;
  {
    // Motion from before the mode began is not the mode's.
    std::lock_guard<std::mutex> guard(sMotionLock);
    // Runs on switching off as well, so records not taken by then are lost.
    sMotion.clear();
  }
  if (!inOn)
  {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    return 0;
  }
  // The dummy driver has no relative mode: motion records still arrive through
  // CompatWindowAddMotion there.
  const char* driver = SDL_GetCurrentVideoDriver();
  // Reported as success, since the mode is on for this layer even though SDL was not asked.
  if (driver && std::strcmp(driver, "dummy") == 0)
    return 0;
  // 0 for success and -1 when SDL refuses, the same pair of answers as CompatWindowTakeMotion.
  return SDL_SetRelativeMouseMode(SDL_TRUE) == 0 ? 0 : -1;
}

void CompatWindowAddMotion(int32_t inDX, int32_t inDY)
{
  AddMotion(inDX, inDY);
}

int32_t CompatWindowTakeMotion(CompatMouseMotion* outRecords, int32_t inCapacity, int32_t* outCount)
{
  std::lock_guard<std::mutex> guard(sMotionLock);
  *outCount = 0;
  // All or nothing: with 5 records and a capacity of 4, every record is dropped, outCount is 0 and
  // the answer is -1. The 64-bit cast keeps the comparison signed, so a negative capacity fails
  // too.
  if (static_cast<int64_t>(sMotion.size()) > inCapacity)
  {
    sMotion.clear();
    return -1;
  }
  for (size_t i = 0; i < sMotion.size(); ++i)
    outRecords[i] = sMotion[i];
  *outCount = static_cast<int32_t>(sMotion.size());
  // Cleared under the same lock as the copy, so a record added by another thread cannot vanish
  // between the two.
  sMotion.clear();
  return 0;
}

// ---- events ----

int32_t CompatWindowKeyCode(int32_t inScanCode, int32_t inKeySymbol)
{
  // The symbol comes first so that letters follow the user's layout. SDL gives it in lower case,
  // so 'a' (97) becomes 65.
  if (inKeySymbol >= 'a' && inKeySymbol <= 'z')
    return inKeySymbol - 'a' + 'A';
  // Where the number row gives other symbols without Shift, as on French keyboards, '&' fails this
  // test and the position still yields '1'.
  if (inKeySymbol >= '0' && inKeySymbol <= '9')
    return inKeySymbol;
  return KeyCodeOfScanCode(inScanCode);
}

int32_t CompatWindowGetModifiers()
{
  // Reads the modifiers held now. Mouse events use this because, unlike key events, SDL's carry no
  // modifier state.
  return ModifiersOf(static_cast<uint16_t>(SDL_GetModState()));
}

void CompatWindowTranslateEvent(const void* inEvent, std::vector<CompatWindowEvent>* outEvents)
{
  // inEvent must point to an SDL_Event. Records are appended to outEvents, which is never cleared
  // here; an event of no interest adds none.
  const SDL_Event& event = *static_cast<const SDL_Event*>(inEvent);
  CompatWindowEvent out;
  auto windowOf = [](uint32_t inId) { return CompatWindowFromId(inId); };
  switch (event.type)
  {
    case SDL_QUIT:
      out.mKind = ECEK_Quit;
      outEvents->push_back(out);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
      out.mWindow = windowOf(event.key.windowID);
      // The scan code is read as a number: a value outside SDL's enumeration is no key.
      int32_t scanCode = 0;
      // The byte copy below relies on both types having the same size.
      static_assert(sizeof(event.key.keysym.scancode) == sizeof(scanCode), "scan codes are 32-bit");
      std::memcpy(&scanCode, &event.key.keysym.scancode, sizeof(scanCode));
      out.mCode = CompatWindowKeyCode(scanCode, event.key.keysym.sym);
      // Keys without a code are dropped for both press and release, so no half of a pair gets
      // through.
      if (out.mCode == 0)
        return;
      out.mModifiers = ModifiersOf(event.key.keysym.mod);
      out.mKind = event.type == SDL_KEYDOWN ? ECEK_KeyDown : ECEK_KeyUp;
      out.mRepeat = event.key.repeat ? 1 : 0;
      outEvents->push_back(out);
      if (event.type == SDL_KEYDOWN)
      {
        // The key record is already stored as a copy, so out is reused and keeps its window and
        // modifiers. Control with C thus gives a key-down of 67 followed by a character of 3.
        if (const int32_t character = TranslatedCharacter(out.mCode, out.mModifiers))
        {
          out.mKind = ECEK_Char;
          out.mCode = character;
          out.mRepeat = 0;
          outEvents->push_back(out);
        }
      }
      return;
    }
    case SDL_TEXTINPUT:
    {
      out.mWindow = windowOf(event.text.windowID);
      out.mKind = ECEK_Char;
      // One byte longer than SDL's field and zeroed, so the text is terminated even when it fills
      // the field.
      char text[sizeof(event.text.text) + 1] = {};
      std::memcpy(text, event.text.text, sizeof(event.text.text));
      const std::u16string wide = CFUtf8ToWide(text);
      // One record per UTF-16 unit: a character beyond the basic plane arrives as two records,
      // high surrogate first.
      for (char16_t unit : wide)
      {
        out.mCode = unit;
        outEvents->push_back(out);
      }
      return;
    }
    case SDL_MOUSEMOTION:
      // Relative motion is stored in addition to the ordinary move record, not in its place.
      if (sRelative)
        AddMotion(event.motion.xrel, event.motion.yrel);
      out.mWindow = windowOf(event.motion.windowID);
      out.mKind = ECEK_MouseMove;
      out.mX = event.motion.x;
      out.mY = event.motion.y;
      out.mModifiers = CompatWindowGetModifiers();
      outEvents->push_back(out);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.mWindow = windowOf(event.button.windowID);
      // The numbering is left 0, right 1, middle 2, which differs from SDL's order. Further
      // buttons give no record.
      switch (event.button.button)
      {
        case SDL_BUTTON_LEFT: out.mCode = 0; break;
        case SDL_BUTTON_RIGHT: out.mCode = 1; break;
        case SDL_BUTTON_MIDDLE: out.mCode = 2; break;
        default: return;
      }
      out.mKind = event.type == SDL_MOUSEBUTTONDOWN ? ECEK_ButtonDown : ECEK_ButtonUp;
      // SDL counts quick presses in a row, so a double click arrives as 2.
      out.mClicks = event.button.clicks;
      out.mX = event.button.x;
      out.mY = event.button.y;
      out.mModifiers = CompatWindowGetModifiers();
      outEvents->push_back(out);
      return;
    case SDL_MOUSEWHEEL:
    {
      out.mWindow = windowOf(event.wheel.windowID);
      out.mKind = ECEK_Wheel;
      // The precise value keeps fractions of a notch from touchpads and fine wheels.
      float notches = event.wheel.preciseY;
      if (!std::isfinite(notches))
        return;
      // With flipped scrolling SDL reports the opposite sign; turning it back makes positive
      // always mean away from the user.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
      // A purely sideways scroll has no vertical part and gives no record.
      if (notches == 0.0f)
        return;
      out.mWheel = notches;
      out.mModifiers = CompatWindowGetModifiers();
      outEvents->push_back(out);
      return;
    }
    case SDL_WINDOWEVENT:
      out.mWindow = windowOf(event.window.windowID);
      switch (event.window.event)
      {
        case SDL_WINDOWEVENT_CLOSE: out.mKind = ECEK_Close; break;
        case SDL_WINDOWEVENT_MOVED: out.mKind = ECEK_Moved; break;
        // Sent for size changes made by the program as well as by the user, unlike SDL's plain
        // resized event, so one case covers both.
        case SDL_WINDOWEVENT_SIZE_CHANGED: out.mKind = ECEK_Resized; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.mKind = ECEK_FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.mKind = ECEK_FocusLost; break;
        case SDL_WINDOWEVENT_EXPOSED: out.mKind = ECEK_Exposed; break;
        default: return;
      }
      // The new position for a move and the new width and height for a resize; the other kinds
      // give these values no meaning.
      out.mX = event.window.data1;
      out.mY = event.window.data2;
      outEvents->push_back(out);
      return;
    default:
      return;
  }
}

bool CompatWindowPollEvent(CompatWindowEvent* outEvent)
{
  // Waiting records go out before SDL is asked again, which keeps the order of events. The loop
  // goes on because an event may translate to nothing; false means that both queues are empty.
  for (;;)
  {
    while (!sPending.empty())
    {
      *outEvent = sPending.front();
      sPending.pop_front();
      // Skips records blanked by CompatWindowDestroy. They were already copied out, so after a
      // false answer outEvent may hold one.
      if (outEvent->mKind != ECEK_None)
        return true;
    }
    SDL_Event event;
    if (!SDL_PollEvent(&event))
      return false;
    std::vector<CompatWindowEvent> records;
    CompatWindowTranslateEvent(&event, &records);
    sPending.insert(sPending.end(), records.begin(), records.end());
  }
}

// ---- display modes ----

std::vector<CompatDisplayMode> CompatWindowGetDisplayModes()
{
  {
    std::lock_guard<std::mutex> guard(sModeLock);
    // A test list replaces the host's modes entirely, even when it is empty.
    if (sHasTestModes)
      return sTestModes;
  }
  std::vector<CompatDisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  // Covers the first display only. A failed count is negative, so the loop does not run and the
  // list stays empty. Modes that differ only in refresh rate appear as repeated sizes.
  for (int i = 0; i < count; ++i)
  {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0)
      modes.push_back({mode.w, mode.h});
  }
  return modes;
}

void CompatWindowSetTestDisplayModes(const std::vector<CompatDisplayMode>* inModes)
{
  std::lock_guard<std::mutex> guard(sModeLock);
  // Null returns to the host's modes; a list, even an empty one, takes their place.
  sHasTestModes = inModes != nullptr;
  sTestModes = inModes ? *inModes : std::vector<CompatDisplayMode>();
}

bool CompatWindowGetDesktopMode(CompatDisplayMode* outMode)
{
  {
    std::lock_guard<std::mutex> guard(sModeLock);
    if (sHasTestModes)
    {
      // The first test mode stands for the desktop's, so an empty list means that there is none.
      if (sTestModes.empty())
        return false;
      *outMode = sTestModes.front();
      return true;
    }
  }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
    return false;
  *outMode = {mode.w, mode.h};
  return true;
}

bool CompatWindowGetWorkArea(int32_t inX, int32_t inY, int32_t* outLTRB)
{
  const int displays = SDL_GetNumVideoDisplays();
  int chosen = -1;
  // The first display that contains the point wins. On an edge shared by two displays the point
  // belongs to the right or lower one, as a rectangle excludes its far edges.
  for (int i = 0; i < displays && chosen < 0; ++i)
  {
    SDL_Rect bounds;
    const SDL_Point point = {inX, inY};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds))
      chosen = i;
  }
  // A point outside every display falls back to the first one.
  if (chosen < 0)
    chosen = 0;
  SDL_Rect area;
  if (displays <= 0 || SDL_GetDisplayUsableBounds(chosen, &area) != 0)
    return false;
  // The usable bounds leave out panels and docks. Position and size become edges: y 40 with height
  // 1040 gives top 40 and bottom 1080.
  outLTRB[0] = area.x;
  outLTRB[1] = area.y;
  outLTRB[2] = area.x + area.w;
  outLTRB[3] = area.y + area.h;
  return true;
}

// ---- cursors ----

void* CompatCursorCreate(const uint32_t* inPixels, int32_t inHotX, int32_t inHotY)
{
  // Expects 32 by 32 ARGB pixels, 128 bytes a row. The surface only borrows them, and the cast is
  // there because SDL's parameter is not const.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(inPixels), 32, 32, 32, 32 * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (!surface)
    return nullptr;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, inHotX, inHotY);
  // The cursor keeps its own copy of the image, so the surface can go whether or not the cursor
  // was made.
  SDL_FreeSurface(surface);
  return cursor;
}

void CompatCursorSet(void* inCursor)
{
  // Null leaves the current cursor in place; the arrow has its own call.
  if (inCursor)
    SDL_SetCursor(static_cast<SDL_Cursor*>(inCursor));
}

void CompatCursorSetArrow()
{
  static SDL_Cursor* sArrow = nullptr;
  // Made on first use and then shared; a failed attempt is repeated on the next call.
  if (!sArrow)
    sArrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (sArrow)
    SDL_SetCursor(sArrow);
}

void CompatCursorDestroy(void* inCursor)
{
  if (inCursor)
    SDL_FreeCursor(static_cast<SDL_Cursor*>(inCursor));
}

void CompatCursorShow(bool inShow)
{
  SDL_ShowCursor(inShow ? SDL_ENABLE : SDL_DISABLE);
}

// ---- clipboard ----

bool CompatClipboardSet(const char16_t* inText)
{
  return SDL_SetClipboardText(CFWideToUtf8(inText ? inText : u"").c_str()) == 0;
}

bool CompatClipboardGet(std::u16string* outText)
{
  outText->clear();
  // False for an empty clipboard too, with outText already cleared.
  if (!SDL_HasClipboardText())
    return false;
  char* text = SDL_GetClipboardText();
  if (!text)
    return false;
  *outText = CFUtf8ToWide(text);
  // SDL allocated the text, so SDL must free it, once the copy is made.
  SDL_free(text);
  return true;
}

// ---- processes ----

bool CompatSpawn(const std::vector<std::string>& inArguments, const char* inFolder)
{
  if (inArguments.empty())
    return false;
  std::vector<char*> argv;
  // The pointers lead into the caller's strings, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& argument : inArguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  // The argument list has to end with a null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder changes in the child only; this process keeps its own. Null or empty leaves the
  // child in the current folder.
  if (inFolder && *inFolder)
    posix_spawn_file_actions_addchdir_np(&actions, inFolder);
  pid_t pid = 0;
  // A name without a slash is looked up along PATH. Nothing waits for the child, so true says that
  // it was started, not how it ended.
  const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0;
}

std::string CompatOwnProgramPath()
{
  std::vector<char> buffer(4096);
  for (;;)
  {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0)
      return std::string();
    // readlink cuts a long path without an error and adds no terminator. A result that fills the
    // buffer may be cut, so the buffer doubles and the link is read again; only a shorter result
    // is complete.
    if (static_cast<size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> CompatSplitArguments(const char16_t* inText)
{
  std::vector<std::string> words;
  const std::string text = CFWideToUtf8(inText ? inText : u"");
  std::string word;
  bool inWord = false;
  bool quoted = false;
  // Going byte by byte works on UTF-8, since the quote, the blank and the tab never occur inside a
  // longer character.
  for (char c : text)
  {
    if (c == '"')
    {
      // Quotes are dropped and only switch whether blanks split. They may sit inside a word, so
      // a"b c"d is the single word ab cd; a missing closing quote runs to the end, and a backslash
      // has no special meaning.
      quoted = !quoted;
      // Makes an empty pair of quotes count as an empty word.
      inWord = true;
    }
    else if ((c == ' ' || c == '\t') && !quoted)
    {
      // Several blanks in a row add no empty words.
      if (inWord)
        words.push_back(word);
      word.clear();
      inWord = false;
    }
    else
    {
      word += c;
      inWord = true;
    }
  }
  if (inWord)
    words.push_back(word);
  return words;
}

bool CompatRestartProgram(const char16_t* inArguments, const char16_t* inFolder)
{
  std::vector<std::string> words = CompatSplitArguments(inArguments);
  const std::string self = CompatOwnProgramPath();
  if (self.empty())
    return false;
  // The program's own path becomes the first argument, which is also the name CompatSpawn starts.
  words.insert(words.begin(), self);
  const std::string folder = inFolder ? CFWideToUtf8(inFolder) : std::string();
  // Only starts the second copy; this process runs on, and ending it is left to the caller.
  return CompatSpawn(words, folder.c_str());
}

bool CompatOpenPath(const char16_t* inPath)
{
  if (!inPath)
    return false;
  // The path travels as one argument with no shell between, so blanks in it need no quoting. True
  // means that xdg-open started, not that it could open the path.
  return CompatSpawn({"xdg-open", CFWideToUtf8(inPath)}, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Tooltips

namespace
{
constexpr int32_t kTooltipPointSize = 9;
constexpr int32_t kTooltipMargin = 4;  // pixels around the text
constexpr uint32_t kTooltipBackground = 0xFFFFE1;
constexpr uint32_t kTooltipBorder = 0x767676;

bool MeasureWidth(const std::u16string& inText, int32_t* outWidth)
{
  int32_t height = 0;
  // Works only between CompatTextDrawStart and CompatTextDrawStop.
  return CompatTextDrawMeasure(inText.c_str(), outWidth, &height);
}

// Lines of at most inMaxWidth pixels: explicit breaks first, then blanks. Needs the font.
std::vector<std::u16string> WrapText(const std::u16string& inText, int32_t inMaxWidth)
{
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The end position itself counts, so a text that ends in a line break gets a last empty line:
  // "a" plus a break gives "a" and "".
  while (start <= inText.size())
  {
    size_t end = inText.find(u'\n', start);
    if (end == std::u16string::npos)
      end = inText.size();
    std::u16string paragraph = inText.substr(start, end - start);
    // Accepts line ends of carriage return and line feed as well.
    if (!paragraph.empty() && paragraph.back() == u'\r')
      paragraph.pop_back();
    std::u16string line;
    size_t at = 0;
    while (at < paragraph.size())
    {
      size_t wordEnd = paragraph.find(u' ', at);
      if (wordEnd == std::u16string::npos)
        wordEnd = paragraph.size();
      const std::u16string word = paragraph.substr(at, wordEnd - at);
      const std::u16string joined = line.empty() ? word : line + u" " + word;
      int32_t width = 0;
      // Words join the line while it fits. A word wider than the limit stays whole on its own
      // line, and a failed measurement also joins rather than breaks.
      if (!line.empty() && MeasureWidth(joined, &width) && width > inMaxWidth)
      {
        lines.push_back(line);
        line = word;
      }
      else
        line = joined;
      at = wordEnd + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
}  // namespace

// A tooltip's window and its last laid-out text. The window is made by the first successful show
// and reused; hiding keeps it, together with the lines and the size, which includes the margins.
struct CompatTooltip
{
  SDL_Window* mWindow = nullptr;
  bool mShown = false;
  std::vector<std::u16string> mLines;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

CompatTooltip* CompatTooltipCreate()
{
  // Touches no SDL, so a tooltip may be created before video starts. The caller owns it and frees
  // it with CompatTooltipDestroy.
  return new CompatTooltip;
}

void CompatTooltipDestroy(CompatTooltip* inTooltip)
{
  if (!inTooltip)
    return;
  if (inTooltip->mWindow)
    SDL_DestroyWindow(inTooltip->mWindow);
  delete inTooltip;
}

bool CompatTooltipShow(CompatTooltip* inTooltip, const char16_t* inText, int32_t inX, int32_t inY,
                       int32_t inMaxWidth)
{
  if (!inTooltip)
    return false;
  const std::u16string text = inText ? inText : u"";
  // Showing an empty text is a successful hide.
  if (text.empty())
  {
    CompatTooltipHide(inTooltip);
    return true;
  }
  // Once the text drawing has started, every way out below must stop it again.
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !CompatTextDrawStart(kTooltipPointSize, nullptr, nullptr))
  {
    CompatTooltipHide(inTooltip);
    return false;
  }
  inTooltip->mLines = WrapText(text, std::max(inMaxWidth, 1));
  int32_t width = 0, lineHeight = 0;
  for (const std::u16string& line : inTooltip->mLines)
  {
    int32_t w = 0;
    // The height of the last line measured serves for all lines.
    CompatTextDrawMeasure(line.c_str(), &w, &lineHeight);
    width = std::max(width, w);
  }
  // A widest line of 60 pixels and two lines of 14 give a window of 68 by 36.
  inTooltip->mWidth = width + 2 * kTooltipMargin;
  inTooltip->mHeight = lineHeight * static_cast<int32_t>(inTooltip->mLines.size()) + 2 * kTooltipMargin;
  if (!inTooltip->mWindow)
    inTooltip->mWindow = SDL_CreateWindow("", inX, inY, inTooltip->mWidth, inTooltip->mHeight,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_TOOLTIP |
                                              SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
  if (!inTooltip->mWindow)
  {
    CompatTextDrawStop();
    inTooltip->mShown = false;
    return false;
  }
  // Needed when the window is reused. It comes before the surface is fetched, because a resize
  // makes an earlier window surface invalid.
  SDL_SetWindowSize(inTooltip->mWindow, inTooltip->mWidth, inTooltip->mHeight);
  SDL_SetWindowPosition(inTooltip->mWindow, inX, inY);
  SDL_ShowWindow(inTooltip->mWindow);
  // Without a surface the window stays unpainted, but the tooltip still counts as shown.
  if (SDL_Surface* surface = SDL_GetWindowSurface(inTooltip->mWindow))
  {
    auto rgb = [surface](uint32_t inColour) {
      return SDL_MapRGB(surface->format, Uint8(inColour >> 16), Uint8(inColour >> 8), Uint8(inColour));
    };
    // The border colour fills everything, and the background then covers all but the outer pixel,
    // which leaves a frame.
    SDL_FillRect(surface, nullptr, rgb(kTooltipBorder));
    SDL_Rect inside = {1, 1, surface->w - 2, surface->h - 2};
    SDL_FillRect(surface, &inside, rgb(kTooltipBackground));
    int32_t y = kTooltipMargin;
    for (const std::u16string& line : inTooltip->mLines)
    {
      CompatTextImage image;
      if (!line.empty() && CompatTextDrawLine(line.c_str(), 0x000000, &image) && image.mWidth > 0)
      {
        // Borrows the pixels of image, which must therefore live until the surface is freed below.
        if (SDL_Surface* glyphs = SDL_CreateRGBSurfaceWithFormatFrom(image.mPixels.data(), image.mWidth,
                                                                     image.mHeight, 32, image.mWidth * 4,
                                                                     SDL_PIXELFORMAT_ARGB8888))
        {
          // Blending by alpha lets the smooth edges of the letters mix with the background.
          SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
          SDL_Rect at = {kTooltipMargin, y, image.mWidth, image.mHeight};
          SDL_BlitSurface(glyphs, nullptr, surface, &at);
          SDL_FreeSurface(glyphs);
        }
      }
      // Advances for blank lines and failed draws too, so later lines keep their places.
      y += lineHeight;
    }
    // Up to here the drawing is only in memory; this puts it on the screen.
    SDL_UpdateWindowSurface(inTooltip->mWindow);
  }
  CompatTextDrawStop();
  inTooltip->mShown = true;
  return true;
}

void CompatTooltipHide(CompatTooltip* inTooltip)
{
  if (!inTooltip)
    return;
  if (inTooltip->mWindow && inTooltip->mShown)
    SDL_HideWindow(inTooltip->mWindow);
  inTooltip->mShown = false;
}

bool CompatTooltipIsShown(const CompatTooltip* inTooltip)
{
  return inTooltip && inTooltip->mShown;
}

std::vector<std::u16string> CompatTooltipGetLines(const CompatTooltip* inTooltip)
{
  // Returns a copy of the lines last laid out, which are still there after the tooltip is hidden.
  return inTooltip ? inTooltip->mLines : std::vector<std::u16string>();
}

// The size is 0 by 0 for null and before the first layout; after a hide it keeps its last value.
void CompatTooltipGetSize(const CompatTooltip* inTooltip, int32_t* outWidth, int32_t* outHeight)
{
  *outWidth = inTooltip ? inTooltip->mWidth : 0;
  *outHeight = inTooltip ? inTooltip->mHeight : 0;
}
