#include "engine/render/DisplaySettings.h"

// Start-up overwrites these from [Display]; the defaults serve runs and tests without it.
int32 gScreenWidth = 640;
float gUIWidthScale = 1.0f;
int32 gScreenHeight = 480;
int32 gUseLitAlpha = 0;
int32 gFullscreen = 0;
int32 gMSAALevel = 0;
int32 gTopMipCountToSkip = 0;
