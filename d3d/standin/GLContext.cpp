// EGL surfaceless contexts and window contexts (see the header).
#include "d3d/standin/GLContext.h"

#include "compat/CompatGLWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>

namespace
{
// Creates and switches the OpenGL contexts behind D3DGLContext, either headless on a surfaceless
// EGL display or borrowed from a CompatGLWindow. The display is opened once for the process and
// shared by the headless contexts; its failure text is kept for later callers. Each thread
// remembers the D3DGLContext it last made current, so MakeCurrent can return early. That record
// holds only while switches on the thread go through this class.
std::once_flag sDisplayOnce;
EGLDisplay sDisplay = EGL_NO_DISPLAY;
std::string sDisplayFailure;

// The context current on this thread, so that switching between devices costs one call.
thread_local const void* tCurrent = nullptr;

void OpenDisplay()
{
  auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
  if (!getPlatformDisplay)
  {
    sDisplayFailure = "eglGetPlatformDisplayEXT is missing";
    return;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY)
  {
    sDisplayFailure = "no surfaceless EGL display";
    return;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor))
  {
    sDisplayFailure = "eglInitialize failed (error 0x" + std::to_string(eglGetError()) + ")";
    return;
  }
  // Published only after eglInitialize succeeds, so EGL_NO_DISPLAY marks every earlier failure.
  sDisplay = display;
}

EGLDisplay Display(std::string* outReason)
{
  // Runs OpenDisplay once, with concurrent first callers waiting for it. A failure is final: later
  // calls get the same stored reason and no new attempt.
  std::call_once(sDisplayOnce, OpenDisplay);
  if (sDisplay == EGL_NO_DISPLAY && outReason)
    *outReason = sDisplayFailure;
  return sDisplay;
}

EGLContext MakeEGLContext(std::string* outReason)
{
  EGLDisplay display = Display(outReason);
  if (display == EGL_NO_DISPLAY)
    return EGL_NO_CONTEXT;
  // The bound API is per thread.
  if (!eglBindAPI(EGL_OPENGL_API))
  {
    if (outReason)
      *outReason = "eglBindAPI(EGL_OPENGL_API) failed";
    return EGL_NO_CONTEXT;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  // No config is needed because these contexts are made current without a surface.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT && outReason)
    *outReason = "no OpenGL 3.3 core context (EGL error 0x" + std::to_string(eglGetError()) + ")";
  return context;
}
}  // namespace

bool D3DGLAvailable(std::string* outReason)
{
  static std::once_flag once;
  static bool available = false;
  static std::string reason;
  // The probe runs once, and its answer and reason are kept for the life of the process.
  std::call_once(once,
                 []
                 {
                   EGLContext context = MakeEGLContext(&reason);
                   if (context != EGL_NO_CONTEXT)
                   {
                     available = true;
                     // The trial context was never made current, so it can be destroyed at once
                     // and the thread's current context stays as it was.
                     eglDestroyContext(sDisplay, context);
                   }
                 });
  if (!available && outReason)
    *outReason = reason;
  return available;
}

D3DGLContext* D3DGLContext::CreateHeadless(std::string* outReason)
{
  EGLContext context = MakeEGLContext(outReason);
  if (context == EGL_NO_CONTEXT)
    return nullptr;
  D3DGLContext* out = new D3DGLContext();
  out->mContext = context;
  if (!out->MakeCurrent())
  {
    if (outReason)
      *outReason = "eglMakeCurrent failed without a surface";
    // The destructor also destroys the EGL context, which out already owns.
    delete out;
    return nullptr;
  }
  return out;
}

D3DGLContext* D3DGLContext::CreateForWindow(CompatGLWindow* inWindow, std::string* outReason)
{
  if (!inWindow)
    return nullptr;
  D3DGLContext* out = new D3DGLContext();
  // With mWindow set, MakeCurrent and the destructor go through the window functions rather than
  // EGL.
  out->mWindow = inWindow;
  if (!out->MakeCurrent())
  {
    if (outReason)
      *outReason = "the window's context cannot be made current";
    delete out;
    return nullptr;
  }
  return out;
}

D3DGLContext::~D3DGLContext()
{
  // The context is released before it is destroyed, because EGL defers destroying one that is
  // still current. Clearing tCurrent also keeps a later object at the same address from being
  // taken for the current one.
  if (tCurrent == this)
  {
    if (mWindow)
      CompatGLWindowMakeCurrent(nullptr);
    else
      eglMakeCurrent(sDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    tCurrent = nullptr;
  }
  // Only headless contexts are destroyed here; CreateForWindow stores no EGL context, so the
  // window's own is left alone.
  if (mContext)
    eglDestroyContext(sDisplay, (EGLContext)mContext);
}

bool D3DGLContext::MakeCurrent()
{
  if (tCurrent == this)
    return true;
  bool made =
      mWindow ? CompatGLWindowMakeCurrent(mWindow)
              : eglMakeCurrent(sDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, (EGLContext)mContext) == EGL_TRUE;
  // After a failed switch the record is cleared, so the next MakeCurrent on any object makes the
  // real call again.
  tCurrent = made ? this : nullptr;
  return made;
}
