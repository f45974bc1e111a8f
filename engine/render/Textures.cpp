// Textures (see Textures.h): the sampler state word, the 2D texture's load, import,
// recompression and mip skipping, and the cube texture's rules that keep it consistent with
// its six faces.
//
// Stored form: the generic record of the object's members, mMips included. Outside the editor
// mMips is read after every other member, wherever it was stored, so that its levels can go
// straight into a device texture whose size and format those members give.
#include "engine/render/Textures.h"

#include "d3d/D3D.h"
#include "d3d/D3DTextures.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "engine/render/DisplaySettings.h"

// Loads, checks, creates and recompresses 2D textures and cube textures, and keeps their sampler
// state word current. Outside the editor ZO2DTexture::Serialize puts mip levels either straight
// into a device texture or into mMips. PostLoad then calls CreatePlatformResources, which does
// nothing if a device texture exists and otherwise builds one from the mips, from the size alone
// or from the raw image. Editing and import go the other way: the raw image is loaded in the
// wanted format and CaptureMipsFromDevice copies the levels back into mMips. A cube texture
// finishes its faces first, then copies in those whose format, size and level count match.
ZREFL_DEFINE_RECORD(ZCMipData, ZCMIPDATA_MEMBERS)
ZREFL_DEFINE_CLASS(ZOTexture, ZOTEXTURE_MEMBERS)
ZREFL_DEFINE_CLASS(ZO2DTexture, ZO2DTEXTURE_MEMBERS)
ZREFL_DEFINE_CLASS(ZO2DTextureFilmStrip, ZO2DTEXTUREFILMSTRIP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOCubeTexture, ZOCUBETEXTURE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSpriteSheetEntry, ZCSPRITESHEETENTRY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSpriteSheet, ZOSPRITESHEET_MEMBERS)

int32 gIsBuildingShaders = 0;
// Without a hook, ZO2DTexture::Serialize does not create device textures while reading, and the
// levels go to mTexData instead.
bool (*gDefersTextureCreationHook)() = nullptr;
void (*gSetTextureCaptionHook)(ZOTexture* inTexture, const ZUString& inCaption) = nullptr;

namespace
{
bool IsDXTCompression(int32 inCompressionType)
{
  // Both formats store blocks of 4 x 4 pixels, which is why ChooseMipsStartingLevel treats them
  // apart.
  return inCompressionType == ETCT_DXT5 || inCompressionType == ETCT_DXT1;
}

bool IsPowerOfTwo(uint32 inValue)
{
  // Subtracting 1 flips the lowest set bit and the bits below it, so the result is 0 if no higher
  // bit is set: 64 & 63 is 0, while 96 & 95 is 64. Zero passes as well.
  return (inValue & (inValue - 1)) == 0;
}

const ZChar* CompressionLabel(int32 inCompressionType)
{
  switch (inCompressionType)
  {
    case ETCT_None:
      return u"No Compression";
    case ETCT_DXT5:
      return u"DXT5";
    case ETCT_DXT1:
      return u"DXT1";
    case ETCT_Max:
      return u"Max Compression";
    default:
      return u"";
  }
}

bool IsMember(const ZCMemberVar* inMember, const ZChar* inName)
{
  // A null member matches no name, so callers can pass on what ReadMemberVarHeader returned
  // without a test of their own.
  return inMember && inMember->mID == ZUID(inName);
}

// Skips one stored member by its size; false (stream marked corrupt) when the size is unsound.
bool SkipMember(ZUStream* inStream)
{
  const uint32 start = inStream->GetHeadPos();
  if (!inStream->CheckRead(4, u"member size"))
    return false;
  int32 size = 0;
  inStream->SerializeInt(size);
  // The stored size counts its own 4 bytes, so less than 4 would move the stream backwards or
  // leave it inside the size. The sum is made in 64 bits so that a huge size cannot wrap past the
  // limit check.
  if (size < 4 || static_cast<uint64>(start) + static_cast<uint32>(size) > inStream->GetReadLimit())
  {
    inStream->SetCorrupt(u"member size");
    return false;
  }
  // Moves from the start of the size field: with start 100 and size 24 the next member begins at
  // 124.
  inStream->SetHeadPos(start + static_cast<uint32>(size));
  return true;
}

// Members the generic reader may read (never the object model's own or unstorable kinds).
bool IsStorable(const ZCMemberVar* inMember)
{
  // A false result makes the callers step over the member by its stored size, so a kind that
  // cannot be read does not upset the members behind it.
  return inMember && inMember->mDataType && !inMember->IsAnyFlags(0x1) &&
         (inMember->mDataType->mPrimitiveDataType < ZODataType::EPDT_FunctionTable ||
          inMember->mDataType->mPrimitiveDataType > ZODataType::EPDT_Map);
}
}  // namespace

