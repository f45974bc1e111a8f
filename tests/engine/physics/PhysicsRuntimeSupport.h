// Starts the physics runtime for a test that needs the real one: the switch set, the runtime
// started with its start-up boxes answered OK. False when this build has no runtime (the test
// skips then).
#pragma once

#include "engine/physics/AgeiaPhysXStuff.h"
#include "foundation/platform/PlatformFunctions.h"

inline bool ZTStartPhysicsRuntime()
{
  ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
  ZFSetUseExternalPhysicsEngine(1);
  ZPhInitPhysicsEngine();
  ZFSetMessageBoxResponder(nullptr);
  return gUseExternalPhysicsEngine != 0;
}
