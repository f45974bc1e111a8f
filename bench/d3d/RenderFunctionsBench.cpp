// The engine's draw functions over the devices: device calls per scripted frame on the
// recording device, and 1,000 indexed draws each after a constant upload on the GL device,
// through ZRDrawIndexedPrimitive / ZRSetVertexShaderConstants against the same calls made on
// the device directly (goal: within 10%).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/GLDevice.h"
#include "d3d/standin/RecordingDevice.h"

namespace
{
// A frame as the renderer scripts it: bracket, clear, viewport, 100 draws with their states.
void ScriptedFrame(ZUPlatformVertexBuffer* inVertices, ZUPlatformIndexBuffer* inIndices)
{
  // Sixteen zeros fill four float4 registers: the vertex upload below sends all four, the pixel
  // upload only the first.
  const float constants[16] = {};
  ZCTextureBinding textures[2] = {{nullptr, 2, 2, 0, 0, 0}, {nullptr, 0x81, 1, 0, 2, 0}};
  ZRBeginScene();
  ZRClear(7, ZCByteColor(0, 0, 0, 255), 1.0f, 0);
  ZRSetViewport(ZCRect(0, 0, 320, 240));
  ZRSetVertexBuffer(0, inVertices);
  ZRSetIndexBuffer(inIndices);
  for (int32 i = 0; i < 100; ++i)
  {
    // The second argument flips between 0 and 1 on each draw, while the blend factors in the next
    // call are the same for all 100.
    ZRSetDepthState(1, i & 1, 3);
    ZRSetBlendFactors(4, 5);
    // Draws 0 to 9 bind entry 0, draws 10 to 19 entry 1, and so on, so the binding changes every
    // tenth draw and is repeated in between.
    ZRSetTextureBinding(0, &textures[(i / 10) & 1]);
    ZRSetVertexShaderConstants(0, constants, 4);
    ZRSetPixelShaderConstants(0, constants, 1);
    ZRDrawIndexedPrimitive(3, 0, 3, 0, 2);
  }
  ZREndScene();
  ZRPresent(nullptr);
}

// Replays one scripted frame and reports how many device calls it turned into. The count is
// overwritten on each pass, so the counter shows the last frame, and the rate assumes that every
// frame made as many.
void BM_RecordingScriptedFrame(benchmark::State& ioState)
{
  // The back end has to be chosen before the device is created, because the recorder is fetched
  // from that device below.
  D3DSetBackEnd(ED3DBE_Recording);
  if (ZRCreateDevice(nullptr, 320, 240) != 1)
  {
    ioState.SkipWithError("no device");
    return;
  }
  ZUPlatformVertexBuffer* vertices = ZRCreateVertexBuffer();
  ZUPlatformIndexBuffer* indices = ZRCreateIndexBuffer();
  // Four vertices of 28 bytes and six 2-byte indices, enough for the two triangles of each draw.
  // Their contents are never written, as only the calls are counted.
  vertices->Create(4, 28, 0);
  indices->Create(6, 2, 0);
  D3DCallRecorder& recorder = D3DAsRecordingDevice(gD3DDevice)->GetRecorder();
  size_t calls = 0;
  for (auto _ : ioState)
  {
    // Drops the previous frame's calls, and on the first pass those of the set-up. Without this
    // the log would grow and the size read below would be a running total. The clearing is part of
    // the measured time.
    recorder.ClearCalls();
    ScriptedFrame(vertices, indices);
    calls = recorder.GetCalls().size();
  }
  ioState.counters["device_calls_per_frame"] = static_cast<double>(calls);
  ioState.counters["device_calls_per_s"] =
      benchmark::Counter(static_cast<double>(calls) * ioState.iterations(), benchmark::Counter::kIsRate);
  delete vertices;
  delete indices;
  ZRShutdownDevice();
}
BENCHMARK(BM_RecordingScriptedFrame)->Unit(benchmark::kMicrosecond);

// Returns the shader's bytecode, or an empty vector when the compile fails. The bytes are copied
// out because the buffer that holds them is released before returning.
std::vector<uint8_t> Compile(const char* inSource, const char* inProfile)
{
  ID3DXBuffer* code = nullptr;
  std::vector<uint8_t> bytes;
  if (D3DXCompileShader(inSource, static_cast<UINT>(std::strlen(inSource)), nullptr, nullptr, "main",
                        inProfile, 0, &code, nullptr, nullptr) == D3D_OK &&
      code)
  {
    const uint8_t* data = static_cast<const uint8_t*>(code->GetBufferPointer());
    bytes.assign(data, data + code->GetBufferSize());
  }
  if (code)
    code->Release();
  return bytes;
}

// 1,000 small quads from one vertex and index buffer, each moved by constant c0.
void BM_GLThousandIndexedDraws(benchmark::State& ioState)
{
  // Argument 0 calls the device directly and 1 goes through the engine. All the set-up is shared,
  // so the difference between the two times is the cost of the engine's functions.
  const bool throughEngine = ioState.range(0) != 0;
  std::string reason;
  if (!D3DGLDeviceAvailable(&reason))
  {
    ioState.SkipWithError(("no EGL device: " + reason).c_str());
    return;
  }
  // The final 0 keeps a directory already set in the environment. This comes before the device is
  // created so that its GL context sees the variable.
  setenv("MESA_SHADER_CACHE_DIR", ZARNITH_GL_SHADER_CACHE, 0);
  D3DSetBackEnd(ED3DBE_GL);
  if (ZRCreateDevice(nullptr, 640, 480) != 1)
  {
    ioState.SkipWithError("no device");
    return;
  }
  const std::vector<uint8_t> vs = Compile(
      "float4 gOffset : register(c0);\n"
      "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
      "O main(float4 p : POSITION, float4 c : COLOR0) { O o; o.p = p + float4(gOffset.xy, 0, 0); "
      "o.c = c; return o; }",
      "vs_3_0");
  const std::vector<uint8_t> ps = Compile("float4 main(float4 c : COLOR0) : COLOR0 { return c; }", "ps_3_0");
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  // Must agree with Vertex below: the position takes bytes 0 to 15 and the colour bytes 16 to 19,
  // which makes the stride 20.
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        D3DDECL_END()};
  gD3DDevice->CreateVertexShader(vs.data(), static_cast<UINT>(vs.size()), &vertexShader);
  gD3DDevice->CreatePixelShader(ps.data(), static_cast<UINT>(ps.size()), &pixelShader);
  gD3DDevice->CreateVertexDeclaration(elements, &declaration);
  gD3DDevice->SetVertexShader(vertexShader);
  gD3DDevice->SetPixelShader(pixelShader);
  gD3DDevice->SetVertexDeclaration(declaration);

