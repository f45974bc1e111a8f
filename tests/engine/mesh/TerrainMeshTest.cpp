// Terrain: the level count, the packed heightmap and its refusals, the grid, the patch tree's
// constants on the recording device, the normal map, the physics samples and actors, and the
// import's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "d3d/D3DShaders.h"
#include "engine/mesh/TerrainMesh.h"
#include "engine/render/Textures.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/render/TextureFixture.h"
#include "tools/zsectorgen/SectorWriter.h"
#include "tests/engine/mesh/RigidMeshFixture.h"

namespace
{
// A height that differs from sample to sample in a way no neighbour mean reproduces.
float SourceHeight(uint32 inX, uint32 inZ)
{
  // The remainder is cut to thousandths, so heights lie in 0..0.999 and neighbours jump. Samples
  // 0, 1 and 2 of row 0 give 0, 0.919 and 0.838, while the mean of the outer two is 0.419. A morph
  // height stored in place of a height therefore shows up in the comparisons.
  return float((inX * 7919u + inZ * 104729u) % 1000u) / 1000.0f;
}

// Fills a row-major image, row z after row z, which is the order the packer is handed. Tests then
// call SourceHeight again for the expected value instead of looking into the image.
std::vector<float> SourceImage(uint32 inWidth, uint32 inHeight)
{
  std::vector<float> heights(size_t(inWidth) * inHeight);
  for (uint32 z = 0; z < inHeight; ++z)
    for (uint32 x = 0; x < inWidth; ++x)
      heights[size_t(z) * inWidth + x] = SourceHeight(x, z);
  return heights;
}

// Counts the captured lines that contain inText. A line that holds the text twice still counts
// once, so a test can demand exactly one message.
int32 LinesWith(const ZTestLogCapture& inLog, const char16_t* inText)
{
  int32 count = 0;
  for (const std::u16string& line : inLog.Lines())
    count += line.find(inText) != std::u16string::npos ? 1 : 0;
  return count;
}

// Reads one float straight from the mip's bytes, so the packed layout is checked without help from
// ZFGetTerrainHeight. With a pitch of 256, texel 3, row 2, channel 1 starts at byte 2 x 256 + 3 x
// 16 + 1 x 4 = 564.
float Channel(const ZCMipData& inMip, int32 inTexelX, int32 inRow, int32 inChannel)
{
  float value;
  // The row is widened to 64 bits before the pitch multiplies it, and the bytes are copied because
  // the base pointer is a byte pointer, not a float pointer.
  std::memcpy(&value, inMip.mTexData.GetBasePtr() + int64(inRow) * inMip.mPitch + inTexelX * 16 + inChannel * 4, 4);
  return value;
}

TEST(TerrainLayoutTest, LevelCountRoundsTheWidthUpAndDividesBeforeTheLogarithm)
{
  struct Case
  {
    int32 mBlockSize;
    uint32 mWidth;
    int32 mLevels;
  };
  // The width goes up to a power of two, is divided by the block size as an integer, and the whole
  // part of the base-2 logarithm is the level. 1000 becomes 1024, 1024 / 15 = 68, level 6. 31
  // becomes 32, 32 / 15 = 2, level 1. A quotient of 0, as for widths 8 and 0, has no logarithm and
  // gives -1.
  const Case cases[] = {
      {15, 2048, 7}, {15, 2047, 7}, {15, 16, 0}, {15, 15, 0}, {15, 31, 1},
      {15, 1000, 6}, {15, 8, -1},   {15, 0, -1}, {7, 64, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mWidth);
    EXPECT_EQ(ZFGetTerrainLevelCount(c.mBlockSize, c.mWidth), c.mLevels);
  }
}

TEST(TerrainLayoutTest, PackedTexelsHoldHeightsThenMorphHeights)
{
  // 32 samples: L = 1, level 0 has 29 samples per side in 32 rows of 16 texels.
  const std::vector<float> image = SourceImage(32, 32);
  ZUArray<ZCMipData> mips;
  // The return value is the index of the coarsest level, not the number of mips: level 1 means
  // mips 0 and 1.
  ASSERT_EQ(ZFPackTerrainHeightmap(image.data(), 32, 32, 15, mips), 1);
  ASSERT_EQ(mips.GetLength(), 2);
  EXPECT_EQ(mips[0].mWidth, 16u);
  EXPECT_EQ(mips[0].mHeight, 32u);
  // 16 texels of four 4-byte floats make 256 bytes, so rows follow each other without padding.
  EXPECT_EQ(mips[0].mPitch, 256);
  EXPECT_EQ(mips[1].mWidth, 8u);
  EXPECT_EQ(mips[1].mHeight, 16u);
  EXPECT_EQ(mips[0].mFormat, EPF_A32B32G32R32F);

  auto h = [](uint32 inX, uint32 inZ) { return SourceHeight(inX, inZ); };
  // The expected means are worked out here from the source heights, never from packed data, so an
  // error in the packer cannot cancel itself out.
  auto mean = [](float inA, float inB) { return 0.5f * (inA + inB); };
  struct Case
  {
    const char* mName;
    int32 mLevel, mTexelX, mRow, mChannel;
    float mExpected;
  };
  // Texel 3 holds samples 6 and 7. Channels 0 and 1 are their heights, channels 2 and 3 the
  // heights they morph to. A sample with even x and z survives into the next level and keeps its
  // height; the others take the mean of two surviving neighbours. For sample (7, 3) these are (8,
  // 2) and (6, 4), one fixed diagonal. Row 29 is the first past the 29 samples and must be zero.
  const Case cases[] = {
      {"even row: left height", 0, 3, 2, 0, h(6, 2)},
      {"even row: right height", 0, 3, 2, 1, h(7, 2)},
      {"even row: left keeps its height", 0, 3, 2, 2, h(6, 2)},
      {"even row: right takes the row mean", 0, 3, 2, 3, mean(h(6, 2), h(8, 2))},
      {"odd row: left takes the column mean", 0, 3, 3, 2, mean(h(6, 2), h(6, 4))},
      {"odd row: right takes the diagonal mean", 0, 3, 3, 3, mean(h(8, 2), h(6, 4))},
      {"odd last sample in channel 0 of the next texel", 0, 14, 4, 0, h(28, 4)},
      {"its morph on an even row", 0, 14, 4, 2, h(28, 4)},
      {"its morph on an odd row", 0, 14, 5, 2, mean(h(28, 4), h(28, 6))},
      {"past the samples: zero", 0, 14, 4, 1, 0.0f},
      {"rows past the samples: zero", 0, 0, 29, 0, 0.0f},
      {"level 1 takes every second sample", 1, 2, 3, 1, h(10, 6)},
      {"level 1 last sample", 1, 7, 14, 0, h(28, 28)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    EXPECT_FLOAT_EQ(Channel(mips[c.mLevel], c.mTexelX, c.mRow, c.mChannel), c.mExpected);
  }
  // A sample (x, z) is channel x mod 2 of texel (x / 2, z).
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(mips[0], 7, 2), h(7, 2));
  // The last sample has an even index, so it sits in channel 0 of texel 14 and shares that texel
  // with zero padding.
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(mips[0], 28, 28), h(28, 28));
}

