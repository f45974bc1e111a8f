// Shader permutations and shader objects: the defines of a permutation, the classes and
// templates per vdaType, the template cache and the shaders' stream form.
#include "engine/render/Shaders.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "compat/CompatText.h"
#include "d3d/D3DShaders.h"
#include "engine/render/DisplaySettings.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/ShaderStreamTestSupport.h"
#include "windows/files/WindowsFile.h"

namespace
{
// Messages of failed assertions, in the order they came. CollectShaderFatal fills the list, SetUp
// empties it, and tests that provoke several failures clear it in between.
std::vector<std::string>& ShaderFatals()
{
  static std::vector<std::string> sFatals;
  return sFatals;
}
// Installed as the fatal error hook. It returns to its caller, so the code under test runs on
// after a failed assertion and the test can check what it then gives back.
void CollectShaderFatal(const ZChar* inText)
{
  ShaderFatals().push_back(CFWideToUtf8(inText));
}

// The switches reach the shader code through ReadShaderSwitches, which returns a copy. A test
// changes these fields and the next read sees the new values.
ZCShaderEngineSwitches sShaderSwitches;
ZCShaderEngineSwitches ReadShaderSwitches()
{
  return sShaderSwitches;
}

class ShaderClassTest : public ::testing::Test
{
protected:
  // The switches, gUseLitAlpha and the message list are global, so each test starts by resetting
  // them. Without that, a define or message left by one test would show up in the next.
  void SetUp() override
  {
    ZTInitReflectionOnce();
    ShaderFatals().clear();
    ZFSetFatalErrorHook(&CollectShaderFatal);
    sShaderSwitches = ZCShaderEngineSwitches();
    ZRSetShaderEngineSwitchesReader(&ReadShaderSwitches);
    gUseLitAlpha = 0;
  }
  void TearDown() override
  {
    ZRSetShaderEngineSwitchesReader(nullptr);
    ZFSetFatalErrorHook(nullptr);
    gUseLitAlpha = 0;
  }
};

// Gives the define names in their order, so callers compare order as well as content. It uses
// EXPECT and not ASSERT because ASSERT returns without a value and cannot stand in a function that
// returns one.
std::vector<std::string> ShaderDefineNames(const ZUArray<ZCShaderDefine>& inDefines)
{
  std::vector<std::string> names;
  for (const ZCShaderDefine& define : inDefines)
  {
    EXPECT_EQ(std::string(define.mValue.GetBasePtr()), "1");
    EXPECT_EQ(define.mValue.GetLength(), 2);  // the terminator is part of the array
    // Names count their terminator too: "IS_D3D" has 6 characters and a length of 7.
    EXPECT_EQ(define.mName.GetLength(), int32(std::strlen(define.mName.GetBasePtr())) + 1);
    names.push_back(define.mName.GetBasePtr());
  }
  return names;
}
}  // namespace

