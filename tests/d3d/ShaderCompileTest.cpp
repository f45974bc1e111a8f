// Shader compilation through the stand-in compiler on the recording device: constants as the
// table lists them, the file form, defines, the skipped compile, device shaders, binding and
// the device elements of a declaration.
#include "d3d/D3DShaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/VertexDeclaration.h"
#include "foundation/core/CRC.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/ZUID.h"
#include "tests/common/LogCapture.h"
#include "tests/common/RealisticShaderPair.h"
#include "tests/d3d/D3DDeviceFixture.h"

namespace
{
// Each test compiles small HLSL sources into shader objects, then checks the constants, byte code,
// log lines or device calls that come out. The path is always compile first, then
// CreatePlatformData, then CreateDeviceShader, then binding, since each step uses what the one
// before it stored. The base fixture gathers device calls and fatal errors as lists, so a failure
// can be read back as text instead of ending the run. The tests share process-wide globals for the
// base defines, the material caching flag and the device, which have to be back at their defaults
// before the next test.
const char16_t* const kVertexSource = kZTRealisticVertexHlslWide.mText;

const char16_t* const kPixelSource = kZTRealisticPixelHlslWide.mText;

// The defaulted equality lets whole vectors of rows be compared in one expectation, and the stream
// operator below makes a mismatch readable in the test output.
struct ConstantRow
{
  std::string mName;
  int32 mIndex, mCount;
  bool operator==(const ConstantRow&) const = default;
};
std::ostream& operator<<(std::ostream& ioOut, const ConstantRow& inRow)
{
  return ioOut << "{" << inRow.mName << ", " << inRow.mIndex << ", " << inRow.mCount << "}";
}

// Rows keep the order of mConstants, so comparisons with an expected list check order as well as
// content.
template <int32 Kind>
std::vector<ConstantRow> ConstantRows(const ZUShader<Kind>& inShader)
{
  std::vector<ConstantRow> rows;
  for (const ZUShaderConstant<Kind>& constant : inShader.mConstants)
    rows.push_back({CFWideToUtf8(constant.mName.ToString().GetCString()), constant.mRegisterIndex,
                    constant.mRegisterCount});
  return rows;
}

class ShaderCompileTest : public D3DDeviceFixture
{
protected:
  void SetUp() override
  {
    // The flag is static because the tables belong to the process, while SetUp runs again for each
    // test.
    static bool sTables = false;
    if (!sTables)
    {
      sTables = true;
      ZFInitCRCTable();
      ZFInitIDTable();
    }
    // The tables come first so that they are ready for whatever the base set-up and the test body
    // need from them.
    D3DDeviceFixture::SetUp();
    gBaseDefinesText = ZUString();
    gIsCachingMaterialUsage = 0;
  }
  void TearDown() override
  {
    // Tests bind shaders that are locals of the test body, and those are gone by now. Binding null
    // replaces any such pointer before the base fixture is torn down.
    ZRBindShaders(nullptr, nullptr, nullptr);
    gBaseDefinesText = ZUString();
    gIsCachingMaterialUsage = 0;
    D3DDeviceFixture::TearDown();
  }

  // Searching backwards from position 0 can only match at the start, so this counts calls that
  // begin with the prefix, whatever their arguments are.
  int CountCalls(const std::string& inPrefix) const
  {
    int count = 0;
    for (const std::string& call : Calls())
      count += call.rfind(inPrefix, 0) == 0 ? 1 : 0;
    return count;
  }
};

std::vector<std::string> NarrowLogLines(const std::vector<std::u16string>& inLines)
{
  std::vector<std::string> lines;
  for (const std::u16string& line : inLines)
    lines.push_back(CFWideToUtf8(line.c_str()));
  return lines;
}
}  // namespace