int32 ZRGetBytesPerPixel(int32 inFormat)
{
  static constexpr int32 kBytes[] = {4, 4, 8, 4, 4, 4, 1, 0, 16, 0, 4, 4};
  // The bound follows the 12 entries of the table. A new format needs an entry and a new bound, or
  // it counts as 0 bytes.
  if (inFormat < 0 || inFormat > 11)
    return 0;
  return kBytes[inFormat];
}

bool ZRGetMipLayout(int32 inFormat, uint32 inWidth, uint32 inHeight, uint64& outRowBytes, uint32& outRowCount)
{
  if (inFormat < 0 || inFormat >= numD3DFormats)
    return false;
  if (inFormat == EPF_DXT5 || inFormat == EPF_DXT1)
  {
    // The width is rounded up to whole blocks of 4 pixels. A 256 x 256 DXT5 level has 64 blocks of
    // 16 bytes, so 1024 bytes per row and 64 rows. A DXT1 level 2 pixels wide still takes one
    // block of 8 bytes.
    outRowBytes = ((static_cast<uint64>(inWidth) + 3) / 4) * (inFormat == EPF_DXT5 ? 16u : 8u);
    // Levels lower than 4 pixels still hold one row of blocks, so the count must not drop to 0.
    outRowCount = inHeight / 4 < 1 ? 1 : inHeight / 4;
    return true;
  }
  outRowBytes = static_cast<uint64>(inWidth) * static_cast<uint64>(ZRGetBytesPerPixel(inFormat));
  outRowCount = inHeight;
  return true;
}

int32 ZRGetFormatForCompression(int32 inCompressionType, int32 inCurrent)
{
  switch (inCompressionType)
  {
    case ETCT_None:
      return EPF_A8R8G8B8;
    case ETCT_DXT5:
      return EPF_DXT5;
    case ETCT_DXT1:
      return EPF_DXT1;
    default:
      // Any other type, ETCT_Max among them, names no format of its own and keeps the current one.
      return inCurrent;
  }
}

// ---------------------------------------------------------------------------------------------
// ZOTexture
// ---------------------------------------------------------------------------------------------

ZOTexture::~ZOTexture()
{
  delete mPlatformTextureData;
  mPlatformTextureData = nullptr;
}

void ZOTexture::DeletePlatformTextureData()
{
  delete mPlatformTextureData;
  mPlatformTextureData = nullptr;
}

void ZOTexture::Delete()
{
  // The device texture goes before the base class is told to delete the object.
  DeletePlatformTextureData();
  ZOPlatformRenderObject::Delete();
}

int32 ZOTexture::ComputeSamplerStateWord() const
{
  // Packs the filter into bits 0 to 1, the anisotropic level into bits 2 to 5, U addressing into
  // bits 6 to 8 and V addressing from bit 9 up. With V 1, U 1, level 4 and filter 1 this is ((9 *
  // 16 | 4) * 4) | 1 = 593. A level above 15 or a U value above 7 would spill into the
  // neighbouring field.
  return static_cast<int32>(
      ((((static_cast<uint32>(mVAddressing) * 8) | static_cast<uint32>(mUAddressing)) * 16 | mAnisotropicLevel) * 4) |
      static_cast<uint32>(mFilterType));
}

void ZOTexture::OnMemberVarChanged(const ZChar* inPath)
{
  UpdateSamplerStateCache();
  ZOPlatformRenderObject::OnMemberVarChanged(inPath);
}

void ZOTexture::PostLoad()
{
  // -1 marks a word that has not been computed; a stored word is kept as loaded.
  if (mSamplerStateCache == -1)
    UpdateSamplerStateCache();
  ZOPlatformRenderObject::PostLoad();
}

void ZOTexture::PostCreate()
{
  mEditorBlendMode = 0;
  mFilterType = ETFT_Linear;
  ZOPlatformRenderObject::PostCreate();
}

// ---------------------------------------------------------------------------------------------
// ZO2DTexture
// ---------------------------------------------------------------------------------------------