TEST_F(ShaderClassTest, DefinesFollowThePermutationTheMaterialAndTheEngineSwitches)
{
  struct Case
  {
    const char* mWhat;
    int32 mVdaType, mLightType, mShadowType, mIsVertex, mBlendMode, mLitAlpha;
    int32 mWorldReflection, mPreview, mHalfVertex, mHalfPixel, mSinglePass, mDepthTexture;
    std::vector<std::string> mExpected;
  };
  // Rows are positional, in the order of the fields above. IS_LIT_ALPHA needs the switch and blend
  // mode 2: the terrain row has both, while the next row has blend mode 3 and goes without. Light
  // type 7 and shadow type -1 add no define and raise no error here. USE_FLIP_BOOK_COORDINATES
  // appears for vdaType 7 but not for 1.
  const std::vector<Case> cases = {
      {"plain pixel", 0, ELT_Directional, EST_NoShadow, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       {"IS_DIRECTIONAL", "IS_NO_SHADOW", "IS_PIXEL_SHADER", "IS_D3D", "IS_3D_DRIVER_SUPPORTED"}},
      {"film strip", 7, ELT_Point, EST_DynamicShadowMap, 1, 0, 0, 0, 0, 0, 0, 0, 0,
       {"IS_POINT", "IS_DYNAMIC_SHADOW_MAP", "IS_VERTEX_SHADER", "IS_D3D", "IS_3D_DRIVER_SUPPORTED",
        "USE_FLIP_BOOK_COORDINATES"}},
      {"sprite without film strip", 1, ELT_Point, EST_DynamicShadowMap, 1, 0, 0, 0, 0, 0, 0, 0, 0,
       {"IS_POINT", "IS_DYNAMIC_SHADOW_MAP", "IS_VERTEX_SHADER", "IS_D3D", "IS_3D_DRIVER_SUPPORTED"}},
      {"lit alpha on terrain", 5, ELT_Spot, EST_DynamicStencilShadow, 0, 2, 1, 0, 0, 0, 0, 0, 0,
       {"IS_SPOT", "IS_DYNAMIC_STENCIL_SHADOW", "IS_LIT_ALPHA", "IS_PIXEL_SHADER", "IS_D3D",
        "IS_3D_DRIVER_SUPPORTED"}},
      {"lit alpha needs translucent", 0, ELT_DepthOnly, EST_NoShadow, 0, 3, 1, 0, 0, 0, 0, 0, 0,
       {"IS_DEPTH_ONLY", "IS_NO_SHADOW", "IS_PIXEL_SHADER", "IS_D3D", "IS_3D_DRIVER_SUPPORTED"}},
      {"types out of range", 0, 7, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       {"IS_PIXEL_SHADER", "IS_D3D", "IS_3D_DRIVER_SUPPORTED"}},
      {"every flag, vertex", 7, ELT_AmbientEmissive, EST_NoShadow, 1, 2, 1, 1, 1, 1, 0, 1, 1,
       {"IS_AMBIENT_EMISSIVE", "IS_NO_SHADOW", "IS_LIT_ALPHA", "IS_VERTEX_SHADER", "USE_WORLD_REFLECTION",
        "IS_PREVIEW", "USE_DEPTH_TEXTURE_SHADOWMAP", "IS_D3D", "IS_3D_DRIVER_SUPPORTED",
        "USE_FLIP_BOOK_COORDINATES", "USE_HALF_PRECISION", "USE_SINGLE_PASS"}},
      {"half precision is per kind", 0, ELT_DOFOnly, EST_NoShadow, 1, 0, 0, 0, 0, 0, 1, 0, 0,
       {"IS_DOF_ONLY", "IS_NO_SHADOW", "IS_VERTEX_SHADER", "IS_D3D", "IS_3D_DRIVER_SUPPORTED"}},
      {"half precision pixel", 0, ELT_DOFVelocity, EST_NoShadow, 0, 0, 0, 0, 0, 0, 1, 0, 0,
       {"IS_DOF_VELOCITY", "IS_NO_SHADOW", "IS_PIXEL_SHADER", "IS_D3D", "IS_3D_DRIVER_SUPPORTED",
        "USE_HALF_PRECISION"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mWhat);
    gUseLitAlpha = c.mLitAlpha;
    // These two come from the engine switches, the rest of the row from the environment or
    // gUseLitAlpha.
    sShaderSwitches.mUseSinglePassLighting = c.mSinglePass;
    sShaderSwitches.mUseDepthTextureShadowMap = c.mDepthTexture;
    ZCShaderGenEnv env;
    env.mVdaType = c.mVdaType;
    env.mLightType = c.mLightType;
    env.mShadowType = c.mShadowType;
    env.mBlendMode = c.mBlendMode;
    env.mUsesWorldReflection = c.mWorldReflection;
    env.mIsPreview = c.mPreview;
    env.mUseHalfPrecisionVertex = c.mHalfVertex;
    env.mUseHalfPrecisionPixel = c.mHalfPixel;
    // Left in the list on purpose. None of the expected lists holds STALE, so BuildDefines has to
    // start from an empty list and not append to an earlier one.
    env.mDefines.Append(ZCShaderDefine("STALE", "1"));
    EXPECT_EQ(ShaderDefineNames(env.BuildDefines(c.mIsVertex)), c.mExpected);
  }
}

TEST_F(ShaderClassTest, DefineTextsKeepTheirTerminatorAndAnEmptyTextIsEmpty)
{
  // "ABC" takes 4 characters with its terminator, but the empty text is stored as length 0 and not
  // as a lone terminator of length 1.
  const ZCShaderDefine define("ABC", "");
  ASSERT_EQ(define.mName.GetLength(), 4);
  EXPECT_EQ(define.mName[3], '\0');
  EXPECT_EQ(define.mValue.GetLength(), 0);
}

TEST_F(ShaderClassTest, FactoriesGiveTheClassOfEachVdaType)
{
  struct Case
  {
    int32 mVdaType;
    // Held by reference because type_info objects cannot be copied.
    const std::type_info& mVertex;
    const std::type_info& mPixel;
  };
  // Types 1 and 7 share their classes, and 0 and 3 do as well. Type 9 gets the plain base classes
  // here, although CreateShaders refuses it.
  const Case cases[] = {
      {0, typeid(ZURigidMeshVertexShader), typeid(ZURigidMeshPixelShader)},
      {1, typeid(ZUSpriteParticleVertexShader), typeid(ZUPixelShader)},
      {3, typeid(ZURigidMeshVertexShader), typeid(ZURigidMeshPixelShader)},
      {4, typeid(ZUMeshParticleVertexShader), typeid(ZURigidMeshPixelShader)},
      {5, typeid(ZUTerrainMeshVertexShader), typeid(ZURigidMeshPixelShader)},
      {6, typeid(ZUShaftParticleVertexShader), typeid(ZUPixelShader)},
      {7, typeid(ZUSpriteParticleVertexShader), typeid(ZUPixelShader)},
      {9, typeid(ZUVertexShader), typeid(ZUPixelShader)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mVdaType);
    ZUVertexShader* vertex = ZRCreateVertexShader(c.mVdaType, ELT_Point, EST_NoShadow);
    ZUPixelShader* pixel = ZRCreatePixelShader(c.mVdaType, ELT_Spot, EST_DynamicShadowMap);
    ASSERT_TRUE(vertex && pixel);
    // typeid on the dereferenced pointer gives the class of the object itself, so a base or
    // derived class in its place fails the check.
    EXPECT_EQ(typeid(*vertex), c.mVertex);
    EXPECT_EQ(typeid(*pixel), c.mPixel);
    // The factories hand out blank shaders: no byte code, no constants, no platform data. The
    // caller owns them and deletes them below.
    EXPECT_TRUE(vertex->mShaderByteCode.IsEmpty() && vertex->mConstants.IsEmpty() && !vertex->mPlatformData);
    delete vertex;
    delete pixel;
  }
  EXPECT_TRUE(ShaderFatals().empty());
}

TEST_F(ShaderClassTest, AVdaTypeWithoutShadersLogsAndFailsTheAssertion)
{
  // Type 9 is missing from this list because the two factories accept it.
  for (int32 vdaType : {2, 8, 10, -1})
  {
    // Picks the entry point: 0 is the vertex factory, 1 the pixel factory, 2 the pair. They must
    // all fail in the same way.
    for (int which = 0; which < 3; ++which)
    {
      SCOPED_TRACE(std::to_string(vdaType) + " " + std::to_string(which));
      ShaderFatals().clear();
      ZTestLogCapture log;
      ZCShaderPair pair;
      ZUString vertexTemplate, pixelTemplate;
      if (which == 0)
        EXPECT_EQ(ZRCreateVertexShader(vdaType, 0, 0), nullptr);
      else if (which == 1)
        EXPECT_EQ(ZRCreatePixelShader(vdaType, 0, 0), nullptr);
      else
        pair.CreateShaders(vdaType, 0, 0, vertexTemplate, pixelTemplate, 0);
      // This tells something in the third round, where CreateShaders had the pair to fill. In the
      // other two the pair is untouched.
      EXPECT_EQ(pair.mVertexShader, nullptr);
      ASSERT_FALSE(log.Lines().empty());
      EXPECT_EQ(ZTestNarrow(log.Lines()[0]), "Can't yet compile shaders for vdaType: " + std::to_string(vdaType));
      // Exactly one message, also for the pair: it gives up at the first failure and does not
      // report again for its pixel shaders.
      ASSERT_EQ(ShaderFatals().size(), 1u);
      EXPECT_EQ(ShaderFatals()[0].rfind("Failure: FALSE \nShaderGenerator(", 0), 0u) << ShaderFatals()[0];
    }
  }
}

TEST_F(ShaderClassTest, AVdaTypeWithoutShadersStopsTheProgram)
{
  // With the hook gone a failed assertion ends the process. EXPECT_DEATH runs each statement in a
  // child process, so the test itself carries on, and matches the text as a regular expression,
  // hence the escaped parenthesis.
  ZFSetFatalErrorHook(nullptr);
  for (int32 vdaType : {2, 8, 10})
    EXPECT_DEATH(ZRCreateVertexShader(vdaType, 0, 0), "Failure: FALSE \nShaderGenerator\\(");
  EXPECT_DEATH(ZRCreatePixelShader(8, 0, 0), "Failure: FALSE \nShaderGenerator\\(");
  ZUString vertexTemplate, pixelTemplate;
  ZCShaderPair pair;
  // Type 9 has classes in the factories, but CreateShaders has no templates for it and stops.
  EXPECT_DEATH(pair.CreateShaders(9, 0, 0, vertexTemplate, pixelTemplate, 0), "Failure: FALSE \nShaderGenerator\\(");
}

TEST_F(ShaderClassTest, CreateShadersGivesTheTemplatesAndNewShaders)
{
  struct Case
  {
    int32 mVdaType, mBlendMode, mLitAlpha;
    const char16_t* mVertex;
    const char16_t* mPixel;
  };
  // The LitAlpha templates need three things at once: vdaType 0 or 3, blend mode 2 and
  // gUseLitAlpha. Row four drops the switch and row five the blend mode, and both fall back to the
  // plain names. Types 1 and 4 keep their own templates even with 2 and 1 set.
  const Case cases[] = {
      {0, 0, 0, u"RigidMeshVertexShader.hlsl", u"RigidMeshPixelShader.hlsl"},
      {0, 2, 1, u"LitAlphaRigidMeshVertexShader.hlsl", u"LitAlphaRigidMeshPixelShader.hlsl"},
      {3, 2, 1, u"LitAlphaRigidMeshVertexShader.hlsl", u"LitAlphaRigidMeshPixelShader.hlsl"},
      {3, 2, 0, u"RigidMeshVertexShader.hlsl", u"RigidMeshPixelShader.hlsl"},
      {0, 1, 1, u"RigidMeshVertexShader.hlsl", u"RigidMeshPixelShader.hlsl"},
      {1, 2, 1, u"SpriteParticleVertexShader.hlsl", u"SpriteParticlePixelShader.hlsl"},
      {7, 0, 0, u"SpriteParticleVertexShader.hlsl", u"SpriteParticlePixelShader.hlsl"},
      {4, 2, 1, u"MeshParticleVertexShader.hlsl", u"RigidMeshPixelShader.hlsl"},
      {5, 0, 0, u"TerrainMeshVertexShader.hlsl", u"RigidMeshPixelShader.hlsl"},
      {6, 0, 0, u"ShaftParticleVertexShader.hlsl", u"ShaftParticlePixelShader.hlsl"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mVdaType);
    gUseLitAlpha = c.mLitAlpha;
    ZCShaderPair pair;
    ZUString vertexTemplate, pixelTemplate;
    pair.CreateShaders(c.mVdaType, ELT_Directional, EST_NoShadow, vertexTemplate, pixelTemplate, c.mBlendMode);
    EXPECT_TRUE(vertexTemplate == c.mVertex) << CFWideToUtf8(vertexTemplate.GetCString());
    EXPECT_TRUE(pixelTemplate == c.mPixel) << CFWideToUtf8(pixelTemplate.GetCString());
    ASSERT_TRUE(pair.mVertexShader && pair.mPixelShaders[0] && pair.mPixelShaders[1]);
    // The two must be separate objects, since each is deleted on its own below. A shared one would
    // be freed twice.
    EXPECT_NE(pair.mPixelShaders[0], pair.mPixelShaders[1]);
    // The third slot stays null, so there is nothing to delete for it.
    EXPECT_EQ(pair.mPixelShaders[2], nullptr);
    delete pair.mVertexShader;
    delete pair.mPixelShaders[0];
    delete pair.mPixelShaders[1];
  }
}

TEST_F(ShaderClassTest, HLSLVectorTypeNames)
{
  // Indexed by the component count. Counts outside 1 to 4, tried here with 0 and 5, give an empty
  // name and not a null pointer.
  const char16_t* expected[] = {u"", u"float", u"float2", u"float3", u"float4", u""};
  for (int32 count = 0; count <= 5; ++count)
    EXPECT_EQ(std::u16string(ZFGetHLSLVectorTypeName(count)), expected[count]);
}

// ---------------------------------------------------------------------------------------------
// Template cache
// ---------------------------------------------------------------------------------------------

namespace
{
int sTemplateReadCalls = 0;
// Counts the call and passes it on to the host's read, so files are still really read while the
// test can see whether the cache went to disk.
bool CountingTemplateRead(int inFile, void* outData, uint32_t inCount, uint64_t* outCountRead)
{
  ++sTemplateReadCalls;
  return gHostFileSystemCalls.mRead(inFile, outData, inCount, outCountRead);
}

class ShaderTemplateCacheTest : public ZTFileManagerTest
{
protected:
  // The template cache is global and would still hold texts from earlier tests, which would hide
  // the first read. The counting read goes in after the base fixture's own setup.
  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    ZTInitReflectionOnce();
    gShaderTemplateCache.Clear();
    sTemplateReadCalls = 0;
    gFileSystemCalls.mRead = &CountingTemplateRead;
  }
  void TearDown() override
  {
    // The whole call table is put back, not just the read entry, before the base fixture tears
    // down its files.
    gFileSystemCalls = gHostFileSystemCalls;
    gShaderTemplateCache.Clear();
    ZTFileManagerTest::TearDown();
  }
};
}  // namespace

