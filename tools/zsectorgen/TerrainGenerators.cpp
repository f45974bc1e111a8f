/*
 * Computes a square image of heights, packs it into the mip levels of a 2D texture and then
 * describes the packed layout in the texture's fields. The arguments are checked before the
 * texture is touched, but a failed packing leaves its levels already emptied. The cast to the
 * texture is unchecked, so the object must be of the class ZFTerrainGeneratorClass returns.
 */
#include "tools/zsectorgen/TerrainGenerators.h"

#include <cmath>
#include <cstdlib>

#include "engine/mesh/TerrainMesh.h"
#include "engine/render/Textures.h"

namespace
{
constexpr int32 kGridBlockSize = 15;

// A bump over the inUsed x inUsed samples the terrain draws (the rest of the image is never read).
float HillHeight(uint32 inX, uint32 inZ, uint32 inUsed)
{
  // With inUsed 29, half is 14: sample 14 gives r = 0 and height 1, sample 0 gives r = 1 and
  // height 0.
  const float half = 0.5f * float(inUsed - 1);
  const float dx = (float(inX) - half) / half;
  const float dz = (float(inZ) - half) / half;
  const float r = std::sqrt(dx * dx + dz * dz);
  return r >= 1.0f ? 0.0f : 0.5f * (1.0f + std::cos(3.14159265f * r));
}
}  // namespace

ZOClass* ZFTerrainGeneratorClass()
{
  return ZO2DTexture::sClass;
}

bool ZFGenerateTerrainHeightmap(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  char* end = nullptr;
  const unsigned long samples = inArguments.size() == 2 ? std::strtoul(inArguments[0].c_str(), &end, 10) : 0;
  const std::string shape = inArguments.size() == 2 ? inArguments[1] : std::string();
  // A power of two shares no bit with the number below it: 64 & 63 is 0, but 48 & 47 is 32. With a
  // wrong argument count samples is 0, so the range test fails first.
  if (samples < 32 || samples > 2048 || (samples & (samples - 1)) != 0 || !end || *end != 0 ||
      (shape != "Hill" && shape != "Step" && shape != "Flat"))
  {
    outError = "expected <power-of-2 samples from 32 to 2048> <Hill|Step|Flat>";
    return false;
  }
  const uint32 n = uint32(samples);
  const int32 levels = ZFGetTerrainLevelCount(kGridBlockSize, n);
  const uint32 used = levels >= 0 ? uint32(ZFGetTerrainLevelSamples(kGridBlockSize, levels, 0)) : n;
  std::vector<float> heights(size_t(n) * n);
  for (uint32 z = 0; z < n; ++z)
    for (uint32 x = 0; x < n; ++x)
      heights[size_t(z) * n + x] = shape == "Hill" ? HillHeight(x, z, used) : shape == "Step" ? (x < n / 2 ? 0.0f : 1.0f)
                                                                                          : 0.5f;
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ioObject);
  texture->mMips.Clear(0);
  if (ZFPackTerrainHeightmap(heights.data(), n, n, kGridBlockSize, texture->mMips) < 0)
  {
    outError = "the heights cannot be packed";
    return false;
  }
  texture->mPixelFormat = EPF_A32B32G32R32F;
  texture->mCompressionType = ETCT_None;
  texture->mMipCount = texture->mMips.GetLength();
  texture->mMipsStartingLevel = 0;
  // For 64 samples this is 32 x 64 texels of four floats: 8192 floats for 4096 heights.
  texture->mWidth = n / 2;
  texture->mHeight = n;
  texture->mFilterType = ETFT_Point;
  return true;
}
