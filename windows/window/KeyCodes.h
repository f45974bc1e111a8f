// What every window manager answers alike about key codes.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUPlatformWindowManager;

// The key codes that type or edit text.
bool ZFIsTextKeyCode(int32 inKeyCode);
// Whether Shift, Control or Alt (16, 17, 18) is held as the manager last saw it; false for any
// other code.
bool ZFIsModifierKeyDown(const ZUPlatformWindowManager& inManager, int32 inKeyCode);