TEST_F(ShaderTemplateCacheTest, TheSecondRequestReadsNothingAndAMissingFileIsEmpty)
{
  mTree.Write("Zarnith/ShaderCode/RigidMeshVertexShader.hlsl", "float4 main() : POSITION { return 0; }");
  ZUString text;
  ZFGetShaderTemplateText(u"RigidMeshVertexShader.hlsl", text);
  EXPECT_EQ(CFWideToUtf8(text.GetCString()), "float4 main() : POSITION { return 0; }");
  // The number is remembered and not fixed, because loading one file may take more than one read
  // call. What matters is that it does not grow on the second request.
  const int readsOfFirst = sTemplateReadCalls;
  EXPECT_GT(readsOfFirst, 0);

  ZUString again;
  ZFGetShaderTemplateText(u"RigidMeshVertexShader.hlsl", again);
  EXPECT_EQ(sTemplateReadCalls, readsOfFirst);
  EXPECT_TRUE(again == text);

  // Starts with old text, so an output left untouched on a missing file would be noticed.
  ZUString missing(u"old");
  ZFGetShaderTemplateText(u"Missing.hlsl", missing);
  EXPECT_EQ(missing.GetStringLength(), 0);
  // One entry for the template and one for Missing.hlsl: a failed load is cached as well, as an
  // empty text. A file that appears later under that name is therefore not seen until the cache is
  // cleared.
  EXPECT_EQ(gShaderTemplateCache.GetLength(), 2);

  // Begin loads both texts through the cache and sets the register starts of the kind.
  mTree.Write("Zarnith/ShaderCode/BaseDefines.hlsl", "#define BASE 1");
  ZCShaderGenEnv env;
  // Leftover text that Begin has to drop, as the length check below shows.
  env.mFunctions = ZUString(u"f");
  env.Begin(u"RigidMeshVertexShader.hlsl", 1);
  EXPECT_TRUE(env.mShaderText == text);
  EXPECT_EQ(CFWideToUtf8(env.mBaseDefinesText.GetCString()), "#define BASE 1");
  EXPECT_EQ(env.mFunctions.GetStringLength(), 0);
  // Vertex shaders start at constant register 40 and sampler 0, pixel shaders at constant 7 and
  // sampler 1.
  EXPECT_EQ(env.mNextConstantRegister, 40);
  EXPECT_EQ(env.mNextSamplerRegister, 0);
  // The same environment is begun again, so the second call must overwrite the registers and the
  // kind set by the first. No file of this name was written in this test, and the register starts
  // are set all the same.
  env.Begin(u"RigidMeshPixelShader.hlsl", 0);
  EXPECT_EQ(env.mNextConstantRegister, 7);
  EXPECT_EQ(env.mNextSamplerRegister, 1);
  EXPECT_EQ(env.mIsVertexShader, 0);
}

