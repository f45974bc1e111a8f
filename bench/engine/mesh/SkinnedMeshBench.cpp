// Skinned meshes and animation: CPU skinning of a 10,000-vertex section over 60 bones, without
// and with four active blend shapes ("ns/vertex"); one frame of a network that poses 60 bones
// from four players under a masked blend; one channel sample added to an accumulator; and one
// donk's frame with a 5,000-vertex mesh, 60 bones and that network on the recording device: the
// pose alone (UpdateBoneTransforms) and the whole Tick (pose and skinning; goal 250 us on one
// core).
#include <benchmark/benchmark.h>

#include <cmath>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/AnimSet.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"

namespace
{
// Measures skinned mesh work in isolated stages and then together. The vertex fill runs on a donk
// whose bone matrices are written by hand, so no animation takes part. The network case binds a
// graph of four players to such a donk and evaluates it without a device. The donk frame cases
// join mesh, network and donk on the recording device, running either the pose alone or the whole
// Tick. Mesh, donk, animation set and network are each made root and unmarked after the loop, and
// the cases share the global frame time and device.
constexpr int32 kBones = 60;
constexpr int32 kVertices = 10000;

ZUID BoneName(int32 inIndex)
{
  // Two letters encode the index in base 26: 0 gives BoneAa, 20 gives BoneAu and 59 gives BoneCh.
  // The mesh and the masked blend both take their names from here, so the mask's bone matches one
  // in the mesh.
  const ZChar name[] = {u'B', u'o', u'n', u'e', ZChar(u'A' + inIndex / 26), ZChar(u'a' + inIndex % 26), 0};
  return ZUID(name);
}

// A chain of 60 bones and one section whose vertices lean on up to four of them.
ZOSkinnedMesh* SkinnedMesh(int32 inShapes, int32 inVertices = kVertices)
{
  ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), nullptr);
  mesh->SetIsRoot(true);
  ZCMatrix identity;
  identity.SetIdentity();
  for (int32 b = 0; b < kBones; ++b)
  {
    ZCBone bone{};
    ZCMatrix local;
    local.SetFromTranslation(ZCVector3(0.1f, 0.0f, 0.0f));
    // Reads the parent's object-space transform from the array, so bones must be appended in
    // order, parent first. Bone 0 has parent -1 and starts from the identity.
    bone.SetFromParent(BoneName(b), b - 1, local, b > 0 ? mesh->mBones[b - 1].mReferenceObjectSpaceTransform : identity);
    bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
    bone.mReferenceParentSpaceTranslation = ZCVector3(0.1f, 0.0f, 0.0f);
    mesh->mBones.Append(bone);
  }
  ZCMeshSection section{};
  for (int32 v = 0; v < inVertices; ++v)
  {
    section.mVertPositions.Append(ZCVector3(float(v % 100) * 0.06f, float(v / 100) * 0.01f, 0.0f));
    section.mVertNormals.Append(ZCVector3(0.0f, 0.6f, 0.8f));
    section.mTextureCoordinates.Append(ZCVector2(float(v % 100) / 100.0f, float(v / 100) / 100.0f));
    section.mVertColors.Append(0xFFFFFFFFu);
    // Spreads the columns along the chain while leaving room for four consecutive bones: column 50
    // gives 28, so bones 28 to 31, and column 99 gives 55, so bones 55 to 58. The index never
    // passes the last bone, and the weights below add up to 1.
    const int32 first = (v % 100) * (kBones - 4) / 100;
    const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (int32 k = 0; k < 4; ++k)
    {
      section.mBoneIndices.Append(first + k);
      section.mBoneWeights.Append(weights[k]);
    }
  }
  mesh->mMeshSections.Append(section);
  for (int32 s = 0; s < inShapes; ++s)
  {
    ZCBlendShape shape{};
    ZCBlendShapeSection delta{};
    delta.mStartVertIndex = 0;
    // The deltas cover kVertices vertices from index 0, which fits the default vertex count. The
    // one caller that asks for shapes uses that default.
    for (int32 v = 0; v < kVertices; ++v)
    {
      delta.mVertPositionDeltas.Append(ZCVector3(0.0f, 0.0f, 0.01f * float(s + 1)));
      delta.mVertNormalDeltas.Append(ZCVector3(0.01f, 0.0f, 0.0f));
      delta.mTextureTangentDeltas.Append(ZCVector3(0.0f, 0.0f, 0.0f));
      delta.mTextureBinormalDeltas.Append(ZCVector3(0.0f, 0.0f, 0.0f));
    }
    shape.mSections.Append(delta);
    mesh->mBlendShapes.Append(shape);
  }
  return mesh;
}

