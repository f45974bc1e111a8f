// The 3D sound calculation: the volume curve over normalised distance, equal-power panning by
// azimuth in the left-handed frame, and the Doppler factor from both velocities.
#include <gtest/gtest.h>

#include <cmath>

#include "compat/CompatAudio3D.h"

namespace
{
// Full level up to 0.25, then a straight fall to silence at 1. At 0.625 the fall is (0.625 - 0.25)
// / 0.75 = 0.5, leaving a level of 0.5.
const CompatAudio3DCurvePoint kPoints[3] = {{0.0f, 1.0f}, {0.25f, 1.0f}, {1.0f, 0.0f}};
const CompatAudio3DCurve kCurve = {kPoints, 3};

struct Result
{
  float mLeft;
  float mRight;
  float mDoppler;
};

// Listener at the origin facing -z with +y up (as the engine's default listener arrives here);
// its right is then -x.
Result Calculate(CompatAudio3DVector inEmitter, CompatAudio3DVector inEmitterVelocity = {},
                 CompatAudio3DVector inListenerVelocity = {}, float inScaler = 8.0f)
{
  CompatAudio3DHandle handle;
  CompatAudio3DInitialize(3, 343.5f, &handle);
  CompatAudio3DListener listener;
  listener.mFront = {0.0f, 0.0f, -1.0f};
  listener.mVelocity = inListenerVelocity;
  CompatAudio3DEmitter emitter;
  emitter.mPosition = inEmitter;
  emitter.mVelocity = inEmitterVelocity;
  emitter.mVolumeCurve = &kCurve;
  emitter.mCurveDistanceScaler = inScaler;
  // No expected level is negative, so a coefficient the calculation failed to write shows up as a
  // mismatch.
  float matrix[2] = {-1.0f, -1.0f};
  CompatAudio3DSettings settings;
  settings.mMatrixCoefficients = matrix;
  CompatAudio3DCalculate(handle, listener, emitter, kCompatAudio3DMatrix | kCompatAudio3DDoppler, &settings);
  return {matrix[0], matrix[1], settings.mDopplerFactor};
}

TEST(Audio3DTest, CurveLevels)
{
  struct Case
  {
    float mDistance;
    float mLevel;
  };
  // The 1.5 case alone can't tell a cut-off from holding the last level, because this curve
  // already ends at 0; the flat curve below separates the two.
  const Case cases[] = {{0.0f, 1.0f}, {0.25f, 1.0f}, {0.625f, 0.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CompatAudio3DCurveLevel(&kCurve, c.mDistance), c.mLevel) << c.mDistance;
  // Past 1 nothing is heard, whatever the curve's last level.
  const CompatAudio3DCurvePoint flat[2] = {{0.0f, 1.0f}, {1.0f, 1.0f}};
  const CompatAudio3DCurve flatCurve = {flat, 2};
  EXPECT_FLOAT_EQ(CompatAudio3DCurveLevel(&flatCurve, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(CompatAudio3DCurveLevel(&flatCurve, 1.01f), 0.0f);
}

TEST(Audio3DTest, EqualPowerPanByAzimuth)
{
  // About 0.7071 a side, so that the two squares add up to 1, the same power as one side at full
  // level.
  const float half = std::sqrt(0.5f);
  struct Case
  {
    const char* mName;
    CompatAudio3DVector mEmitter;
    float mLeft;
    float mRight;
  };
  // Positions are divided by the default scaler of 8 before the curve is read: 2 units give 0.25,
  // still full level; 5 give 0.625, half level; 9 give 1.125, past the end and silent. An emitter
  // on the listener has no direction and is expected in the centre.
  const Case cases[] = {
      {"ahead", {0.0f, 0.0f, -1.0f}, half, half},
      {"right (-x here)", {-1.0f, 0.0f, 0.0f}, 0.0f, 1.0f},
      {"left (+x here)", {1.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
      {"behind pans as ahead", {0.0f, 0.0f, 1.0f}, half, half},
      {"on the listener", {0.0f, 0.0f, 0.0f}, half, half},
      {"right inside the knee keeps full level", {-2.0f, 0.0f, 0.0f}, 0.0f, 1.0f},
      {"halfway down the curve", {0.0f, 0.0f, -5.0f}, half * 0.5f, half * 0.5f},
      {"beyond range", {-9.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    const Result r = Calculate(c.mEmitter);
    EXPECT_NEAR(r.mLeft, c.mLeft, 1e-5f) << c.mName;
    EXPECT_NEAR(r.mRight, c.mRight, 1e-5f) << c.mName;
    // The summed squares depend on the curve level alone, not on the azimuth: 1 at full level,
    // 0.25 at half.
    EXPECT_NEAR(r.mLeft * r.mLeft + r.mRight * r.mRight,
                c.mLeft * c.mLeft + c.mRight * c.mRight, 1e-5f)
        << c.mName;
  }
}

TEST(Audio3DTest, DopplerFromBothVelocitiesAlongTheLine)
{
  // The speed of sound is scaled like the distances, giving 2748 units a second. An emitter
  // approaching at 100 gives 2748 / 2648, about 1.038, while a listener approaching at 100 gives
  // 2848 / 2748, about 1.036, so the two cases aren't interchangeable. At 0.8 * c the plain ratio
  // would be 5, which is why 4 is expected there as well.
  const float c = 343.5f * 8.0f;
  struct Case
  {
    const char* mName;
    CompatAudio3DVector mEmitterVelocity;
    CompatAudio3DVector mListenerVelocity;
    float mExpected;
  };
  // The emitter sits 4 units ahead (-z); the listener is at the origin.
  const Case cases[] = {
      {"at rest", {}, {}, 1.0f},
      {"emitter approaching", {0.0f, 0.0f, 100.0f}, {}, c / (c - 100.0f)},
      {"emitter receding", {0.0f, 0.0f, -100.0f}, {}, c / (c + 100.0f)},
      {"listener approaching", {}, {0.0f, 0.0f, -100.0f}, (c + 100.0f) / c},
      {"sideways motion shifts nothing", {50.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}, 1.0f},
      {"faster than sound caps at 4", {0.0f, 0.0f, 5000.0f}, {}, 4.0f},
      {"just under the cap", {0.0f, 0.0f, 0.8f * c}, {}, 4.0f},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(Calculate({0.0f, 0.0f, -4.0f}, k.mEmitterVelocity, k.mListenerVelocity).mDoppler, k.mExpected,
                1e-4f)
        << k.mName;
}

TEST(Audio3DTest, ZeroScalerCountsAsOne)
{
  // With a scaler of 1 the distance stays 0.5, where the curve gives 1 - 0.25 / 0.75, about 0.667.
  // The emitter is fully to the right, so that side carries the whole level; the finite check
  // catches a division by the zero scaler.
  const Result r = Calculate({-0.5f, 0.0f, 0.0f}, {}, {}, 0.0f);
  EXPECT_TRUE(std::isfinite(r.mLeft) && std::isfinite(r.mRight));
  EXPECT_NEAR(r.mRight, CompatAudio3DCurveLevel(&kCurve, 0.5f), 1e-5f);
}
}  // namespace
