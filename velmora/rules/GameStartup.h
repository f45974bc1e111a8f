// The game module's start-up hook.
#pragma once

// Run outside the editor once the first sector is chosen.
void ZFGameStartupHook();
