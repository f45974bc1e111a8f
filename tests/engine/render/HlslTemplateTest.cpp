// The shipped material templates, compiled by the in-process HLSL compiler with a material that
// uses every node class: every vdaType, light type and shadow type the passes and the shader
// build ask for, with the engine switches and material options off and on, and the registers
// the draw code writes for the terrain and lit-alpha templates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/DisplaySettings.h"
#include "foundation/core/FoundationInit.h"
#include "tests/engine/render/MaterialTestSupport.h"

namespace
{
std::vector<std::u16string> sTemplateFatals;

const char* const kTemplates[] = {"BaseDefines.hlsl",
                                  "RigidMeshVertexShader.hlsl",
                                  "RigidMeshPixelShader.hlsl",
                                  "LitAlphaRigidMeshVertexShader.hlsl",
                                  "LitAlphaRigidMeshPixelShader.hlsl",
                                  "SpriteParticleVertexShader.hlsl",
                                  "SpriteParticlePixelShader.hlsl",
                                  "ShaftParticleVertexShader.hlsl",
                                  "ShaftParticlePixelShader.hlsl",
                                  "MeshParticleVertexShader.hlsl",
                                  "TerrainMeshVertexShader.hlsl"};

// What the engine and the material choose beside the permutation.
struct ZTTemplateOptions
{
  const char* mName;
  int32 mUseLitAlpha;
  int32 mBlendMode;
  int32 mUseDepthTextureShadowMap;
  int32 mUseSinglePass;
  int32 mUseHalfPrecision;
};
ZCShaderEngineSwitches sSwitches;

class HlslTemplateTest : public ZTMaterialTest
{
protected:
  void SetUp() override
  {
    ZTMaterialTest::SetUp();
    sTemplateFatals.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sTemplateFatals.push_back(inText); });
    for (const char* name : kTemplates)
    {
      std::ifstream file(std::string(ZT_DATA_FOLDER) + "/ShaderCode/" + name, std::ios::binary);
      ASSERT_TRUE(file) << name;
      std::stringstream text;
      text << file.rdbuf();
      gShaderTemplateCache.Set(ZUString(Wide(name).c_str()), ZUString(Wide(text.str()).c_str()));
    }
    mSavedUseLitAlpha = gUseLitAlpha;
    ZRSetShaderEngineSwitchesReader([] { return sSwitches; });
    mMain = Node<ZOMaterialNodeMain>({u"diffuse", u"specular", u"specularPower", u"normal", u"emissive", u"opacity",
                                      u"custom"});
    mMaterial->mMainNode = mMain;
    BuildEveryNodeGraph(mMain);
  }
  void TearDown() override
  {
    ZRSetShaderEngineSwitchesReader(nullptr);
    sSwitches = ZCShaderEngineSwitches();
    gUseLitAlpha = mSavedUseLitAlpha;
    ReleasePair();
    for (const char* name : kTemplates)
      gShaderTemplateCache.Set(ZUString(Wide(name).c_str()), ZUString());
    ZFSetFatalErrorHook(nullptr);
    ZTMaterialTest::TearDown();
  }
  static std::u16string Wide(const std::string& inText) { return std::u16string(inText.begin(), inText.end()); }

  void Use(const ZTTemplateOptions& inOptions)
  {
    gUseLitAlpha = inOptions.mUseLitAlpha;
    mMaterial->mBlendMode = inOptions.mBlendMode;
    mMaterial->mUseHalfPrecisionPixelOptimization = inOptions.mUseHalfPrecision;
    mMaterial->mUseHalfPrecisionVertexOptimization = inOptions.mUseHalfPrecision;
    sSwitches = ZCShaderEngineSwitches();
    sSwitches.mUseDepthTextureShadowMap = inOptions.mUseDepthTextureShadowMap;
    sSwitches.mUseSinglePassLighting = inOptions.mUseSinglePass;
  }
  // Compiles one permutation; false (with the compiler's words) when a shader has no byte code.
  ::testing::AssertionResult Compile(int32 inVdaType, int32 inLightType, int32 inShadowType)
  {
    ReleasePair();
    sTemplateFatals.clear();
    const bool compiled = mMaterial->CompileShaders(inVdaType, inLightType, inShadowType, mPair);
    const bool complete = mPair.mVertexShader && mPair.mPixelShaders[0] && mPair.mPixelShaders[1] &&
                          mPair.mVertexShader->mShaderByteCode.GetLength() > 0 &&
                          mPair.mPixelShaders[0]->mShaderByteCode.GetLength() > 0 &&
                          mPair.mPixelShaders[1]->mShaderByteCode.GetLength() > 0;
    if (compiled && complete && sTemplateFatals.empty())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "vdaType " << inVdaType << ", light type " << inLightType
                                         << ", shadow type " << inShadowType << ": "
                                         << (sTemplateFatals.empty() ? "no byte code"
                                                                     : CFWideToUtf8(sTemplateFatals[0].c_str()));
  }
  template <class Shader>
  static int32 RegisterOf(const Shader* inShader, const char16_t* inName)
  {
    for (const auto& constant : inShader->mConstants)
      if (constant.mName == ZUID(inName))
        return constant.mRegisterIndex;
    return -1;
  }
  void ReleasePair()
  {
    delete mPair.mVertexShader;
    delete mPair.mPixelShaders[0];
    delete mPair.mPixelShaders[1];
    delete mPair.mLinkedShaders[0];
    mPair = ZCShaderPair();
  }

  ZOMaterialNodeMain* mMain = nullptr;
  ZCShaderPair mPair;
  int32 mSavedUseLitAlpha = 0;
};

