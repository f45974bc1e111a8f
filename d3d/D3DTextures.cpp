// Creation of device textures for the engine's texture objects: from image files and images in
// memory (D3DX), from stored mip chains, empty and render-target textures, cube textures and
// their faces, and the binding of textures as render targets.
//
// Pools: managed for what is uploaded once; render targets, depth-stencil and auto-mip textures
// live in the default pool; only a texture made to be read by the CPU lives in system memory
// (the devices refuse system-memory render targets).
#include "d3d/D3DTextures.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "engine/core/Zarnith.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/Textures.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"

// Creates device textures, fills them and chooses the surfaces the device draws into. The creation
// functions return a new data object that holds the device texture, after GetD3DFormat,
// GetD3DUsage and PoolForUsage have turned engine numbers into Direct3D arguments. Stored levels,
// whether of a mip chain or a cube face, are copied into a locked level by CopyRowsIntoLevel. The
// render-target and depth setters also record their choice in gZarnith, where later calls read it:
// ZRSetDepthStencilEnabled binds the texture that ZRSetDepthStencilTexture stored.
uint32 gMaxAnisotropy = 16;

namespace
{
constexpr const char* kTexturesFile = "D3DTextures";

bool IsPowerOfTwo(uint32 inValue)
{
  // Clearing the lowest set bit leaves 0 for a power of two: 64 & 63 is 0, but 96 & 95 is 64. Zero
  // passes as well.
  return (inValue & (inValue - 1)) == 0;
}

D3DPOOL PoolForUsage(int32 inUsage)
{
  // Direct3D 9 keeps a system copy of managed textures and restores them after a device reset;
  // default-pool textures must be released and created again by the program.
  if (inUsage == EZRTU_None)
    return D3DPOOL_MANAGED;
  return inUsage == EZRTU_LockableForReading ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
}

const ZChar* LoadResultName(HRESULT inResult)
{
  switch (inResult)
  {
    case D3DERR_INVALIDCALL:
      return u"D3DERR_INVALIDCALL";
    case D3DXERR_INVALIDDATA:
      return u"D3DXERR_INVALIDDATA";
    case D3DERR_NOTAVAILABLE:
      return u"D3DERR_NOTAVAILABLE";
    case E_OUTOFMEMORY:
      return u"E_OUTOFMEMORY";
    case D3DERR_OUTOFVIDEOMEMORY:
      return u"D3DERR_OUTOFVIDEOMEMORY";
    default:
      return u"Unknown error";
  }
}

// Copies packed rows of a level into a locked level: never more rows or bytes than either side
// holds, so a record that does not match the device level cannot overrun it.
void CopyRowsIntoLevel(uint8* outBits, int32 inPitch, int32 inDestFormat, uint32 inDestWidth, uint32 inDestHeight,
                       const ZCMipData& inMip)
{
  uint64 destRowBytes = 0, srcRowBytes = 0;
  uint32 destRows = 0, srcRows = 0;
  // Both layouts are computed from format and size, and a failure on either side copies nothing.
  // The test for srcRowBytes of 0 protects the division below.
  if (!outBits || !ZRGetMipLayout(inDestFormat, inDestWidth, inDestHeight, destRowBytes, destRows) ||
      !ZRGetMipLayout(inMip.mFormat, inMip.mWidth, inMip.mHeight, srcRowBytes, srcRows) || srcRowBytes == 0)
    return;
  const uint64 available = static_cast<uint64>(inMip.mTexData.GetLength()) / srcRowBytes;
  const uint64 rows = destRows < srcRows ? destRows : srcRows;
  // The smallest of three counts wins. If the level has 64 rows, the record claims 64 and its data
  // holds 50 complete rows, 50 are copied and the rest of the level is not written.
  const uint64 copyRows = rows < available ? rows : available;
  const uint64 rowBytes = destRowBytes < srcRowBytes ? destRowBytes : srcRowBytes;
  const uint8* from = inMip.mTexData.GetBasePtr();
  // The two sides step differently: the target by the device's pitch, the source by its own packed
  // row size, even when rowBytes is the smaller target row.
  for (uint64 row = 0; row < copyRows; ++row)
    ZFMemCopy(outBits + row * static_cast<uint64>(inPitch), from + row * srcRowBytes, static_cast<size_t>(rowBytes));
}
}  // namespace

