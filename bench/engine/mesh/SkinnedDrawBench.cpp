// Twenty skinned mesh donks (5,000 vertices over 60 bones each, skinned once) drawn with an
// unlit emissive material on the GL device (Mesa's software rasterizer) at 1280 x 720. Every
// iteration ends with the back buffer read back so the time is the device's work, not its
// queueing; BM_SkinnedDrawReadBackAlone is that part. Run with LP_NUM_THREADS set to the cores
// to use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/common/ObjectModelBench.h"
#include "bench/engine/render/BackBufferProbe.h"
#include "bench/engine/render/BenchMaterials.h"
#include "bench/engine/render/GLBenchDevice.h"
#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "d3d/standin/GLDevice.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FramePasses.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Shaders.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"

namespace skinned_draw_bench
{
constexpr int32 kWidth = 1280;
constexpr int32 kHeight = 720;
constexpr int32 kDonks = 20;
constexpr int32 kBones = 60;

ZUCameraView* sView = nullptr;
ZOSkinnedMeshDonk* sDonks[kDonks] = {};
bool sStarted = false;
bool sReady = false;

std::u16string ShaderCode(const char* inName)
{
  std::ifstream file(std::string(ZB_ENGINE_FOLDER).append("/ShaderCode/").append(inName), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return CFUtf8ToWide(text.str().c_str());
}

// A 50 x 100 grid in the plane x = 0 (2 by 4 units), each row of vertices on the bone of its
// height along a chain of 60 bones up y.
ZOSkinnedMesh* GridMesh(ZOMaterial* inMaterial)
{
  ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), nullptr);
  mesh->SetIsRoot(true);
  ZCMatrix identity;
  identity.SetIdentity();
  const float step = 4.0f / float(kBones);
  for (int32 b = 0; b < kBones; ++b)
  {
    ZCBone bone{};
    ZCMatrix local;
    local.SetFromTranslation(ZCVector3(0.0f, b > 0 ? step : 0.0f, 0.0f));
    bone.SetFromParent(ZUID(), b - 1, local, b > 0 ? mesh->mBones[b - 1].mReferenceObjectSpaceTransform : identity);
    bone.mMirrorBoneIndex = -1;
    bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
    bone.mReferenceParentSpaceTranslation = local.GetTranslation();
    mesh->mBones.Append(bone);
  }
  constexpr int32 kColumns = 50;
  constexpr int32 kRows = 100;
  ZCMeshSection section{};
  for (int32 r = 0; r < kRows; ++r)
    for (int32 c = 0; c < kColumns; ++c)
    {
      const float y = 4.0f * float(r) / float(kRows - 1);
      section.mVertPositions.Append(ZCVector3(0.0f, y, 2.0f * float(c) / float(kColumns - 1) - 1.0f));
      section.mVertNormals.Append(ZCVector3(-1.0f, 0.0f, 0.0f));
      section.mTextureCoordinates.Append(ZCVector2(float(c) / kColumns, float(r) / kRows));
      const int32 bone = std::min(kBones - 1, int32(y / step));
      section.mBoneIndices.Append(bone);
      section.mBoneWeights.Append(1.0f);
      for (int32 k = 0; k < 3; ++k)
      {
        section.mBoneIndices.Append(-1);
        section.mBoneWeights.Append(0.0f);
      }
    }
  for (int32 r = 0; r + 1 < kRows; ++r)
    for (int32 c = 0; c + 1 < kColumns; ++c)
    {
      const int32 a = r * kColumns + c;
      for (int32 index : {a, a + kColumns, a + kColumns + 1, a, a + kColumns + 1, a + 1})
        section.mIndices.Append(index);
    }
  mesh->mMeshSections.Append(section);
  mesh->mMaterials.Append(inMaterial);
  mesh->CreatePlatformResources();
  return mesh;
}

