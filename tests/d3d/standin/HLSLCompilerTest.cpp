// The HLSL compiler stand-in: constant tables as the engine reads them, GLSL a GL 3.3 driver
// takes, defines, and the refusals of what the DX9 register rules cannot express.
#include "d3d/standin/HLSLCompiler.h"
#include "d3d/standin/ShaderByteCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Compiles short HLSL strings and checks what comes out as plain values. Compile calls
// D3DXCompileShader, copies the error text, byte code and constant table into a Compiled, and
// releases the COM objects, so a test owns no references. D3DReadShaderByteCode unpacks the byte
// code on the way, and the tests then search its GLSL for exact text or link a vertex and pixel
// pair through D3DValidateGLSLProgram. Refused sources take the same path and are judged by result
// code and message.
const char* const kVertexSource = R"(
float4x4 gWorldViewProj : register(c0);
float4 gTint : register(c7);
struct VSIn
{
  float4 pos : POSITION;
  float3 normal : NORMAL;
  float2 uv : TEXCOORD0;
  float4 color : COLOR0;
};
struct VSOut
{
  float4 pos : POSITION;
  float2 uv : TEXCOORD0;
  float4 color : COLOR0;
  float3 normal : TEXCOORD1;
};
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

// The inputs use the semantics the vertex source writes, TEXCOORD0, COLOR0 and TEXCOORD1, in the
// same types, because the pair is linked later. The samplers sit at s1 and s2, so a register index
// taken from list position (0 and 1) would show up as wrong.
const char* const kPixelSource = R"(
sampler2D gTex : register(s1);
samplerCUBE gEnv : register(s2);
struct PSIn
{
  float2 uv : TEXCOORD0;
  float4 color : COLOR0;
  float3 normal : TEXCOORD1;
};
float4 main(PSIn i) : COLOR0
{
  float4 c = tex2D(gTex, i.uv) * i.color + texCUBE(gEnv, i.normal);
  c += tex2Dlod(gTex, float4(i.uv, 0, 2));
  clip(c.a - 0.25);
  return c;
}
)";

