/*
 * Checks ZCMatrix by comparing its results with hand-worked vectors, with other builders' results,
 * or with the identity after a round trip. Elements are stored row by row and vectors are treated
 * as columns, so an axis is a column and the translation sits in elements 3, 7 and 11. Angles are
 * integers with 65536 to the full turn. Several tests repeat an operation with the output matrix
 * also as its input, which pins that inputs are read before they are overwritten. A Near tolerance
 * of 0 is used where two routes must give the same numbers, a small one where rounding may differ.
 */
#include <gtest/gtest.h>

#include "foundation/core/Random.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/math/ZarnithMatrix.h"
#include "tests/common/AngleTablesFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/common/MathMatchers.h"

#include <cmath>

namespace
{
// Passes w = 1 so that translation takes effect, and returns all four components undivided,
// because the projection test checks w itself before dividing by it.
ZCVector4 Project(const ZCMatrix& inM, float inX, float inY, float inZ)
{
  return inM.TransformVector4(ZCVector4(inX, inY, inZ, 1.0f));
}

// An affine transform with rotation, uneven scale and translation.
ZCMatrix MakeTransform()
{
  // The three scales differ, so a mix-up between axes shows up in the results. Their product is 3,
  // which the determinant test relies on.
  ZCMatrix m;
  return m.SetFromTranslationEulerRotAndScale(ZCVector3(10.0f, 20.0f, -40.0f), ZCEulerRot(4370, 4182, 9283),
                                              ZCVector3(2.0f, 3.0f, 0.5f));
}
}  // namespace

// Derives from AngleTablesTest so that its set-up surrounds each test here, as they build
// rotations from Euler angles.
class MatrixTest : public AngleTablesTest
{
};

// Each row turns one axis by a known angle. The combined rows fix the order of the turns: with
// roll first, the left axis goes to -Z and the yaw leaves it there, whereas with yaw first it
// would go to +X and the roll would leave it there.
TEST_F(MatrixTest, EulerRotationsTurnTheAxesAsTheFrameSays)
{
  struct Case
  {
    const char* name;
    ZCEulerRot rot;
    ZCVector3 input, expected;
  };
  const Case cases[] = {
      // Positive yaw turns forward to the right (-Y), positive pitch raises it, positive roll
      // tips the left axis down.
      {"yaw", ZCEulerRot(0, 16384, 0), gXAxis, ZCVector3(0.0f, -1.0f, 0.0f)},
      {"pitch", ZCEulerRot(16384, 0, 0), gXAxis, ZCVector3(0.0f, 0.0f, 1.0f)},
      {"roll", ZCEulerRot(0, 0, 16384), gYAxis, ZCVector3(0.0f, 0.0f, -1.0f)},
      {"half yaw", ZCEulerRot(0, 32768, 0), gXAxis, ZCVector3(-1.0f, 0.0f, 0.0f)},
      // Roll first, then pitch, then yaw: the left axis after a roll and a yaw.
      {"roll then yaw", ZCEulerRot(0, 16384, 16384), gYAxis, ZCVector3(0.0f, 0.0f, -1.0f)},
      {"pitch then yaw", ZCEulerRot(8192, 16384, 0), gXAxis, ZCVector3(0.0f, -0.70710678f, 0.70710678f)},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(ZCMatrix(c.rot).TransformDirection(c.input), c.expected, 1e-6f)) << c.name;
}

// The pairs differ by exactly one full turn: 69906 is 65536 + 4370, 49152 is -16384 + 65536, and
// 65535 is -1 + 65536. The elements are compared for equality without a tolerance, so the angle
// has to be reduced before its sine and cosine are taken.
TEST_F(MatrixTest, OnlyTheLowSixteenBitsOfAnAngleCount)
{
  struct Case
  {
    ZCEulerRot a, b;
  };
  const Case cases[] = {
      {ZCEulerRot(4370, 4182, 9283), ZCEulerRot(69906, 4182, 9283)},
      {ZCEulerRot(0, -16384, 0), ZCEulerRot(0, 49152, 0)},
      {ZCEulerRot(65536, 0, -1), ZCEulerRot(0, 0, 65535)},
  };
  for (const Case& c : cases)
  {
    const ZCMatrix a(c.a), b(c.b);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(a.mElements[i], b.mElements[i]) << i;
    EXPECT_TRUE(c.a.IsCongruent(c.b));
  }
  // Guards against a comparison that accepts everything: a yaw difference of 100 units is not a
  // whole turn.
  EXPECT_FALSE(ZCEulerRot(0, 0, 0).IsCongruent(ZCEulerRot(0, 100, 0)));
}

