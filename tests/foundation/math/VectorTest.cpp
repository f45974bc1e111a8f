/*
 * Checks the math types against small worked numbers, from stored layout and constants up to
 * vector, rectangle and matrix operations. Most tests fill a local table of inputs and expected
 * results and run one loop over it, so a new case is usually one more row. Results that single
 * precision holds exactly are compared with EXPECT_EQ, while square roots and other rounded
 * results get a tolerance. The tests share no state beyond the library's constants and one copy of
 * the identity matrix taken at start-up.
 */
#include <gtest/gtest.h>

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/math/ZarnithMath.h"
#include "tests/common/MathMatchers.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

namespace
{
// Copied during dynamic initialisation of this file: the constants must already hold their
// values, whatever the order of the files.
const ZCMatrix sIdentityCopiedAtStartUp = gIdentityMatrix;
}  // namespace

TEST(VectorTest, RecordLayoutsAreTheStoredOnes)
{
  // Member names and order are visible in stored data; default construction is free.
  static_assert(std::is_trivially_default_constructible_v<ZCVector3>);
  // Trivially copyable means the matrix may be copied and stored as raw bytes.
  static_assert(std::is_trivially_copyable_v<ZCMatrix>);
  struct Case
  {
    const char* name;
    // Size and last offset are checked together: a widened or inserted member, or new padding,
    // moves at least one of them.
    size_t size, lastOffset, expectedSize, expectedLastOffset;
  };
  // In ZCRect the last member is itself a pair of floats, so it starts at 8 of 16 bytes. ZCMatrix
  // has one array of sixteen floats, hence offset 0 and size 64.
  const Case cases[] = {
      {"ZCVector2", sizeof(ZCVector2), offsetof(ZCVector2, mY), 8, 4},
      {"ZCVector3", sizeof(ZCVector3), offsetof(ZCVector3, mZ), 12, 8},
      {"ZCVector4", sizeof(ZCVector4), offsetof(ZCVector4, mW), 16, 12},
      {"ZCIntVector2", sizeof(ZCIntVector2), offsetof(ZCIntVector2, mY), 8, 4},
      {"ZCIntVector4", sizeof(ZCIntVector4), offsetof(ZCIntVector4, mW), 16, 12},
      {"ZCRect", sizeof(ZCRect), offsetof(ZCRect, mBottomRight), 16, 8},
      {"ZCByteColor", sizeof(ZCByteColor), offsetof(ZCByteColor, mA), 4, 3},
      {"ZCFloatColor", sizeof(ZCFloatColor), offsetof(ZCFloatColor, mA), 16, 12},
      {"ZCQuat", sizeof(ZCQuat), offsetof(ZCQuat, mW), 16, 12},
      {"ZCEulerRot", sizeof(ZCEulerRot), offsetof(ZCEulerRot, mRoll), 12, 8},
      {"ZCMatrix", sizeof(ZCMatrix), offsetof(ZCMatrix, mElements), 64, 0},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.size, c.expectedSize) << c.name;
    EXPECT_EQ(c.lastOffset, c.expectedLastOffset) << c.name;
  }
  // Colours as bytes are r, g, b, a in memory.
  const ZCByteColor color(1, 2, 3, 4);
  uint8 bytes[4];
  // Going through memcpy checks the order in memory itself, which a packed 32-bit value would hide
  // behind the machine's byte order.
  std::memcpy(bytes, &color, 4);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
}

TEST(VectorTest, ConstantsHoldTheirValues)
{
  // 0.0001 rounded to single precision.
  EXPECT_EQ(gEpsilonVector.mX, 0.000099999997f);
  // The literal is rounded to float before it is widened. Against the double 0.0001 the comparison
  // would fail, because the float is slightly smaller.
  EXPECT_EQ((double)gEpsilonVector.mZ, (double)0.0001f);
  EXPECT_EQ(gByteColorGrey.mR, 128);
  EXPECT_EQ(gByteColorGrey.mB, 128);
  EXPECT_EQ(gByteColorGrey.mA, 255);
  EXPECT_EQ(gFloatColorGrey.mG, 0.5f);
  EXPECT_EQ(gNegativeYAxis, ZCVector3(0.0f, -1.0f, 0.0f));
  // Fixes the handedness: x ^ y gives +z, not -z.
  EXPECT_EQ(gXAxis ^ gYAxis, gZAxis);
  EXPECT_EQ(gZeroEulerRot.mYaw, 0);
  for (int i = 0; i < 16; ++i)
  {
    // In a flat 4 x 4 array the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    const float expected = (i % 5 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(gIdentityMatrix.mElements[i], expected) << i;
    // If this fails while the line before it passes, the constant got its values only after this
    // file had copied it.
    EXPECT_EQ(sIdentityCopiedAtStartUp.mElements[i], expected) << i;
  }
}

