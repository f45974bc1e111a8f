// Shader constant setters. Their failure reports carry the lines the shader source has always
// given them, so that a report reads the same whatever this file looks like.
#include "d3d/D3DShaders.h"

#include "d3d/D3D.h"

namespace
{
constexpr int32 kVertexConstantsLine = 351;
constexpr int32 kPixelConstantsLine = 359;
}  // namespace

void ZRSetVertexShaderConstants(int32 inFirstRegister, const float* inFloats, int32 inNumFloatVectors)
{
  const HRESULT result = gD3DDevice->SetVertexShaderConstantF(static_cast<UINT>(inFirstRegister), inFloats,
                                                              static_cast<UINT>(inNumFloatVectors));
  if (FAILED(result))
    ZRReportD3DFailure("gD3DDevice->SetVertexShaderConstantF( inFirstRegister, inFloats, inNumFloatVectors )",
                       result, "D3DShaders", kVertexConstantsLine);
}

void ZRSetPixelShaderConstants(int32 inFirstRegister, const float* inFloats, int32 inNumFloatVectors)
{
  const HRESULT result = gD3DDevice->SetPixelShaderConstantF(static_cast<UINT>(inFirstRegister), inFloats,
                                                             static_cast<UINT>(inNumFloatVectors));
  if (FAILED(result))
    ZRReportD3DFailure("gD3DDevice->SetPixelShaderConstantF( inFirstRegister, inFloats, inNumFloatVectors )",
                       result, "D3DShaders", kPixelConstantsLine);
}
