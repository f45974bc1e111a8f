// Textures: the reflected texture objects (2D, film strip, cube), their formats and mip records,
// and the logic side of loading, importing, recompressing and mip skipping. Every device step
// goes through the texture back end (d3d/D3DTextures.h); this side never touches the device.
//
// A 2D texture keeps its pixels twice: the imported file (mRawTextureData, PNG once converted),
// which only the editor keeps after loading, and the ready-to-upload mip chain (mMips), which
// becomes the device texture. Stored formats and level sizes come from containers and are
// checked before any of them reaches the device (IsMipChainSound).
#pragma once

#include "engine/render/PlatformRenderObject.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZUPlatformTextureData;
class ZUStream;

// Engine pixel formats (mPixelFormat, ZCMipData::mFormat).
enum EPixelFormat : int32
{
  EPF_A8R8G8B8 = 0,
  EPF_D24S8 = 1,
  EPF_A16B16G16R16F = 2,
  EPF_X8R8G8B8 = 3,
  EPF_G16R16F = 4,
  EPF_R32F = 5,
  EPF_DXT5 = 6,
  EPF_DXT1 = 7,
  EPF_A32B32G32R32F = 8,
  EPF_Unknown = 9,
  EPF_G16R16 = 10,
};
constexpr int32 numD3DFormats = 11;

enum ETextureCompressionType : int32
{
  ETCT_None = 0,
  ETCT_DXT5 = 1,
  ETCT_DXT1 = 2,
  ETCT_Max = 0x7fffffff,
};

enum ETextureFilterType : int32
{
  ETFT_None = 0,
  ETFT_Point = 1,
  ETFT_Linear = 2,
  ETFT_Anisotropic = 3,
};

enum ETextureAddressing : int32
{
  ETA_Wrap = 0,
  ETA_Mirror = 1,
  ETA_Clamp = 2,
};

enum EZRTextureUsage : int32
{
  EZRTU_None = 0,
  EZRTU_AutoGenMips = 1,
  EZRTU_DepthStencil = 2,
  EZRTU_RenderTarget = 3,
  EZRTU_LockableForReading = 4,
};

// Bytes per pixel of a format (DXT5 1, DXT1 0; 4 for 11, 0 above).
int32 ZRGetBytesPerPixel(int32 inFormat);
// The mip row rule: packed bytes of one row and the row count of a level (DXT formats in rows
// of 4x4 blocks, height / 4 block rows and at least 1). False for a format outside 0-10.
bool ZRGetMipLayout(int32 inFormat, uint32 inWidth, uint32 inHeight, uint64& outRowBytes, uint32& outRowCount);
// The pixel format a compression selects; inCurrent for ETCT_Max and unknown values.
int32 ZRGetFormatForCompression(int32 inCompressionType, int32 inCurrent);

// The largest level edge a stored or imported texture may have (as images are bounded).
constexpr uint32 kMaxTextureDimension = 8192;

// Set for the whole "buildshaders" run: no device texture is made then.
extern int32 gIsBuildingShaders;

#define ZCMIPDATA_MEMBERS(X)                     \
  X(Member, int32, mFormat, ZREFL_PRIM(Int), 0x0)   \
  X(Member, uint32, mWidth, ZREFL_PRIM(UInt), 0x0)  \
  X(Member, uint32, mHeight, ZREFL_PRIM(UInt), 0x0) \
  X(Member, int32, mPitch, ZREFL_PRIM(Int), 0x0)    \
  X(Member, ZUArray<uint8>, mTexData, ZREFL_PRIM(Byte), 0x0)

// One mip level, its rows packed by the mip row rule.
struct ZCMipData
{
  ZREFL_DECLARE_MEMBERS(ZCMIPDATA_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCMipData)
};

#define ZOTEXTURE_MEMBERS(X)                                                            \
  X(Member, ZUPlatformTextureData*, mPlatformTextureData, ZREFL_PRIM(PtrMirror), 0x1)      \
  X(Member, int32, mCompressionType, ZREFL_PRIM(Int), 0x0)                                 \
  X(Member, int32, mFilterType, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, int32, mUAddressing, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, int32, mVAddressing, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, uint32, mAnisotropicLevel, ZREFL_PRIM(UInt), 0x0)                              \
  X(Member, int32, mIsRenderTarget, ZREFL_PRIM(Bool), 0x0)                                 \
  X(Member, int32, mIsLockableForReading, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, int32, mPixelFormat, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, uint32, mWidth, ZREFL_PRIM(UInt), 0x0)                                         \
  X(Member, uint32, mHeight, ZREFL_PRIM(UInt), 0x0)                                        \
  X(Member, int32, mMipCount, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, int32, mEditorBlendMode, ZREFL_PRIM(Int), 0x0)                                 \
  X(Member, int32, mSize, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, int32, mSamplerStateCache, ZREFL_PRIM(Int), 0x0)

class ZOTexture : public ZOPlatformRenderObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTEXTURE_MEMBERS)

  ~ZOTexture() override;
  void Delete() override;
  void OnMemberVarChanged(const ZChar* inPath) override;
  void PostLoad() override;
  void PostCreate() override;

  // The packed sampler state word of the current members.
  int32 ComputeSamplerStateWord() const;
  void UpdateSamplerStateCache() { mSamplerStateCache = ComputeSamplerStateWord(); }
  // Deletes the device texture (when there is one).
  void DeletePlatformTextureData();

  ZREFL_REFLECTED_CLASS(ZOTexture)
};