TEST(TerrainLayoutTest, EachLevelTakesEverySecondSampleOfTheOneBelow)
{
  // 2048 samples per side: 7 levels, 1793 samples on level 0, 15 on level 7, 128 x 128 patches.
  EXPECT_EQ(ZFGetTerrainLevelCount(15, 2048), 7);
  // A level that is t steps below the coarsest has 14 x 2^t + 1 samples per side: 14 x 128 + 1 =
  // 1793 on level 0 and 14 + 1 = 15 on level 7.
  EXPECT_EQ(ZFGetTerrainLevelSamples(15, 7, 0), 1793);
  EXPECT_EQ(ZFGetTerrainLevelSamples(15, 7, 7), 15);
  // The same rule on 64 samples (3 levels): level i reads the source with a stride of 2^i.
  const std::vector<float> image = SourceImage(64, 64);
  ZUArray<ZCMipData> mips;
  ASSERT_EQ(ZFPackTerrainHeightmap(image.data(), 64, 64, 15, mips), 2);
  ASSERT_EQ(mips.GetLength(), 3);
  // Two levels above level 0 give 14 x 4 + 1 = 57 samples, so the last index is 56. The remaining
  // columns up to 63 are padding.
  const int32 lastSample = ZFGetTerrainLevelSamples(15, 2, 0) - 1;
  EXPECT_EQ(lastSample, 56);
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(mips[0], lastSample, lastSample), SourceHeight(56, 56));
  // Sample 57 lies in channel 1 of texel 28, right beside the last real sample, and must read as
  // zero, not as source data.
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(mips[0], lastSample + 1, 0), 0.0f);
  // Sample 14 on level 2 is source sample 14 x 4 = 56, so the coarsest and the finest level end on
  // the same point and the terrain keeps its extent on each level.
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(mips[2], 14, 14), SourceHeight(56, 56));
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(mips[2], 3, 5), SourceHeight(12, 20));
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(mips[1], 5, 3), SourceHeight(10, 6));
  EXPECT_EQ(mips[2].mHeight, 16u);
  EXPECT_EQ(mips[0].mHeight, 64u);
}

TEST(TerrainLayoutTest, ImagesThatCannotHoldTheLevelsAreRefused)
{
  struct Case
  {
    const char* mName;
    uint32 mWidth, mHeight;
  };
  // Each size breaks the packer's demands in its own way. 24 x 32 is tall enough, and the level
  // count would round 24 up to 32, so it is the power-of-two demand that has to turn it down.
  const Case cases[] = {
      {"too small for one patch", 8, 8},
      {"less tall than wide", 32, 16},
      {"not a power of two wide", 24, 32},
      {"empty", 0, 0},
  };
  // The 32 x 32 source has at least as many samples as the largest size claimed below, so a packer
  // that failed to refuse would still read inside the image.
  const std::vector<float> image = SourceImage(32, 32);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZUArray<ZCMipData> mips;
    EXPECT_EQ(ZFPackTerrainHeightmap(image.data(), c.mWidth, c.mHeight, 15, mips), -1);
    // A refusal must also leave the output empty, so that a caller cannot pick up half-built mips.
    EXPECT_EQ(mips.GetLength(), 0);
  }
}

TEST(TerrainLayoutTest, PhysicsSamplesAreCentredAndKeptInSixteenBits)
{
  // In range, the values fit (height - 0.5) x 65534 cut toward zero: 0.75 gives 16383.5 and then
  // 16383. Heights outside 0..1 are clamped to the 16-bit limits, so 2.0 gives 32767 and not a
  // wrapped number. NAN has a fixed result too, the lowest sample.
  const std::pair<float, int16> cases[] = {
      {0.5f, 0}, {1.0f, 32767}, {0.0f, -32767}, {0.75f, 16383}, {2.0f, 32767}, {-1.0f, -32768}, {NAN, -32768},
  };
  for (const auto& [height, sample] : cases)
  {
    SCOPED_TRACE(height);
    EXPECT_EQ(ZFGetTerrainPhysicsSample(height), sample);
  }
}