TEST_F(HlslTemplateTest, EveryPermutationCompilesWithAndWithoutTheSwitches)
{
  struct Row
  {
    ZTTemplateOptions mOptions;
    std::vector<int32> mLightTypes;
    std::vector<int32> mShadowTypes;
  };
  // With the switches on, light types 1 and 5 take the code of 0 and 4, and a shadow type of 0
  // leaves out what the depth-texture switch changes: the sweep skips them there.
  const Row rows[] = {
      {{"plain, opaque", 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6}, {0, 1}},
      {{"lit alpha, translucent, depth-texture shadow map, single pass, half precision", 1, 2, 1, 1, 1},
       {0, 2, 3, 4, 6},
       {1}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mOptions.mName);
    Use(row.mOptions);
    for (int32 vdaType : {0, 1, 3, 4, 5, 6, 7})
      for (int32 lightType : row.mLightTypes)
        for (int32 shadowType : row.mShadowTypes)
          EXPECT_TRUE(Compile(vdaType, lightType, shadowType));
  }
}

// The draw code writes these registers by number; a template that moved or dropped one would
// still compile but draw with stale constants.
TEST_F(HlslTemplateTest, DrawCodeRegistersReachTheTemplates)
{
  ASSERT_TRUE(Compile(5, 4, 1));
  auto* terrain = dynamic_cast<ZUTerrainMeshVertexShader*>(mPair.mVertexShader);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->mBiasAndBlendFactors.mRegisterIndex, 90);
  EXPECT_EQ(terrain->mScaleAndLoD.mRegisterIndex, 91);
  EXPECT_EQ(terrain->mHeightmapSize.mRegisterIndex, 92);

  Use({"lit alpha", 1, 2, 0, 0, 0});
  ASSERT_TRUE(Compile(0, 5, 0));
  EXPECT_EQ(RegisterOf(mPair.mVertexShader, u"gExtraLightPosition0"), 109);
  EXPECT_EQ(RegisterOf(mPair.mVertexShader, u"gExtraLightPosition1"), 118);
  EXPECT_EQ(RegisterOf(mPair.mPixelShaders[0], u"gExtraLightColor0"), 103);
  EXPECT_EQ(RegisterOf(mPair.mPixelShaders[0], u"gExtraLightColor1"), 105);

  ASSERT_TRUE(Compile(7, 3, 0));
  EXPECT_EQ(RegisterOf(mPair.mVertexShader, u"gFilmStripFrameSize"), 38);
  EXPECT_EQ(RegisterOf(mPair.mVertexShader, u"gBillboardOrientation"), 39);
}

}  // namespace