void ZFSerializeMipData(ZCMipData& ioMip, ZUStream* inStream, int32 inLevel, ZO2DTexture* inTexture)
{
  if (!inStream->CheckRead(4, u"member count"))
    return;
  int32 count = 0;
  inStream->SerializeInt(count);
  for (int32 i = 0; i < count; ++i)
  {
    // The stored count is not trusted on its own: reading stops at the read limit, so a huge count
    // cannot keep the loop running.
    if (inStream->GetHeadPos() >= inStream->GetReadLimit() || inStream->IsCorrupt())
      break;
    ZCMemberVar* member = inStream->ReadMemberVarHeader(ZCMipData::sRecord, 0, ZCMipData::sRecord);
    if (inStream->IsCorrupt())
      break;
    // Members other than the texel data are read by the generic reader or stepped over. The texel
    // data is handled here because it may go to the device.
    if (!IsMember(member, u"mTexData"))
    {
      if (IsStorable(member))
        member->Serialize(inStream, &ioMip, nullptr);
      else if (!SkipMember(inStream))
        break;
      continue;
    }
    const uint32 start = inStream->GetHeadPos();
    if (!inStream->CheckRead(8, u"mip data"))
      break;
    int32 size = 0;
    int32 bytes = 0;
    inStream->SerializeInt(size);
    inStream->SerializeInt(bytes);
    // The size covers its own 4 bytes, the 4 bytes of the byte count and the data, so 2048 data
    // bytes need a size of at least 2056. The comparison subtracts 8 from a size already known to
    // be 8 or more and so cannot overflow.
    if (size < 8 || bytes < 0 || bytes > size - 8 ||
        static_cast<uint64>(start) + static_cast<uint32>(size) > inStream->GetReadLimit())
    {
      inStream->SetCorrupt(u"mip data");
      break;
    }
    // If the texture already has device data, the level is read straight into the locked device
    // memory and mTexData stays empty. If there is no device data or the lock gives null, the
    // bytes land in mTexData.
    ZUPlatformLockedMip* locked =
        inTexture && inTexture->mPlatformTextureData ? ZRLockMip(inTexture->mPlatformTextureData, inLevel, inTexture)
                                                     : nullptr;
    if (locked)
    {
      locked->ReadFromStream(inStream, static_cast<uint32>(bytes));
      locked->Unlock();
    }
    else
    {
      ioMip.mTexData.Clear(bytes);
      ioMip.mTexData.SetLength(bytes);
      if (bytes > 0)
        inStream->SerializeBytes(ioMip.mTexData.GetBasePtr(), static_cast<uint32>(bytes));
    }
    // Goes to the stored end of the member whatever the reader consumed, so the next header is
    // found even if the member held more than the data.
    inStream->SetHeadPos(start + static_cast<uint32>(size));
  }
}

void ZO2DTexture::Serialize(ZUStream* inStream)
{
  // Writing and the editor use the generic form, which keeps the levels in mMips. The rest of the
  // function serves loading in the running game.
  if (inStream->IsOutput() || gIsEditor)
  {
    ZOTexture::Serialize(inStream);
    return;
  }
  if (!inStream->CheckRead(4, u"member count"))
    return;
  int32 count = 0;
  inStream->SerializeInt(count);
  bool hasMips = false;
  uint32 mipsPos = 0;
  for (int32 i = 0; i < count; ++i)
  {
    if (inStream->GetHeadPos() >= inStream->GetReadLimit() || inStream->IsCorrupt())
      break;
    ZCMemberVar* member = inStream->ReadMemberVarHeader(mClass, 0, mClass);
    if (inStream->IsCorrupt())
      break;
    // Notes where the first mMips begins and steps over it, since the size and format may be
    // stored behind it. A repeated mMips falls through to SkipMember and is ignored.
    if (IsMember(member, u"mMips") && !hasMips)
    {
      hasMips = true;
      mipsPos = inStream->GetHeadPos();
      if (!SkipMember(inStream))
        break;
    }
    else if (IsStorable(member) && !IsMember(member, u"mMips"))
    {
      member->Serialize(inStream, this, nullptr);
    }
    else if (!SkipMember(inStream))
    {
      break;
    }
  }
  if (!hasMips || inStream->IsCorrupt())
    return;
  // The position behind the last member is kept, because reading the levels moves the stream back.
  // It is restored at the end so that whatever follows this object is read from the right place.
  const uint32 end = inStream->GetHeadPos();
  inStream->SetHeadPos(mipsPos);
  int32 size = 0;
  int32 levels = 0;
  // SkipMember has already checked this size, so it is at least 4 and lies within the read limit.
  inStream->SerializeInt(size);
  if (inStream->CheckRead(4, u"mip count"))
    inStream->SerializeInt(levels);
  // Each stored level takes at least its member count.
  if (levels < 0 || static_cast<uint64>(levels) * 4 > static_cast<uint64>(size))
  {
    inStream->SetCorrupt(u"mip count");
    inStream->SetHeadPos(end);
    return;
  }
  mMips.Clear(levels);
  // Larger textures get their device texture now, so their levels need no copy in memory. Cube
  // faces and textures of at most 32 x 32 keep their levels in mTexData, and
  // CreatePlatformResources makes the device texture later.
  if (levels > 0 && !gIsEditor && !gIsCachingMaterialUsage && !mUsedAsCubeTextureFace &&
      (mWidth > 32 || mHeight > 32) && gDefersTextureCreationHook && !gDefersTextureCreationHook())
  {
    mIsLockableForReading = 0;
    ZFAssert(mWidth != 0 && mHeight != 0);
    // Size and format come from the stream and are checked again before the device sees them. If
    // they fail, no texture is made here and the levels are read into memory.
    if (mWidth != 0 && mHeight != 0 && mWidth <= kMaxTextureDimension && mHeight <= kMaxTextureDimension &&
        mPixelFormat >= 0 && mPixelFormat < numD3DFormats)
      mPlatformTextureData = ZRCreateTexture(this, EZRTU_None, mPixelFormat);
  }
  for (int32 level = 0; level < levels && !inStream->IsCorrupt(); ++level)
  {
    // The array grows by one level per pass, so after a corrupt level it holds just the levels
    // that were reached.
    mMips.InsertZeroed(mMips.GetLength(), 1);
    ZFSerializeMipData(mMips.GetLast(), inStream, level, this);
  }
  inStream->SetHeadPos(end);
}