// One constant of the table, flattened so that whole tables compare with one EXPECT_EQ. Vector
// comparison also fixes the order of the rows.
struct TableRow
{
  std::string mName;
  D3DXREGISTER_SET mSet;
  UINT mIndex;
  UINT mCount;
  bool operator==(const TableRow&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints rows with it; without
// it a mismatch would be shown as raw bytes.
std::ostream& operator<<(std::ostream& ioOut, const TableRow& inRow)
{
  return ioOut << "{" << inRow.mName << ", " << inRow.mSet << ", " << inRow.mIndex << ", " << inRow.mCount
               << "}";
}

struct Compiled
{
  HRESULT mResult = E_FAIL;
  std::string mErrors;
  std::vector<uint8_t> mByteCode;
  std::vector<TableRow> mTable;
  D3DShaderByteCode mCode;
};

// Runs one source through the compiler with entry point main and no include handler. Outputs that
// come back null leave their fields empty, so the same function serves sources that compile and
// sources that are refused.
Compiled Compile(const std::string& inSource, const char* inProfile, const D3DXMACRO* inDefines = nullptr)
{
  Compiled out;
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  ID3DXConstantTable* table = nullptr;
  out.mResult = D3DXCompileShader(inSource.c_str(), (UINT)inSource.size(), inDefines, nullptr, "main",
                                  inProfile, 0, &code, &errors, &table);
  if (errors)
  {
    // Copied into a string before the Release, since the text lives in the buffer.
    out.mErrors = (const char*)errors->GetBufferPointer();
    errors->Release();
  }
  if (code)
  {
    const uint8_t* bytes = (const uint8_t*)code->GetBufferPointer();
    out.mByteCode.assign(bytes, bytes + code->GetBufferSize());
    // EXPECT rather than ASSERT, here and below: the ASSERT macros return without a value and do
    // not compile in a function that returns one.
    EXPECT_TRUE(D3DReadShaderByteCode(bytes, code->GetBufferSize(), out.mCode));
    code->Release();
  }
  if (table)
  {
    // Read the way the engine reads it: by index, up to three descriptions per handle.
    D3DXCONSTANTTABLE_DESC desc;
    EXPECT_EQ(table->GetDesc(&desc), D3D_OK);
    for (UINT i = 0; i < desc.Constants; ++i)
    {
      D3DXCONSTANT_DESC descs[3];
      // Goes in as the capacity of descs and comes back as the number filled in, so it is set
      // again for each handle.
      UINT count = 3;
      EXPECT_EQ(table->GetConstantDesc(table->GetConstant(nullptr, i), descs, &count), D3D_OK);
      for (UINT j = 0; j < count; ++j)
        out.mTable.push_back(
            {descs[j].Name, descs[j].RegisterSet, descs[j].RegisterIndex, descs[j].RegisterCount});
    }
    // One index past the last constant must give a null handle.
    EXPECT_EQ(table->GetConstant(nullptr, desc.Constants), nullptr);
    table->Release();
  }
  return out;
}

TEST(HLSLCompiler, RealisticPairGivesTheTableAndLinkableGLSL)
{
  Compiled vertex = Compile(kVertexSource, "vs_3_0");
  Compiled pixel = Compile(kPixelSource, "ps_3_0");
  // The checks below look inside the unpacked code, so a failed compile ends the test here with
  // the compiler's message.
  ASSERT_EQ(vertex.mResult, D3D_OK) << vertex.mErrors;
  ASSERT_EQ(pixel.mResult, D3D_OK) << pixel.mErrors;

  // The float4x4 at c0 takes c0 to c3, hence a count of 4. The free registers c4 to c6 get no row.
  EXPECT_EQ(vertex.mTable,
            (std::vector<TableRow>{{"gWorldViewProj", D3DXRS_FLOAT4, 0, 4}, {"gTint", D3DXRS_FLOAT4, 7, 1}}));
  EXPECT_EQ(pixel.mTable,
            (std::vector<TableRow>{{"gTex", D3DXRS_SAMPLER, 1, 1}, {"gEnv", D3DXRS_SAMPLER, 2, 1}}));

  std::string log;
  EXPECT_TRUE(D3DValidateGLSLProgram(vertex.mCode.mGLSL, pixel.mCode.mGLSL, &log))
      << log << vertex.mCode.mGLSL << pixel.mCode.mGLSL;

  // What a GL device binds by: constants as one array, inputs by semantic, samplers by register.
  EXPECT_EQ(vertex.mCode.mFloatRegisterCount, 8u);
  // The array must reach the highest register in use: gTint at c7 gives 7 + 1 = 8 entries,
  // although the two constants fill just five.
  EXPECT_NE(vertex.mCode.mGLSL.find("uniform vec4 vs_c[8];"), std::string::npos);
  // Direct3D puts the first row of a target at the top and OpenGL at the bottom, so the generated
  // vertex code flips y.
  EXPECT_NE(vertex.mCode.mGLSL.find("gl_Position.y = -gl_Position.y;"), std::string::npos);
  // OpenGL's core profile has no fixed alpha test, so the pixel shader has to carry it.
  EXPECT_NE(pixel.mCode.mGLSL.find("d3d9_atest"), std::string::npos);
  std::vector<std::pair<uint32_t, uint32_t>> usages;
  for (const D3DShaderAttribute& attribute : vertex.mCode.mAttributes)
  {
    usages.push_back({attribute.mUsage, attribute.mUsageIndex});
    EXPECT_NE(vertex.mCode.mGLSL.find("layout(location = " + std::to_string(attribute.mLocation) + ") in"),
              std::string::npos);
  }
  // Pairs of usage and usage index in the order VSIn declares them: POSITION is 0, NORMAL 3,
  // TEXCOORD 5 and COLOR 10.
  EXPECT_EQ(usages, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {3, 0}, {5, 0}, {10, 0}}));
  ASSERT_EQ(pixel.mCode.mSamplers.size(), 2u);
  // The name comes from the stage and the register, not from the HLSL name: gTex at s1 becomes
  // ps_s1.
  EXPECT_EQ(pixel.mCode.mSamplers[0].mName, "ps_s1");
  EXPECT_EQ(pixel.mCode.mSamplers[1].mKind, (uint32_t)ED3DSK_Cube);
}

