// A GL device with a 64x64 back buffer, shaders compiled from HLSL, and helpers that draw quads
// and read targets back. A test skips (with "no EGL device: <reason>") only when no context
// can be made here.
#pragma once

#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/GLDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Gives each test its own Direct3D 9 device on the GL back end, plus helpers that turn HLSL text,
// textures and quads into pixels a test can compare. SetUp builds the device, the vertex
// declaration and three shaders, then binds the pass-through pair, so a test can call Quad at
// once. Results come back through ReadBytes, which copies a target into system memory, or through
// Read, which packs those bytes into words. Objects handed to Own gather in mOwned, and TearDown
// must release them before the device, whose last Release has to return zero.
struct GLTestVertex
{
  // Clip-space position: kPassVS hands it on unchanged, w included, so a test that sets w to 2
  // must scale x and y to match.
  float mX, mY, mZ, mW;
  uint32_t mColor;  // D3DCOLOR: memory B, G, R, A
  float mU, mV;
};

class GLDeviceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string reason;
    // Asked before anything is created: after a skip the pointers are still null, and TearDown,
    // which gtest runs even then, finds nothing to release.
    if (!D3DGLDeviceAvailable(&reason))
    {
      GTEST_SKIP() << "no EGL device: " << reason;
      return;
    }
    D3DSetBackEnd(ED3DBE_GL);
    mD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(mD3D, nullptr);
    mParameters.BackBufferWidth = 64;
    mParameters.BackBufferHeight = 64;
    mParameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    mParameters.BackBufferCount = 1;
    mParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    mParameters.Windowed = 1;
    mParameters.EnableAutoDepthStencil = 1;
    mParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(mD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &mParameters,
                                 &mDevice),
              D3D_OK);
    // Depth memory starts undefined, as on any device.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
    // The offsets 0, 16 and 20 mirror GLTestVertex: four floats, a 4-byte colour, two floats.
    // Change the struct and this table together, or the shaders read the wrong bytes.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &mDeclaration), D3D_OK);
    mVertexShader = CompileVS(kPassVS);
    mColorPS = CompilePS("float4 main(float4 c : COLOR0) : COLOR0 { return c; }");
    mTexturePS = CompilePS(
        "sampler2D s : register(s0);\n"
        "float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(s, uv); }");
    // The compile helpers only use EXPECT, so this is where a missing shader stops the set-up.
    ASSERT_TRUE(mVertexShader && mColorPS && mTexturePS);
    Use(mVertexShader, mColorPS);
  }

  void TearDown() override
  {
    // Direct3D objects can hold references to their device, so these go first; otherwise the count
    // checked below could not reach zero.
    for (IUnknownStandIn* object : mOwned)
      object->Release();
    if (mDeclaration)
      mDeclaration->Release();
    if (mDevice)
    {
      EXPECT_EQ(mDevice->Release(), 0u);  // every test releases what it made
    }
    if (mD3D)
      mD3D->Release();
  }

  static constexpr const char* kPassVS = R"(
