#include "tools/zsectorgen/TextureGenerators.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "d3d/standin/DXTCodec.h"
#include "engine/render/Textures.h"

namespace
{
bool ParseSize(const std::string& inWord, uint32 inMax, uint32& outValue)
{
  char* end = nullptr;
  const unsigned long value = std::strtoul(inWord.c_str(), &end, 10);
  if (inWord.empty() || *end != 0 || value == 0 || value > inMax)
    return false;
  outValue = static_cast<uint32>(value);
  return true;
}

bool ParseColour(const std::string& inWord, uint32& outColour)
{
  char* end = nullptr;
  if (inWord.size() != 8)
    return false;
  outColour = static_cast<uint32>(std::strtoul(inWord.c_str(), &end, 16));
  return *end == 0;
}

// Pixels in memory as B, G, R, A (the A8R8G8B8 layout).
void PutPixel(std::vector<uint8_t>& ioPixels, size_t inIndex, uint32 inColour)
{
  for (int32 c = 0; c < 4; ++c)
    ioPixels[inIndex * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(inColour >> (8 * c));
}

// One level of the engine's record from B, G, R, A pixels in the texture's format.
bool AppendLevel(ZO2DTexture* ioTexture, const std::vector<uint8_t>& inPixels, uint32 inWidth, uint32 inHeight)
{
  uint64 rowBytes = 0;
  uint32 rows = 0;
  if (!ZRGetMipLayout(ioTexture->mPixelFormat, inWidth, inHeight, rowBytes, rows))
    return false;
  ioTexture->mMips.InsertZeroed(ioTexture->mMips.GetLength(), 1);
  ZCMipData& mip = ioTexture->mMips.GetLast();
  mip.mFormat = ioTexture->mPixelFormat;
  mip.mWidth = inWidth;
  mip.mHeight = inHeight;
  mip.mPitch = static_cast<int32>(rowBytes);
  const int32 size = static_cast<int32>(rowBytes * rows);
  mip.mTexData.Clear(size);
  mip.mTexData.SetLength(size);
  if (ioTexture->mPixelFormat == EPF_A8R8G8B8)
  {
    std::copy(inPixels.begin(), inPixels.end(), mip.mTexData.GetBasePtr());
    return true;
  }
  const D3DFORMAT format = ioTexture->mPixelFormat == EPF_DXT1 ? D3DFMT_DXT1 : D3DFMT_DXT5;
  return DXTCompress(format, inPixels.data(), inWidth, inHeight, mip.mTexData.GetBasePtr(), rowBytes);
}

void StartTexture(ZO2DTexture* ioTexture, uint32 inWidth, uint32 inHeight, int32 inCompression)
{
  ioTexture->mMips.Clear(0);
  ioTexture->mCompressionType = inCompression;
  ioTexture->mPixelFormat = ZRGetFormatForCompression(inCompression, EPF_A8R8G8B8);
  ioTexture->mWidth = inWidth;
  ioTexture->mHeight = inHeight;
  ioTexture->mMipsStartingLevel = 0;
}
}  // namespace

ZOClass* ZFTextureGeneratorClass()
{
  return ZO2DTexture::sClass;
}

bool ZFGenerateSolidTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  uint32 width = 0, height = 0, colour = 0;
  if (inArguments.size() != 3 || !ParseSize(inArguments[0], kMaxTextureDimension, width) ||
      !ParseSize(inArguments[1], kMaxTextureDimension, height) || !ParseColour(inArguments[2], colour))
  {
    outError = "expected <width> <height> <AARRGGBB>";
    return false;
  }
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ioObject);
  StartTexture(texture, width, height, ETCT_None);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    PutPixel(pixels, i, colour);
  AppendLevel(texture, pixels, width, height);
  texture->mMipCount = 1;
  return true;
}

bool ZFGenerateCheckerTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  uint32 size = 0, cells = 0, first = 0, second = 0;
  int32 compression = -1;
  if (inArguments.size() == 5)
    compression = inArguments[4] == "DXT1" ? ETCT_DXT1 : inArguments[4] == "DXT5" ? ETCT_DXT5
                                                      : inArguments[4] == "None" ? ETCT_None
                                                                                 : -1;
  if (compression < 0 || !ParseSize(inArguments[0], 2048, size) || (size & (size - 1)) != 0 ||
      !ParseSize(inArguments[1], size, cells) || !ParseColour(inArguments[2], first) ||
      !ParseColour(inArguments[3], second))
  {
    outError = "expected <power-of-2 size up to 2048> <cells> <AARRGGBB> <AARRGGBB> <DXT1|DXT5|None>";
    return false;
  }
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ioObject);
  StartTexture(texture, size, size, compression);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  for (uint32 y = 0; y < size; ++y)
    for (uint32 x = 0; x < size; ++x)
      PutPixel(pixels, static_cast<size_t>(y) * size + x, ((x * cells / size + y * cells / size) & 1) ? second : first);
  for (uint32 edge = size;; edge /= 2)
  {
    if (!AppendLevel(texture, pixels, edge, edge))
    {
      outError = "the level could not be encoded";
      return false;
    }
    if (edge == 1)
      break;
    // The next level: each texel the mean of the 2 x 2 above it.
    const uint32 half = edge / 2;
    std::vector<uint8_t> next(static_cast<size_t>(half) * half * 4);
    for (uint32 y = 0; y < half; ++y)
      for (uint32 x = 0; x < half; ++x)
        for (uint32 c = 0; c < 4; ++c)
        {
          uint32 sum = 0;
          for (uint32 k = 0; k < 4; ++k)
            sum += pixels[((static_cast<size_t>(2 * y + k / 2) * edge) + 2 * x + k % 2) * 4 + c];
          next[(static_cast<size_t>(y) * half + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
        }
    pixels.swap(next);
  }
  texture->mMipCount = texture->mMips.GetLength();
  return true;
}
