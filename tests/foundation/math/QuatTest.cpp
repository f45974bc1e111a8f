/*
 * Checks quaternion arithmetic and the conversions between quaternions, matrices, axis and angle,
 * and Euler rotations. Small cases with known answers fix the component order and the sense of
 * rotation, and seeded loops then compare independent routes to the same rotation. Because q and
 * -q describe one rotation, several tests either accept both signs or show where the sign matters,
 * as it does for blending. Angles appear in two scales, radians for quaternions and integer units
 * for matrices and Euler rotations.
 */
#include <gtest/gtest.h>

#include "foundation/core/Random.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/math/ZarnithMatrix.h"
#include "tests/common/AngleTablesFixture.h"
#include "tests/common/MathMatchers.h"

#include <cmath>

namespace
{
// Turns a vector by way of the matrix, which gives a second route to compare with RotateByQuat.
ZCVector3 Rotate(const ZCQuat& inQ, const ZCVector3& inV)
{
  ZCMatrix m;
  return m.SetFromQuat(inQ).TransformDirection(inV);
}

// A quarter turn about Z: +X goes to +Y.
const ZCQuat kQuarterZ(0.0f, 0.0f, 0.70710678f, 0.70710678f);
const ZCQuat kIdentityQuat(0.0f, 0.0f, 0.0f, 1.0f);
}  // namespace

// Adds nothing to AngleTablesTest; it only gives these tests a suite name of their own on top of
// that fixture.
class QuatTest : public AngleTablesTest
{
};

TEST_F(QuatTest, ComponentOperations)
{
  const ZCQuat a(1.0f, 2.0f, 3.0f, 4.0f);
  const ZCQuat b(0.5f, -1.0f, 2.0f, -3.0f);
  EXPECT_TRUE(Near(a + b, ZCQuat(1.5f, 1.0f, 5.0f, 1.0f), 0.0f));
  EXPECT_TRUE(Near(a - b, ZCQuat(0.5f, 3.0f, 1.0f, 7.0f), 0.0f));
  EXPECT_TRUE(Near(a * 2.0f, ZCQuat(2.0f, 4.0f, 6.0f, 8.0f), 0.0f));
  EXPECT_TRUE(Near(-ZCQuat(0.5f, -0.5f, 0.5f, -0.5f), ZCQuat(-0.5f, 0.5f, -0.5f, 0.5f), 0.0f));
  // Every term is exactly representable in a float, so the sum, -7.5, can be compared without a
  // tolerance.
  EXPECT_EQ(a.Dot(b), 0.5f - 2.0f + 6.0f - 12.0f);
}

TEST_F(QuatTest, NormalizeTable)
{
  struct Case
  {
    ZCQuat input, expected;
  };
  const Case cases[] = {
      // Within 0.0001 of unit length: left alone.
      {ZCQuat(0.0f, 0.0f, 0.0f, 1.00004f), ZCQuat(0.0f, 0.0f, 0.0f, 1.00004f)},
      {ZCQuat(0.0f, 0.0f, 0.0f, 2.0f), ZCQuat(0.0f, 0.0f, 0.0f, 1.0f)},
      {ZCQuat(1.0f, 1.0f, 1.0f, 1.0f), ZCQuat(0.5f, 0.5f, 0.5f, 0.5f)},
      {ZCQuat(0.0f, -3.0f, 0.0f, 4.0f), ZCQuat(0.0f, -0.6f, 0.0f, 0.8f)},
  };
  for (const Case& c : cases)
  {
    ZCQuat q = c.input;
    q.Normalize();
    // The tolerance is far below the 0.00004 by which the first input misses unit length, so
    // normalising it after all would fail here.
    EXPECT_TRUE(Near(q, c.expected, 1e-7f));
  }
}

