// The optional physics runtime. It is not part of this build: start-up finds it missing, logs
// that and switches it off, so every other entry is reached only by mistake (each asserts).
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Whether the physics runtime is in use ([Physics] UseExternalPhysicsEngine).
extern int32 gUseExternalPhysicsEngine;

// Brings the runtime up at start-up; without a runtime it logs and clears
// gUseExternalPhysicsEngine.
void ZPhInitPhysicsEngine();
void ZPhShutdownPhysicsEngine();
// Starts a step of inSeconds for a scene, and fetches its results.
void ZPhStartSimulation(void* inScene, float inSeconds);
void ZPhFetchResults(void* inScene);

struct ZCVector3;
class ZOSector;

// A scene's gravity, and its timing: fixed sub-steps of inMaxTimestep seconds, at most
// inMaxIterations of them per step.
void ZPhSetSceneGravity(void* inScene, const ZCVector3& inGravity);
void ZPhSetSceneTiming(void* inScene, float inMaxTimestep, int32 inMaxIterations);

// Builds the sector's constructive-solid-geometry meshes. No solid-geometry mesh exists in this
// build, so it finds no root mesh and says so.
void ZFBuildSectorCSG(ZOSector* inSector);

// The universe's scene: created with the universe, drawn for debugging every tick, released at
// shutdown.
void* ZPhCreateScene();
void ZPhReleaseScene(void* inScene);
void ZPhVisualizeScene(void* inScene);
