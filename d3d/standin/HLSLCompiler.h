// The stand-in's HLSL compiler: shader model 3 HLSL -> SPIR-V (glslang's HLSL front end in its
// DX9-compatible mode) -> GLSL 330 core (SPIRV-Cross), packed as ShaderByteCode.
//
// The GLSL follows fixed rules a GL device relies on:
// - each stage's float constants are one array, vs_c[N] / ps_c[N]: register(cK) is element K;
// - samplers are vs_s<K> / ps_s<K> for register sK;
// - vertex inputs are a_<SEMANTIC><n> with their locations listed in the byte code; vertex
//   outputs and pixel inputs are d3d_<SEMANTIC><n> (linked by name); POSITION and PSIZE
//   outputs are gl_Position and gl_PointSize; pixel COLORn outputs sit at location n, DEPTH
//   is gl_FragDepth, VPOS and VFACE read gl_FragCoord and gl_FrontFacing;
// - uniform vec4 d3d9_posfix: the vertex stage ends with
//   gl_Position.xy += d3d9_posfix.zw * gl_Position.w; gl_Position.y = -gl_Position.y;
// - uniform vec4 d3d9_atest: when x is not 0 the pixel stage discards a COLOR0 whose alpha is
//   below y (the fixed alpha test, reference / 255, "greater or equal" passes).
// No matrix is transposed: registers hold what the engine uploads.
#pragma once

#include "d3d/standin/D3DX9StandIn.h"

#include <string>
#include <vector>

// Where the time of one compile went, in seconds (for the benchmarks).
struct D3DCompileTimings
{
  double mParse = 0;  // preprocess, parse, link
  double mSpirv = 0;  // SPIR-V generation and optimisation
  double mGLSL = 0;   // reflection, checks, GLSL
};

// D3DXCompileShader with the time split of the stages.
HRESULT D3DCompileShaderTimed(const char* inSource, UINT inSourceLength, const D3DXMACRO* inDefines,
                              const char* inFunctionName, const char* inProfile, ID3DXBuffer** outShader,
                              ID3DXBuffer** outErrorMessages, ID3DXConstantTable** outConstantTable,
                              D3DCompileTimings* outTimings);

// Checks a vertex and pixel GLSL pair the way a GL 3.3 core driver would take it: both parse as
// GLSL 330 and link into one program. The log holds the reasons when it does not.
bool D3DValidateGLSLProgram(const std::string& inVertexGLSL, const std::string& inPixelGLSL,
                            std::string* outLog);