TEST_F(QuatTest, BothHemispheresBuildTheSameMatrix)
{
  const ZCQuat cases[] = {ZCQuat(0.5f, -0.5f, 0.5f, -0.5f), kQuarterZ, ZCQuat(0.1f, 0.7f, -0.1f, 0.7f)};
  for (const ZCQuat& q : cases)
  {
    ZCMatrix a, b;
    a.SetFromQuat(q);
    b.SetFromQuat(-q);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(a.mElements[i], b.mElements[i]) << i;
  }
  ZCMatrix withTranslation;
  withTranslation.SetFromQuatAndTranslation(kQuarterZ, ZCVector3(1.0f, 2.0f, 3.0f));
  // The rotation comes first and takes +X to +Y; adding (1, 2, 3) then gives (1, 3, 3).
  EXPECT_TRUE(Near(withTranslation.TransformPoint(gXAxis), ZCVector3(1.0f, 3.0f, 3.0f), 1e-6f));
  EXPECT_EQ(withTranslation.mElements[15], 1.0f);
}

TEST_F(QuatTest, FromMatrixTakesTheBranchOfTheLargestDiagonal)
{
  struct Case
  {
    const char* name;
    ZCMatrix m;
    ZCQuat expected;
  };
  // A half turn has w = 0 and a diagonal sum of -1, so the other components cannot be found by
  // dividing by w. Each half turn here has its one positive diagonal entry on a different axis,
  // and so exercises a different branch.
  const Case cases[] = {
      {"identity", gIdentityMatrix, kIdentityQuat},
      {"half turn about X", ZCMatrix(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), ZCQuat(1, 0, 0, 0)},
      {"half turn about Y", ZCMatrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), ZCQuat(0, 1, 0, 0)},
      {"half turn about Z", ZCMatrix(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), ZCQuat(0, 0, 1, 0)},
      {"quarter turn about Z", ZCMatrix(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), kQuarterZ},
  };
  for (const Case& c : cases)
  {
    ZCQuat q;
    EXPECT_EQ(&q.SetFromMatrix(c.m), &q);
    EXPECT_TRUE(Near(q, c.expected, 1e-6f)) << c.name;
  }

  // Round trips through a matrix give the rotation back, from either hemisphere.
  ZFSeedRandom(7);
  for (int i = 0; i < 50; ++i)
  {
    ZCQuat q(ZFRandomUnitFloat() - 0.5f, ZFRandomUnitFloat() - 0.5f, ZFRandomUnitFloat() - 0.5f,
             ZFRandomUnitFloat() - 0.5f);
    q.Normalize();
    ZCMatrix m;
    m.SetFromQuat(q);
    ZCQuat back;
    back.SetFromMatrix(m);
    // The matrix does not record which of q and -q it came from, so the expected value is first
    // brought to the same hemisphere as the result.
    const ZCQuat expected = back.Dot(q) < 0.0f ? -q : q;
    EXPECT_TRUE(Near(back, expected, 1e-4f)) << i;
  }
}

TEST_F(QuatTest, RotationBetweenDirections)
{
  struct Case
  {
    const char* name;
    ZCVector3 from, to;
  };
  // Equal and opposite directions both have a zero cross product, which gives no axis to turn
  // about. Opposite ones are tried along all three axes because a fixed choice of helper axis
  // would be parallel to one of them.
  const Case cases[] = {
      {"quarter", gXAxis, gYAxis},
      {"diagonal", ZCVector3(0.6f, 0.0f, 0.8f), ZCVector3(0.0f, -0.8f, 0.6f)},
      {"same", gZAxis, gZAxis},
      {"opposite along X", gXAxis, gNegativeXAxis},
      {"opposite along Y", gYAxis, gNegativeYAxis},
      {"opposite along Z", gNegativeZAxis, gZAxis},
  };
  for (const Case& c : cases)
  {
    ZCQuat q;
    EXPECT_EQ(&c.from.GetRotationTo(c.to, q), &q);
    EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f) << c.name;
    EXPECT_TRUE(Near(Rotate(q, c.from), c.to, 1e-5f)) << c.name;
  }

  // Opposite directions turn half way round a perpendicular axis: +X about +Z, and +Y about
  // a horizontal axis.
  ZCQuat q;
  gXAxis.GetRotationTo(gNegativeXAxis, q);
  // A half turn has w = cos 90 = 0, leaving just the axis in the other three components.
  EXPECT_TRUE(Near(q, ZCQuat(0.0f, 0.0f, 1.0f, 0.0f), 0.0f));
  gYAxis.GetRotationTo(gNegativeYAxis, q);
  EXPECT_EQ(q.mW, 0.0f);
  EXPECT_EQ(q.mZ, 0.0f);
}