#define ZO2DTEXTURE_MEMBERS(X)                                                 \
  X(Member, int32, mImportTime, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, ZUString, mImportedFileName, ZREFL_PRIM(String), 0x0)                 \
  X(Member, int32, mUsedAsCubeTextureFace, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, int32, mShouldAlwaysBeHighQuality, ZREFL_PRIM(Bool), 0x0)             \
  X(Member, ZUArray<uint8>, mRawTextureData, ZREFL_PRIM(Byte), 0x0)               \
  X(Member, ZUArray<ZCMipData>, mMips, ZREFL_RECORD(ZCMipData), 0x0)              \
  X(Member, int32, mMipsStartingLevel, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, int32, mSamplesCount, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, int32, mIsRawTexturePNG, ZREFL_PRIM(Bool), 0x0)

class ZO2DTexture : public ZOTexture
{
public:
  ZREFL_DECLARE_MEMBERS(ZO2DTEXTURE_MEMBERS)

  void Serialize(ZUStream* inStream) override;
  void OnMemberVarChanged(const ZChar* inPath) override;
  void ReleaseCachedData() override;
  void PostLoad() override;
  void CreatePlatformResources() override;
  void ReleasePlatformResources() override;
  virtual void RecreatePlatformResources(bool inSaveRawAsPNG);

  void CaptureMipsFromDevice(bool inSaveRawAsPNG);
  void ConvertRawDataToPNG();
  void ChooseMipsStartingLevel();
  void SetCompressionType(int32 inCompressionType);
  // "<name> (<class>) <w>x<h>, <compression>, <n>KB": the editor's caption of the texture.
  ZUString GetEditorCaption();
  // Every stored level has a known format, a bounded size and exactly the bytes the row rule
  // gives (or none while they sit in the device). Logs the first fault with the texture's path.
  bool IsMipChainSound();

  ZREFL_REFLECTED_CLASS(ZO2DTexture)
};

#define ZO2DTEXTUREFILMSTRIP_MEMBERS(X)            \
  X(Member, int32, mFrameCount, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZCVector2, mFrameDimensions, ZREFL_RECORD(ZCVector2), 0x0)

// Frames side by side in one texture; read by the film-strip material parameter.
class ZO2DTextureFilmStrip : public ZO2DTexture
{
public:
  ZREFL_DECLARE_MEMBERS(ZO2DTEXTUREFILMSTRIP_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZO2DTextureFilmStrip)
};

#define ZOCUBETEXTURE_MEMBERS(X) X(Member, ZO2DTexture*[6], mFaces, ZREFL_CLASS(ZO2DTexture), 0x0)

// Six 2D faces (+X, -X, +Y, -Y, +Z, -Z) copied level by level into one device cube.
class ZOCubeTexture : public ZOTexture
{
public:
  ZREFL_DECLARE_MEMBERS(ZOCUBETEXTURE_MEMBERS)

  void OnMemberVarChanged(const ZChar* inPath) override;
  void PostLoad() override;
  void CreatePlatformResources() override;
  void ReleasePlatformResources() override;
  virtual void RecreatePlatformResources();
  void FillFacesFromTextures();

  ZREFL_REFLECTED_CLASS(ZOCubeTexture)
};

#define ZCSPRITESHEETENTRY_MEMBERS(X)                   \
  X(Member, ZUString, mSpriteName, ZREFL_PRIM(String), 0x0) \
  X(Member, int32, mTextureIndex, ZREFL_PRIM(Int), 0x0)     \
  X(Member, float, mU, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mV, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mUL, ZREFL_PRIM(Float), 0x0)             \
  X(Member, float, mVL, ZREFL_PRIM(Float), 0x0)             \
  X(Member, int32, mWidth, ZREFL_PRIM(Int), 0x0)            \
  X(Member, int32, mHeight, ZREFL_PRIM(Int), 0x0)

struct ZCSpriteSheetEntry
{
  ZREFL_DECLARE_MEMBERS(ZCSPRITESHEETENTRY_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCSpriteSheetEntry)
};

#define ZOSPRITESHEET_MEMBERS(X)                                              \
  X(Member, ZUArray<ZOTexture*>, mTextures, ZREFL_CLASS(ZOTexture), 0x0)         \
  X(Member, ZUArray<ZCSpriteSheetEntry>, mSpriteEntries, ZREFL_RECORD(ZCSpriteSheetEntry), 0x0)

// Named rectangles of textures; data only until sprites draw from it.
class ZOSpriteSheet : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSPRITESHEET_MEMBERS)
  ~ZOSpriteSheet() override;
  ZREFL_REFLECTED_CLASS(ZOSpriteSheet)
};

// Imports an image file as a new texture at inObjectPath (null: the file's name without folder
// and extension); inMipCount 0 asks for a full chain. Null on failure.
ZO2DTexture* ZFImport2DTexture(const ZChar* inFilePath, int32 inMipCount, const ZChar* inObjectPath);

// Reads one stored mip record of level inLevel while inTexture loads: into the device level when
// the texture already has device data, else into the record's mTexData.
void ZFSerializeMipData(ZCMipData& ioMip, ZUStream* inStream, int32 inLevel, ZO2DTexture* inTexture);

// The window manager's answer whether textures wait for the device instead of being made
// while their container is read; set by the window manager (null: they wait).
extern bool (*gDefersTextureCreationHook)();

// Sets the caption of every user-interface element that shows the texture as its background;
// start-up installs the user interface's ZFSetTextureCaptionOnElements (null: none).
extern void (*gSetTextureCaptionHook)(ZOTexture* inTexture, const ZUString& inCaption);

// A start-up picture from an image file: a transient texture holding the device texture, or
// null (always null without a device).
ZO2DTexture* ZFLoadStartupTexture(const ZChar* inPath);