TEST(TerrainLayoutTest, PatchConstantsFollowTheLevelsBelowThePatch)
{
  struct Case
  {
    int32 mLevel, mLevels;
    float mC, mN;
  };
  // t = L - l: C = 16 x 2^t and N = 14 x 2^t + 1.
  const Case cases[] = {{7, 7, 16, 15}, {0, 7, 2048, 1793}, {0, 1, 32, 29}, {1, 1, 16, 15}, {2, 4, 64, 57}};
  for (const Case& c : cases)
  {
    // The trace packs both numbers into one: level 2 of 4 prints as 204.
    SCOPED_TRACE(c.mLevel * 100 + c.mLevels);
    // The arguments are the patch corner (0.25, 0.5), its size, its level, the coarsest level and
    // the two blend factors. The first three and the blend factors must come back unchanged, the
    // rest is derived from the level difference.
    const ZCTerrainPatchConstants k = ZFGetTerrainPatchConstants(0.25f, 0.5f, 0.5f, c.mLevel, c.mLevels, 0.2f, 0.8f);
    EXPECT_FLOAT_EQ(k.mBiasAndBlendFactors[0], 0.25f);
    EXPECT_FLOAT_EQ(k.mBiasAndBlendFactors[1], 0.5f);
    EXPECT_FLOAT_EQ(k.mBiasAndBlendFactors[2], 0.2f);
    EXPECT_FLOAT_EQ(k.mBiasAndBlendFactors[3], 0.8f);
    EXPECT_FLOAT_EQ(k.mScaleAndLoD[0], 0.5f);
    EXPECT_FLOAT_EQ(k.mScaleAndLoD[1], float(c.mLevel));
    // For level 0 of 1, C = 32 and N = 29, so the scale is 31/32 x 29/32 = 0.8779 and the offset
    // below is 29/32 x 0.5/32 = 0.01416. Both shrink by N / C because the samples fill just that
    // part of the texture's width.
    EXPECT_FLOAT_EQ(k.mScaleAndLoD[2], ((c.mC - 1) / c.mC) * (c.mN / c.mC));
    EXPECT_FLOAT_EQ(k.mScaleAndLoD[3], (c.mN / c.mC) * (0.5f / c.mC));
    // The size is counted in steps between samples, one less than the samples: 28 for N = 29.
    EXPECT_FLOAT_EQ(k.mHeightmapSize[0], c.mN - 1);
    EXPECT_FLOAT_EQ(k.mHeightmapSize[1], c.mN - 1);
  }
}