bool ZO2DTexture::IsMipChainSound()
{
  // The format is checked first because later steps rely on it being one of the known formats.
  if (mPixelFormat < 0 || mPixelFormat >= numD3DFormats)
  {
    ZFPrintf(gTextWriter, u"Texture %ls has unknown pixel format %d: not created", GetFullPath().GetCString(),
             mPixelFormat);
    return false;
  }
  // The starting level is used as an index into mMips further down and by CreatePlatformResources,
  // so it must lie inside the chain. An empty chain has no level to check.
  if (mMips.GetLength() > 0 && (mMipsStartingLevel < 0 || mMipsStartingLevel >= mMips.GetLength()))
  {
    ZFPrintf(gTextWriter, u"Texture %ls starts at level %d of %d: not created", GetFullPath().GetCString(),
             mMipsStartingLevel, mMips.GetLength());
    return false;
  }
  for (int32 i = 0; i < mMips.GetLength(); ++i)
  {
    const ZCMipData& mip = mMips[i];
    uint64 rowBytes = 0;
    uint32 rows = 0;
    const bool known = ZRGetMipLayout(mip.mFormat, mip.mWidth, mip.mHeight, rowBytes, rows);
    const bool sized = mip.mWidth >= 1 && mip.mHeight >= 1 && mip.mWidth <= kMaxTextureDimension &&
                       mip.mHeight <= kMaxTextureDimension;
    // A level that has bytes must have exactly the number its format and size call for, for
    // instance 128 * 16 = 2048 for 64 x 64 DXT1. Anything else could make the upload read past the
    // array. A level without bytes passes only if a device texture exists that may hold them.
    if (!known || !sized ||
        (mip.mTexData.GetLength() != 0 && static_cast<uint64>(mip.mTexData.GetLength()) != rowBytes * rows) ||
        (mip.mTexData.GetLength() == 0 && !mPlatformTextureData))
    {
      ZFPrintf(gTextWriter, u"Texture %ls has an unsound mip level %d (format %d, %ux%u, %d bytes): not created",
               GetFullPath().GetCString(), i, mip.mFormat, mip.mWidth, mip.mHeight, mip.mTexData.GetLength());
      return false;
    }
  }
  if (mMips.GetLength() > 0)
  {
    const ZCMipData& top = mMips[mMipsStartingLevel];
    // The levels from the starting one on must fit its size. A 256 x 256 chain of 9 levels that
    // starts at level 2 leaves 7, which is the full count for 64 x 64.
    if (static_cast<uint32>(mMips.GetLength() - mMipsStartingLevel) > D3DGetFullMipCount(top.mWidth, top.mHeight))
    {
      ZFPrintf(gTextWriter, u"Texture %ls has more levels than its size allows: not created",
               GetFullPath().GetCString());
      return false;
    }
  }
  return true;
}

void ZO2DTexture::ReleaseCachedData()
{
  // The raw image may go only if mips exist, because without them CreatePlatformResources needs it
  // to build the texture.
  if (mMips.GetLength() >= 1)
    mRawTextureData.Clear(0);
}

void ZO2DTexture::PostLoad()
{
  // Cleared before the resources are created, so outside the editor a loaded texture is built from
  // its mips, or from its size alone if it has none.
  if (!gIsEditor && !gIsCachingMaterialUsage)
    mRawTextureData.Clear(0);
  if (!IsAnyFlags(EOF_IsTemplate))
    CreatePlatformResources();
  ZOTexture::PostLoad();
}

void ZO2DTexture::ChooseMipsStartingLevel()
{
  // Levels are skipped just for DXT textures outside the editor that are not marked as high
  // quality. In the other cases mMipsStartingLevel keeps its value.
  if (gIsEditor || mShouldAlwaysBeHighQuality || gTopMipCountToSkip < 1 || !IsDXTCompression(mCompressionType) ||
      mMips.GetLength() == 0)
    return;
  // At least the last level stays, however many are to be skipped.
  int32 level = gTopMipCountToSkip < mMips.GetLength() ? gTopMipCountToSkip : mMips.GetLength() - 1;
  // A DXT texture cannot start below one 4 x 4 block, so the choice moves back towards the larger
  // levels. With levels of 8, 4 and 2 pixels and 2 to skip, level 2 is too small and level 1 is
  // used.
  while (level > 0 && (mMips[level].mWidth < 4 || mMips[level].mHeight < 4))
    --level;
  mMipsStartingLevel = level;
}

