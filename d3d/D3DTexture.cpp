// The device data classes of textures and the locked-level pool: read-back into mip records,
// PNG data of level 0, copies from render targets, and levels locked for streaming. Rows are
// always moved one at a time when the device's pitch differs from the packed row.
#include "d3d/D3DTextures.h"

#include "d3d/D3D.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "engine/core/Zarnith.h"
#include "engine/render/Textures.h"
#include "foundation/core/MemoryPool.h"
#include "foundation/io/ZarnithStream.h"

namespace
{
// Moves pixels between device textures and main memory, and from bound render targets into
// textures. A level is reached through its surface, and each surface obtained adds a reference
// that the code must release. Streaming takes three calls in order: ZRLockMip takes a record from
// the shared pool and locks the level, ReadFromStream fills it, and Unlock gives back the lock,
// the surface and the record. The render-target copies find their source in gZarnith's
// mRenderTargets, the table ZRSetRenderTarget fills.
constexpr const char* kTextureFile = "D3DTexture";

// The process-wide pool of locked levels: at most 32 at once.
ZUMemoryPool<ZUD3DLockedMip>& LockedMipPool()
{
  // Built on the first call and shared by ZRLockMip and Unlock, so a level that is never unlocked
  // keeps its slot.
  static ZUMemoryPool<ZUD3DLockedMip> sPool(32);
  return sPool;
}

// Level 0 of the device texture behind render target inIndex, or null.
IDirect3DSurface9* RenderTargetSurface(int32 inIndex)
{
  // A slot with a null mTexture, as after binding the back buffer, gives null, and so does a cube
  // texture, because the cast below holds only for D3DRTYPE_TEXTURE. The caller must release the
  // surface it gets.
  if (!gZarnith || inIndex < 0 || inIndex >= gZarnith->mRenderTargets.GetLength())
    return nullptr;
  ZOTexture* texture = gZarnith->mRenderTargets[inIndex].mTexture;
  ZUPlatformTextureData* data = texture ? texture->mPlatformTextureData : nullptr;
  IDirect3DBaseTexture9* device = data ? data->GetDeviceTexture() : nullptr;
  if (!device || device->GetType() != D3DRTYPE_TEXTURE)
    return nullptr;
  IDirect3DSurface9* surface = nullptr;
  ZR_CHECK_D3D(static_cast<IDirect3DTexture9*>(device)->GetSurfaceLevel(0, &surface),
               "renderTargetTexture->GetSurfaceLevel( 0, &srcSurface )", kTextureFile);
  return surface;
}

void CopySurface(IDirect3DSurface9* inDest, IDirect3DSurface9* inSource)
{
  // Null rectangles mean the whole surfaces. D3DX_FILTER_NONE does no scaling, so surfaces of
  // unequal size do not give a resized picture.
  ZR_CHECK_D3D(D3DXLoadSurfaceFromSurface(inDest, nullptr, nullptr, inSource, nullptr, nullptr, D3DX_FILTER_NONE, 0),
               "D3DXLoadSurfaceFromSurface( destSurface, NULL, NULL, srcSurface, NULL, NULL, D3DX_FILTER_NONE, 0 )",
               kTextureFile);
}
}  // namespace

// A data class without its own version leaves the array as it was passed in.
void ZUPlatformTextureData::SaveToPNGInMemory(ZUArray<uint8>&)
{
}

void ZUPlatformTextureData::ReadBackMips(ZUArray<ZCMipData>&)
{
}

ZUD3D2DTextureData::~ZUD3D2DTextureData()
{
  if (mD3DTexture)
    mD3DTexture->Release();
}

ZUD3DCubeTextureData::~ZUD3DCubeTextureData()
{
  if (mD3DCubeTexture)
    mD3DCubeTexture->Release();
}

void ZUD3D2DTextureData::SaveToPNGInMemory(ZUArray<uint8>& ioBytes)
{
  ID3DXBuffer* buffer = nullptr;
  ZR_CHECK_D3D(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_PNG, mD3DTexture, nullptr),
               "D3DXSaveTextureToFileInMemory( &buffer, D3DXIFF_PNG, mD3DTexture, NULL )", kTextureFile);
  // With no buffer the old contents of ioBytes stay; past this point they are replaced.
  if (!buffer)
    return;
  const int32 size = static_cast<int32>(buffer->GetBufferSize());
  ioBytes.Clear(size);
  ioBytes.SetLength(size);
  if (size > 0)
    ZFMemCopy(ioBytes.GetBasePtr(), buffer->GetBufferPointer(), static_cast<size_t>(size));
  buffer->Release();
}

