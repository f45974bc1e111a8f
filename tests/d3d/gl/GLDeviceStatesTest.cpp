// The GL device's states, formats and draw calls, each checked by the pixels they give.
#include "d3d/standin/DXTCodec.h"
#include "tests/d3d/gl/GLDeviceFixture.h"

#include <atomic>
#include <thread>

namespace
{
// Checks device behaviour by clearing or drawing with known values, reading the target back and
// comparing pixels worked out by hand. The fixture makes a new device for each test, so nothing
// carries over between tests. Within a test, render states, constants and depth contents persist
// from step to step, which is why many steps put a state back before the next one draws. Expected
// bytes for float formats are built from the bit patterns of the floats.
uint32_t Float(float inValue)
{
  uint32_t bits;
  std::memcpy(&bits, &inValue, 4);
  return bits;
}
}  // namespace

TEST_F(GLDeviceTest, TargetFormatsClearAndReadBackInDirect3DLayout)
{
  struct FormatCase
  {
    D3DFORMAT mFormat;
    uint32_t mColor;
    std::vector<uint8_t> mBytes;  // one pixel
  };
  // Splits each word into bytes, lowest first, as they lie in memory: {0, 0xFFFF} with 2 bytes per
  // word becomes 00 00 FF FF.
  auto bytesOf = [](std::initializer_list<uint32_t> inWords, uint32_t inWordBytes)
  {
    std::vector<uint8_t> out;
    for (uint32_t word : inWords)
      for (uint32_t i = 0; i < inWordBytes; ++i)
        out.push_back((uint8_t)(word >> (8 * i)));
    return out;
  };
  // The clear colour is ARGB while the wide formats store red first. 0xFF00FF00 has red 0 and
  // green full, so G16R16 holds 0 and then 0xFFFF. 0x3C00 is 1.0 as a half float.
  const FormatCase formats[] = {
      {D3DFMT_A8R8G8B8, 0x80112233u, {0x33, 0x22, 0x11, 0x80}},
      {D3DFMT_X8R8G8B8, 0x00112233u, {0x33, 0x22, 0x11, 0xFF}},  // the unused byte reads as written by clears
      {D3DFMT_G16R16, 0xFF00FF00u, bytesOf({0, 0xFFFF}, 2)},
      {D3DFMT_G16R16F, 0xFF00FF00u, bytesOf({0, 0x3C00}, 2)},
      {D3DFMT_R32F, 0xFFFF0000u, bytesOf({Float(1.0f)}, 4)},
      {D3DFMT_A16B16G16R16F, 0xFFFF0000u, bytesOf({0x3C00, 0, 0, 0x3C00}, 2)},
      {D3DFMT_A32B32G32R32F, 0x00FF00FFu,
       bytesOf({Float(1), Float(0), Float(1), Float(0)}, 4)}  // memory R, G, B, A,
  };
  for (const FormatCase& format : formats)
  {
    IDirect3DSurface9* target = MakeTarget(2, 2, format.mFormat);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, format.mColor, 1.0f, 0), D3D_OK);
    // The length of the expected pixel doubles as the pixel size, from 4 bytes up to 16 for four
    // floats.
    std::vector<uint8_t> bytes = ReadBytes(target, (uint32_t)format.mBytes.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + (ptrdiff_t)format.mBytes.size()),
              format.mBytes)
        << format.mFormat;
  }

  // A lockable render target shows what was drawn.
  IDirect3DSurface9* lockable = nullptr;
  ASSERT_EQ(mDevice->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1, &lockable, nullptr),
            D3D_OK);
  Own(lockable);
  ASSERT_EQ(mDevice->SetRenderTarget(0, lockable), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(lockable->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // One Pitch down and one word along is pixel (1, 1), so the row stride is tested as well as the
  // colour.
  EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + locked.Pitch))[1], 0xFF123456u);
  EXPECT_EQ(lockable->UnlockRect(), D3D_OK);
}