TEST(TerrainLayoutTest, NormalBytesOfAFlatAndASlopedTerrain)
{
  // L = 1: n = 29 samples per side at level 0.
  const int32 n = 29;
  struct Case
  {
    const char* mName;
    float (*mHeight)(uint32, uint32);
    ZCVector3 mScale;
    uint8 mBytes[4];
  };
  // A component v in -1..1 becomes (v x 0.5 + 0.5) x 255, rounded, and the bytes run z, y, x, 0.
  // The 45 degree slope has the normal (-0.7071, 0, 0.7071), giving 218, 128 and 37. This works
  // out only if one sample step counts as 1/29 of the side; with 1/28 the x byte would be 39.
  const Case cases[] = {
      {"flat: straight up", [](uint32, uint32) { return 0.3f; }, ZCVector3(1, 1, 1), {255, 128, 128, 0}},
      // Rising one unit per unit along x: the normal leans back along -x by 45 degrees.
      {"slope along x", [](uint32 inX, uint32) { return float(inX) / 29.0f; }, ZCVector3(1, 1, 1), {218, 128, 37, 0}},
      // The same heights under twice the y scale and z scale 0 stay flat.
      {"flattened by the scale", [](uint32 inX, uint32) { return float(inX) / 29.0f; }, ZCVector3(1, 2, 0),
       {255, 128, 128, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    std::vector<float> image(32 * 32);
    for (uint32 z = 0; z < 32; ++z)
      for (uint32 x = 0; x < 32; ++x)
        image[z * 32 + x] = c.mHeight(x, z);
    ZUArray<ZCMipData> mips;
    ASSERT_EQ(ZFPackTerrainHeightmap(image.data(), 32, 32, 15, mips), 1);
    ZUArray<uint8> bytes;
    ZFBuildTerrainNormalBytes(mips[0], 15, 1, c.mScale, bytes);
    // Four bytes for each of 29 x 29 samples. The padding columns and rows of the mip are left
    // out, so a texel's index uses a row length of 29, not 32.
    ASSERT_EQ(bytes.GetLength(), n * n * 4);
    // A corner, an edge and an inner point all see the same plane.
    for (int32 index : {0, 14 * n + 14, n * n - 1, 28})
      for (int32 k = 0; k < 4; ++k)
        EXPECT_EQ(bytes[index * 4 + k], c.mBytes[k]) << "texel " << index << " byte " << k;
  }
}

TEST(TerrainLayoutTest, HeightFieldSamplesWalkColumnsAcrossAndRowsBackwards)
{
  const std::vector<float> image = SourceImage(32, 32);
  ZUArray<ZCMipData> mips;
  ASSERT_EQ(ZFPackTerrainHeightmap(image.data(), 32, 32, 15, mips), 1);
  ZUArray<uint32> samples;
  // Patch row 1, column 0: sample (r, c) from column 14 + r and row 14 - c.
  ZFBuildTerrainHeightFieldSamples(mips[0], 15, 1, 0, samples);
  // One patch is 15 x 15 samples, and neighbouring patches share their border: patch row 1 begins
  // at column 14, the last column of patch row 0.
  ASSERT_EQ(samples.GetLength(), 225);
  // The first three spots are corners and pin the direction of both axes. The last, (3, 5), reads
  // column 17, row 9 and lies at index 3 x 15 + 5 = 50, which would catch swapped axes.
  const std::pair<int32, int32> spots[] = {{0, 0}, {0, 14}, {14, 0}, {3, 5}};
  for (const auto& [r, c] : spots)
  {
    const int16 expected = ZFGetTerrainPhysicsSample(SourceHeight(uint32(14 + r), uint32(14 - c)));
    // The sample goes through uint16 first. Widened directly, a negative value would fill the
    // upper half with ones: -1 would become 0xFFFFFFFF instead of 0x0000FFFF, and the upper 16
    // bits are expected to be zero.
    EXPECT_EQ(samples[r * 15 + c], uint32(uint16(expected))) << r << "," << c;
  }
}

class TerrainMeshTest : public ZTRigidMeshTest
{
protected:
  // Puts the engine's shared terrain grid aside and clears the slot, so the first donk of each
  // test has to build a grid of its own whatever ran before.
  void SetUp() override
  {
    ZTRigidMeshTest::SetUp();
    mSavedGrid = mEngine->mDefaultTerrainMesh;
    mEngine->mDefaultTerrainMesh = nullptr;
  }
  void TearDown() override
  {
    // The donks leave physics before the grid below is released and marked as garbage, since they
    // still point at it.
    for (ZOTerrainMeshDonk* donk : mDonks)
      donk->RemoveFromPhysics();
    // A grid made during the test is released, loses its root flag and is marked as garbage. The
    // comparison with the saved grid keeps one that was there before from being destroyed.
    if (mEngine->mDefaultTerrainMesh && mEngine->mDefaultTerrainMesh != mSavedGrid)
    {
      ZOObject* grid = mEngine->mDefaultTerrainMesh;
      static_cast<ZOTerrainMesh*>(grid)->ReleasePlatformResources();
      grid->SetIsRoot(false);
      grid->SetIsGarbage(true);
    }
    mEngine->mDefaultTerrainMesh = mSavedGrid;
    // mShader is a member of this fixture and dies with it, so no material may keep a pointer to
    // it after the test.
    for (ZOMaterial* material : mShadedMaterials)
      material->GetShaderPair(5, ELT_AmbientEmissive, EST_NoShadow).mVertexShader = nullptr;
    ZTRigidMeshTest::TearDown();
  }

  // An unlit material whose terrain pair carries a terrain vertex shader with its three
  // constants in registers 20 to 22, so a draw's constants can be read back.
  ZOMaterial* MakeShadedMaterial()
  {
    ZOMaterial* material = MakeMaterial(0, true);
    mShader.mBiasAndBlendFactors = ZUShaderConstant<ESK_Vertex>(ZUID(u"gBiasAndBlendFactors"), 20, 1);
    mShader.mScaleAndLoD = ZUShaderConstant<ESK_Vertex>(ZUID(u"gScaleAndLoD"), 21, 1);
    mShader.mHeightmapSize = ZUShaderConstant<ESK_Vertex>(ZUID(u"gHeightmapSize"), 22, 1);
    // The shader goes into the pair for vertex type 5, the same type that the grid's vertex
    // declaration carries, combined with the ambient light pass and no shadow. A draw with another
    // light type would not find it.
    material->GetShaderPair(5, ELT_AmbientEmissive, EST_NoShadow).mVertexShader = &mShader;
    mShadedMaterials.push_back(material);
    return material;
  }

  // A heightmap texture of the packed layout from a square source image.
  ZO2DTexture* MakeHeightmap(uint32 inWidth, float (*inHeight)(uint32, uint32) = nullptr)
  {
    std::vector<float> image(size_t(inWidth) * inWidth);
    for (uint32 z = 0; z < inWidth; ++z)
      for (uint32 x = 0; x < inWidth; ++x)
        image[size_t(z) * inWidth + x] = inHeight ? inHeight(x, z) : SourceHeight(x, z);
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), mUniverse);
    // The packer writes straight into the texture's mips. A refusal returns -1 and is reported
    // here, but the texture is still returned.
    EXPECT_GE(ZFPackTerrainHeightmap(image.data(), inWidth, inWidth, 15, texture->mMips), 0);
    texture->mPixelFormat = EPF_A32B32G32R32F;
    texture->mMipCount = texture->mMips.GetLength();
    // One texel holds two samples side by side, so 32 samples per row make a texture 16 texels
    // wide and 32 high.
    texture->mWidth = inWidth / 2;
    texture->mHeight = inWidth;
    return texture;
  }
  // A donk on the engine's grid (made by its post-load) with the heightmap.
  ZOTerrainMeshDonk* MakeDonk(ZO2DTexture* inHeightmap, ZOObject* inContainer = nullptr)
  {
    // The steps depend on each other: PostLoad fetches or builds the shared grid, and UpdateMaxLoD
    // derives the level from the heightmap, so the heightmap has to be set first. A width of 32
    // samples gives mMaxLoD = 1.
    ZOTerrainMeshDonk* donk = ZFCreateObjectOfClass<ZOTerrainMeshDonk>(ZUID(), inContainer ? inContainer : mUniverse);
    donk->PostLoad();
    donk->mHeightmap = inHeightmap;
    donk->UpdateMaxLoD();
    donk->SetMaterial(MakeMaterial(0, true));
    donk->UpdateWorldTransform();
    // Noted so that TearDown can take the donk out of physics.
    mDonks.push_back(donk);
    return donk;
  }

  // The grid the engine had before the test, possibly null; TearDown puts it back.
  ZOObject* mSavedGrid = nullptr;
  std::vector<ZOTerrainMeshDonk*> mDonks;
  std::vector<ZOMaterial*> mShadedMaterials;
  ZUTerrainMeshVertexShader mShader;
};

