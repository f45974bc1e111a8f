// The GL device checked by its pixels: Direct3D's pixel grid, fill rule, orientation, formats,
// clears and read-back, as the engine relies on them.
#include "tests/d3d/gl/GLDeviceFixture.h"

#include <cmath>

// Draws or clears small targets on the fixture's device, copies them back with Read as one 32-bit
// ARGB value per pixel, top row first, and compares those values with ones worked out by hand.
// Device calls whose success the later steps need are fatal assertions, while most pixel checks
// let the test go on. Viewport, scissor, filters and bound textures stay set from one step to the
// next inside a test, so the order of the steps is part of what is checked.
TEST_F(GLDeviceTest, ContextAndCapsAnswerAsTheRasterizerCan)
{
  D3DGLDeviceInfo info = D3DGLGetDeviceInfo(mDevice);
  EXPECT_FALSE(info.mRenderer.empty());
  EXPECT_FALSE(info.mHasWindow);
  D3DCAPS9 caps;
  ASSERT_EQ(mDevice->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.NumSimultaneousRTs, 4u);
  EXPECT_GE(caps.MaxAnisotropy, 1u);
  EXPECT_EQ(mDevice->TestCooperativeLevel(), D3D_OK);

  struct FormatCase
  {
    DWORD mUsage;
    D3DRESOURCETYPE mType;
    D3DFORMAT mFormat;
    HRESULT mExpected;
  };
  // Usage and resource type matter as much as the format: D24S8 is refused as a texture but
  // accepted as a surface, and a DXT format is refused as a render target but accepted as a plain
  // texture.
  const FormatCase formats[] = {
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R32F, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A32B32G32R32F, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
      // No hardware shadow compare through the compiler's samplers: the engine takes R32F.
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
  };
  for (const FormatCase& format : formats)
    EXPECT_EQ(mD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, format.mUsage,
                                      format.mType, format.mFormat),
              format.mExpected)
        << format.mFormat;
  // The limit is four samples; the counts above it must be refused, not quietly lowered.
  const std::pair<D3DMULTISAMPLE_TYPE, HRESULT> samples[] = {
      {D3DMULTISAMPLE_NONE, D3D_OK},
      {D3DMULTISAMPLE_2_SAMPLES, D3D_OK},
      {D3DMULTISAMPLE_4_SAMPLES, D3D_OK},
      {D3DMULTISAMPLE_8_SAMPLES, D3DERR_NOTAVAILABLE},
      {D3DMULTISAMPLE_16_SAMPLES, D3DERR_NOTAVAILABLE}};
  for (const auto& [type, expected] : samples)
  {
    DWORD quality = 0;
    EXPECT_EQ(mD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 1, type,
                                               &quality),
              expected)
        << type;
  }
}

