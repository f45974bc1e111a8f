// The device of the main window of a run without a display.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUPlatformWindow;

// Whether the main window ZFCreateWindowManager makes without a display gets a device (the back
// end's: the GL device drawing offscreen through EGL, or the recording device a test picked). On
// for the program; tests that run the program in-process and need no device turn it off.
extern int32 gHeadlessMainWindowMakesDevice;

// The window manager's main window gets a device when one can be made here; without one the run
// goes on, the reason logged. Does nothing for other windows.
void ZFInitOptionalRenderDevice(ZUPlatformWindow* inWindow);