D3DFORMAT GetD3DFormat(int32 inFormat)
{
  // Indexed by the engine's format number, so the order must follow that enumeration. Entry 9 has
  // no device format and gives D3DFMT_UNKNOWN.
  static constexpr D3DFORMAT kFormats[numD3DFormats] = {
      D3DFMT_A8R8G8B8, D3DFMT_D24S8, D3DFMT_A16B16G16R16F, D3DFMT_X8R8G8B8, D3DFMT_G16R16F,     D3DFMT_R32F,
      D3DFMT_DXT5,     D3DFMT_DXT1,  D3DFMT_A32B32G32R32F, D3DFMT_UNKNOWN,  D3DFMT_G16R16};
  ZFAssert(inFormat < numD3DFormats);
  if (inFormat < 0 || inFormat >= numD3DFormats)
    return D3DFMT_UNKNOWN;
  return kFormats[inFormat];
}

DWORD GetD3DUsage(int32 inUsage)
{
  // Also indexed by number, up to EZRTU_LockableForReading. The first and last entries are 0
  // because those usages differ from each other only in the pool that PoolForUsage picks.
  static constexpr DWORD kUsages[] = {0, D3DUSAGE_AUTOGENMIPMAP, D3DUSAGE_DEPTHSTENCIL, D3DUSAGE_RENDERTARGET, 0};
  if (inUsage < 0 || inUsage > EZRTU_LockableForReading)
    return 0;
  return kUsages[inUsage];
}

int32 ZRGetFormatFromD3DFormat(D3DFORMAT inFormat)
{
  switch (inFormat)
  {
    case D3DFMT_A8R8G8B8:
      return EPF_A8R8G8B8;
    case D3DFMT_X8R8G8B8:
      return EPF_X8R8G8B8;
    case D3DFMT_G16R16:
      return EPF_G16R16;
    case D3DFMT_D32:
      return EPF_D24S8;
    case D3DFMT_G16R16F:
      return EPF_G16R16F;
    case D3DFMT_A16B16G16R16F:
      return EPF_A16B16G16R16F;
    case D3DFMT_R32F:
      return EPF_R32F;
    case D3DFMT_A32B32G32R32F:
      return EPF_A32B32G32R32F;
    case D3DFMT_DXT1:
      return EPF_DXT1;
    case D3DFMT_DXT5:
      return EPF_DXT5;
    default:
      ZFFatalError(u"Trying to use an unsupported format! ");
      // Callers test for a negative number: ReadBackMips ends its loop on it.
      return -1;
  }
}

ZUPlatform2DTextureData* ZRCreateTextureFromFile(const ZChar* inFilePath, int32 inMipCount, uint32* outWidth,
                                                 uint32* outHeight)
{
  if (!ZFIsRunning() || !gD3DDevice)
    return nullptr;
  ZUD3D2DTextureData* data = new ZUD3D2DTextureData();
  D3DXIMAGE_INFO info = {};
  // A mip count of 0 becomes D3DX_DEFAULT, which asks for a full chain, and D3DFMT_UNKNOWN takes
  // the format from the file. D3DX_DEFAULT_NONPOW2 keeps the image's size without rounding it up
  // to powers of two.
  const HRESULT result = D3DXCreateTextureFromFileExW(
      gD3DDevice, inFilePath, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
      inMipCount ? static_cast<UINT>(inMipCount) : D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
      D3DX_DEFAULT, 0, &info, nullptr, &data->mD3DTexture);
  // This call tests the result itself, so a file that cannot be loaded gives a message and null.
  // The empty data object is deleted first, and outWidth and outHeight are not written.
  if (FAILED(result))
  {
    delete data;
    ZFShowMessage(u"Error loading file %ls - you can't import files of that type- something about the format of the "
                  u"texture is incorrect (HRESULT = 0x%08x %ls).",
                  inFilePath, static_cast<uint32>(result), LoadResultName(result));
    return nullptr;
  }
  // The size comes from the image info, so it describes the picture in the file and not the device
  // texture.
  if (outWidth)
    *outWidth = info.Width;
  if (outHeight)
    *outHeight = info.Height;
  return data;
}

