// The 128-byte header of a DDS file, written by hand for tests and fuzz seeds: the engine reads
// DDS files but never writes them. A8R8G8B8 and X8R8G8B8 are described by their channel masks,
// every other format by its four-character code (the format's number).
#pragma once

#include <cstdint>
#include <vector>

#include "d3d/standin/D3D9StandIn.h"

inline void ZTPutU32(std::vector<uint8_t>& ioOut, uint32_t inValue)
{
  for (int shift = 0; shift < 32; shift += 8)
    ioOut.push_back(static_cast<uint8_t>(inValue >> shift));
}

inline std::vector<uint8_t> ZTDDSHeader(D3DFORMAT inFormat, uint32_t inWidth, uint32_t inHeight,
                                        uint32_t inLevels)
{
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  ZTPutU32(out, 124);
  ZTPutU32(out, 0x1007 | 0x20000);  // caps, height, width, pixel format, mip count
  ZTPutU32(out, inHeight);
  ZTPutU32(out, inWidth);
  ZTPutU32(out, 0);
  ZTPutU32(out, 0);
  ZTPutU32(out, inLevels);
  for (int i = 0; i < 11; ++i)
    ZTPutU32(out, 0);
  ZTPutU32(out, 32);
  if (inFormat == D3DFMT_A8R8G8B8 || inFormat == D3DFMT_X8R8G8B8)
  {
    ZTPutU32(out, inFormat == D3DFMT_A8R8G8B8 ? 0x41 : 0x40);
    ZTPutU32(out, 0);
    ZTPutU32(out, 32);
    ZTPutU32(out, 0xFF0000);
    ZTPutU32(out, 0xFF00);
    ZTPutU32(out, 0xFF);
    ZTPutU32(out, inFormat == D3DFMT_A8R8G8B8 ? 0xFF000000u : 0);
  }
  else
  {
    ZTPutU32(out, 0x4);
    ZTPutU32(out, inFormat);
    for (int i = 0; i < 5; ++i)
      ZTPutU32(out, 0);
  }
  ZTPutU32(out, 0x401008);  // complex, texture, mip-mapped
  for (int i = 0; i < 4; ++i)
    ZTPutU32(out, 0);
  return out;
}
