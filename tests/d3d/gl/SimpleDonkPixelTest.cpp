// A sphere donk's outline on the GL device: a radius-5 sphere on a donk scaled 2, 30 units in
// front of the eye, reaches the projected radius 5 along the centre row (a scaled sphere would
// reach twice as far).
#include "tests/d3d/gl/FixedShaderGLFixture.h"

#include <cmath>

#include "engine/mesh/Donks.h"
#include "engine/render/CameraView.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/FramePasses.h"
#include "foundation/math/TrigTables.h"

namespace
{
constexpr int32 kSize = 256;

class SimpleDonkPixelTest : public ZTFixedShaderGLTest
{
protected:
  SimpleDonkPixelTest() : ZTFixedShaderGLTest(kSize, kSize) {}
  // The debug rings step through the angle tables.
  void SetUp() override
  {
    ZTFixedShaderGLTest::SetUp();
    mOwnTables = !gCosTable;
    if (mOwnTables)
      ZFInitTrigTables();
  }
  void TearDown() override
  {
    ZRResetDebugDraw();
    if (mOwnTables)
      ZFFreeTrigTables();
    ZTFixedShaderGLTest::TearDown();
  }
  bool mOwnTables = false;
};
}  // namespace

TEST_F(SimpleDonkPixelTest, SphereOutlineLiesAtItsUnscaledRadius)
{
  ZOSphereDonk* sphere = ZFCreateObjectOfClass<ZOSphereDonk>(ZUID(), nullptr);
  ASSERT_NE(sphere, nullptr);
  sphere->SetIsRoot(true);
  mRooted.push_back(sphere);
  sphere->mRadius = 5.0f;
  sphere->mSegments = 64;
  sphere->mColor = ZCByteColor(255, 255, 0, 255);
  sphere->mObjectToWorld.SetFromTranslationEulerRotAndScale(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                                            ZCVector3(2.0f, 2.0f, 2.0f));

  // The eye 30 behind the sphere looking along +x; a quarter-turn field of view, so one unit of
  // tangent is half the target.
  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kSize), float(kSize)), 1.5707963f, 1.0f, 1000.0f);
  view.SetLocationAndRotation(ZCVector3(-30.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  mDevice->SetDepthStencilSurface(nullptr);
  ZRResetDebugDraw();
  ZRBeginScene();
  ZRClear(1, ZCByteColor(0, 0, 0, 255), 1.0f, 0);
  view.ApplyViewStates();
  ZRSetDepthState(0, 0, 3);
  ZRSetViewConstants(&view);
  ZCRenderLight light{};
  light.mLightType = 3;
  sphere->Draw(&view, &light, 0, 1);
  ZRFlushDebugDraw();
  ZREndScene();

  const std::vector<uint32_t> pixels = Read(mTarget);
  int32 left = kSize;
  int32 right = -1;
  for (int32 y = kSize / 2 - 1; y <= kSize / 2; ++y)
    for (int32 x = 0; x < kSize; ++x)
      if ((pixels[size_t(y * kSize + x)] & 0xFFFFFFu) == 0xFFFF00u)
      {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "no outline on the centre row";
  // The outline seen from 30 away: the tangent of a radius-5 sphere, 5 / sqrt(30^2 - 5^2) of the
  // half width (a sphere scaled to radius 10 would reach about twice as far).
  const float expected = 5.0f / std::sqrt(30.0f * 30.0f - 5.0f * 5.0f) * float(kSize / 2);
  const float centre = float(kSize / 2);
  EXPECT_NEAR(centre - (float(left) + 0.5f), expected, 1.0f) << left;
  EXPECT_NEAR(float(right) + 0.5f - centre, expected, 1.0f) << right;
}