// Assigns the mesh directly and fills both matrix arrays, one entry per bone, so that the vertex
// fill has a pose to read without any Tick or network.
ZOSkinnedMeshDonk* Donk(ZOSkinnedMesh* inMesh)
{
  ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), nullptr);
  donk->SetIsRoot(true);
  donk->mSkinnedMesh = inMesh;
  for (int32 b = 0; b < kBones; ++b)
  {
    ZCMatrix m;
    // A turn of about 0.1 radians around z: w is 1 - 0.05 * 0.05 / 2 = 0.99875, which keeps the
    // quaternion very close to unit length.
    m.SetFromQuatAndTranslation(ZCQuat(0.0f, 0.0f, 0.05f, 0.99875f), ZCVector3(0.01f * float(b), 0.0f, 0.0f));
    donk->mVertTransformBoneMatrix.Append(m);
    donk->mParentSpaceBoneTransforms.Append(m);
  }
  return donk;
}

// The bones whose parent-space transform differs from inStart: those the network posed.
int32 BonesMovedFrom(const ZOSkinnedMeshDonk* inDonk, const ZCMatrix& inStart)
{
  int32 moved = 0;
  for (const ZCMatrix& bone : inDonk->mParentSpaceBoneTransforms)
    for (int32 e = 0; e < 16; ++e)
      if (std::fabs(bone.mElements[e] - inStart.mElements[e]) > 1e-5f)
      {
        ++moved;
        // One differing element is enough, and leaving the loop here keeps a bone from being
        // counted more than once.
        break;
      }
  return moved;
}

