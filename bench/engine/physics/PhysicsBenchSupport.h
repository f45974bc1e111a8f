// The physics runtime for the benchmarks that time the real one.
#pragma once

#include "engine/physics/AgeiaPhysXStuff.h"
#include "foundation/platform/PlatformFunctions.h"

// Starts the runtime once, its start-up boxes answered OK; false when this build has none.
inline bool ZBStartPhysicsRuntime()
{
  if (!gPhysicsSDK)
  {
    ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
    gUseExternalPhysicsEngine = 1;
    ZPhInitPhysicsEngine();
    ZFSetMessageBoxResponder(nullptr);
  }
  return gPhysicsSDK != nullptr;
}