TEST_F(ShaderCompileTest, TheRealisticPairListsEveryConstantOfTheTable)
{
  ZUVertexShader vertex;
  ZUPixelShader pixel;
  ASSERT_TRUE(vertex.CompileFromText(ZUString(kVertexSource), nullptr));
  ASSERT_TRUE(pixel.CompileFromText(ZUString(kPixelSource), nullptr));
  // A row is name, first register, register count: the 4x4 matrix fills registers 0 to 3 and the
  // tint only register 7.
  EXPECT_EQ(ConstantRows(vertex), (std::vector<ConstantRow>{{"gWorldViewProj", 0, 4}, {"gTint", 7, 1}}));
  EXPECT_EQ(ConstantRows(pixel), (std::vector<ConstantRow>{{"gTex", 1, 1}, {"gEnv", 2, 1}}));
  EXPECT_GT(vertex.mShaderByteCode.GetLength(), 0);

  // CreateDeviceShader is called through mPlatformData, so CreatePlatformData has to run first.
  vertex.CreatePlatformData();
  pixel.CreatePlatformData();
  vertex.mPlatformData->CreateDeviceShader();
  pixel.mPlatformData->CreateDeviceShader();
  EXPECT_TRUE(static_cast<ZUD3DShaderData<ESK_Vertex>*>(vertex.mPlatformData)->mDeviceShader);
  EXPECT_TRUE(static_cast<ZUD3DShaderData<ESK_Pixel>*>(pixel.mPlatformData)->mDeviceShader);
  EXPECT_EQ(static_cast<ZUD3DShaderData<ESK_Pixel>*>(pixel.mPlatformData)->mShader, &pixel);

  // A recompile replaces what the shader held.
  ASSERT_TRUE(pixel.CompileFromText(ZUString(u"float4 main() : COLOR0 { return 1; }"), nullptr));
  // The new source declares no constants, so gTex and gEnv from the first compile must be gone.
  EXPECT_TRUE(pixel.mConstants.IsEmpty());
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(ShaderCompileTest, ATerrainVertexShaderTakesItsNamedConstants)
{
  // The registers are not in declaration order (3, 5, 4, 6), so matching by position instead of by
  // name would give wrong indices below.
  const ZUString source(uR"(
float4 gOther : register(c3);
float4 gScaleAndLoD : register(c5);
float4 gBiasAndBlendFactors : register(c4);
float4 gHeightmapSize : register(c6);
float4 main(float4 p : POSITION) : POSITION { return p * gOther + gScaleAndLoD + gBiasAndBlendFactors + gHeightmapSize; }
)");
  ZUTerrainMeshVertexShader terrain;
  ASSERT_TRUE(terrain.CompileFromText(source, nullptr));
  // The three named constants are moved out of the general list into their own members, which
  // leaves only gOther here.
  EXPECT_EQ(ConstantRows(terrain), (std::vector<ConstantRow>{{"gOther", 3, 1}}));
  EXPECT_EQ(terrain.mBiasAndBlendFactors.mRegisterIndex, 4);
  EXPECT_EQ(terrain.mScaleAndLoD.mRegisterIndex, 5);
  EXPECT_EQ(terrain.mHeightmapSize.mRegisterIndex, 6);
  EXPECT_EQ(terrain.mHeightmapSize.mName, ZUID(u"gHeightmapSize", 1));

  ZUTerrainMeshVertexShader none;
  ASSERT_TRUE(none.CompileFromText(ZUString(u"float4 main(float4 p : POSITION) : POSITION { return p; }"), nullptr));
  // A register index of -1 marks a named constant that the source does not declare; the compile
  // still succeeds.
  EXPECT_EQ(none.mBiasAndBlendFactors.mRegisterIndex, -1);
  EXPECT_EQ(none.mScaleAndLoD.mRegisterIndex, -1);
  EXPECT_EQ(none.mHeightmapSize.mRegisterIndex, -1);
  EXPECT_TRUE(Fatals().empty());

  // A float4x4 takes four registers where the member expects one, so the count check fails. The
  // fixture records that fatal error and the test carries on.
  ZUTerrainMeshVertexShader wide;
  wide.CompileFromText(ZUString(uR"(
float4x4 gScaleAndLoD : register(c0);
float4 main(float4 p : POSITION) : POSITION { return mul(p, gScaleAndLoD); }
)"),
                       nullptr);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0].rfind("Failure: outConstant.mRegisterCount == inRegisterCount \nShaders(", 0), 0u);
}