void ZO2DTexture::CreatePlatformResources()
{
  // An existing device texture ends the call, so it may be repeated, as PostLoad and the cube
  // texture both do. To rebuild, delete the platform data first.
  if (mPlatformTextureData || !gIsRendererReady || gIsBuildingShaders)
    return;
  if (mMips.GetLength() > 0)
  {
    // Must run before IsMipChainSound, which checks the starting level chosen here.
    ChooseMipsStartingLevel();
    // Stored chains come from containers: an unsound one never reaches the device.
    if (!IsMipChainSound())
      return;
    mPlatformTextureData = ZRCreateTextureFromMips(mMips, this);
    const ZCMipData& top = mMips[mMipsStartingLevel];
    // The object takes on the size of the level it really starts with. A 1024 x 1024 chain of 11
    // levels with 2 skipped becomes 256 x 256 with 9 levels, and cube textures compare their faces
    // with these values.
    mMipCount = mMips.GetLength() - mMipsStartingLevel;
    mWidth = top.mWidth;
    mHeight = top.mHeight;
    mPixelFormat = top.mFormat;
  }
  else if (mRawTextureData.GetLength() == 0)
  {
    // With neither mips nor a raw image, an empty texture is made from the members alone, so they
    // are checked first.
    const bool sized = mWidth >= 1 && mHeight >= 1 && mWidth <= kMaxTextureDimension &&
                       mHeight <= kMaxTextureDimension && mMipCount >= 0 &&
                       static_cast<uint32>(mMipCount) <= D3DGetFullMipCount(mWidth, mHeight);
    if (!sized || mPixelFormat < 0 || mPixelFormat >= numD3DFormats)
    {
      ZFPrintf(gTextWriter, u"Texture %ls: %ux%u, %d levels, format %d cannot be made: not created",
               GetFullPath().GetCString(), mWidth, mHeight, mMipCount, mPixelFormat);
      return;
    }
    // One usage is chosen in a fixed order: the depth format wins over the render target flag, and
    // that one over reading locks.
    int32 usage = EZRTU_None;
    if (mPixelFormat == EPF_D24S8)
      usage = EZRTU_DepthStencil;
    else if (mIsRenderTarget)
      usage = EZRTU_RenderTarget;
    else if (mIsLockableForReading)
      usage = EZRTU_LockableForReading;
    mPlatformTextureData = ZRCreateTexture(this, usage, mPixelFormat);
  }
  else
  {
    ZFPrintf(gTextWriter, u"Warning: Loading texture with no mipdata %ls", GetName().GetCString());
    if (mPixelFormat < 0 || mPixelFormat >= numD3DFormats)
      return;
    mPlatformTextureData =
        ZRCreateTextureFromFileInMemory(mRawTextureData.GetBasePtr(), static_cast<uint32>(mRawTextureData.GetLength()),
                                        mPixelFormat, &mMipCount, mWidth, mHeight);
    if (gIsEditor)
    {
      // Captures the levels in the editor, so that after a save the next load can take the mip
      // branch above.
      CaptureMipsFromDevice(false);
      MarkContainerNeedsSave();
    }
  }
  // Brings an older raw image into PNG form. ConvertRawDataToPNG deletes the texture just made and
  // calls this function again.
  if (!mIsRawTexturePNG && mRawTextureData.GetLength() > 0)
    ConvertRawDataToPNG();
  // The anisotropic level is part of the sampler word, so lowering it to the device's maximum
  // means computing the word anew.
  if (mAnisotropicLevel > gMaxAnisotropy)
  {
    mAnisotropicLevel = gMaxAnisotropy;
    UpdateSamplerStateCache();
  }
}

void ZO2DTexture::ReleasePlatformResources()
{
  DeletePlatformTextureData();
}

void ZO2DTexture::ConvertRawDataToPNG()
{
  DeletePlatformTextureData();
  // Decoded as A8R8G8B8 and not in the texture's own format, so that the PNG does not pick up DXT
  // losses.
  mPlatformTextureData =
      ZRCreateTextureFromFileInMemory(mRawTextureData.GetBasePtr(), static_cast<uint32>(mRawTextureData.GetLength()),
                                      EPF_A8R8G8B8, &mMipCount, mWidth, mHeight);
  if (mPlatformTextureData)
    mPlatformTextureData->SaveToPNGInMemory(mRawTextureData);
  // Must be set before CreatePlatformResources is called below, or that function would start the
  // conversion again without end.
  mIsRawTexturePNG = 1;
  MarkContainerNeedsSave();
  DeletePlatformTextureData();
  CreatePlatformResources();
}

