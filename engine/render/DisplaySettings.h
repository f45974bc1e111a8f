// The [Display] settings of Config.ini, which start-up reads and the renderer, the device and
// the window manager size themselves by. They live with the renderer so that every floor that
// draws can read them.
#pragma once

#include "foundation/core/ZarnithTypes.h"

extern int32 gScreenWidth;
extern int32 gScreenHeight;
extern int32 gUseLitAlpha;
extern int32 gFullscreen;
extern int32 gMSAALevel;
extern int32 gTopMipCountToSkip;
