// Small value types of the engine (vectors, rectangles, colours, general matrices) and the
// float helpers every subsystem calls. Rotations and 4x4 matrices are in ZarnithMatrix.h.
//
// All arithmetic is single precision with a rounding to float after every operation; the
// transcendental helpers evaluate in double precision on the float argument and round the
// result, so results are reproducible to the bit (build with -ffp-contract=off).
//
// The frame is right-handed: +X forward, +Y left, +Z up. Matrices are row-major and act on
// column vectors, with the translation in elements 3, 7 and 11. Angles in ZCEulerRot are
// integers with 65536 units per turn; only their low 16 bits are used.
#pragma once

class ZORecord;

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/ZarnithTypes.h"

#include <cmath>

class ZUString;
template <class T>
class ZUArray;

struct ZCVector2;
struct ZCVector3;
struct ZCVector4;
struct ZCQuat;
struct ZCEulerRot;
struct ZCMatrix;

// ---------------------------------------------------------------------------------------------
// Scalar helpers

// The value truncated toward zero. Values outside the int32 range (and NaN) give INT32_MIN,
// as the processor's conversion does, instead of undefined behaviour.
int32 ZFFloatToInt(float inValue);

// (int)(x + 0.5), held inside the int32 range (0 for NaN): a value read from a setting or a
// peer cannot overflow the conversion.
int32 ZFRoundToInt(float inValue);

// The value minus its integer part; keeps the value's sign (-1.25 gives -0.25).
float ZFFrac(float inValue);

inline float ZFSquare(float inX)
{
  return inX * inX;
}
inline float ZFSqrt(float inX)
{
  return (float)std::sqrt((double)inX);
}
inline float ZFInvSqrt(float inX)
{
  return 1.0f / ZFSqrt(inX);
}
inline float ZFSin(float inX)
{
  return (float)std::sin((double)inX);
}
inline float ZFCos(float inX)
{
  return (float)std::cos((double)inX);
}
inline float ZFASin(float inX)
{
  return (float)std::asin((double)inX);
}
inline float ZFACos(float inX)
{
  return (float)std::acos((double)inX);
}
inline float ZFATan2(float inY, float inX)
{
  return (float)std::atan2((double)inY, (double)inX);
}
inline int ZFCeilToInt(float inX)
{
  return ZFFloatToInt(std::ceil(inX));
}

// 1 when b - a, rounded to float, lies within [-tolerance, tolerance]; never for a NaN.
inline bool ZFIsNearlyEqual(float inA, float inB, float inTolerance)
{
  const float d = inB - inA;
  return d <= inTolerance && d >= -inTolerance;
}

// Ties and unordered values give the first argument.
inline float ZFMax(const float& inA, const float& inB)
{
  return inB > inA ? inB : inA;
}
inline int ZFMax(const int& inA, const int& inB)
{
  return inB > inA ? inB : inA;
}
// Ties give the second argument.
inline float ZFMin(const float& inA, const float& inB)
{
  return inB > inA ? inA : inB;
}
inline int ZFMin(const int& inA, const int& inB)
{
  return inB > inA ? inA : inB;
}

// Above high gives high, below low gives low; a NaN (and high < low) gives low.
inline float ZFClamp(const float& inValue, const float& inLow, const float& inHigh)
{
  const float v = ZFMin(inHigh, inValue);
  return ZFMax(inLow, v);
}
inline int ZFClamp(const int& inValue, const int& inLow, const int& inHigh)
{
  const int v = ZFMin(inHigh, inValue);
  return ZFMax(inLow, v);
}

inline int ZFCountLeadingZeros(uint32 inValue)
{
  return inValue ? __builtin_clz(inValue) : 32;
}
inline int ZFCountTrailingZeros(uint32 inValue)
{
  return inValue ? __builtin_ctz(inValue) : 32;
}

// The power of two just above the highest set bit: 4 gives 8, 0 gives 1, and a value with bit
// 31 set wraps to 1.
inline uint32 ZFGetNextPowerOf2(uint32 inValue)
{
  return 1u << ((32 - ZFCountLeadingZeros(inValue)) % 32);
}

// Population variance, (sum of squares - sum^2 / n) / n, in float. Needs at least one value.
float ZFGetVariance(const ZUArray<float>& inValues);
float ZFGetStandardDeviation(const ZUArray<float>& inValues);

// ---------------------------------------------------------------------------------------------
// Records. Default construction leaves every component uninitialised so that arrays of them
// cost nothing to allocate.

struct ZCVector2
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  float mX;
  float mY;

  ZCVector2() = default;
  constexpr ZCVector2(float inX, float inY) : mX(inX), mY(inY) {}

  ZCVector2 operator-() const { return ZCVector2(-mX, -mY); }
  ZCVector2& operator/=(float inDivisor)
  {
    mX /= inDivisor;
    mY /= inDivisor;
    return *this;
  }

  // Moves each coordinate up to the next multiple of the cell size (on the grid it stays).
  void SnapUpToGrid(const ZCVector2& inCell)
  {
    mX = (float)ZFCeilToInt(mX / inCell.mX) * inCell.mX;
    mY = (float)ZFCeilToInt(mY / inCell.mY) * inCell.mY;
  }
};