ZUPlatform2DTextureData* ZRCreateTextureFromFileInMemory(const uint8* inRawTextureData, uint32 inDataSize,
                                                         int32 inFormat, int32* ioMipLevels, uint32 inWidth,
                                                         uint32 inHeight)
{
  if (!gD3DDevice)
    return nullptr;
  ZUD3D2DTextureData* newTextureData = new ZUD3D2DTextureData();
  const D3DFORMAT textureFormat = GetD3DFormat(inFormat);
  // A null pointer or a count of 0 or less asks for the full chain, so a 256x256 image gets 9
  // levels. The count the device really made is written back below.
  const UINT mipLevels = ioMipLevels && *ioMipLevels > 0 ? static_cast<UINT>(*ioMipLevels) : D3DX_DEFAULT;
  ZR_CHECK_D3D(D3DXCreateTextureFromFileInMemoryEx(
                   gD3DDevice, inRawTextureData, inDataSize, inWidth ? inWidth : D3DX_DEFAULT_NONPOW2,
                   inHeight ? inHeight : D3DX_DEFAULT_NONPOW2, mipLevels, 0, textureFormat, D3DPOOL_MANAGED,
                   D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &newTextureData->mD3DTexture),
               "D3DXCreateTextureFromFileInMemoryEx( gD3DDevice, inRawTextureData, inDataSize, inWidth, inHeight, "
               "ioMipLevels, 0, textureFormat, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, NULL, NULL, "
               "&newTextureData->mD3DTexture )",
               kTexturesFile);
  if (ioMipLevels && newTextureData->mD3DTexture)
    *ioMipLevels = static_cast<int32>(newTextureData->mD3DTexture->GetLevelCount());
  return newTextureData;
}

ZUPlatform2DTextureData* ZRCreateTextureFromMips(ZUArray<ZCMipData>& inMips, ZO2DTexture* inTexture)
{
  const int32 start = inTexture ? inTexture->mMipsStartingLevel : 0;
  // The starting level selects the record that becomes device level 0, so it must lie inside the
  // array.
  if (!gD3DDevice || start < 0 || start >= inMips.GetLength())
    return nullptr;
  const ZCMipData& top = inMips[start];
  // These limits come before the layout and the device call, which both take their sizes and
  // format from this record.
  if (top.mWidth == 0 || top.mHeight == 0 || top.mWidth > kMaxTextureDimension ||
      top.mHeight > kMaxTextureDimension || top.mFormat < 0 || top.mFormat >= numD3DFormats)
    return nullptr;
  // The top record must hold its whole level: the device texture is never larger than the data.
  uint64 topRowBytes = 0;
  uint32 topRows = 0;
  // The length must match exactly, so a record with extra bytes is refused as well as a short one.
  // Only the top record is tested this way; lower levels are limited during copying.
  if (!ZRGetMipLayout(top.mFormat, top.mWidth, top.mHeight, topRowBytes, topRows) ||
      static_cast<uint64>(top.mTexData.GetLength()) != topRowBytes * topRows)
    return nullptr;
  // A chain longer than its top level allows is cut where the levels reach 1x1.
  uint32 levels = static_cast<uint32>(inMips.GetLength() - start);
  const uint32 fullChain = D3DGetFullMipCount(top.mWidth, top.mHeight);
  // With 12 records and a start of 1 there are 11 levels left; a 256x64 top allows 9 (256 down to
  // 1), so the last two records are not used.
  if (levels > fullChain)
    levels = fullChain;
  ZUD3D2DTextureData* data = new ZUD3D2DTextureData();
  ZR_CHECK_D3D(gD3DDevice->CreateTexture(top.mWidth, top.mHeight, levels, 0, GetD3DFormat(top.mFormat),
                                         D3DPOOL_MANAGED, &data->mD3DTexture, nullptr),
               "gD3DDevice->CreateTexture( inMips[startingLevel].mWidth, inMips[startingLevel].mHeight, "
               "inMips.Num() - startingLevel, 0, GetD3DFormat( inMips[startingLevel].mFormat ), D3DPOOL_MANAGED, "
               "&newTextureData->mD3DTexture, NULL )",
               kTexturesFile);
  // The caller gets a data object with a null device texture here, not a null pointer.
  if (!data->mD3DTexture)
    return data;
  const int32 savedFormat = inTexture->mPixelFormat;
  // ZRLockMip copies the texture's mPixelFormat into the locked record, so it must name the format
  // of the data during the loop. The old value is put back afterwards.
  inTexture->mPixelFormat = top.mFormat;
  for (uint32 level = 0; level < levels; ++level)
  {
    ZUD3DLockedMip* locked = static_cast<ZUD3DLockedMip*>(ZRLockMip(data, static_cast<int32>(level), inTexture));
    // Leaving the loop, and not the function, makes sure the saved format is restored below.
    // Levels not reached stay unfilled.
    if (!locked)
      break;
    CopyRowsIntoLevel(locked->mBits, locked->mPitch, top.mFormat, locked->mWidth, locked->mHeight,
                      inMips[start + static_cast<int32>(level)]);
    // Each level is unlocked before the next is locked, so the loop holds one pool record at a
    // time.
    locked->Unlock();
  }
  inTexture->mPixelFormat = savedFormat;
  return data;
}

