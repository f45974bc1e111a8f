// Vectors, rectangles, general matrices and the scalar statistics helpers.
#include "foundation/math/ZarnithMath.h"

#include "foundation/core/Array.h"
#include "foundation/core/Random.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithConstants.h"

#include <climits>

int32 ZFFloatToInt(float inValue)
{
  // -2^31 is exact in float; 2^31 is the first value past the top of the range.
  if (inValue >= -2147483648.0f && inValue < 2147483648.0f)
  {
    return int32(inValue);
  }
  return INT32_MIN;
}

int32 ZFRoundToInt(float inValue)
{
  const double shifted = static_cast<double>(inValue) + 0.5;
  if (!(shifted == shifted))
    return 0;
  if (shifted >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (shifted <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int32>(shifted);
}

float ZFFrac(float inValue)
{
  return inValue - float(ZFFloatToInt(inValue));
}

ZCVector3& ZCVector3::SetPerpendicularTo(ZCVector3 inDirection)
{
  ZCVector3 s(1.0f, 0.0f, 0.0f);
  // Along X the X axis has nothing left once the direction is removed: start from Z.
  if (ZFIsNearlyEqual(inDirection.mY, 0.0f, 0.0001f) && ZFIsNearlyEqual(inDirection.mZ, 0.0f, 0.0001f))
    s = ZCVector3(0.0f, 0.0f, 1.0f);
  s -= inDirection * s.Dot(inDirection / inDirection.GetLengthSquared());
  s.Normalize();
  *this = s;
  return *this;
}

ZUString ZCVector3::ToString() const
{
  return ZUString::Format(u"(%f, %f, %f)", (double)mX, (double)mY, (double)mZ);
}

ZUString ZCVector3::ToString(int inDecimals) const
{
  const ZUString format = ZUString::Format(u"%%0.%df %%0.%df %%0.%df", inDecimals, inDecimals, inDecimals);
  return ZUString::Format(format.GetCString(), (double)mX, (double)mY, (double)mZ);
}

bool ZCRect::Overlaps(const ZCRect& inOther) const
{
  // Test the edges of the narrower span against the wider one: if the spans meet, one of the
  // narrow span's edges lies inside the wide one.
  const ZCRect* wide = GetWidth() > inOther.GetWidth() ? this : &inOther;
  const ZCRect* narrow = wide == this ? &inOther : this;
  const bool horizontal = (narrow->GetLeft() >= wide->GetLeft() && narrow->GetLeft() <= wide->GetRight()) ||
                          (narrow->GetRight() >= wide->GetLeft() && narrow->GetRight() <= wide->GetRight());
  if (!horizontal)
    return false;

  const ZCRect* tall = GetHeight() > inOther.GetHeight() ? this : &inOther;
  const ZCRect* shortRect = tall == this ? &inOther : this;
  return (shortRect->GetTop() >= tall->GetTop() && shortRect->GetTop() <= tall->GetBottom()) ||
         (shortRect->GetBottom() >= tall->GetTop() && shortRect->GetBottom() <= tall->GetBottom());
}

ZCVectorN::ZCVectorN(int inSize) : mSize(inSize), mElements(new float[inSize > 0 ? inSize : 0])
{
}

ZCVectorN::~ZCVectorN()
{
  delete[] mElements;
}

ZCMatrixMN::ZCMatrixMN(int inRowCount, int inColCount)
    : mRowCount(inRowCount),
      mColCount(inColCount),
      mElements(new float[inRowCount > 0 && inColCount > 0 ? inRowCount * inColCount : 0])
{
}

ZCMatrixMN::~ZCMatrixMN()
{
  delete[] mElements;
}

void ZCMatrixMN::MultiplyVector(const ZCVectorN& inFactor, ZCVectorN& outResult) const
{
  ZFAssert(mRowCount == outResult.mSize);
  ZFAssert(mColCount == inFactor.mSize);
  if (&outResult == &inFactor)
  {
    // Every row reads the whole factor: work on a copy when it is also the result.
    ZCVectorN factor(inFactor.mSize);
    for (int i = 0; i < inFactor.mSize; ++i)
      factor.mElements[i] = inFactor.mElements[i];
    MultiplyVector(factor, outResult);
    return;
  }
  for (int row = 0; row < mRowCount; ++row)
  {
    const float* rowElements = mElements + row * mColCount;
    float sum = 0.0f;
    for (int col = 0; col < mColCount; ++col)
      sum += rowElements[col] * inFactor.mElements[col];
    outResult.mElements[row] = sum;
  }
}

ZCVector3& ZFRandomVector(ZCVector3& outVector, ZCVector3 inA, ZCVector3 inB)
{
  // The drawing order (z, y, x) decides which axis gets which value under a fixed seed.
  const float fz = ZFRandomUnitFloat();
  outVector.mZ = inA.mZ + fz * (inB.mZ - inA.mZ);
  const float fy = ZFRandomUnitFloat();
  outVector.mY = inA.mY + fy * (inB.mY - inA.mY);
  const float fx = ZFRandomUnitFloat();
  outVector.mX = inA.mX + fx * (inB.mX - inA.mX);
  return outVector;
}

void ZFGetBoundsOfPoints(ZCVector3& ioMin, ZCVector3& ioMax, const ZUArray<ZCVector3>& inPoints,
                         bool inInitialize)
{
  const int32 count = inPoints.GetLength();
  if (count == 0)
    return;
  int32 first = 0;
  if (inInitialize)
  {
    ioMin = inPoints[0];
    ioMax = inPoints[0];
    first = 1;
  }
  for (int32 i = first; i < count; ++i)
  {
    const ZCVector3& p = inPoints[i];
    ioMin.mX = ZFMin(ioMin.mX, p.mX);
    ioMin.mY = ZFMin(ioMin.mY, p.mY);
    ioMin.mZ = ZFMin(ioMin.mZ, p.mZ);
    ioMax.mX = ZFMax(ioMax.mX, p.mX);
    ioMax.mY = ZFMax(ioMax.mY, p.mY);
    ioMax.mZ = ZFMax(ioMax.mZ, p.mZ);
  }
}

float ZFGetVariance(const ZUArray<float>& inValues)
{
  float sum = 0.0f;
  float sumOfSquares = 0.0f;
  const int32 count = inValues.GetLength();
  for (int32 i = 0; i < count; ++i)
  {
    sum += inValues[i];
    sumOfSquares += inValues[i] * inValues[i];
  }
  const float n = (float)count;
  return (sumOfSquares - sum * sum / n) / n;
}

float ZFGetStandardDeviation(const ZUArray<float>& inValues)
{
  return ZFSqrt(ZFGetVariance(inValues));
}
