// The game module's start-up hook, run outside the editor once the first sector is chosen.
#pragma once

void ZFGameStartupHook();
