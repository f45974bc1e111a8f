// 4x4 matrices, quaternions and Euler rotations.
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/math/ZarnithConstants.h"

#include "foundation/core/TextWriter.h"
#include "foundation/math/TrigTables.h"

#include <cmath>
#include <cstring>

namespace
{
// Elements by row and column.
enum
{
  // The enumerators count up row by row, so row r, column c is 4 * r + c: k12 is 6. k03, k13 and
  // k23 hold the translation.
  k00 = 0,
  k01,
  k02,
  k03,
  k10,
  k11,
  k12,
  k13,
  k20,
  k21,
  k22,
  k23,
  k30,
  k31,
  k32,
  k33
};

// Upper 3x3 block of a ZCEulerRot through the angle tables (six reads, no trigonometry).
// Roll about X goes first, then pitch about Y, then yaw about Z, each by the negated angle.
void SetEulerBlock(float* m, const ZCEulerRot& inRot)
{
  // Masking to 16 bits lets negative angles and angles past a full turn index the tables: -16384
  // reads entry 49152. The tables are null until ZFInitTrigTables has run, so no rotation can be
  // built before that.
  const int32 p = ZFAngleTableIndex(inRot.mPitch);
  const int32 y = ZFAngleTableIndex(inRot.mYaw);
  const int32 r = ZFAngleTableIndex(inRot.mRoll);
  const float cp = gCosTable[p], sp = gSinTable[p];
  const float cy = gCosTable[y], sy = gSinTable[y];
  const float cr = gCosTable[r], sr = gSinTable[r];
  const float spsr = sp * sr;
  const float spcr = sp * cr;
  // Column 0 is the image of +X. A yaw of 16384 (sy = 1, cy about 0) sends it to about (0, -1, 0),
  // to the right, and a positive pitch lifts it towards +Z. GetEulerRot reads pitch and yaw back
  // from this column.
  m[k00] = cp * cy;
  m[k01] = cr * sy + cy * spsr;
  m[k02] = sy * sr - cy * spcr;
  m[k10] = -cp * sy;
  m[k11] = cy * cr - sy * spsr;
  m[k12] = cy * sr + sy * spcr;
  m[k20] = sp;
  m[k21] = -cp * sr;
  m[k22] = cp * cr;
}

// Writes the seven elements that SetEulerBlock and CopyNormalisedBlock leave untouched, so a
// builder that calls one of those and then this has set all sixteen.
void SetTranslationAndBottomRow(float* m, float inX, float inY, float inZ)
{
  m[k03] = inX;
  m[k13] = inY;
  m[k23] = inZ;
  m[k30] = 0.0f;
  m[k31] = 0.0f;
  m[k32] = 0.0f;
  m[k33] = 1.0f;
}

// Elements of a column are four apart. Row 3 is left out: only the 3x3 part counts, where a
// column's length is the scale along that source axis.
float ColumnLengthSquared(const float* m, int inColumn)
{
  return m[inColumn] * m[inColumn] + m[4 + inColumn] * m[4 + inColumn] + m[8 + inColumn] * m[8 + inColumn];
}

// The upper 3x3 block of the source with every non-zero column normalised.
void CopyNormalisedBlock(float* outM, const float* inM)
{
  for (int j = 0; j < 3; ++j)
  {
    const float lengthSquared = ColumnLengthSquared(inM, j);
    // A zero column is copied unchanged. Its inverse length would be infinite, and 0 times
    // infinity would put NaNs in the block.
    const float scale = lengthSquared > 0.0f ? ZFInvSqrt(lengthSquared) : 1.0f;
    for (int i = 0; i < 3; ++i)
      outM[4 * i + j] = lengthSquared > 0.0f ? inM[4 * i + j] * scale : inM[4 * i + j];
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Builders

ZCMatrix& ZCMatrix::SetIdentity()
{
  *this = gIdentityMatrix;
  return *this;
}

ZCMatrix& ZCMatrix::SetFromEulerRot(const ZCEulerRot& inRot)
{
  SetEulerBlock(mElements, inRot);
  SetTranslationAndBottomRow(mElements, 0.0f, 0.0f, 0.0f);
  return *this;
}

ZCMatrix& ZCMatrix::SetFromTranslation(const ZCVector3& inTranslation)
{
  *this = gIdentityMatrix;
  mElements[k03] = inTranslation.mX;
  mElements[k13] = inTranslation.mY;
  mElements[k23] = inTranslation.mZ;
  return *this;
}

// A point is rotated first and then moved, so the translation is not itself rotated.
ZCMatrix& ZCMatrix::SetFromTranslationAndEulerRot(const ZCVector3& inTranslation, const ZCEulerRot& inRot)
{
  SetEulerBlock(mElements, inRot);
  SetTranslationAndBottomRow(mElements, inTranslation.mX, inTranslation.mY, inTranslation.mZ);
  return *this;
}

ZCMatrix& ZCMatrix::SetFromTranslationEulerRotAndScale(const ZCVector3& inTranslation,
                                                       const ZCEulerRot& inRot, const ZCVector3& inScale)
{
  SetEulerBlock(mElements, inRot);
  // Factor j multiplies column j, so the scale acts along the object's own axes before the
  // rotation. With scale (2, 1, 1) and a yaw of 16384, the point (1, 0, 0) lands at about (0, -2,
  // 0) plus the translation, which is not scaled.
  const float scale[3] = {inScale.mX, inScale.mY, inScale.mZ};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      mElements[4 * i + j] *= scale[j];
  SetTranslationAndBottomRow(mElements, inTranslation.mX, inTranslation.mY, inTranslation.mZ);
  return *this;
}

// Expects a unit quaternion; with any other length the block is no longer a pure rotation. The
// half turn about Z, (0, 0, 1, 0), gives the diagonal -1, -1, 1.
ZCMatrix& ZCMatrix::SetFromQuat(const ZCQuat& inQuat)
{
  const float x = inQuat.mX, y = inQuat.mY, z = inQuat.mZ, w = inQuat.mW;
  float* m = mElements;
  m[k00] = 1.0f - 2.0f * (y * y + z * z);
  m[k01] = 2.0f * (x * y - z * w);
  m[k02] = 2.0f * (x * z + y * w);
  m[k10] = 2.0f * (x * y + z * w);
  m[k11] = 1.0f - 2.0f * (z * z + x * x);
  m[k12] = 2.0f * (y * z - x * w);
  m[k20] = 2.0f * (x * z - y * w);
  m[k21] = 2.0f * (y * z + x * w);
  m[k22] = 1.0f - 2.0f * (y * y + x * x);
  SetTranslationAndBottomRow(m, 0.0f, 0.0f, 0.0f);
  return *this;
}

ZCMatrix& ZCMatrix::SetFromQuatAndTranslation(const ZCQuat& inQuat, const ZCVector3& inTranslation)
{
  // Has to come before the translation is stored, because SetFromQuat zeroes those three elements.
  SetFromQuat(inQuat);
  mElements[k03] = inTranslation.mX;
  mElements[k13] = inTranslation.mY;
  mElements[k23] = inTranslation.mZ;
  return *this;
}

// Axis-angle (Rodrigues) formula for an angle in table units. The axis must have unit length, as
// it is not normalised here. The turn is right-handed: 16384 about +Z takes +X to +Y, while the
// same value as a yaw in SetEulerBlock takes it to -Y.
ZCMatrix& ZCMatrix::SetAxisAngleRotation(const ZCVector3& inAxis, int inAngle)
{
  const int32 index = ZFAngleTableIndex(inAngle);
  const float c = gCosTable[index];
  const float s = gSinTable[index];
  const float k = 1.0f - c;
  const float ax = inAxis.mX, ay = inAxis.mY, az = inAxis.mZ;
  float* m = mElements;
  m[k00] = c + k * ax * ax;
  m[k01] = k * ax * ay - s * az;
  m[k02] = k * ax * az + s * ay;
  m[k10] = k * ax * ay + s * az;
  m[k11] = c + k * ay * ay;
  m[k12] = k * ay * az - s * ax;
  m[k20] = k * ax * az - s * ay;
  m[k21] = k * ay * az + s * ax;
  m[k22] = c + k * az * az;
  SetTranslationAndBottomRow(m, 0.0f, 0.0f, 0.0f);
  return *this;
}

// Shared by both view builders. The rows are the camera's right, up and depth axes in world space,
// and the last element of each row is minus the eye's projection on that axis, which brings the
// eye to the origin. The sign decides whether points ahead get negative or positive depth.
static ZCMatrix& SetView(ZCMatrix& ioMatrix, const ZCVector3& inEye, const ZCEulerRot& inRot,
                         float inBackSign)
{
  ZCMatrix rot(inRot);
  // The rotated Y axis points left in this frame, so it is negated to get right.
  const ZCVector3 right = -rot.GetAxis(1);
  const ZCVector3 up = rot.GetAxis(2);
  const ZCVector3 back = rot.GetAxis(0) * inBackSign;
  ioMatrix.SetRow(0, right.mX, right.mY, right.mZ, -right.Dot(inEye));
  ioMatrix.SetRow(1, up.mX, up.mY, up.mZ, -up.Dot(inEye));
  ioMatrix.SetRow(2, back.mX, back.mY, back.mZ, -back.Dot(inEye));
  ioMatrix.SetRow(3, 0.0f, 0.0f, 0.0f, 1.0f);
  return ioMatrix;
}

// Points in front get negative z. With no rotation and the eye at (10, 0, 0), the point (15, 0, 0)
// gets z = -15 + 10 = -5, which is what SetPerspective and SetOrthographic expect.
ZCMatrix& ZCMatrix::SetViewMatrix(const ZCVector3& inEye, const ZCEulerRot& inRot)
{
  return SetView(*this, inEye, inRot, -1.0f);
}

// Points in front get positive z, to go with SetPerspectiveLH; the example point above gets +5.
ZCMatrix& ZCMatrix::SetViewMatrixLH(const ZCVector3& inEye, const ZCEulerRot& inRot)
{
  return SetView(*this, inEye, inRot, 1.0f);
}

// The field of view is the full vertical angle in radians, not table units, and the aspect is
// width over height. For view z from -near to -far the depth after the divide by w runs from 0 to
// 1. Near and far must differ.
ZCMatrix& ZCMatrix::SetPerspective(float inFieldOfView, float inAspect, float inNear, float inFar)
{
  const float halfAngle = inFieldOfView / 2.0f;
  const float c = 1.0f / (float)std::tan((double)halfAngle);
  std::memset(mElements, 0, sizeof(mElements));
  mElements[k00] = c / inAspect;
  mElements[k11] = c;
  mElements[k22] = inFar / (inNear - inFar);
  // Reuses the element just set, so the order matters. With near 1 and far 101 both are -1.01: z =
  // -1 gives depth 0, and z = -101 gives 102.01 - 1.01 = 101, which divided by w = 101 is 1.
  mElements[k23] = inNear * mElements[k22];
  // Makes w equal to -z, the positive distance ahead of the eye.
  mElements[k32] = -1.0f;
  return *this;
}

ZCMatrix& ZCMatrix::SetPerspectiveLH(float inFieldOfView, float inAspect, float inNear, float inFar)
{
  const float halfAngle = inFieldOfView / 2.0f;
  const float c = 1.0f / (float)std::tan((double)halfAngle);
  const float f = inFar / (inNear - inFar);
  std::memset(mElements, 0, sizeof(mElements));
  mElements[k00] = c / inAspect;
  mElements[k11] = c;
  // For +z ahead the depth term changes sign while the offset keeps it: z = near gives 0 and z =
  // far gives far, which becomes 1 after dividing by w = z.
  mElements[k22] = -f;
  mElements[k23] = inNear * f;
  mElements[k32] = 1.0f;
  return *this;
}

// Maps a box centred on the view axis: x and y to -1..1, and z from -near to -far onto 0..1. w
// stays 1, so size does not change with distance.
ZCMatrix& ZCMatrix::SetOrthographic(float inWidth, float inHeight, float inNear, float inFar)
{
  const float d = 1.0f / (inNear - inFar);
  std::memset(mElements, 0, sizeof(mElements));
  mElements[k00] = 2.0f / inWidth;
  mElements[k11] = 2.0f / inHeight;
  mElements[k22] = d;
  mElements[k23] = inNear * d;
  mElements[k33] = 1.0f;
  return *this;
}

// Divides by the size and subtracts a half, without flipping y. At width 800, x = 0 gives -0.5,
// 200 gives -0.25 and 800 gives 0.5.
ZCMatrix& ZCMatrix::SetPixelToCentredUnit(float inWidth, float inHeight)
{
  std::memset(mElements, 0, sizeof(mElements));
  mElements[k00] = 1.0f / inWidth;
  mElements[k03] = -0.5f;
  mElements[k11] = 1.0f / inHeight;
  mElements[k13] = -0.5f;
  mElements[k22] = 1.0f;
  mElements[k33] = 1.0f;
  return *this;
}

ZCMatrix& ZCMatrix::SetRow(int inRow, float inA, float inB, float inC, float inD)
{
  float* row = mElements + 4 * inRow;
  row[0] = inA;
  row[1] = inB;
  row[2] = inC;
  row[3] = inD;
  return *this;
}

// Sets only the top three elements; the bottom row keeps its value. The column index is not
// checked.
ZCMatrix& ZCMatrix::SetColumn(int inColumn, const ZCVector3& inV)
{
  mElements[inColumn] = inV.mX;
  mElements[4 + inColumn] = inV.mY;
  mElements[8 + inColumn] = inV.mZ;
  return *this;
}

// The product applies inB first and inA second when it acts on a column vector.
ZCMatrix& ZCMatrix::SetToProduct(const ZCMatrix& inA, const ZCMatrix& inB)
{
  // Built apart so that either operand may be this matrix.
  ZCMatrix product;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
    {
      const float* a = inA.mElements + 4 * i;
      // Walks down column j of inB, hence the steps of 4 below.
      const float* b = inB.mElements + j;
      product.mElements[4 * i + j] = a[0] * b[0] + a[1] * b[4] + a[2] * b[8] + a[3] * b[12];
    }
  *this = product;
  return *this;
}

ZCMatrix ZCMatrix::operator*(const ZCMatrix& inB) const
{
  ZCMatrix product;
  product.SetToProduct(*this, inB);
  return product;
}

// ---------------------------------------------------------------------------------------------
// Queries and edits

ZCEulerRot& ZCMatrix::GetEulerRot(ZCEulerRot& outRot) const
{
  // Undoes SetEulerBlock. Dividing by the column lengths first keeps the scale of
  // SetFromTranslationEulerRotAndScale out of the angles. A zero column turns into NaN, which
  // ZFRadianToShort maps to INT32_MIN.
  const float* m = mElements;
  const float ix = ZFInvSqrt(ColumnLengthSquared(m, 0));
  const float iy = ZFInvSqrt(ColumnLengthSquared(m, 1));
  const float iz = ZFInvSqrt(ColumnLengthSquared(m, 2));
  const float u00 = m[k00] * ix;
  // The block stores -cp * sy here; negating it gives atan2 the sine of the yaw with its proper
  // sign.
  const float u10 = -m[k10] * ix;
  const float u20 = m[k20] * ix;
  // The square root is never negative, so pitch stays within a quarter turn either way. The
  // conversion truncates, so an angle may come back one unit nearer zero than it was set.
  outRot.mPitch = ZFRadianToShort(ZFATan2(u20, ZFSqrt(u00 * u00 + u10 * u10)));
  outRot.mYaw = ZFRadianToShort(ZFATan2(u10, u00));
  outRot.mRoll = ZFRadianToShort(ZFATan2(-m[k21] * iy, m[k22] * iz));
  return outRot;
}

ZCEulerRot ZCMatrix::GetEulerRot() const
{
  ZCEulerRot rot;
  return GetEulerRot(rot);
}

// Adds in the outer frame: the offset is not turned or scaled by the matrix.
ZCMatrix& ZCMatrix::AddTranslation(const ZCVector3& inV)
{
  mElements[k03] += inV.mX;
  mElements[k13] += inV.mY;
  mElements[k23] += inV.mZ;
  return *this;
}

ZCVector3& ZCMatrix::GetScale(ZCVector3& outScale) const
{
  const float* m = mElements;
  outScale = ZCVector3(ZFSqrt(m[k00] * m[k00] + m[k01] * m[k01] + m[k02] * m[k02]),
                       ZFSqrt(m[k10] * m[k10] + m[k11] * m[k11] + m[k12] * m[k12]),
                       ZFSqrt(m[k20] * m[k20] + m[k21] * m[k21] + m[k22] * m[k22]));
  return outScale;
}

ZCVector3 ZCMatrix::GetScale() const
{
  ZCVector3 scale;
  return GetScale(scale);
}

// Scales after the transform, unlike the column scaling of SetFromTranslationEulerRotAndScale: the
// translation in column 3 is multiplied too.
ZCMatrix& ZCMatrix::ScaleRows(const ZCVector3& inV)
{
  const float scale[3] = {inV.mX, inV.mY, inV.mZ};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      mElements[4 * i + j] *= scale[i];
  return *this;
}

ZCMatrix& ZCMatrix::GetTransposed(ZCMatrix& outMatrix) const
{
  outMatrix.SetTransposed(*this);
  return outMatrix;
}

ZCMatrix& ZCMatrix::SetTransposed(const ZCMatrix& inMatrix)
{
  // The copy allows inMatrix to be this matrix; otherwise the loop would read elements it had
  // already overwritten. GetTransposed relies on it when its output is its own object.
  const ZCMatrix source = inMatrix;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      mElements[4 * i + j] = source.mElements[4 * j + i];
  return *this;
}

namespace
{
// The 2x2 minors of the top two rows (s) and of the bottom two rows (c): the determinant and
// every cofactor are sums of their products (Laplace expansion along the row pairs).
struct ZCMinors
{
  // Both arrays list the column pairs in the order 01, 02, 03, 12, 13, 23. The determinant and
  // SetInverse depend on that order.
  float s[6];
  float c[6];

  explicit ZCMinors(const float* m)
  {
    s[0] = m[k00] * m[k11] - m[k10] * m[k01];
    s[1] = m[k00] * m[k12] - m[k10] * m[k02];
    s[2] = m[k00] * m[k13] - m[k10] * m[k03];
    s[3] = m[k01] * m[k12] - m[k11] * m[k02];
    s[4] = m[k01] * m[k13] - m[k11] * m[k03];
    s[5] = m[k02] * m[k13] - m[k12] * m[k03];
    c[0] = m[k20] * m[k31] - m[k30] * m[k21];
    c[1] = m[k20] * m[k32] - m[k30] * m[k22];
    c[2] = m[k20] * m[k33] - m[k30] * m[k23];
    c[3] = m[k21] * m[k32] - m[k31] * m[k22];
    c[4] = m[k21] * m[k33] - m[k31] * m[k23];
    c[5] = m[k22] * m[k33] - m[k32] * m[k23];
  }

  float GetDeterminant() const
  {
    // Each top minor meets the bottom minor of the two remaining columns, so the indices add up to
    // 5. For the diagonal 2, 3, 4, 1 only s[0] * c[5] = 6 * 4 = 24 is left.
    return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
  }
};
}  // namespace

float ZCMatrix::GetDeterminant() const
{
  return ZCMinors(mElements).GetDeterminant();
}

ZCMatrix& ZCMatrix::SetInverse(const ZCMatrix& inMatrix)
{
  // The full adjugate over the determinant: projections are inverted as well as transforms.
  const ZCMatrix source = inMatrix;
  const float* m = source.mElements;
  const ZCMinors minors(m);
  const float* s = minors.s;
  const float* c = minors.c;
  const float determinant = minors.GetDeterminant();
  // Only an exact zero counts as singular. The result is then the identity and the caller is not
  // told; a tiny determinant still goes through the division.
  if (determinant == 0.0f)
  {
    *this = gIdentityMatrix;
    return *this;
  }
  const float r = 1.0f / determinant;
  float* o = mElements;
  // The first two columns of the result use the bottom minors c and the last two the top minors s,
  // since a cofactor leaves out one row of one pair and keeps the other pair whole. For the
  // diagonal 2, 3, 4, 1 this element is 3 * 4 / 24 = 0.5.
  o[k00] = (m[k11] * c[5] - m[k12] * c[4] + m[k13] * c[3]) * r;
  o[k01] = (-m[k01] * c[5] + m[k02] * c[4] - m[k03] * c[3]) * r;
  o[k02] = (m[k31] * s[5] - m[k32] * s[4] + m[k33] * s[3]) * r;
  o[k03] = (-m[k21] * s[5] + m[k22] * s[4] - m[k23] * s[3]) * r;
  o[k10] = (-m[k10] * c[5] + m[k12] * c[2] - m[k13] * c[1]) * r;
  o[k11] = (m[k00] * c[5] - m[k02] * c[2] + m[k03] * c[1]) * r;
  o[k12] = (-m[k30] * s[5] + m[k32] * s[2] - m[k33] * s[1]) * r;
  o[k13] = (m[k20] * s[5] - m[k22] * s[2] + m[k23] * s[1]) * r;
  o[k20] = (m[k10] * c[4] - m[k11] * c[2] + m[k13] * c[0]) * r;
  o[k21] = (-m[k00] * c[4] + m[k01] * c[2] - m[k03] * c[0]) * r;
  o[k22] = (m[k30] * s[4] - m[k31] * s[2] + m[k33] * s[0]) * r;
  o[k23] = (-m[k20] * s[4] + m[k21] * s[2] - m[k23] * s[0]) * r;
  o[k30] = (-m[k10] * c[3] + m[k11] * c[1] - m[k12] * c[0]) * r;
  o[k31] = (m[k00] * c[3] - m[k01] * c[1] + m[k02] * c[0]) * r;
  o[k32] = (-m[k30] * s[3] + m[k31] * s[1] - m[k32] * s[0]) * r;
  o[k33] = (m[k20] * s[3] - m[k21] * s[1] + m[k22] * s[0]) * r;
  return *this;
}

// Keeps the translation and the bottom row; only the 3x3 columns are brought to unit length. The
// source is copied first, so it may be this matrix.
ZCMatrix& ZCMatrix::SetWithoutScale(const ZCMatrix& inMatrix)
{
  const ZCMatrix source = inMatrix;
  *this = source;
  CopyNormalisedBlock(mElements, source.mElements);
  return *this;
}

ZCMatrix& ZCMatrix::SetRotationWithoutScale(const ZCMatrix& inMatrix)
{
  const ZCMatrix source = inMatrix;
  CopyNormalisedBlock(mElements, source.mElements);
  SetTranslationAndBottomRow(mElements, 0.0f, 0.0f, 0.0f);
  return *this;
}

ZCMatrix& ZCMatrix::SetInverseRotationWithoutScale(const ZCMatrix& inMatrix)
{
  // The temporary lets inMatrix be this matrix. The transpose is the inverse rotation only when
  // the source columns are perpendicular to each other, that is, without shear.
  ZCMatrix normalised;
  CopyNormalisedBlock(normalised.mElements, inMatrix.mElements);
  // Row i = normalised column i.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      mElements[4 * i + j] = normalised.mElements[4 * j + i];
  SetTranslationAndBottomRow(mElements, 0.0f, 0.0f, 0.0f);
  return *this;
}

// No divide by w. With w = 1 the translation is added in full, with w = 0 it drops out.
ZCVector4 ZCMatrix::TransformVector4(const ZCVector4& inV) const
{
  const float* m = mElements;
  return ZCVector4(m[0] * inV.mX + m[1] * inV.mY + m[2] * inV.mZ + m[3] * inV.mW,
                   m[4] * inV.mX + m[5] * inV.mY + m[6] * inV.mZ + m[7] * inV.mW,
                   m[8] * inV.mX + m[9] * inV.mY + m[10] * inV.mZ + m[11] * inV.mW,
                   m[12] * inV.mX + m[13] * inV.mY + m[14] * inV.mZ + m[15] * inV.mW);
}

// The tolerance is absolute and the same for rotation and translation elements. A NaN in either
// matrix makes the result false.
bool ZCMatrix::IsAlmostEqual(const ZCMatrix& inOther, float inTolerance) const
{
  for (int i = 0; i < 16; ++i)
    if (!ZFIsNearlyEqual(mElements[i], inOther.mElements[i], inTolerance))
      return false;
  return true;
}

void ZCMatrix::LogElements() const
{
  const float* m = mElements;
  ZFPrintf(gTextWriter, u"%f, %f, %f, %f\n%f, %f, %f, %f\n%f, %f, %f, %f\n%f, %f, %f, %f", (double)m[0],
           (double)m[1], (double)m[2], (double)m[3], (double)m[4], (double)m[5], (double)m[6], (double)m[7],
           (double)m[8], (double)m[9], (double)m[10], (double)m[11], (double)m[12], (double)m[13],
           (double)m[14], (double)m[15]);
}

// ---------------------------------------------------------------------------------------------
// Quaternions

void ZCQuat::Normalize()
{
  const float lengthSquared = mW * mW + mX * mX + mY * mY + mZ * mZ;
  // Nearly unit quaternions are left alone so that repeated normalising does not drift them.
  if (ZFIsNearlyEqual(lengthSquared, 1.0f, 0.0001f))
    return;
  // The quaternion must not be all zeros, as the divisions would then give NaNs.
  const float length = ZFSqrt(lengthSquared);
  mX /= length;
  mY /= length;
  mZ /= length;
  mW /= length;
}

// Expects a pure rotation without scale. The component whose square is known from the diagonal is
// found first, and the others are divided by four times that component, so each case picks one
// that is not near zero.
ZCQuat& ZCQuat::SetFromMatrix(const ZCMatrix& inMatrix)
{
  const float* m = inMatrix.mElements;
  // For a rotation this sum is 4 * w * w. The identity gives 4, so s = 4 and w = 1. A half turn
  // gives about 0 and has to use one of the cases below.
  const float trace = m[k00] + 1.0f + m[k11] + m[k22];
  if (trace > 0.0000001f)
  {
    const float s = 2.0f * ZFSqrt(trace);
    mW = s * 0.25f;
    mX = (m[k21] - m[k12]) / s;
    mY = (m[k02] - m[k20]) / s;
    mZ = (m[k10] - m[k01]) / s;
  }
  else if (m[k00] > m[k11] && m[k00] > m[k22])
  {
    // The sum under the root is 4 * x * x. The half turn about X, diagonal 1, -1, -1, gives 4, so
    // s = 4 and x = 1.
    const float s = 2.0f * ZFSqrt(m[k00] + 1.0f - m[k11] - m[k22]);
    mX = s * 0.25f;
    mY = (m[k10] + m[k01]) / s;
    mZ = (m[k02] + m[k20]) / s;
    mW = (m[k21] - m[k12]) / s;
  }
  else if (m[k11] > m[k22])
  {
    const float s = 2.0f * ZFSqrt(m[k11] + 1.0f - m[k00] - m[k22]);
    mX = (m[k10] + m[k01]) / s;
    mY = s * 0.25f;
    mZ = (m[k21] + m[k12]) / s;
    mW = (m[k02] - m[k20]) / s;
  }
  else
  {
    const float s = 2.0f * ZFSqrt(m[k22] + 1.0f - m[k00] - m[k11]);
    mX = (m[k02] + m[k20]) / s;
    mY = (m[k21] + m[k12]) / s;
    mZ = s * 0.25f;
    mW = (m[k10] - m[k01]) / s;
  }
  Normalize();
  return *this;
}

// The angle is in radians and the turn is right-handed. The axis may have any length but zero.
// Half the angle is stored because RotateByQuat applies the quaternion on both sides: a quarter
// turn about Z is about (0, 0, 0.7071, 0.7071).
ZCQuat& ZCQuat::SetFromAxisAngle(const ZCVector3& inAxis, float inRadians)
{
  const float halfAngle = inRadians / 2.0f;
  const float s = ZFSin(halfAngle);
  const ZCVector3 axis = inAxis / inAxis.GetLength();
  mX = s * axis.mX;
  mY = s * axis.mY;
  mZ = s * axis.mZ;
  mW = ZFCos(halfAngle);
  return *this;
}

// Order matters: with RotateByQuat, a * b turns by b first and then by a.
ZCQuat ZCQuat::operator*(const ZCQuat& inQ) const
{
  return ZCQuat(mW * inQ.mX + mX * inQ.mW + mY * inQ.mZ - mZ * inQ.mY,
                mW * inQ.mY - mX * inQ.mZ + mY * inQ.mW + mZ * inQ.mX,
                mW * inQ.mZ + mX * inQ.mY - mY * inQ.mX + mZ * inQ.mW,
                mW * inQ.mW - mX * inQ.mX - mY * inQ.mY - mZ * inQ.mZ);
}

ZCQuat& ZFLerpQuat(ZCQuat& outQuat, float inT, const ZCQuat& inA, const ZCQuat& inB)
{
  // Blends straight between the two and normalises afterwards, so the turning speed varies
  // slightly over t. Signs are used as given: q and -q are the same rotation, but a pair with a
  // negative dot product is blended the long way round.
  ZCQuat result = inA * (1.0f - inT) + inB * inT;
  result.Normalize();
  outQuat = result;
  return outQuat;
}

ZCQuat& ZFSlerpQuat(ZCQuat& outQuat, float inT, const ZCQuat& inA, const ZCQuat& inB)
{
  const ZCQuat a = inA;
  const ZCQuat b = inB;
  float d = a.Dot(b);
  if (d > 0.9995f)
  {
    // Nearly the same rotation: the arc is too short for the sine formula.
    outQuat = a + (b - a) * inT;
    outQuat.Normalize();
    return outQuat;
  }
  // Rounding can push the dot product just below -1, where the arc cosine would be NaN.
  d = ZFClamp(d, -1.0f, 1.0f);
  const float theta = ZFACos(d) * inT;
  // What is left of b once its part along a is removed, brought to unit length, is at right angles
  // to a. Turning from a towards it by theta follows the arc: with d = 0 and t = 0.5 the result is
  // 0.7071 a + 0.7071 b.
  ZCQuat c = b - a * d;
  c.Normalize();
  outQuat = a * ZFCos(theta) + c * ZFSin(theta);
  return outQuat;
}

// ---------------------------------------------------------------------------------------------
// Euler rotations and directions

ZCEulerRot& ZCEulerRot::SetFromQuat(const ZCQuat& inQuat)
{
  // Goes through the matrix so that the angle conventions live only in SetEulerBlock and its
  // inverse; the truncation in GetEulerRot applies here too.
  ZCMatrix m;
  m.SetFromQuat(inQuat);
  return m.GetEulerRot(*this);
}

// Compares only where +X ends up. Roll turns about X and so has no effect: two rotations that
// differ just in roll are congruent, as are angles a full turn apart.
bool ZCEulerRot::IsCongruent(const ZCEulerRot& inOther) const
{
  const ZCVector3 mine = ZCMatrix(*this).TransformDirection(gXAxis);
  const ZCVector3 other = ZCMatrix(inOther).TransformDirection(gXAxis);
  return mine.IsAlmostEqual(other, 0.0001f);
}

ZCQuat& ZCVector3::GetRotationTo(const ZCVector3& inTarget, ZCQuat& outQuat) const
{
  // Both directions must have unit length. The cross product has length sin(a) and w is 1 +
  // cos(a), which is in the ratio of sin(a/2) to cos(a/2), so normalising yields the half-angle
  // quaternion without trigonometry. +X to +Y gives (0, 0, 1, 1), then (0, 0, 0.7071, 0.7071).
  const float w = Dot(inTarget) + 1.0f;
  if (w < 0.0001f)
  {
    // Opposite directions: any axis perpendicular to this one makes the half turn.
    ZCVector3 axis;
    axis.SetPerpendicularTo(*this);
    outQuat = ZCQuat(axis.mX, axis.mY, axis.mZ, 0.0f);
  }
  else
  {
    const ZCVector3 axis = *this ^ inTarget;
    outQuat = ZCQuat(axis.mX, axis.mY, axis.mZ, w);
  }
  outQuat.Normalize();
  return outQuat;
}

ZCEulerRot& ZCVector3::GetEulerRot(ZCEulerRot& outRot) const
{
  // GetRotationTo needs a unit vector. A zero or tiny vector becomes zero here, which gives w = 1
  // and no axis: the identity.
  const ZCVector3 direction = GetNormalized();
  ZCQuat rotation;
  // The shortest turn is not a pure yaw and pitch: a direction with both Y and Z parts generally
  // comes back with some roll as well.
  gXAxis.GetRotationTo(direction, rotation);
  return outRot.SetFromQuat(rotation);
}

void ZCVector3::RotateByQuat(const ZCQuat& inQuat)
{
  // Computed in full before the components are overwritten. The quaternion must have unit length,
  // or the vector is also scaled by its squared length.
  const ZCQuat rotated = inQuat * ZCQuat(mX, mY, mZ, 0.0f) * inQuat.GetConjugate();
  mX = rotated.mX;
  mY = rotated.mY;
  mZ = rotated.mZ;
}