TEST_F(MatrixTest, EulerRotReadBackIsCongruent)
{
  // Radians become angle units by multiplying with 65536 / 2π: 0.419 gives about 4370.3, stored as
  // 4370.
  const ZCEulerRot rot(ZFRadianToShort(0.419f), ZFRadianToShort(0.401f), ZFRadianToShort(0.89f));
  ASSERT_EQ(rot.mPitch, 4370);
  const ZCMatrix m(rot);
  const ZCEulerRot back = m.GetEulerRot();
  EXPECT_TRUE(rot.IsCongruent(back));
  EXPECT_TRUE(Near(ZCMatrix(back), m, 0.001f));
}

TEST_F(MatrixTest, EulerRotRoundTripIgnoresScaleAndTranslation)
{
  // A fixed seed makes the 200 draws the same in each run, so a failing triple can be reproduced.
  ZFSeedRandom(12);
  for (int i = 0; i < 200; ++i)
  {
    // The three draws are separate statements because the order in which function arguments are
    // evaluated is not fixed in C++; drawing inside the constructor call could swap the angles
    // between compilers.
    const int32 pitch = ZFRand() % 131070 - 65535;
    const int32 yaw = ZFRand() % 131070 - 65535;
    const int32 roll = ZFRand() % 131070 - 65535;
    const ZCEulerRot rot(pitch, yaw, roll);
    ZCMatrix scaled;
    // Scale and translation are put in on purpose: the read-back has to cancel the column lengths
    // 100, 100 and 200 to find the same angles.
    scaled.SetFromTranslationEulerRotAndScale(ZCVector3(10.0f, 20.0f, -40.0f), rot,
                                              ZCVector3(100.0f, 100.0f, 200.0f));
    const ZCEulerRot back = scaled.GetEulerRot();
    // Pitch stays within a quarter turn, yaw and roll within a half turn.
    EXPECT_LE(std::abs(back.mPitch), 16384);
    EXPECT_LE(std::abs(back.mYaw), 32768);
    EXPECT_LE(std::abs(back.mRoll), 32768);
    // Compares matrices rather than angles, since different triples can describe one rotation. A
    // drawn pitch beyond a quarter turn must come back as a smaller pitch with other yaw and roll
    // values.
    EXPECT_TRUE(Near(ZCMatrix(back), ZCMatrix(rot), 0.001f)) << pitch << " " << yaw << " " << roll;
  }
}

// 15-bit draws only reach -65535 .. -32768; the read-back must hold for every angle, the
// positive half and the straight-up and straight-down pitches included.
TEST_F(MatrixTest, EulerRotRoundTripHoldsOverTheWholeAngleRange)
{
  // At a pitch of 16384 or 49152 the forward axis is vertical, so yaw and roll turn about the same
  // line and cannot be told apart; only their combined effect can be recovered. The pitches 16383
  // and 16385 lie one unit either side of that point.
  const ZCEulerRot cases[] = {
      {16384, 0, 0},        {-16384, 12345, -30000}, {16384, 40000, 65535},  {49152, -5000, 20000},
      {16383, 100, 200},    {16385, -100, -200},     {32768, 32768, 32768},  {65535, 65535, 65535},
      {30000, 50000, 1000}, {-49152, 8000, -8000},   {20000, -60000, 45000}, {0, 0, 0},
  };
  for (const ZCEulerRot& rot : cases)
  {
    ZCMatrix scaled;
    scaled.SetFromTranslationEulerRotAndScale(ZCVector3(10.0f, 20.0f, -40.0f), rot,
                                              ZCVector3(100.0f, 100.0f, 200.0f));
    EXPECT_TRUE(Near(ZCMatrix(scaled.GetEulerRot()), ZCMatrix(rot), 0.001f))
        << rot.mPitch << " " << rot.mYaw << " " << rot.mRoll;
  }
}

