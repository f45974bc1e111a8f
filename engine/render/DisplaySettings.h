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
// Width of the main window / 1280 outside the editor, the factor of every glyph size of the 2D
// drawer; the window layer sets it with the size (1 until then).
extern float gUIWidthScale;
