// GL device speeds on Mesa's software rasterizer: context creation, the first draw of a new
// program (cold: the driver has never seen it; warm: its shader cache has), 1,000 small draws
// per frame at 640x480 (goal 3 ms on 8 cores), and a 1280x720 clear, textured quad and
// read-back (goal 8 ms). Run with LP_NUM_THREADS set to the cores to use.
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/GLDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Vertex
{
  float mX, mY, mZ, mW;
  uint32_t mColor;
  float mU, mV;
};

const char* const kVertexSource = R"(
float4 gOffset : register(c0);
struct O { float4 p : POSITION; float4 c : COLOR0; float2 uv : TEXCOORD0; };
O main(float4 p : POSITION, float4 c : COLOR0, float2 uv : TEXCOORD0)
{ O o; o.p = p + float4(gOffset.xy, 0, 0); o.c = c; o.uv = uv; return o; }
)";

std::vector<uint8_t> Compile(const std::string& inSource, const char* inProfile)
{
  ID3DXBuffer* code = nullptr;
  std::vector<uint8_t> bytes;
  if (D3DXCompileShader(inSource.c_str(), (UINT)inSource.size(), nullptr, nullptr, "main", inProfile, 0,
                        &code, nullptr, nullptr) == D3D_OK)
    bytes.assign((uint8_t*)code->GetBufferPointer(),
                 (uint8_t*)code->GetBufferPointer() + code->GetBufferSize());
  if (code)
    code->Release();
  return bytes;
}

// A device of the given size with a declaration, the offset vertex shader and a pixel shader.
struct Scene
{
  IDirect3D9* mD3D = nullptr;
  IDirect3DDevice9* mDevice = nullptr;
  IDirect3DVertexDeclaration9* mDeclaration = nullptr;
  IDirect3DVertexShader9* mVS = nullptr;
  IDirect3DPixelShader9* mPS = nullptr;

  bool Open(UINT inWidth, UINT inHeight, const std::string& inPixelSource)
  {
    setenv("MESA_SHADER_CACHE_DIR", ZARNITH_GL_SHADER_CACHE, 0);
    D3DSetBackEnd(ED3DBE_GL);
    mD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = inWidth;
    parameters.BackBufferHeight = inHeight;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.Windowed = 1;
    if (mD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &mDevice) != D3D_OK)
      return false;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    mDevice->CreateVertexDeclaration(elements, &mDeclaration);
    std::vector<uint8_t> vs = Compile(kVertexSource, "vs_3_0");
    std::vector<uint8_t> ps = Compile(inPixelSource, "ps_3_0");
    if (mDevice->CreateVertexShader(vs.data(), (UINT)vs.size(), &mVS) != D3D_OK ||
        mDevice->CreatePixelShader(ps.data(), (UINT)ps.size(), &mPS) != D3D_OK)
      return false;
    mDevice->SetVertexDeclaration(mDeclaration);
    mDevice->SetVertexShader(mVS);
    mDevice->SetPixelShader(mPS);
    return true;
  }

  void Close()
  {
    for (IUnknownStandIn* object :
         std::initializer_list<IUnknownStandIn*>{mPS, mVS, mDeclaration, mDevice, mD3D})
      if (object)
        object->Release();
    *this = Scene();
  }

  HRESULT Quad(float inLeft, float inTop, float inRight, float inBottom, uint32_t inColor)
  {
    Vertex quad[4] = {{inLeft, inTop, 0.5f, 1, inColor, 0, 0},
                      {inRight, inTop, 0.5f, 1, inColor, 1, 0},
                      {inLeft, inBottom, 0.5f, 1, inColor, 0, 1},
                      {inRight, inBottom, 0.5f, 1, inColor, 1, 1}};
    return mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  }

  // The back buffer through a system-memory surface, locked and unlocked (waits for the GPU).
  bool ReadBack(IDirect3DTexture9* inCopy)
  {
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* level = nullptr;
    mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    inCopy->GetSurfaceLevel(0, &level);
    bool ok = mDevice->GetRenderTargetData(back, level) == D3D_OK;
    D3DLOCKED_RECT locked;
    ok = ok && level->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK;
    if (ok)
    {
      benchmark::DoNotOptimize(*(volatile uint8_t*)locked.pBits);
      level->UnlockRect();
    }
    level->Release();
    back->Release();
    return ok;
  }
};