TEST_F(MatrixTest, BuildersPlaceTranslationAndScale)
{
  const ZCEulerRot rot(1000, -2000, 3000);
  const ZCMatrix rotation(rot);
  ZCMatrix m;
  m.SetFromTranslationEulerRotAndScale(ZCVector3(1.0f, 2.0f, 3.0f), rot, ZCVector3(2.0f, 3.0f, 4.0f));
  // Column j is axis j times scale j; the translation sits in elements 3, 7, 11.
  EXPECT_TRUE(Near(m.GetAxis(0), rotation.GetAxis(0) * 2.0f, 1e-6f));
  EXPECT_TRUE(Near(m.GetAxis(2), rotation.GetAxis(2) * 4.0f, 1e-6f));
  EXPECT_EQ(m.GetTranslation(), ZCVector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(m.mElements[15], 1.0f);
  EXPECT_EQ(m.mElements[12], 0.0f);

  ZCMatrix t;
  // Without a scale, the transformed X axis is simply the rotation's first column plus the
  // translation.
  t.SetFromTranslationAndEulerRot(ZCVector3(5.0f, 6.0f, 7.0f), rot);
  EXPECT_TRUE(Near(t.TransformPoint(gXAxis), rotation.GetAxis(0) + ZCVector3(5.0f, 6.0f, 7.0f), 1e-6f));

  ZCMatrix moved;
  moved.SetFromTranslation(ZCVector3(1.0f, -2.0f, 3.0f));
  // Adds to the translation already there, giving (2, -1, 4), rather than replacing it.
  moved.AddTranslation(ZCVector3(1.0f, 1.0f, 1.0f));
  ZCVector3 translation;
  EXPECT_EQ(&moved.CopyTranslationTo(translation), &moved);
  EXPECT_EQ(translation, ZCVector3(2.0f, -1.0f, 4.0f));
  // A direction ignores the translation, so the X axis comes back unchanged from a matrix that
  // only moves points.
  EXPECT_EQ(moved.TransformDirection(gXAxis), gXAxis);

  ZCMatrix rows;
  // Row 3 is the bottom row, elements 12 to 15, which the affine builders above leave at 0, 0, 0,
  // 1.
  rows.SetIdentity().SetRow(3, 1.0f, 2.0f, 3.0f, 4.0f);
  EXPECT_EQ(rows.mElements[12], 1.0f);
  EXPECT_EQ(rows.mElements[15], 4.0f);
}

TEST_F(MatrixTest, ProductAppliesTheRightOperandFirst)
{
  ZCMatrix translate, rotate;
  translate.SetFromTranslation(ZCVector3(1.0f, 0.0f, 0.0f));
  rotate.SetFromEulerRot(ZCEulerRot(0, 16384, 0));
  // The rotation takes X to (0, -1, 0), then the translation gives (1, -1, 0). In the opposite
  // order the result would be (0, -2, 0).
  const ZCMatrix product = translate * rotate;
  EXPECT_TRUE(Near(product.TransformPoint(gXAxis), ZCVector3(1.0f, -1.0f, 0.0f), 1e-6f));

  // Either operand may be the result.
  ZCMatrix m = translate;
  // The result overwrites an operand here, so the product must not read an element it has already
  // replaced.
  m.SetToProduct(m, rotate);
  EXPECT_TRUE(Near(m, product, 0.0f));
  m = rotate;
  m.SetToProduct(translate, m);
  EXPECT_TRUE(Near(m, product, 0.0f));
}

// The perspective matrix has a bottom row other than 0, 0, 0, 1, so a shortcut that inverts only
// affine matrices would fail here. The product is tested from both sides.
TEST_F(MatrixTest, InverseUndoesTheFullMatrix)
{
  ZCMatrix perspective;
  perspective.SetPerspective(1.2f, 1.5f, 0.5f, 100.0f);
  const ZCMatrix cases[] = {MakeTransform(), perspective, MakeTransform() * perspective};
  for (const ZCMatrix& m : cases)
  {
    ZCMatrix inverse;
    inverse.SetInverse(m);
    EXPECT_TRUE(Near(m * inverse, gIdentityMatrix, 1e-4f));
    EXPECT_TRUE(Near(inverse * m, gIdentityMatrix, 1e-4f));
    // In place gives the same.
    ZCMatrix inPlace = m;
    inPlace.SetInverse(inPlace);
    EXPECT_TRUE(Near(inPlace, inverse, 0.0f));
  }
  // A rotation has determinant 1, so only the scales remain: 2 * 3 * 0.5 = 3.
  EXPECT_NEAR(MakeTransform().GetDeterminant(), 2.0f * 3.0f * 0.5f, 1e-5f);
}

TEST_F(MatrixTest, SingularMatrixInvertsToIdentity)
{
  ZCMatrix zeroRow = MakeTransform();
  zeroRow.SetRow(1, 0.0f, 0.0f, 0.0f, 0.0f);
  ZCMatrix duplicateColumns;
  // Column 1 becomes equal to column 0, which makes the columns linearly dependent although no row
  // or column is wholly zero in the upper left except row 1.
  duplicateColumns.SetIdentity().SetColumn(1, ZCVector3(1.0f, 0.0f, 0.0f));
  for (const ZCMatrix& m : {zeroRow, duplicateColumns})
  {
    EXPECT_EQ(m.GetDeterminant(), 0.0f);
    // Starts from a matrix that is not the identity, so the check passes only if SetInverse really
    // writes the identity for a singular input.
    ZCMatrix inverse = MakeTransform();
    inverse.SetInverse(m);
    EXPECT_TRUE(Near(inverse, gIdentityMatrix, 0.0f));
  }
}

TEST_F(MatrixTest, ScaleIsTheLengthOfEachRow)
{
  ZCMatrix m;
  m.SetFromTranslationEulerRotAndScale(gZeroVector, ZCEulerRot(0, 8192, 0), ZCVector3(2.0f, 1.0f, 1.0f));
  // Rows mix the scales of an eighth-turned frame: sqrt((4 + 1) / 2) each, not (2, 1, 1).
  ZCVector3 scale;
  m.GetScale(scale);
  EXPECT_TRUE(Near(scale, ZCVector3(1.5811388f, 1.5811388f, 1.0f), 1e-5f));
  EXPECT_EQ(m.GetScale(), scale);

  ZCMatrix rows = MakeTransform();
  const ZCMatrix before = rows;
  // Row scaling multiplies the translation element too: element 3 goes from 10 to 20. The bottom
  // row has no factor and stays as it was.
  rows.ScaleRows(ZCVector3(2.0f, 3.0f, 4.0f));
  for (int j = 0; j < 4; ++j)
  {
    EXPECT_EQ(rows.mElements[j], before.mElements[j] * 2.0f);
    EXPECT_EQ(rows.mElements[8 + j], before.mElements[8 + j] * 4.0f);
    EXPECT_EQ(rows.mElements[12 + j], before.mElements[12 + j]);
  }
}

TEST_F(MatrixTest, ScaleRemovalNormalisesTheColumns)
{
  const ZCMatrix m = MakeTransform();
  ZCMatrix rotationOnly;
  rotationOnly.SetFromTranslationAndEulerRot(ZCVector3(10.0f, 20.0f, -40.0f), ZCEulerRot(4370, 4182, 9283));

  ZCMatrix withoutScale;
  // Dividing each column by its length leaves the pure rotation, while the translation is kept;
  // SetRotationWithoutScale below drops it as well.
  withoutScale.SetWithoutScale(m);
  EXPECT_TRUE(Near(withoutScale, rotationOnly, 1e-6f));

  ZCMatrix rotation;
  rotation.SetRotationWithoutScale(m);
  EXPECT_TRUE(Near(rotation, ZCMatrix(ZCEulerRot(4370, 4182, 9283)), 1e-6f));

  ZCMatrix inverseRotation;
  // The inverse of a pure rotation is its transpose, so the normalised columns become rows.
  inverseRotation.SetInverseRotationWithoutScale(m);
  EXPECT_TRUE(Near(inverseRotation * rotation, gIdentityMatrix, 1e-6f));
  EXPECT_EQ(inverseRotation.GetTranslation(), gZeroVector);

  // A zero column is copied as it is instead of becoming NaN.
  ZCMatrix flat = m;
  // A zero column has length 0 and cannot be normalised. The other columns must still be, which
  // the check on axis 0 covers.
  flat.SetColumn(2, gZeroVector);
  ZCMatrix flatWithoutScale = flat;
  flatWithoutScale.SetWithoutScale(flatWithoutScale);
  EXPECT_EQ(flatWithoutScale.GetAxis(2), gZeroVector);
  EXPECT_TRUE(Near(flatWithoutScale.GetAxis(0), rotation.GetAxis(0), 1e-6f));
  // In place the inverse rotation still reads the columns before writing the rows.
  ZCMatrix inPlace = m;
  inPlace.SetInverseRotationWithoutScale(inPlace);
  EXPECT_TRUE(Near(inPlace, inverseRotation, 0.0f));
}

TEST_F(MatrixTest, TransposeSwapsRowsAndColumns)
{
  const ZCMatrix m = MakeTransform();
  ZCMatrix t;
  // The result is written to the argument, and that same object is returned, so calls can be
  // chained.
  EXPECT_EQ(&m.GetTransposed(t), &t);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(t.mElements[4 * i + j], m.mElements[4 * j + i]);
  ZCMatrix inPlace = m;
  inPlace.SetTransposed(inPlace);
  EXPECT_TRUE(Near(inPlace, t, 0.0f));
}

// Points on the near and far planes must get depths 0 and 1. The plain projections look along -Z
// and the LH one along +Z, hence the opposite signs of z in the rows.
TEST_F(MatrixTest, ProjectionsMapNearToZeroAndFarToOne)
{
  ZCMatrix ortho;
  ortho.SetOrthographic(2.0f, 2.0f, 1.0f, 11.0f);
  ZCMatrix perspective;
  perspective.SetPerspective(1.5707964f, 2.0f, 1.0f, 11.0f);
  ZCMatrix perspectiveLH;
  perspectiveLH.SetPerspectiveLH(1.5707964f, 2.0f, 1.0f, 11.0f);
  ZCMatrix pixels;
  pixels.SetPixelToCentredUnit(640.0f, 480.0f);
  struct Case
  {
    const char* name;
    // Holds a reference, so the matrices have to be declared before the table and outlive it.
    const ZCMatrix& m;
    float x, y, z;
    ZCVector4 expected;  // after the divide by w
  };
  const Case cases[] = {
      {"ortho near corner", ortho, 1.0f, 1.0f, -1.0f, ZCVector4(1.0f, 1.0f, 0.0f, 1.0f)},
      {"ortho far centre", ortho, 0.0f, 0.0f, -11.0f, ZCVector4(0.0f, 0.0f, 1.0f, 1.0f)},
      // A quarter-turn field of view: y = z at the top edge, x = 2z at the side edge.
      {"perspective near", perspective, 2.0f, 1.0f, -1.0f, ZCVector4(1.0f, 1.0f, 0.0f, 1.0f)},
      {"perspective far", perspective, -22.0f, 0.0f, -11.0f, ZCVector4(-1.0f, 0.0f, 1.0f, 11.0f)},
      {"LH near", perspectiveLH, 0.0f, -1.0f, 1.0f, ZCVector4(0.0f, -1.0f, 0.0f, 1.0f)},
      {"LH far", perspectiveLH, 0.0f, 0.0f, 11.0f, ZCVector4(0.0f, 0.0f, 1.0f, 11.0f)},
      {"pixel origin", pixels, 0.0f, 0.0f, 0.0f, ZCVector4(-0.5f, -0.5f, 0.0f, 1.0f)},
      {"pixel corner", pixels, 640.0f, 480.0f, 0.0f, ZCVector4(0.5f, 0.5f, 0.0f, 1.0f)},
  };
  for (const Case& c : cases)
  {
    const ZCVector4 p = Project(c.m, c.x, c.y, c.z);
    // w is compared undivided: for the perspective rows it is the distance in front of the eye, 1
    // at the near plane and 11 at the far one.
    EXPECT_NEAR(p.mW, c.expected.mW, 1e-5f) << c.name;
    EXPECT_NEAR(p.mX / p.mW, c.expected.mX, 1e-5f) << c.name;
    EXPECT_NEAR(p.mY / p.mW, c.expected.mY, 1e-5f) << c.name;
    EXPECT_NEAR(p.mZ / p.mW, c.expected.mZ, 1e-5f) << c.name;
  }
}

// Both views map right to +X and up to +Y and differ only in depth: a point 4 units ahead gets z =
// -4 in the plain view and z = 4 in the LH one.
TEST_F(MatrixTest, ViewMatrixLooksAlongForward)
{
  const ZCVector3 eye(10.0f, 0.0f, 5.0f);
  const ZCEulerRot turnedRight(0, 16384, 0);  // forward is -Y
  ZCMatrix view, viewLH;
  view.SetViewMatrix(eye, turnedRight);
  viewLH.SetViewMatrixLH(eye, turnedRight);
  struct Case
  {
    const char* name;
    ZCVector3 world, expected, expectedLH;
  };
  const Case cases[] = {
      {"ahead", eye + ZCVector3(0.0f, -4.0f, 0.0f), ZCVector3(0.0f, 0.0f, -4.0f),
       ZCVector3(0.0f, 0.0f, 4.0f)},
      // The camera's right is the world's -X once it faces -Y.
      {"right", eye + ZCVector3(-3.0f, 0.0f, 0.0f), ZCVector3(3.0f, 0.0f, 0.0f), ZCVector3(3.0f, 0.0f, 0.0f)},
      {"above", eye + ZCVector3(0.0f, 0.0f, 2.0f), ZCVector3(0.0f, 2.0f, 0.0f), ZCVector3(0.0f, 2.0f, 0.0f)},
      {"eye", eye, gZeroVector, gZeroVector},
  };
  for (const Case& c : cases)
  {
    EXPECT_TRUE(Near(view.TransformPoint(c.world), c.expected, 1e-5f)) << c.name;
    EXPECT_TRUE(Near(viewLH.TransformPoint(c.world), c.expectedLH, 1e-5f)) << c.name;
  }
  EXPECT_EQ(view.mElements[15], 1.0f);
  EXPECT_EQ(view.mElements[12], 0.0f);
}

// The sign is opposite to that of a yaw: a quarter turn about +Z takes X to +Y here, while a yaw
// of 16384 takes it to -Y.
TEST_F(MatrixTest, AxisAngleRotationFollowsTheRightHandRule)
{
  struct Case
  {
    ZCVector3 axis;
    int angle;
    ZCVector3 input, expected;
  };
  const Case cases[] = {
      {gZAxis, 16384, gXAxis, gYAxis},
      {gXAxis, 16384, gYAxis, gZAxis},
      {gYAxis, 16384, gZAxis, gXAxis},
      {gZAxis, -16384, gXAxis, gNegativeYAxis},
      {gZAxis, 65536 + 32768, gXAxis, gNegativeXAxis},
      {ZCVector3(0.57735027f, 0.57735027f, 0.57735027f), 65536 / 3, gXAxis, gYAxis},
  };
  // The diagonal axis needs a third of a turn to carry X to Y. 65536 / 3 is cut to 21845, about a
  // third of a unit short, or 0.00003 radians, which the 1e-4 tolerance absorbs.
  for (const Case& c : cases)
  {
    ZCMatrix m;
    m.SetAxisAngleRotation(c.axis, c.angle);
    EXPECT_TRUE(Near(m.TransformPoint(c.input), c.expected, 1e-4f)) << c.angle;
    EXPECT_EQ(m.GetTranslation(), gZeroVector);
  }
}

TEST_F(MatrixTest, LogElementsWritesOneLineRowByRow)
{
  // The capture must exist before LogElements is called, or the line would not be recorded.
  ZTestLogCapture capture;
  ZCMatrix m;
  m.SetFromTranslation(ZCVector3(1.5f, -2.0f, 3.25f));
  m.LogElements();
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(ZTestNarrow(capture.Lines()[0]),
            "1.000000, 0.000000, 0.000000, 1.500000?"
            "0.000000, 1.000000, 0.000000, -2.000000?"
            "0.000000, 0.000000, 1.000000, 3.250000?"
            "0.000000, 0.000000, 0.000000, 1.000000");
  // The narrowed text shows a question mark between rows, so the raw character is checked here.
  // Index 38 follows the first row: four numbers of 8 characters and three separators of 2.
  EXPECT_EQ(capture.Lines()[0][38], u'\n');
}
