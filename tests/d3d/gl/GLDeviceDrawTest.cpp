// The GL device's draw calls, streams, targets and textures, checked by their pixels, and
// the refusals that keep a draw from reading past a buffer.
#include "d3d/standin/DXTCodec.h"
#include "tests/d3d/gl/GLDeviceFixture.h"

#include <atomic>
#include <thread>

namespace
{
// Draws small shapes through the device interface and compares the pixels read back with expected
// colours. A test typically makes a target, binds shaders, buffers or textures, draws, and calls
// Read; objects it creates itself mostly go to Own. Calls that must be refused are checked by
// their error code, often next to a similar call that succeeds, so the limit itself is tested. The
// corners here run top left, top right, bottom left, bottom right and span the whole target, which
// is why index lists split a quad into 0, 1, 2 and 1, 3, 2.
const GLTestVertex kQuad[4] = {{-1, 1, 0.5f, 1, 0, 0, 0},
                               {1, 1, 0.5f, 1, 0, 1, 0},
                               {-1, -1, 0.5f, 1, 0, 0, 1},
                               {1, -1, 0.5f, 1, 0, 1, 1}};
}  // namespace

TEST_F(GLDeviceTest, VertexColourAndIndexedDrawsFromBuffers)
{
  IDirect3DSurface9* target = MakeTarget(4, 4);
  // D3DCOLOR (memory B, G, R, A) arrives as R, G, B, A.
  ASSERT_EQ(FullQuad(0x11223344u), D3D_OK);
  EXPECT_EQ(Read(target)[0], 0x11223344u);

  // Four junk vertices, then the quad: a base vertex of 4, or a minimum index of 4.
  IDirect3DVertexBuffer9* vertices = nullptr;
  ASSERT_EQ(mDevice->CreateVertexBuffer(8 * sizeof(GLTestVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                        &vertices, nullptr),
            D3D_OK);
  Own(vertices);
  GLTestVertex* data = nullptr;
  ASSERT_EQ(vertices->Lock(0, 0, (void**)&data, 0), D3D_OK);
  // The first quad is red and the second green, both over the whole target, so a draw that ignores
  // its base vertex or start index shows up as red instead of passing.
  for (int i = 0; i < 4; ++i)
  {
    data[i] = kQuad[i];
    data[i].mColor = 0xFFFF0000u;
    data[4 + i] = kQuad[i];
    data[4 + i].mColor = 0xFF00FF00u;
  }
  ASSERT_EQ(vertices->Unlock(), D3D_OK);
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(mDevice->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices,
                                       nullptr),
            D3D_OK);
  Own(indices);
  uint16_t* index = nullptr;
  ASSERT_EQ(indices->Lock(0, 0, (void**)&index, 0), D3D_OK);
  // Two runs of six: the first names vertices 0 to 3, the second, from index 6 on, vertices 4 to
  // 7.
  const uint16_t list[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
  std::memcpy(index, list, sizeof(list));
  ASSERT_EQ(indices->Unlock(), D3D_OK);
  ASSERT_EQ(mDevice->SetStreamSource(0, vertices, 0, sizeof(GLTestVertex)), D3D_OK);
  ASSERT_EQ(mDevice->SetIndices(indices), D3D_OK);

  struct DrawCase
  {
    int32_t mBase;
    UINT mMinIndex, mStartIndex;
  };
  // Both cases end at the green vertices 4 to 7: the first adds base 4 to indices 0 to 3, the
  // second reads the run at index 6, which already holds 4 to 7, and so gives 4 as its minimum
  // index.
  const DrawCase draws[] = {{4, 0, 0}, {0, 4, 6}};
  for (const DrawCase& draw : draws)
  {
    // Clearing to zero between the cases keeps the first draw's green from passing for the
    // second's.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(
        mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, draw.mBase, draw.mMinIndex, 4, draw.mStartIndex, 2),
        D3D_OK);
    EXPECT_EQ(Read(target)[5], 0xFF00FF00u) << draw.mBase;
  }
  // Anything that would read past a buffer is refused before GL sees it.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // Base -1 would put index 0 before the buffer. With base 5 above, index 3 lands on vertex 8, one
  // past the last of the eight.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // Two triangles need six indices, and six from index 8 on would end at 14 in a buffer of 12.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 8, 2), D3DERR_INVALIDCALL);
  // The device keeps the index ranges of runs it drew; rewritten indices are read afresh: the
  // same draw that was fine above now reaches vertices 8 to 11 and is refused.
  ASSERT_EQ(indices->Lock(0, 0, (void**)&index, 0), D3D_OK);
  // Copies the second run over the first, so indices 0 to 5 now name vertices 4 to 7.
  for (int i = 0; i < 6; ++i)
    index[i] = list[6 + i];
  ASSERT_EQ(indices->Unlock(), D3D_OK);
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // The same rewritten indices are fine with base 0, which shows the refusal came from the vertex
  // range and not from the buffer having been locked again.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 0, 2), D3D_OK);
  // The call below declares four vertices, so index 9 lies outside the user's array although the
  // index list itself is complete.
  const uint16_t far[3] = {0, 1, 9};
  EXPECT_EQ(mDevice->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, far, D3DFMT_INDEX16, kQuad,
                                            sizeof(GLTestVertex)),
            D3DERR_INVALIDCALL);
  // An indexed user-pointer draw.
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  GLTestVertex blue[4];
  for (int i = 0; i < 4; ++i)
    blue[i] = kQuad[i], blue[i].mColor = 0xFF0000FFu;
  ASSERT_EQ(mDevice->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, list, D3DFMT_INDEX16, blue,
                                            sizeof(GLTestVertex)),
            D3D_OK);
  // The last pixel is the bottom right one, inside the second triangle, so both triangles of the
  // list must have been read to reach it.
  EXPECT_EQ(Read(target)[15], 0xFF0000FFu);
}

