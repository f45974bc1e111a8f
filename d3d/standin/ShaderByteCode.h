// Shader byte code of the stand-in compiler: a self-contained blob that a device can build a
// program from without the source or the constant table.
//
// Layout (all integers unsigned 32-bit little-endian):
//   magic "ZSBC", version 1, stage (0 vertex, 1 pixel),
//   float register count N (the stage's constants are one vec4 array vs_c[N] / ps_c[N]),
//   GLSL byte count, GLSL text (UTF-8, no terminator),
//   attribute count (at most 16), per attribute: usage, usage index, location
//     (vertex inputs a_<SEMANTIC><n>; empty for pixel shaders),
//   sampler count (at most 16), per sampler: register sN, kind (0 2D, 1 cube, 2 volume),
//     name byte count (1..64), name (the GLSL uniform's name).
// Nothing may follow. A reader refuses anything else, so a truncated or foreign blob never
// becomes a shader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ED3DShaderStage : uint32_t
{
  ED3DSS_Vertex = 0,
  ED3DSS_Pixel = 1
};
enum ED3DSamplerKind : uint32_t
{
  ED3DSK_2D = 0,
  ED3DSK_Cube = 1,
  ED3DSK_Volume = 2
};

constexpr uint32_t kShaderByteCodeMagic = 0x4342535Au;  // "ZSBC"
constexpr uint32_t kShaderByteCodeVersion = 1;
constexpr uint32_t kShaderByteCodeMaxAttributes = 16;
constexpr uint32_t kShaderByteCodeMaxSamplers = 16;
constexpr uint32_t kShaderByteCodeMaxName = 64;
constexpr uint32_t kShaderByteCodeMaxRegisters = 256;

struct D3DShaderAttribute
{
  uint32_t mUsage = 0;  // D3DDECLUSAGE value
  uint32_t mUsageIndex = 0;
  uint32_t mLocation = 0;
};

struct D3DShaderSampler
{
  uint32_t mRegister = 0;
  uint32_t mKind = ED3DSK_2D;
  std::string mName;
};

struct D3DShaderByteCode
{
  uint32_t mStage = ED3DSS_Vertex;
  uint32_t mFloatRegisterCount = 0;
  std::string mGLSL;
  std::vector<D3DShaderAttribute> mAttributes;
  std::vector<D3DShaderSampler> mSamplers;
};

std::vector<uint8_t> D3DWriteShaderByteCode(const D3DShaderByteCode& inCode);
// False (and outCode untouched) unless the bytes are exactly one well-formed blob.
bool D3DReadShaderByteCode(const void* inBytes, size_t inSize, D3DShaderByteCode& outCode);
