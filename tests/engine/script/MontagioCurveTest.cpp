// The key curves timelines play: the segment search and its ends, the blend of each value type the
// subtracks use (integer angles without wrap-around, byte colours, Hermite products truncated one
// by one), and a key of no known kind, which yields nothing and leaves the animated value alone.
#include <gtest/gtest.h>

#include "tests/common/LogCapture.h"
#include "tests/engine/script/MontagioFixture.h"

namespace
{
// Builds small curves in memory and checks both answers of Evaluate: whether it produced a value,
// and the value itself. The tables put a key pair, a time and the expected blend in one row, and
// the key that opens a segment decides how the segment blends. Most tests call the curve directly;
// the last also starts a whole timeline, to see that a curve without an answer leaves the entity
// as it was.
class MontagioCurveTest : public ZTMontagioTest
{
};

// Keys are appended exactly as listed, with no sorting, so callers give them in rising time.
template <class T>
ZCInterpolator<T> Curve(std::initializer_list<ZCInterpolationPoint<T>> inKeys)
{
  ZCInterpolator<T> curve;
  for (const ZCInterpolationPoint<T>& key : inKeys)
    curve.mCurveData.Append(key);
  return curve;
}

TEST_F(MontagioCurveTest, FloatCurvesClampAtTheirEndsAndHoldConstantSegments)
{
  // P takes time, value, tangent and kind. In these rows kind 0 holds the segment's first value, 1
  // blends linearly and 2 is Hermite.
  typedef ZCInterpolationPoint<float> P;
  struct Case
  {
    const char* mWhat;
    ZCInterpolator<float> mCurve;
    float mTime;
    // A time equal to a later key still belongs to the segment before it, so a constant segment
    // from 1 to 4 reads 1 at its end and the next one starts just past it: 4 + 0.001 * 4 = 4.004.
    // Past the last key, a constant last segment goes on holding its first value, 4, and does not
    // jump to 8. A lone key answers 7 whatever its kind.
    float mValue;
  } const cases[] = {
      {"one key, any time", Curve<float>({P(2.0f, 7.0f, 0.0f, EIT_Linear)}), -50.0f, 7.0f},
      {"one key of no known kind", Curve<float>({P(2.0f, 7.0f, 0.0f, 9)}), 3.0f, 7.0f},
      {"before the first key", Curve<float>({P(1.0f, 4.0f, 0.0f, 1), P(2.0f, 8.0f, 0.0f, 1)}), 0.0f, 4.0f},
      {"inside", Curve<float>({P(1.0f, 4.0f, 0.0f, 1), P(2.0f, 8.0f, 0.0f, 1)}), 1.25f, 5.0f},
      {"after a linear end", Curve<float>({P(1.0f, 4.0f, 0.0f, 1), P(2.0f, 8.0f, 0.0f, 1)}), 9.0f, 8.0f},
      {"after a Hermite end", Curve<float>({P(1.0f, 4.0f, 3.0f, 2), P(2.0f, 8.0f, 5.0f, 1)}), 9.0f, 8.0f},
      {"after a constant end", Curve<float>({P(0.0f, 1.0f, 0, 1), P(1.0f, 4.0f, 0, 0), P(2.0f, 8.0f, 0, 1)}), 9.0f,
       4.0f},
      {"at the key ending a constant segment",
       Curve<float>({P(0.0f, 1.0f, 0, 0), P(1.0f, 4.0f, 0, 1), P(2.0f, 8.0f, 0, 1)}), 1.0f, 1.0f},
      {"just past it", Curve<float>({P(0.0f, 1.0f, 0, 0), P(1.0f, 4.0f, 0, 1), P(2.0f, 8.0f, 0, 1)}), 1.001f, 4.004f},
      {"two keys at one time", Curve<float>({P(1.0f, 4.0f, 0, 1), P(1.0f, 8.0f, 0, 1)}), 1.0f, 4.0f},
      // Tangents are used as stored: h10 = 0.125 at the middle.
      {"Hermite middle", Curve<float>({P(0.0f, 0.0f, 8.0f, 2), P(4.0f, 0.0f, 0.0f, 1)}), 2.0f, 1.0f},
  };
  for (const Case& c : cases)
  {
    // No row expects -999, so a value that was not written cannot pass.
    float value = -999.0f;
    EXPECT_TRUE(c.mCurve.Evaluate(c.mTime, value)) << c.mWhat;
    EXPECT_NEAR(value, c.mValue, 1e-4f) << c.mWhat;
  }
}

TEST_F(MontagioCurveTest, IntegerAnglesBlendWithoutWrapAndTruncateEachHermiteProduct)
{
  typedef ZCInterpolationPoint<ZCEulerRot> P;
  const ZCEulerRot zero(0, 0, 0);
  struct Case
  {
    int32 mA, mB, mTangentA, mTangentB, mType;
    float mTime;
    // The blend is plain arithmetic on the stored integers: 65000 to 500 meets at 32750. To turn
    // the short way a key has to be stored past a full turn, as 66036 is (65536 + 500). Fractions
    // are cut, so halfway from 0 to 101 is 50.
    int32 mValue;
  } const cases[] = {
      {65000, 500, 0, 0, EIT_Linear, 0.5f, 32750},  // back through almost a whole turn
      {65000, 66036, 0, 0, EIT_Linear, 1.0f, 66036},
      {0, 32768, 0, 0, EIT_Linear, 0.5f, 16384},
      {32768, 0, 0, 0, EIT_Linear, 0.5f, 16384},
      {0, 101, 0, 0, EIT_Linear, 0.5f, 50},
      // 50.5 + 50.5 truncated one by one is 100, not 101.
      {101, 101, 0, 0, EIT_HermiteCurve, 0.5f, 100},
      // 0.125 * 9 = 1.125 and -0.125 * 9 = -1.125 truncate toward zero: 1 - 1.
      {0, 0, 9, 9, EIT_HermiteCurve, 0.5f, 0},
  };
  for (const Case& c : cases)
  {
    // Yaw is keyed one higher than pitch and roll, which helps a mixed-up component show. Just the
    // pitch has tangents, so roll follows the same row with tangents of zero.
    const ZCInterpolator<ZCEulerRot> curve =
        Curve<ZCEulerRot>({P(0.0f, ZCEulerRot(c.mA, c.mA + 1, c.mA), ZCEulerRot(c.mTangentA, 0, 0), c.mType),
                           P(1.0f, ZCEulerRot(c.mB, c.mB + 1, c.mB), ZCEulerRot(c.mTangentB, 0, 0), EIT_Linear)});
    ZCEulerRot value = zero;
    ASSERT_TRUE(curve.Evaluate(c.mTime, value));
    EXPECT_EQ(value.mPitch, c.mValue) << c.mA << " -> " << c.mB;
    EXPECT_EQ(value.mRoll, c.mValue);
  }
}

TEST_F(MontagioCurveTest, ByteColoursBlendMonotonicallyAndHermiteSumsWrap)
{
  typedef ZCInterpolationPoint<ZCByteColor> P;
  struct Case
  {
    uint8 mA, mB, mTangentA, mTangentB;
    int32 mType;
    float mTime;
    // Falling colours need a signed difference: 200 to 10 gives 200 - 95 = 105, whereas 10 - 200
    // taken in a byte would be 66 and lead to 233. In the wrapping row 127.5 and 31.875 are cut to
    // 127 and 31 before the sum.
    int32 mValue;
  } const cases[] = {
      {200, 10, 0, 0, EIT_Linear, 0.5f, 105},
      {10, 200, 0, 0, EIT_Linear, 0.5f, 105},
      {0, 255, 0, 0, EIT_Linear, 1.0f, 255},
      // 127 + 127 + 31 + 0 = 285, modulo 256.
      {255, 255, 255, 0, EIT_HermiteCurve, 0.5f, 29},
      {101, 101, 0, 0, EIT_HermiteCurve, 0.5f, 100},
  };
  for (const Case& c : cases)
  {
    const ZCInterpolator<ZCByteColor> curve =
        Curve<ZCByteColor>({P(0.0f, ZCByteColor{c.mA, c.mA, c.mA, c.mA},
                              ZCByteColor{c.mTangentA, c.mTangentA, c.mTangentA, c.mTangentA}, c.mType),
                            P(1.0f, ZCByteColor{c.mB, c.mB, c.mB, c.mB},
                              ZCByteColor{c.mTangentB, c.mTangentB, c.mTangentB, c.mTangentB}, EIT_Linear)});
    // The four channels start different from one another, and the start values of the two checked
    // ones, 1 and 4, match no row.
    ZCByteColor value{1, 2, 3, 4};
    ASSERT_TRUE(curve.Evaluate(c.mTime, value));
    // The casts make the message print numbers; a uint8 would print as a character.
    EXPECT_EQ(value.mR, c.mValue) << int(c.mA) << " -> " << int(c.mB);
    EXPECT_EQ(value.mA, c.mValue);
  }
}

TEST_F(MontagioCurveTest, FloatRunTypesBlendPerComponent)
{
  ZCInterpolator<ZCRect> rect = Curve<ZCRect>({ZCInterpolationPoint<ZCRect>(0.0f, ZCRect(0, 0, 100, 50), ZCRect(), 1),
                                               ZCInterpolationPoint<ZCRect>(1.0f, ZCRect(100, 0, 300, 150), ZCRect(), 1)});
  ZCRect r;
  ASSERT_TRUE(rect.Evaluate(0.5f, r));
  // Halfway, the left edge goes 0 to 100 and reads 50, the right edge 100 to 300 reads 200, and
  // the bottom 50 to 150 reads 100.
  EXPECT_FLOAT_EQ(r.mTopLeft.mX, 50.0f);
  EXPECT_FLOAT_EQ(r.mBottomRight.mX, 200.0f);
  EXPECT_FLOAT_EQ(r.mBottomRight.mY, 100.0f);

  // Quaternions are not normalised inside the curve.
  ZCInterpolator<ZCQuat> quat = Curve<ZCQuat>({ZCInterpolationPoint<ZCQuat>(0.0f, ZCQuat(0, 0, 0, 1), ZCQuat(), 1),
                                               ZCInterpolationPoint<ZCQuat>(1.0f, ZCQuat(1, 0, 0, 0), ZCQuat(), 1)});
  ZCQuat q;
  ASSERT_TRUE(quat.Evaluate(0.5f, q));
  // Both parts are 0.5, so the result's length is about 0.707; code that needs a unit rotation
  // must normalise it itself.
  EXPECT_FLOAT_EQ(q.mX, 0.5f);
  EXPECT_FLOAT_EQ(q.mW, 0.5f);
}

// A key of an unknown kind: the message each time, no value, and the subtrack writes nothing.
TEST_F(MontagioCurveTest, AKeyOfNoKnownKindYieldsNothingAndTheSubTrackWritesNothing)
{
  ZEEntity* entity = mEntities[1];
  ZOSOMontagio* timeline = Timeline(10.0f);
  const int32 track = Track(timeline, u"T", {entity});
  ZOMLocationSubTrack* location = SubTrack<ZOMLocationSubTrack>(timeline, track);
  // Kind 5 sits on the key that opens the segment; the second key takes the linear default. Two
  // keys are needed, since a lone key gives its value without regard to kind.
  Key(location->mInterpolator, 0.0f, ZCVector3(1, 2, 3), 5);
  Key(location->mInterpolator, 1.0f, ZCVector3(4, 5, 6));

  ZCVector3 value(7, 7, 7);
  {
    // The capture covers this one evaluation, so the count of one is not disturbed by the timeline
    // start further down.
    ZTestLogCapture log;
    EXPECT_FALSE(location->mInterpolator.Evaluate(0.5f, value));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], u"Tried to interpolate with invalid interpolation type 5 at point 0");
  }
  EXPECT_FLOAT_EQ(value.mX, 7.0f);

  // Starting evaluates the subtrack at time 0. The entity stays at its own x of 10 and does not
  // move to the key's 1, and its movement flag stays 0.
  Input(timeline, 0);
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 10.0f);
  EXPECT_EQ(entity->mCanNotBeMovementBlocked, 0);
}
}  // namespace