TEST(VectorTest, ArithmeticTable)
{
  // Small whole numbers keep each product and sum exact in single precision, which is what allows
  // exact comparison below.
  const ZCVector3 a(1.0f, 2.0f, 3.0f);
  const ZCVector3 b(4.0f, -5.0f, 6.0f);
  struct Case
  {
    const char* name;
    ZCVector3 actual, expected;
  };
  ZCVector3 difference;
  // The forms that write into an object run before the table is built, so that their results can
  // sit beside those of the operators.
  difference.SetToDifference(a, b);
  ZCVector3 inPlace = a;
  inPlace -= b;
  ZCVector3 cross;
  a.Cross(b, cross);
  // The cross product by hand: 2 x 6 - 3 x -5 = 27, 3 x 4 - 1 x 6 = 6 and 1 x -5 - 2 x 4 = -13.
  const Case cases[] = {
      {"sum", a + b, ZCVector3(5.0f, -3.0f, 9.0f)},
      {"difference", a - b, ZCVector3(-3.0f, 7.0f, -3.0f)},
      {"SetToDifference", difference, ZCVector3(-3.0f, 7.0f, -3.0f)},
      {"-=", inPlace, ZCVector3(-3.0f, 7.0f, -3.0f)},
      {"negation", -a, ZCVector3(-1.0f, -2.0f, -3.0f)},
      {"scale", a * 2.0f, ZCVector3(2.0f, 4.0f, 6.0f)},
      {"scale on the left", 2.0f * a, ZCVector3(2.0f, 4.0f, 6.0f)},
      {"cross", a ^ b, ZCVector3(27.0f, 6.0f, -13.0f)},
      {"Cross", cross, ZCVector3(27.0f, 6.0f, -13.0f)},
      {"cross anti-commutes", b ^ a, ZCVector3(-27.0f, -6.0f, 13.0f)},
      {"y ^ z", gYAxis ^ gZAxis, gXAxis},
      {"z ^ x", gZAxis ^ gXAxis, gYAxis},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.name;

  EXPECT_EQ(a.Dot(b), 4.0f - 10.0f + 18.0f);
  EXPECT_EQ(a.GetLengthSquared(), 14.0f);
  EXPECT_EQ(ZCVector3(3.0f, 0.0f, 4.0f).GetLength(), 5.0f);
  EXPECT_EQ(ZCVector3(0.0f, -4.0f, 0.0f).GetInverseLength(), 0.25f);
  EXPECT_EQ(b.GetMaxAbsComponent(), 6.0f);
  // Negative zero compares equal to zero, so it counts as zero.
  EXPECT_TRUE(ZCVector3(0.0f, -0.0f, 0.0f).IsZero());
  // The square of 1e-30 underflows to zero in single precision, so a test on the squared length
  // would wrongly call this vector zero.
  EXPECT_FALSE(ZCVector3(0.0f, 1e-30f, 0.0f).IsZero());
}

TEST(VectorTest, DivisionMultipliesByTheRoundedReciprocal)
{
  // 9 / 10 is 0.899999976 but 9 x (1 / 10) is 0.900000036 in single precision.
  const ZCVector3 v = ZCVector3(9.0f, 3.0f, 0.0f) / 10.0f;
  EXPECT_EQ(v.mX, 0.900000036f);
  // 1 / 10 rounds to the same float as 0.1f, so this is the expected product with the reciprocal.
  EXPECT_EQ(v.mY, 3.0f * 0.1f);
  EXPECT_EQ(v.mZ, 0.0f);
}

TEST(VectorTest, IsAlmostEqualComparesEveryComponent)
{
  const ZCVector3 v(1.0f, 2.0f, 3.0f);
  // Each component is off by about 0.00005, inside the default tolerance. The 0.001 in the next
  // check is outside it and passes only with the wider 0.01.
  EXPECT_TRUE(v.IsAlmostEqual(ZCVector3(1.00005f, 1.99995f, 3.0f)));
  EXPECT_FALSE(v.IsAlmostEqual(ZCVector3(1.0f, 2.0f, 3.001f)));
  EXPECT_TRUE(v.IsAlmostEqual(ZCVector3(1.0f, 2.0f, 3.001f), 0.01f));
  // Comparisons with NaN are false, so the check must be written so that a NaN fails it. A
  // tolerance of 1 is wide enough for the other two components.
  EXPECT_FALSE(v.IsAlmostEqual(ZCVector3(1.0f, NAN, 3.0f), 1.0f));
}

TEST(VectorTest, NormalizationTable)
{
  struct Case
  {
    ZCVector3 input, expected;
  };
  // The rows lie on both sides of the 0.0001 limit: 0.00005 in each component gives the zero
  // vector, while a single 0.0002 is scaled up to full length.
  const Case cases[] = {
      // Length 0.000087, but every component is within 0.0001 of 0.
      {ZCVector3(0.00005f, 0.00005f, 0.00005f), ZCVector3(0.0f, 0.0f, 0.0f)},
      {ZCVector3(0.0002f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)},
      {ZCVector3(0.0f, -0.0002f, 0.0f), ZCVector3(0.0f, -1.0f, 0.0f)},
      {ZCVector3(3.0f, 0.0f, -4.0f), ZCVector3(0.6f, 0.0f, -0.8f)},
      {ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f)},
  };
  for (const Case& c : cases)
  {
    // GetNormalized and NormalizeIfNonZero part ways on the first row: the former returns zero,
    // the latter still scales the tiny vector to length 1, because it leaves only an exact zero
    // alone.
    EXPECT_TRUE(Near(c.input.GetNormalized(), c.expected, 1e-6f));
    ZCVector3 guarded = c.input;
    guarded.NormalizeIfNonZero();
    if (!c.input.IsZero())
    {
      EXPECT_NEAR(guarded.GetLength(), 1.0f, 1e-6f);
    }
  }

  ZCVector3 zero(0.0f, 0.0f, 0.0f);
  zero.NormalizeIfNonZero();
  EXPECT_TRUE(zero.IsZero());
  // The unguarded form divides by the zero length.
  zero.Normalize();
  // The reciprocal of the zero length is infinite, and zero times infinity is NaN.
  EXPECT_TRUE(std::isnan(zero.mX));
}