// ---------------------------------------------------------------------------------------------
// Stream form
// ---------------------------------------------------------------------------------------------

namespace
{
// Returns the stream form of a shader. The argument is not const because Serialize both reads and
// writes, with the stream's mode deciding which. Names go out as indices, so a caller that wants
// to read the bytes back also needs outNames.
template <class Shader>
std::vector<uint8> WriteShader(Shader& ioShader, ZUArray<ZUString>* outNames = nullptr)
{
  ZTShaderStream out(ZUStream::EM_Output);
  ioShader.Serialize(&out);
  if (outNames)
    *outNames = out.Names();
  return out.mBytes;
}

// Gives a shader six bytes of code, a zero among them, and two constants. "gTint_3" is split into
// a name and the number 3, which exercises the number field of the stream.
template <int32 Kind>
void FillShader(ZUShader<Kind>& ioShader)
{
  const uint8 code[] = {1, 2, 3, 250, 0, 7};
  ioShader.mShaderByteCode.AppendItems(code, 6);
  ioShader.mConstants.Append(ZUShaderConstant<Kind>(ZUID(u"gWorldViewProj", 1), 0, 4));
  ioShader.mConstants.Append(ZUShaderConstant<Kind>(ZUID(u"gTint_3", 1), 7, 1));
}

// Compares what the base class holds. The named constants of the terrain shader lie outside it and
// are checked by the caller.
template <int32 Kind>
void ExpectSameShader(const ZUShader<Kind>& inA, const ZUShader<Kind>& inB)
{
  EXPECT_TRUE(inA.mShaderByteCode == inB.mShaderByteCode);
  // An ASSERT, because the loop below indexes both arrays by the length of the first.
  ASSERT_EQ(inA.mConstants.GetLength(), inB.mConstants.GetLength());
  for (int32 i = 0; i < inA.mConstants.GetLength(); ++i)
  {
    EXPECT_EQ(inA.mConstants[i].mName, inB.mConstants[i].mName);
    EXPECT_EQ(inA.mConstants[i].mRegisterIndex, inB.mConstants[i].mRegisterIndex);
    EXPECT_EQ(inA.mConstants[i].mRegisterCount, inB.mConstants[i].mRegisterCount);
  }
}
}  // namespace