TEST_F(ShaderCompileTest, AMissingFileCompilesTheBaseDefinesAloneWithTheKindDefine)
{
  // The entry point exists only under the vertex define, so a successful compile proves that the
  // define reached the compiler.
  gBaseDefinesText = ZUString(
      u"#ifdef IS_VERTEX_SHADER\nfloat4 main(float4 p : POSITION) : POSITION { return p; }\n#endif");
  ZUArray<ZCShaderDefine> defines;
  defines.Append(ZCShaderDefine("OTHER", "1"));
  ZUVertexShader vertex;
  ZTestLogCapture log;
  ASSERT_TRUE(vertex.CompileFromFile(u"Missing\\NoSuchShader.hlsl", defines));
  EXPECT_GT(vertex.mShaderByteCode.GetLength(), 0);
  // The caller's array is changed by the compile: the kind define is appended after OTHER, at
  // index 1.
  ASSERT_EQ(defines.GetLength(), 2);
  EXPECT_EQ(std::string(defines[1].mName.GetBasePtr()), "IS_VERTEX_SHADER");

  // The pixel kind's define is the other one: the same text has no entry point for it.
  ZUPixelShader pixel;
  // A fresh array is needed, because the first one now holds IS_VERTEX_SHADER and would let the
  // entry point through.
  ZUArray<ZCShaderDefine> pixelDefines;
  EXPECT_FALSE(pixel.CompileFromFile(u"Missing\\NoSuchShader.hlsl", pixelDefines, false));
  EXPECT_EQ(std::string(pixelDefines[0].mName.GetBasePtr()), "IS_PIXEL_SHADER");
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(ShaderCompileTest, ThreeDefinesReachTheCompiler)
{
  // The preprocessor reads an undefined name in #if as 0, so main exists only when all three
  // defines arrive with their own values. With FIRST and SECOND alone, THIRD == 3 becomes 0 == 3
  // and the compile fails.
  const ZUString source(uR"(
#if FIRST == 1 && SECOND == 2 && THIRD == 3
float4 main(float4 p : POSITION) : POSITION { return p; }
#endif
)");
  ZUArray<ZCShaderDefine> defines;
  ZUVertexShader shader;
  EXPECT_FALSE(shader.CompileFromText(source, &defines, false));
  defines.Append(ZCShaderDefine("FIRST", "1"));
  defines.Append(ZCShaderDefine("SECOND", "2"));
  EXPECT_FALSE(shader.CompileFromText(source, &defines, false));
  defines.Append(ZCShaderDefine("THIRD", "3"));
  EXPECT_TRUE(shader.CompileFromText(source, &defines, false));
}

TEST_F(ShaderCompileTest, ACompileErrorLogsTheSourceAndTheMessages)
{
  // The file does not exist and loads as empty text, so the broken base defines are the whole
  // source.
  gBaseDefinesText = ZUString(u"float4 main() : POSITION { return undefinedThing; }");
  ZUVertexShader shader;
  ZTestLogCapture log;
  ZUArray<ZCShaderDefine> defines;
  EXPECT_FALSE(shader.CompileFromFile(u"Shaders\\Broken.hlsl", defines));
  // After the file loader's own line for the missing file.
  const std::vector<std::string> lines = NarrowLogLines(log.Lines());
  // This must be an ASSERT, since the lines below index up to 4.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Shaders\\Broken.hlsl not found so returning empty contents.");
  EXPECT_EQ(lines[1], "File: Shaders\\Broken.hlsl");
  EXPECT_EQ(lines[2], "Starts on next line...");
  EXPECT_EQ(lines[3], "float4 main() : POSITION { return undefinedThing; }\n");
  EXPECT_NE(lines[4].find("undefinedThing"), std::string::npos) << lines[4];
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0].rfind("Shader Compilation Error: ", 0), 0u);
  EXPECT_NE(Fatals()[0].find("undefinedThing"), std::string::npos);
  EXPECT_TRUE(shader.mShaderByteCode.IsEmpty());

  // The text form logs no file; a caller that asks gets the failure without a stop.
  Fatals().clear();
  ZTestLogCapture textLog;
  EXPECT_FALSE(shader.CompileFromText(ZUString(u"float4 main() : COLOR0 { return nope; }"), nullptr, false));
  EXPECT_EQ(NarrowLogLines(textLog.Lines())[0], "Starts on next line...");
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(ShaderCompileTest, ACompileErrorStopsTheProgram)
{
  const std::filesystem::path logs = std::filesystem::temp_directory_path() / "zarnith_shader_compile_death";
  std::filesystem::create_directories(logs);
  // Set before the death test so that the child process inherits it.
  setenv("ZARNITH_LOG_FOLDER", logs.c_str(), 1);
  // Without a hook the fatal error really ends the process. EXPECT_DEATH runs the compile in a
  // child, so the test itself survives.
  ZFSetFatalErrorHook(nullptr);
  ZUPixelShader shader;
  EXPECT_DEATH(shader.CompileFromText(ZUString(u"float4 main() : COLOR0 { return nope; }"), nullptr),
               "Shader Compilation Error: .*nope");
  unsetenv("ZARNITH_LOG_FOLDER");
  // The error_code overload keeps a failed clean-up from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(logs, ignored);
}

