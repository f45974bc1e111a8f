// Terrain drawing on the GL device (1280 x 720, Mesa's software rasterizer): a 2048-sample
// heightmap (7 levels) on a donk of scale (2048, 2048, 200) seen from three distances, the patch
// tree lifting the shared grid from the heightmap in the vertex shader. The baseline draws the
// same grid with plain indexed draws through a vertex shader that reads no texture, once for
// every patch the tree draws from that eye and in the patch's place, flat at height 0. The
// terrain runs on two heightmaps: rolling hills, and a flat one whose picture equals the
// baseline's, so only the draw path differs (goal: the flat terrain at least 0.8 of the
// baseline's triangles per ms; on the software rasterizer the hills cost what their extra
// pixels cost). Counters: "patches" per frame, "triangles" per frame. Every frame ends with the
// back buffer read back. Run with LP_NUM_THREADS set to the cores to use. The smoke run draws a
// 256-sample heightmap (4 levels) over the same area: building the 2048-sample pair under the
// sanitizers takes seconds, which a one-pass check does not need.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench/common/BenchSmoke.h"
#include "bench/common/ObjectModelBench.h"
#include "bench/engine/render/BenchMaterials.h"
#include "bench/engine/render/GLBenchDevice.h"
#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "d3d/D3DTextures.h"
#include "d3d/D3DShaders.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/TerrainMesh.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Textures.h"
#include "foundation/math/TrigTables.h"

namespace terrain_draw_bench
{
// The heightmap's samples a side and the levels its patch tree has (16 samples a patch).
uint32 Samples()
{
  return ZBIsSmokeRun() ? 256 : 2048;
}
int32 Levels()
{
  return ZBIsSmokeRun() ? 4 : 7;
}

struct ZBTerrainScene
{
  bool mReady = false;
  ZOMaterial* mMaterial = nullptr;
  ZOTerrainMeshDonk* mDonk = nullptr;
  ZOTerrainMeshDonk* mFlatDonk = nullptr;
  ZUVertexShader mPlainShader;
};

ZBTerrainScene& Scene()
{
  static ZBTerrainScene sScene;
  static bool sTried = false;
  if (sTried)
    return sScene;
  sTried = true;
  if (!post_effects_bench::Start())
    return sScene;
  if (!gCosTable)
    ZFInitTrigTables();
  for (const char* name : {"BaseDefines.hlsl", "RigidMeshVertexShader.hlsl", "RigidMeshPixelShader.hlsl",
                           "TerrainMeshVertexShader.hlsl"})
  {
    std::ifstream file(std::string(ZB_ENGINE_FOLDER).append("/ShaderCode/").append(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    gShaderTemplateCache.Set(ZUString(ZBWide(name).c_str()), ZUString(ZBWide(text.str()).c_str()));
  }
  ZOMaterial* material = ZBEmissiveMaterial(ZCVector4(0.25f, 0.75f, 0.25f, 1.0f));
  if (!gZarnith->mShaderTable->GetShaderPair(material, 5, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader)
    return sScene;

  ZOTerrainMesh* grid = ZFCreateObjectOfClass<ZOTerrainMesh>(ZUID(), material);
  grid->mBlockSize = 15;
  grid->CreatePlatformResources();
  // A terrain donk over Samples() x Samples() heights made by inHeight(x, z).
  auto makeDonk = [&](float (*inHeight)(uint32, uint32)) -> ZOTerrainMeshDonk*
  {
    const uint32 samples = Samples();
    std::vector<float> image(size_t(samples) * samples);
    for (uint32 z = 0; z < samples; ++z)
      for (uint32 x = 0; x < samples; ++x)
        image[size_t(z) * samples + x] = inHeight(x, z);
    ZO2DTexture* heightmap = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), material);
    if (ZFPackTerrainHeightmap(image.data(), samples, samples, 15, heightmap->mMips) != Levels())
      return nullptr;
    heightmap->mPixelFormat = EPF_A32B32G32R32F;
    heightmap->mMipCount = heightmap->mMips.GetLength();
    heightmap->mWidth = samples / 2;
    heightmap->mHeight = samples;
    heightmap->CreatePlatformResources();
    ZOTerrainMeshDonk* donk = ZFCreateObjectOfClass<ZOTerrainMeshDonk>(ZUID(), material);
    donk->mTerrainMesh = grid;
    donk->mHeightmap = heightmap;
    donk->UpdateMaxLoD();
    donk->SetScale(ZCVector3(2048.0f, 2048.0f, 200.0f));
    donk->SetMaterial(material);
    donk->UpdateWorldTransform();
    return heightmap->mPlatformTextureData && donk->mMaxLoD == Levels() ? donk : nullptr;
  };
  ZOTerrainMeshDonk* hills = makeDonk(
      [](uint32 inX, uint32 inZ)
      {
        return 0.5f + 0.25f * std::sin(float(inX) * 0.031f) * std::cos(float(inZ) * 0.027f) +
               0.05f * std::sin(float(inX + inZ) * 0.2f);
      });
  ZOTerrainMeshDonk* flat = makeDonk([](uint32, uint32) { return 0.0f; });
  if (!hills || !flat || !grid->mTerrainMeshRenderUnit)
    return sScene;

  // The baseline's vertex shader: the grid point placed by the world view projection, nothing
  // read from a texture; the outputs the material's pixel shader takes.
  const char16_t* plain = uR"(
float4x4 gWorldViewProjection : register(c14);
float4 gPatch : register(c90);
struct VSOut { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };
VSOut main(float3 p : POSITION)
{
  VSOut o;
  float2 t = gPatch.xy + p.xy * gPatch.z;
  o.pos = mul(float4(t, 0.0, 1.0), gWorldViewProjection);
  o.color = float4(1.0, 1.0, 1.0, 1.0);
  o.uv = t;
  return o;
}
)";
  if (!ZRCompileShader<ESK_Vertex>(&sScene.mPlainShader, plain, ZUString(plain).GetStringLength(), nullptr))
    return sScene;
  sScene.mPlainShader.CreatePlatformData();
  sScene.mPlainShader.mPlatformData->CreateDeviceShader();
  sScene.mMaterial = material;
  sScene.mDonk = hills;
  sScene.mFlatDonk = flat;
  sScene.mReady = true;
  return sScene;
}

// The eye above the terrain's middle looking along +x and down, inDistance back from it.
void PlaceView(ZUCameraView& ioView, float inDistance)
{
  ioView.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 1280.0f, 720.0f), 1.5707963f, 1.0f, 20000.0f);
  ioView.SetLocationAndRotation(ZCVector3(1024.0f - inDistance, 1024.0f, 100.0f + inDistance * 0.5f),
                                ZCEulerRot(-4000, 0, 0));
  ioView.mRenderMode = ECVL_Lit;
}

