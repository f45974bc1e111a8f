// Direct3DCreate9, the back-end setting, and the format facts every device shares.
#include "d3d/standin/D3D9StandIn.h"

#include "d3d/standin/GLDevice.h"
#include "d3d/standin/RecordingDevice.h"
#include "d3d/standin/StandInLocal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
// Held as an int and cast back in D3DGetBackEnd; being atomic, it can be set on one thread while
// another reads it. Direct3DCreate9 reads it once per call, so a change affects only objects made
// afterwards.
std::atomic<int> sBackEnd{ED3DBE_GL};

// Clamps first, since a float outside the range of the integer would not convert to a useful byte,
// then rounds to nearest: 0.5 gives 127.5, stored as 128.
uint8_t ToUnorm8(float inValue)
{
  float v = std::clamp(inValue, 0.0f, 1.0f);
  return (uint8_t)std::lround(v * 255.0f);
}

uint16_t ToUnorm16(float inValue)
{
  float v = std::clamp(inValue, 0.0f, 1.0f);
  return (uint16_t)std::lround(v * 65535.0f);
}
}  // namespace

void D3DSetBackEnd(ED3DBackEnd inBackEnd)
{
  sBackEnd = inBackEnd;
}
ED3DBackEnd D3DGetBackEnd()
{
  return (ED3DBackEnd)sBackEnd.load();
}

IDirect3D9* Direct3DCreate9(UINT inSDKVersion)
{
  if (inSDKVersion != D3D_SDK_VERSION)
    return nullptr;
  switch (D3DGetBackEnd())
  {
    case ED3DBE_Recording:
      return new D3DRecording();
    case ED3DBE_GL:
      return D3DCreateGL();
  }
  return nullptr;
}

// 0 marks a format without a size per pixel: the DXT formats, which are sized by block, the index
// formats and unknown values. D3DGetLevelLayout turns that 0 into false.
uint32_t D3DBytesPerPixel(D3DFORMAT inFormat)
{
  switch (inFormat)
  {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_G16R16:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
      return 4;
    case D3DFMT_A16B16G16R16F:
      return 8;
    case D3DFMT_A32B32G32R32F:
      return 16;
    default:
      return 0;
  }
}

bool D3DIsBlockFormat(D3DFORMAT inFormat)
{
  return inFormat == D3DFMT_DXT1 || inFormat == D3DFMT_DXT5;
}
bool D3DIsDepthFormat(D3DFORMAT inFormat)
{
  return inFormat == D3DFMT_D24S8 || inFormat == D3DFMT_D32;
}

bool D3DGetLevelLayout(D3DFORMAT inFormat, uint32_t inWidth, uint32_t inHeight, uint64_t* outRowBytes,
                       uint32_t* outRowCount)
{
  if (D3DIsBlockFormat(inFormat))
  {
    // A 4x4 block takes 8 bytes in DXT1 and 16 in DXT5. Sizes round up to whole blocks, so a 5x5
    // DXT1 level has 2 blocks per row, 16 bytes, and 2 rows. Widening before the + 3 keeps the sum
    // from wrapping.
    uint64_t blockBytes = inFormat == D3DFMT_DXT1 ? 8 : 16;
    *outRowBytes = ((uint64_t)inWidth + 3) / 4 * blockBytes;
    *outRowCount = std::max<uint32_t>(1, (uint32_t)(((uint64_t)inHeight + 3) / 4));
    return true;
  }
  uint32_t bytes = D3DBytesPerPixel(inFormat);
  // The outputs stay unwritten on this path, so a caller must test the result before using them.
  if (bytes == 0)
    return false;
  *outRowBytes = (uint64_t)inWidth * bytes;
  *outRowCount = inHeight;
  return true;
}

uint32_t D3DGetFullMipCount(uint32_t inWidth, uint32_t inHeight)
{
  // The longer side decides the length of the chain: 256x64 halves eight times to reach 1, which
  // makes 9 levels. Odd sizes round down, so 5 goes 5, 2, 1. A size of 0 gives 1.
  uint32_t size = std::max(inWidth, inHeight);
  uint32_t count = 1;
  while (size > 1)
  {
    size >>= 1;
    ++count;
  }
  return count;
}

uint16_t D3DFloatToHalf(float inValue)
{
  uint32_t bits;
  std::memcpy(&bits, &inValue, 4);
  uint32_t sign = (bits >> 16) & 0x8000;
  // Moves the exponent from the float bias of 127 to the half bias of 15. For 1.0 the field 127
  // becomes 15, and the result is 0x3C00.
  int32_t exponent = (int32_t)((bits >> 23) & 0xFF) - 127 + 15;
  uint32_t mantissa = bits & 0x7FFFFF;
  // Infinity keeps an empty mantissa. A NaN gets 0x200 set, because shifting its payload down
  // could leave zero bits and turn it into infinity.
  if (((bits >> 23) & 0xFF) == 0xFF)
    return (uint16_t)(sign | 0x7C00 | (mantissa ? 0x200 : 0));
  // 65536 is the first power of two that lands here, and it becomes infinity.
  if (exponent >= 31)
    return (uint16_t)(sign | 0x7C00);
  if (exponent <= 0)
  {
    // Below 2^-25 the value is less than half of the smallest half, 2^-24, so only the sign
    // survives.
    if (exponent < -10)
      return (uint16_t)sign;
    // A subnormal half has no implied leading one, so the bit is made explicit before shifting.
    // For 2^-15 the exponent is 0, the shift 14, and 0x800000 becomes 0x200.
    mantissa |= 0x800000;
    uint32_t shift = (uint32_t)(14 - exponent);
    uint32_t half = mantissa >> shift;
    if ((mantissa >> (shift - 1)) & 1)
      ++half;
    return (uint16_t)(sign | half);
  }
  uint32_t half = sign | ((uint32_t)exponent << 10) | (mantissa >> 13);
  if (mantissa & 0x1000)
    ++half;  // round half up; a carry into the exponent is still the right value
  return (uint16_t)half;
}