ZUPlatform2DTextureData* ZRCreateTexture(ZOTexture* inParentTexture, int32 inUsage, int32 inFormat)
{
  if (!gD3DDevice || !inParentTexture)
    return nullptr;
  // Other sizes are only logged; creation goes on with them.
  if (!IsPowerOfTwo(inParentTexture->mWidth) || !IsPowerOfTwo(inParentTexture->mHeight))
    ZFPrintf(gTextWriter, u"BAD TEXTURE !!! %ls", inParentTexture->GetFullPath().GetCString());
  ZUD3D2DTextureData* newTextureData = new ZUD3D2DTextureData();
  // Direct3D reads a level count of 0 as a request for the full chain, so an mMipCount of 0 does
  // not mean a texture without levels.
  ZR_CHECK_D3D(gD3DDevice->CreateTexture(inParentTexture->mWidth, inParentTexture->mHeight,
                                         static_cast<UINT>(inParentTexture->mMipCount), GetD3DUsage(inUsage),
                                         GetD3DFormat(inFormat), PoolForUsage(inUsage), &newTextureData->mD3DTexture,
                                         nullptr),
               "gD3DDevice->CreateTexture( inParentTexture->mWidth, inParentTexture->mHeight, "
               "inParentTexture->mMipCount, GetD3DUsage( inUsage ), GetD3DFormat( inFormat ), ( inUsage == "
               "EZRTU_None ) ? D3DPOOL_MANAGED : ( inParentTexture->mIsLockableForReading ? D3DPOOL_SYSTEMMEM : "
               "D3DPOOL_DEFAULT ), &newTextureData->mD3DTexture, NULL )",
               kTexturesFile);
  ZO2DTexture* texture2D = DynamicCast<ZO2DTexture>(inParentTexture);
  // Only 2D textures carry a sample count. Any other class counts as 0 and leaves the multisampled
  // pair alone, as does a count above 4.
  const int32 samples = texture2D ? texture2D->mSamplesCount : 0;
  if ((inUsage == EZRTU_RenderTarget || inUsage == EZRTU_DepthStencil) && samples >= 1 && samples <= 4)
  {
    // One pair serves every multisampled target: the previous pair goes before it is replaced.
    if (gMSAARenderTarget)
      gMSAARenderTarget->Release();
    if (gMSAADepthBuffer)
      gMSAADepthBuffer->Release();
    // Cleared before the new surfaces are made, so that a failed creation cannot leave pointers to
    // released surfaces behind.
    gMSAARenderTarget = nullptr;
    gMSAADepthBuffer = nullptr;
    ZR_CHECK_D3D(gD3DDevice->CreateRenderTarget(inParentTexture->mWidth, inParentTexture->mHeight,
                                                GetD3DFormat(inFormat), zSamplingType[samples], 0, 0,
                                                &gMSAARenderTarget, nullptr),
                 "gD3DDevice->CreateRenderTarget( inParentTexture->mWidth, inParentTexture->mHeight, "
                 "GetD3DFormat( inFormat ), zSamplingType[ inParentTexture->mSamplesCount ], 0, FALSE, "
                 "&gMSAARenderTarget, NULL )",
                 kTexturesFile);
    ZR_CHECK_D3D(gD3DDevice->CreateDepthStencilSurface(inParentTexture->mWidth, inParentTexture->mHeight,
                                                       D3DFMT_D24S8, zSamplingType[samples], 0, 0,
                                                       &gMSAADepthBuffer, nullptr),
                 "gD3DDevice->CreateDepthStencilSurface( inParentTexture->mWidth, inParentTexture->mHeight, "
                 "D3DFMT_D24S8, zSamplingType[ inParentTexture->mSamplesCount ], 0, FALSE, &gMSAADepthBuffer, NULL )",
                 kTexturesFile);
  }
  return newTextureData;
}

