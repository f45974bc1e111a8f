#include "velmora/rules/GameStartup.h"

#include "engine/render/DisplaySettings.h"
#include "engine/render/PostEffects.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/IniCache.h"
#include "velmora/pilots/PilotOptions.h"

// The game's look: bloom always; in the game (the editor keeps what it has) no depth of field
// and motion blur as configured; lit alpha draws no velocities, so neither effect then.
void ZFGameStartupHook()
{
  gBloomEnabled = 1;
  if (!gIsEditor)
  {
    gDepthOfFieldEnabled = 0;
    gMotionBlurEnabled = gIniCache.GetInt(u"Config", u"Display", u"UseMotionBlur", 0) != 0 ? 1 : 0;
  }
  if (gUseLitAlpha)
  {
    gDepthOfFieldEnabled = 0;
    gMotionBlurEnabled = 0;
  }
  // The options menu works on the front end too, where no pilot answers it.
  ZFInstallProfileOptions();
}
