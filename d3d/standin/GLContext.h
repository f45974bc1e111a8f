// The OpenGL context a GL device draws with: OpenGL 3.3 core on Mesa through EGL with no
// surface at all (everything is drawn into framebuffer objects), or the context of a compat GL
// window when the device was given one.
//
// The EGL display is opened once per process and never terminated: terminating it unloads the
// driver, which then leaks behind our back, and a second open costs the driver load again.
#pragma once

#include <string>

struct CompatGLWindow;

class D3DGLContext
{
public:
  // A surfaceless context, current on the calling thread; null with the reason when none can
  // be made (no EGL, no surfaceless platform, no 3.3 core).
  static D3DGLContext* CreateHeadless(std::string* outReason);
  // The window's own context (made by compat), current on the calling thread.
  static D3DGLContext* CreateForWindow(CompatGLWindow* inWindow, std::string* outReason);
  ~D3DGLContext();

  // Makes the context current on the calling thread when it is not already.
  bool MakeCurrent();
  CompatGLWindow* GetWindow() const { return mWindow; }

private:
  D3DGLContext() = default;
  void* mContext = nullptr;  // EGLContext
  CompatGLWindow* mWindow = nullptr;
};

// True when the calling thread can have a headless context (the reason when not); the
// answer is worked out once per process.
bool D3DGLAvailable(std::string* outReason);