ZUPlatformCubeTextureData* ZRCreateCubeTexture(ZOTexture* inTexture, int32 inUsage, int32 inFormat)
{
  if (!gD3DDevice || !inTexture || inTexture->mWidth == 0)
    return nullptr;
  ZUD3DCubeTextureData* data = new ZUD3DCubeTextureData();
  // Cube faces are square, so the width alone gives the size. The pool follows mIsRenderTarget
  // while the usage follows inUsage; the two must agree, since Direct3D 9 accepts render-target
  // usage only in the default pool.
  ZR_CHECK_D3D(gD3DDevice->CreateCubeTexture(inTexture->mWidth, static_cast<UINT>(inTexture->mMipCount),
                                             GetD3DUsage(inUsage), GetD3DFormat(inFormat),
                                             inTexture->mIsRenderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
                                             &data->mD3DCubeTexture, nullptr),
               "gD3DDevice->CreateCubeTexture( inTexture->mWidth, inTexture->mMipCount, GetD3DUsage( inUsage ), "
               "GetD3DFormat( inFormat ), inTexture->mIsRenderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, "
               "&newTextureData->mD3DCubeTexture, NULL )",
               kTexturesFile);
  return data;
}

void ZRCopyFaceTextureToCubeFace(ZOCubeTexture* inCubeTexture, int32 inFaceIndex, ZO2DTexture* inFaceTexture)
{
  if (!inCubeTexture || !inFaceTexture || inFaceIndex < 0 || inFaceIndex > 5)
    return;
  // A missing flag only brings up the message, and the copy is still tried.
  if (!inFaceTexture->mUsedAsCubeTextureFace)
    ZFShowMessage(u"You didn't set mUsedAsCubeTextureFace on %ls even though you were warned.  We will now try to "
                  u"avoid crashing, but it probably won't work.",
                  inFaceTexture->GetFullPath().GetCString());
  ZFAssert(inFaceTexture->mWidth == inFaceTexture->mHeight);
  ZFAssert(inCubeTexture->mHeight == inFaceTexture->mHeight);
  ZFAssert(inCubeTexture->mMipCount == inFaceTexture->mMipCount);
  ZUPlatformTextureData* data = inCubeTexture->mPlatformTextureData;
  IDirect3DBaseTexture9* device = data ? data->GetDeviceTexture() : nullptr;
  if (!device || device->GetType() != D3DRTYPE_CUBETEXTURE)
    return;
  IDirect3DCubeTexture9* cube = static_cast<IDirect3DCubeTexture9*>(device);
  const int32 levels = static_cast<int32>(cube->GetLevelCount());
  // Bounded by both the engine's count and the device's, as the cube may have been created with
  // fewer levels than mMipCount says.
  for (int32 level = 0; level < inCubeTexture->mMipCount && level < levels; ++level)
  {
    // Cube level 0 takes the face's starting level: with mMipsStartingLevel 2, cube level 1 reads
    // record 3.
    const int32 element = inFaceTexture->mMipsStartingLevel + level;
    if (element < 0 || element >= inFaceTexture->mMips.GetLength())
      break;
    IDirect3DSurface9* cubeMapSurface = nullptr;
    ZR_CHECK_D3D(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(inFaceIndex), static_cast<UINT>(level),
                                         &cubeMapSurface),
                 "cubeTexture->GetCubeMapSurface( ( D3DCUBEMAP_FACES )inFaceIndex, curLev, &cubeMapSurface )",
                 kTexturesFile);
    if (!cubeMapSurface)
      break;
    D3DLOCKED_RECT lockRect = {};
    D3DSURFACE_DESC surfDesc = {};
    ZR_CHECK_D3D(cubeMapSurface->LockRect(&lockRect, nullptr, 0), "cubeMapSurface->LockRect( &lockRect, NULL, 0 )",
                 kTexturesFile);
    ZR_CHECK_D3D(cubeMapSurface->GetDesc(&surfDesc), "cubeMapSurface->GetDesc( &surfDesc )", kTexturesFile);
    if (lockRect.pBits)
    {
      // The target row size is computed from the cube's format and the source's from the face
      // record. The copy converts nothing, so the two formats must be equal for a correct picture.
      CopyRowsIntoLevel(static_cast<uint8*>(lockRect.pBits), lockRect.Pitch, inCubeTexture->mPixelFormat,
                        surfDesc.Width, surfDesc.Height, inFaceTexture->mMips[element]);
      ZR_CHECK_D3D(cubeMapSurface->UnlockRect(), "cubeMapSurface->UnlockRect()", kTexturesFile);
    }
    cubeMapSurface->Release();
  }
}

