// Direct3D stand-in speeds: shader compiles (first in the process and steady, split by stage;
// goal 2 ms per shader in Release), recording-device draws, PNG decode and DXT1 compression.
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/DXTCodec.h"
#include "d3d/standin/HLSLCompiler.h"
#include "d3d/standin/RecordingDevice.h"
#include "tests/common/RealisticShaderPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* const kStandInVertexSource = kZTRealisticVertexHlsl;

const char* const kPixelSource = kZTRealisticPixelHlsl;

// Compiles one shader and throws the output away, leaving only the stage times in outTimings. The
// constant table is requested as well, so producing it is part of the measured work. Either output
// is released if it was set, whatever the result.
bool CompileOnce(const char* inSource, const char* inProfile, D3DCompileTimings& outTimings)
{
  ID3DXBuffer* code = nullptr;
  ID3DXConstantTable* table = nullptr;
  HRESULT result = D3DCompileShaderTimed(inSource, (UINT)std::strlen(inSource), nullptr, "main", inProfile,
                                         &code, nullptr, &table, &outTimings);
  if (code)
    code->Release();
  if (table)
    table->Release();
  return result == D3D_OK;
}

// Turns summed seconds into mean milliseconds per compile: 0.5 s of parsing over 250 compiles
// reports 2 ms. inCount must not be zero.
void ReportTimings(benchmark::State& ioState, const D3DCompileTimings& inTotal, double inCount)
{
  ioState.counters["parse_ms"] = inTotal.mParse * 1000.0 / inCount;
  ioState.counters["spirv_ms"] = inTotal.mSpirv * 1000.0 / inCount;
  ioState.counters["glsl_ms"] = inTotal.mGLSL * 1000.0 / inCount;
}