// One frame: the twenty donks drawn, then the back buffer read back.
void DrawFrame()
{
  ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive,
                         EST_NoShadow, 0};
  const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ZRResetBlendCache();
  ZRSetDepthState(0, 0, 7);
  ZRSetPixelShaderConstants(4, ambient, 1);
  for (ZOSkinnedMeshDonk* donk : sDonks)
  {
    ZRSetDonkConstants(sView, &light, donk);
    donk->Draw(sView, &light, 0, 1);
  }
  post_effects_bench::Finish();
}

// The back buffer's pixels equal (inEqual) or unequal to inColour, read back; 0 when unreadable.
int64 BackBufferPixels(uint32_t inColour, bool inEqual)
{
  // Made once and kept, as the device's other probes are.
  static IDirect3DSurface9* probe = ZBMakeBackBufferProbe();
  if (!probe)
    return 0;
  int64 count = 0;
  D3DLOCKED_RECT locked = {};
  if (gD3DDevice->GetRenderTargetData(gBackBuffer, probe) == D3D_OK &&
      probe->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
  {
    for (int32 y = 0; y < kHeight; ++y)
      for (int32 x = 0; x < kWidth; ++x)
      {
        uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        count += (pixel == inColour) == inEqual ? 1 : 0;
      }
    probe->UnlockRect();
  }
  return count;
}

// On the GL device the engine's GL benchmarks share (a process holds one engine device).
bool Start()
{
  if (sStarted)
    return sReady;
  sStarted = true;
  if (!post_effects_bench::Start())
    return false;
  if (!gCosTable)
    ZFInitTrigTables();
  for (const char* name : {"BaseDefines.hlsl", "RigidMeshVertexShader.hlsl", "RigidMeshPixelShader.hlsl"})
    gShaderTemplateCache.Set(ZUString(ZBWide(name).c_str()), ZUString(ShaderCode(name).c_str()));

  ZOMaterial* material = ZBEmissiveMaterial(ZCVector4(0.25f, 0.5f, 0.75f, 1.0f));
  ZOShaderTable* table = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
  table->SetIsRoot(true);
  if (!table->GetShaderPair(material, 3, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader)
    return false;
  ZOSkinnedMesh* mesh = GridMesh(material);
  gFrameDeltaTime = 0.0f;
  for (int32 d = 0; d < kDonks; ++d)
  {
    ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), nullptr);
    donk->SetIsRoot(true);
    donk->SetLocation(ZCVector3(0.0f, float(d % 5) * 2.5f - 6.0f, float(d / 5) * 2.5f - 4.0f));
    donk->SetSkinnedMesh(mesh);
    sDonks[d] = donk;
  }
  sView = new ZUCameraView();
  sView->SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kWidth), float(kHeight)), 1.5707963f, 1.0f,
                       1000.0f);
  sView->SetLocationAndRotation(ZCVector3(-10.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  sView->mRenderMode = ECVL_Lit;
  // The first frame pays once for what the rasterizer builds on first use (its shader variants,
  // the buffers' first upload): hundreds of milliseconds that would otherwise be the whole
  // figure when a single iteration fills the measuring time.
  DrawFrame();
  sReady = true;
  return true;
}

void BM_SkinnedDraw20Donks1280x720(benchmark::State& ioState)
{
  if (!Start())
  {
    ioState.SkipWithError("no GL device");
    return;
  }
  for (auto _ : ioState)
    DrawFrame();
  ioState.SetItemsProcessed(ioState.iterations());
  // The last frame's pixels the donks covered (the clear is opaque black).
  ioState.counters["drawn_pixels"] = double(BackBufferPixels(0xFF000000u, false));
}
BENCHMARK(BM_SkinnedDraw20Donks1280x720)->Unit(benchmark::kMillisecond);

void BM_SkinnedDrawReadBackAlone(benchmark::State& ioState)
{
  if (!Start())
  {
    ioState.SkipWithError("no GL device");
    return;
  }
  for (auto _ : ioState)
  {
    gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    post_effects_bench::Finish();
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["cleared_pixels"] = double(BackBufferPixels(0xFF000000u, true));
}
BENCHMARK(BM_SkinnedDrawReadBackAlone)->Unit(benchmark::kMillisecond);
}  // namespace skinned_draw_bench