TEST_F(QuatTest, DirectionToEulerRot)
{
  struct Case
  {
    ZCVector3 direction;
    ZCEulerRot expected;
  };
  // A quarter turn is 16384 units, so a full one is 65536 and the 45 degree climb of (1, 0, 1) is
  // a pitch of 8192. Positive yaw turns +X towards -Y. Length does not matter, and the zero
  // vector, which has no direction, gives zero angles.
  const Case cases[] = {
      {ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0)},
      {ZCVector3(0.0f, -2.0f, 0.0f), ZCEulerRot(0, 16384, 0)},
      {ZCVector3(1.0f, 0.0f, 1.0f), ZCEulerRot(8192, 0, 0)},
      {ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    ZCEulerRot rot;
    c.direction.GetEulerRot(rot);
    // Truncation toward zero can lose a unit.
    EXPECT_NEAR(rot.mPitch, c.expected.mPitch, 1);
    EXPECT_NEAR(rot.mYaw, c.expected.mYaw, 1);
    EXPECT_NEAR(rot.mRoll, c.expected.mRoll, 1);
  }

  // Any direction comes out as a rotation that turns +X onto it.
  const ZCVector3 direction(-3.0f, 2.0f, 1.5f);
  ZCEulerRot rot;
  direction.GetEulerRot(rot);
  EXPECT_TRUE(Near(ZCMatrix(rot).TransformDirection(gXAxis), direction.GetNormalized(), 1e-4f));

  ZCEulerRot fromQuat;
  fromQuat.SetFromQuat(kQuarterZ);
  // The yaw is negative because kQuarterZ turns +X towards +Y, against the sense of positive yaw.
  EXPECT_TRUE(fromQuat.IsCongruent(ZCEulerRot(0, -16384, 0)));
}

TEST_F(QuatTest, SlerpEndsAndMiddle)
{
  ZCQuat halfZ;
  // The angle is 2 radians, not a half turn, so the quaternion is (0, 0, sin 1, cos 1).
  halfZ.SetFromAxisAngle(gZAxis, 2.0f);
  struct Case
  {
    const char* name;
    ZCQuat a, b;
    float t;
    ZCQuat expected;
  };
  // Half of a 90 degree turn is 45 degrees, stored as sin 22.5 = 0.3827 and cos 22.5 = 0.9239.
  const Case cases[] = {
      {"start", kIdentityQuat, halfZ, 0.0f, kIdentityQuat},
      {"end", kIdentityQuat, halfZ, 1.0f, halfZ},
      {"middle", kIdentityQuat, kQuarterZ, 0.5f, ZCQuat(0.0f, 0.0f, 0.38268343f, 0.92387953f)},
      // A dot product above 1 takes the linear branch instead of the arc cosine's NaN.
      {"dot above one", ZCQuat(0.0f, 0.0f, 0.0f, 1.00004f), ZCQuat(0.0f, 0.0f, 0.0f, 1.00004f), 0.3f,
       ZCQuat(0.0f, 0.0f, 0.0f, 1.00004f)},
  };
  for (const Case& c : cases)
  {
    ZCQuat out;
    EXPECT_EQ(&ZFSlerpQuat(out, c.t, c.a, c.b), &out);
    EXPECT_TRUE(Near(out, c.expected, 1e-6f)) << c.name;
  }

  // Output aliasing an input.
  ZCQuat aliased = kIdentityQuat;
  // Works only if the inputs are read before the output is written, since here they share storage.
  ZFSlerpQuat(aliased, 0.5f, aliased, kQuarterZ);
  EXPECT_TRUE(Near(aliased, ZCQuat(0.0f, 0.0f, 0.38268343f, 0.92387953f), 1e-6f));
}