// The first PostLoad builds the grid and stores it in the engine, the second finds it there. The
// grid object must then survive the loss of its device resources and come back with the same
// geometry.
TEST_F(TerrainMeshTest, FirstDonkMakesTheSharedGridWhichARebuildKeeps)
{
  ZOTerrainMeshDonk* first = MakeDonk(MakeHeightmap(32));
  ZOTerrainMeshDonk* second = MakeDonk(MakeHeightmap(32));
  ASSERT_NE(first->mTerrainMesh, nullptr);
  EXPECT_EQ(second->mTerrainMesh, first->mTerrainMesh);
  EXPECT_EQ(mEngine->mDefaultTerrainMesh, first->mTerrainMesh);
  ZOTerrainMesh* grid = first->mTerrainMesh;
  EXPECT_EQ(grid->mBlockSize, 15);

  for (int32 pass = 0; pass < 2; ++pass)
  {
    SCOPED_TRACE(pass ? "after a device reset" : "first build");
    if (pass)
    {
      // Releasing drops the render unit but not the grid object, so the donks' pointers stay valid
      // while the resources are made again.
      grid->ReleasePlatformResources();
      EXPECT_EQ(grid->mTerrainMeshRenderUnit, nullptr);
      grid->CreatePlatformResources();
    }
    ASSERT_NE(grid->mTerrainMeshRenderUnit, nullptr);
    // 15 x 15 interior points plus a ring around them make 17 x 17 = 289 vertices, the last with
    // index 288. Rebuilding must replace the arrays: if it appended to them, the second pass would
    // count 578.
    EXPECT_EQ(grid->mVertPositions.GetLength(), 289);
    EXPECT_EQ(grid->mIndices.GetLength(), 3 * 504);
    EXPECT_EQ(grid->mTerrainMeshRenderUnit->mPrimitiveCount, 504);
    EXPECT_EQ(grid->mTerrainMeshRenderUnit->mMaxVertexIndex, 288);
    EXPECT_EQ(grid->mTerrainMeshRenderUnit->mVertexDeclaration->mVdaType, 5);
    EXPECT_EQ(grid->mTerrainMeshRenderUnit->mVertexDeclaration->mStreamStrides[0], 12);
  }
  // Skirt ring at w = -1 clamped to the square; the interior spans it at w = 1.
  const struct
  {
    int32 mIndex;
    ZCVector3 mPosition;
  } vertices[] = {
      {0, ZCVector3(0, 0, -1)},      {18, ZCVector3(0, 0, 1)},        {19, ZCVector3(1.0f / 14, 0, 1)},
      {16, ZCVector3(1, 0, -1)},     {17 * 15 + 15, ZCVector3(1, 1, 1)}, {288, ZCVector3(1, 1, -1)},
  };
  // A vertex's index is row x 17 + column. 18 is row 1, column 1, the first interior point; 19
  // lies one step of 1/14 further; 270 is the last interior point. 0, 16 and 288 belong to the
  // ring and share x and y with the interior corner next to them.
  for (const auto& v : vertices)
    EXPECT_TRUE(grid->mVertPositions[v.mIndex].IsAlmostEqual(v.mPosition)) << v.mIndex;
  // The vertex buffer holds the positions as they are.
  const std::vector<uint8> bytes = Bytes(grid->mTerrainMeshRenderUnit->mVertexBuffer);
  ASSERT_EQ(bytes.size(), size_t(289 * 12));
  EXPECT_EQ(std::memcmp(bytes.data(), grid->mVertPositions.GetBasePtr(), bytes.size()), 0);
}

