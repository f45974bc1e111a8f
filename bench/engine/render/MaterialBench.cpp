// Materials and the shader table: GetShaderPair warm (the material's pairs already bound) and
// cold (a loaded table's set bound into an empty material); ApplyForLight and a draw per donk for
// 5000 donks sharing 10 materials on the recording device (goal: donks of one material set no
// blend state, shown by the counter "blendSets"); the default material's start-up build of five
// permutations, fifteen shaders (goal at most 100 ms). Run one family at a time
// (--benchmark_filter): each starts an object model of its own.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "bench/common/BenchSmoke.h"
#include "bench/common/ObjectModelBench.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/CameraView.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/object/GarbageCollecting.h"

namespace
{
bool sStarted = false;

void Start()
{
  if (sStarted)
    return;
  sStarted = true;
  ZBStartObjectModel();
  ZBUseCompiledScripts({"Engine", "Editor"});
  ZFLoadEngineDataTypes();
  for (const char* name : {"BaseDefines.hlsl", "RigidMeshVertexShader.hlsl", "RigidMeshPixelShader.hlsl"})
  {
    std::ifstream file(std::string(ZB_ENGINE_FOLDER).append("/ShaderCode/").append(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    gShaderTemplateCache.Set(ZUString(ZBWide(name).c_str()), ZUString(ZBWide(text.str()).c_str()));
  }
}

// The default material's graph: diffuse from the vector parameter "Color".
ZOMaterial* MakeDefaultMaterial()
{
  ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
  material->SetIsRoot(true);
  ZOMaterialNodeMain* main = ZFCreateObjectOfClass<ZOMaterialNodeMain>(ZUID(), material);
  ZOMaterialNodeVectorParam* color = ZFCreateObjectOfClass<ZOMaterialNodeVectorParam>(ZUID(), material);
  color->mParamID = ZUID(u"Color");
  color->mDefaultValue = ZCVector4(0.5f, 0.5f, 0.5f, 1.0f);
  material->mMainNode = main;
  material->mAllNodes.Append(main);
  material->mAllNodes.Append(color);
  ZCEditNetworkNodeIO pin;
  pin.mID = ZUID(u"diffuse");
  ZCEditNetworkNodeIOConnection connection;
  connection.mConnectedToNode = color;
  connection.mConnectedToNodeIndex = 4;
  pin.mConnections.Append(connection);
  main->mInputs.Append(pin);
  return material;
}

void ClearPairs(ZOMaterial* ioMaterial)
{
  for (ZCShaderShadowSet& shadowSet : ioMaterial->mShaderShadowSets)
    for (ZCShaderLightSet& lightSet : shadowSet.mShaderLightSets)
      for (ZCShaderPair& pair : lightSet.mShaderPairs)
        pair = ZCShaderPair();
}

void BM_DefaultMaterialStartupBuild(benchmark::State& ioState)
{
  Start();
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    ZOMaterial* material = MakeDefaultMaterial();
    ZOShaderTable* table = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
    table->SetIsRoot(true);
    const int32 before = gShaderGenerationCount;
    ioState.ResumeTiming();
    material->BuildAllShaders(table);
    ioState.PauseTiming();
    ioState.counters["shaders"] = double(3 * (gShaderGenerationCount - before));
    ClearPairs(material);
    table->SetIsRoot(false);
    material->SetIsRoot(false);
    ZFCollectGarbage();
    ioState.ResumeTiming();
  }
}
BENCHMARK(BM_DefaultMaterialStartupBuild)->Unit(benchmark::kMillisecond)
    ->Iterations(ZBIsSmokeRun() ? 1 : 3);

// A table holding the default material's five permutations, as a loaded one does.
struct ZBFilledTable
{
  ZOMaterial* mMaterial = nullptr;
  ZOShaderTable* mTable = nullptr;
};
ZBFilledTable& FilledTable()
{
  static ZBFilledTable sFilled;
  if (!sFilled.mTable)
  {
    Start();
    sFilled.mMaterial = MakeDefaultMaterial();
    sFilled.mTable = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
    sFilled.mTable->SetIsRoot(true);
    sFilled.mMaterial->BuildAllShaders(sFilled.mTable);
  }
  return sFilled;
}

void BM_GetShaderPairWarm(benchmark::State& ioState)
{
  ZBFilledTable& filled = FilledTable();
  int64_t done = 0;
  for (auto _ : ioState)
  {
    const auto result = filled.mTable->GetShaderPair(filled.mMaterial, 0, ELT_Point, EST_NoShadow);
    benchmark::DoNotOptimize(result);
    done += result ? 1 : 0;
  }
  ioState.counters["pairs_found"] = double(done);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_GetShaderPairWarm);

void BM_GetShaderPairCold(benchmark::State& ioState)
{
  ZBFilledTable& filled = FilledTable();
  int64_t bound = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    // The material's pairs empty and its references dropped, as after a load: the table keeps
    // the shaders (one reference each). Releasing the set's shaders here would delete them, and
    // the bind would find no shaders to bind.
    ClearPairs(filled.mMaterial);
    for (ZUArray<ZCStoredPixelShader>* array : {&filled.mTable->mPixelShaderTable, &filled.mTable->mSelectedPixelShaderTable})
      for (ZCStoredPixelShader& record : *array)
        record.mRefCount = 1;
    for (ZCStoredVertexShader& record : filled.mTable->mVertexShaderTable)
      record.mRefCount = 1;
    ZCStoredShaderSet* set = filled.mTable->FindOrAddShaderSet(filled.mMaterial);
    for (ZCStoredShaderShadowSet& shadowSet : set->mShaderShadowSets)
      for (ZCStoredShaderLightSet& lightSet : shadowSet.mShaderLightSets)
        for (ZCStoredShaderPair& pair : lightSet.mShaderPairs)
          pair.mIsValid = pair.mVertexShaderTableIndex >= 0 ? 1 : 0;
    ioState.ResumeTiming();
    const auto result = filled.mTable->GetShaderPair(filled.mMaterial, 0, ELT_Point, EST_NoShadow);
    benchmark::DoNotOptimize(result);
    bound += result && result->mVertexShader && result->mPixelShaders[0] ? 1 : 0;
  }
  // Pairs filled again from the stored shaders, with their shaders.
  ioState.counters["pairs_bound"] = double(bound);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_GetShaderPairCold);

void BM_ApplyForLightAndDraw(benchmark::State& ioState)
{
  Start();
  D3DSetBackEnd(ED3DBE_Recording);
  gD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 64;
  parameters.BackBufferHeight = 64;
  parameters.BackBufferCount = 1;
  parameters.Windowed = 1;
  gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                     &gD3DDevice);
  D3DRecordingDevice* recording = D3DAsRecordingDevice(gD3DDevice);
  ZCShaderPair shared;
  shared.mVertexShader = new ZUVertexShader;
  shared.mPixelShaders[0] = new ZUPixelShader;
  shared.mPixelShaders[1] = new ZUPixelShader;
  ZOMaterial* materials[10];
  for (int32 i = 0; i < 10; ++i)
  {
    materials[i] = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
    materials[i]->SetIsRoot(true);
    materials[i]->mBlendMode = i % 2 ? EBM_Translucent : EBM_Opaque;
    ZCMaterialParam param;
    param.mID = ZUID(u"Color");
    param.mPixelRegisterIndex = 7;
    materials[i]->mMaterialParams.Append(param);
    materials[i]->SetShaderPair(0, ELT_Point, EST_NoShadow, shared.mVertexShader, shared.mPixelShaders[0],
                                shared.mPixelShaders[1], nullptr);
  }
  ZUVertexDeclaration declaration(0);
  ZUCameraView view;
  view.mRenderMode = ECVL_Lit;
  const ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_Point, EST_NoShadow, 0};
  const float triangle[9] = {};
  constexpr int32 kDonks = 5000;
  int64 blendSets = 0;
  for (auto _ : ioState)
  {
    recording->GetRecorder().ClearCalls();
    ZRResetBlendCache();
    // Donks sorted by material, as the passes draw them.
    for (int32 donk = 0; donk < kDonks; ++donk)
    {
      int32 cullSet = 0;
      materials[donk * 10 / kDonks]->ApplyForLight(&view, &light, nullptr, &declaration, 0, &cullSet);
      ZRDrawPrimitiveUP(4, 1, triangle, 12);
    }
    ioState.PauseTiming();
    for (const std::string& call : recording->GetRecorder().GetCallTexts())
      blendSets += call.find("SetRenderState(27") != std::string::npos ? 1 : 0;
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ioState.iterations() * kDonks);
  ioState.counters["blendSets"] = benchmark::Counter(double(blendSets) / double(ioState.iterations()));
  ZRBindShaders(nullptr, nullptr, nullptr);
  for (ZOMaterial* material : materials)
  {
    ClearPairs(material);
    material->SetIsRoot(false);
  }
  delete shared.mVertexShader;
  delete shared.mPixelShaders[0];
  delete shared.mPixelShaders[1];
  gD3DDevice->Release();
  gD3DDevice = nullptr;
  gD3D->Release();
  gD3D = nullptr;
}
BENCHMARK(BM_ApplyForLightAndDraw)->Unit(benchmark::kMillisecond);
}  // namespace