struct ZCVector3
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  float mX;
  float mY;
  float mZ;

  ZCVector3() = default;
  constexpr ZCVector3(float inX, float inY, float inZ) : mX(inX), mY(inY), mZ(inZ) {}

  ZCVector3 operator*(float inScale) const { return ZCVector3(mX * inScale, mY * inScale, mZ * inScale); }
  ZCVector3 operator/(float inDivisor) const
  {
    const float r = 1.0f / inDivisor;
    return ZCVector3(mX * r, mY * r, mZ * r);
  }
  ZCVector3 operator+(const ZCVector3& inV) const { return ZCVector3(mX + inV.mX, mY + inV.mY, mZ + inV.mZ); }
  ZCVector3 operator-(const ZCVector3& inV) const { return ZCVector3(mX - inV.mX, mY - inV.mY, mZ - inV.mZ); }
  ZCVector3 operator-() const { return ZCVector3(-mX, -mY, -mZ); }
  ZCVector3& operator+=(const ZCVector3& inV)
  {
    mX += inV.mX;
    mY += inV.mY;
    mZ += inV.mZ;
    return *this;
  }
  ZCVector3& operator-=(const ZCVector3& inV)
  {
    mX -= inV.mX;
    mY -= inV.mY;
    mZ -= inV.mZ;
    return *this;
  }
  ZCVector3& operator*=(float inScale)
  {
    mX *= inScale;
    mY *= inScale;
    mZ *= inScale;
    return *this;
  }
  // Exact comparison; use IsAlmostEqual for a tolerance.
  bool operator==(const ZCVector3& inV) const { return mX == inV.mX && mY == inV.mY && mZ == inV.mZ; }

  float Dot(const ZCVector3& inV) const { return mX * inV.mX + mY * inV.mY + mZ * inV.mZ; }
  // Cross product.
  ZCVector3 operator^(const ZCVector3& inV) const
  {
    return ZCVector3(mY * inV.mZ - mZ * inV.mY, mZ * inV.mX - mX * inV.mZ, mX * inV.mY - mY * inV.mX);
  }
  ZCVector3& Cross(const ZCVector3& inV, ZCVector3& outResult) const
  {
    outResult = *this ^ inV;
    return outResult;
  }

  float GetLengthSquared() const { return mX * mX + mY * mY + mZ * mZ; }
  float GetLength() const { return ZFSqrt(GetLengthSquared()); }
  float GetInverseLength() const { return ZFInvSqrt(GetLengthSquared()); }
  float GetMaxAbsComponent() const { return ZFMax(ZFMax(std::fabs(mX), std::fabs(mY)), std::fabs(mZ)); }
  bool IsZero() const { return mX == 0.0f && mY == 0.0f && mZ == 0.0f; }
  // Component by axis index: 0 x, 1 y, 2 z.
  float& operator[](int inAxis) { return inAxis == 0 ? mX : (inAxis == 1 ? mY : mZ); }
  float operator[](int inAxis) const { return inAxis == 0 ? mX : (inAxis == 1 ? mY : mZ); }
  // Index of the largest component: z wins a tie with the maximum, x wins a tie with y, so
  // (1, 1, 1) gives 2 and (2, 2, 1) gives 0.
  int GetLargestAxis() const
  {
    if (mZ >= mX && mZ >= mY)
      return 2;
    return mX >= mY ? 0 : 1;
  }
  float GetMinComponent() const { return ZFMin(ZFMin(mX, mY), mZ); }
  // Each component of other - this within [-tolerance, tolerance].
  bool IsAlmostEqual(const ZCVector3& inOther, float inTolerance = 0.0001f) const
  {
    return ZFIsNearlyEqual(mX, inOther.mX, inTolerance) && ZFIsNearlyEqual(mY, inOther.mY, inTolerance) &&
           ZFIsNearlyEqual(mZ, inOther.mZ, inTolerance);
  }

  // No zero test: the zero vector becomes NaNs. GetNormalized is the guarded form.
  void Normalize() { *this *= GetInverseLength(); }
  void NormalizeIfNonZero()
  {
    if (!IsZero())
      Normalize();
  }
  // The zero vector when every component is within 0.0001 of 0.
  ZCVector3 GetNormalized() const
  {
    if (ZFIsNearlyEqual(mX, 0.0f, 0.0001f) && ZFIsNearlyEqual(mY, 0.0f, 0.0001f) &&
        ZFIsNearlyEqual(mZ, 0.0f, 0.0001f))
      return ZCVector3(0.0f, 0.0f, 0.0f);
    return *this * GetInverseLength();
  }

  // A unit vector perpendicular to the (non-zero) direction, built from +X, or from +Z when
  // the direction lies along X.
  ZCVector3& SetPerpendicularTo(ZCVector3 inDirection);
  ZCVector3& SetToDifference(ZCVector3 inA, ZCVector3 inB)
  {
    *this = inA - inB;
    return *this;
  }

  // "(%f, %f, %f)".
  ZUString ToString() const;
  // Three numbers with the given count of decimals, separated by single blanks.
  ZUString ToString(int inDecimals) const;

  // The shortest rotation turning this direction onto the target.
  ZCQuat& GetRotationTo(const ZCVector3& inTarget, ZCQuat& outQuat) const;
  // The rotation that turns +X onto this direction; (0, 0, 0) for the zero vector.
  ZCEulerRot& GetEulerRot(ZCEulerRot& outRot) const;
  // In place: the vector part of q (v, 0) q*.
  void RotateByQuat(const ZCQuat& inQuat);
};