TEST(VectorTest, PerpendicularTable)
{
  struct Case
  {
    ZCVector3 direction, expected;
  };
  // Off the X axis the expected values are that axis with its part along the direction removed,
  // then normalized. For (1, 1, 0) this leaves (0.5, -0.5, 0), which scales to (0.7071, -0.7071,
  // 0). Along the X axis nothing would be left, so Z is the answer there.
  const Case cases[] = {
      {ZCVector3(1.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 1.0f)},
      {ZCVector3(-5.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 1.0f)},
      // Within 0.0001 of the X axis counts as along it.
      {ZCVector3(1.0f, 0.00005f, -0.00005f), ZCVector3(0.0f, 0.0f, 1.0f)},
      {ZCVector3(0.0f, 0.0f, 1.0f), ZCVector3(1.0f, 0.0f, 0.0f)},
      {ZCVector3(0.0f, 3.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)},
      {ZCVector3(1.0f, 1.0f, 0.0f), ZCVector3(0.70710678f, -0.70710678f, 0.0f)},
  };
  for (const Case& c : cases)
  {
    ZCVector3 p;
    p.SetPerpendicularTo(c.direction);
    EXPECT_TRUE(Near(p, c.expected, 1e-4f))
        << c.direction.mX << " " << c.direction.mY << " " << c.direction.mZ;
  }

  // Any direction, even the vector itself as the argument.
  ZCVector3 v(1.0f, 2.0f, 3.0f);
  // The call overwrites v, so the original direction is kept for the dot product.
  const ZCVector3 direction = v;
  v.SetPerpendicularTo(v);
  EXPECT_NEAR(v.Dot(direction), 0.0f, 1e-5f);
  EXPECT_NEAR(v.GetLength(), 1.0f, 1e-6f);
}

TEST(VectorTest, LerpBlendsComponentWise)
{
  ZCVector3 out;
  // Each component is a + 0.25 x (b - a): 0 + 1, 4 - 1 and -8 + 4.
  ZFLerp(out, 0.25f, ZCVector3(0.0f, 4.0f, -8.0f), ZCVector3(4.0f, 0.0f, 8.0f));
  EXPECT_EQ(out, ZCVector3(1.0f, 3.0f, -4.0f));
}

