// Bone physics and the cloud donk on the recording runtime and device: UpdateBoneTransforms of a
// 60-bone donk with one actor per bone under the physics composition and joint motors, against
// the animation-only composition of the same skeleton without bone physics (goal: at most twice
// it); LineCheckBones over 20 box entries; and the cloud draw's instance fill of 10,000 particles
// ("ns/particle"), against a plain copy of the same records.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/mesh/BonePhysics.h"
#include "engine/mesh/FluidDonk.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/CameraView.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"

namespace bone_physics_bench
{
constexpr int32 kBones = 60;

// Engine types and the angle tables the boxes' turns are built from.
void BenchTypes()
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
}

D3DRecordingDevice* BenchDevice()
{
  if (!gD3DDevice)
  {
    D3DSetBackEnd(ED3DBE_Recording);
    gD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferCount = 1;
    parameters.Windowed = 1;
    gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                       &gD3DDevice);
  }
  gIsRendererReady = true;
  return D3DAsRecordingDevice(gD3DDevice);
}

// A chain of inBones bones 0.5 apart along x; with inPhysics, a box entry per bone (the first
// inBoxBones of them) and a joint between each bone and its parent.
ZOSkinnedMesh* ChainMesh(int32 inBones, bool inPhysics)
{
  ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), nullptr);
  mesh->SetIsRoot(true);
  ZCMatrix identity;
  identity.SetIdentity();
  for (int32 b = 0; b < inBones; ++b)
  {
    ZCBone bone{};
    ZCMatrix local;
    local.SetFromTranslation(ZCVector3(0.5f, 0.0f, 0.0f));
    bone.SetFromParent(ZUID(), b - 1, local, b > 0 ? mesh->mBones[b - 1].mReferenceObjectSpaceTransform : identity);
    bone.mMirrorBoneIndex = -1;
    bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
    bone.mReferenceParentSpaceTranslation = ZCVector3(0.5f, 0.0f, 0.0f);
    mesh->mBones.Append(bone);
  }
  mesh->mBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 0.5f * float(inBones) + 1.0f, 1.0f, 1.0f);
  if (!inPhysics)
    return mesh;
  ZOBonePhysics* physics = ZFCreateObjectOfClass<ZOBonePhysics>(ZUID(), mesh);
  physics->mSkinnedMesh = mesh;
  for (int32 b = 0; b < inBones; ++b)
  {
    ZCPerBonePhysics entry;
    entry.mBoneIndex = b;
    ZCCollisionShapeBox box{};
    box.mType = ECSK_Box;
    box.mUseInPhysicsEngine = 1;
    box.mRotation = ZCEulerRot(0, 1000 * b, 0);
    box.mDimensions = ZCVector3(0.2f, 0.1f, 0.1f);
    entry.mCSD.mBoxes.Append(box);
    physics->mPerBonePhysics.Append(entry);
    physics->mBoneToPerBonePhysics.Append(int16(b));
    if (b > 0)
    {
      ZCBonePhysicsJoint joint;
      joint.mBoneIndices[0] = int16(b - 1);
      joint.mBoneIndices[1] = int16(b);
      physics->mJoints.Append(joint);
    }
  }
  mesh->mBonePhysics = physics;
  return mesh;
}

ZOSkinnedMeshDonk* ChainDonk(ZOSkinnedMesh* inMesh, void* inScene)
{
  ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), nullptr);
  donk->SetIsRoot(true);
  donk->mSkinnedMesh = inMesh;
  donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  donk->mObjectToWorld.SetIdentity();
  donk->mWorldToObject.SetIdentity();
  donk->ResetPoseToReference();
  donk->mPhysicsEnvironment = inScene;
  return donk;
}

void Pose(benchmark::State& ioState, bool inPhysics)
{
  BenchTypes();
  const int32 savedExternal = gUseExternalPhysicsEngine;
  gUseExternalPhysicsEngine = 1;
  gPhysicsNoSubstanceLogged = true;
  gFrameDeltaTime = 1.0f / 60.0f;
  ZTRecordingScene scene;
  ZOSkinnedMesh* mesh = ChainMesh(kBones, inPhysics);
  ZOSkinnedMeshDonk* donk = ChainDonk(mesh, inPhysics ? &scene : nullptr);
  if (inPhysics)
  {
    donk->mShouldUseJointMotors = 1;
    donk->AddToPhysics();
    donk->SetPhysicsInfluence(0.5f);
  }
  // Every bone's object-space transform starts as the identity, which no bone of the chain keeps
  // once posed: the bones posed are those that left it.
  for (ZCMatrix& bone : donk->mObjectSpaceBoneTransforms)
    bone.SetIdentity();
  for (auto _ : ioState)
  {
    donk->UpdateBoneTransforms();
    benchmark::DoNotOptimize(donk->mVertTransformBoneMatrix.GetBasePtr());
  }
  // The bones the pose placed, and with physics the actors it read them from.
  ZCMatrix identity;
  identity.SetIdentity();
  int32 posed = 0;
  for (const ZCMatrix& bone : donk->mObjectSpaceBoneTransforms)
    posed += std::memcmp(bone.mElements, identity.mElements, sizeof(identity.mElements)) != 0 ? 1 : 0;
  ioState.counters["bones_posed"] = double(posed);
  if (inPhysics)
  {
    int32 actors = 0;
    for (void* actor : donk->mPhActors)
      actors += actor ? 1 : 0;
    ioState.counters["bone_actors"] = double(actors);
  }
  donk->RemoveFromPhysics();
  donk->SetIsRoot(false);
  mesh->SetIsRoot(false);
  gUseExternalPhysicsEngine = savedExternal;
}