// Stream 0 holds one quad and stream 1 one offset per instance; the vertex shader adds the two, so
// each instance lands at its own place on the back buffer.
TEST_F(GLDeviceTest, InstancingDrawsOneQuadPerInstance)
{
  IDirect3DSurface9* back = BackBuffer();
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  Own(declaration);
  IDirect3DVertexShader9* shader = CompileVS(
      "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
      "O main(float4 p : POSITION, float4 c : COLOR0, float2 at : TEXCOORD1)\n"
      "{ O o; o.p = p + float4(at, 0, 0); o.c = c; return o; }");
  ASSERT_EQ(mDevice->SetVertexDeclaration(declaration), D3D_OK);
  ASSERT_EQ(mDevice->SetVertexShader(shader), D3D_OK);
  // A quad over the top-left 8x8 pixels; instances at 0, 16 and 32 pixels to the right.
  GLTestVertex quad[4] = {{-1, 1, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {-0.75f, 1, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {-1, 0.75f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {-0.75f, 0.75f, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
  // Clip space is 2 units wide over 64 pixels, so an offset of 0.5 moves the quad 16 pixels. Three
  // pairs of floats make 24 bytes, enough for three instances.
  const float offsets[6] = {0, 0, 0.5f, 0, 1.0f, 0};
  const uint16_t list[6] = {0, 1, 2, 1, 3, 2};
  IDirect3DVertexBuffer9* geometry = nullptr;
  IDirect3DVertexBuffer9* instances = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(mDevice->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &geometry, nullptr), D3D_OK);
  ASSERT_EQ(
      mDevice->CreateVertexBuffer(sizeof(offsets), D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &instances, nullptr),
      D3D_OK);
  ASSERT_EQ(mDevice->CreateIndexBuffer(sizeof(list), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
            D3D_OK);
  Own(geometry), Own(instances), Own(indices);
  for (auto [buffer, bytes, size] :
       {std::tuple<IDirect3DVertexBuffer9*, const void*, size_t>{geometry, quad, sizeof(quad)},
        {instances, offsets, sizeof(offsets)}})
  {
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, bytes, size);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
  }
  void* data = nullptr;
  ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, list, sizeof(list));
  ASSERT_EQ(indices->Unlock(), D3D_OK);
  ASSERT_EQ(mDevice->SetStreamSource(0, geometry, 0, sizeof(GLTestVertex)), D3D_OK);
  ASSERT_EQ(mDevice->SetStreamSource(1, instances, 0, 8), D3D_OK);
  // The low bits of stream 0's setting hold the number of instances. On stream 1 they hold how
  // many instances share one element, here one.
  ASSERT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3), D3D_OK);
  ASSERT_EQ(mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
  ASSERT_EQ(mDevice->SetIndices(indices), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  std::vector<uint32_t> pixels = Read(back);
  // The quads cover columns 0 to 7, 16 to 23 and 32 to 39, and each of these columns lies inside
  // one of them.
  for (int x : {4, 20, 36})
    EXPECT_EQ(pixels[4 * 64 + x], 0xFFFFFFFFu) << x;
  // A fourth instance would cover columns 48 to 55, so column 52 must stay clear; column 12 below
  // lies in the gap between the first two quads.
  EXPECT_EQ(pixels[4 * 64 + 52], 0u);
  EXPECT_EQ(pixels[4 * 64 + 12], 0u);
  // Four instances would read past the instance buffer.
  ASSERT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 4), D3D_OK);
  // Four offsets of 8 bytes need 32, and the buffer has 24.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
}

// Checks first that one draw writes different colours to two targets, then that a vertex shader's
// sampler 0 and a pixel shader's sampler 0 are separate slots.
TEST_F(GLDeviceTest, TwoTargetsAndVertexTexturesApart)
{
  IDirect3DSurface9* first = MakeTarget(2, 2);
  IDirect3DTexture9* secondTexture = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &secondTexture, nullptr),
            D3D_OK);
  Own(secondTexture);
  IDirect3DSurface9* second = nullptr;
  ASSERT_EQ(secondTexture->GetSurfaceLevel(0, &second), D3D_OK);
  Own(second);
  ASSERT_EQ(mDevice->SetRenderTarget(1, second), D3D_OK);
  // The second output swaps red and blue, so red goes to the first target and blue to the second;
  // equal colours would not show which output went where.
  Use(mVertexShader, CompilePS("struct O { float4 a : COLOR0; float4 b : COLOR1; };\n"
                               "O main(float4 c : COLOR0) { O o; o.a = c; o.b = c.bgra; return o; }"));
  ASSERT_EQ(FullQuad(0xFFFF0000u), D3D_OK);
  EXPECT_EQ(Read(first)[0], 0xFFFF0000u);
  EXPECT_EQ(Read(second)[0], 0xFF0000FFu);
  // Taken off again so that the later draws, whose checks look at the first target alone, have a
  // single target.
  ASSERT_EQ(mDevice->SetRenderTarget(1, nullptr), D3D_OK);

  // Stage 257 (vertex sampler 0) and stage 0 hold different textures.
  IDirect3DTexture9* red = MakeTexture(1, 1, {0xFFFF0000u});
  IDirect3DTexture9* green = MakeTexture(1, 1, {0xFF00FF00u});
  // Both textures stay bound through the next two draws. The first draw reads in the vertex shader
  // and must give red, the second in the pixel shader and must give green, so a mix-up of the
  // slots changes a colour.
  ASSERT_EQ(mDevice->SetTexture(D3DVERTEXTEXTURESAMPLER0, red), D3D_OK);
  ASSERT_EQ(mDevice->SetTexture(0, green), D3D_OK);
  Use(CompileVS("sampler2D gVertexTexture : register(s0);\n"
                "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
                "O main(float4 p : POSITION) { O o; o.p = p; o.c = tex2Dlod(gVertexTexture, float4(0.5, 0.5, "
                "0, 0)); return o; }"),
      mColorPS);
  ASSERT_EQ(FullQuad(0), D3D_OK);
  EXPECT_EQ(Read(first)[0], 0xFFFF0000u);
  Use(mVertexShader, mTexturePS);
  ASSERT_EQ(FullQuad(0), D3D_OK);
  EXPECT_EQ(Read(first)[0], 0xFF00FF00u);
  // A released texture is unbound: the stage samples nothing, and nothing breaks.
  IDirect3DTexture9* gone = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &gone, nullptr), D3D_OK);
  ASSERT_EQ(mDevice->SetTexture(1, gone), D3D_OK);
  // The count drops to zero while the texture is still on stage 1, so binding adds nothing to the
  // count returned here. The texture is not given to Own, as this is its last reference.
  EXPECT_EQ(gone->Release(), 0u);
  EXPECT_EQ(FullQuad(0), D3D_OK);
}