TEST(VectorTest, SnapUpToGridTable)
{
  struct Case
  {
    ZCVector2 point, cell, expected;
  };
  // Up means towards positive infinity, not away from zero: -11 / 10 is rounded up to -1 cell,
  // giving -10. Coordinates already on a grid line, such as 20 and 0, stay. 0.6 / 0.5 = 1.2 goes
  // up to 2 cells, which is 1.0.
  const Case cases[] = {
      {ZCVector2(11.0f, 20.0f), ZCVector2(10.0f, 10.0f), ZCVector2(20.0f, 20.0f)},
      {ZCVector2(-11.0f, 0.0f), ZCVector2(10.0f, 10.0f), ZCVector2(-10.0f, 0.0f)},
      {ZCVector2(0.6f, 2.5f), ZCVector2(0.5f, 1.0f), ZCVector2(1.0f, 3.0f)},
  };
  for (const Case& c : cases)
  {
    ZCVector2 p = c.point;
    p.SnapUpToGrid(c.cell);
    EXPECT_EQ(p.mX, c.expected.mX) << c.point.mX;
    EXPECT_EQ(p.mY, c.expected.mY) << c.point.mY;
  }
}

TEST(VectorTest, RectangleOverlapTable)
{
  struct Case
  {
    ZCRect a, b;
    bool expected;
  };
  // The constructor takes left, top, right, bottom.
  const Case cases[] = {
      // Touching at a corner or along an edge counts.
      {ZCRect(0, 0, 1, 1), ZCRect(1, 1, 2, 2), true},
      {ZCRect(0, 0, 1, 1), ZCRect(1, 0, 2, 1), true},
      {ZCRect(0, 0, 1, 1), ZCRect(1.5f, 0, 2, 1), false},
      {ZCRect(0, 0, 1, 1), ZCRect(0, 2, 1, 3), false},
      // One inside the other, in both orders.
      {ZCRect(0, 0, 10, 10), ZCRect(2, 2, 3, 3), true},
      {ZCRect(2, 2, 3, 3), ZCRect(0, 0, 10, 10), true},
      // A cross: neither holds a corner of the other.
      {ZCRect(0, 4, 10, 6), ZCRect(4, 0, 6, 10), true},
      {ZCRect(0, 0, 2, 2), ZCRect(0, 0, 2, 2), true},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.a.Overlaps(c.b), c.expected)
        << c.a.GetLeft() << "," << c.a.GetTop() << " / " << c.b.GetLeft() << "," << c.b.GetTop();
    // Overlap is symmetric, so each row is asked both ways round.
    EXPECT_EQ(c.b.Overlaps(c.a), c.expected);
  }

  ZCRect r(1.0f, 2.0f, 4.0f, 8.0f);
  EXPECT_EQ(r.GetWidth(), 3.0f);
  EXPECT_EQ(r.GetHeight(), 6.0f);
  // GetRight returns a reference, so the assignment writes into mBottomRight itself.
  r.GetRight() = 5.0f;
  EXPECT_EQ(r.mBottomRight.mX, 5.0f);
  EXPECT_EQ(gZeroRect.GetWidth(), 0.0f);
}

TEST(VectorTest, GeneralMatrixTimesVector)
{
  ZCMatrixMN m(2, 3);
  // Elements are stored row by row, so the rows are 1 2 3 and 4 5 6 and the results are 1 + 1 - 3
  // = -1 and 4 + 2.5 - 6 = 0.5.
  const float elements[] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i)
    m.mElements[i] = elements[i];
  ZCVectorN factor(3);
  factor[0] = 1.0f;
  factor[1] = 0.5f;
  factor[2] = -1.0f;
  ZCVectorN result(2);
  m.MultiplyVector(factor, result);
  EXPECT_EQ(result[0], 1.0f + 1.0f - 3.0f);
  EXPECT_EQ(result[1], 4.0f + 2.5f - 6.0f);

  // A square matrix may write over its own factor.
  ZCMatrixMN square(2, 2);
  square.At(0, 0) = 0.0f;
  square.At(0, 1) = 1.0f;
  square.At(1, 0) = 1.0f;
  square.At(1, 1) = 0.0f;
  ZCVectorN v(2);
  v[0] = 3.0f;
  v[1] = 7.0f;
  // This matrix swaps the two components. Writing v[0] = 7 before the second row has read the old
  // 3 would give 7 and 7.
  square.MultiplyVector(v, v);
  EXPECT_EQ(v[0], 7.0f);
  EXPECT_EQ(v[1], 3.0f);
}