TEST_F(QuatTest, SlerpDoesNotFlipToTheShorterArc)
{
  // -kQuarterZ is the same rotation as kQuarterZ, from the other hemisphere: the blend runs
  // the long way round, through -135 degrees instead of +45.
  ZCQuat out;
  // The dot product of the ends is -0.7071, an arc of 135 degrees between the quaternions. Its
  // middle lies 67.5 degrees along, which as a rotation is twice that.
  ZFSlerpQuat(out, 0.5f, kIdentityQuat, -kQuarterZ);
  EXPECT_TRUE(Near(Rotate(out, gXAxis), ZCVector3(-0.70710678f, -0.70710678f, 0.0f), 1e-5f));
  // Negating one end first gives the short arc.
  ZFSlerpQuat(out, 0.5f, kIdentityQuat, -(-kQuarterZ));
  EXPECT_TRUE(Near(Rotate(out, gXAxis), ZCVector3(0.70710678f, 0.70710678f, 0.0f), 1e-5f));
}

TEST_F(QuatTest, LerpNormalisesTheBlend)
{
  ZCQuat out;
  ZFLerpQuat(out, 0.5f, kIdentityQuat, kQuarterZ);
  // The plain average is (0, 0, 0.3536, 0.8536) with length 0.9239; dividing by it gives the same
  // value as the spherical blend. That agreement holds at the middle, not in general for other
  // parameters.
  EXPECT_TRUE(Near(out, ZCQuat(0.0f, 0.0f, 0.38268343f, 0.92387953f), 1e-6f));
  ZFLerpQuat(out, 0.0f, kQuarterZ, kIdentityQuat);
  EXPECT_TRUE(Near(out, kQuarterZ, 0.0f));
}

TEST_F(QuatTest, AxisAngleAgreesWithTheMatrixRotation)
{
  ZCQuat q;
  ZCVector3 v = gXAxis;
  v.RotateByQuat(q.SetFromAxisAngle(gZAxis, 1.5707964f));
  EXPECT_TRUE(v.IsAlmostEqual(gYAxis));
  v = gXAxis;
  // An axis of length 3 must act like a unit axis, and a negative angle must turn the other way.
  v.RotateByQuat(q.SetFromAxisAngle(ZCVector3(0.0f, 0.0f, 3.0f), -1.5707964f));
  EXPECT_TRUE(v.IsAlmostEqual(gNegativeYAxis));

  ZFSeedRandom(12);
  for (int i = 0; i < 100; ++i)
  {
    ZCVector3 axis(ZFRandomUnitFloat(), ZFRandomUnitFloat(), ZFRandomUnitFloat());
    axis.Normalize();
    // For a non-negative draw the result stays within -65535 and 65535, just under one full turn
    // either way.
    const int angle = ZFRand() % 131071 - 65535;
    ZCMatrix byAxisAngle;
    byAxisAngle.SetAxisAngleRotation(axis, angle);
    // The matrix takes the angle in integer units and the quaternion in radians, so the same angle
    // has to be converted for this call.
    q.SetFromAxisAngle(axis, ZFAngleUnitsToRadians(angle));
    const ZCVector3 s(ZFRandomUnitFloat(), ZFRandomUnitFloat(), ZFRandomUnitFloat());
    ZCVector3 byQuat = s;
    byQuat.RotateByQuat(q);
    EXPECT_TRUE(byQuat.IsAlmostEqual(byAxisAngle.TransformPoint(s))) << i;
    EXPECT_TRUE(byQuat.IsAlmostEqual(Rotate(q, s))) << i;
  }
}

