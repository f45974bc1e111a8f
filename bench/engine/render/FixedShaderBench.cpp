// The fixed shaders on the recording device, compiled from the shader code the build lays out:
// ZRInitStartupScreenShaders (goal at most 50 ms: the first start-up picture waits for it),
// and ZRInitFixedShaders with a fresh table (all sixteen compiled) and with a loaded one (only
// device shaders made).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/common/ObjectModelBench.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/ShaderTable.h"
#include "foundation/object/GarbageCollecting.h"

namespace
{
ZOContainer* sTableContainer = nullptr;

void StartFixedShaderBench()
{
  if (sTableContainer)
    return;
  ZFInitCRCTable();
  ZFInitIDTable();
  ZFInitObjectTables();
  // The program's folder beside the build's engine folder, so the shader code is found there.
  std::string bin = std::string(ZB_ENGINE_FOLDER).append("/../bin");
  std::replace(bin.begin(), bin.end(), '/', '\\');
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(ZBWide(bin).c_str());
  manager->Init(u"Velmora");
  ZBUseCompiledScripts({"Engine", "Editor"});
  ZFLoadEngineDataTypes();

  D3DSetBackEnd(ED3DBE_Recording);
  gD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 64;
  parameters.BackBufferHeight = 64;
  parameters.BackBufferCount = 1;
  parameters.Windowed = 1;
  gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                     &gD3DDevice);

  gZarnith = static_cast<ZOZarnith*>(
      ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->SetIsRoot(true);
  sTableContainer = ZFCreateContainerAtPath(u"FixedShaderBenchTable", nullptr, nullptr);
  sTableContainer->SetIsRoot(true);
  ZRInitStartupScreenShaders();
  ZRCreateFixedVertexDeclarations();
}

// The device shaders made since the recorder's log was last cleared; clears it.
int64_t TakeDeviceShaders()
{
  D3DRecordingDevice* device = D3DAsRecordingDevice(gD3DDevice);
  if (!device)
    return 0;
  int64_t made = 0;
  for (const D3DRecordedCall& call : device->GetRecorder().GetCalls())
    made += call.mName == "CreateVertexShader" || call.mName == "CreatePixelShader" ? 1 : 0;
  device->GetRecorder().ClearCalls();
  return made;
}

// A new, empty table in place of the last one (which the collector frees with its shaders).
void UseFreshTable()
{
  ZRReleaseFixedShaderData();
  gZarnith->mShaderTable = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), sTableContainer);
  ZFCollectGarbage();
  ZRInitStartupScreenShaders();
  ZRCreateFixedVertexDeclarations();
}

void BM_InitStartupScreenShaders(benchmark::State& ioState)
{
  StartFixedShaderBench();
  TakeDeviceShaders();
  for (auto _ : ioState)
    ZRInitStartupScreenShaders();
  ioState.counters["device_shaders/init"] = double(TakeDeviceShaders()) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_InitStartupScreenShaders)->Unit(benchmark::kMillisecond);

void BM_InitFixedShadersFreshTable(benchmark::State& ioState)
{
  StartFixedShaderBench();
  int64_t made = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    made += TakeDeviceShaders();
    UseFreshTable();
    TakeDeviceShaders();
    ioState.ResumeTiming();
    ZRInitFixedShaders();
  }
  made += TakeDeviceShaders();
  ioState.counters["device_shaders/init"] = double(made) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_InitFixedShadersFreshTable)->Unit(benchmark::kMillisecond);

void BM_InitFixedShadersLoadedTable(benchmark::State& ioState)
{
  StartFixedShaderBench();
  UseFreshTable();
  ZRInitFixedShaders();
  TakeDeviceShaders();
  for (auto _ : ioState)
    ZRInitFixedShaders();
  ioState.counters["device_shaders/init"] = double(TakeDeviceShaders()) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_InitFixedShadersLoadedTable)->Unit(benchmark::kMillisecond);
}  // namespace