TEST_F(GLDeviceTest, ClearsBoundByViewportScissorAndRectsWhateverTheMasks)
{
  IDirect3DSurface9* back = BackBuffer();
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0), D3D_OK);  // clears ignore it
  // The write mask stays 0 to the end of the test, so the clears below prove the same point again.
  // With no rectangles given, the clear covers the whole viewport.
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010u, 1.0f, 0), D3D_OK);
  std::vector<uint32_t> pixels = Read(back);
  EXPECT_EQ(pixels[0], 0x80402010u);
  EXPECT_EQ(pixels[64 * 64 - 1], 0x80402010u);

  // A sub-viewport clear leaves the rest.
  D3DVIEWPORT9 viewport = {8, 16, 4, 2, 0, 1};
  // Covers columns 8 to 11 and rows 16 to 17, eight pixels in all.
  ASSERT_EQ(mDevice->SetViewport(&viewport), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
  // A rectangle is cut to the viewport; the scissor cuts further when on.
  RECT rect = {0, 0, 9, 64};
  // The right edge is exclusive, so the rectangle spans columns 0 to 8. Cut to the viewport, it
  // leaves column 8 in rows 16 and 17: two red pixels, with the other six still green.
  ASSERT_EQ(mDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  pixels = Read(back);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
    {
      uint32_t expected = 0x80402010u;
      if (x >= 8 && x < 12 && y >= 16 && y < 18)
        expected = x == 8 ? 0xFFFF0000u : 0xFF00FF00u;
      ASSERT_EQ(pixels[y * 64 + x], expected) << x << "," << y;
    }
  // Binding target 0 resets the viewport and the scissor rectangle to the whole target.
  ASSERT_EQ(mDevice->SetRenderTarget(0, back), D3D_OK);
  D3DVIEWPORT9 reset;
  ASSERT_EQ(mDevice->GetViewport(&reset), D3D_OK);
  // The width was 4 under the viewport set above, so 64 can only come from the rebinding.
  EXPECT_EQ(reset.Width, 64u);
  // Set after the rebinding, which would have reset it. Left 1, top 2, right 3 and bottom 4 keep
  // columns 1 to 2 and rows 2 to 3.
  RECT scissor = {1, 2, 3, 4};
  ASSERT_EQ(mDevice->SetScissorRect(&scissor), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 1), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
  pixels = Read(back);
  // Two opposite corners inside the scissor turn white. The next two pixels, one row below it and
  // one column to its right, keep the colour of the first clear.
  EXPECT_EQ(pixels[2 * 64 + 1], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[3 * 64 + 2], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[4 * 64 + 2], 0x80402010u);
  EXPECT_EQ(pixels[2 * 64 + 3], 0x80402010u);
}

TEST_F(GLDeviceTest, HalfPixelGridAsDirect3DNine)
{
  IDirect3DSurface9* target = MakeTarget(4, 4);
  std::vector<uint32_t> texels(16);
  // Red rises by 16 per texel from 0 to 240 while blue falls from 255, so no two texels are alike
  // and a shifted sample shows in the value.
  for (int i = 0; i < 16; ++i)
    texels[i] = 0xFF000000u | (uint32_t)(i * 16) << 16 | (uint32_t)(255 - i * 16);
  IDirect3DTexture9* texture = MakeTexture(4, 4, texels);
  Use(mVertexShader, mTexturePS);
  ASSERT_EQ(mDevice->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
  ASSERT_EQ(mDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
  // Clamping keeps samples at the left and top edges from blending in texels of the opposite side.
  ASSERT_EQ(mDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
  ASSERT_EQ(mDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), D3D_OK);
  ASSERT_EQ(FullQuad(0xFFFFFFFFu), D3D_OK);
  // Pixel centres sit on integers: pixel (1, 2) samples between texels (0..1, 1..2).
  std::vector<uint32_t> pixels = Read(target);
  auto red = [&](int inX, int inY) { return Channel(texels[inY * 4 + inX], 16); };
  // The four texels have red 64, 80, 128 and 144, so the filtered pixel must be near 104. A grid
  // with centres at half pixels would return the single texel (1, 2), red 144.
  int average = (red(0, 1) + red(1, 1) + red(0, 2) + red(1, 2)) / 4;
  EXPECT_NEAR(Channel(pixels[2 * 4 + 1], 16), average, 1);
  // Half a pixel up and left, every pixel is its texel exactly.
  ASSERT_EQ(TexelQuad(4, 4), D3D_OK);
  // Compared without tolerance: a sample at a texel's centre takes nothing from its neighbours.
  EXPECT_EQ(Read(target), texels);

  // Vertex alpha from 255 at the top to 0 at the bottom, read at row 2 of 64.
  IDirect3DSurface9* tall = MakeTarget(1, 64);
  Use(mVertexShader, mColorPS);
  GLTestVertex ramp[4] = {{-1, 1, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {1, 1, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {-1, -1, 0.5f, 1, 0x00FFFFFFu, 0, 0},
                          {1, -1, 0.5f, 1, 0x00FFFFFFu, 0, 0}};
  ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ramp, sizeof(GLTestVertex)), D3D_OK);
  // Row 2 lies 2/64 of the way down, and 255 * (1 - 2/64) is 247.03. With centres at half pixels
  // it would be 2.5/64, giving 245, so the exact value tells the two grids apart.
  EXPECT_EQ(Channel(Read(tall)[2], 24), 247);
}

TEST_F(GLDeviceTest, FillRuleCoversTopLeftPixelsOnly)
{
  IDirect3DSurface9* target = MakeTarget(4, 4);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  // Edges through the centres of pixels 0 and 2 in both directions.
  ASSERT_EQ(Quad(-1, 1, 0, 0, 0xFFFFFFFFu), D3D_OK);
  // A centre on a left or top edge is covered, and one on a right or bottom edge is not. Pixel 0
  // is therefore in and pixel 2 out along both axes, which leaves a 2x2 block.
  std::vector<uint32_t> pixels = Read(target);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(pixels[y * 4 + x], x < 2 && y < 2 ? 0xFFFFFFFFu : 0u) << x << "," << y;
}

TEST_F(GLDeviceTest, TextureRowZeroIsTheTopAndCubeFacesAreUnflipped)
{
  IDirect3DSurface9* target = MakeTarget(2, 2);
  // Four different colours, so a flip or a swap of rows or columns changes the result.
  std::vector<uint32_t> texels = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  Use(mVertexShader, mTexturePS);
  ASSERT_EQ(mDevice->SetTexture(0, MakeTexture(2, 2, texels)), D3D_OK);
  ASSERT_EQ(TexelQuad(2, 2), D3D_OK);  // point sampling
  EXPECT_EQ(Read(target), texels);

  // Cube face +X of 2x2, sampled along fixed directions.
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(mDevice->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  Own(cube);
  IDirect3DSurface9* face = nullptr;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &face), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(face->LockRect(&locked, nullptr, 0), D3D_OK);
  // Copied row by row because the pitch may be larger than the 8 bytes that two texels take.
  for (int y = 0; y < 2; ++y)
    std::memcpy((uint8_t*)locked.pBits + y * locked.Pitch, &texels[y * 2], 8);
  // The face is unlocked so that its texels reach the cube, then the reference from
  // GetCubeMapSurface is given back. The cube itself stays with the fixture.
  face->UnlockRect();
  face->Release();
  // The direction comes from a constant, not from the quad's coordinates, so the whole target gets
  // one colour and reading pixel 0 is enough.
  IDirect3DPixelShader9* cubePS = CompilePS(
      "samplerCUBE s : register(s0);\n"
      "float4 dir : register(c0);\n"
      "float4 main() : COLOR0 { return texCUBE(s, dir.xyz); }");
  Use(mVertexShader, cubePS);
  ASSERT_EQ(mDevice->SetTexture(0, cube), D3D_OK);
  struct DirectionCase
  {
    float mDirection[4];
    uint32_t mTexel;
  };
  // On the +X face u is (1 - z/x) / 2 and v is (1 - y/x) / 2. Direction (1, 0.5, -0.5) gives u =
  // 0.75 and v = 0.25, the centre of texel (1, 0).
  const DirectionCase directions[] = {{{1, 0.5f, 0.5f, 0}, texels[0]},    // texel (0, 0)
                                      {{1, 0.5f, -0.5f, 0}, texels[1]},   // texel (1, 0)
                                      {{1, -0.5f, 0.5f, 0}, texels[2]}};  // texel (0, 1)
  for (const DirectionCase& direction : directions)
  {
    ASSERT_EQ(mDevice->SetPixelShaderConstantF(0, direction.mDirection, 1), D3D_OK);
    ASSERT_EQ(FullQuad(0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Read(target)[0], direction.mTexel) << direction.mDirection[1] << " " << direction.mDirection[2];
  }
}

// A depth-stencil surface larger than the target is legal: clears and draws then work on the
// target's area. Cube faces are the case the cube-map renderer hits (its faces share the
// window's depth-stencil).
TEST_F(GLDeviceTest, TargetsSmallerThanTheDepthSurfaceClearAndDraw)
{
  struct TargetCase
  {
    const char* mName;
    bool mCube;
    UINT mDepthWidth, mDepthHeight;
  };
  // Each kind of target is tried with a depth surface of its own size first, so a failure shows
  // whether the size or the cube face is to blame.
  const TargetCase cases[] = {{"2D, same size", false, 16, 16},
                              {"2D, larger depth", false, 320, 180},
                              {"cube face, same size", true, 16, 16},
                              {"cube face, larger depth", true, 320, 180}};
  for (const TargetCase& test : cases)
  {
    SCOPED_TRACE(test.mName);
    IDirect3DSurface9* target = nullptr;
    if (test.mCube)
    {
      IDirect3DCubeTexture9* cube = nullptr;
      ASSERT_EQ(mDevice->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube,
                                           nullptr),
                D3D_OK);
      Own(cube);
      ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &target), D3D_OK);
      Own(target);
      ASSERT_EQ(mDevice->SetRenderTarget(0, target), D3D_OK);
    }
    else
      target = MakeTarget(16, 16);
    ASSERT_NE(target, nullptr);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(mDevice->CreateDepthStencilSurface(test.mDepthWidth, test.mDepthHeight, D3DFMT_D24S8,
                                                 D3DMULTISAMPLE_NONE, 0, 0, &depth, nullptr),
              D3D_OK);
    Own(depth);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(depth), D3D_OK);
    // Colour, depth and stencil are cleared in one call, so the attachments of different size take
    // part together.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF204060u, 1.0f,
                             0),
              D3D_OK);
    std::vector<uint32_t> pixels = Read(target);
    EXPECT_EQ(pixels[0], 0xFF204060u);
    EXPECT_EQ(pixels[16 * 16 - 1], 0xFF204060u);
    // Depth-tested draw of the left half: the cleared depth lets it through.
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
    ASSERT_EQ(Quad(-1, 1, 0, -1, 0xFFFF0000u), D3D_OK);
    pixels = Read(target);
    // The quad ends at column 8. Column 2 of row 8 is inside it, and column 13 must still show the
    // clear colour.
    EXPECT_EQ(pixels[8 * 16 + 2], 0xFFFF0000u);
    EXPECT_EQ(pixels[8 * 16 + 13], 0xFF204060u);
  }
}
