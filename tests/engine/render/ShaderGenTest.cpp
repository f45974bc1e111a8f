// Material shader generation: the colour functions and their defaults, the source text's order,
// the variants per light type, the dump files, the statistics, and every node class compiled
// with the rigid-mesh templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "d3d/D3DShaders.h"
#include "foundation/core/FoundationInit.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/render/MaterialTestSupport.h"

namespace
{
// The hook installed in SetUp is a lambda without captures, so the list it fills has to live
// outside the fixture. SetUp empties it, because it keeps its contents from one test to the next.
std::vector<std::u16string> sGenFatals;

// A file that can't be opened gives an empty text and no error here; the failure shows up later,
// when the test compiles. Binary mode keeps the line ends as they are on disk.
std::u16string ReadTemplate(const char* inName)
{
  std::ifstream file(std::string(ZT_DATA_FOLDER) + "/ShaderCode/" + inName, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return Wide(text.str());
}

// Small templates that compile, so the texts around them are easy to compare.
const char16_t* const kStubBase =
    u"#define DeclarePixelGlobal( type, name, reg ) type name : register( reg );\n"
    u"struct ZUColorCalculationParams { float4 mUVs; float4 mColor; float3 mTangentVertToEye; "
    u"float3 mTangentVertToLightDir; float3 mTangentVertToReflection; float3 mWorldVertToReflection; "
    u"float mPixelDepthW; };\n"
    u"float4 gSelectionColorAndDistToMainEntity : register( c5 );\n";
const char16_t* const kStubVertex = u"float4 main( float4 p : POSITION ) : POSITION { return p; }\n";
// The trailing comment is a marker: Functions() returns what follows it, so the marker must stay
// the last line of the stub.
const char16_t* const kStubPixel = u"float4 main() : COLOR0 { return 1.0; }\n// PIXEL TEMPLATE\n";

// Drives CompileShaders on a material whose main node has no links until a test adds them.
// Generate() runs one permutation with dumping switched on and reads the written files back, which
// is how the tests see the source text. Templates, command line and fatal error hook are global,
// so SetUp replaces them and TearDown puts back or overwrites each one.
class ShaderGenTest : public ZTMaterialTest
{
protected:
  void SetUp() override
  {
    ZTMaterialTest::SetUp();
    sGenFatals.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sGenFatals.push_back(inText); });
    mSavedCommandLine = gCommandLine;
    mMain = Node<ZOMaterialNodeMain>({u"diffuse", u"specular", u"specularPower", u"normal", u"emissive", u"opacity",
                                      u"custom"});
    mMaterial->mMainNode = mMain;
    UseTemplates(kStubBase, kStubVertex, kStubPixel);
  }
  void TearDown() override
  {
    // Any fatal error a test leaves in the list fails that test, so one that handles errors itself
    // must clear the list before it ends.
    EXPECT_TRUE(sGenFatals.empty()) << CFWideToUtf8(sGenFatals.empty() ? u"" : sGenFatals[0].c_str());
    gCommandLine = mSavedCommandLine;
    // The template cache outlives the fixture, so the stub texts are overwritten instead of being
    // left for the next test.
    for (const char* name : {"BaseDefines.hlsl", "RigidMeshVertexShader.hlsl", "RigidMeshPixelShader.hlsl"})
      gShaderTemplateCache.Set(ZUString(Wide(name).c_str()), ZUString());
    ReleasePair();
    ZFSetFatalErrorHook(nullptr);
    ZTMaterialTest::TearDown();
  }
  static void UseTemplates(const std::u16string& inBase, const std::u16string& inVertex, const std::u16string& inPixel)
  {
    gShaderTemplateCache.Set(ZUString(u"BaseDefines.hlsl"), ZUString(inBase.c_str()));
    gShaderTemplateCache.Set(ZUString(u"RigidMeshVertexShader.hlsl"), ZUString(inVertex.c_str()));
    gShaderTemplateCache.Set(ZUString(u"RigidMeshPixelShader.hlsl"), ZUString(inPixel.c_str()));
  }
  // The fixture owns the shaders that CompileShaders puts in mPair. Resetting the pair after the
  // deletes lets this run again at any time, as Generate and then TearDown do, because deleting a
  // null pointer does nothing.
  void ReleasePair()
  {
    delete mPair.mVertexShader;
    delete mPair.mPixelShaders[0];
    delete mPair.mPixelShaders[1];
    delete mPair.mLinkedShaders[0];
    mPair = ZCShaderPair();
  }
  // The three texts one permutation generates: vertex, pixel variant 0 and 1 (from the dump).
  std::vector<std::string> Generate(int32 inVdaType, int32 inLightType, int32 inShadowType)
  {
    // The dumpshaders word is what makes the compile write its texts to disk; with the plain
    // command line no folder appears, as WithoutDumpingNoFileAndNoNumberIsUsed checks.
    gCommandLine = ZUString(u"velmora dumpshaders");
    const std::filesystem::path folder = std::filesystem::path(mTree.Path()) / "Zarnith" / "ShaderCode";
    std::filesystem::create_directories(folder);
    // Clearing the folder means the files listed below come from this one compile. Without it a
    // second Generate in the same test would also return the earlier texts.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ReleasePair();
    mMaterial->CompileShaders(inVdaType, inLightType, inShadowType, mPair);
    gCommandLine = mSavedCommandLine;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files.push_back(entry.path());
    // Sorting by number restores the order of writing. As plain text,
    // RecentlyCompiledPixelShader10 would come before RecentlyCompiledVertexShader9, and the
    // callers rely on index 0 being the vertex text.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return Number(a) < Number(b); });
    std::vector<std::string> texts;
    for (const auto& file : files)
    {
      // Raw bytes are kept, so a byte order mark at the start of a wide dump stays visible to the
      // caller.
      std::ifstream in(file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      texts.push_back(text.str());
    }
    // Kept in step with the returned texts: mFileNames[i] is the file that texts[i] came from.
    mFileNames.clear();
    for (const auto& file : files)
      mFileNames.push_back(file.filename().string());
    return texts;
  }
  // Takes the first run of digits in the name, so RecentlyCompiledPixelShader12.hlsl gives 12. A
  // name without digits makes substr throw, so the dump folder must hold numbered files alone.
  static int Number(const std::filesystem::path& inFile)
  {
    const std::string stem = inFile.stem().string();
    size_t digits = stem.find_first_of("0123456789");
    return std::stoi(stem.substr(digits));
  }
  // The pixel text's functions (after the template).
  static std::string Functions(const std::string& inPixel)
  {
    // 18 is the length of the marker with its line end. The marker must be present, so this works
    // with kStubPixel but not with the authored pixel template.
    return inPixel.substr(inPixel.find("// PIXEL TEMPLATE\n") + 18);
  }

  ZOMaterialNodeMain* mMain = nullptr;
  ZCShaderPair mPair;
  ZUString mSavedCommandLine;
  std::vector<std::string> mFileNames;
};

// The tests compare whole strings, so every tab here counts, including those at the line ends. The
// function hands its colour back unchanged.
const char* const kPlainFinal = "\t\t\t\t\t\t\t\t\t\t\tfloat3 CalcFinalColor( float3 inFinalColor )\t\t\n"
                                "\t\t\t\t\t\t\t\t\t\t\t{\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
                                "\t\t\t\t\t\t\t\t\t\t\treturn inFinalColor;\t\t\t\t\t\t\t\n"
                                "\t\t\t\t\t\t\t\t\t\t\t}\t\t\t\t\t\t\t\t\t\t\t\t\t\n";

// Builds the exact text of one generated function, trailing tabs included. For "float",
// "CalcOpacity" and "1.0" the body line is "return 1.0;" and the parameter is always inCCParams.
std::string ColorFunction(const char* inType, const char* inName, const std::string& inExpression)
{
  return std::string(inType) + " " + inName + "( ZUColorCalculationParams inCCParams )\t\t\t\n{\t\t\t\t\t\t\t\t\t\t\t\n\treturn " +
         inExpression + ";\t\t\t\n}\n";
}

// For light types 0, 1 and 2 nothing but CalcFinalColor follows the template, so none of the
// colour functions is written, and both pixel variants are the same text.
TEST_F(ShaderGenTest, DepthAndVelocityPassesCarryOnlyTheFinalColour)
{
  for (int32 lightType : {0, 1, 2})
  {
    const std::vector<std::string> texts = Generate(0, lightType, 0);
    ASSERT_EQ(texts.size(), 3u) << lightType;
    EXPECT_EQ(Functions(texts[1]), kPlainFinal) << lightType;
    EXPECT_EQ(texts[1], texts[2]) << lightType;
  }
  EXPECT_TRUE(sGenFatals.empty());
}

TEST_F(ShaderGenTest, LitMaterialWritesTheSevenFunctionsWithTheirDefaults)
{
  auto* emissive = Node<ZOMaterialNodeVectorParam>();
  emissive->mParamID = ZUID(u"Glow");
  // Just one input is linked, so the other six functions have to show their default expressions
  // while this one shows the parameter.
  Link(mMain, u"emissive", emissive, 4);
  const std::vector<std::string> texts = Generate(0, 4, 0);
  ASSERT_EQ(texts.size(), 3u);
  // The order of the functions is part of the check, because the pieces are joined and compared as
  // one string. The linked vector parameter is cut to .xyz to fit the float3 return type.
  const std::string expected = ColorFunction("float3", "CalcDiffuseColor", "0.5") +
                               ColorFunction("float3", "CalcSpecularColor", "1.0") +
                               ColorFunction("float", "CalcSpecularPower", "32.0") +
                               ColorFunction("float3", "CalcNormal", "float3( 0.0, 0.0, 1.0 )") +
                               ColorFunction("float3", "CalcEmissiveColor", "( gGlow ).xyz") +
                               ColorFunction("float", "CalcOpacity", "1.0") +
                               ColorFunction("float3", "CalcAdditionalColor", "0.0") + kPlainFinal;
  EXPECT_EQ(Functions(texts[1]), expected);
  EXPECT_EQ(texts[1], texts[2]);
  // Header, base defines, declarations, template, functions.
  const std::string id = CFWideToUtf8(mMaterial->mID.ToString().GetCString());
  // The cut falls inside the marker line, which is why the expected text ends in "// ". The
  // parameter's declaration sits between the base defines and the template, and its register is
  // c7.
  EXPECT_EQ(texts[1].substr(0, texts[1].find("PIXEL TEMPLATE")),
            "//Compiled Pixel Shader for material: " + id +
                " for vdaType: 0, lighting type 4, shadow type 0\n\n\n\n" + CFWideToUtf8(kStubBase) +
                "DeclarePixelGlobal( float4, gGlow, c7 )\nfloat4 main() : COLOR0 { return 1.0; }\n// ");
}

TEST_F(ShaderGenTest, UnlitMaterialIgnoresItsLitInputs)
{
  mMaterial->mIsUnlit = 1;
  // Diffuse is linked to show that the link is ignored: the expected function still returns 0.0.
  // Opacity is linked to the same kind of node and keeps its expression, cut to .x because the
  // function returns a single float.
  Link(mMain, u"diffuse", Node<ZOMaterialNodeTangentView>(), 0);
  Link(mMain, u"opacity", Node<ZOMaterialNodeTangentView>(), 0);
  const std::vector<std::string> texts = Generate(3, 3, 0);
  ASSERT_EQ(texts.size(), 3u);
  const std::string functions = Functions(texts[1]);
  EXPECT_NE(functions.find(ColorFunction("float3", "CalcDiffuseColor", "0.0")), std::string::npos);
  EXPECT_NE(functions.find(ColorFunction("float3", "CalcSpecularColor", "0.0")), std::string::npos);
  EXPECT_NE(functions.find(ColorFunction("float", "CalcSpecularPower", "1.0")), std::string::npos);
  EXPECT_NE(functions.find(ColorFunction("float", "CalcOpacity", "( inCCParams.mTangentVertToEye ).x")),
            std::string::npos);
}

// Variant 0 is the plain pixel shader and variant 1 the selected one. They may differ for light
// type 3 alone, and there only from CalcFinalColor onwards.
TEST_F(ShaderGenTest, SelectedVariantDiffersOnlyInTheAmbientPass)
{
  for (int32 lightType : {3, 4, 5, 6})
  {
    const std::vector<std::string> texts = Generate(0, lightType, 1);
    ASSERT_EQ(texts.size(), 3u);
    if (lightType != 3)
    {
      EXPECT_EQ(texts[1], texts[2]) << lightType;
      continue;
    }
    const size_t final0 = texts[1].find("CalcFinalColor( float3");
    ASSERT_NE(final0, std::string::npos);
    // Both texts are cut at the line end before CalcFinalColor. The offset is measured in variant
    // 0 and used for both, so any earlier difference, even in length, makes the comparison fail.
    EXPECT_EQ(texts[1].substr(0, texts[1].rfind('\n', final0)), texts[2].substr(0, texts[2].rfind('\n', final0)));
    // The selection colour is added at a tenth of its strength, 0.2 / 2.0. A channel of 0.5 with a
    // selection colour of 1.0 therefore becomes 0.6.
    EXPECT_NE(texts[2].find("return ( 1.0 * inFinalColor + 0.2 * gSelectionColorAndDistToMainEntity.xyz / 2.0  ) ;"),
              std::string::npos);
  }
}

TEST_F(ShaderGenTest, DumpFilesAreNumberedVertexFirstWithDefinesInTheVertexFileOnly)
{
  auto* cube = Node<ZOMaterialNodeCubeTextureParam>();
  cube->mParamID = ZUID(u"Sky");
  Link(mMain, u"emissive", cube, 4);
  const std::vector<std::string> texts = Generate(0, 3, 0);
  ASSERT_EQ(mFileNames.size(), 3u);
  // The starting number is read from the first file, not assumed; what is fixed is the sequence.
  // If the vertex file has number 6, the pixel files must have 7 and 8.
  const int first = Number(mFileNames[0]);
  EXPECT_EQ(mFileNames[0], "RecentlyCompiledVertexShader" + std::to_string(first) + ".hlsl");
  EXPECT_EQ(mFileNames[1], "RecentlyCompiledPixelShader" + std::to_string(first + 1) + ".hlsl");
  EXPECT_EQ(mFileNames[2], "RecentlyCompiledPixelShader" + std::to_string(first + 2) + ".hlsl");
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // these words.
  EXPECT_EQ(texts[0].rfind("// MACROS\n", 0), 0u);
  EXPECT_NE(texts[0].find("// USE_WORLD_REFLECTION = 1\n"), std::string::npos);
  EXPECT_NE(texts[0].find("// IS_VERTEX_SHADER = 1\n"), std::string::npos);
  // The macro list must end right where the header line starts, with no blank line between them.
  EXPECT_NE(texts[0].find(" = 1\n//Compiled Vertex Shader"), std::string::npos);
  // The cube texture is declared for the pixel shader alone, as samplerCUBE in sampler register
  // s1.
  EXPECT_EQ(texts[0].find("gSky"), std::string::npos);
  EXPECT_NE(texts[1].find("DeclarePixelGlobal( samplerCUBE, gSky, s1 )\n"), std::string::npos);
  EXPECT_EQ(texts[1].find("// MACROS"), std::string::npos);
  EXPECT_EQ(texts[1].rfind("//Compiled Pixel Shader", 0), 0u);
}

TEST_F(ShaderGenTest, WithoutDumpingNoFileAndNoNumberIsUsed)
{
  gCommandLine = ZUString(u"velmora");
  // Asking for a vertex name and then a pixel name gives 0 both times, so without dumping a
  // request doesn't use up a number.
  EXPECT_EQ(CFWideToUtf8(ZCShaderGenEnv::GetDumpFileName(true).GetCString()), "RecentlyCompiledVertexShader0.hlsl");
  EXPECT_EQ(CFWideToUtf8(ZCShaderGenEnv::GetDumpFileName(false).GetCString()), "RecentlyCompiledPixelShader0.hlsl");
  mMaterial->CompileShaders(0, 3, 0, mPair);
  // This holds because the test never calls Generate, which creates the folder itself.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(mTree.Path()) / "Zarnith" / "ShaderCode"));
  // A direct compile also fills the linked shader, which is why ReleasePair deletes it along with
  // the other three.
  ASSERT_NE(mPair.mLinkedShaders[0], nullptr);
}

// The material's name stands in the header line, so it decides the encoding of the whole dump.
// U+00E9 still fits in one byte and leaves the file narrow; U+4E00 doesn't, and the file then
// starts with FF FE, the UTF-16 little endian mark.
TEST_F(ShaderGenTest, DumpFileIsWideOnlyForNamesBeyondLatin1)
{
  for (const char16_t* name : {u"Plain", u"Caf\u00e9", u"Ship\u4e00"})
  {
    mMaterial->SetID(ZUID(name, 2));
    const std::vector<std::string> texts = Generate(0, 0, 0);
    ASSERT_EQ(texts.size(), 3u);
    const bool wide = texts[1].size() >= 2 && static_cast<uint8_t>(texts[1][0]) == 0xFF &&
                      static_cast<uint8_t>(texts[1][1]) == 0xFE;
    // Of the three names only the one with U+4E00 starts with S, so the first letter tells which
    // result to expect.
    EXPECT_EQ(wide, name[0] == u'S') << CFWideToUtf8(name);
  }
}

TEST_F(ShaderGenTest, RegistersPropagateToDerivedMaterials)
{
  auto* glow = Node<ZOMaterialNodeVectorParam>();
  glow->mParamID = ZUID(u"Glow");
  Link(mMain, u"emissive", glow, 4);
  ZODerivedMaterial* child = ZODerivedMaterial::Create(nullptr, nullptr);
  // The root flag keeps the child from being garbage collected while the test holds it by a bare
  // pointer; it is taken off again at the end.
  child->SetIsRoot(true);
  ZCMaterialParam own;
  own.mID = ZUID(u"Glow");
  own.mVectorValue = ZCVector4(9.0f, 9.0f, 9.0f, 9.0f);
  child->mMaterialParams.Append(own);
  // The parent link has to be in place before Generate, since the compile is what passes the
  // registers on.
  child->mParentMaterial = mMaterial;
  Generate(0, 3, 0);
  ASSERT_EQ(child->mMaterialParams.GetLength(), 1);
  // The child gets the register, 7 as in c7, but keeps its own value of 9. Copying the whole
  // parameter from the parent would lose the override.
  EXPECT_EQ(child->mMaterialParams[0].mPixelRegisterIndex, 7);
  EXPECT_EQ(child->mMaterialParams[0].mVectorValue.mX, 9.0f);
  child->SetIsRoot(false);
}

TEST_F(ShaderGenTest, StatisticsCountEveryCompile)
{
  // Both totals are global and keep growing across tests, so the check is on the change. The time
  // is compared with "greater or equal" because a short compile may add nothing measurable.
  const int32 count = gShaderGenerationCount;
  const float seconds = gShaderGenerationSeconds;
  mMaterial->CompileShaders(0, 3, 0, mPair);
  EXPECT_EQ(gShaderGenerationCount, count + 1);
  EXPECT_GE(gShaderGenerationSeconds, seconds);
}

// Every node class, through the authored templates, for every rigid-mesh permutation.
TEST_F(ShaderGenTest, EveryNodeClassCompilesWithTheRigidMeshTemplates)
{
  // Replaces the stubs from SetUp with the templates in the data folder, so this test depends on
  // those files being there.
  UseTemplates(ReadTemplate("BaseDefines.hlsl"), ReadTemplate("RigidMeshVertexShader.hlsl"),
               ReadTemplate("RigidMeshPixelShader.hlsl"));
  BuildEveryNodeGraph(mMain);

  // Two vertex layouts, seven light types and two shadow types make 28 compiles of the same graph.
  for (int32 vdaType : {0, 3})
    for (int32 lightType = 0; lightType <= 6; ++lightType)
      for (int32 shadowType : {0, 1})
      {
        ReleasePair();
        mMaterial->CompileShaders(vdaType, lightType, shadowType, mPair);
        EXPECT_TRUE(sGenFatals.empty()) << vdaType << " " << lightType << " " << shadowType << ": "
                                        << (sGenFatals.empty() ? "" : CFWideToUtf8(sGenFatals[0].c_str()));
        // Clearing after each permutation keeps one failure from being reported again for all
        // later ones, and again by TearDown.
        sGenFatals.clear();
        // An assert and not an expect, because the lines below read through these pointers.
        ASSERT_TRUE(mPair.mVertexShader && mPair.mPixelShaders[0] && mPair.mPixelShaders[1]);
        EXPECT_GT(mPair.mVertexShader->mShaderByteCode.GetLength(), 0);
        EXPECT_GT(mPair.mPixelShaders[1]->mShaderByteCode.GetLength(), 0);
      }
}

}  // namespace