inline ZCVector3 operator*(float inScale, const ZCVector3& inV)
{
  return inV * inScale;
}

// out = a + (b - a) * t.
inline ZCVector3& ZFLerp(ZCVector3& outResult, float inT, const ZCVector3& inA, const ZCVector3& inB)
{
  outResult = inA + (inB - inA) * inT;
  return outResult;
}

// Component-wise minimum and maximum of the points. With the initialise flag the first point
// seeds both; without it the caller's min and max are the starting values. With no points
// nothing is written.
void ZFGetBoundsOfPoints(ZCVector3& ioMin, ZCVector3& ioMax, const ZUArray<ZCVector3>& inPoints,
                         bool inInitialize);

// Each component uniformly between a's and b's. Draws z first, then y, then x.
ZCVector3& ZFRandomVector(ZCVector3& outVector, ZCVector3 inA, ZCVector3 inB);

struct ZCVector4
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  float mX;
  float mY;
  float mZ;
  float mW;

  ZCVector4() = default;
  constexpr ZCVector4(float inX, float inY, float inZ, float inW) : mX(inX), mY(inY), mZ(inZ), mW(inW) {}
};

struct ZCIntVector2
{
  int32 mX;
  int32 mY;

  ZCIntVector2() = default;
  constexpr ZCIntVector2(int32 inX, int32 inY) : mX(inX), mY(inY) {}
};

struct ZCIntVector4
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  int32 mX;
  int32 mY;
  int32 mZ;
  int32 mW;

  ZCIntVector4() = default;
  constexpr ZCIntVector4(int32 inX, int32 inY, int32 inZ, int32 inW) : mX(inX), mY(inY), mZ(inZ), mW(inW) {}
};

struct ZCRect
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  ZCVector2 mTopLeft;
  ZCVector2 mBottomRight;

  ZCRect() = default;
  constexpr ZCRect(float inLeft, float inTop, float inRight, float inBottom)
      : mTopLeft(inLeft, inTop), mBottomRight(inRight, inBottom)
  {
  }

  float GetWidth() const { return mBottomRight.mX - mTopLeft.mX; }
  float GetHeight() const { return mBottomRight.mY - mTopLeft.mY; }
  float& GetLeft() { return mTopLeft.mX; }
  float& GetTop() { return mTopLeft.mY; }
  float& GetRight() { return mBottomRight.mX; }
  float& GetBottom() { return mBottomRight.mY; }
  const float& GetLeft() const { return mTopLeft.mX; }
  const float& GetTop() const { return mTopLeft.mY; }
  const float& GetRight() const { return mBottomRight.mX; }
  const float& GetBottom() const { return mBottomRight.mY; }

  // True when the rectangles overlap or touch (edges are inclusive).
  bool Overlaps(const ZCRect& inOther) const;
};

struct ZCByteColor
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  uint8 mR;
  uint8 mG;
  uint8 mB;
  uint8 mA;

  ZCByteColor() = default;
  constexpr ZCByteColor(uint8 inR, uint8 inG, uint8 inB, uint8 inA) : mR(inR), mG(inG), mB(inB), mA(inA) {}
};

struct ZCFloatColor
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  float mR;
  float mG;
  float mB;
  float mA;

  ZCFloatColor() = default;
  constexpr ZCFloatColor(float inR, float inG, float inB, float inA) : mR(inR), mG(inG), mB(inB), mA(inA) {}
};

// ---------------------------------------------------------------------------------------------
// General matrices and vectors of any size (row-major), owning their elements.

class ZCVectorN
{
public:
  explicit ZCVectorN(int inSize);
  ~ZCVectorN();
  ZCVectorN(const ZCVectorN&) = delete;
  ZCVectorN& operator=(const ZCVectorN&) = delete;

  float& operator[](int inIndex) { return mElements[inIndex]; }
  const float& operator[](int inIndex) const { return mElements[inIndex]; }

  int mSize;
  float* mElements;
};

class ZCMatrixMN
{
public:
  ZCMatrixMN(int inRowCount, int inColCount);
  ~ZCMatrixMN();
  ZCMatrixMN(const ZCMatrixMN&) = delete;
  ZCMatrixMN& operator=(const ZCMatrixMN&) = delete;

  float& At(int inRow, int inCol) { return mElements[inRow * mColCount + inCol]; }
  const float& At(int inRow, int inCol) const { return mElements[inRow * mColCount + inCol]; }

  // result = this x factor; the sizes must match.
  void MultiplyVector(const ZCVectorN& inFactor, ZCVectorN& outResult) const;

  int mRowCount;
  int mColCount;
  float* mElements;
};