TEST_F(GLDeviceTest, BlockTexturesSampleAsTheDecoderDecodes)
{
  IDirect3DSurface9* target = MakeTarget(4, 4);
  // One DXT1 block: red and blue ends, every index used, both interpolated colours included.
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0x4E, 0xB1};
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  Own(texture);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  D3DLOCKED_RECT locked;
  // A 4x4 level in this format is a single block of 8 bytes, so the copy below needs no row pitch.
  ASSERT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
  std::memcpy(locked.pBits, block, 8);
  level->UnlockRect();
  level->Release();
  std::vector<uint32_t> decoded(16);
  // The software decoder gets the same 8 bytes, and its result is the expected picture: all 16
  // pixels must match exactly, the interpolated colours too.
  ASSERT_TRUE(DXTDecompress(D3DFMT_DXT1, block, 8, 4, 4, (uint8_t*)decoded.data()));
  Use(mVertexShader, mTexturePS);
  ASSERT_EQ(mDevice->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(TexelQuad(4, 4), D3D_OK);
  EXPECT_EQ(Read(target), decoded);
}

TEST_F(GLDeviceTest, MultisampledTargetResolvesThroughStretchRect)
{
  IDirect3DSurface9* samples = nullptr;
  ASSERT_EQ(
      mDevice->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, 0, &samples, nullptr),
      D3D_OK);
  Own(samples);
  IDirect3DSurface9* eight = nullptr;
  // Eight samples must be turned down with an error at creation rather than quietly replaced by a
  // lower count.
  EXPECT_EQ(
      mDevice->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_8_SAMPLES, 0, 0, &eight, nullptr),
      D3DERR_NOTAVAILABLE);
  IDirect3DSurface9* resolved = MakeTarget(16, 16);
  ASSERT_EQ(mDevice->SetRenderTarget(0, samples), D3D_OK);
  // Direct3D 9 wants the depth surface to have the same multisample type as the target, so this
  // draw goes without one.
  ASSERT_EQ(mDevice->SetDepthStencilSurface(nullptr), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  // Covers the top left half; its long edge runs from the top right corner to the bottom left one.
  GLTestVertex triangle[3] = {{-1, 1, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                              {1, 1, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                              {-1, -1, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
  ASSERT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(GLTestVertex)), D3D_OK);
  ASSERT_EQ(mDevice->StretchRect(samples, nullptr, resolved, nullptr, D3DTEXF_NONE), D3D_OK);
  std::vector<uint32_t> pixels = Read(resolved);
  int intermediate = 0;
  // Walks the pixels that the long edge crosses, from column 15 in row 0 to column 0 in row 15.
  // Only there can averaging the samples give a grey. The exact value depends on where the samples
  // lie, so one grey pixel is enough.
  for (int i = 0; i < 16; ++i)
  {
    int red = Channel(pixels[i * 16 + (15 - i)], 16);
    intermediate += red > 0 && red < 255;
  }
  EXPECT_GT(intermediate, 0);
  EXPECT_EQ(pixels[1 * 16 + 1], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[255], 0xFF000000u);
  // A multisampled surface cannot be read directly.
  IDirect3DTexture9* copy = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  Own(copy);
  IDirect3DSurface9* copyLevel = nullptr;
  ASSERT_EQ(copy->GetSurfaceLevel(0, &copyLevel), D3D_OK);
  Own(copyLevel);
  // The copy has the target's size and format, which leaves the multisampling as the reason for
  // the refusal.
  EXPECT_EQ(mDevice->GetRenderTargetData(samples, copyLevel), D3DERR_INVALIDCALL);
}

// One thread creates and fills a texture while the test's thread keeps drawing, then the texture
// is sampled once the loader has finished.
TEST_F(GLDeviceTest, TextureMadeOnAnotherThreadSamplesRightAfterwards)
{
  IDirect3DSurface9* target = MakeTarget(2, 2);
  Use(mVertexShader, mColorPS);
  std::atomic<bool> done{false};
  IDirect3DTexture9* texture = nullptr;
  // Starts as a failure, so success is reported only if the loader got its texture. This and the
  // texture pointer are plain variables, read here only after the join.
  HRESULT made = E_FAIL;
  std::thread loader(
      [&]
      {
        // The class loader's way: create, lock, fill, unlock; no GL call happens here.
        made = mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        if (made == D3D_OK)
        {
          IDirect3DSurface9* level = nullptr;
          texture->GetSurfaceLevel(0, &level);
          D3DLOCKED_RECT locked;
          if (level->LockRect(&locked, nullptr, 0) == D3D_OK)
          {
            // Rows are found through the returned pitch, which may be wider than the two texels.
            // The values count up in steps of 0x40; the fourth is 0x100, which moves into the
            // green channel.
            for (int y = 0; y < 2; ++y)
              for (int x = 0; x < 2; ++x)
                ((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x] =
                    0xFF000000u | (uint32_t)(y * 2 + x + 1) * 0x40;
            level->UnlockRect();
          }
          level->Release();
        }
        // Draws from this thread are refused rather than made on a context it does not have.
        if (FullQuad(0) != D3DERR_INVALIDCALL)
          made = E_FAIL;
        // Set last, so the drawing loop overlaps all of the loader's work on the device.
        done = true;
      });
  int draws = 0;
  // Runs at least ten draws even when the loader finishes first, and goes on for as long as it is
  // busy.
  while (!done || draws < 10)
  {
    ASSERT_EQ(FullQuad(0xFF808080u), D3D_OK);
    ++draws;
  }
  loader.join();
  ASSERT_EQ(made, D3D_OK);
  Own(texture);
  Use(mVertexShader, mTexturePS);
  ASSERT_EQ(mDevice->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(TexelQuad(2, 2), D3D_OK);
  EXPECT_EQ(Read(target), (std::vector<uint32_t>{0xFF000040u, 0xFF000080u, 0xFF0000C0u, 0xFF000100u}));
}

TEST_F(GLDeviceTest, ResetKeepsTheDefaultPoolRule)
{
  // Not given to Own, because the test must release it itself between the two Reset calls.
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr),
            D3D_OK);
  D3DPRESENT_PARAMETERS parameters = mParameters;
  parameters.BackBufferWidth = 32;
  parameters.BackBufferHeight = 16;
  // A live default pool texture blocks Reset. The same parameters succeed once it is released, so
  // the texture is the cause.
  EXPECT_EQ(mDevice->Reset(&parameters), D3DERR_INVALIDCALL);
  target->Release();
  ASSERT_EQ(mDevice->Reset(&parameters), D3D_OK);
  // Fetched after the Reset, as the back buffer now has the new size.
  IDirect3DSurface9* back = BackBuffer();
  D3DSURFACE_DESC desc;
  ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 32u);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0), D3D_OK);
  // Index 511 is the last pixel of 32 x 16, so the clear must have reached the far corner of the
  // resized buffer.
  EXPECT_EQ(Read(back)[32 * 16 - 1], 0xFF204060u);
  EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Only the one Present above counts; neither the Reset calls nor the clear add to it.
  EXPECT_EQ(D3DGLGetDeviceInfo(mDevice).mPresentCount, 1u);
}