void FillVertices(benchmark::State& ioState, int32 inShapes)
{
  ZBEngineTypes();
  ZOSkinnedMesh* mesh = SkinnedMesh(inShapes);
  ZOSkinnedMeshDonk* donk = Donk(mesh);
  ZCBlendShapeAnim anim{};
  for (int32 s = 0; s < inShapes; ++s)
  {
    ZCBlendShapeAnimChannel channel{};
    channel.mBlendShapeIndex = s;
    channel.mInterpolator.AddPoint(0.0f, 0.5f, 0.0f, 1);
    // Both points hold 0.5, and the position of 1.0 set below lies between them, so each shape
    // stays half applied in every iteration.
    channel.mInterpolator.AddPoint(10.0f, 0.5f, 0.0f, 1);
    anim.mChannels.Append(channel);
  }
  donk->mBlendShapeAnimPtr = inShapes > 0 ? &anim : nullptr;
  donk->mBlendShapeAnimPos = 1.0f;
  ZUCPUSkinnedMeshVertexDeclarationAssembler assembler(mesh, &mesh->mMeshSections[0], 0);
  ZUVertexDeclaration* declaration = assembler.Assemble();
  // The declaration is assembled only to learn the vertex stride that sizes the buffer. The caller
  // owns it and deletes it before the timed loop.
  std::vector<uint8> memory(size_t(kVertices) * size_t(declaration->mStreamStrides[0]));
  delete declaration;
  for (auto _ : ioState)
  {
    assembler.FillVertices(memory.data(), donk);
    benchmark::DoNotOptimize(memory.data());
  }
  // The rate is vertices over all iterations per second, and inverting it gives seconds per
  // vertex. A fill of 200 us would show as 20 ns.
  ioState.counters["ns/vertex"] =
      benchmark::Counter(double(kVertices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The animation lives on this function's stack while the donk is only unmarked, so the pointer
  // must not outlast the call.
  donk->mBlendShapeAnimPtr = nullptr;
  donk->SetIsRoot(false);
  mesh->SetIsRoot(false);
}

void BM_FillVertices10000Over60Bones(benchmark::State& ioState)
{
  FillVertices(ioState, 0);
}
BENCHMARK(BM_FillVertices10000Over60Bones)->Unit(benchmark::kMicrosecond);

// The same fill as the case above, so the difference between the two figures is the cost of the
// four shapes.
void BM_FillVertices10000With4BlendShapes(benchmark::State& ioState)
{
  FillVertices(ioState, 4);
}
BENCHMARK(BM_FillVertices10000With4BlendShapes)->Unit(benchmark::kMicrosecond);

template <class T>
T* Node(ZO3DAnimNetwork* inNetwork)
{
  T* node = ZFCreateObjectOfClass<T>(ZUID(), inNetwork);
  inNetwork->mAllNodes.Append(node);
  return node;
}

void Link(ZO3DAnimNetworkNode* inParent, int32 inPin, ZO3DAnimNetworkNode* inChild)
{
  // Grows the inputs until the pin exists: pin 1 on a node without inputs appends two. Pins can
  // therefore be linked in any order. A second link to the same pin is added beside the first, not
  // put in its place.
  while (inParent->mInputs.GetLength() <= inPin)
    inParent->mInputs.Append(ZCEditNetworkNodeIO());
  ZCEditNetworkNodeIOConnection link;
  link.mConnectedToNode = inChild;
  link.mConnectedToNodeIndex = 0;
  inParent->mInputs[inPin].mConnections.Append(link);
}

// Main <- masked blend (upper body from bone 20 down) <- two blends <- four players, each
// animating all 60 bones with 30 samples.
ZO3DAnimNetwork* FourPlayerNetwork()
{
  ZO3DAnimSet* set = ZFCreateObjectOfClass<ZO3DAnimSet>(ZUID(), nullptr);
  set->SetIsRoot(true);
  const ZChar* names[4] = {u"BenchIdle", u"BenchWalk", u"BenchRun", u"BenchWave"};
  for (int32 a = 0; a < 4; ++a)
  {
    ZC3DAnim anim{};
    anim.mID = ZUID(names[a]);
    anim.mDuration = 1.0f + float(a) * 0.25f;
    for (int32 b = 0; b < kBones; ++b)
    {
      ZC3DAnimChannel channel{};
      channel.mBoneIndex = b;
      channel.mSecondsPerSample = 1.0f / 30.0f;
      for (int32 s = 0; s < 30; ++s)
      {
        // Sample, clip and bone all shift the angle, so neighbouring samples and clips differ. The
        // w below is the start of the cosine series: an angle of 0.1 gives 0.995, close to unit
        // length.
        const float angle = 0.01f * float(s + a + b);
        channel.mBoneRotationSamples.Append(ZCQuat(0.0f, 0.0f, angle, 1.0f - 0.5f * angle * angle));
        channel.mBoneTranslationSamples.Append(ZCVector3(0.0f, 0.001f * float(s), 0.0f));
      }
      anim.mChannels.Append(channel);
    }
    set->mAnimations.Append(anim);
  }
  ZO3DAnimNetwork* network = ZFCreateObjectOfClass<ZO3DAnimNetwork>(ZUID(), nullptr);
  network->SetIsRoot(true);
  network->m3DAnimSet = set;
  network->mMainNode = Node<ZO3DAnimNetworkNodeMain>(network);
  ZO3DAnimNetworkNodeBlendMasked* masked = Node<ZO3DAnimNetworkNodeBlendMasked>(network);
  masked->mAlpha = 0.7f;
  masked->mBoneIDs.Append(BoneName(20));
  masked->mBoneMaskType = 1;
  ZO3DAnimNetworkNodeBlend* legs = Node<ZO3DAnimNetworkNodeBlend>(network);
  legs->mAlpha = 0.4f;
  // Only this blend asks for synced children. Its two clips last 1 and 1.25 seconds, so they
  // differ in length.
  legs->mShouldSyncChildren = 1;
  ZO3DAnimNetworkNodeBlend* arms = Node<ZO3DAnimNetworkNodeBlend>(network);
  arms->mAlpha = 0.5f;
  ZO3DAnimNetworkNodePlayer* players[4];
  for (int32 p = 0; p < 4; ++p)
  {
    players[p] = Node<ZO3DAnimNetworkNodePlayer>(network);
    // Must equal the mID given to the clip above, as the player names its animation by ID only.
    players[p]->mAnimID = ZUID(names[p]);
    players[p]->mAnimRate = 1.0f;
  }
  Link(network->mMainNode, 0, masked);
  Link(masked, 0, legs);
  Link(masked, 1, arms);
  Link(legs, 0, players[0]);
  Link(legs, 1, players[1]);
  Link(arms, 0, players[2]);
  Link(arms, 1, players[3]);
  return network;
}

void BM_EvaluateNetwork60Bones4Players(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZOSkinnedMesh* mesh = SkinnedMesh(0);
  ZOSkinnedMeshDonk* donk = Donk(mesh);
  ZO3DAnimNetwork* network = FourPlayerNetwork();
  network->Bind(donk);
  const ZCMatrix start = donk->mParentSpaceBoneTransforms[0];
  // No frame loop runs here to set the frame time, so a fixed 60 Hz step is written once before
  // the loop.
  gFrameDeltaTime = 1.0f / 60.0f;
  for (auto _ : ioState)
  {
    network->Evaluate();
    benchmark::DoNotOptimize(donk->mParentSpaceBoneTransforms.GetBasePtr());
  }
  // Every bone starts from the same transform (Donk), which the players' samples replace.
  ioState.counters["bones_posed"] = double(BonesMovedFrom(donk, start));
  // The set was made root on its own, so it is unmarked separately, reached through the network.
  // The nodes were never made root.
  network->m3DAnimSet->SetIsRoot(false);
  network->SetIsRoot(false);
  donk->SetIsRoot(false);
  mesh->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_EvaluateNetwork60Bones4Players)->Unit(benchmark::kMicrosecond);

void BM_AccumulateSample(benchmark::State& ioState)
{
  ZC3DAnimChannel channel{};
  channel.mSecondsPerSample = 1.0f / 30.0f;
  for (int32 s = 0; s < 30; ++s)
  {
    channel.mBoneRotationSamples.Append(ZCQuat(0.0f, 0.0f, 0.01f * float(s), 1.0f));
    channel.mBoneTranslationSamples.Append(ZCVector3(0.0f, 0.01f * float(s), 0.0f));
  }
  ZCBoneBlendAccumulator accumulator{};
  accumulator.mRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  float time = 0.0f;
  accumulator.mWeight = 0.0f;
  for (auto _ : ioState)
  {
    channel.AccumulateSample(time, 0.5f, accumulator);
    // Steps of 0.013 do not divide the sample spacing of 1/30, so most times fall between two
    // samples. The time climbs to about 0.91 and returns to 0, staying short of the last sample at
    // 29/30.
    time = time > 0.9f ? 0.0f : time + 0.013f;
    benchmark::DoNotOptimize(accumulator);
  }
  // Each sample adds its weight of 0.5.
  ioState.counters["samples_accumulated"] = double(std::lround(accumulator.mWeight / 0.5f));
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_AccumulateSample)->Unit(benchmark::kNanosecond);

D3DRecordingDevice* SkinnedBenchDevice()
{
  // An existing device is reused, since the pointer is global to the process. Otherwise the
  // recording back end is chosen before Direct3DCreate9, so that the new device is a recording
  // one.
  if (!gD3DDevice)
  {
    D3DSetBackEnd(ED3DBE_Recording);
    gD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 1280;
    parameters.BackBufferHeight = 720;
    parameters.BackBufferCount = 1;
    parameters.Windowed = 1;
    gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                       &gD3DDevice);
  }
  gIsRendererReady = true;
  return D3DAsRecordingDevice(gD3DDevice);
}

// One donk of a 5,000-vertex mesh over 60 bones, posed by its copy of the four-player network.
void DonkFrame(benchmark::State& ioState, bool inSkin)
{
  ZBEngineTypes();
  D3DRecordingDevice* device = SkinnedBenchDevice();
  ZOSkinnedMesh* mesh = SkinnedMesh(0, 5000);
  // Comes after the device is obtained above, as the mesh's platform resources are made on it.
  mesh->CreatePlatformResources();
  ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), nullptr);
  donk->SetIsRoot(true);
  donk->mSkinnedMesh = mesh;
  ZO3DAnimNetwork* network = FourPlayerNetwork();
  donk->m3DAnimNetwork = network;
  donk->mRootDeltaTransferType = 1;
  donk->AddToWorld();
  gFrameDeltaTime = 1.0f / 60.0f;
  for (auto _ : ioState)
  {
    if (inSkin)
      donk->Tick();
    else
      donk->UpdateBoneTransforms();
    // The device's log of the lock and unlock.
    device->GetRecorder().ClearCalls();
    benchmark::DoNotOptimize(donk->mVertTransformBoneMatrix.GetBasePtr());
  }
  // The mesh's bones all rest at the same parent-space step, which the players' samples replace.
  ZCMatrix rest;
  rest.SetFromTranslation(ZCVector3(0.1f, 0.0f, 0.0f));
  ioState.counters["bones_posed"] = double(BonesMovedFrom(donk, rest));
  network->m3DAnimSet->SetIsRoot(false);
  network->SetIsRoot(false);
  donk->SetIsRoot(false);
  mesh->SetIsRoot(false);
}

// Runs the same setup as the Tick case below, so the gap between the two is what Tick adds to the
// pose, skinning included.
void BM_SkinnedDonkPose5000Vertices60Bones4Players(benchmark::State& ioState)
{
  DonkFrame(ioState, false);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SkinnedDonkPose5000Vertices60Bones4Players)->Unit(benchmark::kMicrosecond);

void BM_SkinnedDonkTick5000Vertices60Bones4Players(benchmark::State& ioState)
{
  DonkFrame(ioState, true);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SkinnedDonkTick5000Vertices60Bones4Players)->Unit(benchmark::kMicrosecond);
}  // namespace