void ZRSetRenderTarget(int32 inRenderTargetIndex, ZOTexture* inTexture, int32 inFaceIndex)
{
  if (inTexture)
  {
    IDirect3DSurface9* renderTargetSurface = nullptr;
    IDirect3DBaseTexture9* device =
        inTexture->mPlatformTextureData ? inTexture->mPlatformTextureData->GetDeviceTexture() : nullptr;
    // The class is compared exactly, so an object of a derived class ends in the assertion below.
    // The comparison decides which cast of the device texture is valid.
    if (inTexture->mClass == ZO2DTexture::sClass)
    {
      if (device)
        ZR_CHECK_D3D(static_cast<IDirect3DTexture9*>(device)->GetSurfaceLevel(0, &renderTargetSurface),
                     "mD3DTexture->GetSurfaceLevel( 0, &renderTargetSurface )", kTexturesFile);
    }
    else if (inTexture->mClass == ZOCubeTexture::sClass)
    {
      if (device)
        ZR_CHECK_D3D(static_cast<IDirect3DCubeTexture9*>(device)->GetCubeMapSurface(
                         static_cast<D3DCUBEMAP_FACES>(inFaceIndex), 0, &renderTargetSurface),
                     "mD3DCubeTexture->GetCubeMapSurface( ( D3DCUBEMAP_FACES )inFaceIndex, 0, &renderTargetSurface )",
                     kTexturesFile);
    }
    else
    {
      ZFAssert(0);
    }
    if (renderTargetSurface)
    {
      ZR_CHECK_D3D(gD3DDevice->SetRenderTarget(static_cast<DWORD>(inRenderTargetIndex), renderTargetSurface),
                   "gD3DDevice->SetRenderTarget( inRenderTargetIndex, renderTargetSurface )", kTexturesFile);
      // The device holds its own reference to a bound target, so the one obtained above can go at
      // once.
      renderTargetSurface->Release();
      // The viewport follows the new target's full size, so a caller that wants a smaller area
      // must set it after this call.
      ZRSetViewport(ZCRect(0.0f, 0.0f, static_cast<float>(inTexture->mWidth), static_cast<float>(inTexture->mHeight)));
    }
  }
  else if (inRenderTargetIndex != 0)
  {
    // Any slot but 0 may be emptied with null.
    ZR_CHECK_D3D(gD3DDevice->SetRenderTarget(static_cast<DWORD>(inRenderTargetIndex), nullptr),
                 "gD3DDevice->SetRenderTarget( inRenderTargetIndex, NULL )", kTexturesFile);
  }
  else
  {
    // Direct3D 9 does not allow slot 0 to be null, so no texture means the back buffer, with the
    // viewport at screen size.
    ZR_CHECK_D3D(gD3DDevice->SetRenderTarget(0, gBackBuffer),
                 "gD3DDevice->SetRenderTarget( inRenderTargetIndex, gBackBuffer )", kTexturesFile);
    ZRSetViewport(ZCRect(0.0f, 0.0f, static_cast<float>(gScreenWidth), static_cast<float>(gScreenHeight)));
  }
  if (gZarnith && inRenderTargetIndex >= 0)
  {
    // The table grows to reach the slot, with zeroed entries between: a length of 1 and index 3
    // insert 3 entries, giving a length of 4.
    if (inRenderTargetIndex >= gZarnith->mRenderTargets.GetLength())
      gZarnith->mRenderTargets.InsertZeroed(gZarnith->mRenderTargets.GetLength(),
                                            inRenderTargetIndex + 1 - gZarnith->mRenderTargets.GetLength());
    // RenderTargetSurface looks up its source here, so this entry has to follow the device
    // binding. A null texture marks the back buffer or an empty slot.
    gZarnith->mRenderTargets[inRenderTargetIndex].mTexture = inTexture;
    gZarnith->mRenderTargets[inRenderTargetIndex].mFaceIndex = inFaceIndex;
  }
}

