// SDL2 windows with OpenGL contexts (see the header).
#include "compat/CompatGLWindow.h"

#include <SDL2/SDL.h>

#include <mutex>
#include <set>

// One window with its own context. mContext is null when the window was made without OpenGL, so
// the calls that need a context test it first.
struct CompatGLWindow
{
  SDL_Window* mWindow = nullptr;
  SDL_GLContext mContext = nullptr;
};

namespace
{
// Guards sLive alone; the SDL calls run outside it.
std::mutex sLock;
std::set<CompatGLWindow*> sLive;
}  // namespace

CompatGLWindow* CompatGLWindowCreate(const char* inTitle, int inWidth, int inHeight, std::string* outReason)
{
  return CompatGLWindowCreateAt(inTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, inWidth, inHeight,
                                SDL_WINDOW_SHOWN, false, outReason);
}

// Each window holds one count of SDL's video subsystem, which CompatGLWindowDestroy gives back; a
// failure after SDL_InitSubSystem has succeeded gives it back here.
CompatGLWindow* CompatGLWindowCreateAt(const char* inTitle, int inX, int inY, int inWidth, int inHeight,
                                       unsigned inSDLFlags, bool inContextOptional, std::string* outReason)
{
  auto fail = [outReason](const std::string& inWhat)
  {
    if (outReason)
      *outReason = inWhat + ": " + SDL_GetError();
    return nullptr;
  };
  if (inWidth <= 0 || inHeight <= 0)
  {
    if (outReason)
      *outReason = "bad window size";
    return nullptr;
  }
  // The device's own contexts are EGL ones; the window's context then comes from the same
  // library, so switching between them stays within one vendor's dispatch.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // The engine listens for SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail("no video");
  // SDL reads these attributes when it makes an OpenGL window and its context, so they have to be
  // set before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow(inTitle ? inTitle : "", inX, inY, inWidth, inHeight,
                                        SDL_WINDOW_OPENGL | inSDLFlags);
  // A driver without OpenGL (SDL's dummy one) still makes plain windows.
  if (!window && inContextOptional)
    window = SDL_CreateWindow(inTitle ? inTitle : "", inX, inY, inWidth, inHeight, inSDLFlags);
  if (!window)
  {
    // The reason is taken before the clean-up, because later SDL calls may change what
    // SDL_GetError returns.
    fail("no window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = nullptr;
  // The plain fallback window lacks the OpenGL flag, so no context is tried for it and mContext
  // stays null.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)
    context = SDL_GL_CreateContext(window);
  if (!context && !inContextOptional)
  {
    fail("no OpenGL 3.3 core context");
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The swap interval belongs to the current context, and SDL_GL_CreateContext has just made this
  // one current.
  if (context)
    SDL_GL_SetSwapInterval(0);
  CompatGLWindow* out = new CompatGLWindow{window, context};
  std::lock_guard<std::mutex> guard(sLock);
  sLive.insert(out);
  return out;
}

void* CompatGLWindowGetSDLWindow(CompatGLWindow* inWindow)
{
  return inWindow ? inWindow->mWindow : nullptr;
}

// Taking the pointer out of sLive first makes a null, unknown or already destroyed window a no-op
// before anything is dereferenced. The context goes before its window, and the video count last.
void CompatGLWindowDestroy(CompatGLWindow* inWindow)
{
  {
    std::lock_guard<std::mutex> guard(sLock);
    if (!sLive.erase(inWindow))
      return;
  }
  // Another window's context may be current (drawing into this one or its own): leave it.
  if (inWindow->mContext && SDL_GL_GetCurrentContext() == inWindow->mContext)
    SDL_GL_MakeCurrent(inWindow->mWindow, nullptr);
  if (inWindow->mContext)
    SDL_GL_DeleteContext(inWindow->mContext);
  SDL_DestroyWindow(inWindow->mWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  delete inWindow;
}

// Compares the pointer's value without reading through it, so a handle of some other kind simply
// gives null.
CompatGLWindow* CompatGLWindowFromHandle(void* inHandle)
{
  std::lock_guard<std::mutex> guard(sLock);
  auto found = sLive.find(static_cast<CompatGLWindow*>(inHandle));
  return found == sLive.end() ? nullptr : *found;
}

bool CompatGLWindowMakeCurrent(CompatGLWindow* inWindow)
{
  if (!inWindow)
  {
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    return !current || SDL_GL_MakeCurrent(current, nullptr) == 0;
  }
  // A window of a driver without OpenGL has no context to make current.
  if (!inWindow->mContext)
    return false;
  return SDL_GL_MakeCurrent(inWindow->mWindow, inWindow->mContext) == 0;
}

bool CompatGLWindowBindContext(CompatGLWindow* inTarget, CompatGLWindow* inContextOwner)
{
  // Both sides are needed: a context to lend, and a target window that was made for OpenGL. Unlike
  // in CompatGLWindowMakeCurrent, neither pointer may be null.
  if (!inContextOwner->mContext || !(SDL_GetWindowFlags(inTarget->mWindow) & SDL_WINDOW_OPENGL))
    return false;
  return SDL_GL_MakeCurrent(inTarget->mWindow, inContextOwner->mContext) == 0;
}

void CompatGLWindowSwap(CompatGLWindow* inWindow)
{
  // A window made without OpenGL has no buffers to swap, so the call does nothing.
  if (!(SDL_GetWindowFlags(inWindow->mWindow) & SDL_WINDOW_OPENGL))
    return;
  SDL_GL_SwapWindow(inWindow->mWindow);
}

void CompatGLWindowGetDrawableSize(CompatGLWindow* inWindow, int* outWidth, int* outHeight)
{
  SDL_GL_GetDrawableSize(inWindow->mWindow, outWidth, outHeight);
}
