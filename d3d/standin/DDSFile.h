// DDS files: the 2D textures the engine imports (DXT1, DXT5, 32-bit RGB with or without alpha,
// and the Direct3D format numbers of the float formats in the four-character code field).
//
// Layout (little-endian): "DDS " magic, then a 124-byte header: size (124), flags, height,
// width, pitch or linear size, depth, mip-map count (used when flag 0x20000 is set), 11 reserved
// words, the pixel format (32 bytes: size 32, flags (0x4 four-character code, 0x40 RGB, 0x1
// alpha), four-character code, bit count, red, green, blue and alpha masks), caps, caps2 (0x200
// cube map, 0x200000 volume), caps3, caps4, one reserved word. The levels follow, largest
// first, rows packed (4x4 block rows for DXT).
// Cube maps, volumes and the extended header are refused. Sizes are checked against the bytes.
#pragma once

#include "d3d/standin/D3D9StandIn.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kDDSMaxDimension = 8192;
constexpr uint32_t kDDSMaxLevels = 14;

struct DDSLevel
{
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  uint64_t mRowBytes = 0;
  uint32_t mRowCount = 0;
  const uint8_t* mData = nullptr;  // inside the bytes handed to DDSRead
};

struct DDSImage
{
  D3DFORMAT mFormat = D3DFMT_UNKNOWN;
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  std::vector<DDSLevel> mLevels;
};

bool DDSHasMagic(const void* inData, size_t inSize);
// False for anything but a whole, supported 2D file.
bool DDSRead(const void* inData, size_t inSize, DDSImage& outImage);
