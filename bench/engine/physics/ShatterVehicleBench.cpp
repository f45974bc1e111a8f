// Shatterable donks, fluid particle units and the vehicle on the platform's physics runtime and
// the recording device.
// BM_ShatterFrame: the per-frame update of a donk whose 10 pieces (the 16 x 8 ball each) are all
// awake: 10 poses read and one rewrite of the shared vertex buffer (goal: at most 0.2 ms).
// BM_Shatter: one shatter of the 694-tetrahedron ball, from the crack to the rewritten buffer
// with the new pieces' actors (ms per shatter; the fresh ball of each iteration is not timed).
// BM_FluidFrame/1000: UpdateFluidParticles over 1,000 runtime particles (10 made that frame), one
// init and one update node, and the instance fill (goal: at most 0.3 ms).
// BM_VehicleTick: one tick of a four-wheeled car on the Bullet runtime under full throttle and
// steering (wheel queries, the motor and gearbox, steering and the torques given to the wheels;
// goal: at most 20 us per vehicle). BM_VehicleTickAndStep adds the 1/60 s step of the scene the
// car drives in (the body and its four wheel rays).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/engine/physics/PhysicsBenchSupport.h"
#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/ShatterableRenderUnit.h"
#include "engine/particles/PhysicsFluidParticles.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/physics/ShatterableDonk.h"
#include "engine/physics/TetraMeshBuilder.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/VehicleTestSupport.h"
#include "tools/zsectorgen/MeshGenerators.h"

namespace shatter_vehicle_bench
{
void BenchDevice()
{
  if (gD3DDevice)
    return;
  D3DSetBackEnd(ED3DBE_Recording);
  gD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 640;
  parameters.BackBufferHeight = 480;
  parameters.BackBufferCount = 1;
  parameters.Windowed = 1;
  gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                     &gD3DDevice);
  gIsRendererReady = true;
}

// The world with the runtime started and a scene in the universe; false without a runtime.
bool BenchPhysicsWorld()
{
  ZOUniverse* universe = ZBEngineWorld();
  if (!ZBStartPhysicsRuntime())
    return false;
  if (!universe->mPhysicsEnvironment)
    universe->mPhysicsEnvironment = ZPhCreateScene();
  return universe->mPhysicsEnvironment != nullptr;
}

// The 16 x 8 unit ball's tetrahedra (694), made once.
ZOTetraMesh* BallTetra()
{
  static ZOTetraMesh* sTetra = nullptr;
  if (sTetra)
    return sTetra;
  ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(u"BenchBall"), nullptr);
  mesh->SetIsRoot(true);
  std::string error;
  if (!ZFGenerateSphereMesh(mesh, {"1", "16", "8"}, error))
    return nullptr;
  sTetra = ZFBuildTetraMesh(u"BenchBall");
  if (sTetra)
    sTetra->SetIsRoot(true);
  return sTetra;
}

// A donk owned by an entity that moves by the runtime (so its loose pieces are dynamic).
ZOShatterableDonk* MakeBall(float inStaticZ)
{
  ZEEntity* owner = ZFCreateObjectOfClass<ZEShatterableEntity>(ZUID(), nullptr);
  owner->SetIsRoot(true);
  owner->mMovementType = 1;
  ZOShatterableDonk* donk = ZFCreateObjectOfClass<ZOShatterableDonk>(ZUID(), owner);
  donk->SetIsRoot(true);
  donk->mOwner = owner;
  donk->mObjectToWorld.SetIdentity();
  donk->mStaticZ = inStaticZ;
  donk->CreateRenderUnit();
  return donk;
}

void DropBall(ZOShatterableDonk* inDonk)
{
  inDonk->ReleasePhysicsActors();
  ZFFreeShatterableRenderUnit(inDonk->mRenderUnit);
  ZEEntity* owner = inDonk->mOwner;
  inDonk->SetIsRoot(false);
  if (owner)
    owner->SetIsRoot(false);
}

void BM_ShatterFrame(benchmark::State& ioState)
{
  BenchDevice();
  const bool runtime = BenchPhysicsWorld();
  ZOTetraMesh* tetra = BallTetra();
  if (!runtime || !tetra)
  {
    ioState.SkipWithError("no physics runtime in this build");
    return;
  }
  ZOShatterableDonk* donk = MakeBall(-10.0f);
  // Ten whole balls side by side, each made a dynamic piece that stays awake.
  for (int32 i = 0; i < 10; ++i)
  {
    donk->mObjectToWorld.SetFromTranslation(ZCVector3(3.0f * float(i), 0.0f, 50.0f));
    donk->InitFromTetra(tetra);
  }
  for (ZCSubShatterableDonk& piece : donk->mSubDonks)
  {
    piece.mIsStatic = 0;
    donk->BuildSubDonk(piece);
    if (piece.mPhActor)
      ZPhWakeUpActor(piece.mPhActor, 1.0e9f);
  }
  donk->RebuildVertexBuffer();
  for (auto _ : ioState)
  {
    donk->UpdateAttachment();
    benchmark::DoNotOptimize(donk->mBoundingSphereRadius);
  }
  ioState.counters["verts"] = double(donk->mTotalVertCount);
  DropBall(donk);
}
BENCHMARK(BM_ShatterFrame)->Unit(benchmark::kMicrosecond);

