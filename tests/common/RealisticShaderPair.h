// The realistic shader pair the compile tests and benchmarks share: float and sampler constants
// in several register sets, a cube sampler, an explicit-level fetch and a clip; in narrow text
// and, widened at compile time, as the engine's wide text.
#pragma once

#include <cstddef>

inline constexpr char kZTRealisticVertexHlsl[] = R"(
float4x4 gWorldViewProj : register(c0);
float4 gTint : register(c7);
struct VSIn { float4 pos : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD0; float4 color : COLOR0; };
struct VSOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR0; float3 normal : TEXCOORD1; };
VSOut main(VSIn i)
{
  VSOut o;
  o.pos = mul(i.pos, gWorldViewProj);
  o.uv = i.uv;
  o.color = i.color * gTint;
  o.normal = i.normal;
  return o;
}
)";

inline constexpr char kZTRealisticPixelHlsl[] = R"(
sampler2D gTex : register(s1);
samplerCUBE gEnv : register(s2);
struct PSIn { float2 uv : TEXCOORD0; float4 color : COLOR0; float3 normal : TEXCOORD1; };
float4 main(PSIn i) : COLOR0
{
  float4 c = tex2D(gTex, i.uv) * i.color + texCUBE(gEnv, i.normal);
  c += tex2Dlod(gTex, float4(i.uv, 0, 2));
  clip(c.a - 0.25);
  return c;
}
)";

// An ASCII text widened character by character.
template <std::size_t N>
struct ZTWideAscii
{
  constexpr explicit ZTWideAscii(const char (&inText)[N]) : mText{}
  {
    for (std::size_t i = 0; i < N; ++i)
      mText[i] = static_cast<char16_t>(inText[i]);
  }
  char16_t mText[N];
};

inline constexpr ZTWideAscii kZTRealisticVertexHlslWide(kZTRealisticVertexHlsl);
inline constexpr ZTWideAscii kZTRealisticPixelHlslWide(kZTRealisticPixelHlsl);