TEST(HLSLCompiler, ArraysUnusedFloatsAndScreenInputs)
{
  // Each float4x3 has three columns, so four of them take 4 * 3 = 12 registers, c8 to c19.
  // Although main reads gBones[1] alone, the whole array is expected in the table.
  Compiled bones = Compile(R"(
float4x3 gBones[4] : register(c8);
float4 gUnused : register(c30);
float4 main(float4 p : POSITION, float4 w : BLENDWEIGHT) : POSITION
{
  return float4(mul(p, gBones[1]), 1) + w;
}
)",
                           "vs_3_0");
  ASSERT_EQ(bones.mResult, D3D_OK) << bones.mErrors;
  // Unused floats stay listed; arrays take a register per column of each element.
  EXPECT_EQ(bones.mTable,
            (std::vector<TableRow>{{"gBones", D3DXRS_FLOAT4, 8, 12}, {"gUnused", D3DXRS_FLOAT4, 30, 1}}));

  Compiled screen = Compile(R"(
sampler2D gUnusedSampler : register(s3);
float4 main(float2 vpos : VPOS, float face : VFACE) : COLOR0 { return float4(vpos, face, 1); }
)",
                            "ps_3_0");
  ASSERT_EQ(screen.mResult, D3D_OK) << screen.mErrors;
  EXPECT_TRUE(screen.mTable.empty());  // an unused sampler is not listed
  // OpenGL gives pixel centres and VPOS whole pixels: the first pixel is 0.5 in one and 0 in the
  // other, hence the subtraction.
  EXPECT_NE(screen.mCode.mGLSL.find("gl_FragCoord.xy - vec2(0.5)"), std::string::npos);
  // VFACE is a float whose sign tells the side, while gl_FrontFacing is a bool, so it is turned
  // into 1.0 or -1.0.
  EXPECT_NE(screen.mCode.mGLSL.find("gl_FrontFacing ? 1.0 : -1.0"), std::string::npos);
}

// Generated shaders carry whole templates: helpers that take samplers must inline, and the ones
// main never reaches must leave nothing behind.
TEST(HLSLCompiler, SamplerHelpersInlineAndUnreachedHelpersVanish)
{
  // The sampler at s2 is named in a function body, but the chain NeverCalled, NeverCalledTwice,
  // Fetch does not start at main. Use therefore has to be counted from main, not from mentions in
  // the text.
  Compiled shader = Compile(R"(
sampler2D gUsed : register(s1);
sampler2D gOnlyInDeadCode : register(s2);
float4 Fetch(sampler2D s, float2 t) { return tex2D(s, t); }
float4 NeverCalledTwice(float2 t) { return Fetch(gOnlyInDeadCode, t) * 2; }
float4 NeverCalled(float2 t) { return NeverCalledTwice(t) + 1; }
float4 main(float2 t : TEXCOORD0) : COLOR0 { return Fetch(gUsed, t); }
)",
                            "ps_3_0");
  ASSERT_EQ(shader.mResult, D3D_OK) << shader.mErrors;
  EXPECT_EQ(shader.mTable, (std::vector<TableRow>{{"gUsed", D3DXRS_SAMPLER, 1, 1}}));
  // The searched text begins both helper names, so one search covers the two of them.
  EXPECT_EQ(shader.mCode.mGLSL.find("NeverCalled"), std::string::npos);
}

TEST(HLSLCompiler, OutputsReachTheirBuiltInsAndLocations)
{
  Compiled pixel = Compile(R"(
struct PSOut
{
  float4 color : COLOR0;
  float4 glow : COLOR1;
  float depth : DEPTH;
};
PSOut main(float4 c : COLOR0)
{
  PSOut o;
  o.color = c;
  o.glow = c * 2;
  o.depth = c.z;
  return o;
}
)",
                           "ps_3_0");
  ASSERT_EQ(pixel.mResult, D3D_OK) << pixel.mErrors;
  const std::string& glsl = pixel.mCode.mGLSL;
  EXPECT_NE(glsl.find("layout(location = 0) out vec4 d3d_Target0;"), std::string::npos) << glsl;
  EXPECT_NE(glsl.find("layout(location = 1) out vec4 d3d_Target1;"), std::string::npos) << glsl;
  EXPECT_NE(glsl.find("gl_FragDepth = "), std::string::npos) << glsl;
  // The alpha test reads target 0 alone; the second target has no part in it.
  EXPECT_NE(glsl.find("d3d_Target0.a < d3d9_atest.y) discard;"), std::string::npos) << glsl;

  // Writes COLOR0, the input the pixel shader above reads, so the two can be linked at the end.
  Compiled vertex = Compile(R"(
struct VSOut
{
  float4 pos : POSITION;
  float size : PSIZE;
  float4 color : COLOR0;
};
VSOut main(float4 p : POSITION)
{
  VSOut o;
  o.pos = p;
  o.size = 4;
  o.color = p;
  return o;
}
)",
                            "vs_3_0");
  ASSERT_EQ(vertex.mResult, D3D_OK) << vertex.mErrors;
  EXPECT_NE(vertex.mCode.mGLSL.find("gl_PointSize = "), std::string::npos) << vertex.mCode.mGLSL;
  EXPECT_NE(vertex.mCode.mGLSL.find("gl_Position = "), std::string::npos) << vertex.mCode.mGLSL;
  std::string log;
  EXPECT_TRUE(D3DValidateGLSLProgram(vertex.mCode.mGLSL, pixel.mCode.mGLSL, &log)) << log;
}

