// Texture objects on the GL device: stored DXT1 levels sample as the CPU decoder decodes them
// and read back as stored, a cube's +X face is face 0, a render target's copy holds its colour,
// and identifiers drawn into a pick target come back through the pick read-back.
#include "tests/d3d/gl/MaterialGLFixture.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "d3d/standin/DXTCodec.h"
#include "engine/core/Zarnith.h"
#include "engine/render/Textures.h"
#include "foundation/object/GarbageCollecting.h"

namespace
{
// Builds texture objects in memory, has the engine create their device copies, and compares what
// the device returns with the source. Make creates and roots an object and AddLevel fills one mip.
// The tests then trigger creation through CreatePlatformResources or, for the cube, through a
// member-change notice. SetUp lends the fixture's device to the engine's globals, which has to
// happen before a texture is built, and TearDown takes it back only once the textures have been
// collected.
class TexturePixelTest : public ZTMaterialGLTest
{
protected:
  void SetUp() override
  {
    ZTMaterialGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    gD3DDevice = mDevice;
    mSavedReady = gIsRendererReady;
    gIsRendererReady = true;
  }
  void TearDown() override
  {
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    // Collect while gD3DDevice still points at the live device, so that textures dropped here can
    // release their device resources before the globals and the base fixture go.
    ZFCollectGarbage();
    if (mDevice)
    {
      gD3DDevice = nullptr;
      gIsRendererReady = mSavedReady;
    }
    ZTMaterialGLTest::TearDown();
  }
  // The object is rooted at once, so a later collection cannot take it while a test holds only a
  // raw pointer. TearDown removes the root through mRooted.
  template <class T = ZO2DTexture>
  T* Make()
  {
    T* texture = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
    texture->SetIsRoot(true);
    mRooted.push_back(texture);
    return texture;
  }
  // One level from 0xAARRGGBB texels, compressed when inFormat is DXT1.
  static void AddLevel(ZO2DTexture* ioTexture, int32 inFormat, uint32 inSize, const std::vector<uint32_t>& inTexels)
  {
    uint64 rowBytes = 0;
    uint32 rows = 0;
    // For DXT1 a row is a row of 4 x 4 blocks of 8 bytes each: a 64 x 64 level has 16 rows of 128
    // bytes, 2048 in all.
    ZRGetMipLayout(inFormat, inSize, inSize, rowBytes, rows);
    ioTexture->mMips.InsertZeroed(ioTexture->mMips.GetLength(), 1);
    ZCMipData& mip = ioTexture->mMips.GetLast();
    mip.mFormat = inFormat;
    mip.mWidth = inSize;
    mip.mHeight = inSize;
    mip.mTexData.Clear(int32(rowBytes * rows));
    mip.mTexData.SetLength(int32(rowBytes * rows));
    if (inFormat == EPF_DXT1)
      DXTCompress(D3DFMT_DXT1, reinterpret_cast<const uint8_t*>(inTexels.data()), inSize, inSize,
                  mip.mTexData.GetBasePtr(), rowBytes);
    else
      std::memcpy(mip.mTexData.GetBasePtr(), inTexels.data(), inTexels.size() * 4);
    ioTexture->mPixelFormat = inFormat;
    ioTexture->mMipCount = ioTexture->mMips.GetLength();
  }
  std::vector<ZOObject*> mRooted;
  bool mSavedReady = false;
};

TEST_F(TexturePixelTest, StoredDXT1LevelsSampleAsDecodedAndReadBackAsStored)
{
  std::vector<uint32_t> texels(64 * 64);
  // Red follows x, green follows y and blue alternates in 8 x 8 squares, so a swapped axis,
  // channel or block shows up. Texel (9, 2) becomes 0xFF2408FF.
  for (uint32 y = 0; y < 64; ++y)
    for (uint32 x = 0; x < 64; ++x)
      texels[y * 64 + x] = 0xFF000000u | ((x * 4) << 16) | ((y * 4) << 8) | (((x / 8 + y / 8) & 1) ? 0xFF : 0x20);
  ZO2DTexture* texture = Make();
  AddLevel(texture, EPF_DXT1, 64, texels);
  // Point sampling gives each pixel exactly one texel. Filtering would blend neighbours and break
  // the exact comparison below.
  texture->mFilterType = ETFT_Point;
  texture->UpdateSamplerStateCache();
  texture->CreatePlatformResources();
  ASSERT_NE(texture->mPlatformTextureData, nullptr);

  // DXT1 is lossy, so the drawn pixels are compared with the decoded blocks and not with the
  // original texels. The pitch of 128 is 16 blocks of 8 bytes.
  std::vector<uint32_t> decoded(64 * 64);
  ASSERT_TRUE(DXTDecompress(D3DFMT_DXT1, texture->mMips[0].mTexData.GetBasePtr(), 128, 64, 64,
                            reinterpret_cast<uint8_t*>(decoded.data())));
  Use(mVertexShader, mTexturePS);
  ZRSetTexture(0, texture);
  ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
  ASSERT_EQ(TexelQuad(64, 64), D3D_OK);
  mDevice->EndScene();
  EXPECT_EQ(Read(BackBuffer()), decoded);

  ZUArray<ZCMipData> back;
  texture->mPlatformTextureData->ReadBackMips(back);
  ASSERT_EQ(back.GetLength(), 1);
  EXPECT_EQ(back[0].mFormat, EPF_DXT1);
  // The stored blocks must return byte for byte, which a decode and a second compression would not
  // guarantee.
  EXPECT_TRUE(back[0].mTexData == texture->mMips[0].mTexData);
}

TEST_F(TexturePixelTest, ACubeBuiltFromSixFacesHoldsFaceZeroAsPositiveX)
{
  // Six different colours, so that two exchanged faces cannot go unnoticed.
  const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
  ZOCubeTexture* cube = Make<ZOCubeTexture>();
  for (int32 i = 0; i < 6; ++i)
  {
    ZO2DTexture* face = Make();
    AddLevel(face, EPF_A8R8G8B8, 8, std::vector<uint32_t>(64, colours[i]));
    face->mWidth = 8;
    face->mHeight = 8;
    face->mUsedAsCubeTextureFace = 1;
    cube->mFaces[i] = face;
  }
  // The notice that mFaces changed is what builds the device cube here, so all six faces must be
  // filled in and assigned first.
  cube->OnMemberVarChanged(u"mFaces");
  ASSERT_NE(cube->mPlatformTextureData, nullptr);
  IDirect3DCubeTexture9* device = static_cast<IDirect3DCubeTexture9*>(cube->mPlatformTextureData->GetDeviceTexture());
  for (int32 i = 0; i < 6; ++i)
  {
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(i), 0, &surface), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t texel = 0;
    // Reads texel (3, 3): three rows down by the pitch the lock returned, then 12 bytes for three
    // 4-byte texels.
    std::memcpy(&texel, static_cast<uint8_t*>(locked.pBits) + 3 * locked.Pitch + 12, 4);
    surface->UnlockRect();
    surface->Release();
    EXPECT_EQ(texel, colours[i]) << "face " << i;
  }
}