TEST_F(GLDeviceTest, ScreenPositionFacingCullingAndAlphaTest)
{
  IDirect3DSurface9* back = BackBuffer();
  // Dividing by 255 makes each 8-bit channel hold the pixel's own coordinate: x = 10 is stored as
  // red 10.
  Use(mVertexShader,
      CompilePS("float4 main(float2 p : VPOS) : COLOR0 { return float4(p.x / 255, p.y / 255, 0, 1); }"));
  ASSERT_EQ(FullQuad(0), D3D_OK);
  // Column 10, row 20. The values differ so that swapped axes would show, and a vertically flipped
  // position would give 43 instead of 20.
  uint32_t pixel = Read(back)[20 * 64 + 10];
  EXPECT_EQ(Channel(pixel, 16), 10);
  EXPECT_EQ(Channel(pixel, 8), 20);

  Use(mVertexShader, CompilePS("float4 main(float f : VFACE) : COLOR0 { return f > 0 ? float4(1, 0, 0, 1) : "
                               "float4(0, 0, 1, 1); }"));
  // Clockwise on screen (top-left, top-right, bottom-left) and its mirror.
  GLTestVertex clockwise[3] = {
      {-1, 1, 0.5f, 1, 0, 0, 0}, {1, 1, 0.5f, 1, 0, 0, 0}, {-1, -1, 0.5f, 1, 0, 0, 0}};
  // Swapping the last two corners reverses the winding but covers the same pixels.
  GLTestVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  struct CullCase
  {
    DWORD mCull;
    GLTestVertex* mTriangle;
    uint32_t mExpected;
  };
  // Red means VFACE was positive, blue negative. Opaque black is the clear colour, so it means the
  // triangle was culled.
  const CullCase cases[] = {{D3DCULL_NONE, clockwise, 0xFFFF0000u},
                            {D3DCULL_NONE, counter, 0xFF0000FFu},
                            {D3DCULL_CCW, counter, 0xFF000000u},
                            {D3DCULL_CCW, clockwise, 0xFFFF0000u},
                            {D3DCULL_CW, clockwise, 0xFF000000u}};
  for (const CullCase& cull : cases)
  {
    // Colour alone is cleared. Depth still holds 0.5 from the full quad, and these triangles at
    // 0.5 pass the default LESSEQUAL test.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_CULLMODE, cull.mCull), D3D_OK);
    ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cull.mTriangle, sizeof(GLTestVertex)), D3D_OK);
    // Pixel (5, 5) lies well inside the top-left half that both triangles cover.
    EXPECT_EQ(Read(back)[5 * 64 + 5], cull.mExpected) << cull.mCull;
  }

  Use(mVertexShader, mColorPS);
  // The loop ends with D3DCULL_CW, which would drop the clockwise quads drawn from here on.
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHAREF, 200), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Quad(-1, 1, 0, -1, 0xC7FFFFFFu), D3D_OK);  // alpha 199: discarded
  ASSERT_EQ(Quad(0, 1, 1, -1, 0xC8FFFFFFu), D3D_OK);   // alpha 200: kept
  std::vector<uint32_t> pixels = Read(back);
  // Column 10 is in the left quad and column 50 in the right one. The discarded quad leaves the
  // cleared zero, alpha included.
  EXPECT_EQ(pixels[10 * 64 + 10], 0u);
  EXPECT_EQ(pixels[10 * 64 + 50], 0xC8FFFFFFu);
  // Off, the same quad passes.
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 0), D3D_OK);
  ASSERT_EQ(Quad(-1, 1, 0, -1, 0xC7FFFFFFu), D3D_OK);
  EXPECT_EQ(Read(back)[10 * 64 + 10], 0xC7FFFFFFu);
}

TEST_F(GLDeviceTest, FloatTargetHoldsDepthOverWExactly)
{
  IDirect3DSurface9* target = MakeTarget(2, 1, D3DFMT_R32F);
  // z and w travel as a texture coordinate and are divided per pixel, so the target receives the
  // quotient as a plain colour value.
  Use(CompileVS("struct O { float4 p : POSITION; float2 zw : TEXCOORD0; };\n"
                "O main(float4 p : POSITION) { O o; o.p = p; o.zw = p.zw; return o; }"),
      CompilePS("float4 main(float2 zw : TEXCOORD0) : COLOR0 { return float4(zw.x / zw.y, 0, 0, 1); }"));
  // Only the colour output matters here, so depth is kept out of it.
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
  // Clip-space quads with w = 2 over the left and the right pixel.
  GLTestVertex left[4] = {{-2, 2, 0.5f, 2, 0, 0, 0},
                          {0, 2, 0.5f, 2, 0, 0, 0},
                          {-2, -2, 0.5f, 2, 0, 0, 0},
                          {0, -2, 0.5f, 2, 0, 0, 0}};
  // The same w with z = 1.5 gives 1.5 / 2 = 0.75; the left quad gives 0.5 / 2 = 0.25.
  GLTestVertex right[4] = {{0, 2, 1.5f, 2, 0, 0, 0},
                           {2, 2, 1.5f, 2, 0, 0, 0},
                           {0, -2, 1.5f, 2, 0, 0, 0},
                           {2, -2, 1.5f, 2, 0, 0, 0}};
  ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(GLTestVertex)), D3D_OK);
  ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(GLTestVertex)), D3D_OK);
  std::vector<uint8_t> bytes = ReadBytes(target);
  float values[2];
  std::memcpy(values, bytes.data(), 8);
  // Exact comparison is fair because 0.25 and 0.75 have exact binary forms. An 8-bit channel could
  // not hold 0.25, which would be 63.75 of 255.
  EXPECT_EQ(values[0], 0.25f);
  EXPECT_EQ(values[1], 0.75f);
}

