// The engine object's console table and its view-setting query for the physics words: a table
// word returns 0 whatever follows it and never reaches the universe; other lines go on down the
// chain.
#include <gtest/gtest.h>

#include <string>

#include "d3d/D3D.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/PostEffects.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
class ConsoleCommandsTest : public ZTWorldTest
{
protected:
  void TearDown() override
  {
    if (gPhysicsSDK)
      ZPhShutdownPhysicsEngine();
    gUseExternalPhysicsEngine = 0;
    gPhysicsLoader = nullptr;
    ZTWorldTest::TearDown();
  }

  ZTFakePhysicsSDK* StartFakeRuntime()
  {
    gPhysicsLoader = &mLoader;
    gUseExternalPhysicsEngine = 1;
    ZPhInitPhysicsEngine();
    return mLoader.mSDK;
  }

  ZTFakePhysicsLoader mLoader;
};

TEST_F(ConsoleCommandsTest, PhysWordsToggleTheRuntimesDrawingAndAreNeverPassedOn)
{
  ZTFakePhysicsSDK* sdk = StartFakeRuntime();
  ASSERT_NE(sdk, nullptr);
  struct Case
  {
    const ZChar* mLine;
    float mShapes;  // parameter 39 afterwards
    float mJoints;  // parameter 27 afterwards
  } const cases[] = {
      {u"PHYS vis", 1, 0}, {u"phys vis", 0, 0}, {u"  Phys joint and more", 0, 1},
      {u"PHYS VIS", 0, 1}, {u"PHYS", 0, 1},     {u"PHYS joint", 0, 0},
  };
  ZTestLogCapture log;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.mLine, c.mLine + std::char_traits<char16_t>::length(c.mLine)));
    EXPECT_EQ(gZarnith->ExecuteCommand(c.mLine), 0);
    EXPECT_EQ(sdk->GetParameter(39), c.mShapes);
    EXPECT_EQ(sdk->GetParameter(27), c.mJoints);
    int32 value = -1;
    EXPECT_EQ(gZarnith->QueryViewSetting(u"phys vis", value), 1);
    EXPECT_EQ(value, c.mShapes != 0.0f ? 1 : 0);
    EXPECT_EQ(gZarnith->QueryViewSetting(u"PHYS joint", value), 1);
    EXPECT_EQ(value, c.mJoints != 0.0f ? 1 : 0);
  }
  // A table word is taken, so nothing is reported as unknown.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConsoleCommandsTest, WithoutTheRuntimePhysDoesNothingAndTheQueryAnswersZero)
{
  EXPECT_EQ(gZarnith->ExecuteCommand(u"PHYS vis"), 0);
  EXPECT_EQ(mLoader.mCalls, 0);
  int32 value = -1;
  EXPECT_EQ(gZarnith->QueryViewSetting(u"PHYS vis", value), 1);
  EXPECT_EQ(value, 0);
}

TEST_F(ConsoleCommandsTest, OtherWordsGoOnToTheUniverse)
{
  ZTestLogCapture log;
  // The universe's word, in any case.
  EXPECT_EQ(gZarnith->ExecuteCommand(u"physdebug"), 1);
  // A word that only starts like a table word is not one.
  EXPECT_EQ(gZarnith->ExecuteCommand(u"PHYSX vis"), 0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], u"Unknown command: PHYSX vis");
}

TEST_F(ConsoleCommandsTest, ScreenShotAsksThePresentForAPictureAndEffectWordsReachTheUniverse)
{
  gIsScreenShotRequested = false;
  EXPECT_EQ(gZarnith->ExecuteCommand(u"screenshot now"), 0);
  EXPECT_TRUE(gIsScreenShotRequested);
  gIsScreenShotRequested = false;
  ZTestLogCapture log;
  EXPECT_EQ(gZarnith->ExecuteCommand(u"BLOOM 0.5"), 1);
  EXPECT_EQ(gBloomEnabled, 1);
  gBloomEnabled = 0;
  gBloomThreshold = 1.0f;
}
}  // namespace