// The eye moves from far to near, and the number of patches, the constants of the last one and the
// size of its level are read back from the recorded calls.
TEST_F(TerrainMeshTest, PatchTreeFollowsTheEyeDistance)
{
  ZOTerrainMeshDonk* donk = MakeDonk(MakeHeightmap(32));
  donk->SetMaterial(MakeShadedMaterial());
  ASSERT_EQ(donk->mMaxLoD, 1);
  ZCRenderLight ambient = {};
  ambient.mLightType = ELT_AmbientEmissive;
  // One grid step of the top patch is 1/14: split when the eye is 35 steps (2.5) or nearer.
  struct Case
  {
    const char* mName;
    ZCVector3 mEye;
    int32 mPatches;
    float mLastA, mLastB, mLastSize, mLastLevel, mBlend0, mBlend1;
  };
  // Distances are squared and counted in grid steps from the patch centre, and the limit is 35 x
  // 35 = 1225. An eye 2.51 above the centre is 35.14 steps away, 1234.8 squared, so the patch
  // stays whole. At 1.0 it is 14 steps, 196, and splits. The last child's centre is (0.75, 0.75):
  // 1.125 x 28 x 28 = 882. Its blend factors come to -0.2 and 1.2, which add up to 1 like the 0
  // and 1 of the top patch.
  const Case cases[] = {
      {"far: the top patch", ZCVector3(0.5f, 0.5f, 10.0f), 1, 0, 0, 1, 1, 0, 1},
      {"just beyond 35 steps", ZCVector3(0.5f, 0.5f, 2.51f), 1, 0, 0, 1, 1, 0, 1},
      // D = 196 at the top; the last child (0.5, 0.5) has D = 882 and parent blend 2058.
      {"near: four children, last at (0.5, 0.5)", ZCVector3(0.5f, 0.5f, 1.0f), 4, 0.5f, 0.5f, 0.5f, 0, -343.0f / 1715,
       2058.0f / 1715},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mView.mLocation = c.mEye;
    // Without this the calls of the case before would be counted again.
    ClearCalls();
    donk->Draw(&mView, &ambient, 0, 1);
    EXPECT_EQ(donk->mLastDrawPatchCount, c.mPatches);
    EXPECT_EQ(CountCalls("DrawIndexedPrimitive"), c.mPatches);
    // Three constants per patch; the last patch's values stay in the registers.
    int32 constantSets = 0;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      constantSets += call.mName == "SetVertexShaderConstantF" && !call.mArgs.empty() && call.mArgs[0] >= 20 &&
                      call.mArgs[0] <= 22;
    EXPECT_EQ(constantSets, 3 * c.mPatches);
    const float* bias = VertexRegister(20);
    const float* scale = VertexRegister(21);
    const float* size = VertexRegister(22);
    EXPECT_FLOAT_EQ(bias[0], c.mLastA);
    EXPECT_FLOAT_EQ(bias[1], c.mLastB);
    EXPECT_NEAR(bias[2], c.mBlend0, 1e-4);
    EXPECT_NEAR(bias[3], c.mBlend1, 1e-4);
    EXPECT_FLOAT_EQ(scale[0], c.mLastSize);
    EXPECT_FLOAT_EQ(scale[1], c.mLastLevel);
    // Level 1 of 1 is the coarsest (15 samples); level 0 the finest (29).
    EXPECT_FLOAT_EQ(size[0], c.mLastLevel == 1 ? 14.0f : 28.0f);
  }
  // The heightmap sits on the first vertex sampler with point filtering.
  ClearCalls();
  // The eye is still at the last case's place, so this draw covers four patches, yet the filters
  // are expected to be set once for the whole draw. States 5, 6 and 7 are the mag, min and mip
  // filters of Direct3D 9, and value 1 is point filtering.
  donk->Draw(&mView, &ambient, 0, 1);
  int32 pointFilters = 0;
  for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
    if (call.mName == "SetSamplerState" && call.mArgs.size() == 3 && call.mArgs[0] == 257 && call.mArgs[2] == 1 &&
        (call.mArgs[1] == 5 || call.mArgs[1] == 6 || call.mArgs[1] == 7))
      ++pointFilters;
  EXPECT_EQ(pointFilters, 3);
  // A pass the material does not take draws nothing.
  ClearCalls();
  donk->Draw(&mView, &ambient, 0, 2);
  EXPECT_EQ(CountCalls("DrawIndexedPrimitive"), 0);
}

TEST_F(TerrainMeshTest, ABrokenStoredHeightmapDrawsAndBuildsNothingAndSaysSoOnce)
{
  ZO2DTexture* heightmap = MakeHeightmap(32);
  // Stored data claims a wider heightmap than its mips hold.
  heightmap->mWidth = 64;
  ZOTerrainMeshDonk* donk = MakeDonk(heightmap);
  // 64 texels stand for 128 samples, and 128 / 15 = 8 gives level 3. That calls for four mips,
  // while the texture holds the two packed from 32 samples.
  ASSERT_EQ(donk->mMaxLoD, 3);
  ZTestLogCapture log;
  ZCRenderLight ambient = {};
  ambient.mLightType = ELT_AmbientEmissive;
  ClearCalls();
  donk->Draw(&mView, &ambient, 0, 1);
  donk->Draw(&mView, &ambient, 0, 1);
  donk->UpdateNormalmap();
  donk->AddToPhysics();
  EXPECT_EQ(CountCalls("DrawIndexedPrimitive"), 0);
  EXPECT_EQ(donk->mNormalmap, nullptr);
  EXPECT_EQ(donk->mPhActors.GetLength(), 0);
  // Two draws, the normal map and the physics each meet the mismatch, but it is logged once in
  // total. A message per draw would repeat with each frame.
  EXPECT_EQ(LinesWith(log, u"does not hold the terrain layout"), 1);
}

TEST_F(TerrainMeshTest, TwoDonksOfOneSectorShareOneNormalMap)
{
  ZO2DTexture* heightmap = MakeHeightmap(32);
  // Both donks get the same container, the sector's absolute one, instead of the default universe.
  // The first call makes the texture there and the second has to find it again.
  ZOTerrainMeshDonk* first = MakeDonk(heightmap, mSpawnSector->GetAbsoluteContainer());
  ZOTerrainMeshDonk* second = MakeDonk(heightmap, mSpawnSector->GetAbsoluteContainer());
  first->UpdateNormalmap();
  second->UpdateNormalmap();
  ASSERT_NE(first->mNormalmap, nullptr);
  EXPECT_EQ(second->mNormalmap, first->mNormalmap);
  EXPECT_EQ(first->mNormalmap->GetName(), ZUString(u"TerrainMeshNormalmap"));
  ASSERT_EQ(first->mNormalmap->mMips.GetLength(), 1);
  EXPECT_EQ(first->mNormalmap->mMips[0].mWidth, 29u);
  // Four bytes per texel and 29 texels, one per level 0 sample, with no padding up to a power of
  // two.
  EXPECT_EQ(first->mNormalmap->mMips[0].mPitch, 4 * 29);
  EXPECT_EQ(first->mNormalmap->mMips[0].mFormat, EPF_A8R8G8B8);
}

TEST_F(TerrainMeshTest, PreSaveWritesItsLine)
{
  ZOTerrainMeshDonk* donk = MakeDonk(MakeHeightmap(32));
  ZTestLogCapture log;
  donk->PreSave();
  EXPECT_EQ(LinesWith(log, u"I'm here!"), 1);
}

