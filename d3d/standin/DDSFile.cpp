// DDS reading (layout in the header).
#include "d3d/standin/DDSFile.h"

#include <cstring>

namespace
{
// Turns the bytes of a DDS file into a DDSImage that points back into those bytes. DDSRead checks
// the magic, the header sizes, the dimensions and the mip count, picks a D3DFORMAT, then walks the
// levels in file order and refuses the file as soon as one would run past the end. Header fields
// are assembled byte by byte, so neither alignment nor host byte order matters.
uint32_t ReadU32(const uint8_t* inBytes)
{
  return (uint32_t)inBytes[0] | ((uint32_t)inBytes[1] << 8) | ((uint32_t)inBytes[2] << 16) |
         ((uint32_t)inBytes[3] << 24);
}

constexpr size_t kHeaderBytes = 4 + 124;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRGB = 0x40;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;
}  // namespace

bool DDSHasMagic(const void* inData, size_t inSize)
{
  return inData && inSize >= 4 && std::memcmp(inData, "DDS ", 4) == 0;
}

bool DDSRead(const void* inData, size_t inSize, DDSImage& outImage)
{
  if (!DDSHasMagic(inData, inSize) || inSize < kHeaderBytes)
    return false;
  const uint8_t* bytes = (const uint8_t*)inData;
  const uint8_t* header = bytes + 4;
  if (ReadU32(header) != 124 || ReadU32(header + 72) != 32)
    return false;
  uint32_t flags = ReadU32(header + 4);
  uint32_t height = ReadU32(header + 8);
  uint32_t width = ReadU32(header + 12);
  uint32_t mipCount = (flags & kFlagMipCount) ? ReadU32(header + 24) : 1;
  // Seven words and the 11 reserved ones come before the pixel format: 18 * 4 = 72 bytes from the
  // end of the magic.
  const uint8_t* pixel = header + 72;
  uint32_t pixelFlags = ReadU32(pixel + 4);
  uint32_t fourCC = ReadU32(pixel + 8);
  uint32_t bitCount = ReadU32(pixel + 12);
  uint32_t caps2 = ReadU32(header + 108);
  if (width == 0 || height == 0 || width > kDDSMaxDimension || height > kDDSMaxDimension)
    return false;
  if (caps2 & (kCaps2CubeMap | kCaps2Volume))
    return false;
  if (mipCount == 0)
    mipCount = 1;
  // A side of 8192 halves 13 times before reaching 1, which gives the 14 levels of kDDSMaxLevels.
  if (mipCount > kDDSMaxLevels || mipCount > D3DGetFullMipCount(width, height))
    return false;

  D3DFORMAT format = D3DFMT_UNKNOWN;
  if (pixelFlags & kPixelFourCC)
  {
    // The code field is compared with the D3DFORMAT values themselves, so a match needs only a
    // cast.
    switch (fourCC)
    {
      case D3DFMT_DXT1:
      case D3DFMT_DXT5:
      case D3DFMT_G16R16:
      case D3DFMT_G16R16F:
      case D3DFMT_A16B16G16R16F:
      case D3DFMT_R32F:
      case D3DFMT_A32B32G32R32F:
        format = (D3DFORMAT)fourCC;
        break;
      default:
        return false;
    }
  }
  else if ((pixelFlags & kPixelRGB) && bitCount == 32 && ReadU32(pixel + 16) == 0xFF0000u &&
           ReadU32(pixel + 20) == 0xFF00u && ReadU32(pixel + 24) == 0xFFu)
  {
    uint32_t alphaMask = ReadU32(pixel + 28);
    format = ((pixelFlags & kPixelAlpha) && alphaMask == 0xFF000000u) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }
  else
    return false;

  // Filled locally and moved out at the end, so a refused file leaves outImage untouched.
  DDSImage image;
  image.mFormat = format;
  image.mWidth = width;
  image.mHeight = height;
  size_t offset = kHeaderBytes;
  for (uint32_t level = 0; level < mipCount; ++level)
  {
    DDSLevel entry;
    // The shorter side reaches zero first and is held at 1: level 2 of an 8x2 image is 2x1.
    entry.mWidth = width >> level ? width >> level : 1;
    entry.mHeight = height >> level ? height >> level : 1;
    if (!D3DGetLevelLayout(format, entry.mWidth, entry.mHeight, &entry.mRowBytes, &entry.mRowCount))
      return false;
    uint64_t levelBytes = entry.mRowBytes * entry.mRowCount;
    // offset starts at 128, which inSize is known to cover, and grows only after this check, so
    // the subtraction cannot wrap.
    if (levelBytes > inSize - offset)
      return false;
    // Borrowed, not copied: the caller must keep the input bytes alive as long as the image is
    // used.
    entry.mData = bytes + offset;
    offset += (size_t)levelBytes;
    image.mLevels.push_back(entry);
  }
  outImage = std::move(image);
  return true;
}