TEST_F(ShaderClassTest, ShadersRoundTripByteForByte)
{
  ZUVertexShader vertex;
  FillShader(vertex);
  ZURigidMeshPixelShader pixel;
  FillShader(pixel);
  ZUTerrainMeshVertexShader terrain;
  FillShader(terrain);
  terrain.mScaleAndLoD = ZUVertexShaderConstant(ZUID(u"gScaleAndLoD", 1), 12, 1);

  {
    ZUArray<ZUString> names;
    const std::vector<uint8> bytes = WriteShader(vertex, &names);
    // Length, bytes, count, then per constant: name index (16 bits), number, index, count.
    ASSERT_EQ(bytes.size(), 4u + 6u + 4u + 2u * 14u);
    EXPECT_EQ(bytes[0], 6);
    // The count follows 4 bytes of length and 6 of code, so its low byte is at offset 10.
    EXPECT_EQ(bytes[10], 2);
    // The reader gets the writer's name table; without it the 16-bit indices would have nothing to
    // refer to.
    ZTShaderStream in(ZUStream::EM_Input, bytes, &names);
    ZUVertexShader read;
    read.Serialize(&in);
    EXPECT_FALSE(in.IsCorrupt());
    ExpectSameShader(vertex, read);
    EXPECT_EQ(read.mConstants[1].mName.mNumber, 3);
    // Writing the copy again must give the same bytes, which also catches a field that the
    // comparison above leaves out.
    EXPECT_EQ(WriteShader(read), bytes);
  }
  {
    ZUArray<ZUString> names;
    const std::vector<uint8> bytes = WriteShader(pixel, &names);
    ZTShaderStream in(ZUStream::EM_Input, bytes, &names);
    ZURigidMeshPixelShader read;
    read.Serialize(&in);
    ExpectSameShader(pixel, read);
    EXPECT_EQ(WriteShader(read), bytes);
  }
  {
    ZUArray<ZUString> names;
    const std::vector<uint8> bytes = WriteShader(terrain, &names);
    // Five constants of 14 bytes: the two in the list and the three named ones, which are written
    // whether or not they are set. That makes 84 bytes in all.
    EXPECT_EQ(bytes.size(), 4u + 6u + 4u + 5u * 14u);
    ZTShaderStream in(ZUStream::EM_Input, bytes, &names);
    ZUTerrainMeshVertexShader read;
    read.Serialize(&in);
    ExpectSameShader<ESK_Vertex>(terrain, read);
    EXPECT_EQ(read.mScaleAndLoD.mName, terrain.mScaleAndLoD.mName);
    EXPECT_EQ(read.mScaleAndLoD.mRegisterIndex, 12);
    // A named constant that was never bound keeps its index of -1 through the stream.
    EXPECT_EQ(read.mHeightmapSize.mRegisterIndex, -1);
    EXPECT_EQ(WriteShader(read), bytes);
  }
  EXPECT_TRUE(ShaderFatals().empty());
}