TEST_F(TerrainMeshTest, LineChecksNeverHitTerrain)
{
  ZOTerrainMeshDonk* donk = MakeDonk(MakeHeightmap(32));
  ZCHitRecord hit = {};
  ZUArray<ZCHitRecord> hits;
  // The segment runs straight down through the middle of the unit square, from above the highest
  // possible height to below the lowest, so a miss cannot be blamed on the aim.
  EXPECT_FALSE(donk->LineCheck(ZCVector3(0.5f, 0.5f, 5), ZCVector3(0.5f, 0.5f, -5), 0, hit));
  EXPECT_FALSE(donk->LineCheckAllHits(ZCVector3(0.5f, 0.5f, 5), ZCVector3(0.5f, 0.5f, -5), 0, hits));
  EXPECT_EQ(hits.GetLength(), 0);
}


TEST_F(TerrainMeshTest, WithoutItsOwnMaterialTheDonkTakesTheSharedTerrainMaterialByPath)
{
  ZOTerrainMeshDonk* donk = MakeDonk(MakeHeightmap(32));
  // No shared material anywhere: nothing to draw with.
  donk->SetMaterial(nullptr);
  EXPECT_EQ(donk->mMaterialToUse, nullptr);
  EXPECT_EQ(donk->mUsedMaterialFlags, 0u);

  ZOContainer* objects = ZFCreateContainerAtPath(u"TerrainObjects", nullptr, nullptr);
  ASSERT_NE(objects, nullptr);
  // Nothing else refers to the container yet, so the root flag keeps garbage collection from
  // taking it during the test.
  objects->SetIsRoot(true);
  ZOMaterial* shared = ZFCreateObjectOfClass<ZOMaterial>(ZUID(u"TerrainMaterial"), objects);
  // The decoy has the right name in the wrong container. A lookup by name alone could return it; a
  // lookup by the full path cannot.
  ZOMaterial* decoy = ZFCreateObjectOfClass<ZOMaterial>(ZUID(u"TerrainMaterial"), mUniverse);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(decoy, nullptr);
  // The donk does not notice a shared material that appears later; the search is repeated when its
  // materials are updated.
  donk->UpdateMaterials();
  EXPECT_EQ(donk->mMaterialToUse, shared);
  EXPECT_NE(donk->mUsedMaterialFlags, 0u);

  // A material of its own wins.
  ZOMaterial* own = MakeMaterial(0, true);
  donk->SetMaterial(own);
  EXPECT_EQ(donk->mMaterialToUse, own);
  objects->SetIsRoot(false);
}

}  // namespace