// Registered first: the very first compile pays for glslang's process set-up.
void BM_CompileShaderFirstInProcess(benchmark::State& ioState)
{
  // The divisor of 1.0 passed below relies on the registration fixing this benchmark at one
  // iteration.
  D3DCompileTimings timings;
  for (auto _ : ioState)
    if (!CompileOnce(kStandInVertexSource, "vs_3_0", timings))
      ioState.SkipWithError("compile failed");
  ReportTimings(ioState, timings, 1.0);
}
// A single iteration keeps the one-time set-up visible; more would average it away over compiles
// that no longer pay for it.
BENCHMARK(BM_CompileShaderFirstInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

// Argument 0 compiles the vertex shader and 1 the pixel shader. The stage times are summed over
// the passes and divided by their number at the end.
void BM_CompileShader(benchmark::State& ioState)
{
  bool vertex = ioState.range(0) == 0;
  D3DCompileTimings total, one;
  double count = 0;
  for (auto _ : ioState)
  {
    if (!CompileOnce(vertex ? kStandInVertexSource : kPixelSource, vertex ? "vs_3_0" : "ps_3_0", one))
      ioState.SkipWithError("compile failed");
    total.mParse += one.mParse;
    total.mSpirv += one.mSpirv;
    total.mGLSL += one.mGLSL;
    ++count;
  }
  // Falls back to 1 so that a run with no completed pass does not divide by zero.
  ReportTimings(ioState, total, count > 0 ? count : 1);
  ioState.SetLabel(vertex ? "vertex" : "pixel");
}
BENCHMARK(BM_CompileShader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Owns a recording device for the length of a benchmark. Declare it before anything made from the
// device, and release those objects before it goes out of scope.
struct RecordingSetup
{
  IDirect3D9* mD3D = nullptr;
  IDirect3DDevice9* mDevice = nullptr;

  RecordingSetup()
  {
    // Selects the back end first, since the objects created next depend on it.
    D3DSetBackEnd(ED3DBE_Recording);
    mD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 1280;
    parameters.BackBufferHeight = 720;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MULTITHREADED, &parameters, &mDevice);
  }
  ~RecordingSetup()
  {
    // mDevice stays null when CreateDevice fails. The device is released before the Direct3D
    // object that made it.
    if (mDevice)
      mDevice->Release();
    mD3D->Release();
  }
};

// Times a typical draw as seven device calls: four render states, one constant upload, one texture
// and the draw itself.
void BM_RecordingDeviceDraws(benchmark::State& ioState)
{
  RecordingSetup setup;
  IDirect3DDevice9* device = setup.mDevice;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  // A level count of 0 asks for the full mip chain, nine levels from 256 down to 1.
  device->CreateTexture(256, 256, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr);
  // Room for 1,024 vertices at the 32-byte stride set below, the same count that the draw names.
  device->CreateVertexBuffer(32 * 1024, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vertices, nullptr);
  // 6 KiB holds 3,072 16-bit indices, and the draw's 1,000 triangles need 3,000.
  device->CreateIndexBuffer(6 * 1024, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr);
  device->SetStreamSource(0, vertices, 0, 32);
  device->SetIndices(indices);
  // An identity matrix, one row for each of the four registers.
  const float registers[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  D3DRecordingDevice* recording = D3DAsRecordingDevice(device);
  int64_t draws = 0;
  int64_t drawn = 0;
  for (auto _ : ioState)
  {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device->SetVertexShaderConstantF(0, registers, 4);
    device->SetTexture(0, texture);
    // Only accepted draws are added here, while draws counts every attempt, so the two totals
    // differ if the device refuses one.
    drawn += device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 1024, 0, 1000) == D3D_OK ? 1 : 0;
    // The log is the recording device's point, but a run of millions must not grow without end.
    if (++draws % 4096 == 0)
      recording->GetRecorder().ClearCalls();
  }
  ioState.counters["draws_accepted"] = double(drawn);
  ioState.SetItemsProcessed(draws);
  // Clears the device's binding before the texture's own reference is given up.
  device->SetTexture(0, nullptr);
  texture->Release();
  vertices->Release();
  indices->Release();
}
BENCHMARK(BM_RecordingDeviceDraws);

// Makes a square picture of four bytes per texel. The seed is fixed, so every run gets the same
// picture and its results can be compared.
std::vector<uint8_t> NoisePicture(uint32_t inSize)
{
  std::vector<uint8_t> bgra((size_t)inSize * inSize * 4);
  uint32_t state = 12345;
  for (size_t i = 0; i < bgra.size(); ++i)
  {
    // Smooth gradients with a little noise, like a photograph rather than white noise.
    state = state * 1664525u + 1013904223u;
    size_t texel = i / 4;
    // Each channel slopes down the picture at its own rate. At x 100, y 50, channel 2 gives (100 +
    // 50 * 3) / 8 = 31, plus noise of 0 to 7. Large sums wrap at 256 in the cast: the last texel's
    // channel 3 has 5115 / 8 = 639, which becomes 127 before noise.
    bgra[i] = (uint8_t)(((texel % inSize) + (texel / inSize) * (i % 4 + 1)) / 8 + ((state >> 24) & 7));
  }
  return bgra;
}

// Builds its own input by filling a texture, saving it as a PNG in memory and then decoding that
// buffer on each pass. The encoding happens before the loop and is not timed.
void BM_DecodePNG1024(benchmark::State& ioState)
{
  RecordingSetup setup;
  IDirect3DTexture9* source = nullptr;
  setup.mDevice->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &source, nullptr);
  IDirect3DSurface9* level = nullptr;
  source->GetSurfaceLevel(0, &level);
  D3DLOCKED_RECT locked;
  level->LockRect(&locked, nullptr, 0);
  std::vector<uint8_t> picture = NoisePicture(1024);
  // Copies row by row because the surface's pitch may be larger than the 4,096 bytes of a picture
  // row.
  for (uint32_t y = 0; y < 1024; ++y)
    std::memcpy((uint8_t*)locked.pBits + y * locked.Pitch, &picture[(size_t)y * 4096], 4096);
  level->UnlockRect();
  level->Release();
  ID3DXBuffer* png = nullptr;
  D3DXSaveTextureToFileInMemory(&png, D3DXIFF_PNG, source, nullptr);
  source->Release();
  for (auto _ : ioState)
  {
    IDirect3DTexture9* texture = nullptr;
    // The NONPOW2 defaults keep the file's own size, and asking for one level leaves mip
    // generation out of the time.
    if (D3DXCreateTextureFromFileInMemoryEx(setup.mDevice, png->GetBufferPointer(), png->GetBufferSize(),
                                            D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                            &texture) != D3D_OK)
      ioState.SkipWithError("decode failed");
    else
      texture->Release();
  }
  // Counts decoded pixels, 4 MiB per pass, and not the smaller or larger size of the PNG.
  ioState.SetBytesProcessed((int64_t)ioState.iterations() * 1024 * 1024 * 4);
  ioState.counters["png_bytes"] = png->GetBufferSize();
  png->Release();
}
BENCHMARK(BM_DecodePNG1024)->Unit(benchmark::kMillisecond);

void BM_CompressDXT1_1024(benchmark::State& ioState)
{
  std::vector<uint8_t> picture = NoisePicture(1024);
  // DXT1 packs 4x4 texels into 8 bytes, so 1024x1024 gives 256x256 blocks. The vector starts
  // zeroed, which the count after the loop depends on.
  std::vector<uint8_t> blocks(256 * 256 * 8);
  for (auto _ : ioState)
  {
    // The last argument is the output pitch: one row of 256 blocks, or 2,048 bytes.
    DXTCompress(D3DFMT_DXT1, picture.data(), 1024, 1024, blocks.data(), 256 * 8);
    benchmark::DoNotOptimize(blocks.data());
  }
  // The blocks the last pass wrote over the zeroed output (a noise picture leaves none all 0).
  int64_t written = 0;
  // Steps one block at a time and counts those with a non-zero byte; a fully written output gives
  // 65,536.
  for (size_t block = 0; block < blocks.size(); block += 8)
    written += std::any_of(blocks.begin() + block, blocks.begin() + block + 8, [](uint8_t b) { return b != 0; });
  ioState.counters["blocks_written"] = double(written);
  // The rate is in uncompressed input bytes, not in the blocks produced.
  ioState.SetBytesProcessed((int64_t)ioState.iterations() * 1024 * 1024 * 4);
}
BENCHMARK(BM_CompressDXT1_1024)->Unit(benchmark::kMillisecond);
}  // namespace
