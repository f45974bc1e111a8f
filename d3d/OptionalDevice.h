// The device of a window that can do without one: the main window of a run without a display.
#pragma once

#include "d3d/standin/D3D9StandIn.h"
#include "foundation/core/ZarnithTypes.h"

// 0, with the reason in the run log, when the back end cannot make a device here (no EGL
// context for the GL device, or the device refused); otherwise as ZRCreateDevice.
int32 ZRCreateOptionalDevice(HWND inWindow, int32 inWidth, int32 inHeight);
// 1 while the device was made by ZRCreateOptionalDevice: it draws offscreen, where a present
// waits for no display, so the main loop paces its frames itself.
int32 ZRIsDeviceOffscreen();