TEST_F(GLDeviceTest, ConstantsAsTheEngineWritesThem)
{
  IDirect3DSurface9* back = BackBuffer();
  // A matrix in c0..c3 (the translation in the .w of each row) changed between draws.
  Use(CompileVS("float4x4 gMatrix : register(c0);\n"
                "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
                "O main(float4 p : POSITION, float4 c : COLOR0) { O o; o.p = mul(p, gMatrix); o.c = c; "
                "return o; }"),
      mColorPS);
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(mDevice->SetVertexShaderConstantF(0, matrix, 4), D3D_OK);
  ASSERT_EQ(Quad(-1, 1, -0.5f, 0.5f, 0xFFFF0000u), D3D_OK);
  matrix[3] = 1.0f;   // half the screen to the right
  matrix[7] = -1.0f;  // and down
  // Only c0 and c1 are sent again. c2 and c3 must keep the identity rows from the first upload, or
  // z and w would come out wrong.
  ASSERT_EQ(mDevice->SetVertexShaderConstantF(0, matrix, 1), D3D_OK);
  ASSERT_EQ(mDevice->SetVertexShaderConstantF(1, matrix + 4, 1), D3D_OK);
  ASSERT_EQ(Quad(-1, 1, -0.5f, 0.5f, 0xFF00FF00u), D3D_OK);
  std::vector<uint32_t> pixels = Read(back);
  // The first quad covers columns and rows 0..15. The second moves by 32 pixels both ways to
  // 32..47, and the empty pixel at column 4, row 36 shows that it moved sideways as well as down.
  EXPECT_EQ(pixels[4 * 64 + 4], 0xFFFF0000u);
  EXPECT_EQ(pixels[36 * 64 + 36], 0xFF00FF00u);
  EXPECT_EQ(pixels[36 * 64 + 4], 0u);

  // A float4x3 bone palette from c8: bone 1 is c11..c13.
  Use(CompileVS("float4x3 gBones[2] : register(c8);\n"
                "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
                "O main(float4 p : POSITION, float4 c : COLOR0) { O o; o.p = float4(mul(p, gBones[1]), 1); "
                "o.c = c; return o; }"),
      mColorPS);
  // Bone 0 is all zeros, so using it by mistake would collapse the quad to a point. Bone 1 is the
  // identity with 1 added to x, which moves the quad to columns 32..47 in the top rows.
  const float bones[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(mDevice->SetVertexShaderConstantF(8, bones, 6), D3D_OK);
  ASSERT_EQ(Quad(-1, 1, -0.5f, 0.5f, 0xFF0000FFu), D3D_OK);
  pixels = Read(back);
  EXPECT_EQ(pixels[4 * 64 + 36], 0xFF0000FFu);
  // Seven registers from 250 would end at c256, one past the last vertex shader constant, c255, so
  // the call has to be refused.
  EXPECT_EQ(mDevice->SetVertexShaderConstantF(250, bones, 7), D3DERR_INVALIDCALL);
}

TEST_F(GLDeviceTest, BlendsMasksScissorAndStencil)
{
  IDirect3DSurface9* target = MakeTarget(4, 4);
  struct BlendCase
  {
    DWORD mSource, mDest;
    uint32_t mClear, mColor;
    int mRed;
  };
  // Case one: source red 200 at alpha 128/255 over red 100 is about 100.4 + 49.8 = 150. Case two
  // adds 100 + 50. Case three adds 200 + 200 and must saturate at 255 instead of wrapping.
  const BlendCase blends[] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF640000u, 0x80C80000u, 150},
                              {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF640000u, 0xFF320000u, 150},
                              {D3DBLEND_ONE, D3DBLEND_ONE, 0xFFC80000u, 0xFFC80000u, 255}};
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
  for (const BlendCase& blend : blends)
  {
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_SRCBLEND, blend.mSource), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_DESTBLEND, blend.mDest), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blend.mClear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(FullQuad(blend.mColor), D3D_OK);
    // One step of tolerance allows for rounding in the blend.
    EXPECT_NEAR(Channel(Read(target)[0], 16), blend.mRed, 1) << blend.mSource << " " << blend.mDest;
  }
  // Blending goes off so that the later checks see colours exactly as drawn.
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 0), D3D_OK);

  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 1 | 8), D3D_OK);  // red and alpha
  ASSERT_EQ(FullQuad(0xFFFFFFFFu), D3D_OK);
  // The quad is white, but green and blue keep the cleared zero.
  EXPECT_EQ(Read(target)[0], 0xFFFF0000u);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF), D3D_OK);

  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  // Right and bottom are exclusive, so this leaves columns 1 and 2 of row 2. Rows count from the
  // top; read from the bottom, as GL does, the box would land on row 1.
  RECT scissor = {1, 2, 3, 3};
  ASSERT_EQ(mDevice->SetScissorRect(&scissor), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 1), D3D_OK);
  ASSERT_EQ(FullQuad(0xFFFFFFFFu), D3D_OK);
  std::vector<uint32_t> pixels = Read(target);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(pixels[y * 4 + x], (x >= 1 && x < 3 && y == 2) ? 0xFFFFFFFFu : 0u) << x << "," << y;
  // Left on, the scissor would confine the stencil draws below to the same two pixels.
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 0), D3D_OK);

  // Stencil: REPLACE marks the left half, EQUAL then draws only there.
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 1.0f, 0),
            D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_STENCILENABLE, 1), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE), D3D_OK);
  // The reference serves twice: REPLACE writes 5 into the left half, then EQUAL compares the
  // stored value with 5.
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_STENCILREF, 5), D3D_OK);
  // With colour writes off, the marking quad changes the stencil but leaves no white behind for
  // the final check to trip over.
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0), D3D_OK);
  ASSERT_EQ(Quad(-1, 1, 0, -1, 0xFFFFFFFFu), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL), D3D_OK);
  // KEEP leaves the marks as they are while the second quad tests against them.
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP), D3D_OK);
  ASSERT_EQ(FullQuad(0xFF00FF00u), D3D_OK);
  pixels = Read(target);
  // Column 1 was marked 5 and passes. Column 2 still holds the cleared 0 and is rejected.
  EXPECT_EQ(pixels[1 * 4 + 1], 0xFF00FF00u);
  EXPECT_EQ(pixels[1 * 4 + 2], 0u);
}