float D3DHalfToFloat(uint16_t inValue)
{
  uint32_t sign = (uint32_t)(inValue & 0x8000) << 16;
  uint32_t exponent = (inValue >> 10) & 0x1F;
  uint32_t mantissa = inValue & 0x3FF;
  uint32_t bits;
  if (exponent == 0)
  {
    if (mantissa == 0)
      bits = sign;
    else
    {
      // Normalises a subnormal half, which a float can hold as a normal number. 0x0001 shifts ten
      // times, taking the exponent from 113 to 103, which is 2^-24.
      exponent = 127 - 15 + 1;
      while (!(mantissa & 0x400))
      {
        mantissa <<= 1;
        --exponent;
      }
      bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
    }
  }
  else if (exponent == 31)
    bits = sign | 0x7F800000 | (mantissa << 13);
  else
    bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
  float out;
  std::memcpy(&out, &bits, 4);
  return out;
}

bool D3DWritePixel(D3DFORMAT inFormat, uint8_t* outPixel, const float inRGBA[4])
{
  switch (inFormat)
  {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      // In memory the bytes run blue, green, red, alpha, the low byte of the 32-bit pixel first.
      outPixel[0] = ToUnorm8(inRGBA[2]);
      outPixel[1] = ToUnorm8(inRGBA[1]);
      outPixel[2] = ToUnorm8(inRGBA[0]);
      outPixel[3] = inFormat == D3DFMT_X8R8G8B8 ? 0xFF : ToUnorm8(inRGBA[3]);
      return true;
    case D3DFMT_G16R16:
    {
      uint16_t v[2] = {ToUnorm16(inRGBA[0]), ToUnorm16(inRGBA[1])};
      std::memcpy(outPixel, v, 4);
      return true;
    }
    case D3DFMT_G16R16F:
    {
      // Float formats are not clamped, so values outside 0 to 1 survive within the range of the
      // format.
      uint16_t v[2] = {D3DFloatToHalf(inRGBA[0]), D3DFloatToHalf(inRGBA[1])};
      std::memcpy(outPixel, v, 4);
      return true;
    }
    case D3DFMT_A16B16G16R16F:
    {
      uint16_t v[4];
      for (int i = 0; i < 4; ++i)
        v[i] = D3DFloatToHalf(inRGBA[i]);
      std::memcpy(outPixel, v, 8);
      return true;
    }
    case D3DFMT_R32F:
      std::memcpy(outPixel, &inRGBA[0], 4);
      return true;
    case D3DFMT_A32B32G32R32F:
      std::memcpy(outPixel, inRGBA, 16);
      return true;
    default:
      return false;
  }
}

// The inverse of D3DWritePixel for the same formats. Channels that the format does not store come
// back as 1, and false leaves outRGBA untouched.
bool D3DReadPixel(D3DFORMAT inFormat, const uint8_t* inPixel, float outRGBA[4])
{
  switch (inFormat)
  {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      outRGBA[0] = inPixel[2] / 255.0f;
      outRGBA[1] = inPixel[1] / 255.0f;
      outRGBA[2] = inPixel[0] / 255.0f;
      outRGBA[3] = inFormat == D3DFMT_X8R8G8B8 ? 1.0f : inPixel[3] / 255.0f;
      return true;
    case D3DFMT_G16R16:
    {
      uint16_t v[2];
      std::memcpy(v, inPixel, 4);
      outRGBA[0] = v[0] / 65535.0f;
      outRGBA[1] = v[1] / 65535.0f;
      outRGBA[2] = 1.0f;
      outRGBA[3] = 1.0f;
      return true;
    }
    case D3DFMT_G16R16F:
    {
      uint16_t v[2];
      std::memcpy(v, inPixel, 4);
      outRGBA[0] = D3DHalfToFloat(v[0]);
      outRGBA[1] = D3DHalfToFloat(v[1]);
      outRGBA[2] = 1.0f;
      outRGBA[3] = 1.0f;
      return true;
    }
    case D3DFMT_A16B16G16R16F:
    {
      uint16_t v[4];
      std::memcpy(v, inPixel, 8);
      for (int i = 0; i < 4; ++i)
        outRGBA[i] = D3DHalfToFloat(v[i]);
      return true;
    }
    case D3DFMT_R32F:
      std::memcpy(&outRGBA[0], inPixel, 4);
      outRGBA[1] = outRGBA[2] = outRGBA[3] = 1.0f;
      return true;
    case D3DFMT_A32B32G32R32F:
      std::memcpy(outRGBA, inPixel, 16);
      return true;
    default:
      return false;
  }
}