TEST_F(TexturePixelTest, CopiesOfRenderTargetsAndPickIdentifiersReadBack)
{
  ZOZarnith* engine = static_cast<ZOZarnith*>(
      ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(engine, nullptr);
  engine->SetIsRoot(true);
  mRooted.push_back(engine);
  gZarnith = engine;
  // Makes a 32 x 32 texture that is either a render target (0) or a surface the CPU can read (1),
  // never both.
  auto target = [&](int32 inLockable)
  {
    ZO2DTexture* texture = Make();
    texture->mWidth = 32;
    texture->mHeight = 32;
    texture->mMipCount = 1;
    texture->mIsRenderTarget = inLockable ? 0 : 1;
    texture->mIsLockableForReading = inLockable;
    texture->CreatePlatformResources();
    return texture;
  };
  ZO2DTexture* pick = target(0);
  ZO2DTexture* copy = target(0);
  ZO2DTexture* resolve = target(1);
  ASSERT_TRUE(pick->mPlatformTextureData && copy->mPlatformTextureData && resolve->mPlatformTextureData);

  ZRSetRenderTarget(0, pick, 0);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), D3D_OK);
  // Copies from the target bound just above, so pick must still be bound and cleared at this
  // point.
  copy->mPlatformTextureData->CopyFromRenderTarget(0, 0);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(static_cast<IDirect3DTexture9*>(copy->mPlatformTextureData->GetDeviceTexture())->GetSurfaceLevel(0, &level),
            D3D_OK);
  EXPECT_EQ(Read(Own(level))[5 * 32 + 7], 0xFF336699u);

  // Identifiers drawn with their top byte set come back without it.
  const RECT square = {20, 4, 24, 8};
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(mDevice->Clear(1, &square, D3DCLEAR_TARGET, 0xFF00002Au, 1.0f, 0), D3D_OK);
  engine->mEngineTextures.mDonkIDTexture = pick;
  engine->mEngineTextures.mDonkIDResolveTexture = resolve;
  EXPECT_EQ(ZRReadDonkIDAtPoint(ZCVector2(21.0f, 5.0f)), 0x2A);
  // Column 15 is five to the left of the square, where the target holds 0. The identifier is still
  // expected, so the read-back has to look around the point and not only at it.
  EXPECT_EQ(ZRReadDonkIDAtPoint(ZCVector2(15.0f, 5.0f)), 0x2A);
  // Unbind pick and clear gZarnith before TearDown drops the roots, so that neither the device nor
  // the global still refers to objects about to be collected.
  mDevice->SetRenderTarget(0, BackBuffer());
  gZarnith = nullptr;
}
}  // namespace