TEST_F(GLDeviceTest, DepthStencilTextureServesAsTheDepthBuffer)
{
  IDirect3DSurface9* target = MakeTarget(8, 8);
  IDirect3DTexture9* depthTexture = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT,
                                   &depthTexture, nullptr),
            D3D_OK);
  Own(depthTexture);
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(depthTexture->GetSurfaceLevel(0, &depth), D3D_OK);
  Own(depth);
  // Takes the place of the automatic 64x64 depth buffer and matches the 8x8 target.
  ASSERT_EQ(mDevice->SetDepthStencilSurface(depth), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
  // Comes after the binding, so it is the new texture's depth that becomes 1.0; its contents are
  // undefined before that.
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  // Nearer first on the left, farther first on the right: the nearer stays on both.
  ASSERT_EQ(Quad(-1, 1, 0, -1, 0xFFFF0000u, 0.2f), D3D_OK);
  // 0.8 is not less than the stored 0.2, so green is rejected. On the right the order is reversed
  // and 0.2 replaces 0.8, which shows that depth decides, not draw order.
  ASSERT_EQ(Quad(-1, 1, 0, -1, 0xFF00FF00u, 0.8f), D3D_OK);
  ASSERT_EQ(Quad(0, 1, 1, -1, 0xFF00FF00u, 0.8f), D3D_OK);
  ASSERT_EQ(Quad(0, 1, 1, -1, 0xFFFF0000u, 0.2f), D3D_OK);
  std::vector<uint32_t> pixels = Read(target);
  // Column 1 samples the left half and column 6 the right.
  EXPECT_EQ(pixels[3 * 8 + 1], 0xFFFF0000u);
  EXPECT_EQ(pixels[3 * 8 + 6], 0xFFFF0000u);
  // Without a depth surface there is no depth test.
  ASSERT_EQ(mDevice->SetDepthStencilSurface(nullptr), D3D_OK);
  // At 0.9 this quad lies behind everything drawn so far and would fail against the old depth, so
  // blue at pixel 0 proves that no test took place.
  ASSERT_EQ(Quad(-1, 1, 1, -1, 0xFF0000FFu, 0.9f), D3D_OK);
  EXPECT_EQ(Read(target)[0], 0xFF0000FFu);
}