void BM_Shatter(benchmark::State& ioState)
{
  BenchDevice();
  const bool runtime = BenchPhysicsWorld();
  ZOTetraMesh* tetra = BallTetra();
  if (!runtime || !tetra)
  {
    ioState.SkipWithError("no physics runtime in this build");
    return;
  }
  const float savedTotal = gTotalTime;
  int32 pieces = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    ZOShatterableDonk* donk = MakeBall(0.2f - 1.0f);
    donk->InitFromTetra(tetra);
    gTotalTime = 100.0f;
    gLastShatterTime = 0.0f;
    ioState.ResumeTiming();
    donk->Shatter(0, ZCVector3(0.0f, 0.0f, 1.0f), ZCVector3(0.0f, 0.0f, -1.0f), 1000.0f, nullptr);
    ioState.PauseTiming();
    pieces = donk->mSubDonks.GetLength();
    DropBall(donk);
    ioState.ResumeTiming();
  }
  ioState.counters["pieces"] = double(pieces);
  gTotalTime = savedTotal;
}
BENCHMARK(BM_Shatter)->Unit(benchmark::kMillisecond);

// The fluid runtime's stand-in for the frame: a buffer the benchmark fills as a step would.
void* FakeCreateFluid(void*, const ZCFluidParams& inParams, uint32*, void** outParticleData, int32,
                      const ZUArray<ZCVector3>*, ZUArray<uint32>*, uint32*)
{
  const size_t bytes = size_t(inParams.mMaxParticles) * sizeof(ZCPhysicsFluidParticle);
  *outParticleData = ZFAlloc(int32(bytes), 8);
  std::memset(*outParticleData, 0, bytes);
  static int32 sFluid = 0;
  return &sFluid;
}
void FakeRelease(void*) {}
void* FakeCreateEmitter(void*, const ZCFluidEmitterParams&)
{
  static int32 sEmitter = 0;
  return &sEmitter;
}
void FakePose(void*, const ZCMatrix&) {}
void FakeRate(void*, float) {}

void BM_FluidFrame(benchmark::State& ioState)
{
  BenchDevice();
  ZBEngineWorld();
  ZRCreateParticleBuffers();
  const ZCFluidParticleRuntimeHooks savedHooks = gFluidParticleRuntimeHooks;
  gFluidParticleRuntimeHooks = ZCFluidParticleRuntimeHooks{
      [] { return true; }, FakeCreateFluid, FakeRelease, FakeCreateEmitter, FakePose, FakeRate, FakeRelease};
  ZOParticleSystem* system = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), nullptr);
  system->SetIsRoot(true);
  ZOPhysicsEngineFluidParticleUnit* unit = ZFCreateObjectOfClass<ZOPhysicsEngineFluidParticleUnit>(ZUID(), system);
  unit->mParticleSystem = system;
  unit->mMaxParticleCount = kFluidParticleCapacity;
  unit->mFluidParams.mMaxParticles = kFluidParticleCapacity;
  unit->mFluidEmitterParams.mParticleLifetime = 2.0f;
  unit->mParticleInitNodes.Append(ZFCreateObjectOfClass<ZOPINColor>(ZUID(), unit));
  unit->mParticleUpdateNodes.Append(ZFCreateObjectOfClass<ZOPUNColorByFunction>(ZUID(), unit));
  system->mParticleUnits.Append(unit);
  ZOParticleSystemDonk* donk = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), system);
  donk->mObjectToWorld.SetIdentity();
  static int32 sScene = 0;
  donk->mPhysicsEnvironment = &sScene;
  ZUParticleUnitDataBase* data = unit->CreateUnitData(donk);

  const int32 count = int32(ioState.range(0));
  ZCFluidParticleStats stats = ZFGetFluidParticleStats();
  auto* particles = reinterpret_cast<ZCPhysicsFluidParticle*>(stats.mParticleBuffer);
  for (int32 i = 0; i < count; ++i)
    particles[i] = ZCPhysicsFluidParticle{ZCVector3(float(i), 0.0f, 1.0f), 1.0f, uint32(i)};
  uint32 frame = 0;
  for (auto _ : ioState)
  {
    *stats.mParticleCountRef = uint32(count);
    for (int32 i = 0; i < 10; ++i)
      stats.mCreatedIds[i] = uint32((frame * 10 + uint32(i)) % uint32(count));
    *stats.mCreatedIdCountRef = 10;
    UpdateFluidParticles(++frame);
  }
  ioState.counters["ns/particle"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  delete data;
  ZFReleaseFluidParticles();
  gFluidParticleRuntimeHooks = savedHooks;
  system->SetIsRoot(false);
  ZRReleaseParticleBuffers();
}
BENCHMARK(BM_FluidFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The car on a large static ground in the universe's scene, settled on its wheels and rolling.
VehicleEntity* DrivingCar()
{
  static VehicleEntity* sCar = nullptr;
  if (sCar)
    return sCar;
  if (!BenchPhysicsWorld())
    return nullptr;
  ZOUniverse* universe = ZBEngineWorld();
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

// What the last tick read from the wheels and gave the motor: the car rolls under full throttle.
void DriveCounters(benchmark::State& ioState)
{
  ioState.counters["engine_rpm"] = double(gVehicleRPM);
  ioState.counters["wheel_mph"] = double(gVehicleSpeedMPH);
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
  DriveCounters(ioState);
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
  DriveCounters(ioState);
}
BENCHMARK(BM_VehicleTickAndStep);
}  // namespace shatter_vehicle_bench
