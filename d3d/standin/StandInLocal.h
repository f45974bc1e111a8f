// Helpers shared by the stand-in's own files: pixel conversion for the uncompressed formats.
#pragma once

#include "d3d/standin/D3D9StandIn.h"
#include "d3d/standin/D3DX9StandIn.h"

// Bytes per pixel of an uncompressed format, 0 for block formats and unknown ones.
uint32_t D3DBytesPerPixel(D3DFORMAT inFormat);
bool D3DIsBlockFormat(D3DFORMAT inFormat);
bool D3DIsDepthFormat(D3DFORMAT inFormat);
// One pixel to and from RGBA floats (0..1 for normalised formats). False for formats without
// a colour meaning here (depth, block, unknown).
bool D3DWritePixel(D3DFORMAT inFormat, uint8_t* outPixel, const float inRGBA[4]);
bool D3DReadPixel(D3DFORMAT inFormat, const uint8_t* inPixel, float outRGBA[4]);
uint16_t D3DFloatToHalf(float inValue);
float D3DHalfToFloat(uint16_t inValue);

// A zeroed D3DX buffer of the given size (compiled shaders, messages, saved files).
ID3DXBuffer* D3DXCreateBufferStandIn(DWORD inSize);
