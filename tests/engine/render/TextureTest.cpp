// 2D textures: the sampler word, recompression and its caption, mip skipping, the empty device
// texture's usage and pool, import, the anisotropy limit, loading from a container (mips read
// last, raw data dropped, unsound chains refused) and the texture binding entry point.
#include "tests/engine/render/TextureFixture.h"

#include "d3d/D3DRenderFunctions.h"
#include "d3d/standin/DXTCodec.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "tools/zsectorgen/SectorWriter.h"
#include "tests/common/StreamTestSupport.h"
#include "tests/common/TempFolder.h"

namespace
{
// Follows 2D textures through the engine's own classes: members that change, pictures imported or
// compressed, chains sent to the device, and containers written and read again. A typical case
// sets members or mips by hand, calls CreatePlatformResources and compares the object, the
// recorded calls or the log, so what the case depends on must be set before that call. The load
// tests read a stored texture back beside its original. Globals the fixture saves may be changed
// freely; others, such as gIsRunning and the hook that defers creation, are put back by the test
// itself.
class TextureTest : public ZTTextureTest
{
};

TEST_F(TextureTest, TheSamplerWordFollowsEveryMemberAndCreationSetsItsDefaults)
{
  ZO2DTexture* texture = Make();
  texture->mUAddressing = ETA_Clamp;
  texture->mVAddressing = ETA_Mirror;
  texture->mAnisotropicLevel = 8;
  texture->mFilterType = ETFT_Anisotropic;
  // The name is not one of the four members set above, yet the whole word is worked out anew.
  texture->OnMemberVarChanged(u"mImportTime");
  // The filter, 3, sits in the low bits and the level from bit 2 up: (8 << 2) | 3 is 0x23. The two
  // addressing modes add the other 0x280.
  EXPECT_EQ(texture->mSamplerStateCache, 0x2A3);

  // Post-load computes it only when it was never computed.
  texture->mFilterType = ETFT_Point;
  // Named with its class, so that only the base class's step runs. The word stays as it was
  // although the filter has changed.
  texture->ZOTexture::PostLoad();
  EXPECT_EQ(texture->mSamplerStateCache, 0x2A3);
  // -1 marks a word never computed. After that only the filter part differs, 1 where it was 3.
  texture->mSamplerStateCache = -1;
  texture->ZOTexture::PostLoad();
  EXPECT_EQ(texture->mSamplerStateCache, 0x2A1);

  texture->mEditorBlendMode = 3;
  texture->PostCreate();
  EXPECT_EQ(texture->mEditorBlendMode, 0);
  EXPECT_EQ(texture->mFilterType, ETFT_Linear);
}

TEST_F(TextureTest, ChangingTheCompressionRecompressesThePictureAndCaptionsIt)
{
  gIsEditor = 1;
  ZO2DTexture* texture = Make(u"Rock");
  const std::vector<uint8> png = MakePNG(256, 256);
  // The PNG bytes are the source: recompression decodes them and builds the chain, as mMips is
  // still empty here.
  texture->mRawTextureData.Assign(static_cast<int32>(png.size()), png.data());
  texture->mIsRawTexturePNG = 1;
  texture->mWidth = 256;
  texture->mHeight = 256;
  texture->mCompressionType = ETCT_DXT1;
  texture->OnMemberVarChanged(u"mCompressionType");

  EXPECT_EQ(texture->mPixelFormat, EPF_DXT1);
  ASSERT_EQ(texture->mMips.GetLength(), 9);
  for (int32 level = 0; level < 9; ++level)
  {
    EXPECT_EQ(texture->mMips[level].mWidth, 256u >> level);
    EXPECT_EQ(texture->mMips[level].mFormat, EPF_DXT1);
  }
  EXPECT_EQ(texture->mMips[8].mTexData.GetLength(), 8);
  // The nine DXT1 levels take 32768 + 8192 + 2048 + 512 + 128 + 32 + 3 x 8 = 43704 bytes, which is
  // 42 whole kilobytes.
  EXPECT_EQ(Captions(), std::vector<std::string>{"Rock (ZO2DTexture) 256x256, DXT1, 42KB"});

  // Without its raw data a texture cannot be recompressed.
  texture->mRawTextureData.Clear(0);
  // The format still changes, but no device texture is left, since nothing remains to build the
  // levels from.
  texture->SetCompressionType(ETCT_None);
  EXPECT_EQ(texture->mPixelFormat, EPF_A8R8G8B8);
  EXPECT_EQ(texture->mPlatformTextureData, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"That texture has had its raw texture data removed, so you can't "
                                              "recompress it.\nYou'll have to reimport from the original if you "
                                              "want to change compression."});
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureTest, TopMipsAreSkippedOnlyForCompressedTexturesThatAllowIt)
{
  struct Case
  {
    const char* mName;
    int32 mSkip;
    uint32 mSize;
    int32 mLevels;
    int32 mCompression;
    int32 mHighQuality;
    int32 mStart;
  };
  // Two levels off 512 start at 128. A 4 x 4 texture is a single block already and loses nothing.
  // Asking for 20 runs past the ten levels, so the start walks back to level 7, where 512 >> 7 is
  // 4.
  const Case cases[] = {
      {"512 DXT5 skips two", 2, 512, 10, ETCT_DXT5, 0, 2},
      {"4x4 keeps its top", 2, 4, 3, ETCT_DXT5, 0, 0},
      {"20 walks back to 4x4", 20, 512, 10, ETCT_DXT1, 0, 7},
      {"high quality", 2, 512, 10, ETCT_DXT5, 1, 0},
      {"uncompressed", 2, 512, 10, ETCT_None, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gTopMipCountToSkip = c.mSkip;
    ZO2DTexture* texture = Make();
    FillMips(texture, c.mCompression == ETCT_DXT1 ? EPF_DXT1 : (c.mCompression ? EPF_DXT5 : EPF_A8R8G8B8), c.mSize,
             c.mLevels);
    texture->mCompressionType = c.mCompression;
    texture->mShouldAlwaysBeHighQuality = c.mHighQuality;
    texture->CreatePlatformResources();
    EXPECT_EQ(texture->mMipsStartingLevel, c.mStart);
    ASSERT_NE(texture->mPlatformTextureData, nullptr);
    // The object's own size and count shrink to what the device holds: in the first case 8 levels
    // from 128 down.
    EXPECT_EQ(texture->mMipCount, c.mLevels - c.mStart);
    EXPECT_EQ(texture->mWidth, c.mSize >> c.mStart);
    EXPECT_EQ(texture->mPlatformTextureData->GetDeviceTexture()->GetLevelCount(), DWORD(c.mLevels - c.mStart));
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureTest, AnEmptyTextureTakesItsUsageAndPoolFromWhatItIsFor)
{
  // CreateTexture(width, height, levels, usage, format, pool, id); render targets never live in
  // system memory, even when they are to be read.
  struct Case
  {
    const char* mName;
    int32 mFormat;
    int32 mRenderTarget;
    int32 mLockable;
    std::string mCall;
  };
  // A depth format turns the render target flag into depth usage, 2 instead of 1. A readable
  // texture goes to pool 2 unless it is a render target, which stays in pool 0; a plain one takes
  // the managed pool, 1.
  const Case cases[] = {
      {"depth", EPF_D24S8, 1, 1, "CreateTexture(64, 32, 1, 2, 75, 0"},
      {"render target", EPF_A8R8G8B8, 1, 1, "CreateTexture(64, 32, 1, 1, 21, 0"},
      {"readable", EPF_A8R8G8B8, 0, 1, "CreateTexture(64, 32, 1, 0, 21, 2"},
      {"plain", EPF_R32F, 0, 0, "CreateTexture(64, 32, 1, 0, 114, 1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZO2DTexture* texture = Make();
    texture->mWidth = 64;
    texture->mHeight = 32;
    texture->mMipCount = 1;
    texture->mPixelFormat = c.mFormat;
    texture->mIsRenderTarget = c.mRenderTarget;
    texture->mIsLockableForReading = c.mLockable;
    ClearCalls();
    texture->CreatePlatformResources();
    ASSERT_NE(texture->mPlatformTextureData, nullptr);
    const std::vector<std::string> calls = CallsNamed("CreateTexture");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind(c.mCall, 0), 0u) << calls[0];
  }

  // Stored sizes and formats that no device texture can have are refused with a line.
  ZTestLogCapture log;
  // A width of 1048576 is beyond what Direct3D 9 devices offer, so creation stops with a log line
  // and not with a fatal error.
  ZO2DTexture* huge = Make(u"Huge");
  huge->mWidth = 1u << 20;
  huge->mHeight = 4;
  huge->mMipCount = 1;
  huge->CreatePlatformResources();
  EXPECT_EQ(huge->mPlatformTextureData, nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureTest, ImportTakesPowerOfTwoPicturesOnly)
{
  TempFolder folder;
  const std::vector<uint8> wide = MakePNG(300, 256);
  const std::vector<uint8> tall = MakePNG(256, 512);
  const std::string widePath = folder.Write("Wide.png", std::string(wide.begin(), wide.end()));
  const std::string tallPath = folder.Write("Tall.png", std::string(tall.begin(), tall.end()));

  EXPECT_EQ(ZFImport2DTexture(Wide(widePath).c_str(), 0, u"WideTexture"), nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"We don't support what your doing!|You are trying to import a NON "
                                              "power of 2 Texture, In the future DON'T! This is your final "
                                              "warning!!"});
  ZO2DTexture* refused = nullptr;
  // The 0 lets the search meet objects marked as garbage, as the refused texture is: it had been
  // made before its size was turned down.
  for (ZUObjectIterator<ZO2DTexture> it(ZO2DTexture::sClass, 0); it.IsValid(); it.Next())
    if (it.GetCurrent()->GetName() == ZUString(u"WideTexture"))
      refused = it.GetCurrent();
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE(refused->IsGarbage());

  ZO2DTexture* texture = ZFImport2DTexture(Wide(tallPath).c_str(), 0, nullptr);
  ASSERT_NE(texture, nullptr);
  // This one does not come from Make, so it is rooted and listed by hand for TearDown to undo.
  texture->SetIsRoot(true);
  mRooted.push_back(texture);
  // With no name given, the file's name without its extension is taken.
  EXPECT_EQ(texture->GetName(), ZUString(u"Tall"));
  EXPECT_EQ(texture->mWidth, 256u);
  EXPECT_EQ(texture->mHeight, 512u);
  // Counted from the longer side: 512 down to 1 is ten levels.
  EXPECT_EQ(texture->mMips.GetLength(), 10);
  EXPECT_EQ(texture->mIsRawTexturePNG, 1);
  EXPECT_GT(texture->mRawTextureData.GetLength(), 0);
  EXPECT_NE(texture->mPlatformTextureData, nullptr);

  // A file the loader cannot read shows its box and makes nothing.
  Boxes().clear();
  const std::string junkPath = folder.Write("Junk.png", "not a picture");
  EXPECT_EQ(ZRCreateTextureFromFile(Wide(junkPath).c_str(), 0, nullptr, nullptr), nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("Error loading file ", 0), 0u);
  EXPECT_NE(Boxes()[0].find("(HRESULT = 0x88760b59 D3DXERR_INVALIDDATA)."), std::string::npos) << Boxes()[0];
  // Once the program is quitting nothing is loaded at all.
  gIsRunning = 0;
  EXPECT_EQ(ZRCreateTextureFromFile(Wide(tallPath).c_str(), 0, nullptr, nullptr), nullptr);
  // Put back by the test, as the fixture does not save it.
  gIsRunning = 1;
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureTest, AnisotropyIsLimitedToWhatTheDeviceHas)
{
  gMaxAnisotropy = 8;
  ZO2DTexture* texture = Make();
  FillMips(texture, EPF_A8R8G8B8, 8, 4);
  texture->mAnisotropicLevel = 16;
  texture->mFilterType = ETFT_Anisotropic;
  texture->CreatePlatformResources();
  // The object's own level is lowered, and the word is built from the lowered one: (8 << 2) | 3 is
  // 35.
  EXPECT_EQ(texture->mAnisotropicLevel, 8u);
  EXPECT_EQ(texture->mSamplerStateCache, (8 << 2) | 3);
}

// Keeps original and copy in memory together, so a test can compare them. MakeStored puts a
// texture into its own container; RoundTrip depends on that, because it writes the container that
// directly holds the texture.
class TextureLoadTest : public TextureTest
{
protected:
  // Writes the texture's container and reads it back outside the editor; the copy, or null.
  ZO2DTexture* RoundTrip(ZO2DTexture* inTexture)
  {
    ZOContainer* box = static_cast<ZOContainer*>(inTexture->mLocalContainer);
    mBytes = mFiles.Write(box, {inTexture});
    gIsEditor = 0;
    // A name of its own keeps the copy apart from the original, which is still loaded.
    ZOContainer* read = mFiles.Read(mBytes, ZUID(u"TextureBoxCopy", 1));
    if (!read)
      return nullptr;
    read->SetIsRoot(true);
    mRooted.push_back(read);
    // Original and copy share class and name, so the container decides which one is meant.
    for (ZUObjectIterator<ZO2DTexture> it(ZO2DTexture::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
      if (it.GetCurrent()->IsInContainerTree(read))
        return it.GetCurrent();
    return nullptr;
  }
  ZO2DTexture* MakeStored(const ZChar* inName)
  {
    ZOContainer* box = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, ZUID(u"TextureBox", 1), nullptr, nullptr, nullptr, 0));
    box->SetIsRoot(true);
    mRooted.push_back(box);
    ZO2DTexture* texture = Make(inName, box);
    // Stored as never computed, so that loading has to work the word out.
    texture->mSamplerStateCache = -1;
    return texture;
  }
  ZTStreamFiles mFiles;
  ZTBytes mBytes;
};

TEST_F(TextureLoadTest, AStoredTextureComesBackWithItsLevelsAndWithoutItsRawData)
{
  ZO2DTexture* texture = MakeStored(u"Stored");
  FillMips(texture, EPF_DXT5, 64, 7);
  // Any bytes do: the test only expects them to be gone from the copy.
  texture->mRawTextureData.Assign(4, reinterpret_cast<const uint8*>("raw!"));
  texture->mIsRawTexturePNG = 1;
  texture->mFilterType = ETFT_Point;
  ZO2DTexture* copy = RoundTrip(texture);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->mMips.GetLength(), 7);
  for (int32 level = 0; level < 7; ++level)
    EXPECT_TRUE(copy->mMips[level].mTexData == texture->mMips[level].mTexData) << level;
  EXPECT_EQ(copy->mRawTextureData.GetLength(), 0);
  // Default addressing and level add nothing, so the word is the filter alone.
  EXPECT_EQ(copy->mSamplerStateCache, ETFT_Point);
  ASSERT_NE(copy->mPlatformTextureData, nullptr);
  // The device level holds the stored bytes.
  ZUArray<ZCMipData> back;
  copy->mPlatformTextureData->ReadBackMips(back);
  ASSERT_EQ(back.GetLength(), 7);
  EXPECT_TRUE(back[3].mTexData == texture->mMips[3].mTexData);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureLoadTest, LevelsGoStraightIntoTheDeviceWhenTheWindowManagerAsksForIt)
{
  // The levels are read after the size and format they need, then streamed into locked levels.
  bool (*saved)() = gDefersTextureCreationHook;
  gDefersTextureCreationHook = [] { return false; };
  ZO2DTexture* texture = MakeStored(u"Streamed");
  FillMips(texture, EPF_A8R8G8B8, 64, 3);
  ZO2DTexture* copy = RoundTrip(texture);
  // Restored before the assertions, since a failed one leaves the test at once and the hook would
  // stay for the next.
  gDefersTextureCreationHook = saved;
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->mMips.GetLength(), 3);
  // The object keeps no bytes of its own, so they have to be compared through the device.
  EXPECT_EQ(copy->mMips[0].mTexData.GetLength(), 0);
  ASSERT_NE(copy->mPlatformTextureData, nullptr);
  ZUArray<ZCMipData> back;
  copy->mPlatformTextureData->ReadBackMips(back);
  ASSERT_EQ(back.GetLength(), 3);
  EXPECT_TRUE(back[1].mTexData == texture->mMips[1].mTexData);
  EXPECT_EQ(back[1].mPitch, 128);  // the recording device's pitch is the packed row here
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureLoadTest, UnsoundStoredLevelsNeverReachTheDevice)
{
  struct Case
  {
    const char* mName;
    int32 mFormat;
    int32 mCut;
  };
  // The format counts only where the cut is 0. An 8 x 8 level needs 256 bytes; the short one has
  // 252.
  const Case cases[] = {{"unknown format", 11, 0}, {"short level", EPF_A8R8G8B8, 4}, {"negative format", -3, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZTestLogCapture log;
    ZO2DTexture* texture = Make();
    FillMips(texture, EPF_A8R8G8B8, 16, 2);
    // The fault sits in the second level, so checking the top one alone would not find it, and the
    // whole texture is refused.
    if (c.mCut)
      texture->mMips[1].mTexData.SetLength(texture->mMips[1].mTexData.GetLength() - c.mCut);
    else
      texture->mMips[1].mFormat = c.mFormat;
    texture->CreatePlatformResources();
    EXPECT_EQ(texture->mPlatformTextureData, nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find(u"has an unsound mip level 1"), std::u16string::npos);
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureLoadTest, RawDataWithoutLevelsIsLoadedWithAWarning)
{
  gIsEditor = 1;
  ZO2DTexture* texture = MakeStored(u"OnlyRaw");
  const std::vector<uint8> png = MakePNG(32, 32);
  texture->mRawTextureData.Assign(static_cast<int32>(png.size()), png.data());
  texture->mIsRawTexturePNG = 1;
  ZTestLogCapture log;
  texture->CreatePlatformResources();
  EXPECT_TRUE(HasLine(log, u"Warning: Loading texture with no mipdata OnlyRaw"));
  // Built from the raw picture: 32 down to 1 is six levels.
  EXPECT_EQ(texture->mMips.GetLength(), 6);
  EXPECT_NE(texture->mPlatformTextureData, nullptr);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureTest, BindingATextureSetsItsSamplerStatesUnlessTheStageHoldsItsWord)
{
  ZO2DTexture* texture = Make();
  FillMips(texture, EPF_A8R8G8B8, 8, 1);
  texture->CreatePlatformResources();
  // Set after creation, which works the word out itself and would overwrite it.
  texture->mSamplerStateCache = 0;
  struct Case
  {
    uint32 mStage;
    size_t mSamplerCalls;
  };
  // After a present every cached stage holds word 0; vertex samplers are never cached.
  const Case cases[] = {{0, 0}, {15, 0}, {257, 5}};
  // Presenting resets the remembered words to 0, equal to the texture's, so stages 0 and 15 need
  // no sampler calls. 257 is Direct3D's first vertex sampler and gets its five states even though
  // the word is 0.
  ZRPresent(nullptr);
  for (const Case& c : cases)
  {
    ClearCalls();
    ZRSetTexture(c.mStage, texture);
    EXPECT_EQ(CallsNamed("SetSamplerState").size(), c.mSamplerCalls) << c.mStage;
    EXPECT_EQ(CallsNamed("SetTexture").size(), 1u);
  }
  EXPECT_NE(mRecording->GetTextureId(0), 0u);
  ZRSetTexture(0, nullptr);
  EXPECT_EQ(mRecording->GetTextureId(0), 0u);
}
}  // namespace

namespace
{
TEST_F(TextureTest, TheGeneratorsMakeTheEnginesTexturesThroughItsClasses)
{
  const std::string text = "[Engine.ZO2DTexture White]\ngenerate SolidTexture 4 4 FFFFFFFF\n\n"
                           "[Engine.ZO2DTexture Checker]\ngenerate CheckerTexture 64 8 FF808080 FFC0C0C0 DXT1\n";
  ZCSectorText parsed;
  std::string error;
  ASSERT_TRUE(ZFParseSectorText(text.data(), text.size(), parsed, error)) << error;
  ZOContainer* box = ZFBuildSectorContainer(u"GeneratedTextures", parsed, error);
  ASSERT_NE(box, nullptr) << error;
  box->SetIsRoot(true);
  mRooted.push_back(box);
  ZO2DTexture* white = DynamicCast<ZO2DTexture>(ZFFindObject(u"GeneratedTextures.White"));
  ZO2DTexture* checker = DynamicCast<ZO2DTexture>(ZFFindObject(u"GeneratedTextures.Checker"));
  ASSERT_TRUE(white && checker);

  ASSERT_EQ(white->mMips.GetLength(), 1);
  EXPECT_EQ(white->mPixelFormat, EPF_A8R8G8B8);
  EXPECT_EQ(white->mMips[0].mTexData.GetLength(), 64);
  for (uint8 byte : white->mMips[0].mTexData)
    EXPECT_EQ(byte, 0xFF);

  // The whole chain in DXT1; its top level decodes to the two colours in 8 x 8 squares.
  ASSERT_EQ(checker->mMips.GetLength(), 7);
  EXPECT_EQ(checker->mCompressionType, ETCT_DXT1);
  EXPECT_EQ(checker->mMipCount, 7);
  EXPECT_EQ(checker->mMips[6].mWidth, 1u);
  EXPECT_EQ(checker->mMips[6].mTexData.GetLength(), 8);
  std::vector<uint32> decoded(64 * 64);
  // 128 is the pitch of a block row: 16 blocks of 8 bytes.
  ASSERT_TRUE(DXTDecompress(D3DFMT_DXT1, checker->mMips[0].mTexData.GetBasePtr(), 128, 64, 64,
                            reinterpret_cast<uint8_t*>(decoded.data())));
  // Texel 8 lies one square to the right of texel 0, and 8 * 64 + 8 one square right and one down,
  // where the first colour returns.
  EXPECT_EQ(decoded[0] & 0xFFFFFFu, 0x808080u);
  EXPECT_EQ(decoded[8] & 0xFFFFFFu, 0xC0C0C0u);
  EXPECT_EQ(decoded[8 * 64 + 8] & 0xFFFFFFu, 0x808080u);
  EXPECT_TRUE(checker->IsMipChainSound());

  // Arguments a generator cannot use are refused with the line.
  const std::string bad = "[Engine.ZO2DTexture Odd]\ngenerate CheckerTexture 48 8 FF808080 FFC0C0C0 DXT1\n";
  ASSERT_TRUE(ZFParseSectorText(bad.data(), bad.size(), parsed, error));
  EXPECT_EQ(ZFBuildSectorContainer(u"GeneratedOdd", parsed, error), nullptr);
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}
}  // namespace

namespace
{
TEST_F(TextureTest, NoDeviceTextureIsMadeBeforeTheRendererIsReadyOrWhileShadersAreBuilt)
{
  struct Case
  {
    const char* mName;
    bool mReady;
    int32 mBuilding;
    bool mMade;
  };
  // Each of the first two has just one condition wrong, so either alone must stop creation.
  const Case cases[] = {{"not ready", false, 0, false}, {"building shaders", true, 1, false}, {"ready", true, 0, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gIsRendererReady = c.mReady;
    gIsBuildingShaders = c.mBuilding;
    ZO2DTexture* texture = Make();
    FillMips(texture, EPF_A8R8G8B8, 4, 1);
    texture->CreatePlatformResources();
    EXPECT_EQ(texture->mPlatformTextureData != nullptr, c.mMade);
    // Device data already there is kept.
    ZUPlatformTextureData* data = texture->mPlatformTextureData;
    // A second call must not replace the data, as the first would then be lost; where none was
    // made, none appears now.
    texture->CreatePlatformResources();
    EXPECT_EQ(texture->mPlatformTextureData, data);
  }
  // The fixture does not save this flag.
  gIsBuildingShaders = 0;
}
}  // namespace
