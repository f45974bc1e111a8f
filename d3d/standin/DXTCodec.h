// DXT1 and DXT5 blocks (4x4 texels; 8 and 16 bytes). Decoding is ours; encoding goes through
// stb_dxt. Images here are 8-bit B, G, R, A in memory (the A8R8G8B8 layout), rows packed.
#pragma once

#include "d3d/standin/D3D9StandIn.h"

#include <cstddef>
#include <cstdint>

// Decodes a whole level: inBlocks holds block rows at inPitch bytes; outBGRA gets width x height
// texels. False for a format that is not DXT1 or DXT5.
bool DXTDecompress(D3DFORMAT inFormat, const uint8_t* inBlocks, size_t inPitch, uint32_t inWidth,
                   uint32_t inHeight, uint8_t* outBGRA);
// Encodes a whole level into block rows at outPitch bytes. Edge blocks repeat the last texel.
bool DXTCompress(D3DFORMAT inFormat, const uint8_t* inBGRA, uint32_t inWidth, uint32_t inHeight,
                 uint8_t* outBlocks, size_t outPitch);