void ZO2DTexture::CaptureMipsFromDevice(bool inSaveRawAsPNG)
{
  // The PNG is taken before the render target step, because that step reloads the texture from
  // mRawTextureData.
  if (inSaveRawAsPNG && mPlatformTextureData)
  {
    mPlatformTextureData->SaveToPNGInMemory(mRawTextureData);
    mIsRawTexturePNG = 1;
  }
  if (mIsRenderTarget)
  {
    if (mRawTextureData.GetLength() > 0)
    {
      DeletePlatformTextureData();
      mPlatformTextureData = ZRCreateTextureFromFileInMemory(
          mRawTextureData.GetBasePtr(), static_cast<uint32>(mRawTextureData.GetLength()), mPixelFormat, &mMipCount,
          mWidth, mHeight);
    }
    // With the flag cleared, later creation gives an ordinary texture that is filled from the
    // captured mips.
    mIsRenderTarget = 0;
  }
  if (mPlatformTextureData)
    mPlatformTextureData->ReadBackMips(mMips);
}

void ZO2DTexture::RecreatePlatformResources(bool inSaveRawAsPNG)
{
  DeletePlatformTextureData();
  if (mRawTextureData.GetLength() == 0)
  {
    ZFShowMessageBox(u"That texture has had its raw texture data removed, so you can't recompress it.\nYou'll have "
                     u"to reimport from the original if you want to change compression.",
                     nullptr, 0);
    return;
  }
  if (mPixelFormat < 0 || mPixelFormat >= numD3DFormats)
    return;
  // Recompression starts from the raw image and loads it in mPixelFormat, so the caller must set
  // the new format beforehand.
  mPlatformTextureData =
      ZRCreateTextureFromFileInMemory(mRawTextureData.GetBasePtr(), static_cast<uint32>(mRawTextureData.GetLength()),
                                      mPixelFormat, &mMipCount, mWidth, mHeight);
  CaptureMipsFromDevice(inSaveRawAsPNG);
}

void ZO2DTexture::SetCompressionType(int32 inCompressionType)
{
  mCompressionType = inCompressionType;
  mPixelFormat = ZRGetFormatForCompression(inCompressionType, mPixelFormat);
  // False leaves the raw image alone. Several changes of compression in a row therefore start from
  // the same source and do not add up their losses.
  RecreatePlatformResources(false);
}

ZUString ZO2DTexture::GetEditorCaption()
{
  // Counts the bytes held in mMips, so a level that was read straight into the device adds 0. A
  // 256 x 256 DXT1 chain of 9 levels has 43704 bytes and shows as 42KB, because the cast cuts off
  // the fraction.
  int64 bytes = 0;
  for (int32 i = 0; i < mMips.GetLength(); ++i)
    bytes += mMips[i].mTexData.GetLength();
  const int32 kilobytes = static_cast<int32>(static_cast<float>(bytes) / 1024.0f);
  const ZUString size = ZUString::Format(u"%dx%d", mWidth, mHeight);
  const ZUString amount = ZUString::Format(u"%dKB", kilobytes);
  const ZUString className = mClass ? mClass->mID.ToString() : ZUString();
  return ZUString::Format(u"%ls (%ls) %ls, %ls, %ls", mID.ToString().GetCString(), className.GetCString(),
                          size.GetCString(), CompressionLabel(mCompressionType), amount.GetCString());
}

void ZO2DTexture::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZUString(inPath) == ZUString(u"mCompressionType"))
  {
    // The order matters: the format drives the rebuild, the rebuild refills mMips, and the caption
    // then reports the new byte count.
    mPixelFormat = ZRGetFormatForCompression(mCompressionType, mPixelFormat);
    RecreatePlatformResources(false);
    if (gSetTextureCaptionHook)
      gSetTextureCaptionHook(this, GetEditorCaption());
  }
  ZOTexture::OnMemberVarChanged(inPath);
}