TEST_F(GLDeviceTest, ImageFilesLoadAndSaveThroughTheDevice)
{
  // A PNG made from one texture loads into another that samples the same texels.
  std::vector<uint32_t> texels = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
  ID3DXBuffer* png = nullptr;
  // PNG keeps colours without loss, and the four texels differ in every colour channel, so a
  // swapped channel or a flipped row would show in the exact comparison.
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&png, D3DXIFF_PNG, MakeTexture(2, 2, texels), nullptr), D3D_OK);
  IDirect3DTexture9* loaded = nullptr;
  // The default sizes take the picture's own 2 x 2, and without a filter no texel is blended on
  // the way.
  ASSERT_EQ(
      D3DXCreateTextureFromFileInMemoryEx(mDevice, png->GetBufferPointer(), png->GetBufferSize(),
                                          D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                          D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &loaded),
      D3D_OK);
  png->Release();
  Own(loaded);
  IDirect3DSurface9* target = MakeTarget(2, 2);
  Use(mVertexShader, mTexturePS);
  ASSERT_EQ(mDevice->SetTexture(0, loaded), D3D_OK);
  ASSERT_EQ(TexelQuad(2, 2), D3D_OK);
  EXPECT_EQ(Read(target), texels);

  // What was drawn copies into a managed texture through the surface loader (a read-back).
  IDirect3DTexture9* copy = MakeTexture(2, 2, {0, 0, 0, 0});
  IDirect3DSurface9* copyLevel = nullptr;
  ASSERT_EQ(copy->GetSurfaceLevel(0, &copyLevel), D3D_OK);
  Own(copyLevel);
  ASSERT_EQ(
      D3DXLoadSurfaceFromSurface(copyLevel, nullptr, nullptr, target, nullptr, nullptr, D3DX_FILTER_NONE, 0),
      D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(copyLevel->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The pitch is added in bytes before the cast, which gives row 1; column 1 of it is the fourth
  // texel.
  EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + locked.Pitch))[1], texels[3]);
  copyLevel->UnlockRect();
}