struct VSOut { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };
VSOut main(float4 pos : POSITION, float4 color : COLOR0, float2 uv : TEXCOORD0)
{
  VSOut o;
  o.pos = pos;
  o.color = color;
  o.uv = uv;
  return o;
}
)";

  // Returns a copy of the bytecode, or an empty vector if compiling failed. Any message buffer
  // fails the test, even when the compile itself succeeded.
  std::vector<uint8_t> Compile(const char* inSource, const char* inProfile)
  {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT result = D3DXCompileShader(inSource, (UINT)std::strlen(inSource), nullptr, nullptr, "main",
                                       inProfile, 0, &code, &errors, nullptr);
    std::vector<uint8_t> bytes;
    if (errors)
    {
      ADD_FAILURE() << (const char*)errors->GetBufferPointer();
      errors->Release();
    }
    if (result == D3D_OK && code)
      bytes.assign((uint8_t*)code->GetBufferPointer(),
                   (uint8_t*)code->GetBufferPointer() + code->GetBufferSize());
    if (code)
      code->Release();
    return bytes;
  }

  // The fixture owns the returned shader, so a test must not release it; the same goes for
  // CompilePS.
  IDirect3DVertexShader9* CompileVS(const char* inSource)
  {
    std::vector<uint8_t> code = Compile(inSource, "vs_3_0");
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(mDevice->CreateVertexShader(code.data(), (UINT)code.size(), &shader), D3D_OK);
    return Own(shader);
  }

  IDirect3DPixelShader9* CompilePS(const char* inSource)
  {
    std::vector<uint8_t> code = Compile(inSource, "ps_3_0");
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(mDevice->CreatePixelShader(code.data(), (UINT)code.size(), &shader), D3D_OK);
    return Own(shader);
  }

  // Takes over one reference, which TearDown gives back. Null is passed through without being
  // stored, so the result of a failed creation can be handed in directly.
  template <class T>
  T* Own(T* inObject)
  {
    if (inObject)
      mOwned.push_back(inObject);
    return inObject;
  }

  // A failed ASSERT returns from Use only; the calling test carries on.
  void Use(IDirect3DVertexShader9* inVS, IDirect3DPixelShader9* inPS)
  {
    ASSERT_EQ(mDevice->SetVertexDeclaration(mDeclaration), D3D_OK);
    ASSERT_EQ(mDevice->SetVertexShader(inVS), D3D_OK);
    ASSERT_EQ(mDevice->SetPixelShader(inPS), D3D_OK);
  }

  // A render-target texture's level 0 (owned by the fixture), made the only target.
  IDirect3DSurface9* MakeTarget(UINT inWidth, UINT inHeight, D3DFORMAT inFormat = D3DFMT_A8R8G8B8,
                                IDirect3DTexture9** outTexture = nullptr)
  {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(mDevice->CreateTexture(inWidth, inHeight, 1, D3DUSAGE_RENDERTARGET, inFormat, D3DPOOL_DEFAULT,
                                     &texture, nullptr),
              D3D_OK);
    if (!texture)
      return nullptr;
    Own(texture);
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    // GetSurfaceLevel adds a reference of its own, so texture and surface are each handed over.
    Own(surface);
    // Direct3D 9 resets the viewport to the whole new target here, so clip space -1..1 covers it
    // whatever its size. The depth surface stays as it was and must be at least as large as the
    // target.
    EXPECT_EQ(mDevice->SetRenderTarget(0, surface), D3D_OK);
    if (outTexture)
      *outTexture = texture;
    return surface;
  }

  // A managed texture filled from 32-bit A8R8G8B8 words, rows top first.
  IDirect3DTexture9* MakeTexture(UINT inWidth, UINT inHeight, const std::vector<uint32_t>& inTexels)
  {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(
        mDevice->CreateTexture(inWidth, inHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    if (!texture)
      return nullptr;
    D3DLOCKED_RECT locked;
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    EXPECT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
    // Copied row by row because Pitch may exceed inWidth * 4. inTexels must hold at least inWidth
    // * inHeight words.
    for (UINT y = 0; y < inHeight; ++y)
      std::memcpy((uint8_t*)locked.pBits + y * locked.Pitch, &inTexels[y * inWidth], inWidth * 4);
    level->UnlockRect();
    level->Release();
    return Own(texture);
  }

  // The surface's bytes through a system-memory copy; rows packed.
  std::vector<uint8_t> ReadBytes(IDirect3DSurface9* inTarget, uint32_t inBytesPerPixel = 4)
  {
    D3DSURFACE_DESC desc;
    EXPECT_EQ(inTarget->GetDesc(&desc), D3D_OK);
    IDirect3DTexture9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as the target.
    EXPECT_EQ(
        mDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    // inBytesPerPixel must match the format, as nothing here derives it. If the copy can't be
    // created, the caller gets zeros of the full size and can still index them.
    std::vector<uint8_t> bytes((size_t)desc.Width * desc.Height * inBytesPerPixel);
    if (!copy)
      return bytes;
    IDirect3DSurface9* level = nullptr;
    EXPECT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(mDevice->GetRenderTargetData(inTarget, level), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&bytes[(size_t)y * desc.Width * inBytesPerPixel], (uint8_t*)locked.pBits + y * locked.Pitch,
                  desc.Width * inBytesPerPixel);
    level->UnlockRect();
    level->Release();
    copy->Release();
    return bytes;
  }

  // A8R8G8B8 / X8R8G8B8 pixels as 0xAARRGGBB words.
  std::vector<uint32_t> Read(IDirect3DSurface9* inTarget)
  {
    // Only for 4-byte formats. Bytes B, G, R, A form 0xAARRGGBB on a little-endian machine; pixel
    // (x, y) is at y * width + x.
    std::vector<uint8_t> bytes = ReadBytes(inTarget);
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
  }

  // Every call obtains another reference and stores it for release, so repeated calls stay
  // balanced.
  IDirect3DSurface9* BackBuffer()
  {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    return Own(surface);
  }

  // An axis-aligned quad from (inLeft, inTop) to (inRight, inBottom) in clip space, drawn
  // clockwise as a strip, with texture coordinates 0..1 over it.
  HRESULT Quad(float inLeft, float inTop, float inRight, float inBottom, uint32_t inColor, float inZ = 0.5f)
  {
    // The first three corners wind clockwise, which Direct3D's default culling keeps. With w = 1,
    // inZ is also the depth after the divide.
    GLTestVertex quad[4] = {{inLeft, inTop, inZ, 1, inColor, 0, 0},
                            {inRight, inTop, inZ, 1, inColor, 1, 0},
                            {inLeft, inBottom, inZ, 1, inColor, 0, 1},
                            {inRight, inBottom, inZ, 1, inColor, 1, 1}};
    return mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(GLTestVertex));
  }
  // Drawn at depth 0.5. Direct3D's default LESSEQUAL test lets repeated full quads pass without
  // clearing depth in between.
  HRESULT FullQuad(uint32_t inColor) { return Quad(-1, 1, 1, -1, inColor); }
  // The full quad moved half a pixel up and left on a target of the given size: each pixel
  // then samples its texel's centre (Direct3D's way of drawing a texture 1:1).
  HRESULT TexelQuad(UINT inWidth, UINT inHeight)
  {
    // Clip space is 2 units wide, so half a pixel is 1 / width: on a target 4 wide, dx is 0.25 and
    // the left edge moves from -1 to -1.25.
    float dx = 1.0f / (float)inWidth, dy = 1.0f / (float)inHeight;
    return Quad(-1 - dx, 1 + dy, 1 - dx, -1 + dy, 0xFFFFFFFFu);
  }

  IDirect3D9* mD3D = nullptr;
  IDirect3DDevice9* mDevice = nullptr;
  // Released by name in TearDown, unlike the shaders below, which are borrowed from mOwned.
  IDirect3DVertexDeclaration9* mDeclaration = nullptr;
  IDirect3DVertexShader9* mVertexShader = nullptr;
  IDirect3DPixelShader9* mColorPS = nullptr;
  IDirect3DPixelShader9* mTexturePS = nullptr;
  D3DPRESENT_PARAMETERS mParameters = {};
  // One entry per reference held, not per object.
  std::vector<IUnknownStandIn*> mOwned;
};

// Channels of a 0xAARRGGBB word.
inline int Channel(uint32_t inPixel, int inShift)
{
  // Shifts 24, 16, 8 and 0 pick alpha, red, green and blue: 0x80C80000 with shift 16 gives 200.
  return (int)((inPixel >> inShift) & 0xFF);
}