TEST_F(ShaderClassTest, ReadingCountZeroEmptiesTheConstants)
{
  // Four bytes of code length and four of constant count, both 0.
  const std::vector<uint8> bytes = {0, 0, 0, 0, 0, 0, 0, 0};
  ZTShaderStream in(ZUStream::EM_Input, bytes);
  ZUPixelShader read;
  // Filled beforehand, so the read has to remove what was there and not merely add nothing.
  FillShader(read);
  read.Serialize(&in);
  EXPECT_FALSE(in.IsCorrupt());
  EXPECT_TRUE(read.mConstants.IsEmpty());
  EXPECT_TRUE(read.mShaderByteCode.IsEmpty());
  // The memory of the constants is released too, not just their count set to 0.
  EXPECT_EQ(read.mConstants.GetCapacity(), 0);
}

TEST_F(ShaderClassTest, LengthsAndCountsBeyondTheStreamAreRefused)
{
  struct Case
  {
    const char* mWhat;
    std::vector<uint8> mBytes;
  };
  // Numbers are stored low byte first. The first row claims 2147483647 bytes of code with 2 left,
  // the third 268435455 constants with 3 bytes left. The second and fourth claim -1 and -2, and
  // the last ends after one of the count's four bytes.
  const Case cases[] = {
      {"byte code longer than the stream", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},
      {"negative length", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge constant count", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 1, 2, 3}},
      {"negative constant count", {0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"cut inside the count", {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mWhat);
    ZTShaderStream in(ZUStream::EM_Input, c.mBytes);
    ZUVertexShader read;
    read.Serialize(&in);
    EXPECT_TRUE(in.IsCorrupt());
    EXPECT_TRUE(read.mConstants.IsEmpty());
    // The byte code may not have grown to the claimed length: it stays within the size of the
    // stream.
    EXPECT_LE(read.mShaderByteCode.GetLength(), int32(c.mBytes.size()));
  }
  EXPECT_TRUE(ShaderFatals().empty());
}

namespace
{
// Identifiers in a wider form than the file streams use: the terrain shader's size check sees
// its three constants take other than their file size.
class WideIDStream : public ZTShaderStream
{
public:
  using ZTShaderStream::ZTShaderStream;
  // Puts four extra bytes before each identifier. A constant then takes 18 bytes and not 14, so
  // the terrain shader's three take 54 where its check expects 42.
  void SerializeID(ZUID& ioID, int32 inWithNumber) override
  {
    int32 pad = 0;
    SerializeInt(pad);
    ZTShaderStream::SerializeID(ioID, inWithNumber);
  }
};
}  // namespace

TEST_F(ShaderClassTest, TheTerrainShaderChecksThatItsConstantsWereStreamed)
{
  // A blank shader will do, since its named constants are written even when unset. The hook
  // records the failure and lets Serialize return.
  ZUTerrainMeshVertexShader terrain;
  WideIDStream out(ZUStream::EM_Output);
  terrain.Serialize(&out);
  ASSERT_EQ(ShaderFatals().size(), 1u);
  EXPECT_EQ(ShaderFatals()[0],
            "You're not serializing all the shader constants in a pixel or vertex shader (check the callstack to "
            "figure out which.");
}

TEST_F(ShaderClassTest, TerrainNamedConstantsLeaveTheList)
{
  ZUTerrainMeshVertexShader terrain;
  terrain.mConstants.Append(ZUVertexShaderConstant(ZUID(u"gWorld", 1), 0, 4));
  // Listed in another order than the shader's own fields and after an unrelated constant, so
  // binding has to go by name and not by position.
  terrain.mConstants.Append(ZUVertexShaderConstant(ZUID(u"gHeightmapSize", 1), 9, 1));
  terrain.mConstants.Append(ZUVertexShaderConstant(ZUID(u"gBiasAndBlendFactors", 1), 8, 1));
  terrain.BindNamedConstants();
  // gWorld stays in the list; the two that were bound have been taken out.
  ASSERT_EQ(terrain.mConstants.GetLength(), 1);
  EXPECT_EQ(terrain.mBiasAndBlendFactors.mRegisterIndex, 8);
  EXPECT_EQ(terrain.mHeightmapSize.mRegisterIndex, 9);
  // A named constant that the list does not hold keeps -1, and this is no error.
  EXPECT_EQ(terrain.mScaleAndLoD.mRegisterIndex, -1);
  EXPECT_TRUE(ShaderFatals().empty());

  // Takes two registers where the shader expects one, so binding it must fail the assertion. The
  // two constants bound earlier are no longer in the list, and their absence adds no message.
  terrain.mConstants.Append(ZUVertexShaderConstant(ZUID(u"gScaleAndLoD", 1), 10, 2));
  terrain.BindNamedConstants();
  ASSERT_EQ(ShaderFatals().size(), 1u);
  EXPECT_EQ(ShaderFatals()[0].rfind("Failure: outConstant.mRegisterCount == inRegisterCount \nShaders(", 0), 0u);
}