// The seeded draws above only reach negative angles: the quaternion, the axis-angle matrix and
// the matrix of the quaternion must agree on every angle.
TEST_F(QuatTest, AxisAngleAgreesWithTheMatricesOverTheWholeAngleRange)
{
  const ZCVector3 axis = ZCVector3(0.3f, -0.5f, 0.8f).GetNormalized();
  const ZCVector3 s(0.9f, 0.7f, 0.2f);
  // Includes the quarter, half and full turns and values next to them. At 65536 the half angle is
  // 180 degrees and w comes out near -1, the negated identity, which must still leave vectors
  // where they were.
  const int angles[] = {1, 100, 16384, 32767, 32768, 40000, 49152, 65535, 65536, -1, -32768, -65535};
  for (int angle : angles)
  {
    ZCMatrix byAxisAngle;
    byAxisAngle.SetAxisAngleRotation(axis, angle);
    ZCQuat q;
    q.SetFromAxisAngle(axis, ZFAngleUnitsToRadians(angle));
    ZCVector3 byQuat = s;
    byQuat.RotateByQuat(q);
    EXPECT_TRUE(byQuat.IsAlmostEqual(byAxisAngle.TransformPoint(s))) << angle;
    EXPECT_TRUE(byQuat.IsAlmostEqual(Rotate(q, s))) << angle;
  }
}

// Products worked by hand from the Hamilton rule (i j = k, j k = i, k i = j), the conjugate, and
// turning vectors as q (v, 0) q*: a quarter turn about Z takes +X to +Y, about X takes +Y to +Z.
TEST_F(QuatTest, ProductConjugateAndTurn)
{
  const struct
  {
    ZCQuat a;
    ZCQuat b;
    ZCQuat product;
  } products[] = {
      {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},      // i j = k
      {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}},     // j i = -k
      {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},      // k i = j
      {{1, 2, 3, 4}, {5, 6, 7, 8}, {24, 48, 48, -6}},  // every term at work
  };
  for (const auto& c : products)
  {
    const ZCQuat p = c.a * c.b;
    EXPECT_FLOAT_EQ(p.mX, c.product.mX);
    EXPECT_FLOAT_EQ(p.mY, c.product.mY);
    EXPECT_FLOAT_EQ(p.mZ, c.product.mZ);
    EXPECT_FLOAT_EQ(p.mW, c.product.mW);
  }
  const ZCQuat conjugate = ZCQuat(1, -2, 3, 4).GetConjugate();
  EXPECT_EQ(conjugate.mX, -1.0f);
  EXPECT_EQ(conjugate.mY, 2.0f);
  EXPECT_EQ(conjugate.mZ, -3.0f);
  EXPECT_EQ(conjugate.mW, 4.0f);

  const struct
  {
    ZCVector3 axis;  // any length
    ZCVector3 in;
    ZCVector3 out;
  } turns[] = {
      {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
      {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 3, 0}, {0, 0, 1}, {1, 0, 0}},
  };
  for (const auto& c : turns)
  {
    ZCQuat q;
    q.SetFromAxisAngle(c.axis, 1.5707963f);
    // Must be cos 45 whatever the axis length. If the axis were left at length 5 and the whole
    // quaternion normalised afterwards, w would shrink to about 0.196 and the turn would be too
    // large.
    EXPECT_NEAR(q.mW, 0.70710678f, 1e-6f);
    ZCVector3 v = c.in;
    v.RotateByQuat(q);
    EXPECT_NEAR(v.mX, c.out.mX, 1e-5f);
    EXPECT_NEAR(v.mY, c.out.mY, 1e-5f);
    EXPECT_NEAR(v.mZ, c.out.mZ, 1e-5f);
  }

  ZCVector2 flat = -ZCVector2(3.0f, -4.0f);
  EXPECT_EQ(flat.mX, -3.0f);
  EXPECT_EQ(flat.mY, 4.0f);
  flat /= 2.0f;
  EXPECT_EQ(flat.mX, -1.5f);
  EXPECT_EQ(flat.mY, 2.0f);
}
