// The texture back end: device textures behind the engine's texture objects (Textures.h). Files
// and memory images through the D3DX loader, textures from stored mip levels, empty and
// render-target textures with their multisampled companions, cube textures, locked levels for
// streaming, read-back into mip records, PNG data, render-target and depth binding, copies.
// A failing checked call goes to ZRReportD3DFailure, which stops the program.
#pragma once

#include "d3d/standin/D3D9StandIn.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

class ZOTexture;
class ZO2DTexture;
class ZOCubeTexture;
class ZUStream;
struct ZCMipData;

// The device data a texture object owns (mPlatformTextureData).
class ZUPlatformTextureData
{
public:
  virtual ~ZUPlatformTextureData() = default;
  // 2D only: inBytes becomes a PNG file of level 0 (a PNG holds one picture).
  virtual void SaveToPNGInMemory(ZUArray<uint8>& ioBytes);
  // 2D only: one record per device level, packed by the mip row rule.
  virtual void ReadBackMips(ZUArray<ZCMipData>& ioMips);
  virtual IDirect3DBaseTexture9* GetDeviceTexture() = 0;
  virtual void CopyFromRenderTarget(int32 inRenderTargetIndex, int32 inFaceIndex) = 0;
  // Nothing on this platform.
  virtual void Unused() {}
};

class ZUPlatform2DTextureData : public ZUPlatformTextureData
{
};
class ZUPlatformCubeTextureData : public ZUPlatformTextureData
{
};

class ZUD3D2DTextureData : public ZUPlatform2DTextureData
{
public:
  ~ZUD3D2DTextureData() override;
  void SaveToPNGInMemory(ZUArray<uint8>& ioBytes) override;
  void ReadBackMips(ZUArray<ZCMipData>& ioMips) override;
  IDirect3DBaseTexture9* GetDeviceTexture() override { return mD3DTexture; }
  void CopyFromRenderTarget(int32 inRenderTargetIndex, int32 inFaceIndex) override;

  IDirect3DTexture9* mD3DTexture = nullptr;
};

class ZUD3DCubeTextureData : public ZUPlatformCubeTextureData
{
public:
  ~ZUD3DCubeTextureData() override;
  IDirect3DBaseTexture9* GetDeviceTexture() override { return mD3DCubeTexture; }
  void CopyFromRenderTarget(int32 inRenderTargetIndex, int32 inFaceIndex) override;

  IDirect3DCubeTexture9* mD3DCubeTexture = nullptr;
};

// One locked device level.
class ZUPlatformLockedMip
{
public:
  virtual ~ZUPlatformLockedMip() = default;
  // Reads the level's rows (inByteCount bytes, packed) from the stream.
  virtual void ReadFromStream(ZUStream* inStream, uint32 inByteCount) = 0;
  virtual void Unlock() = 0;
};

class ZUD3DLockedMip : public ZUPlatformLockedMip
{
public:
  void ReadFromStream(ZUStream* inStream, uint32 inByteCount) override;
  void Unlock() override;

  uint8* mBits = nullptr;
  int32 mPitch = 0;
  uint32 mWidth = 0;
  uint32 mHeight = 0;
  int32 mFormat = 0;
  int32 mLevel = 0;
  IDirect3DSurface9* mSurface = nullptr;
};

// Engine format to device format (asserts "inFormat < numD3DFormats").
D3DFORMAT GetD3DFormat(int32 inFormat);
// Engine usage to device usage.
DWORD GetD3DUsage(int32 inUsage);
// Device format to engine format; any other stops with "Trying to use an unsupported format! ".
int32 ZRGetFormatFromD3DFormat(D3DFORMAT inFormat);

ZUPlatform2DTextureData* ZRCreateTextureFromFile(const ZChar* inFilePath, int32 inMipCount, uint32* outWidth,
                                                 uint32* outHeight);
ZUPlatform2DTextureData* ZRCreateTextureFromFileInMemory(const uint8* inRawTextureData, uint32 inDataSize,
                                                         int32 inFormat, int32* ioMipLevels, uint32 inWidth,
                                                         uint32 inHeight);
ZUPlatform2DTextureData* ZRCreateTextureFromMips(ZUArray<ZCMipData>& inMips, ZO2DTexture* inTexture);
ZUPlatform2DTextureData* ZRCreateTexture(ZOTexture* inTexture, int32 inUsage, int32 inFormat);
ZUPlatformCubeTextureData* ZRCreateCubeTexture(ZOTexture* inTexture, int32 inUsage, int32 inFormat);
void ZRCopyFaceTextureToCubeFace(ZOCubeTexture* inCubeTexture, int32 inFaceIndex, ZO2DTexture* inFaceTexture);
// Null when the level cannot be locked (no 2D device texture, or the level is past its chain).
ZUPlatformLockedMip* ZRLockMip(ZUPlatformTextureData* inData, int32 inMipLevel, ZOTexture* inTexture);

// Binds level 0 of a 2D texture or a cube face (exact classes) as render target inIndex with a
// viewport over it; null unbinds (index 0: the back buffer, full screen). The engine object's
// mRenderTargets records the binding.
void ZRSetRenderTarget(int32 inRenderTargetIndex, ZOTexture* inTexture, int32 inFaceIndex);

// Keeps inTexture (null: the back buffer's own depth surface) as the engine object's depth
// buffer, mDepthStencilBuffer; inApply binds it at once through ZRSetDepthStencilEnabled (1).
void ZRSetDepthStencilTexture(ZOTexture* inTexture, int32 inApply);
// Binds level 0 of the kept depth texture, or the back buffer's depth surface without one;
// 0 binds none. mDepthStencilBufferIsEnabled keeps the switch. A kept texture that has no 2D
// device texture (not made yet, or released for a reset) binds none rather than another buffer.
void ZRSetDepthStencilEnabled(int32 inEnable);

// The device's maximum anisotropy (from its capabilities when it is made).
extern uint32 gMaxAnisotropy;
