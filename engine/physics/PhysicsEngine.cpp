// The physics runtime's entries when no runtime is built in (see PhysicsEngine.h).
#include "engine/physics/PhysicsEngine.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

int32 gUseExternalPhysicsEngine = 0;

void ZPhInitPhysicsEngine()
{
  ZFAssert(gUseExternalPhysicsEngine);
  ZFPrintf(gTextWriter, u"No physics runtime in this build: using the engine's own movement");
  gUseExternalPhysicsEngine = 0;
}

void ZPhShutdownPhysicsEngine()
{
  ZFAssert(gUseExternalPhysicsEngine);
}

void ZPhStartSimulation(void*, float)
{
  ZFAssert(gUseExternalPhysicsEngine);
}

void ZPhFetchResults(void*)
{
  ZFAssert(gUseExternalPhysicsEngine);
}

void ZPhSetSceneGravity(void*, const ZCVector3&)
{
  ZFAssert(gUseExternalPhysicsEngine);
}

void ZPhSetSceneTiming(void*, float, int32)
{
  ZFAssert(gUseExternalPhysicsEngine);
}

void ZFBuildSectorCSG(ZOSector*)
{
  ZFPrintf(gTextWriter, u"Warning: no root CSG meshes were found!");
}

void* ZPhCreateScene()
{
  ZFAssert(gUseExternalPhysicsEngine);
  return nullptr;
}

void ZPhReleaseScene(void*)
{
  ZFAssert(gUseExternalPhysicsEngine);
}

void ZPhVisualizeScene(void*)
{
  ZFAssert(gUseExternalPhysicsEngine);
}