TEST(HLSLCompiler, DefinesChangeTheCode)
{
  const std::string source = "float4 main() : COLOR0 { return float4(SCALE, 0, 0, 1); }";
  // A null pair ends a macro list, since no count is passed along with it.
  const D3DXMACRO half[] = {{"SCALE", "0.5"}, {nullptr, nullptr}};
  const D3DXMACRO quarter[] = {{"SCALE", "0.25"}, {nullptr, nullptr}};
  Compiled a = Compile(source, "ps_3_0", half);
  Compiled b = Compile(source, "ps_3_0", quarter);
  ASSERT_EQ(a.mResult, D3D_OK) << a.mErrors;
  ASSERT_EQ(b.mResult, D3D_OK) << b.mErrors;
  EXPECT_NE(a.mCode.mGLSL, b.mCode.mGLSL);
  // The same source without the define must fail, which shows that the two results above depend on
  // it.
  EXPECT_EQ(Compile(source, "ps_3_0").mResult, E_FAIL);  // SCALE undefined

  // A define cannot smuggle a line of its own into the source.
  const D3DXMACRO injected[] = {{"SCALE", "1\n#error boom"}, {nullptr, nullptr}};
  EXPECT_EQ(Compile(source, "ps_3_0", injected).mResult, E_FAIL);
}

TEST(HLSLCompiler, RefusalsNameTheConstant)
{
  // mWhat labels a failure message; mName is the constant that the compiler's error text has to
  // contain.
  struct Case
  {
    const char* mWhat;
    const char* mProfile;
    const char* mSource;
    const char* mName;
  };
  // Sources that break a register rule. The limits are tried just past their end: a float4x4 at
  // c253 would need c253 to c256, while c224, s16 and the vertex stage's s4 are each the first
  // register outside the range.
  const Case cases[] = {
      {"integer", "vs_3_0", "int gCount : register(i0); float4 main() : POSITION { return gCount; }",
       "gCount"},
      {"boolean", "ps_3_0", "bool gFlag : register(b0); float4 main() : COLOR0 { return gFlag ? 1 : 0; }",
       "gFlag"},
      {"overlap", "ps_3_0", "float4 gB; float4 gA : register(c0); float4 main() : COLOR0 { return gA + gB; }",
       "gA"},
      {"past c255", "vs_3_0", "float4x4 gM : register(c253); float4 main() : POSITION { return gM[0]; }",
       "gM"},
      {"past c223", "ps_3_0", "float4 gP : register(c224); float4 main() : COLOR0 { return gP; }", "gP"},
      {"past s15", "ps_3_0",
       "sampler2D gS : register(s16); float4 main(float2 t : TEXCOORD0) : COLOR0 { return tex2D(gS, t); }",
       "gS"},
      {"past s3", "vs_3_0",
       "sampler2D gV : register(s4); float4 main(float4 p : POSITION) : POSITION { return tex2Dlod(gV, p); }",
       "gV"},
  };
  for (const Case& test : cases)
  {
    Compiled result = Compile(test.mSource, test.mProfile);
    EXPECT_EQ(result.mResult, E_FAIL) << test.mWhat;
    // E_FAIL alone would also fit a syntax error, so the message must name the constant.
    EXPECT_NE(result.mErrors.find(test.mName), std::string::npos) << test.mWhat << ": " << result.mErrors;
    EXPECT_TRUE(result.mByteCode.empty()) << test.mWhat;
  }
}

TEST(HLSLCompiler, AnyTextGetsAnAnswer)
{
  // Broken sources from empty text to an unclosed parameter list. The last one fails on its
  // include, because Compile passes no include handler.
  const char* const sources[] = {"",
                                 "float4 notMain() : COLOR0 { return 0; }",
                                 "}}}{{{",
                                 "float4 main( : COLOR0",
                                 "float4 main() : COLOR0 { return undefinedThing; }",
                                 "#include \"BaseDefines.hlsl\"\nfloat4 main() : COLOR0 { return 0; }"};
  for (const char* source : sources)
  {
    Compiled result = Compile(source, "ps_3_0");
    EXPECT_EQ(result.mResult, E_FAIL) << source;
    EXPECT_FALSE(result.mErrors.empty()) << source;
  }
  // The source is well formed, so the unknown profile is what has to be refused.
  EXPECT_EQ(Compile("float4 main() : COLOR0 { return 0; }", "xs_3_0").mResult, E_FAIL);
}
}  // namespace
