// The key state read at start-up and the system's stop requests. There is no window or keyboard
// before the window manager exists here, so both come from the host process (see CompatSystem.h).
#include "foundation/platform/PlatformFunctions.h"

#include "compat/CompatSystem.h"

bool ZFIsShiftKeyDown()
{
  return ZCompatIsShiftHeldAtStart();
}

void ZFInstallQuitRequestListener()
{
  ZCompatInstallStopSignalHandlers();
}

int32 ZFTakeQuitRequest()
{
  return ZCompatTakeStopSignal() ? 1 : 0;
}
