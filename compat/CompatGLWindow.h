// A desktop window with an OpenGL 3.3 core context (SDL2), for a GL device to present into.
//
// The window's handle is the CompatGLWindow pointer itself; CompatGLWindowFromHandle answers
// only for windows that are alive, so any other handle (a headless window) is "no window".
#pragma once

#include <string>

struct CompatGLWindow;

// A shown window of the given drawable size with its context current on the calling thread and
// swaps not tied to the display's refresh; null with the reason when there is no display or no
// 3.3 core context.
CompatGLWindow* CompatGLWindowCreate(const char* inTitle, int inWidth, int inHeight, std::string* outReason);
// A window at (inX, inY) with extra SDL window flags; with inContextOptional a driver without
// OpenGL still gives a window, one without a context.
CompatGLWindow* CompatGLWindowCreateAt(const char* inTitle, int inX, int inY, int inWidth, int inHeight,
                                       unsigned inSDLFlags, bool inContextOptional, std::string* outReason);
// The SDL_Window behind a window (for compat's own use).
void* CompatGLWindowGetSDLWindow(CompatGLWindow* inWindow);
void CompatGLWindowDestroy(CompatGLWindow* inWindow);
CompatGLWindow* CompatGLWindowFromHandle(void* inHandle);
// Makes the window's context current (null: no context current); false on failure.
bool CompatGLWindowMakeCurrent(CompatGLWindow* inWindow);
// Makes inContextOwner's context current drawing into inTarget (windows made here share one
// pixel format), so one context can present into another window; false on failure.
bool CompatGLWindowBindContext(CompatGLWindow* inTarget, CompatGLWindow* inContextOwner);
void CompatGLWindowSwap(CompatGLWindow* inWindow);
void CompatGLWindowGetDrawableSize(CompatGLWindow* inWindow, int* outWidth, int* outHeight);