ZO2DTexture* ZFImport2DTexture(const ZChar* inFilePath, int32 inMipCount, const ZChar* inObjectPath)
{
  // Without an object path the texture is named after the file, without its extension.
  const ZUString objectPath =
      inObjectPath ? ZUString(inObjectPath) : ZUPlatformFileManager::GetFileNameWithoutExtension(ZUString(inFilePath));
  ZO2DTexture* texture =
      static_cast<ZO2DTexture*>(ZFCreateObjectAtPath(ZO2DTexture::sClass, objectPath.GetCString(), nullptr, nullptr, 0));
  if (!texture)
    return nullptr;
  texture->mMipCount = inMipCount;
  texture->mPlatformTextureData = ZRCreateTextureFromFile(inFilePath, inMipCount, &texture->mWidth, &texture->mHeight);
  if (!texture->mPlatformTextureData)
    return nullptr;
  if (!IsPowerOfTwo(texture->mWidth) || !IsPowerOfTwo(texture->mHeight))
  {
    ZFShowMessageBox(u"You are trying to import a NON power of 2 Texture, In the future DON'T! This is your final "
                     u"warning!!",
                     u"We don't support what your doing!", 0);
    // The object already exists at this point, so it is marked as garbage and not handed out.
    texture->SetIsGarbage(true);
    return nullptr;
  }
  // Stores the raw image as PNG and fills mMips from the file's texture.
  texture->CaptureMipsFromDevice(true);
  // CreatePlatformResources returns at once while device data exists. Deleting it here makes the
  // imported texture go through the same mip path as a loaded one.
  texture->DeletePlatformTextureData();
  texture->mImportTime = 0;
  texture->mImportedFileName = ZUString(inFilePath);
  texture->CreatePlatformResources();
  return texture;
}

ZO2DTexture* ZFLoadStartupTexture(const ZChar* inPath)
{
  // Both the device and the class must exist, since this may be called before start-up has
  // finished.
  if (!gD3DDevice || !ZO2DTexture::sClass)
    return nullptr;
  uint32 width = 0;
  uint32 height = 0;
  ZUPlatform2DTextureData* data = ZRCreateTextureFromFile(inPath, 1, &width, &height);
  if (!data)
    return nullptr;
  ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  if (!texture)
  {
    // No texture object owns the data yet, so it has to be deleted here. After the assignment
    // below the texture's destructor takes care of it.
    delete data;
    return nullptr;
  }
  texture->mPlatformTextureData = data;
  texture->mWidth = width;
  texture->mHeight = height;
  texture->mMipCount = 1;
  return texture;
}

// ---------------------------------------------------------------------------------------------
// ZOCubeTexture
// ---------------------------------------------------------------------------------------------

void ZOCubeTexture::OnMemberVarChanged(const ZChar* inPath)
{
  // Tests for the prefix, so a change to a single element such as "mFaces[2]" counts as well.
  if (inPath && ZUString(inPath).Find(u"mFaces") == 0)
  {
    bool formatChanged = false;
    ZO2DTexture* first = mFaces[0];
    // Face 0 sets size, level count, compression and format for the cube, and the other faces are
    // measured against it. Without a square face 0 the size becomes 0 and nothing is built.
    const bool hasSize = first && first->mWidth == first->mHeight;
    if (hasSize)
    {
      mWidth = first->mWidth;
      mHeight = first->mWidth;
      mMipCount = first->mMipCount;
      mCompressionType = first->mCompressionType;
      // Must be compared before the next line overwrites the cube's old format.
      formatChanged = mPixelFormat != first->mPixelFormat;
      mPixelFormat = first->mPixelFormat;
      for (int32 i = 0; i < 6; ++i)
      {
        ZO2DTexture* face = mFaces[i];
        if (face && !face->mUsedAsCubeTextureFace)
        {
          // The flag makes ZO2DTexture::Serialize keep the face's levels in memory. The face is
          // stored on its own, so its container has to be saved too.
          face->mUsedAsCubeTextureFace = 1;
          ZFShowMessage(u"Automatically setting mUsedAsCubeTextureFace to True on texture %ls.  Don't forget to "
                        u"save its container!",
                        face->GetFullPath().GetCString());
          face->MarkContainerNeedsSave();
        }
        if (!face || face->mWidth != mWidth || face->mHeight != mHeight || face->mMipCount != mMipCount ||
            face->mCompressionType != mCompressionType)
        {
          mFaces[i] = nullptr;
          // A size of 0 records the mismatch, and the check after the loop then builds no device
          // texture.
          mWidth = 0;
          mHeight = 0;
        }
      }
    }
    else
    {
      mWidth = 0;
      mHeight = 0;
    }
    if (mWidth != 0)
    {
      // A device texture cannot change its format. Deleting it sends the code below to the full
      // rebuild and not to the refill.
      if (formatChanged)
        DeletePlatformTextureData();
      if (mPlatformTextureData)
        FillFacesFromTextures();
      else
        RecreatePlatformResources();
    }
  }
  ZOTexture::OnMemberVarChanged(inPath);
}

void ZOCubeTexture::PostLoad()
{
  CreatePlatformResources();
  ZOTexture::PostLoad();
}