TEST(VectorTest, GeneralMatrixSizeMismatchAsserts)
{
  ZCMatrixMN m(2, 3);
  // Each call below gets one fitting and one wrong vector, so only the named assertion can fire. A
  // 2 x 3 matrix takes a factor of 3 and gives a result of 2.
  ZCVectorN rightFactor(3), wrongFactor(2), rightResult(2), wrongResult(3);
  EXPECT_DEATH(m.MultiplyVector(rightFactor, wrongResult), "mRowCount == outResult.mSize");
  EXPECT_DEATH(m.MultiplyVector(wrongFactor, rightResult), "mColCount == inFactor.mSize");
}

TEST(VectorTest, BoundsOfPoints)
{
  ZUArray<ZCVector3> points;
  points.Append(ZCVector3(1.0f, -2.0f, 3.0f));
  points.Append(ZCVector3(-4.0f, 5.0f, 0.0f));
  points.Append(ZCVector3(2.0f, 0.0f, -6.0f));

  ZCVector3 min(100.0f, 100.0f, 100.0f), max(-100.0f, -100.0f, -100.0f);
  ZFGetBoundsOfPoints(min, max, points, true);
  EXPECT_EQ(min, ZCVector3(-4.0f, -2.0f, -6.0f));
  EXPECT_EQ(max, ZCVector3(2.0f, 5.0f, 3.0f));

  // Without the flag the caller's bounds take part.
  min = ZCVector3(0.0f, -10.0f, 0.0f);
  max = ZCVector3(0.0f, 0.0f, 10.0f);
  // The caller's -10 in min.y and 10 in max.z lie outside the points and survive. The other
  // components are widened to the points.
  ZFGetBoundsOfPoints(min, max, points, false);
  EXPECT_EQ(min, ZCVector3(-4.0f, -10.0f, -6.0f));
  EXPECT_EQ(max, ZCVector3(2.0f, 5.0f, 10.0f));

  // One point with the flag: both bounds are that point.
  ZUArray<ZCVector3> single;
  single.Append(ZCVector3(7.0f, 8.0f, 9.0f));
  // min and max still hold the wider bounds from before. If they took part, min would stay at (-4,
  // -10, -6).
  ZFGetBoundsOfPoints(min, max, single, true);
  EXPECT_EQ(min, ZCVector3(7.0f, 8.0f, 9.0f));
  EXPECT_EQ(max, ZCVector3(7.0f, 8.0f, 9.0f));

  // No points: nothing is written, with or without the flag.
  const ZUArray<ZCVector3> none;
  // The flag cannot start from a first point here, so the bounds of the single point must remain.
  ZFGetBoundsOfPoints(min, max, none, true);
  EXPECT_EQ(min, ZCVector3(7.0f, 8.0f, 9.0f));
  EXPECT_EQ(max, ZCVector3(7.0f, 8.0f, 9.0f));
}

TEST(VectorTest, ToStringTable)
{
  struct Case
  {
    ZCVector3 v;
    int decimals;  // -1: the bracketed form
    const ZChar* expected;
  };
  // -1.75 and 2.5 are exact in binary and lie halfway between two printed values. Ties go to the
  // even digit, hence -1.8 and 2.
  const Case cases[] = {
      {ZCVector3(1.0f, 2.0f, 3.0f), -1, u"(1.000000, 2.000000, 3.000000)"},
      {ZCVector3(-0.5f, 0.0f, 1e6f), -1, u"(-0.500000, 0.000000, 1000000.000000)"},
      {ZCVector3(1.0f, 2.0f, 3.0f), 2, u"1.00 2.00 3.00"},
      {ZCVector3(-1.75f, 0.5f, 7.0f), 1, u"-1.8 0.5 7.0"},
      {ZCVector3(1.0f, 2.5f, -3.0f), 0, u"1 2 -3"},
  };
  for (const Case& c : cases)
  {
    const ZUString text = c.decimals < 0 ? c.v.ToString() : c.v.ToString(c.decimals);
    // Wrapped in std::u16string so that the characters are compared and not the pointers.
    EXPECT_EQ(std::u16string(text.GetCString()), std::u16string(c.expected)) << c.decimals;
  }
}