void ZUD3D2DTextureData::ReadBackMips(ZUArray<ZCMipData>& ioMips)
{
  // Without a device texture the count is 0, and the caller gets an empty array.
  const int32 levels = mD3DTexture ? static_cast<int32>(mD3DTexture->GetLevelCount()) : 0;
  ioMips.Clear(levels);
  for (int32 curLev = 0; curLev < levels; ++curLev)
  {
    IDirect3DSurface9* curSurf = nullptr;
    ZR_CHECK_D3D(mD3DTexture->GetSurfaceLevel(static_cast<UINT>(curLev), &curSurf),
                 "mD3DTexture->GetSurfaceLevel( curLev, &curSurf )", kTextureFile);
    if (!curSurf)
      return;
    D3DSURFACE_DESC surfDesc = {};
    ZR_CHECK_D3D(curSurf->GetDesc(&surfDesc), "curSurf->GetDesc( &surfDesc )", kTextureFile);
    const int32 format = ZRGetFormatFromD3DFormat(surfDesc.Format);
    uint64 rowBytes = 0;
    uint32 rows = 0;
    // Stopping here keeps the levels read so far. The surface must be released first, as the
    // release at the loop's end is not reached.
    if (format < 0 || !ZRGetMipLayout(format, surfDesc.Width, surfDesc.Height, rowBytes, rows))
    {
      curSurf->Release();
      return;
    }
    ioMips.InsertZeroed(ioMips.GetLength(), 1);
    ZCMipData& mip = ioMips.GetLast();
    mip.mWidth = surfDesc.Width;
    mip.mHeight = surfDesc.Height;
    mip.mFormat = format;
    D3DLOCKED_RECT lockRect = {};
    ZR_CHECK_D3D(curSurf->LockRect(&lockRect, nullptr, D3DLOCK_READONLY),
                 "curSurf->LockRect( &lockRect, NULL, D3DLOCK_READONLY )", kTextureFile);
    // This is the device's pitch, while mTexData is packed: its rows lie rowBytes apart.
    mip.mPitch = lockRect.Pitch;
    if (lockRect.pBits)
    {
      mip.mTexData.Clear(static_cast<int32>(rowBytes * rows));
      mip.mTexData.SetLength(static_cast<int32>(rowBytes * rows));
      const uint8* from = static_cast<const uint8*>(lockRect.pBits);
      // With rowBytes 400 and a pitch of 512, row 2 is read at offset 1024 and stored at 800.
      for (uint32 row = 0; row < rows; ++row)
        ZFMemCopy(mip.mTexData.GetBasePtr() + row * rowBytes, from + static_cast<size_t>(row) * lockRect.Pitch,
                  static_cast<size_t>(rowBytes));
      ZR_CHECK_D3D(curSurf->UnlockRect(), "curSurf->UnlockRect()", kTextureFile);
    }
    curSurf->Release();
  }
}

void ZUD3D2DTextureData::CopyFromRenderTarget(int32 inRenderTargetIndex, int32)
{
  IDirect3DSurface9* srcSurface = RenderTargetSurface(inRenderTargetIndex);
  // Either side may be missing, so a source surface already obtained is released before leaving.
  if (!srcSurface || !mD3DTexture)
  {
    if (srcSurface)
      srcSurface->Release();
    return;
  }
  IDirect3DSurface9* destSurface = nullptr;
  ZR_CHECK_D3D(mD3DTexture->GetSurfaceLevel(0, &destSurface), "mD3DTexture->GetSurfaceLevel( 0, &destSurface )",
               kTextureFile);
  if (destSurface)
  {
    CopySurface(destSurface, srcSurface);
    destSurface->Release();
  }
  srcSurface->Release();
}

void ZUD3DCubeTextureData::CopyFromRenderTarget(int32 inRenderTargetIndex, int32 inFaceIndex)
{
  IDirect3DSurface9* srcSurface = RenderTargetSurface(inRenderTargetIndex);
  // Faces run from 0 to 5, the range of D3DCUBEMAP_FACES; the check comes before the cast below.
  if (!srcSurface || !mD3DCubeTexture || inFaceIndex < 0 || inFaceIndex > 5)
  {
    if (srcSurface)
      srcSurface->Release();
    return;
  }
  IDirect3DSurface9* destSurface = nullptr;
  ZR_CHECK_D3D(mD3DCubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(inFaceIndex), 0, &destSurface),
               "mD3DCubeTexture->GetCubeMapSurface( ( D3DCUBEMAP_FACES )inFaceIndex, 0, &destSurface )",
               kTextureFile);
  if (destSurface)
  {
    CopySurface(destSurface, srcSurface);
    destSurface->Release();
  }
  srcSurface->Release();
}

