// BM_VehicleTick: one tick of a four-wheeled car on the Bullet runtime under full throttle and
// steering (wheel queries, the motor and gearbox, steering and the torques given to the wheels;
// goal: at most 20 us per vehicle). BM_VehicleTickAndStep adds the 1/60 s step of the scene the
// car drives in (the body and its four wheel rays).
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "foundation/core/FrameClock.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/VehicleTestSupport.h"

namespace
{
// The car on a large static ground in the universe's scene, settled on its wheels and rolling.
VehicleEntity* DrivingCar()
{
  static VehicleEntity* sCar = nullptr;
  if (sCar)
    return sCar;
  ZOUniverse* universe = ZBEngineWorld();
  if (!gPhysicsSDK)
  {
    ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
    gUseExternalPhysicsEngine = 1;
    ZPhInitPhysicsEngine();
    ZFSetMessageBoxResponder(nullptr);
  }
  if (!gPhysicsSDK)
    return nullptr;
  if (!universe->mPhysicsEnvironment)
    universe->mPhysicsEnvironment = ZPhCreateScene();
  auto* scene = static_cast<ZUPhysicsScene*>(universe->mPhysicsEnvironment);
  if (!scene)
    return nullptr;
  ZCPhysicsShapeDescription groundShape;
  groundShape.mDimensions = ZCVector3(5000.0f, 5000.0f, 0.5f);
  ZCPhysicsActorDescription ground;
  ground.mShapes = &groundShape;
  ground.mShapeCount = 1;
  ground.mPosition = ZCVector3(0.0f, 0.0f, -0.5f);
  scene->CreateActor(ground);
  gPhysicsNoSubstanceLogged = true;
  VehicleEntity* car = ZTMakeVehicleEntity(universe, ZCVector3(0.0f, 0.0f, 1.0f));
  car->ReleaseHandbrake();
  car->CreateVehicle(ZCVector3(0.0f, 0.0f, 1.0f), 0, 1, 1, 0);
  if (!car->mVehicle)
    return nullptr;
  gFrameDeltaTime = 1.0f / 60.0f;
  car->mDriveAmount = 1.0f;
  car->mStrafeAmount = 0.3f;
  for (int32 i = 0; i < 60; ++i)
  {
    car->Tick();
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
  }
  sCar = car;
  return car;
}

void BM_VehicleTick(benchmark::State& ioState)
{
  VehicleEntity* car = DrivingCar();
  if (!car)
  {
    ioState.SkipWithError("no physics runtime in this build");
    return;
  }
  gFrameDeltaTime = 1.0f / 60.0f;
  for (auto _ : ioState)
  {
    car->Tick();
    benchmark::DoNotOptimize(gVehicleRPM);
  }
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_VehicleTick);

void BM_VehicleTickAndStep(benchmark::State& ioState)
{
  VehicleEntity* car = DrivingCar();
  if (!car)
  {
    ioState.SkipWithError("no physics runtime in this build");
    return;
  }
  gFrameDeltaTime = 1.0f / 60.0f;
  void* scene = gUniverse->mPhysicsEnvironment;
  for (auto _ : ioState)
  {
    car->Tick();
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
  }
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_VehicleTickAndStep);
}  // namespace