namespace
{
// The import over the recording device: files written into a temporary folder.
class TerrainImportTest : public ZTTextureTest
{
protected:
  // A one-level DDS of inWidth x inHeight texels of the given four-character format, each texel
  // of inTexelBytes bytes set from the float heights (R32F) or left 0x40 (other formats).
  static std::string MakeDDS(uint32 inWidth, uint32 inHeight, uint32 inFormat, uint32 inTexelBytes)
  {
    std::string bytes("DDS ", 4);
    // Appends a number as four bytes, lowest byte first, as a DDS file stores its header fields.
    auto put = [&bytes](uint32 inValue)
    {
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(char((inValue >> shift) & 0xFFu));
    };
    // The header is 124 bytes after the four magic bytes: 31 numbers of 4 bytes, so the texels
    // start at byte 128. Zero fields still have to be written, or each later field would move.
    put(124);
    put(0x1007);  // caps, height, width, pixel format
    put(inHeight);
    put(inWidth);
    put(inWidth * inTexelBytes);
    put(0);
    put(1);
    for (int i = 0; i < 11; ++i)
      put(0);
    put(32);
    put(0x4);
    // The format goes into the four-character field as a plain number, in the way Direct 3D 9
    // float formats are stored: 114 is one 32-bit float, 113 four half floats.
    put(inFormat);
    for (int i = 0; i < 5; ++i)
      put(0);
    put(0x1000);
    for (int i = 0; i < 4; ++i)
      put(0);
    for (uint32 z = 0; z < inHeight; ++z)
      for (uint32 x = 0; x < inWidth; ++x)
      {
        if (inFormat == 114)
        {
          const float height = SourceHeight(x, z);
          bytes.append(reinterpret_cast<const char*>(&height), 4);
        }
        else
          bytes.append(size_t(inTexelBytes), char(0x40));
      }
    return bytes;
  }
  // Widens byte by byte, which holds for ASCII paths, where a byte equals its UTF-16 unit.
  static std::u16string Wide(const std::string& inPath) { return std::u16string(inPath.begin(), inPath.end()); }
};

TEST_F(TerrainImportTest, OnlyFloatImagesAtLeastAsTallAsWideBecomeHeightmaps)
{
  TempFolder folder;
  struct Case
  {
    const char* mFile;
    std::string mBytes;
    const char* mBoxPart;  // empty: imported
  };
  const std::vector<Case> cases = {
      {"Hill.dds", MakeDDS(32, 32, 114, 4), ""},
      // Eight-bit colours and half floats are not heights, however they would read as floats.
      {"Colour.png", [this] { const std::vector<uint8> png = MakePNG(32, 32); return std::string(png.begin(), png.end()); }(),
       "is not an image of 32-bit float heights"},
      {"Half.dds", MakeDDS(32, 32, 113, 8), "is not an image of 32-bit float heights"},
      {"Flat.dds", MakeDDS(32, 16, 114, 4), "less tall than wide"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mFile);
    // Message boxes pile up across cases, and the count of exactly one below holds for a single
    // import.
    Boxes().clear();
    const std::string path = folder.Write(c.mFile, c.mBytes);
    ZO2DTexture* texture = ZFImportTerrainHeightmapFile(Wide(path).c_str(), nullptr);
    if (*c.mBoxPart)
    {
      EXPECT_EQ(texture, nullptr);
      // Nothing is left at the asked path.
      const std::string name = std::string(c.mFile).substr(0, std::string(c.mFile).find('.'));
      // The import may have created a texture before it refused the file. Such an object can still
      // be listed, but it must be marked as garbage so that the name is not taken by a broken
      // heightmap.
      for (ZUObjectIterator<ZO2DTexture> it(ZO2DTexture::sClass, 0); it.IsValid(); it.Next())
      {
        if (it.GetCurrent()->GetName() == ZUString(Wide(name).c_str()))
        {
          EXPECT_TRUE(it.GetCurrent()->IsGarbage());
        }
      }
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_NE(Boxes()[0].find(c.mBoxPart), std::string::npos) << Boxes()[0];
      // The message has to name both the reason and the file, since a user may import several at
      // once.
      EXPECT_NE(Boxes()[0].find(path), std::string::npos) << Boxes()[0];
      continue;
    }
    ASSERT_NE(texture, nullptr);
    texture->SetIsRoot(true);
    mRooted.push_back(texture);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(texture->mPixelFormat, EPF_A32B32G32R32F);
    // 32 source samples are packed two to a texel.
    EXPECT_EQ(texture->mWidth, 16u);
    ASSERT_EQ(texture->mMips.GetLength(), 2);
    // The first sample, an odd one from channel 1 and the last one of the row are compared, so a
    // shift by one sample or a swapped channel would show.
    for (int32 x : {0, 5, 28})
      EXPECT_FLOAT_EQ(ZFGetTerrainHeight(texture->mMips[0], x, 7), SourceHeight(uint32(x), 7));
  }
  EXPECT_TRUE(Fatals().empty());
}


TEST_F(TerrainImportTest, TheGeneratorPacksItsShapeThroughTheLayout)
{
  const std::string text = "[Engine.ZO2DTexture Hill]\ngenerate TerrainHeightmap 256 Hill\n\n"
                           "[Engine.ZO2DTexture Step]\ngenerate TerrainHeightmap 32 Step\n";
  ZCSectorText parsed;
  std::string error;
  ASSERT_TRUE(ZFParseSectorText(text.data(), text.size(), parsed, error)) << error;
  ZOContainer* box = ZFBuildSectorContainer(u"GeneratedTerrain", parsed, error);
  ASSERT_NE(box, nullptr) << error;
  box->SetIsRoot(true);
  mRooted.push_back(box);
  ZO2DTexture* hill = DynamicCast<ZO2DTexture>(ZFFindObject(u"GeneratedTerrain.Hill"));
  ZO2DTexture* step = DynamicCast<ZO2DTexture>(ZFFindObject(u"GeneratedTerrain.Step"));
  ASSERT_TRUE(hill && step);

  // 256 samples: four levels of the 15-point grid, 225 samples a side on level 0.
  EXPECT_EQ(hill->mPixelFormat, EPF_A32B32G32R32F);
  EXPECT_EQ(hill->mWidth, 128u);
  // Levels 0 to 4, since 256 / 15 = 17 and its logarithm is 4 as a whole number. The soundness
  // check below takes this top level, 4, not the mip count.
  ASSERT_EQ(hill->mMips.GetLength(), 5);
  EXPECT_TRUE(ZFIsTerrainHeightmapSound(hill->mPixelFormat, hill->mMips, 15, 4));
  // The hill stands in the middle of the samples drawn: 1 at sample 112, 0 at the edges and
  // corners, falling from the middle outwards.
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(hill->mMips[0], 112, 112), 1.0f);
  // 0 and 224 are the first and last of the 225 samples drawn. The image itself has 256, so a hill
  // centred on the image would peak at 128 and not reach 0 at both edges.
  for (int32 edge : {0, 224})
  {
    EXPECT_FLOAT_EQ(ZFGetTerrainHeight(hill->mMips[0], edge, 112), 0.0f);
    EXPECT_FLOAT_EQ(ZFGetTerrainHeight(hill->mMips[0], 112, edge), 0.0f);
    EXPECT_FLOAT_EQ(ZFGetTerrainHeight(hill->mMips[0], edge, edge), 0.0f);
  }
  EXPECT_GT(ZFGetTerrainHeight(hill->mMips[0], 100, 112), ZFGetTerrainHeight(hill->mMips[0], 60, 112));
  // The step rises between samples 15 and 16, the middle of the 32 samples of the image.
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(step->mMips[0], 15, 3), 0.0f);
  EXPECT_FLOAT_EQ(ZFGetTerrainHeight(step->mMips[0], 16, 3), 1.0f);

  // Sizes the layout cannot take and unknown shapes are refused with the line.
  const char* const bad[] = {"generate TerrainHeightmap 48 Hill", "generate TerrainHeightmap 16 Hill",
                             "generate TerrainHeightmap 4096 Hill", "generate TerrainHeightmap 32 Cliff",
                             "generate TerrainHeightmap 32"};
  const char16_t* const containers[] = {u"OddTerrain0", u"OddTerrain1", u"OddTerrain2", u"OddTerrain3",
                                        u"OddTerrain4"};
  // 48 is no power of two, 16 and 4096 fall outside the sizes the generator takes, Cliff is no
  // known shape, and the last line names no shape at all. 16 is refused here although the level
  // count alone would accept it with level 0.
  for (size_t i = 0; i < std::size(bad); ++i)
  {
    SCOPED_TRACE(bad[i]);
    const std::string odd = std::string("[Engine.ZO2DTexture Odd]\n") + bad[i] + "\n";
    ASSERT_TRUE(ZFParseSectorText(odd.data(), odd.size(), parsed, error));
    EXPECT_EQ(ZFBuildSectorContainer(containers[i], parsed, error), nullptr);
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

}  // namespace