TEST_F(ShaderCompileTest, ACompileSkippedWhileCachingMaterialUsageNeverReachesTheDevice)
{
  ZUVertexShader shader;
  // A real compile fills the shader first, so the empty byte code and constants below show that
  // the skipped compile cleared them while still returning true.
  ASSERT_TRUE(shader.CompileFromText(ZUString(kVertexSource), nullptr));
  gIsCachingMaterialUsage = 1;
  EXPECT_TRUE(shader.CompileFromText(ZUString(kVertexSource), nullptr));
  EXPECT_TRUE(shader.mShaderByteCode.IsEmpty());
  EXPECT_TRUE(shader.mConstants.IsEmpty());
  ClearCalls();
  shader.CreatePlatformData();
  shader.mPlatformData->CreateDeviceShader();
  EXPECT_EQ(static_cast<ZUD3DShaderData<ESK_Vertex>*>(shader.mPlatformData)->mDeviceShader, nullptr);
  EXPECT_EQ(CountCalls("CreateVertexShader"), 0);
}

TEST_F(ShaderCompileTest, DeviceShadersNeedADevice)
{
  ZUPixelShader shader;
  ASSERT_TRUE(shader.CompileFromText(ZUString(kPixelSource), nullptr));
  IDirect3DDevice9* device = gD3DDevice;
  // Only EXPECT checks may stand between here and the restore: a failing ASSERT would return with
  // the global device still null.
  gD3DDevice = nullptr;
  ZUD3DShaderData<ESK_Pixel>* data = static_cast<ZUD3DShaderData<ESK_Pixel>*>(ZRCreatePixelShaderData());
  // The data is created directly, not through CreatePlatformData, so the test links it to its
  // shader and deletes it at the end.
  data->mShader = &shader;
  data->CreateDeviceShader();
  EXPECT_EQ(data->mDeviceShader, nullptr);
  gD3DDevice = device;
  data->CreateDeviceShader();
  EXPECT_NE(data->mDeviceShader, nullptr);
  delete data;
}