void ZRSetDepthStencilTexture(ZOTexture* inTexture, int32 inApply)
{
  // The passes' recorder sees the depth binding in order with the device's own calls.
  if (gFrameSeamRecorder)
    gFrameSeamRecorder(ZCFrameSeamCall{"SetDepthStencilTexture", {inApply, 0}, 1, inTexture});
  if (gZarnith)
    gZarnith->mDepthStencilBuffer = inTexture;
  // Without inApply the device keeps its present depth surface; the stored texture takes effect at
  // the next ZRSetDepthStencilEnabled with a nonzero argument.
  if (inApply)
    ZRSetDepthStencilEnabled(1);
}

void ZRSetDepthStencilEnabled(int32 inEnable)
{
  ZOTexture* texture = nullptr;
  if (gZarnith)
  {
    // The state is recorded before the device test, so it is kept even when there is no device to
    // bind to.
    gZarnith->mDepthStencilBufferIsEnabled = inEnable ? 1 : 0;
    texture = gZarnith->mDepthStencilBuffer;
  }
  if (!gD3DDevice)
    return;
  // Enabling with no stored texture means the back buffer's own depth surface. It is a shared
  // global, so no reference is taken or released here.
  if (inEnable && !texture)
  {
    ZR_CHECK_D3D(gD3DDevice->SetDepthStencilSurface(gBackBufferDepthSurface),
                 "gD3DDevice->SetDepthStencilSurface( gBackBufferDepthSurface )", kTexturesFile);
    return;
  }
  IDirect3DSurface9* depthSurface = nullptr;
  if (inEnable)
  {
    IDirect3DBaseTexture9* device =
        texture->mPlatformTextureData ? texture->mPlatformTextureData->GetDeviceTexture() : nullptr;
    if (device && device->GetType() == D3DRTYPE_TEXTURE)
      ZR_CHECK_D3D(static_cast<IDirect3DTexture9*>(device)->GetSurfaceLevel(0, &depthSurface),
                   "mD3DTexture->GetSurfaceLevel( 0, &depthSurface )", kTexturesFile);
  }
  // No surface was obtained if depth is being disabled, or if the stored texture has no 2D device
  // texture. Both cases unbind depth in the other branch.
  if (depthSurface)
  {
    ZR_CHECK_D3D(gD3DDevice->SetDepthStencilSurface(depthSurface),
                 "gD3DDevice->SetDepthStencilSurface( depthSurface )", kTexturesFile);
    depthSurface->Release();
  }
  else
  {
    ZR_CHECK_D3D(gD3DDevice->SetDepthStencilSurface(nullptr), "gD3DDevice->SetDepthStencilSurface( NULL )",
                 kTexturesFile);
  }
}