// The pixels (A8R8G8B8) of a read-back copy for which inDrawn holds (0 when unreadable).
template <class Drawn>
int64_t DrawnPixels(IDirect3DTexture9* inCopy, UINT inWidth, UINT inHeight, Drawn inDrawn)
{
  IDirect3DSurface9* level = nullptr;
  D3DLOCKED_RECT locked;
  if (inCopy->GetSurfaceLevel(0, &level) != D3D_OK)
    return 0;
  if (level->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
  {
    level->Release();
    return 0;
  }
  int64_t drawn = 0;
  for (UINT y = 0; y < inHeight; ++y)
  {
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
    for (UINT x = 0; x < inWidth; ++x)
    {
      uint32_t pixel;
      std::memcpy(&pixel, row + size_t(x) * 4, 4);
      drawn += inDrawn(pixel) ? 1 : 0;
    }
  }
  level->UnlockRect();
  level->Release();
  return drawn;
}

const char* const kColorPixel = "float4 main(float4 c : COLOR0) : COLOR0 { return c; }";

bool SkipWithoutGL(benchmark::State& ioState)
{
  std::string reason;
  if (D3DGLDeviceAvailable(&reason))
    return false;
  ioState.SkipWithError(("no EGL device: " + reason).c_str());
  return true;
}

void BM_GLContextCreation(benchmark::State& ioState)
{
  if (SkipWithoutGL(ioState))
    return;
  setenv("MESA_SHADER_CACHE_DIR", ZARNITH_GL_SHADER_CACHE, 0);
  D3DSetBackEnd(ED3DBE_GL);
  int64_t contexts = 0;
  for (auto _ : ioState)
  {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    if (d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device) != D3D_OK)
    {
      ioState.SkipWithError("CreateDevice failed");
      d3d->Release();
      break;
    }
    // A device whose GL context answers with its renderer's name.
    ioState.PauseTiming();
    contexts += D3DGLGetDeviceInfo(device).mRenderer.empty() ? 0 : 1;
    ioState.ResumeTiming();
    device->Release();
    d3d->Release();
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["contexts_made"] = double(contexts);
}
BENCHMARK(BM_GLContextCreation)->Unit(benchmark::kMillisecond);

// The first draw of a program: range(0) 1 makes each program new to the driver (cold), 0
// draws the same program on a new device each time (its shader cache is warm).
void BM_GLFirstDraw(benchmark::State& ioState)
{
  if (SkipWithoutGL(ioState))
    return;
  bool cold = ioState.range(0) != 0;
  int serial = 0;
  int64_t drawn = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    std::string pixel =
        "float4 main(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR0 { return c * float4(uv, " +
        std::to_string(cold ? 0.25 + ++serial * 1e-6 : 0.25) + ", 1); }";
    Scene scene;
    bool opened = scene.Open(64, 64, pixel);
    IDirect3DTexture9* copy = nullptr;
    if (opened)
      scene.mDevice->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    ioState.ResumeTiming();
    if (!opened || !copy || scene.Quad(-1, 1, 1, -1, 0xFFFFFFFFu) != D3D_OK || !scene.ReadBack(copy))
    {
      ioState.SkipWithError("first draw failed");
      break;
    }
    ioState.PauseTiming();
    // The quad's colour is (u, v, 0.25, 1): opaque, a quarter blue.
    drawn += DrawnPixels(copy, 64, 64, [](uint32_t inPixel)
                         { return (inPixel >> 24) == 0xFFu && (inPixel & 0xFFu) >= 0x3Eu && (inPixel & 0xFFu) <= 0x42u; });
    copy->Release();
    scene.Close();
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["drawn_pixels"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GLFirstDraw)->Arg(1)->Arg(0)->ArgNames({"cold"})->Unit(benchmark::kMillisecond)->Iterations(10);

// A frame of 1,000 small quads at 640x480, each after its own constant upload: clear to read-back.
void BM_GLThousandDrawsFrame(benchmark::State& ioState)
{
  if (SkipWithoutGL(ioState))
    return;
  Scene scene;
  IDirect3DTexture9* copy = nullptr;
  if (!scene.Open(640, 480, kColorPixel) ||
      scene.mDevice->CreateTexture(640, 480, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr) !=
          D3D_OK)
  {
    ioState.SkipWithError("no scene");
    scene.Close();
    return;
  }
  for (auto _ : ioState)
  {
    scene.mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    for (int i = 0; i < 1000; ++i)
    {
      float offset[4] = {(i % 40) * 0.05f, -(i / 40) * 0.08f, 0, 0};
      scene.mDevice->SetVertexShaderConstantF(0, offset, 1);
      scene.Quad(-1, 1, -0.98f, 0.97f, 0xFF000000u | (uint32_t)i);
    }
    scene.ReadBack(copy);
  }
  ioState.counters["draws_per_s"] =
      benchmark::Counter(1000.0 * ioState.iterations(), benchmark::Counter::kIsRate);
  copy->Release();
  scene.Close();
}
BENCHMARK(BM_GLThousandDrawsFrame)->Unit(benchmark::kMillisecond);

// A 1280x720 frame: clear, one textured full-screen quad, GetRenderTargetData and LockRect.
void BM_GL720pTexturedQuadAndReadBack(benchmark::State& ioState)
{
  if (SkipWithoutGL(ioState))
    return;
  Scene scene;
  IDirect3DTexture9* copy = nullptr;
  IDirect3DTexture9* texture = nullptr;
  if (!scene.Open(1280, 720,
                  "sampler2D s : register(s0);\n"
                  "float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(s, uv); }") ||
      scene.mDevice->CreateTexture(1280, 720, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr) !=
          D3D_OK ||
      scene.mDevice->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) !=
          D3D_OK)
  {
    ioState.SkipWithError("no scene");
    scene.Close();
    return;
  }
  // A grey texture, so the quad's pixels differ from the black clear.
  IDirect3DSurface9* top = nullptr;
  D3DLOCKED_RECT texels;
  if (texture->GetSurfaceLevel(0, &top) == D3D_OK && top->LockRect(&texels, nullptr, 0) == D3D_OK)
  {
    for (UINT y = 0; y < 256; ++y)
      for (UINT x = 0; x < 256; ++x)
      {
        const uint32_t grey = 0xFF808080u;
        std::memcpy(static_cast<uint8_t*>(texels.pBits) + size_t(y) * size_t(texels.Pitch) + size_t(x) * 4, &grey, 4);
      }
    top->UnlockRect();
  }
  if (top)
    top->Release();
  scene.mDevice->SetTexture(0, texture);
  scene.mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  scene.mDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  for (auto _ : ioState)
  {
    scene.mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    scene.Quad(-1, 1, 1, -1, 0xFFFFFFFFu);
    scene.ReadBack(copy);
  }
  // The last frame as read back: the quad covers the whole target with the texture's grey.
  ioState.counters["drawn_pixels"] =
      double(DrawnPixels(copy, 1280, 720, [](uint32_t inPixel) { return inPixel == 0xFF808080u; }));
  texture->Release();
  copy->Release();
  scene.Close();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_GL720pTexturedQuadAndReadBack)->Unit(benchmark::kMillisecond);
}  // namespace