TEST_F(ShaderCompileTest, BindingSetsDeclarationThenShadersAndRemembersThem)
{
  ZUVertexShader vertex;
  ZUPixelShader pixel;
  ASSERT_TRUE(vertex.CompileFromText(ZUString(kVertexSource), nullptr));
  ASSERT_TRUE(pixel.CompileFromText(ZUString(kPixelSource), nullptr));
  vertex.CreatePlatformData();
  vertex.mPlatformData->CreateDeviceShader();
  pixel.CreatePlatformData();
  pixel.mPlatformData->CreateDeviceShader();
  ZUVertexDeclaration declaration(-1);
  declaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
  declaration.CreatePlatformData();

  ZUD3DLinkedShader* linked = ZRCreateLinkedShader(&declaration, &vertex, &pixel);
  // Drops the creation calls, so that exactly the three binding calls remain to be counted.
  ClearCalls();
  ZRBindLinkedShader(linked);
  const std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].rfind("SetVertexDeclaration(", 0), 0u);
  EXPECT_EQ(calls[1].rfind("SetVertexShader(", 0), 0u);
  EXPECT_EQ(calls[2].rfind("SetPixelShader(", 0), 0u);
  // A null shader is recorded as 0, so this shows that a real device shader was set.
  EXPECT_NE(calls[1], "SetVertexShader(0)");
  EXPECT_EQ(ZRGetCurrentVertexShader(), &vertex);
  EXPECT_EQ(ZRGetCurrentPixelShader(), &pixel);

  ClearCalls();
  ZRSetVertexShader(nullptr);
  EXPECT_EQ(ZRGetCurrentVertexShader(), nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVertexShader(0)"}));

  ZCShaderPair pair;
  pair.mVertexShader = &vertex;
  // The last argument of ZRBindShaderPair picks the slot in mPixelShaders. Slot 1 gives this
  // shader, while slot 0 was left null and so clears the current one.
  pair.mPixelShaders[1] = &pixel;
  ZRBindShaderPair(pair, nullptr, 1);
  EXPECT_EQ(ZRGetCurrentPixelShader(), &pixel);
  ZRBindShaderPair(pair, nullptr, 0);
  EXPECT_EQ(ZRGetCurrentPixelShader(), nullptr);
  delete linked;

  // A constant set by name uploads its registers.
  ClearCalls();
  const float tint[4] = {1, 2, 3, 4};
  ZUVertexShaderConstant(ZUID(u"gTint", 1), 7, 1).Set(tint);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVertexShaderConstantF(7, 1)"}));
  // Each register holds four floats, so index 7 * 4 + 2 = 30 is the third component of register 7,
  // which is 3 in tint.
  EXPECT_EQ(mRecording->GetVertexConstants()[7 * 4 + 2], 3.0f);
}

TEST_F(ShaderCompileTest, DeviceElementsGoStreamByStreamThenTheEndMarker)
{
  ZUVertexDeclaration declaration(1);
  // Stream 1 is added before and after stream 0, so the expected order can only come from grouping
  // by stream, with the order of adding kept inside each one.
  declaration.AddElement(1, EVET_Float3, 0, EVEU_Position, 0);
  declaration.AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 1);
  declaration.AddElement(1, EVET_Float4, 0, EVEU_Color, 0);
  ZUArray<D3DVERTEXELEMENT9> elements;
  ZRGetD3DVertexElements(&declaration, elements);
  ASSERT_EQ(elements.GetLength(), 4);
  struct Row
  {
    int mStream, mOffset, mType, mUsage, mUsageIndex;
  };
  // Offsets restart at 0 in each stream and grow by element size: Float4 follows a Float3 of 3 * 4
  // = 12 bytes. The engine's type and usage values are expected unchanged in the device fields.
  const Row expected[] = {{0, 0, EVET_Float2, EVEU_TextureCoordinate, 1},
                          {1, 0, EVET_Float3, EVEU_Position, 0},
                          {1, 12, EVET_Float4, EVEU_Color, 0},
                          {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0}};
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(elements[i].Stream, expected[i].mStream);
    EXPECT_EQ(elements[i].Offset, expected[i].mOffset);
    EXPECT_EQ(elements[i].Type, expected[i].mType);
    EXPECT_EQ(elements[i].Method, 0);
    EXPECT_EQ(elements[i].Usage, expected[i].mUsage);
    EXPECT_EQ(elements[i].UsageIndex, expected[i].mUsageIndex);
  }

  ClearCalls();
  declaration.CreatePlatformData();
  // The count is 3 although the array has 4 entries, because the end marker is not counted.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CreateVertexDeclaration(3)"}));
}

TEST_F(ShaderCompileTest, AFailedDeclarationCreationIsReported)
{
  // Makes the device call return this error; the failure is then recorded as a fatal message.
  Inject("CreateVertexDeclaration", E_OUTOFMEMORY);
  ZUVertexDeclaration declaration(0);
  declaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
  declaration.CreatePlatformData();
  ASSERT_EQ(Fatals().size(), 1u);
  // The failing expression is matched character for character, spaces included, so reformatting
  // that call changes the expected text. The match is anchored at the start and leaves the rest of
  // the message free.
  EXPECT_EQ(Fatals()[0].rfind(D3DFailurePrefix("gD3DDevice->CreateVertexDeclaration( vertexElements.GetBasePtr(), "
                                                "&mD3DVertexDeclaration )",
                                                "D3DShaders") +
                                  "239",
                              0),
            0u)
      << Fatals()[0];
}
