// Heightmaps come from image files and stored containers. A random source image goes through
// the packing (reads stay inside the image); a random stored texture (format, sizes, mips) goes
// through the level count, the layout check and, when the check passes, the normal map and
// every patch's physics samples, which must stay inside the mips and the 16-bit range.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "engine/mesh/TerrainMesh.h"
#include "engine/render/Textures.h"

namespace
{
int FuzzTerrainHeightmap(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInput input(inData, inSize);
  const uint8_t mode = input.Byte();
  // Small block sizes keep the layouts small; 15 is the grid's own.
  const int32 blockSize = (mode & 0x80) ? 15 : 2 + (input.Byte() % 30);

  if (mode & 1)
  {
    // A source image of float heights.
    const uint32 width = input.Byte();
    const uint32 height = input.Byte();
    std::vector<float> image(size_t(width) * height);
    for (float& value : image)
      value = input.Take<float>();
    ZUArray<ZCMipData> mips;
    const int32 levels = ZFPackTerrainHeightmap(image.data(), width, height, blockSize, mips);
    ZT_FUZZ_CHECK(levels >= -1);
    ZT_FUZZ_CHECK(levels < 0 ? mips.GetLength() == 0 : mips.GetLength() == levels + 1);
    if (levels >= 0)
      ZT_FUZZ_CHECK(ZFIsTerrainHeightmapSound(EPF_A32B32G32R32F, mips, blockSize, levels));
    return 0;
  }

  // A stored texture: its format, width, and mips with their own sizes and bytes.
  const int32 format = input.Byte() % 12;
  const uint32 textureWidth = input.Take<uint16_t>();
  const int32 mipCount = input.Byte() % 6;
  ZUArray<ZCMipData> mips;
  mips.InsertZeroed(0, mipCount);
  for (ZCMipData& mip : mips)
  {
    mip.mFormat = format;
    mip.mWidth = input.Take<uint16_t>() % 512;
    mip.mHeight = input.Take<uint16_t>() % 1024;
    mip.mPitch = int32(input.Take<uint16_t>()) - 16;
    const size_t bytes = input.Take<uint16_t>();
    for (size_t i = 0; i < bytes && !input.AtEnd(); ++i)
      mip.mTexData.Append(input.Byte());
  }
  const int32 levels = ZFGetTerrainLevelCount(blockSize, 2 * textureWidth);
  if (!ZFIsTerrainHeightmapSound(format, mips, blockSize, levels))
    return 0;
  ZUArray<uint8> normals;
  ZFBuildTerrainNormalBytes(mips[0], blockSize, levels, ZCVector3(1.0f, 2.0f, 3.0f), normals);
  const int32 n = ZFGetTerrainLevelSamples(blockSize, levels, 0);
  ZT_FUZZ_CHECK(normals.GetLength() == n * n * 4);
  for (int32 i = 3; i < normals.GetLength(); i += 4)
    ZT_FUZZ_CHECK(normals[i] == 0);
  const int32 patches = 1 << levels;
  ZUArray<uint32> samples;
  for (int32 j = 0; j < patches; ++j)
    for (int32 k = 0; k < patches; ++k)
    {
      ZFBuildTerrainHeightFieldSamples(mips[0], blockSize, j, k, samples);
      ZT_FUZZ_CHECK(samples.GetLength() == blockSize * blockSize);
      for (uint32 sample : samples)
        ZT_FUZZ_CHECK(sample <= 0xFFFFu);
    }
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(terrain_heightmap, FuzzTerrainHeightmap)