  struct Vertex
  {
    float mX, mY, mZ, mW;
    uint32_t mColor;
  };
  ZUPlatformVertexBuffer* vertices = ZRCreateVertexBuffer();
  ZUPlatformIndexBuffer* indices = ZRCreateIndexBuffer();
  vertices->Create(4, sizeof(Vertex), 0);
  indices->Create(6, 2, 0);
  // Clip-space corners at the top left of the target. With w at 1 the quad is 0.02 by 0.03 units,
  // or 6.4 by 7.2 pixels at 640x480.
  const Vertex quad[4] = {{-1, 1, 0.5f, 1, 0xFFFF8000u},
                          {-0.98f, 1, 0.5f, 1, 0xFFFF8000u},
                          {-1, 0.97f, 0.5f, 1, 0xFFFF8000u},
                          {-0.98f, 0.97f, 0.5f, 1, 0xFFFF8000u}};
  // Two triangles that share the edge from 1 to 2. Both run clockwise on screen, so culling treats
  // them alike.
  const uint16 quadIndices[6] = {0, 1, 2, 2, 1, 3};
  vertices->Lock(0, 0, 0);
  std::memcpy(vertices->mLockedBufferArea, quad, sizeof(quad));
  vertices->Unlock();
  indices->Lock(0, 0, 0);
  std::memcpy(indices->mLockedBufferArea, quadIndices, sizeof(quadIndices));
  indices->Unlock();
  // Bound once for the whole run. The direct path sets no buffers of its own and draws from these
  // too.
  ZRSetVertexBuffer(0, vertices);
  ZRSetIndexBuffer(indices);

  IDirect3DTexture9* copy = nullptr;
  // GetRenderTargetData copies without scaling into system memory, so this texture has to match
  // the size of the back buffer.
  gD3DDevice->CreateTexture(640, 480, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  IDirect3DSurface9* level = nullptr;
  copy->GetSurfaceLevel(0, &level);
  for (auto _ : ioState)
  {
    gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    for (int i = 0; i < 1000; ++i)
    {
      // Lays the quads out in 40 columns and 25 rows. Draw 41 is column 1, row 1, at (0.05,
      // -0.08); draw 999 is moved by (1.95, -1.92) and still ends inside the target. The steps
      // exceed the quad's size, so no two overlap.
      const float offset[4] = {(i % 40) * 0.05f, -(i / 40) * 0.08f, 0, 0};
      if (throughEngine)
      {
        ZRSetVertexShaderConstants(0, offset, 1);
        ZRDrawIndexedPrimitive(3, 0, 3, 0, 2);
      }
      else
      {
        gD3DDevice->SetVertexShaderConstantF(0, offset, 1);
        // The quad's indices run from 0 to 3, which this call states as a lowest index of 0 and a
        // count of 4 vertices.
        gD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
      }
    }
    // Reading back inside the loop makes the frame wait for its rendering, so the time covers the
    // drawing and not just the issuing of calls.
    gD3DDevice->GetRenderTargetData(gBackBuffer, level);
    D3DLOCKED_RECT locked;
    if (level->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
    {
      benchmark::DoNotOptimize(*static_cast<volatile uint8_t*>(locked.pBits));
      level->UnlockRect();
    }
  }
  ioState.counters["draws_per_s"] =
      benchmark::Counter(1000.0 * ioState.iterations(), benchmark::Counter::kIsRate);
  level->Release();
  copy->Release();
  // Unbinds both buffers before they are deleted, so that no binding is left to a destroyed
  // object.
  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
  delete vertices;
  delete indices;
  declaration->Release();
  vertexShader->Release();
  pixelShader->Release();
  ZRShutdownDevice();
}
BENCHMARK(BM_GLThousandIndexedDraws)->Arg(0)->Arg(1)->ArgNames({"engine"})->Unit(benchmark::kMillisecond);
}  // namespace