void ZOCubeTexture::CreatePlatformResources()
{
  if (mPlatformTextureData || !gIsRendererReady || gIsBuildingShaders)
    return;
  // Levels are skipped under the same settings for DXT faces, so just then can a face be smaller
  // than the size stored with the cube.
  bool adopt = !gIsEditor && gTopMipCountToSkip != 0 && IsDXTCompression(mCompressionType);
  for (int32 i = 0; i < 6; ++i)
  {
    ZO2DTexture* face = mFaces[i];
    if (!face)
      continue;
    // PostLoad fixes a face's starting level and final size, which are needed below. The flag
    // records that it has been done for this face.
    if (!face->IsAnyFlags(EOF_IsPostLoaded))
    {
      face->PostLoad();
      face->SetFlags(EOF_IsPostLoaded);
    }
    // The first face that skipped levels gives the cube its reduced size. With one level skipped,
    // a 512 cube of 10 levels becomes 256 with 9. Otherwise FillFacesFromTextures would remove the
    // face for its differing width.
    if (adopt && !face->mShouldAlwaysBeHighQuality && face->mMipsStartingLevel > 0)
    {
      mMipCount = face->mMipCount;
      mWidth = face->mWidth;
      mHeight = face->mHeight;
      adopt = false;
    }
  }
  RecreatePlatformResources();
}

void ZOCubeTexture::ReleasePlatformResources()
{
  DeletePlatformTextureData();
}

void ZOCubeTexture::RecreatePlatformResources()
{
  int32 usage = EZRTU_None;
  if (mIsRenderTarget)
    usage = EZRTU_RenderTarget;
  else if (mIsLockableForReading)
    usage = EZRTU_LockableForReading;
  DeletePlatformTextureData();
  // The level count is checked against the width on both sides, since cube faces are square. A
  // width of 0 has no full count and skips that test.
  if (mPixelFormat < 0 || mPixelFormat >= numD3DFormats || mWidth > kMaxTextureDimension || mMipCount < 0 ||
      (mWidth != 0 && static_cast<uint32>(mMipCount) > D3DGetFullMipCount(mWidth, mWidth)))
  {
    ZFPrintf(gTextWriter, u"Cube texture %ls: %u, %d levels, format %d cannot be made: not created",
             GetFullPath().GetCString(), mWidth, mMipCount, mPixelFormat);
    return;
  }
  mPlatformTextureData = ZRCreateCubeTexture(this, usage, mPixelFormat);
  // A cube without a size has nothing to compare its faces with, and FillFacesFromTextures asserts
  // on it.
  if (mWidth != 0)
    FillFacesFromTextures();
}

void ZOCubeTexture::FillFacesFromTextures()
{
  ZFAssert(mWidth > 0);
  if (mWidth == 0)
    return;
  const ZUString path = GetFullPath();
  for (int32 i = 0; i < 6; ++i)
  {
    ZO2DTexture* face = mFaces[i];
    if (!face)
      continue;
    // Format, width and height are compared before the face's resources are made. A face that
    // differs is taken out of mFaces itself, so it is also absent from later rebuilds.
    if (face->mPixelFormat != mPixelFormat)
    {
      ZFShowMessage(u"Face %i of CubeMap '%ls' has pixelformt %i which doesn't match CubeMap pixelformat of %i, so "
                    u"we're removing it from the cubemap",
                    i, path.GetCString(), face->mPixelFormat, mPixelFormat);
      mFaces[i] = nullptr;
    }
    else if (face->mWidth != mWidth)
    {
      ZFShowMessage(u"Face %i of CubeMap '%ls' has width %i which doesn't match CubeMap width of %i, so we're "
                    u"removing it from the cubemap.\nIf you want to change the cubemap width, remove all faces and "
                    u"change it in the properties box",
                    i, path.GetCString(), face->mWidth, mWidth);
      mFaces[i] = nullptr;
    }
    else if (face->mHeight != mHeight)
    {
      ZFShowMessage(u"Face %i of CubeMap '%ls' has height %i which doesn't match CubeMap height of %i, so we're "
                    u"removing it from the cubemap.\nIf you want to change the cubemap height, remove all faces and "
                    u"change it in the properties box",
                    i, path.GetCString(), face->mHeight, mHeight);
      mFaces[i] = nullptr;
    }
    else
    {
      // The copy needs the face's device texture, and creating it can change mMipCount. That is
      // why the level count is compared afterwards.
      face->CreatePlatformResources();
      if (face->mMipCount != mMipCount)
      {
        // A face of another chain length would copy levels it does not have.
        ZFPrintf(gTextWriter,
                 u"Face %i (%ls) of CubeMap '%ls' has %i levels which doesn't match the CubeMap's %i, so we're "
                 u"removing it from the cubemap",
                 i, face->GetFullPath().GetCString(), path.GetCString(), face->mMipCount, mMipCount);
        mFaces[i] = nullptr;
      }
      else
      {
        ZRCopyFaceTextureToCubeFace(this, i, face);
      }
    }
  }
}

ZOSpriteSheet::~ZOSpriteSheet()
{
  mTextures.Clear(0);
  mSpriteEntries.Clear(0);
}
