// The engine's shader compile against the stand-in compile it wraps (goal: within 10 % of
// BM_CompileShader), and attaching a shared six-element vertex declaration (goal 200 ns).
#include "d3d/D3DShaders.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "tests/common/RealisticShaderPair.h"

#include <benchmark/benchmark.h>

namespace
{
const char16_t* const kBenchVertexSource = kZTRealisticVertexHlslWide.mText;

const char16_t* const kBenchPixelSource = kZTRealisticPixelHlslWide.mText;

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count, and both benchmarks here need the tables, so the flag lets only the first call set them
// up.
void InitTablesOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZFInitCRCTable();
  ZFInitIDTable();
}

void BM_ZRCompileShader(benchmark::State& ioState)
{
  InitTablesOnce();
  // Argument 0 compiles the vertex source and 1 the pixel source; the label set at the end tells
  // the two apart in the report.
  const bool vertex = ioState.range(0) == 0;
  const ZUString source(vertex ? kBenchVertexSource : kBenchPixelSource);
  ZUVertexShader vertexShader;
  ZUPixelShader pixelShader;
  int64_t codeBytes = 0;
  for (auto _ : ioState)
  {
    const bool ok = vertex ? ZRCompileShader<ESK_Vertex>(&vertexShader, source.GetCString(),
                                                         source.GetStringLength(), nullptr, false)
                           : ZRCompileShader<ESK_Pixel>(&pixelShader, source.GetCString(),
                                                        source.GetStringLength(), nullptr, false);
    if (!ok)
      ioState.SkipWithError("compile failed");
    // Sums the code length over all iterations, so the counter grows with the iteration count;
    // divide by it for the size of one shader.
    codeBytes += vertex ? vertexShader.mShaderByteCode.GetLength() : pixelShader.mShaderByteCode.GetLength();
  }
  ioState.counters["code_bytes"] = double(codeBytes);
  ioState.SetLabel(vertex ? "vertex" : "pixel");
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ZRCompileShader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Fills both declarations below with the same elements in the same order, since only equal
// declarations can share one device declaration.
void AddSixElements(ZUVertexDeclaration& ioDeclaration)
{
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Normal, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Tangent, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Binormal, 0);
  ioDeclaration.AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
  ioDeclaration.AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 0);
}

// Each iteration attaches a declaration to the device declaration another one already holds
// and gives it back (the give-back is a tree search and a count).
void BM_CreatePlatformDataShared(benchmark::State& ioState)
{
  InitTablesOnce();
  // Chosen before the factory is created, so that the device made from it is a recording one.
  D3DSetBackEnd(ED3DBE_Recording);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 64;
  parameters.BackBufferHeight = 64;
  parameters.Windowed = 1;
  d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MULTITHREADED, &parameters, &gD3DDevice);
  {
    // The holder keeps its device declaration for the whole loop. Without it, each
    // DestroyPlatformData would give back the last use, and the next pass would time making a
    // declaration instead of finding one. The enclosing block ends both objects before the device
    // is released.
    ZUVertexDeclaration holder(0);
    AddSixElements(holder);
    holder.CreatePlatformData();
    ZUVertexDeclaration declaration(0);
    AddSixElements(declaration);
    int64_t made = 0;
    for (auto _ : ioState)
    {
      declaration.CreatePlatformData();
      benchmark::DoNotOptimize(declaration.mPlatformData);
      // Adds one for each pass that got platform data, so layouts_made equals the iteration count
      // when every attach succeeded.
      made += declaration.mPlatformData ? 1 : 0;
      declaration.DestroyPlatformData();
    }
    ioState.counters["layouts_made"] = double(made);
    // The last pass has already given its share back; clearing the pointer leaves nothing to give
    // back twice when the block ends.
    declaration.mPlatformData = nullptr;
  }
  gD3DDevice->Release();
  // Cleared because ZBMakeRecordingDevice takes a non-null gD3DDevice to mean that a device is
  // running, and would not make its own.
  gD3DDevice = nullptr;
  d3d->Release();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CreatePlatformDataShared);
}  // namespace
