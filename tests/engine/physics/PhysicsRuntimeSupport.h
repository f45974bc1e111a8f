// Starts and stops the physics runtime for a test that needs the real one.
#pragma once

#include "engine/physics/AgeiaPhysXStuff.h"
#include "foundation/platform/PlatformFunctions.h"

// The switch set, the runtime started with its start-up boxes answered OK. False when this build
// has no runtime (the test skips then).
inline bool ZTStartPhysicsRuntime()
{
  ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
  ZFSetUseExternalPhysicsEngine(1);
  ZPhInitPhysicsEngine();
  ZFSetMessageBoxResponder(nullptr);
  return gUseExternalPhysicsEngine != 0;
}

// The scene held in *ioScene released (it takes its actors with it) and its holder cleared, when
// there are both; then the runtime shut down and the switch cleared.
inline void ZTStopPhysicsRuntime(void** ioScene)
{
  if (ioScene && *ioScene)
    ZPhReleaseScene(*ioScene);
  if (ioScene)
    *ioScene = nullptr;
  if (gPhysicsSDK)
    ZPhShutdownPhysicsEngine();
  gUseExternalPhysicsEngine = 0;
}
