// DXT block codec (see the header). A DXT1 block: two 5:6:5 colours and 2-bit indices; the
// first colour above the second selects four colours, else three and transparent black. A DXT5
// block adds two alpha values and 3-bit indices before a four-colour block.
#include "d3d/standin/DXTCodec.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cstring>

namespace
{
// Converts whole texture levels between DXT1 or DXT5 blocks and packed BGRA texels, one 4x4 block
// at a time. Decoding expands the block's two end colours, builds a small palette and looks up
// each texel's index, with a second pass for DXT5 alpha; texels beyond the image edge are dropped.
// Encoding gathers 16 texels, repeating the edge ones, and hands them to stb_dxt. Both directions
// refuse other formats before touching the output.
void Expand565(uint16_t inColor, int outRGB[3])
{
  int r = (inColor >> 11) & 31, g = (inColor >> 5) & 63, b = inColor & 31;
  // The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248 |
  // 7 = 255, and 16 becomes 128 | 4 = 132.
  outRGB[0] = (r << 3) | (r >> 2);
  outRGB[1] = (g << 2) | (g >> 4);
  outRGB[2] = (b << 3) | (b >> 2);
}

// One colour block into 16 BGRA texels.
void DecodeColorBlock(const uint8_t* inBlock, bool inAllowTransparent, uint8_t outTexels[64])
{
  uint16_t c0 = (uint16_t)(inBlock[0] | (inBlock[1] << 8));
  uint16_t c1 = (uint16_t)(inBlock[2] | (inBlock[3] << 8));
  int colors[4][4];
  Expand565(c0, colors[0]);
  Expand565(c1, colors[1]);
  colors[0][3] = colors[1][3] = 255;
  // The packed 16-bit values are compared, not the expanded colours. DXT5 passes false, so its
  // colour blocks use four colours whatever the order.
  if (c0 > c1 || !inAllowTransparent)
  {
    for (int i = 0; i < 3; ++i)
    {
      // With end values 255 and 0 the two steps between are 170 and 85.
      colors[2][i] = (2 * colors[0][i] + colors[1][i]) / 3;
      colors[3][i] = (colors[0][i] + 2 * colors[1][i]) / 3;
    }
    colors[2][3] = colors[3][3] = 255;
  }
  else
  {
    for (int i = 0; i < 3; ++i)
    {
      colors[2][i] = (colors[0][i] + colors[1][i]) / 2;
      colors[3][i] = 0;
    }
    colors[2][3] = 255;
    colors[3][3] = 0;
  }
  uint32_t indices = (uint32_t)inBlock[4] | ((uint32_t)inBlock[5] << 8) | ((uint32_t)inBlock[6] << 16) |
                     ((uint32_t)inBlock[7] << 24);
  for (int texel = 0; texel < 16; ++texel)
  {
    // Texels run row by row from the lowest bits: texel 5 (second row, second column) uses bits 10
    // and 11.
    const int* color = colors[(indices >> (2 * texel)) & 3];
    outTexels[texel * 4 + 0] = (uint8_t)color[2];
    outTexels[texel * 4 + 1] = (uint8_t)color[1];
    outTexels[texel * 4 + 2] = (uint8_t)color[0];
    outTexels[texel * 4 + 3] = (uint8_t)color[3];
  }
}

// Overwrites only the fourth byte of each texel, so it has to run after DecodeColorBlock, which
// sets that byte too.
void DecodeAlphaBlock(const uint8_t* inBlock, uint8_t ioTexels[64])
{
  int alphas[8];
  alphas[0] = inBlock[0];
  alphas[1] = inBlock[1];
  // The order of the end values picks the palette. 255 then 0 gives six steps between, the first
  // 1530 / 7 = 218; 0 then 255 gives four, the first 51, plus fixed 0 and 255.
  if (alphas[0] > alphas[1])
    for (int i = 1; i < 7; ++i)
      alphas[i + 1] = ((7 - i) * alphas[0] + i * alphas[1]) / 7;
  else
  {
    for (int i = 1; i < 5; ++i)
      alphas[i + 1] = ((5 - i) * alphas[0] + i * alphas[1]) / 5;
    alphas[6] = 0;
    alphas[7] = 255;
  }
  // The 16 three-bit indices fill 48 bits and may straddle bytes (texel 2 uses bits 6 to 8), hence
  // one wide integer.
  uint64_t indices = 0;
  for (int i = 0; i < 6; ++i)
    indices |= (uint64_t)inBlock[2 + i] << (8 * i);
  for (int texel = 0; texel < 16; ++texel)
    ioTexels[texel * 4 + 3] = (uint8_t)alphas[(indices >> (3 * texel)) & 7];
}
}  // namespace