void BM_UpdateBoneTransforms60BonesAnimationOnly(benchmark::State& ioState)
{
  Pose(ioState, false);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_UpdateBoneTransforms60BonesAnimationOnly)->Unit(benchmark::kMicrosecond);

void BM_UpdateBoneTransforms60BonesPhysicsAndMotors(benchmark::State& ioState)
{
  Pose(ioState, true);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_UpdateBoneTransforms60BonesPhysicsAndMotors)->Unit(benchmark::kMicrosecond);

// A segment along the chain of 20 box entries, every box hit, closest only.
void BM_LineCheckBones20Boxes(benchmark::State& ioState)
{
  BenchTypes();
  ZOSkinnedMesh* mesh = ChainMesh(20, true);
  ZOSkinnedMeshDonk* donk = ChainDonk(mesh, nullptr);
  const ZCVector3 start(-1.0f, 0.0f, 0.0f);
  const ZCVector3 end(12.0f, 0.0f, 0.0f);
  ZUArray<ZCHitRecord> hits;
  for (auto _ : ioState)
  {
    hits.SetLength(0);
    benchmark::DoNotOptimize(donk->LineCheckBones(start, end, 0x0, hits));
  }
  ioState.counters["hits"] = double(hits.GetLength());
  donk->SetIsRoot(false);
  mesh->SetIsRoot(false);
}
BENCHMARK(BM_LineCheckBones20Boxes)->Unit(benchmark::kMicrosecond);

constexpr int32 kParticles = 10000;

std::vector<ZCPhysicsFluidParticle> Particles()
{
  std::vector<ZCPhysicsFluidParticle> particles(kParticles);
  for (int32 i = 0; i < kParticles; ++i)
    particles[size_t(i)] = ZCPhysicsFluidParticle{ZCVector3(float(i), 0.5f, -float(i)), 0.25f, uint32(i)};
  return particles;
}

// The cloud's draw with 10,000 live particles: the instance records written through the lock,
// then the instanced draw on the recording device.
void BM_CloudInstanceFill10000(benchmark::State& ioState)
{
  BenchTypes();
  D3DRecordingDevice* device = BenchDevice();
  ZRCreateParticleBuffers();
  const int32 savedExternal = gUseExternalPhysicsEngine;
  gUseExternalPhysicsEngine = 1;
  ZTRecordingScene scene;
  ZOPhysicsEngineFluidParticleSystem* system = ZFCreateObjectOfClass<ZOPhysicsEngineFluidParticleSystem>(ZUID(), nullptr);
  system->SetIsRoot(true);
  system->mFluidParams.mMaxParticles = kParticles;
  ZOCloudDonk* cloud = ZFCreateObjectOfClass<ZOCloudDonk>(ZUID(), nullptr);
  cloud->SetIsRoot(true);
  cloud->mPhParticleSystem = system;
  cloud->mPhysicsEnvironment = &scene;
  ZUSpriteParticleVertexDeclarationAssembler assembler(nullptr, 0, 0);
  cloud->mVertexDeclaration = assembler.Assemble();
  cloud->CreateInstanceBuffer();
  cloud->AddToPhysics();
  static_cast<ZTRecordingFluid*>(cloud->mFluid)->WriteParticles(Particles());
  ZUCameraView view;
  ZCRenderLight light{nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive, EST_NoShadow,
                      0};
  for (auto _ : ioState)
  {
    cloud->Draw(&view, &light, 0, 1);
    device->GetRecorder().ClearCalls();
  }
  ioState.counters["ns/particle"] = benchmark::Counter(
      double(kParticles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  cloud->RemoveFromPhysics();
  cloud->SetIsRoot(false);
  system->SetIsRoot(false);
  ZRReleaseParticleBuffers();
  gUseExternalPhysicsEngine = savedExternal;
}
BENCHMARK(BM_CloudInstanceFill10000)->Unit(benchmark::kMicrosecond);

// The baseline: the 10,000 ten-float records copied from a ready array.
void BM_PlainRecordCopy10000(benchmark::State& ioState)
{
  std::vector<float> source(size_t(kParticles) * 10, 1.0f);
  std::vector<float> target(source.size());
  for (auto _ : ioState)
  {
    std::memcpy(target.data(), source.data(), source.size() * sizeof(float));
    benchmark::DoNotOptimize(target.data());
  }
  ioState.counters["ns/particle"] = benchmark::Counter(
      double(kParticles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainRecordCopy10000)->Unit(benchmark::kMicrosecond);
}  // namespace bone_physics_bench
