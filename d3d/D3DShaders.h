// Shader constants as the engine sets them: float4 registers of the vertex or pixel shader.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Sets inNumFloatVectors float4 registers from inFirstRegister; a device failure stops the
// program through the failure report.
void ZRSetVertexShaderConstants(int32 inFirstRegister, const float* inFloats, int32 inNumFloatVectors);
void ZRSetPixelShaderConstants(int32 inFirstRegister, const float* inFloats, int32 inNumFloatVectors);
