// The process's running flag. Kept apart from FrameClock.h, which most of the engine includes,
// so that only the few files that read or set the flag parse <atomic>.
#pragma once

#include <atomic>

#include "foundation/core/ZarnithTypes.h"

// 1 from start-up until a quit request is accepted. Loader threads read it while the main
// thread may clear it, hence atomic.
extern std::atomic<int32> gIsRunning;