void BeginFrame(ZUCameraView& ioView, ZCRenderLight& ioLight, ZOVisibleDonk* inDonk)
{
  ZRSetRenderTarget(0, nullptr, 0);
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ZRBeginScene();
  ZRResetBlendCache();
  ZRSetDepthState(0, 0, 7);
  const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  ZRSetPixelShaderConstants(4, ambient, 1);
  ZRSetDonkConstants(&ioView, &ioLight, inDonk);
}

void BM_TerrainDraw2048(benchmark::State& ioState)
{
  ZBTerrainScene& scene = Scene();
  if (!scene.mReady)
  {
    ioState.SkipWithError("no EGL device, or the terrain's shaders or device data could not be made");
    return;
  }
  ZUCameraView view;
  PlaceView(view, float(ioState.range(0)));
  ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive,
                         EST_NoShadow, 0};
  ZOTerrainMeshDonk* donk = ioState.range(1) ? scene.mFlatDonk : scene.mDonk;
  auto frame = [&] {
    BeginFrame(view, light, donk);
    donk->Draw(&view, &light, 0, 1);
    ZREndScene();
    post_effects_bench::Finish();
  };
  frame();
  const int64 triangles =
      int64(donk->mLastDrawPatchCount) * donk->mTerrainMesh->mTerrainMeshRenderUnit->mPrimitiveCount;
  for (auto _ : ioState)
    frame();
  ioState.counters["patches"] = double(donk->mLastDrawPatchCount);
  ioState.counters["triangles"] = double(triangles);
  ioState.counters["triangles_per_ms"] =
      benchmark::Counter(double(triangles) / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
// The device works on the rasterizer's own threads: wall time is the measure.
// Arguments: the eye's distance back from the middle, and 1 for the flat heightmap.
BENCHMARK(BM_TerrainDraw2048)
    ->ArgsProduct({{50, 500, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TerrainPlainGridDraws2048(benchmark::State& ioState)
{
  ZBTerrainScene& scene = Scene();
  if (!scene.mReady)
  {
    ioState.SkipWithError("no EGL device, or the terrain's shaders or device data could not be made");
    return;
  }
  ZUCameraView view;
  PlaceView(view, float(ioState.range(0)));
  ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive,
                         EST_NoShadow, 0};
  // The patches the tree draws from this eye, in its places: the terrain's own rule (split
  // while the eye is 35 grid steps or nearer to a patch's centre and levels remain).
  std::vector<ZCVector4> patches;
  const ZCVector3 scale = scene.mFlatDonk->mScale;
  auto visit = [&](auto& inSelf, float inA, float inB, float inSize, int32 inLevel) -> void
  {
    const float K = scale.mX * inSize / 14.0f;
    const ZCVector3 offset = view.mLocation - ZCVector3(scale.mX * (inA + inSize * 0.5f),
                                                        scale.mY * (inB + inSize * 0.5f), 0.0f);
    if (offset.Dot(offset) / (K * K) <= 1225.0f && inLevel >= 1)
    {
      const float half = inSize * 0.5f;
      inSelf(inSelf, inA, inB, half, inLevel - 1);
      inSelf(inSelf, inA + half, inB, half, inLevel - 1);
      inSelf(inSelf, inA, inB + half, half, inLevel - 1);
      inSelf(inSelf, inA + half, inB + half, half, inLevel - 1);
      return;
    }
    patches.push_back(ZCVector4(inA, inB, inSize, 0.0f));
  };
  visit(visit, 0.0f, 0.0f, 1.0f, scene.mFlatDonk->mMaxLoD);
  BeginFrame(view, light, scene.mFlatDonk);
  scene.mFlatDonk->Draw(&view, &light, 0, 1);
  ZREndScene();
  if (int32(patches.size()) != scene.mFlatDonk->mLastDrawPatchCount)
  {
    ioState.SkipWithError("the baseline's patches are not the terrain's");
    return;
  }
  const ZCRigidMeshRenderUnit* unit = scene.mDonk->mTerrainMesh->mTerrainMeshRenderUnit;
  ZUPixelShader* pixelShader =
      gZarnith->mShaderTable->GetShaderPair(scene.mMaterial, 5, ELT_AmbientEmissive, EST_NoShadow)->mPixelShaders[0];
  auto frame = [&] {
    BeginFrame(view, light, scene.mDonk);
    scene.mMaterial->ApplyForLight(&view, &light, scene.mDonk, unit->mVertexDeclaration, 0, nullptr);
    ZRBindShaders(unit->mVertexDeclaration, &scene.mPlainShader, pixelShader);
    ZRSetDonkConstants(&view, &light, scene.mDonk);
    ZRSetVertexBuffer(0, unit->mVertexBuffer);
    ZRSetIndexBuffer(unit->mIndexBuffer);
    for (const ZCVector4& patch : patches)
    {
      ZRSetVertexShaderConstants(90, &patch.mX, 1);
      ZRDrawIndexedPrimitive(unit->mPrimitiveType, unit->mMinVertexIndex, unit->mMaxVertexIndex, 0,
                             unit->mPrimitiveCount);
    }
    ZRSetVertexBuffer(0, nullptr);
    ZRSetIndexBuffer(nullptr);
    ZREndScene();
    post_effects_bench::Finish();
  };
  const int64 triangles = int64(patches.size()) * unit->mPrimitiveCount;
  frame();
  for (auto _ : ioState)
    frame();
  ioState.counters["patches"] = double(patches.size());
  ioState.counters["triangles"] = double(triangles);
  ioState.counters["triangles_per_ms"] =
      benchmark::Counter(double(triangles) / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TerrainPlainGridDraws2048)->Arg(50)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace terrain_draw_bench