bool DXTDecompress(D3DFORMAT inFormat, const uint8_t* inBlocks, size_t inPitch, uint32_t inWidth,
                   uint32_t inHeight, uint8_t* outBGRA)
{
  if (inFormat != D3DFMT_DXT1 && inFormat != D3DFMT_DXT5)
    return false;
  const size_t blockBytes = inFormat == D3DFMT_DXT1 ? 8 : 16;
  uint8_t texels[64];
  // Block counts round up: a width of 5 takes two columns.
  for (uint32_t by = 0; by < (inHeight + 3) / 4; ++by)
    for (uint32_t bx = 0; bx < (inWidth + 3) / 4; ++bx)
    {
      const uint8_t* block = inBlocks + by * inPitch + bx * blockBytes;
      if (inFormat == D3DFMT_DXT1)
        DecodeColorBlock(block, true, texels);
      else
      {
        // In a DXT5 block the alpha half comes first and the colour half starts at byte 8.
        DecodeColorBlock(block + 8, false, texels);
        DecodeAlphaBlock(block, texels);
      }
      // Only texels inside the image are copied; at width 5 the second block column supplies one
      // texel per row.
      for (uint32_t y = 0; y < 4 && by * 4 + y < inHeight; ++y)
        for (uint32_t x = 0; x < 4 && bx * 4 + x < inWidth; ++x)
          std::memcpy(outBGRA + ((size_t)(by * 4 + y) * inWidth + bx * 4 + x) * 4, texels + (y * 4 + x) * 4,
                      4);
    }
  return true;
}

bool DXTCompress(D3DFORMAT inFormat, const uint8_t* inBGRA, uint32_t inWidth, uint32_t inHeight,
                 uint8_t* outBlocks, size_t outPitch)
{
  if (inFormat != D3DFMT_DXT1 && inFormat != D3DFMT_DXT5)
    return false;
  const size_t blockBytes = inFormat == D3DFMT_DXT1 ? 8 : 16;
  unsigned char rgba[64];
  for (uint32_t by = 0; by < (inHeight + 3) / 4; ++by)
    for (uint32_t bx = 0; bx < (inWidth + 3) / 4; ++bx)
    {
      for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
        {
          // At width 5 the second column reads x = 4 four times. A zero size never gets here,
          // since the block loops do not run.
          uint32_t sx = std::min(bx * 4 + x, inWidth - 1), sy = std::min(by * 4 + y, inHeight - 1);
          const uint8_t* texel = inBGRA + ((size_t)sy * inWidth + sx) * 4;
          unsigned char* out = rgba + (y * 4 + x) * 4;
          // stb_dxt takes R, G, B, A order, so red and blue are swapped.
          out[0] = texel[2];
          out[1] = texel[1];
          out[2] = texel[0];
          out[3] = texel[3];
        }
      stb_compress_dxt_block(outBlocks + by * outPitch + bx * blockBytes, rgba,
                             inFormat == D3DFMT_DXT5 ? 1 : 0, STB_DXT_HIGHQUAL);
    }
  return true;
}
