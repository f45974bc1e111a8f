// The engine object's lighting switches reach the shader defines once it is initialised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/particles/Particles.h"
#include "engine/core/Zarnith.h"
#include "engine/render/Shaders.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
// Checks that the defines built for shaders track two integer fields of a live engine object. The
// fixture starts from an empty ini cache and command line, then publishes a new engine object
// through gZarnith. The test runs Init, flips both fields and searches the built defines by name.
class ShaderSwitchesTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    gIniCache.mFiles.Clear();
    gCommandLine = ZUString();
    mEngine = CreateEngineObject();
    ASSERT_TRUE(mEngine);
    gZarnith = mEngine;
  }
  void TearDown() override
  {
    // Clear the reader before the engine object is let go, so that no later define build asks a
    // released engine.
    ZRSetShaderEngineSwitchesReader(nullptr);
    gZarnith = nullptr;
    if (mEngine)
      mEngine->SetIsRoot(false);
    gIniCache.mFiles.Clear();
    ZTEngineTypesTest::TearDown();
  }

  static bool Has(const ZUArray<ZCShaderDefine>& inDefines, const std::string& inName)
  {
    for (const ZCShaderDefine& define : inDefines)
      if (inName == define.mName.GetBasePtr())
        return true;
    return false;
  }

  ZOZarnith* mEngine = nullptr;
};
}  // namespace

TEST_F(ShaderSwitchesTest, DefinesFollowTheEngineObjectAfterInit)
{
  mEngine->Init();
  // No particle ticker outlives the test's thread manager.
  StopParticleTicker();
  // Init runs once, before either pass, so the 0 pass fails if the switches were captured at Init
  // instead of being read for each build.
  for (int32 on : {1, 0})
  {
    SCOPED_TRACE(on);
    mEngine->mUseSinglePassLighting = on;
    mEngine->mUseDepthTextureShadowMap = on;
    ZCShaderGenEnv env;
    const ZUArray<ZCShaderDefine>& defines = env.BuildDefines(0);
    EXPECT_EQ(Has(defines, "USE_SINGLE_PASS"), on == 1);
    EXPECT_EQ(Has(defines, "USE_DEPTH_TEXTURE_SHADOWMAP"), on == 1);
  }
}