ZUPlatformLockedMip* ZRLockMip(ZUPlatformTextureData* inData, int32 inMipLevel, ZOTexture* inTexture)
{
  IDirect3DBaseTexture9* device = inData ? inData->GetDeviceTexture() : nullptr;
  if (!device || device->GetType() != D3DRTYPE_TEXTURE || inMipLevel < 0 ||
      static_cast<DWORD>(inMipLevel) >= device->GetLevelCount())
    return nullptr;
  ZUD3DLockedMip* pfm = LockedMipPool().Allocate();
  if (!pfm)
    return nullptr;
  ZR_CHECK_D3D(static_cast<IDirect3DTexture9*>(device)->GetSurfaceLevel(static_cast<UINT>(inMipLevel), &pfm->mSurface),
               "mD3DTexture->GetSurfaceLevel( inMipLevel, &pfm->mSurface )", kTextureFile);
  D3DSURFACE_DESC surfDesc = {};
  D3DLOCKED_RECT lockRect = {};
  if (pfm->mSurface)
  {
    ZR_CHECK_D3D(pfm->mSurface->GetDesc(&surfDesc), "pfm->mSurface->GetDesc( &surfDesc )", kTextureFile);
    ZR_CHECK_D3D(pfm->mSurface->LockRect(&lockRect, nullptr, 0), "pfm->mSurface->LockRect( &lockRect, NULL, 0 )",
                 kTextureFile);
  }
  // If the surface or its lock is missing, lockRect is still zeroed and mBits is null. The record
  // is returned all the same, so the caller must still call Unlock to free its slot.
  pfm->mBits = static_cast<uint8*>(lockRect.pBits);
  pfm->mPitch = lockRect.Pitch;
  pfm->mWidth = surfDesc.Width;
  pfm->mHeight = surfDesc.Height;
  // Taken from the texture object, not from surfDesc, so mPixelFormat must match the device level
  // before the call; ReadFromStream computes its row size from it.
  pfm->mFormat = inTexture ? inTexture->mPixelFormat : 0;
  pfm->mLevel = inMipLevel;
  return pfm;
}

void ZUD3DLockedMip::ReadFromStream(ZUStream* inStream, uint32 inByteCount)
{
  uint64 rowBytes = 0;
  uint32 rows = 0;
  const uint32 start = inStream->GetHeadPos();
  if (mBits && ZRGetMipLayout(mFormat, mWidth, mHeight, rowBytes, rows) &&
      inStream->CheckRead(inByteCount, u"mip level"))
  {
    // Never more than the level holds, whatever the stream says.
    const uint64 levelBytes = rowBytes * rows;
    // Without padding between rows the level is one block and a single read fills it, even when
    // the last row is incomplete.
    if (static_cast<uint64>(mPitch) == rowBytes)
    {
      inStream->SerializeBytes(mBits, static_cast<uint32>(inByteCount < levelBytes ? inByteCount : levelBytes));
    }
    else
    {
      // Only whole rows are read here. With rowBytes 400 and inByteCount 1000, two rows are filled
      // and the last 200 bytes are left out.
      const uint32 fullRows = rowBytes ? static_cast<uint32>(inByteCount / rowBytes) : 0;
      for (uint32 row = 0; row < rows && row < fullRows; ++row)
        inStream->SerializeBytes(mBits + static_cast<size_t>(row) * mPitch, static_cast<uint32>(rowBytes));
    }
  }
  // The head ends inByteCount past the start however much was copied, so data after this level is
  // read from the right place.
  inStream->SetHeadPos(start + inByteCount);
}

void ZUD3DLockedMip::Unlock()
{
  if (mSurface)
  {
    // Null bits mean no lock was obtained, so there is nothing to unlock, but the surface
    // reference still has to go.
    if (mBits)
      ZR_CHECK_D3D(mSurface->UnlockRect(), "mSurface->UnlockRect()", kTextureFile);
    mSurface->Release();
  }
  mSurface = nullptr;
  mBits = nullptr;
  // The record goes back to the pool here, so the caller must not use its pointer afterwards.
  LockedMipPool().Free(this);
}
